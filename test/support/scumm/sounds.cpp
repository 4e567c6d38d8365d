// SCUMM test data: sound resources and their music, written from the formats' layouts.
#include "support/scumm/sounds.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

namespace sounds_data {

// Each cast keeps the low byte of the shifted value, so 0x01020304 gives 01 02 03 04.
std::string be32s(uint32_t v) {
	std::string s(4, '\0');
	s[0] = (char)(v >> 24);
	s[1] = (char)(v >> 16);
	s[2] = (char)(v >> 8);
	s[3] = (char)v;
	return s;
}

} // End of namespace sounds_data

using namespace sounds_data;

// The two sizes count differently: SOUN covers both 8-byte headers, the inner one its contents
// alone. Ten bytes of contents give 26 and 10.
std::string bigSound(const std::string &baseTag, const std::string &contents) {
	return "SOUN" + be32s((uint32_t)(16 + contents.size())) + baseTag + be32s((uint32_t)contents.size()) + contents;
}

// The size leaves out the 8-byte header, unlike in storedSound.
std::string souPart(const std::string &tag, const std::string &data) {
	return tag + be32s((uint32_t)data.size()) + data;
}

// The size includes the 8 bytes of tag and size, so a 10-byte body is stored with 18.
std::string storedSound(const std::string &tag, const std::string &body) {
	return tag + be32s((uint32_t)(8 + body.size())) + body;
}

std::string fmusSound(const std::string &fileName) {
	// A header block of its own, then the block holding the space-padded name.
	std::string header = "FMHD" + be32s(12) + std::string(4, '\0');
	// Four spaces are added whatever the name's length, and the FILE size counts them.
	std::string name = fileName + std::string(4, ' ');
	std::string nameBlock = "FILE" + be32s((uint32_t)(8 + name.size())) + name;
	return bigSound("FMUS", header + nameBlock);
}

std::string dmuFile(const std::string &data) {
	return "DMU " + be32s((uint32_t)(8 + data.size())) + data;
}

// Builds a MIDI variable-length number from its last byte backwards. The low seven bits go last
// with the top bit clear; each higher group goes in front with the top bit set. 200 gives 81 48.
std::string vlq(uint32_t value) {
	std::string out(1, (char)(value & 0x7F));
	// Shifts before testing, so a value below 128, 0 included, stays a single byte.
	while (value >>= 7)
		out.insert(out.begin(), (char)(0x80 | (value & 0x7F)));
	return out;
}

// Each event is its delta time and its complete bytes. The helpers below write the status byte
// every time, so their results can be joined in whatever order is wanted.
std::string ev(uint32_t delta, const std::string &bytes) {
	return vlq(delta) + bytes;
}

// The channel counts from 0 and must stay within 15; a larger one would spill into the bits that
// give the message type.
std::string noteOn(uint32_t delta, int channel, int note, int velocity) {
	return ev(delta, std::string{(char)(0x90 | channel), (char)note, (char)velocity});
}

std::string noteOff(uint32_t delta, int channel, int note) {
	return ev(delta, std::string{(char)(0x80 | channel), (char)note, (char)0});
}

std::string control(uint32_t delta, int channel, int controller, int value) {
	return ev(delta, std::string{(char)(0xB0 | channel), (char)controller, (char)value});
}

std::string program(uint32_t delta, int channel, int prog) {
	return ev(delta, std::string{(char)(0xC0 | channel), (char)prog});
}

// Takes a bend around 0, from -8192 to 8191, and shifts it to the unsigned 14-bit form, low seven
// bits first. No bend is 8192, sent as 00 40.
std::string pitchBend(uint32_t delta, int channel, int value) {
	int v = value + 8192;
	return ev(delta, std::string{(char)(0xE0 | channel), (char)(v & 0x7F), (char)((v >> 7) & 0x7F)});
}

// The time is in microseconds per quarter note and has three bytes: 500000, or 120 beats a minute,
// gives 07 A1 20.
std::string tempo(uint32_t delta, uint32_t us) {
	return ev(delta, std::string{(char)0xFF, 0x51, 3, (char)(us >> 16), (char)(us >> 8), (char)us});
}

std::string endOfTrack(uint32_t delta) {
	return ev(delta, std::string{(char)0xFF, 0x2F, 0});
}

// In a MIDI file the length after F0 also counts the closing F7, hence the added 1.
std::string sysex(uint32_t delta, const std::string &body) {
	return ev(delta, std::string(1, (char)0xF0) + vlq((uint32_t)body.size() + 1) + body + std::string(1, (char)0xF7));
}

std::string imuseSysex(uint32_t delta, int command, const std::string &payload) {
	return sysex(delta, std::string{(char)0x7D, (char)command} + payload);
}

// Sysex data bytes must keep their top bit clear, so each byte is sent as two halves, high one
// first: A5 becomes 0A 05.
std::string nibbles(const std::string &bytes) {
	std::string out;
	for (unsigned char c : bytes) {
		out += (char)(c >> 4);
		out += (char)(c & 0x0F);
	}
	return out;
}

std::string be16(unsigned value) {
	return std::string{(char)(value >> 8), (char)value};
}

// Volume and program are split into halves like those of nibbles, so 100 is stored as 6 and 4.
// Positions not set here stay 0.
std::string partSetup(int channel, bool on, int priority, int volume, bool percussion, int prog) {
	std::string p(17, '\0');
	p[0] = (char)channel;
	p[2] = on ? 1 : 0;
	p[4] = (char)priority;
	p[5] = (char)((volume >> 4) & 15);
	p[6] = (char)(volume & 15);
	p[9] = percussion ? 8 : 0;
	p[15] = (char)((prog >> 4) & 15);
	p[16] = (char)(prog & 15);
	return p;
}

// The track is stored one higher than passed, and the measure takes two bytes, high one first: 300
// gives 01 2C.
std::string hookJumpPayload(int hook, int track, int measure, int beat, int quarter, int tick) {
	return std::string{(char)hook, (char)(track + 1), (char)(measure >> 8), (char)measure, (char)beat, (char)quarter,
	                   (char)tick};
}

// A 30-byte instrument grows to 60 bytes here, after two bytes of header. Its length is not
// checked.
std::string adlibPartPayload(int channel, const std::string &instrument30) {
	return std::string{(char)channel, 0} + nibbles(instrument30);
}

std::string adlibGlobalPayload(int slot, const std::string &instrument30) {
	return std::string{0, 0, (char)slot} + nibbles(instrument30);
}

std::string markerPayload(const std::vector<int> &markers) {
	std::string p(1, '\0');
	for (int m : markers)
		p += (char)m;
	return p;
}

// The five numbers become 10 bytes and then 20 halves, which with the leading zero makes 21 bytes.
std::string loopPayload(int count, int toBeat, int toTick, int fromBeat, int fromTick) {
	return std::string(1, '\0') +
	       nibbles(be16(count) + be16(toBeat) + be16(toTick) + be16(fromBeat) + be16(fromTick));
}

// The header says format 0 with one track, so all channels share one event list. The end event is
// not added here; the caller closes the list with endOfTrack.
std::string smf(const std::string &events, int ppqn) {
	return "MThd" + be32s(6) + std::string{0, 0, 0, 1, (char)(ppqn >> 8), (char)ppqn} + "MTrk" +
	       be32s((uint32_t)events.size()) + events;
}

std::string xmidi(const std::string &events) {
	std::string info = "INFO" + be32s(2) + std::string{1, 0};
	std::string xdir = "FORM" + be32s((uint32_t)(4 + info.size())) + "XDIR" + info;
	std::string evnt = "EVNT" + be32s((uint32_t)events.size()) + events;
	// The pad byte is left out of the EVNT size, which is already written, but counted in the
	// sizes of the FORM and CAT around it.
	if (events.size() & 1)
		evnt += '\0';
	std::string form = "FORM" + be32s((uint32_t)(4 + evnt.size())) + "XMID" + evnt;
	std::string cat = "CAT " + be32s((uint32_t)(4 + form.size())) + "XMID" + form;
	return xdir + cat;
}

// The length of the note follows its velocity, so no note off is needed. No delta is written;
// pauses come from xmidiDelay.
std::string xmidiNote(int channel, int note, int velocity, uint32_t duration) {
	return std::string{(char)(0x90 | channel), (char)note, (char)velocity} + vlq(duration);
}

// XMIDI delays are plain bytes below 128 that add up, not the groups of vlq: 300 gives 127, 127
// and 46. A delay of 0 writes nothing.
std::string xmidiDelay(uint32_t ticks) {
	std::string out;
	while (ticks > 127) {
		out += (char)127;
		ticks -= 127;
	}
	if (ticks)
		out += (char)ticks;
	return out;
}

std::string rolandSong(const std::string &bytes) {
	return "RO" + bytes;
}

std::string euphonySong(const std::vector<std::string> &instruments, const std::vector<int> &instrumentChannels,
                        int tempoBpm, const std::vector<EuphonyNote> &notes, const std::vector<int> &trackChannels) {
	std::string out = "SO" + std::string(14, '\0');
	out += (char)instruments.size();
	out += '\0';
	for (const std::string &i : instruments) {
		std::string def = i;
		// Each instrument takes exactly 48 bytes, so the tables start at 18 + 48 * count.
		def.resize(48, '\0');
		out += def;
	}
	std::string tables(150, '\0');
	for (int t = 0; t < 32; t++) {
		tables[t] = 1;
		// Tracks without a given channel get their own number modulo 16, so track 17 falls on
		// channel 1.
		tables[32 + t] = (char)(t < (int)trackChannels.size() ? trackChannels[t] : (t & 15));
	}
	// There are six instrument slots; those without a channel are marked 0xFF.
	for (int s = 0; s < 6; s++)
		tables[136 + s] = (char)(s < (int)instrumentChannels.size() ? instrumentChannels[s] : 0xFF);
	tables[147] = (char)tempoBpm;
	out += tables;
	// A note is two groups of six bytes. Time is split into seven-bit parts, low first, and so
	// must be below 16384: 300 gives 2C 02. Duration is split after its low four bits, so 100
	// gives 4 and 6.
	for (const EuphonyNote &n : notes) {
		out += std::string{(char)0x90, (char)n.track, (char)(n.time & 0x7F), (char)((n.time >> 7) & 0x7F), (char)n.note,
		                   (char)n.velocity};
		out += std::string{0, (char)(n.duration & 0x0F), (char)(n.duration >> 4), 0, 0, 0};
	}
	out += std::string{(char)0xFE, 0, 0, 0, 0, 0};
	return out;
}

std::string mac0Sound(const std::string instruments[3], const std::vector<Mac0Note> notes[3], bool loop) {
	std::string contents(28, '\0');
	for (int c = 0; c < 3; c++) {
		std::string data;
		for (const Mac0Note &n : notes[c])
			data += be16(n.duration) + std::string{(char)n.note, (char)n.velocity};
		std::string trailer = loop ? std::string("Loop") + std::string(4, '\0') : std::string(8, '\0');
		// The size counts tag and size, a 4-byte instrument, the notes, four zeros and the
		// trailer. Two notes of 4 bytes give 12 + 8 + 8 + 4 = 32. Both trailers are 8 bytes long,
		// so looping does not change it.
		contents += "Chan" + be32s((uint32_t)(12 + data.size() + 8 + 4)) + instruments[c] + data + std::string(4, '\0') +
		            trailer;
	}
	contents += (char)0x09;
	return bigSound("Mac0", contents);
}

std::string adMusic(int ticks, bool keepEnd, const std::vector<std::string> &instruments,
                    const std::vector<int> &channels, const std::string &events) {
	// The header is 19 bytes of settings and eight instrument records of 16, so 147 in all.
	std::string out(147, '\0');
	out[2] = (char)0x80;
	out[3] = (char)ticks;
	out[4] = keepEnd ? 1 : 0;
	out[10] = (char)instruments.size();
	for (size_t i = 0; i < channels.size() && i < 8; i++)
		out[11 + i] = (char)channels[i];
	for (size_t i = 0; i < instruments.size() && i < 8; i++) {
		std::string rec = instruments[i];
		rec.resize(16, '\0');
		out.replace(19 + 16 * i, 16, rec);
	}
	// The converter puts the first delta itself: the data starts at the first status.
	size_t start = 0;
	// Skips the bytes of the delta that have the top bit set, and the step after the loop skips
	// its last one. Events beginning 81 48 90 are cut to start at 90; later deltas are kept.
	while (start < events.size() && ((unsigned char)events[start] & 0x80))
		start++;
	if (start < events.size())
		start++;
	return out + events.substr(start);
}

} // End of namespace ScummTestData
