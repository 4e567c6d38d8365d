// An engine of a SCUMM game of versions 1 to 4 for the fuzz targets, on a chosen platform.
#ifndef FUZZ_SCUMM_OLD_FUZZ_ENGINE_H
#define FUZZ_SCUMM_OLD_FUZZ_ENGINE_H

#include "scumm/resource.h"
#include "scumm/scumm_v2.h"
#include "scumm_fuzz_engine.h"

#include <cstring>

namespace ScummFuzz {

// features 0: the game table's own. substIndex > 0 makes the NES and C64 engines read their
// cartridge or disks.
inline Scumm::ScummEngine *makeOldEngineOfClass(const char *gameid, int platform, uint32 features, int substIndex) {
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

inline Scumm::ScummEngine *makeOldEngine(const char *gameid, int platform, uint32 features = 0, int substIndex = 0) {
	Scumm::ScummEngine *e = makeOldEngineOfClass(gameid, platform, features, substIndex);
	e->_runawayOpcodeLimit = kFuzzRunawayOpcodes;
	setStartHeapLimits(e);
	resetSilentEvents();
	FreshGui::discard();
	return e;
}

// The engine with its bands and an empty 320 x 128 room 1 entered, for drawing into.
inline Scumm::ScummEngine *makeOldEngineInRoom(const char *gameid, int platform, int version) {
	Scumm::ScummEngine *vm = makeOldEngine(gameid, platform);
	Scumm::g_currentScummEngine = vm;
	vm->_version = version;
	vm->_numCostumes = 80;
	vm->_numRooms = 4;
	vm->readMAXS(0);
	vm->allocateArrays();
	vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
	vm->initScreens(16, 144);
	byte *room = vm->res.createResource(Scumm::rtRoom, 1, 16);
	memset(room, 0, 16);
	vm->_roomResource = 1;
	vm->_roomWidth = 320;
	vm->_roomHeight = 128;
	vm->initBGBuffers(128);
	for (int i = 0; i < 256; i++)
		vm->_roomColorMap[i] = (byte)i;
	return vm;
}

// One engine of the game on the platform for a music player's target, made on the first
// call, with sound slots made at run time.
inline Scumm::ScummEngine *soundEngine(const char *gameid, int platform, int sounds) {
	static Scumm::ScummEngine *vm = nullptr;
	if (!vm) {
		vm = makeOldEngine(gameid, platform);
		Scumm::g_currentScummEngine = vm;
		vm->allocResTypeData(Scumm::rtSound, 0, sounds, "sound", 0);
	}
	return vm;
}

// Sound nr holds the bytes; none when size is 0.
inline void putSound(Scumm::ScummEngine *vm, int nr, const uint8_t *data, size_t size) {
	vm->res.nukeResource(Scumm::rtSound, nr);
	if (!size)
		return;
	byte *p = vm->res.createResource(Scumm::rtSound, nr, (uint32)size);
	memcpy(p, data, size);
}

} // End of namespace ScummFuzz

#endif
