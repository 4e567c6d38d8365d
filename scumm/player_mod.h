// The Amiga sample-channel mixer that the Amiga players play on.
#ifndef SCUMM_PLAYER_MOD_H
#define SCUMM_PLAYER_MOD_H

#include "common/mutex.h"
#include "sound/audiostream.h"

namespace Audio {
class Mixer;
class RateConverter;
}

namespace Scumm {

// Up to 24 channels of signed 8-bit samples, each at its own rate, volume and pan, mixed as
// the mixer's premix stream, with an update procedure called at a fixed frequency between
// mixed frames (the players' clock).
class Player_MOD : public AudioStream {
public:
	enum { kMaxChannels = 24 };
	typedef void (*UpdateProc)(void *param);

	explicit Player_MOD(Audio::Mixer *mixer);
	~Player_MOD() override;

	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return true; }
	bool isDrained() const override { return false; }
	int getRate() const override { return _sampleRate; }

	// Stored; the mix does not apply it.
	virtual void setMusicVolume(int vol);
	// Takes data (malloc'd, size bytes) over, also when no channel is free (it is freed).
	// vol 0..255, pan -127 (left) .. 127; loopStart != loopEnd loops [loopStart, loopEnd)
	// after the first pass. id 0 is fatal.
	virtual void startChannel(int id, void *data, int size, int rate, uint8 vol, int loopStart = 0, int loopEnd = 0,
	                          int8 pan = 0);
	virtual void stopChannel(int id);
	virtual void setChannelVolume(int id, uint8 vol);
	virtual void setChannelPan(int id, int8 pan);
	virtual void setChannelRate(int id, int rate);
	// proc runs on the audio thread, frequency times a second of output.
	virtual void setUpdateProcedure(UpdateProc proc, void *param, int frequency);
	virtual void clearUpdateProcedure();

	// The lock that the mix and the update procedure run under; the players hold it while they
	// change what their update procedure reads. It is always taken inside the mixer's.
	Common::Mutex &mutex() { return _lock; }

protected:
	virtual void mix(int16 *buffer, uint frames);

private:
	struct Channel {
		int id;
		uint8 vol;
		int8 pan;
		uint16 freq;
		Audio::RateConverter *converter;
		AudioStream *input;
	};
	void freeChannel(Channel &c);
	void mixPiece(int16 *buffer, uint frames);

	Audio::Mixer *_mixer;
	int _samplesPerUpdate;
	int _mixedSamples;
	int _sampleRate;
	Channel _channels[kMaxChannels];
	int _musicVolume;
	UpdateProc _updateProc;
	void *_updateParam;
	Common::Mutex _lock;
};

} // End of namespace Scumm

#endif
