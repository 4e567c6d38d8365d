// Background work on the virtual screens: room strips redrawn after scrolling, restored
// rectangles, script boxes, wiping the text, and the flashlight of dark rooms.
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"

#include <cassert>
#include <cstring>

namespace Scumm {

// The one memcpy is right only when both pitches equal w, since the rows then follow each other
// without gaps. With a wider pitch the copy goes row by row, so the bytes to the right of the
// rectangle keep their values. The two areas must not overlap, as memcpy requires.
void blit(byte *dst, int dstPitch, const byte *src, int srcPitch, int w, int h) {
	assert(w > 0);
	assert(h > 0);
	assert(src != nullptr);
	assert(dst != nullptr);
	if (w == srcPitch && w == dstPitch) {
		memcpy(dst, src, (size_t)w * h);
		return;
	}
	for (; h > 0; h--, dst += dstPitch, src += srcPitch)
		memcpy(dst, src, w);
}

// Same shortcut as blit. A negative w would turn into a huge size in memset, so the callers here
// rule out empty and negative widths first.
void fill(byte *dst, int dstPitch, byte color, int w, int h) {
	assert(h > 0);
	assert(dst != nullptr);
	if (w == dstPitch) {
		memset(dst, color, (size_t)w * h);
		return;
	}
	for (; h > 0; h--, dst += dstPitch)
		memset(dst, color, w);
}

// A variable number of 0xFF counts as lit and reads no variable. Otherwise bit 1 decides: a value
// of 3 is lit, a value of 1 is not. The cast is there because varAddress is called on a non-const
// engine.
bool ScummEngine::screenLightOn() const {
	if (VAR_CURRENT_LIGHTS == 0xFF)
		return true;
	ScummEngine *self = const_cast<ScummEngine *>(this);
	return (*self->varAddress(VAR_CURRENT_LIGHTS, "VAR_CURRENT_LIGHTS", __FILE__, __LINE__) & 2) != 0;
}

bool ScummEngine::textShown() const {
	return _charset && _charset->_hasMask;
}

// Works in three steps whose order matters: strips already marked dirty, then strips uncovered by
// the camera, then the room objects on top of both.
void ScummEngine::redrawBackgroundStrips() {
	if (!(_gameFeatures & GF_XY_CAMERA) && camera._cur.x != camera._previous.x && textShown() && _version > 3 &&
	    _gameId != GID_PASS)
		stopTalk();

	const int strips = gdi._numStrips;
	// Dirty bits belong to room strips, while drawRoomStrips takes screen strips. With
	// _firstVisibleStrip 10, screen strip 3 tests the bit of room strip 13. A full redraw covers
	// these strips anyway, so it skips the loop.
	if (!_fullRedraw && _bgNeedsRedraw) {
		for (int i = 0; i < strips; i++) {
			const int room = _firstVisibleStrip + i;
			if (room >= 0 && room < kUsageStrips && testGfxUsageBit(room, kUsageBitDirty))
				drawRoomStrips(i, 1);
		}
	}

	// The camera's move in strips with its sign turned round: a camera going two strips right
	// gives -2. It stays 0 when the whole band is redrawn or nothing moved.
	int shift = 0;
	if (_gameFeatures & GF_XY_CAMERA) {
		// Each position is divided before the subtraction, so this counts strip borders crossed:
		// 159 to 160 gives 1, while 160 to 167 gives 0.
		const int d = camera._cur.x / 8 - camera._previous.x / 8;
		if (_fullRedraw || ABS(d) >= strips) {
			_bgNeedsRedraw = false;
			drawRoomStrips(0, strips);
		} else if (d > 0) {
			drawRoomStrips(strips - d, d);
			shift = -d;
		} else if (d < 0) {
			drawRoomStrips(0, -d);
			shift = -d;
		}
	} else {
		// Here d is in pixels. Just a move of exactly one strip, 8 or -8, redraws a single edge
		// strip; a different nonzero move redraws the whole band.
		const int d = camera._cur.x - camera._previous.x;
		if (!_fullRedraw && d == 8) {
			drawRoomStrips(strips - 1, 1);
			shift = -1;
		} else if (!_fullRedraw && d == -8) {
			drawRoomStrips(0, 1);
			shift = 1;
		} else if (_fullRedraw || d != 0) {
			// The redraw paints over the old light. Left set, this flag would make drawFlashlight
			// black out the old rectangle in the fresh picture.
			_flashlight.shown = false;
			_bgNeedsRedraw = false;
			drawRoomStrips(0, strips);
		}
	}

	drawRoomObjects(shift);
	_bgNeedsRedraw = false;
}

// Draws the room picture whole and only on a full redraw, with no strip scrolling, so the objects
// get a shift of 0. They come after the picture because it would cover them.
void ScummEngine_v71he::redrawBackgroundStrips() {
	if (camera._cur.x != camera._previous.x && textShown())
		stopTalk();

	if (_fullRedraw) {
		_bgNeedsRedraw = false;
		const byte *room = getResourceAddress(rtRoomImage, _roomResource);
		if (room)
			gdi.drawBMAPBg(room + _IM00_offs, &_virtScreens[kMainVirtScreen]);
	}
	drawRoomObjects(0);
	_bgNeedsRedraw = false;
	if (_heversion >= 72)
		_wiz->flushWizBuffer();
}

void ScummEngine::drawRoomStrips(int start, int num) {
	if (num <= 0)
		return;
	// start counts from the left edge of the screen and s from the left edge of the room. The
	// usage bits are set before the picture is looked up, so the strips count as dirty even when
	// there is nothing to draw.
	const int s = _firstVisibleStrip + start;
	for (int i = s; i < s + num; i++)
		if (i >= 0 && i < kUsageStrips)
			setGfxUsageBit(i, kUsageBitDirty);

	const byte *room = getResourceAddress(_heversion >= 70 ? rtRoomImage : rtRoom, _roomResource);
	// Version 1 pictures are the room's own tables, read when the room was entered: their
	// offset is 0. A later room without an image has nothing to draw.
	if (!room || (!_IM00_offs && _version > 1))
		return;
	VirtScreen &vs = _virtScreens[kMainVirtScreen];
	// A room lower than the band has no picture data for the band's last lines: they show
	// black, not the strip data after the room's nor what an earlier room left there.
	const int lines = _roomHeight > 0 ? MIN<int>(_roomHeight, vs.h) : vs.h;
	gdi.drawBitmap(room + _IM00_offs, &vs, s, 0, _roomWidth, lines, s, num, 0);
	if (lines >= vs.h || !vs.pixels)
		return;
	for (int i = s; i < s + num; i++) {
		const int visible = i - vs.scrollX / 8;
		if (visible < 0 || visible >= gdi._numStrips || visible >= kVirtScreenStrips)
			continue;
		// The offset uses the room strip, but the dirty ranges use the visible one: with scrollX
		// 80, room strip 13 is visible strip 3. In a band of 144 lines and a room of 128, the 16
		// lines from 128 on are cleared. The back buffer is cleared too, or restoreBackground
		// would copy old lines back to the front.
		const uint32 offset = 8 * i + lines * vs.pitch;
		clearStrip8((byte *)vs.pixels + offset, vs.pitch, vs.h - lines);
		if (vs.backPixels)
			clearStrip8(vs.backPixels + offset, vs.pitch, vs.h - lines);
		vs.dirtyTop[visible] = (uint16)MIN<int>(vs.dirtyTop[visible], lines);
		vs.dirtyBottom[visible] = vs.h;
	}
}

// Puts back what lay under a rectangle given in screen lines, with right and bottom exclusive. A
// lit, double-buffered screen in a room gets its back pixels; otherwise the area is filled with
// color.
void ScummEngine::restoreBackground(Common::Rect rect, byte color) {
	if (rect.top < 0)
		rect.top = 0;
	if (rect.left >= rect.right || rect.top >= rect.bottom)
		return;

	VirtScreen *vs = findVirtScreen(rect.top);
	if (!vs || rect.left > vs->w)
		return;

	int top = rect.top - vs->topLine, bottom = rect.bottom - vs->topLine;
	int left = MAX<int>(rect.left, 0), right = MIN<int>(rect.right, vs->w);
	top = MAX(top, 0);
	bottom = MIN<int>(bottom, vs->h);
	markRectAsDirty((VirtScreenNumber)vs->number, left, right, top, bottom, kUsageBitRestored);
	const int width = right - left, height = bottom - top;
	if (width <= 0 || height <= 0)
		return;

	byte *front = vs->getPixels(left, top);
	if (vs->doubleBuffered && _currentRoom != 0 && screenLightOn()) {
		blit(front, vs->pitch, vs->getBackPixels(left, top), vs->pitch, width, height);
		// Text lives on a surface of its own, so copying the background does not remove it; the
		// same area has to be made transparent there. Its rows count from _screenTopLine: with
		// topLine 16 and _screenTopLine 40, rows 10 to 30 of the band are text rows -14 to 6, of
		// which 0 to 6 are wiped.
		if (vs->number == kMainVirtScreen && textShown()) {
			Graphics::Surface &text = _charset->_textSurface;
			const int textTop = top + vs->topLine - _screenTopLine;
			// The text surface is the screen's size; rows of a room taller than it stay off.
			const int from = MAX(textTop, 0), to = MIN(textTop + height, (int)text.h);
			const int textRight = MIN(right, (int)text.w);
			if (from < to && left < textRight)
				fill((byte *)text.pixels + from * text.pitch + left, text.pitch, kTextTransparent, textRight - left,
				     to - from);
		}
	} else {
		fill(front, vs->pitch, color, width, height);
	}
}

void ScummEngine::drawBox(int x, int y, int x2, int y2, int color) {
	VirtScreen *vs = findVirtScreen(y);
	if (!vs)
		return;
	if (x > x2)
		SWAP(x, x2);
	if (y > y2)
		SWAP(y, y2);
	// The corners are inclusive up to here and exclusive from here on: x from 10 to 19 becomes 10
	// to 20, a width of 10.
	x2++;
	y2++;
	y -= vs->topLine;
	y2 -= vs->topLine;

	if (x < 0)
		x = 0;
	else if (x >= vs->w)
		return;
	if (x2 < 0)
		return;
	else if (x2 > vs->w)
		x2 = vs->w;
	if (y < 0)
		y = 0;
	else if (y > vs->h)
		return;
	if (y2 < 0)
		return;
	else if (y2 > vs->h)
		y2 = vs->h;
	const int width = x2 - x, height = y2 - y;
	if (width <= 0 || height <= 0)
		return;

	markRectAsDirty((VirtScreenNumber)vs->number, x, x2, y, y2);
	byte *front = vs->getPixels(x, y);

	// This test has to come before the flag tests below: -1 has every bit set and would pass for a
	// copy flag.
	if (color == -1) {
		if (vs->number != kMainVirtScreen)
			error("can only copy bg to main window");
		blit(front, vs->pitch, vs->getBackPixels(x, y), vs->pitch, width, height);
		if (textShown()) {
			Graphics::Surface &text = _charset->_textSurface;
			const int textTop = y + vs->topLine - _screenTopLine;
			const int from = MAX(textTop, 0), to = MIN(textTop + height, (int)text.h);
			const int right = MIN(x2, (int)text.w);
			if (from < to && x < right)
				fill((byte *)text.pixels + from * text.pitch + x, text.pitch, kTextTransparent, right - x, to - from);
		}
		return;
	}

	// The flags sit above the colour byte and move to higher bits from HE 100 on. The first match
	// wins, and each needs a back buffer; without one the low byte just fills the front. Before HE
	// 100, 0x8005 fills both buffers with colour 5.
	const bool he100 = _heversion >= 100;
	const int copyBack = he100 ? 0x4000000 : 0x2000;
	const int copyFront = he100 ? 0x2000000 : 0x4000;
	const int fillBoth = he100 ? 0x1000000 : 0x8000;
	const byte value = (byte)(color & 0xFF);
	if ((color & copyBack) && vs->backPixels) {
		blit(front, vs->pitch, vs->getBackPixels(x, y), vs->pitch, width, height);
	} else if ((color & copyFront) && vs->backPixels) {
		blit(vs->getBackPixels(x, y), vs->pitch, front, vs->pitch, width, height);
	} else if ((color & fillBoth) && vs->backPixels) {
		fill(front, vs->pitch, value, width, height);
		fill(vs->getBackPixels(x, y), vs->pitch, value, width, height);
	} else {
		fill(front, vs->pitch, value, width, height);
	}
}

// The _flashlight fields still describe the light of the previous call when this starts, so the
// old rectangle is marked and blacked out before they are overwritten. A light of zero strips
// therefore ends with the old one erased and no new one drawn.
void ScummEngine::drawFlashlight() {
	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	if (_flashlight.shown) {
		markRectAsDirty(kMainVirtScreen, _flashlight.left, _flashlight.left + _flashlight.width, _flashlight.top,
		                _flashlight.top + _flashlight.height, kUsageBitDirty);
		if (_flashlight.pixels)
			fill(_flashlight.pixels, vs->pitch, 0, _flashlight.width, _flashlight.height);
		_flashlight.shown = false;
	}
	if (_flashlight.stripsX == 0 || _flashlight.stripsY == 0)
		return;

	int x, y;
	if (_gameId == GID_ZAK_TOWNS || _version <= 2) {
		x = _mousePos.x + vs->scrollX;
		y = _mousePos.y - vs->topLine;
	} else {
		Actor *a = derefActor(VAR(VAR_EGO), "drawFlashlight");
		x = a->_pos.x;
		y = a->_pos.y;
	}

	// Light sizes come from scripts: no wider or taller than the band.
	const int bandWidth = 8 * gdi._numStrips;
	int width = MIN(8 * _flashlight.stripsX, bandWidth);
	int height = MIN(8 * _flashlight.stripsY, (int)vs->h);
	width = MIN(width, (int)vs->w);
	if (width <= 0 || height <= 0)
		return;
	_flashlight.width = width;
	_flashlight.height = height;

	// Centres the light and turns the room position into a band position. With x 400, width 80 and
	// first visible strip 20, left is 400 - 40 - 160 = 200. The CLIP calls below then push the
	// light fully inside the band.
	int left = x - width / 2 - 8 * _firstVisibleStrip;
	int top = y - height / 2;
	if (_gameId == GID_LOOM || _gameId == GID_LOOM_CD)
		top -= 12;
	left = CLIP(left, 0, MIN(bandWidth, (int)vs->w) - width);
	top = CLIP(top, 0, (int)vs->h - height);
	_flashlight.left = left;
	_flashlight.top = top;

	// lastStrip is inclusive: left 200 and width 80 give strips 25 to 35. A light touching the
	// right edge gives a strip number equal to _numStrips, which the loop condition drops.
	const int firstStrip = left / 8, lastStrip = (left + width) / 8;
	for (int i = firstStrip; i <= lastStrip && i < gdi._numStrips; i++) {
		assert(0 <= i && i < gdi._numStrips);
		const int room = _firstVisibleStrip + i;
		if (room >= 0 && room < kUsageStrips)
			setGfxUsageBit(room, kUsageBitDirty);
		if (i < kVirtScreenStrips) {
			vs->dirtyTop[i] = 0;
			vs->dirtyBottom[i] = vs->h;
		}
	}

	byte *pixels = vs->getPixels(left, top);
	// Kept so that the next call can black out exactly these pixels, even if the band has scrolled
	// by then.
	_flashlight.pixels = pixels;
	blit(pixels, vs->pitch, vs->getBackPixels(left, top), vs->pitch, width, height);

	// Round corners.
	static const int kCorner[8] = {8, 6, 4, 3, 2, 2, 1, 1};
	// Row i from the top and row i from the bottom lose kCorner[i] pixels at both ends: 8 in the
	// outermost row, 1 in the eighth. The limits on d and i keep small lights from writing outside
	// their rectangle.
	for (int i = 0; i < 8 && i < height; i++) {
		const int d = MIN(kCorner[i], width);
		byte *topRow = pixels + i * vs->pitch;
		byte *bottomRow = pixels + (height - 1 - i) * vs->pitch;
		memset(topRow, 0, d);
		memset(topRow + width - d, 0, d);
		memset(bottomRow, 0, d);
		memset(bottomRow + width - d, 0, d);
	}
	_flashlight.shown = true;
}

// ---- the text layer ----

void CharsetRenderer::clearCharsetMask() {
	// The second plane starts at _planeOffsets[1], so this clears the first plane and leaves the
	// others alone.
	byte *planes = _vm->getResourceAddress(rtBuffer, 9);
	if (planes)
		memset(planes, 0, _vm->gdi._planeOffsets[1]);
}

void CharsetRenderer::clearTextSurface() {
	if (_textSurface.pixels)
		memset(_textSurface.pixels, kTextTransparent, (size_t)_textSurface.pitch * _textSurface.h);
}

void CharsetRenderer::restoreCharsetBg() {
	// Done before the early return, so the next text starts at string 0's position even when no
	// text is on screen.
	_nextLeft = _vm->_string[0].xpos;
	_nextTop = _vm->_string[0].ypos + _vm->_screenTopLine;
	if (!_hasMask)
		return;

	_hasMask = false;
	_str.left = -1;
	_left = -1;
	if (_textScreenID < 0 || _textScreenID > kVerbVirtScreen)
		return;
	VirtScreen *vs = &_vm->_virtScreens[_textScreenID];
	if (!vs->h)
		return;

	_vm->markRectAsDirty((VirtScreenNumber)vs->number, 0, vs->w, 0, vs->h, kUsageBitRestored);
	// The same choice as in restoreBackground, for the whole screen at once. A lit main screen
	// needs no copy, as its text is removed by clearing the text surface below.
	if (!vs->doubleBuffered || _vm->_currentRoom == 0 || !_vm->screenLightOn()) {
		if (vs->pixels)
			memset(vs->getPixels(0, 0), 0, (size_t)vs->h * vs->pitch);
	} else if (vs->number != kMainVirtScreen) {
		blit((byte *)vs->getPixels(0, 0), vs->pitch, vs->getBackPixels(0, 0), vs->pitch, vs->w, vs->h);
	}
	if (vs->doubleBuffered)
		clearTextSurface();
}

void ScummEngine::clearCharsetMask() {
	if (_charset)
		_charset->clearCharsetMask();
}

} // End of namespace Scumm
