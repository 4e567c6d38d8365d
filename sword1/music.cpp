// Broken Sword 1: tunes from MP3, Ogg Vorbis or WAV files in two voices: a new tune fades in over
// three seconds while the old one fades out, mixed on the audio thread under one lock.
#include "sword1/music.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "sound/mixer.h"
#include "sound/mp3.h"
#include "sound/vorbis.h"
#include "sound/wave.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Sword1 {

namespace {

// Plays tunes through two voices, so that a new one can fade in while the old one fades out.
// startMusic picks a voice, opens its file and gives it a rate converter; the mixer then calls
// Music::readBuffer, which pulls samples through the converter from MusicHandle::readBuffer, where
// fades and looping are applied. A voice is heard only while it has both a converter and a running
// stream. The lock guards what the two threads share, and a null converter keeps the audio thread
// off a voice that is being opened.
const uint32 kWaveBufferSize = 8192;
const int32 kSilentTune = 81; // asked for, but never shipped

} // End of anonymous namespace

// Tune file names by tune number; 0 is no tune.
const char Music::kTuneList[Music::kTuneCount][8] = {
	"", "1m2", "1m3", "1m4", "1m6", "1m7", "1m8", "1m9", "1m10", "1m11", // 0
	"1m12", "1m13", "1m14", "1m15", "1m16", "1m17", "1m18", "1m19", "1m20", "1m21", // 10
	"1m22", "1m23", "1m24", "1m25", "1m26", "1m27", "1m28", "1m29", "1m28a", "1m30", // 20
	"1m31", "1m32", "1m34", "1m35", "2m1", "2m2", "2m4", "2m5", "2m6", "2m7", // 30
	"2m8", "2m9", "2m10", "2m11", "2m12", "2m13", "2m14", "2m15", "2m16", "2m17", // 40
	"2m18", "2m19", "2m20", "2m21", "2m22", "2m23", "2m24", "2m25", "2m26", "2m27", // 50
	"2m28", "2m29", "2m30", "2m31", "2m32", "2m33", "1m28", "2m24", "2m6", "1m25", // 60
	"2m38", "2m39", "2m40", "3m1", "3m2", "3m3", "3m4", "1m28", "2m26", "3m7", // 70
	"3m8", "3m9", "3m10", "2m13", "3m12", "3m13", "3m14", "2m9", "3m17", "3m18", // 80
	"3m19", "3m20", "3m21", "3m22", "3m24", "3m26", "3m27", "2m26", "3m29", "3m30", // 90
	"3m32", "3m33", "2m13", "4m3", "4m4", "4m5", "4m6", "4m8", "4m9", "4m10", // 100
	"4m11", "4m12", "4m13", "4m14", "4m15", "4m17", "4m18", "4m19", "4m20", "4m21", // 110
	"4m22", "4m24", "4m25", "4m28", "4m29", "4m31", "4m32", "5m1", "5m2", "5m3", // 120
	"5m4", "5m5", "5m6", "5m8", "5m9", "5m10", "5m11", "5m12", "5m13", "5m14", // 130
	"5m17", "5m22", "5m23", "5m24", "2m3", "6m1", "6m2", "6m3", "6m4", "6m5", // 140
	"6m6", "6m7", "6m8", "6m12", "2m6", "5m1", "6m15", "7m1", "7m2", "7m4", // 150
	"7m5", "7m6", "7m7", "7m8", "7m11", "7m14", "7m15", "5m18", "6m11", "7m17", // 160
	"7m18", "7m19", "7m20", "7m21", "7m22", "7m23", "7m28", "7m30", "7m31", "7m32", // 170
	"7m33", "7m34", "8m1", "8m2", "8m4", "8m7", "8m10", "8m11", "8m12", "8m13", // 180
	"8m14", "8m15", "8m16", "8m18", "8m19", "8m20", "8m21", "8m22", "8m24", "8m26", // 190
	"8m28", "8m29", "8m30", "8m31", "8m37", "8m38", "8m39", "8m40", "8m41", "9m1", // 200
	"9m2", "9m3", "9m5", "9m6", "9m7", "9m8", "9m9", "9m10", "9m11", "9m13", // 210
	"9m14", "9m15", "9m17", "9m18", "9m19", "9m20", "9m21", "9m22", "9m23", "9m24", // 220
	"9m25", "10m1", "10m2", "10m3", "10m4", "11m1", "11m3", "11m4", "11m7", "11m8", // 230
	"11m9", "12m1", "11m2", "spm2", "spm3", "spm4", "spm5", "spm6", "scm1", "scm2", // 240
	"scm3", "scm4", "scm5", "scm6", "scm7", "scm8", "scm11", "rm3a", "rm3b", "scm16", // 250
	"scm1b", "spm6b", "marquet", "rm4", "rm5", "rm6", "rm7", "rm8", "rm3c", "rm3d", // 260
};

// ---- WAV files ----

WaveAudioStream::WaveAudioStream(Common::File *source, uint32 size)
    : _sourceFile(source), _sampleBuf((uint8 *)malloc(kWaveBufferSize)), _rate(22050), _isStereo(false),
      _samplesLeft(0), _bitsPerSample(16) {
	// The stream holds its own reference to the file, given back in the destructor.
	_sourceFile->incRef();
	if (!_sampleBuf)
		error("WaveAudioStream: no memory for its buffer");
	int dataSize = 0, rate = 0;
	byte flags = 0;
	uint16 type = 0;
	// Only plain PCM (type 1) is taken. After this early return _samplesLeft is still 0, so the
	// stream simply yields nothing.
	if (!_sourceFile->isOpen() || !getWavInfo(*_sourceFile, dataSize, rate, flags, &type) || type != 1 || rate <= 0)
		return;
	uint32 bytes = (uint32)dataSize;
	// A size of 0 means the length given in the WAV header.
	if (size && size < bytes)
		bytes = size;
	const uint32 left = _sourceFile->size() - _sourceFile->pos();
	if (bytes > left) {
		warning("WaveAudioStream: %s says %u bytes of samples but holds %u", _sourceFile->name(), bytes, left);
		bytes = left;
	}
	_rate = (uint32)rate;
	_isStereo = (flags & kRawStereo) != 0;
	_bitsPerSample = (flags & kRaw16Bits) ? 16 : 8;
	// Counts single values, not stereo pairs: 1000 bytes of 16-bit sound make 500.
	_samplesLeft = bytes * 8 / _bitsPerSample;
}

WaveAudioStream::~WaveAudioStream() {
	free(_sampleBuf);
	_sourceFile->decRef();
}

int WaveAudioStream::readBuffer(int16 *buffer, int numSamples) {
	uint32 want = MIN((uint32)MAX(numSamples, 0), _samplesLeft);
	int done = 0;
	const uint32 sampleBytes = _bitsPerSample / 8;
	while (want) {
		// One pass is limited by the byte buffer: 4096 values at 16 bits, 8192 at 8 bits.
		const uint32 chunk = MIN(want, kWaveBufferSize / sampleBytes);
		const uint32 got = _sourceFile->read(_sampleBuf, chunk * sampleBytes) / sampleBytes;
		// 8-bit WAV samples are unsigned with silence at 128, so 128 becomes 0, 0 becomes -32768
		// and 255 becomes 32512.
		for (uint32 i = 0; i < got; i++)
			buffer[done + i] = _bitsPerSample == 16 ? (int16)READ_LE_UINT16(_sampleBuf + 2 * i)
			                                         : (int16)((_sampleBuf[i] - 128) * 256);
		done += (int)got;
		_samplesLeft -= got;
		want -= got;
		// A file that ends early has no more to give.
		if (got < chunk) {
			_samplesLeft = 0;
			break;
		}
	}
	return done;
}

AudioStream *makeWaveStream(Common::File *source, uint32 size) {
	return new WaveAudioStream(source, size);
}

// ---- one voice ----

MusicHandle::MusicHandle()
    : _looping(false), _fading(0), _fadeSamples(0), _musicMode(kMusicNone), _audioSource(nullptr) {
}

MusicHandle::~MusicHandle() {
	stop();
}

// Tries the three extensions in order, and the first file that opens decides the decoder. On false
// the voice is left stopped; on true it starts with a fade in.
bool MusicHandle::play(const char *fileBase, bool loop) {
	stop();
	_musicMode = kMusicNone;
	char name[32];
	const struct {
		const char *extension;
		Mode mode;
	} forms[] = {{"mp3", kMusicMp3}, {"ogg", kMusicVorbis}, {"wav", kMusicWave}};
	for (const auto &form : forms) {
		snprintf(name, sizeof(name), "%s.%s", fileBase, form.extension);
		if (_file.open(name)) {
			_musicMode = form.mode;
			break;
		}
	}
	if (_musicMode == kMusicNone)
		return false;
	_audioSource = createAudioSource();
	if (!_audioSource) {
		stop();
		return false;
	}
	_looping = loop;
	fadeUp();
	return true;
}

AudioStream *MusicHandle::createAudioSource() {
	// Looping makes a new decoder on the same open file, which the last one left at its end.
	_file.seek(0);
	switch (_musicMode) {
	case kMusicMp3:
		// Decoded from the file as it plays, not read into memory whole.
		return makeMP3Stream(&_file, 0);
	case kMusicVorbis:
		return makeVorbisStream(&_file, _file.size());
	case kMusicWave:
		return makeWaveStream(&_file, 0);
	default:
		return nullptr;
	}
}

void MusicHandle::stop() {
	// The stream goes before the file is closed, because it reads from that file.
	delete _audioSource;
	_audioSource = nullptr;
	if (_file.isOpen())
		_file.close();
	_fading = 0;
	_looping = false;
}

bool MusicHandle::streaming() const {
	return _audioSource && !_audioSource->isFinished();
}

// _fading is 0 for no fade, positive for the steps left of a fade out, and negative for the steps
// done of a fade in. Turning a running fade round only flips the sign, so the volume doesn't jump:
// 20000 steps left of 66150 becomes -20000, the same loudness, now rising.
void MusicHandle::fadeUp() {
	if (!streaming())
		return;
	if (_fading > 0)
		_fading = -_fading;
	else if (_fading == 0)
		_fading = -1;
	_fadeSamples = 3 * _audioSource->getRate();
}

// The mirror of fadeUp. A fade out already running keeps its count and isn't started afresh.
void MusicHandle::fadeDown() {
	if (!streaming())
		return;
	_fadeSamples = 3 * _audioSource->getRate();
	if (_fading < 0)
		_fading = -_fading;
	else if (_fading == 0)
		_fading = _fadeSamples;
}

bool MusicHandle::isStereo() const {
	return _audioSource ? _audioSource->isStereo() : false;
}

int MusicHandle::getRate() const {
	return _audioSource ? _audioSource->getRate() : 11025;
}

int MusicHandle::readBuffer(int16 *buffer, int numSamples) {
	if (!_audioSource)
		return 0;
	int total = 0;
	bool fresh = false;
	while (total < numSamples) {
		const int got = _audioSource->readBuffer(buffer + total, numSamples - total);
		total += MAX(got, 0);
		// A stream that gives too little but isn't drained ends the loop with what there is; only
		// a drained one is stopped or looped.
		if (total >= numSamples || !_audioSource->isDrained())
			break;
		debug(2, "Music reached EOF");
		// A fresh decoder that gives nothing would be made again and again.
		if (!_looping || (fresh && got <= 0)) {
			stop();
			break;
		}
		delete _audioSource;
		_audioSource = createAudioSource();
		fresh = true;
		if (!_audioSource) {
			stop();
			break;
		}
	}
	// The count falls by one for each value in the buffer. At 22050 Hz a fade has 66150 steps, so
	// with 33075 left a value of 10000 comes out as 5000.
	if (_fading > 0) {
		for (int i = 0; i < total; i++) {
			_fading--;
			// 64 bits are needed: 32767 times 66150 is already more than an int can hold.
			buffer[i] = (int16)((int64)buffer[i] * _fading / _fadeSamples);
			if (_fading == 0) {
				// A finished fade out ends the tune, even a looping one. The return must follow at
				// once, as stop has deleted the source.
				stop();
				memset(buffer + i + 1, 0, (numSamples - i - 1) * sizeof(int16));
				return i + 1;
			}
		}
	} else if (_fading < 0) {
		// Fading in counts down from -1 to -_fadeSamples; there the factor is 1 and the fade is
		// switched off, leaving later values untouched.
		for (int i = 0; i < total && _fading < 0; i++) {
			_fading--;
			buffer[i] = (int16)((int64)buffer[i] * -_fading / _fadeSamples);
			if (_fading <= -_fadeSamples)
				_fading = 0;
		}
	}
	return total;
}

// ---- the two voices ----

Music::Music(Audio::Mixer *mixer)
    : _volumeL(192), _volumeR(192), _converter{nullptr, nullptr}, _mixer(mixer),
      _sampleRate(mixer->getOutputRate()) {
	// From here on the mixer may call readBuffer, so this comes after the converters have been set
	// to null.
	_mixer->setPremixStream(this, Audio::Mixer::kSoundTypeMusic);
}

Music::~Music() {
	// Detached first, so the mixer no longer has this stream when its converters are deleted.
	_mixer->setPremixStream(nullptr, Audio::Mixer::kSoundTypeMusic);
	Common::StackLock lock(_mutex);
	delete _converter[0];
	delete _converter[1];
	_converter[0] = _converter[1] = nullptr;
}

int Music::readBuffer(int16 *buffer, int numSamples) {
	Common::StackLock lock(_mutex);
	const uint32 frames = (uint32)MAX(numSamples, 0) / 2;
	// Both voices go into the same buffer, so it is cleared once before either. With no voice
	// playing, the full count of silence is returned.
	memset(buffer, 0, frames * 2 * sizeof(int16));
	for (int i = 0; i < 2; i++)
		// The converter first: a voice without one is being opened on the main thread.
		if (_converter[i] && _handles[i].streaming())
			_converter[i]->flow(_handles[i], buffer, frames, _volumeL, _volumeR);
	return numSamples;
}

// A number outside the list is treated as tune 0. An entry without a name starts nothing and fades
// out what is playing.
void Music::startMusic(int32 tune, int32 loop) {
	if (tune < 0 || tune >= kTuneCount) {
		warning("Music::startMusic: tune %d is past the %d tunes", (int)tune, kTuneCount);
		tune = 0;
	}
	const char *name = kTuneList[tune];
	if (!name[0]) {
		Common::StackLock lock(_mutex);
		for (MusicHandle &h : _handles)
			if (h.streaming())
				h.fadeDown();
		return;
	}
	int newVoice;
	{
		Common::StackLock lock(_mutex);
		// A free voice is needed, so one of two running tunes is cut off. With fades of -60000 and
		// 5000, voice 1 is stopped.
		if (_handles[0].streaming() && _handles[1].streaming()) {
			const int32 f0 = _handles[0].fading(), f1 = _handles[1].fading();
			// The fading one, voice 0 when neither fades, the one nearer its end when both do.
			int stopped = 0;
			if (f0 && f1)
				stopped = ABS(f0) < ABS(f1) ? 0 : 1;
			else if (f1)
				stopped = 1;
			_handles[stopped].stop();
		}
		if (_handles[0].streaming()) {
			_handles[0].fadeDown();
			newVoice = 1;
		} else if (_handles[1].streaming()) {
			_handles[1].fadeDown();
			newVoice = 0;
		} else {
			newVoice = 0;
		}
		// Dropped under the lock before play touches the voice, since readBuffer skips a voice
		// without a converter.
		delete _converter[newVoice];
		_converter[newVoice] = nullptr;
	}
	MusicHandle &voice = _handles[newVoice];
	// Runs outside the lock, so opening the file and making its decoder don't hold up the audio
	// thread.
	const bool playing = voice.play(name, loop != 0);
	// The rate converters take rates below 65536 Hz.
	if (playing && (voice.getRate() <= 0 || voice.getRate() >= 65536)) {
		warning("Music file %s plays at %d Hz", name, voice.getRate());
		voice.stop();
	} else if (playing) {
		Common::StackLock lock(_mutex);
		// Setting the converter is what lets the audio thread use the voice, so it comes last,
		// after the rate has been checked.
		_converter[newVoice] = Audio::makeRateConverter((uint)voice.getRate(), _sampleRate, voice.isStereo());
		return;
	}
	// Also reached when the file opened but no decoder could be made. The old tune is fading out
	// by then either way.
	if (!playing && tune != kSilentTune)
		warning("Can't find music file %s", name);
}

void Music::fadeDown() {
	Common::StackLock lock(_mutex);
	for (MusicHandle &h : _handles)
		if (h.streaming())
			h.fadeDown();
}

void Music::setVolume(uint8 left, uint8 right) {
	// Takes effect at the next readBuffer, which passes both values to the converters; the fades
	// are applied separately, before this.
	_volumeL = left;
	_volumeR = right;
}

void Music::giveVolume(uint8 *left, uint8 *right) {
	*left = (uint8)_volumeL;
	*right = (uint8)_volumeR;
}

} // End of namespace Sword1
