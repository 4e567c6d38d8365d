// Handlers still to be written; each ends its script with a warning meanwhile.
#include "scumm/scumm_he.h"

namespace Scumm {

// Stops the current script, with a warning that names the opcode, for the version 70 operations
// gathered here. All the work is in opcodeNotBuilt, inherited from ScummEngine_v60he: it warns
// first and calls stopObjectCode second. None of the handlers keeps state or depends on another,
// so one can be given a real body without touching the rest.
void ScummEngine_v70he::o70_appendString() {
	opcodeNotBuilt("o70_appendString");
}

void ScummEngine_v70he::o70_compareString() {
	opcodeNotBuilt("o70_compareString");
}

void ScummEngine_v70he::o70_concatString() {
	opcodeNotBuilt("o70_concatString");
}

void ScummEngine_v70he::o70_copyString() {
	opcodeNotBuilt("o70_copyString");
}

void ScummEngine_v70he::o70_getActorRoom() {
	opcodeNotBuilt("o70_getActorRoom");
}

void ScummEngine_v70he::o70_getCharIndexInString() {
	opcodeNotBuilt("o70_getCharIndexInString");
}

// A script that asks for a length gets no number back, not even zero; it ends before it could use
// one.
void ScummEngine_v70he::o70_getStringLen() {
	opcodeNotBuilt("o70_getStringLen");
}

void ScummEngine_v70he::o70_getStringLenForWidth() {
	opcodeNotBuilt("o70_getStringLenForWidth");
}

void ScummEngine_v70he::o70_getStringWidth() {
	opcodeNotBuilt("o70_getStringWidth");
}

void ScummEngine_v70he::o70_isResourceLoaded() {
	opcodeNotBuilt("o70_isResourceLoaded");
}

void ScummEngine_v70he::o70_kernelSetFunctions() {
	opcodeNotBuilt("o70_kernelSetFunctions");
}

void ScummEngine_v70he::o70_pickupObject() {
	opcodeNotBuilt("o70_pickupObject");
}

void ScummEngine_v70he::o70_polygonHit() {
	opcodeNotBuilt("o70_polygonHit");
}

void ScummEngine_v70he::o70_polygonOps() {
	opcodeNotBuilt("o70_polygonOps");
}

void ScummEngine_v70he::o70_resourceRoutines() {
	opcodeNotBuilt("o70_resourceRoutines");
}

void ScummEngine_v70he::o70_setWindowCaption() {
	opcodeNotBuilt("o70_setWindowCaption");
}

void ScummEngine_v70he::o70_startSound() {
	opcodeNotBuilt("o70_startSound");
}

void ScummEngine_v70he::o70_systemOps() {
	opcodeNotBuilt("o70_systemOps");
}

} // End of namespace Scumm
