// The NES music player: two effect slots and a music sequencer over an emulated APU.
#ifndef SCUMM_PLAYER_NES_H
#define SCUMM_PLAYER_NES_H

#include "common/mutex.h"
#include "scumm/music.h"
#include "sound/audiostream.h"

#include <vector>

namespace Audio {
class Mixer;
}

namespace Scumm {

class ScummEngine;

// The 2A03's two pulse channels, triangle and noise, clocked cycle by cycle at the NTSC CPU
// rate; each sample is the average of the cycles it spans.
class NesApu {
public:
	explicit NesApu(int sampleRate = 22050);
	void reset();
	// register 0..0x15 (0x4000 + register on the console); value a byte.
	void writeRegister(int reg, byte value);
	// Bit n: channel n's length counter runs.
	byte readStatus() const;
	int16 getSample();

private:
	struct Pulse {
		byte volume, constVolume, hold, duty, sweepPeriod, sweepNegate, sweepShift, sweepEnable;
		uint16 period;
		int outVolume, dutyPos, lengthCounter, envDivider, envValue, sweepDivider;
		bool enabled, freqValid, active, envRestart, sweepReload;
		int cycles, output;
	};
	struct Triangle {
		byte linearReload, hold;
		uint16 period;
		int step, lengthCounter, linearCounter;
		bool enabled, active, linearReloadFlag;
		int cycles, output;
	};
	struct Noise {
		byte volume, constVolume, hold, shortMode, periodIndex;
		uint16 shiftRegister;
		int outVolume, lengthCounter, envDivider, envValue;
		bool enabled, envRestart;
		int cycles, output;
	};

	void updatePulse(Pulse &p);
	void updateTriangle();
	void updateNoiseOutput();
	void quarterFrame();
	void halfFrame();

	Pulse _pulse[2];
	Triangle _tri;
	Noise _noise;
	int _frameCycles, _frameStep;
	uint32 _cycles;
	uint32 _bufferPos;
	int _sampleRate;
};

class Player_NES : public AudioStream, public MusicEngine {
public:
	explicit Player_NES(ScummEngine *scumm);
	~Player_NES() override;

	// AudioStream: mono samples at the mixer's rate; the count written.
	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return false; }
	bool isDrained() const override { return false; }
	int getRate() const override { return _sampleRate; }

	// 0..255 (clamped).
	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;

	ScummEngine *_vm;

private:
	enum { kMusicSlot = 2, kSlots = 3, kChannels = 4 };
	struct Slot {
		int framesLeft = 0;
		int id = -1;
		int priority = 0;
		std::vector<byte> data; // the resource after its first 2 bytes
		uint32 base = 0;        // where the command stream starts in data
		uint32 offset = 0;      // from base
	};
	struct MusicChannel {
		int command, frameDelay, pitch, volume, volumeDelta, envFlags, lockedCommand;
	};

	void frameUpdate();
	void playSfxFrame(int slot);
	void playMusicFrame();
	void runCommand(int c);
	void nextCommand(int c);
	void silenceIfIdle(int slot);
	void endSlot(Slot &s);
	// The slot's next stream byte; -1 past its data.
	int nextByte(Slot &s);
	void writeApuChannel(int c, int reg, byte value) { _apu.writeRegister(4 * c + reg, value); }
	void writeApuControl(byte value) { _apu.writeRegister(0x15, value); }
	byte readApuStatus() const { return _apu.readStatus(); }
	void startTone(int c, bool reg0, byte reg1);
	void tone(int c);
	void noiseTone(int c, int p);

	Audio::Mixer *_mixer;
	int _sampleRate;
	int _samplesPerFrame;
	int _currentSample;
	int _volume;
	Slot _slot[kSlots];
	MusicChannel _mchan[kChannels];
	bool _effectPlaying;
	bool _effectWasPlaying;
	std::vector<byte> _noteInstruments;
	std::vector<byte> _notePitches;
	NesApu _apu;
	Common::Mutex _lock;
};

} // End of namespace Scumm

#endif
