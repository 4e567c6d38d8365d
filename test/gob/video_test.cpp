// Video surfaces and the VGA driver: surfaces and their count, clipped primitives,
// letters, the three packed sprite forms, the palette, and what of the screen's surface
// reaches the platform.
#include "gob_fixture.h"

#include <algorithm>

#include "gob/global.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/video.h"
#include "support/test_util.h"

namespace video_test {

using namespace GobTest;

// Fixture that gives each test a fresh driver state in mode 0x13 and a 16 by 8 surface filled with
// 9. Tests draw on _dest and compare it as text through rows(), where a dot marks a place nothing
// was drawn on.
class GobVideoTest : public testing::Test {
protected:
	// The state is reset before the driver starts, and _dest is made last, so a test begins with
	// one surface in the driver's count.
	void SetUp() override {
		_system = &TestSupport::recordingSystem();
		Gob::gob_resetState();
		TestSupport::captureStderr([] { Gob::vid_initDriver(0x13); });
		_dest = Gob::vid_initSurfDesc(0x13, 16, 8, 0);
		memset(_dest->pixels, 9, 16 * 8);
	}
	// Some tests leave driver globals changed, as SpriteCopiesAreClipped does with
	// vid_doRangeClamp, so the state is reset after a test as well as before it.
	void TearDown() override {
		Gob::vid_freeSurfDesc(_dest);
		Gob::gob_resetState();
	}
	// Rows are 16 bytes apart. There is no bounds check, so x must be 0 to 15 and y 0 to 7.
	uint8_t at(int x, int y) const { return _dest->pixels[y * 16 + x]; }
	// The destination as rows of characters: '.' for 9 (untouched), the digit otherwise.
	std::string rows() const {
		std::string s;
		for (int y = 0; y < 8; y++) {
			// Colours that differ by ten give the same digit, so tests read through rows() draw
			// with colours below 9.
			for (int x = 0; x < 16; x++)
				s += at(x, y) == 9 ? '.' : (char)('0' + at(x, y) % 10);
			// The line end makes a row 17 characters long: row n starts at n * 17, and substr(6 *
			// 17, 33) is rows 6 and 7 without the final line end.
			s += '\n';
		}
		return s;
	}
	// The descriptor borrows the caller's pixels and does not come from vid_initSurfDesc. The byte
	// vector must outlive it, and it must not go to vid_freeSurfDesc.
	Gob::SurfaceDesc source(int w, int h, Bytes &pixels) {
		Gob::SurfaceDesc s = {};
		s.width = (int16)w;
		s.height = (int16)h;
		// The same mode value that vid_initSurfDesc gives a surface made with flag 2, as
		// SurfacesAreCountedAndRefusedWhenBad checks.
		s.vidMode = 0x93;
		s.pixels = pixels.data();
		return s;
	}

	// A font over data {8, 2, first code, last code, then glyphs of two rows of one byte}.
	static Gob::FontDesc twoRowFont(const Bytes &data) {
		Gob::FontDesc font = {};
		// The font points into the caller's data without copying it, so a temporary must not be
		// passed. The cast drops const because the descriptor's pointers are not const.
		font.dataPtr = (byte *)data.data();
		font.dataSize = (uint32)data.size();
		font.glyphData = (byte *)data.data() + 4;
		font.charWidth = 8;
		font.charHeight = 2;
		font.firstChar = data[2];
		font.lastChar = data[3];
		// Two rows of one byte: the glyph of code c starts at glyphData + (c - firstChar) * 2.
		font.glyphSize = 2;
		font.bitWidth = 8;
		return font;
	}

	TestSupport::RecordingSystem *_system = nullptr;
	Gob::SurfaceDesc *_dest = nullptr;
};

TEST_F(GobVideoTest, SurfacesAreCountedAndRefusedWhenBad) {
	// The one surface counted here is _dest from SetUp.
	EXPECT_EQ(Gob::vid_allocatedSprites, 1);
	Gob::SurfaceDesc *plane = Gob::vid_initSurfDesc(0x13, 4, 4, 2);
	ASSERT_NE(plane, nullptr);
	EXPECT_EQ(plane->reserved2, 0x81);
	// A surface made with flag 2 has 0x80 added to its mode: 0x13 + 0x80 = 0x93.
	EXPECT_EQ(plane->vidMode, 0x93);
	// Flag 0x20 gives a descriptor without pixels. It still counts, so _dest, plane and bare make
	// three, and freeing it must cope with the null pointer.
	Gob::SurfaceDesc *bare = Gob::vid_initSurfDesc(0x13, 4, 4, 0x20);
	ASSERT_NE(bare, nullptr);
	EXPECT_EQ(bare->pixels, nullptr);
	EXPECT_EQ(Gob::vid_allocatedSprites, 3);
	Gob::vid_freeSurfDesc(plane);
	Gob::vid_freeSurfDesc(bare);
	EXPECT_EQ(Gob::vid_allocatedSprites, 1);

	Gob::SurfaceDesc *primary = Gob::vid_initSurfDesc(0x13, 320, 200, 0x80);
	EXPECT_EQ(Gob::vid_allocatedSprites, 1) << "the primary surface is not counted";
	// This has to be set before the next call: with flag 1 the driver hands back
	// vid_primarySurface whatever size is asked for, here 1 by 1.
	Gob::vid_primarySurface = primary;
	EXPECT_EQ(Gob::vid_initSurfDesc(0x13, 1, 1, 1), primary);
	EXPECT_EQ(Gob::vid_allocatedSprites, 2) << "asking for it with flag 1 is";

	// A zero width, a negative height, and 4000 by 4000, where both sides fit an int16 but the
	// area is 16,000,000 pixels. A refusal returns null, prints a message and leaves the count
	// alone.
	for (auto size : {std::make_pair(0, 4), std::make_pair(4, -1), std::make_pair(4000, 4000)}) {
		const std::string err = TestSupport::captureStderr(
		    [&] { EXPECT_EQ(Gob::vid_initSurfDesc(0x13, (int16)size.first, (int16)size.second, 0), nullptr); });
		EXPECT_NE(err.find("refused surface"), std::string::npos);
	}
	EXPECT_EQ(Gob::vid_allocatedSprites, 2);
	// An unsupported mode ends the program instead of returning null. EXPECT_EXIT runs the call in
	// a child process, so this test's own state is untouched.
	EXPECT_EXIT(Gob::vid_initSurfDesc(0x12, 4, 4, 0), testing::ExitedWithCode(1), "Only VGA 0x13 mode is supported");

	EXPECT_EQ(Gob::vid_getRectSize(10, 3, 0, 0x13), 30);
	TestSupport::captureStderr([] {
		// Ten pixels rounded up to groups of four make 3, and to groups of eight make 2. That is
		// the first factor in these products; the second is the height.
		EXPECT_EQ(Gob::vid_getRectSize(10, 3, 1, 5), 3 * 3 * 2);
		EXPECT_EQ(Gob::vid_getRectSize(10, 3, 0, 0x14), 3 * 3 * 4);
		EXPECT_EQ(Gob::vid_getRectSize(10, 3, 0, 0x10), 2 * 3 * 4);
	});
}

// A surface nothing has drawn on yet (the cursor strip before a cursor is loaded) is
// shown as it stands, so it must not hold what its memory held before.
TEST_F(GobVideoTest, NewSurfacesStartCleared) {
	Gob::SurfaceDesc *used = Gob::vid_initSurfDesc(0x13, 32, 16, 2);
	ASSERT_NE(used, nullptr);
	// A block of the same size freed just before is likely to be handed out again, so a surface
	// that was not cleared would show 0xBE below.
	memset(used->pixels, 0xBE, 32 * 16);
	Gob::vid_freeSurfDesc(used);
	for (int16 flags : {0, 2}) {
		Gob::SurfaceDesc *fresh = Gob::vid_initSurfDesc(0x13, 32, 16, flags);
		ASSERT_NE(fresh, nullptr);
		EXPECT_EQ(std::count(fresh->pixels, fresh->pixels + 32 * 16, 0), 32 * 16) << "flags " << flags;
		Gob::vid_freeSurfDesc(fresh);
	}
}

TEST_F(GobVideoTest, TheScreenModeIsChecked) {
	EXPECT_EXIT(Gob::vid_initPrimary(5), testing::ExitedWithCode(1), "vid_initPrimary: Video mode 0x5 is not supported!");
	Gob::vid_initPrimary(-1);
	EXPECT_EQ(Gob::vid_primarySurface, nullptr) << "text mode makes nothing";
	TestSupport::captureStderr([] { Gob::vid_initPrimary(0x13); });
	ASSERT_NE(Gob::vid_primarySurface, nullptr);
	EXPECT_EQ(Gob::vid_primarySurface->width, 320);
	// The screen's surface keeps the plain mode number, unlike a flag 2 surface, which reads 0x93.
	EXPECT_EQ(Gob::vid_primarySurface->vidMode, 0x13);
}

TEST_F(GobVideoTest, SpriteCopiesAreClipped) {
	// A pixel's value is its column in the 8 by 4 source, so a digit in the result tells which
	// source column landed there.
	Bytes pixels(8 * 4);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = (uint8_t)(i % 8);
	Gob::SurfaceDesc src = source(8, 4, pixels);
	struct Case {
		const char *name;
		// The source corners are inclusive, then comes the destination. With left -2, right 3 and
		// x 0, the two columns before the source are skipped and column 0 lands at x 2. With left
		// 0 and x -2, columns 0 and 1 fall off and column 2 lands at x 0.
		int left, top, right, bottom, x, y;
		const char *row0;
		const char *row1;
	} cases[] = {
		{"inside", 0, 0, 3, 1, 2, 0, "..0123..........", "..0123.........."},
		{"corners in either order", 3, 1, 0, 0, 2, 0, "..0123..........", "..0123.........."},
		{"left past the source draws nothing", 330, 0, 340, 1, 0, 0, "................", "................"},
		{"negative x starts into the source", 0, 0, 7, 0, -2, 0, "234567..........", "................"},
		{"negative left moves the destination", -2, 0, 3, 0, 0, 0, "..0123..........", "................"},
		{"right edge", 0, 0, 7, 0, 12, 0, "............0123", "................"},
		{"bottom edge", 0, 0, 1, 3, 0, 6, "................", "................"},
		{"past the source's size", 6, 2, 20, 20, 0, 0, "67..............", "67.............."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		memset(_dest->pixels, 9, 16 * 8);
		Gob::vid_drawSprite(&src, _dest, (int16)c.left, (int16)c.top, (int16)c.right, (int16)c.bottom, (int16)c.x, (int16)c.y, 0);
		const std::string r = rows();
		// Rows 0 and 1 are all this loop compares. The bottom edge case draws from row 6 down, so
		// here it shows that the top stays untouched; the copy after the loop checks the rest.
		EXPECT_EQ(r.substr(0, 16), c.row0);
		EXPECT_EQ(r.substr(17, 16), c.row1);
	}
	memset(_dest->pixels, 9, 16 * 8);
	// Four source rows starting at y 6 leave room for two, rows 6 and 7.
	Gob::vid_drawSprite(&src, _dest, 0, 0, 1, 3, 0, 6, 0);
	EXPECT_EQ(rows().substr(6 * 17, 33), "01..............\n01..............") << "cut at the bottom";

	memset(_dest->pixels, 9, 16 * 8);
	Gob::vid_drawSprite(&src, _dest, 0, 0, 7, 0, 0, 0, 1);
	EXPECT_EQ(rows().substr(0, 16), ".1234567........") << "colour 0 is not drawn with transparency";

	// Unclamped copies are still kept inside both surfaces.
	Gob::vid_doRangeClamp = 0;
	memset(_dest->pixels, 9, 16 * 8);
	// Columns 4 to 30 and rows 0 to 30 are asked for at (14, 7). Two columns and one row are left
	// there, so source columns 4 and 5 of row 0 are drawn.
	Gob::vid_drawSprite(&src, _dest, 4, 0, 30, 30, 14, 7, 0);
	EXPECT_EQ(rows().substr(7 * 17, 16), "..............45");
}

TEST_F(GobVideoTest, ACopyOntoItsOwnSurfaceReadsEveryPixelBeforeItIsOverwritten) {
	// The directions matter because source and destination overlap. In the first case rows 0 to 4
	// go to rows 2 to 6: copying from the top would overwrite row 2 before it is read. Copies up
	// need the opposite order, and those on the same rows raise the same question for columns.
	struct Case {
		const char *name;
		int left, top, right, bottom, x, y, transp;
	} cases[] = {
	    {"down", 2, 0, 9, 4, 3, 2, 0},
	    {"up", 2, 3, 9, 7, 1, 0, 0},
	    {"right on the same rows", 0, 1, 10, 5, 4, 1, 0},
	    {"left on the same rows", 5, 1, 15, 5, 1, 1, 0},
	    {"whole rows down", 0, 0, 15, 5, 0, 2, 0},
	    {"whole rows up", 0, 3, 15, 7, 0, 0, 0},
	    {"down, with transparency", 0, 0, 12, 5, 2, 1, 1},
	    {"up, with transparency", 1, 2, 14, 7, 0, 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Apart from the zeros the values are all different, so a pixel read after being
		// overwritten shows. A zero at each multiple of five gives the transparent cases something
		// to skip.
		for (int i = 0; i < 16 * 8; i++)
			_dest->pixels[i] = (byte)(i % 5 == 0 ? 0 : i);
		const Bytes before(_dest->pixels, _dest->pixels + 16 * 8);
		Bytes expected = before;
		// The expected picture reads from the snapshot and writes to another buffer, so its loop
		// order cannot matter. It does no clipping, so a new case must lie wholly inside the 16 by
		// 8 surface.
		for (int row = 0; row <= c.bottom - c.top; row++)
			for (int col = 0; col <= c.right - c.left; col++) {
				const byte p = before[(c.top + row) * 16 + c.left + col];
				if (!c.transp || p)
					expected[(c.y + row) * 16 + c.x + col] = p;
			}
		Gob::vid_drawSprite(_dest, _dest, (int16)c.left, (int16)c.top, (int16)c.right, (int16)c.bottom, (int16)c.x,
		                    (int16)c.y, (int16)c.transp);
		EXPECT_EQ(Bytes(_dest->pixels, _dest->pixels + 16 * 8), expected);
	}
}

TEST_F(GobVideoTest, FillsLinesAndPixelsStayInside) {
	// The corners come in reverse and are inclusive: columns 12 to 14 and rows 6 to 9, of which
	// rows 6 and 7 exist.
	Gob::vid_fillRect(_dest, 14, 9, 12, 6, 1);
	EXPECT_EQ(rows().substr(6 * 17, 33), "............111.\n............111.") << "corners ordered, cut at the bottom";
	Gob::vid_fillRect(_dest, -5, -5, -1, 3, 2);
	EXPECT_EQ(rows().substr(0, 16), "................") << "wholly outside";
	Gob::vid_fillRect(_dest, -5, 0, 1, 0, 3);
	EXPECT_EQ(rows().substr(0, 16), "33..............");

	memset(_dest->pixels, 9, 16 * 8);
	// The line starts off the surface. Its points from (0, 0) to (3, 3) are drawn at their own
	// places, so clipping must not shift the slope.
	Gob::vid_drawLine(_dest, -3, -3, 3, 3, 4);
	EXPECT_EQ(rows().substr(0, 4 * 17), "4...............\n.4..............\n..4.............\n...4............\n");
	Gob::vid_drawLine(_dest, 20, 7, 10, 7, 5);
	EXPECT_EQ(rows().substr(7 * 17, 16), "..........555555") << "a horizontal line is a clipped fill";

	// By row arithmetic (16, 0) is the same byte as (0, 1), and (-1, 0) lies before the buffer, so
	// x has to be checked by itself and not just the final offset.
	Gob::vid_putPixel(16, 0, 6, _dest);
	Gob::vid_putPixel(-1, 0, 6, _dest);
	Gob::vid_putPixel(15, 1, 6, _dest);
	EXPECT_EQ(at(15, 1), 6);
	Gob::vid_clearSurf(_dest);
	EXPECT_EQ(rows().find_first_not_of("0\n"), std::string::npos);
}

TEST_F(GobVideoTest, LettersReadTheirRows) {
	// Rows are bit patterns with the leftmost pixel in the top bit. The first glyph is 0xF0 and
	// 0x81: four set and four clear, then the two ends set.
	Bytes small = {8, 2, 'A', 'B', 0xF0, 0x81, 0x0F, 0xFF};
	Gob::FontDesc font = twoRowFont(small);
	Gob::vid_drawLetter('A', 1, 0, &font, 0, 7, 2, _dest);
	EXPECT_EQ(rows().substr(0, 33), ".77772222.......\n.72222227.......");
	// The first row of B is 0x0F, so its set bits replace the four 2s left by the A, while the
	// clear bits keep the 7s.
	Gob::vid_drawLetter('B', 1, 0, &font, 1, 3, 2, _dest);
	EXPECT_EQ(rows().substr(0, 16), ".77773333.......") << "transparent: clear bits keep what was there";
	// C is one past the last code and the space lies below the first. Text and background are both
	// 5, so drawing either letter at all would leave a 5.
	Gob::vid_drawLetter('C', 1, 0, &font, 0, 5, 5, _dest);
	Gob::vid_drawLetter(' ', 1, 0, &font, 0, 5, 5, _dest);
	EXPECT_EQ(rows().find('5'), std::string::npos) << "codes outside the font draw nothing";
	// At x 12 the four clear bits of 0x0F fit, showing background 2. The set bits fall past the
	// right edge and the second row below the bottom.
	Gob::vid_drawLetter('B', 12, 7, &font, 0, 3, 2, _dest);
	EXPECT_EQ(rows().substr(7 * 17, 16), "............2222") << "a letter at the edge is cut";

	// Glyphs over 8 bytes read each row as a big-endian word.
	Bytes wide = {10, 1, 'A', 'A', 0x80, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
	font.dataPtr = wide.data();
	font.dataSize = (uint32)wide.size();
	font.glyphData = wide.data() + 4;
	font.charWidth = 10;
	font.charHeight = 1;
	font.lastChar = 'A';
	// The size of 10 is what selects word reads, though the glyph has one row. Its word 0x8040 has
	// bits 15 and 6 set, which are columns 0 and 9.
	font.glyphSize = 10;
	memset(_dest->pixels, 9, 16 * 8);
	Gob::vid_drawLetter('A', 0, 0, &font, 1, 4, 0, _dest);
	EXPECT_EQ(rows().substr(0, 16), "4........4......");
}

TEST_F(GobVideoTest, PackedSpritesDrawInAllThreeForms) {
	// The 6 by 2 sprite repeats 0, 1, 2, so both rows read 012012 and the zeros show where
	// transparency leaves the destination alone.
	Bytes pixels(6 * 2);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = (uint8_t)(i % 3);
	// The six ordinary cases must give the same picture for the same pixels, whatever the packing.
	// The short count of 8 covers row 0 and two pixels of row 1, and the rest stays untouched.
	struct Case {
		const char *name;
		Bytes data;
		int transp;
		const char *row0;
		const char *row1;
	} cases[] = {
		{"raw", rawSprite(pixels), 0, "..012012........", "..012012........"},
		{"raw transparent", rawSprite(pixels), 1, "...12.12........", "...12.12........"},
		{"packed", lzssSprite(pixels), 0, "..012012........", "..012012........"},
		{"packed transparent", lzssSprite(pixels), 1, "...12.12........", "...12.12........"},
		{"packed with a short count", lzssSprite(pixels, 8), 0, "..012012........", "..01............"},
		{"run-length", rle4Sprite(pixels), 0, "..012012........", "..012012........"},
		{"run-length transparent", rle4Sprite(pixels), 1, "...12.12........", "...12.12........"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		memset(_dest->pixels, 9, 16 * 8);
		Gob::vid_drawPackedSprite(c.data.data(), (uint32)c.data.size(), 6, 2, 2, 0, (int16)c.transp, _dest);
		const std::string r = rows();
		EXPECT_EQ(r.substr(0, 16), c.row0);
		EXPECT_EQ(r.substr(17, 16), c.row1);
	}
}

TEST_F(GobVideoTest, RunLengthRecordsAndClipping) {
	// One byte is a whole record here: 0x5B draws four pixels of colour 5.
	const Bytes four = {0x5B};
	Gob::vid_drawPackedSprite(four.data(), 1, 16, 1, 0, 0, 0, _dest);
	EXPECT_EQ(rows().substr(0, 16), "5555............");
	// With a low digit of 0 the record takes a second byte: 0x10 gives a run of 17. The sprite is
	// 16 wide, so the last pixel goes on to the next row.
	const Bytes seventeen = {0x50, 0x10};
	memset(_dest->pixels, 9, 16 * 8);
	Gob::vid_drawPackedSprite(seventeen.data(), 2, 16, 2, 0, 0, 0, _dest);
	EXPECT_EQ(rows().substr(0, 33), "5555555555555555\n5...............");

	// A sprite over every edge: only its inside part is drawn.
	Bytes pixels(20 * 10, 7);
	const Bytes rle = rle4Sprite(pixels);
	memset(_dest->pixels, 9, 16 * 8);
	// Placed at (-2, -1), the 20 by 10 sprite spans columns -2 to 17 and rows -1 to 8, so it
	// covers the whole surface and no dot may remain.
	Gob::vid_drawPackedSprite(rle.data(), (uint32)rle.size(), 20, 10, -2, -1, 0, _dest);
	EXPECT_EQ(rows().find('.'), std::string::npos);
	const Bytes lz = lzssSprite(pixels);
	// These two hang over opposite corners, top left and bottom right. Their pixels are not
	// compared; the calls have to return with the clipping done.
	Gob::vid_drawPackedSprite(lz.data(), (uint32)lz.size(), 20, 10, -5, -3, 0, _dest);
	Gob::vid_drawPackedSprite(lz.data(), (uint32)lz.size(), 20, 10, 10, 5, 0, _dest);

	// Data that end early draw what they hold.
	memset(_dest->pixels, 9, 16 * 8);
	// The second record, 0x30, lacks its length byte. The first run is kept and nothing of colour
	// 3 appears.
	const Bytes cut = {0x5B, 0x30};
	Gob::vid_drawPackedSprite(cut.data(), 2, 16, 1, 0, 0, 0, _dest);
	EXPECT_EQ(rows().substr(0, 16), "5555............");
	// Three pixels for a 4 by 4 sprite that needs 16: the raw form reports how many bytes it has.
	const Bytes raw = rawSprite(Bytes(3, 1));
	const std::string err = TestSupport::captureStderr(
	    [&] { Gob::vid_drawPackedSprite(raw.data(), (uint32)raw.size(), 4, 4, 0, 0, 0, _dest); });
	EXPECT_NE(err.find("has only 3 bytes"), std::string::npos);
}

TEST_F(GobVideoTest, PalettesConvertSixBitColours) {
	Bytes pal = testPalette6();
	pal[0] = 63;
	pal[1] = 1;
	pal[2] = 32;
	Gob::PalDesc desc = {pal.data(), nullptr, nullptr};
	// Filled with 0xEE so that entries the driver does not set can be told apart. The platform's
	// palette has four bytes an entry, while vid_curPalette has three.
	memset(_system->palette, 0xEE, sizeof(_system->palette));
	Gob::vid_setAllPalette = 0;
	Gob::vid_setFullPalette(&desc);
	// The results fit v * 4 + v / 16: 63 gives 252 + 3 = 255, 1 gives 4, and 32 gives 128 + 2 =
	// 130.
	EXPECT_EQ(_system->palette[0], 255);
	EXPECT_EQ(_system->palette[1], 4);
	EXPECT_EQ(_system->palette[2], 130);
	EXPECT_EQ(_system->palette[3], 0);
	EXPECT_EQ(_system->palette[15 * 4], Gob::vid_expandColor(15));
	EXPECT_EQ(_system->palette[16 * 4], 0xEE) << "without the all-palette flag only 16 colours are set";
	Gob::vid_setAllPalette = 1;
	Gob::vid_setFullPalette(&desc);
	EXPECT_EQ(_system->palette[200 * 4], Gob::vid_expandColor(200 & 63));
	EXPECT_EQ(_system->palette[200 * 4 + 2], Gob::vid_expandColor(100 & 63));
	// The driver's own copy keeps the six-bit values, not the expanded ones: (63 - 200) & 63 is
	// 55.
	EXPECT_EQ(Gob::vid_curPalette[200 * 3 + 1], (63 - 200) & 63);

	Gob::vid_setPalElem(7, 10, 20, 30, 0, 0x13);
	EXPECT_EQ(_system->palette[7 * 4 + 2], Gob::vid_expandColor(30));
	EXPECT_EQ(Gob::vid_curPalette[7 * 3], 10);
	EXPECT_EXIT(Gob::vid_setPalElem(7, 1, 2, 3, 0, 0x12), testing::ExitedWithCode(1),
	            "vid_setPalElem: Video mode 0x12 is not supported!");
	// vid_setPalette takes no mode argument and goes by this global, so the test changes it for
	// the exit check and then puts it back.
	Gob::videoMode = 0x12;
	EXPECT_EXIT(Gob::vid_setPalette(&desc), testing::ExitedWithCode(1), "vid_setPalette: Video mode 0x12 is not supported!");
	Gob::videoMode = 0x13;
}

// The screen's surface drawn on with the primitives, then given to a platform whose screen
// was filled with a colour nothing draws: what the platform got shows which parts were sent.
class GobScreenChangesTest : public GobVideoTest {
protected:
	// Must differ from whatever is on the surface: the background holds 0 to 6 and the drawings
	// use colours up to 8.
	static constexpr byte kUnsent = 0xEE;
	// The base runs first because it resets the driver's state, which would undo a screen surface
	// set before it.
	void SetUp() override {
		GobVideoTest::SetUp();
		_screen = Gob::vid_initSurfDesc(0x13, 320, 200, Gob::kPrimaryFlag);
		Gob::vid_primarySurface = _screen;
		// 320 is not a multiple of 7, so a row starts five steps further on than the one above,
		// and data sent from the wrong row shows up as wrong colours.
		for (int i = 0; i < 320 * 200; i++)
			_screen->pixels[i] = (byte)(i % 7);
	}
	void TearDown() override {
		Gob::vid_freeSurfDesc(_screen);
		Gob::vid_primarySurface = nullptr;
		GobVideoTest::TearDown();
	}
	// Refilling the platform's screen first makes the result show this one copy, without anything
	// an earlier copy sent.
	void copy() {
		_system->screen.assign(320 * 200, kUnsent);
		Gob::vid_copyChangesToScreen();
	}
	// Whether (x, y) reached the platform, and with the surface's pixel.
	bool sent(int x, int y) const {
		const byte got = _system->screen[y * 320 + x];
		// Compared with the current primary surface rather than _screen, since a test may swap it.
		// Check before drawing again, or the surface will have moved on from what was sent.
		if (got != kUnsent && got != Gob::vid_primarySurface->pixels[y * 320 + x])
			ADD_FAILURE() << x << ", " << y << " was sent wrong";
		return got != kUnsent;
	}
	// The places sent are exactly those of the rectangles (corners inclusive).
	void expectSent(const std::vector<std::array<int, 4>> &rects) {
		// Checks both ways, places missing and places sent without need, and prints at most five.
		// An empty list means nothing may have been sent.
		int wrong = 0;
		for (int y = 0; y < 200; y++)
			for (int x = 0; x < 320; x++) {
				bool in = false;
				for (const std::array<int, 4> &r : rects)
					in = in || (x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]);
				if (sent(x, y) != in && wrong++ < 5)
					ADD_FAILURE() << x << ", " << y << (in ? " was not sent" : " was sent");
			}
	}
	Gob::SurfaceDesc *_screen = nullptr;
};

TEST_F(GobScreenChangesTest, TheFirstCopyIsWholeThenOnlyWhatWasDrawn) {
	copy();
	expectSent({{0, 0, 319, 199}});
	copy();
	expectSent({});
	// Another surface's drawing is not the screen's.
	Gob::vid_fillRect(_dest, 0, 0, 15, 7, 3);
	copy();
	expectSent({});
}

TEST_F(GobScreenChangesTest, EachPrimitiveSendsWhatItCovers) {
	Bytes pixels(8 * 4, 5);
	Gob::SurfaceDesc src = source(8, 4, pixels);
	Bytes small = {8, 2, 'A', 'A', 0xF0, 0x81};
	Gob::FontDesc font = twoRowFont(small);
	const Bytes rle = rle4Sprite(Bytes(4 * 3, 6)), lzss = lzssSprite(Bytes(5 * 2, 7)), raw = rawSprite(Bytes(3 * 3, 8));
	Gob::SurfaceDesc *screen = _screen;
	struct Case {
		const char *name;
		std::function<void()> draw;
		// The area after clipping, corners inclusive. The LZSS sprite is 5 wide at x -2, so
		// columns 0 to 2 remain. For the slanting line it is the whole box around it, not just the
		// pixels drawn.
		std::array<int, 4> covered;
	} cases[] = {
	    {"a fill over the corner", [&] { Gob::vid_fillRect(screen, -5, -5, 10, 10, 7); }, {0, 0, 10, 10}},
	    {"a sprite over the right edge", [&] { Gob::vid_drawSprite(&src, screen, 0, 0, 7, 3, 316, 50, 0); }, {316, 50, 319, 53}},
	    {"an unclamped sprite", [&] {
		     Gob::vid_doRangeClamp = 0;
		     Gob::vid_drawSprite(&src, screen, 2, 1, 7, 3, 100, 196, 1);
		     Gob::vid_doRangeClamp = 1;
	     }, {100, 196, 105, 198}},
	    {"a slanting line", [&] { Gob::vid_drawLine(screen, 30, 5, 10, 20, 4); }, {10, 5, 30, 20}},
	    {"a line along the bottom", [&] { Gob::vid_drawLine(screen, 300, 199, 340, 199, 4); }, {300, 199, 319, 199}},
	    {"a pixel in the last corner", [&] { Gob::vid_putPixel(319, 199, 3, screen); }, {319, 199, 319, 199}},
	    {"a letter", [&] { Gob::vid_drawLetter('A', 100, 100, &font, 0, 7, 2, screen); }, {100, 100, 107, 101}},
	    {"a run-length sprite", [&] { Gob::vid_drawPackedSprite(rle.data(), (uint32)rle.size(), 4, 3, 50, 60, 0, screen); }, {50, 60, 53, 62}},
	    {"an LZSS sprite", [&] { Gob::vid_drawPackedSprite(lzss.data(), (uint32)lzss.size(), 5, 2, -2, 0, 0, screen); }, {0, 0, 2, 1}},
	    {"a raw sprite", [&] { Gob::vid_drawPackedSprite(raw.data(), (uint32)raw.size(), 3, 3, 200, 150, 0, screen); }, {200, 150, 202, 152}},
	};
	// Uses up the first, whole copy. From here a copy also clears what was noted, so a case sees
	// its own drawing and not the previous one's.
	copy();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		c.draw();
		copy();
		expectSent({c.covered});
	}
}

TEST_F(GobScreenChangesTest, ManyDrawingsAreAllSent) {
	copy();
	Gob::vid_fillRect(_screen, 10, 10, 19, 19, 1);
	Gob::vid_fillRect(_screen, 15, 15, 29, 24, 2);
	Gob::vid_fillRect(_screen, 200, 100, 209, 109, 3);
	copy();
	// The first two fills overlap and go out as one box, which includes places neither touched,
	// such as (25, 12). The third lies apart and is sent by itself.
	expectSent({{10, 10, 29, 24}, {200, 100, 209, 109}});
	// More places than are noted apart: all of them are sent, with what lies between them.
	for (int i = 0; i < 40; i++)
		Gob::vid_putPixel((int16)(i * 7), (int16)(i * 4 + 20), 1, _screen);
	copy();
	for (int i = 0; i < 40; i++)
		EXPECT_TRUE(sent(i * 7, i * 4 + 20)) << i;
	// The pixels run from (0, 20) to (273, 176), so even one box around them all leaves these two
	// corners out.
	EXPECT_FALSE(sent(319, 0));
	EXPECT_FALSE(sent(0, 199));
}

TEST_F(GobScreenChangesTest, AnotherSurfaceAsTheScreenIsSentWhole) {
	copy();
	Gob::SurfaceDesc *other = Gob::vid_initSurfDesc(0x13, 320, 200, 0);
	memset(other->pixels, 4, 320 * 200);
	Gob::vid_primarySurface = other;
	copy();
	expectSent({{0, 0, 319, 199}});
	EXPECT_EQ(_system->screen[0], 4);
	// Nothing was drawn in between, yet a surface made without the primary flag is sent whole on
	// this copy as well.
	copy();
	expectSent({{0, 0, 319, 199}});
	// Back to its own surface, the platform holds the other's picture: sent whole once more.
	Gob::vid_primarySurface = _screen;
	copy();
	expectSent({{0, 0, 319, 199}});
	copy();
	expectSent({});
	// Freed once vid_primarySurface points to _screen again, so the driver is not left with a
	// dangling screen.
	Gob::vid_freeSurfDesc(other);
}

} // End of namespace video_test
