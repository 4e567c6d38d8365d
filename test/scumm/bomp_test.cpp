// SCUMM BOMP images: the row codec both ways, cut and truncated runs, scale bits, and drawing
// with clipping, mirroring, masks, actor palettes, shadows and scaling; blast objects on screen.
#include "scumm/bomp.h"
#include "scumm/resource.h"
#include "scumm/scumm_v6.h"
#include "support/scumm/bomp.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace bomp_test {

using namespace ScummTestData;

std::vector<byte> bytes(const std::string &s) {
	return std::vector<byte>(s.begin(), s.end());
}

class ScummBomp : public ScummFixture {
protected:
	void SetUp() override {
		ScummFixture::SetUp();
		_game->writeFile("tentacle.000", "x");
		e = create("tentacle");
		e->allocResTypeData(Scumm::rtTemp, 0, 4, "temp", 0);
		e->gdi._numStrips = 8;
		_surface.assign(64 * 32, 0);
		for (int i = 0; i < 2048; i++)
			_shadows[i] = (byte)(200 + i / 256);
		e->_shadowPalette = _shadows;
		e->_shadowPaletteSize = 2048;
	}
	void TearDown() override {
		if (e)
			e->_shadowPalette = nullptr; // the test's own table
		ScummFixture::TearDown();
	}
	// A picture drawn on the 64 x 32 surface from a resource of its rows.
	void draw(const std::string &rows, int x, int y, int w, int h, bool mirror = false, byte sx = 255, byte sy = 255,
	          int shadow = 0, const byte *mask = nullptr) {
		byte *data = e->res.createResource(Scumm::rtTemp, 1, (uint32)rows.size());
		memcpy(data, rows.data(), rows.size());
		Scumm::BompDrawData bd;
		memset(&bd, 0, sizeof(bd));
		bd.dst.pixels = _surface.data();
		bd.dst.w = 64;
		bd.dst.h = 32;
		bd.dst.pitch = 64;
		bd.dst.bytesPerPixel = 1;
		bd.x = x;
		bd.y = y;
		bd.srcwidth = w;
		bd.srcheight = h;
		bd.dataptr = data;
		bd.scale_x = sx;
		bd.scale_y = sy;
		bd.maskPtr = mask;
		bd.shadowMode = shadow;
		e->drawBomp(bd, mirror);
	}
	byte at(int x, int y) const { return _surface[y * 64 + x]; }
	Scumm::ScummEngine *e = nullptr;
	std::vector<byte> _surface;
	byte _shadows[2048];
};

TEST_F(ScummBomp, RowsDecodeBothWays) {
	// A picture round trip through the builder's encoder.
	const Picture p = testPicture(37, 11, 8, 4);
	const std::string rows = encodeBomp(p.pixels, 37, 11);
	std::vector<byte> out(37 * 11, 0);
	Scumm::decompressBomp(out.data(), (const byte *)rows.data(), 37, 11, (const byte *)rows.data() + rows.size());
	EXPECT_EQ(out, std::vector<byte>(p.pixels.begin(), p.pixels.end()));

	struct Case {
		const char *what;
		std::vector<byte> data;
		int len;
		bool reverse;
		std::vector<byte> want; // from a line of 9s
	};
	const Case cases[] = {
		{"a repeat past the row is cut", {(9 << 1) | 1, 5}, 4, false, {5, 5, 5, 5, 9}},
		{"literals keep their order mirrored", {2 << 1, 1, 2, 3}, 3, true, {1, 2, 3, 9, 9}},
		{"runs are mirrored", {1, 1, 1, 2}, 2, true, {2, 1, 9, 9, 9}},
		{"data ending inside a literal", {4 << 1, 7, 8}, 5, false, {7, 8, 9, 9, 9}},
		{"data ending before a repeat's colour", {(3 << 1) | 1}, 4, false, {9, 9, 9, 9, 9}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<byte> line(5, 9);
		const byte *end = c.data.data() + c.data.size();
		if (c.reverse)
			Scumm::bompDecodeLineReverse(line.data(), c.data.data(), c.len, end);
		else
			Scumm::bompDecodeLine(line.data(), c.data.data(), c.len, end);
		EXPECT_EQ(line, c.want);
	}
}

TEST_F(ScummBomp, ScaleBits) {
	// The kept count is the number of clear bits; the bit after the last pixel is set.
	for (int size : {8, 13, 64, 600, 1000}) {
		for (int scale : {0, 64, 128, 200, 255}) {
			SCOPED_TRACE(testing::Message() << size << " at " << scale);
			std::vector<byte> bits((size + 7) / 8, 0xAA);
			const int kept = Scumm::setupBompScale(bits.data(), size, (byte)scale);
			int zeros = 0;
			for (byte b : bits)
				for (int j = 0; j < 8; j++)
					zeros += !(b & (0x80 >> j));
			EXPECT_EQ(kept, zeros);
			if (size & 7) {
				EXPECT_TRUE(bits.back() & (0x80 >> (size & 7)));
			}
			if (scale == 255) {
				EXPECT_GE(kept, size - 1);
			}
		}
	}
	// Half scale keeps about half.
	std::vector<byte> bits(8);
	const int kept = Scumm::setupBompScale(bits.data(), 64, 128);
	EXPECT_NEAR(kept, 32, 2);
	// Columns are compacted by their bits.
	std::vector<byte> line = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	const byte skip[2] = {0x50, 0x80}; // skip columns 1, 3 and 8
	Scumm::bompScaleFuncX(line.data(), skip, 0x80, 9);
	EXPECT_EQ(std::vector<byte>(line.begin(), line.begin() + 6), (std::vector<byte>{1, 3, 5, 6, 7, 8}));
}

TEST_F(ScummBomp, DrawingClipsMirrorsMasksAndShadows) {
	// 4 x 3: rows of 10 + column, colour 255 transparent at (3, 0).
	std::vector<uint8_t> pixels = {10, 11, 12, 255, 20, 21, 22, 23, 30, 31, 32, 33};
	const std::string rows = encodeBomp(pixels, 4, 3);

	draw(rows, 5, 6, 4, 3);
	EXPECT_EQ(at(5, 6), 10);
	EXPECT_EQ(at(8, 8), 33);
	EXPECT_EQ(at(8, 6), 0); // transparent

	// Off the top left: only the visible part is written.
	std::fill(_surface.begin(), _surface.end(), 0);
	draw(rows, -2, -1, 4, 3);
	EXPECT_EQ(at(0, 0), 22);
	EXPECT_EQ(at(1, 1), 33);
	EXPECT_EQ(at(2, 0), 0);
	// Off the bottom right, and wholly outside.
	draw(rows, 62, 31, 4, 3);
	EXPECT_EQ(at(63, 31), 11);
	draw(rows, 100, 100, 4, 3);
	draw(rows, -10, 0, 4, 3);

	// Mirrored: runs from the right, literal runs in their own order.
	std::fill(_surface.begin(), _surface.end(), 0);
	draw(encodeBomp({1, 1, 1, 2, 5, 6}, 6, 1), 0, 0, 6, 1, true);
	EXPECT_EQ(at(0, 0), 2); // the literals 2, 5, 6 come first, then the run of 1
	EXPECT_EQ(at(2, 0), 6);
	EXPECT_EQ(at(5, 0), 1);

	// A mask bit hides its pixel.
	std::fill(_surface.begin(), _surface.end(), 0);
	std::vector<byte> mask(8 * 32, 0);
	mask[1 * 8 + 0] = 0x40; // row 1, pixel 1
	draw(rows, 0, 0, 4, 3, false, 255, 255, 0, mask.data());
	EXPECT_EQ(at(1, 1), 0);
	EXPECT_EQ(at(2, 1), 22);

	// Actor palettes remap every colour but the transparent one.
	std::fill(_surface.begin(), _surface.end(), 0);
	byte palette[256];
	for (int i = 0; i < 256; i++)
		palette[i] = (byte)(i + 1);
	e->_bompActorPalettePtr = palette;
	draw(rows, 0, 0, 4, 3);
	e->_bompActorPalettePtr = nullptr;
	EXPECT_EQ(at(0, 0), 11);
	EXPECT_EQ(at(3, 0), 0);

	// Shadows: colour 13 darkens what lies under it (mode 1); colours below 8 pick a table.
	std::fill(_surface.begin(), _surface.end(), 7);
	draw(encodeBomp({13, 14}, 2, 1), 0, 0, 2, 1, false, 255, 255, 1);
	EXPECT_EQ(at(0, 0), _shadows[7]);
	EXPECT_EQ(at(1, 0), 14);
	draw(encodeBomp({3, 9}, 2, 1), 0, 1, 2, 1, false, 255, 255, 3);
	EXPECT_EQ(at(0, 1), _shadows[7 + 3 * 256]);
	EXPECT_DEATH(draw(rows, 0, 0, 4, 3, false, 255, 255, 2), "Unknown shadow mode 2");
}

TEST_F(ScummBomp, ScaledDrawingKeepsTheCountedRowsAndColumns) {
	const Picture p = testPicture(40, 24, 7, 3); // colours below 128: none transparent
	const std::string rows = encodeBomp(p.pixels, 40, 24);
	std::vector<byte> bitsX(6), bitsY(4);
	const int keptX = Scumm::setupBompScale(bitsX.data(), 40, 100);
	const int keptY = Scumm::setupBompScale(bitsY.data(), 24, 100);
	std::fill(_surface.begin(), _surface.end(), 255);
	draw(rows, 0, 0, 40, 24, false, 100, 100);
	int width = 0, height = 0;
	while (width < 64 && at(width, 0) != 255)
		width++;
	while (height < 32 && at(0, height) != 255)
		height++;
	EXPECT_EQ(width, MIN(keptX, 40));
	EXPECT_EQ(height, MIN(keptY, 24));
}

TEST_F(ScummBomp, BlastObjectsOnScreen) {
	// A version 6 room with an object whose image 2 is a BOMP picture.
	Game game(6);
	const std::vector<uint8_t> pixels(16 * 8, 77);
	ObjectSpec o;
	o.number = 40;
	o.width = 16;
	o.height = 8;
	o.images = {imageBlock(kBigImage, encodePicture(Picture(16, 8), 1)),
	            block("BOMP", le16(0) + le16(16) + le16(8) + le16(0) + le16(0) + encodeBomp(pixels, 16, 8))};
	game.addRoom(1, 1, roomHeader(6, 320, 128, 1) + roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 128), 1)), 1) +
	                       objectImage(6, o) + objectCode(6, o));
	game.objects[40] = GlobalObject{15, 1, 1, 0, ""};
	e->_shadowPalette = nullptr; // the engine made here replaces the fixture's
	e = nullptr;
	_game.reset(new TestSupport::TempDir());
	Scumm::ScummEngine *v = startBuilt(game, "tentacle");
	withoutConsole(v);
	v->startScene(1);
	auto *v6 = static_cast<Scumm::ScummEngine_v6 *>(v);
	v6->enqueueObject(40, 100, 50, 0, 0, 255, 255, 2, 0);
	v6->drawDirtyScreenParts(); // draws the blast objects, copies, then removes them
	const int top = v->_virtScreens[Scumm::kMainVirtScreen].topLine;
	EXPECT_EQ(_system->screen[(top + 50) * 320 + 100], 77);
	EXPECT_EQ(_system->screen[(top + 57) * 320 + 115], 77);
	EXPECT_EQ(_system->screen[(top + 58) * 320 + 115], 0);
	EXPECT_EQ(*v->_virtScreens[Scumm::kMainVirtScreen].getPixels(100, 50), 0); // restored
}

} // End of namespace bomp_test
} // End of namespace ScummTest
