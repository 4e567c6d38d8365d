// SCUMM Korean text layer: the subtitle file and its lookup, the overlay fonts, the lines and
// the queue the screen update draws, and the Hangul helpers.
#include "scumm/korean.h"

#include "support/scumm/korean_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace ScummTest {
namespace korean_test {

using namespace Scumm;
using namespace ScummTestData;

// "Hello" and "Bye" in Korean, EUC-KR.
const std::string kHello = "\xBE\xC8\xB3\xE7";
const std::string kBye = "\xC0\xDF\xB0\xA1";

// A scratch folder as the current one, holding "sub/" and "font/".
class KoreanText : public testing::Test {
protected:
	void SetUp() override {
		char cwd[4096];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		_oldCwd = cwd;
		ASSERT_EQ(chdir(_dir.path().c_str()), 0);
		unloadKoreanSubtitles();
	}
	void TearDown() override {
		unloadKoreanSubtitles();
		ASSERT_EQ(chdir(_oldCwd.c_str()), 0);
	}
	void writeFonts() {
		_dir.writeFile("font/korean.fnt", overlayFontFile(16, 16, kKoreanGlyphCount));
		_dir.writeFile("font/english.fnt", overlayFontFile(8, 8, kEnglishGlyphCount));
	}
	TestSupport::TempDir _dir;
	std::string _oldCwd;
};

TEST_F(KoreanText, GameIdsFoldAndStayInsideTheSubtitleFolder) {
	struct Case {
		const char *given, *id;
	} cases[] = {
	    {"monkeyvga", "monkey"},   {"MONKEYVGA", "monkey"}, {"monkeyega", "monkey"},
	    {"monkey1", "monkey"},     {"indy3ega", "indy3"},   {"monkey2", "monkey2"},
	    {"BluesBirthdayDemo", "BluesBirthdayDemo"},         {"../../etc/passwd", "passwd"},
	    {"games\\tentacle", "tentacle"},                   {"..", ""},
	};
	for (const Case &c : cases) {
		initKoreanText(c.given);
		EXPECT_STREQ(koreanSubtitleId(), c.id) << c.given;
	}
}

TEST_F(KoreanText, TheSubtitleFileReadsWholeLinesOfEitherEnding) {
	const std::string longLine(3000, 'a');
	std::string file = subtitleFile({{"Hello", kHello}, {longLine, kBye}}, "\r\n") + subtitleFile({{"Bye", kBye}}, "\n");
	_dir.writeFile("sub/tentacle.dat", file + "orphan");
	initKoreanText("tentacle");
	EXPECT_EQ(koreanSubtitleCount(), 7);
	EXPECT_EQ(findKoreanSubtitle("Hello", false), kHello);
	// A line longer than any fixed piece keeps its pair together and the pairs after it.
	EXPECT_EQ(findKoreanSubtitle(longLine.c_str(), false), kBye);
	EXPECT_EQ(findKoreanSubtitle("Bye", false), kBye);
	// A last entry without its Korean line is never matched.
	EXPECT_STREQ(findKoreanSubtitle("orphan", false), "");
}

TEST_F(KoreanText, LookupsMatchWholeLinesIgnoringCaseAndWrapAround) {
	_dir.writeFile("sub/tentacle.dat", subtitleFile({{"One", "1"}, {"Two", "2"}, {"Three<1>more", "3"}, {"Four", "4"}}));
	initKoreanText("tentacle");
	struct Case {
		const char *text;
		const char *result;
	} cases[] = {
	    {"Three<1>more", "3"}, {"three<1>MORE", "3"}, // again at once, and case-blind
	    {"Four", "4"},         {"One", "1"},          // before the last hit: found by wrapping
	    {"Tw", ""},            {"Twos", ""},          // prefixes and longer lines are no match
	    {"Two", "2"},          {"3", ""},             // Korean lines are never keys
	};
	for (const Case &c : cases)
		EXPECT_STREQ(findKoreanSubtitle(c.text, false), c.result) << c.text;
}

TEST_F(KoreanText, MissesFallBackAsTheModesSay) {
	_dir.writeFile("sub/tentacle.dat", subtitleFile({{"Hi", kHello}}));
	initKoreanText("tentacle");
	struct Case {
		bool fromDrawString, koreanOnly, highRes;
		const char *text, *result;
	} cases[] = {
	    {true, false, false, "\x07Hi", "\xBE\xC8\xB3\xE7"}, // a one-shot string's byte 7 is skipped
	    {true, false, false, "Nope", ""},
	    {true, false, true, "\x07Nope", "Nope"},
	    {false, false, false, "Nope<1>x", ""},
	    {false, true, false, "Say<1>this<C>\x05ok<3>", "Say\\\\nthis\\\\c\x05ok\\\\n"},
	};
	for (const Case &c : cases) {
		v1KoreanOnly = c.koreanOnly;
		v1HighResGame = c.highRes;
		EXPECT_STREQ(findKoreanSubtitle(c.text, c.fromDrawString), c.result) << c.text;
	}
}

TEST_F(KoreanText, ANextGameWithAShorterTableStartsItsSearchAfresh) {
	std::vector<std::pair<std::string, std::string>> many;
	for (int i = 0; i < 50; i++)
		many.push_back({"line" + std::to_string(i), "k" + std::to_string(i)});
	_dir.writeFile("sub/big.dat", subtitleFile(many));
	_dir.writeFile("sub/small.dat", subtitleFile({{"only", "k"}}));
	initKoreanText("big");
	EXPECT_STREQ(findKoreanSubtitle("line49", false), "k49");
	unloadKoreanSubtitles();
	initKoreanText("small");
	EXPECT_STREQ(findKoreanSubtitle("line49", false), "");
	EXPECT_STREQ(findKoreanSubtitle("only", false), "k");
}

TEST_F(KoreanText, AMissingSubtitleFileLeavesAnEmptyTable) {
	initKoreanText("nothing");
	EXPECT_EQ(koreanSubtitleCount(), 0);
	EXPECT_STREQ(findKoreanSubtitle("Hello", false), "");
}

TEST_F(KoreanText, OverlayFontsLoadTheGlyphsTheFilesHold) {
	writeFonts();
	initKoreanText("tentacle");
	ASSERT_NE(koreanOverlayFont.glyphs, nullptr);
	ASSERT_NE(englishOverlayFont.glyphs, nullptr);
	EXPECT_EQ(koreanOverlayFont.width, 16);
	EXPECT_EQ(koreanOverlayFont.height, 16);
	EXPECT_EQ(koreanOverlayFont.glyphCount, kKoreanGlyphCount);
	EXPECT_EQ(englishOverlayFont.glyphCount, kEnglishGlyphCount);
	EXPECT_EQ(overlayGlyphIndex(koreanOverlayFont.glyphs + 2349 * 32, 16), 2349u);
	EXPECT_EQ(overlayGlyphIndex(englishOverlayFont.glyphs + 'A' * 8, 8), (unsigned)'A');

	// A short file gives only the glyphs it holds; an empty one none at all.
	std::string shortFont = overlayFontFile(16, 16, 100);
	_dir.writeFile("font/korean.fnt", shortFont.substr(0, shortFont.size() - 5));
	_dir.writeFile("font/english.fnt", std::string("\0\0\x08", 3));
	loadKoreanOverlayFonts();
	EXPECT_EQ(koreanOverlayFont.glyphCount, 99);
	EXPECT_EQ(englishOverlayFont.glyphs, nullptr);
	EXPECT_EQ(englishOverlayFont.glyphCount, 0);
}

TEST_F(KoreanText, TheGameEndingClearsEverythingTheOverlayShows) {
	writeFonts();
	initKoreanText("tentacle");
	v1KoreanMode = v1KoreanOnly = true;
	setKoreanTalkLine(kHello.c_str(), 10, 20, -1, 5);
	setKoreanSubtitleLine(kBye.c_str(), 1, 2, 30, 6);
	queueKoreanText("x", 0, 0, 1);
	unloadKoreanSubtitles();
	EXPECT_FALSE(v1KoreanMode);
	EXPECT_FALSE(v1KoreanOnly);
	EXPECT_EQ(koreanTalkLines[0].shown, 0);
	EXPECT_EQ(koreanTalkLines[0].text[0], 0);
	EXPECT_EQ(koreanSubtitleLines[0].shown, 0);
	EXPECT_EQ(koreanTextQueue[0].used, 0);
	EXPECT_EQ(koreanOverlayFont.glyphs, nullptr);
	EXPECT_EQ(englishOverlayFont.glyphs, nullptr);
}

TEST_F(KoreanText, LinesAndTheQueueTakeWhatTheyAreGiven) {
	koreanTalkLines[0].erase = 1;
	setKoreanTalkLine(kHello.c_str(), 10, 20, 45, 7);
	const KoreanOverlayLine &talk = koreanTalkLines[0];
	EXPECT_EQ(talk.x, 10);
	EXPECT_EQ(talk.y, 20);
	EXPECT_EQ(talk.timer, 45);
	EXPECT_EQ(talk.colour, 7);
	EXPECT_EQ(talk.text, kHello);
	EXPECT_EQ(talk.shown, 1);
	EXPECT_EQ(talk.changed, 1);
	EXPECT_EQ(talk.erase, 0);
	setKoreanSubtitleLine("sub", 3, 4, -1, 2);
	EXPECT_EQ(koreanSubtitleLines[0].timer, -1);
	EXPECT_STREQ(koreanSubtitleLines[0].text, "sub");

	// A text past the line's size is cut, never in the middle of a two-byte character.
	std::string longKorean = "a";
	while (longKorean.size() < 1200)
		longKorean += kHello;
	setKoreanTalkLine(longKorean.c_str(), 0, 0, 1, 1);
	EXPECT_EQ(strlen(talk.text), 1023u);

	queueKoreanText("first", 0, 1, 3);
	EXPECT_EQ(koreanTextQueue[0].x, 2);
	EXPECT_EQ(koreanTextQueue[0].y, 2);
	EXPECT_EQ(koreanTextQueue[0].used, 1);
	for (int i = 1; i < 40; i++)
		queueKoreanText(("line" + std::to_string(i)).c_str(), 50, 60, 1);
	EXPECT_STREQ(koreanTextQueue[30].text, "line30");
	EXPECT_STREQ(koreanTextQueue[31].text, "line39");
	// An entry the screen update has drawn (text cleared) is taken again first.
	koreanTextQueue[4].text[0] = 0;
	queueKoreanText("again", 9, 9, 1);
	EXPECT_STREQ(koreanTextQueue[4].text, "again");
}

TEST_F(KoreanText, TheKeyLineKeepsItsSize) {
	clearKoreanKey();
	appendKoreanKey("Hi<1>", 5);
	appendKoreanKeyByte('!');
	EXPECT_STREQ(koreanKey(), "Hi<1>!");
	for (int i = 0; i < 2000; i++)
		appendKoreanKeyByte('x');
	EXPECT_EQ(koreanKeyLength(), kKoreanKeySize - 1);
	EXPECT_EQ(strlen(koreanKey()), (size_t)kKoreanKeySize - 1);
}

TEST(KoreanHangul, SyllablesAndTheirFinalConsonants) {
	struct Case {
		byte lead, trail;
		bool syllable;
		int final;
	} cases[] = {
	    {0xB0, 0xA1, true, 0},  // ga
	    {0xB0, 0xA2, true, 1},  // gak
	    {0xB0, 0xA5, true, 8},  // gal
	    {0xC7, 0xD1, true, 4},  // han
	    {0xB8, 0xA6, true, 8},  // reul
	    {0xC0, 0xBB, true, 8},  // eul
	    {0xC8, 0xFE, true, 21}, // hing, the last syllable
	    {0xAF, 0xFE, false, 0}, {0xC9, 0xA1, false, 0}, {0xB0, 0xA0, false, 0}, {0xB0, 0xFF, false, 0},
	    {'a', 'b', false, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(isKoreanSyllable(c.lead, c.trail), c.syllable) << std::hex << (int)c.lead << " " << (int)c.trail;
		EXPECT_EQ(getFinalConsonantClass(c.lead, c.trail), c.final) << std::hex << (int)c.lead << " " << (int)c.trail;
	}
}

} // End of namespace korean_test
} // End of namespace ScummTest
