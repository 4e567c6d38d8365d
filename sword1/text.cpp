// Broken Sword 1: speech texts as sprites of the two text objects.
#include "sword1/text.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/sworddefs.h"

#include <cstdlib>
#include <cstring>

namespace Sword1 {

namespace {

// In the layout of resId both fonts lie in cluster 4, group 0, as resources 0 and 4.
const uint32 kGameFont = 0x04000000;
const uint32 kCzechFont = 0x04000004;
// Neighbouring glyphs share 3 pixel columns, so a word of n letters is as wide as its glyphs
// together less 3 * (n - 1).
const int kOverlap = 3;
const uint8 kLetterColour = 193;
const uint8 kBorderColour = 200;

} // End of anonymous namespace

Text::Text(ObjectMan *objMan, ResMan *resMan, bool czech)
    : _font(nullptr), _textCount(0), _charHeight(0), _joinWidth(0), _objMan(objMan), _resMan(resMan),
      _fontId(czech ? kCzechFont : kGameFont) {
	_textBlocks[0] = _textBlocks[1] = nullptr;
	// The font has to be open before anything is measured: frame 0, the blank, sets the line
	// height for every glyph, and charWidth reads the same resource.
	_font = _resMan->resOpenAndFetch(_fontId);
	uint32 left;
	const uint8 *first = _resMan->fetchFrame(_font, 0, &left);
	_charHeight = READ_LE_UINT16(first + kFrameHeight);
	const uint16 space = charWidth(' ');
	// A blank between two words overlaps both of them, so it adds its own width less 6: one 10
	// wide adds 4. One narrower than 6 adds nothing instead of wrapping round below zero.
	_joinWidth = space > 6 ? (uint16)(space - 6) : 0;
}

Text::~Text() {
	free(_textBlocks[0]);
	free(_textBlocks[1]);
}

const uint8 *Text::glyph(uint8 c, uint32 *bytesLeft) {
	if (c < ' ')
		c = 64;
	uint32 frame = (uint32)(c - ' ');
	// A code past the font's glyphs is drawn as a blank.
	if (frame >= _resMan->frameCount(_font))
		frame = 0;
	const uint8 *head = _resMan->fetchFrame(_font, frame, bytesLeft);
	const uint32 pixels = (uint32)READ_LE_UINT16(head + kFrameWidth) * READ_LE_UINT16(head + kFrameHeight);
	// bytesLeft counts from the frame's head, so the head's 16 bytes come off before the pixels
	// are compared with it.
	if (pixels > *bytesLeft - kFrameHeaderSize)
		error("font %08X: glyph %u's pixels run past the resource", _fontId, frame);
	return head;
}

uint16 Text::charWidth(uint8 c) {
	uint32 left;
	return READ_LE_UINT16(glyph(c, &left) + kFrameWidth);
}

uint16 Text::copyChar(uint8 c, uint8 *dest, uint16 pitch, uint8 pen, uint16 maxWidth) {
	uint32 left;
	const uint8 *head = glyph(c, &left);
	const uint16 w = READ_LE_UINT16(head + kFrameWidth);
	const uint16 h = READ_LE_UINT16(head + kFrameHeight);
	const uint8 *src = head + kFrameHeaderSize;
	// A glyph taller than the font's first one, or running past the sprite's right edge, is cut.
	const uint16 rows = h < _charHeight ? h : _charHeight;
	const uint16 cols = w < maxWidth ? w : maxWidth;
	for (uint16 y = 0; y < rows; y++) {
		for (uint16 x = 0; x < cols; x++) {
			// The pen overwrites whatever is there, but a border goes only onto an empty pixel:
			// glyphs overlap, and the border of one must not wipe out strokes of the one before.
			if (src[x] == kLetterColour)
				dest[x] = pen;
			else if (src[x] == kBorderColour && !dest[x])
				dest[x] = kBorderColour;
		}
		// The source moves on by the glyph's full width even when columns were cut, or the next
		// row would start in the wrong place.
		src += w;
		dest += pitch;
	}
	return w;
}

// Fills each line with as many words as fit. Empty text still gives one line, of width 0 and
// length 0.
uint16 Text::analyzeSentence(const uint8 *text, uint16 maxWidth, LineInfo *lines) {
	uint16 lineNo = 0;
	lines[0].width = 0;
	lines[0].length = 0;
	bool firstWord = true;
	while (*text) {
		// A word runs to the next blank; a second blank in a row starts the next word.
		uint16 wordWidth = 0, wordLength = 0;
		do {
			// Each letter counts less its overlap, and the last one gets it back after the loop:
			// three letters 10 wide make 3 * 7 + 3 = 24.
			wordWidth = (uint16)(wordWidth + charWidth(text[wordLength]) - kOverlap);
			wordLength++;
		} while (text[wordLength] && text[wordLength] != ' ');
		wordWidth = (uint16)(wordWidth + kOverlap);
		text += wordLength;
		if (*text == ' ')
			text++;
		if (firstWord) {
			lines[0].width = wordWidth;
			lines[0].length = wordLength;
			firstWord = false;
			continue;
		}
		const uint16 spaceNeeded = (uint16)(_joinWidth + wordWidth);
		if (lines[lineNo].width + spaceNeeded > maxWidth) {
			lineNo++;
			if (lineNo >= kMaxLines)
				error("Text::analyzeSentence: lineNo < 30 failed: the text needs more than %d lines", kMaxLines);
			lines[lineNo].width = wordWidth;
			lines[lineNo].length = wordLength;
		} else {
			lines[lineNo].width = (uint16)(lines[lineNo].width + spaceNeeded);
			// The extra 1 is the blank that joins the words, so "to be" has length 5;
			// makeTextSprite counts on this to find the line's end.
			lines[lineNo].length = (uint16)(lines[lineNo].length + wordLength + 1);
		}
	}
	return (uint16)(lineNo + 1);
}

void Text::makeTextSprite(uint8 slot, const uint8 *text, uint16 maxWidth, uint8 pen) {
	LineInfo lines[kMaxLines];
	const uint16 numLines = analyzeSentence(text, maxWidth, lines);
	uint16 sprWidth = 0;
	for (uint16 i = 0; i < numLines; i++)
		if (lines[i].width > sprWidth)
			sprWidth = lines[i].width;
	const uint32 sprHeight = (uint32)_charHeight * numLines;
	if (sprHeight > 0xFFFF)
		error("Text::makeTextSprite: %u lines of %u rows are too high for a sprite", numLines, _charHeight);
	// A slot has to be emptied by releaseText before it can take a new sprite.
	if (slot > 1 || _textBlocks[slot])
		error("Text::makeTextSprite: !_textBlocks[slot] failed for slot %d", slot);
	const uint32 size = (uint32)sprWidth * sprHeight + kFrameHeaderSize;
	uint8 *block = (uint8 *)malloc(size);
	if (!block)
		error("Text::makeTextSprite: no memory for a %ux%u sprite", sprWidth, sprHeight);
	_textBlocks[slot] = block;
	memcpy(block, "Nu  ", 4);
	WRITE_LE_UINT32(block + kFrameCompSize, 0);
	WRITE_LE_UINT16(block + kFrameWidth, sprWidth);
	WRITE_LE_UINT16(block + kFrameHeight, (uint16)sprHeight);
	WRITE_LE_UINT16(block + kFrameOffsetX, 0);
	WRITE_LE_UINT16(block + kFrameOffsetY, 0);
	uint8 *pixels = block + kFrameHeaderSize;
	// Zero is the empty pixel that copyChar tests for, so the block must be cleared before the
	// first glyph is drawn.
	memset(pixels, 0, size - kFrameHeaderSize);

	for (uint16 line = 0; line < numLines; line++) {
		// Lines are centred: in a sprite 100 wide, a line of 60 starts at column 20.
		uint16 x = (uint16)((sprWidth - lines[line].width) / 2);
		uint8 *row = pixels + (uint32)line * _charHeight * sprWidth;
		for (uint16 i = 0; i < lines[line].length && *text; i++) {
			if (x < sprWidth)
				copyChar(*text, row + x, sprWidth, pen, (uint16)(sprWidth - x));
			x = (uint16)(x + charWidth(*text) - kOverlap);
			text++;
		}
		// The blank at the break.
		if (*text)
			text++;
	}
}

// The low half of the returned id is both the object's number in its section and the slot of its
// sprite.
uint32 Text::lowTextManager(const uint8 *text, int32 width, uint8 pen) {
	_textCount++;
	if (_textCount > kMaxTextObs)
		error("Text::lowTextManager: MAX_TEXT_OBS exceeded!");
	uint32 textObjId = kTextSection << 16;
	for (;;) {
		if ((textObjId & 0xFFFF) >= (uint32)kMaxTextObs)
			error("Text::lowTextManager: no free text object");
		// An object is free when its status is 0. releaseText leaves the status alone, so a text
		// object can be used again only after its sprite is released and its status is cleared as
		// well.
		if (_objMan->fetchObject(textObjId)->get(kObjStatus) == 0)
			break;
		textObjId++;
	}
	_objMan->fetchObject(textObjId)->set(kObjStatus, kStatusForeground);
	makeTextSprite((uint8)(textObjId & 0xFFFF), text, (uint16)width, pen);
	return textObjId;
}

uint8 *Text::giveSpriteData(uint32 textTarget) {
	textTarget &= 0xFFFF;
	if (textTarget > 1)
		error("Text::giveSpriteData: textTarget <= 1 failed for %u", textTarget);
	// The sprite still belongs to this object and is gone after releaseText.
	return _textBlocks[textTarget];
}

void Text::releaseText(uint32 id) {
	id &= 0xFFFF;
	if (id > 1)
		error("Text::releaseText: id <= 1 failed for %u", id);
	// Only a sprite that was there is counted off.
	if (_textBlocks[id]) {
		free(_textBlocks[id]);
		_textBlocks[id] = nullptr;
		_textCount--;
	}
}

} // End of namespace Sword1
