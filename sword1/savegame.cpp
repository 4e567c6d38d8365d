// Broken Sword 1: save games: the 64 named slots of "SAVEGAME.INF", the slot list of the save and
// restore panels, and the games themselves (live counts, script variables, the player).
#include "common/debug.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/system.h"
#include "sword1/control.h"
#include "sword1/logic.h"
#include "sword1/message.h"
#include "sword1/mouse.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/sword1.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Sword1 {

namespace {

const char kNamesFile[] = "SAVEGAME.INF";
const int kVisibleSlots = 8;
const uint8 kNameEnd = 255;
const uint8 kNameSeparator = 10;

// Where a saved game keeps its three blocks.
const uint32 kSaveLiveCounts = 0;
const uint32 kSaveScriptVars = kTotalSections * 2;
const uint32 kSavePlayer = kSaveScriptVars + kNumScriptVars * 4;

// More megas than this in one section is no game that was saved.
const uint16 kMaxLiveCount = 100;

// The ISO 8859-1 letters, digits and signs a name may hold besides a-z, A-Z and 0-9.
const char kNameSigns[] = "\xE9\xE8\xE1\xE0\xFA\xF9\xE4\xF6\xFC\xC4\xD6\xDC\xDF,.:-()?! \"'";

// The next screen puts the player where the record has it.
void startWhereThePlayerIs(const Object *player) {
	int32 *vars = Logic::_scriptVars;
	vars[START_DIR] = player->get(kObjDir);
	vars[START_X] = player->get(kObjXcoord);
	vars[START_Y] = player->get(kObjYcoord);
	vars[START_STANCE] = 0;
	vars[START_PLACE] = player->get(kObjPlace);
}

void saveFileName(char *name, uint8 slot) {
	snprintf(name, 16, "SAVEGAME.%03d", slot);
}

int32 playerWord(const uint8 *player, int word) {
	return (int32)READ_LE_UINT32(player + 4 * word);
}

// Whether the script machine can take up script at position pos of its section's module: the
// position a number below the module's count, and the code it leads to inside the module.
bool scriptPositionExists(ResMan &res, int32 script, int32 pos) {
	const uint32 section = (uint32)script >> 16;
	if (section >= 150 || !ResMan::kSectionScripts[section] || !res.isValidId(ResMan::kSectionScripts[section]))
		return false;
	const byte *module = res.openScript((uint32)script);
	const uint32 size = ResMan::resSize(module);
	bool ok = size >= kHeaderSize + 4 && memcmp(module, "Script", 6) == 0;
	if (ok) {
		const uint32 words = (size - kHeaderSize) / 4;
		const byte *code = module + kHeaderSize;
		const uint32 at = (uint32)pos & 0xFFFF, base = (uint32)script & 0xFFFF;
		ok = at < READ_LE_UINT32(module + kHeaderDecompLength) && 1 + base < words;
		// A small number names a script of the module, whose start its table gives.
		uint32 pc = at;
		if (ok && READ_LE_UINT32(code) > at) {
			ok = 1 + at < words;
			pc = ok ? READ_LE_UINT32(code + 4 * (1 + at)) : 0;
		}
		ok = ok && pc < words;
	}
	res.closeScript((uint32)script);
	return ok;
}

// Whether a frame resource the player is drawn or animated from holds the frame.
bool frameExists(ResMan &res, int32 id, int32 frame) {
	if (!res.isValidId((uint32)id))
		return false;
	const byte *resource = res.resOpenAndFetch((uint32)id);
	const bool ok = frame >= 0 && (uint32)frame < res.frameCount(resource);
	res.resClose((uint32)id);
	return ok;
}

// Why the running game cannot take up the saved player where it was, null when it can: the
// logic it runs, the scripts and positions of its levels (and of its bookmark when it goes back
// to it), the walk it is on and the frames it is drawn with.
const char *playerProblem(ResMan &res, const uint8 *player) {
	const int32 logic = playerWord(player, kObjLogic);
	if (logic < kLogicIdle || logic > kLogicPauseForEvent || logic == 3)
		return "the player runs no logic the game has";
	for (int tree : {kObjTreeLevel, kObjBookmark}) {
		if (tree == kObjBookmark && logic != kLogicBookmark)
			continue;
		const int32 level = playerWord(player, tree);
		if (level < 0 || level > kMaxTreeLevel)
			return "the player's script level is outside 0-4";
		for (int l = 0; l <= level; l++)
			if (!scriptPositionExists(res, playerWord(player, tree + 1 + l), playerWord(player, tree + 6 + l)))
				return "a script of the player is not where the game has one";
	}
	const int32 walkPc = playerWord(player, kObjWalkPc);
	if (logic == kLogicWalk && (walkPc < 0 || walkPc >= kRouteSize))
		return "the player's walk is outside its route";
	const int32 resource = playerWord(player, kObjResource);
	if (resource && !frameExists(res, resource, playerWord(player, kObjFrame)))
		return "the player's frame is not in its resource";
	for (int word : {kObjAnimResource, kObjMegaResource, kObjWalkResource}) {
		const int32 id = playerWord(player, word);
		if (id && !res.isValidId((uint32)id))
			return "a resource of the player is not in the game";
	}
	return nullptr;
}

} // End of anonymous namespace

void Control::showMessage(const char *format, ...) {
	char text[1024];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	warning("%s", text);
	showMessageBox(text);
	_mouse->setPointer(Mouse::kNormalPointer);
}

bool Control::haveSavedGames() {
	Common::InSaveFile *in = _saveFileMan->openForLoading(kNamesFile);
	const bool found = in != nullptr;
	delete in;
	return found;
}

void Control::readSlotNames() {
	memset(_saveNames, 0, sizeof(_saveNames));
	_saveFiles = 0;
	_saveScrollPos = 0;
	_selectedSavegame = kNoButton;
	Common::InSaveFile *in = _saveFileMan->openForLoading(kNamesFile);
	if (!in)
		return;
	// Names of more than 31 characters are cut, names past the 64th dropped.
	int slot = 0, length = 0;
	uint8 c;
	while (slot < kMaxSaveFiles && in->read(&c, 1) == 1) {
		if (c == kNameSeparator || c == kNameEnd) {
			slot++;
			length = 0;
			if (c == kNameEnd)
				break;
		} else if (length < kSaveNameLength - 1) {
			_saveNames[slot][length++] = c;
		}
	}
	// A file that ends without its last separator still counts its last name.
	if (length && slot < kMaxSaveFiles)
		slot++;
	_saveFiles = (uint8)MIN(slot, (int)kMaxSaveFiles);
	delete in;
}

void Control::writeSlotNames() {
	Common::OutSaveFile *out = _saveFileMan->openForSaving(kNamesFile);
	const char *path = _saveFileMan->getSavePath();
	if (!out) {
		showMessage("Can't create %s in directory '%s'", kNamesFile, path);
		return;
	}
	int count = _saveFiles;
	while (count > 0 && !_saveNames[count - 1][0])
		count--;
	for (int slot = 0; slot < count; slot++) {
		const uint32 length = (uint32)strlen((const char *)_saveNames[slot]);
		if (length)
			out->write(_saveNames[slot], length);
		const uint8 separator = slot + 1 < count ? (uint8)kNameSeparator : (uint8)kNameEnd;
		out->write(&separator, 1);
	}
	const bool written = out->finalize();
	delete out;
	if (!written)
		showMessage("Can't write to %s in directory '%s'. Device full?", kNamesFile, path);
}

void Control::drawSlotNames() {
	for (int k = 0; k < kVisibleSlots && 4 + k < kMaxButtons; k++) {
		ControlButton *button = nullptr;
		for (int i = 0; i < _numButtons; i++)
			if (_buttons[i]->_id == 15 + k)
				button = _buttons[i];
		if (!button)
			continue;
		button->draw();
		const uint8 slot = (uint8)(_saveScrollPos + k);
		char line[48];
		snprintf(line, sizeof(line), "%d. %s", slot + 1, slot < kMaxSaveFiles ? (const char *)_saveNames[slot] : "");
		const bool selected = slot == _selectedSavegame;
		if (selected && _cursorVisible)
			strncat(line, "_", sizeof(line) - strlen(line) - 1);
		drawText(line, button->x() + 6, button->y() + 2 + (selected ? 2 : 0), selected ? 128 : 0);
	}
}

void Control::selectSlot(uint8 buttonId, bool saving) {
	for (int i = 0; i < _numButtons; i++)
		if (_buttons[i]->_id >= 15 && _buttons[i]->_id <= 22)
			_buttons[i]->setSelected(_buttons[i]->_id == buttonId ? 1 : 0);
	const uint8 slot = (uint8)(buttonId - 15 + _saveScrollPos);
	if (saving && _selectedSavegame < kMaxSaveFiles)
		memcpy(_saveNames[_selectedSavegame], _oldName, kSaveNameLength);
	if (slot < _saveFiles) {
		_selectedSavegame = slot;
		memcpy(_oldName, _saveNames[slot], kSaveNameLength);
	} else if (!saving) {
		for (int i = 0; i < _numButtons; i++)
			if (_buttons[i]->_id == buttonId)
				_buttons[i]->setSelected(0);
		_selectedSavegame = kNoButton;
	} else if (slot < kMaxSaveFiles) {
		_selectedSavegame = slot;
		memset(_oldName, 0, kSaveNameLength);
		memset(_saveNames[slot], 0, kSaveNameLength);
		_saveFiles = (uint8)(slot + 1);
	}
	if (_selectedSavegame < kMaxSaveFiles) {
		_cursorTick = 0;
		_cursorVisible = false;
	}
	drawSlotNames();
}

void Control::scrollSlots(uint8 buttonId, bool saving) {
	const int limit = saving ? (int)kMaxSaveFiles : (int)_saveFiles;
	int pos = _saveScrollPos;
	switch (buttonId) {
	case 11:
		pos = pos < 8 ? 0 : pos - 8;
		break;
	case 12:
		if (pos > 0)
			pos--;
		break;
	case 13:
		if (pos + 8 < limit)
			pos++;
		break;
	case 14:
		if (pos + 16 < limit)
			pos += 8;
		else
			pos = limit < 8 ? 0 : limit - 8;
		break;
	default:
		break;
	}
	_saveScrollPos = (uint8)pos;
	// The selection goes, the edited name stays in the list.
	_selectedSavegame = kNoButton;
	for (int i = 0; i < _numButtons; i++)
		if (_buttons[i]->_id >= 15 && _buttons[i]->_id <= 22)
			_buttons[i]->setSelected(0);
	drawSlotNames();
}

bool Control::isNameChar(uint8 key) const {
	if ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
		return true;
	return key && strchr(kNameSigns, (char)key) != nullptr;
}

void Control::editSlotName(uint8 key) {
	if (_selectedSavegame >= kMaxSaveFiles)
		return;
	uint8 *name = _saveNames[_selectedSavegame];
	const size_t length = strlen((const char *)name);
	if (key == 8) {
		if (length)
			name[length - 1] = 0;
	} else if (isNameChar(key) && length < kSaveNameLength - 1) {
		name[length] = key;
		name[length + 1] = 0;
	}
	drawSlotNames();
}

bool Control::saveSelectedSlot() {
	if (_selectedSavegame >= kMaxSaveFiles || !_saveNames[_selectedSavegame][0])
		return false;
	// The names only once the game itself is written: a failed save changes nothing.
	if (!writeSaveFile(_selectedSavegame))
		return false;
	writeSlotNames();
	return true;
}

bool Control::loadSelectedSlot() {
	if (_selectedSavegame >= kMaxSaveFiles)
		return false;
	return readSaveFile(_selectedSavegame);
}

bool Control::writeSaveFile(uint8 slot) {
	char name[16];
	saveFileName(name, slot);
	const char *path = _saveFileMan->getSavePath();
	Common::OutSaveFile *out = _saveFileMan->openForSaving(name);
	if (!out) {
		showMessage("Unable to create file '%s' in directory '%s'", name, path);
		return false;
	}
	uint8 *data = (uint8 *)calloc(kSaveGameSize, 1);
	if (!data)
		error("Control::writeSaveFile: no memory");
	uint16 live[kTotalSections];
	_objMan->saveLiveList(live);
	for (int i = 0; i < kTotalSections; i++)
		WRITE_LE_UINT16(data + kSaveLiveCounts + 2 * i, live[i]);
	Object *player = _objMan->fetchObject(kPlayerId);
	startWhereThePlayerIs(player);
	const int32 *vars = Logic::_scriptVars;
	for (int i = 0; i < kNumScriptVars; i++)
		WRITE_LE_UINT32(data + kSaveScriptVars + 4 * i, (uint32)vars[i]);
	memcpy(data + kSavePlayer, player->raw, kObjectBytes);
	out->write(data, kSaveGameSize);
	free(data);
	// Until it is finalized the slot keeps its old game.
	const bool written = out->finalize();
	delete out;
	if (!written) {
		showMessage("Couldn't write to file '%s' in directory '%s'. Device full?", name, path);
		return false;
	}
	return true;
}

bool Control::readSaveFile(uint8 slot) {
	char name[16];
	saveFileName(name, slot);
	const char *path = _saveFileMan->getSavePath();
	Common::InSaveFile *in = _saveFileMan->openForLoading(name);
	if (!in) {
		showMessage("Can't open file '%s' in directory '%s'", name, path);
		return false;
	}
	uint8 *data = (uint8 *)malloc(kSaveGameSize + 1);
	if (!data)
		error("Control::readSaveFile: no memory");
	const uint32 got = in->read(data, kSaveGameSize + 1);
	const bool ioError = in->hasIoError() && got != kSaveGameSize;
	delete in;
	if (ioError || got != kSaveGameSize) {
		free(data);
		showMessage("Can't read from file '%s' in directory '%s'", name, path);
		return false;
	}
	// What the restore would take on trust: the live sections and the screens.
	bool sound = true;
	for (int i = 0; i < kTotalSections && sound; i++) {
		const uint16 count = READ_LE_UINT16(data + kSaveLiveCounts + 2 * i);
		if (count && (count > kMaxLiveCount || !ObjectMan::kSectionObjects[i] ||
		              !_resMan->isValidId(ObjectMan::kSectionObjects[i])))
			sound = false;
		if (!count && ObjectMan::alwaysOpen((uint16)i))
			sound = false;
	}
	for (int var : {PLAYER_SCREEN, SHOWN_SCREEN}) {
		const int32 screen = (int32)READ_LE_UINT32(data + kSaveScriptVars + 4 * var);
		if (screen < 0 || screen >= kTotalRooms)
			sound = false;
	}
	const char *why = sound ? playerProblem(*_resMan, data + kSavePlayer) : nullptr;
	if (!sound || why) {
		free(data);
		if (why)
			showMessage("The file '%s' in directory '%s' holds no game that can be restored: %s", name, path, why);
		else
			showMessage("The file '%s' in directory '%s' holds no game that can be restored", name, path);
		return false;
	}
	free(_restoreBuf);
	_restoreBuf = data;
	return true;
}

void Control::applyRestore() {
	if (!_restoreBuf)
		return;
	uint16 live[kTotalSections];
	for (int i = 0; i < kTotalSections; i++)
		live[i] = READ_LE_UINT16(_restoreBuf + kSaveLiveCounts + 2 * i);
	_objMan->loadLiveList(live);
	int32 *vars = Logic::_scriptVars;
	for (int i = 0; i < kNumScriptVars; i++)
		vars[i] = (int32)READ_LE_UINT32(_restoreBuf + kSaveScriptVars + 4 * i);
	Object *player = _objMan->fetchObject(kPlayerId);
	memcpy(player->raw, _restoreBuf + kSavePlayer, kObjectBytes);
	free(_restoreBuf);
	_restoreBuf = nullptr;
	startWhereThePlayerIs(player);
	SwordEngine::_systemVars.justRestored = 1;
	if (SwordEngine::_systemVars.isDemo)
		vars[DEMO_FLAG] = 1;
}

} // End of namespace Sword1
