// Integer reads in both byte orders from a memory stream and from a file.
#include "common/file.h"
#include "common/stream.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each benchmark rewinds its stream and reads all of it once per iteration through readAll(), then
// checks the last sum and the end position. The yardstick runs on the same stream after the timed
// loop, so its time stays out of the result. Both sources hold the bytes of testData(), which the
// scratch file writes to disk when first asked for. The size is a multiple of 4, so either integer
// width ends exactly at kDataSize.
const uint32 kDataSize = 64 * 1024;

std::vector<byte> &testData() {
	static std::vector<byte> data;
	if (data.empty()) {
		data.resize(kDataSize);
		for (uint32 i = 0; i < kDataSize; i++)
			data[i] = (byte)(i * 7 + 3);
	}
	return data;
}

// The same bytes on disk, written once and removed at exit.
class ScratchFile {
public:
	ScratchFile() {
		char pattern[] = "/tmp/pellmar-bench-XXXXXX";
		// mkdtemp fills in the X's in place, so the pattern has to be a writable array. On failure
		// _dir stays empty and the destructor removes nothing.
		if (!mkdtemp(pattern))
			return;
		_dir = pattern;
		FILE *f = fopen((_dir + "/data.bin").c_str(), "wb");
		if (f) {
			fwrite(testData().data(), 1, testData().size(), f);
			fclose(f);
		}
	}
	~ScratchFile() {
		if (!_dir.empty()) {
			// The file goes first, since rmdir only removes an empty folder.
			unlink((_dir + "/data.bin").c_str());
			rmdir(_dir.c_str());
		}
	}
	const std::string &dir() const { return _dir; }

private:
	std::string _dir;
};

ScratchFile &scratch() {
	static ScratchFile file;
	return file;
}

// The 16-bit kinds must stay before the 32-bit ones: the width is chosen by kind <= kU16BE.
enum Kind { kU16LE, kU16BE, kU32LE, kU32BE };

// Reads the whole stream as integers of one kind.
uint32 readAll(Common::SeekableReadStream &s, Kind kind) {
	uint32 sum = 0;
	// 65536 bytes make 32768 reads of 16 bits or 16384 of 32 bits.
	const uint32 count = kDataSize / (kind <= kU16BE ? 2 : 4);
	for (uint32 i = 0; i < count; i++) {
		switch (kind) {
		case kU16LE: sum += s.readUint16LE(); break;
		case kU16BE: sum += s.readUint16BE(); break;
		case kU32LE: sum += s.readUint32LE(); break;
		case kU32BE: sum += s.readUint32BE(); break;
		}
	}
	return sum;
}

// The same integers put together from one-byte read() calls, as the integer readers
// once did: the yardstick (best of a few passes, in ns).
double byteChainNanos(Common::SeekableReadStream &s, Kind kind) {
	const uint32 width = kind <= kU16BE ? 2 : 4;
	double best = 1e30;
	for (int pass = 0; pass < 20; pass++) {
		s.seek(0);
		uint32 sum = 0;
		auto start = std::chrono::steady_clock::now();
		for (uint32 i = 0; i < kDataSize / width; i++) {
			uint32 v = 0;
			for (uint32 k = 0; k < width; k++) {
				byte b = 0;
				s.read(&b, 1);
				// Joined high byte first whatever the kind, so the first bytes 3 and 10 give 778;
				// only the width of the kind matters here, as the sum just keeps the reads from
				// being optimized away.
				v = (v << 8) | b;
			}
			sum += v;
		}
		benchmark::DoNotOptimize(sum);
		best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
	}
	return best;
}

// x_byte_chain: how many times faster than the yardstick.
void reportChainRatio(benchmark::State &state, Common::SeekableReadStream &s, Kind kind) {
	const double chain = byteChainNanos(s, kind);
	state.counters["byte_chain_ns"] = chain;
	// The library multiplies this by the iterations and divides by the elapsed time, which leaves
	// chain time over time per iteration: 600000 ns against 150 us shows as 4.
	state.counters["x_byte_chain"] = benchmark::Counter(chain * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MemoryStreamInts(benchmark::State &state, Kind kind) {
	Common::MemoryReadStream s(testData().data(), kDataSize);
	uint32 sum = 0;
	for (auto _ : state) {
		s.seek(0);
		sum = readAll(s, kind);
		benchmark::DoNotOptimize(sum);
	}
	// Must come before the yardstick, which moves the stream.
	Bench::check(state, sum != 0 && s.pos() == kDataSize, "the stream was not read");
	state.SetBytesProcessed((int64_t)state.iterations() * kDataSize);
	reportChainRatio(state, s, kind);
}
BENCHMARK_CAPTURE(BM_MemoryStreamInts, u16le, kU16LE);
BENCHMARK_CAPTURE(BM_MemoryStreamInts, u16be, kU16BE);
BENCHMARK_CAPTURE(BM_MemoryStreamInts, u32le, kU32LE);
BENCHMARK_CAPTURE(BM_MemoryStreamInts, u32be, kU32BE);

void BM_FileStreamInts(benchmark::State &state, Kind kind) {
	Common::File f;
	// The first call of scratch() writes the file here, outside the timed loop.
	if (!f.open("data.bin", Common::File::kFileReadMode, scratch().dir().c_str())) {
		state.SkipWithError("cannot open the scratch file");
		return;
	}
	uint32 sum = 0;
	for (auto _ : state) {
		f.seek(0);
		sum = readAll(f, kind);
		benchmark::DoNotOptimize(sum);
	}
	Bench::check(state, sum != 0 && f.pos() == kDataSize, "the file was not read");
	state.SetBytesProcessed((int64_t)state.iterations() * kDataSize);
	reportChainRatio(state, f, kind);
}
BENCHMARK_CAPTURE(BM_FileStreamInts, u16le, kU16LE);
BENCHMARK_CAPTURE(BM_FileStreamInts, u16be, kU16BE);
BENCHMARK_CAPTURE(BM_FileStreamInts, u32le, kU32LE);
BENCHMARK_CAPTURE(BM_FileStreamInts, u32be, kU32BE);

} // End of anonymous namespace
