// OPL2 emulator speed: nine melodic voices and rhythm mode, in seconds of audio per CPU second.
#include "sound/fmopl.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times an OPL2 emulator making blocks of 512 samples at 22050 Hz. Each benchmark creates a chip,
// sets up its voices by register writes, then fills the same buffer over and over; reportRate
// checks the last block and gives the speed.
const int kRate = 22050;
const int kBlock = 512;
// Operator offsets by channel, the carrier three above its modulator: channel 3 uses 8 and 11, so
// its 0x20 registers are 0x28 and 0x2B.
const int kModulator[9] = { 0, 1, 2, 8, 9, 10, 16, 17, 18 };
const int kCarrier[9] = { 3, 4, 5, 11, 12, 13, 19, 20, 21 };

// An FM voice with feedback, vibrato on the carrier and a held sustain.
void setupVoice(FmOplChip *chip, int c) {
	oplWriteRegister(chip, 0x20 + kModulator[c], 0x01);
	oplWriteRegister(chip, 0x20 + kCarrier[c], 0x61);
	oplWriteRegister(chip, 0x40 + kModulator[c], 0x18);
	oplWriteRegister(chip, 0x40 + kCarrier[c], 0x04);
	oplWriteRegister(chip, 0x60 + kModulator[c], 0xF3);
	oplWriteRegister(chip, 0x60 + kCarrier[c], 0xF2);
	oplWriteRegister(chip, 0x80 + kModulator[c], 0x35);
	oplWriteRegister(chip, 0x80 + kCarrier[c], 0x25);
	oplWriteRegister(chip, 0xC0 + c, 0x0A);
}

// fnum has ten bits: the low eight go to 0xA0, the top two share 0xB0 with the block and the
// key-on bit 0x20. For fnum 0x214 and block 4 the bytes are 0x14 and 0x32. A larger fnum would
// spill into the block bits.
void keyNote(FmOplChip *chip, int c, int fnum, int block) {
	oplWriteRegister(chip, 0xA0 + c, fnum & 0xFF);
	oplWriteRegister(chip, 0xB0 + c, 0x20 | (block << 2) | (fnum >> 8));
}

void reportRate(benchmark::State &state, const std::vector<int16> &buffer) {
	Bench::check(state, Bench::countOtherThan(buffer.data(), buffer.size() * 2, 0) > buffer.size(), "the chip made no samples");
	state.counters["audio_s_per_cpu_s"] =
		benchmark::Counter((double)state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_Opl9Voices(benchmark::State &state) {
	FmOplChip *chip = createFmOplChip(kRate);
	oplWriteRegister(chip, 0x01, 0x20);
	// Bit 0x20 is clear, so rhythm mode is off and all nine channels stay melodic.
	oplWriteRegister(chip, 0xBD, 0xC0);
	for (int c = 0; c < 9; c++) {
		setupVoice(chip, c);
		keyNote(chip, c, 0x200 + c * 20, 3 + (c % 3));
	}
	std::vector<int16> buffer(kBlock);
	for (auto _ : state) {
		oplGenerateSamples(chip, buffer.data(), kBlock);
		benchmark::DoNotOptimize(buffer.data());
	}
	reportRate(state, buffer);
	oplDestroy(chip);
}
BENCHMARK(BM_Opl9Voices);

void BM_OplRhythm(benchmark::State &state) {
	FmOplChip *chip = createFmOplChip(kRate);
	oplWriteRegister(chip, 0x01, 0x20);
	for (int c = 0; c < 9; c++) {
		setupVoice(chip, c);
		oplWriteRegister(chip, 0xA0 + c, 0x44);
		// Sets the pitch without key-on. Channels 0 to 5 are keyed below; 6 to 8 keep this pitch
		// for the drums.
		oplWriteRegister(chip, 0xB0 + c, 0x12);
	}
	for (int c = 0; c < 6; c++)
		keyNote(chip, c, 0x200 + c * 20, 4);
	std::vector<int16> buffer(kBlock);
	int beat = 0;
	for (auto _ : state) {
		// Retrigger the five drums every block, as a drum track would.
		oplWriteRegister(chip, 0xBD, 0x20);
		// The write before clears the drum bits, so each one set here is a new key-on. Passes
		// alternate between 0x2B and 0x3F.
		oplWriteRegister(chip, 0xBD, 0x20 | ((beat++ & 1) ? 0x1F : 0x0B));
		oplGenerateSamples(chip, buffer.data(), kBlock);
		benchmark::DoNotOptimize(buffer.data());
	}
	reportRate(state, buffer);
	oplDestroy(chip);
}
BENCHMARK(BM_OplRhythm);

} // End of anonymous namespace
