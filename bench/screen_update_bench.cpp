// Screen update speed on SDL's dummy display: full and partial frames with and without
// aspect correction, the dirty-block checksums and the 8-to-16-bit conversion, each as
// a ratio to a plain memcpy of the bytes written (the conversion also to SDL's blit).
#include "backends/gp2x/pixel-convert.h"
#include "backends/gp2x/sdl-system.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double memcpyNanos(size_t n) {
	std::vector<uint8> a(n, 1), b(n, 2);
	double best = 1e30;
	for (int batch = 0; batch < 7; ++batch) {
		const int reps = 200;
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < reps; ++i) {
			memcpy(b.data(), a.data(), n);
			benchmark::DoNotOptimize(b.data());
			benchmark::ClobberMemory();
		}
		auto end = std::chrono::steady_clock::now();
		best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count() / reps);
	}
	return best;
}

// x_memcpy: the time of one iteration divided by that of the memcpy of bytes.
void reportRatio(benchmark::State &state, size_t bytes) {
	const double nanos = memcpyNanos(bytes);
	state.counters["memcpy_ns"] = nanos;
	state.counters["x_memcpy"] = benchmark::Counter(nanos * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::unique_ptr<OSystem_SDL> makeBackend(bool aspect, int width = 320, int height = 200) {
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	std::unique_ptr<OSystem_SDL> sys(new OSystem_SDL());
	sys->initBackend();
	sys->initSize(width, height, 1);
	byte palette[256 * 4];
	for (int i = 0; i < 256; ++i) {
		palette[i * 4] = (byte)i;
		palette[i * 4 + 1] = (byte)(255 - i);
		palette[i * 4 + 2] = (byte)(i * 7);
		palette[i * 4 + 3] = 0;
	}
	sys->setPalette(palette, 0, 256);
	if (aspect)
		sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
	sys->updateScreen();
	return sys;
}

std::vector<byte> makeFrame(int w, int h) {
	std::vector<byte> frame(w * h);
	for (size_t i = 0; i < frame.size(); ++i)
		frame[i] = (byte)(i * 31 + i / 320);
	return frame;
}

void BM_FullFrameUpdate(benchmark::State &state) {
	const bool aspect = state.range(0) != 0;
	std::unique_ptr<OSystem_SDL> sys = makeBackend(aspect);
	std::vector<byte> frame = makeFrame(320, 200);
	for (auto _ : state) {
		sys->copyRectToScreen(frame.data(), 320, 0, 0, 320, 200);
		sys->updateScreen();
	}
	reportRatio(state, aspect ? 320 * 240 * 2 : 320 * 200 * 2);
	state.SetLabel(aspect ? "aspect 320x200 -> 320x240" : "320x200");
}
BENCHMARK(BM_FullFrameUpdate)->Arg(0)->Arg(1);

// A 640x480 game shown whole, reduced by 2: copy, 2x2 averages straight from the indices.
void BM_LargeFrameUpdate(benchmark::State &state) {
	std::unique_ptr<OSystem_SDL> sys = makeBackend(false, 640, 480);
	std::vector<byte> frame = makeFrame(640, 480);
	for (auto _ : state) {
		sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
		sys->updateScreen();
	}
	reportRatio(state, 320 * 240 * 2);
	state.SetLabel("640x480 -> 320x240");
}
BENCHMARK(BM_LargeFrameUpdate);

void BM_PartialUpdate(benchmark::State &state) {
	const bool aspect = state.range(0) != 0;
	std::unique_ptr<OSystem_SDL> sys = makeBackend(aspect);
	std::vector<byte> frame = makeFrame(64, 50);
	for (auto _ : state) {
		sys->copyRectToScreen(frame.data(), 64, 100, 75, 64, 50);
		sys->updateScreen();
	}
	// Bytes written to the display: the widened, aligned rectangle (66 x 52 or 60 rows).
	reportRatio(state, aspect ? 66 * 63 * 2 : 66 * 52 * 2);
	state.SetLabel(aspect ? "aspect 64x50" : "64x50");
}
BENCHMARK(BM_PartialUpdate)->Arg(0)->Arg(1);

void BM_DirtyChecksums(benchmark::State &state) {
	std::unique_ptr<OSystem_SDL> sys = makeBackend(false);
	std::vector<uint32> store(320 * 200 / 4);
	byte *frame = (byte *)store.data();
	std::vector<byte> f = makeFrame(320, 200);
	memcpy(frame, f.data(), f.size());
	sys->setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
	sys->copyRectToScreen(frame, 320, 0, 0, 320, 200);
	sys->updateScreen();
	for (auto _ : state) {
		sys->addDirtyRgnAuto(frame);
		benchmark::ClobberMemory();
	}
	reportRatio(state, 320 * 200);
}
BENCHMARK(BM_DirtyChecksums);

struct ConversionFixture {
	SDL_Surface *src, *dst;
	Gp2x::PixelTable lut;
	ConversionFixture() {
		src = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 200, 8, 0, 0, 0, 0);
		dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 323, 203, 16, 0xF800, 0x07E0, 0x001F, 0);
		SDL_Color colors[256];
		for (int i = 0; i < 256; ++i) {
			colors[i].r = (Uint8)i;
			colors[i].g = (Uint8)(255 - i);
			colors[i].b = (Uint8)(i * 7);
			lut.set(i, (uint16)SDL_MapRGB(dst->format, colors[i].r, colors[i].g, colors[i].b));
		}
		SDL_SetColors(src, colors, 0, 256);
		std::vector<byte> f = makeFrame(320, 200);
		for (int y = 0; y < 200; ++y)
			memcpy((byte *)src->pixels + y * src->pitch, &f[y * 320], 320);
	}
	~ConversionFixture() {
		SDL_FreeSurface(src);
		SDL_FreeSurface(dst);
	}
};

void BM_Convert8To16(benchmark::State &state) {
	ConversionFixture fx;
	for (auto _ : state) {
		Gp2x::convert8To16((const byte *)fx.src->pixels, fx.src->pitch, (uint8 *)fx.dst->pixels + fx.dst->pitch + 2,
		                   fx.dst->pitch, 320, 200, fx.lut);
		benchmark::ClobberMemory();
	}
	reportRatio(state, 320 * 200 * 2);
}
BENCHMARK(BM_Convert8To16);

// SDL 1.2's own palette blit of the same frame, the conversion's yardstick.
void BM_SdlBlit8To16(benchmark::State &state) {
	ConversionFixture fx;
	for (auto _ : state) {
		SDL_Rect from = {0, 0, 320, 200}, to = {1, 1, 0, 0};
		SDL_BlitSurface(fx.src, &from, fx.dst, &to);
		benchmark::ClobberMemory();
	}
	reportRatio(state, 320 * 200 * 2);
}
BENCHMARK(BM_SdlBlit8To16);

} // End of anonymous namespace
