// The engines built into this program, in load order: the one place an engine is added.
#include "base/plugins.h"

#ifdef PELLMAR_ENGINE_SKY
#include "sky/sky.h"
#endif
#ifdef PELLMAR_ENGINE_QUEEN
#include "queen/queen.h"
#endif

namespace {

const PluginManager::RegisterFunc kEngineRegistrations[] = {
#ifdef PELLMAR_ENGINE_SKY
	Sky_registerPlugin,
#endif
#ifdef PELLMAR_ENGINE_QUEEN
	Queen_registerPlugin,
#endif
	nullptr
};

} // End of anonymous namespace

void PluginManager::loadPlugins() {
	loadPlugins(kEngineRegistrations);
}
