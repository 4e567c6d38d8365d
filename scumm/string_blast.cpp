// Blast texts of version 6 and later, drawn over the picture for one frame, and the
// subtitle queue through which versions 7 and 8 show their talk text.
#include "common/config-manager.h"
#include "common/util.h"
#include "scumm/charset.h"
#include "scumm/gfx.h"
#include "scumm/scumm_v7.h"

#include <cstring>

namespace Scumm {

void ScummEngine_v6::enqueueText(const byte *text, int x, int y, byte color, byte charset, bool center) {
	if (BlastText *bt = nextBlastText(x, y, color, charset, center))
		convertMessageToString(text, bt->text, sizeof(bt->text));
}

ScummEngine_v6::BlastText *ScummEngine_v6::nextBlastText(int x, int y, byte color, byte charset, bool center) {
	if (_blastTextQueuePos >= kBlastTextQueueSize) {
		warning("enqueueText: the queue of %d texts is full, text dropped", kBlastTextQueueSize);
		return nullptr;
	}
	BlastText &bt = _blastTextQueue[_blastTextQueuePos++];
	bt.xpos = (int16)x;
	bt.ypos = (int16)y;
	bt.color = color;
	bt.charset = charset;
	bt.center = center;
	bt.rect = Common::Rect();
	return &bt;
}

void ScummEngine_v6::drawBlastTexts() {
	if (!_charset)
		return;
	_charset->_ignoreCharsetMask = true;
	for (int i = 0; i < _blastTextQueuePos; i++) {
		BlastText &bt = _blastTextQueue[i];
		_charset->_top = bt.ypos + _screenTopLine;
		_charset->_right = _screenWidth - 1;
		_charset->_center = bt.center;
		_charset->setColor(bt.color);
		_charset->_disableOffsX = _charset->_firstChar = true;
		if (!useTextCharset(bt.charset))
			continue;
		// Two pointers: kept inside the function object, not on the heap.
		auto draw = [this, &bt]() {
			const byte *p = bt.text;
			const byte *end = bt.text + sizeof(bt.text) - 1;
			while (p < end && *p) {
				// One line, to 0 or a line feed.
				_charset->_left = bt.xpos;
				if (bt.center) {
					_charset->_left -= _charset->getStringWidth(0, p, (int)(end - p) + 1) / 2;
					if (_charset->_left < 0)
						_charset->_left = 0;
				}
				while (p < end && *p && *p != '\n') {
					int c = *p++;
					if (c == 0xFF)
						continue;
					c = combineTwoByte(c, p, end);
					if (_gameId == GID_COMI && bt.charset == 0 && c > 255) {
						_charset->_top += 6;
						_charset->printChar(c);
						_charset->_top -= 6;
					} else {
						_charset->printChar(c);
					}
				}
				if (p < end && *p == '\n')
					p++;
				_charset->_top += _charset->getFontHeight();
			}
		};
		// The text to its end, where it goes and its charset; a text with codes, which may
		// switch charsets while it is measured, is drawn each time.
		byte key[sizeof(bt.text) + 6];
		const size_t len = strnlen((const char *)bt.text, sizeof(bt.text) - 1);
		const bool codes = memchr(bt.text, 0xFF, len) || (_version < 7 && memchr(bt.text, 0xFE, len));
		memcpy(key, bt.text, len);
		const byte place[6] = {(byte)bt.xpos, (byte)(bt.xpos >> 8), (byte)bt.ypos, (byte)(bt.ypos >> 8), bt.charset,
		                       bt.center};
		memcpy(key + len, place, sizeof(place));
		_charset->drawRepeatable(codes ? nullptr : key, (int)(len + sizeof(place)), draw);
		bt.rect = _charset->_str;
	}
	_charset->_ignoreCharsetMask = false;
}

void ScummEngine_v6::removeBlastTexts() {
	for (int i = 0; i < _blastTextQueuePos; i++) {
		Common::Rect r = _blastTextQueue[i].rect;
		if (r.left < r.right && r.top < r.bottom)
			restoreBackground(r);
	}
	_blastTextQueuePos = 0;
}

void ScummEngine_v7::addSubtitleToQueue(const byte *text, const Common::Point &pos, byte colour, byte charset) {
	if (!text[0] || (text[0] == ' ' && !text[1]))
		return;
	if (_subtitleQueuePos >= kSubtitleQueueSize) {
		warning("addSubtitleToQueue: the queue of %d subtitles is full, subtitle dropped", kSubtitleQueueSize);
		return;
	}
	SubtitleText &st = _subtitleQueue[_subtitleQueuePos++];
	const size_t n = strnlen((const char *)text, sizeof(st.text) - 1);
	memcpy(st.text, text, n);
	st.text[n] = 0;
	st.xpos = pos.x;
	st.ypos = pos.y;
	st.color = colour;
	st.charset = charset;
	st.actorSpeechMsg = _haveActorSpeechMsg;
}

void ScummEngine_v7::displaySubtitleQueue() {
	// The setting is looked up only for a line with a voice, once a frame: a look-up of the
	// configuration each frame costs more than the rest of the queue.
	int subtitles = -1;
	for (int i = 0; i < _subtitleQueuePos; i++) {
		const SubtitleText &st = _subtitleQueue[i];
		// A line without a voice shows in every mode: there is nothing else to hear or see.
		if (!st.actorSpeechMsg) {
			if (subtitles < 0)
				subtitles = Common::ConfigManager::instance().getBool("subtitles") ? 1 : 0;
			if (!subtitles || VAR_VOICE_MODE == 0xFF || VAR(VAR_VOICE_MODE) == 0)
				continue;
		}
		enqueueText(st.text, st.xpos, st.ypos, st.color, st.charset, false);
	}
}

void ScummEngine_v7::clearSubtitleQueue() {
	memset(_subtitleQueue, 0, sizeof(_subtitleQueue));
	_subtitleQueuePos = 0;
}

} // End of namespace Scumm
