// Talk text on a built game (its font draws every character 4 pixels wide at -2 spacing):
// line breaking, the laid-out lines, chat waits by text speed and click, intro talk text
// over its kept background, and the sentence line's fade.
#include "kyra/kyra.h"

#include "kyra/screen.h"
#include "kyra_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

class TextTest : public KyraTest::EngineFixture {
protected:
	void SetUp() override {
		EngineFixture::SetUp();
		_vm = startGame(KyraTest::floppyEdition());
	}
	// Words of four letters and a blank: chars characters in all.
	static std::string words(int chars) {
		std::string s;
		for (int i = 0; i < chars; ++i)
			s += (i % 5 == 4) ? ' ' : 'a';
		return s;
	}
	std::string laid(const std::string &text) { return _vm->preprocessString(text.c_str()); }

	Kyra::KyraEngine *_vm = nullptr;
};

TEST_F(TextTest, LineBreaking) {
	struct Case {
		std::string text;
		int lines;
		int firstBreak; // position of the first carriage return, -1 none
	} cases[] = {
		{words(42), 1, -1},       // 168 pixels: one line
		{words(50), 2, 29},       // 200: the first blank after the 26th character (104 > 100)
		{words(100), 3, 34},      // 400: a third, then half of the rest
		{"ab\rcd ef gh", 2, 2},   // given breaks stay
		{std::string(60, 'a'), 1, -1}, // no blank after the break point
	};
	for (const Case &c : cases) {
		const std::string out = laid(c.text);
		const size_t cr = out.find('\r');
		EXPECT_EQ(cr == std::string::npos ? -1 : (int)cr, c.firstBreak) << c.text;
		EXPECT_EQ(_vm->buildMessageSubstrings(out.c_str()), c.lines) << c.text;
	}
	// A long line keeps its first 78 characters and its last.
	std::string longLine(100, 'b');
	longLine.back() = 'z';
	EXPECT_EQ(_vm->buildMessageSubstrings(longLine.c_str()), 1);
	EXPECT_EQ(strlen(_vm->_talkSubstrings[0]), 79u);
	EXPECT_EQ(_vm->_talkSubstrings[0][78], 'z');
	EXPECT_EQ(_vm->_talkSubstrings[0][77], 'b');
}

TEST_F(TextTest, ChatWaitsByTextSpeedOrForAClick) {
	struct Case {
		int speed, duration;
		uint32 minMs, maxMs;
	} cases[] = {
		{2, 10, 50, 50},   // 10 units quartered: 40 ms, over after the first frame
		{1, 10, 200, 250}, // 200 ms
		{0, 10, 400, 450}, // doubled
	};
	for (const Case &c : cases) {
		_vm->_textSpeed = (uint8)c.speed;
		const uint32 start = _system.getMillis();
		_vm->waitForChatToFinish((int16)c.duration, "Hello", 0);
		const uint32 spent = _system.getMillis() - start;
		EXPECT_GE(spent, c.minMs) << "speed " << c.speed;
		EXPECT_LE(spent, c.maxMs) << "speed " << c.speed;
	}
	// Speed 3 waits for the click, however short the text's time.
	_vm->_textSpeed = 3;
	const uint32 start = _system.getMillis();
	bool clicked = false;
	_system.afterTick = [&] {
		if (!clicked && _system.getMillis() >= start + 700) {
			clicked = true;
			_system.pushMouse(OSystem::kEventLButtonDown, 100, 100);
		}
	};
	_vm->waitForChatToFinish(2, "Hello", 0);
	_system.afterTick = nullptr;
	EXPECT_GE(_system.getMillis() - start, 700u);
	EXPECT_EQ(_vm->_timers[14].active, 1) << "the timers run again afterwards";
}

TEST_F(TextTest, CharacterSpeaks) {
	_vm->_textSpeed = 2;
	const uint32 start = _system.getMillis();
	_vm->characterSays("Hello there", 0, 10);
	EXPECT_GT(_system.getMillis(), start);
	EXPECT_EQ(_vm->_talkingCharNum, -1);
	EXPECT_EQ(_vm->_chatCharNum, -1);
	EXPECT_EQ(_vm->_currentCharacter->currentAnimFrame, 7);
	// Nothing is said in room 210, and numbers past the characters say nothing either.
	_vm->_currentCharacter->sceneId = 210;
	const uint32 before = _system.getMillis();
	_vm->characterSays("Hello", 0, 100);
	_vm->_currentCharacter->sceneId = 5;
	_vm->characterSays("Hello", 11, 100);
	_vm->characterSays("Hello", -3, 100);
	EXPECT_EQ(_system.getMillis(), before);
}

TEST_F(TextTest, IntroTalkTextKeepsItsBackground) {
	Kyra::Screen *screen = _vm->screen();
	memset(screen->getPagePtr(2), 7, 64000);
	memset(screen->getPagePtr(0), 9, 64000);
	_vm->setTalkCoords(144);
	const std::string text = words(60) + "\r" + "line two\rline three";
	_vm->printTalkTextMessage(text.c_str(), 160, 20, 15, 0, 2);
	EXPECT_EQ(_vm->_talkMessageY, 0) << "three lines above y 20 start at 0";
	EXPECT_EQ(_vm->_talkMessageH, 30);
	EXPECT_TRUE(_vm->_talkMessagePrinted);
	EXPECT_EQ(screen->getPagePtr(2)[144 * 320 + _vm->_talkCoords.x + 2], 9) << "the background kept on page 2";
	int lit = 0;
	for (int i = 0; i < 30 * 320; ++i)
		lit += screen->getPagePtr(0)[i] == 15;
	EXPECT_GT(lit, 100) << "the text on page 0";
	_vm->restoreTalkTextMessageBkgd(2, 0);
	EXPECT_FALSE(_vm->_talkMessagePrinted);
	for (int i = 0; i < 30 * 320; ++i)
		ASSERT_EQ(screen->getPagePtr(0)[i], 9) << i;
}

TEST_F(TextTest, SentenceLineFades) {
	uint8 *pal = _vm->screen()->_workPalette;
	pal[40 * 3] = 63;
	pal[40 * 3 + 1] = 40;
	pal[40 * 3 + 2] = 20;
	_vm->drawSentenceCommand("Garnet taken.", 40);
	EXPECT_EQ(pal[765], 63);
	_vm->_fadeText = 1;
	int steps = 0;
	while (_vm->_fadeText && steps < 20) {
		_vm->updateTextFade();
		++steps;
	}
	EXPECT_EQ(steps, 5);
	EXPECT_EQ(pal[765], 43);
	EXPECT_EQ(pal[766], 20);
	EXPECT_EQ(pal[767], 0);
	EXPECT_EQ(_vm->_sentenceColorIndex, -1);
	// A black sentence colour does not fade for ever.
	_vm->_sentenceColor[0] = _vm->_sentenceColor[1] = _vm->_sentenceColor[2] = 0;
	_vm->_fadeText = 1;
	_vm->updateTextFade();
	EXPECT_FALSE(_vm->_fadeText);
}

} // End of anonymous namespace

namespace {

// With nothing moving in the room, the sentence line reaches the screen at the next frame.
TEST_F(TextTest, SentenceLineIsShownWithoutMovingObjects) {
	TestSupport::RecordingSystem &platform = _system;
	_vm->_drawQueue = nullptr;
	_vm->screen()->_currentPage = 0;
	_vm->updateAllObjectShapes();
	std::fill(platform.screen.begin(), platform.screen.end(), 0);
	_vm->drawSentenceCommand("Garnet taken.", 40);
	_vm->updateAllObjectShapes();
	int ink = 0;
	for (int y = 143; y < 153; ++y)
		for (int x = 8; x < 312; ++x)
			ink += platform.screen[(size_t)(y * 320 + x)] == 255;
	EXPECT_GT(ink, 0);
}

} // End of anonymous namespace
