// SCUMM room images on screen: a built room drawn strip by strip and copied to the back end
// holds exactly the encoded pixels, per codec, directory form and version; masks; the bands.
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <algorithm>

namespace ScummTest {
namespace {

using namespace ScummTestData;

class ScummImages : public ScummFixture {
protected:
	// A game whose room 1 is the picture in the codec and form; the engine started and in it.
	Scumm::ScummEngine *enter(int version, const char *gameid, const Picture &picture, int code, ImageForm form,
	                          const std::vector<std::vector<std::string>> &planes = {}) {
		Game game(version);
		const std::string image = imageBlock(form, encodePicture(picture, code), planes);
		std::string room = roomHeader(version, picture.width, picture.height, 0, (int)planes.size());
		if (version == 8)
			room += block("IMAG", block("WRAP", block("OFFS", le32(8)) + block("SMAP", "")));
		else
			room += roomImageV5(image, (int)planes.size() + 1);
		game.addRoom(1, 1, room);
		if (version == 8)
			game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
		_image = block("IM00", image);
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		withoutConsole(e);
		e->startScene(1);
		return e;
	}
	// The image data as a resource of the engine, so that its end is known.
	const byte *imageResource(Scumm::ScummEngine *e) {
		byte *p = e->res.createResource(Scumm::rtTemp, 1, (uint32)_image.size());
		memcpy(p, _image.data(), _image.size());
		return p;
	}
	void expectScreen(const Picture &picture, int top, int stride = 320) {
		for (int y = 0; y < picture.height; y++)
			for (int x = 0; x < picture.width; x++)
				ASSERT_EQ(_system->screen[(top + y) * stride + x], picture.at(x, y)) << x << "," << y;
	}
	std::string _image;
};

TEST_F(ScummImages, ABuiltRoomDrawsBackToItsPixels) {
	for (int code : {1, 2, 4, 7, 9, 18, 28, 68, 108, 138}) {
		SCOPED_TRACE(code);
		_game.reset(new TestSupport::TempDir());
		Picture picture = testPicture(320, 128, code >= 11 ? code % 10 : (code == 4 ? 7 : 8), code);
		Scumm::ScummEngine *e = enter(6, "tentacle", picture, code, kBigImage);
		Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
		e->gdi.drawBitmap(imageResource(e), vs, 0, 0, 320, 128, 0, 40, 0);
		e->drawDirtyScreenParts();
		expectScreen(picture, vs->topLine);
		// The back buffer keeps the clean picture.
		EXPECT_EQ(vs->backPixels[0], picture.at(0, 0));
	}
}

TEST_F(ScummImages, DirectoryForms) {
	struct Case {
		int version;
		const char *gameid;
		ImageForm form;
		int code;
		uint32 features;
	};
	const Case cases[] = {
		{5, "monkey2", kBigImage, 24, 0},
		{4, "monkey", kSmallImage, 28, Scumm::GF_SMALL_BLOCK_HEADER},
		{4, "monkey", kSixteenImage, 0, Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_16_COLOURS},
		{8, "comi", kV8Image, 68, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		_game.reset(new TestSupport::TempDir());
		Picture picture = testPicture(320, 64, c.code == 0 ? 4 : c.code % 10, 7);
		// The version 4 room index comes later: the image is drawn on a version 5 room.
		Scumm::ScummEngine *e = enter(c.version == 4 ? 5 : c.version, c.version == 4 ? "monkey2" : c.gameid, picture,
		                              c.code == 0 ? 1 : c.code, kBigImage);
		e->_gameFeatures |= c.features;
		_image = imageBlock(c.form, encodePicture(picture, c.code));
		if (c.form == kBigImage)
			_image = block("IM00", _image);
		Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
		e->gdi._numZBuffer = 1;
		e->gdi.drawBitmap(imageResource(e), vs, 0, 0, 320, 64, 0, 40, 0);
		e->drawDirtyScreenParts();
		expectScreen(picture, vs->topLine, e->_screenWidth);
	}
}

// Version 8 finds its plane directories through the offset at byte 12 of the image.
TEST_F(ScummImages, Version8MasksGoIntoTheirPlanes) {
	Picture picture = testPicture(640, 32, 8, 3);
	std::vector<std::vector<std::string>> planes(1);
	std::vector<uint8_t> column(32);
	for (int y = 0; y < 32; y++)
		column[y] = (uint8_t)(0xC0 | y);
	for (int s = 0; s < 80; s++)
		planes[0].push_back(s == 20 ? encodeMask(column) : std::string());
	Scumm::ScummEngine *e = enter(8, "comi", picture, 1, kV8Image, planes);
	EXPECT_EQ(e->gdi._numZBuffer, 2);
	_image = imageBlock(kV8Image, encodePicture(picture, 1), planes);
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	e->gdi.drawBitmap(imageResource(e), vs, 0, 0, 640, 32, 0, 80, 0);
	for (int y = 0; y < 32; y++) {
		EXPECT_EQ(*e->gdi.getMaskBuffer(20, y, 1), column[y]) << y;
		EXPECT_EQ(*e->gdi.getMaskBuffer(19, y, 1), 0) << y;
	}
}

TEST_F(ScummImages, MasksGoIntoTheirPlanes) {
	Picture picture = testPicture(320, 32, 8, 2);
	std::vector<std::vector<std::string>> planes(2);
	std::vector<uint8_t> first(32), second(32);
	for (int y = 0; y < 32; y++) {
		first[y] = (uint8_t)(y * 7);
		second[y] = (uint8_t)(0xF0 | y);
	}
	for (int s = 0; s < 40; s++) {
		planes[0].push_back(s % 3 ? encodeMask(first) : std::string()); // every third strip: no mask
		planes[1].push_back(encodeMask(second));
	}
	Scumm::ScummEngine *e = enter(6, "tentacle", picture, 1, kBigImage, planes);
	EXPECT_EQ(e->gdi._numZBuffer, 3);
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	const byte *image = imageResource(e);
	e->gdi.drawBitmap(image, vs, 0, 0, 320, 32, 0, 40, 0);
	for (int y = 0; y < 32; y++) {
		EXPECT_EQ(*e->gdi.getMaskBuffer(1, y, 1), first[y]);
		EXPECT_EQ(*e->gdi.getMaskBuffer(0, y, 1), 0); // no mask: cleared
		EXPECT_EQ(*e->gdi.getMaskBuffer(5, y, 2), second[y]);
	}

	// OR mode on a transparent strip keeps what is there where the image has no mask.
	*e->gdi.getMaskBuffer(0, 0, 1) = 0x81;
	*e->gdi.getMaskBuffer(1, 0, 1) = 0x0F;
	e->gdi.drawBitmap(image, vs, 0, 0, 320, 32, 0, 40, Scumm::Gdi::kDrawMaskOr);
	// Version 6 below HE: strips of codec 1 are opaque, so OR mode changes nothing.
	EXPECT_EQ(*e->gdi.getMaskBuffer(0, 0, 1), 0);
	e->_heversion = 60; // every strip counts as transparent
	*e->gdi.getMaskBuffer(0, 0, 1) = 0x81;
	*e->gdi.getMaskBuffer(1, 0, 1) = 0x0F;
	e->gdi.drawBitmap(image, vs, 0, 0, 320, 32, 0, 40, Scumm::Gdi::kDrawMaskOr);
	EXPECT_EQ(*e->gdi.getMaskBuffer(0, 0, 1), 0x81);
	EXPECT_EQ(*e->gdi.getMaskBuffer(1, 0, 1), 0x0F | first[0]);
	e->_heversion = 0;

	// All planes: plane 1's mask goes into every plane.
	e->gdi.drawBitmap(image, vs, 0, 0, 320, 32, 0, 40, Scumm::Gdi::kDrawMaskAllPlanes);
	EXPECT_EQ(*e->gdi.getMaskBuffer(1, 3, 2), first[3]);
	EXPECT_EQ(*e->gdi.getMaskBuffer(1, 3, 0), first[3]);
}

TEST_F(ScummImages, StripsOutsideTheWindowOrTheBand) {
	Picture picture = testPicture(320, 128, 8, 5);
	Scumm::ScummEngine *e = enter(6, "tentacle", picture, 2, kBigImage);
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	const byte *image = imageResource(e);
	// Drawn 100 lines down, the strip passes the band's bottom: its top part shows.
	testing::internal::CaptureStderr();
	e->gdi.drawBitmap(image, vs, 0, 100, 320, 128, 0, 40, 0);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Gdi::drawBitmap, strip drawn to 228 below window bottom 128"),
	          std::string::npos);
	EXPECT_EQ(*vs->getPixels(3, 127), picture.at(3, 27));
	// A strip number past the directory is fatal.
	EXPECT_DEATH(e->gdi.drawBitmap(image, vs, 0, 0, 320, 128, 40, 1, 0), "drawBitmap: Trying to draw a non-existant strip");
	// Strips left of the window are skipped with their image strips.
	vs->scrollX = 16;
	e->gdi.drawBitmap(image, vs, 0, 0, 320, 128, 0, 40, 0);
	EXPECT_EQ(*vs->getPixels(0, 0), picture.at(16, 0));
}

TEST_F(ScummImages, AStripBelowTheBandRepeatsItsLeftNeighbour) {
	Picture picture = testPicture(320, 128, 8, 5);
	Scumm::ScummEngine *e = enter(5, "monkey2", picture, 1, kBigImage);
	e->_gameFeatures |= Scumm::GF_SMALL_BLOCK_HEADER | Scumm::GF_16_COLOURS;
	// 16-colour strips: strip 0 one colour, strip 1 its left neighbour again, 8 x 20 each.
	_image = imageBlock(kSixteenImage, {u8(0x05) + u8(160), u8(0x80) + u8(160)});
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	testing::internal::CaptureStderr();
	e->gdi.drawBitmap(imageResource(e), vs, 0, vs->h - 10, 16, 20, 0, 2, 0);
	testing::internal::GetCapturedStderr();
	for (int y = vs->h - 10; y < vs->h; y++)
		for (int x = 0; x < 16; x++)
			ASSERT_EQ(*vs->getPixels(x, y), e->_roomColorMap[5]) << x << "," << y;
}

// Text over the picture, rectangle by rectangle: inside it each text pixel but 253 covers the
// picture, values beside 253 included; outside it the screen is left as it was.
TEST_F(ScummImages, TextOverThePictureInsideTheUpdatedRectangleOnly) {
	struct Dot {
		int x, y, value;
	};
	struct Case {
		const char *what;
		int x, width, top, bottom;
		std::vector<Dot> dots;
		int everyValueRow; // a text row holding every value, -1 none
	};
	const std::vector<Case> cases = {
	    {"rows without text", 0, 320, 0, 20, {}, -1},
	    {"a strip's first and last column", 8, 8, 0, 8, {{8, 3, 77}, {15, 3, 0}}, -1},
	    {"values beside the transparent one",
	     16,
	     16,
	     0,
	     4,
	     {{16, 1, 252}, {17, 1, 254}, {18, 1, 255}, {19, 1, 0}, {20, 1, 1}, {21, 1, 253}, {31, 2, 127}},
	     -1},
	    {"the screen's right edge", 312, 8, 4, 7, {{319, 5, 9}, {312, 5, 200}}, -1},
	    {"a row of every value between rows without", 0, 320, 10, 13, {}, 11},
	    {"text outside the rectangle stays off",
	     40,
	     8,
	     0,
	     5,
	     {{39, 2, 50}, {48, 2, 51}, {44, 2, 52}, {44, 5, 53}},
	     -1},
	    {"a width not of whole strips, from inside a strip", 3, 13, 4, 7, {{3, 4, 60}, {15, 4, 61}, {2, 4, 62}}, 5},
	    {"the band's last rows", 96, 24, 120, 128, {{100, 127, 70}, {119, 120, 71}}, 126},
	};

	Picture picture = testPicture(320, 128, 8, 11);
	Scumm::ScummEngine *e = enter(6, "tentacle", picture, 1, kBigImage);
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	e->gdi.drawBitmap(imageResource(e), vs, 0, 0, 320, 128, 0, 40, 0);
	Graphics::Surface &surface = e->_charset->_textSurface;
	byte *text = (byte *)surface.pixels;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		memset(text, Scumm::kTextTransparent, (size_t)surface.pitch * surface.h);
		e->drawStripToScreen(vs, 0, 320, 0, vs->h);
		for (const Dot &d : c.dots)
			text[(vs->topLine + d.y) * surface.pitch + d.x] = (byte)d.value;
		if (c.everyValueRow >= 0)
			for (int x = 0; x < 320; x++)
				text[(vs->topLine + c.everyValueRow) * surface.pitch + x] = (byte)(x * 7);
		e->_charset->textInked(0, 0, surface.w, surface.h);
		std::vector<byte> expected = _system->screen;
		for (int y = c.top; y < c.bottom; y++)
			for (int x = c.x; x < c.x + c.width; x++) {
				const byte t = text[(vs->topLine + y) * surface.pitch + x];
				expected[(vs->topLine + y) * 320 + x] = t != Scumm::kTextTransparent ? t : picture.at(x, y);
			}
		e->drawStripToScreen(vs, c.x, c.width, c.top, c.bottom);
		for (int y = 0; y < vs->h; y++)
			for (int x = 0; x < 320; x++) {
				const size_t at = (size_t)(vs->topLine + y) * 320 + x;
				ASSERT_EQ(_system->screen[at], expected[at]) << x << "," << y;
			}
	}
	memset(text, Scumm::kTextTransparent, (size_t)surface.pitch * surface.h);
}

TEST_F(ScummImages, TheScreenUpdate) {
	Picture picture = testPicture(320, 128, 8, 11);
	Scumm::ScummEngine *e = enter(6, "tentacle", picture, 1, kBigImage);
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	e->gdi.drawBitmap(imageResource(e), vs, 0, 0, 320, 128, 0, 40, 0);
	e->drawDirtyScreenParts();

	// Text over the picture: 253 shows the picture, any other value the text, 0 included.
	byte *text = (byte *)e->_charset->_textSurface.pixels;
	text[(vs->topLine + 2) * 320 + 5] = 0;
	text[(vs->topLine + 2) * 320 + 6] = 77;
	e->_charset->textInked(5, vs->topLine + 2, 7, vs->topLine + 3);
	e->markRectAsDirty(Scumm::kMainVirtScreen, 0, 7, 2, 3);
	e->drawDirtyScreenParts();
	EXPECT_EQ(_system->screen[(vs->topLine + 2) * 320 + 5], 0);
	EXPECT_EQ(_system->screen[(vs->topLine + 2) * 320 + 6], 77);
	EXPECT_EQ(_system->screen[(vs->topLine + 2) * 320 + 4], picture.at(4, 2));
	EXPECT_EQ(vs->dirtyBottom[0], 0);
	// A right edge on a strip border dirties the strip right of it too.
	e->markRectAsDirty(Scumm::kMainVirtScreen, 0, 8, 2, 3);
	EXPECT_EQ(vs->dirtyBottom[1], 3);
	e->drawDirtyScreenParts();

	// Two neighbours with different ranges leave as two rectangles, equal ones as one.
	e->markRectAsDirty(Scumm::kMainVirtScreen, 0, 7, 0, 10);
	e->markRectAsDirty(Scumm::kMainVirtScreen, 8, 15, 0, 20);
	EXPECT_EQ(vs->dirtyBottom[0], 10);
	EXPECT_EQ(vs->dirtyBottom[1], 20);
	EXPECT_EQ(vs->dirtyBottom[2], 0);
	e->drawDirtyScreenParts();
	EXPECT_EQ(vs->dirtyBottom[1], 0);

	// The shake cycles and rests at 0 when it stops.
	e->setShake(1);
	std::vector<int> positions;
	for (int i = 0; i < 8; i++) {
		e->drawDirtyScreenParts();
		positions.push_back(_system->shakePos);
	}
	EXPECT_EQ(positions, (std::vector<int>{2, 4, 2, 0, 4, 6, 2, 0}));
	e->setShake(0);
	e->drawDirtyScreenParts();
	EXPECT_EQ(_system->shakePos, 0);
}

TEST_F(ScummImages, CgaDitherAndUsageBits) {
	Picture picture = testPicture(320, 128, 4, 3);
	Scumm::ScummEngine *e = enter(6, "tentacle", picture, 1, kBigImage);
	byte buf[4] = {1, 1, 1, 1};
	e->applyCgaDither(buf, 2, 0, 0, 2, 2);
	EXPECT_EQ(buf[0], 1); // line 0, column 0: colour 1 -> 1
	EXPECT_EQ(buf[1], 0); // line 0, column 1: colour 1 -> 0
	EXPECT_EQ(buf[2], 0);
	EXPECT_EQ(buf[3], 1);

	e->setGfxUsageBit(5, 95);
	EXPECT_FALSE(e->testGfxAnyUsageBits(5));
	EXPECT_TRUE(e->testGfxOtherUsageBits(5, 1));
	e->setGfxUsageBit(5, 3);
	EXPECT_TRUE(e->testGfxAnyUsageBits(5));
	EXPECT_TRUE(e->testGfxUsageBit(5, 3));
	e->clearGfxUsageBit(5, 3);
	EXPECT_FALSE(e->testGfxUsageBit(5, 3));
	EXPECT_DEATH(e->setGfxUsageBit(410, 1), "strip");
	// Old save games: one word per strip, bit 31 dirty, bit 30 restored.
	e->clearGfxUsageBits();
	e->gfxUsageBits[7] = 0x80000004;
	e->upgradeGfxUsageBits();
	EXPECT_TRUE(e->testGfxUsageBit(7, 3));
	EXPECT_TRUE(e->testGfxUsageBit(7, Scumm::kUsageBitDirty));
	EXPECT_FALSE(e->testGfxUsageBit(7, Scumm::kUsageBitRestored));
}

TEST_F(ScummImages, RoomsWiderThanTheBuffersAreRefused) {
	Game game(6);
	game.addRoom(1, 1, minimalRoom(6, 1608, 144));
	Scumm::ScummEngine *e = startBuilt(game, "tentacle");
	withoutConsole(e);
	EXPECT_DEATH(e->startScene(1), "Room 1 is 1608 pixels wide; the screen buffers hold rooms of at most 1600");
}

TEST_F(ScummImages, AnHeBackground) {
	Picture picture = testPicture(640, 480, 8, 4);
	_game->writeFile("freddi.he0", "x");
	Scumm::ScummEngine *e = create("freddi");
	e->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
	e->allocResTypeData(Scumm::rtTemp, 0, 10, "temp", 0);
	e->initScreens(0, 480);
	for (int i = 0; i < 256; i++)
		e->_roomColorMap[i] = (byte)i;
	_image = block("IM00", bmapBlock(picture, 138));
	e->_heversion = 71;
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	e->gdi._numZBuffer = 1;
	e->gdi.drawBMAPBg(imageResource(e), vs);
	for (int y = 0; y < 480; y += 37)
		for (int x = 0; x < 640; x += 13)
			ASSERT_EQ(*vs->getPixels(x, y), picture.at(x, y)) << x << "," << y;
}

} // End of anonymous namespace
} // End of namespace ScummTest
