// Broken Sword 2: the engine object that owns every part of the engine, its main loop,
// input and settings, and the plugin entry.
#include "sword2/sword2.h"

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/system.h"
#include "sound/mixer.h"
#include "sword2/console.h"
#include "sword2/controls.h"
#include "sword2/defs.h"
#include "sword2/logic.h"
#include "sword2/maketext.h"
#include "sword2/memory.h"
#include "sword2/mouse.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2/screen.h"
#include "sword2/sound.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Sword2 {

namespace {

// Recognises the game data, builds the engine and drives it until it is told to quit. init creates
// the parts, applies the settings and then restores a save, shows a dialog or starts afresh; run
// repeats runMainLoopPass until _quitRequested is set. Input goes from pollInput into one pending
// key and one pending mouse event, which takeKey and takeMouseEvent hand out once each. While
// _paused is set the pass skips runCycle but still takes keys and draws, which is how the same key
// can end the pause.
struct Sword2GameSettings {
	const char *gameid;
	const char *description;
	uint32 features;
	const char *detectname;
};

// The row with a null gameid ends the loops over this table, so it has to stay last.
const Sword2GameSettings kSword2Settings[] = {
	{"sword2", "Broken Sword 2", kGameFeature1xDefault, "players.clu"},
	{"sword2alt", "Broken Sword 2 (alt)", kGameFeature1xDefault, "r2ctlns.ocx"},
	{"sword2demo", "Broken Sword 2 (Demo)", kGameFeature1xDefault | kFeatureDemo, "players.clu"},
	{nullptr, nullptr, 0, nullptr}};

GameSettings toGameSettings(const Sword2GameSettings &g) {
	GameSettings s;
	s.gameid = g.gameid;
	s.description = g.description;
	s.features = g.features;
	return s;
}

GameList Engine_SWORD2_gameList() {
	GameList games;
	for (const Sword2GameSettings *g = kSword2Settings; g->gameid; ++g)
		games.push_back(toGameSettings(*g));
	return games;
}

// Two rows name players.clu, so a folder with that file is reported both as the full game and as
// the demo. The break keeps a row from being reported twice.
DetectedGameList Engine_SWORD2_detectGames(const FSList &fslist) {
	DetectedGameList detectedGames;
	for (const Sword2GameSettings *g = kSword2Settings; g->gameid; ++g) {
		for (FSList::const_iterator file = fslist.begin(); file != fslist.end(); ++file) {
			if (!file->isDirectory() && !strcasecmp(file->displayName().c_str(), g->detectname)) {
				detectedGames.push_back(DetectedGame(toGameSettings(*g)));
				break;
			}
		}
	}
	return detectedGames;
}

Engine *Engine_SWORD2_create(GameDetector *detector, OSystem *system) {
	return new Sword2Engine(detector, system);
}

const uint32 kKeyRepeatDelay = 400;
const uint32 kKeyRepeatInterval = 100;
// A set bit discards its event, so releases and wheel turns are dropped while presses, keys and
// motion get through.
const uint32 kDefaultEventMask = kButtonLeftUp | kButtonRightUp | kWheelUp | kWheelDown;

} // End of anonymous namespace

// _pointerMovedAt starts 100 ms in the past so that idleUntil does not take the start-up for a
// recent pointer motion. The parts stay null until init creates them, which lets the destructor
// run even if init was never reached.
Sword2Engine::Sword2Engine(GameDetector *detector, OSystem *system)
    : Engine(system), _eventMask(0), _bootParam(0), _saveSlot(-1), _totalStartups(0), _totalScreenManagers(0), _startRes(0),
      _subtitles(false), _quitRequested(false), _pointerMovedAt(system->getMillis() - 100), _features(0), _memory(nullptr),
      _resman(nullptr), _sound(nullptr), _screen(nullptr), _mouse(nullptr), _logic(nullptr), _fontRenderer(nullptr),
      _debugger(nullptr), _speechFont(0), _controlsFont(0), _redFont(0), _sfxLogging(false), _cycleCount(0), _paused(false),
      _detailLowered(false) {
	memset(&_mouseEvent, 0, sizeof(_mouseEvent));
	memset(&_keyboardEvent, 0, sizeof(_keyboardEvent));
	memset(_startList, 0, sizeof(_startList));
	memset(_missingLine, 0, sizeof(_missingLine));
	_saves = _saveFileMan;

	// The data may lie in subfolders of the game folder.
	Common::String base = _gameDataPath;
	if (!base.isEmpty() && base.c_str()[base.size() - 1] != '/')
		base += "/";
	// Both spellings are added because a file system may tell upper case from lower case.
	for (const char *dir : {"CLUSTERS/", "SWORD2/", "VIDEO/", "clusters/", "sword2/", "video/"})
		Common::File::addDefaultDirectory(base + dir);

	_features = detector->_game.features;
	_targetName = detector->_targetName;

	Common::ConfigManager &cm = Common::ConfigManager::instance();
	_bootParam = (uint32)cm.getInt("boot_param");
	_saveSlot = cm.getInt("save_slot");
}

Sword2Engine::~Sword2Engine() {
	delete _debugger;
	delete _sound;
	delete _fontRenderer;
	delete _screen;
	delete _mouse;
	delete _logic;
	delete _resman;
	delete _memory;
}

// out has to hold 1024 bytes; longer text is cut to 1023 characters and a terminator. If the
// console is already attached, the message is left to the caller and the console is not entered a
// second time.
void Sword2Engine::formatErrorMessage(const char *in, char *out) {
	snprintf(out, 1024, "%s", in);
	// The console shows the error before the program ends.
	if (_debugger && !_debugger->isAttached()) {
		printf("%s\n", out);
		_debugger->attach(out);
		_debugger->onFrame();
	}
}

int Sword2Engine::init(GameDetector &detector) {
	_system->beginGFXTransaction();
	initCommonGraphics(detector);
	_screen = new Screen(this, kScreenWide, kScreenDeep);
	_system->endGFXTransaction();

	// Made ahead of the other managers: once this pointer is set, formatErrorMessage can show
	// their errors in the console.
	_debugger = new Debugger(this);
	_memory = new MemoryManager(this);
	_resman = new ResourceManager(this);
	_logic = new Logic(this);
	_fontRenderer = new FontRenderer(this);
	_sound = new Sound(this);
	_mouse = new Mouse(this);

	if (!_mixer->isReady())
		warning("Sound initialization failed");

	// Defaults have to be known before loadSettings reads them, and loadSettings also needs the
	// sound, screen and mouse objects made above.
	registerSettingDefaults();
	loadSettings();

	initStartMenu();

	setEventMask(kDefaultEventMask);

	openPersistentResources();
	chooseFontsAndCaption();

	// Has to follow openPersistentResources, which gives Logic its globals. startGame reads this
	// variable to pick the first screen manager.
	_logic->writeVar(kVarDemo, (_features & kFeatureDemo) ? 1 : 0);

	// A slot of -1 means that none was asked for. If the slot asked for holds no save, the restore
	// dialog opens, and a zero result from it starts a new game.
	if (_saveSlot != -1) {
		if (saveExists((uint16)_saveSlot)) {
			restoreGame((uint16)_saveSlot);
		} else {
			RestoreDialog dialog(this);
			if (!dialog.runModal())
				startGame();
		}
	} else if (_bootParam == 0 && anySaveExists()) {
		int32 params[2] = {221, 1};
		_logic->fnPlayMusic(params);
		_mouse->setPointer(kNormalPointer);
		StartDialog dialog(this);
		const int32 result = dialog.runModal();
		// Leaves before a game is started; run then finds the flag set and returns at once.
		if (_quitRequested)
			return 0;
		if (result)
			startGame();
	} else {
		startGame();
	}

	_screen->beginGameCycle();
	return 0;
}

// Both resources are left open on purpose, as scripts keep using them. restart and runStart call
// this straight after discardAll.
void Sword2Engine::openPersistentResources() {
	byte *globals = _resman->openResource(kGlobalsRes);
	_logic->setGlobals(globals, resourceSize(globals));
	_resman->openResource(kPlayerRes);
}

// A boot parameter wins over the demo variable, which wins over the full game's 949. Both
// resources are checked first so that a missing one is reported by number before its script is
// run.
void Sword2Engine::startGame() {
	debug(5, "startGame() STARTING:");
	uint32 screenManager;
	if (_bootParam)
		screenManager = _bootParam;
	else if (_logic->readVar(kVarDemo))
		screenManager = 19;
	else
		screenManager = 949;
	if (!_resman->resourceExists(screenManager))
		error("Screen manager %u, which the game starts with, does not exist", screenManager);
	if (!_resman->resourceExists(kPlayerRes))
		error("The player object %d does not exist", kPlayerRes);
	_logic->runResourceScriptOn(screenManager, kPlayerRes, 1);
}

int Sword2Engine::run() {
	while (!_quitRequested) {
		runMainLoopPass();
	}
	return 0;
}

void Sword2Engine::runMainLoopPass() {
	if (_debugger->isAttached())
		_debugger->onFrame();

	PendingKey *key = takeKey();
	if (key) {
		// Ctrl-D needs Ctrl alone, while # and ~ are matched by character whatever the modifiers,
		// since they sit on different keys from one keyboard to another. onFrame has had its turn
		// in this pass, so the console gets its next one at the start of the following pass.
		if ((key->keycode == 'd' && key->modifiers == OSystem::kKeyFlagCtrl) || key->ascii == '#' || key->ascii == '~') {
			_debugger->attach();
		} else if (key->modifiers == 0 || key->modifiers == OSystem::kKeyFlagShift) {
			switch (key->keycode) {
			case 'c':
				if (!_logic->readVar(kVarDemo) && !_mouse->isChoosing()) {
					playCredits();
					_screen->getScreenInfo()->newPalette = 99;
				}
				break;
			case 'p':
				if (_paused)
					resumeEngine();
				else
					pauseEngine();
				break;
			default:
				break;
			}
		}
	}

	if (!_paused) {
		_cycleCount++;
		runCycle();
	}

	// A quit during the cycle skips the drawing.
	if (_quitRequested)
		return;

	_debugger->makeDebugText();
	_screen->drawCycleFrames();
}

void Sword2Engine::runCycle() {
	// processSession returns non-zero when another session has to run in the same cycle. Both
	// lists are emptied before each session, so what is drawn and clickable comes from the last
	// one alone.
	if (_logic->currentRunList()) {
		do {
			_screen->resetRenderLists();
			_mouse->clearMouseList();
		} while (_logic->processSession());
	} else {
		_debugger->attach("AWAITING START COMMAND: (Enter 's 1' then 'q' to start from beginning)");
	}

	if (_screen->getScreenInfo()->scrollFlag)
		_screen->setScrolling();

	_mouse->runMouseCycle();
	_sound->updateFxQueue();
}

void Sword2Engine::playCredits() {
	_screen->rollCredits();
}

uint32 Sword2Engine::millis() {
	return _system->getMillis();
}

// time is a point on the millis() clock and not a duration. A quit request ends the wait early.
void Sword2Engine::idleUntil(uint32 time) {
	bool readAtEnd = false;
	while (millis() < time && !_quitRequested) {
		_mouse->animateMenus();
		_screen->updateDisplay(false);
		const uint32 now = millis();
		const uint8 fade = _screen->getFadeStatus();
		// At 1234 the short sleep is 10 - 4 = 6 ms and ends at 1240; at 1240 it is a full 10 ms,
		// so it is never zero.
		if (fade == kFadeUp || fade == kFadeDown || _keyboardEvent.repeatAt || now - _pointerMovedAt < 100) {
			// A fade's palettes, a held key's repeats and a joystick pointer's steps are taken
			// at the reads themselves: those keep the reads where the 10 ms slices had them, at
			// the clock's 10 ms marks and on to the first one past the deadline.
			_system->delayMillis(10 - now % 10);
			readAtEnd = false;
		} else {
			// Else nothing is due before the next menu step or the deadline.
			if (now >= time)
				break;
			// With now 1000, a menu step at 1030 and a deadline of 1050, this sleeps 30 ms. A step
			// already due still gives 1 ms, so the loop cannot spin, and the deadline caps the
			// sleep.
			_system->delayMillis(MIN(MAX(now + 1, _mouse->nextMenuStep()), time) - now);
			readAtEnd = true;
		}
	}
	// What came during a long sleep is read by the deadline, to be this cycle's input.
	if (readAtEnd && !_quitRequested)
		pollInput();
}

// One key and one mouse event are kept, so a newer one replaces an older one that was not taken
// yet.
void Sword2Engine::pollInput() {
	const uint32 now = millis();
	OSystem::Event event;
	while (_system->pollEvent(event)) {
		switch (event.type) {
		case OSystem::kEventKeyDown:
			if (!(_eventMask & kKeysAndMotion)) {
				_keyboardEvent.pending = true;
				_keyboardEvent.repeatAt = now + kKeyRepeatDelay;
				_keyboardEvent.ascii = event.kbd.ascii;
				_keyboardEvent.keycode = event.kbd.keycode;
				_keyboardEvent.modifiers = event.kbd.flags;
			}
			break;
		case OSystem::kEventKeyUp:
			// Ends the repeat whatever the mask says. pending is left alone, so a key tapped
			// between two reads is still delivered.
			_keyboardEvent.repeatAt = 0;
			break;
		case OSystem::kEventMouseMove:
			// Noted even when motion is masked, since idleUntil uses it to choose its sleep.
			_pointerMovedAt = now;
			// y is counted from below the top menu strip, so it is negative while the pointer is
			// on the strip.
			if (!(_eventMask & kKeysAndMotion))
				_mouse->setPos(event.mouse.x, event.mouse.y - kMenuDeep);
			break;
		case OSystem::kEventLButtonDown:
		case OSystem::kEventLButtonUp:
		case OSystem::kEventRButtonDown:
		case OSystem::kEventRButtonUp:
		case OSystem::kEventWheelUp:
		case OSystem::kEventWheelDown: {
			static const uint16 kButtons[] = {kButtonLeftDown, kButtonLeftUp, kButtonRightDown, kButtonRightUp, kWheelUp,
			                                  kWheelDown};
			// Relies on the six event types having consecutive values in the table's order.
			const uint16 code = kButtons[event.type - OSystem::kEventLButtonDown];
			if (!(_eventMask & code)) {
				_mouseEvent.pending = true;
				_mouseEvent.buttons = code;
			}
			break;
		}
		case OSystem::kEventQuit:
			requestQuit();
			break;
		default:
			break;
		}
	}

	// A held key repeats after 400 ms, then every 100 ms.
	if (!_keyboardEvent.pending && _keyboardEvent.repeatAt && now >= _keyboardEvent.repeatAt) {
		// The next repeat is timed from this read, not from when the last was due: a key pressed
		// at 1000 is due at 1400, and if read at 1450 repeats next at 1550. A late read thus gives
		// one repeat and not a burst.
		_keyboardEvent.pending = true;
		_keyboardEvent.repeatAt = now + kKeyRepeatInterval;
	}
}

// The result points at the engine's own record, which a later pollInput may overwrite, so it
// should be used at once. repeatAt stays armed, which lets a held key come up again.
PendingKey *Sword2Engine::takeKey() {
	if (!_keyboardEvent.pending)
		return nullptr;
	_keyboardEvent.pending = false;
	return &_keyboardEvent;
}

PendingMouseEvent *Sword2Engine::takeMouseEvent() {
	if (!_mouseEvent.pending)
		return nullptr;
	_mouseEvent.pending = false;
	return &_mouseEvent;
}

uint32 Sword2Engine::setEventMask(uint32 mask) {
	const uint32 old = _eventMask;
	_eventMask = mask;
	return old;
}

void Sword2Engine::flushInput() {
	_keyboardEvent.pending = false;
	// Disarmed too, or a key still held would come back as a repeat after the flush.
	_keyboardEvent.repeatAt = 0;
	_mouseEvent.pending = false;
}

// Does nothing during a fade, and _paused then stays false.
void Sword2Engine::pauseEngine() {
	if (_screen->getFadeStatus() != kFadeNone)
		return;
	_sound->pauseAll();
	_mouse->pauseMouse();
	// Detail level 3 is lowered to 2 for the pause. _detailLowered records that, so resumeEngine
	// raises the level again only if the pause was what lowered it.
	if (_screen->getRenderDetail() == 3) {
		_screen->setRenderDetail(2);
		_detailLowered = true;
	}
	_screen->dimPalette();
	_paused = true;
}

void Sword2Engine::resumeEngine() {
	_mouse->unpauseMouse();
	_sound->resumeAll();
	// Before the first location there is no palette to go back to.
	if (_screen->getScreenInfo()->backgroundLayerId)
		_screen->setFullPalette(-1);
	if (_detailLowered) {
		_screen->setRenderDetail(3);
		_detailLowered = false;
	}
	_paused = false;
	// The pointer comes back unless the human is off outside a choice.
	if (!_mouse->isPointerOff() || _mouse->isChoosing())
		_mouse->setPointer(kNormalPointer);
}

void Sword2Engine::restart() {
	_mouse->closeMenusAtOnce();
	_sound->stopMusic(true);
	_logic->writeVar(kVarPlayerDead, 0);

	// Carried across by hand, because the globals are discarded and opened afresh below. It has to
	// be written back before startGame reads it.
	const int32 demo = _logic->readVar(kVarDemo);
	_resman->discardAll();
	openPersistentResources();
	_logic->writeVar(kVarDemo, demo);

	_logic->_router->freeAllRouteSlots();
	startGame();

	_screen->resetRenderLists();
	_mouse->clearMouseList();
	_mouse->closeMenusAtOnce();
	_screen->getScreenInfo()->scrollFlag = 2;

	// Runs the first session here, on empty lists. runCycle would loop on a non-zero result, but
	// straight after a start it is treated as fatal.
	if (_logic->processSession())
		error("restart 1st cycle failed??");

	_screen->getScreenInfo()->newPalette = 99;
}

void Sword2Engine::registerSettingDefaults() {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.registerDefault("music_mute", false);
	cm.registerDefault("speech_mute", false);
	cm.registerDefault("sfx_mute", false);
	cm.registerDefault("gfx_details", 2);
	cm.registerDefault("subtitles", false);
	cm.registerDefault("reverse_stereo", false);
}

void Sword2Engine::loadSettings() {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, cm.getInt("music_volume"));
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech, cm.getInt("speech_volume"));
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, cm.getInt("sfx_volume"));
	_sound->setMusicMuted(cm.getBool("music_mute"));
	_sound->setSpeechMuted(cm.getBool("speech_mute"));
	_sound->setSfxMuted(cm.getBool("sfx_mute"));
	_screen->setRenderDetail((int8)cm.getInt("gfx_details"));
	_subtitles = cm.getBool("subtitles");
	_mouse->setObjectLabels(cm.getBool("object_labels"));
	_sound->setReverseStereo(cm.getBool("reverse_stereo"));
}

// Reads the values back from the objects that use them, so changes made during play are kept. The
// ten keys match those in loadSettings, and a new setting has to be added to both.
void Sword2Engine::storeSettings() {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.setInt("music_volume", _mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeMusic));
	cm.setInt("speech_volume", _mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech));
	cm.setInt("sfx_volume", _mixer->getVolumeForSoundType(Audio::Mixer::kSoundTypeEffects));
	cm.setBool("music_mute", _sound->isMusicMute());
	cm.setBool("speech_mute", _sound->isSpeechMute());
	cm.setBool("sfx_mute", _sound->isSfxMute());
	cm.setInt("gfx_details", _screen->getRenderDetail());
	cm.setBool("subtitles", _subtitles);
	cm.setBool("object_labels", _mouse->getObjectLabels());
	cm.setBool("reverse_stereo", _sound->isReverseStereo());
	cm.flushToDisk();
}

} // End of namespace Sword2

void Engine_SWORD2_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Broken Sword 2", Sword2::Engine_SWORD2_gameList(),
	                                             Sword2::Engine_SWORD2_create, Sword2::Engine_SWORD2_detectGames));
}
