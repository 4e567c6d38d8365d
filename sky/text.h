// Text sprites: the eleven text compacts and the sprites the logic and the mcodes attach to them.
//
// This is the part of the text engine that the logic needs today: claiming text compacts,
// sprite blocks of the right size and header, the pointer text and its placement. Decoding
// the game's compressed texts and drawing them with the fonts come with the text engine
// proper; until then every text is laid out as empty (one blank line).
#ifndef SKY_TEXT_H
#define SKY_TEXT_H

#include "common/types.h"

namespace Sky {

class Disk;
class SkyCompact;
struct Compact;

// A rendered text: its sprite (22-byte header, then the pixels), the width of its last line
// and, from makeTextCompact, the text compact it is attached to.
struct RenderedText {
	byte *textData;
	uint32 textWidth;
	uint16 compactNum;
};

class Text {
public:
	enum { kCharHeight = 12, kNumFonts = 3 };

	Text(Disk *disk, SkyCompact *compact);
	// Frees the text sprites (item slots 274-284).
	~Text();

	// 0, 1 or 2; anything else is fatal.
	void selectFont(uint32 fontNr);
	uint32 currentFont() const { return _fontNumber; }

	// Lays the text out no wider than width pixels and renders it into dest (a block of at
	// least 22 + lines x 12 x width + 4 bytes), or into a new block the caller owns when
	// dest is null.
	RenderedText renderText(uint16 textNum, byte *dest, bool centre, uint16 width, uint8 colour);
	// Renders the text into the first free text compact (23-33), which takes the sprite in its
	// item slot and the logic number, and is drawn in the foreground on the current screen.
	RenderedText makeTextCompact(uint16 textNum, uint16 width, uint8 logicNum, uint8 colour, bool centre);
	// Text of a text-module compact (its words 1-4: width, logic, x, y), in font 1.
	void fnTextModule(uint32 textInfoId, uint32 textNo);
	// The name of the object under the pointer, as a text compact that follows the pointer.
	void fnPointerText(uint32 pointedId, uint16 mouseX, uint16 mouseY);
	// Moves a text compact to the pointer (the text-following logic mode calls it every cycle).
	void placeAtPointer(Compact *textCpt, uint16 mouseX, uint16 mouseY);
	// Every pixel above 240 of the sprite's frame becomes the colour; size is the block's size.
	void recolourText(byte *sprite, uint32 size, uint8 colour);

	// Letters counted by the last layout (speech timing).
	uint32 _letterCount;

private:
	Text(const Text &);
	Text &operator=(const Text &);

	Disk *_skyDisk;
	SkyCompact *_skyCompact;
	uint32 _fontNumber;
	uint32 _charHeight;
	uint32 _charSpacing;
	int32 _pointerOffsetX;
	int32 _pointerOffsetY;
};

} // End of namespace Sky

#endif
