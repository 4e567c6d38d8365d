// Collision areas, captures and input fields: the hot spots of a collisions block, the
// wait for a click, a key or a time-out, text input with its answer check, and the
// stack of saved screen rectangles.
#ifndef GOB_COLLISION_H
#define GOB_COLLISION_H

#include "common/rect.h"
#include "common/types.h"
#include "gob/game.h"

namespace Gob {

enum {
	kCollStackSize = 3,
	kMaxInputFields = 20,
	kCaptureCount = 20
};

// One input field of a collisions block.
struct Game_InputDesc {
	int16 fontIndex;
	int16 backColor;
	int16 frontColor;
	const byte *answers; // the answer list in the script (size, then strings), or null
	uint16 answersSize;
};

extern Game_Collision *game_collStack[kCollStackSize];
extern int16 game_collStackElemSizes[kCollStackSize];
extern int16 game_collStackSize;
extern Common::Rect game_captureStack[kCaptureCount];
extern int16 game_captureCount;
extern int16 game_activeCollResId, game_activeCollIndex;
extern int16 game_mouseButtons;
extern int16 inter_mouseX, inter_mouseY;
extern int16 game_lastCollKey, game_lastCollId, game_lastCollAreaIndex;
extern byte game_handleMouse, game_forceHandleMouse, game_shouldPushColls;

void collision_reset();

void game_clearCollisions();
// The index of the record filled; fatal when all 250 are in use.
int16 game_addNewCollision(int16 id, int16 left, int16 top, int16 right, int16 bottom, int16 flags, int16 key,
                           int16 funcEnter, int16 funcLeave);
void game_freeCollision(int16 id);
// A fourth saved set, or a set that no longer fits the table, is fatal.
void game_pushCollisions(char all);
void game_popCollisions();
int16 game_checkMousePoint(int16 all, int16 *resId, int16 *resIndex);
int16 game_checkKeys(int16 *pMouseX, int16 *pMouseY, int16 *pButtons, char handleMouse);
int16 game_checkCollisions(char handleMouse, int16 deltaTime, int16 *pResId, int16 *pResIndex);
// Edits str (strSize bytes) in a field; the key that ended the editing, 0 for a time-out
// or an area chosen by the mouse.
int16 game_inputArea(int16 xPos, int16 yPos, int16 width, int16 height, int16 backColor, int16 frontColor, char *str,
                     int16 strSize, int16 fontIndex, char inpType, int16 *totTime);
int16 game_multiEdit(int16 time, int16 inputCount, int16 *pCurPos, Game_InputDesc *inpDesc);
// The collisions block at the position (block type 2).
void game_collisionsBlock();
void game_capturePush(int16 left, int16 top, int16 width, int16 height);
void game_capturePop(char doDraw);

} // End of namespace Gob

#endif
