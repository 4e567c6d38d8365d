// Stand-ins for the goblin operations that the game loop and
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

void pending_reset() {}

// ---- goblins ----

void gob_interFunc() {
	const int16 cmd = inter_load16();
	const int16 paramCount = inter_load16();
	warning("STUB: gob_interFunc(%d)", cmd);
	inter_skip(2 * (uint16)paramCount);
}

} // End of namespace Gob
