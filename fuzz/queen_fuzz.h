// Shared by the Queen data-file targets: a small game (the engine tests' three-room world)
// in a scratch "queen.1c", with one entry replaced or added by the input, and the engine
// started on it over the bench platform.
#ifndef FUZZ_QUEEN_FUZZ_H
#define FUZZ_QUEEN_FUZZ_H

#include "fuzz_support.h"
#include "queen/queen.h"
#include "queen/queen_fixture.h"
#include "queen/resource.h"

#include "../bench/bench_system.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <new>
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

// The scratch folder made to hold only the data file of these entries: whatever an earlier
// input's game wrote beside it is gone.
inline void writeDataFile(const std::map<std::string, std::string> &files) {
	static FuzzSupport::ScratchFiles scratch;
	scratch.sync({{"queen.1c", QueenTest::makeDataFile("CEM10", 1, files)}});
}

// The platform and settings every engine of the run is made with, set once.
inline void setUp(OSystem *(*create)()) {
	static bool once = false;
	if (!once) {
		once = true;
		OSystem::setCreateFunc(create);
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", FuzzSupport::scratchDir().c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		// An engine started once on the small world: the settings' defaults it registers
		// are there before every input, not first made by whichever input starts first.
		writeDataFile(smallWorldEntries());
		GameDetector detector;
		std::unique_ptr<Queen::QueenEngine> engine(new Queen::QueenEngine(&detector, OSystem::instance()));
		Common::setErrorFormatter(nullptr);
		if (!FuzzSupport::guarded([&] { engine->init(detector); }))
			abort();
	}
}

// The game's settings as no input had changed them: the options panel writes them into the
// active game's domain, where the next engine would read them. Outside the coverage count,
// since dropping the domain runs through what the inputs before wrote.
inline void resetSettings() {
	FuzzSupport::UncountedScope uncounted;
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.removeGameDomain("queen");
	cm.setActiveDomain("queen");
}

// Writes the data file and starts the engine on it; f(engine) runs guarded. An error()
// on the way (the loader refusing the file) ends the input.
// create makes the platform the engine runs on (the bench platform unless a target needs
// one that answers the game).
template<class F>
void run(const std::map<std::string, std::string> &files, F f, OSystem *(*create)() = createSystem) {
	setUp(create);
	resetSettings();
	writeDataFile(files);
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

// One engine for the whole run, for a target whose input is an entry the game reads only
// when asked (a cut-scene, a conversation, a credits file): each input rewrites the data
// file and opens the engine's resource on it anew with the resource's own constructor,
// which reads the entry table again; the engine is not made again. f(engine) runs guarded
// and must leave the engine as it found it (the replay check shows what it leaves).
template<class F>
void runKept(const std::map<std::string, std::string> &files, F f) {
	static Queen::QueenEngine *engine = nullptr;
	setUp(createSystem);
	resetSettings();
	writeDataFile(files);
	if (!engine) {
		static GameDetector detector;
		FuzzSupport::resetDefaultDirectories();
		engine = new Queen::QueenEngine(&detector, OSystem::instance());
		Common::setErrorFormatter(nullptr);
		// The small world always starts: a failure is the harness's own fault.
		if (!FuzzSupport::guarded([&] { engine->init(detector); }))
			abort();
	} else {
		Queen::Resource *resource = engine->resource();
		resource->~Resource();
		if (!FuzzSupport::guarded([&] { new (resource) Queen::Resource(); }))
			abort();
	}
	FuzzSupport::guarded([&] { f(engine); });
}

} // End of namespace QueenFuzz

#endif
