// Bundle block codecs and the 12-bit unpacker, in seconds of sound per CPU second: each block
// is 8192 bytes of 16-bit mono at 22050 Hz (the counter "sound_s_per_s"; target 500).
#include "scumm/imuse_digi/dimuse_codecs.h"
#include "support/scumm/digital.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace scumm_digi_codec_bench {

// Seconds of 22050 Hz 16-bit mono sound in one decoded block.
const double kBlockSeconds = 8192.0 / (2 * 22050);

std::string musicLike() {
	const std::vector<int16_t> wave = ScummTestData::squareWaveSamples(4096, 50, 7000);
	std::string s = ScummTestData::be16Samples(wave);
	for (size_t i = 0; i < s.size(); i += 7)
		s[i] = (char)(s[i] ^ (i & 3));
	return s;
}

void report(benchmark::State &state, double secondsPerItem) {
	state.counters["sound_s_per_s"] = benchmark::Counter(secondsPerItem * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_BlockCodec(benchmark::State &state) {
	const int codec = (int)state.range(0);
	std::string unused;
	std::string block;
	if (codec == 13 || codec == 15)
		block = ScummTestData::adpcmEncode(ScummTestData::squareWaveSamples(4096, 50, 7000), codec == 15 ? 2 : 1, &unused);
	else
		block = ScummTestData::encodeBlock(codec, musicLike(), &unused);
	std::vector<byte> in(block.begin(), block.end());
	in.push_back(0);
	std::vector<byte> out(Scumm::BundleCodecs::kBlockSize);
	Scumm::BundleCodecs::initializeImcTables();
	int32 made = 0;
	for (auto _ : state) {
		made = Scumm::BundleCodecs::decompressCodec(codec, in.data(), out.data(), (int32)block.size());
		benchmark::DoNotOptimize(made);
		benchmark::ClobberMemory();
	}
	Bench::check(state, made > 0 && Bench::countOtherThan(out.data(), (size_t)made, 0) > 0, "the block was not decoded");
	report(state, kBlockSeconds);
}
BENCHMARK(BM_BlockCodec)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(10)->Arg(11)->Arg(12)->Arg(13)->Arg(15);

void BM_Unpack12Bit(benchmark::State &state) {
	// One tenth of a second of 22050 Hz mono: what the mixing step unpacks per tick.
	const std::string packed = ScummTestData::pack12(ScummTestData::squareWaveSamples(2206, 50, 7000));
	int32 made = 0;
	for (auto _ : state) {
		byte *out = nullptr;
		made = Scumm::BundleCodecs::unpack12BitSamples((const byte *)packed.data(), &out, (int32)packed.size());
		benchmark::DoNotOptimize(made);
		free(out);
	}
	Bench::check(state, made > 0, "no samples unpacked");
	report(state, 0.1);
}
BENCHMARK(BM_Unpack12Bit);

} // End of namespace scumm_digi_codec_bench
