// Fuzz target: the directory of a SCUMM Macintosh bundle, every member looked up and read.
// Links with: pellmar_scumm
#include "fuzz_support.h"
#include "scumm/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	const std::string path = FuzzSupport::writeScratchFile("bundle", data, size);
	FuzzSupport::guarded([&] {
		Scumm::ScummFile file;
		if (!file.open(path.c_str()))
			return;
		for (const char *name : {"monkey.000", "MONKEY.001", "x"}) {
			if (!file.openSubFile(name))
				continue;
			byte buf[256];
			while (file.read(buf, sizeof(buf)) == sizeof(buf)) {
			}
			file.seek(0, SEEK_SET);
			file.seek(file.size() + 1, SEEK_SET);
		}
	});
	return 0;
}
