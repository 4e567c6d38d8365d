// Cursors: the built-in cursors of versions 1 to 5 and their colour animation, the default
// cursors of version 6 and HE 90, cursors grabbed from the screen, from object images and
// from BOMP images, and Loom's cursors made from font characters.
#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/util.h"
#include "scumm/bomp.h"
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v5.h"

#include <cassert>
#include <cstring>

namespace Scumm {

namespace {

// Builds mouse cursors as 8-bit images and hands them to the backend. A new picture goes into
// _cursorPixels, packed at _cursor.width bytes per row, together with its size, and updateCursor()
// then passes pixels, size and hotspot on, so the hotspot has to be set before that call. Colour
// 255 is transparent except on the NES. Pictures taken from the screen, from object images or from
// BOMP data clear _cursor.animated, which makes animateCursor() leave them alone. The numbered
// cursors of ScummEngine_v5 are instead redrawn from changeable bitmaps, with a new colour on
// every second animation call.
const uint16 kBuiltinCursors[4][16] = {
    // cross-hair
    {0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x0000, 0x7E3F, 0x0000, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080,
     0x0080, 0x0000},
    // hourglass
    {0x0000, 0x7FFE, 0x6006, 0x300C, 0x1818, 0x0C30, 0x0660, 0x03C0, 0x0660, 0x0C30, 0x1998, 0x33CC, 0x67E6, 0x7FFE,
     0x0000, 0x0000},
    // arrow
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x78C0, 0x7C00, 0x4600, 0x0600, 0x0300,
     0x0300, 0x0180},
    // hand
    {0x1E00, 0x1200, 0x1200, 0x1200, 0x1200, 0x13FF, 0x1249, 0x1249, 0xF249, 0x9001, 0x9001, 0x9001, 0x8001, 0x8001,
     0x8001, 0xFFFF}};
// One x, y pair for each bitmap above, in the same order: the arrow, number 2, has its pair at
// entries 4 and 5, which is (1, 1).
const byte kBuiltinCursorHotspots[8] = {8, 7, 8, 7, 1, 1, 5, 0};

// Indexed by the animation step 0 to 3, not by the cursor number; version 1 has its own row of
// colours.
const byte kV1CursorColors[4] = {1, 1, 12, 11};
const byte kCursorColors[4] = {15, 15, 7, 8};

// One word per line, with bit 31 as the leftmost pixel: 0x38000000 sets columns 2, 3 and 4.
const uint32 kHE90Arrow[22] = {0x00000000, 0x38000000, 0x7E000000, 0x5F800000, 0x5FE00000, 0x2FF80000,
                               0x27FE0000, 0x17FF8000, 0x13FFE000, 0x09FFF000, 0x09FFF800, 0x04FFF800,
                               0x047FF000, 0x027FE000, 0x023FF000, 0x011FF800, 0x0111FC00, 0x0080FC00,
                               0x00840C00, 0x004A0800, 0x00311000, 0x0000E000};

} // End of anonymous namespace

void ScummEngine::updateCursor() {
	// An NES cursor takes its colours from the game palette, so no fixed key fits it. The last
	// pixel of the 8 x 8 image, at index 63, names the transparent colour instead.
	const byte key = _gamePlatform == Common::kPlatformNES ? _cursorPixels[63] : 255;
	// HE 7.0 games only hand their cursors over at twice the size.
	const int scale = _heversion == 70 ? 2 : 1;
	_system->setMouseCursor(_cursorPixels, _cursor.width, _cursor.height, _cursor.hotX, _cursor.hotY, key, scale);
}

// Overwrites matching pixels with 255 for good; a second call with another colour adds to the
// first. The new key colour lasts until the next picture replaces the pixels.
void ScummEngine::setCursorTransparency(int color) {
	const int size = _cursor.width * _cursor.height;
	for (int i = 0; i < size && i < kCursorPixels; i++)
		if (_cursorPixels[i] == color)
			_cursorPixels[i] = 255;
	updateCursor();
}

// Here y is a screen line that selects the band, while x counts from the start of the band's pixel
// buffer. With x = -2 the first two columns lie outside and stay 255.
void ScummEngine::grabCursor(int x, int y, int w, int h) {
	VirtScreen *vs = findVirtScreen(y);
	if (!vs) {
		debug(0, "grabCursor: invalid Y %d", y);
		return;
	}
	w = MAX(w, 0);
	h = MAX(h, 0);
	if (w * h > kCursorPixels)
		error("grabCursor: grabbed cursor too big");
	// Only what lies inside the band is read; the rest of the cursor is transparent.
	const int top = y - vs->topLine;
	byte grabbed[kCursorPixels];
	memset(grabbed, 255, sizeof(grabbed));
	for (int row = 0; row < h; row++) {
		const int sy = top + row;
		if (sy < 0 || sy >= vs->h)
			continue;
		for (int col = 0; col < w; col++) {
			const int sx = x + col;
			if (sx >= 0 && sx < vs->pitch)
				grabbed[row * w + col] = ((const byte *)vs->pixels)[sy * vs->pitch + sx];
		}
	}
	grabCursor(grabbed, w, h, w);
}

// Copies row by row because the source may be wider than the cursor: pitch is the source's row
// length, while the stored rows are packed at w bytes. The hotspot is left as it is, so callers
// set it beforehand.
void ScummEngine::grabCursor(const byte *buffer, int w, int h, int pitch) {
	w = MAX(w, 0);
	h = MAX(h, 0);
	if (w * h > kCursorPixels)
		error("grabCursor: grabbed cursor too big");
	_cursor.width = w;
	_cursor.height = h;
	_cursor.animated = 0;
	for (int row = 0; row < h; row++)
		memcpy(_cursorPixels + row * w, buffer + row * pitch, w);
	updateCursor();
}

// The games without cursor resources start with the engine's own arrow: they never ask
// for a numbered cursor, and nothing else of theirs draws one.
void ScummEngine::setBuiltinHECursor() {
	setDefaultCursor();
}

void ScummEngine::setDefaultCursor() {
	if (_version < 6)
		return;
	if (_heversion >= 90) {
		// The bitmap has 22 lines but the cursor 32, so the last ten lines rely on this fill to be
		// transparent.
		memset(_cursorPixels, 255, kCursorPixels);
		setCursorHotspot(2, 2);
		_cursor.width = _cursor.height = 32;
		for (int row = 0; row < 22; row++)
			for (int col = 0; col < 32; col++)
				if (kHE90Arrow[row] & (0x80000000u >> col))
					_cursorPixels[row * 32 + col] = 254;
		// Two entries of four bytes each, starting at colour 254: the arrow's 254 becomes white,
		// and 255 remains the key. Without the feature the arrow is shown in whatever the game
		// palette holds at 254.
		if (_system->hasFeature(OSystem::kFeatureCursorPalette)) {
			static const byte palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
			_system->setCursorPalette(palette, 254, 2);
		}
		updateCursor();
		return;
	}
	// A cross of colour 15 edged with 0, 16 x 13.
	byte image[16 * 13];
	// Column 15 is never drawn below and stays transparent, which leaves a cross 15 pixels wide
	// with its centre at (7, 6).
	memset(image, 255, sizeof(image));
	for (int y = 0; y < 13; y++) {
		if (y == 5 || y == 7) {
			for (int x = 0; x < 15; x++)
				image[y * 16 + x] = 0;
		} else if (y != 6) {
			image[y * 16 + 6] = image[y * 16 + 8] = 0;
		}
	}
	// The strokes of 15 come after the edges of 0, because the edge lines at y = 5 and y = 7 also
	// run through column 7 and would cut the upright stroke.
	for (int x = 0; x < 15; x++)
		image[6 * 16 + x] = 15;
	for (int y = 0; y < 13; y++)
		image[y * 16 + 7] = 15;
	setCursorHotspot(7, 6);
	grabCursor(image, 16, 13, 16);
}

// Gets hotspot and size from the object's headers, then draws either a BOMP image or a strip
// image. If the object, its image header or the image is not found, the present picture stays.
void ScummEngine::setCursorFromImg(uint img, uint room, uint imgindex) {
	if (room == (uint)-1)
		room = getObjectRoom(img);
	FindObjectInRoom fo = {};
	if (!findObjectInRoom(&fo, kFindObjectCode | kFindObjectImage | kFindObjectLocal, img, room) || !fo.obim)
		return;
	const byte *imhd = findResource(makeTag('I', 'M', 'H', 'D'), fo.obim);
	if (!imhd)
		return;
	imhd += _resourceHeaderSize;
	int w, h;
	if (_version == 8) {
		setCursorHotspot(READ_LE_UINT32(imhd + 72), READ_LE_UINT32(imhd + 76));
		// Sizes are passed on in units of 8 pixels, so a remainder is dropped: a width of 20 gives
		// 2 units, a cursor 16 pixels wide.
		w = READ_LE_UINT32(imhd + 56) / 8;
		h = READ_LE_UINT32(imhd + 60) / 8;
	} else if (_version == 7) {
		setCursorHotspot(READ_LE_UINT16(imhd + 22), READ_LE_UINT16(imhd + 24));
		w = READ_LE_UINT16(imhd + 12) / 8;
		h = READ_LE_UINT16(imhd + 14) / 8;
	} else {
		// HE games keep the hotspot that is already set.
		if (!_heversion)
			setCursorHotspot(READ_LE_UINT16(imhd + 18), READ_LE_UINT16(imhd + 20));
		// The object search hands over the code header's payload.
		if (!fo.cdhd)
			return;
		w = READ_LE_UINT16(fo.cdhd + 6) / 8;
		h = READ_LE_UINT16(fo.cdhd + 8) / 8;
	}
	const byte *image = getObjectImage(fo.obim, imgindex);
	if (!image)
		return;
	const byte *bomp;
	if (_version == 8) {
		bomp = image;
	} else {
		if (READ_BE_UINT32(image + 4) > kCursorPixels)
			error("setCursorFromImg: Cursor image too large");
		bomp = findResource(makeTag('B', 'O', 'M', 'P'), image);
	}
	if (bomp)
		useBompCursor(bomp, w, h);
	else
		cursorFromObjectImage(image, w, h);
}

// Both w and h count units of 8 pixels: 2 and 2 give a 16 x 16 cursor.
void ScummEngine::useBompCursor(const byte *im, int w, int h) {
	w *= 8;
	h *= 8;
	if (w <= 0 || h <= 0 || w * h > kCursorPixels)
		error("useBompCursor: cursor too big (%d)", w * h);
	_cursor.width = w;
	_cursor.height = h;
	_cursor.animated = 0;
	const byte *start;
	uint32 size;
	// If the resource block around the image can be found, its end bounds the decoder. Otherwise a
	// null end is passed.
	const byte *end = res.findBlock(im, start, size) ? start + size : nullptr;
	// The pixel data follow a header of 16 bytes in version 8 and 18 bytes in the others. A block
	// that ends before the data gives a fully transparent cursor.
	const byte *data = im + (_version == 8 ? 16 : 18);
	if (end && data >= end)
		memset(_cursorPixels, 255, w * h);
	else
		decompressBomp(_cursorPixels, data, w, h, end);
	updateCursor();
}

void ScummEngine::cursorFromObjectImage(const byte *im, int w, int h) {
	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	const int width = 8 * w, height = 8 * h;
	if (width <= 0 || height <= 0 || width * height > kCursorPixels || width > vs->w || height > vs->h)
		error("cursorFromObjectImage: cursor of %d x %d does not fit", width, height);
	// Drawn over the band's top left corner, grabbed, and the corner put back.
	byte saved[kCursorPixels];
	for (int row = 0; row < height; row++)
		memcpy(saved + row * width, vs->getPixels(0, row), width);
	// Pixels that the image does not draw keep this 255 and so become transparent in the cursor.
	drawBox(0, 0, width - 1, height - 1, 255);
	// Both settings are changed for this one drawing and put back straight after it, since all
	// later drawing in the band depends on them.
	const bool doubleBuffered = vs->doubleBuffered;
	const bool zPlanesOff = gdi._zPlanesOff;
	vs->doubleBuffered = false;
	gdi._zPlanesOff = true;
	gdi.drawBitmap(im, vs, _firstVisibleStrip, 0, width, height, 0, w, 0);
	vs->doubleBuffered = doubleBuffered;
	gdi._zPlanesOff = zPlanesOff;
	byte grabbed[kCursorPixels];
	for (int row = 0; row < height; row++)
		memcpy(grabbed + row * width, vs->getPixels(0, row), width);
	grabCursor(grabbed, width, height, width);
	for (int row = 0; row < height; row++)
		memcpy(vs->getPixels(0, row), saved + row * width, width);
}

// ---- versions 1 to 5 ----

void ScummEngine_v5::initBuiltinCursors() {
	// Works on copies, because Loom replaces bitmaps and hotspots while it runs.
	memset(_builtinCursorImages, 0, sizeof(_builtinCursorImages));
	for (int i = 0; i < 4; i++)
		memcpy(_builtinCursorImages[i], kBuiltinCursors[i], sizeof(kBuiltinCursors[i]));
	memcpy(_builtinCursorHotspots, kBuiltinCursorHotspots, sizeof(_builtinCursorHotspots));
}

// Draws on even steps only, so each colour lasts two calls: steps 0, 2, 4 and 6 show colours 0 to
// 3, and step 8 starts again at 0.
void ScummEngine_v5::animateCursor() {
	if (!_cursor.animated)
		return;
	if (!(_cursor.animationStep & 1))
		showBuiltinCursor((_cursor.animationStep >> 1) & 3);
	_cursor.animationStep++;
}

// Here idx picks only the colour, while _currentCursor picks the shape in versions 3 to 5. Size
// and hotspot must be set before the first plot() call, which uses both to place and clip a point.
void ScummEngine_v5::showBuiltinCursor(int idx) {
	memset(_cursorPixels, 255, kCursorPixels);
	idx &= 3;
	const byte color = _version == 1 ? kV1CursorColors[idx] : kCursorColors[idx];
	auto plot = [&](int x, int y) {
		x += _cursor.hotX;
		y += _cursor.hotY;
		if (x >= 0 && y >= 0 && x < _cursor.width && y < _cursor.height)
			_cursorPixels[y * _cursor.width + x] = color;
	};
	// Draws a point in all four quadrants around the hotspot. A zero coordinate just hits the same
	// pixel twice.
	auto plotMirrored = [&](int x, int y) {
		plot(x, y);
		plot(-x, y);
		plot(x, -y);
		plot(-x, -y);
	};

	if (_gamePlatform == Common::kPlatformNES) {
		_cursor.width = _cursor.height = 8;
		setCursorHotspot(0, 0);
		const byte *tile = _nesPatternTable[0] + 16 * 250;
		for (int i = 0; i < 8 && tile; i++) {
			// Each pixel joins one bit from either plane, the planes being 8 bytes apart: 0x80 in
			// both gives 3 for the leftmost pixel and 0 for the rest. Step 3 uses palette entries
			// 4 to 7 instead of 0 to 3.
			const byte c0 = tile[i], c1 = tile[i + 8];
			for (int j = 0; j < 8; j++)
				_cursorPixels[i * 8 + j] =
				    _nesPalette[1][(((c0 >> (7 - j)) & 1) | (((c1 >> (7 - j)) & 1) << 1)) | (idx == 3 ? 4 : 0)];
		}
	} else if (_version <= 2 && _gamePlatform == Common::kPlatformAmiga) {
		_cursor.width = _cursor.height = 15;
		setCursorHotspot(7, 7);
		// The arms cover distances 3 to 7 from the centre, reaching columns 0 and 14 exactly. The
		// next loop widens them into arrowheads that point inwards.
		for (int i = 0; i < 5; i++) {
			plotMirrored(3 + i, 0);
			plotMirrored(0, 3 + i);
		}
		for (int i = 1; i <= 2; i++) {
			plotMirrored(3 + i, i);
			plotMirrored(i, 3 + i);
		}
	} else if (_version <= 2) {
		_cursor.width = 23;
		_cursor.height = 21;
		setCursorHotspot(11, 10);
		for (int i = 0; i <= 6; i++)
			plotMirrored(5 + i, 0);
		for (int i = 0; i <= 7; i++)
			plotMirrored(0, 3 + i);
		for (int i = 1; i <= 3; i++) {
			plotMirrored(5 + i, i);
			plotMirrored(i, 3 + i);
		}
		plotMirrored(7, 1);
		plotMirrored(1, 5);
	} else {
		_cursor.width = _cursor.height = 16;
		const int index = _currentCursor & 3;
		setCursorHotspot(_builtinCursorHotspots[2 * index], _builtinCursorHotspots[2 * index + 1]);
		for (int i = 0; i < 16; i++)
			for (int j = 0; j < 16; j++)
				if (_builtinCursorImages[index][i] & (1 << j))
					_cursorPixels[i * 16 + 15 - j] = color;
	}
	updateCursor();
}

// Turns a font character into a one-bit cursor image. The screen changes only when
// showBuiltinCursor() next draws this number.
void ScummEngine_v5::redefineBuiltinCursorFromChar(int index, int chr) {
	if (_gameId != GID_LOOM && _gameId != GID_LOOM_CD)
		error("redefineBuiltinCursorFromChar(%d, %d) is only used by Loom", index, chr);
	if (index < 0 || index >= 4 || !_charset) {
		warning("redefineBuiltinCursorFromChar: bad cursor %d", index);
		return;
	}
	_charset->setCurID(_version == 3 ? 0 : 1);
	byte pixels[16 * 17];
	// 123 marks untouched pixels: whatever the character drawing changes to another value becomes
	// a set bit, whatever its colour.
	memset(pixels, 123, sizeof(pixels));
	Graphics::Surface s;
	s.pixels = pixels;
	s.w = (uint16)MIN(_charset->getCharWidth((byte)chr), 16);
	s.h = (uint16)MIN(_charset->getFontHeight(), 17);
	s.pitch = 16;
	s.bytesPerPixel = 1;
	_charset->drawChar(chr, s, 0, 0);
	// Up to 17 lines are written, so each image needs room for that many, though
	// showBuiltinCursor() draws the first 16.
	uint16 *bitmap = _builtinCursorImages[index];
	memset(bitmap, 0, sizeof(_builtinCursorImages[index]));
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			if (pixels[y * 16 + x] != 123)
				bitmap[y] |= 1 << (15 - x);
}

void ScummEngine_v5::redefineBuiltinCursorHotspot(int index, int x, int y) {
	if (_gameId != GID_LOOM && _gameId != GID_LOOM_CD)
		error("redefineBuiltinCursorHotspot(%d, %d, %d) is only used by Loom", index, x, y);
	if (index < 0 || index >= 4) {
		warning("redefineBuiltinCursorHotspot: bad cursor %d", index);
		return;
	}
	_builtinCursorHotspots[2 * index] = (byte)x;
	_builtinCursorHotspots[2 * index + 1] = (byte)y;
}

} // End of namespace Scumm
