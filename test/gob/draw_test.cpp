// The drawing layer: dirty rectangles, the copy to the front surface, the drawing
// operations with their slots and deltas, the cursor, palette loading and text items.
#include "gob_fixture.h"

#include <array>

#include "gob/draw.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/video.h"
#include "support/test_util.h"

namespace draw_test {

using namespace GobTest;

// Sets the global draw_ variables that an operation reads, runs it, and checks single pixels of
// the back and front surfaces plus the list of changed rectangles. Drawing to the back surface
// marks what it touched, and a later copy brings the marked parts to the front. The cursor is the
// exception and goes straight to the front. As the variables keep their values from one operation
// to the next, the steps inside a test depend on their order.
class GobDrawTest : public DrawFixture {};

TEST_F(GobDrawTest, DirtyRectanglesWidenMergeAndOverflow) {
	// Left goes down to a multiple of 16 and right up to the last pixel of its column: 5 to 20
	// becomes 0 to 31, while top and bottom stay.
	Gob::draw_invalidateRect(5, 10, 20, 20);
	EXPECT_EQ(rects(), (std::vector<std::array<int, 4>>{{0, 10, 31, 20}}));
	EXPECT_EQ(Gob::draw_noInvalidated, 0);
	// Widened to 288 to 319 it is far from 0 to 31, but rows 15 to 20 are shared, and that is
	// enough to join the two.
	Gob::draw_invalidateRect(300, 15, 310, 30);
	EXPECT_EQ(rects(), (std::vector<std::array<int, 4>>{{0, 10, 319, 30}})) << "vertical overlap merges, however far apart";
	// Corners in reverse order: 30 to 40 becomes 16 to 47, rows 90 to 100. The next call's rows
	// lie above these, so it is put in front of this one.
	Gob::draw_invalidateRect(40, 100, 30, 90);
	Gob::draw_invalidateRect(40, 50, 41, 60);
	EXPECT_EQ(rects(), (std::vector<std::array<int, 4>>{{0, 10, 319, 30}, {32, 50, 47, 60}, {16, 90, 47, 100}}))
	    << "kept in order of top, corners ordered";
	Gob::draw_invalidateRect(400, 0, 500, 10);
	Gob::draw_invalidateRect(-20, -20, -1, 5);
	EXPECT_EQ(rects().size(), 3u) << "rectangles off the screen are dropped";

	Gob::draw_invalidatedCount = 0;
	// Two rows each, six apart, so none overlap and all 30 entries stay separate.
	for (int i = 0; i < 30; i++)
		Gob::draw_invalidateRect(0, (int16)(i * 6), 10, (int16)(i * 6 + 1));
	EXPECT_EQ(rects().size(), 30u);
	Gob::draw_invalidateRect(0, 199, 0, 199);
	EXPECT_EQ(rects(), (std::vector<std::array<int, 4>>{{0, 0, 319, 199}})) << "the 31st becomes the whole screen";

	Gob::draw_invalidatedCount = 0;
	Gob::draw_renderFlags = 1;
	Gob::draw_noInvalidated = 1;
	fill(Gob::kBackSurface, 0, 0, 10, 10, 3);
	EXPECT_EQ(rects().size(), 0u) << "render flag 0 keeps the change invisible";
	EXPECT_EQ(back()[0], 3);
}

TEST_F(GobDrawTest, OnlyDirtyRectanglesReachTheFront) {
	memset(back(), 7, 64000);
	// Widened to 16 to 31 across, but only rows 20 and 21 down, so column 32 and row 22 of the
	// front stay 0.
	Gob::draw_invalidateRect(20, 20, 21, 21);
	Gob::draw_blitInvalidated();
	EXPECT_EQ(front()[20 * 320 + 16], 7);
	EXPECT_EQ(front()[20 * 320 + 31], 7);
	EXPECT_EQ(front()[20 * 320 + 32], 0);
	EXPECT_EQ(front()[22 * 320 + 20], 0);
	EXPECT_EQ(Gob::draw_noInvalidated, 1);
	EXPECT_EQ(Gob::draw_invalidatedCount, 0);
	EXPECT_EQ(Gob::vid_doRangeClamp, 1);

	// A pending palette: cleared, the whole picture copied, the palette set.
	Gob::vid_setAllPalette = 1;
	// Colour 7 starts at 3 * 7; its 6-bit red of 63 becomes 255 on the platform, whose palette has
	// 4 bytes a colour.
	Gob::draw_vgaPalette[3 * 7] = 63;
	Gob::draw_applyPal = 1;
	Gob::draw_invalidateRect(0, 0, 1, 1);
	Gob::draw_blitInvalidated();
	EXPECT_EQ(front()[199 * 320 + 319], 7);
	EXPECT_EQ(_system->palette[7 * 4], 255);
	EXPECT_EQ(Gob::draw_applyPal, 0);
	EXPECT_EQ(Gob::draw_paletteCleared, 0);
}

TEST_F(GobDrawTest, OperationsUseSlotsAndTheBackDeltas) {
	fill(101, 10, 10, 4, 2, 5);
	EXPECT_EQ(back()[10 * 320 + 13], 5) << "slot 101 is the back surface";
	EXPECT_EQ(rects().size(), 1u);
	fill(100, 0, 0, 2, 2, 6);
	EXPECT_EQ(front()[0], 6);
	EXPECT_EQ(rects().size(), 1u) << "only the back surface is tracked";

	const std::string err = TestSupport::captureStderr([&] {
		fill(5, 0, 0, 2, 2, 1);
		fill(60, 0, 0, 2, 2, 1);
	});
	EXPECT_NE(err.find("surface slot 5 is empty"), std::string::npos);
	EXPECT_NE(err.find("surface slot 60 is outside"), std::string::npos);

	// Flag 16 adds the back deltas: the line runs from 1 + 100 to 3 + 100 in row 2 + 50.
	Gob::draw_renderFlags = 16;
	Gob::draw_backDeltaX = 100;
	Gob::draw_backDeltaY = 50;
	Gob::draw_destSurface = Gob::kBackSurface;
	Gob::draw_destSpriteX = 1;
	Gob::draw_destSpriteY = 2;
	Gob::draw_spriteRight = 3;
	Gob::draw_spriteBottom = 2;
	Gob::draw_frontColor = 9;
	Gob::draw_spriteOperation(Gob::DRAW_DRAWLINE);
	EXPECT_EQ(back()[52 * 320 + 101], 9);
	EXPECT_EQ(back()[52 * 320 + 103], 9);
	EXPECT_EQ(Gob::draw_destSpriteX, 1) << "the deltas come off the position again";
	// The corner has to be set again before the next operation, since another run with the flag on
	// would add the delta to 103.
	EXPECT_EQ(Gob::draw_spriteRight, 103) << "the second corner keeps them";
	Gob::draw_renderFlags = 0;

	Gob::draw_invalidatedCount = 0;
	Gob::draw_backColor = 16;
	Gob::draw_destSpriteX = 40;
	Gob::draw_destSpriteY = 40;
	// For the rectangle operations below, right and bottom are the second corner and belong to the
	// area: the bar's edge is at x 50.
	Gob::draw_spriteRight = 50;
	Gob::draw_spriteBottom = 50;
	Gob::draw_spriteOperation(Gob::DRAW_CLEARRECT);
	EXPECT_EQ(back()[45 * 320 + 45], 0) << "colour 16 draws nothing";
	EXPECT_EQ(rects().size(), 1u) << "but marks the area";
	Gob::draw_backColor = 4;
	Gob::draw_spriteOperation(Gob::DRAW_DRAWBAR);
	EXPECT_EQ(back()[40 * 320 + 45], 9);
	EXPECT_EQ(back()[45 * 320 + 50], 9);
	EXPECT_EQ(back()[45 * 320 + 45], 0);
	Gob::draw_spriteOperation(Gob::DRAW_FILLRECTABS);
	EXPECT_EQ(back()[45 * 320 + 45], 4);
}

TEST_F(GobDrawTest, CopiesTextAndLetters) {
	memset(back() + 5 * 320, 3, 320);
	back()[5 * 320 + 1] = 0;
	Gob::draw_sourceSurface = Gob::kBackSurface;
	Gob::draw_destSurface = Gob::kFrontSurface;
	Gob::draw_spriteLeft = 0;
	Gob::draw_spriteTop = 5;
	// Here right and bottom are a width and a height: 4 pixels of one row.
	Gob::draw_spriteRight = 4;
	Gob::draw_spriteBottom = 1;
	Gob::draw_destSpriteX = 100;
	Gob::draw_destSpriteY = 100;
	Gob::draw_transparency = 1;
	front()[100 * 320 + 101] = 8;
	Gob::draw_spriteOperation(Gob::DRAW_BLITSURF);
	EXPECT_EQ(front()[100 * 320 + 100], 3);
	EXPECT_EQ(front()[100 * 320 + 101], 8) << "transparent colour 0";
	EXPECT_EQ(front()[100 * 320 + 103], 3);
	EXPECT_EQ(front()[100 * 320 + 104], 0) << "four pixels wide";

	Gob::draw_destSurface = Gob::kBackSurface;
	Gob::draw_destSpriteX = 10;
	Gob::draw_destSpriteY = 20;
	Gob::draw_fontIndex = 0;
	Gob::draw_frontColor = 12;
	Gob::draw_transparency = 0;
	Gob::draw_textToPrint = "AB";
	// Two letters of 8 pixels move x from 10 to 26; their last pixel is at column 10 + 15, row 20
	// + 7.
	Gob::draw_spriteOperation(Gob::DRAW_PRINTTEXT);
	EXPECT_EQ(Gob::draw_destSpriteX, 26) << "the position ends after the text";
	EXPECT_EQ(back()[27 * 320 + 25], 12);

	// A sprite font: cells of 4 x 2 on a surface 8 wide, first character 'a'.
	Gob::draw_spritesArray[3] = Gob::vid_initSurfDesc(0x13, 8, 4, 0);
	// Fills the four cells with 1, 2, 3 and 4: i / 4 % 2 gives the column, i / 16 the line.
	for (int i = 0; i < 32; i++)
		Gob::draw_spritesArray[3]->pixels[i] = (byte)(i / 4 % 2 + (i / 16) * 2 + 1);
	Gob::draw_fontToSprite[1][0] = 3;
	Gob::draw_fontToSprite[1][1] = 'a';
	Gob::draw_fontToSprite[1][2] = 4;
	Gob::draw_fontToSprite[1][3] = 2;
	Gob::draw_fontIndex = 1;
	Gob::draw_letterToPrint = 'd';
	Gob::draw_destSpriteX = 200;
	Gob::draw_destSpriteY = 100;
	Gob::draw_spriteOperation(Gob::DRAW_DRAWLETTER);
	EXPECT_EQ(back()[100 * 320 + 200], 4) << "the fourth cell: second line, second column";
	EXPECT_EQ(back()[101 * 320 + 203], 4);
	EXPECT_EQ(back()[102 * 320 + 200], 0);
	Gob::draw_fontToSprite[1][2] = 0;
	const std::string err = TestSupport::captureStderr([] { Gob::draw_spriteOperation(Gob::DRAW_DRAWLETTER); });
	EXPECT_NE(err.find("cells of 0 x 2"), std::string::npos);
}

TEST_F(GobDrawTest, SpriteResourcesComeFromTheTot) {
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem sprite;
	sprite.data = rle4Sprite(Bytes(6, 5));
	sprite.width = 3;
	sprite.height = 2;
	tot.resources = {sprite};
	tot.script.block([] {});
	load(tot);
	Gob::draw_destSurface = Gob::kBackSurface;
	Gob::draw_spriteLeft = 0;
	Gob::draw_destSpriteX = 50;
	Gob::draw_destSpriteY = 60;
	Gob::draw_transparency = 0;
	// The test leaves draw_spriteRight and draw_spriteBottom alone; the operation fills them from
	// the resource's size, 3 x 2.
	Gob::draw_spriteOperation(Gob::DRAW_LOADSPRITE);
	EXPECT_EQ(Gob::draw_spriteRight, 3);
	EXPECT_EQ(Gob::draw_spriteBottom, 2);
	EXPECT_EQ(back()[61 * 320 + 52], 5);
	EXPECT_EQ(back()[61 * 320 + 53], 0);
	EXPECT_EQ(rects(), (std::vector<std::array<int, 4>>{{48, 60, 63, 61}}));
}

TEST_F(GobDrawTest, TheCursorLivesOnlyInTheFront) {
	Gob::draw_cursorSprites = Gob::vid_initSurfDesc(0x13, 32, 16, 2);
	Gob::draw_cursorBack = Gob::vid_initSurfDesc(0x13, 16, 16, 0);
	Gob::draw_spritesArray[Gob::kCursorSurface] = Gob::draw_cursorSprites;
	memset(Gob::draw_cursorSprites->pixels, 0, 32 * 16);
	// Two frames side by side, colour 1 on the left and 2 on the right, so a pixel's value tells
	// which frame is shown.
	for (int y = 0; y < 16; y++) {
		memset(Gob::draw_cursorSprites->pixels + y * 32, 1, 16);
		memset(Gob::draw_cursorSprites->pixels + y * 32 + 16, 2, 16);
	}
	memset(back(), 6, 64000);
	Gob::inter_mouseX = 100;
	Gob::inter_mouseY = 50;

	Gob::draw_cursorAnimLow[0] = 0;
	Gob::draw_cursorAnimHigh[0] = 1;
	// The delay counts tens of milliseconds: 1030 is too early, 1060 is past 1050, and 1110 is
	// exactly 50 after that, which is enough.
	Gob::draw_cursorAnimDelays[0] = 5;
	_system->millis = 1000;
	Gob::draw_animateCursor(0);
	EXPECT_EQ(front()[50 * 320 + 100], 1);
	EXPECT_EQ(front()[65 * 320 + 115], 1);
	EXPECT_EQ(front()[66 * 320 + 116], 0) << "outside the cursor the front is not touched";
	EXPECT_EQ(back()[50 * 320 + 100], 6) << "the back surface stays clean";
	_system->millis += 30;
	Gob::draw_animateCursor(0);
	EXPECT_EQ(front()[50 * 320 + 100], 1) << "the delay has not passed";
	_system->millis += 30;
	Gob::draw_animateCursor(0);
	EXPECT_EQ(front()[50 * 320 + 100], 2) << "the next frame";
	_system->millis += 50;
	Gob::draw_animateCursor(0);
	EXPECT_EQ(front()[50 * 320 + 100], 1) << "past the last frame back to the first";

	Gob::inter_mouseX = 10;
	Gob::inter_mouseY = 10;
	Gob::draw_animateCursor(0);
	// The front held 0 here before the cursor came, so the 6 has to come from the back surface's
	// picture.
	EXPECT_EQ(front()[50 * 320 + 100], 6) << "the old place shows the picture again";
	EXPECT_EQ(front()[10 * 320 + 10], 1);

	Gob::draw_blitCursor();
	EXPECT_EQ(Gob::draw_cursorIndex, -1);
	EXPECT_EQ(front()[10 * 320 + 10], 6);

	Gob::draw_animateCursor(7);
	EXPECT_EQ(Gob::draw_cursorX, 0) << "a cursor without frames is removed";
	EXPECT_EQ(Gob::draw_cursorY, 0);
	const std::string err = TestSupport::captureStderr([] { Gob::draw_animateCursor(40); });
	EXPECT_NE(err.find("cursor 40 outside"), std::string::npos);
}

TEST_F(GobDrawTest, PalettesLoadFromTheScript) {
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem pal;
	pal.data = testPalette6();
	tot.resources = {pal};
	Bytes small(48);
	for (int i = 0; i < 48; i++)
		small[i] = (uint8_t)i;
	// Four commands in a row, each read by one inter_palLoad call: 52 with 16 colours of 3 bytes,
	// 53 with a resource number, 54 with the top bit set, and 50 with 16 bytes.
	tot.script.b(52).bytes(small).b(53).w(0).b(0x80 | 54).b(50).bytes(Bytes(16, 3));
	load(tot);
	Gob::inter_palLoad();
	EXPECT_EQ(Gob::draw_vgaSmallPalette[47], 47);
	EXPECT_EQ(Gob::draw_applyPal, 1);
	Gob::inter_palLoad();
	// -137 & 63 is 55, the green of colour 200, so the zero found there later is a real change.
	EXPECT_EQ(Gob::draw_vgaPalette[3 * 200 + 1], (63 - 200) & 63);
	Gob::vid_setAllPalette = 1;
	memset(_system->palette, 0xEE, sizeof(_system->palette));
	Gob::inter_palLoad();
	EXPECT_EQ(Gob::draw_vgaPalette[3 * 200 + 1], 0) << "54 blackens the palette";
	EXPECT_EQ(_system->palette[200 * 4 + 1], 0) << "bit 7 shows it at once";
	Gob::inter_palLoad();
	EXPECT_EQ(Gob::draw_paletteExtra2[15], 3);
}

TEST_F(GobDrawTest, TextItemsDrawShapesLettersAndFields) {
	Bytes item;
	put16(item, 10);  // left
	put16(item, 20);  // top
	put16(item, 100); // right
	put16(item, 60);  // bottom
	item.push_back(2); // background
	// A filled rectangle shape in colour 9 at (60, 30)-(62, 32).
	put16(item, 60);
	put16(item, 30);
	put16(item, 62);
	put16(item, 32);
	// The high digit 2 is the filled shape, the low digit 9 its colour. The corners count from the
	// item's own: 10 + 60 = 70 and 20 + 30 = 50.
	item.push_back(0x29);
	put16(item, 0xFFFF);
	// Font 0 in colour 7, a letter, a number field, a move and a string field.
	item.push_back(3);
	item.push_back(0x07);
	item.push_back('A');
	// 186 marks a field; its 23-byte record comes after the code 1 that ends the text, in the
	// order of the marks.
	item.push_back(186);
	// Code 2 moves to an offset from the item's corner, here x 10 + 0 and y 20 + 30.
	item.push_back(2);
	put16(item, 0);
	put16(item, 30);
	item.push_back(186);
	item.push_back(1);
	Bytes record(23, 0);
	record[17] = 3; // padded to 3 digits after the comma's place
	record[18] = 40;
	item.insert(item.end(), record.begin(), record.end());
	record[17] = 1;
	record[18] = 41;
	item.insert(item.end(), record.begin(), record.end());

	TotFile tot;
	tot.textTable = true;
	tot.texts = {{0, 0}};
	tot.script.w(0).w(1);
	load(tot);
	// The item is appended to the file. The word at byte 48 gives the text table's offset, and the
	// first entry, 2 bytes into the table, gets the item's place counted from the table's start.
	Bytes data(Gob::game_totFileData, Gob::game_totFileData + Gob::game_totSize);
	const uint32 text = data[48] | (data[49] << 8);
	set16(data, text + 2, (uint16)(data.size() - text));
	data.insert(data.end(), item.begin(), item.end());
	// The text table pointer and the script position point into the old buffer, so both have to be
	// set again after this.
	free(Gob::game_totFileData);
	Gob::game_totFileData = (byte *)malloc(data.size());
	memcpy(Gob::game_totFileData, data.data(), data.size());
	Gob::game_totSize = (uint32)data.size();
	Gob::game_totTextData = Gob::game_totFileData + text;
	Gob::game_totTextSize = Gob::game_totSize - text;
	Gob::inter_execPos = Gob::game_totFileData + 128;
	setCell(40, 5);
	Gob::var_writeStr(41 * 4, "hi");

	Gob::draw_printText();
	EXPECT_EQ(back()[45 * 320 + 90], 2) << "the item's area in its background";
	EXPECT_EQ(back()[61 * 320 + 100], 0) << "up to its bottom right corner";
	EXPECT_EQ(back()[51 * 320 + 71], 9) << "the shape";
	EXPECT_EQ(back()[20 * 320 + 10], 7) << "the letter at the item's corner";
	// "00,05" follows the letter: five characters, then the string field at y 30 + 20.
	EXPECT_EQ(back()[20 * 320 + 18 + 5 * 8 - 1], 7);
	EXPECT_EQ(back()[50 * 320 + 10], 7);
	EXPECT_EQ(back()[50 * 320 + 10 + 16], 2) << "two characters of the string field";

	// Moves to the second word of the script, which asks for item 1 while the table has only item
	// 0.
	Gob::inter_execPos = Gob::game_totFileData + 130;
	const std::string err = TestSupport::captureStderr([] { Gob::draw_printText(); });
	EXPECT_NE(err.find("text item 1 outside the table of 1"), std::string::npos);
}

} // End of namespace draw_test
