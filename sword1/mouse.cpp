// Broken Sword 1: the pointer, the objects under it and their mouse scripts.
#include "sword1/mouse.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "sword1/logic.h"
#include "sword1/menu.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/sword1.h"
#include "sword1/sworddefs.h"

#include <cstdlib>
#include <cstring>

namespace Sword1 {

// Turns each frame's pointer position and button events into object-bar moves and mouse scripts,
// and builds the picture of the pointer. Objects are gathered with addToList first; engine then
// looks for the one under the pointer, runs its scripts and empties the list, so the list must be
// filled again before the next engine call. MOUSE_MODE, shared with the scripts, governs this: its
// value 1 lets the player act and its value 2 locks that state. setPointer and setLuggage build
// _image through createPointer, and animate steps through its frames.
uint32 Mouse::_savedPtrId = 0;

namespace {

// Pointer and luggage resources: frame count, width, height, hot spot x and y (16 bits each),
// the frames from byte 58.
const uint32 kPointerHead = 58;
// Fills the built image wherever nothing is drawn and goes to setMouseCursor as the transparent
// colour. In the source pictures it is pixel value 0 that is left out.
const byte kKeyColour = 255;
const int32 kUseScript = 25;     // every pocket object's use script
const int32 kLookScript = 24;
const int32 kAddHumanMouseOff = 6;
// The mouse-off script of no object, and the scripts run for no object, get a blank record.
Object g_noObject;

struct PointerImage {
	uint16 frames, width, height, hotX, hotY;
	const byte *pixels;
};

// The returned pixels point into the resource itself, so they may be read only until that resource
// is closed.
PointerImage readPointer(const byte *data, uint32 id) {
	const uint32 size = ResMan::resSize(data);
	PointerImage p = {0, 0, 0, 0, 0, nullptr};
	if (size < kPointerHead)
		error("pointer %08X: %u bytes hold no pointer head", id, size);
	p.frames = READ_LE_UINT16(data);
	p.width = READ_LE_UINT16(data + 2);
	p.height = READ_LE_UINT16(data + 4);
	p.hotX = READ_LE_UINT16(data + 6);
	p.hotY = READ_LE_UINT16(data + 8);
	if (!p.frames || !p.width || !p.height)
		error("pointer %08X: %u frames of %ux%u", id, p.frames, p.width, p.height);
	// Worked out in 64 bits because the product of three 16-bit values can exceed 32 bits. The
	// head check above keeps the subtraction from wrapping.
	if ((uint64)p.frames * p.width * p.height > size - kPointerHead)
		error("pointer %08X: %u frames of %ux%u run past its %u bytes", id, p.frames, p.width, p.height, size);
	p.pixels = data + kPointerHead;
	return p;
}

} // End of anonymous namespace

Mouse::Mouse(OSystem *system, ResMan *resMan, ObjectMan *objMan)
    : _system(system), _logic(nullptr), _menu(nullptr), _resMan(resMan), _objMan(objMan), _mouseX(320), _mouseY(240),
      _currentPtrId(0), _currentLuggageId(0), _frame(0), _image(nullptr), _numObjs(0), _pending(0), _state(0), _getOff(0),
      _inTopMenu(0), _inPanel(0) {
	memset(_objList, 0, sizeof(_objList));
}

Mouse::~Mouse() {
	// No image is built on the way out: the pointer may be the one that failed.
	_currentLuggageId = 0;
	setPointer(0);
	for (int i = 0; i < kPointerCount; i++)
		if (_resMan->handleOf(kNormalPointer + i)->users)
			_resMan->resClose(kNormalPointer + i);
}

// Must come before engine, which calls through both pointers; the constructor leaves them null.
void Mouse::useLogicAndMenu(Logic *logic, Menu *menu) {
	_logic = logic;
	_menu = menu;
}

void Mouse::initialize() {
	_numObjs = 0;
	Logic::_scriptVars[MOUSE_MODE] = 0;
	_getOff = 0;
	_inTopMenu = 0;
	_pending = _state = 0;
	_inPanel = 0;
	_currentPtrId = _currentLuggageId = 0;
	for (int i = 0; i < kPointerCount; i++)
		_resMan->resOpen(kNormalPointer + i);
	_system->showMouse(false);
	free(_image);
	_image = nullptr;
}

void Mouse::addToList(uint32 id, Object *compact) {
	// A room with more mouse objects than the list holds loses the later ones.
	if (_numObjs >= kMaxHitObjects)
		return;
	_objList[_numObjs].id = id;
	_objList[_numObjs].compact = compact;
	_numObjs++;
}

// The blank record is wiped before each use, so nothing one script wrote into it is seen by the
// next.
void Mouse::runScript(Object *compact, int32 script) {
	if (!compact) {
		memset(&g_noObject, 0, sizeof(g_noObject));
		compact = &g_noObject;
	}
	_logic->runMouseScript(compact, script);
}

void Mouse::engine(uint16 x, uint16 y, uint16 buttons) {
	// Button events reach the game a frame late; a press and a release of one frame reach it in
	// two frames, the press first.
	_state = 0;
	// Events wait one frame in _pending. With 6 (left down and up) in one frame, the next frame's
	// _state is first 6, then split: 2 is reported and 4 goes back to _pending, to be reported a
	// frame later.
	if (_pending) {
		_state = (uint16)(buttons | _pending);
		_pending = 0;
	} else {
		_pending = buttons;
	}
	if ((_state & (kBsLeftDown | kBsRightDown)) && (_state & (kBsLeftUp | kBsRightUp))) {
		_pending = (uint16)(_pending | (_state & (kBsLeftUp | kBsRightUp)));
		_state &= (uint16)(kBsLeftDown | kBsRightDown);
	}
	_mouseX = x;
	_mouseY = y;
	int32 *vars = Logic::_scriptVars;
	// Without the player's control no script runs, but _state is already set, so buttonEvents
	// still reports the buttons.
	if (!(vars[MOUSE_MODE] & 1)) {
		_numObjs = 0;
		return;
	}
	if (vars[TOP_MENU_DISABLED] == 0) {
		if (y < 40) {
			// Only the frame of entry opens the bar and resets the pointer. With an object in hand
			// the bar is neither opened on entry nor closed on leaving.
			if (!_inTopMenu) {
				if (!vars[HELD_OBJECT])
					_menu->openObjectBar();
				setPointer(kNormalPointer);
			}
			_menu->checkObjectBar();
			_inTopMenu = 1;
		} else if (_inTopMenu) {
			if (!vars[HELD_OBJECT])
				_menu->closeObjectBar();
			_inTopMenu = 0;
		}
	} else if (_inTopMenu) {
		_menu->closeObjectBar();
		_inTopMenu = 0;
	}

	// Screen to room coordinates: with no scrolling, the point 320, 240 becomes 448, 328, which is
	// what the object rectangles are compared with.
	vars[POINTER_X] = x + vars[SCROLL_X] + 128;
	vars[POINTER_Y] = y + vars[SCROLL_Y] + 88;
	// Over the bar the hover is cleared without running the mouse-off script, which stays in
	// _getOff until the touched object next changes.
	if (y <= 40) {
		vars[HOVER_OBJECT] = 0;
	} else {
		int found = -1;
		// Lower priority numbers win, and within one priority the object added first. The
		// rectangle's edges count as inside; a priority outside 0 to 9 is not hit.
		for (int32 priority = 0; priority < 10 && found < 0; priority++)
			for (int i = 0; i < _numObjs && found < 0; i++) {
				const Object *c = _objList[i].compact;
				if (c->get(kObjMousePriority) == priority && vars[POINTER_X] >= c->get(kObjMouseX1) &&
				    vars[POINTER_X] <= c->get(kObjMouseX2) && vars[POINTER_Y] >= c->get(kObjMouseY1) &&
				    vars[POINTER_Y] <= c->get(kObjMouseY2))
					found = i;
			}
		const int32 touched = found >= 0 ? (int32)_objList[found].id : 0;
		if (touched != vars[HOVER_OBJECT]) {
			vars[HOVER_OBJECT] = touched;
			if (_getOff) {
				const int32 off = _getOff;
				// Cleared before the script runs, so that a value set during the script is not
				// wiped afterwards.
				_getOff = 0;
				runScript(nullptr, off);
			}
			if (found >= 0) {
				Object *c = _objList[found].compact;
				if (c->get(kObjMouseOnScript))
					runScript(c, c->get(kObjMouseOnScript));
				_getOff = c->get(kObjMouseOffScript);
			}
		}
	}

	const uint16 downs = _state & (kBsLeftDown | kBsRightDown);
	if (downs) {
		if (_inTopMenu) {
			if (vars[SECOND_OBJECT] >= 1 && vars[SECOND_OBJECT] <= kPocketObjects)
				runScript(nullptr, kUseScript);
			if (vars[MENU_LOOK])
				_logic->cfnPresetScript(nullptr, 0, kPlayerId, kLookScript, 0, 0, 0, 0);
		}
		vars[CLICK_BUTTONS] = downs;
		// The object is looked up again by id, since the scripts run above can change
		// HOVER_OBJECT.
		if (vars[HOVER_OBJECT]) {
			for (int i = 0; i < _numObjs; i++)
				if ((int32)_objList[i].id == vars[HOVER_OBJECT]) {
					Object *c = _objList[i].compact;
					runScript(c, c->get(kObjMouseClickScript));
					break;
				}
		}
	}
	_numObjs = 0;
}

// The pointer stays at the top left, so its hot spot holds unchanged, and the luggage sits at the
// bottom right beneath it. A 32x32 pointer with 40x40 luggage gives 56x56, with the luggage
// starting at 16, 16. Only the luggage's first frame is used, repeated under each pointer frame.
void Mouse::createPointer(uint32 pointerId, uint32 luggageId) {
	free(_image);
	_image = nullptr;
	if (!pointerId)
		return;
	const PointerImage ptr = readPointer(_resMan->resOpenAndFetch(pointerId), pointerId);
	PointerImage lug = {0, 0, 0, 0, 0, nullptr};
	if (luggageId)
		lug = readPointer(_resMan->resOpenAndFetch(luggageId), luggageId);
	uint32 width = ptr.width, height = ptr.height;
	if (luggageId) {
		width = lug.width + ptr.width / 2u > width ? lug.width + ptr.width / 2u : width;
		height = lug.height + ptr.height / 2u > height ? lug.height + ptr.height / 2u : height;
	}
	// The head stores 16-bit sizes; within that limit width times height also fits 32 bits.
	if (width > 0xFFFF || height > 0xFFFF)
		error("pointer %08X with luggage %08X is too large", pointerId, luggageId);
	const uint32 frameSize = width * height;
	_image = (byte *)malloc(kPointerHead + (size_t)frameSize * ptr.frames);
	if (!_image)
		error("pointer %08X: no memory for its image", pointerId);
	memset(_image, 0, kPointerHead);
	WRITE_LE_UINT16(_image, ptr.frames);
	WRITE_LE_UINT16(_image + 2, (uint16)width);
	WRITE_LE_UINT16(_image + 4, (uint16)height);
	WRITE_LE_UINT16(_image + 6, ptr.hotX);
	WRITE_LE_UINT16(_image + 8, ptr.hotY);
	byte *frames = _image + kPointerHead;
	memset(frames, kKeyColour, (size_t)frameSize * ptr.frames);
	for (uint32 f = 0; f < ptr.frames; f++) {
		byte *dest = frames + f * frameSize;
		if (luggageId) {
			byte *corner = dest + (height - lug.height) * width + (width - lug.width);
			for (uint32 y = 0; y < lug.height; y++)
				for (uint32 x = 0; x < lug.width; x++)
					if (lug.pixels[y * lug.width + x])
						corner[y * width + x] = lug.pixels[y * lug.width + x];
		}
		const byte *src = ptr.pixels + f * ptr.width * ptr.height;
		for (uint32 y = 0; y < ptr.height; y++)
			for (uint32 x = 0; x < ptr.width; x++)
				if (src[y * ptr.width + x])
					dest[y * width + x] = src[y * ptr.width + x];
	}
	_resMan->resClose(pointerId);
	if (luggageId)
		_resMan->resClose(luggageId);
}

// Shows the pointer only while the player has control or the panel is open; resource 0 hides it.
void Mouse::setPointer(uint32 resourceId) {
	_currentPtrId = resourceId;
	_frame = 0;
	createPointer(resourceId, _inPanel ? 0 : _currentLuggageId);
	if (!resourceId || (!(Logic::_scriptVars[MOUSE_MODE] & 1) && !_inPanel)) {
		_system->setMouseCursor(nullptr, 0, 0, 0, 0, kKeyColour, 1);
		_system->showMouse(false);
	} else {
		animate();
		_system->showMouse(true);
	}
}

// Only rebuilds the image; the screen gets it at the next animate that passes its mode test.
void Mouse::setLuggage(uint32 resourceId) {
	_currentLuggageId = resourceId;
	_frame = 0;
	createPointer(_currentPtrId, _inPanel ? 0 : resourceId);
}

void Mouse::animate() {
	// The test is for exactly 1, so in the locked mode 3 the pointer stands still outside the
	// panel.
	if ((Logic::_scriptVars[MOUSE_MODE] == 1 || _inPanel) && _image) {
		const uint16 frames = READ_LE_UINT16(_image);
		const uint16 w = READ_LE_UINT16(_image + 2), h = READ_LE_UINT16(_image + 4);
		_frame = (_frame + 1) % frames;
		_system->setMouseCursor(_image + kPointerHead + _frame * w * h, w, h, READ_LE_UINT16(_image + 6),
		                        READ_LE_UINT16(_image + 8), kKeyColour, 1);
	}
}

void Mouse::controlPanel(bool on) {
	if (on) {
		_savedPtrId = _currentPtrId;
		_inPanel = 1;
		setPointer(kNormalPointer);
	} else {
		// The saved pointer and _inPanel are put back first, so the image is built for the right
		// pointer and with its luggage.
		_currentPtrId = _savedPtrId;
		_inPanel = 0;
		setLuggage(_currentLuggageId);
		setPointer(_currentPtrId);
	}
}

uint16 Mouse::buttonEvents() const {
	return _state;
}

void Mouse::giveCoords(int16 *x, int16 *y) const {
	*x = (int16)_mouseX;
	*y = (int16)_mouseY;
}

void Mouse::fnNoHuman() {
	if (Logic::_scriptVars[MOUSE_MODE] & 2)
		return;
	Logic::_scriptVars[MOUSE_MODE] = 0;
	setLuggage(0);
	setPointer(0);
}

void Mouse::fnAddHuman() {
	if (Logic::_scriptVars[MOUSE_MODE] & 2)
		return;
	// Set before setPointer, which would otherwise hide the pointer. The zeroed hover makes the
	// next touched object count as new, and that change runs the script left in _getOff.
	Logic::_scriptVars[MOUSE_MODE] = 1;
	Logic::_scriptVars[HOVER_OBJECT] = 0;
	_getOff = kAddHumanMouseOff;
	setPointer(kNormalPointer);
}

void Mouse::fnBlankMouse() {
	setPointer(0);
}

void Mouse::fnNormalMouse() {
	setPointer(kNormalPointer);
}

void Mouse::fnLockMouse() {
	// Keeps the control bit, so 1 becomes 3 and 0 becomes 2. fnNoHuman and fnAddHuman then do
	// nothing until fnUnlockMouse strips the lock again.
	Logic::_scriptVars[MOUSE_MODE] |= 2;
}

void Mouse::fnUnlockMouse() {
	Logic::_scriptVars[MOUSE_MODE] &= 1;
}

} // End of namespace Sword1
