// Fuzz target: loadGame of a save file over a built Simon 1 CD game; a file it takes must
// save and load again.
// Links with: pellmar_simon pellmar_testdata_simon
#include "simon_fuzz.h"
#include "support/simon/simon_data.h"

#include "common/savefile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	SimonFuzz::detector();
	static bool written = false;
	if (!written) {
		SimonData::writeFiles(FuzzSupport::scratchDir(), SimonData::miniGame(SimonData::kSimon1DosCd));
		written = true;
	}
	SimonFuzz::Engine vm = SimonFuzz::engine(SimonFuzz::kRowCd);
	if (!FuzzSupport::guarded([&] { vm->loadGameScriptFile(vm->fileNames()->gamepc_filename); }))
		abort();
	Common::OutSaveFile *out = vm->getSaveFileManager()->openForSaving(vm->saveFileName(1));
	if (!out)
		return 0;
	out->write(data, (uint32)size);
	const bool written1 = out->finalize();
	delete out;
	if (!written1)
		return 0;
	bool loaded = false;
	FuzzSupport::guarded([&] { loaded = vm->loadGame(1); });
	if (loaded) {
		bool again = false;
		FuzzSupport::guarded([&] { again = vm->saveGame(2, "again") && vm->loadGame(2); });
		if (!again)
			abort();
	}
	return 0;
}
