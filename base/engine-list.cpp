// The engines built into this program, in load order: the one place an engine is added.
// An engine's block is compiled only when its library is part of the program.
#include "base/plugins.h"

#ifdef PELLMAR_ENGINE_SCUMM
#include "scumm/scumm.h"
#endif
#ifdef PELLMAR_ENGINE_SKY
#include "sky/sky.h"
#endif
#ifdef PELLMAR_ENGINE_SWORD1
#include "sword1/sword1.h"
#endif
#ifdef PELLMAR_ENGINE_SWORD2
#include "sword2/sword2.h"
#endif
#ifdef PELLMAR_ENGINE_SIMON
#include "simon/simon.h"
#endif
#ifdef PELLMAR_ENGINE_QUEEN
#include "queen/queen.h"
#endif
#ifdef PELLMAR_ENGINE_SAGA
#include "saga/saga.h"
#endif
#ifdef PELLMAR_ENGINE_KYRA
#include "kyra/kyra.h"
#endif
#ifdef PELLMAR_ENGINE_GOB
#include "gob/gob.h"
#endif

namespace {

const PluginManager::RegisterFunc kEngineRegistrations[] = {
#ifdef PELLMAR_ENGINE_SCUMM
	Engine_SCUMM_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_SKY
	Engine_SKY_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_SWORD1
	Engine_SWORD1_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_SWORD2
	Engine_SWORD2_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_SIMON
	Engine_SIMON_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_QUEEN
	Engine_QUEEN_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_SAGA
	Engine_SAGA_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_KYRA
	Engine_KYRA_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_GOB
	Engine_GOB_registerPlugin,
#endif
	nullptr
};

} // End of anonymous namespace

void PluginManager::loadPlugins() {
	loadPlugins(kEngineRegistrations);
}
