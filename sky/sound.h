// Sound effects and speech: the section's sample file, the effect table, the delayed-effect
// queue and the speech files, played through the mixer.
#ifndef SKY_SOUND_H
#define SKY_SOUND_H

#include "common/types.h"
#include "sound/mixer.h"

namespace Sky {

class Disk;

class Sound {
public:
	enum {
		kSpeechId = 4,
		kNumQueueEntries = 4,
		kSampleRate = 11025,
		kFirstGameSound = 256,
		kLastGameSound = 394
	};

	// One entry of the delayed-effect queue.
	struct QueueEntry {
		uint8 framesLeft; // 0 = free
		uint8 sample;
		uint8 channel;
		uint8 volume;
	};

	Sound(Audio::Mixer *mixer, Disk *disk, uint8 volume);
	// Stops every non-permanent mixer channel and frees the sound file.
	~Sound();

	// The sound file of section n (0 the intro, game section + 1 in the game). A file whose
	// driver signature is wrong (or that is too short to hold one) is fatal.
	void loadSoundSection(uint8 section);
	// Plays sample number `sample` of the loaded file at once on channel 0 or 1.
	void playSound(uint16 sample, uint16 volume, uint8 channel);
	// A script's request for game sound 256-394 on channel 0 or 1.
	void fnStartFx(uint32 sound, uint8 channel);
	// Stops both effect channels and forgets the remembered effects.
	void fnStopFx();
	// Once a frame: plays the delayed effects that fall due.
	void runFxQueue();
	// After a restore: plays the remembered effects again at the next frame.
	void requeueSavedSounds();
	// True when the speech of the text started.
	bool playSpeech(uint16 textNum);
	void stopSpeech();
	bool isSpeechPlaying();
	void fnPauseFx();
	void fnUnPauseFx();

	// Samples in the loaded file (0 without one), and the queue, for the tests.
	uint8 sfxCount() const { return _sfxCount; }
	static const QueueEntry *fxQueue() { return _fxQueue; }
	// The data file that holds the speech of a text; 0 for a section without speech.
	static uint16 speechFileNumber(uint16 textNum);

	// Per channel: sample number in the low byte and volume in the high byte of the last
	// effect to remember, 0xFFFF for none. Save games keep them.
	uint16 _savedSounds[2];

private:
	Sound(const Sound &);
	Sound &operator=(const Sound &);

	Audio::Mixer *_mixer;
	Audio::SoundHandle _ingameSound0;
	Audio::SoundHandle _ingameSound1;
	Audio::SoundHandle _ingameSpeech;
	uint8 _sfxCount;
	Disk *_skyDisk;
	uint16 _sfxTableOffset;
	byte *_soundData;
	uint32 _soundSize;
	uint8 _fxVolume;

	// One queue for the program, as the game's own driver had.
	static QueueEntry _fxQueue[kNumQueueEntries];
};

} // End of namespace Sky

#endif
