// Scale2x, Scale3x and Scale4x on 8-, 16- and 32-bit pixels, with repeated edges.
#include "common/scaler/scaler.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

// One output row pair of Scale2x from the rows above (a), at (b) and below (c).
template <typename P>
void scale2xRow(P *d0, P *d1, const P *a, const P *b, const P *c, uint width) {
	// A block is computed from whole-pixel comparisons alone, so each output value is one already
	// in the source and no channel format is needed. The output rows must not overlap the input
	// rows: column 0 writes two pixels, and column 1 would then read its own pixel overwritten.
	for (uint x = 0; x < width; ++x) {
		P B = a[x];
		// At the left edge D becomes E itself, and at the right edge F does, so nothing outside
		// the row is read.
		P D = b[x > 0 ? x - 1 : 0];
		P E = b[x];
		P F = b[x + 1 < width ? x + 1 : x];
		P H = c[x];
		// Corners change only where the pixel lies on a diagonal edge; with equal neighbours above
		// and below, or left and right, the block stays plain. With B = D = 7, E = 1, F = 2 and H
		// = 3, the top-left output becomes 7 and the other three stay 1.
		if (B != H && D != F) {
			d0[2 * x] = D == B ? D : E;
			d0[2 * x + 1] = B == F ? F : E;
			d1[2 * x] = D == H ? D : E;
			d1[2 * x + 1] = H == F ? F : E;
		} else {
			d0[2 * x] = d0[2 * x + 1] = E;
			d1[2 * x] = d1[2 * x + 1] = E;
		}
	}
}

// Each pixel becomes a 3x3 block. The four corners follow the same rule as in scale2xRow and the
// centre keeps E, while the middle of each side also consults the diagonal neighbours.
template <typename P>
void scale3xRow(P *d0, P *d1, P *d2, const P *a, const P *b, const P *c, uint width) {
	for (uint x = 0; x < width; ++x) {
		uint l = x > 0 ? x - 1 : 0;
		uint r = x + 1 < width ? x + 1 : x;
		P A = a[l], B = a[x], C = a[r];
		P D = b[l], E = b[x], F = b[r];
		P G = c[l], H = c[x], I = c[r];
		P *o0 = d0 + 3 * x, *o1 = d1 + 3 * x, *o2 = d2 + 3 * x;
		if (B != H && D != F) {
			o0[0] = D == B ? D : E;
			// A side's middle takes the neighbour's colour if an adjoining corner did and the
			// diagonal pixel at the side's other end differs from E. With D = B = 7, E = 1 and F =
			// 2, it becomes 7 for C = 2 but stays 1 for C = 1.
			o0[1] = (D == B && E != C) || (B == F && E != A) ? B : E;
			o0[2] = B == F ? F : E;
			o1[0] = (D == B && E != G) || (D == H && E != A) ? D : E;
			o1[1] = E;
			o1[2] = (B == F && E != I) || (H == F && E != C) ? F : E;
			o2[0] = D == H ? D : E;
			o2[1] = (D == H && E != I) || (H == F && E != G) ? H : E;
			o2[2] = H == F ? F : E;
		} else {
			o0[0] = o0[1] = o0[2] = E;
			o1[0] = o1[1] = o1[2] = E;
			o2[0] = o2[1] = o2[2] = E;
		}
	}
}

template <typename P>
const P *rowAt(const void *base, uint32 pitch, uint y) {
	// The pitch counts bytes, so it is added before the cast to P; base and pitch together must
	// leave every row aligned for P.
	return (const P *)((const uint8 *)base + pitch * y);
}

template <typename P>
P *rowAt(void *base, uint32 pitch, uint y) {
	return (P *)((uint8 *)base + pitch * y);
}

template <typename P>
void scale2xTemplate(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint width, uint height) {
	for (uint y = 0; y < height; ++y) {
		// The first and last rows stand in for their missing neighbours, which keeps reads inside
		// the picture.
		const P *a = rowAt<P>(src, srcPitch, y > 0 ? y - 1 : 0);
		const P *b = rowAt<P>(src, srcPitch, y);
		const P *c = rowAt<P>(src, srcPitch, y + 1 < height ? y + 1 : y);
		scale2xRow<P>(rowAt<P>(dst, dstPitch, 2 * y), rowAt<P>(dst, dstPitch, 2 * y + 1), a, b, c, width);
	}
}

template <typename P>
void scale3xTemplate(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint width, uint height) {
	for (uint y = 0; y < height; ++y) {
		const P *a = rowAt<P>(src, srcPitch, y > 0 ? y - 1 : 0);
		const P *b = rowAt<P>(src, srcPitch, y);
		const P *c = rowAt<P>(src, srcPitch, y + 1 < height ? y + 1 : y);
		scale3xRow<P>(rowAt<P>(dst, dstPitch, 3 * y), rowAt<P>(dst, dstPitch, 3 * y + 1), rowAt<P>(dst, dstPitch, 3 * y + 2), a, b, c, width);
	}
}

// Scale2x twice. The intermediate picture lives in a ring of 6 rows: source row y
// gives intermediate rows 2y and 2y + 1, and output rows 4y .. 4y + 3 need the
// intermediate rows 2y - 1 .. 2y + 2, so three source rows' worth is enough.
template <typename P>
void scale4xTemplate(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint width, uint height) {
	const uint midWidth = width * 2;
	const uint midHeight = height * 2;
	// Six rows of doubled width, whatever the height; the buffer belongs to this call and is freed
	// at its end.
	P *ring = (P *)malloc(sizeof(P) * midWidth * 6);
	assert(ring);
	auto midRow = [&](uint m) { return ring + (m % 6) * midWidth; };
	// Fills the two ring rows of source row y, overwriting those of source row y - 3, so source
	// rows must be made in rising order.
	auto makeMid = [&](uint y) {
		const P *a = rowAt<P>(src, srcPitch, y > 0 ? y - 1 : 0);
		const P *b = rowAt<P>(src, srcPitch, y);
		const P *c = rowAt<P>(src, srcPitch, y + 1 < height ? y + 1 : y);
		scale2xRow<P>(midRow(2 * y), midRow(2 * y + 1), a, b, c, width);
	};
	uint made = 0; // source rows turned into intermediate rows so far
	for (uint m = 0; m < midHeight; ++m) {
		uint last = m + 1 < midHeight ? m + 1 : m;
		// Makes source rows only when the row below m needs them. At m = 5, last is 6, so source
		// row 3 goes into slots 0 and 1, while rows 4 and 5 are still intact in slots 4 and 5.
		// Since last stops at midHeight - 1, made never passes the source height.
		while (2 * made <= last)
			makeMid(made++);
		const P *a = midRow(m > 0 ? m - 1 : 0);
		const P *b = midRow(m);
		const P *c = midRow(last);
		// The second pass doubles the intermediate picture again, so m runs over twice the source
		// rows and two output rows per step give four per source row.
		scale2xRow<P>(rowAt<P>(dst, dstPitch, 2 * m), rowAt<P>(dst, dstPitch, 2 * m + 1), a, b, c, midWidth);
	}
	free(ring);
}

void scale4xBuf(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height) {
	assert(height >= 4);
	switch (pixelSize) {
	case 1:
		scale4xTemplate<uint8>(dst, dstPitch, src, srcPitch, width, height);
		break;
	case 2:
		scale4xTemplate<uint16>(dst, dstPitch, src, srcPitch, width, height);
		break;
	case 4:
		scale4xTemplate<uint32>(dst, dstPitch, src, srcPitch, width, height);
		break;
	default:
		assert(!"pixelSize must be 1, 2 or 4");
	}
}

} // End of anonymous namespace

// Pixels are only compared and copied, so an unsigned type of the right size serves any pixel
// layout. Both pitches are in bytes, and dst needs room for twice the width and height.
void scale2x(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height) {
	assert(height >= 2);
	switch (pixelSize) {
	case 1:
		scale2xTemplate<uint8>(dst, dstPitch, src, srcPitch, width, height);
		break;
	case 2:
		scale2xTemplate<uint16>(dst, dstPitch, src, srcPitch, width, height);
		break;
	case 4:
		scale2xTemplate<uint32>(dst, dstPitch, src, srcPitch, width, height);
		break;
	default:
		assert(!"pixelSize must be 1, 2 or 4");
	}
}

void scale3x(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height) {
	assert(height >= 2);
	switch (pixelSize) {
	case 1:
		scale3xTemplate<uint8>(dst, dstPitch, src, srcPitch, width, height);
		break;
	case 2:
		scale3xTemplate<uint16>(dst, dstPitch, src, srcPitch, width, height);
		break;
	case 4:
		scale3xTemplate<uint32>(dst, dstPitch, src, srcPitch, width, height);
		break;
	default:
		assert(!"pixelSize must be 1, 2 or 4");
	}
}

void scale4x(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height) {
	scale4xBuf(dst, dstPitch, src, srcPitch, pixelSize, width, height);
}

// Returns 0 for a supported combination and -1 otherwise, so the result must be compared with 0
// and not used as a truth value. The height limits match the asserts in the scalers: 2 rows for
// factors 2 and 3, 4 rows for factor 4.
int scaleSupported(uint factor, uint pixelSize, uint width, uint height) {
	if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4)
		return -1;
	if (width < 1)
		return -1;
	switch (factor) {
	case 2:
	case 3:
		return height >= 2 ? 0 : -1;
	case 4:
		return height >= 4 ? 0 : -1;
	default:
		return -1;
	}
}

void scaleBy(uint factor, void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height) {
	assert(scaleSupported(factor, pixelSize, width, height) == 0);
	switch (factor) {
	case 2:
		scale2x(dst, dstPitch, src, srcPitch, pixelSize, width, height);
		break;
	case 3:
		scale3x(dst, dstPitch, src, srcPitch, pixelSize, width, height);
		break;
	// Only factor 4 is meant to arrive here, as the assert above rejects the factors without a
	// case.
	default:
		scale4x(dst, dstPitch, src, srcPitch, pixelSize, width, height);
		break;
	}
}
