// Shared by the Queen data-file targets: a small game (the engine tests' three-room world)
// in a scratch "queen.1c", with one entry replaced or added by the input, and the engine
// started on it over the bench platform.
#ifndef FUZZ_QUEEN_FUZZ_H
#define FUZZ_QUEEN_FUZZ_H

#include "fuzz_support.h"
#include "queen/queen_fixture.h"

#include "../bench/bench_system.h"

#include <map>
#include <memory>
#include <string>

namespace QueenFuzz {

inline OSystem *createSystem() {
	return new Bench::BenchSystem();
}

// The small world's entries, built once.
inline const std::map<std::string, std::string> &smallWorldEntries() {
	static const std::map<std::string, std::string> e = QueenTest::smallWorldEntries(QueenTest::smallWorld(), "CEM10");
	return e;
}

// The small world's entries with name set to the input's bytes.
inline std::map<std::string, std::string> entries(const char *name, const uint8_t *data, size_t size) {
	std::map<std::string, std::string> e = smallWorldEntries();
	e[name] = std::string((const char *)data, size);
	return e;
}

// Writes the data file and starts the engine on it; f(engine) runs guarded. An error()
// on the way (the loader refusing the file) ends the input.
// create makes the platform the engine runs on (the bench platform unless a target needs
// one that answers the game).
template<class F>
void run(const std::map<std::string, std::string> &files, F f, OSystem *(*create)() = createSystem) {
	static bool once = false;
	if (!once) {
		once = true;
		OSystem::setCreateFunc(create);
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", FuzzSupport::scratchDir().c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	}
	// Only the data file: whatever an earlier input's game wrote beside it is gone.
	static FuzzSupport::ScratchFiles scratch;
	scratch.sync({{"queen.1c", QueenTest::makeDataFile("CEM10", 1, files)}});
	GameDetector detector;
	// A new engine for each input, over the default folders it would find alone.
	FuzzSupport::resetDefaultDirectories();
	std::unique_ptr<Queen::QueenEngine> engine(new Queen::QueenEngine(&detector, OSystem::instance()));
	// A fatal error would open the engine's debugger console: it goes out as it is.
	Common::setErrorFormatter(nullptr);
	FuzzSupport::guarded([&] {
		engine->init(detector);
		f(engine.get());
	});
}

} // End of namespace QueenFuzz

#endif
