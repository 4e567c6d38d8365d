// The exact pixels of whole and partial screen updates, pinned as hashes of the display:
// the conversion, the aspect stretch and the reduction may get faster, never different.
#include "backends/gp2x/sdl-system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sdl_frame_pin_test {

// FNV-1a over the display's rows (the pixels only, not the pitch's padding).
uint64 displayHash(SDL_Surface *s) {
	SDL_LockSurface(s);
	uint64 h = 14695981039346656037ull;
	for (int y = 0; y < s->h; ++y) {
		const byte *row = (const byte *)s->pixels + y * s->pitch;
		for (int i = 0; i < s->w * 2; ++i) {
			h ^= row[i];
			h *= 1099511628211ull;
		}
	}
	SDL_UnlockSurface(s);
	return h;
}

std::vector<byte> pattern(int w, int h, uint32 seed) {
	std::vector<byte> frame(w * h);
	for (int i = 0; i < w * h; ++i) {
		seed = seed * 1103515245 + 12345;
		// Runs of one colour next to noise, as game pictures have both.
		frame[i] = (i / 7) % 3 == 0 ? (byte)(i / w) : (byte)(seed >> 16);
	}
	return frame;
}

struct Step {
	int x, y, w, h;
	uint32 seed;
};

struct Case {
	const char *name;
	int width, height;
	bool aspect, overlay;
	int shake;
	std::vector<Step> steps;
	uint64 want;
};

uint64 run(const Case &c) {
	std::unique_ptr<OSystem_SDL> sys(new OSystem_SDL());
	sys->initBackend();
	sys->initSize(c.width, c.height, 1);
	byte palette[256 * 4];
	for (int i = 0; i < 256; ++i) {
		palette[i * 4] = (byte)(i * 5);
		palette[i * 4 + 1] = (byte)(255 - i);
		palette[i * 4 + 2] = (byte)(i * 67 + 3);
		palette[i * 4 + 3] = 0;
	}
	sys->setPalette(palette, 0, 256);
	if (c.aspect)
		sys->setFeatureState(OSystem::kFeatureAspectRatioCorrection, true);
	if (c.shake)
		sys->setShakePos(c.shake);
	if (c.overlay) {
		sys->showOverlay();
		const int w = sys->getOverlayWidth(), h = sys->getOverlayHeight();
		std::vector<OverlayColor> picture(w * h);
		for (int i = 0; i < w * h; ++i)
			picture[i] = (OverlayColor)(i * 2654435761u >> 13);
		sys->copyRectToOverlay(picture.data(), w, 0, 0, w, h);
	}
	for (const Step &s : c.steps) {
		std::vector<byte> frame = pattern(s.w, s.h, s.seed);
		sys->copyRectToScreen(frame.data(), s.w, s.x, s.y, s.w, s.h);
		sys->updateScreen();
	}
	return displayHash(sys->hwScreen());
}

TEST(FramePinTest, DisplayPixelsStayTheSame) {
	const std::vector<Step> full = {{0, 0, 320, 200, 1}};
	// A full frame, then odd-sized changes at odd places (tails shorter than any chunk).
	const std::vector<Step> partial = {{0, 0, 320, 200, 1}, {101, 73, 61, 47, 2}, {0, 199, 3, 1, 3}, {317, 0, 3, 200, 4}};
	const Case cases[] = {
	    {"full", 320, 200, false, false, 0, full, 0xbd69f7330a96099dull},
	    {"full aspect", 320, 200, true, false, 0, full, 0xe142219c0c169f9dull},
	    {"partial", 320, 200, false, false, 0, partial, 0x0010e96a9c918171ull},
	    {"partial aspect", 320, 200, true, false, 0, partial, 0xc77aa4ec70bf6e64ull},
	    {"shaken aspect", 320, 200, true, false, 3, partial, 0xffe4f459d48e06c4ull},
	    {"overlay aspect", 320, 200, true, true, 0, full, 0xb3f85b8617b8e505ull},
	    {"narrow game", 264, 192, false, false, 0, {{0, 0, 264, 192, 5}, {7, 9, 13, 5, 6}}, 0x4fd4aab8a2b6db8eull},
	    {"640x480 reduced", 640, 480, false, false, 0, {{0, 0, 640, 480, 7}, {33, 41, 99, 77, 8}}, 0xf8828cce71ddedabull},
	};
	for (const Case &c : cases) {
		const uint64 got = run(c);
		EXPECT_EQ(c.want, got) << c.name << ": 0x" << std::hex << got;
	}
}

} // namespace sdl_frame_pin_test
