// Fuzz target: Beneath a Steel Sky text sections, decoded with the game's tree and laid out.
// Links with: pellmar_sky
#include "fuzz_support.h"
#include "sky/compact.h"
#include "sky/disk.h"
#include "sky/sky.h"
#include "sky/text.h"

#include "../test/sky/cpt_builder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A data disk holding one font, and a compact file for the text compacts.
void writeGame() {
	static bool written = false;
	if (written)
		return;
	written = true;
	std::vector<uint8_t> font(128 + 125 * 48, 0);
	for (int i = 0; i < 128; i++)
		font[i] = 6;
	for (size_t i = 128; i < font.size(); i += 4)
		font[i + 2] = 0xFC;
	std::vector<uint8_t> dnr = {1, 0, 0, 0, (uint8_t)(60150 & 0xFF), (uint8_t)(60150 >> 8), 0, 0, 0,
	                            (uint8_t)font.size(), (uint8_t)(font.size() >> 8), 0};
	FuzzSupport::writeScratchFile("sky.dnr", dnr.data(), dnr.size());
	FuzzSupport::writeScratchFile("sky.dsk", font.data(), font.size());
	SkyTest::CptBuilder cpt({64});
	for (uint16 id = 1; id < 64; id++)
		cpt.set(id, std::vector<uint16>(111, 0), "cpt" + std::to_string(id));
	cpt.resetData({0, 0}, {{372, {}}});
	const std::string data = cpt.build();
	FuzzSupport::writeScratchFile("sky.cpt", (const uint8_t *)data.data(), data.size());
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	writeGame();
	memset(&Sky::SkyEngine::_systemVars, 0, sizeof(Sky::SkyEngine::_systemVars));
	Sky::SkyEngine::_systemVars.gameVersion = 372;
	FuzzSupport::guarded([&] {
		// Read once: the text is laid out without a compact, so none of them changes.
		static Sky::Disk &disk = *new Sky::Disk(FuzzSupport::scratchDir().c_str());
		static Sky::SkyCompact &compact = *new Sky::SkyCompact(372);
		Sky::Text text(&disk, &compact);
		byte *section = (byte *)malloc(size + 1);
		memcpy(section, data, size);
		Sky::SkyEngine::setItem(Sky::Text::kFirstSectionSlot, section, (uint32)size);
		for (uint16 num : {0, 1, 31, 32, 100, 0x234, 0xFFF}) {
			text.decodeText(num);
			Sky::RenderedText r = text.renderText(text.textBuffer(), nullptr, true, 320, 241);
			free(r.textData);
		}
	});
	Sky::SkyEngine::freeAllItems();
	return 0;
}
