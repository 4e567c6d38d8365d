// Fuzz target: a Queen credits file read line by line and shown, page after page.
// Links with: pellmar_queen
#include "queen_fuzz.h"
#include "queen/credits.h"
#include "queen/logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	QueenFuzz::run(QueenFuzz::entries("FUZZ.CRD", data, size), [](Queen::QueenEngine *vm) {
		vm->logic()->startCredits("FUZZ.CRD");
		// Pauses run up to 60000 frames: the fuzzer learns short ones, which reach more pages.
		for (int i = 0; i < 3000 && vm->logic()->credits() && vm->logic()->credits()->running(); ++i) {
			vm->logic()->credits()->nextRoom();
			vm->logic()->credits()->update();
		}
	});
	return 0;
}
