// The mixer: 16 channels and a premix stream mixed into the platform's audio callback.
#ifndef SOUND_MIXER_H
#define SOUND_MIXER_H

#include "common/mutex.h"
#include "common/types.h"

#include <atomic>
#include <vector>

class AudioStream;
class OSystem;

namespace Audio {

class Channel;

// Names one playing sound: slot (0..15) + 16 x the mixer's handle seed when it was
// inserted; -1 names no sound. A handle of a sound that ended never matches the next
// sound in the same slot.
typedef int SoundHandle;

class Mixer {
public:
	enum SoundType {
		kSoundTypePlain = 0,   // outside the three volume settings
		kSoundTypeMusic = 1,   // music_volume; CD-track replacements play as this
		kSoundTypeEffects = 2, // sfx_volume; playRaw's default
		kSoundTypeSpeech = 3   // speech_volume
	};

	enum {
		kNumSoundTypes = 4,
		kNumChannels = 16,
		kMaxChannelVolume = 255, // channel volumes are 0..255
		kMaxMixerVolume = 256    // sound-type volumes are 0..256
	};

	// Registers the audio callback with the OSystem instance; a rate of 0 is fatal.
	Mixer();
	// Removes the callback, then deletes every channel (permanent ones too) and the
	// premix channel.
	~Mixer();

	// Whether the platform accepted the audio callback.
	bool isReady() const { return _ready; }
	// Output sample rate in Hz.
	uint getOutputRate() const { return _outputRate; }

	// Replaces the premix stream, mixed first in every callback; null removes it.
	// The caller keeps ownership of the stream.
	void setPremixStream(AudioStream *stream, SoundType type = kSoundTypePlain);

	// Plays a PCM buffer of size bytes (flags: the kRaw... values). With kRawAutoFree
	// the mixer frees it with free() (also when the sound is dropped). With kRawLoop
	// and loopEnd 0 the whole buffer loops, else [loopStart, loopEnd) after one full
	// pass; loop points must satisfy loopStart < loopEnd <= size. A sound whose id
	// (not -1) already plays is dropped. *handle (when not null) receives the new
	// sound's handle, or -1 when the sound was dropped.
	void playRaw(SoundHandle *handle, void *sound, uint32 size, uint rate, byte flags, int id = -1, byte volume = 255, int8 balance = 0, uint32 loopStart = 0, uint32 loopEnd = 0, SoundType type = kSoundTypeEffects);
	// Plays a stream; with autofreeStream the mixer owns and deletes it (also when it is
	// dropped). A permanent sound survives stopAll(false). Handle and id as playRaw.
	void playInputStream(SoundType type, SoundHandle *handle, AudioStream *input, int id = -1, byte volume = 255, int8 balance = 0, bool autofreeStream = true, bool permanent = false);

	// Deletes every channel, permanent ones only when force; never the premix channel.
	void stopAll(bool force = false);
	void stopID(int id);
	void stopHandle(SoundHandle handle);

	// volume 0..255; balance -127 (left) .. 127 (right), -128 counts as -127.
	void setChannelVolume(SoundHandle handle, byte volume);
	void setChannelBalance(SoundHandle handle, int8 balance);

	// Global pause: the callback yields silence and no stream advances.
	void pauseAll(bool paused);
	bool isPaused() const;
	// Pauses the first channel (lowest slot) with that id.
	void pauseID(int id, bool paused);
	void pauseHandle(SoundHandle handle, bool paused);

	bool isSoundIDActive(int id);
	bool isSoundHandleActive(SoundHandle handle);
	// The channel's id, or 0 when the handle matches no channel.
	int getSoundID(SoundHandle handle);
	// Whether any channel (not the premix one) has that type.
	bool hasActiveChannelOfType(SoundType type);

	// Milliseconds played by the handle's channel (or the first with that id), else 0.
	uint32 getSoundElapsedTime(SoundHandle handle);
	uint32 getElapsedTimeOfId(int id);

	// Volume of a sound type, clamped to 0..256; type must be 0..3.
	void setVolumeForSoundType(SoundType type, int volume);
	int getVolumeForSoundType(SoundType type) const;

	// Whether sounds and the output can run at rate Hz: 1 to 65535, what the rate
	// converters handle.
	static bool isPlayableRate(int rate) { return rate > 0 && rate < 65536; }

	// The platform's audio callback: s is the mixer, samples interleaved signed
	// 16-bit stereo in host order, len in bytes.
	static void mixCallback(void *s, byte *samples, int len);

private:
	friend class Channel;

	void insertChannel(SoundHandle *handle, Channel *chan);
	// Slot of the channel a handle names, or -1. Call under the lock.
	int findHandle(SoundHandle handle) const;
	void mix(int16 *buffer, uint frames);

	OSystem *_syst;
	Common::Mutex _mutex;
	Channel *_premixChannel;
	uint _outputRate;
	// Read by the audio thread without the lock.
	std::atomic<int> _volumeForSoundType[kNumSoundTypes];
	std::atomic<bool> _paused;
	int _handleSeed;
	Channel *_channels[kNumChannels];
	bool _ready;
	// The audio thread's full-width sum of a callback; it grows to the largest callback
	// and stays.
	std::vector<int32> _sum;

	Mixer(const Mixer &);
	Mixer &operator=(const Mixer &);
};

} // End of namespace Audio

#endif
