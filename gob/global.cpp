// Machine set-up of the Gob engine.
#include "gob/global.h"

namespace Gob {

int16 videoMode = 0x13;
int16 useMouse = 1;
int16 mousePresent = 1;
int16 soundFlags = 0;
int16 presentSound = 0;
uint16 gameLanguage = kLanguageEnglish;
int16 colorCount = 16;

void global_reset() {
	videoMode = 0x13;
	useMouse = 1;
	mousePresent = 1;
	soundFlags = 0;
	presentSound = 0;
	gameLanguage = kLanguageEnglish;
	colorCount = 16;
}

} // End of namespace Gob
