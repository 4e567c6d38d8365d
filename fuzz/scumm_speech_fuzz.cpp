// Fuzz target: a speech file made of the input in each layout, opened with its offset table,
// its lines started from the offsets the input names, HE lines read into sound 1 and played.
// Links with: pellmar_scumm
#include "common/endian.h"
#include "scumm/file.h"
#include "scumm/resource.h"
#include "scumm/sound.h"
#include "scumm_sound_fuzz_engine.h"

namespace {

Scumm::ScummEngine *speechEngine() {
	static Scumm::ScummEngine *vm = ScummFuzz::makeSoundEngine(4, "speech");
	return vm;
}

const char *const kNames[5] = {"speech.sou", "speech.sog", "speech.so3", "speech.tlk", "speech.he2"};

} // End of anonymous namespace

// data[0]: the layout (0 sou, 1 sog, 2 so3, 3 tlk, 4 he2); data[1..8] two big-endian offsets
// and data[9..12] a block size for the talk requests; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 13 || size > 1 << 18)
		return 0;
	Scumm::ScummEngine *vm = speechEngine();
	Scumm::Sound *s = vm->_soundFrontEnd;
	const int layout = data[0] % 5;
	for (const char *name : kNames)
		remove((FuzzSupport::scratchDir() + "/" + name).c_str());
	FuzzSupport::writeScratchFile(kNames[layout], data + 13, size - 13);
	vm->_heversion = layout == 4 ? (data[0] & 0x80 ? 80 : 72) : 0;
	const uint32 offsets[2] = {READ_BE_UINT32(data + 1), READ_BE_UINT32(data + 5)};
	const uint32 b = READ_BE_UINT32(data + 9);
	FuzzSupport::guarded([&] {
		s->setupSound();
		for (uint32 offset : offsets) {
			if (layout == 4) {
				s->startHETalkSound(offset);
				s->processSoundQues();
			} else {
				s->startTalkSound(offset, b, 2);
				if (s->_speechOffsetCount > 0)
					s->startTalkSound((uint32)s->_speechOffsets[offset % s->_speechOffsetCount].uncompressedOffset, b, 1);
			}
		}
	});
	s->stopAllSounds();
	s->_talkActive = 0;
	vm->res.nukeResource(Scumm::rtSound, 1);
	vm->_heversion = 0;
	return 0;
}
