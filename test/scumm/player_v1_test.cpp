// Version 1 Maniac Mansion's chunk sounds: speaker notes and sweeps, PCjr envelopes, sweeps
// and noise, repeats, priorities, and damaged chunk streams.
#include "scumm/player_v2.h"

#include "chip_player_fixture.h"

#include <memory>

namespace ScummTest {
namespace player_v1_test {

using namespace ScummTestData;

const int kRate = 22050;
// A tick divisor of 11930 gives 100 ticks a second.
const unsigned kMplex100 = 11930;
// As a chunk type this word ends the stream; in a PCjr list of channel offsets it marks an unused
// channel.
const unsigned kEnd = 0xFFFF;

// A test picks the device with player(), which decides whether the speaker or the PCjr stream of
// the resource is played. Time advances only through play().
class PlayerV1Test : public ChipPlayerFixture {
protected:
	void SetUp() override {
		ChipPlayerFixture::SetUp();
		_e = engineFor("maniac", nullptr, 1);
	}
	void TearDown() override {
		_p.reset();
		ChipPlayerFixture::TearDown();
	}
	// The new player is built before reset() destroys the old one. The returned pointer belongs to
	// _p and is dead after the next call.
	Scumm::Player_V1 *player(bool pcjr) {
		_p.reset(new Scumm::Player_V1(_e, pcjr));
		return _p.get();
	}
	std::vector<int16> play(double seconds) { return render(*_p, (int)(seconds * kRate)); }

	// A speaker stream of two 50-tick notes at 100 ticks a second.
	static std::string twoNotes(unsigned f1, unsigned f2) {
		// After chunk type 0 and the tick divisor come pairs of length and frequency divisor; a
		// length of 0 closes the notes. The pitch is 1193000 / divisor, so 2280 gives about 523
		// Hz.
		return words({0, kMplex100, 50, f1, 50, f2, 0, kEnd});
	}
	// A PCjr stream: channel 0 with an envelope plays notes (4-tick units, raw frequency).
	static std::string pcjrNotes(const std::vector<unsigned> &notes, unsigned tail = kEnd) {
		// The envelope words come directly before the notes of the channel. Of the four offsets in
		// the chunk header, only channel 0's is used.
		std::string env = words({15, 1, 4, 1, 2}); // attack, decay, level, sustain step and period
		std::string s = words({0, kMplex100, 14, kEnd, kEnd, kEnd}) + env + words(notes) + words({tail, kEnd});
		return s;
	}

	Scumm::ScummEngine *_e = nullptr;
	std::unique_ptr<Scumm::Player_V1> _p;
};

TEST_F(PlayerV1Test, SpeakerNotesPlayAtTheirPitchThenEnd) {
	putSound(_e, 1, v1Sound(5, false, twoNotes(2280, 1355), ""));
	player(false)->startSound(1);
	// The first note ends at 0.5 s, so b opens with 0.05 s of it, about 1102 frames; the 1500
	// passed to pitch() below leaves them out.
	std::vector<int16> a = play(0.45), b = play(0.45);
	EXPECT_NEAR(pitch(a, kRate, 500), 1193000.0 / 2280, 10.0);
	EXPECT_NEAR(pitch(b, kRate, 1500), 1193000.0 / 1355, 15.0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	// This takes the total to 1.1 s, past the 100 ticks of the two notes.
	play(0.2);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	EXPECT_EQ(_p->getMusicTimer(), 0);
}

TEST_F(PlayerV1Test, SpeakerSweepsRepeatThenEnd) {
	struct Case {
		const char *name;
		std::string stream;
		double playingAt, endedAt;
	};
	// Types 2 and 3 carry no tick divisor, unlike type 1: their start, end and step follow the
	// type directly.
	const Case cases[] = {
	    // 100 steps of 10 from 1000 to 2000, twice, at 100 ticks a second.
	    {"frequency sweep", words({1, kMplex100, 1000, 2000, 10, 2, kEnd}), 1.9, 2.2},
	    // A click train whose rate follows the sweep: 50 steps.
	    {"toggle sweep", words({2, 3000, 3500, 10, kEnd}), 0.05, 1.0},
	    {"noise sweep", words({3, 3000, 3500, 10, kEnd}), 0.02, 1.0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		putSound(_e, 1, v1Sound(5, false, c.stream, ""));
		player(false)->startSound(1);
		std::vector<int16> out = play(c.playingAt);
		EXPECT_GT(level(out), 100.0);
		EXPECT_EQ(_p->getSoundStatus(1), 1);
		// Renders the remainder, so the second status is read at endedAt seconds from the start.
		play(c.endedAt - c.playingAt);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
	}
}

TEST_F(PlayerV1Test, SweepStartsAtItsFrequency) {
	putSound(_e, 1, v1Sound(5, false, words({1, kMplex100, 2000, 2100, 1, 1, kEnd}), ""));
	player(false)->startSound(1);
	std::vector<int16> out = play(0.3);
	// The divisor rises by 1 per tick, from 2000 to 2030 in 0.3 s. Its mean of 2015 gives about
	// 592 Hz.
	EXPECT_NEAR(pitch(out, kRate, 200), 1193000.0 / 2015, 15.0);
}

TEST_F(PlayerV1Test, RepeatPointLoopsTheStream) {
	// 0xFFFE marks the repeat point and 0xFFFD jumps back to it, so the stream has no end marker.
	// One pass is 20 ticks, and 3 s take it round about 15 times.
	const std::string stream = words({0xFFFE}) + words({0, kMplex100, 20, 2280, 0}) + words({0xFFFD});
	putSound(_e, 1, v1Sound(5, false, stream, ""));
	player(false)->startSound(1);
	std::vector<int16> out = play(3.0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	EXPECT_NEAR(pitch(out, kRate, 1000), 1193000.0 / 2280, 10.0);
	_p->stopSound(1);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	// Lets the tail of the tone run out before silence is measured.
	play(0.2);
	EXPECT_LT(level(play(0.2)), 1.0);
}

TEST_F(PlayerV1Test, PcjrEnvelopeNotes) {
	// Two notes of 25 x 4 ticks; between them the release.
	putSound(_e, 1, v1Sound(5, false, "", pcjrNotes({25, 127, 25, 76})));
	player(true)->startSound(1);
	std::vector<int16> a = play(0.9), b = play(0.9);
	// PCjr tones are 111860 / divisor, the chip's 3.58 MHz clock over 32: 127 gives about 881 Hz
	// and 76 about 1472 Hz. Each note lasts 100 ticks, or 1 s.
	EXPECT_NEAR(pitch(a, kRate, 2000), 111860.0 / 127, 15.0);
	EXPECT_NEAR(pitch(b, kRate, 2000), 111860.0 / 76, 25.0);
	EXPECT_GT(level(a, 2000), 500.0);
	play(0.4);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
}

TEST_F(PlayerV1Test, PcjrRestartFromTheFirstChunk) {
	// Placed after the notes, 0xFFFE sends the PCjr stream back to its first chunk, whereas a
	// speaker stream uses it to mark the repeat point. One pass has a single 40-tick note, so
	// status 1 after 3 s means it did restart.
	putSound(_e, 1, v1Sound(5, false, "", pcjrNotes({10, 127}, 0xFFFE)));
	player(true)->startSound(1);
	play(3.0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	_p->stopAllSounds();
	EXPECT_EQ(_p->getSoundStatus(1), 0);
}

TEST_F(PlayerV1Test, PcjrSweepsAndNoise) {
	struct Case {
		const char *name;
		std::string stream;
		double hz; // 0: not a tone
		double endedAt;
	};
	// In the first case the kEnd after the divisor means there is no second sweep, while the
	// 0xFFFF after 200 is a step of -1. Over the 0.5 s measured the divisor falls from 200 to
	// about 150, hence the expected value near the middle and the 10% tolerance.
	const Case cases[] = {
	    // Channel 1 (register 0x20) from 200 down by 1 for 100 ticks, then ends.
	    {"frequency sweep", words({1, kMplex100, kEnd, 0x20, 200, 0xFFFF, 100, kEnd, kEnd}), 111860.0 / 170,
	     1.2},
	    // Noise channel volume sweep with a second sweep of channel 0's frequency.
	    {"noise with a second sweep",
	     words({1, kMplex100, 20, 0xE4, 2, 0, 100, kEnd, kEnd}) + words({0x00, 127, 0, 200, kEnd}), 0, 1.2},
	    // Noise decaying by 1 per tick from 1, twice.
	    {"noise repeats", words({3, kMplex100, 0xE5, 1, 2, 1, 1, kEnd}), 0, 0.5},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		putSound(_e, 1, v1Sound(5, false, "", c.stream));
		player(true)->startSound(1);
		std::vector<int16> out = play(0.5);
		EXPECT_GT(level(out), 100.0);
		if (c.hz) {
			EXPECT_NEAR(pitch(out, kRate, 500), c.hz, c.hz * 0.1);
		}
		// For the last case this renders nothing, so the sound must already have ended within the
		// first 0.5 s.
		play(c.endedAt - 0.5);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
	}
}

// Sound 1 is the only restartable one, so it is queued when sound 2 interrupts it. Sound 3 is
// neither restartable nor of a high enough priority, and is dropped.
TEST_F(PlayerV1Test, PrioritiesAndRestartable) {
	putSound(_e, 1, v1Sound(3, true, words({0, kMplex100, 300, 2280, 0, kEnd}), ""));
	putSound(_e, 2, v1Sound(5, false, twoNotes(1355, 1355), ""));
	putSound(_e, 3, v1Sound(4, false, twoNotes(1000, 1000), ""));
	player(false)->startSound(1);
	play(0.2);
	_p->startSound(2);
	EXPECT_EQ(_p->getSoundStatus(1), 1); // queued
	EXPECT_EQ(_p->getSoundStatus(2), 1);
	_p->startSound(3); // lower than the current one
	EXPECT_EQ(_p->getSoundStatus(3), 0);
	// Sound 2 lasts 100 ticks, so 1.1 s takes it past its end, and sound 1 returns from the queue
	// without another startSound.
	play(1.1);
	EXPECT_EQ(_p->getSoundStatus(2), 0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	EXPECT_NEAR(pitch(play(0.5), kRate, 500), 1193000.0 / 2280, 10.0);
}

TEST_F(PlayerV1Test, DamagedStreamsEndCleanly) {
	struct Case {
		const char *name;
		bool pcjr;
		std::string stream;
	};
	// The jumps to themselves use no ticks, so the player must break out of them or a render call
	// would not return. The cut streams end where another word is expected, and the offsets of
	// 0x7000 point far outside the resource.
	const Case cases[] = {
	    {"repeat point jumping to itself", false, words({0xFFFE, 0xFFFD})},
	    {"repeat point jumping to itself", true, words({0xFFFE, 0xFFFC, 0xFFFD})},
	    {"note cut short", false, words({0, kMplex100, 20})},
	    {"sweep cut short", false, words({1, kMplex100, 1000})},
	    {"no end marker", false, words({0, kMplex100, 20, 2000, 0})},
	    {"channel offset past the data", true, words({0, kMplex100, 0x7000, kEnd, kEnd, kEnd})},
	    {"sweep register with bit 4", true, words({1, kMplex100, kEnd, 0x10, 200, 1, 100, kEnd})},
	    {"second sweep register with bit 4", true,
	     words({1, kMplex100, 30, 0x20, 200, 1, 100, kEnd}) + words({0x10, 127, 0, 200, kEnd})},
	    {"noise register of a tone channel", true, words({3, kMplex100, 0x25, 1, 2, 1, kEnd})},
	    {"second sweep pointer past the data", true, words({1, kMplex100, 0x7000, 0x20, 200, 1, 100, kEnd})},
	    {"envelope level far past silence", true,
	     words({0, kMplex100, 14, kEnd, kEnd, kEnd}) + words({15, 60000, 60000, 30000, 0}) + words({10, 127, kEnd, kEnd})},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.name << (c.pcjr ? " pcjr" : " speaker"));
		// The other device's stream is left empty, so only the damaged one can be played.
		putSound(_e, 1, c.pcjr ? v1Sound(5, false, "", c.stream) : v1Sound(5, false, c.stream, ""));
		player(c.pcjr)->startSound(1);
		play(2.0);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
	}
}

// Type 7 is not among the chunk types 0 to 3 used by these tests. The player neither skips it nor
// ends the sound, which stays current until something stops or replaces it.
TEST_F(PlayerV1Test, UnknownChunkStallsSilently) {
	putSound(_e, 1, v1Sound(5, false, words({7, 1, 2, 3, kEnd}), ""));
	player(false)->startSound(1);
	EXPECT_LT(level(play(1.0)), 1.0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
}

TEST_F(PlayerV1Test, ResourcesWithoutTheDevicesDataAreRefused) {
	// Nothing is rendered before the status is read, so the refusal must happen in startSound.
	for (const std::string &data : {std::string(5, '\0'), v1Sound(5, false, twoNotes(2000, 2000), "")}) {
		putSound(_e, 1, data);
		player(true)->startSound(1); // the PCjr offset is 0 or short
		EXPECT_EQ(_p->getSoundStatus(1), 0);
	}
}

TEST_F(PlayerV1Test, GoldenRenders) {
	const std::string speaker = twoNotes(2280, 1500) + words({1, kMplex100, 1000, 1400, 8, 1, 2, 3000, 3300, 10, kEnd});
	const std::string pcjr = pcjrNotes({20, 127, 20, 90}) +
	                         words({3, kMplex100, 0xE7, 300, 2, 2, 1, 1, 1, 2, kEnd});
	// One resource carries both streams, and each pass builds a fresh player, so the two checksums
	// do not depend on the order of the cases.
	putSound(_e, 1, v1Sound(5, false, speaker, pcjr));
	struct Case {
		bool pcjr;
		uint32_t sum;
	};
	const Case cases[] = {{false, 1220717971u}, {true, 4163031230u}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pcjr);
		player(c.pcjr)->startSound(1);
		std::vector<int16> out = play(2.0);
		EXPECT_GT(level(out), 100.0);
		// The sum covers the full 2 s, so a change to pitch, envelope, noise or tick timing in
		// that span shows up here even where the tolerances of the other tests would let it
		// through.
		EXPECT_EQ(checksum(out), c.sum);
	}
}

} // End of namespace player_v1_test
} // End of namespace ScummTest
