// The Amiga music of version 3 player.
#ifndef SCUMM_PLAYER_V3A_H
#define SCUMM_PLAYER_V3A_H

#include "scumm/music.h"

namespace Scumm {

class ScummEngine;

class Player_V3A : public MusicEngine {
public:
	explicit Player_V3A(ScummEngine *scumm);
	~Player_V3A() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;

	ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
