// What the benchmark probes make of the back end's display surface and audio: whether it
// shows more than black, whether a picture differs from the one before, and how much of the
// audio is not silence.
#include "bench/probe_picture.h"
#include "bench/probe_sound.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A surface over bytes of its own, rows pitch bytes apart (padding past the width).
struct Surface {
	Surface(int w, int h, int bytesPerPixel, int pitch) : pixels((size_t)pitch * h) {
		surface = SDL_CreateRGBSurfaceFrom(pixels.data(), w, h, bytesPerPixel * 8, pitch, 0, 0, 0, 0);
	}
	~Surface() { SDL_FreeSurface(surface); }
	std::vector<unsigned char> pixels;
	SDL_Surface *surface;
};

TEST(ProbePictureTest, AnyLitByteOfThePictureShowsAndPaddingDoesNot) {
	struct Case {
		const char *what;
		int w, h, bytesPerPixel, pitch;
		int x, y; // the lit byte in its row, -1 for none
		bool shown;
	} cases[] = {
	    {"black", 320, 240, 2, 640, -1, 0, false},
	    {"first byte", 320, 240, 2, 640, 0, 0, true},
	    {"last byte", 320, 240, 2, 640, 639, 239, true},
	    {"middle", 320, 240, 2, 640, 333, 117, true},
	    {"row's tail past its last whole word", 13, 3, 1, 16, 12, 2, true},
	    {"every byte of a narrow row", 5, 2, 1, 8, 4, 1, true},
	    {"padding past the width", 13, 3, 1, 16, 13, 1, false},
	    {"padding of a wide surface", 320, 4, 2, 704, 700, 3, false},
	};
	for (const Case &c : cases) {
		Surface s(c.w, c.h, c.bytesPerPixel, c.pitch);
		ASSERT_TRUE(s.surface) << c.what;
		if (c.x >= 0)
			s.pixels[(size_t)c.y * c.pitch + c.x] = 0x20;
		EXPECT_EQ(c.shown, Probe::showsPicture(s.surface)) << c.what;
	}
}

TEST(ProbePictureTest, ASpriteMovedOnASampledRowChangesTheDigest) {
	Surface s(320, 240, 2, 640);
	const auto sprite = [&](int x) {
		std::fill(s.pixels.begin(), s.pixels.end(), 0);
		for (int y = 100; y < 116; y++)
			for (int b = 2 * x; b < 2 * (x + 16); b++)
				s.pixels[(size_t)y * 640 + b] = 0x7E;
		return Probe::pictureDigest(s.surface);
	};
	const uint64_t at40 = sprite(40);
	EXPECT_EQ(at40, sprite(40));
	EXPECT_NE(at40, sprite(41));
	EXPECT_NE(at40, sprite(36));
	// The same bytes in another place of the row.
	EXPECT_NE(sprite(0), sprite(4));
}

TEST(ProbeSoundTest, EveryByteThatIsNotSilenceCounts) {
	struct Case {
		const char *what;
		unsigned char silence;
		std::vector<unsigned char> bytes;
		long loud;
	} cases[] = {
	    {"signed silence", 0, std::vector<unsigned char>(64, 0), 0},
	    {"unsigned silence", 128, std::vector<unsigned char>(64, 128), 0},
	    {"zeros in unsigned audio", 128, std::vector<unsigned char>(16, 0), 16},
	    {"only the top bit", 0, {0x80, 0, 0, 0, 0, 0, 0, 0x80}, 2},
	    {"only the low bit", 0, {0, 1, 0, 1, 0, 1, 0, 1, 1}, 5},
	    {"one off unsigned silence", 128, {127, 129, 128, 128, 128, 128, 128, 128}, 2},
	    {"all bits", 0, std::vector<unsigned char>(24, 0xFF), 24},
	    {"a tail past the last word", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 1},
	    {"shorter than a word", 128, {1, 128, 255}, 2},
	    {"nothing", 0, {}, 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.loud, Probe::loudBytes(c.bytes.data(), (int)c.bytes.size(), c.silence)) << c.what;
}

TEST(ProbeSoundTest, RandomAudioCountsAsByteByByte) {
	std::mt19937 random(7);
	for (unsigned char silence : {0, 128}) {
		for (int n : {1, 7, 8, 9, 63, 4096}) {
			std::vector<unsigned char> bytes(n);
			long expected = 0;
			for (unsigned char &b : bytes) {
				// Half silence, so that words hold both.
				b = random() % 2 ? silence : (unsigned char)random();
				expected += b != silence;
			}
			EXPECT_EQ(expected, Probe::loudBytes(bytes.data(), n, silence)) << n << " bytes";
		}
	}
}

} // End of anonymous namespace
