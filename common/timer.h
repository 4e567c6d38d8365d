// The timer manager: up to eight procedures run at fixed intervals on the timer thread.
#ifndef COMMON_TIMER_H
#define COMMON_TIMER_H

#include "common/mutex.h"
#include "common/types.h"

class OSystem;

namespace Common {

class Timer {
public:
	typedef void (*TimerProc)(void *refCon);

	enum { kMaxTimers = 8 };

	// Installs the platform's 10 ms callback and makes itself g_timer.
	explicit Timer(OSystem *system);
	// Removes the platform callback first, then clears every slot.
	~Timer();

	// interval in microseconds, greater than 0. False (with a warning) when all eight
	// slots are taken. The same procedure may be installed more than once.
	bool installTimerProc(TimerProc procedure, int32 interval, void *refCon);
	// Removes every slot that holds procedure; nothing when none does.
	void removeTimerProc(TimerProc procedure);

	// Runs every due procedure for the time that really passed since the last call;
	// returns interval unchanged.
	int handler(int interval);

private:
	Timer(const Timer &);
	Timer &operator=(const Timer &);

	struct TimerSlot {
		TimerProc procedure; // null: free
		int32 interval;      // microseconds between calls
		int32 counter;       // microseconds left until the next call
		void *refCon;
	};

	OSystem *_system;
	Mutex _mutex;
	uint32 _thisTime;
	uint32 _lastTime;
	TimerSlot _timerSlots[kMaxTimers];
};

} // End of namespace Common

// The timer manager of the process, null when none exists.
extern Common::Timer *g_timer;

#endif
