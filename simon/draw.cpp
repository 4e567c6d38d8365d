// Simon engine: drawing one image of a zone (4-bit, 8-bit and 5-bit packed, the column
// run-length code, mirroring, masks, clipping by the window table), Simon 2's scrolling
// pictures, and the palette loads and fades of the VGA opcodes.
#include "simon/simon.h"

#include "common/debug.h"
#include "simon/column_decoder.h"
#include "simon/sound.h"

#include <cassert>
#include <cstring>

namespace Simon {

namespace {

// Draws zone images into the 8-bit screen buffers and changes the palette around them. vc10_draw
// reads the operands from the script, finds the image's entry, unpacks or mirrors it into the
// scratch block if needed, clips it and passes an ImageDrawState to drawImageSimon or
// drawImageFeeble. Wide Simon 2 pictures go another way: they are decoded in strips 8 pixels wide,
// and scrollBackground later adds one strip at a time. The scratch block is shared by mirroring
// and the fades, so code that overwrites it must also reset or update _lastMirroredImage.
const VgaWindow kNoWindow = {0, 0, 0, 0};
// The destination of a drawing, clipped to its buffer.
struct DrawTarget {
	// Where pixels are written. drawImageSimon may point it at the back buffer, so it is not tied
	// to one buffer.
	byte *front;
	byte *back;
	int width, height; // of the buffers

	// The unsigned casts turn a negative coordinate into a huge one, so one comparison for each
	// axis tests both ends.
	bool inside(int x, int y) const { return (unsigned)x < (unsigned)width && (unsigned)y < (unsigned)height; }
	// No bounds check here: callers test the coordinates first.
	byte &frontAt(int x, int y) { return front[y * width + x]; }
	byte &backAt(int x, int y) { return back[y * width + x]; }
};

// A byte holds two 4-bit pixels, the left one in the high half. Mirroring a row must therefore
// swap inside each byte as well as reverse the bytes: 0x3A becomes 0xA3.
inline byte swapNibbles(byte b) {
	return (byte)((b >> 4) | (b << 4));
}

} // End of anonymous namespace

// The empty window has width 0, so in the Simon games the clipping in vc10_draw leaves no columns
// and nothing is drawn.
const VgaWindow &SimonEngine::vgaWindow(uint n) const {
	// Windows past the table are empty: what they would clip to is not known.
	return n < kWindowTableCount ? _vgaWindowTable[n] : kNoWindow;
}

// Runs the draw opcode. The operands are fetched before any early return, so the script position
// ends up past them even when nothing is drawn. Horizontal positions count 8-pixel columns in the
// Simon games and single pixels in GType_FF.
void SimonEngine::vc10_draw() {
	int image = (int16)vcFetchWord();
	// The operand becomes the high half of a colour: 3 gives 0x30, to which a 4-bit pixel is added
	// later. Operand 12 gives 0xC0, which drawImageSimon takes as a sign of 8-bit data.
	const byte palette = (byte)((vcFetchWord() & 0xFF) * 16);
	int x = (int16)vcFetchWord();
	if (getGameType() == GType_SIMON2)
		x -= _scrollColumn;
	int y = (int16)vcFetchWord();
	uint flags = getGameType() == GType_SIMON1 ? vcFetchWord() : vcFetchByte();
	// A negative number names a variable holding the image: -5 reads variable 5. The same operands
	// can then mean another image next time, so the drawing is not reusable.
	if (image < 0) {
		image = (int16)vcReadVar((uint)-image);
		_drawReusable = false;
	}
	if (image == 0)
		return;
	if (gDebugLevel >= 1 || _dumpImages || getGameType() == GType_FF || _frontBufferDrawing)
		_drawReusable = false;
	debug(1, "vc10_draw: image %d palette %d x %d y %d flags 0x0%x", image, palette, x, y, flags);

	const bool ff = getGameType() == GType_FF;
	// The image file opens with entries of 8 bytes: a 4-byte data offset, then height and width.
	// Byte order differs between the games, and the top bit of the height field marks compressed
	// data.
	const uint32 entry = (uint32)image * 8;
	if (!_zoneImages || entry + 8 > _zoneImagesSize)
		error("vc10_draw: image %d past the image file of zone %d", image, _vgaSpriteZone);
	const byte *e = _zoneImages + entry;
	uint32 offset;
	int width, height;
	bool compressed;
	if (ff) {
		offset = (uint32)e[0] | ((uint32)e[1] << 8) | ((uint32)e[2] << 16) | ((uint32)e[3] << 24);
		const uint hw = e[4] | (e[5] << 8);
		height = hw & 0x7FFF;
		compressed = (hw & 0x8000) != 0;
		width = e[6] | (e[7] << 8);
		debug(1, "Width %d Height %d Flags 0x%x", width, height, e[5]);
	} else {
		offset = ((uint32)e[0] << 24) | ((uint32)e[1] << 16) | ((uint32)e[2] << 8) | e[3];
		compressed = (e[4] & 0x80) != 0;
		height = e[5];
		// The Simon games keep the width in units of 16 pixels: bytes 0x01 0x40 are 320 pixels,
		// which gives 20.
		width = ((e[6] << 8) | e[7]) / 16;
	}
	if (width == 0 || height == 0)
		return;
	if (offset >= _zoneImagesSize)
		error("vc10_draw: image %d of zone %d starts past its image file", image, _vgaSpriteZone);
	if (_dumpImages)
		dumpImage(_vgaSpriteZone, image, _zoneImages + offset, _zoneImages + _zoneImagesSize, ff ? width : width * 16, height, palette);
	const byte *data = _zoneImages + offset;
	const byte *dataEnd = _zoneImages + _zoneImagesSize;

	// Turns the entry's compressed mark into a drawing flag. 0x08 decodes while drawing; if
	// mirroring (1) was asked for, 0x10 replaces it, so that the image is unpacked and mirrored in
	// one go.
	if (compressed && !(flags & 0x10)) {
		if (flags & 1)
			flags = (flags & ~1u) | 0x10;
		else
			flags |= 8;
	}

	// The buffers taken without marking them written: the rows drawn are marked below.
	_lastBufferPitch = _screenWidth;
	byte *front = _frontBufferDrawing ? _frontBuf : _screenBuf;
	byte *back = _backBuf;

	// Wider than 20 units is wider than 320 pixels: a scrolling picture. Its data is remembered
	// for scrollBackground, and the 40 strips in view are decoded now. A width of 40 has 80
	// strips, so _scrollColumnMax is 40.
	if (getGameType() == GType_SIMON2 && width > 20) {
		_scrollColumnMax = width * 2 - 40;
		_scrollImage = data;
		_scrollImageSize = (uint32)(dataEnd - data);
		_scrollLines = height < _screenHeight ? height : _screenHeight;
		if (_variableArray[34] == -1)
			x = _variableArray[251];
		_scrollColumn = x;
		// Variable 251 mirrors _scrollColumn; scrollBackground keeps the two in step as well.
		_variableArray[251] = (int16)x;
		_drawReusable = false;
		drawRowsWritten(front, 0, _scrollLines);
		for (int strip = 0; strip < 40; strip++)
			decodeScrollStrip(front + strip * 8, x + strip, _scrollLines);
		return;
	}
	if (ff && height > 480) {
		debug(0, "Vertical scrolling not supported");
		return;
	}

	// Mirrored pixels lie in the scratch block, which the next mirrored image or a fade
	// overwrites.
	if (!ff && (flags & (0x10 | 1)))
		_drawReusable = false;
	// Both calls return plain uncompressed rows, so the end pointer must move to the scratch block
	// too; the bounds checks further on measure against it.
	if (!ff) {
		if (flags & 0x10) {
			data = decodeMirrored(data, dataEnd, width, height, image);
			if (!data)
				return;
			dataEnd = _scratchBuf + kScratchSize;
		} else if (flags & 1) {
			data = mirrorImage(data, dataEnd, width, height, image);
			if (!data)
				return;
			dataEnd = _scratchBuf + kScratchSize;
		}
	}

	ImageDrawState state;
	state.image = image;
	state.flags = flags;
	state.palette = palette;
	state.width = width;
	state.height = height;
	state.source = data;
	state.sourceEnd = dataEnd;
	state.skipColumns = state.skipRows = 0;
	// Still in the units of x: a Simon image 4 units wide (64 pixels) counts 8 columns.
	state.drawWidth = ff ? width : width * 2;
	state.drawHeight = height;

	const VgaWindow &window = vgaWindow(_vgaWindowNum);
	// Clips the left side by moving columns from drawWidth to skipColumns. With x = -3 and 8
	// columns, 3 are skipped, 5 remain and x ends at 0. An image wholly off the left returns here.
	while (x < 0) {
		if (--state.drawWidth <= 0)
			return;
		state.skipColumns++;
		x++;
	}
	// The right limit in the same units as x: a window's width counts 16 pixels, so it is doubled
	// to 8-pixel columns.
	const int right = ff ? 640 : window.width * 2;
	if (x + state.drawWidth > right)
		state.drawWidth = right - x;
	if (state.drawWidth <= 0)
		return;
	while (y < 0) {
		if (--state.drawHeight <= 0)
			return;
		state.skipRows++;
		y++;
	}
	const int bottom = ff ? 480 : window.height;
	if (y + state.drawHeight > bottom)
		state.drawHeight = bottom - y;
	if (state.drawHeight <= 0)
		return;
	assert(state.drawWidth != 0 && state.drawHeight != 0);
	state.x = x;
	state.y = y;
	// From here on drawWidth counts bytes of two 4-bit pixels: 5 columns become 20 bytes, or 40
	// pixels. skipColumns keeps its old unit, which is why drawImageSimon scales it itself.
	if (!ff)
		state.drawWidth *= 4;

	if (ff)
		drawImageFeeble(state, front, back);
	else
		drawImageSimon(state, front, back);
}

// Tries the formats in a fixed order: mask, 8-bit data, then 4-bit data, compressed or plain. The
// first two return early, so a mask ignores the palette.
void SimonEngine::drawImageSimon(ImageDrawState &state, byte *front, byte *back) {
	const VgaWindow &window = vgaWindow(_vgaWindowNum);
	const VgaWindow &window4 = _vgaWindowTable[4];
	int ox, oy;
	// Window positions are taken relative to window 4, except in this one Simon 1 table, where
	// they count from the buffer's corner. A window 2 units right of window 4, with state.x at 3,
	// starts at 32 + 24 = 56.
	if (getGameType() == GType_SIMON1 && _currentTable == 2926) {
		ox = window.x * 16;
		oy = window.y;
	} else {
		ox = (window.x - window4.x) * 16;
		oy = window.y - window4.y;
	}
	ox += state.x * 8;
	oy += state.y;

	DrawTarget t = {front, back, _screenWidth, _screenHeight};
	const int zone = _vgaSpriteZone;
	// Every path below writes only rows oy to oy + drawHeight of the buffer it draws on.
	drawRowsWritten(front, oy, oy + state.drawHeight);

	if (state.flags & 0x20) {
		// The background shows through the image's non-zero pixels.
		ColumnDecoder dec(state.source, state.sourceEnd, state.height, state.image, zone);
		// The run-length code has no index of columns, so clipped ones must be decoded and
		// dropped. Each 8-pixel column is 4 byte columns.
		for (int i = 0; i < state.skipColumns * 4; i++)
			dec.next();
		// With flag 88 set in Simon 1, only pixels now coloured 32 to 47 are replaced by the
		// background.
		const bool onlyShadow = getGameType() == GType_SIMON1 && getGameFlag(88);
		for (int c = 0; c < state.drawWidth; c++) {
			// The decoder delivers columns of the full image height; rows clipped at the top are
			// stepped over here.
			const byte *col = dec.next() + state.skipRows;
			const int px = ox + c * 2;
			for (int r = 0; r < state.drawHeight; r++) {
				const int py = oy + r;
				const byte b = col[r];
				for (int half = 0; half < 2; half++) {
					if (!(half ? (b & 0x0F) : (b & 0xF0)) || !t.inside(px + half, py))
						continue;
					byte &pixel = t.frontAt(px + half, py);
					if (!onlyShadow || (pixel & 0xF0) == 0x20)
						pixel = t.backAt(px + half, py);
				}
			}
		}
		return;
	}

	// Without this flag colour 0 is transparent; with it zeros are written too.
	const bool opaque = (state.flags & 0x02) != 0;
	if ((state.palette == 0 && (_lockWord & 0x20)) || state.palette == 0xC0) {
		// 8-bit images: the palette operand does not apply.
		if (state.flags & 0x08) {
			// Five bits a pixel, eight pixels in five bytes; the source runs on row after row.
			const byte *src = state.source;
			// drawWidth counts pairs of pixels, so four of them make one group of eight.
			const int groups = state.drawWidth / 4;
			for (int r = 0; r < state.drawHeight; r++) {
				const int py = oy + r;
				for (int g = 0; g < groups; g++) {
					if (src + 5 > state.sourceEnd)
						error("vc10_draw: image %d of zone %d runs past its image file", state.image, zone);
					uint64 bits = 0;
					for (int k = 0; k < 5; k++)
						bits = (bits << 8) | *src++;
					for (int p = 0; p < 8; p++) {
						// The five bytes form a 40-bit number with the first pixel on top: pixel 0
						// is shifted down by 35, pixel 7 by 0.
						const byte colour = (byte)((bits >> (35 - p * 5)) & 31);
						const int px = ox + g * 8 + p;
						if ((opaque || colour) && t.inside(px, py))
							t.frontAt(px, py) = colour;
					}
				}
			}
		} else {
			// One byte a pixel here: a width unit is 16 bytes and a skipped column 8.
			const uint32 stride = (uint32)state.width * 16;
			const uint32 start = (uint32)state.skipRows * stride + (uint32)state.skipColumns * 8;
			const uint32 rowBytes = (uint32)state.drawWidth * 2;
			// One check before the loop covers every row read. The last row needs only rowBytes,
			// not a whole stride, and the 64-bit sums cannot wrap.
			if ((uint64)start + (uint64)(state.drawHeight - 1) * stride + rowBytes > (uint64)(state.sourceEnd - state.source))
				error("vc10_draw: image %d of zone %d runs past its image file", state.image, zone);
			const byte *src = state.source + start;
			for (int r = 0; r < state.drawHeight; r++, src += stride) {
				const int py = oy + r;
				if ((unsigned)py >= (unsigned)t.height)
					continue;
				for (uint32 i = 0; i < rowBytes; i++) {
					const int px = ox + (int)i;
					if ((opaque || src[i]) && (unsigned)px < (unsigned)t.width)
						t.frontAt(px, py) = src[i];
				}
			}
		}
		return;
	}

	// With flag 171 set in Simon 2, images flagged 0x04 become part of the background. The back
	// buffer's rows must then be marked as written as well.
	if (getGameType() == GType_SIMON2 && (state.flags & 0x04) && getGameFlag(171)) {
		t.front = back;
		_drawReusable = false;
		drawRowsWritten(back, oy, oy + state.drawHeight);
	}
	const byte palette = state.palette;
	if (state.flags & 0x08) {
		ColumnDecoder dec(state.source, state.sourceEnd, state.height, state.image, zone);
		for (int i = 0; i < state.skipColumns * 4; i++)
			dec.next();
		// Variable 252 moves the image sideways by that many pixels, but only if it is transparent
		// and flagged 0x40.
		const int shift = (!opaque && (state.flags & 0x40)) ? (int16)_variableArray[252] : 0;
		for (int c = 0; c < state.drawWidth; c++) {
			const byte *col = dec.next() + state.skipRows;
			const int px = ox + c * 2 + shift;
			for (int r = 0; r < state.drawHeight; r++) {
				const int py = oy + r;
				const byte b = col[r];
				// The palette is a multiple of 16, so OR joins it to the pixel without a carry:
				// palette 0x30 and byte 0x5A give 0x35 on the left and 0x3A on the right.
				if ((opaque || (b & 0xF0)) && t.inside(px, py))
					t.frontAt(px, py) = (byte)(palette | (b >> 4));
				if ((opaque || (b & 0x0F)) && t.inside(px + 1, py))
					t.frontAt(px + 1, py) = (byte)(palette | (b & 0x0F));
			}
		}
		return;
	}

	// Two pixels a byte: a width unit of 16 pixels is 8 bytes and a skipped column 4.
	const uint32 stride = (uint32)state.width * 8;
	const uint32 start = (uint32)state.skipRows * stride + (uint32)state.skipColumns * 4;
	if ((uint64)start + (uint64)(state.drawHeight - 1) * stride + (uint64)state.drawWidth > (uint64)(state.sourceEnd - state.source))
		error("vc10_draw: image %d of zone %d runs past its image file", state.image, zone);
	const byte *src = state.source + start;
	for (int r = 0; r < state.drawHeight; r++, src += stride) {
		const int py = oy + r;
		// The source pointer moves on in the loop header, so skipping a row keeps the rest
		// aligned.
		if ((unsigned)py >= (unsigned)t.height)
			continue;
		for (int i = 0; i < state.drawWidth; i++) {
			const byte b = src[i];
			const int px = ox + i * 2;
			if ((opaque || (b & 0xF0)) && (unsigned)px < (unsigned)t.width)
				t.frontAt(px, py) = (byte)(palette | (b >> 4));
			if ((opaque || (b & 0x0F)) && (unsigned)(px + 1) < (unsigned)t.width)
				t.frontAt(px + 1, py) = (byte)(palette | (b & 0x0F));
		}
	}
}

// Pixels are whole bytes, so the palette operand is not used, and positions are already in buffer
// pixels with no window offset.
void SimonEngine::drawImageFeeble(ImageDrawState &state, byte *front, byte *back) {
	DrawTarget t = {front, back, _screenWidth, _screenHeight};
	const int ox = state.x, oy = state.y;
	drawRowsWritten(front, oy, oy + state.drawHeight);
	if (state.flags & (0x20 | 0x08)) {
		// Zeros are written only if 0x02 is set and 0x20 is not.
		const bool all = !(state.flags & 0x20) && (state.flags & 0x02);
		ColumnDecoder dec(state.source, state.sourceEnd, state.height, state.image, _vgaSpriteZone);
		for (int i = 0; i < state.skipColumns; i++)
			dec.next();
		for (int c = 0; c < state.drawWidth; c++) {
			const byte *col = dec.next() + state.skipRows;
			const int px = ox + c;
			// This test has to follow dec.next(): skipping a column without decoding it would
			// shift those after it.
			if ((unsigned)px >= (unsigned)t.width)
				continue;
			for (int r = 0; r < state.drawHeight; r++) {
				const int py = oy + r;
				if ((all || col[r]) && (unsigned)py < (unsigned)t.height)
					t.frontAt(px, py) = col[r];
			}
		}
		return;
	}
	const uint32 stride = (uint32)state.width;
	const uint32 start = (uint32)state.skipRows * stride + (uint32)state.skipColumns;
	if ((uint64)start + (uint64)(state.drawHeight - 1) * stride + (uint64)state.drawWidth > (uint64)(state.sourceEnd - state.source))
		error("vc10_draw: image %d of zone %d runs past its image file", state.image, _vgaSpriteZone);
	const byte *src = state.source + start;
	const bool recolour = (state.flags & 0x80) != 0;
	for (int r = 0; r < state.drawHeight; r++, src += stride) {
		const int py = oy + r;
		if ((unsigned)py >= (unsigned)t.height)
			continue;
		for (int i = 0; i < state.drawWidth; i++) {
			byte b = src[i];
			const int px = ox + i;
			// In uncompressed images zero is transparent whatever the flags say.
			if (!b || (unsigned)px >= (unsigned)t.width)
				continue;
			if (recolour && b == 220)
				b = 244;
			t.frontAt(px, py) = b;
		}
	}
}

// Unpacks the columns into rows one row further down the scratch block, then mirrors each row into
// its final place. Returns null, with a warning, if the image does not fit.
const byte *SimonEngine::decodeMirrored(const byte *source, const byte *end, int width, int height, int image) {
	const int b = width * 8;
	// The extra row is the gap between the unpacked and the mirrored image.
	if ((height + 1) * b > kScratchSize) {
		warning("vc10_draw: mirrored image %d of %dx%d does not fit the scratch block", image, width * 16, height);
		return nullptr;
	}
	// The block is about to be overwritten, so mirrorImage must not take it for its earlier
	// result.
	_lastMirroredImage = nullptr;
	ColumnDecoder dec(source, end, height, image, _vgaSpriteZone);
	for (int c = 0; c < b; c++) {
		const byte *col = dec.next();
		for (int r = 0; r < height; r++)
			_scratchBuf[b + r * b + c] = col[r];
	}
	// Row k is read from place k + 1 and written to place k. It overwrites only rows already
	// mirrored, so the order must run from the top down.
	for (int k = 0; k < height; k++) {
		const byte *src = _scratchBuf + b + k * b;
		byte *dst = _scratchBuf + k * b;
		for (int i = 0; i < b; i++)
			dst[i] = swapNibbles(src[b - 1 - i]);
	}
	return _scratchBuf;
}

const byte *SimonEngine::mirrorImage(const byte *source, const byte *end, int width, int height, int image) {
	const int b = width * 8;
	if (height * b > kScratchSize) {
		warning("vc10_draw: mirrored image %d of %dx%d does not fit the scratch block", image, width * 16, height);
		return nullptr;
	}
	// The block still holds this image mirrored, so the work is skipped. This relies on other
	// users of the block clearing _lastMirroredImage.
	if (source == _lastMirroredImage)
		return _scratchBuf;
	if (end - source < height * b)
		error("vc10_draw: image %d of zone %d runs past its image file", image, _vgaSpriteZone);
	_lastMirroredImage = source;
	for (int k = 0; k < height; k++)
		for (int i = 0; i < b; i++)
			_scratchBuf[k * b + i] = swapNibbles(source[k * b + b - 1 - i]);
	return _scratchBuf;
}

// Decodes one 8-pixel strip to dest, the strip's top left pixel in a buffer with _screenWidth
// bytes a row.
void SimonEngine::decodeScrollStrip(byte *dest, int strip, int rows) {
	// Strips past the picture are left as they are.
	const uint32 entry = (uint32)strip * 4;
	if (strip < 0 || strip >= (_scrollColumnMax + 40) || entry + 4 > _scrollImageSize)
		return;
	const byte *e = _scrollImage + entry;
	// The offset counts from the strip's own table entry, not from the start of the picture: strip
	// 3 adds 12 to it.
	const uint32 offset = ((uint32)e[0] << 24) | ((uint32)e[1] << 16) | ((uint32)e[2] << 8) | e[3];
	if ((uint64)entry + offset >= _scrollImageSize)
		error("Scrolling picture: strip %d starts past its image file", strip);
	// Each strip has its own run-length stream, so it can be decoded without those before it. The
	// -1 only fills the image number of the error text.
	ColumnDecoder dec(_scrollImage + entry + offset, _scrollImage + _scrollImageSize, rows, -1, _vgaSpriteZone);
	for (int c = 0; c < 8; c++) {
		const byte *col = dec.next();
		for (int r = 0; r < rows; r++)
			dest[r * _screenWidth + c] = col[r];
	}
}

void SimonEngine::scrollBackground() {
	composeShown();
	const int lines = _scrollLines < _screenHeight ? _scrollLines : _screenHeight;
	// The rows are moved as one block, so 8 pixels of each row spill into its neighbour. They land
	// in the edge column that the new strip then covers.
	const int bytes = _screenWidth * lines - 8;
	if (_scrollDirection < 0) {
		memmove(_backBuf + 8, _backBuf, bytes);
		// _scrollColumn still holds the old position here: the strip entering on the left is one
		// before it, the one on the right 40 after it. It must be updated only after this.
		decodeScrollStrip(_backBuf, _scrollColumn - 1, lines);
	} else {
		memmove(_backBuf, _backBuf + 8, bytes);
		decodeScrollStrip(_backBuf + _screenWidth - 8, _scrollColumn + 40, lines);
	}
	backRowsWritten(0, lines);
	// The screen buffer now equals the background, and making bottom equal to top empties its
	// range of rows.
	memcpy(_screenBuf, _backBuf, _screenWidth * _screenHeight);
	_screenRows.bottom = _screenRows.top;
	memcpy(_frontBuf, _screenBuf, _screenWidth * lines);
	_scrollColumn += _scrollDirection;
	_variableArray[251] = (int16)_scrollColumn;
	_scrollDirection = 0;
}

// ---- palettes and fades ----

void SimonEngine::loadSpritePalette(uint slot, uint number) {
	const bool ff = getGameType() == GType_FF;
	const uint32 from = 6 + number * (ff ? 768 : 96);
	int first, count;
	if (ff) {
		first = 0;
		count = 256;
	} else if (slot == 0) {
		first = 0;
		count = 32;
	} else {
		first = slot * 16;
		count = 16;
	}
	if (first >= 256)
		error("SET_SPRITE_PALETTE: slot %d past the 256 colours", slot);
	if (first + count > 256)
		count = 256 - first;
	if (!_zoneScripts || (uint64)from + count * 3 > _zoneScriptsSize)
		error("SET_SPRITE_PALETTE: palette %d lies past zone %d's script file", number, _vgaActiveZone);
	const byte *src = _zoneScripts + from;
	byte *dst = _displayPalette + first * 4;
	for (int i = 0; i < count; i++, src += 3, dst += 4) {
		// File colours are scaled by 4: 63 becomes 252. The palette takes 4 bytes a colour, the
		// file 3.
		dst[0] = (byte)(src[0] * 4);
		dst[1] = (byte)(src[1] * 4);
		dst[2] = (byte)(src[2] * 4);
		dst[3] = 0;
	}
	_paletteState = 2;
	_spriteListChanges++;
}

void SimonEngine::fadePaletteOut() {
	_lastMirroredImage = nullptr;
	memcpy(_scratchBuf, _currentPalette, 1024);
	// Darkens in 32 steps. The three ranges leave out colours 32 to 47 and 192 to 207, which keep
	// their brightness.
	for (int step = 0; step < 32 && !_quitRequested; step++) {
		darkenPalette(_scratchBuf, 32);
		darkenPalette(_scratchBuf + 48 * 4, 144);
		darkenPalette(_scratchBuf + 208 * 4, 48);
		_system->setPalette(_scratchBuf, 0, 256);
		if (_fade)
			_system->updateScreen();
		delay(5);
	}
	// Both palettes take over the faded colours, so neither still holds the old ones.
	memcpy(_currentPalette, _scratchBuf, 1024);
	memcpy(_displayPalette, _scratchBuf, 1024);
}

void SimonEngine::fastFadeOut() {
	_sound->stopAllSounds();
	// Fades only once until a fade-in clears _fadedOut. The sounds are stopped and Simon 2's next
	// music is loaded in either case.
	if (!_fadedOut) {
		_fadedOut = 1;
		// With window 4 in the Simon games, colours 208 to 255 stay as they are.
		const int n = (getGameType() != GType_FF && _vgaWindowNum == 4) ? 208 : 256;
		_fadeColorCount = n;
		_lastMirroredImage = nullptr;
		memcpy(_scratchBuf, _currentPalette, n * 4);
		for (int step = 0; step < 32 && !_quitRequested; step++) {
			darkenPalette(_scratchBuf, n);
			_system->setPalette(_scratchBuf, 0, n);
			if (_fade)
				_system->updateScreen();
			delay(5);
		}

		// Draws sprite 128 again by building the operands of a draw opcode and running vc10_draw
		// on them. Window, zone pointers and script position are saved first and restored
		// afterwards; the script position matters most, since the record is a local array.
		if (getGameType() == GType_SIMON1) {
			for (int i = 0; i < kSpriteCount && _spriteList[i].id; i++) {
				const VgaSpriteSlot &s = _spriteList[i];
				if (s.id != 128)
					continue;
				const uint16 window = _vgaWindowNum;
				const byte *scripts = _zoneScripts, *images = _zoneImages, *sounds = _zoneSounds;
				const uint32 scriptsSize = _zoneScriptsSize, imagesSize = _zoneImagesSize, soundsSize = _zoneSoundsSize;
				const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
				_vgaWindowNum = s.windowNum & 0x7FFF;
				setZonePointers(s.zone < kVgaZoneCount ? s.zone : 0);
				// Five words, high byte first, in the order vc10_draw fetches them. Flags are a
				// word because only Simon 1 gets here.
				byte record[10] = {(byte)(s.image >> 8), (byte)s.image, (byte)(s.palette >> 8), (byte)s.palette,
				                   (byte)((uint16)s.x >> 8), (byte)s.x, (byte)((uint16)s.y >> 8), (byte)s.y,
				                   (byte)(s.flags >> 8), (byte)s.flags};
				setVgaScript(record, record, record + sizeof(record));
				vc10_draw();
				_vgaWindowNum = window;
				_zoneScripts = scripts;
				_zoneImages = images;
				_zoneSounds = sounds;
				_zoneScriptsSize = scriptsSize;
				_zoneImagesSize = imagesSize;
				_zoneSoundsSize = soundsSize;
				setVgaScript(pos, start, end);
				break;
			}
		}

		int rows;
		if (getGameType() == GType_SIMON1 && (_currentTable == 2923 || _currentTable == 2926))
			rows = 200;
		else if (getGameType() == GType_FF)
			rows = 480;
		else
			rows = _vgaWindowNum == 4 ? 134 : 200;
		clearTopRows(rows);
	}
	if (getGameType() == GType_SIMON2 && _nextMusicToPlay != -1)
		loadMusic(_nextMusicToPlay);
}

void SimonEngine::startFastFadeIn() {
	if (getGameType() == GType_FF)
		_fadeInCount = 256;
	else
		_fadeInCount = _vgaWindowNum == 4 ? 208 : 256;
	_fadedOut = 0;
}

void SimonEngine::startSlowFadeIn() {
	if (_vgaWindowNum == 4) {
		// Three counts for each colour: 208 * 3 = 624 and 256 * 3 = 768.
		_fadeInCount = 624;
		_fadeColorCount = 208;
	} else {
		_fadeInCount = 768;
		_fadeColorCount = 256;
	}
	// Bit 15 marks the slow fade. Both counts are far below it, so the count stays intact
	// underneath.
	_fadeInCount |= 0x8000;
	_fadedOut = 0;
}

} // End of namespace Simon
