// Fuzz target: the SCUMM index readers of versions 1 to 4 and their charset files, the first
// byte choosing the game and platform; the rest is the index file and the charset file too.
// Links with: pellmar_scumm
#include "scumm_old_fuzz_engine.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	ScummFuzz::fuzzDetector();
	struct Pick {
		const char *gameid;
		int platform;
		uint32 features;
	};
	// Version 2 classic and enhanced, NES and C64 version 1, version 3 old bundle and small
	// blocks (FM Towns), version 4.
	static const Pick kPicks[] = {{"maniac", Common::kPlatformPC, 0},       {"maniac", Common::kPlatformNES, 0},
	                              {"maniac", Common::kPlatformC64, 0},      {"zak", Common::kPlatformC64, 0},
	                              {"indy3", Common::kPlatformPC, 0},        {"indy3", Common::kPlatformFMTowns, 0x220},
	                              {"monkey", Common::kPlatformPC, 0}};
	const Pick &pick = kPicks[data[0] % 7];
	const bool v4 = data[0] % 7 == 6;
	// The index scrambled as the game's row says; the charset files plain.
	const bool scrambled = !v4 && pick.features != 0x220;
	std::string index((const char *)data + 1, size - 1);
	if (scrambled)
		for (char &c : index)
			c = (char)(c ^ 0xFF);
	FuzzSupport::writeScratchFile(v4 ? "000.LFL" : "00.LFL", (const uint8_t *)index.data(), index.size());
	FuzzSupport::writeScratchFile("98.LFL", data + 1, size - 1);
	FuzzSupport::writeScratchFile("902.LFL", data + 1, size - 1);
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	FuzzSupport::guarded([&] {
		std::unique_ptr<Scumm::ScummEngine> engine(ScummFuzz::makeOldEngine(pick.gameid, pick.platform, pick.features));
		engine->_numActors = 13;
		engine->readIndexFile();
		engine->loadCharset(v4 ? 2 : 1);
	});
	return 0;
}
