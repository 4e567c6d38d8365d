// The engine over built game folders: detection, set-up, the TOT chain end to end, the
// resource, IM and EXT files, sounds, fonts and quitting.
#include "gob_fixture.h"

#include "common/fs.h"
#include "gob/global.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "support/test_util.h"

namespace game_test {

using namespace GobTest;

// Gives the expression "variable v plus 1" without assigning it; the caller stores the result, as
// the counting loop below does.
Expr inc(int v) { return {var((int16)v), op("+"), num(1)}; }

// Tests write an intro.stk into a temporary game folder, then detect it, build an engine on it or
// play it to its end. What a script did is read afterwards from the data files it wrote, the
// platform's log or a hook on the platform's tick.
class GobGameTest : public EngineFixture {
protected:
	FSList listing() {
		return FilesystemNode(Common::String(_game.path().c_str())).listDir(AbstractFilesystemNode::kListAll);
	}
	// A game whose intro.stk holds intro.tot and the given chunks.
	void writeGame(const TotFile &intro, StkWriter stk = StkWriter(), uint32_t features = 0x01) {
		// The archive is taken by value, so intro.tot is added to a copy, behind the chunks that
		// the caller put in.
		stk.add("intro.tot", intro.build());
		writeIntro(stk, features);
	}
	// Runs the game as the program does.
	void play() {
		// Every call builds an engine on the folder as it is now, so a test can rewrite the
		// archive and play again. Ending without a failure means a result of 0.
		Gob::GobEngine *vm = makeEngine();
		EXPECT_EQ(vm->run(), 0);
	}
};

TEST_F(GobGameTest, DetectionUsesTheIntroArchive) {
	write("INTRO.STK", StkWriter().add("x", toBytes("x")).build());
	// The table rows below point into this string, so it must live as long as they are used.
	const std::string md5 = md5Text(_game.file("INTRO.STK"));
	// Rows one and three carry the archive's sum, so a search that stopped at its first match
	// would return one game too few. The null row ends the table.
	const Gob::GobGameDescription table[] = {{"gob1", "First row", 0x11, md5.c_str()},
	                                         {"gob1", "Other", 0x01, "00000000000000000000000000000000"},
	                                         {"gob1", "Second row", 0x01, md5.c_str()},
	                                         {nullptr, nullptr, 0, nullptr}};
	DetectedGameList found = Gob::detectGobGames(listing(), table);
	ASSERT_EQ(found.size(), 2u) << "every matching row, in table order; the name's case does not matter";
	EXPECT_STREQ(found[0].description, "First row");
	EXPECT_EQ(found[0].features, 0x11u);
	EXPECT_STREQ(found[1].description, "Second row");
	// A table row has no language or platform to give, and -1 in both fields says so.
	EXPECT_EQ(found[0].language, -1);
	EXPECT_EQ(found[0].platform, -1);

	std::string out;
	{
		testing::internal::CaptureStdout();
		// Without a table argument the built-in one is searched. It has no row for this made-up
		// archive, so both games are offered and the sum is reported on standard output.
		found = Gob::detectGobGames(listing());
		out = testing::internal::GetCapturedStdout();
	}
	ASSERT_EQ(found.size(), 2u);
	EXPECT_STREQ(found[0].gameid, "gob1");
	EXPECT_STREQ(found[1].gameid, "gob2");
	EXPECT_NE(out.find("Unknown MD5 (" + md5 + ")! Please report"), std::string::npos);

	TestSupport::TempDir empty;
	// With no intro.stk in the folder there is nothing to offer, not even the two games of an
	// unknown archive.
	EXPECT_TRUE(Gob::detectGobGames(FilesystemNode(Common::String(empty.path().c_str())).listDir(AbstractFilesystemNode::kListAll)).isEmpty());
}

TEST_F(GobGameTest, TheEngineTakesItsEditionAndSettings) {
	writeIntro(StkWriter(), 0x11, "Gobliiins (CD)");
	const struct {
		const char *language;
		// Codes without a number of their own, such as pt and kr, get 2, the same as en.
		uint16 game;
	} languages[] = {{"de", 1}, {"fr", 0}, {"it", 4}, {"es", 3}, {"en", 2}, {"pt", 2}, {"kr", 2}, {"", 2}};
	for (const auto &l : languages) {
		SCOPED_TRACE(l.language);
		set("language", l.language);
		set("cdrom", "0");
		// The log is emptied before each engine is built, so an entry found below comes from this
		// engine and not from the turn before.
		_system.log.clear();
		Gob::GobEngine *vm = makeEngine();
		EXPECT_EQ(vm->_features, 0x11);
		EXPECT_EQ(_system.caption, "Gobliiins (CD)");
		EXPECT_EQ(Gob::gameLanguage, l.game);
		EXPECT_NE(std::find(_system.log.begin(), _system.log.end(), "openCD 0"), _system.log.end());
		EXPECT_NE(std::find(_system.log.begin(), _system.log.end(), "initSize 320 200 1"), _system.log.end());
		EXPECT_EQ(Gob::videoMode, 0x13);
		// The engine is destroyed here so that the next turn changes the settings with no engine
		// alive.
		_engine.reset();
	}
	set("cdrom", "-1");
	// A drive number of -1 means that no CD is opened, so the entry that each turn of the loop
	// found must now be absent.
	_system.log.clear();
	makeEngine();
	EXPECT_EQ(std::find(_system.log.begin(), _system.log.end(), "openCD 0"), _system.log.end());
}

TEST_F(GobGameTest, AnUnknownArchiveRunsAsTheFirstGame) {
	write("intro.stk", StkWriter().build());
	// With the end row first the table is empty, so no archive can match it and the engine falls
	// back on the default features.
	_table[0] = {nullptr, nullptr, 0, nullptr};
	testing::internal::CaptureStdout();
	Gob::GobEngine *vm = makeEngine();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(vm->_features, 0x01);
	EXPECT_EQ(_system.caption, "");
	EXPECT_NE(out.find("Unknown MD5"), std::string::npos);
}

TEST_F(GobGameTest, WithoutIntroArchiveTheEngineStops) {
	// The engine is built in a child process, because its error exit would otherwise end the whole
	// test program.
	EXPECT_EXIT(makeEngine(false), testing::ExitedWithCode(1), "GobEngine::GobEngine\\(\\): Cannot find intro.stk");
}

// intro.tot loops, switches, calls and writes a data file, then loads the packed b.tot,
// which reads it back, adds what it sees and names no successor.
TEST_F(GobGameTest, TheTotChainRunsToItsEnd) {
	TotFile intro;
	// These 36 variables are fewer than the 64 of b.tot, so loading the second file has to enlarge
	// the block and keep the old values.
	intro.variables = 36;
	ScriptAssembler &s = intro.script;
	s.block([&] {
		// Variable 30 counts from 0 and the loop ends at 5. The switch then takes its second case
		// and puts 55, not 44, into variable 31.
		s.whileDo({var(30), op("<"), num(5)}, [&] { s.assign(var(30), inc(30)); });
		s.switchOn(var(30), {{{num(4)}, [&] { s.assign(var(31), num(44)); }}, {{num(5)}, [&] { s.assign(var(31), num(55)); }}});
		s.call("sub");
		s.assign(var(33), var(16));
		// The 16 bytes are the four variables 30 to 33: the counter, the switch's result, the
		// subroutine's mark and the language.
		s.writeData(str("state.dat"), var(30), 16, 0);
		// The language variable is spoiled on purpose. If b.tot still finds 2 there, the engine
		// has set it again.
		s.assign(var(16), num(9));
		s.loadTot("b");
		s.assign(var(34), num(1)); // never runs
	});
	// The subroutine lies outside the main block, so it runs through the call alone; the 33 proves
	// that it ran.
	s.label("sub").block([&] { s.assign(var(32), num(33)); });

	TotFile b;
	b.variables = 64;
	ScriptAssembler &t = b.script;
	t.block([&] {
		// The four saved values land in variables 40 to 43, and their sum, 5 + 55 + 33 + 2 = 95,
		// goes into variable 45.
		t.readData(str("state.dat"), var(40), 16, 0);
		t.assign(var(44), var(16));
		t.assign(var(45), {var(40), op("+"), var(41), op("+"), var(42), op("+"), var(43)});
		t.assign(var(46), var(34));
		t.assign(var(47), var(31));
		// The 21 variables from 40 to 60 are written, so variable n is at byte (n - 40) * 4 of the
		// result. The last, at byte 80, lies beyond the 36 that intro.tot had.
		t.writeData(str("result.dat"), var(40), 4 * 21, 0);
	});
	StkWriter stk;
	stk.add("b.tot", b.build(), true);
	writeGame(intro, stk);
	play();

	EXPECT_EQ(fileText("state.dat").size(), 16u);
	const std::string result = fileText("result.dat");
	ASSERT_EQ(result.size(), 84u);
	EXPECT_EQ(le32At(result, 0), 5);
	EXPECT_EQ(le32At(result, 4), 55);
	EXPECT_EQ(le32At(result, 8), 33);
	EXPECT_EQ(le32At(result, 12), 2) << "variable 16 held the language";
	EXPECT_EQ(le32At(result, 16), 2) << "variable 16 is set again for every TOT";
	EXPECT_EQ(le32At(result, 20), 5 + 55 + 33 + 2);
	EXPECT_EQ(le32At(result, 24), 0) << "the command after loading a TOT never ran";
	EXPECT_EQ(le32At(result, 28), 55) << "the variables pass from one TOT to the next";
	EXPECT_EQ(le32At(result, 80), 0) << "the grown cells start at 0";
	EXPECT_EQ(_system.quitCount, 1) << "the game's end quits the program";
}

TEST_F(GobGameTest, FontsComeFromIntroInf) {
	TotFile intro;
	intro.script.block([&] { intro.script.cmd("keyFunc").w(40); });
	StkWriter stk;
	stk.add("intro.inf", introInf({"jeulet1", "jeulet2"}, false));
	stk.add("jeulet1.let", letFont(8, 8, 32, 127)).add("jeulet2.let", letFont(6, 7, 32, 90));
	// This font is in the archive but not in intro.inf. Slot 2 must stay empty all the same, so
	// the list decides and not what files exist.
	stk.add("jeucar1.let", letFont(8, 8, 32, 127));
	writeGame(intro, stk);
	// The -1 differs from the 0 of an empty slot, so a hook that never ran would fail the checks.
	int seen[4] = {-1, -1, -1, -1};
	// The fonts are looked at from the platform's tick, while the script waits in keyFunc and the
	// engine is running. The values of the last tick remain.
	_system.afterTick = [&] {
		for (int i = 0; i < 4; i++)
			seen[i] = Gob::draw_fonts[i] ? Gob::draw_fonts[i]->charHeight : 0;
	};
	play();
	EXPECT_EQ(seen[0], 8);
	EXPECT_EQ(seen[1], 7);
	EXPECT_EQ(seen[2], 0) << "intro.inf names two fonts";
	EXPECT_EQ(seen[3], 0);
}

TEST_F(GobGameTest, DefaultFontsLoadWithoutIntroInf) {
	TotFile intro;
	intro.script.block([&] { intro.script.cmd("keyFunc").w(40); });
	StkWriter stk;
	// Without intro.inf the names are fixed, each with its own slot: jeulet1 goes to slot 0 and
	// jeumath to slot 3. The heights 8 and 5 tell them apart.
	stk.add("jeulet1.let", letFont(8, 8, 32, 127)).add("jeumath.let", letFont(8, 5, 32, 127));
	writeGame(intro, stk);
	int seen[4] = {-1, -1, -1, -1};
	_system.afterTick = [&] {
		for (int i = 0; i < 4; i++)
			seen[i] = Gob::draw_fonts[i] ? Gob::draw_fonts[i]->charHeight : 0;
	};
	play();
	EXPECT_EQ(seen[0], 8);
	EXPECT_EQ(seen[1], 0);
	EXPECT_EQ(seen[2], 0);
	EXPECT_EQ(seen[3], 5);
}

TEST_F(GobGameTest, AQuitEndsTheGameAtOnce) {
	TotFile intro;
	intro.script.block([&] {
		// The loop's condition is constant, so the script cannot leave it by itself; the quit
		// event has to break it.
		intro.script.whileDo(num(1), [&] { intro.script.cmd("keyFunc").w(1); });
		intro.script.loadTot("b");
	});
	TotFile b;
	// Were the script to go on after the loop, b.tot would leave this file behind, so its absence
	// proves that nothing more ran.
	b.script.block([&] { b.script.writeData(str("ran.dat"), var(0), 4, 0); });
	StkWriter stk;
	stk.add("b.tot", b.build());
	writeGame(intro, stk);
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	// The event is queued before the game starts, so it is already waiting when the engine first
	// polls.
	_system.pushEvent(quit);
	play();
	EXPECT_FALSE(_game.exists("ran.dat"));
	EXPECT_GE(_system.quitCount, 1);
}

TEST_F(GobGameTest, AMissingStartTotSkipsTheGame) {
	// The archive is found but has no intro.tot. That is no error: the run still returns 0 and
	// quits once.
	writeIntro(StkWriter().add("other.tot", Bytes(200)));
	play();
	EXPECT_EQ(_system.quitCount, 1);
}

TEST_F(GobGameTest, DamagedTotFilesAreNamed) {
	StkWriter shortTot;
	shortTot.add("intro.tot", Bytes(60, 0));
	writeIntro(shortTot);
	EXPECT_EXIT(play(), testing::ExitedWithCode(1), "game_loadTotFile: intro.tot: 60 bytes hold no TOT header");

	TotFile intro;
	intro.script.block([&] { intro.script.assign(var(1), num(1)); });
	Bytes data = intro.build();
	// The script's start is a 32-bit offset at byte 100 of the header. This small file is far
	// shorter than 5000 bytes.
	set32(data, 100, 5000);
	writeIntro(StkWriter().add("intro.tot", data));
	EXPECT_EXIT(play(), testing::ExitedWithCode(1), "intro.tot: script start passes the end of the file");

	intro.resourceTable = true;
	intro.resources.push_back({});
	data = intro.build();
	// The table's offset is stored at byte 52, low byte first; two bytes are enough for so small a
	// file. The table opens with its count, which is then raised to 900.
	const uint32_t res = data[52] | (data[53] << 8);
	set16(data, res, 900);
	writeIntro(StkWriter().add("intro.tot", data));
	EXPECT_EXIT(play(), testing::ExitedWithCode(1), "intro.tot: resource table passes the end of the file");
}

// The TOT loop's loading steps for one TOT, without running it.
class GobResourceTest : public EngineFixture {
protected:
	void loadTot(const char *name) {
		// The steps build on each other: the TOT's data is loaded first, its resource table is
		// found in it, and the EXT name is made from the TOT's before that table is read.
		strcpy(Gob::game_curTotFile, name);
		Gob::game_loadTotFile(name);
		// A failed assertion leaves this helper and not the test that called it.
		ASSERT_NE(Gob::game_totFileData, nullptr);
		const byte *h = Gob::game_totFileData;
		const uint32 res = h[52] | (h[53] << 8) | (h[54] << 16) | ((uint32)h[55] << 24);
		// An offset of all ones means that the TOT has no resource table, and the pointer is then
		// left alone.
		if (res != 0xFFFFFFFF)
			Gob::game_totResourceTable = Gob::game_totFileData + res;
		// The last four characters are replaced, so room.tot gives room.ext. The name must
		// therefore end in a suffix of that length.
		snprintf(Gob::game_curExtFile, sizeof(Gob::game_curExtFile), "%.*s.ext", (int)strlen(name) - 4, name);
		Gob::game_loadImFile();
		Gob::game_loadExtTable();
	}
	std::string ext(int16 id, int16 *w = nullptr, int16 *h = nullptr) {
		int32 size = 0;
		// The caller owns the returned block, so it is copied into a string and freed here. A null
		// result becomes a text that no item contains.
		byte *data = Gob::game_loadExtData(id, w, h, &size);
		std::string s = data ? std::string((const char *)data, size) : "<null>";
		free(data);
		return s;
	}
	std::string res(int16 id, size_t n) {
		uint32 size = 0;
		const byte *data = Gob::game_loadTotResource(id, &size);
		// At most n bytes are compared, and fewer if the resource is shorter. Unlike in ext(), the
		// data is not freed here.
		return std::string((const char *)data, std::min<size_t>(n, size));
	}
};

Bytes big(size_t n) {
	Bytes b(n);
	for (size_t i = 0; i < n; i++)
		b[i] = (uint8_t)(i * 7 + i / 300);
	return b;
}

TEST_F(GobResourceTest, ResourcesComeFromTheTotTheImAndTheExtFiles) {
	TotFile tot;
	tot.noIm = 0;
	// The two numbers choose the shared files by their suffix: commun.im2 and commun.ex3.
	tot.imNumber = 2;
	tot.extNumber = 3;
	tot.resourceTable = true;
	ResourceItem inTot, inIm;
	inTot.data = toBytes("tot resource");
	inIm.data = toBytes("second entry"); // only its size goes into the table
	// The index counts from 0, so 1 means the second entry of the IM file built below.
	inIm.imIndex = 1;
	tot.resources = {inTot, inIm};
	tot.script.block([] {});

	std::vector<ResourceItem> items(5);
	items[0].data = toBytes("plain item");
	items[0].width = 12;
	items[0].height = 34;
	items[1].data = big(3000);
	items[1].packed = true;
	items[2].data = big(131072 + 5);
	// The size is 2 * 65536 + 5, more than 16 bits can hold, so this item needs the high part kept
	// in its width.
	items[3].data = toBytes("from the common file");
	items[3].inCommon = true;
	// This item joins three cases: over 64 KB, packed, and stored in the common file behind
	// another item.
	items[4].data = big(70000);
	items[4].packed = true;
	items[4].inCommon = true;
	Bytes common;
	const Bytes extBytes = extFile(items, common);

	StkWriter stk;
	stk.add("room.tot", tot.build()).add("room.ext", extBytes).add("commun.ex3", common);
	stk.add("commun.im2", imFile({toBytes("first"), toBytes("second entry")}));
	writeIntro(stk);
	makeEngine();
	// The archive must be open before loadTot, since the TOT, IM and EXT files are all chunks of
	// it.
	Gob::data_dataFileOpen("intro.stk");
	loadTot("room.tot");

	EXPECT_EQ(res(0, 12), "tot resource");
	EXPECT_EQ(res(1, 12), "second entry");
	int16 w = 0, h = 0;
	// Ids from 30000 count the EXT items, so 30000 is item 0, 30005 is one past the last of five
	// and 29999 gives item -1.
	EXPECT_EQ(ext(30000, &w, &h), "plain item");
	EXPECT_EQ(w, 12);
	EXPECT_EQ(h, 34);
	EXPECT_EQ(ext(30001), toString(big(3000)));
	EXPECT_EQ(ext(30002, &w, &h), toString(big(131077))) << "height 0: the width holds the size's high bits";
	EXPECT_EQ(h, 0);
	EXPECT_EQ(ext(30003), "from the common file") << "offset -1 reads the common file from its start";
	EXPECT_EQ(ext(30004), toString(big(70000)));
	EXPECT_EQ(ext(30000), "plain item") << "the TOT's EXT file is open again after the common file";

	EXPECT_EXIT(ext(30005), testing::ExitedWithCode(1), "room.tot: EXT item 5 outside the table of 5 items");
	EXPECT_EXIT(res(2, 1), testing::ExitedWithCode(1), "room.tot: resource 2 outside the table of 2");
	EXPECT_EXIT(ext(29999), testing::ExitedWithCode(1), "EXT item -1 outside");
}

TEST_F(GobResourceTest, DamagedExtItemsAreNamed) {
	TotFile tot;
	tot.script.block([] {});
	std::vector<ResourceItem> items(2);
	items[0].data = toBytes("abc");
	items[1].data = toBytes("defgh");
	Bytes common;
	Bytes extBytes = extFile(items, common);
	// The table has 3 bytes in front and 10 for each item, so the second item starts at 13, with
	// its size at 17 and its height at 21.
	set16(extBytes, 3 + 10 + 4, 0xFFFF); // the second item claims more than the file holds
	set16(extBytes, 3 + 10 + 8, 0);      // and height 0 adds its width x 64 KB
	StkWriter stk;
	stk.add("room.tot", tot.build()).add("room.ext", extBytes);
	writeIntro(stk);
	makeEngine();
	Gob::data_dataFileOpen("intro.stk");
	loadTot("room.tot");
	// The whole item still loads, so a damaged neighbour is found when it is asked for and not
	// when the table is read.
	EXPECT_EQ(ext(30000), "abc");
	EXPECT_EXIT(ext(30001), testing::ExitedWithCode(1), "room.tot: EXT item 1 .* passes the end of room.ext");
}

TEST_F(GobResourceTest, SoundsAreReadFromTheirResources) {
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem sound, truncated, silent;
	sound.data = soundResource(Bytes(100, 0x80), 11025);
	// The last argument is the size that the header claims, against 10 bytes of real samples.
	truncated.data = soundResource(Bytes(10, 0x80), 8000, 5000);
	silent.data = soundResource(Bytes(10, 0x80), 0);
	tot.resources = {sound, truncated, silent};
	ScriptAssembler &s = tot.script;
	// These are the operands that the game_loadSound calls below read in turn, so calls and
	// operands must keep the same order. The 7 at the end is a marker for where reading stopped.
	s.w(0).w(1).w(2).w(30000).v(num(4)).w(-1).bytes(Bytes(9, 0xEE)).w(7);
	tot.script.block([] {});
	std::vector<ResourceItem> items(1);
	items[0].data = soundResource(Bytes(50, 0x40), 22050);
	Bytes common;
	StkWriter stk;
	stk.add("room.tot", tot.build()).add("room.ext", extFile(items, common));
	writeIntro(stk);
	makeEngine();
	Gob::data_dataFileOpen("intro.stk");
	loadTot("room.tot");
	// The operands were put in front of the script block, and reading has to start at byte 128,
	// where they begin.
	Gob::inter_setPos(128);

	Gob::game_loadSound(0);
	ASSERT_NE(Gob::game_soundSamples[0], nullptr);
	EXPECT_EQ(Gob::game_soundSamples[0]->size, 100);
	EXPECT_EQ(Gob::game_soundSamples[0]->frequency, 11025);
	// Whole-number division gives 108 here and 605 for the next check; the fractions are dropped.
	EXPECT_EQ(Gob::game_soundSamples[0]->timerTicks, 1193180 / 11025);
	EXPECT_EQ(Gob::game_soundSamples[0]->inClocks, 11025 * 10 / 182);
	EXPECT_EQ(Gob::game_soundSamples[0]->data[0], 0x80);

	std::string err = TestSupport::captureStderr([] { Gob::game_loadSound(1); });
	ASSERT_NE(Gob::game_soundSamples[1], nullptr);
	EXPECT_EQ(Gob::game_soundSamples[1]->size, 10) << "a size past its block is cut";
	EXPECT_NE(err.find("claims 5000 bytes of 10"), std::string::npos) << err;

	err = TestSupport::captureStderr([] { Gob::game_loadSound(2); });
	EXPECT_EQ(Gob::game_soundSamples[2], nullptr);
	// A frequency of 0 is refused, and the slot stays empty instead of holding a sound that cannot
	// be timed.
	EXPECT_NE(err.find("frequency 0"), std::string::npos);

	Gob::game_loadSound(3);
	ASSERT_NE(Gob::game_soundSamples[3], nullptr);
	// The id 30000 took the sound from the EXT file, and the slot remembers this. Freeing it must
	// clear the mark along with the pointer.
	EXPECT_EQ(Gob::game_soundFromExt[3], 1);
	EXPECT_EQ(Gob::game_soundSamples[3]->frequency, 22050);

	Gob::game_loadSound(-1); // slot 4 from the expression, id -1 skips 9 bytes
	EXPECT_EQ(Gob::game_soundSamples[4], nullptr);
	// Reading the marker shows that exactly nine bytes were skipped.
	EXPECT_EQ(Gob::inter_load16(), 7);

	Gob::game_freeSoundSlot(3);
	EXPECT_EQ(Gob::game_soundSamples[3], nullptr);
	EXPECT_EQ(Gob::game_soundFromExt[3], 0);
	err = TestSupport::captureStderr([] { Gob::game_freeSoundSlot(25); });
	EXPECT_NE(err.find("sound slot 25 outside"), std::string::npos);
}

} // End of namespace game_test
