// Cut-scene colour conversion: one 640x480 YUV 4:2:0 frame into 16-bit overlay pixels.
#include "backends/gp2x/sdl-system.h"
#include "graphics/animation.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Times the conversion of synthetic YUV planes into a pixel buffer in ordinary memory. The player
// points the base class's overlay at its own vector, so plotYUV's output can be inspected after
// the loop. That vector must not be resized, or the overlay pointer would dangle.
class BenchPlayer : public Graphics::BaseAnimationState {
public:
	std::vector<OverlayColor> frame;
	BenchPlayer(OSystem *sys, int w, int h) : BaseAnimationState(nullptr, sys, w, h), frame(w * h) {
		_overlay = frame.data();
	}
	void drawYUV(int width, int height, byte *const *planes) override { plotYUV(width, height, planes); }
};

void BM_PlotYUV(benchmark::State &state) {
	// The final 0 keeps a driver already chosen in the environment; both must be set before
	// initBackend.
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	std::unique_ptr<OSystem_SDL> sys(new OSystem_SDL());
	sys->initBackend();
	sys->initSize(320, 200, 1);

	const int w = (int)state.range(0), h = (int)state.range(1);
	BenchPlayer player(sys.get(), 640, 480);
	player.buildLookup();
	// Chroma is halved both ways: a 640x480 frame has 320x240 cb and cr planes.
	std::vector<byte> y(w * h), cb((w / 2) * (h / 2)), cr((w / 2) * (h / 2));
	for (size_t i = 0; i < y.size(); i++)
		y[i] = (byte)(i * 7);
	for (size_t i = 0; i < cb.size(); i++) {
		cb[i] = (byte)(i * 3);
		cr[i] = (byte)(i * 5);
	}
	byte *planes[3] = {y.data(), cb.data(), cr.data()};
	for (auto _ : state) {
		player.drawYUV(w, h, planes);
		benchmark::DoNotOptimize(player.frame.data());
		benchmark::ClobberMemory();
	}
	// The vector starts zeroed, so nonzero bytes show plotting: 320x240 needs more than 38400.
	Bench::check(state, Bench::countOtherThan(player.frame.data(), player.frame.size() * sizeof(player.frame[0]), 0) > (size_t)w * h / 2,
	             "the frame was not plotted");
	state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_PlotYUV)->Args({640, 480})->Args({640, 400})->Args({320, 240});

} // End of anonymous namespace
