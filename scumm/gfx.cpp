// Virtual screens: the four bands, their dirty strips, the copy to the back end with the text
// composited over the picture, CGA and Hercules dithering, the shake and the usage bits.
#include "common/system.h"
#include "common/util.h"
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v6.h"

#include <cassert>
#include <cstring>

namespace Scumm {

namespace {

// CGA colours 0..3 by line parity, column parity and the 16-colour value.
const byte kCgaDither[2][2][16] = {
	{{0, 1, 0, 1, 2, 2, 0, 0, 3, 1, 3, 1, 3, 2, 1, 3}, {0, 0, 1, 1, 0, 2, 2, 3, 0, 3, 1, 1, 3, 3, 1, 3}},
	{{0, 0, 1, 1, 0, 2, 2, 3, 0, 3, 1, 1, 3, 3, 1, 3}, {0, 1, 0, 1, 2, 2, 0, 0, 3, 1, 1, 1, 3, 2, 1, 3}}};

// The step advances before the lookup, so the first frame after a reset shows position 2, from
// entry 1, and entry 0 comes up once every eight frames.
const int kShakePositions[8] = {0, 2, 4, 2, 0, 4, 6, 2};

} // End of anonymous namespace

void ScummEngine::initScreens(int b, int h) {
	// Slot n keeps its front buffer as resource n + 1 and its back buffer as n + 5, so this frees
	// both for the first three bands and leaves the spare band's buffer, number 4.
	for (int i = 1; i <= 3; i++) {
		res.nukeResource(rtBuffer, i);
		res.nukeResource(rtBuffer, i + 4);
	}

	if (!getResourceAddress(rtBuffer, 4)) {
		const int sparePos = _version >= 7 ? _screenHeight / 2 - 10 : 80;
		initVirtScreen(kUnkVirtScreen, sparePos, _screenWidth, 13, false, false);
	}

	int adj = 0;
	// The spare band takes the top 16 lines here; the other bands move down by as much and the
	// verb band gives up the height.
	if (_gamePlatform == Common::kPlatformNES && h != _screenHeight) {
		adj = 16;
		initVirtScreen(kUnkVirtScreen, 0, _screenWidth, 16, false, false);
	}

	initVirtScreen(kMainVirtScreen, b + adj, _screenWidth, h - b, true, true);
	initVirtScreen(kTextVirtScreen, adj, _screenWidth, b, false, false);
	initVirtScreen(kVerbVirtScreen, h + adj, _screenWidth, _screenHeight - h - adj, false, false);
	_mainTop = (int16)b;
	_mainBottom = (int16)h;
	gdi.resetStripCount();
}

void ScummEngine::roomOpScreenBand(int top, int bottom) {
	// Top stops at the last screen line and bottom is at least top + 1, so the main band keeps one
	// line or more: 250 and 10 on a 200-line screen become 199 and 200.
	top = CLIP(top, 0, (int)_screenHeight - 1);
	initScreens(top, CLIP(bottom, top + 1, (int)_screenHeight));
}

void ScummEngine::initVirtScreen(VirtScreenNumber slot, int top, int width, int height, bool twobufs,
                                 bool scrollable) {
	assert(height >= 0);
	assert((int)slot >= 0 && (int)slot < 4);

	VirtScreen *vs = &_virtScreens[slot];
	// The main band is then as tall as the room, not the height asked for; drawStripToScreen cuts
	// it to the lines on screen.
	if (_version >= 7 && slot == kMainVirtScreen && _roomHeight != 0)
		height = _roomHeight;

	vs->number = slot;
	vs->w = (uint16)width;
	vs->topLine = (uint16)top;
	vs->h = (uint16)height;
	vs->doubleBuffered = twobufs;
	vs->scrollX = 0;
	vs->backPixels = nullptr;
	vs->bytesPerPixel = 1;
	vs->pitch = (uint16)(width + (_version >= 7 ? 8 : 0));

	// scrollX shifts the start of every line, so the last line runs past pitch * h; the extra rows
	// hold that overhang.
	uint32 size = (uint32)vs->pitch * vs->h;
	if (scrollable)
		size += vs->pitch * (_version >= 7 ? 8 : 4);

	vs->pixels = res.createResource(rtBuffer, slot + 1, size);
	memset(vs->pixels, 0, size);
	if (twobufs)
		vs->backPixels = res.createResource(rtBuffer, slot + 5, size);

	if (slot != 3)
		vs->setDirtyRange(0, height);
}

// With a 320-pixel screen, versions before 7 get 320 * 5 = 1600, the same as 200 strips; later
// ones get 328 * 9 = 2952, below the 3280 of 410 strips.
int ScummEngine::maxRoomWidth() const {
	// The window slides through the spare rows of the main band, and usage bits cover
	// 410 strips.
	const int pitch = _screenWidth + (_version >= 7 ? 8 : 0);
	// Must agree with the extra rows that initVirtScreen allocates for the main band.
	const int spare = _version >= 7 ? 8 : 4;
	return MIN(pitch * (spare + 1), 8 * (_version >= 7 ? kUsageStrips : 200));
}

VirtScreen *ScummEngine::findVirtScreen(int y) {
	for (int i = 0; i < 3; i++) {
		VirtScreen *vs = &_virtScreens[i];
		if (y >= vs->topLine && y < vs->topLine + vs->h)
			return vs;
	}
	return nullptr;
}

// left and right are pixels of the visible window, right inclusive: 0 to 8 marks strips 0 and 1.
// The stored bottom is exclusive, as drawStripToScreen takes it.
void ScummEngine::markRectAsDirty(VirtScreenNumber slot, int left, int right, int top, int bottom, int usageBit) {
	VirtScreen *vs = &_virtScreens[slot];
	if (left > right || top > bottom)
		return;
	if (top > vs->h || bottom < 0)
		return;

	// Usage bits belong to room strips, not window strips, hence the scroll offsets. They are set
	// before the window check below, so strips outside the window get them too.
	if (slot == kMainVirtScreen && usageBit) {
		const int cap = _version >= 7 ? kUsageStrips - 1 : 200;
		const int last = MIN((right + vs->scrollX) / 8, cap);
		for (int i = MAX(0, left / 8 + _firstVisibleStrip); i <= last; i++)
			setGfxUsageBit(i, usageBit);
	}

	int lp = left / 8;
	int rp = right / 8;
	if (lp >= gdi._numStrips || rp < 0)
		return;
	lp = MAX(lp, 0);
	rp = MIN(rp, gdi._numStrips - 1);
	for (int i = lp; i <= rp && i < kVirtScreenStrips; i++) {
		// A clean strip holds top = h and bottom = 0, so the first range is taken whole. Later
		// ones only widen it: 10..20 and 40..50 become 10..50.
		vs->dirtyTop[i] = (uint16)MIN<int>(vs->dirtyTop[i], MAX(top, 0));
		vs->dirtyBottom[i] = (uint16)MAX<int>(vs->dirtyBottom[i], MIN<int>(bottom, vs->h));
	}
}

void ScummEngine::updateDirtyScreen(VirtScreenNumber slot) {
	VirtScreen *vs = &_virtScreens[slot];
	if (vs->h == 0)
		return;

	const int strips = MIN(gdi._numStrips, (int)kVirtScreenStrips);
	int start = 0, width = 8;
	for (int i = 0; i < strips; i++) {
		if (vs->dirtyBottom[i]) {
			const int top = vs->dirtyTop[i], bottom = vs->dirtyBottom[i];
			vs->dirtyTop[i] = vs->h;
			vs->dirtyBottom[i] = 0;
			// Neighbours with the same range go out as one copy. If strips 3 to 5 share a range,
			// start stays 3 while width grows to 24, and strip 5 draws them all.
			if (i != strips - 1 && vs->dirtyBottom[i + 1] == bottom && vs->dirtyTop[i + 1] == top) {
				width += 8;
				continue;
			}
			drawStripToScreen(vs, start * 8, width, top, bottom);
			width = 8;
		}
		start = i + 1;
	}
}

static void composeTextRow(byte *dst, const byte *src, const byte *text, int width) {
	// Eight pixels at a time in one pass: most words hold no text and are the picture's.
	const uint64 kAllTransparent = 0x0101010101010101ULL * kTextTransparent;
	const uint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;
	int col = 0;
	for (; col + 8 <= width; col += 8) {
		uint64 t, s;
		memcpy(&t, text + col, 8);
		memcpy(&s, src + col, 8);
		if (t != kAllTransparent) {
			// A byte of 0xFF where the text has a pixel, 0 where it lets the picture through.
			const uint64 diff = t ^ kAllTransparent;
			// Adding 0x7F to the low seven bits sets a byte's top bit unless they are 0, and the
			// sum, at most 0xFE, cannot carry into the next byte. OR with diff covers 0x80 itself.
			const uint64 high = (((diff & kLow7) + kLow7) | diff) & ~kLow7;
			const uint64 mask = (high >> 7) * 0xFF;
			s = (t & mask) | (s & ~mask);
		}
		memcpy(dst + col, &s, 8);
	}
	for (; col < width; col++)
		dst[col] = text[col] != kTextTransparent ? text[col] : src[col];
}

void ScummEngine::drawStripToScreen(VirtScreen *vs, int x, int width, int top, int bottom) {
	if (bottom <= top || top >= vs->h)
		return;
	assert(top >= 0 && bottom <= vs->h);
	assert(x >= 0 && width <= vs->pitch);
	assert(_compositeBuf);

	// In versions 7 and 8 the strips reach one past the visible width, so the last one is cut
	// here.
	width = MIN(width, (int)vs->w - x);
	if (top < _screenTopLine)
		top = _screenTopLine;
	if (bottom > _screenTopLine + _screenHeight)
		bottom = _screenTopLine + _screenHeight;
	const int y = vs->topLine + top - _screenTopLine;
	int height = bottom - top;
	if (height <= 0 || width <= 0 || y < 0 || y + height > _screenHeight)
		return;

	// The text surface lies over the picture; 253 lets the picture through.
	const byte *text = (_charset && _charset->_textSurface.pixels) ? (const byte *)_charset->_textSurface.pixels : nullptr;
	const int textPitch = text ? _charset->_textSurface.pitch : 0;
	const bool plainMode = _renderMode != Common::kRenderModeCGA && _renderMode != Common::kRenderModeHercGreen &&
	                       _renderMode != Common::kRenderModeHercAmber;
	if (plainMode) {
		// Where no text lies over the rectangle, the band's pixels are what the screen shows.
		if (!text || !_charset->textInRect(x, x + width, y, y + height)) {
			_system->copyRectToScreen(vs->getPixels(x, top), vs->pitch, screenX(vs, x), y, width, height);
			return;
		}
	}
	// The composite buffer is laid out as the screen, so its rows are found by screen line, not
	// band line.
	for (int line = 0; line < height; line++) {
		const byte *src = vs->getPixels(x, top + line);
		byte *dst = _compositeBuf + (y + line) * _screenWidth + x;
		if (!text || !_charset->textMayBeInRow(y + line, x, x + width))
			memcpy(dst, src, width);
		else
			composeTextRow(dst, src, text + (y + line) * textPitch + x, width);
	}

	// Dithering in place relies on the loop above having just refilled the rectangle with
	// undithered colours.
	if (_renderMode == Common::kRenderModeCGA)
		applyCgaDither(_compositeBuf, _screenWidth, x, y, width, height);

	if ((_renderMode == Common::kRenderModeHercGreen || _renderMode == Common::kRenderModeHercAmber) && _hercBuf) {
		int hx = x, hy = y;
		ditherHerc(_compositeBuf + x + y * _screenWidth, _hercBuf, _screenWidth, &hx, &hy, &width, &height);
		// Centres the doubled picture: a 320-pixel screen leaves (720 - 640) / 2 = 40 columns on
		// each side.
		_system->copyRectToScreen(_hercBuf + hx + hy * kHercW, kHercW, hx + (kHercW - 2 * _screenWidth) / 2, hy,
		                          width, height);
		return;
	}

	_system->copyRectToScreen(_compositeBuf + x + y * _screenWidth, _screenWidth, screenX(vs, x), y, width, height);
}

int ScummEngine::screenX(const VirtScreen *vs, int x) const {
	if (_gamePlatform == Common::kPlatformNES &&
	    (vs->number == kTextVirtScreen || (vs->number == kMainVirtScreen && _nesFirstStrip > 0)))
		return x + 16;
	return x;
}

void ScummEngine::applyCgaDither(byte *dst, int dstPitch, int x, int y, int width, int height) const {
	for (int r = 0; r < height; r++) {
		// Parity comes from screen coordinates, so separately drawn rectangles join without a
		// break in the pattern. Version 2 uses one line pattern throughout.
		const int line = _version == 2 ? 0 : (y + r) % 2;
		byte *row = dst + (y + r) * dstPitch + x;
		for (int c = 0; c < width; c++)
			row[c] = kCgaDither[line][(x + c) % 2][row[c] & 15];
	}
}

// Stretches four source lines to seven and doubles the columns. The position and size go in as
// screen pixels and come back as those of the Hercules buffer, with height counting the lines
// written.
void ScummEngine::ditherHerc(byte *src, byte *hercbuf, int srcPitch, int *x, int *y, int *width, int *height) const {
	const int x0 = *x, y0 = *y, width0 = *width, height0 = *height;
	int dy = 0;
	for (int i = 0; i < y0; i++) {
		dy += 2;
		if (i % 4 == 3)
			dy--;
	}
	*y = dy;
	*x = x0 * 2;
	*width = width0 * 2;
	*height = 0;

	int s = 0;
	while (s < height0) {
		byte *dst = hercbuf + dy * kHercW + x0 * 2;
		assert(dst < hercbuf + kHercW * kHercH + width0 * 2);
		if (dy >= kHercH)
			break;
		const int i1 = (dy % 7) % 2;
		const byte *row = src + s * srcPitch;
		for (int c = 0; c < width0; c++) {
			const byte t = kCgaDither[i1][(x0 + c) % 2][row[c] & 15];
			// The two-bit colour becomes two one-bit pixels, high bit on the left: colour 2 gives
			// 1, 0.
			dst[2 * c] = t >> 1;
			dst[2 * c + 1] = t & 1;
		}
		if (i1 == 1 || dy % 7 == 6)
			s++;
		dy++;
		(*height)++;
	}
}

void ScummEngine::drawDirtyScreenParts() {
	updateDirtyScreen(kVerbVirtScreen);
	updateDirtyScreen(kTextVirtScreen);

	VirtScreen *vs = &_virtScreens[kMainVirtScreen];
	// A camera move shifts the whole picture, so dirty strips are not enough and the full band is
	// copied.
	if (camera._previous.x != camera._cur.x ||
	    ((_gameFeatures & GF_XY_CAMERA) && camera._previous.y != camera._cur.y)) {
		drawStripToScreen(vs, 0, vs->w, 0, vs->h);
		// Top h with bottom 0 is the clean state, which keeps the next frame from copying the band
		// again.
		vs->setDirtyRange(vs->h, 0);
	} else {
		updateDirtyScreen(kMainVirtScreen);
	}

	if (_shakeOn) {
		_shakeStep = (_shakeStep + 1) % 8;
		_system->setShakePos(kShakePositions[_shakeStep]);
	} else if (_shakeStep != 0) {
		_shakeStep = 0;
		_system->setShakePos(0);
	}
}

void ScummEngine_v6::drawDirtyScreenParts() {
	// The 0xFF test comes first so that VAR is not used with that number. Whichever kind is drawn
	// second lies on top.
	if (_version < 7 || VAR_BLAST_ABOVE_TEXT == 0xFF || VAR(VAR_BLAST_ABOVE_TEXT) != 1) {
		drawBlastObjects();
		drawBlastTexts();
	} else {
		drawBlastTexts();
		drawBlastObjects();
	}
	if (_version == 8)
		processUpperActors();
	// The blasts must be in place before this copy and are removed after it, so they are drawn
	// afresh for each frame.
	ScummEngine::drawDirtyScreenParts();
	removeBlastTexts();
	removeBlastObjects();
}

void ScummEngine::setShake(int mode) {
	if (_shakeOn != (mode != 0))
		_fullRedraw = true;
	_shakeOn = mode != 0;
	_shakeStep = 0;
	_system->setShakePos(0);
}

// ---- usage bits ----

bool ScummEngine::testGfxAnyUsageBits(int strip) const {
	// Bits 95 and 96 do not count.
	const uint32 masks[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0x3FFFFFFF};
	assert(strip >= 0 && strip < kUsageStrips);
	for (int i = 0; i < 3; i++)
		if (gfxUsageBits[3 * strip + i] & masks[i])
			return true;
	return false;
}

void ScummEngine::upgradeGfxUsageBits() {
	// Widens one word per strip to three in place. Going down, strip i writes from word 3 * i on,
	// so the old words still to be read, all below i, stay intact.
	for (int i = kUsageStrips - 1; i >= 0; i--) {
		// Read before the writes, because for strip 0 the old word and the first new one are the
		// same.
		const uint32 bits = gfxUsageBits[i];
		gfxUsageBits[3 * i] = bits & 0x3FFFFFFF;
		gfxUsageBits[3 * i + 1] = 0;
		gfxUsageBits[3 * i + 2] = 0;
		if (bits & 0x80000000)
			setGfxUsageBit(i, kUsageBitDirty);
		if (bits & 0x40000000)
			setGfxUsageBit(i, kUsageBitRestored);
	}
}

void ScummEngine::clearGfxUsageBits() {
	memset(gfxUsageBits, 0, sizeof(gfxUsageBits));
}

} // End of namespace Scumm
