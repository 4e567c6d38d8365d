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

// The blends of packed pixels, on a 32-bit word of two or a vector of eight.
template <int Format>
struct Blends {
	typedef ColorMasks<Format> M;
	// (p + q) / 2 in each channel: the shared bits plus half the others. The unused top bit
	// of 555 stays 0 whatever the input holds.
	template <class T>
	static T half(T p, T q) {
		return (p & q & doubleMask(Format == 565 ? 0xFFFF : 0x7FFF)) + (((p ^ q) >> 1) & doubleMask(M::kHalf));
	}
	// (p + 3q) / 4 in each channel: rounded down twice, ((p + q) / 2 + q) / 2 is the same.
	template <class T>
	static T quarter(T p, T q) {
		return half(half(p, q), q);
	}
};

// Two pixels per 32-bit word; a trailing odd pixel is done on its own (the high half of its
// word 0). Each chunk is loaded before it is stored, so dst may be a or b.
template <int Format, bool Quarter>
void blendRowTemplate(uint16 *dst, const uint16 *a, const uint16 *b, int width) {
	typedef Blends<Format> B;
	auto blend = [](auto p, auto q) { return Quarter ? B::quarter(p, q) : B::half(p, q); };
	int x = 0;
#ifdef PELLMAR_HAVE_VEC4
	for (; x + 8 <= width; x += 8) {
		Vec4 p, q;
		memcpy(&p, a + x, sizeof(p));
		memcpy(&q, b + x, sizeof(q));
		const Vec4 r = blend(p, q);
		memcpy(dst + x, &r, sizeof(r));
	}
#endif
	for (; x + 1 < width; x += 2)
		store32(dst + x, blend(load32(a + x), load32(b + x)));
	if (x < width)
		dst[x] = (uint16)blend((uint32)a[x], (uint32)b[x]);
}

template <int Format>
void blendQuarterTemplate(uint16 *dst, const uint16 *a, const uint16 *b, int width) {
	blendRowTemplate<Format, true>(dst, a, b, width);
}

template <int Format>
void blendHalfTemplate(uint16 *dst, const uint16 *a, const uint16 *b, int width) {
	blendRowTemplate<Format, false>(dst, a, b, width);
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

// A whole group: display rows out[0..5] from game rows in[0..4], each column read once and
// written six times. Every chunk is loaded before any is stored, so the rows may overlap.
template <int Format>
void stretchGroup(uint16 *const out[6], const uint16 *const in[5], int width) {
	typedef Blends<Format> B;
	auto quarter = [](auto p, auto q) { return B::quarter(p, q); };
	auto halfway = [](auto p, auto q) { return B::half(p, q); };
	int x = 0;
#ifdef PELLMAR_HAVE_VEC4
	for (; x + 8 <= width; x += 8) {
		Vec4 a[5];
		for (int i = 0; i < 5; ++i)
			memcpy(&a[i], in[i] + x, sizeof(Vec4));
		const Vec4 r[6] = {a[0], quarter(a[0], a[1]), halfway(a[1], a[2]), halfway(a[2], a[3]), quarter(a[4], a[3]), a[4]};
		for (int i = 0; i < 6; ++i)
			memcpy(out[i] + x, &r[i], sizeof(Vec4));
	}
#endif
	for (; x + 1 < width; x += 2) {
		uint32 a[5];
		for (int i = 0; i < 5; ++i)
			a[i] = load32(in[i] + x);
		const uint32 r[6] = {a[0], quarter(a[0], a[1]), halfway(a[1], a[2]), halfway(a[2], a[3]), quarter(a[4], a[3]), a[4]};
		for (int i = 0; i < 6; ++i)
			store32(out[i] + x, r[i]);
	}
	if (x < width) {
		// The odd last column: its pixel sits in the low half of the word, the high half is 0.
		uint32 a[5];
		for (int i = 0; i < 5; ++i)
			a[i] = in[i][x];
		const uint32 r[6] = {a[0], quarter(a[0], a[1]), halfway(a[1], a[2]), halfway(a[2], a[3]), quarter(a[4], a[3]), a[4]};
		for (int i = 0; i < 6; ++i)
			out[i][x] = (uint16)r[i];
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
		if (Y % 6 == 5 && s - 4 >= g) {
			// The last row of a group whose five game rows were all handed over.
			uint16 *const out[6] = {row(y + Y - 5 - base), row(y + Y - 4 - base), row(y + Y - 3 - base),
			                        row(y + Y - 2 - base), row(y + Y - 1 - base), row(y + Y - base)};
			const uint16 *const in[5] = {row(y + s - 4 - g), row(y + s - 3 - g), row(y + s - 2 - g), row(y + s - 1 - g),
			                             row(y + s - g)};
			stretchGroup<Format>(out, in, width);
			Y -= 5;
			continue;
		}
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
