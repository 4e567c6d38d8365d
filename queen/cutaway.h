// Cut-scenes (".cut" files).
#ifndef QUEEN_CUTAWAY_H
#define QUEEN_CUTAWAY_H

namespace Queen {

class QueenEngine;

class Cutaway {
public:
	// Plays the cut-scene; nextFilename (20 bytes) receives the one to play next, or "".
	static void run(const char *filename, char *nextFilename, QueenEngine *vm);
};

} // End of namespace Queen

#endif
