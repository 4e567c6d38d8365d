// The option panel with its settings and save list, and the quit, load and save boxes over
// it; buttons act when released over the button they were pressed on.
#include "saga/interface.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "saga/font.h"
#include "saga/game.h"
#include "saga/gfx.h"
#include "saga/music.h"
#include "saga/saga.h"
#include "saga/sound.h"

#include <cctype>
#include <cstring>

namespace Saga {

namespace {

enum {
	kTextQuitGame = 12,
	kTextContinuePlaying = 17,
	kTextLoad = 18,
	kTextSave = 19,
	kTextReadingSpeed = 21,
	kTextMusic = 22,
	kTextSound = 23,
	kTextCancel = 24,
	kTextQuit = 25,
	kTextOK = 26,
	kTextShowDialog = 50
};

// The CD release shows subtitles on and off in place of the reading speed.
const uint32 kCDEffects = kFeatureCD;

// A rectangle that may be empty or upside down (a slider track of no height).
Common::Rect anyRect(int left, int top, int right, int bottom) {
	Common::Rect r;
	r.left = (int16)left;
	r.top = (int16)top;
	r.right = (int16)right;
	r.bottom = (int16)bottom;
	return r;
}

// Writes to the active configuration domain. The Continue button later calls flushToDisk.
void setSetting(const char *key, int value) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.setInt(key, value, cm.getActiveDomain());
}

} // End of anonymous namespace

int Interface::saveListTotal() const {
	return _vm->saveFilesCount() + (_vm->saveFilesCount() < _vm->saveFilesMaxCount() ? 1 : 0);
}

int Interface::saveListVisible() const {
	return MAX(0, (int)_vm->getDisplayInfo().optionSaveFileVisible);
}

void Interface::enterOptionPanel(int mode) {
	if (mode == kModeOptions) {
		_vm->fillSaveList();
		recalcSaveSlider();
		if (saveListVisible() > 0 && _saveListSelected >= saveListVisible())
			_saveListSelected = saveListVisible() - 1;
	} else if (mode == kModeSave) {
		const UiButton *edit = _saveEdit;
		// The text starts 4 pixels inside the box, so the usable width is smaller than the button.
		_editMaxWidth = edit ? edit->width - 10 : 0;
		_editFocus = true;
		_editLength = (int)strlen(_editText);
		// The cursor counts from 1, so length + 1 puts it behind the last character.
		_editCursor = _editLength + 1;
		// Drops a repeat still running from before, so a held key does not type into the box.
		keyRepeatStop();
	}
}

// Works out the thumb and the track pieces above and below it from _saveListTop. It must run after
// each change of that value or of the list length, since drawing and clicks use the stored
// rectangles.
void Interface::recalcSaveSlider() {
	// IHNM's layout has no slider.
	if (!_optionSaveFileSlider)
		return;
	const UiButton &b = *_optionSaveFileSlider;
	const int S = b.height, V = saveListVisible(), T = saveListTotal();
	const int M = MAX(T, V);
	// The thumb takes the visible share of the track. With S = 100, V = 10 and T = 30 it is 33
	// high; at _saveListTop = 20, the last position, P = 67 * 20 / 20 = 67, so it ends exactly at
	// the bottom. The minimum of 7 leaves one row of fill inside the three-pixel border. When the
	// whole list fits, M equals V and the thumb fills the track.
	const int L = M > 0 ? MAX(7, V * S / M) : S;
	const int P = M - V >= 1 ? (S - L) * _saveListTop / (M - V) : 0;
	const int left = _optionPanel.x + b.left, top = _optionPanel.y + b.top;
	const int right = left + b.width, bottom = top + b.height;
	_sliderTrackAbove = anyRect(left, top + 1, right - 1, top + P);
	_sliderThumb = anyRect(left, top + P, right, top + P + L);
	_sliderTrackBelow = anyRect(left, top + P + L, right - 1, bottom);
}

void Interface::saveListScroll(int delta) {
	const int limit = saveListTotal() - saveListVisible();
	if ((delta < 0 && _saveListTop > 0) || (delta > 0 && _saveListTop < limit)) {
		_saveListTop += delta;
		recalcSaveSlider();
	}
}

// Draws a frame and two inner rings, then the fill. Kind 0 serves buttons and boxes, 1 the slider
// thumb and 2 the edit box. In the field names, lb is the left and bottom side of a ring and rt
// the right and top side.
void Interface::drawBevelBox(const Common::Rect &rect, int kind, bool pressed) {
	struct Colours {
		int frame, corner, r1lb, r1rt, r2lb, r2rt, fill;
	};
	Colours c;
	// Pressing swaps the two sides of both rings, which makes the raised button look sunken. The
	// other kinds change just their fill.
	if (kind == 0)
		c = pressed ? Colours{ 15, 139, 148, 138, 149, 151, 150 } : Colours{ 15, 139, 138, 148, 151, 149, 150 };
	else if (kind == 1)
		c = Colours{ 15, 139, 138, 146, 137, 148, pressed ? 148 : 150 };
	else
		c = Colours{ 150, 150, 148, 138, 149, 151, pressed ? 147 : 12 };
	Surface &s = _vm->_screen->backBuffer();
	const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
	if (r - l < 1 || b - t < 1)
		return;
	// Writes to the surface memory directly, so it has to clip and mark the changed area itself.
	auto pixel = [&](int x, int y, int colour) {
		if (x >= 0 && y >= 0 && x < s.w && y < s.h) {
			*s.getBasePtr(x, y) = (byte)colour;
			s.markChanged(x, y, x + 1, y + 1);
		}
	};
	pixel(l, t, c.corner);
	s.hLine(l + 1, t, r - 1, c.frame);
	s.hLine(l + 1, b - 1, r - 1, c.frame);
	s.vLine(l, t + 1, b - 1, c.frame);
	s.vLine(r - 1, t + 1, b - 1, c.frame);
	s.vLine(l + 1, t + 1, b - 2, c.r1lb);
	s.hLine(l + 1, b - 2, r - 2, c.r1lb);
	s.vLine(r - 2, t + 1, b - 2, c.r1rt);
	s.hLine(l + 2, t + 1, r - 2, c.r1rt);
	pixel(l + 2, t + 2, 150);
	s.vLine(l + 2, t + 3, b - 3, c.r2lb);
	s.hLine(l + 3, b - 3, r - 3, c.r2lb);
	s.vLine(r - 3, t + 2, b - 3, c.r2rt);
	s.hLine(l + 3, t + 2, r - 3, c.r2rt);
	// The fill needs more than three pixels on both sides: a box 20 wide and 10 high gets a fill
	// of 14 by 4, and one 6 wide gets none.
	if (r - 3 > l + 3 && b - 3 > t + 3)
		s.fillRect(Common::Rect((int16)(l + 3), (int16)(t + 3), (int16)(r - 3), (int16)(b - 3)), c.fill);
}

void Interface::drawPanelCaption(const InterfacePanel &panel, const UiButton &button) {
	const bool cdEffects = (_vm->getFeatures() & kCDEffects) != 0;
	// The two captions share one setting, so exactly one is shown: the dialog caption with the CD
	// feature, the reading speed caption without it.
	if ((button.code == kTextReadingSpeed && cdEffects) || (button.code == kTextShowDialog && !cdEffects))
		return;
	const char *text = _vm->getInterfaceText(button.code);
	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(1);
	const int width = font->getStringWidth(fontId, text, 0, kFontEffectShadow);
	int x = panel.x + button.left;
	// A negative left asks for centring but is still added. With an image 200 wide, a text 59 wide
	// and left at -1, the offset is -1 + 140 / 2 + 2 = 71.
	if (button.left < 0)
		x += (panel.imageWidth - width - 1) / 2 + 2;
	font->drawText(fontId, &_vm->_screen->backBuffer(), text,
	               Common::Point((int16)x, (int16)(panel.y + button.top + 1)), _vm->KnownColor2ColorId(4),
	               _vm->KnownColor2ColorId(5), kFontEffectShadow);
}

// Setting buttons show their current value instead of a fixed label, so the text id is worked out
// anew on each draw.
void Interface::drawTextButton(const InterfacePanel &panel, const UiButton &button) {
	int textId = button.code;
	if (button.code == kTextReadingSpeed) {
		static const int kSpeeds[4] = { 13, 27, 14, 28 };
		if (_vm->getFeatures() & kCDEffects)
			textId = _vm->_subtitlesEnabled ? 15 : 16;
		else
			textId = kSpeeds[_vm->_readingSpeed & 3];
	} else if (button.code == kTextMusic || button.code == kTextSound) {
		const int step = button.code == kTextMusic ? _vm->_musicVolume : _vm->_soundVolume;
		// Step 0 has its own text, and steps 1 to 10 map to texts 29 to 38.
		textId = step == 0 ? 16 : 28 + step;
	}
	const Common::Rect rect = panel.buttonRect(button);
	drawBevelBox(rect, 0, button.state > 0);
	const char *text = _vm->getInterfaceText(textId);
	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(1);
	const int width = font->getStringWidth(fontId, text, 0, kFontEffectShadow);
	const int color = panel.currentButton == &button ? 6 : 4;
	font->drawText(fontId, &_vm->_screen->backBuffer(), text,
	               Common::Point((int16)(panel.x + button.left + button.width / 2 - width / 2),
	                             (int16)(panel.y + button.top + button.height / 2 - font->getHeight(fontId) / 2)),
	               _vm->KnownColor2ColorId(color), _vm->KnownColor2ColorId(5), kFontEffectShadow);
}

void Interface::drawEditBox(const InterfacePanel &panel, const UiButton &button) {
	const Common::Rect rect = panel.buttonRect(button);
	drawBevelBox(rect, 2, _editFocus);
	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(0);
	const int height = font->getHeight(fontId);
	Surface &s = _vm->_screen->backBuffer();
	int x = rect.left + 4;
	const int y = rect.top + 4;
	// Characters are drawn one at a time, so the one under the cursor can get a filled block and a
	// different colour. As the cursor counts from 1, it sits on character i when i + 1 equals it.
	for (int i = 0; i < _editLength; i++) {
		const char one[2] = { _editText[i], 0 };
		const int w = font->getStringWidth(fontId, one, 0, kFontNormal);
		const bool cursor = _editFocus && i + 1 == _editCursor;
		if (cursor)
			s.fillRect(Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + height)), 2);
		font->drawText(fontId, &s, one, Common::Point((int16)x, (int16)(y + 1)), cursor ? 15 : 2, 0, kFontNormal);
		x += w;
	}
	// Behind the last character there is nothing to invert, so the cursor is a block as wide as a
	// space.
	if (_editFocus && _editCursor > _editLength) {
		const int w = font->getStringWidth(fontId, " ", 0, kFontNormal);
		s.fillRect(Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + height)), 2);
	}
}

void Interface::drawBoxPanel(const InterfacePanel &panel) {
	drawBevelBox(Common::Rect((int16)panel.x, (int16)panel.y, (int16)(panel.x + panel.imageWidth),
	                          (int16)(panel.y + panel.imageHeight)),
	             0, false);
	for (int i = 0; i < panel.buttonsCount; i++) {
		const UiButton &b = panel.buttons[i];
		// The kinds are tested as bit masks, so one loop serves the quit, load and save boxes.
		if (b.kind & (kButtonQuit | kButtonLoad | kButtonSave))
			drawTextButton(panel, b);
		else if (b.kind & (kButtonQuitText | kButtonLoadText | kButtonSaveText))
			drawPanelCaption(panel, b);
	}
	if (&panel == &_savePanel && _saveEdit)
		drawEditBox(panel, *_saveEdit);
}

// The option panel is drawn first in each of its modes, and the box of the current mode goes on
// top, so it stays visible behind the box.
void Interface::drawOptionPanels() {
	drawPanelPicture(_optionPanel);
	for (int i = 0; i < _optionPanel.buttonsCount; i++) {
		const UiButton &b = _optionPanel.buttons[i];
		if (b.kind == kButtonOption)
			drawTextButton(_optionPanel, b);
		else if (b.kind == kButtonOptionText)
			drawPanelCaption(_optionPanel, b);
	}
	Surface &s = _vm->_screen->backBuffer();
	if (_optionSaveFileSlider) {
		// The track rectangles can be empty or upside down when the thumb touches an end, hence
		// the height tests.
		if (_sliderTrackAbove.height() > 0)
			s.fillRect(_sliderTrackAbove, 11);
		drawBevelBox(_sliderThumb, 1, _optionSaveFileSlider->state > 0);
		if (_sliderTrackBelow.height() > 0)
			s.fillRect(_sliderTrackBelow, 11);
	}
	if (_optionSaveFilePanel) {
		Common::Rect list = _optionPanel.buttonRect(*_optionSaveFilePanel);
		list.top = (int16)(list.top + 1);
		Font *font = _vm->_font;
		const FontId fontId = font->fontForRole(0);
		const int h = font->getHeight(fontId);
		const int T = saveListTotal();
		for (int j = 0; j < saveListVisible(); j++) {
			const int n = _saveListTop + j;
			if (n >= T)
				break;
			// A row takes the font height plus one pixel; optionPanelClick divides by the same
			// step to find the clicked row.
			const int y = list.top + j * (h + 1);
			const bool selected = n == _saveListSelected;
			s.fillRect(Common::Rect(list.left, (int16)y, list.right, (int16)(y + h)), selected ? 1 : 12);
			font->drawText(fontId, &s, _vm->getSaveFileName((uint)n), Common::Point((int16)(list.left + 1), (int16)y),
			               selected ? 12 : 1, 0, kFontNormal);
		}
	}
	if (_mode == kModeQuit)
		drawBoxPanel(_quitPanel);
	else if (_mode == kModeLoad)
		drawBoxPanel(_loadPanel);
	else if (_mode == kModeSave)
		drawBoxPanel(_savePanel);
}

// Returns null outside the four option modes, which the mouse and key handlers take as a sign to
// do nothing.
InterfacePanel *Interface::modePanel() {
	switch (_mode) {
	case kModeOptions:
		return &_optionPanel;
	case kModeQuit:
		return &_quitPanel;
	case kModeLoad:
		return &_loadPanel;
	case kModeSave:
		return &_savePanel;
	default:
		return nullptr;
	}
}

// Hides buttons that cannot act at the moment, so they neither light up nor take a press: Load
// while the new-save line is selected, and Save while the name is empty.
UiButton *Interface::panelButtonAt(InterfacePanel &panel, const Common::Point &point) {
	const bool options = &panel == &_optionPanel;
	UiButton *b = panel.hitTest(point, options ? kHitOptions : kHitAll);
	if (!b)
		return nullptr;
	const bool full = _vm->saveFilesCount() >= _vm->saveFilesMaxCount();
	if (options && b->code == kTextLoad && b->kind == kButtonOption && !full && _saveListSelected == 0)
		return nullptr;
	if (&panel == &_savePanel && b->kind == kButtonSave && b->code == kTextSave && _editText[0] == 0)
		return nullptr;
	return b;
}

// Handles dragging and also the release: a button acts when the pointer is over it, its state is
// still set from the press, and no mouse button is held any more.
void Interface::optionPanelHover(const Common::Point &point) {
	InterfacePanel *panel = modePanel();
	if (!panel)
		return;
	const bool held = _vm->leftMouseButtonPressed() || _vm->rightMouseButtonPressed();
	if (panel == &_optionPanel && held && _optionSaveFileSlider && _optionSaveFileSlider->state > 0) {
		const int T = saveListTotal(), V = saveListVisible();
		const int travel = _optionSaveFileSlider->height - _sliderThumb.height();
		if (T - V >= 1 && travel > 0)
			_saveListTop = (T - V) *
			               (point.y - _sliderGrabOffset - _optionSaveFileSlider->top - _optionPanel.y) / travel;
		else
			_saveListTop = 0;
		_saveListTop = CLIP(_saveListTop, 0, MAX(0, T - V));
		recalcSaveSlider();
	}
	UiButton *button = panelButtonAt(*panel, point);
	panel->currentButton = button;
	// If the button was pressed but the pointer has moved off it before the release, the button
	// found here has no state set and nothing happens.
	if (button && button->state > 0 && !held)
		performButton(button);
	// Uses the panel fetched at the start, because performButton may have changed the mode. The
	// states cleared are those of the panel that was pressed.
	if (!held)
		panel->zeroAllButtonState();
}

// Marks the pressed button and leaves the action to optionPanelHover on release. The slider's
// track and the save list react at once.
void Interface::optionPanelClick(const Common::Point &point) {
	InterfacePanel *panel = modePanel();
	if (!panel)
		return;
	UiButton *button = panelButtonAt(*panel, point);
	panel->currentButton = button;
	panel->zeroAllButtonState();
	if (panel == &_savePanel) {
		// A click on the edit box gives it the focus; a click elsewhere takes the focus away.
		_editFocus = button && button->kind == kButtonSaveEdit;
		if (button)
			button->state = 1;
		return;
	}
	if (!button)
		return;
	const int T = saveListTotal(), V = saveListVisible();
	if (panel == &_optionPanel && button->kind == kButtonSlider) {
		// A click above the thumb goes back one page and one below it goes forward one page. On
		// the thumb itself a drag starts, provided the list is longer than the view. The clamp
		// afterwards corrects a page that goes too far.
		if (_sliderTrackAbove.height() > 0 && point.y < _sliderTrackAbove.bottom)
			_saveListTop -= V;
		else if (_sliderTrackBelow.height() <= 0 || point.y < _sliderTrackBelow.top) {
			if (V < T) {
				_sliderGrabOffset = point.y - _sliderThumb.top;
				button->state = 1;
			}
		} else
			_saveListTop += V;
		_saveListTop = CLIP(_saveListTop, 0, MAX(0, T - V));
		recalcSaveSlider();
	} else if (panel == &_optionPanel && button->kind == kButtonSaveList) {
		const int h = _vm->_font->getHeight(_vm->_font->fontForRole(0));
		// Rows are one pixel taller than the font: with a height of 8, a click 20 pixels down
		// gives 20 / 9 = row 2. The row is then limited to the visible rows and to the end of the
		// list.
		int row = (point.y - (_optionPanel.y + button->top)) / (h + 1);
		row = MIN(row, V - 1);
		_saveListSelected = MIN(_saveListTop + row, T - 1);
	} else {
		button->state = 1;
	}
}

// Shared by mouse release and keyboard. The mode decides what the button's code means.
void Interface::performButton(UiButton *button) {
	switch (_mode) {
	case kModeOptions:
		optionsButtonPressed(button);
		break;
	case kModeQuit:
		if (button->code == kTextCancel)
			setMode(kModeOptions);
		else if (button->code == kTextQuit)
			_vm->quitGame();
		break;
	case kModeLoad:
		if (button->code == kTextOK)
			setMode(kModeMain);
		break;
	case kModeSave:
		saveButtonPressed(button);
		break;
	default:
		break;
	}
}

void Interface::optionsButtonPressed(UiButton *button) {
	_optionPanel.currentButton = nullptr;
	const bool full = _vm->saveFilesCount() >= _vm->saveFilesMaxCount();
	switch (button->code) {
	case kTextQuitGame:
		setMode(kModeQuit);
		break;
	case kTextContinuePlaying:
		Common::ConfigManager::instance().flushToDisk();
		setMode(kModeMain);
		break;
	case kTextLoad:
		// Checked again here because the keyboard reaches this point without passing through
		// panelButtonAt.
		if (saveListTotal() != 0 && (full || _saveListSelected != 0)) {
			const uint index = full ? _vm->saveFilesCount() - 1 - _saveListSelected
			                        : _vm->saveFilesCount() - _saveListSelected;
			const uint slot = _vm->saveFile(index).slotNumber;
			setMode(kModeMain);
			if (!_vm->load(_vm->calcSaveFileName(slot).c_str()))
				setStatusText("The saved game could not be loaded.", -1);
		}
		break;
	case kTextSave:
		// A selected save offers its present name for editing; the new-save line starts with an
		// empty one.
		if (full || _saveListSelected != 0) {
			strncpy(_editText, _vm->getSaveFileName((uint)_saveListSelected), sizeof(_editText) - 1);
			_editText[sizeof(_editText) - 1] = 0;
		} else {
			_editText[0] = 0;
		}
		setMode(kModeSave);
		break;
	case kTextReadingSpeed: {
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		if (_vm->getFeatures() & kCDEffects) {
			_vm->_subtitlesEnabled = !_vm->_subtitlesEnabled;
			cm.setBool("subtitles", _vm->_subtitlesEnabled, cm.getActiveDomain());
		} else {
			_vm->_readingSpeed = (_vm->_readingSpeed + 1) % 4;
			setSetting("talkspeed", _vm->_readingSpeed);
		}
		break;
	}
	case kTextMusic:
		// Volume has 11 steps, from 0 to 10, and wraps from 10 to 0. Step 10 passes -1 to the
		// music player instead of 250, while the setting stores 250.
		_vm->_musicVolume = (_vm->_musicVolume + 1) % 11;
		_vm->_music->setVolume(_vm->_musicVolume == 10 ? -1 : _vm->_musicVolume * 25, 1);
		setSetting("music_volume", _vm->_musicVolume * 25);
		break;
	case kTextSound:
		_vm->_soundVolume = (_vm->_soundVolume + 1) % 11;
		// Step 10 passes 255, since 10 * 25 would give just 250.
		_vm->_sound->setVolume(_vm->_soundVolume == 10 ? 255 : _vm->_soundVolume * 25);
		setSetting("sfx_volume", _vm->_soundVolume * 25);
		break;
	default:
		break;
	}
}

void Interface::saveButtonPressed(UiButton *button) {
	if (button->code == kTextCancel) {
		_editFocus = false;
		setMode(kModeOptions);
		return;
	}
	if (button->code != kTextSave || _editText[0] == 0)
		return;
	const bool full = _vm->saveFilesCount() >= _vm->saveFilesMaxCount();
	bool saved;
	// With a save selected, that slot is overwritten under the edited name, using the same
	// line-to-index rule as loading.
	if (full || _saveListSelected != 0) {
		const uint index = full ? _vm->saveFilesCount() - 1 - _saveListSelected : _vm->saveFilesCount() - _saveListSelected;
		saved = _vm->save(_vm->calcSaveFileName(_vm->saveFile(index).slotNumber).c_str(), _editText);
	} else {
		uint line = 0;
		// On the new-save line, a name already in the list overwrites that save and selects it,
		// which avoids two entries with one name. Otherwise a new slot is used and the list is
		// filled again.
		if (_vm->findSaveSlot(_editText, line)) {
			const uint index = full ? _vm->saveFilesCount() - 1 - line : _vm->saveFilesCount() - line;
			saved = _vm->save(_vm->calcSaveFileName(_vm->saveFile(index).slotNumber).c_str(), _editText);
			_saveListSelected = (int)line;
		} else {
			saved = _vm->save(_vm->calcSaveFileName(_vm->getNewSaveSlotNumber()).c_str(), _editText);
			_vm->fillSaveList();
			recalcSaveSlider();
		}
	}
	_editFocus = false;
	setMode(kModeOptions);
	// The panel shows the failure; the old save is untouched.
	if (!saved)
		setStatusText("The game could not be saved.", -1);
}

// Returns true when the edit box has used up the key. Enter returns false, so that optionPanelKey
// can turn it into the Save button.
bool Interface::editKey(uint16 key) {
	keyRepeatStart(key);
	switch (key) {
	case kKeyBackspace:
		// Cursor position 1 has nothing to its left to delete.
		if (_editCursor < 2)
			return true;
		_editCursor--;
		// Then as Delete.
		// fall through
	case kKeyDelete:
		if (_editCursor <= _editLength) {
			// The count includes the terminator. In "abc" with the cursor at 2, two bytes, the "c"
			// and the zero, move down over the "b".
			memmove(_editText + _editCursor - 1, _editText + _editCursor, _editLength - _editCursor + 1);
			_editLength--;
		}
		return true;
	case kKeyEnter:
		return false;
	case kKeyEscape:
		// The first Escape just leaves the edit box. With the focus gone, the next one reaches
		// optionPanelKey as Cancel.
		_editFocus = false;
		return true;
	case kKeyRight:
		if (_editCursor <= _editLength)
			_editCursor++;
		return true;
	case kKeyLeft:
		if (_editCursor > 1)
			_editCursor--;
		return true;
	default:
		break;
	}
	const bool allowed = key < 128 && (isalnum(key) || key == ' ');
	// Refusing from 27 characters on makes 27 the longest name. Keys that are not allowed are
	// still used up, so they do not trigger a button.
	if (!allowed || _editLength > 26)
		return true;
	Font *font = _vm->_font;
	const FontId fontId = font->fontForRole(0);
	const char one[2] = { (char)key, 0 };
	// The width is measured as if the character were already there, so the text does not grow past
	// the box.
	const int width = (_editLength ? font->getStringWidth(fontId, _editText, 0, kFontNormal) : 0) +
	                  font->getStringWidth(fontId, one, 0, kFontNormal);
	if (width > _editMaxWidth)
		return true;
	// Opens a gap at the cursor and moves the terminator along. In "ac" with the cursor at 2, the
	// "c" and the zero move up one byte, and "b" goes into index 1.
	memmove(_editText + _editCursor, _editText + _editCursor - 1, _editLength - _editCursor + 2);
	_editText[_editCursor - 1] = (char)key;
	_editLength++;
	_editCursor++;
	return true;
}

// Turns Escape and Enter into the letter of a button, then performs the button of the mode's kind
// that has this key. In the save box, Escape becomes 'c' and Enter 's'.
bool Interface::optionPanelKey(uint16 key) {
	InterfacePanel *panel = modePanel();
	if (!panel)
		return false;
	int kind = kButtonOption;
	if (_mode == kModeSave) {
		// While the edit box has the focus, letters go into the name instead of acting as button
		// keys.
		if (_editFocus && editKey(key))
			return true;
		if (key == kKeyEscape)
			key = 'c';
		else if (key == kKeyEnter)
			key = 's';
		kind = kButtonSave;
	} else if (_mode == kModeOptions) {
		if (key == kKeyEscape || key == kKeyEnter)
			key = 'c';
	} else if (_mode == kModeQuit) {
		if (key == kKeyEscape)
			key = 'c';
		else if (key == kKeyEnter)
			key = 'q';
		kind = kButtonQuit;
	} else {
		kind = kButtonLoad;
	}
	for (int i = 0; i < panel->buttonsCount; i++) {
		UiButton &b = panel->buttons[i];
		if (b.kind == kind && b.key == key) {
			performButton(&b);
			return true;
		}
	}
	// IHNM's option panel has no buttons: Esc and Enter still lead back to the game.
	if (_mode == kModeOptions && key == 'c') {
		setMode(kModeMain);
		return true;
	}
	return false;
}

} // End of namespace Saga
