// The built-in speaking animations: which frames a person shows while saying a line.
#ifndef QUEEN_SPEAKTABLE_H
#define QUEEN_SPEAKTABLE_H

#include "common/types.h"

namespace Queen {

// One row: for a person name, speak state (0 plain speech) and facing (1 left, 3 front,
// 4 back, 0 any) the frames of the person's bank to show.
struct SpeakAnimation {
	const char *name;
	int8 state;
	int8 facing;
	int8 body;       // unpacked first
	int8 talkFrame;  // laid over while talking
	int8 frameRange; // above 0: a random range from talkFrame; -1, -2: switch rows
	int8 altOffset;  // added on every other pass
	const char *frames; // "" none; "T" overlays, "E" a talking head, digits whole frames
	int8 finalFrame;
};

// The rows, ended by a row whose name begins with "*".
extern const SpeakAnimation kSpeakAnimations[];

} // End of namespace Queen

#endif
