// A recording platform whose sleeps drive the timer, so an engine runs headless on a
// virtual clock: every 10 ms slept the timer manager ticks, as the platform's timer thread
// would.
#ifndef TEST_SUPPORT_TICKING_SYSTEM_H
#define TEST_SUPPORT_TICKING_SYSTEM_H

#include "support/recording_system.h"

#include <cstdint>
#include <functional>

namespace TestSupport {

class TickingSystem : public RecordingSystem {
public:
	void delayMillis(uint msecs) override {
		for (uint i = 0; i < msecs; i++) {
			millis++;
			if (millis % 10 == 0) {
				fireTimer();
				if (afterTick)
					afterTick();
			}
		}
		slept += msecs;
	}
	// Milliseconds slept in delayMillis.
	uint64_t slept = 0;
	// Called after every timer tick (the sound tests pull the mixer here).
	std::function<void()> afterTick;
};

} // End of namespace TestSupport

#endif
