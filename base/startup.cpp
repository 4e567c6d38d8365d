// Start-up and the main loop: from the raw command line to the platform's quit.
#include "base/startup.h"

#include "base/engine.h"
#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/version.h"
#include "common/config-manager.h"
#include "common/file.h"
#include "common/system.h"
#include "common/timer.h"
#include "common/types.h"
#include "graphics/korfont.h"

#include <cstring>

namespace {

using Common::ConfigManager;
using Common::String;

LauncherDialogFunc s_launcherDialog = nullptr;
const StartupVariant *s_variant = nullptr;

const byte kDefaultPalette[16 * 4] = {
	0, 0, 0, 0,       0, 0, 171, 0,     0, 171, 0, 0,     0, 171, 171, 0,
	171, 0, 0, 0,     171, 0, 171, 0,   171, 87, 0, 0,    171, 171, 171, 0,
	87, 87, 87, 0,    87, 87, 255, 0,   87, 255, 87, 0,   87, 255, 255, 0,
	255, 87, 87, 0,   255, 87, 255, 0,  255, 255, 87, 0,  255, 255, 255, 0,
};

const int kDefaultAutosavePeriod = 300;

// Keys one game's run leaves in the transient domain that must not reach the next
// game: the one-shot boot parameter and save slot, and the game folder (detectMain
// completes it there, and the next target has a folder of its own).
const char *const kPerRunKeys[] = {"boot_param", "save_slot", "path"};

void clearPerRunKeys() {
	ConfigManager &cm = ConfigManager::instance();
	for (const char *key : kPerRunKeys) {
		if (cm.hasKey(key, ConfigManager::kTransientDomain))
			cm.removeKey(key, ConfigManager::kTransientDomain);
	}
}

// An argument the command-line parser reads as a word rather than an option.
bool isWord(const char *arg) {
	return arg[0] != '-' || !strcmp(arg, "-");
}

} // End of anonymous namespace

void setLauncherDialog(LauncherDialogFunc func) {
	s_launcherDialog = func;
}

void setStartupVariant(const StartupVariant *variant) {
	s_variant = variant;
}

void checkEndianness() {
	static const byte kProbe[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
	uint32 word;
	memcpy(&word, kProbe, sizeof(word));
	if (word != 0x44332211)
		error("Compiled as LITTLE_ENDIAN on a big endian system. Please rebuild ");
}

void setupDefaultPalette(OSystem *system) {
	system->setPalette(kDefaultPalette, 0, 16);
}

Common::String findConfigFileArgument(int argc, char **argv) {
	// The last configuration option wins, as the parser reads the line from its end.
	for (int i = argc - 1; i >= 1; --i) {
		const char *arg = argv[i];
		const char *name = nullptr;
		bool takesNext = false;
		if (arg[0] == '-' && (arg[1] == 'c' || arg[1] == 'C')) {
			name = arg + 2;
			takesNext = !*name;
		} else if (!strncmp(arg, "--config", 8)) {
			if (arg[8] == '=') {
				name = arg + 9;
				takesNext = !*name;
			} else {
				name = "";
			}
		} else {
			continue;
		}
		if (takesNext && i + 1 < argc && isWord(argv[i + 1]))
			name = argv[i + 1];
		return String(name);
	}
	return String();
}

void loadConfiguration(int argc, char **argv) {
	ConfigManager &cm = ConfigManager::instance();
	const String configFile = findConfigFileArgument(argc, argv);
	if (!configFile.isEmpty())
		cm.loadConfigFile(configFile);
	else if (s_variant && s_variant->configFile)
		cm.loadConfigFile(s_variant->configFile);
	else
		cm.loadDefaultConfigFile();

	if (cm.hasKey("debuglevel"))
		gDebugLevel = cm.getInt("debuglevel");

	cm.set("versioninfo", gVersionText, ConfigManager::kApplicationDomain);
	if (!cm.hasKey("autosave_period"))
		cm.setInt("autosave_period", kDefaultAutosavePeriod, ConfigManager::kApplicationDomain);
}

bool runLauncher(GameDetector &detector, OSystem *system) {
	if (!s_launcherDialog) {
		warning("This build has no launcher: name a game or a target on the command line "
		        "(see --list-targets and --help)");
		return false;
	}

	system->beginGFXTransaction();
	system->setGraphicsMode(ConfigManager::instance().get("gfx_mode").c_str());
	system->initSize(320, 200, detector._force1xOverlay ? 1 : 2);
	system->endGFXTransaction();
	system->clearScreen();
	setupDefaultPalette(system);

	return s_launcherDialog(detector) != -1;
}

int runGame(GameDetector &detector, OSystem *system) {
	ConfigManager &cm = ConfigManager::instance();
	const String &target = detector._targetName;

	Engine *engine = detector.createEngine(system);
	if (!engine) {
		warning("Failed to instantiate engine for target %s", target.c_str());
		return 0;
	}

	String caption = cm.get("description", target);
	if (caption.isEmpty() && detector._game.description)
		caption = detector._game.description;
	if (caption.isEmpty())
		caption = target;
	if (!caption.isEmpty())
		system->setWindowCaption(caption.c_str());

	if (cm.hasKey("extrapath"))
		Common::File::addDefaultDirectory(cm.get("extrapath"));
	if (cm.hasKey("extrapath", ConfigManager::kApplicationDomain))
		Common::File::addDefaultDirectory(cm.get("extrapath", ConfigManager::kApplicationDomain));

	int result = engine->init(detector);
	if (result == 0)
		result = engine->run();

	delete engine;
	system->clearSoundCallback();
	return result;
}

void runMainLoop(GameDetector &detector, OSystem *system) {
	bool running;
	if (detector._targetName.isEmpty()) {
		running = runLauncher(detector, system);
	} else {
		setupDefaultPalette(system);
		running = true;
	}

	PluginManager &plugins = PluginManager::instance();
	while (running) {
		if (detector.detectMain()) {
			plugins.unloadPluginsExcept(detector._plugin);
			const int result = runGame(detector, system);
			if (result == 0)
				break;
			clearPerRunKeys();
			plugins.loadPlugins();
		}
		running = runLauncher(detector, system);
	}
}

void pellmarMain(int argc, char **argv) {
	checkEndianness();
	loadConfiguration(argc, argv);

	PluginManager::instance().loadPlugins();
	GameDetector detector(s_variant && s_variant->registerDefaults ? s_variant->registerDefaults
	                                                               : GameDetector::registerMainDefaults);
	OSystem *system = OSystem::instance();
	if (s_variant && s_variant->parseCommandLine)
		s_variant->parseCommandLine(detector, argc, argv);
	else
		detector.parseCommandLine(argc, argv);

	system->initBackend();
	// The manager makes itself g_timer before its callback starts: assigning it again
	// here would race with the timer thread.
	Common::Timer *timer = new Common::Timer(system);
	system->setWindowCaption(gFullVersionText);
	Graphics::loadKoreanGUIFont();

	runMainLoop(detector, system);

	Graphics::freeKoreanGUIFont();
	// Stops the timer thread's calls, and waits for one under way, before it is freed.
	delete timer;
	system->quit();
	error("If you are seeing this, your OSystem backend is not working properly");
}
