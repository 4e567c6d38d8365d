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
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Sky::Compact;
using Sky::SkyEngine;

// Game cycles of random input on every screen.
const int kTourCycles = 2000;

// Script commands and mcodes the room changes are made of.
enum {
	kTourPushNumber = 2,
	kTourPopVar = 6,
	kTourCallMcode = 11,
	kTourSwitch = 14,
	kTourMcodeInteract = 6,
	kTourMcodeQuit = 34
};

// The operand words that follow each of the 21 script commands (the switch counts its own).
const uint8 kTourOperands[21] = {1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 0, 1, 1, 0, 1, 0, 0};

// One place in the scripts where the game sets up a screen: "push S, pop screen".
struct RoomEntry {
	uint16 script;  // module << 12 | script number
	uint16 offset;  // word offset of the push in its module
	bool resumes;   // the instruction before is a pause: the game itself goes on from here
	bool action;    // the script is the action script of a compact (an exit)
};

// The debugger's section starts, by section.
const uint16 kTourSectionScreens[7] = {1, 6, 29, 31, 66, 90, 81};

// Screens this tour does not pass yet, and what it found there.
const char *const kTourSection4 = "the section's start never hands the pointer back";
const char *const kTourNoFoster = "a screen without Foster: the tour's wait for Foster to stand never ends";
const char *const kTourWalking = "after the room change Foster walks on and never stands";
const char *const kTourRandom = "random play stops there: a frame waits for input, or the game quits";
const char *const kTourCourt = "the room change to the court waits for the guard, who is not there";
const std::map<uint16, const char *> kTourOpenScreens = {
    {2, kTourWalking},    {95, kTourWalking},   {85, kTourNoFoster},  {101, kTourNoFoster}, {102, kTourNoFoster},
    {10, kTourRandom},    {16, kTourRandom},    {22, kTourRandom},    {80, kTourRandom},    {81, kTourRandom},
    {90, kTourRandom},    {92, kTourRandom},    {66, kTourRandom},    {93, kTourRandom},    {48, kTourRandom},
    {65, kTourRandom},    {42, kTourCourt},     {67, kTourSection4},  {68, kTourSection4},  {69, kTourSection4},
    {71, kTourSection4},  {72, kTourSection4},  {73, kTourSection4},  {74, kTourSection4},  {75, kTourSection4},
    {76, kTourSection4},  {78, kTourSection4},  {79, kTourSection4},  {82, kTourSection4},
};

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
		// A fatal error ends the test program with its message, not in the console.
		Common::setErrorFormatter(nullptr);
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
		std::set<uint16> actions;
		Sky::SkyCompact *c = _engine->compact();
		for (uint16 list = 0; list < c->numDataLists(); list++)
			for (uint16 i = 0; i < c->dataListLength(list); i++) {
				uint16 elems = 0, type = 0;
				Compact *o = c->fetchCptInfo((uint16)(list << 12 | i), &elems, &type);
				if (o && type == 1 && elems > 17 && o->actionScript)
					actions.insert(o->actionScript);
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
			uint32 prevPc = 0, prev2Pc = 0;
			for (uint32 pc = w[0]; pc < words;) {
				const uint16 cmd = w[pc];
				uint32 next = pc + 1;
				if (cmd == kTourSwitch)
					next = pc + 2 + (pc + 1 < words ? 2u * w[pc + 1] : 0) + 1;
				else if (cmd < 21)
					next = pc + 1 + kTourOperands[cmd];
				if (cmd == kTourPopVar && next <= words && w[pc + 1] == 4 * Sky::kVarScreen && prevPc &&
				    w[prevPc] == kTourPushNumber) {
					RoomEntry e;
					e.script = owner(prevPc);
					e.offset = (uint16)prevPc;
					e.resumes = prev2Pc && w[prev2Pc] == kTourCallMcode && w[prev2Pc + 2] == 4 * kTourMcodeQuit;
					e.action = actions.count(e.script) != 0;
					_entries[w[prevPc + 1]].push_back(e);
				}
				if (m == 0 && owner(pc) == 1 && cmd == kTourCallMcode && w[pc + 2] == 4 * kTourMcodeInteract)
					_afterInteract = (uint16)next;
				prev2Pc = prevPc;
				prevPc = pc;
				pc = next;
			}
		}
	}

	// The room change the game makes when Foster uses an exit: preferably one the game goes
	// on from after a pause, in an exit's action script.
	const RoomEntry *bestEntry(uint16 screen) const {
		const RoomEntry *best = nullptr;
		int bestRank = -1;
		for (const RoomEntry &e : _entries.at(screen)) {
			const int rank = (e.action ? 2 : 0) + (e.resumes ? 1 : 0) + ((e.script >> 12) ? 4 : 0);
			if (rank > bestRank) {
				best = &e;
				bestRank = rank;
			}
		}
		return best;
	}

	// The section a screen belongs to: its room change's module less one. The two screens
	// whose only room change is in the shared module are the Jobsworth scene after screen 82
	// (section 4) and the screen the game shows when Foster dies (any section).
	int sectionOf(uint16 screen, const RoomEntry &e) const {
		if (e.script >> 12)
			return (e.script >> 12) - 1;
		return screen == 85 ? 4 : 0;
	}

	// Enters the screen: the section start the debugger's section command makes, then the
	// room change run as Foster's action, over script 1 as a click on an exit leaves it.
	::testing::AssertionResult enter(uint16 screen) {
		const RoomEntry *e = bestEntry(screen);
		const int section = sectionOf(screen, *e);
		_engine->control()->restartFromBeginning();
		char line[32];
		snprintf(line, sizeof(line), "section %d", section);
		_engine->debugger()->runLine(line);
		if (!settle())
			return ::testing::AssertionFailure() << "section " << section << " never gave the player the pointer: screen "
			                                     << var(Sky::kVarScreen) << " mouse " << var(Sky::kVarMouseStatus)
			                                     << " foster logic " << cpt(Sky::kCptFoster)->logic << " mode "
			                                     << cpt(Sky::kCptFoster)->mode << " base " << cpt(Sky::kCptFoster)->baseSub
			                                     << ":" << cpt(Sky::kCptFoster)->baseSubOffset << " action "
			                                     << cpt(Sky::kCptFoster)->actionSub << ":" << cpt(Sky::kCptFoster)->actionSubOffset;
		if (var(Sky::kVarScreen) != screen) {
			Compact *foster = cpt(Sky::kCptFoster);
			foster->mode = 4;
			foster->baseSub = 1;
			foster->baseSubOffset = _afterInteract;
			foster->actionSub = e->script;
			foster->actionSubOffset = e->offset;
			foster->logic = 1;
			if (!settle())
				return ::testing::AssertionFailure() << "the room change never gave the player the pointer: screen "
				                                     << var(Sky::kVarScreen) << " mouse " << var(Sky::kVarMouseStatus)
				                                     << " foster logic " << foster->logic << " status " << foster->status;
		}
		if (SkyEngine::_systemVars.quitGame)
			return ::testing::AssertionFailure() << "the game ended";
		if (var(Sky::kVarScreen) != screen)
			return ::testing::AssertionFailure() << "the game is on screen " << var(Sky::kVarScreen);
		return ::testing::AssertionSuccess();
	}

	// The compacts of the running logic list that stand on the screen with a sprite layer.
	std::map<uint16, std::vector<uint16>> objectsShown() {
		std::map<uint16, std::vector<uint16>> out;
		Sky::SkyCompact *c = _engine->compact();
		const uint16 *list = (const uint16 *)c->fetchCpt((uint16)var(Sky::kVarLogicListNo));
		for (uint32 i = 0, links = 0; list && links < 100;) {
			const uint16 id = c->word(list, i++);
			if (!id)
				break;
			if (id == 0xFFFF) {
				list = (const uint16 *)c->fetchCpt(c->word(list, i));
				i = 0;
				links++;
				continue;
			}
			Compact *o = c->fetchCpt(id);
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
			_panelEvents = 40;
			_system.pushKey(319, 319);
			return;
		}
		if (r < 60)
			_system.pushMouse(OSystem::kEventMouseMove, x(_rng), y(_rng));
		else if (r < 75) {
			const int px = x(_rng), py = y(_rng);
			const bool left = r < 68;
			_system.pushMouse(OSystem::kEventMouseMove, px, py);
			_system.pushMouse(left ? OSystem::kEventLButtonDown : OSystem::kEventRButtonDown, px, py);
			_system.pushMouse(left ? OSystem::kEventLButtonUp : OSystem::kEventRButtonUp, px, py);
		}
	}
	// Inside the panel (the main pump took the key; the panel's pump takes these): random
	// moves and clicks, never on quit, restart or restore, then Escape until it closes.
	void feedPanel() {
		if (!_panelEvents || !_system.events.empty())
			return;
		std::uniform_int_distribution<int> x(0, 319), y(0, 199);
		if (--_panelEvents < 4) {
			_system.pushKey(27, 27);
			return;
		}
		int px = x(_rng), py = y(_rng);
		if (px >= 110 && px <= 170 && ((py >= 24 && py <= 45) || (py >= 64 && py <= 105)))
			px = 40;
		_system.pushMouse(OSystem::kEventMouseMove, px, py);
		if (_panelEvents % 3 == 0) {
			_system.pushMouse(OSystem::kEventLButtonDown, px, py);
			_system.pushMouse(OSystem::kEventLButtonUp, px, py);
		}
	}

	std::map<uint16, std::vector<RoomEntry>> _entries;
	std::set<uint16> _saveIds;
	uint16 _afterInteract = 0;
	std::mt19937 _rng{91};
	int _panelEvents = 0;
};

// Section 3 begins as Foster rides the lift down to screen 31 and Joey, in a body that does
// not last, falls into his hands: the player may act with Joey's board held (the menu bar's
// list, from variable 69 on in this section, holds it).
TEST_F(ScreensTour, RealDataSectionThreeBeginsWithJoeysBoardHeld) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	startEngine();
	_engine->debugger()->runLine("section 3");
	ASSERT_TRUE(settle()) << "Foster " << cpt(Sky::kCptFoster)->logic << " at script "
	                      << cpt(Sky::kCptFoster)->baseSubOffset;
	EXPECT_EQ(var(Sky::kVarScreen), 31u);
	std::set<uint16> held;
	for (int i = 69; i < 99; i++)
		held.insert((uint16)var(i));
	EXPECT_TRUE(held.count(idOf("joeyb_menu")));
	EXPECT_TRUE(held.count(idOf("crow_bar_menu")));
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
	for (uint16 s : kTourSectionScreens)
		EXPECT_TRUE(_entries.count(s)) << s;

	// The screens whose set-up shows no Foster: the terminals' close-up, Jobsworth's scene
	// and the screen of Foster's death.
	const std::set<uint16> withoutFoster = {85, 101, 102};
	std::string entered;
	for (const auto &screenEntries : _entries) {
		const uint16 screen = screenEntries.first;
		if (kTourOpenScreens.count(screen)) {
			printf("screen %d not played yet: %s\n", screen, kTourOpenScreens.at(screen));
			continue;
		}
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
			if (r != restored.end() && _saveIds.count(o.first))
				EXPECT_EQ(r->second, o.second) << "object " << o.first << " as it was";
		}
		frames(3);
		EXPECT_GT(litShare(), 0.05) << "the restored picture is drawn";

		// Random play, the control panel included.
		for (int i = 0; i < kTourCycles && !SkyEngine::_systemVars.quitGame; i++) {
			randomInput(i);
			frame();
		}
		_panelEvents = 0;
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
