// MT-32 emulator: parts, the rhythm part, partials and their allocation.
#include "mt32_fixture.h"

using namespace MT32Test;
using MT32Emu::Part;
using MT32Emu::Partial;
using MT32Emu::PartialAllocator;
using MT32Emu::Poly;

namespace {

class MT32Parts : public ::testing::Test {
protected:
	void SetUp() override {
		// A failed assertion here keeps the test body from running, so the tests can use h.synth
		// without checking it. The log is cleared afterwards so that exact message counts cover
		// only what the test itself causes.
		ASSERT_TRUE(h.open());
		h.clearLog();
	}

	// Counts from zero, while channels and messages count from one: channel 1 plays on part(0),
	// which calls itself "Part 1", and channel 9 plays the rhythm on part(8).
	Part *part(int i) { return h.synth->part(i); }
	PartialAllocator *pa() { return h.synth->partialAllocator(); }

	// The playing poly of a part with that key, or none.
	const Poly *findPoly(int partNum, unsigned int key) {
		for (int i = 0; i < 32; i++) {
			const Poly &p = part(partNum)->poly(i);
			// Matches the key as it was sent, not the folded freqnum. Of several active polys with
			// the same key, the lowest index wins.
			if (p.isActive() && p.key == key)
				return &p;
		}
		return nullptr;
	}

	// A poly has four partial slots, and those its timbre does not use are null. The poly itself
	// must not be null.
	const Partial *firstPartial(const Poly *poly) {
		for (int i = 0; i < 4; i++) {
			if (poly->partials[i])
				return poly->partials[i];
		}
		return nullptr;
	}

	Harness h;
};

} // End of anonymous namespace

TEST_F(MT32Parts, LowKeysSoundAnOctaveUpButStopByTheirOwnKey) {
	h.noteOn(1, 5, 100);
	EXPECT_EQ(1, h.countDebug("Part 1 (SAW 1     ): Attempted to play invalid key 5 < 12; moving up by octave"));
	const Poly *poly = findPoly(0, 5);
	ASSERT_NE(nullptr, poly);
	// 5 + 12 = 17 is the pitch played, while key stays 5, which is how the note-off below finds
	// the poly.
	EXPECT_EQ(17, poly->freqnum);
	h.noteOff(1, 5);
	// A release moves the poly from playing to decaying. It does not free it at once, so the
	// pointer can still be inspected.
	EXPECT_TRUE(poly->isDecay);
	EXPECT_FALSE(poly->isPlaying);
}

TEST_F(MT32Parts, HighKeysFoldDownToTheTopKey) {
	h.noteOn(1, 120, 100);
	EXPECT_EQ(1, h.countDebug("Attempted to play invalid key 120 > 108; moving down by octave"));
	const Poly *poly = findPoly(0, 120);
	ASSERT_NE(nullptr, poly);
	// 120 - 12 = 108, which is itself still a valid key.
	EXPECT_EQ(108, poly->freqnum);
}

TEST_F(MT32Parts, RepeatedKeyReleasesTheFirstNote) {
	h.noteOn(1, 60, 100);
	const Poly *first = findPoly(0, 60);
	ASSERT_NE(nullptr, first);
	h.render(64);
	// The different velocity tells the two notes apart: the one poly left playing must have 90, so
	// it is the second.
	h.noteOn(1, 60, 90);
	EXPECT_TRUE(first->isDecay);
	int playing = 0;
	for (int i = 0; i < 32; i++) {
		if (part(0)->poly(i).isPlaying) {
			playing++;
			EXPECT_EQ(90u, part(0)->poly(i).vel);
		}
	}
	EXPECT_EQ(1, playing);
}

TEST_F(MT32Parts, VelocityZeroIsANoteOff) {
	h.noteOn(1, 64, 100);
	const Poly *poly = findPoly(0, 64);
	ASSERT_NE(nullptr, poly);
	h.noteOn(1, 64, 0);
	EXPECT_TRUE(poly->isDecay);
	EXPECT_EQ(1, h.countDebug("Part 1 (SAW 1     ): stopping key 64"));
}

TEST_F(MT32Parts, HoldPedalKeepsNotesUntilReleased) {
	h.control(1, 64, 127);
	h.noteOn(1, 60, 100);
	// With the pedal down, the note-off only marks the poly with pedalhold. Lifting the pedal then
	// carries out the postponed release.
	h.noteOff(1, 60);
	const Poly *poly = findPoly(0, 60);
	ASSERT_NE(nullptr, poly);
	EXPECT_TRUE(poly->isPlaying);
	EXPECT_TRUE(poly->pedalhold);
	h.control(1, 64, 0);
	EXPECT_TRUE(poly->isDecay);
	EXPECT_FALSE(poly->pedalhold);
}

TEST_F(MT32Parts, AllNotesOffReleasesSustainedNotes) {
	h.noteOn(1, 60, 100);
	h.noteOn(1, 64, 100);
	h.control(1, 123, 0);
	for (int i = 0; i < 32; i++)
		EXPECT_FALSE(part(0)->poly(i).isPlaying);
}

TEST_F(MT32Parts, NoSustainTimbreIgnoresNoteOffAndPlaysOut) {
	// The choice of timbre is what makes the note-off below have no effect, so the name is checked
	// before anything is played.
	h.program(1, 5);
	EXPECT_STREQ("NOSUSTAIN ", part(0)->getCurrentInstr());
	h.noteOn(1, 60, 100);
	const Poly *poly = findPoly(0, 60);
	ASSERT_NE(nullptr, poly);
	h.render(64);
	h.noteOff(1, 60);
	EXPECT_TRUE(poly->isPlaying);
	EXPECT_FALSE(poly->isDecay);
	EXPECT_EQ(1, h.activePartials());
	// Its envelope runs to the end by itself.
	for (int i = 0; i < 100 && h.activePartials() > 0; i++)
		h.render(4096);
	EXPECT_EQ(0, h.activePartials());
}

TEST_F(MT32Parts, SustainedNoteLastsUntilNoteOff) {
	h.noteOn(1, 60, 100);
	// 20 blocks of 4096 frames are 81920 frames, about 2.6 seconds at 32000 Hz, enough for the
	// envelope to reach its sustain stage. The later loop is limited to 100 blocks so that a note
	// that never ends fails the test instead of hanging it.
	for (int i = 0; i < 20; i++)
		h.render(4096);
	EXPECT_EQ(1, h.activePartials());
	EXPECT_TRUE(pa()->partial(0)->envelope(MT32Emu::kEnvAmp).sustaining);
	h.noteOff(1, 60);
	for (int i = 0; i < 100 && h.activePartials() > 0; i++)
		h.render(4096);
	EXPECT_EQ(0, h.activePartials());
}

// Keys 23 and 109 are refused as out of range, while 25 is within range but has no drum assigned.
// Key 36 is drum 12, since drums count from key 24.
TEST_F(MT32Parts, RhythmKeys) {
	struct { int key; const char *debug; bool plays; } cases[] = {
		{ 23, "Rhythm: Attempted to play invalid key 23", false },
		{ 109, "Rhythm: Attempted to play invalid key 109", false },
		{ 25, "Rhythm: Attempted to play unmapped key 25", false },
		{ 36, "Rhythm (DRUM 12   ): starting poly (drum 12, timbre 204) - Vel 100 Key 36", true },
	};
	for (auto &c : cases) {
		h.clearLog();
		int before = h.activePartials();
		h.noteOn(9, c.key, 100);
		EXPECT_EQ(1, h.countDebug(c.debug)) << c.key;
		EXPECT_EQ(before + (c.plays ? 1 : 0), h.activePartials()) << c.key;
	}
	const Poly *poly = findPoly(8, 36);
	ASSERT_NE(nullptr, poly);
	// The drum's pitch does not follow the key that triggers it: key 36 sounds at 60.
	EXPECT_EQ(60, poly->freqnum);
}

TEST_F(MT32Parts, RhythmRefusesMelodicControls) {
	h.program(9, 3);
	h.control(9, 10, 20);
	// The two data bytes join as 0x50 * 128 + 0x10 = 10256, the bend value in the message expected
	// below.
	h.synth->playMessage(0xE9 | 0x10 << 8 | 0x50 << 16);
	h.control(9, 1, 20);
	EXPECT_EQ(1, h.countDebug("Rhythm: Attempt to set program (3) on rhythm is invalid"));
	EXPECT_EQ(1, h.countDebug("Rhythm: Setting pan (20) not supported on rhythm"));
	EXPECT_EQ(1, h.countDebug("Rhythm: Setting bend (10256) not supported on rhythm"));
	EXPECT_EQ(1, h.countDebug("Rhythm: Setting modulation (20) not supported on rhythm"));
}

TEST_F(MT32Parts, RhythmPanComesFromTheKeySetup) {
	// Each drum has four bytes of setup, so 12 * 4 reaches drum 12, and the third byte is its pan.
	// Full level is 7 * 4681 = 32767, so pan 3 gives 3 * 4681 on one side and full level on the
	// other.
	h.write(0x10, 0x03, 0x01, 0x10 + 12 * 4, { 64 + 12, 100, 3, 1 });
	const MT32Emu::RhythmPart *rhythm = (const MT32Emu::RhythmPart *)part(8);
	EXPECT_EQ(3 * 4681, rhythm->drumPanLevels(12)[0]);
	EXPECT_EQ(0x7FFF, rhythm->drumPanLevels(12)[1]);
	// Offset 2 rewrites the pan alone. Past the middle value 7 the other side is reduced: 14 - 10
	// = 4 steps of 4681.
	h.write(0x10, 0x03, 0x01, 0x10 + 12 * 4 + 2, { 10 });
	EXPECT_EQ(0x7FFF, rhythm->drumPanLevels(12)[0]);
	EXPECT_EQ(4 * 4681, rhythm->drumPanLevels(12)[1]);
}

TEST_F(MT32Parts, ControllersSetVolumePanAndExpression) {
	const MT32Emu::LookupTables &t = h.synth->tables();
	h.control(1, 7, 127);
	EXPECT_EQ(100, h.synth->memory()[MT32Emu::kMemPatchTemp + 8]);
	EXPECT_EQ((int32)t.volume[100], part(0)->volumeFactor());
	h.control(1, 11, 64);
	// Expression scales the output level before the table lookup: 100 * 64 / 127 = 50 in whole
	// numbers.
	EXPECT_EQ((int32)t.volume[100 * 64 / 127], part(0)->volumeFactor());
	h.control(1, 10, 0);
	EXPECT_EQ(0, part(0)->panLevels()[0]);
	EXPECT_EQ(0x7FFF, part(0)->panLevels()[1]);
	h.control(1, 10, 127);
	EXPECT_EQ(0x7FFF, part(0)->panLevels()[0]);
	EXPECT_EQ(0, part(0)->panLevels()[1]);
	EXPECT_EQ(14, h.synth->memory()[MT32Emu::kMemPatchTemp + 9]);
	h.control(1, 121, 0);
	// Volume 100 of 127 is output level 78.
	EXPECT_EQ(78, h.synth->memory()[MT32Emu::kMemPatchTemp + 8]);
	// Index 78 unscaled shows that the reset also restored expression. Had it stayed at 64, the
	// index would be 78 * 64 / 127 = 39.
	EXPECT_EQ((int32)t.volume[78], part(0)->volumeFactor());
	EXPECT_EQ(0x7FFF, part(0)->panLevels()[1]);
	h.control(1, 99, 5);
	EXPECT_EQ(1, h.countDebug("Unknown MIDI Control code: 0x63 - vel 0x05"));
}

TEST_F(MT32Parts, ProgramChangeTakesPatchAndTimbre) {
	h.program(1, 66);
	const uint8 *patchTemp = h.synth->memory() + MT32Emu::kMemPatchTemp;
	EXPECT_EQ(1, patchTemp[0]);
	EXPECT_EQ(2, patchTemp[1]);
	EXPECT_STREQ("PCM LOOP  ", part(0)->getCurrentInstr());
	h.noteOn(1, 60, 100);
	ASSERT_EQ(1, h.activePartials());
	const Partial *p = firstPartial(findPoly(0, 60));
	ASSERT_NE(nullptr, p);
	EXPECT_TRUE(p->cache()->pcm);
	EXPECT_EQ(0, p->pcmNumber());
}

TEST_F(MT32Parts, BendOfOneWithRangeTwelveDoublesThePitch) {
	h.noteOn(1, 60, 100);
	const Partial *p = firstPartial(findPoly(0, 60));
	ASSERT_NE(nullptr, p);
	// 4096 stands for an unchanged pitch, so 8192 is twice the frequency, one octave or twelve
	// semitones up.
	EXPECT_EQ(4096, p->bendShift());
	// Data bytes 0x7F and 0x7F give 16383, the top of the bend range. The later 0x00 and 0x40 give
	// 8192, its centre. The shift is read from a note already sounding, so bends must reach active
	// partials.
	h.synth->playMessage(0xE1 | 0x7F << 8 | 0x7F << 16);
	EXPECT_FLOAT_EQ(1.0f, part(0)->bend());
	EXPECT_EQ(8192, p->bendShift());
	h.synth->playMessage(0xE1 | 0x00 << 8 | 0x40 << 16);
	EXPECT_EQ(4096, p->bendShift());
}

TEST_F(MT32Parts, PitchOutsideTheNoteTablesFoldsByOctaves) {
	// Key shift 0 (-24 semitones): key 29 on a C timbre gives note index 5.
	h.write(0x10, 0x03, 0x00, 0x02, { 0 });
	h.noteOn(1, 29, 100);
	// Index 5 lies below the tables and is raised by an octave: 5 + 12 = 17.
	EXPECT_EQ(17, firstPartial(findPoly(0, 29))->noteIndex());
	// Key shift 48 (+24): key 106 gives 130.
	h.write(0x10, 0x03, 0x00, 0x02, { 48 });
	h.noteOn(1, 106, 100);
	// 130 is brought down by one octave: 130 - 12 = 118.
	EXPECT_EQ(118, firstPartial(findPoly(0, 106))->noteIndex());
}

TEST_F(MT32Parts, RingStructureWithoutItsPairRingsWithNoise) {
	h.program(1, 4);
	h.noteOn(1, 60, 100);
	const Partial *p = firstPartial(findPoly(0, 60));
	ASSERT_NE(nullptr, p);
	EXPECT_EQ(nullptr, p->pair());
	EXPECT_TRUE(p->usesNoisePair());
	std::vector<int16> out = h.render(2048);
	int nonZero = 0;
	for (int16 s : out)
		nonZero += s != 0;
	// 2048 frames hold 4096 values, so about a quarter of them must be nonzero. This shows that
	// the partial sounds even though pair() is null.
	EXPECT_GT(nonZero, 1000);
}

TEST_F(MT32Parts, NonLoopingWaveEndsThePartialBeforeItsEnvelope) {
	h.program(1, 3);
	h.noteOn(1, 60, 100);
	// 1024 frames stop about halfway through the wave, so the partial must still be active. The
	// next 2048 carry it past the end. The poly goes too, as no other partial keeps it active.
	h.render(1024);
	ASSERT_EQ(1, h.activePartials());
	// Wave 1 holds 2048 samples and the step is just under one sample.
	h.render(2048);
	EXPECT_EQ(0, h.activePartials());
	EXPECT_EQ(nullptr, findPoly(0, 60));
}

TEST_F(MT32Parts, ReserveTableFollowsTheCounts) {
	// The ROM's reserve: 3, 10, 6, 4, 3, 0, 0, 0, 6.
	const int expected[32] = { 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,
		8, 8, 8, 8, 8, 8 };
	// The counts add up to 32 and are laid out in part order: part 0 owns 0-2, part 1 owns 3-12,
	// part 2 owns 13-18, part 3 owns 19-22, part 4 owns 23-25 and the rhythm part 26-31. Parts 5
	// to 7 own none.
	for (int k = 0; k < 32; k++)
		EXPECT_EQ(expected[k], pa()->reserve(k)) << "partial " << k;
}

TEST_F(MT32Parts, ThirtyTwoPartialsAreSharedOut) {
	for (int ch = 1; ch <= 8; ch++) {
		// This program uses four partials a note, so eight notes fill all 32. That includes the
		// six reserved for the silent rhythm part, which are lent out.
		h.program(ch, 1);
		h.noteOn(ch, 60, 100);
	}
	EXPECT_EQ(32, h.activePartials());
	EXPECT_EQ(0u, pa()->getFreePartialCount());
	int usage[9];
	pa()->getPerPartPartialUsage(usage);
	for (int p = 0; p < 8; p++)
		EXPECT_EQ(4, usage[p]) << "part " << p;
	EXPECT_EQ(0, usage[8]);
	// Part 1 took its three reserved partials and then the highest free one.
	EXPECT_EQ(0, pa()->partial(0)->ownerPart());
	EXPECT_EQ(0, pa()->partial(2)->ownerPart());
	EXPECT_EQ(0, pa()->partial(31)->ownerPart());
	EXPECT_EQ(nullptr, pa()->allocPartial(3));
}

TEST_F(MT32Parts, StealingTakesLentPartialsOldestFirst) {
	for (int ch = 1; ch <= 8; ch++)
		h.program(ch, 1);
	for (int ch = 1; ch <= 6; ch++)
		h.noteOn(ch, 60, 100);
	// Rendering between the notes gives them different ages, and the order of stealing below
	// depends on that.
	h.render(16);
	h.noteOn(7, 60, 100);   // part 7 borrows 18, 17, 12, 11
	h.render(16);
	h.noteOn(8, 60, 100);   // part 8 borrows 10, 9, 8, 7
	ASSERT_EQ(32, h.activePartials());
	EXPECT_EQ(6, pa()->partial(12)->ownerPart());
	EXPECT_EQ(7, pa()->partial(10)->ownerPart());

	// Part 2 (index 1) lent 7-12; the oldest go first, highest number on ties.
	h.noteOn(2, 64, 100);
	EXPECT_EQ(1, pa()->partial(12)->ownerPart());
	EXPECT_EQ(1, pa()->partial(11)->ownerPart());
	EXPECT_EQ(1, pa()->partial(10)->ownerPart());
	EXPECT_EQ(1, pa()->partial(9)->ownerPart());
	EXPECT_EQ(7, pa()->partial(8)->ownerPart());
	EXPECT_EQ(7, pa()->partial(7)->ownerPart());
	// Partial 18 is lent from part 3's reserve, so part 2 has no claim on it although it is as old
	// as 12.
	EXPECT_EQ(6, pa()->partial(18)->ownerPart());
	int usage[9];
	pa()->getPerPartPartialUsage(usage);
	EXPECT_EQ(8, usage[1]);
	EXPECT_EQ(2, usage[6]);
	EXPECT_EQ(2, usage[7]);
}

TEST_F(MT32Parts, PartWithoutReserveStealsOnlyFromItself) {
	for (int ch = 1; ch <= 8; ch++) {
		h.program(ch, 1);
		h.noteOn(ch, 60, 100);
	}
	int before[9];
	pa()->getPerPartPartialUsage(before);
	ASSERT_NE(nullptr, findPoly(5, 60));
	h.render(16);
	h.noteOn(6, 64, 100);   // part 6 has no reserve
	int after[9];
	pa()->getPerPartPartialUsage(after);
	// Unchanged counts for every part show that the four partials came from part 6's own earlier
	// note. That note is gone at once, with no decay.
	for (int p = 0; p < 9; p++)
		EXPECT_EQ(before[p], after[p]) << "part " << p;
	EXPECT_EQ(nullptr, findPoly(5, 60));
	EXPECT_NE(nullptr, findPoly(5, 64));
}

TEST_F(MT32Parts, InsufficientPartialsPlayNothing) {
	// Only part 1 is allowed partials, and it holds all 32; part 2 cannot take its own.
	for (int ch = 1; ch <= 8; ch++)
		h.program(ch, 1);
	// The nine reserve counts must be set before the notes. Part 1 can then fill all 32 with eight
	// notes of four partials each.
	h.write(0x10, 0x10, 0x00, 0x04, { 32, 0, 0, 0, 0, 0, 0, 0, 0 });
	for (int k = 0; k < 8; k++)
		h.noteOn(1, 40 + k, 100);
	ASSERT_EQ(32, h.activePartials());
	h.clearLog();
	h.noteOn(2, 60, 100);
	EXPECT_EQ(1, h.countDebug("Part 2 (PULSE 4   ): Insufficient free partials to play key 60 (vel=100); needed=4, free=0"));
	// The refused note must leave no active poly behind, not even one without partials.
	EXPECT_EQ(nullptr, findPoly(1, 60));
}
