// A real dialog on the SDL back end (dummy video driver): the pixels it leaves on the
// platform's overlay.
#include "backends/gp2x/sdl-create.h"
#include "common/debug.h"
#include "gui/console.h"
#include "gui/dialog.h"
#include "gui/newgui.h"
#include "gui/widget.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The process's platform object made for the SDL back end, started with a 320x240 screen.
// For a process of its own (a death test's).
OSystem *startSdl() {
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	OSystem::setCreateFunc(OSystem_SDL_create);
	OSystem *sys = OSystem::instance();
	sys->initBackend();
	sys->beginGFXTransaction();
	sys->initSize(320, 240, 1);
	sys->endGFXTransaction();
	return sys;
}

// Runs in a process of its own, so that the platform object and the GUI are made for
// the SDL back end. Returns the failures found, one a line.
std::string runDialogOnSdl() {
	OSystem *sys = startSdl();

	// A grey game screen under the dialog.
	const byte palette[8] = {0, 0, 0, 0, 160, 160, 160, 0};
	sys->setPalette(palette, 0, 2);
	std::vector<byte> game(320 * 240, 1);
	sys->copyRectToScreen(game.data(), 320, 0, 0, 320, 240);
	sys->updateScreen();

	std::string failures;
	auto expect = [&](bool ok, const std::string &what) {
		if (!ok)
			failures += what + "\n";
	};

	class SdlDialog : public GUI::Dialog {
	public:
		SdlDialog() : Dialog(40, 50, 240, 120) {}
		std::vector<OverlayColor> shot;
		int ticks = 0;
		void handleIdleTick() override {
			if (++ticks == 2) {
				shot.resize(320 * 240);
				OSystem::instance()->grabOverlay(shot.data(), 320);
				close();
			}
		}
	} dialog;
	new GUI::StaticTextWidget(&dialog, 10, 10, 220, 12, "Pellmar", Graphics::kTextAlignCenter);
	dialog.addButton(&dialog, 84, 90, "OK", GUI::kCloseCmd, 'o', GUI::kNormalWidgetSize);
	dialog.runModal();

	expect(dialog.shot.size() == 320u * 240u, "no overlay picture taken");
	if (!failures.empty())
		return failures;
	auto px = [&](int x, int y) { return dialog.shot[y * 320 + x]; };
	GUI::NewGui &gui = g_gui;
	uint8 r, g, b;

	sys->colorToRGB(px(10, 10), r, g, b);
	expect(r == 160 && g == 160 && b == 160, "outside the dialog the game screen shows");
	sys->colorToRGB(px(40 + 120, 50 + 60), r, g, b);
	expect(r == 40 && g == 40 && b == 40, "the dialog's background is the game screen blended with black");
	expect(px(40 + 10, 50) == gui._color && px(40, 50 + 10) == gui._color, "light top and left edges");
	expect(px(40 + 239, 50 + 10) == gui._shadowcolor && px(40 + 10, 50 + 119) == gui._shadowcolor,
	       "dark right and bottom edges");
	expect(px(40, 50) != gui._color, "cut corner");
	expect(px(40 + 84 + 10, 50 + 90) == gui._color, "the button's frame");
	expect(px(40 + 84 + 10, 50 + 90 + 3) == gui._bgcolor, "the button's cleared inside");

	int label = 0, button = 0;
	for (int y = 60; y < 72; y++)
		for (int x = 50; x < 270; x++)
			label += px(x, y) == gui._textcolor;
	for (int y = 140; y < 156; y++)
		for (int x = 124; x < 196; x++)
			button += px(x, y) == gui._textcolor;
	expect(label > 20, "the label's text");
	expect(button > 5, "the button's label");

	sys->quit(); // shuts SDL down and ends the process
	return failures;
}

TEST(SdlDialogTest, DialogDrawsOnTheBackEndsOverlay) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			const std::string failures = runDialogOnSdl();
			fprintf(stderr, "%s", failures.c_str());
			exit(failures.empty() ? 0 : 2);
		},
		testing::ExitedWithCode(0), "");
}

// An engine's error formatter opens its console to show the error, as the engines do; the
// player closes the window (SDL's quit event). The program ends as the error would have
// ended it: status 1, and the error's line on the error stream.
void formatAndOpenTheConsole(const char *message, char *out, size_t outSize) {
	snprintf(out, outSize, "(1:2:0x3): %s", message);
	SDL_Event quit;
	memset(&quit, 0, sizeof(quit));
	quit.type = SDL_QUIT;
	SDL_PushEvent(&quit);
	GUI::ConsoleDialog console(1.0f, 0.67f);
	console.runModal();
	fprintf(stderr, "the console was left\n");
}

TEST(SdlDialogTest, AFatalErrorWhoseConsoleIsClosedEndsWithItsLineAndStatusOne) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			startSdl();
			Common::setErrorFormatter(formatAndOpenTheConsole);
			error("Script %d went wrong", 7);
		},
		testing::ExitedWithCode(1), "^\\(1:2:0x3\\): Script 7 went wrong!\n$");
}

} // End of anonymous namespace
