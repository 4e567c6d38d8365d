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
	if (digital) {
		// The groups run 0 to 127, under the master volume as the overall one.
		levels.music = m * (mu / 2) / 127;
		levels.effects = m * (s / 2) / 127;
		levels.speech = m * (sp / 2) / 127;
	} else {
		levels.music = mu;
		levels.effects = s * m / 255;
		levels.speech = levels.effects;
	}
	return levels;
}

} // End of namespace Scumm
