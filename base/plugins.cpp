// The registry of the engines built into the program.
#include "base/plugins.h"

#include "common/debug.h"

#include <cassert>
#include <cstring>
#include <strings.h>

namespace {

// Where a registration function leaves its descriptor for loadPlugins.
PluginDescriptor *s_providedDescriptor = nullptr;

} // End of anonymous namespace

void providePluginDescriptor(PluginDescriptor *descriptor) {
	// A registration that provides twice keeps only its last descriptor.
	delete s_providedDescriptor;
	s_providedDescriptor = descriptor;
}

GameSettings Plugin::findGame(const char *gameName) const {
	assert(gameName);
	GameList games = getSupportedGames();
	for (const GameSettings &game : games) {
		if (game.gameid && !strcasecmp(game.gameid, gameName))
			return game;
	}
	return GameSettings();
}

DetectedGameList StaticPlugin::detectGames(const FSList &files) const {
	if (!_descriptor->detectFunc)
		return DetectedGameList();
	return _descriptor->detectFunc(files);
}

Engine *StaticPlugin::createInstance(GameDetector *detector, OSystem *system) const {
	if (!_descriptor->createFunc)
		return nullptr;
	return _descriptor->createFunc(detector, system);
}

PluginManager::~PluginManager() {
	unloadAllPlugins();
}

void PluginManager::loadPlugins(const RegisterFunc *registrations) {
	// The plugins still loaded (normally the one that served the last game) keep their
	// objects, because the game detector may still point at them; everything else is
	// made anew, in the order of the list.
	PluginList old = _plugins;
	_plugins.clear();

	for (const RegisterFunc *reg = registrations; reg && *reg; ++reg) {
		s_providedDescriptor = nullptr;
		(*reg)();
		PluginDescriptor *descriptor = s_providedDescriptor;
		s_providedDescriptor = nullptr;
		if (!descriptor) {
			warning("An engine registration provided no plugin");
			continue;
		}

		Plugin *kept = nullptr;
		for (int i = 0; i < old.size(); i++) {
			if (old[i] && descriptor->name && !strcmp(old[i]->getName(), descriptor->name)) {
				kept = old[i];
				old[i] = nullptr;
				break;
			}
		}
		if (kept) {
			delete descriptor;
			_plugins.push_back(kept);
		} else {
			tryLoadPlugin(new StaticPlugin(descriptor));
		}
	}

	for (Plugin *plugin : old) {
		if (plugin) {
			plugin->unloadPlugin();
			delete plugin;
		}
	}
}

bool PluginManager::tryLoadPlugin(Plugin *plugin) {
	assert(plugin);
	if (plugin->loadPlugin()) {
		_plugins.push_back(plugin);
		return true;
	}
	delete plugin;
	return false;
}

void PluginManager::unloadPluginsExcept(const Plugin *keep) {
	Plugin *found = nullptr;
	for (Plugin *plugin : _plugins) {
		if (plugin == keep) {
			found = plugin;
			continue;
		}
		plugin->unloadPlugin();
		delete plugin;
	}
	_plugins.clear();
	if (found)
		_plugins.push_back(found);
}

DetectedGameList PluginManager::detectGames(const FSList &files) const {
	DetectedGameList candidates;
	for (const Plugin *plugin : _plugins)
		candidates.push_back(plugin->detectGames(files));
	return candidates;
}
