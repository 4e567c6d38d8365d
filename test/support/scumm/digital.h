// SCUMM test data for digital sound: block encoders of every bundle codec, bundle files
// (plain with compressed blocks, and "LB23" with stored entries), iMUS and Creative Voice
// sounds, region maps.
#ifndef TEST_SUPPORT_SCUMM_DIGITAL_H
#define TEST_SUPPORT_SCUMM_DIGITAL_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// ---- block codecs ----

// The LZ form of data: literals and back references (the short and the long form), with the
// end marker. Decodes to exactly data.
std::string lzEncode(const std::string &data);
// What the decoder's delta passes turn back into data: the inverse of "byte[i] += byte[i-1]"
// from index from on.
std::string undoDelta(const std::string &data, size_t from);
// The 12-bit rearrangement a codec (4, 5, 6, 10, 11, 12) applies after its delta passes,
// computed here on its own: the bytes the decoder must give for LZ output s.
std::string arrange12(int codec, const std::string &s);
// A block of the codec whose decoded bytes are given by expected: for codecs 0 to 3, expected
// is the data itself; for the 12-bit codecs, expected = arrange12(codec, data).
std::string encodeBlock(int codec, const std::string &data, std::string *expected);
// ADPCM (codecs 13 and 15): 4096 samples (interleaved when channels is 2) encoded from the
// seeds; decoded (big-endian bytes, 8192 of them) is what the decoder must give.
std::string adpcmEncode(const std::vector<int16_t> &samples, int channels, std::string *decoded);
// ADPCM block that starts with raw bytes (an even count), then codes from position 0, value 0.
std::string adpcmEncodeWithRaw(const std::string &raw, const std::vector<int16_t> &samples, int channels,
                               std::string *decoded);
// The 12-bit packed form of samples (upper 12 bits kept), 3 bytes per 2 samples.
std::string pack12(const std::vector<int16_t> &samples);

// ---- bundles ----

struct BundleEntry {
	std::string name;          // plain bundles: up to 8 + "." + 3 characters
	std::string data;          // the entry's data (plain: decoded; compressed: stored)
	std::vector<int> codecs;   // plain: codec of block i is codecs[i % size] (default 1)
};
// A plain bundle: "LB83" header, "COMP" entries of 8192-byte blocks, 20-byte directory.
// decoded, when given, gets each entry's bytes as the decoder must give them.
std::string plainBundle(const std::vector<BundleEntry> &entries, std::vector<std::string> *decoded = nullptr);
// A compressed bundle: "LB23" header, stored entries, 32-byte directory.
std::string compressedBundle(const std::vector<BundleEntry> &entries);

// ---- sounds ----

struct DigiRegion {
	uint32_t offset; // from the start of the sample data
	uint32_t length;
};
struct DigiJump {
	uint32_t offset; // from the start of the sample data (a region's start)
	uint32_t dest;
	uint32_t hookId;
	uint32_t fadeDelay; // ms
};
struct DigiSound {
	int bits = 16;
	int freq = 22050;
	int channels = 1;
	std::vector<DigiRegion> regions;
	std::vector<DigiJump> jumps;
	std::vector<std::string> syncs; // lip-sync blocks
	std::string samples;
};
// An iMUS sound: iMUS, MAP with FRMT, REGN, JUMP, SYNC, DATA; positions written from the
// sound's start. *dataStart gets the offset of the samples.
std::string imusSound(const DigiSound &sound, uint32_t *dataStart = nullptr);
// A region map of version 2 (offsets as given).
std::string regionMap(const DigiSound &sound, int version = 2);
// Lip-sync entries: time in 16 ms units, width, height.
struct LipSync {
	int time;
	int width;
	int height;
};
std::string lipSync(const std::vector<LipSync> &entries);

// Creative Voice File blocks.
std::string vocHeader();
std::string vocSoundData(int timeConstant, const std::string &samples);
std::string vocRepeatStart(int count);
std::string vocRepeatEnd();
std::string vocTerminator();

// Samples of a square wave: period in samples, amplitude.
std::vector<int16_t> squareWaveSamples(size_t count, int period, int amplitude);
std::string be16Samples(const std::vector<int16_t> &samples);

} // End of namespace ScummTestData

#endif
