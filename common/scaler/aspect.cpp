// 200-to-240-line aspect-ratio correction: row blends and the in-place stretch.
#include "common/scaler/scaler.h"

#include "common/scaler/intern.h"

#include <cassert>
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

// A whole group: display rows o0..o5 from game rows i0..i4, each column read once.
// Without Ends the copied rows o0 and o5 are left alone (they hold i0 and i4 already).
// Every chunk is loaded before any is stored, so the rows may overlap. Each row is named on
// its own: arrays of rows here made GCC keep them on the stack.
template <int Format, bool Ends>
void stretchGroup(uint16 *o0, uint16 *o1, uint16 *o2, uint16 *o3, uint16 *o4, uint16 *o5, const uint16 *i0,
                  const uint16 *i1, const uint16 *i2, const uint16 *i3, const uint16 *i4, int width) {
	typedef Blends<Format> B;
	// One chunk of every row at column x: a vector of eight pixels, a word of two, or (the
	// odd last column) one pixel in the low half of a word.
	auto chunk = [&](int x, auto load, auto store) {
		const auto a0 = load(i0 + x), a1 = load(i1 + x), a2 = load(i2 + x), a3 = load(i3 + x), a4 = load(i4 + x);
		if (Ends)
			store(o0 + x, a0);
		store(o1 + x, B::quarter(a0, a1));
		store(o2 + x, B::half(a1, a2));
		store(o3 + x, B::half(a2, a3));
		store(o4 + x, B::quarter(a4, a3));
		if (Ends)
			store(o5 + x, a4);
	};
	int x = 0;
#ifdef PELLMAR_HAVE_VEC4
	auto loadVec = [](const uint16 *p) {
		Vec4 v;
		memcpy(&v, p, sizeof(v));
		return v;
	};
	auto storeVec = [](uint16 *p, Vec4 v) { memcpy(p, &v, sizeof(v)); };
	for (; x + 8 <= width; x += 8)
		chunk(x, loadVec, storeVec);
#endif
	for (; x + 1 < width; x += 2)
		chunk(x, [](const uint16 *p) { return load32(p); }, [](uint16 *p, uint32 v) { store32(p, v); });
	if (x < width)
		chunk(x, [](const uint16 *p) { return (uint32)*p; }, [](uint16 *p, uint32 v) { *p = (uint16)v; });
}

// Game rows are asked for once each, in rising order. A whole group gets its first and
// last rows straight into their display rows (converted there where the source converts),
// the three between into scratch rows, and then its four blended rows in one pass; rows
// outside whole groups go one by one.
template <int Format>
int stretchFromRows(uint8 *dst, uint32 dstPitch, int width, int height, int firstGameRow, StretchRowSource source, void *context) {
	const int g = firstGameRow;
	const int base = realToAspect(g);
	const int last = realToAspect(g + height - 1);
	uint16 scratch[3][kStretchRowsMaxWidth];
	auto display = [&](int Y) { return (uint16 *)(dst + (uint32)(Y - base) * dstPitch); };
	// The row from the source into target (a display row): copied only where the source
	// handed over its own.
	auto fetchInto = [&](int i, uint16 *target) {
		const uint16 *row = source(context, i, target);
		if (row != target)
			memcpy(target, row, (size_t)width * 2);
		return row;
	};
	const uint16 *prev = nullptr;
	for (int i = 0; i < height; ++i) {
		const int s = g + i;
		const int j = s % 5;
		const int Y = realToAspect(s);
		if (j == 0 && i + 5 <= height) {
			uint16 *o0 = display(Y), *o5 = display(Y + 5);
			const uint16 *a0 = fetchInto(i, o0);
			const uint16 *a1 = source(context, i + 1, scratch[0]);
			const uint16 *a2 = source(context, i + 2, scratch[1]);
			const uint16 *a3 = source(context, i + 3, scratch[2]);
			const uint16 *a4 = fetchInto(i + 4, o5);
			stretchGroup<Format, false>(o0, display(Y + 1), display(Y + 2), display(Y + 3), display(Y + 4), o5, a0, a1, a2, a3,
			                            a4, width);
			prev = a4;
			i += 4;
		} else if (j == 4) {
			// Display row Y - 1 blends this row with the one above; Y copies it.
			const uint16 *cur = fetchInto(i, display(Y));
			if (prev)
				blendQuarterTemplate<Format>(display(Y - 1), cur, prev, width);
			prev = cur;
		} else if (j == 0 || !prev) {
			prev = fetchInto(i, display(Y));
		} else {
			const uint16 *cur = source(context, i, scratch[i % 3]);
			if (j == 1)
				blendQuarterTemplate<Format>(display(Y), prev, cur, width);
			else
				blendHalfTemplate<Format>(display(Y), prev, cur, width);
			prev = cur;
		}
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
			stretchGroup<Format, true>(row(y + Y - 5 - base), row(y + Y - 4 - base), row(y + Y - 3 - base), row(y + Y - 2 - base),
			                           row(y + Y - 1 - base), row(y + Y - base), row(y + s - 4 - g), row(y + s - 3 - g),
			                           row(y + s - 2 - g), row(y + s - 1 - g), row(y + s - g), width);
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
	assert(width <= kStretchRowsMaxWidth);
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
