// The screen shows the text layer over the room wherever a renderer put text in it: prints of
// each renderer at places out to the edges, texts taken off again by the charset, by a
// restored rectangle or by a clear, and strips sent to the screen in any order and shape,
// each checked against the text layer as it then is.
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/scumm.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"
#include "support/scumm/nut.h"

#include "scumm_fixture.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ScummTest {
namespace text_layer_test {

using namespace ScummTestData;

class TextLayer;

struct LayerCase {
	const char *name;
	std::function<Scumm::ScummEngine *(TextLayer &)> start;
	std::vector<int> chars; // what the prints pick from
	int colourMax;          // colours from 1 to it
};

void PrintTo(const LayerCase &c, std::ostream *os) {
	*os << c.name;
}

class TextLayer : public ScummFixture, public testing::WithParamInterface<LayerCase> {
public:
	// Version 5, charset 1 of glyphs of every size up to 7 x 9, holes in them.
	Scumm::ScummEngine *classic(int version, const char *gameid) {
		std::map<int, CharGlyph> glyphs;
		for (int c = 32; c < 128; c++) {
			CharGlyph g;
			g.width = 2 + c % 6;
			g.height = 4 + c % 6;
			g.offsY = c % 3 - 1;
			for (int i = 0; i < g.width * g.height; i++)
				g.pixels.push_back((uint8_t)((i + c) % 3));
			glyphs[c] = g;
		}
		Game game(version);
		game.addRoom(1, 1, roomHeader(version, 320, 144) +
		                       roomImageV5(imageBlock(kBigImage, encodePicture(testPicture(320, 144, 8, 7), 28)), 1));
		game.addResource(kCharsetResource, 1, 1, charBlock(2, 10, 128, glyphs, {40, 41, 42}));
		Scumm::ScummEngine *e = enterBuilt(game, gameid);
		if (e)
			e->_charset->setCurID(1);
		return e;
	}
	Scumm::ScummEngine *korean() {
		set("language", "kr");
		_game->writeFile("korean.fnt", doubleByteFont(4, 16, 16, 2350));
		Scumm::ScummEngine *e = classic(6, "samnmax");
		EXPECT_TRUE(e && e->_cjkMode);
		return e;
	}
	// A version 3 font with shadows (colours above 15 of a 16-colour game) in place of the
	// game's own renderer.
	Scumm::ScummEngine *versionThree() {
		Scumm::ScummEngine *e = classic(5, "monkey2");
		if (!e)
			return nullptr;
		std::vector<uint8_t> widths;
		std::vector<std::vector<uint8_t>> bits;
		for (int c = 0; c < 128; c++) {
			widths.push_back((uint8_t)(3 + c % 6));
			bits.push_back({(uint8_t)(0x81 | c), 0x7E, (uint8_t)c, 0x18, 0xFF, 0, 0x42, (uint8_t)~c});
		}
		const std::string font = v3Charset(8, widths, bits);
		byte *p = e->res.createResource(Scumm::rtCharset, 4, (uint32)font.size());
		memcpy(p, font.data(), font.size());
		delete e->_charset;
		e->_charset = new Scumm::CharsetRendererV3(e);
		e->_charset->setCurID(4);
		e->_gameFeatures |= Scumm::GF_16_COLOURS;
		return e;
	}
	Scumm::ScummEngine *nut() {
		std::vector<NutGlyph> glyphs;
		for (int c = 0; c < 128; c++)
			glyphs.push_back(nutGlyph(21, 3 + c % 5, 4 + c % 4, (uint8_t)(1 + c % 7)));
		Files fonts;
		for (int i = 0; i < 4; i++)
			fonts.push_back({"font" + std::to_string(i) + ".nut", nutFont(glyphs)});
		writeFiles(fonts);
		Scumm::ScummEngine *e = enterRoom(8, "comi", minimalRoom(8, 640, 480));
		if (e)
			e->_charset->setCurID(1);
		return e;
	}

protected:
	uint32_t _seed = 12345;
	int rnd(int n) {
		_seed = _seed * 1103515245u + 12345u;
		return (int)((_seed >> 8) % (uint32_t)n);
	}
};

std::vector<int> printable() {
	std::vector<int> c;
	for (int i = 33; i < 127; i++)
		c.push_back(i);
	return c;
}

const LayerCase kCases[] = {
    {"classic", [](TextLayer &t) { return t.classic(5, "monkey2"); }, printable(), 15},
    {"korean_two_byte", [](TextLayer &t) { return t.korean(); }, {0xA1B0, 0xA2B0, 0xFEC8, 'A', 'g', 0xA1B1}, 15},
    {"version_three_shadowed", [](TextLayer &t) { return t.versionThree(); }, {1, 7, 33, 65, 90, 127}, 31},
    {"nut_outlined", [](TextLayer &t) { return t.nut(); }, printable(), 15},
};

TEST_P(TextLayer, TheScreenShowsTheTextLayerOverTheRoom) {
	const LayerCase &c = GetParam();
	Scumm::ScummEngine *e = c.start(*this);
	ASSERT_NE(e, nullptr);
	Scumm::CharsetRenderer *cr = e->_charset;
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	const Graphics::Surface &layer = cr->_textSurface;
	const int screenW = e->_screenWidth;
	ASSERT_EQ((int)_system->screen.size(), screenW * e->_screenHeight);
	// A picture without colour 0, the outlines' and shadows' colour, front and back.
	for (int y = 0; y < vs.h; y++)
		for (int x = 0; x < vs.w; x++) {
			*vs.getPixels(x, y) = (byte)(1 + (x * 3 + y * 5) % 250);
			if (vs.backPixels)
				*vs.getBackPixels(x, y) = (byte)(1 + (x * 7 + y * 3) % 250);
		}
	long textShown = 0;
	for (int step = 0; step < 400; step++) {
		const int what = rnd(9);
		if (what < 5) {
			cr->_ignoreCharsetMask = false;
			cr->_top = vs.topLine + rnd(vs.h + 16) - 8;
			cr->_left = cr->_startLeft = rnd(screenW + 20) - 10;
			cr->_right = screenW - 1;
			cr->_firstChar = true;
			cr->setColor((byte)(1 + rnd(c.colourMax)));
			for (int n = 1 + rnd(3); n > 0; n--)
				cr->printChar(c.chars[rnd((int)c.chars.size())]);
		} else if (what == 5) {
			cr->restoreCharsetBg();
		} else if (what == 6) {
			const int x = rnd(screenW), y = vs.topLine + rnd(vs.h);
			e->restoreBackground(Common::Rect((int16)x, (int16)y, (int16)(x + 1 + rnd(80)), (int16)(y + 1 + rnd(40))));
		} else if (what == 8) {
			// Often, so that glyphs stand alone in the layer and a wrong edge shows.
			cr->clearTextSurface();
			e->drawStripToScreen(&vs, 0, vs.w, 0, vs.h);
		}
		for (int n = 0; n < 4; n++) {
			const int x = rnd(4) ? 8 * rnd(screenW / 8) : rnd(screenW);
			const int width = 1 + rnd(screenW - x);
			// A third of them one line high, which clear single rows of the layer's record.
			const int top = rnd(vs.h), bottom = top + 1 + (rnd(3) ? rnd(vs.h - top) : 0);
			e->drawStripToScreen(&vs, x, width, top, bottom);
			const int w = MIN(width, (int)vs.w - x);
			for (int y = top; y < bottom; y++) {
				const int sy = vs.topLine + y - e->_screenTopLine;
				if (sy < 0 || sy >= e->_screenHeight)
					continue;
				for (int px = x; px < x + w; px++) {
					const byte t = ((const byte *)layer.pixels)[sy * layer.pitch + px];
					textShown += t != Scumm::kTextTransparent;
					const byte expected = t != Scumm::kTextTransparent ? t : *vs.getPixels(px, y);
					ASSERT_EQ(_system->screen[sy * screenW + px], expected)
					    << "step " << step << " strip " << x << "+" << width << " " << top << ".." << bottom << " at "
					    << px << "," << y;
				}
			}
		}
	}
	EXPECT_GT(textShown, 500) << "too little text was shown to tell";
}

INSTANTIATE_TEST_SUITE_P(Renderers, TextLayer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LayerCase> &info) { return std::string(info.param.name); });

} // namespace text_layer_test
} // End of namespace ScummTest
