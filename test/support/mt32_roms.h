// Synthetic MT-32 ROM images built from the layouts the emulator recognises.
#ifndef TEST_SUPPORT_MT32_ROMS_H
#define TEST_SUPPORT_MT32_ROMS_H

#include "sound/softsynth/mt32/synth.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace MT32Test {

typedef std::vector<uint8> Bytes;

// Timbres of the synthetic banks, by bank A/B entry (programs 0-7 pick them).
enum TimbreKind {
	kSaw1 = 0,        // one sawtooth partial, sustained
	kPulse4 = 1,      // four pulse partials (two added pairs), sustained
	kPcmLoop = 2,     // one PCM partial on looping wave 0
	kPcmOnce = 3,     // one PCM partial on non-looping wave 1
	kRingNoise = 4,   // ring structure with only its first partial: rings with noise
	kNoSustain = 5,   // one sawtooth partial, no sustain, short envelope
	kTimbreKinds = 6
};

// The PCM test wave: a sine near the waves' tuning.
inline int16 pcmTestSample(uint32 n) {
	return (int16)(16000.0 * sin(2.0 * 3.14159265358979323846 * n * 262.8 / 32000.0));
}

// The 16-bit ROM word (first byte high) that decodes to about the wanted sample.
inline uint16 encodePCMSample(int16 wanted) {
	static const int kOrder[15] = { 0, 9, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15 };
	int mag = wanted < 0 ? -(int)wanted : wanted;
	int e = 0x7FFF;
	if (mag > 0) {
		double d = -8000.0 * log((double)mag / 32767.0) / log(8.0);
		e = (int)(d + 0.5);
		if (e < 0)
			e = 0;
		if (e > 0x7FFF)
			e = 0x7FFF;
	}
	e |= 1; // bit 0 of the decoded word is always 0, so e is odd
	uint16 low = (uint16)(~e & 0x7FFF);
	uint16 v = wanted >= 0 ? (uint16)(0x8000 | low) : low;
	uint16 w = 0;
	for (int u = 0; u < 15; u++) {
		if ((v >> (15 - u)) & 1)
			w |= (uint16)(1 << (15 - kOrder[u]));
	}
	return w;
}

inline void putLE16(Bytes &rom, uint32 pos, uint32 v) {
	rom[pos] = (uint8)v;
	rom[pos + 1] = (uint8)(v >> 8);
}

// One 58-byte partial block with plain, audible settings.
inline void makePartial(uint8 *p, int waveform, int pcmWave) {
	static const uint8 kBase[58] = {
		36, 50, 11, 1, 0, 0, 50, 7,                       // WG: coarse C, keyfollow 1.0, bender on
		0, 0, 0, 0, 0, 0, 0, 50, 50, 50, 50, 50,          // pitch envelope: depth 0
		50, 0, 50,                                        // LFO
		80, 5, 11, 64, 7, 50, 50, 0, 0,                   // TVF
		10, 10, 10, 10, 20, 100, 100, 100, 100,
		100, 50, 64, 12, 64, 12, 0, 0,                    // TVA: level 100, no bias
		5, 5, 5, 5, 20, 100, 100, 100, 100
	};
	memcpy(p, kBase, 58);
	p[4] = (uint8)waveform;
	p[5] = (uint8)pcmWave;
}

inline void makeTimbre(uint8 *t, TimbreKind kind) {
	static const char *const kNames[kTimbreKinds] = {
		"SAW 1     ", "PULSE 4   ", "PCM LOOP  ", "PCM ONCE  ", "RING NOISE", "NOSUSTAIN "
	};
	memset(t, 0, 246);
	memcpy(t, kNames[kind], 10);
	uint8 structure = 0, mute = 1, noSustain = 0;
	int waveform = 1, pcmWave = 0;
	switch (kind) {
	case kSaw1:
		break;
	case kPulse4:
		mute = 0x0F;
		waveform = 0;
		break;
	case kPcmLoop:
		structure = 2;
		pcmWave = 0;
		break;
	case kPcmOnce:
		structure = 2;
		pcmWave = 1;
		break;
	case kRingNoise:
		structure = 9;
		break;
	case kNoSustain:
		noSustain = 1;
		break;
	default:
		break;
	}
	t[10] = structure;
	t[11] = structure;
	t[12] = mute;
	t[13] = noSustain;
	for (int p = 0; p < 4; p++)
		makePartial(t + 14 + p * 58, waveform, pcmWave);
}

// A rhythm timbre: 14 common bytes and one partial block.
inline void makeRhythmTimbre(uint8 *t, int n) {
	char name[16];
	snprintf(name, sizeof(name), "DRUM %02d   ", n % 100);
	memcpy(t, name, 10);
	t[10] = 2;  // PCM first partial
	t[11] = 0;
	t[12] = 1;
	t[13] = 1;  // drums play out
	makePartial(t + 14, 0, n % 4);
}

enum {
	kRowMT32 = 0,
	kRowMT32Late = 1,
	kRowCM32L = 2
};

// A 65,536-byte control ROM with the identification and maps of a layout row.
inline Bytes makeControlROM(int row = kRowMT32) {
	Bytes rom(65536, 0);
	const MT32Emu::ControlROMMap maps[3] = {
		{ 0x4010, " ver1.07 10 Oct, 87 ", 0x3000, 128, 0x8000, 0x0000, 0xC000, 0x4000, 0x3200, 30, 0x73FE, 85, 0x57B1, 0x57BA, 0x57CC },
		{ 0x4010, "verX.XX  30 Sep, 88 ", 0x3000, 128, 0x8000, 0x0000, 0xC000, 0x4000, 0x3200, 30, 0x741C, 85, 0x57E5, 0x57EE, 0x5800 },
		{ 0x2205, "CM32/LAPC1.02 891205", 0x8100, 256, 0x8000, 0x8000, 0x8080, 0x8000, 0x8500, 64, 0x8580, 85, 0x4F93, 0x4F9C, 0x4FAE }
	};
	const MT32Emu::ControlROMMap &m = maps[row];
	memcpy(&rom[m.idPos + 1], m.idText, 20);

	// Waves: 2048 samples each, looping, tuned near C4; wave 1 plays once, wave 2 is longer.
	for (uint32 i = 0; i < m.pcmCount; i++) {
		uint8 *b = &rom[m.pcmTable + i * 4];
		b[0] = (uint8)i;
		b[1] = i == 1 ? 0x00 : (i == 2 ? 0x90 : 0x80);
		b[2] = 0x00;
		b[3] = 0x50;
	}

	// The timbres themselves sit where both banks reach them.
	uint32 timbreBase = row == kRowCM32L ? 0x0100 : 0x9000;
	for (int k = 0; k < kTimbreKinds; k++)
		makeTimbre(&rom[timbreBase + k * 246], (TimbreKind)k);
	for (int i = 0; i < 64; i++) {
		uint32 addr = timbreBase + (i % kTimbreKinds) * 246;
		putLE16(rom, m.timbreAMap + i * 2, (addr - m.timbreAOffset) & 0xFFFF);
		putLE16(rom, m.timbreBMap + i * 2, (addr - m.timbreBOffset) & 0xFFFF);
	}

	uint32 rhythmBase = row == kRowCM32L ? 0x1000 : 0x6000;
	for (int k = 0; k < m.timbreRCount; k++) {
		uint32 addr = rhythmBase + k * 72;
		makeRhythmTimbre(&rom[addr], k);
		putLE16(rom, m.timbreRMap + k * 2, addr);
	}
	for (int d = 0; d < 85; d++) {
		uint8 *r = &rom[m.rhythmSettings + d * 4];
		r[0] = d == 1 ? 127 : (uint8)(64 + d % m.timbreRCount);
		r[1] = 100;
		r[2] = 7;
		r[3] = 1;
	}

	static const uint8 kReserve[9] = { 3, 10, 6, 4, 3, 0, 0, 0, 6 };
	memcpy(&rom[m.reserveSettings], kReserve, 9);
	for (int i = 0; i < 8; i++) {
		rom[m.panSettings + i] = 7;
		rom[m.programSettings + i] = (uint8)i;
	}
	return rom;
}

// A PCM ROM of the given number of samples (bytes = 2 x samples) holding the test sine.
inline Bytes makePCMROM(uint32 samples = 262144) {
	Bytes rom(samples * 2);
	for (uint32 n = 0; n < samples; n++) {
		uint16 w = encodePCMSample(pcmTestSample(n));
		rom[n * 2] = (uint8)(w >> 8);
		rom[n * 2 + 1] = (uint8)w;
	}
	return rom;
}

// The two images every healthy test opens with, built once.
inline const Bytes &standardControlROM() {
	static const Bytes rom = makeControlROM(kRowMT32);
	return rom;
}

inline const Bytes &standardPCMROM() {
	static const Bytes rom = makePCMROM();
	return rom;
}

} // End of namespace MT32Test

#endif
