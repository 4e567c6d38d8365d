// Broken Sword 1: sound effects from the effect queue, and speech.
#ifndef SWORD1_SOUND_H
#define SWORD1_SOUND_H

#include "common/types.h"

namespace Audio {
class Mixer;
}

namespace Sword1 {

class ResMan;

class Sound {
public:
	Sound(const char *name, Audio::Mixer *mixer, ResMan *resMan);
	~Sound();

	// 1 when queued, 0 when not.
	int queueFx(uint32 fxNo);
	void processFxQueue();
	void stopFx(int32 fxNo);
	void leaveScreen();
	void enterScreen(uint32 screen);
	// True when a speech sample was found for the line.
	bool startSpeech(uint16 section, uint16 line);
	bool isSpeechFinished();
	bool isVoiceLoud();
	void haltSpeech();
	void closeSpeechFile();

	uint8 effectVolLeft, effectVolRight;
	uint8 speechVolLeft, speechVolRight;

private:
	Audio::Mixer *_mixer;
	ResMan *_resMan;
};

} // End of namespace Sword1

#endif
