// Fuzz target: the Beneath a Steel Sky RNC unpacker, into an output the size the stream asks.
// Links with: pellmar_sky
#include "fuzz_support.h"
#include "sky/rnc_deco.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Sky::RncUnpacker rnc;
	// The length the header announces, capped, so both the fitting and the short output
	// are tried.
	uint32 wanted = size >= 8 ? ((uint32)data[4] << 24 | data[5] << 16 | data[6] << 8 | data[7]) : 0;
	if (wanted > (1 << 20))
		wanted = 1 << 20;
	std::vector<uint8_t> out(wanted + 1);
	rnc.unpackM1(data, (uint32)size, out.data(), wanted);
	rnc.unpackM1(data, (uint32)size, out.data(), wanted / 2);
	return 0;
}
