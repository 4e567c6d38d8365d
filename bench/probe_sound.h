// What the main-loop probe hears: how many bytes of the program's audio are not silence.
#ifndef BENCH_PROBE_SOUND_H
#define BENCH_PROBE_SOUND_H

#include <cstdint>
#include <cstring>

namespace Probe {

// How many of n bytes differ from silence (128 for unsigned 8-bit audio, 0 for the signed
// formats), eight at a time: each byte's top bit is set where it differs, and the multiply
// adds those eight bits up in the word's top byte.
inline long loudBytes(const unsigned char *stream, int n, unsigned char silence) {
	const uint64_t ones = 0x0101010101010101ull, low7 = 0x7F7F7F7F7F7F7F7Full, top = 0x8080808080808080ull;
	const uint64_t quiet = silence * ones;
	long loud = 0;
	int i = 0;
	for (; i + 8 <= n; i += 8) {
		uint64_t word;
		memcpy(&word, stream + i, 8);
		const uint64_t differ = word ^ quiet;
		const uint64_t tops = (differ | ((differ & low7) + low7)) & top;
		loud += (long)(((tops >> 7) * ones) >> 56);
	}
	for (; i < n; ++i)
		loud += stream[i] != silence;
	return loud;
}

} // End of namespace Probe

#endif
