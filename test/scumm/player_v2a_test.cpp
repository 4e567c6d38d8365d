// The Amiga version 2 player: sounds known by their CRC, their lengths and pitches, restarts,
// the slot limit, the music's note lists, and data that does not hold what its CRC promises.
#include "scumm/player_v2a.h"

#include "chip_player_fixture.h"
#include "scumm/player_mod.h"
#include "sound/mixer.h"

#include <memory>

namespace ScummTest {
namespace player_v2a_test {

using namespace ScummTestData;

const int kRate = 22050;
const int kTick = kRate / 60; // 367 frames

class PlayerV2ATest : public ChipPlayerFixture {
protected:
	void SetUp() override {
		ChipPlayerFixture::SetUp();
		_e = engineFor("maniac", "amiga", 2);
		_p.reset(new Scumm::Player_V2A(_e));
	}
	void TearDown() override {
		_p.reset();
		ChipPlayerFixture::TearDown();
	}
	// The premix stream the player made: the engine's mixer mixes it.
	std::vector<int16> play(int frames) {
		std::vector<int16> buf(2 * frames), left;
		_e->_mixer->mixCallback(_e->_mixer, (byte *)buf.data(), 4 * frames);
		for (int i = 0; i < frames; i++)
			left.push_back(buf[2 * i]);
		return left;
	}

	// The four-list music of CRC 42F9469F (looped) or BDA01BB6 (once): list 0 holds the notes,
	// the others only their end.
	std::string music(bool looped, const std::vector<std::string> &notes) {
		const int inst = looped ? 1526 : 1656, env = looped ? 1590 : 1720, samples = looped ? 2614 : 3768;
		const int lists[4] = {looped ? 1110 : 1112, looped ? 1302 : 1608, looped ? 1494 : 1624, looped ? 1510 : 1640};
		std::string list0;
		for (const std::string &n : notes)
			list0 += n;
		list0 += v2aEndOfList();
		return v2aSound(looped ? 0x42F9469Fu : 0xBDA01BB6u, samples + 200,
		                {{(size_t)lists[0], list0},
		                 {(size_t)lists[1], v2aEndOfList()},
		                 {(size_t)lists[2], v2aEndOfList()},
		                 {(size_t)lists[3], v2aEndOfList()},
		                 {(size_t)inst, v2aInstrument(0, 64, 0, 64, 64)},
		                 {(size_t)env, v2aEnvelope({200})},
		                 {(size_t)samples, squareWave(128, 32, 100)}});
	}

	Scumm::ScummEngine *_e = nullptr;
	std::unique_ptr<Scumm::Player_V2A> _p;
};

TEST_F(PlayerV2ATest, BuiltDataHasTheCrcItAskedFor) {
	const std::string s = v2aSound(0x754D75EFu, 3000, {});
	EXPECT_EQ(crc32Of(s.substr(10)), 0x754D75EFu);
}

TEST_F(PlayerV2ATest, SingleSoundPlaysOnceAtItsRateForItsTicks) {
	// 1848 bytes from 118 at 3579545 / 508 = 7046 Hz for 16 ticks; a 32-sample square is 220 Hz.
	putSound(_e, 1, v2aSound(0x754D75EFu, 2000, {}));
	_p->startSound(1);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	std::vector<int16> out = play(15 * kTick);
	EXPECT_NEAR(pitch(out, kRate, 200), 7046.0 / 32, 3.0);
	EXPECT_GT(level(out, 200), 3000.0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	play(1);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	EXPECT_LT(level(play(1000)), 1.0);
}

TEST_F(PlayerV2ATest, StartingAgainRestartsAndANinthIsDropped) {
	// A looped sound plays until stopped.
	for (int i = 1; i <= 9; i++)
		putSound(_e, i, v2aSound(0x8FAB08C4u, 11300, {}));
	_p->startSound(1);
	play(1000);
	_p->startSound(1);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	for (int i = 2; i <= 9; i++)
		_p->startSound(i);
	for (int i = 1; i <= 8; i++)
		EXPECT_EQ(_p->getSoundStatus(i), 1) << i;
	EXPECT_EQ(_p->getSoundStatus(9), 0);
	_p->stopSound(3);
	EXPECT_EQ(_p->getSoundStatus(3), 0);
	_p->startSound(9);
	EXPECT_EQ(_p->getSoundStatus(9), 1);
	_p->stopAllSounds();
	for (int i = 1; i <= 9; i++)
		EXPECT_EQ(_p->getSoundStatus(i), 0);
	EXPECT_LT(level(play(1000), 100), 1.0);
}

TEST_F(PlayerV2ATest, UnknownAndDamagedDataPlayNothing) {
	struct Case {
		const char *name;
		std::string data;
	};
	std::string longLength = v2aSound(0x754D75EFu, 2000, {});
	longLength.replace(8, 2, bew(5000));
	const Case cases[] = {
	    {"unknown crc", v2aSound(0x12345678u, 2000, {})},
	    {"crc length past the resource", longLength},
	    {"too short for a length", std::string(9, '\0')},
	    {"sample past the resource", v2aSound(0x754D75EFu, 500, {})},
	    {"second sample past the resource", v2aSound(0x15606D06u, 370, {})},
	    {"unsupported", v2aSound(0xB0F77006u, 100, {})},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		putSound(_e, 1, c.data);
		_p->startSound(1);
		play(kTick + 1);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
		EXPECT_LT(level(play(500)), 1.0);
	}
}

TEST_F(PlayerV2ATest, MusicPlaysItsNotesAndLoopedListsStartOver) {
	// A 20-tick note at period 428 (8363 Hz, 261 Hz for the 32-sample square), then a rest.
	const std::vector<std::string> notes = {v2aNote(0, 428, 20, 0, 0), v2aNote(40, 428, 20, 0, 0)};
	putSound(_e, 1, music(true, notes));
	_p->startSound(1);
	std::vector<int16> first = play(18 * kTick);
	EXPECT_NEAR(pitch(first, kRate, 100), 8363.0 / 32, 4.0);
	EXPECT_GT(level(first, 100), 1000.0);
	std::vector<int16> gap = play(20 * kTick);
	EXPECT_LT(level(gap, 3 * kTick, 19 * kTick), 1.0);
	// After the list's end it starts over: still playing long after.
	play(300 * kTick);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	EXPECT_GT(level(play(200 * kTick)), 1000.0);

	putSound(_e, 2, music(false, notes));
	_p->startSound(2);
	_p->stopSound(1);
	play(70 * kTick);
	EXPECT_EQ(_p->getSoundStatus(2), 0);
}

TEST_F(PlayerV2ATest, MusicWithBrokenListsEnds) {
	struct Case {
		const char *name;
		std::vector<std::string> notes;
	};
	const Case cases[] = {
	    {"instrument past the resource", {v2aNote(0, 428, 20, 0, 3000)}},
	    {"period zero", {v2aNote(0, 0, 20, 1, 0)}},
	    {"long note past the envelope", {v2aNote(0, 428, 600, 2, 0)}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		putSound(_e, 1, music(false, c.notes));
		_p->startSound(1);
		play(700 * kTick);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
	}
	// A list without its end record runs past the resource (the other lists lie past it).
	std::string runaway = v2aSound(0xBDA01BB6u, 1140, {{1112, v2aNote(0, 428, 2, 0, 0)}});
	putSound(_e, 1, runaway);
	_p->startSound(1);
	play(300 * kTick);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
}

TEST_F(PlayerV2ATest, EverySoundClassPlaysAndGoldenRender) {
	// Every known sound on square-wave data, two seconds each, with the music's lists left to
	// whatever the square wave says.
	std::vector<int16> all;
	for (uint32_t crc : v2aKnownCrcs()) {
		SCOPED_TRACE(testing::Message() << std::hex << crc);
		putSound(_e, 1, v2aSound(crc, 28000, {}));
		_p->startSound(1);
		std::vector<int16> out = play(2 * kRate);
		all.insert(all.end(), out.begin(), out.end());
		_p->stopAllSounds();
	}
	EXPECT_EQ(checksum(all), 2847200151u);
}

} // End of namespace player_v2a_test
} // End of namespace ScummTest
