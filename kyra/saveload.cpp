// Kyrandia save games "KYRA1.00%i": characters, the marble vase, the item in hand, timers,
// flags and the rooms' items, big-endian. A file is read whole and checked before any of
// it replaces the running game.
#include "kyra/kyra.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/savefile.h"
#include "common/system.h"
#include "kyra/screen.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Kyra {

namespace {

// Writes the running game as a fixed part followed by one block for each room that holds items,
// and reads it back in two stages. parseSavedGame decodes and checks the bytes into a SavedGame,
// and loadGame copies that over the game and re-enters the player's room. A rejected file
// therefore leaves the running game as it was. The two sides share no table of fields, so the
// order and widths written in saveGame must be matched by hand in parseSavedGame.
const uint8 kSaveVersion = 1;
// Version, description, eleven characters of 32 bytes, vase item, item in hand, 32 timers of 8
// bytes and the flags. A save with no items in rooms is exactly this long, so any change to the
// layout must change this sum too.
const uint32 kSaveHeaderSize = 1 + 31 + 11 * 32 + 2 + 1 + 32 * 8 + 53; // 696
const int kSavedTimers = 32;
// A save file is never near this large; a longer one is not a save file.
const uint32 kMaxSaveSize = 64 * 1024;

// High byte first, and only the low 16 bits are kept: 0x1234 becomes 12 34. put32 depends on that
// cut when it passes its whole value for the lower half.
void put16(std::vector<uint8> &out, uint32 v) {
	out.push_back((uint8)(v >> 8));
	out.push_back((uint8)v);
}

void put32(std::vector<uint8> &out, uint32 v) {
	put16(out, v >> 16);
	put16(out, v);
}

} // End of anonymous namespace

// Collects the whole save in memory before the file is opened, so the file gets it in a single
// write.
void KyraEngine::saveGame(const char *fileName, const char *saveName) {
	debug(9, "saveGame('%s', '%s')", fileName, saveName);
	std::vector<uint8> out;
	out.push_back(kSaveVersion);
	char description[31];
	memset(description, 0, sizeof(description));
	// At most 30 characters are copied, so the last byte stays 0 and a longer name is cut.
	strncpy(description, saveName, sizeof(description) - 1);
	out.insert(out.end(), description, description + sizeof(description));
	for (int i = 0; i < kNumCharacters; ++i) {
		const Character &ch = _characterList[i];
		put16(out, ch.sceneId);
		out.push_back(ch.height);
		out.push_back(ch.facing);
		put16(out, ch.currentAnimFrame);
		put32(out, ch.unk6);
		out.insert(out.end(), ch.inventoryItems, ch.inventoryItems + 10);
		put16(out, (uint16)ch.x1);
		put16(out, (uint16)ch.y1);
		put16(out, (uint16)ch.x2);
		put16(out, (uint16)ch.y1);
		put16(out, ch.field_20);
		put16(out, ch.field_23);
	}
	put16(out, _marbleVaseItem);
	// An empty hand, -1, is stored as 0xFF, which the loader turns back into -1.
	out.push_back((uint8)_itemInHand);
	for (int i = 0; i < kSavedTimers; ++i) {
		put32(out, (uint32)_timers[i].countdown);
		put32(out, _timers[i].nextRun);
	}
	out.insert(out.end(), _flagsTable, _flagsTable + sizeof(_flagsTable));
	// A room takes 3 bytes plus 9 for each item, so two items make a block of 21 bytes. Rooms
	// without items are left out, which the loader reads as empty.
	for (int room = 0; room < _roomTableSize; ++room) {
		const int count = countItemsInScene((uint16)room);
		if (!count)
			continue;
		const Room &r = _roomTable[room];
		put16(out, (uint32)room);
		out.push_back((uint8)count);
		// Slot numbers are not stored. The loader reads exactly count items, so count must equal
		// the number of slots that pass this test.
		for (int slot = 0; slot < 12; ++slot) {
			if (r.itemsTable[slot] == 0xFF)
				continue;
			out.push_back(r.itemsTable[slot]);
			put16(out, r.itemsXPos[slot]);
			put16(out, r.itemsYPos[slot]);
			put32(out, r.needInit[slot]);
		}
	}

	Common::OutSaveFile *file = _saveFileMan->openForSaving(fileName);
	if (!file) {
		warning("Can't create file '%s', game not saved", fileName);
		return;
	}
	file->write(out.data(), (uint32)out.size());
	// Until finalize succeeds the slot's old file stays in place.
	if (!file->finalize())
		warning("Can't write file '%s'. (Disk full?)", fileName);
	else
		debug(1, "Saved game '%s.'", saveName);
	delete file;
}

// Holding area for a decoded save, filled completely before the game is touched. The array sizes
// 32 and 53 repeat those of the file layout and must change with it.
struct KyraEngine::SavedGame {
	Character characters[kNumCharacters];
	uint16 marbleVaseItem;
	int16 itemInHand;
	int32 countdowns[32];
	uint32 nextRuns[32];
	uint8 flags[53];
	// Only the first count entries of the arrays are filled.
	struct Block {
		uint16 room;
		uint8 count;
		uint8 items[12];
		uint16 x[12];
		uint8 y[12];
		uint32 needInit[12];
	};
	std::vector<Block> blocks;
	char description[32];
};

// Returns false with a warning at the first value that cannot be used. It writes to save alone and
// only reads the running game, so the caller can drop a half-filled result.
bool KyraEngine::parseSavedGame(const uint8 *data, uint32 size, SavedGame &save, const char *fileName) {
	Common::ByteReader r(data, size);
	// Tested before the length, so a file of another kind is reported as a wrong version rather
	// than as a short save.
	if (r.u8() != kSaveVersion) {
		warning("Savegame is not the right version");
		return false;
	}
	if (size < kSaveHeaderSize) {
		warning("Savegame '%s' holds %u bytes, fewer than the %u every save has; not loaded", fileName, size, kSaveHeaderSize);
		return false;
	}
	memset(save.description, 0, sizeof(save.description));
	r.bytes(save.description, 31);
	save.description[31] = 0;
	for (int i = 0; i < kNumCharacters; ++i) {
		Character &ch = save.characters[i];
		// Starts from the running character, so fields the file does not carry keep their present
		// values.
		ch = _characterList[i];
		ch.sceneId = r.u16be();
		ch.height = r.u8();
		ch.facing = r.u8();
		ch.currentAnimFrame = r.u16be();
		ch.unk6 = r.u32be();
		r.bytes(ch.inventoryItems, 10);
		ch.x1 = r.s16be();
		ch.y1 = r.s16be();
		ch.x2 = r.s16be();
		ch.y1 = r.s16be();
		ch.field_20 = r.u16be();
		ch.field_23 = r.u16be();
		// 0xFFFF is accepted as being in no room; any other number must fit the room table.
		if (ch.sceneId != 0xFFFF && ch.sceneId >= _roomTableSize) {
			warning("Savegame '%s': character %d is in room %d, past the %d rooms; not loaded", fileName, i, ch.sceneId,
			        _roomTableSize);
			return false;
		}
		// The game faces every character one of the eight directions its walks step by.
		if (ch.facing >= 8) {
			warning("Savegame '%s': character %d faces %d, none of the 8 directions; not loaded", fileName, i, ch.facing);
			return false;
		}
	}
	// The player is held to a stricter rule: loadGame enters this room, and enterNewScene refuses
	// one without a base name, which would leave the new state shown in the old room.
	if (save.characters[0].sceneId >= _roomTableSize || !roomBaseName(save.characters[0].sceneId)) {
		warning("Savegame '%s': the player is in no room (%d); not loaded", fileName, save.characters[0].sceneId);
		return false;
	}
	save.marbleVaseItem = r.u16be();
	const uint8 hand = r.u8();
	save.itemInHand = hand == 0xFF ? -1 : hand;
	if (save.itemInHand != -1 && !itemShape(save.itemInHand)) {
		warning("Savegame '%s': the pointer holds item %d, which does not exist; not loaded", fileName, hand);
		return false;
	}
	for (int i = 0; i < kSavedTimers; ++i) {
		save.countdowns[i] = r.s32be();
		save.nextRuns[i] = r.u32be();
	}
	r.bytes(save.flags, sizeof(save.flags));
	save.blocks.clear();
	// Blocks run to the end of the data or to a room number of 0xFFFF.
	while (!r.atEnd()) {
		SavedGame::Block b;
		b.room = r.u16be();
		if (r.failed() || b.room == 0xFFFF)
			break;
		b.count = r.u8();
		// Checked before the items are read, because count indexes the 12-entry arrays and room
		// later indexes the room table.
		if (b.room >= _roomTableSize || b.count > 12) {
			warning("Savegame '%s': a block of %d items for room %d cannot be stored; not loaded", fileName, b.count, b.room);
			return false;
		}
		for (int i = 0; i < b.count; ++i) {
			b.items[i] = r.u8();
			b.x[i] = r.u16be();
			b.y[i] = (uint8)r.u16be();
			b.needInit[i] = r.u32be();
			if (b.items[i] != 0xFF && !itemShape(b.items[i])) {
				warning("Savegame '%s': room %d holds item %d, which does not exist; not loaded", fileName, b.room, b.items[i]);
				return false;
			}
		}
		// One test after the loop covers the whole block, so a block that was cut off is never
		// stored.
		if (r.failed()) {
			warning("Savegame '%s' ends inside the items of room %d; not loaded", fileName, b.room);
			return false;
		}
		save.blocks.push_back(b);
	}
	return true;
}

void KyraEngine::loadGame(const char *fileName) {
	debug(9, "loadGame('%s')", fileName);
	Common::InSaveFile *file = _saveFileMan->openForLoading(fileName);
	if (!file) {
		warning("Can't open file '%s', game not loaded", fileName);
		return;
	}
	std::vector<uint8> data;
	uint8 chunk[1024];
	// A short read means the end or an error. The size test stops an endless or wrong file after
	// at most 1024 bytes beyond the limit.
	for (;;) {
		const uint32 got = file->read(chunk, sizeof(chunk));
		data.insert(data.end(), chunk, chunk + got);
		if (got < sizeof(chunk) || data.size() > kMaxSaveSize)
			break;
	}
	const bool whole = file->readToEnd() && data.size() <= kMaxSaveSize;
	delete file;
	if (!whole) {
		warning("Can't read file '%s', game not loaded", fileName);
		return;
	}
	SavedGame *save = new SavedGame;
	if (!parseSavedGame(data.data(), (uint32)data.size(), *save, fileName)) {
		delete save;
		return;
	}

	// Everything has been checked by now; from here on the running game is overwritten.
	for (int i = 0; i < kNumCharacters; ++i)
		_characterList[i] = save->characters[i];
	_marbleVaseItem = save->marbleVaseItem;
	_itemInHand = save->itemInHand;
	// Run times are the clock of the run that saved: none waits longer than its period.
	const uint32 now = _system->getMillis();
	for (int i = 0; i < kSavedTimers; ++i) {
		_timers[i].countdown = save->countdowns[i];
		// nextRun is compared with the clock of this run, so it is capped at one period from now.
		// With a tick length of 10, a countdown of 60 and a clock at 2000, a saved time of 500000
		// becomes 2600. A negative countdown counts as 0.
		const uint32 period = (uint32)MAX<int32>(save->countdowns[i], 0) * _tickLength;
		_timers[i].nextRun = MIN(save->nextRuns[i], now + period);
	}
	_timerNextRun = 0;
	memcpy(_flagsTable, save->flags, sizeof(_flagsTable));
	// Rooms without a block hold no items, so leftovers from the running game must be cleared
	// before the blocks are applied.
	for (int room = 0; room < _roomTableSize; ++room) {
		Room &r = _roomTable[room];
		for (int slot = 0; slot < 12; ++slot) {
			r.itemsTable[slot] = 0xFF;
			r.itemsXPos[slot] = 0xFFFF;
			r.itemsYPos[slot] = 0xFF;
			r.needInit[slot] = 0;
		}
	}
	for (const SavedGame::Block &b : save->blocks) {
		Room &r = _roomTable[b.room];
		// Items are packed from slot 0: two that were saved from slots 3 and 7 come back in slots
		// 0 and 1.
		for (int i = 0; i < b.count; ++i) {
			r.itemsTable[i] = b.items[i];
			r.itemsXPos[i] = b.x[i];
			r.itemsYPos[i] = b.y[i];
			r.needInit[i] = b.needInit[i];
		}
	}
	createMouseItem(_itemInHand);
	// Comes last because entering the room queues its items from the table filled above. The
	// character already stands in this room, so no row of the theme or walk-out tables matches,
	// and restoring = 1 skips the old room's leave function.
	enterNewScene(_currentCharacter->sceneId, _currentCharacter->facing, 0, 0, 1);
	debug(1, "Loaded savegame '%s.'", save->description);
	delete save;
}

} // End of namespace Kyra
