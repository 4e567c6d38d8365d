// Simon engine: the speech and effects archives and the three sound handles.
#ifndef SIMON_SOUND_H
#define SIMON_SOUND_H

#include "common/types.h"
#include "sound/mixer.h"

namespace Common {
class File;
}

namespace Simon {

struct GameFileNames;
class SimonEngine;

// A sound archive: a table of 32-bit offsets, then the sounds in one encoding.
class BaseSound {
public:
	// Reads the offsets table at base of file, which it owns when ownsFile is set (a
	// shared reference otherwise); bigEndian for the per-room speech and game id 11's effects.
	BaseSound(Audio::Mixer *mixer, Common::File *file, uint32 base = 0, bool bigEndian = false, bool ownsFile = true);
	// Uses a table of count offsets it does not own; the last one ends the last sound.
	BaseSound(Audio::Mixer *mixer, Common::File *file, const uint32 *offsets, uint32 count);
	virtual ~BaseSound();

	// Plays sound on a new channel whose handle goes to *handle; nothing for a number
	// the table does not hold.
	virtual void playSound(uint sound, Audio::SoundHandle *handle, byte flags) = 0;

	// Sounds in the table (the entry behind the last one is the end).
	uint32 count() const { return _count ? _count - 1 : 0; }

protected:
	// Where sound starts, false (with a warning) for a number past the table or the file.
	bool locate(uint sound, uint32 &offset) const;
	// The bytes from sound's offset to the next different offset.
	uint32 compressedSize(uint sound) const;

	Common::File *_file;
	uint32 *_offsets;
	uint32 _count; // entries of _offsets, the end entry included
	Audio::Mixer *_mixer;
	bool _freeOffsets;
	bool _ownsFile;
};

class WavSound : public BaseSound {
public:
	using BaseSound::BaseSound;
	void playSound(uint sound, Audio::SoundHandle *handle, byte flags) override;
};

class VocSound : public BaseSound {
public:
	using BaseSound::BaseSound;
	void playSound(uint sound, Audio::SoundHandle *handle, byte flags) override;
};

class RawSound : public BaseSound {
public:
	using BaseSound::BaseSound;
	void playSound(uint sound, Audio::SoundHandle *handle, byte flags) override;
};

class MP3Sound : public BaseSound {
public:
	using BaseSound::BaseSound;
	void playSound(uint sound, Audio::SoundHandle *handle, byte flags) override;
};

class VorbisSound : public BaseSound {
public:
	using BaseSound::BaseSound;
	void playSound(uint sound, Audio::SoundHandle *handle, byte flags) override;
};

class Sound {
public:
	Sound(SimonEngine *vm, const GameFileNames *gss, Audio::Mixer *mixer);
	~Sound();

	void readSfxFile(const char *filename);
	// Simon 2: the effects of a tables file, a block at base of the game archive.
	void loadEffectsTable(Common::File *gameFile, uint32 base);
	void readVoiceFile(const char *filename);

	void playVoice(uint sound);
	void playEffect(uint sound);
	void playAmbientSound(uint sound);
	// The Feeble Files: WAV sound number sound of a block of size bytes in memory.
	void playSoundData(const byte *soundData, uint32 size, uint sound, uint pan, uint vol, bool ambient);

	bool hasSpeechFile() const { return _hasVoiceFile; }
	bool hasEffectsFile() const { return _hasEffectsFile; }
	bool isSpeechPlaying();
	void stopSpeech();
	void stopAllSounds();
	void pauseEffects(bool paused);
	void pauseAmbient(bool paused);

	// For the tests and the debugger.
	BaseSound *voice() const { return _voice; }
	BaseSound *effects() const { return _effects; }
	uint ambientPlaying() const { return _ambientPlaying; }
	uint lastVoiceFile() const { return _lastVoiceFile; }
	Audio::SoundHandle voiceHandle() const { return _voiceHandle; }
	Audio::SoundHandle effectsHandle() const { return _effectsHandle; }
	Audio::SoundHandle ambientHandle() const { return _ambientHandle; }

private:
	bool loadVoiceIndex();

	SimonEngine *_vm;
	Audio::Mixer *_mixer;
	BaseSound *_voice;
	BaseSound *_effects;
	bool _effectsPaused;
	bool _ambientPaused;
	uint16 *_filenums;
	uint32 *_offsets; // voices.idx: offset of each entry in its file
	uint32 _indexCount;
	uint16 _lastVoiceFile;
	Audio::SoundHandle _voiceHandle;
	Audio::SoundHandle _effectsHandle;
	Audio::SoundHandle _ambientHandle;
	bool _hasEffectsFile;
	bool _hasVoiceFile;
	uint _ambientPlaying;
};

} // End of namespace Simon

#endif
