// The PC-speaker and PCjr music players of versions 1 to 4.
#ifndef SCUMM_PLAYER_V2_H
#define SCUMM_PLAYER_V2_H

#include "scumm/music.h"

namespace Scumm {

class ScummEngine;

class Player_V2 : public MusicEngine {
public:
	// pcjr: the PCjr's three voices and noise instead of the PC speaker.
	Player_V2(ScummEngine *scumm, bool pcjr);
	~Player_V2() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;

	ScummEngine *_vm;
	bool _pcjr;
};

// Version 1 Maniac Mansion's own sound format.
class Player_V1 : public Player_V2 {
public:
	Player_V1(ScummEngine *scumm, bool pcjr);
	~Player_V1() override;
};

} // End of namespace Scumm

#endif
