// Sound and palette fades: samples through the mixer with repeats, the looping list, the
// PC-speaker square wave and the stepwise palette fades.
#ifndef GOB_SOUND_H
#define GOB_SOUND_H

#include "common/types.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"

#include <mutex>

namespace Gob {

struct PalDesc;

// A loaded sample.
struct Snd_SoundDesc {
	Audio::SoundHandle handle; // its channel, -1 when none played
	byte *data;                // 8-bit unsigned PCM
	int32 size;                // bytes
	int16 repCount;            // plays still to come
	int16 timerTicks;          // 1,193,180 / frequency
	int16 inClocks;            // frequency x 10 / 182
	int16 frequency;           // samples per second
	int16 flag;
	byte *block;               // the block data lies in; freed with the descriptor when owned
};

enum { kLoopingSlots = 5 };

// The PC-speaker tone: a square wave of +-6000 pulled by the mixer on the audio thread,
// while the main thread sets its notes; a lock of its own keeps the two apart.
class SquareWaveStream : public AudioStream {
public:
	SquareWaveStream();
	// A note of frequency Hz for length ms (-1: until stopped) at the output rate.
	void playNote(int freq, int32 length, uint rate);
	void stop();

	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return false; }
	bool isDrained() const override;
	int getRate() const override { return (int)_rate; }

	uint32 halfWaveLength() const { return _halfWaveLength; }
	uint32 remainingSamples() const { return _remainingSamples; }

private:
	mutable std::mutex _lock;
	uint32 _rate;
	byte _beepForever;
	uint32 _halfWaveLength;
	uint32 _position;
	uint32 _remainingSamples;
	int16 _sampleValue;
};

extern Snd_SoundDesc *snd_loopingSounds[kLoopingSlots];
extern SquareWaveStream snd_speakerStream;
extern Audio::SoundHandle snd_speakerHandle;
extern uint32 snd_soundEndTimeKey;
extern int16 snd_soundStopVal;
extern byte pal_toFadeRed[256], pal_toFadeGreen[256], pal_toFadeBlue[256];
extern int16 pal_fadeStepSize;

void snd_reset();

void snd_playSample(Snd_SoundDesc *sndDesc, int16 repCount, int16 frequency);
void snd_loopSounds();
Snd_SoundDesc *snd_loadSoundData(const char *path);
void snd_freeSoundData(Snd_SoundDesc *sndDesc);
// Stops the sample's channel and takes it off the looping list (before its data go).
void snd_stopSample(Snd_SoundDesc *sndDesc);
// Frequencies of 0 or less are refused with a warning.
void snd_speakerOn(int16 frequency, int32 length);
void snd_speakerOff();
void snd_stopSound(int16 arg);
void snd_playComposition(Snd_SoundDesc **sndDescs, int16 *composition, int16 freqVal);

void inter_playSound();       // 0xD8
void inter_stopSound();       // 0xD9
void inter_playComposition(); // 0xDD

byte pal_fadeColor(byte from, byte to);
bool pal_fadeStep(int16 oper);
void pal_fade(PalDesc *palDesc, int16 fade, int16 allColors);

} // End of namespace Gob

#endif
