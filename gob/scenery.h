// Static and animated scenery: layers of pieces cut from pictures held in shared sprite
// slots, rendered by draw order, repaired inside a box, and animation frames drawn or
// measured clipped to the animation area or the box.
#ifndef GOB_SCENERY_H
#define GOB_SCENERY_H

#include "common/types.h"

namespace Gob {

enum {
	kSceneSlots = 10,
	kScenePictures = 7,
	kSceneSprites = 20,
	kBoxEmpty = -12345
};

struct Scen_PieceDesc {
	int16 left, right, top, bottom;
};

struct Scen_StaticPlane {
	byte pictIndex; // 1-based
	byte pieceIndex;
	byte drawOrder;
	int16 destX, destY;
	byte transp;
};

struct Scen_StaticLayer {
	int16 backResId;
	int16 planeCount;
	Scen_StaticPlane *planes;
};

struct Scen_AnimLayer {
	int16 unknown0;
	int16 posX, posY;
	int16 animDeltaX, animDeltaY;
	byte transp;
	int16 framesCount;
	const byte *pieces;    // the frames' 5-byte pieces
	uint32 piecesSize;     // bytes up to the resource's end
	uint32 *frameStarts;   // byte offset of each frame's first piece
};

struct Scen_StaticDesc {
	int16 layersCount;
	Scen_StaticLayer *layers;
	Scen_PieceDesc *pieces[kScenePictures];
	uint32 piecesCount[kScenePictures];
	byte *dataPtr;
};

struct Scen_AnimDesc {
	int16 layersCount;
	Scen_AnimLayer *layers;
	Scen_PieceDesc *pieces[kScenePictures];
	uint32 piecesCount[kScenePictures];
	byte *dataPtr;
};

extern Scen_StaticDesc scen_statics[kSceneSlots];
extern int16 scen_staticPictCount[kSceneSlots];
extern int16 scen_staticResId[kSceneSlots];
extern byte scen_staticFromExt[kSceneSlots];
extern int8 scen_staticPictToSprite[kSceneSlots][kScenePictures];
extern Scen_AnimDesc scen_animations[kSceneSlots];
extern int16 scen_animPictCount[kSceneSlots];
extern int16 scen_animResId[kSceneSlots];
extern byte scen_animFromExt[kSceneSlots];
extern int8 scen_animPictToSprite[kSceneSlots][kScenePictures];
extern int16 scen_spriteResId[kSceneSprites];
extern byte scen_spriteRefCount[kSceneSprites];
extern int16 scen_curStatic, scen_curStaticLayer;
extern int16 scen_toRedrawLeft, scen_toRedrawRight, scen_toRedrawTop, scen_toRedrawBottom;
extern int16 scen_animTop, scen_animLeft;

// The animation area (the mult layer's, set by the animations).
extern int16 mult_animLeft, mult_animTop, mult_animWidth, mult_animHeight;

// All slots free, nothing loaded (the script start); frees nothing.
void scen_initAll();
// Frees every static and animation.
void scen_freeAll();
void scen_reset();

// The layer of a loaded animation, null when the slot or the layer is not loaded.
const Scen_AnimLayer *scen_animLayer(int16 animation, int16 layer);

int16 scen_loadStatic(char search);
void scen_freeStatic(int16 index);
void scen_renderStatic(int16 scenery, int16 layer);
void scen_updateStatic(int16 orderFrom);
int16 scen_loadAnim(char search);
void scen_freeAnim(int16 animation);
void scen_updateAnim(int16 layer, int16 frame, int16 animation, int16 flags, int16 drawDeltaX, int16 drawDeltaY,
                     char doDraw);

void scen_interRenderStatic();
void scen_interLoadCut();
void scen_interUpdateAnim();
void scen_interStoreParams();

} // End of namespace Gob

#endif
