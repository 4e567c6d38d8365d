// The sound front end: sound queues, speech, CD tracks.
#ifndef SCUMM_SOUND_H
#define SCUMM_SOUND_H

#include "common/types.h"
#include "scumm/serializer.h"
#include "sound/mixer.h"

#include <atomic>

namespace Scumm {

class ScummEngine;
class Serializer;
class ScummFile;

// A sound waiting to be started; sound 0 has been cancelled.
struct SoundQue2Entry {
	int16 sound;
	int32 offset;  // HE start offset
	int16 channel; // HE channel
	int16 flags;   // HE flags
};

// One row of a compressed speech file's table, offsets made absolute.
struct SpeechOffsetEntry {
	int32 uncompressedOffset; // the key: where the sample stands in the uncompressed file
	int32 dataOffset;         // mouth-sync times, then the compressed sample
	int32 syncBytes;          // 2 per time
	int32 compressedSize;
};

// One track of the HE music file.
struct HEMusicEntry {
	int32 id;
	int32 offset;
	int32 size;
};

class Sound : public Serializable {
public:
	enum {
		kSoundQueSize = 256,   // words of iMUSE command lists
		kSoundQue2Size = 10,   // sounds waiting to start
		kMaxCommandWords = 16, // words of one command list
		kHEChannels = 8,
		kMouthSyncWords = 64,  // 62 times and the end mark fit
		kHEChannelBase = 10000 // ids from here name HE channels
	};

	explicit Sound(ScummEngine *parent);
	~Sound() override;

	// ---- queues and the per-frame work ----

	void addSoundToQueue(int sound, int heOffset = 0, int heChannel = 0, int heFlags = 0);
	void addSoundToQueue2(int sound, int heOffset = 0, int heChannel = 0, int heFlags = 0);
	// A script's sound command list of num values; -1 first runs the queues at once.
	void soundKludge(int *list, int num);
	void processSound();
	void processSoundQues();

	// ---- queries ----

	int isSoundRunning(int sound) const;
	// Whether the resource manager must keep the sound resource.
	bool isSoundInUse(int sound) const;
	bool isSoundQueued(int sound) const;
	uint32 getSoundElapsedTime(int sound) const;
	bool effectsFinished() const;

	// ---- stopping and pausing ----

	void stopSound(int sound);
	void stopAllSounds();
	void pauseSounds(bool pause);
	// The next HE digital sound plays at this rate.
	void setOverrideFreq(int freq) { _overrideFreq = freq; }

	// ---- set-up and save ----

	void setupSound();
	void saveLoadWithSerializer(Serializer *s) override;

	// ---- CD audio ----

	// CD track: loops times, from startFrame for duration frames of 1/75 s.
	void startCdTrack(int track, int numLoops, int startFrame, int duration);
	void stopCD();
	bool pollCD() const;
	void updateCD();
	void armCdTimer();
	void disarmCdTimer();
	// The timer thread's tick: counted here, added to the script variable on the main thread.
	static void cdTimerTick(void *sound);

	// ---- the starter and the HE music file ----

	void playSound(int soundID, int heOffset = 0, int heChannel = 0, int heFlags = 0);
	void readHEMusicTable();
	bool getHEMusicDetails(int id, int &musicOffs, int &musicSize) const;
	// "<base name>.he4", substituted when the game's files are.
	void heMusicFileName(char *buf, int size) const;

	// ---- speech ----

	// A talk-sound request: mode 1 an effect-type talk sound, others speech.
	void talkSound(uint32 a, uint32 b, int mode, int channel = 0);
	void startTalkSound(uint32 offset, uint32 b, int mode, Audio::SoundHandle *handle = nullptr);
	// Starts the speech of an HE game from offset.
	void startHETalkSound(uint32 offset);
	// Stops the speech that plays.
	void stopTalkSound();
	bool mouthClosedAt(uint pos);
	void processSfxQueues();
	// A new file object, open on the game's speech file when there is one.
	ScummFile *openSpeechFile();

	ScummEngine *_vm;

	int16 _soundQuePos = 0;
	int16 _soundQue[kSoundQueSize];
	int16 _soundQue2Pos = 0;
	SoundQue2Entry _soundQue2[kSoundQue2Size];

	ScummFile *_sfxFile = nullptr; // owned
	int _sfxFileCompression = 0;    // 0 none, 1 MP3, 2 Ogg Vorbis
	SpeechOffsetEntry *_speechOffsets = nullptr;
	int _speechOffsetCount = 0;

	int _pendingTalkOffset1 = 0, _pendingTalkOffset2 = 0, _pendingTalkSize1 = 0, _pendingTalkSize2 = 0;
	byte _pendingTalkModes = 0;
	byte _pendingTalkChannel = 0;

	bool _mouthMoving = false;
	bool _mouthSyncEnded = false;
	uint16 _mouthSyncTimes[kMouthSyncWords];
	int _speechPos = 0; // 1/60 s since the speech started

	int _overrideFreq = 0;
	int16 _cdSoundId = 0;    // the sound whose CD track plays, 0 none
	int16 _musicSoundId = 0; // the current HE or raw music, 0 none
	HEMusicEntry *_heMusicTable = nullptr;
	int16 _heMusicCount = 0;

	Audio::SoundHandle _speechHandle = -1;
	Audio::SoundHandle _heChannelHandles[kHEChannels];

	bool _paused = false;
	byte _talkActive = 0; // bit 1 an effect-type talk sound, bit 2 speech

private:
	Audio::Mixer *mixer() const;
	// The mixer's handle slot of an HE channel id from 10000, or null outside 0..7.
	const Audio::SoundHandle *heChannelOfId(int sound) const;
	// Plays a private copy of size bytes from data through the mixer.
	void playSample(const byte *data, uint32 size, int rate, byte flags, int soundID, int heChannel,
	                byte volume = 255, uint32 loopStart = 0, uint32 loopEnd = 0);
	// The single starters; size is what the data holds.
	void playHEDigital(const byte *ptr, uint32 size, int soundID, int heOffset, int heChannel);
	void playTownsSound(const byte *ptr, uint32 size, int soundID);
	void playAmigaMonkeyCue(const byte *ptr, uint32 size, int soundID);
	void playSBL(byte *ptr, uint32 size, int soundID);
	void playWav(const byte *ptr, uint32 size, int soundID, int heChannel);
	// Takes the mouth-sync position from the speech channel's elapsed time.
	void updateSpeechPos();
	void freeSpeechFile();
	// Sets the speech file's scrambling byte from a sample whose bytes at pos should read
	// as text; false when no byte gives it. Nothing to do for a plain file.
	bool findSpeechKey(uint32 pos, const char *text);

	// Ticks of the CD timer not yet added to the script variable.
	std::atomic<int> _cdTicks{0};
	bool _cdTimerArmed = false;
	// The speech file is scrambled by one byte, found again for each sample.
	bool _sfxFileScrambled = false;

	Sound(const Sound &);
	Sound &operator=(const Sound &);
};

} // End of namespace Scumm

#endif
