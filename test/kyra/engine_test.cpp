// The plugin and detection, the edition check, the engine's waits and flags, the CPS and
// palette loaders, and built games of each edition booting into the main loop.
#include "kyra/kyra.h"

#include "base/plugins.h"
#include "common/fs.h"
#include "kyra/resource.h"
#include "kyra/screen.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using KyraTest::Bytes;

// Writes small built games into a temporary folder, then runs the detector over its listing or
// builds an engine on it and drives that. writeGame has to come before listing and makeEngine,
// which work on the folder and detection rows it leaves. Time is the test system's millis counter,
// which moves as the engine waits, so durations can be compared exactly. Where input must arrive
// while a call is blocking, the afterTick hook pushes it, and the hook is cleared once the call
// returns.
class KyraEngineTest : public KyraTest::EngineFixture {
protected:
	FSList listing() {
		return FilesystemNode(Common::String(_game.path().c_str())).listDir(AbstractFilesystemNode::kListAll);
	}
};

TEST_F(KyraEngineTest, DetectionByCheckFileAndDigest) {
	writeGame(KyraTest::floppyEdition(), "Legend of Kyrandia (Floppy, English)");
	DetectedGameList found = Kyra::detectKyraGames(listing(), _table);
	ASSERT_EQ(found.size(), 1);
	EXPECT_STREQ(found[0].gameid, "kyra1");
	EXPECT_STREQ(found[0].description, "Legend of Kyrandia (Floppy, English)");
	EXPECT_EQ(found[0].features, 0x11u);
	EXPECT_EQ(found[0].language, -1);

	// The released table does not know the built digest: the generic row, and the line.
	testing::internal::CaptureStdout();
	found = Kyra::detectKyraGames(listing());
	// The capture ends before the checks, so that messages of failed checks are not swallowed.
	const std::string out = testing::internal::GetCapturedStdout();
	ASSERT_EQ(found.size(), 1);
	EXPECT_STREQ(found[0].description, "Legend of Kyrandia");
	EXPECT_EQ(found[0].features, 0u);
	EXPECT_NE(out.find("Unknown MD5 (" + _md5 + ")! Please report"), std::string::npos) << out;
}

TEST_F(KyraEngineTest, DetectionIgnoresCaseAndNeedsACheckFile) {
	TestSupport::TempDir other;
	KyraTest::writeFile(other.file("gemcut.pak"), KyraTest::toBytes("x"));
	FSList list = FilesystemNode(Common::String(other.path().c_str())).listDir(AbstractFilesystemNode::kListAll);
	// The content "x" matches no released digest, yet the file name alone is enough for an entry.
	EXPECT_EQ(Kyra::detectKyraGames(list).size(), 1) << "a lower-case check file is found";
	remove(other.file("gemcut.pak").c_str());
	KyraTest::writeFile(other.file("OTHER.PAK"), KyraTest::toBytes("x"));
	// The folder is listed again because the earlier list was taken before the files changed.
	list = FilesystemNode(Common::String(other.path().c_str())).listDir(AbstractFilesystemNode::kListAll);
	EXPECT_TRUE(Kyra::detectKyraGames(list).isEmpty());
}

TEST_F(KyraEngineTest, ThePluginIsRegistered) {
	// A null entry ends the registration list.
	const PluginManager::RegisterFunc registrations[] = {Engine_KYRA_registerPlugin, nullptr};
	PluginManager::instance().loadPlugins(registrations);
	const Plugin *kyra = nullptr;
	for (const Plugin *p : PluginManager::instance().getPlugins())
		if (!strcmp(p->getName(), "Legend of Kyrandia Engine"))
			kyra = p;
	ASSERT_NE(kyra, nullptr);
	GameList games = kyra->getSupportedGames();
	ASSERT_EQ(games.size(), 1);
	EXPECT_STREQ(games[0].gameid, "kyra1");
	int rows = 0;
	// The table has no stored length here; a row with a null gameid ends it.
	for (const Kyra::KyraGameDescription *g = Kyra::kyraGames; g->gameid; ++g)
		rows++;
	EXPECT_EQ(rows, 10);
	EXPECT_STREQ(Kyra::kyraGames[7].md5, "230f54e6afc007ab4117159181a1c722");
	EXPECT_EQ(Kyra::kyraGames[7].features, 0x42u);
}

TEST_F(KyraEngineTest, EditionCheck) {
	writeGame(KyraTest::cdEdition(KyraTest::kGerman), "Built CD");
	Kyra::KyraEngine *vm = makeEngine(false);
	EXPECT_EQ(vm->features(), 0x42u);
	EXPECT_EQ(_system.caption, "Built CD");
	// The old engine goes before the table or folder changes, and the next one makes the check
	// afresh.
	_engine.reset();
	// Unknown digests: floppy without INTRO.VRM, CD with it.
	_table[0].md5 = "00000000000000000000000000000000";
	vm = makeEngine(false);
	// Compared with the known 0x42, the 2 stays and 0x40 gives way to 0x10000. Without INTRO.VRM,
	// the same unknown digest gives 1 in place of 2.
	EXPECT_EQ(vm->features(), 0x10002u);
	_engine.reset();
	remove(_game.file("INTRO.VRM").c_str());
	vm = makeEngine(false);
	EXPECT_EQ(vm->features(), 0x10001u);
}

TEST_F(KyraEngineTest, GameFlags) {
	writeGame(KyraTest::floppyEdition());
	Kyra::KyraEngine *vm = makeEngine();
	EXPECT_EQ(vm->setGameFlag(8), 1);
	// Flags are packed eight to a byte, lowest bit first: flag 8 is bit 0 of byte 1.
	EXPECT_EQ(vm->_flagsTable[1], 1);
	vm->setGameFlag(423);
	// 423 = 52 * 8 + 7, so the last flag is the top bit of byte 52.
	EXPECT_EQ(vm->_flagsTable[52], 0x80);
	EXPECT_EQ(vm->queryGameFlag(423), 1);
	EXPECT_EQ(vm->resetGameFlag(423), 0);
	EXPECT_EQ(vm->queryGameFlag(423), 0);
	// Numbers outside 0 to 423 are refused: setting gives 0, where a valid flag gave 1, and
	// querying gives 0 too.
	for (int bad : {-1, 424, 100000}) {
		EXPECT_EQ(vm->setGameFlag(bad), 0);
		EXPECT_EQ(vm->queryGameFlag(bad), 0);
	}
}

TEST_F(KyraEngineTest, Waits) {
	writeGame(KyraTest::floppyEdition());
	Kyra::KyraEngine *vm = makeEngine();
	uint32_t t = _system.millis;
	vm->waitTicks(60);
	// Sixty ticks make one second, so a tick is about 16.7 ms.
	EXPECT_EQ(_system.millis - t, 1000u);
	t = _system.millis;
	vm->waitTicks(1);
	// One tick falls between two 10 ms steps and ends on the later one, at 20 ms.
	EXPECT_EQ(_system.millis - t, 20u);
	// A click does nothing during waitTicks; Space sets the abort flag but does not end it.
	_system.pushMouse(OSystem::kEventLButtonDown, 10, 10);
	key(' ');
	t = _system.millis;
	vm->waitTicks(30);
	EXPECT_TRUE(vm->abortIntroFlag());
	EXPECT_EQ(_system.millis - t, 500u);
	// The pointer position is still unset although the click carried 10, 10.
	EXPECT_EQ(vm->mouseX(), -1);

	t = _system.millis;
	vm->delay(1000);
	EXPECT_EQ(_system.millis - t, 1000u);
	_system.pushMouse(OSystem::kEventMouseMove, 33, 44);
	// Ctrl+F toggles fast mode, in which the 1000 ms delay below ends after its first 10 ms step.
	key('f', OSystem::kKeyFlagCtrl);
	t = _system.millis;
	vm->delay(1000);
	EXPECT_TRUE(vm->fastMode());
	EXPECT_EQ(_system.millis - t, 10u);
	EXPECT_EQ(vm->mouseX(), 33);
	EXPECT_EQ(vm->mouseY(), 44);
	key('f', OSystem::kKeyFlagCtrl);
	// The second Ctrl+F takes effect only when a wait reads it, so a short delay follows.
	vm->delay(20);
	EXPECT_FALSE(vm->fastMode());

	// A key or a left click ends waitForEvent.
	key('x');
	// The input is queued beforehand because nothing would push it while this call blocks.
	vm->waitForEvent();
	_system.pushMouse(OSystem::kEventLButtonDown, 1, 1);
	vm->waitForEvent();
	EXPECT_FALSE(vm->quitFlag());
	// 27 is Escape, which sets the quit flag; the 'x' and the click before it did not.
	key(27);
	vm->delay(100);
	EXPECT_TRUE(vm->quitFlag());
}

// A wait ends on the first of its 10 ms steps at or after its deadline, however long it
// sleeps between them; one below a step sleeps just that.
TEST_F(KyraEngineTest, DelaysEndOnTheirStep) {
	writeGame(KyraTest::floppyEdition());
	Kyra::KyraEngine *vm = makeEngine();
	// For example, 45 ends on the fifth step, at 50, and 333 on the 34th, at 340, while 5 lasts
	// exactly 5 and 0 leaves the clock alone.
	const struct {
		uint32_t amount, lasts;
	} cases[] = {{0, 0}, {5, 5}, {10, 10}, {45, 50}, {50, 50}, {333, 340}, {2000, 2000}};
	for (const auto &c : cases) {
		const uint32_t t = _system.millis;
		vm->delay(c.amount);
		EXPECT_EQ(c.lasts, _system.millis - t) << c.amount;
	}
	// Input that comes while a long wait sleeps is read within 50 ms.
	uint32_t pushed = 0, read = 0;
	const uint32_t begun = _system.millis;
	// Runs inside the delay below. The move is pushed once, on the first tick at or after 130 ms,
	// and read takes the time of the first tick that sees it. Zero in either variable means not
	// yet.
	_system.afterTick = [&] {
		if (!pushed && _system.millis - begun >= 130) {
			_system.pushMouse(OSystem::kEventMouseMove, 7, 9);
			pushed = _system.millis;
		}
		if (pushed && !read && vm->mouseX() == 7)
			read = _system.millis;
	};
	vm->delay(1000);
	_system.afterTick = nullptr;
	// The pointer move is read during the wait but does not shorten it.
	EXPECT_EQ(1000u, _system.millis - begun);
	// Zero would mean the move was never seen, and the subtraction below would wrap around.
	ASSERT_GT(read, 0u);
	EXPECT_LE(read - pushed, 50u);
}

TEST_F(KyraEngineTest, CPSPicturesAndPalettes) {
	writeGame(KyraTest::floppyEdition());
	// One 320 x 200 page. Each value is the row XOR the column divided by 8, which gives runs of
	// eight equal pixels: in row 1, columns 0 to 7 hold 1 and columns 8 to 15 hold 0.
	Bytes image(64000);
	for (size_t i = 0; i < image.size(); ++i)
		image[i] = (uint8_t)((i / 320) ^ (i % 320 / 8));
	const Bytes pal = KyraTest::testPalette();
	for (int compression : {0, 3, 4}) {
		KyraTest::writeFile(_game.file("PIC" + std::to_string(compression) + ".CPS"), KyraTest::cpsFile(compression, image, pal));
	}
	KyraTest::writeFile(_game.file("NOPAL.CPS"), KyraTest::cpsFile(0, Bytes(100, 3), Bytes()));
	Bytes big = KyraTest::cpsFile(0, Bytes(70000, 4), Bytes());
	// The header still promises 70000 pixels, more than a page, while the file now holds 50000.
	big.resize(big.size() - 20000);
	KyraTest::writeFile(_game.file("BIG.CPS"), big);
	Bytes bigPal = KyraTest::cpsFile(0, Bytes(10, 4), Bytes());
	// The header now gives a palette size of 0xFFFF, though the file holds no palette.
	bigPal[8] = 0xFF;
	bigPal[9] = 0xFF;
	KyraTest::writeFile(_game.file("BIGPAL.CPS"), bigPal);
	KyraTest::writeFile(_game.file("ODD.CPS"), KyraTest::cpsFile(2, Bytes(10, 4), Bytes()));
	Kyra::KyraEngine *vm = makeEngine();
	Kyra::Screen *screen = vm->screen();
	for (int compression : {0, 3, 4}) {
		uint8_t got[768] = {};
		// Cleared each time, so that the picture from the previous compression cannot satisfy the
		// comparison.
		screen->clearPage(6);
		vm->copyBitmap(("PIC" + std::to_string(compression) + ".CPS").c_str(), 3, 7, got);
		EXPECT_EQ(memcmp(screen->getPagePtr(6), image.data(), 64000), 0) << compression << " (page 7 shows through page 6)";
		EXPECT_EQ(memcmp(got, pal.data(), 768), 0);
	}
	screen->clearPage(2);
	vm->copyBitmap("NOPAL.CPS", 3, 2, nullptr);
	// The file has 100 pixels: index 99 is the last one written, and index 100 keeps the cleared
	// value.
	EXPECT_EQ(screen->getPagePtr(2)[99], 3);
	EXPECT_EQ(screen->getPagePtr(2)[100], 0);
	// Sizes past the page or the file are cut to both.
	vm->copyBitmap("BIG.CPS", 3, 2, nullptr);
	EXPECT_EQ(screen->getPagePtr(2)[49999], 4);
	EXPECT_EQ(screen->getPagePtr(2)[50000], 0);
	uint8_t pal2[768] = {};
	// This call and the next only have to return: neither an oversized palette nor a missing file
	// ends the program.
	vm->copyBitmap("BIGPAL.CPS", 3, 2, pal2);
	vm->copyBitmap("MISSING.CPS", 3, 2, pal2);
	// The exit happens in a child process, so the test carries on with its engine afterwards.
	EXPECT_EXIT(vm->copyBitmap("ODD.CPS", 3, 2, nullptr), testing::ExitedWithCode(1), "Unhandled bitmap compression 2");

	uint8_t palette[768] = {};
	vm->loadPalette("PALETTE.COL", palette);
	EXPECT_EQ(memcmp(palette, pal.data(), 768), 0);
	KyraTest::writeFile(_game.file("SHORT.COL"), Bytes(3, 9));
	vm->loadPalette("SHORT.COL", palette);
	// Three bytes replace only the first three values; index 3 keeps what PALETTE.COL put there.
	EXPECT_EQ(palette[2], 9);
	EXPECT_EQ(palette[3], pal[3]);
}

// A built game of each edition runs headless into the main loop until Escape or 'q'.
TEST_F(KyraEngineTest, BuiltGamesRunUntilEscapeOrQ) {
	struct Case {
		KyraTest::EditionFolder edition;
		int quitKey;
	};
	const Case cases[] = {
		{KyraTest::floppyEdition(), 27},
		{KyraTest::cdEdition(), 'q'},
		{KyraTest::demoEdition(), 27},
	};
	for (const Case &c : cases) {
		TestSupport::TempDir fresh;
		writeGame(c.edition);
		Kyra::KyraEngine *vm = makeEngine();
		// The first key skips the intro; a later one ends the main loop.
		const uint32_t start = _system.millis;
		int pushed = 0;
		// Pushes the quit key at 500 ms, 1000 ms and so on, at most 20 times, so the last possible
		// one comes at 10 seconds.
		_system.afterTick = [&] {
			if (pushed < 20 && _system.millis - start >= 500u * (pushed + 1)) {
				key(c.quitKey);
				++pushed;
			}
		};
		EXPECT_EQ(vm->run(), 0);
		// The hook refers to variables of this loop pass and must not outlive them.
		_system.afterTick = nullptr;
		EXPECT_TRUE(vm->quitFlag());
		EXPECT_EQ(_system.quitCount, 1);
		if (!(c.edition.features & KyraTest::kDemo)) {
			EXPECT_EQ(vm->queryGameFlag(243), 1);
			EXPECT_EQ(vm->queryGameFlag(239), 0);
			EXPECT_EQ(vm->_currentRoom, 5);
		}
		EXPECT_EQ(vm->_roomTable, nullptr) << "quitting frees the tables";
		// The engine is released before the system is reset. Keys pushed but never read are then
		// cleared, or the next edition would receive them.
		_engine.reset();
		_system.reset();
		_system.events.clear();
		// Files left from one edition could change how the next is taken, as INTRO.VRM does in
		// EditionCheck. Removing a name this edition lacks simply fails, and the result is
		// ignored.
		for (const char *f : {"KYRA.DAT", "GEMCUT.EMC", "GEMCUT.PAK", "DEMO1.WSA", "INTRO.VRM", "8FAT.FNT", "PALETTE.COL"})
			remove(_game.file(f).c_str());
	}
}

TEST_F(KyraEngineTest, AQuitEventEndsTheGame) {
	writeGame(KyraTest::floppyEdition());
	Kyra::KyraEngine *vm = makeEngine();
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	// Queued before the run, so the event is already waiting when the engine first reads input.
	_system.pushEvent(quit);
	EXPECT_EQ(vm->run(), 0);
	EXPECT_EQ(_system.quitCount, 1);
	EXPECT_TRUE(vm->quitFlag());
}

TEST_F(KyraEngineTest, FontsOfTheEditions) {
	writeGame(KyraTest::cdEdition());
	Kyra::KyraEngine *vm = makeEngine();
	// Sets the afterTick hook that lets run end, so it has to come first; the hook is cleared
	// after the run.
	escapeRepeatedly();
	vm->run();
	_system.afterTick = nullptr;
	// The run has ended, but the engine still exists, and its screen can still be asked about
	// fonts.
	Kyra::Screen *screen = vm->screen();
	screen->setFont(Kyra::Screen::FID_6_FNT);
	// Selecting a font that is not loaded is allowed and reports height 0.
	EXPECT_EQ(screen->getFontHeight(), 0) << "the CD edition has no 6.FNT";
	screen->setFont(Kyra::Screen::FID_8_FNT);
	EXPECT_EQ(screen->getFontHeight(), 8);
}

} // End of anonymous namespace
