// Goblin operations that the game loop and the interpreter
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

// ---- goblins ----
void gob_interFunc(); // 0xE5: reads the command and its parameters

// Frees what the stand-ins hold and returns them to their start values.
void pending_reset();

} // End of namespace Gob

#endif
