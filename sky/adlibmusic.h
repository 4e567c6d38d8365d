// Music on the emulated OPL2 chip: the mixer's premix stream, which runs the sequencer from
// the audio thread every fiftieth of a second of rendered samples.
#ifndef SKY_ADLIBMUSIC_H
#define SKY_ADLIBMUSIC_H

#include "sky/musicbase.h"
#include "sound/audiostream.h"

struct FmOplChip;

namespace Audio {
class Mixer;
}

namespace Sky {

class AdlibMusic : public AudioStream, public MusicBase {
public:
	// Creates the chip for the mixer's output rate and installs itself as its premix stream.
	AdlibMusic(Audio::Mixer *mixer, Disk *disk);
	// Removes itself from the mixer, then frees the chip.
	~AdlibMusic() override;

	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return true; }
	bool isDrained() const override { return false; }
	int getRate() const override { return (int)_sampleRate; }

private:
	void locateMusicData() override;
	void createChannels(uint32 listPos) override;
	void initDevice() override;
	uint32 samplesPerPoll() const { return _sampleRate >= 50 ? _sampleRate / 50 : 1; }

	FmOplChip *_opl;
	Audio::Mixer *_mixer;
	uint32 _oplInitData;
	uint32 _sampleRate;
	uint32 _samplesToPoll;
};

} // End of namespace Sky

#endif
