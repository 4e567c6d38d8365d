// Fuzz target: an HE music file made of the input, its table read for HE 70 to 80 and the
// tracks it names started.
// Links with: pellmar_scumm
#include "scumm/sound.h"
#include "scumm_sound_fuzz_engine.h"

namespace {

Scumm::ScummEngine *musicEngine() {
	static Scumm::ScummEngine *vm = ScummFuzz::makeSoundEngine(0, "music");
	return vm;
}

const uint8 kVersions[4] = {70, 72, 80, 99};

} // End of anonymous namespace

// data[0]: bits 0-1 the HE version; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 1 << 18)
		return 0;
	Scumm::ScummEngine *vm = musicEngine();
	Scumm::Sound *s = vm->_soundFrontEnd;
	vm->_heversion = kVersions[data[0] & 3];
	FuzzSupport::writeScratchFile("music.he4", data + 1, size - 1);
	FuzzSupport::guarded([&] {
		s->readHEMusicTable();
		for (int i = 0; i < s->_heMusicCount && i < 4; i++)
			s->playSound(s->_heMusicTable[i].id, 0, i);
	});
	s->stopAllSounds();
	s->_musicSoundId = 0;
	return 0;
}
