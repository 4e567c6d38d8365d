// Text: the fonts, the game's Huffman-coded texts, their layout into lines and their sprites,
// and the eleven text compacts that carry speech, object names and menus.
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
	// One node of a decoding tree: a node without children is a leaf with its character.
	struct HuffNode {
		uint8 lChild;
		uint8 rChild;
		uint8 value;
	};

	enum {
		kCharHeight = 12,
		kNumFonts = 3,
		kTextBufferSize = 1024,
		kMaxLines = 10,
		kFirstSectionSlot = 77, // item slot of text section 0
		kNumSections = 16
	};

	// Chooses the decoding tree of the game version, loads the fonts (fonts 1 and 2 not in
	// the demos) and patches font 1.
	Text(Disk *disk, SkyCompact *compact);
	// Frees the text sprites (item slots 274-284) and the fonts.
	~Text();

	// 0, 1 or 2; anything else is fatal.
	void selectFont(uint32 fontNr);
	uint32 currentFont() const { return _fontNumber; }

	// Decodes a text of the current language into the text buffer; a text the data does not
	// hold decodes as an empty text (with a warning).
	void decodeText(uint16 textNum);
	const char *textBuffer() const { return _textBuffer; }

	// Lays the text out in lines no wider than width pixels and renders it. dest is a block
	// of at least maxSpriteSize(width) bytes, or null for a new block the caller owns.
	RenderedText renderText(uint16 textNum, byte *dest, bool centre, uint16 width, uint8 colour);
	RenderedText renderText(const char *text, byte *dest, bool centre, uint16 width, uint8 colour);
	// The width in pixels of the text laid out on one line in the current font.
	uint32 measureText(const char *text) const;
	// The largest sprite a layout of that width gives (ten lines).
	static uint32 maxSpriteSize(uint16 width);
	// The byte size of a text sprite, from its header.
	static uint32 spriteSize(const byte *sprite);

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

	// Whether texts can be decoded for this game version (the tree is known).
	bool canDecode() const { return _tree != nullptr; }
	// The decoding tree in use (null when there is none) and its node count.
	const HuffNode *tree() const { return _tree; }
	uint32 treeSize() const { return _treeSize; }

	// Letters counted by the last layout (speech timing).
	uint32 _letterCount;

private:
	Text(const Text &);
	Text &operator=(const Text &);

	struct FontRecord {
		byte *data;
		uint32 size;
		uint32 charHeight;
		uint32 charSpacing;
	};

	void loadFont(uint32 fontNr, uint16 fileNr, uint32 spacing);
	void patchFont1();
	void patchChar(byte *font, uint32 fontSize, uint32 entry, uint8 width, const uint8 *colour, const uint8 *mask);
	bool languageFix(uint16 textNum);
	// Width in pixels of a character code of the current font (0 past its table).
	uint32 charWidth(uint8 c) const;
	void drawGlyph(byte *dest, uint32 pitch, uint32 rowsLeft, uint32 x, uint8 c, uint8 colour) const;

	Disk *_skyDisk;
	SkyCompact *_skyCompact;
	const HuffNode *_tree;
	uint32 _treeSize;
	FontRecord _fonts[kNumFonts];
	uint32 _fontNumber;
	const byte *_fontData;
	uint32 _fontSize;
	uint8 _charHeight;
	char _textBuffer[kTextBufferSize];
	char _layoutBuffer[kTextBufferSize];
	uint32 _charSpacing;
	int32 _pointerOffsetX;
	int32 _pointerOffsetY;
	bool _warnedNoTree;
};

} // End of namespace Sky

#endif
