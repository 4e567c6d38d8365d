// Save games of a built floppy game: the file's layout, a game saved, changed and loaded
// coming back whole, damaged files refused with the game going on unchanged, run times of
// an earlier run capped, a failed write keeping the old file, and the save and load keys.
#include "kyra/kyra.h"

#include "common/savefile.h"
#include "kyra_fixture.h"
#include "support/memory_saves.h"

#include <gtest/gtest.h>

#include <functional>

namespace saveload_test {

// Reaches the engine's save-file manager, which a test replaces with files in memory.
struct SavesAccess : Kyra::KyraEngine {
	using Engine::_saveFileMan;
};

// Runs a built game whose save files live in memory, so a test can read a save byte by byte,
// damage it or make writing fail. Tests change the engine's state directly, call saveGame or
// loadGame, and compare the state or the stored string.
class KyraSaveLoadTest : public KyraTest::GameFixture {
protected:
	void SetUp() override {
		// The base set-up has to come first, as it provides the engine whose manager is replaced
		// below.
		GameFixture::SetUp();
		_saves = new TestSupport::MemorySaves();
		// The using declaration makes the member nameable, but the pointer still has the type of a
		// member of Engine, so it applies to _vm although that is no SavesAccess. Binding a
		// reference lets the engine's own pointer be changed.
		Common::SaveFileManager *&manager = _vm->*(&SavesAccess::_saveFileMan);
		delete manager;
		manager = _saves;
	}
	// Item 0xFF marks a free slot. With all 12 slots of every room free, a save holds no room
	// blocks and has its smallest size, 696 bytes, which the size checks build on.
	void emptyRooms() {
		for (int r = 0; r < _vm->_roomTableSize; ++r)
			for (int s = 0; s < 12; ++s) {
				_vm->_roomTable[r].itemsTable[s] = 0xFF;
				_vm->_roomTable[r].itemsXPos[s] = 0xFFFF;
				_vm->_roomTable[r].itemsYPos[s] = 0xFF;
				_vm->_roomTable[r].needInit[s] = 0;
			}
	}
	// Looking up an unknown name creates an empty file, so test for existence with files.count
	// first.
	std::string &file(const char *name) { return _saves->files[name]; }
	// The bytes go through uint8_t because char may be signed: 0xFF would otherwise widen to -1
	// and spoil the high byte.
	static uint16_t be16(const std::string &s, size_t at) { return (uint16_t)((uint8_t)s[at] << 8 | (uint8_t)s[at + 1]); }
	static uint32_t be32(const std::string &s, size_t at) { return (uint32_t)be16(s, at) << 16 | be16(s, at + 2); }
	static void put16(std::string &s, size_t at, uint16_t v) {
		s[at] = (char)(v >> 8);
		s[at + 1] = (char)v;
	}

	TestSupport::MemorySaves *_saves = nullptr;
};

TEST_F(KyraSaveLoadTest, TheFileLaysOutTheGameBigEndian) {
	emptyRooms();
	Kyra::Character *p = _vm->_currentCharacter;
	p->x1 = 0x0123;
	p->y1 = 0x0045;
	// Differs from y1, so a y2 written in the second place would show up.
	p->y2 = 0x0777;
	_vm->_marbleVaseItem = 0xFFFF;
	_vm->_timers[3].countdown = -1;
	_vm->_timers[3].nextRun = 0x01020304;
	_vm->saveGame("KYRA1.003", "A description longer than thirty-one letters");
	const std::string &s = file("KYRA1.003");
	ASSERT_EQ(696u, s.size()) << "no room holds an item";
	EXPECT_EQ(1, s[0]);
	// The description field is 31 bytes after the version byte: 30 characters are kept, and byte
	// 31 holds the closing zero.
	EXPECT_EQ(std::string("A description longer than thir"), std::string(s.c_str() + 1));
	EXPECT_EQ(0, s[31]);
	// Characters start at byte 32 and take 32 bytes each; the pointer difference is the player's
	// index in the list.
	const size_t player = 32 + 32 * (p - _vm->_characterList);
	EXPECT_EQ(p->sceneId, be16(s, player));
	EXPECT_EQ(0x0123, be16(s, player + 20));
	EXPECT_EQ(0x0045, be16(s, player + 22)) << "y1";
	EXPECT_EQ(0x0045, be16(s, player + 26)) << "y1 again, no y2";
	EXPECT_EQ(0xFFFF, be16(s, 384));
	// Timers start at byte 387 with 8 bytes each, countdown first and then nextRun. Timer 3 is
	// therefore at 411 and its nextRun at 415.
	EXPECT_EQ(0xFFFFFFFFu, be32(s, 387 + 3 * 8));
	EXPECT_EQ(0x01020304u, be32(s, 387 + 3 * 8 + 4));
}

TEST_F(KyraSaveLoadTest, ASavedChangedAndLoadedGameIsTheSameGame) {
	emptyRooms();
	const int other = _vm->_roomTableSize - 1;
	ASSERT_NE(other, (int)_vm->_currentCharacter->sceneId);
	Kyra::Room &r = _vm->_roomTable[other];
	// Slots 4 and 9 leave gaps, so the packing into the first slots on loading can be seen.
	r.itemsTable[4] = 12;
	r.itemsXPos[4] = 150;
	r.itemsYPos[4] = 99;
	r.needInit[4] = 0;
	r.itemsTable[9] = 20;
	r.itemsXPos[9] = 30;
	r.itemsYPos[9] = 130;
	r.needInit[9] = 1;
	_vm->setGameFlag(7);
	_vm->resetGameFlag(300);
	_vm->_characterList[3].sceneId = 4;
	_vm->_characterList[3].x1 = 211;
	_vm->_characterList[3].field_20 = 6;
	_vm->_timers[10].countdown = 77;
	_vm->_timers[33].countdown = 5;
	_vm->saveGame("KYRA1.001", "KYRA1.001");
	// A room with items adds a 3-byte head, the room number and a count, then 9 bytes for each
	// item: 696 + 3 + 18 = 717.
	EXPECT_EQ(696u + 3 + 2 * 9, file("KYRA1.001").size());

	// Everything saved is overwritten with other values, so a load that restores nothing can't
	// pass.
	emptyRooms();
	_vm->resetGameFlag(7);
	_vm->setGameFlag(300);
	_vm->_characterList[3].sceneId = 9;
	_vm->_characterList[3].x1 = 5;
	_vm->_characterList[3].field_20 = 0;
	_vm->_timers[10].countdown = 1;
	_vm->_timers[33].countdown = 8;
	_vm->loadGame("KYRA1.001");

	EXPECT_TRUE(_vm->queryGameFlag(7));
	EXPECT_FALSE(_vm->queryGameFlag(300));
	EXPECT_EQ(4, _vm->_characterList[3].sceneId);
	EXPECT_EQ(211, _vm->_characterList[3].x1);
	EXPECT_EQ(6, _vm->_characterList[3].field_20);
	EXPECT_EQ(77, _vm->_timers[10].countdown);
	EXPECT_EQ(8, _vm->_timers[33].countdown) << "timers 32 and 33 are not saved";
	// The room's items come back in its first slots.
	EXPECT_EQ(12, r.itemsTable[0]);
	EXPECT_EQ(150, r.itemsXPos[0]);
	EXPECT_EQ(99, r.itemsYPos[0]);
	EXPECT_EQ(20, r.itemsTable[1]);
	EXPECT_EQ(30, r.itemsXPos[1]);
	EXPECT_EQ(1u, r.needInit[1]);
	EXPECT_EQ(0xFF, r.itemsTable[4]);
	EXPECT_EQ(0xFF, r.itemsTable[9]);
}

TEST_F(KyraSaveLoadTest, RunTimesOfAnEarlierRunAreCappedAtTheirPeriod) {
	_vm->_timers[10].countdown = 10;
	_vm->_timers[11].countdown = -1;
	_vm->_timers[12].countdown = 4;
	_vm->saveGame("KYRA1.002", "KYRA1.002");
	// As if the saving run had lasted a day.
	std::string &s = file("KYRA1.002");
	// One day is 24 * 60 * 60 * 1000 = 86400000 milliseconds.
	const uint32_t late = _system.getMillis() + 86400000u;
	for (int t : {10, 11, 12}) {
		// Only nextRun is rewritten, high half first; the countdown in the first four bytes stays
		// as saved.
		put16(s, 387 + t * 8 + 4, (uint16_t)(late >> 16));
		put16(s, 387 + t * 8 + 6, (uint16_t)late);
	}
	_vm->_timers[12].nextRun = 0;
	// Taken before loading, so the time spent in the load counts against the 1000 ms of slack in
	// the limits below.
	const uint32_t now = _system.getMillis();
	_vm->loadGame("KYRA1.002");
	EXPECT_LE(_vm->_timers[10].nextRun, now + 10u * _vm->_tickLength + 1000);
	EXPECT_LE(_vm->_timers[12].nextRun, now + 4u * _vm->_tickLength + 1000);
	EXPECT_LE(_vm->_timers[11].nextRun, now + 1000) << "a timer that never runs waits for nothing";
}

TEST_F(KyraSaveLoadTest, DamagedFilesLeaveTheGameAsItWas) {
	emptyRooms();
	_vm->_roomTable[2].itemsTable[0] = 3;
	_vm->_roomTable[2].itemsXPos[0] = 40;
	_vm->_roomTable[2].itemsYPos[0] = 120;
	_vm->saveGame("KYRA1.005", "good");
	// A copy, not a reference, so it stays the undamaged model for each case.
	const std::string good = file("KYRA1.005");
	ASSERT_EQ(696u + 3 + 9, good.size());
	const size_t player = 32 + 32 * (_vm->_currentCharacter - _vm->_characterList);
	// Each case breaks one thing in a 708-byte file with one item in room 2. The block's room
	// number is at 696, its count at 698 and the item at 699; a room has 12 slots, so 13 is one
	// too many. Cutting at 703 ends the file inside the 9-byte item, after the whole fixed part
	// could already be read.
	struct Case {
		const char *what;
		std::function<void(std::string &)> damage;
	} cases[] = {
	    {"version 2", [](std::string &s) { s[0] = 2; }},
	    {"empty", [](std::string &s) { s.clear(); }},
	    {"cut in the flags", [](std::string &s) { s.resize(690); }},
	    {"cut in the items", [](std::string &s) { s.resize(696 + 3 + 4); }},
	    {"the player in no room", [&](std::string &s) { put16(s, player, 0x7FFF); }},
	    {"an NPC past the rooms", [](std::string &s) { put16(s, 32 + 32 * 10, 0x1234); }},
	    {"an item in hand that does not exist", [](std::string &s) { s[386] = (char)200; }},
	    {"a block past the rooms", [](std::string &s) { put16(s, 696, 0x4000); }},
	    {"a block of 13 items", [](std::string &s) { s[698] = 13; }},
	    {"an item that does not exist", [](std::string &s) { s[699] = (char)250; }},
	    // The walks and the animations know eight directions.
	    {"the player facing past the eight directions", [&](std::string &s) { s[player + 3] = 9; }},
	    {"an NPC facing past them", [](std::string &s) { s[32 + 32 * 6 + 3] = (char)0xC8; }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::string bad = good;
		c.damage(bad);
		file("KYRA1.006") = bad;
		// These three values differ from the saved ones, so even a load that fails late would show
		// if it had already changed flags, characters or rooms.
		_vm->setGameFlag(40);
		_vm->_currentCharacter->x1 = 77;
		_vm->_roomTable[2].itemsTable[0] = 5;
		testing::internal::CaptureStderr();
		_vm->loadGame("KYRA1.006");
		const std::string message = testing::internal::GetCapturedStderr();
		EXPECT_NE(message.find("Savegame"), std::string::npos) << message;
		EXPECT_TRUE(_vm->queryGameFlag(40));
		EXPECT_EQ(77, _vm->_currentCharacter->x1);
		EXPECT_EQ(5, _vm->_roomTable[2].itemsTable[0]);
	}
	_vm->loadGame("KYRA1.009"); // no such file: a warning
	EXPECT_EQ(77, _vm->_currentCharacter->x1);
	// The game goes on, and the good file still loads.
	_vm->delay(20);
	EXPECT_TRUE(_vm->queryGameFlag(40));
	file("KYRA1.006") = good;
	_vm->loadGame("KYRA1.006");
	// Flag 40 was clear when the good file was saved, so its clearing proves that this load went
	// through after all the refusals.
	EXPECT_FALSE(_vm->queryGameFlag(40));
}

TEST_F(KyraSaveLoadTest, AFailedWriteKeepsTheOldFile) {
	_vm->saveGame("KYRA1.004", "first");
	const std::string old = file("KYRA1.004");
	// Changes the state as well as the description, so a write that got through would leave
	// different bytes.
	_vm->setGameFlag(9);
	for (int kind = 0; kind < 3; ++kind) {
		SCOPED_TRACE(kind);
		// All three switches are set on every pass, so exactly one kind of failure is on at a
		// time.
		_saves->failCreate = kind == 0;
		_saves->failFinalize = kind == 1;
		_saves->failWrites = kind == 2;
		_vm->saveGame("KYRA1.004", "second");
		EXPECT_EQ(old, file("KYRA1.004"));
	}
}

TEST_F(KyraSaveLoadTest, CtrlDigitSavesAndAltDigitLoads) {
	_vm->resetGameFlag(12);
	key('4', OSystem::kKeyFlagCtrl);
	// The key is acted on while delay runs, so the file can't be checked before it.
	_vm->delay(20);
	ASSERT_EQ(1u, _saves->files.count("KYRA1.004"));
	EXPECT_EQ(std::string("KYRA1.004"), std::string(file("KYRA1.004").c_str() + 1));
	// The flag was clear at the save, so finding it clear again shows that the load ran.
	_vm->setGameFlag(12);
	key('4', OSystem::kKeyFlagAlt);
	_vm->delay(20);
	EXPECT_FALSE(_vm->queryGameFlag(12));
}

} // End of namespace saveload_test
