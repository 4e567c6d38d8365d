// Fuzz target: a SAN file of the input played by the SMUSH player's frame step, frame by
// frame, in a version 7 game (outside and inside an action sequence) and a version 8 one.
// Links with: pellmar_scumm
#include "common/timer.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/smush_player.h"
#include "scumm_fuzz_engine.h"

namespace {

Scumm::ScummEngine *engineFor(int pick) {
	static Scumm::ScummEngine *engines[2] = {};
	static Common::Timer *timer = nullptr;
	// Both on the first input: an engine made by a later one would count as its code.
	for (Scumm::ScummEngine *&vm : engines) {
		if (vm)
			continue;
		const bool comi = &vm != engines;
		vm = ScummFuzz::makeEngine(comi ? "comi" : "dig");
		vm->_screenWidth = comi ? 640 : 320;
		vm->_screenHeight = comi ? 480 : 200;
		vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
		vm->initScreens(0, vm->_screenHeight);
		if (!timer)
			timer = new Common::Timer(ScummFuzz::silentSystem());
	}
	return engines[pick];
}

} // End of anonymous namespace

// The game and mode, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2 || size > 1 << 18)
		return 0;
	Scumm::ScummEngine *vm = engineFor(data[0] & 1);
	Scumm::g_currentScummEngine = vm;
	// No colours waiting to be shown, as before the first input.
	vm->_palDirtyFirst = 256;
	vm->_palDirtyLast = -1;
	FuzzSupport::writeScratchFile("fuzz.san", data + 1, size - 1);
	FuzzSupport::guarded([&] {
		Scumm::SmushPlayer p(vm, 12);
		p.setInsaneMode((data[0] & 2) != 0);
		p._seekFile = "fuzz.san";
		p._seekPos = 0;
		p.init();
		for (int i = 0; i < 64 && !(p._base && p._base->eos()); i++)
			p.parseNextFrame();
	});
	return 0;
}
