// Broken Sword 2: the two menu bars of fifteen pockets that ripple open and shut, their
// icons, the inventory the inventory object's script lists, and the system bar.
#include "sword2/mouse.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

const int kIconWide = 35, kIconDeep = 30;
// The position in this list is the pocket the icon goes into. buildSystemMenu also tests for one
// of these numbers by value, so a number changed here may have to change there too.
const uint32 kSystemMenuIcons[5] = {344, 335, 366, 364, 342};

// The rectangle of a pocket in the screen buffer.
Common::Rect pocketRect(uint8 menu, uint8 pocket) {
	// Pockets stand 40 pixels apart and the second bar lies 440 lines below the first: menu 1,
	// pocket 2 gives left 104, top 445, right 139 and bottom 475, the last two exclusive.
	Common::Rect r;
	r.top = (int16)(440 * menu + 5);
	r.left = (int16)(40 * pocket + 24);
	r.bottom = (int16)(r.top + kIconDeep);
	r.right = (int16)(r.left + kIconWide);
	return r;
}

} // End of anonymous namespace

// Only the state changes here; animateMenus moves the pockets. A bar caught while closing turns
// round from the zooms it has reached, as they are left alone.
int32 Mouse::showMenu(uint8 menu) {
	if (menu > 1)
		return kErrInvalidMenu;
	if (_menuState[menu] == kMenuShown || _menuState[menu] == kMenuOpening)
		return kErrMenuState;
	_menuState[menu] = kMenuOpening;
	return 0;
}

int32 Mouse::hideMenu(uint8 menu) {
	if (menu > 1)
		return kErrInvalidMenu;
	if (_menuState[menu] == kMenuClosing || _menuState[menu] == kMenuHidden)
		return kErrMenuState;
	_menuState[menu] = kMenuClosing;
	return 0;
}

// Replaces, or with a null icon empties, one pocket. The pocket keeps its own copy of kIconSize
// bytes, so the caller may release the icon afterwards. If the allocation fails, the old icon is
// already gone and the pocket stays empty.
int32 Mouse::setPocketIcon(uint8 menu, uint8 pocket, const byte *icon) {
	if (menu > 1)
		return kErrInvalidMenu;
	if (pocket >= kTotalPockets)
		return kErrInvalidPocket;
	if (_pocketIcons[menu][pocket]) {
		// The count must follow the filled pockets exactly, because animateMenus and nextMenuStep
		// derive their pace from it.
		_iconCount--;
		free(_pocketIcons[menu][pocket]);
		_pocketIcons[menu][pocket] = nullptr;
		// animateMenus skips pockets without an icon, so the old picture has to be wiped from the
		// buffer here or it would stay on screen.
		Common::Rect r = pocketRect(menu, pocket);
		byte *buf = _vm->_screen->getScreen();
		for (int y = r.top; y < r.bottom; y++)
			memset(buf + y * kScreenWide + r.left, 0, kIconWide);
		_vm->_screen->updateRect(&r);
	}
	if (!icon)
		return 0;
	_pocketIcons[menu][pocket] = (byte *)malloc(kIconSize);
	if (!_pocketIcons[menu][pocket])
		return kErrOutOfMemory;
	_iconCount++;
	memcpy(_pocketIcons[menu][pocket], icon, kIconSize);
	return 0;
}

void Mouse::setPocketFromIcon(uint8 menu, uint8 pocket, uint32 iconRes, bool coloured) {
	if (!_vm->_resman->resourceExists(iconRes))
		error("Icon %u does not exist", iconRes);
	byte *icon = _vm->_resman->openResource(iconRes);
	// The grey image first, then the coloured one.
	byte *image = _vm->section(icon, kResourceHeaderSize + (coloured ? kIconSize : 0), kIconSize, "icon image");
	// The image points into the open resource, so it must be copied into the pocket before the
	// resource is closed.
	setPocketIcon(menu, pocket, image);
	_vm->_resman->closeResource(iconRes);
}

// Skips the ripple: both bars become hidden with every zoom at zero, and the filled pockets are
// blanked. The icons themselves are kept, so a later showMenu can ripple the same ones open.
void Mouse::closeMenusAtOnce() {
	for (uint8 m = 0; m < 2; m++) {
		_menuState[m] = kMenuHidden;
		for (uint8 p = 0; p < kTotalPockets; p++) {
			_pocketZoom[m][p] = 0;
			if (!_pocketIcons[m][p])
				continue;
			Common::Rect r = pocketRect(m, p);
			byte *buf = _vm->_screen->getScreen();
			for (int y = r.top; y < r.bottom; y++)
				memset(buf + y * kScreenWide + r.left, 0, kIconWide);
			_vm->_screen->updateRect(&r);
		}
	}
}

uint32 Mouse::nextMenuStep() const {
	// Not yet started: the first call sets the pace; the next comes a slice later.
	if (!_lastMenuTime)
		return _vm->millis() + 10;
	// Rounds up to the first whole millisecond at which animateMenus gets a step. With 10 icons
	// the rate is 18 and the wait 42 ms: 42 * 18 / 750 is 1, while 41 ms would still give 0.
	const uint32 rate = _iconCount + 8;
	return _lastMenuTime + (750 + rate - 1) / rate;
}

void Mouse::animateMenus() {
	const uint32 now = _vm->millis();
	uint8 steps;
	if (!_lastMenuTime) {
		_lastMenuTime = now;
		steps = 1;
	} else {
		const uint32 d = now - _lastMenuTime;
		// After a long gap the ripple goes on by a single step instead of jumping ahead by all the
		// time missed.
		if (d > 250) {
			_lastMenuTime = now;
			steps = 1;
		} else {
			// More icons on show ripple faster.
			steps = (uint8)(d * (_iconCount + 8) / 750);
			// Advances only by the time the steps used up, so the remainder counts towards the
			// next call. When no step is due the time stays as it was.
			_lastMenuTime += steps * 750 / (_iconCount + 8);
		}
	}

	while (steps--) {
		for (int m = 0; m < 2; m++) {
			if (_menuState[m] != kMenuOpening && _menuState[m] != kMenuClosing)
				continue;
			const bool opening = _menuState[m] == kMenuOpening;
			const uint8 target = opening ? 8 : 0;
			bool done = true;
			// Runs from the last pocket down so that each takes its neighbour's zoom from the step
			// before. Pocket 0 alone counts up or down and the others trail it by one step each:
			// opening from zero, pocket 0 reaches 8 at step 8 and pocket 14 at step 22, which ends
			// the ripple.
			for (int p = kTotalPockets - 1; p > 0; p--) {
				_pocketZoom[m][p] = _pocketZoom[m][p - 1];
				if (_pocketZoom[m][p] != target)
					done = false;
			}
			if (_pocketZoom[m][0] != target) {
				done = false;
				_pocketZoom[m][0] = (uint8)(_pocketZoom[m][0] + (opening ? 1 : -1));
			}
			if (done)
				_menuState[m] = opening ? kMenuShown : kMenuClosed;
		}
	}

	Screen *screen = _vm->_screen;
	byte *buf = screen->getScreen();
	for (uint8 m = 0; m < 2; m++) {
		if (_menuState[m] == kMenuHidden)
			continue;
		// A bar that has just closed is still passed through once below, which wipes its pockets;
		// from the next call on it is skipped as hidden.
		if (_menuState[m] == kMenuClosed)
			_menuState[m] = kMenuHidden;
		for (uint8 p = 0; p < kTotalPockets; p++) {
			if (!_pocketIcons[m][p])
				continue;
			Common::Rect r = pocketRect(m, p);
			for (int y = r.top; y < r.bottom; y++)
				memset(buf + y * kScreenWide + r.left, 0, kIconWide);
			const uint8 z = _pocketZoom[m][p];
			if (z == 8) {
				for (int y = 0; y < kIconDeep; y++)
					memcpy(buf + (r.top + y) * kScreenWide + r.left, _pocketIcons[m][p] + y * kIconWide, kIconWide);
			} else if (z > 0) {
				// The shrunken icon grows about the centre of its pocket, 17 pixels right and 15
				// down from its corner. Zoom 4 gives halves of 8 and 7, so a 16 x 14 picture.
				const int halfWide = (17 * z) >> 3, halfDeep = (15 * z) / 8;
				const int cx = 41 + 40 * p, cy = 20 + 440 * m;
				if (halfWide && halfDeep)
					screen->scaleNearest(buf + (cy - halfDeep) * kScreenWide + cx - halfWide, kScreenWide, (uint16)(2 * halfWide),
					                     (uint16)(2 * halfDeep), _pocketIcons[m][p], kIconWide, kIconWide, kIconDeep);
			}
			screen->updateRect(&r);
		}
	}
}

// Takes one item as two little-endian 32-bit numbers, the icon and then the luggage resource, and
// appends it to the list that buildInventoryMenu empties before running the script.
void Mouse::addMenuObject(byte *ptr) {
	if (_totalTemp >= (uint32)kMaxInventory)
		error("The inventory script adds a 26th item");
	_tempList[_totalTemp].iconRes = (int32)READ_LE_UINT32(ptr);
	_tempList[_totalTemp].luggageRes = (int32)READ_LE_UINT32(ptr + 4);
	_totalTemp++;
}

void Mouse::buildInventoryMenu() {
	Logic *l = _vm->_logic;
	for (int i = 0; i < kMaxInventory; i++)
		_tempList[i].iconRes = 0;
	_totalTemp = 0;

	// The inventory object's script lists what the player owns, in the order owned.
	l->runResourceScript(kInventoryRes, 0);

	// Items kept from the last build keep their order; those gone leave.
	for (uint32 i = 0; i < _inventoryCount; i++) {
		// A match is struck from the new list and a miss from the old one. With A, B, C kept and
		// C, A, D listed, the old list becomes A, gap, C and only D is left as new.
		int j = 0;
		while (j < kMaxInventory && _tempList[j].iconRes != _inventoryList[i].iconRes)
			j++;
		if (j < kMaxInventory)
			_tempList[j].iconRes = 0;
		else
			_inventoryList[i].iconRes = 0;
	}
	_inventoryCount = 0;
	for (int i = 0; i < kMaxInventory; i++) {
		if (!_inventoryList[i].iconRes)
			continue;
		const MenuItem item = _inventoryList[i];
		// The entry is cleared before the copy is stored, because without a gap before it both are
		// the same place and the item would be lost.
		_inventoryList[i].iconRes = 0;
		_inventoryList[_inventoryCount++] = item;
	}
	// New items join at the end, after the kept ones have closed up: A, C, D in the example.
	for (int i = 0; i < kMaxInventory; i++)
		if (_tempList[i].iconRes && _inventoryCount < (uint32)kMaxInventory)
			_inventoryList[_inventoryCount++] = _tempList[i];

	const int32 held = l->readVar(kVarObjectHeld), combineBase = l->readVar(kVarCombineBase);
	// Items beyond the last pocket stay in the list but get no icon. Pockets past the end of the
	// list are emptied, since their entries have a zero icon.
	for (int p = 0; p < kTotalPockets; p++) {
		const int32 icon = _inventoryList[p].iconRes;
		if (!icon) {
			setPocketIcon(kMenuBottom, (uint8)p, nullptr);
			continue;
		}
		bool coloured;
		// While examining, only the held object is coloured. Otherwise a combination in progress
		// colours everything, and without one the held object alone is grey.
		if (_examining)
			coloured = icon == held;
		else if (combineBase)
			coloured = true;
		else
			coloured = icon != held;
		setPocketFromIcon(kMenuBottom, (uint8)p, (uint32)icon, coloured);
	}
	showMenu(kMenuBottom);
}

void Mouse::buildSystemMenu() {
	const bool dead = _vm->_logic->readVar(kVarPlayerDead) != 0;
	// With a dead player icon 366 is drawn from its grey image; the other four stay coloured.
	for (uint8 i = 0; i < 5; i++)
		setPocketFromIcon(kMenuTop, i, kSystemMenuIcons[i], !(dead && kSystemMenuIcons[i] == 366));
	showMenu(kMenuTop);
}

} // End of namespace Sword2
