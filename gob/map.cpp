// The goblins' grid and the map-object files: step directions, way-point paths, and the
// loader that fills the grid and creates the goblins' and objects' records.
#include "gob/map.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/goblin.h"
#include "gob/scenery.h"
#include "gob/sound.h"
#include "gob/util.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

// Keeps the goblins' grid, answers movement questions on it and fills it from the map-object file.
// map_loadMapObjects must run before map_load, which places the goblins it created. The path tests
// rest on map_getDirection, a greedy choice of the next cell: map_checkDirectPath repeats it up to
// the goal, and map_checkLongPath strings such walks together along the numbered way points when
// the direct one gets stuck. In the pass map 0 is a cell that cannot be entered, and from cells of
// value 3 or 6 vertical steps are tried first.
int8 map_passMap[kMapHeight][kMapWidth];
// A cell holds up to two item numbers, one in each byte. The file supplies the low byte;
// map_putItem fills the high one first.
uint16 map_itemMap[kMapHeight][kMapWidth];
// The order matters: map_checkLongPath walks from one index to the next, so neighbours in the
// array should be reachable from each other.
Map_Point map_wayPoints[kMapWayPoints];
Map_ItemPos map_itemPositions[kMapItems];
int16 map_gobX, map_gobY;
int16 map_stepX, map_stepY;
int16 map_nearestWayPoint, map_nearestDest;
// Set by map_loadMapObjects when the .avo file was found. Only then are the grid, way points and
// item positions loaded, and map_load insists on it.
byte map_fromAvo;
char map_baseName[128];

namespace {

byte *mapFileData; // the file while it loads (a fatal error leaves it here)

// Steps of a walk are bounded by the grid: each lowers 2 |dy| + |dx|.
const int kMaxSteps = 3 * (kMapWidth + kMapHeight);

// A direction code with its cell offset; y grows downwards, so up is -1.
struct Step {
	int16 dir, dx, dy;
};
const Step kUpLeft = {kDirUpLeft, -1, -1}, kUp = {kDirUp, 0, -1}, kUpRight = {kDirUpRight, 1, -1};
const Step kLeft = {kDirLeft, -1, 0}, kRight = {kDirRight, 1, 0};
const Step kDownLeft = {kDirDownLeft, -1, 1}, kDown = {kDirDown, 0, 1}, kDownRight = {kDirDownRight, 1, 1};

// Moves a position one cell. An unknown direction, 0 included, leaves it where it is.
void stepBy(int16 dir, int16 *x, int16 *y) {
	switch (dir) {
	case kDirUpLeft:
		(*x)--;
		(*y)--;
		break;
	case kDirUp:
		(*y)--;
		break;
	case kDirUpRight:
		(*x)++;
		(*y)--;
		break;
	case kDirLeft:
		(*x)--;
		break;
	case kDirRight:
		(*x)++;
		break;
	case kDirDownLeft:
		(*x)--;
		(*y)++;
		break;
	case kDirDown:
		(*y)++;
		break;
	case kDirDownRight:
		(*x)++;
		(*y)++;
		break;
	default:
		break;
	}
}

// Rejects indexes outside the array as well as way points that lie off the grid.
bool validPoint(int16 i) {
	return i >= 0 && i < kMapWayPoints && map_onGrid(map_wayPoints[i].x, map_wayPoints[i].y);
}

// A reader over the map-object data whose every failure is fatal, naming the file.
class MapReader {
public:
	// Keeps the name pointer for its messages, so the name must outlive the reader.
	MapReader(const byte *data, uint32 size, const char *name) : _r(data, size), _name(name) {}
	void check(const char *what) {
		if (_r.failed())
			error("map_loadMapObjects: %s ends inside its %s", _name, what);
	}
	uint16 word(const char *what) {
		const uint16 v = _r.u16le();
		check(what);
		return v;
	}
	uint32 dword(const char *what) {
		const uint32 v = _r.u32le();
		check(what);
		return v;
	}
	byte u8(const char *what) {
		const byte v = _r.u8();
		check(what);
		return v;
	}
	void skip(uint32 n, const char *what) {
		_r.skip(n);
		check(what);
	}
	void bytes(void *dst, uint32 n, const char *what) {
		_r.bytes(dst, n);
		check(what);
	}
	uint32 offset() const { return _r.offset(); }
	// Not checked by itself; the reads that follow it are.
	void seek(uint32 off) { _r.seek(off); }

private:
	Common::ByteReader _r;
	const char *_name;
};

// A state block: markers of 40 states x 6 entries, 160 unused bytes, the states source,
// a spare byte, then a 30-byte record per marker.
void readStateBlock(MapReader &r, Gob_ObjDesc *obj) {
	// All 240 markers come before the first record, so they are collected first. They take 960
	// bytes, and the records begin 162 bytes after them.
	uint32 markers[kGobStates][kGobEntries];
	for (int s = 0; s < kGobStates; s++)
		for (int e = 0; e < kGobEntries; e++)
			markers[s][e] = r.dword("state markers");
	r.skip(160, "state block");
	obj->statesFrom = r.u8("state block");
	r.skip(1, "state block");
	for (int s = 0; s < kGobStates; s++) {
		for (int e = 0; e < kGobEntries; e++) {
			// A zero marker has no record in the file, so nothing may be read for it; its table
			// entry is left alone.
			if (!markers[s][e])
				continue;
			Gob_StateDesc *d = (Gob_StateDesc *)calloc(1, sizeof(Gob_StateDesc));
			if (!d)
				error("map_loadMapObjects: Out of memory");
			obj->ownStateTable[s][e] = d;
			d->animation = (int16)r.word("state records");
			d->layer = (int16)r.word("state records");
			r.skip(8, "state records");
			d->unk0 = (int16)r.word("state records");
			d->unk1 = (int16)r.word("state records");
			r.skip(2, "state records");
			// The slot word is in the file whether or not there is a sound and must be read to
			// stay in step. Without a sound the slot becomes -1, as 0 is a real slot.
			const uint32 hasSound = r.dword("state records");
			const int16 slot = (int16)r.word("state records");
			d->sndSlot = hasSound ? slot : (int16)-1;
			d->sndFreq = (int16)r.word("state records");
			d->sndRepeat = (int16)r.word("state records");
			d->sndFrame = (int16)r.word("state records");
		}
	}
}

// Makes an entry the file does not contain. calloc zeroes the other fields, but the sound slot
// needs -1, since 0 would name the first sound. The state table that receives the entry owns it.
Gob_StateDesc *newEntry(int16 animation, int16 layer) {
	Gob_StateDesc *d = (Gob_StateDesc *)calloc(1, sizeof(Gob_StateDesc));
	if (!d)
		error("map_loadMapObjects: Out of memory");
	d->animation = animation;
	d->layer = layer;
	d->sndSlot = -1;
	return d;
}

// Entry 0 of a state, replaced by a new one.
void setEntry0(Gob_ObjDesc *obj, int16 state, Gob_StateDesc *d) {
	// The old entry belongs to the table and is released first; an empty one is null, which free
	// accepts.
	free(obj->ownStateTable[state][0]);
	obj->ownStateTable[state][0] = d;
}

// The records of count goblins or objects: positions from their records, then the blocks.
void readRecords(MapReader &r, uint32 recordsAt, uint16 records, uint16 count, Gob_ObjDesc **slots, bool goblins,
                 const char *name) {
	if (count > records)
		error("map_loadMapObjects: %s creates %d %s from %d records", name, count, goblins ? "goblins" : "objects",
		      records);
	// Two places are read in turn: the 8-byte position records lie together in a table, while the
	// state blocks follow one another in the stream. The reader jumps to recordsAt + 8 * i (byte
	// 16 of the table for i = 2) and then back to the block.
	for (uint16 i = 0; i < count; i++) {
		// Goblin 3 gets a longer state table. The file still fills only the first 40 states, and
		// map_loadMapObjects adds the others.
		Gob_ObjDesc *obj = gob_newObject(goblins && i == 3 ? kGobStatesOfGoblin3 : kGobStates);
		slots[i] = obj;
		const uint32 at = r.offset();
		r.seek(recordsAt + 8 * i);
		obj->x = (int16)r.word("records");
		obj->y = (int16)r.word("records");
		obj->order = r.u8("records");
		r.skip(1, "records");
		obj->state = (int16)r.word("records");
		r.seek(at);
		readStateBlock(r, obj);
	}
}

// A sound the data-file layer finds; a missing file leaves its slot empty.
Snd_SoundDesc *loadSoundIfThere(const char *name) {
	// Opened once just to see whether it exists, so that a missing sound gives null and does not
	// reach snd_loadSoundData.
	const int16 h = data_openData(name, 1);
	if (h < 0)
		return nullptr;
	data_closeData(h);
	return snd_loadSoundData(name);
}

} // End of anonymous namespace

void map_reset() {
	// Releases a file buffer that an interrupted load may have left behind.
	free(mapFileData);
	mapFileData = nullptr;
	memset(map_passMap, 0, sizeof(map_passMap));
	memset(map_itemMap, 0, sizeof(map_itemMap));
	memset(map_wayPoints, 0, sizeof(map_wayPoints));
	memset(map_itemPositions, 0, sizeof(map_itemPositions));
	map_gobX = map_gobY = map_stepX = map_stepY = 0;
	map_nearestWayPoint = map_nearestDest = 0;
	map_fromAvo = 0;
	map_baseName[0] = 0;
}

// The first item goes into the high byte and later ones replace the low byte: in an empty cell, 5
// gives 0x0500, then 7 gives 0x0507, then 9 gives 0x0509. Cells off the grid are ignored.
void map_putItem(int16 x, int16 y, int16 itemId) {
	if (!map_onGrid(x, y))
		return;
	uint16 &c = map_itemMap[y][x];
	if ((c & 0xFF00) == 0)
		c = (uint16)((c & 0x00FF) | ((itemId & 0xFF) << 8));
	else
		c = (uint16)((c & 0xFF00) | (itemId & 0xFF));
}

// Picks the next step towards a goal, looking no further than the neighbouring cells. It returns 0
// at the goal, for a goal off the grid, or when none of the candidate cells can be entered.
int16 map_getDirection(int16 x0, int16 y0, int16 x1, int16 y1) {
	if ((x0 == x1 && y0 == y1) || !map_onGrid(x1, y1))
		return 0;
	// One bit per side: 1 left, 2 up, 4 right, 8 down. From (5,5) to (7,3) the result is 2 + 4 =
	// 6, up and right.
	int dir = 0;
	if (y1 < y0)
		dir |= 2;
	else if (y1 > y0)
		dir |= 8;
	if (x1 < x0)
		dir |= 1;
	else if (x1 > x0)
		dir |= 4;

	const int8 here = map_pass(x0, y0);
	// On a cell of value 3 or 6 a goal above or below is approached straight up or down, even if
	// it also lies to one side. If that cell is closed, the ordinary choice below applies.
	for (int8 ladder : {3, 6}) {
		if (here != ladder)
			continue;
		if ((dir & 2) && map_pass(x0, y0 - 1) != 0)
			return kDirUp;
		if ((dir & 8) && map_pass(x0, y0 + 1) != 0)
			return kDirDown;
	}

	// Candidates in order of preference. A goal to the side allows one step only, a vertical goal
	// may be approached by a diagonal, and a diagonal goal falls back to its vertical part and
	// then its horizontal one. None of them moves away vertically, which is what the bound
	// kMaxSteps relies on.
	const Step *order[3] = {nullptr, nullptr, nullptr};
	switch (dir) {
	case 1:
		order[0] = &kLeft;
		break;
	case 4:
		order[0] = &kRight;
		break;
	case 2:
		order[0] = &kUp, order[1] = &kUpLeft, order[2] = &kUpRight;
		break;
	case 8:
		order[0] = &kDown, order[1] = &kDownLeft, order[2] = &kDownRight;
		break;
	case 6:
		order[0] = &kUpRight, order[1] = &kUp, order[2] = &kRight;
		break;
	case 12:
		order[0] = &kDownRight, order[1] = &kDown, order[2] = &kRight;
		break;
	case 3:
		order[0] = &kUpLeft, order[1] = &kUp, order[2] = &kLeft;
		break;
	case 9:
		order[0] = &kDownLeft, order[1] = &kDown, order[2] = &kLeft;
		break;
	default:
		break;
	}
	for (const Step *s : order)
		if (s && map_pass(x0 + s->dx, y0 + s->dy) != 0)
			return s->dir;
	return 0;
}

// Follows map_getDirection from cell to cell and returns 1 if it arrives, 3 if it gets stuck. A 3
// does not prove that there is no way, only that this greedy walk finds none.
int16 map_checkDirectPath(int16 x0, int16 y0, int16 x1, int16 y1) {
	for (int i = 0; i <= kMaxSteps; i++) {
		const int16 dir = map_getDirection(x0, y0, x1, y1);
		// Tested before the direction, because map_getDirection also returns 0 on arrival.
		if (x0 == x1 && y0 == y1)
			return 1;
		if (dir == 0)
			return 3;
		stepBy(dir, &x0, &y0);
	}
	return 3;
}

int16 map_findNearestWayPoint(int16 x, int16 y) {
	int16 best = 30000, result = -1;
	for (int16 i = 0; i < kMapWayPoints; i++) {
		// A single way point off the grid makes the whole search return -1, whatever was found
		// before it.
		if (!validPoint(i))
			return -1;
		// Distance in cells, sideways plus up and down, without regard to walls: from (5,1) to
		// (2,3) it is 3 + 2 = 5.
		const int16 d = (int16)(abs(x - map_wayPoints[i].x) + abs(y - map_wayPoints[i].y));
		// With equal distances the later way point is taken.
		if (d <= best) {
			best = d;
			result = i;
		}
	}
	return result;
}

void map_findNearestToGob() {
	const int16 i = map_findNearestWayPoint(map_gobX, map_gobY);
	// When the search gives -1 the previous nearest point stays in use.
	if (i != -1)
		map_nearestWayPoint = i;
}

void map_findNearestToDest() {
	const int16 i = map_findNearestWayPoint(map_stepX, map_stepY);
	if (i != -1)
		map_nearestDest = i;
}

// Tells whether the goal can be reached by walking the way points from i0 to i1, leaving the chain
// as soon as a direct walk succeeds. Only a copy of the position moves. From 2 to 4 the walk goes
// to points 2, 3 and 4, trying the goal at the start and at each point.
bool map_checkLongPath(int16 x0, int16 y0, int16 x1, int16 y1, int16 i0, int16 i1) {
	if (!validPoint(i0) || !validPoint(i1))
		return false;
	int16 cx = x0, cy = y0, lx = x0, ly = y0;
	bool nextLink = true;
	// Each way point is reached in at most a walk across the grid.
	for (int guard = 0; guard < kMapWayPoints * (kMaxSteps + 2); guard++) {
		// The current link is finished; the next round tries the goal directly and otherwise takes
		// the next way point.
		if (cx == lx && cy == ly)
			nextLink = true;
		if (nextLink) {
			if (map_checkDirectPath(cx, cy, x1, y1) == 1)
				return true;
			nextLink = false;
			// The target is taken before i0 moves on, so during a walk i0 is already the point
			// after the target, or i1 itself on the last link.
			lx = map_wayPoints[i0].x;
			ly = map_wayPoints[i0].y;
			if (i0 > i1)
				i0--;
			else if (i0 < i1)
				i0++;
		}
		// The last way point is reached, so the direct walk from here settles the answer.
		if (i0 == i1 && cx == map_wayPoints[i0].x && cy == map_wayPoints[i0].y)
			return map_checkDirectPath(map_wayPoints[i0].x, map_wayPoints[i0].y, x1, y1) == 1;
		const int16 dir = map_getDirection(cx, cy, lx, ly);
		// A blocked link, or a way point off the grid in between, ends the attempt.
		if (dir == 0)
			return false;
		stepBy(dir, &cx, &cy);
	}
	return false;
}

// Shortens a walk by moving map_nearestWayPoint to the last point on the way to map_nearestDest
// that can be reached directly from (x, y). Going from 2 to 5, if 2, 3 and 5 are reachable, the
// result is 5. If none is, the value stays as it was.
int16 map_optimizePoints(int16 x, int16 y) {
	// Copies, because the loop changes map_nearestWayPoint while it still needs the original
	// range.
	const int16 from = map_nearestWayPoint, to = map_nearestDest;
	if (from < 0 || from >= kMapWayPoints || to < 0 || to >= kMapWayPoints)
		return map_nearestWayPoint;
	const int16 step = from < to ? 1 : -1;
	if (from != to) {
		for (int16 i = from;; i = (int16)(i + step)) {
			if (validPoint(i) && map_checkDirectPath(x, y, map_wayPoints[i].x, map_wayPoints[i].y) == 1)
				map_nearestWayPoint = i;
			if (i == to)
				break;
		}
	}
	return map_nearestWayPoint;
}

// Loads either the .avo file, which has the grid data in front, or the named file, which lacks it;
// the rest is read alike. The sections have no index, so each one must be read or skipped at its
// exact size to find the next.
void map_loadMapObjects(const char *name) {
	char avoName[sizeof(map_baseName) + 4];
	snprintf(avoName, sizeof(avoName), "%s.avo", map_baseName);
	int32 size = 0;
	byte *data = nullptr;
	const int16 handle = data_openData(avoName, 1);
	if (handle >= 0) {
		data_closeData(handle);
		map_fromAvo = 1;
		data = data_getData(avoName, &size);
		if (!data)
			error("map_loadMapObjects: %s cannot be read", avoName);
	} else {
		map_fromAvo = 0;
		data = data_getData(name, &size);
		if (!data)
			error("map_loadMapObjects: %s cannot be read", name);
	}
	// A buffer left by an earlier load goes first; from here on the global keeps track of this one
	// until the load is done.
	free(mapFileData);
	mapFileData = data;
	const char *fileName = map_fromAvo ? avoName : name;
	MapReader r(data, (uint32)size, fileName);
	if (map_fromAvo) {
		r.bytes(map_passMap, sizeof(map_passMap), "pass map");
		// One byte per cell in the file but 16 bits in memory, so this map cannot be copied in one
		// piece like the pass map.
		for (int y = 0; y < kMapHeight; y++)
			for (int x = 0; x < kMapWidth; x++)
				map_itemMap[y][x] = r.u8("item map");
		for (int i = 0; i < kMapWayPoints; i++) {
			map_wayPoints[i].x = (int16)r.word("way points");
			map_wayPoints[i].y = (int16)r.word("way points");
		}
		r.bytes(map_itemPositions, sizeof(map_itemPositions), "item positions");
	}

	r.skip(132, "header");
	for (int t = 0; t < 3; t++)
		r.skip(14 * (uint32)r.word("tables"), "tables");
	const uint16 soundCount = r.word("sound names");
	// Checked here because the count later indexes the names array and gob_soundData.
	if (soundCount > kGobSounds - 1)
		error("map_loadMapObjects: %s names %d sounds (at most %d)", fileName, soundCount, kGobSounds - 1);
	// The names are passed over now and read at the end, from this offset.
	const uint32 namesAt = r.offset();
	r.skip(14 * (uint32)soundCount + 28, "sound names");
	const uint16 goblinRecords = r.word("record counts");
	const uint16 objectRecords = r.word("record counts");
	const uint32 goblinsAt = r.offset();
	// The object records follow the goblin records directly: with 4 goblin records they start 32
	// bytes further on.
	const uint32 objectsAt = goblinsAt + 8 * (uint32)goblinRecords;
	r.skip(8 * ((uint32)goblinRecords + objectRecords), "records");

	const uint16 goblins = r.word("goblin count");
	if (goblins > kGobGoblins)
		error("map_loadMapObjects: %s creates %d goblins (at most %d)", fileName, goblins, kGobGoblins);
	readRecords(r, goblinsAt, goblinRecords, goblins, gob_goblins, true, fileName);
	gob_goblinCount = (int16)goblins;
	for (uint16 i = 0; i < goblins; i++) {
		Gob_ObjDesc *g = gob_goblins[i];
		// Goblins use their own state table to begin with; the table pointer is separate from the
		// owned one.
		g->stateTable = g->ownStateTable;
		g->stateCount = g->ownStateCount;
	}
	// State 39 of the first three goblins is made here and replaces what the file gave: animation
	// 0 with layer 98, 99 or 100.
	for (int16 i = 0; i < 3 && i < (int16)goblins; i++)
		setEntry0(gob_goblins[i], 39, newEntry(0, (int16)(98 + i)));
	if (goblins > 1)
		for (int16 s : {10, 11})
			if (gob_goblins[1]->ownStateTable[s][0])
				gob_goblins[1]->ownStateTable[s][0]->sndFrame = 13;
	if (goblins > 2)
		for (int16 s : {10, 11, 28, 29})
			if (gob_goblins[2]->ownStateTable[s][0])
				gob_goblins[2]->ownStateTable[s][0]->sndFrame = 13;
	// The states from 40 up exist only for goblin 3 and are not in the file. Each gets a single
	// entry of animation 9, with the layer counting from 0, so state 43 shows layer 3.
	if (goblins > 3)
		for (int16 s = 40; s < kGobStatesOfGoblin3; s++) {
			for (int e = 0; e < kGobEntries; e++) {
				free(gob_goblins[3]->ownStateTable[s][e]);
				gob_goblins[3]->ownStateTable[s][e] = nullptr;
			}
			gob_goblins[3]->ownStateTable[s][0] = newEntry(9, (int16)(s - 40));
		}

	const uint16 objects = r.word("object count");
	// The slot kGobCarriedObject is kept for the object built below, so objects from the file must
	// stay under it.
	if (objects > kGobCarriedObject)
		error("map_loadMapObjects: %s creates %d objects (at most %d)", fileName, objects, (int)kGobCarriedObject);
	readRecords(r, objectsAt, objectRecords, objects, gob_objects, false, fileName);
	gob_objCount = (int16)objects;
	for (uint16 i = 0; i < objects; i++) {
		gob_objects[i]->stateTable = gob_objects[i]->ownStateTable;
		gob_objects[i]->stateCount = gob_objects[i]->ownStateCount;
	}

	// The object showing the carried item.
	gob_freeObject(gob_objects[kGobCarriedObject]);
	Gob_ObjDesc *carried = gob_newObject(kGobStates);
	// The table and its entry are set up before gob_initObject gets the object, and type and loop
	// are set after it.
	carried->stateTable = carried->ownStateTable;
	carried->stateCount = carried->ownStateCount;
	carried->ownStateTable[0][0] = newEntry(9, 27);
	gob_objects[kGobCarriedObject] = carried;
	gob_initObject(carried, 1);
	carried->type = 1;
	carried->loop = 1;

	// These entries are only stepped over. Their size depends on the dword after the first 30
	// bytes: 120 bytes in all if it is nonzero, otherwise 90.
	const uint16 trailing = r.word("trailing table");
	for (uint16 i = 0; i < trailing; i++) {
		r.skip(30, "trailing table");
		r.skip(r.dword("trailing table") ? 86 : 56, "trailing table");
	}
	r.skip(50, "filler");

	// The item-to-object table.
	if (r.word("item table")) {
		r.skip(1456, "item table");
		const uint16 items = r.word("item table");
		if (items > kGobItems)
			error("map_loadMapObjects: %s gives objects of %d items (at most %d)", fileName, items, kGobItems);
		// An entry is 27 bytes, of which only the object number at byte 20 is kept. Items past the
		// count keep the number they had.
		for (uint16 i = 0; i < items; i++) {
			r.skip(20, "item table");
			gob_itemToObject[i] = (int16)r.word("item table");
			r.skip(5, "item table");
		}
	}

	// The sound names, 14 bytes each: a name of up to 9 characters and ".SND".
	char names[kGobSounds - 1][14];
	r.seek(namesAt);
	for (uint16 i = 0; i < soundCount; i++) {
		// One byte more than the field and zeroed, so the text is terminated even if all 14 bytes
		// are used.
		char raw[15] = {};
		r.bytes(raw, 14, "sound names");
		if (strlen(raw) > 9)
			error("map_loadMapObjects: %s: sound name \"%s\" is longer than 9 characters", fileName, raw);
		// Nine characters, the four of ".SND" and the final zero fill the 14 bytes exactly.
		snprintf(names[i], sizeof(names[i]), "%.9s.SND", raw);
	}
	// The names have been copied out, so the buffer can go before the sounds are loaded.
	free(data);
	mapFileData = nullptr;

	gob_soundData[14] = loadSoundIfThere("diamant1.snd");
	for (uint16 i = 0; i < soundCount; i++)
		gob_soundData[i] = loadSoundIfThere(names[i]);
}

// Puts the first three goblins on their starting cells and makes goblin 0 the current one. The
// goblins must already have been created by map_loadMapObjects.
void map_load() {
	if (!map_fromAvo)
		error("map_load: Loading .pas/.pos files is not supported!");
	for (int16 i = 0; i < 3; i++)
		if (!gob_goblins[i])
			error("map_load: goblin %d is missing", i);
	int16 layers[3];
	// All three goblins enter their state before the first is placed, since placing needs the
	// layer this returns.
	for (int16 i = 0; i < 3; i++)
		layers[i] = gob_enterNextState(gob_goblins[i]);
	for (int16 i = 0; i < 3; i++) {
		Gob_ObjDesc *g = gob_goblins[i];
		if (gob_placeOnCell(g, layers[i], gob_goblinPositions[i].x, gob_goblinPositions[i].y))
			g->order = (byte)(scen_toRedrawBottom / 24 + 3);
	}
	gob_currentGoblin = 0;
	// The destination is the goblin's own cell, so it starts with nowhere to go.
	gob_destX = gob_goblinPositions[0].x;
	gob_destY = gob_goblinPositions[0].y;
	gob_pathExistence = 0;
	gob_goblins[0]->autoAnimate = 0;
	gob_goblins[1]->autoAnimate = 1;
	gob_goblins[2]->autoAnimate = 1;
}

} // End of namespace Gob
