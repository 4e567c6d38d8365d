// Fuzz target: a TOT file run by the TOT loop for a few thousand commands.
// Links with: pellmar_gob
#include "gob_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::resetGob();
	FuzzSupport::writeScratchFile("fuzz.tot", data, size);
	Gob::inter_commandLimit = 3000;
	FuzzSupport::guarded([] {
		strcpy(Gob::game_curTotFile, "fuzz.tot");
		Gob::game_playTot(0);
	});
	Gob::gob_resetState();
	return 0;
}
