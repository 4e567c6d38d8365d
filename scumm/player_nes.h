// The NES music player.
#ifndef SCUMM_PLAYER_NES_H
#define SCUMM_PLAYER_NES_H

#include "scumm/music.h"

namespace Scumm {

class ScummEngine;

class Player_NES : public MusicEngine {
public:
	explicit Player_NES(ScummEngine *scumm);
	~Player_NES() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;

	ScummEngine *_vm;
};

} // End of namespace Scumm

#endif
