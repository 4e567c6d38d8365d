// Room files: which file holds a room, its key and offset, the missing-disc prompt, room change.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "scumm/detection.h"
#include "scumm/dialogs.h"
#include "scumm/file.h"
#include "scumm/music.h"
#include "scumm/scumm.h"
#include "scumm/sound.h"

#include <cstdio>
#include <cstring>

namespace Scumm {

namespace {

// The key of versions 1 to 3: their index magics 0x0100 and 0x0A31 appear as FF FE and CE F5.
const byte kXorKeyOld = 0xFF;

// Blocks that open the data files of versions 4 and later.
const char *const kLeadingTags[] = {
	"RNAM", "MAXS", "DROO", "DIRR", "DSCR", "DIRS", "DRSC", "DSOU", "DIRN", "DCOS", "DIRC", "DCHR", "DIRF",
	"DIRI", "DIRM", "DIRT", "DOBJ", "AARY", "SVER", "INIB", "LECF", "ANAM", "DISK", "DLFL", "LOFF", "ROOM",
	"RMDA", "TLKB", "SOUN"
};

// Tells whether key turns the bytes at head into the tag; the first mismatch ends the test.
bool keyGivesTag(const byte *head, byte key, const char *tag, int tagLength) {
	for (int i = 0; i < tagLength; i++)
		if ((byte)(head[i] ^ key) != (byte)tag[i])
			return false;
	return true;
}

} // End of anonymous namespace

byte ScummEngine::findDataFileKey() {
	// The later games scramble their files with one key byte; a file's first block has a
	// tag of a known kind, which tells the key.
	byte head[8];
	// The bytes must arrive as they are in the file, so openRoom opens it with key 0 before
	// calling this. The file is rewound afterwards for whoever reads next.
	uint32 got = _fileHandle->read(head, sizeof(head));
	_fileHandle->clearIoError();
	_fileHandle->seek(0, SEEK_SET);
	if (got == sizeof(head)) {
		// Small headers have the size first and a two-letter tag at 4; the others have a
		// four-letter tag at 0. For small ones just the first two letters of the known tags are
		// compared.
		const bool small = (_gameFeatures & GF_SMALL_BLOCK_HEADER) != 0;
		const byte *tagBytes = small ? head + 4 : head;
		const int tagLength = small ? 2 : 4;
		// The first pass tries all tags with key 0, so a plain file is not mistaken for a
		// scrambled one. The second takes the key from the first letter and checks it on the rest:
		// 25 2C 2A 2F against "LECF" gives 0x69, which fits all four letters.
		for (int pass = 0; pass < 2; pass++) {
			for (const char *tag : kLeadingTags) {
				byte key = pass == 0 ? 0 : (byte)(tagBytes[0] ^ tag[0]);
				if (keyGivesTag(tagBytes, key, tag, tagLength)) {
					_dataFileKey = key;
					return key;
				}
			}
		}
	}
	warning("%s starts with no known block; reading it unscrambled", _fileHandle->name());
	_dataFileKey = 0;
	return 0;
}

// -3 stands for the configured index. An index below 1 means no substitution: the result is -1 and
// buf is left untouched.
int ScummEngine::makeSubstituteResFileName(const char *name, char *buf, int bufsize, int index) {
	if (index == -3)
		index = _substResFileNameIndex;
	if (index < 1)
		return -1;
	return generateSubstituteFileName(name, buf, bufsize, index);
}

// Opens the file that holds the room and sets _fileOffset to the room's place in it; room 0 stands
// for the index file. If the room is the last one opened, nothing changes.
void ScummEngine::openRoom(const int room) {
	debugChannel(DEBUG_GENERAL, "openRoom(%d)", room);
	assert(room >= 0);

	if (_lastLoadedRoom == room)
		return;
	_lastLoadedRoom = room;

	// Room numbers come from scripts and directories.
	if (room > 0 && (room >= res.num[rtRoom] || !res.roomno[rtRoom] || !res.roomoffs[rtRoom]))
		error("Room %d is not one of the game's %d rooms", room, res.num[rtRoom]);

	const int diskNumber = room ? res.roomno[rtRoom][room] : 0;
	const bool scrambled = (_gameFeatures & GF_XOR_DATA) != 0;

	// The loop repeats after askForDisk returns, so the whole search is made again once the disc
	// has been changed.
	for (;;) {
		// The stored offset has three meanings: 0xFFFFFFFF is a room with a file of its own, 0 is
		// not known yet, and anything else is a place in the file now open.
		uint32 roomOffs = room ? res.roomoffs[rtRoom][room] : 0;
		if (roomOffs == 0xFFFFFFFF) {
			char name[128];
			snprintf(name, sizeof(name), "%.3d.lfl", room);
			while (!openResourceFile(name, 0))
				askForDisk(name, diskNumber);
			// The offsets belonged to the file that was open before, and would be misread as
			// places in this one.
			deleteRoomOffsets();
			_fileOffset = 0;
			return;
		}
		// A known offset implies that its file is still open, because the offsets are cleared
		// whenever another file takes over. From HE 98 on the file is chosen anew from the disk
		// table.
		if (roomOffs != 0 && room != 0 && _heversion < 98) {
			_fileOffset = roomOffs;
			return;
		}

		char name[128], alt[128] = "";
		byte key = 0;
		bool findKey = false;
		const char *base = _fileBaseName.c_str();
		// These versions have a file per room, such as "07.lfl" for room 7.
		if (_version <= 3) {
			snprintf(name, sizeof(name), "%.2d.lfl", room);
			if (_gameId == GID_MANIAC)
				snprintf(alt, sizeof(alt), "%.2d.man", room);
			key = scrambled ? kXorKeyOld : 0;
		} else if (_version == 4 && (_gameFeatures & GF_SMALL_BLOCK_HEADER)) {
			// The index and rooms from 900 up are plain files like "900.lfl"; the other rooms
			// share a file per disk, such as "disk02.lec".
			if (room == 0 || room >= 900) {
				snprintf(name, sizeof(name), "%.3d.lfl", room);
				if (openResourceFile(name, 0)) {
					_fileOffset = 0;
					return;
				}
				askForDisk(name, diskNumber);
				continue;
			}
			snprintf(name, sizeof(name), "disk%.2d.lec", diskNumber);
			findKey = true;
		} else if (_heversion >= 98) {
			int disk = 0;
			if (room > 0 && _heDiskTable && (uint32)room < _heDiskTableSize)
				disk = _heDiskTable[room];
			// The table chooses between the two data files; room 0 and rooms without an entry in
			// it go to the he0 file.
			const char *ext = disk == 1 ? "(a)" : disk == 2 ? "(b)" : "he0";
			snprintf(name, sizeof(name), "%s.%s", base, ext);
			findKey = scrambled;
		} else if (_heversion >= 70) {
			snprintf(name, sizeof(name), "%s.he%.1d", base, room == 0 ? 0 : 1);
			findKey = scrambled;
		} else if (_heversion >= 60) {
			snprintf(name, sizeof(name), "%s.he%.1d", base, diskNumber);
			findKey = scrambled;
		} else if (_version >= 7) {
			snprintf(name, sizeof(name), "%s.la%d", base, diskNumber);
			snprintf(alt, sizeof(alt), "%s.%.3d", base, diskNumber);
			findKey = scrambled;
		} else {
			snprintf(name, sizeof(name), "%s.%.3d", base, diskNumber);
			if (_gameId == GID_SAMNMAX)
				snprintf(alt, sizeof(alt), "%s.sm%.1d", base, diskNumber);
			findKey = scrambled;
		}

		if (_substResFileNameIndex > 0 && _gamePlatform != Common::kPlatformNES && _gamePlatform != Common::kPlatformC64) {
			char subst[128];
			if (makeSubstituteResFileName(name, subst, sizeof(subst), -3) != -1)
				snprintf(name, sizeof(name), "%s", subst);
			if (alt[0] && makeSubstituteResFileName(alt, subst, sizeof(subst), -3) != -1)
				snprintf(alt, sizeof(alt), "%s", subst);
		}

		if (_version == 8 && room > 0)
			VAR(VAR_CURRENTDISK) = diskNumber;

		bool opened = openResourceFile(name, key);
		// The second name is tried with the same key, and replaces the first in later messages if
		// it opens. For GID_MANIAC, demo mode is turned on before the attempt.
		if (!opened && alt[0]) {
			if (_gameId == GID_MANIAC)
				_demoModeOn = true;
			opened = openResourceFile(alt, key);
			if (opened)
				snprintf(name, sizeof(name), "%s", alt);
		}
		if (!opened) {
			askForDisk(name, diskNumber);
			continue;
		}
		// findDataFileKey reads the raw start of the file, so the key can be set only after it has
		// returned.
		if (findKey)
			_fileHandle->setXorByte(findDataFileKey());

		if (room == 0) {
			_fileOffset = 0;
			return;
		}
		// The order matters: clearing after reading would wipe the new table, and the lookup needs
		// the offsets of the file just opened.
		deleteRoomOffsets();
		readRoomOffsets();
		_fileOffset = res.roomoffs[rtRoom][room];
		// HE 7.0 room files have no offset table: their first room lies at 8.
		if (_fileOffset == 8 && _heversion < 70)
			error("Room %d not in %s", room, name);
		return;
	}
}

void ScummEngine::closeRoom() {
	if (_lastLoadedRoom != -1) {
		// With -1 stored, the next openRoom opens its file again even if it asks for the same
		// room.
		_lastLoadedRoom = -1;
		deleteRoomOffsets();
		_fileHandle->close();
	}
}

void ScummEngine::deleteRoomOffsets() {
	if (!res.roomoffs[rtRoom])
		return;
	// Rooms marked 0xFFFFFFFF keep their mark, as it says they have their own file and does not
	// depend on the file that is open.
	for (int i = 0; i < res.num[rtRoom]; i++)
		if (res.roomoffs[rtRoom][i] != 0xFFFFFFFF)
			res.roomoffs[rtRoom][i] = 0;
}

void ScummEngine::readRoomOffsets() {
	debug(9, "readRoomOffsets()");
	if (!res.roomoffs[rtRoom])
		return;

	// The count follows two nested block headers, of 6 bytes each in the small form and 8
	// otherwise. Entries are a room byte and a 4-byte offset.
	_fileHandle->seek((_gameFeatures & GF_SMALL_BLOCK_HEADER) ? 12 : 16, SEEK_SET);
	int num = _fileHandle->readByte();
	while (num-- > 0 && !_fileHandle->hasIoError()) {
		int room = _fileHandle->readByte();
		uint32 offset = _fileHandle->readUint32LE();
		// Room numbers of the table come from the file.
		if (room >= res.num[rtRoom]) {
			warning("%s lists room %d of a game with %d rooms", _fileHandle->name(), room, res.num[rtRoom]);
			continue;
		}
		if (res.roomoffs[rtRoom][room] != 0xFFFFFFFF)
			res.roomoffs[rtRoom][room] = offset;
	}
}

bool ScummEngine::openResourceFile(const char *filename, byte key) {
	debugChannel(DEBUG_GENERAL, "openResourceFile(%s)", filename);
	// The handle is closed before the attempt, so the file open before is gone even if this fails.
	// The key is set after opening and applies to the new file.
	if (!openFile(*_fileHandle, filename, true))
		return false;
	_fileHandle->setXorByte(key);
	return true;
}

// Looks in the container first, if there is one, and then for a loose file of the plain name.
bool ScummEngine::openFile(BaseScummFile &file, const char *filename, bool resourceFile) {
	bool result = false;

	if (!_containerFile.isEmpty()) {
		file.close();
		if (!file.open(_containerFile.c_str()))
			error("Cannot open the game's container '%s'", _containerFile.c_str());

		// 0 means that the bundle's naming has not been worked out. The first resource file
		// settles it: a positive index is the substitution to use from then on, and -1 means plain
		// names.
		if (resourceFile && _substResFileNameIndexBundle == 0) {
			char name[128];
			snprintf(name, sizeof(name), "%s", filename);
			int index = 0;
			// Tries the plain name, then substitutes from index 1 up, until one opens or there are
			// no more.
			while (!file.openSubFile(name)) {
				index = generateSubstituteFileName(filename, name, sizeof(name), index + 1);
				if (index == -1)
					break;
			}
			// Index 0 means that the plain name opened. It is stored as -1 too, since 0 would
			// start the search again next time.
			_substResFileNameIndexBundle = index > 0 ? index : -1;
			if (index > 0)
				debug(5, "Generated substitute in Mac bundle: [%s -> %s]", filename, name);
		}

		char name[128];
		snprintf(name, sizeof(name), "%s", filename);
		if (resourceFile && _substResFileNameIndexBundle > 0)
			generateSubstituteFileName(filename, name, sizeof(name), _substResFileNameIndexBundle);
		result = file.openSubFile(name);
	}

	if (!result) {
		file.close();
		result = file.open(filename);
	}
	return result;
}

// Returns only in version 8, when the player asks to retry; in other cases it ends in error().
// Callers can therefore loop on it.
void ScummEngine::askForDisk(const char *filename, int disk) {
	if (_version == 8) {
		if (_musicPlayer)
			_musicPlayer->stopAllSounds();
		int result = showMessageBox("Quit", "Cannot find file: '%s'\nInsert disc %d into drive %s\nPress OK to retry, Quit to exit",
		                            filename, disk, getGameDataPath());
		if (result != 1)
			error("Cannot find file: '%s'", filename);
		return;
	}
	char buf[256];
	snprintf(buf, sizeof(buf), "Cannot find file: '%s'", filename);
	InfoDialog dialog(this, buf);
	runDialog(dialog);
	error("Cannot find file: '%s'", filename);
}

// Leaves the old room, loads the new one, sets up the camera and runs the entry script. If an
// actor is given, versions from 5 on place it at object objectNr, as when it comes through a door.
void ScummEngine::startScene(int room, Actor *a, int objectNr) {
	debugChannel(DEBUG_GENERAL, "Loading room %d", room);

	stopTalk();
	fadeOut(_roomExitEffect);
	_screenEffect = _roomEnterEffect;

	// A script that belongs to the old room or its objects loses its slot here, as the room goes
	// away under it; a global script keeps running.
	if (_runningScriptSlot != 0xFF) {
		ScriptSlot &slot = vm.slot[_runningScriptSlot];
		if (slot.where == WIO_ROOM || slot.where == WIO_FLOBJECT || slot.where == WIO_LOCAL) {
			if (slot.cutsceneOverride && _version >= 5)
				error(slot.where == WIO_LOCAL ? "Script %d stopped with active cutscene/override in exit"
				                              : "Object %d stopped with active cutscene/override in exit",
				      slot.number);
			nukeArrays(_runningScriptSlot);
			_runningScriptSlot = 0xFF;
		}
	}

	// A variable index of 0xFF means that the game has no such variable. The new number is stored
	// ahead of the exit script, which can then see where the game is going while VAR_ROOM still
	// names the old room.
	if (VAR_NEW_ROOM != 0xFF)
		VAR(VAR_NEW_ROOM) = room;

	runExitScript();
	killScriptsAndResources();
	if (_version >= 4 && _heversion < 62)
		stopCycle(0);
	if (_soundFrontEnd)
		_soundFrontEnd->processSound();
	clearDrawQueues();

	// The exit script has run by now, so it could still use the old room's variables.
	for (int i = 0; i < _numRoomVariables; i++)
		_roomVars[i] = 0;
	nukeArrays(0xFF);

	for (int i = 1; i < _numActors; i++)
		_actors[i].hideActor();

	if (_version < 7) {
		// Entry i maps to colour i, so the new room starts without any recolouring.
		for (int i = 0; i < 256; i++)
			_roomColorMap[i] = (byte)i;
		for (int i = 0; i < 256 && i < _shadowPaletteSize; i++)
			_shadowPalette[i] = (byte)i;
		if (_gameFeatures & GF_SMALL_BLOCK_HEADER)
			setDirtyColors(0, 255);
	} else if (_shadowPalette) {
		memset(_shadowPalette, 0, _shadowPaletteSize);
	}

	VAR(VAR_ROOM) = room;
	_fullRedraw = true;
	res.increaseResourceCounter();
	_currentRoom = room;
	VAR(VAR_ROOM) = room;

	_roomResource = room;
	// Numbers from 128 up are aliases: room 130 takes its data from the room in _roomNumberMap[2],
	// while _currentRoom and VAR_ROOM stay 130.
	if (room >= 128 && _version < 7 && _heversion < 72)
		_roomResource = _roomNumberMap[room & 0x7F];
	if (VAR_ROOM_RESOURCE != 0xFF)
		VAR(VAR_ROOM_RESOURCE) = _roomResource;

	if (room != 0)
		ensureResourceLoaded(rtRoom, room);

	clearRoomObjects();

	// Room 0 has no data. Zeroing the script offsets and object count leaves nothing of the old
	// room in use, and the entry script and screen effect are skipped.
	if (_currentRoom == 0) {
		_entryCodeOffset = _exitCodeOffset = 0;
		_numObjectsInRoom = 0;
		restoreSavedFlObjects();
		return;
	}

	initRoomSubBlocks();
	resetRoomSubBlocks();
	initBGBuffers(_roomHeight);
	loadRoomObjects();
	restoreSavedFlObjects();

	if (VAR_ROOM_WIDTH != 0xFF && VAR_ROOM_HEIGHT != 0xFF) {
		VAR(VAR_ROOM_WIDTH) = _roomWidth;
		VAR(VAR_ROOM_HEIGHT) = _roomHeight;
	}

	// The camera marks the middle of the screen, so it stays half a screen from the edges. A
	// 320-pixel screen in a 640-pixel room gives 160 to 480; in a 320-pixel room both limits are
	// 160.
	VAR(VAR_CAMERA_MIN_X) = _screenWidth / 2;
	VAR(VAR_CAMERA_MAX_X) = _roomWidth - (_screenWidth / 2);

	if (_gameFeatures & GF_XY_CAMERA) {
		VAR(VAR_CAMERA_MIN_Y) = _screenHeight / 2;
		VAR(VAR_CAMERA_MAX_Y) = _roomHeight - (_screenHeight / 2);
		setCameraAt(_screenWidth / 2, _screenHeight / 2);
	} else {
		camera._mode = kCameraNormal;
		if (_version >= 3)
			camera._cur.x = camera._target.x = _screenWidth / 2;
		camera._cur.y = camera._target.y = _screenHeight / 2;
	}

	// An alias can map to 0 although _currentRoom is not 0; there is then no actor to place and no
	// entry script to run.
	if (_roomResource == 0)
		return;

	clearGfxUsageBits();

	if (_version >= 5 && a) {
		// The object is looked up among those of the new room, so this has to come after
		// loadRoomObjects.
		int where = whereIsObject(objectNr);
		if (where != WIO_ROOM && where != WIO_FLOBJECT)
			error("startScene: Object %d is not in room %d", objectNr, _currentRoom);
		int x, y, dir;
		getObjectXYPos(objectNr, x, y, dir);
		a->putActor(x, y, _currentRoom);
		// The actor is turned to face away from the object: a direction of 90 becomes 270.
		a->setDirection(dir + 180);
		a->stopActorMoving();
		if (_gameId == GID_SAMNMAX) {
			camera._cur.x = camera._target.x = a->_pos.x;
			setCameraAt(a->_pos.x, a->_pos.y);
		}
	}

	showActors();
	// Cleared right before the entry script, so that the test below sees whether the script placed
	// the actor itself.
	_egoPositioned = false;
	runEntryScript();

	if (_version <= 2 && _gamePlatform != Common::kPlatformC64) {
		runScript(5, false, false, nullptr);
	} else if (_version >= 5 && _version <= 6) {
		// The entry script left the actor's place alone, so it is put at the object again, using
		// the position the object has after the script.
		if (a && !_egoPositioned) {
			int x, y, dir;
			getObjectXYPos(objectNr, x, y, dir);
			a->putActor(x, y, _currentRoom);
			a->_moving = 0;
		}
	} else if (_version >= 7) {
		// The jump comes after the entry script, which may have moved the followed actor or chosen
		// another.
		if (camera._followedActor) {
			Actor *followed = derefActor(camera._followedActor, "startScene: follows");
			setCameraAt(followed->_pos.x, followed->_pos.y);
		}
	}

	// The effect chosen at the top is just marked as due here; this method does not draw it.
	_screenEffectPending = true;
}

} // End of namespace Scumm
