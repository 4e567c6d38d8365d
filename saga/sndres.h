// Sound-effect and voice samples of the resource files, decoded by the game's sound
// descriptions or the sample's own header; the effect tables; the length of a voice.
#ifndef SAGA_SNDRES_H
#define SAGA_SNDRES_H

#include "common/types.h"

#include <cstddef>
#include <vector>

namespace Saga {

class SagaEngine;
struct GameSoundInfo;
struct ResourceContext;

enum SoundSampleType {
	kSoundPCM = 0,
	kSoundVOX = 1,
	kSoundVOC = 2,
	kSoundWAV = 3,
	kSoundShorten = 4 // raw PCM after a 36-byte header
};

struct SoundBuffer {
	uint16 frequency = 0;
	int sampleBits = 8;
	bool stereo = false;
	bool isSigned = false;
	byte *buffer = nullptr; // malloc'ed, the caller's; null for a header-only load
	uint32 size = 0;        // bytes, even
	bool isBigEndian = false;
};

struct FxTableEntry {
	int resource;
	int volume;
};

class SndRes {
public:
	explicit SndRes(SagaEngine *vm);

	// By the description (or header) of a sample whose bytes are given; false when it
	// cannot be read. type is the description's; the data's own mark wins.
	static bool decode(const byte *data, size_t size, const GameSoundInfo &info, bool onlyHeader,
	                   SoundBuffer &buffer);

	bool load(ResourceContext *context, int resourceId, SoundBuffer &buffer, bool onlyHeader);
	void playSound(int resourceId, int volume, bool loop);
	void playVoice(int resourceId);
	// Milliseconds; -1 when there is no such voice.
	int getVoiceLength(int resourceId);
	void setVoiceBank(int bank);
	int voiceBank() const { return _voiceBank; }

	// The scripts' effect table; false outside it.
	bool fxEntry(int n, int &resource, int &volume) const;
	// IHNM: a chapter's effect table (little-endian {resource, volume} pairs).
	void setFxTable(const byte *data, size_t size);
	int fxTableIdsCount() const { return (int)_fxTableIds.size(); }
	int fxTableId(int chapter) const { return _fxTableIds[chapter]; }

private:
	SagaEngine *_vm;
	ResourceContext *_sfxContext;
	ResourceContext *_voiceContext;
	int _voiceBank;
	std::vector<FxTableEntry> _fxTable;
	std::vector<int> _fxTableIds;
};

} // End of namespace Saga

#endif
