// The state of the Queen game world: tables, rooms and room change, Joe, persons, inventory.
#include "queen/logic.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/util.h"
#include "queen/bankman.h"
#include "queen/command.h"
#include "queen/credits.h"
#include "queen/cutaway.h"
#include "queen/debugger.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/journal.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/sceneanim.h"
#include "queen/sound.h"
#include "queen/state.h"
#include "queen/talk.h"
#include "queen/walk.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace Queen {

namespace {

// A name of more than 4 characters ending in ".cut", any case.
bool isCutawayName(const char *name) {
	// The length test comes first because the comparison reads the last four characters. A bare
	// ".cut" has length 4 and is refused, while "c6c.CUT" passes.
	const size_t len = strlen(name);
	return len > 4 && !strcasecmp(name + len - 4, ".cut");
}

// Reads a table of count records 1..count behind an all-zero record 0.
template<class T>
T *readRecords(Common::ByteReader &r, uint16 count) {
	// The extra element keeps record numbers equal to array indexes: a count of 3 gives four
	// elements, of which 1 to 3 are filled from the reader.
	T *table = new T[count + 1];
	// The counter is wider than count on purpose. A 16-bit counter would wrap from 65535 back to 0
	// and never pass a count of 65535.
	for (uint32 i = 1; i <= count; ++i)
		table[i].readFrom(r);
	return table;
}

// Strips blanks from both ends by narrowing a pointer and a length; a text of blanks alone ends up
// empty. Tabs and other white space stay.
void trimSpaces(Common::String &s) {
	const char *b = s.c_str();
	size_t len = s.size();
	while (len && *b == ' ') {
		++b;
		--len;
	}
	while (len && b[len - 1] == ' ')
		--len;
	// The new string is built before the assignment takes place, which matters because b still
	// points into the text of s.
	s = Common::String(b, (int)len);
}

} // End of anonymous namespace

Logic::Logic(QueenEngine *vm)
    : _currentRoom(0), _oldRoom(0), _newRoom(0), _numRooms(0), _numNames(0), _numObjects(0), _numDescriptions(0),
      _numItems(0), _numGraphics(0), _numWalkOffs(0), _numObjectDesc(0), _numFurniture(0), _numActors(0),
      _numGraphicAnim(0), _objectData(nullptr), _roomData(nullptr), _sfxName(nullptr), _itemData(nullptr),
      _graphicData(nullptr), _walkOffData(nullptr), _objectDescription(nullptr), _furnitureData(nullptr),
      _actorData(nullptr), _graphicAnim(nullptr), _entryObj(0), _puzzleAttemptCount(0), _scene(0),
      _credits(nullptr), _journal(nullptr), _vm(vm) {
	_joe.x = _joe.y = 0;
	_joe.facing = _joe.cutFacing = _joe.prevFacing = 0;
	_joe.walk = JWM_NORMAL;
	_joe.scale = 100;
	memset(_gameState, 0, sizeof(_gameState));
	memset(_talkSelected, 0, sizeof(_talkSelected));
	memset(_inventoryItem, 0, sizeof(_inventoryItem));
	_journal = new Journal(vm);
}

// Logic owns the tables, the journal and the current credits. Pointers the loader never filled are
// still null from the constructor, and deleting those does nothing.
Logic::~Logic() {
	delete _journal;
	delete _credits;
	delete[] _objectData;
	delete[] _roomData;
	delete[] _sfxName;
	delete[] _itemData;
	delete[] _graphicData;
	delete[] _walkOffData;
	delete[] _objectDescription;
	delete[] _furnitureData;
	delete[] _actorData;
	delete[] _graphicAnim;
}

// Loads the world in two passes: the binary tables of "QUEEN.JAS", then the texts of "QUEEN2.JAS",
// whose list lengths come from the first file. All the binary tables are drawn from one reader, so
// the order of the reads is the file's layout. Moving, adding or dropping one shifts everything
// after it.
void Logic::readQueenJas() {
	uint32 size = 0;
	// Held until the end: the readers of the other tables may end in error() too.
	std::unique_ptr<uint8[]> jas(_vm->resource()->loadFile("QUEEN.JAS", 20, &size));
	Common::ByteReader r(jas.get(), size);

	_numRooms = r.u16be();
	_numNames = r.u16be();
	_numObjects = r.u16be();
	_numDescriptions = r.u16be();

	_objectData = readRecords<ObjectData>(r, _numObjects);

	// Entry i holds the number of the object just before the first one of room i. Room i therefore
	// owns objects _roomData[i] + 1 to _roomData[i + 1]: with entries 20 and 26 for rooms 3 and 4,
	// room 3 has objects 21 to 26. The extra entry closes the range of the last room.
	_roomData = new uint16[_numRooms + 2];
	_roomData[0] = 0;
	for (uint32 i = 1; i <= (uint32)_numRooms + 1; ++i)
		_roomData[i] = r.u16be();
	// The closing entry is replaced by the object count, so that the last room ends with the last
	// object. The value in the file still had to be read to move the reader past it.
	_roomData[_numRooms + 1] = _numObjects;

	// The demo's file has no such table. The pointer then stays null and roomSfx() answers 0 for
	// its rooms.
	if (!_vm->resource()->isDemo()) {
		_sfxName = new uint16[_numRooms + 1];
		_sfxName[0] = 0;
		for (uint32 i = 1; i <= _numRooms; ++i)
			_sfxName[i] = r.u16be();
	}

	_numItems = r.u16be();
	_itemData = readRecords<ItemData>(r, _numItems);

	_numGraphics = r.u16be();
	_graphicData = readRecords<GraphicData>(r, _numGraphics);

	// The grid takes its own tables out of the same reader at this point, and the command tables
	// are taken the same way further down. What each consumes decides where the next table begins.
	_vm->grid()->readDataFrom(_numObjects, _numRooms, r);

	_numWalkOffs = r.u16be();
	_walkOffData = readRecords<WalkOffData>(r, _numWalkOffs);

	_numObjectDesc = r.u16be();
	_objectDescription = readRecords<ObjectDescData>(r, _numObjectDesc);

	_vm->command()->loadCommandTables(r);

	// The start object serves here just to find the start room. It is checked below, turned into
	// _currentRoom and then reset to 0.
	_entryObj = r.s16be();

	_numFurniture = r.u16be();
	_furnitureData = readRecords<FurnitureData>(r, _numFurniture);

	_numActors = r.u16be();
	// These three counts are not needed for the records that follow. They bound the text numbers
	// inside the person records and give the lengths of the last three lists of "QUEEN2.JAS".
	const uint16 numAAnim = r.u16be();
	const uint16 numAName = r.u16be();
	const uint16 numAFile = r.u16be();
	_actorData = readRecords<ActorData>(r, _numActors);

	_numGraphicAnim = r.u16be();
	_graphicAnim = new GraphicAnim[_numGraphicAnim + 1];
	// With a count of 0 one record is still read, into element 0, so the reader stands at the
	// version text afterwards in either case.
	if (_numGraphicAnim == 0) {
		_graphicAnim[0].readFrom(r);
	} else {
		for (uint32 i = 1; i <= _numGraphicAnim; ++i)
			_graphicAnim[i].readFrom(r);
	}

	char version[6];
	memset(version, 0, sizeof(version));
	r.bytes(version, 5);

	// One test after the last read covers all the tables. It has to come before the checks below,
	// which would otherwise judge values from a file that ended early.
	if (r.failed())
		error("Logic::readQueenJas(): 'QUEEN.JAS' (%u bytes) is too short for the tables it announces", (uint)size);
	// The raw file is given back before the second one is loaded. The reader r points into this
	// memory and must not be used from here on.
	jas.reset();

	// The tables index each other; a file that breaks that is refused here, once.
	for (uint32 i = 1; i <= (uint32)_numRooms + 1; ++i) {
		// Each start must be at least the one before it and at most the object count. Loops over a
		// room's objects index _objectData straight from these numbers, without checks of their
		// own.
		if (_roomData[i] < _roomData[i - 1] || _roomData[i] > _numObjects)
			error("Logic::readQueenJas(): the object range of room %u (%u) is out of order or past the %u objects",
			      (uint)i, (uint)_roomData[i], (uint)_numObjects);
	}
	// The order of the tests matters: the number is checked against the table before it is used as
	// an index into it.
	if (_entryObj < 1 || _entryObj > _numObjects || _objectData[_entryObj].room < 1 ||
	    _objectData[_entryObj].room > _numRooms)
		error("Logic::readQueenJas(): the start object %d does not lie in a room", _entryObj);
	for (uint32 i = 1; i <= _numActors; ++i) {
		// Bobs 1 to 3 are the ones accepted for persons, and initPerson() derives a frame slot
		// from that number. A text number equal to its count is valid, since the lists have an
		// entry 0 in front.
		const ActorData &a = _actorData[i];
		if (a.bobNum < 1 || a.bobNum > 3 || a.bankNum >= MAX_BANKS_NUMBER || a.name > numAName ||
		    a.anim > numAAnim || a.file > numAFile)
			error("Logic::readQueenJas(): person record %u refers to bob %d, bank %u or texts out of range",
			      (uint)i, a.bobNum, (uint)a.bankNum);
	}

	_currentRoom = _objectData[_entryObj].room;
	_entryObj = 0;

	// A different version text is reported but does not stop the game; by now the tables have
	// passed the checks above.
	if (memcmp(version, _vm->resource()->versionString(), 5) != 0)
		warning("Unexpected queen.jas file format");

	// The texts, in "QUEEN2.JAS" order; entry 0 of each list is empty.
	uint32 textSize = 0;
	uint8 *text = _vm->resource()->loadFile("QUEEN2.JAS", 0, &textSize);
	TextLineReader lines(text, textSize);
	// The counts come from "QUEEN.JAS" (up to 65535 each): sized at once, not grown line by
	// line. Texts the file lacks stay empty, with one warning.
	bool short2 = false;
	// The lists lie one after another and share one line reader, so their order below is fixed.
	// When the lines run out, the rest of that list and the whole of each later one stay empty.
	// The flag is captured by reference, which limits the warning to one for all lists together.
	auto readList = [&lines, &short2](Common::Array<Common::String> &list, uint32 count) {
		list.clear();
		list.resize((int)count + 1);
		for (uint32 i = 1; i <= count; ++i) {
			if (lines.atEnd()) {
				if (!short2)
					warning("'QUEEN2.JAS' holds fewer texts than 'QUEEN.JAS' announces");
				short2 = true;
				break;
			}
			list[i] = Common::String(lines.nextLine());
		}
	};
	readList(_objDescription, _numDescriptions);
	readList(_objName, _numNames);
	readList(_roomName, _numRooms);
	readList(_verbName, VERB_NAME_COUNT);
	readList(_joeResponse, JOE_RESPONSE_MAX);
	readList(_aAnim, numAAnim);
	readList(_aName, numAName);
	readList(_aFile, numAFile);

	switch (_vm->resource()->getLanguage()) {
	case 'G':
		// The German text is replaced after loading, and only if the list reaches that number,
		// because assigning past its end would be out of bounds.
		if (_numDescriptions >= 296)
			_objDescription[296] = "Es bringt nicht viel, das festzubinden.";
		break;
	case 'S':
		for (int i = 30; i <= 35; ++i)
			trimSpaces(_joeResponse[i]);
		break;
	default:
		break;
	}
}

// ---- accessors ----

void Logic::currentRoom(uint16 room) {
	assert(room >= 1 && room <= _numRooms);
	_currentRoom = room;
}

// Unlike the current room, the old and the new room may be 0. start() and setupRestoredGame() set
// the old room to 0 when there is no room to leave, and 0 as the new room means no change is
// waiting.
void Logic::oldRoom(uint16 room) {
	assert(room <= _numRooms);
	_oldRoom = room;
}

void Logic::newRoom(uint16 room) {
	assert(room <= _numRooms);
	_newRoom = room;
}

// Index 0 is accepted and gives the blank record. setupJoeInRoom() depends on that when it looks
// up _entryObj while it is 0.
ObjectData *Logic::objectData(int index) const {
	assert(index >= 0 && index <= _numObjects);
	return &_objectData[index];
}

// One past the last room is a valid index, because the end of a room's object range is read from
// the entry of the room after it.
uint16 Logic::roomData(int room) const {
	assert(room >= 0 && room <= _numRooms + 1);
	return _roomData[room];
}

uint16 Logic::objMax(int room) const {
	return _vm->grid()->objMax(room);
}

uint16 Logic::roomSfx(int room) const {
	assert(room >= 0 && room <= _numRooms);
	return _sfxName ? _sfxName[room] : 0;
}

GraphicData *Logic::graphicData(int index) const {
	// Indexes come from the game's tables and saves.
	if (index < 0 || index > _numGraphics)
		error("Picture %d is not among the %u of the game's table", index, (uint)_numGraphics);
	return &_graphicData[index];
}

ItemData *Logic::itemData(int index) const {
	assert(index >= 0 && index <= _numItems);
	return &_itemData[index];
}

ObjectDescData *Logic::objectDescription(uint16 index) const {
	assert(index <= _numObjectDesc);
	return &_objectDescription[index];
}

WalkOffData *Logic::walkOffData(int index) const {
	assert(index >= 0 && index <= _numWalkOffs);
	return &_walkOffData[index];
}

const FurnitureData *Logic::furnitureData(int index) const {
	assert(index >= 0 && index <= _numFurniture);
	return &_furnitureData[index];
}

const ActorData *Logic::actorData(int index) const {
	assert(index >= 0 && index <= _numActors);
	return &_actorData[index];
}

const GraphicAnim *Logic::graphicAnim(int index) const {
	assert(index >= 0 && index <= _numGraphicAnim);
	return &_graphicAnim[index];
}

// Slots come from the command tables, dialogues and cut-scenes of the data file: a slot
// past the table reads 0 and takes nothing, with a warning.
int16 Logic::gameState(int index) const {
	if (index < 0 || index >= GAME_STATE_COUNT) {
		warning("Logic::gameState(): no game state %d (0..%d)", index, GAME_STATE_COUNT - 1);
		return 0;
	}
	return _gameState[index];
}

void Logic::gameState(int index, int16 newValue) {
	if (index < 0 || index >= GAME_STATE_COUNT) {
		warning("Logic::gameState(): no game state %d (0..%d) to set to %d", index, GAME_STATE_COUNT - 1, newValue);
		return;
	}
	debug(8, "Logic::gameState() [%d] = %d", index, newValue);
	_gameState[index] = newValue;
}

TalkSelected *Logic::talkSelected(int index) {
	assert(index >= 0 && index < TALK_SELECTED_COUNT);
	return &_talkSelected[index];
}

const char *Logic::roomName(uint16 roomNum) const {
	assert(roomNum >= 1 && roomNum <= _numRooms);
	return _roomName[roomNum].c_str();
}

// Object records name their text by number; a damaged table can name one past the end.
const char *Logic::objectName(uint16 objNum) const {
	// Number 0 and negative ones, which mark an object as nameless or hidden, must be sorted out
	// by the caller; here 0 gets an empty text and a warning. The list's real size is checked as
	// well as the announced count.
	if (objNum < 1 || objNum > _numNames || objNum >= _objName.size()) {
		warning("Logic: object name %d does not exist (there are %d)", objNum, _numNames);
		return "";
	}
	return _objName[objNum].c_str();
}

const char *Logic::objectTextualDescription(uint16 objNum) const {
	if (objNum < 1 || objNum > _numDescriptions || objNum >= _objDescription.size()) {
		warning("Logic: object description %d does not exist (there are %d)", objNum, _numDescriptions);
		return "";
	}
	return _objDescription[objNum].c_str();
}

const char *Logic::joeResponse(int i) const {
	assert(i >= 1 && i <= JOE_RESPONSE_MAX);
	return _joeResponse[i].c_str();
}

const char *Logic::verbName(Verb v) const {
	assert((int)v >= 0 && (int)v <= (int)VERB_NAME_COUNT);
	return _verbName[v].c_str();
}

// Number 0 gives the empty entry in front of the list, so a record without a text can be looked up
// too. The same holds for the two lists below.
const char *Logic::actorName(uint16 index) const {
	assert(index < _aName.size());
	return _aName[index].c_str();
}

const char *Logic::actorAnim(uint16 index) const {
	assert(index < _aAnim.size());
	return _aAnim[index].c_str();
}

const char *Logic::actorFile(uint16 index) const {
	assert(index < _aFile.size());
	return _aFile[index].c_str();
}

// Joe's walk mode and the input's dialogue flag are set together: the flag is true for JWM_SPEAK
// and is cleared by any other mode. Setting _joe.walk directly would leave the two out of step.
void Logic::joeWalk(JoeWalkMode walking) {
	_joe.walk = walking;
	_vm->input()->dialogueRunning(JWM_SPEAK == walking);
}

// Searches the table from the front, and the first record for the object wins. Objects without a
// walk-off point are normal, so callers have to handle null.
const WalkOffData *Logic::walkOffPointForObject(int16 obj) const {
	for (uint16 i = 1; i <= _numWalkOffs; ++i) {
		if (_walkOffData[i].entryObj == obj)
			return &_walkOffData[i];
	}
	return nullptr;
}

// The reverse of findPersonNumber() for the current room: it walks the room's objects and counts
// those whose image is -3 or -4. If the persons are objects 22 and 25, bob 2 gives 25. The result
// is 0 when the room has fewer persons.
uint16 Logic::objectForPerson(uint16 bobNum) const {
	uint16 bobcur = 0;
	for (uint16 i = _roomData[_currentRoom] + 1; i <= _roomData[_currentRoom + 1]; ++i) {
		const int16 image = _objectData[i].image;
		if (image == -3 || image == -4) {
			++bobcur;
			if (bobcur == bobNum)
				return i;
		}
	}
	return 0;
}

// Takes ownership of the object passed in and deletes the one held before, so the two must differ.
// Null ends the credits.
void Logic::credits(Credits *credits) {
	delete _credits;
	_credits = credits;
}

// ---- rooms ----

void Logic::start() {
	_vm->command()->clear(false);
	_vm->display()->loadPanel();
	_vm->graphics()->loadPanel();
	_vm->graphics()->setupMouseCursor();
	setupJoe();
	_vm->grid()->setupPanel();
	inventorySetup();
	_oldRoom = 0;
	_newRoom = _currentRoom;
}

void Logic::update() {
	if (_credits)
		_credits->update();
	if (_vm->debugger() && (_vm->debugger()->flags() & Debugger::DBG_AREAS))
		_vm->grid()->drawZones();
}

// The version of the game in use may claim the room first. A true result means it has already
// shown what is needed, and displaying the room here again would undo that.
void Logic::changeRoom() {
	if (!changeToSpecialRoom())
		displayRoom(currentRoom(), 1, 100, 1, false);
	_vm->display()->showCursor(true);
}

// The mode decides about Joe and the fade. Mode 0 shows the room without placing him; 1 places him
// by the entry object or his stored position; 2 does the same but leaves the first update and the
// fade to the caller; 3 uses his stored position as it is. The old room is erased before the new
// one is set up, since both use the same banks and bobs.
void Logic::displayRoom(uint16 room, int mode, uint16 scale, int comPanel, bool inCutaway) {
	debug(6, "Logic::displayRoom(%d, %d, %d, %d, %d)", room, mode, scale, comPanel, inCutaway);

	eraseRoom();

	if (_credits)
		_credits->nextRoom();

	setupRoom(roomName(room), comPanel, inCutaway);
	if (mode != 0)
		setupJoeInRoom(mode != 3, scale);
	if (mode != 2) {
		// One update runs before the fade, so the new room is already drawn when its colours come
		// up.
		_vm->update();
		BobSlot *joe = _vm->graphics()->bob(0);
		_vm->display()->palFadeIn(_currentRoom, joe->active, joe->x, joe->y);
	}
	// A position left by setupJoeInRoom() is a place to walk to. With a walk-off point at (300,
	// 120) and an entry object at (260, 130), Joe appears at the first and walks to the second.
	// The stored position is cleared beforehand, so that the next room does not take it for a
	// starting place.
	if (mode != 0 && _joe.x != 0 && _joe.y != 0) {
		const int16 jx = (int16)_joe.x;
		const int16 jy = (int16)_joe.y;
		_joe.x = _joe.y = 0;
		_vm->walk()->moveJoe(0, jx, jy, inCutaway);
	}
}

void Logic::eraseRoom() {
	_vm->bankMan()->eraseFrames(false);
	_vm->bankMan()->close(BANK_ROOM);
	_vm->bankMan()->close(11);
	_vm->bankMan()->close(10);
	_vm->bankMan()->close(12);

	_vm->display()->palFadeOut(_currentRoom);

	_vm->graphics()->clearPersonFrames();
	_vm->graphics()->eraseAllAnims();

	// This covers the objects of the room being left, not of the new one. With _oldRoom 0 the
	// range runs from 1 to _roomData[1], which is empty if that entry is 0.
	const uint16 cur = _roomData[_oldRoom] + 1;
	const uint16 last = _roomData[_oldRoom + 1];
	for (uint16 i = cur; i <= last; ++i) {
		ObjectData *pod = &_objectData[i];
		// Here images lose their bob meaning: an object without a name shows nothing, and a hidden
		// picture n, stored as -(n + 10), turns into -1 for a still or -2 for an animated one.
		// Image -25 stands for picture 15, for example.
		if (pod->name == 0) {
			pod->image = 0;
		} else if (pod->image >= -3999 && pod->image <= -10) {
			// a hidden picture becomes a placeholder bob again
			const int graphic = -(pod->image + 10);
			// Tested before the lookup, because graphicData() ends the game with error() on such a
			// number.
			if (graphic > _numGraphics) {
				// from damaged tables or a save: there is no picture to come back to
				warning("Object %u hides picture %d of the %u there are", (uint)i, graphic, (uint)_numGraphics);
				pod->image = -1;
			} else if (graphicData(graphic)->lastFrame == 0)
				pod->image = -1;
			else
				pod->image = -2;
		}
	}
}

void Logic::setupRoom(const char *room, int comPanel, bool inCutaway) {
	_vm->display()->loadRoom(room, _currentRoom);

	_vm->display()->screenMode(comPanel, inCutaway);

	_vm->grid()->setupNewRoom(_currentRoom, _roomData[_currentRoom]);

	// Filled from index 1 with element 0 unused, hence the extra element. The limit is tested
	// before each store, so the array cannot be overrun by a room with too much furniture.
	int16 furn[MAX_FURNITURE_NUMBER + 1];
	uint16 furnTot = 0;
	for (uint16 i = 1; i <= _numFurniture; ++i) {
		if (_furnitureData[i].room == _currentRoom) {
			if (furnTot == MAX_FURNITURE_NUMBER) {
				warning("Logic::setupRoom(): room %d has more than %d pieces of furniture; the rest is left out",
				        _currentRoom, MAX_FURNITURE_NUMBER);
				break;
			}
			++furnTot;
			furn[furnTot] = _furnitureData[i].objNum;
		}
	}
	_vm->graphics()->setupNewRoom(room, _currentRoom, furn, furnTot);

	_vm->display()->forceFullRefresh();
}

// Plays what belongs to a special area of the current room. Joe is stopped and turned first, then
// the room, and in some rooms the area, the walk data or a game state, picks a line or a cutaway.
// Follow-up cutaways are played by the loop at the end.
void Logic::handleSpecialArea(Direction facing, uint16 areaNum, uint16 walkDataNum) {
	debug(9, "handleSpecialArea(%d, %d, %d)\n", facing, areaNum, walkDataNum);

	_vm->graphics()->bob(0)->animating = false;

	joeFacing(facing);
	joeFace();

	// A room change still waiting is dropped before the scene starts. Doing this after the switch
	// would also wipe out a change made while the scene runs.
	_newRoom = 0;
	_entryObj = 0;

	char nextCut[20];
	// The buffer must start out empty: several cases speak a line or do nothing, and the loop at
	// the end would otherwise act on a random name.
	memset(nextCut, 0, sizeof(nextCut));

	switch (_currentRoom) {
	case 4:
		joeSpeak(16);
		break;
	case 6:
		playCutaway("c6c.CUT", nextCut);
		break;
	case 14:
		playCutaway("c14b.CUT", nextCut);
		break;
	case 16:
		if (areaNum == 3)
			playCutaway("c16a.CUT", nextCut);
		break;
	case 17:
		if (walkDataNum == 4)
			playCutaway("c17a.CUT", nextCut);
		else if (walkDataNum == 2)
			playCutaway("c17b.CUT", nextCut);
		break;
	case 22:
		playCutaway("c22a.CUT", nextCut);
		break;
	case 26:
		playCutaway("c26b.CUT", nextCut);
		break;
	case 30:
		playCutaway("c30a.CUT", nextCut);
		break;
	case 32:
		playCutaway("c32c.CUT", nextCut);
		break;
	case 50:
		if (areaNum == 6) {
			switch (gameState(21)) {
			// The first visit plays the whole chain here, so that game state 21 is set after its
			// last part. The loop at the end then finds an empty name. Later visits play the other
			// cutaway.
			case 0:
				playCutaway("c50d.CUT", nextCut);
				while (nextCut[0] != '\0')
					playCutaway(nextCut, nextCut);
				gameState(21, 1);
				break;
			default:
				playCutaway("c50h.CUT", nextCut);
				break;
			}
		}
		break;
	case 53:
		playCutaway("c53b.CUT", nextCut);
		break;
	case 55:
		joeSpeak(19);
		break;
	case 71:
		joeSpeak(21);
		break;
	case 73:
		// Game state 93 steps from 0 to 1 to 2 and then stays, so the third scene repeats on later
		// visits. These calls pass no buffer, which means a follow-up name is not chained.
		switch (gameState(93)) {
		case 0:
			playCutaway("c73a.CUT");
			gameState(93, 1);
			// Changing the costume loads new banks but does not refill slot 31, the one Joe is
			// standing in. joeFace() unpacks his pose again from the new bank.
			joeUseCostumeU();
			joeFace();
			break;
		case 1:
			playCutaway("c73b.CUT");
			gameState(93, 2);
			break;
		case 2:
			playCutaway("c73c.CUT");
			break;
		default:
			break;
		}
		break;
	case 100:
		if (areaNum == 7)
			joeSpeak(17);
		break;
	case 101:
		if (areaNum == 5 && gameState(187) == 0)
			playCutaway("c101b.CUT", nextCut);
		break;
	case 103:
		if (areaNum == 3) {
			// State 35 makes the first visit play one cutaway and later ones the other. The else
			// keeps the state set in the second branch from starting both in one call.
			if (gameState(35) == 1) {
				playCutaway("c103e.CUT", nextCut);
			} else if (gameState(35) == 0) {
				playCutaway("c103b.CUT", nextCut);
				gameState(35, 1);
			}
		}
		break;
	default:
		break;
	}

	// One buffer is both the file to play and the place for the next name. The chain ends as soon
	// as the name left in it is not a cutaway's.
	while (isCutawayName(nextCut))
		playCutaway(nextCut, nextCut);
}

// Runs the map as a loop of its own until a place is chosen or the player quits. The result is
// left in _newRoom, with the object to enter by in _entryObj.
void Logic::handleMapRoom() {
	// The map of room 7: the camera and two bobs follow the pointer.
	_vm->graphics()->cameraBob(-1);
	// Mode 2 holds back the update and the fade-in, because the two bobs must first be placed by
	// follow(). Both steps are then done here.
	displayRoom(7, 2, 100, 2, true);

	BobSlot *bobJoe = _vm->graphics()->bob(6);
	BobSlot *bobTop = _vm->graphics()->bob(7);
	// The pointer's x drives the scroll, the height of the bobs and the frame. At x = 160 the
	// height is 160 * 3 / 4 + 200 = 320 and the frame 160 / 36 + 45 = 49, with the division
	// rounded down. The bobs are kept from animating, so the frame set here stays.
	auto follow = [this, bobJoe, bobTop]() {
		const int mouseX = _vm->input()->mousePosX();
		_vm->display()->setHorizontalScroll((uint16)mouseX);
		bobJoe->y = bobTop->y = (int16)(mouseX * 3 / 4 + 200);
		bobJoe->frameNum = (uint16)(mouseX / 36 + 45);
		bobJoe->animating = bobTop->animating = false;
	};
	follow();
	_vm->update();
	_vm->display()->palFadeIn(7, bobJoe->active, bobJoe->x, bobJoe->y);

	_entryObj = 0;
	uint16 prevObj = 0;
	CommandSentence cmdText;
	cmdText.setup(5, _vm->resource()->getLanguage() == 'H', _vm);
	cmdText.clear();
	// A click counts only while a place is selected, as the loop goes on while _entryObj is 0. A
	// request to quit ends it in any case, possibly with nothing chosen.
	while ((_vm->input()->mouseButton() == 0 || _entryObj == 0) && !_vm->quitRequested()) {
		_vm->update();

		follow();

		_vm->display()->clearTexts(5, 5);

		const uint16 curObj = _vm->grid()->findObjectUnderCursor((uint16)_vm->input()->mousePosX(),
		                                                         (uint16)_vm->input()->mousePosY());
		if (curObj != 0 && curObj != prevObj) {
			_entryObj = 0;
			const uint16 obj = findObjectGlobalNumber(curObj);
			ObjectData *pod = objectData(obj);
			// Objects without a positive name are not offered: _entryObj was reset just before, so
			// pointing at one leaves no choice to click on.
			if (pod->name > 0) {
				_entryObj = pod->entryObj;
				cmdText.displayTemp(243, objectName((uint16)pod->name), false);
			}
			prevObj = obj;
		}
	}
	_vm->input()->clearMouseButton();

	// Without a valid entry object the new room is 0, which covers quitting before a choice and
	// entry numbers that are negative or past the table.
	_newRoom = (_entryObj > 0 && _entryObj <= _numObjects) ? objectData(_entryObj)->room : 0;

	// The song follows the place chosen on the map.
	switch (prevObj) {
	case 42:
		_vm->sound()->playSong(3);
		break;
	case 41:
		_vm->sound()->playSong(16);
		break;
	case 47:
		_vm->sound()->playSong(6);
		break;
	case 44:
		_vm->sound()->playSong(7);
		break;
	case 43:
		_vm->sound()->playSong(3);
		break;
	case 48:
		_vm->sound()->playSong(3);
		break;
	default:
		break;
	}

	// The map's bobs and its text are removed and the camera goes back to bob 0, Joe, before the
	// next room is shown.
	bobJoe->active = bobTop->active = false;
	_vm->display()->clearTexts(5, 5);
	_vm->graphics()->cameraBob(0);
	_vm->display()->palFadeOut(7);
}

// Scenes may nest, and _scene counts how deep. Only the outermost start greys the panel, while the
// cursor is hidden at each one. Every start needs its sceneStop(), or the cursor and the panel
// stay away.
void Logic::sceneStart() {
	debug(6, "[Logic::sceneStart] _scene = %i", _scene);
	++_scene;
	_vm->display()->showCursor(false);
	if (_scene == 1)
		_vm->display()->palGreyPanel();
	_vm->update();
}

void Logic::sceneStop() {
	debug(6, "[Logic::sceneStop] _scene = %i", _scene);
	--_scene;
	// An inner scene has ended and an outer one is still running. After two starts and one stop
	// the count is 1, and nothing is given back yet.
	if (_scene > 0)
		return;
	_vm->display()->palSetAllDirty();
	_vm->display()->showCursor(true);
	_vm->grid()->setupPanel();
}

// Rebuilds what follows from the restored state but is not part of it: music, Joe's colours and
// banks, his pose and the inventory picture. The state must already be in place when this is
// called.
void Logic::setupRestoredGame() {
	_vm->sound()->playSong(_vm->sound()->lastOverride());

	// Game state 19 records the costume, as set by the joeUseCostume methods: 0 for normal, 1 for
	// U and 2 for D. Palette and banks have to match it.
	switch (gameState(19)) {
	case 0:
		_vm->display()->palSetJoeNormal();
		loadJoeBanks("Joe_A.BBK", "Joe_B.BBK");
		break;
	case 1:
		_vm->display()->palSetJoeNormal();
		loadJoeBanks("JoeU_A.BBK", "JoeU_B.BBK");
		break;
	case 2:
		_vm->display()->palSetJoeCostumeD();
		loadJoeBanks("JoeD_A.BBK", "JoeD_B.BBK");
		break;
	default:
		break;
	}

	BobSlot *pbs = _vm->graphics()->bob(0);
	pbs->xflip = (joeFacing() == DIR_LEFT);
	joePrevFacing(joeFacing());
	// The facing is also handed over as the cut facing, because setupJoeInRoom() prefers that one.
	// With _entryObj 0 it would otherwise derive a direction from the blank object record.
	joeCutFacing(joeFacing());
	switch (joeFacing()) {
	case DIR_FRONT:
		pbs->frameNum = 36;
		_vm->bankMan()->unpack(3, 31, BANK_JOE_STAND);
		break;
	case DIR_BACK:
		pbs->frameNum = 37;
		_vm->bankMan()->unpack(5, 31, BANK_JOE_STAND);
		break;
	default:
		pbs->frameNum = 35;
		_vm->bankMan()->unpack(1, 31, BANK_JOE_STAND);
		break;
	}

	// No room is left behind, and the current room is entered again as if it were new, which gets
	// it loaded and drawn.
	_oldRoom = 0;
	_newRoom = _currentRoom;
	_entryObj = 0;

	if (_vm->sceneAnimation()->state() != 0)
		_vm->sceneAnimation()->prepareAnimation();
	inventoryRefresh();
}

void Logic::executeSpecialMove(uint16 sm) {
	debug(6, "Special move: %d", sm);
	if (!handleSpecialMove(sm))
		warning("unhandled / invalid special move : %d", sm);
}

void Logic::removeHotelItemsFromInventory() {
	// Game state 3 makes this happen once, on the first call in room 1. The items are deleted
	// without redrawing, and the panel is refreshed a single time afterwards.
	if (currentRoom() == 1 && gameState(3) == 0) {
		static const uint16 hotelItems[] = { 54, 56, 58, 59, 60, 61 };
		for (uint16 item : hotelItems) {
			// a smaller item table than the game's has no such items
			if (item <= _numItems)
				inventoryDeleteItem(item, false);
		}
		gameState(3, 1);
		inventoryRefresh();
	}
}

// Both forms show their opening scenes with mode 0, without Joe, and then meet in room 73, where
// he is placed by object 584. Setting game state 117 at the end stops changeToSpecialRoom() from
// starting the intro again.
void Logic::playIntro(bool demo) {
	if (demo) {
		currentRoom(79);
		displayRoom(currentRoom(), 0, 100, 2, true);
		playCutaway("clogo.cut");
	} else {
		displayRoom(currentRoom(), 0, 100, 2, true);
		playCutaway("copy.cut");
		playCutaway("clogo.cut");
		if (Common::ConfigManager::instance().getBool("alt_intro") && _vm->resource()->versionString()[0] == 'C')
			playCutaway("cintr.cut");
		else
			playCutaway("cdint.cut");
		playCutaway("cred.cut");
		_vm->display()->palSetPanel();
	}
	sceneReset();
	currentRoom(73);
	_entryObj = 584;
	displayRoom(currentRoom(), 1, 100, 2, true);
	playCutaway("c70d.cut");
	gameState(117, 1);
	inventoryRefresh();
}

// ---- Joe and the persons ----

void Logic::setupJoe() {
	loadJoeBanks("joe_a.BBK", "joe_b.BBK");
	// Previous and current facing are made equal, so the next joeFace() sees no turn to show.
	joePrevFacing(DIR_FRONT);
	joeFacing(DIR_FRONT);
}

void Logic::loadJoeBanks(const char *animBank, const char *standBank) {
	// The twenty walking frames go to slots 11 to 30, frame 1 to 11 and frame 20 to 30, after
	// which the bank is no longer needed.
	_vm->bankMan()->load(animBank, BANK_JOE_WALK);
	for (int i = 11; i <= 30; ++i)
		_vm->bankMan()->unpack((uint32)(i - 10), (uint32)i, BANK_JOE_WALK);
	_vm->bankMan()->close(BANK_JOE_WALK);

	// This bank stays open, since joeFace() and joeGrab() keep unpacking poses from it into slot
	// 31. The three standing poses are also kept ready: side in 35, front in 36, back in 37.
	_vm->bankMan()->load(standBank, BANK_JOE_STAND);
	_vm->bankMan()->unpack(1, 35, BANK_JOE_STAND);
	_vm->bankMan()->unpack(3, 36, BANK_JOE_STAND);
	_vm->bankMan()->unpack(5, 37, BANK_JOE_STAND);
}

// Finds out where Joe appears, how large he is and which way he looks. On return the stored
// position is either 0, 0 or the place he should still walk to, which displayRoom() acts on.
void Logic::setupJoeInRoom(bool autoPosition, uint16 scale) {
	debug(9, "Logic::setupJoeInRoom(%d, %d) joe.x=%d joe.y=%d", autoPosition, scale, _joe.x, _joe.y);

	int16 oldx, oldy;
	// A stored position wins over the entry object, and without autoPosition it is used even if it
	// is 0, 0. It is then cleared, so he stays there instead of starting to walk.
	if (!autoPosition || _joe.x != 0 || _joe.y != 0) {
		oldx = (int16)_joe.x;
		oldy = (int16)_joe.y;
		joePos(0, 0);
	} else {
		const ObjectData *pod = objectData(_entryObj);
		const WalkOffData *pwo = walkOffPointForObject(_entryObj);
		if (pwo != nullptr) {
			oldx = (int16)pwo->x;
			oldy = (int16)pwo->y;
			// he walks from the walk-off point to the object
			joePos(pod->x, pod->y);
		} else {
			oldx = (int16)pod->x;
			oldy = (int16)pod->y;
			joePos(0, 0);
		}
	}

	debug(6, "Logic::setupJoeInRoom() - oldx=%d, oldy=%d scale=%d", oldx, oldy, scale);

	// A scale of 1 to 99 is taken as given. For 100 or 0 it is computed from the area he stands in
	// and his height on the screen, with full size outside any area.
	if (scale > 0 && scale < 100) {
		joeScale(scale);
	} else {
		const uint16 a = _vm->grid()->findAreaForPos(GS_ROOM, (uint16)oldx, (uint16)oldy);
		if (a > 0 && a < MAX_AREAS_NUMBER)
			joeScale(_vm->grid()->area(_currentRoom, a)->calcScale(oldy));
		else
			joeScale(100);
	}

	// A facing set for this entrance is used once and then cleared, so the next room goes by its
	// entry object again.
	if (joeCutFacing() > 0) {
		joeFacing(joeCutFacing());
		joeCutFacing(0);
	} else {
		// he faces away from the way he came in
		switch (findDirection(objectData(_entryObj)->state)) {
		case DIR_LEFT:
			joeFacing(DIR_RIGHT);
			break;
		case DIR_RIGHT:
			joeFacing(DIR_LEFT);
			break;
		case DIR_FRONT:
			joeFacing(DIR_BACK);
			break;
		case DIR_BACK:
			joeFacing(DIR_FRONT);
			break;
		}
	}
	joePrevFacing(joeFacing());

	BobSlot *pbs = _vm->graphics()->bob(0);
	pbs->scale = joeScale();

	if (_currentRoom == 108) {
		_vm->graphics()->cameraBob(-1);
		_vm->bankMan()->load("joe_e.act", BANK_JOE_STAND);
		_vm->bankMan()->unpack(2, 31, BANK_JOE_STAND);
		_vm->display()->setHorizontalScroll(320);
		joeFacing(DIR_RIGHT);
		joeCutFacing(DIR_RIGHT);
		joePrevFacing(DIR_RIGHT);
	}

	joeFace();
	pbs->curPos(oldx, oldy);
	pbs->frameNum = 31;
}

// Turns Joe to his current facing and leaves that pose in slot 31, which other code draws him
// with. It runs updates of its own, so the screen changes during the call.
void Logic::joeFace() {
	debug(9, "Logic::joeFace() - curFace = %d, prevFace = %d", _joe.facing, _joe.prevFacing);
	BobSlot *pbs = _vm->graphics()->bob(0);
	uint16 frame;
	if (_currentRoom == 108) {
		frame = 1;
	} else {
		// An about-turn gets one update with a pose in between: from front to back he shows the
		// side pose, from left to right the front one. Quarter turns go straight to the new pose.
		if ((_joe.facing == DIR_FRONT && _joe.prevFacing == DIR_BACK) ||
		    (_joe.facing == DIR_BACK && _joe.prevFacing == DIR_FRONT)) {
			pbs->frameNum = 35;
			_vm->update();
		} else if ((_joe.facing == DIR_LEFT && _joe.prevFacing == DIR_RIGHT) ||
		           (_joe.facing == DIR_RIGHT && _joe.prevFacing == DIR_LEFT)) {
			pbs->frameNum = 36;
			_vm->update();
		}
		switch (_joe.facing) {
		case DIR_FRONT:
			pbs->frameNum = 36;
			frame = 3;
			break;
		case DIR_BACK:
			pbs->frameNum = 37;
			frame = 5;
			break;
		// Left and right share the side pose, and left is drawn mirrored through xflip.
		default:
			pbs->frameNum = 35;
			frame = 1;
			break;
		}
		pbs->scale = _joe.scale;
		pbs->xflip = (_joe.facing == DIR_LEFT);
		_vm->update();
		_joe.prevFacing = _joe.facing;
	}
	// The same pose is now in the fixed slot 35, 36 or 37 and in 31. The bob moves back to 31,
	// where joeGrab() can replace the picture without spoiling the standing frames.
	pbs->frameNum = 31;
	_vm->bankMan()->unpack(frame, 31, BANK_JOE_STAND);
}

void Logic::joeGrab(int16 grabState) {
	uint16 frame = 0;
	BobSlot *bobJoe = _vm->graphics()->bob(0);
	// Each call puts a pose in slot 31 and shows it for one update. Nothing restores the slot at
	// the end, so the last pose remains until another is unpacked there, as joeFace() does.
	auto showPose = [&](uint16 pose) {
		_vm->bankMan()->unpack(pose, 31, BANK_JOE_STAND);
		bobJoe->xflip = (joeFacing() == DIR_LEFT);
		bobJoe->scale = joeScale();
		_vm->update();
	};

	switch (grabState) {
	case 2: // middle
		showPose(5);
		showPose(7);
		// Showing the same pose twice holds it for a second update. The two extra updates in the
		// "up" case do the same for its pose.
		showPose(7);
		break;
	case 3: // down
		frame = (joeFacing() == DIR_BACK) ? 6 : (joeFacing() == DIR_FRONT ? 4 : 2);
		showPose(frame);
		break;
	case 1: // up
		frame = (joeFacing() == DIR_BACK) ? 9 : 8;
		showPose(frame);
		_vm->update();
		_vm->update();
		break;
	default:
		break;
	}
}

void Logic::joeUseCostumeD(bool showCut) {
	if (showCut) {
		joeFacing(DIR_FRONT);
		joeFace();
		// Coming from another costume there is just the scene. From normal clothes item 58 is
		// gained as well, in exchange for item 56, which is deleted below. joeUseCostumeNormal()
		// makes the opposite exchange.
		if (gameState(19) != 0) {
			playCutaway("cudrs.CUT");
		} else {
			playCutaway("cdres.CUT");
			inventoryInsertItem(58);
		}
	}
	_vm->display()->palSetJoeCostumeD();
	loadJoeBanks("JoeD_A.BBK", "JoeD_B.BBK");
	inventoryDeleteItem(56);
	// The state is what setupRestoredGame() picks the banks by, so it has to change together with
	// them.
	gameState(19, 2);
}

void Logic::joeUseCostumeNormal(bool showCut) {
	if (showCut) {
		joeFacing(DIR_FRONT);
		joeFace();
		playCutaway("cdclo.CUT");
		inventoryInsertItem(56);
	}
	_vm->display()->palSetJoeNormal();
	loadJoeBanks("Joe_A.BBK", "Joe_B.BBK");
	inventoryDeleteItem(58);
	gameState(19, 0);
}

void Logic::joeUseCostumeU() {
	_vm->display()->palSetJoeNormal();
	loadJoeBanks("JoeU_A.BBK", "JoeU_B.BBK");
	gameState(19, 1);
}

// Counts the persons of the room up to and including obj, which is a number in the whole table,
// not within the room. With persons at 22 and 25 of a room starting at 21, object 25 is person 2.
uint16 Logic::findPersonNumber(uint16 obj, uint16 room) const {
	uint16 num = 0;
	for (uint16 i = _roomData[room] + 1; i <= obj; ++i) {
		const int16 img = _objectData[i].image;
		if (img == -3 || img == -4)
			++num;
	}
	return num;
}

namespace {

enum ImageKind { kImageNone, kImageStill, kImageAnimated };

} // End of anonymous namespace

// Works out the bob by position: persons, animated and still objects are numbered separately, in
// table order, each behind the furniture of its kind. With 2 animated pieces of furniture the
// first animated object gets 4 + 2 + 1 = 7; with 3 still ones the second still object gets 19 + 3
// + 2 = 24. 0 means no bob.
uint16 Logic::findBob(uint16 obj) const {
	assert(obj <= _numObjects);
	const uint16 room = _objectData[obj].room;
	assert(room <= _numRooms);

	auto kindOf = [this](int16 img) -> int {
		if (img == -2)
			return kImageAnimated;
		if (img == -1)
			return kImageStill;
		// A hidden picture is classed like the visible one: picture 12 is stored as -22 while
		// hidden, and -(-22 + 10) is 12 again. Hiding an object thus does not renumber the bobs
		// after it.
		if (img <= -10 && img > -4000) {
			const int n = -(img + 10);
			assert(n <= _numGraphics);
			return _graphicData[n].lastFrame != 0 ? kImageAnimated : kImageStill;
		}
		if (img > 0) {
			// Images above 5000 name the same pictures with 5000 added, so 5012 is picture 12.
			const int n = img > 5000 ? img - 5000 : img;
			assert(n <= _numGraphics);
			return _graphicData[n].lastFrame != 0 ? kImageAnimated : kImageStill;
		}
		return kImageNone;
	};

	const int16 img = _objectData[obj].image;
	if (img == 0)
		return 0;
	if (img == -3 || img == -4)
		return findPersonNumber(obj, room);

	const bool animated = kindOf(img) == kImageAnimated;
	uint16 idxAnimated = 0;
	uint16 idxStatic = 0;
	for (uint16 i = _roomData[room] + 1; i <= obj; ++i) {
		const int kind = kindOf(_objectData[i].image);
		if (kind == kImageAnimated)
			++idxAnimated;
		else if (kind == kImageStill)
			++idxStatic;
	}

	uint16 bobnum = 0;
	if (animated) {
		if (idxAnimated > 0)
			bobnum = 4 + _vm->graphics()->numAnimatedFurniture() + idxAnimated;
	} else {
		if (idxStatic > 0)
			bobnum = 19 + _vm->graphics()->numStaticFurniture() + idxStatic;
	}
	return bobnum;
}

// Finds an object's frame slot by adding up the frames of the objects before it in the room. It
// has to agree with the order in which the room's pictures are given their slots, and the
// furniture's frames come first.
uint16 Logic::findFrame(uint16 obj) const {
	assert(obj <= _numObjects);
	const uint16 room = _objectData[obj].room;
	assert(room <= _numRooms);

	// The frames one picture takes up. First 5 and last 8 make 4, and a last frame of -8 gives the
	// same because its sign is dropped. A negative first frame means the last one is itself the
	// count, and a last frame of 0 means a single picture.
	auto graphicSlots = [this](int n) -> uint16 {
		assert(n >= 0 && n <= _numGraphics);
		const GraphicData *pgd = &_graphicData[n];
		if (pgd->firstFrame < 0)
			return (uint16)ABS(pgd->lastFrame);
		if (pgd->lastFrame != 0)
			return (uint16)(ABS(pgd->lastFrame) - pgd->firstFrame + 1);
		return 1;
	};

	const int16 img = _objectData[obj].image;
	if (img == -3 || img == -4) {
		const uint16 p = findPersonNumber(obj, room);
		// Persons have one fixed slot each, right behind Joe's frames, for up to three in a room.
		return (p >= 1 && p <= 3) ? (uint16)(FRAMES_JOE + p) : 0;
	}

	uint16 framenum = 0;
	for (uint16 i = _roomData[room] + 1; i < obj; ++i) {
		const int16 image = _objectData[i].image;
		if (image == -1) {
			++framenum;
		} else if (image > 0) {
			framenum += graphicSlots(image > 5000 ? image - 5000 : image);
		} else if (image <= -10 && image > -4000) {
			const int n = -(image + 10);
			assert(n <= _numGraphics);
			const GraphicData *pgd = &_graphicData[n];
			framenum += (pgd->lastFrame == 0) ? 1 : (uint16)(ABS(pgd->lastFrame) - pgd->firstFrame + 1);
		}
	}
	if (img == -1 || img > 0) {
		++framenum;
	} else if (img <= -10 && img > -4000) {
		const int n = -(img + 10);
		assert(n <= _numGraphics);
		const GraphicData *pgd = &_graphicData[n];
		framenum += (pgd->lastFrame == 0) ? 1 : (uint16)(ABS(pgd->lastFrame) - pgd->firstFrame + 1);
	}

	if (framenum == 0)
		return 0;
	// With a running count of 3, 2 still pieces of furniture and 4 furniture frames, the result is
	// FRAMES_JOE + 16.
	return (uint16)(framenum + _vm->graphics()->numStaticFurniture() + _vm->graphics()->numFurnitureFramesUsed() +
	                FRAMES_JOE + 7);
}

// The same person can have several records in a room, told apart by game state: a record counts
// only while its slot holds its value. The first such record that matches the bob number or the
// given name is returned, so the order in the table matters. noun counts within the current room.
const ActorData *Logic::findActor(uint16 noun, const char *name) const {
	const uint16 obj = _roomData[_currentRoom] + noun;
	assert(obj <= _numObjects);
	const int16 img = _objectData[obj].image;
	if (img != -3 && img != -4) {
		warning("Logic::findActor() - Object %d is not a person", obj);
		return nullptr;
	}

	const uint16 bobNum = findPersonNumber(obj, _currentRoom);
	if (bobNum == 0)
		return nullptr;
	const bool byName = name && name[0];
	for (uint16 i = 1; i <= _numActors; ++i) {
		const ActorData *pad = &_actorData[i];
		// The slot is checked here first, as gameState() would answer 0 with a warning for a bad
		// one, and 0 could match the record's value.
		if (pad->room == _currentRoom && pad->gsSlot >= 0 && pad->gsSlot < GAME_STATE_COUNT &&
		    gameState(pad->gsSlot) == pad->gsValue) {
			if (bobNum == pad->bobNum || (byName && !strcmp(actorName(pad->name), name)))
				return pad;
		}
	}
	return nullptr;
}

// Fills pp from the record that fits the current game state. On false pp is untouched and must not
// be used. Its pointers lead into Logic's own tables and lists, so it must not outlive them.
bool Logic::initPerson(uint16 noun, const char *actorName, bool loadBank, Person &pp) {
	const ActorData *pad = findActor(noun, actorName);
	if (pad == nullptr)
		return false;
	pp.actor = pad;
	// The parameter hides the method of the same name, which is why this-> is needed.
	pp.name = this->actorName(pad->name);
	pp.anim = (pad->anim != 0) ? actorAnim(pad->anim) : nullptr;
	pp.bobFrame = (uint16)(FRAMES_JOE + pad->bobNum);
	if (loadBank && pad->file != 0)
		_vm->bankMan()->load(actorFile(pad->file), pad->bankNum);
	return true;
}

void Logic::joeSpeak(uint16 descNum, bool objectType) {
	const char *text;
	if (objectType) {
		text = objectTextualDescription(descNum);
		// Descriptions are numbered behind the responses, so their voice files do not collide:
		// response 16 uses "JOE0016", description 16 uses JOE_RESPONSE_MAX + 16. The text has to
		// be fetched before the number is moved.
		descNum += JOE_RESPONSE_MAX;
	} else {
		assert(descNum <= JOE_RESPONSE_MAX);
		text = _joeResponse[descNum].c_str();
	}
	char voiceFilePrefix[13];
	// The number is padded to four digits, and even a five-digit one fits the buffer.
	snprintf(voiceFilePrefix, sizeof(voiceFilePrefix), "JOE%04i", descNum);
	makePersonSpeak(text, nullptr, voiceFilePrefix);
}

// A null person means Joe himself. The command line is emptied before the sentence is spoken.
void Logic::makePersonSpeak(const char *sentence, Person *person, const char *voiceFilePrefix) {
	_vm->command()->clear(false);
	Talk::saySentence(sentence, person, voiceFilePrefix, _vm);
}

// personInRoom counts from 1 within the current room. Nothing happens for objects that are hidden
// or lead to another room, and some persons get a short remark from Joe instead of a dialogue.
void Logic::startDialogue(const char *dlgFile, int personInRoom, char *cutaway) {
	const int obj = _roomData[_currentRoom] + personInRoom;
	if (personInRoom < 1 || obj > _numObjects) {
		warning("Logic::startDialogue(): '%s' with object %d of room %d", dlgFile, personInRoom, _currentRoom);
		return;
	}
	const ObjectData *data = objectData(obj);
	if (data->name > 0 && data->entryObj <= 0) {
		// In the game data the persons one can talk to have bit 9 of their state set.
		if (findTalk(data->state) == 1) {
			joeSpeak((uint16)(24 + _vm->randomizer().getRandomNumber(2)));
		} else {
			char cutawayFile[20];
			cutawayFile[0] = 0;
			// The dialogue needs a place to write the name of a following cutaway, so a caller who
			// passes null gets a local one.
			if (cutaway == nullptr)
				cutaway = cutawayFile;
			_vm->display()->fullscreen(true);
			Talk::talk(dlgFile, personInRoom, cutaway, _vm);
			// With a cutaway to follow, the screen stays in full size instead of switching back
			// between the dialogue and the scene.
			if (!cutaway[0])
				_vm->display()->fullscreen(false);
		}
	}
}

// Plays one file only. The name of a following one is written to next, and the caller has to play
// it, as handleSpecialArea() does in its loop. With null that name goes to a local buffer and is
// dropped.
void Logic::playCutaway(const char *cutFile, char *next) {
	char nextFile[20];
	if (next == nullptr)
		next = nextFile;
	_vm->display()->clearTexts(CommandSentence::COMMAND_Y_POS, CommandSentence::COMMAND_Y_POS);
	Cutaway::run(cutFile, next, _vm);
}

// ---- inventory ----

void Logic::inventorySetup() {
	_vm->bankMan()->load("objects.BBK", BANK_INVENTORY);
	if (_vm->resource()->isInterview()) {
		_inventoryItem[0] = 1;
		_inventoryItem[1] = 2;
		_inventoryItem[2] = 3;
		_inventoryItem[3] = 4;
	} else {
		_inventoryItem[0] = 1;
		_inventoryItem[1] = 2;
		_inventoryItem[2] = 0;
		_inventoryItem[3] = 0;
	}
}

uint16 Logic::findInventoryItem(int invSlot) const {
	if (invSlot >= 0 && invSlot < 4)
		return (uint16)_inventoryItem[invSlot];
	return 0;
}

void Logic::inventoryRefresh() {
	// The slots are 35 pixels apart, at x = 182, 217, 252 and 287.
	uint16 x = 182;
	for (int i = 0; i < 4; ++i) {
		const uint16 itemNum = (uint16)_inventoryItem[i];
		if (itemNum != 0) {
			// The four items share frame slot 8, so each one must be drawn before the next is
			// unpacked over it.
			_vm->bankMan()->unpack(itemData(itemNum)->frame, 8, BANK_INVENTORY);
			_vm->graphics()->drawInventoryItem(8, x, 14);
		} else {
			_vm->graphics()->drawInventoryItem(0, x, 14);
		}
		x += 35;
	}
}

// An item is held while its name is positive. The search goes down from first, then wraps to the
// end of the table: with 2, 5 and 9 held, the one before 2 is 9. The item itself is not returned,
// so 0 means there is no other.
int16 Logic::previousInventoryItem(int16 first) const {
	int i;
	for (i = first - 1; i >= 1; i--) {
		if (_itemData[i].name > 0)
			return (int16)i;
	}
	for (i = _numItems; i > first; i--) {
		if (_itemData[i].name > 0)
			return (int16)i;
	}
	return 0;
}

int16 Logic::nextInventoryItem(int16 first) const {
	int i;
	for (i = first + 1; i < _numItems; i++) {
		if (_itemData[i].name > 0)
			return (int16)i;
	}
	// The wrapped part of the search stops before first, so an item is not found as its own
	// successor.
	for (i = 1; i < first; i++) {
		if (_itemData[i].name > 0)
			return (int16)i;
	}
	return 0;
}

// Keeps the leftmost copy of an item and empties the others. It is needed because the search for
// the next item goes round in a circle and repeats itself when fewer than four are held.
void Logic::removeDuplicateItems() {
	for (int i = 0; i < 4; i++) {
		for (int j = i + 1; j < 4; j++) {
			if (_inventoryItem[i] == _inventoryItem[j])
				_inventoryItem[j] = 0;
		}
	}
}

uint16 Logic::numItemsInventory() const {
	uint16 count = 0;
	for (int i = 1; i < _numItems; i++) {
		if (_itemData[i].name > 0)
			count++;
	}
	return count;
}

// Marks the item as held, puts it in the first slot and fills the others with the items after it.
// With 1 and 2 held, adding 5 gives 5, 1, 2, and then 5 again, which is removed as a duplicate: 5,
// 1, 2, 0.
void Logic::inventoryInsertItem(uint16 itemNum, bool refresh) {
	// item numbers come from the game data and from fixed lists
	if (itemNum < 1 || itemNum > _numItems) {
		warning("Logic::inventoryInsertItem(): no item %d", itemNum);
		return;
	}
	int16 item = (int16)itemNum;
	_inventoryItem[0] = item;
	// The sign of the name tells whether an item is held, so the name's number survives while it
	// is not. Taking the absolute value makes a second insertion harmless.
	itemData(itemNum)->name = (int16)ABS(_itemData[itemNum].name);
	for (int i = 1; i < 4; i++) {
		item = nextInventoryItem(item);
		_inventoryItem[i] = item;
		removeDuplicateItems();
	}
	if (refresh)
		inventoryRefresh();
}

void Logic::inventoryDeleteItem(uint16 itemNum, bool refresh) {
	if (itemNum < 1 || itemNum > _numItems) {
		warning("Logic::inventoryDeleteItem(): no item %d", itemNum);
		return;
	}
	int16 item = (int16)itemNum;
	// Negated through the absolute value, so that deleting an item twice does not bring it back.
	// This must precede the refill, or the search could find the item again. Deleting 5 with 1, 2
	// and 7 held leaves 7, 1, 2, 0.
	itemData(itemNum)->name = (int16)-ABS(_itemData[itemNum].name);
	for (int i = 0; i < 4; i++) {
		item = nextInventoryItem(item);
		_inventoryItem[i] = item;
		removeDuplicateItems();
	}
	if (refresh)
		inventoryRefresh();
}

void Logic::inventoryScroll(uint16 count, bool up) {
	// Up to four items fit in the slots, so there is nothing to scroll.
	if (!(numItemsInventory() > 4))
		return;
	while (count--) {
		if (up) {
			// Shifted from the far end, so that no slot is overwritten before it has been copied.
			// With items 1 to 6 held and 1, 2, 3, 4 showing, scrolling up gives 6, 1, 2, 3.
			for (int i = 3; i > 0; i--)
				_inventoryItem[i] = _inventoryItem[i - 1];
			_inventoryItem[0] = previousInventoryItem(_inventoryItem[0]);
		} else {
			for (int i = 0; i < 3; i++)
				_inventoryItem[i] = _inventoryItem[i + 1];
			_inventoryItem[3] = nextInventoryItem(_inventoryItem[3]);
		}
	}
	inventoryRefresh();
}

// Moves an object's record to another place in the table, for instance to show a changed object.
// The destination becomes visible, a source that was hidden stays hidden, and the source's
// walk-off point goes with the copy.
void Logic::objectCopy(int srcIndex, int dstIndex) {
	// With fewer frames than the source, the destination's old record goes to the source.
	ObjectData *srcObj = objectData(srcIndex);
	ObjectData *dstObj = objectData(dstIndex);

	auto frameCount = [this](int16 image) -> int {
		if (image > 5000)
			image -= 5000;
		const GraphicData *pgd = graphicData(image);
		return (pgd->lastFrame < 1) ? 1 : pgd->lastFrame - pgd->firstFrame + 1;
	};

	// Frames are compared only if both objects show a picture. Otherwise the counts cannot favour
	// a swap unless the destination has more frames, and the source keeps its record.
	int fromFrames = 1;
	int toFrames = 1;
	if (dstObj->image > 0) {
		toFrames = frameCount(dstObj->image);
		if (srcObj->image > 0)
			fromFrames = frameCount(srcObj->image);
	}

	// Saved now because the swap may put the destination's old name in the source, and the source
	// must still come out hidden if it was hidden before.
	const int16 srcName = srcObj->name;
	const ObjectData temp = *dstObj;
	*dstObj = *srcObj;
	if (toFrames < fromFrames)
		*srcObj = temp;

	dstObj->name = (int16)ABS(dstObj->name);
	if (srcName < 0)
		srcObj->name = (int16)-ABS(srcObj->name);

	for (int i = 1; i <= _numWalkOffs; i++) {
		if (_walkOffData[i].entryObj == (int16)srcIndex) {
			_walkOffData[i].entryObj = (int16)dstIndex;
			break;
		}
	}
}

// ---- the three versions ----

void LogicDemo::useJournal() {
	makePersonSpeak("This is a demo, so I can't load or save games*14", nullptr, "");
}

// Room 95 with game state 117 still 0 means the intro has not been played. playIntro() sets that
// state, so the room opens normally from then on.
bool LogicDemo::changeToSpecialRoom() {
	if (currentRoom() == 95 && gameState(117) == 0) {
		playIntro(true);
		return true;
	}
	return false;
}

void LogicInterview::useJournal() {
}

bool LogicInterview::changeToSpecialRoom() {
	// The interview opens in room 6 without Joe and plays its start scene there. Game state 2
	// keeps this to one time.
	if (currentRoom() == 2 && gameState(2) == 0) {
		currentRoom(6);
		displayRoom(currentRoom(), 0, 100, 2, true);
		playCutaway("start.cut");
		gameState(2, 1);
		inventoryRefresh();
		return true;
	}
	return false;
}

// show() returns only when the journal closes. The command is cleared before it opens, and Joe is
// stopped afterwards.
void LogicGame::useJournal() {
	_vm->command()->clear(false);
	_journal->show();
	_vm->walk()->stopJoe();
}

bool LogicGame::changeToSpecialRoom() {
	// The map is no ordinary room: it is run to its end here, and returning true keeps
	// changeRoom() from displaying room 7 over it.
	if (currentRoom() == 7) {
		handleMapRoom();
		return true;
	}
	if (currentRoom() == 95 && gameState(117) == 0) {
		playIntro(false);
		return true;
	}
	return false;
}

} // End of namespace Queen
