// The scripts' goblin commands (interpreter command 0xE5): fields of objects and goblins,
// items on the grid, goblin positions, loading, animating and drawing the scene, moves.
#include "gob/goblin.h"

#include "common/debug.h"
#include "gob/cdrom.h"
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/map.h"
#include "gob/parse.h"
#include "gob/scenery.h"
#include "gob/util.h"

#include <cstring>

namespace Gob {

namespace {

// Null comes back both for a slot out of range, which is warned about, and silently for a slot
// that is empty. Callers must therefore test the result even when the number is good.
Gob_ObjDesc *objectSlot(int16 slot, const char *what) {
	if (slot < 0 || slot >= kGobObjects) {
		warning("gob_interFunc: %s: %s %d outside 0 to %d", game_curTotFile, what, slot, kGobObjects - 1);
		return nullptr;
	}
	return gob_objects[slot];
}

// Callers that go on to index gob_goblinPositions pass 3 as the count, because the goblins' cells
// are handled here for goblins 0 to 2 only.
Gob_ObjDesc *goblinSlot(int16 slot, int16 count = kGobGoblins) {
	if (slot < 0 || slot >= count) {
		warning("gob_interFunc: %s: goblin %d outside 0 to %d", game_curTotFile, slot, count - 1);
		return nullptr;
	}
	return gob_goblins[slot];
}

bool onGrid(int16 x, int16 y) {
	if (map_onGrid(x, y))
		return true;
	warning("gob_interFunc: %s: cell (%d, %d) outside the %d x %d grid", game_curTotFile, x, y, kMapWidth,
	        kMapHeight);
	return false;
}

bool itemInRange(int16 item) {
	if (item >= 0 && item < kGobItems)
		return true;
	warning("gob_interFunc: %s: item %d outside 0 to %d", game_curTotFile, item, kGobItems - 1);
	return false;
}

// Used by commands whose parameters are variable numbers rather than values. The low 16 bits of
// the variable are taken as a signed number.
int16 cellValue(int16 index) { return (int16)VAR(index); }

// Fields are numbered as in commands 1 to 16. If the object is gob_destObject, the script variable
// that mirrors the field is updated too, or scripts would go on reading the old value. The
// variable gets the full value even where the field keeps a byte: -1 in field 5 stores 255 in
// order but -1 in variable 93.
void setField(Gob_ObjDesc *o, int16 field, int16 v) {
	int32 mirror = -1;
	switch (field) {
	case 1: o->state = v; mirror = 82; break;
	case 2: o->frame = v; mirror = 83; break;
	case 3: o->nextState = v; mirror = 85; break;
	case 4: o->queuedState = v; mirror = 84; break;
	case 5: o->order = (byte)v; mirror = 93; break;
	case 6: o->stateAtStart = v; mirror = 98; break;
	case 7: o->lookDir = v; mirror = 99; break;
	case 8:
		o->type = (byte)v;
		if (v == 0)
			o->toRedraw = 1;
		mirror = 95;
		break;
	case 9: o->noTick = (byte)v; mirror = 94; break;
	case 10: o->pickable = v; mirror = 102; break;
	case 12: o->x = v; mirror = 86; break;
	case 13: o->y = v; mirror = 87; break;
	case 14: o->autoAnimate = (byte)v; mirror = 92; break;
	case 15: o->idleTime = v; mirror = 103; break;
	case 16: o->maxTick = (byte)v; mirror = 96; break;
	default: break;
	}
	if (o == gob_destObject && mirror >= 0)
		WRITE_VAR(mirror, (uint32)(int32)v);
}

// Query numbers are not a fixed distance from the setter's field numbers: up to 30 they are the
// field plus 20, but from 33 they are the field plus 21. So x is set as field 12 and read as query
// 33. An unknown query gives 0.
int32 fieldValue(const Gob_ObjDesc *o, int16 query) {
	switch (query) {
	case 21: return o->state;
	case 22: return o->frame;
	case 23: return o->nextState;
	case 24: return o->queuedState;
	case 25: return o->order;
	case 26: return o->stateAtStart;
	case 27: return o->lookDir;
	case 28: return o->type;
	case 29: return o->noTick;
	case 30: return o->pickable;
	case 32: return gob_getLastFrame(o);
	case 33: return o->x;
	case 34: return o->y;
	case 35: return o->autoAnimate;
	case 36: return o->idleTime;
	case 37: return o->maxTick;
	default: return 0;
	}
}

// Commands 40 and 42: the item leaves every cell and occupies two by two cells.
void placeItem(int16 x, int16 y, int16 item) {
	if (!onGrid(x, y) || !itemInRange(item))
		return;
	// A cell holds two item ids, one in the low byte and one in the high byte. The old id is
	// cleared from the grid before the new cells are written, so the item is not found in its
	// former place.
	for (int cy = 0; cy < kMapHeight; cy++) {
		for (int cx = 0; cx < kMapWidth; cx++) {
			uint16 &c = map_itemMap[cy][cx];
			if ((c & 0xFF) == item)
				c &= 0xFF00;
			else if ((c >> 8) == item)
				c &= 0x00FF;
		}
	}
	// The block is the given cell, its right neighbour and the two cells above them. Cells off the
	// grid are left out, so an item in the top right corner gets a single cell.
	int cells[4][2];
	int count = 0;
	cells[count][0] = x, cells[count++][1] = y;
	if (x < kMapWidth - 1)
		cells[count][0] = x + 1, cells[count++][1] = y;
	if (y >= 1) {
		cells[count][0] = x, cells[count++][1] = y - 1;
		if (x < kMapWidth - 1)
			cells[count][0] = x + 1, cells[count++][1] = y - 1;
	}
	// One half is chosen for the whole block. The high bytes are used if they are free in each of
	// its cells; otherwise the id goes into the low bytes and replaces the ids there, while the
	// high ones stay.
	bool highFree = true;
	for (int i = 0; i < count; i++)
		if (map_itemMap[cells[i][1]][cells[i][0]] & 0xFF00)
			highFree = false;
	for (int i = 0; i < count; i++) {
		uint16 &c = map_itemMap[cells[i][1]][cells[i][0]];
		c = highFree ? (uint16)((c & 0x00FF) | (item << 8)) : (uint16)((c & 0xFF00) | item);
	}
	// Picks the cell from which a goblin reaches the item: two columns away first, left before
	// right, then one column away, right before left. Orient 4 goes with a place on the left and 0
	// with one on the right. With no walkable cell among them, the item's former position entry
	// stays.
	Map_ItemPos &pos = map_itemPositions[item];
	if (x > 1 && map_pass(x - 2, y) == 1)
		pos = {(int8)(x - 2), (int8)y, 4};
	else if (x < kMapWidth - 2 && map_pass(x + 2, y) == 1)
		pos = {(int8)(x + 2), (int8)y, 0};
	else if (x < kMapWidth - 1 && map_pass(x + 1, y) == 1)
		pos = {(int8)(x + 1), (int8)y, 0};
	else if (x >= 1 && map_pass(x - 1, y) == 1)
		pos = {(int8)(x - 1), (int8)y, 4};
}

void itemAt(int16 x, int16 y) {
	if (!onGrid(x, y))
		return;
	// The item in the high byte wins over the one in the low byte: 0x0305 gives 3, 0x0005 gives 5
	// and an empty cell gives 0.
	const uint16 c = map_itemMap[y][x];
	WRITE_VAR(59, (uint32)((c & 0xFF00) ? (c >> 8) : (c & 0xFF)));
}

void setItemPos(int16 item, int16 x, int16 y, int16 orient) {
	if (itemInRange(item))
		map_itemPositions[item] = {(int8)x, (int8)y, (int8)orient};
}

// Commands 50, 250 and 150 with a cell: the goblin rests on the cell.
void putGoblin(int16 goblin, int16 cx, int16 cy, int16 command) {
	Gob_ObjDesc *g = goblinSlot(goblin, 3);
	if (!g || !onGrid(cx, cy))
		return;
	gob_goblinPositions[goblin].x = (byte)cx;
	gob_goblinPositions[goblin].y = (byte)cy;
	if (command == 150)
		g->queuedState = 21;
	// The next state has to be set before it is entered, and the layer returned by that call is
	// the one gob_placeOnCell measures to stand the goblin on its cell. The coordinates are
	// therefore ready before they are copied to variables 64 and 65.
	g->nextState = 21;
	const int16 layer = gob_enterNextState(g);
	gob_placeOnCell(g, layer, cx, cy);
	g->frame = 0;
	g->state = 21;
	// Command 150 moves the walk's current cell and destination to this cell whichever goblin is
	// named. Commands 50 and 250 change the destination and the script variables only for the
	// controlled goblin.
	if (command == 150) {
		gob_destX = map_gobX = cx;
		gob_destY = map_gobY = cy;
		WRITE_VAR(64, (uint32)(int32)g->x);
		WRITE_VAR(65, (uint32)(int32)g->y);
		WRITE_VAR(61, 0);
		WRITE_VAR(60, 21);
		WRITE_VAR(63, 21);
		WRITE_VAR(62, (uint32)-1);
		// Zero lets gob_treatItem carry out goblin 0's item actions again; the other form of
		// command 150 sets the flag to 1 and holds them back.
		gob_positionsFromScript = 0;
	} else if (goblin == gob_currentGoblin) {
		WRITE_VAR(64, (uint32)(int32)g->x);
		WRITE_VAR(65, (uint32)(int32)g->y);
		WRITE_VAR(61, 0);
		WRITE_VAR(60, 18);
		gob_destX = cx;
		gob_destY = cy;
	}
}

// Enters the next state and takes its layer's start position.
void enterAtStart(Gob_ObjDesc *o) {
	// If the layer does not exist, the state is still entered but the object keeps its
	// coordinates.
	const int16 layer = gob_enterNextState(o);
	if (const Scen_AnimLayer *al = scen_animLayer(o->animation, layer)) {
		o->x = al->posX;
		o->y = al->posY;
	}
}

void loadScene(int16 cell) {
	char name[kResStrSize];
	// The parameter counts variables of four bytes, while the string is read at a byte offset:
	// variable 10 starts at byte 40.
	var_readStr(cell * 4, name);
	const bool extOpen = game_extHandle >= 0;
	// An open extension file is closed while the objects load and opened again by name afterwards.
	// The handle is set to -1 in between so that it never refers to the closed file.
	if (extOpen) {
		data_closeData(game_extHandle);
		game_extHandle = -1;
	}
	gob_loadObjects(name);
	if (extOpen)
		game_extHandle = data_openData(game_curExtFile, 1);
}

// Works in stages over repeated calls. Control first passes to goblin 0, then its running
// animation has to reach the last frame before state 10 starts, and at frame 10 of that state the
// carried object is laid down. A call that comes too early for a stage leaves it for a later one.
void returnToGoblin0() {
	Gob_ObjDesc *g0 = gob_goblins[0];
	if (!g0)
		return;
	if (gob_currentGoblin != 0) {
		if (Gob_ObjDesc *cur = goblinSlot(gob_currentGoblin, 3)) {
			cur->autoAnimate = 1;
			cur->nextState = 21;
			gob_enterNextState(cur);
		}
		gob_currentGoblin = 0;
		g0->autoAnimate = 0;
		g0->type = 0;
		g0->toRedraw = 1;
		// Destination, goal and next step all become the goblin's own cell, so nothing of the
		// other goblin's walk is carried over.
		gob_destX = gob_goalX = map_stepX = gob_goblinPositions[0].x;
		gob_destY = gob_goalY = map_stepY = gob_goblinPositions[0].y;
		WRITE_VAR(106, 0);
		gob_pathExistence = 0;
		gob_readyToAct = 0;
	}
	const bool carried = gob_itemObjInPocket >= 0 && gob_itemObjInPocket < kGobObjects;
	if (g0->state != 10) {
		if (carried && g0->frame == gob_getLastFrame(g0)) {
			// The goblin may be using another state table, in which number 10 need not be the same
			// state, so its own table is put back first.
			g0->stateTable = g0->ownStateTable;
			g0->stateCount = g0->ownStateCount;
			g0->nextState = 10;
			const int16 layer = gob_enterNextState(g0);
			gob_placeOnCell(g0, layer, gob_goblinPositions[0].x, gob_goblinPositions[0].y);
		}
		if (g0->state != 10)
			return;
	}
	if (carried && g0->frame == 10) {
		// Only the object is shown again and the pocket emptied. The item grid and
		// map_itemPositions are not written here, unlike in gob_placeItem.
		gob_placeAtFeet(gob_objects[gob_itemObjInPocket], g0->lookDir == 4);
		gob_itemObjInPocket = -1;
		gob_itemIdInPocket = -1;
		util_beep(50);
	}
}

} // End of anonymous namespace

void gob_interFunc() {
	const int16 cmd = inter_load16();
	const int16 paramCount = inter_load16();

	if ((cmd >= 1 && cmd <= 16 && cmd != 11) || (cmd >= 91 && cmd <= 106 && cmd != 101)) {
		// Parameters are read before the slot is checked, so a bad slot still leaves the
		// interpreter at the start of the next command.
		const int16 slot = inter_load16(), value = inter_load16();
		Gob_ObjDesc *o = cmd < 90 ? objectSlot(slot, "object") : goblinSlot(slot);
		// Goblin commands are the object commands plus 90: 103 sets field 13, the goblin's y.
		if (o)
			setField(o, (int16)(cmd < 90 ? cmd : cmd - 90), value);
		return;
	}
	if ((cmd >= 21 && cmd <= 37 && cmd != 31) || (cmd >= 111 && cmd <= 127 && cmd != 121)) {
		const int16 slot = inter_load16();
		Gob_ObjDesc *o = cmd < 90 ? objectSlot(slot, "object") : goblinSlot(slot);
		// For a bad or empty slot variable 59 keeps its previous value.
		if (o)
			WRITE_VAR(59, (uint32)fieldValue(o, (int16)(cmd < 90 ? cmd : cmd - 90)));
		return;
	}

	switch (cmd) {
	case 40: {
		const int16 x = inter_load16(), y = inter_load16(), item = inter_load16();
		placeItem(x, y, item);
		break;
	}
	case 42: {
		const int16 x = inter_load16(), y = inter_load16(), item = inter_load16();
		placeItem(cellValue(x), cellValue(y), cellValue(item));
		break;
	}
	case 41: {
		const int16 x = inter_load16(), y = inter_load16();
		itemAt(x, y);
		break;
	}
	case 43: {
		const int16 x = inter_load16(), y = inter_load16();
		itemAt(cellValue(x), cellValue(y));
		break;
	}
	case 44: {
		const int16 x = inter_load16(), y = inter_load16(), value = inter_load16();
		if (onGrid(x, y))
			map_passMap[y][x] = (int8)value;
		break;
	}
	case 50:
	case 250: {
		const int16 goblin = inter_load16(), x = inter_load16(), y = inter_load16();
		// Command 50 counts in units of two cells, so (5, 7) becomes cell (10, 14), while 250
		// takes cells as they are. Commands 52 and 53 halve in the same way when reading, rounding
		// down: 11 gives 5.
		putGoblin(goblin, cmd == 50 ? (int16)(2 * x) : x, cmd == 50 ? (int16)(2 * y) : y, cmd);
		break;
	}
	case 52:
	case 53:
	case 502:
	case 503: {
		const int16 goblin = inter_load16();
		if (goblin < 0 || goblin > 2) {
			// Called for its warning alone.
			goblinSlot(goblin, 3);
			break;
		}
		const int16 v = (cmd == 52 || cmd == 502) ? gob_goblinPositions[goblin].x : gob_goblinPositions[goblin].y;
		WRITE_VAR(59, (uint32)(int32)(cmd < 500 ? v / 2 : v));
		break;
	}
	case 150: {
		const int16 goblin = inter_load16(), a = inter_load16(), b = inter_load16();
		// A last parameter of 0 changes the meaning of the one before it from a column to a state,
		// so this command cannot put a goblin on row 0.
		if (b != 0) {
			putGoblin(goblin, a, b, 150);
			break;
		}
		Gob_ObjDesc *g = goblinSlot(goblin);
		if (!g)
			break;
		g->queuedState = a;
		g->nextState = a;
		enterAtStart(g);
		WRITE_VAR(64, (uint32)(int32)g->x);
		WRITE_VAR(65, (uint32)(int32)g->y);
		WRITE_VAR(61, 0);
		WRITE_VAR(60, (uint32)(int32)g->state);
		WRITE_VAR(63, (uint32)(int32)g->nextState);
		WRITE_VAR(62, (uint32)(int32)g->queuedState);
		WRITE_VAR(110, (uint32)(int32)gob_getLastFrame(g));
		gob_positionsFromScript = 1;
		break;
	}
	case 152: {
		const int16 object = inter_load16(), value = inter_load16();
		if (Gob_ObjDesc *o = objectSlot(object, "object"))
			o->loop = (byte)value;
		break;
	}
	case 200:
		gob_itemIdInPocket = inter_load16();
		break;
	case 201:
		gob_itemObjInPocket = inter_load16();
		break;
	case 202:
		WRITE_VAR(59, (uint32)(int32)gob_itemIdInPocket);
		break;
	case 203:
		WRITE_VAR(59, (uint32)(int32)gob_itemObjInPocket);
		break;
	case 204:
	case 605: {
		const int16 item = inter_load16(), x = inter_load16(), y = inter_load16(), orient = inter_load16();
		setItemPos(item, x, y, orient);
		break;
	}
	case 251: {
		const int16 goblin = inter_load16(), state = inter_load16();
		Gob_ObjDesc *g = goblinSlot(goblin);
		if (!g)
			break;
		g->nextState = state;
		enterAtStart(g);
		if (goblin == gob_currentGoblin) {
			WRITE_VAR(64, (uint32)(int32)g->x);
			WRITE_VAR(65, (uint32)(int32)g->y);
			WRITE_VAR(61, 0);
			WRITE_VAR(60, (uint32)(int32)g->state);
			WRITE_VAR(62, (uint32)(int32)g->queuedState);
		}
		break;
	}
	case 252: {
		const int16 object = inter_load16(), state = inter_load16();
		Gob_ObjDesc *o = objectSlot(object, "object");
		if (!o)
			break;
		o->nextState = state;
		enterAtStart(o);
		o->type = 0;
		o->toRedraw = 1;
		if (o == gob_destObject) {
			WRITE_VAR(86, (uint32)(int32)o->x);
			WRITE_VAR(87, (uint32)(int32)o->y);
			WRITE_VAR(82, (uint32)(int32)o->state);
			WRITE_VAR(85, (uint32)-1);
			WRITE_VAR(84, (uint32)-1);
			WRITE_VAR(83, 0);
		}
		break;
	}
	case 500: {
		Gob_ObjDesc *o = objectSlot(inter_load16(), "object");
		if (!o)
			break;
		o->idleTime--;
		// The countdown may go below zero while the animation runs; the restart waits for the last
		// frame so that the animation is not cut off. The new wait is 50 plus a random part.
		if (o->idleTime < 0 && o->frame == gob_getLastFrame(o)) {
			o->idleTime = (int16)(50 + util_getRandom(100));
			o->frame = 0;
			o->toRedraw = 1;
		}
		break;
	}
	case 600:
		gob_pathExistence = 0;
		break;
	case 601:
	case 602: {
		if (Gob_ObjDesc *g = goblinSlot(inter_load16()))
			g->visible = cmd == 601 ? 1 : 0;
		break;
	}
	case 603: {
		const int16 object = inter_load16(), goblin = inter_load16();
		const Gob_ObjDesc *o = objectSlot(object, "object"), *g = goblinSlot(goblin);
		if (o && g)
			WRITE_VAR(59, gob_objectsOverlap(o, g) ? 1 : 0);
		break;
	}
	case 604: {
		const int16 a = inter_load16(), b = inter_load16();
		const Gob_ObjDesc *ga = goblinSlot(a), *gb = goblinSlot(b);
		if (ga && gb)
			WRITE_VAR(59, gob_objectsOverlap(ga, gb) ? 1 : 0);
		break;
	}
	case 1000:
		loadScene(inter_load16());
		break;
	case 1001:
		gob_freeAll();
		break;
	case 1002:
		gob_animateObjects();
		break;
	case 1003:
		gob_drawObjects();
		if (cd_getTrackPos() == -1)
			cd_playBgMusic();
		break;
	case 1004:
		map_load();
		break;
	case 1005: {
		const int16 a = inter_load16(), b = inter_load16();
		// A nonzero low half in the second variable forces action 3; otherwise the first variable
		// supplies the action.
		const int16 action = (VAR(b) & 0xFFFF) ? 3 : cellValue(a);
		const int16 clicked = gob_moveGoblin(gob_currentGoblin, 1, action);
		// The result is 0 for no goblin or the goblin's index plus 1, which is the form
		// gob_switchGoblin expects.
		if (clicked)
			gob_switchGoblin(clicked);
		break;
	}
	case 1006:
		gob_switchGoblin(0);
		break;
	case 1008:
		gob_importVars();
		break;
	case 1009: {
		const int16 a = inter_load16(), b = inter_load16(), c = inter_load16();
		const int16 action = (VAR(c) & 0xFFFF) ? 3 : cellValue(a);
		WRITE_VAR(b, (uint32)(int32)gob_treatItem(action));
		break;
	}
	case 1010:
		// With a zero second argument no new click is taken, and the walk already under way moves
		// on by one frame.
		gob_moveGoblin(gob_currentGoblin, 0, 0);
		break;
	case 1011:
		gob_goesAtTarget = VAR(inter_load16()) != 0 ? 1 : 0;
		break;
	case 1015: {
		const int16 x = inter_load16(), y = inter_load16();
		if (Gob_ObjDesc *o = gob_objects[kGobCarriedObject]) {
			o->x = cellValue(x);
			o->y = cellValue(y);
		}
		break;
	}
	case 2005:
		returnToGoblin0();
		break;
	default:
		warning("gob_interFunc: Unknown command %d!", cmd);
		// Each parameter takes two bytes, so an unknown command with three of them skips six and
		// the script stays in step.
		inter_skip(2 * (uint16)paramCount);
		break;
	}
}

} // End of namespace Gob
