// Ogg Vorbis streams (Tremor) and compressed replacements of CD audio tracks.
#ifndef SOUND_VORBIS_H
#define SOUND_VORBIS_H

#include "common/types.h"

class AudioStream;
class DigitalTrackInfo;

namespace Common {
class File;
}

// A new stream over the size bytes of Ogg Vorbis data at the file's position; it takes
// a reference on the file. Null (with the warning "Invalid file format") when Tremor
// does not accept the data.
AudioStream *makeVorbisStream(Common::File *file, uint32 size);

// Opens "track<track>.ogg" through the file search path; null when it is missing or
// not Ogg Vorbis.
DigitalTrackInfo *openVorbisTrackInfo(int track);

#endif
