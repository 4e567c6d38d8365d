// The Broken Sword 2 benchmarks' engine: a built game written to a scratch folder and an
// engine started over it on the benchmark platform; and the memory the process holds.
#ifndef BENCH_SWORD2_BENCH_ENGINE_H
#define BENCH_SWORD2_BENCH_ENGINE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "support/sword2/builder.h"
#include "sword2/sword2.h"

#include "bench_system.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Sword2Bench {

// Resident memory in KiB, from the kernel's view of this process.
inline long residentKiB() {
	FILE *f = fopen("/proc/self/status", "r");
	if (!f)
		return -1;
	char line[256];
	long kib = -1;
	while (fgets(line, sizeof(line), f))
		if (sscanf(line, "VmRSS: %ld kB", &kib) == 1)
			break;
	fclose(f);
	return kib;
}

struct BenchEngine {
	std::string dir;
	std::unique_ptr<GameDetector> detector;
	std::unique_ptr<Sword2::Sword2Engine> engine;

	// Writes the game and starts the engine over it; false when the folder cannot be made.
	bool start(const Sword2Data::Game &game) {
		char tmpl[] = "/tmp/pellmar-sword2-bench-XXXXXX";
		if (!mkdtemp(tmpl))
			return false;
		dir = tmpl;
		game.write(dir);
		Bench::benchSystem();
		setenv("HOME", dir.c_str(), 1);
		detector.reset(new GameDetector());
		Common::ConfigManager::instance().set("path", (dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
		engine.reset(new Sword2::Sword2Engine(detector.get(), OSystem::instance()));
		engine->init(*detector);
		return true;
	}
};

} // End of namespace Sword2Bench

#endif
