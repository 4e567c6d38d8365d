// Fuzz target: a Queen cut-scene (".CUT") played in the small world's first room.
// Links with: pellmar_queen
#include "queen_fuzz.h"
#include "queen/logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	QueenFuzz::run(QueenFuzz::entries("FUZZ.CUT", data, size), [](Queen::QueenEngine *vm) {
		vm->logic()->start();
		vm->mainLoopStep();
		char next[20] = "";
		vm->logic()->playCutaway("FUZZ.CUT", next);
	});
	return 0;
}
