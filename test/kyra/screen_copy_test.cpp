// Region copies against a model: colour 0 is left out, and a copy within one page reads the
// source as it was before the copy, whichever way the two overlap.
#include "kyra/screen.h"

#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

class ScreenCopyTest : public KyraTest::ScreenFixture {
protected:
	// Fills a page with colours of which about a third are 0, in runs, so that words of all
	// colours, of none and of some come up.
	void scribble(int n, std::mt19937 &rng) {
		uint8_t *p = page(n);
		for (int i = 0; i < 320 * 200;) {
			const int run = 1 + (int)(rng() % 13);
			const int kind = (int)(rng() % 3);
			for (int k = 0; k < run && i < 320 * 200; ++k, ++i)
				p[i] = kind == 0 ? 0 : (uint8_t)(1 + rng() % 255);
		}
	}
};

// The copy as the pages' contents say it must be, the source read whole first.
void modelCopy(const std::vector<uint8_t> &src, uint8_t *dst, int x1, int y1, int x2, int y2, int w, int h) {
	for (int j = 0; j < h; ++j) {
		for (int i = 0; i < w; ++i) {
			const int sx = x1 + i, sy = y1 + j, dx = x2 + i, dy = y2 + j;
			if (sx < 0 || sx >= 320 || sy < 0 || sy >= 200 || dx < 0 || dx >= 320 || dy < 0 || dy >= 200)
				continue;
			const uint8_t c = src[sy * 320 + sx];
			if (c)
				dst[dy * 320 + dx] = c;
		}
	}
}

TEST_F(ScreenCopyTest, RegionsMatchTheModel) {
	std::mt19937 rng(1234);
	// Pages 2 and 3 share a buffer, as do 4 and 5.
	const int pagePairs[][2] = {{2, 4}, {4, 4}, {2, 3}, {6, 2}};
	for (int round = 0; round < 600; ++round) {
		const int *pp = pagePairs[round % 4];
		const int srcPage = pp[0], dstPage = pp[1];
		scribble(srcPage, rng);
		if (page(dstPage) != page(srcPage))
			scribble(dstPage, rng);
		int x1, y1, x2, y2, w, h;
		if (round % 3 == 0) {
			// Overlapping within a row or a few rows, by a few bytes either way.
			x1 = (int)(rng() % 300);
			y1 = (int)(rng() % 190);
			x2 = x1 + (int)(rng() % 21) - 10;
			y2 = y1 + (int)(rng() % 5) - 2;
			w = 1 + (int)(rng() % 80);
			h = 1 + (int)(rng() % 12);
		} else {
			x1 = (int)(rng() % 360) - 20;
			y1 = (int)(rng() % 230) - 15;
			x2 = (int)(rng() % 360) - 20;
			y2 = (int)(rng() % 230) - 15;
			w = 1 + (int)(rng() % 330);
			h = 1 + (int)(rng() % 60);
		}
		const std::vector<uint8_t> src(page(srcPage), page(srcPage) + 320 * 200);
		std::vector<uint8_t> expected(page(dstPage), page(dstPage) + 320 * 200);
		modelCopy(src, expected.data(), x1, y1, x2, y2, w, h);
		_screen->copyRegion(x1, y1, x2, y2, w, h, srcPage, dstPage);
		ASSERT_EQ(memcmp(page(dstPage), expected.data(), expected.size()), 0)
		    << "round " << round << ": " << x1 << "," << y1 << " to " << x2 << "," << y2 << " " << w << "x" << h
		    << " page " << srcPage << " to " << dstPage;
	}
}

} // namespace
