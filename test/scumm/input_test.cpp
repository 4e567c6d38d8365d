// SCUMM input: events into the input state, and one tick of keys and clicks.
#include "common/config-manager.h"
#include "scumm/scumm_v2.h"
#include "sound/mixer.h"

#include "scumm_fixture.h"

namespace ScummTest {
namespace {

using namespace ScummTestData;

// Puts key and mouse events into the test system's queue and checks what the engine makes of them.
// The work has two steps, and their order matters: pollInputEvents() reads the queue into the
// input state, and processKeyboardInput() then turns that state into clicks, settings, game
// variables or a message box. Where a box is due to open, the test pushes the closing key between
// the two steps. Tests of key codes, pointer mapping, speed and quick saves stop after the first
// step.
class ScummInput : public ScummFixture {
protected:
	Scumm::ScummEngine *start(int version = 6, const char *gameid = "tentacle") {
		return startBuilt(smallGame(version), gameid);
	}
	// An engine whose index comes later (versions 1 to 3): variables mapped and made.
	Scumm::ScummEngine *oldGame(const char *gameid) {
		_game->writeFile("00.LFL", std::string("\xFF\xFE\0\0\0\0", 6));
		Scumm::ScummEngine *e = create(gameid);
		e->mapEngineVariables();
		// The counts must be in place before allocateArrays(), which makes the arrays they size.
		e->_numVariables = 800;
		e->_numVerbs = 10;
		e->allocateArrays();
		return e;
	}
	void key(int keycode, int ascii, byte flags = 0) {
		_system->pushKey(keycode, (uint16)ascii, flags);
	}
	// A key pressed and still held.
	void keyDown(int keycode, int ascii, byte flags = 0) {
		OSystem::Event down;
		down.type = OSystem::kEventKeyDown;
		down.kbd.keycode = keycode;
		down.kbd.ascii = (uint16)ascii;
		down.kbd.flags = flags;
		_system->pushEvent(down);
	}
	void click(int down, int up) {
		_system->pushMouse(down, 10, 10);
		_system->pushMouse(up, 10, 10);
	}
};

TEST_F(ScummInput, QuickSaveAndLoad) {
	Scumm::ScummEngine *e = start();
	struct Case {
		int keycode;
		byte flags;
		int saveLoad, slot;
		const char *name;
	};
	// The digit is the slot, except that 0 stands for slot 10. In _pendingSaveLoad, Ctrl leaves a
	// 2 and Alt a 1.
	const Case cases[] = {
		{'0', OSystem::kKeyFlagCtrl, 2, 10, "Quicksave 10"},
		{'0', OSystem::kKeyFlagAlt, 1, 10, "Quicksave 10"},
		{'3', OSystem::kKeyFlagAlt, 1, 3, "Quicksave 3"},
	};
	for (const Case &c : cases) {
		e->_pendingSaveLoad = 0;
		key(c.keycode, c.keycode, c.flags);
		e->pollInputEvents();
		EXPECT_EQ(e->_pendingSaveLoad, c.saveLoad);
		EXPECT_EQ(e->_pendingSlot, c.slot);
		EXPECT_STREQ(e->_pendingSaveName, c.name);
		EXPECT_FALSE(e->_pendingIsTemporary);
	}
	// Ctrl and Alt together make no quick key.
	e->_pendingSaveLoad = 0;
	key('3', '3', OSystem::kKeyFlagCtrl | OSystem::kKeyFlagAlt);
	e->pollInputEvents();
	EXPECT_EQ(e->_pendingSaveLoad, 0);
	// The key falls through to the ordinary handling, where Alt adds 154: '3' is 51, so 205 is
	// expected.
	EXPECT_EQ(e->_keyPressed, '3' + 154);
}

TEST_F(ScummInput, KeysOfTheEvents) {
	struct Case {
		int version;
		const char *gameid;
		int keycode, ascii;
		byte flags;
		int keyPressed;
	};
	// A keyPressed of 0 means that the key was dropped. With Ctrl the control code comes through
	// as it is, 24 for x.
	const Case cases[] = {
		{6, "tentacle", 'a', 'a', 0, 'a'},
		{5, "monkey2", 273, 273, 0, 0},   // arrows are dropped up to version 6
		{7, "ft", 275, 275, 0, 275},
		{8, "comi", 315, 315, 0, 319},    // F1 is F5 in the full release
		{6, "tentacle", 'x', 24, OSystem::kKeyFlagCtrl, 24},
		{6, "tentacle", 'q', 'q', OSystem::kKeyFlagAlt, 'q' + 154},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = start(c.version, c.gameid);
		// Held and not released, because a release would clear the _keyHeldMap entry checked
		// below.
		keyDown(c.keycode, c.ascii, c.flags);
		e->pollInputEvents();
		EXPECT_EQ(e->_keyPressed, c.keyPressed);
		if (c.keyPressed) {
			EXPECT_TRUE(e->_keyHeldMap[c.keyPressed]);
		}
	}
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine *demo = start(8, "comi");
	// Set after the start but before the poll: the shift of F1 by 4 is decided when the event is
	// read, so here 315 stays 315.
	demo->_gameFeatures |= Scumm::GF_DEMO_VERSION;
	key(315, 315);
	demo->pollInputEvents();
	EXPECT_EQ(demo->_keyPressed, 315);
}

TEST_F(ScummInput, SpeedKeysWheelAndKeyUps) {
	Scumm::ScummEngine *e = start();
	key('f', 6, OSystem::kKeyFlagCtrl);
	key('g', 7, OSystem::kKeyFlagCtrl);
	e->pollInputEvents();
	// Each key flips one bit, f the 1 and g the 2. Both together give 3, and f pressed again
	// leaves 2.
	EXPECT_EQ(e->_speedMode, 3);
	key('f', 6, OSystem::kKeyFlagCtrl);
	e->pollInputEvents();
	EXPECT_EQ(e->_speedMode, 2);

	_system->pushMouse(OSystem::kEventWheelUp, 0, 0);
	e->pollInputEvents();
	EXPECT_EQ(e->_keyPressed, '6');
	_system->pushMouse(OSystem::kEventWheelDown, 0, 0);
	e->pollInputEvents();
	EXPECT_EQ(e->_keyPressed, '7');

	keyDown('a', 'a');
	e->pollInputEvents();
	EXPECT_TRUE(e->_keyHeldMap[(int)'a']);
	OSystem::Event up;
	up.type = OSystem::kEventKeyUp;
	up.kbd.ascii = 'a';
	_system->pushEvent(up);
	up.kbd.ascii = 600; // kept out of the map
	_system->pushEvent(up);
	e->pollInputEvents();
	EXPECT_FALSE(e->_keyHeldMap[(int)'a']);
}

TEST_F(ScummInput, ThePointerAndTheButtons) {
	Scumm::ScummEngine *e = start();
	_system->pushMouse(OSystem::kEventLButtonDown, 100, 50);
	e->pollInputEvents();
	EXPECT_EQ(e->_mousePos, Common::Point(100, 50));
	// 3 is the held bit 1 with the fresh-click bit 2. Processing uses up the click and leaves 1
	// while the button stays down.
	EXPECT_EQ(e->_leftButtonState, 3);
	e->processKeyboardInput(false);
	EXPECT_EQ(e->_mouseAndKeyboardStat, 0x8000);
	EXPECT_EQ(e->_globalVars[e->VAR_LEFTBTN_HOLD], 1);
	EXPECT_EQ(e->_leftButtonState, 1);
	_system->pushMouse(OSystem::kEventLButtonUp, 100, 50);
	// One poll takes both the release of the left button and the press of the right one.
	_system->pushMouse(OSystem::kEventRButtonDown, 400, -9);
	e->pollInputEvents();
	e->processKeyboardInput(false);
	EXPECT_EQ(e->_mouseAndKeyboardStat, 0x4000);
	EXPECT_EQ(e->_mousePos, Common::Point(319, 0)); // clamped to the screen
	EXPECT_EQ(e->_globalVars[e->VAR_LEFTBTN_HOLD], 0);
	EXPECT_EQ(e->_globalVars[e->VAR_RIGHTBTN_HOLD], 1);
}

TEST_F(ScummInput, HerculesPointerPositionsAreMappedBack) {
	_game->writeFile("00.LFL", std::string("\xCE\xF5\0\0\0\0", 6));
	set("render_mode", "hercGreen");
	Scumm::ScummEngine *e = create("maniac");
	_system->pushMouse(OSystem::kEventMouseMove, 700, 350);
	e->pollInputEvents();
	// 700 + 320 - 360 is 660, halved 330, and 4 * 350 / 7 is 200, so the event is expected at
	// (330, 200).
	EXPECT_EQ(e->_mousePos, Common::Point((700 + 320 - 360) / 2, 4 * 350 / 7));
}

TEST_F(ScummInput, TabAndReturnClickWhileTheCursorShows) {
	Scumm::ScummEngine *e = start();
	for (int shown : {0, 1}) {
		e->_cursorState = shown;
		for (int k : {9, 13}) {
			key(k, k);
			e->pollInputEvents();
			e->processKeyboardInput(false);
			// With the cursor hidden, the key code itself is passed on; with it shown, Tab becomes
			// the right click and Return the left one.
			EXPECT_EQ(e->_mouseAndKeyboardStat, shown ? (k == 9 ? 0x4000 : 0x8000) : k) << shown << " " << k;
		}
	}
}

TEST_F(ScummInput, CutsceneKeysFromTheButtons) {
	Scumm::ScummEngine *e = start();
	e->_globalVars[e->VAR_CUTSCENEEXIT_KEY] = 27;
	_system->pushMouse(OSystem::kEventLButtonDown, 5, 5);
	// Both buttons down in the same poll count as the game's cutscene key, here 27, and not as two
	// clicks.
	_system->pushMouse(OSystem::kEventRButtonDown, 5, 5);
	e->pollInputEvents();
	e->processKeyboardInput(false);
	EXPECT_EQ(e->_mouseAndKeyboardStat, 27);

	// Versions 1 to 3 but Loom: a right click; Escape when the game names no key.
	struct Case {
		const char *gameid;
		int stat;
	};
	for (const Case &c : {Case{"indy3", 27}, Case{"loom", 0x4000}}) {
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *old = oldGame(c.gameid);
		// 0xFF marks a variable the game does not have, so the key cannot come from the globals
		// and the 27 expected for indy3 is built in.
		old->VAR_CUTSCENEEXIT_KEY = 0xFF;
		_system->pushMouse(OSystem::kEventRButtonDown, 5, 5);
		old->pollInputEvents();
		old->processKeyboardInput(false);
		EXPECT_EQ(old->_mouseAndKeyboardStat, c.stat) << c.gameid;
	}
}

TEST_F(ScummInput, TheMusicVolumeBar) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	struct Case {
		const char *volume;
		int keycode;
		int stored;
	};
	// One key press moves the volume by 16, within 0 to 256: 192 goes to 208 or 176. Values out of
	// range end at the nearer limit, 1000 at 256 and -40 at 0.
	const Case cases[] = {
		{"256", ']', 256}, {"192", ']', 208}, {"192", '[', 176}, {"0", '[', 0},
		{"1000", ']', 256}, {"-40", '[', 0}, {"nonsense", ']', 208}, // no number: the default 192
	};
	for (const Case &c : cases) {
		_game.reset(new TestSupport::TempDir());
		Scumm::ScummEngine *e = start();
		cm.set("music_volume", c.volume);
		key(c.keycode, c.keycode);
		e->pollInputEvents();
		e->processKeyboardInput(false);
		EXPECT_EQ(cm.getInt("music_volume"), c.stored) << c.volume << " " << (char)c.keycode;
		EXPECT_EQ(e->_mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic), c.stored);
	}
}

TEST_F(ScummInput, TheTextSpeedBar) {
	Scumm::ScummEngine *e = start();
	e->_textSpeedDelay = 0;
	key('+', '+');
	e->pollInputEvents();
	e->processKeyboardInput(false);
	EXPECT_EQ(e->_textSpeedDelay, 0);
	// Each '-' lengthens the delay by one. Twelve presses go three past the limit, so the 9 below
	// shows that it holds.
	for (int i = 0; i < 12; i++) {
		key('-', '-');
		e->pollInputEvents();
		e->processKeyboardInput(false);
	}
	EXPECT_EQ(e->_textSpeedDelay, 9);
	EXPECT_EQ(e->_globalVars[e->VAR_CHARINC], 9);
	EXPECT_EQ(e->_mouseAndKeyboardStat, '-');
}

TEST_F(ScummInput, CtrlTCyclesSpeechAndSubtitles) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	Scumm::ScummEngine *e = start();
	e->_speechTextMode = 0;
	struct Step {
		int mode;
		bool mute, subtitles;
	};
	// The modes go 0, 1, 2 and back to 0. Speech is muted in 2 alone, and subtitles show in 1 and
	// 2.
	for (const Step &s : {Step{1, false, true}, Step{2, true, true}, Step{0, false, false}}) {
		key('t', 20, OSystem::kKeyFlagCtrl);
		e->pollInputEvents();
		e->processKeyboardInput(false); // the message closes by itself after 1.5 s
		EXPECT_EQ(e->_speechTextMode, s.mode);
		EXPECT_EQ(cm.getBool("speech_mute"), s.mute);
		EXPECT_EQ(cm.getBool("subtitles"), s.subtitles);
		EXPECT_EQ(e->_globalVars[e->VAR_VOICE_MODE], s.mode);
	}
}

TEST_F(ScummInput, PauseRestartAndTheMainMenu) {
	Scumm::ScummEngine *e = start();
	e->_globalVars[e->VAR_PAUSE_KEY] = 'p';
	key('p', 'p');
	e->pollInputEvents();
	// Pushed after the poll: together with 'p' it would be taken in before the box opened, and
	// nothing would be left to close it.
	key(27, 27); // closes the pause box
	e->processKeyboardInput(false);
	EXPECT_NE(e->_pauseBox, nullptr);

	// Without a pause key of the game, Space pauses.
	_game.reset(new TestSupport::TempDir());
	_game->writeFile("00.LFL", std::string("\xCE\xF5\0\0\0\0", 6));
	Scumm::ScummEngine *maniac = create("maniac");
	maniac->mapEngineVariables();
	maniac->_numVariables = 800;
	maniac->allocateArrays();
	EXPECT_EQ(maniac->VAR_PAUSE_KEY, 0xFF);
	key(32, 32);
	maniac->pollInputEvents();
	key(27, 27);
	maniac->processKeyboardInput(false);
	EXPECT_NE(maniac->_pauseBox, nullptr);

	_game.reset(new TestSupport::TempDir());
	e = start();
	e->_globalVars[e->VAR_MAINMENU_KEY] = 319;
	key(319, 319);
	e->pollInputEvents();
	key(27, 27); // closes the main menu
	e->processKeyboardInput(false);
	EXPECT_NE(e->_mainMenu, nullptr);

	// The restart question: Escape counts as yes, and the game starts again.
	e->_globalVars[e->VAR_RESTART_KEY] = 'r';
	// Room and variable are moved off their start values, so the zeros below prove that the game
	// was started again.
	e->_currentRoom = 2;
	e->_globalVars[700] = 5;
	key('r', 'r');
	e->pollInputEvents();
	key(27, 27);
	e->processKeyboardInput(false);
	EXPECT_EQ(e->_currentRoom, 0);
	EXPECT_EQ(e->_globalVars[700], 0);
}

TEST_F(ScummInput, TheHandheldButtonsAreTheseKeys) {
	// Return, Escape, F5, ".", Space, "+", "-" and "0": none of them may stop the game.
	Scumm::ScummEngine *e = start();
	e->_globalVars[e->VAR_MAINMENU_KEY] = 319;
	e->_globalVars[e->VAR_PAUSE_KEY] = 32;
	e->_globalVars[e->VAR_CUTSCENEEXIT_KEY] = 27;
	for (int k : {13, 27, 319, (int)'.', 32, (int)'+', (int)'-', (int)'0'}) {
		key(k, k);
		e->pollInputEvents();
		key(27, 27); // closes any box that opens
		e->processKeyboardInput(false);
		// A key that opens no box leaves the Escape in the queue, where it would be read as part
		// of the next round.
		_system->events.clear();
	}
	EXPECT_FALSE(e->_quitRequested);
}

} // End of anonymous namespace
} // End of namespace ScummTest
