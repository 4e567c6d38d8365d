// Broken Sword 2: the control panel's dialogs: the start, restart and quit questions, the
// options with their live preview, and the save and restore dialogs over 100 slots with the
// description typed in place.
#include "sword2/controls.h"

#include "common/system.h"
#include "common/util.h"
#include "sword2/defs.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cstdio>
#include <cstring>

namespace Sword2 {

namespace {

// Lines of the control panel's text resource.
uint32 panelText(uint32 line) {
	// A text number carries its resource in the upper 16 bits and its line in the lower 16, so a
	// line must stay below 65536.
	return kCdPromptText * 65536 + line;
}

enum {
	kQuestionPanel = 1996,
	kRoundButton = 2002,
	kOptionsPanel = 3405,
	kSwitchImages = 3687,
	kMuteImages = 3315,
	kKnobImages = 3406,
	kPreviewImages = 256,
	kOptionsButton = 901,
	kSaveRestorePanel = 2016,
	// The first of four consecutive image sets, 2006 to 2009, used by the top four slot rows; the
	// rows below link to them.
	kFirstSlotImages = 2006,
	kZapUpImages = 1982,
	kUpImages = 2067,
	kDownImages = 1986,
	kZapDownImages = 1988
};

// Slot row codes reported to the dialog.
enum {
	// The row codes share one parameter with typed characters. Negative values, and 8 for
	// backspace, stay clear of the range 32 to 255 that Slot::onKey lets through as text.
	kSlotSelect = -1,
	kSlotDeselect = -2,
	kSlotWheelDown = -3,
	kSlotWheelUp = -4,
	kSlotEdit = -5,
	kSlotBlink = -6,
	kSlotBackspace = 8
};

} // End of anonymous namespace

// ---- questions ----

MiniDialog::MiniDialog(Sword2Engine *vm, uint32 headerText, uint32 okText, uint32 cancelText)
    : Dialog(vm), _headerText(headerText), _okText(okText), _cancelText(cancelText) {
	_font = new PanelFont(vm, vm->_controlsFont);
	_panel = new Widget(this, 1);
	_panel->createSurfaceImages(kQuestionPanel, 203, 104);
	_okButton = new Button(this, 243, 214, 24, 24);
	_okButton->createSurfaceImages(kRoundButton, 243, 214);
	_cancelButton = new Button(this, 243, 276, 24, 24);
	// Both round buttons look the same, so the second takes its images from the first, which must
	// have them by then.
	_cancelButton->linkSurfaceImages(_okButton, 243, 276);
	registerWidget(_panel);
	registerWidget(_okButton);
	registerWidget(_cancelButton);
}

MiniDialog::~MiniDialog() {
	delete _font;
}

void MiniDialog::paint() {
	Dialog::paint();
	// A header of 0 means no header line; StartDialog relies on this.
	if (_headerText)
		_font->drawText(_headerText, 310, 134, PanelFont::kAlignCentre);
	_font->drawText(_okText, 270, 214);
	_font->drawText(_cancelText, 270, 276);
}

// The dialog's answer is 1 for OK and 0 for cancel. Actions of other widgets leave it open.
void MiniDialog::onAction(Widget *widget, int32) {
	if (widget == _okButton)
		setResult(1);
	else if (widget == _cancelButton)
		setResult(0);
}

// Cancel is a second choice here: it leads to the restore dialog, so it carries the same text
// line, 2, as that dialog's OK button.
StartDialog::StartDialog(Sword2Engine *vm) : MiniDialog(vm, 0, panelText(5), panelText(2)) {}

// Returns 1 when a new game is to start, and 0 when a saved game has been restored or a quit was
// requested. A restore that is cancelled or fails asks the question again.
int32 StartDialog::runModal() {
	for (;;) {
		// The same object is run once per pass, so the finish flag of the previous run has to be
		// cleared.
		_finish = false;
		if (MiniDialog::runModal())
			return 1;
		// A result of 0 can also come with a quit request, in which case the restore dialog must
		// not open.
		if (_vm->quitRequested())
			return 0;
		{
			// The inner block destroys the restore dialog, and with it turns text input off,
			// before the question is shown again.
			RestoreDialog restore(_vm);
			if (restore.runModal())
				return 0;
		}
		if (_vm->quitRequested())
			return 0;
		// The question comes back over the closed restore dialog.
		if (_vm->_resman->resourceExists(kControlPanelPalette))
			_vm->_screen->setFullPalette(kControlPanelPalette);
	}
}

RestartDialog::RestartDialog(Sword2Engine *vm) : MiniDialog(vm, panelText(5), panelText(0), panelText(1)) {}

// The restart happens only after the modal loop has ended, and the caller still gets the answer.
int32 RestartDialog::runModal() {
	const int32 result = MiniDialog::runModal();
	if (result)
		_vm->restart();
	return result;
}

QuitDialog::QuitDialog(Sword2Engine *vm) : MiniDialog(vm, panelText(4), panelText(0), panelText(1)) {}

int32 QuitDialog::runModal() {
	const int32 result = MiniDialog::runModal();
	if (result)
		_vm->requestQuit();
	return result;
}

// ---- options ----

OptionsDialog::OptionsDialog(Sword2Engine *vm) : Dialog(vm) {
	_font = new PanelFont(vm, vm->_controlsFont);

	_panel = new Widget(this, 1);
	_panel->createSurfaceImages(kOptionsPanel, 0, 40);
	_objectLabelsSwitch = new Switch(this, 304, 100, 53, 32);
	_objectLabelsSwitch->createSurfaceImages(kSwitchImages, 304, 100);
	_subtitlesSwitch = new Switch(this, 510, 100, 53, 32);
	_subtitlesSwitch->linkSurfaceImages(_objectLabelsSwitch, 510, 100);
	_reverseStereoSwitch = new Switch(this, 304, 293, 53, 32);
	_reverseStereoSwitch->linkSurfaceImages(_objectLabelsSwitch, 304, 293);
	_musicSwitch = new Switch(this, 516, 157, 40, 32);
	_musicSwitch->createSurfaceImages(kMuteImages, 516, 157);
	// The three sound switches share images whose two states are used the other way round from the
	// switches above.
	_musicSwitch->reverseStates();
	_speechSwitch = new Switch(this, 516, 205, 40, 32);
	_speechSwitch->linkSurfaceImages(_musicSwitch, 516, 205);
	_speechSwitch->reverseStates();
	_fxSwitch = new Switch(this, 516, 250, 40, 32);
	_fxSwitch->linkSurfaceImages(_musicSwitch, 516, 250);
	_fxSwitch->reverseStates();

	_musicSlider = new Slider(this, _panel, 256, 309, 161, 170, 27, 25);
	_musicSlider->createSurfaceImages(kKnobImages, 309, 161);
	_speechSlider = new Slider(this, _panel, 256, 309, 208, 170, 27, 25, _musicSlider);
	_fxSlider = new Slider(this, _panel, 256, 309, 254, 170, 27, 25, _musicSlider);
	// The top value of 3 gives the detail levels 0 to 3, one for each of the four states of the
	// preview below.
	_gfxSlider = new Slider(this, _panel, 3, 309, 341, 170, 27, 1, _musicSlider);
	_gfxPreview = new Widget(this, 4);
	_gfxPreview->createSurfaceImages(kPreviewImages, 495, 310);
	_okButton = new Button(this, 203, 382, 53, 32);
	_okButton->createSurfaceImages(kOptionsButton, 203, 382);
	_cancelButton = new Button(this, 395, 382, 53, 32);
	_cancelButton->linkSurfaceImages(_okButton, 395, 382);

	Widget *all[] = {_panel,       _objectLabelsSwitch, _subtitlesSwitch, _reverseStereoSwitch, _musicSwitch,
	                 _speechSwitch, _fxSwitch,          _musicSlider,     _speechSlider,        _fxSlider,
	                 _gfxSlider,    _gfxPreview,        _okButton,        _cancelButton};
	for (Widget *w : all)
		registerWidget(w);

	// From here on the widgets take over the settings in force, so that pressing OK without a
	// change writes the same values back.
	Sound *sound = vm->_sound;
	Audio::Mixer *mixer = vm->_mixer;
	_objectLabelsSwitch->setValue(vm->_mouse->getObjectLabels());
	_subtitlesSwitch->setValue(vm->_subtitles);
	_reverseStereoSwitch->setValue(sound->isReverseStereo());
	// A sound switch holds 1 while its sound is heard, the opposite of the mute flag; the OK
	// branch of onAction negates it back.
	_musicSwitch->setValue(!sound->isMusicMute());
	_speechSwitch->setValue(!sound->isSpeechMute());
	_fxSwitch->setValue(!sound->isSfxMute());
	_musicSlider->setValue(mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic));
	_speechSlider->setValue(mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech));
	_fxSlider->setValue(mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeEffects));
	// Screen::setRenderDetail stores whatever level it is given, so the value is limited to what
	// slider and preview can show: a 5 would appear as 3.
	const int detail = CLIP<int>(vm->_screen->getRenderDetail(), 0, 3);
	_gfxSlider->setValue(detail);
	_gfxPreview->setState(detail);
}

OptionsDialog::~OptionsDialog() {
	delete _font;
}

void OptionsDialog::paint() {
	Dialog::paint();
	// The labels share one left edge, set so that the widest ends at x 299: with a widest label of
	// 120 pixels they all start at 179. The line numbers measured here must match those in the
	// table below.
	int w = 0;
	for (uint32 line : {12u, 14u, 15u, 16u, 17u, 21u})
		w = MAX(w, _font->getTextWidth(panelText(line)));
	_font->drawText(panelText(10), 321, 55, PanelFont::kAlignCentre);
	_font->drawText(panelText(11), 500, 103, PanelFont::kAlignRight);
	const struct {
		uint32 line;
		int y;
	} labels[] = {{12, 103}, {14, 161}, {15, 208}, {16, 254}, {21, 296}, {17, 341}};
	for (const auto &l : labels)
		_font->drawText(panelText(l.line), 299 - w, l.y);
	_font->drawText(panelText(0), 193, 382, PanelFont::kAlignRight);
	_font->drawText(panelText(1), 385, 382, PanelFont::kAlignRight);
}

// Music and render detail take effect while the dialog is open; the speech and effects sliders
// only move their switches. OK applies every setting from the widgets, and cancel goes back to the
// stored ones.
void OptionsDialog::onAction(Widget *widget, int32 result) {
	Sound *sound = _vm->_sound;
	Audio::Mixer *mixer = _vm->_mixer;
	if (widget == _musicSwitch) {
		sound->setMusicMuted(result != 0);
	} else if (widget == _musicSlider) {
		mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, result);
		// Dragging the music to 0 also mutes it, and any other position unmutes it, with the
		// switch following.
		sound->setMusicMuted(result == 0);
		_musicSwitch->setValue(result != 0);
	} else if (widget == _speechSlider) {
		// Only the switch changes now; the volume itself is read from the slider on OK.
		_speechSwitch->setValue(result != 0);
	} else if (widget == _fxSlider) {
		_fxSwitch->setValue(result != 0);
	} else if (widget == _gfxSlider) {
		_gfxPreview->setState(result);
		_vm->_screen->setRenderDetail((int8)result);
	} else if (widget == _okButton) {
		_vm->_subtitles = _subtitlesSwitch->getValue();
		_vm->_mouse->setObjectLabels(_objectLabelsSwitch->getValue());
		sound->setMusicMuted(!_musicSwitch->getValue());
		sound->setSpeechMuted(!_speechSwitch->getValue());
		sound->setSfxMuted(!_fxSwitch->getValue());
		sound->setReverseStereo(_reverseStereoSwitch->getValue());
		mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, _musicSlider->getValue());
		mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech, _speechSlider->getValue());
		mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, _fxSlider->getValue());
		_vm->_screen->setRenderDetail((int8)_gfxSlider->getValue());
		// The values are stored after all of them have been applied, since the call takes none
		// itself.
		_vm->storeSettings();
		setResult(1);
	} else if (widget == _cancelButton) {
		// Music and detail may already have changed during the preview, so closing the dialog is
		// not enough: the stored settings are loaded again.
		_vm->loadSettings();
		setResult(0);
	}
}

// ---- save and restore ----

int32 SaveRestoreDialog::_firstSlotShown = 0;

// A row starts with no font, no caption and not clickable; updateSlots of the dialog supplies all
// three.
Slot::Slot(Dialog *parent, int x, int y, int w, int h)
    : Widget(parent, 2), _mode(0), _font(nullptr), _clickable(false), _editing(false) {
	setHitRect(x, y, w, h);
	_text[0] = 0;
}

// The sprites of all states and the hit area move together, or a row would be drawn in one place
// and clicked in another.
void Slot::setY(int y) {
	for (int i = 0; i < _numStates; i++)
		_sprites[i].y = (int16)y;
	setHitRect(_hitRect.left, y, _hitRect.width(), _hitRect.height());
}

// Builds the caption from number and description: slot 7 with "Docks" gives "7.  Docks", and a
// null text leaves "7.  ". The prefix length, 4 or 5 characters, is relied on by the dialog when
// it edits the caption.
void Slot::setText(PanelFont *font, int slot, const char *text) {
	_font = font;
	if (text)
		snprintf(_text, sizeof(_text), "%d.  %.63s", slot, text);
	else
		snprintf(_text, sizeof(_text), "%d.  ", slot);
}

// Text input is one setting of the whole platform, not of a row, so the last call made for any row
// decides it.
void Slot::setEditable(bool editable) {
	_editing = editable;
	_vm->_system->setFeatureState(OSystem::kFeatureTextInput, editable);
}

void Slot::paint(Common::Rect *clip) {
	Widget::paint(clip);
	// While a row is edited its text comes from the dialog's edit buffer, so the caption is left
	// out here. Otherwise it sits 2 pixels lower in the pressed state.
	if (!_editing && _font)
		_font->drawText(_text, _sprites[0].x + 16, _sprites[0].y + 4 + 2 * _state);
}

// A click selects an unselected row. A second click deselects it in restore mode but does nothing
// in save mode, where the typing goes on.
void Slot::onMouseDown(int, int) {
	if (!_clickable)
		return;
	if (_state == 0) {
		// The order matters in save mode: the select sets the dialog's _selectedSlot and turns the
		// other rows' editing, and so text input, off; the edit then uses that slot and turns text
		// input on.
		setState(1);
		_parent->onAction(this, kSlotSelect);
		if (_mode == SaveRestoreDialog::kSaveMode)
			_parent->onAction(this, kSlotEdit);
	} else if (_mode == SaveRestoreDialog::kRestoreMode) {
		setState(0);
		_parent->onAction(this, kSlotDeselect);
	}
}

void Slot::onWheelUp(int, int) {
	_parent->onAction(this, kSlotWheelUp);
}

void Slot::onWheelDown(int, int) {
	_parent->onAction(this, kSlotWheelDown);
}

// Only the row being edited takes keys. Characters the font gives no width are dropped, since they
// would be stored without being seen.
void Slot::onKey(const PendingKey *key) {
	if (!_editing)
		return;
	if (key->keycode == 8)
		_parent->onAction(this, kSlotBackspace);
	else if (key->ascii >= 32 && key->ascii <= 255 && _font && _font->getCharWidth((uint8)key->ascii))
		_parent->onAction(this, key->ascii);
}

void Slot::onTick() {
	if (_editing)
		_parent->onAction(this, kSlotBlink);
}

SaveRestoreDialog::SaveRestoreDialog(Sword2Engine *vm, int mode)
    : Dialog(vm), _mode(mode), _selectedSlot(-1), _editPos(0), _firstPos(0), _cursorTick(0) {
	// No slot is selected at first, shown by -1, and setResult refuses OK until that changes.
	memset(_editBuffer, 0, sizeof(_editBuffer));
	_font = new PanelFont(vm, vm->_controlsFont);
	_highlightFont = new PanelFont(vm, vm->_redFont);

	_panel = new Widget(this, 1);
	_panel->createSurfaceImages(kSaveRestorePanel, 0, 40);
	registerWidget(_panel);
	for (int i = 0; i < kSlotsShown; i++) {
		_slotButton[i] = new Slot(this, 114, 72 + 36 * i, 384, 36);
		_slotButton[i]->setMode(mode);
		// Rows 0 to 3 load their own images and each later row reuses those of the row four above
		// it: row 5 looks like row 1.
		if (i < 4)
			_slotButton[i]->createSurfaceImages(kFirstSlotImages + i, 114, 72 + 36 * i);
		else
			_slotButton[i]->linkSurfaceImages(_slotButton[i - 4], 114, 72 + 36 * i);
		registerWidget(_slotButton[i]);
	}
	// The order is fixed by onAction, which goes by index: 0 jumps up, 1 steps up, 2 steps down
	// and 3 jumps down.
	const struct {
		int y;
		uint32 images;
	} scroll[4] = {{65, kZapUpImages}, {85, kUpImages}, {329, kDownImages}, {350, kZapDownImages}};
	for (int i = 0; i < 4; i++) {
		_scroll[i] = new ScrollButton(this, 516, scroll[i].y, 17, 17);
		_scroll[i]->createSurfaceImages(scroll[i].images, 516, scroll[i].y);
		registerWidget(_scroll[i]);
	}
	_okButton = new Button(this, 130, 377, 24, 24);
	_okButton->createSurfaceImages(kRoundButton, 130, 377);
	_cancelButton = new Button(this, 350, 377, 24, 24);
	_cancelButton->linkSurfaceImages(_okButton, 350, 377);
	registerWidget(_okButton);
	registerWidget(_cancelButton);
	// Needs the fonts and all rows in place. The first slot shown is static, so the list reopens
	// where it was last left.
	updateSlots();
}

SaveRestoreDialog::~SaveRestoreDialog() {
	// The dialog can close while a row is still being edited, which would leave text input on.
	_vm->_system->setFeatureState(OSystem::kFeatureTextInput, false);
	delete _font;
	delete _highlightFont;
}

// Refills the rows after opening or scrolling. Descriptions are read anew each time, while the
// selection and the typed text are kept even if their slot scrolls out of view.
void SaveRestoreDialog::updateSlots() {
	_firstSlotShown = CLIP<int32>(_firstSlotShown, 0, kSlots - kSlotsShown);
	for (int i = 0; i < kSlotsShown; i++) {
		// Slot n always uses row n modulo the number of rows, so a slot keeps its row and images
		// as it scrolls. With eight rows and slot 3 on top, row 3 moves to the top and row 0 shows
		// slot 8 in sixth place.
		Slot *row = _slotButton[(_firstSlotShown + i) % kSlotsShown];
		const int slot = _firstSlotShown + i;
		row->setY(72 + 36 * i);
		if (slot == _selectedSlot) {
			row->setEditable(_mode == kSaveMode);
			row->setState(1);
			row->setText(_highlightFont, slot, nullptr);
		} else {
			row->setEditable(false);
			row->setState(0);
		}
		char description[64];
		const bool exists = _vm->getSaveDescription((uint16)slot, description) == Sword2Engine::kSaveOk;
		row->setText(slot == _selectedSlot ? _highlightFont : _font, slot, exists ? description : nullptr);
		// Saving may go to an empty slot, restoring only to one with a readable description.
		row->setClickable(exists || _mode == kSaveMode);
		if (row->isEditable())
			drawEditBuffer(row);
		else
			row->paint();
	}
}

void SaveRestoreDialog::drawEditBuffer(Slot *row) {
	if (_selectedSlot == -1)
		return;
	// The plain widget paint redraws the row's image over the old text without the caption. The
	// text position matches that of a pressed row's caption: x is 114 + 16 = 130 and y is 4 + 2 =
	// 6 below the row.
	row->Widget::paint();
	_highlightFont->drawText(_editBuffer, 130, row->getY() + 6);
}

void SaveRestoreDialog::onAction(Widget *widget, int32 result) {
	if (widget == _scroll[0] || widget == _scroll[1] || widget == _scroll[2] || widget == _scroll[3]) {
		// Jumps are cut at both ends of the list: going up 8 from slot 5 stops at 0.
		if (widget == _scroll[0] && _firstSlotShown >= 1)
			_firstSlotShown = MAX<int32>(_firstSlotShown - 8, 0);
		else if (widget == _scroll[1] && _firstSlotShown >= 1)
			_firstSlotShown--;
		else if (widget == _scroll[2] && _firstSlotShown <= 91)
			_firstSlotShown++;
		else if (widget == _scroll[3] && _firstSlotShown <= 91)
			_firstSlotShown = MIN<int32>(_firstSlotShown + 8, kSlots - kSlotsShown);
		updateSlots();
		return;
	}
	if (widget == _okButton) {
		setResult(1);
		return;
	}
	if (widget == _cancelButton) {
		setResult(0);
		return;
	}

	Slot *row = nullptr;
	for (Slot *s : _slotButton)
		if (widget == s)
			row = s;
	if (!row)
		return;

	switch (result) {
	case kSlotSelect:
	case kSlotDeselect:
		// The slot follows from the row's place on screen, as rows change places when scrolling.
		// Rows are 36 apart, but dividing by 35 still gives the index: y 324 gives 252 / 35 = 7.
		_selectedSlot = result == kSlotSelect ? _firstSlotShown + (row->getY() - 72) / 35 : -1;
		for (Slot *s : _slotButton) {
			if (s == row)
				continue;
			s->setEditable(false);
			s->setState(0);
		}
		break;
	case kSlotEdit: {
		// The length of the number prefix: "7.  " has 4 characters, "42.  " has 5. Backspace stops
		// there and the saved name begins there.
		_firstPos = _selectedSlot < 10 ? 4 : 5;
		// A caption holds at most 63 characters: the cursor still fits the 64 bytes.
		snprintf(_editBuffer, sizeof(_editBuffer) - 1, "%s", row->getText());
		// _editPos is the index of the cursor character, which follows the text and is followed by
		// the final zero. Blinking, deleting and typing all keep this layout.
		_editPos = (int32)strlen(_editBuffer);
		_cursorTick = 0;
		_editBuffer[_editPos] = '_';
		_editBuffer[_editPos + 1] = 0;
		row->setEditable(true);
		drawEditBuffer(row);
		break;
	}
	case kSlotBlink:
		// The cursor shows for 7 ticks and is blank for the next 7; the space keeps its place in
		// the buffer.
		_cursorTick++;
		if (_cursorTick == 7) {
			_editBuffer[_editPos] = ' ';
			drawEditBuffer(row);
		} else if (_cursorTick == 14) {
			_cursorTick = 0;
			_editBuffer[_editPos] = '_';
			drawEditBuffer(row);
		}
		break;
	case kSlotBackspace:
		// The cursor moves onto the last character: "7.  Ab_" with _editPos 6 becomes "7.  A_"
		// with _editPos 5.
		if (_editPos > _firstPos) {
			_editBuffer[_editPos - 1] = _editBuffer[_editPos];
			_editBuffer[_editPos--] = 0;
			drawEditBuffer(row);
		}
		break;
	case kSlotWheelUp:
		onAction(_scroll[1]);
		break;
	case kSlotWheelDown:
		onAction(_scroll[2]);
		break;
	// What remains is a typed character. The cursor is cut off for a moment so that only the text
	// is measured.
	default: {
		const char saved = _editBuffer[_editPos];
		_editBuffer[_editPos] = 0;
		const int width = _highlightFont->getTextWidth(_editBuffer);
		_editBuffer[_editPos] = saved;
		// The width is taken before the new character, so the text can pass 340 by that one. At
		// position 61 the final zero lands at index 63.
		if (width < 340 && _editPos <= 61) {
			_editBuffer[_editPos + 1] = _editBuffer[_editPos];
			_editBuffer[_editPos + 2] = 0;
			_editBuffer[_editPos++] = (char)result;
			drawEditBuffer(row);
		}
		break;
	}
	}
}

void SaveRestoreDialog::paint() {
	Dialog::paint();
	_font->drawText(panelText(_mode == kSaveMode ? 3 : 2), 165, 377);
	_font->drawText(panelText(1), 382, 377);
	// Dialog::paint leaves an edited row without its text, so it is drawn again from the buffer.
	for (Slot *s : _slotButton)
		if (s->isEditable())
			drawEditBuffer(s);
}

// OK is ignored, and the dialog stays open, with no slot selected or, when saving, with no name
// typed after the prefix. Cancel always goes through.
void SaveRestoreDialog::setResult(int32 result) {
	if (result) {
		if (_selectedSlot == -1)
			return;
		if (_mode == kSaveMode && _editPos <= _firstPos)
			return;
	}
	Dialog::setResult(result);
}

// Returns 1 only if the game was really restored or saved; cancel and failure both give 0.
int32 SaveRestoreDialog::runModal() {
	if (!Dialog::runModal())
		return 0;
	if (_mode == kRestoreMode)
		return _vm->restoreGame((uint16)_selectedSlot) == Sword2Engine::kSaveOk ? 1 : 0;
	// Drops the cursor before saving, and the name starts after the prefix: "7.  Docks_" is saved
	// as "Docks".
	_editBuffer[_editPos] = 0;
	return _vm->saveGame((uint16)_selectedSlot, _editBuffer + _firstPos) == Sword2Engine::kSaveOk ? 1 : 0;
}

} // End of namespace Sword2
