// Instrument tables of the AdLib driver.
#ifndef SOUND_SOFTSYNTH_ADLIB_TABLES_H
#define SOUND_SOFTSYNTH_ADLIB_TABLES_H

#include "common/types.h"

// Rows of 12 bytes: instrument bytes 0-10 (registers and feedback), then the duration.
// The effect bytes of these instruments are all 0.
extern const byte kAdlibGmInstruments[128][12];
// Percussion keys 35-57, 60-69, 75-77, 80, 81 and 85, in that order.
extern const byte kAdlibPercussionInstruments[39][12];

#endif
