// Broken Sword 2: text sprites in the game's fonts (wrapped, centred, coloured with a pen
// and a border), the text blocks kept on screen, and the fonts chosen by language.
#include "sword2/maketext.h"

#include "common/debug.h"
#include "common/system.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// Frame of a character's glyph: codes below 32 show the glyph of '@'.
uint32 glyphFrame(byte ch) {
	// Glyphs start at the space, so 'A' (65) is frame 33 and '@' (64) is frame 32.
	return ch < 32 ? 64 - 32 : ch - 32;
}

} // End of anonymous namespace

// A null textMem marks a free block, so the table must be zeroed before the first search for one.
FontRenderer::FontRenderer(Sword2Engine *vm) : _vm(vm), _lineSpacing(0), _charSpacing(0), _borderPen(0) {
	memset(_blocList, 0, sizeof(_blocList));
}

FontRenderer::~FontRenderer() {
	for (int i = 0; i < kMaxTextBlocks; i++)
		free(_blocList[i].textMem);
}

// The result points into charSet and is valid only while the caller keeps the font open. bytesLeft
// counts from the glyph's frame header to the end of the font.
byte *FontRenderer::findChar(byte ch, byte *charSet, uint32 &bytesLeft) {
	AnimationHeader head;
	head.read(_vm->fetchAnimHeader(charSet));
	uint32 frame = glyphFrame(ch);
	// A code past the font's glyphs shows the glyph of '@' as well.
	if (frame >= head.noAnimFrames)
		frame = glyphFrame(0);
	byte *glyph = _vm->fetchFrameHeader(charSet, (uint16)frame);
	FrameHeader fh;
	fh.read(glyph);
	bytesLeft = _vm->resourceSize(charSet) - (uint32)(glyph - charSet);
	if (FrameHeader::kSize + (uint64)fh.width * fh.height > bytesLeft)
		error("Font \"%s\": the glyph of character %d lies past its end", ResourceName(charSet).text, ch);
	return glyph;
}

uint16 FontRenderer::charWidth(uint8 ch, uint32 fontRes) {
	byte *charSet = _vm->_resman->openResource(fontRes);
	uint32 left;
	FrameHeader fh;
	fh.read(findChar(ch, charSet, left));
	_vm->_resman->closeResource(fontRes);
	return fh.width;
}

// The space stands for the whole font: buildTextSprite stops if a glyph it draws has another
// height.
uint16 FontRenderer::charHeight(uint32 fontRes) {
	byte *charSet = _vm->_resman->openResource(fontRes);
	uint32 left;
	FrameHeader fh;
	fh.read(findChar(' ', charSet, left));
	_vm->_resman->closeResource(fontRes);
	return fh.height;
}

// Spacing and border are kept in members that the measuring and drawing steps both read, so they
// are set before either runs. The returned sprite is allocated with malloc and belongs to the
// caller.
byte *FontRenderer::makeTextSprite(byte *sentence, uint16 maxWidth, uint8 pen, uint32 fontRes, uint8 border) {
	debug(3, "makeTextSprite(\"%s\", maxWidth=%u)", sentence, maxWidth);
	_borderPen = border;
	if (fontRes == _vm->_speechFont) {
		// Negative spacing makes glyphs overlap: by 3 columns within a line and by 6 rows between
		// lines.
		_lineSpacing = -6;
		_charSpacing = -3;
	} else if (fontRes == kDebugFont) {
		_lineSpacing = 0;
		_charSpacing = 1;
	} else {
		_lineSpacing = 0;
		_charSpacing = 0;
	}
	if (!_vm->_resman->resourceExists(fontRes))
		error("Font %u does not exist", fontRes);

	LineInfo lines[kMaxLines];
	const uint16 noOfLines = analyseSentence(sentence, maxWidth, fontRes, lines);
	return buildTextSprite(sentence, fontRes, pen, lines, noOfLines);
}

// Wraps greedily at spaces. With 10-pixel glyphs, no spacing and maxWidth 100, words of 4, 5 and 3
// letters give 40, then 40 + 10 + 50 = 100, which still fits; the third starts a second line of
// width 30. A word wider than maxWidth is not split, and an empty sentence gives one line of
// length 0.
uint16 FontRenderer::analyseSentence(byte *sentence, uint16 maxWidth, uint32 fontRes, LineInfo *line) {
	// Joining two words adds a space and the spacing on both sides of it, because a word's own
	// width has none after its last letter.
	const int joinWidth = charWidth(' ', fontRes) + 2 * _charSpacing;
	uint16 lineNo = 0;
	bool firstWord = true;
	uint32 pos = 0;
	for (;;) {
		int wordWidth = 0;
		uint16 wordLength = 0;
		byte ch;
		while ((ch = sentence[pos++]) != 0 && ch != ' ') {
			wordWidth += charWidth(ch, fontRes) + _charSpacing;
			wordLength++;
		}
		// Takes back the spacing added after the last letter: three 10-pixel letters at -3 measure
		// 21 + 3 = 24.
		if (wordLength)
			wordWidth -= _charSpacing;
		// Narrow glyphs with negative spacing can sum below zero, which would turn into a huge
		// width in 16 bits.
		if (wordWidth < 0)
			wordWidth = 0;

		if (firstWord) {
			line[0].width = (uint16)wordWidth;
			line[0].length = wordLength;
			firstWord = false;
		} else {
			const int spaceNeeded = joinWidth + wordWidth;
			// Thirty lines at most: past them the words stay on the last line.
			if (line[lineNo].width + spaceNeeded <= maxWidth || lineNo == kMaxLines - 1) {
				line[lineNo].width = (uint16)(line[lineNo].width + spaceNeeded);
				// The 1 is the joining space. Doubled spaces count as empty words, so the lengths
				// still match the sentence character by character, as buildTextSprite needs.
				line[lineNo].length = (uint16)(line[lineNo].length + 1 + wordLength);
			} else {
				lineNo++;
				line[lineNo].width = (uint16)wordWidth;
				line[lineNo].length = wordLength;
			}
		}
		if (!ch)
			break;
	}
	return (uint16)(lineNo + 1);
}

void FontRenderer::copyChar(byte *charPtr, uint32 charBytes, byte *spritePtr, uint16 spriteWidth, uint16 spriteHeight,
                            int x, int y, uint8 pen) {
	FrameHeader fh;
	fh.read(charPtr);
	const byte *src = charPtr + FrameHeader::kSize;
	(void)charBytes;
	// Glyphs may overlap their neighbours and the sprite's edges; only the part inside is drawn.
	for (int j = 0; j < fh.height; j++) {
		const int row = y + j;
		if (row < 0 || row >= spriteHeight)
			continue;
		byte *dst = spritePtr + row * spriteWidth;
		for (int i = 0; i < fh.width; i++) {
			const int col = x + i;
			if (col < 0 || col >= spriteWidth)
				continue;
			const byte p = src[j * fh.width + i];
			// Without a pen the pixels are copied as they are, zeros included. With one, letter
			// pixels always win, while border pixels fill only empty places, so a glyph's border
			// never covers the letter it overlaps.
			if (!pen)
				dst[col] = p;
			else if (p == kLetterColour)
				dst[col] = pen;
			else if (p == kBorderColour && !dst[col])
				dst[col] = _borderPen;
		}
	}
}

byte *FontRenderer::buildTextSprite(byte *sentence, uint32 fontRes, uint8 pen, LineInfo *line, uint16 noOfLines) {
	uint16 spriteWidth = 0;
	for (int i = 0; i < noOfLines; i++)
		if (line[i].width > spriteWidth)
			spriteWidth = line[i].width;
	const uint16 char_height = charHeight(fontRes);
	// Spacing lies only between lines: three lines of 20 rows at -6 make 60 - 12 = 48.
	int deep = char_height * noOfLines + _lineSpacing * (noOfLines - 1);
	if (deep < 0)
		deep = 0;
	const uint16 spriteHeight = (uint16)deep;

	byte *textSprite = (byte *)malloc(FrameHeader::kSize + (size_t)spriteWidth * spriteHeight);
	if (!textSprite)
		error("Out of memory for a text sprite of %ux%u", spriteWidth, spriteHeight);
	// The frame header is written byte by byte, low byte first: a width of 400 is stored as 0x90,
	// 0x01. The pixels that follow are one uncompressed byte each.
	WRITE_LE_UINT32(textSprite, 0);
	textSprite[4] = (byte)spriteWidth;
	textSprite[5] = (byte)(spriteWidth >> 8);
	textSprite[6] = (byte)spriteHeight;
	textSprite[7] = (byte)(spriteHeight >> 8);
	debug(4, "Text sprite size: %ux%u", spriteWidth, spriteHeight);
	byte *pixels = textSprite + FrameHeader::kSize;
	// Zero is the empty pixel that copyChar tests before drawing a border, so the sprite must be
	// cleared first.
	memset(pixels, 0, (size_t)spriteWidth * spriteHeight);

	byte *charSet = _vm->_resman->openResource(fontRes);
	int y = 0;
	uint32 pos = 0;
	for (int i = 0; i < noOfLines; i++) {
		// Centres the line: one of 30 in a sprite of 100 starts at column 35.
		int x = (spriteWidth - line[i].width) / 2;
		for (uint32 j = 0; j < line[i].length; j++) {
			uint32 left;
			byte *charPtr = findChar(sentence[pos++], charSet, left);
			FrameHeader fh;
			fh.read(charPtr);
			if (fh.height != char_height) {
				_vm->_resman->closeResource(fontRes);
				free(textSprite);
				error("Font \"%s\": the glyph of character %d is %d rows high, its space %d", ResourceName(charSet).text,
				      sentence[pos - 1], fh.height, char_height);
			}
			copyChar(charPtr, left, pixels, spriteWidth, spriteHeight, x, y, pen);
			// Advances by the same widths and spacing that analyseSentence added up, so the line
			// fills exactly the width it was measured at.
			x += fh.width + _charSpacing;
		}
		// The space that ended the line.
		pos++;
		y += char_height + _lineSpacing;
	}
	_vm->_resman->closeResource(fontRes);
	return textSprite;
}

// Returns the slot number plus 1, which leaves 0 free to mean no block; killTextBloc expects the
// same numbering. The block owns its sprite until it is killed.
uint32 FontRenderer::buildNewBloc(byte *ascii, int16 x, int16 y, uint16 width, uint8 pen, uint32 type, uint32 fontRes,
                                  uint8 justification) {
	int i = 0;
	while (i < kMaxTextBlocks && _blocList[i].textMem)
		i++;
	if (i == kMaxTextBlocks)
		error("All %d text blocks are in use", (int)kMaxTextBlocks);

	_blocList[i].textMem = makeTextSprite(ascii, width, pen, fontRes);
	FrameHeader frame_head;
	frame_head.read(_blocList[i].textMem);
	const int w = frame_head.width, h = frame_head.height;
	int bx = x, by = y;

	// Without justification x and y are the top left corner and are used unchanged, even outside
	// the game area. Otherwise they are an anchor point: centre bottom at (320, 200) puts a 100x20
	// sprite at (270, 180).
	if (justification != kNoJustification) {
		switch (justification) {
		case kPosCentreBottom:
			bx -= w / 2;
			by -= h;
			break;
		case kPosCentreTop:
			bx -= w / 2;
			break;
		case kPosTopRight:
			bx -= w;
			break;
		case kPosBottomLeft:
			by -= h;
			break;
		case kPosBottomRight:
			bx -= w;
			by -= h;
			break;
		case kPosMiddleLeft:
			by -= h / 2;
			break;
		case kPosMiddleRight:
			bx -= w;
			by -= h / 2;
			break;
		// Other values leave the corner at the anchor but are still kept inside the margins.
		default:
			break;
		}
		// Twelve pixels inside the game area.
		if (bx < 12)
			bx = 12;
		else if (bx > 628 - w)
			bx = 628 - w;
		// A sprite 20 rows high asked for at 375 is moved up to 388 - 20 = 368.
		if (by < 12)
			by = 12;
		else if (by > 388 - h)
			by = 388 - h;
	}
	_blocList[i].type = (uint16)(type | kSpriteNoCompression);
	_blocList[i].x = (int16)bx;
	_blocList[i].y = (int16)by;
	return (uint32)i + 1;
}

void FontRenderer::killTextBloc(uint32 blocNumber) {
	if (blocNumber == 0 || blocNumber > kMaxTextBlocks)
		return;
	blocNumber--;
	free(_blocList[blocNumber].textMem);
	// Frees the slot for buildNewBloc and keeps the destructor from freeing the sprite again.
	_blocList[blocNumber].textMem = nullptr;
}

// Blocks are drawn in slot order, so a higher slot lies over a lower one where they overlap.
void FontRenderer::printTextBlocs() {
	for (int i = 0; i < kMaxTextBlocks; i++) {
		if (!_blocList[i].textMem)
			continue;
		FrameHeader frame_head;
		frame_head.read(_blocList[i].textMem);
		SpriteInfo spriteInfo;
		memset(&spriteInfo, 0, sizeof(spriteInfo));
		spriteInfo.x = _blocList[i].x;
		spriteInfo.y = _blocList[i].y;
		spriteInfo.w = frame_head.width;
		spriteInfo.h = frame_head.height;
		spriteInfo.type = _blocList[i].type;
		spriteInfo.data = _blocList[i].textMem + FrameHeader::kSize;
		spriteInfo.dataLength = (uint32)frame_head.width * frame_head.height;
		const int32 rv = _vm->_screen->drawSprite(&spriteInfo);
		if (rv)
			error("Driver Error %.8x in printTextBlocs", (uint32)rv);
	}
}

void Sword2Engine::setFontsForLanguage(int language) {
	static const struct {
		uint32 speech, controls, red;
	} kFonts[] = {{341, 2005, 2005}, {956, 959, 959}, {955, 3686, 3686}};
	// An unknown language falls back to the first row.
	if (language < 0 || language > 2)
		language = 0;
	_speechFont = kFonts[language].speech;
	_controlsFont = kFonts[language].controls;
	_redFont = kFonts[language].red;
}

void Sword2Engine::chooseFontsAndCaption() {
	if (!_resman->resourceExists(kMessagesText))
		error("The game's message text %d does not exist", kMessagesText);
	byte *textFile = _resman->openResource(kMessagesText);
	// The text of a line starts after its first two bytes. The word is compared exactly, and any
	// word but the two below selects language 0.
	const char *word = (const char *)fetchTextLine(textFile, 1) + 2;
	int language = 0;
	if (!strcmp(word, "tallenna"))
		language = 1;
	else if (!strcmp(word, "zapisz"))
		language = 2;
	setFontsForLanguage(language);
	const char *caption = (const char *)fetchTextLine(textFile, (_features & kFeatureDemo) ? 451 : 54) + 2;
	_system->setWindowCaption(caption);
	// The word and the caption point into the text resource, so it is closed only after their last
	// use.
	_resman->closeResource(kMessagesText);
}

} // End of namespace Sword2
