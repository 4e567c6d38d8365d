// Fuzz target: MP3 files, read whole, streamed from the file, and scanned as a CD track.
// Links with: pellmar_sound
#include "common/file.h"
#include "fuzz_support.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::writeScratchFile("track1.mp3", data, size);
	FuzzSupport::guarded([&] {
		Common::File *file = new Common::File();
		if (file->open("track1.mp3")) {
			FuzzSupport::drain(makeMP3Stream(file, file->size()));
			file->seek(0, SEEK_SET);
			FuzzSupport::drain(makeMP3Stream(file, 0));
		}
		file->decRef();
		delete openMP3TrackInfo(1);
	});
	return 0;
}
