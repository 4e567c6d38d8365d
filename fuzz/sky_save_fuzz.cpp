// Fuzz target: Beneath a Steel Sky save blocks, checked against a small compact database.
// Links with: pellmar_sky
#include "fuzz_support.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/sky.h"

#include "../test/sky/cpt_builder.h"

#include <cstring>
#include <string>

namespace {

// A compact file with full records, a data list, a type-6 compact and a save list.
void writeCompacts() {
	static bool written = false;
	if (written)
		return;
	written = true;
	SkyTest::CptBuilder cpt({400, 16});
	for (uint16 id = 1; id < 400; id++)
		cpt.set(id, std::vector<uint16>(111, 0), "cpt" + std::to_string(id));
	cpt.set(0x1000, std::vector<uint16>(32, 0), "list", 6);
	for (uint16 id : {101, 102, 0x1000, 191, 194})
		cpt.saveId(id);
	cpt.resetData({0, 0}, {{372, {}}});
	const std::string data = cpt.build();
	FuzzSupport::writeScratchFile("sky.cpt", (const uint8_t *)data.data(), data.size());
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	writeCompacts();
	memset(&Sky::SkyEngine::_systemVars, 0, sizeof(Sky::SkyEngine::_systemVars));
	Sky::SkyEngine::_systemVars.gameVersion = 372;
	FuzzSupport::guarded([&] {
		Sky::SkyCompact compact(372);
		Sky::Control control(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &compact, nullptr);
		Common::String problem;
		control.checkSaveData(data, (uint32)size, problem);
	});
	return 0;
}
