// SCUMM talk text and strings over a built room with a built charset: a talk line revealed
// at the talk delay, its pages and codes, the Korean overlay line timed by the delay,
// Korean-only mode, one-shot strings, blast texts and the version 7 subtitle queue.
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/korean.h"
#include "scumm/scumm_v7.h"
#include "support/scumm/charset.h"
#include "support/scumm/image.h"
#include "support/scumm/korean_text.h"

#include "scumm_fixture.h"

#include <cstring>
#include <unistd.h>

namespace ScummTest {
namespace string_talk_test {

using namespace ScummTestData;

class Talk : public ScummFixture {
protected:
	void TearDown() override {
		Scumm::unloadKoreanSubtitles();
		ScummFixture::TearDown();
	}
	// Room 1 of a game whose charset 1 has glyphs 4 x 6 of value 1 for every printable byte.
	Scumm::ScummEngine *start(int version = 5, const char *gameid = "monkey2") {
		set("subtitles", "true");
		std::map<int, CharGlyph> glyphs;
		for (int c = 32; c < 128; c++)
			glyphs[c] = solidGlyph(4, 6, 1);
		Game game(version);
		game.addRoom(1, 1, roomHeader(version, 320, 144) + roomImageV5(imageBlock(kBigImage, encodePicture(Picture(320, 144), 1)), 2));
		game.addResource(kCharsetResource, 1, 1, charBlock(1, 8, 128, glyphs));
		game.addResource(kCharsetResource, 2, 1, charBlock(1, 12, 128, glyphs));
		Scumm::ScummEngine *e = startBuilt(game, gameid);
		withoutConsole(e);
		e->startScene(1);
		e->loadCharset(1);
		e->loadCharset(2);
		Scumm::StringTab &st = e->_string[0];
		st.xpos = 10;
		st.ypos = 20;
		st.right = 319;
		st.color = 7;
		st.charset = 1;
		st.center = st.overhead = false;
		st.height = 0;
		e->_charsetColor = 7;
		// The camera stands still: talk text waits while it moves.
		e->camera._target = e->camera._previous = e->camera._cur;
		return e;
	}
	static void say(Scumm::ScummEngine *e, const std::string &text) {
		memset(e->_charsetBuffer, 0, sizeof(e->_charsetBuffer));
		memcpy(e->_charsetBuffer, text.data(), text.size());
		e->_charsetBufPos = 0;
		e->_haveMsg = 0xFF;
		e->_keepText = false;
		e->_talkDelay = 0;
	}
	// Text-surface pixels that hold text in the main band's lines top..top+height.
	static int textPixels(Scumm::ScummEngine *e, int left = 0, int right = 320) {
		const Graphics::Surface &s = e->_charset->_textSurface;
		int n = 0;
		for (int y = 0; y < s.h; y++)
			for (int x = left; x < right && x < s.w; x++)
				n += ((const byte *)s.pixels)[y * s.pitch + x] != Scumm::kTextTransparent;
		return n;
	}
};

TEST_F(Talk, ALineAppearsAtTheTalkDelayPageByPage) {
	Scumm::ScummEngine *e = start();
	e->writeVar(e->VAR_CHARINC, 3);
	say(e, "Hi\xFF\x03" "Bye");
	e->CHARSET_1();
	// "Hi": two glyphs of 4 x 6, then the wait for the next page.
	EXPECT_EQ(textPixels(e), 2 * 24);
	EXPECT_EQ(e->_haveMsg, 0xFF);
	EXPECT_EQ(e->_talkDelay, 60 + 2 * 3); // this version has no default-delay variable
	EXPECT_EQ(e->_charset->_left, 18);

	// While the delay runs nothing changes.
	e->CHARSET_1();
	EXPECT_EQ(textPixels(e), 2 * 24);
	// Then the old page goes and the next one is drawn.
	e->_talkDelay = 0;
	e->CHARSET_1();
	EXPECT_EQ(textPixels(e), 3 * 24);
	EXPECT_EQ(e->_haveMsg, 1);
	EXPECT_EQ(e->_talkDelay, 60 + 3 * 3);
}

// A talking actor's line sits at its talk position over its head, scaled, in the actor's
// own charset, and starts its talk animation.
TEST_F(Talk, AnActorsLineTakesItsTalkPositionAndCharset) {
	Scumm::ScummEngine *e = start(6, "tentacle");
	Scumm::Actor *a = e->derefActor(1, "test");
	a->_room = 1;
	a->_pos = Common::Point(160, 100);
	a->_scalex = a->_scaley = 255;
	a->_talkPosX = 20;
	a->_talkPosY = -50;
	a->_charset = 2;
	e->setTalkingActor(1);
	e->_string[0].overhead = true;
	say(e, "Hi");
	e->CHARSET_1();
	EXPECT_EQ(e->_string[0].xpos, 180);
	EXPECT_EQ(e->_string[0].ypos, 50 + e->_screenTopLine);
	EXPECT_EQ(e->_charset->getCurID(), 2);
	EXPECT_TRUE(e->_useTalkAnims);
}

TEST_F(Talk, CodesInATalkLine) {
	Scumm::ScummEngine *e = start();
	// A line break, a colour, a charset change (three argument bytes) and keeping the text.
	say(e, std::string("A\xFF\x01" "B\xFF\x0C\x09\x00" "C\xFF\x0E\x02\x00\x00" "D\xFF\x02", 17));
	e->CHARSET_1();
	EXPECT_EQ(e->_haveMsg, 0);
	EXPECT_TRUE(e->_keepText);
	EXPECT_EQ(e->_charset->getCurID(), 2);
	const Graphics::Surface &s = e->_charset->_textSurface;
	const byte *text = (const byte *)s.pixels;
	const int top = 20; // text-surface rows are screen lines
	EXPECT_EQ(text[top * s.pitch + 10], 7);              // A, first line
	EXPECT_EQ(text[(top + 8) * s.pitch + 10], 7);        // B, the next line one font height down
	EXPECT_EQ(text[(top + 8) * s.pitch + 14], 9);        // C in colour 9
	EXPECT_NE(text[(top + 8) * s.pitch + 18], Scumm::kTextTransparent); // D after the charset change
	EXPECT_DEATH(
	    {
		    say(e, "x\xFF\x63");
		    e->CHARSET_1();
	    },
	    "handleNextCharsetCode: invalid code 99");
}

TEST_F(Talk, CentredLinesMoveLeftByHalfTheirOwnWidth) {
	Scumm::ScummEngine *e = start();
	e->_string[0].xpos = 160;
	e->_string[0].center = true;
	e->_charset->_nextLeft = 160;
	say(e, "AAAA\xFF\x01" "AA");
	e->CHARSET_1();
	const Graphics::Surface &s = e->_charset->_textSurface;
	const byte *text = (const byte *)s.pixels;
	const int top = 20;
	// "AAAA" is 1 + 16 wide: it starts 8 left of the centre; "AA" (1 + 8) 4 left.
	EXPECT_NE(text[top * s.pitch + 152], Scumm::kTextTransparent);
	EXPECT_EQ(text[top * s.pitch + 151], Scumm::kTextTransparent);
	EXPECT_NE(text[(top + 8) * s.pitch + 156], Scumm::kTextTransparent);
	EXPECT_EQ(text[(top + 8) * s.pitch + 155], Scumm::kTextTransparent);
}

TEST_F(Talk, KoreanOverlayShowsTheTranslatedLineForTheTalkDelay) {
	TestSupport::TempDir dir;
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(chdir(dir.path().c_str()), 0);
	// The key line of a talk text has a space after each line break; a one-shot string's is
	// its characters.
	dir.writeFile("sub/monkey2.dat",
	              subtitleFile({{"Hi<1> you", "\xBE\xC8\xB3\xE7"}, {"Hi<1>you", "\xC0\xDF\xB0\xA1"}}));
	set("language", "kr");
	set("v1_korean_mode", "true");
	set("v1_korean_only", "true");
	Scumm::ScummEngine *e = start();
	ASSERT_EQ(chdir(cwd), 0);
	ASSERT_TRUE(v1KoreanMode);
	ASSERT_TRUE(v1KoreanOnly);
	e->writeVar(e->VAR_CHARINC, 2);
	say(e, "Hi\xFF\x01you");
	e->CHARSET_1();
	// None of the game's own glyphs; the delay runs as usual.
	EXPECT_EQ(textPixels(e), 0);
	EXPECT_GT(e->_talkDelay, 0);
	const KoreanOverlayLine &line = koreanTalkLines[0];
	EXPECT_STREQ(line.text, "\xBE\xC8\xB3\xE7");
	EXPECT_EQ(line.timer, e->_talkDelay);
	EXPECT_EQ(line.shown, 1);
	EXPECT_EQ(line.x, 10);

	// A one-shot string goes to the subtitle line for 100 ticks.
	e->_string[1] = e->_string[0];
	e->drawString(1, (const byte *)"Hi<1>you");
	EXPECT_EQ(koreanSubtitleLines[0].timer, 100);
	EXPECT_STREQ(koreanSubtitleLines[0].text, "\xC0\xDF\xB0\xA1");
}

TEST_F(Talk, OneShotStrings) {
	Scumm::ScummEngine *e = start();
	Scumm::StringTab &st = e->_string[1];
	st = e->_string[0];
	st.xpos = 30;
	e->drawString(1, (const byte *)"AB  ");
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	const int row = 20 + e->_screenTopLine - vs.topLine; // screen line 20 in the band
	// Drawn straight into the band, trailing spaces cut; the slot moves past the text.
	EXPECT_EQ(*vs.getPixels(30, row), 7);
	EXPECT_EQ(*vs.getPixels(34, row), 7);
	EXPECT_EQ(textPixels(e), 0);
	EXPECT_EQ(st.xpos, 38 + 8);

	// Only spaces: one space is drawn (the glyph of the space is solid here).
	st.xpos = 100;
	e->drawString(1, (const byte *)"   ");
	EXPECT_EQ(*vs.getPixels(100, row), 7);
	EXPECT_EQ(*vs.getPixels(104, row), 0);

	// A new line returns to the start.
	st.xpos = 200;
	e->drawString(1, (const byte *)"A\xFF\x01" "B");
	EXPECT_EQ(*vs.getPixels(200, row + 8), 7);
}

TEST_F(Talk, BlastTextsAreDrawnForOneFrameAndTheQueueHolds50) {
	Scumm::ScummEngine_v6 *e = static_cast<Scumm::ScummEngine_v6 *>(start(6, "samnmax"));
	for (int i = 0; i < 52; i++)
		e->enqueueText((const byte *)"AB\nC", 20 + i, 30, 5, 1, false);
	EXPECT_EQ(e->_blastTextQueuePos, 50);
	e->_blastTextQueuePos = 1;
	e->enqueueText((const byte *)"AAAA", 100, 60, 6, 1, true);
	e->drawBlastTexts();
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	const int row = e->_screenTopLine - vs.topLine;
	EXPECT_EQ(*vs.getPixels(20, row + 30), 5);
	EXPECT_EQ(*vs.getPixels(20, row + 38), 5); // "C" on the next line
	EXPECT_EQ(*vs.getPixels(92, row + 60), 6); // centred: 8 left of 100
	EXPECT_EQ(*vs.getPixels(91, row + 60), 0);
	EXPECT_FALSE(e->_blastTextQueue[0].rect.isEmpty());
	e->removeBlastTexts();
	EXPECT_EQ(e->_blastTextQueuePos, 0);
}

TEST_F(Talk, VersionSevenTalkGoesThroughTheSubtitleQueue) {
	set("subtitles", "true");
	Scumm::ScummEngine_v7 *e = static_cast<Scumm::ScummEngine_v7 *>(start(7, "dig"));
	e->writeVar(e->VAR_VOICE_MODE, 1);
	e->addSubtitleToQueue((const byte *)" ", Common::Point(1, 1), 1, 1);
	e->addSubtitleToQueue((const byte *)"", Common::Point(1, 1), 1, 1);
	EXPECT_EQ(e->_subtitleQueuePos, 0);
	for (int i = 0; i < 22; i++)
		e->addSubtitleToQueue((const byte *)"x", Common::Point(1, 1), 1, 1);
	EXPECT_EQ(e->_subtitleQueuePos, 20);
	e->clearSubtitleQueue();

	say(e, "AB\xFF\x01" "C");
	e->_haveMsg = 1; // printing, in this version
	e->CHARSET_1();
	EXPECT_EQ(e->_haveMsg, 2);
	ASSERT_EQ(e->_subtitleQueuePos, 2);
	EXPECT_STREQ((const char *)e->_subtitleQueue[0].text, "AB");
	EXPECT_STREQ((const char *)e->_subtitleQueue[1].text, "C");
	EXPECT_EQ(textPixels(e), 0); // nothing printed directly
	e->_blastTextQueuePos = 0;
	e->displaySubtitleQueue();
	EXPECT_EQ(e->_blastTextQueuePos, 2);
	e->writeVar(e->VAR_VOICE_MODE, 0);
	e->_blastTextQueuePos = 0;
	e->displaySubtitleQueue();
	EXPECT_EQ(e->_blastTextQueuePos, 0);
}

// A line with no voice shows in every mode; a voiced one only with subtitles on and the
// game's voice mode not voice only. A frame's queue may hold both kinds.
TEST_F(Talk, VersionSevenSubtitlesShowByTheirVoiceAndTheSettings) {
	struct Case {
		const char *subtitles;
		int voiceMode;
		bool voicedShown;
	};
	const Case cases[] = {
	    {"true", 1, true}, {"true", 2, true}, {"true", 0, false}, {"false", 1, false}, {"false", 0, false},
	};
	Scumm::ScummEngine_v7 *e = static_cast<Scumm::ScummEngine_v7 *>(start(7, "dig"));
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "subtitles " << c.subtitles << ", voice mode " << c.voiceMode);
		set("subtitles", c.subtitles);
		e->writeVar(e->VAR_VOICE_MODE, c.voiceMode);
		for (int voiced = 0; voiced < 2; voiced++) {
			e->clearSubtitleQueue();
			e->_haveActorSpeechMsg = !voiced;
			e->addSubtitleToQueue((const byte *)"alone", Common::Point(1, 1), 1, 1);
			e->_blastTextQueuePos = 0;
			e->displaySubtitleQueue();
			EXPECT_EQ(e->_blastTextQueuePos, !voiced || c.voicedShown ? 1 : 0) << (voiced ? "voiced" : "voiceless");
		}
		// Voiced, voiceless, voiced: the voiceless line is shown whatever the others do.
		e->clearSubtitleQueue();
		const char *lines[] = {"one", "two", "three"};
		for (int i = 0; i < 3; i++) {
			e->_haveActorSpeechMsg = i == 1;
			e->addSubtitleToQueue((const byte *)lines[i], Common::Point(1, 1 + 10 * i), 1, 1);
		}
		e->_blastTextQueuePos = 0;
		e->displaySubtitleQueue();
		ASSERT_EQ(e->_blastTextQueuePos, c.voicedShown ? 3 : 1);
		EXPECT_STREQ((const char *)e->_blastTextQueue[0].text, c.voicedShown ? "one" : "two");
	}
	e->_blastTextQueuePos = 0;
	e->clearSubtitleQueue();
}

} // End of namespace string_talk_test
} // End of namespace ScummTest
