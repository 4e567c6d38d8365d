// Every screen of the real release entered as the game enters it when Foster walks in, then
// played with random pointer moves and clicks (the control panel too), saved and restored.
#include "sky/sky.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/debugger.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/mouse.h"

#include "play_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Sky::Compact;
using Sky::SkyEngine;

// Game cycles of random input on every screen, and pointer moves given to the panel each
// time it opens before Escape closes it.
const int kTourCycles = 2000;
const int kTourPanelEvents = 36;

// Script commands and mcodes the room changes are made of.
enum {
	kTourPushNumber = 2,
	kTourPopVar = 6,
	kTourCallMcode = 11,
	kTourSwitch = 14,
	kTourScriptExit = 13,
	kTourScriptExit2 = 19,
	kTourMcodeInteract = 6,
	kTourMcodeQuit = 34,
	kTourMcodeResetId = 58,
	kTourMcodeMoveItems = 68,
	kTourVarMenuList = 99,
	// What an action script finds in upFlag when the player uses its object (2 looks).
	kTourUse = 1,
	// The first and last start scripts the debugger's section command runs.
	kTourFirstDebuggerStart = 103,
	kTourLastDebuggerStart = 117
};

// The operand words that follow each of the 21 script commands (the switch counts its own).
const uint8 kTourOperands[21] = {1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 0, 1, 1, 0, 1, 0, 0};

// One place in the scripts where the game sets up a screen: "push S, pop screen" among the
// other variables of the room.
struct RoomEntry {
	uint16 script;  // module << 12 | script number
	uint16 offset;  // word offset in its module of the first variable the set-up sets
	bool resumes;   // the instruction before is a pause: the game itself goes on from here
	bool action;    // the script is the action script of a compact (an exit)
	int from;       // the screen of that exit, -1 for none
	uint16 exit;    // the exit's compact, 0 for none
	uint16 screen;  // the screen it enters
	bool moves;     // the set-up puts Foster there (else the screen is a view from his own)
};

// What the player does before an exit takes Foster where the game takes him: objects used,
// each on its screen (Foster walks there first), or taken from the menu bar ("_menu").
struct TourUse {
	uint16 screen;
	const char *object;
};
// The factory floor lies down the stairs of the first ledge, which Foster may take only once
// he has been out of the guard's sight through the door that the ledge's bar opens.
const TourUse kTourToTheFloor[] = {{0, "bar"},     {0, "crow_bar_menu"}, {0, "door"},
                                   {1, "r1_door"}, {1, "r1_door"},       {0, "upstairs"}};
struct TourFirstSteps {
	const char *exit;
	const TourUse *uses;
	size_t count;
};
const TourFirstSteps kTourFirstSteps[] = {
    {"right_exit0", kTourToTheFloor, sizeof(kTourToTheFloor) / sizeof(kTourToTheFloor[0])},
};

// The screen of Foster's death.
const uint16 kTourDeathScreen = 102;

// Where play may start: the game's own beginning, and the start scripts of the shared
// module (those the debugger's section command runs among them), each of which sets up the
// game as it stands at one point of a section.
struct TourStart {
	uint16 script; // 0: the game's beginning
	uint16 section;
	uint16 screen;
};

// Screens the player never acts on, and the screen the game goes on to from each by itself:
// the last scene (screen 82, after Foster's father on screen 81) leads to the end credits,
// which roll until the player quits (-1).
const std::map<uint16, int> kTourScenes = {{82, 85}, {85, -1}};

class ScreensTour : public SkyTest::PlayFixture {
protected:
	void TearDown() override {
		_system.afterTick = nullptr;
		SkyTest::EngineFixture::TearDown();
	}

	void startEngine() {
		set("path", linkData());
		set("savepath", _linked->path());
		_engine.reset(new SkyEngine(_detector.get(), &_system));
		ASSERT_EQ(_engine->init(*_detector), 0);
		// A fatal error ends the test program with its message, not in the console; the
		// message goes to the standard output too, as the test takes the error output.
		Common::setErrorFormatter([](const char *message, char *out, size_t outSize) {
			printf("fatal error: %s\n", message);
			fflush(stdout);
			snprintf(out, outSize, "%s", message);
		});
		_engine->control()->messageHook = [this](const char *m) { _messages.push_back(m); };
		_engine->logic()->random().setSeed(7);
		// Text in place of speech: speech would end only when mixed, and mixing is slow.
		SkyEngine::_systemVars.flags = (SkyEngine::_systemVars.flags & ~Sky::kFlagAllowSpeech) | Sky::kFlagAllowText;
		_system.afterTick = [this]() {
			feedPanel();
			// A frame that runs for a minute of game time waits for input it will never
			// get: the step fails, and Escape and a release let the game go on.
			if (_system.millis - _frameStart > 60000 && _system.events.empty()) {
				_stuck++;
				_frameStart = _system.millis;
				_system.pushKey(27, 27);
				_system.pushMouse(OSystem::kEventLButtonUp, 160, 100);
			}
		};
		_system.pushKey(27, 27);
		_engine->startGame();
	}


	// The script modules' room changes, by screen, and where script 1 (the player's walk to
	// a clicked object and its use) goes on after the object's action script.
	void scanScripts() {
		std::map<uint16, uint16> actions;      // action script -> its compact
		std::set<uint16> menuSetters;          // shared scripts that set the menu bar's list
		std::map<uint16, uint16> sections;     // shared script -> the section it sets
		Sky::SkyCompact *c = _engine->compact();
		for (uint16 list = 0; list < c->numDataLists(); list++)
			for (uint16 i = 0; i < c->dataListLength(list); i++) {
				uint16 elems = 0, type = 0;
				Compact *o = c->fetchCptInfo((uint16)(list << 12 | i), &elems, &type);
				if (o && type == 1 && elems > 17 && o->actionScript && !actions.count(o->actionScript))
					actions[o->actionScript] = (uint16)(list << 12 | i);
			}
		for (uint16 m = 0; m < 16; m++) {
			byte *data = _engine->disk()->loadFile((uint16)(60400 + m));
			if (!data)
				continue;
			const uint32 words = _engine->disk()->lastLoadSize() / 2;
			std::vector<uint16> w(words);
			for (uint32 i = 0; i < words; i++)
				w[i] = READ_LE_UINT16(data + 2 * i);
			free(data);
			if (w.empty() || w[0] > words)
				continue;
			// The script each position belongs to: the last one starting at or before it.
			std::map<uint16, uint16> starts;
			for (uint16 i = 0; i < w[0]; i++)
				starts[w[i]] = i;
			auto owner = [&](uint32 pc) {
				auto it = starts.upper_bound((uint16)pc);
				return (uint16)(m << 12 | (--it)->second);
			};
			std::vector<uint32> done; // the positions of the instructions read so far
			for (uint32 pc = w[0]; pc < words;) {
				const uint16 cmd = w[pc];
				uint32 next = pc + 1;
				if (cmd == kTourSwitch)
					next = pc + 2 + (pc + 1 < words ? 2u * w[pc + 1] : 0) + 1;
				else if (cmd < 21)
					next = pc + 1 + kTourOperands[cmd];
				const uint32 prevPc = done.empty() ? 0 : done.back();
				if (cmd == kTourPopVar && next <= words && w[pc + 1] == 4 * Sky::kVarScreen && prevPc &&
				    w[prevPc] == kTourPushNumber) {
					// The room's set-up begins with the variables set around the screen's.
					size_t first = done.size() - 1;
					while (first > 0 && owner(done[first - 1]) == owner(prevPc) &&
					       (w[done[first - 1]] == kTourPushNumber || w[done[first - 1]] == kTourPopVar))
						first--;
					const uint32 before = first > 0 && owner(done[first - 1]) == owner(prevPc) ? done[first - 1] : 0;
					RoomEntry e;
					e.script = owner(prevPc);
					e.offset = (uint16)done[first];
					e.resumes = before && w[before] == kTourCallMcode && w[before + 2] == 4 * kTourMcodeQuit;
					e.action = actions.count(e.script) != 0;
					e.exit = e.action ? actions[e.script] : 0;
					e.from = e.action ? cpt(e.exit)->screen : -1;
					e.screen = w[prevPc + 1];
					// Up to the set-up's end (a pause or the script's end), a reset or a move of
					// the items puts Foster on the screen.
					e.moves = false;
					for (uint32 at = next; at + 2 < words && owner(at) == e.script;) {
						const uint16 op = w[at];
						if (op == kTourScriptExit || op == kTourScriptExit2 || op > 20 ||
						    (op == kTourCallMcode && w[at + 2] == 4 * kTourMcodeQuit))
							break;
						if (op == kTourCallMcode &&
						    (w[at + 2] == 4 * kTourMcodeResetId || w[at + 2] == 4 * kTourMcodeMoveItems))
							e.moves = true;
						at += op == kTourSwitch ? 2 + 2u * w[at + 1] + 1 : 1u + kTourOperands[op];
					}
					_entries[e.screen].push_back(e);
				}
				if (m == 0 && cmd == kTourPopVar && next <= words && prevPc && w[prevPc] == kTourPushNumber) {
					if (w[pc + 1] == 4 * kTourVarMenuList)
						menuSetters.insert(owner(pc));
					if (w[pc + 1] == 4 * Sky::kVarCurSection && !sections.count(owner(pc)))
						sections[owner(pc)] = w[prevPc + 1];
				}
				if (m == 0 && owner(pc) == 1 && cmd == kTourCallMcode && w[pc + 2] == 4 * kTourMcodeInteract)
					_afterInteract = (uint16)next;
				done.push_back(pc);
				pc = next;
			}
		}
		_starts = {{0, 0, 0}};
		// The start scripts: the run of shared scripts around the debugger's that each set up
		// the menu bar, as a start does. A start's screen is the first its script sets up.
		uint16 low = kTourFirstDebuggerStart, high = kTourLastDebuggerStart;
		while (menuSetters.count((uint16)(low - 1)))
			low--;
		while (menuSetters.count((uint16)(high + 1)))
			high++;
		for (uint16 script = low; script <= high; script++) {
			const RoomEntry *first = nullptr;
			for (const auto &there : _entries)
				for (const RoomEntry &e : there.second)
					if (e.script == script && (!first || e.offset < first->offset))
						first = &e;
			if (!first)
				continue;
			// A start that leaves the section as it is starts in that of its screen's exits.
			uint16 section = sections.count(script) ? sections[script] : 0;
			for (const RoomEntry &e : _entries[first->screen])
				if (!sections.count(script) && (e.script >> 12))
					section = (uint16)((e.script >> 12) - 1);
			_starts.push_back({script, section, first->screen});
		}
	}

	// How much the game itself takes a room change: one the game goes on from after a pause,
	// in an exit's action script, in a section's own module.
	static int rank(const RoomEntry &e) { return (e.action ? 2 : 0) + (e.resumes ? 1 : 0) + ((e.script >> 12) ? 4 : 0); }

	// The room change the game makes when Foster uses an exit.
	const RoomEntry *bestEntry(uint16 screen) const {
		const RoomEntry *best = nullptr;
		for (const RoomEntry &e : _entries.at(screen))
			if (!best || rank(e) > rank(*best))
				best = &e;
		return best;
	}

	// The exits Foster walks through from one screen to another, through the room changes of
	// one module that put him there, the last of which may show a screen from his own (a
	// close-up, a view through a grill): the shortest way. Empty when none leads there.
	std::vector<const RoomEntry *> route(uint16 from, uint16 to, uint16 module) const {
		auto best = [&](uint16 there, uint16 here, bool views) {
			const RoomEntry *by = nullptr;
			for (const RoomEntry &e : _entries.at(there))
				if (e.from == here && (e.moves || views) && (e.script >> 12) == module && (!by || rank(e) > rank(*by)))
					by = &e;
			return by;
		};
		std::map<uint16, const RoomEntry *> cameBy;
		std::vector<uint16> queue = {from};
		for (size_t q = 0; q < queue.size() && !cameBy.count(to); q++)
			for (const auto &there : _entries)
				if (there.first != from && !cameBy.count(there.first))
					if (const RoomEntry *by = best(there.first, queue[q], false)) {
						cameBy[there.first] = by;
						queue.push_back(there.first);
					}
		std::vector<const RoomEntry *> path;
		const RoomEntry *view = nullptr;
		if (!cameBy.count(to) && _entries.count(to))
			for (size_t q = 0; q < queue.size() && !view; q++)
				if ((view = best(to, queue[q], true)))
					cameBy[to] = view;
		if (cameBy.count(to))
			for (uint16 at = to; at != from; at = (uint16)cameBy[at]->from)
				path.insert(path.begin(), cameBy[at]);
		return path;
	}

	// The start nearest to the screen by its exits, and the way from there.
	const TourStart *startFor(uint16 screen, std::vector<const RoomEntry *> *path) const {
		const TourStart *best = nullptr;
		for (const TourStart &start : _starts) {
			std::vector<const RoomEntry *> way;
			if (start.screen != screen) {
				way = route(start.screen, screen, (uint16)(start.section + 1));
				if (way.empty())
					continue;
			}
			if (!best || way.size() < path->size()) {
				best = &start;
				*path = way;
			}
		}
		return best;
	}

	// Foster uses the exit: its action script runs over script 1 as a click on it leaves
	// them, from its start, as the use with nothing held runs it. Where the exit does not
	// lead there yet (a door not open, a trap not disarmed), the game as it stood before comes
	// back and the room change runs from the room's set-up.
	::testing::AssertionResult walkThrough(const RoomEntry &e) {
		Compact *foster = cpt(Sky::kCptFoster);
		std::vector<byte> before(Sky::Control::kMaxSaveBlock);
		const uint32 beforeSize = e.action ? _engine->control()->buildSaveBlock(before.data()) : 0;
		::testing::AssertionResult walked = ::testing::AssertionFailure();
		for (const uint16 offset : {(uint16)0, e.offset}) {
			if (offset == 0 && !beforeSize)
				continue;
			if (offset != 0 && beforeSize &&
			    _engine->control()->parseSaveData(before.data(), beforeSize) != Sky::Control::kGameRestored)
				return ::testing::AssertionFailure() << "the game before the exit to " << e.screen << " does not come back";
			var(Sky::kVarObjectHeld) = 0;
			foster->upFlag = kTourUse;
			foster->mode = 4;
			foster->baseSub = 1;
			foster->baseSubOffset = _afterInteract;
			foster->actionSub = e.script;
			foster->actionSubOffset = offset;
			foster->logic = 1;
			if (!settle())
				walked = ::testing::AssertionFailure() << "the room change to " << e.screen
				                                       << " never gave the player the pointer: screen "
				                                       << var(Sky::kVarScreen) << " mouse " << var(Sky::kVarMouseStatus)
				                                       << " foster logic " << foster->logic << " status " << foster->status;
			else if (var(Sky::kVarScreen) != e.screen)
				walked = ::testing::AssertionFailure() << "the room change to " << e.screen << " ends on screen "
				                                       << var(Sky::kVarScreen);
			else
				return ::testing::AssertionSuccess();
		}
		return walked;
	}

	// Walks Foster from the screen he is on to another of the section, doing first what the
	// exits on the way want done.
	::testing::AssertionResult goTo(uint16 screen, uint16 module, int depth = 0) {
		if (var(Sky::kVarScreen) == screen)
			return ::testing::AssertionSuccess();
		const std::vector<const RoomEntry *> path = route((uint16)var(Sky::kVarScreen), screen, module);
		if (path.empty())
			return ::testing::AssertionFailure() << "no exit leads from screen " << var(Sky::kVarScreen) << " to " << screen;
		for (const RoomEntry *e : path) {
			for (const TourFirstSteps &first : kTourFirstSteps)
				if (e->exit == idOf(first.exit) && depth == 0)
					for (size_t i = 0; i < first.count; i++) {
						const TourUse &use = first.uses[i];
						::testing::AssertionResult done = goTo(use.screen, module, depth + 1);
						if (done)
							done = strstr(use.object, "_menu") ? take(use.object) : click(use.object, false);
						if (!done)
							return done << " (before " << first.exit << ")";
					}
			::testing::AssertionResult at = goTo((uint16)e->from, module, depth + 1);
			if (at)
				at = walkThrough(*e);
			// Someone on the way may talk to Foster: the talk ends before he walks on.
			if (at && e != path.back())
				at = endTalk();
			if (!at)
				return at;
		}
		return ::testing::AssertionSuccess();
	}

	// Enters the screen as the game does: from the game's beginning or one of its start
	// scripts (run as the debugger's section command runs its own), Foster walks there
	// through the exits from screen to screen. A screen that follows a scene is entered
	// through the scene. A screen no exit leads to (the death screen, a lift's ride that a
	// talk starts) gets its own room change run at the nearest start of its section.
	::testing::AssertionResult enter(uint16 screen) {
		for (const auto &scene : kTourScenes)
			if (scene.second == screen) {
				::testing::AssertionResult inScene = enter(scene.first);
				for (int i = 0; inScene && i < 6000 && var(Sky::kVarScreen) != screen && !SkyEngine::_systemVars.quitGame; i++)
					frame();
				if (inScene && var(Sky::kVarScreen) != screen)
					inScene = ::testing::AssertionFailure() << "the scene never leads on to screen " << screen;
				if (inScene && !kTourScenes.count(screen) && !settle())
					inScene = ::testing::AssertionFailure() << "the scene's end never gave the player the pointer";
				return inScene;
			}
		std::vector<const RoomEntry *> path;
		const TourStart *start = startFor(screen, &path);
		const RoomEntry *own = nullptr;
		if (!start) {
			own = bestEntry(screen);
			for (const TourStart &s : _starts)
				if (!start && s.section + 1 == std::max(1, own->script >> 12))
					start = &s;
		}
		if (!start)
			return ::testing::AssertionFailure() << "no start leads to screen " << screen;
		_engine->control()->restartFromBeginning();
		if (start->script) {
			_engine->logic()->fnEnterSection(start->section, 0, 0);
			_engine->logic()->fnAssignBase(Sky::kCptFoster, start->script, 0);
			cpt(Sky::kCptFoster)->megaSet = 0;
		}
		if (kTourScenes.count(start->screen)) {
			for (int i = 0; i < 4000 && var(Sky::kVarScreen) != start->screen && !SkyEngine::_systemVars.quitGame; i++)
				frame();
			frames(20);
		} else if (!settle()) {
			return ::testing::AssertionFailure() << "start " << start->script << " never gave the player the pointer: screen "
			                                     << var(Sky::kVarScreen) << " mouse " << var(Sky::kVarMouseStatus)
			                                     << " foster logic " << cpt(Sky::kCptFoster)->logic;
		}
		const ::testing::AssertionResult there = own ? walkThrough(*own) : goTo(screen, (uint16)(start->section + 1));
		if (!there)
			return there;
		if (SkyEngine::_systemVars.quitGame)
			return ::testing::AssertionFailure() << "the game ended";
		if (var(Sky::kVarScreen) != screen)
			return ::testing::AssertionFailure() << "the game is on screen " << var(Sky::kVarScreen);
		return ::testing::AssertionSuccess();
	}

	// The compacts of the running logic list that stand on the screen with a sprite layer.
	std::map<uint16, std::vector<uint16>> objectsShown() {
		std::map<uint16, std::vector<uint16>> out;
		for (uint16 id : listed((uint16)var(Sky::kVarLogicListNo))) {
			Compact *o = cpt(id);
			// Text lines go with every restore.
			const bool text = id >= Sky::kCptText1 && id <= Sky::kCptText11;
			if (o && o->screen == var(Sky::kVarScreen) && (o->status & 7) && id != Sky::kCptFoster && !text)
				out[id] = {o->xCoord, o->yCoord, o->frame, o->status};
		}
		return out;
	}

	// The share of the game picture whose colour is not black.
	double litShare() {
		uint32 lit = 0;
		for (uint32 i = 0; i < 320 * 192 && i < _system.screen.size(); i++) {
			const byte *rgb = _system.palette + 4 * _system.screen[i];
			lit += (rgb[0] | rgb[1] | rgb[2]) != 0;
		}
		return lit / (320.0 * 192.0);
	}

	// Random input for one cycle; now and then the control panel, whose own loop takes the
	// events fed below.
	void randomInput(int cycle) {
		std::uniform_int_distribution<int> x(0, 319), y(0, 199), roll(0, 99);
		const int r = roll(_rng);
		if (cycle % 700 == 350) {
			_system.pushKey(319, 319);
			return;
		}
		if (r < 60)
			_system.pushMouse(OSystem::kEventMouseMove, x(_rng), y(_rng));
		else if (r < 75) {
			int px = x(_rng), py = y(_rng);
			const bool left = r < 68;
			// On the screen of Foster's death, never on the button that ends the game (the
			// one that restores opens the panel's restore list).
			if (var(Sky::kVarScreen) == kTourDeathScreen && under("exit_butt", px, py))
				px = py = 0;
			_system.pushMouse(OSystem::kEventMouseMove, px, py);
			_system.pushMouse(left ? OSystem::kEventLButtonDown : OSystem::kEventRButtonDown, px, py);
			_system.pushMouse(left ? OSystem::kEventLButtonUp : OSystem::kEventRButtonUp, px, py);
		}
	}
	// Whether the screen point lies in the hit box of the named compact on the screen.
	bool under(const char *name, int px, int py) {
		Compact *c = cpt(idOf(name));
		const int left = c->xCoord + (int16)c->mouseRelX - Sky::kTopLeftX;
		const int top = c->yCoord + (int16)c->mouseRelY - Sky::kTopLeftY;
		return c->screen == var(Sky::kVarScreen) && px >= left && px < left + c->mouseSizeX && py >= top &&
		       py < top + c->mouseSizeY;
	}
	// Once the panel is open (its own pump takes these; the game's pump took what opened it):
	// random moves and clicks, never on quit, restart or restore, then Escape until it closes.
	void feedPanel() {
		if (!_engine->control()->panelBuffer()) {
			_panelFed = 0;
			return;
		}
		if (!_system.events.empty())
			return;
		std::uniform_int_distribution<int> x(0, 319), y(0, 199);
		if (++_panelFed > kTourPanelEvents) {
			_system.pushKey(27, 27);
			return;
		}
		int px = x(_rng), py = y(_rng);
		if (px >= 110 && px <= 170 && ((py >= 24 && py <= 45) || (py >= 64 && py <= 105)))
			px = 40;
		_system.pushMouse(OSystem::kEventMouseMove, px, py);
		if (_panelFed % 3 == 0) {
			_system.pushMouse(OSystem::kEventLButtonDown, px, py);
			_system.pushMouse(OSystem::kEventLButtonUp, px, py);
		}
	}

	std::map<uint16, std::vector<RoomEntry>> _entries;
	std::vector<TourStart> _starts;
	std::set<uint16> _saveIds;
	uint16 _afterInteract = 0;
	std::mt19937 _rng{91};
	int _panelFed = 0; // events fed to the open panel
};

// Section 3 begins as Foster rides the lift down to screen 31 and Joey, in a body that does
// not last, falls into his hands: the player may act with Joey's board held.
TEST_F(ScreensTour, RealDataSectionThreeBeginsWithJoeysBoardHeld) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	startEngine();
	_engine->debugger()->runLine("section 3");
	ASSERT_TRUE(settle()) << "Foster " << cpt(Sky::kCptFoster)->logic << " at script "
	                      << cpt(Sky::kCptFoster)->baseSubOffset;
	EXPECT_EQ(var(Sky::kVarScreen), 31u);
	EXPECT_TRUE(holds("joeyb_menu"));
	EXPECT_TRUE(holds("crow_bar_menu"));
	EXPECT_EQ(_stuck, 0);
}

TEST_F(ScreensTour, RealDataEveryScreenEnteredPlayedSavedAndRestored) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	startEngine();
	scanScripts();
	for (uint16 i = 0; i < _engine->compact()->numSaveIds(); i++)
		_saveIds.insert(_engine->compact()->saveIds()[i]);
	ASSERT_NE(_afterInteract, 0) << "script 1 uses the clicked object";
	ASSERT_GT(_entries.size(), 70u);
	// The debugger's section starts are among the game's start scripts.
	for (uint16 script : {106, 103, 104, 109, 113, 117, 115}) {
		bool found = false;
		for (const TourStart &start : _starts)
			found |= start.script == script;
		EXPECT_TRUE(found) << script;
	}

	// The screens whose set-up shows no Foster: the terminals' close-up, Jobsworth's scene
	// and the screen of Foster's death.
	const std::set<uint16> withoutFoster = {85, 101, 102};
	std::string entered;
	for (const auto &screenEntries : _entries) {
		const uint16 screen = screenEntries.first;
		printf("entering screen %d\n", screen);
		fflush(stdout);
		// Every screen starts from a new engine: nothing of the last screen's play carries over.
		_engine.reset();
		startEngine();
		_rng.seed(91 + screen);
		SCOPED_TRACE("screen " + std::to_string(screen));
		testing::internal::CaptureStderr();
		const ::testing::AssertionResult in = enter(screen);
		std::string log = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(in);
		if (!in)
			continue;
		entered += " " + std::to_string(screen);
		EXPECT_GT(litShare(), 0.05) << "the picture is drawn";
		Compact *foster = cpt(Sky::kCptFoster);
		if (!withoutFoster.count(screen)) {
			EXPECT_EQ(foster->screen, screen) << "Foster is on the screen";
			EXPECT_TRUE(foster->status & 7) << "and drawn: status " << foster->status << " at " << foster->xCoord << ","
			                                << foster->yCoord << " logic " << foster->logic;
		}
		const std::map<uint16, std::vector<uint16>> objects = objectsShown();
		for (const auto &o : objects)
			EXPECT_NE(SkyEngine::fetchItem(o.second[2] >> 6), nullptr)
			    << "object " << o.first << " has its sprite loaded";
		if (kTourScenes.count(screen)) {
			// The scene plays and the game takes Foster on; the credits show line after line.
			testing::internal::CaptureStderr();
			const int next = kTourScenes.at(screen);
			int lines = 0; // text lines that came up
			std::set<uint16> up;
			for (int i = 0; i < (next < 0 ? kTourCycles : 6000) && var(Sky::kVarScreen) == screen &&
			                !SkyEngine::_systemVars.quitGame;
			     i++) {
				frame();
				for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
					if (!(cpt(id)->status & 7))
						up.erase(id);
					else if (up.insert(id).second)
						lines++;
			}
			log += testing::internal::GetCapturedStderr();
			if (next < 0) {
				EXPECT_GT(lines, 10) << "the credits roll";
			} else {
				EXPECT_EQ(var(Sky::kVarScreen), (uint32)next) << "the scene goes on";
			}
			EXPECT_FALSE(SkyEngine::_systemVars.quitGame);
			EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
			continue;
		}

		// A save made here restores to the same screen and objects.
		testing::internal::CaptureStderr();
		Sky::Control *control = _engine->control();
		control->setSelectedSlot(0);
		EXPECT_EQ(control->writeSlot(), Sky::Control::kGameSaved);
		const uint16 fosterX = foster->xCoord, fosterY = foster->yCoord;
		const std::map<uint16, std::vector<uint16>> saved = objectsShown();
		frames(5);
		control->restartFromBeginning();
		EXPECT_EQ(control->readSaveFile(false), Sky::Control::kGameRestored);
		EXPECT_EQ(var(Sky::kVarScreen), screen);
		EXPECT_EQ(foster->xCoord, fosterX);
		EXPECT_EQ(foster->yCoord, fosterY);
		// Every object is back; those the save holds where they were, as they were.
		const std::map<uint16, std::vector<uint16>> restored = objectsShown();
		EXPECT_EQ(restored.size(), saved.size());
		for (const auto &o : saved) {
			const auto r = restored.find(o.first);
			EXPECT_TRUE(r != restored.end()) << "object " << o.first << " is back";
			if (r != restored.end() && _saveIds.count(o.first)) {
				EXPECT_EQ(r->second, o.second) << "object " << o.first << " as it was";
			}
		}
		frames(3);
		EXPECT_GT(litShare(), 0.05) << "the restored picture is drawn";

		// Random play, the control panel included.
		for (int i = 0; i < kTourCycles && !SkyEngine::_systemVars.quitGame; i++) {
			randomInput(i);
			frame();
			// Some screens kill Foster when he walks into their trap: the game shows the
			// screen of his death, whose buttons restart, restore or end the game. The
			// play there ends.
			if (var(Sky::kVarScreen) == kTourDeathScreen && screen != kTourDeathScreen) {
				printf("screen %d: Foster died after %d cycles\n", screen, i);
				for (const char *button : {"restart_butt", "restore_butt", "exit_butt"})
					EXPECT_TRUE(cpt(idOf(button))->screen == kTourDeathScreen && (cpt(idOf(button))->status & 0x10))
					    << button << " is shown";
				break;
			}
		}
		log += testing::internal::GetCapturedStderr();
		EXPECT_FALSE(SkyEngine::_systemVars.quitGame);
		EXPECT_EQ(_stuck, 0) << "frames waited for input they never got";
		_stuck = 0;
		printf("screen %d done at %u\n", screen, _system.millis);
		fflush(stdout);
		EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
		EXPECT_TRUE(_messages.empty()) << _messages.front();
		_messages.clear();
		SkyEngine::_systemVars.quitGame = 0;
	}
	fprintf(stderr, "Screens entered:%s\n", entered.c_str());
}

} // End of anonymous namespace
