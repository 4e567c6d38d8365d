// The engine base: the services it hands out and takes back, the shared graphics
// set-up, the autosave test and the error decoration.
#include "base/engine.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/savefile.h"
#include "common/timer.h"
#include "sound/mixer.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Common::ConfigManager;
using TestSupport::RecordingSystem;
using TestSupport::recordingSystem;

// The smallest concrete engine: init() and run() do nothing, so what the tests observe comes from
// the base class constructor, destructor and helpers.
class TestEngine : public Engine {
public:
	explicit TestEngine(OSystem *system) : Engine(system) {}
	int init(GameDetector &) override { return 0; }
	int run() override { return 0; }
	// The prefix is how the fatal-message tests tell a rewritten message from a plain one. The
	// output buffer must hold 1024 bytes, the limit given to snprintf.
	void formatErrorMessage(const char *in, char *out) override { snprintf(out, 1024, "(room 3) %s", in); }
	Common::SaveFileManager *saveFileMan() const { return _saveFileMan; }
};

// Transient keys and game domains made by one test go away after it.
class EngineTest : public testing::Test {
protected:
	void SetUp() override { _rec = &recordingSystem(); }
	// The configuration manager is shared by the whole program, so a setting left behind would
	// reach later tests. A key can be recorded several times, as AutosaveDue does with its period,
	// hence the hasKey check before each removal.
	void TearDown() override {
		ConfigManager &cm = ConfigManager::instance();
		for (const char *key : _transientKeys)
			if (cm.hasKey(key, ConfigManager::kTransientDomain))
				cm.removeKey(key, ConfigManager::kTransientDomain);
		for (const char *key : _globalKeys)
			if (cm.hasKey(key, ConfigManager::kApplicationDomain))
				cm.removeKey(key, ConfigManager::kApplicationDomain);
		for (const std::string &domain : _domains)
			cm.removeGameDomain(domain.c_str());
	}
	// Only the key's pointer is kept for TearDown, so pass a string literal or something else that
	// outlives the test body.
	void setTransient(const char *key, const std::string &value) {
		ConfigManager::instance().set(key, value.c_str(), ConfigManager::kTransientDomain);
		_transientKeys.push_back(key);
	}
	void setGlobal(const char *key, const char *value) {
		ConfigManager::instance().set(key, value, ConfigManager::kApplicationDomain);
		_globalKeys.push_back(key);
	}
	// A domain is recorded once however many keys it gets, so that TearDown removes it once.
	void setGame(const std::string &domain, const char *key, const char *value) {
		ConfigManager::instance().set(key, value, domain.c_str());
		if (std::find(_domains.begin(), _domains.end(), domain) == _domains.end())
			_domains.push_back(domain);
	}

	RecordingSystem *_rec;
	std::vector<const char *> _transientKeys;
	std::vector<const char *> _globalKeys;
	std::vector<std::string> _domains;
};

TEST_F(EngineTest, HandsOutTheServicesAndTakesThemBack) {
	TestSupport::TempDir dir;
	dir.writeFile("only-here.dat", "data");
	setTransient("path", dir.path() + "/");
	setTransient("autosave_period", "300");
	// Made before the engine, which is expected to pick up this very timer, and declared outside
	// the block so that it outlives the engine.
	Common::Timer timer(_rec);
	{
		// The block ends the engine's life early, so that the checks after it can see what the
		// destructor gives back.
		TestEngine engine(_rec);
		EXPECT_EQ(g_engine, &engine);
		EXPECT_EQ(engine._system, _rec);
		EXPECT_EQ(engine._timer, &timer);
		ASSERT_NE(engine._mixer, nullptr);
		EXPECT_NE(_rec->soundProc, nullptr);
		EXPECT_NE(engine.saveFileMan(), nullptr);
		EXPECT_STREQ(engine.getGameDataPath(), (dir.path() + "/").c_str());
		Common::File file;
		// The bare name is found through the data path for as long as the engine lives. The same
		// open after the block must fail.
		EXPECT_TRUE(file.open("only-here.dat"));
	}
	EXPECT_EQ(g_engine, nullptr);
	EXPECT_EQ(_rec->soundProc, nullptr);
	EXPECT_NE(std::find(_rec->log.begin(), _rec->log.end(), "clearSoundCallback"), _rec->log.end());
	Common::File file;
	EXPECT_FALSE(file.open("only-here.dat"));
}

TEST_F(EngineTest, EmptyPathGivesEmptyText) {
	setTransient("path", "");
	TestEngine engine(_rec);
	EXPECT_STREQ(engine.getGameDataPath(), "");
}

TEST_F(EngineTest, AutosaveDue) {
	// The period is in seconds, the two times in milliseconds. With 300, exactly 300,000 ms is not
	// yet due but 300,001 is; a period of 0 turns autosaving off.
	struct Case {
		const char *period;
		uint32 now;
		uint32 lastSave;
		bool due;
	} cases[] = {
		{"0", 10000000, 0, false},
		{"300", 300000, 0, false},
		{"300", 300001, 0, true},
		{"300", 1000, 0, false},
		{"10", 5000, 0xFFFFF000u, false}, // the clock wrapped: 9,096 ms passed
		{"1", 5000, 0xFFFFF000u, true},
	};
	for (const Case &c : cases) {
		setTransient("autosave_period", c.period);
		TestEngine engine(_rec);
		_rec->millis = c.now;
		// The cast turns 0xFFFFF000 into -4096, and 5000 - (-4096) still gives the 9,096 ms that
		// passed: under 10 seconds, over 1.
		EXPECT_EQ(engine.isAutosaveDue((int)c.lastSave), c.due)
		    << "period " << c.period << ", now " << c.now << ", last " << c.lastSave;
	}
}

TEST_F(EngineTest, CommonGraphicsSetUp) {
	struct Case {
		const char *what;
		uint32 features;
		const char *gameMode;   // null: none in the game's domain
		const char *globalMode; // null: none in the application domain
		const char *gameAspect;
		const char *globalFullscreen;
		std::vector<std::string> calls;
	} cases[] = {
		{"unscaled game, global mode", kGameFeature1xDefault, nullptr, "2x", nullptr, nullptr, {"setGraphicsMode 1"}},
		{"unscaled game asking for normal", kGameFeature1xDefault, "Normal", "2x", nullptr, nullptr,
		 {"setGraphicsMode 1"}},
		{"unscaled game with its own mode", kGameFeature1xDefault, "2x", nullptr, nullptr, nullptr,
		 {"setGraphicsMode 2"}},
		{"plain game, global mode", 0, nullptr, "2x", nullptr, nullptr, {"setGraphicsMode 2"}},
		{"plain game, no mode anywhere", 0, nullptr, nullptr, nullptr, nullptr, {}},
		{"game's aspect ratio", 0, nullptr, nullptr, "true", nullptr, {"setFeatureState 1 1"}},
		{"global full screen only", 0, nullptr, nullptr, nullptr, "true", {}},
	};
	int n = 0;
	for (const Case &c : cases) {
		// Each row gets a domain of its own, "graphics0", "graphics1" and so on, so game settings
		// of one row cannot affect the next.
		std::string target = "graphics" + std::to_string(n++);
		if (c.gameMode)
			setGame(target, "gfx_mode", c.gameMode);
		if (c.gameAspect)
			setGame(target, "aspect_ratio", c.gameAspect);
		// The application domain is shared by the rows, so a row without a global mode must remove
		// the one an earlier row set.
		if (c.globalMode)
			setGlobal("gfx_mode", c.globalMode);
		else if (ConfigManager::instance().hasKey("gfx_mode", ConfigManager::kApplicationDomain))
			ConfigManager::instance().removeKey("gfx_mode", ConfigManager::kApplicationDomain);
		if (c.globalFullscreen)
			setGlobal("fullscreen", c.globalFullscreen);
		// A row without game settings has not created its domain yet. An unrelated key brings it
		// into being before it is made active.
		if (!ConfigManager::instance().hasGameDomain(target.c_str()))
			setGame(target, "description", "x");
		ConfigManager::instance().setActiveDomain(target.c_str());

		GameDetector detector;
		detector._targetName = target.c_str();
		detector._game.features = c.features;
		TestEngine engine(_rec);
		// Drops whatever was logged while the engine was built, since the whole log is compared
		// with the expected calls.
		_rec->log.clear();
		engine.initCommonGraphics(detector);
		EXPECT_EQ(_rec->log, c.calls) << c.what;
	}
}

// error() ends the process, so the block runs in a child. The arguments are filled in first, then
// the engine adds its prefix, and the closing "!" comes last.
TEST_F(EngineTest, EngineRewritesFatalMessages) {
	EXPECT_EXIT(
	    {
		    TestEngine engine(_rec);
		    error("script %d failed", 12);
	    },
	    testing::ExitedWithCode(1), "^\\(room 3\\) script 12 failed!\n$");
}

// The inner braces destroy the engine before error() is called, so the message must come out
// without the room prefix.
TEST_F(EngineTest, NoRewritingOnceTheEngineIsGone) {
	EXPECT_EXIT(
	    {
		    { TestEngine engine(_rec); }
		    error("plain %s", "text");
	    },
	    testing::ExitedWithCode(1), "^plain text!\n$");
}

} // End of anonymous namespace
