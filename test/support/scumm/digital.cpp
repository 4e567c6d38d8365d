// SCUMM test data for digital sound: block encoders, bundle files, iMUS and VOC sounds.
#include "support/scumm/digital.h"

#include "support/scumm/blocks.h"
#include "support/scumm/sounds.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace ScummTestData {

namespace digital {

// Encodes samples and bytes into the forms a digital sound decoder reads, and reports the bytes
// that decoder must give back. plainBundle cuts each entry into blocks of up to 8192 bytes and
// sends them through encodeBlock, built on lzEncode and undoDelta, or through adpcmEncode, which
// runs the code search of adpcmChannel over a BitWriter. The 12-bit codecs get their expected
// bytes from arrange12. The iMUS, region map and Creative Voice builders assemble their fields
// without compression.
const int kSteps[89] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
                        73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449,
                        494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272,
                        2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493,
                        10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Width of a code in bits, sign included, growing with the step size. Position 0 has step 7: 2 * 7
// / 7 = 2 needs 2 bits; position 88 would need 14 and is held at 7.
int width(int position) {
	int v = 2 * kSteps[position] / 7, bits = 0;
	while (v) {
		v >>= 1;
		bits++;
	}
	return std::min(7, std::max(2, bits));
}

// Position change for a code of width w, where data is the code without its sign bit and must stay
// below 1 << (w - 1). The lower half of that range moves the position down by 1, the upper half
// moves it up.
int adjust(int w, int data) {
	static const int r2[] = {-1, 4}, r3[] = {-1, -1, 2, 8}, r4[] = {-1, -1, -1, -1, 1, 2, 4, 6};
	static const int r5[] = {1, 2, 4, 6, 8, 12, 16, 32};
	static const int r6[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32};
	switch (w) {
	case 2: return r2[data];
	case 3: return r3[data];
	case 4: return r4[data];
	case 5: return data < 8 ? -1 : r5[data - 8];
	case 6: return data < 16 ? -1 : r6[data - 16];
	default: return data < 32 ? -1 : data - 31;
	}
}

// Most significant bit first.
struct BitWriter {
	std::string out;
	size_t bits = 0;
	void put(uint32_t value, int n) {
		for (int i = n - 1; i >= 0; i--) {
			if (bits % 8 == 0)
				out += '\0';
			if ((value >> i) & 1)
				out[bits / 8] |= (char)(0x80 >> (bits % 8));
			bits++;
		}
	}
};

// Encodes one channel's samples from position 0 and value 0; appends the decoded values.
void adpcmChannel(BitWriter &bw, const std::vector<int16_t> &in, std::vector<int16_t> &decoded) {
	int p = 0, v = 0;
	for (int16_t x : in) {
		const int w = width(p);
		const int half = 1 << (w - 1);
		int bestData = 0, bestSign = 0, bestValue = v;
		long bestError = -1;
		// Each code is tried against the sample. At position 0, w is 2 and the deltas are 7 >> 1 =
		// 3 and 21 >> 1 = 10, so a sample of 8 picks data 1 with a plus sign, and the position
		// then rises by 4.
		for (int data = 0; data < half; data++) {
			for (int sign = 0; sign < 2; sign++) {
				int delta = (kSteps[p] * (2 * data + 1)) >> (w - 1);
				int cand = std::min(32767, std::max(-32768, v + (sign ? -delta : delta)));
				long err = std::labs((long)x - cand);
				if (bestError < 0 || err < bestError) {
					bestError = err;
					bestData = data;
					bestSign = sign;
					bestValue = cand;
				}
			}
		}
		bw.put((uint32_t)(bestSign << (w - 1) | bestData), w);
		// The next sample is predicted from the decoded value, not the input, as the decoder has
		// nothing else; using x would let the two drift apart.
		v = bestValue;
		decoded.push_back((int16_t)v);
		p = std::min(88, std::max(0, p + adjust(w, bestData)));
	}
}

std::string adpcmCodes(const std::vector<int16_t> &samples, int channels, std::vector<int16_t> &out) {
	BitWriter bw;
	std::vector<std::vector<int16_t>> split(channels), dec(channels);
	for (size_t i = 0; i < samples.size(); i++)
		split[i % channels].push_back(samples[i]);
	// Channel 1's codes follow channel 0's in the same bit stream with no alignment between them,
	// while the decoded values are interleaved again below.
	for (int ch = 0; ch < channels; ch++)
		adpcmChannel(bw, split[ch], dec[ch]);
	out.clear();
	for (size_t i = 0; i < samples.size(); i++)
		out.push_back(dec[i % channels][i / channels]);
	return bw.out + std::string(2, '\0');
}

void putSample(std::string &s, int16_t v) {
	s += (char)((uint16_t)v >> 8);
	s += (char)(v & 0xFF);
}

struct LzWriter {
	std::string out;
	size_t word = 0;
	int bits = 0;
	LzWriter() { out.assign(2, '\0'); }
	void bit(int b) {
		if (b)
			out[word + bits / 8] |= (char)(1 << (bits % 8));
		// A full control word reserves the next one at once, so callers must write a step's bits
		// before its data bytes.
		if (++bits == 16) {
			// The next control word sits before the data bytes of this step.
			word = out.size();
			out.append(2, '\0');
			bits = 0;
		}
	}
};

} // End of namespace digital

std::string lzEncode(const std::string &data) {
	using namespace digital;
	LzWriter w;
	std::unordered_map<uint32_t, size_t> last;
	size_t p = 0;
	const size_t n = data.size();
	auto key = [&](size_t i) { return (uint32_t)(uint8_t)data[i] | (uint32_t)(uint8_t)data[i + 1] << 8 | (uint32_t)(uint8_t)data[i + 2] << 16; };
	while (p < n) {
		size_t bestLen = 0, bestDist = 0;
		auto tryDist = [&](size_t d) {
			if (d == 0 || d > p || d > 4096)
				return;
			size_t len = 0;
			// The match may run past p into bytes it produces itself: distance 1 with length 18
			// repeats one byte 18 times.
			while (len < 18 && p + len < n && data[p + len] == data[p + len - d])
				len++;
			if (len > bestLen) {
				bestLen = len;
				bestDist = d;
			}
		};
		for (size_t d = 1; d <= 32; d++)
			tryDist(d);
		if (p + 2 < n) {
			auto it = last.find(key(p));
			if (it != last.end())
				tryDist(p - it->second);
		}
		if (bestLen >= 3) {
			if (bestDist <= 256 && bestLen <= 6) {
				w.bit(0);
				w.bit(0);
				const int c = (int)bestLen - 3;
				w.bit(c >> 1);
				w.bit(c & 1);
				w.out += (char)(256 - bestDist);
			} else {
				w.bit(0);
				w.bit(1);
				// Distance 300 with length 10 makes val 0xED4, stored as 0xD4 and 0xE7, the low
				// nibble holding the length less 3.
				const uint32_t val = 4096 - (uint32_t)bestDist;
				w.out += (char)(val & 0xFF);
				w.out += (char)((((val >> 8) & 0x0F) << 4) | (bestLen - 3));
				if (bestLen == 3)
					w.out += '\x01'; // a count of 3 in the long form needs a non-zero byte
			}
		} else {
			bestLen = 1;
			w.bit(1);
			w.out += data[p];
		}
		for (size_t i = p; i < p + bestLen; i++) {
			if (i + 2 < n)
				last[key(i)] = i;
		}
		p += bestLen;
	}
	// The end: a long reference of count 3 followed by 0.
	w.bit(0);
	w.bit(1);
	w.out += '\0';
	w.out += '\xF0';
	w.out += '\0';
	return w.out;
}

// The differences come from data, not from out, since the decoder adds a byte it has already
// restored. Bytes 10, 13, 11 become 10, 3, 254; index 0 has no predecessor and stays.
std::string undoDelta(const std::string &data, size_t from) {
	std::string out = data;
	for (size_t i = std::max<size_t>(from, 1); i < data.size(); i++)
		out[i] = (char)((uint8_t)data[i] - (uint8_t)data[i - 1]);
	return out;
}

std::string arrange12(int codec, const std::string &in) {
	const int n = (int)in.size();
	const int c = 8 * n / 12;
	if (c == 0)
		return in;
	// The four extra bytes, here and in t, take accesses past the end. For n = 12, c is 8: kind 4
	// reads S(12), and kind 5 also writes T(12), which the final substr drops.
	std::string s = in + std::string(4, '\0');
	if (codec >= 10) {
		// The first two thirds are interleaved: for n = 12 the order becomes 0, 4, 1, 5, 2, 6, 3,
		// 7, then 8 to 11.
		const int m = n / 3;
		for (int j = m - 1; j >= 0; j--) {
			s[2 * j] = in[j];
			s[2 * j + 1] = in[m + j];
		}
	}
	std::string t(n + 4, '\0');
	auto S = [&](int i) { return (uint8_t)s[i]; };
	auto T = [&](int i) -> char & { return t[i]; };
	const int kind = codec % 10 == 0 ? 4 : codec % 10 == 1 ? 5 : codec % 10 == 2 ? 6 : codec;
	if (kind == 4) {
		// Two 12-bit values share three bytes: byte k holds the low 8 bits of the first, byte k +
		// 1 the top 4 bits of both, byte k + 2 the low 8 bits of the second. S(i) gives a value's
		// upper 8 bits and a nibble from index c onwards its lower 4.
		for (int i = 0; i < c; i++) {
			uint8_t v = S(i);
			if (i % 2 == 0) {
				int k = 12 * i / 8;
				T(k) = (char)((S(c + i / 2) & 0x0F) | ((v & 0x0F) << 4));
				T(k + 1) = (char)(v >> 4);
			} else {
				int k = 12 * (i - 1) / 8;
				T(k + 2) = (char)((S(c + (i - 1) / 2 + 1) >> 4) | ((v & 0x0F) << 4));
				T(k + 1) = (char)(T(k + 1) | (v & 0xF0));
			}
		}
		const uint8_t x = codec == 4 ? S(c - 1) : S(c);
		T((3 * c - 3) / 2 + 1) = (char)(T((3 * c - 3) / 2 + 1) | (x & 0xF0));
	} else if (kind == 5) {
		T(0) = (char)(S(c) >> 4);
		for (int i = 1; i <= c; i++) {
			uint8_t v = S(i - 1), w = S(c + i / 2);
			if (i % 2 == 0) {
				int k = 12 * i / 8;
				T(k) = (char)(v >> 4);
				T(k - 1) = (char)((w >> 4) | ((v & 0x0F) << 4));
			} else {
				int k = 12 * (i - 1) / 8;
				T(k) = (char)(T(k) | (v & 0xF0));
				T(k + 1) = (char)((w & 0x0F) | ((v & 0x0F) << 4));
			}
		}
	} else {
		T(0) = (char)S(n - 1);
		T(n - 1) = (char)S(c - 1);
		// Here the first pair starts at byte 1, so byte 0 is taken whole from the end of the
		// input.
		for (int i = 0; i < c - 1; i++) {
			uint8_t v = S(i), w = S(c + i / 2);
			if (i % 2 == 0) {
				int k = 12 * i / 8;
				T(k + 2) = (char)(v >> 4);
				T(k + 1) = (char)((w & 0x0F) | ((v & 0x0F) << 4));
			} else {
				int k = 12 * (i - 1) / 8;
				T(k + 2) = (char)(T(k + 2) | (v & 0xF0));
				T(k + 3) = (char)((w >> 4) | ((v & 0x0F) << 4));
			}
		}
	}
	return t.substr(0, n);
}

std::string encodeBlock(int codec, const std::string &data, std::string *expected) {
	if (expected)
		*expected = data;
	switch (codec) {
	case 0:
		return data;
	case 1:
		return lzEncode(data);
	case 2:
		return lzEncode(undoDelta(data, 1));
	default:
		if (expected && codec != 3)
			*expected = arrange12(codec, data);
		// The inner pass starts at 1 and the outer at 2, so the decoder must sum from 2 first and
		// then from 1.
		return lzEncode(undoDelta(undoDelta(data, 1), 2));
	}
}

std::string adpcmEncode(const std::vector<int16_t> &samples, int channels, std::string *decoded) {
	std::vector<int16_t> in = samples;
	// Short input is padded with zeros and long input cut, so that the block decodes to exactly
	// 8192 bytes.
	in.resize(4096, 0);
	std::vector<int16_t> out;
	std::string block = be16(0);
	for (int ch = 0; ch < channels; ch++)
		block += std::string(1, '\0') + be32(0x12345678) + be32(0);
	block += digital::adpcmCodes(in, channels, out);
	if (decoded) {
		decoded->clear();
		for (int16_t v : out)
			digital::putSample(*decoded, v);
	}
	return block;
}

std::string adpcmEncodeWithRaw(const std::string &raw, const std::vector<int16_t> &samples, int channels,
                               std::string *decoded) {
	std::vector<int16_t> in = samples;
	// The raw bytes take the place of raw.size() / 2 samples: 8 raw bytes leave 4092. raw must not
	// exceed 8192 bytes, or the unsigned subtraction wraps.
	in.resize(4096 - raw.size() / 2, 0);
	std::vector<int16_t> out;
	std::string block = be16((unsigned)raw.size()) + raw + digital::adpcmCodes(in, channels, out);
	if (decoded) {
		*decoded = raw;
		for (int16_t v : out)
			digital::putSample(*decoded, v);
	}
	return block;
}

std::string pack12(const std::vector<int16_t> &samples) {
	std::string out;
	for (size_t i = 0; i + 1 < samples.size(); i += 2) {
		// Adding 0x8000 makes the range unsigned before the top 12 bits are kept: samples 0 and
		// 32767 give 0x800 and 0xFFF, packed as 00 F8 FF. A last odd sample is dropped.
		const unsigned a = ((unsigned)(samples[i] + 0x8000) >> 4) & 0xFFF;
		const unsigned b = ((unsigned)(samples[i + 1] + 0x8000) >> 4) & 0xFFF;
		out += (char)(a & 0xFF);
		out += (char)((a >> 8) | ((b >> 8) << 4));
		out += (char)(b & 0xFF);
	}
	return out;
}

std::string plainBundle(const std::vector<BundleEntry> &entries, std::vector<std::string> *decoded) {
	std::string body, dir;
	if (decoded)
		decoded->clear();
	const uint32_t headerSize = 12;
	for (const BundleEntry &e : entries) {
		const size_t blocks = std::max<size_t>(1, (e.data.size() + 8191) / 8192);
		std::string table, data, out;
		const uint32_t dataStart = 16 + 16 * (uint32_t)blocks;
		for (size_t i = 0; i < blocks; i++) {
			const int codec = e.codecs.empty() ? 1 : e.codecs[i % e.codecs.size()];
			const std::string chunk = e.data.substr(i * 8192, 8192);
			std::string packed;
			// An ADPCM block decodes to 8192 bytes even from a shorter chunk, so the expected
			// output can be longer than e.data.
			if (codec == 13 || codec == 15) {
				std::vector<int16_t> samples;
				for (size_t j = 0; j + 1 < chunk.size(); j += 2)
					samples.push_back((int16_t)(((uint8_t)chunk[j] << 8) | (uint8_t)chunk[j + 1]));
				std::string got;
				packed = adpcmEncode(samples, codec == 15 ? 2 : 1, &got);
				out += got;
			} else {
				std::string got;
				packed = encodeBlock(codec, chunk, &got);
				out += got;
			}
			table += be32(dataStart + (uint32_t)data.size()) + be32((uint32_t)packed.size()) + be32((uint32_t)codec) + be32(0);
			data += packed;
		}
		if (decoded)
			decoded->push_back(out);
		const std::string entry = "COMP" + be32((uint32_t)blocks) + std::string(8, '\0') + table + data;
		const size_t dot = e.name.find('.');
		const std::string stem = e.name.substr(0, dot);
		const std::string ext = dot == std::string::npos ? "" : e.name.substr(dot + 1);
		dir += fixed(stem, 8) + fixed(ext, 4) + be32(headerSize + (uint32_t)body.size()) + be32((uint32_t)entry.size());
		body += entry;
	}
	return "LB83" + be32(headerSize + (uint32_t)body.size()) + be32((uint32_t)entries.size()) + body + dir;
}

std::string compressedBundle(const std::vector<BundleEntry> &entries) {
	std::string body, dir;
	for (const BundleEntry &e : entries) {
		dir += fixed(e.name, 24) + be32(12 + (uint32_t)body.size()) + be32((uint32_t)e.data.size());
		body += e.data;
	}
	return "LB23" + be32(12 + (uint32_t)body.size()) + be32((uint32_t)entries.size()) + body + dir;
}

std::string imusSound(const DigiSound &sound, uint32_t *dataStart) {
	std::string map = "FRMT" + be32(20) + std::string(8, '\0') + be32(sound.bits) + be32(sound.freq) + be32(sound.channels);
	std::string regions, jumps, syncs;
	for (const std::string &s : sound.syncs)
		syncs += "SYNC" + be32((uint32_t)s.size()) + s;
	// Positions count from the sound's start: the size of everything before the samples.
	const uint32_t start = 16 + (uint32_t)map.size() + 16 * (uint32_t)sound.regions.size() + 24 * (uint32_t)sound.jumps.size() +
	                       (uint32_t)syncs.size() + 8;
	// start was summed before these tags exist, so it must agree with their sizes: 16 bytes per
	// REGN, 24 per JUMP. One region and nothing else gives 16 + 28 + 16 + 8 = 68.
	for (const DigiRegion &r : sound.regions)
		regions += "REGN" + be32(8) + be32(start + r.offset) + be32(r.length);
	for (const DigiJump &j : sound.jumps)
		jumps += "JUMP" + be32(16) + be32(start + j.offset) + be32(start + j.dest) + be32(j.hookId) + be32(j.fadeDelay);
	map += regions + jumps + syncs + "DATA" + be32((uint32_t)sound.samples.size());
	if (dataStart)
		*dataStart = start;
	// The MAP size leaves out the 8-byte DATA header at the end of map; the iMUS size covers
	// everything after its own 8 bytes.
	return "iMUS" + be32((uint32_t)(8 + map.size() + sound.samples.size())) + "MAP " + be32((uint32_t)map.size() - 8) + map +
	       sound.samples;
}

std::string regionMap(const DigiSound &sound, int version) {
	std::string out = "RMAP" + be32(version) + be32(sound.bits) + be32(sound.freq) + be32(sound.channels) +
	                  be32((uint32_t)sound.regions.size()) + be32((uint32_t)sound.jumps.size()) + be32((uint32_t)sound.syncs.size());
	for (const DigiRegion &r : sound.regions)
		out += be32(r.offset) + be32(r.length);
	for (const DigiJump &j : sound.jumps)
		out += be32(j.offset) + be32(j.dest) + be32(j.hookId) + be32(j.fadeDelay);
	for (const std::string &s : sound.syncs)
		out += be32((uint32_t)s.size()) + s;
	return out;
}

std::string lipSync(const std::vector<LipSync> &entries) {
	std::string out;
	for (const LipSync &e : entries)
		out += be16(e.time) + u8(e.width) + u8(e.height);
	return out;
}

// 26 is the header's own size, where the first block starts, and 0x1129 is the check value ~0x010A
// + 0x1234 in 16 bits.
std::string vocHeader() {
	return std::string("Creative Voice File\x1A", 20) + le16(26) + le16(0x010A) + le16(0x1129);
}

namespace digital {
std::string vocBlock(int type, const std::string &body) {
	const uint32_t len = (uint32_t)body.size();
	return u8(type) + u8(len & 0xFF) + u8((len >> 8) & 0xFF) + u8((len >> 16) & 0xFF) + body;
}
} // End of namespace digital

std::string vocSoundData(int timeConstant, const std::string &samples) {
	return digital::vocBlock(1, u8(timeConstant) + u8(0) + samples);
}

std::string vocRepeatStart(int count) {
	return digital::vocBlock(6, le16(count));
}

std::string vocRepeatEnd() {
	return digital::vocBlock(7, "");
}

// The end block is a lone type byte with no length, so it bypasses vocBlock.
std::string vocTerminator() {
	return u8(0);
}

// The high half comes first; period 5 gives 2 high and 3 low samples. period must not be 0.
std::vector<int16_t> squareWaveSamples(size_t count, int period, int amplitude) {
	std::vector<int16_t> out(count);
	for (size_t i = 0; i < count; i++)
		out[i] = (int16_t)((i % period) < (size_t)period / 2 ? amplitude : -amplitude);
	return out;
}

std::string be16Samples(const std::vector<int16_t> &samples) {
	std::string out;
	for (int16_t v : samples)
		digital::putSample(out, v);
	return out;
}

} // End of namespace ScummTestData
