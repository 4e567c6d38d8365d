// Fuzz target: the Queen game's tables ("QUEEN.JAS") read by the engine at start, then its
// first room entered and a few frames played. The input is the tables: the target pads
// them to the place of the version text and puts the text there, as the game's file has it.
// Links with: pellmar_queen
#include "queen_fuzz.h"
#include "queen/logic.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	std::string jas((const char *)data, std::min(size, (size_t)QueenTest::kJasVersionOffset));
	jas.resize(QueenTest::kJasVersionOffset, '\0');
	jas.append("CEM10", 6);
	QueenFuzz::run(QueenFuzz::entries("QUEEN.JAS", (const uint8_t *)jas.data(), jas.size()),
	               [](Queen::QueenEngine *vm) {
		               vm->logic()->start();
		               for (int i = 0; i < 3; ++i)
			               vm->mainLoopStep();
	               });
	return 0;
}
