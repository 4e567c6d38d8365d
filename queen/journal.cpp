// The in-game journal: save, load and the options.
#include "queen/journal.h"

namespace Queen {

Journal::Journal(QueenEngine *vm) : _vm(vm) {
}

void Journal::show() {
	// The journal's pages come with the journal code.
}

} // End of namespace Queen
