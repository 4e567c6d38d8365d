// SCUMM versions 3 to 5: the object state, drawing, class, owner, inventory, name and verb
// code opcodes on a room with objects.
#include "scumm/object.h"

#include "script_fixture.h"

#include <vector>

namespace ScummTest {
namespace script_v5_objects_test {

using namespace ScummTestData;

// Short bytecode scripts act on objects through the opcodes, and the tests then read the engine's
// tables or the globals that the scripts filled. The shared setup, inRoom, builds a new game,
// enters the room and lays three objects into fixed slots, which the checks address directly as
// _objs[1] to _objs[3]. A script runs within the runScript call, so globals, classes and owners
// have to be seeded between inRoom and that call. The small-header test gets its engine from
// oldEngine instead and fills its object slot itself. Operands that must stop the engine are run
// under EXPECT_DEATH.
class ScummV5Objects : public ScriptFixture {
protected:
	// A built version 5 game in room 1 whose objects 40 and 41 share a rectangle and 42 lies
	// elsewhere; object 40 has code for verb 3. Script 2 is the code.
	Scumm::ScummEngine_v5 *inRoom(const std::string &code, const std::map<int, std::string> &more = {}) {
		_game.reset(new TestSupport::TempDir());
		V5Script look;
		// Verb 3 of object 40 leaves a 1 in global 150, so a test can tell that the object's own
		// code ran.
		look.ins("o5_move", {result(150), wordOp(lit(1))}).ins("o5_stopObjectCode", {});
		std::map<int, std::string> scripts = more;
		// Assigned after the copy, so the tested code takes number 2 even if the extra scripts
		// hold an entry for it.
		scripts[2] = code;
		Scumm::ScummEngine_v5 *e = startV5(scripts, "", "monkey2", nullptr, roomWithObject40(objectCodeV5(40, {{3, look.code()}})));
		if (!e)
			return nullptr;
		e->startScene(2);
		// Slots 2 and 3 are filled by hand below and the tests read _objs[1], so object 40 has to
		// be in slot 1. Any other slot gives a null result, which the callers' ASSERT_NE reports.
		const int slot40 = e->getObjectIndex(40);
		if (slot40 != 1)
			return nullptr;
		e->_objectOwners[40] = e->_roomOwnerCode;
		placeRoomObject(e, 2, 41, 0);
		placeRoomObject(e, 3, 42, 0);
		// All three objects get the same rectangle first. The walk point lies 10 to the right of
		// the corner and 20 below it, so a test can see whether it moves along with the object.
		for (int i = 1; i <= 3; i++) {
			e->_objs[i].x = 80;
			e->_objs[i].y = 40;
			e->_objs[i].width = 16;
			e->_objs[i].height = 8;
			e->_objs[i].walkX = 90;
			e->_objs[i].walkY = 60;
		}
		// A different x alone is enough to keep object 42 out of the shared rectangle.
		e->_objs[3].x = 200;
		// Starting from state 1 makes hiding visible: an object hidden by a draw drops to 0, an
		// untouched one stays at 1.
		e->_objectStates[40] = e->_objectStates[41] = e->_objectStates[42] = 1;
		return e;
	}
};

TEST_F(ScummV5Objects, DrawingAnObjectHidesItsRectanglesOthers) {
	struct Case {
		const char *name;
		std::string sub;
		int state;
		int x, y, walkX;
	};
	// Sub-opcode 1 moves the object, 2 gives it a state, and 0x1F takes no operands. Positions
	// count in units of 8 pixels: 12 and 6 become 96 and 48. The walk point shifts by the same
	// distance, 96 - 80 = 16, so walkX goes from 90 to 106.
	const Case cases[] = {
		{"state 0", u8(2) + le16(0), 0, 80, 40, 90},
		{"state 3", u8(2) + le16(3), 3, 80, 40, 90},
		{"moved", u8(1) + le16(12) + le16(6), 1, 96, 48, 106},
		{"as it is", u8(0x1F), 1, 80, 40, 90},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		V5Script s;
		s.ins("o5_drawObject", {wordOp(lit(40))}).raw(c.sub).ins("o5_stopObjectCode", {});
		Scumm::ScummEngine_v5 *e = inRoom(s.code());
		ASSERT_NE(e, nullptr);
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(e->getState(40), c.state);
		// Moved to x 96, object 40 no longer has the rectangle of 41, which keeps state 1. In the
		// other cases x is still 80 and 41 is hidden, even when 40 itself is drawn with state 0.
		EXPECT_EQ(e->getState(41), c.x == 80 ? 0 : 1) << "the object sharing the rectangle";
		EXPECT_EQ(e->getState(42), 1);
		EXPECT_EQ(e->_objs[1].x, c.x);
		EXPECT_EQ(e->_objs[1].y, c.y);
		EXPECT_EQ(e->_objs[1].walkX, c.walkX);
	}
}

TEST_F(ScummV5Objects, SmallHeaderDrawObjectTakesItsPositionAndPickupDraws) {
	Scumm::ScummEngine_v5 *e = oldEngine("monkey", false);
	e->_objs[1].number = 40;
	e->_objs[1].x = 8;
	e->_objectOwners[40] = e->_roomOwnerCode;
	V5Script s;
	s.ins("o5_drawObject", {wordOp(lit(40)), wordOp(lit(3)), wordOp(lit(4))})
	    // Version 4: drawObject, whose row 0x25 takes y from a variable.
	    .ins("o5_pickupObject", {wordOp(lit(40)), wordOp(lit(255)), wordOp(var(104))})
	    .ins("o5_stopObjectCode", {});
	putScript(e, 2, s.code());
	// This is the y of the second draw, whose x is the literal 255. With 255 in both, the object
	// stays where the first draw put it: 3 * 8 = 24 and 4 * 8 = 32.
	e->_globalVars[104] = 255;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->_objs[1].x, 24);
	EXPECT_EQ(e->_objs[1].y, 32);
	EXPECT_EQ(e->getState(40), 1);
}

TEST_F(ScummV5Objects, StatesAndTheirTests) {
	// Both tests jump when their condition fails. Object 42 has state 5, so o5_ifState goes on and
	// sets global 101, while o5_ifNotState jumps to "b" and leaves global 102 at 0.
	V5Script s;
	s.ins("o5_setState", {wordOp(lit(42)), byteOp(lit(5))})
	    .ins("o5_getObjectState", {result(100), wordOp(lit(42))})
	    // In version 5 this row takes its state from a variable.
	    .ins("o5_ifState", {wordOp(lit(42)), byteOp(var(103)), jump("a")})
	    .ins("o5_move", {result(101), wordOp(lit(1))})
	    .label("a")
	    .ins("o5_ifNotState", {wordOp(lit(42)), byteOp(lit(5)), jump("b")})
	    .ins("o5_move", {result(102), wordOp(lit(1))})
	    .label("b")
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = inRoom(s.code());
	ASSERT_NE(e, nullptr);
	e->_globalVars[103] = 5;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), 5);
	EXPECT_EQ(global(e, 101), 1);
	EXPECT_EQ(global(e, 102), 0);
}

TEST_F(ScummV5Objects, ClassesAndTheirTest) {
	struct Case {
		uint32 classes;
		std::vector<Value> words;
		bool continues;
	};
	// The low seven bits of a word name a class and 0x80 asks for membership; without 0x80 the
	// object must be outside the class. Class n is bit n - 1, so 0x85 looks for class 5 in bit 4.
	// The words must hold together: with bit 4 alone set, 0x85 and 0x06 both hold and the script
	// goes on.
	const Case cases[] = {
		{1u << 4, {lit(0x85)}, true},
		{0, {lit(0x85)}, false},
		{1u << 4, {lit(0x05)}, false},
		{0, {lit(0x05)}, true},
		{1u << 4, {lit(0x85), lit(0x06)}, true},
		{0, {lit(0)}, true}, // no object has class 0
		{0, {lit(0x80)}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.classes);
		V5Script s;
		// A failed test jumps to "no". Writing 2 there, rather than nothing, tells a jump that
		// landed from a script that stopped early.
		s.ins("o5_ifClassOfIs", {wordOp(lit(42)), list(c.words), jump("no")})
		    .ins("o5_move", {result(100), wordOp(lit(1))})
		    .ins("o5_stopObjectCode", {})
		    .label("no")
		    .ins("o5_move", {result(100), wordOp(lit(2))})
		    .ins("o5_stopObjectCode", {});
		Scumm::ScummEngine_v5 *e = inRoom(s.code());
		ASSERT_NE(e, nullptr);
		e->_objectClasses[42] = c.classes;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), c.continues ? 1 : 2);
	}

	V5Script set;
	// Here 0x80 adds a class and its absence removes one: 0x83 sets bit 2, 0x90 sets bit 15 (class
	// 16) and 0x05 clears bit 4. A word of 0 clears the object's whole class set.
	set.ins("o5_setClass", {wordOp(lit(42)), list({lit(0x83), lit(0x90), lit(0x05)})})
	    .ins("o5_setClass", {wordOp(lit(41)), list({lit(0)})})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = inRoom(set.code());
	ASSERT_NE(e, nullptr);
	// Both objects start with classes set, since removing a class that was not there would prove
	// nothing.
	e->_objectClasses[42] = 1u << 4;
	e->_objectClasses[41] = 0xFFFF;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->_objectClasses[42], (1u << 2) | (1u << 15));
	EXPECT_EQ(e->_objectClasses[41], 0u);
}

TEST_F(ScummV5Objects, OwnersAndTheInventory) {
	V5Script s, inventoryScript;
	// The order matters: the counts and searches come between the pickup and the change of owner.
	// Actor 1 then holds one object, so search index 1 finds 40 and index 2 gives 0; after owner 3
	// takes it, the count is back to 0.
	s.ins("o5_getObjectOwner", {result(100), wordOp(lit(42))})
	    .ins("o5_pickupObject", {wordOp(lit(40)), byteOp(lit(0))})
	    .ins("o5_getObjectOwner", {result(101), wordOp(lit(40))})
	    .ins("o5_getInventoryCount", {result(102), byteOp(lit(1))})
	    .ins("o5_findInventory", {result(103), byteOp(lit(1)), byteOp(lit(1))})
	    .ins("o5_findInventory", {result(104), byteOp(lit(1)), byteOp(lit(2))})
	    .ins("o5_setOwnerOf", {wordOp(lit(40)), byteOp(lit(3))})
	    .ins("o5_getInventoryCount", {result(105), byteOp(lit(1))})
	    .ins("o5_stopObjectCode", {});
	// Global 110 counts the runs of this script; global 111 receives its first local, addressed as
	// 0x4000.
	inventoryScript.ins("o5_increment", {result(110)}).ins("o5_move", {result(111), wordOp(var(0x4000))}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = inRoom(s.code(), {{9, inventoryScript.code()}});
	ASSERT_NE(e, nullptr);
	// The pickup gives the object to the actor named here, so it must match the actor 1 that the
	// script's inventory queries ask about.
	e->_globalVars[e->VAR_EGO] = 1;
	e->_globalVars[e->VAR_INVENTORY_SCRIPT] = 9;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(global(e, 100), e->_roomOwnerCode);
	EXPECT_EQ(global(e, 101), 1);
	EXPECT_EQ(global(e, 102), 1);
	EXPECT_EQ(global(e, 103), 40);
	EXPECT_EQ(global(e, 104), 0);
	EXPECT_EQ(global(e, 105), 0);
	EXPECT_EQ(global(e, 110), 2) << "pickup and the new owner each run the inventory script";
	EXPECT_TRUE(e->getClass(40, 32));
	EXPECT_EQ(e->getState(40), 1);
	// The inventory keeps the object's code, which runs from there.
	EXPECT_NE(e->getVerbEntrypoint(40, 3), 0);
	e->runObjectScript(40, 3, false, false, nullptr);
	EXPECT_EQ(global(e, 150), 1);
}

TEST_F(ScummV5Objects, PickupObjectOld) {
	V5Script s;
	// The second pickup of the same object must leave the count at 1.
	s.ins("o5_pickupObjectOld", {wordOp(lit(40))}).ins("o5_pickupObjectOld", {wordOp(lit(40))}).ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = inRoom(s.code());
	ASSERT_NE(e, nullptr);
	e->_globalVars[e->VAR_EGO] = 1;
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->getInventoryCount(1), 1) << "an object already in the inventory changes nothing";

	V5Script bad;
	bad.ins("o5_pickupObjectOld", {wordOp(lit(0))});
	e = inRoom(bad.code());
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runScript(2, false, false, nullptr), "pickupObjectOld received invalid index 0 \\(script 2\\)");
}

TEST_F(ScummV5Objects, NamesVerbCodeAndTheFatalSubopcode) {
	V5Script s;
	s.ins("o5_setObjectName", {wordOp(lit(42)), text("lamp")})
	    .ins("o5_getVerbEntrypoint", {result(100), wordOp(lit(40)), wordOp(lit(3))})
	    .ins("o5_getVerbEntrypoint", {result(101), wordOp(lit(40)), wordOp(lit(4))})
	    .ins("o5_findObject", {result(102), byteOp(lit(10)), byteOp(lit(10))})
	    .ins("o5_stopObjectCode", {});
	Scumm::ScummEngine_v5 *e = inRoom(s.code());
	ASSERT_NE(e, nullptr);
	e->runScript(2, false, false, nullptr);
	// The opcode is compared with the engine's own answer, not a fixed offset. The next check
	// keeps two zeros from passing as agreement.
	EXPECT_EQ(global(e, 100), e->getVerbEntrypoint(40, 3));
	EXPECT_NE(global(e, 100), 0);
	EXPECT_EQ(global(e, 101), 0);
	// A new name is stored under its slot in _newNames and not under the object number, so the
	// slot has to be found before the resource can be read.
	int slot = -1;
	for (int i = 0; i < e->_newNameCount; i++)
		if (e->_newNames[i] == 42)
			slot = i;
	ASSERT_GE(slot, 0);
	EXPECT_STREQ((const char *)e->getResourceAddress(Scumm::rtObjectName, slot), "lamp");

	V5Script bad;
	// Sub-opcode 3 is none of the forms accepted for this opcode in version 5, so the run must end
	// with the error.
	bad.ins("o5_drawObject", {wordOp(lit(40))}).raw(u8(3));
	e = inRoom(bad.code());
	ASSERT_NE(e, nullptr);
	EXPECT_DEATH(e->runScript(2, false, false, nullptr), "o5_drawObject: unknown subopcode 3");
}

} // End of namespace script_v5_objects_test
} // End of namespace ScummTest
