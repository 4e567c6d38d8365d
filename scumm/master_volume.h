// The older build's SCUMM volumes: its master volume scales the music engine and the
// effects.
#ifndef SCUMM_MASTER_VOLUME_H
#define SCUMM_MASTER_VOLUME_H

namespace Scumm {

struct MasterVolumeLevels {
	int musicEngine; // for MusicEngine::setMusicVolume
	// The mixer's sound-type volumes.
	int music, effects, speech;
	// iMUSE Digital's group volumes, 0..127.
	int groupMusic, groupEffects, groupSpeech;
};

// From the four settings, each taken as 0 to 255 first. Without iMUSE Digital the master
// volume scales the music engine and every channel that is not music. With it the master
// volume is the mixer's over every channel, and iMUSE Digital's three groups take half
// their settings.
MasterVolumeLevels masterVolumeLevels(int master, int music, int sfx, int speech, bool digital);

} // End of namespace Scumm

#endif
