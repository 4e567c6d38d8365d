// The Gob fuzz targets' set-up: the benchmarks' platform and fresh engine globals, with
// data files kept in the scratch folder.
#ifndef FUZZ_GOB_FUZZ_H
#define FUZZ_GOB_FUZZ_H

#include "bench/bench_system.h"
#include "fuzz_support.h"
#include "gob/dataio.h"
#include "gob/draw.h"
#include "gob/game.h"
#include "gob/gob.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/util.h"
#include "gob/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace FuzzSupport {

inline void resetGob() {
	// The clock as a new platform's: the timer's ten-millisecond ticks fall where they fall
	// for an input run alone.
	Bench::benchSystem().setMillis(0);
	Gob::gob_resetState();
	snprintf(Gob::data_gamePath, sizeof(Gob::data_gamePath), "%s/", scratchDir().c_str());
}

// The bytes as the running TOT's data, the script position at its start.
inline void loadGobCode(const uint8_t *data, size_t size) {
	resetGob();
	Gob::inter_growVariables(4 * 300);
	Gob::game_totFileData = (byte *)malloc(size ? size : 1);
	if (size)
		memcpy(Gob::game_totFileData, data, size);
	Gob::game_totSize = (uint32)size;
	strcpy(Gob::game_curTotFile, "fuzz.tot");
	Gob::inter_execPos = Gob::game_totFileData;
}

// A built TOT as the running one, its resource table found and the script position at
// its code (offset 128).
inline void loadBuiltTot(const std::vector<uint8_t> &built) {
	loadGobCode(built.data(), built.size());
	const uint32 res = built[52] | (built[53] << 8);
	Gob::game_totResourceTable = Gob::game_totFileData + res;
	Gob::inter_execPos = Gob::game_totFileData + 128;
}

// The VGA driver, a back surface in slot 21, and a font of 8 x 8 blank glyphs in slot 0.
inline void gobDrawingSetup() {
	Gob::vid_pFakeDriver = new Gob::VGAVideoDriver();
	Gob::draw_backSurface = Gob::vid_initSurfDesc(0x13, 320, 200, 0);
	Gob::draw_spritesArray[Gob::kBackSurface] = Gob::draw_backSurface;
	Gob::FontDesc *f = (Gob::FontDesc *)calloc(1, sizeof(Gob::FontDesc));
	f->dataSize = 4 + 96 * 8;
	f->dataPtr = (byte *)calloc(1, f->dataSize);
	f->glyphData = f->dataPtr + 4;
	f->charWidth = f->charHeight = f->bitWidth = 8;
	f->firstChar = 32;
	f->lastChar = 127;
	f->glyphSize = 8;
	Gob::draw_fonts[0] = f;
}

} // End of namespace FuzzSupport

#endif
