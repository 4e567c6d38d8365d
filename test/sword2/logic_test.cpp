// Sessions over the run list: logic levels, the end of a script, session changes and the
// kill list, events, syncs, and stuck or damaged sessions.
#include "sword2/logic.h"
#include "sword2/resman.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace {

using namespace Sword2Data;

// The second run list gives a session change somewhere to go; the other tests use only the first.
const uint32 kTestRunList = 700, kOtherRunList = 701;

// One processSession() call is one cycle over the run list. The scripts leave marks by adding 1 to
// globals from 1110 up, which var() reads back, so a value tells how often that stretch of script
// ran.
class Sword2LogicTest : public Sword2Fixture {
protected:
	Sword2::Logic *logic() { return _engine->_logic; }
	int32 var(uint32 n) { return logic()->readVar(n); }
	// Starts the small game with these objects and the run list kTestRunList of them.
	void session(Game &g, const std::vector<uint32> &runList) {
		// The engine starts from g, so the caller must have added its objects already; the list
		// naming them joins here, before start().
		g.add(kTestRunList, kRunList, "test", runListPayload(runList));
		start(g);
		logic()->changeSession(kTestRunList);
	}
	// An object that runs script 1 at level 0, its script 0 empty.
	static ScriptObject object(uint32 self) {
		ScriptObject o;
		o.runsOwnScript(self, 1);
		o.beginScript();
		o.code.end();
		// Script 1 is left open: the caller writes its code next and finishes it, and a further
		// beginScript() there opens script 2.
		o.beginScript();
		return o;
	}
};

TEST_F(Sword2LogicTest, SubScriptsReturnToTheLevelBelowWhereItStopped) {
	Game g = smallGame();
	ScriptObject o = object(600);
	const int loop = o.code.label();
	// fnGosub takes the object in the upper 16 bits and the script number in the lower ones: 600 *
	// 65536 + 2 is script 2 of object 600.
	o.code.bind(loop).pushInt(1).addGlobal(1110).pushInt(600 * 65536 + 2).call("fnGosub", 1);
	// quit() ends the object's cycle but keeps its place; the next cycle goes on behind it, here
	// with the jump back to the loop.
	o.code.pushInt(1).addGlobal(1113).quit().skipAlways(loop);
	o.beginScript(); // 2, level 1
	o.code.pushInt(1).addGlobal(1111).pushInt(600 * 65536 + 3).call("fnGosub", 1);
	o.code.pushInt(1).addGlobal(1112).quit().end();
	o.beginScript(); // 3, level 2
	o.code.pushInt(1).addGlobal(1114).end();
	g.addObject(600, "levels", o);
	session(g, {600});

	EXPECT_EQ(logic()->processSession(), 0);
	EXPECT_EQ(var(1110), 1);
	EXPECT_EQ(var(1111), 1);
	EXPECT_EQ(var(1114), 1);
	// Level 2 ended and level 1 went on in the same cycle, up to its quit.
	EXPECT_EQ(var(1112), 1);
	// Level 0 is still waiting behind its gosub, because level 1 stopped at a quit and has not
	// ended.
	EXPECT_EQ(var(1113), 0);
	byte *obj = _engine->_resman->openResource(600);
	// The hub lies behind the 44 bytes of resource header. It is read in place, so the resource
	// stays open until the second cycle has been checked.
	Sword2::ObjectHub hub(obj + 44);
	EXPECT_EQ(hub.getLogicLevel(), 1u);
	EXPECT_EQ(logic()->processSession(), 0);
	// Level 1 resumed behind its quit and ended at once, which let level 0 go on behind its gosub.
	// It quit before looping, so 1110 stays at 1.
	EXPECT_EQ(var(1113), 1);
	EXPECT_EQ(hub.getLogicLevel(), 0u);
	EXPECT_EQ(var(1110), 1);
	_engine->_resman->closeResource(600);
}

TEST_F(Sword2LogicTest, AScriptEndingAtLevel0WaitsForTheNextCycle) {
	Game g = smallGame();
	ScriptObject o;
	o.runsOwnScript(601, 1);
	o.beginScript();
	o.code.pushInt(1).addGlobal(1121).end();
	o.beginScript();
	o.code.pushInt(1).addGlobal(1120).end();
	g.addObject(601, "ends", o);
	session(g, {601});
	// Scripts 1 and 0 each run once a cycle. If the ended script 1 started again within the same
	// cycle, the counts would pass 3.
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(logic()->processSession(), 0);
	EXPECT_EQ(var(1120), 3);
	EXPECT_EQ(var(1121), 3);
}

TEST_F(Sword2LogicTest, ASessionChangeFinishesTheObjectFreesTheKillListAndStartsAfresh) {
	Game g = smallGame();
	for (uint32 id : {610u, 611u, 613u}) {
		ScriptObject o = object(id);
		// Each object counts in a global of its own: 610 in 1130, 611 in 1131 and 613 in 1133.
		// 1134 is left for script 0 of the changer.
		o.code.pushInt(1).addGlobal((int16)(1130 + id - 610)).end();
		g.addObject(id, "plain", o);
	}
	ScriptObject changer;
	changer.runsOwnScript(612, 1);
	changer.beginScript();
	changer.code.pushInt(1).addGlobal(1134).end();
	changer.beginScript();
	// fnAddToKillList takes no argument and puts the running object itself on the list. The code
	// after fnSetSession shows that the call does not cut the script short.
	changer.code.call("fnAddToKillList", 0).pushInt(kOtherRunList).call("fnSetSession", 1);
	changer.code.pushInt(1).addGlobal(1135).quit().end();
	g.addObject(612, "changer", changer);
	ScriptObject other = object(614);
	other.code.pushInt(1).addGlobal(1136).end();
	g.addObject(614, "other", other);
	g.add(kOtherRunList, kRunList, "other", runListPayload({614}));
	session(g, {610, 611, 612, 613});

	// A result of 1 reports that the session changed during the cycle; an ordinary cycle gives 0.
	// The new list is only run by the next call.
	EXPECT_EQ(logic()->processSession(), 1);
	EXPECT_EQ(var(1130), 1);
	EXPECT_EQ(var(1131), 1);
	EXPECT_EQ(var(1135), 1); // the rest of its script ran
	EXPECT_EQ(var(1134), 0); // its script 0 did not
	EXPECT_EQ(var(1133), 0); // nor did the object after it
	EXPECT_EQ(_engine->_resman->resList()[612].ptr, nullptr);
	EXPECT_EQ(logic()->killCount(), 0u);
	EXPECT_EQ(logic()->currentRunList(), kOtherRunList);
	EXPECT_EQ(logic()->processSession(), 0);
	EXPECT_EQ(var(1136), 1);
}

TEST_F(Sword2LogicTest, EventSlotsTakeTheFirstSlotOfTheIdOrTheFirstFree) {
	start(smallGame());
	Sword2::Logic *l = logic();
	l->sendEvent(5, 100);
	l->sendEvent(5, 200);
	EXPECT_EQ(l->eventCount(), 1u);
	EXPECT_EQ(l->events()[0].interaction, 200);
	l->sendEvent(6, 1);
	l->clearEventFor(5);
	// Slot 0 is free again and comes before 6's slot: 6 now waits twice.
	l->sendEvent(6, 2);
	EXPECT_EQ(l->eventCount(), 2u);
	// eventWaiting() and startEvent() take no id: they look for events of the object named in
	// kVarId.
	l->writeVar(Sword2::kVarId, 6);
	EXPECT_EQ(l->eventWaiting(), 1);
	l->writeVar(Sword2::kVarId, 5);
	EXPECT_EQ(l->eventWaiting(), 0);
	l->clearEventsFor(6);
	EXPECT_EQ(l->eventCount(), 0u);
	for (int i = 1; i <= 10; i++)
		l->sendEvent(i, i);
	// Ids 1 to 10 fill the table. The message is matched as a regular expression, hence the
	// escaped brackets.
	EXPECT_DEATH(l->sendEvent(11, 1), "sendEvent\\(\\) ran out of event slots");
	// A death check runs in a child process, so the table here still holds ids 1 to 10 and nothing
	// for 12.
	l->writeVar(Sword2::kVarId, 12);
	EXPECT_DEATH(l->startEvent(), "startEvent\\(\\) can't find event for id 12");
}

TEST_F(Sword2LogicTest, ASyncLastsUntilItsReceiverHasRun) {
	Game g = smallGame();
	ScriptObject receiver = object(620);
	const int loop = receiver.code.label();
	// fnGetSync leaves its result in global 1; copying it to 1140 each cycle shows what the
	// receiver saw.
	receiver.code.bind(loop).call("fnGetSync", 0).pushGlobal(1).popGlobal(1140).quit().skipAlways(loop);
	g.addObject(620, "receiver", receiver);
	ScriptObject sender = object(621);
	sender.code.pushInt(620).pushInt(9).call("fnSendSync", 2).quit().end();
	g.addObject(621, "sender", sender);
	// The order matters: with the receiver first, a sync sent in one cycle can only be seen in the
	// next.
	session(g, {620, 621});
	logic()->processSession();
	EXPECT_EQ(var(1140), 0); // the receiver ran before the sync was sent
	logic()->processSession();
	EXPECT_EQ(var(1140), 9);
	logic()->processSession();
	EXPECT_EQ(var(1140), 0);

	logic()->writeVar(Sword2::kVarId, 621);
	// Syncs for one receiver do not replace each other as events of one id do, so repeated posts
	// use up the slots. Running out only warns, where a full event table stops the program.
	for (int i = 0; i < 10; i++)
		logic()->postSync(1, i);
	testing::internal::CaptureStderr();
	logic()->postSync(1, 10);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("No free sync slot"), std::string::npos);
}

// build adds the objects and the list kTestRunList to the game; message is a regular expression
// looked for in the output of the dying process.
struct StuckCase {
	const char *what;
	std::function<void(Game &)> build;
	const char *message;
};

TEST_F(Sword2LogicTest, StuckAndDamagedSessionsStopWithAMessage) {
	const std::vector<StuckCase> cases = {
	    {"restarting for ever",
	     [](Game &g) {
		     ScriptObject o = object(630);
		     o.code.call("fnTotalRestart", 0).end();
		     g.addObject(630, "restarter", o);
		     g.add(kTestRunList, kRunList, "test", runListPayload({630}));
	     },
	     "object 630 \\(restarter\\) switched scripts 1000 times in one cycle"},
	    {"a run list without its end",
	     [](Game &g) {
		     Bytes noEnd;
		     // One entry of 4 bytes and no end mark: with the 44 bytes of header this makes the 48
		     // in the message.
		     put32(noEnd, 200);
		     g.add(kTestRunList, kRunList, "endless", noEnd);
	     },
	     "Run list 700 \\(endless\\) has no end within its 48 bytes"},
	    {"a run list naming no object",
	     [](Game &g) { g.add(kTestRunList, kRunList, "test", runListPayload({kFirstRunList})); },
	     "names resource 100 \\(first\\), which is no object"},
	    {"a run list naming nothing", [](Game &g) { g.add(kTestRunList, kRunList, "test", runListPayload({699})); },
	     "names object 699, which does not exist"},
	    {"a fourth level",
	     [](Game &g) {
		     ScriptObject o = object(631);
		     // The script calls itself, so each run goes one level up: from 0 to 1, then to 2, and
		     // the third gosub asks for one too many.
		     o.code.pushInt(631 * 65536 + 1).call("fnGosub", 1).end();
		     g.addObject(631, "deep", o);
		     g.add(kTestRunList, kRunList, "test", runListPayload({631}));
	     },
	     "Object 631 asked for a fourth logic level"},
	    {"CP_TERMINATE", [](Game &g) {
		     ScriptObject o = object(632);
		     o.code.terminate();
		     g.addObject(632, "terminator", o);
		     g.add(kTestRunList, kRunList, "test", runListPayload({632}));
	     },
	     "processSession: illegal script return type 3"},
	    {"a script of a run list", [](Game &g) {
		     ScriptObject o;
		     // The hub is filled by hand to name script 1 of a run list instead of a script of the
		     // object's own.
		     o.hub[5] = kFirstRunList * 65536 + 1;
		     o.hub[8] = 1;
		     o.beginScript();
		     o.code.end();
		     g.addObject(633, "borrower", o);
		     g.add(kTestRunList, kRunList, "test", runListPayload({633}));
	     },
	     "runs a script of resource 100 \\(first\\), which has none"},
	};
	for (const StuckCase &c : cases) {
		SCOPED_TRACE(c.what);
		Game g = smallGame();
		c.build(g);
		start(g);
		// This runs outside the death check, so damaged lists must get through it; the message has
		// to come from processSession().
		logic()->changeSession(kTestRunList);
		EXPECT_DEATH(logic()->processSession(), c.message);
		// Only the child process died; the engine here is still alive and is dropped before the
		// next case starts another.
		_engine.reset();
	}
}

} // End of anonymous namespace
} // End of namespace Sword2Test
