// Shared pieces of the Kyrandia tests: a screen on the recording platform, and an engine
// over a built game folder with an edition table that knows the folder's digest.
#ifndef TEST_KYRA_KYRA_FIXTURE_H
#define TEST_KYRA_KYRA_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "kyra/kyra.h"
#include "kyra/screen.h"
#include "support/kyra/kyra_builder.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"
#include "support/ticking_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace KyraTest {

// A screen of its own (no engine) on the recording platform.
class ScreenFixture : public testing::Test {
protected:
	void SetUp() override {
		_system = &TestSupport::recordingSystem();
		_screen.reset(new Kyra::Screen(nullptr, _system));
	}
	uint8_t *page(int n) { return _screen->getPagePtr(n); }
	uint8_t &pixel(int n, int x, int y) { return page(n)[y * 320 + x]; }

	TestSupport::RecordingSystem *_system = nullptr;
	std::unique_ptr<Kyra::Screen> _screen;
};

// An engine over a game folder written by the builder.
class EngineFixture : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
	}
	void TearDown() override {
		_engine.reset();
		_detector.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : {"path", "music_driver", "native_mt32"})
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		Common::File::resetDefaultDirectories();
		setenv("HOME", _oldHome.c_str(), 1);
	}
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
	}
	// Writes the edition's folder and a table of one row that knows its digest.
	void writeGame(const EditionFolder &edition, const char *description = "Built Kyrandia") {
		ASSERT_TRUE(writeEditionFolder(_game.path(), edition));
		_md5 = md5OfFile(_game.file(edition.checkFile));
		_checkFile = edition.checkFile;
		_table[0] = {"kyra1", description, 0, edition.features, _md5.c_str(), _checkFile.c_str()};
		_table[1] = {nullptr, nullptr, 0, 0, nullptr, nullptr};
	}
	Kyra::KyraEngine *makeEngine(bool withInit = true) {
		set("path", _game.path() + "/");
		set("music_driver", "null");
		_engine.reset(new Kyra::KyraEngine(_detector.get(), &_system, _table));
		if (withInit) {
			EXPECT_EQ(_engine->init(*_detector), 0);
		}
		return _engine.get();
	}
	// A built game of that edition, its tables loaded and start-up run (room 5 entered).
	Kyra::KyraEngine *startGame(const EditionFolder &edition) {
		writeGame(edition);
		Kyra::KyraEngine *vm = makeEngine();
		vm->res_loadResources(0);
		vm->startup();
		return vm;
	}
	void key(int keycode, int flags = 0) { _system.pushKey(keycode, (uint16_t)keycode, (byte)flags); }

	TestSupport::TickingSystem _system;
	TestSupport::TempDir _game;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::string _oldHome;
	std::string _md5;
	std::string _checkFile;
	Kyra::KyraGameDescription _table[2] = {};
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Kyra::KyraEngine> _engine;
};

} // End of namespace KyraTest

#endif
