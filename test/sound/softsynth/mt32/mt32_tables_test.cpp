// MT-32 emulator: lookup tables and the wave cache file.
#include "mt32_fixture.h"

#include <dirent.h>
#include <sys/stat.h>

using namespace MT32Test;
using MT32Emu::LookupTables;

// Opens the emulator with an empty, a filled, a damaged or an unusable cache folder and judges the
// result by its tables, its debug log and the files on disk. The cache tests create a CacheFolder
// before the Harness that opens the emulator, so a second Harness in the same test finds the file
// that the first one left. The log tells a reused cache from a rebuilt one, since both must end in
// the same waveforms. The remaining tests cover refused opens and fixed points of the curves.
static long fileSize(const std::string &path) {
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

static int countFiles(const std::string &dir) {
	DIR *d = opendir(dir.c_str());
	// A folder that can't be opened gives -1, so a test that expects 0 files also proves that the
	// folder exists.
	if (!d)
		return -1;
	int n = 0;
	while (struct dirent *e = readdir(d)) {
		if (e->d_name[0] != '.')
			n++;
	}
	closedir(d);
	return n;
}

// The waveforms of every note of an open emulator, concatenated.
static std::vector<int16> allWaveforms(const MT32Emu::Synthesizer &synth) {
	std::vector<int16> out;
	const LookupTables &t = synth.tables();
	for (int n = 0; n < MT32Emu::kNoteCount; n++) {
		for (int w = 0; w < 3; w++)
			out.insert(out.end(), t.notes[n].waveforms[w], t.notes[n].waveforms[w] + t.notes[n].waveformLen[w]);
	}
	return out;
}

TEST(MT32Tables, CacheFileName) {
	char name[64];
	LookupTables::waveCacheName(name, sizeof(name), 32000, 440.0f);
	EXPECT_STREQ("waveformcache-32000-440.00.raw", name);
	LookupTables::waveCacheName(name, sizeof(name), 22050, 441.5f);
	EXPECT_STREQ("waveformcache-22050-441.50.raw", name);
}

TEST(MT32Tables, CacheIsWrittenPrivatelyAndReadBack) {
	CacheFolder folder;
	const std::string file = folder.cacheFile("waveformcache-32000-440.00.raw");

	Harness cold;
	ASSERT_TRUE(cold.open());
	EXPECT_EQ(1, cold.countDebug("Unable to open waveformcache-32000-440.00.raw for reading"));
	EXPECT_EQ((long)LookupTables::waveCacheLength(32000, 440.0f), fileSize(file));
	struct stat st;
	ASSERT_EQ(0, stat((folder.path() + "/pellmar").c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_EQ(0700, st.st_mode & 0777);
	// No temporary file is left beside it.
	EXPECT_EQ(1, countFiles(folder.path() + "/pellmar"));

	// The header as the cache format lays it out.
	FILE *f = fopen(file.c_str(), "rb");
	ASSERT_NE(nullptr, f);
	uint8 header[22];
	ASSERT_EQ(22u, fread(header, 1, 22, f));
	fclose(f);
	// Numbers are stored high byte first: 0x7D00 is the rate, 32000, and 0x01B8 the tuning, 440.
	// Byte 11 holds the version and bytes 20 and 21 the byte-order check; the damage cases below
	// use these offsets.
	const uint8 expected[22] = { 'M', 'T', '3', '2', 'W', 'A', 'V', 'E', 0, 0, 0, 5, 0, 0, 0x7D, 0x00, 0x01, 0xB8, 0, 0, 0, 1 };
	EXPECT_EQ(0, memcmp(expected, header, 22));

	Harness warm;
	ASSERT_TRUE(warm.open());
	// Leaving out the file name counts a failed read and a failed write alike, so 0 means the
	// cache was taken as it stood.
	EXPECT_EQ(0, warm.countDebug("Unable to open"));
	EXPECT_EQ(0, warm.countDebug("does not match"));
	EXPECT_TRUE(allWaveforms(*cold.synth) == allWaveforms(*warm.synth));
	// Progress reaches 1.0 over the 116 notes either way.
	EXPECT_EQ(117, warm.progressCount);
}

TEST(MT32Tables, CacheForAnotherRateIsNotUsed) {
	CacheFolder folder;
	Harness a;
	ASSERT_TRUE(a.open());
	Harness b;
	b.settings.sampleRate = 22050;
	ASSERT_TRUE(b.open());
	EXPECT_EQ(1, b.countDebug("Unable to open waveformcache-22050-440.00.raw for reading"));
	EXPECT_GT(fileSize(folder.cacheFile("waveformcache-22050-440.00.raw")), 0);
	// The notes table starts at key 12, so key 69 is entry 57. Its length is two samples per
	// sample of the period: 44100 / 440 is 100 in whole numbers.
	EXPECT_EQ(LookupTables::notePeriod(22050, 440.0f, 69), b.synth->tables().notes[69 - 12].waveLen);
	EXPECT_EQ(2u * 22050 / 440, b.synth->tables().notes[69 - 12].waveLen);
}

struct Damage {
	const char *name;
	long truncateTo;       // -1 keeps the length
	int byte;              // -1 changes nothing
	uint8 value;
	const char *debug;
};

TEST(MT32Tables, DamagedCacheIsRebuilt) {
	// The amount left decides which check fails: 10 bytes end inside the header fields, 21 cut the
	// byte-order check in half, and 22 pass both but fail on length.
	const Damage cases[] = {
		{ "truncated", 100000, -1, 0, "Length of waveformcache-32000-440.00.raw does not match expected" },
		{ "header only", 22, -1, 0, "Length of waveformcache-32000-440.00.raw does not match expected" },
		{ "short header", 10, -1, 0, "Error reading 16 bytes of waveformcache-32000-440.00.raw" },
		{ "wrong version", -1, 11, 4, "Header of waveformcache-32000-440.00.raw does not match expected" },
		{ "wrong byte order", -1, 21, 0, "Endian check in waveformcache-32000-440.00.raw does not match expected" },
		{ "no byte-order check", 21, -1, 0, "Unable to read endian check in waveformcache-32000-440.00.raw" },
	};
	CacheFolder folder;
	const std::string file = folder.cacheFile("waveformcache-32000-440.00.raw");
	Harness first;
	ASSERT_TRUE(first.open());
	const std::vector<int16> good = allWaveforms(*first.synth);
	const long length = fileSize(file);

	// Each pass damages the file that the pass before it rebuilt, so the size check also guards
	// the starting point of the next case.
	for (const Damage &c : cases) {
		if (c.truncateTo >= 0) {
			ASSERT_EQ(0, truncate(file.c_str(), c.truncateTo)) << c.name;
		}
		if (c.byte >= 0) {
			FILE *f = fopen(file.c_str(), "r+b");
			ASSERT_NE(nullptr, f);
			fseek(f, c.byte, SEEK_SET);
			fputc(c.value, f);
			fclose(f);
		}
		Harness h;
		ASSERT_TRUE(h.open()) << c.name;
		EXPECT_EQ(1, h.countDebug(c.debug)) << c.name;
		EXPECT_EQ(length, fileSize(file)) << c.name;
		EXPECT_TRUE(good == allWaveforms(*h.synth)) << c.name;
	}

	// A file of the right length with wild samples is held to the wave range.
	FILE *f = fopen(file.c_str(), "r+b");
	ASSERT_NE(nullptr, f);
	// The samples follow the 22-byte header, and 7F FF makes the first one 32767. Header and
	// length still match, so the limit has to be applied while loading.
	fseek(f, 22, SEEK_SET);
	fputc(0x7F, f);
	fputc(0xFF, f);
	fclose(f);
	Harness wild;
	ASSERT_TRUE(wild.open());
	EXPECT_EQ(MT32Emu::kWaveAmplitude, wild.synth->tables().notes[0].waveforms[0][0]);
}

TEST(MT32Tables, UnusableCacheFolderOnlyCostsTime) {
	// This must be a writable array, because mkstemp replaces the X characters in place.
	char tmpl[] = "/tmp/mt32-notdir-XXXXXX";
	int fd = mkstemp(tmpl);
	ASSERT_GE(fd, 0);
	close(fd);
	{
		// $XDG_CACHE_HOME is a file: nothing can be created below it.
		CacheFolder folder(tmpl);
		Harness h;
		ASSERT_TRUE(h.open());
		EXPECT_EQ(1, h.countDebug("Unable to open waveformcache-32000-440.00.raw for writing - won't be created"));
	}
	unlink(tmpl);
}

TEST(MT32Tables, CacheFolderWritableByOthersIsRefused) {
	CacheFolder folder;
	std::string dir = folder.path() + "/pellmar";
	ASSERT_EQ(0, mkdir(dir.c_str(), 0777));
	// The umask trims the mode given to mkdir: 022 would leave 0755, which others can't write to.
	// Only chmod sets the full 0777.
	ASSERT_EQ(0, chmod(dir.c_str(), 0777));
	Harness h;
	ASSERT_TRUE(h.open());
	EXPECT_EQ(1, h.countDebug("won't be created"));
	EXPECT_EQ(0, countFiles(dir));
}

TEST(MT32Tables, MasterTuneRebuildsUnderANewName) {
	CacheFolder folder;
	Harness h;
	ASSERT_TRUE(h.open());
	uint32 before = h.synth->tables().notes[69 - 12].waveLen;
	// Drops the messages of the first open, so the count below covers the retuning alone.
	h.clearLog();
	h.write(0x10, 0x10, 0x00, 0x00, { 0 });   // master tune 0: about 427.5 Hz
	char name[64];
	LookupTables::waveCacheName(name, sizeof(name), 32000, h.synth->tuning());
	EXPECT_STREQ("waveformcache-32000-427.47.raw", name);
	EXPECT_EQ(1, h.countDebug(std::string("Unable to open ") + name + " for reading"));
	EXPECT_GT(fileSize(folder.cacheFile(name)), 0);
	// A lower pitch has a longer period: 64000 / 427.47 is about 149, against 145 at 440 Hz.
	EXPECT_GT(h.synth->tables().notes[69 - 12].waveLen, before);
	// A sounding note survives the rebuild.
	h.noteOn(1, 60, 100);
	h.render(500);
	h.write(0x10, 0x10, 0x00, 0x00, { 64 });
	h.render(500);
	EXPECT_EQ(1, h.activePartials());
}

TEST(MT32Tables, StoppingTheProgressFailsTheOpen) {
	Harness h;
	h.stopAtProgress = 10;
	EXPECT_FALSE(h.open());
	EXPECT_TRUE(h.hasReport(MT32Emu::kReportErrorInit));
	EXPECT_EQ(10, h.progressCount);
	EXPECT_FALSE(h.synth->isOpen());
	// Nothing half-built stays behind: the next open starts over.
	h.stopAtProgress = -1;
	EXPECT_TRUE(h.synth->open(h.settings));
}

TEST(MT32Tables, BadSampleRateFailsTheOpen) {
	Harness h;
	h.settings.sampleRate = 0;
	EXPECT_FALSE(h.open());
	EXPECT_EQ(1, h.countDebug("Bad sampleRate (0 <= 0.0f)"));
	EXPECT_TRUE(h.hasReport(MT32Emu::kReportErrorInit));
}

TEST(MT32Tables, CurvesHoldTheirEndPoints) {
	Harness h;
	ASSERT_TRUE(h.open());
	const LookupTables &t = h.synth->tables();
	// Index 108 stands for an offset of zero, where the factor is 1.0, held as 256.
	EXPECT_EQ(256, t.keyfollow[108]);
	EXPECT_EQ(5792, t.keyfollow[108 + 108]); // 256 x 2^4.5, truncated
	EXPECT_EQ(128u, t.volume[100]);
	EXPECT_EQ(0u, t.volume[0]);
	EXPECT_EQ(128, t.pwFactor[50]);
	EXPECT_EQ(217, t.pwFactor[100]);
	EXPECT_EQ(63, t.maxTime[0]);
	EXPECT_EQ(100, t.maxTime[100]);
	// Both start outside the expected range of 0 to 100, so the first entry replaces them.
	int lo = 1000, hi = -1000;
	for (int i = 0; i < MT32Emu::kLfoWaveSize; i++) {
		lo = std::min<int>(lo, t.lfoWave[i]);
		hi = std::max<int>(hi, t.lfoWave[i]);
	}
	EXPECT_EQ(0, lo);
	EXPECT_EQ(100, hi);
	for (int i = 0; i < MT32Emu::kNoiseSamples; i++)
		ASSERT_LE(std::abs(t.noise[i]), 1792);
	// Every filter set is finite and passes DC at its gain.
	for (int c = 0; c <= MT32Emu::kMaxCutoffIndex; c += 16) {
		for (int r = 0; r < MT32Emu::kFilterResonances; r += 5) {
			float hist[4] = { 0, 0, 0, 0 };
			float y = 0;
			// A constant input run this long lets the start-up transient die away, leaving the
			// steady response in y.
			for (int i = 0; i < 20000; i++)
				y = MT32Emu::applyFilter(t.filterCoefficients[c][r], hist, 1000.0f);
			EXPECT_TRUE(std::isfinite(y)) << c << " " << r;
			// The steady response is the gain times 16, divided by the sums of the two feedback
			// polynomials. The tolerance is 1% plus 1, so outputs near zero aren't held to a
			// vanishing margin.
			EXPECT_NEAR(1000.0f * t.filterCoefficients[c][r][0] * 16.0f /
				((1.0f + t.filterCoefficients[c][r][1] + t.filterCoefficients[c][r][2]) *
				(1.0f + t.filterCoefficients[c][r][5] + t.filterCoefficients[c][r][6])), y, std::fabs(y) * 0.01f + 1.0f);
		}
	}
}
