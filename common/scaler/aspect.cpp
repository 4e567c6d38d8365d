// 200-to-240-line aspect-ratio correction: row blends and the in-place stretch.
#include "common/scaler/scaler.h"

#include "common/scaler/intern.h"

#include <cstring>

namespace {

#if defined(__GNUC__)
// Eight pixels at a time where the compiler offers vectors; plain words elsewhere.
typedef uint32 Vec4 __attribute__((vector_size(16)));
#define PELLMAR_HAVE_VEC4 1
#endif

// Two pixels per 32-bit word; a trailing odd pixel is done on its own. Each chunk is
// loaded before it is stored, so dst may be a or b.
template <int Format>
void blendQuarterTemplate(uint16 *dst, const uint16 *a, const uint16 *b, int width) {
	typedef ColorMasks<Format> M;
	const uint32 high = doubleMask(M::kQuarterHigh);
	const uint32 low = doubleMask(M::kQuarterLow);
	int x = 0;
#ifdef PELLMAR_HAVE_VEC4
	for (; x + 8 <= width; x += 8) {
		Vec4 p, q;
		memcpy(&p, a + x, sizeof(p));
		memcpy(&q, b + x, sizeof(q));
		Vec4 hi = ((p & high) >> 2) + ((q & high) >> 2) * 3;
		Vec4 lo = (((p & low) + (q & low) * 3) >> 2) & low;
		Vec4 r = hi + lo;
		memcpy(dst + x, &r, sizeof(r));
	}
#endif
	for (; x + 1 < width; x += 2) {
		uint32 p = load32(a + x);
		uint32 q = load32(b + x);
		uint32 hi = ((p & high) >> 2) + ((q & high) >> 2) * 3;
		uint32 lo = (((p & low) + (q & low) * 3) >> 2) & low;
		store32(dst + x, hi + lo);
	}
	if (x < width) {
		uint32 p = a[x], q = b[x];
		uint32 hi = ((p & M::kQuarterHigh) >> 2) + ((q & M::kQuarterHigh) >> 2) * 3;
		uint32 lo = (((p & M::kQuarterLow) + (q & M::kQuarterLow) * 3) >> 2) & M::kQuarterLow;
		dst[x] = (uint16)(hi + lo);
	}
}

template <int Format>
void blendHalfTemplate(uint16 *dst, const uint16 *a, const uint16 *b, int width) {
	typedef ColorMasks<Format> M;
	const uint32 half = doubleMask(M::kHalf);
	const uint32 lowBits = doubleMask(M::kLowBits);
	int x = 0;
#ifdef PELLMAR_HAVE_VEC4
	for (; x + 8 <= width; x += 8) {
		Vec4 p, q;
		memcpy(&p, a + x, sizeof(p));
		memcpy(&q, b + x, sizeof(q));
		Vec4 r = ((p >> 1) & half) + ((q >> 1) & half) + (p & q & lowBits);
		memcpy(dst + x, &r, sizeof(r));
	}
#endif
	for (; x + 1 < width; x += 2) {
		uint32 p = load32(a + x);
		uint32 q = load32(b + x);
		store32(dst + x, ((p >> 1) & half) + ((q >> 1) & half) + (p & q & lowBits));
	}
	if (x < width)
		dst[x] = (uint16)interpolate2<Format>(a[x], b[x]);
}

// Display row with remainder r (Y mod 6, or 0 where the row above was not handed over)
// from game rows prev and cur.
template <int Format>
void stretchRow(uint16 *dst, const uint16 *prev, const uint16 *cur, int r, int width) {
	switch (r) {
	case 1:
		blendQuarterTemplate<Format>(dst, prev, cur, width);
		break;
	case 2:
	case 3:
		blendHalfTemplate<Format>(dst, prev, cur, width);
		break;
	case 4:
		blendQuarterTemplate<Format>(dst, cur, prev, width);
		break;
	default:
		if (dst != cur)
			memcpy(dst, cur, (size_t)width * 2);
		break;
	}
}

template <int Format>
int stretchFromRows(uint8 *dst, uint32 dstPitch, int width, int height, int firstGameRow, StretchRowSource source, void *context) {
	const int g = firstGameRow;
	const int base = realToAspect(g);
	const int last = realToAspect(g + height - 1);
	for (int Y = base; Y <= last; ++Y) {
		const int s = aspectToReal(Y);
		const int r = (s > g) ? Y % 6 : 0;
		const uint16 *prev = r ? source(context, s - 1 - g) : nullptr;
		const uint16 *cur = source(context, s - g);
		stretchRow<Format>((uint16 *)(dst + (uint32)(Y - base) * dstPitch), r ? prev : cur, cur, r, width);
	}
	return last - base + 1;
}

template <int Format>
int stretchTemplate(uint8 *buf, uint32 pitch, int width, int height, int x, int y, int firstGameRow) {
	const int g = firstGameRow;
	const int base = realToAspect(g);
	const int last = realToAspect(g + height - 1);
	auto row = [&](int bufferRow) { return (uint16 *)(buf + (uint32)bufferRow * pitch) + x; };
	for (int Y = last; Y >= base; --Y) {
		const int s = aspectToReal(Y);
		uint16 *dst = row(y + (Y - base));
		const uint16 *cur = row(y + s - g);
		// A blended row whose upper neighbour was not handed over is copied instead.
		const int r = (s > g) ? Y % 6 : 0;
		const uint16 *prev = r ? row(y + s - 1 - g) : cur;
		stretchRow<Format>(dst, prev, cur, r, width);
	}
	return last - base + 1;
}

} // End of anonymous namespace

void blendQuarter(uint16 *dst, const uint16 *a, const uint16 *b, int width) {
	if (gPixelFormat == 565)
		blendQuarterTemplate<565>(dst, a, b, width);
	else
		blendQuarterTemplate<555>(dst, a, b, width);
}

void blendHalf(uint16 *dst, const uint16 *a, const uint16 *b, int width) {
	if (gPixelFormat == 565)
		blendHalfTemplate<565>(dst, a, b, width);
	else
		blendHalfTemplate<555>(dst, a, b, width);
}

void alignRectForStretch(int &x, int &y, int &w, int &h) {
	int m = realToAspect(y) % 6;
	if (m != 0 && m != 5) {
		y -= m;
		h += m;
	}
	if (x & 1) {
		--x;
		++w;
	}
	if (w & 1)
		++w;
}

int stretchRowsTo240Lines(uint8 *dst, uint32 dstPitch, int width, int height, int firstGameRow, StretchRowSource source,
                          void *context) {
	if (height <= 0)
		return 0;
	if (gPixelFormat == 565)
		return stretchFromRows<565>(dst, dstPitch, width, height, firstGameRow, source, context);
	return stretchFromRows<555>(dst, dstPitch, width, height, firstGameRow, source, context);
}

int stretchTo240Lines(uint8 *buf, uint32 pitch, int width, int height, int x, int y, int firstGameRow) {
	if (height <= 0)
		return 0;
	if (gPixelFormat == 565)
		return stretchTemplate<565>(buf, pitch, width, height, x, y, firstGameRow);
	return stretchTemplate<555>(buf, pitch, width, height, x, y, firstGameRow);
}
