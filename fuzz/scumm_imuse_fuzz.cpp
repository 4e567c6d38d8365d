// Fuzz target: a song (SMF, XMIDI, RO or Euphony data with iMUSE SysEx) played by the iMUSE
// sequencer into a driver that takes everything, with the scripts' commands on the way.
// Links with: pellmar_scumm
#include "scumm/imuse.h"
#include "scumm/imuse_internal.h"
#include "scumm_fuzz_engine.h"
#include "sound/mididrv.h"
#include "support/sink_midi_driver.h"

#include <memory>
#include <vector>

namespace {

const char *const kTags[4] = {"MIDI", "ROL ", "ADL ", nullptr};

} // End of anonymous namespace

// data[0]: bits 0-1 the resource's tag (3: the data is the whole resource), bit 2 the AdLib
// slot instead of the native one, bit 3 an MT-32 output, bit 4 Sam & Max's triggers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	ScummFuzz::fuzzDetector();
	const byte flags = data[0];
	std::vector<byte> sound;
	const char *tag = kTags[flags & 3];
	if (tag) {
		const uint32 total = (uint32)(size - 1 + 8);
		sound.assign(tag, tag + 4);
		sound.push_back(total >> 24);
		sound.push_back(total >> 16);
		sound.push_back(total >> 8);
		sound.push_back(total);
	}
	sound.insert(sound.end(), data + 1, data + size);
	byte *table[2] = {nullptr, sound.data()};
	uint32 sizes[2] = {0, (uint32)sound.size()};

	TestSupport::SinkMidiDriver *driver = new TestSupport::SinkMidiDriver(8);
	const bool adlib = (flags & 4) != 0;
	std::unique_ptr<Scumm::IMuse> imuse(
		Scumm::IMuse::create(ScummFuzz::silentSystem(), adlib ? nullptr : driver, adlib ? driver : nullptr));
	imuse->setBase(table, sizes, 2);
	imuse->internal()->_nativeMT32 = (flags & 8) != 0;
	Scumm::Instrument::nativeMT32((flags & 8) != 0);
	imuse->internal()->_samAndMax = (flags & 0x10) != 0;
	imuse->setMusicVolume(200);
	FuzzSupport::guarded([&] {
		imuse->doCommand(8, 1, 0, 0, 0, 0, 0, 0);
		for (int i = 0; i < 400; i++) {
			driver->tick();
			if (i == 100)
				imuse->doCommand(0x108, 1, 0, 2, 0, 0, 0, 0); // scan to beat 2
			if (i == 200)
				imuse->doCommand(0x107, 1, 0, 1, 0, 0, 0, 0); // jump back
			if (i == 250)
				imuse->doCommand(0x10D, 1, 0, 5, 0, 0, 0, 0); // fade out
		}
	});
	FuzzSupport::guarded([&] { imuse->stopAllSounds(); });
	imuse->terminate();
	imuse.reset();
	Scumm::Instrument::nativeMT32(false);
	return 0;
}
