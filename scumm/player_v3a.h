// The Amiga player of the version 3 games (Indiana Jones and the Last Crusade, Loom).
#ifndef SCUMM_PLAYER_V3A_H
#define SCUMM_PLAYER_V3A_H

#include "scumm/music.h"

#include <vector>

namespace Scumm {

class ScummEngine;
class Player_MOD;

class Player_V3A : public MusicEngine {
public:
	explicit Player_V3A(ScummEngine *scumm);
	~Player_V3A() override;

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	// 0 stops everything.
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	// Ticks of music / 30.
	int getMusicTimer() const override;

	ScummEngine *_vm;

private:
	enum { kMusicSlots = 24, kSfxSlots = 16 };
	struct Slot {
		int id;    // 0 free
		int ticks; // -1 never runs out
	};
	struct Range {
		std::vector<byte> attack, loop;
		uint16 octave;
	};
	struct Instrument {
		Range range[6];
		int16 pitchAdjust;
	};

	static void updateProc(void *param);
	void update();
	bool loadInstruments();
	void stopMusic();
	// False when no music channel is free (the note is dropped).
	bool playNote(int instrument, int pitch, int volume, int duration);

	Player_MOD *_mod;
	Slot _music[kMusicSlots];
	Slot _sfx[kSfxSlots];
	int _curSong;
	std::vector<byte> _songData; // a copy of the song's resource
	uint16 _songPtr;
	uint16 _songDelay;
	int _musicTimer;
	bool _isInit;
	std::vector<Instrument> _wavetable;
};

} // End of namespace Scumm

#endif
