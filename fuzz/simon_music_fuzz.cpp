// Fuzz target: the Simon MIDI player's loaders (SMF and GMF songs and stings, several SMF
// songs, XMIDI, the demo's format), each song started and played for a while.
// Links with: pellmar_simon
#include "simon/midi.h"

#include "common/stream.h"
#include "fuzz_support.h"

#include "../bench/bench_system.h"

namespace {

class SinkMidiDriver : public MidiDriver {
public:
	int open() override { return 0; }
	void close() override {}
	void send(uint32) override {}
	void setTimerCallback(void *param, void (*proc)(void *)) override {
		_param = param;
		_proc = proc;
	}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }
	void tick() {
		if (_proc)
			_proc(_param);
	}

private:
	void *_param = nullptr;
	void (*_proc)(void *) = nullptr;
};

} // End of anonymous namespace

// data[0]: bits 0-2 the loader (0 SMF, 1 SMF sting, 2 several SMF, 3 XMIDI, 4 S1D), bits
// 3-7 the song number; the file follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	Bench::benchSystem();
	SinkMidiDriver driver;
	Simon::MidiPlayer player;
	player.setOutputDriver(&driver);
	player.open();
	const int song = data[0] >> 3;
	Common::MemoryReadStream in(data + 1, (uint32)(size - 1));
	FuzzSupport::guarded([&] {
		switch (data[0] & 7) {
		case 0:
			player.loadSmfSong(&in, song);
			break;
		case 1:
			player.loadSmfSong(&in, song, true);
			break;
		case 2:
			player.playMultipleSMF(&in);
			break;
		case 3:
			player.loadXmidiSong(&in);
			break;
		default:
			player.loadS1dSong(&in);
			break;
		}
		for (int s = 0; s < 3; s++) {
			player.startSong(s);
			player.queueSong(s + 1, s & 1);
			for (int i = 0; i < 200; i++)
				driver.tick();
		}
	});
	return 0;
}
