// Sword1 played whole on a built game: walking where the floor is clicked, pointers over objects,
// and a conversation's choice, all through the engine's own input and frames.
#include "engine_fixture.h"

#include "sword1/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Sword1Data;

namespace {

using Sword1Test::Sword1EngineTest;

const uint32_t kGrid = 0x05010000;
const uint32_t kMega = 0x04040000;
const uint32_t kDoorPointer = 0x04010003;
const GridBar kBar = {430, 380, 430, 470};

// Variables of the built scripts.
enum {
	kVarClickX = 610,
	kVarClickY = 611,
	kVarWalkAsked = 612,
	kVarWalked = 613,
	kVarTalkAsked = 620,
	kVarChosen = 621,
	kVarDoorClicked = 630
};

// Room 1 with a walk grid (a bar with a node off each end) on its floor, whose click asks the
// player to walk there; a door whose pointer is its own and whose click starts a conversation
// of two subjects; the player walks, and chooses, when asked.
GameFolder playGame() {
	GameFolder g = standardGame();
	g.res.add(kGrid, walkGrid({kBar}, {{420, 370}, {440, 370}}));
	g.res.add(kMega, megaWalkResource(standardMegaWalk()));
	g.res.add(0x04040006, frameResource({solidFrame(30, 30, 91), solidFrame(30, 30, 92)})); // subject 257
	g.res.add(0x0404000E, frameResource({solidFrame(30, 30, 93), solidFrame(30, 30, 94)})); // subject 258

	ObjectRecord &floor = g.room1Objects[0];
	floor.w[kStatus] = 1;
	floor.w[kScreen] = 1;
	floor.w[kResource] = (int32_t)kGrid;
	floor.w[kMouseX1] = 128;
	floor.w[kMouseY1] = 128;
	floor.w[kMouseX2] = 128 + 784;
	floor.w[kMouseY2] = 128 + 400;
	floor.w[kMousePriority] = 9;
	floor.w[20] = 0x10003; // its click script
	ObjectRecord door;
	door.w[kStatus] = 1;
	door.w[kScreen] = 1;
	door.w[kMouseX1] = 600;
	door.w[kMouseY1] = 250;
	door.w[kMouseX2] = 700;
	door.w[kMouseY2] = 350;
	door.w[kMousePriority] = 1;
	door.w[18] = 0x10004; // mouse on
	door.w[19] = 0x10005; // mouse off
	door.w[20] = 0x10006; // click
	g.room1Objects.push_back(door);

	g.room1.script(3).pushVar(Sword1::POINTER_X).popVar(kVarClickX).pushVar(Sword1::POINTER_Y).popVar(kVarClickY)
	    .push(1).popVar(kVarWalkAsked).end();
	g.room1.script(4).call("fnSetMousePointer", {(int32_t)kDoorPointer}).end();
	g.room1.script(5).call("fnSetMousePointer", {0x04010000}).end();
	g.room1.script(6).push(1).popVar(kVarDoorClicked).push(1).popVar(kVarTalkAsked).end();

	ObjectRecord &player = g.playerObjects[0];
	player.w[kMegaResource] = (int32_t)kMega;
	player.w[kScaleB] = 65536;
	g.player = ScriptModule();
	g.player.script(0)
	    .call("fnAddHuman")
	    .label("wait")
	    .pushVar(kVarWalkAsked).skipOnFalse("talk")
	    .push(0).popVar(kVarWalkAsked)
	    .pushVar(kVarClickX).pushVar(kVarClickY).push(4).push(0).callPushed("fnWalk", 4)
	    .push(1).popVar(kVarWalked)
	    .label("talk")
	    .pushVar(kVarTalkAsked).skipOnFalse("next")
	    .push(0).popVar(kVarTalkAsked)
	    .call("fnAddSubject", {257}).call("fnAddSubject", {258}).call("fnChooser")
	    .pushVar(Sword1::HELD_OBJECT).popVar(kVarChosen)
	    .call("fnEndChooser")
	    .label("next")
	    .call("fnQuit")
	    .skip("wait");
	return g;
}

struct Position {
	int32_t x, y, frame, dir;
};

TEST_F(Sword1EngineTest, AClickOnTheFloorWalksRoundTheBarAndAConversationGoesOnWithTheChoice) {
	Sword1::SwordEngine *engine = start(playGame(), FolderKind::kFullGame);
	Sword1::ObjectMan *objects = engine->objectMan();
	std::vector<Position> walk;
	std::vector<byte> doorCursor, floorCursor;
	int phase = 0, waitUntil = 0;
	Position standing = {0, 0, 0, 0};
	int32_t walking = -1;
	byte subjectPixel = 0;
	int32_t menuSubjects = 0;
	auto screenX = [this](int32_t roomX) { return roomX - 128 - var(Sword1::SCROLL_X); };
	auto screenY = [this](int32_t roomY) { return roomY - 88 - var(Sword1::SCROLL_Y); };
	_system.onFrame = [&](int frame) {
		Sword1::Object *player = objects->fetchObject(Sword1::kPlayerId);
		if (phase == 1 || phase == 2)
			walk.push_back({player->get(Sword1::kObjXcoord), player->get(Sword1::kObjYcoord),
			                player->get(Sword1::kObjFrame), player->get(Sword1::kObjDir)});
		if (frame < waitUntil)
			return;
		switch (phase) {
		case 0: // control given and faded up: click on the floor left of the bar
			if (frame >= 20 && (var(Sword1::MOUSE_MODE) & 1)) {
				floorCursor = _system.cursor;
				_system.pushMouse(OSystem::kEventMouseMove, screenX(380), screenY(420));
				_system.pushMouse(OSystem::kEventLButtonDown, screenX(380), screenY(420));
				_system.pushMouse(OSystem::kEventLButtonUp, screenX(380), screenY(420));
				phase = 1;
			}
			break;
		case 1:
			if (var(kVarWalked)) {
				standing = walk.back();
				walking = var(Sword1::PLAYER_WALKING);
				phase = 2;
			}
			break;
		case 2: // standing: over the door
			_system.pushMouse(OSystem::kEventMouseMove, screenX(650), screenY(300));
			phase = 3;
			waitUntil = frame + 6;
			break;
		case 3:
			doorCursor = _system.cursor;
			_system.pushMouse(OSystem::kEventLButtonDown, screenX(650), screenY(300));
			_system.pushMouse(OSystem::kEventLButtonUp, screenX(650), screenY(300));
			phase = 4;
			break;
		case 4: // the subjects fade in at the bottom: choose the second
			if (engine->menu()->subjectBarState() == Sword1::kMenuOpen) {
				subjectPixel = _system.screen[640 * 446 + 45];
				menuSubjects = var(Sword1::SUBJECT_COUNT);
				_system.pushMouse(OSystem::kEventMouseMove, 50, 450);
				_system.pushMouse(OSystem::kEventLButtonDown, 50, 450);
				phase = 5;
				waitUntil = frame + 3;
			}
			break;
		case 5:
			_system.pushMouse(OSystem::kEventLButtonUp, 50, 450);
			phase = 6;
			break;
		case 6:
			if (var(kVarChosen)) {
				OSystem::Event quit;
				quit.type = OSystem::kEventQuit;
				_system.pushEvent(quit);
				phase = 7;
			}
			break;
		}
		ASSERT_LT(frame, 3000) << "stuck in phase " << phase;
	};
	EXPECT_EQ(engine->run(), 0);
	ASSERT_EQ(phase, 7);

	// The walk: a new position in most frames, never through the bar, over its top end, and it
	// ends on the target facing down.
	ASSERT_GT(walk.size(), 30u);
	int moves = 0, above = 0;
	for (size_t i = 1; i < walk.size(); i++) {
		const Position &a = walk[i - 1], &b = walk[i];
		moves += a.x != b.x || a.y != b.y;
		above += b.y < kBar.y1;
		const bool crossesX = (a.x < kBar.x1) != (b.x < kBar.x1);
		EXPECT_FALSE(crossesX && std::max(a.y, b.y) >= kBar.y1 - 1) << "frame " << i << " crosses the bar";
	}
	EXPECT_GT(moves, 30);
	EXPECT_GT(above, 0);
	EXPECT_EQ(standing.x, 380);
	EXPECT_EQ(standing.y, 420);
	EXPECT_EQ(standing.dir, 4);
	EXPECT_EQ(standing.frame, 96 + 4) << "standing";
	EXPECT_EQ(walking, 0);

	// Over the door the pointer is the door's own (colour 112 on), elsewhere the normal one.
	auto pixelsOf = [](const std::vector<byte> &cursor, int colour) {
		return std::count_if(cursor.begin(), cursor.end(), [colour](byte p) { return p >= colour && p < colour + 3; });
	};
	EXPECT_GT(pixelsOf(doorCursor, 112), 0);
	EXPECT_EQ(pixelsOf(doorCursor, 100), 0);
	EXPECT_GT(pixelsOf(floorCursor, 100), 0);
	EXPECT_EQ(var(kVarDoorClicked), 1);
	// The conversation listed both subjects and went on with the second.
	EXPECT_EQ(menuSubjects, 2);
	EXPECT_EQ(subjectPixel, 94) << "the second subject's icon";
	EXPECT_EQ(var(kVarChosen), 258);
	EXPECT_EQ(var(Sword1::HELD_OBJECT), 0) << "handed back when the chooser closed";
}

// The player's script turns him on the spot from facing down (4) to the right (2): he walks
// the turn's frames where he stands, then stands facing right, and the script goes on.
TEST_F(Sword1EngineTest, AScriptTurnsThePlayerOnTheSpot) {
	GameFolder game = playGame();
	game.player = ScriptModule();
	game.player.script(0).call("fnTurn", {2, 0}).push(1).popVar(kVarWalked).label("idle").call("fnQuit").skip("idle");
	Sword1::SwordEngine *engine = start(game, FolderKind::kFullGame);
	Sword1::ObjectMan *objects = engine->objectMan();
	std::vector<Position> seen;
	std::vector<int32_t> modes;
	_system.onFrame = [&](int frame) {
		Sword1::Object *player = objects->fetchObject(Sword1::kPlayerId);
		seen.push_back({player->get(Sword1::kObjXcoord), player->get(Sword1::kObjYcoord),
		                player->get(Sword1::kObjFrame), player->get(Sword1::kObjDir)});
		modes.push_back(player->get(Sword1::kObjLogic));
		if (var(kVarWalked) || frame > 200) {
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system.pushEvent(quit);
		}
	};
	EXPECT_EQ(engine->run(), 0);
	ASSERT_EQ(var(kVarWalked), 1);
	EXPECT_NE(std::find(modes.begin(), modes.end(), (int32_t)Sword1::kLogicWalk), modes.end());
	std::vector<int32_t> dirs;
	for (const Position &p : seen) {
		EXPECT_EQ(p.x, 481);
		EXPECT_EQ(p.y, 413);
		if (dirs.empty() || dirs.back() != p.dir)
			dirs.push_back(p.dir);
	}
	EXPECT_EQ(dirs, std::vector<int32_t>({4, 3, 2}));
	EXPECT_EQ(seen.back().frame, 96 + 2);
}

} // End of anonymous namespace

namespace {

// The screen shows the main panel's background (its colour at the left of its buttons).
bool panelShown(const std::vector<byte> &screen, byte colour) {
	return screen[640 * 100 + 100] == colour;
}

TEST_F(Sword1EngineTest, EscOpensThePanelAndASavedGameComesBack) {
	// Section 3 has an object list that no script enters.
	GameFolder game = standardGame();
	game.res.add(0x02030002, objectList({}));
	Sword1::SwordEngine *engine = start(game, FolderKind::kFullGame);
	Sword1::ObjectMan *objects = engine->objectMan();
	int phase = 0, waitUntil = 0;
	int32_t savedCycles = -1, restoredCycles = -1, restoredX = -1;
	uint16_t restoredLive3 = 1;
	auto click = [this](int x, int y) {
		_system.pushMouse(OSystem::kEventMouseMove, x, y);
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
		_system.pushMouse(OSystem::kEventLButtonUp, x, y);
	};
	_system.onFrame = [&](int frame) {
		if (frame < waitUntil || !_system.events.empty())
			return;
		waitUntil = frame + 2;
		switch (phase) {
		case 0: // playing: Esc
			if (frame > 30 && (var(Sword1::MOUSE_MODE) & 1)) {
				_system.pushKey(27, 27);
				phase = 1;
			}
			break;
		case 1: // the panel: Save
			if (panelShown(_system.screen, 20)) {
				savedCycles = var(502);
				click(150, 233);
				phase = 2;
			}
			break;
		case 2: // slot 1, a name, OK
			if (panelShown(_system.screen, 27)) {
				click(120, 77);
				_system.pushKey('S', 'S');
				phase = 3;
			}
			break;
		case 3:
			click(130, 383);
			phase = 4;
			break;
		case 4: // back in the game: things change
			if (!panelShown(_system.screen, 27) && var(502) > savedCycles + 20) {
				objects->fetchObject(Sword1::kPlayerId)->set(Sword1::kObjXcoord, 999);
				objects->megaEntering(3);
				_system.pushKey(27, 27);
				phase = 5;
			}
			break;
		case 5: // the panel again: Restore, slot 1, OK
			if (panelShown(_system.screen, 20)) {
				click(150, 269);
				phase = 6;
			}
			break;
		case 6:
			if (panelShown(_system.screen, 27)) {
				click(120, 77);
				phase = 7;
			}
			break;
		case 7:
			click(130, 383);
			phase = 8;
			break;
		case 8: // the game as it was saved
			if (!panelShown(_system.screen, 27) && !panelShown(_system.screen, 20) && var(502) >= savedCycles) {
				restoredCycles = var(502);
				restoredX = objects->fetchObject(Sword1::kPlayerId)->get(Sword1::kObjXcoord);
				uint16_t live[150];
				objects->saveLiveList(live);
				restoredLive3 = live[3];
				OSystem::Event quit;
				quit.type = OSystem::kEventQuit;
				_system.pushEvent(quit);
				phase = 9;
			}
			break;
		}
		ASSERT_LT(frame, 3000) << "stuck in phase " << phase;
	};
	EXPECT_EQ(engine->run(), 0);
	ASSERT_EQ(phase, 9);
	EXPECT_GE(restoredCycles, savedCycles);
	EXPECT_LE(restoredCycles, savedCycles + 3) << "the script variables came back";
	EXPECT_EQ(restoredX, 481) << "the player came back";
	EXPECT_EQ(restoredLive3, 0) << "the live counts came back";
	_engine.reset();

	// With a saved game the next start opens on the start-up panel; its Restore brings it back.
	Common::File::resetDefaultDirectories();
	engine = start(game, FolderKind::kFullGame);
	phase = 0;
	waitUntil = 0;
	bool startupFirst = false;
	int seen = 0;
	_system.onFrame = [&](int frame) {
		if (++seen <= 2)
			startupFirst |= panelShown(_system.screen, 20);
		if (frame < waitUntil || !_system.events.empty())
			return;
		waitUntil = frame + 2;
		if (phase == 0 && panelShown(_system.screen, 20)) {
			click(255, 269);
			phase = 1;
		} else if (phase == 1 && panelShown(_system.screen, 27)) {
			click(120, 77);
			phase = 2;
		} else if (phase == 2) {
			click(130, 383);
			phase = 3;
		} else if (phase == 3 && var(502) >= savedCycles) {
			restoredCycles = var(502);
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system.pushEvent(quit);
			phase = 4;
		}
		ASSERT_LT(frame, 3000) << "stuck in phase " << phase;
	};
	EXPECT_EQ(engine->run(), 0);
	EXPECT_TRUE(startupFirst) << "the start-up panel came first";
	ASSERT_EQ(phase, 4);
	EXPECT_LE(restoredCycles, savedCycles + 3);
}

} // End of anonymous namespace
