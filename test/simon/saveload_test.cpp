// Save games of a built game: a file in the released layout loads, damaged and foreign files
// are refused with the running game unchanged, and a failed write keeps the old file.
#include "simon_fixture.h"

#include "common/savefile.h"
#include "support/memory_saves.h"

#include <cstring>
#include <functional>

using namespace SimonTest;
using namespace SimonData;

namespace saveload_test {

// Reaches the engine's save-file manager, which a test replaces with files in memory.
struct SavesAccess : Simon::SimonEngine {
	using Engine::_saveFileMan;
};

std::string readSave(Simon::SimonEngine *vm, uint slot) {
	Common::InSaveFile *file = vm->getSaveFileManager()->openForLoading(vm->saveFileName(slot));
	if (!file)
		return std::string();
	std::string bytes;
	char chunk[512];
	for (uint32 n; (n = file->read(chunk, sizeof(chunk))) > 0;)
		bytes.append(chunk, n);
	delete file;
	return bytes;
}

void writeSave(Simon::SimonEngine *vm, uint slot, const std::string &bytes) {
	Common::OutSaveFile *file = vm->getSaveFileManager()->openForSaving(vm->saveFileName(slot));
	ASSERT_NE(nullptr, file);
	file->write(bytes.data(), (uint32)bytes.size());
	ASSERT_TRUE(file->finalize());
	delete file;
}

void putBE16At(std::string &s, size_t at, uint16_t v) {
	s[at] = (char)(v >> 8);
	s[at + 1] = (char)v;
}

// The mini game's items in a save: the player (1), the room (2) with its exits and the user
// flags its start-up gave it, the apple (3)
// in the room with property 0 only.
SaveDef miniSave(uint32_t itemCount) {
	SaveDef save;
	save.name = "garden";
	save.itemCount = itemCount;
	save.items.resize(itemCount);
	save.items[1].hasRoom = true;
	save.items[1].hasUserFlags = true;
	save.items[2].hasObject = true;
	save.items[2].properties = 1;
	save.items[2].parent = 1;
	save.items[2].state = 7;
	save.variables[20] = 33;
	save.slots[0] = 3;
	save.flags[0] = 0x8000;
	return save;
}

class SimonSaveLoadTest : public EngineFixture {
protected:
	Simon::SimonEngine *engine() {
		Simon::SimonEngine *vm = miniEngine(kRowDosCd);
		_count = vm->_preloadedItemCount - 1;
		return vm;
	}
	uint32_t _count = 0;
};

TEST_F(SimonSaveLoadTest, AFileInTheReleasedLayoutLoads) {
	Simon::SimonEngine *vm = engine();
	ASSERT_GE(_count, 3u);
	SaveDef save = miniSave(_count);
	// Due 40 s after the wall clock the file was written at.
	save.events.push_back({vm->wallClockSeconds() + 40, 250});
	writeSave(vm, 4, saveFile(save));
	ASSERT_TRUE(vm->loadGame(4));
	EXPECT_EQ(33, vm->_variableArray[20]);
	EXPECT_EQ(1, vm->derefItem(3)->parent);
	EXPECT_EQ(7, vm->derefItem(3)->state);
	EXPECT_EQ(vm->derefItem(3), vm->_itemSlots[0]);
	EXPECT_TRUE(vm->getGameFlag(15)); // flag n is bit n mod 16 of word n div 16
	EXPECT_FALSE(vm->getGameFlag(0));
	ASSERT_NE(nullptr, vm->_timeEventList);
	EXPECT_EQ(250, vm->_timeEventList->subroutineId);
	EXPECT_NEAR(40.0, (double)(vm->_timeEventList->time - vm->currentSeconds()), 1.0);
}

TEST_F(SimonSaveLoadTest, DamagedAndForeignFilesChangeNothing) {
	Simon::SimonEngine *vm = engine();
	const std::string good = saveFile(miniSave(_count));
	// Where item 3's record and its property mask lie (item 1: 8 bytes, item 2: 18 with its exits and user flags).
	const size_t header = 18 + 16 + 4, item3 = header + 8 + 18, mask3 = item3 + 8;
	const size_t slots = item3 + 12 + 255 * 2;
	struct Case {
		const char *what;
		std::function<std::string()> bytes;
	} cases[] = {
	    {"empty", [] { return std::string(); }},
	    {"name only", [&] { return good.substr(0, 18); }},
	    {"cut in the items", [&] { return good.substr(0, item3 + 3); }},
	    {"last byte missing", [&] { return good.substr(0, good.size() - 1); }},
	    {"no marker", [&] { std::string s = good; s[22] = 0; return s; }},
	    {"another game's item count", [&] { SaveDef d = miniSave(_count); d.itemCount = _count + 1;
		                                    d.items.resize(_count + 1); return saveFile(d); }},
	    {"a parent past the items", [&] { std::string s = good; putBE16At(s, item3, 900); return s; }},
	    {"its own parent", [&] { std::string s = good; putBE16At(s, item3, 3); return s; }},
	    {"a sibling past the items", [&] { std::string s = good; putBE16At(s, item3 + 2, 0x7000); return s; }},
	    {"a mask wider than the record", [&] { std::string s = good; putBE16At(s, mask3 + 2, 0xFFFF); return s; }},
	    {"a slot past the items", [&] { std::string s = good; putBE16At(s, slots, 999); return s; }},
	    {"events past the end", [&] { std::string s = good; putBE16At(s, 18 + 16, 0x0FFF); return s; }},
	    {"random bytes", [] { std::string s(600, '\0'); for (size_t i = 0; i < s.size(); i++) s[i] = (char)(i * 37 + 11); return s; }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		vm->_variableArray[20] = 5;
		vm->setItemParent(vm->derefItem(3), vm->derefItem(2));
		vm->derefItem(3)->state = 2;
		vm->clearTimeEvents();
		vm->addTimeEvent(9, 260);
		writeSave(vm, 2, c.bytes());
		testing::internal::CaptureStderr();
		EXPECT_FALSE(vm->loadGame(2));
		const std::string message = testing::internal::GetCapturedStderr();
		EXPECT_NE(message.find("loadGame: simon1.002"), std::string::npos) << message;
		EXPECT_EQ(5, vm->_variableArray[20]);
		EXPECT_EQ(2, vm->derefItem(3)->parent);
		EXPECT_EQ(2, vm->derefItem(3)->state);
		ASSERT_NE(nullptr, vm->_timeEventList);
		EXPECT_EQ(260, vm->_timeEventList->subroutineId);
	}
	EXPECT_FALSE(vm->loadGame(77)) << "no such file";
	// The game goes on: the good file loads into it.
	writeSave(vm, 2, good);
	EXPECT_TRUE(vm->loadGame(2));
	EXPECT_EQ(33, vm->_variableArray[20]);
}

TEST_F(SimonSaveLoadTest, NamesKeepATerminatorInTheirEighteenBytes) {
	Simon::SimonEngine *vm = engine();
	ASSERT_TRUE(vm->saveGame(3, "A name far longer than eighteen"));
	const std::string bytes = readSave(vm, 3);
	ASSERT_GE(bytes.size(), 18u);
	EXPECT_EQ(std::string("A name far longer"), std::string(bytes.c_str()));
	EXPECT_EQ('\0', bytes[17]);
	// The rest is the released layout: item count, marker.
	EXPECT_EQ(_count, (uint32_t)((uint8_t)bytes[18] << 24 | (uint8_t)bytes[19] << 16 | (uint8_t)bytes[20] << 8 | (uint8_t)bytes[21]));
	EXPECT_EQ(std::string(4, '\xFF'), bytes.substr(22, 4));
}

TEST_F(SimonSaveLoadTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
	Simon::SimonEngine *vm = engine();
	auto *saves = new TestSupport::MemorySaves();
	Common::SaveFileManager *&manager = vm->*(&SavesAccess::_saveFileMan);
	delete manager;
	manager = saves;
	vm->_variableArray[20] = 11;
	ASSERT_TRUE(vm->saveGame(1, "first"));
	const std::string old = saves->files["simon1.001"];
	vm->_variableArray[20] = 12;
	for (int kind = 0; kind < 3; kind++) {
		SCOPED_TRACE(kind);
		saves->failCreate = kind == 0;
		saves->failFinalize = kind == 1;
		saves->failWrites = kind == 2;
		EXPECT_FALSE(vm->saveGame(1, "second"));
		EXPECT_EQ(old, saves->files["simon1.001"]);
	}
	saves->failCreate = saves->failFinalize = saves->failWrites = false;
	ASSERT_TRUE(vm->loadGame(1));
	EXPECT_EQ(11, vm->_variableArray[20]);
}

} // End of namespace saveload_test
