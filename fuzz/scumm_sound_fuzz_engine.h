// Shared by the SCUMM sound fuzz targets: a version 5 engine with its variables, sound slots
// and a sound front end, as the starter and the speech code need them.
#ifndef FUZZ_SCUMM_SOUND_FUZZ_ENGINE_H
#define FUZZ_SCUMM_SOUND_FUZZ_ENGINE_H

#include "scumm/resource.h"
#include "scumm/sound.h"
#include "scumm_fuzz_engine.h"

namespace ScummFuzz {

// soundSlots slots of sounds 0..soundSlots-1 (none when 0); files named after baseName.
inline Scumm::ScummEngine *makeSoundEngine(int soundSlots, const char *baseName) {
	Scumm::ScummEngine *vm = makeEngine("monkey2");
	Scumm::g_currentScummEngine = vm;
	if (soundSlots)
		vm->allocResTypeData(Scumm::rtSound, 0, soundSlots, "sound", 1);
	vm->_numSounds = soundSlots ? soundSlots - 1 : 0;
	vm->_numVariables = 800;
	vm->_globalVars = new int32[800]();
	vm->_fileBaseName = baseName;
	vm->_soundFrontEnd = new Scumm::Sound(vm);
	// The resources' ages begun, as the first block made begins them: else only the first
	// input would age them.
	vm->res._expireCounter = 0xFF;
	return vm;
}

} // End of namespace ScummFuzz

#endif
