// Seeds of the SCUMM digital-sound fuzz targets, from the test data builder's bundles and sounds.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/digital.h"
#include "support/scumm/sounds.h"

namespace {

using namespace ScummTestData;

// Each value is held for five bytes, and the values start over after 256 * 5 = 1280 bytes.
std::string ramp(size_t n) {
	std::string s(n, '\0');
	for (size_t i = 0; i < n; i++)
		s[i] = (char)(i / 5);
	return s;
}

FuzzSeeds::Seeds bundleSeeds(const std::string &) {
	// The list after the data names a codec for each block of 8192 bytes: three for a.imx, which
	// is exactly three blocks, and one for the 500 bytes of b.wav.
	return {
		{"plain", plainBundle({{"a.imx", ramp(3 * 8192), {1, 4, 13}}, {"b.wav", ramp(500), {0}}})},
		{"compressed", compressedBundle({{"song.map", "RMAP", {}}, {"song_reg000.mp3", "x", {}}})},
	};
}

FuzzSeeds::Seeds codecSeeds(const std::string &) {
	// The encoders take a string to write to, and nothing here reads it.
	std::string unused;
	return {
		{"lz", encodeBlock(1, ramp(8192), &unused)},
		{"twelve", encodeBlock(11, ramp(1200), &unused)},
		{"adpcm", adpcmEncode(squareWaveSamples(4096, 40, 8000), 2, &unused)},
	};
}

FuzzSeeds::Seeds soundSeeds(const std::string &) {
	DigiSound s;
	s.bits = 16;
	// The regions cover 3000 + 2000 = 5000 bytes, the length of the samples, and the jump leaves
	// from the edge between them.
	s.regions = {{0, 3000}, {3000, 2000}};
	s.jumps = {{3000, 0, 2, 500}};
	s.syncs = {lipSync({{0, 1, 2}, {4, 5, 6}})};
	s.samples = ramp(5000);
	return {
		{"imus", std::string(1, '\0') + imusSound(s)},
		{"voc", std::string(1, '\0') + vocHeader() + vocSoundData(0xA6, ramp(300)) + vocRepeatStart(2) +
		            vocSoundData(0xA6, ramp(100)) + vocRepeatEnd() + vocTerminator()},
		{"rmap", std::string(1, '\1') + regionMap(s)},
	};
}

// The format byte (version 31 + byte % 32), then rows: the engine's, then sixteen tracks'.
FuzzSeeds::Seeds saveSeeds(const std::string &) {
	std::string engine = le32(3) + le32(0) + le32(0) + le32(0);
	// With the four values before it, the engine's row is 192 numbers, or 768 bytes.
	for (int i = 0; i < 188; i++)
		engine += le32(i == 16 ? 2 : 0);
	std::string track = u8(64) + le32(100000) + le32(0) + le32(0) + le32(0) + u8(0) + le32(1) + std::string(15, '\0') +
	                    u8(1) + u8(0) + u8(0) + u8(1) + le32(126) + le32(500) + le32(0) + le32(1) + le32(3) + le32(3) +
	                    le32(1) + le32(22050) + le32(0) + le32(2) + u8(0);
	std::string rows = engine;
	// Track 0 is the one in use. The others are zeros of the same size, 82 bytes, so that each row
	// starts where the reader expects it.
	for (int i = 0; i < 16; i++)
		rows += i == 0 ? track : std::string(track.size(), '\0');
	// 31 gives version 31 + 31 = 62.
	return {{"resume", u8(31) + rows}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_digi_bundle, bundleSeeds);
PELLMAR_FUZZ_SEEDS(scumm_digi_codec, codecSeeds);
PELLMAR_FUZZ_SEEDS(scumm_digi_sound, soundSeeds);
PELLMAR_FUZZ_SEEDS(scumm_digi_save, saveSeeds);
