// BOMP images: run-length rows, mirrored, masked, scaled, remapped and shadowed.
#include "scumm/bomp.h"

#include "common/endian.h"
#include "common/util.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace Scumm {

namespace {

// Each entry is its index's low byte with the bits in reverse order: 1 gives 0x80 and 6 gives
// 0x60. Neighbouring entries thus differ widely, which spreads the skipped pixels over the picture
// instead of bunching them. Entries 255 and 511 are lowered to 254, so a scale of 254 still keeps
// their pixels.
struct BigScaleTable {
	byte entries[768];
	BigScaleTable() {
		for (int i = 0; i < 768; i++) {
			byte v = (byte)i, r = 0;
			for (int b = 0; b < 8; b++)
				if (v & (1 << b))
					r |= (byte)(0x80 >> b);
			entries[i] = r;
		}
		entries[255] = entries[511] = 254;
	}
};

const BigScaleTable kBigScaleTable;

// Gives the decoders a real pointer in every case, so their loops compare against end without
// testing for null.
const byte *dataEnd(const byte *src, const byte *end) {
	if (end)
		return end;
	const byte *limit = searchLimit(src);
	return limit ? limit : src + 0x7FFFFFF;
}

// One run of n pixels at dst; false when the data ended inside it.
bool decodeRun(byte *dst, const byte *&src, const byte *end, byte code, int n) {
	// An odd code repeats one byte n times; an even code is followed by n literal bytes.
	if (code & 1) {
		if (src >= end)
			return false;
		memset(dst, *src++, n);
		return true;
	}
	// With 10 pixels wanted and 4 bytes left, 4 are copied and the result is false, which makes
	// the callers stop.
	const int have = (int)MIN<ptrdiff_t>(n, end - src);
	memcpy(dst, src, have);
	src += have;
	return have == n;
}

} // End of anonymous namespace

const byte *const bigCostumeScaleTable = kBigScaleTable.entries;

void decompressBomp(byte *dst, const byte *src, int w, int h, const byte *end) {
	assert(w > 0);
	assert(h > 0);
	end = dataEnd(src, end);
	for (int row = 0; row < h && end - src >= 2; row++) {
		bompDecodeLine(dst, src + 2, w, end);
		// Each row starts with a 16-bit little-endian length. The step uses that length and not
		// what the decoder consumed, so a row cut at w pixels does not shift the next one: a
		// length of 5 puts it 7 bytes on.
		src += READ_LE_UINT16(src) + 2;
		dst += w;
		if (src >= end)
			break;
	}
}

void bompDecodeLine(byte *dst, const byte *src, int len, const byte *end) {
	assert(len > 0);
	end = dataEnd(src, end);
	int left = len;
	while (left > 0 && src < end) {
		const byte code = *src++;
		// The upper seven bits hold the run length less one: 0x07 means four pixels of the next
		// byte, 0x06 four literal bytes. A run longer than the rest of the row is cut.
		const int n = MIN((code >> 1) + 1, left);
		if (!decodeRun(dst, src, end, code, n))
			return;
		dst += n;
		left -= n;
	}
}

void bompDecodeLineReverse(byte *dst, const byte *src, int len, const byte *end) {
	assert(len > 0);
	end = dataEnd(src, end);
	dst += len;
	int left = len;
	while (left > 0 && src < end) {
		const byte code = *src++;
		const int n = MIN((code >> 1) + 1, left);
		// Stepping back before the run is written makes the runs fill the row from right to left:
		// in a row of 8, runs of 3 and 5 land at pixels 5 to 7 and 0 to 4.
		dst -= n;
		if (!decodeRun(dst, src, end, code, n))
			return;
		left -= n;
	}
}

// size must be at least 1, because it is counted down before it is tested. The return comes before
// the next mask byte is fetched, so nothing after the last needed byte is read.
void bompApplyMask(byte *line, const byte *mask, byte maskbit, int size, byte transparency) {
	byte bits = *mask++;
	for (;;) {
		if (bits & maskbit)
			*line = transparency;
		line++;
		if (--size == 0)
			return;
		maskbit >>= 1;
		if (!maskbit) {
			maskbit = 0x80;
			bits = *mask++;
		}
	}
}

// Modes 1 and 3 look up the pixel already in dst, so the background has to be drawn first, and
// they need a shadowPalette. In mode 3 the line value picks one of eight 256-byte tables: value 2
// over background 0x30 reads entry 0x230.
void bompApplyShadow(int mode, const byte *shadowPalette, const byte *line, byte *dst, int size, byte transparency,
                     bool he70) {
	assert(size > 0);
	switch (mode) {
	case 0:
		for (int i = 0; i < size; i++)
			if (line[i] != transparency)
				dst[i] = (he70 && shadowPalette) ? shadowPalette[line[i]] : line[i];
		break;
	case 1:
		for (int i = 0; i < size; i++) {
			if (line[i] == transparency)
				continue;
			dst[i] = line[i] == 13 ? shadowPalette[dst[i]] : line[i];
		}
		break;
	case 3:
		for (int i = 0; i < size; i++) {
			if (line[i] == transparency)
				continue;
			dst[i] = line[i] < 8 ? shadowPalette[dst[i] + (line[i] << 8)] : line[i];
		}
		break;
	default:
		error("Unknown shadow mode %d", mode);
	}
}

void bompApplyActorPalette(byte *palette, byte *line, int size) {
	if (!palette)
		return;
	// Written into the caller's own palette. It keeps 255 mapped to itself, so transparent pixels
	// are still transparent after the remap.
	palette[255] = 255;
	for (int i = 0; i < size; i++)
		line[i] = palette[line[i]];
}

// Packs the kept pixels to the front of the same line. dst cannot overtake src, so no pixel is
// overwritten before it is read. Pixels behind the packed ones keep old values and must not be
// drawn.
void bompScaleFuncX(byte *line, const byte *scaling, byte startBit, int size) {
	const byte *src = line;
	byte *dst = line;
	byte bits = *scaling++;
	for (int i = 0; i < size; i++) {
		if (!(bits & startBit))
			*dst++ = *src;
		src++;
		startBit >>= 1;
		if (!startBit && i + 1 < size) {
			startBit = 0x80;
			bits = *scaling++;
		}
	}
}

int32 setupBompScale(byte *scaling, int32 size, byte scale) {
	static const int kOffsets[8] = {3, 2, 1, 0, 7, 6, 5, 4};
	// Pictures wider than 512 start before the table: the index wraps inside it.
	const int start = 256 - size / 2;
	const int numBytes = (size + 7) / 8;
	for (int i = 0; i < numBytes; i++) {
		byte v = 0;
		for (int j = 0; j < 8; j++) {
			const int index = ((start + 8 * i + kOffsets[j]) % 768 + 768) % 768;
			if (scale < bigCostumeScaleTable[index])
				v |= (byte)(0x80 >> j);
		}
		scaling[i] = v;
	}
	if (size & 7)
		scaling[numBytes - 1] |= (byte)(0x80 >> (size & 7));

	int32 kept = 0;
	for (int i = 0; i < numBytes; i++)
		for (int j = 0; j < 8; j++)
			if (!(scaling[i] & (0x80 >> j)))
				kept++;
	return kept;
}

// Decodes a row, scales it, then masks, recolours and draws it. left, top, right and bottom are
// measured in the scaled picture, so the scale counts can only lower right and bottom.
void ScummEngine::drawBomp(const BompDrawData &bd, bool mirror) {
	if (!bd.dataptr || bd.srcwidth <= 0 || bd.srcheight <= 0 || !bd.dst.pixels)
		return;
	const int left = bd.x < 0 ? -bd.x : 0;
	const int top = bd.y < 0 ? -bd.y : 0;
	int right = MIN<int>(bd.srcwidth, bd.dst.w - bd.x);
	int bottom = MIN<int>(bd.srcheight, bd.dst.h - bd.y);

	// The buffers come from the picture's own size.
	std::vector<byte> scaleX, scaleY;
	if (bd.scale_y != 255) {
		scaleY.assign((size_t)(bd.srcheight + 7) / 8 + 1, 0);
		bottom = MIN<int>(bottom, setupBompScale(scaleY.data(), bd.srcheight, bd.scale_y));
	}
	if (bd.scale_x != 255) {
		scaleX.assign((size_t)(bd.srcwidth + 7) / 8 + 1, 0);
		right = MIN<int>(right, setupBompScale(scaleX.data(), bd.srcwidth, bd.scale_x));
	}
	const int width = right - left;
	if (width <= 0 || bottom <= top)
		return;

	const byte *end = dataEnd(bd.dataptr, nullptr);
	const int maskRow = gdi._numStrips;
	// Without the tables a shadow mode needs, drawing falls back to mode 0; mode 3 needs 8 tables
	// of 256 bytes. The check for unknown modes looks at bd.shadowMode because the fallback may
	// already have replaced it.
	const bool shadowsKnown = _shadowPalette && (bd.shadowMode != 3 || _shadowPaletteSize >= 2048);
	const int shadowMode = shadowsKnown ? bd.shadowMode : 0;
	if (bd.shadowMode != 0 && bd.shadowMode != 1 && bd.shadowMode != 3)
		error("Unknown shadow mode %d", bd.shadowMode);

	std::vector<byte> line((size_t)bd.srcwidth);
	const byte *src = bd.dataptr;
	// row counts stored rows and produced counts rows kept by the scaling. The target row follows
	// produced, so skipped rows leave no gaps.
	int produced = 0;
	int rowBit = 0;
	for (int row = 0; row < bd.srcheight && produced < bottom && end - src >= 2; row++) {
		// 255 is transparent, so pixels the data does not reach show the background instead of the
		// previous row.
		memset(line.data(), 255, line.size());
		if (mirror)
			bompDecodeLineReverse(line.data(), src + 2, bd.srcwidth, end);
		else
			bompDecodeLine(line.data(), src + 2, bd.srcwidth, end);
		src += READ_LE_UINT16(src) + 2;

		if (!scaleY.empty()) {
			const bool skip = (scaleY[rowBit / 8] & (0x80 >> (rowBit % 8))) != 0;
			rowBit++;
			if (skip)
				continue;
		}
		if (!scaleX.empty())
			bompScaleFuncX(line.data(), scaleX.data(), 0x80, bd.srcwidth);

		const int dstRow = bd.y + produced;
		produced++;
		if (dstRow < 0)
			continue;
		byte *dst = (byte *)bd.dst.pixels + dstRow * bd.dst.pitch + bd.x + left;
		byte *pixels = line.data() + left;
		if (bd.maskPtr) {
			// The mask has one bit per pixel and starts at the target's left edge: x 21 is byte 2,
			// bit 0x04. Masking comes first because the 255 it writes passes the palette unchanged
			// and is then skipped by bompApplyShadow.
			const int x = bd.x + left;
			bompApplyMask(pixels, bd.maskPtr + dstRow * maskRow + x / 8, (byte)(0x80 >> (x & 7)), width, 255);
		}
		bompApplyActorPalette(_bompActorPalettePtr, pixels, width);
		bompApplyShadow(shadowMode, _shadowPalette, pixels, dst, width, 255, false);
		if (src >= end)
			break;
	}
}

} // End of namespace Scumm
