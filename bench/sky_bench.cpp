// Beneath a Steel Sky on the real release: RNC unpacking of the largest packed file against a
// plain copy, and one logic cycle plus one frame's drawing against the 50 ms game frame.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/timer.h"
#include "sky/control.h"
#include "sky/logic.h"
#include "sky/rnc_deco.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "common/system.h"

#include "bench_system.h"
#include "../test/support/game_data.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string skyDataDir() {
	return TestSupport::gameDataDir("sky", {"sky.dnr", "sky.dsk", "sky.cpt"});
}

std::vector<byte> readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::vector<byte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The largest RNC stream of the data disk (file 59512 of the CD release), as stored.
struct LargestStream {
	std::vector<byte> packed;
	uint32 unpackedLen = 0;

	LargestStream() {
		const std::string dir = skyDataDir();
		if (dir.empty())
			return;
		const std::vector<byte> dnr = readFile(dir + "sky.dnr");
		std::ifstream dsk(dir + "sky.dsk", std::ios::binary);
		const uint32 n = dnr.size() >= 4 ? (uint32)(dnr[0] | dnr[1] << 8 | dnr[2] << 16 | dnr[3] << 24) : 0;
		uint32 bestSize = 0, bestPos = 0;
		for (uint32 i = 0; i < n && 12 + 8 * (size_t)i <= dnr.size(); i++) {
			const byte *e = &dnr[4 + 8 * i];
			uint32 pos = e[2] | e[3] << 8 | e[4] << 16;
			if (pos & 0x800000)
				pos = (pos & 0x7FFFFF) * 16;
			const uint32 flags = e[5] | e[6] << 8 | e[7] << 16;
			const uint32 size = flags & 0x3FFFFF;
			if (!(flags & 0x800000) && size > bestSize) {
				byte head[26];
				dsk.seekg(pos);
				dsk.read((char *)head, sizeof(head));
				if ((head[0] & 0x80) && !memcmp(head + 22, "RNC", 3)) {
					bestSize = size;
					bestPos = pos;
				}
			}
		}
		if (!bestSize)
			return;
		packed.resize(bestSize - 22);
		dsk.seekg(bestPos + 22);
		dsk.read((char *)packed.data(), (std::streamsize)packed.size());
		unpackedLen = (uint32)packed[4] << 24 | packed[5] << 16 | packed[6] << 8 | packed[7];
	}
};

const LargestStream &largest() {
	static LargestStream stream;
	return stream;
}

// The best time of zlib's inflate of data deflated at the default level, in ms.
double inflateMillis(const std::vector<byte> &data) {
	uLongf packedLen = compressBound((uLong)data.size());
	std::vector<byte> packed(packedLen);
	if (compress(packed.data(), &packedLen, data.data(), (uLong)data.size()) != Z_OK)
		return 0;
	std::vector<byte> out(data.size());
	double best = 1e30;
	for (int i = 0; i < 20; ++i) {
		auto start = std::chrono::steady_clock::now();
		uLongf outLen = (uLongf)out.size();
		uncompress(out.data(), &outLen, packed.data(), packedLen);
		benchmark::DoNotOptimize(out.data());
		auto end = std::chrono::steady_clock::now();
		best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
	}
	return best;
}

void BM_RncUnpackLargestFile(benchmark::State &state) {
	const LargestStream &s = largest();
	if (s.packed.empty()) {
		state.SkipWithError("Beneath a Steel Sky data not found");
		return;
	}
	Sky::RncUnpacker rnc;
	std::vector<byte> out(s.unpackedLen);
	for (auto _ : state) {
		const int32 r = rnc.unpackM1(s.packed.data(), (uint32)s.packed.size(), out.data(), (uint32)out.size());
		benchmark::DoNotOptimize(r);
		if (r != (int32)s.unpackedLen)
			state.SkipWithError("unpacking failed");
	}
	state.SetBytesProcessed((int64_t)state.iterations() * s.unpackedLen);
	// x_inflate: this unpacking's time over zlib's inflate of the same bytes.
	Bench::check(state, Bench::countOtherThan(out.data(), out.size(), 0) > 0, "the file was not unpacked");
	state.counters["inflate_ms"] = inflateMillis(out);
	state.counters["x_inflate"] =
	    benchmark::Counter(inflateMillis(out) * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RncUnpackLargestFile)->Unit(benchmark::kMillisecond);

// The yardstick: copying the same number of bytes.
void BM_PlainCopyOfTheSameSize(benchmark::State &state) {
	const LargestStream &s = largest();
	if (s.packed.empty()) {
		state.SkipWithError("Beneath a Steel Sky data not found");
		return;
	}
	std::vector<byte> in(s.unpackedLen, 1), out(s.unpackedLen);
	for (auto _ : state) {
		Bench::escapedCopy(out.data(), in.data(), out.size());
	}
	Bench::check(state, out == in, "nothing was copied");
	state.SetBytesProcessed((int64_t)state.iterations() * s.unpackedLen);
}
BENCHMARK(BM_PlainCopyOfTheSameSize)->Unit(benchmark::kMillisecond);

// One logic cycle plus one frame's drawing in the game's first room; the frame wait is left
// out. The game frame is 50 ms: the target is at most 1% of it, 500 us.
void BM_LogicCycleAndFrame(benchmark::State &state) {
	const std::string dir = skyDataDir();
	if (dir.empty()) {
		state.SkipWithError("Beneath a Steel Sky data not found");
		return;
	}
	OSystem *system = &Bench::benchSystem();
	Common::Timer timer(system);
	GameDetector detector;
	Common::ConfigManager::instance().set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
	std::unique_ptr<Sky::SkyEngine> engine(new Sky::SkyEngine(&detector, system));
	engine->init(detector);
	engine->logic()->random().setSeed(1);
	// The intro waits for its speech, which this platform never plays: start as a skipped
	// intro does, in the first room from the start-of-game image.
	engine->logic()->startFirstScreen();
	engine->control()->restartFromBeginning();
	for (int i = 0; i < 50; i++)
		engine->runFrame();
	Bench::benchSystem().clearScreen();
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		engine->logic()->runCycle();
		engine->screen()->recreate();
		engine->screen()->drawSprites();
		engine->screen()->flushToScreen(true);
	}
	// Time per iteration as a percentage of the 50 ms frame.
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	state.counters["frame_%"] = seconds / (double)state.iterations() / 0.050 * 100.0;
	// The frame copies the blocks its sprites touched.
	Bench::check(state, Bench::countOtherThan(Bench::benchSystem().screen(), 320 * 200, 0) > 0, "nothing reached the screen");
}
BENCHMARK(BM_LogicCycleAndFrame)->Unit(benchmark::kMicrosecond);

} // End of anonymous namespace
