// The CD audio manager: CD tracks from compressed replacement files or the drive.
#ifndef SOUND_AUDIOCD_H
#define SOUND_AUDIOCD_H

#include "common/singleton.h"
#include "common/types.h"
#include "sound/mixer.h"

class DigitalTrackInfo;

// Plays "track n from frame s for d frames, so many times": from "track%d.ogg" or
// "track%d.mp3" as music through the mixer when one exists, else on the platform's CD
// drive. Frames are 1/75 s. The last ten track files examined stay open in a cache.
class AudioCDManager : public Common::Singleton<AudioCDManager> {
public:
	struct Status {
		bool playing;  // a track is playing (from a file or the drive)
		int track;
		int start;     // CD frames
		int duration;  // CD frames; 0 = to the end
		int numLoops;  // plays left; -1 = for ever
	};

	AudioCDManager();
	~AudioCDManager();

	// The mixer that replacement tracks play through: the running engine's. Set it
	// after the engine's mixer is made and clear it (null) before that mixer is
	// deleted. A new mixer forgets the sound of the old one and the cached files,
	// which belong to the previous game's folder. Without a mixer every request
	// goes to the drive.
	void setMixer(Audio::Mixer *mixer);

	// Nothing happens when numLoops and startFrame are both 0.
	void play(int track, int numLoops, int startFrame, int duration);
	void stop();
	bool isPlaying() const;
	// Called by the engines once per frame: restarts a looping track from a file, or
	// lets the platform update the drive.
	void updateCD();
	// The request being served; playing as isPlaying() says.
	Status getStatus() const;

private:
	enum { kCacheSize = 10 };

	// Cache index of the track's file, opening it when it is not cached; -1 when the
	// track has no compressed file.
	int getCachedTrack(int track);
	void clearCache();

	Status _cd;
	Audio::SoundHandle _handle;
	int _cachedTracks[kCacheSize];
	DigitalTrackInfo *_trackInfo[kCacheSize];
	int _currentCacheIdx;
	Audio::Mixer *_mixer;
};

#endif
