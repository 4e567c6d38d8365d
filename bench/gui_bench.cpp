// GUI drawing on the SDL back end's overlay (dummy display): blendRect over the whole
// 320x240 overlay, fillRect, and drawString with Latin and Hangul text. tick_pct is the
// time of one call as a percentage of the GUI loop's 10 ms tick.
#include "backends/gp2x/sdl-create.h"
#include "graphics/korfont.h"
#include "gui/dialog.h"
#include "gui/newgui.h"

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

void BM_BlendRectOverlay(benchmark::State &state) {
	setUpOnce();
	whileGuiActive([&] {
		GUI::NewGui &gui = g_gui;
		const TickTimer timer;
		for (auto _ : state) {
			gui.blendRect(0, 0, 320, 240, gui._bgcolor, 3);
			benchmark::ClobberMemory();
		}
		timer.report(state);
	});
}
BENCHMARK(BM_BlendRectOverlay);

// The dialog background's blend over a game picture of many colours, as a dialog opens
// over a game; the picture is put back each time (a plain copy of the overlay).
void BM_BlendRectOverGamePicture(benchmark::State &state) {
	setUpOnce();
	whileGuiActive([&] {
		GUI::NewGui &gui = g_gui;
		OSystem *sys = OSystem::instance();
		std::vector<OverlayColor> picture(320 * 240);
		for (int i = 0; i < 320 * 240; ++i) {
			const int c = (i * 31 + i / 320) & 255; // a 256-colour game screen
			picture[i] = sys->RGBToColor((uint8)c, (uint8)(255 - c), (uint8)(c * 7));
		}
		Graphics::Surface s{};
		s.w = 320;
		s.h = 240;
		s.pitch = 320 * sizeof(OverlayColor);
		s.bytesPerPixel = sizeof(OverlayColor);
		s.pixels = picture.data();
		const TickTimer timer;
		for (auto _ : state) {
			gui.drawSurface(s, 0, 0);
			gui.blendRect(0, 0, 320, 240, gui._bgcolor, 3);
			benchmark::ClobberMemory();
		}
		timer.report(state);
	});
}
BENCHMARK(BM_BlendRectOverGamePicture);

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
	});
}
BENCHMARK(BM_FillRect)->Args({320, 240})->Args({72, 16});

void BM_DrawString(benchmark::State &state, const char *text) {
	setUpOnce();
	const Common::String str(text);
	whileGuiActive([&] {
		GUI::NewGui &gui = g_gui;
		const TickTimer timer;
		for (auto _ : state) {
			gui.drawString(str, 10, 100, 300, gui._textcolor, Graphics::kTextAlignLeft, 0, true);
			benchmark::ClobberMemory();
		}
		timer.report(state);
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
