// Sword1 played whole on a built game: walking where the floor is clicked, pointers over objects,
// and a conversation's choice, all through the engine's own input and frames.
#include "engine_fixture.h"

#include "sword1/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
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

// The object bar open with an object held when the panel opens: the panel covers the whole
// screen, and once it closes the bar is drawn again as it was.
TEST_F(Sword1EngineTest, TheOpenObjectBarIsShownAgainAfterThePanel) {
	GameFolder game = standardGame();
	game.res.add(0x04030002, frameResource({solidFrame(30, 30, 71), solidFrame(30, 30, 72)})); // object 1
	game.res.add(0x04020000, pointerResource(1, 6, 6, 0, 0, 50));
	Sword1::SwordEngine *engine = start(game, FolderKind::kFullGame);
	int phase = 0, waitUntil = 0;
	byte before = 0, during = 0, after = 0;
	_system.onFrame = [&](int frame) {
		if (frame < waitUntil || !_system.events.empty())
			return;
		waitUntil = frame + 2;
		switch (phase) {
		case 0: // playing: object 1 carried, the pointer in the room, then to the top
			if (frame > 30 && (var(Sword1::MOUSE_MODE) & 1)) {
				Sword1::Logic::_scriptVars[Sword1::POCKET_1] = 1;
				_system.pushMouse(OSystem::kEventMouseMove, 320, 300);
				phase = 8;
			}
			break;
		case 8:
			if (engine->menu()->objectBarState() == Sword1::kMenuClosed) {
				_system.pushMouse(OSystem::kEventMouseMove, 10, 10);
				phase = 1;
			}
			break;
		case 1: // the bar open: take the object and leave the band with it
			if (engine->menu()->objectBarState() == Sword1::kMenuOpen) {
				_system.pushMouse(OSystem::kEventLButtonDown, 10, 10);
				_system.pushMouse(OSystem::kEventLButtonUp, 10, 10);
				phase = 2;
			}
			break;
		case 2:
			if (var(Sword1::HELD_OBJECT) == 1) {
				_system.pushMouse(OSystem::kEventMouseMove, 320, 300);
				phase = 7;
			}
			break;
		case 7: // out of the band, the bar stays open
			before = _system.screen[640 * 6 + 5];
			_system.pushKey(27, 27);
			phase = 3;
			break;
		case 3: // the panel: Done
			if (panelShown(_system.screen, 20)) {
				during = _system.screen[640 * 6 + 5];
				_system.pushMouse(OSystem::kEventMouseMove, 490, 377);
				_system.pushMouse(OSystem::kEventLButtonDown, 490, 377);
				_system.pushMouse(OSystem::kEventLButtonUp, 490, 377);
				phase = 4;
			}
			break;
		case 4:
			if (!panelShown(_system.screen, 20)) {
				waitUntil = frame + 4;
				phase = 5;
			}
			break;
		case 5: {
			after = _system.screen[640 * 6 + 5];
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system.pushEvent(quit);
			phase = 6;
			break;
		}
		}
		if (frame == 3000) {
			ADD_FAILURE() << "stuck in phase " << phase;
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system.pushEvent(quit);
		}
	};
	EXPECT_EQ(engine->run(), 0);
	ASSERT_EQ(phase, 6);
	EXPECT_EQ(before, 71) << "the held object's icon, not lit";
	EXPECT_NE(during, 71) << "the panel over it";
	EXPECT_EQ(engine->menu()->objectBarState(), Sword1::kMenuOpen);
	EXPECT_EQ(var(Sword1::HELD_OBJECT), 1);
	EXPECT_EQ(after, 71) << "the bar again";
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

namespace {

namespace Small = Sword1Data::SmallGame;

// The small game of the test data builder played from start to end through the engine's main
// loop, as a player would: pointer moves and clicks on what the screen shows, a save through
// the game's own panel, quit, a new engine on the folder, the load through the start-up panel,
// the end the game's script reaches, a restart from the end panel and the save loaded once more
// over the new game. Each step checks the picture the platform got, George's
// place and frame as the screen shows them, the text, the object bar, the pointer, the mixer's
// channels and the tune that plays.
class SmallGamePlay : public Sword1EngineTest {
protected:
	// One step: it acts once it has been ready for settle frames in a row.
	struct Step {
		std::string what;
		std::function<bool()> ready;
		std::function<void()> act;
		int settle = 2;
	};
	// What one shown frame held.
	struct Seen {
		int32_t x, y, frame, logic, screen, doorFrame;
		int shownCode; // George's frame as the screen spells it, -1 when not readable
		int top, bottom, left, right; // the box of his pixels on the screen (bottom -1: none)
		bool scaledRows;              // as many rows as his room's scale at his feet gives
	};

	void SetUp() override {
		Sword1EngineTest::SetUp();
		set("subtitles", "true");
		Small::write(_data.path());
	}

	Sword1::SwordEngine *startGame() { return launch(_data.path()); }

	// Runs the engine's main loop through the steps, each within limit shown frames of the one
	// before; true when all were done and the game then ended.
	bool play(std::vector<Step> steps, int limit = 900) {
		size_t next = 0;
		int since = 0, readyFor = 0;
		bool timedOut = false;
		_lastMix = _system.millis;
		_system.onFrame = [&](int) {
			pullAudio();
			log();
			since++;
			if (next >= steps.size())
				return;
			readyFor = steps[next].ready() ? readyFor + 1 : 0;
			if (readyFor >= steps[next].settle) {
				SCOPED_TRACE(steps[next].what);
				readyFor = 0;
				since = 0;
				if (steps[next].act)
					steps[next].act();
				next++;
			} else if (since > limit && !timedOut) {
				ADD_FAILURE() << "waited in vain for: " << steps[next].what;
				timedOut = true;
				quit();
			}
		};
		EXPECT_EQ(_engine->run(), 0);
		_system.onFrame = nullptr;
		EXPECT_EQ(next, steps.size()) << "steps done";
		return !timedOut && next == steps.size();
	}

	// ---- the player's input ----
	void moveTo(int x, int y) { _system.pushMouse(OSystem::kEventMouseMove, x, y); }
	void click(int x, int y) {
		moveTo(x, y);
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
		_system.pushMouse(OSystem::kEventLButtonUp, x, y);
	}
	void key(char c) { _system.pushKey(c, (uint16)c); }
	// Closing the window.
	void quit() {
		OSystem::Event e;
		e.type = OSystem::kEventQuit;
		_system.pushEvent(e);
	}
	// A room position on the screen.
	int screenX(int x) { return x - 128 - var(Sword1::SCROLL_X); }
	int screenY(int y) { return y - 128 + 40 - var(Sword1::SCROLL_Y); }

	// ---- what the player sees and hears ----
	Sword1::Object *object(uint32_t id) { return _engine->objectMan()->fetchObject(id); }
	Sword1::Object *george() { return object(Small::kGeorge); }
	uint8_t screenAt(int x, int y) const { return _system.screen[(size_t)(y * 640 + x)]; }
	bool playerMayAct() {
		return (var(Sword1::MOUSE_MODE) & 1) && george()->get(Sword1::kObjLogic) == Sword1::kLogicIdle &&
		       !_engine->screen()->isFading();
	}
	// The control panel's pictures: the main panel's background, the save and restore panel's,
	// the question's.
	bool panelShown(uint8_t colour) const { return screenAt(100, 100) == colour; }
	bool confirmShown() const { return screenAt(200, 150) == 29; }

	// Pixels of the room's background that the screen shows otherwise in the wall's band
	// (room rows 60 to 199) left of room x limit; and the palette as the room's.
	int roomMismatches(int room, int limit) {
		int bad = 0;
		const int sx = var(Sword1::SCROLL_X), sy = var(Sword1::SCROLL_Y);
		for (int y = 60; y < 200; y++)
			for (int x = 0; x < 640 && x + sx < limit; x++)
				bad += screenAt(x, y + 40 - sy) != Small::roomPixel(room, x + sx, y);
		return bad;
	}
	// Pixels of room 1's window top that do not show the parallax's beam over the background.
	int beamMismatches() {
		int bad = 0;
		for (int l = 0; l < Small::kBeamRows; l++)
			for (int x = 0; x < 640; x++) {
				const uint8_t want = (x - l) % 23 == 0 ? Small::kBeamColour : Small::roomPixel(1, x + var(Sword1::SCROLL_X), l);
				bad += screenAt(x, 40 + l) != want;
			}
		return bad;
	}
	bool paletteIs(int room) const {
		for (int c = 1; c < 256; c++)
			for (int k = 0; k < 3; k++)
				if (_system.palette[4 * c + k] != Small::roomColour(room, c, k) * 4)
					return false;
		return true;
	}
	// The screen box of George's pixels near his feet, when his room is shown.
	void georgeBox(Seen *s) {
		Sword1::Object *g = george();
		if (g->get(Sword1::kObjScreen) != var(Sword1::SHOWN_SCREEN))
			return;
		const int fx = screenX(g->get(Sword1::kObjXcoord)), fy = screenY(g->get(Sword1::kObjYcoord));
		s->top = 480;
		s->left = 640;
		for (int y = std::max(40, fy - 80); y < std::min(440, fy + 8); y++)
			for (int x = std::max(0, fx - 30); x < std::min(640, fx + 30); x++) {
				const uint8_t p = screenAt(x, y);
				if (p == Small::kBody || p == Small::kBitOne || p == Small::kBitZero) {
					s->top = std::min(s->top, y);
					s->bottom = std::max(s->bottom, y);
					s->left = std::min(s->left, x);
					s->right = std::max(s->right, x);
				}
			}
		const int room = g->get(Sword1::kObjScreen);
		const int scale = room == 7 ? (Small::kScale7A * g->get(Sword1::kObjYcoord) + Small::kScale7B) / 256 : 256;
		s->scaledRows = s->bottom == fy - 1 && s->bottom - s->top + 1 == Small::kGeorgeH * scale / 256;
	}
	// George's frame as the screen spells it in his sprite's top rows, -1 when it does not.
	int shownCode() {
		Sword1::Object *g = george();
		if (g->get(Sword1::kObjScreen) != var(Sword1::SHOWN_SCREEN))
			return -1;
		const int x = screenX(g->get(Sword1::kObjAnimX) - Small::kGeorgeW / 2);
		const int y = screenY(g->get(Sword1::kObjAnimY) - Small::kGeorgeH);
		if (x < 0 || x + Small::kGeorgeW > 640 || y < 40 || y >= 440)
			return -1;
		int code = 0;
		for (int b = 0; b < 9; b++) {
			const uint8_t p = screenAt(x + 1 + 2 * b, y);
			if (p == Small::kBitOne)
				code |= 1 << b;
			else if (p != Small::kBitZero)
				return -1;
		}
		return code;
	}
	// How many pixels of a screen rectangle have the colour.
	int count(int x0, int y0, int w, int h, uint8_t colour) {
		int n = 0;
		for (int y = std::max(y0, 0); y < std::min(y0 + h, 480); y++)
			for (int x = std::max(x0, 0); x < std::min(x0 + w, 640); x++)
				n += screenAt(x, y) == colour;
		return n;
	}
	// Where the screen shows a colour between rows y0 and y1: the middle of its pixels' box,
	// or (-1, -1) when it shows none.
	struct Spot {
		int x = -1, y = -1;
	};
	Spot spotOf(uint8_t colour, int y0 = 40, int y1 = 440) {
		int left = 640, right = -1, top = 480, bottom = -1;
		for (int y = y0; y < y1; y++)
			for (int x = 0; x < 640; x++)
				if (screenAt(x, y) == colour) {
					left = std::min(left, x);
					right = std::max(right, x);
					top = std::min(top, y);
					bottom = std::max(bottom, y);
				}
		Spot s;
		if (right >= 0)
			s = {(left + right) / 2, (top + bottom) / 2};
		return s;
	}
	// Moves the pointer to, or clicks on, what the screen shows in the colour.
	void moveToSpot(uint8_t colour, int y0 = 40, int y1 = 440) {
		const Spot s = spotOf(colour, y0, y1);
		ASSERT_GE(s.x, 0) << "colour " << (int)colour << " is on the screen";
		moveTo(s.x, s.y);
	}
	void clickSpot(uint8_t colour, int y0 = 40, int y1 = 440) {
		const Spot s = spotOf(colour, y0, y1);
		ASSERT_GE(s.x, 0) << "colour " << (int)colour << " is on the screen";
		click(s.x, s.y);
	}
	int keyPixels() { return count(screenX(Small::kKeyX), screenY(Small::kKeyY), Small::kKeyW, Small::kKeyH, Small::kKeyColour); }
	// The door's pixels of a colour in its top rows.
	int doorPixels(uint8_t colour, int rows = Small::kDoorH) {
		return count(screenX(Small::kDoorX), screenY(Small::kDoorY), Small::kDoorW, rows, colour);
	}
	// The text object that shows a line, or null.
	Sword1::Object *textShown() {
		for (uint32_t id : {0x950000u, 0x950001u})
			if (object(id)->get(Sword1::kObjStatus))
				return object(id);
		return nullptr;
	}
	// The line as the screen shows it where its text object stands, in the game's font: the
	// pixels of the text's ink that differ (-1 when no text is shown).
	int lineMismatches(uint32_t textId) {
		Sword1::Object *t = textShown();
		if (!t)
			return -1;
		const Sword1Test::SpeechImage img =
		    Sword1Test::speechImage(Small::lineText(textId), Small::kTextWidth, Small::kTextPen, Small::fontGlyph);
		const int x0 = screenX(t->get(Sword1::kObjXcoord)), y0 = screenY(t->get(Sword1::kObjYcoord));
		int bad = 0;
		for (int y = 0; y < img.height; y++)
			for (int x = 0; x < img.width; x++)
				if (img.at(x, y) && screenAt(x0 + x, y0 + y) != img.at(x, y))
					bad++;
		return bad;
	}
	// The pointer holds pixels of the colour (a pointer's three frames take colour + frame).
	bool cursorHas(uint8_t colour, int frames = 1) const {
		for (byte p : _system.cursor)
			if (p >= colour && p < colour + frames)
				return true;
		return false;
	}
	// The tune that plays: the mean of the last stretch the mixer gave (the effects and the
	// voice swing about 0, the tunes hold a level).
	int musicLevel() const { return _mixMean; }
	bool channel(int id) { return _engine->_mixer->isSoundIDActive(id); }

	// The mixer plays as the audio device would, on the virtual clock.
	void pullAudio() {
		TestSupport::RecordingSystem &audio = *(TestSupport::RecordingSystem *)OSystem::instance();
		const uint32 frames = (_system.millis - _lastMix) * 22050 / 1000;
		if (!frames)
			return;
		_lastMix = _system.millis;
		std::vector<int16_t> mix(2 * frames);
		audio.mix((byte *)mix.data(), (int)mix.size() * 2);
		long sum = 0;
		for (int16_t v : mix)
			sum += v;
		_mixMean = (int)(sum / (long)mix.size());
	}
	void log() {
		Sword1::Object *g = george(), *door = nullptr;
		if (_engine->objectMan()->sectionAlive(1))
			door = object(Small::kDoor);
		_seen.push_back({g->get(Sword1::kObjXcoord), g->get(Sword1::kObjYcoord), g->get(Sword1::kObjFrame),
		                 g->get(Sword1::kObjLogic), var(Sword1::SHOWN_SCREEN), door ? door->get(Sword1::kObjFrame) : -1,
		                 shownCode(), 0, -1, 0, -1, false});
		georgeBox(&_seen.back());
	}

	// George's walk since frame from in the room: a new position in most frames, the walking
	// frames on the screen (in room 7 at the floor's scale), in room 1 round the bar's top and never through it; it ends with him
	// standing at (x, y) facing dir.
	void checkWalk(size_t from, int room, int x, int y, int dir) {
		ASSERT_LT(from, _seen.size());
		int moves = 0, walkFrames = 0;
		bool over = false;
		for (size_t i = from + 1; i < _seen.size(); i++) {
			const Seen &a = _seen[i - 1], &b = _seen[i];
			if (b.screen != room || a.screen != room)
				continue;
			moves += a.x != b.x || a.y != b.y;
			// Room 7 draws him scaled, too small to spell his frame.
			walkFrames += b.logic == Sword1::kLogicWalk && b.frame < 96 && (room == 7 ? b.scaledRows : b.shownCode == b.frame);
			const bool crosses = (a.x < Small::kBar.x1) != (b.x < Small::kBar.x1);
			if (room == 1) {
				EXPECT_FALSE(crosses && std::max(a.y, b.y) >= Small::kBar.y1 - 1) << "frame " << i << " crosses the bar";
			}
			over |= crosses;
		}
		if (room == 1) {
			EXPECT_TRUE(over) << "round the bar's top";
		}
		const int least = room == 1 ? 20 : 5;
		EXPECT_GT(moves, least);
		EXPECT_GT(walkFrames, least) << "the walking frames on the screen";
		Sword1::Object *g = george();
		EXPECT_EQ(g->get(Sword1::kObjXcoord), x);
		EXPECT_EQ(g->get(Sword1::kObjYcoord), y);
		EXPECT_EQ(g->get(Sword1::kObjDir), dir);
	}
	// George says a line: its text over his head in the game's font while his voice plays,
	// his talking frames on the screen.
	void checkSpeaking(uint32_t textId) {
		Sword1::Object *t = textShown();
		ASSERT_TRUE(t);
		EXPECT_EQ(lineMismatches(textId), 0) << Small::lineText(textId);
		EXPECT_TRUE(channel(Sword1::Sound::kSpeechId)) << "the voice";
		Sword1::Object *g = george();
		const Sword1Test::SpeechImage img =
		    Sword1Test::speechImage(Small::lineText(textId), Small::kTextWidth, Small::kTextPen, Small::fontGlyph);
		EXPECT_LT(t->get(Sword1::kObjYcoord) + img.height, g->get(Sword1::kObjYcoord) - Small::kGeorgeH) << "over his head";
		EXPECT_NEAR(t->get(Sword1::kObjXcoord) + img.width / 2, g->get(Sword1::kObjXcoord), 2) << "centred on him";
	}
	// The talking frames shown since frame from.
	std::set<int> talkCodes(size_t from) {
		std::set<int> codes;
		for (size_t i = from; i < _seen.size(); i++)
			if (_seen[i].shownCode >= Small::kTalkCode)
				codes.insert(_seen[i].shownCode);
		return codes;
	}

	std::vector<Seen> _seen;
	uint32 _lastMix = 0;
	int _mixMean = 0;
};

TEST_F(SmallGamePlay, TheSmallGamePlaysFromStartToEndWithASaveOnTheWay) {
	startGame();
	EXPECT_EQ(_initWarnings, "") << "every file of the release is there";
	size_t mark = 0;
	std::vector<Step> first = {
	    {"the pointer rests in the room", [&] { return true; }, [&] { moveTo(320, 300); }, 1},
	    {"the game gives the player the pointer in room 1",
	     [&] { return var(Sword1::SHOWN_SCREEN) == 1 && playerMayAct(); },
	     [&] {
		     EXPECT_EQ(roomMismatches(1, Small::kDoorX - 128), 0) << "room 1's picture";
		     EXPECT_TRUE(paletteIs(1)) << "room 1's palette";
		     EXPECT_EQ(beamMismatches(), 0) << "the parallax";
		     EXPECT_EQ(count(screenX(128 + 16 * Small::kMaskColumn), screenY(128 + 8 * Small::kMaskTopRow), 16,
		                     8 * (Small::kMaskBottomRow - Small::kMaskTopRow + 1), Small::kMaskColour),
		               16 * 8 * (Small::kMaskBottomRow - Small::kMaskTopRow + 1))
		         << "the foreground over George's legs";
		     EXPECT_EQ(george()->get(Sword1::kObjXcoord), Small::kStartX);
		     EXPECT_EQ(george()->get(Sword1::kObjYcoord), Small::kStartY);
		     EXPECT_EQ(shownCode(), 96 + 4) << "standing, facing down";
		     EXPECT_EQ(keyPixels(), Small::kKeyW * Small::kKeyH) << "the key on the floor";
		     EXPECT_EQ(doorPixels(Small::kDoorLeaf), Small::kDoorW * Small::kDoorH) << "the door shut";
		     EXPECT_EQ(count(0, 0, 640, 40, 0), 640 * 40) << "no object bar";
		     EXPECT_TRUE(cursorHas(100, 3)) << "the normal pointer";
		     EXPECT_GT(musicLevel(), 300) << "tune 1";
		     EXPECT_TRUE(channel(Small::kAmbienceFx)) << "room 1's ambience";
		     moveToSpot(Small::kKeyColour);
	     }},
	    {"the pointer over the key turns into the key's",
	     [&] { return cursorHas(108, 3); },
	     [&] {
		     mark = _seen.size();
		     clickSpot(Small::kKeyColour);
	     }},
	    {"George walks to the key and takes it", [&] { return var(Small::kVarKeyTaken) == 1; },
	     [&] {
		     checkWalk(mark, 1, Small::kAtKeyX, Small::kAtKeyY, 6);
		     EXPECT_EQ(keyPixels(), 0) << "gone from the floor";
		     EXPECT_EQ(var(Sword1::POCKET_1 + Small::kKeyNumber - 1), 1) << "in the pocket";
	     }},
	    {"George says so", [&] { return textShown() && channel(Sword1::Sound::kSpeechId); },
	     [&] {
		     checkSpeaking(Small::kLineKey);
		     mark = _seen.size();
	     }},
	    {"the line ends and he stands again", [&] { return playerMayAct(); },
	     [&] {
		     EXPECT_GE(talkCodes(mark).size(), 2u) << "his mouth moved";
		     EXPECT_FALSE(textShown());
		     EXPECT_EQ(shownCode(), 96 + 6) << "standing, facing left";
		     EXPECT_EQ(lineMismatches(Small::kLineKey), -1);
		     moveTo(20, 10);
	     }},
	    {"the object bar opens with the key",
	     [&] { return _engine->menu()->objectBarState() == Sword1::kMenuOpen; },
	     [&] {
		     EXPECT_EQ(count(2, 4, 30, 30, Small::kIconLit), 30 * 30) << "the key's icon, lit";
		     EXPECT_EQ(count(42, 4, 30, 30, Small::kNoteLit), 30 * 30) << "the note's beside it, lit";
		     EXPECT_EQ(count(80, 0, 560, 40, 199), 560 * 40) << "fourteen empty places";
		     const Spot icon = spotOf(Small::kIconLit, 0, 40);
		     moveTo(icon.x, icon.y);
		     _system.pushMouse(OSystem::kEventRButtonDown, icon.x, icon.y);
		     _system.pushMouse(OSystem::kEventRButtonUp, icon.x, icon.y);
	     }},
	    {"a right click on it: George looks at the key", [&] { return textShown() && channel(Sword1::Sound::kSpeechId); },
	     [&] {
		     EXPECT_EQ(var(Sword1::MENU_LOOK), 1);
		     checkSpeaking(Small::kLineLook);
	     }},
	    {"the look ends", [&] { return playerMayAct(); },
	     [&] {
		     EXPECT_EQ(var(Sword1::HELD_OBJECT), 0) << "nothing held after the look";
		     EXPECT_EQ(_engine->menu()->objectBarState(), Sword1::kMenuOpen) << "the bar still under the pointer";
		     moveTo(320, 300);
	     }},
	    {"the bar closes when the pointer leaves it",
	     [&] { return _engine->menu()->objectBarState() == Sword1::kMenuClosed; },
	     [&] {
		     EXPECT_EQ(count(0, 0, 640, 40, 0), 640 * 40);
		     key(27);
	     }},
	    {"Esc opens the panel", [&] { return panelShown(20); },
	     [&] {
		     EXPECT_TRUE(_engine->music()->voice(0).streaming() && _engine->music()->voice(1).streaming())
		         << "the panel's tune comes in as the room's goes";
		     click(150, 233);
	     }},
	    {"the save panel", [&] { return panelShown(27); }, [&] { click(120, 77); }},
	    {"a name for slot 1", [&] { return true; },
	     [&] {
		     key('K');
		     key('E');
		     key('Y');
	     },
	     4},
	    {"saved", [&] { return true; }, [&] { click(130, 383); }, 4},
	    {"back in room 1", [&] { return !panelShown(27) && !panelShown(20) && playerMayAct(); },
	     [&] {
		     EXPECT_EQ(roomMismatches(1, Small::kDoorX - 128), 0);
		     EXPECT_TRUE(paletteIs(1));
		     EXPECT_EQ(shownCode(), 96 + 6);
		     key(27);
	     }},
	    {"the panel again", [&] { return panelShown(20); }, [&] { click(150, 341); }},
	    {"the question", [&] { return confirmShown(); }, [&] { click(300, 247); }},
	};
	ASSERT_TRUE(play(first));
	EXPECT_TRUE(Sword1::SwordEngine::_systemVars.quitRequested);
	EXPECT_TRUE(std::ifstream(_data.path() + "/SAVEGAME.000").good());
	EXPECT_TRUE(std::ifstream(_data.path() + "/SAVEGAME.INF").good());

	// A new engine on the same folder: the start-up panel, the restore, the rest of the game.
	startGame();
	_seen.clear();
	std::vector<Step> second = {
	    {"the start-up panel", [&] { return panelShown(20); }, [&] { click(255, 269); }},
	    {"the restore panel", [&] { return panelShown(27); }, [&] { click(120, 77); }},
	    {"slot 1 chosen", [&] { return true; }, [&] { click(130, 383); }, 4},
	    {"the saved game in room 1", [&] { return var(Sword1::SHOWN_SCREEN) == 1 && playerMayAct(); },
	     [&] {
		     EXPECT_EQ(roomMismatches(1, Small::kDoorX - 128), 0);
		     EXPECT_TRUE(paletteIs(1));
		     EXPECT_EQ(george()->get(Sword1::kObjXcoord), Small::kAtKeyX);
		     EXPECT_EQ(george()->get(Sword1::kObjYcoord), Small::kAtKeyY);
		     EXPECT_EQ(shownCode(), 96 + 6);
		     EXPECT_EQ(keyPixels(), 0) << "the key is not back on the floor";
		     EXPECT_EQ(doorPixels(Small::kDoorLeaf), Small::kDoorW * Small::kDoorH) << "the door shut";
		     EXPECT_GT(musicLevel(), 300) << "tune 1 again";
		     EXPECT_TRUE(channel(Small::kAmbienceFx));
		     moveTo(20, 10);
	     }},
	    {"the key in the object bar", [&] { return _engine->menu()->objectBarState() == Sword1::kMenuOpen; },
	     [&] {
		     EXPECT_EQ(count(2, 4, 30, 30, Small::kIconLit), 30 * 30);
		     clickSpot(Small::kIconLit, 0, 40);
	     }},
	    {"the key on the pointer", [&] { return cursorHas(Small::kLuggageColour); },
	     [&] {
		     EXPECT_EQ(var(Sword1::HELD_OBJECT), Small::kKeyNumber);
		     EXPECT_EQ(count(2, 4, 30, 30, Small::kIconColour), 30 * 30) << "the held key's icon is not lit";
		     moveToSpot(Small::kDoorLeaf);
	     }},
	    {"over the door the door's pointer, with the key", [&] { return cursorHas(112, 3); },
	     [&] {
		     EXPECT_TRUE(cursorHas(Small::kLuggageColour));
		     EXPECT_EQ(_engine->menu()->objectBarState(), Sword1::kMenuOpen) << "the bar stays while the key is held";
		     mark = _seen.size();
		     clickSpot(Small::kDoorLeaf);
	     }},
	    {"George unlocks the door", [&] { return var(Small::kVarDoorOpen) == 1; },
	     [&] {
		     checkWalk(mark, 1, Small::kAtDoorX, Small::kAtDoorY, 0);
		     EXPECT_EQ(var(Sword1::POCKET_1 + Small::kKeyNumber - 1), 0) << "the key used up";
		     EXPECT_EQ(var(Sword1::HELD_OBJECT), 0);
		     std::vector<int32_t> doorFrames;
		     for (size_t i = mark; i < _seen.size(); i++)
			     if (doorFrames.empty() || doorFrames.back() != _seen[i].doorFrame)
				     doorFrames.push_back(_seen[i].doorFrame);
		     EXPECT_EQ(doorFrames, std::vector<int32_t>({0, 1, 2, 3})) << "the door opens";
		     mark = _seen.size();
	     },
	     1},
	    {"and says so", [&] { return textShown() && channel(Sword1::Sound::kSpeechId); }, [&] { checkSpeaking(Small::kLineOpened); }},
	    {"the door stands open", [&] { return playerMayAct(); },
	     [&] {
		     EXPECT_GE(talkCodes(mark).size(), 2u);
		     // George stands before its lower part.
		     EXPECT_EQ(doorPixels(Small::kDoorway, 140), 45 * 140) << "the doorway";
		     EXPECT_EQ(shownCode(), 96 + 0) << "standing, facing the door";
		     EXPECT_EQ(_engine->menu()->objectBarState(), Sword1::kMenuClosed);
		     EXPECT_TRUE(cursorHas(112, 3) || cursorHas(100, 3));
		     EXPECT_FALSE(cursorHas(Small::kLuggageColour));
		     clickSpot(Small::kDoorway);
	     }},
	    {"through the door into room 7", [&] { return var(Sword1::SHOWN_SCREEN) == 7; },
	     [&] {
		     EXPECT_FALSE(channel(Small::kAmbienceFx)) << "room 1's ambience stopped";
		     mark = _seen.size();
	     },
	     1},
	    {"the door shuts behind him", [&] { return channel(Small::kDoorFx); },
	     [&] {
		     EXPECT_NEAR((int)(_seen.size() - mark), 7, 1) << "after the effect's delay";
		     const Sword1::Music &music = *_engine->music();
		     EXPECT_TRUE(music.voice(0).streaming() && music.voice(1).streaming()) << "tune 2 comes in as tune 1 goes";
	     },
	     1},
	    {"room 7 faded up", [&] { return var(Sword1::SHOWN_SCREEN) == 7 && !_engine->screen()->isFading(); },
	     [&] {
		     EXPECT_EQ(roomMismatches(7, 640), 0) << "room 7's picture";
		     EXPECT_TRUE(paletteIs(7)) << "room 7's palette";
	     },
	     1},
	    {"George walks in and says the last line", [&] { return textShown() && channel(Sword1::Sound::kSpeechId); },
	     [&] {
		     checkWalk(mark, 7, Small::kWalkInX, Small::kWalkInY, 4);
		     // Drawn at scale 200 where he stops: 37 of his 48 rows, his feet on his place.
		     const Seen &now = _seen.back();
		     EXPECT_EQ(now.bottom, screenY(Small::kWalkInY) - 1);
		     EXPECT_EQ(now.bottom - now.top + 1, 48 * 200 / 256);
		     EXPECT_NEAR((now.left + now.right) / 2, screenX(Small::kWalkInX), 1);
		     EXPECT_LT(now.right - now.left + 1, Small::kGeorgeW);
		     checkSpeaking(Small::kLineEnd);
		     EXPECT_LT(musicLevel(), 0) << "tune 2";
	     }},
	    {"the end of the game", [&] { return panelShown(20); },
	     [&] {
		     // "The End", right-aligned to x 480, in the panel font's solid glyphs.
		     EXPECT_EQ(count(433, 230, 50, 1, 240), 50);
		     EXPECT_EQ(count(400, 230, 33, 1, 240), 0);
		     EXPECT_EQ(Sword1::SwordEngine::_systemVars.panelMode, Sword1::kPanelEnd);
		     click(255, 305);
	     }},
	    // Restart asks nothing at the end: a new game as the first start gave it.
	    {"a new game in room 1, tune 2 faded out",
	     [&] {
		     const Sword1::Music &music = *_engine->music();
		     return var(Sword1::SHOWN_SCREEN) == 1 && playerMayAct() && music.voice(0).streaming() != music.voice(1).streaming();
	     },
	     [&] {
		     EXPECT_FALSE(Sword1::SwordEngine::_systemVars.quitRequested);
		     EXPECT_EQ(roomMismatches(1, Small::kDoorX - 128), 0);
		     EXPECT_TRUE(paletteIs(1));
		     EXPECT_EQ(george()->get(Sword1::kObjXcoord), Small::kStartX);
		     EXPECT_EQ(george()->get(Sword1::kObjYcoord), Small::kStartY);
		     EXPECT_EQ(shownCode(), 96 + 4);
		     EXPECT_EQ(keyPixels(), Small::kKeyW * Small::kKeyH) << "the key back on the floor";
		     EXPECT_EQ(doorPixels(Small::kDoorLeaf), Small::kDoorW * Small::kDoorH) << "the door shut";
		     EXPECT_EQ(var(Small::kVarKeyTaken), 0);
		     EXPECT_EQ(var(Small::kVarDoorOpen), 0);
		     EXPECT_EQ(var(Sword1::POCKET_1 + Small::kKeyNumber - 1), 0) << "no key in the pocket";
		     EXPECT_EQ(var(Sword1::POCKET_1 + Small::kNoteNumber - 1), 1) << "the note";
		     EXPECT_EQ(var(Small::kEndVar), 0);
		     EXPECT_GT(musicLevel(), 300) << "tune 1";
		     EXPECT_TRUE(channel(Small::kAmbienceFx));
		     EXPECT_FALSE(channel(Small::kDoorFx));
		     EXPECT_TRUE(cursorHas(100, 3)) << "the normal pointer";
		     moveTo(20, 10);
	     }},
	    {"the object bar opens with the note alone", [&] { return _engine->menu()->objectBarState() == Sword1::kMenuOpen; },
	     [&] {
		     EXPECT_EQ(count(2, 4, 30, 30, Small::kNoteLit), 30 * 30);
		     EXPECT_EQ(count(40, 0, 600, 40, 199), 600 * 40) << "fifteen empty places";
		     moveTo(320, 300);
		     key(27);
	     }},
	    {"the panel", [&] { return panelShown(20); },
	     [&] {
		     EXPECT_EQ(Sword1::SwordEngine::_systemVars.panelMode, Sword1::kPanelNormal);
		     click(150, 269);
	     }},
	    // The save of the first run once more, now from the panel in the new game.
	    {"its restore panel", [&] { return panelShown(27); }, [&] { click(120, 77); }},
	    {"slot 1 chosen again", [&] { return true; }, [&] { click(130, 383); }, 4},
	    {"the saved game over the new one", [&] { return var(Sword1::SHOWN_SCREEN) == 1 && playerMayAct(); },
	     [&] {
		     EXPECT_EQ(roomMismatches(1, Small::kDoorX - 128), 0);
		     EXPECT_EQ(george()->get(Sword1::kObjXcoord), Small::kAtKeyX);
		     EXPECT_EQ(george()->get(Sword1::kObjYcoord), Small::kAtKeyY);
		     EXPECT_EQ(shownCode(), 96 + 6);
		     EXPECT_EQ(keyPixels(), 0) << "the key gone from the floor again";
		     EXPECT_EQ(var(Sword1::POCKET_1 + Small::kKeyNumber - 1), 1);
		     key(27);
	     }},
	    {"the panel to quit", [&] { return panelShown(20); }, [&] { click(150, 341); }},
	    {"the question", [&] { return confirmShown(); }, [&] { click(300, 247); }},
	};
	EXPECT_TRUE(play(second, 1500));
	EXPECT_TRUE(Sword1::SwordEngine::_systemVars.quitRequested);
}

} // End of anonymous namespace

namespace {

// Subtitles switched off on the game's panel: George's line is heard and not shown, his mouth
// moves with it, and he stands again once the voice has ended.
TEST_F(SmallGamePlay, WithoutSubtitlesALineIsHeardForAsLongAsItsVoice) {
	startGame();
	size_t spoke = 0;
	bool textSeen = false;
	std::vector<Step> steps = {
	    {"the pointer rests in the room", [&] { return true; }, [&] { moveTo(320, 300); }, 1},
	    {"control in room 1", [&] { return var(Sword1::SHOWN_SCREEN) == 1 && playerMayAct(); }, [&] { key(27); }},
	    {"the panel", [&] { return panelShown(20); },
	     [&] {
		     EXPECT_EQ(Sword1::SwordEngine::_systemVars.subtitlesOn, 1);
		     click(480, 269);
	     }},
	    {"subtitles off", [&] { return Sword1::SwordEngine::_systemVars.subtitlesOn == 0; }, [&] { click(480, 377); }, 1},
	    {"back in the room", [&] { return !panelShown(20) && playerMayAct(); }, [&] { moveToSpot(Small::kKeyColour); }},
	    {"over the key", [&] { return cursorHas(108, 3); }, [&] { clickSpot(Small::kKeyColour); }},
	    {"George takes the key and speaks", [&] { return channel(Sword1::Sound::kSpeechId); },
	     [&] {
		     EXPECT_EQ(var(Small::kVarKeyTaken), 1);
		     spoke = _seen.size();
	     },
	     1},
	    {"the voice ends and he stands again",
	     [&] {
		     textSeen |= textShown() != nullptr;
		     return playerMayAct();
	     },
	     [&] {
		     EXPECT_FALSE(textSeen) << "no text";
		     EXPECT_GE(talkCodes(spoke).size(), 2u) << "his mouth moved";
		     // The line's voice is fourteen blocks of 918 samples, a frame each.
		     EXPECT_NEAR((int)(_seen.size() - spoke), 14, 3);
		     EXPECT_FALSE(channel(Sword1::Sound::kSpeechId));
		     EXPECT_EQ(shownCode(), 96 + 6);
		     quit();
	     },
	     1},
	};
	EXPECT_TRUE(play(steps));
}

// The music knob turned down on the game's volume panel: the room's tune, started again as the
// panel closes, is silent in the mix.
TEST_F(SmallGamePlay, TheMusicKnobTurnsTheTuneDown) {
	startGame();
	int heldFrames = 0;
	uint8 left = 1, right = 1;
	// The music knob's middle is its corner (138, 135) + 48; 30 below it turns it down.
	const int knobX = 138 + 48, knobY = 135 + 48 + 30;
	std::vector<Step> steps = {
	    {"the pointer rests in the room", [&] { return true; }, [&] { moveTo(320, 300); }, 1},
	    {"tune 1 at its level", [&] { return playerMayAct() && musicLevel() > 2000; }, [&] { key(27); }},
	    {"the panel", [&] { return panelShown(20); }, [&] { click(490, 233); }},
	    {"the volume panel", [&] { return !panelShown(20); },
	     [&] {
		     moveTo(knobX, knobY);
		     _system.pushMouse(OSystem::kEventLButtonDown, knobX, knobY);
	     },
	     2},
	    {"the knob held down for 30 frames", [&] { return ++heldFrames > 30; },
	     [&] {
		     _engine->music()->giveVolume(&left, &right);
		     _system.pushMouse(OSystem::kEventLButtonUp, knobX, knobY);
	     },
	     1},
	    {"done", [&] { return true; }, [&] { click(490, 383); }, 2},
	    {"the main panel again", [&] { return panelShown(20); }, [&] { click(490, 377); }},
	    {"back in the room, the tune faded in again", [&] { return !panelShown(20) && playerMayAct(); },
	     [&] {
		     EXPECT_EQ(left, 0);
		     EXPECT_EQ(right, 0);
	     },
	     40},
	    {"silent", [&] { return true; },
	     [&] {
		     EXPECT_LT(std::abs(musicLevel()), 300) << "no tune in the mix";
		     quit();
	     },
	     1},
	};
	EXPECT_TRUE(play(steps));
}

} // End of anonymous namespace

namespace {

// The key taken and used on the note in the object bar: the bar lights the pair, the engine runs
// the pair's use script, and George says they do not go together; then his hands are empty.
TEST_F(SmallGamePlay, TheKeyUsedOnTheNoteInTheBarGetsAnAnswer) {
	startGame();
	std::vector<Step> steps = {
	    {"the pointer rests in the room", [&] { return true; }, [&] { moveTo(320, 300); }, 1},
	    {"control in room 1", [&] { return var(Sword1::SHOWN_SCREEN) == 1 && playerMayAct(); },
	     [&] { moveToSpot(Small::kKeyColour); }},
	    {"over the key", [&] { return cursorHas(108, 3); }, [&] { clickSpot(Small::kKeyColour); }},
	    {"George has taken it and said so", [&] { return var(Small::kVarKeyTaken) == 1 && playerMayAct(); },
	     [&] { moveTo(20, 10); }},
	    {"the bar with the key and the note", [&] { return _engine->menu()->objectBarState() == Sword1::kMenuOpen; },
	     [&] { clickSpot(Small::kIconLit, 0, 40); }},
	    {"the key on the pointer", [&] { return cursorHas(Small::kLuggageColour); }, [&] { key(27); }},
	    // The panel in between takes the key off the pointer and gives it back.
	    {"the panel, with its own pointer", [&] { return panelShown(20); },
	     [&] {
		     EXPECT_FALSE(cursorHas(Small::kLuggageColour));
		     click(490, 377);
	     }},
	    {"the bar as it was", [&] { return !panelShown(20) && _engine->menu()->objectBarState() == Sword1::kMenuOpen; },
	     [&] {
		     EXPECT_TRUE(cursorHas(Small::kLuggageColour)) << "the key on the pointer again";
		     EXPECT_EQ(var(Sword1::HELD_OBJECT), Small::kKeyNumber);
		     EXPECT_EQ(count(2, 4, 30, 30, Small::kIconColour), 30 * 30) << "the held key is not lit";
		     EXPECT_EQ(count(42, 4, 30, 30, Small::kNoteLit), 30 * 30) << "the note is";
		     clickSpot(Small::kNoteLit, 0, 40);
	     }},
	    {"George answers", [&] { return textShown() && channel(Sword1::Sound::kSpeechId); },
	     [&] {
		     EXPECT_EQ(var(Sword1::HELD_OBJECT), Small::kKeyNumber);
		     EXPECT_EQ(var(Sword1::SECOND_OBJECT), Small::kNoteNumber);
		     EXPECT_FALSE(cursorHas(Small::kLuggageColour)) << "the second object takes the key off the pointer";
		     EXPECT_EQ(count(2, 4, 30, 30, Small::kIconLit), 30 * 30) << "the pair lit";
		     EXPECT_EQ(count(42, 4, 30, 30, Small::kNoteLit), 30 * 30);
		     checkSpeaking(Small::kLineNoMatch);
	     }},
	    {"his hands empty again", [&] { return playerMayAct(); },
	     [&] {
		     EXPECT_EQ(var(Sword1::HELD_OBJECT), 0);
		     EXPECT_EQ(var(Sword1::SECOND_OBJECT), 0);
		     EXPECT_EQ(var(Sword1::POCKET_1 + Small::kKeyNumber - 1), 1) << "both still carried";
		     EXPECT_EQ(var(Sword1::POCKET_1 + Small::kNoteNumber - 1), 1);
		     EXPECT_FALSE(cursorHas(Small::kLuggageColour));
		     quit();
	     }},
	};
	EXPECT_TRUE(play(steps));
}

} // End of anonymous namespace
