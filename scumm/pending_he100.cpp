// Handlers still to be written; each ends its script with a warning meanwhile.
#include "scumm/scumm_he.h"

namespace Scumm {

// Ends the running script whenever it reaches one of these opcodes of the version 100 interpreter.
// Each handler hands its own name to opcodeNotBuilt, which prints it in a warning and then calls
// stopObjectCode. A handler reads no operands and pushes no result, so the script must not carry
// on past it. The name string is the one clue in the log to which opcode a game needed.
void ScummEngine_v100he::o100_actorOps() {
	opcodeNotBuilt("o100_actorOps");
}

void ScummEngine_v100he::o100_cursorCommand() {
	opcodeNotBuilt("o100_cursorCommand");
}

void ScummEngine_v100he::o100_drawLine() {
	opcodeNotBuilt("o100_drawLine");
}

void ScummEngine_v100he::o100_drawObject() {
	opcodeNotBuilt("o100_drawObject");
}

void ScummEngine_v100he::o100_getResourceSize() {
	opcodeNotBuilt("o100_getResourceSize");
}

void ScummEngine_v100he::o100_isResourceLoaded() {
	opcodeNotBuilt("o100_isResourceLoaded");
}

void ScummEngine_v100he::o100_loadSBNG() {
	opcodeNotBuilt("o100_loadSBNG");
}

void ScummEngine_v100he::o100_readFile() {
	opcodeNotBuilt("o100_readFile");
}

void ScummEngine_v100he::o100_resourceRoutines() {
	opcodeNotBuilt("o100_resourceRoutines");
}

void ScummEngine_v100he::o100_roomOps() {
	opcodeNotBuilt("o100_roomOps");
}

void ScummEngine_v100he::o100_startSound() {
	opcodeNotBuilt("o100_startSound");
}

void ScummEngine_v100he::o100_systemOps() {
	opcodeNotBuilt("o100_systemOps");
}

void ScummEngine_v100he::o100_wait() {
	opcodeNotBuilt("o100_wait");
}

void ScummEngine_v100he::o100_writeFile() {
	opcodeNotBuilt("o100_writeFile");
}

} // End of namespace Scumm
