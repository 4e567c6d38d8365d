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
#include <memory>
#include <string>

namespace SimonTest {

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
