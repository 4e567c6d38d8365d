// The Legend of Kyrandia: the engine's life cycle, main loop, waits, game flags and the
// palette and CPS picture loaders.
#include "kyra/kyra.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/md5.h"
#include "common/system.h"
#include "kyra/debugger.h"
#include "kyra/resource.h"
#include "kyra/screen.h"
#include "kyra/seqplayer.h"
#include "kyra/sound.h"
#include "kyra/sprites.h"
#include "kyra/wsamovie.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kyra {

namespace {

// Must stay the length that detectKyraGames hashes, or the two would compute different digests for
// one large file.
const uint32 kCheckFileDigestLength = 1024 * 1024;
const uint32 kCPSHeaderSize = 10;
const uint32 kPaletteSize = 768;
const uint32 kPageBytes = 320 * 200;

} // End of anonymous namespace

KyraEngine::KyraEngine(GameDetector *detector, OSystem *system, const KyraGameDescription *table)
    : Engine(system) {
	(void)detector;
	// The pointers start as null because the destructor runs even when init was never called:
	// delete and free accept null, and its loops skip null entries.
	_speechHandle = -1;
	_speechStream = nullptr;
	_res = nullptr;
	_screen = nullptr;
	_sprites = nullptr;
	_seq = nullptr;
	_midi = nullptr;
	_scriptInterpreter = nullptr;
	_debugger = nullptr;
	_features = 0;
	_game = 0;
	_quitFlag = false;
	_fastMode = false;
	_abortIntroFlag = false;
	_paletteChanged = 1;
	_frameLength = 50;
	_tickLength = 20;
	_characterList = nullptr;
	_currentCharacter = nullptr;
	_animStates = nullptr;
	_characterObjects = nullptr;
	_itemObjects = nullptr;
	_drawQueue = nullptr;
	_npcScriptData = nullptr;
	_scriptMain = nullptr;
	_npcScript = nullptr;
	_scriptClickData = nullptr;
	_scriptClick = nullptr;
	memset(_flagsTable, 0, sizeof(_flagsTable));
	memset(_shapes, 0, sizeof(_shapes));
	_copyBackgroundBlock[0] = _copyBackgroundBlock[1] = nullptr;
	_movFacingTable = nullptr;
	memset(_wsaObjects, 0, sizeof(_wsaObjects));
	_hidPage = _screenPage = nullptr;
	_curMusicTheme = _newMusicTheme = -1;
	_mouseX = _mouseY = -1;
	_walkInterrupted = _walkInterruptible = _handleInput = 0;
	_quitDone = false;
	_initialized = false;

	if (!_mixer->isReady())
		warning("Sound initialization failed.");
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, cm.getInt("sfx_volume"));
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, cm.getInt("music_volume"));
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech, cm.getInt("speech_volume"));

	checkEditions(table);
}

// Identifies the edition by the name and digest of its check file. If no row matches, the language
// counts as unknown and INTRO.VRM decides between CD and floppy, so one of those two flags is set
// in any case; loadFonts depends on it.
void KyraEngine::checkEditions(const KyraGameDescription *table) {
	_features = 0;
	char md5str[32 + 1] = "";
	const Common::String path = Common::ConfigManager::instance().get("path");
	for (const KyraGameDescription *g = table; g->gameid; ++g) {
		if (!Common::File::exists(g->checkFile))
			continue;
		uint8 digest[16];
		if (!md5_file(g->checkFile, digest, path.c_str(), kCheckFileDigestLength))
			continue;
		for (int i = 0; i < 16; i++)
			snprintf(md5str + i * 2, 3, "%02x", (int)digest[i]);
		if (!strcmp(g->md5, md5str)) {
			_features = g->features;
			_game = g->game;
			if (g->description)
				_system->setWindowCaption(g->description);
			return;
		}
	}
	// md5str holds the digest of the last file hashed, or is empty if there was none.
	debug("Unknown MD5 (%s)! Please report the details (language, platform, etc.) of this game to the Pellmar team", md5str);
	_features = kKyraLanguageUnknown;
	_game = 0;
	Common::File test;
	if (test.open("INTRO.VRM")) {
		test.close();
		_features |= kKyraCD;
	} else {
		_features |= kKyraFloppy;
	}
}

// Builds the subsystems and tables that run relies on. _currentCharacter stays null until startup,
// which is why updateMousePointer tests it.
int KyraEngine::init(GameDetector &detector) {
	_speechStream = nullptr;
	_system->beginGFXTransaction();
	initCommonGraphics(detector);
	_system->initSize(320, 200, 1);
	_system->endGFXTransaction();

	const int midiDriver = MidiDriver::detectMusicDriver(kMidiFlagAdlib | kMidiFlagNative);
	const bool nativeMT32 = Common::ConfigManager::instance().getBool("native_mt32") || midiDriver == kMidiDriverMT32;
	if (!MidiDriver::getEngineMixer())
		MidiDriver::setEngineMixer(_mixer);
	MidiDriver *driver = MidiDriver::createDriver(midiDriver);
	if (!driver) {
		driver = createAdlibMidiDriver(_mixer);
	} else if (nativeMT32) {
		driver->property(MidiDriver::kPropChannelMask, 0x03FE);
	}
	_midi = new MusicPlayer(driver, this);
	_midi->hasNativeMT32(nativeMT32);
	_midi->setVolume(255);

	// The save-file manager is the engine base's.
	_res = new Resource(this);
	_screen = new Screen(this, _system);
	_sprites = new Sprites(this, _system);
	_seq = new SeqPlayer(this, _system);

	_paletteChanged = 1;
	_currentCharacter = nullptr;
	_characterList = new Character[kNumCharacters];
	memset(_characterList, 0, sizeof(Character) * kNumCharacters);
	_characterList[0].sceneId = 5;
	_characterList[0].height = 48;
	_characterList[0].facing = 3;
	_characterList[0].currentAnimFrame = 7;

	_drawQueue = nullptr;
	_animStates = new AnimObject[kNumAnimObjects];
	memset(_animStates, 0, sizeof(AnimObject) * kNumAnimObjects);
	for (int i = 0; i < kNumAnimObjects; i++)
		_animStates[i].index = (uint8)i;
	// One array serves three uses: characters from entry 0, scene animations from 5 and items from
	// 16. These pointers lead into _animStates, so the destructor deletes that array alone.
	_characterObjects = &_animStates[0];
	_sprites->_sceneAnimObjects = &_animStates[5];
	_itemObjects = &_animStates[16];

	_scriptInterpreter = new ScriptHelper(this);
	_npcScriptData = new ScriptData;
	memset(_npcScriptData, 0, sizeof(ScriptData));
	_scriptClickData = new ScriptData;
	memset(_scriptClickData, 0, sizeof(ScriptData));
	_npcScript = new ScriptState;
	memset(_npcScript, 0, sizeof(ScriptState));
	_scriptMain = new ScriptState;
	memset(_scriptMain, 0, sizeof(ScriptState));
	_scriptClick = new ScriptState;
	memset(_scriptClick, 0, sizeof(ScriptState));

	_debugger = new Debugger(this);

	_itemInHand = -1;
	// Equal to _itemInHand, so updateMousePointer leaves the cursor alone inside the room until
	// one of the two changes.
	_mouseState = -1;
	_currentRoom = 0xFFFF;
	_marbleVaseItem = 0xFFFF;
	_specialEnterX = _specialEnterY = -1;
	_talkingCharNum = -1;
	_chatCharNum = -1;
	memset(_sentenceColor, 0, sizeof(_sentenceColor));
	_sentenceColorIndex = -1;
	_fadeText = 0;
	_textSpeed = 1;
	_talkCoords.y = 136;
	_talkCoords.x = 0;
	_talkCoords.w = 0;
	_talkMessageY = 12;
	_talkMessageH = 0;
	_talkMessagePrinted = false;
	_timerNextRun = 0;
	_walkBlockFlags = 0;
	_walkOffScreen = 0;
	for (int i = 0; i < 11; i++)
		_specialExitList[i] = -1;
	memset(_straightUpSteps, 0, sizeof(_straightUpSteps));
	memset(_straightDownSteps, 0, sizeof(_straightDownSteps));
	_clickPending = 0;
	_itemPlacementSlot = 0;
	_itemPlacementHeight = 0;
	_talkingSceneAnim = -1;
	_chatPartnerFrame = 0;
	memset(_talkBuffer, 0, sizeof(_talkBuffer));
	memset(_talkSubstrings, 0, sizeof(_talkSubstrings));
	clearNoDropRects();
	memset(_birthstoneGemTable, 0, sizeof(_birthstoneGemTable));
	memset(_idolGemsTable, 0, sizeof(_idolGemsTable));
	memset(_itemTable, 0, sizeof(_itemTable));
	_scenePhasingFlag = 0;
	_statusDrawFrame = 113;
	_mouseX = _mouseY = -1;
	memset(_timers, 0, sizeof(_timers));
	_brandonStatusBit = 0;
	_updateScreen = 0;
	_walkLimits = 0;
	_sceneExitNorth = _sceneExitEast = _sceneExitSouth = _sceneExitWest = 0xFFFF;
	memset(&_sceneExits, 0, sizeof(_sceneExits));
	_sceneShuffleMode = _sceneShuffleTicks = 0;
	_exitList = nullptr;
	for (int i = 0; i < 5; ++i)
		_entranceMouseCursorTrack[i] = 0xFFFF;
	_northBoundary = _southBoundary = 0;
	_drawScaleX = _drawScaleY = 256;
	for (int i = 0; i < 256; ++i)
		_playerColorTable[i] = (uint8)i;
	_scaleMode = 0;
	for (int i = 0; i < 145; ++i)
		_scaleTable[i] = 256;
	_talkHeadFrame = 0;
	_talkHeadCounter = 0;

	_movFacingTable = new int32[kMoveTableSize + 1];
	memset(_movFacingTable, 0, sizeof(int32) * (kMoveTableSize + 1));
	_movFacingTable[0] = 8;

	_initialized = true;
	return 0;
}

KyraEngine::~KyraEngine() {
	delete _debugger;
	delete _sprites;
	delete _screen;
	delete _res;
	delete _midi;
	delete _seq;
	// Unloading goes through _scriptInterpreter, so it has to come before the interpreter and the
	// data blocks are deleted.
	if (_scriptInterpreter) {
		if (_npcScriptData)
			_scriptInterpreter->unloadScript(_npcScriptData);
		if (_scriptClickData)
			_scriptInterpreter->unloadScript(_scriptClickData);
	}
	delete _scriptInterpreter;
	delete _npcScriptData;
	delete _scriptClickData;
	delete _npcScript;
	delete _scriptMain;
	delete _scriptClick;
	delete[] _animStates;
	delete[] _characterList;
	delete[] _movFacingTable;
	// quitGame nulls the movies it closes, so an entry still set here hasn't been closed by it.
	for (int i = 0; i < kNumWsaObjects; i++) {
		if (_wsaObjects[i])
			wsa_close(_wsaObjects[i]);
		_wsaObjects[i] = nullptr;
	}
	// Several entries may hold one shape.
	for (int i = 0; i < kNumShapes; i++) {
		uint8 *shape = _shapes[i];
		if (!shape)
			continue;
		// Clearing the later copies of the pointer along with this one keeps free from getting the
		// same shape twice.
		for (int j = i; j < kNumShapes; j++)
			if (_shapes[j] == shape)
				_shapes[j] = nullptr;
		free(shape);
	}
	free(_copyBackgroundBlock[0]);
	free(_copyBackgroundBlock[1]);
	free(_hidPage);
	free(_screenPage);
}

int KyraEngine::cmd_dummy(ScriptState *script) {
	(void)script;
	return 0;
}

// The buffer at out must have room for 1024 bytes; a longer message is cut.
void KyraEngine::formatErrorMessage(const char *in, char *out) {
	snprintf(out, 1024, "%s", in);
}

// The edition found by checkEditions goes along, so this has to come after it.
void KyraEngine::res_loadResources(int type) {
	loadTables("KYRA.DAT", type, _features, _game);
}

void KyraEngine::res_unloadResources(int type) {
	unloadTables(type);
}

// Plays the demo, or the intro, startup and main loop. A quit during the intro skips startup, and
// mainLoop then ends at its first test; quitGame follows on both paths.
int KyraEngine::run() {
	_quitFlag = false;
	res_loadResources(0);
	loadFonts();
	_abortIntroFlag = false;

	if (_features & kKyraDemo) {
		seq_demo();
	} else {
		setGameFlag(0xF3);
		setGameFlag(0xFD);
		setGameFlag(0xEF);
		seq_intro();
		if (!_quitFlag)
			startup();
		// Flag 0xEF stays set through the intro and startup and is cleared before play, while 0xF3
		// and 0xFD are not reset here.
		resetGameFlag(0xEF);
		mainLoop();
	}
	quitGame();
	return 0;
}

// Floppy editions need 6.FNT as well as 8FAT.FNT, and a missing font stops the engine. The buffers
// go to loadFont and aren't freed here.
void KyraEngine::loadFonts() {
	if (_features & kKyraFloppy) {
		uint32 size = 0;
		uint8 *font = _res->fileData("6.FNT", &size);
		if (!font)
			error("couldn't load font file '6.FNT'");
		_screen->loadFont(Screen::FID_6_FNT, font, size);
	}
	{
		uint32 size = 0;
		uint8 *font = _res->fileData("8FAT.FNT", &size);
		if (!font)
			error("couldn't load font file '8FAT.FNT'");
		_screen->loadFont(Screen::FID_8_FNT, font, size);
	}
	_screen->setScreenDim(0);
}

// Prepares a new game. The order matters: _currentCharacter is set before the player's state is
// used, the rooms are emptied before the startup script runs, and enterNewScene comes last, when
// shapes, items, palette and scripts are loaded.
void KyraEngine::startup() {
	debug(9, "KyraEngine::startup()");
	static const uint8 colorMap[] = {0, 0, 0, 0, 12, 12, 12, 0, 0, 0, 0, 0};
	_screen->setTextColorMap(colorMap);
	_screen->setAnimBlockPtr(3750);
	loadMouseShapes();
	_currentCharacter = &_characterList[0];
	for (int i = 1; i < 5; ++i)
		setCharacterDefaultFrame(i);
	for (int i = 5; i <= 10; ++i)
		setCharactersPositions(i);
	initCharacterHeights();
	resetPlayerStatus();
	_screen->_currentPage = 0;

	// This memory comes from malloc and calloc because the destructor releases the entries of
	// _shapes with free.
	for (int i = 365; i <= 376; ++i)
		_shapes[i] = (uint8 *)malloc(Screen::getRectSize(3, 24));
	for (int i = 0; i < 2; ++i)
		_copyBackgroundBlock[i] = (uint8 *)calloc(Screen::getRectSize(1, 144), 1);
	_shapes[0] = (uint8 *)calloc(Screen::getRectSize(3, 24), 1);
	_shapes[1] = (uint8 *)calloc(Screen::getRectSize(4, 32), 1);
	_shapes[2] = (uint8 *)calloc(Screen::getRectSize(8, 69), 1);
	_shapes[3] = (uint8 *)calloc(Screen::getRectSize(8, 69), 1);

	// 0xFF in itemsTable marks a free slot, and 0xFFFF is the x that setupSceneItems replaces by a
	// random one.
	for (int i = 0; i < _roomTableSize; ++i) {
		for (int item = 0; item < 12; ++item) {
			_roomTable[i].itemsTable[item] = 0xFF;
			_roomTable[i].itemsXPos[item] = 0xFFFF;
			_roomTable[i].itemsYPos[item] = 0xFF;
			_roomTable[i].needInit[item] = 0;
		}
	}

	loadCharacterShapes();
	loadSpecialEffectShapes();
	loadItems();
	loadMainScreen();
	setupTimers();
	loadPalette("PALETTE.COL", _screen->_workPalette);
	setupAnimObjects();
	setupNPCSchedules();
	_frameLength = 50;
	_tickLength = 20;

	// _npcScriptData first holds the startup script, which runs to its end and is unloaded,
	// because the same holder then takes _NPC.EMC for runNpcScript.
	_scriptInterpreter->loadScript("_STARTUP.EMC", _npcScriptData, _opcodeTable, _opcodeTableSize);
	_scriptInterpreter->initScript(_scriptMain, _npcScriptData);
	if (!_scriptInterpreter->startScript(_scriptMain, 0))
		error("Could not start script function 0 of script \"_STARTUP.EMC\"");
	_scriptInterpreter->runScriptToEnd(_scriptMain);
	_scriptInterpreter->unloadScript(_npcScriptData);
	_scriptInterpreter->loadScript("_NPC.EMC", _npcScriptData, _opcodeTable, _opcodeTableSize);

	snd_playTheme(1, 0);
	snd_setSoundEffectFile(1);
	enterNewScene(_currentCharacter->sceneId, _currentCharacter->facing, 0, 0, 1);
}

void KyraEngine::mainLoop() {
	debug(9, "KyraEngine::mainLoop()");
	while (!_quitFlag) {
		const uint32 frameTime = _frameStart = _system->getMillis();
		updateMousePointer(false);
		updateGameTimers();
		_sprites->updateSceneAnims();
		updateAllObjectShapes();
		updateTextFade();
		// While this is 0, pollGameEvents starts no processInput, so clicks are acted on during
		// the frame's closing wait and not in the middle of its updates.
		_handleInput = 1;
		// If the work took longer than _frameLength, the unsigned difference wraps, and the sum in
		// delay wraps back. With a start at 1000, a length of 50 and the clock at 1060 the amount
		// is 10 below 2^32; added to 1060 it gives the deadline 1050, already past, so delay makes
		// one pass and returns.
		delay((frameTime + _frameLength) - _system->getMillis());
		_handleInput = 0;
	}
}

void KyraEngine::quitGame() {
	if (_quitDone)
		return;
	// Set first, so a second call does nothing: run calls quitGame at its end even when a quit
	// event has done so before.
	_quitDone = true;
	res_unloadResources(0);
	for (int i = 0; i < kNumWsaObjects; ++i) {
		wsa_close(_wsaObjects[i]);
		_wsaObjects[i] = nullptr;
	}
	_system->quit();
	// Only a test platform's quit comes back: everything that waits stops now.
	_quitFlag = true;
}

void KyraEngine::handleDebuggerFrame() {
	if (_debugger && _debugger->isConsoleActive())
		_debugger->onFrame();
}

namespace {
// inputSleep answers in steps of 10 ms, up to five of them. For 50 ms after input it stays at one
// step, so that further input is picked up quickly.
const uint32 kStep = 10;
const uint32 kMaxSteps = 5;
const uint32 kInputHold = 50;
} // End of anonymous namespace

// Handles what is queued and tells whether there was anything, from which delayStep sets _inputAt
// and so keeps the next sleeps short.
bool KyraEngine::pollGameEvents() {
	OSystem::Event event;
	bool any = false;
	while (_system->pollEvent(event)) {
		any = true;
		switch (event.type) {
		case OSystem::kEventKeyDown:
			if (event.kbd.keycode == 'q' || event.kbd.keycode == 27) {
				_quitFlag = true;
			} else if (event.kbd.keycode == 'd') {
				if (_debugger && !_debugger->isConsoleActive())
					_debugger->attach();
			} else if (event.kbd.keycode >= '0' && event.kbd.keycode <= '9' &&
			           (event.kbd.flags == OSystem::kKeyFlagCtrl || event.kbd.flags == OSystem::kKeyFlagAlt)) {
				// Ctrl with a digit saves and Alt with it loads; 3 means KYRA1.003. The flags are
				// compared as a whole, so a second modifier held down turns the shortcut off.
				char saveLoadSlot[20];
				snprintf(saveLoadSlot, sizeof(saveLoadSlot), "KYRA1.00%d", event.kbd.keycode - '0');
				if (event.kbd.flags == OSystem::kKeyFlagCtrl)
					saveGame(saveLoadSlot, saveLoadSlot);
				else
					loadGame(saveLoadSlot);
			} else if (event.kbd.flags == OSystem::kKeyFlagCtrl && event.kbd.keycode == 'f') {
				_fastMode = !_fastMode;
			}
			break;
		case OSystem::kEventMouseMove:
			_mouseX = event.mouse.x;
			_mouseY = event.mouse.y;
			break;
		case OSystem::kEventLButtonDown:
			// During a walk begun by a click _handleInput is 0, so a new click just marks the walk
			// as interrupted and updates the position that processInput reads for its next round.
			if (_walkInterruptible) {
				_walkInterrupted = 1;
				_mouseX = event.mouse.x;
				_mouseY = event.mouse.y;
			}
			if (_handleInput) {
				_mouseX = event.mouse.x;
				_mouseY = event.mouse.y;
				// Cleared around the call because handling a click can wait: itemDropDown calls
				// delay, which polls events again, and a click there would start a second
				// processInput inside the first.
				_handleInput = 0;
				processInput(_mouseX, _mouseY);
				_handleInput = 1;
			}
			break;
		case OSystem::kEventQuit:
			quitGame();
			break;
		default:
			break;
		}
	}
	return any;
}

// Rounds the time left up to whole steps: 23 ms gives 30, and 120 ms gives the limit of 50. The
// difference is taken in 64 bits, so a deadline already past comes out negative and gives one step
// instead of the longest sleep.
uint32 KyraEngine::inputSleep(uint32 now, uint32 due) const {
	const int64 left = (int64)due - now;
	if (now - _inputAt < kInputHold || left <= kStep)
		return kStep;
	return (uint32)MIN<int64>((left + kStep - 1) / kStep, kMaxSteps) * kStep;
}

uint32 KyraEngine::sceneSleep(uint32 due) {
	const uint32 now = _system->getMillis();
	// A pass that changed something is followed by one that checks it is done; the steady
	// pass draws nothing, so its calls may be left out.
	if ((_animStates && _screen && !_objectPassSteady) || _updateScreen || (_debugger && _debugger->isConsoleActive()))
		return kStep;
	if (_sprites)
		due = MIN(due, _sprites->nextAnimRun(now));
	return inputSleep(now, due);
}

// One pass of a wait: events, console, animations and shapes, then the sleep. An amount of 0 does
// the pass without sleeping, and one below 10 is slept as it is.
void KyraEngine::delayStep(uint32 amount, uint32 due, uint32 cap) {
	if (pollGameEvents())
		_inputAt = _system->getMillis();
	handleDebuggerFrame();
	if (_sprites)
		_sprites->updateSceneAnims();
	updateAllObjectShapes();
	if (amount > 0)
		_system->delayMillis(amount < kStep ? amount : MIN(sceneSleep(due), cap));
}

// Makes at least one pass, so delay(0) still polls events and updates the shapes. Fast mode or a
// quit ends it after the pass in progress.
void KyraEngine::delay(uint32 amount) {
	const uint32 start = _system->getMillis();
	do {
		// Ends on the first 10 ms step at or after the deadline, however long it sleeps.
		delayStep(amount, start + amount, ~0u);
		if (_fastMode || _quitFlag)
			return;
	} while (_system->getMillis() < start + amount);
}

// The event loop for waits outside play: pointer moves and clicks are dropped. Enter, space and
// Escape ask for the intro to end, but not with Ctrl held, which is kept for the fast-mode switch.
void KyraEngine::pollIntroEvents() {
	OSystem::Event event;
	while (_system->pollEvent(event)) {
		_inputAt = _system->getMillis();
		switch (event.type) {
		case OSystem::kEventKeyDown:
			if (event.kbd.flags == OSystem::kKeyFlagCtrl) {
				if (event.kbd.keycode == 'f')
					_fastMode = !_fastMode;
			} else if (event.kbd.keycode == 13 || event.kbd.keycode == 32 || event.kbd.keycode == 27) {
				_abortIntroFlag = true;
			}
			break;
		case OSystem::kEventQuit:
			_quitFlag = true;
			quitGame();
			break;
		default:
			break;
		}
	}
}

// Ticks are sixtieths of a second, cut to whole milliseconds: 1 tick is 16 ms and 3 are 50.
// Nothing is drawn here, so a caller updates the screen first, as wipeDownMouseItem does. The
// clock is tested after the sleep, so even 0 ticks sleep one step.
void KyraEngine::waitTicks(int ticks) {
	debug(9, "KyraEngine::waitTicks(%d)", ticks);
	const uint32 end = _system->getMillis() + ticks * 1000 / 60;
	do {
		pollIntroEvents();
		_system->delayMillis(inputSleep(_system->getMillis(), end));
		if (_fastMode || _quitFlag)
			return;
	} while (_system->getMillis() < end);
}

// Returns on a key, a left click or a quit. The key or click is used up here and starts nothing
// else. Between events it sleeps up to 50 ms, or 10 with the console open.
void KyraEngine::waitForEvent() {
	bool finished = false;
	OSystem::Event event;
	while (!finished && !_quitFlag) {
		if (_system->pollEvent(event)) {
			_inputAt = _system->getMillis();
			switch (event.type) {
			case OSystem::kEventKeyDown:
			case OSystem::kEventLButtonDown:
				finished = true;
				break;
			case OSystem::kEventMouseMove:
				_mouseX = event.mouse.x;
				_mouseY = event.mouse.y;
				break;
			case OSystem::kEventQuit:
				quitGame();
				break;
			default:
				break;
			}
		} else {
			handleDebuggerFrame();
			const uint32 now = _system->getMillis();
			_system->delayMillis(_debugger && _debugger->isConsoleActive() ? kStep : inputSleep(now, now + kMaxSteps * kStep));
		}
	}
}

bool KyraEngine::characterInRange(int character, const char *caller) {
	if (character >= 0 && character < kNumCharacters)
		return true;
	warning("%s: no character %d", caller, character);
	return false;
}

bool KyraEngine::flagInRange(int flag, const char *caller) {
	if (flag >= 0 && flag < kNumFlags)
		return true;
	warning("%s: no flag %d", caller, flag);
	return false;
}

// Flags are packed eight to a byte: 0xF3 is 243, which is bit 3 of byte 30. The result is 1 once
// the flag is set and 0 for a bad number, while resetGameFlag returns 0 either way.
int KyraEngine::setGameFlag(int flag) {
	if (!flagInRange(flag, "setGameFlag"))
		return 0;
	_flagsTable[flag >> 3] |= (uint8)(1 << (flag & 7));
	return 1;
}

int KyraEngine::resetGameFlag(int flag) {
	if (!flagInRange(flag, "resetGameFlag"))
		return 0;
	_flagsTable[flag >> 3] &= (uint8)~(1 << (flag & 7));
	return 0;
}

int KyraEngine::queryGameFlag(int flag) {
	if (!flagInRange(flag, "queryGameFlag"))
		return 0;
	return (_flagsTable[flag >> 3] >> (flag & 7)) & 1;
}

void KyraEngine::loadPalette(const char *filename, uint8 *palData) {
	debug(9, "KyraEngine::loadPalette('%s' 0x%X)", filename, (unsigned)(uintptr_t)palData);
	uint32 fileSize = 0;
	uint8 *srcData = _res->fileData(filename, &fileSize);
	if (palData && fileSize) {
		debug(9, "Loading a palette of size %i from '%s'", fileSize, filename);
		// Copies at most 768 bytes; a shorter file leaves the rest of palData as it was.
		memcpy(palData, srcData, fileSize < kPaletteSize ? fileSize : kPaletteSize);
	}
	free(srcData);
}

// The header is little-endian: compression in byte 2, picture size in bytes 4 to 7, palette size
// in 8 and 9. The palette follows the 10-byte header, and the picture follows the palette. The
// page must have room for 64000 bytes.
void KyraEngine::decodeCPS(const uint8 *data, uint32 size, uint8 *page, uint8 *palData) {
	if (!data || size < kCPSHeaderSize) {
		warning("CPS picture of %u bytes has no header", size);
		return;
	}
	const uint8 compression = data[2];
	uint32 imageSize = (uint32)data[4] | ((uint32)data[5] << 8) | ((uint32)data[6] << 16) | ((uint32)data[7] << 24);
	uint32 palSize = (uint32)(data[8] | (data[9] << 8));
	const uint32 available = size - kCPSHeaderSize;
	if (palSize > available) {
		warning("CPS palette of %u bytes cut to the %u left in the file", palSize, available);
		palSize = available;
	}
	if (palData && palSize) {
		debug(9, "Loading a palette of size %i from %s", palSize, "CPS");
		memcpy(palData, data + kCPSHeaderSize, palSize < kPaletteSize ? palSize : kPaletteSize);
	}
	// The palette is stepped over by its full size, even when palData is null or took just 768
	// bytes. In a 1000-byte file with a 768-byte palette the picture starts at 778 and has 222
	// bytes.
	const uint8 *src = data + kCPSHeaderSize + palSize;
	const uint32 srcSize = available - palSize;
	// The picture lands on one page, and never more than the file holds.
	if (imageSize > kPageBytes)
		imageSize = kPageBytes;
	switch (compression) {
	case 0:
		memcpy(page, src, imageSize < srcSize ? imageSize : srcSize);
		break;
	case 3:
		Screen::decodeFrame3(src, srcSize, page, imageSize);
		break;
	case 4:
		Screen::decodeFrame4(src, srcSize, page, imageSize);
		break;
	default:
		error("Unhandled bitmap compression %d", compression);
	}
}

// Loads a CPS file straight into dstPage. The page number is checked before getPagePtr gets it,
// and the file's buffer is freed on both ways out once it is loaded.
void KyraEngine::copyBitmap(const char *filename, int tempPage, int dstPage, uint8 *palData) {
	debug(9, "KyraEngine::copyBitmap('%s', %d, %d, 0x%X)", filename, tempPage, dstPage, (unsigned)(uintptr_t)palData);
	uint32 fileSize = 0;
	uint8 *srcData = _res->fileData(filename, &fileSize);
	if (!srcData) {
		warning("couldn't load bitmap '%s'", filename);
		return;
	}
	if (dstPage < 0 || dstPage >= Screen::SCREEN_PAGE_NUM) {
		warning("copyBitmap: no page %d", dstPage);
		free(srcData);
		return;
	}
	decodeCPS(srcData, fileSize, _screen->getPagePtr(dstPage), palData);
	free(srcData);
}

} // End of namespace Kyra
