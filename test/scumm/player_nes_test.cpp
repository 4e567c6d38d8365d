// The NES player: effect streams on each APU channel at their pitch, the music sequencer
// and its instruments, effects over music, slots and priorities, and damaged streams.
#include "scumm/player_nes.h"

#include "chip_player_fixture.h"

#include <memory>

namespace ScummTest {
namespace player_nes_test {

using namespace ScummTestData;

const int kRate = 22050;
// NTSC NES CPU clock in Hz. The expected pitches are derived from it instead of being copied from
// rendered output.
const double kCpu = 1789773.0;

// The pulse timer counts period + 1 steps and a waveform takes 16 CPU cycles per step, so period
// 253 gives 1789773 / (16 * 254), about 440 Hz.
double pulseHz(int period) {
	return kCpu / (16.0 * (period + 1));
}

// Each test stores a resource under an id, starts it, and advances the player only by rendering,
// so the seconds passed to play() are the test's clock. Stream waits count frames at 60 a second.
class PlayerNESTest : public ChipPlayerFixture {
protected:
	void SetUp() override {
		ChipPlayerFixture::SetUp();
		_e = engineFor("maniac", "nes", 1);
		_p.reset(new Scumm::Player_NES(_e));
		_p->setMusicVolume(255);
	}
	// The player was built on _e, so it is released before the base fixture takes its own state
	// down.
	void TearDown() override {
		_p.reset();
		ChipPlayerFixture::TearDown();
	}
	// The frame count is truncated: 0.05 s asks for 1102 frames, not 1102.5.
	std::vector<int16> play(double seconds) { return render(*_p, (int)(seconds * kRate)); }

	// A pulse held at a constant volume 15, duty 2.
	static std::string pulse(int channel, int period, int frames) {
		// 0xBF also sets the length-counter halt bit (0x20), so the wait alone decides how long
		// the tone lasts. The period must stay below 2048, as its high bits share the last
		// register with the length bits: 400 is 0x190 and gives 0x90 and 0x09.
		return nesRegs(channel, 0xBF, 0x00, period & 0xFF, 0x08 | (period >> 8)) + nesWait(frames) + nesEnd();
	}
	// One note of instrument 4 (pulse 1) for a second, released, then the end.
	static std::string song(int pitch) {
		// The first argument of nesDelay and nesRelease is the size of the instrument table, 1
		// here. The waits add up to 80 frames, about 1.33 s.
		return nesMusic(5, {4}, {pitch}, nesPlay(0) + nesDelay(1, 60) + nesRelease(1, 4) + nesDelay(1, 20) + nesEnd());
	}

	Scumm::ScummEngine *_e = nullptr;
	std::unique_ptr<Scumm::Player_NES> _p;
};

TEST_F(PlayerNESTest, EffectsSoundAtTheirPitchOnEachChannel) {
	struct Case {
		const char *name;
		std::string stream;
		double hz; // 0: noise
	};
	// The triangle divides by 32 where a pulse divides by 16, so period 200 gives about 278 Hz.
	const Case cases[] = {
	    {"pulse 1", pulse(0, 253, 30), pulseHz(253)},
	    {"pulse 2", pulse(1, 400, 30), pulseHz(400)},
	    {"triangle", nesRegs(2, 0xFF, 0, 200, 0x08) + nesWait(30) + nesEnd(), kCpu / (32.0 * 201)},
	    {"noise", nesRegs(3, 0x3F, 0, 0x04, 0x08) + nesWait(30) + nesEnd(), 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		putSound(_e, 1, nesEffect(0, 5, c.stream));
		_p->startSound(1);
		std::vector<int16> out = play(0.4);
		EXPECT_GT(level(out, 500), 300.0);
		if (c.hz)
			EXPECT_NEAR(pitch(out, kRate, 500), c.hz, c.hz * 0.02);
		else
			EXPECT_GT(pitch(out, kRate, 500), 1000.0); // noise crosses far more often
		// The wait is 30 frames, or 0.5 s: the effect must still be current at 0.4 s and gone at
		// 0.6 s.
		EXPECT_EQ(_p->getSoundStatus(1), 1);
		play(0.2);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
		EXPECT_LT(level(play(0.2)), 1.0);
	}
}

TEST_F(PlayerNESTest, ApuEdges) {
	struct Case {
		const char *name;
		std::string stream;
		bool sounds;
	};
	// Both muted periods would give 1789773 / 96, about 18.6 kHz, which is more than half the
	// output rate.
	const Case cases[] = {
	    {"pulse period below 8 is muted", nesRegs(0, 0xBF, 0, 5, 0x08) + nesWait(20) + nesEnd(), false},
	    {"triangle period below 4 outputs 0", nesRegs(2, 0xFF, 0, 2, 0x08) + nesWait(20) + nesEnd(), false},
	    {"disabled length counter on a pulse", nesRegs(0, 0x9F, 0, 200, 0x00) + nesWait(60) + nesEnd(), true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		putSound(_e, 1, nesEffect(0, 5, c.stream));
		_p->startSound(1);
		// Only the first 0.05 s, about three frames, is measured, so the sounding case checks the
		// onset of the tone.
		const double l = level(play(0.05), 200);
		if (c.sounds)
			EXPECT_GT(l, 300.0);
		else
			EXPECT_LT(l, 1.0);
		// The waits last 20 frames or more, so the effect is still current here. It is stopped and
		// its tail drained to keep it out of the next case's level.
		_p->stopAllSounds();
		play(0.05);
	}
}

TEST_F(PlayerNESTest, SweepWithShiftZeroKeepsThePitch) {
	// 0x90 enables the sweep with a shift of 0. Two windows in a row are compared because a drift
	// would show only in the later one.
	putSound(_e, 1, nesEffect(0, 5, nesRegs(0, 0xBF, 0x80 | 0x10, 253, 0x08) + nesWait(60) + nesEnd()));
	_p->startSound(1);
	std::vector<int16> a = play(0.4), b = play(0.4);
	EXPECT_NEAR(pitch(a, kRate, 200), pulseHz(253), 5.0);
	EXPECT_NEAR(pitch(b, kRate, 0), pulseHz(253), 5.0);
	// A shift of 1 upwards lowers the pitch until the period overflows.
	putSound(_e, 2, nesEffect(0, 5, nesRegs(0, 0xBF, 0x80 | 0x70 | 1, 100, 0x08) + nesWait(60) + nesEnd()));
	// Sound 1 still has about 0.2 s to run, so this start relies on an equal priority being enough
	// to take the slot. Each sweep step adds half the period, 100 to 150 to 225, and the first
	// step alone drops the pitch from about 1107 to 741 Hz, below the 0.8 limit.
	_p->startSound(2);
	std::vector<int16> start = play(0.02), later = play(0.3);
	EXPECT_LT(pitch(later, kRate, 0), pulseHz(100) * 0.8);
}

TEST_F(PlayerNESTest, MusicPlaysItsInstrumentNotes) {
	putSound(_e, 1, song(33));
	_p->startSound(1);
	std::vector<int16> held = play(0.9);
	// Pitch number 33 comes out as timer period 301 for this instrument, about 370 Hz.
	EXPECT_NEAR(pitch(held, kRate, 500), pulseHz(301), 5.0);
	EXPECT_GT(level(held, 500), 300.0);
	play(0.5);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	EXPECT_LT(level(play(0.2)), 1.0);
}

// The effect covers 0.3 s to about 0.63 s of the song, whose only note is held until 1 s. The last
// window, 0.7 to 0.95 s, can therefore sound only if the note that started before the effect is
// restored.
TEST_F(PlayerNESTest, EffectMutesMusicAndTheLockedNoteComesBack) {
	putSound(_e, 1, song(33));
	putSound(_e, 2, nesEffect(0, 5, pulse(1, 253, 20)));
	_p->startSound(1);
	play(0.3);
	_p->startSound(2);
	std::vector<int16> during = play(0.3);
	EXPECT_NEAR(pitch(during, kRate, 300), pulseHz(253), 5.0);
	play(0.1);
	EXPECT_EQ(_p->getSoundStatus(2), 0);
	std::vector<int16> after = play(0.25);
	EXPECT_NEAR(pitch(after, kRate, 300), pulseHz(301), 5.0);
	EXPECT_GT(level(after, 300), 300.0);
}

TEST_F(PlayerNESTest, SlotsAndPriorities) {
	// A type-4 effect is dropped while music plays.
	putSound(_e, 1, song(33));
	putSound(_e, 2, nesEffect(4, 9, pulse(1, 253, 20)));
	_p->startSound(1);
	play(0.05);
	_p->startSound(2);
	EXPECT_EQ(_p->getSoundStatus(2), 0);
	_p->stopSound(1);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	// Without music it takes slot 0 from an effect of no higher priority.
	putSound(_e, 3, nesEffect(0, 9, pulse(0, 300, 200)));
	putSound(_e, 4, nesEffect(0, 3, pulse(0, 300, 200)));
	// Nothing is rendered between these starts, so the status has to change inside startSound
	// itself. The 200-frame waits keep sound 3 from ending by itself.
	_p->startSound(3);
	_p->startSound(4); // lower: ignored
	EXPECT_EQ(_p->getSoundStatus(4), 0);
	_p->startSound(2); // equal: replaces
	EXPECT_EQ(_p->getSoundStatus(2), 1);
	EXPECT_EQ(_p->getSoundStatus(3), 0);
	_p->stopAllSounds();
	EXPECT_EQ(_p->getSoundStatus(2), 0);
}

// Sound 1 starts first but reports status 1 while it waits. Sound 2 lasts 20 frames, 0.33 s, so
// the first window ends before the handover, the 0.05 s step crosses it, and the second window
// lies inside sound 1.
TEST_F(PlayerNESTest, SlotOneWaitsForSlotZero) {
	putSound(_e, 1, nesEffect(1, 5, pulse(1, 253, 20)));
	putSound(_e, 2, nesEffect(0, 5, pulse(0, 150, 20)));
	_p->startSound(1);
	_p->startSound(2);
	std::vector<int16> first = play(0.3);
	EXPECT_NEAR(pitch(first, kRate, 300), pulseHz(150), 8.0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	play(0.05);
	std::vector<int16> second = play(0.25);
	EXPECT_NEAR(pitch(second, kRate, 300), pulseHz(253), 5.0);
}

TEST_F(PlayerNESTest, VolumeScalesAndClamps) {
	putSound(_e, 1, nesEffect(0, 5, pulse(0, 253, 60)));
	struct Case {
		int volume;
		double atLeast, atMost;
	};
	// The 255 row must come before the 1000 row, which is compared with the checksum the former
	// stores.
	const Case cases[] = {{0, 0, 0.5}, {128, 300, 5000}, {255, 1000, 10000}, {1000, 1000, 10000}};
	uint32_t full = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.volume);
		// A new player for each volume starts from the same state, without which equal volumes
		// need not give equal checksums.
		_p.reset(new Scumm::Player_NES(_e));
		_p->setMusicVolume(c.volume);
		_p->startSound(1);
		std::vector<int16> out = play(0.5);
		EXPECT_GE(level(out), c.atLeast);
		EXPECT_LE(level(out), c.atMost);
		if (c.volume == 255)
			full = checksum(out);
		if (c.volume == 1000) {
			EXPECT_EQ(checksum(out), full);
		}
	}
}

TEST_F(PlayerNESTest, DamagedSoundsEndCleanly) {
	struct Case {
		const char *name;
		std::string sound;
	};
	// The register case passes its length because the leading zero byte would otherwise end the
	// string.
	const Case cases[] = {
	    {"effect loops without a delay", nesEffect(0, 5, nesRegs(0, 0xBF, 0, 200, 8) + nesLoop())},
	    {"effect without its end", nesEffect(0, 5, nesRegs(0, 0xBF, 0, 200, 8) + nesWait(5))},
	    {"effect registers cut short", nesEffect(1, 5, std::string("\x00\xBF", 2))},
	    {"effect delay cut short", nesEffect(0, 5, std::string(1, '\x80'))},
	    {"music loops without a delay", nesMusic(5, {4}, {33}, nesPlay(0) + nesLoop())},
	    {"music without its end", nesMusic(5, {4}, {33}, nesPlay(0) + nesDelay(1, 5))},
	    {"instrument past the tables", nesMusic(5, {200}, {33}, nesPlay(0) + nesDelay(1, 5) + nesEnd())},
	    {"pitches past the frequencies", nesMusic(5, {2, 11}, {250, 0}, nesPlay(0) + nesPlay(1) + nesDelay(2, 20) + nesEnd())},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		putSound(_e, 1, c.sound);
		_p->startSound(1);
		// A loop without a delay takes no playing time, so the player must give up on it by
		// itself; otherwise this render would not return. The other waits are at most 20 frames,
		// well inside the 2 s.
		play(2.0);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
		_p->stopAllSounds();
	}
}

TEST_F(PlayerNESTest, UnplayableResourcesAreRefused) {
	// The braces build a string from five byte values, zeros included.
	const std::string cases[] = {
	    std::string(3, '\0'),
	    nesEffect(7, 5, pulse(0, 253, 5)),                // no such slot type
	    std::string{0, 0, 2, 5, 50} + std::string(20, 1), // note tables past the end
	};
	for (const std::string &data : cases) {
		putSound(_e, 1, data);
		_p->startSound(1);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
	}
	_p->stopSound(-1); // ignored
}

TEST_F(PlayerNESTest, GoldenRender) {
	// Music on the pulses, the triangle and the noise with an effect over it.
	const std::vector<int> instruments = {4, 7, 10, 13, 2};
	const std::vector<int> pitches = {33, 28, 21, 5, 40};
	const int n = 5;
	// The delays add up to 65 frames, about 1.08 s, so the 1 s render stops before the song ends.
	// The 10-frame effect starts at 0.3 s, which puts the return of the music under the checksum
	// too.
	const std::string stream = nesPlay(0) + nesPlay(1) + nesPlay(2) + nesPlay(3) + nesDelay(n, 20) + nesPlay(4) +
	                           nesRelease(n, 7) + nesDelay(n, 15) + nesRelease(n, 4) + nesPlay(3) + nesDelay(n, 30) +
	                           nesEnd();
	putSound(_e, 1, nesMusic(5, instruments, pitches, stream));
	putSound(_e, 2, nesEffect(0, 5, pulse(1, 180, 10)));
	_p->startSound(1);
	std::vector<int16> out = play(0.3);
	_p->startSound(2);
	std::vector<int16> rest = play(0.7);
	out.insert(out.end(), rest.begin(), rest.end());
	EXPECT_GT(level(out), 300.0);
	// The checksum pins the exact samples, so a deliberate change to timing, mixing or tables
	// needs a new value here.
	EXPECT_EQ(checksum(out), 3177420200u);
}

} // End of namespace player_nes_test
} // End of namespace ScummTest
