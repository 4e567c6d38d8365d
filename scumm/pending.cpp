// Operations the engine core calls that the script, graphics, text, object, actor, sound, save,
// Humongous and digital-audio parts of the engine fill in. Each body here is the least that keeps
// a game running until its part lands; the part then takes the operation over from this file.
#include "common/debug.h"
#include "common/endian.h"
#include "common/savefile.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/costume.h"
#include "scumm/imuse.h"
#include "scumm/korean.h"
#include "sound/audiostream.h"
#include "sound/mididrv.h"
#include "scumm/debugger.h"
#include "scumm/dialogs.h"
#include "scumm/file_c64.h"
#include "scumm/file_nes.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/resource_v7he.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"
#include "scumm/serializer.h"
#include "scumm/sound.h"
#include "scumm/sprite_he.h"
#include "scumm/verbs.h"
#include "scumm/wiz_he.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

// ---- the script machine of versions 6 to 8 (SCUMM scripts 3 and 4, Humongous 1 to 3) ----

// ---- Humongous (Humongous 1 to 4) ----

void ScummEngine_v60he::opcodeNotBuilt(const char *name) {
	warning("%s: not built yet, the script ends here", name);
	stopObjectCode();
}

// ---- graphics (SCUMM 3 and 4) ----

// ---- objects (SCUMM 4) ----

// ---- actors and costumes (SCUMM 5) ----

// ---- text, verbs and cursors (SCUMM 6) ----

} // End of namespace Scumm
