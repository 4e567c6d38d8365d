// Broken Sword 2: the effect queue the scripts fill, played from the open WAV resources,
// and the premix stream that mixes the two music slots on the audio thread.
#include "sword2/sound.h"

#include "common/debug.h"
#include "common/stream.h"
#include "common/system.h"
#include "sound/wave.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

// Scripts give volumes 0..16 and pans -16..16.
uint8 scaleVolume(int v) {
	// Out-of-range script values are clipped first, so the result always fits a byte: 8 gives 127,
	// and 16 or more gives 255.
	return (uint8)(CLIP(v, 0, 16) * 255 / 16);
}

int8 scalePan(int p) {
	// The result is symmetric, -127 to 127, so it can be negated for reversed stereo: 8 gives 63,
	// -16 gives -127.
	return (int8)(CLIP(p, -16, 16) * 127 / 16);
}

const char *fxTypeWord(int32 type) {
	switch (type) {
	case kFxSpot:
		return "SPOT";
	case kFxLoop:
		return "LOOPED";
	case kFxRandom:
		return "RANDOM";
	default:
		return "INVALID";
	}
}

} // End of anonymous namespace

Sound::Sound(Sword2Engine *vm)
    : _loopingMusicId(0), _vm(vm), _mixer(vm->_mixer), _reverseStereo(false), _speechMuted(false), _sfxMuted(false),
      _musicMuted(false), _speechPaused(false), _sfxPaused(false), _musicPaused(false), _speechHandle(-1),
      _scratch(nullptr), _scratchSamples(0) {
	for (int i = 0; i < kFxQueueSize; i++) {
		memset(&_fxQueue[i], 0, sizeof(QueuedEffect));
		// A zeroed resource marks the entry free; the handle needs -1, since 0 is not the "no
		// channel" value used here.
		_fxQueue[i].handle = -1;
	}
	_music[0] = _music[1] = nullptr;
	// Registered last: the audio thread may call readBuffer() from here on, so the slots and the
	// scratch buffer must already be set.
	_mixer->setPremixStream(this, Audio::Mixer::kSoundTypeMusic);
}

Sound::~Sound() {
	// Detached first, so that the mixer no longer pulls from this object while its streams,
	// scratch buffer and clusters are taken down.
	_mixer->setPremixStream(nullptr);
	stopAllFx();
	stopMusic(true);
	stopSpeech();
	free(_scratch);
	_scratch = nullptr;
	for (int i = 0; i < 2; i++) {
		closeCluster(&_musicFile[i]);
		closeCluster(&_speechFile[i]);
	}
}

// ---- premix ----

bool Sound::isDrained() const {
	// The stream counts as drained only once both music clusters are closed, which readBuffer()
	// does when no slot needs them.
	Common::StackLock lock(_mutex);
	return !_musicFile[0].file.isOpen() && !_musicFile[1].file.isOpen();
}

int Sound::readBuffer(int16 *buffer, int numSamples) {
	Common::StackLock lock(_mutex);
	if (_musicPaused || numSamples <= 0)
		return 0;

	// Finished streams are deleted here, on the audio thread and under the lock, before mixing, so
	// that their clusters can be closed below.
	for (int i = 0; i < 2; i++) {
		if (_music[i] && _music[i]->isFinished()) {
			delete _music[i];
			_music[i] = nullptr;
		}
	}

	memset(buffer, 0, numSamples * sizeof(int16));

	if (!_scratch || _scratchSamples < numSamples) {
		// The scratch buffer only grows. When realloc fails the old block stays valid and owned,
		// so the new pointer is tested before it replaces the old one.
		int16 *grown = (int16 *)realloc(_scratch, numSamples * sizeof(int16));
		if (grown) {
			_scratch = grown;
			_scratchSamples = numSamples;
		}
		if (!_scratch || _scratchSamples < numSamples)
			return 0;
	}

	const bool muted = _musicMuted;
	for (int i = 0; i < 2; i++) {
		if (!_music[i])
			continue;
		// A muted stream is still read and its samples dropped, so the music keeps its place and
		// can end while muted.
		const int got = _music[i]->readBuffer(_scratch, numSamples);
		if (muted)
			continue;
		// The sum is made in 32 bits and clipped: 30000 + 10000 becomes 32767 instead of wrapping
		// to a negative sample.
		for (int j = 0; j < got; j++)
			buffer[j] = (int16)CLIP<int32>((int32)buffer[j] + _scratch[j], -32768, 32767);
	}

	// Both slots may play from the same cluster, so a file is closed only when neither slot uses
	// it and no stream is being built on it (inUse), which happens without the lock.
	bool used[2] = {false, false};
	for (int i = 0; i < 2; i++)
		if (_music[i])
			used[clusterIndex(_music[i]->getCD())] = true;
	for (int i = 0; i < 2; i++)
		if (!used[i] && !_musicFile[i].inUse && _musicFile[i].file.isOpen())
			_musicFile[i].file.close();
	// The full count is returned even with both slots empty; the buffer then holds silence.
	return numSamples;
}

// ---- effects ----

void Sound::queueFx(int32 res, int32 type, int32 delay, int32 volume, int32 pan) {
	ResourceManager *resman = _vm->_resman;
	if (!resman->resourceExists((uint32)res)) {
		warning("queueFx: effect %d does not exist", (int)res);
		return;
	}
	if (_vm->_sfxLogging) {
		byte *data = resman->openResource((uint32)res);
		debug(0, "SFX (sample=\"%s\", vol=%d, pan=%d, delay=%d, type=%s)", ResourceName(data).text, (int)volume,
		      (int)pan, (int)delay, fxTypeWord(type));
		resman->closeResource((uint32)res);
	}

	// The slot is looked for before the resource is opened for playing, so a full queue leaves no
	// resource open.
	int i;
	for (i = 0; i < kFxQueueSize; i++)
		if (!_fxQueue[i].resource)
			break;
	if (i == kFxQueueSize) {
		warning("No free slot in FX queue");
		return;
	}

	// Opened once for the entry and kept open while it is queued, because fx.data points into it.
	// updateFxQueue() closes it after a spot effect ends, stopFx() in the other cases.
	byte *data = resman->openResource((uint32)res);
	if (resman->fetchType(data) != WAV_FILE)
		error("Effect %d is no WAV resource", (int)res);
	const uint32 len = resman->fetchLen((uint32)res);

	QueuedEffect &fx = _fxQueue[i];
	fx.resource = (uint32)res;
	fx.data = data + kResourceHeaderSize;
	// The test keeps the unsigned subtraction from wrapping when the resource is no longer than
	// its header.
	fx.length = len > kResourceHeaderSize ? len - kResourceHeaderSize : 0;
	// For a random effect the delay is the upper bound of the roll made each cycle, not a wait: a
	// script value of 5 is stored as 60.
	if (type == kFxRandom)
		delay *= 12;
	fx.delay = (uint16)delay;
	fx.volume = scaleVolume(volume);
	fx.pan = scalePan(_reverseStereo ? -pan : pan);
	fx.type = (uint8)type;
	// The script gets the slot number, the index that stopFx() and setFxVolumeAndPan() take.
	_vm->_logic->writeVar(kVarResult, i);
}

// Moves each queued effect one step on per call. A spot effect with delay 2 counts down in two
// calls, starts in the third, and is checked for its end from the fourth.
void Sound::updateFxQueue() {
	for (int i = 0; i < kFxQueueSize; i++) {
		QueuedEffect &fx = _fxQueue[i];
		if (!fx.resource)
			continue;
		switch (fx.type) {
		case kFxSpot:
			if (fx.delay) {
				fx.delay--;
			} else {
				playFX(&fx.handle, fx.data, fx.length, fx.volume, fx.pan, false, Audio::Mixer::kSoundTypeEffects);
				// The state changes whatever playFX() returned, so an effect that is muted or has
				// bad data is released by the next call instead of being tried again.
				fx.type = kFxSpotPlaying;
			}
			break;
		case kFxLoop:
			playFX(&fx.handle, fx.data, fx.length, fx.volume, fx.pan, true, Audio::Mixer::kSoundTypeEffects);
			fx.type = kFxLoopPlaying;
			break;
		case kFxRandom:
			// The entry stays a random one and rolls again every call; a hit while the last play
			// still sounds is turned down by playFX().
			if (_vm->_random.getRandomNumber(fx.delay) == 0)
				playFX(&fx.handle, fx.data, fx.length, fx.volume, fx.pan, false, Audio::Mixer::kSoundTypeEffects);
			break;
		case kFxSpotPlaying:
			if (!_mixer->isSoundHandleActive(fx.handle)) {
				_vm->_resman->closeResource(fx.resource);
				fx.resource = 0;
			}
			break;
		// A started loop lands here and holds its slot and resource until stopFx().
		default:
			break;
		}
	}
}

int32 Sound::playFX(Audio::SoundHandle *handle, byte *data, uint32 length, uint8 volume, int8 pan, bool loop,
                    Audio::Mixer::SoundType type) {
	if (_sfxMuted)
		return kSoundOk;
	if (_mixer->isSoundHandleActive(*handle))
		return kSoundErrFxPlaying;

	Common::MemoryReadStream stream(data, length);
	int size, rate;
	byte flags;
	// The order matters: size, rate and flags are filled in by getWavInfo(), so the rate is tested
	// only after it succeeds.
	if (!data || !getWavInfo(stream, size, rate, flags) || !Audio::Mixer::isPlayableRate(rate)) {
		warning("playFX: Not a valid WAV file");
		return kSoundErrBadWav;
	}
	if (_reverseStereo)
		flags |= kRawReverseStereo;
	if (loop)
		flags |= kRawLoop;
	// getWavInfo() leaves the stream at the first sample, so its position is the offset of the
	// sound data in the WAV file.
	_mixer->playRaw(handle, data + stream.pos(), (uint32)size, (uint)rate, flags, -1, volume, pan, 0, 0, type);
	return kSoundOk;
}

int32 Sound::stopFx(int32 index) {
	if (index < 0 || index >= kFxQueueSize || !_fxQueue[index].resource)
		return kSoundErrFxNotOpen;
	QueuedEffect &fx = _fxQueue[index];
	// The channel is stopped before the resource is closed, since it plays from that memory.
	_mixer->stopHandle(fx.handle);
	_vm->_resman->closeResource(fx.resource);
	fx.resource = 0;
	return kSoundOk;
}

void Sound::stopAllFx() {
	for (int i = 0; i < kFxQueueSize; i++)
		if (_fxQueue[i].resource)
			stopFx(i);
}

int32 Sound::setFxVolumeAndPan(int32 index, int volume, int pan) {
	if (index < 0 || index >= kFxQueueSize || !_fxQueue[index].resource)
		return kSoundErrFxNotOpen;
	QueuedEffect &fx = _fxQueue[index];
	fx.volume = scaleVolume(volume);
	// 255 lies outside the script range of -16..16 and means "leave the pan as it is".
	if (pan != 255)
		fx.pan = scalePan(_reverseStereo ? -pan : pan);
	// The new volume is already stored, and setSfxMuted(false) sends it to the channel.
	if (_sfxMuted)
		return kSoundOk;
	if (_mixer->isSoundHandleActive(fx.handle)) {
		_mixer->setChannelVolume(fx.handle, fx.volume);
		if (pan != 255)
			_mixer->setChannelBalance(fx.handle, fx.pan);
	}
	return kSoundOk;
}

void Sound::setSfxMuted(bool mute) {
	_sfxMuted = mute;
	// Running channels play on at volume 0, so unmuting brings them back at their stored volume,
	// further along.
	for (int i = 0; i < kFxQueueSize; i++)
		if (_fxQueue[i].resource)
			_mixer->setChannelVolume(_fxQueue[i].handle, mute ? 0 : _fxQueue[i].volume);
}

void Sound::pauseFx() {
	// The flag makes a repeated call do nothing; resumeFx() mirrors this.
	if (_sfxPaused)
		return;
	for (int i = 0; i < kFxQueueSize; i++)
		if (_fxQueue[i].resource)
			_mixer->pauseHandle(_fxQueue[i].handle, true);
	_sfxPaused = true;
}

void Sound::resumeFx() {
	if (!_sfxPaused)
		return;
	for (int i = 0; i < kFxQueueSize; i++)
		if (_fxQueue[i].resource)
			_mixer->pauseHandle(_fxQueue[i].handle, false);
	_sfxPaused = false;
}

void Sound::setReverseStereo(bool on) {
	// Stored pans already include the current setting, so only a real change may negate them; a
	// repeated call would swap the sides back.
	if (on == _reverseStereo)
		return;
	_reverseStereo = on;
	for (int i = 0; i < kFxQueueSize; i++) {
		if (!_fxQueue[i].resource)
			continue;
		// -(-128) does not fit; the stored pans stay within -127..127.
		_fxQueue[i].pan = (int8)-_fxQueue[i].pan;
		_mixer->setChannelBalance(_fxQueue[i].handle, _fxQueue[i].pan);
	}
}

void Sound::pauseAll() {
	pauseMusic();
	pauseSpeech();
	pauseFx();
}

void Sound::resumeAll() {
	resumeMusic();
	resumeSpeech();
	resumeFx();
}

} // End of namespace Sword2
