// Fuzz target: save files opened by the save-file manager and read to their end.
// Links with: pellmar_common
#include "common/config-manager.h"
#include "common/savefile.h"
#include "fuzz_support.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::writeScratchFile("fuzz.s00", data, size);
	Common::ConfigManager::instance().set("path", FuzzSupport::scratchDir().c_str(), Common::ConfigManager::kTransientDomain);
	Common::DefaultSaveFileManager manager;
	std::unique_ptr<Common::InSaveFile> in(manager.openForLoading("fuzz.s00"));
	byte buf[700];
	// Odd piece sizes and a skip now and then, as a game's loader reads its fields.
	for (uint32 i = 0; in && !in->eos() && i < 100000; ++i) {
		if (i % 5 == 4)
			in->skip(i % 37);
		else if (in->read(buf, 1 + (i * 131) % sizeof(buf)) == 0 && in->hasIoError())
			break;
	}
	return 0;
}
