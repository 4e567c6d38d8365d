// Text sprites: the eleven text compacts and the sprites the logic and the mcodes attach to them.
#include "sky/text.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sky/compact.h"
#include "sky/logic.h"
#include "sky/sky.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

const uint32 kFontSpacing[Text::kNumFonts] = {0, 0, 1};

void writeLE16(byte *p, uint16 v) {
	p[0] = (byte)v;
	p[1] = (byte)(v >> 8);
}

} // End of anonymous namespace

Text::Text(Disk *disk, SkyCompact *compact)
    : _letterCount(0), _skyDisk(disk), _skyCompact(compact), _fontNumber(0), _charHeight(kCharHeight), _charSpacing(0),
      _pointerOffsetX(0), _pointerOffsetY(0) {
	selectFont(0);
}

Text::~Text() {
	for (uint32 id = kCptText1; id <= kCptText11; id++)
		SkyEngine::freeItem(id + 251);
}

void Text::selectFont(uint32 fontNr) {
	if (fontNr >= kNumFonts)
		error("Tried to set invalid font (%d)", (int)fontNr);
	_fontNumber = fontNr;
	_charHeight = kCharHeight;
	_charSpacing = kFontSpacing[fontNr];
}

RenderedText Text::renderText(uint16 textNum, byte *dest, bool centre, uint16 width, uint8 colour) {
	(void)textNum;
	(void)centre;
	(void)colour;
	// An empty text: one line, nothing drawn.
	_letterCount = 2;
	const uint32 lines = 1;
	const uint32 pixels = (uint32)width * lines * _charHeight;
	const uint32 size = kDataFileHeaderSize + pixels + 4;
	if (!dest)
		dest = (byte *)calloc(size, 1);
	else
		memset(dest, 0, size);
	writeLE16(dest + kHeaderWidth, width);
	writeLE16(dest + kHeaderHeight, (uint16)(lines * _charHeight));
	writeLE16(dest + kHeaderFrameSize, (uint16)pixels);
	RenderedText result;
	result.textData = dest;
	result.textWidth = 0;
	result.compactNum = 0;
	return result;
}

RenderedText Text::makeTextCompact(uint16 textNum, uint16 width, uint8 logicNum, uint8 colour, bool centre) {
	RenderedText text = renderText(textNum, nullptr, centre, width, colour);
	const uint32 size = kDataFileHeaderSize + (uint32)width * _charHeight + 4;

	uint16 id = kCptText1;
	Compact *cpt = _skyCompact->fetchCpt(id);
	while (!cpt || cpt->status) {
		if (id == kCptText11)
			error("Text: all eleven text compacts are in use");
		cpt = _skyCompact->fetchCpt(++id);
	}
	cpt->flag = (uint16)(id + 251);
	SkyEngine::setItem(cpt->flag, text.textData, size);
	cpt->logic = logicNum;
	cpt->status = kStatusLogic | kStatusRecreate | kStatusForeground;
	cpt->screen = (uint16)Logic::_scriptVariables[kVarScreen];
	text.compactNum = id;
	return text;
}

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
	selectFont(0);
}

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
	if (mouseX > 149)
		_pointerOffsetX = 120 - (int32)text.textWidth;
	placeAtPointer(_skyCompact->fetchCpt(text.compactNum), mouseX, mouseY);
}

void Text::placeAtPointer(Compact *textCpt, uint16 mouseX, uint16 mouseY) {
	textCpt->xCoord = (uint16)(mouseX + _pointerOffsetX);
	textCpt->yCoord = (uint16)(mouseY + _pointerOffsetY);
	if (textCpt->yCoord <= kTopLeftY - 1)
		textCpt->yCoord = kTopLeftY;
}

void Text::recolourText(byte *sprite, uint32 size, uint8 colour) {
	if (!sprite || size < kDataFileHeaderSize)
		return;
	const uint32 pixels = (uint32)READ_LE_UINT16(sprite + kHeaderWidth) * READ_LE_UINT16(sprite + kHeaderHeight);
	const uint32 count = pixels < size - kDataFileHeaderSize ? pixels : size - kDataFileHeaderSize;
	byte *p = sprite + kDataFileHeaderSize;
	for (uint32 i = 0; i < count; i++)
		if (p[i] > 240)
			p[i] = colour;
}

} // End of namespace Sky
