// Talk text revealed character by character while the talk delay runs, one-shot strings
// drawn at once, the charset a text starts in, and the Korean overlay lines they feed.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/korean.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/sound.h"

#include <cstring>

namespace Scumm {

namespace {

bool subtitlesOn() {
	return Common::ConfigManager::instance().getBool("subtitles");
}

// The key-line form of a printed character.
void appendKeyChar(int c) {
	// Turns special character codes into the plain text that findKoreanSubtitle is given: 7 and
	// 127 vanish, 16 and 250 become a space, '^' three dots and '`' a double quote.
	if (c == 7 || c == 127)
		return;
	if (c == 16 || c == 250)
		appendKoreanKeyByte(' ');
	else if (c == '^')
		appendKoreanKey("...", 3);
	else if (c == '`')
		appendKoreanKeyByte('"');
	else
		appendKoreanKeyByte((byte)c);
}

} // End of anonymous namespace

bool ScummEngine::isCodeIntroducer(byte b) const {
	return b == 0xFF || (b == 0xFE && _version < 7);
}

// Joins a lead byte with the byte at text and moves text past it. The lead stays in the low byte:
// 0xB0 followed by 0xA1 gives 0xA1B0, so a result above 255 marks a two-byte character. A null end
// means no bound; a lead byte at the end or before the terminator is returned alone.
int ScummEngine::combineTwoByte(int c, const byte *&text, const byte *end) {
	if (!_cjkMode || !(c & 0x80) || (end && text >= end) || !*text)
		return c;
	// These Japanese values aren't taken as lead bytes: each becomes a space and the byte after it
	// is left in place.
	if (_gameLanguage == Common::kLanguageJapanese && ((c >= 0xA0 && c <= 0xDF) || (c >= 0x85 && c <= 0x87) || c > 0xEA))
		return ' ';
	return c | (*text++ << 8);
}

// Selects a charset, or returns false and leaves the current one selected. Callers choose what a
// failure means: drawString gives up, while CHARSET_1 goes on with the charset it had.
bool ScummEngine::useTextCharset(int id) {
	if (!_charset)
		return false;
	// The built-in, NES and NUT renderers need no charset resource.
	if (_version <= 2 || _version == 8 || _gamePlatform == Common::kPlatformNES) {
		_charset->setCurID(id);
		return true;
	}
	if (id < 0 || id >= _numCharsets || !getResourceAddress(rtCharset, id))
		return false;
	_charset->setCurID(id);
	return true;
}

void ScummEngine::initCharset(int charset) {
	const bool loaded = _gameId == GID_FT ? res.isResourceLoaded(rtCharset, charset)
	                                      : getResourceAddress(rtCharset, charset) != nullptr;
	if (!loaded)
		loadCharset(charset);
	_string[0]._default.charset = (byte)charset;
	_string[1]._default.charset = (byte)charset;
	// A charset without a row in _charsetData keeps the colour map that was there.
	if (charset >= 0 && charset < (int)(sizeof(_charsetData) / sizeof(_charsetData[0])))
		memcpy(_charsetColorMap, _charsetData[charset], sizeof(_charsetColorMap));
}

// Consumes codes from _charsetBuffer until it meets something to print. True hands back a
// character, 13 for a line break or 0 for the end. False means the text pauses here, with _haveMsg
// and _keepText telling CHARSET_1 how to go on. Every return must first store the read position in
// _charsetBufPos, or the next call would handle the same codes again.
bool ScummEngine::handleNextCharsetCode(Actor *a, int *code) {
	const byte *buffer = _charsetBuffer + _charsetBufPos;
	const byte *end = _charsetBuffer + sizeof(_charsetBuffer) - 1;
	// Past the end it yields 0, so a code cut off by the buffer's end gets zero arguments and the
	// text then ends normally.
	auto next = [&]() -> int { return buffer < end ? *buffer++ : 0; };
	auto word = [&]() -> int {
		const int lo = next();
		return lo | (next() << 8);
	};
	int c = 0;
	for (;;) {
		c = next();
		const bool heCodes = _heversion >= 72;
		const byte introducer = _heversion >= 80 ? 0x7F : '@';
		if (heCodes ? c != introducer : !isCodeIntroducer((byte)c))
			break;
		c = next();
		if (heCodes) {
			// Letters: "h" keeps the text, "w" waits, "n" breaks the line, "t"/"T" start speech.
			if (c == 'n') {
				c = 13;
				break;
			}
			// _haveMsg 0 makes CHARSET_1 return at its start, so "h" stops with the text left
			// standing. 0xFF lets it come back for the rest once the delay has run out, and the
			// old text is then cleared because _keepText is false.
			if (c == 'h' || c == 'w') {
				_haveMsg = c == 'w' ? 0xFF : 0;
				_keepText = c == 'h';
				_charsetBufPos = (int32)(buffer - _charsetBuffer);
				return false;
			}
			if (c == 't' || c == 'T') {
				int sound = 0;
				// In "@t123@" the digits give sound 123, and the closing introducer is swallowed
				// too, as it would otherwise start a new code.
				while (buffer < end && *buffer >= '0' && *buffer <= '9')
					sound = sound * 10 + (*buffer++ - '0');
				while (buffer < end && *buffer && *buffer != introducer)
					buffer++; // the second number of "T" is not used
				if (buffer < end && *buffer == introducer)
					buffer++;
				if (_soundFrontEnd)
					_soundFrontEnd->startHETalkSound(sound);
				continue;
			}
			error("handleNextCharsetCode: invalid code %d", c);
		}
		switch (c) {
		case 1:
			appendKoreanKey("<1>", 3);
			c = 13;
			_charsetBufPos = (int32)(buffer - _charsetBuffer);
			*code = c;
			return true;
		case 2:
			// Ends the message but leaves its text standing, so that the next message continues
			// behind it.
			_haveMsg = 0;
			_keepText = true;
			_charsetBufPos = (int32)(buffer - _charsetBuffer);
			return false;
		case 3:
			// More text follows after a wait. The value must differ from the one that CHARSET_1
			// takes as finished, which is 1 up to version 6 and anything but 1 in version 7.
			_haveMsg = _version >= 7 ? 1 : 0xFF;
			_keepText = false;
			_charsetBufPos = (int32)(buffer - _charsetBuffer);
			return false;
		case 8:
			break;
		case 9: {
			const int frame = word();
			if (a)
				startActorAnimation(a->_number, frame);
			break;
		}
		case 10: {
			// The rest of the four code-10 entries: offset and length halves.
			byte s[14];
			// The first entry's 0xFF and 10 are already read, which leaves 2 + 3 * 4 = 14 bytes.
			// The halves are at 0, 4, 8 and 12, and the bytes between them are the repeated code
			// introducers.
			for (byte &b : s)
				b = (byte)next();
			const uint32 offset = s[0] | (s[1] << 8) | (s[4] << 16) | ((uint32)s[5] << 24);
			const uint32 length = s[8] | (s[9] << 8) | (s[12] << 16) | ((uint32)s[13] << 24);
			if (_soundFrontEnd) {
				if (_heversion >= 60)
					_soundFrontEnd->startHETalkSound(offset);
				else
					_soundFrontEnd->talkSound(offset, length, 2, -1);
			}
			// With subtitles off, CHARSET_1 then hides the characters that follow in versions 4 to
			// 6, since the line is spoken.
			_haveActorSpeechMsg = false;
			break;
		}
		case 12: {
			int colour = word();
			// 0xFF stands for the message's own colour, which undoes an earlier colour change.
			if (colour == 0xFF)
				colour = _charsetColor;
			_charset->setColor((byte)colour);
			appendKoreanKey("<c>", 3);
			appendKoreanKeyByte(_charset->getColor());
			break;
		}
		case 13:
			// The call to word() also moves past the argument, so it has to stay even if the
			// message goes.
			debug(0, "handleNextCharsetCode: Unknown opcode 13 %d", word());
			break;
		case 14: {
			const int oldHeight = _charset->getFontHeight();
			const int id = next();
			next();
			next();
			if (useTextCharset(id)) {
				if (id < (int)(sizeof(_charsetData) / sizeof(_charsetData[0])))
					memcpy(_charsetColorMap, _charsetData[id], 4);
			}
			// Moves the line so that both fonts end at the same lower edge: going from height 10
			// to 16 raises the top by 6. If the charset is missing, the height is unchanged and
			// nothing moves.
			_charset->_nextTop -= _charset->getFontHeight() - oldHeight;
			break;
		}
		default:
			error("handleNextCharsetCode: invalid code %d", c);
		}
	}
	_charsetBufPos = (int32)(buffer - _charsetBuffer);
	*code = c;
	return true;
}

// Shows the next page of the talk text. A call first places the text and sets up the charset, then
// returns while _talkDelay is still running. After that it either ends a finished message or
// prints everything up to the next pause in one go, adding to _talkDelay for each character, so a
// longer page stays longer.
void ScummEngine::CHARSET_1() {
	if (_version >= 7)
		displaySubtitleQueue();
	clearKoreanKey();

	if (!_haveMsg || !_charset)
		return;
	// Text is placed relative to the scroll position, so it waits until the camera has reached its
	// target and stopped. Games with an XY camera skip this test, as does Zak on FM-Towns when no
	// actor talks.
	if (!(_gameFeatures & GF_XY_CAMERA) && !(_gameId == GID_ZAK_TOWNS && !getTalkingActor())) {
		if ((camera._target.x / 8) != (camera._cur.x / 8) || camera._cur.x != camera._previous.x)
			return;
	}

	Actor *a = nullptr;
	const int talking = getTalkingActor();
	// 0xFF marks a talk without an actor, such as a narrator's; a stays null and the position
	// given in the string slot is used.
	if (talking && talking != 0xFF)
		a = derefActorSafe(talking, "CHARSET_1");
	StringTab &st = _string[0];
	if (a && st.overhead) {
		int x = a->_pos.x - _virtScreens[kMainVirtScreen].scrollX;
		int y = a->_pos.y - a->_elevation - _screenTopLine;
		if (_version <= 5) {
			if (VAR_V5_TALK_STRING_Y != 0xFF) {
				const int v = VAR(VAR_V5_TALK_STRING_Y);
				// A negative value is an offset above the actor, taken halfway between its scaled
				// and its full size. With v = -80 and a scale of 128, s is -40 and the text moves
				// by -40 + -20 = -60. Other values are a fixed screen position.
				if (v < 0) {
					const int s = (a->_scaley * v) / 255;
					y += s + (v - s) / 2;
				} else {
					y = v;
				}
			}
		} else {
			const Common::Point talk = actorTalkPosition(a->_number);
			const int sx = (a->_scalex * talk.x) / 255;
			x += sx + (talk.x - sx) / 2;
			const int sy = (a->_scaley * talk.y) / 255;
			y += sy + (talk.y - sy) / 2;
			y = MIN(y, _screenHeight - 40);
		}
		y = MAX(y, 1);
		// Keeps the anchor 80 pixels from either side: on a screen 320 wide, x stays within 80 to
		// 240.
		x = CLIP(x, 80, _screenWidth - 80);
		st.xpos = (int16)x;
		st.ypos = (int16)y;
	}

	_charset->_top = st.ypos + _screenTopLine;
	_charset->_startLeft = _charset->_left = st.xpos;
	_charset->_right = st.right;
	_charset->_center = st.center;
	_charset->setColor(_charsetColor);
	const int own = a ? actorCharset(a->_number) : 0;
	// The actor's own charset goes before the slot's; 0 means the actor has none.
	int charset = own ? own : st.charset;
	if (_gameId == GID_INDY3 && _cjkMode && _gameLanguage == Common::kLanguageKorean && !v1KoreanMode)
		charset = 1;
	useTextCharset(charset);
	if (_version >= 5 && _charset->getCurID() < (int)(sizeof(_charsetData) / sizeof(_charsetData[0])))
		memcpy(_charsetColorMap, _charsetData[_charset->getCurID()], 4);

	if (_talkDelay)
		return;

	// The last page has had its time. The talk is only stopped once the speech is over too, so
	// until then each call ends here and the text stays.
	if ((_version <= 6 && _haveMsg == 1) || (_version == 7 && _haveMsg != 1) ||
	    (_version == 8 && VAR_HAVE_MSG != 0xFF && VAR(VAR_HAVE_MSG))) {
		if (!_soundFrontEnd || !(_soundFrontEnd->_talkActive & 2))
			stopTalk();
		return;
	}

	if (a && !st.no_talk_anim) {
		runActorTalkScript(a->_number);
		_useTalkAnims = true;
	}

	// The base time of a page. With a default of 60 and a VAR_CHARINC of 4, a page of 20
	// characters stays for 60 + 20 * 4 = 140.
	_talkDelay = VAR_DEFAULT_TALK_DELAY != 0xFF ? (int16)VAR(VAR_DEFAULT_TALK_DELAY) : 60;

	// A new page replaces the old one. After a pause that keeps the text this is skipped, and
	// printing goes on from _nextLeft and _nextTop.
	if (!_keepText) {
		if (_version < 7) {
			_charset->restoreCharsetBg();
		} else {
			clearSubtitleQueue();
			_charset->_nextLeft = st.xpos;
			_charset->_nextTop = st.ypos + _screenTopLine;
		}
	}

	// Centred text grows to both sides, so its width is twice the smaller distance to an edge.
	// With _right 319 and both x values at 80, the right side has 238 and the left 80, which
	// allows 160.
	int maxwidth = _charset->_right - st.xpos - 1;
	if (_charset->_center) {
		if (maxwidth > _charset->_nextLeft)
			maxwidth = _charset->_nextLeft;
		maxwidth *= 2;
	}
	const int rest = (int)sizeof(_charsetBuffer) - _charsetBufPos;
	if (_version >= 4 && rest > 0)
		_charset->addLinebreaks(0, _charsetBuffer, _charsetBufPos, maxwidth, (int)sizeof(_charsetBuffer));
	if (_charset->_center) {
		// From the centre to the left edge of the first line; text too wide for that starts at 0.
		_charset->_nextLeft -= _charset->getStringWidth(0, _charsetBuffer + _charsetBufPos, rest) / 2;
		if (_charset->_nextLeft < 0)
			_charset->_nextLeft = 0;
	}

	if (!_keepText) {
		_charset->_disableOffsX = true;
		_charset->_firstChar = true;
	}
	// Taken before the loop, which moves the print position and may change the colour; the overlay
	// belongs where the text begins.
	const int overlayX = MAX<int>(_charset->_nextLeft, 2), overlayY = MAX<int>(_charset->_nextTop, 2);
	const byte overlayColour = _charset->getColor();

	byte subtitle[200];
	int subtitleLen = 0;
	Common::Point subtitlePos;
	// From version 7 characters are gathered into runs and queued for displaySubtitleQueue instead
	// of being printed here. An empty run queues nothing, so consecutive line breaks are harmless.
	auto flushSubtitle = [&]() {
		if (_version < 7 || !subtitleLen)
			return;
		subtitle[subtitleLen] = 0;
		addSubtitleToQueue(subtitle, subtitlePos, _charsetColor, _charset->getCurID());
		subtitleLen = 0;
	};

	int c = 0;
	while (handleNextCharsetCode(a, &c)) {
		if (c == 0) {
			// Both values mean finished to the test above the loop, which stops the talk on a
			// later call when the delay is over.
			_haveMsg = _version >= 7 ? 2 : 1;
			_keepText = false;
			break;
		}
		if (c == 11)
			continue;
		if (c == 13) {
			appendKoreanKeyByte(' ');
			_charset->_nextLeft = st.xpos;
			// The finished line keeps its place although _nextLeft has already been reset, because
			// subtitlePos was stored with the line's first character.
			flushSubtitle();
			if (_charset->_center) {
				// Centres the new line by the text that is still to come, so _charsetBufPos must
				// already be past the break.
				const int restNow = (int)sizeof(_charsetBuffer) - _charsetBufPos;
				_charset->_nextLeft -= _charset->getStringWidth(0, _charsetBuffer + _charsetBufPos, restNow) / 2;
			}
			if (_gamePlatform == Common::kPlatformC64 && _gameId == GID_MANIAC)
				break;
			const int lineHeight = st.height;
			if (_gamePlatform == Common::kPlatformFMTowns || !lineHeight)
				_charset->_nextTop += _charset->getFontHeight();
			else
				_charset->_nextTop += lineHeight;
			if (_version >= 4)
				_charset->_disableOffsX = true;
			continue;
		}

		// The charset prints at _left and _top and moves them. The next pair carries the position
		// between characters and between calls, so it is copied in here and back after printing.
		_charset->_left = _charset->_nextLeft;
		_charset->_top = _charset->_nextTop;
		appendKeyChar(c);
		if (_version < 7) {
			const byte *p = _charsetBuffer + _charsetBufPos;
			c = combineTwoByte(c, p, _charsetBuffer + sizeof(_charsetBuffer) - 1);
			_charsetBufPos = (int32)(p - _charsetBuffer);
		}
		bool show;
		if (_version <= 3) {
			show = !v1KoreanOnly;
		} else {
			const bool subtitles = subtitlesOn();
			// With subtitles off, text is hidden while its sound plays or when it came with
			// speech. Hidden characters still add to _talkDelay, so the message lasts as long as
			// it would on screen.
			show = !(_gameFeatures & GF_HE_RESERVED_16) &&
			       !(_heversion >= 60 && !subtitles && _soundFrontEnd && _soundFrontEnd->isSoundRunning(1)) &&
			       !(_gameId == GID_LOOM_CD && !subtitles && _soundFrontEnd && _soundFrontEnd->pollCD()) &&
			       !(!subtitles && (!_haveActorSpeechMsg || (_soundFrontEnd && (_soundFrontEnd->_talkActive & 2)))) &&
			       !v1KoreanOnly;
		}
		if (_version >= 7) {
			if (!subtitleLen)
				subtitlePos = Common::Point((int16)_charset->_left, (int16)_charset->_top);
			// Leaves room for a two-byte character and the terminator; what doesn't fit in the run
			// is left out.
			if (subtitleLen < (int)sizeof(subtitle) - 3) {
				if (c > 255) {
					subtitle[subtitleLen++] = (byte)c;
					subtitle[subtitleLen++] = (byte)(c >> 8);
				} else {
					subtitle[subtitleLen++] = (byte)c;
				}
			}
		} else if (show) {
			_charset->printChar(c);
		}
		_charset->_nextLeft = _charset->_left;
		_charset->_nextTop = _charset->_top;

		if (_version >= 3) {
			if (VAR_CHARINC != 0xFF)
				_talkDelay += (int16)VAR(VAR_CHARINC);
		} else {
			_talkDelay += VAR_DEFAULT_TALK_DELAY != 0xFF ? (int16)VAR(VAR_DEFAULT_TALK_DELAY) : 60;
			if (VAR_CHARCOUNT != 0xFF)
				VAR(VAR_CHARCOUNT)++;
		}
		if (_version == 3 && _charset->_nextLeft > _screenWidth)
			_charset->_nextLeft = _screenWidth;
		// Versions before 4 get no line breaks from addLinebreaks. Below version 3 the text wraps
		// at the screen's edge here, while version 3 only holds the position at the edge.
		if (_version < 3 && _charset->_nextLeft > _screenWidth) {
			_charset->_nextLeft = st.xpos;
			_charset->_nextTop += _charset->getFontHeight();
		}
	}

	// Comes after the loop because _talkDelay has its full value only now, and the overlay line is
	// given the same time as the text.
	if (v1KoreanMode && koreanKeyLength() >= 2)
		setKoreanTalkLine(findKoreanSubtitle(koreanKey(), false), overlayX, overlayY, _talkDelay, overlayColour);
	flushSubtitle();
}

// Draws msg at once with the settings of a string slot, without waits or talk delay. The charset
// must be selected before anything is measured, since the widths and the line height come from it.
void ScummEngine::drawString(int slot, const byte *msg) {
	if (slot < 0 || slot > 5 || !_charset)
		return;
	byte buf[270];
	convertMessageToString(msg, buf, sizeof(buf));
	StringTab &st = _string[slot];
	_charset->_top = st.ypos + _screenTopLine;
	_charset->_startLeft = _charset->_left = st.xpos;
	_charset->_right = st.right;
	_charset->_center = st.center;
	_charset->setColor(st.color);
	_charset->_disableOffsX = _charset->_firstChar = true;
	// A string in a charset the game lacks is not drawn.
	if (!useTextCharset(st.charset)) {
		warning("drawString: charset %d is missing", st.charset);
		return;
	}
	if (_version >= 5 && _charset->getCurID() < (int)(sizeof(_charsetData) / sizeof(_charsetData[0])))
		memcpy(_charsetColorMap, _charsetData[_charset->getCurID()], 4);

	int len = (int)strnlen((const char *)buf, sizeof(buf));
	// Trailing spaces would count in the width and push centred text to the left.
	while (len > 0 && buf[len - 1] == ' ')
		buf[--len] = 0;
	if (_charset->_center) {
		_charset->_left -= _charset->getStringWidth(slot, buf, sizeof(buf)) / 2;
	}
	// An empty string is drawn as one space, so that the loop still prints a character.
	if (!buf[0]) {
		buf[0] = ' ';
		buf[1] = 0;
	}
	if (_version < 7)
		_charset->_ignoreCharsetMask = true;

	const int overlayX = MAX<int>(_charset->_left, 2), overlayY = MAX<int>(_charset->_top, 2);
	char collected[kKoreanKeySize];
	int collectedLen = 0;

	const byte *p = buf;
	const byte *end = buf + sizeof(buf) - 1;
	const bool he72 = _heversion >= 72;
	const byte heCode = _heversion >= 80 ? 0x7F : '@';
	while (p < end && *p) {
		int c = *p++;
		if (he72 && c == heCode && p < end && *p == 'n') {
			p++;
			c = -1;
		} else if (!he72 && isCodeIntroducer((byte)c) && p < end) {
			const int code = *p++;
			// Unlike in the talk text, where code 8 is skipped, both codes start a new line here.
			if (code == 1 || code == 8) {
				c = -1;
			} else if (code == 12) {
				// A colour cut off by the buffer's end counts as 0xFF and so falls back to the
				// slot's own colour.
				int colour = p + 1 < end ? p[0] | (p[1] << 8) : 0xFF;
				p = MIN(p + 2, end);
				if (colour == 0xFF)
					colour = st.color;
				_charset->setColor((byte)colour);
				continue;
			} else {
				// Sounds, animations and charset changes have no effect here, but their arguments
				// must be skipped or they would be printed as characters. Codes without an
				// argument are just dropped.
				if (code == 9 || code == 10 || code == 13 || code == 14)
					p = MIN(p + 2, end);
				continue;
			}
		}
		if (c == -1) {
			// A new line.
			_charset->_left = _charset->_startLeft;
			if (_charset->_center)
				_charset->_left -= _charset->getStringWidth(slot, p, (int)(end - p) + 1) / 2;
			if (_gamePlatform != Common::kPlatformFMTowns && _string[0].height)
				_charset->_nextTop += _string[0].height;
			else
				_charset->_top += _charset->getFontHeight();
			continue;
		}
		// Gathers the raw bytes, both halves of a two-byte character included, as the text to look
		// up for the overlay.
		if (collectedLen < (int)sizeof(collected) - 1)
			collected[collectedLen++] = (char)c;
		c = combineTwoByte(c, p, end);
		if (c > 255 && collectedLen < (int)sizeof(collected) - 1)
			collected[collectedLen++] = (char)(c >> 8);
		if (slot == 1 && _version >= 6 && !st.no_talk_anim)
			_charset->_blitAlso = true;
		_charset->printChar(c);
		_charset->_blitAlso = false;
	}
	collected[collectedLen] = 0;

	_charset->_ignoreCharsetMask = false;
	// Slot 0 is the one CHARSET_1 uses, so talk text that keeps the old text can continue behind
	// this string.
	if (slot == 0) {
		_charset->_nextLeft = _charset->_left;
		_charset->_nextTop = _charset->_top;
	}
	// The slot's position moves 8 pixels past the drawn text, so a second string in the same slot
	// lands beside the first unless its position is set again.
	st.xpos = (int16)(_charset->_str.right + 8);

	if (v1KoreanMode && collectedLen) {
		const char *text = collected[0] == 0x7F ? collected + 1 : collected;
		if (*text) {
			if (v1HighResGame)
				queueKoreanText(text, overlayX, overlayY, st.color);
			else
				setKoreanSubtitleLine(findKoreanSubtitle(text, true), overlayX, overlayY, 100, st.color);
		}
	}
}

// ---- the talking actor's side ----

Common::Point ScummEngine::actorTalkPosition(int actor) {
	// Without a valid actor the offset is 80 pixels straight up.
	const Actor *a = derefActorSafe(actor, "actorTalkPosition");
	return a ? Common::Point(a->_talkPosX, a->_talkPosY) : Common::Point(0, -80);
}

int ScummEngine::actorCharset(int actor) {
	const Actor *a = derefActorSafe(actor, "actorCharset");
	return a ? a->_charset : 0;
}

void ScummEngine::runActorTalkScript(int actor) {
	if (Actor *a = derefActorSafe(actor, "runActorTalkScript"))
		a->runActorTalkScript(a->_talkStartFrame);
}

void ScummEngine::startActorAnimation(int actor, int frame) {
	if (Actor *a = derefActorSafe(actor, "startActorAnimation"))
		a->startAnimActor(frame);
}

} // End of namespace Scumm
