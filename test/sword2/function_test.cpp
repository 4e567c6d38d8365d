// The script functions: pauses, random numbers, frames, the kill list, the player's save
// records, the mouse areas, the globals' reset and the function table itself.
#include "common/endian.h"
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/screen.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace {

using namespace Sword2Data;

// Resource 500 is the object whose scripts these tests run, and the messages the death tests
// expect spell that number out. In several tests kOut is written just behind a call, so a 0 left
// in it shows that the script stopped at the call.
const uint32 kRes = 500, kTestList = 700;
const int16 kOut = 1100;

class Sword2FunctionTest : public Sword2Fixture {
protected:
	// The game comes in by value, so a test can put further resources into its own copy first. The
	// object has to be in it before the engine starts on it.
	void load(const ScriptObject &o, Game g = smallGame()) {
		g.addObject(kRes, "tester", o);
		start(g);
	}
	// Runs script s of the object from its start, as the logic would with id = kRes.
	int run(uint32 s) {
		// Functions that act on the running object take its number from this global; that is how
		// 500 gets onto the kill list below.
		_engine->_logic->writeVar(Sword2::kVarId, kRes);
		byte *data = _engine->_resman->openResource(kRes);
		// The one resource holds both the code and the variables the code works on, so it is
		// passed twice.
		const int r = _engine->_logic->runScript(data, data, s);
		_engine->_resman->closeResource(kRes);
		return r;
	}
	int32 var(uint32 n) { return _engine->_logic->readVar(n); }
	byte *vars() {
		// The variables lie behind the 44-byte resource header, the 44-byte hub and a 4-byte size
		// word, so an offset from addRecord can be added to the result as it is.
		byte *p = _engine->_resman->openResource(kRes) + 44 + 44 + 4;
		_engine->_resman->closeResource(kRes);
		return p;
	}
};

TEST_F(Sword2FunctionTest, PauseRepeatsItsCountThenContinues) {
	for (int32 cycles : {0, 1, 2, 5}) {
		SCOPED_TRACE(cycles);
		ScriptObject o;
		const int16 logic = o.addRecord(kLogicSize);
		o.beginScript();
		o.code.saveMcodeStart().pushLocalAddr(logic).pushInt(cycles).call("fnPause", 2).pushInt(1).popGlobal(kOut).end();
		load(o);
		byte *data = _engine->_resman->openResource(kRes);
		byte pos[4];
		WRITE_LE_UINT32(pos, 0);
		int repeats = 0;
		// A result of 0 means the cycle is over and the call is to be made again from the position
		// left in pos. With a count of 2 the loop sees 0, 0 and then the end of the script, so
		// repeats is 2; with 0 the script ends on its first run.
		while (_engine->_logic->runScript2(data, data, pos) == 0)
			repeats++;
		_engine->_resman->closeResource(kRes);
		EXPECT_EQ(repeats, cycles);
		EXPECT_EQ(var(kOut), 1);
		// The record's first word is 1 while a pause runs. It must be 0 afterwards, or the next
		// pause on this record would go on with the old count.
		EXPECT_EQ(READ_LE_UINT32(vars() + logic), 0u);
		_engine.reset();
	}
}

// A count no game holds: the lowest 32-bit number counts on round to the highest.
TEST_F(Sword2FunctionTest, PauseOfTheLowestCountGoesRound) {
	ScriptObject o;
	const int16 logic = o.addRecord(kLogicSize);
	o.beginScript();
	o.code.saveMcodeStart().pushLocalAddr(logic).pushInt(INT32_MIN).call("fnPause", 2).pushInt(1).popGlobal(kOut).end();
	load(o);
	byte *data = _engine->_resman->openResource(kRes);
	for (uint32 expected : {0x7FFFFFFFu, 0x7FFFFFFEu}) {
		// The position is set back to script 0 for both runs, so INT32_MIN is pushed again, yet
		// the count goes on from the record: a pause already under way ignores the new argument.
		// 0x80000000 less one is 0x7FFFFFFF, and the second run leaves 0x7FFFFFFE.
		byte pos[4];
		WRITE_LE_UINT32(pos, 0);
		EXPECT_EQ(_engine->_logic->runScript2(data, data, pos), 0);
		EXPECT_EQ(READ_LE_UINT32(vars() + logic + 4), expected);
	}
	_engine->_resman->closeResource(kRes);
	EXPECT_EQ(var(kOut), 0);
}

TEST_F(Sword2FunctionTest, RandomStaysInItsRangeEvenGivenBackwards) {
	// Equal bounds leave one possible value, 10 and 1 must act like 1 and 10, and the last pair
	// spans 2^32 values, more than 32 bits can count.
	const struct {
		int32 lo, hi;
	} cases[] = {{5, 5}, {-3, -3}, {1, 10}, {10, 1}, {-20, 20}, {INT32_MIN, INT32_MAX}};
	ScriptObject o;
	o.beginScript();
	// The bounds come from globals, so one loaded script serves all the pairs. Global 1 is where a
	// script finds a function's result.
	o.code.pushGlobal(1101).pushGlobal(1102).call("fnRandom", 2).pushGlobal(1).popGlobal(kOut).end();
	load(o);
	for (const auto &c : cases) {
		_engine->_logic->writeVar(1101, c.lo);
		_engine->_logic->writeVar(1102, c.hi);
		for (int i = 0; i < 50; i++) {
			run(0);
			const int32 v = var(kOut);
			// For a backwards pair the ends change places: 10 and 1 are checked as at least 1 and
			// at most 10.
			EXPECT_GE(v, c.lo < c.hi ? c.lo : c.hi);
			EXPECT_LE(v, c.lo < c.hi ? c.hi : c.lo);
		}
	}
}

TEST_F(Sword2FunctionTest, SetFrameTakesTheFirstOrLastFrame) {
	Game g = smallGame();
	g.add(800, kAnimation, "ten", animationPayload(std::vector<FrameSpec>(10)));
	g.add(801, kAnimation, "none", animationPayload({}));
	ScriptObject o;
	const int16 graph = o.addRecord(kGraphicSize);
	for (int which = 0; which < 2; which++) {
		o.beginScript();
		o.code.pushLocalAddr(graph).pushInt(800).pushInt(which).call("fnSetFrame", 3).end();
	}
	o.beginScript(); // 2
	o.code.pushLocalAddr(graph).pushInt(801).pushInt(1).call("fnSetFrame", 3).end();
	o.beginScript(); // 3
	o.code.pushLocalAddr(graph).pushInt(0).pushInt(1).call("fnSetFrame", 3).end();
	o.beginScript(); // 4
	o.code.pushLocalAddr(graph).pushInt(kFirstRunList).pushInt(1).call("fnSetFrame", 3).end();
	load(o, g);
	// The last frame is asked for first: ten frames give index 9. The 0 after it then has to come
	// from the call and not from the record's initial state.
	run(1);
	EXPECT_EQ(READ_LE_UINT32(vars() + graph + 4), 800u);
	EXPECT_EQ(READ_LE_UINT32(vars() + graph + 8), 9u);
	run(0);
	EXPECT_EQ(READ_LE_UINT32(vars() + graph + 8), 0u);
	// A death test runs its statement in a child process, so this engine is still usable for the
	// next one. The three cases are an animation without frames, resource 0, and a run list where
	// an animation belongs.
	EXPECT_DEATH(run(2), "fnSetFrame: animation 801 \\(none\\) has no frames");
	EXPECT_DEATH(run(3), "fnSetFrame: object 500 names no animation");
	EXPECT_DEATH(run(4), "fnSetFrame: resource 100 \\(first\\) is no animation");
}

TEST_F(Sword2FunctionTest, TheKillListTakesEachObjectOnceAndNeverThePlayer) {
	ScriptObject o;
	o.beginScript();
	// Two calls in one run, so the count of 1 below shows that the duplicate was dropped.
	o.code.call("fnAddToKillList", 0).call("fnAddToKillList", 0).end();
	load(o);
	run(0);
	EXPECT_EQ(_engine->_logic->killCount(), 1u);
	EXPECT_EQ(_engine->_logic->killList()[0], kRes);
	// 8 is the player's object. The script is started by hand here because run() would set the
	// number back to kRes.
	_engine->_logic->writeVar(Sword2::kVarId, 8);
	byte *data = _engine->_resman->openResource(kRes);
	_engine->_logic->runScript(data, data, 0);
	_engine->_resman->closeResource(kRes);
	EXPECT_EQ(_engine->_logic->killCount(), 1u);
}

TEST_F(Sword2FunctionTest, CreditsEndTheDemo) {
	ScriptObject o;
	o.beginScript();
	o.code.call("fnPlayCredits", 0).pushInt(1).popGlobal(kOut).end();
	Game g = smallGame(kDemoRelease);
	g.addObject(kRes, "tester", o);
	start(g, true);
	// The call ends the run instead of returning to the script: the result is 0 and the write to
	// kOut behind it is not reached.
	EXPECT_EQ(run(0), 0);
	EXPECT_TRUE(_engine->quitRequested());
	EXPECT_EQ(var(kOut), 0);
}

// Row 102 repeats the proc and name of an earlier row, so looking its name up yields 100, the one
// exception in the check of the whole table.
TEST_F(Sword2FunctionTest, Function102IsFunction100) {
	EXPECT_EQ(Sword2::Logic::kFunctionTable[102].proc, Sword2::Logic::kFunctionTable[100].proc);
	EXPECT_STREQ(Sword2::Logic::kFunctionTable[102].name, "fnPrepareMusic");
	// Every row is a function of the name the builder gives its number.
	for (int i = 0; i < Sword2::Logic::kFunctionCount; i++)
		EXPECT_EQ(functionNumber(Sword2::Logic::kFunctionTable[i].name), i == 102 ? 100 : i) << i;
}

TEST_F(Sword2FunctionTest, PlayerStatsAndMouseAreasFollowTheLocation) {
	ScriptObject o;
	const int16 mega = o.addRecord(kMegaSize);
	const int16 mouse = o.addRecord(kMouseSize);
	o.setVar(mega + 32, 300); // feet x
	o.setVar(mega + 36, 350); // feet y
	o.setVar(mega + 40, 5);   // direction
	o.beginScript();
	o.code.pushLocalAddr(mega).call("fnUpdatePlayerStats", 1).end();
	o.beginScript();
	o.code.pushLocalAddr(mouse).call("fnInitFloorMouse", 1).end();
	o.beginScript();
	o.code.pushLocalAddr(mouse).call("fnSetScrollLeftMouse", 1).end();
	o.beginScript();
	o.code.pushLocalAddr(mouse).call("fnSetScrollRightMouse", 1).end();
	o.beginScript();
	o.code.pushInt(100).pushInt(200).call("fnSetScrollCoordinate", 2).end();
	load(o);
	// The pointer is to the screen's own state, which the functions read, so the sizes and offsets
	// must be set before the scripts run.
	Sword2::LocationState *info = _engine->_screen->getScreenInfo();
	info->screenWide = 1280;
	info->screenDeep = 400;
	info->scrollOffsetX = 40;
	info->maxScrollOffsetX = 640;
	run(0);
	EXPECT_EQ(info->playerFeetX, 300);
	EXPECT_EQ(info->playerFeetY, 350);
	EXPECT_EQ(var(Sword2::kVarPlayerFeetX), 300);
	EXPECT_EQ(var(Sword2::kVarPlayerFeetY), 350);
	EXPECT_EQ(var(Sword2::kVarPlayerDir), 5);
	EXPECT_EQ(var(Sword2::kVarPlayerScrollX), 40);

	// Reads the mouse record's first six words afresh after a run: left, top, right and bottom,
	// then two more that differ between the floor and the scroll areas.
	auto area = [&]() {
		std::vector<int32> v;
		for (int i = 0; i < 6; i++)
			v.push_back((int32)READ_LE_UINT32(vars() + mouse + 4 * i));
		return v;
	};
	run(1);
	// The floor covers the whole location, edges included: 1280 by 400 gives 1279 and 399.
	EXPECT_EQ(area(), (std::vector<int32>{0, 0, 1279, 399, 9, 17}));
	run(2);
	// The scroll areas move with the view. At offset 40 the left one ends at 40 + 20 = 60, and the
	// right one begins at 40 + 620 = 660, twenty columns before the view's end.
	EXPECT_EQ(area(), (std::vector<int32>{0, 0, 60, 399, 0, 1440}));
	run(3);
	EXPECT_EQ(area(), (std::vector<int32>{660, 0, 1279, 399, 0, 1441}));
	// At either end of the scroll range there is nowhere further to go, and the record's sixth
	// word becomes 0: at offset 0 for the left area, at the maximum of 640 for the right.
	info->scrollOffsetX = 0;
	run(2);
	EXPECT_EQ(area()[5], 0);
	info->scrollOffsetX = 640;
	run(3);
	EXPECT_EQ(area()[5], 0);
	run(4);
	EXPECT_EQ(info->feetX, 100);
	EXPECT_EQ(info->feetY, 200);
}

TEST_F(Sword2FunctionTest, ThePlayersSaveRecordsGoOutAndComeBackStanding) {
	ScriptObject o;
	const int16 logic = o.addRecord(kLogicSize);
	const int16 graph = o.addRecord(kGraphicSize);
	const int16 mega = o.addRecord(kMegaSize);
	o.beginScript();
	o.code.pushLocalAddr(logic).pushLocalAddr(graph).pushLocalAddr(mega).call("fnPassPlayerSaveData", 3).end();
	o.beginScript();
	o.code.pushLocalAddr(logic).pushLocalAddr(graph).pushLocalAddr(mega).call("fnGetPlayerSaveData", 3).end();
	o.setVar(logic, 1);
	// 1234 differs from the megaset 36 set below, so the two ways of restoring the animation can
	// be told apart.
	o.setVar(graph + 4, 1234);
	o.setVar(mega + 16, 1); // walking
	o.setVar(mega + 48, 36);
	load(o);
	run(0);
	EXPECT_EQ(READ_LE_UINT32(_engine->_logic->_saveGraphic + 4), 1234u);
	EXPECT_EQ(READ_LE_UINT32(_engine->_logic->_saveMega + 48), 36u);
	// The three records lie one after the other from the start of the variables. Clearing them
	// means that what is found after script 1 came out of the saved copies.
	memset(vars(), 0, kLogicSize + kGraphicSize + kMegaSize);
	run(1);
	EXPECT_EQ(READ_LE_UINT32(vars() + mega + 48), 36u);
	// Saved in mid-walk: he stands in his megaset's standing frame, and his action starts
	// afresh.
	EXPECT_EQ(READ_LE_UINT32(vars() + graph + 4), 36u);
	EXPECT_EQ(READ_LE_UINT32(vars() + graph + 8), 96u);
	EXPECT_EQ(READ_LE_UINT32(vars() + mega + 16), 0u);
	EXPECT_EQ(READ_LE_UINT32(vars() + logic), 0u);
}

TEST_F(Sword2FunctionTest, ResettingTheGlobalsDropsTheObjectsButTheRunningOne) {
	ScriptObject o;
	o.beginScript();
	o.code.call("fnResetGlobals", 0).pushInt(1).popGlobal(kOut).end();
	load(o);
	// Opening and closing leaves resource 200 loaded but not in use, so the null pointer checked
	// later is the reset's doing.
	_engine->_resman->openResource(200);
	_engine->_resman->closeResource(200);
	_engine->_logic->writeVar(1200, 5);
	EXPECT_EQ(run(0), 0);
	EXPECT_EQ(var(1200), 0);
	// The script does not go on after the reset, so kOut keeps the 0 the reset gave it.
	EXPECT_EQ(var(kOut), 0);
	EXPECT_EQ(_engine->_screen->getScreenInfo()->scrollFlag, 2);
	EXPECT_EQ(_engine->_resman->resList()[200].ptr, nullptr);
	EXPECT_NE(_engine->_resman->resList()[8].ptr, nullptr);
	// The object whose script ran is open, so its code stays put.
	EXPECT_NE(_engine->_resman->resList()[kRes].ptr, nullptr);
}

TEST_F(Sword2FunctionTest, SequenceTextsStopAtFifteen) {
	ScriptObject o;
	o.beginScript();
	o.code.pushInt(3258 * 65536 + 1).pushInt(10).pushInt(20).call("fnAddSequenceText", 3).end();
	load(o);
	for (int i = 0; i < 15; i++)
		run(0);
	EXPECT_EQ(_engine->_logic->_sequenceTextLines, 15u);
	// Index 14 is the fifteenth and last place; its endFrame is the third argument, 20.
	EXPECT_EQ(_engine->_logic->_sequenceTextList[14].endFrame, 20);
	EXPECT_DEATH(run(0), "fnAddSequenceText: object 500 adds a sixteenth subtitle");
}

TEST_F(Sword2FunctionTest, InteractNewScriptAndTotalRestartMoveTheHub) {
	Game g = smallGame();
	ScriptObject o;
	// Level 0 of the hub starts at script 1; script 0 is an empty one that keeps the numbers in
	// line.
	o.runsOwnScript(kRes, 1);
	o.beginScript();
	o.code.end();
	o.beginScript(); // 1, level 0: interacts with itself
	// 1160 counts the starts of this script. 1161 would count its going on behind the interaction,
	// which must not happen in this test.
	o.code.pushInt(1).addGlobal(1160).pushInt(kRes).call("fnInteract", 1).pushInt(1).addGlobal(1161).quit().end();
	o.beginScript(); // 2, level 1: replaced by script 3
	o.code.pushInt(1).addGlobal(1162).pushInt(kRes * 65536 + 3).call("fnNewScript", 1).end();
	o.beginScript(); // 3, level 1: waits a cycle, then restarts level 0
	o.code.pushInt(1).addGlobal(1163).quit().call("fnTotalRestart", 0).end();
	g.addObject(kRes, "tester", o);
	g.add(kTestList, kRunList, "test", runListPayload({kRes}));
	start(g);
	_engine->_logic->writeVar(Sword2::kVarPlayerAction, 9);
	_engine->_logic->changeSession(kTestList);

	// One cycle goes through three scripts: script 1 interacts, script 2 starts on level 1 and
	// gives way to script 3, and the quit there ends the cycle. Hence 1160, 1162 and 1163 are all
	// 1.
	EXPECT_EQ(_engine->_logic->processSession(), 0);
	EXPECT_EQ(var(1160), 1);
	EXPECT_EQ(var(1162), 1);
	EXPECT_EQ(var(1163), 1);
	EXPECT_EQ(var(1161), 0);
	EXPECT_EQ(var(Sword2::kVarPlayerAction), 0);
	byte *obj = _engine->_resman->openResource(kRes);
	const Sword2::ObjectHub hub(obj + 44);
	EXPECT_EQ(hub.getLogicLevel(), 1u);
	EXPECT_EQ(hub.getScriptId(1), kRes * 65536 + 3);

	// Level 0 starts script 1 afresh instead of going on after its gosub.
	EXPECT_EQ(_engine->_logic->processSession(), 0);
	// Level 1 resumed behind its quit and restarted level 0, which ran the same chain again within
	// the cycle, so 1160 and 1163 both reach 2.
	EXPECT_EQ(var(1160), 2);
	EXPECT_EQ(var(1161), 0);
	EXPECT_EQ(var(1163), 2);
	_engine->_resman->closeResource(kRes);
}

} // End of anonymous namespace
} // End of namespace Sword2Test
