// Fuzz target: a TOT file run by the TOT loop for a few thousand commands.
// Links with: pellmar_gob
#include "gob/collision.h"
#include "gob_fuzz.h"

#include <string>

namespace {

int ticks = 0;

// The virtual clock's timer ends a wait for the player after a second: nobody plays.
int endWait(int interval) {
	if (++ticks > 100)
		Gob::inter_terminate = 1;
	return interval;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::resetGob();
	// Only the TOT: what an earlier input's script wrote beside it is gone.
	static FuzzSupport::ScratchFiles scratch;
	scratch.sync({{"fuzz.tot", std::string((const char *)data, size)}});
	Gob::inter_commandLimit = 3000;
	Gob::game_collisionAreas = (Gob::Game_Collision *)calloc(Gob::kCollisionCount, sizeof(Gob::Game_Collision));
	Gob::game_clearCollisions();
	ticks = 0;
	Bench::benchSystem().setTimerCallback(endWait, 10);
	FuzzSupport::guarded([] {
		strcpy(Gob::game_curTotFile, "fuzz.tot");
		Gob::game_playTot(0);
	});
	Bench::benchSystem().setTimerCallback(nullptr, 0);
	Gob::gob_resetState();
	return 0;
}
