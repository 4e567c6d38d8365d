// Broken Sword 2 test data: WAV effects, sample clusters and the credits' files.
#include "support/sword2/audio.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace Sword2Data {

// Each period starts high for period / 2 samples, rounded down, and is low for the rest: period 5
// gives two high and three low. The period must not be zero, because it is a divisor.
Samples squareWave(size_t n, int16_t amplitude, size_t period) {
	Samples s(n);
	for (size_t i = 0; i < n; i++)
		s[i] = (i % period) < period / 2 ? amplitude : (int16_t)-amplitude;
	return s;
}

Bytes wavFile(const Samples &samples, uint32_t rate, uint16_t channels) {
	Bytes b;
	const uint32_t data = (uint32_t)samples.size() * 2;
	b.insert(b.end(), {'R', 'I', 'F', 'F'});
	// The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of
	// data header make 36, plus the samples.
	put32(b, 36 + data);
	b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
	put32(b, 16);
	put16(b, 1);
	put16(b, channels);
	put32(b, rate);
	put32(b, rate * channels * 2);
	put16(b, channels * 2);
	put16(b, 16);
	b.insert(b.end(), {'d', 'a', 't', 'a'});
	put32(b, data);
	for (int16_t v : samples)
		put16(b, (uint16_t)v);
	return b;
}

// Stores the first sample whole and each later one as a byte, so n samples take n + 1 bytes. The
// optional decoded list receives what those bytes play back as, which can differ from the input.
Bytes cluEncode(const Samples &samples, Samples *decoded) {
	Bytes b;
	if (decoded)
		decoded->clear();
	if (samples.empty())
		return b;
	put16(b, (uint16_t)samples[0]);
	int32_t last = samples[0];
	if (decoded)
		decoded->push_back(samples[0]);
	for (size_t i = 1; i < samples.size(); i++) {
		const int32_t want = samples[i];
		int best = 0;
		int32_t bestValue = last, bestError = INT32_MAX;
		for (int code = 0; code < 256; code++) {
			// The high nibble shifts the low three bits and bit 3 subtracts: 0x4D means last - (5
			// << 4), or last - 80.
			const int32_t delta = ((code & 7) << (code >> 4)) & 0xFFFF;
			const int32_t v = (int16_t)(uint16_t)((code & 8) ? last - delta : last + delta);
			const int32_t err = abs(v - want);
			if (err < bestError) {
				bestError = err;
				best = code;
				bestValue = v;
			}
		}
		b.push_back((uint8_t)best);
		// Continuing from the decoded value, not the wanted one, keeps rounding errors from adding
		// up.
		last = bestValue;
		if (decoded)
			decoded->push_back((int16_t)last);
	}
	return b;
}

Bytes sampleCluster(const std::vector<ClusterSample> &entries, bool clu) {
	const uint32_t start = clu ? 8 : 12, entrySize = clu ? 8 : 12;
	Bytes b;
	put32(b, (uint32_t)entries.size());
	while (b.size() < start)
		put8(b, 0);
	uint32_t offset = start + entrySize * (uint32_t)entries.size();
	for (const ClusterSample &e : entries) {
		// An empty entry keeps its table slot with offset 0, so later entries keep their indexes.
		put32(b, e.data.empty() ? 0 : offset);
		if (!clu)
			put32(b, e.samples);
		put32(b, (uint32_t)e.data.size());
		offset += (uint32_t)e.data.size();
	}
	for (const ClusterSample &e : entries)
		append(b, e.data);
	return b;
}

// Returns no bytes when the directory can't be made or lame fails, so callers must handle an empty
// result.
Bytes encodeMp3(const Samples &samples) {
	char dir[] = "/tmp/sword2mp3XXXXXX";
	if (!mkdtemp(dir))
		return {};
	const std::string wav = std::string(dir) + "/in.wav", mp3 = std::string(dir) + "/out.mp3";
	writeFile(wav, wavFile(samples));
	const std::string cmd = "lame --silent -t --cbr -b 32 -m m --resample 22.05 '" + wav + "' '" + mp3 + "' 2>/dev/null";
	Bytes out;
	if (system(cmd.c_str()) == 0) {
		std::ifstream in(mp3, std::ios::binary);
		out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	unlink(wav.c_str());
	unlink(mp3.c_str());
	// rmdir needs an empty directory, hence the unlinks first.
	rmdir(dir);
	return out;
}

Bytes creditsBmp(uint16_t width, uint16_t height, uint8_t pixel) {
	Bytes b;
	put16(b, width);
	put16(b, height);
	for (int i = 0; i < 256; i++) {
		// The mask keeps palette components within 0 to 63.
		put8(b, (uint8_t)(i & 63));
		put8(b, (uint8_t)((i * 3) & 63));
		put8(b, 63);
	}
	b.insert(b.end(), (size_t)width * height, pixel);
	return b;
}

} // End of namespace Sword2Data
