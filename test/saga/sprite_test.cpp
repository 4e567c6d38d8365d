// Sprite lists: both headers, the run-length data, the refused lists, scaling, clipped,
// centred and masked drawing, IHNM's reversed rows and the pointer test.
#include "saga/sprite.h"

#include "saga/gfx.h"
#include "saga/scene.h"

#include "saga_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SagaTest;
using SagaData::Bytes;
using SagaData::SpriteSpec;

namespace {

// Pixel (x, y) of an image: 10 y + x + 1, never 0.
SpriteSpec countingSprite(int w, int h, int xAlign = 0, int yAlign = 0) {
	SpriteSpec s{ xAlign, yAlign, w, h, std::vector<uint8_t>((size_t)w * h) };
	// Ten columns make the values distinct: (9, 0) gives 10 and (0, 1) gives 11. In wider images
	// values repeat, as (10, 0) also gives 11.
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			s.pixels[(size_t)y * w + x] = (uint8_t)(10 * y + x + 1);
	return s;
}

// A sprite object built without an engine, and the list it fills. Loading, plain drawing and the
// pointer test work this way; drawMasked goes through the engine fixture further down, because it
// needs a scene.
struct Lists {
	Lists() : sprite(nullptr) {}
	// Repeated calls add to the same list, so the images of a second call are numbered after those
	// of the first.
	void load(const std::string &data, bool bigEndian, bool big) {
		sprite.loadList((const byte *)data.data(), data.size(), bigEndian, big, list);
	}
	Saga::Sprite sprite;
	Saga::SpriteList list;
};

// A surface filled with 0xEE.
struct Canvas {
	// One byte per pixel. The fill and count() both treat the pixels as w * h consecutive bytes,
	// so they rely on rows without padding.
	Canvas(int w, int h) {
		s.create((uint16)w, (uint16)h, 1);
		memset(s.pixels, 0xEE, (size_t)w * h);
	}
	int at(int x, int y) { return *s.getBasePtr(x, y); }
	// count(0xEE) gives the untouched pixels, so w * h minus it is the number drawn. That holds
	// only while no sprite uses colour 0xEE (238) itself.
	int count(int value) {
		int n = 0;
		for (int i = 0; i < s.w * s.h; i++)
			n += ((byte *)s.pixels)[i] == value;
		return n;
	}
	Saga::Surface s;
};

TEST(SagaSpriteLists, BothHeadersInBothByteOrders) {
	struct Case {
		bool big, bigEndian;
	} cases[] = { { false, false }, { false, true }, { true, false }, { true, true } };
	for (const Case &c : cases) {
		// The sizes and anchors differ within and between the two images, so swapped fields or a
		// wrong offset for the second image would show up.
		const std::vector<SpriteSpec> specs = { countingSprite(3, 2, -1, -2), countingSprite(5, 4, 7, 0) };
		Lists l;
		l.load(SagaData::makeSpriteList(specs, c.big, c.bigEndian), c.bigEndian, c.big);
		ASSERT_EQ(2, l.list.spriteCount) << c.big << c.bigEndian;
		for (int i = 0; i < 2; i++) {
			const Saga::SpriteImage &image = l.list.images[i];
			EXPECT_EQ(specs[i].xAlign, image.xAlign);
			EXPECT_EQ(specs[i].yAlign, image.yAlign);
			EXPECT_EQ(specs[i].width, image.width);
			EXPECT_EQ(specs[i].height, image.height);
			EXPECT_EQ(specs[i].pixels, std::vector<uint8_t>(image.buffer, image.buffer + image.width * image.height));
		}
		// A second load appends.
		l.load(SagaData::makeSpriteList({ countingSprite(2, 1) }, c.big, c.bigEndian), c.bigEndian, c.big);
		EXPECT_EQ(3, l.list.spriteCount);
		// The appended image is number 2, and its pixel (1, 0) holds 0 + 1 + 1 = 2.
		EXPECT_EQ(2, l.list.images[2].buffer[1]);
	}
	// An empty resource changes nothing.
	Lists l;
	l.load(std::string(), false, false);
	EXPECT_EQ(0, l.list.spriteCount);
}

TEST(SagaSpriteLists, SmallHeaderAnchorsAreSigned) {
	// Little-endian count 1 and offset 4, then the four header bytes: 0xFE is -2 as a signed byte,
	// followed by 3, 5 and 2. The data is one pair, no transparent pixels and 10 literal ones,
	// filling 5 x 2.
	const std::string data = Bytes().u16(1).u16(4).raw("\xFE\x03\x05\x02").u8(0).u8(10).raw(std::string(10, '\x07')).str();
	Lists l;
	l.load(data, false, false);
	ASSERT_EQ(1, l.list.spriteCount);
	EXPECT_EQ(-2, l.list.images[0].xAlign);
	EXPECT_EQ(3, l.list.images[0].yAlign);
	EXPECT_EQ(5, l.list.images[0].width);
	EXPECT_EQ(2, l.list.images[0].height);
}

TEST(SagaSpriteLists, RunLengthData) {
	struct Case {
		const char *what;
		// Each pair of bytes is a transparent count and a literal count, followed by the literals.
		// Lengths are given explicitly because the data may contain zero bytes, and the literals
		// are split because "\x03ABC" would be read as a single hex escape.
		std::string runs;
		// Both the limit handed to the decoder and the number of bytes compared. In the first case
		// the runs cover 3 + 2 + 2 = 7 of 8 bytes, and the last must still come out as 0.
		size_t outLength;
		std::vector<uint8_t> pixels;
	} cases[] = {
		{ "stops before the last byte", std::string("\x00\x03" "ABC" "\x02\x02" "DE", 9), 8,
		  { 'A', 'B', 'C', 0, 0, 'D', 'E', 0 } },
		{ "a run that reaches the last byte writes it", std::string("\x05\x03" "ABC", 5), 8,
		  { 0, 0, 0, 0, 0, 'A', 'B', 'C' } },
		{ "runs past the image stop at its end", std::string("\x02\x09" "ABCDEFGHI", 11), 4, { 0, 0, 'A', 'B' } },
		{ "input ends inside a literal run", std::string("\x01\x05" "AB", 4), 6, { 0, 'A', 'B', 0, 0, 0 } },
		{ "no input", std::string(), 3, { 0, 0, 0 } },
	};
	Saga::Sprite sprite(nullptr);
	for (const Case &c : cases) {
		// Dirties the buffer first, so an expected 0 must have been written by the decoder. The 16
		// bytes cover the longest outLength here, 8.
		memset((void *)sprite.decodeBuffer(), 0x55, 16);
		sprite.decodeRLEBuffer((const byte *)c.runs.data(), c.runs.size(), c.outLength);
		EXPECT_EQ(c.pixels, std::vector<uint8_t>(sprite.decodeBuffer(), sprite.decodeBuffer() + c.outLength)) << c.what;
	}
}

TEST(SagaSpriteLists, TheLargestImageFitsTheDecodeBuffer) {
	Lists l;
	std::vector<uint8_t> full((size_t)320 * 200);
	// Values run from 1 to 251 and are never 0. As 251 does not divide the row width of 320,
	// neighbouring rows differ and a shifted row would be noticed.
	for (size_t i = 0; i < full.size(); i++)
		full[i] = (uint8_t)(i % 251 + 1);
	l.load(SagaData::makeSpriteList({ SpriteSpec{ 0, 0, 320, 200, full } }, true, false), false, true);
	ASSERT_EQ(1, l.list.spriteCount);
	EXPECT_EQ(full, std::vector<uint8_t>(l.list.images[0].buffer, l.list.images[0].buffer + full.size()));
	// One column more makes 321 x 200 = 64200 bytes against the 64000 just accepted. The exit
	// happens in a child process of the death test, so the test itself carries on.
	EXPECT_EXIT(l.load(SagaData::makeSpriteList({ SpriteSpec{ 0, 0, 321, 200, std::vector<uint8_t>(321 * 200, 1) } },
	                                            true, false),
	                   false, true),
	            ::testing::ExitedWithCode(1), "Sprite::decodeRLEBuffer outLength > _decodeBufLen");
}

TEST(SagaSpriteLists, BadListsEndTheProgram) {
	// In the small form the count takes bytes 0 and 1, the offset bytes 2 and 3, and the image
	// starts at 4. Cutting at 3 therefore splits the offset and cutting at 6 splits the header.
	const std::string good = SagaData::makeSpriteList({ countingSprite(2, 2) }, false, false);
	// Big offsets take four bytes, so one entry occupies bytes 2 to 5 and a cut at 5 loses its
	// last byte.
	const std::string goodBig = SagaData::makeSpriteList({ countingSprite(2, 2) }, true, false);
	struct Case {
		const char *what;
		std::string data;
		bool big;
	} cases[] = {
		{ "offsets cut", good.substr(0, 3), false },
		{ "big offsets cut", goodBig.substr(0, 5), true },
		{ "offset at the end", Bytes().u16(1).u16(4).str(), false },
		{ "offset past the end", Bytes().u16(1).u16(900).str(), false },
		{ "header cut", good.substr(0, 6), false },
		{ "big header cut", goodBig.substr(0, 12), true },
		{ "count past the offsets", Bytes().u16(3).u16(4).str(), false },
	};
	// Each case loads into a list of its own inside the death test's child process. The pattern is
	// the start of the message shared by the refusals, so it does not tell which of the checks
	// stopped the load.
	for (const Case &c : cases)
		EXPECT_EXIT(
		    {
			    Lists l;
			    l.load(c.data, false, c.big);
		    },
		    ::testing::ExitedWithCode(1), "Sprite::loadList offset exceed")
		    << c.what;
}

TEST(SagaSpriteLists, AListPastSixteenBitsIsRefused) {
	// 40000 entries sharing one empty image, twice: the sum would wrap.
	Bytes b;
	// More than a signed 16-bit number holds, yet within the unsigned count field. Twice 40000 is
	// 80000, which would wrap to 14464 in 16 bits.
	const int count = 40000;
	b.u16(count);
	// Zero width and height leave no pixels to decode, so one image can serve every entry. It sits
	// right behind the count and the offsets, at 2 + 4 * 40000 = 160002.
	const std::string image(8, '\0');
	for (int i = 0; i < count; i++)
		b.u32(2 + 4 * count);
	b.raw(image);
	const std::string data = b.str();
	Lists l;
	l.load(data, false, true);
	// The first load must succeed, which shows that the refusal below depends on the sum and not
	// on the size of the resource.
	EXPECT_EQ(count, l.list.spriteCount);
	EXPECT_EXIT(l.load(data, false, true), ::testing::ExitedWithCode(1), "Sprite::loadList list of 80000 sprites");
}

TEST(SagaSpriteLists, SharedCopiesNeverFreeTheImages) {
	Lists l;
	l.load(SagaData::makeSpriteList({ countingSprite(2, 2), countingSprite(3, 3) }, false, false), false, false);
	{
		// The inner scope destroys this copy while the original is still in use. If the copy freed
		// the images, the checks on l.list further down would read released memory.
		Saga::SpriteList copy;
		copy.shareWith(l.list);
		EXPECT_EQ(2, copy.spriteCount);
		EXPECT_EQ(l.list.images, copy.images);
	}
	// Loading into a copy makes it a list of its own.
	Saga::SpriteList copy;
	copy.shareWith(l.list);
	// Eleven bytes: count 1, offset 4, anchors 0 and 0, size 1 x 1, then no transparent pixel and
	// one literal 9. The copy must end with one sprite, not three, so the shared entries are
	// dropped rather than appended to.
	l.sprite.loadList((const byte *)"\x01\x00\x04\x00\x00\x00\x01\x01\x00\x01\x09", 11, false, false, copy);
	EXPECT_EQ(1, copy.spriteCount);
	EXPECT_NE(l.list.images, copy.images);
	EXPECT_EQ(2, l.list.spriteCount);
	// The original list still holds its first image, whose pixel (0, 0) is 1.
	EXPECT_EQ(1, l.list.images[0].buffer[0]);
}

TEST(SagaSpriteDraw, HalfScaleKeepsTheOddRowsAndColumns) {
	Lists l;
	l.load(SagaData::makeSpriteList({ countingSprite(10, 10, -5, 3) }, false, false), false, false);
	int w, h, xAlign, yAlign;
	const byte *buffer;
	// Scale 256 is full size, so 128 is half: (128 * 10 + 127) >> 8 = 5. The anchors are scaled by
	// the same shift without the 127, so -5 becomes -3, where a division would give -2.
	ASSERT_TRUE(l.sprite.getScaledSpriteBuffer(l.list, 0, 128, w, h, xAlign, yAlign, buffer));
	EXPECT_EQ(5, w);
	EXPECT_EQ(5, h);
	EXPECT_EQ(-3, xAlign) << "an arithmetic shift";
	EXPECT_EQ(1, yAlign);
	// Target (0, 0) takes stored pixel (1, 1), which is 12, and target (4, 4) takes (9, 9), which
	// is 100.
	for (int r = 0; r < 5; r++)
		for (int c = 0; c < 5; c++)
			EXPECT_EQ(10 * (2 * r + 1) + (2 * c + 1) + 1, buffer[r * 5 + c]) << r << "," << c;
	// Sizes of other scales: (scale x n + 127) >> 8.
	struct Case {
		// At 64 the sum is 767, just short of 3 * 256, hence 2. At 300 the formula would give 12,
		// but the stored size is kept, so sprites are not enlarged. At 1 the size is 0 and the
		// call still returns true.
		int scale, size;
	} cases[] = { { 256, 10 }, { 300, 10 }, { 255, 10 }, { 64, 2 }, { 1, 0 }, { 200, 8 } };
	for (const Case &c : cases) {
		ASSERT_TRUE(l.sprite.getScaledSpriteBuffer(l.list, 0, c.scale, w, h, xAlign, yAlign, buffer));
		EXPECT_EQ(c.size, w) << c.scale;
		EXPECT_EQ(c.size, h) << c.scale;
	}
}

TEST(SagaSpriteDraw, ClippedAndCentred) {
	Lists l;
	l.load(SagaData::makeSpriteList({ countingSprite(4, 3, -1, -1) }, false, false), false, false);
	Canvas c(20, 12);
	// Right and bottom are exclusive: the clip covers x 3 to 14 and y 2 to 9.
	const Common::Rect clip(3, 2, 15, 10);
	// At (3, 2) the anchors put the image at (2, 1): its first row and column are clipped.
	l.sprite.draw(&c.s, clip, l.list, 0, Common::Point(3, 2), 256);
	EXPECT_EQ(0xEE, c.at(2, 1));
	EXPECT_EQ(0xEE, c.at(3, 1));
	EXPECT_EQ(0xEE, c.at(2, 2));
	EXPECT_EQ(12, c.at(3, 2)); // row 1, column 1
	EXPECT_EQ(24, c.at(5, 3)); // row 2, column 3
	// Columns 3 to 5 of rows 2 and 3 remain, which is six pixels.
	EXPECT_EQ(20 * 12 - 6, c.count(0xEE));
	// At the right and bottom edges of the clip.
	Canvas d(20, 12);
	// The image starts at (13, 8), so two columns and two rows fit before the clip ends.
	l.sprite.draw(&d.s, clip, l.list, 0, Common::Point(14, 9), 256);
	EXPECT_EQ(1, d.at(13, 8));
	EXPECT_EQ(2, d.at(14, 8));
	EXPECT_EQ(12, d.at(14, 9));
	EXPECT_EQ(20 * 12 - 4, d.count(0xEE));
	// Wholly outside: nothing.
	Canvas e(20, 12);
	l.sprite.draw(&e.s, clip, l.list, 0, Common::Point(40, 3), 256);
	l.sprite.draw(&e.s, clip, l.list, 0, Common::Point(-10, -10), 256);
	EXPECT_EQ(20 * 12, e.count(0xEE));
	// Centred in a 10 x 9 box at (5, 1): (10 - 4) / 2 and (9 - 3) / 2 plus the anchors.
	Canvas f(20, 12);
	l.sprite.draw(&f.s, Common::Rect(0, 0, 20, 12), l.list, 0, Common::Rect(5, 1, 15, 10), 256);
	EXPECT_EQ(1, f.at(5 + 3 - 1, 1 + 3 - 1));
	EXPECT_EQ(0xEE, f.at(5 + 3 - 2, 1 + 3 - 1));
	// A box smaller than the image: no negative space.
	Canvas g(20, 12);
	l.sprite.draw(&g.s, Common::Rect(0, 0, 20, 12), l.list, 0, Common::Rect(5, 5, 7, 6), 256);
	// The box is only 2 x 1. An unlimited (2 - 4) / 2 = -1 would move the image to (3, 3) and put
	// 12 here; with the space held at 0 only the anchors move it.
	EXPECT_EQ(1, g.at(4, 4));
}

TEST(SagaSpriteDraw, TransparentPixelsLeaveTheSurface) {
	Lists l;
	SpriteSpec s = countingSprite(3, 1);
	// Value 0 is the transparent one. The middle pixel lands at (2, 0), where the fill must
	// survive between two drawn neighbours.
	s.pixels[1] = 0;
	l.load(SagaData::makeSpriteList({ s }, false, false), false, false);
	Canvas c(5, 2);
	l.sprite.draw(&c.s, Common::Rect(0, 0, 5, 2), l.list, 0, Common::Point(1, 0), 256);
	EXPECT_EQ(1, c.at(1, 0));
	EXPECT_EQ(0xEE, c.at(2, 0));
	EXPECT_EQ(3, c.at(3, 0));
}

TEST(SagaSpriteDraw, NumbersOutsideTheListWarnAndDrawNothing) {
	Lists l;
	l.load(SagaData::makeSpriteList({ countingSprite(2, 2) }, false, false), false, false);
	// The list has one sprite, so 1 is the first number past its end, -1 lies before it, and 70000
	// does not fit in 16 bits.
	for (int n : { 1, -1, 70000 }) {
		Canvas c(8, 8);
		testing::internal::CaptureStderr();
		l.sprite.draw(&c.s, Common::Rect(0, 0, 8, 8), l.list, n, Common::Point(2, 2), 256);
		l.sprite.draw(&c.s, Common::Rect(0, 0, 8, 8), l.list, n, Common::Rect(0, 0, 8, 8), 128);
		EXPECT_FALSE(l.sprite.isOpaqueAt(l.list, n, Common::Point(2, 2), 256, Common::Point(2, 2)));
		const std::string err = testing::internal::GetCapturedStderr();
		// The output of all three calls is searched together, so this proves at least one warning
		// and not one for each call.
		EXPECT_NE(std::string::npos, err.find("Sprite: sprite")) << n;
		EXPECT_EQ(64, c.count(0xEE)) << n;
	}
}

TEST(SagaSpriteDraw, OpaquePoints) {
	Lists l;
	// With the anchors the box covers x 48 to 51 and y 46 to 49, so the hole at (1, 1) is at
	// screen point (49, 47).
	SpriteSpec s = countingSprite(4, 4, -2, -4);
	s.pixels[5] = 0; // (1, 1)
	l.load(SagaData::makeSpriteList({ s }, false, false), false, false);
	const Common::Point at(50, 50);
	struct Case {
		int x, y, scale;
		bool opaque;
	} cases[] = {
		{ 48, 46, 256, true },  { 51, 49, 256, true },  { 49, 47, 256, false }, { 47, 46, 256, false },
		{ 52, 46, 256, false }, { 48, 50, 256, false }, { 48, 45, 256, false },
		// Half size: 2 x 2 at (49, 48) of the odd rows and columns, (1, 1) among them.
		{ 49, 48, 128, false }, { 50, 48, 128, true },  { 49, 49, 128, true },  { 50, 49, 128, true },
		{ 51, 49, 128, false }, { 48, 48, 128, false },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.opaque, l.sprite.isOpaqueAt(l.list, 0, at, c.scale, Common::Point(c.x, c.y)))
		    << c.x << "," << c.y << " at " << c.scale;
}

// The pointer test of a sprite with holes at sizes from the smallest to the largest, at every
// point of its box and a band round it: the answers are pinned.
TEST(SagaSpriteDraw, OpaquePointsAtEverySizeAsBefore) {
	Lists l;
	SpriteSpec s = countingSprite(37, 23, -18, -22);
	// One pixel in five becomes a hole along each row, and the pattern shifts from row to row
	// because of the y term.
	for (int y = 0; y < 23; y++)
		for (int x = 0; x < 37; x++)
			if ((x * 7 + y * 3) % 5 == 0)
				s.pixels[(size_t)y * 37 + x] = 0;
	l.load(SagaData::makeSpriteList({ s }, false, false), false, false);
	// At full size the box covers x 82 to 118 and y 58 to 80. The scan below goes from (78, 54) to
	// (121, 83), so it also takes in points outside on all four sides.
	const Common::Point at(100, 80);
	TestSupport::Fnv1a digest;
	int opaque = 0;
	for (int scale : { 1, 2, 3, 7, 50, 64, 100, 127, 128, 129, 170, 200, 230, 254, 255, 256 })
		for (int y = 80 - 26; y < 80 + 4; y++)
			for (int x = 100 - 22; x < 100 + 22; x++) {
				const byte hit = l.sprite.isOpaqueAt(l.list, 0, at, scale, Common::Point((int16)x, (int16)y));
				// One byte per point goes in, so the pinned value depends on the order of the
				// three loops and on the list of scales. Changing either needs a new value.
				digest.add(&hit, 1);
				opaque += hit;
			}
	// Guards against a digest pinned over answers that are nearly all false.
	EXPECT_GT(opaque, 2000);
	EXPECT_EQ(0x8ff05404a3e76fbcULL, digest.value) << std::hex << digest.value;
}

// Drawing with the engine: the scene's depth mask, and IHNM's row order.
class SagaSpriteEngineTest : public EngineTest {
protected:
	// A scene whose mask has depth leftDepth left of x 100 and rightDepth from it.
	void startWithMask(int row, int maskW, int maskH, int leftDepth, int rightDepth) {
		startWithMask(row, maskW, maskH, [=](int x, int) { return x < 100 ? leftDepth : rightDepth; });
	}
	void startWithMask(int row, int maskW, int maskH, const std::function<int(int x, int y)> &maskAt) {
		SagaData::GameBuilder g = basicGame(row);
		const bool ihnm = g.row().ihnm;
		SagaData::SceneSpec s;
		// The picture keeps the full scene size of the game whatever the size of the mask, which
		// lets a test use a mask smaller than the scene.
		s.resources.push_back({ kTypeBackground, scenePicture(g, ihnm ? 640 : 320, ihnm ? 304 : 137, 1) });
		std::vector<uint8_t> mask((size_t)maskW * maskH);
		for (int y = 0; y < maskH; y++)
			for (int x = 0; x < maskW; x++)
				mask[(size_t)y * maskW + x] = (uint8_t)maskAt(x, y);
		s.resources.push_back(
		    { kTypeMask, SagaData::makeImage(maskW, maskH, mask, SagaData::rampPalette(0), g.bigEndian(), ihnm) });
		// The scene has to be part of the game data before start(), and changeScene() then makes
		// its mask the current one.
		g.addScene(2, s);
		start(g);
		vm()->_scene->changeScene(2, 0, Saga::kSceneCut);
		harness->steps(1);
	}
	void loadSprite(const SpriteSpec &s) {
		// The header form must match the running game: the big one for IHNM and for Macintosh
		// versions, the small one otherwise. The data is little-endian in either case.
		const bool big = vm()->isIHNM() || vm()->getPlatform() == Common::kPlatformMacintosh;
		const std::string data = SagaData::makeSpriteList({ s }, big, false);
		vm()->_sprite->loadList((const byte *)data.data(), data.size(), false, big, list);
	}
	// Rows of transparent runs of every length from 1 to 24 between opaque runs of 1 to 3.
	static SpriteSpec runsSprite() {
		SpriteSpec sprite{ 0, 0, 64, 24, {} };
		for (int y = 0; y < 24; y++) {
			// Row y has transparent runs of y + 1 pixels. The opaque runs cycle through 1, 2 and
			// 3, and the start value varies with the row: row 0 begins with one, row 1 with two.
			int x = 0, run = y % 7;
			while (x < 64) {
				for (int k = 0; k < y + 1 && x < 64; k++, x++)
					sprite.pixels.push_back(0);
				for (int k = 0; k < run % 3 + 1 && x < 64; k++, x++)
					sprite.pixels.push_back((uint8_t)(1 + (x * 3 + y) % 250));
				run++;
			}
		}
		// The largest value is 1 + 63 * 3 + 23 = 213, so no drawn pixel can be mistaken for the
		// 0xEE fill when drawn pixels are counted. Both inner loops stop at x 64, which gives
		// exactly 64 pixels per row.
		return sprite;
	}
	// The low nibble is the depth, the bits above it a type from 0 to 2; (1, 0) gives 0x15.
	// Stepping by 5 modulo 16 takes a row through all sixteen depths in sixteen pixels.
	static int varyingMask(int x, int y) { return ((x * 5 + y * 3) % 16) | ((x + y) % 3) << 4; }
	// Belongs to the fixture and is not emptied by startWithMask(). A test that loads once per
	// game adds number 1 on its second pass, while number 0 remains the sprite of the first pass.
	Saga::SpriteList list;
};

TEST_F(SagaSpriteEngineTest, MaskedByTheDepthNibble) {
	// Nibbles 5 and 10 with different upper bits: only the nibble may decide. A pixel is drawn
	// where its mask nibble is greater than the depth passed in.
	startWithMask(kRowIteDosCD, 320, 137, 0x15, 0x0A);
	loadSprite(SagaData::blockSprite(20, 4, 9));
	Canvas c(320, 137);
	const Common::Rect clip(0, 0, 320, 137);
	// Depth 7: the left half's nibble 5 hides it, the right's 10 shows it.
	vm()->_sprite->drawMasked(&c.s, clip, list, 0, Common::Point(90, 20), 256, 7);
	EXPECT_EQ(0xEE, c.at(95, 21));
	EXPECT_EQ(9, c.at(100, 21));
	EXPECT_EQ(9, c.at(109, 23));
	EXPECT_EQ(0xEE, c.at(110, 21));
	// Depth 10 is not above 10: nothing.
	Canvas d(320, 137);
	vm()->_sprite->drawMasked(&d.s, clip, list, 0, Common::Point(90, 20), 256, 10);
	EXPECT_EQ(320 * 137, d.count(0xEE));
	// Half size (10 x 2 at (90, 20)) and clipped.
	Canvas e(320, 137);
	vm()->_sprite->drawMasked(&e.s, Common::Rect(0, 0, 95, 137), list, 0, Common::Point(90, 20), 128, 0);
	EXPECT_EQ(9, e.at(90, 20));
	EXPECT_EQ(9, e.at(94, 21));
	EXPECT_EQ(0xEE, e.at(95, 21));
	EXPECT_EQ(0xEE, e.at(90, 22));
	// The clip ends at x 95, which leaves 5 of the 10 columns on 2 rows.
	EXPECT_EQ(10, 320 * 137 - e.count(0xEE));
}

// Rows of transparent runs of every length from 1 to 23 between opaque runs of 1 to 3, drawn
// over a mask whose depth and type change at every pixel, at each of eight columns, depths
// below, among and above the mask's, whole, clipped at either side and at half size: every
// picture is pinned.
TEST_F(SagaSpriteEngineTest, MaskedRunsAsBefore) {
	for (int row : { kRowIteDosCD, kRowIhnm }) {
		const bool ihnm = row == kRowIhnm;
		const int w = ihnm ? 640 : 320, h = ihnm ? 304 : 137;
		startWithMask(row, w, h, varyingMask);
		loadSprite(runsSprite());
		TestSupport::Fnv1a digest;
		int drawn = 0;
		// The sprite starts between x 30 and 37 and at y 20. The second clip cuts its left side,
		// the third its right, and the fourth leaves only rows 25 to 39, cutting top and bottom at
		// full size.
		const Common::Rect clips[] = { Common::Rect(0, 0, (int16)w, (int16)h), Common::Rect(45, 0, (int16)w, (int16)h),
			                           Common::Rect(0, 0, 83, (int16)h), Common::Rect(0, 25, (int16)w, 40) };
		for (const Common::Rect &clip : clips)
			for (int column = 0; column < 8; column++)
				for (int depth : { 0, 6, 15 })
					for (int scale : { 256, 128 }) {
						Canvas c(w, h);
						vm()->_sprite->drawMasked(&c.s, clip, list, 0, Common::Point((int16)(30 + column), 20), scale,
						                          depth);
						// Whole canvases are added, untouched pixels included, so a pixel drawn in
						// the wrong place changes the digest too. Each game feeds 4 * 8 * 3 * 2 =
						// 192 pictures into its own value.
						digest.add(c.s.pixels, (size_t)w * h);
						drawn += w * h - c.count(0xEE);
					}
		EXPECT_GT(drawn, 10000) << (ihnm ? "IHNM" : "ITE");
		EXPECT_EQ(ihnm ? 0xbf221d344b5ea297ULL : 0x504ddc2e90360d24ULL, digest.value) << std::hex << digest.value << (ihnm ? " IHNM" : " ITE");
	}
}

// The same at sizes from the smallest to the largest, placed with a left anchor, whole and
// clipped at the left and the top.
TEST_F(SagaSpriteEngineTest, MaskedAtEverySizeAsBefore) {
	for (int row : { kRowIteDosCD, kRowIhnm }) {
		const bool ihnm = row == kRowIhnm;
		const int w = ihnm ? 640 : 320, h = ihnm ? 304 : 137;
		startWithMask(row, w, h, varyingMask);
		SpriteSpec sprite = runsSprite();
		// Near full size the anchors put the corner at (30, 36), so the second clip below cuts 7
		// columns and 5 rows.
		sprite.xAlign = -20;
		sprite.yAlign = -24;
		loadSprite(sprite);
		TestSupport::Fnv1a digest;
		int drawn = 0;
		const Common::Rect clips[] = { Common::Rect(0, 0, (int16)w, (int16)h), Common::Rect(37, 41, (int16)w, (int16)h) };
		// The smallest scales also pin the empty result: at 3 the height is (3 * 24 + 127) >> 8 =
		// 0 and nothing is drawn, while 7 gives an image of 2 x 1.
		for (const Common::Rect &clip : clips)
			for (int scale : { 1, 2, 3, 7, 50, 64, 100, 127, 129, 170, 200, 230, 254, 255 }) {
				Canvas c(w, h);
				vm()->_sprite->drawMasked(&c.s, clip, list, 0, Common::Point(50, 60), scale, 6);
				digest.add(c.s.pixels, (size_t)w * h);
				drawn += w * h - c.count(0xEE);
			}
		EXPECT_GT(drawn, 1000) << (ihnm ? "IHNM" : "ITE");
		EXPECT_EQ(ihnm ? 0xa6f1e4243c5391f8ULL : 0x32ecb00c00676ba6ULL, digest.value) << std::hex << digest.value << (ihnm ? " IHNM" : " ITE");
	}
}

TEST_F(SagaSpriteEngineTest, MaskedDrawingStaysInsideTheMask) {
	// A mask smaller than the clip: the pixels past it are not drawn.
	startWithMask(kRowIteDosCD, 120, 40, 0x0F, 0x0F);
	loadSprite(SagaData::blockSprite(30, 30, 9));
	Canvas c(320, 137);
	vm()->_sprite->drawMasked(&c.s, Common::Rect(0, 0, 320, 137), list, 0, Common::Point(100, 20), 256, 3);
	EXPECT_EQ(9, c.at(119, 39));
	EXPECT_EQ(0xEE, c.at(120, 30));
	EXPECT_EQ(0xEE, c.at(110, 40));
	// The part of the block inside the mask is 20 x 20, from (100, 20) to (119, 39). The expected
	// count is one pixel less for each row.
	EXPECT_EQ(19 * 20, 320 * 137 - c.count(0xEE));
}

TEST_F(SagaSpriteEngineTest, WithoutAMaskDrawingIsPlain) {
	start(kRowIteDosCD);
	vm()->_scene->changeScene(1, 0, Saga::kSceneCut);
	loadSprite(SagaData::blockSprite(4, 4, 9));
	Canvas c(320, 137);
	// Depth 15 would hide everything behind a mask, since no nibble is greater. Pixels appearing
	// here show that the depth is ignored when the scene has no mask.
	vm()->_sprite->drawMasked(&c.s, Common::Rect(0, 0, 320, 137), list, 0, Common::Point(10, 10), 256, 15);
	EXPECT_EQ(12, 320 * 137 - c.count(0xEE));
}

TEST_F(SagaSpriteEngineTest, IhnmRowsAreDrawnUpwardsInsideTheClip) {
	startWithMask(kRowIhnm, 640, 304, 0x0F, 0x0F);
	// Rows of 1, 2, 3, 4 from the top of the stored image; its first pixel transparent.
	SpriteSpec s{ 0, 0, 3, 4, {} };
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 3; x++)
			s.pixels.push_back((uint8_t)(y + 1));
	// Column 0 is used only by the pointer test at the end; the drawn rows are read at x 11, which
	// is column 1.
	s.pixels[0] = 0;
	loadSprite(s);
	struct Case {
		const char *what;
		bool masked;
		Common::Rect clip;
		// The sprite covers y 10 to 13, so the first and last entries must stay untouched.
		// Clipping has to remove screen rows, not stored ones: with the top at 12, the stored rows
		// 2 and 1 remain.
		std::vector<int> rows; // screen rows 9 to 14 at x 11
	} cases[] = {
		{ "whole", false, Common::Rect(0, 0, 640, 304), { 0xEE, 4, 3, 2, 1, 0xEE } },
		{ "top clipped", false, Common::Rect(0, 12, 640, 304), { 0xEE, 0xEE, 0xEE, 2, 1, 0xEE } },
		{ "bottom clipped", false, Common::Rect(0, 0, 640, 12), { 0xEE, 4, 3, 0xEE, 0xEE, 0xEE } },
		{ "masked", true, Common::Rect(0, 0, 640, 304), { 0xEE, 4, 3, 2, 1, 0xEE } },
		{ "masked, top clipped", true, Common::Rect(0, 11, 640, 304), { 0xEE, 0xEE, 3, 2, 1, 0xEE } },
		{ "masked, bottom clipped", true, Common::Rect(0, 0, 640, 11), { 0xEE, 4, 0xEE, 0xEE, 0xEE, 0xEE } },
	};
	for (const Case &c : cases) {
		Canvas canvas(640, 304);
		if (c.masked)
			vm()->_sprite->drawMasked(&canvas.s, c.clip, list, 0, Common::Point(10, 10), 256, 2);
		else
			vm()->_sprite->draw(&canvas.s, c.clip, list, 0, Common::Point(10, 10), 256);
		std::vector<int> rows;
		for (int y = 9; y < 15; y++)
			rows.push_back(canvas.at(11, y));
		EXPECT_EQ(c.rows, rows) << c.what;
	}
	// The pointer test reads the stored rows top-down.
	EXPECT_FALSE(vm()->_sprite->isOpaqueAt(list, 0, Common::Point(10, 10), 256, Common::Point(10, 10)));
	// Point (10, 13) reads the last stored row and is opaque, although drawing puts the
	// transparent first pixel there. The test and the picture thus use opposite row orders in this
	// game.
	EXPECT_TRUE(vm()->_sprite->isOpaqueAt(list, 0, Common::Point(10, 10), 256, Common::Point(10, 13)));
}

} // End of anonymous namespace
