// The Queen screen: frame, panel and room buffers, dirty blocks, texts, cursor, palettes.
#include "queen/display.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "queen/input.h"
#include "queen/queen.h"
#include "queen/resource.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace Queen {

namespace {

// The code composes the screen buffer from the room backdrop and the panel, takes sprites, boxes
// and texts drawn on top, and sends the result to the system. A frame runs in the order
// composeFrame(), the drawing calls, update(). Two grids of 8x8 blocks carry the bookkeeping:
// _drawnOver tells the next composeFrame() where to restore the picture, and _dirtyBlocks tells
// update() what to send. Colours live in _pal.room, the reference copy, and _pal.screen, the shown
// copy that fades, scrolling and the room light alter. Palette changes collect in the range
// dirtyMin..dirtyMax until update() uploads them.
const int kPanelColours = 112;     // colours 144..255 of "panel.pcx"
const int kPcxHeaderSize = 128;
const int kRoomPaletteSize = 768;
// Rounds of blurring after which screenSaverBlur() goes over to a cleared screen.
const uint32 kBlurRounds = 4000001;

} // End of anonymous namespace

Display::Display(QueenEngine *vm, OSystem *system)
    : _screenBuf(nullptr), _panelBuf(nullptr), _backdropBuf(nullptr), _bdWidth(0), _bdHeight(0),
      _horizontalScroll(0), _fullscreen(true), _fullRedraw(1), _dirtyBlocks(nullptr),
      _dirtyBlocksWidth(DIRTY_GRID_W), _dirtyBlocksHeight(DIRTY_GRID_H), _composeAll(true), _composedScroll(0),
      _composedFullscreen(true), _curTextColour(0), _font(_fontRegular),
      _palScrollCounter(0), _glowALevel(0), _glowAStep(2), _glowBLevel(0), _glowBStep(2), _screenSaverEffect(0),
      _system(system), _vm(vm) {
	// The Hebrew font is the regular one with its letters laid over it, built in a buffer of this
	// object so that the shared table stays unchanged.
	if (_vm->resource() && _vm->resource()->getLanguage() == 'H') {
		memcpy(_fontHebrew, _fontRegular, sizeof(_fontHebrew));
		memcpy(_fontHebrew + kFirstHebrewLetter * 8, _hebrewLetters, kHebrewLetterCount * 8);
		_font = _fontHebrew;
	}
	// Has to follow the choice of font, since the widths are measured from the glyphs _font points
	// to.
	initFont();

	_screenBuf = new uint8[SCREEN_W * SCREEN_H]();
	_panelBuf = new uint8[PANEL_W * PANEL_H]();
	_backdropBuf = new uint8[BACKDROP_W * BACKDROP_H]();
	_dirtyBlocks = new uint8[DIRTY_GRID_W * DIRTY_GRID_H]();
	memset(_drawnOver, 0, sizeof(_drawnOver));

	_pal.room = new uint8[256 * 3]();
	_pal.screen = new uint8[256 * 3]();
	_pal.panel = new uint8[kPanelColours * 3]();
	// The full range makes the first update() upload the whole palette.
	_pal.dirtyMin = 0;
	_pal.dirtyMax = 255;
	_pal.scrollable = true;

	_dynalum.valid = false;
	_dynalum.mskBuf = nullptr;
	_dynalum.mskSize = 0;
	_dynalum.lumBuf = nullptr;
	_dynalum.lumSize = 0;
	// 0xFF stands for no light applied yet, so the first differing mask value recolours Joe's
	// range.
	_dynalum.prevColMask = 0xFF;
}

Display::~Display() {
	delete[] _screenBuf;
	delete[] _panelBuf;
	delete[] _backdropBuf;
	delete[] _dirtyBlocks;
	delete[] _pal.room;
	delete[] _pal.screen;
	delete[] _pal.panel;
	delete[] _dynalum.mskBuf;
	delete[] _dynalum.lumBuf;
}

// Measures each glyph: the width is the column of its rightmost pixel plus 2, which leaves one
// blank column after it. A glyph reaching column 5 gets width 7, and one without pixels gets 2.
void Display::initFont() {
	for (int i = 0; i < 256; ++i) {
		_charWidth[i] = 0;
		for (int y = 0; y < 8; ++y) {
			const uint8 c = _font[i * 8 + y];
			for (int x = 0; x < 8; ++x) {
				if ((c & (0x80 >> x)) && (x > _charWidth[i]))
					_charWidth[i] = (uint8)x;
			}
		}
		_charWidth[i] += 2;
	}
	// The space has no pixels to measure and would come out only 2 wide.
	_charWidth[0x20] = 4;
	--_charWidth[0x5E];
}

// ---- pictures ----

void Display::decodePcx(uint8 *dst, uint32 dstSize, uint16 dstPitch, const uint8 *src, uint32 srcSize, uint16 w,
                        uint16 h) {
	// Run-length decoding: a byte of 0xC0 or more holds a count in its low six bits and the next
	// byte is the value, so 0xC5 0x07 gives five pixels of colour 7. Lower bytes are single
	// pixels. When the source ends early, the rest of dst keeps its former content.
	uint32 srcPos = 0;
	for (uint32 y = 0; y < h; ++y) {
		const uint32 rowStart = y * dstPitch;
		// Each row starts at column 0 again, so what a run has left over at a row's end is not
		// carried into the next row.
		uint32 i = 0;
		while (i < w) {
			if (srcPos >= srcSize)
				return;
			const uint8 b = src[srcPos++];
			if (b >= 0xC0) {
				if (srcPos >= srcSize)
					return;
				const uint32 count = b & 0x3F;
				const uint8 v = src[srcPos++];
				// A run may spill past the row; it never passes the buffer's end.
				const uint32 o = rowStart + i;
				if (o < dstSize)
					memset(dst + o, v, MIN(count, dstSize - o));
				// The full count is added even if the write was cut, so the row still ends where
				// the data says it does.
				i += count;
			} else {
				const uint32 o = rowStart + i;
				if (o < dstSize)
					dst[o] = b;
				++i;
			}
		}
	}
}

void Display::loadPanel() {
	uint32 size = 0;
	uint8 *pcxBuf = _vm->resource()->loadFile("panel.pcx", 0, &size);
	// Without this check the size subtraction and the palette pointer below would reach before the
	// start of the buffer.
	if (size < (uint32)(kPcxHeaderSize + kPanelColours * 3)) {
		delete[] pcxBuf;
		error("Display::loadPanel(): 'panel.pcx' holds %u bytes, too few for its picture and colours", (uint)size);
	}
	uint8 *dst = _panelBuf + PANEL_W * 10;
	decodePcx(dst, PANEL_W * (PANEL_H - 10), PANEL_W, pcxBuf + kPcxHeaderSize, size - kPcxHeaderSize, PANEL_W,
	          PANEL_H - 10);
	// The palette closes the file, so its last 336 bytes are the 112 panel colours.
	memcpy(_pal.panel, pcxBuf + size - kPanelColours * 3, kPanelColours * 3);
	delete[] pcxBuf;
	_composeAll = true;
	palSetPanel();
}

void Display::loadRoom(const char *name, uint16 room) {
	// Comes first to free the previous room's light tables before the new room's are loaded.
	dynalumInit(name, room);

	char pcxName[20];
	snprintf(pcxName, sizeof(pcxName), "%s.PCX", name);
	uint32 size = 0;
	uint8 *pcxBuf = _vm->resource()->loadFile(pcxName, 0, &size);
	if (size < (uint32)(kPcxHeaderSize + kRoomPaletteSize)) {
		delete[] pcxBuf;
		error("Display::loadRoom(): '%s' holds %u bytes, too few for its picture and colours", pcxName, (uint)size);
	}
	// The size is read from offsets 12 and 14 of the header, where standard PCX files keep the
	// resolution, and not from the window bounds at offsets 4 to 11.
	const uint16 w = READ_LE_UINT16(pcxBuf + 12);
	const uint16 h = READ_LE_UINT16(pcxBuf + 14);
	// The backdrop buffer has a fixed size and pitch, so a larger picture could not be stored row
	// by row.
	if (w > BACKDROP_W || h > BACKDROP_H) {
		delete[] pcxBuf;
		error("Display::loadRoom(): '%s' is %dx%d, larger than the %dx%d room picture", pcxName, w, h, BACKDROP_W,
		      BACKDROP_H);
	}
	_bdWidth = w;
	_bdHeight = h;
	decodePcx(_backdropBuf, BACKDROP_W * BACKDROP_H, BACKDROP_W, pcxBuf + kPcxHeaderSize, size - kPcxHeaderSize, w,
	          h);
	// Ordinary rooms replace colours 0..143 and leave 144..255 to Joe and the panel; 256-colour
	// rooms replace the whole palette. The source offset is the same in both cases, as the file
	// holds 768 palette bytes.
	const uint32 palBytes = (roomColourCount(room) == 256) ? 256 * 3 : 144 * 3;
	memcpy(_pal.room, pcxBuf + size - kRoomPaletteSize, palBytes);
	delete[] pcxBuf;
	// Tints the colours just copied, so it must follow the copy, and run once per load because it
	// scales them in place.
	palCustomColors(room);
	_composeAll = true;
	forceFullRefresh();
}

// ---- drawing primitives ----

namespace {

// Eight pixels at a time: the bytes of s that are not colour 0 replace those of d.
const uint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;

// The top bit of each byte of s that is not zero.
inline uint64 opaqueBytes(uint64 s) {
	// Adding 0x7F to the low seven bits sets the top bit when any of them is set, and cannot carry
	// into the next byte (0x7F + 0x7F = 0xFE). Or-ing s covers the byte 0x80, whose low bits are
	// zero.
	return (((s & kLow7) + kLow7) | s) & ~kLow7;
}

// The opaque bytes (top bits as opaqueBytes gives them) of s over d.
inline uint64 maskedWord(uint64 s, uint64 top, uint64 d) {
	// Each marked byte becomes 1 after the shift and 0xFF after the multiplication, which gives a
	// full byte mask without carries.
	const uint64 mask = (top >> 7) * 0xFF;
	return (s & mask) | (d & ~mask);
}

// Stores the opaque bytes of s at to, reading what is there only where a word is mixed.
inline void maskedStore(uint8 *to, uint64 s) {
	const uint64 top = opaqueBytes(s);
	if (top == ~kLow7) {
		// memcpy does the loads and stores because sprite rows start at arbitrary, possibly
		// unaligned addresses.
		memcpy(to, &s, 8);
		return;
	}
	uint64 d;
	memcpy(&d, to, 8);
	d = maskedWord(s, top, d);
	memcpy(to, &d, 8);
}

inline uint64 reversedBytes(uint64 v) {
#if defined(__GNUC__)
	return __builtin_bswap64(v);
#else
	// Swaps neighbouring bytes, then neighbouring 16-bit pairs, then the two halves.
	v = ((v & 0x00FF00FF00FF00FFULL) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFULL);
	v = ((v & 0x0000FFFF0000FFFFULL) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFULL);
	return (v << 32) | (v >> 32);
#endif
}

// Bob pictures are mostly opaque runs and transparent margins: whole words of either are
// stored or skipped at once, mixed words are merged.
void maskedRow(uint8 *dst, const uint8 *src, int w) {
	int i = 0;
	for (; i + 8 <= w; i += 8) {
		uint64 s;
		memcpy(&s, src + i, 8);
		if (s)
			maskedStore(dst + i, s);
	}
	// The last w % 8 pixels go one at a time, so nothing is read or written past the row.
	for (; i < w; ++i)
		if (src[i] != 0)
			dst[i] = src[i];
}

// The same mirrored: source byte i goes to dst - i.
void maskedRowMirrored(uint8 *dst, const uint8 *src, int w) {
	int i = 0;
	for (; i + 8 <= w; i += 8) {
		uint64 s;
		memcpy(&s, src + i, 8);
		// Source bytes i..i+7 land on dst - i down to dst - i - 7, so the reversed word is stored
		// at the lowest of these addresses.
		if (s)
			maskedStore(dst - i - 7, reversedBytes(s));
	}
	for (; i < w; ++i)
		if (src[i] != 0)
			*(dst - i) = src[i];
}

} // End of anonymous namespace

// Copies a rectangle, skipping colour 0 when masked. With xflip, x names the rightmost destination
// column and the row is written leftwards; the flag has no effect on unmasked copies. Nothing is
// clipped here, so callers must pass a rectangle that fits the buffer.
void Display::blit(uint8 *dstBuf, uint16 dstPitch, uint16 x, uint16 y, const uint8 *srcBuf, uint16 srcPitch,
                   uint16 w, uint16 h, bool xflip, bool masked) {
	assert(w <= dstPitch);
	dstBuf += dstPitch * y + x;
	if (!masked) {
		while (h--) {
			memcpy(dstBuf, srcBuf, w);
			srcBuf += srcPitch;
			dstBuf += dstPitch;
		}
	} else {
		while (h--) {
			if (xflip)
				maskedRowMirrored(dstBuf, srcBuf, w);
			else
				maskedRow(dstBuf, srcBuf, w);
			srcBuf += srcPitch;
			dstBuf += dstPitch;
		}
	}
}

void Display::fill(uint8 *dstBuf, uint16 dstPitch, uint16 x, uint16 y, uint16 w, uint16 h, uint8 color) {
	assert(w <= dstPitch);
	dstBuf += dstPitch * y + x;
	while (h--) {
		memset(dstBuf, color, w);
		dstBuf += dstPitch;
	}
}

// Draws a sprite and records it in both grids. For a mirrored sprite x is the right edge: with x =
// 100 and w = 20 it covers columns 81..100, which is why the reported left edge is x - w + 1.
void Display::drawBobSprite(const uint8 *data, uint16 x, uint16 y, uint16 w, uint16 h, uint16 pitch, bool xflip) {
	blit(_screenBuf, SCREEN_W, x, y, data, pitch, w, h, xflip, true);
	drawnOver(xflip ? x - w + 1 : x, y, w, h);
	if (xflip)
		markDirty(x - w + 1, y, w, h);
	else
		markDirty(x, y, w, h);
}

void Display::pasteToBackdrop(const uint8 *data, int16 x, int16 y, uint16 w, uint16 h) {
	// Positions come from the game data: keep the picture inside the room buffer.
	int srcX = 0, srcY = 0;
	int dx = x, dy = y, cw = w, ch = h;
	// Cuts off the part left of the buffer: x = -5 with w = 20 skips five source columns and draws
	// 15 at column 0. The top edge works the same way.
	if (dx < 0) {
		srcX = -dx;
		cw += dx;
		dx = 0;
	}
	if (dy < 0) {
		srcY = -dy;
		ch += dy;
		dy = 0;
	}
	if (dx + cw > BACKDROP_W)
		cw = BACKDROP_W - dx;
	if (dy + ch > BACKDROP_H)
		ch = BACKDROP_H - dy;
	if (cw <= 0 || ch <= 0)
		return;
	// The backdrop has changed underneath the composed frame, and _drawnOver does not cover such
	// changes, so the whole frame is composed anew.
	_composeAll = true;
	// The source pitch stays the uncropped w, while the width copied is the cropped one.
	blit(_backdropBuf, BACKDROP_W, (uint16)dx, (uint16)dy, data + srcY * w + srcX, w, (uint16)cw, (uint16)ch, false,
	     true);
}

// Puts an item into the panel buffer, where it stays until overwritten; null data clears the
// rectangle to colour 226. Coordinates are relative to the panel.
void Display::drawPanelItem(const uint8 *data, uint16 x, uint16 y, uint16 w, uint16 h) {
	// Item pictures come from the game data: keep them inside the panel.
	if (x >= PANEL_W || y >= PANEL_H)
		return;
	const uint16 cw = MIN<uint16>(w, PANEL_W - x);
	const uint16 ch = MIN<uint16>(h, PANEL_H - y);
	if (data)
		blit(_panelBuf, PANEL_W, x, y, data, w, cw, ch, false, false);
	else
		fill(_panelBuf, PANEL_W, x, y, cw, ch, 226);
	// The panel buffer was changed, not the frame; marking the matching screen blocks makes the
	// next composeFrame() copy the item over.
	drawnOver(x, y + ROOM_ZONE_HEIGHT, cw, ch);
	markDirty(x, y + ROOM_ZONE_HEIGHT, w, h);
}

void Display::drawBox(int16 x1, int16 y1, int16 x2, int16 y2, uint8 col) {
	// Each pixel is checked on its own, so a box partly off the screen shows just its visible
	// edges.
	auto plot = [this, col](int x, int y) {
		if (x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H)
			_screenBuf[y * SCREEN_W + x] = col;
	};
	for (int y = y1; y <= y2; ++y) {
		plot(x1, y);
		plot(x2, y);
	}
	for (int x = x1; x <= x2; ++x) {
		plot(x, y1);
		plot(x, y2);
	}
	// The four edges are reported one by one, so blocks wholly inside the box need not be
	// restored.
	drawnOver(x1, y1, 1, y2 - y1 + 1);
	drawnOver(x2, y1, 1, y2 - y1 + 1);
	drawnOver(x1, y1, x2 - x1 + 1, 1);
	drawnOver(x1, y2, x2 - x1 + 1, 1);
	markDirty(x1, y1, 1, y2 - y1);
	markDirty(x2, y1, 1, y2 - y1);
	markDirty(x1, y1, x2 - x1, 1);
	markDirty(x1, y2, x2 - x1, 1);
}

void Display::markDirty(uint16 x, uint16 y, uint16 w, uint16 h) {
	// With two or more full redraws pending, the next update() sends everything and wipes the
	// grid, so marks would be lost anyway. With one pending they are kept for the updates after
	// it.
	if (_fullRedraw >= 2)
		return;
	const uint16 x1 = x / 8;
	const uint16 y1 = y / 8;
	const uint16 x2 = (uint16)(x + w - 1) / 8;
	const uint16 y2 = (uint16)(y + h - 1) / 8;
	uint16 dx = (uint16)(x2 - x1 + 1);
	uint16 dy = (uint16)(y2 - y1 + 1);
	if (dx >= _dirtyBlocksWidth)
		dx = _dirtyBlocksWidth - 1;
	if (dy >= _dirtyBlocksHeight)
		dy = _dirtyBlocksHeight - 1;
	for (uint32 j = y1; j < (uint32)y1 + dy; ++j) {
		if (j >= _dirtyBlocksHeight)
			break;
		for (uint32 i = x1; i < (uint32)x1 + dx; ++i) {
			if (i >= _dirtyBlocksWidth)
				break;
			// The count 2 sends the block in two updates: one shows what was drawn, the next shows
			// the picture restored there if the sprite or text has moved on. composeFrame() itself
			// marks nothing for sending.
			_dirtyBlocks[j * _dirtyBlocksWidth + i] = 2;
		}
	}
}

// ---- frame ----

void Display::drawnOver(int x, int y, int w, int h) {
	// Clips to the screen before working out blocks. A span of x = 14 and w = 4 covers pixels
	// 14..17 and so marks blocks 1 and 2.
	const int x1 = MAX(x, 0), y1 = MAX(y, 0);
	const int x2 = MIN(x + w, (int)SCREEN_W), y2 = MIN(y + h, (int)SCREEN_H);
	if (x1 >= x2 || y1 >= y2)
		return;
	for (int j = y1 / 8; j <= (y2 - 1) / 8; ++j)
		memset(_drawnOver + j * DIRTY_GRID_W + x1 / 8, 1, (size_t)((x2 - 1) / 8 - x1 / 8 + 1));
}

void Display::composeRect(int x, int y, int w, int h) {
	// The scroll is the backdrop column at screen x 0; it never passes the buffer.
	const uint16 scroll = MIN<uint16>(_horizontalScroll, BACKDROP_W - SCREEN_W);
	const int lines = _fullscreen ? (int)SCREEN_H : (int)ROOM_ZONE_HEIGHT;
	for (int j = y; j < y + h; ++j) {
		const uint8 *src = j < lines ? _backdropBuf + j * BACKDROP_W + scroll : _panelBuf + (j - ROOM_ZONE_HEIGHT) * PANEL_W;
		memcpy(_screenBuf + j * SCREEN_W + x, src + x, (size_t)w);
	}
}

// Restores the frame to backdrop and panel without sprites or texts. It must run before the
// frame's drawing, as it wipes whatever lies in the marked blocks.
void Display::composeFrame() {
	// A new scroll position or screen mode moves or replaces picture content outside the marked
	// blocks too, so restoring those alone would not do.
	if (_composeAll || _composedScroll != _horizontalScroll || _composedFullscreen != _fullscreen) {
		composeRect(0, 0, SCREEN_W, SCREEN_H);
		_composeAll = false;
		_composedScroll = _horizontalScroll;
		_composedFullscreen = _fullscreen;
	} else {
		// The rest of the frame still holds what the last composition put there.
		for (int j = 0; j < DIRTY_GRID_H; ++j) {
			const uint8 *row = _drawnOver + j * DIRTY_GRID_W;
			for (int i = 0; i < DIRTY_GRID_W;) {
				if (!row[i]) {
					++i;
					continue;
				}
				// Joins neighbouring marked blocks into one copy: blocks 3, 4 and 5 become a
				// rectangle at x = 24, 24 pixels wide.
				int end = i;
				while (end < DIRTY_GRID_W && row[end])
					++end;
				composeRect(i * 8, j * 8, (end - i) * 8, 8);
				i = end;
			}
		}
	}
	// From here on the grid collects what is drawn over this composition, for the next one to
	// undo.
	memset(_drawnOver, 0, sizeof(_drawnOver));
}

void Display::update(bool dynalum, int16 dynaX, int16 dynaY) {
	// Texts are drawn last so that they lie over the sprites, and before the copying so that their
	// blocks go out in this same update.
	drawTexts();
	// Has to precede the upload, because it may change colours 144..159 and widen the dirty range.
	if (_pal.scrollable && dynalum)
		dynalumUpdate(dynaX, dynaY);
	// The range 144..144 means nothing to send. Later changes widen it with MIN and MAX, so
	// marking 120..127 after a reset uploads 120..144.
	if (_pal.dirtyMin != 144 || _pal.dirtyMax != 144) {
		palSet(_pal.screen, _pal.dirtyMin, _pal.dirtyMax);
		_pal.dirtyMin = 144;
		_pal.dirtyMax = 144;
	}
	if (_fullRedraw) {
		_system->copyRectToScreen(_screenBuf, SCREEN_W, 0, 0, SCREEN_W, SCREEN_H);
		_system->updateScreen();
		--_fullRedraw;
		// While another full redraw is due the block marks are redundant. After the last one they
		// stay, so that the following updates still send those blocks.
		if (_fullRedraw)
			memset(_dirtyBlocks, 0, _dirtyBlocksWidth * _dirtyBlocksHeight);
		debug(7, "Display::update() - Full blit (%d)", _fullRedraw);
		return;
	}

	int count = 0;
	uint8 *scrBuf = _screenBuf;
	uint8 *dbBuf = _dirtyBlocks;
	for (int j = 0; j < _dirtyBlocksHeight; ++j) {
		int accW = 0;
		int start = 0;
		for (int i = 0; i < _dirtyBlocksWidth; ++i) {
			if (dbBuf[i] != 0) {
				// Counts the block's remaining sends down; adjacent blocks are gathered into one
				// copy per run.
				--dbBuf[i];
				if (accW == 0)
					start = i;
				++accW;
			} else if (accW != 0) {
				_system->copyRectToScreen(scrBuf + start * 8, SCREEN_W, start * 8, j * 8, accW * 8, 8);
				accW = 0;
				++count;
			}
		}
		// A run that reaches the right edge meets no unmarked block to close it, so it is sent
		// here.
		if (accW != 0) {
			_system->copyRectToScreen(scrBuf + start * 8, SCREEN_W, start * 8, j * 8, accW * 8, 8);
			++count;
		}
		dbBuf += _dirtyBlocksWidth;
		scrBuf += SCREEN_W * 8;
	}
	if (count != 0)
		_system->updateScreen();
	debug(7, "Display::update() - Dirtyblocks blit (%d)", count);
}

void Display::screenMode(int comPanel, bool inCutaway) {
	debug(6, "Display::screenMode(%d, %d)", comPanel, inCutaway);
	// In a cutaway without the panel only a backdrop of full screen height can fill the screen;
	// for lower rooms the panel stays.
	if (comPanel == 2 && inCutaway) {
		fullscreen(_bdHeight == GAME_SCREEN_HEIGHT);
	} else if (comPanel == 1) {
		fullscreen(false);
	}
}

void Display::horizontalScrollUpdate(int16 xCamera) {
	debug(9, "Display::horizontalScrollUpdate(%d)", xCamera);
	if (_bdWidth <= 320) {
		setHorizontalScroll(0);
	} else {
		// Keeps the camera in the middle of the 320-pixel screen: xCamera 300 gives scroll 140.
		// The scroll stops at 0 and at 320, the right end of a 640-pixel room.
		if (xCamera > 160 && xCamera < 480)
			setHorizontalScroll(xCamera - 160);
		else if (xCamera >= 480)
			setHorizontalScroll(320);
		else
			setHorizontalScroll(0);
	}
}

void Display::setHorizontalScroll(uint16 scroll) {
	if (_horizontalScroll != scroll) {
		// Scrolling shifts the whole picture, so dirty blocks would not cover the change.
		_fullRedraw = 2;
		_horizontalScroll = scroll;
	}
}

void Display::shake(bool reset) {
	_system->setShakePos(reset ? 0 : 3);
}

void Display::setCursor(const uint8 *data, uint16 w, uint16 h) {
	// The hot spot lies at (1, 1) and colour 0 is transparent.
	_system->setMouseCursor(data, w, h, 1, 1, 0, 1);
}

void Display::showCursor(bool show) {
	_system->showMouse(show);
}

// ---- text ----

void Display::setText(uint16 x, uint16 y, const char *text, bool outlined) {
	// There is one text slot per screen line, so a second text on the same y replaces the first.
	// Lines below the screen are ignored.
	if (y < GAME_SCREEN_HEIGHT) {
		if (x == 0)
			x = 1;
		if (y == 0)
			y = 1;
		TextSlot &ts = _texts[y];
		ts.x = x;
		ts.color = _curTextColour;
		ts.outlined = outlined;
		ts.text = Common::String(text);
	}
}

void Display::setTextCentered(uint16 y, const char *text, bool outlined) {
	int len = (int)strlen(text);
	int16 x;
	// A text too wide for the screen loses one character at each end until it fits: a width of 330
	// gives x = -5 and a cut, and the loop repeats while x is not positive.
	while ((x = (int16)((GAME_SCREEN_WIDTH - (int)textWidth(text, (uint16)len)) / 2)) <= 0 && len >= 2) {
		++text;
		len -= 2;
	}
	assert(y < GAME_SCREEN_HEIGHT);
	TextSlot &ts = _texts[y];
	ts.x = (uint16)x;
	ts.color = _curTextColour;
	ts.outlined = outlined;
	ts.text = Common::String(text, len);
}

void Display::clearTexts(uint16 y1, uint16 y2) {
	assert(y1 <= y2 && y2 < GAME_SCREEN_HEIGHT);
	while (y1 <= y2) {
		// An emptied slot is skipped by drawTexts(); y2 itself is cleared as well.
		_texts[y1].text.clear();
		++y1;
	}
}

const char *Display::lineText(uint16 y) const {
	assert(y < GAME_SCREEN_HEIGHT);
	return _texts[y].text.c_str();
}

uint16 Display::lineX(uint16 y) const {
	assert(y < GAME_SCREEN_HEIGHT);
	return _texts[y].x;
}

uint16 Display::textWidth(const char *text) const {
	return textWidth(text, (uint16)strlen(text));
}

uint16 Display::textWidth(const char *text, uint16 len) const {
	assert(len <= strlen(text));
	uint16 width = 0;
	for (uint16 i = 0; i < len; ++i)
		width += _charWidth[(uint8)text[i]];
	return width;
}

// May return a negative position for a text wider than the screen, since unlike setTextCentered()
// it cuts nothing.
int16 Display::textCenterX(const char *text) const {
	return (int16)((GAME_SCREEN_WIDTH - textWidth(text)) / 2);
}

void Display::drawTexts() {
	// Runs from the bottom up, so where texts overlap the one on the higher line ends on top.
	for (int y = GAME_SCREEN_HEIGHT - 1; y > 0; --y) {
		const TextSlot &ts = _texts[y];
		if (!ts.text.isEmpty())
			drawText(ts.x, (uint16)y, ts.color, ts.text.c_str(), ts.outlined);
	}
}

void Display::drawText(uint16 x, uint16 y, uint8 color, const char *text, bool outlined) {
	const uint8 *str = (const uint8 *)text;
	const uint16 xs = x;
	while (*str && x < GAME_SCREEN_WIDTH) {
		drawGlyph(x, y, color, _font + *str * 8, outlined);
		x += _charWidth[*str];
		++str;
	}
	// The rectangle has a one-pixel margin for the outline on each side, hence 8 + 2 = 10 lines.
	markDirty(xs - 1, y - 1, x - xs + 2, 10);
}

namespace {

// Each font row (its leftmost pixel in the top bit) with its leftmost pixel in bit 0.
struct LeftFirstRows {
	uint8 row[256];
	LeftFirstRows() {
		for (int v = 0; v < 256; ++v) {
			// Mirrors the bits of the byte: 0x80, the leftmost pixel, becomes 0x01, and 0x03
			// becomes 0xC0.
			row[v] = 0;
			for (int i = 0; i < 8; ++i)
				if (v & (0x80 >> i))
					row[v] |= (uint8)(1 << i);
		}
	}
};

// Spreads each set bit to both neighbours: 00100 becomes 01110.
inline uint16 widened(uint16 row) {
	return (uint16)(row | row << 1 | row >> 1);
}

} // End of anonymous namespace

void Display::drawGlyph(uint16 x, uint16 y, uint8 color, const uint8 *chr, bool outlined) {
	// The glyph's rows and its outline in a 10x10 field from a pixel up and left of (x, y), bit
	// c for column c. The outline is the glyph moved one pixel each way, drawn before it, so
	// a pixel of both shows the glyph. Texts near the screen's edges are clipped to it.
	static const LeftFirstRows leftFirst;
	// The glyph sits in rows and columns 1..8, so row and column 0 and 9 are free for the outline.
	uint16 body[10], edge[10];
	body[0] = body[9] = 0;
	for (int j = 0; j < 8; ++j)
		body[j + 1] = (uint16)(leftFirst.row[chr[j]] << 1);
	// The cast turns a coordinate that wrapped below zero back into a negative one, which the
	// clipping below relies on.
	const int x0 = (int16)x - 1, y0 = (int16)y - 1;
	int first = 1, last = 8;
	if (outlined) {
		for (int r = 0; r < 10; ++r) {
			uint16 e = widened(body[r]);
			if (r > 0)
				e |= widened(body[r - 1]);
			if (r < 9)
				e |= widened(body[r + 1]);
			// Glyph pixels are taken out of the edge, leaving only the pixels around them.
			edge[r] = (uint16)(e & ~body[r]);
		}
		first = 0;
		last = 9;
		drawnOver(x0, y0, 10, 10);
	} else {
		memset(edge, 0, sizeof(edge));
		drawnOver(x0 + 1, y0 + 1, 8, 8);
	}
	// the columns on the screen
	const int cLo = MAX(0, -x0), cHi = MIN(9, (int)SCREEN_W - 1 - x0);
	if (cLo > cHi)
		return;
	// Keeps bits cLo..cHi: with x0 = -1 they are 1..9 and the mask is 0x3FE, so column 0, which
	// lies off the screen, is dropped.
	const uint16 onScreen = (uint16)(((2u << cHi) - 1) & ~((1u << cLo) - 1));
	for (int r = first; r <= last; ++r) {
		const int yy = y0 + r;
		if (yy < 0 || yy >= SCREEN_H)
			continue;
		uint8 *row = _screenBuf + yy * SCREEN_W;
		const uint16 bits = (uint16)((body[r] | edge[r]) & onScreen);
		if (!bits)
			continue;
		for (int c = cLo; c <= cHi; ++c)
			if ((bits >> c) & 1)
				row[x0 + c] = (body[r] >> c) & 1 ? color : (uint8)TEXT_COLOR_OUTLINE;
	}
}

// ---- screen saver ----

bool Display::screenSaverIdle() const {
	// Each effect loops on this test, so screenSaver() returns to its caller only once the idle
	// time has dropped below the limit again.
	return _vm->input()->idleTime() >= Input::DELAY_SCREEN_BLANKER;
}

void Display::screenSaverJitter() {
	uint8 block[32 * 32];
	while (screenSaverIdle()) {
		for (int n = 0; n < 2; ++n) {
			// The ranges keep both source and target on the screen: the largest x, 286, moved by 2
			// and 32 pixels wide ends exactly at 320, and likewise 166 + 2 + 32 = 200.
			const int x = _rnd.getRandomNumber(286);
			const int y = _rnd.getRandomNumber(166);
			const int ox = _rnd.getRandomNumber(1) ? 1 : -1;
			const int oy = _rnd.getRandomNumber(1) ? 1 : -1;
			const uint8 *src = _screenBuf + (y + 1) * SCREEN_W + (x + 1);
			for (int j = 0; j < 32; ++j)
				memcpy(block + j * 32, src + j * SCREEN_W, 32);
			// Only the shown picture is disturbed. _screenBuf stays intact, so the full redraw
			// after the saver brings the picture back.
			_system->copyRectToScreen(block, 32, x + 1 + ox, y + 1 + oy, 32, 32);
		}
		_system->updateScreen();
		_vm->input()->delay(Input::DELAY_SHORT);
	}
}

void Display::screenSaverSmear() {
	uint8 block[4];
	while (screenSaverIdle()) {
		const int x = _rnd.getRandomNumber(318);
		const int y = _rnd.getRandomNumber(198);
		const uint8 *src = _screenBuf + y * SCREEN_W + x;
		const uint8 corners[4] = { src[0], src[1], src[SCREEN_W], src[SCREEN_W + 1] };
		// Fills the 2x2 block with the colour of one of its own four pixels, again without
		// touching _screenBuf.
		memset(block, corners[_rnd.getRandomNumber(3)], sizeof(block));
		_system->copyRectToScreen(block, 2, x, y, 2, 2);
		_system->updateScreen();
		_vm->input()->delay(Input::DELAY_SHORT);
	}
}

void Display::screenSaverBlur() {
	uint32 rounds = 0;
	while (screenSaverIdle()) {
		if (rounds < kBlurRounds) {
			++rounds;
			const int x = _rnd.getRandomNumber(318);
			const int y = _rnd.getRandomNumber(198);
			uint8 *p = _screenBuf + y * SCREEN_W + x;
			// Averages colour numbers, not their red, green and blue values. The result goes back
			// into _screenBuf, so the effect builds up from round to round.
			const uint8 avg = (uint8)((p[0] + p[1] + p[SCREEN_W] + p[SCREEN_W + 1]) / 4);
			p[0] = p[1] = p[SCREEN_W] = p[SCREEN_W + 1] = avg;
			// The frame buffer itself was altered, so these blocks must be restored by the next
			// composeFrame().
			drawnOver(x, y, 2, 2);
			_system->copyRectToScreen(p, SCREEN_W, x, y, 2, 2);
		} else {
			memset(_screenBuf, 0, SCREEN_W * SCREEN_H);
			_composeAll = true;
			_system->copyRectToScreen(_screenBuf, SCREEN_W, 0, 0, SCREEN_W, SCREEN_H);
		}
		_system->updateScreen();
		_vm->input()->delay(Input::DELAY_SHORT);
	}
}

void Display::screenSaver() {
	switch (_screenSaverEffect) {
	case 0:
		screenSaverJitter();
		break;
	case 1:
		screenSaverSmear();
		break;
	default:
		screenSaverBlur();
		break;
	}
	// The next call shows the next of the three effects.
	_screenSaverEffect = (_screenSaverEffect + 1) % 3;
	_fullRedraw = 2;
}

// ---- palettes ----

const uint8 Display::_palJoeNormal[] = {
	0x00, 0x00, 0x00, 0x60, 0x60, 0x60, 0x87, 0x87, 0x87, 0xB0, 0xB0, 0xB0,
	0xDA, 0xDA, 0xDA, 0x43, 0x34, 0x20, 0x77, 0x33, 0x1F, 0xA3, 0x43, 0x27,
	0x80, 0x45, 0x45, 0x9E, 0x5D, 0x5B, 0xB9, 0x78, 0x75, 0xDF, 0x97, 0x91,
	0x17, 0x27, 0x63, 0x1F, 0x3F, 0x83, 0x27, 0x5B, 0xA7, 0x98, 0xD4, 0xFF
};

// Sixteen red, green, blue triples for colours 144..159, laid out like the normal set so that
// either can be copied over the other.
const uint8 Display::_palJoeCostumeD[] = {
	0x00, 0x00, 0x00, 0x50, 0x50, 0x50, 0x70, 0x70, 0x70, 0x90, 0x90, 0x90,
	0xC6, 0xC6, 0xC6, 0xFF, 0xFF, 0xFF, 0x30, 0x30, 0x90, 0x47, 0x49, 0xD0,
	0x40, 0x24, 0x00, 0x79, 0x34, 0x0B, 0xB2, 0x3D, 0x22, 0xED, 0x42, 0x42,
	0x80, 0x45, 0x45, 0xA3, 0x5F, 0x5F, 0xC8, 0x7C, 0x7C, 0xEC, 0x9C, 0x9C
};

// The usual 224 keeps fades away from colours 224..255, so that part of the panel's palette stays
// lit.
int Display::roomColourCount(uint16 room) {
	return (room >= 114 && room <= 125) ? 256 : 224;
}

bool Display::roomHasNoFades(uint16 room) const {
	return (room >= 90 && room <= 94) || (room >= 115 && room <= 125);
}

// Uploads colours start..end, both included, widening the 3-byte entries to the 4 bytes the system
// call takes. With updateScreen the change is shown at once and followed by a delay, which paces
// fades and flashes.
void Display::palSet(const uint8 *pal, int start, int end, bool updateScreen) {
	debug(9, "Display::palSet(%d, %d)", start, end);
	uint8 tempPal[256 * 4];
	for (int i = start; i <= end; ++i) {
		tempPal[4 * i + 0] = pal[3 * i + 0];
		tempPal[4 * i + 1] = pal[3 * i + 1];
		tempPal[4 * i + 2] = pal[3 * i + 2];
		tempPal[4 * i + 3] = 0;
	}
	_system->setPalette(tempPal + start * 4, start, end - start + 1);
	if (updateScreen) {
		_system->updateScreen();
		_vm->input()->delay(20);
	}
}

void Display::palSetJoeCostumeD() {
	// Both copies change: _pal.screen for display now, _pal.room because later fades and the room
	// light start from it.
	memcpy(_pal.room + 144 * 3, _palJoeCostumeD, 16 * 3);
	memcpy(_pal.screen + 144 * 3, _palJoeCostumeD, 16 * 3);
	palSet(_pal.screen, 144, 159, true);
}

void Display::palSetJoeNormal() {
	memcpy(_pal.room + 144 * 3, _palJoeNormal, 16 * 3);
	memcpy(_pal.screen + 144 * 3, _palJoeNormal, 16 * 3);
	palSet(_pal.screen, 144, 159, true);
}

void Display::palSetPanel() {
	// Nothing is uploaded here; the colours appear with the next upload that covers them.
	memcpy(_pal.room + 144 * 3, _pal.panel, kPanelColours * 3);
	memcpy(_pal.screen + 144 * 3, _pal.panel, kPanelColours * 3);
}

void Display::palFadeIn(uint16 roomNum, bool dynalum, int16 dynaX, int16 dynaY) {
	debug(9, "Display::palFadeIn(%d)", roomNum);
	const int n = roomColourCount(roomNum);
	memcpy(_pal.screen, _pal.room, n * 3);
	if (!roomHasNoFades(roomNum)) {
		// The light is applied before the fade, so the steps already lead to Joe's lit colours.
		if (dynalum)
			dynalumUpdate(dynaX, dynaY);
		uint8 tempPal[256 * 3];
		// Seventeen steps from black to full: a component of 200 is 100 at i = 8 and 200 at i =
		// 16.
		for (int i = 0; i <= 16; ++i) {
			for (int j = 0; j < n * 3; ++j)
				tempPal[j] = (uint8)(_pal.screen[j] * i / 16);
			palSet(tempPal, 0, n - 1, true);
		}
	}
	_pal.dirtyMin = 0;
	_pal.dirtyMax = n - 1;
	_pal.scrollable = true;
}

void Display::palFadeOut(uint16 roomNum) {
	debug(9, "Display::palFadeOut(%d)", roomNum);
	// Stops palette scrolling and light updates, which would otherwise bring colours back into the
	// darkened palette. palFadeIn() allows them again.
	_pal.scrollable = false;
	const int n = roomColourCount(roomNum);
	if (roomHasNoFades(roomNum)) {
		memset(_pal.screen, 0, n * 3);
		palSet(_pal.screen, 0, n - 1, true);
	} else {
		uint8 tempPal[256 * 3];
		// Each step scales this saved copy, so rounding does not add up while _pal.screen itself
		// goes down to black.
		memcpy(tempPal, _pal.screen, n * 3);
		for (int i = 16; i >= 0; --i) {
			for (int j = 0; j < n * 3; ++j)
				_pal.screen[j] = (uint8)(tempPal[j] * i / 16);
			palSet(_pal.screen, 0, n - 1, true);
		}
	}
}

void Display::palGreyPanel() {
	debug(9, "Display::palGreyPanel()");
	uint8 tempPal[256 * 3];
	// The grey level is two thirds of the green component, so green 150 gives 100. Only a
	// temporary palette is changed, and _pal.screen keeps the real colours.
	for (int i = 224 * 3; i < 256 * 3; i += 3)
		tempPal[i] = tempPal[i + 1] = tempPal[i + 2] = (uint8)(_pal.screen[i + 1] * 2 / 3);
	palSet(tempPal, 224, 255);
}

// Rotates colours start..end up by one place, the last one moving to the front. The ranges
// overlap, hence memmove.
void Display::palScroll(int start, int end) {
	debug(9, "Display::palScroll(%d, %d)", start, end);
	uint8 *palEnd = _pal.screen + end * 3;
	uint8 *palStart = _pal.screen + start * 3;
	const uint8 r = palEnd[0];
	const uint8 g = palEnd[1];
	const uint8 b = palEnd[2];
	memmove(palStart + 3, palStart, (end - start) * 3);
	palStart[0] = r;
	palStart[1] = g;
	palStart[2] = b;
}

void Display::palCustomColors(uint16 roomNum) {
	debug(9, "Display::palCustomColors(%d)", roomNum);
	// Scales colours 72..83 in place for rooms 28 to 31; any other room leaves at the first pass
	// with nothing changed.
	for (int i = 72; i <= 83; ++i) {
		uint8 *c = _pal.room + i * 3;
		switch (roomNum) {
		case 28:
			c[0] = (uint8)(c[0] * 80 / 100);
			c[2] = (uint8)(c[1] * 60 / 100);
			break;
		case 29:
			c[1] = (uint8)(c[1] * 60 / 100);
			c[2] = (uint8)(c[2] * 60 / 100);
			break;
		case 30:
			c[0] = (uint8)(c[0] * 60 / 100);
			c[1] = (uint8)(c[1] * 80 / 100);
			break;
		case 31:
			c[1] = (uint8)(c[1] * 90 / 100);
			c[2] = (uint8)(c[2] * 70 / 100);
			break;
		default:
			return;
		}
	}
}

void Display::palCustomScroll(uint16 roomNum) {
	debug(9, "Display::palCustomScroll(%d)", roomNum);
	if (!_pal.scrollable)
		return;

	++_palScrollCounter;
	// True on every second call; cycles tied to it run at half speed.
	const bool odd = (_palScrollCounter & 1) != 0;
	// lo..hi is the span to upload, and mark is cleared in cases where an even call has changed
	// nothing.
	int lo = 0, hi = 0;
	bool mark = true;

	auto glow = [this](uint16 &level, int first, int last) {
		// Adds 8 * level to red and 4 * level to green, capped at 255: level 3 adds 24 and 12. It
		// starts from the room colours, so repeated calls do not accumulate, and blue is left
		// alone.
		for (int i = first; i <= last; ++i) {
			const uint8 *src = _pal.room + i * 3;
			uint8 *dst = _pal.screen + i * 3;
			dst[0] = (uint8)MIN(src[0] + 8 * level, 255);
			dst[1] = (uint8)MIN(src[1] + 4 * level, 255);
		}
	};

	switch (roomNum) {
	case 2:
		if (odd)
			palScroll(120, 127);
		lo = 120, hi = 127, mark = odd;
		break;
	case 3:
	case 5:
		if (odd) {
			palScroll(128, 135);
			palScroll(136, 143);
		}
		lo = 128, hi = 143, mark = odd;
		break;
	case 4:
		if (odd)
			palScroll(32, 47);
		palScroll(64, 70);
		palScroll(71, 79);
		lo = 32, hi = 79;
		break;
	case 7:
		if (odd)
			palScroll(119, 127);
		lo = 119, hi = 127, mark = odd;
		break;
	case 8:
		if (odd)
			palScroll(120, 127);
		lo = 120, hi = 127;
		break;
	case 12:
	case 64:
		if (odd) {
			palScroll(112, 119);
			palScroll(120, 127);
		}
		lo = 112, hi = 127, mark = odd;
		break;
	case 25:
		palScroll(116, 123);
		lo = 116, hi = 123;
		break;
	case 39:
		palScroll(112, 143);
		lo = 112, hi = 143;
		break;
	case 40:
		if (odd)
			palScroll(96, 103);
		// Runs on three calls out of four.
		if ((_palScrollCounter & 3) != 0)
			palScroll(104, 107);
		lo = 96, hi = 107;
		break;
	case 42:
		if (odd) {
			palScroll(118, 127);
			palScroll(136, 143);
		}
		lo = 118, hi = 143, mark = odd;
		break;
	case 49:
		palScroll(101, 127);
		lo = 101, hi = 127;
		break;
	case 55:
		palScroll(128, 143);
		lo = 128, hi = 143;
		break;
	case 57:
		palScroll(128, 143);
		if (odd)
			palScroll(96, 103);
		lo = 96, hi = 143;
		break;
	case 59:
		if (odd)
			palScroll(56, 63);
		lo = 56, hi = 63, mark = odd;
		break;
	case 62:
		if (odd)
			palScroll(108, 119);
		lo = 108, hi = 119, mark = odd;
		break;
	case 74:
		palScroll(28, 31);
		palScroll(88, 91);
		palScroll(92, 95);
		palScroll(128, 135);
		if (odd)
			palScroll(136, 143);
		lo = 28, hi = 143;
		break;
	case 76:
		palScroll(88, 95);
		lo = 88, hi = 95;
		break;
	case 97:
		if (odd) {
			palScroll(96, 107);
			palScroll(108, 122);
		}
		lo = 96, hi = 122, mark = odd;
		break;
	case 100:
		if (odd) {
			palScroll(128, 132);
			palScroll(133, 137);
			palScroll(138, 143);
		}
		lo = 128, hi = 143, mark = odd;
		break;
	case 102:
		if (odd)
			palScroll(112, 127);
		lo = 112, hi = 127, mark = odd;
		break;
	case 123:
		glow(_glowALevel, 96, 110);
		_glowALevel = (uint16)(_glowALevel + _glowAStep);
		// The unsigned subtraction catches both ends: level 0 wraps to 65535 and level 18 gives
		// 17, each above 16. The level thus swings between 0 and 18 in steps of 2.
		if ((uint16)(_glowALevel - 1) > 16)
			_glowAStep = (int16)-_glowAStep;
		lo = 96, hi = 111;
		break;
	case 124:
		glow(_glowBLevel, 80, 143);
		_glowBLevel = (uint16)(_glowBLevel + _glowBStep);
		// The same test turns this glow at 0 and 14. Both are even, so a step of 1 or 2 lands on
		// them exactly.
		if ((uint16)(_glowBLevel - 1) > 12) {
			_glowBStep = (int16)-_glowBStep;
			// At about half of the turns the speed switches between 1 and 2, which makes the glow
			// irregular.
			if (_rnd.getRandomNumber(1) == 1) {
				if (ABS(_glowBStep) == 1)
					_glowBStep = (int16)(_glowBStep * 2);
				else
					_glowBStep = (int16)(_glowBStep / 2);
			}
		}
		lo = 80, hi = 143;
		break;
	case 125:
		palScroll(32, 63);
		palScroll(64, 95);
		lo = 32, hi = 95;
		break;
	default:
		return;
	}

	if (mark) {
		_pal.dirtyMin = MIN(_pal.dirtyMin, lo);
		_pal.dirtyMax = MAX(_pal.dirtyMax, hi);
	}
}

void Display::palCustomLightsOff(uint16 roomNum) {
	const int end = 223;
	// Colours below start and from 224 up stay as they are; room 103 keeps 32 low colours instead
	// of 16.
	const int start = (roomNum == 103) ? 32 : 16;
	memset(_pal.screen + start * 3, 0, (end - start + 1) * 3);
	palSet(_pal.screen, start, end, true);
	// Keeps colour cycling and the room light from undoing the darkness until palCustomLightsOn()
	// or a fade-in.
	_pal.scrollable = false;
}

void Display::palCustomLightsOn(uint16 roomNum) {
	const int end = 223;
	const int start = (roomNum == 103) ? 32 : 0;
	// _pal.room was not darkened, so the lit colours can be copied back from it.
	memcpy(_pal.screen + start * 3, _pal.room + start * 3, (end - start + 1) * 3);
	palSet(_pal.screen, start, end, true);
	_pal.dirtyMin = 0;
	_pal.dirtyMax = 223;
	_pal.scrollable = true;
}

void Display::palFlash() {
	uint8 tempPal[256 * 3];
	for (int i = 0; i < 256; ++i) {
		// 0..16 white, 17..66 black, 67..255 white
		const uint8 v = (i >= 17 && i <= 66) ? 0 : 255;
		tempPal[i * 3 + 0] = tempPal[i * 3 + 1] = tempPal[i * 3 + 2] = v;
	}
	palSet(tempPal, 0, 255, true);
	// The flash used a temporary palette, so _pal.screen still holds the colours to return to.
	palSet(_pal.screen, 0, 255, true);
}

void Display::dynalumInit(const char *roomName, uint16 roomNum) {
	debug(9, "Display::dynalumInit(%s, %d)", roomName, roomNum);
	_dynalum.valid = false;
	delete[] _dynalum.mskBuf;
	_dynalum.mskBuf = nullptr;
	_dynalum.mskSize = 0;
	delete[] _dynalum.lumBuf;
	_dynalum.lumBuf = nullptr;
	_dynalum.lumSize = 0;

	// Rooms shown without fades get no light tables, and valid stays false for them.
	if (roomHasNoFades(roomNum))
		return;

	char filename[20];
	snprintf(filename, sizeof(filename), "%s.msk", roomName);
	if (_vm->resource()->fileExists(filename)) {
		_dynalum.mskBuf = _vm->resource()->loadFile(filename, 0, &_dynalum.mskSize);
		snprintf(filename, sizeof(filename), "%s.lum", roomName);
		if (_vm->resource()->fileExists(filename)) {
			// The light table holds signed offsets, as a light may darken as well as brighten.
			// Only with both files loaded does the table count as valid.
			_dynalum.lumBuf = (int8 *)_vm->resource()->loadFile(filename, 0, &_dynalum.lumSize);
			_dynalum.valid = true;
			_dynalum.prevColMask = 0xFF;
		}
	}
}

void Display::dynalumUpdate(int16 x, int16 y) {
	if (!_dynalum.valid)
		return;

	if (x < 0)
		x = 0;
	else if (x > _bdWidth)
		x = _bdWidth;
	if (y < 0)
		y = 0;
	else if (y > ROOM_ZONE_HEIGHT - 1)
		y = ROOM_ZONE_HEIGHT - 1;

	// One mask byte covers 4x4 pixels, with 160 bytes to a row: x = 100, y = 50 gives 12 * 160 +
	// 25 = 1945.
	const uint32 offset = (y / 4) * 160 + (x / 4);
	if (offset >= _dynalum.mskSize)
		error("Display::dynalumUpdate(): mask offset %u past the %u bytes of the room's mask (offset < "
		      "_dynalum.mskSize)",
		      (uint)offset, (uint)_dynalum.mskSize);
	const uint8 colMask = _dynalum.mskBuf[offset];
	debug(9, "Display::dynalumUpdate(%d, %d) - colMask = %d", x, y, colMask);
	// Joe is still under the same light, so the palette and its dirty range can stay as they are.
	if (colMask == _dynalum.prevColMask)
		return;
	if ((uint32)colMask * 3 + 3 > _dynalum.lumSize)
		error("Display::dynalumUpdate(): light %d past the %u bytes of the room's light table", colMask,
		      (uint)_dynalum.lumSize);

	for (int i = 144; i < 160; ++i) {
		for (int j = 0; j < 3; ++j) {
			// The offset is applied to the room colour, not the shown one, so lights do not add up
			// while Joe walks. A component of 200 with offset 20 gives 280 and is cut to 255.
			int c = _pal.room[i * 3 + j] + _dynalum.lumBuf[colMask * 3 + j] * 4;
			if (c < 0)
				c = 0;
			else if (c > 255)
				c = 255;
			_pal.screen[i * 3 + j] = (uint8)c;
		}
	}
	_pal.dirtyMin = MIN(_pal.dirtyMin, 144);
	_pal.dirtyMax = MAX(_pal.dirtyMax, 159);
	_dynalum.prevColMask = colMask;
}

} // End of namespace Queen
