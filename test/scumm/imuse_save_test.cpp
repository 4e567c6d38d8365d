// iMUSE in a save file: a song saved mid-way plays on from the same tick with its parts and
// instruments; damaged states (queue positions, part and player numbers, part lists, short
// streams) are refused and leave nothing playing.
#include "imuse_fixture.h"

#include "common/debug.h"
#include "scumm/serializer.h"
#include "sound/midiparser.h"
#include "support/memory_saves.h"
#include "support/test_util.h"

#include <cstring>
#include <string>

namespace ScummTest {
namespace imuse_save_test {

using namespace ScummTestData;

struct Out : public Common::OutSaveFile {
	uint32 write(const void *data, uint32 size) override {
		bytes.append((const char *)data, size);
		return size;
	}
	bool finalize() override { return true; }
	std::string bytes;
};

// A song on channel 0: program 5, a note every quarter (480 ticks), eight of them.
std::string song() {
	std::string ev = program(0, 0, 5);
	for (int i = 0; i < 8; i++)
		ev += noteOn(i ? 240 : 0, 0, 60 + i, 100) + noteOff(240, 0, 60 + i);
	return storedSound("MIDI", smf(ev + endOfTrack(0)));
}

// Sizes of the records in the current format.
const size_t kSequencerBytes = 44 + 64 * 8 * 2 + 16 * 21;
const size_t kPlayerBytes = 152;
const size_t kPartBytes = 22;

class IMuseSave : public IMuseFixture {
protected:
	std::string save() {
		Out out;
		Scumm::Serializer s(nullptr, &out, Scumm::kSavegameVersion);
		_imuse->saveOrLoad(&s, nullptr);
		EXPECT_FALSE(s.failed());
		return out.bytes;
	}
	// Loaded into a fresh sequencer over a fresh driver; the failure, or null.
	const char *load(const std::string &bytes, uint32 version = Scumm::kSavegameVersion) {
		_imuse->terminate();
		_imuse.reset();
		start();
		addSound(1, song());
		TestSupport::MemorySaves::In in(bytes);
		Scumm::Serializer s(&in, nullptr, version);
		_imuse->saveOrLoad(&s, nullptr);
		_leftOver = in.bytes.size() - in.pos;
		return s.failure();
	}
	size_t _leftOver = 0;

	// The notes the driver played from now on, over n ticks.
	std::vector<std::string> notesOver(int n) {
		_driver->log.clear();
		_driver->tick(n);
		return _driver->lines("ch0 noteOn");
	}
};

TEST_F(IMuseSave, ASongSavedMidwayPlaysOnFromTheSameTick) {
	start();
	addSound(1, song());
	ASSERT_EQ(cmd(8, 1), 0);
	cmd(0x100 + 2, 1, 90); // player volume
	_driver->tick(130);
	const uint32 tick = player(1)->_parser->getTick();
	const int slot = player(1)->_parts->_slot;
	const std::string bytes = save();

	// The same song run on without a save, for comparison.
	const std::vector<std::string> expected = notesOver(150);
	ASSERT_FALSE(expected.empty());

	ASSERT_EQ(load(bytes), nullptr);
	Scumm::Player *p = player(1);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->_parser->getTick(), tick);
	EXPECT_EQ(p->_volume, 90);
	ASSERT_NE(p->_parts, nullptr);
	EXPECT_EQ(p->_parts->_slot, slot);
	EXPECT_EQ(p->_parts->_instrument.type(), Scumm::Instrument::itProgram);
	EXPECT_TRUE(_driver->has("ch0 program 5")) << "the part sends its instrument again";
	EXPECT_EQ(notesOver(150), expected);
}

TEST_F(IMuseSave, InstrumentsOfEveryKindComeBack) {
	start();
	byte adlib[Scumm::Instrument::kAdlibSize];
	for (int i = 0; i < (int)sizeof(adlib); i++)
		adlib[i] = (byte)(i * 7);
	se()._parts[3]._instrument.setAdlib(adlib);
	se()._parts[4]._instrument.setProgram(42, true);
	const std::string bytes = save();
	ASSERT_EQ(load(bytes), nullptr);
	ASSERT_EQ(se()._parts[3]._instrument.type(), Scumm::Instrument::itAdlib);
	EXPECT_EQ(memcmp(static_cast<Scumm::Instrument_Adlib *>(se()._parts[3]._instrument.internal())->_data, adlib,
	                 sizeof(adlib)),
	          0);
	ASSERT_EQ(se()._parts[4]._instrument.type(), Scumm::Instrument::itProgram);
	auto *prog = static_cast<Scumm::Instrument_Program *>(se()._parts[4]._instrument.internal());
	EXPECT_EQ(prog->_program, 42);
	EXPECT_TRUE(prog->_mt32);
	EXPECT_EQ(se()._parts[5]._instrument.type(), Scumm::Instrument::itNone);
}

TEST_F(IMuseSave, ALoadedRolandTimbreWithoutAnEquivalentIsADebugLineNotAWarning) {
	start();
	std::string kazoo(254, '\0');
	kazoo[0] = 0x41;
	memcpy(&kazoo[7], "Kazoo     ", 10);
	testing::internal::CaptureStderr();
	se()._parts[6]._instrument.setRoland((const byte *)kazoo.data(), (uint32)kazoo.size());
	EXPECT_NE(testing::internal::GetCapturedStderr().find("MT-32 instrument \"Kazoo     \" not supported yet"),
	          std::string::npos)
	    << "made by the song";
	const std::string bytes = save();
	TestSupport::DebugLevelGuard level;
	gDebugLevel = 2;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	ASSERT_EQ(load(bytes), nullptr);
	const std::string err = testing::internal::GetCapturedStderr();
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("MT-32 custom instrument \"Kazoo     \" not supported"), std::string::npos);
	EXPECT_EQ(err.find("not supported"), std::string::npos);
	EXPECT_EQ(se()._parts[6]._instrument.type(), Scumm::Instrument::itRoland);
	EXPECT_FALSE(se()._parts[6]._instrument.isValid()) << "silent on General MIDI";
}

TEST_F(IMuseSave, OlderFormatsHoldTheFieldsOfTheirVersions) {
	// Silent states of older formats: the sizes follow from the fields each version holds
	// (sequencer, command queue, triggers, 8 players, 32 parts, instruments, old records).
	struct Case {
		uint32 version;
		size_t size;
	};
	const Case cases[] = {
	    {10, 42 + 8 * 118 + 32 * 23 + 104},
	    {16, 42 + 8 * 118 + 32 * 23 + 32 + 104},
	    {18, 42 + 8 * 154 + 32 * 22 + 32},
	    {30, 42 + 1024 + 8 * 152 + 32 * 22 + 32},
	    {54, kSequencerBytes + 8 * kPlayerBytes + 32 * kPartBytes + 32},
	};
	start();
	for (const Case &t : cases) {
		SCOPED_TRACE(t.version);
		std::string bytes(t.size, '\0');
		bytes[7] = 77; // master volume
		EXPECT_EQ(load(bytes, t.version), nullptr);
		EXPECT_EQ(_leftOver, 0u);
		EXPECT_EQ(se()._masterVolume, 77);
		EXPECT_STREQ(load(bytes.substr(0, t.size - 1), t.version), "the state ends early");
	}
}

TEST_F(IMuseSave, DamagedStatesAreRefusedAndNothingPlays) {
	start();
	addSound(1, song());
	ASSERT_EQ(cmd(8, 1), 0);
	_driver->tick(60);
	const int slot = player(1)->_parts->_slot;
	const std::string good = save();
	const size_t players = kSequencerBytes, parts = players + 8 * kPlayerBytes;
	ASSERT_GT(good.size(), parts + 32 * kPartBytes);
	ASSERT_EQ(good[players + 2], 1) << "player 1 is active";
	ASSERT_EQ(good.size(), parts + 32 * kPartBytes + 32 + 2) << "one part holds a program";

	struct Case {
		const char *name;
		size_t at;
		int value;
		const char *failure;
		size_t cut; // keep only this many bytes (0: all)
	};
	const size_t part = parts + slot * kPartBytes;
	const Case cases[] = {
	    {"queue position 64", 1, 64, "the iMUSE command queue position is out of range", 0},
	    {"queue end 200", 0, 200, "the iMUSE command queue position is out of range", 0},
	    {"a player's first part 33", players, 33, "an iMUSE player starts at no such part", 0},
	    {"a part's player 9", part + 4, 9, "an iMUSE part links to no such part or player", 0},
	    {"a part's next part 40", part, 40, "an iMUSE part links to no such part or player", 0},
	    {"a part linked to itself", part, slot + 1, "the iMUSE parts of a player are damaged", 0},
	    {"a free part owned by the player", parts + ((slot + 1) % 32) * kPartBytes + 4, 1,
	     "the iMUSE parts of a player are damaged", 0},
	    {"a part of a stopped player", part + 4, 2, "the iMUSE parts of a player are damaged", 0},
	    {"a stopped player's first part", players + kPlayerBytes, slot + 1, "the iMUSE parts of a player are damaged", 0},
	    // A player's four faders end its record; the first one made to run with no length.
	    {"a fade of no length", players + kPlayerBytes - 4 * 14, 1, "an iMUSE fader is damaged", 0},
	    {"cut inside the players", 0, -1, "the state ends early", players + 40},
	    {"cut inside the instruments", 0, -1, "the state ends early", good.size() - 3},
	};
	for (const Case &t : cases) {
		SCOPED_TRACE(t.name);
		std::string bad = t.cut ? good.substr(0, t.cut) : good;
		if (t.value >= 0)
			bad[t.at] = (char)t.value;
		EXPECT_STREQ(load(bad), t.failure);
		EXPECT_EQ(_imuse->getSoundStatus(1), 0);
		EXPECT_TRUE(notesOver(100).empty());
		// The sequencer still plays what is started afterwards.
		ASSERT_EQ(cmd(8, 1), 0);
		EXPECT_FALSE(notesOver(60).empty());
	}
}

} // End of namespace imuse_save_test
} // End of namespace ScummTest
