// Broken Sword 2: text sprites in the game's fonts and the text blocks kept on screen.
#ifndef SWORD2_MAKETEXT_H
#define SWORD2_MAKETEXT_H

#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

// One line of a wrapped text.
struct LineInfo {
	uint16 width;  // pixels
	uint16 length; // characters, the spaces between its words included
};

struct TextBloc {
	int16 x;
	int16 y;
	uint16 type;   // sprite type bits
	byte *textMem; // owned text sprite; null when the block is free
};

// Justifications: the point of a block that (x, y) names.
enum {
	kNoJustification = 0,
	kPosCentreBottom = 1,
	kPosCentreTop = 2,
	kPosTopLeft = 3,
	kPosTopRight = 4,
	kPosBottomLeft = 5,
	kPosBottomRight = 6,
	kPosMiddleLeft = 7,
	kPosMiddleRight = 8
};

class FontRenderer {
public:
	enum { kMaxTextBlocks = 56, kMaxLines = 30, kLetterColour = 193, kBorderColour = 200, kDebugFont = 340 };

	explicit FontRenderer(Sword2Engine *vm);
	~FontRenderer();

	// A new text sprite (8-byte frame header and pixels), owned by the caller; lines of at
	// most maxWidth pixels. Pen 0 keeps the glyphs' own colours.
	byte *makeTextSprite(byte *sentence, uint16 maxWidth, uint8 pen, uint32 fontRes, uint8 border = 194);
	uint16 analyseSentence(byte *sentence, uint16 maxWidth, uint32 fontRes, LineInfo *line);
	byte *buildTextSprite(byte *sentence, uint32 fontRes, uint8 pen, LineInfo *line, uint16 noOfLines);
	uint16 charWidth(uint8 ch, uint32 fontRes);
	uint16 charHeight(uint32 fontRes);

	// A block number 1..56.
	uint32 buildNewBloc(byte *ascii, int16 x, int16 y, uint16 width, uint8 pen, uint32 type, uint32 fontRes,
	                    uint8 justification);
	// Frees a block; 0 (no block) and numbers past the 56 do nothing.
	void killTextBloc(uint32 blocNumber);
	void printTextBlocs();

	const TextBloc *blocs() const { return _blocList; }
	int8 lineSpacing() const { return _lineSpacing; }
	int8 charSpacing() const { return _charSpacing; }

private:
	// The glyph of a character: its frame header; fatal when the font lacks it.
	byte *findChar(byte ch, byte *charSet, uint32 &bytesLeft);
	void copyChar(byte *charPtr, uint32 charBytes, byte *spritePtr, uint16 spriteWidth, uint16 spriteHeight, int x, int y,
	              uint8 pen);

	Sword2Engine *_vm;
	TextBloc _blocList[kMaxTextBlocks];
	int8 _lineSpacing;
	int8 _charSpacing;
	uint8 _borderPen;
};

} // End of namespace Sword2

#endif
