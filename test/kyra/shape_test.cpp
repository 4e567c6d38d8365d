// The frame decoders and their bounds, shapes cut from a page and drawn back (scaled,
// mirrored, clipped, behind the mask's layers, in the pixel modes), and the encoder.
#include "kyra/screen.h"

#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using KyraTest::Bytes;

TEST(FrameDecoderTest, RunLength) {
	struct Case {
		Bytes src;
		size_t size;
		Bytes want;
	};
	// A positive count copies that many bytes and a negative one repeats the next byte: 0xFD is
	// -3, giving three 9s. A zero is followed by a big-endian 16-bit count and the value, so 0x00,
	// 0x01, 0x00, 0x07 gives 256 sevens.
	const Case cases[] = {
		{{0x00, 0x01, 0x00, 0x07}, 256, Bytes(256, 7)},
		{{0xFD, 0x09}, 3, Bytes(3, 9)},
		{{0x02, 0x05, 0x06, 0xFE, 0x01}, 4, {5, 6, 1, 1}},
		// Runs past the output are cut; a source that ends early leaves the rest.
		{{0x00, 0x10, 0x00, 0x07}, 4, Bytes(4, 7)},
		{{0x05, 0x01, 0x02}, 4, {1, 2, 0xAA, 0xAA}},
		{{0x00, 0x10}, 4, Bytes(4, 0xAA)},
	};
	for (const Case &c : cases) {
		// The output starts as 0xAA, so bytes the decoder never wrote can be told from decoded
		// ones.
		Bytes out(c.size, 0xAA);
		Kyra::Screen::decodeFrame3(c.src.data(), (uint32_t)c.src.size(), out.data(), (uint32_t)c.size);
		EXPECT_EQ(out, c.want);
	}
	const Bytes image = KyraTest::testPalette();
	const Bytes encoded = KyraTest::encodeRunLength(image);
	Bytes out(image.size());
	Kyra::Screen::decodeFrame3(encoded.data(), (uint32_t)encoded.size(), out.data(), (uint32_t)out.size());
	EXPECT_EQ(out, image);
}

TEST(FrameDecoderTest, LCW) {
	struct Case {
		const char *what;
		Bytes src;
		size_t room;
		Bytes want;
	};
	// 0x83 copies three source bytes, and 0x00, 0x03 then copies three from a distance of 3. 0xC1
	// copies 1 + 3 bytes from an absolute position and may overlap its own output: 4, 5 grows to
	// 4, 5, 4, 5, 4, 5. 0xFE and 0xFF carry 16-bit counts, low byte first, and 0x80 ends the data.
	// A copy from a place not yet written stops the decoder.
	const Case cases[] = {
		{"relative copy", {0x83, 1, 2, 3, 0x00, 0x03, 0x80}, 16, {1, 2, 3, 1, 2, 3}},
		{"fill", {0xFE, 0x05, 0x00, 0x2A, 0x80}, 16, Bytes(5, 0x2A)},
		{"absolute", {0x82, 4, 5, 0xC1, 0x00, 0x00, 0x80}, 16, {4, 5, 4, 5, 4, 5}},
		{"long absolute", {0x81, 8, 0xFF, 0x04, 0x00, 0x00, 0x00, 0x80}, 16, Bytes(5, 8)},
		{"cut to the output", {0xFE, 0xFF, 0xFF, 0x01}, 8, Bytes(8, 1)},
		{"copy before the start", {0x81, 1, 0x00, 0x05, 0x80}, 16, {1}},
		{"position not written yet", {0x81, 1, 0xC0, 0x09, 0x00}, 16, {1}},
		{"literal past the source", {0x85, 1, 2}, 16, {1, 2}},
	};
	for (const Case &c : cases) {
		Bytes out(c.room, 0);
		const uint32_t n = Kyra::Screen::decodeFrame4(c.src.data(), (uint32_t)c.src.size(), out.data(), (uint32_t)c.room);
		// Cutting the output to the returned length checks that length along with the bytes.
		out.resize(n);
		EXPECT_EQ(out, c.want) << c.what;
	}
	// The builder's encoder and the engine's own both come back through the decoder.
	Bytes data;
	// Short runs of one value, broken by a changing byte at each seventh place, give the encoders
	// both repeats and literals to handle.
	for (int i = 0; i < 5000; ++i)
		data.push_back((uint8_t)((i % 7 == 0) ? i : (i / 50)));
	// The empty entry stands for the engine's own encoder, which is run inside the loop.
	for (const Bytes &encoded : {KyraTest::encodeLCW(data), Bytes()}) {
		Bytes enc = encoded;
		if (enc.empty()) {
			// A literal command carries at most 63 bytes, so data that does not shrink costs one
			// extra byte per 63. For 5000 bytes the buffer is 5000 + 79 + 16.
			enc.resize(data.size() + data.size() / 63 + 16);
			enc.resize(Kyra::Screen::encodeShapeAndCalculateSize(data.data(), enc.data(), (int)data.size()));
			EXPECT_LT(enc.size(), data.size());
			EXPECT_EQ(enc.front(), 0x81);
			EXPECT_EQ(enc.back(), 0x80);
			// The builder's decoder reads the engine's encoding as well, so an error shared by the
			// engine's two halves would not go unseen.
			EXPECT_EQ(KyraTest::decodeLCW(enc, data.size()), data);
		}
		Bytes out(data.size());
		EXPECT_EQ(Kyra::Screen::decodeFrame4(enc.data(), (uint32_t)enc.size(), out.data(), (uint32_t)out.size()), data.size());
		EXPECT_EQ(out, data);
	}
}

TEST(FrameDecoderTest, XorDelta) {
	struct Case {
		const char *what;
		Bytes src;
		size_t size;
		Bytes want;
	};
	// The output starts at zero, so the XORed values appear as they are. 0x85 skips 5 bytes, 0x01
	// takes one source byte, and 0x00, 0x03, 0x0F applies 0x0F three times. After 0x80 comes a
	// 16-bit word, low byte first: 0 ends, 0x0002 skips 2, 0x8002 takes 2 source bytes and 0xC002
	// repeats one value twice. A command that does not fit is dropped whole, not cut as in the
	// run-length decoder.
	const Case cases[] = {
		{"end at once", {0x80, 0x00, 0x00, 0x03, 1, 1, 1}, 4, Bytes(4, 0)},
		{"skip 5", {0x85, 0x01, 0xFF, 0x80, 0, 0}, 8, {0, 0, 0, 0, 0, 0xFF, 0, 0}},
		{"value run", {0x00, 0x03, 0x0F, 0x80, 0, 0}, 4, {0x0F, 0x0F, 0x0F, 0}},
		{"long skip then long value run", {0x80, 0x02, 0x00, 0x80, 0x02, 0xC0, 0x11, 0x80, 0, 0}, 5, {0, 0, 0x11, 0x11, 0}},
		{"long source run", {0x80, 0x02, 0x80, 7, 8, 0x80, 0, 0}, 3, {7, 8, 0}},
		{"past the buffer", {0x00, 0x09, 0x01}, 4, Bytes(4, 0)},
		{"skip past, then write", {0xFF, 0x01, 0x01}, 4, Bytes(4, 0)},
		{"source cut short", {0x05, 1, 2}, 6, Bytes(6, 0)},
	};
	for (const Case &c : cases) {
		Bytes out(c.size, 0);
		Kyra::Screen::decodeFrameDelta(out.data(), (uint32_t)out.size(), c.src.data(), (uint32_t)c.src.size());
		EXPECT_EQ(out, c.want) << c.what;
	}
	Bytes from(3000), to(3000);
	// The first 50 bytes of each hundred are equal in both buffers and the rest mostly differ, so
	// the delta needs skips as well as data.
	for (int i = 0; i < 3000; ++i) {
		from[i] = (uint8_t)(i * 7);
		to[i] = (uint8_t)(i % 100 < 50 ? i * 7 : i);
	}
	const Bytes delta = KyraTest::encodeXorDelta(from, to);
	// The delta is applied in place: from is both the old frame and the result.
	Kyra::Screen::decodeFrameDelta(from.data(), (uint32_t)from.size(), delta.data(), (uint32_t)delta.size());
	EXPECT_EQ(from, to);
}

TEST(FrameDecoderTest, XorDeltaOnAPageRectangle) {
	Bytes page(320 * 4, 0);
	// A 12-byte command over a 10-wide rectangle: 10 bytes of row 0, 2 of row 1.
	const Bytes src = {0x00, 12, 0x33, 0x80, 0, 0};
	Kyra::Screen::decodeFrameDeltaPage(page.data(), (uint32_t)page.size(), src.data(), (uint32_t)src.size(), 10);
	EXPECT_EQ(page[9], 0x33);
	// Column 10 lies outside the rectangle, so the command must continue on the next page row, 320
	// bytes further on.
	EXPECT_EQ(page[10], 0);
	EXPECT_EQ(page[320], 0x33);
	EXPECT_EQ(page[321], 0x33);
	EXPECT_EQ(page[322], 0);
	// A skip carries whole rows: 25 skipped in a 10-wide rectangle is row 2, column 5.
	Bytes page2(320 * 4, 0);
	const Bytes skip = {0x80 | 25, 0x01, 0x44, 0x80, 0, 0};
	Kyra::Screen::decodeFrameDeltaPage(page2.data(), (uint32_t)page2.size(), skip.data(), (uint32_t)skip.size(), 10);
	EXPECT_EQ(page2[640 + 5], 0x44);
	// Rows past the buffer end the frame.
	const Bytes far = {0x80, 0xFF, 0x7F, 0x01, 0x44, 0x80, 0, 0};
	Kyra::Screen::decodeFrameDeltaPage(page2.data(), (uint32_t)page2.size(), far.data(), (uint32_t)far.size(), 10);
}

class ShapeTest : public KyraTest::ScreenFixture {
protected:
	void SetUp() override {
		ScreenFixture::SetUp();
		// The anim block is the work space for packing and unpacking shapes. Its size matters:
		// some tests below change it to 4 or 70000 bytes.
		_screen->setAnimBlockPtr(3750);
	}
	// A w x h picture on page 2 with transparent holes.
	void paint(int x0, int y0, int w, int h) {
		// Pixel (0, 0) is a hole and (1, 0) is 1 + 3 = 4. The colours stay within 1 to 15.
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x)
				pixel(2, x0 + x, y0 + y) = (x + y) % 5 == 0 ? 0 : (uint8_t)(1 + (x * 3 + y) % 15); // fits a colour table
	}
	// Holes are compared too, as 0, so the destination page must be cleared before the shape is
	// drawn. A mismatch leaves this helper but not the calling test.
	void expectSameBlock(int sx, int sy, int dx, int dy, int w, int h, int srcPage = 2, int dstPage = 4) {
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x)
				ASSERT_EQ(pixel(dstPage, dx + x, dy + y), pixel(srcPage, sx + x, sy + y)) << x << "," << y;
	}
	uint8_t *cut(int x, int y, int w, int h, int flags) {
		// encodeShape reads from the current page, which is why it is set to the page paint()
		// draws on. The returned shape belongs to the caller, who must free() it.
		_screen->_currentPage = 2;
		return _screen->encodeShape(x, y, w, h, flags);
	}
};

TEST_F(ShapeTest, CutShapesDrawBackExactly) {
	paint(8, 8, 40, 30);
	// Bit 0 asks for a colour table and bit 1 for data left uncompressed; the four values cover
	// each combination.
	for (int flags : {0, 1, 2, 3}) {
		_screen->clearPage(4);
		uint8_t *shape = cut(8, 8, 40, 30, flags);
		ASSERT_NE(shape, nullptr);
		EXPECT_EQ(shape[0] & 1, flags & 1);
		// Bit 1 is checked only when it was asked for, because the encoder also sets it by itself
		// when packing does not pay.
		if (flags & 2) {
			EXPECT_EQ(shape[0] & 2, 2) << "left uncompressed";
		}
		_screen->drawShape(4, shape, 100, 50, 0, 0);
		expectSameBlock(8, 8, 100, 50, 40, 30);
		free(shape);
	}
	// The builder's shapes, compressed or not, with or without a colour table.
	Bytes pixels(12 * 5);
	for (size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = (uint8_t)(i % 4);
	Bytes table(16, 0);
	for (int i = 1; i < 16; ++i)
		table[i] = (uint8_t)(100 + i);
	for (bool compressed : {false, true}) {
		for (bool withTable : {false, true}) {
			_screen->clearPage(4);
			const Bytes s = KyraTest::shapeFile(12, 5, pixels, false, compressed, withTable ? table : Bytes());
			_screen->drawShape(4, s.data(), 0, 0, 0, 0);
			for (int i = 0; i < 60; ++i) {
				// A 0 pixel is a hole and shows the cleared page, whatever the table holds. With a
				// table, pixel value 2 must come out as 102.
				const int want = pixels[i] ? (withTable ? table[pixels[i]] : pixels[i]) : 0;
				ASSERT_EQ(pixel(4, i % 12, i / 12), want) << compressed << withTable << i;
			}
		}
	}
}

// A shape drawn again after its bytes changed under the same address (as the shapes cut
// from pages are) shows its new picture: its pixels, its colour table, its size.
TEST_F(ShapeTest, AShapeWhoseBytesChangedDrawsItsNewPicture) {
	auto pixels = [](int w, int h, int seed) {
		Bytes p((size_t)(w * h));
		// The values stay within 0 to 15, so the same picture can be drawn with or without a
		// 16-entry table.
		for (size_t i = 0; i < p.size(); ++i)
			p[i] = (uint8_t)((i * 7 + (size_t)seed) % 5 == 0 ? 0 : 1 + (i + (size_t)seed) % 15);
		return p;
	};
	Bytes table1(16, 0), table2(16, 0);
	for (int i = 1; i < 16; ++i) {
		table1[i] = (uint8_t)(100 + i);
		table2[i] = (uint8_t)(150 + i);
	}
	struct Picture {
		int w, h, seed;
		const Bytes *table;
	};
	struct Case {
		const char *what;
		Picture first, second;
	};
	// In each pair one thing changes. 12x5 and 10x6 both hold 60 pixels from the same seed, so
	// there the pixel values agree and only the shape's dimensions tell the two apart.
	const Case cases[] = {
	    {"other pixels", {12, 5, 0, nullptr}, {12, 5, 3, nullptr}},
	    {"other pixels through a table", {12, 5, 0, &table1}, {12, 5, 3, &table1}},
	    {"another colour table", {12, 5, 0, &table1}, {12, 5, 0, &table2}},
	    {"another size", {12, 5, 0, nullptr}, {10, 6, 0, nullptr}},
	    {"the table dropped", {12, 5, 0, &table1}, {12, 5, 0, nullptr}},
	};
	for (const Case &c : cases) {
		for (bool compressed : {false, true}) {
			auto build = [&](const Picture &p) {
				return KyraTest::shapeFile(p.w, p.h, pixels(p.w, p.h, p.seed), false, compressed, p.table ? *p.table : Bytes());
			};
			const Bytes a = build(c.first), b = build(c.second);
			// Sized for the larger shape, so that the second one can be copied in without the
			// address changing.
			std::vector<uint8_t> buffer(std::max(a.size(), b.size()), 0);
			std::copy(a.begin(), a.end(), buffer.begin());
			// This draw gives the screen the chance to keep a decoded copy under this address. Its
			// own picture is not compared.
			_screen->drawShape(4, buffer.data(), 0, 0, 0, 0);
			std::copy(b.begin(), b.end(), buffer.begin());
			_screen->clearPage(4);
			_screen->drawShape(4, buffer.data(), 0, 0, 0, 0);
			const Bytes want = pixels(c.second.w, c.second.h, c.second.seed);
			// The compared area is wider and higher than either picture, so columns or rows left
			// from the first one would show.
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 16; ++x) {
					int v = 0;
					if (x < c.second.w && y < c.second.h) {
						v = want[(size_t)(y * c.second.w + x)];
						if (v && c.second.table)
							v = (*c.second.table)[(size_t)v];
					}
					ASSERT_EQ(pixel(4, x, y), v) << c.what << (compressed ? ", compressed, " : ", ") << x << "," << y;
				}
		}
	}
}

// Shapes drawn in turn, more of them than are kept decoded, each of them again and again
// (as a walk's frames are), each in its own buffer or all in one: every draw shows its own
// picture.
TEST_F(ShapeTest, ManyShapesDrawnInTurnEachShowTheirOwn) {
	const int count = 40;
	auto pixels = [](int seed) {
		Bytes p(12 * 5);
		for (size_t i = 0; i < p.size(); ++i)
			p[i] = (uint8_t)((i + (size_t)seed) % 4 == 0 ? 0 : 1 + (i * 3 + (size_t)seed * 11) % 200);
		return p;
	};
	std::vector<Bytes> shapes;
	for (int k = 0; k < count; ++k)
		shapes.push_back(KyraTest::shapeFile(12, 5, pixels(k), false, k % 2 == 1));
	std::vector<uint8_t> shared(1024, 0);
	for (bool oneBuffer : {false, true}) {
		for (int round = 0; round < 3; ++round) {
			for (int k = 0; k < count; ++k) {
				// Rounds step through the shapes with strides 1, 7 and 13 of the 40.
				const int n = (k * (round * 6 + 1)) % count;
				// The strides share no factor with 40, so each round draws every shape once in a
				// different order: with stride 7, k = 6 gives 42 % 40 = 2.
				const uint8_t *shape = shapes[(size_t)n].data();
				if (oneBuffer) {
					// In this mode the address never changes, so it cannot tell one shape from
					// another.
					std::copy(shapes[(size_t)n].begin(), shapes[(size_t)n].end(), shared.begin());
					shape = shared.data();
				}
				_screen->clearPage(4);
				_screen->drawShape(4, shape, 0, 0, 0, 0);
				const Bytes want = pixels(n);
				for (int y = 0; y < 5; ++y)
					for (int x = 0; x < 12; ++x)
						ASSERT_EQ(pixel(4, x, y), want[(size_t)(y * 12 + x)])
						    << "shape " << n << " round " << round << (oneBuffer ? " in one buffer " : " ") << x << "," << y;
			}
		}
	}
}

TEST_F(ShapeTest, EncodedFormsAndTheColorTable) {
	_screen->clearPage(2);
	uint8_t *empty = cut(0, 0, 300, 2, 2);
	// Each empty row is one (0, 255) and one (0, 45) pair.
	EXPECT_EQ(empty[8] | (empty[9] << 8), 8);
	const uint8_t want[8] = {0, 255, 0, 45, 0, 255, 0, 45};
	// Without a colour table the data follows the 10-byte header directly; with one it starts at
	// 26.
	EXPECT_EQ(memcmp(empty + 10, want, 8), 0);
	free(empty);
	// Noise does not shrink: stored uncompressed.
	for (int x = 0; x < 64; ++x)
		pixel(2, x, 0) = (uint8_t)(1 + (x * 37 + 11) % 200);
	uint8_t *noise = cut(0, 0, 64, 1, 0);
	// Compression was allowed by the flags of 0, so the encoder chose this form itself.
	EXPECT_EQ(noise[0] & 2, 2);
	free(noise);
	// More than fifteen colours: the table is full and later colours become slot 1.
	for (int x = 0; x < 20; ++x)
		pixel(2, x, 0) = (uint8_t)(50 + x);
	uint8_t *table = cut(0, 0, 20, 1, 1 | 2);
	// The colours are 50 to 69, and slots 1 to 15 take the first fifteen, so slot 15 holds 64.
	EXPECT_EQ(table[10 + 15], 64);
	// Pixel 16 has colour 66, which found no free slot.
	EXPECT_EQ(table[26 + 16], 1);
	free(table);
	// A block past the page is cut to it; so is an anim block too small to compress into.
	uint8_t *edge = cut(300, 190, 100, 100, 0);
	// Byte 2 is the height and byte 3 the low byte of the width: from (300, 190) a 320x200 page
	// has 20 columns and 10 rows left.
	EXPECT_EQ(edge[2], 10);
	EXPECT_EQ(edge[3], 20);
	free(edge);
	_screen->setAnimBlockPtr(4);
	uint8_t *small = cut(0, 0, 40, 8, 0);
	EXPECT_EQ(small[0] & 2, 2);
	free(small);
}

TEST_F(ShapeTest, ClippingScalingAndMirrors) {
	paint(0, 0, 40, 20);
	uint8_t *shape = cut(0, 0, 40, 20, 0);
	_screen->clearPage(4);
	// At x -5 the sixth column lands on column 0.
	_screen->drawShape(4, shape, -5, 0, 0, 0);
	expectSameBlock(5, 0, 0, 0, 35, 20);
	// Scale 128 halves 40x20 to 20x10; a zero extent draws nothing.
	_screen->clearPage(4);
	// Scales are in 256ths, so 128 takes every second column and row of the picture.
	_screen->drawShape(4, shape, 0, 0, 0, Kyra::Screen::DSF_SCALE, 128, 128);
	for (int y = 0; y < 10; ++y)
		for (int x = 0; x < 20; ++x)
			ASSERT_EQ(pixel(4, x, y), pixel(2, x * 2, y * 2));
	EXPECT_EQ(pixel(4, 25, 5), 0);
	_screen->clearPage(4);
	// 40 * 1 / 256 is less than one pixel, so the width becomes 0 although the height is
	// unchanged.
	_screen->drawShape(4, shape, 0, 0, 0, Kyra::Screen::DSF_SCALE, 1, 256);
	for (int x = 0; x < 40; ++x)
		ASSERT_EQ(pixel(4, x, 0), 0);
	// Mirrors.
	_screen->clearPage(4);
	// The shape is mirrored within its own box: its first column lands on 139 and its first row on
	// 119.
	_screen->drawShape(4, shape, 100, 100, 0, Kyra::Screen::DSF_X_FLIPPED | Kyra::Screen::DSF_Y_FLIPPED);
	for (int y = 0; y < 20; ++y)
		for (int x = 0; x < 40; ++x)
			ASSERT_EQ(pixel(4, 100 + 39 - x, 100 + 19 - y), pixel(2, x, y));
	// Centre and window coordinates; the dimension's right and bottom edges clip.
	_screen->clearPage(4);
	// With DSF_CENTER the position is the middle of the shape, so (20, 10) puts the corner of a
	// 40x20 shape at (0, 0).
	_screen->drawShape(4, shape, 20, 10, 0, Kyra::Screen::DSF_CENTER);
	expectSameBlock(0, 0, 0, 0, 40, 20);
	_screen->clearPage(4);
	// The position counts from the corner of dimension 5, which is at (8, 148).
	_screen->drawShape(4, shape, 0, 0, 5, Kyra::Screen::DSF_WND_COORDS);
	expectSameBlock(0, 0, 8, 148, 40, 20);
	_screen->clearPage(4);
	// Only 20 columns and 10 rows fit between (300, 190) and the edges.
	_screen->drawShape(4, shape, 300, 190, 0, 0);
	expectSameBlock(0, 0, 300, 190, 20, 10);
	free(shape);
}

TEST_F(ShapeTest, FullPageShapesDrawWhole) {
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			pixel(2, x, y) = (uint8_t)(1 + (x ^ y) % 200);
	// The fixture's 3750 bytes could not hold this picture, and the encoder would leave it
	// uncompressed.
	_screen->setAnimBlockPtr(70000);
	uint8_t *shape = cut(0, 0, 320, 200, 0);
	_screen->clearPage(4);
	_screen->drawShape(4, shape, 0, 0, 0, 0);
	expectSameBlock(0, 0, 0, 0, 320, 200);
	free(shape);
}

TEST_F(ShapeTest, PixelModes) {
	uint8_t lookup[256], remap[256], blendIndex[256];
	for (int i = 0; i < 256; ++i) {
		lookup[i] = (uint8_t)(i + 1);
		remap[i] = (uint8_t)(i + 100);
		// blendTable has the 256 entries for index 0 and no more. Colours 3 and 20, the shape's
		// and the background's, are the ones given that index.
		blendIndex[i] = (i == 3 || i == 20) ? 0 : 200;
	}
	Bytes blendTable(256, 0);
	for (int d = 0; d < 256; ++d)
		blendTable[d] = (uint8_t)(d ^ 0x40);
	// A colour table, as the remap mode steps over one.
	Bytes pixels(4, 3), identity(16);
	for (int i = 0; i < 16; ++i)
		identity[i] = (uint8_t)i;
	const Bytes shape = KyraTest::shapeFile(4, 1, pixels, false, false, identity);
	// Page 6 supplies the mask and page 8 the background that shows where a layer hides the shape.
	_screen->setShapePages(6, 8);
	struct Case {
		const char *what;
		int flags;
		uint8_t mask, want;
	};
	// Destination 10, background 20, shape colour 3, shape layer 2.
	const Case cases[] = {
		{"plain", 0, 0, 3},
		{"lookup", 0x100, 0, 4},
		{"shadow", 0x300, 0, 11},
		{"shadow with the remap bit", 0x700, 0, 11},
		{"shadow with the remap bit, in front", 0xF00, 2, 11},
		{"shadow with the remap bit, hidden", 0xF00, 3, 20},
		{"shadow with the remap bit, blended", 0x1700, 0, 11},
		{"remap", 0x8000 | 0x400, 0, 103},
		{"remap and lookup", 0x8000 | 0x500, 0, 104},
		{"layer in front", 0x800, 2, 3},
		{"layer hidden", 0x800, 3, 20},
		{"layer hidden, lookup", 0x900, 7, 20},
		{"blend", 0x1000, 0, 10 ^ 0x40},
		{"blend hidden", 0x1800, 5, 10 ^ 0x40},
		{"unhandled", 0x1900, 0, 3},
	};
	for (const Case &c : cases) {
		memset(page(4), 10, 320);
		memset(page(6), c.mask, 320);
		memset(page(8), 20, 320);
		const int f = c.flags;
		// The flags decide which trailing arguments drawShape reads and in which order: remap,
		// then lookup with its count, then the two blend tables, and the layer after them. Each
		// call must match its flags exactly, so the combinations are tested before the single
		// flags.
		if ((f & 0x8000) && (f & 0x100))
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, remap, lookup, 1);
		else if (f & 0x8000)
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, remap);
		else if ((f & 0x100) && (f & 0x800) && (f & 0x1000))
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, lookup, 1, blendIndex, blendTable.data(), 2);
		else if ((f & 0x100) && (f & 0x800))
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, lookup, 1, 2);
		else if ((f & 0x100) && (f & 0x1000))
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, lookup, 1, blendIndex, blendTable.data());
		else if ((f & 0x1000) && (f & 0x800))
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, blendIndex, blendTable.data(), 2);
		else if (f & 0x100)
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, lookup, 1);
		else if (f & 0x1000)
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, blendIndex, blendTable.data());
		else if (f & 0x800)
			_screen->drawShape(4, shape.data(), 0, 0, 0, f, 2);
		else
			_screen->drawShape(4, shape.data(), 0, 0, 0, f);
		EXPECT_EQ(pixel(4, 0, 0), c.want) << c.what;
		// Column 4 is just past the 4-wide shape and must keep the destination's colour.
		EXPECT_EQ(pixel(4, 4, 0), 10) << c.what;
	}
	// Dissolve with the default increment: every pixel takes its right-hand neighbour.
	memset(page(4), 10, 320);
	pixel(4, 4, 0) = 77;
	pixel(4, 5, 0) = 78;
	pixel(4, 6, 0) = 79;
	pixel(4, 7, 0) = 80;
	// The offset depends on the dissolving draws made before. Five cases above carry 0x200 (0x300,
	// 0x700, 0xF00 twice and 0x1700), so adding or removing one of them can change the pixel
	// expected here.
	_screen->drawShape(4, shape.data(), 0, 0, 0, 0x200);
	EXPECT_EQ(pixel(4, 3, 0), 78) << "the sixth dissolving draw takes the pixel 2 to the right";
}

// A character's or item's drawing behind the mask's layers, mirrored, scaled and cut at the
// left edge: each column takes its shape column, and the columns the mask puts behind layer
// 2 show the background page.
TEST_F(ShapeTest, LayeredShapesMirroredScaledAndCut) {
	uint8_t lookup[256];
	// Each pass through the table adds 10, so the result shows how many passes were made.
	for (int i = 0; i < 256; ++i)
		lookup[i] = (uint8_t)(i + 10);
	const Bytes shape = KyraTest::shapeFile(4, 1, Bytes{1, 2, 3, 4}, false, false);
	_screen->setShapePages(6, 8);
	const int mirrored = Kyra::Screen::DSF_X_FLIPPED, scaled = Kyra::Screen::DSF_SCALE;
	struct Case {
		const char *what;
		int x, flags;
		Bytes want; // from column 0
		int lookups = 1;
	};
	// Odd columns are hidden and show 20; the closing 10 is the untouched page after the shape. At
	// double width the columns are 1, 1, 2, 2, 3, 3, 4, 4, so the even ones show each value once.
	// At x -1 the mirrored 4, 3, 2, 1 starts with 3. Two lookups turn 1 into 21, while the
	// background's 20 is never looked up.
	const Case cases[] = {
		{"plain", 0, 0x800, {1, 20, 3, 20, 10}},
		{"mirrored", 0, 0x800 | mirrored, {4, 20, 2, 20, 10}},
		{"twice as wide", 0, 0x800 | scaled, {1, 20, 2, 20, 3, 20, 4, 20, 10}},
		{"twice as wide, mirrored", 0, 0x800 | scaled | mirrored, {4, 20, 3, 20, 2, 20, 1, 20, 10}},
		{"cut at the left", -1, 0x800, {2, 20, 4, 10}},
		{"cut at the left, mirrored", -1, 0x800 | mirrored, {3, 20, 1, 10}},
		{"mirrored, through the table", 0, 0x900 | mirrored, {14, 20, 12, 20, 10}},
		{"twice as wide, through the table", 0, 0x900 | scaled, {11, 20, 12, 20, 13, 20, 14, 20, 10}},
		{"through the table no times", 0, 0x900, {1, 20, 3, 20, 10}, 0},
		{"through the table twice", 0, 0x900, {21, 20, 23, 20, 10}, 2},
		{"mirrored, through the table three times", 0, 0x900 | mirrored, {34, 20, 32, 20, 10}, 3},
		{"twice as wide, through the table twice", 0, 0x900 | scaled, {21, 20, 22, 20, 23, 20, 24, 20, 10}, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		memset(page(4), 10, 320);
		// The mask alternates between 0 and 3, on either side of the shape's layer 2.
		for (int x = 0; x < 320; ++x)
			pixel(6, x, 0) = x % 2 ? 3 : 0;
		memset(page(8), 20, 320);
		if (c.flags & 0x100)
			_screen->drawShape(4, shape.data(), c.x, 0, 0, c.flags, lookup, c.lookups, 2, 512, 256);
		else
			_screen->drawShape(4, shape.data(), c.x, 0, 0, c.flags, 2, 512, 256);
		EXPECT_EQ(Bytes(page(4), page(4) + c.want.size()), c.want);
	}
}

TEST_F(ShapeTest, DamagedShapesDrawNothingOutside) {
	struct Case {
		const char *what;
		Bytes shape;
	};
	Bytes pixels(10 * 4, 5);
	Bytes good = KyraTest::shapeFile(10, 4, pixels, false, true);
	Bytes bigRl = good;
	bigRl[8] = 0xFF;
	bigRl[9] = 0xFF; // more run-length data than the anim block holds
	Bytes tinySize = good;
	// Bytes 6 and 7 are the shape's size, low byte first; 4 is less than the 10-byte header.
	tinySize[6] = 4;
	tinySize[7] = 0;
	Bytes runPast = KyraTest::shapeFile(10, 4, pixels, false, false);
	// The added pair is a run of 255 empty pixels, far more than the 40 the picture has. The size
	// is raised to match, so the pair counts as part of the shape.
	runPast.push_back(0);
	runPast.push_back(0xFF);
	runPast[6] = (uint8_t)runPast.size();
	Bytes cutData = good;
	cutData.resize(good.size() - 3);
	// The size agrees with the shortened data, so the decoder meets the end of its source in the
	// middle of the LCW data.
	cutData[6] = (uint8_t)cutData.size();
	const Case cases[] = {
		{"run-length data past the anim block", bigRl},
		{"size below the header", tinySize},
		{"data longer than the picture", runPast},
		{"LCW data cut short", cutData},
	};
	for (const Case &c : cases) {
		_screen->clearPage(4);
		// At (315, 198) only 5 columns and 2 rows are on the page, so the clipping is at work
		// while the data is bad.
		_screen->drawShape(4, c.shape.data(), 315, 198, 0, 0);
		// 4096 is a scale of 16, making the shape 160x64.
		_screen->drawShape(4, c.shape.data(), 0, 0, 0, Kyra::Screen::DSF_SCALE, 4096, 4096);
		// This pixel is just left of the first draw and out of reach of the second.
		EXPECT_EQ(pixel(4, 314, 198), 0) << c.what;
	}
	// A null shape, page 99 and dimension 12 must each return without drawing; reaching the end of
	// the test is the check.
	_screen->drawShape(4, nullptr, 0, 0, 0, 0);
	_screen->drawShape(99, good.data(), 0, 0, 0, 0);
	_screen->drawShape(4, good.data(), 0, 0, 12, 0);
}

TEST_F(ShapeTest, ShapeHeight) {
	Bytes s = KyraTest::shapeFile(4, 6, Bytes(24, 1), false, false);
	// The call returns the height it replaces. The pixel data keeps its six rows, and only the
	// first two are drawn.
	EXPECT_EQ(_screen->setNewShapeHeight(s.data(), 2), 6);
	_screen->clearPage(4);
	_screen->drawShape(4, s.data(), 0, 0, 0, 0);
	EXPECT_EQ(pixel(4, 0, 1), 1);
	EXPECT_EQ(pixel(4, 0, 2), 0);
	// Without a height the call puts back the original 6, and returns the 2 set before.
	EXPECT_EQ(_screen->setNewShapeHeight(s.data()), 2);
	EXPECT_EQ(s[2], 6);
}

} // End of anonymous namespace
