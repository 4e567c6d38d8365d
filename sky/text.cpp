// Text: the fonts, the game's Huffman-coded texts, their layout into lines and their sprites,
// and the eleven text compacts that carry speech, object names and menus.
#include "sky/text.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "sky/compact.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/sky.h"
#include "sky/struc.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

// The decoding tree of version 0.0372: node 0 is the root; a node without children is a
// leaf that gives its character (font codes; 0 ends a text).
const Text::HuffNode kTree372[245] = {
	{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}, {9, 10, 0}, {11, 12, 0}, {13, 14, 0}, {0, 0, 32},
	{15, 16, 0}, {17, 18, 0}, {19, 20, 0}, {21, 22, 0}, {23, 24, 0}, {25, 26, 0}, {27, 28, 0}, {0, 0, 101},
	{0, 0, 97}, {29, 30, 0}, {31, 32, 0}, {33, 34, 0}, {0, 0, 114}, {35, 36, 0}, {37, 38, 0}, {39, 40, 0},
	{41, 42, 0}, {43, 44, 0}, {45, 46, 0}, {47, 48, 0}, {49, 50, 0}, {0, 0, 111}, {0, 0, 115}, {0, 0, 116},
	{0, 0, 110}, {0, 0, 46}, {0, 0, 105}, {51, 52, 0}, {0, 0, 117}, {0, 0, 109}, {0, 0, 65}, {53, 54, 0},
	{55, 56, 0}, {57, 58, 0}, {0, 0, 84}, {59, 60, 0}, {61, 62, 0}, {63, 64, 0}, {65, 66, 0}, {67, 68, 0},
	{69, 70, 0}, {71, 72, 0}, {73, 74, 0}, {0, 0, 0}, {0, 0, 69}, {0, 0, 108}, {0, 0, 73}, {0, 0, 100},
	{0, 0, 82}, {0, 0, 78}, {0, 0, 83}, {75, 76, 0}, {0, 0, 99}, {0, 0, 68}, {0, 0, 103}, {77, 78, 0},
	{79, 80, 0}, {81, 82, 0}, {0, 0, 77}, {83, 84, 0}, {85, 86, 0}, {87, 88, 0}, {89, 90, 0}, {91, 92, 0},
	{93, 94, 0}, {95, 96, 0}, {97, 98, 0}, {0, 0, 79}, {0, 0, 104}, {0, 0, 76}, {0, 0, 67}, {0, 0, 112},
	{0, 0, 85}, {0, 0, 33}, {0, 0, 121}, {99, 100, 0}, {0, 0, 72}, {0, 0, 63}, {0, 0, 98}, {101, 102, 0},
	{0, 0, 44}, {0, 0, 71}, {0, 0, 66}, {103, 104, 0}, {105, 106, 0}, {107, 108, 0}, {109, 110, 0}, {111, 112, 0},
	{113, 114, 0}, {115, 116, 0}, {117, 118, 0}, {0, 0, 80}, {0, 0, 118}, {0, 0, 39}, {0, 0, 102}, {119, 120, 0},
	{0, 0, 70}, {0, 0, 113}, {0, 0, 119}, {121, 122, 0}, {0, 0, 87}, {0, 0, 74}, {0, 0, 42}, {123, 124, 0},
	{125, 126, 0}, {127, 128, 0}, {129, 130, 0}, {131, 132, 0}, {133, 134, 0}, {135, 136, 0}, {137, 138, 0}, {0, 0, 86},
	{0, 0, 107}, {0, 0, 75}, {0, 0, 45}, {0, 0, 122}, {0, 0, 89}, {0, 0, 106}, {0, 0, 43}, {139, 140, 0},
	{0, 0, 41}, {141, 142, 0}, {0, 0, 60}, {143, 144, 0}, {145, 146, 0}, {147, 148, 0}, {149, 150, 0}, {151, 152, 0},
	{153, 154, 0}, {155, 156, 0}, {157, 158, 0}, {0, 0, 81}, {0, 0, 133}, {0, 0, 90}, {0, 0, 139}, {159, 160, 0},
	{0, 0, 138}, {0, 0, 135}, {0, 0, 58}, {161, 162, 0}, {0, 0, 35}, {163, 164, 0}, {0, 0, 145}, {165, 166, 0},
	{167, 168, 0}, {169, 170, 0}, {171, 172, 0}, {173, 174, 0}, {175, 176, 0}, {177, 178, 0}, {179, 180, 0}, {0, 0, 149},
	{0, 0, 126}, {0, 0, 127}, {0, 0, 93}, {0, 0, 120}, {0, 0, 88}, {181, 182, 0}, {0, 0, 51}, {183, 184, 0},
	{0, 0, 50}, {185, 186, 0}, {0, 0, 61}, {0, 0, 134}, {0, 0, 94}, {187, 188, 0}, {189, 190, 0}, {191, 192, 0},
	{193, 194, 0}, {195, 196, 0}, {197, 198, 0}, {199, 200, 0}, {201, 202, 0}, {0, 0, 147}, {0, 0, 96}, {0, 0, 49},
	{0, 0, 131}, {0, 0, 47}, {0, 0, 40}, {0, 0, 52}, {0, 0, 48}, {0, 0, 152}, {0, 0, 53}, {203, 204, 0},
	{0, 0, 154}, {0, 0, 34}, {0, 0, 144}, {205, 206, 0}, {207, 208, 0}, {209, 210, 0}, {211, 212, 0}, {213, 214, 0},
	{215, 216, 0}, {217, 218, 0}, {219, 220, 0}, {0, 0, 125}, {0, 0, 57}, {0, 0, 38}, {0, 0, 141}, {0, 0, 54},
	{0, 0, 55}, {0, 0, 146}, {0, 0, 143}, {0, 0, 142}, {0, 0, 136}, {221, 222, 0}, {0, 0, 128}, {223, 224, 0},
	{225, 226, 0}, {227, 228, 0}, {229, 230, 0}, {231, 232, 0}, {233, 234, 0}, {0, 0, 140}, {0, 0, 56}, {0, 0, 129},
	{0, 0, 153}, {0, 0, 36}, {0, 0, 64}, {235, 236, 0}, {0, 0, 95}, {0, 0, 62}, {0, 0, 151}, {237, 238, 0},
	{0, 0, 37}, {239, 240, 0}, {241, 242, 0}, {0, 0, 92}, {0, 0, 123}, {0, 0, 124}, {0, 0, 130}, {0, 0, 137},
	{0, 0, 148}, {0, 0, 150}, {243, 244, 0}, {0, 0, 155}, {0, 0, 156},
};

// Parallel to kFontSpacing: the constructor pairs the two tables by font number, so a new font
// needs an entry in both.
const uint16 kFontFiles[Text::kNumFonts] = {60150, 60520, 60521};
const uint32 kFontSpacing[Text::kNumFonts] = {0, 0, 1};
const uint32 kFontHeader = 128; // one width byte for each of the codes 32-159
// A text compact's id plus this gives the item slot of its sprite. makeTextCompact and the
// destructor both build the slot this way and must agree.
const uint32 kFirstTextSlotId = 251;

// Texts the shipped data has wrong, by language.
struct PatchedText {
	uint32 textNr;
	const char *text;
};
// Rows are grouped by language and kPatchRows refers to them by position, so inserting a row means
// adjusting that table. Text numbers repeat between languages (28724 is in twice), which is why a
// search must stay inside one language's rows.
const PatchedText kPatchedTexts[] = {
	{28724, "Testo e Parlato"},
	{28707, "Solo Testo"},
	{28693, "Solo Parlato"},
	{28724, "Text och tal"},
	{28707, "Endast text"},
	{28693, "Endast tal"},
	{28686, "Musikvolym"},
	{4336, "Wir befinden uns EINHUNDERTZWANZIG METER #ber dem ERBODEN!"},
};
// First row and row count of each language (English GB, German, French, English US,
// Swedish, Italian, Portuguese, Spanish).
const uint16 kPatchRows[8][2] = {{0, 0}, {7, 1}, {0, 0}, {0, 0}, {3, 4}, {0, 3}, {0, 0}, {0, 0}};

// Glyphs font 1 gets at start: entry, width, the high bytes of the 12 colour and mask rows,
// and which versions take it (0 all, 1 below 304, 2 from 304 on).
struct GlyphPatch {
	// The entry is the character code minus 32: the '#' that opens "#ber" in the German row above
	// is code 35, hence entry 3.
	uint8 entry, width;
	uint8 colour[12], mask[12];
	uint8 versions;
};
const GlyphPatch kGlyphPatches[] = {
	{3, 5, {0x00, 0x00, 0x48, 0x00, 0x48, 0x48, 0x48, 0x48, 0x38, 0x00, 0x00, 0x00},
	 {0x00, 0x48, 0xFC, 0x48, 0xFC, 0xFC, 0xFC, 0xFC, 0x7C, 0x38, 0x00, 0x00}, 0},
	{8, 5, {0x00, 0x00, 0x20, 0x50, 0x50, 0x48, 0x48, 0x48, 0x50, 0x00, 0x00, 0x00},
	 {0x00, 0x20, 0x70, 0xF8, 0xF8, 0xFC, 0xFC, 0xFC, 0xF8, 0x70, 0x00, 0x00}, 0},
	{9, 5, {0x00, 0x00, 0x48, 0x00, 0x30, 0x48, 0x48, 0x48, 0x30, 0x00, 0x00, 0x00},
	 {0x00, 0x48, 0xFC, 0x78, 0x78, 0xFC, 0xFC, 0xFC, 0x78, 0x30, 0x00, 0x00}, 0},
	{93, 5, {0x00, 0x48, 0x00, 0x48, 0x48, 0x48, 0x48, 0x48, 0x30, 0x00, 0x00, 0x00},
	 {0x48, 0xFC, 0x48, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0x78, 0x30, 0x00, 0x00}, 0},
	{74, 5, {0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x08, 0x08, 0x08, 0x48, 0x30, 0x00},
	 {0x00, 0x00, 0x08, 0x1C, 0x08, 0x1C, 0x1C, 0x1C, 0x5C, 0xFC, 0x78, 0x30}, 0},
	{17, 6, {0x00, 0x00, 0x00, 0x10, 0x70, 0x10, 0x10, 0x10, 0x7C, 0x00, 0x00, 0x00},
	 {0x00, 0x00, 0x10, 0x78, 0xF8, 0x78, 0x38, 0x7C, 0xFE, 0x7C, 0x00, 0x00}, 0},
	{11, 5, {0x00, 0x10, 0x20, 0x00, 0x30, 0x48, 0x78, 0x40, 0x30, 0x00, 0x00, 0x00},
	 {0x10, 0x38, 0x70, 0x70, 0x78, 0xFC, 0xFC, 0xF8, 0x78, 0x30, 0x00, 0x00}, 0},
	{61, 5, {0x00, 0x20, 0x10, 0x00, 0x30, 0x48, 0x78, 0x40, 0x30, 0x00, 0x00, 0x00},
	 {0x20, 0x70, 0x38, 0x38, 0x78, 0xFC, 0xFC, 0xF8, 0x78, 0x30, 0x00, 0x00}, 0},
	{29, 5, {0x00, 0x10, 0x28, 0x00, 0x30, 0x48, 0x78, 0x40, 0x30, 0x00, 0x00, 0x00},
	 {0x10, 0x38, 0x7C, 0x78, 0x78, 0xFC, 0xFC, 0xF8, 0x78, 0x30, 0x00, 0x00}, 0},
	{32, 5, {0x00, 0x10, 0x28, 0x00, 0x30, 0x48, 0x48, 0x48, 0x30, 0x00, 0x00, 0x00},
	 {0x10, 0x38, 0x7C, 0x38, 0x78, 0xFC, 0xFC, 0xFC, 0x78, 0x30, 0x00, 0x00}, 0},
	{30, 5, {0x00, 0x10, 0x28, 0x00, 0x48, 0x48, 0x48, 0x48, 0x38, 0x00, 0x00, 0x00},
	 {0x10, 0x38, 0x7C, 0x78, 0xFC, 0xFC, 0xFC, 0xFC, 0x7C, 0x38, 0x00, 0x00}, 0},
	{10, 5, {0x00, 0x00, 0x28, 0x00, 0x30, 0x08, 0x38, 0x48, 0x38, 0x00, 0x00, 0x00},
	 {0x00, 0x28, 0x7C, 0x38, 0x78, 0x3C, 0x7C, 0xFC, 0x7C, 0x38, 0x00, 0x00}, 1},
	{94, 5, {0x00, 0x48, 0x00, 0x30, 0x48, 0x48, 0x78, 0x48, 0x48, 0x00, 0x00, 0x00},
	 {0x48, 0xFC, 0x78, 0x78, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0x48, 0x00, 0x00}, 2},
	{95, 5, {0x00, 0x48, 0x00, 0x30, 0x48, 0x48, 0x48, 0x48, 0x30, 0x00, 0x00, 0x00},
	 {0x48, 0xFC, 0x78, 0x78, 0xFC, 0xFC, 0xFC, 0xFC, 0x78, 0x30, 0x00, 0x00}, 2},
	{96, 5, {0x00, 0x00, 0x08, 0x10, 0x20, 0x40, 0x20, 0x10, 0x08, 0x00, 0x00, 0x00},
	 {0x00, 0x08, 0x1C, 0x38, 0x70, 0xE0, 0x70, 0x38, 0x1C, 0x08, 0x00, 0x00}, 2},
	{97, 5, {0x00, 0x00, 0x40, 0x20, 0x10, 0x08, 0x10, 0x20, 0x40, 0x00, 0x00, 0x00},
	 {0x00, 0x40, 0xE0, 0x70, 0x38, 0x1C, 0x38, 0x70, 0xE0, 0x40, 0x00, 0x00}, 2},
	{98, 5, {0x00, 0x00, 0x00, 0x08, 0x10, 0x10, 0x20, 0x20, 0x40, 0x00, 0x00, 0x00},
	 {0x00, 0x00, 0x08, 0x1C, 0x38, 0x38, 0x70, 0x70, 0xE0, 0x40, 0x00, 0x00}, 2},
};

// Writes byte by byte, so neither the host's byte order nor the alignment of the sprite buffer
// matters.
void writeLE16(byte *p, uint16 v) {
	p[0] = (byte)v;
	p[1] = (byte)(v >> 8);
}

// Overwrites the phrase with its fixed form and ends the text after it.
void fixPhrase(char *text, const char *wrong, const char *right) {
	// Works in place on the first match. The fixed form must not be longer than the wrong one, or
	// the copy could pass the end of the buffer; both present pairs have equal lengths.
	char *at = strstr(text, wrong);
	if (at) {
		const size_t len = strlen(right);
		memcpy(at, right, len);
		at[len] = 0;
	}
}

} // End of anonymous namespace

// Chooses the decoding tree by game version, loads the fonts and leaves font 0 selected. The
// selection comes last because selectFont copies pointers and sizes out of the font records, which
// must be final by then.
Text::Text(Disk *disk, SkyCompact *compact)
    : _letterCount(0), _skyDisk(disk), _skyCompact(compact), _tree(nullptr), _treeSize(0), _fontNumber(0),
      _fontData(nullptr), _fontSize(0), _charHeight(kCharHeight), _charSpacing(0), _pointerOffsetX(0),
      _pointerOffsetY(0), _warnedNoTree(false) {
	// Cleared records mean "no font": selectFont tests for the null data pointer, and the
	// destructor can free records that were never loaded.
	memset(_fonts, 0, sizeof(_fonts));
	memset(_textBuffer, 0, sizeof(_textBuffer));
	memset(_layoutBuffer, 0, sizeof(_layoutBuffer));

	switch (SkyEngine::_systemVars.gameVersion) {
	case 109:
	case 267:
	case 288:
	case 303:
	case 331:
	case 348:
	case 365:
	case 368:
		// Only the freeware release's tree could be built; the others' texts stay blank.
		break;
	case 372:
		_tree = kTree372;
		_treeSize = ARRAYSIZE(kTree372);
		break;
	default:
		error("Unknown game version %d", (int)SkyEngine::_systemVars.gameVersion);
	}

	loadFont(0, kFontFiles[0], kFontSpacing[0]);
	if (!SkyEngine::isDemoVersion()) {
		loadFont(1, kFontFiles[1], kFontSpacing[1]);
		loadFont(2, kFontFiles[2], kFontSpacing[2]);
		// Needs font 1 loaded, since it edits the file's bytes in memory.
		patchFont1();
	}
	selectFont(0);
}

// Releases the sprites left in the eleven text slots, then the font files. The compact ids must be
// consecutive for this loop and for the search in makeTextCompact.
Text::~Text() {
	for (uint32 id = kCptText1; id <= kCptText11; id++)
		SkyEngine::freeItem(id + kFirstTextSlotId);
	for (uint32 i = 0; i < kNumFonts; i++)
		free(_fonts[i].data);
}

void Text::loadFont(uint32 fontNr, uint16 fileNr, uint32 spacing) {
	FontRecord &f = _fonts[fontNr];
	f.data = _skyDisk->loadFile(fileNr);
	f.size = f.data ? _skyDisk->lastLoadSize() : 0;
	// charWidth reads the width table without looking at the file size, so a file too short for
	// all 128 widths is dropped here and counts as missing. Glyph data is checked later, glyph by
	// glyph.
	if (f.data && f.size < kFontHeader) {
		warning("Font file %d is only %d bytes long", fileNr, (int)f.size);
		free(f.data);
		f.data = nullptr;
		f.size = 0;
	}
	// Set even when the file is missing, because selectFont takes height and spacing from the
	// requested font although the data may come from font 0.
	f.charHeight = kCharHeight;
	f.charSpacing = spacing;
}

// Replaces one glyph and its width. A row takes four bytes, two of colour bits and two of mask
// bits, so with twelve rows entry 3 starts at 128 + 3 * 48 = 272.
void Text::patchChar(byte *font, uint32 fontSize, uint32 entry, uint8 width, const uint8 *colour, const uint8 *mask) {
	const uint32 start = kFontHeader + entry * kCharHeight * 4;
	// A glyph that would not fit the file is skipped before its width is touched, so width table
	// and glyph data stay in step.
	if (start + kCharHeight * 4 > fontSize)
		return;
	font[entry] = width;
	byte *row = font + start;
	for (uint32 i = 0; i < kCharHeight; i++, row += 4) {
		row[0] = colour[i];
		// The patches supply just the high byte of each row; clearing the low one removes whatever
		// the old glyph had in columns 8 to 15.
		row[1] = 0;
		row[2] = mask[i];
		row[3] = 0;
	}
}

void Text::patchFont1() {
	FontRecord &f = _fonts[1];
	if (!f.data)
		return;
	const uint32 version = SkyEngine::_systemVars.gameVersion;
	// Version 288 has its widths adjusted: the 127 entries after the space shrink by one and the
	// space grows by one. This must come before the patches below, whose widths are already final.
	if (version == 288) {
		for (uint32 i = 1; i < kFontHeader; i++)
			f.data[i]--;
		f.data[0]++;
	}
	for (const GlyphPatch &g : kGlyphPatches) {
		// A patch marked 0 passes both tests; 1 and 2 split the versions at 304, so that a given
		// version takes one of the two groups.
		if ((g.versions == 1 && version >= 304) || (g.versions == 2 && version < 304))
			continue;
		patchChar(f.data, f.size, g.entry, g.width, g.colour, g.mask);
	}
}

// Measuring, layout and drawing all use the font selected here, so a caller that switches fonts
// must switch back. An unknown number is fatal.
void Text::selectFont(uint32 fontNr) {
	if (fontNr >= kNumFonts)
		error("Tried to set invalid font (%d)", (int)fontNr);
	_fontNumber = fontNr;
	_fontData = _fonts[fontNr].data;
	_fontSize = _fonts[fontNr].size;
	_charHeight = (uint8)_fonts[fontNr].charHeight;
	_charSpacing = _fonts[fontNr].charSpacing;
	// Only data and size are replaced; number, height and spacing stay those of the requested
	// font.
	if (!_fontData) {
		// The demos have font 0 only; the others fall back to it.
		_fontData = _fonts[0].data;
		_fontSize = _fonts[0].size;
	}
}

// Fills the text buffer and returns true when the language has a replacement for this text. It
// runs before the tree is looked at, so replacements appear even in versions whose other texts
// stay blank.
bool Text::languageFix(uint16 textNum) {
	const uint16 language = SkyEngine::_systemVars.language;
	if (language >= 8)
		return false;
	// First row and count give a half-open range: language 4 has {3, 4} and searches rows 3 to 6,
	// while a count of 0 searches nothing.
	for (uint16 r = kPatchRows[language][0]; r < kPatchRows[language][0] + kPatchRows[language][1]; r++) {
		if (kPatchedTexts[r].textNr == textNum) {
			strncpy(_textBuffer, kPatchedTexts[r].text, kTextBufferSize - 1);
			// strncpy adds no terminator when the source fills the space.
			_textBuffer[kTextBufferSize - 1] = 0;
			return true;
		}
	}
	return false;
}

// Leaves the text in _textBuffer. The buffer is emptied first, so each early return below yields
// an empty string and not the previous text.
void Text::decodeText(uint16 textNum) {
	_textBuffer[0] = 0;
	if (languageFix(textNum))
		return;
	if (!_tree) {
		if (!_warnedNoTree)
			warning("No text decoding tree for game version %d; texts stay blank",
			        (int)SkyEngine::_systemVars.gameVersion);
		_warnedNoTree = true;
		return;
	}

	// The number packs three fields: section in the top 4 bits, block in the next 7, index in the
	// low 5. Text 4336 is section 1, block 7, index 16.
	const uint32 section = textNum >> 12;
	const uint32 slot = kFirstSectionSlot + section;
	// A section is loaded on first use and then found in its slot by later texts.
	if (!SkyEngine::fetchItem(slot)) {
		debug(5, "Loading Text item(s) for Section %d", (int)(section >> 2));
		// Each language has eight consecutive files, one per section: language 1, section 1 is the
		// first text file plus 9.
		const uint16 fileNr = (uint16)(kFileFirstText + 8 * SkyEngine::_systemVars.language + section);
		byte *data = _skyDisk->loadFile(fileNr);
		if (!data) {
			warning("Text file %d is missing", fileNr);
			return;
		}
		SkyEngine::setItem(slot, data, _skyDisk->lastLoadSize());
	}
	const byte *data = (const byte *)SkyEngine::fetchItem(slot);
	Common::ByteReader r(data, SkyEngine::fetchItemSize(slot));

	// The section starts with two offsets, to the size table and to the bit stream. The block
	// lengths follow from byte 4, and the size table has 32 one-byte entries per block.
	const uint32 sizeTable = r.u16le();
	const uint32 bitStream = r.u16le();
	const uint32 block = (textNum >> 5) & 127;
	const uint32 index = textNum & 31;
	// The block lengths fill the room before the size table.
	const uint32 numLengths = sizeTable >= 4 ? (sizeTable - 4) / 2 : 0;
	const uint32 sizeEntry = sizeTable + block * 32 + index;
	// The block may equal the number of lengths, because only the lengths of the blocks before it
	// are added up: block 7 reads seven of them.
	if (r.failed() || block > numLengths || sizeEntry >= bitStream || bitStream > r.size()) {
		warning("Text %d is not in text section %d", textNum, (int)section);
		return;
	}

	// The position counts pairs of bits from the start of the bit stream: first whole blocks, then
	// the texts before this one in its block.
	uint32 pos = 0;
	r.seek(4);
	for (uint32 b = 0; b < block; b++)
		pos += r.u16le();
	r.seek(sizeTable + block * 32);
	for (uint32 i = 0; i < index; i++) {
		const uint8 size = r.u8();
		// Sizes above 127 are stored in steps of eight with the top bit set: 0x05 means 5 pairs,
		// 0x85 means 5 * 8 = 40.
		pos += (size & 0x80) ? (size & 0x7F) << 3 : size;
	}

	uint32 offset = bitStream + (pos >> 2);
	// Turns the pair within the byte into a count of unread bits, high bits first. Position 13 is
	// byte 3, pair 1: ((1 ^ 3) + 1) * 2 = 6, so the first bit read is bit 5.
	uint32 bitCounter = (((pos & 3) ^ 3) + 1) << 1;
	const uint32 end = r.size();
	if (offset >= end) {
		warning("Text %d lies past the end of its section", textNum);
		return;
	}

	uint32 len = 0;
	for (;;) {
		uint32 node = 0;
		bool ran = false;
		// Each character starts again at the root. No node has the root as a child, so 0 can stand
		// for "no child".
		while (_tree[node].lChild || _tree[node].rChild) {
			// The counter is lowered before the bit is read. At 0 the byte is used up, and reading
			// goes on at bit 7 of the next one.
			if (bitCounter == 0) {
				offset++;
				bitCounter = 7;
			} else {
				bitCounter--;
			}
			// Checked for every bit, since damaged data may never reach the code that ends a text.
			if (offset >= end) {
				ran = true;
				break;
			}
			node = ((data[offset] >> bitCounter) & 1) ? _tree[node].rChild : _tree[node].lChild;
			if (node >= _treeSize) {
				ran = true;
				break;
			}
		}
		// Running out of data acts like the end code: the characters decoded so far are kept and
		// terminated.
		const char c = ran ? 0 : (char)_tree[node].value;
		if (ran)
			warning("Text %d runs past the end of its data", textNum);
		_textBuffer[len++] = c;
		if (!c)
			break;
		// Keeps the last byte for the terminator; a longer text is cut here.
		if (len == kTextBufferSize - 1) {
			_textBuffer[len] = 0;
			break;
		}
	}
}

// Codes outside 32-159, or a missing font, give width 0, so such characters take up no more than
// the letter spacing.
uint32 Text::charWidth(uint8 c) const {
	if (!_fontData || c < 32 || c - 32u >= kFontHeader)
		return 0;
	return _fontData[c - 32];
}

// Stops at the first code below 32, so it measures one line. The spacing is also counted after the
// last character, as in the layout of renderText.
uint32 Text::measureText(const char *text) const {
	uint32 width = 0;
	for (const uint8 *p = (const uint8 *)text; *p > 31; p++)
		width += charWidth((_fontNumber == 1 && (*p & 0x80)) ? ' ' : *p) + _charSpacing;
	return width;
}

// Room for the tallest sprite renderText can make at this width; a caller that passes its own
// buffer needs this much.
uint32 Text::maxSpriteSize(uint16 width) {
	return kDataFileHeaderSize + (uint32)width * kMaxLines * kCharHeight + 4;
}

// Must match the size worked out in renderText: header, pixels and four extra bytes. The header
// has to be filled in already.
uint32 Text::spriteSize(const byte *sprite) {
	return kDataFileHeaderSize + (uint32)READ_LE_UINT16(sprite + kHeaderWidth) * READ_LE_UINT16(sprite + kHeaderHeight) +
	       4;
}

RenderedText Text::renderText(uint16 textNum, byte *dest, bool centre, uint16 width, uint8 colour) {
	decodeText(textNum);
	return renderText(_textBuffer, dest, centre, width, colour);
}

// Works in two passes: the first breaks the text into lines and records their widths, the second
// draws them. With no dest a buffer is allocated and handed back in textData. The sprite's height
// depends on the line count, so nothing can be allocated before the first pass ends.
RenderedText Text::renderText(const char *text, byte *dest, bool centre, uint16 width, uint8 colour) {
	// The layout writes line feeds into its own copy.
	char *buf = _layoutBuffer;
	strncpy(buf, text ? text : "", kTextBufferSize - 1);
	buf[kTextBufferSize - 1] = 0;

	// The count starts at two and rises with each character read by the layout loop, so a word
	// read again after a line break counts again.
	_letterCount = 2;
	// Has to happen before the layout: a line can break at a space but not at a hyphen, and these
	// long words would otherwise offer no break.
	fixPhrase(buf, "MUND-BEATMUNG!", "MUND BEATMUNG!");
	fixPhrase(buf, "MANIFESTACION-ARTISTICA.", "MANIFESTACION ARTISTICA.");

	uint32 lineWidths[kMaxLines + 1];
	uint32 numLines = 0;
	uint32 lineWidth = 0;
	uint32 widthAtSpace = 0;
	char *breakPoint = nullptr;
	char *cur = buf;
	for (;;) {
		uint8 c = (uint8)*cur++;
		if (c <= 31)
			break;
		_letterCount++;
		// With font 1, codes from 128 up count as spaces in the layout: they take the space's
		// width and a line may break at them.
		if (_fontNumber == 1 && (c & 0x80))
			c = ' ';
		if (c == ' ') {
			// Points just past the space. The width is taken before the space is added, so a space
			// at the line's end does not shift centred text.
			breakPoint = cur;
			widthAtSpace = lineWidth;
		}
		lineWidth = (uint16)(lineWidth + charWidth(c) + _charSpacing);
		// Reaching the full width already breaks the line: at width 128 a line may hold 127 pixels
		// at most.
		if (lineWidth >= width) {
			// A single word as wide as the line cannot be split and is fatal.
			if (!breakPoint)
				error("line width exceeded!");
			// The space becomes a line feed, and reading resumes after it, so the word that did
			// not fit is measured again on the new line.
			breakPoint[-1] = 10;
			// Lines beyond the limit are still counted, for the error below, but not stored, which
			// keeps the array within bounds.
			if (numLines < kMaxLines)
				lineWidths[numLines] = widthAtSpace;
			numLines++;
			lineWidth = 0;
			cur = breakPoint;
			breakPoint = nullptr;
		}
	}
	if (numLines < kMaxLines)
		lineWidths[numLines] = lineWidth;
	numLines++;
	// Checked before anything is written, so a buffer of maxSpriteSize bytes is large enough.
	if (numLines > kMaxLines)
		error("Maximum no. of lines exceeded!");

	const uint32 height = numLines * _charHeight;
	const uint32 pixels = (uint32)width * height;
	const uint32 size = kDataFileHeaderSize + pixels + 4;
	if (!dest)
		dest = (byte *)malloc(size);
	// Pixels no glyph touches, and header fields not set below, stay 0.
	memset(dest, 0, size);
	writeLE16(dest + kHeaderWidth, width);
	writeLE16(dest + kHeaderHeight, (uint16)height);
	writeLE16(dest + kHeaderFrameSize, (uint16)pixels);

	byte *pixelArea = dest + kDataFileHeaderSize;
	const char *p = buf;
	for (uint32 line = 0; line < numLines; line++) {
		byte *row = pixelArea + line * _charHeight * width;
		// Half of the unused width goes to the left: a line of 100 in a sprite of 128 starts at
		// 14.
		uint32 x = centre && lineWidths[line] < width ? (width - lineWidths[line]) / 2 : 0;
		uint8 c;
		while ((c = (uint8)*p++) > 31) {
			drawGlyph(row, width, _charHeight, x, c, colour);
			x += charWidth(c) + _charSpacing;
		}
		// A line feed (10) goes on to the next line; the terminator ends the drawing, so reading
		// never passes it.
		if (c <= 9)
			break;
	}

	RenderedText result;
	result.textData = dest;
	// This is the width of the last line, not of the widest; fnPointerText positions the text with
	// it.
	result.textWidth = lineWidths[numLines - 1];
	result.compactNum = 0;
	return result;
}

// Draws one glyph, clipped to the sprite's right edge and the rows left. Pixels outside the mask
// are left alone, so neighbouring glyphs can overlap.
void Text::drawGlyph(byte *dest, uint32 pitch, uint32 rowsLeft, uint32 x, uint8 c, uint8 colour) const {
	const uint32 w = charWidth(c);
	const uint32 start = kFontHeader + (uint32)(c - 32) * _charHeight * 4;
	// Glyphs that the font file does not fully contain are not drawn.
	if (!_fontData || start + (uint32)_charHeight * 4 > _fontSize)
		return;
	const byte *glyph = _fontData + start;
	// One column more than the advance: width 5 without spacing draws 6 columns and moves on by 5,
	// so the last column shares its place with the next glyph's first. With spacing 1 it draws 5
	// and moves on by 6.
	const int32 columns = (int32)w - (int32)_charSpacing + 1;
	for (uint32 y = 0; y < _charHeight && y < rowsLeft; y++, glyph += 4) {
		// Read big-endian, so that the top bit is the leftmost column.
		const uint16 colourBits = READ_BE_UINT16(glyph);
		const uint16 maskBits = READ_BE_UINT16(glyph + 2);
		byte *out = dest + y * pitch;
		for (int32 col = 0; col < columns && col < 16; col++) {
			// Without this, a glyph at the right edge would continue at the start of the next
			// pixel row.
			if (x + col >= pitch)
				break;
			const uint16 bit = (uint16)(0x8000 >> col);
			// The mask decides whether a pixel is drawn at all; the colour bit then picks the text
			// colour or 240, the value recolourText leaves alone.
			if (maskBits & bit)
				out[x + col] = (colourBits & bit) ? colour : 240;
		}
	}
}

// Renders a text and attaches it to the first free text compact. The coordinates are not set here;
// the callers do that from compactNum.
RenderedText Text::makeTextCompact(uint16 textNum, uint16 width, uint8 logicNum, uint8 colour, bool centre) {
	RenderedText text = renderText(textNum, nullptr, centre, width, colour);

	uint16 id = kCptText1;
	Compact *cpt = _skyCompact->fetchCpt(id);
	// A status of 0 marks a free compact. Missing ones are skipped, and having none left after the
	// eleventh is fatal.
	while (!cpt || cpt->status) {
		if (id == kCptText11)
			error("Text: all eleven text compacts are in use");
		cpt = _skyCompact->fetchCpt(++id);
	}
	// The flag holds the item slot of the sprite, the same slot the destructor frees.
	cpt->flag = (uint16)(id + kFirstTextSlotId);
	SkyEngine::setItem(cpt->flag, text.textData, spriteSize(text.textData));
	cpt->logic = logicNum;
	// The non-zero status also reserves the compact against the next search.
	cpt->status = kStatusLogic | kStatusRecreate | kStatusForeground;
	cpt->screen = (uint16)Logic::_scriptVariables[kVarScreen];
	text.compactNum = id;
	return text;
}

// Shows a text as its module compact describes: word 1 is the width, 2 the logic mode, 3 and 4 the
// position. The new compact's id goes back to the script in the result variable.
void Text::fnTextModule(uint32 textInfoId, uint32 textNo) {
	selectFont(1);
	const uint16 *module = (const uint16 *)_skyCompact->fetchCpt((uint16)textInfoId);
	if (!module)
		error("fnTextModule: text module compact %d does not exist", (int)textInfoId);
	RenderedText text = makeTextCompact((uint16)textNo, _skyCompact->word(module, 1), (uint8)_skyCompact->word(module, 2),
	                                    209, false);
	Logic::_scriptVariables[kVarResult] = text.compactNum;
	Compact *textCpt = _skyCompact->fetchCpt(text.compactNum);
	textCpt->xCoord = _skyCompact->word(module, 3);
	textCpt->yCoord = _skyCompact->word(module, 4);
	// fnPointerText draws with whatever font is selected, so font 0 has to be restored.
	selectFont(0);
}

// Makes the text for the object under the pointer and stores its compact's id in the cursor
// variable. The offsets are kept in members, from where placeAtPointer reads them.
void Text::fnPointerText(uint32 pointedId, uint16 mouseX, uint16 mouseY) {
	Compact *pointed = _skyCompact->fetchCpt((uint16)pointedId);
	if (!pointed)
		error("fnPointerText: compact %d does not exist", (int)pointedId);
	RenderedText text = makeTextCompact(pointed->cursorText, 128, 8, 242, false);
	Logic::_scriptVariables[kVarCursorId] = text.compactNum;
	if (Logic::_scriptVariables[kVarMenu]) {
		_pointerOffsetY = 134;
		_pointerOffsetX = 152;
	} else {
		_pointerOffsetY = 126;
		_pointerOffsetX = 141;
	}
	// Replaces the x offset chosen above, so it must come after it. The last line then ends at
	// mouseX + 120 whatever its width: at 200 with width 60 the text starts at 260.
	if (mouseX > 149)
		_pointerOffsetX = 120 - (int32)text.textWidth;
	placeAtPointer(_skyCompact->fetchCpt(text.compactNum), mouseX, mouseY);
}

void Text::placeAtPointer(Compact *textCpt, uint16 mouseX, uint16 mouseY) {
	textCpt->xCoord = (uint16)(mouseX + _pointerOffsetX);
	textCpt->yCoord = (uint16)(mouseY + _pointerOffsetY);
	// Text that would start above the top of the game screen is moved down to its first row.
	if (textCpt->yCoord <= kTopLeftY - 1)
		textCpt->yCoord = kTopLeftY;
}

// Changes the letters of a finished sprite without laying it out again. Pixels of 240 and below
// stay, so a text drawn in a colour such as 209 is not affected.
void Text::recolourText(byte *sprite, uint32 size, uint8 colour) {
	if (!sprite || size < kDataFileHeaderSize)
		return;
	const uint32 pixels = (uint32)READ_LE_UINT16(sprite + kHeaderWidth) * READ_LE_UINT16(sprite + kHeaderHeight);
	// The smaller of the header's pixel count and the room in the buffer, so a wrong header cannot
	// lead past the end.
	const uint32 count = pixels < size - kDataFileHeaderSize ? pixels : size - kDataFileHeaderSize;
	byte *p = sprite + kDataFileHeaderSize;
	for (uint32 i = 0; i < count; i++)
		if (p[i] > 240)
			p[i] = colour;
}

} // End of namespace Sky
