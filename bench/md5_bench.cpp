// md5_file over a 1 MB file, and md5_add over the same bytes in memory.
#include "common/md5.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times MD5 over one megabyte by two routes: md5_file, which reads a scratch file, and md5_add on
// a buffer in memory. Both leave a 16-byte digest that starts as zeros, so a nonzero byte after
// the loop shows that a digest was written.
const size_t kFileSize = 1 << 20;

// A scratch file made once for the whole run and removed at exit.
class ScratchFile {
public:
	ScratchFile() {
		char pattern[] = "/tmp/pellmar-bench-XXXXXX";
		// mkdtemp fills in the X's in place, so the pattern is a writable array. On failure both
		// strings stay empty and the destructor removes nothing.
		if (!mkdtemp(pattern))
			return;
		_dir = pattern;
		_path = _dir + "/data.bin";
		std::vector<unsigned char> data(kFileSize);
		// The shifted term keeps the 256-byte blocks from being identical: i = 1 gives 131, i =
		// 257 gives 132.
		for (size_t i = 0; i < data.size(); i++)
			data[i] = (unsigned char)(i * 131 + (i >> 8));
		FILE *f = fopen(_path.c_str(), "wb");
		if (f) {
			fwrite(data.data(), 1, data.size(), f);
			fclose(f);
		}
	}
	~ScratchFile() {
		// The file goes first, since rmdir takes only an empty folder.
		if (!_path.empty())
			unlink(_path.c_str());
		if (!_dir.empty())
			rmdir(_dir.c_str());
	}
	const std::string &path() const { return _path; }

private:
	std::string _dir;
	std::string _path;
};

ScratchFile &scratch() {
	static ScratchFile file;
	return file;
}

void BM_Md5File1MB(benchmark::State &state) {
	// The first call makes the file, so that work stays outside the timed loop.
	const std::string &path = scratch().path();
	byte digest[16] = {};
	for (auto _ : state) {
		if (!md5_file(path.c_str(), digest, 0, (uint32)kFileSize)) {
			state.SkipWithError("cannot open the scratch file");
			break;
		}
		benchmark::DoNotOptimize(digest);
	}
	Bench::check(state, Bench::countOtherThan(digest, 16, 0) > 0, "no digest made");
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kFileSize);
}
BENCHMARK(BM_Md5File1MB);

void BM_Md5Memory1MB(benchmark::State &state) {
	std::vector<byte> data(kFileSize, 0x5A);
	byte digest[16] = {};
	for (auto _ : state) {
		Common::MD5Context ctx;
		md5_begin(&ctx);
		md5_add(&ctx, data.data(), (uint32)data.size());
		md5_end(&ctx, digest);
		benchmark::DoNotOptimize(digest);
	}
	Bench::check(state, Bench::countOtherThan(digest, 16, 0) > 0, "no digest made");
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kFileSize);
}
BENCHMARK(BM_Md5Memory1MB);

} // End of anonymous namespace
