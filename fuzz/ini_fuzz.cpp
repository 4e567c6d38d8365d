// Fuzz target: ini files read through Common::ConfigFile, then written back.
// Links with: pellmar_common
#include "common/config-file.h"
#include "common/stream.h"
#include "fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string path = FuzzSupport::writeScratchFile("fuzz.ini", data, size);
	Common::ConfigFile ini;
	if (FuzzSupport::guarded([&] { ini.loadFromFile(path.c_str()); })) {
		std::vector<byte> out(size * 2 + 64);
		Common::MemoryWriteStream stream(out.data(), (uint32)out.size());
		ini.saveToStream(stream);
	}
	return 0;
}
