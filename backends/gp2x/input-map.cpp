// The handheld's button table, key values, virtual pointer steps and event translation.
#include "backends/gp2x/input-map.h"

#include <cstring>

namespace Gp2x {

namespace {

// Turns SDL input into platform events and moves a pointer that the stick drives. translate()
// sorts SDL events into key, mouse and joystick paths. Stick and axis events only set speeds in
// the shared VirtualPointer; its position changes later, in the timed steps of
// moveVirtualPointer(), which has to be called regularly. Mouse events write to the same position,
// so both devices carry on from one place. fillMouseEvent() and fillPointerEvent() then convert
// that position by the geometry the caller passes in.
const ButtonKey kButtonKeys[] = {
    {8, SDLK_RETURN},
    {9, SDLK_ESCAPE},
    {11, SDLK_F5},
    {12, SDLK_PERIOD},
    {15, SDLK_SPACE},
    {16, SDLK_PLUS},
    {17, SDLK_MINUS},
    {18, SDLK_0},
};

// Mode ids by scaler family and scale factor; -1: none.
const int kScalerModes[8][4] = {
    {0, 1, 2, -1},
    {0, 6, 7, -1},
    {0, 8, 9, -1},
    {0, 3, -1, -1},
    {0, 4, -1, -1},
    {0, 5, -1, -1},
    {0, 10, -1, -1},
    {0, 11, -1, -1},
};

const int kDeadZone = 3200;
const int kAxisDivisor = 2000;
const int kFastAfterSteps = 8;   // held this many step delays: speed 5
const int kAccelAfterSteps = 12; // held this many: one more per step
const int16 kFastSpeed = 5;

// With a stepDelay of 25 ms the speed is left alone up to 200 ms of holding, is 5 up to 300 ms,
// and then grows by one per step: 6, 7 and so on. A speed of 0 would be treated as negative here,
// so a held axis must have a non-zero speed.
int16 accelerate(int16 speed, uint32 now, uint32 heldSince, uint32 stepDelay) {
	if (now > heldSince + kAccelAfterSteps * stepDelay)
		return speed > 0 ? speed + 1 : speed - 1;
	if (now > heldSince + kFastAfterSteps * stepDelay)
		return speed > 0 ? kFastSpeed : -kFastSpeed;
	return speed;
}

// Reaching past an edge also restarts the acceleration: a pointer arriving at speed 9 drops to 1,
// and held state 1 makes the next step stamp a new start time.
void clampAxis(int16 &pos, int16 &speed, int16 &held, int16 max) {
	if (pos < 0) {
		pos = 0;
		speed = -1;
		held = 1;
	} else if (pos > max) {
		pos = max;
		speed = 1;
		held = 1;
	}
}

} // End of anonymous namespace

int buttonKeycode(int button) {
	for (const ButtonKey &k : kButtonKeys) {
		if (k.button == button)
			return k.keycode;
	}
	// 0 can stand for "no key" because no table entry uses it.
	return 0;
}

// Works from the whole button state, so after a release the speed follows whatever is still down.
// Each call puts a moving axis back to held state 1, which restarts its acceleration. With up and
// up-left both down the diagonal is masked, giving ySpeed -1 and xSpeed 0. If opposite directions
// are down, left and up win.
void updateStickSpeed(VirtualPointer &p, const byte *down) {
	bool cardinal = down[kStickUp] || down[kStickLeft] || down[kStickDown] || down[kStickRight];
	auto held = [&](int b) {
		bool diagonal = b == kStickUpLeft || b == kStickDownLeft || b == kStickDownRight || b == kStickUpRight;
		return down[b] && !(diagonal && cardinal);
	};

	if (held(kStickUpLeft) || held(kStickLeft) || held(kStickDownLeft)) {
		p.xSpeed = -1;
		p.xHeld = 1;
	} else if (held(kStickDownRight) || held(kStickRight) || held(kStickUpRight)) {
		p.xSpeed = 1;
		p.xHeld = 1;
	} else {
		p.xSpeed = 0;
		p.xHeld = 0;
	}

	if (held(kStickUp) || held(kStickUpLeft) || held(kStickUpRight)) {
		p.ySpeed = -1;
		p.yHeld = 1;
	} else if (held(kStickDownLeft) || held(kStickDown) || held(kStickDownRight)) {
		p.ySpeed = 1;
		p.yHeld = 1;
	} else {
		p.ySpeed = 0;
		p.yHeld = 0;
	}
}

bool moveVirtualPointer(VirtualPointer &p, uint32 now) {
	if (now < p.lastStep + p.stepDelay)
		return false;
	p.lastStep = now;

	// Holding is timed from the first step after the press. The stamp must be set before
	// accelerate() reads it, or an old one would give a high speed at once.
	if (p.xHeld == 1) {
		p.xHeldSince = now;
		p.xHeld = 2;
	}
	if (p.yHeld == 1) {
		p.yHeldSince = now;
		p.yHeld = 2;
	}

	if (p.xSpeed == 0 && p.ySpeed == 0)
		return false;

	if (p.xHeld)
		p.xSpeed = accelerate(p.xSpeed, now, p.xHeldSince, p.stepDelay);
	if (p.yHeld)
		p.ySpeed = accelerate(p.ySpeed, now, p.yHeldSince, p.stepDelay);

	p.x = (int16)(p.x + p.xSpeed);
	p.y = (int16)(p.y + p.ySpeed);
	clampAxis(p.x, p.xSpeed, p.xHeld, p.xMax);
	clampAxis(p.y, p.ySpeed, p.yHeld, p.yMax);
	return true;
}

// Subtracting the dead zone before dividing lets the speed rise from zero instead of jumping: 5199
// still gives 0, 5200 gives 1, and 32767 gives 29567 / 2000 = 14.
int16 axisSpeed(int value) {
	if (value > kDeadZone)
		return (int16)((value - kDeadZone) / kAxisDivisor);
	if (value < -kDeadZone)
		return (int16)((value + kDeadZone) / kAxisDivisor);
	return 0;
}

// The order of the tests matters: function, keypad and cursor keys get fixed values even when SDL
// supplies a Unicode value, and the Shift rule serves only events without one. SDLK_F5, 286,
// becomes 319.
uint16 mapKey(int key, int modifiers, uint16 unicode) {
	if (key >= SDLK_F1 && key <= SDLK_F9)
		return (uint16)(key + 33);
	if (key >= SDLK_KP0 && key <= SDLK_KP9)
		return (uint16)(key - SDLK_KP0 + '0');
	if (key >= SDLK_UP && key <= SDLK_PAGEDOWN)
		return (uint16)key;
	if (unicode)
		return unicode;
	if (key >= 'a' && key <= 'z' && (modifiers & KMOD_SHIFT))
		return (uint16)(key - 'a' + 'A');
	if (key >= SDLK_NUMLOCK && key <= SDLK_EURO)
		return 0;
	return (uint16)key;
}

byte modifierFlags(int modifiers) {
	byte flags = 0;
	if (modifiers & KMOD_SHIFT)
		flags |= OSystem::kKeyFlagShift;
	if (modifiers & KMOD_ALT)
		flags |= OSystem::kKeyFlagAlt;
	if (modifiers & KMOD_CTRL)
		flags |= OSystem::kKeyFlagCtrl;
	return flags;
}

// The family selects a row of kScalerModes and the scale factor minus one a column. Plus and minus
// move one column within the row; digits choose the row. An out-of-range family is reset to 0
// whatever the key is.
int scalerHotkeyMode(int key, int scaleFactor, int &scalerFamily) {
	if (scalerFamily < 0 || scalerFamily > 7)
		scalerFamily = 0;
	int column = scaleFactor - 1;
	if (key == '+' || key == '=' || key == SDLK_KP_PLUS || key == '-' || key == SDLK_KP_MINUS) {
		column += (key == '-' || key == SDLK_KP_MINUS) ? -1 : 1;
		if (column < 0 || column > 3)
			return -1;
		// This can be -1 too: in family 3 at factor 2, plus leads to column 2, which has no mode.
		return kScalerModes[scalerFamily][column];
	}

	int digit = -1;
	if (key >= '1' && key <= '8')
		digit = key - '1';
	else if (key >= SDLK_KP1 && key <= SDLK_KP8)
		digit = key - SDLK_KP1;
	if (digit < 0)
		return -1;
	scalerFamily = digit;
	if (column < 0)
		column = 0;
	if (column > 3)
		column = 3;
	// The chosen family may lack the current factor, so step down to the largest it has. Digit 4
	// at factor 3 starts in column 2, finds -1 and settles on column 1, mode 3. Column 0 holds a
	// mode in every row, so the search ends there at the latest.
	while (column > 0 && kScalerModes[scalerFamily][column] < 0)
		--column;
	return kScalerModes[scalerFamily][column];
}

namespace {

// Works in int so that a product such as px * n is limited before it is narrowed to int16.
int clampAxis(int v, int max) {
	return v < 0 ? 0 : v > max ? max : v;
}

} // End of anonymous namespace

// fillMouseEvent() calls back here only for a reduction above 1, which is handled below without
// it, so the two cannot recurse endlessly. With a reduction of 2, a pointer at x 321 gives 321 to
// the game and 160 to the overlay.
void fillPointerEvent(OSystem::Event &event, VirtualPointer &pointer, const InputGeometry &geo) {
	const int n = geo.reduction;
	if (n <= 1) {
		fillMouseEvent(event, pointer.x, pointer.y, pointer, geo);
		return;
	}
	event.mouse.x = (int16)(geo.overlayVisible ? pointer.x / n : pointer.x);
	event.mouse.y = (int16)(geo.overlayVisible ? pointer.y / n : pointer.y);
}

void pointerToDisplay(const VirtualPointer &pointer, const InputGeometry &geo, int &x, int &y) {
	const int n = geo.reduction;
	if (n <= 1) {
		x = pointer.x;
		y = pointer.y;
		return;
	}
	x = geo.offsetX + pointer.x / n;
	y = geo.offsetY + pointer.y / n;
}

void fillMouseEvent(OSystem::Event &event, int x, int y, VirtualPointer &pointer, const InputGeometry &geo) {
	const int n = geo.reduction;
	if (n > 1) {
		// The echo of a warp to the pointer's own display pixel must not lose the
		// game position between display pixels.
		const int px = x - geo.offsetX, py = y - geo.offsetY;
		// With reduction 2 and offsetX 20, a pointer at x 321 is shown at 180. A mouse event at
		// 180 gives px 160, equal to 321 / 2, so x stays 321; one at 181 gives px 161 and sets x
		// to 322.
		if (pointer.x / n != px)
			pointer.x = (int16)clampAxis(px * n, pointer.xMax);
		if (pointer.y / n != py)
			pointer.y = (int16)clampAxis(py * n, pointer.yMax);
		fillPointerEvent(event, pointer, geo);
		return;
	}
	pointer.x = (int16)x;
	pointer.y = (int16)y;
	const int scale = geo.scaleFactor > 0 ? geo.scaleFactor : 1;
	if (geo.overlayVisible) {
		// Dividing first snaps to a whole game pixel: at scale 3 and overlay scale 2, x 100
		// becomes 33 and then 66.
		x = x / scale * geo.overlayScale;
		y = y / scale * geo.overlayScale;
	} else {
		x /= scale;
		y /= scale;
	}
	if (geo.aspectCorrection)
		y = (y * 5 + 4) / 6;
	event.mouse.x = (int16)x;
	event.mouse.y = (int16)y;
}

// Limits and stepDelay start at 0, so clamping keeps the stick's pointer at the top left until the
// owner sets them through pointer().
InputMapper::InputMapper() {
	memset(&_pointer, 0, sizeof(_pointer));
	memset(_buttonDown, 0, sizeof(_buttonDown));
}

bool InputMapper::buttonDown(int button) const {
	return button >= 0 && button < kButtonCount && _buttonDown[button];
}

InputMapper::Result InputMapper::translate(const SDL_Event &sdl, const InputGeometry &geo, OSystem::Event &event,
                                           RemapKeyFunc remap, void *remapContext) {
	switch (sdl.type) {
	case SDL_KEYDOWN:
		return keyDown(sdl, event, remap, remapContext);
	case SDL_KEYUP:
		return keyUp(sdl, event, remap, remapContext);
	case SDL_MOUSEMOTION:
		event.type = OSystem::kEventMouseMove;
		fillMouseEvent(event, sdl.motion.x, sdl.motion.y, _pointer, geo);
		return kPointerMoved;
	case SDL_MOUSEBUTTONDOWN:
		switch (sdl.button.button) {
		case SDL_BUTTON_LEFT:
			event.type = OSystem::kEventLButtonDown;
			break;
		case SDL_BUTTON_RIGHT:
			event.type = OSystem::kEventRButtonDown;
			break;
		case SDL_BUTTON_WHEELUP:
			event.type = OSystem::kEventWheelUp;
			break;
		case SDL_BUTTON_WHEELDOWN:
			event.type = OSystem::kEventWheelDown;
			break;
		default:
			return kDropped;
		}
		fillMouseEvent(event, sdl.button.x, sdl.button.y, _pointer, geo);
		return kEvent;
	case SDL_MOUSEBUTTONUP:
		if (sdl.button.button == SDL_BUTTON_LEFT)
			event.type = OSystem::kEventLButtonUp;
		else if (sdl.button.button == SDL_BUTTON_RIGHT)
			event.type = OSystem::kEventRButtonUp;
		else
			return kDropped;
		fillMouseEvent(event, sdl.button.x, sdl.button.y, _pointer, geo);
		return kEvent;
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		return joyButton(sdl.jbutton.button, sdl.type == SDL_JOYBUTTONDOWN, geo, event);
	case SDL_JOYAXISMOTION:
		if (sdl.jaxis.axis == 0) {
			_pointer.xSpeed = axisSpeed(sdl.jaxis.value);
			// Held state 0 keeps moveVirtualPointer() from accelerating a speed that the axis
			// itself sets.
			_pointer.xHeld = 0;
		} else if (sdl.jaxis.axis == 1) {
			_pointer.ySpeed = axisSpeed(sdl.jaxis.value);
			_pointer.yHeld = 0;
		}
		event.type = OSystem::kEventMouseMove;
		fillPointerEvent(event, _pointer, geo);
		return kEvent;
	case SDL_QUIT:
		event.type = OSystem::kEventQuit;
		return kEvent;
	case SDL_VIDEOEXPOSE:
		return kRedraw;
	default:
		return kDropped;
	}
}

InputMapper::Result InputMapper::keyDown(const SDL_Event &sdl, OSystem::Event &event, RemapKeyFunc remap, void *context) {
	const int key = sdl.key.keysym.sym;
	const byte flags = modifierFlags(sdl.key.keysym.mod);
	event.kbd.flags = flags;

	// The flags must match exactly here, so Ctrl+Alt+Return passes on to the scaler test.
	if (flags == OSystem::kKeyFlagAlt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))
		return kToggleFullscreen;
	if (flags == OSystem::kKeyFlagAlt && key == 's')
		return kScreenshot;
	if (flags == OSystem::kKeyFlagCtrl && key == 'm')
		return kToggleGrab;
	// Only Ctrl is tested, and ahead of the scaler keys, so Ctrl+Alt+Q quits as well.
	if ((flags & OSystem::kKeyFlagCtrl) && key == 'q') {
		event.type = OSystem::kEventQuit;
		return kEvent;
	}
	if ((flags & OSystem::kKeyFlagCtrl) && (flags & OSystem::kKeyFlagAlt)) {
		event.kbd.keycode = key;
		return kScalerHotkey;
	}
	if (remap && remap(context, sdl, event))
		return kEvent;

	event.type = OSystem::kEventKeyDown;
	event.kbd.keycode = key;
	event.kbd.ascii = mapKey(key, sdl.key.keysym.mod, sdl.key.keysym.unicode);
	return kEvent;
}

InputMapper::Result InputMapper::keyUp(const SDL_Event &sdl, OSystem::Event &event, RemapKeyFunc remap, void *context) {
	if (remap && remap(context, sdl, event))
		return kEvent;
	const byte flags = modifierFlags(sdl.key.keysym.mod);
	// keyDown() sends no key-down event for Ctrl+Alt keys, so their release is dropped too.
	if ((flags & OSystem::kKeyFlagCtrl) && (flags & OSystem::kKeyFlagAlt))
		return kDropped;
	const int key = sdl.key.keysym.sym;
	event.type = OSystem::kEventKeyUp;
	event.kbd.keycode = key;
	event.kbd.ascii = mapKey(key, sdl.key.keysym.mod, sdl.key.keysym.unicode);
	event.kbd.flags = flags;
	return kEvent;
}

InputMapper::Result InputMapper::joyButton(int button, bool pressed, const InputGeometry &geo, OSystem::Event &event) {
	// SDL reports button numbers up to 255; only the first kButtonCount are kept.
	if (button < 0 || button >= kButtonCount)
		return kDropped;
	// Read before this button's own state changes.
	const bool quitModifier = _buttonDown[kButtonQuitModifier] != 0;
	// Stored before the branches, so that a button without an event of its own, such as the quit
	// modifier, is still remembered.
	_buttonDown[button] = pressed ? 1 : 0;

	if (button <= kStickLast) {
		updateStickSpeed(_pointer, _buttonDown);
		event.type = OSystem::kEventMouseMove;
		fillPointerEvent(event, _pointer, geo);
		return kEvent;
	}
	if (button == kButtonLeftMouse || button == kButtonRightMouse) {
		if (button == kButtonLeftMouse)
			event.type = pressed ? OSystem::kEventLButtonDown : OSystem::kEventLButtonUp;
		else
			event.type = pressed ? OSystem::kEventRButtonDown : OSystem::kEventRButtonUp;
		fillPointerEvent(event, _pointer, geo);
		return kEvent;
	}
	// This button is in the key table as well: without the modifier it acts as the 0 key.
	if (button == kButtonQuitKey && pressed && quitModifier) {
		event.type = OSystem::kEventQuit;
		return kEvent;
	}
	const int key = buttonKeycode(button);
	if (!key)
		return kDropped;
	event.type = pressed ? OSystem::kEventKeyDown : OSystem::kEventKeyUp;
	event.kbd.keycode = key;
	event.kbd.ascii = mapKey(key, 0, 0);
	event.kbd.flags = 0;
	return kEvent;
}

} // End of namespace Gp2x
