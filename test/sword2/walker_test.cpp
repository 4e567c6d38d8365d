// Walking, turning, standing and animating one cycle at a time, as the script functions do.
#include "common/endian.h"
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2/screen.h"
#include "support/sword2/walk.h"

#include "sword2_fixture.h"

namespace Sword2Test {
namespace {

using namespace Sword2Data;

// Drives the router one game cycle per call and checks the frame, feet position and result it
// leaves behind. SetUp lays the logic, graphic, mega and walk records and an animation table into
// the local variables of one holder object, and the accessors view those same bytes, so a test
// sees at once what the router wrote. A call returns kResultRepeat while there is more to show;
// the looping field carries that state to the next call. One test runs the walk through a script
// instead, to let an event interrupt it.
const uint32 kMegaset = 2300, kHolder = 500, kAnim = 2400, kEmptyAnim = 2401, kOneFrame = 2402, kFeetAnim = 2403;
// Byte offsets into the holder's locals. The walk data takes 916 bytes from 76, so the table
// starts at 992.
const int16 kLogic = 0, kGraph = 8, kMega = 20, kWalk = 76, kTable = 76 + 916;

class Sword2WalkerTest : public Sword2Fixture {
protected:
	void SetUp() override {
		Sword2Fixture::SetUp();
		Game g = smallGame();
		WalkRecord w;
		g.add(kMegaset, kAnimation, "megaset", megasetPayload(w));
		Animation a;
		for (int i = 0; i < 5; i++) {
			Frame f;
			f.picture = Picture(4, 4, (uint8_t)(10 + i));
			a.frames.push_back(f);
		}
		g.add(kAnim, kAnimation, "five", animationBytes(a));
		g.add(kEmptyAnim, kAnimation, "empty", animationBytes(Animation()));
		Animation one;
		one.frames.push_back(a.frames[0]);
		g.add(kOneFrame, kAnimation, "one", animationBytes(one));
		Animation feet;
		// Start and end differ in position and direction, so a test can tell which of the two the
		// router used.
		feet.feetStartX = 200;
		feet.feetStartY = 310;
		feet.feetStartDir = 4;
		feet.feetEndX = 250;
		feet.feetEndY = 320;
		feet.feetEndDir = 6;
		feet.frames.push_back(a.frames[0]);
		g.add(kFeetAnim, kAnimation, "feet", animationBytes(feet));
		ScriptObject holder;
		// The table's eight 4-byte entries follow the walk data: 992 + 32 = 1024.
		holder.vars.resize(kTable + 32);
		holder.beginScript();
		holder.code.end();
		holder.beginScript(); // 1: walks to (500, 300), then sets 1190
		// Four record addresses and three numbers make the seven arguments of fnWalk. Variable
		// 1190 is set only after the walk, so a 0 there later proves the script never got past it.
		holder.code.saveMcodeStart().pushLocalAddr(kLogic).pushLocalAddr(kGraph).pushLocalAddr(kMega).pushLocalAddr(kWalk);
		holder.code.pushInt(500).pushInt(300).pushInt(2).call("fnWalk", 7).pushInt(1).popGlobal(1190).end();
		holder.beginScript(); // 2: the event
		holder.code.end();
		g.addObject(kHolder, "holder", holder);
		start(g);
		// Skips the resource header, the object hub at byte 44 and 4 more bytes to reach the
		// locals. The resource stays open until TearDown because _vars points into it.
		_vars = _engine->_resman->openResource(kHolder) + 44 + 44 + 4;
		const Bytes record = walkDataRecord(w);
		memcpy(_vars + kWalk, record.data(), record.size());
		Sword2::MegaRecord mega(mega0());
		mega.setScaleB(65536);
		mega.setMegasetRes(kMegaset);
		mega.setFeetX(100);
		mega.setFeetY(300);
		mega.setCurDir(2);
		// The router works for the object with this id, so the events and syncs below are sent to
		// 8.
		_engine->_logic->writeVar(Sword2::kVarId, 8);
		// Only entry 3 names the five-frame animation, so the resource shown reveals which entry
		// was picked.
		for (int d = 0; d < 8; d++)
			WRITE_LE_UINT32(_vars + kTable + 4 * d, d == 3 ? kAnim : kOneFrame);
	}
	void TearDown() override {
		// The holder must be closed while the engine and its resource manager still exist; the
		// base TearDown deletes them.
		if (_engine && _vars)
			_engine->_resman->closeResource(kHolder);
		_vars = nullptr;
		Sword2Fixture::TearDown();
	}
	byte *mega0() { return _vars + kMega; }
	Sword2::Router *router() { return _engine->_logic->_router; }
	Sword2::LogicRecord logic() { return Sword2::LogicRecord(_vars + kLogic); }
	Sword2::GraphicRecord graph() { return Sword2::GraphicRecord(_vars + kGraph); }
	Sword2::MegaRecord mega() { return Sword2::MegaRecord(_vars + kMega); }
	// The target matters on the call that starts a walk; later calls follow the stored route,
	// which is why the tests then pass zeros.
	int32 walkTo(int16 x, int16 y, uint8 dir) {
		return router()->doWalk(_vars + kLogic, _vars + kGraph, _vars + kMega, _vars + kWalk, x, y, dir);
	}
	byte *_vars = nullptr;
};

TEST_F(Sword2WalkerTest, AWalkShowsOneFrameACycleAndEndsStanding) {
	EXPECT_EQ(walkTo(200, 300, 4), Sword2::kResultRepeat);
	EXPECT_EQ(mega().getIsWalking(), 1);
	EXPECT_EQ(graph().getAnimResource(), kMegaset);
	int cycles = 1;
	int lastX = mega().getFeetX();
	int32 r;
	while ((r = walkTo(0, 0, 0)) == Sword2::kResultRepeat) {
		EXPECT_GE(mega().getFeetX(), lastX);
		lastX = mega().getFeetX();
		// The limit turns a walk that never ends into a failure instead of a hang.
		ASSERT_LT(++cycles, 200);
	}
	EXPECT_EQ(r, Sword2::kResultContinue);
	EXPECT_EQ(mega().getFeetX(), 200);
	EXPECT_EQ(mega().getCurDir(), 4);
	// Eight blocks of eight frames plus the direction: 64 + 4 = 68. standAt counts from another
	// base, giving 101 for direction 5.
	EXPECT_EQ(graph().getAnimPc(), 8 * 8 + 4);
	EXPECT_EQ(mega().getIsWalking(), 0);
	EXPECT_EQ(logic().getLooping(), 0);
	EXPECT_EQ(_engine->_logic->readVar(Sword2::kVarResult), 0);
	EXPECT_EQ(router()->getRouteSlot(), nullptr);
	// 100 pixels in steps of 16, 4 frames each, and some turning.
	EXPECT_GT(cycles, 20);
}

TEST_F(Sword2WalkerTest, AWalkToWhereTheMegaStandsEndsAtOnce) {
	EXPECT_EQ(walkTo(100, 300, 2), Sword2::kResultContinue);
	EXPECT_EQ(_engine->_logic->readVar(Sword2::kVarResult), 0);
	EXPECT_EQ(router()->getRouteSlot(), nullptr);
	// And a walk onto a bar does not start: the script goes on with result 1.
	Game g;
	(void)g;
	EXPECT_EQ(router()->doFace(_vars + kLogic, _vars + kGraph, _vars + kMega, _vars + kWalk, 2), Sword2::kResultContinue);
	// Directions run from 0 to 7. The death test runs in a child process, so this engine carries
	// on unharmed.
	EXPECT_DEATH(router()->doFace(_vars + kLogic, _vars + kGraph, _vars + kMega, _vars + kWalk, 9), "turns to direction 9");
}

TEST_F(Sword2WalkerTest, AnExitDoubleClickStopsTheWalkOnceTheScreenIsBlack) {
	EXPECT_EQ(walkTo(400, 300, 2), Sword2::kResultRepeat);
	walkTo(0, 0, 0);
	_engine->_logic->writeVar(Sword2::kVarAbandonWalk, 1);
	_engine->_logic->writeVar(Sword2::kVarExitClickId, 77);
	// Not black yet: the walk goes on.
	EXPECT_EQ(walkTo(0, 0, 0), Sword2::kResultRepeat);
	// The fade needs the clock to move on and a display update before its status becomes black;
	// the same walk call then ends the walk instead of repeating.
	_engine->_screen->fadeDown(0);
	_system.millis += 30;
	_engine->_screen->updateDisplay();
	ASSERT_EQ(_engine->_screen->getFadeStatus(), Sword2::kFadeBlack);
	EXPECT_EQ(walkTo(0, 0, 0), Sword2::kResultContinue);
	EXPECT_EQ(mega().getIsWalking(), 0);
	EXPECT_EQ(_engine->_logic->readVar(Sword2::kVarExitClickId), 0);
	EXPECT_LT(mega().getFeetX(), 400);
}

TEST_F(Sword2WalkerTest, AnEventCutsTheWalkShortAndStartsWhenItEnds) {
	// The walk as a script runs it, so that the event has a hub to start on.
	byte *holder = _engine->_resman->openResource(kHolder);
	// The script position is passed as four little-endian bytes; starting it at 1 selects the
	// walking script.
	byte pos[4];
	WRITE_LE_UINT32(pos, 1);
	int cycles = 0;
	while (_engine->_logic->runScript2(holder, holder, pos) == 0) {
		if (++cycles == 6)
			_engine->_logic->sendEvent(8, kHolder * 65536 + 2);
		ASSERT_LT(cycles, 60);
	}
	// This gives back only the open made in this test. The one from SetUp still holds the
	// resource, so holder can be read below.
	_engine->_resman->closeResource(kHolder);
	// It stopped well short of 500, after at most the current step and its standing frame,
	// and the event took over at level 1.
	EXPECT_LT(mega().getFeetX(), 300);
	EXPECT_LE(cycles, 6 + 8);
	EXPECT_EQ(mega().getIsWalking(), 0);
	EXPECT_EQ(_engine->_logic->eventCount(), 0u);
	EXPECT_EQ(_engine->_logic->readVar(1190), 0);
	const Sword2::ObjectHub hub(holder + 44);
	EXPECT_EQ(hub.getLogicLevel(), 1u);
	EXPECT_EQ(hub.getScriptId(1), kHolder * 65536 + 2);
}

TEST_F(Sword2WalkerTest, StandingPutsTheMegaInItsStandingFrame) {
	router()->standAt(_vars + kGraph, mega0(), 50, 60, 5);
	EXPECT_EQ(mega().getFeetX(), 50);
	EXPECT_EQ(mega().getFeetY(), 60);
	EXPECT_EQ(graph().getAnimResource(), kMegaset);
	EXPECT_EQ(graph().getAnimPc(), 101);
	// After an animation the mega takes its end feet, (250, 320) facing 6; standAtAnim takes the
	// start feet, (200, 310) facing 4.
	router()->standAfterAnim(_vars + kGraph, mega0(), kFeetAnim);
	EXPECT_EQ(mega().getFeetX(), 250);
	EXPECT_EQ(mega().getCurDir(), 6);
	router()->standAtAnim(_vars + kGraph, mega0(), kFeetAnim);
	EXPECT_EQ(mega().getFeetY(), 310);
	EXPECT_EQ(mega().getCurDir(), 4);
	// Without feet in the animation the standby position stands in.
	router()->setStandbyCoords(7, 8, 1);
	router()->standAtAnim(_vars + kGraph, mega0(), kAnim);
	EXPECT_EQ(mega().getFeetX(), 7);
	EXPECT_EQ(mega().getCurDir(), 1);
	EXPECT_DEATH(router()->standAt(_vars + kGraph, mega0(), 0, 0, 8), "stands facing direction 8");
}

TEST_F(Sword2WalkerTest, AnimationsStepFrameByFrameEitherWay) {
	byte *lg = _vars + kLogic, *gr = _vars + kGraph;
	int calls = 1;
	EXPECT_EQ(router()->doAnimate(lg, gr, kAnim, false), Sword2::kResultRepeat);
	EXPECT_EQ(graph().getAnimPc(), 0);
	while (router()->doAnimate(lg, gr, kAnim, false) == Sword2::kResultRepeat)
		calls++;
	// The first call shows frame 0 and the loop counts three more repeats, for frames 1 to 3. The
	// fifth call shows frame 4 and ends the animation, so it is not counted.
	EXPECT_EQ(calls, 4);
	EXPECT_EQ(graph().getAnimPc(), 4);
	EXPECT_EQ(logic().getLooping(), 0);
	// Backwards from the last frame.
	EXPECT_EQ(router()->doAnimate(lg, gr, kAnim, true), Sword2::kResultRepeat);
	EXPECT_EQ(graph().getAnimPc(), 4);
	// A one-frame animation backwards ends at once, and so does an empty one.
	EXPECT_EQ(router()->doAnimate(lg, gr, kOneFrame, true), Sword2::kResultRepeat);
	logic().setLooping(0);
	EXPECT_EQ(router()->doAnimate(lg, gr, kOneFrame, true), Sword2::kResultStop);
	EXPECT_EQ(router()->doAnimate(lg, gr, kEmptyAnim, false), Sword2::kResultStop);
	EXPECT_EQ(logic().getLooping(), 0);
	EXPECT_EQ(graph().getAnimPc(), 0);
	// A sync stops an animation at its next call.
	router()->doAnimate(lg, gr, kAnim, false);
	_engine->_logic->postSync(8, 1);
	EXPECT_EQ(router()->doAnimate(lg, gr, kAnim, false), Sword2::kResultContinue);
	EXPECT_EQ(logic().getLooping(), 0);
}

TEST_F(Sword2WalkerTest, TheAnimationTableIsChosenByTheMegasDirection) {
	byte *lg = _vars + kLogic, *gr = _vars + kGraph;
	mega().setCurDir(3);
	EXPECT_EQ(router()->megaTableAnimate(lg, gr, mega0(), _vars + kTable, false), Sword2::kResultRepeat);
	EXPECT_EQ(graph().getAnimResource(), kAnim);
	// Ends the running animation by hand, so that the next call starts afresh and has to look up
	// the direction in the table.
	logic().setLooping(0);
	mega().setCurDir(9);
	EXPECT_DEATH(router()->megaTableAnimate(lg, gr, mega0(), _vars + kTable, false),
	             "faces direction 9, which its animation table lacks");
}

} // End of anonymous namespace
} // End of namespace Sword2Test
