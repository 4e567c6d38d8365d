// Conversations (".dog" files) and spoken sentences.
#ifndef QUEEN_TALK_H
#define QUEEN_TALK_H

#include "queen/structs.h"

namespace Queen {

class QueenEngine;

class Talk {
public:
	// Runs the conversation with the room's person personInRoom; cutawayFilename (20
	// bytes) receives a cut-scene to play afterwards, or "".
	static void talk(const char *filename, int personInRoom, char *cutawayFilename, QueenEngine *vm);
	// Speaks one sentence; person null means Joe.
	static bool speak(const char *sentence, Person *person, const char *voiceFilePrefix, QueenEngine *vm);
};

} // End of namespace Queen

#endif
