// Broken Sword 1: the tunes, one file each, in two voices that cross-fade; the mixer pulls them
// on its own thread as its premix stream.
#ifndef SWORD1_MUSIC_H
#define SWORD1_MUSIC_H

#include "common/file.h"
#include "common/mutex.h"
#include "common/types.h"
#include "sound/audiostream.h"
#include "sound/rate.h"

#include <atomic>

namespace Audio {
class Mixer;
}

namespace Sword1 {

// 8- or 16-bit PCM from a WAV file, read 8 KiB at a time.
class WaveAudioStream : public AudioStream {
public:
	// size 0: all the data the header gives.
	WaveAudioStream(Common::File *source, uint32 size);
	~WaveAudioStream() override;
	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return _isStereo; }
	bool isDrained() const override { return _samplesLeft < 2; }
	int getRate() const override { return _rate; }

private:
	Common::File *_sourceFile;
	uint8 *_sampleBuf;
	uint32 _rate;
	bool _isStereo;
	uint32 _samplesLeft;
	uint16 _bitsPerSample;
};

AudioStream *makeWaveStream(Common::File *source, uint32 size);

class MusicHandle : public AudioStream {
public:
	MusicHandle();
	~MusicHandle() override;
	// Opens "<name>.mp3", ".ogg" or ".wav" and starts fading it in; false when none opens.
	bool play(const char *fileBase, bool loop);
	void stop();
	void fadeUp();
	void fadeDown();
	bool streaming() const;
	int32 fading() const { return _fading; }

	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override;
	bool isDrained() const override { return !streaming(); }
	bool isFinished() const override { return false; }
	int getRate() const override;

private:
	enum Mode { kMusicNone = 0, kMusicWave = 1, kMusicMp3 = 2, kMusicVorbis = 3 };
	AudioStream *createAudioSource();

	Common::File _file;
	bool _looping;
	int32 _fading; // >0 fading down (samples left), <0 fading up (minus samples done)
	int32 _fadeSamples;
	Mode _musicMode;
	AudioStream *_audioSource;
};

class Music : public AudioStream {
public:
	static const int kTuneCount = 270;
	static const char kTuneList[kTuneCount][8];

	explicit Music(Audio::Mixer *mixer);
	~Music() override;

	// Starts a tune (loop non-zero repeats it), fading out what plays; a tune without a
	// name fades everything out.
	void startMusic(int32 tune, int32 loop);
	void fadeDown();
	void setVolume(uint8 left, uint8 right);
	void giveVolume(uint8 *left, uint8 *right);

	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return true; }
	bool isDrained() const override { return false; }
	int getRate() const override { return (int)_sampleRate; }

	// For the tests.
	const MusicHandle &voice(int i) const { return _handles[i]; }

private:
	// The audio thread reads them without the lock.
	std::atomic<uint16> _volumeL, _volumeR;
	MusicHandle _handles[2];
	Audio::RateConverter *_converter[2];
	Audio::Mixer *_mixer;
	uint32 _sampleRate;
	Common::Mutex _mutex;
};

} // End of namespace Sword1

#endif
