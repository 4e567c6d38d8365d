// The Broken Sword 2 fuzz targets' engine: an engine over a game folder in the scratch
// folder, on a platform of memory and a virtual clock.
#ifndef FUZZ_SWORD2_FUZZ_H
#define FUZZ_SWORD2_FUZZ_H

#include "base/gameDetector.h"
#include "bench/bench_system.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "fuzz_support.h"
#include "support/sword2/builder.h"
#include "sword2/sword2.h"

#include <cstdlib>
#include <memory>

namespace Sword2Fuzz {

// The detector and the engine, made once the platform and the folder are set.
struct EngineHolder {
	std::unique_ptr<GameDetector> detector;
	std::unique_ptr<Sword2::Sword2Engine> engine;

	// A demo engine, so that a missing cluster is fatal instead of a prompt.
	Sword2::Sword2Engine *make() {
		engine.reset();
		if (!detector) {
			Bench::benchSystem();
			// The detector makes its default save folder below HOME.
			setenv("HOME", FuzzSupport::scratchDir().c_str(), 1);
			detector.reset(new GameDetector());
			detector->_game.gameid = "sword2demo";
			detector->_game.features = Sword2::kFeatureDemo;
			Common::ConfigManager::instance().set("path", FuzzSupport::scratchDir().c_str(),
			                                      Common::ConfigManager::kTransientDomain);
		}
		// The new engine over the default folders it would find alone.
		FuzzSupport::resetDefaultDirectories();
		engine.reset(new Sword2::Sword2Engine(detector.get(), OSystem::instance()));
		// A fatal error would open the debugger's console and wait for a person there.
		Common::setErrorFormatter(nullptr);
		return engine.get();
	}

	// The engine kept from input to input, made and started over the game already in the
	// scratch folder when there is none; null when it does not start.
	Sword2::Sword2Engine *kept() {
		if (!engine) {
			Sword2::Sword2Engine *vm = make();
			if (!FuzzSupport::guarded([&] { vm->init(*detector); }))
				engine.reset();
		}
		return engine.get();
	}

	// The game written into the scratch folder and an engine started over it; null when the
	// engine does not start.
	Sword2::Sword2Engine *start(const Sword2Data::Game &game) {
		game.write(FuzzSupport::scratchDir());
		make();
		if (engine->init(*detector) != 0)
			return nullptr;
		return engine.get();
	}
};

} // End of namespace Sword2Fuzz

#endif
