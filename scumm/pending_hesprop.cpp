// Handlers still to be written; each ends its script with a warning meanwhile.
#include "scumm/scumm_he.h"

namespace Scumm {

void ScummEngine_v100he::o100_getSpriteGroupInfo() {
	opcodeNotBuilt("o100_getSpriteGroupInfo");
}

void ScummEngine_v100he::o100_getSpriteInfo() {
	opcodeNotBuilt("o100_getSpriteInfo");
}

void ScummEngine_v100he::o100_setSpriteGroupInfo() {
	opcodeNotBuilt("o100_setSpriteGroupInfo");
}

void ScummEngine_v100he::o100_setSpriteInfo() {
	opcodeNotBuilt("o100_setSpriteInfo");
}

void ScummEngine_v90he::o90_getSpriteGroupInfo() {
	opcodeNotBuilt("o90_getSpriteGroupInfo");
}

void ScummEngine_v90he::o90_getSpriteInfo() {
	opcodeNotBuilt("o90_getSpriteInfo");
}

void ScummEngine_v90he::o90_setSpriteGroupInfo() {
	opcodeNotBuilt("o90_setSpriteGroupInfo");
}

void ScummEngine_v90he::o90_setSpriteInfo() {
	opcodeNotBuilt("o90_setSpriteInfo");
}

} // End of namespace Scumm
