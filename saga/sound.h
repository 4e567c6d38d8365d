// Decoded samples played through the mixer on ten handles, effects and voices apart.
#ifndef SAGA_SOUND_H
#define SAGA_SOUND_H

#include "common/types.h"
#include "sound/mixer.h"

namespace Saga {

class SagaEngine;
struct SoundBuffer;

enum {
	kSoundHandles = 10
};

enum SoundHandleType {
	kFreeHandle = 0,
	kEffectHandle = 1,
	kVoiceHandle = 2
};

class Sound {
public:
	// volume: the engine's sound level 0..10.
	Sound(SagaEngine *vm, Audio::Mixer *mixer, int volume);
	~Sound();

	// The buffer's block goes to the mixer (or is freed when nothing can play it).
	void playSound(SoundBuffer &buffer, int volume, bool loop);
	void playVoice(SoundBuffer &buffer);
	void pauseSound();
	void resumeSound();
	void stopSound();
	void pauseVoice();
	void resumeVoice();
	void stopVoice();
	void stopAll();
	void setVolume(int volume);

	int handleType(int i) const { return _handles[i].type; }

private:
	struct Handle {
		Audio::SoundHandle handle;
		int type;
	};
	// A free handle, or null (with a warning) when ten still play.
	Handle *getHandle();
	void playBuffer(Handle *handle, SoundBuffer &buffer, int volume, bool loop);
	void forType(int type, int action);

	[[maybe_unused]] SagaEngine *_vm;
	Audio::Mixer *_mixer;
	Handle _handles[kSoundHandles];
};

} // End of namespace Saga

#endif
