// The Amiga player of the version 2 games: each sound is known by the CRC-32 of its data.
#ifndef SCUMM_PLAYER_V2A_H
#define SCUMM_PLAYER_V2A_H

#include "scumm/music.h"

namespace Scumm {

class ScummEngine;
class Player_MOD;
class V2A_Sound;

class Player_V2A : public MusicEngine {
public:
	explicit Player_V2A(ScummEngine *scumm);
	~Player_V2A() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() const override { return 0; }

	// The sound class that plays data of this CRC-32; null for an unknown one.
	static V2A_Sound *findSound(uint32 crc);

	ScummEngine *_vm;

private:
	enum { kSlots = 8 };
	struct Slot {
		int id;
		V2A_Sound *sound;
	};
	static void updateProc(void *param);
	void update();
	void freeSlot(Slot &s);

	Player_MOD *_mod;
	Slot _slot[kSlots];
};

} // End of namespace Scumm

#endif
