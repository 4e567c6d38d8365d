// The heaps, the item tree, variables and operand readers, the string buffers and the
// time events.
#include "simon_fixture.h"

using namespace SimonTest;
using namespace SimonData;

namespace {

// Checks the engine's storage and lookup layers one at a time: heaps, item links, variables,
// script operands, strings and time events. Tests of bare mechanisms start from makeEngine, while
// those that need items or strings load a small game through game() or loadEngine. Operand tests
// place raw bytes where the script readers look and then compare the value and the read position.
// Broken states are checked with death tests, whose statement runs in a child process, so the
// engine in the test itself stays usable afterwards.
class ItemsTest : public EngineFixture {
protected:
	Simon::SimonEngine *game() { return miniEngine(kRowDosCd); }
	// Points the operand readers at bytes.
	void operands(Simon::SimonEngine *vm, const std::string &bytes) {
		// The readers keep raw pointers into these bytes, so they are copied to a member that
		// outlives the call. _scriptEnd is one past the last byte.
		_code = bytes;
		vm->_scriptPos = (byte *)&_code[0];
		vm->_scriptEnd = vm->_scriptPos + _code.size();
	}
	std::string _code;
};

TEST_F(ItemsTest, HeapsRoundAndOverflow) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	vm->makeItemHeap();
	vm->makeTablesHeap();
	EXPECT_EQ(10000u, vm->_itemHeapSize);
	EXPECT_EQ(50000u, vm->_tablesHeapSize);
	vm->allocateItem(1);
	// One byte takes four. Below, a table of 2 followed by an alignment moves the used count from
	// 4 to 8, then from 8 to 12.
	EXPECT_EQ(4u, vm->_itemHeapUsed);
	vm->allocateTable(3);
	EXPECT_EQ(4u, vm->_tablesHeapUsed);
	vm->allocateTable(2);
	vm->alignTablesHeap();
	EXPECT_EQ(8u, vm->_tablesHeapUsed);
	vm->allocateTable(2);
	vm->alignTablesHeap();
	EXPECT_EQ(12u, vm->_tablesHeapUsed);

	// A block that ends at the heap's end fits; one byte more does not.
	vm->allocateItem(10000 - 4);
	EXPECT_EQ(10000u, vm->_itemHeapUsed);
	EXPECT_DEATH(vm->allocateItem(1), "Itemheap overflow");
	// With 12 bytes used, this block fills the tables heap to exactly 50000.
	vm->allocateTable(50000 - 12);
	EXPECT_DEATH(vm->allocateTable(1), "Tablesheap overflow");
}

TEST_F(ItemsTest, VariablesAndTheirRange) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	// Variable 255 can be written but not read, so the array is checked directly; 256 is refused
	// for writing too.
	vm->writeVariable(255, 0x1234);
	EXPECT_EQ(0x1234, vm->_variableArray[255]);
	vm->writeVariable(3, 0xFFFF);
	EXPECT_EQ(0xFFFFu, (uint16)vm->readVariable(3));
	EXPECT_DEATH(vm->readVariable(255), "Variable 255 out of range in read");
	EXPECT_DEATH(vm->writeVariable(256, 1), "Variable 256 out of range in write");
}

TEST_F(ItemsTest, OperandReaders) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	vm->_variableArray[0] = 77;
	vm->_variableArray[9] = -3;
	// A word from 30000 to 30511 names a variable (30000 is variable 0, giving 77); 29999 and
	// 30512 on either side are plain numbers. A byte operand uses 0xFF as the mark that a variable
	// number follows, so FF 09 reads variable 9, whose -3 appears as 0xFFFD.
	struct Case {
		std::string bytes;
		int which; // 0 fetchWordOrVar, 1 fetchByteOrVar, 2 getWord, 3 readVariableOperand
		int expected;
	} cases[] = {
		{be16(30000), 0, 77},   {be16(29999), 0, 29999}, {be16(30512), 0, 30512},
		{std::string("\x05"), 1, 5}, {std::string("\xFF\x09", 2), 1, 0xFFFD},
		{be16(0xFFFE), 2, -2}, {std::string("\x09"), 3, 0xFFFD},
	};
	for (const Case &c : cases) {
		operands(vm, c.bytes);
		int got = 0;
		switch (c.which) {
		case 0:
			got = (int)vm->fetchWordOrVar();
			break;
		case 1:
			got = (int)(uint16)vm->fetchByteOrVar();
			break;
		case 2:
			got = vm->getWord();
			break;
		default:
			got = (int)vm->readVariableOperand();
			break;
		}
		EXPECT_EQ(c.expected, got) << c.which;
		// Each reader must consume its operand exactly, or the next operand in a script line would
		// be read from the wrong place.
		EXPECT_EQ(vm->_scriptEnd, vm->_scriptPos);
	}
	// 30511 - 30000 = 511: the encoding allows it, but the variable range check stops it.
	operands(vm, be16(30511));
	EXPECT_DEATH(vm->fetchWordOrVar(), "Variable 511 out of range in read");
	operands(vm, std::string("\x01"));
	EXPECT_DEATH(vm->getWord(), "read past the end of the script line");
}

TEST_F(ItemsTest, ItemCodes) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	// Before the player exists the player code gives the first dummy item.
	operands(vm, be16(0xFFFB));
	EXPECT_EQ(vm->_dummyItem1, vm->readItemOperand());
	_engine.reset();
	vm = game();
	vm->_subjectItem = vm->derefItem(3);
	// Puts the player in item 2, which code -9, the player's parent, must then give.
	vm->setItemParent(vm->_playerItem, vm->derefItem(2));
	// The loose reader differs only for the player (-5) and the player's parent (-9), where it
	// returns dummies 2 and 3 in place of the real items.
	struct Case {
		int16 code;
		Simon::Item *item, *loose;
		uint id;
	} cases[] = {
		{-1, vm->derefItem(3), vm->derefItem(3), 3},
		{-3, nullptr, nullptr, 0},
		{-5, vm->_playerItem, vm->_dummyItem2, 1},
		{-9, vm->derefItem(2), vm->_dummyItem3, 2},
		{3, vm->derefItem(3), vm->derefItem(3), 3},
	};
	for (const Case &c : cases) {
		// Reading uses up the operand, so it is set again before each reader.
		operands(vm, be16((uint16)c.code));
		EXPECT_EQ(c.item, vm->readItemOperand()) << c.code;
		operands(vm, be16((uint16)c.code));
		EXPECT_EQ(c.loose, vm->readItemOperandLoose()) << c.code;
		operands(vm, be16((uint16)c.code));
		EXPECT_EQ(c.id, vm->readItemOperandId()) << c.code;
	}
	// 0xFFF9 is -7: the loose reader answers null where the strict one stops the program.
	operands(vm, be16(0xFFF9));
	EXPECT_EQ(nullptr, vm->readItemOperandLoose());
	operands(vm, be16(0xFFF9));
	EXPECT_DEATH(vm->readItemOperand(), "getItemPtrB: is this code ever used\\?");
	operands(vm, be16(500));
	EXPECT_DEATH(vm->readItemOperand(), "derefItem: invalid item 500");
	EXPECT_EQ(0u, vm->itemPtrToID(nullptr));
}

TEST_F(ItemsTest, ItemTree) {
	Simon::SimonEngine *vm = game();
	Simon::Item *room = vm->derefItem(2), *apple = vm->derefItem(3), *player = vm->_playerItem;
	// A new child goes first.
	vm->setItemParent(player, room);
	// Links are item numbers, with 0 for none: the player is item 1, and the apple, item 3, was
	// the room's first child.
	EXPECT_EQ(1, room->child);
	EXPECT_EQ(3, player->sibling);
	// Unlinking the first child promotes its sibling.
	vm->setItemParent(player, nullptr);
	EXPECT_EQ(3, room->child);
	EXPECT_EQ(0, player->parent);
	vm->setItemParent(player, room);
	vm->setItemParent(apple, player);
	// The apple was the player's sibling; moving it under the player must also take it out of the
	// room's chain.
	EXPECT_EQ(0, player->sibling);
	EXPECT_EQ(1, room->child);
	EXPECT_EQ(3, player->child);
	EXPECT_DEATH(vm->setItemParent(room, room), "Trying to set item as its own parent");

	// A parent that does not hold the child, and a sibling chain that loops.
	apple->parent = 2;
	EXPECT_DEATH(vm->unlinkItem(apple), "unlinkItem: parent does not contain child");
	// The player now follows itself in the chain. The walk must give up with an error rather than
	// run forever.
	player->sibling = 1;
	EXPECT_DEATH(vm->unlinkItem(apple), "unlinkItem: parent does not contain child");
	room->child = 0;
	EXPECT_DEATH(vm->unlinkItem(apple), "unlinkItem: parent empty");
}

TEST_F(ItemsTest, UserFlags) {
	Simon::SimonEngine *vm = game();
	Simon::Item *apple = vm->derefItem(3);
	vm->setItemUserFlag(apple, 2, 9);
	vm->setItemUserFlag(apple, 4, 5); // no such flag
	const Simon::UserFlagChild *flags = (const Simon::UserFlagChild *)vm->childRecordOfType(apple, Simon::kUserFlagType);
	ASSERT_NE(nullptr, flags);
	EXPECT_EQ(9, flags->userFlags[2]);
	// Index 4 must not end up in its neighbour, flag 3.
	EXPECT_EQ(0, flags->userFlags[3]);
	// The newest record comes first; the object record is still found behind it.
	EXPECT_NE(nullptr, vm->childRecordOfType(apple, Simon::kObjectType));
}

TEST_F(ItemsTest, StringBuffers) {
	GameScript script = miniScript(kSimon1DosCd);
	script.strings.push_back(std::string(250, 'x'));
	writeGame(miniGame(kSimon1DosCd, script));
	Simon::SimonEngine *vm = loadEngine(kRowDosCd);
	const byte *a = vm->stringById(1);
	const byte *b = vm->stringById(2);
	// Two results can be held at once, but the third call below returns the first buffer again, so
	// a pointer is good only until the second call after it.
	EXPECT_NE(a, b);
	EXPECT_STREQ("apple", (const char *)a);
	EXPECT_EQ(a, vm->stringById(1));
	// A string longer than the buffer is cut to 179 characters.
	EXPECT_EQ(179u, strlen((const char *)vm->stringById(3)));
	EXPECT_DEATH(vm->stringById(4), "stringById: string 4 out of range \\(4 strings\\)");
}

TEST_F(ItemsTest, ShortTextBlocksGiveEmptyStrings) {
	GameScript script = miniScript(kSimon1DosCd);
	std::map<std::string, std::string> files = miniGame(kSimon1DosCd, script);
	// The header counts five strings; the block holds three, the last without its zero.
	std::string &f = files["GAMEPC"];
	// Bytes 15 and 19 are the low bytes of the big-endian string count and text size; the text
	// starts at byte 20. Erasing the byte just after the 13 kept ones leaves whatever follows the
	// text directly behind it.
	f[15] = 5;
	f[19] = 13;
	f.erase(20 + 13, 1);
	writeGame(files);
	Simon::SimonEngine *vm = loadEngine(kRowDosCd);
	EXPECT_STREQ("garden", (const char *)vm->stringById(2));
	// Number 4 is within the count of five, so it passes the range check although the block has no
	// text for it.
	EXPECT_STREQ("", (const char *)vm->stringById(4));
}

TEST_F(ItemsTest, TextFilesMustFitTheHeap) {
	Simon::SimonEngine *vm = game();
	// Leaves 40 bytes free, too few for the text file that id 0x8000 makes stringById load.
	vm->_tablesHeapUsed = vm->_textOriginUsed = vm->_tablesHeapSize - 40;
	EXPECT_DEATH(vm->stringById(0x8000), "loadTextIntoMem: Out of table memory");
}

TEST_F(ItemsTest, TimeEventsRunInOrder) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	_system.millis = 10000;
	vm->addTimeEvent(5, 50);
	vm->addTimeEvent(3, 31);
	vm->addTimeEvent(3, 32);
	std::vector<int> order;
	for (Simon::TimeEvent *te = vm->_timeEventList; te; te = te->next)
		order.push_back(te->subroutineId);
	// An equal time goes before the events already there.
	EXPECT_EQ((std::vector<int>{32, 31, 50}), order);
	// Delays are in seconds: 10000 ms is second 10, plus 3 gives 13. The event for subroutine 50
	// is due at 15.
	EXPECT_EQ(13u, vm->_timeEventList->time);

	EXPECT_FALSE(vm->processTimeEvents());
	// Part seconds are dropped, so this is still second 13; one call runs both events due then and
	// leaves the one for 15.
	_system.millis = 13999;
	EXPECT_TRUE(vm->processTimeEvents());
	ASSERT_NE(nullptr, vm->_timeEventList);
	EXPECT_EQ(50, vm->_timeEventList->subroutineId);
	// The clock counts from the base time.
	vm->_baseTime = 2;
	// 16 - 2 = 14 is too early for the event at 15; 17 - 2 = 15 fires it.
	_system.millis = 16000;
	EXPECT_FALSE(vm->processTimeEvents());
	_system.millis = 17000;
	EXPECT_TRUE(vm->processTimeEvents());
	EXPECT_EQ(nullptr, vm->_timeEventList);
}

TEST_F(ItemsTest, TimeEventList) {
	Simon::SimonEngine *vm = makeEngine(kRowDosCd);
	vm->addTimeEvent(1, 1);
	vm->addTimeEvent(2, 2);
	Simon::TimeEvent *second = vm->_timeEventList->next;
	// Deleting the running event must also clear this pointer, or it would go on naming an event
	// no longer in the list.
	vm->_runningTimeEvent = second;
	vm->delTimeEvent(second);
	EXPECT_EQ(nullptr, vm->_runningTimeEvent);
	EXPECT_EQ(nullptr, vm->_timeEventList->next);
	Simon::TimeEvent stranger = {};
	// Event 1 is still listed here, so the search fails; after the clearing, the empty list gives
	// its own message.
	EXPECT_DEATH(vm->delTimeEvent(&stranger), "delTimeEvent: no such te");
	vm->clearTimeEvents();
	EXPECT_DEATH(vm->delTimeEvent(&stranger), "delTimeEvent: none available");
	// A cut-short run fires nothing and keeps the flag.
	vm->_scriptCutShort = 1;
	vm->_sentenceVerb = 4;
	vm->fireTimeEvent(&stranger);
	EXPECT_EQ(1, vm->_scriptCutShort);
	// The sentence verb is reset even though no subroutine ran.
	EXPECT_EQ(0, vm->_sentenceVerb);
}

} // End of anonymous namespace
