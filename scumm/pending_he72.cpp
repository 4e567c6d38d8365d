// Handlers still to be written; each ends its script with a warning meanwhile.
#include "scumm/scumm_he.h"

namespace Scumm {

// Gives the version 72 opcodes listed here one shared outcome: a warning with the opcode's name,
// then the end of the script that ran it. The handlers go through opcodeNotBuilt of the version 60
// class, which they inherit. They leave the script's arguments where they are and produce no
// value, which is harmless just because the script goes no further. The handlers are independent
// of each other and can be replaced one at a time.
void ScummEngine_v72he::o72_actorOps() {
	opcodeNotBuilt("o72_actorOps");
}

void ScummEngine_v72he::o72_captureWizImage() {
	opcodeNotBuilt("o72_captureWizImage");
}

void ScummEngine_v72he::o72_debugInput() {
	opcodeNotBuilt("o72_debugInput");
}

void ScummEngine_v72he::o72_drawObject() {
	opcodeNotBuilt("o72_drawObject");
}

void ScummEngine_v72he::o72_drawWizImage() {
	opcodeNotBuilt("o72_drawWizImage");
}

void ScummEngine_v72he::o72_findAllObjects() {
	opcodeNotBuilt("o72_findAllObjects");
}

void ScummEngine_v72he::o72_findObject() {
	opcodeNotBuilt("o72_findObject");
}

void ScummEngine_v72he::o72_findObjectWithClassOf() {
	opcodeNotBuilt("o72_findObjectWithClassOf");
}

void ScummEngine_v72he::o72_getObjectImageX() {
	opcodeNotBuilt("o72_getObjectImageX");
}

void ScummEngine_v72he::o72_getObjectImageY() {
	opcodeNotBuilt("o72_getObjectImageY");
}

void ScummEngine_v72he::o72_getPixel() {
	opcodeNotBuilt("o72_getPixel");
}

void ScummEngine_v72he::o72_getResourceSize() {
	opcodeNotBuilt("o72_getResourceSize");
}

void ScummEngine_v72he::o72_getSoundPosition() {
	opcodeNotBuilt("o72_getSoundPosition");
}

void ScummEngine_v72he::o72_getTimer() {
	opcodeNotBuilt("o72_getTimer");
}

void ScummEngine_v72he::o72_isAnyOf() {
	opcodeNotBuilt("o72_isAnyOf");
}

// No other script is started from here; the one that asked for the jump ends.
void ScummEngine_v72he::o72_jumpToScript() {
	opcodeNotBuilt("o72_jumpToScript");
}

void ScummEngine_v72he::o72_kernelGetFunctions() {
	opcodeNotBuilt("o72_kernelGetFunctions");
}

void ScummEngine_v72he::o72_printWizImage() {
	opcodeNotBuilt("o72_printWizImage");
}

// Nothing is pushed, so the code after this opcode would find its value absent; ending the script
// keeps that code from running.
void ScummEngine_v72he::o72_pushDWord() {
	opcodeNotBuilt("o72_pushDWord");
}

void ScummEngine_v72he::o72_resetCutscene() {
	opcodeNotBuilt("o72_resetCutscene");
}

void ScummEngine_v72he::o72_roomOps() {
	opcodeNotBuilt("o72_roomOps");
}

void ScummEngine_v72he::o72_setTimer() {
	opcodeNotBuilt("o72_setTimer");
}

void ScummEngine_v72he::o72_setWindowCaption() {
	opcodeNotBuilt("o72_setWindowCaption");
}

void ScummEngine_v72he::o72_startObject() {
	opcodeNotBuilt("o72_startObject");
}

// The calling script ends too, although a start would normally let it go on.
void ScummEngine_v72he::o72_startScript() {
	opcodeNotBuilt("o72_startScript");
}

void ScummEngine_v72he::o72_systemOps() {
	opcodeNotBuilt("o72_systemOps");
}

void ScummEngine_v72he::o72_talkActor() {
	opcodeNotBuilt("o72_talkActor");
}

void ScummEngine_v72he::o72_talkEgo() {
	opcodeNotBuilt("o72_talkEgo");
}

void ScummEngine_v72he::o72_traceStatus() {
	opcodeNotBuilt("o72_traceStatus");
}

void ScummEngine_v72he::o72_verbOps() {
	opcodeNotBuilt("o72_verbOps");
}

} // End of namespace Scumm
