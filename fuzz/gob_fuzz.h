// The Gob fuzz targets' set-up: the benchmarks' platform and fresh engine globals, with
// data files kept in the scratch folder.
#ifndef FUZZ_GOB_FUZZ_H
#define FUZZ_GOB_FUZZ_H

#include "bench/bench_system.h"
#include "fuzz_support.h"
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/gob.h"
#include "gob/inter.h"
#include "gob/parse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace FuzzSupport {

inline void resetGob() {
	Bench::benchSystem();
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

} // End of namespace FuzzSupport

#endif
