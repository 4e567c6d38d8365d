// Goblins and objects of the goblin scenes: records playing animation layers by state
// tables, drawn in depth order with their frame sounds, the controlled goblin's walks and
// item actions, and the scripts' goblin commands.
#ifndef GOB_GOBLIN_H
#define GOB_GOBLIN_H

#include "common/types.h"

namespace Gob {

struct Snd_SoundDesc;
struct Util_List;

enum {
	kGobGoblins = 4,
	kGobObjects = 20,
	kGobSounds = 15,
	kGobItems = 20,
	kGobStates = 40,
	kGobStatesOfGoblin3 = 70,
	kGobEntries = 6,
	kGobCarriedObject = 10 // the built-in object that shows the carried item
};

struct Gob_StateDesc {
	int16 animation;
	int16 layer;
	int16 unk0, unk1;
	int16 sndSlot; // -1 none
	int16 sndFreq;
	int16 sndRepeat;
	int16 sndFrame; // high byte non-zero: two sounds in byte form
};

// A state: its six entries, each null or a state description.
typedef Gob_StateDesc *Gob_State[kGobEntries];

struct Gob_ObjDesc {
	int16 animation;
	int16 state;
	int16 stateEntry;
	int16 frame;
	int16 x, y;
	int16 repaintLeft, repaintTop, repaintRight, repaintBottom;
	int16 left, top, right, bottom;
	int16 nextState;
	int16 queuedState;
	int16 stateAtStart;
	int16 lookDir;
	int16 pickable;
	int16 idleTime;
	Gob_State *stateTable;
	int16 stateCount; // states of stateTable
	Gob_State *ownStateTable;
	int16 ownStateCount;
	byte autoAnimate;
	byte order;
	byte noTick;
	byte toRedraw;
	byte type; // 0 shown, 1 hidden, 3 hidden at the next drawing
	byte maxTick;
	byte tick;
	byte statesFrom;
	byte loop;
	byte visible;
};

struct Gob_Pos {
	byte x, y;
};

extern Gob_ObjDesc *gob_goblins[kGobGoblins];
extern Gob_ObjDesc *gob_objects[kGobObjects];
extern int16 gob_goblinCount, gob_objCount;
extern Util_List *gob_objList;
extern int16 gob_currentGoblin;
extern Gob_Pos gob_goblinPositions[3];
extern Snd_SoundDesc *gob_soundData[kGobSounds];
extern int16 gob_itemToObject[kGobItems];
extern Gob_ObjDesc *gob_destObject;
extern int16 gob_itemObjInPocket, gob_itemIdInPocket;

// Movement state.
extern int16 gob_destX, gob_destY;
extern int16 gob_goalX, gob_goalY;
extern byte gob_pathExistence;
extern int16 gob_action;
extern byte gob_readyToAct;
extern byte gob_goesAtTarget;
extern int16 gob_destItemId;
extern byte gob_destItemIsHigh;
extern int16 gob_forcedState;
extern int16 gob_curLayer;
extern int16 gob_lastGoblin;
extern byte gob_idleCounter;
extern byte gob_positionsFromScript;
extern const int8 gob_rotationTable[4][4];

void goblin_reset();

// ---- records, drawing and animation ----
// The goblin the player controls, null when its slot is empty.
Gob_ObjDesc *gob_controlled();
// Entry e of state s of the table in use; null when missing or outside the table.
Gob_StateDesc *gob_stateEntry(const Gob_ObjDesc *obj, int16 state, int16 entry);
// Frame count of an animation layer, 0 when it is not loaded.
int16 gob_layerFrames(int16 animation, int16 layer);
void gob_initList();
void gob_initObject(Gob_ObjDesc *obj, byte autoAnimate);
void gob_loadObjects(const char *name);
void gob_clearObjectSlots();
void gob_freeObjects();
void gob_freeAll();
void gob_sortByOrder(Util_List *list);
void gob_drawObjects();
void gob_animateObjects();
int16 gob_getLastFrame(const Gob_ObjDesc *obj);
bool gob_objectsOverlap(const Gob_ObjDesc *a, const Gob_ObjDesc *b);
void gob_useGoblinStates(Gob_ObjDesc *obj);
int16 gob_enterNextState(Gob_ObjDesc *obj);
int16 gob_goblinUnderMouse(int16 except);
void gob_playSound(Snd_SoundDesc *sound, int16 repeat, int16 freq);
void gob_bindVars();
void gob_exportVars(int16 a, int16 b, int16 c);
void gob_importVars();
// A record with every field zero and an own table of stateCount empty states.
Gob_ObjDesc *gob_newObject(int16 stateCount);
void gob_freeObject(Gob_ObjDesc *obj);

// ---- movement and items ----
int16 gob_rotateState(int16 from, int16 to);
int16 gob_moveGoblin(int16 goblin, int16 cont, int16 action);
void gob_switchGoblin(int16 index);
int16 gob_treatItem(int16 action);
void gob_destFromClick(int16 px, int16 py);
void gob_adjustDest(int16 px, int16 py);
void gob_adjustTarget();
void gob_setDropPoint(Gob_ObjDesc *goblin);
void gob_targetItem();
void gob_initiatePath();
void gob_ladderStates(int16 goblin);
void gob_idleAnimation(int16 index);
void gob_pickItem(int16 object, int16 itemId);
void gob_placeItem(int16 object, int16 itemId);
void gob_swapItems(int16 object, int16 itemId);
void gob_handleItemAction(int16 itemId);
// Places an object at goblin 0's feet, facing right when asked.
void gob_placeAtFeet(Gob_ObjDesc *obj, bool faceRight);
// Puts a goblin's position on a grid cell from the bounds of frame 0 of its layer; false
// (the position kept) when that frame shows nothing.
bool gob_placeOnCell(Gob_ObjDesc *obj, int16 layer, int16 cellX, int16 cellY);

// ---- commands ----
void gob_interFunc();

} // End of namespace Gob

#endif
