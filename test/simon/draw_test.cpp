// Image drawing in every form, clipping, mirroring, masks, Simon 2's scrolling pictures;
// the screen buffers, palette output and fades.
#include "simon_fixture.h"

#include "support/play_digest.h"

#include <cstdio>
#include <cstring>
#include <functional>

using namespace SimonTest;
using namespace SimonData;

namespace {

ImageDef ramp(ImageForm form, int width = 16, int height = 2) {
	ImageDef img;
	img.form = form;
	img.width = width;
	img.height = height;
	// The values fit what each form can hold: 0 to 31 for packed images, 0 to 15 for four-bit
	// ones, and 1 to 250 for the rest, which therefore have no transparent pixel. At the default
	// width of 16, both rows of a four-bit ramp are alike.
	for (int i = 0; i < width * height; i++)
		img.pixels.push_back((uint8_t)(form == kImage8BitPacked ? i % 32 : (form == kImageFeeble || form == kImageFeebleCompressed || form == kImage8Bit ? (i % 250) + 1 : i % 16)));
	return img;
}

// Sets up an engine whose zone data is built in memory, and draws by running a one-command script.
// The tests then compare pixels in the engine's buffers with those the ramps predict.
class DrawTest : public EngineFixture {
protected:
	// An engine of row whose zone 1 holds these images and a script file with palettes.
	Simon::SimonEngine *images(int row, const std::vector<ImageDef> &imgs) {
		const ZoneGame g = row == kRowFeeble ? kZoneFeeble : (row == kRowSimon2Talkie ? kZoneSimon2 : kZoneSimon1);
		std::map<std::string, std::string> files = miniGame(editionOf(row));
		ZoneScriptFile script;
		script.game = g;
		// Three bytes a colour: 768 bytes make 256 colours and 96 make 32. The values stay below
		// 64, the range of six-bit colour parts.
		std::string palette(g == kZoneFeeble ? 768 : 96, '\0');
		for (size_t i = 0; i < palette.size(); i++)
			palette[i] = (char)(i % 64);
		// Two equal palettes, numbered 0 and 1, so any higher number lies past the table.
		script.palettes = {palette, palette};
		// Both files are kept in members because the engine gets bare pointers to their bytes.
		// Calling images() again replaces the strings, so an engine made before must not draw
		// afterwards.
		_imageFile = imageFile(g, imgs);
		_scriptFile = script.build();
		writeGame(files);
		Simon::SimonEngine *vm = makeEngine(row);
		prepare(vm);
		// The zone is put in place directly instead of being loaded, and the sizes are set with it
		// because drawing checks image data against them.
		vm->_zoneImages = (const byte *)_imageFile.data();
		vm->_zoneImagesSize = (uint32)_imageFile.size();
		vm->_zoneScripts = (const byte *)_scriptFile.data();
		vm->_zoneScriptsSize = (uint32)_scriptFile.size();
		vm->_vgaWindowNum = row == kRowFeeble ? 0 : 4;
		return vm;
	}
	// Builds the operands of one draw command in the game's byte order and lets vc10_draw read
	// them as it would from a script. Negative values such as image -9 or x = -1 pass through as
	// 16-bit two's complement.
	void draw(Simon::SimonEngine *vm, int image, int palette, int x, int y, int flags) {
		byte record[10];
		vm->toGameUint16(record, (uint)image);
		vm->toGameUint16(record + 2, (uint)palette);
		vm->toGameUint16(record + 4, (uint)x);
		vm->toGameUint16(record + 6, (uint)y);
		int size = 9;
		if (vm->getGameType() == Simon::GType_SIMON1) {
			// Simon 1 reads the flags as two bytes, high byte first, so its record is 10 bytes
			// long. The other games read one byte and their record ends after 9.
			record[8] = (byte)(flags >> 8);
			record[9] = (byte)flags;
			size = 10;
		} else {
			record[8] = (byte)flags;
		}
		// The record lives on the stack, so the script pointers set here are good only until this
		// method returns.
		vm->setVgaScript(record, record, record + size);
		vm->vc10_draw();
	}
	// The row length comes from the engine, since The Feeble Files has 640 pixels a row and the
	// others 320. Without a buffer the screen buffer is read.
	int at(Simon::SimonEngine *vm, int x, int y, const byte *buf = nullptr) {
		return (buf ? buf : vm->_screenBuf)[y * vm->_screenWidth + x];
	}
	// The 16 pixels of row y from x on.
	std::vector<int> row(Simon::SimonEngine *vm, int x, int y, int n = 16, const byte *buf = nullptr) {
		std::vector<int> out;
		for (int i = 0; i < n; i++)
			out.push_back(at(vm, x + i, y, buf));
		return out;
	}
	// The pixels a 16-wide ramp row leaves on a cleared screen. Palette 3 turns value n into 48 +
	// n. Value 0 stays 0 because it is transparent, or becomes 48 when drawn opaque. Reversed, the
	// row starts with 63.
	static std::vector<int> nibbles(int palette, bool reversed = false, bool opaque = false) {
		std::vector<int> out;
		for (int i = 0; i < 16; i++) {
			const int n = reversed ? 15 - i : i;
			out.push_back(n || opaque ? palette * 16 + n : 0);
		}
		return out;
	}
	std::string _imageFile, _scriptFile;
};

TEST_F(DrawTest, FourBitImagesInEveryForm) {
	// Images are numbered from 1. Both hold the same pixels, one plain and one compressed, so
	// every expectation in the loop must hold for either form.
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4Bit), ramp(kImage4BitCompressed)});
	for (int image : {1, 2}) {
		SCOPED_TRACE(image);
		memset(vm->_screenBuf, 0, 64000);
		// For these images x counts columns of 8 pixels and y counts rows, so x = 1 starts at
		// pixel 8 and pixel 7 must stay empty.
		draw(vm, image, 3, 1, 2, 0);
		EXPECT_EQ(nibbles(3), row(vm, 8, 2));
		EXPECT_EQ(0, at(vm, 7, 2));
		memset(vm->_screenBuf, 0, 64000);
		// Flag 2 draws value 0 as well, so the first pixel becomes 48 instead of staying 0.
		draw(vm, image, 3, 1, 2, 2);
		EXPECT_EQ(nibbles(3, false, true), row(vm, 8, 2));
		memset(vm->_screenBuf, 0, 64000);
		draw(vm, image, 3, 1, 2, 1);
		EXPECT_EQ(nibbles(3, true), row(vm, 8, 2)) << "mirrored";
	}
	// An image number from a variable.
	memset(vm->_screenBuf, 0, 64000);
	// A negative image number names a variable: -9 reads variable 9, which selects image 2.
	vm->_variableArray[9] = 2;
	draw(vm, -9, 1, 0, 0, 0);
	EXPECT_EQ(nibbles(1), row(vm, 0, 0));
}

TEST_F(DrawTest, ClippingByTheWindowAndTheScreen) {
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4Bit), ramp(kImage4BitCompressed)});
	for (int image : {1, 2}) {
		memset(vm->_screenBuf, 0, 64000);
		// x = -1: the first 8-pixel column is cut.
		draw(vm, image, 1, -1, 0, 0);
		// Palette 1 adds 16 to each value. With values 0 to 7 cut away, 8 to 15 move to the left
		// edge as 24 to 31.
		EXPECT_EQ(std::vector<int>({24, 25, 26, 27, 28, 29, 30, 31}), row(vm, 0, 0, 8));
		EXPECT_EQ(0, at(vm, 8, 0));
		// The window's right edge: column 39 keeps 8 pixels.
		draw(vm, image, 1, 39, 5, 0);
		// Column 39 covers pixels 312 to 319, so the last pixel on the row is value 7 of the ramp,
		// 16 + 7 = 23.
		EXPECT_EQ(23, at(vm, 319, 5));
		// y = -1: the first row is cut.
		memset(vm->_screenBuf, 0, 64000);
		draw(vm, image, 1, 0, -1, 0);
		// The second row of the ramp equals its first, so what remains at the top is again the
		// full row.
		EXPECT_EQ(nibbles(1), row(vm, 0, 0));
	}
	// A window set far off the screen, and a window past the table: nothing is written.
	memset(vm->_screenBuf, 0, 64000);
	vm->_vgaWindowTable[7] = {1000, 1000, 20, 200};
	vm->_vgaWindowNum = 7;
	draw(vm, 1, 1, 0, 0, 0);
	vm->_vgaWindowNum = 40;
	draw(vm, 1, 1, 0, 0, 0);
	// The first wrong pixel ends the test, rather than up to 64000 failures being listed.
	for (int i = 0; i < 64000; i++)
		ASSERT_EQ(0, vm->_screenBuf[i]);
}

TEST_F(DrawTest, EightBitAndFiveBitImages) {
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage8Bit), ramp(kImage8BitPacked)});
	// The expected pixels are the image's own bytes: with palette 12 nothing is added to them.
	// Pixel 17 of a 16-wide image is the second pixel of its second row and has the value 18.
	draw(vm, 1, 12, 0, 0, 0);
	EXPECT_EQ(ramp(kImage8Bit).pixels[0], at(vm, 0, 0));
	EXPECT_EQ(ramp(kImage8Bit).pixels[17], at(vm, 1, 1));
	memset(vm->_screenBuf, 0, 64000);
	draw(vm, 2, 12, 0, 3, 0);
	// Pixel 0 has colour 0: transparent.
	EXPECT_EQ(0, at(vm, 0, 3));
	EXPECT_EQ(5, at(vm, 5, 3));
	// The last pixel of the second row is number 31, the highest value the packed form has to
	// carry.
	EXPECT_EQ(16 + 15, at(vm, 15, 4));
}

TEST_F(DrawTest, MasksShowTheBackground) {
	ImageDef mask = ramp(kImage4BitCompressed);
	Simon::SimonEngine *vm = images(kRowDosCd, {mask});
	for (int i = 0; i < 64000; i++)
		vm->_backBuf[i] = 0x77;
	// With flag 0x20 the image serves as a stencil. Where its value is not 0 the background pixel
	// is copied to the screen, and where it is 0 the screen stays as it was.
	draw(vm, 1, 1, 0, 0, 0x20);
	EXPECT_EQ(0, at(vm, 0, 0));
	EXPECT_EQ(0x77, at(vm, 1, 0));
	EXPECT_EQ(0x77, at(vm, 15, 0));
}

TEST_F(DrawTest, ShiftedImagesStayOnTheScreen) {
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4BitCompressed)});
	// Variable 252 gives a shift in pixels for images drawn with flag 0x40. Shifted by 3,
	// transparent value 0 falls on pixel 3 and value 1 on pixel 4 as 16 + 1 = 17.
	vm->_variableArray[252] = 3;
	draw(vm, 1, 1, 0, 0, 0x40);
	EXPECT_EQ(0, at(vm, 3, 0));
	EXPECT_EQ(17, at(vm, 4, 0));
	// A shift far past the right edge writes nothing outside the buffer.
	vm->_variableArray[252] = 30000;
	// No pixel is compared for these extreme shifts. They start from the last column and row, then
	// from the first, so that a write outside the buffer would go past its end or before its
	// start.
	draw(vm, 1, 1, 39, 199, 0x40);
	vm->_variableArray[252] = -30000;
	draw(vm, 1, 1, 0, 0, 0x40);
}

TEST_F(DrawTest, Simon2DrawsIntoTheBackgroundOnItsFlag) {
	Simon::SimonEngine *vm = images(kRowSimon2Talkie, {ramp(kImage4Bit)});
	// Both conditions are needed: game flag 171 set and bit 0x04 in the draw flags. The image then
	// goes to the background buffer and the screen buffer stays untouched.
	vm->setGameFlag(171, true);
	draw(vm, 1, 1, 0, 0, 0x04);
	EXPECT_EQ(17, at(vm, 1, 0, vm->_backBuf));
	EXPECT_EQ(0, at(vm, 1, 0));
}

TEST_F(DrawTest, FeebleFilesImages) {
	Simon::SimonEngine *vm = images(kRowFeeble, {ramp(kImageFeeble, 40, 3), ramp(kImageFeebleCompressed, 40, 3)});
	for (int image : {1, 2}) {
		memset(vm->_screenBuf, 0, 640 * 480);
		// Here x counts single pixels. A 40 by 3 image at 600, 477 ends exactly in the bottom
		// right corner of the 640 by 480 screen. Its third row starts with pixel 80, whose value
		// is 81.
		draw(vm, image, 0, 600, 477, 0);
		EXPECT_EQ(1, at(vm, 600, 477));
		EXPECT_EQ(40, at(vm, 639, 477));
		EXPECT_EQ(81, at(vm, 600, 479));
	}
	// Colour 220 drawn as 244 with flag 0x80.
	ImageDef odd = ramp(kImageFeeble, 4, 1);
	odd.pixels = {220, 1, 220, 2};
	// The engine goes first, because images() replaces the string its image pointers lead into.
	_engine.reset();
	vm = images(kRowFeeble, {odd});
	draw(vm, 1, 0, 0, 0, 0x80);
	EXPECT_EQ(std::vector<int>({244, 1, 244, 2}), row(vm, 0, 0, 4));
}

TEST_F(DrawTest, Simon2ScrollingPictures) {
	// A picture of 60 strips, each 8 pixels wide and filled with its own number, so a pixel's
	// value tells which strip it came from.
	ImageDef wide;
	wide.form = kImageScrolling;
	wide.width = 480;
	wide.height = 4;
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 480; x++)
			wide.pixels.push_back((uint8_t)(x / 8));
	Simon::SimonEngine *vm = images(kRowSimon2Talkie, {wide});
	vm->_variableArray[34] = -1;
	// Variable 251 holds the strip shown at the left edge. The screen takes 40 strips, so the last
	// possible start is 60 - 40 = 20, and starting from 5 the right edge shows strip 5 + 39 = 44.
	vm->_variableArray[251] = 5;
	draw(vm, 1, 0, 0, 0, 0);
	EXPECT_EQ(5, vm->_scrollColumn);
	EXPECT_EQ(20, vm->_scrollColumnMax);
	EXPECT_EQ(5, at(vm, 0, 0));
	EXPECT_EQ(44, at(vm, 319, 3));
	// One column to the left: the background moves right and strip 4 comes in.
	memcpy(vm->_backBuf, vm->_screenBuf, 320 * 200);
	vm->_scrollDirection = -1;
	vm->scrollBackground();
	EXPECT_EQ(4, vm->_scrollColumn);
	EXPECT_EQ(4, vm->_variableArray[251]);
	EXPECT_EQ(4, at(vm, 0, 1, vm->_backBuf));
	// Strip 5, which stood at the left edge, now begins 8 pixels further right. The new strip is
	// in the front buffer as well as in the background.
	EXPECT_EQ(5, at(vm, 8, 1, vm->_backBuf));
	EXPECT_EQ(4, at(vm, 0, 1, vm->_frontBuf));
	// Strips past the picture are left alone.
	vm->_variableArray[251] = 100;
	// Strips 100 to 139 are asked for and the picture has 60. The call only has to return without
	// reading past the image.
	draw(vm, 1, 0, 0, 0, 0);
}

TEST_F(DrawTest, BadImagesStopWithAMessage) {
	ImageDef tall = ramp(kImage4Bit, 32, 200);
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4Bit), tall});
	// The engine stops the process on this error. The death test runs the draw in a child process,
	// so the engine used below is unaffected.
	EXPECT_DEATH(draw(vm, 9, 1, 0, 0, 0), "vc10_draw: image 9");
	// A mirrored image larger than the scratch block is not drawn.
	testing::internal::CaptureStderr();
	// Mirroring needs room for the whole image, and this one is 32 by 200. The draw is skipped
	// with a message on stderr, and the test goes on with the same engine.
	draw(vm, 2, 1, 0, 0, 1);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("does not fit the scratch block"));
	EXPECT_EQ(0, at(vm, 1, 0));
	// An image whose data the file does not hold.
	std::string cut = _imageFile;
	cut.resize(cut.size() - 20);
	// Only the size is made smaller and the bytes stay in place, so the failure must come from
	// comparing the image's extent with that size. Image 2 is the last in the file and loses its
	// end.
	vm->_zoneImagesSize = (uint32)cut.size();
	vm->_vgaWindowNum = 0;
	EXPECT_DEATH(draw(vm, 2, 1, 0, 0, 0), "runs past its image file");
}

TEST_F(DrawTest, PalettesLoadFromTheScriptFile) {
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4Bit)});
	vm->loadSpritePalette(0, 1);
	EXPECT_EQ(2, vm->_paletteState);
	EXPECT_EQ(0, vm->_displayPalette[0]);
	// Colour parts are multiplied by 4 on loading, and each loaded colour takes 4 bytes. The first
	// part of colour 1 is byte 3 of the palette, so it becomes 12. For colour 31 it is byte 93,
	// stored as 29, which becomes 116.
	EXPECT_EQ(4 * 3, vm->_displayPalette[1 * 4]);
	EXPECT_EQ((93 % 64) * 4, vm->_displayPalette[31 * 4]);
	EXPECT_EQ(0, vm->_displayPalette[32 * 4]);
	// A first argument of 0 fills colours 0 to 31. With 3 the load starts at colour 3 * 16 = 48
	// and stops before colour 64, so it writes only 16 colours.
	vm->loadSpritePalette(3, 0);
	EXPECT_EQ(0, vm->_displayPalette[48 * 4]);
	EXPECT_EQ(4 * 3, vm->_displayPalette[49 * 4]);
	EXPECT_EQ(0, vm->_displayPalette[64 * 4]);
	EXPECT_DEATH(vm->loadSpritePalette(0, 5), "palette 5 lies past zone");
}

TEST_F(DrawTest, FramesAndPaletteOutput) {
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4Bit)});
	vm->_backBuf[5] = 9;
	vm->_screenBuf[6] = 3;
	vm->_displayPalette[4] = 100;
	vm->_paletteState = 1;
	_system.log.clear();
	// One update hands the screen buffer and the changed palette to the platform, then refills the
	// screen buffer from the background. That is why pixel 5 turns into 9 and pixel 6 falls back
	// to 0.
	vm->updateScreen();
	EXPECT_EQ(3, _system.screen[6]);
	EXPECT_EQ(9, vm->_screenBuf[5]);
	EXPECT_EQ(0, vm->_screenBuf[6]);
	EXPECT_EQ(100, _system.palette[4]);
	EXPECT_EQ(100, vm->_currentPalette[4]);
	// The same colours again: nothing uploaded.
	vm->_paletteState = 1;
	_system.log.clear();
	vm->updateScreen();
	for (const std::string &l : _system.log)
		EXPECT_EQ(std::string::npos, l.find("setPalette"));
	// The second frame is the background left by the first update, as nothing was drawn in
	// between.
	EXPECT_EQ(9, _system.screen[5]);
}

// A frame equal to the one the platform shows is not handed over again; one that differs in
// a pixel is, and so is any frame after rows were cleared on the platform's screen.
TEST_F(DrawTest, FramesReachThePlatformWhenItsScreenDiffers) {
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4Bit)});
	// Drawn through the buffer the engine hands out, as its drawing code does: taking it
	// marks the whole screen written.
	auto compose = [&](byte seed) {
		byte *screen = vm->frontBuffer();
		for (int i = 0; i < 64000; i++)
			screen[i] = (byte)(i * 7 + seed);
	};
	auto shows = [&](byte seed) {
		for (int i = 0; i < 64000; i++)
			if (_system.screen[i] != (byte)(i * 7 + seed))
				return false;
		return true;
	};
	// A constant background makes it visible that the buffer was refilled after each update, since
	// the composed pattern is replaced by 4.
	memset(vm->_backBuf, 4, 64000);
	compose(1);
	vm->updateScreen();
	EXPECT_TRUE(shows(1));
	for (int i = 0; i < 64000; i += 997)
		ASSERT_EQ(4, vm->_screenBuf[i]) << "the next frame starts from the background";
	// Rows cleared on the platform's screen: the same frame again is handed over.
	vm->clearTopRows(20);
	// The frame has to be composed again because the last update overwrote the buffer with the
	// background.
	compose(1);
	vm->updateScreen();
	EXPECT_TRUE(shows(1));
	compose(1);
	// Changes a single pixel, from 250 to 5, in a frame that otherwise equals the one shown.
	vm->frontBuffer()[31999] ^= 0xFF;
	vm->updateScreen();
	EXPECT_EQ((byte)(31999 * 7 + 1) ^ 0xFF, _system.screen[31999]);
	compose(2);
	vm->updateScreen();
	EXPECT_TRUE(shows(2));
}

TEST_F(DrawTest, SlowFadeIn) {
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4Bit)});
	for (int i = 0; i < 256; i++)
		vm->_displayPalette[i * 4] = (byte)(i == 255 ? 254 : i);
	vm->_vgaWindowNum = 0;
	vm->startSlowFadeIn();
	// The low bits hold the number of palette bytes to fade and 0x8000 is set on top of them. The
	// fast fade-in further down leaves a count without that bit.
	EXPECT_EQ(0x8000 | 768, vm->_fadeInCount);
	const uint32 start = _system.millis;
	// The whole fade runs inside this one call, which leaves the count at 0. The fixture's clock
	// must have moved on by at least 64 steps of 5 milliseconds.
	vm->updateScreen();
	EXPECT_EQ(0, vm->_fadeInCount);
	EXPECT_GE(_system.millis - start, 64u * 5);
	// The fade covers the first 768 bytes of the 4-byte entries: colours 0 to 191.
	for (int t : {0, 3, 4, 100, 191})
		EXPECT_EQ(4 * ((t + 1) / 4), _system.palette[t * 4]) << t;
	EXPECT_EQ(200, _system.palette[200 * 4]);
}

TEST_F(DrawTest, Fades) {
	byte entry[8] = {5, 200, 8, 77, 0, 0, 0, 0};
	// Each of the three colour parts loses 8 and stops at 0, so 5 does not wrap round. The fourth
	// byte of the entry is no colour and keeps its 77.
	Simon::SimonEngine::darkenPalette(entry, 1);
	EXPECT_EQ(0, entry[0]);
	EXPECT_EQ(192, entry[1]);
	EXPECT_EQ(0, entry[2]);
	EXPECT_EQ(77, entry[3]);

	Simon::SimonEngine *vm = images(kRowSimon2Talkie, {ramp(kImage4Bit)});
	for (int i = 0; i < 1024; i++)
		vm->_currentPalette[i] = 200;
	// In Simon 2 this fade leaves part of the palette lit: colours 32 and 200 keep their value
	// while colours 0 and 210 go dark.
	vm->fadePaletteOut();
	EXPECT_EQ(0, vm->_displayPalette[0]);
	EXPECT_EQ(200, vm->_displayPalette[32 * 4]);
	EXPECT_EQ(200, vm->_displayPalette[200 * 4]);
	EXPECT_EQ(0, vm->_displayPalette[210 * 4]);

	// A second fast fade-out neither fades nor clears; Simon 2 still loads its next tune.
	for (int i = 0; i < 1024; i++)
		vm->_currentPalette[i] = 200;
	vm->_screenBuf[10] = 5;
	vm->fastFadeOut();
	EXPECT_EQ(1, vm->_fadedOut);
	EXPECT_EQ(0, vm->_screenBuf[10]);
	// The pixel is set again and the clock noted, so the second call can be seen neither to clear
	// the buffer nor to spend time on fading.
	vm->_screenBuf[10] = 5;
	vm->_nextMusicToPlay = -1;
	const uint32 before = _system.millis;
	vm->fastFadeOut();
	EXPECT_EQ(before, _system.millis);
	EXPECT_EQ(5, vm->_screenBuf[10]);
	vm->startFastFadeIn();
	// Starting a fade-in resets the mark that made the second fade-out do nothing.
	EXPECT_EQ(0, vm->_fadedOut);
	EXPECT_EQ(208, vm->_fadeInCount);
}

TEST_F(DrawTest, RectangleCopiesAreClipped) {
	Simon::SimonEngine *vm = images(kRowDosCd, {ramp(kImage4Bit)});
	// This is the last of the 64000 pixels. The copy starts at 300, 190 and reaches past both
	// edges, so the cut must still include the corner.
	vm->_backBuf[199 * 320 + 319] = 4;
	vm->copyBackToScreen(300, 190, 500, 500);
	EXPECT_EQ(4, vm->_screenBuf[199 * 320 + 319]);
	// These calls have negative or far too large arguments and no expectations. They only have to
	// stay inside the buffers.
	vm->copyScreenToBack(-50, -50, 60, 60);
	vm->restoreBackBufRect(1000, 1000, -5, -5);
	vm->clearTopRows(500);
	vm->copyScreenToFront(900);
}

} // End of anonymous namespace

namespace {

// Frames made of every kind of write the engine makes to its buffers between two screen
// updates: images in their forms over a background, text-like writes to the background,
// rectangle copies both ways, cleared rows and the same frame again. Each picture handed to
// the platform and the buffer the next frame starts from are pinned by a digest.
struct FramePin {
	const char *name;
	int row;
	uint64_t digest;
};

// The digests stand for the exact pixels of every frame. When the pictures are meant to change,
// the values printed by the failing test replace these.
const FramePin kFramePins[] = {
    {"Simon1", kRowDosCd, 0x57269958079ab045ULL},
    {"Simon2", kRowSimon2Talkie, 0x1ee73428ae47f885ULL},
};

class FramesOfWrites : public DrawTest, public testing::WithParamInterface<FramePin> {};

TEST_P(FramesOfWrites, PicturesAndTheNextFrameStart) {
	Simon::SimonEngine *vm = images(GetParam().row, {ramp(kImage4Bit, 32, 20), ramp(kImage4BitCompressed, 32, 30),
	                                                 ramp(kImage8Bit, 16, 12)});
	vm->_vgaWindowTable[4] = {0, 0, 20, 200};
	// One digest runs through all the frames, so a mismatch tells that some frame differs but not
	// which one.
	uint64_t h = TestSupport::PlayDigest::kBasis;
	auto fold = [&](const byte *p, size_t n) {
		for (size_t i = 0; i < n; i++)
			h = TestSupport::PlayDigest::fold(h, p[i]);
	};
	// After the update the platform holds the finished picture, while the screen buffer already
	// holds the start of the next one. Both go into the digest.
	auto show = [&]() {
		vm->updateScreen();
		fold(_system.screen.data(), _system.screen.size());
		fold(vm->_screenBuf, 64000);
	};
	// Paints five neighbouring colours in blocks 16 pixels wide that shift with each row. A
	// background pixel copied to the wrong place is therefore likely to show.
	auto background = [&](int top, int rows, byte colour) {
		byte *back = vm->backBuffer();
		for (int y = top; y < top + rows; y++)
			for (int x = 0; x < 320; x++)
				back[y * 320 + x] = (byte)(colour + (x / 16 + y) % 5);
	};
	// The order matters, since each frame starts from the buffers the one before left. The empty
	// frames show what remains when nothing is drawn.
	const std::vector<std::function<void()>> frames = {
	    [&]() { background(0, 200, 0x30); },
	    [&]() { draw(vm, 1, 2, 3, 40, 0); },
	    [&]() { draw(vm, 1, 2, 3, 40, 0); },
	    [&]() {},
	    [&]() { draw(vm, 1, 2, 4, 42, 0); draw(vm, 2, 5, 10, 100, 0); },
	    [&]() { draw(vm, 2, 5, 10, 100, 0x20); draw(vm, 1, 3, 30, 190, 2); },
	    [&]() { draw(vm, 1, 2, 4, -5, 1); draw(vm, 2, 1, 38, 170, 1); },
	    [&]() { background(120, 9, 0x50); draw(vm, 2, 5, 10, 100, 0); },
	    [&]() { draw(vm, 3, 0xC, 2, 60, 0); vm->copyBackToScreen(80, 46, 128, 48); },
	    [&]() { draw(vm, 1, 4, 12, 70, 0); vm->copyScreenToBack(176, 61, 144, 73); },
	    [&]() { vm->restoreBackBufRect(90, 200, 10, 20); },
	    [&]() { draw(vm, 1, 4, 12, 70, 0); vm->clearScreenBufRows(50); },
	    [&]() { vm->clearTopRows(30); },
	    [&]() { vm->clearTopRows(30); draw(vm, 2, 6, 0, 0, 0); },
	    [&]() {
		    // In Simon 2 this draw lands in the background and so stays visible in later frames.
		    // The flag is cleared again so that it covers this draw alone.
		    vm->setGameFlag(171, true);
		    draw(vm, 1, 7, 20, 150, 0x04);
		    vm->setGameFlag(171, false);
	    },
	    [&]() { draw(vm, 1, 7, 20, 150, 0); },
	    [&]() {},
	};
	for (const std::function<void()> &frame : frames) {
		frame();
		show();
	}
	if (h != GetParam().digest)
		std::printf("%s: 0x%llxULL\n", GetParam().name, (unsigned long long)h);
	EXPECT_EQ(GetParam().digest, h);
}

INSTANTIATE_TEST_SUITE_P(Games, FramesOfWrites, testing::ValuesIn(kFramePins),
                         [](const testing::TestParamInfo<FramePin> &info) { return std::string(info.param.name); });

} // End of anonymous namespace

namespace {

// Ticks over sprites, with each thing their drawing depends on changed between them. A tick
// over sprites that did not change shows the frame it showed before without drawing it
// again; each change must show in the ticks after it as in ticks that draw everything.
struct TickChange {
	const char *name;
	std::function<void(Simon::SimonEngine *)> apply;
};

class TicksOverSprites : public DrawTest, public testing::WithParamInterface<int> {
protected:
	// What is recorded after a tick. Besides the picture it holds the engine state that drawing
	// sprites leaves behind, which has to come out the same when the drawing is skipped.
	struct Seen {
		std::vector<byte> picture;
		uint16 spriteId, windowNum;
		uint8 paletteState;
	};

	void start() {
		// Each run gets a new engine, so two runs of the same changes start from equal state and
		// can be compared.
		_vm = images(GetParam(), {ramp(kImage4Bit, 32, 20), ramp(kImage4BitCompressed, 32, 30), ramp(kImage8Bit, 16, 12)});
		_vm->_vgaWindowTable[4] = {0, 0, 20, 200};
		_images = _imageFile;
		point(_images);
		byte *back = _vm->backBuffer();
		// Shadow colours above row 100.
		for (int i = 0; i < 64000; i++)
			back[i] = (byte)((i < 100 * 320 ? 0x20 : 0x30) + (i / 320 + i % 320 / 16) % 5);
		sprite(0, 10, 1, 2, 3, 40, 0);
		sprite(1, 11, 2, 5, 10, 90, 0);
	}
	// The tick finds a sprite's images through the entry of its zone, so this is how a test swaps
	// them. The entry keeps a bare pointer, and the string must not be resized or freed while it
	// is in use.
	void point(std::string &file) {
		Simon::VgaZoneEntry &z = _vm->_vgaBufferPointers[1];
		z.imageFile = (byte *)&file[0];
		z.imageSize = (uint32)file.size();
	}
	void sprite(int slot, int id, int image, int palette, int x, int y, int flags) {
		Simon::VgaSpriteSlot &s = _vm->_spriteList[slot];
		// The id must not be 0, as that marks a slot without a sprite; the list of changes removes
		// a sprite that way.
		s.id = (uint16)id;
		s.zone = 1;
		s.image = (uint16)image;
		s.palette = (uint16)palette;
		s.x = (int16)x;
		s.y = (int16)y;
		s.flags = (uint16)flags;
		s.windowNum = 4;
	}
	// Three ticks after each change: the pictures and what the drawing leaves behind.
	std::vector<Seen> play(const std::vector<TickChange> &changes, bool drawEveryTick = false) {
		start();
		std::vector<Seen> seen;
		auto tick = [&]() {
			// Discards the kept frame before the tick, which makes the engine draw every sprite
			// again.
			if (drawEveryTick)
				_vm->_composed.valid = false;
			_vm->vgaFrameTick();
			seen.push_back({_system.screen, _vm->_vgaSpriteId, _vm->_vgaWindowNum, _vm->_paletteState});
		};
		// One tick before any change gives the engine a frame to keep. The result therefore holds
		// 1 + 3 * n entries for n changes.
		tick();
		for (const TickChange &c : changes) {
			c.apply(_vm);
			// The first tick after a change has to draw it. The next two see nothing new and can
			// show the kept frame, which must still be the right one.
			for (int i = 0; i < 3; i++)
				tick();
		}
		return seen;
	}

	// Each thing a tick's drawing depends on, changed in turn.
	std::vector<TickChange> tickChanges() {
		// The changes add up, because each works on what the earlier ones left, so moving or
		// removing an entry alters all later pictures. The lambdas that capture reach the
		// fixture's own strings through this, and the list must not outlive the fixture.
		return {
		    {"nothing", [](Simon::SimonEngine *) {}},
		    {"a sprite moved", [](Simon::SimonEngine *vm) { vm->_spriteList[0].x++; }},
		    {"a sprite moved down", [](Simon::SimonEngine *vm) { vm->_spriteList[0].y += 3; }},
		    {"another image", [](Simon::SimonEngine *vm) { vm->_spriteList[1].image = 1; }},
		    {"another palette", [](Simon::SimonEngine *vm) { vm->_spriteList[1].palette = 7; }},
		    {"opaque", [](Simon::SimonEngine *vm) { vm->_spriteList[1].flags = 2; }},
		    {"a mask of the background over a sprite", [](Simon::SimonEngine *vm) {
			 // The first sprite has moved to 4, 43 by now. Placing the second at 3, 40 lays the
			 // mask over it, so background pixels show through the first sprite.
			 vm->_spriteList[0].palette = 3;
			 vm->_spriteList[1].flags = 0x20;
			 vm->_spriteList[1].x = 3;
			 vm->_spriteList[1].y = 40;
		     }},
		    {"the mask over shadow only", [](Simon::SimonEngine *vm) { vm->setGameFlag(88, true); }},
		    {"drawn plainly again", [](Simon::SimonEngine *vm) {
			 vm->_spriteList[1].flags = 0;
			 vm->_spriteList[1].x = 10;
			 vm->_spriteList[1].y = 90;
			 vm->setGameFlag(88, false);
		     }},
		    {"shifted by a variable", [](Simon::SimonEngine *vm) {
			 // The shift is kept in a variable, not in the sprite slot. The next change alters
			 // only that variable, so comparing slots alone would miss it.
			 vm->_variableArray[252] = 5;
			 vm->_spriteList[1].image = 2;
			 vm->_spriteList[1].flags = 0x40;
		     }},
		    {"the shift changed", [](Simon::SimonEngine *vm) { vm->_variableArray[252] = 9; }},
		    {"not shifted", [](Simon::SimonEngine *vm) { vm->_spriteList[1].flags = 0; }},
		    {"mirrored", [](Simon::SimonEngine *vm) { vm->_spriteList[0].flags = 1; }},
		    {"not mirrored", [](Simon::SimonEngine *vm) { vm->_spriteList[0].flags = 0; }},
		    {"a sprite more", [](Simon::SimonEngine *vm) {
			 Simon::VgaSpriteSlot &s = vm->_spriteList[2];
			 // Copies the first slot whole, then gives the copy its own id and a lower position.
			 s = vm->_spriteList[0];
			 s.id = 12;
			 s.y = 150;
			 s.flags = 0;
		     }},
		    {"a sprite fewer", [](Simon::SimonEngine *vm) { vm->_spriteList[2].id = 0; }},
		    {"an image from a variable", [](Simon::SimonEngine *vm) {
			 vm->_variableArray[20] = 2;
			 // The cast stores 65516, which read as a signed 16-bit number is -20 and so names
			 // variable 20. The following change swaps the image through the variable while the
			 // slot stays the same.
			 vm->_spriteList[0].image = (uint16)-20;
		     }},
		    {"the variable changed", [](Simon::SimonEngine *vm) { vm->_variableArray[20] = 1; }},
		    {"an image of its own", [](Simon::SimonEngine *vm) { vm->_spriteList[0].image = 1; }},
		    {"the window cut short", [](Simon::SimonEngine *vm) { vm->_vgaWindowTable[4].height = 100; }},
		    {"the window moved", [](Simon::SimonEngine *vm) { vm->_vgaWindowTable[4].y = 7; }},
		    {"another window", [](Simon::SimonEngine *vm) {
			 vm->_vgaWindowTable[5] = {2, 10, 10, 60};
			 vm->_spriteList[0].windowNum = 5;
		     }},
		    {"another table", [](Simon::SimonEngine *vm) { vm->_currentTable = 2926; }},
		    {"eight-bit pictures", [](Simon::SimonEngine *vm) {
			 vm->_spriteList[1].image = 3;
			 vm->_spriteList[1].palette = 12;
		     }},
		    {"four-bit again", [](Simon::SimonEngine *vm) {
			 vm->_spriteList[1].image = 2;
			 vm->_spriteList[1].palette = 5;
		     }},
		    {"a sprite that may go on the background", [](Simon::SimonEngine *vm) { vm->_spriteList[1].flags = 0x04; }},
		    {"drawn on the background", [](Simon::SimonEngine *vm) { vm->setGameFlag(171, true); }},
		    {"on the screen again", [](Simon::SimonEngine *vm) {
			 vm->setGameFlag(171, false);
			 vm->_spriteList[1].flags = 0;
		     }},
		    {"the background written", [](Simon::SimonEngine *vm) { vm->backBuffer()[100 * 320 + 90] = 7; }},
		    {"a script drew on the screen", [](Simon::SimonEngine *vm) { vm->frontBuffer()[120 * 320 + 200] = 9; }},
		    {"the pictures replaced", [&](Simon::SimonEngine *) {
			 // The new images have the same size but another address, and the bytes from 40 on are
			 // altered. The first 40 bytes stay as they were.
			 _otherImages = _images;
			 for (size_t i = 40; i < _otherImages.size(); i++)
				 _otherImages[i] = (char)(_otherImages[i] ^ 0x11);
			 point(_otherImages);
		     }},
		    {"another zone", [](Simon::SimonEngine *vm) {
			 // Zone 2 gets the very same image data, so only the zone number in the slot changes
			 // and the picture should not.
			 vm->_vgaBufferPointers[2] = vm->_vgaBufferPointers[1];
			 vm->_spriteList[0].zone = 2;
		     }},
		    {"pictures loaded where the old lay", [&](Simon::SimonEngine *vm) {
			 // The bytes change in place, while the zone entry keeps its address and size. The
			 // allocation is the only sign the engine gets that the picture memory was used anew.
			 vm->allocVgaBuffer(16);
			 for (size_t i = 40; i < _otherImages.size(); i++)
				 _otherImages[i] = (char)(_otherImages[i] ^ 0x22);
		     }},
		    {"a script set its window and sprite", [](Simon::SimonEngine *vm) {
			 // A tick that draws overwrites both values. A tick that shows the kept frame must
			 // leave the same values instead of these two.
			 vm->_vgaWindowNum = 9;
			 vm->_vgaSpriteId = 99;
		     }},
		    {"a palette loaded", [](Simon::SimonEngine *vm) { vm->_paletteState = 2; }},
		    {"drawn on the front buffer", [](Simon::SimonEngine *vm) { vm->_frontBufferDrawing = 1; }},
		    {"on the screen buffer again", [](Simon::SimonEngine *vm) { vm->_frontBufferDrawing = 0; }},
		    {"a copy over the sprites", [](Simon::SimonEngine *vm) {
			 vm->_regionCopyRequest = 1;
			 vm->_spriteList[1].y = 60;
		     }},
		    {"no copy", [](Simon::SimonEngine *vm) { vm->_regionCopyRequest = 0; }},
		    {"a copy of the screen to the background", [](Simon::SimonEngine *vm) { vm->_regionCopyRequest = 2; }},
		    {"the platform's rows cleared", [](Simon::SimonEngine *vm) { vm->clearTopRows(30); }},
		    {"the pointer hidden", [](Simon::SimonEngine *vm) { vm->_mouseHideCount = 1; }},
		    {"nothing after all", [](Simon::SimonEngine *vm) { vm->_mouseHideCount = 0; }},
		};
	}

	// Points to the engine of the latest start(); each new run replaces it.
	Simon::SimonEngine *_vm = nullptr;
	std::string _images, _otherImages;
};

// The pictures of those ticks, and what their drawing leaves, pinned by a digest.
TEST_P(TicksOverSprites, PicturesPinned) {
	uint64_t h = TestSupport::PlayDigest::kBasis;
	for (const Seen &s : play(tickChanges())) {
		for (byte b : s.picture)
			h = TestSupport::PlayDigest::fold(h, b);
		// The state values are folded after the pixels of their tick, so a tick that shows the
		// right picture but leaves other state behind still changes the digest.
		for (int v : {(int)s.spriteId, (int)s.windowNum, (int)s.paletteState})
			h = TestSupport::PlayDigest::fold(h, (uint32_t)v);
	}
	const uint64_t want = GetParam() == kRowDosCd ? 0x856fead241fa547aULL : 0x4e606df5ba21083eULL;
	if (h != want)
		std::printf("%d: 0x%llxULL\n", GetParam(), (unsigned long long)h);
	EXPECT_EQ(want, h);
}

TEST_P(TicksOverSprites, ShowWhatDrawingEverythingShows) {
	const std::vector<TickChange> changes = tickChanges();
	const std::vector<Seen> kept = play(changes);
	// The second run discards the kept frame before each tick and serves as the reference. The
	// records are copies, so those of the first run stay valid after its engine is replaced.
	const std::vector<Seen> drawn = play(changes, true);
	ASSERT_EQ(drawn.size(), kept.size());
	for (size_t i = 0; i < kept.size(); i++) {
		// Entry 0 is the tick before any change. Entries 1 to 3 belong to the first change and 4
		// to 6 to the second: for entry 5, (5 - 1) / 3 = 1 names the change and (5 - 1) % 3 = 1
		// the tick.
		SCOPED_TRACE(i == 0 ? "the first tick" : changes[(i - 1) / 3].name);
		// Compared as a truth value, so a failure does not print two whole pictures.
		EXPECT_TRUE(kept[i].picture == drawn[i].picture) << "tick " << (i - 1) % 3;
		EXPECT_EQ(drawn[i].spriteId, kept[i].spriteId);
		EXPECT_EQ(drawn[i].windowNum, kept[i].windowNum);
		EXPECT_EQ(drawn[i].paletteState, kept[i].paletteState);
	}
}

INSTANTIATE_TEST_SUITE_P(Games, TicksOverSprites, testing::Values(kRowDosCd, kRowSimon2Talkie),
                         [](const testing::TestParamInfo<int> &info) { return info.param == kRowDosCd ? "Simon1" : "Simon2"; });

} // End of anonymous namespace
