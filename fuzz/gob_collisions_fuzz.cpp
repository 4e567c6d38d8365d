// Fuzz target: the bytes as a collisions block of random items, read and waited on for a
// few hundred milliseconds of the virtual clock, with surfaces and a font in place.
// Links with: pellmar_gob
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/inter.h"
#include "gob/util.h"
#include "gob/video.h"
#include "gob_fuzz.h"

namespace {

int ticks = 0;

// The virtual clock's timer ends the wait: nobody clicks in a fuzz run.
int endWait(int interval) {
	if (++ticks > 40)
		Gob::inter_terminate = 1;
	return interval;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::loadGobCode(data, size);
	FuzzSupport::gobDrawingSetup();
	Gob::game_collisionAreas = (Gob::Game_Collision *)calloc(Gob::kCollisionCount, sizeof(Gob::Game_Collision));
	Gob::game_clearCollisions();
	ticks = 0;
	Bench::benchSystem().setTimerCallback(endWait, 10);
	Gob::inter_commandLimit = 2000;
	FuzzSupport::guarded([] {
		if (Gob::inter_peek8() == 2)
			Gob::game_collisionsBlock();
	});
	Bench::benchSystem().setTimerCallback(nullptr, 0);
	Gob::gob_resetState();
	return 0;
}
