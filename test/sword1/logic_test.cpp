// Sword1 logic: the cycle over live sections, the logic modes, script levels, events, objects
// and texts, and the mcode functions.
#include "world.h"

#include "common/debug.h"
#include "sword1/eventman.h"
#include "sword1/router.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Sword1Data;

namespace {

using Sword1::Object;

// A game whose section 1 holds the given module and objects (after the floor).
struct LogicWorld {
	// Builds the world in the order the engine needs: the game data first, then section 1 made
	// live, then its screen named and entered, so that a first cycle finds running objects and a
	// room to draw into.
	LogicWorld(const ScriptModule &module, const std::vector<ObjectRecord> &objects) : game(standardGame()) {
		game.room1 = module;
		// Keeps object 0, the floor, and drops whatever else the standard room holds, so the
		// objects given get fixed ids: the first is 0x10001, the second 0x10002, and so on.
		game.room1Objects.resize(1);
		for (const ObjectRecord &o : objects)
			game.room1Objects.push_back(o);
		world.reset(new Sword1Test::World(game));
		// A section runs only while it counts a character inside it; without this the objects'
		// scripts would not be run by cycles().
		world->objMan->megaEntering(1);
		world->var(Sword1::SHOWN_SCREEN) = 1;
		world->screen->enterRoom(1);
	}
	// The room is left while the world still stands; the members are destroyed only after this
	// body has run.
	~LogicWorld() {
		world->screen->leaveRoom();
	}
	// One cycle is a pass over the objects followed by drawing. Both are needed: tests that look
	// at the room buffer read it after buildFrame().
	void cycles(int n) {
		for (int i = 0; i < n; i++) {
			world->logic->engine();
			world->screen->buildFrame();
		}
	}
	// An object id carries its section in the upper 16 bits and its index in the lower ones, so
	// obj(2) is 0x10002, or 131074 less 65536 in the decimal messages.
	Object *obj(int index) { return world->object(0x10000 | index); }
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
};

// An object with a script of section 1 as its base script. The script number is independent of the
// object's own index, so the tests number both alike only for ease of reading.
ObjectRecord runs(int script) {
	return scriptedObject(0x10000 | script, 2);
}

// The scripts here end in a loop round fnQuit. The call ends the object's turn for the cycle, and
// the jump back keeps the base script from running out, which would stop the engine. With fnPause
// 3, cycles one to three leave variable 600 at 0 and the fourth sets it.
TEST(Sword1LogicTest, APausedObjectResumesInTheFourthCycle) {
	ScriptModule m;
	m.script(0).end();
	m.script(1).call("fnPause", {3}).push(1).popVar(600).label("w").call("fnQuit").skip("w");
	LogicWorld w(m, {runs(1)});
	w.cycles(3);
	EXPECT_EQ(w.world->var(600), 0);
	w.cycles(1);
	EXPECT_EQ(w.world->var(600), 1);
}

// The script trace: each cycle and script start at level 8, each operator and mcode at 9.
TEST(Sword1LogicTest, TheScriptTraceAtLevelsEightAndNine) {
	ScriptModule m;
	m.script(0).end();
	m.script(1).push(7).popVar(600).label("w").call("fnQuit").skip("w");
	LogicWorld w(m, {runs(1)});
	// The debug level is global, so it is put back right after each captured cycle, before any
	// check can print or fail.
	const int old = gDebugLevel;
	// The order of the cases matters: the push of 7 runs only in the first cycle, after which the
	// script just circles round fnQuit. Level 9 must therefore come first for the IT_PUSH line to
	// be seen.
	struct Case {
		int level;
		bool cycle, operators;
	} cases[] = {{9, true, true}, {8, true, false}, {7, false, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.level);
		gDebugLevel = c.level;
		testing::internal::CaptureStdout();
		w.cycles(1);
		const std::string out = testing::internal::GetCapturedStdout();
		gDebugLevel = old;
		EXPECT_EQ(c.cycle, out.find("Next logic cycle") != std::string::npos) << out;
		EXPECT_EQ(c.cycle, out.find("Interpreting ") != std::string::npos) << out;
		EXPECT_EQ(c.operators, out.find("mcode: fnQuit") != std::string::npos) << out;
		if (c.level == 9)
			EXPECT_NE(std::string::npos, out.find("IT_PUSH: 7")) << out;
	}
}

// Script 1 starts 2, which starts 3. Each one that ends drops the object a level and the one below
// goes on after its call, so a single cycle sets 603, then 602, then 601. The stored level counts
// from 0, hence 0 at the end.
TEST(Sword1LogicTest, AScriptEndingAtLevelTwoContinuesLevelOneInTheSameCycle) {
	ScriptModule m;
	m.script(0).end();
	m.script(1).call("fnSubScript", {0x10002}).push(1).popVar(601).label("w").call("fnQuit").skip("w");
	m.script(2).call("fnSubScript", {0x10003}).push(1).popVar(602).end();
	m.script(3).push(1).popVar(603).end();
	LogicWorld w(m, {runs(1)});
	w.cycles(1);
	EXPECT_EQ(w.world->var(603), 1);
	EXPECT_EQ(w.world->var(602), 1);
	EXPECT_EQ(w.world->var(601), 1);
	EXPECT_EQ(w.obj(1)->get(Sword1::kObjTreeLevel), 0);
}

// Script 1 starts itself again, so it would climb without end. The stored levels run from 0 to 4:
// an object placed at 4 fails on its first call, one placed at 3 climbs to 4 and fails there.
TEST(Sword1LogicTest, ScriptLevelsStopAtFour) {
	ScriptModule m;
	m.script(0).end();
	m.script(1).call("fnSubScript", {0x10001});
	for (int level : {3, 4}) {
		ObjectRecord o = runs(1);
		// An object placed at a level by hand needs both that level's script id and its position;
		// the position is given as the id itself, which starts the script at its beginning.
		o.w[kTreeLevel] = level;
		o.w[kTreeIds + level] = 0x10001;
		o.w[kTreePcs + level] = 0x10001;
		LogicWorld w(m, {o});
		if (level == 4) {
			EXPECT_DEATH(w.cycles(1), "Compact 65537: script level exceeded in fnSubScript.");
		} else {
			// Level 4 runs the same script, which then asks for a fifth level.
			EXPECT_DEATH(w.cycles(1), "Compact 65537: script level exceeded");
		}
	}
}

// Level 0 has nothing below it to return to, so a base script that ends is fatal. The id 65537 in
// the message is 0x10001, here both the script's number and the object's.
TEST(Sword1LogicTest, ABaseScriptThatEndsStops) {
	ScriptModule m;
	m.script(0).end();
	m.script(1).end();
	LogicWorld w(m, {runs(1)});
	EXPECT_DEATH(w.cycles(1), "ScriptManager: basescript 65537 for cpt 65537 ended!");
}

TEST(Sword1LogicTest, IllegalModesStop) {
	ScriptModule m;
	m.script(0).end();
	for (int32_t mode : {3, 17, -1}) {
		ObjectRecord o = runs(1);
		o.w[kLogic] = mode;
		LogicWorld w(m, {o});
		char message[64];
		// The mode is printed as unsigned hexadecimal: 17 reads 11 and -1 reads FFFFFFFF. The
		// object id stays decimal.
		snprintf(message, sizeof(message), "compact 65537's logic == %X!", (uint32_t)mode);
		EXPECT_DEATH(w.cycles(1), message);
	}
}

// Objects run in index order, so the value object 1 sends is already there when object 2 reaches
// fnWaitSync, and that script passes without losing a cycle. After object 2's turn its sync is
// back to 0, so an old value cannot satisfy a later wait.
TEST(Sword1LogicTest, SyncIsSeenLaterInTheCycleAndClearedAfterEachObject) {
	ScriptModule m;
	m.script(0).end();
	m.script(1).call("fnSendSync", {0x10002, 5}).label("w").call("fnQuit").skip("w");
	m.script(2).call("fnWaitSync").push(1).popVar(600).label("w2").call("fnQuit").skip("w2");
	LogicWorld w(m, {runs(1), runs(2)});
	w.cycles(1);
	EXPECT_EQ(w.world->var(600), 1);
	EXPECT_EQ(w.obj(2)->get(Sword1::kObjSync), 0);
}

TEST(Sword1LogicTest, EventsReachListenersWithinTheirDelay) {
	ScriptModule m;
	m.script(0).end();
	// Object 1 posts event 77 with delay 1 (and 78 twice with delay 5); objects 2 and 3 listen.
	m.script(1).call("fnIssueEvent", {77, 1}).call("fnIssueEvent", {78, 5}).call("fnIssueEvent", {78, 5})
	    .label("w").call("fnQuit").skip("w");
	// The two handlers count their runs instead of setting a flag, which lets the test tell one
	// start from two.
	m.script(4).pushVar(600).push(1).op("IT_PLUS").popVar(600).end();
	m.script(5).pushVar(601).push(1).op("IT_PLUS").popVar(601).end();
	m.script(6).label("w6").call("fnQuit").skip("w6");
	ObjectRecord listener = runs(6);
	listener.w[kStatus] = 2 | 4;
	listener.w[kLogic] = 0;
	// The event list is made of pairs, an event number followed by the script it starts: 77 starts
	// script 4, which counts in variable 600, and 78 starts script 5, which counts in 601.
	listener.w[kEventList] = 77;
	listener.w[kEventList + 1] = 0x10004;
	listener.w[kEventList + 2] = 78;
	listener.w[kEventList + 3] = 0x10005;
	LogicWorld w(m, {runs(1), listener});
	w.cycles(1);
	EXPECT_EQ(w.world->var(600), 1) << "delay 1: taken in the cycle it was posted, by an object after the poster";
	EXPECT_EQ(w.world->var(601), 2) << "two waiting events start two levels";
	// Taking an event frees its slot, so 78 is gone after this cycle although it was posted with a
	// delay of 5.
	EXPECT_FALSE(w.world->logic->eventMan()->eventValid(78));
}

// Works on a bare EventManager with no game loaded: posting takes a null object here, and the
// checks need only an object's own fields.
TEST(Sword1EventTest, SlotsAndChecks) {
	Sword1::EventManager events;
	// Every slot gets a different number, and no cycle runs to age them, so the table is exactly
	// full when event 200 is posted.
	for (int i = 0; i < Sword1::EventManager::kTotalEventSlots; i++)
		events.fnIssueEvent(0, 100 + i, 3);
	EXPECT_DEATH(events.fnIssueEvent(0, 200, 3), "EventManager ran out of event slots!");
	Object cpt;
	// An all-zero object listens to no event and stands at script level 0, the state both halves
	// of this test start from.
	memset(&cpt, 0, sizeof(cpt));
	cpt.set(Sword1::kObjLogic, Sword1::kLogicIdle);
	EXPECT_EQ(events.fnCheckForEvent(&cpt, 1, 0), 1) << "nothing waits for it";
	EXPECT_EQ(cpt.get(Sword1::kObjLogic), Sword1::kLogicIdle);
	// With a wait of 4 and no matching event the result turns from 1 to 0 and the object is put
	// into the waiting mode; with a wait of 0 its mode was left alone.
	EXPECT_EQ(events.fnCheckForEvent(&cpt, 1, 4), 0);
	EXPECT_EQ(cpt.get(Sword1::kObjLogic), Sword1::kLogicPauseForEvent);
	// Each matching slot raises the level: a sixth level stops as fnSubScript does.
	Sword1::EventManager crowd;
	// Six posts of the same event take six slots. Starting from level 0 they would carry the
	// object past level 4, the highest there is.
	for (int i = 0; i < 6; i++)
		crowd.fnIssueEvent(0, 9, 2);
	cpt.set(Sword1::kObjEventList, 9);
	cpt.set(Sword1::kObjEventList + 1, 0x10004);
	EXPECT_DEATH(crowd.checkForEvent(&cpt, 1234), "Compact 1234: script level exceeded in fnSubScript.");
}

TEST(Sword1LogicTest, WalkingStopsAtTheEndAndKeepsInsideTheRoute) {
	ScriptModule m;
	m.script(0).end();
	m.script(1).label("w").call("fnQuit").skip("w");
	ObjectRecord walker = runs(1);
	walker.mega = true;
	walker.w[kType] = 5;
	walker.w[kLogic] = 2;
	walker.w[kWalkResource] = 0x04080000;
	LogicWorld w(m, {walker});
	// The route is a view into the object's own data, so what is set here, and again further down,
	// is what the engine reads when it walks the object.
	Sword1::Route route = w.world->objMan->fetchRoute(w.obj(1), 0x10001);
	for (int i = 0; i < 3; i++) {
		route.set(i, Sword1::kWalkFrame, i);
		route.set(i, Sword1::kWalkX, 200 + 10 * i);
		route.set(i, Sword1::kWalkY, 300);
		route.set(i, Sword1::kWalkDir, 2);
	}
	route.set(3, Sword1::kWalkFrame, Sword1::kWalkEnd);
	// Each cycle takes one entry: x is 200, then 210, then 220. The third cycle also sees the end
	// marker in the next entry and hands the object back to its script.
	w.cycles(3);
	EXPECT_EQ(w.obj(1)->get(Sword1::kObjXcoord), 220);
	EXPECT_EQ(w.obj(1)->get(Sword1::kObjLogic), Sword1::kLogicScript);
	// A walk position past the route stops naming the object.
	w.obj(1)->set(Sword1::kObjLogic, Sword1::kLogicWalk);
	// The route's entries are numbered 0 to 599, so 600 is the first position outside. The death
	// check runs in a child process, so in this one the object still has its walk mode when the
	// position is moved back to 599.
	w.obj(1)->set(Sword1::kObjWalkPc, 600);
	EXPECT_DEATH(w.cycles(1), "compact 65537: walk position 600 outside its 600-entry route");
	// The last entry of a route without an end marker ends the walk.
	w.obj(1)->set(Sword1::kObjWalkPc, 599);
	// Entry 599 gets an ordinary frame number so that no end marker stops the walk; it has to end
	// because there is no entry 600 to look at.
	route.set(599, Sword1::kWalkFrame, 1);
	w.cycles(1);
	EXPECT_EQ(w.obj(1)->get(Sword1::kObjLogic), Sword1::kLogicScript);
}

TEST(Sword1LogicTest, ThePlayerStopsAtOnceOnWalkingThree) {
	ScriptModule m;
	m.script(0).end();
	GameFolder game = standardGame();
	Sword1Test::World world(game);
	world.var(Sword1::SHOWN_SCREEN) = 1;
	Object *player = world.object(Sword1::kPlayerId);
	Sword1::Route route = world.objMan->fetchRoute(player, Sword1::kPlayerId);
	route.set(0, Sword1::kWalkFrame, 5);
	route.set(0, Sword1::kWalkX, 400);
	route.set(0, Sword1::kWalkY, 350);
	route.set(0, Sword1::kWalkDir, 4);
	route.set(1, Sword1::kWalkFrame, 6);
	player->set(Sword1::kObjLogic, Sword1::kLogicWalk);
	player->set(Sword1::kObjWalkPc, 0);
	player->set(Sword1::kObjScreen, 0);
	// The value 3 asks for an immediate stop. One cycle is enough to turn the player to a standing
	// frame, here 4 + 96 = 100, clear the request and write an end marker over entry 1, so that
	// frame 6 is never reached.
	world.var(Sword1::PLAYER_WALKING) = 3;
	world.logic->engine();
	EXPECT_EQ(player->get(Sword1::kObjFrame), 4 + 96) << "the standing frame of its direction";
	EXPECT_EQ(player->get(Sword1::kObjXcoord), 400) << "the first entry has none before it";
	EXPECT_EQ(world.var(Sword1::PLAYER_WALKING), 0);
	EXPECT_EQ(route.get(1, Sword1::kWalkFrame), Sword1::kWalkEnd);
}

TEST(Sword1LogicTest, ObjectsOffTheShownScreenRunButAreNotDrawn) {
	ScriptModule m;
	m.script(0).end();
	// The count is raised before the loop, so it stays 1 over the two cycles. That it is not 0
	// shows the script ran although the object is on screen 5 and screen 1 is shown.
	m.script(1).pushVar(600).push(1).op("IT_PLUS").popVar(600).label("w").call("fnQuit").skip("w");
	ObjectRecord o = runs(1);
	o.w[kStatus] = 2 | 8;
	o.w[kScreen] = 5;
	o.w[kResource] = 0x06010010;
	// Room positions start at 128, so an object at 128, 128 has its top left pixel at the very
	// start of the room buffer, where the checks look for the sprite's colour 200.
	o.w[kAnimX] = 128;
	o.w[kAnimY] = 128;
	LogicWorld w(m, {o});
	w.cycles(2);
	EXPECT_EQ(w.world->var(600), 1);
	EXPECT_NE(w.world->screen->roomBuffer()[0], 200) << "not drawn";
	// Only the screen number changes, so the pixel that now turns 200 is due to that alone.
	w.obj(1)->set(Sword1::kObjScreen, 1);
	w.cycles(1);
	EXPECT_EQ(w.world->screen->roomBuffer()[0], 200);
}

TEST(Sword1LogicTest, StartPositionsOutsideTheTableAreNotSupported) {
	GameFolder game = standardGame();
	Sword1Test::World world(game);
	for (int position : {6, 9, 28, 64, 79, 81, 86, 87, 955, 963})
		EXPECT_DEATH(world.logic->startInSection(position),
		             "Starting in Section " + std::to_string(position) + " is not supported")
		    << position;
	// The refused positions ran in child processes, so this world has not been started yet.
	// START_PLACE 0x10000 is object 0 of section 1, the floor.
	world.logic->startInSection(1);
	EXPECT_EQ(world.var(Sword1::START_X), 481);
	EXPECT_EQ(world.var(Sword1::START_Y), 413);
	EXPECT_EQ(world.var(Sword1::START_DIR), 4);
	EXPECT_EQ(world.var(Sword1::START_PLACE), 0x10000);
	EXPECT_EQ(world.var(895), 0x2010001);
	EXPECT_EQ(world.var(Sword1::PLAYER_SCREEN), 1);
	EXPECT_TRUE(world.objMan->sectionAlive(1));
}

// Start positions 2 to 80 that have a script enter their section; 956 to 962 enter section
// position - 900 and run common script 87 as well (variable 144 = 2, pocket object 24 out, 8 in).
TEST(Sword1LogicTest, StartPositionsEnterTheirSections) {
	struct Case {
		int position, section;
		bool common;
	} cases[] = {{2, 2, false}, {12, 12, false}, {17, 17, false}, {45, 45, false}, {73, 73, false},
	             {80, 80, false}, {960, 60, true}, {956, 56, true}, {962, 62, true}};
	for (const Case &c : cases) {
		// Starting changes script variables and opens a section, so each case gets a new world;
		// otherwise the flags of one start would show in the next.
		GameFolder game = standardGame();
		// Each section's object list, at its place in the sections' table.
		game.res.add(id(2, 3, 1), objectList({}));
		game.res.add(id(2, 4, 3), objectList({}));
		game.res.add(id(2, 4, 8), objectList({}));
		game.res.add(id(2, 9, 0), objectList({}));
		game.res.add(id(2, 11, 2), objectList({}));
		game.res.add(id(2, 2, 0), objectList({}));
		game.res.add(id(2, 8, 0), objectList({}));
		game.res.add(id(2, 8, 4), objectList({}));
		game.res.add(id(2, 8, 6), objectList({}));
		Sword1Test::World world(game);
		// Pocket flags count from object 1, so object 24 lies at offset 23 and object 8 at offset
		// 7. Flag 24 is set beforehand so that its removal by the common script can be seen, and
		// its survival in the other cases too.
		world.var(Sword1::POCKET_1 + 23) = 1;
		world.logic->startInSection(c.position);
		EXPECT_EQ(world.var(Sword1::PLAYER_SCREEN), c.section) << c.position;
		EXPECT_TRUE(world.objMan->sectionAlive(c.section)) << c.position;
		EXPECT_EQ(world.var(895), 0x2010001) << c.position;
		EXPECT_EQ(world.var(Sword1::START_PLACE), 0) << c.position << ": no place is given";
		EXPECT_EQ(world.var(144), c.common ? 2 : 0) << c.position;
		EXPECT_EQ(world.var(Sword1::POCKET_1 + 23), c.common ? 0 : 1) << c.position;
		EXPECT_EQ(world.var(Sword1::POCKET_1 + 7), c.common ? 1 : 0) << c.position;
	}
}

TEST(Sword1LogicTest, InitialVariables) {
	GameFolder game = standardGame();
	Sword1Test::World world(game);
	// Pairs of variable number and value, read before any cycle has run; variable 56 stands for
	// those that start at 0.
	const std::pair<int, int32_t> expected[] = {{42, 448}, {43, 378}, {988, 2}, {1058, 1}, {1101, 44}, {1102, 48},
	                                            {1108, 54}, {1109, 56}, {1122, 69}, {1123, 71}, {1126, 74}, {56, 0}};
	for (const auto &e : expected)
		EXPECT_EQ(world.var(e.first), e.second) << e.first;
}

// ---- objects and texts ----

TEST(Sword1ObjectTest, SectionsOpenAndCloseWithTheirCharacters) {
	GameFolder game = standardGame();
	Sword1Test::World world(game);
	Sword1::ObjectMan &om = *world.objMan;
	EXPECT_TRUE(om.sectionAlive(128));
	EXPECT_FALSE(om.sectionAlive(1));
	// Sections count the characters in them. Two enter, so the first leaving keeps section 1 open
	// and the second closes it; one more leaving would take the count below 0 and stops.
	om.megaEntering(1);
	om.megaEntering(1);
	om.megaLeaving(1, 0x10001);
	EXPECT_TRUE(om.sectionAlive(1));
	om.megaLeaving(1, 0x10001);
	EXPECT_FALSE(om.sectionAlive(1));
	EXPECT_DEATH(om.fetchObject(0x10000), "fetchObject: section 1 is not open!");
	EXPECT_DEATH(om.megaLeaving(1, 5), "mega 5 is leaving empty section 1");
	// The player leaving leaves the list open until the main loop closes it.
	om.megaEntering(1);
	om.megaLeaving(1, Sword1::kPlayerId);
	EXPECT_EQ(om.fetchObject(0x10001)->get(Sword1::kObjResource), 0x06010010);
	om.closeSection(1);
	EXPECT_DEATH(om.fetchObject(0x10001), "section 1 is not open");
	// The section is the id divided by 65536: 0x800005 is object 5 of section 128, and 0x1000000
	// would be section 256. The first is refused for its index, the second for its section.
	EXPECT_DEATH(om.fetchObject(0x800005), "object 8388613 \\(00800005\\): section 128 holds only 1 objects");
	EXPECT_DEATH(om.fetchObject(0x1000000), "names section 256, past the 150 sections");
}

TEST(Sword1ObjectTest, DamagedObjectListsStop) {
	GameFolder game = standardGame();
	Bytes list = objectList({ObjectRecord()});
	set32(list, 24, 90); // the record's offset: past the end
	// This resource is the object list of section 2, which is why entering section 2 and fetching
	// 0x20000 meets the damaged offset.
	game.res.add(id(2, 3, 1), list);
	Sword1Test::World world(game);
	world.objMan->megaEntering(2);
	EXPECT_DEATH(world.objMan->fetchObject(0x20000), "object 131072 \\(00020000\\) at offset 90 lies outside");
	// A route must lie in the list too.
	EXPECT_DEATH(world.objMan->fetchRoute(world.object(0x950000), 0x950000), "its walk route runs past");
}

TEST(Sword1ObjectTest, TextsByNumberWithTheirFallbacks) {
	GameFolder game = standardGame();
	// In these resource ids the second number is the language and the third the section, so the
	// same text id leads to different resources when the language changes.
	game.res.add(id(3, 0, 1), textResource({"zero", "", "two"})); // section 1, English
	game.res.add(id(3, 2, 1), textResource({"null"}));            // German
	Bytes open = textResource({"abc"});
	open.pop_back(); // no terminator
	game.res.add(id(3, 0, 2), open);                              // section 2
	Sword1Test::World world(game);
	Sword1::ObjectMan &om = *world.objMan;
	struct Case {
		uint32_t textId;
		const char *text;
		const char *warning;
	};
	// A number past the end falls back to text 0 of the section, while an empty or unterminated
	// text gives the fixed error string. Either way a usable string comes back, and the reason
	// goes to the error output.
	const Case cases[] = {
		{0x10000, "zero", nullptr},
		{0x10002, "two", nullptr},
		{0x10007, "zero", "lockText(7): only 3 texts in file"},
		{0x10001, "Error: Text not found.", "text number has no text lines"},
		{0x20000, "Error: Text not found.", "runs past its resource"},
	};
	for (const Case &c : cases) {
		testing::internal::CaptureStderr();
		EXPECT_STREQ(om.lockText(c.textId), c.text);
		const std::string err = testing::internal::GetCapturedStderr();
		if (c.warning) {
			EXPECT_NE(err.find(c.warning), std::string::npos) << err;
		}
		// Each lockText is paired with an unlockText, on the fallback paths as well.
		om.unlockText(c.textId);
	}
	EXPECT_TRUE(om.textLineExists(0x10002));
	EXPECT_FALSE(om.textLineExists(0x10001));
	EXPECT_FALSE(om.textLineExists(0x10009));
	EXPECT_FALSE(om.textLineExists(0x80000)) << "section 8 has no texts";
	// The last number is one less than the count: three texts are numbered 0 to 2.
	EXPECT_EQ(om.lastTextNumber(1), 2u);
	Sword1::SwordEngine::_systemVars.language = 2;
	EXPECT_STREQ(om.lockText(0x10000), "null");
	om.unlockText(0x10000);
	// The language is a static shared by the whole test program. It is put back, after the German
	// text has been unlocked under the language it was locked in, or later tests would look for
	// German texts.
	Sword1::SwordEngine::_systemVars.language = 0;
}

TEST(Sword1ObjectTest, LiveListsSaveAndLoad) {
	GameFolder game = standardGame();
	Sword1Test::World world(game);
	// One 16 bit count for each of the 150 sections. Loading replaces the counts instead of adding
	// to them, so section 1 goes dead at 0 and section 2 comes alive at 3 with nobody having
	// entered it.
	uint16_t live[150];
	world.objMan->megaEntering(1);
	world.objMan->saveLiveList(live);
	EXPECT_EQ(live[1], 1);
	EXPECT_EQ(live[128], 1);
	live[1] = 0;
	live[2] = 3;
	world.objMan->loadLiveList(live);
	EXPECT_FALSE(world.objMan->sectionAlive(1));
	EXPECT_TRUE(world.objMan->sectionAlive(2));
}

// ---- mcode functions ----

TEST(Sword1McodeTest, TheTableHoldsTheHundredFunctionsInOrder) {
	// Test scripts look functions up by name and get a number; the engine uses its number as an
	// index. A shifted table would make a script call a different function without any error.
	for (int i = 0; i < Sword1::Logic::kMcodeCount; i++)
		EXPECT_EQ(ScriptModule::mcodeNumber(Sword1::Logic::kMcodeNames[i]), i) << Sword1::Logic::kMcodeNames[i];
}

TEST(Sword1McodeTest, PocketFlagsOnlyForObjectsOneToFiftyTwo) {
	ScriptModule m;
	m.script(0).end();
	// Object n has its flag at POCKET_1 + n - 1, so 1 and 52 are the two ends of the range and 53
	// and 0 the first numbers outside. Removing 52 again must bring offset 51 back to 0.
	m.script(1).call("fnAddObject", {1}).call("fnAddObject", {52}).call("fnAddObject", {53}).call("fnAddObject", {0})
	    .call("fnRemoveObject", {52}).call("fnRemoveObject", {-4}).label("w").call("fnQuit").skip("w");
	LogicWorld w(m, {runs(1)});
	w.world->var(1126) = 74;
	testing::internal::CaptureStderr();
	w.cycles(1);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("fnAddObject: object number 53 outside 1-52"), std::string::npos);
	EXPECT_EQ(w.world->var(Sword1::POCKET_1), 1);
	EXPECT_EQ(w.world->var(Sword1::POCKET_1 + 51), 0);
	EXPECT_EQ(w.world->var(1126), 74) << "object 0 would write the variable before the flags";
}

TEST(Sword1McodeTest, TimingStandingAndScriptControl) {
	ScriptModule m;
	m.script(0).end();
	m.script(1).call("fnPauseSeconds", {2}).label("w").call("fnQuit").skip("w");
	// Direction 8 keeps the way the object already faces, so facing 6 gives frame 6 + 96 = 102.
	// Direction 9 only warns; the script goes on and the frame and direction stay.
	m.script(2).call("fnStand", {8}).call("fnStand", {9}).push(1).popVar(600).label("w2").call("fnQuit").skip("w2");
	// CURRENT_MUSIC is copied to 601 between the calls, because the last one overwrites it: 21 is
	// remembered as it loops, then 22, which does not, sets 0.
	m.script(3).call("fnPlayMusic", {20, 0}).call("fnPlayMusic", {21, 1}).pushVar(Sword1::CURRENT_MUSIC).popVar(601)
	    .call("fnPlayMusic", {22, 0}).label("w3").call("fnQuit").skip("w3");
	ObjectRecord stander = runs(2);
	stander.w[kDir] = 6;
	stander.w[kWalkResource] = 0x04080000;
	LogicWorld w(m, {runs(1), stander, runs(3)});
	testing::internal::CaptureStderr();
	w.cycles(1);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("fnStand:: invalid direction 9"), std::string::npos);
	EXPECT_EQ(w.obj(1)->get(Sword1::kObjPause), 23) << "24 frames, one of them taken in this cycle";
	EXPECT_EQ(w.obj(2)->get(Sword1::kObjFrame), 6 + 96);
	EXPECT_EQ(w.obj(2)->get(Sword1::kObjDir), 6);
	EXPECT_EQ(w.world->var(600), 1);
	EXPECT_EQ(w.world->var(601), 21);
	EXPECT_EQ(w.world->var(Sword1::CURRENT_MUSIC), 0) << "a tune that does not loop is not restarted after a restore";
}

TEST(Sword1McodeTest, AnimationsFollowTheirTable) {
	GameFolder game = standardGame();
	// Three entries of x, y and frame. The full animation takes one a cycle, x 300 after the first
	// and y 313 after the third, and its script resumes only in the fourth.
	game.res.add(0x06010011, animTable({{300, 310, 0}, {305, 312, 0}, {308, 313, 0}}));
	// A sprite whose frame 0 has only an x offset.
	game.res.add(0x06010012, frameResource({solidFrame(4, 4, 9, 3, 0)}));
	ScriptModule m;
	m.script(0).end();
	m.script(1).call("fnAnim", {0x06010011, 0x06010012}).push(1).popVar(600).label("w").call("fnQuit").skip("w");
	m.script(2).call("fnFullAnim", {0x06010011, 0x06010010}).push(1).popVar(601).label("w2").call("fnQuit").skip("w2");
	// The same sprite is given to fnAnim and fnISpeak, so the difference in scaling comes from the
	// functions and not from the data. The text "hello" has 5 letters, to which the speech time
	// adds 5.
	m.script(3).call("fnISpeak", {0x06010011, 0x10000, 0x06010012}).label("w3").call("fnQuit").skip("w3");
	game.room1 = m;
	game.room1Objects.resize(1);
	game.room1Objects.push_back(runs(1));
	game.room1Objects.push_back(runs(2));
	ObjectRecord speaker = runs(3);
	game.room1Objects.push_back(speaker);
	game.res.add(id(3, 0, 1), textResource({"hello"}));
	Sword1Test::World world(game);
	world.objMan->megaEntering(1);
	world.var(Sword1::SHOWN_SCREEN) = 1;
	Object *anim = world.object(0x10001), *full = world.object(0x10002), *talker = world.object(0x10003);
	world.logic->engine();
	EXPECT_TRUE(anim->has(Sword1::kObjStatus, Sword1::kStatusScaled)) << "fnAnim: an x offset alone scales";
	EXPECT_FALSE(talker->has(Sword1::kObjStatus, Sword1::kStatusScaled)) << "fnISpeak needs both offsets";
	EXPECT_EQ(talker->get(Sword1::kObjSpeechTime), 5 + 5 - 1) << "the speech's first frame counts in this cycle";
	EXPECT_EQ(full->get(Sword1::kObjXcoord), 300);
	world.logic->engine();
	world.logic->engine();
	EXPECT_EQ(full->get(Sword1::kObjYcoord), 313);
	EXPECT_EQ(world.var(601), 0);
	world.logic->engine();
	EXPECT_EQ(world.var(601), 1) << "the full animation ended after its three entries";
	EXPECT_EQ(world.var(600), 1);
}

TEST(Sword1McodeTest, FacingAndHeights) {
	GameFolder game = standardGame();
	Sword1Test::World world(game);
	Object *player = world.object(Sword1::kPlayerId);
	player->set(Sword1::kObjXcoord, 100);
	player->set(Sword1::kObjYcoord, 200);
	player->set(Sword1::kObjDir, 2);
	world.logic->fnGetPos(nullptr, 0, Sword1::kPlayerId, 0, 0, 0, 0, 0);
	EXPECT_EQ(world.var(Sword1::RESULT), 100);
	EXPECT_EQ(world.var(Sword1::RESULT_3), 2);
	EXPECT_EQ(world.var(Sword1::RESULT_4), 42);
	// With the type cleared the player no longer counts as a character, so fnIsFacing refuses him
	// as a target.
	player->set(Sword1::kObjType, 0);
	EXPECT_DEATH(world.logic->fnIsFacing(world.object(0x950000), 0, Sword1::kPlayerId, 0, 0, 0, 0, 0),
	             "fnIsFacing:: Target isn't a mega!");
	EXPECT_DEATH(world.logic->fnInnerSpace(nullptr, 0, 0, 0, 0, 0, 0, 0), "fnInnerSpace\\(\\) not working.");
	EXPECT_DEATH(world.logic->fnQuitGame(nullptr, 0, 0, 0, 0, 0, 0, 0), "fnQuitGame\\(\\) called");
}

} // End of anonymous namespace

namespace {

TEST(Sword1McodeTest, EverySequenceIsSkippedAtOnce) {
	ScriptModule m;
	m.script(0).end();
	// Script 1 passes three numbers, a negative and a very large one among them, and reaches the
	// push only if every call lets it go on at once.
	m.script(1).call("fnPlaySequence", {4}).call("fnPlaySequence", {-1}).call("fnPlaySequence", {123456})
	    .push(1).popVar(600).label("w").call("fnQuit").skip("w");
	LogicWorld w(m, {runs(1)});
	// A movie file where the search looks: still nothing is opened or shown.
	writeFile(w.world->dir.path() + "/video/intro.smk", Bytes(64, 1));
	// Taken after the world is built, since entering the room may already have updated the screen;
	// only the cycle's own updates count.
	const int updates = w.world->system.updateCount;
	w.cycles(1);
	EXPECT_EQ(w.world->var(600), 1) << "the script went on in the same cycle";
	EXPECT_EQ(w.world->system.updateCount, updates) << "nothing was shown";
}

} // End of anonymous namespace

namespace {

TEST(Sword1RouterTest, DirectionsBetweenTwoPoints) {
	GameFolder game = standardGame();
	Sword1Test::World world(game);
	struct Case {
		int32_t dx, dy;
		int dir;
	};
	// Directions run clockwise from 0, up the screen, with y growing downwards: 2 is right, 4
	// down, 6 left. The close pairs fix the borders: at 100 across, 11 down is still 2 and 12 is
	// 3; at 20 down, 44 across is 4 and 45 is 3. Two equal points give 0.
	const Case cases[] = {
		{100, 11, 2}, {-100, 11, 6}, {100, 12, 3}, {90, -40, 1}, {-90, 40, 5}, {-90, -40, 7},
		{10, 100, 4}, {-10, -100, 0}, {0, 0, 0}, {44, 20, 4}, {45, 20, 3},
	};
	for (const Case &c : cases)
		EXPECT_EQ(world.logic->router()->DirectionTo(500, 500, 500 + c.dx, 500 + c.dy), c.dir) << c.dx << "," << c.dy;
	// fnIsFacing: a character facing directly away gives 4.
	Sword1::Object *player = world.object(Sword1::kPlayerId);
	Sword1::Object *other = world.object(0x950000);
	player->set(Sword1::kObjXcoord, 300);
	player->set(Sword1::kObjYcoord, 300);
	player->set(Sword1::kObjDir, 0);
	other->set(Sword1::kObjXcoord, 300);
	other->set(Sword1::kObjYcoord, 400);
	// The player at 300, 300 looks up, direction 0, while the other stands 100 below him, which is
	// direction 4 from the player. The difference, 4 of 8 directions, is a half turn.
	world.logic->fnIsFacing(other, 0x950000, Sword1::kPlayerId, 0, 0, 0, 0, 0);
	EXPECT_EQ(world.var(Sword1::RESULT), 4);
}

} // End of anonymous namespace
