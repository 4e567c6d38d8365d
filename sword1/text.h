// Broken Sword 1: speech texts as sprites of the two text objects.
#ifndef SWORD1_TEXT_H
#define SWORD1_TEXT_H

#include "common/types.h"

namespace Sword1 {

class ObjectMan;
class ResMan;

class Text {
public:
	static const int kMaxTextObs = 2;

	// Opens the game font (the Czech one when czech is set).
	Text(ObjectMan *objMan, ResMan *resMan, bool czech);
	~Text();

	// The id of the text object (section 149) that now shows the text.
	uint32 lowTextManager(const uint8 *text, int32 width, uint8 pen);
	// The sprite (a frame head and its pixels) of slot textTarget & 0xFFFF (0 or 1); null
	// while the slot is empty.
	byte *giveSpriteData(uint32 textTarget);
	// Frees the sprite of slot id & 0xFFFF.
	void releaseText(uint32 id);

	struct LineInfo {
		uint16 width;  // pixels
		uint16 length; // characters
	};
	static const int kMaxLines = 30;

	// Breaks text into lines no wider than maxWidth (a lone longer word gets its own line).
	uint16 analyzeSentence(const uint8 *text, uint16 maxWidth, LineInfo *lines);
	void makeTextSprite(uint8 slot, const uint8 *text, uint16 maxWidth, uint8 pen);
	// The width of c's glyph; codes 0-31 use the glyph of code 64.
	uint16 charWidth(uint8 c);
	// Draws c's glyph at dest, rows cut to the line height and columns to maxWidth; its width.
	uint16 copyChar(uint8 c, uint8 *dest, uint16 pitch, uint8 pen, uint16 maxWidth);

	uint16 lineHeight() const { return _charHeight; }
	uint8 textCount() const { return _textCount; }

private:
	// The glyph frame of c: its head and the bytes left after it.
	const uint8 *glyph(uint8 c, uint32 *bytesLeft);

	uint8 *_font;
	uint8 _textCount;
	uint16 _charHeight;
	uint16 _joinWidth;
	ObjectMan *_objMan;
	ResMan *_resMan;
	uint8 *_textBlocks[kMaxTextObs];
	uint32 _fontId;
};

} // End of namespace Sword1

#endif
