// The Sword1 engine whole on the recording platform: a built game folder, the engine made and
// started as the program would, frames counted and quit after some.
#ifndef TEST_SWORD1_ENGINE_FIXTURE_H
#define TEST_SWORD1_ENGINE_FIXTURE_H

#include "world.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/timer.h"
#include "sword1/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Sword1Test {

using Sword1Data::FolderKind;
using Sword1Data::GameFolder;

// Counts presented frames and can quit after some.
class FrameSystem : public TestSupport::RecordingSystem {
public:
	void updateScreen() override {
		RecordingSystem::updateScreen();
		if (onFrame)
			onFrame(updateCount);
		if (quitAfter && updateCount == quitAfter) {
			OSystem::Event quit;
			quit.type = kEventQuit;
			pushEvent(quit);
		}
	}
	// Input that arrives at a time of the clock: polls from then on see it.
	void pushAt(uint32 at, const Event &event) { timed.push_back({at, event}); }
	bool pollEvent(Event &event) override {
		while (!timed.empty() && timed.front().first <= millis) {
			pushEvent(timed.front().second);
			timed.pop_front();
		}
		return RecordingSystem::pollEvent(event);
	}
	void delayMillis(uint msecs) override {
		sleeps.push_back(msecs);
		RecordingSystem::delayMillis(msecs);
	}
	std::function<void(int)> onFrame;
	int quitAfter = 0;
	std::deque<std::pair<uint32, Event>> timed;
	std::vector<uint> sleeps; // each delayMillis asked for
};

class Sword1EngineTest : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		_home.reset(new TestSupport::TempDir());
		_oldHome = getenv("HOME") ? getenv("HOME") : "";
		setenv("HOME", _home->path().c_str(), 1);
		_detector.reset(new GameDetector());
		_timer.reset(new Common::Timer(&_system));
		_system.initSize(640, 480, 1);
		Sword1::messageBoxHook = [this](const char *text) { _boxes.push_back(text); };
	}
	void TearDown() override {
		_engine.reset();
		_timer.reset();
		_detector.reset();
		Sword1::messageBoxHook = nullptr;
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		for (const char *key : {"path", "boot_param", "music_volume", "subtitles", "language"})
			if (cm.hasKey(key, Common::ConfigManager::kTransientDomain))
				cm.removeKey(key, Common::ConfigManager::kTransientDomain);
		setenv("HOME", _oldHome.c_str(), 1);
		Common::File::resetDefaultDirectories();
	}
	void set(const char *key, const std::string &value) {
		Common::ConfigManager::instance().set(key, value.c_str(), Common::ConfigManager::kTransientDomain);
	}
	Sword1::SwordEngine *start(const GameFolder &game, FolderKind kind, bool asDemo = false, std::string dir = "") {
		if (dir.empty())
			dir = _data.path();
		game.write(dir, kind);
		return launch(dir, asDemo);
	}
	// A new engine on the game folder dir, the old one gone first (they share static state).
	Sword1::SwordEngine *launch(const std::string &dir, bool asDemo = false) {
		_engine.reset();
		set("path", dir + "/");
		_detector->_game.gameid = asDemo ? "sword1demo" : "sword1";
		_detector->_game.features = asDemo ? 0x40000001 : 0x40000000;
		_engine.reset(new Sword1::SwordEngine(_detector.get(), &_system));
		testing::internal::CaptureStderr();
		EXPECT_EQ(_engine->init(*_detector), 0);
		_initWarnings = testing::internal::GetCapturedStderr();
		return _engine.get();
	}
	int32_t var(int v) { return Sword1::Logic::_scriptVars[v]; }

	FrameSystem _system;
	TestSupport::TempDir _data;
	std::unique_ptr<TestSupport::TempDir> _home;
	std::string _oldHome;
	std::unique_ptr<GameDetector> _detector;
	std::unique_ptr<Common::Timer> _timer;
	std::unique_ptr<Sword1::SwordEngine> _engine;
	std::vector<std::string> _boxes;
	std::string _initWarnings;
};

} // End of namespace Sword1Test

#endif
