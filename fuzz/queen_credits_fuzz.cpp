// Fuzz target: a Queen credits file read line by line and shown, page after page.
// Links with: pellmar_queen
#include "queen_fuzz.h"
#include "queen/credits.h"
#include "queen/display.h"
#include "queen/logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	QueenFuzz::runKept(QueenFuzz::entries("FUZZ.CRD", data, size), [](Queen::QueenEngine *vm) {
		Queen::Display *display = vm->display();
		const int colour = display->textCurrentColor();
		FuzzSupport::guarded([&] {
			vm->logic()->startCredits("FUZZ.CRD");
			// Pauses run up to 60000 frames: the fuzzer learns short ones, which reach more pages.
			for (int i = 0; i < 3000 && vm->logic()->credits() && vm->logic()->credits()->running(); ++i) {
				vm->logic()->credits()->nextRoom();
				vm->logic()->credits()->update();
			}
		});
		// What the credits change: the logic's credits and their texts, and the text colour.
		vm->logic()->stopCredits();
		display->textCurrentColor((uint8)colour);
	});
	return 0;
}
