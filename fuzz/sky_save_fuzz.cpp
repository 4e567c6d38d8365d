// Fuzz target: Beneath a Steel Sky save blocks, checked against a small compact database
// and a data disk that holds the script modules.
// Links with: pellmar_sky
#include "fuzz_support.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/disk.h"
#include "sky/skydefs.h"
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

// A data disk of the sixteen script modules, a few bytes each: the check looks up the
// module of every script a save names.
void writeDisk() {
	const int kModules = 16;
	std::string dnr, dsk;
	for (int i = 0; i < 4; i++)
		dnr += (char)(kModules >> (8 * i));
	for (int m = 0; m < kModules; m++) {
		const uint16 nr = (uint16)(Sky::kFileFirstModule + m);
		const uint32 pos = (uint32)dsk.size(), length = 4;
		const char entry[8] = {(char)nr, (char)(nr >> 8), (char)pos, (char)(pos >> 8), (char)(pos >> 16),
		                       (char)length, 0, 0};
		dnr.append(entry, 8);
		dsk.append(length, (char)m);
	}
	FuzzSupport::writeScratchFile("sky.dnr", (const uint8_t *)dnr.data(), dnr.size());
	FuzzSupport::writeScratchFile("sky.dsk", (const uint8_t *)dsk.data(), dsk.size());
}

} // End of anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	// Read once: the check only looks at them.
	static Sky::SkyCompact *compact = nullptr;
	static Sky::Disk *disk = nullptr;
	if (!compact) {
		writeCompacts();
		writeDisk();
		Sky::SkyEngine::_systemVars.gameVersion = 372;
		compact = new Sky::SkyCompact(372);
		disk = new Sky::Disk((FuzzSupport::scratchDir() + "/").c_str());
	}
	memset(&Sky::SkyEngine::_systemVars, 0, sizeof(Sky::SkyEngine::_systemVars));
	Sky::SkyEngine::_systemVars.gameVersion = 372;
	FuzzSupport::guarded([&] {
		Sky::Control control(nullptr, nullptr, disk, nullptr, nullptr, nullptr, nullptr, nullptr, compact, nullptr);
		Common::String problem;
		control.checkSaveData(data, (uint32)size, problem);
	});
	return 0;
}
