// SCUMM NUT fonts: glyphs of codecs 1, 21 and 44 read from a built font file, their sizes,
// outlines, clipping and frames, the file's faults, and version 8 text printed through them.
#include "scumm/charset.h"
#include "scumm/file.h"
#include "scumm/gfx.h"
#include "scumm/nut_renderer.h"
#include "support/scumm/image.h"
#include "support/scumm/nut.h"

#include "scumm_fixture.h"

#include <cstring>

namespace ScummTest {
namespace nut_test {

using namespace ScummTestData;

class Nut : public ScummFixture {
protected:
	// A version 8 game in room 1; the fonts given are in the game folder before start.
	Scumm::ScummEngine *start(const Files &fonts = {}) {
		writeFiles(fonts);
		return enterRoom(8, "comi", minimalRoom(8, 640, 480));
	}
	static std::vector<NutGlyph> threeGlyphs() {
		NutGlyph a = nutGlyph(21, 3, 2, 5);
		NutGlyph b = nutGlyph(44, 4, 3, 6);
		b.pixels[0] = 0;
		NutGlyph c = nutGlyph(1, 200, 2, 7); // two codec-1 runs a row
		return {a, b, c};
	}
	Graphics::Surface surface(int w, int h, byte fill = 0) {
		_pixels.assign((size_t)w * h, fill);
		Graphics::Surface s;
		s.pixels = _pixels.data();
		s.w = (uint16)w;
		s.h = (uint16)h;
		s.pitch = (uint16)w;
		s.bytesPerPixel = 1;
		return s;
	}
	byte at(int x, int y, int pitch) const { return _pixels[y * pitch + x]; }
	std::vector<byte> _pixels;
};

TEST_F(Nut, GlyphsOfEveryCodecLoadAndDraw) {
	Scumm::ScummEngine *e = start();
	_game->writeFile("test.nut", nutFont(threeGlyphs()));
	Scumm::NutRenderer nut(e);
	ASSERT_TRUE(nut.loadFont("test.nut"));
	EXPECT_EQ(nut.getNumChars(), 3);
	struct Case {
		int chr, width, height;
		byte colour;
	} cases[] = {{0, 3, 2, 5}, {1, 4, 3, 6}, {2, 200, 2, 7}};
	for (const Case &c : cases) {
		EXPECT_EQ(nut.getCharWidth(c.chr), c.width);
		EXPECT_EQ(nut.getCharHeight(c.chr), c.height);
		Graphics::Surface s = surface(256, 8);
		nut.drawChar(s, c.chr, 1, 1, 9);
		EXPECT_EQ(at(1 + c.width - 1, 1 + c.height - 1, 256), 9) << c.chr;
		EXPECT_EQ(at(1 + c.width, 1, 256), 0) << c.chr;
	}
	// Glyph 1's first pixel is 0: left alone.
	Graphics::Surface s = surface(16, 8, 3);
	nut.drawChar(s, 1, 0, 0, 9);
	EXPECT_EQ(at(0, 0, 16), 3);
	EXPECT_EQ(at(1, 0, 16), 9);
	// Loading again replaces the font.
	_game->writeFile("other.nut", nutFont({nutGlyph(21, 8, 8, 1)}));
	ASSERT_TRUE(nut.loadFont("other.nut"));
	EXPECT_EQ(nut.getNumChars(), 1);
}

TEST_F(Nut, ARowWhosePairsRunPastTheWidthIsCutThereAndTheNextRowStillStarts) {
	Scumm::ScummEngine *e = start();
	NutGlyph g = nutGlyph(21, 3, 2, 0);
	// Row 0: 5 literal pixels for a width of 3, then a second pair; row 1: 2 pixels after 1 skipped.
	const std::string row0 = le16(0) + le16(4) + std::string("\x01\x02\x03\x04\x05", 5) + le16(0) + le16(0) + "\x09";
	const std::string row1 = le16(1) + le16(1) + "\x07\x08";
	const std::string image = le16((unsigned)row0.size()) + row0 + le16((unsigned)row1.size()) + row1;
	_game->writeFile("cut.nut", nutFont({g}, {image}));
	Scumm::NutRenderer nut(e);
	ASSERT_TRUE(nut.loadFont("cut.nut"));
	Graphics::Surface s = surface(8, 4);
	nut.drawFrame(e->_virtScreens[0].getPixels(0, 0), 0, 0, 0); // frames keep their colours
	nut.drawChar(s, 0, 0, 0, 9);
	const byte expected[2][4] = {{9, 9, 9, 0}, {0, 9, 9, 0}};
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 4; x++)
			EXPECT_EQ(at(x, y, 8), expected[y][x]) << x << "," << y;
}

TEST_F(Nut, GlyphsAreClippedNotShiftedAndFramesKeepTheirColours) {
	Scumm::ScummEngine *e = start();
	NutGlyph g = nutGlyph(44, 4, 4, 0);
	for (int i = 0; i < 16; i++)
		g.pixels[i] = (uint8_t)(i == 5 ? 231 : 10 + i);
	_game->writeFile("f.nut", nutFont({g}));
	Scumm::NutRenderer nut(e);
	ASSERT_TRUE(nut.loadFont("f.nut"));
	Graphics::Surface s = surface(6, 6);
	nut.drawChar(s, 0, -2, -1, 9);
	EXPECT_EQ(at(0, 0, 6), 9);
	EXPECT_EQ(at(1, 2, 6), 9);
	EXPECT_EQ(at(2, 0, 6), 0); // the glyph is 2 columns wide on screen
	nut.drawChar(s, 0, 4, 4, 8);
	EXPECT_EQ(at(5, 5, 6), 8);

	std::vector<byte> screen((size_t)e->_screenWidth * e->_screenHeight, 1);
	nut.drawFrame(screen.data(), 0, e->_screenWidth - 2, -1);
	const int w = e->_screenWidth;
	EXPECT_EQ(screen[w - 2], 14);          // glyph row 1, column 0
	EXPECT_EQ(screen[w - 1], 1);           // 231 is transparent
	EXPECT_EQ(screen[2 * w - 2], 18);      // row 2
	EXPECT_EQ(screen[0], 1);               // nothing wrapped to the left edge

	// The outline: black on the four sides and the shadow down right, the glyph on top.
	Graphics::Surface o = surface(10, 10);
	nut.drawShadowChar(o, 0, 3, 3, 9, true);
	EXPECT_EQ(at(2, 3, 10), 0);
	EXPECT_EQ(at(3, 3, 10), 9);
	Graphics::Surface plain = surface(10, 10, 4);
	nut.drawShadowChar(plain, 0, 3, 3, 9, false);
	EXPECT_EQ(at(2, 3, 10), 4);
}

// The outlined glyph is the glyph drawn black at its outline's offsets (left, up, right,
// down, and twice down right) and then in its colour: so at every place, cut at each edge
// of the surface, drawn again from the glyph's outline made once.
TEST_F(Nut, AnOutlinedGlyphIsItsOutlinePassesAndTheGlyphWhereverItIsCut) {
	Scumm::ScummEngine *e = start();
	NutGlyph g = nutGlyph(21, 5, 4, 0);
	for (int i = 0; i < 20; i++)
		g.pixels[i] = (uint8_t)((i % 5 + i / 5) % 3 ? 7 : 0);
	_game->writeFile("o.nut", nutFont({g}));
	Scumm::NutRenderer nut(e);
	ASSERT_TRUE(nut.loadFont("o.nut"));
	const int kOffsets[6][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {1, 2}, {2, 1}};
	const int places[][2] = {{3, 3}, {-1, 3}, {-4, 2}, {8, 3}, {10, 3}, {3, -1}, {3, -5}, {2, 7}, {4, 9}, {-3, -3}, {9, 8}};
	for (const auto &p : places) {
		SCOPED_TRACE(testing::Message() << "at " << p[0] << ", " << p[1]);
		for (int twice = 0; twice < 2; twice++) {
			Graphics::Surface expected = surface(12, 10, 4);
			for (const auto &o : kOffsets)
				nut.drawChar(expected, 0, p[0] + o[0], p[1] + o[1], 0);
			nut.drawChar(expected, 0, p[0], p[1], 9);
			const std::vector<byte> want = _pixels;
			Graphics::Surface outlined = surface(12, 10, 4);
			nut.drawShadowChar(outlined, 0, p[0], p[1], 9, true);
			EXPECT_EQ(_pixels, want);
		}
	}
}

TEST_F(Nut, CharactersPastTheFontAndUnloadedFontsAreErrors) {
	Scumm::ScummEngine *e = start();
	_game->writeFile("t.nut", nutFont(threeGlyphs()));
	Scumm::NutRenderer nut(e);
	EXPECT_DEATH(nut.getCharWidth('a'), "NutRenderer::getCharWidth\\(\\) Font is not loaded");
	Graphics::Surface s = surface(4, 4);
	EXPECT_DEATH(nut.drawShadowChar(s, 0, 0, 0, 1, true), "drawShadowChar\\(\\) Font is not loaded");
	ASSERT_TRUE(nut.loadFont("t.nut"));
	EXPECT_EQ(nut.getCharWidth(2), 200);
	EXPECT_DEATH(nut.getCharWidth(3), "invalid character in NutRenderer::getCharWidth : 3 \\(3\\)");
	EXPECT_DEATH(nut.getCharHeight(3), "invalid character in NutRenderer::getCharHeight : 3 \\(3\\)");
}

TEST_F(Nut, BrokenFilesEndWithTheirMessage) {
	Scumm::ScummEngine *e = start();
	const std::string good = nutFont(threeGlyphs());
	std::vector<NutGlyph> many(257, nutGlyph(21, 1, 1, 1));
	std::vector<NutGlyph> badCodec = threeGlyphs();
	badCodec[1].codec = 3;
	std::string noFrame = good, noObj = good;
	noFrame.replace(good.find("FRME", good.find("FRME") + 1), 4, "FRMX");
	noObj.replace(good.find("FOBJ"), 4, "FOBX");
	std::string hugeFrame = good;
	hugeFrame.replace(good.find("FRME") + 4, 4, be32(0x7FFFFFF0));
	struct Case {
		const char *name;
		std::string data;
		const char *message;
	} cases[] = {
	    {"not ANIM", "ANIX" + good.substr(4), "there is no ANIM chunk"},
	    {"no AHDR", good.substr(0, 8) + "AHDX" + good.substr(12), "there is no AHDR chunk"},
	    {"257 characters", nutFont(many), "holds 257 characters"},
	    {"second frame missing", noFrame, "there is no FRME chunk 1"},
	    {"frame object missing", noObj, "there is no FOBJ chunk in FRME chunk 0"},
	    {"frame size past the file", hugeFrame, "there is no FRME chunk 1"},
	    {"cut in the first frame", good.substr(0, 43), "frame object cut short"},
	    {"unknown codec", nutFont(badCodec), "unknown codec: 3"},
	    {"no file", "", "Can't open font file"},
	};
	for (const Case &c : cases) {
		const std::string name = std::string("bad") + std::to_string(&c - cases) + ".nut";
		if (!c.data.empty())
			_game->writeFile(name, c.data);
		EXPECT_DEATH(
		    {
			    Scumm::NutRenderer nut(e);
			    nut.loadFont(name.c_str());
		    },
		    c.message)
		    << c.name;
	}
}

TEST_F(Nut, VersionEightTextPrintsWithAnOutline) {
	std::vector<NutGlyph> glyphs(128, nutGlyph(21, 6, 8, 1));
	Files fonts;
	for (int i = 0; i < 4; i++)
		fonts.push_back({"font" + std::to_string(i) + ".nut", nutFont(glyphs)});
	Scumm::ScummEngine *e = start(fonts);
	Scumm::CharsetRendererNut *cr = static_cast<Scumm::CharsetRendererNut *>(e->_charset);
	EXPECT_NE(cr->_fr[3], nullptr);
	EXPECT_EQ(cr->_fr[4], nullptr); // no file: dropped
	cr->setCurID(4);                // stays on no font
	EXPECT_EQ(cr->_current, nullptr);
	cr->printChar('A');            // nothing to draw with
	cr->setCurID(1);
	EXPECT_EQ(cr->getFontHeight(), 8);
	EXPECT_EQ(cr->getCharWidth('A'), 6);
	cr->_top = 20;
	cr->_left = 30;
	cr->_firstChar = true;
	cr->setColor(12);
	cr->printChar('A');
	const Graphics::Surface &t = cr->_textSurface;
	const byte *text = (const byte *)t.pixels;
	const int row = 20 - e->_screenTopLine;
	EXPECT_EQ(text[row * t.pitch + 30], 12);
	EXPECT_EQ(text[row * t.pitch + 29], 0); // the outline
	EXPECT_EQ(text[(row + 9) * t.pitch + 31], 0); // the shadow 2 below
	EXPECT_EQ(cr->_left, 36);
	EXPECT_TRUE(cr->_hasMask);
	EXPECT_EQ(cr->_str.left, 29);
	EXPECT_EQ(cr->_str.top, 19);
	EXPECT_EQ(cr->_str.right, 38);
	EXPECT_EQ(cr->_str.bottom, 30);
	// Charset 3 draws without the outline.
	cr->setCurID(3);
	cr->clearTextSurface();
	cr->_left = 30;
	cr->printChar('A');
	EXPECT_EQ(text[row * t.pitch + 29], Scumm::kTextTransparent);
}

} // End of namespace nut_test
} // End of namespace ScummTest
