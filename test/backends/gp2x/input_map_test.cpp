// Tests of the control tables, the virtual pointer and the event translation, driven
// with SDL events and a clock of the test's own (no display, no waiting).
#include "backends/gp2x/input-map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Gp2x::InputMapper;

// With these values fillMouseEvent leaves a position as it is: 100, 239 stays 100, 239, as the
// first case of GeometryConversions shows. Tests that look at coordinates can therefore compare
// them with the pointer directly.
const Gp2x::InputGeometry kPlainGeometry = {1, 1, false, false, 1, 0, 0};

// Zeroing the event first gives every field that is not set here a definite value. SDL_Event is a
// union whose members begin with the type, so e.type and e.key.type are the same byte. mod is an
// int so that callers can combine KMOD_ values with | before the cast back to SDLMod.
SDL_Event keyEvent(Uint8 type, SDLKey key, int mod = KMOD_NONE, Uint16 unicode = 0) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = type;
	e.key.type = type;
	e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
	e.key.keysym.sym = key;
	e.key.keysym.mod = (SDLMod)mod;
	e.key.keysym.unicode = unicode;
	return e;
}

// The button number is stored in a Uint8, so 255 is the highest one a test can send.
SDL_Event buttonEvent(int button, bool pressed) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
	e.jbutton.type = e.type;
	e.jbutton.button = (Uint8)button;
	e.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
	return e;
}

// The value is stored as a Sint16, so the ends of the stick's range are -32768 and 32767, which
// are not the same distance from zero.
SDL_Event axisEvent(int axis, int value) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_JOYAXISMOTION;
	e.jaxis.axis = (Uint8)axis;
	e.jaxis.value = (Sint16)value;
	return e;
}

SDL_Event mouseButton(bool pressed, int button, int x, int y) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	e.button.button = (Uint8)button;
	e.button.x = (Uint16)x;
	e.button.y = (Uint16)y;
	return e;
}

// Google Test builds a new fixture for each test, so button states and pointer speed never pass
// from one test to the next, but they do last from one send to the next within a test. The pointer
// starts at 100, 100, away from the edges, and its step delay of 25 ms matches the clock of
// holdRight.
class InputMapperTest : public testing::Test {
protected:
	void SetUp() override {
		Gp2x::VirtualPointer &p = input.pointer();
		p.x = 100;
		p.y = 100;
		p.xMax = 319;
		p.yMax = 199;
		p.stepDelay = 25;
	}
	// The event is reset before each translation, so a field left from an earlier send cannot
	// satisfy a later check. Afterwards it holds the output until the next send.
	InputMapper::Result send(const SDL_Event &e, const Gp2x::InputGeometry &geo = kPlainGeometry) {
		event = OSystem::Event();
		return input.translate(e, geo, event);
	}

	InputMapper input;
	OSystem::Event event;
};

// F1 to F9 move up by 33 (282 becomes 315, 290 becomes 323), while F10 and the arrow keys keep
// their SDL codes. A character from SDL wins over the key, so Shift and '1' give '!'; without one,
// Shift turns a letter into its capital. Keys with no character give 0. SDLK_EURO is 321, which
// unmapped would look the same as F7 (288 + 33).
TEST(MapKeyTest, Rules) {
	struct Case {
		int key, mod;
		uint16 unicode, expected;
	} cases[] = {
	    {SDLK_F1, 0, 0, 315},
	    {SDLK_F9, 0, 0, 323},
	    {SDLK_F10, 0, 0, SDLK_F10},
	    {SDLK_KP0, 0, 0, '0'},
	    {SDLK_KP9, 0, '9', '9'},
	    {SDLK_UP, 0, 0, 273},
	    {SDLK_PAGEDOWN, 0, 0, 281},
	    {'a', 0, 'a', 'a'},
	    {'a', KMOD_LSHIFT, 0, 'A'},
	    {'z', KMOD_RSHIFT, 0, 'Z'},
	    {'1', KMOD_LSHIFT, '!', '!'},
	    {'a', 0, 0, 'a'},
	    {SDLK_NUMLOCK, 0, 0, 0},
	    {SDLK_LSHIFT, 0, 0, 0},
	    {SDLK_EURO, 0, 0, 0},
	    {SDLK_ESCAPE, 0, 27, 27},
	    {SDLK_SPACE, 0, 0, ' '},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, Gp2x::mapKey(c.key, c.mod, c.unicode)) << c.key;
}

TEST(ModifierFlagsTest, EitherSideCounts) {
	EXPECT_EQ(0, Gp2x::modifierFlags(KMOD_NONE));
	EXPECT_EQ(OSystem::kKeyFlagShift, Gp2x::modifierFlags(KMOD_RSHIFT));
	EXPECT_EQ(OSystem::kKeyFlagAlt, Gp2x::modifierFlags(KMOD_LALT));
	EXPECT_EQ(OSystem::kKeyFlagCtrl, Gp2x::modifierFlags(KMOD_RCTRL));
	// Num Lock is on in this mask and must add nothing to the flags.
	EXPECT_EQ(OSystem::kKeyFlagCtrl | OSystem::kKeyFlagAlt | OSystem::kKeyFlagShift,
	          Gp2x::modifierFlags(KMOD_LCTRL | KMOD_RALT | KMOD_LSHIFT | KMOD_NUM));
}

// The expected speeds agree with taking 3200 off the magnitude and dividing by 2000 towards zero:
// 5199 gives 1999 / 2000 = 0, 5200 gives 1, and 32767 gives 29567 / 2000 = 14. The sign is put
// back afterwards, so both directions behave alike.
TEST(AxisSpeedTest, DeadZoneAndScale) {
	struct Case {
		int value, speed;
	} cases[] = {{0, 0}, {3200, 0}, {-3200, 0}, {5199, 0}, {5200, 1}, {-5200, -1}, {32767, 14}, {-32768, -14}};
	for (const Case &c : cases)
		EXPECT_EQ(c.speed, Gp2x::axisSpeed(c.value)) << c.value;
}

// The second argument counts from one and the table's columns from zero: '+' at 1 goes to column
// 1, '-' at 2 to column 0. family is both input and output, so the order of these calls matters:
// the plus and minus calls rely on family 0, and a digit key replaces it with its number less one.
TEST(ScalerHotkeyTest, ModeTable) {
	int family = 0;
	EXPECT_EQ(1, Gp2x::scalerHotkeyMode('+', 1, family));
	EXPECT_EQ(1, Gp2x::scalerHotkeyMode('=', 1, family));
	EXPECT_EQ(1, Gp2x::scalerHotkeyMode(SDLK_KP_PLUS, 1, family));
	EXPECT_EQ(-1, Gp2x::scalerHotkeyMode('-', 1, family)); // column -1
	EXPECT_EQ(0, Gp2x::scalerHotkeyMode(SDLK_KP_MINUS, 2, family));
	EXPECT_EQ(-1, Gp2x::scalerHotkeyMode('+', 3, family)); // family 0 has no fourth column entry
	EXPECT_EQ(-1, Gp2x::scalerHotkeyMode('+', 4, family)); // column 4 is outside
	EXPECT_EQ(6, Gp2x::scalerHotkeyMode('2', 2, family));
	EXPECT_EQ(1, family);
	// Family 4 (key 5) has nothing at column 2: moves left to 4.
	EXPECT_EQ(4, Gp2x::scalerHotkeyMode(SDLK_KP5, 3, family));
	EXPECT_EQ(4, family);
	// A key that selects nothing must leave the current family alone, hence the check that it is
	// still 4.
	EXPECT_EQ(-1, Gp2x::scalerHotkeyMode('9', 1, family));
	EXPECT_EQ(4, family);
	EXPECT_EQ(11, Gp2x::scalerHotkeyMode('8', 2, family));
}

// A result of 0 means that the button has no key. That holds for 13, which acts as a mouse button,
// as well as for unused numbers such as 31.
TEST(ButtonTableTest, KeysOfButtons) {
	struct Case {
		int button, key;
	} cases[] = {{8, SDLK_RETURN}, {9, SDLK_ESCAPE}, {11, SDLK_F5}, {12, '.'}, {15, ' '}, {16, '+'}, {17, '-'}, {18, '0'}, {10, 0}, {13, 0}, {19, 0}, {31, 0}};
	for (const Case &c : cases)
		EXPECT_EQ(c.key, Gp2x::buttonKeycode(c.button)) << c.button;
}

// Button 11 shows the two codes of a key event apart: keycode is SDL's F5, 286, and ascii is the
// mapped 286 + 33 = 319. A keycode of 0 in the table marks a mouse button, whose event must carry
// the pointer position from SetUp instead.
TEST_F(InputMapperTest, ButtonsBecomeKeysAndMouseButtons) {
	struct Case {
		int button;
		int downType, upType;
		int keycode;
		uint16 ascii;
	} cases[] = {
	    {8, OSystem::kEventKeyDown, OSystem::kEventKeyUp, 13, 13},
	    {9, OSystem::kEventKeyDown, OSystem::kEventKeyUp, 27, 27},
	    {11, OSystem::kEventKeyDown, OSystem::kEventKeyUp, 286, 319},
	    {12, OSystem::kEventKeyDown, OSystem::kEventKeyUp, 46, 46},
	    {15, OSystem::kEventKeyDown, OSystem::kEventKeyUp, 32, 32},
	    {16, OSystem::kEventKeyDown, OSystem::kEventKeyUp, 43, 43},
	    {17, OSystem::kEventKeyDown, OSystem::kEventKeyUp, 45, 45},
	    {18, OSystem::kEventKeyDown, OSystem::kEventKeyUp, 48, 48},
	    {13, OSystem::kEventLButtonDown, OSystem::kEventLButtonUp, 0, 0},
	    {14, OSystem::kEventRButtonDown, OSystem::kEventRButtonUp, 0, 0},
	};
	for (const Case &c : cases) {
		ASSERT_EQ(InputMapper::kEvent, send(buttonEvent(c.button, true))) << c.button;
		EXPECT_EQ(c.downType, event.type) << c.button;
		EXPECT_TRUE(input.buttonDown(c.button));
		if (c.keycode) {
			EXPECT_EQ(c.keycode, event.kbd.keycode);
			EXPECT_EQ(c.ascii, event.kbd.ascii);
			EXPECT_EQ(0, event.kbd.flags);
		} else {
			EXPECT_EQ(100, event.mouse.x);
			EXPECT_EQ(100, event.mouse.y);
		}
		ASSERT_EQ(InputMapper::kEvent, send(buttonEvent(c.button, false)));
		EXPECT_EQ(c.upType, event.type);
		EXPECT_FALSE(input.buttonDown(c.button));
	}
}

// The release is dropped along with the press, so the game never sees one half of a pair.
TEST_F(InputMapperTest, ButtonsWithoutKeyGiveNoEvent) {
	for (int button : {10, 19, 25, 31, 32, 200, 255}) {
		EXPECT_EQ(InputMapper::kDropped, send(buttonEvent(button, true))) << button;
		EXPECT_EQ(InputMapper::kDropped, send(buttonEvent(button, false))) << button;
	}
}

TEST_F(InputMapperTest, HighButtonNumbersAreNotStored) {
	// Numbers past the table must not reach the button states.
	send(buttonEvent(255, true));
	send(buttonEvent(32, true));
	// Looking at the whole table also catches a number that was cut down to fit: the low five bits
	// of 255 are 31, and those of 32 are 0.
	for (int b = 0; b < Gp2x::kButtonCount; ++b)
		EXPECT_FALSE(input.buttonDown(b)) << b;
	EXPECT_FALSE(input.buttonDown(255));
}

// Button 10 gives no event of its own, but its state is kept and turns a press of button 18 from
// '0' into a quit. Only the press is changed: the release of 18 is still an ordinary key up,
// although no key down came before it.
TEST_F(InputMapperTest, QuitCombination) {
	send(buttonEvent(10, true));
	EXPECT_TRUE(input.buttonDown(10));
	ASSERT_EQ(InputMapper::kEvent, send(buttonEvent(18, true)));
	EXPECT_EQ(OSystem::kEventQuit, event.type);
	ASSERT_EQ(InputMapper::kEvent, send(buttonEvent(18, false)));
	EXPECT_EQ(OSystem::kEventKeyUp, event.type);
	EXPECT_EQ('0', event.kbd.keycode);
}

// The rows fix which combination wins when several could match. Ctrl+Q quits even with Alt held,
// so it must be tested before the Ctrl+Alt scaler keys, while Ctrl turns Alt+Return from the
// fullscreen switch into a scaler key. With Shift added, Alt+S and Ctrl+M are no longer hot keys
// and reach the game as plain keys.
TEST_F(InputMapperTest, KeyCombinations) {
	struct Case {
		SDLKey key;
		int mod;
		InputMapper::Result result;
		int type; // for kEvent
	} cases[] = {
	    {SDLK_RETURN, KMOD_LALT, InputMapper::kToggleFullscreen, 0},
	    {SDLK_KP_ENTER, KMOD_RALT, InputMapper::kToggleFullscreen, 0},
	    {SDLK_RETURN, KMOD_LALT | KMOD_LCTRL, InputMapper::kScalerHotkey, 0},
	    {SDLK_s, KMOD_LALT, InputMapper::kScreenshot, 0},
	    {SDLK_s, KMOD_LALT | KMOD_LSHIFT, InputMapper::kEvent, OSystem::kEventKeyDown},
	    {SDLK_m, KMOD_LCTRL, InputMapper::kToggleGrab, 0},
	    {SDLK_m, KMOD_LCTRL | KMOD_LSHIFT, InputMapper::kEvent, OSystem::kEventKeyDown},
	    {SDLK_q, KMOD_LCTRL, InputMapper::kEvent, OSystem::kEventQuit},
	    {SDLK_q, KMOD_LCTRL | KMOD_LSHIFT, InputMapper::kEvent, OSystem::kEventQuit},
	    {SDLK_q, KMOD_LCTRL | KMOD_LALT, InputMapper::kEvent, OSystem::kEventQuit},
	    {SDLK_a, KMOD_LCTRL | KMOD_LALT, InputMapper::kScalerHotkey, 0},
	    {SDLK_RETURN, KMOD_NONE, InputMapper::kEvent, OSystem::kEventKeyDown},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.result, send(keyEvent(SDL_KEYDOWN, c.key, c.mod))) << c.key << " " << c.mod;
		EXPECT_EQ(Gp2x::modifierFlags(c.mod), event.kbd.flags) << "flags are kept for consumed keys too";
		if (c.result == InputMapper::kEvent) {
			EXPECT_EQ(c.type, event.type) << c.key << " " << c.mod;
		}
		// The result only says that a scaler key was pressed; the caller needs the keycode to know
		// which one.
		if (c.result == InputMapper::kScalerHotkey) {
			EXPECT_EQ(c.key, event.kbd.keycode);
		}
	}
}

TEST_F(InputMapperTest, PlainKeysCarryKeycodeAndAscii) {
	ASSERT_EQ(InputMapper::kEvent, send(keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT, 'A')));
	EXPECT_EQ(OSystem::kEventKeyDown, event.type);
	EXPECT_EQ('a', event.kbd.keycode);
	EXPECT_EQ('A', event.kbd.ascii);
	EXPECT_EQ(OSystem::kKeyFlagShift, event.kbd.flags);

	// No character is given here, so ascii comes from the key alone: F2 is 283, and 283 + 33 =
	// 316.
	ASSERT_EQ(InputMapper::kEvent, send(keyEvent(SDL_KEYUP, SDLK_F2)));
	EXPECT_EQ(OSystem::kEventKeyUp, event.type);
	EXPECT_EQ(SDLK_F2, event.kbd.keycode);
	EXPECT_EQ(316, event.kbd.ascii);

	// The press of a Ctrl+Alt key is consumed as a scaler key, so its release must not reach the
	// game either.
	EXPECT_EQ(InputMapper::kDropped, send(keyEvent(SDL_KEYUP, SDLK_a, KMOD_LCTRL | KMOD_RALT)));
}

// The hook fills in the event and returns true to say that it has handled it. It would claim any
// key it is offered, so getting kScreenshot from the second call proves that Alt+S is decided
// before the hook is asked.
TEST_F(InputMapperTest, RemapHookComesBeforePlainKeys) {
	auto remap = [](void *, const SDL_Event &, OSystem::Event &ev) {
		ev.type = OSystem::kEventWheelUp;
		return true;
	};
	event = OSystem::Event();
	EXPECT_EQ(InputMapper::kEvent, input.translate(keyEvent(SDL_KEYDOWN, SDLK_x), kPlainGeometry, event, remap, nullptr));
	EXPECT_EQ(OSystem::kEventWheelUp, event.type);
	// The back end's own hot keys come first.
	EXPECT_EQ(InputMapper::kScreenshot, input.translate(keyEvent(SDL_KEYDOWN, SDLK_s, KMOD_LALT), kPlainGeometry, event, remap, nullptr));
}

// SDL 1.2 reports each notch of the wheel as a press and a release. Only the press becomes an
// event, otherwise one notch would count twice.
TEST_F(InputMapperTest, MouseButtonsAndWheel) {
	struct Case {
		bool pressed;
		int button;
		InputMapper::Result result;
		int type;
	} cases[] = {
	    {true, SDL_BUTTON_LEFT, InputMapper::kEvent, OSystem::kEventLButtonDown},
	    {false, SDL_BUTTON_LEFT, InputMapper::kEvent, OSystem::kEventLButtonUp},
	    {true, SDL_BUTTON_RIGHT, InputMapper::kEvent, OSystem::kEventRButtonDown},
	    {false, SDL_BUTTON_RIGHT, InputMapper::kEvent, OSystem::kEventRButtonUp},
	    {true, SDL_BUTTON_WHEELUP, InputMapper::kEvent, OSystem::kEventWheelUp},
	    {false, SDL_BUTTON_WHEELUP, InputMapper::kDropped, 0},
	    {true, SDL_BUTTON_WHEELDOWN, InputMapper::kEvent, OSystem::kEventWheelDown},
	    {false, SDL_BUTTON_WHEELDOWN, InputMapper::kDropped, 0},
	    {true, SDL_BUTTON_MIDDLE, InputMapper::kDropped, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.result, send(mouseButton(c.pressed, c.button, 30, 40))) << c.button;
		if (c.result == InputMapper::kEvent) {
			EXPECT_EQ(c.type, event.type);
			EXPECT_EQ(30, event.mouse.x);
			EXPECT_EQ(40, event.mouse.y);
		}
	}
}

// The aspect cases squeeze 240 display rows into 200 game rows: 239 * 200 / 240 = 199 after
// rounding down. A first value of 2 halves the position, 100, 50 to 50, 25; a second value of 2
// together with the third flag doubles it to 200, 100.
TEST(FillMouseEventTest, GeometryConversions) {
	struct Case {
		Gp2x::InputGeometry geo;
		int x, y, ex, ey;
	} cases[] = {
	    {{1, 1, false, false, 1, 0, 0}, 100, 239, 100, 239},
	    {{1, 1, false, true, 1, 0, 0}, 100, 239, 100, 199},
	    {{1, 1, false, true, 1, 0, 0}, 100, 0, 100, 0},
	    {{2, 1, false, false, 1, 0, 0}, 100, 50, 50, 25},
	    {{1, 2, true, false, 1, 0, 0}, 100, 50, 200, 100},
	};
	for (const Case &c : cases) {
		Gp2x::VirtualPointer p = {};
		OSystem::Event e;
		Gp2x::fillMouseEvent(e, c.x, c.y, p, c.geo);
		EXPECT_EQ(c.ex, e.mouse.x);
		EXPECT_EQ(c.ey, e.mouse.y);
		EXPECT_EQ(c.x, p.x); // the pointer keeps the display position
		EXPECT_EQ(c.y, p.y);
	}
}

// Holds the stick right and steps every 25 ms; returns the step sizes.
std::vector<int> holdRight(InputMapper &input, int steps, uint32 &now) {
	std::vector<int> moves;
	Gp2x::VirtualPointer &p = input.pointer();
	for (int i = 0; i < steps; ++i) {
		// The clock moves on by exactly the pointer's step delay before each call, so every call
		// is due. now is a reference, so a later call of this function carries on from the same
		// time.
		now += 25;
		int before = p.x;
		Gp2x::moveVirtualPointer(p, now);
		moves.push_back(p.x - before);
	}
	return moves;
}

TEST_F(InputMapperTest, HeldStickAccelerates) {
	Gp2x::VirtualPointer &p = input.pointer();
	// The wide range keeps the pointer off the edge, where the clamp would restart the
	// acceleration.
	p.x = 0;
	p.xMax = 10000;
	uint32 now = 1000;
	Gp2x::moveVirtualPointer(p, now); // the step before the press
	ASSERT_EQ(InputMapper::kEvent, send(buttonEvent(Gp2x::kStickRight, true)));
	EXPECT_EQ(OSystem::kEventMouseMove, event.type);
	// The sixteen steps come 0, 25, up to 375 ms into the hold: nine from 0 to 200 ms move 1, four
	// from 225 to 300 ms move 5, and the last three move 6, 7 and 8.
	std::vector<int> moves = holdRight(input, 16, now);
	// Held from t = 1025: one pixel per step up to 200 ms, then 5, then one more each step past 300 ms.
	std::vector<int> expected = {1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 5, 5, 6, 7, 8};
	EXPECT_EQ(expected, moves);

	send(buttonEvent(Gp2x::kStickRight, false));
	EXPECT_EQ(0, p.xSpeed);
	int x = p.x;
	holdRight(input, 3, now);
	EXPECT_EQ(x, p.x);
}

TEST_F(InputMapperTest, AtMostOneStepPerDelay) {
	Gp2x::VirtualPointer &p = input.pointer();
	send(buttonEvent(Gp2x::kStickRight, true));
	uint32 now = 5000;
	EXPECT_TRUE(Gp2x::moveVirtualPointer(p, now));
	// A refused call must not restart the delay. If it did, the call at now + 25 would come only 1
	// ms after the last one and be refused too. Two steps of one pixel are taken in all, from 100
	// to 102.
	EXPECT_FALSE(Gp2x::moveVirtualPointer(p, now + 10));
	EXPECT_FALSE(Gp2x::moveVirtualPointer(p, now + 24));
	EXPECT_TRUE(Gp2x::moveVirtualPointer(p, now + 25));
	EXPECT_EQ(102, p.x);
}

TEST_F(InputMapperTest, CardinalDirectionMasksDiagonals) {
	Gp2x::VirtualPointer &p = input.pointer();
	send(buttonEvent(Gp2x::kStickRight, true));
	send(buttonEvent(Gp2x::kStickUpRight, true));
	EXPECT_EQ(1, p.xSpeed);
	EXPECT_EQ(0, p.ySpeed);
	// Direction is worked out from all the buttons still held, not from the last event alone.
	// Letting go of right therefore brings back the diagonal that was pressed earlier, without a
	// new press.
	send(buttonEvent(Gp2x::kStickRight, false));
	EXPECT_EQ(1, p.xSpeed);
	EXPECT_EQ(-1, p.ySpeed); // the diagonal alone counts again
}

// Buttons 0 to 7 run anticlockwise from up, and y grows downwards, so up is -1. Each button is
// released before the next is pressed, since a held cardinal direction would mask its diagonals.
TEST_F(InputMapperTest, DirectionTable) {
	struct Case {
		int button, xSpeed, ySpeed;
	} cases[] = {{0, 0, -1}, {1, -1, -1}, {2, -1, 0}, {3, -1, 1}, {4, 0, 1}, {5, 1, 1}, {6, 1, 0}, {7, 1, -1}};
	for (const Case &c : cases) {
		send(buttonEvent(c.button, true));
		EXPECT_EQ(c.xSpeed, input.pointer().xSpeed) << c.button;
		EXPECT_EQ(c.ySpeed, input.pointer().ySpeed) << c.button;
		send(buttonEvent(c.button, false));
		EXPECT_EQ(0, input.pointer().xSpeed);
		EXPECT_EQ(0, input.pointer().ySpeed);
	}
}

TEST_F(InputMapperTest, EdgesClampAndRestartAcceleration) {
	Gp2x::VirtualPointer &p = input.pointer();
	p.x = 300;
	uint32 now = 0;
	send(buttonEvent(Gp2x::kStickRight, true));
	// From 300, nine steps of 1 and two of 5 land exactly on 319. The steps after that would
	// overshoot and are clamped, which also puts the speed back from 5 to 1.
	holdRight(input, 30, now);
	EXPECT_EQ(319, p.x);
	EXPECT_EQ(1, p.xSpeed);
	EXPECT_EQ(1, p.xHeld); // timing starts again at the next step
	for (int m : holdRight(input, 3, now))
		EXPECT_EQ(0, m);
	EXPECT_EQ(319, p.x);

	send(buttonEvent(Gp2x::kStickRight, false));
	p.x = 2;
	send(buttonEvent(Gp2x::kStickLeft, true));
	holdRight(input, 5, now);
	EXPECT_EQ(0, p.x);
	EXPECT_EQ(-1, p.xSpeed);
	send(buttonEvent(Gp2x::kStickLeft, false));

	p.y = 198;
	send(buttonEvent(Gp2x::kStickDown, true));
	// holdRight only runs the clock; the direction comes from the button held. Its return value
	// measures x alone, so the vertical move is checked through p.y.
	holdRight(input, 5, now);
	EXPECT_EQ(199, p.y);
}

TEST_F(InputMapperTest, AnalogueAxesSetSpeedWithoutAcceleration) {
	Gp2x::VirtualPointer &p = input.pointer();
	ASSERT_EQ(InputMapper::kEvent, send(axisEvent(0, 32767)));
	EXPECT_EQ(OSystem::kEventMouseMove, event.type);
	EXPECT_EQ(14, p.xSpeed);
	// A hold time of 0 keeps the acceleration off, so the speed stays as the axis set it.
	EXPECT_EQ(0, p.xHeld);
	send(axisEvent(1, -5200));
	EXPECT_EQ(-1, p.ySpeed);
	send(axisEvent(2, 32767)); // other axes change nothing
	EXPECT_EQ(14, p.xSpeed);
	uint32 now = 0;
	// Fourteen steps run past the 300 ms after which a held button would speed up, yet stay inside
	// the edge: 100 + 14 * 14 = 296, below 319.
	std::vector<int> moves = holdRight(input, 14, now);
	for (int m : moves)
		EXPECT_EQ(14, m);
	// 3000 lies in the dead zone, so a stick that comes back near its centre stops the pointer.
	send(axisEvent(0, 3000));
	EXPECT_EQ(0, p.xSpeed);
}

// A joystick button event carries no position, so the click takes the pointer's own, converted
// like that of a real mouse: 239 * 200 / 240 gives 199.
TEST_F(InputMapperTest, PointerEventsUseTheVirtualPointer) {
	input.pointer().x = 7;
	input.pointer().y = 239;
	const Gp2x::InputGeometry aspect = {1, 1, false, true, 1, 0, 0};
	ASSERT_EQ(InputMapper::kEvent, send(buttonEvent(13, true), aspect));
	EXPECT_EQ(7, event.mouse.x);
	EXPECT_EQ(199, event.mouse.y);
}

TEST_F(InputMapperTest, OtherEvents) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_QUIT;
	ASSERT_EQ(InputMapper::kEvent, send(e));
	EXPECT_EQ(OSystem::kEventQuit, event.type);
	e.type = SDL_VIDEOEXPOSE;
	EXPECT_EQ(InputMapper::kRedraw, send(e));
	e.type = SDL_ACTIVEEVENT;
	EXPECT_EQ(InputMapper::kDropped, send(e));
	e.type = SDL_MOUSEMOTION;
	e.motion.x = 12;
	e.motion.y = 34;
	// Mouse motion has a result of its own but fills in the event all the same. It also moves the
	// virtual pointer, so the stick carries on from where the mouse left it.
	ASSERT_EQ(InputMapper::kPointerMoved, send(e));
	EXPECT_EQ(OSystem::kEventMouseMove, event.type);
	EXPECT_EQ(12, event.mouse.x);
	EXPECT_EQ(34, input.pointer().y);
}

} // End of anonymous namespace
