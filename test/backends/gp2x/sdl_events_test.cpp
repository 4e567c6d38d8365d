// Tests of pollEvent end to end: SDL events pushed into SDL's queue, a clock of the
// test's own, platform events and the back end's own hot keys out.
#include "backends/gp2x/sdl-system.h"

#include "backends/gp2x/gp2x-platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

class ClockedSystem : public OSystem_SDL {
public:
	uint32 now = 1000;
	uint32 getMillis() override { return now; }
};

class EventTest : public testing::Test {
protected:
	void SetUp() override {
		sys.reset(new ClockedSystem());
		sys->initBackend();
		sys->initSize(320, 200, 1);
		drain();
	}
	void TearDown() override {
		SDL_SetModState(KMOD_NONE);
		sys.reset();
	}
	void drain() {
		OSystem::Event e;
		while (sys->pollEvent(e)) {
		}
	}
	// stateNow: SDL's modifier state when the event is read, -1 for the event's own.
	void pushKey(SDLKey key, int mod, Uint16 unicode = 0, bool down = true, int stateNow = -1) {
		SDL_SetModState((SDLMod)(stateNow < 0 ? mod : stateNow));
		SDL_Event e;
		memset(&e, 0, sizeof(e));
		e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
		e.key.keysym.sym = key;
		e.key.keysym.mod = (SDLMod)mod;
		e.key.keysym.unicode = unicode;
		ASSERT_EQ(0, SDL_PushEvent(&e));
	}
	void pushButton(int button, bool down) {
		SDL_Event e;
		memset(&e, 0, sizeof(e));
		e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
		e.jbutton.button = (Uint8)button;
		ASSERT_EQ(0, SDL_PushEvent(&e));
	}
	void pushMotion(int x, int y) {
		SDL_Event e;
		memset(&e, 0, sizeof(e));
		e.type = SDL_MOUSEMOTION;
		e.motion.x = (Uint16)x;
		e.motion.y = (Uint16)y;
		ASSERT_EQ(0, SDL_PushEvent(&e));
	}

	std::unique_ptr<ClockedSystem> sys;
	OSystem::Event event;
};

TEST_F(EventTest, NothingWaiting) {
	EXPECT_FALSE(sys->pollEvent(event));
}

TEST_F(EventTest, KeysBecomeKeyEvents) {
	pushKey(SDLK_a, KMOD_LSHIFT, 'A');
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventKeyDown, event.type);
	EXPECT_EQ('a', event.kbd.keycode);
	EXPECT_EQ('A', event.kbd.ascii);
	EXPECT_EQ(OSystem::kKeyFlagShift, event.kbd.flags);
	pushKey(SDLK_a, KMOD_NONE, 0, false);
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventKeyUp, event.type);
	EXPECT_FALSE(sys->pollEvent(event));
}

TEST_F(EventTest, AltReturnTogglesFullScreenAndReportsTheChange) {
	ASSERT_TRUE(sys->getFeatureState(OSystem::kFeatureFullscreen));
	pushKey(SDLK_RETURN, KMOD_LALT);
	EXPECT_FALSE(sys->pollEvent(event)); // consumed; the change is reported next
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventScreenChanged, event.type);
	EXPECT_FALSE(sys->getFeatureState(OSystem::kFeatureFullscreen));

	pushKey(SDLK_RETURN, KMOD_LALT | KMOD_LCTRL);
	EXPECT_FALSE(sys->pollEvent(event));
	EXPECT_FALSE(sys->getFeatureState(OSystem::kFeatureFullscreen));
}

TEST_F(EventTest, ScalerHotKeys) {
	pushKey(SDLK_a, KMOD_LALT | KMOD_LCTRL);
	EXPECT_FALSE(sys->pollEvent(event));
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventScreenChanged, event.type);
	EXPECT_TRUE(sys->getFeatureState(OSystem::kFeatureAspectRatioCorrection));

	// Family 2 at scale 1 is the normal mode; one column up is mode 6, not offered here.
	pushKey(SDLK_2, KMOD_LALT | KMOD_LCTRL);
	EXPECT_FALSE(sys->pollEvent(event));
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventScreenChanged, event.type);
	testing::internal::CaptureStderr();
	pushKey(SDLK_PLUS, KMOD_LALT | KMOD_LCTRL);
	EXPECT_FALSE(sys->pollEvent(event));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("unknown gfx mode 6, using normal mode(0)"));
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventScreenChanged, event.type);
	EXPECT_EQ(0, sys->getGraphicsMode());
}

// A quick Ctrl+Q: Ctrl is up again by the time the event is read. The key's own
// modifiers count, and the other way round a modifier held only now counts for nothing.
TEST_F(EventTest, KeysCarryTheModifiersOfTheirOwnMoment) {
	struct Case {
		SDLKey key;
		int mod, stateNow;
		int type;
		byte flags;
	} cases[] = {
		{SDLK_q, KMOD_LCTRL, KMOD_NONE, OSystem::kEventQuit, OSystem::kKeyFlagCtrl},
		{SDLK_q, KMOD_NONE, KMOD_LCTRL, OSystem::kEventKeyDown, 0},
		{SDLK_a, KMOD_LSHIFT, KMOD_NONE, OSystem::kEventKeyDown, OSystem::kKeyFlagShift},
	};
	for (const Case &c : cases) {
		pushKey(c.key, c.mod, 0, true, c.stateNow);
		event = OSystem::Event();
		ASSERT_TRUE(sys->pollEvent(event)) << c.key << " " << c.mod;
		EXPECT_EQ(c.type, event.type) << c.key << " " << c.mod;
		EXPECT_EQ(c.flags, event.kbd.flags) << c.key << " " << c.mod;
		drain();
	}
}

TEST_F(EventTest, QuitEvents) {
	pushKey(SDLK_q, KMOD_LCTRL | KMOD_LSHIFT);
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventQuit, event.type);
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_QUIT;
	SDL_PushEvent(&e);
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventQuit, event.type);
}

TEST_F(EventTest, ScreenshotHotKey) {
	TestSupport::TempDir dir;
	char old[4096];
	ASSERT_TRUE(getcwd(old, sizeof(old)));
	ASSERT_EQ(0, chdir(dir.path().c_str()));
	sys->updateScreen();
	testing::internal::CaptureStdout();
	pushKey(SDLK_s, KMOD_RALT);
	EXPECT_FALSE(sys->pollEvent(event));
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ("Saved 'pellmar00000.bmp'\n", out);
	EXPECT_TRUE(dir.exists("pellmar00000.bmp"));
	ASSERT_EQ(0, chdir(old));
}

TEST_F(EventTest, MousePositionsAreGameRows) {
	sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
	drain();
	pushMotion(10, 239);
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventMouseMove, event.type);
	EXPECT_EQ(10, event.mouse.x);
	EXPECT_EQ(199, event.mouse.y);

	// A warp there comes back as the same game row.
	sys->warpMouse(20, 150);
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(20, event.mouse.x);
	EXPECT_EQ(150, event.mouse.y);
}

// A desktop mouse puts the pointer where the mouse is, in full screen as in a window: the
// back end asks SDL for absolute motion (on a desktop SDL would otherwise turn the hidden
// cursor and the full screen's grab into relative steps), and each motion is a move there.
TEST_F(EventTest, ADesktopMouseMovesThePointerWhereItIs) {
#if !PELLMAR_GP2X_HANDHELD
	ASSERT_NE(getenv("SDL_MOUSE_RELATIVE"), nullptr);
	EXPECT_STREQ(getenv("SDL_MOUSE_RELATIVE"), "0");
#endif
	for (bool fullscreen : {true, false}) {
		sys->setFeatureState(OSystem::kFeatureFullscreen, fullscreen);
		drain();
		EXPECT_EQ(fullscreen, sys->getFeatureState(OSystem::kFeatureFullscreen));
		pushMotion(123, 77);
		ASSERT_TRUE(sys->pollEvent(event));
		EXPECT_EQ(OSystem::kEventMouseMove, event.type);
		EXPECT_EQ(123, event.mouse.x) << fullscreen;
		EXPECT_EQ(77, event.mouse.y) << fullscreen;
		// It stays there: no steps of its own follow.
		sys->now += 100;
		EXPECT_FALSE(sys->pollEvent(event)) << fullscreen;
		SDL_Event click;
		memset(&click, 0, sizeof(click));
		click.type = SDL_MOUSEBUTTONDOWN;
		click.button.button = SDL_BUTTON_LEFT;
		click.button.x = 123;
		click.button.y = 77;
		ASSERT_EQ(0, SDL_PushEvent(&click));
		ASSERT_TRUE(sys->pollEvent(event));
		EXPECT_EQ(OSystem::kEventLButtonDown, event.type);
		EXPECT_EQ(123, event.mouse.x) << fullscreen;
		EXPECT_EQ(77, event.mouse.y) << fullscreen;
	}
}

TEST_F(EventTest, TheStickMovesThePointer) {
	sys->warpMouse(100, 100);
	drain();
	pushButton(Gp2x::kStickRight, true);
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventMouseMove, event.type);
	EXPECT_EQ(100, event.mouse.x);

	// Each step warps SDL's pointer, and the motion comes back as a pointer move.
	for (int step = 1; step <= 3; ++step) {
		sys->now += 25;
		ASSERT_TRUE(sys->pollEvent(event)) << step;
		EXPECT_EQ(OSystem::kEventMouseMove, event.type);
		EXPECT_EQ(100 + step, event.mouse.x);
		EXPECT_EQ(100, event.mouse.y);
	}
	// No time passed: no step.
	EXPECT_FALSE(sys->pollEvent(event));

	pushButton(Gp2x::kStickRight, false);
	ASSERT_TRUE(sys->pollEvent(event));
	sys->now += 25;
	EXPECT_FALSE(sys->pollEvent(event));

	pushButton(13, true);
	ASSERT_TRUE(sys->pollEvent(event));
	EXPECT_EQ(OSystem::kEventLButtonDown, event.type);
	EXPECT_EQ(103, event.mouse.x);
}

TEST_F(EventTest, ExposureRedrawsEverything) {
	sys->updateScreen();
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_VIDEOEXPOSE;
	SDL_PushEvent(&e);
	EXPECT_FALSE(sys->pollEvent(event));
	EXPECT_TRUE(sys->fullRedrawForced());
}

} // End of anonymous namespace
