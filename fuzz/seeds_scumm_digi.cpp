// Seeds of the SCUMM digital-sound fuzz targets, from the test data builder's bundles and sounds.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/digital.h"
#include "support/scumm/sounds.h"

namespace {

using namespace ScummTestData;

std::string ramp(size_t n) {
	std::string s(n, '\0');
	for (size_t i = 0; i < n; i++)
		s[i] = (char)(i / 5);
	return s;
}

FuzzSeeds::Seeds bundleSeeds(const std::string &) {
	return {
		{"plain", plainBundle({{"a.imx", ramp(3 * 8192), {1, 4, 13}}, {"b.wav", ramp(500), {0}}})},
		{"compressed", compressedBundle({{"song.map", "RMAP", {}}, {"song_reg000.mp3", "x", {}}})},
	};
}

FuzzSeeds::Seeds codecSeeds(const std::string &) {
	std::string unused;
	return {
		{"lz", encodeBlock(1, ramp(8192), &unused)},
		{"twelve", encodeBlock(11, ramp(1200), &unused)},
		{"adpcm", adpcmEncode(squareWave(4096, 40, 8000), 2, &unused)},
	};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_digi_bundle, bundleSeeds);
PELLMAR_FUZZ_SEEDS(scumm_digi_codec, codecSeeds);
