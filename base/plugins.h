// The registry of the engines built into the program, and what each engine registers.
#ifndef BASE_PLUGINS_H
#define BASE_PLUGINS_H

#include "common/array.h"
#include "common/fs.h"
#include "common/singleton.h"
#include "common/types.h"

class Engine;
class GameDetector;
class OSystem;

// One row of an engine's game table; a row with a null gameid is the empty row.
struct GameSettings {
	const char *gameid = nullptr;      // short identifier, also the default target name
	const char *description = nullptr; // full title
	uint32 features = 0;               // the engine's own bits, and kGameFeature1xDefault
};

// Feature bit: the game runs in the unscaled "1x" graphics mode by default.
enum { kGameFeature1xDefault = 0x40000000 };

typedef Common::Array<GameSettings> GameList;

// A game found in a folder; language and platform -1 when not detected (numbered as
// Common::Language and Common::Platform).
struct DetectedGame : public GameSettings {
	int language;
	int platform;

	DetectedGame() : language(-1), platform(-1) {}
	DetectedGame(const GameSettings &game, int lang = -1, int plat = -1)
	    : GameSettings(game), language(lang), platform(plat) {}
};

typedef Common::Array<DetectedGame> DetectedGameList;

// Creates the engine for the detector's game; null when it cannot.
typedef Engine *(*EngineFactory)(GameDetector *detector, OSystem *system);
// The engine's games found in a folder listing.
typedef DetectedGameList (*DetectFunc)(const FSList &files);

// What an engine's registration function builds.
struct PluginDescriptor {
	const char *name;
	EngineFactory createFunc;
	DetectFunc detectFunc;
	GameList games; // a copy of the engine's table

	PluginDescriptor(const char *n, const GameList &g, EngineFactory create, DetectFunc detect)
	    : name(n), createFunc(create), detectFunc(detect), games(g) {}
};

// Called by an engine's registration function with its new descriptor; loadPlugins
// takes it from there (and owns it).
void providePluginDescriptor(PluginDescriptor *descriptor);

// One engine's entry in the registry.
class Plugin {
public:
	virtual ~Plugin() {}

	virtual bool loadPlugin() { return true; }
	virtual void unloadPlugin() {}

	virtual const char *getName() const = 0;
	virtual int getVersion() const { return 0; }

	virtual GameList getSupportedGames() const = 0;
	// The row whose gameid equals gameName ignoring case; the empty row when none does.
	virtual GameSettings findGame(const char *gameName) const;
	virtual DetectedGameList detectGames(const FSList &files) const = 0;
	virtual Engine *createInstance(GameDetector *detector, OSystem *system) const = 0;
};

// A plugin over a descriptor built in; it owns the descriptor.
class StaticPlugin : public Plugin {
public:
	explicit StaticPlugin(PluginDescriptor *descriptor) : _descriptor(descriptor) {}
	~StaticPlugin() override { delete _descriptor; }

	const char *getName() const override { return _descriptor->name; }
	GameList getSupportedGames() const override { return _descriptor->games; }
	DetectedGameList detectGames(const FSList &files) const override;
	Engine *createInstance(GameDetector *detector, OSystem *system) const override;

private:
	StaticPlugin(const StaticPlugin &);
	StaticPlugin &operator=(const StaticPlugin &);

	PluginDescriptor *_descriptor;
};

typedef Common::Array<Plugin *> PluginList;

class PluginManager : public Common::Singleton<PluginManager> {
public:
	// An engine's registration function: builds its descriptor and hands it to
	// providePluginDescriptor.
	typedef void (*RegisterFunc)();

	~PluginManager() override;

	// Fills the registry with every engine built in, each once, in the order of the
	// built-in list. A plugin still loaded from before keeps its place (and its object).
	// Defined with the program's engine list (base/engine-list.cpp), not in the library.
	void loadPlugins();
	// The same from a list of registration functions ended by a null entry.
	void loadPlugins(const RegisterFunc *registrations);
	// Appends the plugin when its loadPlugin() succeeds; deletes it otherwise.
	bool tryLoadPlugin(Plugin *plugin);
	// Unloads and deletes every plugin but keep, which stays as the only one (may be null).
	void unloadPluginsExcept(const Plugin *keep);
	void unloadAllPlugins() { unloadPluginsExcept(nullptr); }

	const PluginList &getPlugins() const { return _plugins; }

	// Every plugin's games in the listing, in registry order.
	DetectedGameList detectGames(const FSList &files) const;

private:
	friend class Common::Singleton<PluginManager>;
	PluginManager() {}

	PluginList _plugins;
};

#endif
