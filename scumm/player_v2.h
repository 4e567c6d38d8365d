// The PC-speaker and PCjr music players of versions 1 to 4.
#ifndef SCUMM_PLAYER_V2_H
#define SCUMM_PLAYER_V2_H

#include "common/mutex.h"
#include "scumm/music.h"
#include "sound/audiostream.h"

#include <vector>

namespace Audio {
class Mixer;
}

namespace Scumm {

class ScummEngine;

// Four channels of byte-coded channel scripts with hulls and frequency modulation, rendered
// as the mixer's premix stream (16-bit stereo, both sides equal).
class Player_V2 : public AudioStream, public MusicEngine {
public:
	// pcjr: the PCjr's three voices and noise instead of the PC speaker.
	Player_V2(ScummEngine *scumm, bool pcjr);
	~Player_V2() override;

	// AudioStream: numSamples values (left, right) of whole frames; the count written.
	int readBuffer(int16 *buffer, int numSamples) override;
	bool isStereo() const override { return true; }
	bool isDrained() const override { return false; }
	int getRate() const override { return _sampleRate; }

	// 0..255, above counts as 255.
	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	// 1 for the playing and the queued sound.
	int getSoundStatus(int sound) const override;
	int getMusicTimer() const override;

	// The words of one channel record, by byte offset / 2 (the parameter numbers of the
	// set-parameter and loop commands are byte offsets).
	enum ChannelWord {
		kTimeLeft, kNextCmd, kBaseFreq, kFreqDelta, kFreq, kVolume, kVolumeDelta, kTempo, kInterNotePause,
		kTranspose, kNoteLength, kHullCurve, kHullOffset, kHullCounter, kFreqmodTable, kFreqmodOffset,
		kFreqmodIncr, kFreqmodMultiplier, kFreqmodModulo, kSpare1, kSpare2, kSpare3, kSpare4, kMusicTimer,
		kScriptNr, kUnused, kChannelWords
	};
	struct ChannelRecord {
		uint16 w[kChannelWords];
	};

	ScummEngine *_vm;
	bool _pcjr;

protected:
	// registerStream false: the derived class registers the premix stream once it is built.
	Player_V2(ScummEngine *scumm, bool pcjr, bool registerStream);

	struct Sound {
		int nr = 0;
		std::vector<byte> data; // a copy of the resource: the manager may expire its own
		bool playing() const { return nr != 0; }
	};

	virtual void processTick();
	virtual void resetChannel(int i);
	// Resets the four channels (and whatever else a sound's end clears).
	virtual void resetChannels();
	// Makes the sound current and starts its channels.
	virtual void chainNewSound(int nr, std::vector<byte> data);
	void chainQueuedSound();
	virtual void renderSpeaker(int16 *frames, uint count);
	virtual void renderPcjr(int16 *frames, uint count);

	void runChannelScript(int chan);
	void stepChannel(int chan);
	void renderFrames(int16 *frames, uint count);
	// Adds channel c's square wave (or noise with a feedback) at volume index v to the left
	// samples.
	void addSquareWave(int c, uint freq, int v, uint32 feedback, int16 *frames, uint count);
	void applyLowPass(int16 *frames, uint count);
	void selectPcjrMode(bool pcjr);
	// The data's priority and restartable bytes, 0 when it is too short.
	int priorityOf(const Sound &s) const;
	bool restartableOf(const Sound &s) const;

	bool _isV3;
	Audio::Mixer *_mixer;
	int _headerLen;
	int _sampleRate;
	uint32 _nextTick;
	uint32 _tickLen;
	uint32 _updateStep;
	uint32 _decay;
	int32 _level;
	uint32 _noiseRegister;
	int32 _volumeTable[16];
	int32 _phase[4];
	uint32 _outputBits;
	Sound _current;
	Sound _queued;
	uint32 _returnPos;
	int _musicTimer;
	int _musicTimerTicks;
	int _ticksPerMusicTimer;
	const uint16 *_noteTable;
	Common::Mutex _lock;
	ChannelRecord _channels[5];
};

// Version 1 Maniac Mansion's own sound format: chunks of sweeps, noise sweeps and envelopes
// whose tick rate the data sets.
class Player_V1 : public Player_V2 {
public:
	Player_V1(ScummEngine *scumm, bool pcjr);
	~Player_V1() override;

	void startSound(int sound) override;
	int getMusicTimer() const override { return 0; }

protected:
	struct ChunkChannel {
		int32 freq;        // period divisor
		int32 volume;      // attenuation 0 (loudest) .. 15 (silent)
		int32 cmd;         // offset of the channel's commands, -1 none
		int32 notelen;
		int32 hullPhase;
		int32 attack, decay, level, sustainStep, sustainPeriod, sustainCounter;
	};
	enum { kNoChunk = -1 };

	void processTick() override;
	void resetChannel(int i) override;
	void resetChannels() override;
	void chainNewSound(int nr, std::vector<byte> data) override;
	void renderSpeaker(int16 *frames, uint count) override;
	void renderPcjr(int16 *frames, uint count) override;

	void setMplex(uint m);
	void parseSpeakerChunk();
	void nextSpeakerCmd();
	void parsePCjrChunk();
	void nextPCjrCmd();
	// Runs the control words before a chunk; false when the sound ended.
	bool skipControlWords();
	// The common start of both parsers: the chunk's type read, pos after it; false when the
	// sound ended instead.
	bool beginChunk(int32 &pos, const char *parser);
	// Ends the current sound and chains the queued one.
	void endSound();
	// LE16 at pos of the current sound, pos advanced; a read past the data marks the
	// sound bad and gives 0xFFFF, the end marker.
	uint16 rd(int32 &pos);
	// Ends the sound when a read went past its data.
	bool checkBad();
	void clearChunks();

	ChunkChannel _chunk[4];
	int32 _nextChunk;
	int32 _repeatChunk;
	uint _chunkType;
	uint _mplexStep;
	uint _mplex;
	uint _repeatCtr;
	int _forcedLevel;
	uint16 _randomReg;
	int32 *_sweepTarget;
	uint _timeLeft;
	uint _start, _end;
	int _delta;
	int32 *_sweepTarget2;
	uint _timeLeft2;
	uint _start2;
	int _delta2;
	bool _bad;
};

} // End of namespace Scumm

#endif
