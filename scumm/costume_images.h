// Unscaled costume pictures drawn again and again (walking actors): the first decode of a
// picture's runs kept as an image with its mask, and put down row by row the next times.
#ifndef SCUMM_COSTUME_IMAGES_H
#define SCUMM_COSTUME_IMAGES_H

#include "scumm/costume.h"

#include <vector>

namespace Scumm {

class CostumeImages {
public:
	// Draws the picture whose runs start at src (no run pending) and may go on to end:
	// width x height, colours of shr bits (2 to 4), its column c landing step (1 or -1) * c
	// columns from the byte at offset top of pixels (row 0's line, which may lie off the
	// target), a pitch between lines. Columns 0 to columns - 1 and rows firstRow to endRow - 1
	// are drawn, each of them on the target. Only for pictures of which no colour shades what
	// lies under it and no plane bit hides a pixel, as the unscaled decoder draws them there.
	// True when it drew the picture from a kept image; false when the caller must decode it:
	// a picture seen for the first time (only noted, so that one drawn once costs nothing
	// more), one whose runs stop before its end, or one too big to keep.
	bool draw(const byte *src, const byte *end, int shr, int width, int height, int step, const CostumeRunColours &c,
	          byte *pixels, intptr_t top, intptr_t pitch, int columns, int firstRow, int endRow);

private:
	// Written pixels next to each other in a row: where they lie in the image, their row and
	// first column.
	struct Span {
		uint32 image;
		uint16 row, start, length;
	};
	struct Image {
		// What decides the pixels: the run bytes that cover the picture, its size, the
		// colours' bits and the colour of each number, the column step.
		std::vector<byte> runs;
		int shr = 0, width = 0, height = 0, step = 0;
		byte colours[64] = {};
		uint32 lastUse = 0;
		bool captured = false; // else only seen once
		// Row by row, column 0 the picture's leftmost on the target: the pixels (0 where the
		// decoder wrote none), the stretches of written ones in each row, from rowSpans[r].
		std::vector<byte> pixels;
		std::vector<Span> spans;
		std::vector<uint32> rowSpans;
	};
	// Enough for the pictures of a room's actors in a frame; a picture larger than this many
	// pixels is decoded each time.
	enum { kImages = 16, kMaxPixels = 1 << 16 };

	bool matches(const Image &im, const byte *src, const byte *end, int shr, int width, int height, int step,
	             const CostumeRunColours &c) const;
	void capture(Image &im, const byte *src, const byte *end, const CostumeRunColours &c);

	Image _images[kImages];
	uint32 _clock = 0;
	int _used = 0; // images noted, from the first
	int _last = 0; // the one found last
	std::vector<byte> _scratch;
};

} // End of namespace Scumm

#endif
