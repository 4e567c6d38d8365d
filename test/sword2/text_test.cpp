// Text: wrapping in the font's spacing, the glyph copies with pen and border, text blocks
// with their justifications, and the fonts chosen by the game's language.
#include "common/endian.h"
#include "sword2/maketext.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "support/sword2/graphics.h"

#include "sword2_fixture.h"

#include <cstdlib>

namespace Sword2Test {
namespace {

using namespace Sword2Data;

const uint32 kSpeechFont = 341, kOtherFont = 2005;

class Sword2TextTest : public Sword2Fixture {
protected:
	void startWith(Game g = smallGame()) {
		g.add(kOtherFont, kAnimation, "controls font", fontPayload());
		start(g);
	}
	Sword2::FontRenderer *text() { return _engine->_fontRenderer; }
	// A text sprite's size, then frees it.
	std::pair<int, int> size(const char *s, uint16 maxWidth, uint32 font = kSpeechFont) {
		byte *sprite = text()->makeTextSprite((byte *)s, maxWidth, 0, font);
		const std::pair<int, int> wh(READ_LE_UINT16(sprite + 4), READ_LE_UINT16(sprite + 6));
		free(sprite);
		return wh;
	}
	int w(char c) { return fontGlyphWidth((uint8)c); }
};

TEST_F(Sword2TextTest, TheSpeechFontOverlapsItsCharacters) {
	startWith();
	// A, then the space with a spacing of -3 on both sides, then B.
	EXPECT_EQ(size("A B", 640), std::make_pair(w('A') + w(' ') - 6 + w('B'), (int)kFontGlyphHeight));
	EXPECT_EQ(text()->charSpacing(), -3);
	EXPECT_EQ(text()->lineSpacing(), -6);
	// Other fonts: no spacing.
	EXPECT_EQ(size("A B", 640, kOtherFont), std::make_pair(w('A') + w(' ') + w('B'), (int)kFontGlyphHeight));
	// A tab is the glyph of '@' within its word.
	EXPECT_EQ(size("A\tB", 640).first, w('A') + w('@') + w('B') - 6);
	// A code past the font's glyphs is shown as '@' too.
	EXPECT_EQ(text()->charWidth(200, kSpeechFont), w('@'));
}

TEST_F(Sword2TextTest, WordsWrapIntoCentredLines) {
	startWith();
	const int ab = w('A') + w('B') - 3;
	// Wide enough for one word only: two lines, the second 6 rows up into the first.
	EXPECT_EQ(size("AB AB", (uint16)ab), std::make_pair(ab, 2 * kFontGlyphHeight - 6));
	// Narrower than any word: each word has a line of its own, uncut.
	EXPECT_EQ(size("AB AB AB", 3), std::make_pair(ab, 3 * kFontGlyphHeight - 12));
	EXPECT_EQ(size("AB AB", 640).second, (int)kFontGlyphHeight);
	Sword2::LineInfo lines[30];
	EXPECT_EQ(text()->analyseSentence((byte *)"A BB CCC", 640, kSpeechFont, lines), 1);
	EXPECT_EQ(lines[0].length, 8);
	// Thirty lines at most; the rest join the last.
	std::string many;
	for (int i = 0; i < 40; i++)
		many += "AB ";
	many += "AB";
	EXPECT_EQ(text()->analyseSentence((byte *)many.c_str(), 1, kSpeechFont, lines), 30);
}

TEST_F(Sword2TextTest, APenColoursLettersAndBordersOnlyWhereNothingIs) {
	startWith();
	byte *sprite = text()->makeTextSprite((byte *)"AB", 640, 50, kSpeechFont, 60);
	const int width = READ_LE_UINT16(sprite + 4);
	byte *p = sprite + 8;
	auto px = [&](int x, int y) { return p[y * width + x]; };
	// A: columns 0 to 5, B from column 3 (6 - 3) on.
	EXPECT_EQ(px(0, 5), 60); // A's border
	EXPECT_EQ(px(3, 5), 50); // B's border over A's letter: the letter stays
	EXPECT_EQ(px(5, 5), 50); // A's border under B's letter: the letter wins
	EXPECT_EQ(px(width - 1, 5), 60);
	EXPECT_EQ(px(2, 0), 60);
	free(sprite);
	// Pen 0 copies the glyphs as they are, rows whole.
	sprite = text()->makeTextSprite((byte *)"A", 640, 0, kSpeechFont);
	EXPECT_EQ(sprite[8 + 0], 200);
	EXPECT_EQ(sprite[8 + 12 + 1], 193);
	free(sprite);
}

struct BlocCase {
	uint8 justification;
	int16 x, y;
	int16 wantX, wantY;
};

TEST_F(Sword2TextTest, BlocksAreAnchoredByTheirJustificationAndKeptInside) {
	startWith();
	const int bw = w('A') + w('B') - 3, bh = kFontGlyphHeight;
	const BlocCase cases[] = {
	    {1, 320, 100, (int16)(320 - bw / 2), (int16)(100 - bh)},
	    {2, 320, 100, (int16)(320 - bw / 2), 100},
	    {3, 320, 100, 320, 100},
	    {4, 320, 100, (int16)(320 - bw), 100},
	    {5, 320, 100, 320, (int16)(100 - bh)},
	    {6, 320, 100, (int16)(320 - bw), (int16)(100 - bh)},
	    {7, 320, 100, 320, (int16)(100 - bh / 2)},
	    {8, 320, 100, (int16)(320 - bw), (int16)(100 - bh / 2)},
	    {3, 10, 5, 12, 12},
	    {3, 700, 500, (int16)(628 - bw), (int16)(388 - bh)},
	    {0, 700, -50, 700, -50},
	};
	for (const BlocCase &c : cases) {
		const uint32 n = text()->buildNewBloc((byte *)"AB", c.x, c.y, 640, 50, 0x21, kSpeechFont, c.justification);
		ASSERT_GE(n, 1u);
		EXPECT_EQ(text()->blocs()[n - 1].x, c.wantX) << (int)c.justification;
		EXPECT_EQ(text()->blocs()[n - 1].y, c.wantY) << (int)c.justification;
		EXPECT_EQ(text()->blocs()[n - 1].type, 0x61);
		text()->killTextBloc(n);
	}
}

TEST_F(Sword2TextTest, BlocksAreReusedAndOnly56Exist) {
	startWith();
	const uint32 first = text()->buildNewBloc((byte *)"A", 100, 100, 640, 50, 0x21, kSpeechFont, 3);
	const uint32 second = text()->buildNewBloc((byte *)"B", 100, 150, 640, 50, 0x21, kSpeechFont, 3);
	EXPECT_EQ(first, 1u);
	EXPECT_EQ(second, 2u);
	// Drawn each frame at their game-area position.
	_engine->_screen->clearGameArea();
	text()->printTextBlocs();
	EXPECT_EQ(_engine->_screen->getScreen()[(140 + 5) * 640 + 102], 50);
	text()->killTextBloc(1);
	EXPECT_EQ(text()->buildNewBloc((byte *)"C", 0, 0, 640, 50, 0x21, kSpeechFont, 3), 1u);
	// "No block" and numbers past the list do nothing.
	text()->killTextBloc(0);
	text()->killTextBloc(57);
	text()->killTextBloc(0xFFFFFFFF);
	for (int i = 2; i < Sword2::FontRenderer::kMaxTextBlocks; i++)
		text()->buildNewBloc((byte *)"D", 0, 0, 640, 50, 0x21, kSpeechFont, 3);
	EXPECT_DEATH(text()->buildNewBloc((byte *)"E", 0, 0, 640, 50, 0x21, kSpeechFont, 3), "All 56 text blocks are in use");
}

TEST_F(Sword2TextTest, AGlyphOfAnotherHeightStopsTheText) {
	Game g = smallGame();
	Animation font;
	for (int ch = 32; ch < 128; ch++) {
		Frame f;
		f.picture = Picture(6, ch == 'Z' ? 13 : 12, 193);
		font.frames.push_back(f);
	}
	g.add(kOtherFont, kAnimation, "uneven", animationBytes(font));
	start(g);
	EXPECT_DEATH(free(text()->makeTextSprite((byte *)"AZ", 640, 0, kOtherFont)),
	             "Font \"uneven\": the glyph of character 90 is 13 rows high, its space 12");
}

struct LanguageCase {
	const char *word;
	bool demo;
	uint32 speech, controls;
	const char *caption;
};

TEST_F(Sword2TextTest, TheLanguageOfTheDataChoosesTheFontsAndTheCaption) {
	const LanguageCase cases[] = {
	    {"save", false, 341, 2005, "Broken Sword II"},
	    {"tallenna", false, 956, 959, "Broken Sword II"},
	    {"zapisz", true, 955, 3686, "Broken Sword II (Demo)"},
	};
	for (const LanguageCase &c : cases) {
		Game g = smallGame(c.demo ? kDemoRelease : kFullRelease);
		g.add(3258, kText, "messages", messagesPayload(c.word));
		start(g, c.demo);
		EXPECT_EQ(_engine->_speechFont, c.speech) << c.word;
		EXPECT_EQ(_engine->_controlsFont, c.controls);
		EXPECT_EQ(_engine->_redFont, c.controls);
		EXPECT_EQ(_system.caption, c.caption);
		_engine.reset();
	}
}

} // End of anonymous namespace
} // End of namespace Sword2Test
