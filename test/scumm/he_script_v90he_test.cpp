// The HE 9.0 and 10.0 opcodes of stack arithmetic, script starts, object and actor data and
// kernel functions, on built HE 9.0, 9.8, 9.9 and 10.0 games, through each class's table.
#include "common/config-manager.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/script.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/he90_script.h"

#include "he_fixture.h"

#include <climits>
#include <vector>

namespace ScummTest {
namespace he_script_v90he_test {

using ScummTestData::HEScript;
using ScummTestData::HETable;
using ScummTestData::heTableOpcode;

// The engine, the game id and the table of each HE class the tests run.
struct GameKind {
	// The version number and not the table tells three of these kinds apart: HE 9.0, 9.8 and 9.9
	// share one table, while HE 10.0 has its own.
	const char *gameid;
	int he;
	HETable table;
};
const GameKind kHE90 = {"baseball", 90, HETable::kHE90};
const GameKind kHE98 = {"puttrace", 98, HETable::kHE90};
const GameKind kHE99 = {"football", 99, HETable::kHE90};
const GameKind kHE100 = {"basketball", 100, HETable::kHE100};

using RoomObject = ScummTestData::HERoomObject;

// start builds a game and remembers its table; run then looks a handler's name up in that table to
// get the byte to execute. A test must therefore call start first, and must take the engine
// pointer afresh after each start.
class HE90Script_ : public HEFixture {
protected:
	// The game with its scripts (script 1 only ends unless given), started in room 1, which
	// holds the objects; room 2 holds object 90.
	Scumm::ScummEngine_v90he *start(const GameKind &kind, std::map<int, std::string> scripts = {},
	                                const std::vector<RoomObject> &objects = {}) {
		using namespace ScummTestData;
		// A fresh directory for each start lets one test build several games in turn without files
		// of the last one showing up in the next.
		_game.reset(new TestSupport::TempDir());
		Game game(6, kind.he);
		addHEObjectRoom(game, 1, 320, 200, objects);
		addHEObjectRoom(game, 2, 320, 200, {{90, 0, 0, 8, 8, 1, 0, 3}});
		// The map is taken by value, so adding the default script 1 here leaves the caller's map
		// as it was.
		if (!scripts.count(1))
			scripts[1] = HEScript(kind.table).ins("o6_stopObjectCode").code();
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		// The object numbers used here go up to 90, so a table of 200 covers them with room to
		// spare.
		game.sizes.globalObjects = 200;
		Scumm::ScummEngine *e = startBuilt(game, kind.gameid);
		if (!e)
			return nullptr;
		withoutConsole(e);
		// Entering room 1 brings in its objects, which the object opcodes look up; room 2's object
		// stays out of reach until its room is entered.
		e->startScene(1);
		_table = kind.table;
		// The cast holds because each GameKind is of HE 9.0 or later.
		return static_cast<Scumm::ScummEngine_v90he *>(e);
	}

	// Runs one handler of the game's table on the values, reading its constants from code.
	void run(Scumm::ScummEngine *e, const std::string &handler, std::initializer_list<int> values = {},
	         const std::string &code = "") {
		// Emptying the stack first means that whatever stack() shows afterwards was left by this
		// one handler, even if an earlier run left values behind.
		e->_scummStackPos = 0;
		pushAll(e, values);
		feed(e, code);
		e->executeOpcode((byte)heTableOpcode(_table, handler));
	}
	// The copy goes from the bottom of the stack to the top, so the last element is the value a
	// pop would give.
	static std::vector<int> stack(Scumm::ScummEngine *e) {
		return std::vector<int>(e->_vmStack, e->_vmStack + e->_scummStackPos);
	}
	// A dead slot can still carry the number of the script it ran, so the status is checked as
	// well. A null result means that the script has ended or was never started.
	static const Scumm::ScriptSlot *slotOf(Scumm::ScummEngine *e, int script) {
		for (int i = 0; i < Scumm::NUM_SCRIPT_SLOT; i++)
			if (e->vm.slot[i].number == script && e->vm.slot[i].status != Scumm::kScriptDead)
				return &e->vm.slot[i];
		return nullptr;
	}

	HETable _table = HETable::kHE90;
};

// ---- the tables ----

TEST_F(HE90Script_, EachClassNamesTheRowsOfItsOwnTable) {
	for (const GameKind &kind : {kHE90, kHE98, kHE99, kHE100}) {
		Scumm::ScummEngine_v90he *e = start(kind);
		ASSERT_NE(e, nullptr) << kind.gameid;
		// The counter is an unsigned int because a byte would wrap from 255 to 0 and the loop
		// would never end.
		for (unsigned b = 0; b < 256; b++)
			EXPECT_STREQ(e->getOpcodeDesc((byte)b), ScummTestData::heTableRow(kind.table, b))
			    << kind.gameid << " row " << b;
	}
}

// The same operands tell the two meanings apart: 3 mod 7 is 3, while 3 >= 7 is 0.
TEST_F(HE90Script_, AByteMeansWhatTheGamesTableSays) {
	// 0x30 is o90_mod in the HE 9.0 table and o6_ge in the HE 10.0 one.
	Scumm::ScummEngine_v90he *e = start(kHE99);
	e->_scummStackPos = 0;
	pushAll(e, {3, 7});
	e->executeOpcode(0x30);
	EXPECT_EQ(stack(e), std::vector<int>({3}));

	e = start(kHE100);
	e->_scummStackPos = 0;
	pushAll(e, {3, 7});
	e->executeOpcode(0x30);
	EXPECT_EQ(stack(e), std::vector<int>({0}));
}

// ---- stack and integers ----

struct IntegerCase {
	const char *handler;
	// Operands in the order they are pushed, so the last one is on top of the stack when the
	// handler runs.
	std::vector<int> pushed;
	int result;
};

TEST_F(HE90Script_, IntegerOpcodesGiveOneResultInBothTables) {
	// The rows hold the edge cases. A shift by more than 31 gives 0, or -1 when a negative value
	// is shifted right. The remainder takes the sign of the dividend: -7 mod 3 is -1 and 7 mod -3
	// is 1. INT_MIN mod -1 overflows in plain C++, so its 0 has to be produced without the bare
	// operator. o90_cond takes the condition first, and any value but zero picks the first choice.
	const IntegerCase cases[] = {
	    {"o90_min", {3, -4}, -4},
	    {"o90_min", {-4, 3}, -4},
	    {"o90_max", {3, -4}, 3},
	    {"o90_max", {INT_MIN, INT_MAX}, INT_MAX},
	    {"o90_shl", {1, 31}, INT_MIN},
	    {"o90_shl", {1, 32}, 0},
	    {"o90_shl", {-1, 4}, -16},
	    {"o90_shl", {3, 257}, 6}, // the count is its low 8 bits
	    {"o90_shr", {-8, 40}, -1},
	    {"o90_shr", {8, 40}, 0},
	    {"o90_shr", {-8, 1}, -4},
	    {"o90_shr", {INT_MIN, 31}, -1},
	    {"o90_xor", {0x0F0F, 0x00FF}, 0x0FF0},
	    {"o90_xor", {-1, 5}, -6},
	    {"o90_mod", {-7, 3}, -1},
	    {"o90_mod", {7, -3}, 1},
	    {"o90_mod", {6, 3}, 0},
	    {"o90_mod", {INT_MIN, -1}, 0},
	    {"o90_cond", {1, 10, 20}, 10},
	    {"o90_cond", {-1, 10, 20}, 10},
	    {"o90_cond", {0, 10, 20}, 20},
	};
	for (const GameKind &kind : {kHE99, kHE100}) {
		Scumm::ScummEngine_v90he *e = start(kind);
		for (const IntegerCase &c : cases) {
			e->_scummStackPos = 0;
			e->push(1234); // below the operands: left alone
			for (int v : c.pushed)
				e->push(v);
			feed(e, "");
			e->executeOpcode((byte)heTableOpcode(kind.table, c.handler));
			// The marker 1234 makes a wrong operand count visible: a handler that takes one too
			// many eats it, and one that takes too few leaves extra values above it.
			EXPECT_EQ(stack(e), std::vector<int>({1234, c.result})) << kind.gameid << " " << c.handler;
		}
	}
}

TEST_F(HE90Script_, ModulusByZeroStops) {
	Scumm::ScummEngine_v90he *e = start(kHE90);
	// The death check runs its statement in a child process, so the stop does not end the test
	// program and the engine here is unchanged afterwards.
	EXPECT_DEATH(run(e, "o90_mod", {5, 0}), "modulus by zero");
}

// The count is a word in the code, not a stack value. With 3 the block 1 2 3 is repeated in order
// above itself; copying value by value would give 1 1 2 2 3 3 instead. The 9 below shows that
// nothing deeper is touched.
TEST_F(HE90Script_, DupNCopiesTheTopValuesAsABlock) {
	Scumm::ScummEngine_v90he *e = start(kHE90);
	const std::string three = HEScript(HETable::kHE90).word(3).code();
	run(e, "o90_dup_n", {9, 1, 2, 3}, three);
	EXPECT_EQ(stack(e), std::vector<int>({9, 1, 2, 3, 1, 2, 3}));

	// A count of zero is valid and leaves the stack as it is.
	run(e, "o90_dup_n", {9, 1}, HEScript(HETable::kHE90).word(0).code());
	EXPECT_EQ(stack(e), std::vector<int>({9, 1}));

	// Twenty values are on the stack, so the refusal of 17 is about the size of the count and not
	// about a stack that is too short.
	std::vector<int> many(20, 7);
	e->_scummStackPos = 0;
	for (int v : many)
		e->push(v);
	feed(e, HEScript(HETable::kHE90).word(17).code());
	EXPECT_DEATH(e->executeOpcode((byte)heTableOpcode(HETable::kHE90, "o90_dup_n")), "Too many items 17");
}

// ---- script starts ----

struct StartCase {
	HETable table;
	const char *handler;
	unsigned flags;
	// withCycle says whether the opcode takes a cycle from the stack, and endsCaller whether the
	// calling script stops at the opcode instead of going on.
	bool withCycle, freezeResistant, recursive, endsCaller;
};

TEST_F(HE90Script_, ScriptStartsReadTheirFlagsByteAndCycle) {
	// The flag numbers differ by table. In the HE 9.0 rows 199 means freeze resistant, 195
	// recursive and 200 both; in the HE 10.0 rows these are 128, 130 and 129. Other numbers mean
	// neither, so 200 sets both in one table and nothing in the other.
	const StartCase cases[] = {
	    {HETable::kHE90, "o90_startScriptUnk", 200, true, true, true, false},
	    {HETable::kHE90, "o90_startScriptUnk", 199, true, true, false, false},
	    {HETable::kHE90, "o90_startScriptUnk", 195, true, false, true, false},
	    {HETable::kHE90, "o90_startScriptUnk", 194, true, false, false, false},
	    {HETable::kHE90, "o90_jumpToScriptUnk", 200, true, true, true, true},
	    {HETable::kHE90, "o90_jumpToScriptUnk", 1, true, false, false, true},
	    {HETable::kHE100, "o100_startScript", 128, false, true, false, false},
	    {HETable::kHE100, "o100_startScript", 129, false, true, true, false},
	    {HETable::kHE100, "o100_startScript", 130, false, false, true, false},
	    {HETable::kHE100, "o100_startScript", 131, false, false, false, false},
	    {HETable::kHE100, "o100_jumpToScript", 129, false, true, true, true},
	    {HETable::kHE100, "o100_startScriptUnk", 130, true, false, true, false},
	    {HETable::kHE100, "o100_jumpToScriptUnk", 128, true, true, false, true},
	    {HETable::kHE100, "o100_jumpToScriptUnk", 200, true, false, false, true},
	};
	for (const StartCase &c : cases) {
		// Script 3 copies its first two locals into 301 and 302, then waits a frame.
		HEScript target(c.table);
		target.pushVar(ScummTestData::v6Local(0)).setVar(301);
		target.pushVar(ScummTestData::v6Local(1)).setVar(302);
		// The break keeps the script's slot alive after the start returns. Without it script 3
		// would end at once and slotOf would find nothing to check.
		target.ins("o6_breakHere").ins("o6_stopObjectCode");
		// Script 2 starts it with the arguments 11 and -12, then marks 303.
		HEScript caller(c.table);
		caller.push(3);
		// The cycle lies between the script number and the argument list, so it must be pushed
		// here and only for the opcodes that take it.
		if (c.withCycle)
			caller.push(5);
		caller.pushList({11, -12}).ins(c.handler, c.flags);
		caller.push(1).setVar(303).ins("o6_stopObjectCode");
		// Each case builds a new engine, so variable 303 starts at 0 and a mark left by an earlier
		// case cannot be mistaken for this one's.
		Scumm::ScummEngine_v90he *e =
		    start(c.table == HETable::kHE90 ? kHE99 : kHE100, {{2, caller.code()}, {3, target.code()}});
		const std::string what = std::string(c.handler) + " " + std::to_string(c.flags);
		e->runScript(2, false, false, nullptr);

		EXPECT_EQ(e->readVar(301), 11) << what;
		EXPECT_EQ(e->readVar(302), -12) << what;
		EXPECT_EQ(e->readVar(303), c.endsCaller ? 0 : 1) << what;
		// Script 2 is gone in both kinds of case: either it reached its own stop, or the jump
		// ended it before it could mark 303.
		EXPECT_EQ(slotOf(e, 2), nullptr) << what;
		const Scumm::ScriptSlot *s = slotOf(e, 3);
		ASSERT_NE(s, nullptr) << what;
		EXPECT_EQ(s->freezeResistant, c.freezeResistant) << what;
		EXPECT_EQ(s->recursive, c.recursive) << what;
		if (c.withCycle)
			EXPECT_EQ(s->cycle, 5) << what;
		else
			EXPECT_EQ(s->cycle, (byte)e->readVar(e->VAR_SCRIPT_CYCLE)) << what;
	}
}

TEST_F(HE90Script_, TheFramePassRunsTheCyclesTheVariableCounts) {
	struct Case {
		int cycles, slotCycle;
		bool runs;
	};
	// The largest count a script can set ends the frame all the same.
	const Case cases[] = {{1, 1, true}, {3, 2, true}, {3, 4, false}, {0, 1, false},
	                      {-5, 1, false}, {254, 255, false}, {INT_MAX, 255, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.cycles << " cycles, slot in " << c.slotCycle);
		// Script 2 waits a frame, then marks 310.
		HEScript s(HETable::kHE90);
		s.ins("o6_breakHere").push(1).setVar(310).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v90he *e = start(kHE90, {{2, s.code()}});
		ASSERT_NE(e, nullptr);
		// The last argument puts the script in the cycle under test. This first run stops at the
		// break, so the mark can only be set by the frame pass below.
		e->runScript(2, false, false, nullptr, c.slotCycle);
		ASSERT_EQ(e->readVar(310), 0);
		e->writeVar(e->VAR_NUM_SCRIPT_CYCLES, c.cycles);
		e->runAllScripts();
		EXPECT_EQ(e->readVar(310), c.runs ? 1 : 0);
	}
}

// ---- actors ----

TEST_F(HE90Script_, ActorDataReadsTheFieldsByProperty) {
	Scumm::ScummEngine_v90he *e = start(kHE90);
	Scumm::Actor *a = e->derefActor(2, "test");
	a->setUserCondition(3, 1);
	// Limb 15 is the last valid one; index 16 is refused further down.
	a->_cost.frame[15] = 0x1234;
	a->_animSpeed = 7;
	a->_animProgress = 4;
	a->_shadowMode = 2;
	a->_layer = -5;
	a->_hePaletteNum = 9;
	// The index is a condition number for property 1 and a limb for property 2; the other rows
	// pass 0 for it. The fields hold values that differ from each other, so reading the wrong one
	// shows up.
	const struct {
		int property, index, result;
	} cases[] = {
	    {1, 3, 1}, {1, 4, 0}, {2, 15, 0x1234}, {3, 0, 7}, {4, 0, 2}, {5, 0, -5}, {6, 0, 9},
	};
	for (const auto &c : cases) {
		// The property is pushed last and so comes off the stack first, then the index, then the
		// actor.
		run(e, "o90_getActorData", {2, c.index, c.property});
		EXPECT_EQ(stack(e), std::vector<int>({c.result})) << "property " << c.property;
	}
	run(e, "o90_getActorAnimProgress", {2});
	EXPECT_EQ(stack(e), std::vector<int>({4}));

	EXPECT_DEATH(run(e, "o90_getActorData", {2, 16, 2}), "Limb 16 out of range");
	EXPECT_DEATH(run(e, "o90_getActorData", {2, -1, 2}), "Limb -1 out of range");
	EXPECT_DEATH(run(e, "o90_getActorData", {2, 0, 7}), "Unknown actor property 7");
	EXPECT_DEATH(run(e, "o90_getActorData", {999, 0, 3}), "Invalid actor 999 in o90_getActorData");
	EXPECT_DEATH(run(e, "o90_getActorAnimProgress", {-1}), "Invalid actor -1");
}

// ---- objects ----

// Above the actors' numbers, which are objects too.
const std::vector<RoomObject> kObjects = {
    // number, x, y, width, height, images, classes, state
    {80, 16, 24, 32, 40, 2, 1u << 4, 1},
    {81, 64, 8, 16, 16, 1, (1u << 4) | (1u << 6), 0},
    {82, 96, 0, 8, 8, 1, 1u << 6, 0},
    {83, 128, 0, 24, 8, 1, 0, 2},
};

TEST_F(HE90Script_, ObjectDataAnswersForTheSelectedObject) {
	Scumm::ScummEngine_v90he *e = start(kHE99, {}, kObjects);
	// The query pushes no object number: it relies on the object that sub-operation 57 selected in
	// an earlier run. INT_MIN stands for a handler that left anything but exactly one value.
	const auto query = [&](unsigned sub) {
		run(e, "o90_getObjectData", {}, std::string(1, (char)sub));
		const std::vector<int> s = stack(e);
		return s.size() == 1 ? s[0] : INT_MIN;
	};
	// Sub-operation 57 only selects: it takes the object number and leaves nothing, and the
	// selection lasts for the queries that follow.
	run(e, "o90_getObjectData", {80}, std::string(1, (char)57));
	EXPECT_TRUE(stack(e).empty());
	// These answers are object 80's row in kObjects: width 32, height 40, x 16, y 24, two images
	// and state 1.
	EXPECT_EQ(query(32), 32);
	EXPECT_EQ(query(33), 40);
	EXPECT_EQ(query(38), 16);
	EXPECT_EQ(query(39), 24);
	EXPECT_EQ(query(36), 2);
	EXPECT_EQ(query(52), 1);
	// This sub-operation brings its own object number instead of using the selection; 77 is in
	// neither room, so the answer is 0.
	run(e, "o90_getObjectData", {77}, std::string(1, (char)139));
	EXPECT_EQ(stack(e), std::vector<int>({0}));

	// Object 90 lies in room 2: no place or size here, but its state still answers.
	run(e, "o90_getObjectData", {90}, std::string(1, (char)57));
	for (unsigned sub : {32u, 33u, 38u, 39u, 36u})
		EXPECT_EQ(query(sub), 0) << sub;
	EXPECT_EQ(query(52), 3);

	// A slot from a damaged save lies outside the table: nothing is read from it.
	e->_heObject = 80;
	// _heObject still names a real object, so the zeros can only come from the check of the slot
	// number. One value lies past the end of the table and the other below its start.
	e->_heObjectNum = 100000;
	EXPECT_EQ(query(32), 0);
	e->_heObjectNum = -7;
	EXPECT_EQ(query(39), 0);

	// The message counts from 32, so sub-operation 40 is reported as case 8.
	EXPECT_DEATH(run(e, "o90_getObjectData", {}, std::string(1, (char)40)), "o90_getObjectData: Unknown case 8");
}

TEST_F(HE90Script_, FindAllObjectsWithClassOfListsTheMatchesInTableOrder) {
	// A condition with 0x80 asks for the class and one without it asks for its absence; all must
	// hold. Class n is bit n - 1, so 1u << 4 in kObjects is class 5. With {5 | 0x80, 7}, object 80
	// fits, while 81 has both classes and drops out. An empty list matches every object.
	const struct {
		std::vector<int> conditions;
		std::vector<int> objects;
	} cases[] = {
	    {{5 | 0x80, 7}, {80}},
	    {{}, {80, 81, 82, 83}},
	    {{7 | 0x80}, {81, 82}},
	    {{5}, {82, 83}},
	    {{5 | 0x80, 7 | 0x80}, {81}},
	    {{5, 7}, {83}},
	    {{9 | 0x80}, {}},
	};
	Scumm::ScummEngine_v90he *e = start(kHE99, {}, kObjects);
	for (const auto &c : cases) {
		// The handler expects the room at the bottom, then the conditions, then their count on
		// top.
		std::vector<int> values = {1};
		values.insert(values.end(), c.conditions.begin(), c.conditions.end());
		values.push_back((int)c.conditions.size());
		e->_scummStackPos = 0;
		for (int v : values)
			e->push(v);
		feed(e, "");
		e->executeOpcode((byte)heTableOpcode(HETable::kHE90, "o90_findAllObjectsWithClassOf"));
		ASSERT_EQ(e->_scummStackPos, 1);
		const int id = e->_vmStack[0];
		// The new array's number is also left in variable 0. readArray goes by variable, so the
		// reads below reach the array through that variable.
		EXPECT_EQ(id, e->readVar(0));
		EXPECT_NE(id, 0);
		std::vector<int> found;
		// Element 0 holds the number of objects found, and the objects follow from element 1.
		const int count = e->readArray(0, 0, 0);
		for (int i = 1; i <= count; i++)
			found.push_back(e->readArray(0, 0, i));
		EXPECT_EQ(found, c.objects) << c.conditions.size() << " conditions";
	}
	EXPECT_DEATH(run(e, "o90_findAllObjectsWithClassOf", {2, 0}), "current room is not 2");
}

// ---- kernel functions ----

TEST_F(HE90Script_, KernelGetFunctionsAnswerByNumber) {
	Scumm::ScummEngine_v90he *e = start(kHE90);
	// Function 1001 gives the sine and 1002 the cosine of an angle in degrees, times 100000 and
	// cut to an integer. The sine of 30 degrees comes out just under a half in floating point,
	// hence 49999 and not 50000.
	const struct {
		std::vector<int> list;
		int result;
	} cases[] = {
	    {{1001, 30}, 49999}, {{1001, 90}, 100000}, {{1001, -90}, -100000}, {{1002, 60}, 50000}, {{1002, 180}, -100000},
	};
	for (const auto &c : cases) {
		e->_scummStackPos = 0;
		for (int v : c.list)
			e->push(v);
		e->push((int)c.list.size());
		e->executeOpcode((byte)heTableOpcode(HETable::kHE90, "o90_kernelGetFunctions"));
		EXPECT_EQ(stack(e), std::vector<int>({c.result})) << c.list[0] << " " << c.list[1];
	}
	EXPECT_DEATH(run(e, "o90_kernelGetFunctions", {7, 1}), "o90_kernelGetFunctions: default case 7");
	EXPECT_DEATH(run(e, "o90_kernelGetFunctions", {1969, 999, 2}), "Invalid actor 999");
}

TEST_F(HE90Script_, KernelFunction1969ReplacesConditionBits16To30) {
	Scumm::ScummEngine_v90he *e = start(kHE90);
	Scumm::Actor *a = e->derefActor(3, "test");
	// Bit 31 and the low 16 bits are set beforehand to show that they survive. Writing -1 fills
	// bits 16 to 30 only, giving 0xFFFF1234, and the read masks the rest out again.
	a->_heCondMask = (int32)0x80001234;
	run(e, "o90_kernelSetFunctions", {1969, 3, -1, 3});
	EXPECT_EQ((uint32)a->_heCondMask, 0xFFFF1234u);
	run(e, "o90_kernelGetFunctions", {1969, 3, 2});
	EXPECT_EQ(stack(e), std::vector<int>({0x7FFF0000}));

	run(e, "o90_kernelSetFunctions", {1969, 3, 0x00015678, 3});
	// Only 0x00010000 of the value falls in bits 16 to 30. The 0x5678 part is dropped, and the low
	// half stays 0x1234.
	EXPECT_EQ((uint32)a->_heCondMask, 0x80011234u);
	// Bit 16 is user condition 1.
	run(e, "o90_getActorData", {3, 1, 1});
	EXPECT_EQ(stack(e), std::vector<int>({1}));
	run(e, "o90_getActorData", {3, 2, 1});
	EXPECT_EQ(stack(e), std::vector<int>({0}));
}

TEST_F(HE90Script_, KernelSetFunctionsSwitchTheEngine) {
	Scumm::ScummEngine_v90he *e = start(kHE90);
	// The count of the list goes on top, and each call must leave the stack empty, whatever the
	// function does with its arguments.
	const auto set = [&](std::vector<int> list) {
		e->_scummStackPos = 0;
		for (int v : list)
			e->push(v);
		e->push((int)list.size());
		e->executeOpcode((byte)heTableOpcode(HETable::kHE90, "o90_kernelSetFunctions"));
		EXPECT_EQ(e->_scummStackPos, 0) << list[0];
	};
	set({21});
	EXPECT_NE(e->_skipObjectDrawing, 0);
	set({22});
	EXPECT_EQ(e->_skipObjectDrawing, 0);

	e->_fullRedraw = false;
	set({23});
	EXPECT_TRUE(e->_fullRedraw);

	Scumm::Actor *a = e->derefActor(1, "test");
	// The flag is cleared before each of the two calls, so both switching the actor pass off and
	// switching it on are shown to mark the actor for redraw.
	a->_needRedraw = false;
	set({24});
	EXPECT_TRUE(e->_skipProcessActors);
	EXPECT_TRUE(a->_needRedraw);
	a->_needRedraw = false;
	set({25});
	EXPECT_FALSE(e->_skipProcessActors);
	EXPECT_TRUE(a->_needRedraw);

	Scumm::Wiz &wiz = *e->_wiz;
	set({42, 10, 20, 300, 180});
	EXPECT_TRUE(wiz._clipOverrideEnabled);
	EXPECT_EQ(wiz._clipOverride.left, 10);
	EXPECT_EQ(wiz._clipOverride.top, 20);
	EXPECT_EQ(wiz._clipOverride.right, 300);
	EXPECT_EQ(wiz._clipOverride.bottom, 180);
	set({43});
	EXPECT_FALSE(wiz._clipOverrideEnabled);
	// An inverted rectangle is kept as given; it only clips everything away.
	set({42, 300, 20, 10, 180});
	EXPECT_TRUE(wiz._clipOverrideEnabled);
	EXPECT_EQ(wiz._clipOverride.left, 300);

	// The auxiliary block of a visible actor is queued.
	e->_auxBlocksNum = 0;
	// The queue was emptied just above, so the count of 1 comes from this call.
	a->_auxBlock.visible = true;
	set({20, 1});
	EXPECT_EQ(e->_auxBlocksNum, 1);

	// These numbers are accepted with no effect checked beyond the list being taken; set fails if
	// any value stays on the stack.
	for (int quiet : {27, 1492, 714})
		set({quiet, 1, 2, 3});

	// The pattern is a regular expression, so the parentheses are escaped. The count in the
	// message includes the function number itself.
	EXPECT_DEATH(set({5}), "o90_kernelSetFunctions: default case 5 \\(param count 1\\)");
	EXPECT_DEATH(set({20, 999}), "Invalid actor 999");
}

TEST_F(HE90Script_, LogicFunction2001ReachesTheGamesModule) {
	// Putt-Putt Enters the Race: the angle of (1, 1) times 100 into variable 108.
	Scumm::ScummEngine_v90he *e = start(kHE98);
	ASSERT_NE(e->_logicHE, nullptr);
	// The list is 2001, the operation 1003 and its arguments 1, 1 and 100. The angle of (1, 1) is
	// 45 degrees, so variable 108 gets 4500. The set form below runs the same operation with a
	// factor of 10 but leaves no answer.
	run(e, "o90_kernelGetFunctions", {2001, 1003, 1, 1, 100, 5});
	EXPECT_EQ(stack(e), std::vector<int>({1}));
	EXPECT_EQ(e->readVar(108), 4500);
	run(e, "o90_kernelSetFunctions", {2001, 1003, 1, 1, 10, 5});
	EXPECT_TRUE(stack(e).empty());
	EXPECT_EQ(e->readVar(108), 450);
	// With no arguments the operation reads zeros.
	run(e, "o90_kernelGetFunctions", {2001, 1003, 2});
	EXPECT_EQ(stack(e), std::vector<int>({1}));
	// With only the function number in the list there is no operation to run, and the answer is 0.
	run(e, "o90_kernelGetFunctions", {2001, 1});
	EXPECT_EQ(stack(e), std::vector<int>({0}));

	// An HE 9.0 game has no module: 0, and the script goes on.
	e = start(kHE90);
	ASSERT_EQ(e->_logicHE, nullptr);
	run(e, "o90_kernelGetFunctions", {2001, 1003, 1, 1, 100, 5});
	EXPECT_EQ(stack(e), std::vector<int>({0}));
	run(e, "o90_kernelSetFunctions", {2001, 1003, 1, 1, 100, 5});
	EXPECT_TRUE(stack(e).empty());
}

TEST_F(HE90Script_, ANegativeAnimationNumberIsAFrame) {
	// Found by fuzzing: the old numbering took a direction from a negative remainder.
	Scumm::ScummEngine_v90he *e = start(kHE99);
	run(e, "o6_animateActor", {1, -1});
	run(e, "o6_animateActor", {1, -6});
	EXPECT_TRUE(stack(e).empty());
}

TEST_F(HE90Script_, ASubtitleVariableOutsideZeroAndOneIsTakenAsOne) {
	// Found by fuzzing: a script's write of 5 stopped the program on an internal check.
	Scumm::ScummEngine_v90he *e = start(kHE99);
	// The variable's number is read from a first engine, because the script has to be written
	// before the engine that runs it is built.
	const unsigned show = e->VAR_SHOW_SUBTITLES;
	ASSERT_NE(show, 0xFFu);
	HEScript s(HETable::kHE90);
	s.push(5).setVar(show).ins("o6_stopObjectCode");
	e = start(kHE99, {{2, s.code()}});
	// The setting is made false first, so the true read afterwards must come from the script's
	// write.
	Common::ConfigManager::instance().setBool("subtitles", false);
	e->runScript(2, false, false, nullptr);
	EXPECT_TRUE(Common::ConfigManager::instance().getBool("subtitles"));
}

// ---- start and restart ----

TEST_F(HE90Script_, ARestartClearsTheHE90State) {
	Scumm::ScummEngine_v90he *e = start(kHE99, {}, kObjects);
	run(e, "o90_getObjectData", {80}, std::string(1, (char)57));
	run(e, "o90_kernelSetFunctions", {21, 1});
	run(e, "o90_kernelSetFunctions", {24, 1});
	run(e, "o90_kernelSetFunctions", {42, 1, 2, 3, 4, 5});
	// These fields are given values other than their defaults, so that the restart has something
	// to clear.
	e->_curSpriteId = 4;
	e->_hePaletteNum = 2;
	e->restart();
	EXPECT_EQ(e->_heObject, 0);
	// The slot goes back to -1, which lies outside the object table, so no object counts as
	// selected.
	EXPECT_EQ(e->_heObjectNum, -1);
	EXPECT_EQ(e->_skipObjectDrawing, 0);
	EXPECT_FALSE(e->_skipProcessActors);
	EXPECT_FALSE(e->_wiz->_clipOverrideEnabled);
	EXPECT_EQ(e->_curSpriteId, 0);
	EXPECT_EQ(e->_hePaletteNum, 0);
}

// ---- games running the opcodes ----

// Sums the widths of the room's objects of class 5 into variable 302, their count into 301.
std::string classWidthScript(HETable table) {
	// The fragment has no stop opcode, so the caller can put it at the front of a longer script
	// and go on after it.
	HEScript s(table);
	s.push(1).pushList({5 | 0x80}).ins("o90_findAllObjectsWithClassOf").setVar(300);
	// Element 0 of the found array is the count, which is why the loop index in variable 303
	// starts at 1.
	s.push(0).ins("o6_wordArrayRead").word(300);
	s.setVar(301);
	s.push(0).setVar(302).push(1).setVar(303);
	s.label("loop");
	// The test comes before the body, so an empty array leaves the sum at 0 without selecting an
	// object.
	s.pushVar(303).pushVar(301).ins("o6_le").jump("o6_ifNot", "done");
	s.pushVar(303).ins("o6_wordArrayRead").word(300);
	// The object number on the stack is taken by the selection, then its width is pushed for the
	// addition below.
	s.ins("o90_getObjectData", 57).ins("o90_getObjectData", 32);
	s.pushVar(302).ins("o6_add").setVar(302);
	s.ins("o6_wordVarInc").word(303);
	s.jump("o6_jump", "loop");
	s.label("done");
	return s.code();
}

TEST_F(HE90Script_, AGameScriptWalksTheObjectsOfAClass) {
	for (const GameKind &kind : {kHE99, kHE100}) {
		HEScript main(kind.table);
		main.raw(classWidthScript(kind.table));
		// Actor 2's condition 1 through the kernel bits, read back as condition 1.
		main.push(1969).push(2).push(1).push(16).ins("o90_shl").push(3).ins("o90_kernelSetFunctions");
		main.push(2).push(1).push(1).ins("o90_getActorData").setVar(304);
		// The top two values doubled, then max(17 mod 5, 1 shl 1) xor 7.
		main.push(17).push(5).ins("o90_dup_n").word(2).ins("o90_mod").setVar(305).ins("o6_pop").ins("o6_pop");
		// 17 mod 5 is 2 and 1 shl 1 is 2, so the maximum is 2, and 2 xor 7 gives 5.
		main.push(17).push(5).ins("o90_mod").push(1).push(1).ins("o90_shl").ins("o90_max").push(7).ins("o90_xor");
		main.setVar(306);
		main.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v90he *e = start(kind, {{2, main.code()}}, kObjects);
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(e->readVar(301), 2) << kind.gameid;
		// Objects 80 and 81 are the ones of class 5, with widths 32 and 16.
		EXPECT_EQ(e->readVar(302), 32 + 16) << kind.gameid;
		EXPECT_EQ(e->readVar(304), 1) << kind.gameid;
		// The remainder is taken from the copies, and the two pops then remove the originals,
		// which keeps the stack level.
		EXPECT_EQ(e->readVar(305), 2) << kind.gameid;
		EXPECT_EQ(e->readVar(306), 2 ^ 7) << kind.gameid;
	}
}

TEST_F(HE90Script_, AnHE100GameStartsAWorkerThatAsksTheModule) {
	// Script 3 hands its first argument to the game's logic module and takes the sine of its
	// second; script 2 starts it with a cycle and goes on.
	HEScript worker(HETable::kHE100);
	worker.push(2001).push(1004).pushVar(ScummTestData::v6Local(0)).push(1).push(4);
	worker.ins("o90_kernelGetFunctions").setVar(310);
	worker.push(1001).pushVar(ScummTestData::v6Local(1)).push(2).ins("o90_kernelGetFunctions").setVar(311);
	worker.ins("o6_stopObjectCode");
	HEScript caller(HETable::kHE100);
	// Script number 3, cycle 2, then the arguments 81 and 30.
	caller.push(3).push(2).pushList({81, 30}).ins("o100_startScriptUnk", 129);
	caller.push(1).setVar(312).ins("o6_stopObjectCode");

	// Backyard Basketball has the plain module, which answers 1 to every operation.
	Scumm::ScummEngine_v90he *e = start(kHE100, {{2, caller.code()}, {3, worker.code()}});
	// The worker has no break, so it runs to its end inside the caller's start opcode. That is why
	// all three variables are set after this one call.
	e->runScript(2, false, false, nullptr);
	EXPECT_EQ(e->readVar(310), 1);
	EXPECT_EQ(e->readVar(311), 49999);
	EXPECT_EQ(e->readVar(312), 1);
}

} // End of namespace he_script_v90he_test
} // End of namespace ScummTest
