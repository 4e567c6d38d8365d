// Kyrandia game timers: the table of 34 polled timers and the functions some of them run.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/screen.h"

namespace Kyra {

namespace {

// Head frames in playing order. The closing -1 sends timerUpdateHeadAnims back to the start, so it
// must stay last.
const int8 kHeadAnimSequence[] = {4, 5, 4, 5, 4, 5, 0, 1, 4, 5, 4, 4, 6, 4, 8, 1, 9, 4, -1};

// A gem is drawn only while its game flag is set. The shape numbers, one for each animation frame,
// are offset by 4 in _shapes.
struct AmuletGem {
	int flag;
	int x, y;
	int shapes[11];
};

// In drawing order.
const AmuletGem kAmuletGems[] = {
	{87, 231, 170, {359, 354, 349, 344, 339, 336, 341, 346, 351, 356, 325}},
	{89, 275, 170, {359, 354, 349, 344, 339, 338, 343, 348, 353, 358, 327}},
	{86, 253, 159, {359, 354, 349, 344, 339, 335, 340, 345, 350, 355, 324}},
	{88, 253, 181, {359, 354, 349, 344, 339, 337, 342, 347, 352, 357, 326}}
};

} // End of anonymous namespace

// Countdowns are in ticks, and -1 keeps a timer from running until one is set. Timers from 5 on
// also serve as walking delays: character 0 reads timer 5, character 1 timer 6.
void KyraEngine::setupTimers() {
	debug(9, "KyraEngine::setupTimers()");
	static const int32 kCountdowns[kNumTimers] = {
		-1, -1, -1, -1, -1, 5, 7, 8, 9, 7, 420, 420, 420, 420, 600, 11, 7200,
		7200, 600, 600, 7200, 18000, 7200, 10800, 10800, 10800, 10800, 10800, 21600, 7200, 10800, -1, 9, 3};
	for (int i = 0; i < kNumTimers; ++i) {
		_timers[i].active = 1;
		_timers[i].countdown = kCountdowns[i];
		_timers[i].nextRun = 0;
		_timers[i].func = nullptr;
	}
	_timers[14].func = &KyraEngine::timerCheckAnimFlag1;
	_timers[15].func = &KyraEngine::timerUpdateHeadAnims;
	_timers[16].func = &KyraEngine::timerSetFlags;
	_timers[18].func = &KyraEngine::timerCheckAnimFlag1;
	_timers[19].func = &KyraEngine::timerRedrawAmulet;
	_timers[31].func = &KyraEngine::timerFadeText;
}

void KyraEngine::updateGameTimers() {
	debug(9, "KyraEngine::updateGameTimers()");
	runGameTimers(true, 0);
}

// Visits the 10 ms steps strictly between the two times: from 1000 to 1030 these are 1010 and
// 1020. The end itself is left to the next live run.
void KyraEngine::replayGameTimers(uint32 from, uint32 to) {
	for (uint32 at = from + 10; at < to; at += 10)
		runGameTimers(false, at);
}

// With live set, due timers run by the clock and at is ignored; otherwise only timers that run no
// function are moved on, as of time at. _timerNextRun lets both ways return early.
void KyraEngine::runGameTimers(bool live, uint32 at) {
	if (!live) {
		// A step slept through runs no function: nothing changes the table or the clock under
		// the loop, so its next run is summed apart (a timer's field could be it, to the
		// compiler).
		if (at < _timerNextRun)
			return;
		uint32 next = _timerNextRun + 99999;
		for (int i = 0; i < kNumTimers; ++i) {
			Timer &t = _timers[i];
			// A due timer with a function is left due, so that the next live run still calls it.
			if (t.active && t.countdown > -1 && at >= t.nextRun && !(i > 4 && t.func))
				t.nextRun = at + t.countdown * _tickLength;
			next = MIN(next, t.nextRun);
		}
		_timerNextRun = next;
		return;
	}
	// A function may take time: the clock is read again after each.
	uint32 now = _system->getMillis();
	if (now < _timerNextRun)
		return;
	_timerNextRun += 99999;
	for (int i = 0; i < kNumTimers; ++i) {
		Timer &t = _timers[i];
		if (t.active && t.countdown > -1 && now >= t.nextRun) {
			// Functions are called from timer 5 on; nextFunctionTimerRun follows the same rule and
			// must change with it.
			if (i > 4 && t.func) {
				(this->*t.func)(i);
				now = _system->getMillis();
			}
			// Counted from the present time, so a timer that is several periods late runs once and
			// does not catch up.
			t.nextRun = now + t.countdown * _tickLength;
		}
		if (t.nextRun < _timerNextRun)
			_timerNextRun = t.nextRun;
	}
}

// May return a time already past when a timer is overdue, and the highest uint32 when none
// qualifies; callers have to allow for both.
uint32 KyraEngine::nextFunctionTimerRun() const {
	uint32 next = ~0u;
	for (int i = 5; i < kNumTimers; ++i) {
		const Timer &t = _timers[i];
		if (t.active && t.countdown > -1 && t.func)
			next = MIN(next, t.nextRun);
	}
	return next;
}

static bool timerInRange(uint8 timer, const char *caller) {
	if (timer < KyraEngine::kNumTimers)
		return true;
	warning("%s: no timer %d", caller, timer);
	return false;
}

// A countdown of -1 stops the timer, since runGameTimers asks for more than -1.
void KyraEngine::setTimerCountdown(uint8 timer, int32 countdown) {
	debug(9, "KyraEngine::setTimerCountdown(%d, %d)", timer, countdown);
	if (!timerInRange(timer, "setTimerCountdown"))
		return;
	_timers[timer].countdown = countdown;
	const uint32 nextRun = _system->getMillis() + countdown;
	if (nextRun < _timerNextRun)
		_timerNextRun = nextRun;
}

// Changes the countdown alone; _timerNextRun is not brought forward as in setTimerCountdown.
void KyraEngine::setTimerDelay(uint8 timer, int32 countdown) {
	debug(9, "KyraEngine::setTimerDelay(%d, %d)", timer, countdown);
	if (timerInRange(timer, "setTimerDelay"))
		_timers[timer].countdown = countdown;
}

// The result is in ticks; callers multiply it by _tickLength.
int16 KyraEngine::getTimerDelay(uint8 timer) {
	debug(9, "KyraEngine::getTimerDelay(%d)", timer);
	if (!timerInRange(timer, "getTimerDelay"))
		return 0;
	return (int16)_timers[timer].countdown;
}

void KyraEngine::enableTimer(uint8 timer) {
	debug(9, "KyraEngine::enableTimer(%d)", timer);
	if (timerInRange(timer, "enableTimer"))
		_timers[timer].active = 1;
}

// Calls are not counted: one enableTimer undoes any number of these. The due time is kept, so a
// timer that fell due meanwhile runs at the next live pass.
void KyraEngine::disableTimer(uint8 timer) {
	debug(9, "KyraEngine::disableTimer(%d)", timer);
	if (timerInRange(timer, "disableTimer"))
		_timers[timer].active = 0;
}

// Sixty ticks a second: 15 becomes 900.
void KyraEngine::setTextFadeTimerCountdown(int16 seconds) {
	debug(9, "KyraEngine::setTextFadeTimerCountdown(%i)", seconds);
	setTimerCountdown(31, seconds * 60);
}

void KyraEngine::timerUpdateHeadAnims(int timerNum) {
	debug(9, "KyraEngine::timerUpdateHeadAnims(%i)", timerNum);
	if (_talkingCharNum < 0)
		return;
	_talkHeadFrame = kHeadAnimSequence[_talkHeadCounter];
	// The counter looks ahead, so the end mark is never used as a frame: after index 17 it meets
	// -1 at 18 and returns to 0.
	if (kHeadAnimSequence[++_talkHeadCounter] == -1)
		_talkHeadCounter = 0;
	animRefreshNPC(0);
	animRefreshNPC(_talkingCharNum);
}

// Sets at most one of the flags 17 to 20 per run, taking the first clear one from a random start.
// From 3 with flag 20 set, (3 + 1) & 3 leads to flag 17. With all four set nothing changes.
void KyraEngine::timerSetFlags(int timerNum) {
	debug(9, "KyraEngine::timerSetFlags(%i)", timerNum);
	if (_currentCharacter && _currentCharacter->sceneId == 0x1C)
		return;
	int rndNr = (int)_rnd.getRandomNumberRng(0, 3);
	for (int i = 0; i < 4; ++i) {
		if (!queryGameFlag(rndNr + 17)) {
			setGameFlag(rndNr + 17);
			break;
		}
		rndNr = (rndNr + 1) & 3;
	}
}

void KyraEngine::timerFadeText(int timerNum) {
	debug(9, "KyraEngine::timerFadeText(%i)", timerNum);
	_fadeText = 1;
}

// Shared by timers 14 and 18, which watch different status bits. After a hit the timer stops
// itself until a countdown is set again.
void KyraEngine::timerCheckAnimFlag1(int timerNum) {
	debug(9, "KyraEngine::timerCheckAnimFlag1(%i)", timerNum);
	const uint16 bit = timerNum == 14 ? 0x02 : 0x20;
	if (_brandonStatusBit & bit) {
		checkSpecialAnimFlags();
		setTimerCountdown((uint8)timerNum, -1);
	}
}

void KyraEngine::checkSpecialAnimFlags() {
	if (_brandonStatusBit & 2) {
		warning("STUB: playSpecialAnim1");
		setTimerCountdown(19, 300);
	}
	if (_brandonStatusBit & 0x20) {
		warning("STUB: playSpecialAnim2");
		setTimerCountdown(19, 300);
	}
}

// Waits for the flag, then draws once and stops itself.
void KyraEngine::timerRedrawAmulet(int timerNum) {
	debug(9, "KyraEngine::timerRedrawAmulet(%i)", timerNum);
	if (queryGameFlag(0xF1)) {
		drawAmulet();
		setTimerCountdown(19, -1);
	}
}

// Returns only after the whole animation: 11 frames of 3 ticks, 33 ticks in all. The mouse stays
// hidden throughout.
void KyraEngine::drawAmulet() {
	debug(9, "KyraEngine::drawAmulet()");
	_screen->hideMouse();
	for (int frame = 0; frame < 11; ++frame) {
		for (const AmuletGem &gem : kAmuletGems)
			if (queryGameFlag(gem.flag))
				_screen->drawShape(0, _shapes[4 + gem.shapes[frame]], gem.x, gem.y, 0, 0);
		delay(3 * _tickLength);
	}
	_screen->showMouse();
}

} // End of namespace Kyra
