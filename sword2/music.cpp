// Broken Sword 2: the "speech" and "music" sample clusters of each CD in their three
// encodings, the game's own delta decoder, the music streams with their cross-fades and
// loops, and the speech channel.
#include "sword2/sound.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"
#include "sword2/resman.h"
#include "sword2/sword2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// Opens numbered samples inside large cluster files and turns them into streams of 16-bit samples,
// for music and speech alike. openClusterSample is the way in: it finds the cluster, reads its
// index when none is loaded, and wraps the sample's byte range in a decoder with a file handle of
// its own. MusicInputStream adds fades and looping on top of such a decoder, and Sound holds two
// of them so that an old piece can fade out under a new one. Speech goes to the mixer or into a
// memory buffer instead. The music slots are shared with the audio thread, so Sound handles them
// under _mutex.
const char *const kClusterExtensions[3] = {"cl3", "clg", "clu"};
const uint32 kClusterModes[3] = {kClusterMp3, kClusterVorbis, kClusterClu};

// Finds the cluster's file, reads its index; false when there is none or it is unusable.
bool openCluster(ClusterFile *cf, const char *base, int cd) {
	// The name must be empty on entry, as a filled one skips the search. Encodings are tried in
	// table order, each with the per-CD name first: for "music" and CD 1 that is music1.cl3,
	// music.cl3, music1.clg and so on, until one opens.
	for (int e = 0; e < 3 && !cf->name[0]; e++) {
		char names[2][32];
		snprintf(names[0], sizeof(names[0]), "%s%d.%s", base, cd, kClusterExtensions[e]);
		snprintf(names[1], sizeof(names[1]), "%s.%s", base, kClusterExtensions[e]);
		for (int n = 0; n < 2; n++) {
			Common::File probe;
			if (probe.open(names[n])) {
				probe.close();
				memcpy(cf->name, names[n], sizeof(cf->name));
				cf->mode = kClusterModes[e];
				break;
			}
		}
	}
	if (!cf->name[0])
		return false;
	if (!cf->file.open(cf->name)) {
		warning("Very strange fopen error");
		cf->name[0] = 0;
		return false;
	}
	// An index left from an earlier opening may not match this file; dropping it makes
	// openClusterSample read a new one.
	free(cf->index);
	cf->index = nullptr;
	cf->entries = 0;
	cf->fileSize = cf->file.size();
	return true;
}

// Brings both index layouts to three words per sample: file offset, sample count, encoded size. On
// failure cf->index is null, and openClusterSample closes the file.
bool readClusterIndex(ClusterFile *cf) {
	Common::File &f = cf->file;
	const uint32 entrySize = cf->mode == kClusterClu ? 8 : 12;
	const uint32 start = cf->mode == kClusterClu ? 8 : 12;
	f.seek(0);
	const uint32 count = f.readUint32LE();
	// Dividing the room left avoids a product that a huge count could overflow. A clu file of 48
	// bytes has room for (48 - 8) / 8 = 5 entries, so a count of 6 is refused.
	if (f.hasIoError() || cf->fileSize < start || count > (cf->fileSize - start) / entrySize) {
		warning("Sample cluster '%s' has a bad index", cf->name);
		f.clearIoError();
		return false;
	}
	// At least one entry is allocated, because calloc may return null for zero bytes and that
	// would look like a failure.
	cf->index = (uint32 *)calloc(count ? count : 1, 3 * sizeof(uint32));
	if (!cf->index)
		return false;
	f.seek(start);
	for (uint32 i = 0; i < count; i++) {
		uint32 *e = cf->index + 3 * i;
		e[0] = f.readUint32LE();
		if (cf->mode == kClusterClu) {
			// The clu index stores no sample count. The first sample takes two bytes and each
			// later one a single byte, so 1000 bytes hold 999 samples.
			const uint32 size = f.readUint32LE();
			e[1] = size ? size - 1 : 0;
			e[2] = size;
		} else {
			e[1] = f.readUint32LE();
			e[2] = f.readUint32LE();
		}
	}
	cf->entries = count;
	if (f.hasIoError()) {
		f.clearIoError();
		free(cf->index);
		cf->index = nullptr;
		cf->entries = 0;
		return false;
	}
	return true;
}

} // End of anonymous namespace

// The name stays behind, but openClusterSample clears it when it finds the file closed and
// searches again. Streams already made go on, as they read through their own file handles.
void closeCluster(ClusterFile *cf) {
	if (cf->file.isOpen())
		cf->file.close();
	free(cf->index);
	cf->index = nullptr;
	cf->entries = 0;
}

// Returns a decoder that the caller must delete, or null. numSamples, if given, receives the
// index's count, or 0 when there is no entry. The guard, if given, is held while the shared
// cluster state is used and released before the sample's own file is opened.
AudioStream *openClusterSample(ClusterFile *cf, const char *base, int cd, uint32 id, uint32 *numSamples,
                               Common::Mutex *guard) {
	uint32 offset, encodedSize, mode;
	char name[sizeof(cf->name)];
	{
		if (guard)
			guard->lock();
		bool ok = true;
		if (!cf->file.isOpen()) {
			cf->name[0] = 0;
			ok = openCluster(cf, base, cd);
		}
		if (ok && !cf->index && !readClusterIndex(cf)) {
			cf->file.close();
			ok = false;
		}
		// A number past the index is a sample the cluster does not hold.
		const uint32 *e = ok && id < cf->entries ? cf->index + 3 * id : nullptr;
		if (numSamples)
			*numSamples = e ? e[1] : 0;
		offset = e ? e[0] : 0;
		encodedSize = e ? e[2] : 0;
		// Comparing against fileSize - offset avoids a sum that could wrap. Clearing the offset
		// sends the entry down the same path as an absent sample.
		if (e && e[1] && offset && (offset >= cf->fileSize || encodedSize > cf->fileSize - offset)) {
			warning("Sample %u of '%s' lies outside the file", id, cf->name);
			offset = 0;
		}
		if (ok && (!e || !offset || !e[1])) {
			cf->file.close();
			ok = false;
		}
		mode = cf->mode;
		// Copied while the guard is still held, since cf may change once it is released.
		memcpy(name, cf->name, sizeof(name));
		if (guard)
			guard->unlock();
		if (!ok)
			return nullptr;
	}

	// A separate handle keeps this stream's seeks and reads from moving the position of the shared
	// cluster file or of another stream.
	Common::File *file = new Common::File();
	if (!file->open(name)) {
		file->decRef();
		return nullptr;
	}
	file->seek((int32)offset);
	AudioStream *stream = nullptr;
	switch (mode) {
	case kClusterClu:
		stream = new CLUInputStream(file, encodedSize);
		break;
	case kClusterMp3:
		stream = makeMP3Stream(file, encodedSize);
		break;
	case kClusterVorbis:
		stream = makeVorbisStream(file, encodedSize);
		break;
	default:
		break;
	}
	// Gives up this function's reference. CLUInputStream took its own in its constructor, so the
	// file lives as long as that stream.
	file->decRef();
	return stream;
}

// ---- the own encoding ----

CLUInputStream::CLUInputStream(Common::File *file, uint32 size)
    : _file(file), _firstSample(true), _bufferEnd(_outBuffer), _position(_outBuffer), _lastSample(0) {
	_file->incRef();
	_filePos = _file->pos();
	// If position plus size wraps past 32 bits, the end is pinned to the largest value instead of
	// landing before the start.
	_endPos = _filePos + size < _filePos ? 0xFFFFFFFF : _filePos + size;
	refill();
}

CLUInputStream::~CLUInputStream() {
	_file->decRef();
}

// Decodes the next block into _outBuffer. Both pointers are reset first, so an early return leaves
// the buffer empty, which readBuffer takes as the end.
void CLUInputStream::refill() {
	_position = _bufferEnd = _outBuffer;
	if (_filePos >= _endPos)
		return;
	_file->seek((int32)_filePos);
	uint32 want = MIN<uint32>(kBufferSize, _endPos - _filePos);
	const uint32 got = _file->read(_inBuffer, want);
	_file->clearIoError();
	// A short read ends the sample where the file does.
	_filePos = got < want ? _endPos : _filePos + got;

	const uint8 *in = _inBuffer, *end = _inBuffer + got;
	int16 *out = _outBuffer;
	if (_firstSample) {
		// The data opens with one whole 16-bit value to which the deltas are applied; with fewer
		// than two bytes there is none.
		if (got < 2) {
			_filePos = _endPos;
			return;
		}
		_lastSample = (int16)READ_LE_UINT16(in);
		*out++ = _lastSample;
		in += 2;
		_firstSample = false;
	}
	uint16 sample = (uint16)_lastSample;
	while (in < end) {
		const uint8 b = *in++;
		// The high four bits are a shift, bit 3 the sign and the low three bits the magnitude.
		// Byte 0x5B gives 3 << 5 = 96, subtracted because bit 3 is set. The unsigned 16-bit sum
		// wraps around rather than overflowing.
		const uint16 delta = (uint16)((uint32)(b & 7) << (b >> 4));
		sample = (uint16)((b & 8) ? sample - delta : sample + delta);
		*out++ = (int16)sample;
	}
	// The next block's first delta applies to this value, so it must outlive the call.
	_lastSample = (int16)sample;
	_bufferEnd = out;
}

int CLUInputStream::readBuffer(int16 *buffer, int numSamples) {
	int given = 0;
	while (given < numSamples && _position < _bufferEnd) {
		const int n = MIN<int>(numSamples - given, (int)(_bufferEnd - _position));
		memcpy(buffer + given, _position, n * sizeof(int16));
		_position += n;
		given += n;
		if (_position >= _bufferEnd)
			refill();
	}
	return given;
}

// ---- music ----

MusicInputStream::MusicInputStream(int cd, ClusterFile *cf, uint32 musicId, bool looping, Common::Mutex *guard)
    : _cd(cd), _clusterFile(cf), _guard(guard), _musicId(musicId), _decoder(nullptr), _bufferEnd(_buffer + kBufferSize),
      _position(_buffer + kBufferSize), _done(false), _numSamples(0), _samplesLeft(0), _looping(looping),
      _fadeCounter(0), _fadeSamples(3 * 22050), _yielded(0) {
	_decoder = openClusterSample(cf, "music", cd, musicId, &_numSamples, guard);
	if (_decoder) {
		_samplesLeft = _numSamples;
		// A decoder that names no rate still fades, over three seconds of the premix.
		_fadeSamples = 3 * (_decoder->getRate() > 0 ? _decoder->getRate() : 22050);
		// Set before the first refill, so that the opening samples are already scaled up from near
		// silence.
		fadeUp();
		refill();
	}
}

MusicInputStream::~MusicInputStream() {
	delete _decoder;
}

// The counter holds both direction and level: 0 is full volume, negative is fading in, positive is
// fading out, and its size over _fadeSamples is the loudness. Flipping the sign turns a fade round
// at its present level, so 20000 becomes -20000 without a jump.
void MusicInputStream::fadeUp() {
	if (_fadeCounter > 0)
		_fadeCounter = -_fadeCounter;
	else if (_fadeCounter == 0)
		_fadeCounter = -1;
}

void MusicInputStream::fadeDown() {
	if (_fadeCounter < 0)
		_fadeCounter = -_fadeCounter;
	else if (_fadeCounter == 0)
		_fadeCounter = _fadeSamples;
}

bool MusicInputStream::isDrained() const {
	if (_looping)
		return false;
	return _done || _position >= _bufferEnd;
}

void MusicInputStream::refill() {
	int16 *buf = _buffer;
	uint32 len = kBufferSize;
	// A fading-out piece is read no further than the sample on which it falls silent.
	if (_fadeCounter > 0)
		len = MIN<uint32>(len, (uint32)_fadeCounter);
	len = MIN<uint32>(len, _samplesLeft);

	bool fadeAfter = false;
	// A piece that does not loop starts its fade-out when exactly _fadeSamples are left. With
	// 200000 samples at 22050 Hz that is at 200000 - 66150 = 133850, so a longer read from 133000
	// is cut to 850 and the fade starts with the next refill. For a piece shorter than the fade,
	// fadeAt wraps to a huge value and no fade-out is set.
	if (!_looping && _fadeCounter == 0) {
		const uint32 readAt = _numSamples - _samplesLeft;
		const uint32 fadeAt = _numSamples - (uint32)_fadeSamples;
		if (fadeAt == readAt) {
			fadeDown();
		} else if (readAt < fadeAt && fadeAt <= readAt + len) {
			len = fadeAt - readAt;
			fadeAfter = true;
		}
	}

	int got = len ? _decoder->readBuffer(buf, (int)len) : 0;
	if (got < 0)
		got = 0;
	if ((uint32)got < len) {
		warning("Expected %d samples, but got %d", (int)len, got);
		// Makes the subtraction below reach zero, so a decoder that runs short counts as the end
		// of the piece.
		_samplesLeft = (uint32)got;
	}
	_samplesLeft -= (uint32)got;

	if (_fadeCounter > 0) {
		for (int i = 0; i < got; i++) {
			if (_fadeCounter > 0) {
				_fadeCounter--;
				// The product needs 64 bits: 32767 * 66149 is about 2.17 billion, past the int32
				// limit.
				buf[i] = (int16)((int64)buf[i] * _fadeCounter / _fadeSamples);
			}
			if (_fadeCounter == 0) {
				// Clearing _looping lets a faded-out loop end instead of starting again.
				_looping = false;
				_done = true;
				buf[i] = 0;
			}
		}
	} else if (_fadeCounter < 0) {
		for (int i = 0; i < got && _fadeCounter < 0; i++) {
			_fadeCounter--;
			buf[i] = (int16)((int64)buf[i] * -_fadeCounter / _fadeSamples);
			if (_fadeCounter <= -_fadeSamples)
				_fadeCounter = 0;
		}
	}

	if (fadeAfter)
		fadeDown();

	_yielded += (uint32)got;
	if (_samplesLeft == 0) {
		if (_looping) {
			delete _decoder;
			_decoder = nullptr;
			// A decoder that gave nothing from the top would be reopened for ever on the
			// audio thread: the piece ends instead.
			if (_yielded)
				_decoder = openClusterSample(_clusterFile, "music", _cd, _musicId, &_numSamples, _guard);
			_yielded = 0;
			if (_decoder) {
				_samplesLeft = _numSamples;
			} else {
				_looping = false;
				_done = true;
			}
		} else {
			_done = true;
		}
	}

	_position = _buffer;
	_bufferEnd = _buffer + got;
}

int MusicInputStream::readBuffer(int16 *buffer, int numSamples) {
	if (!_decoder)
		return 0;
	int given = 0;
	while (given < numSamples && !isDrained()) {
		const int n = MIN<int>(numSamples - given, (int)(_bufferEnd - _position));
		memcpy(buffer + given, _position, n * sizeof(int16));
		_position += n;
		given += n;
		if (_position >= _bufferEnd) {
			// A looping stream does not report itself drained, so the end has to be caught here as
			// well.
			if (!_decoder || _done)
				break;
			refill();
			// Nothing came (a looping piece that just ended, or a decoder at its end).
			if (_position >= _bufferEnd)
				break;
		}
	}
	return given;
}

int32 Sound::streamCompMusic(uint32 musicId, bool loop) {
	_mutex.lock();
	const int cd = (int)_vm->_resman->currentCD();
	_loopingMusicId = loop ? musicId : 0;

	// With both slots taken, one must go at once. A fading piece goes before a steady one; if both
	// fade, the one with the smaller count goes, so counters 5000 and -40000 drop slot 0; if
	// neither does, slot 0 goes.
	if (_music[0] && _music[1]) {
		const bool f0 = _music[0]->isFading(), f1 = _music[1]->isFading();
		int victim;
		if (f0 != f1)
			victim = f0 ? 0 : 1;
		else if (!f0)
			victim = 0;
		else
			victim = ABS(_music[0]->fadeCounter()) < ABS(_music[1]->fadeCounter()) ? 0 : 1;
		delete _music[victim];
		_music[victim] = nullptr;
	}
	const int slot = _music[0] ? 1 : 0;
	MusicInputStream *old = _music[1 - slot];

	if (_musicMuted) {
		_mutex.unlock();
		return kSoundOk;
	}
	if (old)
		old->fadeDown();
	ClusterFile *cf = &_musicFile[clusterIndex(cd)];
	cf->inUse = true;
	// The stream is built without the lock, as its constructor takes the same mutex through the
	// guard. inUse stays set for this whole stretch.
	_mutex.unlock();

	MusicInputStream *stream = new MusicInputStream(cd, cf, musicId, loop, &_mutex);

	_mutex.lock();
	const bool ok = stream->hasDecoder();
	if (ok)
		_music[slot] = stream;
	cf->inUse = false;
	_mutex.unlock();
	if (!ok) {
		delete stream;
		return kSoundErrMusicNotFound;
	}
	return kSoundOk;
}

// Without immediately, the pieces stay in their slots and end through refill once their fades
// reach zero.
void Sound::stopMusic(bool immediately) {
	Common::StackLock lock(_mutex);
	_loopingMusicId = 0;
	for (int i = 0; i < 2; i++) {
		if (!_music[i])
			continue;
		if (immediately) {
			delete _music[i];
			_music[i] = nullptr;
		} else {
			_music[i]->fadeDown();
		}
	}
}

void Sound::pauseMusic() {
	Common::StackLock lock(_mutex);
	_musicPaused = true;
}

void Sound::resumeMusic() {
	Common::StackLock lock(_mutex);
	_musicPaused = false;
}

// Whole seconds left in the first piece that is not fading out, or 0. A full buffer is added
// because samplesLeft no longer counts samples already decoded into it.
int32 Sound::getMusicTimeLeft() {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < 2; i++) {
		if (_music[i] && !_music[i]->isFadingOut()) {
			const int rate = _music[i]->getRate();
			return (int32)(((uint64)_music[i]->samplesLeft() + MusicInputStream::kBufferSize) / (uint32)(rate > 0 ? rate : 22050));
		}
	}
	return 0;
}

// ---- speech ----

int32 Sound::PlayCompSpeech(uint32 speechId, uint8 volume, int8 pan) {
	if (_speechMuted)
		return kSoundOk;
	if (_mixer->isSoundHandleActive(_speechHandle))
		return kSoundErrSpeechPlaying;
	const int cd = (int)_vm->_resman->currentCD();
	AudioStream *stream = openClusterSample(&_speechFile[clusterIndex(cd)], "speech", cd, speechId, nullptr);
	if (!stream)
		return kSoundErrNoSample;
	// Volume 0..16 maps to 0..255 and pan -16..16 to -127..127, so volume 8 gives 127 and pan 8
	// gives 63.
	const byte vol = (byte)(MIN<int>(volume, 16) * 255 / 16);
	int8 p = (int8)(CLIP<int>(pan, -16, 16) * 127 / 16);
	if (_reverseStereo)
		p = (int8)-p;
	_mixer->playInputStream(Audio::Mixer::kSoundTypeSpeech, &_speechHandle, stream, -1, vol, p, true, false);
	return kSoundOk;
}

// Returns the size in bytes, two per sample, and hands the caller a buffer to release with free.
// On failure it returns 0 and the buffer pointer is null.
int32 Sound::loadSpeechSample(uint32 speechId, int16 **buffer) {
	*buffer = nullptr;
	const int cd = (int)_vm->_resman->currentCD();
	ClusterFile *cf = &_speechFile[clusterIndex(cd)];
	uint32 numSamples = 0;
	AudioStream *stream = openClusterSample(cf, "speech", cd, speechId, &numSamples);
	if (!stream)
		return 0;

	// The index's count may be anything: the buffer grows with what the decoder gives,
	// never past the count.
	int16 *out = nullptr;
	uint32 have = 0, capacity = 0;
	bool failed = false;
	while (have < numSamples) {
		if (have == capacity) {
			// Starts at 22050 samples and then doubles up to the count: for 100000 samples the
			// capacity goes 22050, 44100, 88200, 100000.
			const uint32 grow = MIN<uint32>(numSamples - have, MAX<uint32>(capacity, 22050));
			int16 *bigger = (int16 *)realloc(out, ((size_t)capacity + grow) * sizeof(int16));
			if (!bigger) {
				failed = true;
				break;
			}
			out = bigger;
			capacity += grow;
		}
		const int got = stream->readBuffer(out + have, (int)MIN<uint32>(capacity - have, 0x10000));
		if (got <= 0)
			break;
		have += (uint32)got;
	}
	closeCluster(cf);
	delete stream;
	if (failed || !have) {
		free(out);
		return 0;
	}
	*buffer = out;
	return (int32)(have * 2);
}

int32 Sound::stopSpeech() {
	if (!_mixer->isSoundHandleActive(_speechHandle))
		return kSoundErrSpeechNotPlaying;
	_mixer->stopHandle(_speechHandle);
	return kSoundOk;
}

int32 Sound::isSpeechPlaying() {
	return _mixer->isSoundHandleActive(_speechHandle) ? 1 : 0;
}

// Also counts muted or paused speech as quiet, unlike isSpeechPlaying, which asks just for an
// active handle.
int32 Sound::isSpeechQuiet() {
	if (_speechMuted || _speechPaused || !_mixer->isSoundHandleActive(_speechHandle))
		return 1;
	return 0;
}

void Sound::pauseSpeech() {
	_speechPaused = true;
	_mixer->pauseHandle(_speechHandle, true);
}

void Sound::resumeSpeech() {
	_speechPaused = false;
	_mixer->pauseHandle(_speechHandle, false);
}

// Speech already playing is silenced, not stopped, so it keeps its place; while the flag is set
// PlayCompSpeech starts nothing new.
void Sound::setSpeechMuted(bool mute) {
	_speechMuted = mute;
	if (_mixer->isSoundHandleActive(_speechHandle))
		_mixer->setChannelVolume(_speechHandle, mute ? 0 : 255);
}

} // End of namespace Sword2
