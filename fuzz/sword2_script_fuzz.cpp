// Fuzz target: a Broken Sword 2 object built from the input (its bytes behind a resource
// header) runs its first scripts, each resumed a few times, in a small built game.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "support/sword2/game.h"
#include "sword2/logic.h"
#include "sword2/memory.h"
#include "sword2_fuzz.h"

#include <cstring>

namespace {

// One engine, started once and restarted after every input as the game restarts (every
// resource read anew, the start script run); a fresh one only when the restart fails.
// False when no engine starts.
bool ready(Sword2Fuzz::EngineHolder &holder) {
	if (!holder.kept())
		return false;
	if (!FuzzSupport::guarded([&] { holder.engine->restart(); })) {
		holder.engine.reset();
		return false;
	}
	// A restart keeps the objects the input's scripts asked to remove; a restore drops them.
	holder.engine->_logic->clearKillList();
	return true;
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static bool written = false;
	if (!written) {
		Sword2Data::smallGame(Sword2Data::kDemoRelease).write(FuzzSupport::scratchDir());
		written = true;
	}
	if (!holder.engine && !ready(holder))
		return 0;
	Sword2::Sword2Engine *vm = holder.engine.get();
	byte *object = vm->_memory->memAlloc((uint32)size + 44, 500);
	memset(object, 0, 44);
	object[0] = 3;
	memcpy(object + 10, "fuzzed", 6);
	memcpy(object + 44, data, size);
	FuzzSupport::guarded([&] {
		vm->_logic->writeVar(0, 500);
		for (uint32 script = 0; script < 4; script++) {
			byte pos[4] = {(byte)script, 0, 0, 0};
			for (int resume = 0; resume < 4; resume++)
				if (vm->_logic->runScript2(object, object, pos) != 0)
					break;
		}
	});
	vm->_memory->memRelease(object);
	// Put back now, so that the work counts in this input and the next finds it done.
	ready(holder);
	return 0;
}
