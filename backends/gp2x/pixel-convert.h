// Palette indices to 16-bit pixels, the conversion at the heart of each screen update, and
// the choice between its plain and wide paths (which also serve the dirty-block checksums).
#ifndef BACKENDS_GP2X_PIXEL_CONVERT_H
#define BACKENDS_GP2X_PIXEL_CONVERT_H

#include "common/types.h"

namespace Gp2x {

// A palette's 16-bit pixels as the conversion takes them: each pixel as the first and as the
// second half of a pair in memory, the other half 0, so a pair is put together by one OR and
// stored at once; the same for the four places of a 64-bit word; and the pixels' low and
// high bytes apart, as byte lookups take them.
class PixelTable {
public:
	PixelTable();
	void set(int index, uint16 pixel);
	uint16 pixel(int index) const { return _pixels[index]; }

	const uint32 *first() const { return _first; }
	const uint32 *second() const { return _second; }
	const uint16 *pixels() const { return _pixels; }
	const byte *lowBytes() const { return _low; }
	const byte *highBytes() const { return _high; }
	// Each pixel as the k-th of four in a 64-bit word in memory, the others 0.
	const uint64 *lane(int k) const { return _lanes[k]; }

private:
	uint32 _first[256], _second[256];
	uint64 _lanes[4][256];
	uint16 _pixels[256];
	byte _low[256], _high[256];
};

// Converts width x height indices at src to 16-bit pixels at dst through table. Pitches in
// bytes; dst need only be 2-byte aligned. Takes the wide path where it was built and the
// processor has it.
void convert8To16(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                  const PixelTable &table);

// The same in plain C++, the reference every other path matches bit for bit.
void convert8To16Plain(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                       const PixelTable &table);

// The same in plain C++ by four pixels a 64-bit store: the path of 64-bit machines
// without the wide one.
void convert8To16Words(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                       const PixelTable &table);

// The name of the path convert8To16 and convertAndStretch take: "plain", "words" or the
// instruction set of the wide one.
const char *convert8To16Path();

// Converts width x height indices at src (game rows from firstGameRow on) and writes them
// stretched from 200 to 240 lines to dst, the display row of firstGameRow, in the pixel
// format of the scalers: the same pixels as the stretch of the converted rows. width is at
// most kStretchRowsMaxWidth. Returns the number of display rows written.
int convertAndStretch(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height, int firstGameRow,
                      const PixelTable &table);

// The same in plain C++ alone, by the rows of convert8To16Plain and of convert8To16Words.
int convertAndStretchPlain(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                           int firstGameRow, const PixelTable &table);
int convertAndStretchWords(const byte *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height,
                           int firstGameRow, const PixelTable &table);

// The dirty-block checksums of the 16 neighbouring 8x8 blocks at p (rows pitch apart) into
// out[0..15], as the back end defines them, by the wide path; false, and nothing written,
// where there is none.
bool blockChecksums16(const byte *p, int pitch, uint32 *out);

} // End of namespace Gp2x

#endif
