// Shared by the SCUMM benchmarks: a built game written to a scratch folder (which is also
// HOME, so no configuration of the machine's is read) and the engine started on it in
// room 1; the folder goes with the object.
#ifndef BENCH_SCUMM_BENCH_GAME_H
#define BENCH_SCUMM_BENCH_GAME_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "scumm/debugger.h"
#include "scumm/detection.h"
#include "scumm/scumm.h"
#include "support/scumm/game.h"

#include "bench_system.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ScummBench {

struct BenchGame {
	std::string dir;
	std::vector<std::string> names;
	GameDetector *detector = nullptr;
	Scumm::ScummEngine *engine = nullptr;

	BenchGame() {
		char pattern[] = "/tmp/pellmar-bench-XXXXXX";
		dir = mkdtemp(pattern);
		setenv("HOME", dir.c_str(), 1);
	}
	~BenchGame() {
		for (const std::string &n : names)
			unlink(n.c_str());
		rmdir((dir + "/.pellmar").c_str());
		rmdir(dir.c_str());
	}
	// Ends the engine, which takes its folder off the file search list: another game's
	// engine would otherwise find this one's files first.
	void stop() {
		delete engine;
		engine = nullptr;
		delete detector;
		detector = nullptr;
	}
	BenchGame(const BenchGame &) = delete;
	BenchGame &operator=(const BenchGame &) = delete;

	// Writes the files, starts the game as gameid with the settings given (and no music)
	// and enters room 1.
	void start(const ScummTestData::Files &files, const char *gameid,
	           std::initializer_list<std::pair<const char *, const char *>> settings = {}) {
		for (const auto &f : files) {
			names.push_back(dir + "/" + f.first);
			FILE *out = fopen(names.back().c_str(), "wb");
			fwrite(f.second.data(), 1, f.second.size(), out);
			fclose(out);
		}
		Bench::benchSystem();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		detector = new GameDetector();
		cm.set("path", (dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		for (const auto &s : settings)
			cm.set(s.first, s.second, Common::ConfigManager::kTransientDomain);
		detector->_targetName = gameid;
		detector->_game.gameid = gameid;
		engine = static_cast<Scumm::ScummEngine *>(Scumm::Engine_SCUMM_create(detector, OSystem::instance()));
		engine->init(*detector);
		// A fatal error ends the run: the console would wait for keys nobody presses.
		delete engine->_debugConsole;
		engine->_debugConsole = nullptr;
		engine->startScene(1);
	}
};

} // End of namespace ScummBench

#endif
