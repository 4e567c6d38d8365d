// MT-32 emulator: SysEx framing, writes into the parameter memory and their effects.
#include "mt32_fixture.h"

using namespace MT32Test;
using MT32Emu::Synthesizer;

namespace {

// Gives each test a newly opened synth, an empty log and a snapshot of the parameter memory. Tests
// that change memory on purpose and then check for a refused write must take the snapshot again
// first.
class MT32Sysex : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(h.open());
		// Opening logs lines of its own, and the tests count matching lines exactly, so the log
		// has to be emptied here.
		h.clearLog();
		memcpy(before, h.synth->memory(), sizeof(before));
	}

	// Compares the whole parameter memory with the latest snapshot, so a stray write in an area
	// the test doesn't name is caught too.
	bool memoryUnchanged() const {
		return memcmp(before, h.synth->memory(), sizeof(before)) == 0;
	}

	const uint8 *sys() const { return h.synth->memory() + MT32Emu::kMemSystem; }

	Harness h;
	uint8 before[MT32Emu::kMemorySize];
};

} // End of anonymous namespace

TEST(MT32Checksum, RolandSum) {
	const uint8 data[] = { 0x10, 0x00, 0x01, 0x00 };
	// The sum is 0x11, and 0x80 - 0x11 = 0x6F brings the total to a multiple of 128.
	EXPECT_EQ(0x6F, Synthesizer::calcChecksum(data, 4, 0));
	const uint8 zero[] = { 0x40, 0x40 };
	// The sum is 0x80, whose low seven bits are already zero. The result must be 0x00 and not
	// 0x80, which would not be a valid data byte.
	EXPECT_EQ(0x00, Synthesizer::calcChecksum(zero, 2, 0));
	// The last argument is a starting sum: 1 + 0x80 leaves 1 in the low seven bits, and 0x80 - 1 =
	// 0x7F.
	EXPECT_EQ(0x7F, Synthesizer::calcChecksum(zero, 2, 1));
}

TEST_F(MT32Sysex, ReverbModeWrite) {
	// Sets the mode to something other than 0, so that the raw message below causes a visible
	// change.
	h.write(0x10, 0x10, 0x00, 0x01, { 2, 5, 5 });
	ASSERT_EQ(2, sys()[MT32Emu::kSysReverbMode]);
	h.clearLog();
	// The checksum 0x6F covers only the address and the data, 10 00 01 00, not the header before
	// them.
	const Bytes msg = { 0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x01, 0x00, 0x6F, 0xF7 };
	h.sysex(msg);
	EXPECT_EQ(0, sys()[MT32Emu::kSysReverbMode]);
	EXPECT_TRUE(h.hasReport(MT32Emu::kReportDevReconfig));
	EXPECT_EQ(1, h.countDebug("WRITE-SYSTEM:"));
	// Only the mode was sent; time and level are still 5 from the first write, yet all three are
	// reported.
	EXPECT_EQ(1, h.countDebug(" Reverb: mode=0, time=5, level=5"));
	EXPECT_EQ(0, h.reportValues[MT32Emu::kReportNewReverbMode]);
	EXPECT_EQ(5, h.reportValues[MT32Emu::kReportNewReverbTime]);
	EXPECT_EQ(5, h.reportValues[MT32Emu::kReportNewReverbLevel]);
}

// A message that must have no effect, with the log line it should cause; a null line means that no
// particular text is required.
struct BadMessage {
	const char *name;
	Bytes msg;
	const char *debug;
};

TEST_F(MT32Sysex, MalformedMessagesChangeNothing) {
	// Each message is built to reach one particular check. The first has address and data adding
	// up to 0x13, so the right checksum would be 0x6D. The unmapped address carries a correct one,
	// 0x80 - 0x07 = 0x79, and so gets as far as the address lookup.
	const BadMessage cases[] = {
		{ "wrong checksum", { 0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x01, 0x02, 0x6F, 0xF7 },
			"playSysexWithoutHeader: Message checksum is incorrect (provided: 6f, expected: 6d)!" },
		{ "one byte", { 0xF0 }, "playSysex: Message is too short for sysex (1 bytes)" },
		{ "no start", { 0x41, 0x10, 0x16, 0x12, 0xF7 }, "playSysex: Message lacks start-of-sysex (0xF0)" },
		{ "no end", { 0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x01, 0x02, 0x6D }, "playSysex: Message lacks end-of-sysex (0xf7)" },
		{ "short header", { 0xF0, 0x41, 0x10, 0xF7 }, "playSysexWithoutFraming: Message is too short (2 bytes)!" },
		{ "other maker", { 0xF0, 0x43, 0x10, 0x16, 0x12, 0xF7 },
			"playSysexWithoutFraming: Header not intended for this device manufacturer: 43 10 16 12" },
		{ "d-50", { 0xF0, 0x41, 0x10, 0x14, 0x12, 0xF7 },
			"playSysexWithoutFraming: Header is intended for model D-50 (not yet supported): 41 10 14 12" },
		{ "other model", { 0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7 },
			"playSysexWithoutFraming: Header not intended for model MT-32: 41 10 42 12" },
		{ "unit 17", { 0xF0, 0x41, 0x11, 0x16, 0x12, 0x10, 0x00, 0x01, 0x00, 0x6F, 0xF7 },
			"playSysexWithoutHeader: Message is not intended for this device ID (provided: 11, expected: 0x10 or channel)" },
		{ "short body", { 0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x70, 0xF7 },
			"playSysexWithoutHeader: Message is too short (3 bytes)!" },
		{ "unknown command", { 0xF0, 0x41, 0x10, 0x16, 0x13, 0x10, 0x00, 0x01, 0x00, 0x6F, 0xF7 },
			"playSysexWithoutFraming: Unsupported command 13" },
		{ "request", { 0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00, 0x01, 0x00, 0x6F, 0xF7 }, nullptr },
		{ "unmapped address", { 0xF0, 0x41, 0x10, 0x16, 0x12, 0x06, 0x00, 0x00, 0x01, 0x79, 0xF7 },
			"Sysex write to unrecognised address 060000, len 1" },
	};
	for (const BadMessage &c : cases) {
		// Without this, a line logged for an earlier case could be counted for this one.
		h.clearLog();
		h.sysex(c.msg);
		EXPECT_TRUE(memoryUnchanged()) << c.name;
		if (c.debug) {
			EXPECT_EQ(1, h.countDebug(c.debug)) << c.name << ": " << (h.debug.empty() ? "" : h.debug.back());
		}
		EXPECT_FALSE(h.hasReport(MT32Emu::kReportDevReconfig)) << c.name;
	}
}

TEST_F(MT32Sysex, ChannelUnitAddressesItsPart) {
	// Unit 2 is MIDI channel 2, which part 2 (index 1) listens on.
	h.write(2, 0x00, 0x00, 0x04, { 7 });
	const uint8 *mem = h.synth->memory();
	EXPECT_EQ(7, mem[MT32Emu::kMemPatchTemp + 1 * 16 + 4]);
	// The parts on either side must keep their initial value of 12, which shows that the offset
	// moved the write by exactly one record of 16 bytes.
	EXPECT_EQ(12, mem[MT32Emu::kMemPatchTemp + 0 * 16 + 4]);
	EXPECT_EQ(12, mem[MT32Emu::kMemPatchTemp + 2 * 16 + 4]);
	EXPECT_EQ(1, h.countDebug(" (Setting extra offset to 16)"));

	// A channel nobody listens on falls back to offset 0.
	h.write(0, 0x00, 0x00, 0x04, { 9 });
	EXPECT_EQ(9, mem[MT32Emu::kMemPatchTemp + 4]);
	EXPECT_EQ(1, h.countDebug(" (Channel not mapped to a partial... 0 offset)"));

	// Its timbre temporary area lies at 02 xx xx.
	h.write(3, 0x02, 0x00, 0x00, { 'N', 'E', 'W' });
	EXPECT_EQ(0, memcmp(mem + MT32Emu::kMemTimbreTemp + 2 * 246, "NEW", 3));
	// The same address would be valid when sent to unit 0x10; sent to a channel it is refused.
	h.write(3, 0x03, 0x00, 0x00, { 1 });
	EXPECT_EQ(1, h.countDebug("PlaySysexWithoutHeader: Invalid channel 3 address 0x030000"));
}

TEST_F(MT32Sysex, WriteSpansAdjacentRegions) {
	// Address bytes carry seven bits each, so 01 0C is 128 + 12 = 140. The nine part records end
	// at 144, so four bytes finish the last record and the other four begin the rhythm area.
	h.write(0x10, 0x03, 0x01, 0x0C, { 1, 2, 3, 4, 5, 6, 7, 8 });
	const uint8 *mem = h.synth->memory();
	EXPECT_EQ(0, memcmp(mem + MT32Emu::kMemPatchTemp + 8 * 16 + 12, "\x01\x02\x03\x04", 4));
	EXPECT_EQ(0, memcmp(mem + MT32Emu::kMemRhythmTemp, "\x05\x06\x07\x08", 4));
	EXPECT_EQ(1, h.countDebug("WRITE-PARTPATCH (8-8@140..143): 8;"));
	// A rhythm key is four bytes in the order timbre, level, panpot, reverb, here 5, 6, 7 and 8;
	// the log prints the timbre last.
	EXPECT_EQ(1, h.countDebug("WRITE-RHYTHM (0-0@0..3): 0; level=06, panpot=07, reverb=08, timbre=5"));
}

TEST_F(MT32Sysex, PatchTemporaryWriteLoadsTheTimbre) {
	// Part 1 to timbre group A, number 3.
	h.write(0x10, 0x03, 0x00, 0x00, { 0, 3 });
	EXPECT_STREQ("PCM ONCE  ", h.synth->part(0)->getCurrentInstr());
	EXPECT_EQ(0, memcmp(h.synth->memory() + MT32Emu::kMemTimbreTemp, "PCM ONCE  ", 10));
	// Touching only bytes past the timbre selection leaves the timbre alone.
	h.write(0x10, 0x03, 0x00, 0x08, { 90 });
	EXPECT_EQ(1, h.countDebug(" (Not updating timbre, since those values weren't touched)"));
	EXPECT_EQ(90, h.synth->memory()[MT32Emu::kMemPatchTemp + 8]);
	// The new level must reach the part at once, converted through the volume table, even though
	// no timbre is reloaded.
	EXPECT_EQ((int32)h.synth->tables().volume[90], h.synth->part(0)->volumeFactor());
}

TEST_F(MT32Sysex, ChannelOffUnmapsThePartAndStopsItsNotes) {
	h.noteOn(1, 60, 100);
	ASSERT_TRUE(h.synth->part(0)->poly(0).isPlaying);
	// Offset 0x0D is the channel byte of part 1, and 16 means off because channels run from 0 to
	// 15.
	h.write(0x10, 0x10, 0x00, 0x0D, { 16 });
	EXPECT_FALSE(h.synth->part(0)->poly(0).isPlaying);
	// The note is released rather than cut: it no longer counts as playing but is still in its
	// decay.
	EXPECT_TRUE(h.synth->part(0)->poly(0).isDecay);
	EXPECT_EQ(MT32Emu::kUnmappedChannel, h.synth->channelPart(1));
	h.clearLog();
	h.noteOn(1, 62, 100);
	EXPECT_EQ(1, h.countDebug("Play msg on unreg chan 1"));
}

TEST_F(MT32Sysex, ChannelBytesPastSixteenLeaveThePartUnreachable) {
	// Two consecutive channel bytes, for parts 1 and 2, both past the off value of 16.
	h.write(0x10, 0x10, 0x00, 0x0D, { 0x7F, 20 });
	for (int ch = 0; ch < 16; ch++) {
		EXPECT_NE(0, h.synth->channelPart((uint8)ch));
		EXPECT_NE(1, h.synth->channelPart((uint8)ch));
	}
	// Part 3 keeps its channel, so the bad bytes affect only the two parts they belong to.
	EXPECT_EQ(2, h.synth->channelPart(3));
}

TEST_F(MT32Sysex, TimbreMemoryTakesTheUserEntriesOnly) {
	// Entry 0 of timbre memory is timbre 128.
	h.write(0x10, 0x08, 0x00, 0x00, { 'M', 'Y', 'T', 'I', 'M', 'B', 'R', 'E', ' ', ' ' });
	EXPECT_EQ(0, memcmp(h.synth->timbre(128), "MYTIMBRE  ", 10));
	EXPECT_EQ(1, h.countDebug("WRITE-TIMBRE (0-0@0..9): 128; name=\"MYTIMBRE  \""));

	// Entry 127 (timbre 255) is the last one; a write running past it stops there.
	memcpy(before, h.synth->memory(), sizeof(before));
	Bytes data(10, 0x55);
	// Past 08 00 00 this address is 16384 + 127 * 128 + 122 = 32762, which equals 127 * 256 + 250.
	// Six of the ten bytes fit and the remaining four are reported as unrecognised.
	h.write(0x10, 0x09, 0x7F, 0x7A, data); // entry 127, byte 250
	const uint8 *t255 = h.synth->timbre(255);
	for (int i = 250; i < 256; i++)
		EXPECT_EQ(0x55, t255[i]);
	// The leftover bytes must not spill into the system settings.
	EXPECT_EQ(0, memcmp(before + MT32Emu::kMemSystem, h.synth->memory() + MT32Emu::kMemSystem, MT32Emu::kSystemSize));
	EXPECT_EQ(1, h.countDebug("Sysex write to unrecognised address 0a0000, len 4"));

	// Entries 128-255 are refused outright.
	memcpy(before, h.synth->memory(), sizeof(before));
	// The address is 32768 bytes past the start of timbre memory, the beginning of entry 128.
	h.write(0x10, 0x0A, 0x00, 0x00, { 1, 2, 3 });
	EXPECT_TRUE(memoryUnchanged());
}

TEST_F(MT32Sysex, ReserveCountsPastThirtyTwoAreDropped) {
	// Nine parts ask for 10 each, 90 in all. Counting up to 32 gives 10, 10, 10 and 2, and the
	// later parts get nothing, so partial 29 belongs to index 2 and partial 31 to index 3.
	h.write(0x10, 0x10, 0x00, 0x04, { 10, 10, 10, 10, 10, 10, 10, 10, 10 });
	MT32Emu::PartialAllocator *pa = h.synth->partialAllocator();
	EXPECT_EQ(0, pa->reserve(9));
	EXPECT_EQ(1, pa->reserve(10));
	EXPECT_EQ(2, pa->reserve(29));
	EXPECT_EQ(3, pa->reserve(31));
	EXPECT_EQ(1, h.countDebug("more than 32 partials reserved"));
	// Every part still plays.
	for (int ch = 1; ch <= 8; ch++)
		h.noteOn(ch, 60, 100);
	h.render(512);
	// Parts left without a reservation must still find partials, so at least one for each of the
	// eight notes is expected.
	EXPECT_GE(h.activePartials(), 8);
}

TEST_F(MT32Sysex, ReserveCountsBelowThirtyTwoAreReported) {
	h.write(0x10, 0x10, 0x00, 0x04, { 1, 1, 1, 1, 1, 1, 1, 1, 1 });
	EXPECT_EQ(1, h.countDebug(" (Partial Reserve Table with less than 32 partials reserved!)"));
	// With one partial each, the ninth partial goes to index 8, the rhythm part.
	EXPECT_EQ(8, h.synth->partialAllocator()->reserve(8));
}

TEST_F(MT32Sysex, MasterVolumeIsBounded) {
	h.write(0x10, 0x10, 0x00, 0x16, { 50 });
	// Integer division gives 16383 here. The write of 127 below must not exceed the result for
	// 100.
	EXPECT_EQ(50 * 32767 / 100, h.synth->masterVolume());
	h.write(0x10, 0x10, 0x00, 0x16, { 127 });
	EXPECT_EQ(32767, h.synth->masterVolume());
}

TEST_F(MT32Sysex, MasterTuneChangesTheTuning) {
	// The stored value is 112, which is 48 steps above the centre of 64. At 1536 steps to the
	// octave that is 1/32 octave, about 449.63 Hz.
	h.write(0x10, 0x10, 0x00, 0x00, { 64 + 96 / 2 });
	EXPECT_NEAR(440.0 * pow(2.0, 48.0 / 1536.0), h.synth->tuning(), 0.001);
}

TEST_F(MT32Sysex, DisplayTextIsReported) {
	h.write(0x10, 0x20, 0x00, 0x00, { 'H', 'E', 'L', 'L', 'O' });
	EXPECT_EQ("HELLO", h.lcd);
	EXPECT_EQ(1, h.countDebug("WRITE-LCD: HELLO"));
	// The text goes out through the report and is not stored in the parameter memory.
	EXPECT_TRUE(memoryUnchanged());
}

TEST_F(MT32Sysex, ResetRestoresTheOpeningState) {
	h.noteOn(1, 60, 100);
	h.write(0x10, 0x05, 0x00, 0x00, { 3, 3, 3, 3 });
	h.write(0x10, 0x10, 0x00, 0x16, { 20 });
	// Makes sure the writes really changed something; otherwise the comparison after the reset
	// would prove nothing.
	ASSERT_FALSE(memoryUnchanged());
	h.write(0x10, 0x7F, 0x00, 0x00, { 0 });
	EXPECT_TRUE(h.hasReport(MT32Emu::kReportDevReset));
	EXPECT_TRUE(memoryUnchanged());
	// A reset also puts the output back to sleep until the next channel message, which is why the
	// render below must be silent.
	EXPECT_FALSE(h.synth->isEnabled());
	EXPECT_EQ(0, h.activePartials());
	std::vector<int16> out = h.render(256);
	for (int16 s : out)
		ASSERT_EQ(0, s);
}

TEST_F(MT32Sysex, HostileTimbreBytesPlaySafely) {
	// A user timbre of 0x7F everywhere, on part 1 and on a drum.
	Bytes timbre(246, 0x7F);
	h.write(0x10, 0x08, 0x00, 0x00, timbre);
	h.write(0x10, 0x03, 0x00, 0x00, { 2, 0 });            // part 1: memory bank timbre 0 (128)
	// 03 01 10 is 128 + 16 = 144, the first byte after the part records and the start of key 24.
	// Timbre 0 in a rhythm key means memory timbre 0, number 128.
	h.write(0x10, 0x03, 0x01, 0x10, { 0, 100, 0x7F, 1 });  // rhythm key 24: timbre 128, pan 127
	h.write(0x10, 0x03, 0x00, 0x00 + 4, { 0x7F });         // bender range 127

	// The bytes are stored as sent, out-of-range values included.
	const uint8 *mem = h.synth->memory();
	for (int i = 0; i < MT32Emu::kTimbreSize; i++)
		ASSERT_EQ(0x7F, h.synth->timbre(128)[i]) << "timbre byte " << i;
	const uint8 *patch = mem + MT32Emu::kMemPatchTemp;
	EXPECT_EQ(2, patch[0]);
	EXPECT_EQ(0, patch[1]);
	EXPECT_EQ(0x7F, patch[4]);
	const uint8 *key24 = mem + MT32Emu::kMemRhythmTemp;
	// The extra parentheses keep the commas inside the braces from being read as separate macro
	// arguments.
	EXPECT_EQ((Bytes{ 0, 100, 0x7F, 1 }), Bytes(key24, key24 + 4));
	// Part 1 and the drum key took the memory timbre: 128, named by its first ten bytes.
	EXPECT_EQ(128u, h.synth->part(0)->getAbsTimbreNum());
	EXPECT_STREQ("\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F", h.synth->part(0)->getCurrentInstr());

	h.noteOn(1, 60, 127);
	h.noteOn(9, 24, 127);
	// Both data bytes at 0x7F give the highest bend, 16383, on top of the widest bender range.
	h.synth->playMessage(0xE1 | 0x7F << 8 | 0x7F << 16);
	h.control(1, 1, 127);
	// At most four partials per note, however many the bytes ask for.
	EXPECT_GT(h.activePartials(), 0);
	// Two notes at four partials each make 8, the upper limit here and again after the release.
	EXPECT_LE(h.activePartials(), 8);
	for (int i = 0; i < 8; i++)
		h.render(1000);
	h.noteOff(1, 60);
	h.render(1000);
	EXPECT_LE(h.activePartials(), 8);
	// Whatever the envelopes do, a reset frees every partial.
	h.write(0x10, 0x7F, 0x00, 0x00, { 0 });
	EXPECT_EQ(0, h.activePartials());
}

TEST_F(MT32Sysex, PatchTemporaryOutOfRangeSelectionStaysInTheTable) {
	h.write(0x10, 0x03, 0x00, 0x00, { 0x7F, 0x7F });
	// 255 is 3 * 64 + 63, the last of the 256 timbres. Using the bytes directly would give 127 *
	// 64 + 127 = 8255, far outside the table.
	EXPECT_EQ(255u, h.synth->part(0)->getAbsTimbreNum());
	// Nothing is compared from here on; the note is played so that the selected timbre is really
	// used in rendering.
	h.noteOn(1, 60, 100);
	h.render(256);
}
