// The engine on the real release in a test: a game detector whose defaults land in a scratch
// home folder, the data linked into a folder where saves may be written, and the engine.
#ifndef TEST_SKY_ENGINE_FIXTURE_H
#define TEST_SKY_ENGINE_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/timer.h"
#include "sky/control.h"
#include "sky/sky.h"
#include "support/temp_dir.h"

#include "sky_data.h"
#include "sky_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace SkyTest {

// A game detector whose defaults land in a scratch home folder.
class EngineFixture : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		_data = SkyTest::skyDataDir();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
		_timer.reset(new Common::Timer(&_system));
	}
	void TearDown() override {
		_engine.reset();
		_timer.reset();
		_detector.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : {"path", "save_slot", "savepath", "language", "subtitles", "music_driver", "native_mt32"})
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		setenv("HOME", _oldHome.c_str(), 1);
	}
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
	}
	// A folder of links to the three data files, where saves may be written.
	std::string linkData() {
		_linked.reset(new TestSupport::TempDir());
		for (const char *name : {"sky.dnr", "sky.dsk", "sky.cpt"})
			EXPECT_EQ(symlink((_data + name).c_str(), _linked->file(name).c_str()), 0);
		return _linked->path() + "/";
	}
	Sky::SkyEngine *start(const std::string &data) {
		set("path", data);
		_engine.reset(new Sky::SkyEngine(_detector.get(), &_system));
		EXPECT_EQ(_engine->init(*_detector), 0);
		_engine->control()->messageHook = [this](const char *message) { _messages.push_back(message); };
		// Escape cuts the intro short at its first wait: the game starts from its reset image.
		_system.pushKey(27, 27);
		return _engine.get();
	}

	std::string _data; // the game folder, empty without the data
	SkyTest::TickingSystem _system;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::unique_ptr<TestSupport::TempDir> _linked;
	std::string _oldHome;
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Common::Timer> _timer;
	std::unique_ptr<Sky::SkyEngine> _engine;
	std::vector<std::string> _messages; // what the control panel told the player
};

} // End of namespace SkyTest

#endif
