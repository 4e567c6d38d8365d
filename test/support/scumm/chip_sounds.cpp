// SCUMM test data: PC-speaker, PCjr, NES and Amiga sound resources.
#include "support/scumm/chip_sounds.h"

namespace ScummTestData {

// Lays out PC speaker, PCjr and NES sound resources, from whole headers down to single stream
// commands. The command helpers return short strings that a caller joins into scripts or streams,
// and the sound builders put headers and offsets in front of them. Offsets are worked out from the
// script lengths, so the offset functions and the builders must keep the same order of parts:
// speaker data first, then PCjr.
std::string lew(unsigned value) {
	return std::string{(char)(value & 0xFF), (char)((value >> 8) & 0xFF)};
}

std::string bew(unsigned value) {
	return std::string{(char)((value >> 8) & 0xFF), (char)(value & 0xFF)};
}

std::string words(const std::vector<unsigned> &values) {
	std::string s;
	for (unsigned v : values)
		s += lew(v);
	return s;
}

// ---- versions 1 to 4 ----

int v2ScriptBase(int headerLen) {
	// Two bytes hold the priority and the restartable flag, 16 the eight channel offsets; a 6-byte
	// header puts the first script at 24.
	return headerLen + 2 + 16;
}

int v2ScriptOffset(int headerLen, const V2Scripts &scripts, bool pcjr, int channel) {
	// Walks the scripts in the order v2Sound writes them, adding up lengths. With a 6-byte header
	// and one 5-byte speaker script, the first PCjr script lands at 29.
	int at = v2ScriptBase(headerLen);
	for (int device = 0; device < 2; device++) {
		for (int i = 0; i < 4; i++) {
			const std::string &s = device ? scripts.pcjr[i] : scripts.speaker[i];
			if (device == (pcjr ? 1 : 0) && i == channel)
				return s.empty() ? 0 : at;
			at += (int)s.size();
		}
	}
	return 0;
}

std::string v2Sound(int headerLen, int priority, bool restartable, const V2Scripts &scripts) {
	// The header's first word is the resource size, as the data files store it.
	std::string header(headerLen, '\0');
	std::string offsets, body;
	for (int device = 0; device < 2; device++) {
		for (int i = 0; i < 4; i++)
			offsets += lew((unsigned)v2ScriptOffset(headerLen, scripts, device == 1, i));
	}
	for (int i = 0; i < 4; i++)
		body += scripts.speaker[i];
	for (int i = 0; i < 4; i++)
		body += scripts.pcjr[i];
	std::string out = header + std::string{(char)priority, (char)(restartable ? 1 : 0)} + offsets + body;
	// The total is known only once all parts are joined, so it overwrites the first two zero
	// bytes; headerLen must be at least 2.
	out[0] = (char)(out.size() & 0xFF);
	out[1] = (char)(out.size() >> 8);
	return out;
}

std::string v2Note(int dest, int lengthIndex, int note, bool last) {
	// The channel sits in bits 5 and 6 above the length index: channel 1, index 3 and note 10 as
	// the last give 0x23, 0x8A.
	return std::string{(char)(((dest & 3) << 5) | (lengthIndex & 0x1F)), (char)((note & 0x7F) | (last ? 0x80 : 0))};
}

std::string v2NextNote(int dest, int lengthIndex, int note, bool last) {
	// The bytes are the same as for v2Note; the note before it must be written with last false, or
	// the group ends there.
	return v2Note(dest, lengthIndex, note, last);
}

std::string v2LongNote(int dest, int ticks, int note) {
	// The top three of the 11 tick bits share the opcode byte: 300 ticks on channel 0 give 0x81,
	// 0x2C, then the note.
	return std::string{(char)(0x80 | ((dest & 3) << 5) | ((ticks >> 8) & 7)), (char)(ticks & 0xFF), (char)(note & 0x7F)};
}

std::string v2LongRest(int ticks) {
	// Bit 4 tells a rest from a long note, which leaves it clear; 600 ticks give 0x92, 0x58.
	return std::string{(char)(0x90 | ((ticks >> 8) & 7)), (char)(ticks & 0xFF)};
}

std::string v2Hull(int operand) {
	return std::string{(char)0xF8, (char)operand};
}

std::string v2Freqmod(int operand) {
	return std::string{(char)0xF9, (char)operand};
}

std::string v2Clear() {
	return std::string(1, (char)0xFA);
}

std::string v2Return() {
	return std::string(1, (char)0xFB);
}

std::string v2Call(int offset) {
	return std::string(1, (char)0xFC) + lew((unsigned)offset);
}

std::string v2Select(int value) {
	return std::string(1, (char)0xFD) + lew((unsigned)value);
}

std::string v2Loop(int param, int distance) {
	// The mask lets a negative distance through as two's complement: -4 is stored as FC FF.
	return std::string{(char)0xFE, (char)param} + lew((unsigned)(distance & 0xFFFF));
}

std::string v2Set(int param, int value) {
	return std::string{(char)0xFF, (char)param} + lew((unsigned)(value & 0xFFFF));
}

int v1DeviceOffset(const std::string &speakerStream, bool pcjr) {
	if (!pcjr)
		return speakerStream.empty() ? 0 : 8;
	// The speaker part takes 4 bytes before its stream, so a 10-byte stream puts the PCjr part at
	// 22.
	return 8 + (speakerStream.empty() ? 0 : 4 + (int)speakerStream.size());
}

std::string v1Sound(int priority, bool restartable, const std::string &speakerStream, const std::string &pcjrStream) {
	const char prio = (char)((priority & 0x7F) | (restartable ? 0x80 : 0));
	std::string body;
	if (!speakerStream.empty())
		body += std::string{prio, 0, 0, 0} + speakerStream;
	if (!pcjrStream.empty())
		body += std::string{prio, 0} + pcjrStream;
	// The empty PCjr stream is tested here because v1DeviceOffset sees only the speaker stream and
	// would still return a position.
	const unsigned pcjrAt = pcjrStream.empty() ? 0 : (unsigned)v1DeviceOffset(speakerStream, true);
	const unsigned speakerAt = (unsigned)v1DeviceOffset(speakerStream, false);
	// The PCjr offset comes before the speaker offset, although the speaker data comes first in
	// the body.
	std::string out = lew((unsigned)(8 + body.size())) + std::string(2, '\0') + lew(pcjrAt) + lew(speakerAt) + body;
	return out;
}

// ---- NES ----

std::string nesEffect(int type, int priority, const std::string &stream) {
	return std::string{0, 0, (char)type, (char)priority} + stream;
}

std::string nesMusic(int priority, const std::vector<int> &instruments, const std::vector<int> &pitches,
                     const std::string &stream) {
	// The count comes from the instruments alone, so pitches must have as many entries for the
	// stream to start where the count implies.
	std::string s{0, 0, 2, (char)priority, (char)instruments.size()};
	for (int i : instruments)
		s += (char)i;
	for (int p : pitches)
		s += (char)p;
	return s + stream;
}

std::string nesRegs(int channel, int r0, int r1, int r2, int r3) {
	// Each channel owns four registers, so channel 2 starts at register 8.
	return std::string{(char)(4 * channel), (char)r0, (char)r1, (char)r2, (char)r3};
}

std::string nesWait(int frames) {
	return std::string{(char)0x80, (char)frames};
}

std::string nesLoop() {
	return std::string(1, (char)0xFE);
}

std::string nesEnd() {
	return std::string(1, (char)0xFF);
}

std::string nesPlay(int note) {
	return std::string(1, (char)note);
}

std::string nesRelease(int noteCount, int instrument) {
	// Releases follow the note numbers and delays start 16 higher, so instrument must stay below
	// 16. With 10 notes, releasing instrument 3 is 13 and a delay of 5 frames is 31.
	return std::string(1, (char)(noteCount + instrument));
}

std::string nesDelay(int noteCount, int frames) {
	return std::string(1, (char)(noteCount + 16 + frames));
}

} // End of namespace ScummTestData
