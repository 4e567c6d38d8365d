// Broken Sword 2 test data: WAV effects, the sample clusters of speech and music in the
// game's own delta encoding and as MP3, and the end credits' text and logo files, written
// from the formats on their own.
#ifndef TEST_SUPPORT_SWORD2_AUDIO_H
#define TEST_SUPPORT_SWORD2_AUDIO_H

#include "support/sword2/builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Sword2Data {

typedef std::vector<int16_t> Samples;

// A square wave of n samples between -amplitude and +amplitude, period samples long.
Samples squareWave(size_t n, int16_t amplitude, size_t period = 50);
// A RIFF WAVE file of 16-bit little-endian PCM.
Bytes wavFile(const Samples &samples, uint32_t rate = 22050, uint16_t channels = 1);

// The game's delta encoding: the first sample as two bytes, then one byte per sample
// (magnitude in bits 0-2, sign in bit 3, shift in bits 4-7), each byte chosen to come
// nearest the wanted sample. decoded receives what a player hears back.
Bytes cluEncode(const Samples &samples, Samples *decoded = nullptr);

// One entry of a sample cluster: the encoded data (empty: an entry of offset 0) and the
// sample count that compressed clusters record.
struct ClusterSample {
	Bytes data;
	uint32_t samples = 0;
};
// A "clu" cluster (8-byte entries from offset 8) or a "cl3"/"clg" one (12-byte entries
// from offset 12).
Bytes sampleCluster(const std::vector<ClusterSample> &entries, bool clu);

// MP3 data of the samples (22050 Hz mono) made by lame; empty when lame is not installed.
Bytes encodeMp3(const Samples &samples);

// "credits.bmp": width, height, 256 colours of 6-bit components and the pixels (all of
// the one colour).
Bytes creditsBmp(uint16_t width, uint16_t height, uint8_t pixel = 1);

} // End of namespace Sword2Data

#endif
