// MP3 streams (libmad) and compressed replacements of CD audio tracks.
#ifndef SOUND_MP3_H
#define SOUND_MP3_H

#include "common/types.h"
#include "sound/mixer.h"

class AudioStream;

namespace Common {
class File;
}

// A compressed file that stands in for one CD audio track ("track%d.mp3" or
// "track%d.ogg"). Positions and lengths are CD frames of 1/75 s.
class DigitalTrackInfo {
public:
	// True when the file is unusable; its factory then deletes the object at once.
	virtual bool error() = 0;
	// Starts, as music on the mixer, the stretch beginning startFrame frames into the
	// track and lasting duration frames (0: to the end); *handle gets its handle.
	virtual void play(Audio::Mixer *mixer, Audio::SoundHandle *handle, int startFrame, int duration) = 0;
	virtual ~DigitalTrackInfo() {}
};

// A new MP3 stream over the file's data from its position. With size not 0, that many
// bytes (at most what the file holds) are read at once and the stream keeps no hold on
// the file; with size 0 it streams from the file and takes a reference on it.
AudioStream *makeMP3Stream(Common::File *file, uint32 size);

// Opens "track<track>.mp3" through the file search path; null when it is missing or
// holds no MPEG audio.
DigitalTrackInfo *openMP3TrackInfo(int track);

#endif
