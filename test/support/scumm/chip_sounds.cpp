// SCUMM test data: PC-speaker, PCjr, NES and Amiga sound resources.
#include "support/scumm/chip_sounds.h"

namespace ScummTestData {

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
	return headerLen + 2 + 16;
}

int v2ScriptOffset(int headerLen, const V2Scripts &scripts, bool pcjr, int channel) {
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
	out[0] = (char)(out.size() & 0xFF);
	out[1] = (char)(out.size() >> 8);
	return out;
}

std::string v2Note(int dest, int lengthIndex, int note, bool last) {
	return std::string{(char)(((dest & 3) << 5) | (lengthIndex & 0x1F)), (char)((note & 0x7F) | (last ? 0x80 : 0))};
}

std::string v2NextNote(int dest, int lengthIndex, int note, bool last) {
	return v2Note(dest, lengthIndex, note, last);
}

std::string v2LongNote(int dest, int ticks, int note) {
	return std::string{(char)(0x80 | ((dest & 3) << 5) | ((ticks >> 8) & 7)), (char)(ticks & 0xFF), (char)(note & 0x7F)};
}

std::string v2LongRest(int ticks) {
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
	return std::string{(char)0xFE, (char)param} + lew((unsigned)(distance & 0xFFFF));
}

std::string v2Set(int param, int value) {
	return std::string{(char)0xFF, (char)param} + lew((unsigned)(value & 0xFFFF));
}

int v1DeviceOffset(const std::string &speakerStream, bool pcjr) {
	if (!pcjr)
		return speakerStream.empty() ? 0 : 8;
	return 8 + (speakerStream.empty() ? 0 : 4 + (int)speakerStream.size());
}

std::string v1Sound(int priority, bool restartable, const std::string &speakerStream, const std::string &pcjrStream) {
	const char prio = (char)((priority & 0x7F) | (restartable ? 0x80 : 0));
	std::string body;
	if (!speakerStream.empty())
		body += std::string{prio, 0, 0, 0} + speakerStream;
	if (!pcjrStream.empty())
		body += std::string{prio, 0} + pcjrStream;
	const unsigned pcjrAt = pcjrStream.empty() ? 0 : (unsigned)v1DeviceOffset(speakerStream, true);
	const unsigned speakerAt = (unsigned)v1DeviceOffset(speakerStream, false);
	std::string out = lew((unsigned)(8 + body.size())) + std::string(2, '\0') + lew(pcjrAt) + lew(speakerAt) + body;
	return out;
}

// ---- NES ----

std::string nesEffect(int type, int priority, const std::string &stream) {
	return std::string{0, 0, (char)type, (char)priority} + stream;
}

std::string nesMusic(int priority, const std::vector<int> &instruments, const std::vector<int> &pitches,
                     const std::string &stream) {
	std::string s{0, 0, 2, (char)priority, (char)instruments.size()};
	for (int i : instruments)
		s += (char)i;
	for (int p : pitches)
		s += (char)p;
	return s + stream;
}

std::string nesRegs(int channel, int r0, int r1, int r2, int r3) {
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
	return std::string(1, (char)(noteCount + instrument));
}

std::string nesDelay(int noteCount, int frames) {
	return std::string(1, (char)(noteCount + 16 + frames));
}

// ---- Amiga ----

namespace chip_sounds_crc {

const uint32_t *table() {
	static uint32_t t[256];
	static bool made = false;
	if (!made) {
		for (uint32_t i = 0; i < 256; i++) {
			uint32_t c = i;
			for (int k = 0; k < 8; k++)
				c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
			t[i] = c;
		}
		made = true;
	}
	return t;
}

// The register after the bytes, before the final complement.
uint32_t state(const std::string &bytes, uint32_t crc = 0xFFFFFFFFu) {
	const uint32_t *t = table();
	for (unsigned char b : bytes)
		crc = t[(crc ^ b) & 0xFF] ^ (crc >> 8);
	return crc;
}

} // End of namespace chip_sounds_crc

uint32_t crc32Of(const std::string &bytes) {
	return chip_sounds_crc::state(bytes) ^ 0xFFFFFFFFu;
}

std::string v2aSound(uint32_t crc, size_t size, const std::vector<std::pair<size_t, std::string>> &patches) {
	std::string s = squareWave(size, 32, 90);
	for (const auto &p : patches)
		s.replace(p.first, p.second.size(), p.second);
	s[0] = (char)(size & 0xFF);
	s[1] = (char)((size >> 8) & 0xFF);
	s.replace(8, 2, bew((unsigned)(size - 10)));
	// Run the register backwards from the wanted one through four unknown bytes: each step's
	// table entry is the one whose top byte matches.
	const uint32_t *t = chip_sounds_crc::table();
	uint32_t x = crc ^ 0xFFFFFFFFu;
	for (int i = 0; i < 4; i++) {
		uint32_t j = 0;
		while ((t[j] >> 24) != (x >> 24))
			j++;
		x = ((x ^ t[j]) << 8) | j;
	}
	const uint32_t before = chip_sounds_crc::state(s.substr(10, size - 14));
	const uint32_t patch = x ^ before;
	for (int i = 0; i < 4; i++)
		s[size - 4 + i] = (char)((patch >> (8 * i)) & 0xFF);
	return s;
}

const std::vector<uint32_t> &v2aKnownCrcs() {
	static const std::vector<uint32_t> crcs = {
	0x8FAB08C4, 0xB673160A, 0x4DB1D0B2, 0x754D75EF, 0x6E3454AF, 0x92F0BBB6, 0xE1B13982, 0x288B16CF,
	0xA7565268, 0x7D419BFC, 0x1B52280C, 0x38D4A810, 0x09F98FC2, 0x90440A65, 0x985C76EF, 0x76156137,
	0x5D95F88C, 0x92D704EA, 0x92F5513C, 0xCC2F3B5A, 0x153207D3, 0xC4F370CE, 0x928C4BAC, 0x62D5B11F,
	0x3AB22CB5, 0x2D70BBE9, 0xFA4C1B1C, 0x19D50D67, 0x3E6FBE15, 0x5305753C, 0x28895106, 0xB641ACF6,
	0xE1A91583, 0x64816ED5, 0x639D72C2, 0xE8826D92, 0xEDFF3D41, 0x15606D06, 0x753EAFE3, 0xB1AB065C,
	0x091F5D9C, 0x8E2C8AB3, 0x3792071F, 0xF192EDE9, 0xC43B0245, 0xCEB51670, 0x10347B51, 0x9D2FADC0,
	0xFAD2C676, 0x01508B48, 0x9C18DC46, 0xF98F7EAC, 0xC925FBEF, 0xCAB35257, 0xA31FE4FD, 0x0A1AE0F5,
	0xD01A66CB, 0x5497B912, 0x2B50362F, 0x7BFB6E72, 0xB803A792, 0x7AB82E39, 0x28057CEC, 0x1180A2FC,
	0x12616755, 0x642723AA, 0xDEE56848, 0xF9BE27B8, 0xC73487B2, 0x32D8F925, 0x988C83A5, 0x8F1E3B3D,
	0x0A2A7646, 0x6F1FC435, 0x870EFC29, 0xED773699, 0x0BF59774, 0x656FFEDE, 0xFC4D41E5, 0xC0DD2089,
	0x627DFD92, 0x703E05C1, 0xB0F77006, 0x5AE9D6A7, 0xABE0D3B0, 0x788CC749, 0x2E2AB1FA, 0x1304CF20,
	0xAE68ED91, 0xA4F40F97, 0x348F85CE, 0xD473AB86, 0x84A0BA90, 0x92680D9F, 0xABFFDB02, 0x41045447,
	0xC8EEBD34, 0x42F9469F, 0x038BBD78, 0x06FFADC5, 0xCE20ECF0, 0xBDA01BB6, 0x59976529, 0xED1EED02,
	0x5A16C037
	};
	return crcs;
}

std::string v2aNote(int start, int period, int duration, int channel, int instrument) {
	return bew((unsigned)start) + bew((unsigned)period) + bew((unsigned)duration) + std::string(1, '\0') +
	       std::string(1, (char)channel) + bew((unsigned)instrument) + std::string(6, '\0');
}

std::string v2aEndOfList() {
	return v2aNote(0, 0xFFFF, 0, 0, 0);
}

std::string v2aInstrument(int envelope, int loopLen, int attackStart, int loopStart, int attackLen) {
	return bew((unsigned)envelope) + std::string(14, '\0') + bew((unsigned)loopLen) + std::string(2, '\0') +
	       bew((unsigned)attackStart) + bew((unsigned)loopStart) + bew((unsigned)attackLen) + std::string(6, '\0');
}

std::string v2aEnvelope(const std::vector<int> &volumes) {
	std::string s;
	for (int i = 0; i < 256; i++)
		s += bew((unsigned)volumes[i < (int)volumes.size() ? i : volumes.size() - 1] & 0xFF);
	return s;
}

std::string squareWave(size_t len, int period, int a) {
	std::string s(len, '\0');
	for (size_t i = 0; i < len; i++)
		s[i] = (char)((int)(i % period) < period / 2 ? a : -a);
	return s;
}

std::string v3aInstruments(bool loom, int count, const std::string &attack, const std::string &loop,
                           const std::vector<int> &octaves, int pitchAdjust) {
	const size_t per = 60 + (loom ? 4 : 2);
	const unsigned attackAt = (unsigned)(4 + count * per), loopAt = attackAt + (unsigned)attack.size();
	std::string s(4, '\0');
	for (int i = 0; i < count; i++) {
		for (int r = 0; r < 6; r++)
			s += bew(attackAt) + bew((unsigned)attack.size()) + bew(loopAt) + bew((unsigned)loop.size()) +
			     bew((unsigned)octaves[r]);
		s += loom ? std::string(2, '\0') + bew((unsigned)(pitchAdjust & 0xFFFF)) : std::string(2, '\0');
	}
	return s + attack + loop;
}

std::string v3aEffect(const std::string &sample, int period, int volume, bool loop) {
	std::string h(28, '\0');
	h.replace(8, 2, bew(28));
	h.replace(10, 2, bew(28));
	h.replace(12, 2, bew((unsigned)sample.size()));
	h.replace(14, 2, bew((unsigned)sample.size()));
	h.replace(16, 2, bew(loop ? 1 : 0));
	h.replace(20, 2, bew((unsigned)period));
	h[24] = (char)volume;
	return h + sample;
}

std::string v3aSong(const std::string &events) {
	std::string h(28, '\0');
	h[26] = 1;
	return h + events;
}

std::string v3aNote(int instrument, int pitch, int volume, int duration) {
	return std::string{(char)(0x80 | (instrument & 15)), (char)pitch, (char)volume, (char)duration};
}

std::string v3aEnd() {
	return std::string(1, (char)0xFF);
}

std::string v3aRepeat() {
	return std::string(1, (char)0xFB);
}

} // End of namespace ScummTestData
