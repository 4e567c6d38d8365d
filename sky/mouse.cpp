// The pointer: its shapes (system and carried-object cursors), its position and buttons, and
// handing control to and from the player.
#include "sky/mouse.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "sky/compact.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/sky.h"
#include "sky/struc.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

// Mouse lists link on through 0xFFFF entries; more links than this is a loop.
const uint32 kMouseMaxListLinks = 1000;

// The object menu compacts whose cursors file the object cursor file holds, in its order.
const uint16 kMouseMainObjects[24] = {
	65, 9, 66, 64, 8, 63, 10, 11, 71, 76, 37, 36, 42, 75, 79, 6, 74, 39, 49, 43, 34, 35, 77, 38,
};
// Searched when the list above gives position 0. Positions start from 0 again here, so each one
// picks the same frame pair as that position in the first list; what the pair shows depends on the
// object cursor file loaded.
const uint16 kMouseLincObjects[21] = {
	24625, 24649, 24827, 24651, 24583, 24581, 24582, 24628, 24650, 24629, 24732,
	24631, 24584, 24630, 24626, 24627, 24632, 24643, 24828, 24830, 24829,
};

// Frame n of a sprite block: its pixels, or null when the block does not hold them.
const byte *spriteFrame(const byte *data, uint32 size, uint32 n, uint16 *w, uint16 *h) {
	// The size test comes before the header is read. A file that failed to load arrives here as
	// null with size 0.
	if (!data || size < kDataFileHeaderSize)
		return nullptr;
	*w = READ_LE_UINT16(data + kHeaderWidth);
	*h = READ_LE_UINT16(data + kHeaderHeight);
	const uint32 frameSize = READ_LE_UINT16(data + kHeaderFrameSize);
	const uint32 start = kDataFileHeaderSize + n * frameSize;
	// The order matters: size - start would wrap round if start > size were not ruled out first.
	// With size 1000, start 900 and frames of 256 bytes, only 100 bytes are left and the frame is
	// refused.
	if ((uint32)*w * *h > frameSize || start > size || frameSize > size - start)
		return nullptr;
	return data + start;
}

} // End of anonymous namespace

// _skyLogic stays null until useLogicInstance is called, which must happen before update or
// addHuman has a script to run.
Mouse::Mouse(OSystem *system, Disk *disk, SkyCompact *compact)
    : _clickPending(0), _button(0), _leftHeld(false), _x(160), _y(96), _currentCursor(kMouseBlank), _cursorData(nullptr), _cursorSize(0),
      _objectCursorData(nullptr), _objectCursorSize(0), _system(system), _skyDisk(disk), _skyLogic(nullptr),
      _skyCompact(compact) {
	_cursorData = _skyDisk->loadFile(kFileSystemCursors);
	// The size belongs to the latest load, so it is fetched before the object cursors are loaded.
	_cursorSize = _cursorData ? _skyDisk->lastLoadSize() : 0;
	loadObjectCursors(kFileObjectCursors);
}

Mouse::~Mouse() {
	free(_cursorData);
	free(_objectCursorData);
}

// Replaces the file only. The shape in use is a copy in the system cursors, so it changes at the
// next setHandCursor.
void Mouse::loadObjectCursors(uint16 fileNr) {
	free(_objectCursorData);
	_objectCursorData = _skyDisk->loadFile(fileNr);
	_objectCursorSize = _objectCursorData ? _skyDisk->lastLoadSize() : 0;
}

void Mouse::update(uint16 x, uint16 y) {
	_x = x;
	_y = y;
	// Set anew each frame, so a click that takeClick has not fetched by the next update is lost.
	_clickPending = _button != 0;
	const uint32 *vars = Logic::_scriptVariables;
	// Status bit 2 turns on the search for items and bit 4 the clicks, which count only while bit
	// 2 is set too. kVarMouseStop overrides both.
	if (!vars[kVarMouseStop] && (vars[kVarMouseStatus] & 2)) {
		pointerEngine((uint16)(x + kTopLeftX), (uint16)(y + kTopLeftY));
		// Runs after the search, so that the click goes to the item found in this frame.
		if (vars[kVarMouseStatus] & 4)
			buttonEngine();
	}
	// A press lasts for one update even while the mouse is stopped; otherwise it would fire once
	// control came back.
	_button = 0;
}

// Walks the current mouse list and takes the first item whose box holds the point, so list order
// decides between overlapping items. Scripts run only when the item changes.
void Mouse::pointerEngine(uint16 xPos, uint16 yPos) {
	uint32 *vars = Logic::_scriptVariables;
	const uint16 *list = (const uint16 *)_skyCompact->fetchCpt((uint16)vars[kVarMouseListNo]);
	if (!list)
		error("Mouse: list %d does not exist", (int)(uint16)vars[kVarMouseListNo]);
	uint32 i = 0, links = 0;
	for (;;) {
		const uint16 id = _skyCompact->word(list, i++);
		if (!id)
			break;
		if (id == 0xFFFF) {
			// A list that continues in another compact; a loop of links would never end.
			if (++links > kMouseMaxListLinks)
				error("Mouse: list %d links on more than %d times", (int)(uint16)vars[kVarMouseListNo], (int)kMouseMaxListLinks);
			// The word after the marker is the next list's number: in 5, 0xFFFF, 40 the search
			// goes on at the start of list 40.
			const uint16 next = _skyCompact->word(list, i);
			list = (const uint16 *)_skyCompact->fetchCpt(next);
			if (!list)
				error("Mouse: list %d does not exist", (int)next);
			i = 0;
			continue;
		}
		Compact *item = _skyCompact->fetchCpt(id);
		if (!item)
			error("Mouse: compact %d does not exist", (int)id);
		if (item->screen != vars[kVarScreen] || !(item->status & kStatusMouse))
			continue;
		// Signed, so that a box can begin left of or above zero: 5 with an offset of -10 gives -5.
		// Both edges count as inside, so left 100 and size 20 cover 100 to 120.
		const int16 left = (int16)(item->xCoord + item->mouseRelX);
		const int16 top = (int16)(item->yCoord + item->mouseRelY);
		if ((int16)xPos < left || (int16)yPos < top || (int16)xPos > (int16)(left + item->mouseSizeX) ||
		    (int16)yPos > (int16)(top + item->mouseSizeY))
			continue;
		if (id == vars[kVarSpecialItem])
			return;
		// Stored before either script runs, so both find the new item's number. The old leave
		// script must run before kVarGetOff is replaced below.
		vars[kVarSpecialItem] = id;
		if (vars[kVarGetOff])
			_skyLogic->runScriptFor(vars[kVarGetOff], item);
		vars[kVarGetOff] = item->mouseOff;
		if (item->mouseOn)
			_skyLogic->runScriptFor(item->mouseOn, item);
		return;
	}
	// Nothing under the pointer: the last item is left.
	if (vars[kVarSpecialItem]) {
		vars[kVarSpecialItem] = 0;
		// The low 16 bits are the first argument and the high 16 the second: 0x00020017 calls
		// script(23, 2).
		if (vars[kVarGetOff])
			_skyLogic->script((uint16)vars[kVarGetOff], (uint16)(vars[kVarGetOff] >> 16));
		vars[kVarGetOff] = 0;
	}
}

void Mouse::buttonEngine() {
	if (!_button)
		return;
	uint32 *vars = Logic::_scriptVariables;
	// The script variable gets the button even when no item is under the pointer.
	vars[kVarButton] = _button;
	if (!vars[kVarSpecialItem])
		return;
	Compact *item = _skyCompact->fetchCpt((uint16)vars[kVarSpecialItem]);
	if (item && item->mouseClick)
		_skyLogic->runScriptFor(item->mouseClick, item);
}

bool Mouse::takeClick() {
	const bool clicked = _clickPending != 0;
	_clickPending = 0;
	return clicked;
}

void Mouse::setCursor(uint16 frame, uint8 hotX, uint8 hotY) {
	// Kept even when the frame turns out to be missing; the pointer on screen then stays as it
	// was.
	_currentCursor = frame;
	uint16 w = 0, h = 0;
	const byte *pixels = spriteFrame(_cursorData, _cursorSize, frame, &w, &h);
	if (!pixels) {
		warning("Mouse: cursor frame %d is not in the cursor file", frame);
		return;
	}
	_system->setMouseCursor(pixels, w, h, hotX, hotY, 0);
	_system->showMouse(frame != kMouseBlank);
}

// Copies the held object's frame over frame kMouseObject of the system cursors, then shows that
// frame.
void Mouse::setHandCursor(bool open) {
	const uint32 held = Logic::_scriptVariables[kVarObjectHeld];
	if (!open && !held) {
		setCursor(kMouseNormal, 0, 0);
		return;
	}
	// 0 also stands for not found. Object 65, at position 0, therefore goes through the second
	// search too and keeps 0, as does an object in neither list.
	uint32 index = 0;
	for (uint32 i = 0; i < ARRAYSIZE(kMouseMainObjects); i++)
		if (kMouseMainObjects[i] == held) {
			index = i;
			break;
		}
	if (!index)
		for (uint32 i = 0; i < ARRAYSIZE(kMouseLincObjects); i++)
			if (kMouseLincObjects[i] == held) {
				index = i;
				break;
			}
	uint16 ow = 0, oh = 0, sw = 0, sh = 0;
	// Each object has two frames, closed then open: object 64 at position 3 uses frames 6 and 7.
	const byte *object = spriteFrame(_objectCursorData, _objectCursorSize, index * 2 + (open ? 1 : 0), &ow, &oh);
	byte *slot = (byte *)spriteFrame(_cursorData, _cursorSize, kMouseObject, &sw, &sh);
	if (object && slot) {
		const uint32 objectSize = READ_LE_UINT16(_objectCursorData + kHeaderFrameSize);
		const uint32 slotSize = READ_LE_UINT16(_cursorData + kHeaderFrameSize);
		// The smaller frame size limits the copy, so it cannot run into the next system cursor.
		// The system file's width and height still apply.
		memcpy(slot, object, objectSize < slotSize ? objectSize : slotSize);
	}
	setCursor(kMouseObject, 5, 5);
}

bool Mouse::addHuman() {
	uint32 *vars = Logic::_scriptVariables;
	// While the mouse is stopped nothing changes, yet the result is the same.
	if (vars[kVarMouseStop])
		return true;
	// Sets bits 2 and 4, the two that update tests.
	vars[kVarMouseStatus] |= 6;
	if (_y < 2)
		_y = 2;
	_system->warpMouse(_x, _y);
	// The pending leave script runs now, before its number is overwritten below.
	if (vars[kVarGetOff])
		_skyLogic->runGetOffScript();
	// No 16-bit item number equals this, so the next search treats whatever it finds as new and
	// runs its enter script. As it is not 0, finding nothing also counts as leaving an item, and
	// script 23 runs.
	vars[kVarSpecialItem] = 0xFFFFFFFF;
	vars[kVarGetOff] = 23;
	return true;
}

// Adds the same offsets that update adds for the item search.
void Mouse::saveCoords() {
	Logic::_scriptVariables[kVarSafeX] = _x + kTopLeftX;
	Logic::_scriptVariables[kVarSafeY] = _y + kTopLeftY;
}

void Mouse::lockPointer() {
	SkyEngine::_systemVars.flags |= kFlagMouseLocked;
}

void Mouse::unlockPointer() {
	SkyEngine::_systemVars.flags &= ~kFlagMouseLocked;
}

void Mouse::waitForRelease() {
	// A quick click's release usually came in the same pump as its press, before the click
	// script ran: the button is up already and there is nothing to wait for.
	while (_leftHeld) {
		_system->delayMillis(20);
		// This loop empties the queue itself: events other than a left release or a quit are
		// dropped.
		OSystem::Event event;
		while (_system->pollEvent(event)) {
			if (event.type == OSystem::kEventLButtonUp)
				_leftHeld = false;
			else if (event.type == OSystem::kEventQuit) {
				SkyEngine::_systemVars.quitGame = 1;
				// Ends the wait although the button may still be down; quitGame tells the rest of
				// the game.
				_leftHeld = false;
			}
		}
	}
}

} // End of namespace Sky
