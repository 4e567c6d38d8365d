// Fuzz target: Ogg Vorbis files, as a stream over the file and scanned as a CD track.
// Links with: pellmar_sound
#include "common/file.h"
#include "fuzz_support.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::writeScratchFile("track1.ogg", data, size);
	FuzzSupport::guarded([&] {
		Common::File *file = new Common::File();
		if (file->open("track1.ogg"))
			FuzzSupport::drain(makeVorbisStream(file, file->size()));
		file->decRef();
		delete openVorbisTrackInfo(1);
	});
	return 0;
}
