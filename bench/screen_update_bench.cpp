// Screen update speed on SDL's dummy display: frames in which every pixel changed, typical
// game frames (a whole copy with a few moving sprites, by rows compared or by the dirty-block
// checksums), partial frames, an animated pointer, palette fades, the checksums and the 8-to-16-bit conversion alone, each beside
// SDL's own blit of a 320x200 frame measured in the same run (x_sdl).
#include "backends/gp2x/pixel-convert.h"
#include "backends/gp2x/sdl-system.h"
#include "common/scaler/scaler.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

byte gPalette[256 * 4];

std::unique_ptr<OSystem_SDL> makeBackend(bool aspect, int width = 320, int height = 200) {
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	std::unique_ptr<OSystem_SDL> sys(new OSystem_SDL());
	sys->initBackend();
	sys->initSize(width, height, 1);
	for (int i = 0; i < 256; ++i) {
		gPalette[i * 4] = (byte)i;
		gPalette[i * 4 + 1] = (byte)(255 - i);
		gPalette[i * 4 + 2] = (byte)(i * 7);
		gPalette[i * 4 + 3] = 0;
	}
	sys->setPalette(gPalette, 0, 256);
	if (aspect)
		sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
	sys->updateScreen();
	return sys;
}

std::vector<byte> makeFrame(int w, int h, int shift = 0) {
	std::vector<byte> frame(w * h);
	for (size_t i = 0; i < frame.size(); ++i)
		frame[i] = (byte)(i * 31 + i / 320 + shift);
	return frame;
}

uint16 displayPixel(OSystem_SDL &sys, int x, int row) {
	SDL_Surface *hw = sys.hwScreen();
	return ((const uint16 *)((const byte *)hw->pixels + row * hw->pitch))[x];
}

// Whether the display shows palette entry index at game pixel (x, y); y a multiple of 5, a
// row the stretch copies.
bool displayShows(OSystem_SDL &sys, int x, int y, byte index) {
	const int row = sys.getFeatureState(OSystem::kFeatureAspectRatioCorrection) ? realToAspect(y) : y;
	const byte *c = gPalette + index * 4;
	return displayPixel(sys, x, row) == (uint16)SDL_MapRGB(sys.hwScreen()->format, c[0], c[1], c[2]);
}

const char *aspectLabel(bool aspect) {
	return aspect ? "aspect 320x200 -> 320x240" : "320x200";
}

// Every pixel changes: two frames that differ in each byte, copied whole in turn (range 0:
// the stretch on; 1: the dirty-block checksums on, the frames then on a 4-byte boundary).
void BM_FullFrameUpdate(benchmark::State &state) {
	const bool aspect = state.range(0) != 0, autoDirty = state.range(1) != 0;
	std::unique_ptr<OSystem_SDL> sys = makeBackend(aspect);
	if (autoDirty)
		sys->setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
	std::vector<uint32> stores[2] = {std::vector<uint32>(320 * 200 / 4), std::vector<uint32>(320 * 200 / 4)};
	for (int i = 0; i < 2; ++i)
		memcpy(stores[i].data(), makeFrame(320, 200, i).data(), 320 * 200);
	const byte *frames[2] = {(const byte *)stores[0].data(), (const byte *)stores[1].data()};
	int n = 0;
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		n ^= 1;
		sys->copyRectToScreen(frames[n], 320, 0, 0, 320, 200);
		sys->updateScreen();
	}
	Yardstick::report(state, clock, aspect ? 320 * 240 * 2 : 320 * 200 * 2);
	if (!displayShows(*sys, 0, 0, frames[n][0]) || !displayShows(*sys, 319, 195, frames[n][195 * 320 + 319]))
		state.SkipWithError("the frame did not reach the display");
	state.SetLabel(std::string(aspectLabel(aspect)) + (autoDirty ? ", dirty blocks" : ""));
}
BENCHMARK(BM_FullFrameUpdate)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

// A typical game frame: the picture copied whole, in which a few 32x24 sprites moved by two
// pixels (range 1: their count; 0 is a frame with nothing new). The frame lies on a 4-byte
// boundary, as the checksums take it.
class Sprites {
public:
	explicit Sprites(int count) : _count(count), _store(320 * 200 / 4), _background(makeFrame(320, 200)) {
		memcpy(frame(), _background.data(), 320 * 200);
		for (int j = 0; j < 24; ++j)
			for (int i = 0; i < 32; ++i)
				_image[j * 32 + i] = (byte)(200 + (i + j) % 3);
	}
	const byte *next() {
		for (int s = 0; s < _count; ++s)
			paint(s, _step, true);
		++_step;
		for (int s = 0; s < _count; ++s)
			paint(s, _step, false);
		return frame();
	}
	// The last frame's sprites are where the display shows them.
	bool shown(OSystem_SDL &sys) {
		for (int s = 0; s < _count; ++s) {
			int x, y;
			place(s, _step, x, y);
			y = (y + 4) / 5 * 5;
			if (!displayShows(sys, x + 3, y, frame()[y * 320 + x + 3]))
				return false;
		}
		return true;
	}

private:
	byte *frame() { return (byte *)_store.data(); }
	static void place(int s, int step, int &x, int &y) {
		x = (40 + s * 90 + step * 2) % (320 - 32);
		y = (30 + s * 50 + step * 2) % (200 - 24);
	}
	void paint(int s, int step, bool erase) {
		int x, y;
		place(s, step, x, y);
		for (int j = 0; j < 24; ++j) {
			const int at = (y + j) * 320 + x;
			memcpy(frame() + at, erase ? &_background[at] : &_image[j * 32], 32);
		}
	}
	int _count, _step = 0;
	std::vector<uint32> _store;
	std::vector<byte> _background;
	byte _image[32 * 24];
};

void typicalFrames(benchmark::State &state, bool aspect, bool autoDirty) {
	const int count = (int)state.range(1);
	std::unique_ptr<OSystem_SDL> sys = makeBackend(aspect);
	if (autoDirty)
		sys->setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
	Sprites sprites(count);
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		sys->copyRectToScreen(sprites.next(), 320, 0, 0, 320, 200);
		sys->updateScreen();
	}
	Yardstick::report(state, clock, 320 * 200);
	if (!sprites.shown(*sys))
		state.SkipWithError("the sprites did not reach the display");
	state.SetLabel(aspectLabel(aspect));
}

void BM_TypicalFrameUpdate(benchmark::State &state) {
	typicalFrames(state, state.range(0) != 0, false);
}
BENCHMARK(BM_TypicalFrameUpdate)->Args({0, 0})->Args({0, 3})->Args({1, 0})->Args({1, 3})->Args({1, 8});

// The same frames with the dirty-block checksums on, as Simon, Saga and Gob have them.
void BM_AutoDirtyFrameUpdate(benchmark::State &state) {
	typicalFrames(state, state.range(0) != 0, true);
}
BENCHMARK(BM_AutoDirtyFrameUpdate)->Args({0, 0})->Args({0, 3})->Args({1, 3});

// A SCUMM room as its engine sends it: the strips (columns of eight pixels) each moving
// figure touched, in runs, over the figure's rows, and the verb area whole, of which one
// line of text changes (range 0: the number of figures). Most rows sent are as they were.
class StripRoom {
public:
	static const int kMaxFigures = 4;
	explicit StripRoom(int figures) : _figures(figures), _frame(makeFrame(320, 200)), _background(_frame) {
		for (int f = 0; f < kMaxFigures; ++f) {
			_images[f].resize(kFigureWidth * kFigureHeight);
			for (int j = 0; j < kFigureHeight; ++j)
				for (int i = 0; i < kFigureWidth; ++i)
					_images[f][j * kFigureWidth + i] = (byte)(100 + f * 20 + (i + j) % 7);
		}
	}
	// Draws the next frame into the room and sends what changed.
	void next(OSystem_SDL &sys) {
		for (int f = 0; f < _figures; ++f)
			paint(f, _step, true);
		++_step;
		for (int f = 0; f < _figures; ++f) {
			paint(f, _step, false);
			// The strips under the old place and the new one (left of it when it wrapped).
			const int was = place(f, _step - 1), is = place(f, _step);
			const int from = (was < is ? was : is) / 8 * 8, to = ((was > is ? was : is) + kFigureWidth + 7) / 8 * 8;
			sys.copyRectToScreen(&_frame[top(f) * 320 + from], 320, from, top(f), to - from, kFigureHeight);
		}
		// The verb area: one line of it changes every fourth frame.
		if (_step % 4 == 0)
			memset(&_frame[(kVerbTop + 20) * 320 + 16], (byte)_step, 96);
		sys.copyRectToScreen(&_frame[kVerbTop * 320], 320, 0, kVerbTop, 128, 200 - kVerbTop);
	}
	// The last frame's figures are where the display shows them.
	bool shown(OSystem_SDL &sys) const {
		for (int f = 0; f < _figures; ++f) {
			const int x = place(f, _step) + 3, y = top(f) + 10;
			if (!displayShows(sys, x, y, _frame[y * 320 + x]))
				return false;
		}
		return true;
	}

private:
	static const int kFigureWidth = 20, kFigureHeight = 110, kVerbTop = 144;
	static int place(int f, int step) { return (20 + f * 70 + step) % (320 - kFigureWidth - 8); }
	static int top(int f) { return 20 + f * 5; }
	// Row by row, as a game's drawing costs little beside the update.
	void paint(int f, int step, bool erase) {
		const int x = place(f, step);
		for (int j = 0; j < kFigureHeight; ++j) {
			const int at = (top(f) + j) * 320 + x;
			memcpy(&_frame[at], erase ? &_background[at] : &_images[f][j * kFigureWidth], kFigureWidth);
		}
	}
	int _figures, _step = 0;
	std::vector<byte> _frame, _background;
	std::vector<byte> _images[kMaxFigures];
};

// Range 1: the caches filled with other data before each frame, outside the time, as the
// sleep between a game's frames leaves them.
void BM_StripUpdate(benchmark::State &state) {
	const int figures = (int)state.range(0);
	const bool cold = state.range(1) != 0;
	if (figures > StripRoom::kMaxFigures) {
		state.SkipWithError("too many figures");
		return;
	}
	std::unique_ptr<OSystem_SDL> sys = makeBackend(false);
	const std::vector<byte> frame = makeFrame(320, 200);
	sys->copyRectToScreen(frame.data(), 320, 0, 0, 320, 200);
	sys->updateScreen();
	StripRoom room(figures);
	std::vector<byte> other(cold ? 8 << 20 : 0);
	byte fill = 0;
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		if (cold) {
			state.PauseTiming();
			memset(other.data(), ++fill, other.size());
			benchmark::ClobberMemory();
			state.ResumeTiming();
		}
		room.next(*sys);
		sys->updateScreen();
	}
	if (cold) {
		// The loop's clock counts the filling too: the framework's time of the frames alone.
		const double sdl = Yardstick::sdlBlitNanos();
		state.counters["sdl_ns"] = sdl;
		state.counters["x_sdl"] =
		    benchmark::Counter(sdl * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
		state.counters["memcpy_ns"] = Yardstick::memcpyNanos(320 * 200);
	} else {
		Yardstick::report(state, clock, 320 * 200);
	}
	if (!room.shown(*sys))
		state.SkipWithError("the figures did not reach the display");
	state.SetLabel(cold ? "320x200 strips, cold caches" : "320x200 strips");
}
BENCHMARK(BM_StripUpdate)->Args({1, 0})->Args({4, 0})->Args({4, 1});

// A 640x480 game shown whole, reduced by 2: copy, 2x2 averages straight from the indices.
void BM_LargeFrameUpdate(benchmark::State &state) {
	std::unique_ptr<OSystem_SDL> sys = makeBackend(false, 640, 480);
	const std::vector<byte> frames[2] = {makeFrame(640, 480), makeFrame(640, 480, 1)};
	int n = 0;
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		n ^= 1;
		sys->copyRectToScreen(frames[n].data(), 640, 0, 0, 640, 480);
		sys->updateScreen();
	}
	Yardstick::report(state, clock, 320 * 240 * 2);
	// The other frame changes what the display shows.
	const uint16 before = displayPixel(*sys, 0, 0);
	sys->copyRectToScreen(frames[n ^ 1].data(), 640, 0, 0, 640, 480);
	sys->updateScreen();
	if (displayPixel(*sys, 0, 0) == before)
		state.SkipWithError("the frame did not reach the display");
	state.SetLabel("640x480 -> 320x240");
}
BENCHMARK(BM_LargeFrameUpdate);

void BM_PartialUpdate(benchmark::State &state) {
	const bool aspect = state.range(0) != 0;
	std::unique_ptr<OSystem_SDL> sys = makeBackend(aspect);
	const std::vector<byte> frames[2] = {makeFrame(64, 50), makeFrame(64, 50, 1)};
	int n = 0;
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		n ^= 1;
		sys->copyRectToScreen(frames[n].data(), 64, 100, 75, 64, 50);
		sys->updateScreen();
	}
	// Bytes written to the display: the widened, aligned rectangle (66 x 52 or 60 rows).
	Yardstick::report(state, clock, aspect ? 66 * 63 * 2 : 66 * 52 * 2);
	if (!displayShows(*sys, 100, 75, frames[n][0]))
		state.SkipWithError("the rectangle did not reach the display");
	state.SetLabel(aspect ? "aspect 64x50" : "64x50");
}
BENCHMARK(BM_PartialUpdate)->Arg(0)->Arg(1);

// Updates with nothing changed under a shown cursor, as an idle loop makes them (range 0:
// the stretch on).
void BM_IdleUpdateWithCursor(benchmark::State &state) {
	const bool aspect = state.range(0) != 0;
	std::unique_ptr<OSystem_SDL> sys = makeBackend(aspect);
	const std::vector<byte> frame = makeFrame(320, 200);
	sys->copyRectToScreen(frame.data(), 320, 0, 0, 320, 200);
	std::vector<byte> cursor(16 * 16, 9);
	sys->setMouseCursor(cursor.data(), 16, 16, 0, 0, 255, 1);
	sys->showMouse(true);
	sys->warpMouse(100, 100);
	sys->updateScreen();
	const Yardstick::LoopClock clock;
	for (auto _ : state)
		sys->updateScreen();
	Yardstick::report(state, clock, 16 * 16);
	if (!displayShows(*sys, 105, 105, 9))
		state.SkipWithError("the cursor is not on the display");
	state.SetLabel(aspectLabel(aspect));
}
BENCHMARK(BM_IdleUpdateWithCursor)->Arg(0)->Arg(1);

// An animated pointer over a still 640x480 game: two 40 x 40 frames in turn, each set
// and shown by an update, as Sword 2 steps its pointer.
void BM_AnimatedPointerUpdate(benchmark::State &state) {
	std::unique_ptr<OSystem_SDL> sys = makeBackend(false, 640, 480);
	const std::vector<byte> frame = makeFrame(640, 480);
	sys->copyRectToScreen(frame.data(), 640, 0, 0, 640, 480);
	std::vector<byte> pointers[2] = {std::vector<byte>(40 * 40, 255), std::vector<byte>(40 * 40, 255)};
	for (int y = 0; y < 40; ++y)
		for (int x = 0; x < 40; ++x)
			if (x <= y)
				pointers[(x + y) % 2][y * 40 + x] = (byte)(9 + (x + y) / 2 % 2);
	sys->showMouse(true);
	sys->warpMouse(300, 200);
	int n = 0;
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		n ^= 1;
		sys->setMouseCursor(pointers[n].data(), 40, 40, 0, 0, 255, 1);
		sys->updateScreen();
	}
	Yardstick::report(state, clock, 20 * 20 * 2);
	// The pointer shows on the display until it is hidden.
	const uint16 shown = displayPixel(*sys, 150 + 2, 100 + 15);
	sys->showMouse(false);
	if (displayPixel(*sys, 150 + 2, 100 + 15) == shown)
		state.SkipWithError("the pointer did not reach the display");
	state.SetLabel("640x480 -> 320x240");
}
BENCHMARK(BM_AnimatedPointerUpdate);

// A palette fade over a still game: each step sets all 256 colours and updates, and the
// colours alternate between two sets that draw the same 16-bit pixels, as the steps of a
// slow fade often do (range 0: 320x200; 1: 640x480 reduced).
void BM_PaletteFadeUpdate(benchmark::State &state) {
	const bool large = state.range(0) != 0;
	const int w = large ? 640 : 320, h = large ? 480 : 200;
	std::unique_ptr<OSystem_SDL> sys = makeBackend(false, w, h);
	const std::vector<byte> frame = makeFrame(w, h);
	sys->copyRectToScreen(frame.data(), w, 0, 0, w, h);
	sys->updateScreen();
	byte steps[2][256 * 4];
	memcpy(steps[0], gPalette, sizeof(steps[0]));
	for (int i = 0; i < 256 * 4; ++i)
		steps[1][i] = (byte)(gPalette[i] ^ 1);
	int n = 0;
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		n ^= 1;
		sys->setPalette(steps[n], 0, 256);
		sys->updateScreen();
	}
	Yardstick::report(state, clock, 256 * 4);
	byte got[256 * 4];
	sys->grabPalette(got, 0, 256);
	if (got[0] != steps[n][0] || got[4 * 255 + 2] != steps[n][4 * 255 + 2])
		state.SkipWithError("the palette was not set");
	if (!large && !displayShows(*sys, 7, 5, frame[5 * 320 + 7]))
		state.SkipWithError("the display does not show the game");
	state.SetLabel(large ? "640x480 -> 320x240" : "320x200");
}
BENCHMARK(BM_PaletteFadeUpdate)->Arg(0)->Arg(1);

// The checksums of one frame alone.
class ChecksumSystem : public OSystem_SDL {
public:
	const uint32 *checksums() const { return _blockChecksums; }
};

void BM_DirtyChecksums(benchmark::State &state) {
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	ChecksumSystem sys;
	sys.initBackend();
	sys.initSize(320, 200, 1);
	std::vector<uint32> store(320 * 200 / 4);
	byte *frame = (byte *)store.data();
	std::vector<byte> f = makeFrame(320, 200);
	memcpy(frame, f.data(), f.size());
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		sys.makeChecksums(frame);
		benchmark::ClobberMemory();
	}
	Yardstick::report(state, clock, 320 * 200);
	// The last block's sum is never the 1 of an empty sum.
	if (sys.checksums()[40 * 25 - 1] == 0)
		state.SkipWithError("no checksums made");
}
BENCHMARK(BM_DirtyChecksums);

// The conversion alone, by the path the build chose (range 0) and by the plain one (1).
void BM_Convert8To16(benchmark::State &state) {
	const bool plain = state.range(0) != 0;
	Yardstick::SdlBlitFixture fx;
	Gp2x::PixelTable lut;
	for (int i = 0; i < 256; ++i) {
		const SDL_Color &c = fx.src->format->palette->colors[i];
		lut.set(i, (uint16)SDL_MapRGB(fx.dst->format, c.r, c.g, c.b));
	}
	auto convert = plain ? Gp2x::convert8To16Plain : Gp2x::convert8To16;
	uint8 *dst = (uint8 *)fx.dst->pixels + fx.dst->pitch + 2;
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		convert((const byte *)fx.src->pixels, fx.src->pitch, dst, fx.dst->pitch, 320, 200, lut);
		benchmark::ClobberMemory();
	}
	Yardstick::report(state, clock, 320 * 200 * 2);
	if (!fx.blitted())
		state.SkipWithError("the conversion wrote other pixels than SDL's blit");
	state.SetLabel(plain ? "plain" : Gp2x::convert8To16Path());
}
BENCHMARK(BM_Convert8To16)->Arg(0)->Arg(1);

// SDL 1.2's own palette blit of the same frame, the yardstick itself (x_sdl near 1).
void BM_SdlBlit8To16(benchmark::State &state) {
	Yardstick::SdlBlitFixture fx;
	const Yardstick::LoopClock clock;
	for (auto _ : state)
		fx.blit();
	Yardstick::report(state, clock, 320 * 200 * 2);
	if (!fx.blitted())
		state.SkipWithError("SDL's blit wrote nothing");
}
BENCHMARK(BM_SdlBlit8To16);

} // End of anonymous namespace
