// Rate converters: copy and linear conversion, mono and stereo, in seconds of output
// audio per CPU second.
#include "sound/audiostream.h"
#include "sound/rate.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Frames per flow call, as an audio callback of about 93 ms at 22050 Hz asks.
const int kFrames = 2048;

// An endless source: one second of 16-bit samples in host order, looped.
std::vector<byte> &sourceData(bool stereo) {
	static std::vector<byte> data[2];
	std::vector<byte> &d = data[stereo];
	if (d.empty()) {
		d.resize(65536 * 2 * (stereo ? 2 : 1));
		int16 *v = (int16 *)d.data();
		for (size_t i = 0; i < d.size() / 2; ++i)
			v[i] = (int16)((i * 7919) % 40000 - 20000);
	}
	return d;
}

AudioStream *loopingSource(int rate, bool stereo) {
	std::vector<byte> &d = sourceData(stereo);
	byte flags = kRaw16Bits | (stereo ? kRawStereo : 0);
	if (*(const uint16 *)"\x01\x00" == 1)
		flags |= kRawLittleEndian;
	return makeRawMemoryStream(rate, flags, d.data(), (uint32)d.size(), 0, (uint32)d.size());
}

void BM_RateConverter(benchmark::State &state) {
	const int inRate = (int)state.range(0);
	const int outRate = (int)state.range(1);
	const bool stereo = state.range(2) != 0;
	std::unique_ptr<AudioStream> input(loopingSource(inRate, stereo));
	std::unique_ptr<Audio::RateConverter> conv(Audio::makeRateConverter(inRate, outRate, stereo));
	std::vector<int16> out(kFrames * 2);
	for (auto _ : state) {
		conv->flow(*input, out.data(), kFrames, 256, 200);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	Bench::check(state, Bench::countOtherThan(out.data(), out.size() * 2, 0) > out.size(), "the converter made no samples");
	state.counters["audio_s_per_cpu_s"] = benchmark::Counter((double)state.iterations() * kFrames / outRate, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RateConverter)
	->ArgNames({ "in", "out", "stereo" })
	->Args({ 22050, 22050, 0 })
	->Args({ 22050, 22050, 1 })
	->Args({ 11025, 22050, 0 })
	->Args({ 11025, 22050, 1 })
	->Args({ 22050, 44100, 0 })
	->Args({ 22050, 44100, 1 })
	->Args({ 8000, 22050, 0 })
	->Args({ 8000, 22050, 1 });

} // End of anonymous namespace
