// The mixer with 16 active channels into 22050 Hz stereo, in seconds of output audio
// per CPU second.
#include "common/system.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"

#include "bench_system.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const int kOutputRate = Bench::kOutputRate;
// Frames per callback, as the back end asks at 22050 Hz.
const int kFrames = 2048;

using Bench::BenchSystem;
using Bench::benchSystem;

// One second of 16-bit samples, played as a looping raw sound.
void playLoop(Audio::Mixer &mixer, int rate, bool stereo, int seed) {
	const uint32 values = rate * (stereo ? 2 : 1);
	int16 *data = (int16 *)malloc(values * 2);
	for (uint32 i = 0; i < values; ++i)
		data[i] = (int16)(((i + seed) * 7919) % 16000 - 8000);
	byte flags = kRaw16Bits | kRawAutoFree | kRawLoop | (stereo ? kRawStereo : 0);
	if (*(const uint16 *)"\x01\x00" == 1)
		flags |= kRawLittleEndian;
	Audio::SoundHandle handle;
	mixer.playRaw(&handle, data, values * 2, rate, flags, -1, 200, (int8)(seed * 13 % 200 - 100));
}

// Runs the audio callback, kFrames frames a time, and reports seconds of audio per CPU
// second.
void runCallbacks(benchmark::State &state, BenchSystem &sys) {
	std::vector<int16> out(kFrames * 2);
	for (auto _ : state) {
		sys.mix((byte *)out.data(), kFrames * 4);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	Bench::check(state, Bench::countOtherThan(out.data(), out.size() * 2, 0) > out.size(), "the mixer made no samples");
	state.counters["audio_s_per_cpu_s"] = benchmark::Counter((double)state.iterations() * kFrames / kOutputRate, benchmark::Counter::kIsRate);
}

// range(0): channels of mono 11025 Hz; range(1): channels of stereo 22050 Hz;
// range(2): channels of stereo 11025 Hz.
void BM_Mix(benchmark::State &state) {
	BenchSystem &sys = benchSystem();
	std::unique_ptr<Audio::Mixer> mixer(new Audio::Mixer());
	int seed = 0;
	for (int i = 0; i < state.range(0); ++i)
		playLoop(*mixer, 11025, false, seed++);
	for (int i = 0; i < state.range(1); ++i)
		playLoop(*mixer, 22050, true, seed++);
	for (int i = 0; i < state.range(2); ++i)
		playLoop(*mixer, 11025, true, seed++);
	runCallbacks(state, sys);
	mixer.reset();
}

BENCHMARK(BM_Mix)
	->ArgNames({ "mono11k", "stereo22k", "stereo11k" })
	->Args({ 8, 8, 0 })
	->Args({ 16, 0, 0 })
	->Args({ 0, 0, 16 })
	->Args({ 0, 16, 0 });

// 16 channels of one other rate, range(0) Hz, mono or stereo by range(1): rates that do
// not double to the output (8000, 22254) take the converter's general path; 44100 Hz
// music takes every second frame.
void BM_MixAtRate(benchmark::State &state) {
	BenchSystem &sys = benchSystem();
	std::unique_ptr<Audio::Mixer> mixer(new Audio::Mixer());
	for (int i = 0; i < 16; ++i)
		playLoop(*mixer, (int)state.range(0), state.range(1) != 0, i);
	runCallbacks(state, sys);
	mixer.reset();
}

BENCHMARK(BM_MixAtRate)
	->ArgNames({ "rate", "stereo" })
	->Args({ 8000, 0 })
	->Args({ 8000, 1 })
	->Args({ 22254, 0 })
	->Args({ 44100, 1 });

} // End of anonymous namespace
