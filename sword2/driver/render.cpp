// Broken Sword 2: the screen's back buffer and dirty grid, its copy to the platform, the
// render detail, the scalers, debug plotting and the frame timing.
#include "sword2/screen.h"

#include "common/debug.h"
#include "common/system.h"
#include "graphics/surface.h"
#include "sword2/sword2.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Sword2 {

Screen::Screen(Sword2Engine *vm, int16 width, int16 height)
    : _curBgp0(0), _curBgp1(0), _curBack(0), _curSort(0), _curFore(0), _curFgp0(0), _curFgp1(0), _vm(vm), _renderCaps(0),
      _renderDetail(0), _buffer(nullptr), _lightMask(nullptr), _fullRedrawPending(false), _scrollX(0), _scrollY(0),
      _scrollXTarget(0), _scrollYTarget(0), _scrollXOld(0), _scrollYOld(0), _parallaxScrollX(0), _parallaxScrollY(0),
      _locationWide(0), _locationDeep(0), _dirtyGrid(nullptr), _drawnGrid(nullptr), _shown(nullptr), _shownKnown(nullptr), _composeValid(false), _drawingLayer(false), _fadeState(kFadeNone), _fadeStartTime(0), _fadeTotalTime(0),
      _fps(0), _fpsTimeout(0), _frameCount(0), _cycleStartTime(0), _frameStartTime(0), _cycleEndTime(0),
      _averageFrameTime(60), _framesThisCycle(0), _frameTooSlow(false), _frameTimeIndex(0), _lastFadeStep(0),
      _scrollFraction(16), _lastPaletteRes(0), _largestLayerArea(0), _largestSpriteArea(0), _layer(0), _mixesVersion(0),
      _locationRes(nullptr), _locationSize(0) {
	_vm->_system->initSize(width, height, -1);
	_screenWide = width;
	_screenDeep = height;
	_gridWide = width / kCellWide;
	_gridDeep = height / kCellDeep;
	if (width % kCellWide || height % kCellDeep)
		error("Bad cell size");
	_dirtyGrid = (byte *)calloc(_gridWide * _gridDeep, 1);
	_drawnGrid = (byte *)calloc(2 * _gridWide * _gridDeep, 1); // and the cells to put back
	_shownKnown = (byte *)calloc(_gridWide * _gridDeep, 1);
	if (!_dirtyGrid || !_drawnGrid || !_shownKnown)
		error("Could not initialise dirty grid");
	_buffer = (byte *)malloc(width * height);
	_shown = (byte *)malloc(width * height);
	if (!_buffer || !_shown)
		error("Could not initialise display");
	memset(_buffer, 0, width * height);

	for (int i = 0; i < kMaxLayers; i++) {
		_layerTiles[i] = nullptr;
		_xBlocks[i] = _yBlocks[i] = 0;
	}
	for (int i = 0; i < 4; i++)
		_frameTimes[i] = 60;
	memset(&_screenInfo, 0, sizeof(_screenInfo));
	memset(_palette, 0, sizeof(_palette));
	memset(_paletteMatch, 0, sizeof(_paletteMatch));
	memset(_sortOrder, 0, sizeof(_sortOrder));
	colourMixesChanged();
	strcpy(_largestLayerInfo, "largest layer:  none registered");
	strcpy(_largestSpriteInfo, "largest sprite: none registered");
}

Screen::~Screen() {
	free(_buffer);
	free(_shown);
	free(_shownKnown);
	free(_dirtyGrid);
	free(_drawnGrid);
	closeBackgroundLayer();
	free(_lightMask);
}

void Screen::setRenderDetail(int8 level) {
	static const uint32 kCaps[] = {0, kRenderBlend, kRenderBlend | kRenderShading,
	                               kRenderBlend | kRenderShading | kRenderSmoothScale};
	_renderDetail = level;
	if (level >= 0 && level <= 3)
		_renderCaps = kCaps[level];
}

void Screen::markDirtyCells(int16 x0, int16 y0, int16 x1, int16 y1) {
	// Callers may pass rectangles that reach off the screen.
	int cx0 = x0 / kCellWide, cy0 = y0 / kCellDeep, cx1 = x1 / kCellWide, cy1 = y1 / kCellDeep;
	if (x0 < 0)
		cx0 = 0;
	if (y0 < 0)
		cy0 = 0;
	if (cx1 >= _gridWide)
		cx1 = _gridWide - 1;
	if (cy1 >= _gridDeep)
		cy1 = _gridDeep - 1;
	if (x1 < 0 || y1 < 0)
		return;
	for (int i = cy0; i <= cy1; i++)
		for (int j = cx0; j <= cx1; j++)
			_dirtyGrid[i * _gridWide + j] = 2;
}

void Screen::markDrawn(int x0, int y0, int x1, int y1) {
	if (_drawingLayer)
		return;
	const int cx0 = MAX(0, x0) / kCellWide, cy0 = MAX(0, y0) / kCellDeep;
	const int cx1 = MIN(x1, (int)_screenWide - 1) / kCellWide, cy1 = MIN(y1, (int)_screenDeep - 1) / kCellDeep;
	for (int i = cy0; i <= cy1; i++)
		for (int j = cx0; j <= cx1; j++)
			_drawnGrid[i * _gridWide + j] = 1;
}

void Screen::updateDisplay(bool redrawScene) {
	_vm->pollInput();
	fadeServer();

	if (redrawScene) {
		if (_fullRedrawPending) {
			_vm->_system->copyRectToScreen(_buffer + kMenuDeep * _screenWide, _screenWide, 0, kMenuDeep, _screenWide,
			                               _screenDeep - 2 * kMenuDeep);
			// Cheaper to forget than to keep a copy of each scrolled frame.
			memset(_shownKnown + (kMenuDeep / kCellDeep) * _gridWide, 0, (kGameAreaDeep / kCellDeep) * _gridWide);
			_fullRedrawPending = false;
		} else {
			copyChangedCells();
		}
		// Cells are 2 or 1 for two updates after their marking: eight shifted a word at a time.
		const int cells = _gridWide * _gridDeep;
		int i = 0;
		for (; i + 8 <= cells; i += 8) {
			uint64 w;
			memcpy(&w, _dirtyGrid + i, 8);
			if (!w)
				continue;
			w = (w >> 1) & 0x7F7F7F7F7F7F7F7Full;
			memcpy(_dirtyGrid + i, &w, 8);
		}
		for (; i < cells; i++)
			_dirtyGrid[i] >>= 1;
	}

	_vm->_system->updateScreen();
}

bool Screen::cellChanged(int row, int column) {
	const int at = row * _gridWide + column;
	const int offset = row * kCellDeep * _screenWide + column * kCellWide;
	const byte *now = _buffer + offset;
	byte *shown = _shown + offset;
	if (_shownKnown[at]) {
		int y = 0;
		for (; y < kCellDeep; y++) {
			uint64 a, b;
			uint16 c, d;
			memcpy(&a, now + y * _screenWide, 8);
			memcpy(&b, shown + y * _screenWide, 8);
			memcpy(&c, now + y * _screenWide + 8, 2);
			memcpy(&d, shown + y * _screenWide + 8, 2);
			if (a != b || c != d)
				break;
		}
		if (y == kCellDeep)
			return false;
	}
	_shownKnown[at] = 1;
	for (int y = 0; y < kCellDeep; y++)
		memcpy(shown + y * _screenWide, now + y * _screenWide, kCellWide);
	return true;
}

void Screen::copyChangedCells() {
	// A marked cell whose pixels are those the platform already shows is not sent again: the
	// second update of each marking mostly finds its cell as it was.
	for (int i = 0; i < _gridDeep; i++) {
		const byte *row = _dirtyGrid + i * _gridWide;
		int start = 0, run = 0;
		for (int j = 0; j <= _gridWide; j++) {
			if (!run && j + 8 <= _gridWide) {
				uint64 w;
				memcpy(&w, row + j, 8);
				if (!w) {
					j += 7;
					continue;
				}
			}
			if (j < _gridWide && row[j] && cellChanged(i, j)) {
				if (!run)
					start = j;
				run++;
			} else if (run) {
				_vm->_system->copyRectToScreen(_buffer + i * kCellDeep * _screenWide + start * kCellWide, _screenWide,
				                               start * kCellWide, i * kCellDeep, run * kCellWide, kCellDeep);
				run = 0;
			}
		}
	}
}

void Screen::updateRect(Common::Rect *r) {
	_vm->_system->copyRectToScreen(_buffer + r->top * _screenWide + r->left, _screenWide, r->left, r->top,
	                               r->right - r->left, r->bottom - r->top);
	for (int y = r->top; y < r->bottom; y++)
		memcpy(_shown + y * _screenWide + r->left, _buffer + y * _screenWide + r->left, r->right - r->left);
}

void Screen::clearGameArea() {
	memset(_buffer + kMenuDeep * _screenWide, 0, kGameAreaDeep * _screenWide);
	_composeValid = false;
	requestFullRedraw();
}

void Screen::setLocationMetrics(uint16 w, uint16 h) {
	_locationWide = (int16)w;
	_locationDeep = (int16)h;
	requestFullRedraw();
}

void Screen::resetScrollState() {
	_parallaxScrollX = _parallaxScrollY = 0;
	_scrollX = _scrollY = 0;
}

void nearestScale(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                  const ScaleWindow &window) {
	assert(dstWidth <= Screen::kMaxScaledSize && dstHeight <= Screen::kMaxScaledSize);
	uint16 xScale[Screen::kMaxScaledSize];
	for (int x = window.left; x < window.right; x++)
		xScale[x] = (uint16)((x * srcWidth) / dstWidth);
	for (int y = window.top; y < window.bottom; y++) {
		const byte *row = src + ((y * srcHeight) / dstHeight) * srcPitch;
		byte *out = dst + y * dstWidth;
		for (int x = window.left; x < window.right; x++)
			out[x] = row[xScale[x]];
	}
}

void Screen::scaleNearest(byte *dst, uint16 dstPitch, uint16 dstWidth, uint16 dstHeight, byte *src, uint16 srcPitch,
                          uint16 srcWidth, uint16 srcHeight) {
	(void)dstPitch;
	nearestScale(dst, dstWidth, dstHeight, src, srcPitch, srcWidth, srcHeight, ScaleWindow{0, 0, dstWidth, dstHeight});
}

void copyOpaque(byte *dst, const byte *src, int n) {
	int x = 0;
#ifdef __SSE2__
	// Sixteen at a time: clear bytes keep the destination's; a block all clear is skipped.
	const __m128i zero = _mm_setzero_si128();
	for (; x + 16 <= n; x += 16) {
		const __m128i v = _mm_loadu_si128((const __m128i *)(src + x));
		const __m128i clear = _mm_cmpeq_epi8(v, zero);
		if (_mm_movemask_epi8(clear) == 0xFFFF)
			continue;
		const __m128i d = _mm_loadu_si128((const __m128i *)(dst + x));
		_mm_storeu_si128((__m128i *)(dst + x), _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, v)));
	}
#endif
	// Eight pixels a word, with no test: the word's shown bytes over the destination's (a
	// clear word writes the destination back as it was).
	for (; x + 8 <= n; x += 8) {
		uint64 v, d;
		memcpy(&v, src + x, 8);
		memcpy(&d, dst + x, 8);
		// The top bit of each byte that is not 0, exactly: the low seven bits carried into it,
		// or its own top bit.
		const uint64 shown = (((v & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | v) & 0x8080808080808080ull;
		const uint64 keep = (shown >> 7) * 0xFF;
		d = (v & keep) | (d & ~keep);
		memcpy(dst + x, &d, 8);
	}
	for (; x < n; x++)
		if (src[x])
			dst[x] = src[x];
}

namespace {

// n / d for n below 2^17 and d up to 512, by a multiplication: the error stays below the
// gap 1/d between quotients, so the result is exactly the truncated quotient.
struct Divisor {
	uint64 m;
	explicit Divisor(uint32 d) : m((0x100000000ull / d) + 1) {}
	uint32 operator()(uint32 n) const { return (uint32)((n * m) >> 32); }
};

// Per output column: the source column, its weight (of the output width) and the column
// mixed with it. Enlarged more than twice, the neighbour can lie past the frame: the last
// column stands in, as it does for the last output column.
struct SmoothColumns {
	uint16 pos[Screen::kMaxScaledSize], frac[Screen::kMaxScaledSize], next[Screen::kMaxScaledSize];
	SmoothColumns(int dstWidth, int srcWidth, const ScaleWindow &window) {
		for (int x = window.left; x < window.right; x++) {
			pos[x] = (uint16)((x * srcWidth) / dstWidth);
			frac[x] = (uint16)(dstWidth - (x * srcWidth) % dstWidth);
			next[x] = (uint16)(x < dstWidth - 1 && pos[x] + 1 < srcWidth ? pos[x] + 1 : pos[x]);
		}
	}
};

// Per output row: the two source rows and the upper row's weight (of the output height).
// The last output row takes the lower pair as its own pixel twice.
struct SmoothRow {
	const byte *row, *nextRow;
	const uint16 *lowerNext;
	uint32 frac, rest;
	SmoothRow(int y, const byte *src, int srcPitch, int srcHeight, int dstHeight, const SmoothColumns &cols) {
		const int pos = (y * srcHeight) / dstHeight;
		const bool last = y == dstHeight - 1;
		const int next = !last && pos + 1 < srcHeight ? pos + 1 : pos;
		row = src + pos * srcPitch;
		nextRow = src + next * srcPitch;
		lowerNext = last ? cols.pos : cols.next;
		frac = (uint32)(dstHeight - (y * srcHeight) % dstHeight);
		rest = (uint32)dstHeight - frac;
	}
};

// The screen pixel under output (x, y), 0 off the screen.
inline byte backPixel(const SmoothScaleColours &c, int x, int y) {
	return x >= 0 && x < c.screenWide && y >= 0 && y < c.screenDeep ? c.screen[y * c.screenWide + x] : 0;
}

// Whether the four neighbours are all clear (the output is clear); where only some are,
// they are replaced by the screen pixels under them.
inline bool takeBack(const SmoothScaleColours &c, int bx, int by, byte &c1, byte &c2, byte &c3, byte &c4) {
	if (!(c1 | c2 | c3 | c4))
		return true;
	if (!c1)
		c1 = backPixel(c, bx, by);
	if (!c2)
		c2 = backPixel(c, bx + 1, by);
	if (!c3)
		c3 = backPixel(c, bx, by + 1);
	if (!c4)
		c4 = backPixel(c, bx + 1, by + 1);
	return false;
}

// Reads the four neighbours of output column x on row r: true when all are shown (the pixel
// then does not depend on the screen).
inline bool neighbours(const SmoothRow &r, const SmoothColumns &cols, int x, byte &c1, byte &c2, byte &c3, byte &c4) {
	c1 = r.row[cols.pos[x]];
	c2 = r.row[cols.next[x]];
	c3 = r.nextRow[cols.pos[x]];
	c4 = r.nextRow[r.lowerNext[x]];
	return c1 && c2 && c3 && c4;
}

inline void record(MixedPixels *mixed, int x, int y) {
	if (mixed->count < mixed->capacity)
		mixed->at[mixed->count] = (uint32)y << 16 | (uint32)x;
	mixed->count++;
}

// Runs row(y) and then pixel(x) for the listed pixels inside the window, row by row.
template <typename Row, typename Pixel>
void eachListed(const ScaleWindow &window, const uint32 *listed, uint32 count, Row row, Pixel pixel) {
	int shown = -1;
	for (uint32 i = 0; i < count; i++) {
		const int y = (int)(listed[i] >> 16), x = (int)(listed[i] & 0xFFFF);
		if (y < window.top || y >= window.bottom || x < window.left || x >= window.right)
			continue;
		if (y != shown) {
			row(y);
			shown = y;
		}
		pixel(x);
	}
}

// The plain mixes: per call the colours' own matches and the divisors, per row its source
// rows and weights.
class PlainMixer {
public:
	PlainMixer(int dstWidth, int srcWidth, const ScaleWindow &window, int dstHeight, const SmoothScaleColours &colours)
	    : _cols(dstWidth, srcWidth, window), _palette(colours.palette), _match(colours.match), _dstWidth((uint32)dstWidth),
	      _byWidth((uint32)dstWidth), _byHeight((uint32)dstHeight) {
		// A colour mixed only with itself comes out as the match of its own components.
		for (int c = 0; c < 256; c++)
			_self[c] = matchOf(_palette[c * 4], _palette[c * 4 + 1], _palette[c * 4 + 2]);
	}
	const SmoothColumns &columns() const { return _cols; }
	void beginRow() {
		_keptPair = -1;
		_keptMix = 0;
	}
	// The mix of the four neighbours of column x (clear ones replaced by the screen's) on a row
	// of weights yFrac, yRest.
	byte mix(int x, byte c1, byte c2, byte c3, byte c4, uint32 yFrac, uint32 yRest) {
		if (c1 == c2 && c1 == c3 && c1 == c4)
			return _self[c1];
		// Along a row, pixels whose left and right neighbours agree depend only on the upper
		// and lower colours: the last such mix is kept.
		const int pair = c1 == c2 && c3 == c4 ? c1 << 8 | c3 : -1;
		if (pair >= 0 && pair == _keptPair)
			return _keptMix;
		// A colour mixed with itself is itself: p x (xf + xg) / width is p exactly.
		const uint32 xf = _cols.frac[x], xg = _dstWidth - xf;
		const byte *p1 = _palette + c1 * 4, *p2 = _palette + c2 * 4, *p3 = _palette + c3 * 4, *p4 = _palette + c4 * 4;
		auto mixOf = [&](int k) -> uint32 {
			const uint32 top = c1 == c2 ? p1[k] : _byWidth(p1[k] * xf + p2[k] * xg);
			const uint32 bottom = c3 == c4 ? p3[k] : _byWidth(p3[k] * xf + p4[k] * xg);
			return top == bottom ? top : _byHeight(top * yFrac + bottom * yRest);
		};
		const byte mixed = matchOf(mixOf(0), mixOf(1), mixOf(2));
		if (pair >= 0) {
			_keptPair = pair;
			_keptMix = mixed;
		}
		return mixed;
	}

private:
	byte matchOf(uint32 r, uint32 g, uint32 b) const { return _match[(r >> 2) * 4096 + (g >> 2) * 64 + (b >> 2)]; }

	const SmoothColumns _cols;
	const byte *const _palette, *const _match;
	const uint32 _dstWidth;
	const Divisor _byWidth, _byHeight;
	byte _self[256];
	int _keptPair;
	byte _keptMix;
};

void smoothScalePlain(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                      const ScaleWindow &window, int backX, int backY, const SmoothScaleColours &colours,
                      MixedPixels *mixed, bool listedOnly) {
	PlainMixer mixer(dstWidth, srcWidth, window, dstHeight, colours);
	const SmoothColumns &cols = mixer.columns();
	SmoothRow r(window.top, src, srcPitch, srcHeight, dstHeight, cols);
	int y = window.top;
	byte *out = dst;
	auto row = [&](int rowY) {
		y = rowY;
		r = SmoothRow(y, src, srcPitch, srcHeight, dstHeight, cols);
		out = dst + y * dstWidth;
		mixer.beginRow();
	};
	auto pixel = [&](int x) {
		byte c1, c2, c3, c4;
		if (!neighbours(r, cols, x, c1, c2, c3, c4)) {
			if (takeBack(colours, backX + x, backY + y, c1, c2, c3, c4)) {
				out[x] = 0;
				return;
			}
			if (mixed && !listedOnly)
				record(mixed, x, y);
		}
		out[x] = mixer.mix(x, c1, c2, c3, c4, r.frac, r.rest);
	};
	if (listedOnly) {
		eachListed(window, mixed->at, mixed->count, row, pixel);
		return;
	}
	for (int rowY = window.top; rowY < window.bottom; rowY++) {
		row(rowY);
		for (int x = window.left; x < window.right; x++)
			pixel(x);
	}
}

#ifdef __SSE2__
// The same mixes in single precision, a pixel's three components a vector. Each mix adds
// half a step before truncating: a quotient n / d of integers plus 1/(2d) lies at least
// 1/(2d) from any whole number (1/4096 at the least here), and float errors on values below
// 256 stay under 1/10,000, so every truncation comes out as the integer one. The vertical
// mix divides by four times the height at once, giving the match table's 6-bit components
// directly.
// One pixel's mix of four shown (or stood-in) neighbours; everything by value, so that the
// loops keep it in registers.
inline byte mixSse2(byte c1, byte c2, byte c3, byte c4, __m128 a, __m128 b, __m128 upper, __m128 lower, __m128 halfColumn,
                    __m128 halfRow, const float (*components)[4], const byte *match) {
	// A colour mixed with itself is itself, as in the plain form.
	auto along = [&](byte p, byte q) {
		if (p == q)
			return _mm_load_ps(components[p]);
		const __m128 v =
		    _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(components[p]), a), _mm_mul_ps(_mm_load_ps(components[q]), b)), halfColumn);
		return _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
	};
	const __m128 top = along(c1, c2), bottom = along(c3, c4);
	const __m128 mixed = _mm_add_ps(_mm_add_ps(_mm_mul_ps(top, upper), _mm_mul_ps(bottom, lower)), halfRow);
	// The match table index of 6-bit components: r x 4096 + g x 64 + b.
	const __m128i indexWeights = _mm_set_epi16(0, 0, 0, 0, 0, 1, 64, 4096);
	__m128i q = _mm_cvttps_epi32(mixed);
	q = _mm_madd_epi16(_mm_packs_epi32(q, q), indexWeights);
	q = _mm_add_epi32(q, _mm_srli_epi64(q, 32));
	return match[_mm_cvtsi128_si32(q)];
}

// The weights of a row's upper and lower source rows, of four times the output height.
inline void rowWeights(const SmoothRow &r, int dstHeight, __m128 &upper, __m128 &lower) {
	upper = _mm_set1_ps((float)r.frac / (float)(4 * dstHeight));
	lower = _mm_set1_ps((float)r.rest / (float)(4 * dstHeight));
}

// What every pixel of one scaling reads: the columns, the palette's components as vectors
// and the columns' weights.
struct Sse2Tables {
	const SmoothColumns cols;
	alignas(16) float components[256][4];
	float left[Screen::kMaxScaledSize], right[Screen::kMaxScaledSize];

	Sse2Tables(int dstWidth, int srcWidth, const ScaleWindow &window, const byte *palette) : cols(dstWidth, srcWidth, window) {
		for (int c = 0; c < 256; c++) {
			for (int k = 0; k < 3; k++)
				components[c][k] = palette[c * 4 + k];
			components[c][3] = 0;
		}
		for (int x = window.left; x < window.right; x++) {
			left[x] = (float)cols.frac[x] / (float)dstWidth;
			right[x] = (float)(dstWidth - cols.frac[x]) / (float)dstWidth;
		}
	}
};

template <bool kRecord>
void smoothScaleSse2(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                     const ScaleWindow &window, int backX, int backY, const SmoothScaleColours &colours, MixedPixels *mixed) {
	const Sse2Tables t(dstWidth, srcWidth, window, colours.palette);
	const SmoothColumns &cols = t.cols;
	const byte *const match = colours.match;
	const __m128 halfColumn = _mm_set1_ps(0.5f / (float)dstWidth);
	const __m128 halfRow = _mm_set1_ps(0.5f / (float)(4 * dstHeight));
	for (int y = window.top; y < window.bottom; y++) {
		const SmoothRow r(y, src, srcPitch, srcHeight, dstHeight, cols);
		__m128 upper, lower;
		rowWeights(r, dstHeight, upper, lower);
		byte *out = dst + y * dstWidth;
		for (int x = window.left; x < window.right; x++) {
			byte c1 = r.row[cols.pos[x]], c2 = r.row[cols.next[x]];
			byte c3 = r.nextRow[cols.pos[x]], c4 = r.nextRow[r.lowerNext[x]];
			const bool shown = c1 && c2 && c3 && c4;
			if (!shown && takeBack(colours, backX + x, backY + y, c1, c2, c3, c4)) {
				out[x] = 0;
				continue;
			}
			if (kRecord && !shown)
				record(mixed, x, y);
			out[x] = mixSse2(c1, c2, c3, c4, _mm_set1_ps(t.left[x]), _mm_set1_ps(t.right[x]), upper, lower, halfColumn, halfRow,
			                 t.components, match);
		}
	}
}

void smoothScaleSse2Listed(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth,
                           int srcHeight, const ScaleWindow &window, int backX, int backY, const SmoothScaleColours &colours,
                           const MixedPixels &mixed) {
	const Sse2Tables t(dstWidth, srcWidth, window, colours.palette);
	const __m128 halfColumn = _mm_set1_ps(0.5f / (float)dstWidth);
	const __m128 halfRow = _mm_set1_ps(0.5f / (float)(4 * dstHeight));
	SmoothRow r(window.top, src, srcPitch, srcHeight, dstHeight, t.cols);
	__m128 upper, lower;
	rowWeights(r, dstHeight, upper, lower);
	int y = window.top;
	eachListed(
	    window, mixed.at, mixed.count,
	    [&](int rowY) {
		    y = rowY;
		    r = SmoothRow(y, src, srcPitch, srcHeight, dstHeight, t.cols);
		    rowWeights(r, dstHeight, upper, lower);
	    },
	    [&](int x) {
		    byte c1, c2, c3, c4;
		    const bool clear =
		        !neighbours(r, t.cols, x, c1, c2, c3, c4) && takeBack(colours, backX + x, backY + y, c1, c2, c3, c4);
		    dst[y * dstWidth + x] = clear ? 0
		                                  : mixSse2(c1, c2, c3, c4, _mm_set1_ps(t.left[x]), _mm_set1_ps(t.right[x]), upper, lower,
		                                            halfColumn, halfRow, t.components, colours.match);
	    });
}
#endif

} // End of anonymous namespace

namespace {

void smoothScaleAny(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                    const ScaleWindow &window, int backX, int backY, const SmoothScaleColours &colours, bool vector,
                    MixedPixels *mixed, bool listedOnly) {
	if (window.left >= window.right || window.top >= window.bottom)
		return;
	assert(dstWidth <= Screen::kMaxScaledSize && dstHeight <= Screen::kMaxScaledSize);
#ifdef __SSE2__
	if (vector) {
		if (listedOnly)
			smoothScaleSse2Listed(dst, dstWidth, dstHeight, src, srcPitch, srcWidth, srcHeight, window, backX, backY, colours,
			                      *mixed);
		else
			(mixed ? smoothScaleSse2<true> : smoothScaleSse2<false>)(dst, dstWidth, dstHeight, src, srcPitch, srcWidth, srcHeight,
			                                                         window, backX, backY, colours, mixed);
		return;
	}
#else
	(void)vector;
#endif
	smoothScalePlain(dst, dstWidth, dstHeight, src, srcPitch, srcWidth, srcHeight, window, backX, backY, colours, mixed,
	                 listedOnly);
}

} // End of anonymous namespace

void smoothScale(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                 const ScaleWindow &window, int backX, int backY, const SmoothScaleColours &colours, bool vector,
                 MixedPixels *mixed) {
	smoothScaleAny(dst, dstWidth, dstHeight, src, srcPitch, srcWidth, srcHeight, window, backX, backY, colours, vector, mixed,
	               false);
}

void smoothScaleMixed(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                      const ScaleWindow &window, int backX, int backY, const SmoothScaleColours &colours, bool vector,
                      const MixedPixels &mixed) {
	MixedPixels listed = mixed;
	smoothScaleAny(dst, dstWidth, dstHeight, src, srcPitch, srcWidth, srcHeight, window, backX, backY, colours, vector,
	               &listed, true);
}

void Screen::scaleBlended(byte *dst, uint16 dstPitch, uint16 dstWidth, uint16 dstHeight, byte *src, uint16 srcPitch,
                          uint16 srcWidth, uint16 srcHeight, int16 backX, int16 backY) {
	(void)dstPitch;
	const SmoothScaleColours colours = {_palette, _paletteMatch, _buffer, _screenWide, _screenDeep};
	smoothScale(dst, dstWidth, dstHeight, src, srcPitch, srcWidth, srcHeight, ScaleWindow{0, 0, dstWidth, dstHeight}, backX,
	            backY, colours, true);
}

void Screen::plotPoint(int x, int y, uint8 colour) {
	x -= _scrollX;
	y -= _scrollY;
	if (x >= 0 && x < kScreenWide && y >= 0 && y < kGameAreaDeep) {
		_buffer[(y + kMenuDeep) * _screenWide + x] = colour;
		markDirtyCells((int16)x, (int16)(y + kMenuDeep), (int16)x, (int16)(y + kMenuDeep));
		markDrawn(x, y + kMenuDeep, x, y + kMenuDeep);
	}
}

namespace {

void plotForLine(int x, int y, int colour, void *data) {
	((Screen *)data)->plotPoint(x, y, (uint8)colour);
}

} // End of anonymous namespace

void Screen::drawLine(int x0, int y0, int x1, int y1, uint8 colour) {
	Graphics::drawLine(x0, y0, x1, y1, colour, plotForLine, this);
}

// ---- frame timing ----

void Screen::beginGameCycle() {
	_cycleStartTime = (int32)_vm->_system->getMillis();
	_cycleEndTime = _cycleStartTime + kCycleLength;
}

void Screen::interpolateScroll() {
	const int32 span = _cycleEndTime - _cycleStartTime;
	const int32 done = _frameStartTime - _cycleStartTime + _averageFrameTime;
	_scrollX = (int16)(_scrollXOld + ((_scrollXTarget - _scrollXOld) * done) / span);
	_scrollY = (int16)(_scrollYOld + ((_scrollYTarget - _scrollYOld) * done) / span);
}

void Screen::beginFrame() {
	_scrollXOld = _scrollX;
	_scrollYOld = _scrollY;
	_frameStartTime = (int32)_vm->_system->getMillis();
	if (_frameStartTime + _averageFrameTime >= _cycleEndTime) {
		_scrollX = _scrollXTarget;
		_scrollY = _scrollYTarget;
		_frameTooSlow = true;
	} else {
		interpolateScroll();
		_frameTooSlow = false;
	}
	if (_scrollX != _scrollXOld || _scrollY != _scrollYOld)
		requestFullRedraw();
	_framesThisCycle = 0;
}

bool Screen::finishFrame() {
	const int32 now = (int32)_vm->_system->getMillis();
	_frameTimes[_frameTimeIndex] = now - _frameStartTime;
	_frameStartTime = now;
	_averageFrameTime = (_frameTimes[0] + _frameTimes[1] + _frameTimes[2] + _frameTimes[3]) >> 2;
	_framesThisCycle++;
	_frameTimeIndex = (_frameTimeIndex + 1) % 4;

	if (_frameTooSlow) {
		beginGameCycle();
		return true;
	}
	if (_frameStartTime + _averageFrameTime >= _cycleEndTime) {
		_cycleEndTime += kCycleLength;
		_cycleStartTime = now;
		return true;
	}
	if (_scrollX == _scrollXTarget && _scrollY == _scrollYTarget) {
		_vm->idleUntil((uint32)_cycleEndTime);
		_cycleStartTime = (int32)_vm->_system->getMillis();
		_cycleEndTime += kCycleLength;
		return true;
	}

	// The frames in between are placed by the share of the cycle gone since its start.
	if (abs(_scrollX - _scrollXTarget) <= 1 && abs(_scrollY - _scrollYTarget) <= 1) {
		_scrollX = _scrollXTarget;
		_scrollY = _scrollYTarget;
	} else {
		interpolateScroll();
	}
	if (_scrollX != _scrollXOld || _scrollY != _scrollYOld)
		requestFullRedraw();
	_vm->_system->delayMillis(10);
	return false;
}

} // End of namespace Sword2
