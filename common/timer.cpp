// The timer manager: up to eight procedures run at fixed intervals on the timer thread.
#include "common/timer.h"

#include "common/debug.h"
#include "common/system.h"

#include <atomic>
#include <cassert>
#include <climits>

Common::Timer *g_timer = nullptr;

namespace {

const int kTimerInterval = 10;

// The manager whose callback is installed, read on the timer thread. g_timer belongs to
// the main thread; this one is set before the callback starts and cleared only once the
// platform has stopped it.
std::atomic<Common::Timer *> s_handlerTimer(nullptr);

int timer_handler(int interval) {
	Common::Timer *timer = s_handlerTimer.load();
	if (timer)
		return timer->handler(interval);
	return 0;
}

} // End of anonymous namespace

namespace Common {

Timer::Timer(OSystem *system) : _system(system), _thisTime(0), _lastTime(0) {
	g_timer = this;
	for (int i = 0; i < kMaxTimers; i++) {
		_timerSlots[i].procedure = nullptr;
		_timerSlots[i].interval = 0;
		_timerSlots[i].counter = 0;
		_timerSlots[i].refCon = nullptr;
	}
	_thisTime = _system->getMillis();
	s_handlerTimer = this;
	_system->setTimerCallback(timer_handler, kTimerInterval);
}

Timer::~Timer() {
	// The platform returns once no call of the handler is under way any more.
	_system->setTimerCallback(nullptr, 0);
	Timer *self = this;
	s_handlerTimer.compare_exchange_strong(self, nullptr);
	{
		StackLock lock(_mutex);
		for (int i = 0; i < kMaxTimers; i++) {
			_timerSlots[i].procedure = nullptr;
			_timerSlots[i].interval = 0;
			_timerSlots[i].counter = 0;
		}
	}
	if (g_timer == this)
		g_timer = nullptr;
}

int Timer::handler(int t) {
	StackLock lock(_mutex);

	_lastTime = _thisTime;
	_thisTime = _system->getMillis();
	const int64 elapsed = 1000 * (int64)(uint32)(_thisTime - _lastTime);

	for (int l = 0; l < kMaxTimers; l++) {
		if (!_timerSlots[l].procedure || _timerSlots[l].interval <= 0)
			continue;
		// A callback that comes very late makes the counter very negative; keep it in
		// range (the procedure still catches up call by call).
		int64 counter = (int64)_timerSlots[l].counter - elapsed;
		_timerSlots[l].counter = counter < INT32_MIN ? INT32_MIN : (int32)counter;
		while (_timerSlots[l].counter <= 0) {
			assert(_timerSlots[l].procedure && _timerSlots[l].interval > 0);
			_timerSlots[l].counter += _timerSlots[l].interval;
			_timerSlots[l].procedure(_timerSlots[l].refCon);
		}
	}
	return t;
}

bool Timer::installTimerProc(TimerProc procedure, int32 interval, void *refCon) {
	assert(interval > 0);
	StackLock lock(_mutex);

	for (int l = 0; l < kMaxTimers; l++) {
		if (!_timerSlots[l].procedure) {
			_timerSlots[l].procedure = procedure;
			_timerSlots[l].interval = interval;
			_timerSlots[l].counter = interval;
			_timerSlots[l].refCon = refCon;
			return true;
		}
	}

	warning("Couldn't find free timer slot!");
	return false;
}

void Timer::removeTimerProc(TimerProc procedure) {
	StackLock lock(_mutex);

	for (int l = 0; l < kMaxTimers; l++) {
		if (_timerSlots[l].procedure == procedure) {
			_timerSlots[l].procedure = nullptr;
			_timerSlots[l].interval = 0;
			_timerSlots[l].counter = 1;
			_timerSlots[l].refCon = nullptr;
		}
	}
}

} // End of namespace Common
