// The game-script file: header, items and their child records, texts, subroutines and the
// compiled form of their lines; the list files.
#include "simon_fixture.h"

#include "common/bytereader.h"

#include <cstring>
#include <functional>
#include <unistd.h>

using namespace SimonTest;
using namespace SimonData;

namespace {

// Builds small games in a scratch folder, loads them with the engine and compares the tables in
// memory with what went into the files. A test changes the GameScript from miniScript, loadScript
// writes it out and loads it, and the result is read back through calls such as derefItem and
// getSubroutineByID. A Line has two forms: file() is what the script file holds, compiled() is
// what the engine should keep. Files must be written before the engine loads them, and loops over
// rows drop the old _engine first. Loads that must fail run in death tests, which leave the parent
// process as it was.
class ScriptDataTest : public EngineFixture {
protected:
	// The same row picks both the edition of the files and the entry of the game table, so the two
	// cannot disagree. The pointer is valid until _engine is reset.
	Simon::SimonEngine *loadScript(int row, const GameScript &script) {
		writeGame(miniGame(editionOf(row), script));
		return loadEngine(row);
	}
	// length bytes of the compiled code of the first line of subroutine id.
	std::string firstLine(Simon::SimonEngine *vm, uint id, size_t length) {
		Simon::Subroutine *sub = vm->getSubroutineByID(id);
		// EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value;
		// the check below then gives an empty string, which fails the caller's comparison.
		EXPECT_NE(nullptr, sub);
		if (!sub || !sub->first)
			return "";
		Simon::SubroutineLine *line = vm->lineAt(sub, sub->first);
		const byte *code = vm->lineCode(sub, line);
		// Built with a length because compiled code may hold zero bytes. Callers pass the size of
		// the code they expect, so what follows it in the line is not compared.
		return std::string((const char *)code, length);
	}
	static SubroutineDef oneLine(uint16_t id, const Line &line) {
		SubroutineDef sub;
		sub.id = id;
		LineDef l;
		l.code = line.file();
		sub.lines.push_back(l);
		return sub;
	}
};

TEST_F(ScriptDataTest, ItemsTextsAndTheirTree) {
	Simon::SimonEngine *vm = loadScript(kRowDosCd, miniScript(kSimon1DosCd));
	EXPECT_EQ(12u, vm->_itemArraySize);
	EXPECT_EQ(4u, vm->_preloadedItemCount);
	EXPECT_EQ(vm->_itemArray[1], vm->_playerItem);
	EXPECT_EQ(10000, vm->_playerItem->noun);
	EXPECT_EQ(-1, vm->_playerItem->adjective);
	EXPECT_NE(nullptr, vm->childRecordOfType(vm->_playerItem, Simon::kPlayerType));

	Simon::Item *room = vm->derefItem(2), *apple = vm->derefItem(3);
	EXPECT_EQ(20, room->noun);
	EXPECT_EQ(3, room->child);
	EXPECT_EQ(2, apple->parent);
	EXPECT_TRUE(vm->isRoom(room));
	EXPECT_FALSE(vm->isObject(room));
	const Simon::ObjectChild *object = (const Simon::ObjectChild *)vm->childRecordOfType(apple, Simon::kObjectType);
	ASSERT_NE(nullptr, object);
	EXPECT_EQ(1, object->stringId);
	EXPECT_EQ(5, object->values[0]);

	EXPECT_EQ(3u, vm->_stringCount);
	EXPECT_EQ(13u, vm->_stringTableCapacity);
	EXPECT_STREQ("garden", (const char *)vm->stringById(2));
	EXPECT_STREQ("apple", (const char *)vm->stringById(1));
}

TEST_F(ScriptDataTest, ChildRecordsByMask) {
	GameScript script = miniScript(kSimon1DosCd);
	RoomDef room;
	room.subroutine = 7;
	// An exit has two state bits in linkMask: exit 0 gives 3 << 0 = 0x0003 and exit 5 gives 3 <<
	// 10 = 0x0C00, together 0x0C03.
	room.exitState[0] = 3;
	room.exitItem[0] = 3;
	room.exitState[5] = 3;
	room.exitItem[5] = 0;
	script.item(2).rooms = {room};
	ObjectDef object;
	object.properties = 0x00010003;
	object.values[0] = 0x12345;
	object.values[1] = -2;
	object.stringId = 0x10002;
	script.item(3).objects = {object};
	Simon::SimonEngine *vm = loadScript(kRowDosCd, script);

	const Simon::RoomChild *r = (const Simon::RoomChild *)vm->childRecordOfType(vm->derefItem(2), Simon::kRoomType);
	ASSERT_NE(nullptr, r);
	EXPECT_EQ(0x0C03, r->linkMask);
	EXPECT_EQ(7, r->subroutineId);
	// exits is packed: just the exits with a state take an entry, so exit 5 comes second, at index
	// 1, and not at index 5.
	EXPECT_EQ(3, r->exits[0]);
	EXPECT_EQ(0, r->exits[1]); // 0xFFFFFFFF: no item

	const Simon::ObjectChild *o = (const Simon::ObjectChild *)vm->childRecordOfType(vm->derefItem(3), Simon::kObjectType);
	ASSERT_NE(nullptr, o);
	EXPECT_EQ(0x00010003u, o->properties);
	EXPECT_EQ(0x2345, o->values[0]); // the low 16 bits of the 4-byte property 0
	EXPECT_EQ(-2, o->values[1]);
	EXPECT_EQ(2, o->stringId);
	// Values are packed in the order of the set bits in properties, so what 1 selects lies in slot
	// 0 and what 2 selects in slot 1.
	EXPECT_EQ(1u, Simon::SimonEngine::propertySlotIndex(o, 2));
	EXPECT_EQ(0u, Simon::SimonEngine::propertySlotIndex(o, 1));
	// 14 + 2 bytes of room, 18 + 4 of object, 20 a preloaded item, 8 + 16 the player's.
	EXPECT_EQ(3u * 20 + 8 + 16 + 20 + 24, vm->_itemHeapUsed);
}

TEST_F(ScriptDataTest, PresenceWordZeroEndsTheRecord) {
	GameScript script = miniScript(kSimon1DosCd);
	script.item(2).rooms.clear();
	// After item 2's zero presence word come item 3's fields, whose first word (the
	// adjective 0, then the noun) must not be taken for a child type.
	Simon::SimonEngine *vm = loadScript(kRowDosCd, script);
	// An item without records is marked by kNoRecord, and item 3's right noun shows that reading
	// stayed in step with the file.
	EXPECT_EQ(Simon::kNoRecord, vm->derefItem(2)->children);
	EXPECT_EQ(30, vm->derefItem(3)->noun);
}

TEST_F(ScriptDataTest, SubroutineZeroCarriesTheSentence) {
	Simon::SimonEngine *vm = loadScript(kRowDosCd, miniScript(kSimon1DosCd));
	Simon::Subroutine *sub = vm->getSubroutineByID(0);
	ASSERT_NE(nullptr, sub);
	Simon::SubroutineLine *line = vm->lineAt(sub, sub->first);
	EXPECT_EQ(1, line->verb);
	EXPECT_EQ(30, line->noun1);
	EXPECT_EQ(-2, line->noun2);
	const std::string add = Line(kScriptSimon1Talkie).op("ADD", {8, 1}).compiled();
	EXPECT_EQ(add, firstLine(vm, 0, add.size()));
	const std::string startup = Line(kScriptSimon1Talkie).op("SET", {6, 101}).op("SET_PARENT", {-5, 2}).compiled();
	EXPECT_EQ(startup, firstLine(vm, 101, startup.size()));
}

TEST_F(ScriptDataTest, LinesKeepTheirFileOrder) {
	GameScript script = miniScript(kSimon1DosCd);
	SubroutineDef sub;
	sub.id = 5;
	for (int i = 0; i < 3; i++) {
		LineDef l;
		l.code = Line(kScriptSimon1Talkie).op("SET", {10, 100 + i}).file();
		sub.lines.push_back(l);
	}
	script.subroutines.push_back(sub);
	SubroutineDef empty;
	empty.id = 6;
	script.subroutines.push_back(empty);
	Simon::SimonEngine *vm = loadScript(kRowDosCd, script);

	Simon::Subroutine *s = vm->getSubroutineByID(5);
	ASSERT_NE(nullptr, s);
	int n = 0;
	// next is a link that lineAt resolves against the subroutine; the walk ends when lineAt gives
	// null.
	for (Simon::SubroutineLine *l = vm->lineAt(s, s->first); l; l = vm->lineAt(s, l->next), n++) {
		const std::string expected = Line(kScriptSimon1Talkie).op("SET", {10, 100 + n}).compiled();
		EXPECT_EQ(expected, std::string((const char *)vm->lineCode(s, l), expected.size()));
	}
	EXPECT_EQ(3, n);
	Simon::Subroutine *e = vm->getSubroutineByID(6);
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(0, e->first);
	EXPECT_EQ(0u, vm->tablesOffset(vm->getSubroutineByID(1)) % 4);
}

// Every operand letter, in each variant's form, compiles as the builder expects.
TEST_F(ScriptDataTest, OperandsCompileInEveryVariant) {
	struct Case {
		int row;
		Variant variant;
	} rows[] = {
		{kRowDosCd, kScriptSimon1Talkie}, {kRowDosFloppy, kScriptSimon1Floppy}, {kRowSimon2Talkie, kScriptSimon2Talkie},
		{kRowSimon2Floppy, kScriptSimon2Floppy}, {kRowFeeble, kScriptFeeble},
	};
	for (const Case &c : rows) {
		SCOPED_TRACE(c.row);
		const Variant v = c.variant;
		std::vector<Line> lines;
		lines.push_back(Line(v).op("SET", {var(9), 30005}));             // B through a variable
		lines.push_back(Line(v).op("PARENT_IS", {-5, 3}));               // item codes and numbers
		lines.push_back(Line(v).op("PARENT_IS", {0, -9}));               // no item
		lines.push_back(Line(v).op("SHOW_STRING", {-1}).op("SHOW_STRING", {-3}).op("SHOW_STRING", {70000}));
		lines.push_back(Line(v).op("SET_ADJ_NOUN", {1, -4, 12}));        // B a n
		lines.push_back(Line(v).op("ADD_ITEM_HITAREA", {1, 2, 3, 4, 5, 3, 6}));
		std::string letters;
		// The operand count of opcode 67 depends on the variant, so the values are made to fit its
		// letters: BT takes {1, 1}, BTS takes {1, 1, 1}.
		ASSERT_TRUE(opcodeLetters(v, 67, letters));
		std::vector<int> desc(letters.size(), 1);
		lines.push_back(Line(v).op("SET_ITEM_DESC", desc));              // BT or BTS
		ASSERT_TRUE(opcodeLetters(v, 98, letters));
		lines.push_back(Line(v).op("START_VGA", std::vector<int>(letters.size(), 2)));
		GameScript script = miniScript(editionOf(c.row));
		// Each line gets a subroutine of its own, 20 to 27, so one wrong operand cannot shift the
		// lines after it.
		for (size_t i = 0; i < lines.size(); i++)
			script.subroutines.push_back(oneLine((uint16_t)(20 + i), lines[i]));
		_engine.reset();
		Simon::SimonEngine *vm = loadScript(c.row, script);
		for (size_t i = 0; i < lines.size(); i++)
			EXPECT_EQ(lines[i].compiled(), firstLine(vm, (uint)(20 + i), lines[i].compiled().size())) << "line " << i;
	}
}

TEST_F(ScriptDataTest, Opcode87IsDroppedFromTheLine) {
	GameScript script = miniScript(kSimon1DosCd);
	// Opcode 87 is read with its operand but not stored. The operand bytes still have to be
	// consumed, or 0x1234 would be read as the next opcode; here the compiled line must begin with
	// ZERO.
	script.subroutines.push_back(oneLine(9, Line(kScriptSimon1Talkie).op("UNK_87", {0x1234}).op("ZERO", {3})));
	Simon::SimonEngine *vm = loadScript(kRowDosCd, script);
	const std::string zero = Line(kScriptSimon1Talkie).op("ZERO", {3}).compiled();
	EXPECT_EQ(zero, firstLine(vm, 9, zero.size()));
}

TEST_F(ScriptDataTest, TablesFilesComeFromTheListAndPageIn) {
	for (int row : {kRowDosCd, kRowDosFloppy, kRowSimon2Talkie, kRowFeeble}) {
		SCOPED_TRACE(row);
		_engine.reset();
		writeGame(miniGame(editionOf(row)));
		Simon::SimonEngine *vm = loadEngine(row);
		vm->openGameArchive();
		const uint resident = vm->_tablesHeapUsed;
		// 199 lies just below the range that the list gives for TABLES01, while 200 and 250 lie in
		// it.
		EXPECT_EQ(nullptr, vm->findTablesFile(199));
		EXPECT_STREQ("TABLES01", vm->findTablesFile(250));
		Simon::Subroutine *sub = vm->getSubroutineByID(200);
		ASSERT_NE(nullptr, sub);
		EXPECT_EQ(200u, vm->_currentTable);
		EXPECT_GT(vm->_tablesHeapUsed, resident);
		// The game-script file's subroutines stay below the paged file.
		EXPECT_NE(nullptr, vm->getSubroutineByID(0));
		EXPECT_NE(nullptr, vm->getSubroutineByID(200));
		// A number no file holds: nothing, and the paged file stays.
		EXPECT_EQ(nullptr, vm->getSubroutineByID(5000));
		EXPECT_NE(nullptr, vm->getSubroutineByID(200));
	}
}

TEST_F(ScriptDataTest, LocalStringsPageInFromTheirTextFile) {
	for (int row : {kRowDosCd, kRowDosFloppy, kRowSimon2Talkie, kRowAcornCd}) {
		SCOPED_TRACE(row);
		_engine.reset();
		Simon::SimonEngine *vm = miniEngine(row);
		EXPECT_STREQ("second local", (const char *)vm->stringById(0x8001));
		EXPECT_EQ(0x8000u, vm->_localStringFirstId);
		EXPECT_EQ(0x8003u, vm->_localStringLastId);
		EXPECT_STREQ("first local", (const char *)vm->stringById(0x8000));
		EXPECT_STREQ("third local", (const char *)vm->stringById(0x8002));
		// A tables file load drops the local strings; the next use reads them again.
		vm->getSubroutineByID(200);
		// 1 marks that no range is loaded; local numbers start at 0x8000.
		EXPECT_EQ(1u, vm->_localStringFirstId);
		EXPECT_STREQ("third local", (const char *)vm->stringById(0x8002));
	}
}

TEST_F(ScriptDataTest, FeebleFilesHaveNoTextList) {
	writeGame(miniGame(kFeeble));
	Simon::SimonEngine *vm = loadEngine(kRowFeeble);
	EXPECT_FALSE(vm->_hasStrippedTxt);
	// 32768 is 0x8000, the first local string number: with no list of text files there is nowhere
	// to page it in from.
	EXPECT_DEATH(vm->stringById(0x8000), "loadTextIntoMem: didn't find 32768");
}

TEST_F(ScriptDataTest, GameByteOrderOfAnimationWords) {
	for (int row : {kRowDosCd, kRowSimon2Talkie, kRowFeeble}) {
		_engine.reset();
		Simon::SimonEngine *vm = makeEngine(row);
		byte w[2];
		vm->toGameUint16(w, 0x1234);
		// Simon 1 and 2 store these words high byte first, The Feeble Files low byte first: 0x1234
		// begins with 0x12 or 0x34.
		EXPECT_EQ(row == kRowFeeble ? 0x34 : 0x12, w[0]);
		EXPECT_EQ(0x1234u, vm->readGameUint16(w));
	}
}

// Damaged files stop the load with a message that names what is wrong.
TEST_F(ScriptDataTest, BadFilesAreRefused) {
	// change alters the script before the file is built, damage alters the bytes of the built
	// GAMEPC, and a null one is skipped. message is a regular expression, which is why the
	// question mark in it is escaped.
	struct Case {
		const char *what;
		std::function<void(GameScript &)> change;
		std::function<void(std::string &)> damage;
		const char *message;
	} cases[] = {
		{"version 127", [](GameScript &s) { s.version = 127; }, nullptr, "Not a runtime database"},
		{"version 129", [](GameScript &s) { s.version = 129; }, nullptr, "Not a runtime database"},
		{"more items than the array", [](GameScript &s) { s.reserve = 1; }, nullptr, "Not a runtime database: 4 items"},
		{"reference past the array", [](GameScript &s) { s.item(3).sibling = 40; }, nullptr, "Item reference 40 past"},
		{"child of type 3", nullptr,
		 [](std::string &f) {
			 // Item 3's object record (type 2) becomes type 3.
			 const size_t at = f.find(std::string("\0\x02\0\0\0\x01", 6));
			 // The match begins with the big-endian type word 2, so at + 1 is its low byte. The
			 // explicit length keeps the zero bytes in the search string.
			 f[at + 1] = 3;
		 },
		 "readItemChildren: invalid type 3"},
		{"opcode 188 in Simon 1",
		 [](GameScript &s) {
			 LineDef l;
			 l.code = std::string("\xBC\0\0\xFF", 4);
			 s.subroutines[0].lines.push_back(l);
		 },
		 nullptr, "Unable to locate opcode table. Perhaps you are using the wrong game target\\?"},
		{"line past the buffer",
		 [](GameScript &s) {
			 Line line(kScriptSimon1Talkie);
			 for (int i = 0; i < 300; i++)
				 line.op("SET", {1, 2});
			 LineDef l;
			 l.code = line.file();
			 s.subroutines[0].lines.push_back(l);
		 },
		 nullptr, "compiles to more than 1024 bytes"},
		{"truncated in a line", nullptr, [](std::string &f) { f.resize(f.size() - 8); }, "Subroutine .* ends at byte"},
		{"truncated in the texts", nullptr, [](std::string &f) { f.resize(24); }, "text block of 14 bytes, 4 left"},
		{"truncated header", nullptr, [](std::string &f) { f.resize(10); }, "has no whole header"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		GameScript script = miniScript(kSimon1DosCd);
		if (c.change)
			c.change(script);
		std::map<std::string, std::string> files = miniGame(kSimon1DosCd, script);
		// The cuts are chosen by part: the texts take 14 bytes from byte 20, so a file of 24 bytes
		// leaves 4 of them, and one of 10 bytes ends inside the header.
		if (c.damage)
			c.damage(files["GAMEPC"]);
		writeGame(files);
		_engine.reset();
		// makeEngine and prepare instead of loadEngine, which would load the script itself,
		// outside the death test.
		Simon::SimonEngine *vm = makeEngine(kRowDosCd);
		prepare(vm);
		EXPECT_DEATH(vm->loadGameScriptFile("GAMEPC"), c.message);
	}
}

TEST_F(ScriptDataTest, MissingFilesAreNamed) {
	std::map<std::string, std::string> files = miniGame(kSimon1DosCd);
	writeGame(files);
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	prepare(vm);
	// The load dies in a child process, so the same engine serves the next two loads as well.
	EXPECT_DEATH(vm->loadGameScriptFile("NOSUCH"), "Can't open gamepc file 'NOSUCH' or 'NOSUCH.'");
	unlink((_data->path() + "/TBLLIST").c_str());
	EXPECT_DEATH(vm->loadGameScriptFile("GAMEPC"), "Can't open table resources file 'TBLLIST' or 'TBLLIST.'");
	// The name with a trailing dot is the second one tried; with it in place the load gets past
	// the table list and stops at the missing text list.
	writeGame({{"TBLLIST.", files["TBLLIST"]}});
	unlink((_data->path() + "/STRIPPED.TXT").c_str());
	EXPECT_DEATH(vm->loadGameScriptFile("GAMEPC"), "Can't open text resources file 'STRIPPED.TXT'");
}

TEST_F(ScriptDataTest, ListsEndWhereTheirBytesEnd) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	// A name without its zero, and a range cut short: no file, no read past the list.
	const std::string lists[] = {std::string("TABLES01"), std::string("TABLES01\0\0\x05\0", 12)};
	for (const std::string &l : lists) {
		vm->_tblList.assign(l.begin(), l.end());
		// 5 is the start of the range in the second list, whose end word has one byte left, so a
		// match would need a byte that is not there.
		EXPECT_EQ(nullptr, vm->findTablesFile(5));
	}
	const std::string text("TEXT01\0\x80", 8);
	vm->_strippedTxt.assign(text.begin(), text.end());
	uint first, end;
	EXPECT_EQ(nullptr, vm->findTextFile(0x8000, first, end));
}

} // End of anonymous namespace
