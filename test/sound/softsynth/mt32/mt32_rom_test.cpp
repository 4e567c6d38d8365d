// MT-32 emulator: opening, ROM identification and decoding, the initial memory.
#include "mt32_fixture.h"

#include <sys/stat.h>

using namespace MT32Test;
using MT32Emu::Synthesizer;

// Registered during static initialisation, so the environment is set up before the first test of
// the whole binary runs. GoogleTest takes ownership of the object, so nothing here may delete it.
static ::testing::Environment *const gCacheEnvironment =
	::testing::AddGlobalTestEnvironment(new SharedCacheEnvironment());

TEST(MT32Rom, DecodesKnownWords) {
	// All 15 data bits set: the smallest exponent, positive because the word is negative.
	EXPECT_EQ(32758, Synthesizer::decodePCMWord(0xFFFF));
	// The same magnitude with the sign bit (ROM bit 15) clear is negative; ROM bit 7 is unused.
	EXPECT_EQ(-32758, Synthesizer::decodePCMWord(0x7F7F));
	EXPECT_EQ(-32758, Synthesizer::decodePCMWord(0x7FFF));
	// All clear: the largest exponent, a tiny value.
	EXPECT_EQ(6, Synthesizer::decodePCMWord(0x0000));
}

TEST(MT32Rom, EncodedSamplesDecodeBack) {
	// Steps of 997 give 65 values from -32000 to 31808, covering both signs and many magnitudes.
	for (int v = -32000; v <= 32000; v += 997) {
		int16 got = Synthesizer::decodePCMWord(encodePCMSample((int16)v));
		// The allowed error grows with the sample because the word holds an exponent: 32000 / 500
		// + 8 = 72 at the loud end. Near zero the fixed 8 matters, since even an all-clear word
		// decodes to 6 rather than 0.
		EXPECT_NEAR(v, got, std::abs(v) / 500 + 8) << "sample " << v;
	}
}

// One row of the opening matrix: which images are present, how they are damaged, and what opening
// must then return, report and log.
struct OpenCase {
	const char *name;
	// Files: 'm' MT-32 names, 'c' CM-32L names, with these variations.
	bool mt32Control, mt32Pcm, cm32lControl, cm32lPcm;
	// Only the sign counts: any negative value cuts one byte and any positive value adds one.
	int controlSizeDelta;      // bytes added to or cut from the MT-32 control ROM
	bool badId;
	// Counted in bytes, while the log counts 16-bit samples: -2 removes a whole sample and -1
	// leaves half of one behind.
	int pcmSizeDelta;          // bytes added to or cut from the PCM ROM in use
	bool expectOpen;
	// Zero is also checked: neither of the two ROM errors may then be reported.
	int expectReport;          // 0 none
	// This line must be logged exactly once.
	const char *expectDebug;
};

// The expected counts in the shortage messages are samples: 524288 bytes make 262144, and two
// bytes less leave 262143. For the larger ROM, 1048575 bytes hold 524287 whole samples and an odd
// byte that is not counted.
static const OpenCase kOpenCases[] = {
	{ "mt32 names only", true, true, false, false, 0, false, 0, true, 0, "*** Initialisation complete ***" },
	{ "cm32l names", false, false, true, true, 0, false, 0, true, 0, "*** Initialisation complete ***" },
	{ "no control rom", false, true, false, false, 0, false, 0, false, MT32Emu::kReportErrorControlROM,
		"Init Error - Missing or invalid MT32_CONTROL.ROM" },
	{ "control one byte short", true, true, false, false, -1, false, 0, false, MT32Emu::kReportErrorControlROM,
		"Init Error - Missing or invalid MT32_CONTROL.ROM" },
	{ "control one byte long", true, true, false, false, 1, false, 0, false, MT32Emu::kReportErrorControlROM,
		"Init Error - Missing or invalid MT32_CONTROL.ROM" },
	{ "unknown identification", true, true, false, false, 0, true, 0, false, MT32Emu::kReportErrorControlROM,
		"Init Error - Missing or invalid MT32_CONTROL.ROM" },
	{ "no pcm rom", true, false, false, false, 0, false, 0, false, MT32Emu::kReportErrorPCMROM,
		"Init Error - Missing MT32_PCM.ROM" },
	{ "pcm rom one sample short", true, true, false, false, 0, false, -2, false, MT32Emu::kReportErrorPCMROM,
		"PCM ROM file is too short (expected 262144, got 262143)" },
	{ "cm32l pcm one byte short", false, false, true, true, 0, false, -1, false, MT32Emu::kReportErrorPCMROM,
		"PCM ROM file is too short (expected 524288, got 524287)" },
	{ "pcm rom longer is fine", true, true, false, false, 0, false, 100, true, 0, "*** Initialisation complete ***" },
};

// Holds no state; the test body builds a new Harness for each row, so no row depends on another.
class MT32OpenMatrix : public ::testing::TestWithParam<OpenCase> {};

TEST_P(MT32OpenMatrix, Opens) {
	const OpenCase &c = GetParam();
	Harness h(false);
	if (c.mt32Control) {
		// This is a copy, so the damage done below stays within this row.
		Bytes rom = standardControlROM();
		if (c.badId)
			rom[0x4011] = 'V';
		if (c.controlSizeDelta < 0)
			rom.resize(rom.size() - 1);
		else if (c.controlSizeDelta > 0)
			rom.push_back(0);
		h.files["MT32_CONTROL.ROM"] = rom;
	}
	if (c.cm32lControl)
		h.files["CM32L_CONTROL.ROM"] = makeControlROM(kRowCM32L);
	uint32 pcmBytes = c.cm32lPcm ? 1048576 : 524288;
	// Makes at least as many samples as the final length needs, then trims to the exact byte
	// count. For +100 that is 262244 samples cut to 524388 bytes, so the extra bytes hold wave
	// data instead of the zeros resize would add.
	Bytes pcm = makePCMROM(pcmBytes / 2 + (c.pcmSizeDelta > 0 ? c.pcmSizeDelta : 0));
	pcm.resize(pcmBytes + c.pcmSizeDelta);
	if (c.mt32Pcm)
		h.files["MT32_PCM.ROM"] = pcm;
	if (c.cm32lPcm)
		h.files["CM32L_PCM.ROM"] = pcm;

	EXPECT_EQ(c.expectOpen, h.open()) << c.name;
	EXPECT_EQ(c.expectOpen, h.synth->isOpen());
	if (c.expectReport)
		EXPECT_TRUE(h.hasReport(c.expectReport)) << c.name;
	else
		EXPECT_FALSE(h.hasReport(MT32Emu::kReportErrorControlROM) || h.hasReport(MT32Emu::kReportErrorPCMROM));
	EXPECT_EQ(1, h.countDebug(c.expectDebug)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MT32OpenMatrix, ::testing::ValuesIn(kOpenCases));

TEST(MT32Rom, TriesTheCM32LNamesFirst) {
	Harness h;
	ASSERT_TRUE(h.open());
	// The control ROM is looked for before the PCM ROM. Both names of each pair appear, so the
	// list records unsuccessful attempts too.
	std::vector<std::string> expected = { "CM32L_CONTROL.ROM", "MT32_CONTROL.ROM", "CM32L_PCM.ROM", "MT32_PCM.ROM" };
	EXPECT_EQ(expected, h.opened);
}

TEST(MT32Rom, OddPCMLengthIsReportedBeforeTheShortage) {
	Harness h(false);
	h.files["CM32L_CONTROL.ROM"] = makeControlROM(kRowCM32L);
	Bytes pcm = makePCMROM(524288);
	// 1048575 bytes are 524287 whole samples and one odd byte, so the file is odd and too short at
	// once.
	pcm.resize(1048575);
	h.files["CM32L_PCM.ROM"] = pcm;
	EXPECT_FALSE(h.open());
	// -1 means the line was not seen. That makes the comparison at the end fail for a missing
	// shortage message too, once the odd one is known to be at index 0 or later.
	int odd = -1, shortLine = -1;
	for (size_t i = 0; i < h.debug.size(); i++) {
		if (h.debug[i] == "PCM ROM file has an odd number of bytes! Ignoring last")
			odd = (int)i;
		if (h.debug[i].find("PCM ROM file is too short") == 0)
			shortLine = (int)i;
	}
	ASSERT_GE(odd, 0);
	EXPECT_GT(shortLine, odd);
	EXPECT_TRUE(h.hasReport(MT32Emu::kReportErrorPCMROM));
}

TEST(MT32Rom, FallsBackToMT32NamesWhenCM32LImageIsInvalid) {
	Harness h;
	Bytes bad = makeControlROM(kRowCM32L);
	// One wrong byte is enough for this image to be rejected, although its file exists and has the
	// right name.
	bad[0x2206] = 'X';
	h.files["CM32L_CONTROL.ROM"] = bad;
	ASSERT_TRUE(h.open());
	EXPECT_EQ(128u, h.synth->pcmWaveLayoutCount());
}

TEST(MT32Rom, LaterMT32LayoutIsRecognised) {
	Harness h;
	h.files["MT32_CONTROL.ROM"] = makeControlROM(kRowMT32Late);
	ASSERT_TRUE(h.open());
	// The later layout keeps its reserve table at its own offset.
	EXPECT_EQ(1, h.countDebug(" Partial reserve: 1=03 2=10 3=06 4=04 5=03 6=00 7=00 8=00 Rhythm=06"));
}

TEST(MT32Rom, TimbreMapPointingPastTheImageFails) {
	Harness h;
	Bytes rom = standardControlROM();
	// Map entries are two bytes long, so entry 5 is at 0x800A. Address 0xFFF0 leaves only 16 bytes
	// below 0x10000, too few for a timbre.
	putLE16(rom, 0x8000 + 5 * 2, 0xFFF0);
	h.files["MT32_CONTROL.ROM"] = rom;
	EXPECT_FALSE(h.open());
	EXPECT_EQ(1, h.countDebug("Control ROM error: Timbre map entry 0x0005 points to invalid timbre address 0xfff0"));
	EXPECT_FALSE(h.synth->isOpen());
}

TEST(MT32Rom, RhythmTimbreRunningOffTheImageFails) {
	Harness h;
	Bytes rom = standardControlROM();
	// Entry 2 of the rhythm table is at 0x3204. The expected message says "invalid timbre" and not
	// "invalid timbre address", which distinguishes this failure from the one in the test above.
	putLE16(rom, 0x3200 + 2 * 2, 0xFFF8);
	h.files["MT32_CONTROL.ROM"] = rom;
	EXPECT_FALSE(h.open());
	EXPECT_EQ(1, h.countDebug("Control ROM error: Timbre map entry 0x0002 points to invalid timbre 0xfff8"));
}

TEST(MT32Rom, WaveEntryPastThePCMEndsTheList) {
	Harness h;
	Bytes rom = standardControlROM();
	// Entries take four bytes, so this changes the first byte of entry 40 at 0x30A0. The resulting
	// start is 200 * 2048 = 409600, the 0x64000 of the message.
	rom[0x3000 + 40 * 4] = 200; // start 200 x 2048 is past 262144 samples
	h.files["MT32_CONTROL.ROM"] = rom;
	ASSERT_TRUE(h.open());
	// Entries 0 to 39 are kept. The entries after the bad one are dropped as well, and unlike a
	// bad timbre pointer this does not stop the synth from opening.
	EXPECT_EQ(40u, h.synth->pcmWaveCount());
	EXPECT_EQ(1, h.countDebug("Control ROM error: Wave map entry 40 points to invalid PCM address 0x64000, length 0x0800"));
}

TEST(MT32Rom, WaveListComesFromTheMap) {
	Harness h;
	ASSERT_TRUE(h.open());
	const MT32Emu::PCMWave *w = h.synth->pcmWaves();
	EXPECT_EQ(2048u, w[0].len);
	EXPECT_TRUE(w[0].loop);
	EXPECT_FALSE(w[1].loop);
	EXPECT_EQ(4096u, w[2].addr);
	EXPECT_EQ(4096u, w[2].len);
	// The factor lowers 442 by three quarters of an octave, to about 262.8.
	EXPECT_NEAR(442.0 * pow(2.0, -0.75), w[0].tune, 0.001);
	// The decoded ROM holds the test wave.
	for (uint32 n = 0; n < 2000; n += 37)
		EXPECT_NEAR(pcmTestSample(n), h.synth->pcmROM()[n], std::abs(pcmTestSample(n)) / 500 + 8);
}

TEST(MT32Rom, InitialMemoryAndChannels) {
	Harness h;
	ASSERT_TRUE(h.open());
	const uint8 *mem = h.synth->memory();
	const uint8 *sys = mem + MT32Emu::kMemSystem;
	EXPECT_EQ(64, sys[MT32Emu::kSysMasterTune]);
	EXPECT_EQ(5, sys[MT32Emu::kSysReverbTime]);
	EXPECT_EQ(100, sys[MT32Emu::kSysMasterVol]);
	// A stored volume of 100 is full scale, and a stored tune of 64 is the neutral 440 Hz checked
	// next.
	EXPECT_EQ(32767, h.synth->masterVolume());
	EXPECT_FLOAT_EQ(440.0f, h.synth->tuning());

	// Parts 1-8 on MIDI channels 2-9, rhythm on 10; 1 and 11-16 unmapped.
	for (int ch = 0; ch < 16; ch++) {
		// Channels count from 0 here, so channel 1 gives part index 0 and channel 9 gives index 8,
		// the rhythm part.
		uint8 expected = (ch >= 1 && ch <= 9) ? (uint8)(ch - 1) : (uint8)MT32Emu::kUnmappedChannel;
		EXPECT_EQ(expected, h.synth->channelPart((uint8)ch)) << "channel " << ch;
	}
	h.noteOn(0, 60, 100);
	EXPECT_EQ(1, h.countDebug("Play msg on unreg chan 0 (255): code=0x9, vel=100"));

	// Patches: timbre group and number from the patch number, neutral tuning.
	const uint8 *patch = mem + MT32Emu::kMemPatches + 70 * 8;
	// A patch number splits into blocks of 64 timbres: 70 = 1 * 64 + 6, hence group 1 and number
	// 6.
	EXPECT_EQ(1, patch[0]);
	EXPECT_EQ(6, patch[1]);
	EXPECT_EQ(24, patch[2]);
	EXPECT_EQ(50, patch[3]);
	EXPECT_EQ(12, patch[4]);
	// Part 3 took program 2 from the ROM: timbre A 2, output level 80.
	const uint8 *patchTemp = mem + MT32Emu::kMemPatchTemp + 2 * 16;
	// Part 3 has index 2, and each part's record is 16 bytes long, hence the offset of 32.
	EXPECT_EQ(2, patchTemp[1]);
	EXPECT_EQ(80, patchTemp[8]);
	// The name in memory is ten bytes without a terminator, so it needs memcmp; the part returns
	// its name as a C string.
	EXPECT_EQ(0, memcmp(mem + MT32Emu::kMemTimbreTemp + 2 * 246, "PCM LOOP  ", 10));
	EXPECT_STREQ("PCM LOOP  ", h.synth->part(2)->getCurrentInstr());
	// Bank M is cleared, bank B mirrors bank A here, and the rhythm bank was loaded.
	const uint8 *bankM = h.synth->timbre(128);
	for (int i = 0; i < 256; i++)
		ASSERT_EQ(0, bankM[i]);
	// Timbres are numbered through all banks in blocks of 64: A from 0, B from 64, memory from 128
	// and rhythm from 192.
	EXPECT_EQ(0, memcmp(h.synth->timbre(64 + 4), "RING NOISE", 10));
	EXPECT_EQ(0, memcmp(h.synth->timbre(192 + 3), "DRUM 03", 7));
	EXPECT_STREQ("Part 1", h.synth->part(0)->getName());
	EXPECT_STREQ("Rhythm", h.synth->part(8)->getName());
}

TEST(MT32Rom, OpensOnlyOnceAndReopensAfterClose) {
	Harness h;
	ASSERT_TRUE(h.open());
	// The refused second call must also leave the running synth open and usable.
	EXPECT_FALSE(h.synth->open(h.settings));
	EXPECT_TRUE(h.synth->isOpen());
	h.synth->close();
	EXPECT_FALSE(h.synth->isOpen());
	// Parts are gone after closing, so a part pointer has to be fetched again after the synth is
	// reopened.
	EXPECT_EQ(nullptr, h.synth->part(0));
	EXPECT_TRUE(h.synth->open(h.settings));
	h.noteOn(1, 60, 100);
	EXPECT_EQ(1, h.activePartials());
}

TEST(MT32Rom, OpensFromABaseFolderWithoutCallbacks) {
	// Must be a writable array, because mkdtemp replaces the X characters in place.
	char tmpl[] = "/tmp/mt32-roms-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(tmpl));
	std::string dir = std::string(tmpl) + "/";
	// The ASSERT in this lambda leaves only the lambda, so after a failed write the test goes on
	// and fails again at the opening.
	auto put = [&](const char *name, const Bytes &data) {
		FILE *f = fopen((dir + name).c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fwrite(data.data(), 1, data.size(), f);
		fclose(f);
	};
	put("MT32_CONTROL.ROM", standardControlROM());
	put("MT32_PCM.ROM", standardPCMROM());

	Harness h(false);
	// With no file callback set, the ROMs have to be found through the base folder.
	h.settings.openFile = nullptr;
	h.settings.baseDir = dir.c_str();
	EXPECT_TRUE(h.open());
	h.synth->close();
	std::string cmd = "rm -rf '" + std::string(tmpl) + "'";
	ASSERT_EQ(0, system(cmd.c_str()));
}
