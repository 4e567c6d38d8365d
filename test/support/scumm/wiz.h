// SCUMM test data: HE Wiz images (AWIZ and MULT) with their blocks, raw, two-byte and RLE
// pixels from an encoder of this builder's own, and RGBS costumes (PALS rooms are in image.h).
#ifndef TEST_SUPPORT_SCUMM_WIZ_H
#define TEST_SUPPORT_SCUMM_WIZ_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// Pixels row by row.
struct WizPicture {
	int w = 0, h = 0;
	std::vector<uint8_t> pixels;
	uint8_t at(int x, int y) const { return pixels[(size_t)y * w + x]; }
};

// A w x h picture whose pixel (x, y) is f(x, y).
template<typename F>
WizPicture wizPicture(int w, int h, F f) {
	WizPicture p;
	p.w = w;
	p.h = h;
	p.pixels.resize((size_t)w * h);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			p.pixels[(size_t)y * w + x] = (uint8_t)f(x, y);
	return p;
}

// Room-sized pictures for drawing speed and pinned draws. Spans: random spans of 4 to 63
// pixels, each of one colour, of noise or of the transparent colour, so that every code's kind
// and length is a surprise.
WizPicture wizSpanScene(int w, int h, int transparent, unsigned seed);
// A cartoon layer as the games draw them: flat-coloured, band-shaded shapes with dark outlines
// and softened edges over transparency, a ground of grass and a few detailed panels.
WizPicture wizCartoonScene(int w, int h, int transparent, unsigned seed);

// The Wiz run-length lines of a picture: equal neighbours become runs (skips for the
// transparent colour), the rest literals.
std::string wizRleLines(const WizPicture &pic, int transparent);
// One line's codes, without its count.
std::string wizRleRow(const std::vector<uint8_t> &row, int transparent);

// One state of an image; the blocks present are those asked for.
struct WizState {
	int compression = 0; // 0 raw, 1 RLE, 2 two bytes a pixel
	WizPicture picture;
	int transparent = 5;      // the RLE encoder's skip colour
	std::string wizdOverride; // the WIZD payload as given, when not empty
	int wizhWidth = -1, wizhHeight = -1; // the header's sizes when not -1
	bool rgbs = false;
	std::vector<uint8_t> palette; // 768 bytes; zeros when empty
	bool rmap = false;
	bool rmapMarked = false;      // the marker 01 23 45 67
	std::vector<uint8_t> remap;   // 256 bytes; identity when empty
	bool spot = false;
	int spotX = 0, spotY = 0;
	bool trns = false;
	bool xmap = false;
	std::vector<uint8_t> xmapTable; // 65536 bytes; a short one when smaller
};

// The sub-blocks of one state (WIZH, and what is asked, then WIZD).
std::string wizStateBlocks(const WizState &state);
// An "AWIZ" image of one state.
std::string awizImage(const WizState &state);
// A "MULT" image: DEFA holding defaults (whole blocks), then WRAP with OFFS and one AWIZ
// per state; OFFS entries count from the OFFS block.
std::string multImage(const std::vector<WizState> &states, const std::string &defaults = "");

// A palette whose colour i is (r(i), g(i), b(i)).
std::vector<uint8_t> wizPalette(uint8_t (*r)(int), uint8_t (*g)(int), uint8_t (*b)(int));
// An "AKOS" costume holding an "RGBS" palette.
std::string costumeWithRgbs(const std::vector<uint8_t> &palette);

} // End of namespace ScummTestData

#endif
