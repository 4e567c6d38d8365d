// iMUSE Digital's sound handles: opening resources and bundle entries, parsing iMUS, Creative
// Voice and region-map headers, and fetching region data.
#include "scumm/imuse_digi/dimuse_sndmgr.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/imuse_digi/dimuse_bndmgr.h"
#include "scumm/imuse_digi/dimuse_codecs.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/voc.h"
#include "sound/vorbis.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Scumm {

namespace {

// Keeps a fixed pool of sound slots and turns a resource or bundle entry into a handle that
// callers query by region, jump and sync number. openSound takes a slot, gets the header bytes and
// hands them to prepareSound, or to prepareSoundFromRMAP for a compressed bundle, which fill the
// slot's tables. getDataFromRegion then copies, decompresses or decodes the samples. The public
// calls check the handle against the pool before using it, and closeSound zeroes the slot so that
// it can be given out again. Tags are compared as big-endian words.
const uint32 kTagCrea = 0x43726561;
const uint32 kTagIMUS = 0x694D5553;
const uint32 kTagRMAP = 0x524D4150;
const uint32 kTagFRMT = 0x46524D54;
const uint32 kTagTEXT = 0x54455854;
const uint32 kTagSTOP = 0x53544F50;
const uint32 kTagREGN = 0x5245474E;
const uint32 kTagJUMP = 0x4A554D50;
const uint32 kTagSYNC = 0x53594E43;
const uint32 kTagDATA = 0x44415441;

// A region map and its tables are small; more is damage.
const int32 kMaxMapSize = 1 << 20;

} // End of anonymous namespace

// Expands to a dereferenced pointer, so it can be read or assigned to. The name passed in serves
// twice: as the engine's member holding the variable's index and, quoted, as a label. It needs a
// non-null _vm, which its users check first.
#define SNDMGR_VAR(x) (*_vm->varAddress(_vm->x, #x, __FILE__, __LINE__))

// The slots must start zeroed: allocSlot looks at inUse, and closeSound frees whatever pointers a
// half-opened slot holds.
ImuseDigiSndMgr::ImuseDigiSndMgr(ScummEngine *vm) : _vm(vm), _disk(0) {
	memset(_sounds, 0, sizeof(_sounds));
	_dirCache = new BundleDirCache(vm);
	BundleCodecs::initializeImcTables();
}

// Open sounds are closed before the directory cache goes, because each sound's BundleMgr was
// constructed on that cache.
ImuseDigiSndMgr::~ImuseDigiSndMgr() {
	for (int i = 0; i < kMaxSounds; i++) {
		if (_sounds[i].inUse)
			closeSound(&_sounds[i]);
	}
	delete _dirCache;
}

// Sets just inUse and relies on the rest of the slot being zero, as the constructor and closeSound
// leave it. The mark has to come first: closeSound ignores a slot that is not in use, so the
// failure paths of openSound could not clean up without it.
ImuseDigiSndMgr::soundStruct *ImuseDigiSndMgr::allocSlot() {
	for (int i = 0; i < kMaxSounds; i++) {
		if (!_sounds[i].inUse) {
			_sounds[i].inUse = true;
			return &_sounds[i];
		}
	}
	return nullptr;
}

// True just for the full version of The Curse of Monkey Island. The answer is passed on to the
// bundle's decompression calls, both for the header and for region data, so the two must agree.
bool ImuseDigiSndMgr::headerOutside() const {
	return _vm && _vm->_gameId == GID_COMI && !(_vm->_gameFeatures & GF_DEMO_VERSION);
}

// Without an engine there is no variable to read, and disk 1 is assumed.
int32 ImuseDigiSndMgr::currentDisk() {
	return _vm ? SNDMGR_VAR(VAR_CURRENTDISK) : 1;
}

// Publishes the result of openBundle in the engine's variable for that kind of bundle; without an
// engine it does nothing.
void ImuseDigiSndMgr::setBundleLoaded(bool music, bool loaded) {
	if (!_vm)
		return;
	if (music)
		SNDMGR_VAR(VAR_MUSIC_BUNDLE_LOADED) = loaded ? 1 : 0;
	else
		SNDMGR_VAR(VAR_VOICE_BUNDLE_LOADED) = loaded ? 1 : 0;
}

// The music (or voice) bundle of the game; a missing music bundle of the full games is fatal.
bool ImuseDigiSndMgr::openBundle(soundStruct *sound, int disk, bool music) {
	bool result = false;
	// The slot owns this object from here on, so a failed open needs no cleanup here: openSound
	// calls closeSound, which deletes it.
	sound->bundle = new BundleMgr(_dirCache);
	const int gameId = _vm ? _vm->_gameId : 0;
	const bool demo = _vm && (_vm->_gameFeatures & GF_DEMO_VERSION);
	if (gameId == GID_COMI) {
		if (demo) {
			result = sound->bundle->open(music ? "music.bun" : "voice.bun", sound->compressed, false);
		} else {
			char name[32];
			// The disk number picks the file: music with disk 2 gives musdisk2.bun, and -1 stands
			// for the current disk.
			snprintf(name, sizeof(name), music ? "musdisk%d.bun" : "voxdisk%d.bun", disk == -1 ? currentDisk() : disk);
			result = sound->bundle->open(name, sound->compressed, music);
			_disk = (byte)currentDisk();
		}
	} else if (gameId == GID_DIG) {
		result = sound->bundle->open(music ? "digmusic.bun" : "digvoice.bun", sound->compressed, music);
	} else if (music) {
		error("ImuseDigiSndMgr::openMusicBundle() Don't know which bundle file to load");
	} else {
		error("ImuseDigiSndMgr::openVoiceBundle() Don't know which bundle file to load");
	}
	// Written on failure too, so a flag left from an earlier bundle does not outlive a failed
	// open.
	setBundleLoaded(music, result);
	return result;
}

// Opens in one of two ways: type 1 uses a locked game resource in place, type 2 reads through a
// bundle. Once a slot is taken, each return of null goes through closeSound first, which releases
// whatever had been set up by then.
ImuseDigiSndMgr::soundStruct *ImuseDigiSndMgr::openSound(int32 soundId, const char *soundName, int soundType, int volGroupId, int disk) {
	// The id is kept in an int16, so a larger one would be changed by the cast and no longer match
	// in closeSound.
	if (soundId < 0 || soundId > 0x7FFF || (soundType != 1 && soundType != 2)) {
		warning("ImuseDigiSndMgr::openSound() sound %d of type %d cannot be opened", soundId, soundType);
		return nullptr;
	}
	soundStruct *sound = allocSlot();
	if (!sound)
		error("ImuseDigiSndMgr::openSound() can't alloc free sound slot");
	const bool outside = headerOutside();
	if (!soundName)
		soundName = "";

	const byte *ptr = nullptr;
	uint32 ptrSize = 0;
	byte *bundleHeader = nullptr;
	if (soundType == 1) {
		// Resources are found by number alone, so a name here is refused, as is an id beyond the
		// engine's sound table.
		if (soundName[0] != 0 || !_vm || soundId >= _vm->res.num[rtSound]) {
			warning("ImuseDigiSndMgr::openSound() sound resource %d is not in the game", soundId);
			closeSound(sound);
			return nullptr;
		}
		_vm->ensureResourceLoaded(rtSound, soundId);
		byte *data = _vm->getResourceAddress(rtSound, soundId);
		if (!data) {
			closeSound(sound);
			return nullptr;
		}
		// The handle keeps a bare pointer into the resource, so the resource must stay where it is
		// while the handle lives. closeSound undoes the lock, and resourceData, set just after it,
		// is what tells closeSound that there is one.
		_vm->res.lock(rtSound, soundId);
		sound->resourceData = data;
		sound->resourceSize = _vm->getResourceSize(rtSound, soundId);
		ptr = data;
		ptrSize = sound->resourceSize;
	} else {
		bool opened;
		if (volGroupId == 1)
			opened = openBundle(sound, disk, false);
		else if (volGroupId == 3)
			opened = openBundle(sound, disk, true);
		else
			error("ImuseDigiSndMgr::openSound() Don't know how load sound: %d", soundId);
		if (!opened) {
			closeSound(sound);
			return nullptr;
		}
		// A compressed bundle has no sample header to parse. Its format and tables come from an
		// entry called after the sound with .map added, and its samples from one entry for each
		// region, opened later by getDataFromRegion.
		if (sound->compressed) {
			char fileName[32];
			snprintf(fileName, sizeof(fileName), "%s.map", soundName);
			int32 offset = 0, size = 0;
			ScummFile *file = sound->bundle->getFile(fileName, offset, size);
			// The size comes from the bundle's directory, so it is bounded before it is used for
			// an allocation.
			if (!file || size <= 0 || size > kMaxMapSize) {
				closeSound(sound);
				return nullptr;
			}
			byte *map = (byte *)malloc(size);
			const bool read = map && file->read(map, size) == (uint32)size;
			const bool parsed = read && prepareSoundFromRMAP(map, size, sound);
			// The map can go at once, whether or not it parsed, because the parser copies the
			// tables and sync blocks into memory of their own.
			free(map);
			if (!parsed) {
				warning("ImuseDigiSndMgr::openSound() region map %s is damaged", fileName);
				closeSound(sound);
				return nullptr;
			}
			snprintf(sound->name, sizeof(sound->name), "%s", soundName);
			sound->soundId = (int16)soundId;
			sound->soundType = soundType;
			sound->volGroupId = volGroupId;
			sound->disk = _disk;
			return sound;
		}
		// Just the first 0x2000 bytes are fetched, enough for the header blocks ahead of the
		// samples. With an empty name the sound id serves as the index of the entry.
		int32 got;
		if (soundName[0] == 0)
			got = sound->bundle->decompressSampleByIndex(soundId, 0, 0x2000, &bundleHeader, 0, outside);
		else
			got = sound->bundle->decompressSampleByName(soundName, 0, 0x2000, &bundleHeader, outside);
		if (got <= 0 || !bundleHeader) {
			// A buffer may have been handed back even though the count is not positive, so it is
			// freed here; free accepts null.
			free(bundleHeader);
			closeSound(sound);
			return nullptr;
		}
		ptr = bundleHeader;
		ptrSize = (uint32)got;
		sound->resourceData = nullptr;
	}

	// Identity is stored before parsing because the parsers name the sound in their warnings, and
	// because closeSound needs soundId to unlock the resource if parsing fails.
	snprintf(sound->name, sizeof(sound->name), "%s", soundName);
	sound->soundId = (int16)soundId;
	sound->soundType = soundType;
	sound->volGroupId = volGroupId;
	sound->disk = _disk;
	const bool parsed = prepareSound(ptr, ptrSize, sound);
	// For a resource this pointer is still null and the free does nothing; for a bundle the parsed
	// tables hold copies, so the header is no longer needed.
	free(bundleHeader);
	if (!parsed) {
		closeSound(sound);
		return nullptr;
	}
	return sound;
}

// Turns sound-data blocks into regions and a repeat pair into one jump. The syncs table stays null
// with a count of 0, which closeSound and getSyncSizeAndPtrById allow for. The defaults of 8 bits,
// mono and 22050 Hz hold unless a sound-data block gives another rate.
bool ImuseDigiSndMgr::parseVoc(const byte *ptr, uint32 size, soundStruct *sound) {
	sound->bits = 8;
	sound->channels = 1;
	sound->freq = 22050;
	sound->regions = (Region *)calloc(kMaxVocRegions, sizeof(Region));
	sound->jumps = (Jump *)calloc(1, sizeof(Jump));
	if (!sound->regions || !sound->jumps)
		error("ImuseDigiSndMgr::prepareSound() out of memory");
	Common::ByteReader head(ptr, size);
	// The file header stores the offset of the first block at byte 20, as a little-endian 16-bit
	// value.
	head.skip(20);
	uint32 pos = head.u16le();
	if (head.failed())
		return false;
	// The block word at a position: type in the low byte, length above. Fewer than four bytes
	// left read as the end.
	auto word = [&](uint32 at) -> uint32 {
		// Running off the end reads as type 0, the terminator, so a file without a closing block
		// still ends the loop.
		if (at >= size)
			return 0;
		if (size - at < 4)
			return ptr[at] == 0 ? 0 : 0xFF;
		return ptr[at] | (ptr[at + 1] << 8) | (ptr[at + 2] << 16) | ((uint32)ptr[at + 3] << 24);
	};
	auto known = [](uint32 type) { return type == 0 || type == 1 || type == 6 || type == 7; };
	for (;;) {
		uint32 w = word(pos);
		if (!known(w & 0xFF)) {
			// Some files place the next block two bytes later than the length says.
			pos += 2;
			w = word(pos);
			if (!known(w & 0xFF))
				error("Invalid code in VOC file : %d", w & 0xFF);
		}
		const uint32 type = w & 0xFF;
		const uint32 len = w >> 8;
		if (type == 0)
			break;
		const uint32 header = pos;
		pos += 4;
		// The MIN keeps the subtraction from wrapping when pos has moved past the end. With size
		// 100 and pos 102 the room left is 0, not a huge unsigned number.
		if (len > size - MIN(pos, size)) {
			warning("ImuseDigiSndMgr::prepareSound(%d) VOC block at %u of %u bytes passes the sound's %u", sound->soundId,
			        header, len, size);
			// A file cut short still plays the regions found before the cut; with none there is
			// nothing to play and the open fails.
			return sound->numRegions > 0;
		}
		switch (type) {
		case 1:
			if (len >= 1)
				sound->freq = (uint16)getSampleRateFromVOCRate(ptr[pos]);
			// The first two bytes of the block are the rate and the packing code, so samples start
			// two bytes in. Sound blocks beyond the region table are passed over rather than
			// written out of bounds.
			if (sound->numRegions < kMaxVocRegions && len >= 2) {
				sound->regions[sound->numRegions].offset = (int32)pos + 2;
				sound->regions[sound->numRegions].length = (int32)len - 2;
				sound->numRegions++;
			}
			break;
		// With a repeat block at 100, pos is 104 and dest becomes 112. Two bytes of count put the
		// next block at 106, its data at 110 and its samples at 112, which is the offset case 1
		// stores. getRegionIdByJumpId depends on these being equal.
		case 6:
			// The samples of the following sound-data block.
			sound->jumps[0].dest = (int32)pos + 8;
			sound->jumps[0].hookId = 0;
			sound->jumps[0].fadeDelay = 0;
			break;
		// The end of the repeat gets an empty region at the same offset as the jump. That gives
		// getJumpIdByRegionAndHookId a region whose start equals the jump's offset. The jump
		// counts just from here, so a repeat start without an end leaves numJumps at 0.
		case 7:
			// The table holds one jump: a later repeat pair replaces it.
			sound->jumps[0].offset = (int32)header;
			sound->numJumps = 1;
			if (sound->numRegions < kMaxVocRegions) {
				sound->regions[sound->numRegions].offset = (int32)header;
				sound->regions[sound->numRegions].length = 0;
				sound->numRegions++;
			}
			break;
		default:
			break;
		}
		pos += len;
	}
	return true;
}

// Walks the iMUS blocks from offset 16 to DATA; the first walk counts, the second fills, and
// both step by each block's own size.
bool ImuseDigiSndMgr::walkImus(const byte *ptr, uint32 size, soundStruct *sound, bool fill) {
	// Both passes start a fresh reader at the same place, so the indexes of the filling pass stay
	// within the arrays sized by the counting pass.
	Common::ByteReader r(ptr, size);
	r.skip(16);
	int32 regions = 0, jumps = 0, syncs = 0;
	for (;;) {
		const uint32 tag = r.u32be();
		const uint32 len = r.u32be();
		if (r.failed()) {
			warning("ImuseDigiSndMgr::prepareSound(%d/%s) header ends before its DATA block", sound->soundId, sound->name);
			return false;
		}
		// The length of DATA is not compared with the bytes at hand: for a bundle entry the buffer
		// holds just the beginning of the sound. dataStart is the position right after this
		// block's tag and length.
		if (tag == kTagDATA) {
			sound->dataStart = (int32)r.offset();
			break;
		}
		if (len > r.remaining()) {
			warning("ImuseDigiSndMgr::prepareSound(%d/%s) block %s of %u bytes passes the header", sound->soundId, sound->name,
			        tagToString(tag), len);
			return false;
		}
		// A reader limited to this block keeps short or odd-sized blocks from reading into the
		// next one, and the outer reader is already past the block whatever the case below
		// consumes.
		Common::ByteReader b = r.take(len);
		switch (tag) {
		case kTagFRMT:
			if (fill) {
				b.skip(8);
				sound->bits = (byte)b.u32be();
				sound->freq = (uint16)b.u32be();
				sound->channels = (byte)b.u32be();
			}
			break;
		case kTagTEXT:
		case kTagSTOP:
			break;
		case kTagREGN:
			if (fill) {
				Region &g = sound->regions[regions];
				g.offset = b.s32be();
				g.length = b.s32be();
			}
			regions++;
			break;
		case kTagJUMP:
			if (fill) {
				Jump &j = sound->jumps[jumps];
				j.offset = b.s32be();
				j.dest = b.s32be();
				j.hookId = (byte)b.u32be();
				j.fadeDelay = (int16)b.u32be();
			}
			jumps++;
			break;
		case kTagSYNC:
			if (fill) {
				Sync &s = sound->syncs[syncs];
				s.size = (int32)len;
				// At least one byte is requested because malloc(0) may return null, which would be
				// taken for running out of memory.
				s.data = (byte *)malloc(len ? len : 1);
				if (!s.data)
					error("ImuseDigiSndMgr::prepareSound() out of memory for a sync block of %u bytes", len);
				b.bytes(s.data, len);
			}
			syncs++;
			break;
		default:
			if (fill)
				error("ImuseDigiSndMgr::prepareSound(%d/%s) Unknown sfx header '%s'", sound->soundId, sound->name, tagToString(tag));
			error("ImuseDigiSndMgr::countElements() Unknown sfx header '%s'", tagToString(tag));
		}
		// Reads past the end of a block show up here, after the case. The counting pass reads no
		// fields, so a block that is too short is found just in the filling pass; closeSound then
		// frees the tables, whose unfilled sync pointers are null from calloc.
		if (fill && b.failed()) {
			warning("ImuseDigiSndMgr::prepareSound(%d/%s) block %s of %u bytes is too short", sound->soundId, sound->name,
			        tagToString(tag), len);
			return false;
		}
	}
	// Tables are allocated once the counts are known, with at least one element so that an empty
	// table is not mistaken for a failed allocation.
	if (!fill) {
		sound->numRegions = regions;
		sound->numJumps = jumps;
		sound->numSyncs = syncs;
		sound->regions = (Region *)calloc(MAX(regions, 1), sizeof(Region));
		sound->jumps = (Jump *)calloc(MAX(jumps, 1), sizeof(Jump));
		sound->syncs = (Sync *)calloc(MAX(syncs, 1), sizeof(Sync));
		if (!sound->regions || !sound->jumps || !sound->syncs)
			error("ImuseDigiSndMgr::prepareSound() out of memory");
	}
	return true;
}

// Picks the parser by the first four bytes, then brings region bounds into range. An unknown tag
// is fatal, while a damaged header of a known kind returns false and leaves cleanup to the caller.
bool ImuseDigiSndMgr::prepareSound(const byte *ptr, uint32 size, soundStruct *sound) {
	// Fewer than four bytes give tag 0, which matches no format and ends in the fatal branch.
	const uint32 tag = size >= 4 ? ((uint32)ptr[0] << 24 | ptr[1] << 16 | ptr[2] << 8 | ptr[3]) : 0;
	if (tag == kTagCrea) {
		if (!parseVoc(ptr, size, sound))
			return false;
	} else if (tag == kTagIMUS) {
		if (!walkImus(ptr, size, sound, false) || !walkImus(ptr, size, sound, true))
			return false;
	} else {
		error("ImuseDigiSndMgr::prepareSound(): Unknown sound format");
	}
	// A resource's regions must lie in it; a bundle entry's are cut when they are read.
	if (sound->resourceData) {
		for (int i = 0; i < sound->numRegions; i++) {
			Region &g = sound->regions[i];
			// In a resource of 1000 bytes, a region at 900 of length 300 is cut to 100, and one at
			// 1200 becomes an empty region at 1000. Offset and length are limited in that order
			// because the length depends on the corrected offset.
			const uint32 off = MIN<uint32>((uint32)MAX<int32>(g.offset, 0), sound->resourceSize);
			g.offset = (int32)off;
			g.length = (int32)MIN<uint32>((uint32)MAX<int32>(g.length, 0), sound->resourceSize - off);
		}
	} else {
		for (int i = 0; i < sound->numRegions; i++) {
			sound->regions[i].offset = MAX<int32>(sound->regions[i].offset, 0);
			sound->regions[i].length = MAX<int32>(sound->regions[i].length, 0);
		}
	}
	return true;
}

// Reads the format, three counts and then the tables in a fixed order, with no tag before each
// entry. On false the tables may be partly filled; numSyncs and the zeroed arrays keep them fit
// for closeSound.
bool ImuseDigiSndMgr::prepareSoundFromRMAP(const byte *ptr, uint32 size, soundStruct *sound) {
	Common::ByteReader r(ptr, size);
	if (r.u32be() != kTagRMAP)
		return false;
	const int32 version = r.s32be();
	// A wrong version is fatal instead of returning false, unlike a truncated map.
	if (version != 2)
		error("ImuseDigiSndMgr::prepareSoundFromRMAP: Wrong version number, expected 2, but it's: %d.", version);
	sound->bits = (byte)r.u32be();
	sound->freq = (uint16)r.u32be();
	sound->channels = (byte)r.u32be();
	const uint32 regions = r.u32be();
	const uint32 jumps = r.u32be();
	const uint32 syncs = r.u32be();
	// Bounds each count by the space its entries need, 8 bytes for a region, 16 for a jump and at
	// least 4 for a sync, before anything is allocated. With 80 bytes left, 10 regions pass and 11
	// do not. The three tables together can still be too long, which the checks of r.failed()
	// further down catch.
	if (r.failed() || regions > r.remaining() / 8 || jumps > r.remaining() / 16 || syncs > r.remaining() / 4)
		return false;
	sound->numRegions = (int32)regions;
	sound->numJumps = (int32)jumps;
	sound->numSyncs = (int32)syncs;
	sound->regions = (Region *)calloc(MAX<uint32>(regions, 1), sizeof(Region));
	sound->jumps = (Jump *)calloc(MAX<uint32>(jumps, 1), sizeof(Jump));
	sound->syncs = (Sync *)calloc(MAX<uint32>(syncs, 1), sizeof(Sync));
	if (!sound->regions || !sound->jumps || !sound->syncs)
		error("ImuseDigiSndMgr::prepareSoundFromRMAP() out of memory");
	for (uint32 i = 0; i < regions; i++) {
		sound->regions[i].offset = MAX<int32>(r.s32be(), 0);
		sound->regions[i].length = MAX<int32>(r.s32be(), 0);
	}
	for (uint32 i = 0; i < jumps; i++) {
		sound->jumps[i].offset = r.s32be();
		sound->jumps[i].dest = r.s32be();
		sound->jumps[i].hookId = (byte)r.u32be();
		sound->jumps[i].fadeDelay = (int16)r.u32be();
	}
	for (uint32 i = 0; i < syncs; i++) {
		const uint32 len = r.u32be();
		if (r.failed() || len > r.remaining()) {
			// Only the blocks before this one have data, so the count is lowered to match.
			sound->numSyncs = (int32)i;
			return false;
		}
		sound->syncs[i].size = (int32)len;
		sound->syncs[i].data = (byte *)malloc(len ? len : 1);
		if (!sound->syncs[i].data)
			error("ImuseDigiSndMgr::prepareSoundFromRMAP() out of memory");
		r.bytes(sound->syncs[i].data, len);
	}
	// Region offsets here are not shifted by a header, so there is nothing to subtract or skip
	// later.
	sound->dataStart = 0;
	return !r.failed();
}

// Releases whatever the slot holds, at any stage of opening, and does nothing for a pointer that
// is not an open handle. A second close is therefore ignored, unless the slot has been given out
// again in between.
void ImuseDigiSndMgr::closeSound(soundStruct *soundHandle) {
	if (!checkForProperHandle(soundHandle))
		return;
	if (soundHandle->resourceData && _vm) {
		// A clone of a resource sound points into the same resource, so the lock may go just with
		// the last such handle. The test on resourceData keeps a bundle sound with the same id
		// from counting as a user.
		bool shared = false;
		for (int i = 0; i < kMaxSounds; i++) {
			const soundStruct &o = _sounds[i];
			if (&o != soundHandle && o.inUse && o.resourceData && o.soundId == soundHandle->soundId)
				shared = true;
		}
		if (!shared)
			_vm->res.unlock(rtSound, soundHandle->soundId);
	}
	// The stream goes before the bundle, since it was made over a file that came from the bundle's
	// getFile.
	delete soundHandle->compressedStream;
	delete soundHandle->bundle;
	for (int i = 0; i < soundHandle->numSyncs && soundHandle->syncs; i++)
		free(soundHandle->syncs[i].data);
	free(soundHandle->regions);
	free(soundHandle->syncs);
	free(soundHandle->jumps);
	// Also clears inUse, which returns the slot to allocSlot.
	memset(soundHandle, 0, sizeof(soundStruct));
}

// Opens the sound anew from its stored id, name, type, group and disk, so the copy has its own
// bundle, tables and stream and can be closed independently. It takes another slot, and a full
// pool is fatal, as in openSound.
ImuseDigiSndMgr::soundStruct *ImuseDigiSndMgr::cloneSound(soundStruct *soundHandle) {
	if (!checkForProperHandle(soundHandle))
		return nullptr;
	return openSound(soundHandle->soundId, soundHandle->name, soundHandle->soundType, soundHandle->volGroupId, soundHandle->disk);
}

// Compares addresses before touching the handle, so null or a foreign pointer gives false without
// being dereferenced.
bool ImuseDigiSndMgr::checkForProperHandle(soundStruct *soundHandle) {
	for (int i = 0; i < kMaxSounds; i++) {
		if (soundHandle == &_sounds[i])
			return soundHandle->inUse;
	}
	return false;
}

bool ImuseDigiSndMgr::isCompressed(soundStruct *soundHandle) {
	return checkForProperHandle(soundHandle) && soundHandle->compressed;
}

int ImuseDigiSndMgr::getFreq(soundStruct *soundHandle) {
	return checkForProperHandle(soundHandle) ? soundHandle->freq : 0;
}

int ImuseDigiSndMgr::getBits(soundStruct *soundHandle) {
	return checkForProperHandle(soundHandle) ? soundHandle->bits : 0;
}

int ImuseDigiSndMgr::getChannels(soundStruct *soundHandle) {
	return checkForProperHandle(soundHandle) ? soundHandle->channels : 0;
}

// Reports a flag that the last getDataFromRegion call set for the whole handle; the region number
// is only checked for range. Ask right after fetching data, before another region is read.
bool ImuseDigiSndMgr::isEndOfRegion(soundStruct *soundHandle, int region) {
	return checkForProperHandle(soundHandle) && region >= 0 && region < soundHandle->numRegions && soundHandle->atRegionEnd;
}

int ImuseDigiSndMgr::getNumRegions(soundStruct *soundHandle) {
	return checkForProperHandle(soundHandle) ? soundHandle->numRegions : 0;
}

int ImuseDigiSndMgr::getNumJumps(soundStruct *soundHandle) {
	return checkForProperHandle(soundHandle) ? soundHandle->numJumps : 0;
}

int ImuseDigiSndMgr::getRegionOffset(soundStruct *soundHandle, int region) {
	debug(5, "getRegionOffset() region:%d", region);
	if (!checkForProperHandle(soundHandle) || region < 0 || region >= soundHandle->numRegions)
		return 0;
	return soundHandle->regions[region].offset;
}

// A jump belongs to a region when both have the same start offset; there is no stored link between
// them.
int ImuseDigiSndMgr::getJumpIdByRegionAndHookId(soundStruct *soundHandle, int region, int hookId) {
	debug(5, "getJumpIdByRegionAndHookId() region:%d, hookId:%d", region, hookId);
	if (!checkForProperHandle(soundHandle) || region < 0 || region >= soundHandle->numRegions)
		return -1;
	const int32 offset = soundHandle->regions[region].offset;
	for (int i = 0; i < soundHandle->numJumps; i++) {
		if (soundHandle->jumps[i].offset == offset && soundHandle->jumps[i].hookId == hookId)
			return i;
	}
	return -1;
}

// Matches the jump's destination against region starts exactly, so a destination in the middle of
// a region gives -1.
int ImuseDigiSndMgr::getRegionIdByJumpId(soundStruct *soundHandle, int jumpId) {
	debug(5, "getRegionIdByJumpId() jumpId:%d", jumpId);
	if (!checkForProperHandle(soundHandle) || jumpId < 0 || jumpId >= soundHandle->numJumps)
		return -1;
	const int32 dest = soundHandle->jumps[jumpId].dest;
	for (int i = 0; i < soundHandle->numRegions; i++) {
		if (dest == soundHandle->regions[i].offset)
			return i;
	}
	return -1;
}

// Returns 0 for a bad number as well, which cannot be told from a real hook id of 0; check against
// getNumJumps first.
int ImuseDigiSndMgr::getJumpHookId(soundStruct *soundHandle, int number) {
	debug(5, "getJumpHookId() number:%d", number);
	if (!checkForProperHandle(soundHandle) || number < 0 || number >= soundHandle->numJumps)
		return 0;
	return soundHandle->jumps[number].hookId;
}

int ImuseDigiSndMgr::getJumpFade(soundStruct *soundHandle, int number) {
	debug(5, "getJumpFade() number:%d", number);
	if (!checkForProperHandle(soundHandle) || number < 0 || number >= soundHandle->numJumps)
		return 0;
	return soundHandle->jumps[number].fadeDelay;
}

// The pointer still belongs to the handle: callers must not free it, nor use it after closeSound.
void ImuseDigiSndMgr::getSyncSizeAndPtrById(soundStruct *soundHandle, int number, int32 &sync_size, byte **sync_ptr) {
	sync_size = 0;
	*sync_ptr = nullptr;
	if (!checkForProperHandle(soundHandle) || number < 0 || number >= soundHandle->numSyncs)
		return;
	sync_size = soundHandle->syncs[number].size;
	*sync_ptr = soundHandle->syncs[number].data;
}

// Has three sources: an uncompressed bundle, a resource in memory, or a decoder for a compressed
// bundle. It also updates atRegionEnd, which isEndOfRegion reports, so it changes the handle even
// when it returns 0 for lack of data.
int32 ImuseDigiSndMgr::getDataFromRegion(soundStruct *soundHandle, int region, byte **buf, int32 offset, int32 size) {
	debug(5, "getDataFromRegion() region:%d, offset:%d, size:%d, numRegions:%d", region, offset, size,
	      soundHandle ? soundHandle->numRegions : 0);
	*buf = nullptr;
	if (!checkForProperHandle(soundHandle) || region < 0 || region >= soundHandle->numRegions || offset < 0 || size < 0)
		return 0;
	const Region &g = soundHandle->regions[region];
	if ((int64)offset + size + soundHandle->dataStart > g.length) {
		size = MAX<int32>(0, g.length - offset);
		soundHandle->atRegionEnd = true;
	} else {
		soundHandle->atRegionEnd = false;
	}
	if (size == 0)
		return 0;

	// Region offsets count from the start of the sound, header included, while the bundle call
	// gets a position within the samples and the header size apart. With dataStart 500, a region
	// at 600 and offset 100, the position is 200.
	if (soundHandle->bundle && !soundHandle->compressed) {
		return soundHandle->bundle->decompressCurrentSample(g.offset - soundHandle->dataStart + offset, size, buf,
		                                                    soundHandle->dataStart, headerOutside());
	}
	if (soundHandle->resourceData) {
		// The sum is made in 64 bits so that a large region offset plus a large offset cannot wrap
		// past the check.
		const uint64 start = (uint64)g.offset + offset;
		if (start >= soundHandle->resourceSize)
			return 0;
		size = (int32)MIN<uint64>(size, soundHandle->resourceSize - start);
		*buf = (byte *)malloc(size);
		if (!*buf)
			error("ImuseDigiSndMgr::getDataFromRegion() out of memory for %d bytes", size);
		memcpy(*buf, soundHandle->resourceData + start, size);
		return size;
	}
	if (soundHandle->bundle && soundHandle->compressed) {
		char fileName[32];
		// Each region of a compressed sound is an entry of its own, such as name_reg002 for region
		// 2, with the extension added below.
		snprintf(fileName, sizeof(fileName), "%s_reg%03d", soundHandle->name, region);
		if (strcasecmp(fileName, soundHandle->openRegionFile) != 0 && !soundHandle->compressedStream) {
			char entry[40];
			int32 entryOffset = 0, entrySize = 0;
			snprintf(entry, sizeof(entry), "%s.mp3", fileName);
			ScummFile *file = soundHandle->bundle->getFile(entry, entryOffset, entrySize);
			bool mp3 = file && entrySize > 0;
			// MP3 is tried first and Ogg Vorbis second; the flag remembers which was found so that
			// the right decoder is made.
			if (!mp3) {
				snprintf(entry, sizeof(entry), "%s.ogg", fileName);
				file = soundHandle->bundle->getFile(entry, entryOffset, entrySize);
			}
			if (!file || entrySize <= 0) {
				warning("ImuseDigiSndMgr::getDataFromRegion() region file %s is missing", fileName);
				return 0;
			}
			soundHandle->compressedStream = mp3 ? makeMP3Stream(file, (uint32)entrySize) : makeVorbisStream(file, (uint32)entrySize);
			if (!soundHandle->compressedStream) {
				warning("ImuseDigiSndMgr::getDataFromRegion() region file %s cannot be decoded", entry);
				return 0;
			}
			snprintf(soundHandle->openRegionFile, sizeof(soundHandle->openRegionFile), "%s", fileName);
		}
		if (!soundHandle->compressedStream)
			return 0;
		*buf = (byte *)malloc(size + 2);
		if (!*buf)
			error("ImuseDigiSndMgr::getDataFromRegion() out of memory for %d bytes", size);
		// The decoder is asked for 16-bit samples, not bytes, and reads on from where it stopped:
		// offset does not move it, so callers must read a region in order. A request for 4096
		// bytes asks for 2048 samples, and a negative result counts as none.
		const int got = soundHandle->compressedStream->readBuffer((int16 *)*buf, size / 2);
		const int32 bytes = MAX(0, got) * 2;
		// Clearing the name matters for loops. If it stayed, playing the same region again would
		// find a matching name, skip the opening and return 0 for want of a stream.
		if (soundHandle->compressedStream->isFinished()) {
			delete soundHandle->compressedStream;
			soundHandle->compressedStream = nullptr;
			soundHandle->openRegionFile[0] = 0;
		}
		// Keeps the promise to callers that a result of 0 comes without a buffer to free.
		if (bytes == 0) {
			free(*buf);
			*buf = nullptr;
		}
		return bytes;
	}
	return 0;
}

#undef SNDMGR_VAR

} // End of namespace Scumm
