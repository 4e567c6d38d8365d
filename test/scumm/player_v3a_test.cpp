// The Amiga version 3 player: instruments from their resource, song notes at the period of
// their range, repeats and ends, the music timer, effects and their lengths, and bad data.
#include "scumm/player_v3a.h"

#include "chip_player_fixture.h"
#include "sound/mixer.h"

#include <memory>

namespace ScummTest {
namespace player_v3a_test {

using namespace ScummTestData;

const int kRate = 22050;
// The division drops half a frame: 22050 / 60 is 367.5, so n ticks of this length fall n / 2
// frames short of n sixtieths of a second. Twenty ticks are 7340 frames, not 7350, which matters
// wherever a test asks for a status right at a sound's end.
const int kTick = kRate / 60;
const double kClock = 3579545.0;

// Holds one engine and one player. Tests store sounds as resources, start them, and let time pass
// by mixing frames with play(); nothing waits on a real clock. SetUp leaves a Loom player ready,
// and useGame swaps in another game, pitch adjustment or octave table together with a fresh
// player.
class PlayerV3ATest : public ChipPlayerFixture {
protected:
	void SetUp() override {
		ChipPlayerFixture::SetUp();
		_e = engineFor("maniac", "amiga", 3);
		useGame(Scumm::GID_LOOM);
	}
	void TearDown() override {
		// The player was built on _e, so it goes before the base fixture's own teardown.
		_p.reset();
		ChipPlayerFixture::TearDown();
	}
	// The game, its instruments (octave of range r: r, at most 3) and a new player.
	void useGame(int gameId, int pitchAdjust = 0, const std::vector<int> &octaves = {0, 1, 2, 3, 3, 3}) {
		// The old player goes before the game id and the instruments change under it.
		_p.reset();
		_e->_gameId = (uint8)gameId;
		const bool loom = gameId == Scumm::GID_LOOM;
		// The instruments are resource 79 for Loom and 83 otherwise. They are stored before the
		// player is built, so it finds them whenever it reads them.
		putSound(_e, loom ? 79 : 83,
		         v3aInstruments(loom, loom ? 9 : 12, squareWave(64, 16, 100), squareWave(64, 16, 100), octaves,
		                        pitchAdjust));
		_p.reset(new Scumm::Player_V3A(_e));
	}
	// Mixes this many stereo frames, 4 bytes each, and keeps the left samples. It also moves the
	// player on, so successive calls give successive stretches of the same sound.
	std::vector<int16> play(int frames) {
		std::vector<int16> buf(2 * frames), left;
		_e->_mixer->mixCallback(_e->_mixer, (byte *)buf.data(), 4 * frames);
		for (int i = 0; i < frames; i++)
			left.push_back(buf[2 * i]);
		return left;
	}
	// The tone of a 16-sample square wave at the period.
	static double hz(int period) { return kClock / period / 16; }

	Scumm::ScummEngine *_e = nullptr;
	std::unique_ptr<Scumm::Player_V3A> _p;
};

TEST_F(PlayerV3ATest, NotesTakeThePeriodOfTheirRange) {
	struct Case {
		int game, adjust, pitch;
		int period;
	};
	// The column is the adjusted pitch modulo 12: 50 is 4 * 12 + 2, so column 2. Adjusted by -12
	// it is 38, or 3 * 12 + 2: the same column one range lower, at twice the period, 762 against
	// 381.
	const Case cases[] = {
	    {Scumm::GID_LOOM, 0, 50, 381},   // range 2, octave 2, column 2
	    {Scumm::GID_LOOM, -12, 50, 762}, // adjusted down to range 1
	    {Scumm::GID_LOOM, 0, 30, 1208},  // range 0 (below it too), column 6
	    {Scumm::GID_INDY3, 0, 62, 190},  // range 3, octave 3, column 2
	    {Scumm::GID_INDY3, 0, 120, 214}, // ranges stop at 5, here octave 3; column 0
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " adjust " << c.adjust);
		useGame(c.game, c.adjust);
		putSound(_e, 1, v3aSong(v3aNote(0, c.pitch, 100, 60) + v3aEnd()));
		_p->startSound(1);
		std::vector<int16> out = play(50 * kTick);
		// Neighbouring semitones lie about 6 percent apart, so a tolerance of 2 percent still
		// tells one column from the next.
		EXPECT_NEAR(pitch(out, kRate, 2 * kTick), hz(c.period), hz(c.period) * 0.02);
		EXPECT_GT(level(out, 2 * kTick), 1000.0);
	}
}

TEST_F(PlayerV3ATest, SongsRepeatOrEnd) {
	// The song waits for its longest note (20 ticks) before it repeats or ends.
	putSound(_e, 1, v3aSong(v3aNote(0, 50, 100, 20) + v3aNote(1, 54, 100, 10) + v3aRepeat()));
	putSound(_e, 2, v3aSong(v3aNote(0, 50, 100, 20) + v3aNote(1, 54, 100, 10) + v3aEnd()));
	_p->startSound(1);
	// Fifteen times the song's 20 ticks, so it has repeated many times before it is checked.
	play(300 * kTick);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	EXPECT_GT(level(play(30 * kTick)), 1000.0);
	_p->startSound(2); // a new song replaces the current one
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	play(20 * kTick);
	EXPECT_EQ(_p->getSoundStatus(2), 1);
	play(10 * kTick);
	EXPECT_EQ(_p->getSoundStatus(2), 0);
	EXPECT_LT(level(play(10 * kTick)), 1.0);
}

TEST_F(PlayerV3ATest, RestsWaitAndTheMusicTimerCountsHalfSeconds) {
	putSound(_e, 1, v3aSong(v3aNote(0, 0, 0, 90) + v3aNote(0, 50, 100, 30) + v3aEnd()));
	_p->startSound(1);
	std::vector<int16> rest = play(80 * kTick);
	EXPECT_LT(level(rest), 1.0);
	// The 90-tick rest has 10 ticks left here, so the note sounds in the second half of this
	// stretch.
	std::vector<int16> note = play(20 * kTick);
	EXPECT_GT(level(note, 5 * kTick), 1000.0);
	// A half second is 30 ticks, so 100 ticks hold three whole ones.
	EXPECT_EQ(_p->getMusicTimer(), 3); // 100 ticks
	_p->stopSound(1);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	putSound(_e, 2, v3aSong(v3aNote(0, 50, 100, 200) + v3aEnd()));
	_p->startSound(2);
	play(kRate);
	// One second gives 2, not 5: the count from the first song does not carry over.
	EXPECT_EQ(_p->getMusicTimer(), 2);
}

TEST_F(PlayerV3ATest, EffectsHoldTheirSlotForTheirLength) {
	struct Case {
		int game, nr;
		size_t size;
		int period;
		bool loop;
		int ticks; // -1: until stopped
	};
	// The lengths fit the whole ticks the sample lasts plus one, with the rate cut to whole hertz.
	// 3579545 / 508 gives 7046 Hz, so 7046 bytes last 60 ticks and hold 61; 3579545 / 200 gives
	// 17897 Hz, so 1000 bytes last 3.35 ticks and hold 4.
	const Case cases[] = {
	    {Scumm::GID_LOOM, 5, 7046, 508, false, 61},
	    {Scumm::GID_LOOM, 5, 1000, 200, false, 4},
	    {Scumm::GID_INDY3, 60, 1000, 200, false, 240}, // Indiana Jones' sound 60 holds 4 seconds
	    {Scumm::GID_LOOM, 5, 1000, 200, true, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "sound " << c.nr << " period " << c.period);
		useGame(c.game);
		putSound(_e, c.nr, v3aEffect(squareWave(c.size, 16, 100), c.period, 63, c.loop));
		_p->startSound(c.nr);
		const int hold = c.ticks < 0 ? 400 : c.ticks;
		// Stopping one tick early lets the same case show that the slot is still held now and is
		// free one tick later.
		std::vector<int16> out = play((hold - 1) * kTick);
		EXPECT_NEAR(pitch(out, kRate, 100), hz(c.period), hz(c.period) * 0.03);
		EXPECT_EQ(_p->getSoundStatus(c.nr), 1);
		play(kTick);
		EXPECT_EQ(_p->getSoundStatus(c.nr), c.ticks < 0 ? 1 : 0);
		// The unlooped effects have already ended here, so this also covers stopping a sound that
		// no longer plays.
		_p->stopSound(c.nr);
		EXPECT_EQ(_p->getSoundStatus(c.nr), 0);
	}
}

TEST_F(PlayerV3ATest, SeventeenthEffectIsDropped) {
	// The effects loop, so no slot frees itself while the rest are started.
	for (int i = 1; i <= 17; i++)
		putSound(_e, i, v3aEffect(squareWave(100, 16, 50), 300, 40, true));
	for (int i = 1; i <= 17; i++)
		_p->startSound(i);
	for (int i = 1; i <= 16; i++)
		EXPECT_EQ(_p->getSoundStatus(i), 1) << i;
	EXPECT_EQ(_p->getSoundStatus(17), 0);
	// No sound 0 was started, yet all sixteen effects end: the number 0 stands for all of them
	// here.
	_p->stopSound(0);
	for (int i = 1; i <= 16; i++)
		EXPECT_EQ(_p->getSoundStatus(i), 0) << i;
}

TEST_F(PlayerV3ATest, ANoteWithNoFreeChannelEndsTheTick) {
	// 24 notes of one tick fill every music channel; the 25th is dropped and its tick ends
	// there, so the note after it is read on the next tick, when the channels are free again.
	std::string events;
	// A length of 0 keeps the song from waiting, so all these notes are read in the same tick.
	for (int i = 0; i < 24; i++)
		events += v3aNote(0, 50, 100, 0);
	events += v3aNote(0, 50, 100, 0) + v3aNote(1, 54, 100, 30) + v3aEnd();
	putSound(_e, 1, v3aSong(events));
	_p->startSound(1);
	testing::internal::CaptureStderr();
	play(3 * kTick);
	const std::string warnings = testing::internal::GetCapturedStderr();
	EXPECT_NE(warnings.find("player_v3a - out of music channels"), std::string::npos);
	// About 27 of the note's 30 ticks are left after the three already played, enough to fill the
	// 20 measured.
	std::vector<int16> out = play(20 * kTick);
	EXPECT_GT(level(out), 1000.0) << "the note after the dropped one plays";
}

TEST_F(PlayerV3ATest, BadDataPlaysNothingAndEnds) {
	struct Case {
		const char *name;
		int adjust;
		std::vector<int> octaves;
		std::string sound;
	};
	const std::vector<int> ok = {0, 1, 2, 3, 3, 3};
	std::string pastEnd = v3aEffect(squareWave(100, 16, 50), 300, 40, false);
	// The two bytes at 12 now say 5000 with just 100 bytes of sample behind them, so the sample
	// reaches past the resource.
	pastEnd.replace(12, 2, bew(5000));
	const Case cases[] = {
	    {"instrument past the table", 0, ok, v3aSong(v3aNote(12, 50, 100, 20) + v3aEnd())},
	    {"pitch below the table", -100, ok, v3aSong(v3aNote(0, 50, 100, 20) + v3aEnd())},
	    {"octave past the table", 0, {7, 7, 7, 7, 7, 7}, v3aSong(v3aNote(0, 50, 100, 20) + v3aEnd())},
	    {"note cut short", 0, ok, v3aSong(std::string("\x80\x32", 2))},
	    {"song without its end", 0, ok, v3aSong(v3aNote(0, 0, 0, 5))},
	    {"effect without a rate", 0, ok, v3aEffect(squareWave(100, 16, 50), 0, 40, false)},
	    {"effect sample past the resource", 0, ok, pastEnd},
	    {"too short", 0, ok, std::string(20, '\0')},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		useGame(Scumm::GID_LOOM, c.adjust, c.octaves);
		putSound(_e, 1, c.sound);
		_p->startSound(1);
		// The longest note here takes 20 ticks, so 40 are enough for a song that skips its bad
		// note but still waits out its length.
		EXPECT_LT(level(play(40 * kTick)), 1.0);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
	}
}

TEST_F(PlayerV3ATest, MissingOrShortInstrumentsLeaveSongsSilent) {
	for (const std::string &bank : {std::string(), std::string(30, '\1')}) {
		// SetUp has already stored good instruments and built a player on them. Both must go, or
		// the song could still sound from the old ones.
		_p.reset();
		_e->res.nukeResource(Scumm::rtSound, 79);
		if (!bank.empty())
			putSound(_e, 79, bank);
		_p.reset(new Scumm::Player_V3A(_e));
		putSound(_e, 1, v3aSong(v3aNote(0, 50, 100, 20) + v3aEnd()));
		_p->startSound(1);
		EXPECT_LT(level(play(30 * kTick)), 1.0);
	}
}

TEST_F(PlayerV3ATest, OtherGamesAreFatal) {
	withoutConsole(_e);
	// The game changes after SetUp has built the player for Loom, so the fatal error comes from
	// startSound and not from the constructor.
	_e->_gameId = Scumm::GID_MANIAC;
	putSound(_e, 1, v3aSong(v3aEnd()));
	EXPECT_DEATH(_p->startSound(1), "player_v3a - unknown game!");
}

TEST_F(PlayerV3ATest, GoldenRender) {
	putSound(_e, 1, v3aSong(v3aNote(0, 50, 100, 20) + v3aNote(3, 62, 60, 30) + v3aNote(0, 0, 0, 10) +
	                        v3aNote(5, 45, 127, 15) + v3aNote(8, 70, 90, 25) + v3aRepeat()));
	// 3000 bytes at 3579545 / 400 = 8948 Hz last about a third of a second. The render thus covers
	// the song alone, the song with the effect, and the song after the effect has ended.
	putSound(_e, 2, v3aEffect(squareWave(3000, 20, 70), 400, 50, false));
	_p->startSound(1);
	std::vector<int16> out = play(kRate / 2);
	_p->startSound(2);
	std::vector<int16> rest = play(kRate);
	out.insert(out.end(), rest.begin(), rest.end());
	// Checked apart from the checksum so that a silent render fails with a message that says so.
	EXPECT_GT(level(out), 1000.0);
	EXPECT_EQ(checksum(out), 3946897689u);
}

} // End of namespace player_v3a_test
} // End of namespace ScummTest
