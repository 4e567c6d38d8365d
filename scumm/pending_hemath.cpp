// Handlers still to be written; each ends its script with a warning meanwhile.
#include "scumm/scumm_he.h"

namespace Scumm {

// Cuts a script short, after a warning, at the array and geometry opcodes of versions 100 and 90.
// No array is created, resized or sorted and no number is computed: each body just passes its name
// to opcodeNotBuilt.
void ScummEngine_v100he::o100_arrayOps() {
	opcodeNotBuilt("o100_arrayOps");
}

void ScummEngine_v100he::o100_dim2dim2Array() {
	opcodeNotBuilt("o100_dim2dim2Array");
}

void ScummEngine_v100he::o100_dim2dimArray() {
	opcodeNotBuilt("o100_dim2dimArray");
}

// The array does not come into being, so the script has to end before it indexes it.
void ScummEngine_v100he::o100_dimArray() {
	opcodeNotBuilt("o100_dimArray");
}

void ScummEngine_v100he::o100_redim2dimArray() {
	opcodeNotBuilt("o100_redim2dimArray");
}

void ScummEngine_v100he::o100_redimArray() {
	opcodeNotBuilt("o100_redimArray");
}

void ScummEngine_v90he::o90_atan2() {
	opcodeNotBuilt("o90_atan2");
}

void ScummEngine_v90he::o90_cos() {
	opcodeNotBuilt("o90_cos");
}

void ScummEngine_v90he::o90_dim2dim2Array() {
	opcodeNotBuilt("o90_dim2dim2Array");
}

void ScummEngine_v90he::o90_getDistanceBetweenPoints() {
	opcodeNotBuilt("o90_getDistanceBetweenPoints");
}

void ScummEngine_v90he::o90_getLinesIntersectionPoint() {
	opcodeNotBuilt("o90_getLinesIntersectionPoint");
}

void ScummEngine_v90he::o90_getPolygonOverlap() {
	opcodeNotBuilt("o90_getPolygonOverlap");
}

void ScummEngine_v90he::o90_getSegmentAngle() {
	opcodeNotBuilt("o90_getSegmentAngle");
}

void ScummEngine_v90he::o90_redim2dimArray() {
	opcodeNotBuilt("o90_redim2dimArray");
}

void ScummEngine_v90he::o90_sin() {
	opcodeNotBuilt("o90_sin");
}

void ScummEngine_v90he::o90_sortArray() {
	opcodeNotBuilt("o90_sortArray");
}

void ScummEngine_v90he::o90_sqrt() {
	opcodeNotBuilt("o90_sqrt");
}

} // End of namespace Scumm
