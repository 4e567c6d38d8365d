// The real release played in a test: frames on virtual time, the wait until the player may
// act again, and clicks on what the screen shows.
#ifndef TEST_SKY_PLAY_FIXTURE_H
#define TEST_SKY_PLAY_FIXTURE_H

#include "common/util.h"
#include "sky/compact.h"
#include "sky/logic.h"
#include "sky/sky.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SkyTest {

class PlayFixture : public EngineFixture {
protected:
	Sky::Compact *cpt(uint16 id) { return _engine->compact()->fetchCpt(id); }
	uint32 &var(int i) { return Sky::Logic::_scriptVariables[i]; }
	uint16 idOf(const char *name) { return _engine->compact()->findIdByName(name); }

	void frame() {
		_frameStart = _system.millis;
		_engine->runFrame();
	}
	void frames(int n) {
		for (int i = 0; i < n && !Sky::SkyEngine::_systemVars.quitGame; i++)
			frame();
	}
	// The player has the pointer and the buttons, and Foster stands still, waits for the
	// player to choose what he says, or is not on the screen (the screens where he is not
	// shown hold his compact elsewhere).
	bool playerMayAct() {
		Sky::Compact *foster = cpt(Sky::kCptFoster);
		const bool fosterStill =
		    foster->logic == 0 || foster->logic == kLogicChoose || foster->screen != var(Sky::kVarScreen);
		return (var(Sky::kVarMouseStatus) & 6) == 6 && fosterStill;
	}
	// Runs the game until the player may act again for a few frames in a row; false when that
	// does not come within limit frames or the game ends.
	bool settle(int limit = 4000) {
		int calm = 0;
		for (int i = 0; i < limit && !Sky::SkyEngine::_systemVars.quitGame; i++) {
			frame();
			calm = playerMayAct() ? calm + 1 : 0;
			if (calm > 10)
				return true;
		}
		return false;
	}

	// Whether the named object is on the screen where the pointer finds it.
	bool shown(const char *name) {
		const uint16 id = idOf(name);
		Sky::Compact *c = id ? cpt(id) : nullptr;
		return c && c->screen == var(Sky::kVarScreen) && (c->status & 0x10);
	}
	void point(int x, int y) {
		_lastX = x;
		_lastY = y;
		_system.pushMouse(OSystem::kEventMouseMove, x, y);
		frames(3);
	}
	// A click in the middle of what the object's name shows, with the left (look) or right
	// (use) button, then the game runs until the player may act again.
	::testing::AssertionResult click(const char *name, bool left) {
		if (!shown(name))
			return ::testing::AssertionFailure() << name << " is not on the screen";
		Sky::Compact *c = cpt(idOf(name));
		const int x = c->xCoord + (int16)c->mouseRelX + c->mouseSizeX / 2 - Sky::kTopLeftX;
		const int y = MAX(0, c->yCoord + (int16)c->mouseRelY + c->mouseSizeY / 2 - Sky::kTopLeftY);
		point(x, y);
		_system.pushMouse(left ? OSystem::kEventLButtonDown : OSystem::kEventRButtonDown, x, y);
		_system.pushMouse(left ? OSystem::kEventLButtonUp : OSystem::kEventRButtonUp, x, y);
		const int stuckBefore = _stuck;
		const bool calm = settle();
		if (_stuck != stuckBefore)
			return ::testing::AssertionFailure() << "the game stopped for input after " << name;
		if (Sky::SkyEngine::_systemVars.quitGame)
			return ::testing::AssertionFailure() << "the game ended after " << name;
		if (!calm)
			return ::testing::AssertionFailure() << "the player never got the pointer back after " << name;
		return ::testing::AssertionSuccess();
	}

	// While Foster talks with someone, the player picks the last of the lines offered, each
	// time, until the talk ends.
	::testing::AssertionResult endTalk() {
		for (int round = 0; round < 30 && cpt(Sky::kCptFoster)->logic == kLogicChoose; round++) {
			const char *last = nullptr;
			for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
				if (cpt(id)->status & 0x10)
					last = _engine->compact()->cptName(id);
			if (!last)
				return ::testing::AssertionFailure() << "Foster chooses among no lines";
			const ::testing::AssertionResult said = click(last, true);
			if (!said)
				return said;
		}
		if (cpt(Sky::kCptFoster)->logic == kLogicChoose)
			return ::testing::AssertionFailure() << "the talk never ends";
		return ::testing::AssertionSuccess();
	}

	// Opens the menu bar with the pointer at the top and takes the object.
	::testing::AssertionResult take(const char *item) {
		point(160, 0);
		frames(2);
		::testing::AssertionResult r = click(item, false);
		point(160, 100);
		return r;
	}

	// The names of the objects the menu bar would list: the non-zero ones of the 30 variables
	// from the one whose byte offset the menu-list variable holds.
	std::vector<std::string> held() {
		std::vector<std::string> names;
		const uint32 first = var(kVarMenuList) / 4;
		for (uint32 i = first; i < first + 30 && i < Sky::kNumScriptVars; i++)
			if (var((int)i))
				names.push_back(_engine->compact()->cptName((uint16)var((int)i)));
		return names;
	}
	bool holds(const char *name) {
		for (const std::string &n : held())
			if (n == name)
				return true;
		return false;
	}

	// The variable whose value is the byte offset of the objects the menu bar lists, and the
	// logic mode of a compact whose player chooses a line to say.
	enum { kVarMenuList = 99, kLogicChoose = 12 };
	uint32 _frameStart = 0; // virtual time at which the running frame began
	int _stuck = 0;         // frames that waited for input they never got (the afterTick counts)
	int _lastX = 160, _lastY = 100;
};

} // End of namespace SkyTest

#endif
