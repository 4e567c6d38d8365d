// Save games: the file layout, saving, loading back exactly, the slot list, and the
// damaged, truncated and unwritable files that must leave the game as it was.
#include "queen/savegame.h"

#include "common/savefile.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/sceneanim.h"
#include "queen/sound.h"

#include "queen_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace QueenTest;

namespace {

using TestSupport::be32;

// An engine whose save-file manager a test may replace.
class SaveEngine : public Queen::QueenEngine {
public:
	SaveEngine(GameDetector *detector, OSystem *system) : QueenEngine(detector, system) {}
	void replaceSaveFileManager(Common::SaveFileManager *manager) {
		delete _saveFileMan;
		_saveFileMan = manager;
	}
};

// A save file that takes failAfter bytes, then fails every write; finalizing it fails.
class FailingSaveFile : public Common::OutSaveFile {
public:
	explicit FailingSaveFile(uint32 failAfter) : _left(failAfter), _error(false) {}
	uint32 write(const void *, uint32 size) override {
		const uint32 n = size <= _left ? size : _left;
		_left -= n;
		if (n < size)
			_error = true;
		return n;
	}
	bool hasIoError() const override { return _error; }
	void clearIoError() override { _error = false; }
	bool finalize() override { return !_error; }

private:
	uint32 _left;
	bool _error;
};

// Loads from the game folder; every file saved fails after a few bytes.
class FailingSaveFileManager : public Common::DefaultSaveFileManager {
public:
	Common::OutSaveFile *openForSaving(const char *) override { return new FailingSaveFile(100); }
};

class QueenSave : public ::testing::Test {
protected:
	void SetUp() override {
		folder.reset(new GameFolder(smallWorldEntries(smallWorld(), "CEM10")));
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", folder->dir.path().c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		engine.reset(new SaveEngine(&detector, &system));
		engine->init(detector);
		logic()->start();
		engine->mainLoopStep(); // room 1 shows
	}
	void TearDown() override {
		engine.reset();
		Common::ConfigManager::instance().removeKey("path", Common::ConfigManager::kTransientDomain);
	}

	Queen::Logic *logic() { return engine->logic(); }

	// A save file's bytes, through the manager (it reads plain and gzip files).
	std::string readSave(const char *name) {
		Common::DefaultSaveFileManager manager;
		std::unique_ptr<Common::InSaveFile> in(manager.openForLoading(name));
		if (!in)
			return std::string();
		std::string s;
		char buf[4096];
		uint32 n;
		while ((n = in->read(buf, sizeof(buf))) > 0)
			s.append(buf, n);
		return s;
	}
	// Writes a plain (uncompressed) save file, which loading accepts as well.
	void writeSave(const char *name, const std::string &bytes) { folder->dir.writeFile(name, bytes); }

	// Changes a little of everything the save holds (but not Joe's bob).
	void changeState() {
		logic()->gameState(5, 42);
		logic()->itemData(3)->name = 3;
		logic()->objectData(2)->name = -2;
		logic()->objectData(6)->image = -1;
		logic()->walkOffData(1)->x = 77;
		logic()->talkSelected(4)->hasTalkedTo = true;
		logic()->talkSelected(4)->values[2] = -9;
		logic()->puzzleAttemptCount(7);
		logic()->joeFacing(Queen::DIR_BACK);
		engine->grid()->area(1, 2)->topScaleFactor = 60;
		engine->sceneAnimation()->state(1);
		logic()->inventoryInsertItem(3, false);
	}

	std::string stderrOf(const std::function<void()> &f) {
		testing::internal::CaptureStderr();
		f();
		return testing::internal::GetCapturedStderr();
	}

	TestSupport::RecordingSystem &system = TestSupport::recordingSystem();
	GameDetector detector;
	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<SaveEngine> engine;
};

// The data blocks of two save files, compared with the first difference named; skip is
// a range of data bytes left out.
::testing::AssertionResult sameData(const std::string &a, const std::string &b, size_t skipFrom = 0,
                                    size_t skipTo = 0) {
	if (a.size() != b.size())
		return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
	for (size_t i = 48; i < a.size(); ++i) {
		if (i - 48 >= skipFrom && i - 48 < skipTo)
			continue;
		if (a[i] != b[i])
			return ::testing::AssertionFailure() << "first difference at data byte " << (i - 48);
	}
	return ::testing::AssertionSuccess();
}

void setBe32(std::string &s, size_t o, uint32_t v) {
	std::string b;
	putBE32(b, v);
	s.replace(o, 4, b);
}

} // End of anonymous namespace

TEST_F(QueenSave, FileLayout) {
	engine->saveGameState(1, "A description of forty characters, long!");
	const std::string s = readSave("queen.s01");
	ASSERT_GE(s.size(), 48u);
	EXPECT_EQ("TQRL", s.substr(0, 4));
	EXPECT_EQ(1u, be32(s, 4));
	EXPECT_EQ(0u, be32(s, 8));
	const uint32_t dataSize = be32(s, 12);
	EXPECT_EQ(s.size() - 48, dataSize);
	EXPECT_EQ(Queen::SaveGameLimits::of(engine.get()).dataSize(1), dataSize);
	// 31 characters and zeros
	EXPECT_EQ(std::string("A description of forty character") .substr(0, 31) + std::string(1, '\0'), s.substr(16, 32));
	// the last word is the sound's last song; the scene animation's state comes first
	EXPECT_EQ(std::string(2, '\0'), s.substr(48, 2));

	Queen::GameStateHeader header;
	std::unique_ptr<Common::InSaveFile> f(engine->readGameStateHeader(1, &header));
	ASSERT_TRUE(f);
	EXPECT_EQ(1u, header.version);
	EXPECT_EQ(dataSize, header.dataSize);
	EXPECT_STREQ("A description of forty characte", header.description);

	// the autosave slot has its own name
	engine->saveGameState(Queen::QueenEngine::AUTOSAVE_SLOT, "Autosave");
	EXPECT_FALSE(readSave("queen.asd").empty());
}

TEST_F(QueenSave, LoadBringsTheStateBackExactly) {
	engine->saveGameState(1, "before");
	const std::string before = readSave("queen.s01");

	changeState();
	engine->saveGameState(2, "changed");
	const std::string changed = readSave("queen.s02");
	ASSERT_FALSE(sameData(before, changed));

	ASSERT_TRUE(engine->loadGameState(1));
	engine->saveGameState(3, "after");
	EXPECT_TRUE(sameData(before, readSave("queen.s03")));

	ASSERT_TRUE(engine->loadGameState(2));
	EXPECT_EQ(42, logic()->gameState(5));
	EXPECT_EQ(7, logic()->puzzleAttemptCount());
	EXPECT_EQ(1, engine->sceneAnimation()->state());
	EXPECT_EQ(60, engine->grid()->area(1, 2)->topScaleFactor);
	EXPECT_EQ(3u, logic()->findInventoryItem(0));
	engine->saveGameState(4, "again");
	EXPECT_TRUE(sameData(changed, readSave("queen.s04")));
}

TEST_F(QueenSave, ASaveLoadsIntoItsRoom) {
	Queen::BobSlot *joe = engine->graphics()->bob(0);
	joe->x = 123;
	joe->y = 140;
	engine->saveGameState(5, "room 1");

	logic()->joePos(0, 0);
	logic()->entryObj(4);
	logic()->newRoom(2);
	engine->mainLoopStep();
	ASSERT_EQ(2, logic()->currentRoom());

	ASSERT_TRUE(engine->loadGameState(5));
	EXPECT_EQ(1, logic()->newRoom());
	EXPECT_EQ(0, logic()->oldRoom());
	engine->mainLoopStep();
	EXPECT_EQ(1, logic()->currentRoom());
	EXPECT_EQ(0, logic()->newRoom());
	EXPECT_EQ(123, joe->x);
	EXPECT_EQ(140, joe->y);
}

TEST_F(QueenSave, SlotDescriptions) {
	engine->saveGameState(0, "Quicksave");
	engine->saveGameState(42, "Slot forty-two");
	writeSave("queen.s07", "XXXX" + std::string(60, 'x'));
	char descriptions[100][32];
	memset(descriptions, 'q', sizeof(descriptions));
	engine->findGameStateDescriptions(descriptions);
	EXPECT_STREQ("Quicksave", descriptions[0]);
	EXPECT_STREQ("Slot forty-two", descriptions[42]);
	EXPECT_STREQ("", descriptions[7]) << "a file that is no save";
	EXPECT_STREQ("", descriptions[8]) << "no file";
}

TEST_F(QueenSave, VersionZeroFiles) {
	engine->saveGameState(1, "v1");
	std::string s = readSave("queen.s01");
	const Queen::SaveGameLimits limits = Queen::SaveGameLimits::of(engine.get());
	// version 0 ends the logic after Joe's facing: no puzzle counter, no descriptions
	const uint32_t extras = 2 + limits.numObjectDesc * 8;
	const size_t soundAt = s.size() - 2;
	s.erase(soundAt - extras, extras);
	setBe32(s, 4, 0);
	setBe32(s, 12, (uint32_t)(s.size() - 48));
	writeSave("queen.s09", s);

	logic()->puzzleAttemptCount(5);
	logic()->gameState(9, 3);
	ASSERT_TRUE(engine->loadGameState(9));
	EXPECT_EQ(0, logic()->gameState(9));
	EXPECT_EQ(5, logic()->puzzleAttemptCount()) << "not in a version 0 file";
}

TEST_F(QueenSave, DamagedFilesLeaveTheGameAsItWas) {
	engine->saveGameState(1, "good");
	const std::string good = readSave("queen.s01");
	const Queen::SaveGameLimits limits = Queen::SaveGameLimits::of(engine.get());
	uint32_t areas = 0;
	for (int r = 1; r <= limits.numRooms; ++r)
		areas += limits.areaMax[r];
	const size_t logicAt = 48 + 2 + areas * 16;
	const size_t roomAt = logicAt + 12;
	const size_t objectsAt = logicAt + 14;
	const size_t itemsAt = objectsAt + 16 * limits.numObjects;
	auto word = [](std::string &s, size_t at, int v) {
		s[at] = (char)(v >> 8);
		s[at + 1] = (char)v;
	};

	struct Case {
		const char *what;
		std::function<void(std::string &)> damage;
		const char *message;
	} cases[] = {
		{ "wrong tag", [](std::string &s) { s[0] = 'X'; }, "Corrupted savegame file" },
		{ "truncated", [](std::string &s) { s.resize(s.size() - 10); }, "Error reading savegame file" },
		{ "only a header", [](std::string &s) { s.resize(48); }, "Error reading savegame file" },
		{ "extra bytes", [](std::string &s) { s += "xx"; setBe32(s, 12, be32(s, 12) + 2); }, "Corrupted savegame file" },
		{ "short block", [](std::string &s) { s.resize(s.size() - 2); setBe32(s, 12, be32(s, 12) - 2); },
		  "Corrupted savegame file" },
		{ "huge size", [](std::string &s) { setBe32(s, 12, 0x7FFFFFFF); }, "Corrupted savegame file" },
		{ "room 0", [&](std::string &s) { word(s, roomAt, 0); }, "Corrupted savegame file" },
		{ "room past the table", [&](std::string &s) { word(s, roomAt, 99); }, "Corrupted savegame file" },
		{ "inventory item past the table", [&](std::string &s) { word(s, logicAt, 500); }, "Corrupted savegame file" },
		{ "object in no room", [&](std::string &s) { word(s, objectsAt + 10, 40); }, "Corrupted savegame file" },
		{ "object picture past the graphics", [&](std::string &s) { word(s, objectsAt + 14, -10 - 50); },
		  "Corrupted savegame file" },
		{ "scene animation state", [](std::string &s) { s[48] = 7; }, "Corrupted savegame file" },
		// pictures the rooms cannot show: room 3's bank has 4 frames, graphic 4 takes 6 and 7;
		// the inventory bank has 4
		{ "object frames past its room's bank", [&](std::string &s) { word(s, objectsAt + 5 * 16 + 14, 4); },
		  "Corrupted savegame file" },
		{ "item frame past the inventory bank", [&](std::string &s) { word(s, itemsAt + 6, 9); },
		  "Corrupted savegame file" },
		{ "item without a frame", [&](std::string &s) { word(s, itemsAt + 10 + 6, 0); }, "Corrupted savegame file" },
		{ "item name past the names", [&](std::string &s) { word(s, itemsAt, 40); }, "Corrupted savegame file" },
		{ "version 2", [](std::string &s) { setBe32(s, 4, 2); }, "Corrupted savegame file" },
		{ "version 0xFFFFFFFF", [](std::string &s) { setBe32(s, 4, 0xFFFFFFFF); }, "Corrupted savegame file" },
	};

	// each refusal is shown to the player as well
	std::vector<std::string> shown;
	engine->messageHook = [&](const char *m) { shown.push_back(m); };
	for (const Case &c : cases) {
		std::string bad = good;
		c.damage(bad);
		writeSave("queen.s20", bad);
		shown.clear();

		logic()->gameState(5, 17);
		logic()->objectData(2)->name = -2;
		const uint16 room = logic()->currentRoom();
		engine->saveGameState(30, "running");
		const std::string running = readSave("queen.s30");

		bool loaded = true;
		const std::string err = stderrOf([&] { loaded = engine->loadGameState(20); });
		EXPECT_FALSE(loaded) << c.what;
		EXPECT_NE(std::string::npos, err.find(c.message)) << c.what << ": " << err;
		EXPECT_EQ(std::vector<std::string>{ c.message }, shown) << c.what;
		EXPECT_EQ(17, logic()->gameState(5)) << c.what;
		EXPECT_EQ(room, logic()->currentRoom()) << c.what;
		EXPECT_EQ(0, logic()->newRoom()) << c.what;
		engine->saveGameState(31, "after");
		EXPECT_TRUE(sameData(running, readSave("queen.s31"))) << c.what;
	}

	// the compressed file's own damage behind the block: a wrong check sum, a cut trailer
	const std::string packed = folder->dir.readFile("queen.s01");
	ASSERT_GT(packed.size(), 20u);
	std::string badSum = packed;
	badSum[packed.size() - 8] ^= 0x5A;
	for (const std::string &bad : {badSum, packed.substr(0, packed.size() - 1), packed.substr(0, packed.size() - 9)}) {
		writeSave("queen.s21", bad);
		logic()->gameState(5, 17);
		bool loaded = true;
		const std::string err = stderrOf([&] { loaded = engine->loadGameState(21); });
		EXPECT_FALSE(loaded) << bad.size();
		// zlib may see the damage while the header is read already
		EXPECT_TRUE(err.find("Error reading savegame file") != std::string::npos ||
		            err.find("Corrupted savegame file") != std::string::npos)
		    << err;
		EXPECT_EQ(17, logic()->gameState(5));
	}

	// a missing slot loads nothing, quietly
	shown.clear();
	EXPECT_FALSE(engine->loadGameState(77));
	EXPECT_TRUE(shown.empty());
	engine->messageHook = nullptr;
}

// The quick-load key on a damaged save: the game's message box says so over the room,
// the player closes it, and the game goes on as it was.
TEST_F(QueenSave, QuickLoadOfADamagedSaveIsShown) {
	engine->saveGameState(Queen::QueenEngine::QUICKSAVE_SLOT, "Quicksave");
	std::string bad = readSave("queen.s00");
	bad.resize(bad.size() - 3);
	writeSave("queen.s00", bad);
	logic()->gameState(5, 17);

	int boxFrames = 0;
	system.onUpdateScreen = [&] {
		if (system.overlayVisible && ++boxFrames == 3)
			system.pushKey(27, 27);
	};
	system.pushKey(287, 0); // F6
	const std::string err = stderrOf([&] { engine->mainLoopStep(); });
	system.onUpdateScreen = nullptr;
	EXPECT_NE(std::string::npos, err.find("Error reading savegame file")) << err;
	EXPECT_GE(boxFrames, 3) << "no message box";
	EXPECT_FALSE(system.overlayVisible);
	EXPECT_FALSE(engine->input()->quickLoad());
	EXPECT_EQ(17, logic()->gameState(5));
	EXPECT_EQ(1, logic()->currentRoom());
	EXPECT_EQ(0, logic()->newRoom());
	// the game runs on
	engine->mainLoopStep();
	EXPECT_FALSE(engine->quitRequested());
}

TEST_F(QueenSave, AFailedSaveKeepsTheOldFile) {
	engine->saveGameState(3, "old save");
	const std::string old = readSave("queen.s03");
	ASSERT_FALSE(old.empty());
	logic()->gameState(5, 99);
	std::vector<std::string> shown;
	engine->messageHook = [&](const char *m) { shown.push_back(m); };

	// the temporary file cannot be made
	ASSERT_EQ(0, mkdir(folder->dir.file("queen.s03.tmp").c_str(), 0755));
	std::string err = stderrOf([&] { engine->saveGameState(3, "new save"); });
	EXPECT_NE(std::string::npos, err.find("Can't create file 'queen.s03', game not saved")) << err;
	EXPECT_EQ(old, readSave("queen.s03"));
	rmdir(folder->dir.file("queen.s03.tmp").c_str());

	// writing fails half-way
	engine->replaceSaveFileManager(new FailingSaveFileManager());
	err = stderrOf([&] { engine->saveGameState(3, "new save"); });
	EXPECT_NE(std::string::npos, err.find("Can't write file 'queen.s03'. (Disk full?)")) << err;
	EXPECT_EQ(old, readSave("queen.s03"));
	// the autosave fails where the player sees it, not only on standard error
	stderrOf([&] { engine->saveGameState(Queen::QueenEngine::AUTOSAVE_SLOT, "Autosave"); });
	EXPECT_EQ(shown, (std::vector<std::string>{"Can't create file 'queen.s03', game not saved",
	                                           "Can't write file 'queen.s03'. (Disk full?)",
	                                           "Can't write file 'queen.asd'. (Disk full?)"}));
	engine->messageHook = nullptr;
	// and the old save still loads
	ASSERT_TRUE(engine->loadGameState(3));
	EXPECT_EQ(0, logic()->gameState(5));
}

TEST_F(QueenSave, StartsInTheConfiguredSlot) {
	logic()->gameState(12, 5);
	engine->saveGameState(6, "start here");
	engine.reset();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("save_slot", "6", Common::ConfigManager::kTransientDomain);
	engine.reset(new SaveEngine(&detector, &system));
	engine->init(detector);
	// The game as the program runs it, ended from its first frame in the loop (each shown
	// frame asks to quit; run() clears the request once after starting).
	system.onUpdateScreen = [this] { engine->quitGame(); };
	EXPECT_EQ(0, engine->run());
	system.onUpdateScreen = nullptr;
	cm.removeKey("save_slot", Common::ConfigManager::kTransientDomain);
	EXPECT_EQ(5, engine->logic()->gameState(12));
}

// The real game: a save made in one room, more play, and the load.
TEST(QueenSaveRealData, SaveChangeLoad) {
	const std::string dir = realDataDir();
	if (dir.empty())
		GTEST_SKIP() << "no Queen game data";
	TestSupport::TempDir saves;
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	EngineHarness h(dir);
	// saves go to a folder of their own, not the game's
	cm.set("path", saves.path().c_str(), Common::ConfigManager::kTransientDomain);
	Common::File::addDefaultDirectory(dir.c_str());
	Queen::Logic *l = h.engine->logic();
	l->start();
	l->gameState(117, 1);
	l->joePos(0, 0);
	l->entryObj((int16)(l->roomData(1) + 1));
	l->newRoom(1);
	h.engine->mainLoopStep();
	ASSERT_EQ(1, l->currentRoom());

	h.engine->saveGameState(1, "real");
	Common::DefaultSaveFileManager manager;
	auto read = [&manager](const char *name) {
		std::unique_ptr<Common::InSaveFile> in(manager.openForLoading(name));
		std::string s;
		char buf[4096];
		uint32 n;
		while (in && (n = in->read(buf, sizeof(buf))) > 0)
			s.append(buf, n);
		return s;
	};
	const std::string before = read("queen.s01");
	ASSERT_GT(before.size(), 48u);
	EXPECT_LT(be32(before, 12), (uint32_t)Queen::SAVESTATE_MAX_SIZE);

	// change the world and go elsewhere
	l->gameState(30, 1234);
	l->inventoryInsertItem(5, false);
	l->joePos(0, 0);
	l->entryObj((int16)(l->roomData(10) + 1));
	l->newRoom(10);
	h.engine->mainLoopStep();
	ASSERT_EQ(10, l->currentRoom());

	ASSERT_TRUE(h.engine->loadGameState(1));
	// everything but Joe's bob, which the room display places
	const Queen::SaveGameLimits limits = Queen::SaveGameLimits::of(h.engine);
	uint32_t areas = 0;
	for (int r = 1; r <= limits.numRooms; ++r)
		areas += limits.areaMax[r];
	const size_t bobAt = 2 + areas * 16 + 8;
	h.engine->saveGameState(2, "real");
	EXPECT_TRUE(sameData(before, read("queen.s02"), bobAt, bobAt + 4)) << "the state is back exactly";
	const Queen::BobSlot *joe = h.engine->graphics()->bob(0);
	EXPECT_EQ(l->joeX(), (uint16)(((uint8_t)before[48 + bobAt] << 8) | (uint8_t)before[48 + bobAt + 1]));
	h.engine->mainLoopStep();
	EXPECT_EQ(1, l->currentRoom()) << "the save loads into its room";
	EXPECT_EQ(0, l->gameState(30));
	h.engine->saveGameState(3, "real");
	EXPECT_EQ(before.substr(48 + bobAt, 4), read("queen.s03").substr(48 + bobAt, 4)) << "Joe stands where he stood";
	(void)joe;
	cm.set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
}

// Real saves with one word changed where the tables still allow it but the game could not
// show it later: refused with a message, and the running game goes on, into the room
// the damage was meant for.
TEST(QueenSaveRealData, DamageThatWouldEndTheGameLaterIsRefused) {
	const std::string dir = realDataDir();
	if (dir.empty())
		GTEST_SKIP() << "no Queen game data";
	TestSupport::TempDir saves;
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	EngineHarness h(dir);
	cm.set("path", saves.path().c_str(), Common::ConfigManager::kTransientDomain);
	Common::File::addDefaultDirectory(dir.c_str());
	Queen::Logic *l = h.engine->logic();
	l->start();
	l->gameState(117, 1);
	l->entryObj((int16)(l->roomData(1) + 1));
	l->newRoom(1);
	h.engine->mainLoopStep();
	h.engine->saveGameState(1, "real");
	Common::DefaultSaveFileManager manager;
	std::string good;
	{
		std::unique_ptr<Common::InSaveFile> in(manager.openForLoading("queen.s01"));
		char buf[4096];
		uint32 n;
		while (in && (n = in->read(buf, sizeof(buf))) > 0)
			good.append(buf, n);
	}
	const Queen::SaveGameLimits limits = Queen::SaveGameLimits::of(h.engine);
	uint32_t areas = 0;
	for (int r = 1; r <= limits.numRooms; ++r)
		areas += limits.areaMax[r];
	const size_t objectsAt = 48 + 2 + areas * 16 + 14;
	const size_t itemsAt = objectsAt + 16 * limits.numObjects;
	// the sloth of the jungle (object 50, room 8) given a picture of another room's bank;
	// the first item given a frame past the inventory's
	const uint16 sloth = 50;
	ASSERT_EQ(8, l->objectData(sloth)->room);
	ASSERT_STREQ("three toed sloth", l->objectName((uint16)ABS(l->objectData(sloth)->name)));
	const int16 slothImage = l->objectData(sloth)->image;
	const struct {
		size_t at;
		int value;
	} cases[] = { { objectsAt + (sloth - 1) * 16 + 14, 100 }, { itemsAt + 6, 5000 } };
	std::vector<std::string> shown;
	h.engine->messageHook = [&](const char *m) { shown.push_back(m); };
	for (const auto &c : cases) {
		std::string bad = good;
		bad[c.at] = (char)(c.value >> 8);
		bad[c.at + 1] = (char)c.value;
		saves.writeFile("queen.s02", bad);
		shown.clear();
		testing::internal::CaptureStderr();
		EXPECT_FALSE(h.engine->loadGameState(2)) << c.at;
		testing::internal::GetCapturedStderr();
		EXPECT_EQ(std::vector<std::string>{ "Corrupted savegame file" }, shown) << c.at;
	}
	h.engine->messageHook = nullptr;
	// the game as it was: into the sloth's room and on
	EXPECT_EQ(1, l->currentRoom());
	l->entryObj((int16)(l->roomData(8) + 1));
	l->newRoom(8);
	for (int i = 0; i < 20; ++i)
		h.engine->mainLoopStep();
	EXPECT_EQ(8, l->currentRoom());
	EXPECT_EQ(slothImage, l->objectData(sloth)->image);
	cm.set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
}
