// What lies under a point: the zones of the room and the panel, areas, object boxes, scale.
#include "queen/grid.h"

#include "common/debug.h"
#include "queen/display.h"
#include "queen/logic.h"
#include "queen/queen.h"

#include <cassert>
#include <cstring>

namespace Queen {

// Verb of each panel zone, zone 0 none.
const Verb Grid::_verbs[15] = {
	VERB_NONE,
	VERB_OPEN, VERB_CLOSE, VERB_MOVE, VERB_GIVE, VERB_LOOK_AT, VERB_PICK_UP, VERB_TALK_TO, VERB_USE,
	VERB_SCROLL_UP, VERB_SCROLL_DOWN,
	VERB_DIGIT_1, VERB_DIGIT_2, VERB_DIGIT_3, VERB_DIGIT_4
};

// The null tables let the first readDataFrom(), or the destructor if no data was read, run
// delete[] without effect, and the memset leaves the zones invalid until setZone() fills them.
Grid::Grid(QueenEngine *vm)
    : _objMax(nullptr), _areaMax(nullptr), _area(nullptr), _objectBox(nullptr), _numRoomAreas(0), _numObjects(0),
      _vm(vm) {
	memset(_zones, 0, sizeof(_zones));
}

Grid::~Grid() {
	delete[] _objMax;
	delete[] _areaMax;
	delete[] _area;
	delete[] _objectBox;
}

// Can run again on a filled grid, as the old tables are freed first; pointers handed out earlier
// by area() are then dead. Rooms and objects count from 1, hence the extra entry in the tables,
// and room 0 gets counts of 0.
void Grid::readDataFrom(uint16 numObjects, uint16 numRooms, Common::ByteReader &r) {
	delete[] _objMax;
	delete[] _areaMax;
	delete[] _area;
	delete[] _objectBox;

	_numRoomAreas = numRooms;
	_numObjects = numObjects;

	_objMax = new int16[numRooms + 1];
	_areaMax = new int16[numRooms + 1];
	_area = new Area[numRooms + 1][MAX_AREAS_NUMBER];

	_objMax[0] = 0;
	_areaMax[0] = 0;
	for (int i = 1; i <= numRooms; ++i) {
		_objMax[i] = r.s16be();
		_areaMax[i] = r.s16be();
		for (int j = 1; j <= _areaMax[i]; ++j) {
			// Index 0 of a row is not used, so the last area that fits is MAX_AREAS_NUMBER - 1; a
			// larger count in the data has to stop here, before the write past the row.
			if (j >= MAX_AREAS_NUMBER)
				error("Grid::readDataFrom(): room %d has %d areas (j < MAX_AREAS_NUMBER)", i, _areaMax[i]);
			_area[i][j].readFrom(r);
		}
		// A negative count would leave areas behind that no one reads.
		if (_areaMax[i] < 0)
			_areaMax[i] = 0;
	}

	_objectBox = new Box[numObjects + 1];
	for (int i = 1; i <= numObjects; ++i)
		_objectBox[i].readFrom(r);
}

void Grid::setZone(GridScreen screen, uint16 zoneNum, uint16 x1, uint16 y1, uint16 x2, uint16 y2) {
	debug(9, "Grid::setZone(%d, %d, (%d,%d), (%d,%d))", screen, zoneNum, x1, y1, x2, y2);
	assert(zoneNum < MAX_ZONES_NUMBER);
	ZoneSlot *pzs = &_zones[screen][zoneNum];
	pzs->valid = true;
	pzs->box = Box((int16)x1, (int16)y1, (int16)x2, (int16)y2);
}

void Grid::setZone(GridScreen screen, uint16 zoneNum, const Box &box) {
	debug(9, "Grid::setZone(%d, %d, (%d,%d), (%d,%d))", screen, zoneNum, box.x1, box.y1, box.x2, box.y2);
	assert(zoneNum < MAX_ZONES_NUMBER);
	ZoneSlot *pzs = &_zones[screen][zoneNum];
	pzs->valid = true;
	pzs->box = box;
}

const Box &Grid::zone(GridScreen screen, uint16 index) const {
	assert(index < MAX_ZONES_NUMBER);
	const ZoneSlot *zs = &_zones[screen][index];
	assert(zs->valid);
	return zs->box;
}

bool Grid::zoneValid(GridScreen screen, uint16 index) const {
	assert(index < MAX_ZONES_NUMBER);
	return _zones[screen][index].valid;
}

void Grid::clear(GridScreen screen) {
	debug(9, "Grid::clear(%d)", screen);
	// Slot 0 is left out because findZoneForPos() returns 0 for no hit. Boxes keep their old
	// values; the valid flag alone decides.
	for (int i = 1; i < MAX_ZONES_NUMBER; ++i)
		_zones[screen][i].valid = false;
}

void Grid::setupNewRoom(uint16 room, uint16 firstRoomObjNum) {
	debug(9, "Grid::setupNewRoom()");
	clear(GS_ROOM);

	// Zone numbers are slots 1..31: rooms with more objects and areas lose the rest.
	uint16 zoneNum = 1;
	// The zone number also advances past an object without a name, so that area n stays at zone
	// _objMax + n. With 5 objects, area 2 gets zone 7, and findAreaForPos() gets back 7 - 5 = 2.
	for (int i = 1; i <= _objMax[room]; ++i, ++zoneNum) {
		const uint16 obj = firstRoomObjNum + i;
		if (zoneNum < MAX_ZONES_NUMBER && obj <= _numObjects && _vm->logic()->objectData(obj)->name != 0)
			setZone(GS_ROOM, zoneNum, _objectBox[obj]);
	}
	for (int i = 1; i <= _areaMax[room]; ++i, ++zoneNum) {
		if (zoneNum < MAX_ZONES_NUMBER)
			setZone(GS_ROOM, zoneNum, _area[room][i].box);
	}
}

void Grid::setupPanel() {
	// Zone i + 1 is also the index into _verbs: i = 3 covers x 60 to 79 as zone 4, which is
	// VERB_GIVE.
	for (int i = 0; i <= 7; ++i) {
		const uint16 x = (uint16)(i * 20);
		setZone(GS_PANEL, (uint16)(i + 1), x, 10, x + 19, 49);
	}
	// Inventory scroll arrows and slots.
	setZone(GS_PANEL, 9, 160, 10, 179, 29);
	setZone(GS_PANEL, 10, 160, 30, 179, 49);
	setZone(GS_PANEL, 11, 180, 10, 213, 49);
	setZone(GS_PANEL, 12, 214, 10, 249, 49);
	setZone(GS_PANEL, 13, 250, 10, 284, 49);
	setZone(GS_PANEL, 14, 285, 10, 320, 49);
}

void Grid::drawZones() {
	for (int i = 1; i < MAX_ZONES_NUMBER; ++i) {
		const ZoneSlot *pzs = &_zones[GS_ROOM][i];
		if (pzs->valid) {
			const Box &b = pzs->box;
			_vm->display()->drawBox(b.x1, b.y1, b.x2, b.y2, 3);
		}
	}
}

uint16 Grid::findZoneForPos(GridScreen screen, uint16 x, uint16 y) const {
	debug(9, "Logic::findZoneForPos(%d, (%d,%d))", screen, x, y);
	if (screen == GS_PANEL)
		y -= ROOM_ZONE_HEIGHT;
	for (int i = 1; i < MAX_ZONES_NUMBER; ++i) {
		const ZoneSlot *pzs = &_zones[screen][i];
		if (pzs->valid && pzs->box.contains((int16)x, (int16)y))
			return (uint16)i;
	}
	return 0;
}

uint16 Grid::findAreaForPos(GridScreen screen, uint16 x, uint16 y) const {
	const uint16 room = _vm->logic()->currentRoom();
	const uint16 zoneNum = findZoneForPos(screen, x, y);
	if (zoneNum <= _objMax[room])
		return 0;
	// A zone past the room's areas (the journal's, left over after it) is no area.
	const uint16 areaNum = (uint16)(zoneNum - _objMax[room]);
	if (areaNum > _areaMax[room])
		return 0;
	return areaNum;
}

// The cursor is in screen coordinates and room zones are in backdrop coordinates: cursor 10 with a
// scroll of 50 looks up x 60.
uint16 Grid::findObjectUnderCursor(uint16 cursorx, uint16 cursory) const {
	if (cursory < ROOM_ZONE_HEIGHT)
		return findZoneForPos(GS_ROOM, (uint16)(cursorx + _vm->display()->horizontalScroll()), cursory);
	return 0;
}

// Object zones already carry the object's number within the room. For an area the linked object is
// a game-wide number, so the room's base is taken off: object 123 with a base of 120 gives 3. An
// area without an object gives 0.
uint16 Grid::findObjectNumber(uint16 zoneNum) const {
	const uint16 room = _vm->logic()->currentRoom();
	uint16 obj = zoneNum;
	const uint16 objectMax = (uint16)_objMax[room];
	debug(9, "Grid::findObjectNumber(%X, %X)", zoneNum, objectMax);
	if (zoneNum > objectMax) {
		// An area zone: its object, relative to the room
		const int areaNum = zoneNum - objectMax;
		obj = 0;
		if (areaNum < MAX_AREAS_NUMBER && _area[room][areaNum].object != 0)
			obj = (uint16)(_area[room][areaNum].object - _vm->logic()->roomData(room));
	}
	return obj;
}

Verb Grid::findVerbUnderCursor(int16 cursorx, int16 cursory) const {
	const uint16 zoneNum = findZoneForPos(GS_PANEL, (uint16)cursorx, (uint16)cursory);
	return zoneNum < ARRAYSIZE(_verbs) ? _verbs[zoneNum] : VERB_NONE;
}

// Points outside the areas, or on an object zone covering one, keep the full 100 percent.
uint16 Grid::findScale(uint16 x, uint16 y) const {
	const uint16 room = _vm->logic()->currentRoom();
	uint16 scale = 100;
	const uint16 areaNum = findAreaForPos(GS_ROOM, x, y);
	if (areaNum && areaNum < MAX_AREAS_NUMBER)
		scale = _area[room][areaNum].calcScale((int16)y);
	return scale;
}

// Hands out the stored area itself, so changes by the caller stay in effect for later lookups.
Area *Grid::area(int room, int num) const {
	assert(room >= 0 && room <= _numRoomAreas && num >= 0 && num < MAX_AREAS_NUMBER);
	return &_area[room][num];
}

uint16 Grid::areaMax(int room) const {
	assert(room >= 0 && room <= _numRoomAreas);
	return (uint16)_areaMax[room];
}

uint16 Grid::objMax(int room) const {
	assert(room >= 0 && room <= _numRoomAreas);
	return (uint16)_objMax[room];
}

const Box &Grid::objectBox(int obj) const {
	assert(obj >= 0 && obj <= _numObjects);
	return _objectBox[obj];
}

} // End of namespace Queen
