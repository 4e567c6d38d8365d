// Devices for the sound tests: a pump that makes a ticking platform's sleeps pull the mixer
// (as the audio thread would), and a MIDI driver that records what it is sent.
#ifndef TEST_SKY_AUDIO_SYSTEM_H
#define TEST_SKY_AUDIO_SYSTEM_H

#include "sound/mididrv.h"
#include "support/play_digest.h"
#include "support/recording_system.h"

#include "sky_system.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace SkyTest {

// While it exists, every 10 ms a ticking platform sleeps, 10 ms of sound are mixed on the
// process's recording platform, whose mixer callback the engine's mixer registered: the
// sounds play on as the audio thread would play them.
class AudioPump {
public:
	AudioPump(TickingSystem &system, TestSupport::RecordingSystem &audio) : _system(system), _audio(audio) {
		_system.afterTick = [this] { mixTenMillis(); };
	}
	~AudioPump() { _system.afterTick = nullptr; }

	// Interleaved stereo output kept while record is set (at most keepLimit values).
	bool record = false;
	size_t keepLimit = 1 << 22;
	std::vector<int16_t> output;
	uint64_t loudValues = 0; // values of magnitude above 64 mixed so far
	uint64_t mixedFrames = 0;
	// Every value mixed, when set.
	TestSupport::PlayDigest *digest = nullptr;

private:
	void mixTenMillis() {
		_rest += (uint32_t)_audio.outputRate;
		const uint32_t frames = _rest / 100;
		_rest %= 100;
		_buffer.assign(frames * 2, 0);
		if (!_audio.mix((byte *)_buffer.data(), (int)(frames * 4)))
			return;
		mixedFrames += frames;
		if (digest)
			digest->heard(_buffer.data(), _buffer.size());
		for (int16_t v : _buffer)
			if (v > 64 || v < -64)
				loudValues++;
		if (record && output.size() < keepLimit)
			output.insert(output.end(), _buffer.begin(), _buffer.end());
	}

	TickingSystem &_system;
	TestSupport::RecordingSystem &_audio;
	uint32_t _rest = 0;
	std::vector<int16_t> _buffer;
};

// What a RecordingMidiDriver was sent; it outlives the driver, which the music deletes.
struct MidiLog {
	int opened = 0, closed = 0;
	std::vector<uint32> messages;
	std::vector<std::vector<byte>> sysEx;
	void *timerParam = nullptr;
	void (*timerProc)(void *) = nullptr;

	// Calls the timer procedure n times, as the driver's timer thread would.
	void tick(int n = 1) {
		for (int i = 0; i < n && timerProc; i++)
			timerProc(timerParam);
	}
	// The short messages with this status byte.
	std::vector<uint32> withStatus(byte status) const {
		std::vector<uint32> out;
		for (uint32 m : messages)
			if ((m & 0xFF) == status)
				out.push_back(m);
		return out;
	}
};

// A MIDI device that keeps every message in a log; its timer is called by the test.
class RecordingMidiDriver : public MidiDriver {
public:
	explicit RecordingMidiDriver(MidiLog &log, int openResult = 0) : _log(log), _openResult(openResult) {}
	int open() override {
		_log.opened++;
		return _openResult;
	}
	void close() override { _log.closed++; }
	void send(uint32 b) override { _log.messages.push_back(b); }
	void sendSysEx(const byte *msg, uint16 length) override {
		_log.sysEx.push_back(std::vector<byte>(msg, msg + length));
	}
	void setTimerCallback(void *param, void (*proc)(void *)) override {
		_log.timerParam = param;
		_log.timerProc = proc;
	}
	uint32 getBaseTempo() override { return 4000; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

private:
	MidiLog &_log;
	int _openResult;
};

} // End of namespace SkyTest

#endif
