// The Kyrandia engine for the fuzz targets: a built floppy game in the scratch folder on
// the bench platform, started into room 5 once and kept for every input.
#ifndef FUZZ_KYRA_FUZZ_H
#define FUZZ_KYRA_FUZZ_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "fuzz_support.h"
#include "kyra/kyra.h"
#include "support/kyra/kyra_builder.h"

#include "../bench/bench_system.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace KyraFuzz {

inline Kyra::KyraEngine *engine() {
	static Kyra::KyraEngine *vm = nullptr;
	if (vm)
		return vm;
	Bench::benchSystem();
	const std::string dir = FuzzSupport::scratchDir() + "/kyra";
	mkdir(dir.c_str(), 0755);
	if (!KyraTest::writeEditionFolder(dir, KyraTest::floppyEdition()))
		abort();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("path", (dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	static GameDetector detector;
	static const std::string md5 = KyraTest::md5OfFile(dir + "/GEMCUT.EMC");
	static const Kyra::KyraGameDescription table[] = {{"kyra1", "fuzz", 0, 0x11, md5.c_str(), "GEMCUT.EMC"},
	                                                  {nullptr, nullptr, 0, 0, nullptr, nullptr}};
	vm = new Kyra::KyraEngine(&detector, OSystem::instance(), table);
	if (!FuzzSupport::guarded([] {
		    vm->init(detector);
		    vm->res_loadResources(0);
		    vm->loadFonts();
		    vm->startup();
	    }))
		abort();
	return vm;
}

} // End of namespace KyraFuzz

#endif
