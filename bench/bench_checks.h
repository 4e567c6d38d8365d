// What the benchmarks check after their loops, so that one which measured nothing fails
// instead of reporting a time: bytes that changed, pixels drawn, samples made.
#ifndef BENCH_BENCH_CHECKS_H
#define BENCH_BENCH_CHECKS_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace Bench {

// How many of n bytes at p differ from value.
inline size_t countOtherThan(const void *p, size_t n, unsigned char value) {
	const unsigned char *b = (const unsigned char *)p;
	size_t count = 0;
	for (size_t i = 0; i < n; ++i)
		count += b[i] != value;
	return count;
}

// How many of n bytes differ between a and b.
inline size_t countChanged(const void *a, const void *b, size_t n) {
	const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
	size_t count = 0;
	for (size_t i = 0; i < n; ++i)
		count += x[i] != y[i];
	return count;
}

// Copies of n bytes at p, to see later what a loop changed.
inline std::vector<unsigned char> snapshot(const void *p, size_t n) {
	const unsigned char *b = (const unsigned char *)p;
	return std::vector<unsigned char>(b, b + n);
}

// A yardstick's copy that no compiler may drop or fold: both buffers escape around it, so
// the copy must be made each time (with only a clobber of memory, clang dropped copies out
// of buffers that never escaped).
inline void escapedCopy(void *to, const void *from, size_t n) {
	benchmark::DoNotOptimize(from);
	memcpy(to, from, n);
	benchmark::DoNotOptimize(to);
	benchmark::ClobberMemory();
}

// Fails the benchmark with why unless done holds; returns done.
inline bool check(benchmark::State &state, bool done, const char *why) {
	if (!done)
		state.SkipWithError(why);
	return done;
}

} // End of namespace Bench

#endif
