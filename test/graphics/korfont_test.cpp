// The Korean GUI font: loading, the Hangul test, the glyph lookup and clipped drawing,
// with font files made by the test whose glyphs spell their own number.
#include "graphics/korfont.h"

#include "common/debug.h"
#include "common/file.h"
#include "graphics/fontman.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using Graphics::Surface;

// A font file of W x H glyphs: row 0 of glyph n holds n + 1 in its leftmost W bits (top
// bit first), every other row is all ink. Bits past W are set as well, so a drawing that
// looked at them would show. glyphs limits how many glyphs the file holds.
std::string makeFont(int w, int h, int glyphs = Graphics::kKoreanGlyphCount) {
	const int stride = (w + 7) / 8;
	std::string data = "KF";
	data += (char)w;
	data += (char)h;
	for (int n = 0; n < glyphs; n++) {
		for (int row = 0; row < h; row++) {
			uint32 bits = 0xFFFFFFFF;
			if (row == 0)
				bits = ((uint32)(n + 1) << (32 - w)) | (0xFFFFFFFFu >> w);
			for (int b = 0; b < stride; b++)
				data += (char)(bits >> (24 - 8 * b));
		}
	}
	return data;
}

class KoreanFontTest : public testing::Test {
protected:
	TestSupport::TempDir _dir;
	std::string _oldCwd;
	int _oldLevel = gDebugLevel;

	void SetUp() override {
		Common::File::resetDefaultDirectories();
		char cwd[PATH_MAX];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		_oldCwd = cwd;
		ASSERT_EQ(chdir(_dir.path().c_str()), 0);
	}
	void TearDown() override {
		Graphics::freeKoreanGUIFont();
		EXPECT_EQ(chdir(_oldCwd.c_str()), 0);
		gDebugLevel = _oldLevel;
	}

	void load(const std::string &data) {
		_dir.writeFile("font/korean_g.fnt", data);
		testing::internal::CaptureStderr();
		Graphics::loadKoreanGUIFont();
		_stderr = testing::internal::GetCapturedStderr();
	}
	std::string _stderr;
};

// The bits of row y from column x on, w of them, as a number; -1 when none is set.
int readNumber(Surface &s, int x, int y, int w) {
	int n = 0;
	bool any = false;
	for (int col = 0; col < w; col++) {
		const byte *p = (const byte *)s.pixels + y * s.pitch + (x + col) * s.bytesPerPixel;
		const bool ink = s.bytesPerPixel == 1 ? *p != 0 : *(const uint16 *)p != 0;
		n = (n << 1) | ink;
		any |= ink;
	}
	return any ? n : -1;
}

uint16 code(int lead, int trail) {
	return (uint16)(lead | (trail << 8));
}

TEST(KoreanCharTest, HangulBlockBounds) {
	struct Case {
		int lead, trail;
		bool korean;
	};
	const Case cases[] = {
		{0xB0, 0xA1, true}, {0xC8, 0xFE, true}, {0xBC, 0xC0, true},
		{0xC8, 0xFF, false}, {0xAF, 0xA1, false}, {0xB0, 0xA0, false}, {0xC9, 0xA1, false}, {0x41, 0x42, false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Graphics::isKoreanChar((uint8)c.lead, (uint8)c.trail), c.korean) << std::hex << c.lead << " " << c.trail;
}

TEST_F(KoreanFontTest, MissingFileWarnsAndLeavesNoGlyphs) {
	testing::internal::CaptureStderr();
	Graphics::loadKoreanGUIFont();
	EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: Couldn't load any font!"), std::string::npos);
	EXPECT_EQ(Graphics::getKoreanFontWidth(), 0);
	EXPECT_EQ(Graphics::getKoreanFontHeight(), 0);
	EXPECT_EQ(Graphics::getKoreanGlyph(code(0xB0, 0xA1)), nullptr);

	// Text around a two-byte character still shows; the character measures 0.
	const Graphics::Font *font = Graphics::FontManager::instance().getFontByUsage(Graphics::kGuiFont);
	EXPECT_EQ(font->getStringWidth("a\xB0\xA1" "b"), 12);
	Surface s{};
	s.create(20, 10, 1);
	font->drawChar(&s, code(0xB0, 0xA1), 0, 0, 1);
	for (int i = 0; i < 200; i++)
		EXPECT_EQ(((byte *)s.pixels)[i], 0);
	s.free();
}

TEST_F(KoreanFontTest, GlyphNumbersFollowTheCodes) {
	gDebugLevel = 2;
	testing::internal::CaptureStdout();
	load(makeFont(16, 3));
	EXPECT_NE(testing::internal::GetCapturedStdout().find("Loading Korean GUI Font"), std::string::npos);
	EXPECT_EQ(_stderr, "");
	EXPECT_EQ(Graphics::getKoreanFontWidth(), 16);
	EXPECT_EQ(Graphics::getKoreanFontHeight(), 3);

	Surface s{};
	s.create(16, 3, 2);
	struct Case {
		int lead, trail, n;
	};
	const Case cases[] = {{0xB0, 0xA1, 0}, {0xB0, 0xFE, 93}, {0xB1, 0xA1, 94}, {0xC8, 0xFE, 2349}, {0xBC, 0xC0, 94 * 12 + 31}};
	for (const Case &c : cases) {
		memset(s.pixels, 0, 16 * 3 * 2);
		Graphics::drawKorChar(&s, code(c.lead, c.trail), 0, 0, 0x7777);
		EXPECT_EQ(readNumber(s, 0, 0, 16), c.n + 1) << std::hex << c.lead << " " << c.trail;
		EXPECT_EQ(readNumber(s, 0, 1, 16), 0xFFFF);
		EXPECT_EQ(((uint16 *)s.pixels)[16], 0x7777);
	}
	// Codes outside the block have no glyph and draw nothing.
	for (uint16 bad : {code(0xB0, 0xA0), code(0xC9, 0xA1), code(0xAF, 0xFE)}) {
		EXPECT_EQ(Graphics::getKoreanGlyph(bad), nullptr);
		memset(s.pixels, 0, 16 * 3 * 2);
		Graphics::drawKorChar(&s, bad, 0, 0, 1);
		EXPECT_EQ(readNumber(s, 0, 1, 16), -1);
	}
	s.free();
}

TEST_F(KoreanFontTest, TwelvePixelGlyphsIgnoreTheSpareBits) {
	load(makeFont(12, 2));
	Surface s{};
	s.create(16, 2, 1);
	Graphics::drawKorChar(&s, code(0xC8, 0xFE), 0, 0, 9);
	EXPECT_EQ(readNumber(s, 0, 0, 12), 2350);
	EXPECT_EQ(readNumber(s, 12, 1, 4), -1); // the low half of each row's second byte
	EXPECT_EQ(((byte *)s.pixels)[16], 9);
	s.free();
}

TEST_F(KoreanFontTest, GlyphsAreClippedInPlace) {
	load(makeFont(16, 3));
	Surface s{};
	s.create(10, 2, 1);
	// Half outside the left and top edges: row 1 of the glyph lands on row 0, and its
	// columns 6..15 on columns 0..9.
	Graphics::drawKorChar(&s, code(0xC8, 0xFE), -6, -1, 1);
	EXPECT_EQ(readNumber(s, 0, 0, 10), 0x3FF);
	EXPECT_EQ(readNumber(s, 0, 1, 10), 0x3FF);
	// Past the right and bottom edges: only the top-left part shows.
	memset(s.pixels, 0, 20);
	Graphics::drawKorChar(&s, code(0xC8, 0xFE), 4, 1, 1);
	EXPECT_EQ(readNumber(s, 0, 0, 10), -1);
	EXPECT_EQ(readNumber(s, 4, 1, 6), 2350 >> 10); // the top 6 of the 16 bits of 2350
	EXPECT_EQ(readNumber(s, 0, 1, 4), -1);
	// Wholly outside: nothing.
	memset(s.pixels, 0, 20);
	Graphics::drawKorChar(&s, code(0xB0, 0xA1), -16, 0, 1);
	Graphics::drawKorChar(&s, code(0xB0, 0xA1), 0, 2, 1);
	for (int i = 0; i < 20; i++)
		EXPECT_EQ(((byte *)s.pixels)[i], 0);
	s.free();
}

TEST_F(KoreanFontTest, ShortFileLeavesTheMissingGlyphsBlank) {
	// Fill the heap with ink first, so stale memory would show if it were reused.
	for (int i = 0; i < 8; i++) {
		void *p = malloc(2350 * 3 * 2 + 4);
		memset(p, 0xFF, 2350 * 3 * 2 + 4);
		free(p);
	}
	load(makeFont(16, 3, 100));
	EXPECT_NE(_stderr.find("korean_g.fnt"), std::string::npos);
	Surface s{};
	s.create(16, 3, 1);
	Graphics::drawKorChar(&s, code(0xB1, 0xA6), 0, 0, 1); // glyph 99, the last in the file
	EXPECT_EQ(readNumber(s, 0, 0, 16), 100);
	for (int n : {100, 1000, 2349}) {
		memset(s.pixels, 0, 48);
		Graphics::drawKorChar(&s, code(0xB0 + n / 94, 0xA1 + n % 94), 0, 0, 1);
		for (int i = 0; i < 48; i++)
			EXPECT_EQ(((byte *)s.pixels)[i], 0) << "glyph " << n;
	}
	s.free();
}

TEST_F(KoreanFontTest, CutHeaderLeavesNoFont) {
	load("KF\x10");
	EXPECT_NE(_stderr.find("korean_g.fnt"), std::string::npos);
	EXPECT_EQ(Graphics::getKoreanFontWidth(), 0);
	EXPECT_EQ(Graphics::getKoreanGlyph(code(0xB0, 0xA1)), nullptr);
}

TEST_F(KoreanFontTest, FontsDrawAndMeasureHangulThroughTheGlyphStore) {
	load(makeFont(16, 3));
	const Graphics::Font *font = Graphics::FontManager::instance().getFontByUsage(Graphics::kGuiFont);
	const Common::String text = "a\xB1\xA1";
	EXPECT_EQ(font->getStringWidth(text), 6 + 16);
	Surface s{};
	s.create(40, 10, 2);
	font->drawString(&s, text, 0, 0, 40, 0xFFFF, Graphics::kTextAlignLeft, 0, false);
	EXPECT_EQ(readNumber(s, 6, 0, 16), 95);
	s.free();

	Graphics::freeKoreanGUIFont();
	EXPECT_EQ(font->getStringWidth(text), 6);
}

// The set-up's converter makes a file that this loader reads: the real Baekmuk font,
// when the machine has it.
TEST_F(KoreanFontTest, ConverterOutputLoads) {
	// The tree is found from this source file's path.
	std::string root = __FILE__;
	const size_t at = root.rfind("/test/graphics/");
	const char *font = "/usr/share/fonts/X11/75dpi/gulim10.pcf.gz";
	if (at == std::string::npos || access(font, R_OK) != 0 || system("python3 -c '' >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "needs python3 and xfonts-baekmuk";
	root.resize(at);
	const std::string tool = root + "/tools/fonts/make_korean_font.py";
	const std::string cmd = "python3 '" + tool + "' --font " + font + " font/korean_g.fnt >/dev/null";
	ASSERT_EQ(system(cmd.c_str()), 0);
	Graphics::loadKoreanGUIFont();
	EXPECT_EQ(Graphics::getKoreanFontWidth(), 10);
	EXPECT_EQ(Graphics::getKoreanFontHeight(), 10);
	// Syllables across the block have ink, and the file is the header and the glyphs.
	for (int n = 0; n < Graphics::kKoreanGlyphCount; n += 47) {
		const byte *g = Graphics::getKoreanGlyph(code(0xB0 + n / 94, 0xA1 + n % 94));
		ASSERT_NE(g, nullptr);
		int ink = 0;
		for (int i = 0; i < 20; i++)
			ink += g[i] != 0;
		EXPECT_GT(ink, 2) << "glyph " << n;
	}
	EXPECT_EQ(_dir.readFile("font/korean_g.fnt").size(), 4u + 2350u * 10u * 2u);
}

} // End of anonymous namespace
