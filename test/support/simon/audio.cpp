// Simon test data: sound archives in each encoding, the speech index, the in-memory sound
// block, and music in the four formats with the stings file.
#include "support/simon/simon_data.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace SimonData {

namespace {

// The RIFF size counts what follows its own eight bytes: "WAVE", both chunk heads, the 16 format
// bytes, extra and the data. With 100 data bytes and no extra it is 4 + 8 + 16 + 8 + 100 = 136,
// for a 144-byte file. Callers append the samples themselves, so dataSize must match what they
// add.
std::string wavHeader(uint16_t format, int channels, int rate, int byteRate, int blockAlign, int bits,
                      uint32_t dataSize, const std::string &extra = "") {
	std::string s = "RIFF";
	putLE32(s, (uint32_t)(4 + 8 + 16 + extra.size() + 8 + dataSize));
	s += "WAVEfmt ";
	putLE32(s, (uint32_t)(16 + extra.size()));
	putLE16(s, format);
	putLE16(s, (uint32_t)channels);
	putLE32(s, (uint32_t)rate);
	putLE32(s, (uint32_t)byteRate);
	putLE16(s, (uint32_t)blockAlign);
	putLE16(s, (uint32_t)bits);
	// Extra bytes belong to the format chunk, so they come before "data" and are counted in both
	// sizes above.
	s += extra;
	s += "data";
	putLE32(s, dataSize);
	return s;
}

const int kImaSteps[89] = {
	7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
	107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724,
	796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026,
	4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500,
	20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a code: small differences move the step index down one place,
// large ones move it up by as much as eight.
const int kImaIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Runs a shell command; true when it exits with 0.
bool runEncoder(const std::string &command) {
	return system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string readWhole(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// Gives back the encoded file, or an empty string when the folder can't be made or the encoder is
// missing or fails. Any tool name but "lame" runs oggenc.
std::string encodeWith(const std::vector<int16_t> &samples, int rate, const std::string &tool) {
	// mkdtemp writes the chosen name over the X's, so this has to be a writable array.
	char dir[] = "/tmp/simon-audio-XXXXXX";
	if (!mkdtemp(dir))
		return "";
	const std::string in = std::string(dir) + "/in.wav", out = std::string(dir) + "/out";
	{
		// The inner scope closes the stream, which flushes the samples before the encoder opens
		// the file.
		std::ofstream f(in, std::ios::binary);
		const std::string w = wav16(samples, rate);
		f.write(w.data(), (std::streamsize)w.size());
	}
	std::string result;
	const std::string command = tool == "lame" ? "lame -t --cbr -b 32 -m m '" + in + "' '" + out + "'"
	                                           : "oggenc -Q -q 2 -o '" + out + "' '" + in + "'";
	if (runEncoder(command))
		result = readWhole(out);
	// Both files must be gone before rmdir, which removes only an empty folder. Unlinking an
	// output that was not made does no harm.
	unlink(in.c_str());
	unlink(out.c_str());
	rmdir(dir);
	return result;
}

} // End of anonymous namespace

std::string wav8(const std::string &samples, int rate) {
	return wavHeader(1, 1, rate, rate, 1, 8, (uint32_t)samples.size()) + samples;
}

std::string wav16(const std::vector<int16_t> &samples, int rate) {
	std::string data;
	for (int16_t v : samples)
		putLE16(data, (uint16_t)v);
	return wavHeader(1, 1, rate, rate * 2, 2, 16, (uint32_t)data.size()) + data;
}

// Encodes by keeping the predictor and step index a decoder would have after each code, so
// rounding errors are corrected by the next difference instead of adding up.
std::string wavImaAdpcm(const std::vector<int16_t> &samples, int rate, int *blockAlignOut) {
	// One block: the header's predictor and step index, then two codes a byte, low first.
	const int codes = (int)samples.size() & ~1;
	const int blockAlign = 4 + codes / 2;
	std::string data;
	int predictor = 0, index = 0;
	putLE16(data, 0);
	data += (char)0;
	data += (char)0;
	uint8_t byte = 0;
	for (int i = 0; i < codes; i++) {
		const int step = kImaSteps[index];
		int diff = samples[i] - predictor;
		int code = 0;
		if (diff < 0) {
			code = 8;
			diff = -diff;
		}
		// A decoder adds an eighth of the step whatever the code bits are, so delta starts there.
		// For a first sample of 10 the step is 7: bits 4 and 2 are set, delta is 0 + 7 + 3 = 10,
		// and code 6 moves the index from 0 to 6.
		int delta = step >> 3;
		if (diff >= step) {
			code |= 4;
			diff -= step;
			delta += step;
		}
		if (diff >= step / 2) {
			code |= 2;
			diff -= step / 2;
			delta += step / 2;
		}
		if (diff >= step / 4) {
			code |= 1;
			delta += step / 4;
		}
		predictor += (code & 8) ? -delta : delta;
		// Both clamps repeat the decoder's limits: the predictor stays a 16-bit sample and the
		// index stays inside the 89 steps.
		predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
		index += kImaIndexAdjust[code & 7];
		index = index < 0 ? 0 : (index > 88 ? 88 : index);
		if (i & 1)
			data += (char)(byte | (code << 4));
		else
			byte = (uint8_t)code;
	}
	if (blockAlignOut)
		*blockAlignOut = blockAlign;
	// The format's extra part is its own length, 2, and the samples in a block. The header's
	// predictor counts as one sample, hence codes + 1.
	const std::string extra = le16(2) + le16((uint32_t)(codes + 1));
	return wavHeader(17, 1, rate, rate * blockAlign / (codes + 1), blockAlign, 4, (uint32_t)data.size(), extra) + data;
}

// One sound block, type 1, followed by a zero byte that ends the file. The word 0x1129 is the VOC
// check value for version 0x010A: its complement plus 0x1234, cut to 16 bits.
std::string voc8(const std::string &samples, int rate) {
	std::string s = "Creative Voice File\x1A";
	putLE16(s, 0x1A);
	putLE16(s, 0x010A);
	putLE16(s, 0x1129);
	s += (char)1;
	// The 24-bit block length also covers the rate and codec bytes that stand before the samples.
	const uint32_t len = (uint32_t)samples.size() + 2;
	s += (char)(len & 0xFF);
	s += (char)((len >> 8) & 0xFF);
	s += (char)((len >> 16) & 0xFF);
	// The rate is stored as a one-byte time constant and loses precision: 11025 gives 256 - 90 =
	// 166, which reads back as about 11111 Hz.
	s += (char)(256 - 1000000 / rate);
	s += (char)0;
	s += samples;
	s += (char)0;
	return s;
}

std::string rawEntry(const std::string &samples) {
	return be32((uint32_t)samples.size()) + samples;
}

std::string mp3(const std::vector<int16_t> &samples, int rate) {
	return encodeWith(samples, rate, "lame");
}

std::string ogg(const std::vector<int16_t> &samples, int rate) {
	return encodeWith(samples, rate, "oggenc");
}

// A square wave, high for the first period / 2 samples. An odd period has the longer half low: 5
// gives two high and three low. The period must not be zero.
std::vector<int16_t> tone(int n, int period, int amplitude) {
	std::vector<int16_t> out((size_t)n);
	for (int i = 0; i < n; i++)
		out[(size_t)i] = (int16_t)((i % period) < period / 2 ? amplitude : -amplitude);
	return out;
}

std::string tone8(int n, int period) {
	std::string s;
	// Unsigned 8-bit silence is 0x80, so these levels lie 64 above and below it.
	for (int i = 0; i < n; i++)
		s += (char)((i % period) < period / 2 ? 0xC0 : 0x40);
	return s;
}

// Slot 0 of the table holds 0 and no sound, so sounds count from 1. Two sounds of 10 and 20 bytes
// give the offsets 0, 12 and 22; no end offset follows.
std::string soundArchive(const std::vector<std::string> &sounds, bool bigEndian) {
	const uint32_t tableSize = 4u * (uint32_t)(sounds.size() + 1);
	std::string table, body;
	auto put = [&](uint32_t v) {
		if (bigEndian)
			putBE32(table, v);
		else
			putLE32(table, v);
	};
	put(0);
	uint32_t offset = tableSize;
	for (const std::string &s : sounds) {
		put(offset);
		body += s;
		offset += (uint32_t)s.size();
	}
	return table + body;
}

VoiceIndex voiceIndex(const std::vector<std::pair<int, std::string>> &voices) {
	VoiceIndex vi;
	for (const auto &v : voices) {
		std::string &file = vi.files[v.first];
		// The eight-byte head goes in once for each file, before the first offset is taken, so
		// that offset is 8. Voices of 4 and 2 bytes in one file are indexed at 8 and 12.
		if (file.empty())
			file = "VOICEDAT";
		putBE16(vi.idx, (uint32_t)v.first);
		putBE32(vi.idx, (uint32_t)file.size());
		file += v.second;
	}
	return vi;
}

// Unlike soundArchive, the table has no spare first slot: two waves start with the offsets 8 and 8
// plus the first wave's size, in low-byte-first order.
std::string soundBlock(const std::vector<std::string> &wavs) {
	std::string table, body;
	const uint32_t tableSize = 4u * (uint32_t)wavs.size();
	for (const std::string &w : wavs) {
		putLE32(table, tableSize + (uint32_t)body.size());
		body += w;
	}
	return table + body;
}

namespace {

// Groups of seven bits are gathered lowest first and then reversed, so the top bit is clear only
// in the last byte written. 200 becomes 81 48 in hex.
void putVlq(std::string &s, uint32_t v) {
	std::string tmp;
	tmp += (char)(v & 0x7F);
	while ((v >>= 7) != 0)
		tmp += (char)(0x80 | (v & 0x7F));
	s.append(tmp.rbegin(), tmp.rend());
}

// Events for one note, each after its delta time. A negative program or volume leaves that event
// out; the note-off waits the given ticks, and an end-of-track event closes the list.
std::string noteEvents(int channel, int note, int ticks, int program, int volume) {
	std::string e;
	if (program >= 0) {
		e += '\0';
		e += (char)(0xC0 | channel);
		e += (char)program;
	}
	if (volume >= 0) {
		e += '\0';
		e += (char)(0xB0 | channel);
		e += (char)7;
		e += (char)volume;
	}
	e += '\0';
	e += (char)(0x90 | channel);
	e += (char)note;
	e += (char)100;
	putVlq(e, (uint32_t)ticks);
	e += (char)(0x80 | channel);
	e += (char)note;
	e += (char)0;
	e += std::string("\0\xFF\x2F\0", 4);
	return e;
}

} // End of anonymous namespace

std::string smf(int channel, int note, int ticks, int program, int volume) {
	std::string s = "MThd";
	putBE32(s, 6);
	putBE16(s, 0);
	putBE16(s, 1);
	// 96 ticks make a quarter note, so a note of 96 ticks lasts one beat.
	putBE16(s, 96);
	const std::string events = noteEvents(channel, note, ticks, program, volume);
	s += "MTrk";
	putBE32(s, (uint32_t)events.size());
	return s + events;
}

std::string gmf(int channel, int note, int ticks, bool loop, int program) {
	std::string s("GMF\x01\0\0", 6);
	s += (char)(loop ? 1 : 0);
	return s + noteEvents(channel, note, ticks, program, -1);
}

// The count is a single byte, so it can stand for at most 255 songs. There is no offset table; a
// song's extent comes from its own chunk lengths.
std::string multipleSmf(const std::vector<std::string> &songs) {
	std::string s(1, (char)songs.size());
	for (const std::string &song : songs)
		s += song;
	return s;
}

// An XMIDI note-on carries its own length, so no note-off is written.
std::string xmidi(int channel, int note, int ticks) {
	std::string events;
	events += (char)(0x90 | channel);
	events += (char)note;
	events += (char)100;
	putVlq(events, (uint32_t)ticks);
	// Delay bytes stay below 0x80 and are added up by the reader: 300 ticks become 127, 127 and
	// 46.
	for (int left = ticks; left > 0; left -= 127)
		events += (char)(left > 127 ? 127 : left);
	events += std::string("\xFF\x2F\0", 3);

	std::string xdir = "XDIR";
	xdir += "INFO";
	putBE32(xdir, 2);
	putLE16(xdir, 1);
	std::string song = "XMID";
	song += "EVNT";
	putBE32(song, (uint32_t)events.size());
	song += events;
	// IFF chunks start on even offsets. The pad byte is left out of the EVNT size but counted in
	// the FORM around it.
	if (events.size() & 1)
		song += '\0';
	std::string cat = "XMID";
	cat += "FORM";
	putBE32(cat, (uint32_t)song.size());
	cat += song;

	std::string s = "FORM";
	putBE32(s, (uint32_t)xdir.size());
	s += xdir;
	s += "CAT ";
	putBE32(s, (uint32_t)cat.size());
	return s + cat;
}

// The leading length covers the four fixed bytes and the events, but not itself.
std::string s1dFile(const std::string &events) {
	std::string body("\xFC\0\0\0", 4);
	body += events;
	return le16((uint32_t)body.size()) + body;
}

std::string s1dNote(int channel, int note, int velocity, int delta) {
	std::string s;
	uint32_t d = (uint32_t)delta;
	// The lowest seven bits come first here, the reverse of putVlq: 200 becomes C8 01 in hex. A
	// zero delta still writes one byte.
	do {
		uint8_t b = d & 0x7F;
		d >>= 7;
		if (d)
			b |= 0x80;
		s += (char)b;
	} while (d);
	s += (char)(0x90 | channel);
	s += (char)note;
	s += (char)velocity;
	return s;
}

// Offsets are 16-bit, so each tune must start below 65536. Three tunes make a six-byte table.
std::string stingsFile(const std::vector<std::string> &gmfs) {
	std::string table, body;
	const uint32_t tableSize = 2u * (uint32_t)gmfs.size();
	for (const std::string &g : gmfs) {
		putLE16(table, tableSize + (uint32_t)body.size());
		body += g;
	}
	return table + body;
}

} // End of namespace SimonData
