// The opening puzzles of the real release played as a player plays them: pointer moves and
// clicks on what the room shows, from the first ledge to Joey's new body and the lift.
#include "sky/sky.h"

#include "common/config-manager.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/logic.h"

#include "audio_system.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Sky::Compact;
using Sky::SkyEngine;

class OpeningPlay : public SkyTest::EngineFixture {
protected:
	void TearDown() override {
		_system.afterTick = nullptr;
		_pump.reset();
		SkyTest::EngineFixture::TearDown();
	}

	void startPlaying() {
		set("path", linkData());
		set("savepath", _linked->path());
		TestSupport::RecordingSystem &audio = *static_cast<TestSupport::RecordingSystem *>(OSystem::instance());
		audio.soundAvailable = true;
		_engine.reset(new SkyEngine(_detector.get(), &_system));
		ASSERT_EQ(_engine->init(*_detector), 0);
		_engine->control()->messageHook = [this](const char *m) { _messages.push_back(m); };
		_engine->logic()->random().setSeed(1);
		// Speech ends only when the mixer plays it, as the audio thread would.
		_pump.reset(new SkyTest::AudioPump(_system, audio));
		std::function<void()> mix = _system.afterTick;
		_system.afterTick = [this, mix]() {
			mix();
			if (_releaseAt && _system.millis >= _releaseAt) {
				_releaseAt = 0;
				_system.pushMouse(OSystem::kEventLButtonUp, _lastX, _lastY);
			}
			// A frame that sleeps for seconds waits for input it will never get: the test
			// lets the button go to get on, and the step fails.
			if (_system.millis - _frameStart > 5000 && _system.events.empty()) {
				_stuck = true;
				_system.pushMouse(OSystem::kEventLButtonUp, _lastX, _lastY);
			}
		};
		_system.pushKey(27, 27);
		_engine->startGame();
		settle();
	}

	Compact *cpt(uint16 id) { return _engine->compact()->fetchCpt(id); }
	uint32 var(int i) const { return Sky::Logic::_scriptVariables[i]; }
	uint16 idOf(const char *name) { return _engine->compact()->findIdByName(name); }
	bool shown(const char *name) {
		const uint16 id = idOf(name);
		Compact *c = id ? cpt(id) : nullptr;
		return c && c->screen == var(Sky::kVarScreen) && (c->status & 0x10);
	}
	void frame() {
		_frameStart = _system.millis;
		_engine->runFrame();
	}
	void frames(int n) {
		for (int i = 0; i < n && !SkyEngine::_systemVars.quitGame; i++)
			frame();
	}
	// Runs the game until the player has the pointer back and Foster stands still.
	bool settle() {
		int calm = 0;
		for (int i = 0; i < 4000 && !SkyEngine::_systemVars.quitGame; i++) {
			frame();
			calm = var(Sky::kVarMouseStatus) == 6 && cpt(Sky::kCptFoster)->logic == 0 ? calm + 1 : 0;
			if (calm > 10)
				return true;
		}
		return false;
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
		Compact *c = cpt(idOf(name));
		const int x = c->xCoord + (int16)c->mouseRelX + c->mouseSizeX / 2 - 128;
		const int y = MAX(0, c->yCoord + (int16)c->mouseRelY + c->mouseSizeY / 2 - 136);
		point(x, y);
		_system.pushMouse(left ? OSystem::kEventLButtonDown : OSystem::kEventRButtonDown, x, y);
		_system.pushMouse(left ? OSystem::kEventLButtonUp : OSystem::kEventRButtonUp, x, y);
		const bool calm = settle();
		if (_stuck)
			return ::testing::AssertionFailure() << "the game stopped for input after " << name;
		if (SkyEngine::_systemVars.quitGame)
			return ::testing::AssertionFailure() << "the game ended after " << name;
		if (!calm)
			return ::testing::AssertionFailure() << "the player never got the pointer back after " << name;
		return ::testing::AssertionSuccess();
	}
	// Opens the inventory bar with the pointer at the top and takes the object.
	::testing::AssertionResult take(const char *item) {
		point(160, 0);
		frames(2);
		::testing::AssertionResult r = click(item, false);
		point(160, 100);
		return r;
	}
	// What the inventory bar shows when opened, then closed again.
	std::vector<std::string> inventory() {
		point(160, 0);
		frames(2);
		std::vector<std::string> names;
		for (const char *item : {"crow_bar_menu", "joeyb_menu", "sarnie_menu", "spanner_menu"})
			if (shown(item))
				names.push_back(item);
		point(160, 100);
		frames(5);
		return names;
	}

	std::unique_ptr<SkyTest::AudioPump> _pump;
	uint32 _releaseAt = 0;  // virtual time at which the left button goes up, 0 for none
	uint32 _frameStart = 0; // virtual time at which the running frame began
	bool _stuck = false;    // a frame waited seconds for input
	int _lastX = 160, _lastY = 100;
};

TEST_F(OpeningPlay, RealDataLedgeFactoryAndJoeysNewBody) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	testing::internal::CaptureStderr();
	startPlaying();
	Compact *foster = cpt(Sky::kCptFoster);
	Compact *joey = cpt(Sky::kCptJoey);
	ASSERT_EQ(var(Sky::kVarScreen), 0u) << "the first ledge";
	EXPECT_EQ(inventory(), (std::vector<std::string>{"joeyb_menu"})) << "Joey is a circuit board";

	// The rung of the ledge becomes the metal bar, which opens the door.
	ASSERT_TRUE(click("bar", false));
	EXPECT_FALSE(shown("bar"));
	EXPECT_EQ(inventory(), (std::vector<std::string>{"crow_bar_menu", "joeyb_menu"}));
	ASSERT_TRUE(take("crow_bar_menu"));
	EXPECT_EQ(var(Sky::kVarObjectHeld), (uint32)idOf("crow_bar_menu"));
	ASSERT_TRUE(click("door", false));
	EXPECT_EQ(var(Sky::kVarScreen), 1u) << "through the door, out of sight of the guards";
	EXPECT_EQ(foster->screen, 1u);

	// Back to the first ledge, and down its stairs to the factory floor.
	ASSERT_TRUE(click("r1_door", false));
	if (var(Sky::kVarScreen) == 1)
		ASSERT_TRUE(click("r1_door", false)) << "the door opens first, then leads out";
	ASSERT_EQ(var(Sky::kVarScreen), 0u);

	// A save on the ledge and its restore give the same room and objects back.
	Sky::Control *control = _engine->control();
	control->setSelectedSlot(1);
	ASSERT_EQ(control->writeSlot(), Sky::Control::kGameSaved);
	ASSERT_TRUE(click("upstairs", false));
	EXPECT_TRUE(shown("right_exit0")) << "the factory floor";
	const uint16 floorX = foster->xCoord, floorY = foster->yCoord;
	ASSERT_EQ(control->readSaveFile(false), Sky::Control::kGameRestored);
	EXPECT_EQ(var(Sky::kVarScreen), 0u);
	EXPECT_TRUE(shown("door"));
	EXPECT_NE(foster->yCoord, floorY) << "Foster is back on the ledge";
	ASSERT_TRUE(settle());
	ASSERT_TRUE(click("upstairs", false));
	EXPECT_EQ(foster->xCoord, floorX);
	EXPECT_EQ(foster->yCoord, floorY);

	// The robot room: the rubbish is a robot shell, and Joey's board brings it to life.
	ASSERT_TRUE(click("right_exit0", false));
	EXPECT_EQ(var(Sky::kVarScreen), 2u);
	EXPECT_TRUE(shown("top_lift"));
	const uint16 trash = cpt(idOf("robot_shell"))->cursorText;
	ASSERT_TRUE(click("robot_shell", true));
	EXPECT_NE(cpt(idOf("robot_shell"))->cursorText, trash) << "looked at, the trash is a robot shell";
	ASSERT_TRUE(take("joeyb_menu"));
	ASSERT_TRUE(click("robot_shell", false));
	EXPECT_TRUE(shown("joey")) << "Joey stands in his new body";
	EXPECT_FALSE(shown("robot_shell"));
	EXPECT_EQ(joey->screen, 2u);
	EXPECT_LE(foster->dir, 4);
	EXPECT_LE(joey->dir, 4);
	EXPECT_EQ(inventory(), (std::vector<std::string>{"crow_bar_menu"})) << "the board left the inventory";

	// The lift: Foster steps on, the alarm calls the foreman, and the game goes on.
	ASSERT_TRUE(click("top_lift", false));
	EXPECT_FALSE(SkyEngine::_systemVars.quitGame);
	EXPECT_TRUE(shown("joey"));
	frames(100);
	EXPECT_LE(foster->dir, 4);

	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_EQ(log.find("is not there"), std::string::npos) << log;
	EXPECT_TRUE(_messages.empty());
}

// A look at an inventory item shows its text while the left button is held and lets the game
// go on once it is up, whatever the order in which the press and the release reach the game.
TEST_F(OpeningPlay, RealDataLookingAtAnInventoryItemLetsTheGameGoOn) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	startPlaying();
	struct Case {
		const char *what;
		int framesBetween;   // frames run between the press and the release, -1: none
		uint32 releaseAfter; // otherwise the release comes this long into the look's wait
	} cases[] = {
	    {"a quick click: press and release in one pump", -1, 0},
	    {"the release a frame after the press", 1, 0},
	    {"the release while the look waits", 0, 400},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		point(160, 0);
		frames(2);
		ASSERT_TRUE(shown("joeyb_menu"));
		Compact *item = cpt(idOf("joeyb_menu"));
		const int x = item->xCoord + (int16)item->mouseRelX + item->mouseSizeX / 2 - 128;
		const int y = MAX(0, item->yCoord + (int16)item->mouseRelY + item->mouseSizeY / 2 - 136);
		point(x, y);
		_stuck = false;
		const uint32 pressedAt = _system.millis;
		_system.pushMouse(OSystem::kEventLButtonDown, x, y);
		if (c.framesBetween < 0) {
			_system.pushMouse(OSystem::kEventLButtonUp, x, y);
		} else if (c.releaseAfter) {
			_releaseAt = pressedAt + c.releaseAfter;
		} else {
			frames(c.framesBetween);
			_system.pushMouse(OSystem::kEventLButtonUp, x, y);
		}
		ASSERT_TRUE(settle());
		EXPECT_FALSE(_stuck) << "the game waited for a release it had already had";
		if (c.releaseAfter)
			EXPECT_GE(_system.millis, pressedAt + c.releaseAfter) << "the text stays while the button is held";
		EXPECT_FALSE(_engine->mouse()->leftButtonHeld());
		for (uint16 id = Sky::kCptText1; id <= Sky::kCptText11; id++)
			EXPECT_FALSE(cpt(id)->status & 0x10) << "the look's text is gone";
		point(160, 100);
		frames(5);
	}
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace
