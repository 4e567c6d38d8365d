// The controlled goblin's walks: a click made into a destination on the grid, the direct
// or way-point path, the state chosen each step, the move at the step boundary, switching
// goblins, idling, and items taken from and put onto the map.
#include "gob/goblin.h"

#include "common/debug.h"
#include "gob/collision.h"
#include "gob/map.h"
#include "gob/parse.h"
#include "gob/scenery.h"
#include "gob/sound.h"
#include "gob/util.h"

#include <cstdlib>

namespace Gob {

// The cell where the goblin is to arrive and act. The goal below it is what the way-point path
// steers for, and map_stepX and map_stepY hold the cell being headed for at the moment.
int16 gob_destX, gob_destY;
int16 gob_goalX, gob_goalY;
// 0 is no path, 1 a direct walk towards the step cell and 3 a walk by way points, which turns into
// 1 for its last stretch.
byte gob_pathExistence;
int16 gob_action;
byte gob_readyToAct;
byte gob_goesAtTarget;
int16 gob_destItemId;
// Tells which byte of the grid cells held the aimed item. gob_pickItem and gob_swapItems change
// that half alone, so another item in the same cells survives.
byte gob_destItemIsHigh;
// A state that replaces the chosen one at the next step boundary; -1 means none.
int16 gob_forcedState = -1;
int16 gob_curLayer;
// 5 matches no goblin, so the first gob_moveGoblin call sees a change of goblin and loads the
// current cell.
int16 gob_lastGoblin = 5;
byte gob_idleCounter;
byte gob_positionsFromScript;

// Rows are the present facing and columns the wanted one, both halved from 0, 2, 4, 6. The
// diagonal holds the walking states, the rest the turns: facing 0 and wanting 4 gives row 0,
// column 2, state 23.
const int8 gob_rotationTable[4][4] = {{0, 22, 23, 24}, {13, 2, 12, 14}, {16, 15, 4, 17}, {27, 25, 26, 6}};

namespace {

const int16 kActStep = 0x7FFF; // the step that acts on the aimed item

bool carrying() { return gob_itemObjInPocket >= 0 && gob_itemObjInPocket < kGobObjects; }

// The object of an item id, null for none (100 or -1) or a bad id.
Gob_ObjDesc *objectOfItem(int16 itemId, int16 *slot = nullptr) {
	if (itemId < 0 || itemId >= kGobItems)
		return nullptr;
	// The slot is passed out before it is checked, so a caller can see an entry of 100 although
	// the result is null. For a bad item id the caller's slot variable stays untouched.
	const int16 o = gob_itemToObject[itemId];
	if (slot)
		*slot = o;
	if (o < 0 || o >= kGobObjects)
		return nullptr;
	return gob_objects[o];
}

bool validItem(int16 itemId, const char *caller) {
	if (itemId >= 0 && itemId < kGobItems)
		return true;
	warning("%s: %s: item %d outside 0 to %d", caller, game_curTotFile, itemId, kGobItems - 1);
	return false;
}

void readCell(int16 goblin) {
	map_gobX = gob_goblinPositions[goblin].x;
	map_gobY = gob_goblinPositions[goblin].y;
}

// Moves a goblin's grid cell by the step of a state (kept on the grid).
void moveByState(int16 goblin, int16 state) {
	// States 28 and 29 move goblin 1 alone. A state with no case here, such as a turn, leaves the
	// cell as it is.
	int dx = 0, dy = 0;
	switch (state) {
	case 0:
		dx = -1;
		break;
	case 1:
		dx = -1, dy = -1;
		break;
	case 2:
	case 8:
		dy = -1;
		break;
	case 3:
		dx = 1, dy = -1;
		break;
	case 4:
		dx = 1;
		break;
	case 5:
		dx = 1, dy = 1;
		break;
	case 6:
	case 9:
	case 38:
		dy = 1;
		break;
	case 7:
		dx = -1, dy = 1;
		break;
	case 28:
		if (goblin == 1)
			dy = -1;
		break;
	case 29:
		if (goblin == 1)
			dy = 1;
		break;
	default:
		break;
	}
	Gob_Pos &p = gob_goblinPositions[goblin];
	// Worked out as int because the stored cell is a byte: a step left from column 0 gives -1,
	// which the grid test rejects, and not 255.
	const int x = p.x + dx, y = p.y + dy;
	if (map_onGrid(x, y)) {
		p.x = (byte)x;
		p.y = (byte)y;
	}
}

// State numbers stand for walking, turning and facing only in the goblin's own table, so the code
// that reads them that way asks this first.
bool ownTable(const Gob_ObjDesc *g) { return g->stateTable == g->ownStateTable; }

// A goblin's depth order and cell are those of frame 0 of its layer placed on its cell.
void placeAfterStateChange(Gob_ObjDesc *g, int16 goblin) {
	gob_placeOnCell(g, gob_curLayer, map_gobX, map_gobY);
	// For goblins 1 and 2 the start of an acting state raises the flag that makes gob_treatItem
	// return the aimed item. Goblin 0 has its own route there through gob_handleItemAction.
	if ((g->state == 10 || g->state == 11) && goblin != 0)
		gob_goesAtTarget = 1;
}

void gob_checkGoblinClick(Gob_ObjDesc *g, int16 goblin, int16 *nextAct, int16 *clicked) {
	// A plain click on the lowest ten pixels of the goblin itself turns it round: facing 4 or 6
	// gives turn 16, otherwise 23. The frame jumps to the last one so that the present state does
	// not hold up the turn.
	if (inter_mouseX > g->left && inter_mouseX < g->right && inter_mouseY > g->bottom - 10 &&
	    inter_mouseY < g->bottom && gob_action == 0) {
		*nextAct = (g->lookDir & 4) ? 16 : 23;
		g->frame = gob_getLastFrame(g);
		gob_pathExistence = 0;
		return;
	}
	*clicked = gob_goblinUnderMouse(goblin);
	if (*clicked) {
		// A click on another goblin is a request to switch, so the path just planned to that spot
		// is dropped.
		gob_pathExistence = 0;
	} else if (gob_goblinPositions[goblin].x == gob_destX && gob_goblinPositions[goblin].y == gob_destY) {
		if (gob_action != 0)
			gob_readyToAct = 1;
		gob_pathExistence = 0;
	}
}

void gob_startMove(Gob_ObjDesc *g, int16 goblin, int16 cont, int16 action, int16 n, int16 *nextAct, int16 *clicked) {
	// A click is taken only while no item action is pending or playing, variable 59 is 0 and the
	// goblin's type is not 1. Otherwise the earlier walk simply goes on.
	if (cont && !gob_goesAtTarget && !gob_readyToAct && VAR(59) == 0 && g->type != 1 && g->state != 10 &&
	    g->state != 11) {
		// One frame short of the end, so that the increment in advanceMove reaches n and the state
		// ends in this same call.
		if (g->state >= 40)
			g->frame = (int16)(n - 1);
		gob_action = action;
		gob_forcedState = -1;
		int16 px = inter_mouseX, py = inter_mouseY;
		if (action == 3) {
			px += 6;
			py += 7;
		} else if (action == 4) {
			px += 7;
			py += 12;
		}
		// The order matters. The clicked cell is settled first, gob_setDropPoint then fills
		// position 0, and gob_targetItem reads that entry when the cell holds no item. The path
		// comes last because the target may have moved the destination.
		gob_destFromClick(px, py);
		gob_adjustDest(px, py);
		gob_adjustTarget();
		map_stepX = gob_goalX = gob_destX;
		map_stepY = gob_goalY = gob_destY;
		gob_setDropPoint(g);
		gob_targetItem();
		gob_initiatePath();
		gob_checkGoblinClick(g, goblin, nextAct, clicked);
		return;
	}
	// Permission to act lapses if the goblin no longer stands on the destination cell.
	if (gob_readyToAct == 1 &&
	    (gob_goblinPositions[goblin].x != gob_destX || gob_goblinPositions[goblin].y != gob_destY))
		gob_readyToAct = 0;
	if (g->type == 1)
		*clicked = gob_goblinUnderMouse(goblin);
}

// The next state of a step; false for a stop or no choice.
void gob_chooseStep(Gob_ObjDesc *g, int16 goblin, int16 nextAct) {
	// Starts from the turn requested by a click, if there was one; an active path replaces it with
	// a direction, and a pending item action replaces both.
	int16 d = nextAct;
	if (gob_pathExistence == 1) {
		readCell(goblin);
		if (map_gobX == gob_destX && map_gobY == gob_destY && gob_action != 0) {
			gob_readyToAct = 1;
			gob_pathExistence = 0;
		}
		d = map_getDirection(map_gobX, map_gobY, map_stepX, map_stepY);
		if (d == 0)
			gob_pathExistence = 0;
	} else if (gob_pathExistence == 3) {
		readCell(goblin);
		auto direct = [] {
			gob_pathExistence = 1;
			map_stepX = gob_destX;
			map_stepY = gob_destY;
		};
		// Once the goal is reached or can be walked to directly, way points are no longer needed.
		// A new way point is looked up only on arrival at the present step cell.
		if (map_gobX == gob_goalX && map_gobY == gob_goalY) {
			direct();
		} else if (map_checkDirectPath(map_gobX, map_gobY, gob_goalX, gob_goalY) == 1) {
			map_stepX = gob_goalX;
			map_stepY = gob_goalY;
		} else if (map_gobX == map_stepX && map_gobY == map_stepY) {
			auto toPoint = [] {
				if (map_nearestWayPoint >= 0 && map_nearestWayPoint < kMapWayPoints) {
					map_stepX = map_wayPoints[map_nearestWayPoint].x;
					map_stepY = map_wayPoints[map_nearestWayPoint].y;
				}
			};
			// The index moves towards the destination's way point one at a time. With 5 here and 2
			// there, and map_optimizePoints answering 5, the goblin heads for point 5 and the
			// index becomes 4, ready for the next arrival.
			if (map_nearestDest < map_nearestWayPoint) {
				map_nearestWayPoint = map_optimizePoints(map_gobX, map_gobY);
				toPoint();
				if (map_nearestWayPoint > map_nearestDest)
					map_nearestWayPoint--;
			} else if (map_nearestDest > map_nearestWayPoint) {
				map_nearestWayPoint = map_optimizePoints(map_gobX, map_gobY);
				toPoint();
				if (map_nearestWayPoint < map_nearestDest)
					map_nearestWayPoint++;
			} else if (map_checkDirectPath(map_gobX, map_gobY, gob_goalX, gob_goalY) != 1 &&
			           map_pass(gob_destX, gob_destY) != 0) {
				toPoint();
			} else {
				direct();
			}
		}
		d = map_getDirection(map_gobX, map_gobY, map_stepX, map_stepY);
	}
	if (gob_readyToAct == 1 && (gob_action == 3 || gob_action == 4))
		d = kActStep;

	const int16 a = g->lookDir;
	const int16 x = map_gobX, y = map_gobY;
	const int8 here = map_pass(x, y);
	auto stopAt = [&](int tx, int ty) {
		// Cells of value 6 are for goblin 1. The others end their path in front of one and keep
		// the next state they had.
		if (map_pass(tx, ty) == 6 && goblin != 1) {
			gob_pathExistence = 0;
			return true;
		}
		return false;
	};
	switch (d) {
	case kDirLeft:
		g->nextState = gob_rotateState(a, 0);
		break;
	case kDirRight:
		g->nextState = gob_rotateState(a, 4);
		break;
	case kDirUp:
		if (stopAt(x, y - 1))
			break;
		g->nextState = here == 3 ? 8 : (here == 6 && goblin == 1) ? 28 : gob_rotateState(a, 2);
		break;
	case kDirDown:
		if (stopAt(x, y + 1))
			break;
		g->nextState = here == 3 ? 9 : (here == 6 && goblin == 1) ? 29 : gob_rotateState(a, 6);
		break;
	case kDirUpLeft:
		if (!stopAt(x - 1, y - 1))
			g->nextState = a == 0 ? 1 : gob_rotateState(a, 0);
		// Diagonal steps exist for facings 0 and 4 only, so a goblin facing another way turns
		// sideways first: up-left while facing 2 gives turn 13, and state 1 follows once it faces
		// 0.
		break;
	case kDirUpRight:
		if (!stopAt(x + 1, y - 1))
			g->nextState = a == 4 ? 3 : gob_rotateState(a, 4);
		break;
	case kDirDownLeft:
		if (!stopAt(x - 1, y + 1))
			g->nextState = a == 0 ? 7 : gob_rotateState(a, 0);
		break;
	case kDirDownRight:
		if (!stopAt(x + 1, y + 1))
			g->nextState = a == 4 ? 5 : gob_rotateState(a, 4);
		break;
	case 16:
	case 23:
		g->nextState = d;
		break;
	case kActStep: {
		// With empty hands goblin 0 lets action 3 drop, and action 4 on nothing or on an object
		// that cannot be picked up queues state 104 instead of the acting state.
		if (goblin == 0 && !carrying()) {
			if (gob_action == 3) {
				gob_readyToAct = 0;
				break;
			}
			const Gob_ObjDesc *obj = objectOfItem(gob_destItemId);
			if (gob_action == 4 && (gob_destItemId == 0 || (obj && !obj->pickable))) {
				g->queuedState = 104;
				gob_readyToAct = 0;
				break;
			}
		}
		if (gob_destItemId < 0 || gob_destItemId >= kGobItems)
			break;
		const int8 orient = map_itemPositions[gob_destItemId].orient;
		// The item's orient decides the side: -4 and 0 act to the left with state 10, -1 and 4 to
		// the right with state 11. The negative pair comes from gob_setDropPoint.
		if (orient == -4 || orient == 0) {
			g->nextState = 10;
			g->lookDir = 0;
		} else if (orient == -1 || orient == 4) {
			g->nextState = 11;
			g->lookDir = 4;
		}
		break;
	}
	default:
		// Standing still: 20 on a climbing cell, otherwise 19 or 18 according to the facing.
		if (here == 3 || (goblin == 1 && here == 6))
			g->nextState = 20;
		else
			g->nextState = (a == 0 || a == 6) ? 19 : 18;
		break;
	}
}

void takeForcedState(Gob_ObjDesc *g) {
	if (gob_forcedState != -1) {
		g->nextState = gob_forcedState;
		gob_forcedState = -1;
	}
}

void advanceMove(Gob_ObjDesc *g, int16 goblin, int16 nextAct, int16 n) {
	gob_chooseStep(g, goblin, nextAct);
	g->frame++;
	if (g->frame == 1)
		g->stateAtStart = g->state;
	// A turn takes the facing it ends in, which is its column in gob_rotationTable: 13, 16 and 27
	// all end at 0. While an item is being acted on, the facing set by gob_chooseStep is kept.
	if (!gob_goesAtTarget && ownTable(g)) {
		switch (g->state) {
		case 0: case 1: case 7: case 13: case 16: case 27:
			g->lookDir = 0;
			break;
		case 2: case 8: case 15: case 22: case 25:
			g->lookDir = 2;
			break;
		case 3: case 4: case 5: case 12: case 23: case 26:
			g->lookDir = 4;
			break;
		case 6: case 9: case 14: case 17: case 24:
			g->lookDir = 6;
			break;
		case 28:
			if (goblin == 1)
				g->lookDir = 2;
			break;
		case 29:
			if (goblin == 1)
				g->lookDir = 6;
			break;
		default:
			break;
		}
	}
	if (g->state < 10 && ownTable(g) && (g->frame == 3 || g->frame == 6))
		snd_speakerOn((int16)(50 + 10 * util_getRandom(3)), 5);
	if (goblin == 0 && (g->state == 10 || g->state == 11) && ownTable(g) && g->frame == 9) {
		snd_stopSound(0);
		if (gob_soundData[14])
			snd_playSample(gob_soundData[14], 1, carrying() ? 9000 : 5000);
	}
	// Every 121st step gives all three goblins a chance of an idle animation.
	if (++gob_idleCounter >= 121) {
		gob_idleCounter = 0;
		for (int16 i = 0; i < 3; i++)
			gob_idleAnimation(i);
	}

	// A queued state waits for the end of the present animation, frame n, and is used only if it
	// differs from the state now playing. In all other cases the walk's own step boundaries apply.
	if (g->queuedState == -1 || g->frame != n || g->queuedState == g->state) {
		const bool walking = g->state < 10 || (goblin == 1 && (g->state == 28 || g->state == 29));
		// Walking states cross a cell boundary at frame 3 as well as at frame n, so direction can
		// change in the middle of an animation.
		if (g->frame == 3 && ownTable(g) && walking) {
			takeForcedState(g);
			// The cell is read before moveByState changes it. map_gobX and map_gobY are thus the
			// cell the step leaves, and placeAfterStateChange puts the new animation there to walk
			// out of it.
			readCell(goblin);
			const bool changed = g->state != g->nextState;
			if (changed)
				gob_curLayer = gob_enterNextState(g);
			moveByState(goblin, g->state);
			if (changed)
				placeAfterStateChange(g, goblin);
		}
		if (g->frame == n) {
			takeForcedState(g);
			readCell(goblin);
			gob_curLayer = gob_enterNextState(g);
			if (ownTable(g))
				moveByState(goblin, g->state);
			placeAfterStateChange(g, goblin);
		}
		return;
	}
	const Gob_StateDesc *old = gob_stateEntry(g, g->state, 0);
	// Saved before the new state is entered, since that may replace the animation. The finished
	// layer's displacement is added afterwards, so the goblin goes on from where the old animation
	// left it.
	const int16 oldAnimation = g->animation, oldLayer = old ? old->layer : -1;
	g->nextState = g->queuedState;
	g->queuedState = -1;
	gob_curLayer = gob_enterNextState(g);
	if (const Scen_AnimLayer *al = scen_animLayer(oldAnimation, oldLayer)) {
		g->x = (int16)(g->x + al->animDeltaX);
		g->y = (int16)(g->y + al->animDeltaY);
	}
}

} // End of anonymous namespace

int16 gob_rotateState(int16 from, int16 to) {
	const int a = from / 2, b = to / 2;
	// The sign has to be tested on the arguments themselves, as -1 / 2 is 0 and would pass as a
	// valid row.
	if (from < 0 || to < 0 || a > 3 || b > 3) {
		warning("gob_rotateState: %s: facing %d or %d outside 0 to 6", game_curTotFile, from, to);
		return gob_rotationTable[0][b >= 0 && b <= 3 ? b : 0];
	}
	return gob_rotationTable[a][b];
}

bool gob_placeOnCell(Gob_ObjDesc *obj, int16 layer, int16 cellX, int16 cellY) {
	// The empty mark is set before measuring; if it is still there afterwards, the layer gave no
	// box and the object keeps its coordinates.
	scen_toRedrawLeft = kBoxEmpty;
	scen_updateAnim(layer, 0, obj->animation, 0, obj->x, obj->y, 0);
	if (scen_toRedrawLeft == kBoxEmpty)
		return false;
	// Puts the bottom of frame 0 at the lower edge of a cell 6 pixels high and its left side at
	// the cell's start, 12 pixels per column. With animation top 20, box bottom 50 and row 10 the
	// result is 20 - 50 + 66 = 36.
	obj->y = (int16)(scen_animTop - scen_toRedrawBottom + cellY * 6 + 6);
	obj->x = (int16)(cellX * 12 - (scen_toRedrawLeft - scen_animLeft));
	return true;
}

void gob_placeAtFeet(Gob_ObjDesc *obj, bool faceRight) {
	Gob_ObjDesc *g0 = gob_goblins[0];
	if (!obj || !g0)
		return;
	obj->type = 0;
	obj->toRedraw = 1;
	obj->frame = 0;
	obj->order = g0->order;
	const Gob_StateDesc *d = gob_stateEntry(obj, obj->state, 0);
	if (!d)
		return;
	obj->animation = d->animation;
	scen_toRedrawLeft = kBoxEmpty;
	scen_updateAnim(d->layer, 0, obj->animation, 0, obj->x, obj->y, 0);
	if (scen_toRedrawLeft == kBoxEmpty)
		return;
	const int16 gx = gob_goblinPositions[0].x, gy = gob_goblinPositions[0].y;
	// The object is shifted by the distance from its measured box to the goblin's cell: its bottom
	// goes to the cell's last pixel row and its middle to the cell's left edge, or 14 pixels
	// further right. In cell (10, 20) that is row 125 and column 120 or 134.
	obj->y = (int16)(obj->y + gy * 6 - scen_toRedrawBottom + 5);
	obj->x = (int16)(obj->x + gx * 12 - (scen_toRedrawLeft + scen_toRedrawRight) / 2 + (faceRight ? 14 : 0));
}

void gob_destFromClick(int16 px, int16 py) {
	if (gob_action != 3 && gob_action != 4) {
		gob_destX = (int16)(px / 12);
		gob_destY = (int16)(py / 6);
		return;
	}
	bool hit = false;
	for (int i = 0; i < kGobObjects && !hit; i++) {
		const Gob_ObjDesc *o = gob_objects[i];
		// Objects whose type is not 0 cannot be clicked. Where boxes overlap, the lowest slot
		// wins.
		if (!o || o->type != 0 || px < o->left || px > o->right || py < o->top || py > o->bottom)
			continue;
		hit = true;
		// On a narrow or low object the click is moved to the middle, so that its edge does not
		// select a neighbouring cell; from 40 pixels up the exact point counts.
		if (o->right - o->left < 40)
			px = (int16)((o->left + o->right) / 2);
		if (o->bottom - o->top < 40)
			py = (int16)((o->top + o->bottom) / 2);
	}
	gob_destX = (int16)(px / 12);
	gob_destY = (int16)(py / 6);
	if (!hit || map_items(gob_destX, gob_destY) != 0)
		return;
	// The object's picture can cover cells without its item id, so the neighbours are searched,
	// starting with the one below.
	static const int8 kAround[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
	for (const auto &d : kAround) {
		const int x = gob_destX + d[0], y = gob_destY + d[1];
		if (map_onGrid(x, y) && map_items(x, y) != 0) {
			gob_destX = (int16)x;
			gob_destY = (int16)y;
			return;
		}
	}
}

void gob_adjustDest(int16 px, int16 py) {
	const int16 x = gob_destX, y = gob_destY;
	// A walkable cell needs no change, and for an item action neither does a cell that holds an
	// item.
	if (map_pass(x, y) != 0 || (gob_action != 0 && map_items(x, y) != 0))
		return;
	// The added term keeps the remainder positive for a point left of or above the screen: -1
	// gives 11 and not -1.
	const int mx = ((px % 12) + 12) % 12, my = ((py % 6) + 6) % 6;
	int best = 0x7FFF;
	int16 bestX = x, bestY = y;
	const int dirs[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
	for (int k = 0; k < 4; k++) {
		for (int i = 1;; i++) {
			const int cx = x + dirs[k][0] * i, cy = y + dirs[k][1] * i;
			if (!map_onGrid(cx, cy))
				break;
			if (map_pass(cx, cy) == 0)
				continue;
			// Pixels from the click to the near edge of the cell found. With mx 3, my 2 and i 1
			// that is 4 left, 9 right, 4 down and 8 up; the strict comparison leaves a tie to the
			// direction tried first, here left.
			const int dist = k == 0 ? mx + 12 * i - 11 : k == 1 ? 12 * i - mx : k == 2 ? 6 * i - my : my + 6 * i;
			if (dist < best) {
				best = dist;
				bestX = (int16)cx;
				bestY = (int16)cy;
			}
			break;
		}
	}
	gob_destX = bestX;
	gob_destY = bestY;
}

void gob_adjustTarget() {
	if (gob_action != 4 || map_items(gob_destX, gob_destY) != 0)
		return;
	// The cell above is tried first, then the right one, then the one between them.
	const int cand[3][2] = {{0, -1}, {1, 0}, {1, -1}};
	for (const auto &c : cand) {
		const int x = gob_destX + c[0], y = gob_destY + c[1];
		if (map_onGrid(x, y) && map_items(x, y) != 0) {
			gob_destX = (int16)x;
			gob_destY = (int16)y;
			return;
		}
	}
}

void gob_setDropPoint(Gob_ObjDesc *goblin) {
	// An empty walkable cell becomes the position of item 0, which stands for a spot without an
	// item. The orient keeps the side: facing 0 gives -4, any other facing -1.
	if (map_items(gob_destX, gob_destY) != 0 || map_pass(gob_destX, gob_destY) != 1)
		return;
	map_itemPositions[0].x = (int8)gob_destX;
	map_itemPositions[0].y = (int8)gob_destY;
	map_itemPositions[0].orient = (int8)(goblin->lookDir == 0 ? -4 : -1);
}

void gob_targetItem() {
	if (gob_action != 3 && gob_action != 4)
		return;
	const uint16 cell = map_items(gob_destX, gob_destY);
	const int16 hi = (int16)(cell >> 8), lo = (int16)(cell & 0xFF);
	const Gob_ObjDesc *hiObj = objectOfItem(hi);
	// Action 4 prefers a high item that can be picked up. After that the high byte counts if the
	// low one is empty, or for goblin 2 with action 3; otherwise the low item is meant.
	if (gob_action == 4 && hi != 0 && hiObj && hiObj->pickable) {
		gob_destItemId = hi;
		gob_destItemIsHigh = 1;
	} else if (lo == 0) {
		gob_destItemId = hi;
		gob_destItemIsHigh = 1;
	} else if (gob_action == 3 && gob_currentGoblin == 2 && hi != 0) {
		gob_destItemId = hi;
		gob_destItemIsHigh = 1;
	} else {
		gob_destItemId = lo;
		gob_destItemIsHigh = 0;
	}
	// A grid byte can hold up to 255, which may exceed the item tables, so the id is checked
	// before it is used as an index.
	if (!validItem(gob_destItemId, "gob_targetItem")) {
		gob_destItemId = 0;
		return;
	}
	const Map_ItemPos &pos = map_itemPositions[gob_destItemId];
	map_stepY = pos.y;
	if (gob_action == 3 || gob_destItemId == 0) {
		gob_destX = gob_goalX = map_stepX = pos.x;
	} else {
		// Tells whether a neighbouring cell belongs to the same item. For action 4 the target
		// moves to the item's side facing the goblin's place, then one row down if the item
		// reaches there.
		auto same = [&](int x, int y) {
			const uint16 c = map_items(x, y);
			return hi == 0 ? c == cell : (c >> 8) == hi;
		};
		if (pos.orient == 4 && same(gob_destX - 1, map_stepY)) {
			gob_destX--;
			gob_goalX = map_stepX = gob_destX;
		} else if (pos.orient == 0 && same(gob_destX + 1, map_stepY)) {
			gob_destX++;
			gob_goalX = map_stepX = gob_destX;
		}
		if (same(gob_destX, map_stepY + 1))
			map_stepY++;
	}
	gob_goalY = gob_destY = map_stepY;

	// An object that can be picked up is located by its drawn box, which overrides the stored
	// position if the cell found is walkable. A bottom of 100 gives row 16 - 1 = 15; a middle of
	// 135 gives column 11, less 1 because 135 % 12 is 3, and plus 1 again for orient 0 or -1.
	Gob_ObjDesc *obj = objectOfItem(gob_destItemId);
	if (gob_action != 4 || gob_destItemId == 0 || !obj || !obj->pickable)
		return;
	const Gob_StateDesc *d = gob_stateEntry(obj, obj->state, 0);
	if (!d)
		return;
	scen_toRedrawLeft = kBoxEmpty;
	scen_updateAnim(d->layer, 0, obj->animation, 0, obj->x, obj->y, 0);
	if (scen_toRedrawLeft == kBoxEmpty)
		return;
	int16 ty = (int16)(scen_toRedrawBottom / 6);
	if (ty > 0)
		ty--;
	const int16 c = (int16)((scen_toRedrawLeft + scen_toRedrawRight) / 2);
	int16 tx = (int16)(c / 12);
	if (tx > 0 && c % 12 < 6)
		tx--;
	if (pos.orient == 0 || pos.orient == -1)
		tx++;
	if (map_pass(tx, ty) == 1) {
		gob_destX = gob_goalX = map_stepX = tx;
		gob_destY = gob_goalY = map_stepY = ty;
	}
}

void gob_initiatePath() {
	map_findNearestToDest();
	map_findNearestToGob();
	map_nearestWayPoint = map_optimizePoints(map_gobX, map_gobY);
	// The answer itself becomes the path kind. Only 3 needs way points, and it is kept only if
	// map_checkLongPath can link the two nearest ones; otherwise the goblin stays where it is.
	gob_pathExistence = (byte)map_checkDirectPath(map_gobX, map_gobY, gob_destX, gob_destY);
	if (gob_pathExistence != 3)
		return;
	if (map_checkLongPath(map_gobX, map_gobY, gob_destX, gob_destY, map_nearestWayPoint, map_nearestDest)) {
		map_stepX = map_wayPoints[map_nearestWayPoint].x;
		map_stepY = map_wayPoints[map_nearestWayPoint].y;
	} else {
		gob_pathExistence = 0;
	}
}

void gob_ladderStates(int16 goblin) {
	if (goblin != 1 || !gob_goblins[1])
		return;
	const Gob_ObjDesc *g = gob_goblins[1];
	const int x = map_gobX, y = map_gobY;
	const int8 here = map_pass(x, y), above = map_pass(x, y - 1), below = map_pass(x, y + 1);
	// This is still the next state left by the previous call, as gob_chooseStep runs later. The
	// forced state then keeps goblin 1 climbing while the following cell continues the climb.
	const int16 next = g->nextState, look = g->lookDir;
	// Facing 0 or 4 allows both directions, and up is tried first. Facing 2 allows up alone and
	// facing 6 down alone.
	const bool up = look == 4 || look == 0 || look == 2, down = look == 4 || look == 0 || look == 6;
	if (next == 28 && above == 6)
		gob_forcedState = 28;
	if (next == 29 && below == 6)
		gob_forcedState = 29;
	if ((next == 20 || next == 28 || next == 29) && here == 6) {
		if (up && above == 6)
			gob_forcedState = 28;
		else if (down && below == 6)
			gob_forcedState = 29;
	}
	if (next == 8 && above == 3)
		gob_forcedState = 8;
	if (next == 9 && below == 3)
		gob_forcedState = 9;
	if (next == 20 && here == 3) {
		if (up && above == 3)
			gob_forcedState = 8;
		else if (down && below == 3)
			gob_forcedState = 9;
	}
}

int16 gob_moveGoblin(int16 goblin, int16 cont, int16 action) {
	if (goblin < 0 || goblin > 2 || !gob_goblins[goblin]) {
		warning("gob_moveGoblin: %s: goblin %d does not exist", game_curTotFile, goblin);
		return 0;
	}
	Gob_ObjDesc *g = gob_goblins[goblin];
	const Gob_StateDesc *d0 = gob_stateEntry(g, g->state, 0);
	const int16 n = gob_layerFrames(g->animation, d0 ? d0->layer : -1);
	if (VAR(59) == 0 && g->state != 30 && g->state != 31)
		g->order = (byte)(g->bottom / 24 + 3);
	if (gob_currentGoblin != gob_lastGoblin) {
		if (gob_currentGoblin >= 0 && gob_currentGoblin < 3)
			readCell(gob_currentGoblin);
		gob_lastGoblin = gob_currentGoblin;
	}
	if (const Gob_StateDesc *d = gob_stateEntry(g, g->state, g->stateEntry)) {
		g->animation = d->animation;
		gob_curLayer = d->layer;
	}
	int16 nextAct = 0, clicked = 0;
	// The click is handled first because it clears the forced state, which gob_ladderStates may
	// then set again for advanceMove to use.
	gob_startMove(g, goblin, cont, action, n, &nextAct, &clicked);
	gob_ladderStates(goblin);
	advanceMove(g, goblin, nextAct, n);
	return clicked;
}

void gob_idleAnimation(int16 i) {
	Gob_ObjDesc *g = i >= 0 && i < 3 ? gob_goblins[i] : nullptr;
	if (!g)
		return;
	g->noTick = 0;
	g->toRedraw = 1;
	const int16 r = util_getRandom(7);
	// A goblin that is not controlled usually comes this way, and the queued state depends on its
	// index: a draw of 0 gives 86, 87 or 88. The controlled goblin, or another on a draw of 0,
	// gets state 104 plus its index, if it has finished a standing state.
	if (i != gob_currentGoblin && util_getRandom(3) != 0) {
		if (g->state == 21) {
			switch (r) {
			case 0:
				g->queuedState = (int16)(i + 86);
				break;
			case 1:
				g->queuedState = (int16)(i + 80);
				break;
			case 2:
				g->queuedState = (int16)(i + 89);
				break;
			case 3:
				g->queuedState = (int16)(i + 104);
				break;
			case 4:
			case 5:
				g->queuedState = (int16)(i + 92);
				break;
			default:
				break;
			}
		}
		g->nextState = 21;
		return;
	}
	const Gob_StateDesc *d = gob_stateEntry(g, g->state, 0);
	if (g->state >= 18 && g->state <= 21 && VAR(59) == 0 && d && g->frame == gob_layerFrames(g->animation, d->layer))
		g->queuedState = (int16)(i + 104);
}

void gob_switchGoblin(int16 index) {
	debug(4, "gob_switchGoblin");
	if (VAR(59) != 0)
		return;
	const int16 cur = gob_currentGoblin;
	if (cur < 0 || cur > 2 || !gob_goblins[0] || !gob_goblins[1] || !gob_goblins[2])
		return;
	Gob_ObjDesc *old = gob_goblins[cur];
	// Below state 40 the switch waits for frame 0, so a step is not broken off halfway; higher
	// states may be interrupted.
	if (old->state < 40 && old->frame != 0)
		return;
	if (index < 0 || index > 3 || (index != 0 && gob_goblins[index - 1]->type != 0))
		return;
	// A goblin on a climbing cell, 3 or 6, keeps control.
	const int8 here = map_pass(gob_goblinPositions[cur].x, gob_goblinPositions[cur].y);
	if (here == 3 || here == 6)
		return;
	if (gob_goblins[(cur + 1) % 3]->type != 0 && gob_goblins[(cur + 2) % 3]->type != 0)
		return;
	gob_goblinPositions[cur].x = (byte)map_gobX;
	gob_goblinPositions[cur].y = (byte)map_gobY;
	old->autoAnimate = 1;
	old->nextState = 21;
	gob_enterNextState(old);
	// Index 0 takes the next goblin in the ring, 2 being followed by 0, and passes over one whose
	// type is not 0. The test above ensures that one of the two others qualifies. Indexes 1 to 3
	// name goblins 0 to 2.
	int16 next = index == 0 ? (int16)((cur + 1) % 3) : (int16)(index - 1);
	if (index == 0 && gob_goblins[next]->type != 0)
		next = (int16)((next + 1) % 3);
	gob_currentGoblin = next;
	Gob_ObjDesc *g = gob_goblins[next];
	g->autoAnimate = 0;
	g->nextState = g->lookDir == 4 ? 18 : 19;
	gob_enterNextState(g);
	g->toRedraw = 1;
	gob_destX = gob_goalX = map_gobX = map_stepX = gob_goblinPositions[next].x;
	gob_destY = gob_goalY = map_gobY = map_stepY = gob_goblinPositions[next].y;
	WRITE_VAR(106, (uint32)(int32)next);
	gob_pathExistence = 0;
	gob_readyToAct = 0;
}

void gob_pickItem(int16 object, int16 itemId) {
	Gob_ObjDesc *obj = object >= 0 && object < kGobObjects ? gob_objects[object] : nullptr;
	if (!obj || !obj->pickable || !validItem(itemId, "gob_pickItem"))
		return;
	// Type 3 also takes the object out of gob_destFromClick, which accepts type 0 only, so a
	// carried object is not clicked.
	obj->type = 3;
	gob_itemObjInPocket = object;
	gob_itemIdInPocket = itemId;
	for (int y = 0; y < kMapHeight; y++) {
		for (int x = 0; x < kMapWidth; x++) {
			uint16 &c = map_itemMap[y][x];
			if (gob_destItemIsHigh) {
				if ((c >> 8) == itemId)
					c &= 0x00FF;
			} else if ((c & 0xFF) == itemId) {
				c &= 0xFF00;
			}
		}
	}
	map_itemPositions[itemId] = {0, 0, 0};
}

void gob_placeItem(int16 object, int16 itemId) {
	Gob_ObjDesc *obj = object >= 0 && object < kGobObjects ? gob_objects[object] : nullptr;
	// The pocket is emptied before the checks, so it ends up empty even when there is no object to
	// show.
	gob_itemObjInPocket = -1;
	gob_itemIdInPocket = 0;
	if (!obj || !gob_goblins[0])
		return;
	const bool right = (gob_goblins[0]->lookDir & 4) != 0;
	obj->pickable = 1;
	gob_placeAtFeet(obj, right);
	const int16 gx = gob_goblinPositions[0].x, gy = gob_goblinPositions[0].y;
	map_putItem(gx, gy, itemId);
	if (gy > 0)
		map_putItem(gx, (int16)(gy - 1), itemId);
	// The item covers the goblin's cell and the one beside it on the facing side, each with the
	// cell above; -1 means there is no column on that side.
	const int16 side = right ? (gx < kMapWidth - 1 ? gx + 1 : -1) : (gx > 0 ? gx - 1 : -1);
	if (side >= 0) {
		map_putItem(side, gy, itemId);
		if (gy > 0)
			map_putItem(side, (int16)(gy - 1), itemId);
	}
	if (itemId < 0 || itemId >= kGobItems)
		return;
	Map_ItemPos &pos = map_itemPositions[itemId];
	pos = {(int8)gx, (int8)gy, (int8)(right ? 4 : 0)};
	// The place to stand for picking it up again is one cell back from the item if that is
	// walkable: dropped to the right from column 10, it is column 9 with orient 4.
	if (pos.orient == 0 && map_pass(gx + 1, gy) == 1)
		pos.x++;
	else if (pos.orient == 4 && map_pass(gx - 1, gy) == 1)
		pos.x--;
}

void gob_swapItems(int16 object, int16 itemId) {
	Gob_ObjDesc *obj = object >= 0 && object < kGobObjects ? gob_objects[object] : nullptr;
	if (!obj || !validItem(itemId, "gob_swapItems") || !validItem(gob_itemIdInPocket, "gob_swapItems"))
		return;
	// Kept in locals because the pocket is cleared below; the caller then stores the item just
	// taken.
	const int16 carriedId = gob_itemIdInPocket, carriedObj = gob_itemObjInPocket;
	obj->type = 3;
	for (int y = 0; y < kMapHeight; y++) {
		for (int x = 0; x < kMapWidth; x++) {
			uint16 &c = map_itemMap[y][x];
			if (gob_destItemIsHigh) {
				if ((c >> 8) == itemId)
					c = (uint16)((c & 0x00FF) | ((carriedId & 0xFF) << 8));
			} else if ((c & 0xFF) == itemId) {
				// The carried id takes over the other item's cells in the same half, so no new
				// place is searched: with 7 aimed at and 9 carried, 0x0507 becomes 0x0509.
				c = (uint16)((c & 0xFF00) | (carriedId & 0xFF));
			}
		}
	}
	// Copied before the old entry is cleared, and before the orient is read below to choose the
	// side where the object is shown.
	map_itemPositions[carriedId] = map_itemPositions[itemId];
	map_itemPositions[itemId] = {0, 0, 0};
	gob_itemObjInPocket = -1;
	gob_itemIdInPocket = 0;
	Gob_ObjDesc *shown = carriedObj >= 0 && carriedObj < kGobObjects ? gob_objects[carriedObj] : nullptr;
	if (!shown)
		return;
	shown->type = 0;
	shown->nextState = -1;
	shown->queuedState = -1;
	shown->loop = 0;
	gob_placeAtFeet(shown, map_itemPositions[carriedId].orient == 4);
}

void gob_handleItemAction(int16 itemId) {
	Gob_ObjDesc *g = gob_controlled();
	// The exchange happens at frame 9 of the acting state, so calling this on every frame carries
	// it out once per pass through the animation.
	if (!g || g->frame != 9 || !ownTable(g))
		return;
	gob_readyToAct = 0;
	gob_goesAtTarget = 0;
	int16 slot = -1;
	Gob_ObjDesc *obj = objectOfItem(itemId, &slot);
	// Item 0 counts if it has an object, other items only if they can be picked up. The object
	// already carried is excluded, and then the action becomes a drop.
	const bool counts = obj && (itemId == 0 || obj->pickable) && slot != gob_itemObjInPocket;
	if (carrying() && counts) {
		gob_swapItems(slot, itemId);
		gob_itemObjInPocket = slot;
		gob_itemIdInPocket = itemId;
	} else if (carrying()) {
		gob_placeItem(gob_itemObjInPocket, gob_itemIdInPocket);
	} else if (counts) {
		gob_pickItem(slot, itemId);
	}
}

int16 gob_treatItem(int16 action) {
	const int16 cur = gob_currentGoblin;
	Gob_ObjDesc *g = cur >= 0 && cur < 3 ? gob_goblins[cur] : nullptr;
	if (!g) {
		gob_exportVars(0, 0, 0);
		return 0;
	}
	const bool acting = g->state == 10 || g->state == 11;
	const int16 cx = gob_goblinPositions[cur].x, cy = gob_goblinPositions[cur].y;
	if (acting && g->frame == 0)
		gob_readyToAct = 0;
	// Action 3 at the first frame of goblin 0's acting state is reported as -1 and no item is
	// moved in that call.
	if (cur == 0 && action == 3 && acting && g->frame == 0) {
		gob_exportVars(cx, cy, 0);
		gob_goesAtTarget = 1;
		return -1;
	}
	if (cur == 0 && acting && gob_positionsFromScript == 0) {
		gob_handleItemAction(gob_destItemId);
		gob_exportVars(cx, cy, 0);
		return 0;
	}
	if (gob_goesAtTarget) {
		int16 slot = -1;
		Gob_ObjDesc *obj = objectOfItem(gob_destItemId, &slot);
		// Item 0 and an item mapped to 100 have no object of their own, so gob_destObject keeps
		// its former one for them.
		if (gob_destItemId != 0 && gob_destItemId < kGobItems && slot != 100)
			gob_destObject = obj;
		// Cleared as it is reported, so one arrival returns the item id to the script once.
		gob_goesAtTarget = 0;
		gob_exportVars(cx, cy, 0);
		return gob_destItemId;
	}
	gob_exportVars(cx, cy, 0);
	return 0;
}

} // End of namespace Gob
