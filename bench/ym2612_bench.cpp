// The FM Towns driver with all sixteen channels sounding, in seconds of audio per CPU second.
#include "bench_checks.h"
#include "bench_system.h"
#include "sound/mixer.h"
#include "sound/softsynth/ym2612.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kBlock = 512;

// An instrument of the given algorithm with all four operators audible and decaying slowly.
std::vector<byte> instrument(int channel, int algorithm) {
	std::vector<byte> msg(2 + MidiDriver_YM2612::kInstrumentSize, 0);
	msg[0] = 0x7C;
	msg[1] = (byte)channel;
	byte *in = &msg[2];
	for (int k = 0; k < 4; k++) {
		in[8 + k] = (byte)(1 + k);           // multiple
		in[12 + k] = (byte)(k == 3 ? 0 : 20); // total level
		in[16 + k] = 28;                     // attack rate
		in[20 + k] = 4;                      // decay rate
		in[24 + k] = 2;                      // sustain rate
		in[28 + k] = 0x38;                   // sustain level 3, release 8
	}
	in[32] = (byte)(algorithm | (3 << 3));
	return msg;
}

void BM_YM2612AllChannels(benchmark::State &state) {
	Bench::benchSystem();
	Audio::Mixer mixer;
	MidiDriver_YM2612 driver(&mixer);
	driver.open();
	for (int c = 0; c < 16; c++) {
		std::vector<byte> msg = instrument(c, c % 8);
		driver.sendSysEx(msg.data(), (uint16)msg.size());
		driver.send(0x640090 | c | ((48 + c * 2) << 8));
	}
	std::vector<int16> buffer(2 * kBlock);
	int beat = 0;
	for (auto _ : state) {
		// Restrike every channel now and then so the envelopes keep working.
		if ((++beat & 63) == 0) {
			for (int c = 0; c < 16; c++)
				driver.send(0x640090 | c | ((48 + c * 2) << 8));
		}
		driver.readBuffer(buffer.data(), 2 * kBlock);
		benchmark::DoNotOptimize(buffer.data());
	}
	Bench::check(state, Bench::countOtherThan(buffer.data(), buffer.size() * 2, 0) > buffer.size(), "the chip made no samples");
	state.counters["audio_s_per_cpu_s"] =
		benchmark::Counter((double)state.iterations() * kBlock / Bench::kOutputRate, benchmark::Counter::kIsRate);
	driver.close();
}
BENCHMARK(BM_YM2612AllChannels);

} // End of anonymous namespace
