// HE Wiz images: the RLE encoder's bytes, decoding with clipping and broken data, raw copies,
// block lookup in AWIZ and MULT images, drawing into memory, images and the screen, the draw
// queue, captures and complex requests.
#include "common/endian.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"
#include "support/scumm/wiz.h"

#include "wiz_fixture.h"

#include <cstdlib>
#include <cstring>
#include <random>

namespace ScummTest {
namespace wiz_he_test {

using namespace ScummTestData;
using Scumm::Wiz;

// Checks Wiz images in two parts. The codec tests need no game: they pack pictures, draw them into
// plain buffers and compare the result with hand-written bytes, with referenceDraw or with pinned
// hashes. The WizImages tests call start(), store images in slots and draw them into memory, into
// other images or onto the main screen, reading back the buffers. Buffers are filled beforehand
// with values that tell a drawn pixel from an untouched one, so writes outside the expected area
// show up too.
std::vector<uint8_t> bytes(const std::string &s) {
	return std::vector<uint8_t>(s.begin(), s.end());
}

// Each byte takes two digits and a space, the last one included, so an expected text written by
// hand must end in a space as well. Comparing text makes a failure readable as code bytes.
std::string hexOf(const std::vector<uint8_t> &v) {
	std::string out;
	char b[4];
	for (uint8_t c : v) {
		snprintf(b, sizeof(b), "%02X ", c);
		out += b;
	}
	return out;
}

std::string rectText(const Common::Rect &r) {
	return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
	       std::to_string(r.bottom);
}

// A picture drawn the plain way: transparent pixels leave dst alone.
void referenceDraw(std::vector<uint8_t> &dst, int dstw, int dsth, const WizPicture &pic, int x, int y,
                   const Common::Rect &clip, int transparent) {
	for (int py = 0; py < pic.h; py++)
		for (int px = 0; px < pic.w; px++) {
			const int dx = x + px, dy = y + py;
			// Tests each pixel against the destination and the clip box on its own, so the
			// reference shares no clipping arithmetic with the code it judges.
			if (dx < 0 || dy < 0 || dx >= dstw || dy >= dsth || !clip.contains(dx, dy))
				continue;
			// With -1 as the transparent colour nothing matches and the whole picture is drawn.
			if (pic.at(px, py) != transparent)
				dst[(size_t)dy * dstw + dx] = pic.at(px, py);
		}
}

// The same seed gives the same picture on each run. Stretches of 1 to 140 pixels are longer than
// one code can express, 127 for a skip and 64 for a run or literal, so the encoders have to split
// them. A stretch may also continue from one row into the next.
WizPicture noisyPicture(int w, int h, unsigned seed, int transparent) {
	std::mt19937 rng(seed);
	WizPicture p = wizPicture(w, h, [](int, int) { return 0; });
	// Runs, skips and literals of all lengths.
	size_t i = 0;
	while (i < p.pixels.size()) {
		const int kind = rng() % 3;
		const size_t len = 1 + rng() % 140;
		const uint8_t c = kind == 0 ? (uint8_t)transparent : (uint8_t)(rng() % 256);
		// The second condition cuts the last stretch at the end of the picture.
		for (size_t k = 0; k < len && i < p.pixels.size(); k++, i++)
			p.pixels[i] = kind == 2 ? (uint8_t)(rng() % 256) : c;
	}
	return p;
}

// ---- the encoder ----

TEST(WizCodec, RowsEncodeToTheirKnownBytes) {
	// The low bits of a code choose its kind. An odd code skips code >> 1 pixels; low bits 10
	// repeat the next byte (code >> 2) + 1 times; low bits 00 copy that many bytes. So 130
	// transparent pixels become FF, a skip of 127, and 07, a skip of 3. A run of 65 becomes FE for
	// 64 and 02 for 1. One transparent pixel between two others is cheaper inside a literal: 08
	// covers all three.
	const uint8_t t = 5, A = 0x21, B = 0x42;
	struct Case {
		const char *name;
		std::vector<uint8_t> row;
		std::vector<uint8_t> codes;
	} cases[] = {
	    {"run then literal", {A, A, B}, {0x06, A, 0x00, B}},
	    {"literal then run", {A, B, B}, {0x00, A, 0x06, B}},
	    {"long skip", std::vector<uint8_t>(130, t), {0xFF, 0x07}},
	    {"run of 65", std::vector<uint8_t>(65, A), {0xFE, A, 0x02, A}},
	    {"run of 64", std::vector<uint8_t>(64, A), {0xFE, A}},
	    {"lone transparent pixel", {1, t, 2}, {0x08, 1, t, 2}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The builder's encoder.
		EXPECT_EQ(hexOf(bytes(wizRleRow(c.row, t))), hexOf(c.codes));
		// The engine's: the count, then the same codes.
		const Common::Rect r(0, 0, (int16)c.row.size(), 1);
		// Without a destination the packer just returns the size it needs. The second call must
		// write exactly that many bytes, or the buffer would be too small.
		const uint32 size = Wiz::wizPackType1(nullptr, c.row.data(), (int)c.row.size(), r, t);
		std::vector<uint8_t> out(size);
		EXPECT_EQ(Wiz::wizPackType1(out.data(), c.row.data(), (int)c.row.size(), r, t), size);
		// The count is 16 bits, low byte first. These rows have few codes, so its high byte is 0.
		std::vector<uint8_t> want = {(uint8_t)c.codes.size(), 0};
		want.insert(want.end(), c.codes.begin(), c.codes.end());
		EXPECT_EQ(hexOf(out), hexOf(want));
	}
	// A row one pixel wide leaves no code.
	const uint8_t one = 9;
	std::vector<uint8_t> out(2);
	EXPECT_EQ(Wiz::wizPackType1(out.data(), &one, 1, Common::Rect(0, 0, 1, 1), t), 2u);
	EXPECT_EQ(hexOf(out), "00 00 ");
}

TEST(WizCodec, RawPackingCopiesTheArea) {
	const WizPicture p = wizPicture(6, 4, [](int x, int y) { return 10 * y + x; });
	// Columns 1 to 3 of rows 1 and 2, six bytes. Raw packing writes no line counts, and the 6
	// passed below is the width of a source row.
	const Common::Rect r(1, 1, 4, 3);
	EXPECT_EQ(Wiz::wizPackType0(nullptr, p.pixels.data(), 6, r, 5), 6u);
	std::vector<uint8_t> out(6);
	Wiz::wizPackType0(out.data(), p.pixels.data(), 6, r, 5);
	EXPECT_EQ(out, (std::vector<uint8_t>{11, 12, 13, 21, 22, 23}));
}

// ---- decoding ----

TEST(WizCodec, RleDrawsLikeThePictureAtEveryPositionAndClip) {
	const int t = 5;
	const int W = 40, H = 30;
	// The positions hang the picture over the left, right, top and bottom edges, once with a clip
	// box inside the screen and once with one of 2 x 2 pixels. At x -200 nothing is visible, as
	// the widest picture has 65 columns.
	struct Case {
		int x, y;
		Common::Rect clip;
	} cases[] = {
	    {0, 0, Common::Rect(0, 0, W, H)},      {-17, 3, Common::Rect(0, 0, W, H)}, {25, -9, Common::Rect(0, 0, W, H)},
	    {-3, -4, Common::Rect(2, 3, 20, 25)},  {10, 10, Common::Rect(11, 12, 13, 14)},
	    {38, 28, Common::Rect(0, 0, W, H)},    {-200, 0, Common::Rect(0, 0, W, H)},
	};
	for (unsigned seed = 1; seed <= 6; seed++) {
		const WizPicture pic = noisyPicture(23 + seed * 7, 17, seed, t);
		// Both encoders give pictures that draw the same.
		const std::string builder = wizRleLines(pic, t);
		const Common::Rect all(0, 0, (int16)pic.w, (int16)pic.h);
		std::vector<uint8_t> engine(Wiz::wizPackType1(nullptr, pic.pixels.data(), pic.w, all, t));
		Wiz::wizPackType1(engine.data(), pic.pixels.data(), pic.w, all, t);
		const std::string engineBytes(engine.begin(), engine.end());
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << "seed " << seed << " at " << c.x << "," << c.y);
			std::vector<uint8_t> want(W * H, 0xEE);
			// The reference draws transparent pixels too, so that a pixel missing from the decoded
			// picture can be checked to be a transparent one.
			referenceDraw(want, W, H, pic, c.x, c.y, c.clip, -1);
			for (const std::string *data : {&engineBytes, &builder}) {
				std::vector<uint8_t> src = bytes(*data);
				std::vector<uint8_t> got(W * H, 0xEE);
				Wiz::copyWizImage(got.data(), src.data(), (uint32)src.size(), W, H, c.x, c.y, pic.w, pic.h, &c.clip, 0,
				                  nullptr, nullptr);
				// Skipped pixels are transparent ones; every drawn pixel is the picture's.
				for (size_t i = 0; i < got.size(); i++) {
					// A pixel left at 0xEE must have colour t in the picture. The reverse is not
					// demanded, because an encoder may keep a lone transparent pixel in a literal,
					// and it is then drawn in its own colour.
					if (got[i] == 0xEE && want[i] != 0xEE)
						EXPECT_EQ(want[i], t) << "pixel " << i;
					else
						EXPECT_EQ(got[i], want[i]) << "pixel " << i;
				}
			}
		}
	}
}

// Runs and literals of every length, alone or cut short by the clip box, write their pixels and
// not one more: a skip follows each, and the bytes around stay as they were.
TEST(WizCodec, EveryRunAndLiteralLengthWritesOnlyItsPixels) {
	// The three right edges leave the code whole, cut its last pixel, and cut it in half. With
	// length 1 the last two are both 3, where the code starts, so nothing may be drawn.
	const int W = 80;
	for (int len = 1; len <= 64; len++)
		for (bool literal : {false, true})
			for (int clipRight : {W, 3 + len - 1, 3 + len / 2}) {
				SCOPED_TRACE(testing::Message() << (literal ? "literal" : "run") << " of " << len << " clipped at "
				                                << clipRight);
				std::string codes;
				std::vector<uint8_t> pixels;
				if (literal) {
					// The length is stored less one above the two kind bits, so 64 gives 0xFC. The
					// colours 100 to 163 never equal the filler 0xEE.
					codes += (char)((len - 1) << 2);
					for (int i = 0; i < len; i++) {
						codes += (char)(100 + i);
						pixels.push_back((uint8_t)(100 + i));
					}
				} else {
					codes += (char)(((len - 1) << 2) | 2);
					codes += (char)0x42;
					pixels.assign(len, 0x42);
				}
				// A skip of 10 closes the line, so the decoder has a further code to reach after
				// one that the clip cut short.
				codes += (char)((10 << 1) | 1);
				std::vector<uint8_t> src = bytes(le16((int)codes.size()) + codes);
				std::vector<uint8_t> dst(W, 0xEE);
				const Common::Rect clip(0, 0, (int16)clipRight, 1);
				Wiz::copyWizImage(dst.data(), src.data(), (uint32)src.size(), W, 1, 3, 0, len + 10, 1, &clip, 0,
				                  nullptr, nullptr);
				std::vector<uint8_t> want(W, 0xEE);
				for (int i = 0; i < len && 3 + i < clipRight; i++)
					want[3 + i] = pixels[i];
				EXPECT_EQ(hexOf(dst), hexOf(want));
			}
}

// A literal that claims more bytes than its line holds draws the bytes there are, inside the
// clip, through the palette when one is given; the next line draws as usual.
TEST(WizCodec, LiteralCutShortByItsLineDrawsTheBytesThereAre) {
	// The literal follows a run of 3, and the clip falls beyond the data, inside the run or
	// halfway through the literal.
	const int W = 80;
	uint8_t pal[256];
	for (int i = 0; i < 256; i++)
		pal[i] = (uint8_t)(i ^ 0x5A);
	for (int avail : {0, 1, 5, 20})
		for (int clipRight : {W, 2, 3 + avail / 2})
			for (bool mapped : {false, true}) {
				SCOPED_TRACE(testing::Message() << avail << " bytes, clipped at " << clipRight
				                                << (mapped ? ", mapped" : ""));
				// 0A 42 is a run of 3, and FC announces a literal of 64 bytes of which only avail
				// follow. With avail 5 the line has 8 code bytes, pixels 3 to 7 are drawn and the
				// rest of the row stays 0xEE.
				std::string line0 = std::string("\x0A\x42", 2) + (char)0xFC;
				for (int i = 0; i < avail; i++)
					line0 += (char)(100 + i);
				const std::string line1("\x0E\x33", 2);
				// The count tells the bytes really in the line. The second line must be found by
				// that count and not by the length the literal claims, or its run of 4 would be
				// lost.
				std::vector<uint8_t> src = bytes(le16((int)line0.size()) + line0 + le16((int)line1.size()) + line1);
				std::vector<uint8_t> dst(W * 2, 0xEE);
				const Common::Rect clip(0, 0, (int16)clipRight, 2);
				Wiz::copyWizImage(dst.data(), src.data(), (uint32)src.size(), W, 2, 0, 0, W, 2, &clip, 0,
				                  mapped ? pal : nullptr, nullptr);
				std::vector<uint8_t> want(W * 2, 0xEE);
				// Applies the clip's right edge and the palette to the expected pixel, so each row
				// can be listed as if it were unclipped.
				const auto put = [&](int i, uint8_t c) {
					if (i % W < clipRight)
						want[i] = mapped ? pal[c] : c;
				};
				for (int i = 0; i < 3; i++)
					put(i, 0x42);
				for (int i = 0; i < avail; i++)
					put(3 + i, (uint8_t)(100 + i));
				for (int i = 0; i < 4; i++)
					put(W + i, 0x33);
				EXPECT_EQ(hexOf(dst), hexOf(want));
			}
}

TEST(WizCodec, PaletteAndShadowTablesMapEachPixel) {
	const WizPicture pic = wizPicture(4, 1, [](int x, int) { return x + 1; });
	std::vector<uint8_t> src = bytes(wizRleLines(pic, 0));
	uint8_t pal[256];
	for (int i = 0; i < 256; i++)
		pal[i] = (uint8_t)(i + 100);
	// The table is indexed by the drawn colour times 256 plus the colour underneath, and holds
	// their exclusive or so that both inputs show in the result.
	std::vector<uint8_t> xmap(65536);
	for (int c = 0; c < 256; c++)
		for (int under = 0; under < 256; under++)
			xmap[c * 256 + under] = (uint8_t)(c ^ under);
	std::vector<uint8_t> dst(4, 3);
	const Common::Rect clip(0, 0, 4, 1);
	Wiz::copyWizImage(dst.data(), src.data(), (uint32)src.size(), 4, 1, 0, 0, 4, 1, &clip, 0, pal, nullptr);
	EXPECT_EQ(dst, (std::vector<uint8_t>{101, 102, 103, 104}));
	std::fill(dst.begin(), dst.end(), 3);
	// The palette is applied first and the shadow table second: picture colour 1 becomes 101, and
	// over the 3 already there it becomes 101 ^ 3.
	Wiz::copyWizImage(dst.data(), src.data(), (uint32)src.size(), 4, 1, 0, 0, 4, 1, &clip, 0, pal, xmap.data());
	EXPECT_EQ(dst, (std::vector<uint8_t>{101 ^ 3, 102 ^ 3, 103 ^ 3, 104 ^ 3}));
}

// The drawn pixels are not compared. The checks are that the calls return, that the hit test
// answers 0, and that the colour query gives back the default 77 it was passed.
TEST(WizCodec, BrokenRleStaysInsideItsBytes) {
	// Each picture claims 8 x 3; the data lie about their counts. The buffers are exactly as
	// long as the data, so a read past them is caught.
	struct Case {
		const char *name;
		std::string data;
	} cases[] = {
	    {"line count past the data", le16(200) + "\x06\x07"},
	    {"literal past its line", le16(2) + std::string("\xFC\x01", 2) + le16(1) + "\x02"},
	    {"run without its colour", le16(1) + "\x06"},
	    {"codes end early", le16(2) + "\x02\x09" + le16(0)},
	    {"no lines", ""},
	    {"half a count", "\x01"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> src = bytes(c.data);
		uint8_t *heap = (uint8_t *)malloc(src.size() + 1);
		// An empty vector may return a null pointer, which memcpy must not be given even for no
		// bytes.
		if (!src.empty())
			memcpy(heap, src.data(), src.size());
		// With a negative x, decoding has to pass over pixels left of the clip before drawing, so
		// the broken codes are also met on that path.
		for (int x : {0, -3, -7}) {
			std::vector<uint8_t> dst(8 * 3, 0xEE);
			const Common::Rect clip(0, 0, 8, 3);
			Wiz::copyWizImage(dst.data(), heap, (uint32)src.size(), 8, 3, x, 0, 8, 3, &clip, 0, nullptr, nullptr);
		}
		EXPECT_EQ(Wiz::isRLEWizPixelNonTransparent(heap, (uint32)src.size(), 7, 2, 8, 3), 0);
		EXPECT_EQ(Wiz::getRLEWizPixelColor(heap, (uint32)src.size(), 7, 1, 8, 3, 77), 77);
		uint32 histogram[256] = {};
		Wiz::computeRLEWizHistogram(histogram, heap, (uint32)src.size(), Common::Rect(0, 0, 8, 3));
		free(heap);
	}
}

TEST(WizCodec, RawCopiesKeepTransparencyPaletteAndFlippedWindows) {
	// The top row is 1, 5, 3, 5. With 5 as the transparent colour the zeros underneath remain;
	// with -1 the fives are drawn.
	const WizPicture pic = wizPicture(4, 3, [](int x, int y) { return (x + y) % 2 ? 5 : 10 * y + x + 1; });
	struct Case {
		int bpp, trans, flags, x;
		std::vector<uint8_t> row0; // first destination row, 6 wide
	} cases[] = {
	    {1, 5, 0, 1, {0, 1, 0, 3, 0, 0}},
	    {1, -1, 0, 1, {0, 1, 5, 3, 5, 0}},
	    {2, 5, 0, 1, {0, 1, 0, 3, 0, 0}},
	    // Clipped on the left by 2: flipping moves the window to columns 0..1, same order.
	    {1, -1, Scumm::kWIFFlipX, -2, {1, 5, 0, 0, 0, 0}},
	    {1, -1, 0, -2, {3, 5, 0, 0, 0, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "bpp " << c.bpp << " trans " << c.trans << " flags " << c.flags);
		std::vector<uint8_t> src;
		// For 16 bit sources each pixel gets 0x7F as its high byte. The expected rows hold just
		// the low byte, as the destination has one byte per pixel.
		for (uint8_t p : pic.pixels) {
			src.push_back(p);
			if (c.bpp == 2)
				src.push_back(0x7F);
		}
		std::vector<uint8_t> dst(6 * 3, 0);
		if (c.bpp == 1)
			Wiz::copyRawWizImage(dst.data(), src.data(), (uint32)src.size(), 6, 3, c.x, 0, 4, 3, nullptr, c.flags,
			                     nullptr, c.trans);
		else
			Wiz::copyRaw16BitWizImage(dst.data(), src.data(), (uint32)src.size(), 6, 3, c.x, 0, 4, 3, nullptr,
			                          c.flags, nullptr, c.trans);
		EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + 6), c.row0);
	}
	// Fewer pixels than the header says: only whole rows the data hold are drawn.
	std::vector<uint8_t> shortSrc(pic.pixels.begin(), pic.pixels.begin() + 6);
	// Six bytes are one row of 4 and half of another, in a block with no spare room at its end.
	uint8_t *heap = (uint8_t *)malloc(6);
	memcpy(heap, shortSrc.data(), 6);
	std::vector<uint8_t> dst(4 * 3, 0xEE);
	Wiz::copyRawWizImage(dst.data(), heap, 6, 4, 3, 0, 0, 4, 3, nullptr, 0, nullptr, -1);
	free(heap);
	EXPECT_EQ(dst[0], 1);
	// The first pixel of row 1 is present in the data, but its row is incomplete and so is left
	// out.
	EXPECT_EQ(dst[4], 0xEE);
}

TEST(WizCodec, WideRawRowsKeepEveryTransparentPixel) {
	// Rows of 48, 59, 70 and 81 pixels are drawn whole, cut on the left and cut on the right. Raw
	// data has no skips, so here the result must equal the reference exactly, transparent pixels
	// included.
	const int t = 5, W = 90, H = 6;
	for (unsigned seed = 1; seed <= 4; seed++) {
		const WizPicture pic = noisyPicture(37 + 11 * seed, 5, seed, t);
		for (int x : {0, -9, 13, 70}) {
			SCOPED_TRACE(testing::Message() << "seed " << seed << " at " << x);
			const Common::Rect clip(0, 0, W, H);
			std::vector<uint8_t> want(W * H, 0xEE), got(W * H, 0xEE);
			referenceDraw(want, W, H, pic, x, 1, clip, t);
			Wiz::copyRawWizImage(got.data(), pic.pixels.data(), (uint32)pic.pixels.size(), W, H, x, 1, pic.w, pic.h,
			                     nullptr, 0, nullptr, t);
			EXPECT_EQ(got, want);
		}
	}
}

// Each byte is mixed in before the multiplication, so the order of the bytes matters as well as
// their values. The pinned hashes below depend on both constants: changing either means computing
// them anew.
uint64_t fnv1a(const std::vector<uint8_t> &v) {
	uint64_t h = 1469598103934665603ULL;
	for (uint8_t c : v)
		h = (h ^ c) * 1099511628211ULL;
	return h;
}

// Screen-sized pictures as the games draw them, at the screen's edges and inside clip boxes of
// odd widths: each draw is the plain drawing (the RLE one may show a lone transparent pixel in
// its colour), and its bytes are pinned.
TEST(WizCodec, ScreenSizedPicturesDrawAsPinned) {
	const int t = 5, W = 640, H = 480;
	const WizPicture spans = wizSpanScene(W, H, t, 7), cartoon = wizCartoonScene(W, H, t, 3);
	const Common::Rect all(0, 0, W, H);
	// The hash covers the whole screen, so a change outside the clip box alters it too. It also
	// depends on the scene builders, their seeds, the pattern underneath and, for RLE, on how
	// wizPackType1 splits a row; a change to one of these calls for new hashes even if drawing is
	// right.
	struct Case {
		bool cartoon, rle;
		int x, y;
		Common::Rect clip;
		uint64_t hash;
	} cases[] = {
	    {false, true, 0, 0, all, 0x68AC1EF47B9765B2ULL},
	    {true, true, 0, 0, all, 0x1327E8869803DCAEULL},
	    {false, true, -37, -5, all, 0x7F53360DC515615BULL},
	    {true, true, 101, 33, all, 0xFCA8008D075FCD20ULL},
	    {false, true, 3, 2, Common::Rect(13, 7, 600, 401), 0x0BE74A4B2208F294ULL},
	    {true, true, -250, 0, Common::Rect(0, 0, 70, 480), 0x998C13685D9E0DADULL},
	    {false, true, 0, 0, Common::Rect(1, 1, 66, 100), 0xF230D4289D1095B3ULL},
	    {false, false, 0, 0, all, 0xCEAEE86192A9E708ULL},
	    {true, false, -37, -5, all, 0x37FDCA957858A709ULL},
	    {false, false, 3, 2, Common::Rect(13, 7, 600, 401), 0x51C35BF1E7169088ULL},
	    {true, false, 0, 0, Common::Rect(1, 1, 66, 100), 0x3D49CF8A9FDD9A83ULL},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.cartoon ? "cartoon" : "spans") << (c.rle ? " RLE" : " raw") << " at "
		                                << c.x << "," << c.y << " clip " << rectText(c.clip));
		const WizPicture &pic = c.cartoon ? cartoon : spans;
		// The pattern differs from pixel to pixel, so a wrongly skipped or shifted pixel rarely
		// matches what belongs there.
		std::vector<uint8_t> under(W * H);
		for (int i = 0; i < W * H; i++)
			under[i] = (uint8_t)(i * 7 + i / W);
		std::vector<uint8_t> want = under, got = under;
		referenceDraw(want, W, H, pic, c.x, c.y, c.clip, t);
		if (c.rle) {
			const Common::Rect area(0, 0, (int16)pic.w, (int16)pic.h);
			std::vector<uint8_t> rle(Wiz::wizPackType1(nullptr, pic.pixels.data(), pic.w, area, t));
			Wiz::wizPackType1(rle.data(), pic.pixels.data(), pic.w, area, t);
			Wiz::copyWizImage(got.data(), rle.data(), (uint32)rle.size(), W, H, c.x, c.y, pic.w, pic.h, &c.clip, 0,
			                  nullptr, nullptr);
			// Accepts a single kind of difference: the decoder drew colour t where the reference
			// left the background. That happens when the packer keeps a transparent pixel in a
			// literal. Other differences remain and fail the comparison.
			for (int i = 0; i < W * H; i++)
				if (got[i] != want[i] && got[i] == t && want[i] == under[i])
					want[i] = (uint8_t)t;
		} else {
			Wiz::copyRawWizImage(got.data(), pic.pixels.data(), (uint32)pic.pixels.size(), W, H, c.x, c.y, pic.w,
			                     pic.h, &c.clip, 0, nullptr, t);
		}
		EXPECT_TRUE(got == want);
		EXPECT_EQ(fnv1a(got), c.hash);
	}
}

// The source and destination areas must keep equal sizes. At (-10, 40) a 30 x 20 picture loses 10
// columns on the left and 10 rows at the bottom of a 100 x 50 destination, so both areas are 20 x
// 10.
TEST(WizCodec, ClipRectsFollowTheDestination) {
	Common::Rect s, d;
	EXPECT_TRUE(Wiz::calcClipRects(100, 50, -10, 40, 30, 20, nullptr, s, d));
	EXPECT_EQ(rectText(s), "10,0,30,10");
	EXPECT_EQ(rectText(d), "0,40,20,50");
	// The box starts at column 100, just past the last column of the destination, so nothing is
	// left.
	const Common::Rect outside(100, 0, 120, 10);
	EXPECT_FALSE(Wiz::calcClipRects(100, 50, 0, 0, 30, 20, &outside, s, d));
	// The position does not fit in 16 bits, and the answer must still be that nothing is visible.
	EXPECT_FALSE(Wiz::calcClipRects(100, 50, 200000, 0, 30, 20, nullptr, s, d));
}

// ---- the engine ----

class WizImages : public WizFixture {
protected:
	// The main screen has two buffers, read by the two helpers below. A draw normally reaches
	// both, while kWIFDrawFront touches the front one alone.
	Scumm::VirtScreen &screen() { return e->_virtScreens[Scumm::kMainVirtScreen]; }
	int back(int x, int y) { return *screen().getBackPixels(x, y); }
	int front(int x, int y) { return *screen().getPixels(x, y); }
};

TEST_F(WizImages, StatesAndTheirBlocksAreFoundInAwizAndMultImages) {
	start();
	// The three states differ in size, in compression and in the optional blocks they carry, so an
	// answer taken from the wrong state is noticed.
	WizState a = rawState(wizPicture(2, 2, [](int, int) { return 1; }));
	a.spot = true;
	a.spotX = -4;
	a.spotY = 7;
	a.trns = true;
	WizState b = rawState(wizPicture(3, 1, [](int, int) { return 2; }));
	b.compression = 1;
	WizState c = rawState(wizPicture(1, 5, [](int, int) { return 3; }));
	c.compression = 2;
	std::vector<uint8_t> pal(768, 9);
	const std::string rgbsDefault = block("RGBS", std::string(768, '\x09'));
	image(1, awizImage(a));
	image(2, multImage({a, b, c}, rgbsDefault));

	EXPECT_EQ(wiz->getWizImageStates(1), 1);
	EXPECT_EQ(wiz->getWizImageStates(2), 3);
	// The last argument of getWizImageData chooses the question: 0 gives the compression, 1
	// whether there is a palette, 3 whether there is a TRNS block. The first state has no RGBS of
	// its own, so it answers 0 as image 1 and 1 inside the MULT image.
	struct Case {
		int res, state, comp, w, h, rgbs, trns;
	} cases[] = {{1, 0, 0, 2, 2, 0, 1}, {2, 0, 0, 2, 2, 1, 1}, {2, 1, 1, 3, 1, 1, 0}, {2, 2, 2, 1, 5, 1, 0}};
	for (const Case &k : cases) {
		SCOPED_TRACE(testing::Message() << "image " << k.res << " state " << k.state);
		int32 w, h;
		wiz->getWizImageDim(k.res, k.state, w, h);
		EXPECT_EQ(w, k.w);
		EXPECT_EQ(h, k.h);
		EXPECT_EQ(wiz->getWizImageData(k.res, k.state, 0), k.comp);
		// The RGBS of a MULT state comes from its defaults.
		EXPECT_EQ(wiz->getWizImageData(k.res, k.state, 1), k.rgbs);
		EXPECT_EQ(wiz->getWizImageData(k.res, k.state, 3), k.trns);
		EXPECT_EQ(wiz->getWizImageData(k.res, k.state, 4), 0);
	}
	int16 x, y;
	wiz->loadImgSpot(2, 0, x, y);
	EXPECT_EQ(x, -4);
	EXPECT_EQ(y, 7);
	// State 1 has no SPOT block, which gives a hotspot of 0, 0.
	wiz->loadImgSpot(2, 1, x, y);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
	EXPECT_DEATH(wiz->getWizImageData(1, 0, 9), "getWizImageData: Unknown type 9");
	int32 w, h;
	// Slot 3 was never filled, and image 2 has states 0 to 2. Both mistakes are fatal and not
	// answered with a size of 0.
	EXPECT_DEATH(wiz->getWizImageDim(3, 0, w, h), "dataPtr");
	EXPECT_DEATH(wiz->getWizImageDim(2, 3, w, h), "no state 3");
}

TEST_F(WizImages, BrokenBlockTreesAreNotFollowed) {
	start();
	const WizState s = rawState(wizPicture(2, 2, [](int, int) { return 1; }));
	// blockWithSize writes the size it is told instead of the true one. A size of 3 is less than
	// the 8 bytes of a block's own header, so stepping by it would not lead to a next block.
	struct Case {
		const char *name;
		std::string data;
	} cases[] = {
	    {"child larger than the image", block("AWIZ", blockWithSize("WIZH", 9000, le32(0)))},
	    {"child size below its header", block("AWIZ", blockWithSize("WIZH", 3, le32(0) + le32(2) + le32(2)))},
	    {"offset past the image",
	     block("MULT", block("WRAP", block("OFFS", le32(0x7FFFFFF0)) + awizImage(s)))},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		image(4, c.data);
		// The lookup answers with a null pointer, and drawing then stops at its check of the
		// header instead of using it.
		EXPECT_EQ(wiz->findWizBlock(Scumm::makeTag('W', 'I', 'Z', 'H'), 4, 0), nullptr);
		EXPECT_DEATH(wiz->drawWizImage(4, 0, 0, 0, 0, 0, 0, nullptr, Scumm::kWIFDrawToMemory, 0, 0), "wizh");
	}
}

TEST_F(WizImages, MemoryDrawsStartFromColour255AndTakeRemapsAndShadows) {
	start();
	// RGBS colour i is (i, i, i); the current palette has colour 200 nearest to every grey.
	WizState s = rawState(wizPicture(3, 1, [](int x, int) { return 20 + x; }));
	// Three bytes per colour, so i / 3 makes colour i the grey (i, i, i).
	s.rgbs = true;
	s.palette.resize(768);
	for (int i = 0; i < 768; i++)
		s.palette[i] = (uint8_t)(i / 3);
	s.rmap = true;
	s.remap.resize(256);
	// The stored table differs from the recomputed one: it would turn the pixels 20, 21 and 22
	// into 235, 234 and 233, which shows which table was used.
	for (int i = 0; i < 256; i++)
		s.remap[i] = (uint8_t)(255 - i);
	image(1, awizImage(s));
	s.rmapMarked = true;
	image(2, awizImage(s));
	// The current palette is red throughout except for colour 200, a grey of 21. It is the nearest
	// match for the greys 20 to 22, so a recomputed table sends all three there.
	for (int i = 0; i < 256; i++)
		e->setPalColor(i, 250, 0, 0);
	e->setPalColor(200, 21, 21, 21);

	struct Case {
		int he, res;
		std::vector<uint8_t> want;
	} cases[] = {
	    // Without the marker the table is recomputed: every colour goes to 200.
	    {71, 1, {200, 200, 200}},
	    {90, 1, {200, 200, 200}},
	    // From HE 8.1 a marked table stands.
	    {90, 2, {235, 234, 233}},
	    {80, 2, {200, 200, 200}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "HE " << c.he << " image " << c.res);
		e->_heversion = (uint8)c.he;
		// A draw to memory returns a buffer that the caller owns and must release with free.
		byte *out = wiz->drawWizImage(c.res, 0, 0, 0, 0, 0, 0, nullptr, Scumm::kWIFDrawToMemory | Scumm::kWIFRemap,
		                              0, 0);
		ASSERT_TRUE(out);
		EXPECT_EQ(std::vector<uint8_t>(out, out + 3), c.want);
		free(out);
	}
	e->_heversion = 71;

	// The transparent colour leaves 255, unless the state has TRNS.
	WizState t = rawState(wizPicture(2, 1, [](int x, int) { return x ? 5 : 7; }));
	image(3, awizImage(t));
	t.trns = true;
	image(4, awizImage(t));
	byte *out = wiz->drawWizImage(3, 0, 0, 0, 0, 0, 0, nullptr, Scumm::kWIFDrawToMemory, 0, 0);
	EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{7, 255}));
	free(out);
	out = wiz->drawWizImage(4, 0, 0, 0, 0, 0, 0, nullptr, Scumm::kWIFDrawToMemory, 0, 0);
	EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{7, 5}));
	free(out);

	// A shadow image's XMAP maps colour and background.
	WizState sh;
	sh.picture = wizPicture(1, 1, [](int, int) { return 0; });
	sh.xmap = true;
	sh.xmapTable.assign(65536, 0);
	// The high byte of the index is the drawn colour and the low byte the one underneath. Colour
	// 100 over the initial 255 gives 50 + 127 = 177.
	for (int i = 0; i < 65536; i++)
		sh.xmapTable[i] = (uint8_t)((i >> 8) / 2 + (i & 0xFF) / 2);
	image(5, awizImage(sh));
	WizState r = rawState(wizPicture(2, 1, [](int, int) { return 100; }));
	r.compression = 1;
	image(6, awizImage(r));
	out = wiz->drawWizImage(6, 0, 0, 0, 0, 5, 0, nullptr, Scumm::kWIFDrawToMemory, 0, 0);
	EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{177, 177}));
	free(out);
	// A shadow table needs 65536 entries, one for each pair of colours. A shorter one is refused
	// before it is used.
	sh.xmapTable.resize(300);
	image(5, awizImage(sh));
	EXPECT_DEATH(wiz->drawWizImage(6, 0, 0, 0, 0, 5, 0, nullptr, Scumm::kWIFDrawToMemory, 0, 0), "XMAP of 300");
}

TEST_F(WizImages, FailuresNameWhatIsWrong) {
	start();
	WizState s = rawState(wizPicture(2, 2, [](int, int) { return 1; }));
	image(1, awizImage(s));
	s.compression = 7;
	image(2, awizImage(s));
	// Image 1 has no RMAP, RGBS or XMAP block, so a request that depends on one of them must fail.
	// Slot 9 is empty. The last column is matched against the message of the failed check.
	struct Case {
		int res, flags, shadow;
		const char *message;
	} cases[] = {
	    {1, Scumm::kWIFPrintImage, 0, "WizImage printing is unimplemented"},
	    {2, 0, 0, "drawWizImage: Unhandled wiz compression type 7"},
	    {1, Scumm::kWIFRemap, 0, "rmap"},
	    {1, Scumm::kWIFUsePalette, 0, "pal"},
	    {1, 0, 1, "xmapPtr"},
	    {9, 0, 0, "dataPtr"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		EXPECT_DEATH(wiz->drawWizImage(c.res, 0, 0, 0, 0, c.shadow, 0, nullptr, c.flags | Scumm::kWIFDrawToMemory,
		                               0, 0),
		             c.message);
	}
}

TEST_F(WizImages, ImagesDrawIntoOtherImagesWithinTheirPixels) {
	start();
	WizState dst = rawState(wizPicture(4, 4, [](int, int) { return 0; }));
	image(1, awizImage(dst));
	// A destination whose pixels hold only two of its four rows.
	dst.wizdOverride = std::string(8, '\0');
	// The eight bytes hold rows 0 and 1, while the header still claims four rows.
	image(2, awizImage(dst));
	WizState src = rawState(wizPicture(3, 3, [](int, int) { return 9; }));
	src.compression = 1;
	image(3, awizImage(src));

	// The second to last argument names the destination image, and the return value points at its
	// pixels. At (2, 1) the 3 x 3 picture keeps columns 2 and 3 of rows 1 to 3, six pixels.
	byte *p = wiz->drawWizImage(3, 0, 2, 1, 0, 0, 0, nullptr, 0, 1, 0);
	EXPECT_EQ(p, wiz->findWizBlock(Scumm::makeTag('W', 'I', 'Z', 'D'), 1, 0));
	EXPECT_EQ(pixelsOf(1), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 9, 9, 0, 0, 9, 9}));
	EXPECT_TRUE(e->res.isLocked(Scumm::rtImage, 1));
	// The third row of the source would lie past the pixels the destination has, so it is dropped.
	wiz->drawWizImage(3, 0, 0, 0, 0, 0, 0, nullptr, 0, 2, 0);
	EXPECT_EQ(pixelsOf(2), (std::vector<uint8_t>{9, 9, 9, 0, 9, 9, 9, 0}));
	// A clip box outside the destination draws nothing.
	const Common::Rect outside(10, 10, 20, 20);
	EXPECT_EQ(wiz->drawWizImage(3, 0, 0, 0, 0, 0, 0, &outside, 0, 1, 0), nullptr);
}

TEST_F(WizImages, ScreenDrawsReachTheFrontBufferAsTheirFlagsSay) {
	start();
	// The row is 40, 5, 42, 43, with the transparent colour in its second column.
	WizState s = rawState(wizPicture(4, 2, [](int x, int) { return x == 1 ? 5 : 40 + x; }));
	image(1, awizImage(s));
	struct Case {
		int flags;
		bool back, front;
	} cases[] = {{0, true, true}, {Scumm::kWIFBlitToScreen, true, true}, {Scumm::kWIFDrawFront, false, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "flags " << c.flags);
		// The back buffer is filled with 1 and the front one with 2, so the colour seen under a
		// transparent pixel tells which way the draw went. Through the back buffer the whole area
		// is copied forward and shows 1; a direct draw leaves 2.
		memset(screen().backPixels, 1, screen().pitch * screen().h);
		memset(screen().pixels, 2, screen().pitch * screen().h);
		EXPECT_TRUE(wiz->drawWizImage(1, 0, 10, 20, 0, 0, 0, nullptr, c.flags, 0, 0));
		EXPECT_EQ(back(10, 20), c.back ? 40 : 1);
		EXPECT_EQ(front(10, 20), c.front ? 40 : 2);
		EXPECT_EQ(front(13, 21), c.front ? 43 : 2);
		// The transparent pixel shows what was under it.
		EXPECT_EQ(front(11, 20), c.back ? 1 : 2);
		// Column 14 is the first one past the picture, so the copy to the front must not reach it.
		EXPECT_EQ(front(14, 20), 2);
		// Strips are 8 pixels wide, so column 10 lies in strip 1, which must be marked for
		// updating from row 20 or above.
		EXPECT_LE(screen().dirtyTop[1], 20);
	}
	// The clip override limits draws without a clip box.
	memset(screen().pixels, 2, screen().pitch * screen().h);
	// The right edge at 12 lets columns 10 and 11 through and stops the picture's third column.
	wiz->_clipOverride = Common::Rect(0, 0, 12, 100);
	wiz->_clipOverrideEnabled = true;
	wiz->drawWizImage(1, 0, 10, 20, 0, 0, 0, nullptr, Scumm::kWIFDrawFront, 0, 0);
	EXPECT_EQ(front(10, 20), 40);
	EXPECT_EQ(front(12, 20), 2);
	wiz->_clipOverride = Common::Rect(2000, 0, 2100, 10);
	EXPECT_EQ(wiz->drawWizImage(1, 0, 10, 20, 0, 0, 0, nullptr, Scumm::kWIFDrawFront, 0, 0), nullptr);
	// Switched off again, as the next draws are to be stopped by the screen's own edges and not by
	// the override.
	wiz->_clipOverrideEnabled = false;
	// Far off the screen nothing is drawn and nothing breaks.
	wiz->drawWizImage(1, 0, -100000, 20, 0, 0, 0, nullptr, 0, 0, 0);
	wiz->drawWizImage(1, 0, 30000, 30000, 0, 0, 0, nullptr, 0, 0, 0);
}

TEST_F(WizImages, DrawsWhileTheRoomIsEnteredWaitForTheBackground) {
	start();
	image(1, awizImage(rawState(wizPicture(2, 2, [](int, int) { return 60; }))));
	image(2, awizImage(rawState(wizPicture(2, 2, [](int, int) { return 61; }))));
	memset(screen().pixels, 2, screen().pitch * screen().h);
	memset(screen().backPixels, 2, screen().pitch * screen().h);
	e->_fullRedraw = true;
	// Image 1 at (5, 6), with nonzero values in the further fields so that their clearing in the
	// queue can be seen.
	Scumm::WizImage wi = {1, 5, 6, 3, 0, 0, 4, 7, 2};
	wiz->displayWizImage(wi);
	wi.resNum = 2;
	// One column to the right, so the two pictures overlap in column 6.
	wi.x1 = 6;
	wiz->displayWizImage(wi);
	EXPECT_EQ(front(5, 6), 2);
	ASSERT_EQ(wiz->_imagesNum, 2);
	// Queued requests lose their extras.
	EXPECT_EQ(wiz->_images[0].shadow, 0);
	EXPECT_EQ(wiz->_images[0].palette, 0);
	// Cleared before the flush, because a request made while it is set is queued instead of drawn.
	e->_fullRedraw = false;
	wiz->flushWizBuffer();
	EXPECT_EQ(wiz->_imagesNum, 0);
	EXPECT_EQ(front(5, 6), 60);
	EXPECT_EQ(front(6, 6), 61); // later requests draw over earlier ones
	// The room's background redraw empties the queue.
	e->_fullRedraw = true;
	wiz->displayWizImage(wi);
	e->_fullRedraw = false;
	// The redraw is tried with version 72, and the game's own 71 is put back right after.
	e->_heversion = 72;
	e->redrawBackgroundStrips();
	e->_heversion = 71;
	EXPECT_EQ(wiz->_imagesNum, 0);

	// A full queue drops what comes after it.
	e->_fullRedraw = true;
	// More requests than the queue has places. The surplus must not be written past the end of the
	// array.
	for (int i = 0; i < 300; i++)
		wiz->displayWizImage(wi);
	EXPECT_EQ(wiz->_imagesNum, Wiz::kNumImages);
	wiz->clearWizBuffer();
	EXPECT_EQ(wiz->_imagesNum, 0);
}

TEST_F(WizImages, CapturesAreLaidOutAsImages) {
	start();
	// Puts the transparent colour 5 down in groups of three, so an RLE capture contains skips as
	// well as other pixels. The remaining colours change with the position.
	for (int y = 0; y < screen().h; y++)
		for (int x = 0; x < screen().w; x++)
			*screen().getPixels(x, y) = (uint8_t)((x / 3 + y) % 7 == 0 ? 5 : x + y);
	for (int i = 0; i < 256; i++)
		e->setPalColor(i, i, 255 - i, 7);
	// The third area reaches beyond the top left corner and keeps 4 x 2 pixels. The last is a
	// single raw pixel, whose odd length shows the padding: 1072 + 8 + 1 bytes are rounded up to
	// 1082.
	struct Case {
		int comp;
		Common::Rect area;
	} cases[] = {{0, Common::Rect(3, 4, 10, 9)}, {1, Common::Rect(3, 4, 10, 9)}, {1, Common::Rect(-5, -5, 4, 2)},
	             {0, Common::Rect(1, 1, 2, 2)}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "compression " << c.comp);
		// With false as the third argument the capture reads the front pixels, those filled above.
		wiz->captureWizImage(7, c.area, false, c.comp);
		const byte *p = e->getResourceAddress(Scumm::rtImage, 7);
		ASSERT_TRUE(p);
		Common::Rect r = c.area;
		r.clip(Common::Rect(0, 0, screen().w, screen().h));
		const uint32 total = READ_BE_UINT32(p + 4);
		EXPECT_EQ(total % 2, 0u);
		EXPECT_EQ(Scumm::ResourceManager::blockSize(p), total);
		EXPECT_EQ(std::string((const char *)p, 4), "AWIZ");
		EXPECT_EQ(std::string((const char *)p + 8, 4), "WIZH");
		// The offsets come from the block sizes: 8 for the AWIZ header, 20 for WIZH, 776 for RGBS
		// and 268 for RMAP put WIZD at 1072. Unlike a blank image, a capture has no SPOT block.
		EXPECT_EQ(READ_BE_UINT32(p + 12), 20u);
		EXPECT_EQ(READ_LE_UINT32(p + 16), (uint32)c.comp);
		EXPECT_EQ(READ_LE_UINT32(p + 20), (uint32)r.width());
		EXPECT_EQ(READ_LE_UINT32(p + 24), (uint32)r.height());
		EXPECT_EQ(std::string((const char *)p + 28, 4), "RGBS");
		EXPECT_EQ(READ_BE_UINT32(p + 32), 776u);
		EXPECT_EQ(p[36 + 3 * 9 + 1], 255 - 9);
		EXPECT_EQ(std::string((const char *)p + 804, 4), "RMAP");
		EXPECT_EQ(READ_BE_UINT32(p + 808), 268u);
		// The marker is 0, so a later remapped draw computes the table afresh instead of using the
		// identity table stored here.
		EXPECT_EQ(READ_LE_UINT32(p + 812), 0u);
		EXPECT_EQ(p[816 + 77], 77);
		EXPECT_EQ(std::string((const char *)p + 1072, 4), "WIZD");
		EXPECT_EQ(READ_BE_UINT32(p + 1076), total - 1072);
		// Drawn back into memory it is the screen area, skips left at 255.
		byte *out = wiz->drawWizImage(7, 0, 0, 0, 0, 0, 0, nullptr, Scumm::kWIFDrawToMemory, 0, 0);
		for (int y = 0; y < r.height(); y++)
			for (int x = 0; x < r.width(); x++) {
				const int want = *screen().getPixels(r.left + x, r.top + y);
				const int got = out[y * r.width() + x];
				// Where the screen had colour 5, an RLE capture may give back 255 for a skip or 5
				// from a literal. In a raw one 5 counts as transparent when drawn, so those pixels
				// are not compared.
				if (!(c.comp == 1 && got == 255 && want == 5) && !(c.comp == 0 && want == 5)) {
					EXPECT_EQ(got, want) << x << "," << y;
				}
			}
		free(out);
	}
	// An area off the screen makes nothing.
	e->res.nukeResource(Scumm::rtImage, 8);
	wiz->captureWizImage(8, Common::Rect(-50, -50, -10, -10), false, 1);
	EXPECT_FALSE(e->res.isResourceLoaded(Scumm::rtImage, 8));
	EXPECT_DEATH(wiz->captureWizImage(8, Common::Rect(0, 0, 5, 5), false, 3), "unhandled compression type 3");
}

TEST_F(WizImages, ComplexRequestsRemapQueueAndDraw) {
	start();
	WizState s = rawState(wizPicture(2, 1, [](int x, int) { return 30 + x; }));
	s.rmap = true;
	image(1, awizImage(s));
	image(2, awizImage(rawState(wizPicture(4, 4, [](int, int) { return 0; }))));
	// From HE 8.1 on a marked remap table is used as it stands, so the change to colour 31
	// survives until the draw in the same request.
	e->_heversion = 90;
	Scumm::WizParameters params = {};
	params.processMode = 1;
	params.img.resNum = 1;
	// One request does three things: it changes the remap table, draws through it, and puts the
	// result in image 2 at (1, 2).
	params.processFlags = Scumm::kWPFRemap | Scumm::kWPFDstResNum | Scumm::kWPFPosition;
	params.dstResNum = 2;
	params.img.x1 = 1;
	params.img.y1 = 2;
	params.remapCount = 1;
	params.remapEntries[0] = 31;
	params.remapNewColor[31] = 99;
	wiz->processWizImage(params);
	const byte *rmap = wiz->findWizBlock(Scumm::makeTag('R', 'M', 'A', 'P'), 1, 0);
	EXPECT_EQ(READ_BE_UINT32(rmap), Wiz::kRemapMarker);
	EXPECT_EQ(rmap[4 + 31], 99);
	EXPECT_EQ(rmap[4 + 30], 30);
	std::vector<uint8_t> px = pixelsOf(2);
	// Row 2 of a picture 4 wide starts at index 8. Colour 30 is unchanged and lands at index 9,
	// while 31 has become 99 at index 10.
	EXPECT_EQ(px[2 * 4 + 1], 30);
	EXPECT_EQ(px[2 * 4 + 2], 99);

	// During room entry screen requests queue; scaled ones cannot wait.
	e->_fullRedraw = true;
	// Replacing the flags also drops the destination image, so the request is for the screen and
	// has to wait.
	params.processFlags = Scumm::kWPFPosition;
	wiz->processWizImage(params);
	EXPECT_EQ(wiz->_imagesNum, 1);
	params.processFlags = Scumm::kWPFScale;
	// The queue cannot hold a scale, so such a request is refused outright instead of being drawn
	// later without it.
	EXPECT_DEATH(wiz->processWizImage(params), "Can't do this command in the enter script.");
	// A remap count past the table is bounded.
	params.processFlags = Scumm::kWPFRemap;
	params.remapCount = 100000;
	wiz->processWizImage(params);
	e->_fullRedraw = false;
}

TEST_F(WizImages, ProcessModesDispatch) {
	start();
	Scumm::WizParameters params = {};
	// These modes must return quietly for a zeroed request, even though slot 0 holds no image. The
	// modes after the loop stop the program, 16 with a message of its own.
	for (int mode : {0, 7, 13, 14, 15, 17}) {
		params.processMode = mode;
		wiz->processWizImage(params);
	}
	params.processMode = 16;
	EXPECT_DEATH(wiz->processWizImage(params), "Render Font String");
	params.processMode = 5;
	EXPECT_DEATH(wiz->processWizImage(params), "Unhandled processWizImage mode 5");
	params.processMode = 40;
	EXPECT_DEATH(wiz->processWizImage(params), "Unhandled processWizImage mode 40");
}

} // End of namespace wiz_he_test
} // End of namespace ScummTest
