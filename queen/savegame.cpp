// Save games: the "TQRL" files, their data block written by the scene animation, the
// grid, the logic and the sound, and read back whole before any of it is applied.
#include "queen/savegame.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "gui/message.h"
#include "queen/cutaway.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/sceneanim.h"
#include "queen/sound.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Queen {

namespace {

enum {
	kHeaderSize = 48, // the tag and the 44 header bytes
	kDescriptionSize = 32
};

void putWord(byte *&ptr, int v) {
	WRITE_BE_UINT16(ptr, (uint16)v);
	ptr += 2;
}

bool within(int v, int lo, int hi) {
	return v >= lo && v <= hi;
}

enum { kNoFrame = 0xFFFF };

uint16 bankFrameCount(Resource *res, const char *name) {
	byte count[2];
	return res->readFileStart(name, count, 2) == 2 ? READ_LE_UINT16(count) : 0;
}

// What a graphics record takes when the room shows it, as the room setup unpacks it.
SaveGameLimits::Picture pictureOf(const Logic *logic, uint16 n) {
	const GraphicData *gd = logic->graphicData(n);
	SaveGameLimits::Picture p;
	p.animated = gd->lastFrame != 0;
	p.objectAnim = gd->firstFrame < 0;
	p.pasteFrame = gd->firstFrame >= 1 ? (uint16)gd->firstFrame : (uint16)kNoFrame;
	if (p.objectAnim) {
		// the animation's distinct frames, the lowest first, as many as the record says
		int16 frames[20];
		int count = 0;
		for (uint16 i = 1; i <= logic->graphicAnimCount() && count < 20; ++i) {
			const GraphicAnim *ga = logic->graphicAnim(i);
			if (ga->keyFrame != gd->firstFrame)
				continue;
			const int16 f = ga->frame > 500 ? (int16)(ga->frame - 500) : ga->frame;
			bool seen = false;
			for (int j = 0; j < count; ++j)
				seen = seen || frames[j] == f;
			if (!seen)
				frames[count++] = f;
		}
		for (int i = 1; i < count; ++i)
			for (int j = i; j > 0 && frames[j - 1] > frames[j]; --j)
				SWAP(frames[j - 1], frames[j]);
		const int used = MIN<int>(MAX<int>(gd->lastFrame, 0), count);
		p.topFrame = 0;
		for (int i = 0; i < used; ++i)
			p.topFrame = frames[i] == 0 ? (uint16)kNoFrame : MAX<uint16>(p.topFrame, (uint16)ABS(frames[i]));
		p.slots = (uint16)MAX<int>(gd->lastFrame, 0);
	} else if (p.animated) {
		p.topFrame = gd->firstFrame >= 1 ? (uint16)MAX<int>(gd->firstFrame, ABS(gd->lastFrame)) : (uint16)kNoFrame;
		p.slots = (uint16)MAX<int>(ABS(gd->lastFrame) - gd->firstFrame + 1, 0);
	} else {
		p.topFrame = p.pasteFrame;
		p.slots = 1;
	}
	return p;
}

// Why a room could not show its objects as the save leaves them (their frames in the
// room's bank, the bobs and frame slots there are, the persons a scene can hold), or null.
const char *roomPicturesProblem(const SaveGameLimits &l, const Common::Array<ObjectData> &objects) {
	for (uint32 r = 1; r < (uint32)l.roomPictures.size(); ++r) {
		const SaveGameLimits::RoomPictures &rp = l.roomPictures[r];
		uint32 animated = rp.furnitureAnimated, still = rp.furnitureStatic;
		uint32 slots = FRAMES_JOE + 7 + rp.furnitureSlots;
		uint32 persons = 0;
		for (uint32 i = rp.firstObject; i <= rp.lastObject && i < (uint32)objects.size(); ++i) {
			const int16 image = objects[i].image;
			if (image == -3 || image == -4) {
				++persons;
			} else if (image == -1) {
				++still;
				++slots;
			} else if (image == -2) {
				++animated;
			} else if (image > 0) {
				const bool pasted = image > 5000;
				const SaveGameLimits::Picture &p = l.pictures[pasted ? image - 5000 : image];
				if ((pasted ? p.pasteFrame : p.topFrame) > rp.bankFrames)
					return "an object shows a frame its room's bank lacks";
				slots += p.slots;
				if (p.animated) {
					++animated;
					if (4 + animated >= (uint32)(p.objectAnim ? 17 : MAX_BOBS_NUMBER))
						return "a room holds more animated objects than it has bobs for";
				} else {
					++still;
				}
			}
			if (19 + still >= MAX_BOBS_NUMBER)
				return "a room holds more still objects than it has bobs for";
		}
		if (slots >= MAX_FRAMES_NUMBER)
			return "a room's objects take more frame slots than there are";
		if (persons > Cutaway::MAX_PERSON_COUNT)
			return "a room holds more persons than a scene can take";
	}
	return nullptr;
}

} // End of anonymous namespace

// ---- layout and parsing ----

SaveGameLimits SaveGameLimits::of(QueenEngine *vm) {
	SaveGameLimits l;
	Logic *logic = vm->logic();
	l.numRooms = logic->numRooms();
	l.numObjects = logic->numObjects();
	l.numItems = logic->itemDataCount();
	l.numWalkOffs = logic->walkOffCount();
	l.numObjectDesc = logic->objectDescriptionCount();
	l.numNames = logic->numNames();
	l.numGraphics = logic->numGraphics();
	for (uint32 r = 0; r <= l.numRooms; ++r)
		l.areaMax.push_back(r == 0 ? 0 : vm->grid()->areaMax((int)r));

	Resource *res = vm->resource();
	l.itemFrames = bankFrameCount(res, "objects.BBK");
	for (uint16 n = 0; n <= l.numGraphics; ++n)
		l.pictures.push_back(n == 0 ? SaveGameLimits::Picture() : pictureOf(logic, n));
	l.roomPictures.push_back(SaveGameLimits::RoomPictures());
	for (uint16 r = 1; r <= l.numRooms; ++r) {
		SaveGameLimits::RoomPictures rp;
		rp.firstObject = (uint16)(logic->roomData(r) + 1);
		rp.lastObject = logic->roomData(r + 1);
		char name[20];
		snprintf(name, sizeof(name), "%s.BBK", logic->roomName(r));
		rp.bankFrames = bankFrameCount(res, name);
		// as the room setup takes its furniture: the first MAX_FURNITURE_NUMBER pieces
		int pieces = 0;
		for (uint16 i = 1; i <= logic->furnitureCount() && pieces < MAX_FURNITURE_NUMBER; ++i) {
			const FurnitureData *fd = logic->furnitureData(i);
			if (fd->room != r)
				continue;
			++pieces;
			if (fd->objNum <= 0 || fd->objNum > 5000 || fd->objNum > l.numGraphics)
				continue;
			const GraphicData *gd = logic->graphicData(fd->objNum);
			if (gd->lastFrame == 0) {
				++rp.furnitureStatic;
				++rp.furnitureSlots;
			} else {
				++rp.furnitureAnimated;
				rp.furnitureSlots = (uint16)(rp.furnitureSlots + MAX<int>(ABS(gd->lastFrame) - gd->firstFrame + 1, 0));
			}
		}
		l.roomPictures.push_back(rp);
	}
	return l;
}

uint32 SaveGameLimits::dataSize(uint32 version) const {
	uint32 areas = 0;
	for (uint32 r = 1; r < (uint32)areaMax.size(); ++r)
		areas += areaMax[r];
	uint32 size = 2;                                  // scene animation
	size += areas * 16;                               // grid
	size += 4 * 2 + 2 * 2 + 2;                        // inventory, Joe, room
	size += (uint32)numObjects * 16 + (uint32)numItems * 10;
	size += GAME_STATE_COUNT * 2 + TALK_SELECTED_COUNT * 10;
	size += (uint32)numWalkOffs * 6 + 2;              // walk-offs, Joe's facing
	if (version >= 1)
		size += 2 + (uint32)numObjectDesc * 8;        // puzzle counter, descriptions
	size += 2;                                        // sound
	return size;
}

SavedGame::SavedGame()
    : sceneAnimState(0), joeX(0), joeY(0), currentRoom(0), joeFacing(0), hasExtras(false), puzzleAttemptCount(0),
      lastOverride(0) {
	memset(inventory, 0, sizeof(inventory));
	memset(gameState, 0, sizeof(gameState));
	memset(talkSelected, 0, sizeof(talkSelected));
}

bool SavedGame::parse(uint32 version, const byte *data, uint32 size, const SaveGameLimits &limits,
                      const char **problem) {
	auto fail = [problem](const char *why) {
		if (problem)
			*problem = why;
		return false;
	};
	if (size != limits.dataSize(version))
		return fail("the data size does not match the game's tables");

	Common::ByteReader r(data, size);

	sceneAnimState = r.s16be();
	if (!within(sceneAnimState, 0, 2))
		return fail("bad scene animation state");

	areas.clear();
	for (uint32 room = 1; room < (uint32)limits.areaMax.size(); ++room) {
		for (uint32 a = 1; a <= limits.areaMax[room]; ++a) {
			Area area;
			area.readFrom(r);
			if (area.object > limits.numObjects)
				return fail("an area names an object past the table");
			areas.push_back(area);
		}
	}

	for (int i = 0; i < 4; ++i) {
		inventory[i] = r.s16be();
		if (!within(inventory[i], 0, limits.numItems))
			return fail("an inventory slot holds no item");
	}
	joeX = r.u16be();
	joeY = r.u16be();
	currentRoom = r.u16be();
	if (!within(currentRoom, 1, limits.numRooms))
		return fail("the room is out of range");

	objects.clear();
	objects.push_back(ObjectData());
	for (uint32 i = 1; i <= limits.numObjects; ++i) {
		ObjectData od;
		od.readFrom(r);
		if (od.room > limits.numRooms || ABS((int)od.name) > limits.numNames ||
		    ABS((int)od.entryObj) > limits.numObjects)
			return fail("an object refers past the tables");
		// Pictures are graphics numbers, stored as -10 - n or as n (+ 5000).
		int graphic = 0;
		if (within(od.image, -3999, -10))
			graphic = -(od.image + 10);
		else if (od.image > 5000)
			graphic = od.image - 5000;
		else if (od.image > 0)
			graphic = od.image;
		if (graphic > limits.numGraphics)
			return fail("an object shows a picture past the graphics table");
		objects.push_back(od);
	}

	if (limits.roomPictures.size() != 0) {
		const char *why = roomPicturesProblem(limits, objects);
		if (why)
			return fail(why);
	}

	items.clear();
	items.push_back(ItemData());
	for (uint32 i = 1; i <= limits.numItems; ++i) {
		ItemData id;
		id.readFrom(r);
		if (ABS((int)id.name) > limits.numNames)
			return fail("an item refers past the names");
		// its picture is unpacked from the inventory bank whenever it is carried
		if (limits.itemFrames && !within(id.frame, 1, limits.itemFrames))
			return fail("an item shows a frame the inventory bank lacks");
		items.push_back(id);
	}

	for (int i = 0; i < GAME_STATE_COUNT; ++i)
		gameState[i] = r.s16be();
	for (int i = 0; i < TALK_SELECTED_COUNT; ++i) {
		talkSelected[i].hasTalkedTo = r.u16be() != 0;
		for (int j = 0; j < 4; ++j)
			talkSelected[i].values[j] = r.s16be();
	}

	walkOffs.clear();
	walkOffs.push_back(WalkOffData());
	for (uint32 i = 1; i <= limits.numWalkOffs; ++i) {
		WalkOffData wod;
		wod.readFrom(r);
		if (ABS((int)wod.entryObj) > limits.numObjects)
			return fail("a walk-off point names an object past the table");
		walkOffs.push_back(wod);
	}

	joeFacing = r.u16be();
	if (!within(joeFacing, DIR_LEFT, DIR_BACK))
		return fail("Joe faces no known way");

	hasExtras = version >= 1;
	objectDescs.clear();
	if (hasExtras) {
		puzzleAttemptCount = (uint8)r.u16be();
		objectDescs.push_back(ObjectDescData());
		for (uint32 i = 1; i <= limits.numObjectDesc; ++i) {
			ObjectDescData odd;
			odd.readFrom(r);
			objectDescs.push_back(odd);
		}
	}

	lastOverride = r.s16be();

	if (r.failed() || r.remaining() != 0)
		return fail("the sections do not fill the data block");
	return true;
}

// ---- the sections of the four objects ----

void Grid::saveState(byte *&ptr) const {
	for (uint32 room = 1; room <= _numRoomAreas; ++room) {
		for (uint32 a = 1; a <= (uint32)_areaMax[room]; ++a) {
			const Area &area = _area[room][a];
			putWord(ptr, area.mapNeighbours);
			putWord(ptr, area.box.x1);
			putWord(ptr, area.box.y1);
			putWord(ptr, area.box.x2);
			putWord(ptr, area.box.y2);
			putWord(ptr, area.topScaleFactor);
			putWord(ptr, area.bottomScaleFactor);
			putWord(ptr, area.object);
		}
	}
}

void Grid::loadState(const SavedGame &game) {
	uint32 k = 0;
	for (uint32 room = 1; room <= _numRoomAreas; ++room) {
		for (uint32 a = 1; a <= (uint32)_areaMax[room]; ++a)
			_area[room][a] = game.areas[k++];
	}
}

void Logic::saveState(byte *&ptr) const {
	for (int i = 0; i < 4; ++i)
		putWord(ptr, _inventoryItem[i]);

	const BobSlot *joe = _vm->graphics()->bob(0);
	putWord(ptr, joe->x);
	putWord(ptr, joe->y);
	putWord(ptr, _currentRoom);

	for (uint32 i = 1; i <= _numObjects; ++i) {
		const ObjectData &od = _objectData[i];
		putWord(ptr, od.name);
		putWord(ptr, od.x);
		putWord(ptr, od.y);
		putWord(ptr, od.description);
		putWord(ptr, od.entryObj);
		putWord(ptr, od.room);
		putWord(ptr, od.state);
		putWord(ptr, od.image);
	}
	for (uint32 i = 1; i <= _numItems; ++i) {
		const ItemData &id = _itemData[i];
		putWord(ptr, id.name);
		putWord(ptr, id.description);
		putWord(ptr, id.state);
		putWord(ptr, id.frame);
		putWord(ptr, id.altDescription);
	}
	for (int i = 0; i < GAME_STATE_COUNT; ++i)
		putWord(ptr, _gameState[i]);
	for (int i = 0; i < TALK_SELECTED_COUNT; ++i) {
		putWord(ptr, _talkSelected[i].hasTalkedTo ? 1 : 0);
		for (int j = 0; j < 4; ++j)
			putWord(ptr, _talkSelected[i].values[j]);
	}
	for (uint32 i = 1; i <= _numWalkOffs; ++i) {
		const WalkOffData &wod = _walkOffData[i];
		putWord(ptr, wod.entryObj);
		putWord(ptr, wod.x);
		putWord(ptr, wod.y);
	}
	putWord(ptr, _joe.facing);
	putWord(ptr, _puzzleAttemptCount);
	for (uint32 i = 1; i <= _numObjectDesc; ++i) {
		const ObjectDescData &odd = _objectDescription[i];
		putWord(ptr, odd.object);
		putWord(ptr, odd.type);
		putWord(ptr, odd.lastSeq);
		putWord(ptr, odd.seqCount);
	}
}

void Logic::loadState(const SavedGame &game) {
	memcpy(_inventoryItem, game.inventory, sizeof(_inventoryItem));
	// Joe's saved place is where the room display puts him.
	_joe.x = game.joeX;
	_joe.y = game.joeY;
	currentRoom(game.currentRoom);
	for (uint32 i = 1; i <= _numObjects; ++i)
		_objectData[i] = game.objects[i];
	for (uint32 i = 1; i <= _numItems; ++i)
		_itemData[i] = game.items[i];
	memcpy(_gameState, game.gameState, sizeof(_gameState));
	memcpy(_talkSelected, game.talkSelected, sizeof(_talkSelected));
	for (uint32 i = 1; i <= _numWalkOffs; ++i)
		_walkOffData[i] = game.walkOffs[i];
	_joe.facing = game.joeFacing;
	if (game.hasExtras) {
		_puzzleAttemptCount = game.puzzleAttemptCount;
		for (uint32 i = 1; i <= _numObjectDesc; ++i)
			_objectDescription[i] = game.objectDescs[i];
	}
}

// ---- save files ----

Common::InSaveFile *QueenEngine::readGameStateHeader(uint16 slot, GameStateHeader *gsh) {
	char name[20];
	makeGameStateName(slot, name);
	memset(gsh, 0, sizeof(*gsh));
	Common::InSaveFile *file = _saveFileMan->openForLoading(name);
	if (!file)
		return nullptr;
	byte head[kHeaderSize];
	if (file->read(head, kHeaderSize) == kHeaderSize && READ_BE_UINT32(head) == SavedGame::TAG) {
		gsh->version = READ_BE_UINT32(head + 4);
		gsh->flags = READ_BE_UINT32(head + 8);
		gsh->dataSize = READ_BE_UINT32(head + 12);
		memcpy(gsh->description, head + 16, kDescriptionSize);
		gsh->description[kDescriptionSize - 1] = '\0';
	}
	return file;
}

void QueenEngine::saveGameState(uint16 slot, const char *desc) {
	debug(3, "Saving game to slot %d", slot);
	char name[20];
	makeGameStateName(slot, name);

	// The size follows from the game's tables, so it is known before anything is written.
	const uint32 dataSize = SaveGameLimits::of(this).dataSize(SAVESTATE_CUR_VER);
	if (dataSize >= SAVESTATE_MAX_SIZE) {
		warning("Can't create file '%s', game not saved", name);
		debug(3, "QueenEngine::saveGameState(): %u data bytes, at most %d allowed", dataSize, SAVESTATE_MAX_SIZE - 1);
		return;
	}

	Common::OutSaveFile *file = _saveFileMan->openForSaving(name);
	if (!file) {
		warning("Can't create file '%s', game not saved", name);
		tellSaveFailed("Can't create file '%s', game not saved", name);
		return;
	}

	byte *buf = (byte *)malloc(kHeaderSize + dataSize);
	byte *ptr = buf + kHeaderSize;
	_sceneAnimation->saveState(ptr);
	_grid->saveState(ptr);
	_logic->saveState(ptr);
	_sound->saveState(ptr);
	assert((uint32)(ptr - buf - kHeaderSize) == dataSize);

	WRITE_BE_UINT32(buf, SavedGame::TAG);
	WRITE_BE_UINT32(buf + 4, SAVESTATE_CUR_VER);
	WRITE_BE_UINT32(buf + 8, 0);
	WRITE_BE_UINT32(buf + 12, dataSize);
	memset(buf + 16, 0, kDescriptionSize);
	strncpy((char *)buf + 16, desc ? desc : "", kDescriptionSize - 1);

	file->write(buf, kHeaderSize + dataSize);
	file->flush();
	// Only a completed file replaces the slot's old one.
	if (!file->finalize()) {
		warning("Can't write file '%s'. (Disk full?)", name);
		// An autosave fails unseen otherwise: the player must know the game is not kept.
		tellSaveFailed("Can't write file '%s'. (Disk full?)", name);
	}
	free(buf);
	delete file;
}

void QueenEngine::tellSaveFailed(const char *format, const char *name) {
	char text[128];
	snprintf(text, sizeof(text), format, name);
	tellPlayer(text);
}

void QueenEngine::refuseLoad(const char *message) {
	warning("%s", message);
	tellPlayer(message);
}

void QueenEngine::tellPlayer(const char *text) {
	if (messageHook) {
		messageHook(text);
		return;
	}
	GUI::MessageDialog dialog(text, "OK");
	dialog.runModal();
}

bool QueenEngine::loadGameState(uint16 slot) {
	debug(3, "Loading game from slot %d", slot);
	GameStateHeader header;
	Common::InSaveFile *file = readGameStateHeader(slot, &header);
	if (!file)
		return false;
	// A file there that cannot be loaded is the player's to know of: the game goes on.
	if (header.dataSize == 0) {
		refuseLoad("Corrupted savegame file");
		debug(1, "QueenEngine::loadGameState(): slot %d has no savegame header", slot);
		delete file;
		return false;
	}
	if (header.dataSize >= SAVESTATE_MAX_SIZE) {
		refuseLoad("Corrupted savegame file");
		debug(1, "QueenEngine::loadGameState(): slot %d announces %u data bytes", slot, header.dataSize);
		delete file;
		return false;
	}

	if (header.version > SAVESTATE_CUR_VER) {
		refuseLoad("Corrupted savegame file");
		debug(1, "QueenEngine::loadGameState(): slot %d has unknown version %u", slot, header.version);
		delete file;
		return false;
	}

	byte *buf = (byte *)malloc(header.dataSize);
	const uint32 got = file->read(buf, header.dataSize);
	// Damage behind the block (a wrong check sum, a cut trailer) refuses the file too.
	const bool whole = got == header.dataSize && file->readToEnd();
	delete file;
	if (!whole) {
		refuseLoad("Error reading savegame file");
		free(buf);
		return false;
	}

	// Nothing of the running game changes unless the whole block is sound.
	SavedGame game;
	const char *problem = "";
	const bool ok = game.parse(header.version, buf, header.dataSize, SaveGameLimits::of(this), &problem);
	free(buf);
	if (!ok) {
		refuseLoad("Corrupted savegame file");
		debug(1, "QueenEngine::loadGameState(): slot %d: %s", slot, problem);
		return false;
	}

	_sceneAnimation->loadState(game);
	_grid->loadState(game);
	_logic->loadState(game);
	_sound->loadState(game);
	_logic->setupRestoredGame();
	return true;
}

void QueenEngine::findGameStateDescriptions(char descriptions[100][32]) {
	char prefix[20];
	makeGameStateName(0, prefix);
	prefix[strlen(prefix) - 2] = '\0';
	bool marks[100];
	memset(marks, 0, sizeof(marks));
	_saveFileMan->listSavefiles(prefix, marks, 100);
	for (int i = 0; i < 100; ++i) {
		if (!marks[i])
			continue;
		GameStateHeader header;
		Common::InSaveFile *file = readGameStateHeader((uint16)i, &header);
		memcpy(descriptions[i], header.description, kDescriptionSize);
		delete file;
	}
}

} // End of namespace Queen
