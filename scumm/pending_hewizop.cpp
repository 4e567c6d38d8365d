// Handlers still to be written; each ends its script with a warning meanwhile.
#include "scumm/scumm_he.h"

namespace Scumm {

// Stops the running script at the image, palette, video and fill opcodes of versions 100 and 90,
// naming the opcode in a warning. The screen, the palette and the video state stay as they were,
// because the handlers do no more than call opcodeNotBuilt.
void ScummEngine_v100he::o100_floodFill() {
	opcodeNotBuilt("o100_floodFill");
}

void ScummEngine_v100he::o100_getPaletteData() {
	opcodeNotBuilt("o100_getPaletteData");
}

void ScummEngine_v100he::o100_getVideoData() {
	opcodeNotBuilt("o100_getVideoData");
}

void ScummEngine_v100he::o100_getWizData() {
	opcodeNotBuilt("o100_getWizData");
}

void ScummEngine_v100he::o100_paletteOps() {
	opcodeNotBuilt("o100_paletteOps");
}

void ScummEngine_v100he::o100_videoOps() {
	opcodeNotBuilt("o100_videoOps");
}

// The script ends at the first such opcode, so a sequence of them gives one warning for each run
// of the script.
void ScummEngine_v100he::o100_wizImageOps() {
	opcodeNotBuilt("o100_wizImageOps");
}

void ScummEngine_v90he::o90_floodFill() {
	opcodeNotBuilt("o90_floodFill");
}

void ScummEngine_v90he::o90_fontUnk() {
	opcodeNotBuilt("o90_fontUnk");
}

void ScummEngine_v90he::o90_getPaletteData() {
	opcodeNotBuilt("o90_getPaletteData");
}

void ScummEngine_v90he::o90_getVideoData() {
	opcodeNotBuilt("o90_getVideoData");
}

void ScummEngine_v90he::o90_getWizData() {
	opcodeNotBuilt("o90_getWizData");
}

void ScummEngine_v90he::o90_paletteOps() {
	opcodeNotBuilt("o90_paletteOps");
}

void ScummEngine_v90he::o90_videoOps() {
	opcodeNotBuilt("o90_videoOps");
}

void ScummEngine_v90he::o90_wizImageOps() {
	opcodeNotBuilt("o90_wizImageOps");
}

} // End of namespace Scumm
