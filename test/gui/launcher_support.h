// Shared pieces of the launcher and dialog tests: dialogs driven by a script of idle
// ticks, events fed to the recording platform, a configuration in a temporary folder
// and a test engine whose detector recognises marker files.
#ifndef TEST_GUI_LAUNCHER_SUPPORT_H
#define TEST_GUI_LAUNCHER_SUPPORT_H

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/util.h"
#include "common/system.h"
#include "gui/newgui.h"
#include "gui/widget.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace LauncherTest {

// A dialog class D whose idle ticks run a test's script first; it gives up and closes
// after 3000 ticks so that a broken test cannot hang.
template<class D>
class Scripted : public D {
public:
	template<typename... Args>
	explicit Scripted(Args &&...args) : D(std::forward<Args>(args)...) {}

	std::function<void(int tick)> onTick;
	int ticks = 0;

	void handleIdleTick() override {
		const int tick = ticks++;
		if (tick >= 3000) {
			D::close();
			return;
		}
		if (onTick)
			onTick(tick);
		if (D::isVisible())
			D::handleIdleTick();
	}
};

inline OSystem::Event mouseEvent(int type, int x, int y) {
	OSystem::Event e;
	e.type = type;
	e.kbd.keycode = 0;
	e.kbd.ascii = 0;
	e.kbd.flags = 0;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

// A press and a release at an overlay position.
inline void click(TestSupport::RecordingSystem &sys, int x, int y) {
	sys.pushEvent(mouseEvent(OSystem::kEventMouseMove, x, y));
	sys.pushEvent(mouseEvent(OSystem::kEventLButtonDown, x, y));
	sys.pushEvent(mouseEvent(OSystem::kEventLButtonUp, x, y));
}

// A widget's centre on the overlay.
inline void clickWidget(TestSupport::RecordingSystem &sys, const GUI::Widget *w) {
	click(sys, w->getAbsX() + w->_w / 2, w->getAbsY() + w->_h / 2);
}

inline void typeText(TestSupport::RecordingSystem &sys, const std::string &text) {
	for (char c : text)
		sys.pushKey((byte)c, (byte)c);
}

// The recording platform at 320x240, a fresh configuration file in a temporary working
// folder that is also HOME, and the configuration defaults registered.
class ConfigFixture : public testing::Test {
protected:
	TestSupport::RecordingSystem *sys = nullptr;
	TestSupport::TempDir dir;

	void SetUp() override {
		sys = &TestSupport::recordingSystem();
		sys->initSize(320, 240, 1);
		sys->log.clear();
		char cwd[PATH_MAX];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		_savedCwd = cwd;
		const char *home = getenv("HOME");
		_savedHome = home ? home : "";
		_hadHome = home != nullptr;
		ASSERT_EQ(chdir(dir.path().c_str()), 0);
		setenv("HOME", dir.path().c_str(), 1);
		loadConfig("[pellmar]\n");
		// Registers the defaults (and makes $HOME/.pellmar).
		GameDetector detector;
	}
	void TearDown() override {
		PluginManager::instance().unloadAllPlugins();
		EXPECT_EQ(chdir(_savedCwd.c_str()), 0);
		if (_hadHome)
			setenv("HOME", _savedHome.c_str(), 1);
		else
			unsetenv("HOME");
	}

	void loadConfig(const std::string &ini) {
		dir.writeFile("pellmar.ini", ini);
		Common::ConfigManager::instance().loadConfigFile(dir.file("pellmar.ini").c_str());
	}
	std::string configText() const { return dir.readFile("pellmar.ini"); }

	Common::ConfigManager &cm() const { return Common::ConfigManager::instance(); }
	std::string get(const char *key, const char *domain) const {
		return Common::ConfigManager::instance().get(key, domain).c_str();
	}
	bool has(const char *key, const char *domain) const {
		return Common::ConfigManager::instance().hasKey(key, domain);
	}

private:
	std::string _savedCwd;
	std::string _savedHome;
	bool _hadHome = false;
};

// The test engine: "Test Quest" (testquest) is found in a folder holding "quest.dat",
// "Test Saga" (testsaga) in one holding "saga.dat"; a file "german.txt" makes the quest
// German and "amiga.txt" makes it an Amiga game.
inline DetectedGameList detectTestGames(const FSList &files) {
	static const GameSettings quest = {"testquest", "Test Quest", 0};
	static const GameSettings saga = {"testsaga", "Test Saga", 0};
	bool hasQuest = false, hasSaga = false;
	int language = -1, platform = -1;
	for (int i = 0; i < files.size(); i++) {
		const Common::String name = files[i].displayName();
		if (name == "quest.dat")
			hasQuest = true;
		else if (name == "saga.dat")
			hasSaga = true;
		else if (name == "german.txt")
			language = Common::kLanguageGerman;
		else if (name == "amiga.txt")
			platform = Common::kPlatformAmiga;
	}
	DetectedGameList found;
	if (hasQuest)
		found.push_back(DetectedGame(quest, language, platform));
	if (hasSaga)
		found.push_back(DetectedGame(saga));
	return found;
}

inline void registerTestEngineDescriptor() {
	static const GameSettings rows[] = {{"testquest", "Test Quest", 0}, {"testsaga", "Test Saga", 0}};
	GameList games;
	for (const GameSettings &row : rows)
		games.push_back(row);
	providePluginDescriptor(new PluginDescriptor("Test Engine", games, nullptr, detectTestGames));
}

inline void registerTestEngine() {
	static const PluginManager::RegisterFunc registrations[] = {registerTestEngineDescriptor, nullptr};
	PluginManager::instance().loadPlugins(registrations);
}

} // End of namespace LauncherTest

#endif
