// A thread that plays the recording platform's audio callback as SDL's audio thread
// would, so that a test's main thread meets it for real (the thread-race build checks it).
#ifndef TEST_SUPPORT_AUDIO_THREAD_H
#define TEST_SUPPORT_AUDIO_THREAD_H

#include "support/recording_system.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace TestSupport {

class AudioThread {
public:
	// Mixes chunks of frames stereo frames, one after the other, until destroyed.
	explicit AudioThread(RecordingSystem &system, int frames = 512) : _system(system), _frames(frames) {
		_thread = std::thread([this] { run(); });
	}
	~AudioThread() { stop(); }

	void stop() {
		_stop = true;
		if (_thread.joinable())
			_thread.join();
	}

	// Callbacks made, and values above 64 in magnitude heard, so far.
	int callbacks() const { return _callbacks; }
	uint64_t loudValues() const { return _loud; }

private:
	void run() {
		std::vector<int16_t> buffer(_frames * 2);
		while (!_stop) {
			if (!_system.mix((byte *)buffer.data(), (int)buffer.size() * 2)) {
				std::this_thread::yield();
				continue;
			}
			uint64_t loud = 0;
			for (int16_t v : buffer)
				loud += v > 64 || v < -64;
			_loud += loud;
			++_callbacks;
		}
	}

	RecordingSystem &_system;
	const int _frames;
	std::atomic<bool> _stop{false};
	std::atomic<int> _callbacks{0};
	std::atomic<uint64_t> _loud{0};
	std::thread _thread;
};

} // End of namespace TestSupport

#endif
