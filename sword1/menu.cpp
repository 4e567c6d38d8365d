// Broken Sword 1: the object bar at the top and the subject bar at the bottom.
#include "sword1/menu.h"

#include "common/debug.h"
#include "sword1/logic.h"
#include "sword1/mouse.h"
#include "sword1/screen.h"
#include "sword1/sword1.h"
#include "sword1/sworddefs.h"

#include <cstring>

namespace Sword1 {

// Runs two strips of 40-pixel icons, one for carried objects and one for conversation subjects,
// and turns mouse clicks on them into script variables. Opening or closing a bar only sets its
// state; repeated calls to refresh then draw the fade and settle the bar as open or closed. Icons
// are rebuilt from the script variables whenever the selection may have changed, so HELD_OBJECT,
// SECOND_OBJECT and MENU_LOOK decide what is highlighted. For a conversation, addSubject fills the
// list, openChooser shows it, chooserLogic waits for a choice and closeChooser clears it away.
const uint8 Menu::kObjectBarFade[64] = {
	1, 7, 5, 3, 2, 4, 6, 0, 3, 1, 7, 5, 4, 6, 0, 2, 5, 3, 1, 7, 6, 0, 2, 4, 7, 5, 3, 1, 0, 2, 4, 6,
	7, 5, 3, 1, 0, 2, 4, 6, 5, 3, 1, 7, 6, 0, 2, 4, 3, 1, 7, 5, 4, 6, 0, 2, 1, 7, 5, 3, 2, 4, 6, 0};

// Row r counts down modulo 8 from 7 - r.
const uint8 Menu::kSubjectBarFade[64] = {
	7, 6, 5, 4, 3, 2, 1, 0, 0, 7, 6, 5, 4, 3, 2, 1, 1, 0, 7, 6, 5, 4, 3, 2, 2, 1, 0, 7, 6, 5, 4, 3,
	3, 2, 1, 0, 7, 6, 5, 4, 4, 3, 2, 1, 0, 7, 6, 5, 5, 4, 3, 2, 1, 0, 7, 6, 6, 5, 4, 3, 2, 1, 0, 7};

namespace {

// Indexed by subject minus kFirstSubject; the number after each row is the subject of its first
// entry, so 0x04040006 belongs to 257. A zero entry is drawn as a bare box.
const uint32 kSubjectIcons[120] = {
	0, 0x04040006, 0x0404000E, 0x0404005D, 0x0404003B, 0x0404003F, // 256
	0x04040019, 0x0404004E, 0x0403000E, 0x04040051, 0x0404002F, 0x04040025, // 262
	0x04040021, 0x0404004A, 0x04040022, 0x04040014, 0x0404000D, 0x04040036, // 268
	0x0404003A, 0x04040034, 0x04040010, 0x04040045, 0x04040029, 0x04040008, // 274
	0, 0x04040023, 0x04040009, 0x0404002B, 0, 0x04040057, // 280
	0x04040042, 0x0403000B, 0x04040018, 0x04040031, 0x04040007, 0x0403000D, // 286
	0x0404002E, 0x0404002D, 0x04040024, 0x04040055, 0x0404003D, 0x0404001E, // 292
	0x04040038, 0x0404000F, 0x04040003, 0x04030007, 0x04040039, 0x04040051, // 298
	0x04040001, 0x04040028, 0x04040015, 0x0404004F, 0x04040050, 0x0404000A, // 304
	0x0404001B, 0x04040040, 0x04040056, 0x04040030, 0, 0x04030005, // 310
	0x0404001F, 0x0404000B, 0x04030014, 0x04040058, 0x04040004, 0x04040059, // 316
	0x0404002C, 0x04040048, 0x04040044, 0x04030006, 0x04040017, 0x04040032, // 322
	0x0404004C, 0x04040016, 0x04040012, 0x04040054, 0x0404000C, 0x04040033, // 328
	0x04040011, 0x04030025, 0x04040046, 0x04040000, 0x04040005, 0x04040043, // 334
	0x04030009, 0x0404003C, 0x0404005A, 0x0404005B, 0x04030003, 0x04030020, // 340
	0x04040037, 0x0403000B, 0x04040041, 0x0404001D, 0x0404004B, 0x0404002A, // 346
	0x04040047, 0x0404005C, 0x0404004D, 0x04030019, 0x04040049, 0x04040013, // 352
	0x0404001C, 0x04040020, 0x0404003E, 0, 0x04040026, 0x04040052, // 358
	0x04040053, 0x04040035, 0x04040002, 0x04040027, 0x0404001A, 0x04040003, // 364
	0x04030026, 0x04030008, 0, 0, 0, 0, // 370
};
// Indexed by the object number itself, with entry 0 as filler, so kPocketObjectCount must not
// exceed 52.
const uint32 kObjectTexts[53] = {0, 1, 2, 0, 7, 8, 9, 0, 12, 13, 14, 57, 18, 19, 20, 21, 71, 25, 26, 27, 28, 29, 30, 31, 32, 33, 74, 75, 36, 76, 79, 41, 42, 80, 44, 45, 46, 81, 82, 48, 69, 50, 72, 73, 0, 77, 78, 51, 52, 83, 84, 55, 56};

const int32 kMaxFadeLevel = 8;

// Returns a reference, so assigning to the result changes the script variable itself.
int32 &scriptVar(int v) {
	return Logic::_scriptVars[v];
}

} // End of anonymous namespace

// Object 43 shares the icon of object 16 and takes no number of its own, so the offset drops by
// one after it: 42 gives 0x0403002B and 44 gives 0x0403002C.
uint32 Menu::objectIcon(int32 object) {
	if (object < 1 || object > kPocketObjectCount)
		return 0;
	if (object <= 42)
		return 0x04030001 + object;
	if (object == 43)
		return 0x04030011;
	return 0x04030000 + object;
}

// Follows the same pattern as objectIcon: 43 reuses the picture of 16, while 42 gives 0x04020029
// and 44 gives 0x0402002A.
uint32 Menu::objectLuggage(int32 object) {
	if (object < 1 || object > kPocketObjectCount)
		return 0;
	if (object <= 42)
		return 0x04020000 + object - 1;
	if (object == 43)
		return 0x0402000F;
	return 0x04020000 + object - 2;
}

uint32 Menu::objectText(int32 object) {
	return object >= 1 && object <= kPocketObjectCount ? kObjectTexts[object] : 0;
}

uint32 Menu::subjectIcon(int32 subject) {
	if (subject < (int32)kFirstSubject || subject > (int32)kLastSubject)
		return 0;
	return kSubjectIcons[subject - kFirstSubject];
}

MenuIcon::MenuIcon(uint8 bar, uint8 position, uint32 resourceId, uint32 frame, Screen *screen)
    : _bar(bar), _position(position), _resourceId(resourceId), _frame(frame), _selected(false), _screen(screen) {
}

bool MenuIcon::wasClicked(uint16 x, uint16 y) const {
	const bool inBand = _bar == kMenuTop ? y < 40 : y >= 440;
	// Position 3 covers x from 120 to 159, so neighbouring icons never both match.
	return inBand && x >= _position * 40 && x < _position * 40 + 40;
}

void MenuIcon::draw(const uint8 *fadeMask, int8 fadeLevel) {
	// An item without an icon shows the bare box.
	const uint32 resource = _resourceId ? _resourceId : 0xFFFFFFFF;
	// The selected look is the frame right after the normal one, so the resource needs both.
	_screen->drawIcon((uint16)(_position * 40), _bar == kMenuTop ? 0 : 440, resource, _selected ? _frame + 1 : _frame,
	                  fadeMask, fadeLevel);
}

Menu::Menu(Screen *screen, Mouse *mouse)
    : _subjectBarStatus(kMenuClosed), _objectBarStatus(kMenuClosed), _fadeSubject(0), _fadeObject(0), _objectCount(0),
      _screen(screen), _mouse(mouse) {
	// The icon slots must start as null because the first build deletes whatever they hold.
	memset(_subjects, 0, sizeof(_subjects));
	memset(_objects, 0, sizeof(_objects));
	memset(_subjectList, 0, sizeof(_subjectList));
	memset(_objectList, 0, sizeof(_objectList));
}

Menu::~Menu() {
	deleteObjectIcons();
	deleteSubjectIcons();
}

// Scripts share this variable, so it is clamped before it bounds a loop over the subject slots: -1
// gives 0.
int Menu::subjectCount() const {
	const int32 n = Logic::_scriptVars[SUBJECT_COUNT];
	return n < 0 ? 0 : n > kBarIcons ? kBarIcons : n;
}

void Menu::deleteObjectIcons() {
	for (MenuIcon *&icon : _objects) {
		delete icon;
		// A null slot makes a second delete harmless and tells drawBar to show an empty box.
		icon = nullptr;
	}
}

void Menu::deleteSubjectIcons() {
	for (MenuIcon *&icon : _subjects) {
		delete icon;
		icon = nullptr;
	}
}

void Menu::buildObjectIcons() {
	deleteObjectIcons();
	_objectCount = 0;
	for (int n = 1; n <= kPocketObjectCount; n++)
		if (scriptVar(POCKET_1 + n - 1))
			_objectList[_objectCount++] = (uint32)n;
	const int32 held = scriptVar(HELD_OBJECT), second = scriptVar(SECOND_OBJECT);
	for (uint32 i = 0; i < _objectCount; i++) {
		const uint32 obj = _objectList[i];
		_objects[i] = new MenuIcon(kMenuTop, (uint8)i, objectIcon((int32)obj), 0, _screen);
		bool selected;
		// With the subject bar closed and no look under way, holding 5 selects everything except
		// 5, and using 5 on 9 selects just those two. Otherwise holding 5 selects 5 alone. With
		// nothing held and no second object, all are selected in either case.
		if (scriptVar(MENU_LOOK) == 0 && _subjectBarStatus == kMenuClosed)
			selected = second ? (obj == (uint32)held || obj == (uint32)second) : obj != (uint32)held;
		else
			selected = !held || obj == (uint32)held;
		_objects[i]->setSelect(selected);
	}
}

void Menu::buildSubjectIcons() {
	deleteSubjectIcons();
	const int count = subjectCount();
	const int32 held = scriptVar(HELD_OBJECT);
	for (int i = 0; i < count; i++) {
		_subjects[i] = new MenuIcon(kMenuBot, (uint8)i, subjectIcon((int32)_subjectList[i]), 0, _screen);
		_subjects[i]->setSelect(!held || (uint32)held == _subjectList[i]);
	}
}

// Goes through every slot, not just the filled ones, so the strip is complete and old icons are
// painted over.
void Menu::drawBar(uint8 bar, const uint8 *mask, int8 level) {
	MenuIcon *const *icons = bar == kMenuTop ? _objects : _subjects;
	for (int i = 0; i < kBarIcons; i++) {
		if (icons[i])
			icons[i]->draw(mask, level);
		else
			_screen->drawIcon((uint16)(i * 40), bar == kMenuTop ? 0 : 440, 0xFFFFFFFF, 0, mask, level);
	}
}

// Bars that are still fading are skipped here, as refresh draws those with their mask and level.
void Menu::redrawOpenBars() {
	if (_objectBarStatus == kMenuOpen) {
		buildObjectIcons();
		drawBar(kMenuTop, nullptr, 0);
	}
	if (_subjectBarStatus == kMenuOpen) {
		buildSubjectIcons();
		drawBar(kMenuBot, nullptr, 0);
	}
}

void Menu::refresh(uint8 bar) {
	uint8 &state = bar == kMenuTop ? _objectBarStatus : _subjectBarStatus;
	int8 &level = bar == kMenuTop ? _fadeObject : _fadeSubject;
	if (state != kMenuOpening && state != kMenuClosing)
		return;
	// Drawing comes before the level changes, so both end levels are shown: a full opening draws
	// levels 0 to 8 in nine calls, and the call that draws 8 marks the bar open.
	drawBar(bar, bar == kMenuTop ? kObjectBarFade : kSubjectBarFade, level);
	if (state == kMenuOpening) {
		if (level >= kMaxFadeLevel)
			state = kMenuOpen;
		else
			level++;
	} else {
		if (level <= 0) {
			// Icons are needed until the last fade step is drawn, so they are deleted only now.
			if (bar == kMenuTop)
				deleteObjectIcons();
			else
				deleteSubjectIcons();
			state = kMenuClosed;
		} else {
			level--;
		}
	}
}

// The variables are cleared before the build so that all icons start selected. A bar caught while
// closing keeps its fade level and turns back from there; one already opening just gets fresh
// icons.
void Menu::openObjectBar() {
	scriptVar(HELD_OBJECT) = 0;
	scriptVar(SECOND_OBJECT) = 0;
	scriptVar(MENU_LOOK) = 0;
	buildObjectIcons();
	if (_objectBarStatus == kMenuOpen) {
		drawBar(kMenuTop, nullptr, 0);
	} else if (_objectBarStatus == kMenuClosed) {
		_objectBarStatus = kMenuOpening;
		_fadeObject = 0;
	} else if (_objectBarStatus == kMenuClosing) {
		_objectBarStatus = kMenuOpening;
	}
}

// The icons stay until refresh has faded the bar out. A bar stopped while opening fades from the
// level it had reached.
void Menu::closeObjectBar() {
	if (_objectBarStatus != kMenuClosed)
		_objectBarStatus = kMenuClosing;
}

// Sets the state without a test, so a closed bar is drawn once more at level 0 by refresh before
// it is closed again.
void Menu::releaseObjectBar() {
	_objectBarStatus = kMenuClosing;
}

// Returns a slot number counted from 1, or 0 for no choice. Only an open subject bar can give a
// choice; otherwise object clicks act through the script variables and the result is 0.
uint8 Menu::checkClick(uint8 bar) {
	const uint16 buttons = _mouse->buttonEvents();
	if (!buttons)
		return 0;
	int16 x, y;
	_mouse->giveCoords(&x, &y);
	MenuIcon *const *icons = bar == kMenuTop ? _objects : _subjects;
	const uint32 *list = bar == kMenuTop ? _objectList : _subjectList;
	const int count = bar == kMenuTop ? (int)(_objectCount < (uint32)kBarIcons ? _objectCount : (uint32)kBarIcons)
	                                  : subjectCount();
	int32 &held = scriptVar(HELD_OBJECT);
	if (_subjectBarStatus == kMenuOpen) {
		// Pressing picks and releasing confirms: a press on the third subject puts it in
		// HELD_OBJECT, and the release returns 3 wherever the pointer is by then. An entry held
		// from the other bar is not found in this list and gives 0.
		if (held && (buttons & kBsLeftUp)) {
			for (int i = 0; i < count; i++)
				if (list[i] == (uint32)held)
					return (uint8)(i + 1);
			return 0;
		}
		if (buttons & kBsLeftDown)
			for (int i = 0; i < count; i++)
				if (icons[i] && icons[i]->wasClicked((uint16)x, (uint16)y)) {
					held = (int32)list[i];
					redrawOpenBars();
					return 0;
				}
		return 0;
	}
	if (bar != kMenuTop)
		return 0;
	for (int i = 0; i < count; i++) {
		if (!icons[i] || !icons[i]->wasClicked((uint16)x, (uint16)y))
			continue;
		const int32 obj = (int32)list[i];
		if (buttons & kBsRightDown) {
			held = obj;
			scriptVar(MENU_LOOK) = 1;
			scriptVar(OBJECT_TEXT) = (int32)objectText(obj);
		} else if (buttons & kBsLeftDown) {
			if (!held) {
				held = obj;
				_mouse->setLuggage(objectLuggage(obj));
			} else if (held == obj) {
				_mouse->setLuggage(0);
				held = 0;
			} else {
				// The first object stays in HELD_OBJECT, so scripts can see the pair and the
				// redraw highlights both.
				scriptVar(SECOND_OBJECT) = obj;
				_mouse->setLuggage(0);
			}
		}
		break;
	}
	redrawOpenBars();
	return 0;
}

void Menu::checkObjectBar() {
	if (_objectBarStatus == kMenuOpen)
		checkClick(kMenuTop);
}

// Subjects must have been added beforehand. HELD_OBJECT is cleared before the build, or a leftover
// value would leave subjects unselected.
void Menu::openChooser(Object *compact) {
	scriptVar(HELD_OBJECT) = 0;
	_mouse->setLuggage(0);
	buildSubjectIcons();
	compact->set(kObjLogic, kLogicChoose);
	_mouse->controlPanel(true);
	_subjectBarStatus = kMenuOpening;
}

// Returns true once a choice is made and hands the compact back to its script. The slot number is
// not passed on; the chosen object or subject is left in HELD_OBJECT.
bool Menu::chooserLogic(Object *compact) {
	uint8 choice = 0;
	if (_objectBarStatus == kMenuOpen)
		choice = checkClick(kMenuTop);
	if (!choice)
		choice = checkClick(kMenuBot);
	if (!choice)
		return false;
	compact->set(kObjLogic, kLogicScript);
	return true;
}

// Clears HELD_OBJECT, so the choice must be read before this call. SUBJECT_COUNT and the subject
// list are left as they are.
void Menu::closeChooser() {
	scriptVar(HELD_OBJECT) = 0;
	if (_subjectBarStatus != kMenuClosed)
		_subjectBarStatus = kMenuClosing;
	if (_objectBarStatus != kMenuClosed)
		_objectBarStatus = kMenuClosing;
	_mouse->controlPanel(false);
	_mouse->setLuggage(0);
}

// The count doubles as the next free slot: with 3 subjects listed, the new one goes to index 3 and
// the count becomes 4.
void Menu::addSubject(uint32 subject) {
	const int32 count = scriptVar(SUBJECT_COUNT);
	// The list holds 16: a seventeenth subject is not offered.
	if (count < 0 || count >= kBarIcons) {
		warning("Menu::addSubject: no room for subject %u after %d", subject, (int)count);
		return;
	}
	_subjectList[count] = subject;
	scriptVar(SUBJECT_COUNT) = count + 1;
}

} // End of namespace Sword1
