// The older build's SCUMM volumes.
#include "scumm/master_volume.h"

namespace Scumm {

namespace {

// The settings are unchecked text: a product of two of them must stay in range.
int clampVolume(int v) {
	return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // End of anonymous namespace

MasterVolumeLevels masterVolumeLevels(int master, int music, int sfx, int speech, bool digital) {
	const int m = clampVolume(master), mu = clampVolume(music), s = clampVolume(sfx), sp = clampVolume(speech);
	MasterVolumeLevels levels;
	levels.musicEngine = mu * m / 255;
	levels.groupMusic = levels.groupEffects = levels.groupSpeech = 127;
	if (digital) {
		// iMUSE Digital's groups carry the three settings (its music among them, so the
		// music level is the overall one too).
		levels.music = levels.effects = levels.speech = m;
		levels.groupMusic = mu / 2;
		levels.groupEffects = s / 2;
		levels.groupSpeech = sp / 2;
	} else {
		levels.music = mu;
		levels.effects = s * m / 255;
		levels.speech = levels.effects;
	}
	return levels;
}

} // End of namespace Scumm
