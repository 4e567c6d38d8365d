// Handlers still to be written; each ends its script with a warning meanwhile.
#include "scumm/scumm_he.h"

namespace Scumm {

void ScummEngine_v80he::o80_cursorCommand() {
	opcodeNotBuilt("o80_cursorCommand");
}

void ScummEngine_v80he::o80_drawLine() {
	opcodeNotBuilt("o80_drawLine");
}

void ScummEngine_v80he::o80_drawWizPolygon() {
	opcodeNotBuilt("o80_drawWizPolygon");
}

void ScummEngine_v80he::o80_getSoundVar() {
	opcodeNotBuilt("o80_getSoundVar");
}

void ScummEngine_v80he::o80_loadSBNG() {
	opcodeNotBuilt("o80_loadSBNG");
}

void ScummEngine_v80he::o80_setState() {
	opcodeNotBuilt("o80_setState");
}

void ScummEngine_v80he::o80_stringToInt() {
	opcodeNotBuilt("o80_stringToInt");
}

} // End of namespace Scumm
