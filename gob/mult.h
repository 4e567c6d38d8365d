// Multi-object animations: the objects whose positions and animation bytes live in
// script cells, the step that erases, redraws and advances them, and the key-framed MULT
// resources with their statics, animations, palette cycles, fades, text and sound keys.
#ifndef GOB_MULT_H
#define GOB_MULT_H

#include "common/types.h"

namespace Gob {

struct SurfaceDesc;

enum {
	kMultMaxSlots = 10, // statics and animations of one MULT
	kMultOwnObjects = 4,
	kMultMaxObjects = 256,
	kMultAnimBytes = 13,
	kMultNoIntersect = 200
};

// An object's animation bytes, in their script layout.
struct Mult_AnimDesc {
	byte animation;
	byte layer;
	byte frame;
	byte animType;
	byte order;
	byte isPaused;
	byte isStatic; // 1 = not shown
	byte maxTick;
	byte unknown;
	byte newLayer;
	byte newAnimation;
	byte intersected;
	byte newCycle;
};

// One animated object. Its position and animation bytes are either script cells (byte
// offsets in the variables block, checked to lie inside it when the table is made) or,
// for the MULT player's own objects, the fields below.
struct Mult_ObjDesc {
	int32 posXCell; // -1: ownX
	int32 posYCell; // -1: ownY
	int32 animDataCell; // -1: ownAnim
	int32 ownX, ownY;
	Mult_AnimDesc ownAnim;
	int16 tick;
	int16 prevLeft, prevRight, prevTop, prevBottom; // prevLeft -1 = nothing on screen
};

struct Mult_StaticKey {
	int16 frame, layer;
};
struct Mult_AnimKey {
	int16 frame, layer, posX, posY, order;
};
struct Mult_PalFadeKey {
	int16 frame, fade, palIndex;
	byte flags;
};
struct Mult_PalKey {
	int16 frame, cmd;
	int16 rates[4];
	int16 unknown0, unknown1;
	byte subst[16][4];
};
struct Mult_TextKey {
	int16 frame, cmd;
};
struct Mult_SndKey {
	int16 frame, cmd, freq, fadeLength, repCount;
	int16 resId, soundIndex; // -1 until resolved
};

// A loaded MULT: its key tables.
struct Mult_Data {
	int16 staticCount, animCount;
	int16 frameRate;
	int16 staticKeysCount;
	Mult_StaticKey *staticKeys;
	int16 animKeysCount[4];
	Mult_AnimKey *animKeys[4];
	int16 palFadeKeysCount;
	Mult_PalFadeKey *palFadeKeys;
	int16 palKeysCount;
	Mult_PalKey *palKeys;
	int16 textKeysCount;
	Mult_TextKey *textKeys;
	int16 sndKeysCount;
	Mult_SndKey *sndKeys;
};

extern Mult_ObjDesc *mult_objects;
extern int16 mult_objCount;
extern int16 *mult_renderData;
extern SurfaceDesc *mult_animSurf;
extern Mult_Data *mult_multData;
extern int16 mult_frame;
extern int16 mult_frameRate;
extern int16 mult_checkKeysFrame;
extern int16 mult_staticIndices[kMultMaxSlots], mult_staticLoaded[kMultMaxSlots];
extern int16 mult_animIndices[kMultMaxSlots], mult_animLoaded[kMultMaxSlots];
extern int16 mult_sndSlotsCount;
extern byte mult_fadePal[4][16 * 3];
extern byte mult_palAnimPalette[768];
extern byte *mult_oldPalette;
extern byte mult_doPalSubst;
extern byte mult_animDataAllocated;

// An object's animation bytes and position cells.
Mult_AnimDesc *mult_anim(Mult_ObjDesc *obj);
int32 mult_getX(const Mult_ObjDesc *obj);
int32 mult_getY(const Mult_ObjDesc *obj);
void mult_setX(Mult_ObjDesc *obj, int32 v);
void mult_setY(Mult_ObjDesc *obj, int32 v);

void mult_initAll();
void mult_zeroMultData();
void mult_freeAll();
void mult_reset();

void mult_animate();
void mult_getObjAnimSize();
void mult_interInitMult();
void mult_freeMultObjects();
void mult_interLoadMult();

void mult_loadMult(int16 resId);
void mult_freeMult();
void mult_checkFreeMult();
void mult_playMult(int16 startFrame, int16 endFrame, char checkEscape, char handleMouse);
void mult_playSound(struct Snd_SoundDesc *sound, int16 repCount, int16 freq, int16 fadeLength);

} // End of namespace Gob

#endif
