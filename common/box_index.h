// Which of up to N boxes can meet a given box: each axis cut into strips, the boxes reaching
// into each run of strips kept as bit sets, so a query costs two look-ups an axis instead of
// a test of every box. Candidates are a superset: the caller still tests each box itself.
#ifndef COMMON_BOX_INDEX_H
#define COMMON_BOX_INDEX_H

#include "common/types.h"
#include "common/util.h"

#include <cstring>

namespace Common {

template <int N>
class BoxIndex {
public:
	enum { kWords = (N + 63) / 64 };

	// Until built, no box is a candidate.
	BoxIndex() {
		for (Strips &s : _strips)
			s.origin = s.shift = s.count = 0;
	}

	// box(i, axis, from, to) gives box i's extent on axis 0 (across) or 1 (down).
	template <class Extent>
	void build(int32 count, Extent box) {
		for (int axis = 0; axis < 2; axis++) {
			Strips &s = _strips[axis];
			memset(s.bits[0], 0, sizeof(s.bits[0]));
			s.origin = 0;
			s.shift = 0;
			s.count = 0;
			if (count <= 0)
				continue;
			int32 lo = INT32_MAX, hi = INT32_MIN;
			for (int32 i = 0; i < count; i++) {
				int32 from, to;
				box(i, axis, from, to);
				lo = MIN(lo, MIN(from, to));
				hi = MAX(hi, MAX(from, to));
			}
			// Strips as narrow as the extent allows, down to a pixel: wider ones let through
			// boxes that only share a strip with the query.
			int32 shift = 0;
			while ((((int64)hi - lo) >> shift) >= kStrips)
				shift++;
			s.origin = lo;
			s.shift = shift;
			s.count = (int32)(((int64)hi - lo) >> shift) + 1;
			for (int32 i = 0; i < count; i++) {
				int32 from, to;
				box(i, axis, from, to);
				// A box given upside down still meets a range that holds it whole.
				if (from > to)
					SWAP(from, to);
				for (int32 k = (int32)(((int64)from - lo) >> shift); k <= (int32)(((int64)to - lo) >> shift); k++)
					s.bits[0][k][i >> 6] |= (uint64)1 << (i & 63);
			}
			// Level j holds the boxes of 2^j strips from each strip on.
			for (int level = 1; level < kLevels; level++)
				for (int32 k = 0; k + (1 << level) <= s.count; k++)
					for (int w = 0; w < kWords; w++)
						s.bits[level][k][w] = s.bits[level - 1][k][w] | s.bits[level - 1][k + (1 << (level - 1))][w];
		}
	}

	// Sets bits[] to the boxes that may meet [xmin, xmax] x [ymin, ymax].
	void candidates(int32 xmin, int32 ymin, int32 xmax, int32 ymax, uint64 *bits) const {
		const uint64 *a, *b, *c, *d;
		uint64 any = 0;
		// Down first: a level query, as walks along a row give, often meets no box at all.
		if (runs(1, ymin, ymax, c, d)) {
			for (int w = 0; w < kWords; w++)
				any |= bits[w] = c[w] | d[w];
		}
		if (!any || !runs(0, xmin, xmax, a, b)) {
			for (int w = 0; w < kWords; w++)
				bits[w] = 0;
			return;
		}
		for (int w = 0; w < kWords; w++)
			bits[w] &= a[w] | b[w];
	}

private:
	enum { kStrips = 256,
		   kLevels = 9 };
	struct Strips {
		int32 origin, shift, count;
		uint64 bits[kLevels][kStrips][kWords];
	};

	// The two runs of a power of two strips that cover [lo, hi] on the axis; false when the
	// range misses every strip.
	bool runs(int axis, int32 lo, int32 hi, const uint64 *&a, const uint64 *&b) const {
		const Strips &s = _strips[axis];
		// Differences from the origin taken unsigned cannot overflow.
		if (hi < s.origin || s.count == 0)
			return false;
		const uint32 first = lo < s.origin ? 0 : ((uint32)lo - (uint32)s.origin) >> s.shift;
		const uint32 last = MIN((uint32)s.count - 1, ((uint32)hi - (uint32)s.origin) >> s.shift);
		if (first > last)
			return false;
		const int level = 31 - __builtin_clz(last - first + 1);
		a = s.bits[level][first];
		b = s.bits[level][last + 1 - (1u << level)];
		return true;
	}

	Strips _strips[2];
};

// Whether lo <= n / d <= hi, the quotient truncated toward zero as C++ divides, found by
// multiplying instead: a 64-bit division costs a hundred cycles or more on a CPU without a
// divider. d is not 0; n and d * (|lo| + 1) and d * (|hi| + 1) fit in 64 bits.
inline bool quotientWithin(int64 n, int64 d, int64 lo, int64 hi) {
	if (d < 0) {
		n = -n;
		d = -d;
	}
	// A truncated quotient of at least lo <= 0 only needs n / d above lo - 1; one of at most
	// hi >= 0 needs it below hi + 1.
	if (lo > 0 ? n < lo * d : n <= (lo - 1) * d)
		return false;
	return hi < 0 ? n <= hi * d : n < (hi + 1) * d;
}

} // End of namespace Common

#endif
