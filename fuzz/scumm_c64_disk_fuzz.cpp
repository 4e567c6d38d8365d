// Fuzz target: the C64 disk images as data files. Byte 0 picks the game, bytes 1 and 2 where
// the input splits into disk 1 and disk 2, byte 3 the rooms built after the index.
// Links with: pellmar_scumm
#include "scumm/file_c64.h"
#include "scumm_fuzz_engine.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 4)
		return 0;
	ScummFuzz::fuzzDetector();
	const size_t body = size - 4;
	const size_t split = body ? (((size_t)data[1] << 8 | data[2]) * body) / 65536 : 0;
	FuzzSupport::writeScratchFile("fuzz1.d64", data + 4, split);
	FuzzSupport::writeScratchFile("fuzz2.d64", data + 4 + split, body - split);
	const std::string dir = FuzzSupport::scratchDir() + "/";
	Scumm::ScummC64File file((dir + "fuzz1.d64").c_str(), (dir + "fuzz2.d64").c_str(), data[0] & 1);
	FuzzSupport::guarded([&] {
		file.open("00.LFL");
		file.setXorByte(0xFF);
		file.openSubFile("00.LFL");
		for (int i = 0; i < 4; i++) {
			char name[16];
			snprintf(name, sizeof(name), "%02d.LFL", (data[3] * (i + 1)) % 60);
			if (file.openSubFile(name)) {
				byte buf[64];
				file.read(buf, sizeof(buf));
			}
		}
	});
	file.close();
	return 0;
}
