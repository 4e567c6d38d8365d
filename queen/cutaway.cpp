// Cut-scenes (".cut" files).
#include "queen/cutaway.h"

#include "common/debug.h"

namespace Queen {

void Cutaway::run(const char *filename, char *nextFilename, QueenEngine *vm) {
	// The cut-scene player comes with the cut-scene code; nothing is chained yet.
	(void)vm;
	debug(6, "----- Cutaway::run(\"%s\") -----", filename);
	nextFilename[0] = 0;
}

} // End of namespace Queen
