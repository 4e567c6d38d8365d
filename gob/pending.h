// Mult animation and goblin operations that the game loop and the interpreter
// reach. Each stands in with the least it must do (commands read their operands) until
// its own unit replaces it.
#ifndef GOB_PENDING_H
#define GOB_PENDING_H

#include "common/types.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/sound.h"
#include "gob/video.h"

namespace Gob {

// ---- multi-object animation and goblins ----
void mult_initAll();
void mult_zeroMultData();
void mult_checkFreeMult();
void mult_freeAll();
void mult_playMult(int16 startFrame, int16 endFrame, char checkEscape, char handleMouse);
void mult_loadMult(int16 resId);
void mult_freeMult();
// The mult operations 20-23 and 25 of command 0xFE, whose operands their own unit reads.
void mult_drawOperation(byte operation);
extern int16 mult_checkKeysFrame;
void gob_interFunc(); // 0xE5: reads the command and its parameters

// Frees what the stand-ins hold and returns them to their start values.
void pending_reset();

} // End of namespace Gob

#endif
