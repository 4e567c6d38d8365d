// The main panel's drawing and bookkeeping: the status line, the verb buttons and the
// inventory strip.
#include "saga/interface.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/script.h"

#include <cstring>

namespace Saga {

// Draws the status line, verb buttons and inventory strip into the back buffer and keeps the state
// behind them. setStatusText stores a text and draws it at once, while setVerbButtonState and the
// inventory's add, remove and scroll call redraw. The inventory is an array packed from index 0,
// with _inventoryUsed entries in use; whatever changes its length calls inventoryRecalc to reset
// the scroll position and its limit. Drawing, scrolling and hit testing then work from
// _inventoryFirst. A save holds just the count and the ids, so loading works out the scroll state
// anew.
void Interface::drawStatusLine() {
	if (_mode == kModeChapterSelection)
		return;
	const DisplayLayout &layout = _vm->getDisplayInfo();
	Surface &backBuffer = _vm->_screen->backBuffer();
	const Common::Rect rect((int16)layout.statusXOffset, (int16)layout.statusYOffset,
	                        (int16)(layout.statusXOffset + layout.logicalWidth),
	                        (int16)(layout.statusYOffset + layout.statusHeight));
	backBuffer.fillRect(rect, layout.statusBGColor);

	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(0);
	const int width = font->getStringWidth(fontId, _statusLine, 0, kFontNormal);
	font->drawText(fontId, &backBuffer, _statusLine,
	               Common::Point((int16)(layout.statusXOffset + (layout.statusWidth - width) / 2),
	                             (int16)(layout.statusYOffset + layout.statusTextY)),
	               _statusLineColor == -1 ? layout.statusTextColor : _statusLineColor, 0, kFontNormal);

	if (_saveReminder > 0) {
		const Common::Rect reminder((int16)layout.saveReminderXOffset, (int16)layout.saveReminderYOffset,
		                            (int16)(layout.saveReminderXOffset + layout.saveReminderWidth),
		                            (int16)(layout.saveReminderYOffset + layout.saveReminderHeight));
		// Value 1 picks the first sprite and a higher one the second; 0 or less draws none.
		const int sprite = _saveReminder == 1 ? layout.saveReminderFirstSpriteNumber
		                                      : layout.saveReminderSecondSpriteNumber;
		_vm->_sprite->draw(&backBuffer, _vm->getDisplayClip(), _vm->_sprite->_saveReminderSprites, sprite, reminder,
		                   256);
	}
}

void Interface::setStatusText(const char *text, int color) {
	if (!text)
		text = "";
	// While either flag is set the call changes nothing: the stored text and colour stay as they
	// were, and so does the screen.
	if (_vm->_render->getFlags() & (kRenderPlacard | kRenderMapPanel))
		return;
	// Game strings can be longer than the line holds.
	if (strlen(text) >= kStatusLineMax)
		warning("Interface::setStatusText: text of %u bytes cut to %d", (unsigned)strlen(text), kStatusLineMax - 1);
	strncpy(_statusLine, text, kStatusLineMax - 1);
	// strncpy writes no terminator when the text fills the space it was given.
	_statusLine[kStatusLineMax - 1] = 0;
	_statusLineColor = color;
	drawStatusLine();
}

void Interface::openStatusInput() {
	_statusInputOpen = true;
	_statusInputLength = 0;
	_statusInputText[0] = 0;
	setStatusText(_statusInputText, -1);
}

// A number outside the table ends in error(), but a slot inside it may be null, which
// setVerbButtonState checks for.
UiButton *Interface::verbButton(int verb) const {
	if (verb < 0 || verb >= kVerbButtonsMax)
		error("Interface::getPanelButtonByVerbType wrong verb");
	return _verbButtons[verb];
}

// _panelVerb decides the sprite, while the button's state or _rightVerb decides the caption
// colour, so the two can change independently. Both verb numbers must be valid indexes, as
// verbButton stops on others.
void Interface::drawVerbButton(UiButton *button) {
	Script *script = _vm->_script;
	UiButton *rightButton = verbButton(script->_rightVerb);
	UiButton *panelButton = verbButton(script->_panelVerb);
	Surface &backBuffer = _vm->_screen->backBuffer();
	const int sprite = button == panelButton ? button->pressedSprite : button->idleSprite;
	_vm->_sprite->draw(&backBuffer, _vm->getDisplayClip(), _mainPanel.sprites, sprite,
	                   Common::Point((int16)(_mainPanel.x + button->left), (int16)(_mainPanel.y + button->top)), 256);
	const int color = (button->state || button == rightButton) ? _vm->KnownColor2ColorId(6)
	                                                           : _vm->KnownColor2ColorId(4);
	drawVerbCaption(button, color, _vm->KnownColor2ColorId(5));
}

void Interface::drawVerbCaption(UiButton *button, int color, int shadowColor) {
	const char *text;
	if (_vm->isITE()) {
		// Indexed by button code. Text id 0 is a real entry (code 3), so -1 marks a code without a
		// caption, which gives an empty string.
		static const int kIteVerbTexts[9] = { -1, 2, 1, 0, 3, 4, 5, 7, 6 };
		const int textId = button->code >= 0 && button->code < 9 ? kIteVerbTexts[button->code] : -1;
		text = textId < 0 ? "" : _vm->getInterfaceText(textId);
	} else {
		static const int kIhnmVerbStrings[kVerbButtonsMax] = { -1, -1, 2, 1, 5, -1, -1, 7, 4,
		                                                       -1, -1, -1, -1, -1, -1, 3, 6, 8 };
		const int n = button->code >= 0 && button->code < kVerbButtonsMax ? kIhnmVerbStrings[button->code] : -1;
		// The table counts from 0 and the strings are fetched one higher: code 15 gives 3 and so
		// string 4.
		text = n < 0 ? "" : _vm->_script->mainStrings().getString(n + 1);
	}
	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(5);
	Surface &backBuffer = _vm->_screen->backBuffer();
	if (_vm->isITE()) {
		const int width = font->getStringWidth(fontId, text, 0, kFontEffectShadow);
		font->drawText(fontId, &backBuffer, text,
		               Common::Point((int16)(_mainPanel.x + button->left + (button->width - width - 1) / 2 + 1),
		                             (int16)(_mainPanel.y + button->top + 1)),
		               color, shadowColor, kFontEffectShadow);
	} else {
		const int width = font->getStringWidth(fontId, text, 0, kFontNormal);
		font->drawText(fontId, &backBuffer, text,
		               Common::Point((int16)(_mainPanel.x + button->left + (button->width - width) / 2 + 1),
		                             (int16)(_mainPanel.y + button->top + 12)),
		               color, 0, kFontNormal);
	}
}

void Interface::setVerbButtonState(int verb, int state) {
	UiButton *button = verbButton(verb);
	if (!button)
		return;
	// State 2 is a request and is not stored: it becomes 1 if this is the panel's current button,
	// otherwise 0.
	if (state == 2)
		state = _mainPanel.currentButton == button ? 1 : 0;
	button->state = state;
	redraw();
}

void Interface::drawArrowButton(const InterfacePanel &panel, UiButton *button) {
	int sprite = button->idleSprite;
	if (panel.currentButton == button)
		sprite = button->state ? button->pressedSprite : button->hoverSprite;
	_vm->_sprite->draw(&_vm->_screen->backBuffer(), _vm->getDisplayClip(), _vm->_sprite->_mainSprites, sprite,
	                   Common::Point((int16)(panel.x + button->left), (int16)(panel.y + button->top)), 256);
}

void Interface::drawInventoryStrip() {
	if (!_inventoryShown)
		return;
	if (_inventoryFirst != 0 && _inventoryUpButton)
		drawArrowButton(_mainPanel, _inventoryUpButton);
	if (_inventoryFirst != _inventoryLastFirst && _inventoryDownButton)
		drawArrowButton(_mainPanel, _inventoryDownButton);
	Surface &backBuffer = _vm->_screen->backBuffer();
	SpriteList &sprites = _vm->_sprite->_inventorySprites;
	int index = _inventoryFirst;
	for (int i = 0; i < _mainPanel.buttonsCount; i++) {
		const UiButton &box = _mainPanel.buttons[i];
		if (box.kind != kButtonInventory)
			continue;
		const Common::Rect rect = _mainPanel.buttonRect(box);
		backBuffer.fillRect(rect, 11);
		// Boxes past the last item have still been cleared above, which wipes the picture of an
		// item removed or scrolled away.
		if (index < _inventoryUsed) {
			// Ids and sprite numbers come from game data.
			ObjData *obj = _vm->_actor->isObjId(_inventoryItems[index]) ? _vm->_actor->getObj(_inventoryItems[index]) : nullptr;
			if (obj && obj->_spriteListResourceId >= 0 && obj->_spriteListResourceId < sprites.spriteCount)
				_vm->_sprite->draw(&backBuffer, _vm->getDisplayClip(), sprites, obj->_spriteListResourceId, rect, 256);
		}
		index++;
	}
}

// The new object goes to the front and becomes the selection. A full list drops it silently, and
// duplicates are not looked for.
void Interface::inventoryAdd(uint16 objectId) {
	if (_inventoryUsed >= kInventorySize)
		return;
	for (int i = _inventoryUsed; i > 0; i--)
		_inventoryItems[i] = _inventoryItems[i - 1];
	_inventoryItems[0] = objectId;
	_inventoryUsed++;
	_inventorySelected = 0;
	inventoryRecalc(0);
	redraw();
}

void Interface::inventoryRemove(uint16 objectId) {
	const int index = inventoryIndexOf(objectId);
	if (index == -1)
		return;
	for (int i = index; i + 1 < _inventoryUsed; i++)
		_inventoryItems[i] = _inventoryItems[i + 1];
	_inventoryUsed--;
	_inventoryItems[_inventoryUsed] = 0;
	inventoryRecalc(index);
	redraw();
}

void Interface::inventoryClear() {
	for (int i = 0; i < _inventoryUsed; i++)
		_inventoryItems[i] = 0;
	_inventoryUsed = 0;
	inventoryRecalc(0);
}

int Interface::inventoryIndexOf(uint16 objectId) const {
	for (int i = 0; i < _inventoryUsed; i++)
		if (_inventoryItems[i] == objectId)
			return i;
	return -1;
}

// Places pos in the second visible row, or in the first if it belongs to the list's first row.
// With 4 columns and 10 items, pos 9 gives 4 * ((9 - 4) / 4) = 4, and the last start is 4 too; pos
// 2 gives 0. The outer MAX matters for an empty list, whose last start would come out as -4.
void Interface::inventoryRecalc(int pos) {
	const int c = MAX(1, (int)_vm->getDisplayInfo().inventoryColumns);
	pos = _inventoryUsed == 0 ? 0 : CLIP(pos, 0, _inventoryUsed - 1);
	_inventoryFirst = MAX(0, c * ((pos - c) / c));
	_inventoryLastFirst = MAX(0, c * ((_inventoryUsed - 1 - c) / c));
}

void Interface::inventoryScroll(int delta) {
	// A delta of one row either way keeps _inventoryFirst a multiple of the column count, between
	// 0 and _inventoryLastFirst.
	if ((delta < 0 && _inventoryFirst + delta >= 0) || (delta > 0 && _inventoryFirst < _inventoryLastFirst)) {
		_inventoryFirst += delta;
		redraw();
	}
}

// The key is a digit character from '1' up. With _inventoryFirst at 4, '3' means box 2 and item 6;
// if only 6 items are held, that box is empty and the selection becomes -1.
void Interface::inventorySelectBox(int key) {
	_inventorySelectedBox = key - '1';
	_inventorySelected = _inventorySelectedBox + _inventoryFirst;
	if (_inventorySelected >= _inventoryUsed)
		_inventorySelected = -1;
}

uint16 Interface::inventoryObjectAt(const Common::Point &point) const {
	for (int i = 0; i < _mainPanel.buttonsCount; i++) {
		const UiButton &box = _mainPanel.buttons[i];
		// This goes by box.code, while drawInventoryStrip counts boxes in array order, so the
		// codes must run from 0 in that order for click and picture to agree.
		if (box.kind == kButtonInventory && _mainPanel.buttonRect(box).contains(point))
			return inventoryItem(_inventoryFirst + box.code);
	}
	return 0;
}

void Interface::saveInventoryState(Common::WriteStream &out) const {
	out.writeUint16LE((uint16)_inventoryUsed);
	for (int i = 0; i < _inventoryUsed; i++)
		out.writeUint16LE(_inventoryItems[i]);
}

bool Interface::loadInventoryState(Common::ReadStream &in) {
	// Filled first and copied over at the end, so a stream that runs short leaves the present
	// inventory untouched.
	uint16 items[kInventorySize] = {};
	byte word[2];
	if (in.read(word, 2) != 2)
		return false;
	const int count = word[0] | (word[1] << 8);
	for (int i = 0; i < count; i++) {
		if (in.read(word, 2) != 2)
			return false;
		// Items beyond the capacity are dropped but still read, which leaves the stream just after
		// the saved list.
		if (i < kInventorySize)
			items[i] = (uint16)(word[0] | (word[1] << 8));
	}
	memcpy(_inventoryItems, items, sizeof(items));
	_inventoryUsed = MIN<int>(count, kInventorySize);
	inventoryRecalc(0);
	return true;
}

} // End of namespace Saga
