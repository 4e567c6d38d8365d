// Handlers still to be written; each ends its script with a warning meanwhile.
#include "scumm/scumm_he.h"

namespace Scumm {

// Ends the script with a named warning for opcodes of two interpreters, versions 100 and 90, that
// sit together here. Both classes reach the same opcodeNotBuilt, so the outcome does not depend on
// the version; the prefix in the string tells in the log which of the two ran.
void ScummEngine_v100he::o100_jumpToScript() {
	opcodeNotBuilt("o100_jumpToScript");
}

void ScummEngine_v100he::o100_jumpToScriptUnk() {
	opcodeNotBuilt("o100_jumpToScriptUnk");
}

void ScummEngine_v100he::o100_startScript() {
	opcodeNotBuilt("o100_startScript");
}

void ScummEngine_v100he::o100_startScriptUnk() {
	opcodeNotBuilt("o100_startScriptUnk");
}

void ScummEngine_v90he::o90_cond() {
	opcodeNotBuilt("o90_cond");
}

void ScummEngine_v90he::o90_dup_n() {
	opcodeNotBuilt("o90_dup_n");
}

void ScummEngine_v90he::o90_findAllObjectsWithClassOf() {
	opcodeNotBuilt("o90_findAllObjectsWithClassOf");
}

void ScummEngine_v90he::o90_getActorAnimProgress() {
	opcodeNotBuilt("o90_getActorAnimProgress");
}

void ScummEngine_v90he::o90_getActorData() {
	opcodeNotBuilt("o90_getActorData");
}

void ScummEngine_v90he::o90_getObjectData() {
	opcodeNotBuilt("o90_getObjectData");
}

void ScummEngine_v90he::o90_jumpToScriptUnk() {
	opcodeNotBuilt("o90_jumpToScriptUnk");
}

void ScummEngine_v90he::o90_kernelGetFunctions() {
	opcodeNotBuilt("o90_kernelGetFunctions");
}

void ScummEngine_v90he::o90_kernelSetFunctions() {
	opcodeNotBuilt("o90_kernelSetFunctions");
}

// Even the plain arithmetic handlers leave their operands alone and push no result, so an
// expression that uses one is abandoned together with its script.
void ScummEngine_v90he::o90_max() {
	opcodeNotBuilt("o90_max");
}

void ScummEngine_v90he::o90_min() {
	opcodeNotBuilt("o90_min");
}

void ScummEngine_v90he::o90_mod() {
	opcodeNotBuilt("o90_mod");
}

void ScummEngine_v90he::o90_shl() {
	opcodeNotBuilt("o90_shl");
}

void ScummEngine_v90he::o90_shr() {
	opcodeNotBuilt("o90_shr");
}

void ScummEngine_v90he::o90_startScriptUnk() {
	opcodeNotBuilt("o90_startScriptUnk");
}

void ScummEngine_v90he::o90_xor() {
	opcodeNotBuilt("o90_xor");
}

} // End of namespace Scumm
