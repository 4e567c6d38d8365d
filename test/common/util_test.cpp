// Tests of the value helpers, code tables, random source, hexdump and singleton base.
#include "common/util.h"
#include "common/singleton.h"
#include "common/str.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Common::String;

TEST(UtilTest, ValueTemplates) {
	EXPECT_EQ(5, ABS(-5));
	EXPECT_EQ(5, ABS(5));
	// The result stays in the argument's type, so the int16 minimum maps to itself.
	EXPECT_EQ((int16)-32768, ABS((int16)-32768));
	EXPECT_EQ(2, MIN(2, 3));
	EXPECT_EQ(3, MAX(2, 3));
	// Arguments are the value, then the lower and upper bound, both of which can be returned: -4
	// becomes 0 and 14 becomes 10.
	EXPECT_EQ(0, CLIP(-4, 0, 10));
	EXPECT_EQ(10, CLIP(14, 0, 10));
	EXPECT_EQ(7, CLIP(7, 0, 10));
	int16 a = 1, b = -2;
	SWAP(a, b);
	EXPECT_EQ(-2, a);
	EXPECT_EQ(1, b);
}

TEST(LanguageTest, ParseAndLookUp) {
	struct Case {
		const char *text;
		int id;
	};
	// Matching ignores case but needs the whole code: "KR" and "kr" both give 8, while "e" and
	// "english" give -1 although "en" is known.
	const Case cases[] = {
		{"KR", 8}, {"kr", 8}, {"en", 0}, {"gb", 10}, {"se", 9}, {"nb", 24}, {"pl", 25},
		{"", -1}, {"xx", -1}, {"english", -1}, {"e", -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.id, Common::parseLanguage(c.text)) << c.text;

	EXPECT_EQ(nullptr, Common::getLanguageCode(Common::kLanguageUnknown));
	EXPECT_EQ(nullptr, Common::getLanguageDescription(Common::kLanguageUnknown));
	// Number 11 has no row in the table, and such a gap gives null just as the unknown language
	// does.
	EXPECT_EQ(nullptr, Common::getLanguageCode((Common::Language)11));
	EXPECT_STREQ("hb", Common::getLanguageCode(Common::kLanguageHebrew));
	EXPECT_STREQ("Chinese (Taiwan)", Common::getLanguageDescription(Common::kLanguageChinese));
	// The \xE5 is a single Latin-1 byte, not UTF-8. The escape ends before the l, which is no hex
	// digit.
	EXPECT_STREQ("Norwegian Bokm\xE5l", Common::getLanguageDescription(Common::kLanguageNorwegian));

	// Every row's code parses back to its own number.
	int rows = 0;
	// The table has no stored length; a row with a null code ends it.
	for (const Common::LanguageDescription *l = Common::g_languages; l->code; ++l, ++rows)
		EXPECT_EQ(l->id, Common::parseLanguage(l->code));
	EXPECT_EQ(17, rows);
	// Row 9 holds "gb", whose number is 10, so a language number must not be used as an index into
	// the table.
	EXPECT_STREQ("gb", Common::g_languages[9].code);
}

TEST(PlatformTest, ParseAndLookUp) {
	struct Case {
		const char *text;
		int id;
	};
	// The digits 1 to 3 are accepted as platform numbers, but "0", "4" and "12" are not, so a
	// leading digit is not enough. Some platforms have two names: "towns" and "fmtowns" both give
	// 4, "dos" and "pc" both give 0.
	const Case cases[] = {
		{"2", 2}, {"1", 1}, {"3", 3}, {"12", -1}, {"0", -1}, {"4", -1},
		{"TOWNS", 4}, {"fmtowns", 4}, {"DOS", 0}, {"pc", 0}, {"Mac", 3}, {"atari-st", 2},
		{"win", 5}, {"acorn", 9}, {"", -1}, {"playstation", -1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.id, Common::parsePlatform(c.text)) << c.text;

	// A number without a row still has a printable description here, unlike a language, which
	// gives null.
	EXPECT_STREQ("Default", Common::getPlatformDescription((Common::Platform)42));
	EXPECT_STREQ("Default", Common::getPlatformDescription(Common::kPlatformUnknown));
	EXPECT_STREQ("Commodore 64", Common::getPlatformDescription(Common::kPlatformC64));
	EXPECT_STREQ("pc", Common::getPlatformCode(Common::kPlatformPC));
	EXPECT_STREQ("fmtowns", Common::getPlatformCode(Common::kPlatformFMTowns));
	// The code lookup has no such fallback, so callers must be ready for null.
	EXPECT_EQ(nullptr, Common::getPlatformCode(Common::kPlatformUnknown));
	EXPECT_STREQ("amiga", Common::g_platforms[0].code);
}

TEST(RenderModeTest, ParseAndLookUp) {
	EXPECT_EQ(3, Common::parseRenderMode("HERCGREEN"));
	EXPECT_EQ(4, Common::parseRenderMode("hercAmber"));
	EXPECT_EQ(1, Common::parseRenderMode("ega"));
	EXPECT_EQ(0, Common::parseRenderMode("default"));
	// Unrecognised text gives 0, the same as "default", rather than -1, so a caller cannot tell a
	// mistyped mode from the default one.
	EXPECT_EQ(0, Common::parseRenderMode("vga"));
	EXPECT_EQ(0, Common::parseRenderMode(""));
	EXPECT_STREQ("cga", Common::getRenderModeCode(Common::kRenderModeCGA));
	EXPECT_STREQ("Amiga", Common::getRenderModeDescription(Common::kRenderModeAmiga));
	// The default mode has no code or description of its own, so it looks up to null like the
	// undefined number 9.
	EXPECT_EQ(nullptr, Common::getRenderModeCode(Common::kRenderModeDefault));
	EXPECT_EQ(nullptr, Common::getRenderModeDescription(Common::kRenderModeDefault));
	EXPECT_EQ(nullptr, Common::getRenderModeCode((Common::RenderMode)9));
}

TEST(RandomSourceTest, KnownSequence) {
	// Engines rely on these exact values for a given seed.
	Common::RandomSource rnd;
	rnd.setSeed(0);
	// The argument is the inclusive maximum. 0xFFFFFFFE is the largest one whose count of values,
	// maximum plus one, still fits in 32 bits.
	EXPECT_EQ(0xf81ef56du, rnd.getRandomNumber(0xFFFFFFFE));
	EXPECT_EQ(0x9252067fu, rnd.getRandomNumber(0xFFFFFFFE));
	EXPECT_EQ(0x9c02727cu, rnd.getRandomNumber(0xFFFFFFFE));

	rnd.setSeed(12345);
	// This draw uses up a step, so the 27 below is the second number of the sequence for this
	// seed.
	EXPECT_EQ(0u, rnd.getRandomNumber(0));
	EXPECT_EQ(27u, rnd.getRandomNumber(99));
	EXPECT_EQ(217u, rnd.getRandomNumber(1000));
	EXPECT_EQ(1030610121u, rnd.getRandomNumber(0xFFFFFFFE));
}

TEST(RandomSourceTest, SameSeedSameSequenceAndRanges) {
	Common::RandomSource a, b;
	a.setSeed(777);
	b.setSeed(777);
	for (int i = 0; i < 100; i++)
		EXPECT_EQ(a.getRandomNumber(1000), b.getRandomNumber(1000));

	// getRandomNumber(0) is 0 but still advances the sequence.
	a.setSeed(5);
	b.setSeed(5);
	EXPECT_EQ(0u, a.getRandomNumber(0));
	// A different maximum on purpose: the step taken must not depend on the range asked for, or
	// the two sources would differ on the next line.
	b.getRandomNumber(10);
	EXPECT_EQ(a.getRandomNumber(1000), b.getRandomNumber(1000));

	a.setSeed(9);
	for (int i = 0; i < 500; i++) {
		uint v = a.getRandomNumberRng(10, 20);
		// Both ends of the range are included, and equal ends, as with 7 and 7 below, leave only
		// that value.
		EXPECT_GE(v, 10u);
		EXPECT_LE(v, 20u);
	}
	EXPECT_EQ(7u, a.getRandomNumberRng(7, 7));
}

// Exits 0 when a source made after fixSeed(seed) runs as one given the seed by hand.
void exitWhetherFixedSeedHolds(uint32 seed) {
	// Must come before made is constructed, since that source is never given a seed by hand and
	// has to pick up the fixed one.
	Common::RandomSource::fixSeed(seed);
	Common::RandomSource made;
	Common::RandomSource seeded;
	seeded.setSeed(seed);
	bool same = true;
	for (int i = 0; i < 50; i++)
		same = same && made.getRandomNumber(1000000) == seeded.getRandomNumber(1000000);
	// The exit code is the only result the parent test sees.
	exit(same ? 0 : 1);
}

TEST(RandomSourceTest, AFixedSeedReplacesTheClock) {
	// In a child: the fixed seed holds for the rest of the process.
	EXPECT_EXIT(exitWhetherFixedSeedHolds(4242), testing::ExitedWithCode(0), "");
}

std::string dump(const byte *data, int len, int perLine) {
	testing::internal::CaptureStdout();
	Common::hexdump(data, len, perLine);
	// Empties the stdio buffer, so that the whole dump has reached the capture before it is read.
	fflush(stdout);
	return testing::internal::GetCapturedStdout();
}

TEST(HexdumpTest, Layout) {
	const byte five[] = {'A', 'b', 0x00, 0x7F, '~'};
	// A gap follows every fourth byte, even at the end of a line, hence three spaces before the
	// bar here but two with three bytes per line. A short last line is padded in both columns to
	// keep the bars aligned. 0x7F prints as a dot, '~' as itself.
	EXPECT_EQ("000000: 41 62 00 7f   |Ab..|\n"
	          "000004: 7e            |~   |\n",
	          dump(five, 5, 4));

	const byte eight[] = {'0', '1', '2', '3', '4', '5', ' ', 0x1F};
	EXPECT_EQ("000000: 30 31 32 33  34 35 20 1f   |012345 .|\n", dump(eight, 8, 8));
	EXPECT_EQ("000000: 30 31 32  |012|\n"
	          "000003: 33 34 35  |345|\n"
	          "000006: 20 1f     | . |\n",
	          dump(eight, 8, 3));
	// No bytes give no output at all, not even an offset.
	EXPECT_EQ("", dump(eight, 0, 16));
}

using HexdumpDeathTest = ::testing::Test;

TEST_F(HexdumpDeathTest, LineWidthIsChecked) {
	const byte b[1] = {0};
	// 0 and 33 are the nearest widths outside the allowed 1 to 32. Each call runs in a child,
	// which must die with the condition's text on stderr.
	EXPECT_DEATH(Common::hexdump(b, 1, 0), "1 <= bytesPerLine && bytesPerLine <= 32");
	EXPECT_DEATH(Common::hexdump(b, 1, 33), "1 <= bytesPerLine && bytesPerLine <= 32");
}

class Counter : public Common::Singleton<Counter> {
	// The constructor is private, so the base needs friendship to create the one object.
	friend class Common::Singleton<Counter>;
	Counter() { ++constructions; }

public:
	static int constructions;
	int value = 0;
};
int Counter::constructions = 0;

TEST(SingletonTest, CreatedOnceOnFirstUse) {
	// Holds only while nothing earlier in the process has called Counter::instance().
	EXPECT_EQ(0, Counter::constructions);
	Counter::instance().value = 3;
	EXPECT_EQ(3, Counter::instance().value);
	// Both spellings must reach one object; the count below would show a second construction.
	EXPECT_EQ(&Counter::instance(), &Common::Singleton<Counter>::instance());
	EXPECT_EQ(1, Counter::constructions);
}

} // End of anonymous namespace
