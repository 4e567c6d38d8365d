// iMUSE tests: a MIDI driver that records what reaches it, and a sequencer over built sounds.
#ifndef TEST_SCUMM_IMUSE_FIXTURE_H
#define TEST_SCUMM_IMUSE_FIXTURE_H

#include "scumm/imuse.h"
#include "scumm/imuse_internal.h"
#include "sound/mididrv.h"
#include "support/recording_system.h"
#include "support/sink_midi_driver.h"
#include "support/scumm/sounds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ScummTest {

class RecordingMidiDriver;

// One channel; every call becomes a line "ch<n> <call> <values>" in the driver's log.
class RecordingMidiChannel : public MidiChannel {
public:
	// The owner is a raw back pointer: the driver owns its channels, and each call is written into
	// the driver's log, so a channel can't outlive it.
	RecordingMidiChannel(RecordingMidiDriver *owner, byte number) : _owner(owner), _number(number) {}
	MidiDriver *device() override;
	byte getNumber() override { return _number; }
	void release() override;
	// The packed message is logged as a decimal number here, while the driver's own send() writes
	// six hex digits.
	void send(uint32 b) override { log("send", (int)b); }
	void noteOff(byte note) override { log("noteOff", note); }
	void noteOn(byte note, byte velocity) override { log("noteOn", note, velocity); }
	void programChange(byte program) override { log("program", program); }
	void pitchBend(int16 bend) override { log("bend", bend); }
	void controlChange(byte control, byte value) override { log("cc", control, value); }
	void modulationWheel(byte value) override { log("mod", value); }
	void volume(byte value) override { log("volume", value); }
	void panPosition(byte value) override { log("pan", value); }
	void pitchBendFactor(byte value) override { log("range", value); }
	void priority(byte value) override { log("priority", value); }
	void sustain(bool value) override { log("sustain", value); }
	void effectLevel(byte value) override { log("effect", value); }
	void chorusLevel(byte value) override { log("chorus", value); }
	void allNotesOff() override { log("allNotesOff"); }
	void sendCustomInstrument(uint32 type, const byte *instr) override;

	// Starts false and release() puts it back to false; nothing in this class sets it to true.
	bool _allocated = false;

private:
	// A value of -1 means "not given" and is left out of the line.
	void log(const char *what, int a = -1, int b = -1);
	RecordingMidiDriver *_owner;
	byte _number;
};

// Stands in for a real output: the driver's calls and those of its channels end up in one log, so
// a test can check their order across channels.
class RecordingMidiDriver : public MidiDriver {
public:
	// channels: how many can be allocated (channel 9 is the percussion channel, never given out).
	explicit RecordingMidiDriver(int channels = 15) {
		// All sixteen channels are built whatever the limit, so that the index equals the MIDI
		// channel number and _channels[9] is there for percussion. The limit only matters to
		// allocateChannel().
		for (int i = 0; i < 16; i++)
			_channels.emplace_back(new RecordingMidiChannel(this, (byte)i));
		_allocatable = channels;
	}
	// The driver counts as open even when a test has set _openError to make this call report a
	// failure.
	int open() override {
		_open = true;
		return _openError;
	}
	void close() override { _open = false; }
	void send(uint32 b) override {
		char line[48];
		snprintf(line, sizeof(line), "send %06X", b);
		log.push_back(line);
	}
	// The bytes are copied into sysex because the message belongs to the caller; the log gets just
	// the length, which marks its place among the other calls.
	void sendSysEx(const byte *msg, uint16 length) override {
		sysex.push_back(std::string((const char *)msg, length));
		log.push_back("sysex " + std::to_string(length));
	}
	void sendCustomInstrument(byte channel, uint32 type, const byte *instr) override {
		char line[64];
		snprintf(line, sizeof(line), "custom %d %08X %02X", channel, type, instr[0]);
		log.push_back(line);
	}
	// No timer runs here. The callback is kept until a test calls tick(), so time moves only when
	// the test says so.
	void setTimerCallback(void *param, void (*proc)(void *)) override {
		_timerParam = param;
		_timerProc = proc;
	}
	uint32 getBaseTempo() override { return _baseTempo; }
	MidiChannel *allocateChannel() override { return TestSupport::allocateMelodic(_channels, _allocatable); }
	MidiChannel *getPercussionChannel() override { return _channels[9].get(); }

	void tick(int n = 1) {
		for (int i = 0; i < n; i++) {
			// Tested on each round, since the callback itself may remove the timer; without one, a
			// tick does nothing.
			if (_timerProc)
				_timerProc(_timerParam);
		}
	}
	// The lines that start with the prefix.
	std::vector<std::string> lines(const std::string &prefix) const {
		// The match is on plain text, so "ch1" also finds the lines of channels 10 to 15; end the
		// prefix with a space to get one channel.
		std::vector<std::string> out;
		for (const std::string &l : log) {
			if (l.compare(0, prefix.size(), prefix) == 0)
				out.push_back(l);
		}
		return out;
	}
	bool has(const std::string &line) const {
		for (const std::string &l : log) {
			if (l == line)
				return true;
		}
		return false;
	}

	std::vector<std::string> log;
	std::vector<std::string> sysex;
	std::vector<std::unique_ptr<RecordingMidiChannel>> _channels;
	int _allocatable;
	int _openError = 0;
	bool _open = false;
	uint32 _baseTempo = 10000;
	void *_timerParam = nullptr;
	void (*_timerProc)(void *) = nullptr;
};

// Defined down here because turning the owner into a MidiDriver pointer needs the complete driver
// class.
inline MidiDriver *RecordingMidiChannel::device() {
	return _owner;
}

// The object stays with the driver; only the flag changes, and the release shows up in the log.
inline void RecordingMidiChannel::release() {
	_allocated = false;
	log("release");
}

// Reads bytes 0 and 29, so the instrument must have at least 30 bytes. The line is built without
// log() because it needs hex.
inline void RecordingMidiChannel::sendCustomInstrument(uint32 type, const byte *instr) {
	char text[80];
	snprintf(text, sizeof(text), "ch%d custom %08X %02X %02X", _number, type, instr[0], instr[29]);
	_owner->log.push_back(text);
}

// For example noteOn(60, 127) on channel 2 gives "ch2 noteOn 60 127", and allNotesOff() gives "ch2
// allNotesOff".
inline void RecordingMidiChannel::log(const char *what, int a, int b) {
	std::string line = "ch" + std::to_string(_number) + " " + what;
	if (a != -1)
		line += " " + std::to_string(a);
	if (b != -1)
		line += " " + std::to_string(b);
	_owner->log.push_back(line);
}

// A sequencer over one recording driver (native or AdLib) and a table of built sounds.
class IMuseFixture : public testing::Test {
protected:
	void SetUp() override {
		// The system must be in place before start(), which hands OSystem::instance() to the
		// sequencer.
		TestSupport::recordingSystem();
		_data.reserve(64);
	}
	void TearDown() override {
		// A test may end without having called start(). The native MT-32 flag below is static, so
		// it is cleared for the next test in either case.
		if (_imuse) {
			_imuse->terminate();
			_imuse.reset();
		}
		Scumm::Instrument::nativeMT32(false);
	}

	// native: the driver plays as the native (MIDI) driver, else as the AdLib driver.
	void start(bool native = true, int channels = 15) {
		_driver = new RecordingMidiDriver(channels);
		_imuse.reset(Scumm::IMuse::create(OSystem::instance(), native ? _driver : nullptr, native ? nullptr : _driver));
		_imuse->setMusicVolume(255);
		bind();
	}
	// Sound id's resource.
	void addSound(int id, const std::string &data) {
		// Ids may come in any order: sound 5 in an empty table makes six entries, of which 0 to 4
		// stay empty.
		if ((int)_data.size() <= id)
			_data.resize(id + 1);
		// Exactly the sound's bytes on the heap: a read past them is an overflow.
		_data[id].assign(data.begin(), data.end());
		// Assigning or resizing can move the bytes, so the sequencer is given fresh pointers.
		bind();
	}
	// Rebuilds the pointer and size tables from _data; an id without data gets a null pointer and
	// size 0. Both start() and addSound() end here, so sounds can be added before or after the
	// sequencer exists.
	void bind() {
		_table.assign(_data.size(), nullptr);
		_sizes.assign(_data.size(), 0);
		for (size_t i = 0; i < _data.size(); i++) {
			if (!_data[i].empty()) {
				_table[i] = _data[i].data();
				_sizes[i] = (uint32)_data[i].size();
			}
		}
		if (_imuse)
			_imuse->setBase(_table.data(), _sizes.data(), (int)_table.size());
	}
	// Needs start() first, as do cmd() and player().
	Scumm::IMuseInternal &se() { return *_imuse->internal(); }
	int cmd(int a, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0, int g = 0, int h = 0) {
		return _imuse->doCommand(a, b, c, d, e, f, g, h);
	}
	Scumm::Player *player(int sound) { return se().findActivePlayer(sound); }

	RecordingMidiDriver *_driver = nullptr; // owned by the sequencer
	std::unique_ptr<Scumm::IMuse> _imuse;
	std::vector<std::vector<byte>> _data;
	std::vector<byte *> _table;
	std::vector<uint32> _sizes;
};

} // End of namespace ScummTest

#endif
