// ADPCM decoding (OKI, IMA mono, IMA stereo) in seconds of audio per CPU second.
#include "common/stream.h"
#include "sound/adpcm.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kRate = 22050;
// Ten seconds of mono codes (2 per byte).
const uint32 kBytes = kRate * 10 / 2;

std::vector<byte> codes() {
	std::vector<byte> d(kBytes);
	uint32 seed = 1;
	for (byte &b : d) {
		seed = seed * 1103515245u + 12345u;
		b = (byte)(seed >> 16);
	}
	return d;
}

void BM_AdpcmDecode(benchmark::State &state) {
	const ADPCMType type = (ADPCMType)state.range(0);
	const int channels = (int)state.range(1);
	const uint32 blockAlign = type == kMsImaAdpcm ? 256 * channels : 0;
	const std::vector<byte> data = codes();
	std::vector<int16> out(4096);
	int64 values = 0;
	for (auto _ : state) {
		Common::MemoryReadStream stream(data.data(), (uint32)data.size());
		ADPCMInputStream adpcm(&stream, (uint32)data.size(), type, channels, blockAlign, kRate);
		int n;
		while ((n = adpcm.readBuffer(out.data(), (int)out.size())) > 0)
			values += n;
		benchmark::DoNotOptimize(out.data());
	}
	Bench::check(state, values > 0 && Bench::countOtherThan(out.data(), out.size() * 2, 0) > 0, "no samples decoded");
	// OKI data is mono whatever the channel count says.
	const int frameValues = type == kMsImaAdpcm ? channels : 1;
	state.counters["audio_s_per_cpu_s"] = benchmark::Counter((double)values / frameValues / kRate, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AdpcmDecode)
	->ArgNames({ "type", "channels" })
	->Args({ kOkiAdpcm, 1 })
	->Args({ kMsImaAdpcm, 1 })
	->Args({ kMsImaAdpcm, 2 });

} // End of anonymous namespace
