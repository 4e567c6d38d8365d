// Broken Sword 2: the mouse engine: hot zones registered each cycle, the object under the
// pointer and its label, clicks turned into the player's actions, the mouse modes of the
// game area and the two menu bars, human off and on, and the conversation chooser.
#include "sword2/mouse.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "sword2/console.h"
#include "sword2/controls.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// Where a pointer's label goes, by pointer.
struct LabelOffset {
	int32 pointer;
	int16 x, y;
};

// The offsets are in pixels from the pointer position, with negative y upwards. A pointer missing
// from this table gets the (10, -10) set in showPointerText.
const LabelOffset kLabelOffsets[] = {
    {17, 15, -10},  {18, 10, -7},   {787, 15, -10}, {788, 20, 15},  {789, -10, 16},  {790, -22, 10},
    {791, -10, -16}, {792, 15, -15}, {793, 10, -12}, {794, 25, 10},  {795, 20, 16},   {796, -10, -20},
    {797, 20, 20},  {1440, 20, -20}, {1441, -20, -20}, {3099, 10, -40}, {3100, 20, -8},
};

// The five icons of the system bar.
const uint32 kSystemIcons[5] = {344, 335, 366, 364, 342};
// These values are both pocket numbers, counted from the left, and indexes into kSystemIcons, so
// the two lists must keep the same order. Restart is handled by the default case in
// systemMenuMouse.
enum { kOptionsIcon = 0, kQuitIcon = 1, kSaveIcon = 2, kRestoreIcon = 3, kRestartIcon = 4 };

const uint32 kMenuMusic = 221;

} // End of anonymous namespace

Mouse::Mouse(Sword2Engine *vm) : _vm(vm), _pos(0, 0) {
	for (MouseListEntry &e : _mouseList)
		e = MouseListEntry();
	_curMouse = 0;
	memset(_tempList, 0, sizeof(_tempList));
	_totalTemp = 0;
	memset(_inventoryList, 0, sizeof(_inventoryList));
	_inventoryCount = 0;
	memset(_subjectList, 0, sizeof(_subjectList));
	_defaultReply = 0;
	_chooserOpen = false;
	_menuState[0] = _menuState[1] = kMenuHidden;
	// The pocket icons and both animations start out null because the destructor frees them
	// whether or not anything was ever loaded.
	memset(_pocketIcons, 0, sizeof(_pocketIcons));
	memset(_pocketZoom, 0, sizeof(_pocketZoom));
	_iconCount = 0;
	_pointerRes = 0;
	memset(&_pointerAnim, 0, sizeof(_pointerAnim));
	memset(&_luggageAnim, 0, sizeof(_luggageAnim));
	_pointerFrame = 0;
	_mode = kMouseNormal;
	_pointerOff = false;
	_modeLocked = false;
	_luggageRes = 0;
	_heldLuggage = 0;
	_lastButton = _thisButton = 0;
	_pointerTextBloc = 0;
	_idleCycles = 0;
	_examining = false;
	_touching = _lastTouching = 0;
	_objectLabels = false;
	_dragPocket = 0;
	_pointerFlicked = false;
	_lastMenuTime = 0;
}

Mouse::~Mouse() {
	free(_pointerAnim.data);
	free(_luggageAnim.data);
	for (int m = 0; m < 2; m++)
		for (int p = 0; p < kTotalPockets; p++)
			free(_pocketIcons[m][p]);
}

// The caller supplies the buffer, so two names can be used in one debug message. The name stays
// empty below debug level 2 or when the resource does not exist, and then no resource is opened.
const char *Mouse::objectName(uint32 res, char *buf) {
	buf[0] = 0;
	if (gDebugLevel >= 2 && _vm->_resman->resourceExists(res)) {
		byte *data = _vm->_resman->openResource(res);
		strcpy(buf, ResourceName(data).text);
		_vm->_resman->closeResource(res);
	}
	return buf;
}

// ---- hot zones ----

void Mouse::registerMouse(byte *ob_mouse, BuildUnit *build_unit) {
	const MouseRecord mouse(ob_mouse);
	if (!mouse.getPointer())
		return;
	if (_curMouse >= kMaxMouseEvents)
		error("Object %d registers a 51st hot zone", (int)_vm->_logic->readVar(kVarId));
	MouseListEntry &e = _mouseList[_curMouse];
	if (build_unit) {
		e.rect.left = build_unit->x;
		e.rect.top = build_unit->y;
		e.rect.right = (int16)(build_unit->x + build_unit->scaledWidth + 1);
		e.rect.bottom = (int16)(build_unit->y + build_unit->scaledHeight + 1);
	} else {
		e.rect.left = (int16)mouse.getX1();
		e.rect.top = (int16)mouse.getY1();
		// Zones are stored with exclusive right and bottom edges, while the record's own corners
		// belong to the zone. An X2 of 50 becomes 51, so that x = 50 still hits.
		e.rect.right = (int16)(mouse.getX2() + 1);
		e.rect.bottom = (int16)(mouse.getY2() + 1);
	}
	e.priority = mouse.getPriority();
	e.pointer = mouse.getPointer() == 3100 ? 18 : mouse.getPointer();
	// A label belongs to the object that registered it.
	const int32 id = _vm->_logic->readVar(kVarId);
	// registerPointerText fills the slot at _curMouse without advancing it, so an object must set
	// its label before it registers its zone. Text left in the slot by a different object is
	// dropped here.
	if (e.pointerText && e.id != id)
		e.pointerText = 0;
	e.id = id;
	_curMouse++;
}

void Mouse::registerPointerText(int32 text_id) {
	if (_curMouse >= kMaxMouseEvents)
		error("Object %d labels a 51st hot zone", (int)_vm->_logic->readVar(kVarId));
	_mouseList[_curMouse].id = _vm->_logic->readVar(kVarId);
	_mouseList[_curMouse].pointerText = text_id;
}

// Zones are kept in screen-independent coordinates, so the scroll offset is added first. Priority
// 0 wins over 9, and among equals the zone registered first wins; a priority outside 0 to 9 is
// never found. A hit also builds the label as a side effect.
int32 Mouse::findObjectUnderPointer() {
	const LocationState *info = _vm->_screen->getScreenInfo();
	const int16 x = (int16)(_pos.x + info->scrollOffsetX), y = (int16)(_pos.y + info->scrollOffsetY);
	for (int32 priority = 0; priority < 10; priority++) {
		for (uint32 i = 0; i < _curMouse; i++) {
			const MouseListEntry &e = _mouseList[i];
			if (e.priority == priority && x >= e.rect.left && x < e.rect.right && y >= e.rect.top && y < e.rect.bottom) {
				_touching = (uint32)e.id;
				showPointerText(e.pointerText, e.pointer);
				return e.pointer;
			}
		}
	}
	_touching = 0;
	return 0;
}

void Mouse::showPointerText(int32 text_id, int32 pointer) {
	if (!_objectLabels || !text_id)
		return;
	int16 xOffset = 10, yOffset = -10;
	for (const LabelOffset &o : kLabelOffsets) {
		if (o.pointer == pointer) {
			xOffset = o.x;
			yOffset = o.y;
			break;
		}
	}
	// The label lies on the far side of the point from the pointer.
	uint8 justification;
	// Pointer 17 has the offset (15, -10): the label's bottom left corner is put 15 pixels right
	// of and 10 above the pointer position, so the text grows away from it.
	if (yOffset < 0)
		justification = xOffset == 0 ? kPosCentreBottom : xOffset > 0 ? kPosBottomLeft : kPosBottomRight;
	else if (yOffset > 0)
		justification = xOffset == 0 ? kPosCentreTop : xOffset > 0 ? kPosTopLeft : kPosTopRight;
	else
		justification = xOffset >= 0 ? kPosMiddleLeft : kPosMiddleRight;

	const uint32 textRes = (uint32)text_id >> 16, line = (uint32)text_id & 0xFFFF;
	if (!_vm->_resman->resourceExists(textRes))
		error("Label text %u does not exist", textRes);
	byte *text = _vm->_resman->openResource(textRes);
	// The characters start two bytes into the line. The resource has to stay open until
	// buildNewBloc has made its sprite from them.
	byte *ascii = _vm->fetchTextLine(text, line) + 2;
	_pointerTextBloc = _vm->_fontRenderer->buildNewBloc(ascii, (int16)(_pos.x + xOffset), (int16)(_pos.y + yOffset), 640, 184,
	                                                    kSpriteTrans | kSpriteDisplayAlign, _vm->_speechFont, justification);
	_vm->_resman->closeResource(textRes);
}

void Mouse::removePointerText() {
	if (_pointerTextBloc)
		_vm->_fontRenderer->killTextBloc(_pointerTextBloc);
	_pointerTextBloc = 0;
}

void Mouse::clearTouching() {
	if (_touching) {
		_touching = 0;
		_lastTouching = 0;
	}
}

// Compares the object touched in the last cycle with the one found now and changes the pointer
// only when they differ, or when the last cycle blanked it. Moving from object 20 to 30 takes two
// cycles: the first clears both ids and hides the pointer, the second finds 30 as if coming from
// empty ground.
void Mouse::trackTouchedObject() {
	_lastTouching = _touching;
	int32 pointer;
	// The cast makes a negative y very large, -5 becoming 65531, so one test covers both the top
	// bar and the bottom one.
	if ((uint16)_pos.y >= 400) {
		_touching = 0;
		pointer = 0;
	} else {
		pointer = findObjectUnderPointer();
	}
	if (!_pointerFlicked && _lastTouching == _touching)
		return;
	_pointerFlicked = false;

	if (!_lastTouching && _touching) {
		_lastTouching = _touching;
		if (!pointer) {
			char name[40];
			error("ERROR: mouse.pointer==0 for object %d (%s) - update logic script!", (int)_touching, objectName(_touching, name));
		}
		setPointer((uint32)pointer);
		// Changing the pointer does not end the carrying of an item, so its luggage picture is set
		// again from _heldLuggage.
		if (_vm->_logic->readVar(kVarObjectHeld))
			setLuggage(_heldLuggage);
	} else if (_lastTouching && !_touching) {
		_lastTouching = 0;
		setPointer(kNormalPointer);
	} else if (_lastTouching && _touching) {
		// Straight from one object onto the next: no pointer for one cycle.
		_touching = _lastTouching = 0;
		setPointer(0);
		_pointerFlicked = true;
	} else {
		setPointer(kNormalPointer);
	}
}

// Pockets are 40 pixels wide and start at x = 24. For 5 pockets x may run from 24 to 219, which
// gives 0 to 4; a count of 0 never gives a hit. Callers treat -1 as no pocket.
int Mouse::pocketAtPointer(int count) const {
	if (_pos.x < 24 || _pos.x > count * 40 + 19)
		return -1;
	return (_pos.x - 24) / 40;
}

void Mouse::countIdleCycles() {
	if (_vm->hasMouseEvent())
		_idleCycles = 0;
	else
		_idleCycles++;
}

void Mouse::runMouseCycle() {
	countIdleCycles();
	// Labels last one cycle. The old one goes before the mode handler runs, which builds a new one
	// if the pointer still lies on a labelled zone.
	removePointerText();

	// This comes before the _pointerOff test, so the system bar works for a dead player even while
	// the human is off.
	if (_vm->_logic->readVar(kVarPlayerDead)) {
		// A dead player can only use the system bar.
		if (_mode != kMouseSystemMenu) {
			_mode = kMouseSystemMenu;
			clearTouching();
			setPointer(kNormalPointer);
			buildSystemMenu();
		}
		systemMenuMouse();
		return;
	}
	if (_pointerOff)
		return;

	switch (_mode) {
	case kMouseNormal:
		normalMouse();
		break;
	case kMouseMenu:
		menuMouse();
		break;
	case kMouseDrag:
		dragMouse();
		break;
	case kMouseSystemMenu:
		systemMenuMouse();
		break;
	case kMouseHolding:
		holdingMouse();
		break;
	default:
		_mode = kMouseNormal;
		break;
	}
}

void Mouse::normalMouse() {
	Logic *l = _vm->_logic;
	// setObjectHeld locks the mode, which keeps both bars shut until addHuman. Without the lock, a
	// held item still blocks the system bar, and it makes the bottom bar open in drag mode.
	if (_pos.y < 0 && !_modeLocked && !l->readVar(kVarObjectHeld)) {
		_mode = kMouseSystemMenu;
		clearTouching();
		setPointer(kNormalPointer);
		buildSystemMenu();
		return;
	}
	if (_pos.y >= 400 && !_modeLocked) {
		_mode = l->readVar(kVarObjectHeld) ? kMouseDrag : kMouseMenu;
		clearTouching();
		setPointer(kNormalPointer);
		buildInventoryMenu();
		return;
	}

	trackTouchedObject();
	// Taking the event uses it up even when nothing is touched, so a click on empty ground or
	// during the blank cycle between two objects is not saved for later.
	PendingMouseEvent *me = _vm->takeMouseEvent();
	if (!me)
		return;
	const bool press = (me->buttons & (kButtonLeftDown | kButtonRightDown)) != 0;
	const LocationState *info = _vm->_screen->getScreenInfo();
	const int16 worldX = (int16)(_pos.x + info->scrollOffsetX), worldY = (int16)(_pos.y + info->scrollOffsetY);

	// While marking, the first press fixes one corner, later events that are not presses move the
	// other, a second press freezes the rectangle and a third allows a new one. No click reaches
	// the game meanwhile.
	Debugger *debugger = _vm->_debugger;
	if (debugger->_rectMarking) {
		// The debugger's rectangle takes the clicks.
		switch (debugger->_rectState) {
		case 0:
			if (press) {
				debugger->_rectX1 = debugger->_rectX2 = worldX;
				debugger->_rectY1 = debugger->_rectY2 = worldY;
				debugger->_rectState = 1;
			}
			break;
		case 1:
			if (press) {
				debugger->_rectState = 2;
			} else {
				debugger->_rectX2 = worldX;
				debugger->_rectY2 = worldY;
			}
			break;
		default:
			if (press)
				debugger->_rectState = 0;
			break;
		}
		return;
	}

	if (!_touching || !press)
		return;
	if (me->buttons & kButtonLeftDown) {
		l->writeVar(kVarLeftButton, 1);
		l->writeVar(kVarRightButton, 0);
		_thisButton = 0;
	} else {
		l->writeVar(kVarLeftButton, 0);
		l->writeVar(kVarRightButton, 1);
		_thisButton = 1;
	}
	l->writeVar(kVarClickX, worldX);
	l->writeVar(kVarClickY, worldY);

	// This must come before the repeated-click test below, which could otherwise swallow the
	// second click. Only the left button counts.
	if ((uint32)l->readVar(kVarExitClickId) == _touching && _thisButton == 0) {
		// A second click on an exit: out at once.
		noHuman();
		l->fnFadeDown(nullptr);
		l->writeVar(kVarAbandonWalk, 1);
		return;
	}
	// The same click on the same object again is ignored, but on the floor.
	if (_lastButton == _thisButton && (uint32)l->readVar(kVarClickedId) == _touching && _pointerRes != kNormalPointer)
		return;

	// The click variables are all written before the event is sent, so the player's script finds
	// the button, position and object of this click. Clearing the exit id makes an exit need two
	// clicks again.
	_lastButton = _thisButton;
	l->writeVar(kVarClickedId, (int32)_touching);
	l->writeVar(kVarExitClickId, 0);
	l->writeVar(kVarAbandonWalk, 0);
	l->sendPlayerEvent(kPlayerRes, (int32)_touching);

	char a[40], b[40];
	if (l->readVar(kVarObjectHeld))
		debug(2, "Used \"%s\" on \"%s\"", objectName((uint32)l->readVar(kVarObjectHeld), a), objectName(_touching, b));
	else if (_thisButton == 0)
		debug(2, "Left-clicked on \"%s\"", objectName(_touching, a));
	else
		debug(2, "Right-clicked on \"%s\"", objectName(_touching, a));
}

void Mouse::menuMouse() {
	if (_pos.y < 400) {
		_mode = kMouseNormal;
		hideMenu(kMenuBottom);
		return;
	}
	PendingMouseEvent *me = _vm->takeMouseEvent();
	if (!me)
		return;
	const int p = pocketAtPointer(kTotalPockets + 10);
	if (p < 0 || p >= kMaxInventory || !_inventoryList[p].iconRes)
		return;
	Logic *l = _vm->_logic;
	char name[40];
	if (me->buttons & kButtonRightDown) {
		// Examining hides the pointer, which stops the mouse modes until addHuman. _examining is
		// raised before the bar is rebuilt, and addHuman lowers it along with the held object.
		_examining = true;
		l->writeVar(kVarObjectHeld, _inventoryList[p].iconRes);
		l->writeVar(kVarExitClickId, 0);
		l->sendPlayerEvent(kPlayerRes, kInventoryRes);
		buildInventoryMenu();
		hidePointer();
		debug(2, "Right-click on \"%s\" icon", objectName((uint32)_inventoryList[p].iconRes, name));
	} else if (me->buttons & kButtonLeftDown) {
		_mode = kMouseDrag;
		_dragPocket = (uint32)p;
		l->writeVar(kVarObjectHeld, _inventoryList[p].iconRes);
		_heldLuggage = (uint32)_inventoryList[p].luggageRes;
		l->writeVar(kVarExitClickId, 0);
		buildInventoryMenu();
		setLuggage(_heldLuggage);
		debug(2, "Left-clicked on \"%s\" icon - switch to drag mode", objectName((uint32)_inventoryList[p].iconRes, name));
	}
}

void Mouse::dragMouse() {
	// Leaving the bar does not drop the item: kVarObjectHeld stays set, so it can be used on the
	// scene, and coming back below y = 400 enters drag mode again.
	if (_pos.y < 400) {
		_mode = kMouseNormal;
		hideMenu(kMenuBottom);
		return;
	}
	trackTouchedObject();
	PendingMouseEvent *me = _vm->takeMouseEvent();
	if (!me || !(me->buttons & kButtonLeftDown))
		return;
	const int p = pocketAtPointer(kTotalPockets + 10);
	if (p < 0 || p >= kMaxInventory || !_inventoryList[p].iconRes)
		return;
	Logic *l = _vm->_logic;
	_mode = kMouseMenu;
	setLuggage(0);
	if ((uint32)p == _dragPocket) {
		// Put back where it came from.
		l->writeVar(kVarObjectHeld, 0);
		_dragPocket = 0;
	} else {
		// Two different items are in play here: kVarObjectHeld still names the dragged one and
		// kVarCombineBase the one clicked. Both must be set when the event is sent.
		l->writeVar(kVarCombineBase, _inventoryList[p].iconRes);
		l->sendPlayerEvent(kPlayerRes, kInventoryRes);
		hidePointer();
		char a[40], b[40];
		debug(2, "Used \"%s\" on \"%s\"", objectName((uint32)l->readVar(kVarObjectHeld), a),
		      objectName((uint32)l->readVar(kVarCombineBase), b));
	}
	buildInventoryMenu();
}

void Mouse::systemMenuMouse() {
	Logic *l = _vm->_logic;
	const bool dead = l->readVar(kVarPlayerDead) != 0;
	// The bar opens at y below 0 and closes at y above 0, so at exactly 0 it stays as it is. For a
	// dead player it never closes here, and the click test below rejects clicks outside it.
	if (_pos.y > 0 && !dead) {
		_mode = kMouseNormal;
		hideMenu(kMenuTop);
		return;
	}
	PendingMouseEvent *me = _vm->takeMouseEvent();
	if (!me || !(me->buttons & kButtonLeftDown) || _pos.y > 0)
		return;
	const int hit = pocketAtPointer(5);
	if (hit < 0)
		return;
	// Saving is refused to the dead.
	if (hit == kSaveIcon && dead)
		return;

	for (int i = 0; i < 5; i++)
		if (i != hit)
			setPocketFromIcon(kMenuTop, (uint8)i, kSystemIcons[i], false);

	_vm->_sound->pauseFx();
	// The looping music's number is saved and put back around the menu tune, so the field goes on
	// naming the game's music while a dialog runs. The local copy is what restarts it afterwards.
	const uint32 loopingMusic = _vm->_sound->_loopingMusicId;
	int32 music[2] = {(int32)kMenuMusic, 1};
	l->fnPlayMusic(music);
	_vm->_sound->_loopingMusicId = loopingMusic;
	animateMenus();

	bool restored = false;
	switch (hit) {
	case kOptionsIcon: {
		OptionsDialog dialog(_vm);
		dialog.runModal();
		break;
	}
	case kQuitIcon: {
		QuitDialog dialog(_vm);
		dialog.runModal();
		break;
	}
	case kSaveIcon: {
		SaveDialog dialog(_vm);
		dialog.runModal();
		break;
	}
	case kRestoreIcon: {
		RestoreDialog dialog(_vm);
		restored = dialog.runModal() != 0;
		break;
	}
	default: {
		RestartDialog dialog(_vm);
		dialog.runModal();
		break;
	}
	}

	// The variable is read again because the dialog may have changed the game state; the earlier
	// copy in dead can be out of date. A player still dead gets the bar rebuilt.
	if (!l->readVar(kVarPlayerDead)) {
		_mode = kMouseNormal;
		hideMenu(kMenuTop);
	} else {
		setPointer(kNormalPointer);
		buildSystemMenu();
	}
	animateMenus();

	LocationState *info = _vm->_screen->getScreenInfo();
	if (info->newPalette == 99) {
		info->newPalette = 1;
	} else {
		if (info->backgroundLayerId)
			_vm->_screen->setFullPalette(0);
		info->newPalette = 0;
	}

	_vm->_sound->resumeFx();
	// A restored game keeps the music it was saved with.
	if (!restored) {
		// With no looping music before the menu, the menu tune has to be stopped, or it would play
		// on into the game.
		if (loopingMusic) {
			int32 again[2] = {(int32)loopingMusic, 1};
			l->fnPlayMusic(again);
		} else {
			l->fnStopMusic(nullptr);
		}
	}
}

// endConversation enters this mode when the pointer is still over the bottom bar. It keeps the
// inventory from opening there until the pointer has moved up to 399 or less.
void Mouse::holdingMouse() {
	if (_pos.y <= 399) {
		_mode = kMouseNormal;
		debug(5, "   releasing");
	}
}

// ---- human off and on ----

void Mouse::hidePointer() {
	_vm->_logic->writeVar(kVarMouseAvailable, 0);
	_pointerOff = true;
	setPointer(0);
	setLuggage(0);
}

void Mouse::noHuman() {
	hidePointer();
	removePointerText();
	// In a conversation the bottom bar holds the chooser's subjects, so it is left for
	// endConversation to hide.
	if (!_vm->_logic->readVar(kVarInConversation))
		hideMenu(kMenuBottom);
	if (_mode == kMouseSystemMenu) {
		_mode = kMouseNormal;
		hideMenu(kMenuTop);
	}
}

void Mouse::addHuman() {
	Logic *l = _vm->_logic;
	l->writeVar(kVarMouseAvailable, 1);
	// Hiding the pointer leaves no change for trackTouchedObject to notice. A nonzero _touching
	// supplies one: over empty ground the next cycle sees 1 turn to 0 and brings back the normal
	// pointer instead of returning early.
	if (_pointerOff) {
		_pointerOff = false;
		// The pointer shape is worked out afresh.
		_touching = 1;
	}
	l->writeVar(kVarClickedId, 0);
	_modeLocked = false;
	if (l->readVar(kVarObjectHeld)) {
		l->writeVar(kVarObjectHeld, 0);
		_examining = false;
		l->writeVar(kVarCombineBase, 0);
		setLuggage(0);
	}
	if (_pos.y >= 400) {
		if (_mode != kMouseHolding)
			_mode = kMouseNormal;
		setPointer(kNormalPointer);
	}
	// Colour 0 is white while the objects are discarded and black afterwards, which makes each
	// pass of the test visible.
	if (_vm->_debugger->_snrTest) {
		// The debugger's save-and-restore test: every object starts afresh.
		byte white[4] = {255, 255, 255, 0};
		byte black[4] = {0, 0, 0, 0};
		_vm->_screen->setPalette(0, 1, white, 1);
		_vm->_sound->stopAllFx();
		_vm->_resman->discardObjects(false);
		_vm->_screen->setPalette(0, 1, black, 1);
	}
}

void Mouse::setObjectHeld(uint32 res) {
	setLuggage(res);
	_vm->_logic->writeVar(kVarObjectHeld, (int32)res);
	_heldLuggage = res;
	_modeLocked = true;
}

void Mouse::refreshInventory() {
	_vm->_logic->writeVar(kVarCombineBase, 0);
	_examining = true;
	buildInventoryMenu();
	_examining = false;
}

// ---- conversations ----

void Mouse::startConversation() {
	// The flag is cleared only at the real start, since this may be called again within a
	// conversation. runChooser reads it to decide on automatic selection.
	if (!_vm->_logic->readVar(kVarInConversation))
		_vm->_logic->writeVar(kVarChooserCountFlag, 0);
	noHuman();
}

void Mouse::endConversation() {
	hideMenu(kMenuBottom);
	if (_pos.y > 399)
		_mode = kMouseHolding;
	_vm->_logic->writeVar(kVarInConversation, 0);
}

void Mouse::addSubject(int32 res, int32 ref) {
	Logic *l = _vm->_logic;
	const int32 n = l->readVar(kVarSubjectCount);
	// An empty list marks a new set of subjects, so the last set's default reply is forgotten.
	// Order matters: a default given while the count is 0 is wiped by the first subject added
	// after it.
	if (n == 0)
		_defaultReply = 0;
	if (res == -1) {
		_defaultReply = (uint32)ref;
		return;
	}
	debug(5, "fnAddSubject res %d, uid %d", (int)res, (int)ref);
	// The list holds thirty subjects; the scripts never add more.
	if (n < 0 || n >= kMaxSubjects) {
		warning("Subject %d (reply %d) does not fit: the chooser holds %d", (int)res, (int)ref, (int)kMaxSubjects);
		return;
	}
	_subjectList[n].res = (uint32)res;
	_subjectList[n].ref = (uint32)ref;
	l->writeVar(kVarSubjectCount, n + 1);
}

// Meant to be called again as long as it returns -1. The first call that needs a choice puts up
// the icons, and later ones wait for a left click. Otherwise it returns the chosen subject's ref
// and empties the list for the next set.
int32 Mouse::runChooser() {
	Logic *l = _vm->_logic;
	l->writeVar(kVarAutoSelected, 0);
	int32 n = l->readVar(kVarSubjectCount);
	if (n < 0)
		n = 0;
	else if (n > kMaxSubjects)
		n = kMaxSubjects;

	const int32 held = l->readVar(kVarObjectHeld);
	if (held) {
		// An item used on the partner: its subject's reply, or the default one.
		int32 response = (int32)_defaultReply;
		for (int32 i = 0; i < n; i++) {
			if ((int32)_subjectList[i].res == held) {
				response = (int32)_subjectList[i].ref;
				break;
			}
		}
		l->writeVar(kVarObjectHeld, 0);
		l->writeVar(kVarSubjectCount, 0);
		return response;
	}

	if (!l->readVar(kVarChooserCountFlag) && n == 1 && _subjectList[0].res == 65) {
		l->writeVar(kVarAutoSelected, 1);
		l->writeVar(kVarSubjectCount, 0);
		return (int32)_subjectList[0].ref;
	}

	if (!_chooserOpen) {
		if (!n)
			error("fnChoose with no subjects");
		for (int32 i = 0; i < kTotalPockets; i++) {
			if (i < n)
				setPocketFromIcon(kMenuBottom, (uint8)i, _subjectList[i].res, true);
			else
				setPocketIcon(kMenuBottom, (uint8)i, nullptr);
		}
		showMenu(kMenuBottom);
		setPointer(kNormalPointer);
		_chooserOpen = true;
		return -1;
	}

	PendingMouseEvent *me = _vm->takeMouseEvent();
	if (!me || !(me->buttons & kButtonLeftDown) || _pos.y < 400)
		return -1;
	// The count limits hits to filled pockets. With 3 subjects, x = 139 is pocket 2 and x = 140 is
	// a miss, so hit is a valid index into _subjectList.
	const int hit = pocketAtPointer(MIN<int32>(n, kTotalPockets));
	if (hit < 0)
		return -1;
	for (int32 i = 0; i < n && i < kTotalPockets; i++)
		if (i != hit)
			setPocketFromIcon(kMenuBottom, (uint8)i, _subjectList[i].res, false);
	l->writeVar(kVarResult, (int32)_subjectList[hit].res);
	_chooserOpen = false;
	l->writeVar(kVarSubjectCount, 0);
	setPointer(0);
	return (int32)_subjectList[hit].ref;
}

void Mouse::checkPlayerActivity(uint32 seconds) {
	// Time is counted in mouse cycles, 12 to the second: 10 seconds need 120 cycles without a
	// mouse event. Reporting idleness restarts the count, so the next report takes the full time
	// again.
	const uint32 threshold = seconds * 12;
	if (_idleCycles >= threshold) {
		_idleCycles = 0;
		_vm->_logic->writeVar(kVarResult, 1);
	} else {
		_vm->_logic->writeVar(kVarResult, 0);
	}
}

void Mouse::pauseMouse() {
	removePointerText();
	// The luggage's picture goes, its number stays for the resume.
	_cursors.clear();
	free(_luggageAnim.data);
	// The null keeps the destructor from freeing the same picture twice.
	_luggageAnim.data = nullptr;
	setPointer(0);
	// As in addHuman, a nonzero value makes the next tracking cycle see a change and set the
	// pointer again.
	_touching = 1;
}

void Mouse::unpauseMouse() {
	// Both tests are needed: a picture is reloaded only if an item is still held and its luggage
	// number survived the pause.
	if (_vm->_logic->readVar(kVarObjectHeld) && _luggageRes)
		setLuggage(_luggageRes);
}

} // End of namespace Sword2
