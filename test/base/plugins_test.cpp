// The plugin registry: loading, game look-up, detection and cutting the registry down.
#include "base/plugins.h"

#include "base/engine.h"
#include "base/gameDetector.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

using TestSupport::TempDir;

// Shared by the plugins and factories below and set back to zero before each test, so a test can
// compare them with absolute numbers.
int s_unloaded = 0;
int s_deleted = 0;
int s_created = 0;

// Reports its first game when the listing holds a plain file named marker.
DetectedGameList detectByMarker(const FSList &files, const GameSettings &game, const char *marker) {
	DetectedGameList found;
	for (const FilesystemNode &file : files) {
		// Case is ignored, so "BETA.DAT" counts as "beta.dat", while a folder of that name does
		// not. The break keeps a listing with both spellings from reporting the game twice.
		if (!file.isDirectory() && !strcasecmp(file.displayName().c_str(), marker)) {
			found.push_back(DetectedGame(game));
			break;
		}
	}
	return found;
}

// The id "shared" is also in the Beta table, which lets the look-up test show which plugin wins.
const GameSettings kAlphaGames[] = {
	{"alpha", "Alpha Adventure", 0},
	{"shared", "Shared Id (Alpha)", 0},
};

const GameSettings kBetaGames[] = {
	{"beta", "Beta Quest", kGameFeature1xDefault},
	{"shared", "Shared Id (Beta)", 0},
};

// The pointer carries no length, so count must not exceed the number of rows in the table.
GameList toList(const GameSettings *rows, int count) {
	GameList list;
	for (int i = 0; i < count; i++)
		list.push_back(rows[i]);
	return list;
}

DetectedGameList detectAlpha(const FSList &files) {
	return detectByMarker(files, kAlphaGames[0], "alpha.dat");
}

DetectedGameList detectBeta(const FSList &files) {
	return detectByMarker(files, kBetaGames[0], "beta.dat");
}

// The null result alone would not prove that the factory was reached, so the call is counted too.
Engine *createNothing(GameDetector *, OSystem *) {
	s_created++;
	return nullptr;
}

void Engine_ALPHA_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Alpha Engine", toList(kAlphaGames, 2), createNothing, detectAlpha));
}

void Engine_BETA_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Beta Engine", toList(kBetaGames, 2), createNothing, detectBeta));
}

// The null entry ends the list; loadPlugins() is given no count.
const PluginManager::RegisterFunc kTestEngines[] = {
	Engine_ALPHA_registerPlugin,
	Engine_BETA_registerPlugin,
	nullptr,
};

// A plugin that counts its unloading and deletion and may refuse to load.
class CountingPlugin : public Plugin {
public:
	// Keeps the pointer and not a copy of the text, so the name must outlive the plugin. The tests
	// pass literals.
	CountingPlugin(const char *name, bool loads) : _name(name), _loads(loads) {}
	// Counted apart from unloadPlugin(), so a plugin deleted without being unloaded, or the
	// reverse, shows up in the numbers.
	~CountingPlugin() override { s_deleted++; }
	bool loadPlugin() override { return _loads; }
	void unloadPlugin() override { s_unloaded++; }
	const char *getName() const override { return _name; }
	GameList getSupportedGames() const override { return GameList(); }
	DetectedGameList detectGames(const FSList &) const override { return DetectedGameList(); }
	Engine *createInstance(GameDetector *, OSystem *) const override { return nullptr; }

private:
	const char *_name;
	bool _loads;
};

// Names come out in registry order, so comparing the vectors checks the order and the absence of
// duplicates as well.
std::vector<std::string> pluginNames() {
	std::vector<std::string> names;
	for (const Plugin *p : PluginManager::instance().getPlugins())
		names.push_back(p->getName());
	return names;
}

class PluginTest : public testing::Test {
protected:
	void SetUp() override {
		s_unloaded = s_deleted = s_created = 0;
		PluginManager::instance().unloadAllPlugins();
	}
	void TearDown() override { PluginManager::instance().unloadAllPlugins(); }
};

TEST_F(PluginTest, LoadsEveryRegisteredEngineInOrder) {
	PluginManager::instance().loadPlugins(kTestEngines);
	EXPECT_EQ(pluginNames(), (std::vector<std::string>{"Alpha Engine", "Beta Engine"}));
	const Plugin *beta = PluginManager::instance().getPlugins()[1];
	GameList games = beta->getSupportedGames();
	ASSERT_EQ(games.size(), 2);
	EXPECT_STREQ(games[0].gameid, "beta");
	EXPECT_EQ(beta->getVersion(), 0);
}

TEST_F(PluginTest, FindGameIgnoresCaseAndTheEarlierPluginWins) {
	PluginManager::instance().loadPlugins(kTestEngines);
	const PluginList &plugins = PluginManager::instance().getPlugins();
	struct Case {
		const char *name;
		const char *description; // null: not found
		int plugin;
	} cases[] = {
		{"alpha", "Alpha Adventure", 0},
		{"ALPHA", "Alpha Adventure", 0},
		{"Beta", "Beta Quest", 1},
		{"shared", "Shared Id (Alpha)", 0},
		{"gamma", nullptr, -1},
		{"", nullptr, -1},
	};
	for (const Case &c : cases) {
		// An address that belongs to no plugin, used for comparison and never followed. If it is
		// still in place after a failed look-up, findGame() did not write to its output argument.
		const Plugin *sentinel = reinterpret_cast<const Plugin *>(&cases);
		const Plugin *found = sentinel;
		GameSettings game = GameDetector::findGame(c.name, &found);
		if (c.description) {
			ASSERT_NE(game.gameid, nullptr) << c.name;
			EXPECT_STREQ(game.description, c.description);
			EXPECT_EQ(found, plugins[c.plugin]) << c.name;
		} else {
			EXPECT_EQ(game.gameid, nullptr) << c.name;
			EXPECT_EQ(game.description, nullptr);
			EXPECT_EQ(game.features, 0u);
			EXPECT_EQ(found, sentinel) << "left alone for " << c.name;
		}
	}
	EXPECT_EQ(GameDetector::findGame("beta").features, (uint32)kGameFeature1xDefault);
}

TEST_F(PluginTest, DetectionConcatenatesThePluginsInOrder) {
	PluginManager::instance().loadPlugins(kTestEngines);
	TempDir dir;
	FilesystemNode folder(Common::String(dir.path().c_str()));

	// A file that neither plugin knows must give an empty list, which shows that a match depends
	// on the marker names.
	dir.writeFile("readme.txt", "x");
	EXPECT_TRUE(PluginManager::instance().detectGames(folder.listDir(AbstractFilesystemNode::kListAll)).isEmpty());

	// Beta's file is written first, yet Alpha must be reported first: the result follows the order
	// of the plugins, not of the files.
	dir.writeFile("BETA.DAT", "x");
	dir.writeFile("alpha.dat", "x");
	DetectedGameList found = PluginManager::instance().detectGames(folder.listDir(AbstractFilesystemNode::kListAll));
	ASSERT_EQ(found.size(), 2);
	EXPECT_STREQ(found[0].gameid, "alpha");
	EXPECT_STREQ(found[1].gameid, "beta");
	// The detectors build their result from the game settings alone, which carry no language or
	// platform, so both stay at -1.
	EXPECT_EQ(found[0].language, -1);
	EXPECT_EQ(found[0].platform, -1);
}

TEST_F(PluginTest, ReloadAfterAGameKeepsOneEntryPerEngine) {
	PluginManager &pm = PluginManager::instance();
	pm.loadPlugins(kTestEngines);
	const Plugin *beta = pm.getPlugins()[1];

	pm.unloadPluginsExcept(beta);
	EXPECT_EQ(pluginNames(), (std::vector<std::string>{"Beta Engine"}));

	// Beta is still loaded from before. The reload must put Alpha back in front of it without
	// adding a second Beta.
	pm.loadPlugins(kTestEngines);
	EXPECT_EQ(pluginNames(), (std::vector<std::string>{"Alpha Engine", "Beta Engine"}));
	// The kept object stays, so a detector that points at it is not left dangling.
	EXPECT_EQ(pm.getPlugins()[1], beta);

	TempDir dir;
	dir.writeFile("beta.dat", "x");
	FilesystemNode folder(Common::String(dir.path().c_str()));
	// A second Beta entry in the registry would report the same folder twice and give 2 here.
	EXPECT_EQ(pm.detectGames(folder.listDir(AbstractFilesystemNode::kListAll)).size(), 1);
}

TEST_F(PluginTest, UnloadingCallsUnloadAndDeletes) {
	PluginManager &pm = PluginManager::instance();
	// Loaded between the two others, so the removal has to work on both sides of the plugin that
	// stays.
	Plugin *keep = new CountingPlugin("keep", true);
	ASSERT_TRUE(pm.tryLoadPlugin(new CountingPlugin("one", true)));
	ASSERT_TRUE(pm.tryLoadPlugin(keep));
	ASSERT_TRUE(pm.tryLoadPlugin(new CountingPlugin("two", true)));
	pm.unloadPluginsExcept(keep);
	EXPECT_EQ(s_unloaded, 2);
	EXPECT_EQ(s_deleted, 2);
	EXPECT_EQ(pluginNames(), (std::vector<std::string>{"keep"}));
	// Also deletes the kept plugin, taking the counts from 2 to 3; keep must not be used after
	// this line.
	pm.unloadAllPlugins();
	EXPECT_EQ(s_unloaded, 3);
	EXPECT_EQ(s_deleted, 3);
	EXPECT_TRUE(pm.getPlugins().isEmpty());
}

TEST_F(PluginTest, PluginThatFailsToLoadIsDeleted) {
	// tryLoadPlugin() owns the plugin even when loading fails, so the caller must not delete it as
	// well.
	EXPECT_FALSE(PluginManager::instance().tryLoadPlugin(new CountingPlugin("broken", false)));
	EXPECT_EQ(s_deleted, 1);
	EXPECT_TRUE(PluginManager::instance().getPlugins().isEmpty());
}

TEST_F(PluginTest, CreateEngineUsesTheChosenPlugin) {
	PluginManager::instance().loadPlugins(kTestEngines);
	GameDetector detector;
	// The look-up fills in the settings and the plugin together. createEngine() relies on that
	// plugin being set.
	detector._game = GameDetector::findGame("alpha", &detector._plugin);
	ASSERT_NE(detector._plugin, nullptr);
	EXPECT_EQ(detector.createEngine(nullptr), nullptr);
	EXPECT_EQ(s_created, 1);
}

// Registers nothing, as an engine would that never calls providePluginDescriptor().
void Engine_SILENT_registerPlugin() {
}

TEST_F(PluginTest, RegistrationWithoutDescriptorIsSkipped) {
	// The silent entry comes first, so finding Beta afterwards proves that the loop goes on past
	// it.
	const PluginManager::RegisterFunc list[] = {Engine_SILENT_registerPlugin, Engine_BETA_registerPlugin, nullptr};
	testing::internal::CaptureStderr();
	PluginManager::instance().loadPlugins(list);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING"), std::string::npos);
	EXPECT_EQ(pluginNames(), (std::vector<std::string>{"Beta Engine"}));
}

using PluginDeathTest = PluginTest;

// Each pattern is a name from the asserted expression, so the test needs a build with assertions
// switched on. The failing calls run in child processes and leave this registry intact.
TEST_F(PluginDeathTest, InvariantFailures) {
	PluginManager::instance().loadPlugins(kTestEngines);
	const Plugin *alpha = PluginManager::instance().getPlugins()[0];
	EXPECT_DEATH(alpha->findGame(nullptr), "gameName");
	EXPECT_DEATH(PluginManager::instance().tryLoadPlugin(nullptr), "plugin");
	// A new detector has no plugin chosen yet, which is the state createEngine() must refuse.
	GameDetector detector;
	EXPECT_DEATH(detector.createEngine(nullptr), "_plugin");
}

} // End of anonymous namespace
