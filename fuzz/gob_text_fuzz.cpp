// Fuzz target: the bytes as a TOT's text table and its items, each of the first items
// printed onto the back surface with a bitmap font and a sprite font in place.
// Links with: pellmar_gob
#include "gob/draw.h"
#include "gob/util.h"
#include "gob/video.h"
#include "gob_fuzz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// The TOT: a word for the command's item number, then the text table.
	std::vector<uint8_t> tot(2 + size);
	if (size)
		memcpy(tot.data() + 2, data, size);
	FuzzSupport::loadGobCode(tot.data(), tot.size());
	Gob::game_totTextData = Gob::game_totFileData + 2;
	Gob::game_totTextSize = (uint32)size;
	FuzzSupport::gobDrawingSetup();
	Gob::draw_spritesArray[3] = Gob::vid_initSurfDesc(0x13, 64, 16, 0);
	const int8 spriteFont[4] = {3, 32, 8, 8};
	memcpy(Gob::draw_fontToSprite[1], spriteFont, 4);
	for (int item = 0; item < 4; item++) {
		Gob::game_totFileData[0] = (byte)item;
		Gob::game_totFileData[1] = 0;
		Gob::inter_execPos = Gob::game_totFileData;
		FuzzSupport::guarded([] { Gob::draw_printText(); });
	}
	Gob::gob_resetState();
	return 0;
}
