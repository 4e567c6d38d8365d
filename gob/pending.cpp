// Stand-ins for the mult animation and goblin operations that the game loop and
// the interpreter reach: commands read their operands and do nothing more.
#include "gob/pending.h"

#include "common/debug.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/scenery.h"
#include "gob/util.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

int16 mult_checkKeysFrame;

void pending_reset() {
	mult_checkKeysFrame = 0;
}

// ---- multi-object animation and goblins ----

// The scenery part of the animations' set-up and clean-up is built: its slots start free
// and everything loaded is freed at the TOT's end.
void mult_initAll() { scen_initAll(); }
void mult_zeroMultData() {}
void mult_checkFreeMult() {}
void mult_freeAll() { scen_freeAll(); }

void mult_playMult(int16 startFrame, int16 endFrame, char checkEscape, char handleMouse) {
	(void)startFrame;
	(void)endFrame;
	(void)checkEscape;
	(void)handleMouse;
}

void mult_loadMult(int16 resId) { (void)resId; }
void mult_freeMult() {}

void mult_drawOperation(byte operation) { warning("STUB: inter_drawOperations(%d)", operation); }

void gob_interFunc() {
	const int16 cmd = inter_load16();
	const int16 paramCount = inter_load16();
	warning("STUB: gob_interFunc(%d)", cmd);
	inter_skip(2 * (uint16)paramCount);
}

} // End of namespace Gob
