// Broken Sword 1: sound effects from the effect queue, and speech from the speech clusters.
#ifndef SWORD1_SOUND_H
#define SWORD1_SOUND_H

#include "common/str.h"
#include "common/types.h"
#include "common/util.h"
#include "sound/mixer.h"

namespace Common {
class File;
}

namespace Sword1 {

class ResMan;

enum {
	kFxSpot = 1,   // once, after its delay
	kFxLoop = 2,   // until stopped or the screen changes
	kFxRandom = 3  // started by the room at random
};

enum CowMode {
	kCowRaw = 0,
	kCowMp3 = 1,
	kCowVorbis = 2,
	kCowDemo = 3
};

struct RoomVol {
	int32 roomNo; // 0 ends the list, -1 every screen
	int32 leftVol, rightVol;
};

struct FxDef {
	uint32 sampleId; // 0: a row whose sample is not known
	uint32 type;
	uint32 delay;
	RoomVol roomVolList[7];
};

struct QueuedFx {
	uint32 fxNo;
	uint32 delay; // frames until it starts; 0 once started
	Audio::SoundHandle handle;
};

class Sound {
public:
	enum {
		kFxQueueSize = 32,
		kTotalFxPerRoom = 7,
		kLoudBlocks = 480,
		kLoudBlockSamples = 918,
		kSampleRate = 11025,
		// Speech has a mixer id of its own, above every effect number.
		kSpeechId = 1000
	};
	static const int kFxCount = 312;
	static const FxDef kFxTable[kFxCount];
	static const uint16 kRoomFxTable[100][kTotalFxPerRoom];

	Sound(const char *name, Audio::Mixer *mixer, ResMan *resMan);
	~Sound();

	// 1 when queued, 0 when not.
	int queueFx(uint32 fxNo);
	void processFxQueue();
	void stopFx(int32 fxNo);
	void leaveScreen();
	void enterScreen(uint32 screen);
	// True when a speech sample was found for the line.
	bool startSpeech(uint16 section, uint16 line);
	bool isSpeechFinished();
	bool isVoiceLoud();
	void haltSpeech();
	void closeSpeechFile();

	uint8 effectVolLeft, effectVolRight;
	uint8 speechVolLeft, speechVolRight;

	// For the tests: the queue and the speech cluster.
	uint8 queueLength() const { return _fxQueueLength; }
	const QueuedFx &queued(int i) const { return _fxQueue[i]; }
	uint8 cowCd() const { return _cowCd; }
	CowMode cowMode() const { return _cowMode; }
	const uint8 *loudBlocks() const { return _loudBlocks; }

	// 16-bit samples (owned by the caller, from malloc) of the packed sample of cSize bytes at
	// byte index of the speech file; null when it holds none.
	int16 *uncompressSpeech(uint32 index, uint32 cSize, uint32 *size);

private:
	void startFxSample(QueuedFx &entry);
	void initCowSystem();
	void measureLoudness(const int16 *data, uint32 samples);
	// Drops queue entry i: its sample is released, the last entry takes its place.
	void removeEntry(int i);

	uint8 _loudBlocks[kLoudBlocks];
	uint16 _loudBlockPos;
	Common::File *_cowFile; // shared with a compressed line's stream while it plays
	uint8 *_cowHeader;      // the index, from byte 0 of the file
	uint32 _cowHeaderSize;
	uint8 _cowCd;
	CowMode _cowMode;
	Audio::SoundHandle _speechHandle;
	Common::RandomSource _rnd;
	QueuedFx _fxQueue[kFxQueueSize];
	uint8 _fxQueueLength;
	Audio::Mixer *_mixer;
	ResMan *_resMan;
	Common::String _name;
};

} // End of namespace Sword1

#endif
