// Goblin and object records: state tables, the drawing list in depth order with the
// frame sounds, frame and state advance, and the goblin fields the scripts see.
#include "gob/goblin.h"

#include "common/debug.h"
#include "gob/collision.h"
#include "gob/dataio.h"
#include "gob/draw.h"
#include "gob/game.h"
#include "gob/map.h"
#include "gob/mult.h"
#include "gob/parse.h"
#include "gob/scenery.h"
#include "gob/sound.h"
#include "gob/util.h"
#include "gob/video.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

// Runs the goblins and objects of a scene as small state machines: a record's state picks a table
// entry, the entry names an animation and layer, and frame steps through that layer.
// gob_loadObjects fills the slots and lists the records in gob_objList. gob_animateObjects then
// advances frames and states, and gob_drawObjects restores the background, sorts, draws and plays
// sounds, with toRedraw and type telling it what to do. Scripts see the controlled goblin and
// gob_destObject through variables that gob_exportVars writes and gob_importVars reads back. The
// slots own the records; the list only points at them.
Gob_ObjDesc *gob_goblins[kGobGoblins];
Gob_ObjDesc *gob_objects[kGobObjects];
int16 gob_goblinCount, gob_objCount;
Util_List *gob_objList;
int16 gob_currentGoblin;
Gob_Pos gob_goblinPositions[3];
Snd_SoundDesc *gob_soundData[kGobSounds];
int16 gob_itemToObject[kGobItems];
Gob_ObjDesc *gob_destObject;
int16 gob_itemObjInPocket = 5, gob_itemIdInPocket = 2;

namespace {

int16 destStateMemo, destTypeMemo; // gob_destObject's state and type at the last export

// The object's fields in their script cell order from a first cell: 0-17, then 20, 21.
void fieldsToCells(const Gob_ObjDesc *o, int32 first) {
	// From first cell 60 these go to variables 60 to 77, 80 and 81; from 82 they go to 82 to 99,
	// 102 and 103. The two cells in between are left as they are.
	const int32 values[18] = {o->state,       o->frame, o->queuedState, o->nextState,    o->x,
	                          o->y,           o->left,  o->top,         o->right,        o->bottom,
	                          o->autoAnimate, o->order, o->noTick,      o->type,         o->maxTick,
	                          o->tick,        o->stateAtStart,          o->lookDir};
	for (int i = 0; i < 18; i++)
		WRITE_VAR(first + i, (uint32)values[i]);
	WRITE_VAR(first + 20, (uint32)(int32)o->pickable);
	WRITE_VAR(first + 21, (uint32)(int32)o->idleTime);
}

// The order must match fieldsToCells cell for cell. The casts undo the widening, so a -1 stored as
// 0xFFFFFFFF comes back as -1, while the byte fields keep only the low eight bits.
void cellsToFields(Gob_ObjDesc *o, int32 first) {
	o->state = (int16)VAR(first);
	o->frame = (int16)VAR(first + 1);
	o->queuedState = (int16)VAR(first + 2);
	o->nextState = (int16)VAR(first + 3);
	o->x = (int16)VAR(first + 4);
	o->y = (int16)VAR(first + 5);
	o->left = (int16)VAR(first + 6);
	o->top = (int16)VAR(first + 7);
	o->right = (int16)VAR(first + 8);
	o->bottom = (int16)VAR(first + 9);
	o->autoAnimate = (byte)VAR(first + 10);
	o->order = (byte)VAR(first + 11);
	o->noTick = (byte)VAR(first + 12);
	o->type = (byte)VAR(first + 13);
	o->maxTick = (byte)VAR(first + 14);
	o->tick = (byte)VAR(first + 15);
	o->stateAtStart = (int16)VAR(first + 16);
	o->lookDir = (int16)VAR(first + 17);
	o->pickable = (int16)VAR(first + 20);
	o->idleTime = (int16)VAR(first + 21);
}

// Uses the own table or goblin statesFrom's for a state number; false (with a warning)
// when that table lacks it.
bool useTableFor(Gob_ObjDesc *obj, int16 value, int16 *state) {
	// Numbers from 40 up mean another goblin's table: 45 with statesFrom 2 is state 5 of goblin 2.
	if (value >= 40) {
		const byte from = obj->statesFrom;
		if (from >= kGobGoblins || !gob_goblins[from]) {
			warning("gob: %s: states of goblin %d are asked for, but it does not exist", game_curTotFile, from);
			return false;
		}
		// Only the pointer is borrowed. gob_freeObject frees ownStateTable, so the lender's table
		// is not freed twice.
		obj->stateTable = gob_goblins[from]->stateTable;
		obj->stateCount = gob_goblins[from]->stateCount;
		*state = (int16)(value - 40);
	} else {
		obj->stateTable = obj->ownStateTable;
		obj->stateCount = obj->ownStateCount;
		*state = value;
	}
	if (*state < 0 || *state >= obj->stateCount) {
		warning("gob: %s: state %d outside a table of %d", game_curTotFile, value, obj->stateCount);
		// The record goes back to its own table, but *state already holds the rejected number, so
		// callers may use it only when the result is true.
		obj->stateTable = obj->ownStateTable;
		obj->stateCount = obj->ownStateCount;
		return false;
	}
	return true;
}

// Sets the state and the animation of its entry 0 (nothing for a state without one).
void setState(Gob_ObjDesc *obj, int16 state) {
	// The state number is stored even when it has no entry 0; only the animation then keeps its
	// old value.
	obj->state = state;
	if (const Gob_StateDesc *d = gob_stateEntry(obj, state, 0))
		obj->animation = d->animation;
}

void drawFrame(Gob_ObjDesc *obj, int16 flags, char doDraw) {
	const Gob_StateDesc *d = gob_stateEntry(obj, obj->state, obj->stateEntry);
	if (!d) {
		// gob_drawObjects reads the drawn box from the scen_toRedraw globals, and this mark keeps
		// it from taking the box of an earlier object for this one.
		scen_toRedrawLeft = kBoxEmpty;
		return;
	}
	scen_updateAnim(d->layer, obj->frame, obj->animation, flags, obj->x, obj->y, doDraw);
}

void playEntrySounds(const Gob_ObjDesc *obj) {
	const Gob_StateDesc *d = gob_stateEntry(obj, obj->state, obj->stateEntry);
	if (!d)
		return;
	auto play = [](int16 slot, int16 repeat, int16 freq) {
		if (slot < 0 || slot >= kGobSounds) {
			warning("gob_drawObjects: %s: sound slot %d outside 0 to %d", game_curTotFile, slot, kGobSounds - 1);
			return;
		}
		gob_playSound(gob_soundData[slot], repeat, freq);
	};
	// A zero high byte means one sound, with frame, slot, repeat and frequency as whole words.
	// Frame 0 can therefore be used only in this form or as the low byte of a pair.
	if ((d->sndFrame & 0xFF00) == 0) {
		if (d->sndFrame == obj->frame && d->sndSlot != -1)
			play(d->sndSlot, d->sndRepeat, d->sndFreq);
		return;
	}
	// In byte form each word carries two sounds: sndFrame 0x0503 plays one at frame 5 and the
	// other at frame 3. Frequencies are in hundreds, so sndFreq 0x6E50 gives 11000 and 8000. Slot
	// 0xFF stands for none, as -1 does in the word form.
	const int16 frameB = (d->sndFrame >> 8) & 0xFF, frameA = d->sndFrame & 0xFF;
	const int16 slotB = (d->sndSlot >> 8) & 0xFF, slotA = d->sndSlot & 0xFF;
	if (frameB == obj->frame && slotB != 0xFF)
		play(slotB, (d->sndRepeat >> 8) & 0xFF, (int16)(((d->sndFreq >> 8) & 0xFF) * 100));
	if (frameA == obj->frame && slotA != 0xFF)
		play(slotA, d->sndRepeat & 0xFF, (int16)((d->sndFreq & 0xFF) * 100));
}

} // End of anonymous namespace

Gob_ObjDesc *gob_newObject(int16 stateCount) {
	Gob_ObjDesc *obj = (Gob_ObjDesc *)calloc(1, sizeof(Gob_ObjDesc));
	Gob_State *table = (Gob_State *)calloc(stateCount, sizeof(Gob_State));
	if (!obj || !table)
		error("gob_newObject: Out of memory");
	// Both pointers start on the same table; stateTable may later point to another goblin's, while
	// ownStateTable must stay because it is the one freed. The zeroed entries are null, which
	// gob_stateEntry reports as missing.
	obj->ownStateTable = obj->stateTable = table;
	obj->ownStateCount = obj->stateCount = stateCount;
	return obj;
}

// Every entry is freed by itself, so each must be its own malloc block and no two states may share
// one. Null is accepted, which lets gob_freeObjects pass empty slots.
void gob_freeObject(Gob_ObjDesc *obj) {
	if (!obj)
		return;
	for (int16 s = 0; s < obj->ownStateCount; s++)
		for (int e = 0; e < kGobEntries; e++)
			free(obj->ownStateTable[s][e]);
	free(obj->ownStateTable);
	free(obj);
}

void goblin_reset() {
	// The records go first, while the list and slots still point at them; what follows is plain
	// values.
	gob_freeAll();
	gob_goblinCount = gob_objCount = 0;
	gob_currentGoblin = 0;
	memset(gob_goblinPositions, 0, sizeof(gob_goblinPositions));
	for (int i = 0; i < kGobItems; i++)
		gob_itemToObject[i] = 0;
	gob_destObject = nullptr;
	// These two repeat the start values given at their definitions, so the pairs must be changed
	// together.
	gob_itemObjInPocket = 5;
	gob_itemIdInPocket = 2;
	destStateMemo = destTypeMemo = 0;
	gob_destX = gob_destY = gob_goalX = gob_goalY = 0;
	gob_pathExistence = 0;
	gob_action = 0;
	gob_readyToAct = 0;
	gob_goesAtTarget = 0;
	gob_destItemId = 0;
	gob_destItemIsHigh = 0;
	gob_forcedState = -1;
	gob_curLayer = 0;
	gob_lastGoblin = 5;
	gob_idleCounter = 0;
	gob_positionsFromScript = 0;
}

// There are four goblin slots, but only 0 to 2 can be controlled; any other index gives null, as
// an empty slot does.
Gob_ObjDesc *gob_controlled() {
	return gob_currentGoblin >= 0 && gob_currentGoblin < 3 ? gob_goblins[gob_currentGoblin] : nullptr;
}

// The limit is stateCount, so whoever changes stateTable must change the count with it.
Gob_StateDesc *gob_stateEntry(const Gob_ObjDesc *obj, int16 state, int16 entry) {
	if (!obj || !obj->stateTable || state < 0 || state >= obj->stateCount || entry < 0 || entry >= kGobEntries)
		return nullptr;
	return obj->stateTable[state][entry];
}

int16 gob_layerFrames(int16 animation, int16 layer) {
	const Scen_AnimLayer *al = scen_animLayer(animation, layer);
	return al ? al->framesCount : 0;
}

// Only the list is replaced; the records stay in their slots and must be inserted again.
void gob_initList() {
	util_deleteList(gob_objList);
	gob_objList = util_listNew();
}

// The record needs its state, table and position beforehand. If its state has no entry 0 it is not
// put in the list, so it is neither animated nor drawn.
void gob_initObject(Gob_ObjDesc *obj, byte autoAnimate) {
	const Gob_StateDesc *d = gob_stateEntry(obj, obj->state, 0);
	if (!d)
		return;
	obj->animation = d->animation;
	obj->noTick = 0;
	obj->toRedraw = 1;
	obj->autoAnimate = autoAnimate;
	obj->maxTick = 1;
	obj->tick = 1;
	obj->frame = 0;
	obj->type = 0;
	obj->stateAtStart = 0;
	obj->nextState = -1;
	obj->queuedState = -1;
	obj->stateEntry = 0;
	obj->lookDir = 0;
	obj->visible = 1;
	obj->pickable = 0;
	obj->loop = 0;
	obj->idleTime = util_getRandom(30);
	// The frame is only measured here, with doDraw 0, and its bottom edge sets the depth in bands
	// of 24 pixels: a bottom of 120 gives 120 / 24 + 3 = 8. Clearing the value first gives order 3
	// if the call leaves it alone.
	scen_toRedrawBottom = 0;
	scen_updateAnim(d->layer, 0, d->animation, 0, obj->x, obj->y, 0);
	obj->order = (byte)(scen_toRedrawBottom / 24 + 3);
	// The boxes start as the single point x, y; the first drawing replaces left to bottom with the
	// real bounds.
	obj->left = obj->right = obj->repaintLeft = obj->repaintRight = obj->x;
	obj->top = obj->bottom = obj->repaintTop = obj->repaintBottom = obj->y;
	if (!gob_objList)
		gob_initList();
	util_listInsertBack(gob_objList, obj);
}

// Nothing is freed here, so records and sounds must be released before the call or they are lost.
void gob_clearObjectSlots() {
	for (int i = 0; i < kGobGoblins; i++)
		gob_goblins[i] = nullptr;
	for (int i = 0; i < kGobObjects; i++)
		gob_objects[i] = nullptr;
	for (int i = 0; i < kGobSounds; i++)
		gob_soundData[i] = nullptr;
}

void gob_loadObjects(const char *name) {
	// Records a script left loaded go first: they would be lost otherwise.
	gob_freeObjects();
	gob_clearObjectSlots();
	// Object slots run from 0 to 19, so 100 matches none of them.
	for (int i = 0; i < kGobItems; i++)
		gob_itemToObject[i] = 100;
	// The old list still points at the records just freed, so it must be replaced before anything
	// walks it.
	gob_initList();
	const size_t len = strlen(name);
	// The last four characters are cut off as the extension, so "abcd.xyz" leaves "abcd". A
	// shorter name would make len - 4 wrap round to a huge copy length.
	if (len < 4 || len >= sizeof(map_baseName))
		error("gob_loadObjects: map-object file name \"%s\" must have 4 to %d characters", name,
		      (int)sizeof(map_baseName) - 1);
	memcpy(map_baseName, name, len - 4);
	map_baseName[len - 4] = 0;
	map_loadMapObjects(name);
	// Goblins get autoAnimate 0, so gob_animateObjects passes over them; objects get 1 and run by
	// themselves.
	for (int16 i = 0; i < gob_goblinCount; i++)
		gob_initObject(gob_goblins[i], 0);
	for (int16 i = 0; i < gob_objCount; i++)
		gob_initObject(gob_objects[i], 1);
	gob_bindVars();
	gob_destObject = nullptr;
}

// gob_objList is not touched, so after this call it must be deleted or rebuilt before use;
// gob_loadObjects rebuilds it, and gob_freeAll deletes it beforehand.
void gob_freeObjects() {
	for (int i = 0; i < kGobSounds; i++) {
		snd_freeSoundData(gob_soundData[i]);
		gob_soundData[i] = nullptr;
	}
	for (int i = 0; i < kGobGoblins; i++) {
		gob_freeObject(gob_goblins[i]);
		gob_goblins[i] = nullptr;
	}
	for (int i = 0; i < kGobObjects; i++) {
		gob_freeObject(gob_objects[i]);
		gob_objects[i] = nullptr;
	}
	gob_destObject = nullptr;
}

void gob_freeAll() {
	util_deleteList(gob_objList);
	gob_objList = nullptr;
	gob_freeObjects();
}

// Lower order comes first, then the higher bottom edge on screen, so nearer records are drawn
// later and cover the others. On a full tie the controlled goblin moves back and ends on top. Only
// the data pointers change places, and the nodes keep their links.
void gob_sortByOrder(Util_List *list) {
	if (!list)
		return;
	const Gob_ObjDesc *controlled = gob_controlled();
	for (Util_ListNode *p = list->head; p; p = p->next) {
		for (Util_ListNode *q = p->next; q; q = q->next) {
			const Gob_ObjDesc *a = (const Gob_ObjDesc *)p->data, *b = (const Gob_ObjDesc *)q->data;
			if (b->order < a->order || (b->order == a->order && b->bottom < a->bottom) ||
			    (b->order == a->order && b->bottom == a->bottom && a == controlled)) {
				void *t = p->data;
				p->data = q->data;
				q->data = t;
			}
		}
	}
}

void gob_drawObjects() {
	if (!gob_objList || !gob_objList->head)
		return;
	for (Util_ListNode *n = gob_objList->head; n; n = n->next) {
		Gob_ObjDesc *o = (Gob_ObjDesc *)n->data;
		// A type 3 record needs one more round so that its old picture is wiped; the drawing pass
		// then turns it into type 1.
		if (o->type == 3)
			o->toRedraw = 1;
		else if (o->type == 1)
			o->toRedraw = 0;
	}
	// All old boxes are restored from mult_animSurf before anything is drawn. Doing both in one
	// pass would let a later record's restore wipe out a picture just drawn.
	for (Util_ListNode *n = gob_objList->head; n; n = n->next) {
		Gob_ObjDesc *o = (Gob_ObjDesc *)n->data;
		if (!o->toRedraw)
			continue;
		if (mult_animSurf && draw_backSurface)
			vid_drawSprite(mult_animSurf, draw_backSurface, o->left, o->top, o->right, o->bottom, o->left, o->top,
			               0);
		draw_invalidateRect(o->left, o->top, o->right, o->bottom);
		if (o->type == 0) {
			// The repaint box becomes the whole 320 by 200 screen, so one shown record being
			// redrawn makes the visible still ones on screen be drawn again too.
			o->repaintLeft = 0;
			o->repaintTop = 0;
			o->repaintRight = 319;
			o->repaintBottom = 199;
		}
	}
	gob_sortByOrder(gob_objList);
	for (Util_ListNode *n = gob_objList->head; n; n = n->next) {
		Gob_ObjDesc *o = (Gob_ObjDesc *)n->data;
		if (!o->toRedraw) {
			if (o->type != 0 || o->visible != 1)
				continue;
			// A still record is drawn once for each redrawn record whose repaint box meets its
			// own, with that box placed in the scen_toRedraw globals for the call.
			for (Util_ListNode *m = gob_objList->head; m; m = m->next) {
				const Gob_ObjDesc *b = (const Gob_ObjDesc *)m->data;
				if (!b->toRedraw || b->repaintLeft > o->right || o->left > b->repaintRight ||
				    b->repaintTop > o->bottom || o->top > b->repaintBottom)
					continue;
				scen_toRedrawLeft = b->repaintLeft;
				scen_toRedrawTop = b->repaintTop;
				scen_toRedrawRight = b->repaintRight;
				scen_toRedrawBottom = b->repaintBottom;
				drawFrame(o, 4, 1);
				scen_updateStatic(o->order);
			}
		} else if (o->type == 0) {
			// An invisible record still goes through with doDraw 0, so its box follows its
			// position for tests such as gob_goblinUnderMouse.
			if (o->visible)
				drawFrame(o, 2, 1);
			else
				drawFrame(o, 0, 0);
			if (scen_toRedrawLeft == kBoxEmpty) {
				o->left = o->top = o->right = o->bottom = 0;
			} else {
				draw_invalidateRect(scen_toRedrawLeft, scen_toRedrawTop, scen_toRedrawRight, scen_toRedrawBottom);
				o->left = scen_toRedrawLeft;
				o->top = scen_toRedrawTop;
				o->right = scen_toRedrawRight;
				o->bottom = scen_toRedrawBottom;
				scen_updateStatic(o->order);
			}
		} else {
			o->left = o->top = o->right = o->bottom = 0;
			o->type = 1;
		}
	}
	// toRedraw is still set from the drawing, so only records drawn or measured in this round are
	// checked for a sound on their present frame.
	for (Util_ListNode *n = gob_objList->head; n; n = n->next) {
		const Gob_ObjDesc *o = (const Gob_ObjDesc *)n->data;
		if (o->toRedraw && o->type != 1)
			playEntrySounds(o);
	}
}

void gob_animateObjects() {
	if (!gob_objList)
		return;
	for (Util_ListNode *n = gob_objList->head; n; n = n->next) {
		Gob_ObjDesc *o = (Gob_ObjDesc *)n->data;
		if (o->autoAnimate != 1 || o->type != 0 || o->noTick != 0)
			continue;
		// tick starts at 1, so with maxTick 3 the first call makes it 2 and the second makes it 3
		// and moves the frame: one frame every two calls. A maxTick of 1 moves it on every call.
		if (!(o->tick >= o->maxTick || ++o->tick >= o->maxTick))
			continue;
		o->tick = 1;
		o->frame++;
		const Gob_StateDesc *d = gob_stateEntry(o, o->state, 0);
		const int16 layer = d ? d->layer : -1;
		const int16 frames = gob_layerFrames(o->animation, layer);
		if (o->frame < frames)
			continue;
		// The layer has ended: its displacement is added to the position, so the next run starts
		// where this one stopped.
		o->frame = 0;
		if (const Scen_AnimLayer *al = scen_animLayer(o->animation, layer)) {
			o->x = (int16)(o->x + al->animDeltaX);
			o->y = (int16)(o->y + al->animDeltaY);
		}
		// With nothing to follow and no loop, the record rests on its last frame: a layer of 6
		// frames stays on frame 5 and is no longer marked for redrawing.
		if (o->nextState == -1 && o->queuedState == -1 && o->loop == 0) {
			o->toRedraw = 0;
			o->frame = (int16)(frames > 0 ? frames - 1 : 0);
		}
		int16 state;
		// A queued state goes before nextState, which then waits until the queued animation has
		// ended. Only the queued one may borrow a goblin's table here.
		if (o->queuedState == -1) {
			if (o->nextState == -1)
				continue;
			o->stateTable = o->ownStateTable;
			o->stateCount = o->ownStateCount;
			if (o->nextState >= 0 && o->nextState < o->ownStateCount)
				setState(o, o->nextState);
			else
				warning("gob_animateObjects: %s: state %d outside a table of %d", game_curTotFile, o->nextState,
				        o->ownStateCount);
			// It is cleared even when the number was rejected, so a bad state warns once and not
			// at each end of the animation.
			o->nextState = -1;
			o->toRedraw = 1;
		} else {
			if (useTableFor(o, o->queuedState, &state))
				setState(o, state);
			o->queuedState = -1;
			o->toRedraw = 1;
		}
	}
}

// The result is -1 both when the state has no entry and when the layer is not loaded, since 0
// frames less 1 is -1.
int16 gob_getLastFrame(const Gob_ObjDesc *obj) {
	const Gob_StateDesc *d = gob_stateEntry(obj, obj->state, 0);
	if (!d)
		return -1;
	return (int16)(gob_layerFrames(obj->animation, d->layer) - 1);
}

// Edges are inclusive, so boxes sharing one line of pixels overlap. Hidden records are left out
// because drawing gives them a box of zeros, which would meet anything at the top left corner.
bool gob_objectsOverlap(const Gob_ObjDesc *a, const Gob_ObjDesc *b) {
	if (a->type == 1 || b->type == 1)
		return false;
	return a->right >= b->left && a->left <= b->right && b->top <= a->bottom && a->top <= b->bottom;
}

void gob_useGoblinStates(Gob_ObjDesc *obj) {
	const byte from = obj->statesFrom;
	if (from >= kGobGoblins || !gob_goblins[from]) {
		warning("gob: %s: states of goblin %d are asked for, but it does not exist", game_curTotFile, from);
		return;
	}
	// The state number is not checked against the new table; if it is too high, gob_stateEntry
	// returns null for it.
	obj->stateTable = gob_goblins[from]->stateTable;
	obj->stateCount = gob_goblins[from]->stateCount;
}

// Returns the layer of the state now in use, or 0 when it has no entry. The look direction is
// tested on the raw number, so 50, which is state 10 of a borrowed table, leaves it alone.
// nextState itself is not cleared.
int16 gob_enterNextState(Gob_ObjDesc *obj) {
	if (obj->nextState == 10)
		obj->lookDir = 0;
	if (obj->nextState == 11)
		obj->lookDir = 4;
	int16 state;
	obj->frame = 0;
	// If the state is refused, the old state and animation stay, but the frame has already gone
	// back to 0.
	if (!useTableFor(obj, obj->nextState, &state)) {
		const Gob_StateDesc *d = gob_stateEntry(obj, obj->state, 0);
		return d ? d->layer : 0;
	}
	obj->state = state;
	const Gob_StateDesc *d = gob_stateEntry(obj, state, 0);
	if (!d)
		return 0;
	obj->animation = d->animation;
	return d->layer;
}

int16 gob_goblinUnderMouse(int16 except) {
	int16 found = 0;
	if (!gob_objList)
		return 0;
	for (Util_ListNode *n = gob_objList->head; n; n = n->next) {
		for (int16 i = 0; i < 3; i++) {
			if (i == except || n->data != gob_goblins[i])
				continue;
			const Gob_ObjDesc *g = gob_goblins[i];
			// The borders themselves do not count. Later list entries overwrite earlier ones, so
			// in a sorted list the goblin drawn on top wins; the result is its index plus 1,
			// leaving 0 for none.
			if (inter_mouseX > g->left && inter_mouseX < g->right && inter_mouseY > g->top &&
			    inter_mouseY < g->bottom)
				found = (int16)(i + 1);
		}
	}
	return found;
}

void gob_playSound(Snd_SoundDesc *sound, int16 repeat, int16 freq) {
	if (!sound)
		return;
	// The earlier sound is stopped before the new one starts. A null sound returns above and
	// leaves it playing.
	snd_stopSound(0);
	snd_playSample(sound, repeat, freq);
}

// Variable 114 is the cell that gob_exportVars fills from gob_itemObjInPocket and gob_importVars
// reads back into it.
void gob_bindVars() { WRITE_VAR(114, (uint32)-2); }

void gob_exportVars(int16 a, int16 b, int16 c) {
	WRITE_VAR(107, (uint32)(int32)c);
	WRITE_VAR(108, (uint32)(int32)a);
	WRITE_VAR(109, (uint32)(int32)b);
	WRITE_VAR(114, (uint32)(int32)gob_itemObjInPocket);
	Gob_ObjDesc *g = gob_controlled();
	if (g) {
		fieldsToCells(g, 60);
		WRITE_VAR(110, (uint32)(int32)gob_getLastFrame(g));
	}
	if (gob_destObject) {
		fieldsToCells(gob_destObject, 82);
		WRITE_VAR(105, (uint32)(int32)gob_getLastFrame(gob_destObject));
		// The state and type are remembered as exported, so that gob_importVars can tell whether a
		// script changed them.
		destStateMemo = gob_destObject->state;
		destTypeMemo = gob_destObject->type;
	}
}

void gob_importVars() {
	gob_itemObjInPocket = (int16)VAR(114);
	Gob_ObjDesc *g = gob_controlled();
	if (g)
		cellsToFields(g, 60);
	if (gob_destObject) {
		cellsToFields(gob_destObject, 82);
		// A new type always needs a redraw, to show or to wipe the record, but a new state matters
		// only while it is shown. The comparison holds only if gob_destObject is still the record
		// last exported.
		if (gob_destObject->type != destTypeMemo ||
		    (gob_destObject->state != destStateMemo && gob_destObject->type == 0))
			gob_destObject->toRedraw = 1;
	}
}

} // End of namespace Gob
