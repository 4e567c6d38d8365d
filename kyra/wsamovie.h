// Kyrandia WSA movies: a first frame and a loop of LCW-packed XOR deltas.
#ifndef KYRA_WSAMOVIE_H
#define KYRA_WSAMOVIE_H

#include "common/types.h"

namespace Kyra {

// An open movie. Frames 0 to numFrames - 1 are shown; delta k (1 to numFrames - 1) turns
// frame k - 1 into frame k, delta numFrames the last frame back into frame 0.
struct WSAMovieV1 {
	enum {
		kOwnBuffer = 0x10,    // frames are built in ownBuffer and copied to the page
		kNoFirstFrame = 0x40, // drawn over what the destination already shows
		kCountFlag = 0x80,    // the file's frame count had bit 15 set
		kHasPalette = 0x100
	};

	uint16 currentFrame; // numFrames right after opening: nothing shown yet
	uint16 numFrames;
	uint16 width, height;
	uint16 flags;
	uint8 *deltaBuf; // one decoded delta
	uint32 deltaBufSize;
	uint8 *ownBuffer; // width x height, with kOwnBuffer
	uint32 *frameOffsetTable; // numFrames + 2 offsets into frameDataBlock
	uint8 *frameDataBlock;
	uint32 frameDataSize;
};

} // End of namespace Kyra

#endif
