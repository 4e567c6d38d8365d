// Sword1 text sprites: line breaking, centring, letters and borders, the two slots.
#include "world.h"

#include "sword1/text.h"

#include <gtest/gtest.h>

using namespace Sword1Data;

namespace {

using Sword1::Text;

// Glyphs 8 wide (5 a character once overlapped), blank 10 wide (join width 4), 10 high.
struct TextWorld {
	explicit TextWorld(const Bytes &font = fontResource(224)) : game(standardGame()) {
		game.res.add(id(4, 0, 0), font);
		world.reset(new Sword1Test::World(game));
		text = world->logic->textMan();
	}
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
	Text *text;
};

uint16_t spriteWidth(const byte *sprite) {
	return (uint16_t)(sprite[8] | sprite[9] << 8);
}
uint16_t spriteHeight(const byte *sprite) {
	return (uint16_t)(sprite[10] | sprite[11] << 8);
}

TEST(Sword1TextTest, LinesBreakAtTheWidth) {
	TextWorld t;
	struct Case {
		const char *text;
		uint16_t maxWidth;
		std::vector<uint16_t> widths;
	};
	// A word of n characters is 5n + 3 wide; joining needs 4 + its width.
	const Case cases[] = {
		{"abc de", 100, {18 + 4 + 13}},
		{"abc de", 30, {18, 13}},
		{"abcdefghij x", 20, {53, 8}},   // a word wider than the width alone
		{"a  b", 100, {8 + 4 + 15}},     // the second blank belongs to the next word
		{"", 100, {0}},
	};
	for (const Case &c : cases) {
		Text::LineInfo lines[Text::kMaxLines];
		const uint16_t n = t.text->analyzeSentence((const uint8_t *)c.text, c.maxWidth, lines);
		ASSERT_EQ(n, c.widths.size()) << c.text;
		for (uint16_t i = 0; i < n; i++)
			EXPECT_EQ(lines[i].width, c.widths[i]) << c.text << " line " << i;
	}
	std::string many;
	for (int i = 0; i < 31; i++)
		many += "abc ";
	Text::LineInfo lines[Text::kMaxLines];
	EXPECT_DEATH(t.text->analyzeSentence((const uint8_t *)many.c_str(), 10, lines), "lineNo < 30");
}

TEST(Sword1TextTest, SpritesCentreTheirLinesInThePen) {
	TextWorld t;
	const uint32_t id = t.text->lowTextManager((const uint8_t *)"ab c", 15, 33);
	EXPECT_EQ(id, 0x950000u);
	EXPECT_EQ(t.world->object(0x950000)->get(Sword1::kObjStatus), Sword1::kStatusForeground);
	const byte *sprite = t.text->giveSpriteData(id);
	ASSERT_NE(sprite, nullptr);
	EXPECT_EQ(memcmp(sprite, "Nu  ", 4), 0);
	EXPECT_EQ(spriteWidth(sprite), 13) << "as wide as the widest line";
	EXPECT_EQ(spriteHeight(sprite), 20);
	const byte *pixels = sprite + 16;
	EXPECT_EQ(pixels[13 * 3 + 3], 33) << "a letter pixel in the pen";
	EXPECT_EQ(pixels[1], 200) << "the border";
	// Line 2 ("c", 8 wide) starts at (13 - 8) / 2 = 2.
	EXPECT_EQ(pixels[13 * 13 + 2 + 3], 33);
	EXPECT_EQ(pixels[13 * 13 + 1], 0);
	// The second glyph overlaps the first by 3: its border stays off the first's letters.
	EXPECT_EQ(pixels[13 * 3 + 5], 33) << "the second glyph's border does not cover the first's letter";
	EXPECT_EQ(pixels[13 * 3 + 7], 33) << "a letter is drawn over a border";
}

TEST(Sword1TextTest, TwoSlotsAndReleasingAnEmptyOneChangesNothing) {
	TextWorld t;
	t.text->releaseText(0x950001);
	EXPECT_EQ(t.text->textCount(), 0);
	const uint32_t a = t.text->lowTextManager((const uint8_t *)"a", 100, 5);
	t.world->object(a)->set(Sword1::kObjStatus, Sword1::kStatusForeground);
	const uint32_t b = t.text->lowTextManager((const uint8_t *)"b", 100, 5);
	EXPECT_EQ(b, 0x950001u);
	EXPECT_DEATH(t.text->lowTextManager((const uint8_t *)"c", 100, 5), "MAX_TEXT_OBS exceeded!");
	t.text->releaseText(a);
	t.text->releaseText(a);
	EXPECT_EQ(t.text->textCount(), 1) << "a slot freed twice is counted once";
	t.world->object(a)->set(Sword1::kObjStatus, 0);
	EXPECT_EQ(t.text->lowTextManager((const uint8_t *)"c", 100, 5), 0x950000u);
	EXPECT_DEATH(t.text->giveSpriteData(2), "textTarget <= 1");
}

TEST(Sword1TextTest, DamagedFontsStayInsideTheirGlyphs) {
	// Glyph 'A' taller than the font's first frame: drawn cut to the line height.
	std::vector<Frame> frames;
	frames.push_back(rawFrame(10, 10, Bytes(100, 0)));
	for (int i = 1; i < 40; i++)
		frames.push_back(glyphFrame(8, i == 'A' - 32 ? 30 : 10));
	TextWorld tall(frameResource(frames));
	const uint32_t id = tall.text->lowTextManager((const uint8_t *)"A\xF0", 100, 7);
	const byte *sprite = tall.text->giveSpriteData(id);
	EXPECT_EQ(spriteHeight(sprite), 10);
	EXPECT_EQ(spriteWidth(sprite), 5 + 7 + 3) << "a code past the font's glyphs is a blank";
	// Pixels of a glyph running past the font resource stop naming it.
	Bytes broken = fontResource(40);
	broken.resize(broken.size() - 20);
	EXPECT_DEATH(TextWorld bad(broken); bad.text->charWidth('G'), "font 04000000: glyph");
}

} // End of anonymous namespace
