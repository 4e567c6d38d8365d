// The Amiga player of the version 2 games and its sound classes.
#include "scumm/player_v2a.h"

#include "common/debug.h"
#include "common/util.h"
#include "scumm/player_mod.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"

#include <zlib.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Scumm {

// One playing sound; the player owns it while it plays.
class V2A_Sound {
public:
	// Virtual because the player deletes its sounds through a V2A_Sound pointer.
	virtual ~V2A_Sound() {}
	// False when the sound's data lies past the resource (nothing plays then).
	virtual bool start(Player_MOD *mod, int id, const byte *data, uint32 size) = 0;
	// False when the sound has finished.
	virtual bool update() = 0;
	// Silences the sound's channels; the V2A_Sound_Base versions assert that a start came before.
	virtual void stop() = 0;
};

namespace {

// Dividing this by a period gives a sample rate in bytes per second: period 428 gives 3579545 /
// 428 = 8363.
const uint32 kClock = 3579545;

// A larger period means a lower pitch. Zero and negative periods give rate 0 instead of a division
// by zero.
int rateOf(int period) {
	return period > 0 ? (int)(kClock / (uint32)period) : 0;
}

// Stretches a 0..63 volume to 0..255 by repeating its top bits at the bottom: 63 gives 252 | 3 =
// 255, 32 gives 128 | 2 = 130. Larger input is clipped.
uint8 vol1(int v) {
	return (uint8)CLIP((v << 2) | (v >> 4), 0, 255);
}

// Half the scale of vol1, used by sounds that play two channels together: 63 gives 126 | 1 = 127,
// so a pair adds up to about one full channel.
uint8 vol2(int v) {
	return (uint8)CLIP((v << 1) | (v >> 5), 0, 255);
}

// Stands in for a known sound that has no player. Its start succeeds, so it takes a slot, and its
// first update reports the end, which frees the slot again.
class V2A_Sound_Unsupported : public V2A_Sound {
public:
	bool start(Player_MOD *, int id, const byte *, uint32) override {
		warning("player_v2a - sound %i not supported yet", id);
		return true;
	}
	bool update() override { return false; }
	void stop() override {}
};

// A sound on N mixer channels, id | (n << 8), with its own copy of the resource.
template<int N>
class V2A_Sound_Base : public V2A_Sound {
public:
	V2A_Sound_Base(uint16 offset, uint16 size) : _id(0), _mod(nullptr), _offset(offset), _size(size) {}

	// _id and _mod are set before the range check because the player calls stop() after a failed
	// start too, and stop() asserts _id and uses _mod.
	bool start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		_mod = mod;
		_id = id;
		_data.assign(data, data + size);
		if (!has(_offset, _size))
			return false;
		return begin();
	}
	// Clearing _id makes a second stop without a new start trip the assert. Channels that already
	// ran out or were stopped by update() are stopped here again.
	void stop() override {
		assert(_id);
		for (int n = 0; n < N; n++)
			_mod->stopChannel(chan(n));
		_id = 0;
		_data.clear();
	}

protected:
	// The sound's own start, after its sample was found inside the resource.
	virtual bool begin() = 0;

	// The sum is taken in 32 bits, so two 16-bit arguments cannot wrap: 65535 + 65535 is 131070. A
	// range that ends exactly at the end of the data passes.
	bool has(uint32 off, uint32 len) const { return off + len <= _data.size(); }
	// The sound number fills the low byte and the channel index the bits above, so ids stay
	// distinct only for sound numbers below 256: sound 5 on channel 2 is 0x205.
	int chan(int n) const { return _id | (n << 8); }
	// One channel sits in the middle and two go to opposite sides. With four, channels 0 and 3
	// share one side and 1 and 2 the other.
	static int8 panOf(int n) {
		if (N == 1)
			return 0;
		if (N == 2)
			return n == 0 ? -127 : 127;
		return (n == 0 || n == 3) ? -127 : 127;
	}
	// Channel n plays len bytes from off; loop: over the whole sample unless a loop is given.
	void play(int n, uint16 off, uint16 len, int period, uint8 vol, bool loop, int loopStart = 0, int loopEnd = -1) {
		// Out-of-range samples are skipped silently; start() has already checked the first sample,
		// and the classes with a second one check it in begin().
		if (!has(off, len))
			return;
		// The channel gets its own malloc'ed block, which nothing here frees, so it does not
		// depend on _data, which stop() clears. At least one byte is asked for because malloc(0)
		// may return null.
		void *buf = malloc(len ? len : 1);
		memcpy(buf, &_data[off], len);
		// Loop start and end both 0 mean no loop; a negative end stands for the whole sample.
		if (!loop)
			loopStart = loopEnd = 0;
		else if (loopEnd < 0)
			loopEnd = len;
		_mod->startChannel(chan(n), buf, len, rateOf(period), vol, loopStart, loopEnd, panOf(n));
	}
	void play(int n, int period, uint8 vol, bool loop) { play(n, _offset, _size, period, vol, loop); }
	void rate(int n, int period) { _mod->setChannelRate(chan(n), rateOf(period)); }
	void volume(int n, uint8 vol) { _mod->setChannelVolume(chan(n), vol); }

	int _id;
	Player_MOD *_mod;
	uint16 _offset, _size;
	std::vector<byte> _data;
};

// Plays the sample once. As nothing here asks the mixer whether a channel is done, the length in
// ticks is worked out beforehand.
class V2A_Sound_Single : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Single(uint16 off, uint16 size, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(off, size), _period(period), _vol(vol), _ticks(0) {}
	bool begin() override {
		play(0, _period, vol1(_vol), false);
		// Bytes divided by the rate give seconds, times 60 updates a second. 6000 bytes at period
		// 300 give 108000000 / 3579545 = 30, plus 1 for the cut-off fraction, so the 31st update
		// ends it. The 64-bit product keeps long samples from overflowing.
		_ticks = (int)((uint64)_size * _period * 60 / kClock) + 1;
		return true;
	}
	bool update() override { return --_ticks > 0; }

private:
	uint16 _period;
	uint8 _vol;
	int _ticks;
};

// Plays the sample and repeats only the part from _loopOff, which counts from the sample's start
// and not the resource's. It never ends by itself; only the player stops it.
class V2A_Sound_SingleLooped : public V2A_Sound_Base<1> {
public:
	V2A_Sound_SingleLooped(uint16 off, uint16 size, uint16 loopOff, uint16 loopSize, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(off, size), _loopOff(loopOff), _loopSize(loopSize), _period(period), _vol(vol) {}
	bool begin() override {
		play(0, _offset, _size, _period, vol1(_vol), true, _loopOff, _loopOff + _loopSize);
		return true;
	}
	bool update() override { return true; }

private:
	uint16 _loopOff, _loopSize, _period;
	uint8 _vol;
};

// Loops one sample on both sides at two periods and volumes until it is stopped.
class V2A_Sound_MultiLooped : public V2A_Sound_Base<2> {
public:
	V2A_Sound_MultiLooped(uint16 off, uint16 size, uint16 p1, uint8 v1, uint16 p2, uint8 v2)
	    : V2A_Sound_Base<2>(off, size), _p1(p1), _p2(p2), _v1(v1), _v2(v2) {}
	bool begin() override {
		play(0, _p1, vol2(_v1), true);
		play(1, _p2, vol2(_v2), true);
		return true;
	}
	bool update() override { return true; }

protected:
	uint16 _p1, _p2;
	uint8 _v1, _v2;
};

// The same pair of loops, ended by the update that brings _ticks to _duration.
class V2A_Sound_MultiLoopedDuration : public V2A_Sound_MultiLooped {
public:
	V2A_Sound_MultiLoopedDuration(uint16 off, uint16 size, uint16 p1, uint8 v1, uint16 p2, uint8 v2, int duration)
	    : V2A_Sound_MultiLooped(off, size, p1, v1, p2, v2), _duration(duration), _ticks(0) {}
	bool begin() override {
		_ticks = 0;
		return V2A_Sound_MultiLooped::begin();
	}
	bool update() override { return ++_ticks < _duration; }

private:
	int _duration, _ticks;
};

// Loops the sample while its period moves from _p1 towards _p2 by _step an update, in whichever
// direction _p2 lies. Reaching _p2 does not end the sound; it holds until stopped.
class V2A_Sound_SingleLoopedPitchbend : public V2A_Sound_Base<1> {
public:
	V2A_Sound_SingleLoopedPitchbend(uint16 off, uint16 size, uint16 p1, uint16 p2, uint8 vol, int step)
	    : V2A_Sound_Base<1>(off, size), _p1(p1), _p2(p2), _vol(vol), _step(step), _cur(p1) {}
	bool begin() override {
		_cur = _p1;
		play(0, _cur, vol1(_vol), true);
		return true;
	}
	bool update() override {
		if (_cur > _p2) {
			if (_cur - _step < _p2)
				_cur = _p2;
			else
				rate(0, _cur -= _step);
		} else if (_cur < _p2) {
			if (_cur + _step > _p2)
				_cur = _p2;
			else
				rate(0, _cur += _step);
		}
		return true;
	}

private:
	// Kept as int although the constructor takes uint16, so that _cur - _step may drop below zero
	// in the comparison without wrapping.
	int _p1, _p2;
	uint8 _vol;
	int _step, _cur;
};

// A loop that sinks in pitch and fades at once: the period grows by 2 an update while the level
// drops by 1.
class V2A_Sound_Special_ManiacNuclear : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ManiacNuclear(uint16 off, uint16 size, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(off, size), _period(period), _vol(vol), _level(0) {}
	bool begin() override {
		// Spreads the volume over a range of about eight times its size for a slow fade. Volume 63
		// gives 7 | 504 = 511, played as 511 >> 1 = 255; the heard volume then drops one step
		// every two updates, and the 511th update ends the sound.
		_level = (_vol >> 3) | (_vol << 3);
		play(0, _period, (uint8)CLIP(_level >> 1, 0, 255), true);
		return true;
	}
	bool update() override {
		_period += 2;
		rate(0, _period);
		if (--_level <= 0)
			return false;
		volume(0, (uint8)CLIP(_level >> 1, 0, 255));
		return true;
	}

private:
	int _period;
	uint8 _vol;
	int _level;
};

// Rises by fade in to 63, then falls by fade out: the Maniac bell on one channel, Zak's on two.
template<int N>
class V2A_Sound_Ding : public V2A_Sound_Base<N> {
public:
	V2A_Sound_Ding(uint16 off, uint16 size, uint16 p1, uint16 p2, int fadeIn, int fadeOut)
	    : V2A_Sound_Base<N>(off, size), _p1(p1), _p2(p2), _in(fadeIn), _out(fadeOut), _level(1), _rising(true) {}
	bool begin() override {
		_level = 1;
		_rising = true;
		// The this-> in these loops is needed: play and volume belong to a base that depends on N,
		// and plain names would not be looked up there.
		for (int n = 0; n < N; n++)
			this->play(n, n ? _p2 : _p1, volOf(_level), true);
		return true;
	}
	bool update() override {
		if (_rising) {
			// The top is held to 63 before the fall begins. With a fade in of 16 the level runs 1,
			// 17, 33, 49, 63, and the next update starts taking _out away.
			_level += _in;
			if (_level > 63) {
				_level = 63;
				_rising = false;
			}
		} else {
			_level -= _out;
			if (_level < 1)
				return false;
		}
		for (int n = 0; n < N; n++)
			this->volume(n, volOf(_level));
		return true;
	}

private:
	// Two channels use the half scale, so Zak's pair is not louder than the single Maniac bell.
	static uint8 volOf(int level) { return N == 1 ? vol1(level) : vol2(level); }
	uint16 _p1, _p2;
	int _in, _out, _level;
	bool _rising;
};

class V2A_Sound_Special_ManiacDing : public V2A_Sound_Ding<1> {
public:
	V2A_Sound_Special_ManiacDing(uint16 off, uint16 size, uint16 period, int fadeIn, int fadeOut)
	    : V2A_Sound_Ding<1>(off, size, period, period, fadeIn, fadeOut) {}
};

class V2A_Sound_Special_ZakStereoDing : public V2A_Sound_Ding<2> {
public:
	V2A_Sound_Special_ZakStereoDing(uint16 off, uint16 size, uint16 p1, uint16 p2, int fadeIn, int fadeOut)
	    : V2A_Sound_Ding<2>(off, size, p1, p2, fadeIn, fadeOut) {}
};

// Raises the period by _step an update at full volume until it passes _p2, then fades by as much
// as the period has gone beyond it.
class V2A_Sound_Special_ManiacTentacle : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ManiacTentacle(uint16 off, uint16 size, uint16 p1, uint16 p2, int step)
	    : V2A_Sound_Base<1>(off, size), _p1(p1), _p2(p2), _step(step), _cur(p1), _level(63) {}
	bool begin() override {
		_cur = _p1;
		_level = 63;
		play(0, _cur, 255, true);
		return true;
	}
	bool update() override {
		if (_cur > _p2)
			_level = _p2 - _cur + 63;
		if (_level < 1)
			return false;
		_cur += _step;
		rate(0, _cur);
		volume(0, vol1(_level));
		return true;
	}

private:
	int _p1, _p2, _step, _cur, _level;
};

// Sweeps the period up from _p1 to _p2 and back once, then holds at _p1. The still state keeps
// returning true, so the loop sounds until it is stopped.
class V2A_Sound_Special_ManiacElectric : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ManiacElectric(uint16 off, uint16 size, uint16 p1, uint16 p2, int step, uint8 vol)
	    : V2A_Sound_Base<1>(off, size), _p1(p1), _p2(p2), _step(step), _vol(vol), _cur(p1), _state(kRising) {}
	bool begin() override {
		_cur = _p1;
		_state = kRising;
		play(0, _cur, vol1(_vol), true);
		return true;
	}
	bool update() override {
		if (_state == kRising) {
			_cur += _step;
			if (_cur > _p2) {
				_cur = _p2;
				_state = kFalling;
			}
		} else if (_state == kFalling) {
			_cur -= _step;
			if (_cur < _p1) {
				_cur = _p1;
				_state = kStill;
			}
		} else {
			return true;
		}
		rate(0, _cur);
		return true;
	}

private:
	enum { kRising, kFalling, kStill };
	int _p1, _p2, _step;
	uint8 _vol;
	int _cur, _state;
};

// Two limits end this one, whichever comes first: the period, up by 1 an update, reaching _p2, or
// the level, down by 1 every fourth update, reaching 0 after 63 * 4 = 252 updates.
class V2A_Sound_Special_Maniac61 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Maniac61(uint16 off, uint16 size, uint16 p1, uint16 p2)
	    : V2A_Sound_Base<1>(off, size), _p1(p1), _p2(p2), _cur(p1), _level(63), _ticks(0) {}
	bool begin() override {
		_cur = _p1;
		_level = 63;
		_ticks = 0;
		play(0, _cur, 255, true);
		return true;
	}
	bool update() override {
		_cur++;
		if (++_ticks % 4 == 0)
			_level--;
		if (_cur >= _p2 || _level <= 0)
			return false;
		rate(0, _cur);
		volume(0, vol1(_level));
		return true;
	}

private:
	int _p1, _p2, _cur, _level, _ticks;
};

// Rings in bursts. In each cycle of six updates the fifth silences both channels and the sixth
// starts them again; the 60th update ends the sound.
class V2A_Sound_Special_ManiacPhone : public V2A_Sound_MultiLooped {
public:
	V2A_Sound_Special_ManiacPhone(uint16 off, uint16 size, uint16 p1, uint8 v1, uint16 p2, uint8 v2)
	    : V2A_Sound_MultiLooped(off, size, p1, v1, p2, v2), _ticks(0), _cycle(0) {}
	bool begin() override {
		_ticks = _cycle = 0;
		return V2A_Sound_MultiLooped::begin();
	}
	bool update() override {
		if (++_ticks >= 60)
			return false;
		if (++_cycle == 5) {
			_mod->stopChannel(chan(0));
			_mod->stopChannel(chan(1));
		} else if (_cycle == 6) {
			// Names the base version on purpose: this class's own begin() would also reset _ticks,
			// and the 60-tick limit would never be reached.
			V2A_Sound_MultiLooped::begin();
			_cycle = 0;
		}
		return true;
	}

private:
	int _ticks, _cycle;
};

// Plays the sample three times, 40 updates apart: at the start, at 40 and at 80. Update 120 ends
// the sound.
class V2A_Sound_Special_ManiacWrench : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ManiacWrench(uint16 off, uint16 size, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(off, size), _period(period), _vol(vol), _ticks(0), _count(0) {}
	bool begin() override {
		_ticks = _count = 0;
		play(0, _period, vol1(_vol), false);
		return true;
	}
	bool update() override {
		if (++_ticks % 40)
			return true;
		if (++_count == 3)
			return false;
		_mod->stopChannel(chan(0));
		play(0, _period, vol1(_vol), false);
		return true;
	}

private:
	uint16 _period;
	uint8 _vol;
	int _ticks, _count;
};

// Strikes the sample with a listed pause after each stroke. Gaps of 10 and 20 give strokes at
// ticks 0 and 10 and the end at tick 30; a repeating sound goes back to the first gap instead.
class V2A_Sound_Special_ManiacTypewriter : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ManiacTypewriter(uint16 off, uint16 size, uint16 period, uint8 vol, std::vector<int> gaps,
	                                   bool repeating)
	    : V2A_Sound_Base<1>(off, size), _period(period), _vol(vol), _gaps(gaps), _repeat(repeating), _gap(0),
	      _left(0) {}
	bool begin() override {
		_gap = 0;
		// The gap list must hold at least one entry, since the first is read without a check.
		_left = _gaps[0];
		play(0, _period, vol1(_vol), false);
		return true;
	}
	bool update() override {
		if (--_left > 0)
			return true;
		// The stroke count equals the gap count: the last gap is waited out before the sound ends
		// or wraps round.
		if (++_gap == (int)_gaps.size()) {
			if (!_repeat)
				return false;
			_gap = 0;
		}
		_mod->stopChannel(chan(0));
		play(0, _period, vol1(_vol), false);
		_left = _gaps[_gap];
		return true;
	}

private:
	uint16 _period;
	uint8 _vol;
	std::vector<int> _gaps;
	bool _repeat;
	int _gap, _left;
};

// Four loops with periods of their own, the even channels on the first sample and the odd ones on
// the second. It runs until it is stopped.
class V2A_Sound_Special_ManiacSiren : public V2A_Sound_Base<4> {
public:
	V2A_Sound_Special_ManiacSiren(uint16 off1, uint16 size1, uint16 off2, uint16 size2, uint8 vol)
	    : V2A_Sound_Base<4>(off1, size1), _off2(off2), _size2(size2), _vol(vol) {}
	bool begin() override {
		// The base's start() checked only the first sample; the second must be checked before any
		// channel starts.
		if (!has(_off2, _size2))
			return false;
		static const int kStart[4] = {720, 290, 700, 270}, kStep[4] = {-10, 10, -5, 7};
		for (int n = 0; n < 4; n++) {
			_cur[n] = kStart[n];
			_step[n] = kStep[n];
			if (n & 1)
				play(n, _off2, _size2, _cur[n], _vol, true);
			else
				play(n, _offset, _size, _cur[n], _vol, true);
		}
		return true;
	}
	bool update() override {
		for (int n = 0; n < 4; n++) {
			const int lo = (n & 1) ? 410 : 170, hi = (n & 1) ? 950 : 250;
			_cur[n] += _step[n];
			// On reaching a limit the period is set to exactly that limit and the step changes
			// sign.
			if (_cur[n] <= lo || _cur[n] >= hi) {
				_cur[n] = _cur[n] <= lo ? lo : hi;
				_step[n] = -_step[n];
			}
			rate(n, _cur[n]);
		}
		return true;
	}

private:
	uint16 _off2, _size2;
	uint8 _vol;
	int _cur[4], _step[4];
};

// Seven sweeps of falling period, so rising pitch, on two channels whose periods differ by 3. The
// first six use the first sample and restart at _period once below _threshold; the seventh uses
// the second sample and ignores the threshold.
class V2A_Sound_Special_Maniac44 : public V2A_Sound_Base<2> {
public:
	V2A_Sound_Special_Maniac44(uint16 off1, uint16 size1, uint16 off2, uint16 size2, uint16 period, uint16 threshold,
	                           uint8 vol)
	    : V2A_Sound_Base<2>(off1, size1), _off2(off2), _size2(size2), _period(period), _threshold(threshold),
	      _vol(vol), _phase(1), _step(2), _cur(period) {}
	bool begin() override {
		if (!has(_off2, _size2))
			return false;
		_phase = 1;
		_step = 2;
		_cur = _period;
		play(0, _offset, _size, _cur, vol2(_vol), true);
		play(1, _offset, _size, _cur + 3, vol2(_vol), true);
		return true;
	}
	bool update() override {
		rate(0, _cur);
		rate(1, _cur + 3);
		_cur -= _step;
		if (_phase == 7)
			return _cur > 0 && kClock / (uint32)_cur < 65536;
		if (_cur >= _threshold)
			return true;
		// Indexed by the phase just entered, so phase 2 steps by 2, phase 5 by 8 and phase 6 by
		// 15. Phase 1 gets its step from begin(), and entries 0 and 1 are not read.
		static const int kSteps[8] = {0, 2, 2, 3, 4, 8, 15, 2};
		_cur = _period;
		_phase++;
		_step = kSteps[_phase];
		if (_phase == 7) {
			_mod->stopChannel(chan(0));
			_mod->stopChannel(chan(1));
			play(0, _off2, _size2, _cur, vol2(_vol), true);
			play(1, _off2, _size2, _cur + 3, vol2(_vol), true);
		}
		return true;
	}

private:
	uint16 _off2, _size2;
	int _period, _threshold;
	uint8 _vol;
	int _phase, _step, _cur;
};

// A chord: one sample looped at four periods until stopped. Its volume goes to the channels as it
// is, without vol1 or vol2.
class V2A_Sound_Special_Zak70 : public V2A_Sound_Base<4> {
public:
	V2A_Sound_Special_Zak70(uint16 off, uint16 size, uint16 p1, uint16 p2, uint16 p3, uint16 p4, uint8 vol)
	    : V2A_Sound_Base<4>(off, size), _vol(vol) {
		_p[0] = p1;
		_p[1] = p2;
		_p[2] = p3;
		_p[3] = p4;
	}
	bool begin() override {
		for (int n = 0; n < 4; n++)
			play(n, _p[n], _vol, true);
		return true;
	}
	bool update() override { return true; }

protected:
	uint16 _p[4];
	uint8 _vol;
};

// The same chord with an end: the volume stays at _vol until the countdown falls below it, then
// equals the countdown. With _fade 200 and _vol 50 it is steady for 150 updates, fades from 49,
// and ends at update 200.
class V2A_Sound_Special_Zak101 : public V2A_Sound_Special_Zak70 {
public:
	V2A_Sound_Special_Zak101(uint16 off, uint16 size, uint16 p1, uint16 p2, uint16 p3, uint16 p4, uint8 vol, int fade)
	    : V2A_Sound_Special_Zak70(off, size, p1, p2, p3, p4, vol), _fade(fade), _counter(fade) {}
	bool begin() override {
		_counter = _fade;
		return V2A_Sound_Special_Zak70::begin();
	}
	bool update() override {
		if (--_counter <= 0)
			return false;
		if (_counter < _vol) {
			for (int n = 0; n < 4; n++)
				volume(n, (uint8)_counter);
		}
		return true;
	}

private:
	int _fade, _counter;
};

// Fades a loop by one volume step an update from four times _vol: 63 starts at 252, and the 252nd
// update ends it.
class V2A_Sound_Special_Zak37 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Zak37(uint16 off, uint16 size, uint16 period, uint8 vol)
	    : V2A_Sound_Base<1>(off, size), _period(period), _vol(vol), _level(0) {}
	bool begin() override {
		_level = CLIP(_vol << 2, 0, 255);
		play(0, _period, (uint8)_level, true);
		return true;
	}
	bool update() override {
		if (--_level <= 0)
			return false;
		volume(0, (uint8)_level);
		return true;
	}

private:
	uint16 _period;
	uint8 _vol;
	int _level;
};

// Acts on every fourth update only. The period first moves by 1 to _p2, up or down, and then the
// level falls from 63; a distance of 100 takes 400 updates and the fade 252 more.
class V2A_Sound_Special_ZakAirplane : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ZakAirplane(uint16 off, uint16 size, uint16 p1, uint16 p2)
	    : V2A_Sound_Base<1>(off, size), _p1(p1), _p2(p2), _cur(p1), _level(63), _ticks(0) {}
	bool begin() override {
		_cur = _p1;
		_level = 63;
		_ticks = 0;
		play(0, _cur, 255, true);
		return true;
	}
	bool update() override {
		if (++_ticks % 4)
			return true;
		if (_cur != _p2) {
			_cur += _cur < _p2 ? 1 : -1;
			rate(0, _cur);
			return true;
		}
		if (--_level <= 0)
			return false;
		volume(0, vol1(_level));
		return true;
	}

private:
	int _p1, _p2, _cur, _level, _ticks;
};

// Four loops whose periods grow by different amounts, so they sink in pitch at different speeds,
// over 120 updates.
class V2A_Sound_Special_Zak71 : public V2A_Sound_Base<4> {
public:
	V2A_Sound_Special_Zak71(uint16 off, uint16 size) : V2A_Sound_Base<4>(off, size), _counter(120) {}
	bool begin() override {
		static const int kStart[4] = {200, 400, 800, 1600};
		_counter = 120;
		for (int n = 0; n < 4; n++) {
			_cur[n] = kStart[n];
			play(n, _cur[n], volOf(_counter), true);
		}
		return true;
	}
	bool update() override {
		static const int kStep[4] = {20, 30, 50, 80};
		for (int n = 0; n < 4; n++)
			rate(n, _cur[n] += kStep[n]);
		if (--_counter <= 0)
			return false;
		for (int n = 0; n < 4; n++)
			volume(n, volOf(_counter));
		return true;
	}

private:
	// Steady at 50 until the counter drops below 94, then down by 1 every two updates: 93 gives 46
	// + 3 = 49, and 1 gives 3. The two parts meet without a jump.
	static uint8 volOf(int counter) { return (uint8)(counter < 94 ? counter / 2 + 3 : 50); }
	int _cur[4];
	int _counter;
};

// Speeds up ever more slowly: the period falls by 8 an update for 100 updates, by 7 for the next
// 100, and so on down to 2. Once it is below _end, the last rate holds until the 30th further
// update ends the sound.
class V2A_Sound_Special_ZakTram : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_ZakTram(uint16 off, uint16 size, uint16 period, uint16 endPeriod, uint8 vol)
	    : V2A_Sound_Base<1>(off, size), _period(period), _end(endPeriod), _vol(vol), _cur(period), _step(8),
	      _stepCounter(100), _endCounter(30) {}
	bool begin() override {
		_cur = _period;
		_step = 8;
		_stepCounter = 100;
		_endCounter = 30;
		play(0, _cur, vol1(_vol), true);
		return true;
	}
	bool update() override {
		if (_cur >= _end) {
			rate(0, _cur);
			_cur -= _step;
			if (--_stepCounter == 0) {
				_stepCounter = 100;
				if (_step > 2)
					_step--;
			}
			return true;
		}
		return --_endCounter > 0;
	}

private:
	int _period, _end;
	uint8 _vol;
	int _cur, _step, _stepCounter, _endCounter;
};

// Loops the first sample for the time one pass takes, then changes to the second and fades it from
// 252 by 1 an update.
class V2A_Sound_Special_Zak54 : public V2A_Sound_Base<1> {
public:
	V2A_Sound_Special_Zak54(uint16 off1, uint16 size1, uint16 off2, uint16 size2, uint16 period)
	    : V2A_Sound_Base<1>(off1, size1), _off2(off2), _size2(size2), _period(period), _ticks(0), _vol(252),
	      _second(false) {}
	bool begin() override {
		if (!has(_off2, _size2))
			return false;
		// One pass of the first sample in ticks of 1/60 second. If this rounds to 0, the first
		// update already changes to the second sample.
		_ticks = (int)((uint64)_size * _period * 60 / kClock);
		_vol = 252;
		_second = false;
		play(0, _offset, _size, _period, (uint8)_vol, true);
		return true;
	}
	bool update() override {
		if (!_second) {
			if (--_ticks <= 0) {
				_mod->stopChannel(chan(0));
				play(0, _off2, _size2, _period, (uint8)_vol, true);
				_second = true;
			}
			return true;
		}
		if (--_vol <= 0)
			return false;
		volume(0, (uint8)_vol);
		return true;
	}

private:
	uint16 _off2, _size2, _period;
	int _ticks, _vol;
	bool _second;
};

// The music: four lists of 16-byte note records played with sampled instruments and 256-step
// volume envelopes.
class V2A_Sound_Music : public V2A_Sound_Base<4> {
public:
	// The base gets an empty sample because the music finds its samples through instrument
	// records; all offsets given here count from the start of the resource.
	V2A_Sound_Music(uint16 instOff, uint16 envOff, uint16 c0, uint16 c1, uint16 c2, uint16 c3, uint16 sampleOff,
	                bool looped)
	    : V2A_Sound_Base<4>(0, 0), _instOff(instOff), _envOff(envOff), _sampleOff(sampleOff), _looped(looped) {
		const uint16 c[4] = {c0, c1, c2, c3};
		for (int i = 0; i < 4; i++)
			_list[i].start = c[i];
	}
	bool start(Player_MOD *mod, int id, const byte *data, uint32 size) override {
		_mod = mod;
		_id = id;
		// The resource's own length word, held to what the resource has.
		const uint32 len = size >= 2 ? (uint32)(data[0] | (data[1] << 8)) : 0;
		_data.assign(data, data + (len < size ? len : size));
		for (List &l : _list) {
			l.pos = l.start;
			l.time = 0;
			l.duration = 0;
			l.envPos = 0;
			l.ended = false;
		}
		// Runs tick 0 at once, so notes due at time 0 sound without waiting for the next update.
		update();
		return true;
	}
	// Every list is stepped on each update, even after others have ended, because the lists share
	// one clock and may still hold notes. The music ends when all four have ended.
	bool update() override {
		int ended = 0;
		for (int i = 0; i < 4; i++) {
			if (!step(_list[i]))
				ended++;
		}
		return ended < 4;
	}
	void stop() override {
		assert(_id);
		for (List &l : _list) {
			// amigaCh is set only by startNote(), so it may be read only while duration is not 0.
			if (l.duration)
				_mod->stopChannel(chan(l.amigaCh));
			l.duration = 0;
		}
		_id = 0;
		_data.clear();
	}

private:
	// time counts ticks since the list's start or last wrap, and pos is the next record. duration
	// is the ticks left of the sounding note, 0 for none; env is its envelope's offset in _data,
	// and envPos the next of 256 two-byte steps.
	struct List {
		uint32 start, pos;
		int time, duration;
		uint32 env;
		int envPos, amigaCh;
		bool ended;
	};

	bool begin() override { return true; }

	// Big-endian word; a read past the data gives 0, so callers that must tell this from a real 0
	// use has() first.
	uint16 be16(uint32 at) const { return has(at, 2) ? (uint16)((_data[at] << 8) | _data[at + 1]) : 0; }

	void endNote(List &l) {
		_mod->stopChannel(chan(l.amigaCh));
		l.duration = 0;
	}

	// One tick of a list; false once it has ended.
	bool step(List &l) {
		// The sounding note is advanced before the ended test, so a finished list's last note
		// keeps its envelope while other lists still run.
		if (l.duration) {
			if (!--l.duration) {
				_mod->stopChannel(chan(l.amigaCh));
			} else if (l.envPos >= 256 || !has(l.env + 2 * l.envPos, 2)) {
				endNote(l);
			} else {
				volume(l.amigaCh, _data[l.env + 2 * l.envPos + 1]);
				l.envPos++;
			}
		}
		if (l.ended)
			return false;
		// A whole 16-byte record must fit, which covers the fixed offsets startNote() reads from
		// it.
		if (!has(l.pos, 16)) {
			warning("player_v2a - sound %d: note list past the resource", _id);
			l.ended = true;
			return false;
		}
		// The first word of a record is the tick it is due at, the second its period, with 0xFFFF
		// marking the list's end. At most one note of a list starts in a tick.
		if (l.time >= be16(l.pos)) {
			if (be16(l.pos + 2) == 0xFFFF) {
				if (!_looped) {
					l.ended = true;
					return false;
				}
				l.pos = l.start;
				l.time = 0;
				// The wrap uses this tick as tick 0. If the first note is due later, time goes
				// straight to 1 and the tick is over; if it is due at 0, it starts below without a
				// gap.
				if (be16(l.pos) != 0) {
					l.time = 1;
					return true;
				}
				if (!has(l.pos, 16) || be16(l.pos + 2) == 0xFFFF) {
					// A list of nothing but its end: it has ended for good.
					l.ended = true;
					return false;
				}
			}
			startNote(l);
			l.pos += 16;
		}
		l.time++;
		return true;
	}

	// Looks up the note's 32-byte instrument and through it a 512-byte envelope, then builds one
	// sample of the attack followed by the loop part.
	void startNote(List &l) {
		const uint32 rec = l.pos;
		const int period = be16(rec + 2);
		const int ach = _data[rec + 7] & 3;
		const uint32 inst = _instOff + (uint32)be16(rec + 8) * 32;
		const uint32 env = _envOff + (uint32)be16(inst) * 512;
		const uint32 loopLen = be16(inst + 16), attackStart = _sampleOff + (uint32)be16(inst + 20);
		const uint32 loopStart = _sampleOff + (uint32)be16(inst + 22), attackLen = be16(inst + 24);
		// A channel holds one note, whichever list started it. Without ending the old one here,
		// its list would go on setting the volume and later stop the new note.
		for (List &o : _list) {
			if (o.duration && o.amigaCh == ach)
				endNote(o);
		}
		if (!has(inst, 32) || !has(env, 2) || !has(attackStart, attackLen) || !has(loopStart, loopLen) ||
		    attackLen + loopLen == 0) {
			warning("player_v2a - sound %d: note instrument past the resource", _id);
			return;
		}
		l.amigaCh = ach;
		l.env = env;
		l.envPos = 0;
		l.duration = be16(rec + 4);
		const uint32 total = attackLen + loopLen;
		byte *buf = (byte *)malloc(total);
		memcpy(buf, &_data[attackStart], attackLen);
		memcpy(buf + attackLen, &_data[loopStart], loopLen);
		// Only the joined loop part repeats, from attackLen to the end. An attack of 1000 bytes
		// and a loop of 200 give a 1200-byte sample looping from 1000 to 1200.
		_mod->startChannel(chan(ach), buf, (int)total, rateOf(period), _data[env + 1], (int)attackLen, (int)total,
		                   panOf(ach));
	}

	uint16 _instOff, _envOff, _sampleOff;
	bool _looped;
	List _list[4];
};

} // End of anonymous namespace

// Maps the checksum of a sound's data to its player object with its offsets and periods, or null
// for an unknown one. The caller owns the result.
V2A_Sound *Player_V2A::findSound(uint32 crc) {
	switch (crc) {
#include "scumm/player_v2a_sounds.inc"
	default:
		return nullptr;
	}
}

Player_V2A::Player_V2A(ScummEngine *scumm) : _vm(scumm) {
	// The slots must be empty before the update procedure is set, since update() reads them.
	for (Slot &s : _slot) {
		s.id = 0;
		s.sound = nullptr;
	}
	_mod = new Player_MOD(scumm->_mixer);
	_mod->setUpdateProcedure(updateProc, this, 60);
}

Player_V2A::~Player_V2A() {
	// The mixer's channels and the update stop with it; then the sounds can go.
	delete _mod;
	// Deleted without stop(), which would call into the Player_MOD that is already gone. Empty
	// slots hold null, which delete accepts.
	for (Slot &s : _slot)
		delete s.sound;
}

void Player_V2A::setMusicVolume(int vol) {
	_mod->setMusicVolume(vol);
}

// Only for a slot in use, as the sound pointer is not checked. stop() comes before the delete
// because it needs the sound's channel ids; id 0 marks the slot free.
void Player_V2A::freeSlot(Slot &s) {
	s.sound->stop();
	delete s.sound;
	s.sound = nullptr;
	s.id = 0;
}

void Player_V2A::startSound(int nr) {
	assert(_vm);
	byte *data = _vm->getResourceAddress(rtSound, nr);
	assert(data);
	const uint32 size = ResourceManager::blockSize(data);
	// Bytes 8 and 9 hold the big-endian length of the data that follows at byte 10, and only that
	// stretch is checksummed. With fewer than 10 bytes the length word is not read.
	const uint32 len = size >= 10 ? (uint32)((data[8] << 8) | data[9]) : 0;
	if (size < 10 || 10 + len > size) {
		warning("player_v2a - sound %i: checked length %u past the resource (%u bytes)", nr, len, size);
		return;
	}
	const uint32 crc = (uint32)crc32(0L, data + 10, len);
	V2A_Sound *sound = findSound(crc);
	if (!sound) {
		warning("player_v2a - sound %i not recognized yet (crc %08X)", nr, crc);
		return;
	}

	Common::StackLock lock(_mod->mutex());
	// A sound that already plays starts over. Two slots with one number would also use the same
	// channel ids and stop each other's channels.
	for (Slot &s : _slot) {
		if (s.id == nr)
			freeSlot(s);
	}
	Slot *free = nullptr;
	for (Slot &s : _slot) {
		if (!s.id) {
			free = &s;
			break;
		}
	}
	if (!free) {
		warning("player_v2a - out of sound slots");
		delete sound;
		return;
	}
	// The slot is filled before start() so that a failure can go through freeSlot() like any other
	// end.
	free->id = nr;
	free->sound = sound;
	if (!sound->start(_mod, nr, data, size)) {
		warning("player_v2a - sound %i: its samples lie past the resource", nr);
		freeSlot(*free);
	}
}

void Player_V2A::stopSound(int nr) {
	// Number 0 would match the empty slots, whose null sound freeSlot() would call.
	if (!nr)
		return;
	Common::StackLock lock(_mod->mutex());
	for (Slot &s : _slot) {
		if (s.id == nr)
			freeSlot(s);
	}
}

void Player_V2A::stopAllSounds() {
	Common::StackLock lock(_mod->mutex());
	for (Slot &s : _slot) {
		if (s.id)
			freeSlot(s);
	}
}

int Player_V2A::getSoundStatus(int nr) const {
	Common::StackLock lock(_mod->mutex());
	for (const Slot &s : _slot) {
		// Free slots have id 0, so sound 0 must be ruled out or it would count as playing.
		if (nr && s.id == nr)
			return 1;
	}
	return 0;
}

void Player_V2A::updateProc(void *param) {
	((Player_V2A *)param)->update();
}

// One tick for each sound in use; a sound that reports its end is stopped and deleted at once,
// which frees its slot for the next startSound().
void Player_V2A::update() {
	for (Slot &s : _slot) {
		if (s.id && !s.sound->update())
			freeSlot(s);
	}
}

} // End of namespace Scumm
