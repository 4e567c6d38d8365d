// Cut-scenes (".cut" files).
#include "queen/cutaway.h"

#include "common/debug.h"
#include "common/util.h"
#include "queen/bankman.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/sound.h"
#include "queen/walk.h"
#include "sound/mixer.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace Queen {

// Plays one scene from start to end: a fresh Cutaway is built, load() reads its file, and the
// member run() plays it and fills nextFilename with whatever is to follow. The member run()
// empties nextFilename at its start, so the name has to be copied first.
void Cutaway::run(const char *filename, char *nextFilename, QueenEngine *vm) {
	// the caller may hand the same buffer for both names
	char name[20];
	snprintf(name, sizeof(name), "%s", filename);
	// Owned here, so a damaged scene ending in error() still frees what it loaded.
	auto destroy = [](Cutaway *c) { delete c; };
	std::unique_ptr<Cutaway, decltype(destroy)> cutaway(new Cutaway(vm), destroy);
	cutaway->load(name);
	cutaway->run(nextFilename);
}

// The fields start at "nothing read yet"; load() sets those that come from the scene's file. The
// quit request is reset here, so that a skip of an earlier scene does not end this one at its
// first check.
Cutaway::Cutaway(QueenEngine *vm)
    : _vm(vm), _fileData(nullptr), _comPanel(0), _cutawayObjectCount(0), _anotherCutaway(false), _roomFade(false),
      _initialRoom(0), _temporaryRoom(0), _finalRoom(0), _gameStatePtr(0), _nextSentenceOff(0), _objectDataOff(0),
      _talkTo(0), _personDataCount(0), _personFaceCount(0), _lastSong(0), _songBeforeComic(0), _currentImage(0) {
	memset(_bankNames, 0, sizeof(_bankNames));
	memset(_basename, 0, sizeof(_basename));
	memset(_talkFile, 0, sizeof(_talkFile));
	memset(_personData, 0, sizeof(_personData));
	memset(_personFace, 0, sizeof(_personFace));
	_vm->input()->cutawayQuitReset();
}

// The scene's bytes belong to this object. The pointer is null until load() has read the file, and
// deleting null does nothing, so a failed load is covered too.
Cutaway::~Cutaway() {
	delete[] _fileData;
}

// Object numbers start at 1, and 0 passes as "no object": with 500 objects, 0 to 500 are accepted,
// -1 and 501 end in error(). A caller that needs a real object must rule out 0 itself.
void Cutaway::checkObject(int obj, const char *what) const {
	if (obj < 0 || obj > _vm->logic()->numObjects())
		error("Cutaway: '%s' names %s %d of the %d objects", _file.name(), what, obj, _vm->logic()->numObjects());
}

// ---- loading ----

void Cutaway::load(const char *filename) {
	debug(6, "----- Cutaway::load(\"%s\") -----", filename);
	Logic *logic = _vm->logic();

	if (!_vm->resource()->fileExists(filename))
		error("Cutaway::load(): there is no cut-scene '%s'", filename);
	uint32 size = 0;
	_fileData = _vm->resource()->loadFile(filename, 20, &size);
	_file.set(_fileData, size, filename);

	if (!strcasecmp(filename, "comic.cut"))
		_songBeforeComic = _vm->sound()->lastOverride();

	// The base name is the file name without its four-character extension: "c41f.cut" has 8
	// characters, 4 are kept, giving "c41f". changeRooms() compares it with known scenes and
	// voicePrefix() builds voice names from it. A name shorter than four characters gives an empty
	// base.
	const size_t len = strlen(filename);
	const size_t baseLen = MIN<size_t>(len >= 4 ? len - 4 : 0, MAX_FILENAME_LENGTH);
	memcpy(_basename, filename, baseLen);
	_basename[baseLen] = 0;

	// The header is six 16-bit words at offsets 0 to 10: panel mode, record count, end flags, then
	// the offsets of the game states, the sentences and the bank names. The object records start
	// right behind it at 12.
	_comPanel = _file.s16(0);
	debug(6, "_comPanel = %i", _comPanel);

	_cutawayObjectCount = _file.s16(2);
	debug(6, "_cutawayObjectCount = %i", _cutawayObjectCount);
	// The sign of the count is a flag of its own: -7 means seven records in a scene that the
	// player may not skip, 7 means seven that he may.
	if (_cutawayObjectCount < 0) {
		_cutawayObjectCount = -_cutawayObjectCount;
		_vm->input()->canQuit(false);
	} else {
		_vm->input()->canQuit(true);
	}

	const int16 flags1 = _file.s16(4);
	debug(6, "flags1 = %i", flags1);
	// One word holds two meanings: a negative value is the room the scene ends in (-37 for room
	// 37), and exactly 1 says that another cut-scene follows. Any other value leaves both unset,
	// and run() then takes Joe back to where he came from.
	if (flags1 < 0) {
		logic->entryObj(0);
		_finalRoom = (uint16)-flags1;
		if (_finalRoom > logic->numRooms())
			error("Cutaway::load(): '%s' ends in room %d of %d", filename, _finalRoom, logic->numRooms());
	} else {
		_finalRoom = 0;
	}
	_anotherCutaway = (flags1 == 1);
	debug(6, "[Cutaway::load] _finalRoom = %i", _finalRoom);
	debug(6, "[Cutaway::load] _anotherCutaway = %i", _anotherCutaway);

	_gameStatePtr = _file.u16(6);
	_nextSentenceOff = _file.u16(8);
	const uint32 bankNamesOff = _file.u16(10);
	_objectDataOff = 12;
	debug(6, "_gameStatePtr = %u, _nextSentenceOff = %u", (uint)_gameStatePtr, (uint)_nextSentenceOff);

	loadStrings(bankNamesOff);

	// Only the first bank is loaded ahead. The others come in through bankSlot() when a record
	// asks for them, into the same slot.
	if (_bankNames[0][0]) {
		debug(6, "Loading bank '%s'", _bankNames[0]);
		_vm->bankMan()->load(_bankNames[0], CUTAWAY_BANK);
	}

	char entryString[Talk::MAX_STRING_SIZE];
	// The first string of the sentence list is this entry string, not a spoken line. It must be
	// read here, so that _nextSentenceOff stands at the sentence of the first record when run()
	// begins.
	_nextSentenceOff = Talk::getString(_file, _nextSentenceOff, entryString, Talk::MAX_STRING_LENGTH);
	debug(6, "Entry string = '%s'", entryString);

	// Joe's present facing is the default for the scene. The entry string is looked at after
	// joeFace(), so it changes the stored cut facing without turning him here.
	logic->joeCutFacing(logic->joeFacing());
	logic->joeFace();

	// Only "*F" with exactly one letter after it counts: "*FL" stores DIR_LEFT. A different letter
	// or a longer string keeps the default.
	if (entryString[0] == '*' && entryString[1] == 'F' && entryString[3] == 0) {
		switch (entryString[2]) {
		case 'B':
			logic->joeCutFacing(DIR_BACK);
			break;
		case 'F':
			logic->joeCutFacing(DIR_FRONT);
			break;
		case 'L':
			logic->joeCutFacing(DIR_LEFT);
			break;
		case 'R':
			logic->joeCutFacing(DIR_RIGHT);
			break;
		default:
			break;
		}
	}
}

// The count, the bank names, the talk file and the person to talk to lie one behind the other, and
// a string's length is known only by reading it. Empty names must therefore be read as well, or
// the following offsets would be wrong.
void Cutaway::loadStrings(uint32 offset) {
	const int bankNameCount = _file.u16(offset);
	offset += 2;
	debug(6, "Bank name count = %i", bankNameCount);

	int j = 0;
	for (int i = 0; i < bankNameCount; ++i) {
		char name[MAX_FILENAME_SIZE];
		offset = Talk::getString(_file, offset, name, MAX_FILENAME_LENGTH);
		// Empty names take no place in the table, so a bank number counts the names that are not
		// empty: with "a", "" and "b", bank 2 is "b".
		if (name[0]) {
			if (j == MAX_BANK_NAME_COUNT)
				error("Cutaway::load(): '%s' names more than %d banks", _file.name(), (int)MAX_BANK_NAME_COUNT);
			strcpy(_bankNames[j], name);
			debug(6, "Bank name %i = '%s'", j, _bankNames[j]);
			++j;
		}
	}

	offset = Talk::getString(_file, offset, _talkFile, MAX_FILENAME_LENGTH);
	debug(6, "Talk file = '%s'", _talkFile);
	_talkTo = _file.s16(offset);
	debug(6, "_talkTo = %i", _talkTo);
}

// Reads the 17 words of a record, 34 bytes, and returns the offset behind them. The order of the
// pointers is the order in the file, so it must not be changed to suit the struct.
uint32 Cutaway::getCutawayObject(uint32 offset, CutawayObject &object) const {
	int16 *fields[] = { &object.objectNumber, &object.moveToX, &object.moveToY, &object.bank, &object.animList,
		                &object.execute, &object.limitBobX1, &object.limitBobY1, &object.limitBobX2, &object.limitBobY2,
		                &object.specialMove, &object.animType, &object.fromObject, &object.bobStartX, &object.bobStartY,
		                &object.room, &object.scale };
	for (int i = 0; i < ARRAYSIZE(fields); ++i) {
		*fields[i] = _file.s16(offset);
		offset += 2;
	}
	// a negative first limit is a song to start instead
	object.song = 0;
	if (object.limitBobX1 < 0) {
		object.song = (int16)-object.limitBobX1;
		// With the limit at 0, limitBob() leaves the bob's box alone. A first limit of -12 thus
		// means song 12 and no limits.
		object.limitBobX1 = 0;
	}
	// The persons are a separate list behind the record; the count stays 0 until turnOnPeople()
	// has read it.
	object.personCount = 0;
	return offset;
}

// Reads the list of persons that follows a record's fields: a count, then one object number each.
// It must run for every record, even without a room change, because the returned offset is where
// the animation block or the next record begins.
uint32 Cutaway::turnOnPeople(uint32 offset, CutawayObject &object) const {
	object.personCount = _file.s16(offset);
	offset += 2;
	// Both checks come before the loop, since the count decides how far object.person is filled.
	if (object.personCount > MAX_PERSON_COUNT)
		error("[Cutaway::turnOnPeople] object.personCount > MAX_PERSON_COUNT");
	if (object.personCount < 0)
		error("Cutaway: '%s' lists %d persons", _file.name(), object.personCount);
	for (int i = 0; i < object.personCount; ++i) {
		object.person[i] = _file.s16(offset);
		offset += 2;
		debug(7, "[%i] Turn on person %i", i, object.person[i]);
	}
	return offset;
}

// Turns a bank number of the file into a bank slot: 0 is the room's bank, 13 is Joe's standing
// frames, and the rest count from 1 through the scene's names. All named banks go into the one
// slot CUTAWAY_BANK, so what it holds depends on the last call; asking for a slot is not free of
// side effects.
int16 Cutaway::bankSlot(int16 bank) {
	if (bank == 0)
		return BANK_ROOM;
	if (bank == 13)
		return BANK_JOE_STAND;
	if (bank < 1 || bank > MAX_BANK_NAME_COUNT || _bankNames[bank - 1][0] == 0)
		error("Cutaway: '%s' uses bank %d, which it does not name", _file.name(), bank);
	_vm->bankMan()->load(_bankNames[bank - 1], CUTAWAY_BANK);
	return CUTAWAY_BANK;
}

// Reads one entry of an animation block, whose header word the caller has already taken. Headers 0
// and -1 both mean Joe, who is bob 0; a positive header is an object number, looked up to get its
// bob and its frame slot. The end mark -2 never gets here, and other negative headers end in
// error().
uint32 Cutaway::getCutawayAnim(uint32 offset, int16 header, CutawayAnim &anim) {
	Logic *logic = _vm->logic();
	anim.currentFrame = 0;
	anim.originalFrame = 0;
	if (header == 0 || header == -1) {
		anim.object = 0;
		anim.originalFrame = FRAMES_JOE;
	} else {
		if (header < 1)
			error("Cutaway: '%s' animates object %d", _file.name(), header);
		checkObject(header, "the animated object");
		anim.object = (int16)logic->findBob((uint16)header);
		anim.originalFrame = (int16)logic->findFrame((uint16)header);
	}

	anim.unpackFrame = _file.s16(offset);
	// The file's speed is cut to a third and raised by one, so it is at least 1 for a value of 0
	// or more: 0 gives 1 and 12 gives 5. A plain animation uses it as the number of updates to
	// hold the frame.
	anim.speed = (int16)(_file.s16(offset + 2) / 3 + 1);
	anim.bank = bankSlot(_file.s16(offset + 4));
	anim.mx = _file.s16(offset + 6);
	anim.my = _file.s16(offset + 8);
	anim.cx = _file.s16(offset + 10);
	anim.cy = _file.s16(offset + 12);
	anim.scale = _file.s16(offset + 14);
	offset += 16;
	// the demo's entries have no song
	anim.song = 0;
	if (strcmp(_vm->resource()->versionString(), "PE100") != 0) {
		anim.song = _file.s16(offset);
		offset += 2;
	}

	anim.flip = false;
	// A negative frame is the same picture mirrored: -5 becomes frame 5 with flip set. The sign
	// must go, because the number is later used to unpack from the bank.
	if (anim.unpackFrame < 0) {
		anim.flip = true;
		anim.unpackFrame = (int16)-anim.unpackFrame;
	}
	return offset;
}

// Steps over a block without playing it or loading its banks. The entry size must agree with what
// getCutawayAnim() reads, 18 bytes or 16 for "PE100", besides the header word: two full entries
// and the end mark take 2 * 20 + 2 = 42 bytes.
uint32 Cutaway::skipAnimationBlock(uint32 offset) const {
	const uint32 entrySize = strcmp(_vm->resource()->versionString(), "PE100") ? 18 : 16;
	for (;;) {
		const int16 header = _file.s16(offset);
		offset += 2;
		if (header == -2)
			return offset;
		// A header this large means that the offset is out of step with the file; object numbers
		// of entries stay at or below 1000.
		if (header > 1000)
			error("Header too large");
		offset += entrySize;
	}
}

// ---- playing ----

void Cutaway::voicePrefix(int index, char *dst, size_t size) const {
	// Voice names need a base of at least five characters, filled up with underscores, and then
	// the record's number with at least two digits: "c41f" and record 7 give "c41f_07". Records
	// count from 1 here. A base that is already longer is used whole.
	char base[MAX_FILENAME_SIZE];
	snprintf(base, sizeof(base), "%s", _basename);
	size_t n = strlen(base);
	while (n < 5)
		base[n++] = '_';
	base[n] = 0;
	snprintf(dst, size, "%s%02i", base, index);
}

// Sets the box that bounds an object's bob. A first limit of 0 means that the record sets none,
// whatever the other three hold.
void Cutaway::limitBob(const CutawayObject &object) {
	if (object.limitBobX1 == 0)
		return;
	if (object.objectNumber < 0) {
		warning("QueenCutaway::limitBob called with objectNumber = %i", object.objectNumber);
		return;
	}
	const uint16 bobNum = (object.objectNumber == OBJECT_JOE) ? 0 : _vm->logic()->findBob((uint16)object.objectNumber);
	// Bob 0 is Joe's own, so a 0 from findBob() for anyone else means that there is no bob.
	// Without this test the limits of a missing object would land on Joe.
	if (bobNum == 0 && object.objectNumber != OBJECT_JOE) {
		warning("Failed to find bob");
		return;
	}
	BobSlot *bob = _vm->graphics()->bob(bobNum);
	bob->box.x1 = object.limitBobX1;
	bob->box.y1 = object.limitBobY1;
	bob->box.x2 = object.limitBobX2;
	bob->box.y2 = object.limitBobY2;
}

// Writes back the names and images that changeRooms() saved. The count is left as it is, so a
// second call does no harm; changeRooms() clears it before it saves the next room's persons.
void Cutaway::restorePersonData() {
	for (int i = 0; i < _personDataCount; ++i) {
		ObjectData *od = _vm->logic()->objectData(_personData[i].index);
		od->name = _personData[i].name;
		od->image = _personData[i].image;
	}
}

// Shows the record's room with only the persons that the record lists. The last room's persons are
// restored first, the new room's are saved and switched on or off, the room is displayed, and then
// they are restored again, so the changed names last only while displayRoom() runs. run() must
// have set currentRoom() already.
void Cutaway::changeRooms(CutawayObject &object) {
	Logic *logic = _vm->logic();
	debug(6, "Changing from room %i to room %i", _temporaryRoom, object.room);

	restorePersonData();
	_personDataCount = 0;

	// In the room where the scene ends, the persons are left as the game has them.
	if (_finalRoom != object.room) {
		// roomData() gives the number of the object just before the room's first one: with 120 and
		// an objMax() of 8, the room's objects are 121 to 128.
		const int firstObjectInRoom = logic->roomData(object.room) + 1;
		const int lastObjectInRoom = MIN<int>(logic->roomData(object.room) + logic->objMax(object.room),
		                                      logic->numObjects());
		for (int i = firstObjectInRoom; i <= lastObjectInRoom; ++i) {
			ObjectData *od = logic->objectData(i);
			// Images -3 and -4 mark an object as a person; other objects of the room are not
			// touched.
			if (od->image != -3 && od->image != -4)
				continue;
			if (_personDataCount >= MAX_PERSON_COUNT)
				error("Cutaway::changeRooms(): room %d holds more than %d persons (_personDataCount < "
				      "MAX_PERSON_COUNT)",
				      object.room, (int)MAX_PERSON_COUNT);
			_personData[_personDataCount].index = i;
			_personData[_personDataCount].name = od->name;
			_personData[_personDataCount].image = od->image;
			++_personDataCount;

			bool on = false;
			for (int j = 0; j < object.personCount; ++j) {
				if (object.person[j] == i)
					on = true;
			}
			// The sign of the name is the switch: positive shows the person, negative hides him.
			// ABS keeps the number itself, whichever state he was in.
			od->name = on ? (int16)ABS(od->name) : (int16)-ABS(od->name);
		}
	}

	// A position of (0, 0) means that Joe is not placed, and the choice of the display mode below
	// relies on it. He gets the record's start position only when the person list names him.
	logic->joePos(0, 0);
	for (int j = 0; j < object.personCount; ++j) {
		if (object.person[j] == PERSON_JOE)
			logic->joePos((uint16)object.bobStartX, (uint16)object.bobStartY);
	}

	logic->oldRoom(_initialRoom);

	// This copy is for the one display call. _comPanel must keep the scene's own value, which
	// stop() and the end of run() still use.
	int comPanel = _comPanel;
	if (object.room == 41 && ((!strcasecmp(_basename, "c41f") && _temporaryRoom == 106) ||
	                          (!strcasecmp(_basename, "c62c") && _temporaryRoom == 105)))
		comPanel = 1;
	if (object.room == 37 || object.room == 106 || object.room == 107)
		comPanel = 2;

	int mode;
	if (logic->joeX() == 0 && logic->joeY() == 0)
		mode = 0;
	else
		mode = _roomFade ? 2 : 3;

	logic->displayRoom(logic->currentRoom(), mode, (uint16)object.scale, comPanel, true);

	// Taken anew after the room is displayed: the frames that complex animations unpack go into
	// the slots above this number.
	_currentImage = (int16)_vm->graphics()->numFrames();
	_temporaryRoom = logic->currentRoom();
	restorePersonData();
}

// Decides how a record is played, and also does its copying: with a source object, the target
// takes over its data and is redrawn before the type is chosen. Call it once per record, after the
// room change, so that the redraw meets the right room.
Cutaway::ObjectType Cutaway::getObjectType(CutawayObject &object) {
	Logic *logic = _vm->logic();

	if (object.fromObject > 0 && object.objectNumber > 0) {
		checkObject(object.fromObject, "the source object");
		// An object named as its own source has nothing to copy; this is the way to switch it on.
		if (object.fromObject == object.objectNumber) {
			ObjectData *od = logic->objectData(object.objectNumber);
			od->name = (int16)ABS(od->name);
		} else {
			logic->objectCopy(object.fromObject, object.objectNumber);
		}
		_vm->graphics()->refreshObject((uint16)object.objectNumber);
	}

	switch (object.objectNumber) {
	case -2:
		return OBJECT_TYPE_TEXT_SPEAK;
	case -3:
		return OBJECT_TYPE_TEXT_DISPLAY_AND_SPEAK;
	case -4:
		return OBJECT_TYPE_TEXT_DISPLAY;
	default:
		break;
	}
	// The copy above was all that such a record asks for.
	if (object.fromObject > 0)
		return OBJECT_TYPE_NO_ANIMATION;

	// Persons are told apart before the execute flag is looked at, so a record of Joe without an
	// animation list stays a person's record even when a block follows it. run() skips that block.
	if (!object.animList) {
		if (object.objectNumber == OBJECT_JOE)
			return OBJECT_TYPE_PERSON;
		if (object.objectNumber > 0) {
			const int16 image = logic->objectData(object.objectNumber)->image;
			if (image == -3 || image == -4)
				return OBJECT_TYPE_PERSON;
		}
	}
	if (object.execute)
		return OBJECT_TYPE_ANIMATION;
	return OBJECT_TYPE_NO_ANIMATION;
}

// The record's own scale comes first. Without one, only Joe is scaled by the floor he stands on;
// any other object gets 100.
int Cutaway::objectScale(const CutawayObject &object) {
	if (object.scale > 0)
		return object.scale;
	if (object.objectNumber != OBJECT_JOE)
		return 100;

	int16 x, y;
	// The record's start position is where Joe is about to stand, so the scale is taken there and
	// not where his bob still is.
	if (object.bobStartX > 0 || object.bobStartY > 0) {
		x = object.bobStartX;
		y = object.bobStartY;
	} else {
		const BobSlot *bob = _vm->graphics()->bob(0);
		x = bob->x;
		y = bob->y;
	}
	// Zone 0 means that the position lies in no area, and then Joe keeps full size.
	const uint16 zone = _vm->grid()->findAreaForPos(GS_ROOM, (uint16)x, (uint16)y);
	if (zone > 0 && zone < MAX_AREAS_NUMBER)
		return _vm->grid()->area(_vm->logic()->currentRoom(), zone)->calcScale(y);
	return 100;
}

// Moves the person first and lets him speak afterwards. The index is the record's number counted
// from 1, and it picks the voice file.
void Cutaway::handlePersonRecord(int index, CutawayObject &object, const char *sentence) {
	Logic *logic = _vm->logic();
	Person p;

	if (object.objectNumber == OBJECT_JOE) {
		if (object.moveToX || object.moveToY)
			_vm->walk()->moveJoe(0, object.moveToX, object.moveToY, true);
	} else {
		// initPerson() wants the number within the room: object 124 in a room whose roomData() is
		// 120 is number 4. Below 1, the object belongs to an earlier room.
		const int noun = object.objectNumber - logic->roomData(logic->currentRoom());
		if (noun < 1 || !logic->initPerson((uint16)noun, "", true, p)) {
			// A record that neither places, moves nor speaks only carries its song (as
			// the last of 'c39a.CUT' does): the person need not be in the room.
			const bool acts = object.bobStartX || object.bobStartY || object.moveToX || object.moveToY ||
			                  strcmp(sentence, "*") != 0;
			if (acts)
				warning("Cutaway: '%s' makes object %d, who is not in room %d, act", _file.name(),
				        object.objectNumber, logic->currentRoom());
			return;
		}
		// The start position must be set before the walk below, which sets out from where the bob
		// stands.
		if (object.bobStartX || object.bobStartY) {
			BobSlot *bob = _vm->graphics()->bob(p.actor->bobNum);
			bob->scale = (uint16)objectScale(object);
			bob->x = object.bobStartX;
			bob->y = object.bobStartY;
		}
		if (object.moveToX || object.moveToY)
			_vm->walk()->movePerson(&p, object.moveToX, object.moveToY, (uint16)(_currentImage + 1),
			                        logic->objectData(object.objectNumber)->image);
	}

	// A lone "*" means that the record has nothing to say. After a skip nothing may be said
	// either, since the walk above may have been cut short.
	if (_vm->input()->cutawayQuit() || !strcmp(sentence, "*"))
		return;

	// A leading '#' makes the sentence the name of a credits file, which runs on beside the scene.
	if (sentence[0] == '#') {
		debug(4, "Starting credits '%s'", sentence + 1);
		logic->startCredits(sentence + 1);
		return;
	}

	// Remembers the person's image before his first words, so that stop() can put it back after a
	// skip. A person already listed is not saved again, since his image may have changed by then.
	// Entries are used from 1 on, which is why the loops here and in stop() include the count.
	if (object.objectNumber > 0) {
		bool found = false;
		for (int i = 1; i <= _personFaceCount; ++i) {
			if (_personFace[i].index == object.objectNumber)
				found = true;
		}
		if (!found) {
			if (_personFaceCount >= MAX_PERSON_FACE_COUNT)
				error("Cutaway::handlePersonRecord(): more than %d persons speak in '%s' (_personFaceCount < "
				      "MAX_PERSON_FACE_COUNT)",
				      (int)MAX_PERSON_FACE_COUNT, _file.name());
			++_personFaceCount;
			_personFace[_personFaceCount].index = object.objectNumber;
			_personFace[_personFaceCount].image = logic->objectData(object.objectNumber)->image;
		}
	}

	char prefix[Talk::MAX_STRING_SIZE];
	voicePrefix(index, prefix, sizeof(prefix));
	if (object.objectNumber == OBJECT_JOE)
		logic->makePersonSpeak(sentence, nullptr, prefix);
	else
		logic->makePersonSpeak(sentence, &p, prefix);
}

// Unpacks each different frame of the block once, into the slots right above currentImage, and
// hands the sequence to the bob. With currentImage 40 and frames 7, 3, 7, frame 3 goes to slot 41
// and frame 7 to slot 42; the sequence becomes 42, 41, 42, and 42 is returned as the last slot
// used.
int Cutaway::makeComplexAnimation(int16 currentImage, CutawayAnim *objAnim, int frameCount) {
	if (frameCount >= MAX_COMPLEX_FRAMES - 1)
		error("Cutaway::makeComplexAnimation(): %d frames in '%s' (frameCount < 30, with its end mark)", frameCount,
		      _file.name());

	int frameIndex[256];
	memset(frameIndex, 0, sizeof(frameIndex));
	AnimFrame cutAnim[MAX_COMPLEX_FRAMES];
	for (int i = 0; i < frameCount; ++i) {
		if (objAnim[i].unpackFrame < 1 || objAnim[i].unpackFrame > 255)
			error("Cutaway::makeComplexAnimation(): '%s' uses frame %d", _file.name(), objAnim[i].unpackFrame);
		cutAnim[i].speed = (uint16)objAnim[i].speed;
		frameIndex[objAnim[i].unpackFrame] = 1;
	}
	// An entry with frame 0 and speed 0 ends the sequence, and it is counted in the length passed
	// on. The limit at the top leaves room for it.
	cutAnim[frameCount].frame = 0;
	cutAnim[frameCount].speed = 0;

	int nextFrameIndex = 1;
	// Turns the marks into running numbers from 1 in ascending frame order. The unpacking loop
	// below goes through the frames in the same order, so number n ends up in slot currentImage +
	// n.
	for (int i = 1; i < 256; ++i) {
		if (frameIndex[i])
			frameIndex[i] = nextFrameIndex++;
	}
	if (currentImage + nextFrameIndex - 1 >= MAX_FRAMES_NUMBER)
		error("Cutaway::makeComplexAnimation(): '%s' runs out of frame slots at %d", _file.name(), currentImage);
	for (int i = 0; i < frameCount; ++i)
		cutAnim[i].frame = (uint16)(currentImage + frameIndex[objAnim[i].unpackFrame]);

	for (int i = 1; i < 256; ++i) {
		if (frameIndex[i]) {
			++currentImage;
			// All frames come from the bank of the first entry, whatever the later ones name.
			_vm->bankMan()->unpack((uint32)i, (uint32)currentImage, (uint32)objAnim[0].bank);
		}
	}

	if (objAnim[0].object >= 21)
		error("Cutaway::makeComplexAnimation(): '%s' animates bob %d", _file.name(), objAnim[0].object);
	_vm->graphics()->setBobCutawayAnim((uint16)objAnim[0].object, objAnim[0].flip, cutAnim, (uint8)(frameCount + 1));
	return currentImage;
}

// Reads the whole block first, then plays it: type 1 as one looping sequence on the first entry's
// bob, other types entry by entry. Entries with a target start their moves before the plain frames
// are shown, and the function returns only when the bobs have stopped or the player quits.
uint32 Cutaway::playAnimationBlock(uint32 offset, CutawayObject &object) {
	Graphics *graphics = _vm->graphics();
	Input *input = _vm->input();
	const uint16 room = _vm->logic()->currentRoom();

	CutawayAnim objAnim[MAX_ANIMATIONS];
	int frameCount = 0;
	for (;;) {
		const int16 header = _file.s16(offset);
		offset += 2;
		if (header == -2)
			break;
		if (header > 1000)
			error("Header too large");
		if (frameCount == MAX_ANIMATIONS)
			error("Cutaway::playAnimationBlock(): '%s' has more than %d animation entries", _file.name(),
			      (int)MAX_ANIMATIONS);
		offset = getCutawayAnim(offset, header, objAnim[frameCount]);
		++frameCount;
		// The offset may now lie in the middle of the block. That does no harm, because run()
		// leaves its loop on a quit and does not read on from it.
		if (input->cutawayQuit())
			return offset;
	}

	if (object.animType == 1) {
		debug(6, "----- Complex cutaway animation (animType = %i) -----", object.animType);
		if ((room == 47 || room == 63) && objAnim[0].object == 1) {
			// the person's own frame slots take the animation there
			makeComplexAnimation((int16)(graphics->personFrames(1) - 1), objAnim, frameCount);
		} else {
			_currentImage = (int16)makeComplexAnimation(_currentImage, objAnim, frameCount);
		}
		if (object.bobStartX || object.bobStartY) {
			BobSlot *bob = graphics->bob(objAnim[0].object);
			bob->x = object.bobStartX;
			bob->y = object.bobStartY;
		}
	}

	for (int i = 0; i < frameCount; ++i) {
		if (objAnim[i].mx || objAnim[i].my) {
			BobSlot *bob = graphics->bob(objAnim[i].object);
			bob->frameNum = (uint16)objAnim[i].originalFrame;
			// run() has already carried out and zeroed specialMove for a record of Joe or an
			// object without a walk target. What is left here is a speed, and 4 stands in when
			// there is none.
			bob->move(objAnim[i].mx, objAnim[i].my, (object.specialMove > 0) ? object.specialMove : 4);
			// the boat of room 43 carries Joe along
			if (room == 43) {
				BobSlot *bobJoe = graphics->bob(0);
				if (bobJoe->x < 320)
					bobJoe->move((int16)(bobJoe->x + 346), bobJoe->y, 4);
			}
		}
	}

	if (object.animType != 1) {
		debug(6, "----- Normal cutaway animation (animType = %i) -----", object.animType);
		for (int i = 0; i < frameCount; ++i) {
			const CutawayAnim &a = objAnim[i];
			BobSlot *bob = graphics->bob(a.object);
			const bool person = a.object >= 1 && a.object <= 3;
			const bool moving = a.mx || a.my;
			bob->active = true;
			// A sequence still running on the bob would overwrite the frame set here.
			if (bob->animating) {
				bob->animating = false;
				bob->frameNum = (uint16)a.originalFrame;
			}
			// Bobs 0 to 3 are Joe and the persons, who have one standing frame each, in a row from
			// FRAMES_JOE on.
			if (a.object < 4)
				bob->frameNum = (uint16)(FRAMES_JOE + a.object);

			// Frame 0 hides the bob and takes no time; any other frame is held for the entry's
			// speed in updates.
			if (a.unpackFrame == 0) {
				bob->active = false;
			} else {
				if (object.animType == 2 || object.animType == 0) {
					// moving persons keep their walking frames
					if (!(person && (a.mx > 0 || a.my > 0)))
						_vm->bankMan()->unpack((uint32)a.unpackFrame, (uint32)a.originalFrame, (uint32)a.bank);
					if (a.object == 0)
						bob->scale = (uint16)objectScale(object);
				}
				// A position of (0, 0) leaves the bob where it is.
				if (a.cx || a.cy) {
					bob->x = a.cx;
					bob->y = a.cy;
				}
				if (!person || !moving)
					bob->xflip = a.flip;
				if (!person)
					bob->frameNum = (uint16)a.originalFrame;
				for (int j = 0; j < a.speed && !input->cutawayQuit(); ++j)
					_vm->update();
			}

			if (input->cutawayQuit())
				return offset;
			if (a.song > 0)
				_vm->sound()->playSong(a.song);
		}
	}

	// The block ends once every bob of it has stopped. Only shown bobs move, so a hidden one
	// sent somewhere would be waited for for ever.
	bool moving = true;
	while (moving && !input->cutawayQuit() && !_vm->quitRequested()) {
		moving = false;
		_vm->update();
		for (int i = 0; i < frameCount; ++i) {
			const BobSlot *bob = graphics->bob(objAnim[i].object);
			if (bob->moving && bob->active) {
				moving = true;
				break;
			}
		}
	}
	return offset;
}

// Shows or speaks a text that belongs to no walking person, and holds the game there until its
// time is up, its voice ends or the player moves on.
void Cutaway::showTextRecord(int index, ObjectType type, CutawayObject &object, const char *sentence) {
	Display *display = _vm->display();
	Graphics *graphics = _vm->graphics();
	Input *input = _vm->input();
	Sound *sound = _vm->sound();

	// Short texts count as 50 characters, so that they stay long enough to be read; a text that is
	// only displayed stays three times as long.
	int length = MAX((int)strlen(sentence), 50);
	if (type == OBJECT_TYPE_TEXT_DISPLAY)
		length *= 3;

	int x, flags;
	if (type == OBJECT_TYPE_TEXT_DISPLAY) {
		x = display->textCenterX(sentence);
		flags = 2;
	} else {
		x = object.bobStartX;
		flags = 1;
	}

	const int obj = ABS(object.objectNumber);
	checkObject(obj, "the speaker");
	const BobSlot *bob = graphics->bob(_vm->logic()->findBob((uint16)obj));
	graphics->setBobText(bob, sentence, x, object.bobStartY, object.specialMove, flags);

	const bool spoken = type == OBJECT_TYPE_TEXT_SPEAK || type == OBJECT_TYPE_TEXT_DISPLAY_AND_SPEAK;
	if (spoken) {
		if (sound->speechOn()) {
			char voiceFileName[Talk::MAX_STRING_SIZE];
			char prefix[32];
			voicePrefix(index, prefix, sizeof(prefix));
			snprintf(voiceFileName, sizeof(voiceFileName), "%s1", prefix);
			sound->playSpeech(voiceFileName, true);
		}
		// The text was set above in any case; with a voice and no subtitles wanted, it is taken
		// away again. The type that both displays and speaks keeps it.
		if (type == OBJECT_TYPE_TEXT_SPEAK && sound->speechOn() && !_vm->subtitles())
			display->clearTexts(0, 150);
	}

	// A text of 30 characters counts as 50: at talk speed 21 that is 100 / 7 = 14 updates. MAX
	// keeps the divisor from becoming 0 at speeds below 3.
	const int frames = length * 2 / MAX(_vm->talkSpeed() / 3, 1);
	// With a voice playing, its end decides and the frame count is ignored. When no voice file
	// exists, the count is used although speech is on.
	const bool waitForSpeech = spoken && sound->speechOn() && sound->speechSfxExists();
	for (int i = 0; waitForSpeech || i < frames; ++i) {
		_vm->update();
		if (input->cutawayQuit() || _vm->quitRequested())
			break;
		// This key ends only the present text. It must be cleared, or the next text would be
		// skipped as well.
		if (input->keyVerb() == VERB_SKIP_TEXT) {
			input->clearKeyVerb();
			break;
		}
		if (waitForSpeech && !_vm->_mixer->isSoundHandleActive(sound->speechHandle()))
			break;
	}

	display->clearTexts(0, 198);
	_vm->update();
}

// Plays the records in turn, then settles the world and either leads on to what follows or gives
// the game back to the player. Two places in the file advance side by side: offset through the
// records and their blocks, _nextSentenceOff through the texts.
void Cutaway::run(char *nextFilename) {
	Logic *logic = _vm->logic();
	Graphics *graphics = _vm->graphics();
	Input *input = _vm->input();

	nextFilename[0] = 0;
	_currentImage = (int16)graphics->numFrames();

	BobSlot *joeBob = graphics->bob(0);
	// Kept for the end: when no entry object is set, Joe is put back here.
	const int16 initialJoeX = joeBob->x;
	const int16 initialJoeY = joeBob->y;
	debug(6, "[Cutaway::run] Joe started at (%i, %i)", initialJoeX, initialJoeY);

	input->cutawayRunning(true);

	_initialRoom = _temporaryRoom = logic->currentRoom();

	_vm->display()->screenMode(_comPanel, true);
	if (_comPanel == 0 || _comPanel == 2)
		logic->sceneStart();

	memset(_personFace, 0, sizeof(_personFace));
	_personFaceCount = 0;

	uint32 offset = _objectDataOff;
	for (int i = 0; i < _cutawayObjectCount; ++i) {
		CutawayObject object;
		offset = getCutawayObject(offset, object);
		if (object.objectNumber > 0)
			checkObject(object.objectNumber, "the object");

		// Without a walk target, specialMove is the number of a move to carry out at once. It is
		// zeroed afterwards so that playAnimationBlock() does not take it for a speed.
		if (!object.moveToX && !object.moveToY && object.specialMove > 0 && object.objectNumber >= 0) {
			logic->executeSpecialMove((uint16)object.specialMove);
			object.specialMove = 0;
		}

		// Room 0 means "stay here". Otherwise currentRoom() changes now, while _temporaryRoom
		// still holds the room on screen; the difference between them is what triggers
		// changeRooms() below.
		if (object.room == 0) {
			object.room = (int16)logic->currentRoom();
		} else {
			if (object.room < 1 || object.room > logic->numRooms())
				error("Cutaway: '%s' plays record %d in room %d (room >= 1 && room <= _numRooms)", _file.name(), i + 1,
				      object.room);
			logic->currentRoom((uint16)object.room);
		}

		offset = turnOnPeople(offset, object);
		limitBob(object);

		char sentence[Talk::MAX_STRING_SIZE];
		// Each record has one sentence, and it is read even when the record's type has no use for
		// it, to keep both lists in step.
		_nextSentenceOff = Talk::getString(_file, _nextSentenceOff, sentence, Talk::MAX_STRING_LENGTH);

		// A fade record is a record of Joe with a flag. The flag must be set before changeRooms(),
		// which picks its display mode by it.
		if (object.objectNumber == OBJECT_ROOMFADE) {
			_roomFade = true;
			object.objectNumber = OBJECT_JOE;
		} else {
			_roomFade = false;
		}

		if (object.room != _temporaryRoom)
			changeRooms(object);

		const ObjectType type = getObjectType(object);
		if (object.song)
			_vm->sound()->playSong(object.song);

		switch (type) {
		case OBJECT_TYPE_ANIMATION:
			offset = playAnimationBlock(offset, object);
			break;
		case OBJECT_TYPE_PERSON:
			// Joe's records may carry an empty animation block
			if (object.execute)
				offset = skipAnimationBlock(offset);
			handlePersonRecord(i + 1, object, sentence);
			break;
		case OBJECT_TYPE_NO_ANIMATION:
			break;
		case OBJECT_TYPE_TEXT_SPEAK:
		case OBJECT_TYPE_TEXT_DISPLAY_AND_SPEAK:
		case OBJECT_TYPE_TEXT_DISPLAY:
			showTextRecord(i + 1, type, object, sentence);
			break;
		default:
			warning("Unhandled object type: %i", type);
			break;
		}

		if (input->cutawayQuit() || _vm->quitRequested())
			break;

		// One update draws the room with Joe in place before its palette is brought up.
		if (_roomFade) {
			_vm->update();
			const BobSlot *j = graphics->bob(0);
			_vm->display()->palFadeIn(logic->currentRoom(), j->active, j->x, j->y);
			_roomFade = false;
		}
	}

	_vm->display()->clearTexts(0, 198);
	// The order matters: stop() may still unpack frames from CUTAWAY_BANK, so the bank is closed
	// after it, and talk() comes last because it works in the room that stop() leaves.
	stop();
	applyGameStates();
	_vm->bankMan()->close(CUTAWAY_BANK);
	talk(nextFilename);

	// Ends what sceneStart() began. With panel mode 2 and another scene to follow, it is left in
	// force for that scene.
	if (_comPanel == 0 || (_comPanel == 2 && !_anotherCutaway)) {
		logic->sceneStop();
		_comPanel = 0;
	}

	// Only when neither a named scene nor a flagged one follows does the player get the game back.
	if (nextFilename[0] == 0 && !_anotherCutaway && logic->currentRoom() != 110) {
		_vm->display()->fullscreen(false);

		if (_finalRoom) {
			logic->newRoom(0);
			logic->entryObj(0);
		} else {
			restorePersonData();

			debug(6, "_vm->logic()->entryObj() = %i", logic->entryObj());
			// An entry object decides the room to return to; otherwise Joe goes back to where he
			// stood when the scene began. The position must be set before changeRoom() and is
			// cleared again after it.
			if (logic->entryObj() > 0) {
				checkObject(logic->entryObj(), "the entry object");
				_initialRoom = logic->objectData(logic->entryObj())->room;
			} else {
				logic->joePos((uint16)initialJoeX, (uint16)initialJoeY);
				debug(6, "[Cutaway::run] Moving joe to (%i, %i)", initialJoeX, initialJoeY);
			}

			if (logic->currentRoom() != _initialRoom) {
				logic->currentRoom(_initialRoom);
				logic->changeRoom();
				if (logic->currentRoom() == logic->newRoom())
					logic->newRoom(0);
			}
			logic->joePos(0, 0);
		}

		logic->joeCutFacing(0);
		_comPanel = 0;

		int k = 0;
		const uint16 cur = logic->currentRoom();
		// The room's objects end where the next room's begin, hence the bound from cur + 1. k
		// counts hidden persons too, so that it stays the person's number in the room; only the
		// first three have their animation reset.
		for (int i = logic->roomData(cur) + 1; i <= logic->roomData(cur + 1); ++i) {
			const ObjectData *od = logic->objectData(i);
			if (od->image == -3 || od->image == -4) {
				++k;
				if (od->name > 0 && k <= 3)
					graphics->resetPersonAnim((uint16)k);
			}
		}

		logic->removeHotelItemsFromInventory();
	}

	joeBob->animating = false;
	joeBob->moving = false;

	// After a skip, a voice or an effect may still be playing and would run on into the game.
	if (input->cutawayQuit()) {
		Sound *sound = _vm->sound();
		if (_vm->_mixer->isSoundHandleActive(sound->speechHandle()))
			_vm->_mixer->stopHandle(sound->speechHandle());
		_vm->_mixer->stopHandle(sound->sfxHandle());
	}

	input->cutawayRunning(false);
	// Requests made during the scene end with it, so that a key pressed then does not act on the
	// game afterwards.
	input->cutawayQuitReset();
	input->quickSaveReset();
	input->quickLoadReset();

	// The song from before "comic.cut" goes first. _lastSong is read only when a scene was
	// skipped, so one that was watched to its end starts no song by it.
	if (_songBeforeComic > 0)
		_vm->sound()->playSong(_songBeforeComic);
	else if (_lastSong > 0)
		_vm->sound()->playSong(_lastSong);
}

// Brings the world to the state in which the scene ends. After a normal run only Joe's room and
// position are left to settle; after a skip, the persons' images, the final objects, a special
// move and the last song are made up for from the file.
void Cutaway::stop() {
	Logic *logic = _vm->logic();
	Graphics *graphics = _vm->graphics();
	const bool skipped = _vm->input()->cutawayQuit();

	uint32 offset = _gameStatePtr;
	const int16 stateCount = _file.s16(offset);
	if (stateCount < 0)
		error("Cutaway: '%s' has %d game-state records", _file.name(), stateCount);
	// Steps over the game-state records, which applyGameStates() reads later: with 3 of them,
	// Joe's final place is 2 + 36 = 38 bytes behind _gameStatePtr. A negative count would send the
	// offset backwards, so it is refused first.
	offset += 2 + 12 * (uint32)stateCount;

	const int16 joeRoom = _file.s16(offset);
	const int16 joeX = _file.s16(offset + 2);
	const int16 joeY = _file.s16(offset + 4);
	offset += 6;
	debug(6, "[Cutaway::stop] Final position is room %i and coordinates (%i, %i)", joeRoom, joeX, joeY);
	if (joeRoom < 0 || joeRoom > logic->numRooms())
		error("Cutaway: '%s' leaves Joe in room %d of %d", _file.name(), joeRoom, logic->numRooms());

	// A skipped scene changes rooms here only when no other follows and Joe's room is the final
	// one, so that rooms the player passed over do not flash up. Room 0 means that the file names
	// no room.
	if ((!skipped || (!_anotherCutaway && joeRoom == _finalRoom)) && joeRoom != _temporaryRoom && joeRoom != 0) {
		debug(6, "[Cutaway::stop] Changing rooms and moving Joe");
		logic->joePos((uint16)joeX, (uint16)joeY);
		logic->currentRoom((uint16)joeRoom);
		logic->oldRoom(_initialRoom);
		logic->displayRoom(logic->currentRoom(), 3, 0, _comPanel, true);
	}

	if (skipped) {
		logic->stopCredits();
		graphics->stopBobs();

		// Gives the persons who spoke the image they had before. Their bobs are mirrored unless
		// that image is -4.
		for (int i = 1; i <= _personFaceCount; ++i) {
			const int index = _personFace[i].index;
			if (index > 0) {
				logic->objectData(index)->image = _personFace[i].image;
				graphics->bob(logic->findBob((uint16)index))->xflip = (_personFace[i].image != -4);
			}
		}

		// The final objects are records of 14 bytes. The offset is moved on before any test, so
		// that each continue below goes on with the next record.
		const int16 quitObjectCount = _file.s16(offset);
		offset += 2;
		for (int i = 0; i < quitObjectCount; ++i) {
			const int16 objectIndex = _file.s16(offset);
			const int16 fromIndex = _file.s16(offset + 2);
			const int16 x = _file.s16(offset + 4);
			const int16 y = _file.s16(offset + 6);
			const int16 room = _file.s16(offset + 8);
			const int16 frame = _file.s16(offset + 10);
			const int16 bank = _file.s16(offset + 12);
			offset += 14;
			debug(6, "[Cutaway::stop] Object %d from %d at (%d, %d) in room %d, frame %d of bank %d", objectIndex,
			      fromIndex, x, y, room, frame, bank);
			if (objectIndex < 1)
				continue;
			checkObject(objectIndex, "the final object");

			if (fromIndex > 0) {
				checkObject(fromIndex, "the final object's source");
				if (fromIndex == objectIndex) {
					ObjectData *od = logic->objectData(objectIndex);
					od->name = (int16)ABS(od->name);
				} else {
					logic->objectCopy(fromIndex, objectIndex);
				}
				if (room == logic->currentRoom())
					graphics->refreshObject((uint16)objectIndex);
			}

			const ObjectData *od = logic->objectData(objectIndex);
			// Only objects of the room on screen have a bob to place; for the others the changed
			// data is enough.
			if (od->room != logic->currentRoom())
				continue;
			const uint16 bobNum = logic->findBob((uint16)objectIndex);
			if (x || y) {
				BobSlot *pbs = graphics->bob(bobNum);
				pbs->x = x;
				pbs->y = y;
				if (od->image == -3 || od->image == -4)
					pbs->scale = _vm->grid()->findScale((uint16)x, (uint16)y);
			}
			// Frame 0 keeps the picture as it is, and a negative frame is the picture mirrored, as
			// in the animation entries.
			if (frame) {
				const uint16 objectFrame = logic->findFrame((uint16)objectIndex);
				if (ABS(frame) == FRAME_CLEARS_BOB || objectFrame == FRAME_CLEARS_BOB) {
					graphics->bob(bobNum)->clear();
				} else if (objectFrame != 0) {
					const uint32 slot = (uint32)bankSlot(bank);
					// The intro's scene after the publisher's logo, skipped while the logo's
					// room is still shown, asks that room's bank for a frame it lacks: the
					// object keeps the frame it has, as a conversation does in that case.
					if ((uint32)ABS(frame) > _vm->bankMan()->bankFrameCount(slot)) {
						debug(6, "Cutaway: '%s' leaves object %d on frame %d, which bank %d lacks", _file.name(),
						      objectIndex, ABS(frame), (int)slot);
						continue;
					}
					_vm->bankMan()->unpack((uint32)ABS(frame), objectFrame, slot);
					BobSlot *pbs = graphics->bob(bobNum);
					pbs->frameNum = objectFrame;
					if (frame < 0)
						pbs->xflip = true;
				}
			}
		}

		const int16 specialMove = _file.s16(offset);
		offset += 2;
		if (specialMove > 0)
			logic->executeSpecialMove((uint16)specialMove);
		_lastSong = _file.s16(offset);
	}

	// This is the other half of the room test above: the room is already on screen, so Joe is only
	// placed and scaled to the floor there. _temporaryRoom is not changed in between, so at most
	// one of the two runs. (0, 0) leaves him where he is.
	if (joeRoom == _temporaryRoom && joeRoom != 37 && joeRoom != 105 && joeRoom != 106 && (joeX || joeY)) {
		BobSlot *joeBob = graphics->bob(0);
		debug(6, "[Cutaway::stop] Moving Joe");
		joeBob->x = joeX;
		joeBob->y = joeY;
		logic->joeScale(_vm->grid()->findScale((uint16)joeX, (uint16)joeY));
		logic->joeFace();
	}
}

// Applies the records at _gameStatePtr in file order, whether or not the scene was skipped. A
// state written by one record is seen by the tests of the later ones.
void Cutaway::applyGameStates() {
	Logic *logic = _vm->logic();
	uint32 offset = _gameStatePtr;
	const int16 count = _file.s16(offset);
	offset += 2;
	for (int i = 0; i < count; ++i) {
		const int16 gameStateIndex = _file.s16(offset);
		const int16 gameStateValue = _file.s16(offset + 2);
		const int16 objectIndex = _file.s16(offset + 4);
		const int16 areaIndex = _file.s16(offset + 6);
		const int16 areaSubIndex = _file.s16(offset + 8);
		const int16 fromObject = _file.s16(offset + 10);
		offset += 12;

		const int slot = ABS(gameStateIndex);
		if (slot >= Logic::GAME_STATE_COUNT)
			error("Cutaway: '%s' sets game state %d of %d", _file.name(), slot, (int)Logic::GAME_STATE_COUNT);

		bool update = false;
		// The sign tells a test from an assignment: 45 with value 2 goes on only if state 45 is 2,
		// while -45 with value 2 sets state 45 to 2 and goes on in any case.
		if (gameStateIndex > 0) {
			update = logic->gameState(slot) == gameStateValue;
		} else {
			logic->gameState(slot, gameStateValue);
			update = true;
		}
		if (!update)
			continue;

		// A positive number shows the object, with the data of fromObject if there is one; a
		// negative number hides it. Either way it is redrawn, and 0 changes no object.
		if (objectIndex > 0) {
			checkObject(objectIndex, "the object of a game-state record");
			ObjectData *od = logic->objectData(objectIndex);
			od->name = (int16)ABS(od->name);
			if (fromObject > 0) {
				checkObject(fromObject, "the source of a game-state record");
				logic->objectCopy(fromObject, objectIndex);
			}
			_vm->graphics()->refreshObject((uint16)objectIndex);
		} else if (objectIndex < 0) {
			checkObject(-objectIndex, "the object of a game-state record");
			ObjectData *od = logic->objectData(-objectIndex);
			od->name = (int16)-ABS(od->name);
			_vm->graphics()->refreshObject((uint16)-objectIndex);
		}

		if (areaIndex > 0) {
			const int areaNum = ABS(areaSubIndex);
			if (areaIndex > logic->numRooms() || areaNum >= MAX_AREAS_NUMBER)
				error("Cutaway: '%s' switches area %d of room %d", _file.name(), areaSubIndex, areaIndex);
			if (areaNum == 0)
				continue;
			Area *area = _vm->grid()->area(areaIndex, areaNum);
			// The sign of mapNeighbours is the area's switch, and it takes the sign of the
			// record's area number. ABS keeps the neighbour bits, so that a later record can
			// switch the area back.
			area->mapNeighbours = (areaSubIndex > 0) ? (int16)ABS(area->mapNeighbours) : (int16)-ABS(area->mapNeighbours);
		}
	}
}

// Goes over into a conversation when the scene names a ".dog" file, and otherwise leaves
// nextFilename as run() emptied it. The conversation may put the name of a further scene there,
// which run() tests next.
void Cutaway::talk(char *nextFilename) {
	if (!hasFileExtension(_talkFile, ".dog"))
		return;
	nextFilename[0] = 0;
	Logic *logic = _vm->logic();
	if (_talkTo <= 0)
		error("Cutaway: '%s' talks to object %d (_talkTo > 0)", _file.name(), _talkTo);
	checkObject(_talkTo, "the person to talk to");
	// The person is passed by the number within the present room, so currentRoom() must already be
	// the room he is in.
	const int personInRoom = _talkTo - logic->roomData(logic->currentRoom());
	logic->startDialogue(_talkFile, personInRoom, nextFilename);
}

} // End of namespace Queen
