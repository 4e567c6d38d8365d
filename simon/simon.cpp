// Simon engine: construction, set-up from the settings, the main loop, the event pump and
// VGA clock, shutdown.
#include "simon/simon.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/system.h"
#include "gui/about.h"
#include "simon/debugger.h"
#include "simon/sound.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Simon {

namespace {

// The editions' file names.
const GameFileNames kSimon1AcornFileNames = {"DATA", "", "SIMON", "SIMON.MP3", "SIMON.OGG", "SIMON.FLA", "EFFECTS", "EFFECTS.MP3", "EFFECTS.OGG", "EFFECTS.FLA", "GAMEBASE"};
const GameFileNames kSimon1AmigaFileNames = {"", "", "", "SIMON.MP3", "SIMON.OGG", "SIMON.FLA", "", "", "", "", "gameamiga"};
const GameFileNames kSimon1DemoFileNames = {"", "", "", "", "", "", "", "", "", "", "GDEMO"};
const GameFileNames kSimon1DosFileNames = {"SIMON.GME", "SIMON.WAV", "SIMON.VOC", "SIMON.MP3", "SIMON.OGG", "SIMON.FLA", "EFFECTS.VOC", "EFFECTS.MP3", "EFFECTS.OGG", "EFFECTS.FLA", "GAMEPC"};
const GameFileNames kSimon2TalkieFileNames = {"SIMON2.GME", "SIMON2.WAV", "SIMON2.VOC", "SIMON2.MP3", "SIMON2.OGG", "SIMON2.FLA", "", "", "", "", "GSPTR30"};
const GameFileNames kSimon2FloppyFileNames = {"SIMON2.GME", "", "", "", "", "", "", "", "", "", "GAME32"};
const GameFileNames kFeebleFileNames = {"", "VOICES.WAV", "VOICES.VOC", "VOICES.MP3", "VOICES.OGG", "VOICES.FLA", "", "", "", "", "GAME22"};

} // End of anonymous namespace

// The owned pointers start null, so the destructor can run on an engine whose init failed or whose
// run was never called: free and delete do nothing with null.
SimonEngine::SimonEngine(GameDetector *detector, OSystem *system)
    : Engine(system), _midi() {
	_gameDescription = nullptr;
	_fileNames = nullptr;
	_detector = detector;
	_gameOffsets = nullptr;
	_gameOffsetsCount = 0;
	_vgaDelayBase = 0;
	_tablesEntryBase = _textEntryBase = 0;
	_vgaOpcodeCount = 0;
	_vgaBufferSize = 0;
	_tablesMemSize = 0;
	_musicEntryBase = _effectsEntryBase = 0;
	_keyPressed = 0;
	_gameFile = nullptr;

	_stringTextBlock = nullptr;
	_stringTable = nullptr;
	_stringCount = _stringTableFill = _stringTableCapacity = 0;
	_itemArray = nullptr;
	_itemArraySize = _preloadedItemCount = 0;
	_itemHeapBase = nullptr;
	_itemHeapUsed = _itemHeapSize = 0;
	_iconFileData = nullptr;
	_iconFileSize = 0;
	_hasTblList = _hasStrippedTxt = false;
	_scriptPos = nullptr;
	_scriptEnd = nullptr;
	_localStringTable = 0;
	// A first number above the last makes an empty range until a local string table is built.
	_localStringFirstId = 1;
	_localStringLastId = 0;
	_tablesHeap = nullptr;
	_tablesHeapUsed = _tablesHeapSize = 0;
	_tablesOriginUsed = _textOriginUsed = 0;
	_subroutineListOrigin = _subroutineList = nullptr;
	_currentTable = 0;
	_appendSub = nullptr;
	_appendLine = nullptr;

	_lastAnimTick = 0;
	_pointerMovedAt = 0;
	_eventsSeen = 0;
	_scriptCutShort = _suppressIconRefresh = _textFlushBusy = _fadeInPause = _inTimerCallback = 0;
	// A multiplier of the tick period and of the wait slice, so it must never be 0: with a zero
	// period the tick loop in delay would not end.
	_slowDown = 1;
	_fastMode = 0;
	_frontBufferDrawing = 0;
	_debugMode = 0;
	_language = 0;
	_pause = 0;
	_dumpScripts = _traceOpcodes = _dumpVgaScripts = _traceVga = _dumpSprites = _dumpImages = 0;
	_speech = _subtitles = _fade = 1;

	_sentenceVerb = _sentenceNoun1 = _sentenceNoun2 = _sentenceAdj1 = _sentenceAdj2 = 0;
	_subjectItem = _objectItem = _playerItem = nullptr;
	_leftButtonDown = 0;
	_showPreposition = 0;
	_mouseHideCount = 0;

	_lastTime = 0;
	_timeEventList = _runningTimeEvent = nullptr;
	_baseTime = 0;

	_mouseX = _mouseY = _mouseXOld = _mouseYOld = 0;
	_dummyItem1 = (Item *)calloc(1, sizeof(Item));
	_dummyItem2 = (Item *)calloc(1, sizeof(Item));
	_dummyItem3 = (Item *)calloc(1, sizeof(Item));
	_lockWord = 0;
	_screenWidth = 320;
	_screenHeight = 200;
	_skipSpeech = _exitCutscene = 0;
	_soundFileId = 0;
	_lastMusicPlayed = _nextMusicToPlay = -1;
	_vgaDelayFactor = 1;
	memset(_variableArray, 0, sizeof(_variableArray));
	memset(_stringBuffers, 0, sizeof(_stringBuffers));
	_freeStringSlot = 0;

	_midiDriverObject = nullptr;
	_midiDriver = kMidiDriverNull;
	_frameCount = 0;
	_sound = nullptr;
	_effectsPaused = _ambientPaused = _musicPaused = 0;
	_debugger = nullptr;
	_dumpFile = nullptr;
	_quickRequestKind = _quickRequestSlot = 0;
	memset(_quickRequestName, 0, sizeof(_quickRequestName));
	_eventMouseX = _eventMouseY = 0;
	_frontBuf = _backBuf = _screenBuf = _shownBuf = nullptr;
	_shownValid = false;
	_screenRows.top = _shownRows.top = 0;
	_screenRows.bottom = _shownRows.bottom = 0;
	_bufferWrites = _vgaLoads = 0;
	_frameAsShown = _tickShowing = false;
	_drawReusable = true;
	memset(&_composed, 0, sizeof(_composed));
	memset(_vgaBufferPointers, 0, sizeof(_vgaBufferPointers));
	_vgaBufferBase = _vgaBufStart = _vgaBufEnd = _vgaBufFree = nullptr;
	_quitRequested = false;

	_scriptDepth = 0;
	_scriptCondition = true;
	_opcodeTable = nullptr;
	memset(_vcItemArray, 0, sizeof(_vcItemArray));
	memset(_itemSlots, 0, sizeof(_itemSlots));
	memset(_gameFlags, 0, sizeof(_gameFlags));
	memset(_gameFlags2, 0, sizeof(_gameFlags2));
	memset(_gameFlags3, 0, sizeof(_gameFlags3));
	memset(_nameStringIds, 0, sizeof(_nameStringIds));
	memset(_descStringIds, 0, sizeof(_descStringIds));
	memset(_descSpeechIds, 0, sizeof(_descSpeechIds));
	_marks = 0;
	_chanceBias = 0;

	_lastBufferPitch = 0;
	memset(_displayPalette, 0, sizeof(_displayPalette));
	memset(_currentPalette, 0, sizeof(_currentPalette));
	memset(_scratchBuf, 0, sizeof(_scratchBuf));
	_lastMirroredImage = nullptr;
	_fadeInCount = 0;
	_paletteState = 0;
	_fadedOut = 0;
	_fadeColorCount = 0;
	memset(_vgaWindowTable, 0, sizeof(_vgaWindowTable));
	const VgaWindow windows[5] = {{0, 0, 20, 200}, {0, 0, 3, 136}, {17, 0, 3, 136}, {0, 0, 20, 200}, {0, 0, 20, 134}};
	// Only the first five entries are preset; the rest of the table keeps the zeros of the memset
	// above.
	memcpy(_vgaWindowTable, windows, sizeof(windows));

	_zoneScripts = _zoneImages = _zoneSounds = nullptr;
	_zoneScriptsSize = _zoneImagesSize = _zoneSoundsSize = 0;
	_vgaActiveZone = _vgaSpriteId = _vgaSpriteZone = 0;
	_protectedZone = 0xFFFF;
	_vgaMark1 = _vgaMark2 = nullptr;
	_videoVar4 = _overlapFound = 0;
	memset(_vgaEndCode, 0, sizeof(_vgaEndCode));
	_vgaScriptPos = _vgaScriptStart = _vgaScriptEnd = nullptr;
	_vgaWindowNum = 0;
	_spriteListChanges = 0;
	_screenDirty = 0;
	_vgaTickCount = 0;
	_vgaFrameCount = _vgaWaitTicks = _vgaSkipTicks = _vgaWaitIdent = 0;
	_nextDueDelay = 0;
	_syncFlag = _thirdPassToggle = _regionCopyRequest = 0;
	_scrollColumn = _scrollColumnMax = _scrollStepsLeft = _scrollDirection = 0;
	_scrollLines = 134;
	_scrollImage = nullptr;
	_scrollImageSize = 0;
	_waitForFadeIn = _restoreWindowSwap = _videoModeLines = _beardLoaded = 0;
	_scaleBaseY = 0;
	_scaleFactor = 0;
	memset(_spriteList, 0, sizeof(_spriteList));
	memset(&_spriteEnd, 0, sizeof(_spriteEnd));
	memset(_delayList, 0, sizeof(_delayList));
	memset(_waitList, 0, sizeof(_waitList));
	memset(_pathTable, 0, sizeof(_pathTable));
	memset(_pathTableEnd, 0, sizeof(_pathTableEnd));
	memset(_pathQueueA, 0, sizeof(_pathQueueA));
	memset(_pathQueueB, 0, sizeof(_pathQueueB));
	_pathQueueAWrite = _pathQueueARead = _pathQueueBWrite = _pathQueueBRead = 0;
	_vgaInstructionCount = 0;
	_vgaCallDepth = 0;
	_mouseCursor = 0;
	memset(_hitAreas, 0, sizeof(_hitAreas));
	_hitAreaRecheck = 0;
	_lastHitArea = _namedHitArea = _currentVerbBox = _lastVerbShown = _clickResultArea = nullptr;
	memset(&_noHitArea, 0, sizeof(_noHitArea));
	_defaultVerbHitArea = 0;
	_verbHitArea = 0;
	_chosenSubjectItem = _chosenObjectItem = nullptr;
	_scrollArmed = 0;
	_scrollUpHitArea = _scrollDownHitArea = -1;
	_pointerImageShown = -1;

	memset(_windowList, 0, sizeof(_windowList));
	memset(_windowArray, 0, sizeof(_windowArray));
	_curWindow = 0;
	_textWindow = nullptr;
	memset(_iconArrayFrozen, 0, sizeof(_iconArrayFrozen));
	memset(_iconArrayPending, 0, sizeof(_iconArrayPending));
	_lineCharCount = _lineCharMax = 0;
	_wordLength = 0;
	memset(_wordBuffer, 0, sizeof(_wordBuffer));
	_messageWindowSet = false;
	memset(_textLocations, 0, sizeof(_textLocations));
	_waitVga200 = _speechWaitDone = 0;

	_panelLoadMode = _panelHasMore = _panelEditing = 0;
	_panelFirstSlot = _panelLastFirstSlot = 1;
	memset(_saveFileNameBuffer, 0, sizeof(_saveFileNameBuffer));
	// Adding platform seconds to this gives wall-clock time. With time() at 1000000 and the
	// platform at 5000 ms the base is 999995, so at 8000 ms the sum is 1000003.
	_wallClockBase = (uint32)time(nullptr) - _system->getMillis() / 1000;
	_dumpFolder = "dumps";

	initVgaOpcodeTable();
}

// The MIDI player is closed before its output driver is deleted, because it was handed that driver
// in init. The dummy items and screen buffers come from calloc and go through free; the objects
// made with new go through delete.
SimonEngine::~SimonEngine() {
	freeGameData();
	_midi.close();
	delete _midiDriverObject;
	free(_dummyItem1);
	free(_dummyItem2);
	free(_dummyItem3);
	delete _sound;
	deleteDebugger();
	for (TextWindowRecord &w : _windowList) {
		delete w.iconArray;
		w.iconArray = nullptr;
	}
	free(_frontBuf);
	free(_backBuf);
	free(_screenBuf);
	free(_shownBuf);
	free(_vgaBufferBase);
}

// Clears each owned pointer after releasing it, so a repeated call releases nothing twice. The
// string table goes before the text block its entries point into.
void SimonEngine::freeGameData() {
	delete _gameFile;
	_gameFile = nullptr;
	clearTimeEvents();
	free(_stringTable);
	_stringTable = nullptr;
	free(_stringTextBlock);
	_stringTextBlock = nullptr;
	free(_itemArray);
	_itemArray = nullptr;
	_itemArraySize = 0;
	free(_itemHeapBase);
	_itemHeapBase = nullptr;
	free(_tablesHeap);
	_tablesHeap = nullptr;
	_subroutineList = _subroutineListOrigin = nullptr;
	_tblList.clear();
	_strippedTxt.clear();
	_hasTblList = _hasStrippedTxt = false;
	free(_iconFileData);
	_iconFileData = nullptr;
	free(_gameOffsets);
	_gameOffsets = nullptr;
	_gameOffsetsCount = 0;
}

bool SimonEngine::configBool(const char *key, bool byDefault) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	return cm.hasKey(key) ? cm.getBool(key) : byDefault;
}

// Adds both spellings because a case-sensitive file system holds only one of them. The names are
// appended to the data path as they stand, with no separator put between.
void SimonEngine::addSearchFolder(const char *lower, const char *upper) {
	Common::File::addDefaultDirectory(_gameDataPath + lower);
	Common::File::addDefaultDirectory(_gameDataPath + upper);
}

// Needs the game row and, for Simon 2, the _midiDriver that init detected, so init calls it after
// the music set-up. The Feeble branch leaves the archive entry bases at the constructor's 0.
void SimonEngine::setPerGameConstants() {
	_vgaDelayBase = 1;
	switch (getGameType()) {
	case GType_FF:
		_vgaOpcodeCount = 85;
		_vgaBufferSize = 7500000;
		_tablesMemSize = 200000;
		break;
	case GType_SIMON2: {
		_tablesEntryBase = 395;
		_textEntryBase = 375;
		_vgaOpcodeCount = 75;
		_vgaBufferSize = 2000000;
		_tablesMemSize = 100000;
		// Either the setting or a detected MT-32 is enough to select the music at 435; with
		// neither, the music starts at 282.
		const bool native = configBool("native_mt32", false) || _midiDriver == kMidiDriverMT32;
		_musicEntryBase = native ? 435 : 282;
		_effectsEntryBase = 415;
		break;
	}
	default:
		_tablesEntryBase = 394;
		_textEntryBase = 365;
		_vgaOpcodeCount = 64;
		_vgaBufferSize = 1000000;
		_tablesMemSize = 50000;
		_musicEntryBase = 329;
		_effectsEntryBase = 0;
		break;
	}
}

// The game type is tested first, so the platform and demo tests apply only to what is neither
// Feeble nor Simon 2. _fileNames then points at a constant table and is never freed.
void SimonEngine::chooseFileNames() {
	if (getGameType() == GType_FF)
		_fileNames = &kFeebleFileNames;
	else if (getGameType() == GType_SIMON2)
		_fileNames = (getFeatures() & kFeatureTalkie) ? &kSimon2TalkieFileNames : &kSimon2FloppyFileNames;
	else if (getPlatform() == Common::kPlatformAcorn)
		_fileNames = &kSimon1AcornFileNames;
	else if (getPlatform() == Common::kPlatformAmiga)
		_fileNames = &kSimon1AmigaFileNames;
	else if (getGameId() == 6)
		_fileNames = &kSimon1DemoFileNames;
	else
		_fileNames = &kSimon1DosFileNames;
}

// Fixes the game first, since almost every later choice depends on its type, platform or features.
// When none is found it returns before the screen, mixer or MIDI are touched. Sound and MIDI
// failures only warn, and the game starts without them.
int SimonEngine::init(GameDetector &detector) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();

	// Has to come before selectGame, which probes the search path: the game's files may lie in
	// this folder.
	addSearchFolder("execute/", "EXECUTE/");
	if (!_gameDescription && !selectGame())
		return -1;

	// Read early because the subtitle rules and the choice of voice folder below depend on it.
	_language = (int16)Common::parseLanguage(cm.get("language"));

	// The size is used twice: for the platform's screen here and for the buffers
	// allocScreenBuffers makes in run.
	if (getGameType() == GType_FF) {
		_screenWidth = 640;
		_screenHeight = 480;
	} else {
		_screenWidth = 320;
		_screenHeight = 200;
	}

	if (!_mixer->isReady())
		warning("Sound initialization failed. Features of the game that depend on sound synchronization will most likely break");
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, cm.getInt("sfx_volume"));
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, cm.getInt("music_volume"));

	// Size and graphics mode are set within one transaction, so the platform applies them together
	// at its end instead of switching modes twice.
	_system->beginGFXTransaction();
	initCommonGraphics(detector);
	_system->initSize(_screenWidth, _screenHeight, -1);
	if (getGameType() == GType_FF)
		_system->setGraphicsMode("1x");
	_system->endGFXTransaction();

	_midiDriver = kMidiDriverNull;
	MidiDriver *driver;
	// The Amiga skips detection: it gets the null driver and _midiDriver stays kMidiDriverNull,
	// which also keeps the MT-32 tests below false unless the setting asks for it.
	if (getPlatform() == Common::kPlatformAmiga) {
		driver = MidiDriver::createDriver(kMidiDriverNull);
	} else {
		_midiDriver = MidiDriver::detectMusicDriver(kMidiFlagAdlib | kMidiFlagNative);
		driver = MidiDriver::createDriver(_midiDriver);
	}
	const bool nativeMt32 = configBool("native_mt32", false);
	// When no driver could be made, AdLib takes over and no channel mask is set. The mask 0x03FE
	// has bits 1 to 9 set and is given only to a driver treated as an MT-32.
	if (!driver)
		driver = createAdlibMidiDriver(_mixer);
	else if (nativeMt32 || _midiDriver == kMidiDriverMT32)
		driver->property(MidiDriver::kPropChannelMask, 0x03FE);
	_midiDriverObject = driver;

	// Instruments are remapped only for Simon 1 and only when the output is not an MT-32, which
	// needs no translation.
	_midi.setMt32ToGmMapping(getGameType() == GType_SIMON1 && !nativeMt32 && _midiDriver != kMidiDriverMT32);
	_midi.setOutputDriver(driver);
	const int ret = _midi.open();
	if (ret)
		warning("MIDI Player init failed: \"%s\"", MidiDriver::getErrorName(ret));
	_midi.setMasterVolume(cm.getInt("music_volume"));

	// Level 0 already turns debug mode on; only a negative level leaves it off.
	_debugMode = gDebugLevel >= 0 ? 1 : 0;

	if (cm.hasKey("music_mute") && cm.getBool("music_mute")) {
		_musicPaused ^= 1;
		_midi.pauseMusic(_musicPaused != 0);
	}
	if (getGameType() == GType_SIMON2 && cm.hasKey("speech_mute") && cm.getBool("speech_mute"))
		_speech = 0;

	// The cast sends a negative language to this branch as well: -1 becomes 65535, which is above
	// 1. Here subtitles stay on unless the setting exists and is off; the other branch takes the
	// setting's value directly.
	if ((getGameType() == GType_SIMON1 && (uint16)_language > 1) ||
	    (getGameType() == GType_SIMON2 && _language == Common::kLanguageHebrew)) {
		if (cm.hasKey("subtitles") && !cm.getBool("subtitles"))
			_subtitles = 0;
	} else {
		_subtitles = cm.getBool("subtitles") ? 1 : 0;
	}
	// With speech muted a talkie would give the player no dialogue at all, so this overrides a
	// setting that turned subtitles off.
	if ((getFeatures() & kFeatureTalkie) && !_speech)
		_subtitles = 1;

	if (cm.hasKey("fade") && !cm.getBool("fade"))
		_fade = 0;
	// Zero and negative values are ignored and the factor stays 1, because a tick period of 0
	// would keep delay's tick loop running forever.
	if (cm.hasKey("slow_down") && cm.getInt("slow_down") > 0)
		_slowDown = cm.getInt("slow_down");

	_system->setFeatureState(OSystem::kFeatureAutoDirtyRects, true);

	setPerGameConstants();
	chooseFileNames();
	if (getGameType() == GType_SIMON2 && (getFeatures() & kFeatureTalkie))
		addSearchFolder("voices/", "VOICES/");
	// The dubbed versions keep their voices in a folder of their own. Any language not listed adds
	// none and uses the search path as it is.
	if (getGameType() == GType_SIMON1 && (getFeatures() & kFeatureTalkie)) {
		switch (_language) {
		case Common::kLanguageFrench:
			addSearchFolder("french/", "FRENCH/");
			break;
		case Common::kLanguageItalian:
			addSearchFolder("italian/", "ITALIAN/");
			break;
		case Common::kLanguageSpanish:
			addSearchFolder("spanish/", "SPANISH/");
			break;
		case Common::kLanguageHebrew:
			addSearchFolder("hebrew/", "HEBREW/");
			break;
		default:
			break;
		}
	}
	return 0;
}

// Relies on a successful init for the screen size, the file names and the per-game sizes. The
// buffers and heaps are made first, then the sound and debugger objects, then the game data are
// loaded, and only then does the sentence loop start.
int SimonEngine::run() {
	if (!_dumpFile)
		_dumpFile = stdout;

	allocScreenBuffers();

	makeItemHeap();
	makeTablesHeap();
	allocVgaMemory();

	_sound = new Sound(this, _fileNames, _mixer);
	createDebugger();

	// The flags start at 0, so toggling them pauses the effects. Game id 0 has its effects
	// switched in the MIDI player, the others in the Sound object.
	if (configBool("sfx_mute", false)) {
		if (getGameId() == 0) {
			_midi._sfxEnabled = !_midi._sfxEnabled;
		} else {
			_effectsPaused ^= 1;
			_sound->pauseEffects(_effectsPaused != 0);
		}
	}

	// The script file must be loaded before openGameArchive, which runs the start-up subroutine.
	// The event for subroutine 1, with timeout 0, is queued between the two.
	loadGameScriptFile(_fileNames->gamepc_filename);
	addTimeEvent(0, 1);
	openGameArchive();

	// Set again because the start-up subroutine has run by now; whatever it left in these fields
	// is dropped.
	_lastMusicPlayed = -1;
	_vgaDelayFactor = 1;
	_dumpScripts = _traceOpcodes = _dumpVgaScripts = _traceVga = _dumpSprites = 0;
	// The levels do not add up: level 3 traces the VGA scripts only, not the opcodes of level 2 as
	// well.
	switch (gDebugLevel) {
	case 2:
		_traceOpcodes = 1;
		break;
	case 3:
		_traceVga = 1;
		break;
	case 4:
		_dumpScripts = 1;
		break;
	case 5:
		_dumpVgaScripts = 1;
		break;
	default:
		break;
	}

	// Overrides what init took from the settings: a game without speech always shows its text, and
	// Simon 1 talkies in US English or German start without it. Other talkies keep init's choice.
	// The muted-speech rule is not undone, as init mutes speech for Simon 2 only.
	if (!(getFeatures() & kFeatureTalkie))
		_subtitles = 1;
	else if (getGameType() == GType_SIMON1 && (_language == Common::kLanguageEnglishUS || _language == Common::kLanguageGerman))
		_subtitles = 0;

	// The flag is tested again after the wait, since a quit can end the wait with no sentence to
	// execute. The delay between sentences keeps events and animation going.
	while (!_quitRequested) {
		waitForSentence();
		if (_quitRequested)
			break;
		executeSentence();
		delay(100);
	}

	// Only a platform whose quit returns gets here; the game data go with the engine.
	return 0;
}

// One byte per pixel: 64000 bytes at 320x200, 307200 at 640x480. Old buffers are not freed, so
// this is to be called once per engine.
void SimonEngine::allocScreenBuffers() {
	const uint32 screenSize = (uint32)(_screenWidth * _screenHeight);
	_frontBuf = (byte *)calloc(screenSize, 1);
	_backBuf = (byte *)calloc(screenSize, 1);
	_screenBuf = (byte *)calloc(screenSize, 1);
	_shownBuf = (byte *)calloc(screenSize, 1);
	_shownValid = false;
	_screenRows.top = _shownRows.top = 0;
	// The whole height is marked as possibly different from the background, so no row is skipped
	// when the first frames are built.
	_screenRows.bottom = _shownRows.bottom = _screenHeight;
	_frameAsShown = false;
	_composed.valid = false;
}

// Mostly records input in fields that the game loops read later. Quick saves, the about box, the
// debugger and quitting act at once, from inside whichever wait pumped the event.
void SimonEngine::handleEvent(const OSystem::Event &event) {
	switch (event.type) {
	case OSystem::kEventKeyDown: {
		const int key = event.kbd.keycode;
		const byte flags = event.kbd.flags;
		// The flags must equal Ctrl or Alt alone, so a digit with a further modifier is no quick
		// request. Key 7 gives slot 7 and key 0 gives slot 10; Alt saves and Ctrl loads.
		if (key >= '0' && key <= '9' && (flags == OSystem::kKeyFlagCtrl || flags == OSystem::kKeyFlagAlt)) {
			_quickRequestSlot = (uint8)(key == '0' ? 10 : key - '0');
			snprintf(_quickRequestName, sizeof(_quickRequestName), "Quicksave %d", _quickRequestSlot);
			_quickRequestKind = flags == OSystem::kKeyFlagAlt ? 1 : 2;
			// Acts at once only while the pointer is not hidden and no preposition is showing;
			// otherwise the request just stays in its fields.
			if (_mouseHideCount == 0 && !_showPreposition)
				quickSaveOrLoad();
		} else if (flags == OSystem::kKeyFlagCtrl) {
			if (key == 'a') {
				GUI::AboutDialog about;
				about.runModal();
			} else if (key == 'f') {
				_fastMode ^= 1;
			} else if (key == 'd') {
				attachDebugger(nullptr);
			}
		}
		// Backspace is taken from the key code, other keys from the low byte of their character.
		// The shortcuts above end up here too and replace the last key.
		_keyPressed = key == 8 ? 8 : (uint8)(event.kbd.ascii & 0xFF);
		break;
	}
	case OSystem::kEventMouseMove:
		_eventMouseX = event.mouse.x;
		_eventMouseY = event.mouse.y;
		break;
	case OSystem::kEventLButtonDown:
		_leftButtonDown++;
		break;
	case OSystem::kEventRButtonDown:
		if (getGameType() == GType_SIMON1)
			_skipSpeech = 1;
		else
			_exitCutscene = 1;
		break;
	case OSystem::kEventQuit:
		shutdown();
		break;
	default:
		break;
	}
}

namespace {

// A wait looks for input every slice for this long after the pointer last moved.
const uint32 kPointerLookMs = 100;

} // End of anonymous namespace

// All moves in one batch are stamped with the caller's clock reading. A quit stops the pump at
// once and leaves later events in the queue. The counter lets delayUntilTick see whether anything
// arrived.
bool SimonEngine::pollInput(uint32 now) {
	OSystem::Event event;
	while (_system->pollEvent(event)) {
		handleEvent(event);
		_eventsSeen++;
		if (event.type == OSystem::kEventMouseMove)
			_pointerMovedAt = now;
		if (_quitRequested)
			return false;
	}
	return true;
}

// Fast mode ignores the slow-down. Otherwise a factor of 2 gives 90 ms for Simon 2 and 100 ms for
// the other games.
uint32 SimonEngine::tickPeriod() const {
	if (_fastMode)
		return 10;
	return (getGameType() == GType_SIMON2 ? 45 : 50) * (uint32)_slowDown;
}

// Replaces a run of short delay calls by one long sleep. Since each delay call draws one random
// number, the skipped calls are made up for with the same number of draws; otherwise the game's
// random sequence would depend on which wait was used.
void SimonEngine::delayUntilTick(uint amount) {
	if (_quitRequested)
		return;
	const uint32 start = _system->getMillis(), period = tickPeriod();
	// In these cases the calls cannot be merged: ticks are held, a tick is already due, or input
	// or the debugger needs attention every slice. Ruling out 0 also protects the division by
	// amount below.
	if (amount == 0 || amount > 20 * (uint)_slowDown || _fastMode || _pause || _inTimerCallback || isDebuggerAttached() ||
	    start - _pointerMovedAt < kPointerLookMs || _lastAnimTick + period <= start) {
		delay(amount);
		return;
	}
	// The first call as delay would make it: nothing due, so only input can end it.
	_rnd.getRandomNumber(2);
	_eventsSeen = 0;
	if (!pollInput(start))
		return;
	// Something arrived, so the caller must look at it after one ordinary wait instead of sleeping
	// on to the tick.
	if (_eventsSeen) {
		_system->delayMillis(amount);
		return;
	}
	// The calls after it see nothing until the one at or after the next tick's due time:
	// sleep until that call, which runs the tick.
	const uint32 due = _lastAnimTick + period;
	// Rounds up to whole calls. With the tick due in 45 ms and an amount of 10 this is (45 + 9) /
	// 10 = 5 calls, a sleep of 50 ms; one draw was made above and the loop makes the other four.
	const uint32 calls = (due - start + amount - 1) / amount;
	_system->delayMillis(calls * amount);
	for (uint32 i = 1; i < calls; i++)
		_rnd.getRandomNumber(2);
	const uint32 now = _system->getMillis();
	// The tick is due by now, so this last delay runs it and draws its own random number.
	if (pollInput(now))
		delay(amount);
}

// Can be entered again from a tick, since the animation callback may itself wait. The inner call
// still polls input and sleeps but runs no ticks, because _inTimerCallback is set.
void SimonEngine::delay(uint amount) {
	if (_quitRequested)
		return;
	const uint32 start = _system->getMillis();
	uint32 now = start;

	if (isDebuggerAttached())
		debuggerOnFrame();

	const uint32 period = tickPeriod();
	// The value is not used; the draw only moves the generator on, once per call.
	_rnd.getRandomNumber(2);

	// The wait keeps the pace of looking every slice: the ticks due before its last look
	// run inside it, those after wait for the next call, it looks for input at that last
	// look and it returns at the first slice past the amount. In between it sleeps until
	// the next tick; while the pointer moves (the joystick's pointer moves a step a look at
	// most) it looks every slice as well.
	const uint slice = _fastMode ? 1 : 20 * (uint)_slowDown;
	// An amount below the slice becomes the step itself: 5 gives one 5 ms step, while 100 with no
	// slow-down gives five steps of 20.
	const uint32 step = amount < slice ? amount : slice;
	uint32 look = start + step;
	bool woken = false;
	for (;;) {
		// After a sleep the input comes first: the tick due now sees what came before it.
		if (woken && !pollInput(now))
			return;
		while (!_inTimerCallback && _lastAnimTick + period <= now && !_pause) {
			// Small backlogs are caught up tick by tick. With a 50 ms period and the last tick at
			// 1000, a clock of 1120 runs two ticks (1050 and 1100); at 1300, three periods or more
			// behind, one tick runs and the schedule restarts from 1300.
			_lastAnimTick += period;
			// A long stall costs one tick, not a burst.
			if (_lastAnimTick + period * 2 <= now)
				_lastAnimTick = now;
			_inTimerCallback = 1;
			vgaTimerCallback();
			_inTimerCallback = 0;
			if (_quitRequested)
				return;
		}
		if (!woken && !pollInput(now))
			return;

		// A zero amount has still run the ticks that were due; it leaves here without sleeping.
		if (amount == 0)
			return;
		const uint32 after = _system->getMillis();
		// Time the work took (a wait inside a tick) moves the slices on.
		if (after > now)
			look = after + step;
		// The end is rounded up to a whole step. From 1000 with amount 100 and step 20, end is
		// 1100 and the last look 1080. A tick due at 1045 wakes the wait then, one due at 1090 is
		// left to the next call, and a recently moved pointer brings the wake forward to 1020.
		uint32 end = look;
		while (end < start + amount)
			end += step;
		const uint32 lastLook = end - step;
		uint32 wake = end;
		if (lastLook >= look && lastLook > after)
			wake = lastLook;
		const uint32 due = _lastAnimTick + period;
		if (!_inTimerCallback && !_pause && due > after && due <= lastLook && due < wake)
			wake = due;
		if ((_fastMode || after - _pointerMovedAt < kPointerLookMs) && look < wake)
			wake = look;
		_system->delayMillis(wake > after ? wake - after : 0);
		now = _system->getMillis();
		if (now >= end)
			return;
		woken = true;
		// Moves to the next slice still ahead on the same grid: after waking at 1045 for a tick,
		// the look at 1020 becomes 1060.
		while (look <= now)
			look += step;
	}
}

// The flag and the MIDI close come before the platform's quit, because nothing after that call
// runs where it does not return. The destructor closes the player again when it does.
void SimonEngine::shutdown() {
	_quitRequested = true;
	_midi.close();
	_system->quit();
}

// Makes the object only if there is none. Until run has called this, the helpers below do nothing,
// so an early Ctrl+D or error has no console.
void SimonEngine::createDebugger() {
	if (!_debugger)
		_debugger = new Debugger(this);
}

void SimonEngine::deleteDebugger() {
	delete _debugger;
	_debugger = nullptr;
}

bool SimonEngine::isDebuggerAttached() const {
	return _debugger && _debugger->isAttached();
}

void SimonEngine::attachDebugger(const char *entry) {
	if (_debugger)
		_debugger->attach(entry);
}

void SimonEngine::debuggerOnFrame() {
	if (_debugger)
		_debugger->onFrame();
}

void SimonEngine::setSfxVolume(int volume) {
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, volume);
}

// out must have room for 1024 bytes; longer text is cut to 1023 characters and the terminator. An
// error raised while the console is already attached is only formatted, so the console is not
// entered a second time.
void SimonEngine::formatErrorMessage(const char *in, char *out) {
	snprintf(out, 1024, "%s", in);
	// The console shows the error before the program ends.
	if (_debugger && !isDebuggerAttached()) {
		printf("%s\n", out);
		attachDebugger(out);
		debuggerOnFrame();
	}
}

} // End of namespace Simon
