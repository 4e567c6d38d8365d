// Fuzz target: an STK archive opened, and the chunks its directory names read whole and
// in pieces.
// Links with: pellmar_gob
#include "gob_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::resetGob();
	FuzzSupport::writeScratchFile("fuzz.stk", data, size);
	FuzzSupport::guarded([&] {
		Gob::data_dataFileOpen("fuzz.stk");
		const size_t count = size >= 2 ? (data[0] | (data[1] << 8)) : 0;
		for (size_t i = 0; i < count && i < 8 && 2 + 22 * (i + 1) <= size; i++) {
			char name[14];
			memcpy(name, data + 2 + 22 * i, 13);
			name[13] = 0;
			free(Gob::data_getData(name));
			const int16 h = Gob::data_openData(name);
			byte buf[64];
			Gob::data_seekData(h, 3, 0);
			Gob::data_readData(h, buf, sizeof(buf));
			Gob::data_closeData(h);
		}
	});
	Gob::gob_resetState();
	return 0;
}
