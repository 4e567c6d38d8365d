// Broken Sword 2: the sound manager: the effect queue, speech, the two music slots and the
// mute, pause and reverse-stereo flags. It is also the mixer's premix stream, through which
// the music reaches the audio thread.
#ifndef SWORD2_SOUND_H
#define SWORD2_SOUND_H

#include "common/file.h"
#include "common/mutex.h"
#include "common/types.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"

#include <atomic>

namespace Sword2 {

class Sword2Engine;

// Result codes of the sound operations.
enum {
	kSoundOk = 0,
	kSoundErrMusicNotFound = 4,
	kSoundErrSpeechPlaying = 0x80004,
	kSoundErrSpeechNotPlaying = 0x80005,
	kSoundErrBadWav = 0x80006,
	kSoundErrFxPlaying = 0x80009,
	kSoundErrFxNotOpen = 0x8000B,
	kSoundErrNoSample = 0x8000D
};

// Effect types as scripts give them, and the states of a started entry.
enum {
	kFxSpot = 0,
	kFxLoop = 1,
	kFxRandom = 2,
	kFxSpotPlaying = 3,
	kFxLoopPlaying = 4
};

struct QueuedEffect {
	Audio::SoundHandle handle; // the channel of the last play
	uint32 resource;           // 0 = entry free
	byte *data;                // the WAV file inside the open resource
	uint32 length;
	uint16 delay; // cycles to wait, or the chance of a random effect
	uint8 volume;
	int8 pan;
	uint8 type;
};

// Sample cluster encodings.
enum { kClusterClu = 1, kClusterMp3 = 2, kClusterVorbis = 3 };

// One sample cluster: its open state, the name it opened under and its index.
struct ClusterFile {
	Common::File file; // open while streams may use the cluster; only the index is read from it
	uint32 *index;     // offset, sample count, encoded size per entry
	uint32 entries;
	uint32 mode;
	bool inUse; // a music stream is being built on it without the lock
	char name[32];
	uint32 fileSize;

	ClusterFile() : index(nullptr), entries(0), mode(0), inUse(false), fileSize(0) { name[0] = 0; }
};

// A sample of the cluster as a stream: the cluster is opened and its index read when
// needed. Null when no cluster file exists or the sample is not in it. Each stream reads
// through a file handle of its own, so streams on the audio thread and the main thread
// never share a file position.
// With a guard, the cluster's state changes under it (the music clusters are shared with
// the audio thread); the decoder is built outside it.
AudioStream *openClusterSample(ClusterFile *cf, const char *base, int cd, uint32 id, uint32 *numSamples,
                               Common::Mutex *guard = nullptr);
// Closes the cluster and forgets its index.
void closeCluster(ClusterFile *cf);

// The game's own delta encoding: a 16-bit start value, then one byte per sample.
class CLUInputStream : public AudioStream {
public:
	// Decodes the size bytes from the file's position; takes a reference on the file.
	CLUInputStream(Common::File *file, uint32 size);
	~CLUInputStream() override;
	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return false; }
	bool isDrained() const override { return _position >= _bufferEnd; }
	int getRate() const override { return 22050; }

	enum { kBufferSize = 4096 };

private:
	void refill();

	Common::File *_file;
	bool _firstSample;
	uint32 _filePos;
	uint32 _endPos;
	int16 _outBuffer[kBufferSize];
	uint8 _inBuffer[kBufferSize];
	int16 *_bufferEnd;
	int16 *_position;
	int16 _lastSample;
};

// One piece of music: fades in, fades out over the last three seconds unless looped, and
// starts again from the top when looped.
class MusicInputStream : public AudioStream {
public:
	// guard: the lock the cluster's state changes under.
	MusicInputStream(int cd, ClusterFile *cf, uint32 musicId, bool looping, Common::Mutex *guard);
	~MusicInputStream() override;
	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return _decoder ? _decoder->isStereo() : false; }
	bool isDrained() const override;
	int getRate() const override { return _decoder ? _decoder->getRate() : 22050; }

	bool hasDecoder() const { return _decoder != nullptr; }
	bool isFinished() const override { return _done; }
	bool isFading() const { return _fadeCounter != 0; }
	bool isFadingOut() const { return _fadeCounter > 0; }
	int32 fadeCounter() const { return _fadeCounter; }
	int getCD() const { return _cd; }
	uint32 samplesLeft() const { return _samplesLeft; }
	void fadeUp();
	void fadeDown();

	enum { kBufferSize = 4096 };

private:
	void refill();

	int _cd;
	ClusterFile *_clusterFile;
	Common::Mutex *_guard;
	uint32 _musicId;
	AudioStream *_decoder;
	int16 _buffer[kBufferSize];
	int16 *_bufferEnd;
	int16 *_position;
	bool _done;
	uint32 _numSamples;
	uint32 _samplesLeft;
	bool _looping;
	int32 _fadeCounter;
	int32 _fadeSamples;
	uint32 _yielded; // samples the current decoder gave since it was opened
};

class Sound : public AudioStream {
public:
	enum { kFxQueueSize = 32 };

	explicit Sound(Sword2Engine *vm);
	~Sound() override;

	// The premix stream: both music slots mixed, on the audio thread.
	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return false; }
	bool isDrained() const override;
	int getRate() const override { return 22050; }

	// ---- effects ----
	void queueFx(int32 res, int32 type, int32 delay, int32 volume, int32 pan);
	void updateFxQueue();
	int32 playFX(Audio::SoundHandle *handle, byte *data, uint32 length, uint8 volume, int8 pan, bool loop,
	             Audio::Mixer::SoundType type);
	int32 stopFx(int32 index);
	void stopAllFx();
	int32 setFxVolumeAndPan(int32 index, int volume, int pan);
	void pauseFx();
	void resumeFx();
	void pauseAll();
	void resumeAll();
	const QueuedEffect &fxEntry(int i) const { return _fxQueue[i]; }

	void setReverseStereo(bool on);
	bool isReverseStereo() const { return _reverseStereo; }
	void setSfxMuted(bool mute);
	bool isSfxMute() const { return _sfxMuted; }
	void setSpeechMuted(bool mute);
	bool isSpeechMute() const { return _speechMuted; }
	// Read by the audio thread without the lock.
	void setMusicMuted(bool mute) { _musicMuted = mute; }
	bool isMusicMute() const { return _musicMuted; }
	bool isSpeechPaused() const { return _speechPaused; }
	bool isFxPaused() const { return _sfxPaused; }
	bool isMusicPaused() const { return _musicPaused; }

	// ---- music ----
	int32 streamCompMusic(uint32 musicId, bool loop);
	void stopMusic(bool immediately);
	void pauseMusic();
	void resumeMusic();
	int32 getMusicTimeLeft();
	// Streams in the two slots, for the debugger and the tests (take the lock first).
	MusicInputStream *musicSlot(int i) const { return _music[i]; }
	Common::Mutex &mutex() { return _mutex; }
	bool isMusicFileOpen(int i) const { return _musicFile[i].file.isOpen(); }

	// ---- speech ----
	int32 PlayCompSpeech(uint32 speechId, uint8 volume, int8 pan);
	// A whole speech sample decoded into a new buffer (the caller frees it); its bytes.
	int32 loadSpeechSample(uint32 speechId, int16 **buffer);
	int32 stopSpeech();
	int32 isSpeechPlaying();
	int32 isSpeechQuiet();
	void pauseSpeech();
	void resumeSpeech();
	Audio::SoundHandle speechHandle() const { return _speechHandle; }

	uint32 _loopingMusicId;

private:
	// The cluster of the CD in use: index 0 for CD 1, 1 for any other.
	int clusterIndex(int cd) const { return cd == 1 ? 0 : 1; }

	Sword2Engine *_vm;
	Audio::Mixer *_mixer;
	Common::Mutex _mutex;
	QueuedEffect _fxQueue[kFxQueueSize];
	bool _reverseStereo;
	bool _speechMuted;
	bool _sfxMuted;
	std::atomic<bool> _musicMuted;
	bool _speechPaused;
	bool _sfxPaused;
	bool _musicPaused;
	Audio::SoundHandle _speechHandle;
	MusicInputStream *_music[2];
	ClusterFile _musicFile[2];
	ClusterFile _speechFile[2];
	int16 *_scratch;
	int32 _scratchSamples;
};

} // End of namespace Sword2

#endif
