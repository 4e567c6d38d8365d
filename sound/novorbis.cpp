// The older build carries no Ogg Vorbis decoder: Ogg data is refused as any data the
// decoder would not accept, and no Ogg track replaces a CD track.
#include "sound/vorbis.h"

#include "common/debug.h"

AudioStream *makeVorbisStream(Common::File *, uint32) {
	warning("Invalid file format");
	return nullptr;
}

DigitalTrackInfo *openVorbisTrackInfo(int) {
	return nullptr;
}
