// Fuzz target: the configuration file reader, as the program loads pellmar.ini.
// Links with: pellmar_common
#include "common/config-manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string path = FuzzSupport::writeScratchFile("pellmar.ini", data, size);
	Common::ConfigManager config;
	FuzzSupport::guarded([&] { config.loadConfigFile(path.c_str()); });
	return 0;
}
