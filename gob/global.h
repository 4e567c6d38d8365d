// Machine set-up of the Gob engine: video mode, mouse, sound and the game language.
#ifndef GOB_GLOBAL_H
#define GOB_GLOBAL_H

#include "common/types.h"

namespace Gob {

// Game language codes, also the variable 16 value the scripts see.
enum {
	kLanguageFrench = 0,
	kLanguageGerman = 1,
	kLanguageEnglish = 2,
	kLanguageSpanish = 3,
	kLanguageItalian = 4
};

extern int16 videoMode;    // 0x13, the only mode supported
extern int16 useMouse;     // 1 with a pointer
extern int16 mousePresent;
extern int16 soundFlags;   // the sound hardware bits scripts read in variable 14
extern int16 presentSound;
extern uint16 gameLanguage;
extern int16 colorCount; // 16, or 256 in mode 0x13

// Back to the values of a new engine.
void global_reset();

} // End of namespace Gob

#endif
