// Kept costume images against the unscaled decoder they stand in for: pictures of every
// colour depth put down whole, mirrored and cut at each side; runs, colours, sizes and steps
// that change between draws; pictures that cannot be kept; more pictures than are kept.
#include "scumm/costume_images.h"

#include "support/scumm/akos.h"
#include "support/scumm/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScummTest {
namespace costume_images_test {

using namespace ScummTestData;

const int kW = 96, kH = 120;

struct Pic {
	int width, height, shr;
	std::string runs;
};

Pic pic(const std::vector<uint8_t> &pixels, int width, int height, int colourBits) {
	return {width, height, 8 - colourBits, encodeAkosCodec1(pixels, width, height, colourBits)};
}

// Colour numbers changing at every pixel with holes at the sides and across.
Pic onePixelRuns(int w, int h, int colourBits) {
	std::vector<uint8_t> p((size_t)w * h);
	const int colours = 1 << colourBits;
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			p[(size_t)y * w + x] = (uint8_t)((x < w / 6 || x >= w - w / 6 || (y / 6) % 4 == 3) ? 0 : 1 + (x + y) % (colours - 1));
	return pic(p, w, h, colourBits);
}

Pic figure() {
	const Picture f = figurePicture(16);
	return pic(f.pixels, f.width, f.height, 4);
}

// Runs longer than a byte's length field, holes of several columns, and one-pixel holes.
Pic longRuns() {
	std::vector<uint8_t> p(37 * 70);
	for (int y = 0; y < 70; y++)
		for (int x = 0; x < 37; x++)
			p[(size_t)y * 37 + x] = (x / 6) % 3 == 1 ? 0 : (x + y) % 11 == 0 ? 0 : (uint8_t)(1 + (x / 4) % 15);
	return pic(p, 37, 70, 4);
}

Scumm::CostumeRunColours colours(int shr) {
	Scumm::CostumeRunColours c;
	for (int k = 0; k < (256 >> shr); k++)
		c.set(k, (byte)(100 + k), nullptr);
	return c;
}

// Where and how much of a picture is drawn: column c at x + step * c of line y + row.
struct Place {
	const char *what;
	int x, y, step, columns, firstRow, endRow; // endRow 0: the picture's height
};

struct Target {
	std::vector<byte> pixels = std::vector<byte>((size_t)kW * kH);
	void clear() {
		for (size_t i = 0; i < pixels.size(); i++)
			pixels[i] = (byte)(i % 251);
	}
};

void decode(Target &t, const Pic &p, const Scumm::CostumeRunColours &c, const Place &at) {
	const int endRow = at.endRow ? at.endRow : p.height;
	const byte *src = (const byte *)p.runs.data();
	const Scumm::UnscaledCostumeColumns draw =
	    Scumm::unscaledCostumeColumns(p.shr, at.firstRow > 0 || endRow < p.height, false);
	draw(src, src + p.runs.size(), t.pixels.data(), at.x + (intptr_t)at.y * kW, kW, at.step, at.x, at.columns,
	     p.height, 0, 0, at.firstRow, endRow, nullptr, c);
}

// One draw through the images, the decoder drawing what they leave to it: true when the
// image was put down.
bool drawKept(Scumm::CostumeImages &images, Target &t, const Pic &p, const Scumm::CostumeRunColours &c,
              const Place &at) {
	const byte *src = (const byte *)p.runs.data();
	if (images.draw(src, src + p.runs.size(), p.shr, p.width, p.height, at.step, c, t.pixels.data(),
	                at.x + (intptr_t)at.y * kW, kW, at.columns, at.firstRow, at.endRow ? at.endRow : p.height))
		return true;
	decode(t, p, c, at);
	return false;
}

// Draws through the images and by the decoder alone, expecting the same pixels.
bool expectSameDraw(Scumm::CostumeImages &images, const Pic &p, const Scumm::CostumeRunColours &c, const Place &at) {
	Target kept, decoded;
	kept.clear();
	decoded.clear();
	decode(decoded, p, c, at);
	const bool put = drawKept(images, kept, p, c, at);
	EXPECT_TRUE(kept.pixels == decoded.pixels) << at.what << (put ? ", put down" : ", decoded");
	return put;
}

// Places of a picture of w x h on the target: whole, both steps, cut at each side (those that
// need more columns than it has left out).
std::vector<Place> placesOf(int w, int h) {
	const std::vector<Place> all = {
	    {"whole", 2, 2, 1, w, 0, 0},
	    {"mirrored", 2 + w - 1, 2, -1, w, 0, 0},
	    {"rows cut above", 2, -7, 1, w, 7, 0},
	    {"rows cut below", 2 + w - 1, kH - h + 5, -1, w, 0, h - 5},
	    {"columns cut left", 4, 3, -1, 5, 0, 0},
	    {"columns cut right", kW - 6, 3, 1, 6, 0, 0},
	    {"cut at every side", kW - 3, -2, 1, 3, 2, 0},
	    {"the last row", 0, 0, 1, w, h - 1, h},
	};
	std::vector<Place> places;
	for (const Place &p : all)
		if (p.columns <= w)
			places.push_back(p);
	return places;
}

TEST(CostumeImages, PicturesArePutDownAsTheDecoderDrawsThem) {
	struct Case {
		const char *what;
		Pic picture;
	};
	const Case cases[] = {
	    {"figure", figure()},
	    {"one-pixel runs, 16 colours", onePixelRuns(24, 48, 4)},
	    {"one-pixel runs, 32 colours", onePixelRuns(30, 40, 5)},
	    {"one-pixel runs, 64 colours", onePixelRuns(33, 29, 6)},
	    {"long runs", longRuns()},
	    {"one column", onePixelRuns(1, 60, 4)},
	    {"wide", onePixelRuns(90, 9, 4)},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.what);
		Scumm::CostumeImages images;
		const Scumm::CostumeRunColours c = colours(t.picture.shr);
		const std::vector<Place> places = placesOf(t.picture.width, t.picture.height);
		int put = 0, draws = 0;
		for (int round = 0; round < 2; round++)
			for (const Place &at : places) {
				put += expectSameDraw(images, t.picture, c, at);
				draws++;
			}
		// The first draw of each step only notes the picture.
		EXPECT_EQ(put, draws - 2);
	}
}

// Each change between draws of what decides the pixels: the picture drawn after it is not
// taken for the kept one, and both are drawn right after. Changes that decide nothing are.
TEST(CostumeImages, AChangeOfWhatDecidesThePixelsIsNotTakenForTheKeptPicture) {
	const Pic base = figure();
	struct Case {
		const char *what;
		void (*change)(Pic &p, Scumm::CostumeRunColours &c, Place &at);
		bool kept; // the changed picture put down from the kept image
	};
	const Case cases[] = {
	    {"a byte of the runs rewritten in place",
	     [](Pic &p, Scumm::CostumeRunColours &, Place &) { p.runs[p.runs.size() / 2] ^= 0x10; }, false},
	    {"a colour of the palette", [](Pic &, Scumm::CostumeRunColours &c, Place &) { c.set(7, 3, nullptr); }, false},
	    {"the other step",
	     [](Pic &p, Scumm::CostumeRunColours &, Place &at) {
		     at.step = -1;
		     at.x += p.width - 1;
	     },
	     false},
	    {"half the height, twice the width",
	     [](Pic &p, Scumm::CostumeRunColours &, Place &at) {
		     p.height /= 2;
		     p.width *= 2;
		     at.columns = p.width;
	     },
	     false},
	    {"fewer colour bits",
	     [](Pic &p, Scumm::CostumeRunColours &c, Place &) {
		     p.shr = 3;
		     c = colours(3);
	     },
	     false},
	    {"the colour of number 0, never drawn",
	     [](Pic &, Scumm::CostumeRunColours &c, Place &) { c.set(0, 3, nullptr); }, true},
	    {"bytes after the runs that cover the picture",
	     [](Pic &p, Scumm::CostumeRunColours &, Place &) { p.runs += "\x11\x22"; }, true},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.what);
		Scumm::CostumeImages images;
		Pic p = base;
		Scumm::CostumeRunColours c = colours(p.shr);
		Place at = {"before", 10, 20, 1, p.width, 0, 0};
		expectSameDraw(images, p, c, at);
		EXPECT_TRUE(expectSameDraw(images, p, c, at));
		const Pic before = p;
		const Scumm::CostumeRunColours coloursBefore = c;
		const Place placeBefore = at;
		t.change(p, c, at);
		at.what = "after";
		EXPECT_EQ(expectSameDraw(images, p, c, at), t.kept);
		expectSameDraw(images, p, c, at);
		EXPECT_TRUE(expectSameDraw(images, before, coloursBefore, placeBefore));
	}
}

TEST(CostumeImages, PicturesThatCannotBeKeptAreLeftToTheDecoder) {
	struct Case {
		const char *what;
		Pic picture;
		bool shaded;
	};
	Pic stops = figure();
	stops.runs.resize(stops.runs.size() - 3);
	const Case cases[] = {
	    {"a colour shaded", figure(), true},
	    {"runs that stop before the picture's end", stops, false},
	    {"more than 65536 pixels", onePixelRuns(kW, 700, 4), false},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.what);
		Scumm::CostumeImages images;
		Scumm::CostumeRunColours c = colours(t.picture.shr);
		static const byte shade[256] = {};
		if (t.shaded)
			c.set(5, 105, shade);
		const Place at = {"whole", 0, 0, 1, t.picture.width, 0, MIN(t.picture.height, kH)};
		for (int i = 0; i < 3; i++)
			EXPECT_FALSE(expectSameDraw(images, t.picture, c, at));
	}
	Scumm::CostumeImages images;
	Target t;
	EXPECT_FALSE(images.draw(nullptr, nullptr, 4, 10, 10, 1, colours(4), t.pixels.data(), 0, kW, 10, 0, 10));
	// Runs whose end lies before their start, as a damaged costume may give, draw nothing,
	// even where the runs are those of a kept picture.
	const Pic f = figure();
	const std::string bytes = std::string(8, '\0') + f.runs;
	const byte *runs = (const byte *)bytes.data() + 8;
	for (int i = 0; i < 2; i++)
		images.draw(runs, runs + f.runs.size(), f.shr, f.width, f.height, 1, colours(f.shr), t.pixels.data(), 0, kW,
		            f.width, 0, f.height);
	for (int i = 0; i < 2; i++)
		EXPECT_FALSE(images.draw(runs, runs - 4, f.shr, f.width, f.height, 1, colours(f.shr), t.pixels.data(), 0, kW,
		                         f.width, 0, f.height));
}

// Twenty pictures by turns, more than are kept: each draw as the decoder's.
TEST(CostumeImages, MorePicturesThanAreKeptAreDrawnRight) {
	std::vector<Pic> pictures;
	for (int i = 0; i < 20; i++)
		pictures.push_back(onePixelRuns(12 + i, 20 + i % 7, 4));
	Scumm::CostumeImages images;
	const Scumm::CostumeRunColours c = colours(4);
	int put = 0;
	for (int round = 0; round < 3; round++)
		for (const Pic &p : pictures)
			put += expectSameDraw(images, p, c, {"whole", 5, 5, 1, p.width, 0, 0});
	EXPECT_EQ(put, 0) << "twenty pictures by turns push each other out before they are seen again";
	// A few by turns are kept.
	for (int round = 0; round < 3; round++)
		for (int i = 0; i < 4; i++)
			put += expectSameDraw(images, pictures[i], c, {"whole", 5, 5, 1, pictures[i].width, 0, 0});
	EXPECT_EQ(put, 8);
}

} // namespace costume_images_test
} // End of namespace ScummTest
