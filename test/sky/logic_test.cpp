// The logic engine over a synthetic world: the logic list pass, the logic modes, walking and
// blocking, talking, and the mcode functions.
#include "sky/logic.h"

#include "sky/autoroute.h"
#include "sky/grid.h"

#include "world.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace SkyTest::Op;
using Sky::Compact;
using Sky::SkyEngine;
using SkyTest::World;

const uint16 kList = 300;

class LogicTest : public testing::Test {
protected:
	uint16 add(const Code &code) { return world.module.add(code); }
	// A script that sets var to 1 and pauses (fn_quit), over and over.
	uint16 addMarker(uint16 var) {
		return add(seq({push(1), popVar(var), mcode(34, 0), push(1), skipNz(-22)}));
	}
	// Builds the world with a logic list of the given compacts.
	void build(std::initializer_list<uint16> listed) {
		world.build();
		uint16 *list = world.w(kList);
		for (uint16 id : listed)
			*list++ = id;
		*list = 0;
		world.var(Sky::kVarLogicListNo) = kList;
	}
	// A compact that runs script at level 0.
	Compact *scripted(uint16 id, uint16 scr) {
		Compact *c = world.c(id);
		c->status = Sky::kStatusLogic;
		c->logic = 1;
		c->mode = 0;
		c->baseSub = scr;
		c->baseSubOffset = 0;
		return c;
	}
	bool call(uint16 mcode, Compact *on, uint32 a = 0, uint32 b = 0, uint32 c = 0) {
		world.logic->setCurrentCompact(on);
		return world.logic->callMcode(mcode, a, b, c);
	}
	World world;
};

TEST_F(LogicTest, TheListIsWalkedThroughItsLinks) {
	build({});
	world.setWords(kList, {101, 0xFFFF, 301});
	world.setWords(301, {0xFFFF, 302});
	world.setWords(302, {102, 103, 0});
	for (uint16 id : {101, 102}) {
		world.c(id)->status = Sky::kStatusLogic;
		world.c(id)->logic = 14;
		world.c(id)->flag = 5;
		world.c(id)->sync = 3;
	}
	world.c(103)->sync = 7;
	world.c(103)->flag = 5;
	world.c(103)->logic = 14;
	world.logic->runCycle();
	EXPECT_EQ(world.c(101)->flag, 4);
	EXPECT_EQ(world.c(102)->flag, 4);
	EXPECT_EQ(world.c(101)->sync, 0);
	EXPECT_EQ(world.c(103)->flag, 5);
	EXPECT_EQ(world.c(103)->sync, 7) << "a compact whose logic is off keeps its sync";
	EXPECT_EQ(world.var(Sky::kVarCurId), 103u);

	world.setWords(302, {0xFFFF, 302});
	EXPECT_DEATH(world.logic->runCycle(), "links on more than 256 times");
	world.var(Sky::kVarLogicListNo) = 0;
	EXPECT_DEATH(world.logic->runCycle(), "compact 0 does not exist");
}

TEST_F(LogicTest, PauseReturnsToTheScriptInItsThirdCycle) {
	// Each run counts in var 200 and pauses for 3 cycles (fn_pause, 60).
	const uint16 s = add(seq({pushVar(200), push(1), plus(), popVar(200), push(3), mcode(60, 1), push(1), skipNz(-32)}));
	build({101});
	scripted(101, s);
	std::vector<uint32> counts;
	for (int cycle = 0; cycle < 7; cycle++) {
		world.logic->runCycle();
		counts.push_back(world.var(200));
	}
	EXPECT_EQ(counts, (std::vector<uint32>{1, 1, 1, 2, 2, 2, 3}));
	EXPECT_EQ(world.c(101)->logic, 14);
}

TEST_F(LogicTest, AnEndedLevelResumesTheOneBelowInTheSameCycle) {
	const uint16 level4 = add(seq({push(5), popVar(140), exit()}));
	const uint16 level0 = add(seq({push(6), popVar(141), push(2), mcode(60, 1), exit()}));
	build({101});
	Compact *c = scripted(101, level0);
	c->baseSubOffset = (uint16)(world.module.start(level0) + 4); // past the write of var 141
	c->mode = 4;
	c->actionSub = level4;
	world.logic->runCycle();
	EXPECT_EQ(world.var(140), 5u);
	EXPECT_EQ(world.var(141), 0u);
	EXPECT_EQ(c->mode, 0);
	EXPECT_EQ(c->logic, 14);
	EXPECT_EQ(c->flag, 2);
}

// A script whose animation ends at once comes straight back to itself through the logic
// mode: the nesting is stopped with an error naming the compact, before the stack runs out.
TEST_F(LogicTest, ScriptsThatComeBackToThemselvesAreStopped) {
	const uint16 loops = add(seq({push(322), mcode(62, 1), exit()})); // fn_simple_mod
	build({101});
	world.setWords(322, {0x40, 0}); // a program without a frame
	scripted(101, loops);
	EXPECT_DEATH(world.logic->runCycle(), "Compact 101: scripts nest more than 48 deep");
}

TEST_F(LogicTest, ALevelZeroScriptThatEndsIsFatal) {
	const uint16 ends = add(exit());
	build({101});
	scripted(101, ends);
	EXPECT_DEATH(world.logic->runCycle(), "Invalid Mode \\(65532\\)");
}

// A console waiting for digits goes on at once, the pass run again with its command: the
// reactor's console takes any code; a LINC terminal's security check, whose code is printed in
// the manual and checked by nothing in the data, leads on to the security services menu.
TEST_F(LogicTest, TheDigitConsoleRunsThePassAgain) {
	const struct {
		uint32 console;
		uint32 command;
	} cases[] = {{5, 240}, {0, 337}};
	build({101});
	world.c(101)->status = Sky::kStatusLogic;
	world.c(101)->logic = 14;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.console);
		world.c(101)->flag = 10;
		world.var(Sky::kVarEnterDigits) = 12;
		world.var(Sky::kVarConsoleType) = c.console;
		world.var(Sky::kVarFsCommand) = 0;
		world.logic->runCycle();
		EXPECT_EQ(world.c(101)->flag, 8) << "two passes";
		EXPECT_EQ(world.var(Sky::kVarFsCommand), c.command);
		EXPECT_EQ(world.var(Sky::kVarEnterDigits), 0u);
	}
	// Without digits awaited, one pass and no command.
	world.c(101)->flag = 10;
	world.var(Sky::kVarFsCommand) = 0;
	world.logic->runCycle();
	EXPECT_EQ(world.c(101)->flag, 9);
	EXPECT_EQ(world.var(Sky::kVarFsCommand), 0u);
}

TEST_F(LogicTest, SimpleModes) {
	const uint16 marker = addMarker(150);
	build({101});
	Compact *c = scripted(101, marker);
	// wait_sync: waits until a sync arrives.
	c->logic = 15;
	world.logic->runCycle();
	EXPECT_EQ(world.var(150), 0u);
	c->sync = 1;
	world.logic->runCycle();
	EXPECT_EQ(world.var(150), 1u);
	// alt: the level's script becomes the alternate, from its start.
	world.var(150) = 0;
	c->logic = 5;
	c->alt = marker;
	c->baseSub = 0;
	world.logic->runCycle();
	EXPECT_EQ(c->baseSub, marker);
	EXPECT_EQ(world.var(150), 1u);
	// listen: until the speaker stops talking.
	world.var(150) = 0;
	c->logic = 10;
	c->flag = 102;
	world.c(102)->logic = 9;
	world.logic->runCycle();
	EXPECT_EQ(world.var(150), 0u);
	world.c(102)->logic = 0;
	world.logic->runCycle();
	EXPECT_EQ(world.var(150), 1u);
	// choose: until a line was chosen.
	world.var(150) = 0;
	c->logic = 12;
	SkyEngine::_systemVars.flags |= Sky::kFlagChoosing;
	world.logic->runCycle();
	EXPECT_EQ(world.var(150), 0u);
	world.var(Sky::kVarTheChosenOne) = 24;
	world.logic->runCycle();
	EXPECT_EQ(world.var(150), 1u);
	EXPECT_FALSE(SkyEngine::_systemVars.flags & Sky::kFlagChoosing);
}

TEST_F(LogicTest, AnimationPrograms) {
	const uint16 marker = addMarker(150);
	build({101});
	Compact *c = scripted(101, marker);
	// Mode 6: positions, a sync for another compact on the way, then the end.
	world.setWords(320, {0x20, 200, 210, 1, 0xFFFF, 102, 77, 210, 220, 2, 0});
	call(61, c, 320); // fn_run_anim_mod
	EXPECT_EQ(c->logic, 6);
	EXPECT_EQ(c->xCoord, 200);
	EXPECT_EQ(c->yCoord, 210);
	EXPECT_EQ(c->frame, 0x21) << "the program's first word is the frame offset";
	world.logic->runCycle();
	EXPECT_EQ(world.c(102)->sync, 77);
	EXPECT_EQ(c->xCoord, 210);
	EXPECT_EQ(c->yCoord, 220);
	EXPECT_EQ(c->frame, 0x22);
	world.logic->runCycle();
	EXPECT_EQ(c->logic, 1);
	EXPECT_EQ(world.var(150), 1u);
	EXPECT_EQ(c->downFlag, 0);

	// Mode 16: frames below 64 get the offset, others stay; the position does not move.
	world.setWords(321, {0x80, 1, 1, 3, 1, 1, 200, 0});
	call(62, c, 321); // fn_simple_mod
	EXPECT_EQ(c->logic, 16);
	EXPECT_EQ(c->frame, 0x83);
	world.logic->runCycle();
	EXPECT_EQ(c->frame, 200);
	EXPECT_EQ(c->xCoord, 210);

	// Mode 13 plays frames until a sync arrives.
	world.var(150) = 0;
	world.setWords(322, {0, 1, 1, 5, 1, 1, 6, 1, 1, 7, 0});
	call(63, c, 322); // fn_run_frames
	EXPECT_EQ(c->logic, 13);
	world.logic->runCycle();
	EXPECT_EQ(c->frame, 6);
	c->sync = 1;
	world.logic->runCycle();
	EXPECT_EQ(c->logic, 1);
	EXPECT_EQ(world.var(150), 1u);
}

// ---- walking and blocking ----

class WalkTest : public LogicTest {
protected:
	// 101 walks right from (x, 200) along a route; 102 may block it.
	void setUpWalker(uint16 x, std::initializer_list<uint16> route) {
		add(exit()); // script 0, so that no script below is number 0 (no request)
		marker = addMarker(150);
		bump = add(seq({push(1), popVar(151), exit()}));
		build({101, 102});
		walker = scripted(101, marker);
		walker->logic = 3;
		walker->xCoord = x;
		walker->yCoord = 200;
		walker->dir = 3;
		walker->status |= Sky::kStatusCollision;
		walker->routeData = 310;
		world.setWords(310, route);
		walker->grafixProgId = 310;
		walker->grafixProgPos = 0;
		walker->miniBump = bump;
		walker->megaSet0.walkRight = 311;
		walker->megaSet0.sideDistance = 16;
		walker->megaSet0.turnTable = 312;
		world.setWords(311, {4, 7, 4, 0, 4, 8, 4, 0, 0});
		blocker = world.c(102);
		blocker->megaSet0.turnTable = 312;
	}
	Compact *walker = nullptr;
	Compact *blocker = nullptr;
	uint16 marker = 0, bump = 0;
};

TEST_F(WalkTest, WalksTheRouteWithItsAnimation) {
	setUpWalker(136, {8, 3, 0, 0});
	world.logic->runCycle();
	EXPECT_EQ(walker->xCoord, 140);
	EXPECT_EQ(walker->frame, 7);
	EXPECT_EQ(walker->walkAnimIndex, 8);
	world.logic->runCycle();
	EXPECT_EQ(walker->xCoord, 144);
	EXPECT_EQ(walker->frame, 8);
	EXPECT_EQ(world.w(310)[0], 0);
	world.logic->runCycle();
	EXPECT_EQ(walker->logic, 1);
	EXPECT_EQ(walker->downFlag, 0);
	EXPECT_EQ(world.var(150), 1u);
}

TEST_F(WalkTest, TurnsFirstWhenTheRouteChangesDirection) {
	setUpWalker(136, {8, 3, 0, 0});
	walker->dir = 0;
	world.w(312)[0 * 5 + 3] = 313; // up -> right
	world.setWords(313, {20, 21, 0});
	world.logic->runCycle();
	EXPECT_EQ(walker->logic, 4);
	EXPECT_EQ(walker->dir, 3);
	EXPECT_EQ(walker->frame, 20);
	world.logic->runCycle();
	EXPECT_EQ(walker->frame, 21);
	EXPECT_EQ(walker->logic, 3);
	world.logic->runCycle();
	EXPECT_EQ(walker->xCoord, 140);
}

TEST_F(WalkTest, OffTheGridCellsNoCollisionTest) {
	setUpWalker(132, {32, 3, 0, 0});
	blocker->status = Sky::kStatusCollision | Sky::kStatusLogic;
	blocker->xCoord = 152; // blocks a walker at 136 (152 - 16) or 128
	blocker->yCoord = 200;
	world.logic->runCycle();
	EXPECT_EQ(walker->xCoord, 136) << "132 is no multiple of 8: walks on";
	world.logic->runCycle();
	EXPECT_EQ(walker->xCoord, 136);
	EXPECT_EQ(walker->logic, 1);
	EXPECT_EQ(walker->waitingFor, 0xFFFF);
	EXPECT_EQ(blocker->waitingFor, 101);
	EXPECT_EQ(world.var(150), 1u);
	EXPECT_EQ(world.var(Sky::kVarHitId), 102u);
}

TEST_F(WalkTest, TwoWalkersMeetingRunTheBumpScript) {
	setUpWalker(136, {32, 3, 0, 0});
	blocker->status = Sky::kStatusCollision;
	blocker->logic = 3;
	blocker->xCoord = 152;
	blocker->yCoord = 200;
	world.logic->runCycle();
	EXPECT_EQ(world.var(151), 1u);
	EXPECT_EQ(walker->xCoord, 136);
	EXPECT_EQ(walker->logic, 3);
}

TEST_F(WalkTest, RequestsAndWatchedVariablesInterruptTheWalk) {
	setUpWalker(136, {32, 3, 0, 0});
	const uint16 requested = marker;
	walker->request = requested;
	world.logic->runCycle();
	EXPECT_EQ(walker->mode, 4);
	EXPECT_EQ(walker->actionSub, requested);
	EXPECT_EQ(walker->request, 0);
	EXPECT_EQ(world.var(150), 1u);

	world.var(150) = 0;
	walker->mode = 0;
	walker->logic = 3;
	walker->atWatch = 4 * 160;
	walker->atWas = 0;
	world.var(160) = 1;
	world.logic->runCycle();
	EXPECT_EQ(walker->logic, 1);
	EXPECT_EQ(world.var(150), 1u);
}

TEST_F(WalkTest, BlockedByEachDirection) {
	setUpWalker(136, {0});
	walker->megaSet0.collOffset = 0;
	walker->megaSet0.collWidth = 8;
	blocker->megaSet0.collOffset = 0;
	blocker->megaSet0.collWidth = 8;
	blocker->megaSet0.sideDistance = 24;
	struct Case {
		uint16 dir, x, y, ox, oy;
		bool blocked;
	} cases[] = {
		{0, 200, 208, 200, 200, true}, {0, 200, 208, 203, 199, true}, {0, 200, 224, 200, 200, false},
		{0, 220, 208, 200, 200, false}, {1, 200, 192, 200, 200, true}, {1, 200, 184, 200, 200, true},
		{1, 200, 208, 200, 200, false}, {2, 224, 200, 200, 200, true}, {2, 216, 200, 200, 200, true},
		{2, 224, 208, 200, 200, false}, {3, 184, 200, 200, 200, true}, {3, 176, 200, 200, 200, true},
		{3, 192, 200, 200, 200, false}, {4, 184, 200, 200, 200, true},
	};
	for (const Case &c : cases) {
		walker->dir = c.dir;
		walker->xCoord = c.x;
		walker->yCoord = c.y;
		blocker->xCoord = c.ox;
		blocker->yCoord = c.oy;
		world.logic->setCurrentCompact(walker);
		EXPECT_EQ(world.logic->blockedBy(blocker), c.blocked) << c.dir << " " << c.x << "," << c.y;
	}
	walker->dir = 5;
	EXPECT_DEATH(world.logic->blockedBy(blocker), "Unknown Direction: 5");
}

// fn_we_wait names the blocker and runs the stop script a level up; mode 11 then waits
// while the blocker, in its mood 0, still stands in the way, and goes back to the walk
// script below from its start once it does not.
TEST_F(WalkTest, WaitingForABlockerAndResumingWhenItGoes) {
	setUpWalker(184, {0});
	walker->megaSet0.collOffset = 0;
	walker->megaSet0.collWidth = 8;
	blocker->megaSet0.collOffset = 0;
	blocker->megaSet0.collWidth = 8;
	blocker->megaSet0.sideDistance = 24;
	const uint16 stop = marker; // sets 150
	struct Case {
		const char *what;
		uint16 mood, y, waitFor;
	} resumes[] = {
		{"the blocker changed its mood", 1, 200, 102},
		{"the blocker went away", 0, 300, 102},
		{"no blocker named", 0, 200, 0xFFFF},
	};
	for (const Case &r : resumes) {
		SCOPED_TRACE(r.what);
		walker->dir = 3;
		walker->xCoord = 184;
		walker->yCoord = 200;
		walker->mode = 0;
		walker->logic = 1;
		walker->baseSub = bump;
		walker->baseSubOffset = 6; // in the middle of the script below
		walker->stopScript = stop;
		blocker->mood = 0;
		blocker->xCoord = 200;
		blocker->yCoord = 200;
		world.var(150) = 0;

		EXPECT_TRUE(call(43, walker, r.waitFor));
		EXPECT_EQ(walker->waitingFor, r.waitFor);
		EXPECT_EQ(walker->mode, 4);
		EXPECT_EQ(walker->actionSub, stop);
		EXPECT_EQ(world.var(150), 1u) << "the stop script ran";
		EXPECT_EQ(walker->baseSubOffset, 6) << "the walk script below is kept";

		// still blocked: nothing runs
		walker->logic = 11;
		world.var(150) = 0;
		if (r.waitFor == 102) {
			world.logic->runCycle();
			EXPECT_EQ(walker->logic, 11);
			EXPECT_EQ(world.var(150), 0u);
		}
		blocker->mood = r.mood;
		blocker->yCoord = r.y;
		world.logic->runCycle();
		EXPECT_EQ(walker->logic, 1);
		EXPECT_EQ(walker->waitingFor, 0xFFFF);
		EXPECT_EQ(walker->baseSubOffset, 0) << "the walk script starts again";
		EXPECT_EQ(world.var(150), 1u) << "the level's script ran on";
	}
}

// ---- talking ----

TEST_F(LogicTest, SpeakingMakesATextAndTalksUntilItsTimeIsUp) {
	const uint16 marker = addMarker(150);
	build({3});
	Compact *foster = scripted(3, marker);
	foster->screen = 0;
	foster->xCoord = 300;
	foster->yCoord = 250;
	foster->speechColour = 0x1234;
	world.setWords(Sky::kCptTalkTable, {330, 331});
	world.setWords(330, {0x40, 99, 1, 1, 2, 1, 1, 3, 0});
	for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
		world.c(id)->status = 0;

	call(35, foster, 3, 100, 0); // fn_speak_me
	EXPECT_EQ(foster->logic, 9);
	EXPECT_EQ(foster->speechTextId, Sky::kCptText1);
	EXPECT_EQ(foster->grafixProgId, 330);
	EXPECT_EQ(foster->getToFlag, 99);
	EXPECT_EQ(foster->speechTime, 2 + 5) << "an empty text: letter count 2";
	Compact *text = world.c(Sky::kCptText1);
	EXPECT_EQ(text->status, 0x4A);
	EXPECT_EQ(text->screen, 0);
	EXPECT_EQ(text->flag, Sky::kCptText1 + 251);
	EXPECT_NE(SkyEngine::fetchItem(text->flag), nullptr);

	for (int cycle = 0; cycle < 6; cycle++)
		world.logic->runCycle();
	EXPECT_EQ(foster->logic, 9);
	EXPECT_EQ(foster->speechTime, 1);
	world.logic->runCycle();
	EXPECT_EQ(foster->logic, 1);
	EXPECT_EQ(text->status, 0);
	EXPECT_EQ(world.var(150), 1u);
	EXPECT_EQ(foster->frame, 99) << "the talk animation ended on the stand frame";
}

TEST_F(LogicTest, AClickCutsSkippableSpeech) {
	const uint16 marker = addMarker(150);
	build({3});
	Compact *foster = scripted(3, marker);
	world.setWords(Sky::kCptTalkTable, {0});
	call(35, foster, 3, 100, 0);
	world.mouse->setClickPending();
	world.logic->runCycle();
	EXPECT_EQ(foster->logic, 1);
	EXPECT_EQ(world.c(Sky::kCptText1)->status, 0);
}

// ---- mcodes ----

TEST_F(LogicTest, ConversationLists) {
	build({});
	Compact *c = world.c(3);
	call(69, c); // fn_new_list
	call(70, c, 500, 600); // fn_ask_this
	call(70, c, 501, 601);
	EXPECT_EQ(world.var(53), 500u);
	EXPECT_EQ(world.var(54), 600u);
	EXPECT_EQ(world.var(55), 501u);
	EXPECT_EQ(world.var(56), 601u);
	for (int i = 0; i < 7; i++)
		call(70, c, 700 + i, 0);
	EXPECT_EQ(world.var(67), 705u);
	EXPECT_EQ(world.var(68), 0u);

	// The chooser with no lines goes on and leaves the flag set.
	call(69, c);
	EXPECT_TRUE(call(39, c));
	EXPECT_TRUE(SkyEngine::_systemVars.flags & Sky::kFlagChoosing);
	// With two lines: two text compacts, stippled, one above the other.
	call(70, c, 500, 600);
	call(70, c, 501, 601);
	EXPECT_FALSE(call(39, c));
	EXPECT_EQ(c->logic, 12);
	Compact *first = world.c(Sky::kCptText1), *second = world.c(Sky::kCptText1 + 1);
	EXPECT_EQ(first->yCoord, 136);
	EXPECT_EQ(second->yCoord, 148);
	EXPECT_EQ(first->xCoord, 128);
	EXPECT_EQ(first->getToFlag, 500);
	EXPECT_EQ(second->downFlag, 601);
	EXPECT_TRUE(first->status & Sky::kStatusMouse);
	const byte *pixels = (const byte *)SkyEngine::fetchItem(first->flag) + 22;
	EXPECT_EQ(pixels[0], 0);
	EXPECT_EQ(pixels[1], 1);
	EXPECT_EQ(pixels[320], 1) << "the next row starts the other way";
	EXPECT_EQ(pixels[321], 0);
}

TEST_F(LogicTest, QueriesAndObjectWords) {
	build({});
	Compact *c = world.c(3);
	world.c(110)->xCoord = 12;
	world.c(110)->yCoord = 34;
	world.c(110)->screen = 9;
	world.c(110)->place = 55;
	call(76, c, 110);
	EXPECT_EQ(world.var(0), 12u);
	call(77, c, 110);
	EXPECT_EQ(world.var(0), 34u);
	call(79, c, 110);
	EXPECT_EQ(world.var(0), 55u);
	call(72, c, 110, 9);
	EXPECT_EQ(world.var(0), 1u);
	call(72, c, 110, 8);
	EXPECT_EQ(world.var(0), 0u);
	call(80, c, 110);
	EXPECT_EQ(world.var(Sky::kVarPlayerX), 12u);
	EXPECT_EQ(world.var(Sky::kVarPlayerScreen), 9u);

	call(71, c, 0);
	EXPECT_EQ(world.var(Sky::kVarRnd), 0u);
	for (int i = 0; i < 200; i++) {
		call(71, c, 0xFFFFFFFF);
		EXPECT_LE(world.var(Sky::kVarRnd), 65536u);
	}

	// Layers, mouse and grid bits.
	world.c(110)->status = 0x47;
	call(52, c, 110);
	EXPECT_EQ(world.c(110)->status, 0x42);
	call(55, c, 110);
	EXPECT_EQ(world.c(110)->status, 0x44);
	call(57, c, 110);
	EXPECT_EQ(world.c(110)->status, 0x40);
	call(73, c, 110);
	EXPECT_EQ(world.c(110)->status, 0x50);
	call(75, c, 110);
	EXPECT_EQ(world.c(110)->status, 0x40);
	c->status = 0x41;
	call(59, c);
	EXPECT_EQ(c->status, 0xC1);
	call(56, c);
	EXPECT_EQ(c->status, 0xC0);

	// Size sets.
	call(67, c, 110, 2);
	EXPECT_EQ(world.c(110)->megaSet, 288);
	c->megaSet = 144;
	call(65, c);
	EXPECT_EQ(c->megaSet, 288);
	call(66, c);
	EXPECT_EQ(c->megaSet, 144);

	// Arrived / leaving count in a variable.
	call(22, c, 4 * 170);
	call(22, c, 4 * 170);
	EXPECT_EQ(world.var(170), 2u);
	EXPECT_EQ(c->leaving, 4 * 170);
	call(23, c);
	EXPECT_EQ(world.var(170), 1u);
	EXPECT_EQ(c->leaving, 0);
}

TEST_F(LogicTest, LevelsRequestsAndSyncs) {
	build({});
	Compact *c = world.c(3);
	c->mode = 0;
	world.c(110)->actionScript = 0x1234;
	EXPECT_FALSE(call(6, c, 110)); // fn_interact
	EXPECT_EQ(c->mode, 4);
	EXPECT_EQ(c->actionSub, 0x1234);
	EXPECT_EQ(c->actionSubOffset, 0);
	EXPECT_FALSE(call(7, c, 0x00050077)); // fn_start_sub
	EXPECT_EQ(c->mode, 8);
	EXPECT_EQ(c->getToSub, 0x77);
	EXPECT_EQ(c->getToSubOffset, 5);
	EXPECT_TRUE(call(9, c, 110, 0x00020033)); // fn_assign_base
	EXPECT_EQ(world.c(110)->baseSub, 0x33);
	EXPECT_EQ(world.c(110)->baseSubOffset, 2);
	EXPECT_EQ(world.c(110)->logic, 1);

	EXPECT_FALSE(call(46, c, 110, 0x99)); // fn_send_request
	world.logic->setCurrentCompact(world.c(110));
	EXPECT_FALSE(world.logic->callMcode(48, 0, 0, 0)); // fn_check_request
	EXPECT_EQ(world.c(110)->mode, 4);
	EXPECT_EQ(world.c(110)->actionSub, 0x99);
	EXPECT_TRUE(world.logic->callMcode(48, 0, 0, 0));

	c->sync = 5;
	EXPECT_TRUE(call(64, c)); // fn_await_sync: a sync is there
	c->sync = 0;
	EXPECT_FALSE(call(64, c));
	EXPECT_EQ(c->logic, 15);

	// fn_turn_to: the direction already faced, or no turn animation, goes on at once.
	c->megaSet0.turnTable = 312;
	c->dir = 2;
	EXPECT_TRUE(call(21, c, 2));
	EXPECT_TRUE(call(21, c, 1));
	EXPECT_EQ(c->dir, 1);
	world.w(312)[1 * 5 + 3] = 313;
	world.setWords(313, {40, 41, 0});
	EXPECT_FALSE(call(21, c, 3));
	EXPECT_EQ(c->logic, 7);
	EXPECT_EQ(c->frame, 40);
	EXPECT_EQ(c->dir, 3);

	// fn_face_id answers in getToFlag: the scripts compare it with dir and turn with
	// fn_turn_to, so dir keeps the old direction until the turn. dy counts from the bottom
	// of the other's hit box.
	world.c(111)->xCoord = 300;
	world.c(111)->yCoord = 200;
	world.c(111)->mouseRelY = -10;
	world.c(111)->mouseSizeY = 10;
	struct Face {
		uint16 x, y, dir;
	} faces[] = {{250, 200, 3}, {350, 200, 2}, {300, 150, 1}, {300, 260, 0}, {290, 260, 0}, {200, 205, 3}};
	for (const Face &f : faces) {
		c->xCoord = f.x;
		c->yCoord = f.y;
		c->dir = 4;
		c->getToFlag = 11072; // a stand frame left by a conversation
		EXPECT_TRUE(call(51, c, 111));
		EXPECT_EQ(c->getToFlag, f.dir) << f.x << "," << f.y;
		EXPECT_EQ(c->dir, 4) << f.x << "," << f.y;
	}
}

TEST_F(LogicTest, GetToTables) {
	build({});
	Compact *c = world.c(3);
	c->mode = 0;
	c->place = 120;
	world.c(120)->getToTable = 121;
	world.setWords(121, {5, 0x500, 6, 0x600, 7, 0x700});
	EXPECT_FALSE(call(19, c, 6, 3));
	EXPECT_EQ(c->upFlag, 3);
	EXPECT_EQ(c->mode, 4);
	EXPECT_EQ(c->actionSub, 0x600);
	// A target the table lacks: no level, the walk fails as one without a route, and the
	// script goes on after the call in the next cycle.
	c->downFlag = 0;
	EXPECT_FALSE(call(19, c, 99, 0));
	EXPECT_EQ(c->mode, 4);
	EXPECT_EQ(c->downFlag, 1);
	// Missing tables: warnings, the level stays open.
	c->place = 0;
	EXPECT_FALSE(call(19, c, 6, 0));
	EXPECT_EQ(c->mode, 8);
}

TEST_F(LogicTest, MenuBar) {
	build({});
	Compact *c = world.c(3);
	world.var(Sky::kVarScreen) = 7;
	world.var(Sky::kVarMenu) = 2;
	// Four objects in the 30 variables from 500 on.
	for (uint32 i = 0; i < 30; i++)
		world.var(500 + i) = 0;
	world.var(500) = 80;
	world.var(503) = 81;
	world.var(510) = 82;
	world.var(529) = 83;
	call(49, c, 500 * 4);
	EXPECT_EQ(world.var(Sky::kVarMenuLength), 4u);
	EXPECT_EQ(world.var(Sky::kVarScrollOffset), 0u);
	EXPECT_EQ(world.c(47)->status, 0x5A);
	EXPECT_EQ(world.c(83)->xCoord, 156 + 24 * 3);
	EXPECT_EQ(world.c(83)->yCoord, 136);
	EXPECT_EQ(world.c(51)->xCoord, 156 + 24 * 4) << "blank icons fill the bar";
	EXPECT_EQ(world.c(57)->xCoord, 156 + 24 * 10);
	EXPECT_EQ(world.c(57)->status, 0x5A);
	EXPECT_EQ(world.c(57)->screen, 7);

	// Fifteen objects scrolled too far: the offset comes back to show the last eleven.
	for (uint32 i = 0; i < 15; i++)
		world.var(500 + i) = 200 + i;
	world.var(529) = 0;
	world.var(Sky::kVarScrollOffset) = 10;
	world.var(Sky::kVarMenu) = 0;
	call(49, c, 500 * 4);
	EXPECT_EQ(world.var(Sky::kVarScrollOffset), 4u);
	EXPECT_EQ(world.c(203)->status, 0x40) << "scrolled out of view";
	EXPECT_EQ(world.c(204)->xCoord, 156);
	EXPECT_EQ(world.c(214)->xCoord, 156 + 240);
	EXPECT_EQ(world.c(214)->yCoord, 112);
}

TEST_F(LogicTest, ResetListsAndKilling) {
	build({});
	Compact *c = world.c(3);
	world.setWords(130, {14, 250, 2, 0x40, 112, 288, 0xFFFF});
	call(58, c, 110, 130);
	EXPECT_EQ(world.c(110)->xCoord, 250);
	EXPECT_EQ(world.c(110)->status, 0x40);
	EXPECT_EQ(world.c(110)->megaSet, 288);
	call(58, c, 110, 0);
	call(26, c, 0);
	call(26, c, 110);
	EXPECT_EQ(world.c(110)->status, 0);
}

TEST_F(LogicTest, TextMcodes) {
	build({});
	Compact *c = world.c(3);
	for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
		world.c(id)->status = 0;
	call(100, c, 558, 0, 215); // fn_print_credit
	EXPECT_EQ(world.var(0), (uint32)Sky::kCptText1);
	EXPECT_EQ(world.c(Sky::kCptText1)->yCoord, 211);
	EXPECT_EQ(world.c(Sky::kCptText1)->xCoord, 168);
	call(100, c, 559, 0, 215);
	EXPECT_EQ(world.c(Sky::kCptText1 + 1)->yCoord, 215);

	call(102, c, 3, 900, 0x8004); // fn_linc_text_module
	Compact *line = world.c(Sky::kCptText1 + 2);
	EXPECT_EQ(line->xCoord, 152);
	EXPECT_EQ(line->yCoord, 170 + 39);
	EXPECT_EQ(line->getToFlag, 900);
	EXPECT_EQ(world.var(646 + 4), 900u);
	call(102, c, 40, 901, 12);
	EXPECT_EQ(world.c(Sky::kCptText1 + 3)->xCoord, 40);
	EXPECT_EQ(world.c(Sky::kCptText1 + 3)->yCoord, 214);
	EXPECT_EQ(world.var(646 + 4), 900u);

	call(41, c); // fn_text_kill: only lines the mouse can see
	EXPECT_NE(world.c(Sky::kCptText1)->status, 0);
	world.c(Sky::kCptText1)->status |= Sky::kStatusMouse;
	call(41, c);
	EXPECT_EQ(world.c(Sky::kCptText1)->status, 0);
	call(103, c); // fn_text_kill2
	EXPECT_EQ(world.c(Sky::kCptText1 + 1)->status, 0);

	EXPECT_DEATH(call(104, c, 3), "Tried to set invalid font \\(3\\)");
}

TEST_F(LogicTest, SectionsAndMusic) {
	build({});
	Compact *c = world.c(3);
	call(93, c, 2); // fn_enter_section
	EXPECT_EQ(world.var(Sky::kVarCurSection), 2u);
	EXPECT_EQ(world.logic->currentSection(), 2u);
	EXPECT_EQ(world.music->currentSection(), 3);
	SkyEngine::_systemVars.currentMusic = 5;
	world.music->loadMusicSection(9);
	call(93, c, 2);
	EXPECT_EQ(SkyEngine::_systemVars.currentMusic, 0);
	EXPECT_EQ(world.music->currentSection(), 9) << "the same section is not loaded again";
	SkyEngine::_systemVars.flags |= Sky::kFlagGameRestored;
	call(93, c, 2);
	EXPECT_EQ(world.music->currentSection(), 3) << "unless a game was just restored";
	EXPECT_FALSE(SkyEngine::_systemVars.flags & Sky::kFlagGameRestored);

	SkyEngine::_systemVars.flags |= Sky::kFlagMusicOff;
	call(107, c, 0x23); // fn_start_music
	EXPECT_EQ(SkyEngine::_systemVars.currentMusic, 0x23);
	EXPECT_EQ(world.music->requestedMusic(), 0);
	SkyEngine::_systemVars.flags &= ~Sky::kFlagMusicOff;
	call(107, c, 0x23);
	EXPECT_EQ(world.music->requestedMusic(), 3);
	call(108, c);
	EXPECT_EQ(world.music->requestedMusic(), 0);
	EXPECT_EQ(SkyEngine::_systemVars.currentMusic, 0);

	EXPECT_FALSE(call(111, c)); // fn_quit_to_dos
	EXPECT_EQ(SkyEngine::_systemVars.quitGame, 1);
	call(98, c);
	EXPECT_EQ(SkyEngine::_systemVars.pastIntro, 1);
}

// The mcodes that set a field or two, each from a fresh world: what they leave and whether
// the script goes on.
TEST_F(LogicTest, CompactMcodes) {
	struct Case {
		const char *name;
		uint16 mcode;
		uint32 a, b, c;
		bool goesOn;
		std::function<void(World &, Compact *me, Compact *other)> check;
	};
	const Case cases[] = {
		{"fn_ar", 3, 100, 200, 0, false,
		 [](World &, Compact *me, Compact *) {
			 EXPECT_EQ(me->downFlag, 1);
			 EXPECT_EQ(me->routeTargetX, 100);
			 EXPECT_EQ(me->routeTargetY, 200);
			 EXPECT_EQ(me->logic, 2);
			 EXPECT_EQ(me->xCoord, 128) << "on the grid's multiples of 8";
			 EXPECT_EQ(me->yCoord, 200);
		 }},
		{"fn_ar_animate", 4, 0, 0, 0, false,
		 [](World &, Compact *me, Compact *) {
			 EXPECT_EQ(me->mood, 0);
			 EXPECT_EQ(me->logic, 3);
		 }},
		{"fn_they_start_sub", 8, 110, (6u << 16) | 400, 0, true,
		 [](World &, Compact *me, Compact *other) {
			 EXPECT_EQ(other->mode, 4);
			 EXPECT_EQ(other->actionSub, 400);
			 EXPECT_EQ(other->actionSubOffset, 6);
			 EXPECT_EQ(me->mode, 0);
		 }},
		{"fn_set_alternate", 24, 400, 0, 0, false,
		 [](World &, Compact *me, Compact *) {
			 EXPECT_EQ(me->alt, 400);
			 EXPECT_EQ(me->logic, 5);
		 }},
		{"fn_alt_set_alternate", 25, 110, 400, 0, false,
		 [](World &, Compact *me, Compact *other) {
			 EXPECT_EQ(other->alt, 400);
			 EXPECT_EQ(other->logic, 5);
			 EXPECT_EQ(me->logic, 1);
		 }},
		{"fn_set_stop", 31, 0, 0, 0, true,
		 [](World &w, Compact *, Compact *) { EXPECT_EQ(w.var(Sky::kVarMouseStop), 3u); }},
		{"fn_clear_stop", 32, 0, 0, 0, true,
		 [](World &w, Compact *, Compact *) { EXPECT_EQ(w.var(Sky::kVarMouseStop), 0u); }},
		{"fn_stop_mode", 42, 0, 0, 0, false, [](World &, Compact *me, Compact *) { EXPECT_EQ(me->logic, 11); }},
		{"fn_clear_request", 47, 110, 0, 0, true,
		 [](World &, Compact *me, Compact *other) {
			 EXPECT_EQ(other->request, 0);
			 EXPECT_EQ(me->request, 0);
		 }},
		{"fn_unhighlight", 50, 110, 0, 0, true,
		 [](World &, Compact *, Compact *other) {
			 EXPECT_EQ(other->frame, 6);
			 EXPECT_EQ(other->getToFlag, 0);
		 }},
		{"fn_new_background", 54, 110, 0, 0, true,
		 [](World &, Compact *, Compact *other) { EXPECT_EQ(other->status, 0x41) << "the other bits kept"; }},
		{"fn_change_name", 83, 110, 77, 0, true,
		 [](World &, Compact *, Compact *other) { EXPECT_EQ(other->cursorText, 77); }},
		{"fn_new_swing_seq of another sequence", 96, 50, 0, 0, true,
		 [](World &, Compact *me, Compact *) { EXPECT_EQ(me->logic, 1); }},
	};
	add(exit());
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		world.tearDown();
		build({});
		Compact *me = scripted(101, 0);
		me->xCoord = 133;
		me->yCoord = 207;
		me->mood = 5;
		Compact *other = world.c(110);
		other->frame = 7;
		other->getToFlag = 9;
		other->status = 0x46;
		other->request = 12;
		world.var(Sky::kVarMouseStop) = 2;
		EXPECT_EQ(call(t.mcode, me, t.a, t.b, t.c), t.goesOn);
		t.check(world, me, other);
	}
}

// fn_check_request takes a waiting request as a new level and stops the script; without one
// the script goes on.
TEST_F(LogicTest, CheckRequest) {
	add(exit());
	build({});
	Compact *me = scripted(101, 0);
	EXPECT_TRUE(call(48, me));
	EXPECT_EQ(me->mode, 0);
	me->request = 400;
	me->actionSubOffset = 8;
	EXPECT_FALSE(call(48, me));
	EXPECT_EQ(me->mode, 4);
	EXPECT_EQ(me->actionSub, 400);
	EXPECT_EQ(me->actionSubOffset, 0);
	EXPECT_EQ(me->request, 0);
}

// fn_eyeball looks Foster's position up in a table, four words a row from y 256 and one a
// column of 8 pixels from x 168; a position before the table reads 0.
TEST_F(LogicTest, EyeballTable) {
	build({});
	world.setWords(330, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
	Compact *foster = world.c(3);
	struct Case {
		uint16 x, y;
		uint32 result;
	} cases[] = {{168, 256, 5825}, {176, 256, 5826}, {168, 257, 5829}, {184, 258, 5835}, {168, 250, 5824}};
	for (const Case &t : cases) {
		foster->xCoord = t.x;
		foster->yCoord = t.y;
		EXPECT_TRUE(call(90, foster, 330));
		EXPECT_EQ(world.var(Sky::kVarResult), t.result) << t.x << "," << t.y;
	}
}

// The speak-and-wait pair: this compact listens (mode 10) to the target it names, which
// talks; the second adds twice the target's direction to the animation.
TEST_F(LogicTest, SpeakAndWait) {
	struct Case {
		uint16 mcode;
		uint32 anim;
		uint16 talkProg;
	} cases[] = {{37, 1, 331}, {38, 1, 333}, {38, 0, 330}};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.mcode);
		world.tearDown();
		build({});
		Compact *me = scripted(101, 0);
		Compact *foster = world.c(3);
		foster->screen = 0;
		foster->xCoord = 300;
		foster->yCoord = 250;
		foster->dir = 1;
		world.setWords(Sky::kCptTalkTable, {330, 331, 332, 333});
		for (uint16 p = 330; p <= 333; p++)
			world.setWords(p, {0x40, 99, 1, 1, 0});
		for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
			world.c(id)->status = 0;
		EXPECT_FALSE(call(t.mcode, me, 3, 100, t.anim));
		EXPECT_EQ(me->flag, 3);
		EXPECT_EQ(me->logic, 10);
		EXPECT_EQ(foster->logic, 9);
		EXPECT_EQ(foster->grafixProgId, t.talkProg);
		EXPECT_EQ(foster->speechTextId, Sky::kCptText1);
	}
}

// fn_highlight recolours the letters (pixels above 240) of the text sprite in the item's slot
// with ((pen - 11) XOR 1) + 241, kept to 8 bits.
TEST_F(LogicTest, HighlightRecoloursTheTextSprite) {
	build({});
	Compact *me = scripted(101, 0);
	world.c(110)->flag = 70;
	struct Case {
		uint32 pen;
		byte colour;
	} cases[] = {{11, 242}, {12, 241}, {14, 243}, {10, 239}};
	for (const Case &t : cases) {
		std::vector<byte> sprite = World::sprite(4, 1, {{241, 240, 255, 7}});
		World::setItem(70, sprite);
		EXPECT_TRUE(call(40, me, 110, t.pen));
		const byte *frame = (const byte *)SkyEngine::fetchItem(70) + 22;
		EXPECT_EQ(frame[0], t.colour) << t.pen;
		EXPECT_EQ(frame[1], 240) << "240 is no letter";
		EXPECT_EQ(frame[2], t.colour);
		EXPECT_EQ(frame[3], 7);
	}
}

// fn_text_module: a text made with the module's width and logic, placed where the module
// says, its compact in the result.
TEST_F(LogicTest, TextModulePlacesTheText) {
	build({});
	Compact *me = scripted(101, 0);
	for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
		world.c(id)->status = 0;
	world.setWords(330, {0, 200, 8, 40, 60});
	EXPECT_TRUE(call(82, me, 330, 558));
	EXPECT_EQ(world.var(Sky::kVarResult), (uint32)Sky::kCptText1);
	Compact *text = world.c(Sky::kCptText1);
	EXPECT_EQ(text->xCoord, 40);
	EXPECT_EQ(text->yCoord, 60);
	EXPECT_EQ(text->logic, 8);
	EXPECT_EQ(text->status, 0x4A);
}

// The fades through their mcodes: down to black, and up to a palette compact that becomes
// the current palette.
TEST_F(LogicTest, FadeMcodes) {
	build({});
	Compact *me = scripted(101, 0);
	std::vector<byte> pal(768, 40);
	world.screen->setPaletteData(pal.data());
	uint32 before = world.system.millis;
	EXPECT_TRUE(call(109, me, 0));
	EXPECT_EQ(world.system.millis - before, 640u);
	EXPECT_EQ(world.system.palette[100 * 4], 0);
	world.setWords(310, {0x3F3F});
	EXPECT_TRUE(call(110, me, 310, 0));
	EXPECT_EQ(SkyEngine::_systemVars.currentPalette, 310u);
	EXPECT_EQ(world.system.palette[0], 255);
	EXPECT_EQ(world.system.palette[2], 0);
}

// fn_look_at shows a text at x 168 and the given y, then holds the game with the pointer
// locked until the left button is let go, and takes the text away.
TEST_F(LogicTest, LookAtWaitsForTheRelease) {
	build({});
	Compact *me = scripted(101, 0);
	for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
		world.c(id)->status = 0;
	Compact *text = world.c(Sky::kCptText1);
	// The press that made the look is held.
	world.mouse->setButton(2);
	const uint32 start = world.system.millis;
	bool lockedWhileShown = false;
	uint16 shownX = 0, shownY = 0;
	world.system.afterTick = [&]() {
		if (world.system.millis - start < 200)
			return;
		lockedWhileShown = (SkyEngine::_systemVars.flags & Sky::kFlagMouseLocked) != 0;
		shownX = text->xCoord;
		shownY = text->yCoord;
		world.system.pushMouse(OSystem::kEventLButtonDown, 10, 10);
		world.system.pushMouse(OSystem::kEventLButtonUp, 10, 10);
		world.system.afterTick = nullptr;
	};
	EXPECT_TRUE(call(101, me, 558, 0, 220));
	world.system.afterTick = nullptr;
	EXPECT_GE(world.system.millis - start, 200u) << "it waited for the release";
	EXPECT_TRUE(lockedWhileShown);
	EXPECT_EQ(shownX, 168);
	EXPECT_EQ(shownY, 220);
	EXPECT_FALSE(SkyEngine::_systemVars.flags & Sky::kFlagMouseLocked);
	EXPECT_EQ(text->status, 0) << "the text is gone";

	// The release came before the look: nothing to wait for.
	const uint32 again = world.system.millis;
	world.var(Sky::kVarGetOff) = 0;
	world.mouse->setButton(2);
	world.mouse->leftButtonUp();
	EXPECT_TRUE(call(101, me, 558, 0, 220));
	EXPECT_EQ(world.system.millis, again);
	EXPECT_EQ(text->status, 0);
}

TEST_F(LogicTest, EveryMcodeHasItsName) {
	EXPECT_STREQ(Sky::Logic::mcodeName(0), "fn_cache_chip");
	EXPECT_STREQ(Sky::Logic::mcodeName(57), "fn_no_sprites_a6");
	EXPECT_STREQ(Sky::Logic::mcodeName(114), "fn_printf");
	EXPECT_STREQ(Sky::Logic::logicModeName(16), "Logic::simple_anim");
	EXPECT_STREQ(Sky::Logic::scriptCommandName(19), "script_exit");
	EXPECT_EQ(Sky::Logic::scriptCommandOperands(11), 2u);
}

} // End of anonymous namespace
