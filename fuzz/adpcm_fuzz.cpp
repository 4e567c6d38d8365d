// Fuzz target: OKI and IMA ADPCM data; the first three bytes pick the format
// (type, channels) and the IMA block size, as a game's tables would.
// Links with: pellmar_sound
#include "common/stream.h"
#include "fuzz_support.h"
#include "sound/adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 3)
		return 0;
	const ADPCMType type = (data[0] & 1) ? kMsImaAdpcm : kOkiAdpcm;
	const int channels = (data[0] & 2) ? 2 : 1;
	const uint32 blockAlign = data[1] | (data[2] << 8);
	Common::MemoryReadStream stream(data + 3, (uint32)size - 3);
	// A size past the data's end must stop at the end.
	const uint32 length = (data[0] & 4) ? 0xFFFFFFFF : (uint32)size - 3;
	FuzzSupport::guarded([&] { FuzzSupport::drain(new ADPCMInputStream(&stream, length, type, channels, blockAlign)); });
	return 0;
}
