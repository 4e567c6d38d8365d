// Fuzz target: WAV files (PCM and IMA ADPCM) made into streams and played to their end.
// Links with: pellmar_sound
#include "common/stream.h"
#include "fuzz_support.h"
#include "sound/audiostream.h"
#include "sound/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	FuzzSupport::guarded([&] { FuzzSupport::drain(makeWAVStream(stream)); });
	return 0;
}
