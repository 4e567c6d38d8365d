// Broken Sword 2: a speaker's subtitle placed above the speaker as a text block, the lines
// that are never voiced, and the subtitles and voices of a cut-scene made ready.
#include "sword2/animation.h"
#include "sword2/logic.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/maketext.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

// Speech text is placed first and drawn second: locateTalker leaves a position in _textX and
// _textY, and formText builds the text block there and keeps its number and display time. For a
// cut-scene, prepareSequenceText turns _sequenceTextList into an array of MovieTextObject, and
// releaseSequenceText frees what it made, so the two are called as a pair. A resource opened here
// is closed again in the same method, so what a cut-scene needs later is first made into sprites
// and samples.
void Logic::locateTalker(int32 *params) {
	if (!_speechAnimId) {
		_textX = 320;
		_textY = 400;
		return;
	}
	const uint32 res = (uint32)_speechAnimId;
	if (!_vm->_resman->resourceExists(res))
		error("Talking animation %u does not exist", res);
	byte *file = _vm->_resman->openResource(res);
	FrameTableEntry cdt_entry;
	cdt_entry.read(_vm->fetchFrameEntry(file, 0));
	FrameHeader frame_head;
	frame_head.read(_vm->fetchFrameHeader(file, 0));
	// With this flag the entry's y is an offset from the mega's feet and shrinks with depth. For
	// scale A 100, feet y 400 and scale B 25536, scale is 65536, or full size, so an entry y of
	// -150 gives 400 - 150 = 250.
	if (cdt_entry.frameType & kFrameOffset) {
		const MegaRecord mega(decodeRecord(params[3], MegaRecord::kSize, "mega"));
		_textX = (int16)mega.getFeetX();
		const int64 scale = (int64)mega.getScaleA() * mega.getFeetY() + mega.getScaleB();
		_textY = (int16)(mega.getFeetY() + ((scale / 256) * cdt_entry.y) / 256);
	} else {
		// Without the flag the entry is a fixed place in the room, and half the width is added to
		// reach the frame's middle.
		_textX = (int16)(cdt_entry.x + frame_head.width / 2);
		_textY = cdt_entry.y;
	}
	_vm->_resman->closeResource(res);
	_textY -= 20;
	// Room coordinates become screen coordinates. The default of 320, 400 above returns early
	// because it is a screen position already.
	_textX = (int16)(_textX - _vm->_screen->getScrollX());
	_textY = (int16)(_textY - _vm->_screen->getScrollY());
}

void Logic::formText(int32 *params) {
	if (!params[4]) {
		warning("No text line for speech wav %d", (int)params[5]);
		return;
	}
	const SpeechRecord speech(decodeRecord(params[1], SpeechRecord::kSize, "speech"));
	const uint32 textRes = (uint32)params[4] >> 16, line = (uint32)params[4] & 0xFFFF;
	if (!_vm->_resman->resourceExists(textRes))
		error("Text %u of a line to speak does not exist", textRes);
	byte *text = _vm->_resman->openResource(textRes);
	byte *ascii = _vm->fetchTextLine(text, line) + 2;
	const uint16 width = speech.getWidth() ? (uint16)speech.getWidth() : 400;
	_speechTextBlocNo = _vm->_fontRenderer->buildNewBloc(ascii, _textX, _textY, width, (uint8)speech.getPen(),
	                                                     kSpriteTrans | kSpriteDisplayAlign, _vm->_speechFont, kPosCentreBottom);
	// Longer lines stay up longer: five characters give 35. The length has to be read while the
	// text resource is still open.
	_speechTime = (int32)strlen((const char *)ascii) + 30;
	_vm->_resman->closeResource(textRes);
}

bool Logic::wantSpeechForLine(uint32 wavId) {
	// Lines the game shows but never speaks.
	switch (wavId) {
	case 528:
	case 920:
	case 923:
	case 926:
	case 1328:
	case 2059:
	case 4082:
	case 4214:
	case 4568:
	case 4913:
	case 5120:
		return false;
	default:
		return true;
	}
}

void Logic::prepareSequenceText(MovieTextObject *sequenceText[]) {
	// The array needs one slot more than this capped count, for the null pointer that ends it.
	const uint32 lines = MIN<uint32>(_sequenceTextLines, kMaxSequenceTextLines);
	for (uint32 i = 0; i < lines; i++) {
		SequenceTextLine &line = _sequenceTextList[i];
		sequenceText[i] = new MovieTextObject();
		// Zeroing leaves textSprite and speech null for a line that gets no sprite or no sample in
		// the second loop.
		memset(sequenceText[i], 0, sizeof(MovieTextObject));
		sequenceText[i]->startFrame = line.startFrame;
		sequenceText[i]->endFrame = line.endFrame;

		const uint32 textRes = line.textNumber >> 16;
		if (!_vm->_resman->resourceExists(textRes))
			error("Text %u of a cut-scene line does not exist", textRes);
		byte *text = _vm->_resman->openResource(textRes);
		byte *lineData = _vm->fetchTextLine(text, line.textNumber & 0xFFFF);
		const uint32 wavId = READ_LE_UINT16(lineData);
		debug(5, "(%d) SEQUENCE TEXT: %s", (int)wavId, lineData + 2);

		line.speechBufferSize = 0;
		line.speechMem = nullptr;
		if (!_vm->_sound->isSpeechMute()) {
			int16 *mem = nullptr;
			line.speechBufferSize = (uint32)_vm->_sound->loadSpeechSample(wavId, &mem);
			line.speechMem = (uint16 *)mem;
		}
		// A line without a loaded sample gets its text even with subtitles off, so muting speech
		// does not lose the words.
		line.textMem = nullptr;
		if (_vm->_subtitles || !line.speechBufferSize)
			line.textMem = _vm->_fontRenderer->makeTextSprite(lineData + 2, 600, 255, _vm->_speechFont, 1);
		_vm->_resman->closeResource(textRes);
	}
	sequenceText[lines] = nullptr;

	for (uint32 i = 0; i < lines; i++) {
		SequenceTextLine &line = _sequenceTextList[i];
		if (line.textMem) {
			FrameHeader frame;
			frame.read(line.textMem);
			SpriteInfo *s = new SpriteInfo();
			memset(s, 0, sizeof(SpriteInfo));
			// The text is centred on x 320 with its bottom at y 440: a 200 by 40 sprite goes to
			// 220, 400.
			s->x = (int16)(320 - frame.width / 2);
			s->y = (int16)(440 - frame.height);
			s->w = frame.width;
			s->h = frame.height;
			s->type = kSpriteDisplayAlign | kSpriteNoCompression;
			// The pixels are not copied: data points into textMem, which therefore has to outlive
			// the sprite.
			s->data = line.textMem + FrameHeader::kSize;
			s->dataLength = (uint32)frame.width * frame.height;
			sequenceText[i]->textSprite = s;
		}
		if (line.speechBufferSize) {
			sequenceText[i]->speechBufferSize = line.speechBufferSize;
			sequenceText[i]->speech = line.speechMem;
		}
	}
}

// The list still owns the text and speech memory, so that is freed from the list and not through
// the movie objects. Pointers are nulled and the count ends at 0, which makes a second call do
// nothing.
void Logic::releaseSequenceText(MovieTextObject *sequenceText[]) {
	const uint32 lines = MIN<uint32>(_sequenceTextLines, kMaxSequenceTextLines);
	for (uint32 i = 0; i < lines; i++) {
		if (sequenceText[i]) {
			delete sequenceText[i]->textSprite;
			delete sequenceText[i];
			sequenceText[i] = nullptr;
		}
		free(_sequenceTextList[i].textMem);
		_sequenceTextList[i].textMem = nullptr;
		free(_sequenceTextList[i].speechMem);
		_sequenceTextList[i].speechMem = nullptr;
	}
	_sequenceTextLines = 0;
}

} // End of namespace Sword2
