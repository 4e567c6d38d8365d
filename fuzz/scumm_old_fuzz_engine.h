// An engine of a SCUMM game of versions 1 to 4 for the fuzz targets, on a chosen platform.
#ifndef FUZZ_SCUMM_OLD_FUZZ_ENGINE_H
#define FUZZ_SCUMM_OLD_FUZZ_ENGINE_H

#include "scumm/scumm_v2.h"
#include "scumm_fuzz_engine.h"

namespace ScummFuzz {

// features 0: the game table's own. substIndex > 0 makes the NES and C64 engines read their
// cartridge or disks.
inline Scumm::ScummEngine *makeOldEngine(const char *gameid, int platform, uint32 features = 0, int substIndex = 0) {
	GameDetector &detector = fuzzDetector();
	detector._targetName = gameid;
	Scumm::ScummGameEntry game = *Scumm::findGameEntry(gameid);
	game.platform = platform;
	if (features)
		game.features = features;
	const byte md5[16] = {0};
	OSystem *system = silentSystem();
	switch (game.version) {
	case 1:
	case 2:
		if (game.id == Scumm::GID_MANIAC && platform == Common::kPlatformC64)
			return new Scumm::ScummEngine_c64(&detector, system, game, md5, substIndex);
		return new Scumm::ScummEngine_v2(&detector, system, game, md5, substIndex);
	case 3:
		if (game.features & Scumm::GF_OLD_BUNDLE)
			return new Scumm::ScummEngine_v3old(&detector, system, game, md5, substIndex);
		return new Scumm::ScummEngine_v3(&detector, system, game, md5, substIndex);
	default:
		return new Scumm::ScummEngine_v4(&detector, system, game, md5, substIndex);
	}
}

} // End of namespace ScummFuzz

#endif
