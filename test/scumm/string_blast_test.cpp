// Blast texts frame after frame, as the main loop draws and removes them, over a picture that
// changes under them: each frame's bands, dirty strips, text rectangles and charset state
// pinned by a digest. The same line again, lines that change or go, texts that overlap in
// either order, the edges of the bands, colour maps and charsets that change, a charset loaded
// again, a scrolled window and Korean two-byte text.
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_v6.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"

#include "scumm_fixture.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace ScummTest {
namespace string_blast_test {

using namespace ScummTestData;

// Glyphs of 2 bits a pixel, of every value with holes between them, of sizes and offsets
// that differ from character to character.
std::map<int, CharGlyph> mixedGlyphs(int widen) {
	std::map<int, CharGlyph> glyphs;
	for (int c = 32; c < 128; c++) {
		CharGlyph g;
		g.width = 3 + c % 4 + widen;
		g.height = 5 + c % 3;
		g.offsY = c % 3 - 1;
		g.offsX = c % 5 == 0 ? -1 : 0;
		// '|' sits far right of where it starts, leaving a gap of strips between glyphs of
		// its height ('a', 'd', 'g').
		if (c == '|')
			g.offsX = 30;
		for (int y = 0; y < g.height; y++)
			for (int x = 0; x < g.width; x++)
				g.pixels.push_back(c == ' ' ? 0 : (uint8_t)((x + 2 * y + c) % 4));
		glyphs[c] = g;
	}
	return glyphs;
}

struct Digest {
	uint64_t h = 1469598103934665603ull;
	void add(const void *data, size_t n) {
		const byte *p = (const byte *)data;
		for (size_t i = 0; i < n; i++)
			h = (h ^ p[i]) * 1099511628211ull;
	}
	void add(int v) { add(&v, sizeof(v)); }
};

// What a case does before each frame's draw: the texts it queues and anything it changes.
typedef std::function<void(Scumm::ScummEngine_v6 *, int)> FrameSetup;

struct BlastCase {
	const char *name;
	const char *gameid;
	int version;
	bool korean;
	int frames;
	FrameSetup setup;
	uint64_t digest;
};

void PrintTo(const BlastCase &c, std::ostream *os) {
	*os << c.name;
}

void text(Scumm::ScummEngine_v6 *e, const char *s, int x, int y, byte colour, byte charset = 1, bool center = false) {
	e->enqueueText((const byte *)s, x, y, colour, charset, center);
}

const BlastCase kCases[] = {
    {"the_same_line_again", "dig", 7, false, 12,
     [](Scumm::ScummEngine_v6 *e, int) { text(e, "Over here, all of you", 60, 40, 5); }, 0xf56e9ab38b558cb1ull},
    {"a_gap_within_a_line", "dig", 7, false, 6,
     [](Scumm::ScummEngine_v6 *e, int) { text(e, "a|dg|a", 20, 40, 5); }, 0xb4d44fe00917ff29ull},
    {"lines_that_change_and_go", "dig", 7, false, 14,
     [](Scumm::ScummEngine_v6 *e, int f) {
	     const char *lines[] = {"Wait, where is everyone going?", "Two\nlines of it", "", "A@B ok", "Wait, where is everyone going?"};
	     if (f % 7 != 6)
		     text(e, lines[(f / 2) % 5], 30 + 4 * (f / 3), 50 + (f % 3), (byte)(5 + f / 4));
     },
     0x4560e34b27c167bfull},
    {"texts_that_overlap", "dig", 7, false, 12,
     [](Scumm::ScummEngine_v6 *e, int f) {
	     if (f >= 4 && f < 8) {
		     text(e, "IIIIIIII", 53, 52, 9);
		     text(e, "HHHHHH", 50, 50, 4);
	     } else {
		     if (f < 8)
			     text(e, "HHHHHH", 50, 50, 4);
		     text(e, "IIIIIIII", 53, 52, 9);
	     }
	     text(e, "HHHHHH", 50, 50, 4);
     },
     0xb4bfef0f8e1edb18ull},
    {"centred_and_at_the_edges", "dig", 7, false, 8,
     [](Scumm::ScummEngine_v6 *e, int f) {
	     text(e, "centred near the left", 5, 20, 6, 1, true);
	     text(e, "Centred\nover two lines", 160, 60, 7, 1, true);
	     text(e, "far to the right of the band", 290, 30, 8);
	     text(e, "left of it", -10 + f, 80, 9);
	     text(e, "Down at the foot\nand below it", 100, e->_virtScreens[Scumm::kMainVirtScreen].h - 6 + f % 2, 10);
	     text(e, "past the bottom", 20, 400, 11);
     },
     0x77434bbb257545a5ull},
    {"colours_and_charsets_that_change", "dig", 7, false, 12,
     [](Scumm::ScummEngine_v6 *e, int f) {
	     if (f == 3)
		     e->_charsetColorMap[2] = 44;
	     if (f == 6)
		     e->_charsetColorMap[3] = 45;
	     text(e, "Colours of it", 40, 30, 12, f >= 9 ? 2 : 1);
	     text(e, "no such charset", 40, 70, 12, 5);
     },
     0xa833541eef12a063ull},
    {"a_charset_loaded_again", "dig", 7, false, 8,
     [](Scumm::ScummEngine_v6 *e, int f) {
	     if (f == 3 || f == 5) {
		     e->res.nukeResource(Scumm::rtCharset, 1);
		     if (f == 3)
			     e->loadCharset(2);
		     e->loadCharset(1);
	     }
	     text(e, "Loaded again", 40, 30, 12, f == 4 ? 2 : 1);
     },
     0x870efa1981a0c688ull},
    {"a_scrolled_window", "dig", 7, false, 8,
     [](Scumm::ScummEngine_v6 *e, int f) {
	     e->_virtScreens[Scumm::kMainVirtScreen].scrollX = (uint16)(8 * (f / 3));
	     text(e, "Scrolled along", 100, 30, 13);
     },
     0x8ed86b746530a187ull},
    {"version_six", "samnmax", 6, false, 8,
     [](Scumm::ScummEngine_v6 *e, int f) {
	     text(e, "Version six\nblast text", 60 + (f / 4), 40, 14);
	     text(e, "Centred", 160, 90, 15, 2, true);
     },
     0x6d65319ea93d3c27ull},
    {"korean_two_byte_text", "samnmax", 6, true, 10,
     [](Scumm::ScummEngine_v6 *e, int f) {
	     text(e, "\xB0\xA1 AB\xB0\xA2\n\xC8\xFE", 60, 40, 7);
	     if (f >= 5)
		     text(e, "\xB1\xA1\xB1\xA2 centred", 160, 80, 9, 1, true);
     },
     0x4e3eac6f0ea20e5eull},
};

const int kNoiseW = 40, kNoiseH = 30;

class BlastTexts : public ScummFixture, public testing::WithParamInterface<BlastCase> {
protected:
	Scumm::ScummEngine_v6 *start(const BlastCase &c) {
		if (c.korean) {
			set("language", "kr");
			_game->writeFile("korean.fnt", doubleByteFont(4, 16, 16, 2350));
		}
		Game game(c.version);
		const int h = c.version >= 7 ? 200 : 144;
		game.addRoom(1, 1, roomHeader(c.version, 320, h) +
		                       roomImageV5(imageBlock(kBigImage, encodePicture(testPicture(320, h, 8, 3), 28)), 1));
		game.addResource(kCharsetResource, 1, 1, charBlock(2, 9, 128, mixedGlyphs(0), {40, 41, 42}));
		game.addResource(kCharsetResource, 2, 1, charBlock(2, 12, 128, mixedGlyphs(2), {50, 51, 52}));
		Scumm::ScummEngine *e = startBuilt(game, c.gameid);
		withoutConsole(e);
		e->startScene(1);
		e->loadCharset(1);
		e->loadCharset(2);
		e->_charsetColorMap[2] = 30;
		e->_charsetColorMap[3] = 31;
		return static_cast<Scumm::ScummEngine_v6 *>(e);
	}
	// A block of pixels that change at every frame, moving over the band's front buffer as an
	// actor drawn under the texts would.
	static void drawNoise(Scumm::ScummEngine *e, int frame) {
		Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
		const int left = 30 + 9 * frame, top = 25 + 3 * frame;
		for (int y = top; y < top + kNoiseH && y < vs.h; y++)
			for (int x = left; x < left + kNoiseW && x < vs.w; x++)
				*vs.getPixels(x, y) = (byte)((x * 7 + y * 13 + frame * 29) % 251);
	}
	static void addBands(Scumm::ScummEngine *e, Digest &d) {
		for (int i = 0; i < 3; i++) {
			Scumm::VirtScreen &vs = e->_virtScreens[i];
			if (!vs.pixels)
				continue;
			d.add(vs.pixels, (size_t)vs.pitch * vs.h);
			d.add(vs.dirtyTop, sizeof(vs.dirtyTop));
			d.add(vs.dirtyBottom, sizeof(vs.dirtyBottom));
		}
	}
};

TEST_P(BlastTexts, EveryFrameIsAsPinned) {
	const BlastCase &c = GetParam();
	Scumm::ScummEngine_v6 *e = start(c);
	ASSERT_NE(e, nullptr);
	if (c.korean) {
		ASSERT_TRUE(e->_cjkMode);
	}
	Scumm::CharsetRenderer *cr = e->_charset;
	Digest d;
	long drawn = 0;
	for (int f = 0; f < c.frames; f++) {
		for (int i = 0; i < 3; i++)
			e->_virtScreens[i].setDirtyRange(e->_virtScreens[i].h, 0);
		drawNoise(e, f);
		c.setup(e, f);
		const int queued = e->_blastTextQueuePos;
		e->drawBlastTexts();
		addBands(e, d);
		for (int i = 0; i < queued; i++) {
			const Common::Rect &r = e->_blastTextQueue[i].rect;
			d.add(r.left);
			d.add(r.top);
			d.add(r.right);
			d.add(r.bottom);
			drawn += !r.isEmpty();
		}
		const int state[] = {(int)cr->_str.left, (int)cr->_str.top, (int)cr->_str.right, (int)cr->_str.bottom,
		                     cr->_left, cr->_top, cr->_disableOffsX, cr->_firstChar, cr->getCurID(), cr->getColor(),
		                     cr->_ignoreCharsetMask};
		d.add(state, sizeof(state));
		d.add(e->_charsetColorMap, sizeof(e->_charsetColorMap));
		e->removeBlastTexts();
		addBands(e, d);
	}
	EXPECT_GT(drawn, c.frames / 2) << "the texts were not drawn";
	EXPECT_EQ(d.h, c.digest) << std::hex << "0x" << d.h;
}

INSTANTIATE_TEST_SUITE_P(Frames, BlastTexts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BlastCase> &info) { return std::string(info.param.name); });

} // namespace string_blast_test
} // End of namespace ScummTest
