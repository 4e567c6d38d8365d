// The Saga fuzz targets' engine: a built game written to the scratch folder, the engine
// made over it on the benchmarks' platform, kept for the whole run or made for each input.
#ifndef FUZZ_SAGA_FUZZ_ENGINE_H
#define FUZZ_SAGA_FUZZ_ENGINE_H

#include "base/gameDetector.h"
#include "bench/bench_system.h"
#include "common/config-manager.h"
#include "fuzz_support.h"
#include "saga/saga.h"
#include "support/saga/saga_builder.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace FuzzSupport {

// folder: a name of its own in the scratch folder for each game a target builds.
inline std::string writeSagaGame(const SagaData::GameBuilder &game, const std::string &folder) {
	const std::string dir = scratchDir() + "/" + folder;
	mkdir(dir.c_str(), 0777);
	game.writeTo(dir);
	return dir;
}

// Searches only dir for the game: with the folders of an engine made before among the
// default ones, detection finds that one's game.
inline Saga::SagaEngine *makeSagaEngineIn(const std::string &dir) {
	resetDefaultDirectories();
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

inline Saga::SagaEngine *makeSagaEngine(const SagaData::GameBuilder &game, const std::string &folder) {
	return makeSagaEngineIn(writeSagaGame(game, folder));
}

// For a target whose inputs change more of the engine than a reset could list (the scripts
// an input runs reach nearly all of it): the game written once, and an engine made for each
// input over it, at the same clock, and set up by the target. The input deletes it too, so
// that what it left behind ends in its own run, not in the next one's.
class SagaFuzzGame {
public:
	SagaFuzzGame(const SagaData::GameBuilder &game, const std::string &folder, void (*setUp)(Saga::SagaEngine *))
	    : _dir(writeSagaGame(game, folder)), _setUp(setUp) {}

	std::unique_ptr<Saga::SagaEngine> engine() const {
		Bench::benchSystem().setMillis(0);
		std::unique_ptr<Saga::SagaEngine> vm(makeSagaEngineIn(_dir));
		_setUp(vm.get());
		return vm;
	}

private:
	std::string _dir;
	void (*_setUp)(Saga::SagaEngine *);
};

} // End of namespace FuzzSupport

#endif
