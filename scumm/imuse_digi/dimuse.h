// iMUSE Digital: the digital music and speech player of versions 7 and 8.
#ifndef SCUMM_IMUSE_DIGI_DIMUSE_H
#define SCUMM_IMUSE_DIGI_DIMUSE_H

#include "common/mutex.h"
#include "common/types.h"
#include "scumm/imuse_digi/dimuse_sndmgr.h"
#include "scumm/music.h"
#include "sound/mixer.h"

class AudioStream;

namespace Scumm {

class AppendableAudioStream;
class ScummEngine;
class Serializer;

class IMuseDigital : public MusicEngine {
public:
	enum {
		kTalkSoundId = 10000, // speech always plays as this sound
		kMaxDigitalTracks = 8, // normal tracks; 8..15 are fade-out copies
		kMaxTracks = 16,
		kNumAttributes = 188
	};
	enum { kSoundTypeStream = 0, kSoundTypeResource = 1, kSoundTypeBundle = 2 };
	enum { kVolGroupVoice = 1, kVolGroupSfx = 2, kVolGroupMusic = 3 };

	// One track; volumes are kept multiplied by 1000.
	struct Track {
		int32 trackId;
		int8 pan;          // 0..127, 64 centre
		int32 volume;      // 0..127000
		int32 fadeTarget;
		int32 fadeStep;    // per mixing step, signed
		int32 fadeDelay;   // 1/60 s ticks
		bool fadeActive;
		int32 soundId;     // -1 in a fresh track
		char soundName[15];
		bool used;
		bool stopRequested;
		bool readyToRelease; // the mixing step let go; flushTracks may release
		bool channelStarted;
		bool outsideStream;
		bool compressed;
		int32 priority;    // 0..127
		int32 regionPos;   // output bytes delivered from the current region
		int32 dataOffset;  // start offset of the current region
		int32 curRegion;   // -1 before the first region
		int32 curHookId;   // 0: none
		int32 volGroupId;
		int32 soundType;
		int32 bytesPerSecond;
		int32 carryBytes;  // 12-bit sounds: output bytes carried into the next step
		int32 mixerFlags;
		ImuseDigiSndMgr::soundStruct *soundHandle;
		Audio::SoundHandle mixerHandle;
		AppendableAudioStream *feedStream;
		AudioStream *inputStream;

		// A fresh track of that index.
		void reset(int id);
	};

	// Installs the mixing step on the engine's timer, fps times a second.
	IMuseDigital(ScummEngine *scumm, int fps);
	~IMuseDigital() override;

	// ---- the music-engine interface ----
	void setMusicVolume(int vol) override;
	// Never used with this engine: fatal.
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	// 1 while a normal track plays the sound.
	int getSoundStatus(int sound) const override;

	// ---- starting sounds ----
	void startSound(int soundId, const char *soundName, int soundType, int volGroupId, AudioStream *input, int hookId,
	                int volume, int priority);
	// Speech decoded by the sound front end (the stream is owned from now on).
	void startVoiceStream(int soundId, AudioStream *input);
	// Starts the voice bundle entry of that name as sound soundId (10000: speech).
	void startVoiceBundle(const char *name, int soundId);
	void startMusicResource(int soundId, int volume);
	void startMusicBundle(const char *songName, int soundId, int hookId, int volume);
	// A sound effect from a sound resource.
	void startSfx(int sound, int priority);
	// Track index 0..7 for a new sound, or -1 when it is refused.
	int allocSlot(int priority);

	// ---- per-sound setters (every normal track of the sound) ----
	void setPriority(int sound, int priority);
	void setVolume(int sound, int volume);
	void setPan(int sound, int pan);
	void selectVolumeGroup(int soundId, int volGroupId);
	void setHookId(int soundId, int hookId);
	// The volume of a group (kVolGroupVoice, kVolGroupSfx, kVolGroupMusic), 0..127 (127 at
	// start), over the volume of each of its tracks; the older build's volume settings set
	// them.
	void setGroupVolume(int volGroupId, int volume);
	int getGroupVolume(int volGroupId) const;
	// Fades to destVolume (0..127) over delay60HzTicks sixtieths of a second.
	void setFade(int soundId, int destVolume, int delay60HzTicks);
	void fadeOutMusic(int fadeDelay);
	Track *cloneToFadeOutTrack(Track *track, int fadeDelay);

	// ---- the mixing step and release ----
	void callback();
	void flushTracks();
	void pause(bool paused);
	void resetState();
	void saveOrLoad(Serializer *ser);

	// ---- queries ----
	int getCurMusicSoundId();
	const char *getCurMusicSoundName();
	int32 getPosInMs(int soundId);
	int32 getCurMusicPosInMs();
	int32 getCurVoiceLipSyncWidth();
	int32 getCurVoiceLipSyncHeight();
	int32 getCurMusicLipSyncWidth(int syncId);
	int32 getCurMusicLipSyncHeight(int syncId);
	void getLipSync(int soundId, int syncId, int32 msPos, int32 &width, int32 &height);

	// ---- script interface ----
	void parseScriptCmds(int cmd, int b, int c, int d, int e, int f, int g, int h);
	void refreshScripts();

	// ---- music tables ----
	// Takes the ANAM table of num names of 9 bytes each (malloc'ed) and owns it.
	void setAudioNames(int32 num, char *names);
	// The position of the first name equal to soundName, or -1.
	int getSoundIdByName(const char *soundName);
	void setDigMusicState(int stateId);
	void setDigMusicSequence(int seqId);
	void setComiMusicState(int stateId);
	void setComiMusicSequence(int seqId);
	void setFtMusicState(int stateId);
	void setFtMusicSequence(int seqId);
	void setFtMusicCuePoint(int cueId);
	void playFtMusic(const char *songName, int transitionType, int volume);

	ScummEngine *_vm;
	char *_audioNames;
	int32 _numAudioNames;

	int32 _ticksPerSecond;
	Track *_tracks[kMaxTracks];
	Common::Mutex _mutex;
	ImuseDigiSndMgr *_sound;
	bool _paused;
	int32 _attributes[kNumAttributes];
	int32 _pendingSequence;
	int32 _curMusicState;
	int32 _curMusicSequence;
	int32 _curCuePoint;
	int32 _groupVolumes[3]; // voice, sound effects, music

private:
	IMuseDigital(const IMuseDigital &);
	IMuseDigital &operator=(const IMuseDigital &);

	static void timerHandler(void *refCon);
	// Stops the track's channel and frees its streams and sound at once.
	void releaseTrack(Track *track);
	void switchToNextRegion(Track *track);
	void mixTrack(Track *track);
	// Stereo, 16-bit, unsigned and little-endian flags and output bytes per second of a
	// sound; false for a width that cannot be played.
	static bool formatOf(int bits, int channels, int freq, bool compressed, int32 &flags, int32 &bytesPerSecond);
	Audio::Mixer::SoundType soundTypeOf(int volGroupId) const;
	static int8 balanceOf(int pan);
	// The mixer channel volume of a track: its own under its group's.
	byte channelVolumeOf(const Track *track) const;
	void openFeed(Track *track, int freq);
	// The last normal track of the music group that plays and is not stopping, or null.
	Track *curMusicTrack();
	void checkMusicIndexes();
	int32 lipSyncAt(int soundId, int syncId, bool height);
	void playDigMusic(const char *songName, const void *row, int attribPos, bool sequence);
	void playComiMusic(const char *songName, const void *row, int attribPos, bool sequence);
};

} // End of namespace Scumm

#endif
