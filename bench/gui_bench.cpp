// GUI drawing on the SDL back end's overlay (dummy display): blendRect over the whole
// 320x240 overlay, fillRect, and drawString with Latin and Hangul text. tick_pct is the
// time of one call as a percentage of the GUI loop's 10 ms tick; the blends also give
// x_sdl, their time over SDL's blit of a 320x200 frame in the same run.
#include "backends/gp2x/sdl-create.h"
#include "graphics/korfont.h"
#include "gui/dialog.h"
#include "gui/newgui.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <vector>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The back end and a Korean font of 12x12 glyphs (about 40% ink), made once.
void setUpOnce() {
	static bool done = false;
	if (done)
		return;
	done = true;
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	OSystem::setCreateFunc(OSystem_SDL_create);
	OSystem *sys = OSystem::instance();
	sys->initBackend();
	sys->beginGFXTransaction();
	sys->initSize(320, 240, 1);
	sys->endGFXTransaction();

	char dir[] = "/tmp/pellmar-gui-bench-XXXXXX";
	if (!mkdtemp(dir))
		return;
	const std::string fontDir = std::string(dir) + "/font";
	const std::string path = fontDir + "/korean_g.fnt";
	if (mkdir(fontDir.c_str(), 0755) != 0)
		return;
	FILE *f = fopen(path.c_str(), "wb");
	if (!f)
		return;
	fputc(0, f);
	fputc(0, f);
	fputc(12, f);
	fputc(12, f);
	uint32 seed = 1;
	for (int i = 0; i < 2350 * 12 * 2; i++) {
		seed = seed * 1103515245 + 12345;
		fputc((seed >> 16) & (i & 1 ? 0xF0 : 0xFF) & 0x5B, f);
	}
	fclose(f);
	char cwd[4096];
	if (!getcwd(cwd, sizeof(cwd)) || chdir(dir) != 0)
		return;
	Graphics::loadKoreanGUIFont();
	if (chdir(cwd) != 0)
		return;
	unlink(path.c_str());
	rmdir(fontDir.c_str());
	rmdir(dir);
}

// Runs body while a dialog holds the GUI active (the drawing calls need the screen).
void whileGuiActive(const std::function<void()> &body) {
	class BenchDialog : public GUI::Dialog {
	public:
		std::function<void()> run;
		BenchDialog() : Dialog(0, 0, 320, 240) {}
		void handleIdleTick() override {
			run();
			close();
		}
	} dialog;
	dialog.run = body;
	dialog.runModal();
}

// Times the benchmark's loop itself, so the share of a tick is a plain number.
class TickTimer {
public:
	TickTimer() : _start(std::chrono::steady_clock::now()) {}
	void report(benchmark::State &state) const {
		const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - _start).count();
		if (state.iterations() > 0)
			state.counters["tick_pct"] = ns / (double)state.iterations() / 1e7 * 100.0;
	}

private:
	std::chrono::steady_clock::time_point _start;
};

// The overlay as the platform shows it, once the GUI's screen copy reached it.
std::vector<OverlayColor> shownOverlay() {
	g_gui.addDirtyRect(0, 0, 320, 240);
	std::vector<OverlayColor> shown(320 * 240);
	OSystem::instance()->grabOverlay(shown.data(), 320);
	return shown;
}

// After the timed loop: a pixel of a known colour comes out of one more blend as the blend
// of the two colours, so the loop blended a screen that was there.
bool blendsThePicture(GUI::NewGui &gui) {
	OSystem *sys = OSystem::instance();
	const OverlayColor red = sys->RGBToColor(250, 10, 10);
	gui.fillRect(0, 0, 1, 1, red);
	gui.blendRect(0, 0, 320, 240, gui._bgcolor, 3);
	uint8 r, g, b, br, bg, bb;
	sys->colorToRGB(gui._bgcolor, br, bg, bb);
	sys->colorToRGB(red, r, g, b);
	const OverlayColor want = sys->RGBToColor((uint8)((r + 3 * br) / 4), (uint8)((g + 3 * bg) / 4), (uint8)((b + 3 * bb) / 4));
	return shownOverlay()[0] == want;
}

// Pixels of the colour in rows y to y + h of the shown overlay.
int pixelsOf(OverlayColor colour, int y, int h) {
	const std::vector<OverlayColor> shown = shownOverlay();
	int n = 0;
	for (int i = y * 320; i < (y + h) * 320; ++i)
		n += shown[i] == colour;
	return n;
}

void BM_BlendRectOverlay(benchmark::State &state) {
	setUpOnce();
	whileGuiActive([&] {
		GUI::NewGui &gui = g_gui;
		const TickTimer timer;
		const Yardstick::LoopClock clock;
		for (auto _ : state) {
			gui.blendRect(0, 0, 320, 240, gui._bgcolor, 3);
			benchmark::ClobberMemory();
		}
		timer.report(state);
		Yardstick::report(state, clock, 320 * 240 * 2);
		if (!blendsThePicture(gui))
			state.SkipWithError("nothing was blended");
	});
}
BENCHMARK(BM_BlendRectOverlay);

// The dialog background's blend over a game picture of 256 colours, as a dialog opens over a
// game; the picture is put back each time (a plain copy of the overlay). Range 0: no two
// neighbours alike; 1: runs of one colour from 4 to 10 pixels long, of colours anywhere in
// the 16-bit range, as in a drawn picture.
void BM_BlendRectOverGamePicture(benchmark::State &state) {
	setUpOnce();
	const bool runs = state.range(0) != 0;
	whileGuiActive([&] {
		GUI::NewGui &gui = g_gui;
		OSystem *sys = OSystem::instance();
		OverlayColor palette[256];
		uint32 seed = 77;
		for (int c = 0; c < 256; ++c) {
			seed = seed * 1103515245 + 12345;
			palette[c] = runs ? (OverlayColor)(seed >> 12) : sys->RGBToColor((uint8)c, (uint8)(255 - c), (uint8)(c * 7));
		}
		std::vector<OverlayColor> picture(320 * 240);
		for (int i = 0; i < 320 * 240; ++i) {
			const uint32 h = (uint32)i * 2246822519u;
			picture[i] = palette[(runs ? i / 7 + ((h ^ h >> 13) & 3) : i * 31 + i / 320) & 255];
		}
		Graphics::Surface s{};
		s.w = 320;
		s.h = 240;
		s.pitch = 320 * sizeof(OverlayColor);
		s.bytesPerPixel = sizeof(OverlayColor);
		s.pixels = picture.data();
		const TickTimer timer;
		const Yardstick::LoopClock clock;
		for (auto _ : state) {
			gui.drawSurface(s, 0, 0);
			gui.blendRect(0, 0, 320, 240, gui._bgcolor, 3);
			benchmark::ClobberMemory();
		}
		timer.report(state);
		Yardstick::report(state, clock, 320 * 240 * 2);
		if (!blendsThePicture(gui))
			state.SkipWithError("nothing was blended");
	});
}
BENCHMARK(BM_BlendRectOverGamePicture)->Arg(0)->Arg(1);

void BM_FillRect(benchmark::State &state) {
	setUpOnce();
	const int w = (int)state.range(0), h = (int)state.range(1);
	whileGuiActive([&] {
		GUI::NewGui &gui = g_gui;
		const TickTimer timer;
		for (auto _ : state) {
			gui.fillRect(0, 0, w, h, gui._textcolor);
			benchmark::ClobberMemory();
		}
		timer.report(state);
		if (pixelsOf(gui._textcolor, 0, h) < w * h)
			state.SkipWithError("the rectangle was not filled");
	});
}
BENCHMARK(BM_FillRect)->Args({320, 240})->Args({72, 16});

void BM_DrawString(benchmark::State &state, const char *text) {
	setUpOnce();
	const Common::String str(text);
	if ((byte)text[0] >= 0x80 && !Graphics::getKoreanFontHeight()) {
		state.SkipWithError("the Korean font was not made");
		return;
	}
	whileGuiActive([&] {
		GUI::NewGui &gui = g_gui;
		gui.fillRect(0, 100, 320, 20, gui._bgcolor);
		const TickTimer timer;
		for (auto _ : state) {
			gui.drawString(str, 10, 100, 300, gui._textcolor, Graphics::kTextAlignLeft, 0, true);
			benchmark::ClobberMemory();
		}
		timer.report(state);
		// Glyphs of about 40% ink over at least ten characters' width.
		if (pixelsOf(gui._textcolor, 100, 20) < 100)
			state.SkipWithError("no text was drawn");
	});
	state.SetItemsProcessed(state.iterations() * str.size());
}
BENCHMARK_CAPTURE(BM_DrawString, latin, "The quick brown fox jumps over the dog");
// 한글 텍스트를 그립니다 (19 syllables): two bytes per Hangul character.
BENCHMARK_CAPTURE(BM_DrawString, hangul,
                  "\xC7\xD1\xB1\xDB \xC5\xD8\xBD\xBA\xC6\xAE\xB8\xA6 \xB1\xD7\xB8\xB3\xB4\xCF\xB4\xD9 "
                  "\xC7\xD1\xB1\xDB \xC5\xD8\xBD\xBA\xC6\xAE\xB8\xA6 \xB1\xD7\xB8\xB3");
BENCHMARK_CAPTURE(BM_DrawString, ellipsis,
                  "A label much too long for its widget, so that it is shortened with an ellipsis every time");

} // End of anonymous namespace
