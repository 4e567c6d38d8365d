// Digests of a stretch of play: each picture the platform shows (screen, palette and pointer)
// that differs from the one before, with its time, and every sample the mixer gives; a test
// pins them so that work on an engine's speed keeps what the player sees and hears.
#ifndef TEST_SUPPORT_PLAY_DIGEST_H
#define TEST_SUPPORT_PLAY_DIGEST_H

#include "support/recording_system.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport {

struct PlayDigest {
	static const uint64_t kBasis = 14695981039346656037ULL;
	static uint64_t fold(uint64_t h, uint32_t v) { return (h ^ v) * 1099511628211ULL; }
	static uint64_t ofNumbers(const std::vector<int> &numbers) {
		uint64_t h = kBasis;
		for (int n : numbers)
			h = fold(h, (uint32_t)n);
		return h;
	}

	uint64_t pictures = kBasis, samples = kBasis, last = 0;

	void reset() { *this = PlayDigest(); }
	// Called from the platform's updateScreen.
	void shown(const RecordingSystem &system) {
		uint64_t h = kBasis;
		for (byte b : system.screen)
			h = fold(h, b);
		for (byte b : system.palette)
			h = fold(h, b);
		for (byte b : system.cursor)
			h = fold(h, b);
		h = fold(h, (uint32_t)(system.cursorW << 16 | system.cursorH));
		if (h != last) {
			last = h;
			pictures = fold(fold(pictures, (uint32_t)h ^ (uint32_t)(h >> 32)), system.millis);
		}
	}
	void heard(const int16_t *out, size_t count) {
		for (size_t i = 0; i < count; i++)
			samples = fold(samples, (uint16_t)out[i]);
	}
};

} // End of namespace TestSupport

#endif
