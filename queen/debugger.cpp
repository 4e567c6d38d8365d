// The Queen debugger console.
#include "queen/debugger.h"

namespace Queen {

Debugger::Debugger(QueenEngine *vm) : _attached(false), _flags(0), _vm(vm) {
}

void Debugger::attach(const char *entry) {
	(void)entry;
	_attached = true;
}

void Debugger::onFrame() {
	// The console itself comes with the GUI's debugger framework; the request is taken.
	_attached = false;
}

} // End of namespace Queen
