// Rows of the game screen compared with the back end's copy and copied where they changed,
// noting which columns or blocks did: the heart of finding what a copy changed.
#ifndef BACKENDS_GP2X_ROW_COMPARE_H
#define BACKENDS_GP2X_ROW_COMPARE_H

#include "common/endian.h"
#include "common/types.h"

#include <cstring>

namespace Gp2x {

namespace RowCompare {

// The columns of a row compared and copied: 16 bytes each, the last one possibly shorter;
// rectangles of more than 64 columns are redrawn whole.
const int kColumnBytes = 16;
const int kMaxColumns = 64;
// Rows wider than this first go through a memcmp, which passes over unchanged bytes faster.
const int kFewColumnsBytes = 4 * kColumnBytes;

// Copies a row of n bytes through the C library's memcpy. Kept apart so that GCC cannot
// see the callers' bound on n: a memcpy of a size it knows to be bounded becomes an
// inline "rep movs", which costs about a row's copy to start on some machines.
inline __attribute__((noinline)) void copyRow(byte *to, const byte *from, int n) {
	memcpy(to, from, n);
}

// Copies the n bytes (sizeof(Word) <= n <= 2 sizeof(Word)) from a to b where they differ,
// as two words that may overlap; whether they did.
template <typename Word>
bool copyWordPairIfChanged(const byte *a, byte *b, int n) {
	Word u, v, x, y;
	memcpy(&u, a, sizeof(Word));
	memcpy(&v, a + n - sizeof(Word), sizeof(Word));
	memcpy(&x, b, sizeof(Word));
	memcpy(&y, b + n - sizeof(Word), sizeof(Word));
	if (((u ^ x) | (v ^ y)) == 0)
		return false;
	memcpy(b, &u, sizeof(Word));
	memcpy(b + n - sizeof(Word), &v, sizeof(Word));
	return true;
}

// Copies the n bytes (0 < n < kColumnBytes) from a to b where they differ; whether they
// did. The calls of a memcmp and a memcpy cost more than the bytes of a short column, and
// so does a call of this for each row.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool copyShortIfChanged(const byte *a, byte *b, int n) {
	if (n == 8) {
		// The last strip of a rectangle of strips.
		const uint64 u = load64(a);
		if (u == load64(b))
			return false;
		store64(b, u);
		return true;
	}
	if (n > 8)
		return copyWordPairIfChanged<uint64>(a, b, n);
	if (n >= 4)
		return copyWordPairIfChanged<uint32>(a, b, n);
	bool changed = false;
	for (int i = 0; i < n; ++i) {
		changed |= a[i] != b[i];
		b[i] = a[i];
	}
	return changed;
}

// Copies n bytes from a to b; bit k of the result: whether column k differed. Whole: the
// number of whole columns where the caller knows it (-1: not), so that the loop over them
// is unrolled.
template <int Whole = -1>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline uint64 copyNotingColumns(const byte *a, byte *b, int n) {
	const int whole = Whole >= 0 ? Whole : n / kColumnBytes;
	uint64 mask = 0;
	for (int k = 0; k < whole; ++k) {
		const byte *p = a + k * kColumnBytes;
		byte *q = b + k * kColumnBytes;
		const uint64 u = load64(p), v = load64(p + 8);
		// Changed columns come in runs (sprites), which the branch predicts; the others
		// are left as they are, which also saves their stores.
		if ((u ^ load64(q)) | (v ^ load64(q + 8))) {
			store64(q, u);
			store64(q + 8, v);
			mask |= 1ull << k;
		}
	}
	const int done = whole * kColumnBytes;
	if (done < n && copyShortIfChanged(a + done, b + done, n - done))
		mask |= 1ull << whole;
	return mask;
}

#if defined(__GNUC__)
// Sixteen bytes as one value where the compiler offers vectors; compares of a row by
// them take half the steps of words.
typedef uint64 Chunk __attribute__((vector_size(16)));
#endif

// Copies the n bytes (kColumnBytes <= n <= kFewColumnsBytes) from a to b where any of them
// differ, the last piece ending at n; whether they did. Whole: as for copyNotingColumns;
// the pieces before the last are at most that many.
template <int Whole = -1>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool copyWordsIfChanged(const byte *a, byte *b, int n) {
#if defined(__GNUC__)
	const int before = Whole >= 0 ? Whole * 16 : n;
	auto load = [](const byte *p) {
		Chunk c;
		memcpy(&c, p, sizeof(c));
		return c;
	};
	Chunk diff = load(a + n - 16) ^ load(b + n - 16);
	for (int i = 0; i + 16 < n && i < before; i += 16)
		diff |= load(a + i) ^ load(b + i);
	if ((diff[0] | diff[1]) == 0)
		return false;
	for (int i = 0; i + 16 < n && i < before; i += 16)
		memcpy(b + i, a + i, 16);
	memcpy(b + n - 16, a + n - 16, 16);
#else
	uint64 diff = load64(a + n - 8) ^ load64(b + n - 8);
	for (int i = 0; i + 8 < n; i += 8)
		diff |= load64(a + i) ^ load64(b + i);
	if (!diff)
		return false;
	for (int i = 0; i + 8 < n; i += 8)
		store64(b + i, load64(a + i));
	store64(b + n - 8, load64(a + n - 8));
#endif
	return true;
}

// How the rows of a rectangle are compared: one short column; one word (a game's strip of
// eight pixels, the most common); a few columns, compared column by column at once; or more,
// whose unchanged rows a memcmp passes over faster.
enum RowWidth { kShortRow, kWordRow, kFewColumns, kManyColumns };

// Copies the rows of a band (at most 32) where they changed. Returns the changed columns
// of all of them, every column for a row that changed below a band changed everywhere
// (wholeRows); bit i of changedRows: whether row i changed. One loop for each kind of
// row, so that no row pays for the test of its kind, inlined into the loop over bands: a
// call for each band costs more than its rows save. Whole: as for copyNotingColumns.
template <RowWidth Kind, int Whole = -1>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline uint64 copyBand(const byte *from, int pitch, byte *to, int dstPitch, int w, int rows, bool wholeRows, uint64 allColumns,
                uint32 &changedRows) {
	uint64 mask = 0;
	uint32 changed = 0;
	if (Kind == kShortRow) {
		// One column: the rows changed say it all.
		for (int i = 0; i < rows; ++i, from += pitch, to += dstPitch)
			changed |= (uint32)copyShortIfChanged(from, to, w) << i;
		changedRows = changed;
		return changed ? allColumns : 0;
	}
	if (Kind == kWordRow) {
		for (int i = 0; i < rows; ++i, from += pitch, to += dstPitch) {
			const uint64 u = load64(from);
			if (u != load64(to)) {
				store64(to, u);
				changed |= 1u << i;
			}
		}
		changedRows = changed;
		return changed ? allColumns : 0;
	}
	for (int i = 0; i < rows; ++i, from += pitch, to += dstPitch) {
		uint64 row;
		if (Kind == kFewColumns) {
			if (wholeRows)
				row = copyWordsIfChanged<Whole>(from, to, w) ? allColumns : 0;
			else
				row = copyNotingColumns<Whole>(from, to, w);
		} else {
			// Most rows are as they were.
			if (memcmp(from, to, w) == 0)
				continue;
			if (wholeRows) {
				copyRow(to, from, w);
				row = allColumns;
			} else {
				row = copyNotingColumns(from, to, w);
			}
		}
		mask |= row;
		changed |= (uint32)(row != 0) << i;
	}
	changedRows = changed;
	return mask;
}

// copyBand for rows of a few columns, by their count of whole columns.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline uint64 copyFewColumnsBand(const byte *from, int pitch, byte *to, int dstPitch, int w, int rows, bool wholeRows,
                                 uint64 allColumns, uint32 &changedRows) {
	switch (w / kColumnBytes) {
	case 1:
		return copyBand<kFewColumns, 1>(from, pitch, to, dstPitch, w, rows, wholeRows, allColumns, changedRows);
	case 2:
		return copyBand<kFewColumns, 2>(from, pitch, to, dstPitch, w, rows, wholeRows, allColumns, changedRows);
	case 3:
		return copyBand<kFewColumns, 3>(from, pitch, to, dstPitch, w, rows, wholeRows, allColumns, changedRows);
	default:
		return copyBand<kFewColumns>(from, pitch, to, dstPitch, w, rows, wholeRows, allColumns, changedRows);
	}
}

// Sets bit k of mask (bit k % 64 of word k / 64) for each of the blocks 8-byte pieces at a
// and b that differ. Four pieces a step: a step with none changed, the most common, costs
// one test.
inline void noteChangedBlocks(const byte *a, const byte *b, int blocks, uint64 *mask) {
	int k = 0;
	for (; k + 4 <= blocks; k += 4) {
		const byte *p = a + k * 8, *q = b + k * 8;
#if defined(__GNUC__)
		Chunk u, v, x, y;
		memcpy(&u, p, 16);
		memcpy(&v, p + 16, 16);
		memcpy(&x, q, 16);
		memcpy(&y, q + 16, 16);
		const Chunk low = u ^ x, high = v ^ y, both = low | high;
		if ((both[0] | both[1]) == 0)
			continue;
		const uint64 d0 = low[0], d1 = low[1], d2 = high[0], d3 = high[1];
#else
		const uint64 d0 = load64(p) ^ load64(q), d1 = load64(p + 8) ^ load64(q + 8);
		const uint64 d2 = load64(p + 16) ^ load64(q + 16), d3 = load64(p + 24) ^ load64(q + 24);
		if ((d0 | d1 | d2 | d3) == 0)
			continue;
#endif
		// A step starts on a multiple of four, so its bits share one word.
		const uint64 bits = (uint64)(d0 != 0) | (uint64)(d1 != 0) << 1 | (uint64)(d2 != 0) << 2 | (uint64)(d3 != 0) << 3;
		mask[k >> 6] |= bits << (k & 63);
	}
	for (; k < blocks; ++k)
		if (load64(a + k * 8) != load64(b + k * 8))
			mask[k >> 6] |= 1ull << (k & 63);
}

} // End of namespace RowCompare

} // End of namespace Gp2x

#endif
