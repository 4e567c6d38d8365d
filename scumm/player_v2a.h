// The Amiga music of version 2 player.
#ifndef SCUMM_PLAYER_V2A_H
#define SCUMM_PLAYER_V2A_H

#include "scumm/music.h"

namespace Scumm {

class ScummEngine;

class Player_V2A : public MusicEngine {
public:
	explicit Player_V2A(ScummEngine *scumm);
	~Player_V2A() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;

	ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
