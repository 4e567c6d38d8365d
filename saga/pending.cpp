// The least that the Saga components not built yet do for the rest of the engine.
#include "saga/pending.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/displayinfo.h"
#include "saga/rscfile.h"
#include "saga/saga.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace Saga {

namespace Pending {

namespace {

struct PendingState {
	bool consoleAttached = false;
};

PendingState g_pending;

} // End of anonymous namespace

void reset() {
	g_pending = PendingState();
}


void consoleAttach(SagaEngine *) {
	g_pending.consoleAttached = true;
}

bool consoleIsAttached(SagaEngine *) {
	return g_pending.consoleAttached;
}

void consoleOnFrame(SagaEngine *) {
	g_pending.consoleAttached = false;
}

void consolePrint(SagaEngine *, const char *) {}
void consolePrintMnemonic(SagaEngine *, const char *) {}


} // End of namespace Pending

} // End of namespace Saga
