// The older build's SCUMM volumes: its master volume scales the music engine and the
// effects.
#ifndef SCUMM_MASTER_VOLUME_H
#define SCUMM_MASTER_VOLUME_H

namespace Scumm {

struct MasterVolumeLevels {
	int musicEngine; // for MusicEngine::setMusicVolume
	// The mixer's sound-type volumes.
	int music, effects, speech;
};

// From the four settings, each taken as 0 to 255 first. Without iMUSE Digital the master
// volume scales the music engine and every channel that is not music; with it, it scales
// the three volume groups, each at half its setting out of 127.
MasterVolumeLevels masterVolumeLevels(int master, int music, int sfx, int speech, bool digital);

} // End of namespace Scumm

#endif
