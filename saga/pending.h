// Calls into the Saga components that are not built yet: each does the least the game
// needs of it (no script thread runs, nobody speaks, no sound plays, nothing is drawn),
// and goes away once its component exists.
#ifndef SAGA_PENDING_H
#define SAGA_PENDING_H

#include "common/rect.h"
#include "common/types.h"

#include <cstddef>

namespace Saga {

class SagaEngine;
struct ActorData;
struct Location;
struct SpriteList;
struct StringList;

namespace Pending {

// Forgets what the stand-ins keep; a new engine starts clean.
void reset();


// Console.
void consoleAttach(SagaEngine *vm);
bool consoleIsAttached(SagaEngine *vm);
void consoleOnFrame(SagaEngine *vm);
void consolePrint(SagaEngine *vm, const char *text);
void consolePrintMnemonic(SagaEngine *vm, const char *mnemonic);


} // End of namespace Pending

} // End of namespace Saga

#endif
