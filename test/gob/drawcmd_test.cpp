// The script's drawing commands: surfaces made and drawn by script, sprites placed,
// text printed, the palette rotation and the extended operations.
#include "gob_fixture.h"

#include "gob/drawcmd.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "support/test_util.h"

namespace drawcmd_test {

using namespace GobTest;

// Each test assembles one or more script blocks, runs them through the fixture and then reads the
// engine's globals and pixels. Surfaces made in one block are still there for the next block of
// the same test, which is how a slot can be made, checked and then freed.
class GobDrawCommandTest : public DrawFixture {
protected:
	// The TOT is taken by value, so the block is added to a copy and the caller's file with its
	// resources stays as it was.
	void runBlock(const std::function<void(ScriptAssembler &)> &body, TotFile tot = TotFile()) {
		tot.script.block([&] { body(tot.script); });
		run(tot);
	}
	byte px(int slot, int x, int y) {
		// The surface's own width is the row length. Nothing here checks the slot or the point, so
		// a test must know that the slot is filled before it calls this.
		Gob::SurfaceDesc *s = Gob::draw_spritesArray[slot];
		return s->pixels[y * s->width + x];
	}
};

TEST_F(GobDrawCommandTest, ScriptsMakeDrawAndFreeSurfaces) {
	runBlock([](ScriptAssembler &s) {
		// Slot 3 becomes a surface 10 wide and 4 high, so the points used below go up to (9, 3),
		// its last pixel.
		s.cmd("createSprite").w(3).w(10).w(4).w(1);
		s.cmd("fillRect").w(3).v(num(1)).v(num(1)).v(num(3)).v(num(2)).v(num(5));
		s.cmd("putPixel").w(3).v(num(9)).v(num(3)).v(num(7));
		s.cmd("drawLine").w(3).v(num(0)).v(num(0)).v(num(9)).v(num(0)).v(num(8));
		// The 10 by 4 pixels go from slot 3 to slot 21 at (100, 50), and the checks on back() find
		// them on the back surface.
		s.cmd("copySprite").w(3).w(21).v(num(0)).v(num(0)).v(num(10)).v(num(4)).v(num(100)).v(num(50)).w(0);
	});
	ASSERT_NE(Gob::draw_spritesArray[3], nullptr);
	EXPECT_EQ(Gob::draw_spritesArray[3]->reserved2, 0x81) << "flag 1 marks a second plane";
	EXPECT_EQ(px(3, 0, 3), 0) << "a new surface is cleared";
	EXPECT_EQ(px(3, 2, 2), 5);
	EXPECT_EQ(px(3, 9, 3), 7);
	EXPECT_EQ(px(3, 5, 0), 8);
	// The filled point (2, 2) lands at (102, 52) and the single pixel (9, 3) at (109, 53). Rows of
	// the back surface are 320 bytes long.
	EXPECT_EQ(back()[52 * 320 + 102], 5);
	EXPECT_EQ(back()[53 * 320 + 109], 7);

	// All three refusals come from one block, so a refused command must report and let the script
	// go on to the next one.
	const std::string err = TestSupport::captureStderr([&] {
		runBlock([](ScriptAssembler &s) {
			s.cmd("freeSprite").w(3);
			s.cmd("createSprite").w(50).w(4).w(4).w(0);
			s.cmd("freeSprite").w(21);
			// This has to follow the freeing of slot 3 above, since the empty slot is what it
			// tests.
			s.cmd("fillRect").w(3).v(num(0)).v(num(0)).v(num(2)).v(num(2)).v(num(1));
		});
	});
	EXPECT_EQ(Gob::draw_spritesArray[3], nullptr);
	EXPECT_NE(err.find("surface slot 50 outside 0 to 49"), std::string::npos);
	EXPECT_NE(err.find("surface slot 21 belongs to the game"), std::string::npos);
	EXPECT_NE(err.find("surface slot 3 is empty"), std::string::npos);
	EXPECT_NE(Gob::draw_spritesArray[21], nullptr);
}

TEST_F(GobDrawCommandTest, SpritesGoWhereTheModeSays) {
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem sprite;
	// The top left pixel is 0 and the others are 6: an opaque copy writes the 0, a transparent one
	// leaves what was there.
	sprite.data = rle4Sprite(Bytes{0, 6, 6, 6});
	sprite.width = 2;
	sprite.height = 2;
	tot.resources = {sprite};
	Gob::draw_spritesArray[1] = Gob::vid_initSurfDesc(0x13, 8, 8, 0);
	// The fill of 3 makes a skipped pixel visible: a 0 in its place would mean that the copy was
	// opaque.
	memset(Gob::draw_spritesArray[1]->pixels, 3, 64);
	runBlock([](ScriptAssembler &s) {
		s.cmd("loadSpriteToPos").w(0).v(num(10)).v(num(10)).b(0).b(0);
		s.cmd("loadSpriteToPos").w(0).v(num(20)).v(num(10)).b(1).b(0);
		s.cmd("loadSpriteToPos").w(0).v(num(2)).v(num(2)).b(5).b(0);
		// 101 lies past the 50 surface slots, and the sprite is expected on the back surface,
		// where no other command here draws near the corner.
		s.cmd("loadSpriteContent").w(0).w(101).w(0);
	}, tot);
	EXPECT_EQ(back()[10 * 320 + 10], 0) << "mode 0: the back surface, opaque";
	EXPECT_EQ(back()[11 * 320 + 11], 6);
	EXPECT_EQ(back()[10 * 320 + 20], 0);
	EXPECT_EQ(px(1, 2, 2), 3) << "mode 5: slot 1 with transparency";
	// The sprite was put at (2, 2), so its second pixel, a 6, is at (3, 2).
	EXPECT_EQ(px(1, 3, 2), 6);
	EXPECT_EQ(back()[1 * 320 + 1], 6) << "loaded at the surface's corner";
}

TEST_F(GobDrawCommandTest, PrintedTextTakesVariablesInPieces) {
	setCell(30, -42);
	// The string is addressed in bytes and a variable takes four, hence 31 * 4 for variable 31.
	Gob::var_writeStr(31 * 4, "xy");
	runBlock([](ScriptAssembler &s) {
		s.cmd("printString").v(num(0)).v(num(0)).v(num(20)).v(num(3)).v(num(0));
		// A piece is literal text up to a full stop, which is not printed, then a variable's
		// expression and a 0. The byte 200 in place of another piece ends the command.
		s.bytes(toBytes("a."));
		s.bytes(var(30).code);
		s.b(0);
		s.bytes(toBytes("b."));
		s.bytes(strVar(31).code);
		s.b(0).b(200);
		// This assignment works only if the command stopped reading right behind its 200, neither
		// short of it nor past it.
		s.assign(var(32), num(1));
	});
	EXPECT_EQ(cell(32), 1) << "the command ends after its 200";
	// "a-42" then "bxy": seven solid letters.
	EXPECT_EQ(back()[0 * 320 + 7 * 8 - 1], 3);
	// Seven letters of 8 pixels cover columns 0 to 55, so column 55 has the text colour 3 and
	// column 56 is untouched.
	EXPECT_EQ(back()[0 * 320 + 7 * 8], 0);

	std::string longText(100, 'q');
	runBlock([&](ScriptAssembler &s) {
		s.cmd("printString").v(num(0)).v(num(100)).v(num(1)).v(num(4)).v(num(0));
		s.bytes(toBytes(longText)).b(200);
	});
	// The text starts at x 0 and each letter moves it on by 8, so 59 of the 100 letters leave it
	// at 472.
	EXPECT_EQ(Gob::draw_destSpriteX, 59 * 8) << "a piece is cut at 59 characters";
}

TEST_F(GobDrawCommandTest, ThePaletteRotates) {
	// The 48 bytes are 16 entries of three components. Entry n holds n in all three, so a value
	// read later tells which entry it came from.
	for (int i = 0; i < 48; i++)
		Gob::draw_vgaSmallPalette[i] = (byte)(i / 3);
	Gob::vid_setAllPalette = 1;
	// The 50 is a value that none of the 16 small entries has, which lets the check on entry 16
	// tell the two palettes apart.
	memset(Gob::vid_curPalette, 50, sizeof(Gob::vid_curPalette));
	// Direction 1 over entries 2 to 4 turns the values 2, 3, 4 into 4, 2, 3, and entry 5 keeps its
	// own.
	runBlock([](ScriptAssembler &s) { s.cmd("animPalInit").w(1).v(num(2)).v(num(4)); });
	Gob::inter_animPalette();
	EXPECT_EQ(Gob::draw_vgaSmallPalette[2 * 3], 4) << "toward higher entries: the last comes first";
	EXPECT_EQ(Gob::draw_vgaSmallPalette[3 * 3], 2);
	EXPECT_EQ(Gob::draw_vgaSmallPalette[4 * 3], 3);
	EXPECT_EQ(Gob::draw_vgaSmallPalette[5 * 3], 5);
	// The platform's palette has four bytes per entry against three in the small one, and its
	// values are expanded.
	EXPECT_EQ(_system->palette[2 * 4], Gob::vid_expandColor(4));
	EXPECT_EQ(_system->palette[16 * 4], Gob::vid_expandColor(50)) << "entries from 16 keep their colours";
	// The rotation back starts from 4, 2, 3 as left above, so one step restores 2, 3, 4.
	runBlock([](ScriptAssembler &s) { s.cmd("animPalInit").w(-1).v(num(2)).v(num(4)); });
	Gob::inter_animPalette();
	EXPECT_EQ(Gob::draw_vgaSmallPalette[2 * 3], 2);
	EXPECT_EQ(Gob::draw_vgaSmallPalette[4 * 3], 4);

	const std::string err = TestSupport::captureStderr(
	    [&] { runBlock([](ScriptAssembler &s) { s.cmd("animPalInit").w(1).v(num(10)).v(num(16)); }); });
	EXPECT_NE(err.find("palette entries 10 to 16 outside"), std::string::npos);
	// The direction was -1 from the block before, so a refused range also stops the rotation that
	// was set.
	EXPECT_EQ(Gob::inter_palAnimDir, 0);
}

TEST_F(GobDrawCommandTest, ExtendedOperationsSetCursorsAndFonts) {
	setCell(40, 3);
	setCell(41 + 1, 4);
	runBlock([](ScriptAssembler &s) {
		s.cmd("drawOperations").b(7).r(var(40)).r(var(41)).w(8).w(20).w(130);
		s.cmd("drawOperations").b(8).v(num(2)).w(0).w(1).w(5);
		s.cmd("drawOperations").b(9).v(num(1));
		s.cmd("drawOperations").b(10).v(num(16));
		s.cmd("drawOperations").b(48).w(2).w(3).w(65).w(8).w(8);
		s.cmd("drawOperations").b(49).w(3);
	});
	EXPECT_EQ(Gob::draw_cursorWidth, 16) << "widths under 16 become 16";
	EXPECT_EQ(Gob::draw_cursorHeight, 20);
	ASSERT_NE(Gob::draw_cursorSprites, nullptr);
	// The width of 8 is raised to 16 first, and two frames of 16 make 32.
	EXPECT_EQ(Gob::draw_cursorSprites->width, 32) << "a count of 130 is a strip of 2";
	EXPECT_EQ(Gob::draw_transparentCursor, 0);
	EXPECT_EQ(Gob::draw_spritesArray[Gob::kCursorSurface], Gob::draw_cursorSprites);
	// The variable is kept as a byte offset: 40 * 4.
	EXPECT_EQ(Gob::draw_cursorXDeltaVar, 160);
	EXPECT_EQ(Gob::draw_cursorAnimLow[2], 0);
	EXPECT_EQ(Gob::draw_cursorAnimHigh[2], 1);
	EXPECT_EQ(Gob::draw_cursorAnimDelays[2], 5);
	// Cursor 1 was given no animation; the -1 shows that setting cursor 2 left its neighbour
	// alone.
	EXPECT_EQ(Gob::draw_cursorAnimLow[1], -1);
	EXPECT_EQ(Gob::draw_renderFlags, 16);
	EXPECT_EQ(Gob::draw_fontToSprite[2][1], 65);
	EXPECT_EQ(Gob::draw_fontToSprite[3][0], -1);

	const std::string err = TestSupport::captureStderr([&] {
		runBlock([](ScriptAssembler &s) {
			// The refused operations must still read all their operands, or the next command would
			// start in the middle of them.
			s.cmd("drawOperations").b(8).v(num(40)).w(0).w(1).w(5);
			s.cmd("drawOperations").b(48).w(4).w(3).w(65).w(8).w(8);
			s.cmd("drawOperations").b(99);
			s.cmd("drawOperations").b(19);
			s.cmd("drawOperations").b(64);
		});
	});
	EXPECT_NE(err.find("cursor 40 outside"), std::string::npos);
	EXPECT_NE(err.find("font slot 4 outside"), std::string::npos);
	EXPECT_NE(err.find("unimplemented drawOperation: 99"), std::string::npos);
	EXPECT_NE(err.find("Gob2 mult stub"), std::string::npos);
	// Operation 64 has to pass in silence. The search covers the whole captured text, so no other
	// message in this block may contain these two digits.
	EXPECT_EQ(err.find("64"), std::string::npos);
}

TEST_F(GobDrawCommandTest, CursorFramesComeFromResources) {
	TotFile tot;
	tot.resourceTable = true;
	ResourceItem sprite;
	sprite.data = rle4Sprite(Bytes(16 * 16, 9));
	sprite.width = 16;
	sprite.height = 16;
	tot.resources = {sprite};
	// The strip must exist before a frame can be loaded into it. It holds two frames of 16 by 16
	// side by side.
	Gob::draw_cursorSprites = Gob::vid_initSurfDesc(0x13, 32, 16, 2);
	memset(Gob::draw_cursorSprites->pixels, 4, 32 * 16);
	runBlock([](ScriptAssembler &s) { s.cmd("loadCursorFrame").w(0).b(1); }, tot);
	// In the first row, column 15 ends frame 0 and column 16 begins frame 1, so the pair shows
	// that the sprite filled its own frame and did not spill to the left.
	EXPECT_EQ(Gob::draw_cursorSprites->pixels[15], 4);
	EXPECT_EQ(Gob::draw_cursorSprites->pixels[16], 9);
	EXPECT_EQ(Gob::draw_cursorAnimLow[1], 0);
}

} // End of namespace drawcmd_test
