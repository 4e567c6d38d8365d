// The sounds iMUSE Digital plays: sixteen handles on sound resources and bundle entries, with
// their format, regions, jumps and lip-sync blocks, and the sample bytes of any region.
#ifndef SCUMM_IMUSE_DIGI_DIMUSE_SNDMGR_H
#define SCUMM_IMUSE_DIGI_DIMUSE_SNDMGR_H

#include "common/types.h"

class AudioStream;

namespace Scumm {

class BundleDirCache;
class BundleMgr;
class ScummEngine;

class ImuseDigiSndMgr {
public:
	enum { kMaxSounds = 16, kMaxVocRegions = 70 };

	struct Region {
		int32 offset; // from the sound's start
		int32 length;
	};
	struct Jump {
		int32 offset; // start of the region it leaves from
		int32 dest;   // start of the region it leads to
		byte hookId;  // 0: always
		int16 fadeDelay; // ms
	};
	struct Sync {
		int32 size;
		byte *data;
	};

	struct soundStruct {
		uint16 freq;
		byte channels;
		byte bits;
		int32 numJumps;
		int32 numRegions;
		int32 numSyncs;
		Region *regions;
		Jump *jumps;
		Sync *syncs;
		bool atRegionEnd;
		bool inUse;
		int32 dataStart;
		byte *resourceData;
		uint32 resourceSize; // bytes at resourceData
		char name[15];
		int16 soundId;
		BundleMgr *bundle;
		int32 soundType;  // 1 resource, 2 bundle
		int32 volGroupId; // 1 voice, 3 music
		int32 disk;
		AudioStream *compressedStream;
		bool compressed;
		char openRegionFile[32];
	};

	explicit ImuseDigiSndMgr(ScummEngine *vm);
	~ImuseDigiSndMgr();

	// A handle on the sound, or null when it cannot be opened (missing resource, bundle or
	// entry, damaged header). disk -1: the current disk. All sixteen handles taken is fatal.
	soundStruct *openSound(int32 soundId, const char *soundName, int soundType, int volGroupId, int disk);
	void closeSound(soundStruct *soundHandle);
	// A second handle on the same sound.
	soundStruct *cloneSound(soundStruct *soundHandle);

	bool isCompressed(soundStruct *soundHandle);
	int getFreq(soundStruct *soundHandle);
	int getBits(soundStruct *soundHandle);
	int getChannels(soundStruct *soundHandle);
	bool isEndOfRegion(soundStruct *soundHandle, int region);
	int getNumRegions(soundStruct *soundHandle);
	int getNumJumps(soundStruct *soundHandle);
	int getRegionOffset(soundStruct *soundHandle, int region);
	// The first jump leaving the region for hookId, or -1.
	int getJumpIdByRegionAndHookId(soundStruct *soundHandle, int region, int hookId);
	// The first region starting where the jump leads, or -1.
	int getRegionIdByJumpId(soundStruct *soundHandle, int jumpId);
	int getJumpHookId(soundStruct *soundHandle, int number);
	int getJumpFade(soundStruct *soundHandle, int number);
	// Size 0 and no data for a number past the sound's blocks.
	void getSyncSizeAndPtrById(soundStruct *soundHandle, int number, int32 &sync_size, byte **sync_ptr);
	// size bytes of the region from offset in a new buffer *buf (caller frees); returns the
	// bytes placed, 0 (no buffer) when there are none.
	int32 getDataFromRegion(soundStruct *soundHandle, int region, byte **buf, int32 offset, int32 size);

	// Whether the pointer is one of the sixteen handles in use.
	bool checkForProperHandle(soundStruct *soundHandle);
	// A free handle marked in use, or null; openSound fills it.
	soundStruct *allocSlot();
	// Parse an iMUS or Creative Voice header, or a region map, into a handle: false (after a
	// warning) when it is damaged, fatal for unknown formats and blocks.
	bool prepareSound(const byte *ptr, uint32 size, soundStruct *sound);
	bool prepareSoundFromRMAP(const byte *ptr, uint32 size, soundStruct *sound);

private:
	ImuseDigiSndMgr(const ImuseDigiSndMgr &);
	ImuseDigiSndMgr &operator=(const ImuseDigiSndMgr &);

	bool parseVoc(const byte *ptr, uint32 size, soundStruct *sound);
	bool walkImus(const byte *ptr, uint32 size, soundStruct *sound, bool fill);
	bool openBundle(soundStruct *sound, int disk, bool music);
	bool headerOutside() const;
	int32 currentDisk();
	void setBundleLoaded(bool music, bool loaded);

	soundStruct _sounds[kMaxSounds];
	ScummEngine *_vm;
	byte _disk;
	BundleDirCache *_dirCache;
};

} // End of namespace Scumm

#endif
