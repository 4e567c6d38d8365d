// Beneath a Steel Sky: the engine object, its shared state and item table, its plugin entry.
#include "sky/sky.h"

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/system.h"
#include "common/timer.h"
#include "common/util.h"
#include "sky/adlibmusic.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/debugger.h"
#include "sky/disk.h"
#include "sky/gmmusic.h"
#include "sky/grid.h"
#include "sky/intro.h"
#include "sky/logic.h"
#include "sky/mouse.h"
#include "sky/mt32music.h"
#include "sky/screen.h"
#include "sky/sound.h"
#include "sky/text.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Sky {

// Static, so parts such as Sound and Logic read it without an engine pointer. The constructor
// zeroes it, which keeps a second engine in the same process from inheriting flags or a version.
SkyState SkyEngine::_systemVars;
// The three arrays share one index: the block, its size, and whether somebody else owns it. They
// must change together, which is why storing goes through setItem or setSharedItem, and both empty
// the slot with freeItem first.
void *SkyEngine::_itemTable[kItemTableSize];
uint32 SkyEngine::_itemSize[kItemTableSize];
bool SkyEngine::_itemShared[kItemTableSize];

void *SkyEngine::fetchItem(uint32 num) {
	return num < kItemTableSize ? _itemTable[num] : nullptr;
}

uint32 SkyEngine::fetchItemSize(uint32 num) {
	return num < kItemTableSize && _itemTable[num] ? _itemSize[num] : 0;
}

// The old block has to go before the new one is stored, because freeItem decides by the old
// ownership flag and then clears it. Passing the pointer the slot already owns would therefore
// store a freed block. Null data empties the slot, records size 0 and still returns true.
bool SkyEngine::setItem(uint32 num, void *data, uint32 size) {
	if (num >= kItemTableSize) {
		free(data);
		return false;
	}
	freeItem(num);
	_itemTable[num] = data;
	_itemSize[num] = data ? size : 0;
	return true;
}

// A number past the table leaves the block alone, since its owner keeps it, where setItem would
// free it. The flag is set after freeItem, which resets it, and null data leaves the slot
// unshared.
bool SkyEngine::setSharedItem(uint32 num, void *data, uint32 size) {
	if (num >= kItemTableSize)
		return false;
	freeItem(num);
	_itemTable[num] = data;
	_itemSize[num] = data ? size : 0;
	_itemShared[num] = data != nullptr;
	return true;
}

// Gives up a shared block without freeing it and resets the flag, so the slot can take an owned
// block next. An empty slot needs no test, as free accepts null.
void SkyEngine::freeItem(uint32 num) {
	if (num >= kItemTableSize)
		return;
	if (!_itemShared[num])
		free(_itemTable[num]);
	_itemTable[num] = nullptr;
	_itemSize[num] = 0;
	_itemShared[num] = false;
}

void SkyEngine::freeAllItems() {
	// The shared blocks stay until the slot is set again.
	for (uint32 i = 0; i < kItemTableSize; i++)
		if (!_itemShared[i])
			freeItem(i);
}

// Lists each known version, so an unknown number ends in an error instead of passing for a full
// game. Version 365 is both a demo and a CD release and gives true here and in isCdVersion.
bool SkyEngine::isDemoVersion() {
	switch (_systemVars.gameVersion) {
	case 109:
	case 267:
	case 365:
		return true;
	case 288:
	case 303:
	case 331:
	case 348:
	case 368:
	case 372:
		return false;
	default:
		error("Unknown game version %d", (int)_systemVars.gameVersion);
	}
}

bool SkyEngine::isCdVersionNumber(uint32 version) {
	return version == 365 || version == 368 || version == 372;
}

bool SkyEngine::isCdVersion() {
	switch (_systemVars.gameVersion) {
	case 109:
	case 267:
	case 288:
	case 303:
	case 331:
	case 348:
		return false;
	case 365:
	case 368:
	case 372:
		return true;
	default:
		error("Unknown game version %d", (int)_systemVars.gameVersion);
	}
}

namespace {

const GameSettings kSkyGame = {"sky", "Beneath a Steel Sky", 0};

// The second list is loaded on top of the first unless the version is a demo: 4 files for a demo,
// 13 otherwise. The file number doubles as the item slot, so each must stay below kItemTableSize.
const uint16 kResidentFiles[] = {49, 50, 73, 262};
const uint16 kResidentFilesFull[] = {36, 263, 264, 265, 266, 267, 269, 271, 272};

const uint16 kKeyValueF5 = 319;
const uint32 kFastModeShort = 1; // 10 ms frames
const uint32 kFastModeNoWait = 2;
const int32 kTimerInterval = 20000; // microseconds: 50 ticks a second
const uint32 kAutosaveRetry = 30000;

bool configBool(const char *key, bool byDefault) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	return cm.hasKey(key) ? cm.getBool(key) : byDefault;
}

int configInt(const char *key, int byDefault) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	return cm.hasKey(key) ? cm.getInt(key) : byDefault;
}

GameList Engine_SKY_gameList() {
	GameList games;
	games.push_back(kSkyGame);
	return games;
}

// Compares names without regard to case and passes over directories. It stops at the first match,
// so a folder yields at most one entry.
DetectedGameList Engine_SKY_detectGames(const FSList &fslist) {
	DetectedGameList detectedGames;
	for (FSList::const_iterator file = fslist.begin(); file != fslist.end(); ++file) {
		if (!file->isDirectory() && !strcasecmp(file->displayName().c_str(), "sky.dsk")) {
			detectedGames.push_back(DetectedGame(kSkyGame, Common::kLanguageEnglishGB, -1));
			break;
		}
	}
	return detectedGames;
}

Engine *Engine_SKY_create(GameDetector *detector, OSystem *system) {
	return new Sky::SkyEngine(detector, system);
}

} // End of anonymous namespace

// All part pointers start as null, which lets the destructor and formatErrorMessage work on an
// engine whose init has not run to its end.
SkyEngine::SkyEngine(GameDetector *detector, OSystem *system)
    : Engine(system), _lastKey(0), _lastKeyFlags(0), _altIntro(false), _mouseX(160), _mouseY(96), _skySound(nullptr),
      _skyDisk(nullptr), _skyText(nullptr), _skyLogic(nullptr), _skyMouse(nullptr), _skyScreen(nullptr),
      _skyControl(nullptr), _skyCompact(nullptr), _skyMusic(nullptr), _skyDebugger(nullptr), _fastMode(0), _lastAutosaveTime(0),
      _frameClock(0), _timerInstalled(false) {
	(void)detector;
	memset(&_systemVars, 0, sizeof(_systemVars));
	memset(_itemTable, 0, sizeof(_itemTable));
	memset(_itemSize, 0, sizeof(_itemSize));
}

// The timer procedure goes first, because onTimer reads _skyScreen, which is deleted further down.
// Parts that were never created are null, and deleting null does nothing.
SkyEngine::~SkyEngine() {
	if (_timerInstalled && _timer)
		_timer->removeTimerProc(onTimer);
	delete _skyLogic;
	delete _skySound;
	delete _skyMusic;
	delete _skyText;
	delete _skyMouse;
	delete _skyScreen;
	delete _skyDebugger;
	delete _skyDisk;
	delete _skyControl;
	delete _skyCompact;
	freeAllItems();
}

// Static because the timer takes a plain function; the engine comes back through refCon, the this
// pointer that init handed over.
void SkyEngine::onTimer(void *refCon) {
	SkyEngine *engine = (SkyEngine *)refCon;
	if (engine->_skyScreen)
		engine->_skyScreen->onTimerTick();
}

// The buffer behind out must hold 1024 bytes; longer messages are cut. If the console is already
// attached it is not entered a second time, so an error raised there only gets its text copied.
void SkyEngine::formatErrorMessage(const char *in, char *out) {
	snprintf(out, 1024, "%s", in);
	// The console shows the error before the program ends.
	if (_skyDebugger && !_skyDebugger->isAttached()) {
		printf("%s\n", out);
		_skyDebugger->attach(out);
		_skyDebugger->onFrame();
	}
}

void SkyEngine::loadFixedItem(uint16 nr) {
	// The size is only known once the file is loaded: two steps, not two arguments of one call.
	void *data = _skyDisk->loadFile(nr);
	setItem(nr, data, _skyDisk->lastLoadSize());
}

void SkyEngine::loadFixedItems() {
	for (uint16 nr : kResidentFiles)
		loadFixedItem(nr);
	if (isDemoVersion())
		return;
	for (uint16 nr : kResidentFilesFull)
		loadFixedItem(nr);
}

// Text files lie eight numbers apart: German, language 1, needs file 60608. If the wanted file is
// missing, British English is tried, then US English at 60624, then the lowest language number
// that has a file. With no text file at all, the wanted number stays.
void SkyEngine::selectLanguage() {
	const Common::Language language = Common::parseLanguage(Common::ConfigManager::instance().get("language"));
	uint16 sky;
	switch (language) {
	case Common::kLanguageEnglishUS:
		sky = kSkyEnglishUS;
		break;
	case Common::kLanguageGerman:
		sky = kSkyGerman;
		break;
	case Common::kLanguageFrench:
		sky = kSkyFrench;
		break;
	case Common::kLanguageItalian:
		sky = kSkyItalian;
		break;
	case Common::kLanguagePortuguese:
		sky = kSkyPortuguese;
		break;
	case Common::kLanguageSpanish:
		sky = kSkySpanish;
		break;
	case Common::kLanguageSwedish:
		sky = kSkySwedish;
		break;
	default:
		sky = kSkyEnglishGB;
		break;
	}
	_systemVars.language = sky;
	if (_skyDisk->hasFile((uint16)(kFileFirstText + 8 * sky)))
		return;
	warning("The language you selected does not exist in your BASS version.");
	if (_skyDisk->hasFile(kFileFirstText))
		_systemVars.language = kSkyEnglishGB;
	else if (_skyDisk->hasFile(kFileFirstText + 8 * kSkyEnglishUS))
		_systemVars.language = kSkyEnglishUS;
	else
		for (uint16 l = 0; l < 8; l++)
			if (_skyDisk->hasFile((uint16)(kFileFirstText + 8 * l))) {
				_systemVars.language = l;
				break;
			}
}

// Builds the parts in the order they depend on each other. The disk gives the version, which
// SkyCompact and the subtitle choice need. Logic needs the mouse and Control needs Logic, so the
// links the other way are made afterwards with useLogicInstance and useControlInstance.
int SkyEngine::init(GameDetector &detector) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	_system->beginGFXTransaction();
	initCommonGraphics(detector);
	_system->initSize(kGameScreenWidth, kFullScreenHeight, -1);
	_system->endGFXTransaction();

	if (!_mixer->isReady())
		warning("Sound initialisation failed");
	const int sfxVolume = configInt("sfx_volume", 192);
	const int musicVolume = configInt("music_volume", 192);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, sfxVolume);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, musicVolume);
	_altIntro = configBool("alt_intro", false);

	_skyDisk = new Disk(_gameDataPath);
	_skySound = new Sound(_mixer, _skyDisk, (uint8)sfxVolume);
	_systemVars.gameVersion = _skyDisk->findGameVersion();
	isDemoVersion(); // an unknown version ends here

	// One of the two music flags is set on either path, and Sound::fnStartFx later picks its
	// volume column by it.
	const int midiDriver = MidiDriver::detectMusicDriver(kMidiFlagAdlib | kMidiFlagNative | kMidiFlagPreferAdlib);
	if (midiDriver == kMidiDriverAdlib) {
		_systemVars.flags |= kFlagAdlibMusic;
		_skyMusic = new AdlibMusic(_mixer, _skyDisk);
	} else {
		_systemVars.flags |= kFlagMidiMusic;
		MidiDriver *driver = MidiDriver::createDriver(midiDriver);
		if (!driver)
			error("Invalid midi driver selected");
		if (configBool("native_mt32", false) || midiDriver == kMidiDriverMT32)
			_skyMusic = new MT32Music(driver, _skyDisk);
		else
			_skyMusic = new GmMusic(driver, _skyDisk);
	}

	if (isCdVersion()) {
		_systemVars.flags |= kFlagAllowSpeech;
		// The old key turns text on only when it is false, and the two keys add up: with
		// nosubtitles false, text is on even if subtitles is false too. A CD version with neither
		// key has speech without text.
		if (cm.hasKey("nosubtitles")) {
			warning("Configuration key 'nosubtitles' is deprecated. Use 'subtitles' instead");
			if (!cm.getBool("nosubtitles"))
				_systemVars.flags |= kFlagAllowText;
		}
		if (configBool("subtitles", false))
			_systemVars.flags |= kFlagAllowText;
	} else {
		_systemVars.flags |= kFlagAllowText;
	}
	_systemVars.frameMillis = 50;

	_skyCompact = new SkyCompact(_systemVars.gameVersion);
	_skyText = new Text(_skyDisk, _skyCompact);
	_skyMouse = new Mouse(_system, _skyDisk, _skyCompact);
	_skyScreen = new Screen(_system, _skyDisk, _skyCompact);

	_skyScreen->setPalette(kFileStartupPalette);
	_skyScreen->showScreen(kFileStartupScreen);

	// Has to come before loadFixedItems, since it would free the blocks loaded there.
	initItemList();
	loadFixedItems();

	_skyLogic = new Logic(_skyCompact, _skyScreen, _skyDisk, _skyText, _skyMusic, _skyMouse, _skySound);
	_skyMouse->useLogicInstance(_skyLogic);

	// If there is no timer or the install fails, _timerInstalled stays false and the destructor
	// does not try to remove the procedure.
	if (_timer)
		_timerInstalled = _timer->installTimerProc(onTimer, kTimerInterval, this);

	_skyControl = new Control(_saveFileMan, _skyScreen, _skyDisk, _skyMouse, _skyText, _skyMusic, _skyLogic,
	                          _skySound, _skyCompact, _system);
	_skyLogic->useControlInstance(_skyControl);

	selectLanguage();
	// The mixer gets the configured value as it is, the music object half of it: the default 192
	// becomes 96.
	_skyMusic->setMusicVolume((uint16)(musicVolume / 2));
	_skyDebugger = new Debugger(_skyLogic, _skyMouse, _skyScreen, _skyCompact);
	return 0;
}

void SkyEngine::initItemList() {
	freeAllItems();
}

// Tries a configured save slot first, then falls back to the intro and the first screen. A slot
// that is out of range or fails to restore takes the same path as no slot, which is the default of
// -1.
void SkyEngine::startGame() {
	_systemVars.quitGame = 0;
	_mouseX = 160;
	_mouseY = 96;
	_lastKey = _lastKeyFlags = 0;

	bool introSkipped = false;
	const int saveSlot = configInt("save_slot", -1);
	if (saveSlot >= 0 && saveSlot <= 999 &&
	    _skyControl->restoreFromStart((uint16)saveSlot) == Control::kGameRestored) {
		// A game restored at start: no intro, no first screen.
	} else {
		// Of the known versions, 109 and 267 fail this test and go straight to the first screen.
		if (_systemVars.gameVersion > 267) {
			IntroPlayer *intro = new IntroPlayer(_skyDisk, _skyScreen, _skyMusic, _skySound, _skyText, _mixer, _system);
			introSkipped = !intro->playIntro(_altIntro);
			_systemVars.quitGame = intro->quitAsked() ? 1 : 0;
			delete intro;
		}
		// Quitting during the intro skips the first screen, and the loop in run then ends before
		// its first frame.
		if (!_systemVars.quitGame) {
			_skyLogic->startFirstScreen();
			if (introSkipped)
				_skyControl->restartFromBeginning();
		}
	}
	// Both clocks are read last, so the time spent on the intro or on restoring counts neither as
	// a late frame nor towards the autosave.
	_lastAutosaveTime = _system->getMillis();
	_frameClock = _system->getMillis();
}

// Runs one frame. Keys are collected by the wait at the end of a frame and handled by processKey
// in the next. The effect queue is stepped before the logic, so an effect queued by this frame's
// scripts begins its countdown in the next frame.
void SkyEngine::runFrame() {
	if (_skyDebugger->isAttached())
		_skyDebugger->onFrame();
	if (isAutosaveDue((int)_lastAutosaveTime)) {
		// When slots can't be opened at this moment, the save is put off by moving the last time
		// on by 30 seconds.
		if (_skyControl->mayOpenSlots()) {
			_lastAutosaveTime = _system->getMillis();
			_skyControl->writeAutosave();
		} else {
			_lastAutosaveTime += kAutosaveRetry;
		}
	}
	_skySound->runFxQueue();
	_skyMouse->update((uint16)_mouseX, (uint16)_mouseY);
	processKey();
	if (_systemVars.paused) {
		// Game logic stands still here while events are still read. processKey must follow each
		// poll, because the next waitAndPoll forgets the key that would end the pause. Testing
		// quitGame lets the player close the game while paused.
		while (_systemVars.paused && !_systemVars.quitGame) {
			_system->updateScreen();
			waitAndPoll(50);
			processKey();
		}
		// Frame timing starts afresh, so the length of the pause is not taken for lateness.
		_frameClock = _system->getMillis();
	}

	_skyLogic->runCycle();
	_skyScreen->recreate();
	_skyScreen->drawSprites();
	if (_skyDebugger->showGrid()) {
		_skyScreen->showWalkGrid(_skyLogic->grid()->giveGrid(Logic::_scriptVariables[kVarScreen]));
		_skyScreen->forceRefresh();
	}
	_skyScreen->flushToScreen(true);

	if (_fastMode & kFastModeNoWait) {
		waitAndPoll(0);
	} else if (_fastMode & kFastModeShort) {
		waitAndPoll(10);
	} else {
		// The clock moves in fixed steps, so the time a frame spends working is taken off its
		// wait: from 1000 it goes to 1050, and at time 1030 the wait is 20 ms.
		_frameClock += _systemVars.frameMillis;
		int32 wait = (int32)(_frameClock - _system->getMillis());
		// A late frame restarts the clock at the present instead of rushing the next ones: with
		// the clock at 1050 and the time at 1070, the wait is 0 and the clock becomes 1070. This
		// also covers the return from a fast mode, during which the clock is not advanced. Waits
		// above four frames are dropped likewise.
		if (wait < 0 || wait > 4 * (int32)_systemVars.frameMillis) {
			_frameClock = _system->getMillis();
			wait = 0;
		}
		waitAndPoll(wait);
	}
}

void SkyEngine::endGame() {
	_skyControl->showGameOver();
	_skyMusic->dropChannels();
	Common::ConfigManager::instance().flushToDisk();
	waitAndPoll(1500);
}

int SkyEngine::run() {
	startGame();
	while (!_systemVars.quitGame)
		runFrame();
	endGame();
	return 0;
}

// Forgets the previous key on entry, so processKey must have seen it before. Of several keys
// pressed during one call, only the last is kept.
void SkyEngine::waitAndPoll(int32 amount) {
	const uint32 start = _system->getMillis();
	_lastKey = _lastKeyFlags = 0;
	if (amount < 0)
		amount = 0;
	do {
		OSystem::Event event;
		while (_system->pollEvent(event)) {
			switch (event.type) {
			case OSystem::kEventKeyDown:
				_lastKeyFlags = event.kbd.flags;
				_lastKey = event.kbd.ascii;
				break;
			case OSystem::kEventMouseMove:
				// While the pointer is locked, moves are dropped and the old position stays in
				// force for Mouse::update.
				if (!(_systemVars.flags & kFlagMouseLocked)) {
					_mouseX = event.mouse.x;
					_mouseY = event.mouse.y;
				}
				break;
			case OSystem::kEventLButtonDown:
				_skyMouse->setButton(2);
				break;
			case OSystem::kEventLButtonUp:
				_skyMouse->leftButtonUp();
				break;
			case OSystem::kEventRButtonDown:
				_skyMouse->setButton(1);
				break;
			case OSystem::kEventQuit:
				_systemVars.quitGame = 1;
				break;
			default:
				break;
			}
		}
		// The sleep is not shortened to the time left, so a call may run over: 15 ms takes two
		// sleeps of 10.
		if (amount > 0)
			_system->delayMillis(amount < 10 ? (uint)amount : 10);
	} while (_system->getMillis() < start + (uint32)amount);
}

// The pause is tested first, so the key that ends it does nothing else; otherwise pressing 'p'
// again would pause anew at once. The Ctrl keys toggle, and act only when Ctrl is the sole
// modifier flag.
void SkyEngine::processKey() {
	if (_lastKey && _systemVars.paused) {
		_skySound->fnUnPauseFx();
		_systemVars.paused = 0;
		// Brings back the colours that dimPalette darkened when the pause began.
		_skyScreen->setPaletteData(_skyLogic->paletteData((uint16)_systemVars.currentPalette));
	} else if (_lastKeyFlags == OSystem::kKeyFlagCtrl) {
		if (_lastKey == 'f')
			_fastMode ^= kFastModeShort;
		else if (_lastKey == 'g')
			_fastMode ^= kFastModeNoWait;
		else if (_lastKey == 'd')
			_skyDebugger->attach();
	} else {
		switch (_lastKey) {
		case '`':
		case '~':
		case '#':
			_skyDebugger->attach();
			break;
		case kKeyValueF5:
		case '?':
			_skyControl->openControlPanel();
			break;
		case 27:
			if (!_systemVars.pastIntro)
				_skyControl->restartFromBeginning();
			break;
		case '.':
			_skyMouse->setClickPending();
			break;
		case 'p':
			_skyScreen->dimPalette();
			_skySound->fnPauseFx();
			_systemVars.paused = 1;
			break;
		default:
			break;
		}
	}
	// One press acts once, even if processKey runs again before the next poll.
	_lastKey = _lastKeyFlags = 0;
}

} // End of namespace Sky

void Engine_SKY_registerPlugin() {
	providePluginDescriptor(
	    new PluginDescriptor("Beneath a Steel Sky", Sky::Engine_SKY_gameList(), Sky::Engine_SKY_create, Sky::Engine_SKY_detectGames));
}
