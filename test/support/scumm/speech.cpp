/*
 * Builds sound resources and speech files in memory as byte strings, with headers filled in around
 * the sample bytes a caller passes. Nearly all sizes are computed from the data, and a few
 * builders accept a claimed size instead, so a header can disagree with its contents. The speech
 * builders also report where each line landed: the offsets from souFile become the lookup keys of
 * compressedSpeechFile, and he2File wraps the output of heDigitalBody. The functions share no
 * state, so apart from that passing of offsets they can be called in any order.
 */
#include "support/scumm/speech.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {
namespace speech_data {

std::string be16w(unsigned v) {
	std::string s;
	s += (char)((v >> 8) & 0xFF);
	s += (char)(v & 0xFF);
	return s;
}

std::string le24(uint32_t v) {
	return std::string(1, (char)(v & 0xFF)) + (char)((v >> 8) & 0xFF) + (char)((v >> 16) & 0xFF);
}

// A block whose big-endian size counts its 8-byte header.
std::string fullBlock(const std::string &tag, const std::string &payload) {
	return tag + be32((uint32_t)payload.size() + 8) + payload;
}

} // End of namespace speech_data

using namespace speech_data;

// With the period 16, samples 0 to 7 are 0xF0 and 8 to 15 are 0x10, equally far from the unsigned
// midpoint 0x80. The period must not be 0, as it is a divisor.
std::string squareWave(size_t n, int period) {
	std::string s(n, '\0');
	for (size_t i = 0; i < n; i++)
		s[i] = (char)(((int)(i % period) < period / 2) ? 0xF0 : 0x10);
	return s;
}

std::string vocFile(const std::string &samples, int timeConstant) {
	// The 20 bytes are the signature with its 0x1A; 26 is the header length, where the first block
	// starts. 0x1129 is the format's check on the version: the complement of 0x010A plus 0x1234,
	// kept to 16 bits.
	std::string s = std::string("Creative Voice File\x1A", 20) + le16(26) + le16(0x010A) + le16(0x1129);
	// The block length also counts the time constant and codec bytes, hence the 2 added. The rate
	// is 1000000 / (256 - constant), so 0xA5 (165) gives about 10989 Hz.
	s += u8(1) + le24((uint32_t)samples.size() + 2) + u8(timeConstant) + u8(0) + samples;
	// A block of type 0 ends the file and has no length field.
	s += u8(0);
	return s;
}

std::string wavPcm8(const std::string &samples, int rate) {
	std::string fmt = le16(1) + le16(1) + le32(rate) + le32(rate) + le16(1) + le16(8);
	std::string body = std::string("WAVE") + "fmt " + le32((uint32_t)fmt.size()) + fmt + "data" +
	                   le32((uint32_t)samples.size()) + samples;
	return "RIFF" + le32((uint32_t)body.size()) + body;
}

// blockAlign must be more than 4: the block header takes 4 bytes, and with none left for codes the
// loop would not advance.
std::string wavImaAdpcm(const std::string &codes, int rate, int blockAlign) {
	// Each block: predictor 0, step index 40, then the codes.
	const size_t perBlock = (size_t)blockAlign - 4;
	std::string data;
	for (size_t i = 0; i < codes.size(); i += perBlock) {
		std::string part = codes.substr(i, perBlock);
		// A short last block is filled up so that the data stays a whole number of blocks.
		part.resize(perBlock, (char)0x77);
		data += le16(0) + u8(40) + u8(0) + part;
	}
	// Each code byte holds two samples and the header's predictor is one more. A blockAlign of 256
	// leaves 252 code bytes, so 505 samples, and at 11025 Hz the byte rate becomes 11025 * 256 /
	// 505 = 5588.
	const int samplesPerBlock = (int)perBlock * 2 + 1;
	std::string fmt = le16(17) + le16(1) + le32(rate) + le32(rate * blockAlign / samplesPerBlock) +
	                  le16(blockAlign) + le16(4) + le16(2) + le16(samplesPerBlock);
	std::string body = std::string("WAVE") + "fmt " + le32((uint32_t)fmt.size()) + fmt + "data" +
	                   le32((uint32_t)data.size()) + data;
	return "RIFF" + le32((uint32_t)body.size()) + body;
}

std::string mac1Sound(const std::string &samples, int rate, uint32_t claimedSize) {
	std::string s = "Mac1" + be32(0);
	s.resize(96, '\0');
	// 0xFFFFFFFF stands for the real length; another value changes only this field, and the
	// samples are still stored whole.
	s += be32(claimedSize == 0xFFFFFFFF ? (uint32_t)samples.size() : claimedSize) + be16w(rate);
	s.resize(114, '\0');
	return s + samples;
}

std::string heDigitalBody(const std::string &samples, int rate) {
	// HSHD: 6 bytes, then the rate (little-endian), then 8 more.
	std::string hshd = fullBlock("HSHD", std::string(6, '\0') + le16(rate) + std::string(8, '\0'));
	return hshd + fullBlock("SDAT", samples);
}

std::string heDigital(const std::string &outerTag, const std::string &samples, int rate, bool withSbng) {
	std::string hshd = fullBlock("HSHD", std::string(6, '\0') + le16(rate) + std::string(8, '\0'));
	std::string inner = hshd + (withSbng ? fullBlock("SBNG", std::string(12, '\x55')) : "") + fullBlock("SDAT", samples);
	return fullBlock(outerTag, inner);
}

std::string mrawSound(const std::string &samples) {
	std::string header = fullBlock("HSHD", std::string(8, '\0'));
	return fullBlock("MRAW", header + fullBlock("SDAT", samples));
}

std::string sblSound(const std::string &samples, int timeConstant, uint8_t scrambleKey) {
	std::string voice = u8(1) + le24((uint32_t)samples.size() + 2) + u8(timeConstant) + u8(0) + samples;
	if (scrambleKey) {
		// The inverse of the game's unscrambling: values of 0x7F and up were folded.
		for (char &c : voice) {
			uint8_t v = (uint8_t)c;
			// This reverses the range 0x7F to 0xFF: 0x7F becomes 0xFF, 0x80 becomes 0xFE and 0xFF
			// becomes 0x7F. No two values collide, and folding twice restores the byte. The fold
			// must come before the XOR, because unscrambling undoes the XOR first.
			if (v >= 0x7F)
				v = (uint8_t)(0xFE - (v ^ 0x80));
			c = (char)(v ^ scrambleKey);
		}
	}
	std::string s = "SBL " + be32((uint32_t)(27 + voice.size()));
	s.resize(27, '\0');
	return s + voice;
}

// The header stands 2 bytes in: its kind byte at 15, its instrument count at 22, the
// instruments or the cue from 24. The size at 4 is the whole length.
std::string townsHead(int kind, int count) {
	// The size stays 0 here; callers write it at offset 4 once everything is appended.
	std::string s = "SOUN" + be32(0);
	s.resize(24, '\0');
	s[15] = (char)kind;
	s[22] = (char)count;
	return s;
}

std::string townsEffect(const std::vector<TownsWave> &waves) {
	std::string s = townsHead(0, (int)waves.size());
	for (const TownsWave &w : waves) {
		// Each instrument is a 32-byte record directly followed by its own samples, so the next
		// record's position depends on this one's stored length.
		std::string d(32, '\0');
		d.replace(12, 4, le32(w.claimedSize == 0xFFFFFFFF ? (uint32_t)w.samples.size() : w.claimedSize));
		d.replace(16, 4, le32(w.loopStart));
		d.replace(20, 4, le32(w.loopEnd));
		d.replace(24, 4, le32(w.rateField));
		s += d + w.samples;
	}
	s.replace(4, 4, be32((uint32_t)s.size()));
	return s;
}

std::string townsCdCue(int track, int loops, int m1, int s1, int f1, int m2, int s2, int f2) {
	std::string s = townsHead(2, 0) + u8(track) + u8(loops) + u8(m1) + u8(s1) + u8(f1) + u8(m2) + u8(s2) + u8(f2);
	s.replace(4, 4, be32((uint32_t)s.size()));
	return s;
}

std::string indy3MacSample(const std::string &samples, int divisor, int volume) {
	std::string s(32, '\0');
	s.replace(8, 2, be16w(32));
	// The size field has 16 bits, so samples must stay below 65536 bytes to be described
	// correctly.
	s.replace(12, 2, be16w((unsigned)samples.size()));
	s.replace(20, 2, be16w(divisor));
	s[24] = (char)volume;
	s[26] = 0;
	return s + samples;
}

std::string souFile(const std::vector<SpeechLine> &lines, std::vector<uint32_t> &offsets,
                    std::vector<uint32_t> &sizes) {
	std::string s = "SOU " + be32(0); // a lead-in before the first line
	offsets.clear();
	sizes.clear();
	for (const SpeechLine &l : lines) {
		offsets.push_back((uint32_t)s.size());
		std::string times;
		for (uint16_t t : l.syncTimes)
			times += be16w(t);
		// The audio is left out of this size. A line with two sync times gets 8 + 4 = 12, and its
		// audio starts 12 bytes after its offset.
		sizes.push_back((uint32_t)(8 + times.size()));
		s += "VCTL" + be32((uint32_t)(8 + times.size())) + times + l.audio;
	}
	return s;
}

std::string compressedSpeechFile(const std::vector<SpeechLine> &lines, const std::vector<uint32_t> &offsets) {
	std::string table, data;
	for (size_t i = 0; i < lines.size(); i++) {
		std::string times;
		for (uint16_t t : lines[i].syncTimes)
			times += be16w(t);
		// Rows are 16 bytes, and data positions count from the end of the table. If the first line
		// has two sync times and 100 audio bytes, the second row says 104. offsets needs an entry
		// for every line.
		table += be32(offsets[i]) + be32((uint32_t)data.size()) + be32((uint32_t)times.size()) +
		         be32((uint32_t)lines[i].audio.size());
		data += times + lines[i].audio;
	}
	return be32((uint32_t)table.size()) + table + data;
}

std::string he2File(const std::vector<std::string> &samples, int rate, std::vector<uint32_t> &offsets) {
	std::string s = "TLKB" + be32(0);
	offsets.clear();
	for (const std::string &smp : samples) {
		// Offsets point at the TALK tag. The first is 8; after a 100-byte sample the next is 148,
		// since the headers inside and around it add 40.
		offsets.push_back((uint32_t)s.size());
		s += fullBlock("TALK", heDigitalBody(smp, rate));
	}
	return s;
}

std::string xorBytes(std::string data, uint8_t key) {
	for (char &c : data)
		c = (char)((uint8_t)c ^ key);
	return data;
}

std::string he4File(const std::vector<HEMusicTrack> &tracks, int heVersion) {
	const size_t start = heVersion >= 80 ? 56 : 20;
	const size_t row = heVersion >= 80 ? 21 : 25;
	std::string s = "SONG" + be32(0) + std::string(8, '\0') + le32((uint32_t)tracks.size());
	s.resize(start, '\0');
	// Positions in the table count from the start of the file, so the table's full length must be
	// known before the first row. Two tracks put the first data at 20 + 50 = 70 below HE 80, and
	// at 56 + 42 = 98 from 80 on.
	size_t dataAt = start + row * tracks.size();
	std::string data;
	for (const HEMusicTrack &t : tracks) {
		std::string r = le32(t.id) + le32((uint32_t)(dataAt + data.size())) + le32((uint32_t)t.data.size());
		r.resize(row, '\0');
		s += r;
		data += t.data;
	}
	s += data;
	s.replace(4, 4, be32((uint32_t)s.size()));
	return s;
}

} // End of namespace ScummTestData
