// Simon engine: speech and effects from the sound archives (WAV, VOC, raw, MP3, Ogg
// Vorbis), Simon 2's speech index and The Feeble Files' sounds in memory.
#include "simon/sound.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/stream.h"
#include "simon/simon.h"
#include "sound/adpcm.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/voc.h"
#include "sound/vorbis.h"
#include "sound/wave.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Simon {

namespace {

// 40000 bytes make 10000 offsets of four bytes. The archive constructor falls back on this when
// the size word it reads is zero.
const uint32 kDefaultTableSize = 40000;
const uint16 kWavTypeImaAdpcm = 17;

// A table size of 0 stands for this many bytes.
inline uint32 swapIfBig(uint32 v, bool bigEndian) {
	const byte *b = (const byte *)&v;
	return bigEndian ? ((uint32)b[0] << 24) | ((uint32)b[1] << 16) | ((uint32)b[2] << 8) | b[3]
	                 : (uint32)b[0] | ((uint32)b[1] << 8) | ((uint32)b[2] << 16) | ((uint32)b[3] << 24);
}

// The samples of a WAV whose header stream stands behind, as a buffer for playRaw:
// PCM as it is, IMA ADPCM decoded to 16-bit little-endian. Null on a short read.
byte *readWavSamples(Common::SeekableReadStream &in, int size, uint16 wavType, int blockAlign, int rate, byte &flags,
                     uint32 &outSize) {
	// The caller owns the returned block and must free it or hand it on. flags is both input and
	// output: PCM leaves it alone, while ADPCM rewrites it to describe the decoded samples.
	if (size <= 0)
		return nullptr;
	byte *data = (byte *)malloc(size);
	if (!data || in.read(data, size) != (uint32)size) {
		free(data);
		return nullptr;
	}
	outSize = (uint32)size;
	if (wavType != kWavTypeImaAdpcm)
		return data;
	if (blockAlign <= 0) {
		warning("IMA ADPCM sound without a block size");
		free(data);
		return nullptr;
	}

	// The decoder reads straight from data, so that block has to stay allocated until the loop
	// below is done.
	Common::MemoryReadStream adpcmIn(data, (uint32)size);
	const int channels = (flags & kRawStereo) ? 2 : 1;
	ADPCMInputStream decoder(&adpcmIn, (uint32)size, kMsImaAdpcm, channels, (uint32)blockAlign, rate);
	// Each code byte gives two samples.
	const uint32 samples = (uint32)size * 2;
	// Two bytes per sample, so 1000 code bytes reserve 4000. This is an upper bound, since block
	// headers yield fewer samples than code bytes do; done holds the real number.
	byte *pcm = (byte *)malloc(samples * 2);
	int16 chunk[1024];
	uint32 done = 0;
	while (pcm && done < samples) {
		const int want = (int)(samples - done < 1024 ? samples - done : 1024);
		const int got = decoder.readBuffer(chunk, want);
		// The decoder can run dry before the estimate is reached; what was decoded up to then is
		// kept.
		if (got <= 0)
			break;
		for (int i = 0; i < got; i++) {
			// Low byte first whatever the host's order, to match the kRawLittleEndian flag set
			// below.
			pcm[(done + i) * 2] = (byte)chunk[i];
			pcm[(done + i) * 2 + 1] = (byte)((uint16)chunk[i] >> 8);
		}
		done += (uint32)got;
	}
	free(data);
	if (!pcm || !done) {
		free(pcm);
		return nullptr;
	}
	// The width and byte order from the header described the packed data, so just the stereo bit
	// is carried over.
	flags = (byte)((flags & kRawStereo) | kRaw16Bits | kRawLittleEndian);
	outSize = done * 2;
	return pcm;
}

} // End of anonymous namespace

// ---- archives ----

BaseSound::BaseSound(Audio::Mixer *mixer, Common::File *file, uint32 base, bool bigEndian, bool ownsFile)
    : _file(file), _offsets(nullptr), _count(0), _mixer(mixer), _freeOffsets(true), _ownsFile(ownsFile) {
	const uint32 fileSize = file->size();
	// The second word of the table doubles as the table's length in bytes: a value of 400 there
	// means 100 offsets.
	file->seek(base + 4, SEEK_SET);
	uint32 size;
	if (file->read(&size, 4) != 4)
		error("Can't read offsets");
	size = swapIfBig(size, bigEndian);
	if (size == 0)
		size = kDefaultTableSize;
	// The table lies inside the file.
	if (base > fileSize || size > fileSize - base)
		error("Can't read offsets");

	const uint32 entries = size / 4;
	std::vector<uint32> table(entries + 1);
	file->seek(base, SEEK_SET);
	if (file->read(table.data(), entries * 4) != entries * 4)
		error("Can't read offsets");
	// Stored offsets count from the table's start. Adding base makes them positions in the file:
	// entry 0x200 with base 0x1000 becomes 0x1200.
	for (uint32 i = 0; i < entries; i++)
		table[i] = swapIfBig(table[i], bigEndian) + base;
	// An end entry holding the file size gives the last sound an end too, which compressedSize()
	// relies on.
	table[entries] = fileSize;
	// Copied to a malloc block because the destructor releases _offsets with free().
	_offsets = (uint32 *)malloc((entries + 1) * sizeof(uint32));
	if (!_offsets)
		error("Can't read offsets");
	memcpy(_offsets, table.data(), (entries + 1) * sizeof(uint32));
	_count = entries + 1;
}

// Borrows a ready table of absolute offsets whose last entry is the end. The destructor does not
// free it, so its owner must keep it for as long as this archive is used. The file reference,
// however, is taken over.
BaseSound::BaseSound(Audio::Mixer *mixer, Common::File *file, const uint32 *offsets, uint32 count)
    : _file(file), _offsets(const_cast<uint32 *>(offsets)), _count(count), _mixer(mixer), _freeOffsets(false),
      _ownsFile(true) {
}

BaseSound::~BaseSound() {
	if (_freeOffsets)
		free(_offsets);
	if (_ownsFile && _file)
		_file->decRef();
}

// Gate for the playSound methods: a bad number or offset gives a warning and false, so the request
// is dropped instead of ending the game.
bool BaseSound::locate(uint sound, uint32 &offset) const {
	if (!_offsets)
		return false;
	if (sound >= count()) {
		warning("Sound %u past the %u sounds of its archive", sound, count());
		return false;
	}
	offset = _offsets[sound];
	// An offset equal to the file size is refused as well, which covers an empty entry at the end
	// of the table.
	if (offset >= _file->size()) {
		warning("Sound %u starts at %u, past its archive's %u bytes", sound, offset, _file->size());
		return false;
	}
	return true;
}

uint32 BaseSound::compressedSize(uint sound) const {
	// Empty entries share the next one's offset; the end entry bounds the search.
	uint32 k = sound + 1; // below _count: locate() came first
	// With offsets 100, 100, 100, 250, sound 0 steps over both duplicates and ends at 250, giving
	// 150 bytes.
	while (k + 1 < _count && _offsets[k] == _offsets[sound])
		k++;
	// The end is clipped to the file, and a following offset lower than this one gives 0, which
	// the callers treat as nothing to play.
	const uint32 end = _offsets[k] < _file->size() ? _offsets[k] : _file->size();
	return end > _offsets[sound] ? end - _offsets[sound] : 0;
}

void WavSound::playSound(uint sound, Audio::SoundHandle *handle, byte flags) {
	uint32 offset;
	if (!locate(sound, offset))
		return;
	_file->seek(offset, SEEK_SET);
	int size, rate, blockAlign = 0;
	byte wavFlags;
	uint16 wavType = 0;
	// On success the stream stands at the first sample byte, where readWavSamples() goes on
	// reading.
	if (!getWavInfo(*_file, size, rate, wavFlags, &wavType, &blockAlign))
		error("playSound: Not a valid WAV file");
	uint32 length;
	byte *buffer = readWavSamples(*_file, size, wavType, blockAlign, rate, wavFlags, length);
	if (!buffer)
		return;
	// kRawAutoFree passes the malloc'ed buffer to the mixer, so it must not be freed here.
	_mixer->playRaw(handle, buffer, length, rate, flags | wavFlags | kRawAutoFree);
}

void VocSound::playSound(uint sound, Audio::SoundHandle *handle, byte flags) {
	uint32 offset;
	if (!locate(sound, offset))
		return;
	_file->seek(offset, SEEK_SET);
	int size, rate;
	byte *buffer = loadVOCFromStream(*_file, size, rate);
	if (!buffer || size <= 0) {
		free(buffer);
		return;
	}
	_mixer->playRaw(handle, buffer, size, rate, flags | kRawAutoFree);
}

void RawSound::playSound(uint sound, Audio::SoundHandle *handle, byte flags) {
	uint32 offset;
	if (!locate(sound, offset))
		return;
	_file->seek(offset, SEEK_SET);
	// The sound starts with its own big-endian length, so the next table entry is not needed to
	// find its end.
	const uint32 size = _file->readUint32BE();
	const uint32 left = _file->size() - _file->pos();
	// Checked before allocating, so a damaged length cannot ask for a huge block. Fewer than four
	// bytes at the offset show up as the I/O error.
	if (_file->hasIoError() || size > left) {
		warning("Sound %u of %u bytes runs past its file", sound, size);
		// The file stays open for later sounds; an error left set would make this same check
		// refuse them too.
		_file->clearIoError();
		return;
	}
	if (!size)
		return;
	byte *buffer = (byte *)malloc(size);
	if (!buffer || _file->read(buffer, size) != size) {
		free(buffer);
		return;
	}
	// The format stores no sample rate, so 22050 Hz is fixed here, and the sample format comes
	// from the caller's flags.
	_mixer->playRaw(handle, buffer, size, 22050, flags | kRawAutoFree);
}

void MP3Sound::playSound(uint sound, Audio::SoundHandle *handle, byte) {
	uint32 offset;
	if (!locate(sound, offset))
		return;
	// No length is stored with the data, so it is worked out from the table.
	const uint32 size = compressedSize(sound);
	if (!size)
		return;
	_file->seek(offset, SEEK_SET);
	// Decoding starts at the file's current position, hence the seek just before. The caller's
	// raw-sample flags have no use here, as the stream describes its own format.
	AudioStream *stream = makeMP3Stream(_file, size);
	if (stream)
		_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, handle, stream);
}

void VorbisSound::playSound(uint sound, Audio::SoundHandle *handle, byte) {
	uint32 offset;
	if (!locate(sound, offset))
		return;
	const uint32 size = compressedSize(sound);
	if (!size)
		return;
	_file->seek(offset, SEEK_SET);
	AudioStream *stream = makeVorbisStream(_file, size);
	if (stream)
		_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, handle, stream);
}

// ---- the sound layer ----

namespace {

// A null or empty name counts as a missing file, so callers can try optional names in turn. The
// file returned carries a reference that the caller must pass on or drop.
Common::File *openSoundFile(const char *name) {
	if (!name || !*name)
		return nullptr;
	Common::File *file = new Common::File();
	if (file->open(name))
		return file;
	file->decRef();
	return nullptr;
}

// Holds a sound file until an archive takes it, so that a refused table does not lose it.
class SoundFileHold {
public:
	explicit SoundFileHold(Common::File *file) : _file(file) {}
	// If an archive's constructor is left by an exception, its destructor does not run, so the
	// reference is dropped here instead.
	~SoundFileHold() {
		if (_file)
			_file->decRef();
	}
	Common::File *release() {
		Common::File *f = _file;
		_file = nullptr;
		return f;
	}

private:
	Common::File *_file;
};

// The file must not be null, since the constructor reads its size at once. The table is taken to
// start at byte 0.
template<class T>
BaseSound *makeArchive(Audio::Mixer *mixer, Common::File *file, bool bigEndian = false) {
	SoundFileHold hold(file);
	BaseSound *archive = new T(mixer, file, 0, bigEndian);
	hold.release();
	return archive;
}

// name, or name with "." appended.
Common::File *openSoundFileOrDotted(const char *name) {
	Common::File *file = openSoundFile(name);
	if (!file) {
		char dotted[64];
		snprintf(dotted, sizeof(dotted), "%s.", name);
		file = openSoundFile(dotted);
	}
	return file;
}

} // End of anonymous namespace

Sound::Sound(SimonEngine *vm, const GameFileNames *gss, Audio::Mixer *mixer)
    : _vm(vm), _mixer(mixer), _voice(nullptr), _effects(nullptr), _effectsPaused(false), _ambientPaused(false),
      _filenums(nullptr), _offsets(nullptr), _indexCount(0), _lastVoiceFile(0), _voiceHandle(-1), _effectsHandle(-1),
      _ambientHandle(-1), _hasEffectsFile(false), _hasVoiceFile(false), _ambientPlaying(0) {
	// Leaves both archives null, so the play methods that use them do nothing until readSfxFile(),
	// loadEffectsTable() or readVoiceFile() supplies one.
	if (!(_vm->getFeatures() & kFeatureTalkie) || _vm->getGameId() == 11)
		return;

	Common::File *file;
	// The first format found wins. With Simon 2's index _voice stays null here, because
	// playVoice() opens the voices file that a speech needs.
	if ((file = openSoundFile(gss->mp3_filename)))
		_voice = makeArchive<MP3Sound>(_mixer, file);
	else if ((file = openSoundFile(gss->vorbis_filename)))
		_voice = makeArchive<VorbisSound>(_mixer, file);
	else if (_vm->getGameType() == GType_SIMON2 && loadVoiceIndex())
		_hasVoiceFile = true;
	else if ((file = openSoundFile(gss->wav_filename)))
		_voice = makeArchive<WavSound>(_mixer, file);
	else if ((file = openSoundFile(gss->voc_filename)))
		_voice = makeArchive<VocSound>(_mixer, file);
	if (_voice)
		_hasVoiceFile = true;

	if (_vm->getGameType() != GType_SIMON1)
		return;
	if ((file = openSoundFile(gss->mp3_effects_filename)))
		_effects = makeArchive<MP3Sound>(_mixer, file);
	else if ((file = openSoundFile(gss->vorbis_effects_filename)))
		_effects = makeArchive<VorbisSound>(_mixer, file);
	else if ((file = openSoundFile(gss->voc_effects_filename)))
		_effects = makeArchive<VocSound>(_mixer, file);
	// This flag makes later readSfxFile() calls return at once, so the archive opened here stays
	// in use.
	if (_effects)
		_hasEffectsFile = true;
}

Sound::~Sound() {
	delete _voice;
	delete _effects;
	free(_filenums);
	free(_offsets);
}

bool Sound::loadVoiceIndex() {
	Common::File file;
	if (!file.open("voices.idx"))
		return false;
	// A record is six bytes: a 16-bit file number and a 32-bit offset, both big-endian. A file of
	// 600 bytes gives 100 speeches, 101 file numbers with the unused entry 0, and 102 offsets.
	const uint32 count = file.size() / 6;
	_filenums = (uint16 *)malloc((count + 1) * sizeof(uint16));
	// One entry more: the offsets table of a voices file ends with its size.
	_offsets = (uint32 *)malloc((count + 2) * sizeof(uint32));
	if (!_filenums || !_offsets)
		error("Out of memory for the speech index");
	// Entries count from 1.
	_filenums[0] = 0;
	_offsets[0] = 0;
	for (uint32 i = 1; i <= count; i++) {
		_filenums[i] = file.readUint16BE();
		_offsets[i] = file.readUint32BE();
	}
	if (file.hasIoError())
		error("Can't read the speech index 'voices.idx'");
	// Placeholder for the end entry; playVoice() fills it in when it opens a voices file.
	_offsets[count + 1] = 0;
	_indexCount = count + 1;
	return true;
}

void Sound::readSfxFile(const char *filename) {
	if (_hasEffectsFile)
		return;
	// Playback stops before the archive behind it is replaced.
	stopAllSounds();
	Common::File *file = openSoundFileOrDotted(filename);
	if (!file) {
		// The number is read from the seventh character on, so "abcdef30" gives 30. Files 1 and 30
		// may be absent without a warning.
		const int number = strlen(filename) > 6 ? atoi(filename + 6) : -1;
		if (number != 1 && number != 30)
			warning("readSfxFile: Can't load sfx file %s", filename);
		return;
	}
	delete _effects;
	// Cleared so that _effects does not point at a deleted archive while the new one is being
	// built.
	_effects = nullptr;
	if (_vm->getGameId() == 11)
		_effects = makeArchive<VocSound>(_mixer, file, true);
	else
		_effects = makeArchive<WavSound>(_mixer, file);
}

void Sound::loadEffectsTable(Common::File *gameFile, uint32 base) {
	stopAllSounds();
	delete _effects;
	_effects = nullptr;
	// The last argument leaves the file with the caller, who must keep it open while _effects is
	// in use. Offsets in the table count from base.
	if (_vm->getPlatform() == Common::kPlatformWindows)
		_effects = new WavSound(_mixer, gameFile, base, false, false);
	else
		_effects = new VocSound(_mixer, gameFile, base, false, false);
}

void Sound::readVoiceFile(const char *filename) {
	stopAllSounds();
	Common::File *file = openSoundFileOrDotted(filename);
	if (!file) {
		warning("readVoiceFile: Can't load voice file %s", filename);
		return;
	}
	delete _voice;
	_voice = nullptr;
	_voice = makeArchive<RawSound>(_mixer, file, true);
}

void Sound::playVoice(uint sound) {
	// With a speech index loaded, the sound number selects both a file and an offset, and the
	// archive is swapped when the file number changes.
	if (_filenums) {
		if (sound == 0 || sound >= _indexCount) {
			warning("playVoice: speech %u past the %u entries of the speech index", sound, _indexCount ? _indexCount - 1 : 0);
			return;
		}
		if (_filenums[sound] != _lastVoiceFile) {
			stopAllSounds();
			char name[20];
			snprintf(name, sizeof(name), "voices%d.dat", _filenums[sound]);
			Common::File *file = openSoundFile(name);
			if (!file) {
				warning("playVoice: Can't load voice file %s", name);
				return;
			}
			// The number is kept only once its file is open, so a missing file is looked
			// for again instead of playing another file's bytes.
			_lastVoiceFile = _filenums[sound];
			delete _voice;
			// The index's offsets serve every voices file; its end entry is this file's size.
			_offsets[_indexCount] = file->size();
			// The count includes the end entry. The archive shares _offsets with this object, so
			// replacing the file takes no new table.
			_voice = new WavSound(_mixer, file, _offsets, _indexCount + 1);
		}
	}
	if (!_voice)
		return;
	// A new speech cuts off the one still playing.
	_mixer->stopHandle(_voiceHandle);
	const bool plain = _vm->getGameType() == GType_FF || _vm->getGameId() == 11;
	_voice->playSound(sound, &_voiceHandle, plain ? 0 : kRawUnsigned);
}

void Sound::playEffect(uint sound) {
	if (!_effects || _effectsPaused)
		return;
	// The previous effect is not stopped, so effects can overlap; the handle then follows the
	// latest.
	_effects->playSound(sound, &_effectsHandle, _vm->getGameId() == 11 ? 0 : kRawUnsigned);
}

void Sound::playAmbientSound(uint sound) {
	if (!_effects || sound == _ambientPlaying)
		return;
	// Noted before the pause check, so a sound requested during a pause is started by
	// pauseAmbient() afterwards.
	_ambientPlaying = sound;
	if (_ambientPaused)
		return;
	_mixer->stopHandle(_ambientHandle);
	_effects->playSound(sound, &_ambientHandle, kRawLoop | kRawUnsigned);
}

void Sound::playSoundData(const byte *soundData, uint32 size, uint sound, uint pan, uint vol, bool ambient) {
	(void)pan;
	(void)vol;
	// Unlike playAmbientSound(), an ambient request made during a pause is dropped, not
	// remembered.
	if (ambient ? (_ambientPaused || sound == _ambientPlaying) : _effectsPaused)
		return;
	// Sound 3 needs table bytes 12 to 15, so at least 16 bytes. The 64-bit sum keeps a large
	// number from wrapping past the check.
	if (!soundData || (uint64)sound * 4 + 4 > size) {
		warning("playSoundData: sound %u past its table of %u bytes", sound, size);
		return;
	}
	const byte *entry = soundData + sound * 4;
	const uint32 offset = (uint32)entry[0] | ((uint32)entry[1] << 8) | ((uint32)entry[2] << 16) | ((uint32)entry[3] << 24);
	// The table has no count: a number past it reads sound bytes as an offset.
	if ((uint64)offset + 8 > size) {
		warning("playSoundData: sound %u at %u, past its block of %u bytes", sound, offset, size);
		return;
	}
	const byte *wav = soundData + offset;
	// Example: in a block of 1000 bytes with the sound at 900, a stated size of 200 is cut to 92,
	// which with the 8 header bytes ends exactly at the block's end.
	uint32 riffSize = (uint32)wav[4] | ((uint32)wav[5] << 8) | ((uint32)wav[6] << 16) | ((uint32)wav[7] << 24);
	// The RIFF size counts from behind its own field; the block bounds it.
	if ((uint64)riffSize + 8 > size - offset)
		riffSize = size - offset - 8;
	Common::MemoryReadStream in(wav, riffSize + 8);
	int dataSize, rate, blockAlign = 0;
	byte flags;
	uint16 wavType = 0;
	if (!getWavInfo(in, dataSize, rate, flags, &wavType, &blockAlign))
		error("playSoundData: Not a valid WAV data");
	uint32 length;
	byte *buffer = readWavSamples(in, dataSize, wavType, blockAlign, rate, flags, length);
	if (!buffer)
		return;
	if (ambient) {
		// Recorded once the samples are ready, so a sound that could not be read does not count as
		// playing.
		_ambientPlaying = sound;
		_mixer->stopHandle(_ambientHandle);
		_mixer->playRaw(&_ambientHandle, buffer, length, rate, flags | kRawLoop | kRawAutoFree);
	} else {
		_mixer->playRaw(&_effectsHandle, buffer, length, rate, flags | kRawAutoFree);
	}
}

bool Sound::isSpeechPlaying() {
	return _mixer->isSoundHandleActive(_voiceHandle);
}

void Sound::stopSpeech() {
	_mixer->stopHandle(_voiceHandle);
}

void Sound::stopAllSounds() {
	_mixer->stopAll(false);
	// Without this reset, a request for the same ambient sound would be taken as already playing
	// and ignored.
	_ambientPlaying = 0;
}

void Sound::pauseEffects(bool paused) {
	// Blocks new effects; one already playing runs on.
	_effectsPaused = paused;
}

void Sound::pauseAmbient(bool paused) {
	_ambientPaused = paused;
	// The number is kept while the sound is stopped, so that resuming knows what to start.
	if (paused && _ambientPlaying) {
		_mixer->stopHandle(_ambientHandle);
	} else if (!paused && _ambientPlaying) {
		const uint wanted = _ambientPlaying;
		// playAmbientSound() ignores the number it believes is playing, so it is cleared first.
		// The sound restarts from its beginning.
		_ambientPlaying = 0;
		playAmbientSound(wanted);
	}
}

} // End of namespace Simon
