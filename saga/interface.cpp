// The interface's modes, its panels and portraits, and the pointer dispatcher of every mode.
#include "saga/interface.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/objectmap.h"
#include "saga/render.h"
#include "saga/rscfile.h"
#include "saga/puzzle.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/script.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

// Runs the interface as a set of modes. The constructor ties the display layout's button tables to
// the panels and decodes the main, converse and option pictures; setMode() then chooses the mode
// that redraw() paints and pointerEvent() sends input to. Hover and click handlers share the
// button states and currentButton, and pass verbs and objects on to the script. Two separate slots
// hold a mode for later: _inactiveMode for disable() and enable(), _savedMode for rememberMode()
// and restoreMode(). Panels own their picture and sprites but not their buttons.
void InterfacePanel::freeMem() {
	free(image);
	image = nullptr;
	imageLength = 0;
	sprites.freeMem();
}

// Kinds are bits, so mask can accept several at once. Right and bottom edges are outside: a button
// at screen x 10 with width 20 takes 10 to 29. The result points into the panel's own table, so
// callers can change the button's state through it.
UiButton *InterfacePanel::hitTest(const Common::Point &point, int mask) const {
	for (int i = 0; i < buttonsCount; i++) {
		UiButton &b = buttons[i];
		if (!(b.kind & mask))
			continue;
		const int16 left = (int16)(x + b.left), top = (int16)(y + b.top);
		if (left <= point.x && point.x < (int16)(left + b.width) && top <= point.y && point.y < (int16)(top + b.height))
			return &b;
	}
	return nullptr;
}

// Gives screen coordinates from the same sums as hitTest(), so the rectangle covers exactly the
// points that hit the button.
Common::Rect InterfacePanel::buttonRect(const UiButton &b) const {
	const int16 left = (int16)(x + b.left), top = (int16)(y + b.top);
	return Common::Rect(left, top, (int16)(left + b.width), (int16)(top + b.height));
}

void InterfacePanel::zeroAllButtonState() {
	for (int i = 0; i < buttonsCount; i++)
		buttons[i].state = 0;
}

Interface::Interface(SagaEngine *vm)
    : _abortSpeechesDisabled(false), _statusInputOpen(false), _statusInputResult(0), _statusInputLength(0), _vm(vm), _interfaceContext(nullptr), _mode(kModeNone), _savedMode(-1),
      _inactiveMode(kModeNone), _enabled(true), _fadeState(kNoFade), _inventoryShown(false), _saveReminder(0),
      _statusLineColor(-1), _leftPortraitSprite(0), _rightPortraitSprite(0), _inventoryItems(nullptr),
      _inventoryUsed(0), _inventoryFirst(0), _inventoryLastFirst(0), _inventorySelected(0), _inventorySelectedBox(0),
      _saveListTop(0), _saveListSelected(0), _sliderGrabOffset(0), _editLength(0), _editCursor(1), _editMaxWidth(0),
      _editFocus(false), _keyRepeatPhase(0), _keyRepeatKey(0), _keyRepeatDue(0), _mapCrosshairOn(false),
      _bossSavedMode(-1), _inventoryUpButton(nullptr), _inventoryDownButton(nullptr), _converseUpButton(nullptr),
      _converseDownButton(nullptr), _optionSaveFileSlider(nullptr), _optionSaveFilePanel(nullptr),
      _saveEdit(nullptr) {
	memset(_editText, 0, sizeof(_editText));
	_statusLine[0] = 0;
	_statusInputText[0] = 0;
	memset(_portraitColor, 0, sizeof(_portraitColor));
	memset(_savedPalette, 0, sizeof(_savedPalette));
	memset(_verbButtons, 0, sizeof(_verbButtons));

	_interfaceContext = _vm->_resource->findContext(kFileResource, 0);
	if (!_interfaceContext)
		error("Interface::Interface() resource context not found");

	const DisplayLayout &layout = _vm->getDisplayInfo();
	setupPanel(_mainPanel, layout.mainPanelXOffset, layout.mainPanelYOffset, layout.mainPanelButtonsCount,
	           layout.mainPanelButtons);
	// Indexes the verb buttons by verb code for direct access. A code outside 0 to 17 is left out,
	// a verb without a button stays null from the memset above, and with two buttons for one code
	// the later one wins.
	for (int i = 0; i < _mainPanel.buttonsCount; i++) {
		UiButton &b = _mainPanel.buttons[i];
		if (b.kind == kButtonVerb && b.code >= 0 && b.code < kVerbButtonsMax)
			_verbButtons[b.code] = &b;
	}
	setupPanel(_conversePanel, layout.conversePanelXOffset, layout.conversePanelYOffset,
	           layout.conversePanelButtonsCount, layout.conversePanelButtons);
	setupPanel(_optionPanel, layout.optionPanelXOffset, layout.optionPanelYOffset, layout.optionPanelButtonsCount,
	           layout.optionPanelButtons);
	setupPanel(_quitPanel, layout.quitPanelXOffset, layout.quitPanelYOffset, layout.quitPanelButtonsCount,
	           layout.quitPanelButtons);
	setupPanel(_loadPanel, layout.loadPanelXOffset, layout.loadPanelYOffset, layout.loadPanelButtonsCount,
	           layout.loadPanelButtons);
	setupPanel(_savePanel, layout.savePanelXOffset, layout.savePanelYOffset, layout.savePanelButtonsCount,
	           layout.savePanelButtons);
	// These three panels get no picture here, so their size has to come from the layout; for the
	// other three loadPanelPicture() takes it from the picture.
	_quitPanel.imageWidth = layout.quitPanelWidth;
	_quitPanel.imageHeight = layout.quitPanelHeight;
	_loadPanel.imageWidth = layout.loadPanelWidth;
	_loadPanel.imageHeight = layout.loadPanelHeight;
	_savePanel.imageWidth = layout.savePanelWidth;
	_savePanel.imageHeight = layout.savePanelHeight;

	const GameResourceDescription *res = _vm->getResourceDescription();
	loadPanelPicture(_mainPanel, res->mainPanelResourceId);
	loadPanelPicture(_conversePanel, res->conversePanelResourceId);
	loadPanelPicture(_optionPanel, res->optionPanelResourceId);
	_vm->_sprite->loadList((int)res->mainPanelSpritesResourceId, _mainPanel.sprites);
	if (_vm->isITE())
		_vm->_sprite->loadList((int)res->defaultPortraitsResourceId, _defaultPortraits);

	// This has to follow setupPanel(), since button() checks against buttonsCount. An index
	// outside the table gives null, so users of these pointers must test them.
	_inventoryUpButton = _mainPanel.button(layout.inventoryUpButtonIndex);
	_inventoryDownButton = _mainPanel.button(layout.inventoryDownButtonIndex);
	_converseUpButton = _conversePanel.button(layout.converseUpButtonIndex);
	_converseDownButton = _conversePanel.button(layout.converseDownButtonIndex);
	_optionSaveFileSlider = _optionPanel.button(layout.optionSaveFileSliderIndex);
	_optionSaveFilePanel = _optionPanel.button(layout.optionSaveFilePanelIndex);
	_saveEdit = _savePanel.button(layout.saveEditIndex);

	_inventoryItems = (uint16 *)calloc(kInventorySize, sizeof(uint16));
	if (!_inventoryItems)
		error("Interface::Interface(): not enough memory");

	// The lines have no constructor and their text pointers are owned, so they must be null before
	// converseReset() first works on the lines.
	for (int i = 0; i < kConverseLinesMax; i++)
		_converseLines[i].text = nullptr;
	converseReset();
}

// The key repeat is stopped first because its ticks come from the timer thread and change this
// object. The panels free their own pictures and sprites afterwards.
Interface::~Interface() {
	keyRepeatStop();
	converseReset();
	free(_inventoryItems);
}

// A missing table forces the count to 0, which keeps the loops over the buttons and button() from
// indexing a null pointer.
void Interface::setupPanel(InterfacePanel &panel, int x, int y, int count, UiButton *buttons) {
	panel.x = x;
	panel.y = y;
	panel.buttonsCount = buttons ? count : 0;
	panel.buttons = buttons;
	// The tables outlive an engine: a new one starts with every button idle.
	panel.zeroAllButtonState();
}

// The raw resource can be freed straight after decoding, because the decoder writes the picture
// into a block of its own, which the panel then owns.
void Interface::loadPanelPicture(InterfacePanel &panel, uint32 resourceId) {
	byte *data;
	size_t size;
	_vm->_resource->loadResource(_interfaceContext, resourceId, data, size);
	const int result = _vm->decodeBGImage(data, size, panel.image, panel.imageLength, panel.imageWidth,
	                                      panel.imageHeight);
	free(data);
	if (result != 0) {
		warning("Interface: panel picture %u could not be decoded", (unsigned)resourceId);
		// The decoder may already have stored the width and height of a picture it then refused,
		// so the size is cleared as well. With a null image drawPanelPicture() draws nothing.
		panel.image = nullptr;
		panel.imageLength = 0;
		panel.imageWidth = panel.imageHeight = 0;
	}
}

// Modes other than main and converse leave _inventoryShown alone, so a map opened from the main
// panel keeps the inventory shown. The save reminder is on in main mode and off after a change to
// another. Where currentButton is cleared, the next hover starts without a button from the last
// visit.
void Interface::setMode(int mode) {
	debug(1, "Interface::setMode %i", mode);
	if (mode == kModeMain) {
		_inventoryShown = true;
		_saveReminder = 1;
	} else {
		_saveReminder = 0;
		// Hiding the inventory also makes room for the right portrait, which drawPortraits() shows
		// while _inventoryShown is false.
		if (mode == kModeConverse)
			_inventoryShown = false;
	}
	_mode = mode;
	switch (mode) {
	case kModeMain:
		_mainPanel.currentButton = nullptr;
		if (_vm->isIHNM())
			warning("FIXME: Implement IHNM differences from ExecuteInventoryPanel");
		break;
	case kModeOptions:
		_optionPanel.currentButton = nullptr;
		enterOptionPanel(mode);
		break;
	case kModeSave:
		_savePanel.currentButton = nullptr;
		enterOptionPanel(mode);
		break;
	case kModeQuit:
		_quitPanel.currentButton = nullptr;
		break;
	case kModeLoad:
		_loadPanel.currentButton = nullptr;
		break;
	case kModeConverse:
		_conversePanel.currentButton = nullptr;
		converseShowFromTop();
		break;
	case kModeMap:
		mapPanelShow();
		break;
	case kModeSceneSubstitute:
		_vm->_render->setFlag(kRenderNoScene);
		_vm->_screen->currentPalette(_savedPalette);
		break;
	case kModeBossKey:
		_vm->_render->setFlag(kRenderNoScene);
		break;
	default:
		break;
	}
	redraw();
}

void Interface::rememberMode() {
	// Scripts can ask twice (two placards in a row): the first stored mode stays.
	if (_savedMode != -1) {
		warning("Interface::rememberMode: mode %d already stored", _savedMode);
		return;
	}
	_savedMode = _mode;
}

// Sets _mode directly, so the entry steps of setMode() do not run again, and _inventoryShown and
// _saveReminder stay as they are. Emptying the slot to -1 lets the next rememberMode() store a
// mode.
void Interface::restoreMode() {
	if (_savedMode == -1) {
		warning("Interface::restoreMode: no mode stored");
		return;
	}
	_mode = _savedMode;
	_savedMode = -1;
	redraw();
}

// The state changes on the step from disabled to enabled, while the cursor is shown on every call.
// A mode set in between is replaced by the one disable() stored.
void Interface::enable() {
	if (!_enabled) {
		_enabled = true;
		_vm->_script->_skipSpeeches = false;
		if (_vm->_actor->_protagonist)
			_vm->_actor->_protagonist->_targetObject = 0;
		_mode = _inactiveMode;
		// disable() went through setMode(kModeNone), which cleared the reminder, so main mode has
		// to switch it on again here.
		if (_mode == kModeMain)
			_saveReminder = 1;
		redraw();
	}
	_vm->_screen->showCursor(true);
}

void Interface::disable() {
	if (_enabled) {
		_enabled = false;
		// The mode must be kept before setMode() overwrites it. The _enabled test protects it too:
		// a second disable() would otherwise store kModeNone and lose the mode to return to.
		_inactiveMode = _mode;
		setMode(kModeNone);
	}
	_vm->_screen->showCursor(false);
}

// Setting kFadeOut paints nothing, since redraw() returns early in that state; changing to another
// state brings the interface back.
void Interface::setFadeMode(int fadeMode) {
	_fadeState = fadeMode;
	redraw();
}

void Interface::setSaveReminderState(int state) {
	_saveReminder = state;
	redraw();
}

void Interface::drawPanelPicture(const InterfacePanel &panel) {
	if (!panel.image)
		return;
	const Common::Rect rect((int16)panel.x, (int16)panel.y, (int16)(panel.x + panel.imageWidth),
	                        (int16)(panel.y + panel.imageHeight));
	_vm->_screen->backBuffer().blit(rect, panel.image);
}

// Later parts are drawn over earlier ones, so the panel picture comes before its buttons, and the
// portraits and inventory come last. The map mode uses the main panel. In modes without a panel
// here, the status line, portraits and inventory calls still run.
void Interface::redraw() {
	if (!_vm->_scene->isGameStarted() || _fadeState == kFadeOut)
		return;
	drawStatusLine();
	if (_mode == kModeMain || _mode == kModeMap) {
		drawPanelPicture(_mainPanel);
		for (int verb = 0; verb < kVerbButtonsMax; verb++)
			if (_verbButtons[verb])
				drawVerbButton(_verbButtons[verb]);
	} else if (_mode == kModeConverse) {
		drawPanelPicture(_conversePanel);
		converseDisplayTextLines();
	}
	if (_vm->isIHNM()) {
		const int b = _vm->_spiritualBarometer;
		// The barometer dims the portrait background in palette entry 254: at 128, a component of
		// 200 becomes 200 * 128 / 256 = 100. From 256 up the entry turns white instead of the set
		// colour.
		if (b < 256)
			_vm->_screen->setPaletteColor(254, _portraitColor[0] * b / 256, _portraitColor[1] * b / 256,
			                              _portraitColor[2] * b / 256);
		else
			_vm->_screen->setPaletteColor(254, 255, 255, 255);
	}
	drawPortraits();
	drawInventoryStrip();
}

void Interface::drawPortraits() {
	const DisplayLayout &layout = _vm->getDisplayInfo();
	Surface &backBuffer = _vm->_screen->backBuffer();
	const Common::Rect &clip = _vm->getDisplayClip();
	// While the interface is disabled _mode is kModeNone, so the stored _inactiveMode is what
	// keeps the left portrait on screen.
	if (_mode == kModeMain || _mode == kModeConverse || _inactiveMode == kModeMain || _inactiveMode == kModeConverse) {
		// A number scripts set: one outside the list is left out.
		if (_leftPortraitSprite >= 0 && _leftPortraitSprite < _defaultPortraits.spriteCount)
			_vm->_sprite->draw(&backBuffer, clip, _defaultPortraits, _leftPortraitSprite,
			                   Common::Point((int16)(_mainPanel.x + layout.leftPortraitXOffset),
			                                 (int16)(_mainPanel.y + layout.leftPortraitYOffset)),
			                   256);
	}
	// A negative x offset in the layout means there is no right portrait.
	if (!_inventoryShown && layout.rightPortraitXOffset >= 0) {
		// Unlike the left number, a bad right number is changed for good, to sprite 0. That index
		// is still invalid for an empty list, hence the count test before drawing.
		if (_rightPortraitSprite < 0 || _rightPortraitSprite >= _rightPortraitList.spriteCount)
			_rightPortraitSprite = 0;
		if (_rightPortraitList.spriteCount > 0)
			_vm->_sprite->draw(&backBuffer, clip, _rightPortraitList, _rightPortraitSprite,
			                   Common::Point((int16)(_mainPanel.x + layout.rightPortraitXOffset),
			                                 (int16)(_mainPanel.y + layout.rightPortraitYOffset)),
			                   256);
	}
}

// Takes effect at the next redraw(); nothing is drawn here.
void Interface::setLeftPortrait(int sprite) {
	_leftPortraitSprite = sprite;
}

// The sprite number survives the change of list. If the new list is too short for it,
// drawPortraits() falls back to sprite 0.
void Interface::setRightPortraitList(uint32 resourceId) {
	_rightPortraitList.freeMem();
	_vm->_sprite->loadList((int)resourceId, _rightPortraitList);
}

void Interface::setDefaultPortraits(uint32 resourceId) {
	_defaultPortraits.freeMem();
	_vm->_sprite->loadList((int)resourceId, _defaultPortraits);
}

// The casts keep the low 8 bits, so 256 becomes 0; components should be 0 to 255. redraw() uses
// the colour for IHNM's palette entry 254.
void Interface::setPortraitBgColor(int red, int green, int blue) {
	_portraitColor[0] = (byte)red;
	_portraitColor[1] = (byte)green;
	_portraitColor[2] = (byte)blue;
}

void Interface::pointerEvent(const Common::Point &mousePoint, int updateFlags) {
	const bool click = (updateFlags & (kUpdateLeftClick | kUpdateRightClick)) != 0;
	const bool move = (updateFlags & kUpdatePointerMoved) != 0;
	// This must come before the return below, which drops the events of a disabled interface; it
	// is how a click cuts speech short while the player has no control.
	if (!_enabled && _mode == kModeNone && click)
		_vm->_actor->stopSpeech();
	if (!_vm->_scene->isGameStarted() || _fadeState == kFadeOut || !_enabled || _statusInputOpen)
		return;

	// In the option, converse and chapter modes a move takes precedence, so an update with both
	// bits set counts as a hover. handleMainUpdate() acts on both.
	switch (_mode) {
	case kModeMain:
		handleMainUpdate(mousePoint, updateFlags);
		break;
	case kModeOptions:
		if (move)
			optionPanelHover(mousePoint);
		else if (click)
			optionPanelClick(mousePoint);
		else if (updateFlags & kUpdateWheelUp)
			saveListScroll(-1);
		else if (updateFlags & kUpdateWheelDown)
			saveListScroll(1);
		break;
	case kModeSave:
	case kModeQuit:
	case kModeLoad:
		if (move)
			optionPanelHover(mousePoint);
		else if (click)
			optionPanelClick(mousePoint);
		break;
	case kModeConverse:
		if (move) {
			conversePanelHover(mousePoint);
		} else {
			if (click)
				conversePanelClick(mousePoint);
			else if (updateFlags & kUpdateWheelUp)
				converseScroll(-1);
			else if (updateFlags & kUpdateWheelDown)
				converseScroll(1);
			if (_vm->_puzzle->isActive())
				_vm->_puzzle->click(mousePoint);
		}
		break;
	case kModeMap:
		if (click)
			mapPanelHide();
		break;
	case kModeSceneSubstitute:
		if (click)
			leaveSceneSubstitute();
		break;
	case kModeChapterSelection:
		if (move) {
			// A click in this mode carries no position to chapterClick(), which uses the object
			// stored here by the last move.
			const uint16 object = _vm->_actor->objectAt(mousePoint, true);
			if (object != _vm->_script->_hoverObject)
				_vm->_script->_hoverObject = object;
		} else if (click) {
			chapterClick();
		}
		break;
	default:
		break;
	}
	// Stored after the handlers, because handleMainUpdate() compares the new point with the old
	// one to see the pointer cross between scene and panel. Updates dropped by the return above do
	// not change it.
	_previousPointer = mousePoint;
}

// sceneHeight divides the screen: rows from 0 to sceneHeight - 1 belong to the scene, the rest to
// the panel. Move and click are tested separately, so an update with both hovers first and then
// clicks.
void Interface::handleMainUpdate(const Common::Point &mousePoint, int updateFlags) {
	Script *script = _vm->_script;
	const int height = _vm->getDisplayInfo().sceneHeight;
	if (updateFlags & kUpdatePointerMoved) {
		if (mousePoint.y >= height) {
			// On the step from scene to panel, what the scene hover left is cleared. If a first
			// object is already chosen, slot 1 is emptied and the choice in slot 0 stays;
			// otherwise slot 0 is emptied.
			if (_previousPointer.y < height) {
				script->setRightVerb(kVerbNone);
				script->_hoverObject = 0;
				script->_pointedObject[script->_firstChosen ? 1 : 0] = 0;
			}
			mainPanelHover(mousePoint);
		} else {
			// One last panel hover with a point in the scene lets the panel drop its highlighted
			// verb. Without it the verb would stay lit after the pointer leaves.
			if (_previousPointer.y >= height)
				mainPanelHover(mousePoint);
			script->trackPointer(mousePoint);
		}
	}
	if (updateFlags & (kUpdateLeftClick | kUpdateRightClick)) {
		if (mousePoint.y >= height)
			mainPanelClick(mousePoint);
		else
			script->sceneClick(mousePoint, (updateFlags & kUpdateLeftClick) != 0);
	}
}

// Verbs are looked up first and end the hover early. Otherwise the pointer is over an arrow, which
// may scroll, or over something else, which goes to the script's pointer tracking.
void Interface::mainPanelHover(const Common::Point &mousePoint) {
	UiButton *verb = _mainPanel.hitTest(mousePoint, kHitVerbs);
	if (verb != _mainPanel.currentButton) {
		// currentButton may also be an arrow or inventory button, whose code is no verb, so the
		// kind is tested before the old verb is put out.
		if (_mainPanel.currentButton && _mainPanel.currentButton->kind == kButtonVerb)
			setVerbButtonState(_mainPanel.currentButton->code, 0);
		if (verb)
			setVerbButtonState(verb->code, 1);
	}
	if (verb) {
		_mainPanel.currentButton = verb;
		return;
	}
	// An arrow stays pressed while a mouse button is down. With state 1 still set by
	// mainPanelClick(), further moves over the arrow keep scrolling the inventory.
	if (!_vm->leftMouseButtonPressed() && !_vm->rightMouseButtonPressed()) {
		if (_inventoryUpButton)
			_inventoryUpButton->state = 0;
		if (_inventoryDownButton)
			_inventoryDownButton->state = 0;
	}
	UiButton *button = _mainPanel.hitTest(mousePoint, kHitAll);
	const bool arrow = button && button->kind == kButtonArrow;
	if (arrow) {
		if (button->state == 1)
			inventoryScroll(button->code);
	} else {
		_vm->_script->trackPointer(mousePoint);
	}
	// Must be worked out before currentButton is replaced. An arrow forces a redraw even if the
	// pointer stays on it, since its state or the inventory position may have changed.
	const bool changed = arrow || button != _mainPanel.currentButton;
	_mainPanel.currentButton = button;
	if (changed)
		redraw();
}

void Interface::mainPanelClick(const Common::Point &mousePoint) {
	UiButton *verb = _mainPanel.hitTest(mousePoint, kHitVerbs);
	if (verb) {
		_vm->_script->resetVerb(verb->code);
		return;
	}
	UiButton *button = _mainPanel.hitTest(mousePoint, kHitAll);
	if (button) {
		if (button->kind == kButtonArrow) {
			button->state = 1;
			inventoryScroll(button->code);
		} else if (button->kind == kButtonInventory) {
			Script *script = _vm->_script;
			// The pick comes before the verb test, so a verb it leaves pending runs on this same
			// click. Without a protagonist the idle step is skipped and the verb still runs.
			if (script->_hoverObject != 0)
				script->pickPointerObject(_vm->leftMouseButtonPressed());
			if (script->_actionVerb != kVerbNone) {
				if (_vm->_actor->_protagonist)
					_vm->_actor->_protagonist->_currentAction = kActionIdle;
				script->runPendingVerb();
			}
		}
		return;
	}
	const DisplayLayout &layout = _vm->getDisplayInfo();
	// Reached when no button was hit, so buttons win over the reminder. Its offsets are used as
	// screen coordinates, without adding the panel's position.
	const Common::Rect reminder((int16)layout.saveReminderXOffset, (int16)layout.saveReminderYOffset,
	                            (int16)(layout.saveReminderXOffset + layout.saveReminderWidth),
	                            (int16)(layout.saveReminderYOffset + layout.saveReminderHeight));
	if (_saveReminder > 0 && reminder.contains(mousePoint))
		setMode(kModeOptions);
}

// Speech stops even when the click is on nothing. The script then runs for the object of the last
// hover.
void Interface::chapterClick() {
	_vm->_actor->stopSpeech();
	const uint16 object = _vm->_script->_hoverObject;
	if (object == 0)
		return;
	int entry = 0;
	// The top three bits of an object number give its type and the low 13 its index: 0x6005 >> 13
	// is 3, a hit zone, with index 5.
	switch (object >> 13) {
	case 1:
		entry = _vm->_actor->getActor(object)->_scriptEntrypointNumber;
		break;
	case 2:
		entry = _vm->_actor->getObj(object)->_scriptEntrypointNumber;
		break;
	case 3: {
		HitZone *zone = _vm->_scene->_actionMap->getHitZone((int16)(object & 0x1FFF));
		// A zone without flag 2 leaves entry at 0, so clicking it starts nothing.
		if (zone->getFlags() & 2)
			entry = zone->getScriptNumber();
		break;
	}
	default:
		break;
	}
	// Entry 0 stands for no script. The event is queued rather than run here, with the object
	// passed along.
	if (entry > 0)
		_vm->_events->queue(Event::script(kEventExecNonBlocking, _vm->_scene->getScriptModuleNumber(), entry, kVerbUse,
		                                  object, 0, object));
}

} // End of namespace Saga
