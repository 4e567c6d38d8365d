// Fuzz target: loadGame of random bytes after a good version byte, on a built game in
// room 5; a file it takes must save and load again.
// Links with: pellmar_kyra pellmar_testdata_kyra
#include "kyra_fuzz.h"

#include "common/savefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Kyra::KyraEngine *vm = KyraFuzz::engine();
	Common::OutSaveFile *out = vm->getSaveFileManager()->openForSaving("KYRA1.001");
	if (!out)
		return 0;
	const uint8 version = 1;
	out->write(&version, 1);
	out->write(data, (uint32)size);
	const bool written = out->finalize();
	delete out;
	if (!written)
		return 0;
	FuzzSupport::guarded([&] {
		vm->loadGame("KYRA1.001");
		vm->saveGame("KYRA1.002", "again");
		vm->loadGame("KYRA1.002");
	});
	return 0;
}
