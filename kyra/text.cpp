// Kyrandia talk text: line breaking, characters speaking over the room with their faces,
// intro talk text over a kept background, and the sentence line with its fading colour.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/screen.h"
#include "kyra/sprites.h"

#include <cstdio>
#include <cstring>

namespace Kyra {

namespace {

// Text colour by character number. printCharacterText checks the number against kNumCharacters
// before it reads here, so a new character needs an entry of its own.
const uint8 kTalkTextColors[KyraEngine::kNumCharacters] = {0x0F, 0x09, 0xC9, 0x80, 0x05, 0x81, 0x0E, 0xD8, 0x55, 0x3A, 0x3A};
// Frame a character shows while speaking; characterSays reads it for characters 0 to 4 alone.
const uint16 kTalkFrames[5] = {16, 50, 86, 0, 0};

// Font 1 with -2 spacing for the length of a scope.
class TalkFont {
public:
	// Remembers the font and spacing it finds, for the destructor to put back. The object must be
	// a named local: an unnamed one would end with its own statement, and the text after it would
	// be measured or drawn in the old font.
	explicit TalkFont(Screen *screen) : _screen(screen) {
		_oldFont = _screen->setFont(Screen::FID_8_FNT);
		_oldSpacing = _screen->_extraCharSpacing;
		_screen->_extraCharSpacing = -2;
	}
	~TalkFont() {
		_screen->_extraCharSpacing = _oldSpacing;
		_screen->setFont(_oldFont);
	}

private:
	Screen *_screen;
	Screen::FontId _oldFont;
	int _oldSpacing;
};

} // End of anonymous namespace

// Sets the row where printTalkTextMessage keeps the background it covers.
// restoreTalkTextMessageBkgd reads the strip from the same row, so the value must not change
// between those two calls.
void KyraEngine::setTalkCoords(uint16 y) {
	debug(9, "KyraEngine::setTalkCoords(%d)", y);
	_talkCoords.y = y;
}

// Half the free space, rounded up, goes to the left of the text: between 12 and 113 a text of
// width 100 leaves 1, and (1 + 1) / 2 puts it at 13.
int KyraEngine::getCenterStringX(const char *str, int x1, int x2) {
	debug(9, "KyraEngine::getCenterStringX('%s', %d, %d)", str, x1, x2);
	TalkFont font(_screen);
	const int width = _screen->getTextWidth(str);
	return x1 + (x2 - x1 - width + 1) / 2;
}

// Counts the characters up to and including the one that carries the width past len. With
// characters 6 wide and len 20 the widths run 6, 12, 18, 24, so the result is 4. A text that fits
// gives its whole length.
int KyraEngine::getCharLength(const char *str, int len) {
	debug(9, "KyraEngine::getCharLength('%s', %d)", str, len);
	if (!*str)
		return 0;
	TalkFont font(_screen);
	int chars = 0, width = 0;
	while (str[chars]) {
		// The cast keeps characters above 127 from turning negative where char is signed.
		width += _screen->getCharWidth((uint8)str[chars]);
		++chars;
		if (width > len)
			break;
	}
	return chars;
}

// Turns the first space at or after offs into a line break and returns its distance from offs. For
// "HELLO THERE" and offs 3 the space is at index 5, so the result is 2. A result of 0 means either
// a space right at offs or no break made.
int KyraEngine::dropCRIntoString(char *str, int offs) {
	debug(9, "KyraEngine::dropCRIntoString('%s', %d)", str, offs);
	if ((int)strlen(str) < offs)
		return 0;
	for (int pos = 0; str[offs + pos]; ++pos) {
		if (str[offs + pos] == ' ') {
			str[offs + pos] = '\r';
			return pos;
		}
	}
	return 0;
}

// Copies the text to _talkBuffer and breaks it into up to three lines by replacing spaces, so its
// length stays the same. The result is that shared buffer, which the next call with another text
// overwrites.
char *KyraEngine::preprocessString(const char *str) {
	debug(9, "KyraEngine::preprocessString('%s')", str);
	if (strlen(str) >= sizeof(_talkBuffer) - 1)
		error("strlen(str) < sizeof(_talkBuffer) - 1");
	if (str != _talkBuffer)
		memmove(_talkBuffer, str, strlen(str) + 1);
	// A text that brings its own breaks, or was broken before, keeps them.
	if (strchr(_talkBuffer, '\r'))
		return _talkBuffer;
	int textWidth;
	{
		TalkFont font(_screen);
		textWidth = _screen->getTextWidth(_talkBuffer);
	}
	// Up to 176 pixels stay on one line, up to 352 become two, more become three. A width of 300
	// is split near 150; one of 400 gets its first break near 133, and the remainder is measured
	// again and halved.
	if (textWidth > 176) {
		if (textWidth > 352) {
			const int count = getCharLength(_talkBuffer, textWidth / 3);
			const int offs = dropCRIntoString(_talkBuffer, count);
			// When a break was made, rest starts at that '\r' itself; the next search looks for
			// spaces and so moves on to a later one.
			char *rest = _talkBuffer + count + offs;
			{
				TalkFont font(_screen);
				textWidth = _screen->getTextWidth(rest);
			}
			dropCRIntoString(rest, getCharLength(rest, textWidth / 2));
		} else {
			dropCRIntoString(_talkBuffer, getCharLength(_talkBuffer, textWidth / 2));
		}
	}
	return _talkBuffer;
}

// Splits at '\r' into _talkSubstrings and returns the number of lines; an empty text gives one
// empty line. Lines beyond that number keep their old contents, so callers must pass the count on.
int KyraEngine::buildMessageSubstrings(const char *str) {
	debug(9, "KyraEngine::buildMessageSubstrings('%s')", str);
	int line = 0, pos = 0;
	for (; *str; ++str) {
		if (*str == '\r') {
			// Tested before line moves on, so the write after the loop also stays inside the
			// array.
			if (line + 1 >= TALK_SUBSTRING_NUM)
				error("currentLine < TALK_SUBSTRING_NUM");
			_talkSubstrings[line][pos] = 0;
			++line;
			pos = 0;
		} else {
			// A long line keeps its first 78 characters and its last.
			_talkSubstrings[line][MIN(pos, TALK_SUBSTRING_LEN - 2)] = *str;
			// pos stops at the last slot, which is thereby left for the terminator.
			pos = MIN(pos + 1, TALK_SUBSTRING_LEN - 1);
		}
	}
	_talkSubstrings[line][pos] = 0;
	return line + 1;
}

// Measures what buildMessageSubstrings left in _talkSubstrings, so it has to follow that call for
// the same text.
int KyraEngine::getWidestLineWidth(int linesCount) {
	debug(9, "KyraEngine::getWidestLineWidth(%d)", linesCount);
	TalkFont font(_screen);
	int widest = 0;
	for (int i = 0; i < linesCount && i < TALK_SUBSTRING_NUM; ++i)
		widest = MAX(widest, _screen->getTextWidth(_talkSubstrings[i]));
	return widest;
}

// Centres a block of width w on cx, then shifts it away from the screen's sides. For w 100 and cx
// 300 the left edge 250 would end at 350, so it moves to 207 and x2 becomes 308.
void KyraEngine::calcWidestLineBounds(int &x1, int &x2, int w, int cx) {
	debug(9, "KyraEngine::calcWidestLineBounds(%d, %d)", w, cx);
	x1 = cx - w / 2;
	if (x1 + w > 307)
		x1 = 307 - w;
	else if (x1 < 12)
		x1 = 12;
	// The extra pixel makes getCenterStringX place the widest line at x1 + 1, which leaves a pixel
	// on both sides within the w + 2 that printTalkTextMessage saves.
	x2 = x1 + w + 1;
}

void KyraEngine::printTextWithColors(const char *str, int x, int y, uint8 color, uint8 shadow, uint8 background) {
	const uint8 colorMap[4] = {0x00, 0x0F, 0x0C, shadow};
	_screen->setTextColor(colorMap, 0, 3);
	TalkFont font(_screen);
	_screen->printText(str, x, y, color, background);
}

// y is the lower end of the block: three lines at y 50 start at 20, and a start above the screen
// moves to 0. Position and size stay in _talkCoords, _talkMessageY and _talkMessageH for
// restoreTalkTextMessageBkgd. setTalkCoords must have chosen the row of the kept strip.
void KyraEngine::printTalkTextMessage(const char *text, int x, int y, uint8 color, int srcPage, int dstPage) {
	debug(9, "KyraEngine::printTalkTextMessage('%s', %d, %d, %d, %d, %d)", text, x, y, color, srcPage, dstPage);
	const int lines = buildMessageSubstrings(preprocessString(text));
	_talkMessageY = (uint16)MAX(0, y - 10 * lines);
	_talkMessageH = (uint16)(10 * lines);
	const int w = getWidestLineWidth(lines);
	int x1, x2;
	calcWidestLineBounds(x1, x2, w, x);
	_talkCoords.x = (uint16)x1;
	_talkCoords.w = (uint16)(w + 2);
	// Has to come before the printing, or the kept strip would contain the text.
	_screen->copyRegion(x1, _talkMessageY, x1, _talkCoords.y, _talkCoords.w, _talkMessageH, srcPage, dstPage);
	const int curPage = _screen->_currentPage;
	_screen->_currentPage = srcPage;
	for (int i = 0; i < lines; ++i) {
		const int cx = getCenterStringX(_talkSubstrings[i], x1, x2);
		printTextWithColors(_talkSubstrings[i], cx, _talkMessageY + 10 * i, color, 12, 0);
	}
	_screen->_currentPage = curPage;
	_talkMessagePrinted = true;
}

// Here srcPage is the page that holds the strip, and the two rows change places. The flag is
// cleared first so that a second call copies nothing.
void KyraEngine::restoreTalkTextMessageBkgd(int srcPage, int dstPage) {
	debug(9, "KyraEngine::restoreTalkTextMessageBkgd(%d, %d)", srcPage, dstPage);
	if (!_talkMessagePrinted)
		return;
	_talkMessagePrinted = false;
	_screen->copyRegion(_talkCoords.x, _talkCoords.y, _talkCoords.x, _talkMessageY, _talkCoords.w, _talkMessageH, srcPage, dstPage);
}

// Prints at _talkMessageY, which characterSays sets beforehand, centred on the character's present
// x1. waitForChatToFinish calls it again for each frame.
void KyraEngine::printCharacterText(const char *text, int8 charNum) {
	if (charNum < 0 || charNum >= kNumCharacters)
		return;
	// Text in _talkBuffer is taken as laid out; another string is broken into lines afresh.
	const char *laid = text == _talkBuffer ? _talkBuffer : preprocessString(text);
	const int lines = buildMessageSubstrings(laid);
	const int w = getWidestLineWidth(lines);
	int x1, x2;
	calcWidestLineBounds(x1, x2, w, _characterList[charNum].x1);
	for (int i = 0; i < lines; ++i) {
		const int cx = getCenterStringX(_talkSubstrings[i], x1, x2);
		printTextWithColors(_talkSubstrings[i], cx, _talkMessageY + 10 * i, kTalkTextColors[charNum], 12, 0);
	}
}

// Characters 1 to 4 in the player's scene come first, the lowest number winning; then the scene
// table may name a higher one. The result is -1 for nobody, and characterSays saves a frame only
// for 1 to 4.
int8 KyraEngine::getChatPartnerNum() {
	static const uint8 kSceneChatPartners[][2] = {{2, 5}, {45, 7}, {27, 8}, {34, 9}, {48, 10}};
	for (int i = 1; i <= 4; ++i)
		if (_characterList[i].sceneId == _currentCharacter->sceneId)
			return (int8)i;
	for (const auto &p : kSceneChatPartners)
		if (p[0] == _currentCharacter->sceneId)
			return (int8)p[1];
	return -1;
}

// The result says whether endCharacterChat has a talk state to undo. It is 1 even when a talk was
// already under way; then the player's frame is left as it is.
int KyraEngine::initCharacterChat(int8 charNum) {
	if (charNum > 4) {
		warning("initCharacterChat: no faces for character %d", charNum);
		return 0;
	}
	if (_talkingCharNum == -1) {
		_talkingCharNum = 0;
		_currentCharacter->currentAnimFrame = _scaleMode ? 7 : 16;
		animRefreshNPC(0);
		updateAllObjectShapes();
	}
	_talkingSceneAnim = -1;
	flagAllObjectsForBkgdChange();
	restoreAllObjectBackground();
	flagAllObjectsForRefresh();
	flagAllObjectsForBkgdChange();
	preserveAnyChangedBackgrounds();
	_chatCharNum = charNum;
	return 1;
}

// Must get the result of initCharacterChat: with 0 the talking character and the player's frame
// stay untouched.
void KyraEngine::endCharacterChat(int8 charNum, int16 convoInitialized) {
	if (charNum > 4) {
		warning("endCharacterChat: no faces for character %d", charNum);
		return;
	}
	_chatCharNum = -1;
	if (convoInitialized) {
		_talkingCharNum = -1;
		_currentCharacter->currentAnimFrame = 7;
		animRefreshNPC(0);
		updateAllObjectShapes();
	}
}

// There is a single slot for the saved frame, so restoreChatPartnerAnimFrame has to follow before
// another partner is saved.
void KyraEngine::backupChatPartnerAnimFrame(int8 charNum) {
	_talkingCharNum = 0;
	if (charNum >= 1 && charNum <= 4)
		_chatPartnerFrame = _characterList[charNum].currentAnimFrame;
	// Without scaling the player shows the talking frame of initCharacterChat.
	_currentCharacter->currentAnimFrame = _scaleMode ? 7 : 16;
	animRefreshNPC(0);
	updateAllObjectShapes();
}

void KyraEngine::restoreChatPartnerAnimFrame(int8 charNum) {
	_talkingCharNum = -1;
	if (charNum >= 1 && charNum <= 4) {
		_characterList[charNum].currentAnimFrame = _chatPartnerFrame;
		animRefreshNPC(charNum);
	}
	_currentCharacter->currentAnimFrame = 7;
	animRefreshNPC(0);
	updateAllObjectShapes();
}

// Chat duration is in ticks; -1 waits without a time limit and -2 derives the time from the text's
// length. The strip under the text is kept lower on page 2, and the frames changed for the talk
// are put back at the end.
void KyraEngine::characterSays(const char *chatStr, int8 charNum, int8 chatDuration) {
	debug(9, "KyraEngine:::characterSays('%s', %i, %d)", chatStr, charNum, chatDuration);
	if (_currentCharacter->sceneId == 210)
		return;
	if (charNum < 0 || charNum >= kNumCharacters) {
		warning("characterSays: no character %d", charNum);
		return;
	}
	const int convoInitialized = initCharacterChat(charNum);
	const int8 partner = getChatPartnerNum();
	if (partner >= 1 && partner <= 4)
		backupChatPartnerAnimFrame(partner);
	Character *ch = &_characterList[charNum];
	if (charNum < 5) {
		ch->currentAnimFrame = kTalkFrames[charNum];
		_chatCharNum = _talkingCharNum = charNum;
		animRefreshNPC(charNum);
	}

	char *laid = preprocessString(chatStr);
	const int lines = buildMessageSubstrings(laid);
	// The block ends 8 pixels above the character's head: feet at 130, a scaled height of 48 and
	// two lines give 130 - 48 - 8 - 20 = 54.
	int16 top = (int16)(ch->y1 - _scaleTable[charNum] * ch->height - 8 - 10 * lines);
	if (top <= 10)
		top = 11;
	// With this limit three lines end at row 130, above row 136 where the strip is kept on the
	// same page.
	if (top > 100)
		top = 100;
	_talkMessageY = (uint16)top;
	_talkMessageH = (uint16)(10 * lines);

	restoreAllObjectBackground();
	_screen->copyRegion(1, top, 1, 136, 319, _talkMessageH, 2, 2);
	_screen->hideMouse();
	printCharacterText(laid, charNum);
	_screen->showMouse();

	// Nine ticks a character, so 20 characters give 180. That is longer than the eight ticks a
	// character for which the mouth moves, before the text speed is applied.
	const int16 duration = chatDuration == -2 ? (int16)(strlen(laid) * 9) : chatDuration;
	waitForChatToFinish(duration, chatStr, (uint8)charNum);

	restoreAllObjectBackground();
	// The strip goes back before the objects are drawn, since it would otherwise cover them; only
	// then is the area copied to page 0.
	_screen->copyRegion(1, 136, 1, top, 319, _talkMessageH, 2, 2);
	preserveAllBackgrounds();
	prepDrawAllObjects();
	_screen->hideMouse();
	_screen->copyRegion(1, top, 1, top, 319, _talkMessageH, 2, 0);
	_screen->showMouse();
	flagAllObjectsForRefresh();
	copyChangedObjectsForward(0);

	if (partner >= 1 && partner <= 4)
		restoreChatPartnerAnimFrame(partner);
	endCharacterChat(charNum, (int16)convoInitialized);
}

void KyraEngine::waitForChatToFinish(int16 chatDuration, const char *chatStr, uint8 charNum) {
	debug(9, "KyraEngine::waitForChatToFinish(%i, %s, %i)", chatDuration, chatStr, charNum);
	// The mouth's time depends on the text alone, not on the text speed setting.
	const uint32 mouthStop = _system->getMillis() + (uint32)strlen(chatStr) * 8 * _tickLength;
	if (chatDuration != -1) {
		// For 180 ticks, speed 0 gives 360, speed 2 gives 45 and speed 3 removes the limit.
		switch (_textSpeed) {
		case 0:
			chatDuration = (int16)(chatDuration * 2);
			break;
		case 2:
			chatDuration = (int16)(chatDuration / 4);
			break;
		case 3:
			chatDuration = -1;
			break;
		default:
			break;
		}
	}
	// Ticks become milliseconds here. The marker -1 must not be multiplied, or it would no longer
	// be recognised below.
	if (chatDuration != -1)
		chatDuration = (int16)(chatDuration * _tickLength);
	// Timer 19 can run drawAmulet, which holds up its caller for the whole animation. Timer 15
	// stays on to move the mouth until mouthStop.
	disableTimer(14);
	disableTimer(18);
	disableTimer(19);
	const uint32 start = _system->getMillis();
	bool mouthStopped = false;
	for (bool running = true; running && !_quitFlag;) {
		const uint32 frameStart = _system->getMillis();
		// The signed difference stays right when the millisecond counter wraps round.
		if (!mouthStopped && (int32)(frameStart - mouthStop) >= 0) {
			mouthStopped = true;
			// Stopped first, as timerUpdateHeadAnims would replace the resting head frame.
			disableTimer(15);
			_talkHeadFrame = 4;
			animRefreshNPC(0);
			if (_talkingCharNum > 0)
				animRefreshNPC(_talkingCharNum);
			if (_talkingSceneAnim >= 0 && _talkingSceneAnim < Sprites::kNumSlots) {
				_sprites->_anims[_talkingSceneAnim].play = 0;
				_sprites->_sceneAnimObjects[_talkingSceneAnim].active = 0;
				_talkingSceneAnim = -1;
			}
		}
		updateGameTimers();
		_sprites->updateSceneAnims();
		restoreAllObjectBackground();
		preserveAnyChangedBackgrounds();
		prepDrawAllObjects();
		const int curPage = _screen->_currentPage;
		_screen->_currentPage = 2;
		// Printed after the objects are drawn so that the text lies over them.
		printCharacterText(chatStr, (int8)charNum);
		_screen->_currentPage = curPage;
		copyChangedObjectsForward(0);
		updateTextFade();

		const uint16 elapsed = (uint16)(_system->getMillis() - start);
		if (chatDuration != -1 && (int)elapsed > chatDuration) {
			running = false;
		} else {
			OSystem::Event event;
			while (_system->pollEvent(event)) {
				if (event.type == OSystem::kEventKeyDown && event.kbd.keycode == '.')
					running = false;
				else if (event.type == OSystem::kEventLButtonDown)
					running = false;
				else if (event.type == OSystem::kEventQuit)
					quitGame();
			}
			if (_fastMode)
				running = false;
		}
		const uint32 spent = _system->getMillis() - frameStart;
		if (running && spent < _frameLength)
			_system->delayMillis(_frameLength - spent);
	}
	enableTimer(14);
	// Switched off in the loop once the mouth has stopped, so it is switched on here with the
	// others.
	enableTimer(15);
	enableTimer(18);
	enableTimer(19);
}

// Prints in colour 255, whose palette entry starts at 255 * 3 = 765. The line can thus be faded by
// changing the palette, without printing it again.
void KyraEngine::drawSentenceCommand(const char *sentence, int color) {
	debug(9, "drawSentenceCommand('%s', %i)", sentence, color);
	_screen->hideMouse();
	_screen->fillRect(8, 143, 311, 152, 12);
	if (color != _sentenceColorIndex || _fadeText) {
		const int c = color & 0xFF;
		uint8 *pal = _screen->_workPalette;
		for (int i = 0; i < 3; ++i) {
			// _sentenceColor is the copy that updateTextFade darkens; the entry of the chosen
			// colour itself is not changed.
			_sentenceColor[i] = pal[c * 3 + i];
			pal[765 + i] = pal[c * 3 + i];
		}
		_screen->setScreenPalette(pal);
		_sentenceColorIndex = 0;
	}
	printTextWithColors(sentence, 8, 143, 0xFF, 12, 0);
	// Nothing else may update the screen soon: with no object moving the line stayed unseen.
	_updateScreen = 1;
	_screen->showMouse();
	setTextFadeTimerCountdown(15);
	_fadeText = false;
}

// A null part counts as empty, and a sentence longer than 499 characters is cut.
void KyraEngine::updateSentenceCommand(const char *str1, const char *str2, int color) {
	debug(9, "updateSentenceCommand('%s', '%s', %i)", str1, str2, color);
	char sentence[500];
	snprintf(sentence, sizeof(sentence), "%s%s", str1 ? str1 : "", str2 ? str2 : "");
	drawSentenceCommand(sentence, color);
}

// Takes one fade step a call, so the speed depends on how often the loops call it. A grey of 10,
// 10, 10 goes to 6, 2 and 0 in three calls; values of 4 or less go straight to 0 and cannot wrap.
void KyraEngine::updateTextFade() {
	debug(9, "updateTextFade()");
	if (!_fadeText || !_screen)
		return;
	bool finished = false;
	for (int i = 0; i < 3; ++i) {
		if (_sentenceColor[i] > 4) {
			_sentenceColor[i] -= 4;
		} else if (_sentenceColor[i]) {
			_sentenceColor[i] = 0;
			finished = true;
		}
	}
	// A colour already black has nothing left to fade.
	if (!_sentenceColor[0] && !_sentenceColor[1] && !_sentenceColor[2])
		finished = true;
	uint8 *pal = _screen->_workPalette;
	for (int i = 0; i < 3; ++i)
		pal[765 + i] = _sentenceColor[i];
	_screen->setScreenPalette(pal);
	if (finished) {
		_fadeText = false;
		// No ordinary colour equals -1, so the next drawSentenceCommand loads its colour again.
		_sentenceColorIndex = -1;
	}
}

} // End of namespace Kyra
