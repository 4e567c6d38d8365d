// The handheld's controls as data: joystick buttons, key values, the virtual pointer,
// and the translation of one SDL event into a platform event (no display needed).
#ifndef BACKENDS_GP2X_INPUT_MAP_H
#define BACKENDS_GP2X_INPUT_MAP_H

#include "common/system.h"
#include "common/types.h"

#include <SDL.h>

namespace Gp2x {

// Joystick buttons whose state is kept; higher numbers are ignored.
enum { kButtonCount = 32 };

// The stick's eight directions arrive as buttons 0 to 7.
enum {
	kStickUp = 0,
	kStickUpLeft = 1,
	kStickLeft = 2,
	kStickDownLeft = 3,
	kStickDown = 4,
	kStickDownRight = 5,
	kStickRight = 6,
	kStickUpRight = 7,
	kStickLast = 7
};

enum {
	kButtonLeftMouse = 13,
	kButtonRightMouse = 14,
	kButtonQuitModifier = 10, // held together with kButtonQuitKey, quits
	kButtonQuitKey = 18
};

// A button that stands for a key.
struct ButtonKey {
	int button;
	int keycode; // SDL key number
};

// The key of a button, or 0 when the button stands for no key.
int buttonKeycode(int button);

// The virtual pointer, in display coordinates, moved in steps by the stick.
struct VirtualPointer {
	int16 x, y;
	int16 xSpeed, ySpeed; // pixels per step
	int16 xMax, yMax;     // largest position
	int16 xHeld, yHeld;   // 0 analogue or idle, 1 direction button just held, 2 timing
	uint32 lastStep;      // ms of the last step
	uint32 stepDelay;     // ms between steps
	uint32 xHeldSince, yHeldSince;
};

// Speeds from the held direction buttons; a held cardinal direction masks the diagonals.
void updateStickSpeed(VirtualPointer &p, const byte *buttonDown);

// One step at time now (ms), with the acceleration of held direction buttons and the
// clamp at the edges. True when the pointer moved and SDL's pointer is to follow.
bool moveVirtualPointer(VirtualPointer &p, uint32 now);

// Pointer speed of an analogue axis value (-32768..32767), with the dead zone.
int16 axisSpeed(int value);

// The ascii value of a key event: function keys 315.., keypad digits, cursor keys,
// the Unicode value, upper-case letters with Shift, 0 for lock and modifier keys.
uint16 mapKey(int key, int modifiers, uint16 unicode);

// SDL modifier bits to the platform's key flags.
byte modifierFlags(int modifiers);

// The graphics mode a Ctrl+Alt key asks for, or -1; digits change scalerFamily.
int scalerHotkeyMode(int key, int scaleFactor, int &scalerFamily);

// What fillMouseEvent needs to turn display positions into game or overlay positions.
struct InputGeometry {
	int scaleFactor;
	int overlayScale;
	bool overlayVisible;
	bool aspectCorrection;
	// A game screen larger than the display is shown reduced by this factor (0 or 1:
	// not reduced), its picture at (offsetX, offsetY); the overlay is then the picture's
	// size and the pointer moves in game-screen coordinates.
	int reduction;
	int offsetX, offsetY;
};

// Stores the display position (x, y) in the event and the pointer, converted to
// game-screen or overlay coordinates. On a reduced display a position within the
// pointer's own display pixel keeps the pointer's finer game position.
void fillMouseEvent(OSystem::Event &event, int x, int y, VirtualPointer &pointer, const InputGeometry &geo);

// The event's position for the virtual pointer where it stands.
void fillPointerEvent(OSystem::Event &event, VirtualPointer &pointer, const InputGeometry &geo);

// The display position that shows the virtual pointer's position.
void pointerToDisplay(const VirtualPointer &pointer, const InputGeometry &geo, int &x, int &y);

// A back end's chance to turn a key event into an event of its own (true: filled).
typedef bool (*RemapKeyFunc)(void *context, const SDL_Event &sdlEvent, OSystem::Event &event);

// The state of the controls and the translation of SDL events.
class InputMapper {
public:
	enum Result {
		kDropped,          // nothing for the caller; take the next SDL event
		kEvent,            // event is filled
		kPointerMoved,     // event is a pointer move from SDL; the cursor follows it
		kToggleFullscreen, // Alt+Return
		kScreenshot,       // Alt+S
		kToggleGrab,       // Ctrl+M
		kScalerHotkey,     // Ctrl+Alt+key: event.kbd holds the key
		kRedraw            // the window was exposed
	};

	InputMapper();

	VirtualPointer &pointer() { return _pointer; }
	const VirtualPointer &pointer() const { return _pointer; }
	bool buttonDown(int button) const;

	// Translates one SDL event. A key event's modifiers are its own, as they were when the
	// key went down or up (SDL's state at the time of handling may already have changed:
	// a quick Ctrl+Q releases Ctrl before the event is read). The flags of a key-down event
	// are stored in event also when the key is consumed.
	Result translate(const SDL_Event &sdl, const InputGeometry &geo, OSystem::Event &event,
	                 RemapKeyFunc remap = nullptr, void *remapContext = nullptr);

private:
	Result keyDown(const SDL_Event &sdl, OSystem::Event &event, RemapKeyFunc remap, void *context);
	Result keyUp(const SDL_Event &sdl, OSystem::Event &event, RemapKeyFunc remap, void *context);
	Result joyButton(int button, bool pressed, const InputGeometry &geo, OSystem::Event &event);

	VirtualPointer _pointer;
	byte _buttonDown[kButtonCount];
};

} // End of namespace Gp2x

#endif
