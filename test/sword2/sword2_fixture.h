// The engine over a built game in a test: a scratch home folder for the detector's
// defaults, the game written into a temporary folder, the ticking platform and the engine.
#ifndef TEST_SWORD2_SWORD2_FIXTURE_H
#define TEST_SWORD2_SWORD2_FIXTURE_H

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/timer.h"
#include "support/sword2/builder.h"
#include "support/sword2/game.h"
#include "support/temp_dir.h"
#include "sword2_system.h"
#include "sword2/sword2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Sword2Test {

class Sword2Fixture : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
		_timer.reset(new Common::Timer(&_system));
		_dir.reset(new TestSupport::TempDir());
	}
	void TearDown() override {
		_engine.reset();
		_timer.reset();
		_detector.reset();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : {"path", "save_slot", "boot_param", "savepath", "language", "subtitles", "gfx_details",
		                        "music_mute", "sfx_mute", "speech_mute", "reverse_stereo", "object_labels", "music_volume"})
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		setenv("HOME", _oldHome.c_str(), 1);
	}
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
	}
	// The options an earlier test stored (a muted music, say) would silence the game.
	void clearStoredOptions() {
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : {"music_volume", "speech_volume", "sfx_volume", "music_mute", "speech_mute", "sfx_mute",
		                        "gfx_details", "subtitles", "object_labels", "reverse_stereo"})
			for (const char *dom : {Common::ConfigManager::kTransientDomain.c_str(),
			                        Common::ConfigManager::kApplicationDomain.c_str(), "sword2"})
				if (cm.hasKey(key, dom))
					cm.removeKey(key, dom);
	}
	std::string dir() const { return _dir->path(); }
	// Writes the game and makes an engine over it, not yet initialised.
	Sword2::Sword2Engine *make(const Sword2Data::Game &game, bool demo = false) {
		game.write(_dir->path());
		set("path", _dir->path() + "/");
		_detector->_game.gameid = demo ? "sword2demo" : "sword2";
		_detector->_game.features = demo ? 0x40000001 : 0x40000000;
		_detector->_targetName = demo ? "sword2demo" : "sword2";
		_engine.reset(new Sword2::Sword2Engine(_detector.get(), &_system));
		// A fatal error would open the debugger's console, which waits for a person to
		// close it: in the tests the message goes straight out.
		Common::setErrorFormatter(nullptr);
		return _engine.get();
	}
	Sword2::Sword2Engine *start(const Sword2Data::Game &game, bool demo = false) {
		make(game, demo);
		EXPECT_EQ(_engine->init(*_detector), 0);
		return _engine.get();
	}
	// n passes of the main loop.
	void cycles(int n) {
		for (int i = 0; i < n; i++)
			_engine->runMainLoopPass();
	}

	Sword2System _system;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::unique_ptr<TestSupport::TempDir> _dir;
	std::string _oldHome;
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Common::Timer> _timer;
	std::unique_ptr<Sword2::Sword2Engine> _engine;
};

} // End of namespace Sword2Test

#endif
