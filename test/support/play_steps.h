// A play of a game as a list of steps, each taken once the screen shows what it waits for,
// and the sequencer device the music of such a play goes to, read from a FIFO.
#ifndef TEST_SUPPORT_PLAY_STEPS_H
#define TEST_SUPPORT_PLAY_STEPS_H

#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// One step of a play: it acts once it has been ready for settle milliseconds (0: at the
// first timer tick it is ready), as a player reacts to what the screen shows: a click
// right as an action ends is lost to the game's next wait.
struct PlayStep {
	std::string what;
	std::function<bool()> ready;
	std::function<void()> act;
	uint32 settle = 300;
};

// Takes the steps in order, one call of tick() per timer tick of the platform's clock;
// every step must come within limit milliseconds of the one before, else the play fails
// and the platform is asked to quit.
class StepRunner {
public:
	StepRunner(RecordingSystem &system, std::vector<PlayStep> steps, uint32 limit)
	    : _system(system), _steps(std::move(steps)), _limit(limit), _since(system.millis) {}

	// held: the player is still busy (with input that is queued): no step is ready.
	// describe: what the game shows, added to the failure of a step waited for in vain.
	void tick(bool held = false, const std::function<std::string()> &describe = nullptr) {
		const bool ready = !held && _next < _steps.size() && _steps[_next].ready();
		if (ready && !_wasReady)
			_readySince = _system.millis;
		_wasReady = ready;
		if (ready && _system.millis - _readySince >= _steps[_next].settle) {
			_wasReady = false;
			SCOPED_TRACE(_steps[_next].what);
			if (_steps[_next].act)
				_steps[_next].act();
			_next++;
			_since = _system.millis;
		} else if (!_timedOut && _system.millis - _since > _limit) {
			ADD_FAILURE() << "waited in vain for: " << (_next < _steps.size() ? _steps[_next].what : "the end")
			              << (describe ? "\n" + describe() : std::string());
			_timedOut = true;
			OSystem::Event e;
			e.type = OSystem::kEventQuit;
			_system.pushEvent(e);
		}
	}
	// Every step taken and none waited for in vain.
	bool finished() const { return !_timedOut && _next == _steps.size(); }
	size_t taken() const { return _next; }
	size_t size() const { return _steps.size(); }

private:
	RecordingSystem &_system;
	std::vector<PlayStep> _steps;
	uint32 _limit;
	size_t _next = 0;
	uint32 _since, _readySince = 0;
	bool _wasReady = false, _timedOut = false;
};

// A FIFO in a folder that the sequencer MIDI driver writes to (through PELLMAR_MIDI), and
// what it has sent: 4-byte packets, the second byte of each a MIDI byte.
class SequencerFifo {
public:
	// Makes the FIFO in dir and points the driver at it; false when it cannot be made.
	bool open(const std::string &dir) {
		_path = dir + "/sequencer";
		if (mkfifo(_path.c_str(), 0600) != 0)
			return false;
		_fd = ::open(_path.c_str(), O_RDONLY | O_NONBLOCK);
		if (_fd < 0)
			return false;
		setenv("PELLMAR_MIDI", _path.c_str(), 1);
		unsetenv("PELLMAR_MIDIPORT");
		return true;
	}
	~SequencerFifo() {
		if (_fd >= 0)
			close(_fd);
		unsetenv("PELLMAR_MIDI");
	}
	// Reads what the driver wrote since the last call.
	void drain() {
		byte buf[4096];
		for (;;) {
			const ssize_t n = read(_fd, buf, sizeof(buf));
			if (n <= 0)
				break;
			_bytes.insert(_bytes.end(), buf, buf + n);
		}
		size_t i = 0;
		for (; i + 4 <= _bytes.size(); i += 4)
			midiByte(_bytes[i + 1]);
		_bytes.erase(_bytes.begin(), _bytes.begin() + (long)i);
	}
	void clear() {
		notes.clear();
		programs.clear();
		volumes.clear();
	}

	std::vector<int> notes, programs, volumes; // note-ons, program changes, channel volumes

private:
	void midiByte(byte b) {
		if (b & 0x80) {
			_status = b;
			_data.clear();
			return;
		}
		_data.push_back(b);
		const int kind = _status >> 4;
		if (kind == 0xC && _data.size() == 1) {
			programs.push_back(_data[0]);
			_data.clear();
		} else if (kind == 0x9 && _data.size() == 2) {
			if (_data[1])
				notes.push_back(_data[0]);
			_data.clear();
		} else if (_data.size() == 2) {
			if (kind == 0xB && _data[0] == 7)
				volumes.push_back(_data[1]);
			_data.clear();
		}
	}

	std::string _path;
	int _fd = -1;
	std::vector<byte> _bytes, _data;
	byte _status = 0;
};

} // End of namespace TestSupport

#endif
