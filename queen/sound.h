// Sound effects and speech samples of the Queen data file, and songs by number.
#ifndef QUEEN_SOUND_H
#define QUEEN_SOUND_H

#include "queen/defs.h"
#include "sound/mixer.h"

namespace Queen {

class QueenEngine;
struct SavedGame;

class Sound {
public:
	Sound(Audio::Mixer *mixer, QueenEngine *vm);
	virtual ~Sound() {}

	// Plays the named sample on the handle; true when it was found and started.
	virtual bool sfxPlay(const char *name, Audio::SoundHandle *soundHandle) = 0;

	// The right subclass for the data file's compression byte.
	static Sound *makeSoundInstance(Audio::Mixer *mixer, QueenEngine *vm, uint8 compression);

	// Effect 1..136 (0 nothing); speech samples wait on their own handle.
	void playSfx(uint16 sfx, bool isSpeech);
	// A speech sample by its base name (spaces among its first 8 characters become '0').
	void playSpeech(const char *base, bool isSpeech);
	void playSong(int16 songNum);
	// Waits while the speech (or effect) handle still plays.
	void waitFinished(bool isSpeech);

	// The save-game section: lastOverride, 2 bytes big-endian. Loading starts nothing.
	void saveState(byte *&ptr) const;
	void loadState(const SavedGame &game);

	bool sfxOn() const { return _sfxToggle; }
	void sfxToggle(bool val) { _sfxToggle = val; }
	void toggleSfx() { _sfxToggle = !_sfxToggle; }
	bool speechOn() const { return _speechToggle; }
	void speechToggle(bool val) { _speechToggle = val; }
	void toggleSpeech() { _speechToggle = !_speechToggle; }
	bool musicOn() const { return _musicToggle; }
	void musicToggle(bool val) { _musicToggle = val; }
	void toggleMusic() { _musicToggle = !_musicToggle; }
	bool speechSfxExists() const { return _speechSfxExists; }
	int16 lastOverride() const { return _lastOverride; }
	Audio::SoundHandle sfxHandle() const { return _sfxHandle; }
	Audio::SoundHandle speechHandle() const { return _speechHandle; }

	enum { SFX_COUNT = 136 };
	static const char *const _sfxName[SFX_COUNT];

protected:
	void playSound(const char *base, bool isSpeech);

	Audio::Mixer *_mixer;
	QueenEngine *_vm;
	bool _sfxToggle;
	bool _speechToggle;
	bool _musicToggle;
	bool _speechSfxExists;
	int16 _lastOverride;
	Audio::SoundHandle _sfxHandle;
	Audio::SoundHandle _speechHandle;
};

class SilentSound : public Sound {
public:
	SilentSound(Audio::Mixer *mixer, QueenEngine *vm) : Sound(mixer, vm) {}
	bool sfxPlay(const char *name, Audio::SoundHandle *soundHandle) override;
};

// Raw 8-bit unsigned mono at 11,025 Hz after a 110-byte header.
class SBSound : public Sound {
public:
	SBSound(Audio::Mixer *mixer, QueenEngine *vm) : Sound(mixer, vm) {}
	bool sfxPlay(const char *name, Audio::SoundHandle *soundHandle) override;

	enum { SB_HEADER_SIZE = 110, SB_RATE = 11025 };
};

class MP3Sound : public Sound {
public:
	MP3Sound(Audio::Mixer *mixer, QueenEngine *vm) : Sound(mixer, vm) {}
	bool sfxPlay(const char *name, Audio::SoundHandle *soundHandle) override;
};

class OGGSound : public Sound {
public:
	OGGSound(Audio::Mixer *mixer, QueenEngine *vm) : Sound(mixer, vm) {}
	bool sfxPlay(const char *name, Audio::SoundHandle *soundHandle) override;
};

} // End of namespace Queen

#endif
