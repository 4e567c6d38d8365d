// Fuzz target: an iMUSE music state loaded from the input (any format version) over a small
// song, then played on; a damaged state must be refused, never read past or played.
// Links with: pellmar_scumm
#include "scumm/imuse.h"
#include "scumm/imuse_internal.h"
#include "scumm/serializer.h"
#include "scumm_fuzz_engine.h"
#include "support/memory_saves.h"
#include "support/sink_midi_driver.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A "MIDI" resource: one track, a program and notes on channel 0, ppqn 480.
std::vector<byte> song() {
	const byte track[] = {0x00, 0xC0, 0x05, 0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0,
	                      0x00, 0x90, 62, 100, 0x83, 0x60, 0x80, 62, 0,  0x00, 0xFF, 0x2F, 0x00};
	std::vector<byte> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
	                         'M', 'T', 'r', 'k', 0, 0, 0, (byte)sizeof(track)};
	smf.insert(smf.end(), track, track + sizeof(track));
	const uint32 total = (uint32)smf.size() + 8;
	std::vector<byte> res = {'M', 'I', 'D', 'I', (byte)(total >> 24), (byte)(total >> 16), (byte)(total >> 8),
	                         (byte)total};
	res.insert(res.end(), smf.begin(), smf.end());
	return res;
}

} // End of anonymous namespace

// data[0]: the format version (8 to 62) and bit 7 the AdLib slot; the rest is the state.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 16)
		return 0;
	ScummFuzz::fuzzDetector();
	static std::vector<byte> sound = song();
	byte *table[2] = {nullptr, sound.data()};
	uint32 sizes[2] = {0, (uint32)sound.size()};

	TestSupport::SinkMidiDriver *driver = new TestSupport::SinkMidiDriver(8);
	const bool adlib = (data[0] & 0x80) != 0;
	std::unique_ptr<Scumm::IMuse> imuse(
	    Scumm::IMuse::create(ScummFuzz::silentSystem(), adlib ? nullptr : driver, adlib ? driver : nullptr));
	imuse->setBase(table, sizes, 2);
	imuse->setMusicVolume(200);
	FuzzSupport::guarded([&] {
		imuse->doCommand(8, 1, 0, 0, 0, 0, 0, 0);
		TestSupport::MemorySaves::In in(std::string((const char *)data + 1, size - 1));
		Scumm::Serializer s(&in, nullptr, 8 + (data[0] & 0x7F) % 55);
		imuse->saveOrLoad(&s, nullptr);
		for (int i = 0; i < 200; i++)
			driver->tick();
	});
	FuzzSupport::guarded([&] { imuse->stopAllSounds(); });
	imuse->terminate();
	imuse.reset();
	Scumm::Instrument::nativeMT32(false);
	return 0;
}
