// Sprites: both run-length formats, raw frames, mirroring, scaling, shading, blending,
// clipping at the game area's edges, surfaces, and frames whose data fall short.
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "support/sword2/graphics.h"

#include "sword2_fixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace Sword2Test {
namespace SpriteCases {

using namespace Sword2Data;
using Sword2::SpriteInfo;

const uint32 kRoom = 2000;

class Sword2SpriteTest : public Sword2Fixture {
protected:
	// A location of colour 0x49 (r 2, g 2, b 1) with the grid palette in force, and a
	// light mask of 16 over its left half.
	void SetUp() override {
		Sword2Fixture::SetUp();
		Location l;
		l.background = Picture(640, 400, 0x49);
		l.mask = Picture(640, 400, 0);
		for (int y = 0; y < 400; y++)
			for (int x = 0; x < 320; x++)
				l.mask.at(x, y) = 16;
		Game g = smallGame();
		g.add(kRoom, kScreen, "room", screenPayload(l));
		start(g);
		screen()->initBackground(kRoom, 0);
		screen()->setFullPalette(0);
		screen()->setRenderDetail(2);
		clear();
	}
	Sword2::Screen *screen() { return _engine->_screen; }
	void clear(byte c = 0x49) { memset(screen()->getScreen(), c, 640 * 480); }
	byte at(int x, int y) { return screen()->getScreen()[y * 640 + x]; }
	// A sprite of data at game-area (x, y), not scrolled.
	SpriteInfo sprite(Bytes &data, uint16 w, uint16 h, uint16 type, int16 x = 0, int16 y = 0) {
		SpriteInfo s;
		memset(&s, 0, sizeof(s));
		s.x = x;
		s.y = y;
		s.w = w;
		s.h = h;
		s.type = (uint16)(type | Sword2::kSpriteDisplayAlign);
		s.data = data.data();
		s.dataLength = (uint32)data.size();
		return s;
	}
	std::vector<byte> row(int y, int x0, int n) {
		std::vector<byte> v;
		for (int x = x0; x < x0 + n; x++)
			v.push_back(at(x, y));
		return v;
	}
};

struct RleCase {
	uint16 w;
	int32 result;
	std::vector<byte> pixels;
};

TEST_F(Sword2SpriteTest, Rle256UnpacksExactlyItsFrame) {
	Bytes data = {3, 7, 2, 9, 8, 0, 1, 5};
	const RleCase cases[] = {
	    {6, 0, {7, 7, 7, 9, 8, 5}},
	    {5, 0, {7, 7, 7, 9, 8}},
	    {4, Sword2::kErrDecompression, {}},
	    {7, Sword2::kErrDecompression, {}}, // the data end first
	};
	for (const RleCase &c : cases) {
		clear();
		SpriteInfo s = sprite(data, c.w, 1, Sword2::kSpriteRle256, 0, 10);
		EXPECT_EQ(screen()->drawSprite(&s), c.result) << c.w;
		if (!c.result)
			EXPECT_EQ(row(50, 0, c.w), c.pixels);
		else
			EXPECT_EQ(at(0, 50), 0x49);
	}
}

// A frame long enough that most packets are read by the decoder's unchecked stretch: fills and
// raw packets of the longest, past-a-word and shortest lengths, empty fills and empty raw
// packets; both formats, and the input cut inside a raw packet early in the frame.
TEST_F(Sword2SpriteTest, LongFramesUnpackEveryPacketLength) {
	const uint16 kWide = 64, kDeep = 40;
	Bytes table(16);
	for (int i = 0; i < 16; i++)
		table[i] = (uint8_t)(0x60 + i);
	const int lengths[] = {255, 17, 16, 15, 9, 8, 1, 0, 2, 254, 33};
	for (const bool nibbles : {false, true}) {
		Bytes data, pixels;
		int k = 0;
		while (pixels.size() < (size_t)kWide * kDeep) {
			const size_t left = (size_t)kWide * kDeep - pixels.size();
			const int fill = (int)std::min<size_t>(lengths[k % 11], left);
			data.push_back((uint8_t)fill);
			if (fill) {
				data.push_back((uint8_t)(0x20 + k % 50));
				pixels.insert(pixels.end(), fill, (uint8_t)(0x20 + k % 50));
			}
			const size_t rest = (size_t)kWide * kDeep - pixels.size();
			if (!rest)
				break;
			const int raw = (int)std::min<size_t>(lengths[(k + 4) % 11], rest);
			data.push_back((uint8_t)raw);
			for (int i = 0; i < raw; i += 2) {
				const int hi = (k + i) % 16, lo = (k + i + 7) % 16;
				if (nibbles) {
					data.push_back((uint8_t)(hi << 4 | lo));
					pixels.push_back(table[hi]);
					if (i + 1 < raw)
						pixels.push_back(table[lo]);
				} else {
					data.push_back((uint8_t)(0x80 + hi));
					pixels.push_back((uint8_t)(0x80 + hi));
					if (i + 1 < raw) {
						data.push_back((uint8_t)(0x90 + lo));
						pixels.push_back((uint8_t)(0x90 + lo));
					}
				}
			}
			k++;
		}
		const uint16 type = nibbles ? Sword2::kSpriteRle16 : Sword2::kSpriteRle256;
		clear();
		SpriteInfo s = sprite(data, kWide, kDeep, type, 0, 10);
		s.colourTable = table.data();
		ASSERT_EQ(screen()->drawSprite(&s), 0) << nibbles;
		for (int y = 0; y < kDeep; y++)
			ASSERT_EQ(row(50 + y, 0, kWide), Bytes(pixels.begin() + y * kWide, pixels.begin() + (y + 1) * kWide))
			    << nibbles << " row " << y;
		// Cut inside the first raw packet, just after it, and a third of the way in: the
		// frame is refused whole.
		for (const size_t cut : {(size_t)4, (size_t)8, data.size() / 3}) {
			Bytes shorter(data.begin(), data.begin() + cut);
			clear();
			s = sprite(shorter, kWide, kDeep, type, 0, 10);
			s.colourTable = table.data();
			EXPECT_EQ(screen()->drawSprite(&s), Sword2::kErrDecompression) << nibbles << " cut " << cut;
			EXPECT_EQ(at(0, 50), 0x49);
		}
	}
}

TEST_F(Sword2SpriteTest, Rle16TakesTwoPixelsAByteThroughItsTable) {
	Bytes table(16);
	for (int i = 0; i < 16; i++)
		table[i] = (uint8_t)(100 + i);
	// fill of 2 in colour 5 (direct), raw of 3: nibbles 1 2 | 3 (4 ignored)
	Bytes data = {2, 5, 3, 0x12, 0x34};
	SpriteInfo s = sprite(data, 5, 1, Sword2::kSpriteRle16, 0, 10);
	s.colourTable = table.data();
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(row(50, 0, 5), (std::vector<byte>{5, 5, 101, 102, 103}));
	// The second byte of the raw packet missing.
	Bytes cut = {2, 5, 3, 0x12};
	s = sprite(cut, 5, 1, Sword2::kSpriteRle16, 0, 10);
	s.colourTable = table.data();
	EXPECT_EQ(screen()->drawSprite(&s), Sword2::kErrDecompression);
}

TEST_F(Sword2SpriteTest, RawFramesNeedAllTheirPixels) {
	Bytes data = {1, 2, 0, 4};
	SpriteInfo s = sprite(data, 2, 2, Sword2::kSpriteNoCompression, 0, 10);
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(row(50, 0, 2), (std::vector<byte>{1, 2}));
	EXPECT_EQ(row(51, 0, 2), (std::vector<byte>{0, 4})); // opaque: colour 0 copied
	clear();
	s.type |= Sword2::kSpriteTrans | Sword2::kSpriteFlip;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(row(50, 0, 2), (std::vector<byte>{2, 1}));
	EXPECT_EQ(row(51, 0, 2), (std::vector<byte>{4, 0x49}));
	s.h = 3;
	EXPECT_EQ(screen()->drawSprite(&s), Sword2::kErrDecompression);
}

struct EdgeCase {
	const char *what;
	int16 x, y;
	uint16 w, h;
	int drawn; // pixels of the sprite that reach the screen
};

TEST_F(Sword2SpriteTest, SpritesAreClippedToTheGameArea) {
	const EdgeCase cases[] = {
	    {"inside", 100, 100, 10, 10, 100},        {"right edge at 0", -10, 100, 10, 10, 0},
	    {"half off the left", -5, 100, 10, 10, 50}, {"half off the right", 635, 100, 10, 10, 50},
	    {"half over the top bar", 100, -5, 10, 10, 50}, {"into the bottom bar", 100, 395, 10, 10, 50},
	    {"wholly above", 100, -10, 10, 10, 0},   {"below", 100, 401, 10, 10, 0},
	    {"far off", -30000, -30000, 10, 10, 0},
	};
	for (const EdgeCase &c : cases) {
		SCOPED_TRACE(c.what);
		clear();
		Bytes data((size_t)c.w * c.h, 200);
		SpriteInfo s = sprite(data, c.w, c.h, Sword2::kSpriteNoCompression, c.x, c.y);
		EXPECT_EQ(screen()->drawSprite(&s), 0);
		int count = 0;
		for (int i = 0; i < 640 * 480; i++)
			count += screen()->getScreen()[i] == 200 ? 1 : 0;
		EXPECT_EQ(count, c.drawn);
		// Nothing in the menu bars.
		for (int y : {0, 39, 440, 479})
			for (int x = 0; x < 640; x++)
				ASSERT_NE(at(x, y), 200);
	}
}

TEST_F(Sword2SpriteTest, ScaledSpritesDrawAtTheirScaledSize) {
	Bytes data(120 * 80, 200);
	for (uint16 scale : {0, 256}) {
		clear();
		SpriteInfo s = sprite(data, 120, 80, Sword2::kSpriteNoCompression, 0, 10);
		s.scale = scale;
		s.scaledWidth = 60;
		s.scaledHeight = 40;
		EXPECT_EQ(screen()->drawSprite(&s), 0);
		EXPECT_EQ(at(119, 50 + 79), 200) << scale;
	}
	clear();
	SpriteInfo s = sprite(data, 120, 80, Sword2::kSpriteNoCompression | Sword2::kSpriteTrans, 320, 10);
	s.scale = 128;
	s.scaledWidth = 60;
	s.scaledHeight = 40;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(at(320 + 59, 50 + 39), 200);
	EXPECT_EQ(at(320 + 60, 50), 0x49);
	EXPECT_EQ(at(320, 50 + 40), 0x49);
	s.scaledWidth = 513;
	EXPECT_EQ(screen()->drawSprite(&s), Sword2::kErrScaleTooLarge);
}

TEST_F(Sword2SpriteTest, BlendingMixesThroughTheMatchTableOrChecks) {
	// Colour 0xE3 (r 7, g 0, b 3) half over the background 0x49 (r 2, g 2, b 1).
	Bytes data(4, 0xE3);
	SpriteInfo s = sprite(data, 2, 2, Sword2::kSpriteNoCompression | Sword2::kSpriteBlend, 0, 10);
	s.blend = 0x0400;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	const uint8 mixed = gridMatch((252 + 72) / 2, (0 + 72) / 2, (255 + 85) / 2);
	EXPECT_EQ(row(50, 0, 2), (std::vector<byte>{mixed, mixed}));
	// Without exact blending: a checkerboard.
	screen()->setRenderDetail(0);
	clear();
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(row(50, 0, 2), (std::vector<byte>{0xE3, 0x49}));
	EXPECT_EQ(row(51, 0, 2), (std::vector<byte>{0x49, 0xE3}));
}

TEST_F(Sword2SpriteTest, ScaledSpritesAreShadedByTheMask) {
	Bytes data(4 * 4, 0xFF); // white
	const uint8 darkened = gridMatch(252 * 16 >> 5, 252 * 16 >> 5, 255 * 16 >> 5);
	// Scaled (even to its own size) in the shaded half: darkened.
	SpriteInfo s = sprite(data, 4, 4, Sword2::kSpriteNoCompression | Sword2::kSpriteTrans, 10, 10);
	s.scale = 255;
	s.scaledWidth = 4;
	s.scaledHeight = 4;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(at(10, 50), darkened);
	// Not scaled, no shadow bit: as it is; the raw data itself is never changed.
	clear();
	s.scale = 0;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(at(10, 50), 0xFF);
	s.type |= Sword2::kSpriteShadow;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(at(10, 50), darkened);
	EXPECT_EQ(data[0], 0xFF);
	// The unshaded half, and shading switched off by the render detail.
	clear();
	s.x = 400;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(at(400, 50), 0xFF);
	screen()->setRenderDetail(1);
	s.x = 10;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(at(10, 50), 0xFF);
}

TEST_F(Sword2SpriteTest, SmoothScalingAtDetail3BlendsItsEdges) {
	screen()->setRenderDetail(3);
	Bytes data = {0xFF, 0, 0, 0xFF};
	// In the unshaded half.
	SpriteInfo s = sprite(data, 2, 2, Sword2::kSpriteNoCompression | Sword2::kSpriteTrans, 400, 10);
	s.scale = 512;
	s.scaledWidth = 8;
	s.scaledHeight = 8;
	EXPECT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(at(400, 50), 0xFF);
	// Between white and the background showing through its clear pixels.
	EXPECT_NE(at(403, 50), 0xFF);
	EXPECT_NE(at(403, 50), 0x49);
}

TEST_F(Sword2SpriteTest, SurfacesGoStraightToThePlatformScreen) {
	Bytes data = {3, 9, 0, 1, 7}; // 4 x 1: fill 3 of 9, no raw, fill 1 of 7
	SpriteInfo s = sprite(data, 4, 1, Sword2::kSpriteRle256, 630, 5);
	byte *surface = nullptr;
	ASSERT_EQ(screen()->createSurface(&s, &surface), 0);
	_system.rects.clear();
	screen()->drawSurface(&s, surface);
	// Screen coordinates, clipped at the right edge.
	EXPECT_EQ(at(630, 5), 9);
	EXPECT_EQ(at(633, 5), 7);
	ASSERT_EQ(_system.rects.size(), 1u);
	EXPECT_EQ(_system.rects[0], (CopiedRect{630, 5, 4, 1}));
	s.x = 638;
	screen()->drawSurface(&s, surface);
	EXPECT_EQ(_system.rects.back(), (CopiedRect{638, 5, 2, 1}));
	Common::Rect clip;
	clip.top = 0;
	clip.left = 0;
	clip.bottom = 3;
	clip.right = 640;
	const size_t copies = _system.rects.size();
	screen()->drawSurface(&s, surface, &clip);
	EXPECT_EQ(_system.rects.size(), copies);
	screen()->deleteSurface(surface);
	Bytes cut = {3, 9, 0};
	s.data = cut.data();
	s.dataLength = (uint32)cut.size();
	EXPECT_EQ(screen()->createSurface(&s, &surface), Sword2::kErrDecompression);
	EXPECT_EQ(surface, nullptr);
}

TEST_F(Sword2SpriteTest, TheLightMaskOpensOnce) {
	Bytes mask = {4, 0};
	SpriteInfo s = sprite(mask, 2, 2, 0);
	EXPECT_EQ(screen()->openLightMask(&s), Sword2::kErrMaskNotClosed);
	EXPECT_EQ(screen()->closeLightMask(), 0);
	EXPECT_EQ(screen()->openLightMask(&s), 0);
	EXPECT_EQ(screen()->closeLightMask(), 0);
	// A mask that does not unpack stays open.
	Bytes bad = {9, 0};
	s = sprite(bad, 2, 2, 0);
	EXPECT_EQ(screen()->openLightMask(&s), Sword2::kErrDecompression);
	EXPECT_EQ(screen()->openLightMask(&s), Sword2::kErrMaskNotClosed);
	EXPECT_EQ(screen()->closeLightMask(), 0);
	EXPECT_EQ(screen()->closeLightMask(), Sword2::kErrMaskNotOpen);
}

struct RedrawCase {
	const char *what;
	std::function<void(Bytes &data, Bytes &table, SpriteInfo &s)> change;
	int32 result;
	std::vector<byte> pixels;
};

// A frame drawn again from the same address comes from what was unpacked the first time only
// while everything the unpacking read is the same: rewritten bytes, another colour table,
// another size or data cut short are unpacked (or refused) afresh.
TEST_F(Sword2SpriteTest, AFrameDrawnAgainShowsItsDataAsItIsNow) {
	const RedrawCase cases[] = {
	    {"nothing changed", [](Bytes &, Bytes &, SpriteInfo &) {}, 0, {7, 7, 7, 9, 8, 5}},
	    {"a fill colour rewritten", [](Bytes &d, Bytes &, SpriteInfo &) { d[1] = 6; }, 0, {6, 6, 6, 9, 8, 5}},
	    {"the last raw pixel rewritten", [](Bytes &d, Bytes &, SpriteInfo &) { d[7] = 4; }, 0, {7, 7, 7, 9, 8, 4}},
	    {"bytes past the frame rewritten", [](Bytes &d, Bytes &, SpriteInfo &) { d[8] = 1; }, 0, {7, 7, 7, 9, 8, 5}},
	    {"one pixel narrower", [](Bytes &, Bytes &, SpriteInfo &s) { s.w = 5; }, 0, {7, 7, 7, 9, 8}},
	    {"cut inside its last packet", [](Bytes &, Bytes &, SpriteInfo &s) { s.dataLength = 7; },
	     Sword2::kErrDecompression, {0x49, 0x49, 0x49, 0x49, 0x49, 0x49}},
	    {"read through a colour table",
	     [](Bytes &d, Bytes &, SpriteInfo &s) {
		     // fill 3 of 7, raw 2 from one byte, fill 1 of 5
		     s.type &= (uint16)~Sword2::kSpriteRle256;
		     d[3] = 0x12;
		     d[4] = 1;
		     d[5] = 5;
	     },
	     0, {7, 7, 7, 101, 102, 5}},
	};
	for (const RedrawCase &c : cases) {
		SCOPED_TRACE(c.what);
		// fill 3 of 7, raw 9 8, no fill, raw 5, then bytes of a later frame
		Bytes data = {3, 7, 2, 9, 8, 0, 1, 5, 0xAA, 0xBB}, table(16);
		for (int i = 0; i < 16; i++)
			table[i] = (uint8_t)(100 + i);
		SpriteInfo s = sprite(data, 6, 1, Sword2::kSpriteRle256 | Sword2::kSpriteTrans, 0, 10);
		s.colourTable = table.data();
		// Kept from its second draw on.
		ASSERT_EQ(screen()->drawSprite(&s), 0);
		ASSERT_EQ(screen()->drawSprite(&s), 0);
		c.change(data, table, s);
		clear();
		EXPECT_EQ(screen()->drawSprite(&s), c.result);
		EXPECT_EQ(row(50, 0, (int)c.pixels.size()), c.pixels);
	}
	// Another colour table at the same address for the same 16-colour frame.
	Bytes data = {0, 2, 0x12}, table(16);
	for (int i = 0; i < 16; i++)
		table[i] = (uint8_t)(100 + i);
	SpriteInfo s = sprite(data, 2, 1, Sword2::kSpriteRle16, 0, 10);
	s.colourTable = table.data();
	ASSERT_EQ(screen()->drawSprite(&s), 0);
	ASSERT_EQ(screen()->drawSprite(&s), 0);
	table[2] = 60;
	ASSERT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(row(50, 0, 2), (std::vector<byte>{101, 60}));
}

TEST_F(Sword2SpriteTest, ALocationStartsWithNoFramesKept) {
	Bytes data = {3, 7, 2, 9, 8, 0, 1, 5};
	SpriteInfo s = sprite(data, 6, 1, Sword2::kSpriteRle256, 0, 10);
	// A first draw keeps nothing; the second keeps the frame.
	ASSERT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(screen()->frameCache().bytesHeld(), 0u);
	ASSERT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(screen()->frameCache().bytesHeld(), 6u + 8u);
	// Smoothly scaled, its scaling is kept with it.
	screen()->setRenderDetail(3);
	s.scale = 512;
	s.scaledWidth = 12;
	s.scaledHeight = 2;
	ASSERT_EQ(screen()->drawSprite(&s), 0);
	EXPECT_EQ(screen()->frameCache().bytesHeld(), 6u + 8u + 24u);
	// A frame drawn once keeps nothing; drawn again, it and its scaling are kept.
	Bytes other = {6, 4};
	SpriteInfo once = sprite(other, 6, 1, Sword2::kSpriteRle256, 0, 20);
	once.scale = 512;
	once.scaledWidth = 12;
	once.scaledHeight = 2;
	ASSERT_EQ(screen()->drawSprite(&once), 0);
	EXPECT_EQ(screen()->frameCache().bytesHeld(), 6u + 8u + 24u);
	ASSERT_EQ(screen()->drawSprite(&once), 0);
	EXPECT_EQ(screen()->frameCache().bytesHeld(), 6u + 8u + 24u + 6u + 2u + 24u);
	screen()->initBackground(kRoom, 0);
	EXPECT_EQ(screen()->frameCache().bytesHeld(), 0u);
}

// The cache on its own: frames are found again by address and content, the least recently
// drawn make room within the budget and the number of entries, and a frame too large for it
// is left to its caller.
TEST(Sword2FrameCacheTest, TheLeastRecentlyDrawnFramesMakeRoom) {
	const uint32 kPacked = 1000, kSide = 200, kEach = kPacked + kSide * kSide;
	const uint32 kFit = Sword2::FrameCache::kBudget / kEach;
	std::vector<byte> data((kFit + 8) * kPacked);
	for (size_t i = 0; i < data.size(); i++)
		data[i] = (byte)(i * 7);
	auto sized = [&](uint32 i, uint16 side) {
		SpriteInfo s;
		memset(&s, 0, sizeof(s));
		s.w = s.h = side;
		s.type = Sword2::kSpriteRle256;
		s.data = data.data() + i * kPacked;
		s.dataLength = kPacked;
		return s;
	};
	auto frame = [&](uint32 i) { return sized(i, (uint16)kSide); };
	auto pixels = [](uint32 n, byte c) {
		byte *p = (byte *)malloc(n);
		memset(p, c, n);
		return p;
	};
	Sword2::FrameCache cache;
	auto found = [&](const SpriteInfo &s) { return cache.find(s) >= 0; };
	for (uint32 i = 0; i < kFit; i++)
		ASSERT_GE(cache.keep(frame(i), pixels(kSide * kSide, (byte)i), kPacked), 0) << i;
	EXPECT_EQ(cache.bytesHeld(), kFit * kEach);
	// Frame 0 drawn again: frame 1 is now the oldest and goes first.
	ASSERT_TRUE(found(frame(0)));
	EXPECT_EQ(cache.pixels(cache.find(frame(0)))[5], 0);
	ASSERT_GE(cache.keep(frame(kFit), pixels(kSide * kSide, 0xEE), kPacked), 0);
	EXPECT_LE(cache.bytesHeld(), (uint32)Sword2::FrameCache::kBudget);
	EXPECT_FALSE(found(frame(1)));
	EXPECT_TRUE(found(frame(0)));
	EXPECT_EQ(cache.pixels(cache.find(frame(kFit)))[0], 0xEE);
	// Its bytes changed: no longer found, and dropped.
	const uint32 before = cache.bytesHeld();
	data[kFit * kPacked + kPacked - 1] ^= 1;
	EXPECT_FALSE(found(frame(kFit)));
	EXPECT_EQ(cache.bytesHeld(), before - kEach);
	// Too large to keep: left with the caller.
	byte *big = pixels(600 * 600, 1);
	EXPECT_LT(cache.keep(sized(kFit + 1, 600), big, kPacked), 0);
	free(big);
	// Many small frames: no more are held than there are entries.
	cache.clear();
	EXPECT_EQ(cache.bytesHeld(), 0u);
	const uint32 kMany = Sword2::FrameCache::kEntries + 5;
	std::vector<byte> small(kMany * 4, 3);
	for (uint32 i = 0; i < kMany; i++) {
		SpriteInfo s = sized(0, 2);
		s.data = small.data() + i * 4;
		s.dataLength = 4;
		ASSERT_GE(cache.keep(s, pixels(4, (byte)i), 4), 0);
	}
	EXPECT_EQ(cache.bytesHeld(), (uint32)Sword2::FrameCache::kEntries * 8);
	SpriteInfo first = sized(0, 2), last = sized(0, 2);
	first.data = small.data();
	first.dataLength = last.dataLength = 4;
	last.data = small.data() + (kMany - 1) * 4;
	EXPECT_FALSE(found(first));
	EXPECT_EQ(cache.pixels(cache.find(last))[0], (byte)(kMany - 1));
}

// A location narrower than the screen with a many-coloured background and a light mask of
// every strength, for drawing mixes of every kind.
class Sword2SpriteMixTest : public Sword2Fixture {
protected:
	void SetUp() override {
		Sword2Fixture::SetUp();
		Location l;
		l.background = Picture(600, 380, 0);
		l.mask = Picture(600, 380, 0);
		for (int y = 0; y < 380; y++)
			for (int x = 0; x < 600; x++) {
				l.background.at(x, y) = (uint8)(x * 7 + y * 13);
				l.mask.at(x, y) = (uint8)((x / 3 + y / 5) % 41);
			}
		Game g = smallGame();
		g.add(kRoom, kScreen, "room", screenPayload(l));
		start(g);
		screen()->initBackground(kRoom, 0);
		screen()->setFullPalette(0);
	}
	Sword2::Screen *screen() { return _engine->_screen; }
};

// Sprites of every kind drawn over each other: what the screen holds after them is pinned to
// what it held when first built, so faster drawing can never draw differently.
TEST_F(Sword2SpriteMixTest, EveryKindOfSpriteKeepsItsPixels) {
	Picture art(48, 40, 0);
	for (int y = 0; y < 40; y++)
		for (int x = 0; x < 48; x++)
			art.at(x, y) = (x + y) % 9 == 0 ? 0 : (uint8)(0x30 + (x / 3 + y) % 40 * 5);
	Bytes raw = art.pixels, rle = encodeRle256(art.pixels);
	struct Case {
		uint16 type, scale, scaledWidth, scaledHeight, blend;
		int16 x, y;
	};
	const uint16 kRaw = Sword2::kSpriteNoCompression, kTrans = Sword2::kSpriteTrans, kRle = Sword2::kSpriteRle256;
	const Case cases[] = {
		{kRaw, 0, 0, 0, 0, 10, 10},
		{kRle | kTrans, 0, 0, 0, 0, -20, 30},
		{kRle | kTrans | Sword2::kSpriteFlip, 0, 0, 0, 0, 620, 100},
		{kRle | kTrans | Sword2::kSpriteShadow, 0, 0, 0, 0, 300, -15},
		{kRle | kTrans, 90, 17, 14, 0, 50, 200},
		{kRle | kTrans, 200, 37, 31, 0, 590, 350},
		{kRle | kTrans, 700, 131, 109, 0, 200, 150},
		{kRle | kTrans | Sword2::kSpriteBlend, 0, 0, 0, 0x0400, 100, 60},
		{kRle | kTrans | Sword2::kSpriteBlend, 300, 56, 47, 0x0800, 400, 300},
		{kRle | kTrans | Sword2::kSpriteBlend, 150, 28, 23, 0x0C00, -10, 370},
		{kRaw | kTrans | Sword2::kSpriteBlend | Sword2::kSpriteShadow, 0, 0, 0, 0x0200, 560, 5},
		{kRle | kTrans | Sword2::kSpriteFlip | Sword2::kSpriteBlend, 520, 97, 81, 0x0600, 250, 330},
	};
	std::string got;
	for (int detail : {0, 1, 2, 3}) {
		screen()->setRenderDetail((int8)detail);
		memset(screen()->getScreen(), 0x11, 640 * 480);
		for (const Case &c : cases) {
			SpriteInfo info;
			memset(&info, 0, sizeof(info));
			info.x = c.x;
			info.y = c.y;
			info.w = 48;
			info.h = 40;
			info.type = (uint16)(c.type | Sword2::kSpriteDisplayAlign);
			Bytes &data = (c.type & kRaw) ? raw : rle;
			info.data = data.data();
			info.dataLength = (uint32)data.size();
			info.scale = c.scale;
			info.scaledWidth = c.scaledWidth;
			info.scaledHeight = c.scaledHeight;
			info.blend = c.blend;
			EXPECT_EQ(screen()->drawSprite(&info), 0) << c.x << ", " << c.y;
		}
		uint32 hash = 2166136261u;
		for (int i = 0; i < 640 * 480; i++)
			hash = (hash ^ screen()->getScreen()[i]) * 16777619u;
		char line[16];
		snprintf(line, sizeof(line), "%08x ", hash);
		got += line;
	}
	EXPECT_EQ(got, "99f82f82 6708dc93 572fcc9c 45453997 ");
}

// A repeatable stream of bytes.
struct Noise {
	uint32 seed;
	byte operator()() {
		seed = seed * 1103515245u + 12345u;
		return (byte)(seed >> 16);
	}
	std::vector<byte> bytes(size_t n) {
		std::vector<byte> v(n);
		for (byte &b : v)
			b = (*this)();
		return v;
	}
};

struct RescaleCase {
	const char *what;
	int16 x1, y1, x2, y2;
	uint16 type2;       // the sprite bits of the second draw
	uint16 width2;      // the second scaled width
	bool otherPalette;  // the palette changes between the draws
};

// At detail 3 a frame scaled again at the same size takes its kept scaling for the pixels
// that do not depend on the screen: what it draws is what a frame never drawn before draws,
// after the screen under it, its clipping, its mirroring, its size or the palette changed.
// A frame drawn only once keeps no scaling.
TEST_F(Sword2SpriteMixTest, AFrameScaledAgainDrawsAsAFreshOne) {
	Picture art(48, 40, 0);
	for (int y = 0; y < 40; y++)
		for (int x = 0; x < 48; x++)
			art.at(x, y) = (x + y) % 9 == 0 || (x > 30 && y > 25) ? 0 : (uint8)(0x30 + (x / 3 + y) % 40 * 5);
	const Bytes rle = encodeRle256(art.pixels);
	const uint16 kTrans = Sword2::kSpriteRle256 | Sword2::kSpriteTrans;
	const uint16 kBlended = kTrans | Sword2::kSpriteBlend | Sword2::kSpriteShadow;
	const RescaleCase cases[] = {
	    {"only the screen under it changed", 100, 100, 100, 100, kTrans, 67, false},
	    {"moved", 100, 100, 133, 171, kTrans, 67, false},
	    {"clipped at the left after shown whole", 100, 100, -20, 100, kTrans, 67, false},
	    {"shown whole after clipped at the left", -20, 100, 100, 100, kTrans, 67, false},
	    {"clipped at the top and the bottom", 100, -30, 100, 350, kTrans, 67, false},
	    {"mirrored", 100, 100, 100, 100, kTrans | Sword2::kSpriteFlip, 67, false},
	    {"another size", 100, 100, 100, 100, kTrans, 70, false},
	    {"another palette", 100, 100, 100, 100, kTrans, 67, true},
	    {"blended and shaded", 300, 200, 310, 190, kBlended, 67, false},
	};
	Noise next{3};
	std::vector<Bytes> fresh; // each reference frame at an address of its own
	screen()->setRenderDetail(3);
	for (const RescaleCase &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes data = rle;
		auto draw = [&](Bytes &bytes, int16 x, int16 y, uint16 type, uint16 width, uint32 seed) {
			Noise screenNoise{seed};
			for (int i = 0; i < 640 * 480; i++)
				screen()->getScreen()[i] = screenNoise();
			SpriteInfo info;
			memset(&info, 0, sizeof(info));
			info.x = x;
			info.y = y;
			info.w = 48;
			info.h = 40;
			info.type = (uint16)(type | Sword2::kSpriteDisplayAlign);
			info.data = bytes.data();
			info.dataLength = (uint32)bytes.size();
			info.scale = 360;
			info.scaledWidth = width;
			info.scaledHeight = 56;
			info.blend = 0x0500;
			EXPECT_EQ(screen()->drawSprite(&info), 0);
			return std::vector<byte>(screen()->getScreen(), screen()->getScreen() + 640 * 480);
		};
		// Drawn twice: a scaling is kept from the second draw of a frame on.
		draw(data, c.x1, c.y1, kTrans, 67, 10);
		draw(data, c.x1, c.y1, kTrans, 67, 10);
		if (c.otherPalette) {
			byte palette[256 * 4];
			for (byte &b : palette)
				b = next();
			screen()->setPalette(0, 256, palette, 0);
		}
		const std::vector<byte> again = draw(data, c.x2, c.y2, c.type2, c.width2, 20);
		fresh.push_back(rle);
		EXPECT_TRUE(again == draw(fresh.back(), c.x2, c.y2, c.type2, c.width2, 20));
	}
}

// Smooth scaling on its own: enlarging, shrinking, one-pixel sides, the widest output, clear
// pixels mixed with the screen under them near every edge, through a palette of scattered
// colours. The outputs are pinned to what they were when first built.
TEST_F(Sword2SpriteMixTest, SmoothScalingKeepsItsPixels) {
	Noise next{99};
	byte palette[256 * 4];
	for (int i = 0; i < 256 * 4; i++)
		palette[i] = next();
	screen()->setPalette(0, 256, palette, 0);
	for (int i = 0; i < 640 * 480; i++)
		screen()->getScreen()[i] = next();
	struct Case {
		uint16 srcWidth, srcHeight, dstWidth, dstHeight;
		int16 backX, backY;
		int clear; // every clear-th pixel is clear (1: all, 0: none)
	};
	const Case cases[] = {
		{48, 40, 131, 109, 10, 50, 5}, {48, 40, 17, 14, 300, 200, 3}, {1, 1, 5, 3, 0, 0, 0},
		{3, 7, 1, 1, 20, 20, 0},       {5, 5, 5, 5, 100, 100, 2},     {7, 3, 512, 9, -3, -2, 4},
		{100, 2, 33, 200, 630, 470, 3}, {2, 2, 400, 400, 0, 40, 0},   {9, 9, 13, 11, -5, 475, 1},
		{64, 64, 63, 65, 600, 0, 7},    {16, 16, 35, 35, 620, 460, 2},
	};
	std::string got;
	for (const Case &c : cases) {
		std::vector<byte> src(c.srcWidth * c.srcHeight);
		for (byte &b : src) {
			b = next();
			if (c.clear && (b % c.clear == 0 || c.clear == 1))
				b = 0;
		}
		std::vector<byte> dst(c.dstWidth * c.dstHeight, 0xEE);
		screen()->scaleBlended(dst.data(), c.dstWidth, c.dstWidth, c.dstHeight, src.data(), c.srcWidth, c.srcWidth,
		                       c.srcHeight, c.backX, c.backY);
		uint32 hash = 2166136261u;
		for (byte b : dst)
			hash = (hash ^ b) * 16777619u;
		char line[16];
		snprintf(line, sizeof(line), "%08x ", hash);
		got += line;
	}
	EXPECT_EQ(got, "8685c30a 2866ef3b 1e5d1d10 c30bf539 cb5fc073 be8ded3f 2e12f161 d6dd02c7 db6c3807 ad6b246c e9bbcc2a ");
}

// The vector form of smooth scaling against the plain one: every component value through a
// scattered palette and match table, the widest and narrowest sizes, every weight of a row.
TEST(Sword2SmoothScaleTest, TheVectorFormMixesAsThePlainOne) {
	Noise next{5};
	std::vector<byte> palette(256 * 4), match = next.bytes(64 * 64 * 64), back = next.bytes(64 * 48);
	struct Case {
		int srcWidth, srcHeight, dstWidth, dstHeight;
	};
	const Case cases[] = {{1, 1, 1, 1},     {1, 1, 512, 3},  {300, 2, 1, 2},   {2, 300, 3, 1},   {511, 7, 512, 5},
	                      {7, 511, 5, 512}, {48, 40, 131, 109}, {97, 13, 64, 64}, {3, 5, 500, 499}, {256, 256, 255, 257}};
	for (int round = 0; round < 3; round++) {
		// Extreme components first, then scattered ones.
		for (int i = 0; i < 256 * 4; i++)
			palette[i] = round == 0 ? (byte)(i % 3 ? 255 : 0) : round == 1 ? (byte)(i & 1 ? 255 : 254) : next();
		const Sword2::SmoothScaleColours colours = {palette.data(), match.data(), back.data(), 64, 48};
		for (const Case &c : cases) {
			std::vector<byte> src(c.srcWidth * c.srcHeight);
			for (byte &b : src)
				b = next() % 11 ? next() : 0;
			std::vector<byte> plain(c.dstWidth * c.dstHeight), vector(c.dstWidth * c.dstHeight);
			const Sword2::ScaleWindow whole = {0, 0, c.dstWidth, c.dstHeight};
			Sword2::smoothScale(plain.data(), c.dstWidth, c.dstHeight, src.data(), c.srcWidth, c.srcWidth, c.srcHeight,
			                    whole, -1, 20, colours, false);
			Sword2::smoothScale(vector.data(), c.dstWidth, c.dstHeight, src.data(), c.srcWidth, c.srcWidth, c.srcHeight,
			                    whole, -1, 20, colours, true);
			ASSERT_EQ(plain, vector) << "round " << round << ", " << c.srcWidth << " x " << c.srcHeight << " to "
			                         << c.dstWidth << " x " << c.dstHeight;
		}
	}
}

// An earlier output over another screen with its pixels that showed the screen remade over
// this one is what scaling afresh over this screen gives, in both forms; the list holds what
// no more than it may.
TEST(Sword2SmoothScaleTest, RemakingThePixelsThatShowTheScreenIsScalingAfresh) {
	Noise next{17};
	std::vector<byte> palette = next.bytes(256 * 4), match = next.bytes(64 * 64 * 64);
	std::vector<byte> before = next.bytes(640 * 480), after = next.bytes(640 * 480);
	const Sword2::SmoothScaleColours was = {palette.data(), match.data(), before.data(), 640, 480};
	const Sword2::SmoothScaleColours now = {palette.data(), match.data(), after.data(), 640, 480};
	struct Case {
		int srcWidth, srcHeight, dstWidth, dstHeight, backX, backY;
		Sword2::ScaleWindow window; // of the second scaling; the first covers the whole
	};
	const Case cases[] = {{30, 20, 47, 61, 200, 100, {0, 0, 47, 61}}, {48, 40, 17, 14, -5, 470, {3, 0, 17, 10}},
	                      {64, 64, 64, 64, 600, 0, {0, 0, 40, 64}}, {9, 9, 300, 2, 630, 20, {290, 1, 300, 2}}};
	for (const bool vector : {false, true})
		for (const Case &c : cases) {
			std::vector<byte> src(c.srcWidth * c.srcHeight);
			for (byte &b : src)
				b = next() % 5 ? next() : 0;
			const int n = c.dstWidth * c.dstHeight;
			const Sword2::ScaleWindow whole = {0, 0, c.dstWidth, c.dstHeight};
			std::vector<byte> first(n), again(n, 0xEE), fresh(n, 0xEE);
			std::vector<uint32> list(n);
			Sword2::MixedPixels mixed = {list.data(), 0, (uint32)n};
			Sword2::smoothScale(first.data(), c.dstWidth, c.dstHeight, src.data(), c.srcWidth, c.srcWidth, c.srcHeight,
			                    whole, c.backX, c.backY, was, vector, &mixed);
			ASSERT_GT(mixed.count, 0u);
			ASSERT_LT(mixed.count, (uint32)n);
			const Sword2::ScaleWindow &w = c.window;
			for (int y = w.top; y < w.bottom; y++)
				for (int x = w.left; x < w.right; x++)
					again[y * c.dstWidth + x] = first[y * c.dstWidth + x];
			Sword2::smoothScaleMixed(again.data(), c.dstWidth, c.dstHeight, src.data(), c.srcWidth, c.srcWidth, c.srcHeight,
			                         w, c.backX, c.backY, now, vector, mixed);
			Sword2::smoothScale(fresh.data(), c.dstWidth, c.dstHeight, src.data(), c.srcWidth, c.srcWidth, c.srcHeight, w,
			                    c.backX, c.backY, now, vector);
			EXPECT_EQ(again, fresh) << vector << ", " << c.srcWidth << " x " << c.srcHeight;
			// A list too short to hold them all says so by its count.
			Sword2::MixedPixels shorter = {list.data(), 0, mixed.count - 1};
			Sword2::smoothScale(first.data(), c.dstWidth, c.dstHeight, src.data(), c.srcWidth, c.srcWidth, c.srcHeight,
			                    whole, c.backX, c.backY, was, vector, &shorter);
			EXPECT_EQ(shorter.count, mixed.count);
		}
}

// A clipped sprite scales only what shows: each scaler's part of a frame is the whole
// frame's pixels there, and nothing outside the part is written.
TEST(Sword2SmoothScaleTest, APartOfAScaledFrameIsThatPartOfTheWhole) {
	Noise next{11};
	std::vector<byte> palette = next.bytes(256 * 4), match = next.bytes(64 * 64 * 64), back = next.bytes(640 * 480);
	const Sword2::SmoothScaleColours colours = {palette.data(), match.data(), back.data(), 640, 480};
	const int srcWidth = 30, srcHeight = 20, dstWidth = 47, dstHeight = 61;
	std::vector<byte> src(srcWidth * srcHeight);
	for (byte &b : src)
		b = next() % 7 ? next() : 0;
	const Sword2::ScaleWindow windows[] = {{0, 0, 47, 61}, {5, 9, 47, 61}, {0, 0, 12, 60}, {46, 60, 47, 61},
	                                       {20, 30, 20, 40}, {3, 1, 44, 2}};
	for (int kind = 0; kind < 3; kind++) {
		auto scale = [&](std::vector<byte> &dst, const Sword2::ScaleWindow &w) {
			if (kind == 0)
				Sword2::nearestScale(dst.data(), dstWidth, dstHeight, src.data(), srcWidth, srcWidth, srcHeight, w);
			else
				Sword2::smoothScale(dst.data(), dstWidth, dstHeight, src.data(), srcWidth, srcWidth, srcHeight, w, 200, 100,
				                    colours, kind == 2);
		};
		std::vector<byte> whole(dstWidth * dstHeight, 0xEE);
		scale(whole, windows[0]);
		for (const Sword2::ScaleWindow &w : windows) {
			std::vector<byte> part(dstWidth * dstHeight, 0xEE);
			scale(part, w);
			for (int y = 0; y < dstHeight; y++)
				for (int x = 0; x < dstWidth; x++) {
					const bool inside = x >= w.left && x < w.right && y >= w.top && y < w.bottom;
					ASSERT_EQ(part[y * dstWidth + x], inside ? whole[y * dstWidth + x] : 0xEE)
					    << "scaler " << kind << ", window from " << w.left << ", " << w.top << ", at " << x << ", " << y;
				}
		}
	}
}

// Copying the shown pixels of a line, as wide chunks and as words, against a byte at a time:
// every length, offset and mix of clear and shown bytes.
TEST(Sword2CopyOpaqueTest, OnlyShownPixelsAreCopied) {
	uint32 seed = 7;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return (byte)(seed >> 16);
	};
	for (int density : {0, 1, 2, 3}) {
		std::vector<byte> src(100), dst(100), want(100);
		for (int n = 0; n <= 64; n++)
			for (int offset : {0, 1, 7}) {
				for (int i = 0; i < 100; i++) {
					// All clear, all shown, mostly shown, a few shown.
					const byte b = next();
					src[i] = density == 0 ? 0 : density == 1 ? (byte)(b | 1) : (b % density ? b : 0);
					dst[i] = want[i] = next();
				}
				for (int i = 0; i < n; i++)
					if (src[offset + i])
						want[offset + i] = src[offset + i];
				Sword2::copyOpaque(dst.data() + offset, src.data() + offset, n);
				ASSERT_EQ(dst, want) << "density " << density << ", " << n << " bytes at " << offset;
			}
	}
}

} // End of namespace SpriteCases
} // End of namespace Sword2Test
