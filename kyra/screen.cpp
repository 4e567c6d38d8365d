// The Kyrandia drawing surfaces: pages, palettes, fades, region copies, the dissolve and
// the pointer.
#include "kyra/screen.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/kyra.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Kyra {

// Sixteen page numbers address eight 320-wide pixel buffers, and the drawing and copying methods
// work on those buffers rather than on the display. A write to a page is recorded through
// notePageRect or notePageWrite, which count it and, for the buffer of pages 0 and 1, widen the
// changed rectangle that updateScreen hands to the platform. Colours take a separate path:
// setScreenPalette sends a palette at once and keeps it in slot 0, from which the next fade
// starts. Code that writes a page without recording it leaves the display and the write counters
// behind.
const ScreenDim Screen::_screenDimTable[] = {
	{0x00, 0x00, 0x28, 0xC8, 0x0F, 0x0C, 0x00, 0x00},
	{0x08, 0x48, 0x18, 0x38, 0x0F, 0x0C, 0x00, 0x00},
	{0x01, 0x08, 0x26, 0x80, 0x0F, 0x0C, 0x00, 0x00},
	{0x00, 0xC2, 0x28, 0x06, 0x0F, 0x0C, 0x00, 0x00},
	{0x00, 0x90, 0x28, 0x38, 0x04, 0x0C, 0x00, 0x00},
	{0x01, 0x94, 0x26, 0x30, 0x04, 0x1B, 0x00, 0x00},
	{0x00, 0x90, 0x28, 0x38, 0x0F, 0x0D, 0x00, 0x00},
	{0x01, 0x96, 0x26, 0x32, 0x0F, 0x0D, 0x00, 0x00},
	{0x00, 0x00, 0x28, 0x88, 0x0F, 0x0C, 0x00, 0x00},
	{0x01, 0x20, 0x26, 0x80, 0x0F, 0x0C, 0x00, 0x00},
	{0x03, 0x28, 0x22, 0x46, 0x0F, 0x0D, 0x00, 0x00}
};
// The header declares the table without a bound, so its size is known only here, after the
// initialiser.
const int Screen::_screenDimTableCount = ARRAYSIZE(Screen::_screenDimTable);

Screen::Screen(KyraEngine *vm, OSystem *system) : _system(system), _vm(vm) {
	_extraCharSpacing = 0;
	_extraLineSpacing = 0;
	_currentPage = 0;
	// The step of two gives each even page and the odd page after it one buffer, so a write to
	// page 1 is also a write to page 0.
	for (int pageNum = 0; pageNum < SCREEN_PAGE_NUM; pageNum += 2) {
		uint8 *pagePtr = (uint8 *)calloc(SCREEN_PAGE_SIZE, 1);
		if (!pagePtr)
			error("Screen: no memory for page %d", pageNum);
		_pages[pageNum] = _pages[pageNum + 1] = pagePtr;
	}
	_workPalette = (uint8 *)calloc(768, 1);
	for (int i = 0; i < 4; i++)
		_palettes[i] = (uint8 *)calloc(768, 1);
	_shapePages[0] = _shapePages[1] = nullptr;
	_currentDim = &_screenDimTable[0];
	_currentFontId = FID_6_FNT;
	// Null fontData in unloaded slots lets the destructor free every slot without asking which
	// were filled.
	memset(_fontRecords, 0, sizeof(_fontRecords));
	// Starts as the identity: colour index i maps to colour i.
	for (int i = 0; i < 16; i++)
		_textColorMap[i] = (uint8)i;
	_animBlockPtr = nullptr;
	_animBlockSize = 0;
	_drawShapeVar1 = 0;
	_drawShapeVar3 = 1;
	_drawShapeVar4 = 0;
	_drawShapeVar5 = 0;
}

Screen::~Screen() {
	// Only the even entries are freed, because the odd ones hold the same pointers and would be
	// freed twice.
	for (int pageNum = 0; pageNum < SCREEN_PAGE_NUM; pageNum += 2) {
		free(_pages[pageNum]);
		_pages[pageNum] = _pages[pageNum + 1] = nullptr;
	}
	for (int f = 0; f < FID_NUM; f++)
		free(_fontRecords[f].fontData);
	free(_workPalette);
	for (int i = 0; i < 4; i++)
		free(_palettes[i]);
	free(_animBlockPtr);
}

// Draws from the engine's generator when there is an engine, otherwise from the screen's own. max
// is the highest value wanted, so shuffleScreen passes w - 1 to pick among w entries.
uint32 Screen::randomNumber(uint max) {
	return _vm ? _vm->_rnd.getRandomNumber(max) : _ownRnd.getRandomNumber(max);
}

uint8 *Screen::getPagePtr(int pageNum) {
	debug(9, "Screen::getPagePtr(%d)", pageNum);
	assert(pageNum < SCREEN_PAGE_NUM && pageNum >= 0);
	// The caller may write anywhere through the returned pointer, so the whole page is counted as
	// changed. For page 0 or 1 this makes the next update copy the full screen; pageForReading
	// avoids that cost.
	notePageWrite(pageNum);
	return _pages[pageNum];
}

uint64 Screen::pageWrites(const uint8 *buffer) const {
	// No buffer: nothing is read from it.
	if (!buffer)
		return 0;
	for (int pageNum = 0; pageNum < SCREEN_PAGE_NUM; pageNum += 2)
		if (_pages[pageNum] == buffer)
			return _pageWrites[pageNum >> 1];
	return ++_otherBufferReads;
}

void Screen::notePageWrite(const uint8 *buffer) {
	// A matching buffer is passed on by its even page number, which picks the overload that marks
	// the full page.
	for (int pageNum = 0; pageNum < SCREEN_PAGE_NUM; pageNum += 2)
		if (buffer && _pages[pageNum] == buffer)
			notePageWrite(pageNum);
}

void Screen::clearPage(int pageNum) {
	debug(9, "Screen::clearPage(%d)", pageNum);
	if (!pageOk(pageNum)) {
		warning("Screen::clearPage: no page %d", pageNum);
		return;
	}
	notePageWrite(pageNum);
	memset(_pages[pageNum], 0, SCREEN_PAGE_SIZE);
}

// Returns the page that was current before, so a caller can put it back afterwards. A bad number
// changes nothing and returns the page still in use.
int Screen::setCurPage(int pageNum) {
	debug(9, "Screen::setCurPage(%d)", pageNum);
	const int previousPage = _currentPage;
	if (!pageOk(pageNum)) {
		warning("Screen::setCurPage: no page %d", pageNum);
		return previousPage;
	}
	_currentPage = pageNum;
	return previousPage;
}

void Screen::clearCurPage() {
	debug(9, "Screen::clearCurPage()");
	clearPage(_currentPage);
}

uint8 Screen::getPagePixel(int pageNum, int x, int y) {
	debug(9, "Screen::getPagePixel(%d, %d, %d)", pageNum, x, y);
	if (!pageOk(pageNum) || x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H)
		return 0;
	return _pages[pageNum][y * SCREEN_W + x];
}

void Screen::setPagePixel(int pageNum, int x, int y, uint8 color) {
	debug(9, "Screen::setPagePixel(%d, %d, %d, %d)", pageNum, x, y, color);
	if (!pageOk(pageNum) || x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H)
		return;
	// The right and bottom edges are exclusive, hence the + 1 for a single pixel.
	notePageRect(pageNum, x, y, x + 1, y + 1);
	_pages[pageNum][y * SCREEN_W + x] = color;
}

void Screen::updateScreen() {
	debug(9, "Screen::updateScreen()");
	if (_changedLeft < _changedRight && _changedTop < _changedBottom)
		_system->copyRectToScreen(_pages[0] + _changedTop * SCREEN_W + _changedLeft, SCREEN_W, _changedLeft,
		                          _changedTop, _changedRight - _changedLeft, _changedBottom - _changedTop);
	// The empty rectangle is stored inside out, so the first write replaces it through the MIN and
	// MAX in notePageRect: a pixel at (10, 5) gives columns 10 to 11 and rows 5 to 6. If nothing
	// is written, left stays above right and the copy is skipped.
	_changedLeft = SCREEN_W;
	_changedTop = SCREEN_H;
	_changedRight = _changedBottom = 0;
	_system->updateScreen();
}

void Screen::setScreenPalette(const uint8 *palData) {
	debug(9, "Screen::setScreenPalette(%p)", (const void *)palData);
	// Slot 0 records what is on display, and fadePalette relies on it. The test avoids a memcpy of
	// the slot onto itself.
	if (palData != _palettes[0])
		memcpy(_palettes[0], palData, 768);
	uint8 screenPal[256 * 4];
	for (int i = 0; i < 256; i++) {
		for (int c = 0; c < 3; c++) {
			const uint8 v = palData[i * 3 + c];
			// Widens 6 bits to 8 and fills the low bits from the value's own low two, so 0 stays 0
			// and 63 becomes 252 | 3 = 255.
			screenPal[4 * i + c] = (uint8)((v << 2) | (v & 3));
		}
		screenPal[4 * i + 3] = 0;
	}
	_system->setPalette(screenPal, 0, 256);
}

void Screen::fadeFromBlack() {
	debug(9, "Screen::fadeFromBlack()");
	// The fade starts from whatever slot 0 holds; nothing here sets black first.
	fadePalette(_workPalette, 0x54);
}

void Screen::fadeToBlack() {
	debug(9, "Screen::fadeToBlack()");
	uint8 blackPal[768];
	memset(blackPal, 0, sizeof(blackPal));
	fadePalette(blackPal, 0x54);
}

// Moves every component towards its target by at most diff per step, with times kept in 1/256
// ticks. For a delay of 84 and a largest difference of 63, delayInc is 21504 / 63 = 341; the loop
// doubles it to 682 and diff to 2, giving 32 steps of about 2.7 ticks each.
void Screen::fadePalette(const uint8 *palData, int delay) {
	debug(9, "Screen::fadePalette(%p, %d)", (const void *)palData, delay);
	uint8 fadePal[768];
	memcpy(fadePal, _palettes[0], 768);
	uint8 diff, maxDiff = 0;
	for (int i = 0; i < 768; ++i) {
		diff = (uint8)ABS((int)palData[i] - (int)fadePal[i]);
		if (diff > maxDiff)
			maxDiff = diff;
	}
	int delayInc = delay << 8;
	// Equal palettes would divide by zero; they then leave the main loop on its first pass without
	// setting anything.
	if (maxDiff != 0)
		delayInc /= maxDiff;
	int delayAcc = 0;
	diff = 1;
	int acc = delayInc;
	// Bigger colour steps are traded for longer waits until a step lasts at least two ticks (512).
	// The bound on diff ends the loop when delay is 0, and the fade is then a single jump.
	while (diff <= maxDiff && acc <= 511) {
		acc += delayInc;
		++diff;
	}
	for (;;) {
		delayAcc += acc;
		bool changed = false;
		for (int i = 0; i < 768; ++i) {
			const int c1 = palData[i];
			int c2 = fadePal[i];
			if (c1 == c2)
				continue;
			changed = true;
			// The clamp prevents overshoot, so each component lands exactly on its target and the
			// loop can find nothing left to change.
			if (c1 > c2)
				c2 = MIN(c1, c2 + diff);
			else
				c2 = MAX(c1, c2 - diff);
			fadePal[i] = (uint8)c2;
		}
		if (!changed)
			break;
		setScreenPalette(fadePal);
		_system->updateScreen();
		// Only whole ticks are waited for. The fraction stays in delayAcc, so at 682 per step the
		// first wait is 2 ticks and the second 3.
		_system->delayMillis((uint)((delayAcc >> 8) * 1000 / 60));
		delayAcc &= 0xFF;
	}
}

uint8 *Screen::getPalette(int num) {
	debug(9, "Screen::getPalette(%d)", num);
	assert(num >= 0 && num < 4);
	// This is the live slot, not a copy. Writing to it does not change the colours shown until
	// setScreenPalette is called, but writing to slot 0 does move the start of the next fade.
	return _palettes[num];
}

// Cuts at the left and top also shorten the block: x = -5 with w = 20 becomes x = 0, w = 15, skipX
// = 5. Since w is overwritten, callers save it first as the pitch of their own block.
bool Screen::clipToPage(int &x, int &y, int &w, int &h, int &skipX, int &skipY) {
	skipX = skipY = 0;
	if (w <= 0 || h <= 0)
		return false;
	if (x < 0) {
		skipX = -x;
		w += x;
		x = 0;
	}
	if (y < 0) {
		skipY = -y;
		h += y;
		y = 0;
	}
	if (x + w > SCREEN_W)
		w = SCREEN_W - x;
	if (y + h > SCREEN_H)
		h = SCREEN_H - y;
	// A rectangle wholly off the page ends up with a zero or negative size here.
	return w > 0 && h > 0;
}

namespace {

// Copies the n bytes of a row but its zeros, a machine word at a time: most words are all
// colour or all 0, and the rest are merged under a mask of their non-zero bytes. The rows
// must not overlap.
void copyRowSkippingZero(const uint8 *s, uint8 *d, int n) {
	typedef uintptr_t Word;
	const Word ones = ~(Word)0 / 0xFF;
	// Adding 0x7F to the low seven bits of a byte sets its top bit unless those bits are 0, and
	// the sum is at most 0xFE, so nothing carries into the next byte. A byte of 0x80 has no low
	// bits set, which is why v itself is also merged in.
	const Word lows = ones * 0x7F, highs = ones * 0x80;
	int i = 0;
	for (; i + (int)sizeof(Word) <= n; i += sizeof(Word)) {
		Word v;
		// Going through memcpy allows rows at any alignment.
		memcpy(&v, s + i, sizeof(Word));
		if (v == 0)
			continue;
		// The top bit of each byte: whether that byte is not 0.
		const Word set = (((v & lows) + lows) | v) & highs;
		if (set != highs) {
			Word old;
			memcpy(&old, d + i, sizeof(Word));
			// Each marked byte becomes 1 after the shift and 0xFF after the multiplication, giving
			// a mask that takes the source where it is not 0 and the old pixel elsewhere.
			const Word mask = (set >> 7) * 0xFF;
			v = (old & ~mask) | (v & mask);
		}
		memcpy(d + i, &v, sizeof(Word));
	}
	for (; i < n; ++i)
		if (s[i])
			d[i] = s[i];
}

} // End of anonymous namespace

// Colour 0 in the source is transparent and leaves the destination pixel alone. Bit 0 of flags
// selects the mirrored copy, which tests each pixel against the page; the plain copy cuts the
// rectangle once beforehand.
void Screen::copyRegion(int x1, int y1, int x2, int y2, int w, int h, int srcPage, int dstPage, int flags) {
	debug(9, "Screen::copyRegion(%d, %d, %d, %d, %d, %d, %d, %d, %d)", x1, y1, x2, y2, w, h, srcPage, dstPage, flags);
	if (!pageOk(srcPage) || !pageOk(dstPage) || w <= 0 || h <= 0)
		return;
	notePageRect(dstPage, x2, y2, x2 + w, y2 + h);
	const uint8 *src = _pages[srcPage];
	uint8 *dst = _pages[dstPage];
	if (flags & 1) {
		// Mirrored: source column i lands on destination column w - 1 - i.
		for (int j = 0; j < h; ++j) {
			const int sy = y1 + j, dy = y2 + j;
			if (sy < 0 || sy >= SCREEN_H || dy < 0 || dy >= SCREEN_H)
				continue;
			for (int i = 0; i < w; ++i) {
				const int sx = x1 + i, dx = x2 + w - 1 - i;
				if (sx < 0 || sx >= SCREEN_W || dx < 0 || dx >= SCREEN_W)
					continue;
				const uint8 c = src[sy * SCREEN_W + sx];
				if (c)
					dst[dy * SCREEN_W + dx] = c;
			}
		}
		return;
	}
	// Both corners are cut to the pages together.
	const int cutLeft = MAX(0, MAX(-x1, -x2));
	const int cutTop = MAX(0, MAX(-y1, -y2));
	// Moving both corners by the same amount keeps the pixels paired: x1 = -4, x2 = 10, w = 20
	// reads from column 0, writes from column 14 and copies 16 columns.
	x1 += cutLeft;
	x2 += cutLeft;
	w -= cutLeft;
	y1 += cutTop;
	y2 += cutTop;
	h -= cutTop;
	w = MIN(w, MIN(SCREEN_W - x1, SCREEN_W - x2));
	h = MIN(h, MIN(SCREEN_H - y1, SCREEN_H - y2));
	if (w <= 0 || h <= 0)
		return;
	src += y1 * SCREEN_W + x1;
	dst += y2 * SCREEN_W + x2;
	if (src == dst)
		return;
	for (int j = 0; j < h; ++j) {
		// Overlapping copies within one page keep the source rows intact.
		const int row = (srcPage == dstPage || _pages[srcPage] == _pages[dstPage]) && y2 > y1 ? h - 1 - j : j;
		const uint8 *s = src + row * SCREEN_W;
		uint8 *d = dst + row * SCREEN_W;
		// After the cut, two rows can overlap only when y1 equals y2. Copying from the right when
		// the destination lies to the right reads each source pixel before it is overwritten; the
		// next branch is the opposite case.
		if (s < d && d < s + w) {
			for (int i = w - 1; i >= 0; --i)
				if (s[i])
					d[i] = s[i];
		} else if (d < s && s < d + w) {
			for (int i = 0; i < w; ++i)
				if (s[i])
					d[i] = s[i];
		} else {
			copyRowSkippingZero(s, d, w);
		}
	}
}

void Screen::copyRegionToBuffer(int pageNum, int x, int y, int w, int h, uint8 *dest) {
	debug(9, "Screen::copyRegionToBuffer(%d, %d, %d, %d, %d)", pageNum, x, y, w, h);
	if (!pageOk(pageNum) || !dest)
		return;
	const int pitch = w;
	int skipX, skipY;
	if (!clipToPage(x, y, w, h, skipX, skipY))
		return;
	const uint8 *src = _pages[pageNum] + y * SCREEN_W + x;
	// Skips the part of the caller's block that was cut off, leaving those bytes untouched. Rows
	// stay at the uncut width.
	dest += skipY * pitch + skipX;
	for (int j = 0; j < h; ++j) {
		memcpy(dest, src, w);
		dest += pitch;
		src += SCREEN_W;
	}
}

// Unlike copyRegion this copies zeros too, so the block replaces the page contents outright.
void Screen::copyBlockToPage(int pageNum, int x, int y, int w, int h, const uint8 *src) {
	debug(9, "Screen::copyBlockToPage(%d, %d, %d, %d, %d)", pageNum, x, y, w, h);
	if (!pageOk(pageNum) || !src)
		return;
	const int pitch = w;
	int skipX, skipY;
	if (!clipToPage(x, y, w, h, skipX, skipY))
		return;
	notePageRect(pageNum, x, y, x + w, y + h);
	uint8 *dst = _pages[pageNum] + y * SCREEN_W + x;
	src += skipY * pitch + skipX;
	for (int j = 0; j < h; ++j) {
		memcpy(dst, src, w);
		dst += SCREEN_W;
		src += pitch;
	}
}

void Screen::copyToPage0(int y, int h, uint8 page, uint8 *seenBuffer) {
	debug(9, "Screen::copyToPage0(%d, %d, %d)", y, h, page);
	if (!pageOk(page) || !seenBuffer)
		return;
	if (y < 0) {
		h += y;
		y = 0;
	}
	if (y + h > SCREEN_H)
		h = SCREEN_H - y;
	if (h <= 0)
		return;
	const uint8 *src = _pages[page] + y * SCREEN_W;
	// The buffer is filled from its start with the rows left after the cut, wherever y lies, and
	// needs 320 bytes for each of them.
	memcpy(seenBuffer, src, h * SCREEN_W);
	notePageRect(0, 0, y, SCREEN_W, y + h);
	memcpy(_pages[0] + y * SCREEN_W, src, h * SCREEN_W);
}

// x and w count columns of 8 pixels, 40 to a row, while y and h count pixel rows.
void Screen::copyCurPageBlock(int x, int y, int w, int h, uint8 *dst) {
	debug(9, "Screen::copyCurPageBlock(%d, %d, %d, %d)", x, y, w, h);
	if (!dst)
		return;
	if (x < 0)
		x = 0;
	else if (x >= 40)
		return;
	if (x + w > 40)
		w = 40 - x;
	if (y < 0)
		y = 0;
	else if (y >= SCREEN_H)
		return;
	if (y + h > SCREEN_H)
		h = SCREEN_H - y;
	if (w <= 0 || h <= 0)
		return;
	const uint8 *src = _pages[_currentPage] + y * SCREEN_W + x * 8;
	for (int j = 0; j < h; ++j) {
		memcpy(dst, src, w * 8);
		// Rows are packed at the cut width: x = 38 with w = 4 leaves two columns, so 16 bytes per
		// row.
		dst += w * 8;
		src += SCREEN_W;
	}
}

void Screen::copyScreenFromRect(int x, int y, int w, int h, const uint8 *ptr) {
	debug(9, "Screen::copyScreenFromRect(%d, %d, %d, %d)", x, y, w, h);
	copyBlockToPage(0, x * 8, y, w * 8, h, ptr);
}

void Screen::copyScreenToRect(int x, int y, int w, int h, uint8 *ptr) {
	debug(9, "Screen::copyScreenToRect(%d, %d, %d, %d)", x, y, w, h);
	copyRegionToBuffer(0, x * 8, y, w * 8, h, ptr);
}

// Bytes needed for a block of w columns by h rows, in the units copyScreenToRect takes. The full
// screen gives 40 * 200 * 8 = 64000, and a size of 0 is counted as 1.
int Screen::getRectSize(int w, int h) {
	debug(9, "Screen::getRectSize(%d, %d)", w, h);
	w = CLIP(w, 1, 40);
	h = CLIP(h, 1, 200);
	return w * h * 8;
}

void Screen::fillRect(int x1, int y1, int x2, int y2, uint8 color, int pageNum) {
	debug(9, "Screen::fillRect(%d, %d, %d, %d, %d, %d)", x1, y1, x2, y2, color, pageNum);
	if (pageNum == -1)
		pageNum = _currentPage;
	if (!pageOk(pageNum))
		return;
	x1 = MAX(x1, 0);
	y1 = MAX(y1, 0);
	// The corners are inclusive, so the last valid column is 319, and widths below need a + 1.
	x2 = MIN(x2, SCREEN_W - 1);
	y2 = MIN(y2, SCREEN_H - 1);
	if (x1 > x2 || y1 > y2)
		return;
	notePageRect(pageNum, x1, y1, x2 + 1, y2 + 1);
	uint8 *dst = _pages[pageNum] + y1 * SCREEN_W + x1;
	for (int y = y1; y <= y2; ++y) {
		memset(dst, color, x2 - x1 + 1);
		dst += SCREEN_W;
	}
}

// Dissolves one page into another in h steps. Step s writes column x_offs[i] at row y_offs[(s + i)
// % h] for each i, so a step touches every column once and all h steps together visit each pixel
// exactly once. It blocks until finished.
void Screen::shuffleScreen(int sx, int sy, int w, int h, int srcPage, int dstPage, int ticks, bool transparent) {
	debug(9, "Screen::shuffleScreen(%d, %d, %d, %d, %d, %d, %d, %d)", sx, sy, w, h, srcPage, dstPage, ticks, transparent);
	if (!pageOk(srcPage) || !pageOk(dstPage))
		return;
	int skipX, skipY;
	if (!clipToPage(sx, sy, w, h, skipX, skipY))
		return;

	uint16 x_offs[SCREEN_W];
	for (int i = 0; i < SCREEN_W; ++i)
		x_offs[i] = (uint16)i;
	// Swapping keeps each of 0 to w - 1 in the first w entries exactly once; a repeated column
	// would leave another one never copied.
	for (int i = 0; i < w; ++i)
		SWAP(x_offs[i], x_offs[randomNumber(w - 1)]);

	uint8 y_offs[SCREEN_H];
	for (int i = 0; i < SCREEN_H; ++i)
		y_offs[i] = (uint8)i;
	for (int i = 0; i < h; ++i)
		SWAP(y_offs[i], y_offs[randomNumber(h - 1)]);

	const uint8 *src = _pages[srcPage];
	uint8 *dst = _pages[dstPage];
	const uint32 delay = (uint32)(ticks * 1000 / 60);
	for (int step = 0; step < h; ++step) {
		// Each step's pixels lie on every row, shown by the update that ends it.
		notePageRect(dstPage, sx, sy, sx + w, sy + h);
		int rowIndex = step;
		for (int i = 0; i < w; ++i) {
			const int offs = (sy + y_offs[rowIndex]) * SCREEN_W + sx + x_offs[i];
			if (++rowIndex == h)
				rowIndex = 0;
			const uint8 color = src[offs];
			if (!transparent || color != 0)
				dst[offs] = color;
		}
		updateScreen();
		_system->delayMillis(delay);
	}
}

void Screen::setShapePages(int page1, int page2) {
	debug(9, "Screen::setShapePages(%d, %d)", page1, page2);
	if (!pageOk(page1) || !pageOk(page2))
		return;
	// Buffer pointers are kept, not page numbers, so later changes to those pages show up in the
	// flag lookups.
	_shapePages[0] = _pages[page1];
	_shapePages[1] = _pages[page2];
}

int Screen::getShapeFlag1(int x, int y) {
	debug(9, "Screen::getShapeFlag1(%d, %d)", x, y);
	if (!_shapePages[0] || x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H)
		return 0;
	const uint8 color = _shapePages[0][y * SCREEN_W + x];
	// Gives 1 when the top bit is clear: a pixel of 0x85 yields 0 here and 5 from getShapeFlag2.
	// Positions off the page yield 0 from both.
	return (color & 0x80) ? 0 : 1;
}

int Screen::getShapeFlag2(int x, int y) {
	debug(9, "Screen::getShapeFlag2(%d, %d)", x, y);
	if (!_shapePages[0] || x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H)
		return 0;
	return _shapePages[0][y * SCREEN_W + x] & 7;
}

void Screen::setAnimBlockPtr(int size) {
	debug(9, "Screen::setAnimBlockPtr(%d)", size);
	free(_animBlockPtr);
	// The old block's contents are not carried over, and pointers into it become invalid. A size
	// of 0 or less still allocates one byte, while _animBlockSize records 0.
	_animBlockPtr = (uint8 *)calloc(size > 0 ? size : 1, 1);
	assert(_animBlockPtr);
	_animBlockSize = size > 0 ? size : 0;
}

void Screen::setScreenDim(int dim) {
	debug(9, "Screen::setScreenDim(%d)", dim);
	if (dim < 0 || dim >= _screenDimTableCount) {
		warning("Screen::setScreenDim: no dimension %d", dim);
		return;
	}
	_currentDim = &_screenDimTable[dim];
}

const ScreenDim *Screen::getScreenDim(int dim) {
	debug(9, "Screen::getScreenDim(%d)", dim);
	if (dim < 0 || dim >= _screenDimTableCount)
		return nullptr;
	return &_screenDimTable[dim];
}

void Screen::hideMouse() {
	debug(9, "Screen::hideMouse()");
	_system->showMouse(false);
}

void Screen::showMouse() {
	debug(9, "Screen::showMouse()");
	_system->showMouse(true);
}

// Renders the shape on page 8 as scratch space and reads the pixels back as the cursor image.
// Whatever pages 8 and 9 held in that corner is lost.
void Screen::setMouseCursor(int x, int y, const uint8 *shape) {
	debug(9, "Screen::setMouseCursor(%d, %d, %p)", x, y, (const void *)shape);
	if (!shape)
		return;
	const uint8 *header = shapeHeader(shape);
	const int mouseHeight = header[2];
	// The width is a little-endian word in the header, widened by 2: bytes 16 and 0 give 18
	// columns.
	const int mouseWidth = MIN<int>((header[3] | (header[4] << 8)) + 2, SCREEN_W);
	if (mouseHeight == 0 || mouseHeight > SCREEN_H)
		return;
	uint8 *cursor = (uint8 *)malloc(mouseHeight * mouseWidth);
	if (!cursor)
		return;
	// Clearing first keeps old pixels out of the cursor where the shape draws nothing. As fillRect
	// includes both corners, one extra column and row are cleared.
	fillRect(0, 0, mouseWidth, mouseHeight, 0, 8);
	drawShape(8, shape, 0, 0, 0, 0);
	_system->showMouse(false);
	copyRegionToBuffer(8, 0, 0, mouseWidth, mouseHeight, cursor);
	_system->setMouseCursor(cursor, mouseWidth, mouseHeight, x, y, 0, 1);
	_system->showMouse(true);
	free(cursor);
}

} // End of namespace Kyra
