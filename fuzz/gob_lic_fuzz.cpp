// Fuzz target: a "gob.lic" track list read, and each of its first tracks started.
// Links with: pellmar_gob
#include "gob/cdrom.h"
#include "gob_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	FuzzSupport::resetGob();
	FuzzSupport::writeScratchFile("fuzz.lic", data, size);
	FuzzSupport::guarded([] {
		Gob::cd_readLIC("fuzz.lic");
		for (uint16 i = 0; i < Gob::cd_numTracks && i < 4; i++) {
			char name[16];
			snprintf(name, sizeof(name), "%s", (const char *)Gob::cd_LICbuffer + i * Gob::kLicRecordSize);
			Gob::cd_startTrack(name);
			Gob::cd_getTrackPos();
		}
		Gob::cd_stopPlaying();
	});
	Gob::gob_resetState();
	return 0;
}
