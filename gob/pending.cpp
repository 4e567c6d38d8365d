// Stand-ins for the collision, scenery, mult and goblin
// operations that the game loop and the interpreter reach: surfaces exist and are
// counted, commands read their operands and do nothing more.
#include "gob/pending.h"

#include "common/debug.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/util.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

int16 game_mouseButtons;
int16 inter_mouseX, inter_mouseY;
int16 mult_checkKeysFrame;

void pending_reset() {
	game_mouseButtons = inter_mouseX = inter_mouseY = 0;
	mult_checkKeysFrame = 0;
}

// ---- collision areas and captures ----

void game_clearCollisions() {
	if (!game_collisionAreas)
		return;
	for (int i = 0; i < kCollisionCount; i++) {
		game_collisionAreas[i].id = 0;
		game_collisionAreas[i].left = -1;
	}
}

void game_collisionsBlock() {
	warning("STUB: game_collisionsBlock at offset %d", inter_offset());
	inter_execPos = nullptr;
}

int16 game_checkKeys(int16 *pMouseX, int16 *pMouseY, int16 *pButtons, char handleMouse) {
	(void)handleMouse;
	util_processInput();
	if (useMouse == 0)
		error("game_checkKeys: Can't work without mouse!");
	util_getMouseState(pMouseX, pMouseY, pButtons);
	if (*pButtons == 3)
		*pButtons = 0;
	return util_checkKey();
}

int16 game_checkCollisions(char handleMouse, int16 deltaTime, int16 *pResId, int16 *pResIndex) {
	(void)handleMouse;
	(void)deltaTime;
	if (pResId)
		*pResId = 0;
	if (pResIndex)
		*pResIndex = 0;
	snd_loopSounds();
	return game_checkKeys(&inter_mouseX, &inter_mouseY, &game_mouseButtons, 0);
}

void game_capturePush(int16 left, int16 top, int16 width, int16 height) {
	(void)left;
	(void)top;
	(void)width;
	(void)height;
}

void game_capturePop(char doDraw) { (void)doDraw; }

// ---- multi-object animation and goblins ----

void mult_initAll() {}
void mult_zeroMultData() {}
void mult_checkFreeMult() {}
void mult_freeAll() {}

void mult_playMult(int16 startFrame, int16 endFrame, char checkEscape, char handleMouse) {
	(void)startFrame;
	(void)endFrame;
	(void)checkEscape;
	(void)handleMouse;
}

void mult_loadMult(int16 resId) { (void)resId; }
void mult_freeMult() {}

void scen_drawOperation(byte operation) { warning("STUB: inter_drawOperations(%d)", operation); }

void gob_interFunc() {
	const int16 cmd = inter_load16();
	const int16 paramCount = inter_load16();
	warning("STUB: gob_interFunc(%d)", cmd);
	inter_skip(2 * (uint16)paramCount);
}

} // End of namespace Gob
