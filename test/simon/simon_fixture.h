// The Simon engine in a test: a game detector whose defaults land in a scratch home,
// a built game folder, the engine on a chosen row of the game table, the ticking platform.
#ifndef TEST_SIMON_SIMON_FIXTURE_H
#define TEST_SIMON_SIMON_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/timer.h"
#include "simon/simon.h"
#include "simon/sound.h"
#include "support/simon/simon_data.h"
#include "support/temp_dir.h"
#include "support/ticking_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace SimonTest {

using SimonData::ZoneGame;

// Rows of the game table.
enum Row {
	kRowAcornCd = 1,
	kRowAmigaFloppy = 2,
	kRowAmigaCd32 = 6,
	kRowDosDemo = 8,
	kRowDosFloppy = 9,
	kRowDosCd = 15,
	kRowFrenchDosCd = 16,
	kRowWindowsCd = 21,
	kRowSimon2Floppy = 23,
	kRowSimon2Talkie = 27,
	kRowSimon2Hebrew = 31,
	kRowSimon2Windows = 34,
	kRowFeeble = 38
};

inline SimonData::Edition editionOf(int row) {
	switch (row) {
	case kRowAcornCd:
		return SimonData::kSimon1Acorn;
	case kRowAmigaFloppy:
		return SimonData::kSimon1Amiga;
	case kRowDosDemo:
		return SimonData::kSimon1Demo;
	case kRowDosFloppy:
		return SimonData::kSimon1DosFloppy;
	case kRowWindowsCd:
		return SimonData::kSimon1WinCd;
	case kRowSimon2Floppy:
		return SimonData::kSimon2Floppy;
	case kRowSimon2Talkie:
	case kRowSimon2Hebrew:
	case kRowSimon2Windows:
		return SimonData::kSimon2Talkie;
	case kRowFeeble:
		return SimonData::kFeeble;
	default:
		return SimonData::kSimon1DosCd;
	}
}

inline ZoneGame zoneGameOfRow(int row) {
	const SimonData::Edition e = editionOf(row);
	if (e == SimonData::kFeeble)
		return SimonData::kZoneFeeble;
	return (e == SimonData::kSimon2Floppy || e == SimonData::kSimon2Talkie) ? SimonData::kZoneSimon2 : SimonData::kZoneSimon1;
}

// One animation zone of a built game: its script file, and its images as definitions or
// as bytes made elsewhere (a charset).
struct ZoneDef {
	SimonData::ZoneScriptFile script;
	std::vector<SimonData::ImageDef> images;
	std::string imageBytes;
	std::string sound;
};

// The files of row's small game (or of script) with these zones: loose VGA files in the
// editions without an archive, archive entries in the others.
inline std::map<std::string, std::string> zonedGameFiles(int row, std::map<int, ZoneDef> zones,
                                                        const SimonData::GameScript *script = nullptr) {
	using namespace SimonData;
	const Edition e = editionOf(row);
	std::map<std::string, std::string> files = script ? miniGame(e, *script) : miniGame(e);
	const bool loose = e == kSimon1DosFloppy || e == kFeeble;
	const ZoneGame g = zoneGameOfRow(row);
	Archive archive;
	if (!loose) {
		const int simon = g == kZoneSimon2 ? 2 : 1;
		archive.set(textEntry(simon, 1), textFile(miniTexts()));
		archive.set(tablesEntry(simon, 1), subroutineBlock(miniTables(e)));
		if (simon == 2)
			archive.set(simon2EffectsEntry(1), soundArchive({voc8(tone8(200), 11025)}));
	}
	for (auto &z : zones) {
		z.second.script.game = g;
		const std::string scriptFile = z.second.script.build();
		const std::string images = z.second.imageBytes.empty() ? imageFile(g, z.second.images) : z.second.imageBytes;
		if (loose) {
			files[vgaFileName(z.first * 2, 1)] = scriptFile;
			files[vgaFileName(z.first * 2 + 1, 2)] = images;
			if (!z.second.sound.empty())
				files[vgaFileName(z.first * 2, 3)] = z.second.sound;
		} else {
			archive.set(z.first * 2, scriptFile);
			archive.set(z.first * 2 + 1, images);
		}
	}
	if (!loose)
		files[g == kZoneSimon2 ? "SIMON2.GME" : "SIMON.GME"] = archive.build();
	return files;
}

class EngineFixture : public testing::Test {
protected:
	void SetUp() override {
		// The process's platform, which the engine's mixer plays through.
		_platform = &TestSupport::recordingSystem();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
		_timer.reset(new Common::Timer(&_system));
		_data.reset(new TestSupport::TempDir());
		set("music_driver", "null");
	}
	void TearDown() override {
		_engine.reset();
		_timer.reset();
		_detector.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : _keys)
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		setenv("HOME", _oldHome.c_str(), 1);
		Common::File::resetDefaultDirectories();
	}
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
		_keys.push_back(key);
	}
	void writeGame(const std::map<std::string, std::string> &files) { SimonData::writeFiles(_data->path(), files); }
	// The engine on row, set up; nothing loaded yet.
	Simon::SimonEngine *makeEngine(int row) {
		set("path", _data->path() + "/");
		_engine.reset(new Simon::SimonEngine(_detector.get(), &_system));
		_engine->setGame(&Simon::gameTables().games[row]);
		EXPECT_EQ(_engine->init(*_detector), 0);
		return _engine.get();
	}
	// The engine with its heaps, sound and the game script of the folder loaded, as run()
	// has them before the archive opens.
	Simon::SimonEngine *loadEngine(int row) {
		Simon::SimonEngine *vm = makeEngine(row);
		prepare(vm);
		vm->loadGameScriptFile(vm->fileNames()->gamepc_filename);
		return vm;
	}
	void prepare(Simon::SimonEngine *vm) {
		vm->allocScreenBuffers();
		vm->makeItemHeap();
		vm->makeTablesHeap();
		vm->allocVgaMemory();
		vm->_sound = new Simon::Sound(vm, vm->fileNames(), vm->_mixer);
	}
	// loadEngine on the small game of row's edition, with the archive open.
	Simon::SimonEngine *miniEngine(int row) {
		writeGame(SimonData::miniGame(editionOf(row)));
		Simon::SimonEngine *vm = loadEngine(row);
		vm->openGameArchive();
		return vm;
	}

	// Runs the game from the clock's start until it reaches end, when the platform quits;
	// each action runs at the first timer tick at or after its time, after eachTick.
	// Returns how many actions ran.
	size_t runGame(Simon::SimonEngine *vm, uint32 end, std::vector<std::pair<uint32, std::function<void()>>> actions = {},
	               const std::function<void()> &eachTick = nullptr) {
		_system.millis = 0;
		size_t next = 0;
		bool quit = false;
		_system.afterTick = [&]() {
			if (eachTick)
				eachTick();
			while (next < actions.size() && _system.millis >= actions[next].first)
				actions[next++].second();
			if (!quit && _system.millis >= end) {
				OSystem::Event e;
				e.type = OSystem::kEventQuit;
				_system.pushEvent(e);
				quit = true;
			}
		};
		EXPECT_EQ(0, vm->run());
		_system.afterTick = nullptr;
		return next;
	}

	TestSupport::TickingSystem _system;
	TestSupport::RecordingSystem *_platform = nullptr;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::unique_ptr<TestSupport::TempDir> _data;
	std::string _oldHome;
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Common::Timer> _timer;
	std::unique_ptr<Simon::SimonEngine> _engine;
	std::vector<const char *> _keys;
};

} // End of namespace SimonTest

#endif
