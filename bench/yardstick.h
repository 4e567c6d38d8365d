// The yardsticks the speed benchmarks print beside their own times, measured in the same
// run: SDL 1.2's own 8-to-16-bit palette blit of a 320x200 frame (what a frame update is
// weighed against), and memcpy and memset of a benchmark's bytes, for information.
#ifndef BENCH_YARDSTICK_H
#define BENCH_YARDSTICK_H

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace Yardstick {

// Nanoseconds per call of f: the median of seven timed batches.
template <class F>
double nanosPerCall(F f, int reps = 200) {
	double batches[7];
	for (double &b : batches) {
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < reps; ++i)
			f(i);
		b = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / reps;
	}
	std::sort(batches, batches + 7);
	return batches[3];
}

// Both buffers escape before and after each copy, and the source changes each time, so the
// compiler can neither drop the copy nor make it a fill of a known value.
inline double memcpyNanos(size_t n) {
	std::vector<unsigned char> a(n, 1), b(n, 2);
	return nanosPerCall([&](int i) {
		a[(size_t)i % n] = (unsigned char)i;
		benchmark::DoNotOptimize(a.data());
		memcpy(b.data(), a.data(), n);
		benchmark::DoNotOptimize(b.data());
		benchmark::ClobberMemory();
	});
}

inline double memsetNanos(size_t n) {
	std::vector<unsigned char> a(n, 1);
	return nanosPerCall([&](int i) {
		benchmark::DoNotOptimize(a.data());
		memset(a.data(), i & 0xFF, n);
		benchmark::DoNotOptimize(a.data());
		benchmark::ClobberMemory();
	});
}

// A 320x200 frame of 256 colours and a 16-bit 565 surface for SDL's blit.
struct SdlBlitFixture {
	SDL_Surface *src, *dst;
	SdlBlitFixture() {
		src = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 200, 8, 0, 0, 0, 0);
		dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 323, 203, 16, 0xF800, 0x07E0, 0x001F, 0);
		SDL_Color colors[256];
		for (int i = 0; i < 256; ++i) {
			colors[i].r = (Uint8)i;
			colors[i].g = (Uint8)(255 - i);
			colors[i].b = (Uint8)(i * 7);
			colors[i].unused = 0;
		}
		SDL_SetColors(src, colors, 0, 256);
		for (int y = 0; y < 200; ++y)
			for (int x = 0; x < 320; ++x) {
				const int i = y * 320 + x;
				((Uint8 *)src->pixels)[y * src->pitch + x] = (Uint8)(i * 31 + i / 320);
			}
	}
	~SdlBlitFixture() {
		SDL_FreeSurface(src);
		SDL_FreeSurface(dst);
	}
	void blit() {
		SDL_Rect from = {0, 0, 320, 200}, to = {1, 1, 0, 0};
		SDL_BlitSurface(src, &from, dst, &to);
		benchmark::DoNotOptimize(dst->pixels);
		benchmark::ClobberMemory();
	}
	// Whether the last blit wrote the frame's last pixel as SDL maps its colour.
	bool blitted() const {
		const Uint8 index = ((const Uint8 *)src->pixels)[199 * src->pitch + 319];
		const SDL_Color &c = src->format->palette->colors[index];
		const Uint16 got = ((const Uint16 *)((const Uint8 *)dst->pixels + 200 * dst->pitch))[320];
		return got == (Uint16)SDL_MapRGB(dst->format, c.r, c.g, c.b);
	}
};

inline double sdlBlitNanos() {
	SdlBlitFixture fx;
	return nanosPerCall([&](int) { fx.blit(); });
}

// Times a benchmark's loop from its making to report().
class LoopClock {
public:
	LoopClock() : _start(std::chrono::steady_clock::now()) {}
	double nanosPerIteration(const benchmark::State &state) const {
		const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - _start).count();
		return state.iterations() ? ns / (double)state.iterations() : 0;
	}

private:
	std::chrono::steady_clock::time_point _start;
};

// x_sdl: the loop's time per iteration over SDL's blit of a 320x200 frame; sdl_ns and,
// for information, memcpy_ns of memcpyBytes.
inline void report(benchmark::State &state, const LoopClock &clock, size_t memcpyBytes) {
	const double own = clock.nanosPerIteration(state);
	const double sdl = sdlBlitNanos();
	state.counters["sdl_ns"] = sdl;
	state.counters["x_sdl"] = own / sdl;
	state.counters["memcpy_ns"] = memcpyNanos(memcpyBytes);
}

} // End of namespace Yardstick

#endif
