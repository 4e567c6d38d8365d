// Fuzz target: a Broken Sword 2 save file over a built game: the input is the file of slot
// 0; its description is read, its image is checked and, when it passes, restored.
// Links with: pellmar_sword2 pellmar_testdata_sword2
#include "support/memory_saves.h"
#include "support/sword2/game.h"
#include "sword2/resman.h"
#include "sword2_fuzz.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Never destroyed: at exit the engine would go after the statics it uses.
	static Sword2Fuzz::EngineHolder &holder = *new Sword2Fuzz::EngineHolder();
	static TestSupport::MemorySaves &saves = *new TestSupport::MemorySaves();
	static bool written = false;
	if (!written) {
		Sword2Data::smallGame(Sword2Data::kDemoRelease).write(FuzzSupport::scratchDir());
		written = true;
	}
	if (!holder.engine) {
		Sword2::Sword2Engine *vm = holder.make();
		if (!FuzzSupport::guarded([&] { vm->init(*holder.detector); })) {
			holder.engine.reset();
			return 0;
		}
		vm->_saves = &saves;
	}
	Sword2::Sword2Engine *vm = holder.engine.get();
	saves.files.clear();
	saves.files[std::string(vm->_targetName.c_str()) + ".000"] = std::string((const char *)data, size);
	const bool ok = FuzzSupport::guarded([&] {
		char desc[64];
		vm->getSaveDescription(0, desc);
		if (strlen(desc) > 63)
			abort();
		const uint32 len = vm->saveBufferSize();
		if (size != len)
			return;
		byte *buffer = (byte *)malloc(len);
		memcpy(buffer, data, len);
		if (vm->saveIsUsable(buffer, len))
			vm->restoreFromBuffer(buffer, len);
		else
			free(buffer);
	});
	// A restored game, or one a fatal error left half done, starts again.
	if (!ok || size == vm->saveBufferSize())
		holder.engine.reset();
	return 0;
}
