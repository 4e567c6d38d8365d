// The base class of every game engine and the services it hands each engine.
#include "base/engine.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/timer.h"
#include "sound/audiocd.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <cstring>
#include <strings.h>

Engine *g_engine = nullptr;

namespace {

const size_t kErrorMessageSize = 1024;

// error() hands fatal messages to the running engine through this.
void formatWithEngine(const char *message, char *out, size_t outSize) {
	if (!g_engine) {
		snprintf(out, outSize, "%s", message);
		return;
	}
	// Straight into out when it is large enough: the engine may open its console before
	// it returns, and a quit from there prints what it wrote.
	if (outSize >= kErrorMessageSize) {
		g_engine->formatErrorMessage(message, out);
		return;
	}
	char buf[kErrorMessageSize];
	buf[0] = 0;
	g_engine->formatErrorMessage(message, buf);
	buf[sizeof(buf) - 1] = 0;
	// Cut to the caller's buffer.
	if (outSize == 0)
		return;
	size_t n = strnlen(buf, outSize - 1);
	memcpy(out, buf, n);
	out[n] = 0;
}

} // End of anonymous namespace

Engine::Engine(OSystem *system)
    : _system(system), _mixer(nullptr), _timer(nullptr),
      _gameDataPath(Common::ConfigManager::instance().get("path")), _saveFileMan(nullptr), _autosavePeriod(0) {
	g_engine = this;
	Common::setErrorFormatter(formatWithEngine);
	_mixer = GameDetector::createMixer();
	// CD tracks replaced by compressed files play through this engine's mixer.
	AudioCDManager::instance().setMixer(_mixer);
	// Emulated music drivers made for this engine play through its mixer.
	MidiDriver::setEngineMixer(_mixer);
	_timer = g_timer;
	Common::File::addDefaultDirectory(_gameDataPath);
	_saveFileMan = _system->getSavefileManager();
	_autosavePeriod = Common::ConfigManager::instance().getInt("autosave_period");
}

Engine::~Engine() {
	Common::File::resetDefaultDirectories();
	AudioCDManager::instance().setMixer(nullptr);
	MidiDriver::setEngineMixer(nullptr);
	delete _mixer;
	_mixer = nullptr;
	delete _saveFileMan;
	_saveFileMan = nullptr;
	if (g_engine == this) {
		g_engine = nullptr;
		Common::setErrorFormatter(nullptr);
	}
}

const char *Engine::getGameDataPath() const {
	return _gameDataPath.c_str();
}

void Engine::initCommonGraphics(GameDetector &detector) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const Common::String &target = detector._targetName;
	// Only a game domain of this name counts as "the game's own" settings.
	const bool hasDomain = !target.isEmpty() && cm.hasGameDomain(target);
	auto gameHas = [&](const char *key) { return hasDomain && cm.hasKey(key, target); };

	bool useDefaultMode = true;
	if (gameHas("gfx_mode")) {
		const char *mode = cm.get("gfx_mode", target).c_str();
		useDefaultMode = !strcasecmp(mode, "normal") || !strcasecmp(mode, "default");
	}

	if (useDefaultMode && (detector._game.features & kGameFeature1xDefault))
		_system->setGraphicsMode("1x");
	else if (cm.hasKey("gfx_mode"))
		_system->setGraphicsMode(cm.get("gfx_mode").c_str());

	if (gameHas("aspect_ratio"))
		_system->setFeatureState(OSystem::kFeatureAspectRatioCorrection, cm.getBool("aspect_ratio"));
	if (gameHas("fullscreen"))
		_system->setFeatureState(OSystem::kFeatureFullscreen, cm.getBool("fullscreen"));
}

void Engine::checkCD() {
}

bool Engine::isAutosaveDue(int lastSaveTime) const {
	if (_autosavePeriod == 0)
		return false;
	const int32 elapsed = (int32)(_system->getMillis() - (uint32)lastSaveTime);
	return (int64)elapsed > (int64)_autosavePeriod * 1000;
}
