// The older build's input translation, fed SDL events as the back end reads them.
#include "older-build/input-map.h"

#include <gtest/gtest.h>

#include <cstring>

namespace input_map_test {

using Gp2x::InputMapper;
using Result = Gp2x::InputMapper::Result;

// SDL_Event is a union whose members all begin with the type, so both assignments reach the same
// storage. Clearing it first keeps stack leftovers out of the fields a test does not set.
SDL_Event key(Uint8 type, int sym, int mod = 0) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = type;
	e.key.type = type;
	e.key.keysym.sym = (SDLKey)sym;
	e.key.keysym.mod = (SDLMod)mod;
	return e;
}

// The number is stored in eight bits, so cases must stay below 256; the highest used here is 200.
SDL_Event button(Uint8 type, int b) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = type;
	e.jbutton.type = type;
	e.jbutton.button = (Uint8)b;
	return e;
}

// SDL keeps axis values in 16 signed bits, so 32767 is the largest value a case can pass.
SDL_Event axis(int which, int value) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_JOYAXISMOTION;
	e.jaxis.axis = (Uint8)which;
	e.jaxis.value = (Sint16)value;
	return e;
}

class OlderInputMapTest : public testing::Test {
protected:
	// The pointer starts at (100, 50), inside its limits, so it can move either way; the joystick
	// test expects this position back in its mouse events.
	OlderInputMapTest() : _mapper(_base) {
		_geo = Gp2x::InputGeometry{1, 1, false, false, 0, 0, 0};
		Gp2x::VirtualPointer &p = _base.pointer();
		p.x = 100;
		p.y = 50;
		p.xMax = 319;
		p.yMax = 239;
	}
	// Clears the event before each translation, so a field the mapper leaves alone reads as zero
	// and not as the value from the event before.
	Result feed(const SDL_Event &sdl) {
		memset((void *)&_event, 0, sizeof(_event));
		return _mapper.translate(sdl, _geo, _event);
	}

	// Declared before _mapper, which is constructed from it; members are built in declaration
	// order. Both are examined by the tests: the pointer lives in _base, the translation goes
	// through _mapper.
	InputMapper _base;
	OlderBuild::InputMapper _mapper;
	Gp2x::InputGeometry _geo;
	OSystem::Event _event;
};

struct KeyCase {
	const char *name;
	int sym;
	int mod;
	Result result;
	int eventType; // when result is kEvent
	byte flags;
};

TEST_F(OlderInputMapTest, DesktopCombinationsAreTheBackEndsOwn) {
	// Left and right modifier keys must give the same flag, so some rows use KMOD_RALT or
	// KMOD_RCTRL. Shift decides for Alt+Enter, which becomes an ordinary key press with it, but
	// makes no difference to Ctrl+Q.
	const int kAlt = KMOD_LALT, kCtrl = KMOD_LCTRL, kShift = KMOD_LSHIFT;
	const KeyCase cases[] = {
		{"Alt+Enter", SDLK_RETURN, kAlt, InputMapper::kToggleFullscreen, 0, OSystem::kKeyFlagAlt},
		{"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, InputMapper::kToggleFullscreen, 0, OSystem::kKeyFlagAlt},
		{"Alt+Shift+Enter", SDLK_RETURN, kAlt | kShift, InputMapper::kEvent, OSystem::kEventKeyDown,
		 OSystem::kKeyFlagAlt | OSystem::kKeyFlagShift},
		{"Alt+S", 's', kAlt, InputMapper::kScreenshot, 0, OSystem::kKeyFlagAlt},
		{"Ctrl+M", 'm', kCtrl, InputMapper::kToggleGrab, 0, OSystem::kKeyFlagCtrl},
		{"Ctrl+Q", 'q', KMOD_RCTRL, InputMapper::kEvent, OSystem::kEventQuit, OSystem::kKeyFlagCtrl},
		{"Ctrl+Shift+Q", 'q', kCtrl | kShift, InputMapper::kEvent, OSystem::kEventQuit,
		 OSystem::kKeyFlagCtrl | OSystem::kKeyFlagShift},
		{"Ctrl+Alt+Q", 'q', kCtrl | kAlt, InputMapper::kEvent, OSystem::kEventQuit,
		 OSystem::kKeyFlagCtrl | OSystem::kKeyFlagAlt},
		{"Ctrl+Alt+X", 'x', kCtrl | kAlt, InputMapper::kScalerHotkey, 0,
		 OSystem::kKeyFlagCtrl | OSystem::kKeyFlagAlt},
		{"plain x", 'x', 0, InputMapper::kEvent, OSystem::kEventKeyDown, 0},
	};
	for (const KeyCase &c : cases) {
		EXPECT_EQ(feed(key(SDL_KEYDOWN, c.sym, c.mod)), c.result) << c.name;
		// Checked for consumed combinations too: the flags are filled in even when the result is
		// not an event.
		EXPECT_EQ(_event.kbd.flags, c.flags) << c.name;
		if (c.result == InputMapper::kEvent) {
			EXPECT_EQ(_event.type, c.eventType) << c.name;
		}
	}
	// A key after a consumed combination carries its own modifiers.
	feed(key(SDL_KEYDOWN, 's', kAlt));
	ASSERT_EQ(feed(key(SDL_KEYDOWN, 'b', kShift)), InputMapper::kEvent);
	EXPECT_EQ(_event.kbd.flags, OSystem::kKeyFlagShift);
	EXPECT_EQ(_event.kbd.ascii, 'B');
}

TEST_F(OlderInputMapTest, EveryKeyReleaseIsPassedOn) {
	// Pressed, this combination is the scaler hotkey and yields no event; its release is still an
	// ordinary key-up with both flags.
	ASSERT_EQ(feed(key(SDL_KEYUP, 'x', KMOD_LCTRL | KMOD_LALT)), InputMapper::kEvent);
	EXPECT_EQ(_event.type, OSystem::kEventKeyUp);
	EXPECT_EQ(_event.kbd.keycode, 'x');
	EXPECT_EQ(_event.kbd.flags, OSystem::kKeyFlagCtrl | OSystem::kKeyFlagAlt);
}

TEST_F(OlderInputMapTest, CursorKeysDriveThePointer) {
	Gp2x::VirtualPointer &p = _base.pointer();
	ASSERT_EQ(feed(key(SDL_KEYDOWN, SDLK_LEFT)), InputMapper::kEvent);
	EXPECT_EQ(_event.type, OSystem::kEventKeyDown);
	EXPECT_EQ(p.xSpeed, -1);
	EXPECT_EQ(p.xHeld, 1);
	// Right takes over while Left is still held. Releasing Left then finds a speed of 1, not its
	// own -1, and leaves it; only releasing Right brings the speed to 0.
	feed(key(SDL_KEYDOWN, SDLK_RIGHT));
	EXPECT_EQ(p.xSpeed, 1);
	// Left let go while moving right: it keeps moving right.
	ASSERT_EQ(feed(key(SDL_KEYUP, SDLK_LEFT)), InputMapper::kEvent);
	EXPECT_EQ(_event.type, OSystem::kEventKeyUp);
	EXPECT_EQ(p.xSpeed, 1);
	feed(key(SDL_KEYUP, SDLK_RIGHT));
	EXPECT_EQ(p.xSpeed, 0);
	EXPECT_EQ(p.xHeld, 0);

	feed(key(SDL_KEYDOWN, SDLK_UP));
	EXPECT_EQ(p.ySpeed, -1);
	feed(key(SDL_KEYUP, SDLK_DOWN));
	EXPECT_EQ(p.ySpeed, -1) << "Down does not stop an upward pointer";
	feed(key(SDL_KEYUP, SDLK_UP));
	EXPECT_EQ(p.ySpeed, 0);
	feed(key(SDL_KEYDOWN, SDLK_DOWN));
	EXPECT_EQ(p.ySpeed, 1);
	EXPECT_EQ(p.yHeld, 1);

	// A consumed combination on a cursor key moves nothing.
	feed(key(SDL_KEYUP, SDLK_DOWN));
	// Down was released just before, so the speed is 0 going in and a press of Up that got through
	// would show as -1.
	feed(key(SDL_KEYDOWN, SDLK_UP, KMOD_LCTRL | KMOD_LALT));
	EXPECT_EQ(p.ySpeed, 0);
}

TEST_F(OlderInputMapTest, JoystickAxesHaveADeadZone) {
	Gp2x::VirtualPointer &p = _base.pointer();
	// The speeds agree with taking 3200 off the size of the value and dividing by 2000 without
	// remainder: 9200 leaves 6000 and gives 3, 7199 leaves 3999 and gives 1, 32767 gives 14. The
	// sign is kept, and axis 2 drives nothing.
	const struct {
		int axis, value;
		int16 xSpeed, ySpeed;
	} cases[] = {
		{0, 32767, 14, 0}, {0, 3200, 0, 0}, {0, -9200, -3, 0}, {1, 7199, 0, 1}, {1, -3000, 0, 0}, {2, 30000, 0, 0},
	};
	for (const auto &c : cases) {
		// The pointer outlives each case, so a speed left from the one before would spoil those
		// that expect 0.
		p.xSpeed = p.ySpeed = 0;
		ASSERT_EQ(feed(axis(c.axis, c.value)), InputMapper::kEvent);
		EXPECT_EQ(_event.type, OSystem::kEventMouseMove);
		// An axis event sets speeds only; the position it reports is still the starting one.
		EXPECT_EQ(_event.mouse.x, 100);
		EXPECT_EQ(_event.mouse.y, 50);
		EXPECT_EQ(p.xSpeed, c.xSpeed) << c.axis << " " << c.value;
		EXPECT_EQ(p.ySpeed, c.ySpeed) << c.axis << " " << c.value;
	}
}

TEST_F(OlderInputMapTest, TheHandheldsButtons) {
	// A keycode of 0 means the button gives no key, and the keycode check is skipped.
	const struct {
		int button;
		int type;
		int keycode;
	} presses[] = {
		{8, OSystem::kEventKeyDown, SDLK_RETURN}, {9, OSystem::kEventKeyDown, SDLK_ESCAPE},
		{11, OSystem::kEventKeyDown, SDLK_F5},    {12, OSystem::kEventKeyDown, '.'},
		{13, OSystem::kEventLButtonDown, 0},      {14, OSystem::kEventRButtonDown, 0},
		{15, OSystem::kEventKeyDown, ' '},        {16, OSystem::kEventKeyDown, '+'},
		{17, OSystem::kEventKeyDown, '-'},        {18, OSystem::kEventKeyDown, '0'},
		{0, OSystem::kEventMouseMove, 0},         {6, OSystem::kEventMouseMove, 0},
	};
	for (const auto &c : presses) {
		ASSERT_EQ(feed(button(SDL_JOYBUTTONDOWN, c.button)), InputMapper::kEvent) << c.button;
		EXPECT_EQ(_event.type, c.type) << c.button;
		if (c.keycode) {
			EXPECT_EQ(_event.kbd.keycode, c.keycode) << c.button;
		}
		EXPECT_TRUE(_mapper.buttonDown(c.button));
		feed(button(SDL_JOYBUTTONUP, c.button));
		EXPECT_FALSE(_mapper.buttonDown(c.button));
	}
	// The event still holds the last release of the loop, button 6: a stick direction gives a
	// mouse move on release as well, with no key in it.
	EXPECT_EQ(_event.type, OSystem::kEventMouseMove);
	EXPECT_EQ(_event.kbd.keycode, 0);
	ASSERT_EQ(feed(button(SDL_JOYBUTTONUP, 11)), InputMapper::kEvent);
	EXPECT_EQ(_event.type, OSystem::kEventKeyUp);
	EXPECT_EQ(_event.kbd.keycode, SDLK_F5);
	EXPECT_EQ(_event.kbd.ascii, 319);

	// The stick's direction buttons set the pointer's speeds.
	feed(button(SDL_JOYBUTTONDOWN, Gp2x::kStickRight));
	EXPECT_EQ(_base.pointer().xSpeed, 1);
	feed(button(SDL_JOYBUTTONUP, Gp2x::kStickRight));
	EXPECT_EQ(_base.pointer().xSpeed, 0);

	// Button 10 is only the quit modifier: no key of its own.
	EXPECT_EQ(feed(button(SDL_JOYBUTTONDOWN, 10)), InputMapper::kDropped);
	EXPECT_TRUE(_mapper.buttonDown(10));
	// Button 18 alone is the '0' key, as in the table above; with 10 held its press means quit.
	// Its release stays a key-up of '0' even though 10 is still down.
	ASSERT_EQ(feed(button(SDL_JOYBUTTONDOWN, 18)), InputMapper::kEvent);
	EXPECT_EQ(_event.type, OSystem::kEventQuit);
	ASSERT_EQ(feed(button(SDL_JOYBUTTONUP, 18)), InputMapper::kEvent);
	EXPECT_EQ(_event.type, OSystem::kEventKeyUp);
	EXPECT_EQ(_event.kbd.keycode, '0');
	EXPECT_EQ(feed(button(SDL_JOYBUTTONUP, 10)), InputMapper::kDropped);

	// Past the handheld's buttons nothing is recorded.
	for (int b : {19, 31, 200}) {
		// Both mappers are asked, since a press recorded in either would count as a held button.
		EXPECT_EQ(feed(button(SDL_JOYBUTTONDOWN, b)), InputMapper::kDropped) << b;
		EXPECT_FALSE(_mapper.buttonDown(b)) << b;
		EXPECT_FALSE(_base.buttonDown(b)) << b;
	}
}

TEST_F(OlderInputMapTest, MouseAndWindowEvents) {
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_MOUSEBUTTONDOWN;
	e.button.button = SDL_BUTTON_WHEELDOWN;
	e.button.x = 10;
	e.button.y = 20;
	ASSERT_EQ(feed(e), InputMapper::kEvent);
	EXPECT_EQ(_event.type, OSystem::kEventWheelDown);
	EXPECT_EQ(_event.mouse.x, 10);
	// The middle button has no event of its own, so it is dropped.
	e.button.button = SDL_BUTTON_MIDDLE;
	EXPECT_EQ(feed(e), InputMapper::kDropped);
	e.type = SDL_MOUSEMOTION;
	e.motion.x = 30;
	e.motion.y = 40;
	// Motion has its own result, apart from kEvent, but the event still carries the coordinates.
	ASSERT_EQ(feed(e), InputMapper::kPointerMoved);
	EXPECT_EQ(_event.mouse.y, 40);
	e.type = SDL_QUIT;
	ASSERT_EQ(feed(e), InputMapper::kEvent);
	EXPECT_EQ(_event.type, OSystem::kEventQuit);
	e.type = SDL_VIDEOEXPOSE;
	EXPECT_EQ(feed(e), InputMapper::kRedraw);
}

TEST(OlderScalerKeysTest, RowsAndFactors) {
	// Digit keys pick a row one below their number: '4' picks row 3 and keypad 2 picks row 1. A
	// mode of -1 means nothing is to be switched, and the row then stays as it was.
	const struct {
		int key, scaleFactor, rowBefore;
		int mode, rowAfter;
	} cases[] = {
		{'9', 2, 2, -1, 2},          // outside the table: the row stays
		{'-', 1, 0, -1, 0},          // below 1x
		{'+', 2, 2, 9, 2},           // hq2x -> hq3x
		{SDLK_KP_PLUS, 3, 2, -1, 2}, // no 4x
		{'4', 3, 0, 3, 3},           // 2xsai has no 3x: 2x
		{SDLK_KP2, 2, 0, 6, 1},
		{'1', 1, 5, 0, 0},
	};
	for (const auto &c : cases) {
		// The call changes the row through its argument, so it works on a copy that is compared
		// afterwards.
		int row = c.rowBefore;
		EXPECT_EQ(Gp2x::scalerHotkeyMode(c.key, c.scaleFactor, row), c.mode) << c.key;
		EXPECT_EQ(row, c.rowAfter) << c.key;
	}
}

} // End of namespace input_map_test
