// Input: the platform's events into the engine's input state, and one tick of keys and clicks.
#include "common/config-manager.h"
#include "common/system.h"
#include "gui/message.h"
#include "scumm/debugger.h"
#include "scumm/dialogs.h"
#include "scumm/insane/insane.h"
#include "scumm/scumm.h"
#include "scumm/sound.h"

#include <cstdio>

namespace Scumm {

namespace {

// The click values lie far above the key codes, because both are reported through
// _mouseAndKeyboardStat. kKeyMapSize bounds the index into _keyHeldMap.
enum {
	kKeyTab = 9,
	kKeyReturn = 13,
	kKeyEscape = 27,
	kKeyBackspace = 8,
	kKeySpace = 32,
	kKeyCtrlT = 20,
	kKeyF1 = 315,
	kKeyF5 = 319,
	kKeyArrowFirst = 273,
	kKeyArrowLast = 276,
	kKeyMapSize = 512,
	kLeftClick = 0x8000,
	kRightClick = 0x4000
};

// The value bar's steps of "music_volume", whose setting runs 0 to 256.
const int kVolumeSteps = 16;

} // End of anonymous namespace

// Empties the event queue into the input fields; processKeyboardInput acts on them later.
// _keyPressed holds one key, so a later press in the same run replaces an earlier one. In the
// button states bit 1 means held and bit 2 means clicked since the last tick.
void ScummEngine::pollInputEvents() {
	OSystem::Event event;
	while (_system->pollEvent(event)) {
		switch (event.type) {
		case OSystem::kEventKeyDown: {
			const int key = event.kbd.keycode;
			const int ascii = event.kbd.ascii;
			const int mods = event.kbd.flags;
			if (key >= '0' && key <= '9' && (mods == OSystem::kKeyFlagCtrl || mods == OSystem::kKeyFlagAlt)) {
				// Digits 1 to 9 name their own slot and 0 stands for slot 10. The modifiers are
				// compared exactly, so Ctrl with Shift does not match.
				_pendingSlot = key == '0' ? 10 : key - '0';
				snprintf(_pendingSaveName, sizeof(_pendingSaveName), "Quicksave %d", _pendingSlot);
				_pendingSaveLoad = mods == OSystem::kKeyFlagAlt ? 1 : 2;
				_pendingIsTemporary = false;
			} else if (mods == OSystem::kKeyFlagCtrl) {
				// The two speed bits toggle independently: f and then g take _speedMode from 0 to
				// 3. These shortcuts leave _keyPressed unchanged.
				if (key == 'f')
					_speedMode ^= 1;
				else if (key == 'g')
					_speedMode ^= 2;
				else if (key == 'd' && _debugConsole)
					_debugConsole->attach();
				else if (key == 's')
					res.resourceStats();
				else
					_keyPressed = ascii;
			} else if (mods & OSystem::kKeyFlagAlt) {
				// Moves Alt combinations away from the plain letters: Alt with a, code 97, becomes
				// 251.
				_keyPressed = key + 154;
			} else if (ascii == kKeyF1 && _gameId == GID_COMI && !(_gameFeatures & GF_DEMO_VERSION)) {
				// For GID_COMI the main menu key is F5, so F1 opens the same menu.
				_keyPressed = kKeyF5;
			} else if (!(_version <= 6 && ascii >= kKeyArrowFirst && ascii <= kKeyArrowLast)) {
				_keyPressed = ascii;
			}

			// The mask is rebuilt from nothing at each key press and describes that press alone.
			// Code 275 with Shift gives 0x2 + 0x10 = 0x12.
			if (_heversion >= 80) {
				int state = 0;
				if (ascii == 276)
					state |= 0x1;
				if (ascii == 275)
					state |= 0x2;
				if (ascii == 273)
					state |= 0x4;
				if (ascii == 274)
					state |= 0x8;
				if (mods == OSystem::kKeyFlagShift)
					state |= 0x10;
				if (mods == OSystem::kKeyFlagCtrl)
					state |= 0x20;
				VAR(VAR_KEY_STATE) = state;
			}

			// Valid indexes run from 0 to 511; any other code is reported and not stored.
			if (_keyPressed >= kKeyMapSize || _keyPressed < 0)
				debugChannel(DEBUG_GENERAL, "_keyPressed > 512 (%d)", _keyPressed);
			else
				_keyHeldMap[_keyPressed] = true;
			break;
		}
		case OSystem::kEventKeyUp:
			if (event.kbd.ascii >= kKeyMapSize)
				debugChannel(DEBUG_GENERAL, "keyPressed > 512 (%d)", event.kbd.ascii);
			else
				_keyHeldMap[event.kbd.ascii] = false;
			break;
		case OSystem::kEventMouseMove:
		case OSystem::kEventLButtonDown:
		case OSystem::kEventRButtonDown:
			if (event.type == OSystem::kEventLButtonDown)
				_leftButtonState |= 3;
			else if (event.type == OSystem::kEventRButtonDown)
				_rightButtonState |= 3;
			_mousePos = event.mouse;
			// Maps the doubled, centred picture back to game coordinates. At a width of 320, x 40
			// becomes 0 and x 679 becomes 319; y 349 becomes 199. Points in the left margin turn
			// negative and are clipped in processKeyboardInput.
			if (_renderMode == Common::kRenderModeHercGreen || _renderMode == Common::kRenderModeHercAmber) {
				// The Hercules picture is drawn 720 pixels wide.
				_mousePos.x = (int16)((_mousePos.x + _screenWidth - 360) / 2);
				_mousePos.y = (int16)(4 * _mousePos.y / 7);
			}
			break;
		case OSystem::kEventLButtonUp:
			// Only the held bit goes. The clicked bit stays, so a press and release within one
			// poll still counts as a click.
			_leftButtonState &= ~1;
			break;
		case OSystem::kEventRButtonUp:
			_rightButtonState &= ~1;
			break;
		case OSystem::kEventWheelUp:
			// The wheel acts as a typed key but is not entered in _keyHeldMap, as no key release
			// would follow to clear it.
			_keyPressed = '6';
			break;
		case OSystem::kEventWheelDown:
			_keyPressed = '7';
			break;
		case OSystem::kEventQuit:
			if (_askBeforeQuit)
				confirmExitDialog();
			else
				_quitRequested = true;
			break;
		default:
			break;
		}
	}
}

// Drops the waiting key and clicks but keeps the held bits, so a button that is still down remains
// known as held.
void ScummEngine::clearClickedStatus() {
	_keyPressed = 0;
	_mouseAndKeyboardStat = 0;
	_leftButtonState &= ~2;
	_rightButtonState &= ~2;
}

// One tick of input: takes the stored key and clicks, updates the mouse position and script
// variables, then tries the engine's own keys in a fixed order. What no early return consumes is
// left in _mouseAndKeyboardStat.
void ScummEngine::processKeyboardInput(bool videoMode) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const bool oldFunctionKeys = _version <= 2 || (_version == 3 && _gamePlatform == Common::kPlatformFMTowns);

	// The key is moved out and cleared at once, so one press is handled in one tick only.
	_pendingKey = (uint16)_keyPressed;
	_keyPressed = 0;

	// Older games number the function keys from 1: code 319 becomes 5, the main menu key chosen
	// for them below.
	if (oldFunctionKeys && _pendingKey >= 315 && _pendingKey <= 326)
		_pendingKey = _pendingKey - 315 + 1;

	_mousePos.x = CLIP<int16>(_mousePos.x, 0, (int16)(_screenWidth - 1));
	_mousePos.y = CLIP<int16>(_mousePos.y, 0, (int16)(_screenHeight - 1));
	const VirtScreen &main = _virtScreens[kMainVirtScreen];
	_virtualMousePos.x = (int16)(_mousePos.x + main.scrollX);
	int y = _mousePos.y - main.topLine;
	if (_gameFeatures & GF_XY_CAMERA)
		y += _screenTopLine;
	_virtualMousePos.y = (int16)((y < 0 || y >= main.h) ? -1 : y);

	_mouseAndKeyboardStat = 0;
	// With the cursor active, Tab and Return stand in for the buttons. The key is then cleared, so
	// it does not also act as a key below.
	if (_pendingKey != 0 && _cursorState > 0) {
		if (_pendingKey == kKeyTab) {
			_mouseAndKeyboardStat = kRightClick;
			_pendingKey = 0;
		} else if (_pendingKey == kKeyReturn) {
			_mouseAndKeyboardStat = kLeftClick;
			_pendingKey = 0;
		}
	}

	const bool leftClicked = (_leftButtonState & 2) != 0, rightClicked = (_rightButtonState & 2) != 0;
	// Both buttons together count as the cutscene exit key from version 4 on. This is tested
	// before the single buttons, which would otherwise hide it.
	if (leftClicked && rightClicked && _version >= 4) {
		_mouseAndKeyboardStat = 0;
		_pendingKey = (uint16)VAR(VAR_CUTSCENEEXIT_KEY);
	} else if (rightClicked && _version <= 3 && _gameId != GID_LOOM) {
		_mouseAndKeyboardStat = 0;
		// Without a variable for the exit key, Escape is used.
		_pendingKey = VAR_CUTSCENEEXIT_KEY != 0xFF ? (uint16)VAR(VAR_CUTSCENEEXIT_KEY) : (uint16)kKeyEscape;
	} else if (leftClicked) {
		_mouseAndKeyboardStat = kLeftClick;
	} else if (rightClicked) {
		_mouseAndKeyboardStat = kRightClick;
	}

	if (_version >= 6) {
		VAR(VAR_LEFTBTN_HOLD) = (_leftButtonState & 1) != 0;
		VAR(VAR_RIGHTBTN_HOLD) = (_rightButtonState & 1) != 0;
		if (_version >= 7) {
			VAR(VAR_LEFTBTN_DOWN) = leftClicked;
			VAR(VAR_RIGHTBTN_DOWN) = rightClicked;
		}
	}

	// The clicks are used up here; the held bits stay until the release event.
	_leftButtonState &= ~2;
	_rightButtonState &= ~2;

	if (!_pendingKey)
		return;

	// The game's own hot key comes first and hides any engine function on the same key.
	if (_hotKeyScript && _pendingKey == _hotKey) {
		runScript(_hotKeyScript, false, false, nullptr);
		return;
	}

	if (_version >= 6 && _pendingKey == kKeyCtrlT) {
		static const char *const kModeTexts[] = {"Speech Only", "Speech and Subtitles", "Subtitles Only"};
		// Cycles 0, 1, 2 and back to 0. Speech is muted only in mode 2 and subtitles are off only
		// in mode 0, so mode 1 has both.
		_speechTextMode = (_speechTextMode + 1) % 3;
		cm.setBool("speech_mute", _speechTextMode == 2);
		cm.setBool("subtitles", _speechTextMode != 0);
		if (VAR_VOICE_MODE != 0xFF)
			VAR(VAR_VOICE_MODE) = _speechTextMode;
		GUI::TimedMessageDialog dialog(kModeTexts[_speechTextMode], 1500);
		runDialog(dialog);
		return;
	}

	if ((VAR_RESTART_KEY != 0xFF && _pendingKey == VAR(VAR_RESTART_KEY)) ||
	    (oldFunctionKeys && _pendingKey == kKeyBackspace)) {
		askRestart();
		return;
	}

	if (VAR_PAUSE_KEY != 0xFF ? _pendingKey == VAR(VAR_PAUSE_KEY) : _pendingKey == kKeySpace) {
		pauseGame();
		return;
	}

	if (_version == 7 && _pendingKey == VAR(VAR_VERSION_KEY)) {
		runVersionBox();
		return;
	}

	int mainMenuKey;
	if (oldFunctionKeys)
		mainMenuKey = 5;
	else if (_version == 3 || _gameId == GID_SAMNMAX || _gameId == GID_COMI || _heversion >= 72)
		mainMenuKey = kKeyF5;
	else
		mainMenuKey = VAR(VAR_MAINMENU_KEY);

	if ((_gameId == GID_MANIAC && _gamePlatform == Common::kPlatformC64 && _pendingKey == kKeyEscape) ||
	    (VAR_CUTSCENEEXIT_KEY != 0xFF && _pendingKey == VAR(VAR_CUTSCENEEXIT_KEY))) {
		bool abort = true;
		// During a video, the cutscene is aborted only if a skip was requested. GID_FT leaves that
		// decision to its own handler; other games request it directly.
		if (videoMode) {
			if (_gameId == GID_FT) {
				if (_insaneLogic)
					_insaneLogic->escapeKeyHandler();
			} else {
				_videoSkipRequested = true;
			}
			abort = _videoSkipRequested;
		}
		if (abort)
			abortCutscene();
		if (_version <= 2 && VAR_KEYPRESS != 0xFF)
			VAR(VAR_KEYPRESS) = VAR(VAR_CUTSCENEEXIT_KEY);
	} else if (_pendingKey == mainMenuKey) {
		if (VAR_SAVELOAD_SCRIPT != 0xFF && _currentRoom != 0)
			runScript(VAR(VAR_SAVELOAD_SCRIPT), false, false, nullptr);
		runMainMenu();
		if (VAR_SAVELOAD_SCRIPT != 0xFF && _currentRoom != 0)
			runScript(VAR(VAR_SAVELOAD_SCRIPT2), false, false, nullptr);
		return;
	} else if (VAR_TALKSTOP_KEY != 0xFF && _pendingKey == VAR(VAR_TALKSTOP_KEY)) {
		_talkDelay = 0;
		if (_soundFrontEnd && (_soundFrontEnd->_talkActive & 2))
			stopTalk();
		return;
	} else if (_pendingKey == '[' || _pendingKey == ']') {
		// The setting comes from the configuration and may hold anything.
		int volume = CLIP(configInt("music_volume", 192), 0, 256);
		// 192 is step 12; one press of ] makes it 13, stored as 208. The top step, 16, gives 256.
		int vol = volume / kVolumeSteps;
		if (_pendingKey == ']' && vol < kVolumeSteps)
			vol++;
		else if (_pendingKey == '[' && vol > 0)
			vol--;
		ValueDisplayDialog dialog("Music volume: ", 0, kVolumeSteps, vol, ']', '[');
		vol = runDialog(dialog);
		cm.setInt("music_volume", MIN(vol * kVolumeSteps, 256));
		// Reads back the setting just stored, so it must follow setInt.
		applyVolumeSettings();
	} else if (_pendingKey == '-' || _pendingKey == '+') {
		if (_pendingKey == '+' && _textSpeedDelay > 0)
			_textSpeedDelay--;
		else if (_pendingKey == '-' && _textSpeedDelay < 9)
			_textSpeedDelay++;
		// The dialog shows speed, the opposite of delay: delay 3 appears as 6, and + lowers it to
		// 2, shown as 7. The result is converted back the same way.
		ValueDisplayDialog dialog("Text speed: ", 0, 9, 9 - _textSpeedDelay, '+', '-');
		_textSpeedDelay = (uint16)CLIP(9 - runDialog(dialog), 0, 9);
		if (VAR_CHARINC != 0xFF)
			VAR(VAR_CHARINC) = _textSpeedDelay;
	} else if (_pendingKey == '#' || _pendingKey == '~') {
		if (_debugConsole)
			_debugConsole->attach();
	} else if (_version <= 2 && VAR_KEYPRESS != 0xFF) {
		VAR(VAR_KEYPRESS) = _pendingKey;
	}

	// A key that gets this far replaces a click noted earlier in the same tick.
	_mouseAndKeyboardStat = _pendingKey;
}

} // End of namespace Scumm
