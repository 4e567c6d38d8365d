// 16-bit scalers, the pixel format they assume, and 200-to-240-line aspect correction.
#ifndef COMMON_SCALER_SCALER_H
#define COMMON_SCALER_SCALER_H

#include "common/types.h"

// The layout of the 16-bit pixels: 565 or 555 (red in the top bits). Starts as 565.
extern int gPixelFormat;

// 565 or 555 selects the layout (and the dot-matrix masks); any other value is fatal.
void setScalerPixelFormat(int format);

// A scaler copies width x height source pixels (16 bit) to dst, enlarged by its factor.
// Pitches are in bytes. Smoothing scalers read one pixel around the rectangle, so the
// source must have a border of one pixel on the left and top and two on the right and
// bottom.
typedef void ScalerProc(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height);

ScalerProc Normal1x;
ScalerProc Normal2x;   // dst must be 4-byte aligned
ScalerProc Normal3x;   // dst must be 2-byte aligned
ScalerProc Normal1o5x; // each 2x2 block becomes 3x3; odd trailing rows and columns are left out
ScalerProc Scale2xFilter;
ScalerProc Scale3xFilter;
ScalerProc Scanline2x;
ScalerProc DotMatrix2x;

// The scaler for an image drawn at scale [image scale - 1] shown at [display scale - 1].
extern ScalerProc *const kScalerTable[3][3];

// Scale2x/3x/4x on pixels of 1, 2 or 4 bytes, rows and columns at the edges repeated.
// scale2x and scale3x need at least 2 rows, scale4x at least 4 and width at least 1.
void scale2x(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height);
void scale3x(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height);
void scale4x(void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height);
// 0 when scaleBy accepts these arguments, -1 otherwise.
int scaleSupported(uint factor, uint pixelSize, uint width, uint height);
// Runs scale2x, scale3x or scale4x for factor 2, 3 or 4; the arguments must be supported.
void scaleBy(uint factor, void *dst, uint32 dstPitch, const void *src, uint32 srcPitch, uint pixelSize, uint width, uint height);

// Row blends of 16-bit pixels in gPixelFormat: blendQuarter = (a + 3b) / 4 and
// blendHalf = (a + b) / 2 per channel, fractions dropped. dst may be a or b.
void blendQuarter(uint16 *dst, const uint16 *a, const uint16 *b, int width);
void blendHalf(uint16 *dst, const uint16 *a, const uint16 *b, int width);

// The game row shown on display row y of a 200-to-240-line stretched picture.
inline int aspectToReal(int y) {
	return (y * 5 + 4) / 6;
}

// The display row on which game row y starts.
inline int realToAspect(int y) {
	return y + (y + 1) / 5;
}

// Widens a dirty rectangle (game coordinates) so that it starts at a copied row of the
// stretch and covers whole pixel pairs.
void alignRectForStretch(int &x, int &y, int &w, int &h);

// Stretches in place: the height rows from display row y of buf hold game rows from
// firstGameRow on, unstretched; rewrites them bottom-up as stretched rows (width pixels
// from column x) and returns the number of display rows the result covers.
int stretchTo240Lines(uint8 *buf, uint32 pitch, int width, int height, int x, int y, int firstGameRow);

// The same stretch written to dst (the first display row, at its first column) from
// game rows that source hands over one by one: source(context, i, scratch) gives game row
// firstGameRow + i, width pixels, either written into scratch (width pixels, returned) or
// where it lies. Each row is asked for once, in rising order, and must stay valid while
// the next four are asked for. width is at most kStretchRowsMaxWidth. Returns the
// number of display rows written.
enum { kStretchRowsMaxWidth = 640 };
typedef const uint16 *(*StretchRowSource)(void *context, int index, uint16 *scratch);
int stretchRowsTo240Lines(uint8 *dst, uint32 dstPitch, int width, int height, int firstGameRow, StretchRowSource source,
                          void *context);

// Pictures larger than the display: the smallest whole factor that brings width x height
// inside the display (1 when it fits already).
int displayReduction(int width, int height, int displayWidth, int displayHeight);

// Each of the dstWidth x dstHeight output pixels becomes the per-channel average
// (fractions dropped) of a factor x factor block of 16-bit source pixels in gPixelFormat.
void reduceBlocks(int factor, const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight);

// A pixel's channels apart for the reduction by 2: all but their two lowest bits, shifted
// down by two, in the high half; those two bits in the low half.
uint32 quarterLutEntry(uint16 pixel);

// A palette's pixels as the reduction by 2 sums them, in the forms its two paths take:
// quarterLutEntry values, and the same for the first and the second pixel of a pair summed
// in one 64-bit word.
class QuarterTable {
public:
	QuarterTable();
	// Entry index from pixel, in gPixelFormat as it is now.
	void set(int index, uint16 pixel);
	const uint32 *packed() const { return _packed; }
	const uint64 *even() const { return _even; }
	const uint64 *odd() const { return _odd; }

private:
	uint32 _packed[256];
	uint64 _even[256], _odd[256];
};

// The same by 2 straight from palette indices through table; the result equals converting
// and then calling reduceBlocks. Takes the path that costs least for the build's words.
void reduceIndexed2x(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                     const QuarterTable &table);
// Its paths: 32-bit sums of each output pixel, the reference; and 64-bit sums of two.
void reduceIndexed2xPlain(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                          const QuarterTable &table);
void reduceIndexed2xPairs(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int dstWidth, int dstHeight,
                          const QuarterTable &table);

#endif
