// Broken Sword 1: the effect queue run once a frame, the rooms' random effects, and speech from
// the speech cluster of the current CD with its loudness for the talking animations.
#include "sword1/sound.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "sound/audiostream.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"
#include "sword1/logic.h"
#include "sword1/resman.h"
#include "sword1/sword1.h"

#include <cstdlib>
#include <cstring>

namespace Sword1 {

namespace {

// The effect sample's wave head: channels, bits per sample, data length; the samples follow.
const uint32 kWaveChannels = 22;
const uint32 kWaveBits = 34;
const uint32 kWaveDataLength = 40;
const uint32 kWaveHeadSize = 44;

// queueFx turns this effect down while isDemo is set, before its sample is opened.
const uint32 kDemoRefusedFx = 168;
// A spoken line longer than this (some twelve minutes) is damaged data.
const uint32 kMaxSpeechSamples = 8u << 20;

} // End of anonymous namespace

// The mixer and the resource manager are borrowed and must outlive this object, since the
// destructor still calls both. No speech file is opened here: _cowCd 0 means none is open, and
// enterScreen opens one.
Sound::Sound(const char *name, Audio::Mixer *mixer, ResMan *resMan)
    : effectVolLeft(192), effectVolRight(192), speechVolLeft(192), speechVolRight(192), _loudBlockPos(0),
      _cowFile(nullptr), _cowHeader(nullptr), _cowHeaderSize(0), _cowCd(0), _cowMode(kCowRaw), _speechHandle(-1),
      _fxQueueLength(0), _mixer(mixer), _resMan(resMan), _name(name) {
	memset(_loudBlocks, 0, sizeof(_loudBlocks));
	for (QueuedFx &q : _fxQueue)
		q = {0, 0, -1};
}

Sound::~Sound() {
	// Effect samples are played straight from resource memory, so playback has to end before they
	// are closed below.
	_mixer->stopAll();
	// Every entry holds its sample, started or not.
	for (int i = 0; i < _fxQueueLength; i++)
		_resMan->resClose(kFxTable[_fxQueue[i].fxNo].sampleId);
	_fxQueueLength = 0;
	closeSpeechFile();
}

// Takes one hold on the sample for each entry, given back in removeEntry or the destructor. An
// effect that is already queued is refused, so a number stands in the queue at most once and
// stopFx can stop at the first match.
int Sound::queueFx(uint32 fxNo) {
	if (fxNo >= (uint32)kFxCount) {
		warning("Sound::queueFx: effect %u is past the %d effects", fxNo, kFxCount);
		return 0;
	}
	for (int i = 0; i < _fxQueueLength; i++)
		if (_fxQueue[i].fxNo == fxNo)
			return 0;
	if (_fxQueueLength >= kFxQueueSize) {
		warning("Sound queue overflow");
		return 0;
	}
	if (SwordEngine::_systemVars.isDemo && fxNo == kDemoRefusedFx)
		return 0;
	const FxDef &fx = kFxTable[fxNo];
	if (!fx.sampleId) {
		debug(5, "Sound::queueFx: effect %u has no sample", fxNo);
		return 0;
	}
	_resMan->resOpen(fx.sampleId);
	QueuedFx &entry = _fxQueue[_fxQueueLength++];
	entry.fxNo = fxNo;
	// processFxQueue counts down before it tests for 0, so 1 starts on the next pass and a spot
	// effect with delay 5 gets 6 and starts on the sixth. For a random effect the table's delay is
	// its odds, not a wait, so it gets 1.
	entry.delay = fx.type == kFxSpot ? fx.delay + 1 : 1;
	entry.handle = -1;
	return 1;
}

// Rolls for the room's random effects first, then moves each queue entry on by one frame. A
// nonzero delay means the entry still waits; at 0 it has been started and is dropped once the
// mixer reports its handle inactive.
void Sound::processFxQueue() {
	const int32 screen = Logic::_scriptVars[SHOWN_SCREEN];
	if (screen >= 0 && screen < 100)
		for (int k = 0; k < kTotalFxPerRoom && kRoomFxTable[screen][k]; k++) {
			const uint16 fxNo = kRoomFxTable[screen][k];
			// Only a roll of 0 queues the effect, so a larger delay makes it rarer. While it is
			// still queued, queueFx ignores further hits.
			if (kFxTable[fxNo].type == kFxRandom && _rnd.getRandomNumber(kFxTable[fxNo].delay) == 0)
				queueFx(fxNo);
		}
	for (int i = 0; i < _fxQueueLength; i++) {
		QueuedFx &entry = _fxQueue[i];
		if (entry.delay) {
			if (--entry.delay == 0)
				startFxSample(entry);
		} else if (!_mixer->isSoundHandleActive(entry.handle)) {
			// The entry moved into place i is looked at next frame.
			removeEntry(i);
		}
	}
}

void Sound::removeEntry(int i) {
	// Closed first, because the sample is looked up through slot i, which the next step may
	// overwrite.
	_resMan->resClose(kFxTable[_fxQueue[i].fxNo].sampleId);
	if (i != _fxQueueLength - 1)
		_fxQueue[i] = _fxQueue[_fxQueueLength - 1];
	_fxQueueLength--;
}

// Reads the wave head, trims the data length to what can be played, and plays the sample at the
// volume of the rows that name the shown screen or -1. The handle lands in the entry, where
// processFxQueue polls it.
void Sound::startFxSample(QueuedFx &entry) {
	const FxDef &fx = kFxTable[entry.fxNo];
	byte *sample = _resMan->fetchRes(fx.sampleId);
	const uint32 size = ResMan::resSize(sample);
	if (size < kWaveHeadSize) {
		warning("effect %u: sample %08X of %u bytes holds no wave head", entry.fxNo, fx.sampleId, size);
		return;
	}
	const uint16 channels = READ_LE_UINT16(sample + kWaveChannels);
	const uint16 bits = READ_LE_UINT16(sample + kWaveBits);
	uint32 length = READ_LE_UINT32(sample + kWaveDataLength);
	// The mixer reads the samples in place: no further than the resource goes.
	if (length > size - kWaveHeadSize) {
		warning("effect %u: sample %08X says %u bytes of data but holds %u", entry.fxNo, fx.sampleId, length,
		        size - kWaveHeadSize);
		length = size - kWaveHeadSize;
	}
	// Wave data is unsigned at 8 bits and signed little-endian at 16 bits, hence the two sets of
	// flags.
	byte flags = bits == 16 ? kRaw16Bits | kRawLittleEndian : kRawUnsigned;
	if (channels == 2)
		flags |= kRawStereo;
	if (fx.type == kFxLoop)
		flags |= kRawLoop;
	const uint32 frameBytes = (bits == 16 ? 2u : 1u) * (channels == 2 ? 2u : 1u);
	// Cuts a partial last frame: 16-bit stereo has 4-byte frames, so 1003 bytes become 1000.
	length -= length % frameBytes;
	const int32 screen = Logic::_scriptVars[SHOWN_SCREEN];
	for (int k = 0; k < kTotalFxPerRoom && fx.roomVolList[k].roomNo; k++) {
		const RoomVol &room = fx.roomVolList[k];
		if (room.roomNo != screen && room.roomNo != -1)
			continue;
		// With effectVolLeft 192, a leftVol of 10 gives 19200 / 255 = 75; a rightVol of 5 at the
		// same setting gives 37. The mixer then gets volume (75 + 37) / 2 = 56 and balance (37 -
		// 75) / 2 = -19, which is towards the left.
		const uint8 left = (uint8)((room.leftVol * effectVolLeft * 10) / 255);
		const uint8 right = (uint8)((effectVolRight * room.rightVol * 10) / 255);
		if (!length)
			continue;
		_mixer->playRaw(&entry.handle, sample + kWaveHeadSize, length, kSampleRate, flags, (int)entry.fxNo,
		                (byte)((left + right) / 2), (int8)((right - left) / 2), 0, 0, Audio::Mixer::kSoundTypeEffects);
	}
}

// Silences the effect before removeEntry releases its sample. An entry still waiting for its delay
// is dropped the same way and never starts.
void Sound::stopFx(int32 fxNo) {
	_mixer->stopID(fxNo);
	for (int i = 0; i < _fxQueueLength; i++)
		if ((int32)_fxQueue[i].fxNo == fxNo) {
			removeEntry(i);
			return;
		}
	debug(8, "fnStopFx: id not found in queue");
}

// Each call removes entry 0 and the last entry moves into its place, so the queue shrinks by one
// until it is empty.
void Sound::leaveScreen() {
	while (_fxQueueLength)
		stopFx((int32)_fxQueue[0].fxNo);
}

// Needs currentCd to be set for the new screen already. After a failed open _cowCd stays 0, so the
// next screen tries again.
void Sound::enterScreen(uint32 screen) {
	(void)screen;
	if (_cowCd != SwordEngine::_systemVars.currentCd) {
		if (_cowCd)
			closeSpeechFile();
		initCowSystem();
	}
}

// Tries the numbered MP3, Vorbis and raw clusters in that order, then the unnumbered names. The
// one that opens sets _cowMode, which decides how startSpeech reads a line. If none opens,
// _cowHeader stays null and startSpeech returns false.
void Sound::initCowSystem() {
	const uint32 cd = SwordEngine::_systemVars.currentCd;
	char name[32];
	Common::File *file = new Common::File();
	snprintf(name, sizeof(name), "SPEECH%u.CL3", cd);
	if (file->open(name)) {
		debug(1, "Using MP3 compressed Speech Cluster");
		_cowMode = kCowMp3;
	}
	if (!file->isOpen()) {
		snprintf(name, sizeof(name), "SPEECH%u.CLV", cd);
		if (file->open(name)) {
			debug(1, "Using Vorbis compressed Speech Cluster");
			_cowMode = kCowVorbis;
		}
	}
	if (!file->isOpen()) {
		snprintf(name, sizeof(name), "SPEECH%u.CLU", cd);
		if (file->open(name) || file->open("speech.clu")) {
			debug(1, "Using uncompressed Speech Cluster");
			_cowMode = kCowRaw;
		}
	}
	if (!file->isOpen() && !file->open("speech.clu") && file->open("cows.mad"))
		_cowMode = kCowDemo;
	if (!file->isOpen()) {
		warning("Sound::initCowSystem: Can't open SPEECH%u.CLU", cd);
		file->decRef();
		return;
	}
	const uint32 fileSize = file->size();
	uint32 headerSize = 0;
	byte word[4];
	if (file->read(word, 4) == 4)
		headerSize = READ_LE_UINT32(word);
	// The index holds at least its own size and lies inside the file.
	if (headerSize % 4 || headerSize < 4) {
		file->decRef();
		error("Unexpected cow header size %d", (int)headerSize);
	}
	if (headerSize > fileSize) {
		file->decRef();
		error("Sound::initCowSystem: the speech index of %u bytes runs past %s", headerSize, name);
	}
	_cowHeader = (uint8 *)malloc(headerSize);
	if (!_cowHeader) {
		file->decRef();
		error("Sound::initCowSystem: no memory for the %u-byte speech index", headerSize);
	}
	// The size word is put back at the front so that offsets counted from byte 0 of the file index
	// this buffer directly.
	WRITE_LE_UINT32(_cowHeader, headerSize);
	if (file->read(_cowHeader + 4, headerSize - 4) != headerSize - 4) {
		free(_cowHeader);
		_cowHeader = nullptr;
		file->decRef();
		error("Sound::initCowSystem: the speech index of %u bytes runs past %s", headerSize, name);
	}
	_cowHeaderSize = headerSize;
	_cowFile = file;
	_cowCd = (uint8)cd;
}

// May be called with nothing open. Setting _cowCd to 0 makes the next enterScreen open the cluster
// of the current CD.
void Sound::closeSpeechFile() {
	// A compressed line that still plays keeps its own hold on the file.
	if (_cowFile)
		_cowFile->decRef();
	_cowFile = nullptr;
	free(_cowHeader);
	_cowHeader = nullptr;
	_cowHeaderSize = 0;
	_cowCd = 0;
}

bool Sound::startSpeech(uint16 section, uint16 line) {
	if (!_cowHeader) {
		warning("Sound::startSpeech: COW file isn't open!");
		return false;
	}
	const uint32 sectionAt = 4 + 4 * (uint32)section;
	const uint32 locIndex = sectionAt + 4 <= _cowHeaderSize ? READ_LE_UINT32(_cowHeader + sectionAt) : 0;
	const uint64 lineAt = (uint64)locIndex + 8 * (uint64)line;
	if (sectionAt + 4 > _cowHeaderSize || locIndex < 4 || lineAt + 8 > _cowHeaderSize) {
		warning("Sound::startSpeech(%d, %d): the line lies outside the speech index", section, line);
		return false;
	}
	const uint32 index = READ_LE_UINT32(_cowHeader + lineAt);
	const uint32 sampleSize = READ_LE_UINT32(_cowHeader + lineAt + 4);
	debug(6, "startSpeech(%d, %d): locIndex %d, sampleSize %d, index %d", section, line, (int)(locIndex / 4),
	      (int)sampleSize, (int)index);
	if (!sampleSize)
		return false;
	const byte volume = (byte)((speechVolLeft + speechVolRight) / 2);
	const int8 balance = (int8)((speechVolRight - speechVolLeft) / 2);
	if (_cowMode == kCowRaw || _cowMode == kCowDemo) {
		uint32 size = 0;
		// In raw and demo clusters the offset counts from the end of the index; in compressed ones
		// it counts from the start of the file.
		int16 *data = (uint64)index + _cowHeaderSize <= 0xFFFFFFFFu ? uncompressSpeech(index + _cowHeaderSize, sampleSize, &size)
		                                                           : nullptr;
		if (data)
			_mixer->playRaw(&_speechHandle, data, size, kSampleRate, kRaw16Bits | kRawLittleEndian | kRawAutoFree,
			                kSpeechId, volume, balance, 0, 0, Audio::Mixer::kSoundTypeEffects);
	} else {
		_cowFile->seek((int32)index);
		AudioStream *stream = _cowMode == kCowMp3 ? makeMP3Stream(_cowFile, sampleSize)
		                                          : makeVorbisStream(_cowFile, sampleSize);
		if (stream)
			_mixer->playInputStream(Audio::Mixer::kSoundTypeEffects, &_speechHandle, stream, kSpeechId, volume, balance,
			                        true, false);
		// A compressed line has no unpacked samples to measure, so every block counts as loud.
		memset(_loudBlocks, 1, sizeof(_loudBlocks));
		_loudBlockPos = 0;
	}
	return true;
}

int16 *Sound::uncompressSpeech(uint32 index, uint32 cSize, uint32 *size) {
	*size = 0;
	const uint32 fileSize = _cowFile->size();
	// Subtracting from the file size avoids the overflow that index + cSize could have.
	if (index > fileSize || cSize > fileSize - index) {
		warning("Sound::uncompressSpeech(): %u bytes at %u run past the %u-byte speech file", cSize, index, fileSize);
		return nullptr;
	}
	byte *packed = (byte *)malloc(cSize ? cSize : 1);
	if (!packed)
		error("Sound::uncompressSpeech(): no memory for %u bytes", cSize);
	_cowFile->seek((int32)index);
	if (_cowFile->read(packed, cSize) != cSize) {
		free(packed);
		warning("Sound::uncompressSpeech(): can't read %u bytes at %u", cSize, index);
		return nullptr;
	}
	uint32 tag = 0;
	// Only offsets 0 to 99 are searched, and tag 100 means not found. The size test comes first so
	// that memcmp stays inside the buffer.
	while (tag < 100 && (tag + 4 > cSize || memcmp(packed + tag, "data", 4)))
		tag++;
	const bool demo = _cowMode == kCowDemo;
	if (tag == 100 || tag + (demo ? 10 : 8) > cSize) {
		free(packed);
		warning("Sound::uncompressSpeech(): DATA tag not found in wave header");
		return nullptr;
	}
	uint32 byteCount, start;
	if (demo) {
		start = tag + 4;
		// In the demo the byte count is packed like the samples. Two runs of one word give 1, low,
		// 1, high, with the halves at +6 and +10; one run of two words has them side by side from
		// +6.
		byteCount = READ_LE_UINT16(packed + tag + 4) == 1
		                ? (uint32)READ_LE_UINT16(packed + tag + 10) << 16 | READ_LE_UINT16(packed + tag + 6)
		                : READ_LE_UINT32(packed + tag + 6);
	} else {
		start = tag + 8;
		byteCount = READ_LE_UINT32(packed + tag + 4);
	}
	const uint32 samples = byteCount / 2;
	if (samples > kMaxSpeechSamples) {
		free(packed);
		warning("Sound::uncompressSpeech(): %u samples at %u are more than a line holds", samples, index);
		return nullptr;
	}
	// Samples the packed words do not reach stay silent; unpacking stops at the buffer's end.
	const uint32 capacity = samples + 100;
	// The 100 spare samples also make out[0] and out[1] valid when the count is 0.
	int16 *out = (int16 *)calloc(capacity, sizeof(int16));
	if (!out)
		error("Sound::uncompressSpeech(): no memory for %u samples", samples);
	uint32 written = 0, pos = start;
	while (pos + 2 <= cSize && written < capacity) {
		// A negative word repeats the next word -n times, any other copies the next n words: -3,
		// 7, 2, 5, 6 unpacks to 7, 7, 7, 5, 6.
		const int16 n = (int16)READ_LE_UINT16(packed + pos);
		pos += 2;
		if (n < 0) {
			if (pos + 2 > cSize)
				break;
			const int16 value = (int16)READ_LE_UINT16(packed + pos);
			pos += 2;
			for (int32 k = 0; k < -(int32)n && written < capacity; k++)
				out[written++] = value;
		} else {
			for (int32 k = 0; k < n && pos + 2 <= cSize && written < capacity; k++, pos += 2)
				out[written++] = (int16)READ_LE_UINT16(packed + pos);
		}
	}
	free(packed);
	if (demo) {
		// Unpacking began at the byte count, so its two halves came out as the first two samples;
		// they are silenced.
		out[0] = 0;
		out[1] = 0;
	}
	*size = samples * 2;
	// Has to run before the loop below, as it needs the samples in the machine's own byte order.
	measureLoudness(out, samples);
	// The mixer wants 16-bit samples in the order of the "little-endian" flag.
	for (uint32 i = 0; i < samples; i++)
		WRITE_LE_UINT16(out + i, (uint16)out[i]);
	return out;
}

// A block of 918 samples at 11025 Hz lasts about 83 ms, one game frame. It is loud when its
// samples stray from their mean by more than 190000 in total, about 207 each. Block 1 fills entry
// 0, so ten full blocks fill entries 0 to 8.
void Sound::measureLoudness(const int16 *data, uint32 samples) {
	memset(_loudBlocks, 0, sizeof(_loudBlocks));
	_loudBlockPos = 0;
	for (uint32 block = 1; block < samples / kLoudBlockSamples; block++) {
		if (block >= kLoudBlocks) {
			warning("Wave vol tab too small.");
			return;
		}
		const int16 *b = data + block * kLoudBlockSamples;
		int32 sum = 0;
		for (int i = 0; i < kLoudBlockSamples; i++)
			sum += b[i];
		// Taking the mean away keeps a constant offset in the recording from counting as loudness.
		const int32 mean = sum / kLoudBlockSamples;
		uint32 diff = 0;
		for (int i = 0; i < kLoudBlockSamples; i++) {
			const int16 d = (int16)(b[i] - mean);
			diff += d < 0 ? -(int32)d : d;
		}
		if (diff > 190000)
			_loudBlocks[block - 1] = 1;
	}
}

bool Sound::isSpeechFinished() {
	return !_mixer->isSoundHandleActive(_speechHandle);
}

// Each call uses up one block, so the table keeps step with the voice only if it is asked once a
// frame. Starting a line rewinds it.
bool Sound::isVoiceLoud() {
	// Past the table the voice counts as quiet.
	if (_loudBlockPos >= kLoudBlocks)
		return false;
	return _loudBlocks[_loudBlockPos++] != 0;
}

// Raw and compressed lines both play under kSpeechId, so this stops either kind.
void Sound::haltSpeech() {
	_mixer->stopID(kSpeechId);
}

} // End of namespace Sword1
