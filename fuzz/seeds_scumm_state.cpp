// Seeds of the fuzz targets that read parts of a SCUMM saved state: iMUSE's music state and
// the Humongous sprite tables as the engine writes them (a song of the test data builder
// played part-way, sprites set up), and the resources list written field by field.
// Links with: pellmar_scumm pellmar_fuzz_support pellmar_testdata_scumm
#include "scumm/imuse.h"
#include "scumm/serializer.h"
#include "scumm/sprite_he.h"
#include "scumm_fuzz_engine.h"
#include "seeds.h"
#include "support/sink_midi_driver.h"
#include "support/scumm/blocks.h"
#include "support/scumm/sounds.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

struct StateOut : public Common::OutSaveFile {
	uint32 write(const void *data, uint32 size) override {
		bytes.append((const char *)data, size);
		return size;
	}
	bool finalize() override { return true; }
	std::string bytes;
};

// What the loaders take as their first byte: the format version less 8, of 55.
const int kVersionByte = (int)Scumm::kSavegameVersion - 8;

// The state of a song of eight notes on channel 0 after ticks ticks; bit 7 of the first byte
// loads it as the AdLib driver's.
std::string imuseState(bool adlib, int ticks) {
	std::string events = program(0, 0, 5);
	for (int i = 0; i < 8; i++)
		events += noteOn(i ? 240 : 0, 0, 60 + i, 100) + noteOff(240, 0, 60 + i);
	std::string song = storedSound("MIDI", smf(events + endOfTrack(0)));
	byte *table[2] = {nullptr, (byte *)&song[0]};
	uint32 sizes[2] = {0, (uint32)song.size()};
	TestSupport::SinkMidiDriver *driver = new TestSupport::SinkMidiDriver(8);
	std::unique_ptr<Scumm::IMuse> imuse(
	    Scumm::IMuse::create(ScummFuzz::silentSystem(), adlib ? nullptr : driver, adlib ? driver : nullptr));
	imuse->setBase(table, sizes, 2);
	imuse->setMusicVolume(200);
	imuse->doCommand(8, 1, 0, 0, 0, 0, 0, 0);
	for (int i = 0; i < ticks; i++)
		driver->tick();
	StateOut out;
	Scumm::Serializer s(nullptr, &out, Scumm::kSavegameVersion);
	imuse->saveOrLoad(&s, nullptr);
	imuse->stopAllSounds();
	imuse->terminate();
	return u8(kVersionByte | (adlib ? 0x80 : 0)) + out.bytes;
}

FuzzSeeds::Seeds imuseSaveSeeds(const std::string &) {
	ScummFuzz::fuzzDetector();
	return {{"start", imuseState(false, 0)}, {"playing", imuseState(false, 150)}, {"adlib", imuseState(true, 90)}};
}

// The sprite and group tables of a Humongous engine with some sprites placed and grouped. The
// loader takes the format version from the input's size (48 + size % 20): the seeds are padded
// to the current one.
FuzzSeeds::Seeds spriteSaveSeeds(const std::string &) {
	GameDetector &detector = ScummFuzz::fuzzDetector();
	detector._targetName = "freddi3";
	const Scumm::ScummGameEntry game = *Scumm::findGameEntry("freddi3");
	const byte md5[16] = {0};
	std::unique_ptr<Scumm::ScummEngine_v90he> engine(
	    new Scumm::ScummEngine_v90he(&detector, ScummFuzz::silentSystem(), game, md5, 0));
	Scumm::Sprite *sp = engine->_sprite;
	sp->allocTables(16, 64, 64);
	sp->resetTables(false);
	auto state = [&]() {
		StateOut out;
		Scumm::Serializer s(nullptr, &out, Scumm::kSavegameVersion);
		sp->saveOrLoadSpriteData(&s);
		std::string bytes = out.bytes;
		while ((48 + bytes.size() % 20) != Scumm::kSavegameVersion)
			bytes += '\0';
		return bytes;
	};
	const std::string empty = state();
	for (int i = 1; i <= 5; i++) {
		sp->setSpritePosition(i, 10 * i, 5 * i);
		sp->setSpritePriority(i, 6 - i);
		sp->setSpriteGroup(i, 1 + i % 2);
		sp->setSpriteFlagActive(i, 1);
		sp->setSpriteDist(i, i, -i);
	}
	sp->setGroupPosition(1, 4, 8);
	sp->setGroupBounds(2, 0, 0, 100, 80);
	sp->setGroupPriority(2, 3);
	const std::string placed = state();
	return {{"empty", empty}, {"placed", placed}};
}

// The resources of a state as format 26 on lists them: per type its number, then each
// resource's index, size and bytes (inventory and new names with their object), 0xFFFF ending
// each list; before 26 every index of every kept type in turn, each with its size.
FuzzSeeds::Seeds stateResourceSeeds(const std::string &) {
	struct Entry {
		int type, index;
		std::string bytes;
		int object;
	};
	const std::vector<Entry> entries = {{5, 1, "key", 40}, {5, 3, "rubber chicken", 41}, {7, 2, std::string(12, '\x07'), 0},
	                                    {8, 1, "look at", 0}, {16, 2, "new name", 42}};
	std::string typed;
	for (int type : {5, 7, 8, 16}) {
		typed += le16(type);
		for (const Entry &e : entries) {
			if (e.type != type)
				continue;
			typed += le16(e.index) + le32((uint32_t)e.bytes.size()) + e.bytes;
			if (type == 5 || type == 16)
				typed += le16(e.object);
		}
		typed += le16(0xFFFF);
	}
	typed += le16(0xFFFF);
	// Version 25: inventory 1-7, strings 1-5 and verbs 1-5 of the target's engine, each a size
	// (0 for none) and the bytes.
	std::string indexed;
	for (int idx = 1; idx < 8; idx++)
		indexed += idx == 1 ? le32(3) + "key" + le16(40) : le32(0);
	for (int idx = 1; idx < 6; idx++)
		indexed += idx == 2 ? le32(4) + "text" : le32(0);
	for (int idx = 1; idx < 6; idx++)
		indexed += idx == 1 ? le32(4) + "walk" : le32(0);
	return {{"typed", u8(kVersionByte) + typed}, {"typed-26", u8(26 - 8) + typed}, {"per-index", u8(25 - 8) + indexed}};
}

PELLMAR_FUZZ_SEEDS(scumm_imuse_save, imuseSaveSeeds);
PELLMAR_FUZZ_SEEDS(scumm_sprite_save, spriteSaveSeeds);
PELLMAR_FUZZ_SEEDS(scumm_state_resources, stateResourceSeeds);

} // End of anonymous namespace
