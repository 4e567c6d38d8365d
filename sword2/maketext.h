// Broken Sword 2: text sprites in the game's fonts and the text blocks kept on screen.
#ifndef SWORD2_MAKETEXT_H
#define SWORD2_MAKETEXT_H

#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

class FontRenderer {
public:
	enum { kMaxTextBlocks = 56 };

	explicit FontRenderer(Sword2Engine *vm);
	~FontRenderer();

	// A new text sprite (8-byte frame header and pixels), owned by the caller.
	byte *makeTextSprite(byte *sentence, uint16 maxWidth, uint8 pen, uint32 fontRes, uint8 border = 194);
	// A block number 1..56.
	uint32 buildNewBloc(byte *ascii, int16 x, int16 y, uint16 width, uint8 pen, uint32 type, uint32 fontRes,
	                    uint8 justification);
	void killTextBloc(uint32 blocNumber);
	void printTextBlocs();

private:
	Sword2Engine *_vm;
};

} // End of namespace Sword2

#endif
