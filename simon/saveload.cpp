// Simon engine: save games: the file's names and format, writing, checking and reading
// back, the quick save and load, and the in-game panel with its pages and name editing.
#include "simon/simon.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/savefile.h"
#include "common/system.h"
#include "gui/message.h"

#include <cstring>
#include <ctime>
#include <vector>

namespace Simon {

namespace {

// Stands right after the item count in the header, where loadGame requires it before it believes
// anything that follows.
const uint32 kSaveMarker = 0xFFFFFFFF;
// More than any game's items and variables take.
const uint32 kMaxSaveSize = 16 * 1024 * 1024;

// Keeps the low 16 bits only; signed values are cast to uint16 by the callers and come back
// through s16be().
void putBE16(std::vector<byte> &out, uint v) {
	out.push_back((byte)(v >> 8));
	out.push_back((byte)v);
}

void putBE32(std::vector<byte> &out, uint32 v) {
	putBE16(out, v >> 16);
	putBE16(out, v & 0xFFFF);
}

// Whether two room link masks have exits in the same slots (each slot 2 bits).
bool sameExits(uint a, uint b) {
	// Only zero against non-zero counts, so a slot holding 1 in one mask and 3 in the other still
	// matches, while 0 against 1 does not. Six slots take the low 12 bits and the top four are not
	// compared.
	for (int slot = 0; slot < 6; slot++) {
		const bool exitA = ((a >> (slot * 2)) & 3) != 0;
		const bool exitB = ((b >> (slot * 2)) & 3) != 0;
		if (exitA != exitB)
			return false;
	}
	return true;
}

// One item's record as a save holds it.
struct SavedItem {
	uint16 parent, sibling;
	int16 state;
	uint16 classFlags;
	uint16 linkMask;
	uint32 properties;
	int16 values[16]; // by bit, bits 1-15
	int16 userFlags[4];
};

struct SavedEvent {
	uint32 time; // wall-clock seconds when it fires
	uint16 subroutine;
};

} // End of anonymous namespace

uint32 SimonEngine::wallClockSeconds() {
	// Time events are saved on this clock and loadGame measures them against it, so both sides
	// must include _wallClockBase.
	return _wallClockBase + currentSeconds();
}

const char *SimonEngine::saveFileName(uint slot) {
	const char *prefix = getGameType() == GType_SIMON1 ? "simon1" : (getGameType() == GType_SIMON2 ? "simon2" : "feeble");
	if (getGameType() == GType_FF && slot == 999)
		prefix = "save";
	// The name lives in one buffer of the engine that the next call overwrites: use or copy it
	// before asking for another. Slot 7 of Simon 1 gives "simon1.007".
	snprintf(_saveFileNameBuffer, sizeof(_saveFileNameBuffer), "%s.%.3d", prefix, slot);
	return _saveFileNameBuffer;
}

// The whole save is built in memory before the file is opened. Its order is name, item count,
// marker, two zero words, time events, items, variables, item slots and flags. Nothing in it tags
// the fields, so a change of order or width here must be made in loadGame too.
bool SimonEngine::saveGame(uint slot, const char *name) {
	const uint nameLength = getGameType() == GType_FF ? 100 : 18;
	std::vector<byte> out;
	out.resize(nameLength, 0);
	// The field keeps a terminator.
	const size_t length = strlen(name);
	memcpy(out.data(), name, length < nameLength - 1 ? length : nameLength - 1);

	// Item ids run from 1 to count, with 0 meaning no item, so the count is one less than the
	// number of preloaded items.
	const uint count = _preloadedItemCount - 1;
	putBE32(out, count);
	putBE32(out, kSaveMarker);
	putBE32(out, 0);
	putBE32(out, 0);

	uint events = 0;
	for (TimeEvent *te = _timeEventList; te; te = te->next)
		events++;
	putBE32(out, events);
	for (TimeEvent *te = _timeEventList; te; te = te->next) {
		// An event's own time is relative to _baseTime. Both bases are added so that the file
		// holds an absolute time that still means something in a later session.
		putBE32(out, te->time + _baseTime + _wallClockBase);
		putBE16(out, te->subroutineId);
	}

	for (uint i = 1; i <= count; i++) {
		Item *item = derefItem(i);
		if (!item)
			error("saveGame: item %d of %d is missing", i, count);
		// An item's record has no fixed length: the room mask, the object's values and the user
		// flags are written only when the item has such a child. The reader can find its way only
		// by asking the same items the same questions.
		putBE16(out, item->parent);
		putBE16(out, item->sibling);
		putBE16(out, (uint16)item->state);
		putBE16(out, item->classFlags);
		if (const RoomChild *room = (const RoomChild *)childRecordOfType(item, kRoomType))
			putBE16(out, room->linkMask);
		if (const ObjectChild *object = (const ObjectChild *)childRecordOfType(item, kObjectType)) {
			putBE32(out, object->properties);
			// A value follows for each set bit from 1 to 15, and bit 0 gets none. Properties of
			// 0x0012 have bits 1 and 4 set, so two values come after the four-byte mask.
			for (uint bit = 1; bit < 16; bit++)
				if (object->properties & (1u << bit))
					putBE16(out, (uint16)object->values[propertySlotIndex(object, 1u << bit)]);
		}
		if (const UserFlagChild *flags = (const UserFlagChild *)childRecordOfType(item, kUserFlagType))
			for (int k = 0; k < 4; k++)
				putBE16(out, (uint16)flags->userFlags[k]);
	}
	for (uint v = 0; v < 255; v++)
		putBE16(out, readVariable(v));
	for (int s = 0; s < 10; s++)
		putBE16(out, itemPtrToID(_itemSlots[s]));
	for (int w = 0; w < 16; w++)
		putBE16(out, _gameFlags[w]);
	for (int w = 0; w < 16; w++)
		putBE16(out, _gameFlags2[w]);
	// Word 0 of the third flag bank is neither saved nor restored; both sides start at 1.
	if (getGameType() == GType_FF)
		for (int w = 1; w < 16; w++)
			putBE16(out, _gameFlags3[w]);

	_lockWord |= 0x100;
	Common::OutSaveFile *file = _saveFileMan->openForSaving(saveFileName(slot));
	bool ok = false;
	if (file) {
		file->write(out.data(), (uint32)out.size());
		// A file that can't be opened and one whose finalize() fails both end as false, so the
		// caller can tell the player.
		ok = file->finalize();
		delete file;
	}
	_lockWord &= ~0x100;
	return ok;
}

// Works in two passes: the first reads the file into local copies and checks them, the second puts
// them into the game. A refused save therefore leaves items, variables, flags and events
// untouched. Bit 0x100 of _lockWord is set on entry and has to be cleared on every way out.
bool SimonEngine::loadGame(uint slot) {
	_lockWord |= 0x100;
	std::vector<byte> data;
	Common::InSaveFile *file = _saveFileMan->openForLoading(saveFileName(slot));
	if (!file) {
		_lockWord &= ~0x100;
		return false;
	}
	byte chunk[4096];
	bool whole = true;
	for (;;) {
		const uint32 n = file->read(chunk, sizeof(chunk));
		if (n == 0)
			break;
		data.insert(data.end(), chunk, chunk + n);
		// The limit stops an oversized file from filling memory; it is tested after each chunk, so
		// at most one chunk more than the limit is held.
		if (data.size() > kMaxSaveSize) {
			whole = false;
			break;
		}
	}
	whole = whole && file->readToEnd();
	delete file;
	if (!whole) {
		warning("loadGame: %s is damaged", saveFileName(slot));
		_lockWord &= ~0x100;
		return false;
	}

	// Everything is read and checked before the running game changes.
	Common::ByteReader in(data.data(), (uint32)data.size());
	const uint nameLength = getGameType() == GType_FF ? 100 : 18;
	in.skip(nameLength);
	const uint32 count = in.u32be();
	const uint32 marker = in.u32be();
	in.skip(8);
	// Serves as both the message and the stop sign: once it is set, the reading steps that follow
	// are skipped and the save is refused below.
	const char *why = nullptr;
	if (in.failed())
		why = "its header is cut short";
	else if (marker != kSaveMarker || count + 1 != _preloadedItemCount)
		why = "it is not a save of this game";

	// 0 stands for no item and is accepted. Any other id must lie in the array and have an item
	// behind it, since the second pass follows these ids.
	auto validItem = [this](uint n) { return n == 0 || (n < _itemArraySize && _itemArray[n]); };
	std::vector<SavedEvent> events;
	std::vector<SavedItem> items;
	if (!why) {
		const uint32 eventCount = in.u32be();
		// An event takes 6 bytes, 4 for the time and 2 for the subroutine. Dividing what remains,
		// instead of multiplying the count, can't overflow: with 60 bytes left, a count of 11 is
		// refused.
		if (in.failed() || eventCount > in.remaining() / 6)
			why = "its time events run past its end";
		for (uint32 i = 0; !why && i < eventCount; i++) {
			SavedEvent e;
			e.time = in.u32be();
			e.subroutine = in.u16be();
			events.push_back(e);
		}
	}
	for (uint i = 1; !why && i <= count; i++) {
		Item *item = derefItem(i);
		SavedItem s;
		// Fields the item does not have stay 0, so the record can be kept whole whatever children
		// it has.
		memset(&s, 0, sizeof(s));
		s.parent = in.u16be();
		s.sibling = in.u16be();
		s.state = in.s16be();
		s.classFlags = in.u16be();
		if (!item || !validItem(s.parent) || !validItem(s.sibling) || s.parent == i) {
			why = "an item's place in the tree names no item";
			break;
		}
		if (const RoomChild *room = (const RoomChild *)childRecordOfType(item, kRoomType)) {
			s.linkMask = in.u16be();
			if (!sameExits(s.linkMask, room->linkMask))
				why = "a room's exits differ from the game's";
		}
		if (const ObjectChild *object = (const ObjectChild *)childRecordOfType(item, kObjectType)) {
			s.properties = in.u32be();
			// Bits 0-15 have values in the item's record: the game's own set must come back.
			if ((s.properties & 0xFFFF) != (object->properties & 0xFFFF))
				why = "an object's properties differ from the game's";
			// The low 16 property bits have just been found equal to the game's, so the values
			// read here are as many as the item has places for.
			for (uint bit = 1; bit < 16 && !why; bit++)
				if (s.properties & (1u << bit))
					s.values[bit] = in.s16be();
		}
		if (childRecordOfType(item, kUserFlagType))
			for (int k = 0; k < 4; k++)
				s.userFlags[k] = in.s16be();
		items.push_back(s);
	}
	// The first 16 words of flags belong to _gameFlags and the next 16 to _gameFlags2, as they lie
	// in the file.
	uint16 variables[255], slots[10], flags[32], flags3[16];
	memset(flags3, 0, sizeof(flags3));
	if (!why) {
		for (uint16 &v : variables)
			v = in.u16be();
		for (uint16 &s : slots) {
			s = in.u16be();
			if (!validItem(s))
				why = "an item slot names no item";
		}
		for (uint16 &f : flags)
			f = in.u16be();
		if (getGameType() == GType_FF)
			for (int w = 1; w < 16; w++)
				flags3[w] = in.u16be();
		// The reads since the event count are not tested one by one; this single check catches a
		// file that ended anywhere among them.
		if (!why && in.failed())
			why = "it is cut short";
	}
	if (why) {
		warning("loadGame: %s refused: %s", saveFileName(slot), why);
		_lockWord &= ~0x100;
		return false;
	}

	// From here on the running game changes and nothing can refuse the save any more, so new
	// checks belong above this point.
	_suppressIconRefresh = 1;
	// The running game's events go first, or they would fire alongside the saved ones.
	clearTimeEvents();
	const uint32 now = wallClockSeconds();
	for (const SavedEvent &e : events) {
		// The file holds when the event fires; it runs when it was due, at once if past.
		const int32 left = (int32)(e.time - now);
		// Read as signed, the difference is negative for a time already past: an event due at 1000
		// gets a delay of 60 when now is 940, and 0 when now is 1010.
		addTimeEvent(left > 0 ? (uint)left : 0, e.subroutine);
	}
	for (uint i = 1; i <= count; i++) {
		Item *item = derefItem(i);
		const SavedItem &s = items[i - 1];
		Item *parent = derefItem(s.parent);
		setItemParent(item, parent);
		// Only an item without a parent takes its sibling from the file. For the others
		// setItemParent makes the links, so the order among children follows from these calls in
		// id order.
		if (!parent) {
			item->parent = s.parent;
			item->sibling = s.sibling;
		}
		item->state = s.state;
		item->classFlags = s.classFlags;
		if (RoomChild *room = (RoomChild *)childRecordOfType(item, kRoomType))
			room->linkMask = s.linkMask;
		if (ObjectChild *object = (ObjectChild *)childRecordOfType(item, kObjectType)) {
			object->properties = s.properties;
			for (uint bit = 1; bit < 16; bit++)
				if (s.properties & (1u << bit))
					object->values[propertySlotIndex(object, 1u << bit)] = s.values[bit];
		}
		if (UserFlagChild *user = (UserFlagChild *)childRecordOfType(item, kUserFlagType))
			memcpy(user->userFlags, s.userFlags, sizeof(user->userFlags));
	}
	for (uint v = 0; v < 255; v++)
		writeVariable(v, variables[v]);
	for (int s = 0; s < 10; s++)
		_itemSlots[s] = derefItem(slots[s]);
	memcpy(_gameFlags, flags, sizeof(_gameFlags));
	memcpy(_gameFlags2, flags + 16, sizeof(_gameFlags2));
	if (getGameType() == GType_FF)
		for (int w = 1; w < 16; w++)
			_gameFlags3[w] = flags3[w];
	_suppressIconRefresh = 0;
	_lockWord &= ~0x100;
	return true;
}

// Kind 2 is a load and any other kind a save. The text is filled in only where a dialog will show
// it: a successful load shows none and goes on with redrawn icons, flag 97 and subroutine 100
// instead.
void SimonEngine::quickSaveOrLoad() {
	if (getGameId() == 6) {
		_quickRequestKind = 0;
		return;
	}
	char text[128];
	bool ok;
	if (_quickRequestKind == 2) {
		ok = loadGame(_quickRequestSlot);
		if (ok) {
			mouseOff();
			layoutItemIcons(2, getPlayerItem(), 0, 0);
			mouseOn();
			setGameFlag(97, true);
			runSubroutine(100);
		} else {
			snprintf(text, sizeof(text), "Failed to load game state to file:\n\n%s", saveFileName(_quickRequestSlot));
		}
	} else {
		ok = saveGame(_quickRequestSlot, _quickRequestName);
		if (ok)
			snprintf(text, sizeof(text), "Successfully saved game state in file:\n\n%s", saveFileName(_quickRequestSlot));
		else
			snprintf(text, sizeof(text), "Failed to save game state to file:\n\n%s", saveFileName(_quickRequestSlot));
	}
	// The request is cleared before a dialog runs, so it is no longer pending meanwhile; the copy
	// is what still tells a load from a save.
	const uint8 kind = _quickRequestKind;
	_quickRequestKind = 0;
	if (ok && kind != 2) {
		GUI::TimedMessageDialog dialog(text, 1500);
		dialog.runModal();
	} else if (!ok) {
		GUI::MessageDialog dialog(text, "OK");
		dialog.runModal();
	}
}

// ---- the panel ----

uint SimonEngine::firstFreeSaveSlot() {
	char prefix[sizeof(_saveFileNameBuffer)];
	snprintf(prefix, sizeof(prefix), "%s", saveFileName(999));
	// Cuts the three digits off again, which turns "simon1.999" into the prefix "simon1.".
	prefix[strlen(prefix) - 3] = 0;
	bool marks[256];
	memset(marks, 0, sizeof(marks));
	_saveFileMan->listSavefiles(prefix, marks, 256);
	uint slot = 1;
	// Stops at the first slot that is unmarked or does not open, so a gap in the numbers is filled
	// first. Slot 0 is never offered, and 256 comes back when slots 1 to 255 are all taken.
	for (; slot < 256 && marks[slot]; slot++) {
		Common::InSaveFile *file = _saveFileMan->openForLoading(saveFileName(slot));
		if (!file)
			break;
		delete file;
	}
	return slot;
}

namespace {

void windowText(SimonEngine *vm, TextWindowRecord *w, const char *text) {
	// Goes through the text as unsigned bytes, so that characters above 127 do not reach the
	// window as negative numbers.
	for (const byte *p = (const byte *)text; *p; p++)
		vm->putWindowChar(w, *p);
}

void printSlotNumber(SimonEngine *vm, TextWindowRecord *w, uint slot) {
	char number[16];
	// One-digit numbers get a leading space, so the dots of slots 7 and 12 stand in the same
	// column.
	snprintf(number, sizeof(number), "%s%d", slot < 10 ? " " : "", slot);
	windowText(vm, w, number);
}

} // End of anonymous namespace

// Prints up to six saves from slot first on and stops at the first that does not open. It returns
// the number of lines, or 7 when there is more to page to. When saving, a free numbered line
// follows: with slots 1 to 3 in use it prints slot 4 bare and returns 3.
int SimonEngine::printSaveSlotLines(uint first, bool loadMode, char names[6][19]) {
	TextWindowRecord *w = _windowArray[5];
	putWindowChar(w, 12);
	memset(names, 0, 6 * 19);
	int lines = 0;
	for (uint slot = first; lines < 6; slot++) {
		Common::InSaveFile *file = _saveFileMan->openForLoading(saveFileName(slot));
		if (!file)
			break;
		file->read(names[lines], 18);
		delete file;
		names[lines][18] = 0;
		printSlotNumber(this, w, slot);
		putWindowChar(w, '.');
		// A name is printed, never acted on.
		for (const byte *p = (const byte *)names[lines]; *p; p++)
			if (*p >= 32)
				putWindowChar(w, *p);
		putWindowChar(w, 10);
		lines++;
	}
	if (!loadMode) {
		// Six used lines leave no room for the free one, so when saving there is always a further
		// page.
		if (lines == 6)
			return 7;
		printSlotNumber(this, w, first + lines);
		windowText(this, w, ".\n");
		return lines;
	}
	if (lines == 6) {
		// When loading, a further page exists only if the slot after the sixth line opens.
		Common::InSaveFile *file = _saveFileMan->openForLoading(saveFileName(first + 6));
		if (file) {
			delete file;
			return 7;
		}
	}
	return lines;
}

void SimonEngine::redrawSaveSlotList(TextWindowRecord *, bool loadMode, char names[6][19]) {
	// Areas 208 to 213 are the six lines. All are turned off first, so that a line left empty by
	// the new page can't be clicked.
	for (uint id = 208; id <= 213; id++)
		disableHitArea(id);
	const int listed = printSaveSlotLines(_panelFirstSlot, loadMode, names);
	int shown;
	if (listed == 7) {
		_panelHasMore = 1;
		shown = 6;
	} else {
		_panelHasMore = 0;
		// When saving, the free line under the names can be picked too, hence one more.
		shown = listed + (loadMode ? 0 : 1);
	}
	for (int i = 0; i < shown && i < 6; i++)
		enableHitArea(208 + i);
}

// Waits for something the panel has to act on: 0 to 5 is a picked line, 205 closes the panel or
// follows a request to quit, and 1000 plus the key is typing, so the letter A gives 1065. Paging
// is dealt with here and does not return.
int SimonEngine::waitForPanelAction(TextWindowRecord *window, bool loadMode, char names[6][19]) {
	if (!_panelEditing)
		redrawSaveSlotList(window, loadMode, names);
	// Drops keys and clicks left from before, which would otherwise count as the first answer.
	_keyPressed = 0;
	_lastHitArea = _clickResultArea = nullptr;
	_leftButtonDown = 0;
	for (;;) {
		delay(100);
		if (_quitRequested)
			return 205;
		if (_keyPressed) {
			const uint key = _keyPressed;
			_keyPressed = 0;
			if (_panelEditing)
				return 1000 + (int)key;
		}
		if (!_clickResultArea)
			continue;
		HitArea *ha = _lastHitArea;
		_lastHitArea = _clickResultArea = nullptr;
		if (!ha || ha->id < 205)
			continue;
		if (ha->id == 205)
			return 205;
		if (ha->id == 206) {
			if (_panelFirstSlot <= 1)
				continue;
			// Goes back six slots but not below 1: from 9 to 3, and from 5 to 1. The test comes
			// first because the slot number is unsigned and the subtraction would wrap.
			_panelFirstSlot = _panelFirstSlot <= 6 ? 1 : _panelFirstSlot - 6;
		} else if (ha->id == 207) {
			if (!_panelHasMore)
				continue;
			_panelFirstSlot += 6;
			if (_panelFirstSlot > _panelLastFirstSlot)
				_panelFirstSlot = _panelLastFirstSlot;
		} else if (ha->id <= 213) {
			return ha->id - 208;
		} else {
			continue;
		}
		// Turning the page ends the editing of a name, since its line is no longer on the screen;
		// keys are then ignored until a line is picked.
		_panelEditing = 0;
		redrawSaveSlotList(window, loadMode, names);
	}
}

// Erases in three steps: back over the character, a solid block printed in the window's fill
// colour, and back again. The text colour is borrowed for the block and must be restored before
// anything else is printed.
void SimonEngine::eraseLastNameChar(TextWindowRecord *window, uint backspace, uint ch) {
	const bool narrow = backspace == 1 && _language != Common::kLanguageHebrew;
	putWindowChar(window, backspace, ch);
	const uint8 colour = window->textColour;
	window->textColour = window->fillColour;
	const uint block = narrow ? 129 : 128;
	putWindowChar(window, block);
	window->textColour = colour;
	// The block moved the cursor by a whole letter's width, whatever it covered.
	putWindowChar(window, 8, block);
}

void SimonEngine::showFileError(TextWindowRecord *window, bool saving) {
	putWindowChar(window, 12);
	windowText(this, window, saving ? "\r       Save failed." : "\r       Load failed.");
	windowText(this, window, saving ? "\r       Disk error." : "\r     File not found.");
	window->textRow = window->height ? window->height - 1 : 0;
	// Centres the six characters of the button on the last row; the tests keep a very small window
	// from wrapping the unsigned fields.
	window->textColumn = (uint16)(window->width / 2 >= 3 ? window->width / 2 - 3 : 0);
	window->textColumnOffset = 0;
	window->textLength = 0;
	windowText(this, window, "[ OK ]");

	HitArea *h = findEmptyHitArea();
	if (!h) {
		warning("showFileError: all %d hit areas are in use", kHitAreaCount);
		return;
	}
	// The area covers the printed button in pixels, at 8 to a column: a window at column 10 and 20
	// wide gives x = (10 + 10 - 3) * 8 = 136, and six characters make the width of 48.
	h->x = (uint16)((window->x + window->width / 2 - 3) * 8);
	h->y = (uint16)(window->y + 8 * window->height - 8);
	h->width = 48;
	h->height = 8;
	h->flags = 0x20;
	h->id = 0x7FFF;
	h->priority = 1007;
	h->item = nullptr;
	h->window = nullptr;
	h->verb = 0;

	_lastHitArea = _clickResultArea = nullptr;
	_leftButtonDown = 0;
	while (!_quitRequested) {
		delay(1);
		if (!_clickResultArea)
			continue;
		// Clicks elsewhere are discarded; only this area, compared by its pointer, ends the wait.
		if (_lastHitArea == h)
			break;
		_lastHitArea = _clickResultArea = nullptr;
	}
	_lastHitArea = _clickResultArea = nullptr;
	h->flags = 0;
}

void SimonEngine::saveLoadPanel(bool loadMode) {
	TextWindowRecord *window = _windowArray[5];
	if (!window) {
		warning("saveLoadPanel: the panel's text window is not open");
		return;
	}
	const bool hebrew = _language == Common::kLanguageHebrew;
	const uint32 opened = currentSeconds();
	_regionCopyRequest = 1;
	// Puts the newest save, or the free slot when saving, on the fifth line of the last page. With
	// slot 10 free, a save panel starts at 6; with few saves the result drops below 1 and the next
	// line raises it.
	const int last = (int)firstFreeSaveSlot() - (loadMode ? 1 : 0) - 5 + 1;
	_panelLastFirstSlot = last > 1 ? (uint)last : 1;
	_panelFirstSlot = loadMode ? 1 : _panelLastFirstSlot;
	_panelEditing = 0;
	_panelLoadMode = loadMode ? 1 : 0;
	char names[6][19];

	int action = waitForPanelAction(window, loadMode, names);
	if (loadMode) {
		if (action >= 0 && action <= 5 && !loadGame(_panelFirstSlot + action))
			showFileError(window, false);
	} else {
		// Each turn edits one line. The action is set to -1 before the typing starts, so the loop
		// goes round again only if another line is clicked meanwhile.
		while (action >= 0 && action <= 5 && !_quitRequested) {
			const int line = action;
			HitArea *area = findHitArea(208 + line);
			disableHitArea(208 + line);
			if (area)
				unhighlightArea(area);
			char name[19];
			snprintf(name, sizeof(name), "%s", names[line]);
			if (strlen(name) > 17)
				name[17] = 0;
			// The cursor goes just past the slot number and its dot, and the name is printed over
			// itself, which leaves the cursor at its end for typing.
			window->textRow = (uint16)line;
			window->textColumn = hebrew ? 3 : 2;
			window->textColumnOffset = hebrew ? 6 : 2;
			window->textLength = 3;
			for (const byte *p = (const byte *)name; *p; p++)
				if (*p >= 32)
					putWindowChar(window, *p);

			action = -1;
			for (;;) {
				putWindowChar(window, 127);
				_panelEditing = 1;
				const int a = waitForPanelAction(window, false, names);
				if (a < 1000) {
					_panelEditing = 0;
					if (a >= 0 && a <= 5) {
						enableHitArea(208 + line);
						if (area)
							unhighlightArea(area);
						eraseLastNameChar(window, 8, 127);
						action = a;
					}
					break;
				}
				const uint key = (uint)(a - 1000);
				// Character 127 is the typing mark. It has to go before the key acts, or it would
				// stay in the middle of the name.
				if (key >= 1 && key <= 127)
					eraseLastNameChar(window, 8, 127);
				if (key == 13 || key == 10) {
					_panelEditing = 0;
					if (!saveGame(_panelFirstSlot + line, name))
						showFileError(window, true);
					break;
				}
				const size_t length = strlen(name);
				if (key == 8) {
					if (length) {
						const uint ch = (byte)name[length - 1];
						// These two letters are narrower, so they need the smaller step back.
						const bool narrowLetter = !hebrew && (ch == 'i' || ch == 'l');
						eraseLastNameChar(window, narrowLetter ? 1 : 8, ch);
						name[length - 1] = 0;
					}
				} else if (key >= 32 && key <= 127 && length < 17) {
					name[length] = (char)key;
					name[length + 1] = 0;
					putWindowChar(window, key);
				}
			}
		}
	}

	for (uint id = 208; id <= 213; id++)
		disableHitArea(id);
	_panelEditing = 0;
	// Event times count from _baseTime, so moving it by the time the panel was open keeps that
	// time from counting: after 40 seconds here, a pending event is still as far off as before.
	_baseTime += currentSeconds() - opened;
	_regionCopyRequest = 0;
	restoreBackBufRect(94, 208, 46, 80);
	const uint16 frame = _vgaFrameCount;
	// Waits for the frame counter to move on, but gives up after 100 short delays, so a stopped
	// counter can't hang the game.
	for (int i = 0; i < 100 && frame == _vgaFrameCount && !_quitRequested; i++)
		delay(10);
	_system->setFeatureState(OSystem::kFeatureTextInput, false);
}

} // End of namespace Simon
