// The interface's keys: the dispatcher of every mode, the status-line input with its key
// repeat, the map picture, leaving the scene substitute and the boss screen.
#include "saga/isomap.h"
#include "saga/interface.h"

#include "common/debug.h"
#include "common/timer.h"
#include "saga/actor.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/rscfile.h"
#include "saga/puzzle.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/sound.h"
#include "saga/script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Saga {

namespace {

enum {
	kMapResource = 1686,
	kBossResource = 19,
	kKeyRepeatFirst = 300000, // microseconds
	kKeyRepeatNext = 50000
};

// The timer thread only counts the due repeats; the main loop presses the key.
void keyRepeatTimer(void *refCon) {
	((Interface *)refCon)->keyRepeatTick();
}

} // End of anonymous namespace

bool Interface::textInputActive() const {
	return _statusInputOpen || nameEditActive();
}

// Text input is served before the mode switch, so typed letters do not act as shortcuts. A real
// key press ends the running repeat; a synthetic one comes from keyRepeatStep and must leave it
// running, or a held key would repeat once and stop.
bool Interface::keyPress(uint16 key, bool synthetic) {
	if (!synthetic)
		keyRepeatStop();
	if (_statusInputOpen) {
		statusInputKey(key);
		return true;
	}
	if (nameEditActive())
		return optionPanelKey(key);
	switch (_mode) {
	case kModeNone:
		if (key == kKeyEscape) {
			escapeAction();
			return true;
		}
		return false;
	case kModeMain:
		for (int i = 0; i < _mainPanel.buttonsCount; i++) {
			UiButton &b = _mainPanel.buttons[i];
			if (b.key != key)
				continue;
			if (b.kind == kButtonVerb)
				_vm->_script->resetVerb(b.code);
			else if (b.kind == kButtonArrow)
				inventoryScroll(b.code);
			return true;
		}
		// Ctrl-O opens the options only while _saveReminder is at least 1; mapPanelShow sets it to
		// 0.
		if (key == kKeyCtrlO && _saveReminder >= 1) {
			setMode(kModeOptions);
			return true;
		}
		return false;
	case kModeOptions:
	case kModeSave:
	case kModeQuit:
	case kModeLoad:
		return optionPanelKey(key);
	case kModeConverse:
		// The digits choose among the visible rows, and converseChoose ignores a row without a
		// line.
		if (key >= '1' && key <= '4') {
			converseChoose(key);
		} else if (key == 'u') {
			converseScroll(-1);
		} else if (key == 'd') {
			converseScroll(1);
		} else if (key == 'x') {
			setMode(kModeMain);
			if (_vm->_puzzle->isActive())
				_vm->_puzzle->leave();
		}
		return false;
	case kModeMap:
		mapPanelHide();
		return false;
	case kModeSceneSubstitute:
		if (key == kKeyEnter)
			leaveSceneSubstitute();
		else if (key == 'q' || key == 'Q')
			_vm->quitGame();
		return false;
	case kModeCutaway:
		if (key == kKeyEscape) {
			if (!_abortSpeechesDisabled)
				_vm->_actor->stopAllSpeech();
			skipRequest();
			return true;
		}
		return false;
	case kModeVideo:
		if (key == kKeyEscape) {
			escapeAction();
			skipRequest();
		}
		return false;
	case kModeBossKey:
		// Cleared before bossKeyRestore, because that draws the scene again.
		_vm->_render->clearFlag(kRenderNoScene);
		bossKeyRestore();
		return false;
	default:
		return false;
	}
}

// Before the game has started, Escape skips the current scene. Afterwards it cuts off speech,
// unless _abortSpeechesDisabled forbids that.
void Interface::escapeAction() {
	if (!_vm->_scene->isGameStarted())
		_vm->_scene->skipScene();
	else if (!_abortSpeechesDisabled)
		_vm->_actor->stopAllSpeech();
}

void Interface::skipRequest() {
	_vm->_framesEsc = _vm->_scene->isGameStarted() ? 1 : 2;
}

// Edits the status line text and shows it again after each key. Enter closes the input with result
// 1 and Escape with 2, and the script threads waiting for the input are woken.
void Interface::statusInputKey(uint16 key) {
	keyRepeatStart(key);
	if (key == kKeyBackspace) {
		if (_statusInputLength > 0)
			_statusInputText[--_statusInputLength] = 0;
	} else if (key == kKeyEnter || key == kKeyEscape) {
		_statusInputResult = key == kKeyEnter ? 1 : 2;
		_statusInputOpen = false;
		// Needed because keyRepeatStart above has just armed the timer for this very key.
		keyRepeatStop();
		_vm->_script->wakeThreads(kWaitTypeStatusTextInput);
	} else if (key < 128 && (isalnum(key) || key == ' ') && _statusInputLength < kStatusLineMax - 1) {
		_statusInputText[_statusInputLength++] = (char)key;
		_statusInputText[_statusInputLength] = 0;
	}
	setStatusText(_statusInputText, -1);
}

// The phase is 0 when idle, 1 during the long first wait and 2 while repeating. In phases 1 and 2
// the timer is left alone and just the key is updated, so a synthetic press does not start the
// long wait again.
void Interface::keyRepeatStart(uint16 key) {
	if (_keyRepeatPhase == 0) {
		_keyRepeatPhase = 1;
		_keyRepeatDue = 0;
		if (_vm->_timer) {
			_vm->_timer->removeTimerProc(keyRepeatTimer);
			_vm->_timer->installTimerProc(keyRepeatTimer, kKeyRepeatFirst, this);
		}
	}
	_keyRepeatKey = key;
}

// Runs on the timer thread, so it does nothing but count; the key handling touches state that
// belongs to the main loop.
void Interface::keyRepeatTick() {
	_keyRepeatDue++;
}

void Interface::keyRepeatStop() {
	if (_keyRepeatPhase != 0) {
		if (_vm->_timer)
			_vm->_timer->removeTimerProc(keyRepeatTimer);
		_keyRepeatPhase = 0;
	}
	_keyRepeatDue = 0;
}

void Interface::keyRepeatStep() {
	// exchange takes the count and clears it in one step, so a tick arriving in between is not
	// lost.
	int due = _keyRepeatDue.exchange(0);
	// The phase is tested again before each press, because a press can close the input and stop
	// the repeat. Without the test, the ticks still due would go to whatever mode follows.
	while (due-- > 0 && _keyRepeatPhase != 0) {
		if (_keyRepeatPhase == 1) {
			// The first tick only switches to the shorter period.
			_keyRepeatPhase = 2;
			if (_vm->_timer) {
				_vm->_timer->removeTimerProc(keyRepeatTimer);
				_vm->_timer->installTimerProc(keyRepeatTimer, kKeyRepeatNext, this);
			}
			return;
		}
		keyPress(_keyRepeatKey, true);
	}
}

// The scene is allowed to draw again and the saved palette is back before the main mode returns.
void Interface::leaveSceneSubstitute() {
	_vm->_render->clearFlag(kRenderNoScene);
	_vm->_screen->setPalette(_savedPalette, true);
	setMode(kModeMain);
	_vm->_script->clearPendingVerb();
	_vm->_script->refreshPointer();
}

// Six steps take the brightness through 0, 0.2 and so on up to 1.0, with the scene drawn at each
// step. The palette is the bright end in both directions.
void Interface::fadeSteps(const byte *palette, bool fromBlack) {
	for (int i = 0; i <= 5; i++) {
		if (fromBlack)
			_vm->_screen->fadeFromBlack(palette, 0.2 * i);
		else
			_vm->_screen->fadeToBlack(palette, 0.2 * i);
		_vm->_render->drawScene();
		_vm->_system->delayMillis(5);
	}
}

void Interface::mapPanelShow() {
	_vm->_screen->showCursor(false);
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_interfaceContext, _vm->_resource->convertResourceId(kMapResource), data, size);
	if (size == 0) {
		free(data);
		error("Interface::mapPanelShow() unable to load Tycho map resource");
	}
	// Saved before the fade darkens the screen; mapPanelHide fades back to this palette.
	_vm->_screen->currentPalette(_savedPalette);
	fadeSteps(_savedPalette, false);
	_vm->_render->setFlag(kRenderMapPanel);
	byte *image = nullptr;
	size_t imageLength = 0;
	int width = 0, height = 0;
	const byte *palette = _vm->imagePalette(data, size);
	// The palette is copied into a local buffer, so the fade works on its own copy. A picture
	// without a palette gives an all-black one.
	byte rgb[256 * 3];
	if (palette)
		memcpy(rgb, palette, sizeof(rgb));
	else
		memset(rgb, 0, sizeof(rgb));
	if (_vm->decodeBGImage(data, size, image, imageLength, width, height) == 0)
		_vm->_screen->backBuffer().blit(Common::Rect(0, 0, (int16)width, (int16)height), image);
	fadeSteps(rgb, true);
	free(data);
	free(image);
	_saveReminder = 0;
	redraw();
	_mapCrosshairOn = true;
}

// Fades out with the map's own palette, switches mode and draws the scene while the screen is
// dark, then fades in with the palette saved by mapPanelShow.
void Interface::mapPanelHide() {
	byte current[256 * 3];
	_vm->_screen->currentPalette(current);
	fadeSteps(current, false);
	_vm->_render->clearFlag(kRenderMapPanel);
	setMode(kModeMain);
	_vm->_screen->showCursor(true);
	_vm->_render->drawScene();
	fadeSteps(_savedPalette, true);
}

void Interface::drawMapCrosshair() {
	// Flipped on each call, so sprites 82 and 83 alternate and the marker blinks. mapPanelShow
	// leaves the flag true, so the first call draws 83. A marker outside the picture is not drawn.
	_mapCrosshairOn = !_mapCrosshairOn;
	const Common::Point marker = _vm->_isoMap->mapMarker();
	if (marker.x >= 0 && marker.x < _vm->getDisplayInfo().logicalWidth && marker.y >= 0 &&
	    marker.y < _vm->_scene->getHeight())
		_vm->_sprite->draw(&_vm->_screen->backBuffer(), _vm->getDisplayClip(), _vm->_sprite->_mainSprites,
		                   _mapCrosshairOn ? 82 : 83, marker, 256);
}

void Interface::bossKey() {
	// _bossSavedMode is -1 while the boss screen is off. The test keeps a second call from saving
	// kModeBossKey as the mode to return to.
	if (!_vm->isIHNM() || _bossSavedMode != -1 || _fadeState != kNoFade)
		return;
	_vm->_sound->pauseVoice();
	_vm->_sound->pauseSound();
	_vm->_screen->showCursor(false);
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_interfaceContext, kBossResource, data, size);
	if (size == 0) {
		free(data);
		error("Interface::bossKey() unable to load Boss image resource");
	}
	_bossSavedMode = _mode;
	setMode(kModeBossKey);
	byte *image = nullptr;
	size_t imageLength = 0;
	int width = 0, height = 0;
	const byte *palette = _vm->imagePalette(data, size);
	const int decoded = _vm->decodeBGImage(data, size, image, imageLength, width, height);
	// Must come before setPalette below, or bossKeyRestore would fade in with the picture's
	// colours.
	_vm->_screen->currentPalette(_savedPalette);
	if (decoded == 0)
		_vm->_screen->backBuffer().blit(Common::Rect(0, 0, (int16)width, (int16)height), image);
	if (palette)
		_vm->_screen->setPalette(palette, true);
	// Freed last, as the palette pointer was obtained from this data and is still used just above.
	free(data);
	free(image);
}

void Interface::bossKeyRestore() {
	_vm->_sound->resumeVoice();
	_vm->_sound->resumeSound();
	byte current[256 * 3];
	_vm->_screen->currentPalette(current);
	_vm->_screen->fadeToBlack(current, 1.0);
	// The old mode is set and the scene drawn while the palette is black, so the change is not
	// seen. _bossSavedMode is reset at the end, once it has been used.
	setMode(_bossSavedMode);
	_vm->_render->drawScene();
	_vm->_screen->fadeFromBlack(_savedPalette, 1.0);
	_vm->_screen->showCursor(true);
	_bossSavedMode = -1;
}

} // End of namespace Saga
