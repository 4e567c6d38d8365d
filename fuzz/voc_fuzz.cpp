// Fuzz target: Creative Voice files, through the block loader and as a stream.
// Links with: pellmar_sound
#include "common/stream.h"
#include "fuzz_support.h"
#include "sound/audiostream.h"
#include "sound/voc.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::guarded([&] {
		Common::MemoryReadStream stream(data, (uint32)size);
		int len, rate, loops, beginLoop, endLoop;
		free(loadVOCFromStream(stream, len, rate, loops, beginLoop, endLoop));
		Common::MemoryReadStream again(data, (uint32)size);
		FuzzSupport::drain(makeVOCStream(again));
	});
	return 0;
}
