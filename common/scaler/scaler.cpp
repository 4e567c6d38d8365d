// The 16-bit scalers and the pixel format they work in.
#include "common/scaler/scaler.h"

#include "common/debug.h"
#include "common/scaler/intern.h"

#include <cassert>
#include <cstdint>
#include <cstring>

// Enlarges or copies rectangles of 16-bit pixels, with pitches in bytes. Scalers that mix or
// darken colours choose their 565 or 555 template from this global on each call, while those that
// only move pixels ignore it. The dot-matrix filter instead reads a mask table chosen at the same
// time, so the format should be changed through setScalerPixelFormat to keep the two in step. The
// smoothing filters hand their work to scaleBy and fall back on plain repetition.
int gPixelFormat = 565;

namespace {

// Four masks for each of four output rows, indexed in DotMatrix2x by the low two bits of the
// output row and column.
const uint16 kDotMatrix565[16] = {
    0x01E0, 0x0007, 0x3800, 0x0000,
    0x39E7, 0x0000, 0x39E7, 0x0000,
    0x3800, 0x0000, 0x01E0, 0x0007,
    0x39E7, 0x0000, 0x39E7, 0x0000};

const uint16 kDotMatrix555[16] = {
    0x00E0, 0x0007, 0x1C00, 0x0000,
    0x1CE7, 0x0000, 0x1CE7, 0x0000,
    0x1C00, 0x0000, 0x00E0, 0x0007,
    0x1CE7, 0x0000, 0x1CE7, 0x0000};

// Must match gPixelFormat; the two starting values agree on 565.
const uint16 *s_dotMatrix = kDotMatrix565;

// Each pixel repeated into a factor x factor block, without alignment demands.
void repeatPixels(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height, int factor) {
	for (int y = 0; y < height; ++y) {
		uint8 *row = dst;
		for (int x = 0; x < width; ++x) {
			uint16 p = load16(src + x * 2);
			for (int i = 0; i < factor; ++i)
				store16(row + (x * factor + i) * 2, p);
		}
		// The first output row is finished by now and is copied to the others, so dst may move on
		// only after this loop. The pitch must cover width * factor pixels, or the copies would
		// overlap.
		for (int i = 1; i < factor; ++i)
			memcpy(dst + i * dstPitch, dst, width * factor * 2);
		src += srcPitch;
		dst += dstPitch * factor;
	}
}

template <int Format>
void normal1o5xTemplate(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	// Works on whole 2x2 blocks, each giving 3x3 output pixels, so s1 always lies inside the
	// rectangle. A height of 5 uses source rows 0 to 3 and writes 6 rows.
	for (int y = 0; y + 1 < height; y += 2) {
		const uint8 *s0 = src;
		const uint8 *s1 = src + srcPitch;
		uint8 *d0 = dst;
		uint8 *d1 = dst + dstPitch;
		uint8 *d2 = dst + dstPitch * 2;
		for (int x = 0; x + 1 < width; x += 2) {
			uint32 a = load16(s0 + x * 2), b = load16(s0 + x * 2 + 2);
			uint32 c = load16(s1 + x * 2), d = load16(s1 + x * 2 + 2);
			// Byte offset of the block: three output pixels of two bytes for each source pair, so
			// x = 4 starts at byte 12.
			int o = (x / 2) * 6;
			store16(d0 + o, (uint16)a);
			store16(d0 + o + 2, (uint16)interpolate2<Format>(a, b));
			store16(d0 + o + 4, (uint16)b);
			store16(d1 + o, (uint16)interpolate2<Format>(a, c));
			store16(d1 + o + 2, (uint16)interpolate4<Format>(a, b, c, d));
			store16(d1 + o + 4, (uint16)interpolate2<Format>(b, d));
			store16(d2 + o, (uint16)c);
			store16(d2 + o + 2, (uint16)interpolate2<Format>(c, d));
			store16(d2 + o + 4, (uint16)d);
		}
		src += srcPitch * 2;
		dst += dstPitch * 3;
	}
}

// Each channel times 7/8, fractions dropped.
template <int Format>
inline uint16 darken7of8(uint32 p) {
	typedef ColorMasks<Format> M;
	uint32 r = (((p & M::kRedMask) * 7) >> 3) & M::kRedMask;
	// The mask drops the fraction bits that would otherwise spill into blue. Full green 0x07E0
	// times 7 is 0x3720, shifted 0x06E4, masked 0x06E0: 63 becomes 55.
	uint32 g = (((p & M::kGreenMask) * 7) >> 3) & M::kGreenMask;
	uint32 b = (((p & M::kBlueMask) * 7) >> 3) & M::kBlueMask;
	return (uint16)(r | g | b);
}

template <int Format>
void scanline2xTemplate(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	for (int y = 0; y < height; ++y) {
		uint8 *top = dst;
		uint8 *bottom = dst + dstPitch;
		for (int x = 0; x < width; ++x) {
			uint16 p = load16(src + x * 2);
			uint16 q = darken7of8<Format>(p);
			store16(top + x * 4, p);
			store16(top + x * 4 + 2, p);
			store16(bottom + x * 4, q);
			store16(bottom + x * 4 + 2, q);
		}
		src += srcPitch;
		dst += dstPitch * 2;
	}
}

} // End of anonymous namespace

void setScalerPixelFormat(int format) {
	if (format == 565)
		s_dotMatrix = kDotMatrix565;
	else if (format == 555)
		s_dotMatrix = kDotMatrix555;
	else
		error("Unknown bit format %d", format);
	// Stored together with the mask table chosen above; later calls read both.
	gPixelFormat = format;
}

void Normal1x(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	// The row loop below counts height down to zero, so a negative height must not reach it.
	if (width <= 0 || height <= 0)
		return;
	uint32 rowBytes = (uint32)width * 2;
	// Without padding in either picture the rows are contiguous and one copy does; otherwise the
	// padding bytes in dst are left alone.
	if (srcPitch == rowBytes && dstPitch == rowBytes) {
		memcpy(dst, src, rowBytes * (uint32)height);
		return;
	}
	while (height--) {
		memcpy(dst, src, rowBytes);
		src += srcPitch;
		dst += dstPitch;
	}
}

void Normal2x(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	// Pixels are stored in pairs as 32-bit words, so dst needs 4-byte alignment, and dstPitch must
	// be a multiple of 4 to keep it on later rows.
	assert(((uintptr_t)dst & 3) == 0);
	for (int y = 0; y < height; ++y) {
		uint32 *d0 = (uint32 *)dst;
		uint32 *d1 = (uint32 *)(dst + dstPitch);
		for (int x = 0; x < width; ++x) {
			uint32 p = load16(src + x * 2);
			// Both halves are equal, so the byte order of the word does not matter.
			p |= p << 16;
			d0[x] = p;
			d1[x] = p;
		}
		src += srcPitch;
		dst += dstPitch * 2;
	}
}

void Normal3x(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	assert(((uintptr_t)dst & 1) == 0);
	repeatPixels(src, srcPitch, dst, dstPitch, width, height, 3);
}

void Normal1o5x(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	assert(((uintptr_t)dst & 1) == 0);
	if (gPixelFormat == 565)
		normal1o5xTemplate<565>(src, srcPitch, dst, dstPitch, width, height);
	else
		normal1o5xTemplate<555>(src, srcPitch, dst, dstPitch, width, height);
}

// The filters smooth within the rectangle (its edge rows and columns repeated); a
// rectangle too small for them is enlarged without smoothing.
void Scale2xFilter(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	// Must come before the calls below, whose unsigned parameters would turn a negative size into
	// a huge one.
	if (width <= 0 || height <= 0)
		return;
	// A rectangle one row high fails this test and goes to repeatPixels, which fills the same
	// doubled area.
	if (scaleSupported(2, 2, width, height) == 0)
		scaleBy(2, dst, dstPitch, src, srcPitch, 2, width, height);
	else
		repeatPixels(src, srcPitch, dst, dstPitch, width, height, 2);
}

void Scale3xFilter(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	if (width <= 0 || height <= 0)
		return;
	if (scaleSupported(3, 2, width, height) == 0)
		scaleBy(3, dst, dstPitch, src, srcPitch, 2, width, height);
	else
		repeatPixels(src, srcPitch, dst, dstPitch, width, height, 3);
}

void Scanline2x(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	if (gPixelFormat == 565)
		scanline2xTemplate<565>(src, srcPitch, dst, dstPitch, width, height);
	else
		scanline2xTemplate<555>(src, srcPitch, dst, dstPitch, width, height);
}

void DotMatrix2x(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	const uint16 *masks = s_dotMatrix;
	for (int y = 0; y < height; ++y) {
		for (int dy = 0; dy < 2; ++dy) {
			// The pattern counts from the rectangle's own corner and repeats every two source
			// pixels, so adjoining rectangles line up only if they start an even number of pixels
			// apart.
			int oy = y * 2 + dy;
			uint8 *row = dst + dy * dstPitch;
			for (int x = 0; x < width; ++x) {
				uint16 p = load16(src + x * 2);
				for (int dx = 0; dx < 2; ++dx) {
					int ox = x * 2 + dx;
					uint16 mask = masks[(oy & 3) * 4 + (ox & 3)];
					// Takes up to a quarter off each channel; the mask removes bits shifted in
					// from the channel above, so nothing borrows across channels. With p = 0x001F
					// and mask 0x0007, 31 - 7 leaves 24, and a zero mask keeps the pixel.
					store16(row + ox * 2, (uint16)(p - ((p >> 2) & mask)));
				}
			}
		}
		src += srcPitch;
		dst += dstPitch * 2;
	}
}

ScalerProc *const kScalerTable[3][3] = {
    {Normal1x, Normal1x, Normal1x},
    {Normal1x, Normal1x, Normal1x},
    {Normal1x, Normal1x, Normal1x}};
