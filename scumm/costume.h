// Costume loaders and renderers: the interfaces every costume family implements, and the
// classic costumes of versions 1 to 6.
#ifndef SCUMM_COSTUME_H
#define SCUMM_COSTUME_H

#include "common/rect.h"
#include "common/types.h"
#include "common/util.h"
#include "graphics/surface.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace Scumm {

class Actor;
class CostumeImages;
class ScummEngine;
struct VirtScreen;

// The 256-entry scale table of classic and HE AKOS pictures; a row or column is kept when
// table[index] < scale, the index a wrapping byte.
extern const byte smallCostumeScaleTable[256];

// Decodes animations into an actor's per-limb state and advances them.
class BaseCostumeLoader {
public:
	explicit BaseCostumeLoader(ScummEngine *vm) : _vm(vm) {}
	virtual ~BaseCostumeLoader() {}

	virtual void loadCostume(int id) = 0;
	// Nonzero when some limb changed picture.
	virtual byte increaseAnims(Actor *a) = 0;
	// Starts animation frame on the limbs usemask selects (bit 15 and up: limb 0).
	virtual void costumeDecodeData(Actor *a, int frame, uint usemask) = 0;

	ScummEngine *_vm;
};

// Where the column decoder stands in a picture's RLE stream.
struct CostumeCodecState {
	const byte *scaletable;
	byte mask, shr;         // colour = byte >> shr, length = byte & mask
	byte repcolor, replen;  // the pending run
	int scaleXstep;         // +1 mirrored, -1 otherwise
	int x, y;
	int skip_width;
	byte *destptr;
	const byte *mask_ptr;   // the z-plane row of line y at target column 0, or null
	const byte *maskBegin, *maskEnd; // where the z-plane bytes may be read
	int maskPitch;          // bytes from one mask row to the next
	const byte *srcEnd;     // the end of the picture's data
};

// Where one row of a picture's column lands: its offset in the target (-1: the scale drops
// it or it is off the target) and its z-plane row's offset from the plane's start.
struct CostumeRowSpot {
	intptr_t dst, mask;
};

// A run of n rows of one colour down a column (column: the target at the column's x). A row
// is hidden where the plane byte at its mask + maskByte, read only below planeSize, has
// maskBit; a row is drawn in colour, or when lookup is set, as lookup of what lies there.
inline void drawCostumeRun(const CostumeRowSpot *spots, int n, byte *column, const byte *plane, uintptr_t planeSize,
                           intptr_t maskByte, byte maskBit, byte colour, const byte *lookup) {
	if (n == 1) {
		// Most runs of detailed pictures are one pixel long.
		const intptr_t at = spots->mask + maskByte;
		if (spots->dst >= 0 && !((uintptr_t)at < planeSize && (plane[at] & maskBit)))
			column[spots->dst] = lookup ? lookup[column[spots->dst]] : colour;
	} else if (lookup) {
		for (int i = 0; i < n; i++) {
			const CostumeRowSpot &s = spots[i];
			const intptr_t at = s.mask + maskByte;
			if (s.dst >= 0 && !((uintptr_t)at < planeSize && (plane[at] & maskBit)))
				column[s.dst] = lookup[column[s.dst]];
		}
	} else {
		for (int i = 0; i < n; i++) {
			const CostumeRowSpot &s = spots[i];
			const intptr_t at = s.mask + maskByte;
			if (s.dst >= 0 && !((uintptr_t)at < planeSize && (plane[at] & maskBit)))
				column[s.dst] = colour;
		}
	}
}

// The same where no z-plane bit lies under the run.
inline void drawUncoveredCostumeRun(const CostumeRowSpot *spots, int n, byte *column, byte colour, const byte *lookup) {
	if (lookup) {
		for (int i = 0; i < n; i++)
			if (spots[i].dst >= 0)
				column[spots[i].dst] = lookup[column[spots[i].dst]];
	} else {
		for (int i = 0; i < n; i++)
			if (spots[i].dst >= 0)
				column[spots[i].dst] = colour;
	}
}

// n rows (none when n <= 0) of one colour down a column from at, a pitch apart. Four rows a
// step, the last four ending at the run's end, so that rows stored twice stand in for the
// tests of the rows left over: a figure's runs are a few pixels long.
inline void fillCostumeColumn(byte *at, int n, intptr_t pitch, byte colour) {
	if (n <= 0)
		return;
	byte *const stop = at + n * pitch;
	if (n < 4) {
		at[0] = colour;
		if (n > 1) {
			at[pitch] = colour;
			stop[-pitch] = colour;
		}
		return;
	}
	if (n > 8) {
		for (int k = (n - 1) >> 2; k; k--) {
			at[0] = colour;
			at[pitch] = colour;
			at[2 * pitch] = colour;
			at[3 * pitch] = colour;
			at += 4 * pitch;
		}
	} else if (n > 4) {
		// Most runs of a figure: the four rows from the top and the four to the end.
		at[0] = colour;
		at[pitch] = colour;
		at[2 * pitch] = colour;
		at[3 * pitch] = colour;
	}
	byte *const last = stop - 4 * pitch;
	last[0] = colour;
	last[pitch] = colour;
	last[2 * pitch] = colour;
	last[3 * pitch] = colour;
}

// The same where the rows lie a pitch apart from the first at, every one on the target.
inline void drawStraightCostumeRun(byte *at, int n, intptr_t pitch, byte colour, const byte *lookup) {
	if (lookup) {
		for (int i = 0; i < n; i++, at += pitch)
			*at = lookup[*at];
	} else {
		for (int i = 0; i < n; i++, at += pitch)
			*at = colour;
	}
}

// The next run of a column RLE stream: its colour and length; false at the stream's end.
// Runs of 0 pixels are passed over.
inline bool readCostumeRun(const byte *&src, const byte *end, byte shr, byte mask, int &color, int &len) {
	do {
		if (!src || src >= end)
			return false;
		const byte b = *src++;
		color = b >> shr;
		len = b & mask;
		if (!len) {
			if (src >= end)
				return false;
			len = *src++;
		}
	} while (!len);
	return true;
}

// Each colour number's colour, and the table it shades what lies under it through instead
// (none: drawn in its colour); solid: the colour where it is drawn as it is, else -1
// (transparent, number 0, or shaded), so that the common case costs one test.
struct CostumeRunColours {
	const byte *lookups[64];
	byte colours[64];
	int16 solid[64];
	void set(int number, byte colour, const byte *lookup) {
		colours[number] = colour;
		lookups[number] = lookup;
		solid[number] = number && !lookup ? colour : -1;
	}
};

// The z-plane under a picture's rows: row r's plane row starts at offset top + r * pitch from
// plane at the target's column 0; only the first rows rows may hide a pixel, and only by a byte
// below size.
struct CostumePlaneRows {
	const byte *plane;
	uintptr_t size;
	intptr_t top, pitch;
	int rows;
};

// An unscaled picture all of whose columns land on the target, from src to end: columns from
// the one whose row 0 lies at offset top of pixels (target column x), a step apart, the first
// run pending. Each column is drawn from rows firstRow to endRow (when kCut; else all of it), a
// run at a time down the column by the pitch; the rows above and below are parts of it that
// only move on, as transparent runs do. With kCovered each pixel is tested against the plane
// under it (else no plane bit lies under the rows drawn). The colour's bits kShr are fixed, so
// that the state fits in the registers. Returns the columns after the one it stopped in.
template<int kShr, bool kCut, bool kCovered>
inline int drawUnscaledCostumeColumns(const byte *src, const byte *end, byte *pixels, intptr_t top, intptr_t pitch,
                                      intptr_t step, int x, int columns, int height, int color, int len, int firstRow,
                                      int endRow, const CostumePlaneRows *planeRows, const CostumeRunColours &c) {
	// A column's parts: the rows cut above, those drawn, those cut below.
	const int parts[3] = {kCut ? firstRow : 0, kCut ? endRow - firstRow : height, kCut ? height - endRow : 0};
	if (height <= 0)
		return columns - 1;
	int part = kCut ? 0 : 1;
	while (!parts[part])
		part++;
	int left = parts[part]; // rows before the part's end
	// The row's address in the column; in a cut part it may lie off the target, and is an
	// address only where a row is drawn.
	uintptr_t at = (uintptr_t)pixels + top;
	const intptr_t nextColumn = step - height * pitch;
	if (!src)
		end = src;
	// With kCovered: the plane byte under the row (from the plane's start), the column's bit,
	// and where the bytes that may hide it end.
	const byte *plane = kCovered ? planeRows->plane : nullptr;
	const intptr_t maskPitch = kCovered ? planeRows->pitch : 0;
	intptr_t mask = 0;
	uintptr_t maskEnd = 0;
	byte maskBit = 0;
	auto maskColumn = [&]() {
		const intptr_t column = x >> 3;
		mask = planeRows->top + column;
		maskBit = (byte)(0x80 >> (x & 7));
		const int rows = CLIP(planeRows->rows, 0, height);
		const intptr_t rowsEnd = mask + rows * maskPitch;
		maskEnd = rows == height ? planeRows->size : rowsEnd <= 0 ? 0 : MIN<uintptr_t>(planeRows->size, (uintptr_t)rowsEnd);
	};
	if (kCovered)
		maskColumn();
	// A run byte's solid colour where it is a one-pixel run drawn as it is, else -1: runs of
	// detailed pictures are mostly such, taken four at a time with one test. Cut and covered
	// pictures go without, as the tests of each run there cost more than they save.
	int16 single[256];
	if (!kCovered && !kCut) {
		memset(single, 0xFF, sizeof(single));
		for (int k = 1; k < (256 >> kShr); k++)
			single[(k << kShr) | 1] = c.solid[k];
	}
	bool detailed = true; // whether the column's runs are taken as mostly of one pixel
	const byte *columnStart = src;
	// Draws n rows from at in colour number k (not 0), when the part is drawn.
	auto fill = [&](int n, int k) {
		if (kCut && part != 1)
			return;
		byte *p = (byte *)at, *const stop = p + n * pitch;
		const byte *lookup = c.lookups[k];
		const byte colour = c.colours[k];
		if (kCovered) {
			for (intptr_t m = mask; p != stop; p += pitch, m += maskPitch)
				if ((uintptr_t)m >= maskEnd || !(plane[m] & maskBit))
					*p = lookup ? lookup[*p] : colour;
		} else if (lookup) {
			for (; p != stop; p += pitch)
				*p = lookup[*p];
		} else {
			fillCostumeColumn(p, n, pitch, colour);
		}
	};
	auto advance = [&](int n) {
		at += n * pitch;
		if (kCovered)
			mask += n * maskPitch;
	};
	// Four run bytes may be read at src while it lies before this.
	const byte *const quadEnd = end - src > 3 ? end - 3 : src;
	// The runs of a part, those that end inside it drawn straight away; false at the stream's
	// end. Where a column took more than a byte for two rows, the next one's runs are mostly of
	// one pixel: then ofSingles draws those a few at a time, with a look-up on each run that
	// would only cost the other columns.
	auto partRuns = [&](auto ofSingles) -> bool {
		for (;;) {
			if (src >= end)
				return false;
			if (decltype(ofSingles)::value) {
				// Where one-pixel runs come, more tend to follow: four at a time.
				const int s = single[*src];
				if (s >= 0 && left > 1) {
					*(byte *)at = (byte)s;
					at += pitch;
					left--;
					src++;
					while (left > 4 && src < quadEnd) {
						const int s0 = single[src[0]];
						if (s0 < 0)
							break;
						const int s1 = single[src[1]], s2 = single[src[2]], s3 = single[src[3]];
						if ((s1 | s2 | s3) < 0)
							break;
						*(byte *)at = (byte)s0;
						*(byte *)(at + pitch) = (byte)s1;
						at += 2 * pitch;
						*(byte *)at = (byte)s2;
						*(byte *)(at + pitch) = (byte)s3;
						at += 2 * pitch;
						left -= 4;
						src += 4;
					}
					continue;
				}
			}
			const byte b = *src++;
			color = b >> kShr;
			len = b & ((1 << kShr) - 1);
			if (!len) {
				if (src >= end)
					return false;
				len = *src++;
				if (!len)
					continue;
			}
			if (len >= left)
				return true;
			left -= len;
			const uintptr_t stop = at + len * pitch;
			const int solid = c.solid[color];
			if (solid >= 0 && (!kCut || part == 1)) {
				byte *p = (byte *)at;
				if (kCovered) {
					intptr_t m = mask;
					do {
						if ((uintptr_t)m >= maskEnd || !(plane[m] & maskBit))
							*p = (byte)solid;
						p += pitch;
						m += maskPitch;
					} while (p != (byte *)stop);
				} else {
					fillCostumeColumn(p, len, pitch, (byte)solid);
				}
			} else if (color) {
				fill(len, color);
			}
			at = stop;
			if (kCovered)
				mask += len * maskPitch;
		}
	};
	for (;;) {
		if (len) {
			// The run reaches the part's end: drawn there, the rest in the parts after.
			while (len >= left) {
				if (color)
					fill(left, color);
				advance(left);
				len -= left;
				do {
					if (!kCut || ++part == 3) {
						if (--columns == 0)
							return 0;
						at += nextColumn;
						if (kCovered) {
							x += (int)step;
							maskColumn();
						}
						if (!kCovered && !kCut) {
							// A column of a run or two (a blank one) keeps the way of the one before.
							const intptr_t bytes = src - columnStart;
							if (bytes > 2)
								detailed = 2 * bytes > height;
							columnStart = src;
						}
						part = kCut ? 0 : 1;
					}
				} while (!parts[part]);
				left = parts[part];
			}
			if (len) {
				if (color)
					fill(len, color);
				advance(len);
				left -= len;
			}
		}
		const bool more = !kCovered && !kCut && detailed ? partRuns(std::true_type()) : partRuns(std::false_type());
		if (!more)
			return columns - 1;
	}
}

// The unscaled decoder for colours of shr bits (2 to 4), cutting rows or not, under plane bits
// or not.
typedef int (*UnscaledCostumeColumns)(const byte *src, const byte *end, byte *pixels, intptr_t top, intptr_t pitch,
                                      intptr_t step, int x, int columns, int height, int color, int len, int firstRow,
                                      int endRow, const CostumePlaneRows *planeRows, const CostumeRunColours &c);
template<int kShr>
inline UnscaledCostumeColumns unscaledCostumeColumnsOf(bool cut, bool covered) {
	if (covered)
		return cut ? drawUnscaledCostumeColumns<kShr, true, true> : drawUnscaledCostumeColumns<kShr, false, true>;
	return cut ? drawUnscaledCostumeColumns<kShr, true, false> : drawUnscaledCostumeColumns<kShr, false, false>;
}
inline UnscaledCostumeColumns unscaledCostumeColumns(int shr, bool cut, bool covered) {
	if (shr == 4)
		return unscaledCostumeColumnsOf<4>(cut, covered);
	if (shr == 3)
		return unscaledCostumeColumnsOf<3>(cut, covered);
	return unscaledCostumeColumnsOf<2>(cut, covered);
}

// What a column step gives where no column follows.
const intptr_t kCostumeColumnsEnd = INTPTR_MIN;

// A scaled picture whose first column lands on the target and whose kept rows there no
// z-plane bit covers, from src to end, the first run pending: row r's kept rows before it are
// kept[r] (kept[height]: all), kept row k lands k rows below the column's top, and only kept
// rows firstKept to endKept lie on the target. Columns go from the one whose top lies at
// offset top of pixels, each next one where next says (its step from the one before, or
// kCostumeColumnsEnd: none; and whether it is shown, when Step::kHides). A run's kept rows
// are drawn straight down the column. Returns the columns after the one it stopped in.
template<int kShr, class Step>
int drawScaledCostumeColumns(const byte *src, const byte *end, byte *pixels, intptr_t top, intptr_t pitch, Step &next,
                             int columns, int height, int color, int len, const int *kept, int firstKept, int endKept,
                             const CostumeRunColours &c) {
	if (height <= 0)
		return columns - 1;
	// The column's top; it may lie off the target, and is an address only where a row is drawn.
	uintptr_t column = (uintptr_t)pixels + top;
	bool shown = true;
	int row = 0;
	for (;;) {
		if (!len && !readCostumeRun(src, end, kShr, (1 << kShr) - 1, color, len))
			return columns - 1;
		// The run, a column's part at a time.
		for (;;) {
			const int n = MIN(len, height - row);
			if (color && (!Step::kHides || shown)) {
				const int from = MAX(kept[row], firstKept), to = MIN(kept[row + n], endKept);
				if (from < to)
					drawStraightCostumeRun((byte *)(column + from * pitch), to - from, pitch, c.colours[color],
					                       c.lookups[color]);
			}
			row += n;
			len -= n;
			if (row < height)
				break;
			row = 0;
			if (--columns == 0)
				return 0;
			const intptr_t step = next(shown);
			if (step == kCostumeColumnsEnd)
				return columns;
			column += step;
			if (!len)
				break;
		}
	}
}

// The scaled decoder for colours of shr bits (2 to 4), its columns where next puts them.
template<class Step>
using ScaledCostumeColumns = int (*)(const byte *src, const byte *end, byte *pixels, intptr_t top, intptr_t pitch,
                                     Step &next, int columns, int height, int color, int len, const int *kept,
                                     int firstKept, int endKept, const CostumeRunColours &c);
template<class Step>
inline ScaledCostumeColumns<Step> scaledCostumeColumns(int shr) {
	return shr == 4 ? drawScaledCostumeColumns<4, Step> : shr == 3 ? drawScaledCostumeColumns<3, Step>
	                                                                : drawScaledCostumeColumns<2, Step>;
}

// Whether every row lands on the target a pitch below the one before.
inline bool costumeRowsStraight(const CostumeRowSpot *spots, int n, intptr_t pitch) {
	for (int r = 0; r < n; r++)
		if (spots[r].dst < 0 || spots[r].dst != spots[0].dst + r * pitch)
			return false;
	return true;
}

// Whether none of the n bytes at p (none when n <= 0) holds a bit; read a word at a time.
inline bool planeBytesClear(const byte *p, intptr_t n) {
	if (n >= 8) {
		uint64 bits = 0, word;
		for (intptr_t i = 0; i + 8 <= n; i += 8) {
			memcpy(&word, p + i, 8);
			bits |= word;
		}
		memcpy(&word, p + n - 8, 8);
		return !(bits | word);
	}
	if (n >= 4) {
		uint32 a, b;
		memcpy(&a, p, 4);
		memcpy(&b, p + n - 4, 4);
		return !(a | b);
	}
	byte bits = 0;
	for (intptr_t i = 0; i < n; i++)
		bits |= p[i];
	return !bits;
}

// Whether the plane bytes firstByte to lastByte of the row whose bytes start at offset mask
// hold no bit, of those inside the plane's end bytes (the only ones a run tests).
inline bool planeRowClear(const byte *plane, intptr_t end, intptr_t mask, intptr_t firstByte, intptr_t lastByte) {
	const intptr_t from = MAX<intptr_t>(mask + firstByte, 0);
	const intptr_t to = MIN<intptr_t>(mask + lastByte + 1, end);
	return planeBytesClear(plane + from, to - from);
}

// Whether no plane byte that a run may test holds a bit, for the rows on the target and the
// plane bytes firstByte to lastByte of their columns: then nothing hides the picture there,
// and its runs may be drawn uncovered.
inline bool costumeRowsUncovered(const CostumeRowSpot *spots, int n, const byte *plane, uintptr_t planeSize,
                                 intptr_t firstByte, intptr_t lastByte) {
	if (!planeSize)
		return true;
	const intptr_t end = (intptr_t)MIN<uintptr_t>(planeSize, INTPTR_MAX);
	for (int r = 0; r < n; r++)
		if (spots[r].dst >= 0 && !planeRowClear(plane, end, spots[r].mask, firstByte, lastByte))
			return false;
	return true;
}

// The same for n rows that all lie on the target, row r's plane bytes at mask + r * pitch.
inline bool costumeAreaUncovered(intptr_t mask, intptr_t pitch, int n, const byte *plane, uintptr_t planeSize,
                                 intptr_t firstByte, intptr_t lastByte) {
	if (!planeSize)
		return true;
	const intptr_t end = (intptr_t)MIN<uintptr_t>(planeSize, INTPTR_MAX);
	const intptr_t span = lastByte - firstByte + 1;
	// A picture's columns reach a few bytes of each row: where every row's lie inside the
	// plane, they are read without cutting, at most 8 bytes a row in two overlapping words
	// (or three bytes).
	if (n > 0 && span >= 1 && span <= 8 && pitch >= 0 && mask + firstByte >= 0 &&
	    mask + firstByte <= end - span - (intptr_t)(n - 1) * pitch) {
		const byte *p = plane + mask + firstByte;
		if (span >= 4) {
			uint32 bits = 0;
			for (int r = 0; r < n; r++, p += pitch) {
				uint32 a, b;
				memcpy(&a, p, 4);
				memcpy(&b, p + span - 4, 4);
				bits |= a | b;
			}
			return !bits;
		}
		byte bits = 0;
		for (int r = 0; r < n; r++, p += pitch)
			bits |= p[0] | p[span / 2] | p[span - 1];
		return !bits;
	}
	for (int r = 0; r < n; r++, mask += pitch)
		if (!planeRowClear(plane, end, mask, firstByte, lastByte))
			return false;
	return true;
}

// Draws an actor limb by limb into a virtual screen.
class BaseCostumeRenderer {
public:
	explicit BaseCostumeRenderer(ScummEngine *vm);
	virtual ~BaseCostumeRenderer();

	virtual void setPalette(byte *palette) = 0;
	virtual void setFacing(const Actor *a) = 0;
	virtual void setCostume(int costume, int xmap) = 0;
	// 1: the limb was cut at a screen edge; 2: it was not; 0: nothing drawn.
	virtual byte drawLimb(const Actor *a, int limb) = 0;

	// Draws limbs 0 to 15 of the actor into the screen (its back buffer when
	// drawToBackBuf); the results OR-ed.
	byte drawCostume(const VirtScreen &vs, int numStrips, const Actor *a, bool drawToBackBuf);

	// Reads count columns (count x _height pixels) off the RLE stream; the last run's
	// remainder stays in the state.
	void skipCelLines(CostumeCodecState &v1, int count);

	ScummEngine *_vm;

	Common::Rect _clipOverride;
	byte _actorID = 0;
	byte _shadowMode = 0;
	const byte *_shadowTable = nullptr;
	int _actorX = 0, _actorY = 0;
	byte _zbuf = 0;
	byte _scaleX = 255, _scaleY = 255;
	int _drawTop = 0, _drawBottom = 0;
	byte _paletteNum = 0;
	bool _skipLimbs = false;

	Graphics::Surface _out = {};
	int _numStrips = 0;

	const byte *_srcptr = nullptr;
	const byte *_srcEnd = nullptr; // end of the resource _srcptr points into
	int _xmove = 0, _ymove = 0;
	bool _mirror = false;
	int _width = 0, _height = 0;

	bool _actorHitMode = false;
	int16 _actorHitX = 0, _actorHitY = 0;
	bool _actorHitResult = false;

protected:
	// The row table of the picture being drawn, and its rows' kept rows before them, kept
	// between pictures.
	std::vector<CostumeRowSpot> _rowSpots;
	std::vector<int> _keptRows;
	// Unscaled pictures kept as images, for the pictures drawn again frame after frame.
	std::unique_ptr<CostumeImages> _images;
};

// The costume it loaded last.
class ClassicCostumeLoader : public BaseCostumeLoader {
public:
	explicit ClassicCostumeLoader(ScummEngine *vm);

	void loadCostume(int id) override;
	byte increaseAnims(Actor *a) override;
	void costumeDecodeData(Actor *a, int frame, uint usemask) override;

	int _id = -1;
	const byte *_start = nullptr;   // the costume resource
	const byte *_adjBase = nullptr; // where stored offsets count from
	const byte *_baseptr = nullptr;
	const byte *_animCmds = nullptr;
	const byte *_dataOffsets = nullptr;
	const byte *_palette = nullptr;
	const byte *_frameOffsets = nullptr;
	byte _numColors = 0;
	byte _numAnim = 0;
	byte _format = 0;
	bool _mirror = false;
	// The costume's bytes end here; nothing is read at or past it.
	const byte *_end = nullptr;
	// The resource manager's count of blocks made and freed when the costume was read.
	uint32 _readAt = 0;

	// Table positions are pointers into the costume: _frameOffsets the limbs' picture tables,
	// _dataOffsets the animations' definitions, _animCmds the command bytes.

	// The uint16 stored at p; 0 when it does not lie inside the costume.
	uint16 readOffset(const byte *p) const;
	// The adjusted base + offset when at least n bytes lie there inside the costume, else null.
	const byte *at(uint32 offset, uint32 n = 1) const;
	// Command byte j; 0x7B (draw nothing) past the costume's end.
	byte command(uint32 j) const;
	bool inside(const byte *p, uint32 n) const { return p && p >= _start && n <= (uint32)(_end - _start) && p <= _end - n; }

protected:
	byte increaseAnim(Actor *a, int limb);
};

class ClassicCostumeRenderer : public BaseCostumeRenderer {
public:
	explicit ClassicCostumeRenderer(ScummEngine *vm);

	void setPalette(byte *palette) override;
	void setFacing(const Actor *a) override;
	void setCostume(int costume, int xmap) override;
	byte drawLimb(const Actor *a, int limb) override;

	ClassicCostumeLoader _loaded;
	byte _palette[32] = {};
	byte _scaleIndexX = 0, _scaleIndexY = 0;

protected:
	byte mainRoutine(int xmoveCur, int ymoveCur);
	void proc3(CostumeCodecState &v1);
	void proc3_ami(CostumeCodecState &v1);
	void procC64(CostumeCodecState &v1, int actor);
	// The z-plane bit under column x of the state's mask row.
	bool masked(const CostumeCodecState &v1, int x) const;

	// Where the runs of the picture being drawn start, before columns are skipped.
	const byte *_pictureStart = nullptr;
};

// Families other parts of the engine build; until then they load and draw nothing.
#define SCUMM_COSTUME_LOADER(name) \
	class name : public BaseCostumeLoader { \
	public: \
		explicit name(ScummEngine *vm); \
		void loadCostume(int id) override; \
		byte increaseAnims(Actor *a) override; \
		void costumeDecodeData(Actor *a, int frame, uint usemask) override; \
	};
#define SCUMM_COSTUME_RENDERER(name) \
	class name : public BaseCostumeRenderer { \
	public: \
		explicit name(ScummEngine *vm); \
		void setPalette(byte *palette) override; \
		void setFacing(const Actor *a) override; \
		void setCostume(int costume, int xmap) override; \
		byte drawLimb(const Actor *a, int limb) override; \
	};

// NES costumes: lists of 8 x 8 sprites from the costume tile set, one animation per frame
// and direction.
class NESCostumeLoader : public BaseCostumeLoader {
public:
	explicit NESCostumeLoader(ScummEngine *vm);

	void loadCostume(int id) override;
	byte increaseAnims(Actor *a) override;
	void costumeDecodeData(Actor *a, int frame, uint usemask) override;
	// Byte i of the animation table (from byte 2 of the costume); 0 outside the costume.
	byte tableByte(uint32 i) const;

	int _id = -1;
	const byte *_baseptr = nullptr;
	const byte *_dataOffsets = nullptr;
	const byte *_end = nullptr;
	byte _numAnim = 0;
};

class NESCostumeRenderer : public BaseCostumeRenderer {
public:
	explicit NESCostumeRenderer(ScummEngine *vm);

	void setPalette(byte *palette) override;
	void setFacing(const Actor *a) override;
	void setCostume(int costume, int xmap) override;
	byte drawLimb(const Actor *a, int limb) override;

	NESCostumeLoader _loaded;
};

// C64 costumes: bitmaps of double-width pixels in four colours.
class C64CostumeLoader : public ClassicCostumeLoader {
public:
	explicit C64CostumeLoader(ScummEngine *vm);

	void loadCostume(int id) override;
	byte increaseAnims(Actor *a) override;
	void costumeDecodeData(Actor *a, int frame, uint usemask) override;
	// The picture of a limb at a frame: width, height, x, y, two unused bytes, the rows;
	// null when the costume does not hold it whole.
	const byte *picture(int limb, int frame) const;

	int _maxHeight = 0;
};

class C64CostumeRenderer : public BaseCostumeRenderer {
public:
	explicit C64CostumeRenderer(ScummEngine *vm);

	void setPalette(byte *palette) override;
	void setFacing(const Actor *a) override;
	void setCostume(int costume, int xmap) override;
	byte drawLimb(const Actor *a, int limb) override;

	C64CostumeLoader _loaded;
};

#undef SCUMM_COSTUME_LOADER
#undef SCUMM_COSTUME_RENDERER

} // End of namespace Scumm

#endif
