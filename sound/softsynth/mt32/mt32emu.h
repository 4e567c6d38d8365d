// The MT-32 emulator's public header: the synthesizer, its settings and its file interface.
#ifndef MT32EMU_MT32EMU_H
#define MT32EMU_MT32EMU_H

#include "sound/softsynth/mt32/file.h"
#include "sound/softsynth/mt32/synth.h"

#endif
