// Fuzz target: one bundle block through every block codec, and the 12-bit unpacker.
// Links with: pellmar_scumm
#include "fuzz_support.h"
#include "scumm/imuse_digi/dimuse_codecs.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// The block as the bundle reader holds it: one zero byte after it.
	std::vector<byte> in(data, data + size);
	in.push_back(0);
	std::vector<byte> out(Scumm::BundleCodecs::kBlockSize);
	for (int codec : {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 15})
		Scumm::BundleCodecs::decompressCodec(codec, in.data(), out.data(), (int32)size);
	byte *samples = nullptr;
	Scumm::BundleCodecs::unpack12BitSamples(data, &samples, (int32)size);
	free(samples);
	return 0;
}
