// Effects and voices on the mixer's channels.
#include "saga/sound.h"

#include "common/debug.h"
#include "common/util.h"
#include "saga/sndres.h"
#include "sound/audiostream.h"

#include <cstdlib>

namespace Saga {

namespace {

enum {
	kPause = 0,
	kResume = 1,
	kStop = 2
};

} // End of anonymous namespace

Sound::Sound(SagaEngine *vm, Audio::Mixer *mixer, int volume) : _vm(vm), _mixer(mixer) {
	for (Handle &h : _handles) {
		h.handle = -1;
		h.type = kFreeHandle;
	}
	setVolume(volume == 10 ? 255 : volume * 25);
}

Sound::~Sound() {
	stopAll();
}

Sound::Handle *Sound::getHandle() {
	for (Handle &h : _handles) {
		if (h.type == kFreeHandle)
			return &h;
		if (!_mixer->isSoundHandleActive(h.handle)) {
			h.type = kFreeHandle;
			return &h;
		}
	}
	// Ten sounds at once is the most the games ask for; one more is left out.
	warning("Sound::getHandle(): Too many sound handles");
	return nullptr;
}

void Sound::playBuffer(Handle *handle, SoundBuffer &buffer, int volume, bool loop) {
	byte flags = kRawAutoFree;
	if (buffer.sampleBits == 16) {
		flags |= kRaw16Bits;
		if (!buffer.isBigEndian)
			flags |= kRawLittleEndian;
	}
	if (loop)
		flags |= kRawLoop;
	if (buffer.stereo)
		flags |= kRawStereo;
	if (!buffer.isSigned)
		flags |= kRawUnsigned;
	_mixer->playRaw(&handle->handle, buffer.buffer, buffer.size, buffer.frequency, flags, -1, (byte)volume, 0, 0, 0,
	                Audio::Mixer::kSoundTypeEffects);
	buffer.buffer = nullptr;
}

void Sound::playSound(SoundBuffer &buffer, int volume, bool loop) {
	Handle *handle = getHandle();
	if (!handle) {
		free(buffer.buffer);
		buffer.buffer = nullptr;
		return;
	}
	handle->type = kEffectHandle;
	playBuffer(handle, buffer, MIN(255, 2 * volume), loop);
}

void Sound::playVoice(SoundBuffer &buffer) {
	Handle *handle = getHandle();
	if (!handle) {
		free(buffer.buffer);
		buffer.buffer = nullptr;
		return;
	}
	handle->type = kVoiceHandle;
	playBuffer(handle, buffer, 255, false);
}

void Sound::forType(int type, int action) {
	for (Handle &h : _handles) {
		if (h.type != type)
			continue;
		if (action == kStop) {
			_mixer->stopHandle(h.handle);
			h.type = kFreeHandle;
		} else {
			_mixer->pauseHandle(h.handle, action == kPause);
		}
	}
}

void Sound::pauseSound() {
	forType(kEffectHandle, kPause);
}

void Sound::resumeSound() {
	forType(kEffectHandle, kResume);
}

void Sound::stopSound() {
	forType(kEffectHandle, kStop);
}

void Sound::pauseVoice() {
	forType(kVoiceHandle, kPause);
}

void Sound::resumeVoice() {
	forType(kVoiceHandle, kResume);
}

void Sound::stopVoice() {
	forType(kVoiceHandle, kStop);
}

void Sound::stopAll() {
	stopVoice();
	stopSound();
}

void Sound::setVolume(int volume) {
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, volume);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech, volume);
}

} // End of namespace Saga
