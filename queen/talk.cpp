// Conversations (".dog" files) and spoken sentences.
#include "queen/talk.h"

namespace Queen {

void Talk::talk(const char *filename, int personInRoom, char *cutawayFilename, QueenEngine *vm) {
	// The dialogue player comes with the dialogue code; nothing follows the talk yet.
	(void)filename;
	(void)personInRoom;
	(void)vm;
	cutawayFilename[0] = 0;
}

bool Talk::speak(const char *sentence, Person *person, const char *voiceFilePrefix, QueenEngine *vm) {
	(void)sentence;
	(void)person;
	(void)voiceFilePrefix;
	(void)vm;
	return false;
}

} // End of namespace Queen
