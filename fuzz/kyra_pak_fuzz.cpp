// Fuzz target: a Kyrandia PAK archive, its directory and every member read back.
// Links with: pellmar_kyra
#include "fuzz_support.h"
#include "kyra/resource.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::writeScratchFile("FUZZ.PAK", data, size);
	FuzzSupport::guarded([&] {
		Kyra::PAKFile pak("FUZZ.PAK");
		int n = 0;
		for (Common::List<Kyra::PakChunk *>::const_iterator i = pak.chunks().begin(); i != pak.chunks().end() && n < 64; ++i, ++n)
			free(pak.getFile((*i)->_name.c_str()));
	});
	return 0;
}
