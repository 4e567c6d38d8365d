// Keys, pointer and buttons of the Queen engine, read once a frame, and the frame pacing.
#include "queen/input.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/util.h"

#include <cstring>

namespace Queen {

namespace {

// Verb keys of each language, in the order of Input::_verbKeys.
const char *const kCommandKeysEnglish = "ocmglptu";
// A letter's position picks the verb, so a string needs exactly the eight entries of _verbKeys in
// their order: here 'f' is second and means VERB_CLOSE.
const char *const kCommandKeysFrench = "ofdnepau";
const char *const kCommandKeysGerman = "osbgpnre";
const char *const kCommandKeysHebrew = "ocmglptu";
const char *const kCommandKeysItalian = "acsdgpqu";
const char *const kCommandKeysSpanish = "acodmthu";

} // End of anonymous namespace

const Verb Input::_verbKeys[8] = {
	VERB_OPEN, VERB_CLOSE, VERB_MOVE, VERB_GIVE, VERB_LOOK_AT, VERB_PICK_UP, VERB_TALK_TO, VERB_USE
};

// _pointerMovedAt starts POINTER_READS_FOR in the past, so the first waits do not take the pointer
// as moving. The unsigned subtraction stays right even if the clock is still near 0.
Input::Input(char language, OSystem *system)
    : _system(system), _fastMode(false), _keyVerb(VERB_NONE), _cutawayRunning(false), _canQuit(false),
      _cutawayQuit(false), _dialogueRunning(false), _talkQuit(false), _quickSave(false), _quickLoad(false),
      _debugger(false), _inKey(0), _mouseX(0), _mouseY(0), _mouseButton(0), _idleTime(0),
      _pointerMovedAt(system->getMillis() - POINTER_READS_FOR), _currentCommandKeys(nullptr) {
	switch (language) {
	case 'E':
		_currentCommandKeys = kCommandKeysEnglish;
		break;
	case 'F':
		_currentCommandKeys = kCommandKeysFrench;
		break;
	case 'G':
		_currentCommandKeys = kCommandKeysGerman;
		break;
	case 'H':
		_currentCommandKeys = kCommandKeysHebrew;
		break;
	case 'I':
		_currentCommandKeys = kCommandKeysItalian;
		break;
	case 'S':
		_currentCommandKeys = kCommandKeysSpanish;
		break;
	default:
		error("Unknown language");
	}
}

void Input::delay() {
	delay(_fastMode ? DELAY_SHORT : DELAY_NORMAL);
}

void Input::pollEvents() {
	OSystem::Event event;
	while (_system->pollEvent(event)) {
		_idleTime = 0;
		switch (event.type) {
		case OSystem::kEventKeyDown:
			// A key pressed with Ctrl alone held stops here, even an unmapped one, and does not
			// reach _inKey.
			if (event.kbd.flags == OSystem::kKeyFlagCtrl) {
				if (event.kbd.keycode == 'd')
					_debugger = true;
				else if (event.kbd.keycode == 'f')
					_fastMode = !_fastMode;
			} else {
				// One key is kept, so a later press replaces an earlier one not yet taken by
				// checkKeys(). Buttons differ: their bits pile up until clearMouseButton().
				_inKey = event.kbd.keycode;
			}
			break;
		case OSystem::kEventMouseMove:
			_mouseX = event.mouse.x;
			_mouseY = event.mouse.y;
			_pointerMovedAt = _system->getMillis();
			break;
		case OSystem::kEventLButtonDown:
			_mouseButton |= MOUSE_LBUTTON;
			_mouseX = event.mouse.x;
			_mouseY = event.mouse.y;
			break;
		case OSystem::kEventRButtonDown:
			_mouseButton |= MOUSE_RBUTTON;
			_mouseX = event.mouse.x;
			_mouseY = event.mouse.y;
			break;
		case OSystem::kEventQuit:
			_system->quit();
			break;
		default:
			break;
		}
	}
}

void Input::delay(uint amount) {
	// Counts requested time, not measured time, and stops growing at the limit: 3000 normal frames
	// of 100 ms without an event reach it.
	if (_idleTime < DELAY_SCREEN_BLANKER)
		_idleTime += amount;
	const uint32 start = _system->getMillis();
	pollEvents();
	if (amount == 0)
		return;
	// The frame acts on what came by the last read of a wait that read every 20 ms, so the
	// reads left out between stay left out and that last one is kept; a joystick pointer
	// steps once a read, so while it moves every read is kept.
	const uint32 lastRead = (amount - 1) / READ_STEP * READ_STEP;
	for (;;) {
		const uint32 now = _system->getMillis();
		const uint32 elapsed = now - start;
		if (elapsed >= amount)
			break;
		uint32 next = amount;
		// A wait of 100 ms has lastRead 80. With the pointer at rest it reads at 40 and 80; while
		// it moves, at 20, 40, 60 and 80. In both cases next is larger than elapsed, so the loop
		// moves on.
		if (elapsed < lastRead) {
			if (now - _pointerMovedAt < POINTER_READS_FOR)
				next = (elapsed / READ_STEP + 1) * READ_STEP;
			else
				next = MIN(lastRead, (elapsed + READ_GAP_MAX) / READ_STEP * READ_STEP);
		}
		_system->delayMillis(next - elapsed);
		// Events that arrive during the last stretch, or when the sleep overran the end, wait for
		// the next call.
		if (next < amount && _system->getMillis() - start < amount)
			pollEvents();
	}
}

// Verbs and quit flags stay set until their reset methods are called, whereas the key itself is
// dropped after one call.
int Input::checkKeys() {
	if (_inKey)
		debug(6, "[Input::checkKeys] _inKey = %i", _inKey);

	switch (_inKey) {
	case KEY_SPACE:
		_keyVerb = VERB_SKIP_TEXT;
		break;
	case ',':
		_keyVerb = VERB_SCROLL_UP;
		break;
	case '.':
		_keyVerb = VERB_SCROLL_DOWN;
		break;
	case '1':
		_keyVerb = VERB_DIGIT_1;
		break;
	case '2':
		_keyVerb = VERB_DIGIT_2;
		break;
	case '3':
		_keyVerb = VERB_DIGIT_3;
		break;
	case '4':
		_keyVerb = VERB_DIGIT_4;
		break;
	case KEY_ESCAPE:
		if (_canQuit) {
			if (_cutawayRunning) {
				debug(6, "[Input::checkKeys] Setting _cutawayQuit to true!");
				_cutawayQuit = true;
			}
			if (_dialogueRunning)
				_talkQuit = true;
		}
		break;
	case KEY_F1:
	case KEY_F5:
		// While a cutaway that may not be quit is running, the key has no effect.
		if (_cutawayRunning) {
			if (_canQuit) {
				_keyVerb = VERB_USE_JOURNAL;
				_cutawayQuit = _talkQuit = true;
			}
		} else {
			_keyVerb = VERB_USE_JOURNAL;
			if (_canQuit)
				_talkQuit = true;
		}
		break;
	case KEY_F6:
		_quickLoad = true;
		break;
	case KEY_F11:
		_quickSave = true;
		break;
	default:
		// With no key pending _inKey is 0, which matches none of the eight letters.
		for (int i = 0; i < ARRAYSIZE(_verbKeys); ++i) {
			if (_inKey == _currentCommandKeys[i]) {
				_keyVerb = _verbKeys[i];
				break;
			}
		}
		break;
	}

	const int inKey = _inKey;
	_inKey = 0;
	return inKey;
}

} // End of namespace Queen
