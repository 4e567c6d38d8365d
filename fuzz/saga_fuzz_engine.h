// The Saga fuzz targets' engine: a built game written to the scratch folder, the engine
// made over it on the benchmarks' platform, kept for the whole run.
#ifndef FUZZ_SAGA_FUZZ_ENGINE_H
#define FUZZ_SAGA_FUZZ_ENGINE_H

#include "base/gameDetector.h"
#include "bench/bench_system.h"
#include "common/config-manager.h"
#include "fuzz_support.h"
#include "saga/saga.h"
#include "support/saga/saga_builder.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace FuzzSupport {

// folder: a name of its own in the scratch folder for each game a target builds.
inline Saga::SagaEngine *makeSagaEngine(const SagaData::GameBuilder &game, const std::string &folder) {
	const std::string dir = scratchDir() + "/" + folder;
	mkdir(dir.c_str(), 0777);
	game.writeTo(dir);
	Bench::benchSystem();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	static GameDetector detector;
	Saga::SagaEngine *engine = new Saga::SagaEngine(&detector, OSystem::instance());
	if (engine->init(detector) != 0)
		abort();
	return engine;
}

} // End of namespace FuzzSupport

#endif
