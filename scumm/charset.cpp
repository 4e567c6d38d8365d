// Charset renderers: the text surface, colours and shadows, string widths and line breaks,
// and the glyph drawing of the CHAR charsets, the version 3 fonts and the NES tile font.
#include "scumm/charset.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/gfx.h"
#include "scumm/korean.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

#include <cstring>

namespace Scumm {

namespace {

const byte kCgaColors[16] = {0, 3, 3, 3, 5, 5, 5, 15, 15, 3, 3, 3, 5, 5, 15, 15};
const byte kHercColors[16] = {0, 15, 2, 15, 15, 5, 15, 15, 8, 15, 15, 15, 15, 15, 15, 15};

// The outline passes of a 1-bit glyph as (dy, dx); the last one is the glyph itself.
const int8 kBits1Passes[14][2] = {{0, -2}, {1, -2},  {2, -2}, {2, -1}, {2, 0}, {-1, -1}, {-1, 0},
                                  {-1, 1}, {0, -1},  {0, 1},  {1, -1}, {1, 0}, {1, 1},   {0, 0}};

// Callers pass rows of the band; t.dy turns them into rows of the target before the clipping.
inline void putPixel(const GlyphTarget &t, int x, int y, byte color) {
	y += t.dy;
	if (x >= 0 && y >= 0 && x < t.w && y < t.h)
		t.pixels[y * t.pitch + x] = color;
}

// The columns c0..c1-1 of a glyph's rows, clipped to the target, at bpp bits a pixel packed
// across rows. The map has 16 colours; an 8-bit glyph's other values are colours themselves.
template <int bpp>
void drawGlyphRows(const GlyphTarget &t, int x, int y, const byte *src, int width, int height, int c0, int c1,
                   const byte *map) {
	const int mask = (1 << bpp) - 1;
	for (int row = 0; row < height; row++) {
		const int ty = y + row + t.dy;
		// Rows only go down, so the first one below the target ends the glyph, while those above
		// it are skipped.
		if (ty >= t.h)
			break;
		if (ty < 0)
			continue;
		// x may be negative; the caller must choose c0 and c1 so that x + col stays inside the
		// line.
		byte *line = t.pixels + ty * t.pitch + x;
		// Rows are not padded to bytes. With 2 bits and width 5, row 1 starts at bit 10: byte 1,
		// shifted right by 8 - 2 - 2 = 4.
		uint32 bitPos = (uint32)(row * width + c0) * bpp;
		for (int col = c0; col < c1; col++, bitPos += bpp) {
			const int value = (src[bitPos >> 3] >> (8 - bpp - (bitPos & 7))) & mask;
			// Value 0 is transparent and leaves the target's pixel.
			if (value)
				line[col] = bpp < 8 || value < 16 ? map[value] : (byte)value;
		}
	}
}

// No text in the row's width pixels.
bool textRowClear(const byte *text, int width) {
	// The product repeats the byte eight times, as 0x12 would become 0x1212121212121212, so eight
	// pixels are compared at once. memcpy allows any alignment of the text.
	const uint64 kAllTransparent = 0x0101010101010101ULL * kTextTransparent;
	int col = 0;
	for (; col + 8 <= width; col += 8) {
		uint64 t;
		memcpy(&t, text + col, 8);
		if (t != kAllTransparent)
			return false;
	}
	for (; col < width; col++)
		if (text[col] != kTextTransparent)
			return false;
	return true;
}

// The escape introducer of message codes.
inline bool isCodeByte(const ScummEngine *vm, byte b) {
	return b == 0xFF || (b == 0xFE && vm->_version < 7);
}

// HE text codes "t" and "T" run to the next introducer: the position after it, within size
// (-1: up to the first 0).
int skipToNextCode(const byte *text, int pos, int size, byte introducer) {
	// From the position after "t", the text "12", introducer, "A" gives the index of "A". At a 0
	// the position stays on it, so the caller's loop sees the end.
	while ((size < 0 || pos < size) && text[pos] && text[pos] != introducer)
		pos++;
	if ((size < 0 || pos < size) && text[pos])
		pos++;
	return pos;
}

} // End of anonymous namespace

// ---- the base ----

CharsetRenderer::CharsetRenderer(ScummEngine *vm)
    : _nextLeft(0), _nextTop(0), _top(0), _left(0), _startLeft(0), _right(0), _color(0), _center(false),
      _hasMask(false), _ignoreCharsetMask(false), _textScreenID(kMainVirtScreen), _blitAlso(false), _firstChar(false),
      _disableOffsX(false), _vm(vm), _curId(0) {
	// The text surface covers the screen and starts out transparent. Each row's ink span is empty,
	// which is written as left not below right.
	memset(&_textSurface, 0, sizeof(_textSurface));
	_textSurface.create((uint16)vm->_screenWidth, (uint16)vm->_screenHeight, 1);
	memset(_textSurface.pixels, kTextTransparent, (size_t)_textSurface.pitch * _textSurface.h);
	_inkLeft.assign(_textSurface.h, 0);
	_inkRight.assign(_textSurface.h, 0);
}

CharsetRenderer::~CharsetRenderer() {
	_textSurface.free();
}

// The mask keeps the index within the 16 entries of the tables; in other render modes the colour
// passes unchanged.
byte CharsetRenderer::translateColor(byte color) const {
	if (_vm->_renderMode == Common::kRenderModeCGA)
		return kCgaColors[color & 15];
	if (_vm->_renderMode == Common::kRenderModeHercGreen || _vm->_renderMode == Common::kRenderModeHercAmber)
		return kHercColors[color & 15];
	return color;
}

void CharsetRenderer::setColor(byte color) {
	_color = translateColor(color);
}

bool CharsetRenderer::isTwoByteLead(byte b) const {
	return _vm->_cjkMode && (b & 0x80);
}

// Chooses where glyphs go: straight to the band's pixels, or to the separate text surface when the
// band is double buffered and the charset mask is in use.
GlyphTarget CharsetRenderer::textTarget(VirtScreen *vs, bool forceScreen) const {
	GlyphTarget t;
	if (forceScreen || _ignoreCharsetMask || !vs->doubleBuffered) {
		// The whole visible width: a window scrolled along a line runs on into the next
		// line's bytes, and the buffer's spare lines hold the last visible line's end.
		t.pixels = vs->getPixels(0, 0);
		t.pitch = vs->pitch;
		t.w = vs->w;
		t.h = vs->h;
		t.dy = 0;
		// A capture takes the place of the screen. Its canvas is made and filled at the band's
		// first use and then kept, so later glyphs add to it.
		if (_capture && vs->number >= 0 && vs->number < 3) {
			// The same layout, from the band's first visible pixel.
			std::vector<byte> &canvas = _capture->canvas[vs->number];
			if (!_capture->used[vs->number]) {
				canvas.assign((size_t)vs->pitch * vs->h, _capture->fill);
				_capture->used[vs->number] = true;
			}
			t.pixels = canvas.data();
		}
	} else {
		// The text surface's rows count from the top of the screen, not the band's.
		t.pixels = (byte *)_textSurface.pixels;
		t.pitch = _textSurface.pitch;
		t.w = _textSurface.w;
		t.h = _textSurface.h;
		t.dy = (int)vs->topLine - _vm->_screenTopLine;
	}
	return t;
}

// Widens the ink range and the row spans to hold the rectangle, right and bottom exclusive. Spans
// may include clear pixels but must not miss inked ones, because textInRow() looks nowhere else.
void CharsetRenderer::textInked(int left, int top, int right, int bottom) {
	left = MAX(left, 0);
	right = MIN(right, (int)_textSurface.w);
	top = MAX(top, 0);
	bottom = MIN(bottom, (int)_inkLeft.size());
	if (left >= right || top >= bottom)
		return;
	// An empty range is replaced and not merged, or its old ends would stretch the new one.
	if (_inkTop >= _inkBottom) {
		_inkTop = top;
		_inkBottom = bottom;
		_inkMinX = left;
		_inkMaxX = right;
	} else {
		_inkTop = MIN(_inkTop, top);
		_inkBottom = MAX(_inkBottom, bottom);
		_inkMinX = MIN(_inkMinX, left);
		_inkMaxX = MAX(_inkMaxX, right);
	}
	for (int y = top; y < bottom; y++) {
		if (_inkLeft[y] >= _inkRight[y]) {
			_inkLeft[y] = (int16)left;
			_inkRight[y] = (int16)right;
		} else {
			_inkLeft[y] = (int16)MIN<int>(_inkLeft[y], left);
			_inkRight[y] = (int16)MAX<int>(_inkRight[y], right);
		}
	}
}

// Tests the recorded span first and reads pixels only where it meets the question. Clear results
// shrink the span, so repeated questions get cheaper.
bool CharsetRenderer::textInRow(int y, int left, int right) {
	if (!textMayBeInRow(y, left, right))
		return false;
	int16 &inkLeft = _inkLeft[y], &inkRight = _inkRight[y];
	// With a span of 10 to 50 and a question from 0 to 30, pixels 10 to 29 are read; if clear, the
	// span becomes 30 to 50. A clear stretch in the middle changes nothing.
	const int from = MAX(left, (int)inkLeft), to = MIN(right, (int)inkRight);
	if (!textRowClear((const byte *)_textSurface.pixels + y * _textSurface.pitch + from, to - from))
		return true;
	// What was looked at is clear: the span loses it where it reaches an end.
	if (left <= inkLeft)
		inkLeft = (int16)to;
	else if (right >= inkRight)
		inkRight = (int16)from;
	return false;
}

bool CharsetRenderer::textInRect(int left, int right, int top, int bottom) {
	const int from = MAX(top, _inkTop), to = MIN(bottom, _inkBottom);
	// Rows and columns outside the overall range are answered without touching a row.
	if (from >= to || MAX(left, _inkMinX) >= MIN(right, _inkMaxX))
		return false;
	for (int y = from; y < to; y++)
		if (textInRow(y, left, right))
			return true;
	// Rows found empty at either end of the range leave it.
	while (_inkTop < _inkBottom && _inkLeft[_inkTop] >= _inkRight[_inkTop])
		_inkTop++;
	// The column range is not narrowed here; it starts afresh in textInked() once the row range is
	// empty.
	while (_inkTop < _inkBottom && _inkLeft[_inkBottom - 1] >= _inkRight[_inkBottom - 1])
		_inkBottom--;
	return false;
}

// The margin of 3 covers what drawBits1() may add around a glyph: outline passes reach 2 pixels
// left and 2 down, and a shadow goes one further. Glyphs drawn anywhere but on the text surface
// leave no ink record.
void CharsetRenderer::noteGlyph(const GlyphTarget &t, int x, int y, int width, int height) {
	if (t.pixels == _textSurface.pixels)
		textInked(x - 3, y + t.dy - 3, x + width + 3, y + t.dy + height + 3);
}

// During a capture the rectangle is recorded with its band, and the screen is not marked.
void CharsetRenderer::markDirty(int band, int left, int right, int top, int bottom) {
	if (_capture)
		_capture->marks.push_back({band, left, right, top, bottom});
	else
		_vm->markRectAsDirty((VirtScreenNumber)band, left, right, top, bottom);
}

// Measures up to the end of the line or text, following charset changes on the way and restoring
// the old charset at the end. The width starts at 1, as in addLinebreaks(), so an empty text
// measures 1.
int CharsetRenderer::getStringWidth(int arg, const byte *text, int size) {
	int width = 1;
	if (size < 0) {
		// A text inside a resource ends with its block.
		const byte *start;
		uint32 blockSize;
		// The size becomes the bytes from text to the end of its block. If no block is found it
		// stays negative, and a 0 ends the text.
		if (_vm->res.findBlock(text, start, blockSize))
			size = (int)(start + blockSize - text);
	}
	// Skips n argument bytes; without a known size a 0 ends the text.
	auto skipArg = [&](int &p, int n) {
		for (int k = 0; k < n; k++) {
			if (size >= 0 ? p >= size : !text[p])
				return;
			p++;
		}
	};
	const int oldId = _curId;
	const bool he72 = _vm->_heversion >= 72;
	const byte heCode = _vm->_heversion >= 80 ? 0x7F : '@';
	int pos = 0;
	byte chr;
	while ((size < 0 || pos < size) && (chr = text[pos++]) != 0 && chr != 13 && chr != '\n') {
		if (he72) {
			if (chr == heCode) {
				// A code cut off by the end of the text counts as 0 and ends the measuring.
				const byte code = size >= 0 && pos >= size ? 0 : text[pos];
				if (!code)
					break;
				pos++;
				if (code == 't' || code == 'T') {
					pos = skipToNextCode(text, pos, size, heCode);
					continue;
				}
				// These codes end the line being measured.
				if (code == 'w' || code == 'n' || code == 'h')
					break;
				continue;
			}
		} else {
			if (chr == '@')
				continue;
			if (isCodeByte(_vm, chr)) {
				const byte code = size >= 0 && pos >= size ? 0 : text[pos];
				if (!code)
					break;
				pos++;
				if (code == 3 || code == 1 || code == 9 || code == 2)
					break;
				if (code == 8) {
					if (arg == 1)
						break;
					while (text[pos] == ' ')
						pos++;
					if (text[pos])
						pos++;
					continue;
				}
				if (code == 21 || code == 10 || code == 12 || code == 13) {
					skipArg(pos, 2);
					continue;
				}
				// The first of the two argument bytes names the charset. The characters after it
				// must be measured in that charset; a number out of range leaves the current one.
				if (code == 14) {
					const byte id = size >= 0 && pos >= size ? 0 : text[pos];
					skipArg(pos, 2);
					if (id < _vm->_numCharsets)
						setCurID(id);
					continue;
				}
				// Any other code is measured as a character of its own.
				chr = code;
			}
		}
		// The pair counts once with the full width, so its second byte must be skipped or it would
		// be measured as well.
		if (isTwoByteLead(chr)) {
			width += _vm->_cjkWidth;
			skipArg(pos, 1);
			continue;
		}
		width += getCharWidth(chr);
	}
	if (_curId != oldId)
		setCurID(oldId);
	return width;
}

// Breaks lines in place: the last space before the overflow becomes 13, or a 13 is inserted at a
// Korean break place. With maxWidth 41 and characters 8 wide, "AB CDEF" reaches 49 at "E", the
// space at index 2 is replaced, and measuring restarts at "C".
void CharsetRenderer::addLinebreaks(int a, byte *str, int pos, int maxWidth, int size) {
	int lastSpace = -1, lastKorean = -1;
	// The charset in force at each break place, and where the current line starts.
	int spaceCharset = _curId, koreanCharset = _curId;
	int lineStart = pos;
	int curw = 1;
	const int oldId = _curId;
	const bool korean = _vm->_cjkMode && _vm->_gameLanguage == Common::kLanguageKorean && !_center;
	const bool he72 = _vm->_heversion >= 72;
	const byte heCode = _vm->_heversion >= 80 ? 0x7F : '@';
	// The byte ranges of a Hangul syllable in the two-byte Korean code: lead 0xB0 to 0xC8, second
	// byte 0xA1 to 0xFE.
	auto hangulAt = [&](int p) {
		return p >= 0 && str[p] >= 0xB0 && str[p] <= 0xC8 && str[p + 1] >= 0xA1 && str[p + 1] <= 0xFE;
	};

	// Skips n argument bytes, never past the buffer.
	auto skipArg = [&](int &p, int n) {
		for (int k = 0; k < n && p < size - 1; k++)
			p++;
	};
	// Stopping at size - 1 keeps the read of the byte after chr inside the buffer.
	while (pos < size - 1 && str[pos]) {
		const int start = pos;
		byte chr = str[pos++];
		if (he72) {
			if (chr == heCode) {
				const byte code = str[pos];
				if (!code)
					break;
				pos++;
				if (code == 't' || code == 'T') {
					pos = skipToNextCode(str, pos, size - 1, heCode);
					continue;
				}
				if (code == 'h' || code == 'w')
					break;
				// An explicit line break restarts the width; the text after it is measured as a
				// new line.
				if (code == 'n') {
					curw = 1;
					lineStart = pos;
				}
				continue;
			}
		} else {
			if (chr == '@')
				continue;
			if (isCodeByte(_vm, chr)) {
				const byte code = str[pos];
				if (!code)
					break;
				pos++;
				if (code == 3 || code == 2 || code == 9)
					break;
				if (code == 1) {
					curw = 1;
					lineStart = pos;
					continue;
				}
				// With a equal to 1 the code starts a new line. Otherwise the spaces after it turn
				// into '@', which this loop and the printChar() methods pass over.
				if (code == 8) {
					if (a == 1) {
						curw = 1;
						lineStart = pos;
					} else {
						// The spaces after a wait neither count nor break.
						while (str[pos] == ' ')
							str[pos++] = '@';
					}
					continue;
				}
				if (code == 21 || code == 10 || code == 12 || code == 13) {
					skipArg(pos, 2);
					continue;
				}
				if (code == 14) {
					const byte id = str[pos];
					skipArg(pos, 2);
					if (id < _vm->_numCharsets)
						setCurID(id);
					continue;
				}
				chr = code;
			}
		}

		// The space is noted before its width is added, so a space that itself overflows the line
		// can still be the break place.
		if (chr == ' ') {
			lastSpace = start;
			spaceCharset = _curId;
		}

		if (korean) {
			const byte before = start > 0 ? str[start - 1] : 0;
			const byte before2 = start > 1 ? str[start - 2] : 0;
			bool place = false;
			// A break may go before a syllable that has another high byte after it, but not
			// between it and an opening bracket, or a quote that follows a space.
			if (hangulAt(start) && start + 2 < size && str[start + 2] >= 0xA1 && str[start + 2] <= 0xFE)
				place = !(before == '(' || ((before == '`' || before == '\'') && before2 == ' '));
			else if (chr == '(' && hangulAt(start - 2))
				place = true;
			// A line's first character is no place to break before.
			if (place && start > lineStart) {
				lastKorean = start;
				koreanCharset = _curId;
			}
		}

		if (isTwoByteLead(chr)) {
			curw += _vm->_cjkWidth;
			if (str[pos])
				pos++;
		} else {
			curw += getCharWidth(chr);
		}

		// Without a break place the line runs on past the width; a long word is not split.
		if (curw <= maxWidth || (lastSpace == -1 && lastKorean == -1))
			continue;
		int breakAt = -1, charset = _curId;
		// The place further along the text wins, as it fills the line better.
		if (lastKorean > lastSpace) {
			// The whole rest of the buffer moves (arguments may hold zeros); its last
			// two bytes must be free.
			if (size >= 2 && !str[size - 2] && !str[size - 1]) {
				// With size 10 and a place at index 4, bytes 4 to 7 move to 5 to 8. Byte 9 stays 0
				// and still ends the text.
				memmove(str + lastKorean + 1, str + lastKorean, size - 2 - lastKorean);
				str[lastKorean] = 13;
				breakAt = lastKorean;
				charset = koreanCharset;
			} else if (lastSpace != -1) {
				str[lastSpace] = 13;
				breakAt = lastSpace;
				charset = spaceCharset;
			}
		} else {
			str[lastSpace] = 13;
			breakAt = lastSpace;
			charset = spaceCharset;
		}
		// Both places belong to the finished line and must not be used for the next one.
		lastSpace = lastKorean = -1;
		curw = 1;
		if (breakAt < 0)
			continue;
		// The new line is measured from its start: the characters after the break place
		// already walked belong to it.
		pos = lineStart = breakAt + 1;
		// A charset code between the break place and the overflow has already taken effect. It is
		// undone here and read again as the walk repeats.
		if (charset != _curId)
			setCurID(charset);
	}
	if (_curId != oldId)
		setCurID(oldId);
}

// ---- the charsets with glyph data ----

CharsetRendererCommon::CharsetRendererCommon(ScummEngine *vm)
    : CharsetRenderer(vm), _bitsPerPixel(0), _fontHeight(0), _numChars(0), _shadowColor(0), _shadowMode(0),
      _fontData(nullptr), _fontDataSize(0), _fontResource(nullptr), _fontResourceId(0), _fontResourceSize(0) {
}

// Makes _fontData point at the current charset's glyph table, and returns false if there is none.
// Glyph lookups call it first because a reload may give the charset another address.
bool CharsetRendererCommon::refreshFont() {
	// The glyph table is worked out once per load of the charset; each use still counts as
	// one, as getResourceAddress counts it.
	ResourceManager &res = _vm->res;
	// The kept pointer holds only while charset number, address and block size are all the same.
	if (_fontResource && _fontResourceId == _curId && res.address[rtCharset] && _curId < res.num[rtCharset] &&
	    res.address[rtCharset][_curId] == _fontResource && ResourceManager::blockSize(_fontResource) == _fontResourceSize) {
		res.setResourceCounter(rtCharset, _curId, 1);
		return _fontData != nullptr;
	}
	const byte *ptr = _vm->getResourceAddress(rtCharset, _curId);
	if (!ptr)
		return false;
	const uint32 size = _vm->getResourceSize(rtCharset, _curId);
	// These are stored before the size test, so a block that is too small is remembered too and
	// answered with false from the shortcut above.
	_fontResource = ptr;
	_fontResourceId = _curId;
	_fontResourceSize = size;
	const uint32 start = _vm->_version == 4 ? 17 : 29;
	// setCurID() reads four bytes at the start of the table, so at least those must be present.
	if (size < start + 4) {
		_fontData = nullptr;
		_fontDataSize = 0;
		return false;
	}
	_fontData = ptr + start;
	_fontDataSize = size - start;
	return true;
}

void CharsetRendererCommon::setCurID(int id) {
	if (id < 0 || id >= _vm->_numCharsets)
		error("Printing with bad charset %d", id);
	// The number must be set before refreshFont(), which loads whatever _curId names.
	_curId = (byte)id;
	if (!_vm->getResourceAddress(rtCharset, id))
		error("CharsetRendererCommon::setCurID: charset %d not found!", id);
	// If no table is found the character count stays 0, and findGlyph() then refuses every
	// character.
	_bitsPerPixel = _fontHeight = _numChars = 0;
	if (refreshFont()) {
		_bitsPerPixel = _fontData[0];
		_fontHeight = _fontData[1];
		_numChars = READ_LE_UINT16(_fontData + 2);
		// A depth of 0 is accepted from HE version 90 on, where isWizFont() takes it for a charset
		// of Wiz images.
		if (_bitsPerPixel != 1 && _bitsPerPixel != 2 && _bitsPerPixel != 4 && _bitsPerPixel != 8 &&
		    !(_vm->_heversion >= 90 && _bitsPerPixel == 0)) {
			warning("Charset %d: %d bits per pixel", id, _bitsPerPixel);
			_numChars = 0;
		}
		// Only the offsets the block holds.
		_numChars = MIN<int32>(_numChars, (_fontDataSize - 4) / 4);
	} else {
		warning("Charset %d holds no glyph table", id);
	}
	selectMultiFont();
}

void CharsetRendererCommon::selectMultiFont() {
	if (!_vm->_cjkMode || !_vm->_multiFontMode)
		return;
	// Charset 6 shares font set 0. The others use the set of their own number or, if that is not
	// loaded, the one closest in height.
	int set = _curId == 6 ? 0 : _curId;
	if (set >= ScummEngine::kMultiFonts || !_vm->_multiFontData[set]) {
		debug(7, "Cannot find matching font set for charset #%d, use nearest font set", _curId);
		int best = -1;
		for (int i = 0; i < ScummEngine::kMultiFonts; i++) {
			if (!_vm->_multiFontData[i])
				continue;
			// On a tie the later set wins: for a height of 16, sets of 14 and 18 are both 2 away
			// and the second is taken.
			if (best < 0 || ABS(_vm->_multiFontHeight[i] - _fontHeight) <= ABS(_vm->_multiFontHeight[best] - _fontHeight))
				best = i;
		}
		if (best < 0)
			return;
		set = best;
		debug(7, "Found #%d", set);
	}
	_vm->selectDoubleByteFontSet(set);
}

// The larger height is used so that a line mixing both fonts has room for either.
int CharsetRendererCommon::getFontHeight() {
	if (_vm->_cjkMode)
		return MAX<int>(_fontHeight, _vm->_cjkHeight + 1);
	return _fontHeight;
}

// In drawBits1(), mode 1 shades the pixels to the right and below, and mode 2 also the diagonal
// one between them.
void CharsetRendererCommon::enableShadow(bool on) {
	if (!on) {
		_shadowMode = 0;
	} else if (_vm->_gamePlatform == Common::kPlatformFMTowns) {
		_shadowColor = 8;
		_shadowMode = 1;
	} else {
		_shadowColor = 0;
		_shadowMode = 2;
	}
}

// Draws the glyph several times, shifted by the pass table: first the outline in the shadow
// colour, last the glyph itself in _color, which must come on top.
void CharsetRendererCommon::drawBits1(const GlyphTarget &t, int x, int y, const byte *src, int width, int height) {
	int firstPass = 13;
	if (_vm->_cjkMode) {
		// Starting at pass 13 gives no outline, 12 a single copy down and to the right, 5 all
		// eight neighbours, and 0 the whole table.
		const int kind = _vm->_gameId == GID_DIG ? 2 : _vm->_cjkShadowKind;
		firstPass = kind == 1 ? 13 : kind == 2 ? 12 : kind == 3 ? 0 : 5;
	}
	const int rowBytes = (width + 7) / 8;
	// The columns and rows a pixel plus its shadow may take, inside the target.
	const int shadowMode = _shadowMode;
	const byte shadowColor = _shadowColor;
	for (int pass = firstPass; pass < 14; pass++) {
		const byte color = pass == 13 ? _color : shadowColor;
		const int ox = x + kBits1Passes[pass][1];
		const int oy = y + kBits1Passes[pass][0] + t.dy;
		for (int row = 0; row < height; row++) {
			const int py = oy + row;
			// Row -1 is still walked because its shadow falls on row 0; the same goes for column
			// -1 below.
			if (py < -1 || py >= t.h)
				continue;
			const byte *bits = src + row * rowBytes;
			byte *line = t.pixels + py * t.pitch;
			const bool rowIn = py >= 0, belowIn = py + 1 < t.h && py + 1 >= 0;
			for (int b = 0; b < rowBytes; b++) {
				byte v = bits[b];
				if (!v)
					continue;
				for (int bit = 0; v && bit < 8; bit++, v <<= 1) {
					if (!(v & 0x80))
						continue;
					const int col = 8 * b + bit;
					// A width of 12 takes two bytes a row, and the last four bits are padding.
					if (col >= width)
						break;
					const int px = ox + col;
					if (px < -1 || px >= t.w)
						continue;
					// The shadow goes down before the pixel, and the scan runs right and down, so
					// a lit neighbour later paints over a shadow laid on it.
					if (shadowMode) {
						if (rowIn && px + 1 < t.w)
							line[px + 1] = shadowColor;
						if (belowIn && px >= 0) {
							line[t.pitch + px] = shadowColor;
							if (shadowMode == 2 && px + 1 < t.w)
								line[t.pitch + px + 1] = shadowColor;
						}
					}
					if (rowIn && px >= 0)
						line[px] = color;
				}
			}
		}
	}
}

// ---- CHAR charsets ----

CharsetRendererClassic::CharsetRendererClassic(ScummEngine *vm) : CharsetRendererCommon(vm) {
}

// Fills g from the charset, or returns false if the character has no usable glyph. Each offset
// counts from the start of the table.
bool CharsetRendererClassic::findGlyph(byte chr, Glyph &g) {
	if (!refreshFont() || chr >= _numChars)
		return false;
	// The offsets follow a 4-byte header, four bytes each: the one for character 65 is at 4 + 260
	// = 264.
	const uint32 offs = READ_LE_UINT32(_fontData + 4 + 4 * chr);
	// A glyph must lie whole inside its charset.
	if (!offs || offs >= 0x10000 || offs > _fontDataSize - 4)
		return false;
	const byte *p = _fontData + offs;
	g.width = p[0];
	g.height = p[1];
	g.offsX = (int8)p[2];
	g.offsY = (int8)p[3];
	g.bits = p + 4;
	// A Wiz image is not rows of packed pixels, so the size computed below does not apply to it.
	if (isWizFont())
		return true;
	// A glyph of 7 by 9 at 1 bit needs 63 bits, rounded up to 8 bytes.
	const uint32 bits = (uint32)g.width * g.height * _bitsPerPixel;
	return (bits + 7) / 8 <= _fontDataSize - offs - 4;
}

bool CharsetRendererClassic::isWizFont() const {
	return (_vm->_heversion >= 71 && _bitsPerPixel == 8) || (_vm->_heversion >= 90 && _bitsPerPixel == 0);
}

int CharsetRendererClassic::getCharWidth(byte chr) {
	if (isTwoByteLead(chr))
		return _vm->_cjkWidth / 2;
	Glyph g;
	if (!findGlyph(chr, g))
		return 0;
	// The same advance that printChar() makes, unless _disableOffsX drops the offset there.
	return g.width + g.offsX;
}

void CharsetRendererClassic::drawBitsN(const GlyphTarget &t, int x, int y, const byte *src, int bpp, int width,
                                       int height) {
	// The columns inside the target: at x = -3 the first is 3, and at 4 pixels from the right edge
	// only columns 0 to 3 remain. This is the range drawGlyphRows() depends on.
	const int c0 = MAX(0, -x), c1 = MIN(width, t.w - x);
	if (c0 >= c1)
		return;
	typedef void (*Rows)(const GlyphTarget &, int, int, const byte *, int, int, int, int, const byte *);
	// Each depth has its own compiled loop; an unknown depth draws nothing.
	const Rows rows = bpp == 1 ? drawGlyphRows<1> : bpp == 2 ? drawGlyphRows<2>
	                : bpp == 4 ? drawGlyphRows<4> : bpp == 8 ? drawGlyphRows<8> : nullptr;
	if (rows)
		rows(t, x, y, src, width, height, c0, c1, _vm->_charsetColorMap);
}

// Draws one character at _left and _top, then moves the pen and grows _str, the rectangle of the
// text printed so far.
void CharsetRendererClassic::printChar(int chr) {
	const bool twoByte = chr > 255 && _vm->_cjkMode;
	checkRange(_vm->_numCharsets - 1, 1, _curId, "Printing with bad charset %d");

	// A pen above every band may still belong to one that its line reaches down into.
	VirtScreen *vs = _vm->findVirtScreen(_top);
	if (!vs)
		vs = _vm->findVirtScreen(_top + getFontHeight());
	if (!vs || chr == '@')
		return;

	// The glyph's value 1 takes the text colour; the other values keep what the map already holds.
	_vm->_charsetColorMap[1] = translateColor(_color);

	Glyph g;
	bool shadow = false;
	if (twoByte) {
		g.bits = _vm->getDoubleByteGlyph(chr);
		if (!g.bits)
			return;
		g.width = _vm->_cjkWidth;
		g.height = _vm->_cjkHeight;
		g.offsX = g.offsY = 0;
		// Only glyphs larger than 8 by 8 get a shadow; it adds one column and one row to the area
		// marked and copied.
		shadow = g.width > 8 && g.height > 8;
		enableShadow(shadow);
	} else {
		if (!findGlyph((byte)chr, g))
			return;
		if (_disableOffsX)
			g.offsX = 0;
		enableShadow(false);
	}
	const int width = g.width + (shadow ? 1 : 0);
	const int height = g.height + (shadow ? 1 : 0);

	if (_firstChar)
		_str = Common::Rect();
	// The glyph's own offsets shift the pen. The vertical one is taken back on both ways out
	// below, so the line keeps its height for the next character.
	_top += g.offsY;
	_left += g.offsX;
	// A glyph that does not fit is skipped, but the pen still moves on. With _right at 319, a
	// glyph 8 wide at 315 would end at 323, past 320.
	if (_left + g.width > _right + 1 || _left < 0) {
		_left += g.width;
		_top -= g.offsY;
		return;
	}
	_disableOffsX = false;
	// Set only once a glyph is really drawn, so skipped ones do not start the rectangle.
	if (_firstChar) {
		_str.left = _str.right = (int16)_left;
		_str.top = _str.bottom = (int16)_top;
		_firstChar = false;
	}
	if (_str.left > _left)
		_str.left = (int16)_left;
	if (_str.top > _top)
		_str.top = (int16)_top;

	const int drawTop = _top - vs->topLine;
	markDirty(vs->number, _left, _left + width, drawTop, drawTop + height);
	if (!_ignoreCharsetMask) {
		// ScummEngine::setCameraAt() reads this flag to stop the talk when the view moves.
		_hasMask = true;
		_textScreenID = vs->number;
	}

	// In Korean-only mode the overlay shows the text in place of the game's glyphs.
	if (!v1KoreanOnly) {
		const bool viaBack = _blitAlso && vs->doubleBuffered && vs->backPixels;
		GlyphTarget t = textTarget(vs, false);
		if (viaBack) {
			if (!_ignoreCharsetMask)
				warning("Text drawn through the back buffer without the charset mask off");
			// Forcing the screen gives the band's own pitch, size and row offset 0, which the back
			// buffer is then drawn with.
			t = textTarget(vs, true);
			t.pixels = vs->getBackPixels(0, 0);
		}
		// Wiz glyphs go through the Wiz image code with the whole target as clip; without a Wiz
		// object nothing is drawn.
		if (isWizFont() && !twoByte) {
			ScummEngine_v70he *he = static_cast<ScummEngine_v70he *>(_vm);
			const Common::Rect clip(0, 0, (int16)t.w, (int16)t.h);
			if (he->_wiz)
				he->_wiz->copyWizImage(t.pixels, g.bits, t.pitch, t.h, _left, drawTop + t.dy, g.width, g.height, &clip,
				                       0, nullptr, nullptr);
		} else if (twoByte) {
			drawBits1(t, _left, drawTop, g.bits, g.width, g.height);
		} else {
			drawBitsN(t, _left, drawTop, g.bits, _bitsPerPixel, g.width, g.height);
		}
		noteGlyph(t, _left, drawTop, width, height);
		if (viaBack) {
			// The glyph's rectangle, clipped, from the back buffer to the front.
			const int x0 = MAX(0, (int)_left), x1 = MIN((int)_left + width, t.w);
			const int y0 = MAX(0, drawTop), y1 = MIN(drawTop + height, t.h);
			for (int row = y0; row < y1 && x0 < x1; row++)
				memcpy(vs->getPixels(x0, row), vs->getBackPixels(x0, row), x1 - x0);
		}
	}

	_left += g.width;
	if (_str.right < _left) {
		_str.right = (int16)_left;
		if (shadow)
			_str.right++;
	}
	if (_str.bottom < _top + g.height)
		_str.bottom = (int16)(_top + g.height);
	_top -= g.offsY;
}

// Draws at a given place on any surface, without moving the pen, growing _str or marking the
// screen. Wiz charsets draw nothing here.
void CharsetRendererClassic::drawChar(int chr, Graphics::Surface &s, int x, int y) {
	GlyphTarget t = {(byte *)s.pixels, s.pitch, s.w, s.h, 0};
	if (chr > 255 && _vm->_cjkMode) {
		const byte *bits = _vm->getDoubleByteGlyph(chr);
		if (!bits)
			return;
		enableShadow(_vm->_cjkWidth > 8 && _vm->_cjkHeight > 8);
		drawBits1(t, x, y, bits, _vm->_cjkWidth, _vm->_cjkHeight);
		noteGlyph(t, x, y, _vm->_cjkWidth, _vm->_cjkHeight);
		return;
	}
	Glyph g;
	if (!findGlyph((byte)chr, g) || isWizFont())
		return;
	_vm->_charsetColorMap[1] = translateColor(_color);
	drawBitsN(t, x, y, g.bits, _bitsPerPixel, g.width, g.height);
	noteGlyph(t, x, y, g.width, g.height);
}

// ---- version 3 fonts ----

CharsetRendererV3::CharsetRendererV3(ScummEngine *vm) : CharsetRendererCommon(vm), _widthTable(nullptr), _builtIn(false) {
}

// Layout of the resource: the character count at byte 4, the height at byte 5, one width per
// character from byte 6, then 8 bytes of bits per character.
void CharsetRendererV3::setCurID(int id) {
	if (id < 0 || id >= _vm->_numCharsets)
		error("Printing with bad charset %d", id);
	_curId = (byte)id;
	const byte *ptr = _vm->getResourceAddress(rtCharset, id);
	if (!ptr)
		error("CharsetRendererCommon::setCurID: charset %d not found!", id);
	const uint32 size = _vm->getResourceSize(rtCharset, id);
	_bitsPerPixel = 1;
	_numChars = size >= 6 ? ptr[4] : 0;
	_fontHeight = size >= 6 ? ptr[5] : 0;
	// Only the characters whose width and 8 bytes the resource holds.
	if (size < 6 + 9u * _numChars) {
		warning("Charset %d holds %u bytes, too few for %d characters", id, size, _numChars);
		_numChars = 0;
	}
	_widthTable = ptr + 6;
	_fontData = ptr + 6 + _numChars;
	_fontDataSize = 8 * _numChars;
	selectMultiFont();
}

int CharsetRendererV3::getFontHeight() {
	if (_vm->_cjkMode)
		return MAX<int>(_fontHeight, _vm->_cjkHeight + 1);
	return _fontHeight;
}

// Besides finding the glyph, this renews _widthTable, so getCharWidth() must call it before
// reading a width.
const byte *CharsetRendererV3::glyphBits(byte chr) {
	// The resource may have moved since the charset was chosen.
	const byte *ptr = _vm->getResourceAddress(rtCharset, _curId);
	if (!ptr || chr >= _numChars)
		return nullptr;
	_widthTable = ptr + 6;
	_fontData = ptr + 6 + _numChars;
	return _fontData + 8 * chr;
}

int CharsetRendererV3::getCharWidth(byte chr) {
	if (isTwoByteLead(chr))
		return _vm->_cjkWidth / 2;
	// A missing glyph has width 0, so the width table is not read beyond its characters.
	if (!glyphBits(chr))
		return 0;
	return _widthTable[chr];
}

// The bits above the colour ask for a shadow: with 16 colours, 0x17 means colour 7 with shadow;
// with 256 colours, 0x85 means colour 5 with shadow.
void CharsetRendererV3::setColor(byte color) {
	bool shadow = false;
	if (_vm->_version >= 2 && ((_vm->_gameFeatures & GF_16_COLOURS) || _vm->_gameId == GID_LOOM)) {
		shadow = color > 15;
		color &= 15;
	} else if (_vm->_gameFeatures & GF_V3_256_COLOURS) {
		shadow = (color & 0x80) != 0;
		color &= 0x7F;
	}
	enableShadow(shadow);
	_color = translateColor(color);
}

// Unlike the CHAR charsets, this does not test the right margin: the glyph is drawn and cut at the
// target's edge.
void CharsetRendererV3::printChar(int chr) {
	const bool twoByte = chr > 255 && _vm->_cjkMode;
	// A built-in font is not a charset resource, so its number is not checked.
	if (!_builtIn)
		checkRange(_vm->_numCharsets - 1, 0, _curId, "Printing with bad charset %d");
	VirtScreen *vs = _vm->findVirtScreen(_top);
	if (!vs || chr == '@')
		return;

	const byte *bits;
	int width, height;
	if (twoByte) {
		bits = _vm->getDoubleByteGlyph(chr);
		width = _vm->_cjkWidth;
		height = _vm->_cjkHeight;
	} else {
		bits = glyphBits((byte)chr);
		// The glyphs are 8 pixels wide whatever the width table says.
		width = MIN(getCharWidth((byte)chr), 8);
		height = 8;
	}
	if (!bits)
		return;

	if (_firstChar) {
		_str.left = _str.right = (int16)_left;
		_str.top = _str.bottom = (int16)_top;
		_firstChar = false;
	}
	const int drawTop = _top - vs->topLine;
	// A shadow reaches one pixel further right and down, and that must be redrawn too.
	const int extra = _shadowMode ? 1 : 0;
	_vm->markRectAsDirty((VirtScreenNumber)vs->number, _left, _left + width + extra, drawTop, drawTop + height + extra);
	if (!_ignoreCharsetMask) {
		_hasMask = true;
		_textScreenID = vs->number;
	}
	if (!v1KoreanOnly) {
		const GlyphTarget t = textTarget(vs, false);
		drawBits1(t, _left, drawTop, bits, width, height);
		noteGlyph(t, _left, drawTop, width, height);
	}

	// The pen moves by the table's width even where the drawn width was cut to 8, so a width of 10
	// leaves two empty columns.
	const int advance = twoByte ? width : getCharWidth((byte)chr);
	if (_str.left > _left)
		_str.left = (int16)_left;
	_left += advance;
	if (_str.right < _left) {
		_str.right = (int16)(_left + extra);
	}
	if (_str.bottom < _top + height)
		_str.bottom = (int16)(_top + height);
}

// Leaves pen, _str and dirty marks alone, and a character without a glyph draws nothing.
void CharsetRendererV3::drawChar(int chr, Graphics::Surface &s, int x, int y) {
	GlyphTarget t = {(byte *)s.pixels, s.pitch, s.w, s.h, 0};
	if (chr > 255 && _vm->_cjkMode) {
		const byte *bits = _vm->getDoubleByteGlyph(chr);
		if (bits) {
			drawBits1(t, x, y, bits, _vm->_cjkWidth, _vm->_cjkHeight);
			noteGlyph(t, x, y, _vm->_cjkWidth, _vm->_cjkHeight);
		}
		return;
	}
	const byte *bits = glyphBits((byte)chr);
	if (bits) {
		drawBits1(t, x, y, bits, MIN(getCharWidth((byte)chr), 8), 8);
		noteGlyph(t, x, y, 8, 8);
	}
}

// ---- versions 1 and 2 ----

CharsetRendererV2::CharsetRendererV2(ScummEngine *vm, int language) : CharsetRendererV3(vm) {
	// The font is part of the program, so all fields are filled once here and no charset resource
	// has to be loaded for its glyphs.
	_builtIn = true;
	_fontData = builtInFont(language);
	_fontDataSize = 128 * 8;
	_numChars = 128;
	_fontHeight = 8;
	_bitsPerPixel = 1;
}

// The font has 128 characters; for others the null makes printChar() return without moving the
// pen.
const byte *CharsetRendererV2::glyphBits(byte chr) {
	return chr < 128 ? _fontData + 8 * chr : nullptr;
}

// ---- the NES tile font ----

CharsetRendererNES::CharsetRendererNES(ScummEngine *vm) : CharsetRendererCommon(vm) {
	_fontHeight = 8;
}

const byte *CharsetRendererNES::tileFor(int chr) {
	// The character-to-tile table is costume 77 from its third byte on.
	const byte *table = _vm->getResourceAddress(rtCostume, 77);
	if (!table || chr < 32)
		return nullptr;
	const uint32 size = _vm->getResourceSize(rtCostume, 77);
	// Character 65 reads byte 2 + 65 - 32 = 35 of the table, so the resource must hold at least 36
	// bytes.
	if ((uint32)(chr - 32) + 2 >= size)
		return nullptr;
	// a byte: always one of the table's 256 tiles
	const uint32 tile = table[2 + chr - 32];
	// Each tile takes 16 bytes, 8 rows in two bit planes.
	return _vm->_nesPatternTable[1] + 16 * tile;
}

// The planes lie 8 bytes apart: a bit set in both gives 1 + 2 = 3. Value 0 is painted as well, so
// a tile covers what was beneath it. Any colour but 0 selects the second group of four palette
// entries.
void CharsetRendererNES::drawTile(const GlyphTarget &t, int x, int y, const byte *tile) {
	const byte *palette = _vm->_nesTextPalette + (_color ? 4 : 0);
	for (int row = 0; row < 8; row++) {
		for (int col = 0; col < 8; col++) {
			const int bit = 0x80 >> col;
			const int value = ((tile[row] & bit) ? 1 : 0) + ((tile[row + 8] & bit) ? 2 : 0);
			putPixel(t, x + col, y + row, palette[value]);
		}
	}
}

void CharsetRendererNES::printChar(int chr) {
	if (_top == 0)
		_top = 16;
	VirtScreen *vs = _vm->findVirtScreen(_top);
	if (!vs || chr == '@')
		return;
	// A character without a tile is skipped and the pen does not move.
	const byte *tile = tileFor(chr);
	if (!tile)
		return;
	if (_firstChar) {
		_str.left = _str.right = (int16)_left;
		_str.top = _str.bottom = (int16)_top;
		_firstChar = false;
	}
	const int drawTop = _top - vs->topLine;
	_vm->markRectAsDirty((VirtScreenNumber)vs->number, _left, _left + 8, drawTop, drawTop + 8);
	if (!_ignoreCharsetMask) {
		_hasMask = true;
		_textScreenID = vs->number;
	}
	if (!v1KoreanOnly) {
		const GlyphTarget t = textTarget(vs, false);
		drawTile(t, _left, drawTop, tile);
		noteGlyph(t, _left, drawTop, 8, 8);
	}
	if (_str.left > _left)
		_str.left = (int16)_left;
	// All tiles are 8 pixels wide, so the pen needs no width table.
	_left += 8;
	if (_str.right < _left)
		_str.right = (int16)_left;
	if (_str.bottom < _top + 8)
		_str.bottom = (int16)(_top + 8);
}

// Draws the tile on the given surface without touching the pen or _str; the ink is noted only if
// that surface is the text surface.
void CharsetRendererNES::drawChar(int chr, Graphics::Surface &s, int x, int y) {
	const byte *tile = tileFor(chr);
	if (tile) {
		GlyphTarget t = {(byte *)s.pixels, s.pitch, s.w, s.h, 0};
		drawTile(t, x, y, tile);
		noteGlyph(t, x, y, 8, 8);
	}
}

} // End of namespace Scumm
