// The PC-speaker and PCjr player: notes at their pitch, note lengths, loops, channel
// redirection, priorities and the queue, the music timers, and damaged channel scripts.
#include "scumm/player_v2.h"

#include "chip_player_fixture.h"

#include <memory>

namespace ScummTest {
namespace player_v2_test {

using namespace ScummTestData;

const int kRate = 22050;
const int kHl = 6;

class PlayerV2Test : public ChipPlayerFixture {
protected:
	void SetUp() override {
		ChipPlayerFixture::SetUp();
		_e = engineFor("maniac", nullptr, 2);
		// Six header bytes unless a test asks for the old bundle's four.
		_e->_gameFeatures &= ~Scumm::GF_OLD_BUNDLE;
	}
	void TearDown() override {
		_p.reset();
		ChipPlayerFixture::TearDown();
	}
	Scumm::Player_V2 *player(bool pcjr) {
		_p.reset(new Scumm::Player_V2(_e, pcjr));
		return _p.get();
	}
	// Seconds of output.
	std::vector<int16> play(double seconds) { return render(*_p, (int)(seconds * kRate)); }

	// One channel: a loud hull, one long note, then the end.
	static V2Scripts tone(bool pcjr, int note, int ticks, int channel = 0) {
		V2Scripts s;
		std::string script = v2Hull(12) + v2LongNote(channel, ticks, note) + v2Set(0, 0);
		(pcjr ? s.pcjr : s.speaker)[channel] = script;
		return s;
	}

	Scumm::ScummEngine *_e = nullptr;
	std::unique_ptr<Scumm::Player_V2> _p;
};

TEST_F(PlayerV2Test, NotesSoundAtTheirPitch) {
	struct Case {
		bool pcjr;
		int channel, note;
		double hz;
	};
	const Case cases[] = {
	    {false, 0, 48, 1193000.0 / (36484 >> 4)}, // C, octave 4
	    {false, 0, 57, 1193000.0 / (21693 >> 4)}, // A
	    {false, 2, 36, 1193000.0 / (36484 >> 3)}, // any channel reaches the speaker
	    {true, 0, 36, 111860.0 / ((65472 >> 3) >> 6)},
	    {true, 1, 24, 111860.0 / ((65472 >> 2) >> 6)},
	    {true, 2, 45, 111860.0 / ((38912 >> 3) >> 6)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.pcjr ? "pcjr" : "speaker") << " channel " << c.channel << " note " << c.note);
		putSound(_e, 1, v2Sound(kHl, 10, false, tone(c.pcjr, c.note, 400, c.channel)));
		player(c.pcjr)->startSound(1);
		std::vector<int16> s = play(1.0);
		EXPECT_NEAR(pitch(s, kRate, 2000), c.hz, c.hz * 0.03);
		EXPECT_GT(level(s, 2000), 500.0);
	}
}

TEST_F(PlayerV2Test, SoundEndsAfterItsNotesAndTheStreamStaysSilent) {
	// Length index 20 is 96 ticks, tempo 2 doubles it: 192 / 236 s.
	V2Scripts s;
	s.speaker[0] = v2Set(14, 2) + v2Hull(12) + v2Note(0, 20, 48) + v2Set(0, 0);
	putSound(_e, 1, v2Sound(kHl, 10, false, s));
	player(false)->startSound(1);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	play(0.75);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	play(0.15);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	play(0.5);
	std::vector<int16> after = play(0.5);
	EXPECT_LT(level(after), 1.0);
}

TEST_F(PlayerV2Test, ScriptControl) {
	struct Case {
		const char *name;
		std::string script; // speaker channel 0, from v2ScriptBase
		double playingAt, endedAt; // seconds
	};
	const int base = v2ScriptBase(kHl);
	// Three 16-tick notes by a loop over a spare word: 48 ticks.
	const std::string loop3 = v2Set(38, 3) + v2Hull(12) + v2Note(0, 12, 48) + v2Loop(38, -6) + v2Set(0, 0);
	// A loop whose counter is 0 always jumps: here over the end, to a second note.
	const std::string zeroLoop = v2Hull(12) + v2Loop(40, 8) + v2Set(0, 0) + v2Set(0, 0) + v2LongNote(0, 120, 48) + v2Set(0, 0);
	// A subroutine call plays its note, then returns.
	const std::string sub = v2Hull(12) + v2LongNote(0, 100, 50) + v2Return();
	const std::string called = v2Hull(12) + v2Call(base + 9) + v2Set(0, 0) + sub;
	const Case cases[] = {
	    {"loop three times", loop3, 0.15, 0.3},
	    {"zero counter jumps", zeroLoop, 0.4, 0.7},
	    {"call and return", called, 0.35, 0.6},
	    // Parameter 0 ends the run even with a value: a 150-tick wait before the note.
	    {"wait", v2Set(0, 150) + v2Hull(12) + v2LongNote(0, 60, 48) + v2Set(0, 0), 0.8, 1.1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		V2Scripts s;
		s.speaker[0] = c.script;
		putSound(_e, 1, v2Sound(kHl, 10, false, s));
		player(false)->startSound(1);
		play(c.playingAt);
		EXPECT_EQ(_p->getSoundStatus(1), 1);
		play(c.endedAt - c.playingAt);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
	}
}

TEST_F(PlayerV2Test, WaitIsSilentThenTheNoteSounds) {
	V2Scripts s;
	s.speaker[0] = v2Set(0, 118) + v2Hull(12) + v2LongNote(0, 200, 57) + v2Set(0, 0);
	putSound(_e, 1, v2Sound(kHl, 10, false, s));
	player(false)->startSound(1);
	std::vector<int16> wait = play(0.45), note = play(0.5);
	EXPECT_LT(level(wait), 1.0);
	EXPECT_NEAR(pitch(note, kRate, 1000), 1193000.0 / (21693 >> 4), 30.0);
}

TEST_F(PlayerV2Test, SelectRedirectsTheRunToTheClearedChannel) {
	// Channel 0 selects channel 1 (record offset 52), which takes the hull and the time of the
	// note; channel 0 itself has nothing left and ends.
	V2Scripts s;
	s.pcjr[0] = v2Select(52) + v2Hull(12) + v2LongNote(1, 200, 36);
	putSound(_e, 1, v2Sound(kHl, 10, false, s));
	player(true)->startSound(1);
	std::vector<int16> a = play(0.6);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	EXPECT_NEAR(pitch(a, kRate, 2000), 111860.0 / ((65472 >> 3) >> 6), 30.0);
	play(0.4);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
}

TEST_F(PlayerV2Test, TransposedNotesBelowZeroRiseByOctaves) {
	V2Scripts s;
	// Transpose -50: note 2 becomes -48, raised to 0 (C, octave 0); note 50 - 50 = 0 as well.
	s.speaker[0] = v2Set(18, -50) + v2Hull(12) + v2LongNote(0, 300, 2) + v2Set(0, 0);
	putSound(_e, 1, v2Sound(kHl, 10, false, s));
	player(false)->startSound(1);
	std::vector<int16> out = play(1.0);
	EXPECT_NEAR(pitch(out, kRate, 2000), 1193000.0 / 36484, 1.5);
}

TEST_F(PlayerV2Test, PrioritiesAndTheQueue) {
	struct Case {
		int curPrio;
		bool curRestart;
		int newPrio;
		bool newRestart;
		int oldStatus, newStatus;
	};
	const Case cases[] = {
	    {5, false, 5, false, 0, 1}, // equal replaces
	    {5, false, 3, false, 1, 0}, // lower is ignored
	    {5, false, 3, true, 1, 1},  // lower restartable waits in the queue
	    {3, true, 5, false, 1, 1},  // the interrupted restartable one is queued
	    {3, false, 5, false, 0, 1}, // the interrupted plain one is gone
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.curPrio << (c.curRestart ? "r" : "") << " then " << c.newPrio
		                                << (c.newRestart ? "r" : ""));
		putSound(_e, 1, v2Sound(kHl, c.curPrio, c.curRestart, tone(false, 48, 400)));
		putSound(_e, 2, v2Sound(kHl, c.newPrio, c.newRestart, tone(false, 57, 400)));
		player(false)->startSound(1);
		play(0.05);
		_p->startSound(2);
		EXPECT_EQ(_p->getSoundStatus(1), c.oldStatus);
		EXPECT_EQ(_p->getSoundStatus(2), c.newStatus);
	}
}

TEST_F(PlayerV2Test, InterruptedRestartableSoundComesBackFromItsStart) {
	putSound(_e, 1, v2Sound(kHl, 3, true, tone(false, 48, 300)));
	putSound(_e, 2, v2Sound(kHl, 9, false, tone(false, 57, 40)));
	player(false)->startSound(1);
	play(0.5);
	_p->startSound(2);
	std::vector<int16> interrupt = play(0.15);
	EXPECT_NEAR(pitch(interrupt, kRate, 500), 1193000.0 / (21693 >> 4), 30.0);
	play(0.1);
	EXPECT_EQ(_p->getSoundStatus(2), 0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	// From its start: the whole 300 ticks again, more than the 0.5 s that had played.
	std::vector<int16> back = play(1.1);
	EXPECT_NEAR(pitch(back, kRate, 500), 1193000.0 / (36484 >> 4), 15.0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
}

TEST_F(PlayerV2Test, StopSoundChainsTheQueuedOne) {
	putSound(_e, 1, v2Sound(kHl, 5, false, tone(false, 48, 400)));
	putSound(_e, 2, v2Sound(kHl, 3, true, tone(false, 57, 400)));
	player(false)->startSound(1);
	_p->startSound(2);
	_p->stopSound(1);
	EXPECT_EQ(_p->getSoundStatus(1), 0);
	EXPECT_EQ(_p->getSoundStatus(2), 1);
	std::vector<int16> out = play(0.5);
	EXPECT_NEAR(pitch(out, kRate, 1000), 1193000.0 / (21693 >> 4), 30.0);
	_p->stopAllSounds();
	EXPECT_EQ(_p->getSoundStatus(2), 0);
}

TEST_F(PlayerV2Test, SoundWithoutChannelsStaysCurrentAndSilent) {
	putSound(_e, 1, v2Sound(kHl, 5, false, V2Scripts()));
	player(true)->startSound(1);
	std::vector<int16> out = play(1.0);
	EXPECT_EQ(_p->getSoundStatus(1), 1);
	EXPECT_LT(level(out), 1.0);
}

TEST_F(PlayerV2Test, MusicTimers) {
	// Versions 3 and 4 count ticks once a tempo is set: one beat every 126 ticks.
	V2Scripts s;
	s.speaker[0] = v2Set(14, 1) + v2Set(46, 7) + v2Hull(12) + v2LongNote(0, 1000, 48) + v2Set(0, 0);
	putSound(_e, 1, v2Sound(kHl, 5, false, s));
	_e->_version = 3;
	player(false)->startSound(1);
	play(2.0); // 472 ticks
	EXPECT_EQ(_p->getMusicTimer(), 3);
	// Versions 1 and 2 read channel 0's own word, which the script set.
	_e->_version = 2;
	player(false)->startSound(1);
	play(0.1);
	EXPECT_EQ(_p->getMusicTimer(), 7);
}

TEST_F(PlayerV2Test, VolumeZeroIsSilent) {
	putSound(_e, 1, v2Sound(kHl, 5, false, tone(true, 36, 400)));
	player(true)->setMusicVolume(0);
	_p->startSound(1);
	EXPECT_LT(level(play(0.5)), 1.0);
	_p->setMusicVolume(1000); // counts as 255
	EXPECT_GT(level(play(0.5)), 500.0);
}

TEST_F(PlayerV2Test, OddCountsRenderWholeFramesAndSayHowMany) {
	player(false);
	int16 buf[8];
	EXPECT_EQ(_p->readBuffer(buf, 7), 6);
	EXPECT_TRUE(_p->isStereo());
	EXPECT_EQ(_p->getRate(), kRate);
}

TEST_F(PlayerV2Test, OldBundleHeaderIsFourBytes) {
	_e->_gameFeatures |= Scumm::GF_OLD_BUNDLE;
	putSound(_e, 1, v2Sound(4, 5, false, tone(false, 57, 300)));
	player(false)->startSound(1);
	EXPECT_NEAR(pitch(play(1.0), kRate, 2000), 1193000.0 / (21693 >> 4), 30.0);
}

TEST_F(PlayerV2Test, DamagedScriptsEndCleanly) {
	const int base = v2ScriptBase(kHl);
	struct Case {
		const char *name;
		std::string script;
	};
	const Case cases[] = {
	    {"note without its note byte", v2Hull(12) + std::string(1, '\x0C')},
	    {"long note cut short", v2Hull(12) + std::string("\x80\x10", 2)},
	    {"call past the end", v2Call(0x7000)},
	    {"loop onto itself", v2Loop(40, -4)},
	    {"subroutine calling itself", v2Call(base)},
	    {"parameter past the record", v2Set(200, 5) + v2Loop(250, -4) + v2Hull(12) + v2Note(0, 9, 48) + v2Set(0, 0)},
	    {"hull and freqmod numbers past their tables",
	     v2Hull(100) + v2Freqmod(200) + v2Hull(12) + v2Note(0, 9, 48) + v2Set(0, 0)},
	    {"note length past the table", v2Hull(12) + v2Note(0, 25, 48) + v2Set(0, 0)},
	    {"hull curve set near the table's end", v2Set(22, 339) + v2Note(0, 9, 48) + v2Set(0, 0)},
	    {"freqmod curve set past the table",
	     v2Set(28, 1281) + v2Set(32, 300) + v2Set(34, 255) + v2Set(36, 60000) + v2Hull(12) + v2Note(0, 9, 48) + v2Set(0, 0)},
	    {"huge transpose", v2Set(18, 30000) + v2Hull(12) + v2Note(0, 9, 100) + v2Set(0, 0)},
	};
	for (bool pcjr : {false, true}) {
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << c.name << (pcjr ? " pcjr" : " speaker"));
			V2Scripts s;
			(pcjr ? s.pcjr : s.speaker)[0] = c.script;
			(pcjr ? s.pcjr : s.speaker)[3] = v2Note(3, 9, 40) + v2Set(0, 0);
			putSound(_e, 1, v2Sound(kHl, 5, false, s));
			player(pcjr)->startSound(1);
			play(2.0);
			EXPECT_EQ(_p->getSoundStatus(1), 0);
		}
	}
}

TEST_F(PlayerV2Test, ShortResourcesAreRefused) {
	for (int size : {1, 7, 17, 23}) {
		SCOPED_TRACE(size);
		putSound(_e, 1, std::string(size, '\x01'));
		player(true)->startSound(1);
		EXPECT_EQ(_p->getSoundStatus(1), 0);
		play(0.1);
	}
}

TEST_F(PlayerV2Test, GoldenRenders) {
	// Three tone channels with a vibrato and a sawtooth sweep, and the noise channel.
	V2Scripts s;
	for (int dev = 0; dev < 2; dev++) {
		std::string *ch = dev ? s.pcjr : s.speaker;
		ch[0] = v2Freqmod(0) + v2Set(32, 40) + v2Set(34, 200) + v2Hull(14) + v2Note(0, 17, 48) + v2Note(0, 17, 55) +
		        v2Set(0, 0);
		ch[1] = v2Freqmod(4) + v2Set(32, 16) + v2Set(34, 100) + v2Hull(16) + v2Note(1, 18, 43) + v2Set(0, 0);
		ch[2] = v2Hull(18) + v2Set(6, 2) + v2Note(2, 19, 60) + v2Set(0, 0);
		ch[3] = v2Note(3, 15, 14) + v2Note(3, 15, 27) + v2Set(0, 0);
	}
	putSound(_e, 1, v2Sound(kHl, 5, false, s));
	struct Case {
		bool pcjr;
		uint32_t sum;
	};
	const Case cases[] = {{false, 1101504282u}, {true, 2457801396u}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pcjr);
		player(c.pcjr)->startSound(1);
		std::vector<int16> out = play(1.0);
		EXPECT_GT(level(out), 100.0);
		EXPECT_EQ(checksum(out), c.sum);
	}
}

} // End of namespace player_v2_test
} // End of namespace ScummTest
