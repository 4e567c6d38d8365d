// Fuzz target: sound resources read from a data file by both readers, for each music driver,
// and the Mac0 and AdLib converters on raw data.
// Links with: pellmar_scumm
#include "scumm/file.h"
#include "scumm/resource.h"
#include "scumm_fuzz_engine.h"
#include "sound/mididrv.h"

namespace {

Scumm::ScummEngine *engine() {
	static Scumm::ScummEngine *vm = nullptr;
	if (!vm) {
		vm = ScummFuzz::makeEngine("monkey2");
		Scumm::g_currentScummEngine = vm;
		vm->allocResTypeData(Scumm::rtSound, 0, 4, "sound", 1);
	}
	return vm;
}

const int kDrivers[4] = {kMidiDriverNull, kMidiDriverAdlib, kMidiDriverPCSpeaker, kMidiDriverPCjr};

} // End of anonymous namespace

// data[0]: bits 0-1 the driver, bit 2 native MT-32, bits 3-4 the reader (0 big header,
// 1 small header, 2 old bundle, 3 the converters on the data itself).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	Scumm::ScummEngine *vm = engine();
	const byte flags = data[0];
	vm->_musicDriver = kDrivers[flags & 3];
	vm->_nativeMT32Mode = (flags & 4) != 0;
	const int reader = (flags >> 3) & 3;
	vm->_gameFeatures = reader == 2 ? Scumm::GF_OLD_BUNDLE : 0;
	vm->res.nukeResource(Scumm::rtSound, 1);
	vm->res.roomoffs[Scumm::rtSound][1] = 0;

	if (reader == 3) {
		std::vector<byte> copy(data + 1, data + size);
		FuzzSupport::guarded([&] { vm->convertADResource(Scumm::rtSound, 1, copy.data(), (int)copy.size()); });
		FuzzSupport::guarded([&] { vm->convertMac0Resource(Scumm::rtSound, 1, copy.data(), (int)copy.size()); });
		vm->res.nukeResource(Scumm::rtSound, 1);
		return 0;
	}

	FuzzSupport::writeScratchFile("sound.bin", data + 1, size - 1);
	Scumm::ScummFile *file = new Scumm::ScummFile();
	if (file->open("sound.bin")) {
		Scumm::BaseScummFile *old = vm->_fileHandle;
		vm->_fileHandle = file;
		FuzzSupport::guarded([&] {
			if (reader == 0)
				vm->readSoundResource(Scumm::rtSound, 1);
			else
				vm->readSoundResourceSmallHeader(Scumm::rtSound, 1);
		});
		vm->_fileHandle = old;
	}
	delete file;
	vm->res.nukeResource(Scumm::rtSound, 1);
	return 0;
}
