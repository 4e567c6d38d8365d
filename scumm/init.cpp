// Engine start: screen, CD, sound and music, language and Korean modes, renderers, the index,
// and the reset of the game state that restart runs again.
#include "base/gameDetector.h"
#include "common/build-variant.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "scumm/actor.h"
#include "scumm/akos.h"
#include "scumm/charset.h"
#include "scumm/costume.h"
#include "scumm/debugger.h"
#include "scumm/imuse.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/insane/insane.h"
#include "scumm/korean.h"
#include "scumm/logic_he.h"
#include "scumm/master_volume.h"
#include "scumm/player_nes.h"
#include "scumm/player_v2.h"
#include "scumm/player_v2a.h"
#include "scumm/player_v3a.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v6.h"
#include "scumm/sound.h"
#include "scumm/sprite_he.h"
#include "scumm/verbs.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

namespace {

// The heap budget of the resource manager.
const uint32 kHeapAkos = 6291456;
// Budgets in bytes. kHeapClassic is the upper threshold for games without AKOS costumes, and
// kHeapLow is the lower threshold for every game.
const uint32 kHeapClassic = 550000;
const uint32 kHeapLow = 400000;

// Both Hercules colours share one screen layout, so init asks this instead of naming each mode.
bool isHerculesMode(int mode) {
	return mode == Common::kRenderModeHercGreen || mode == Common::kRenderModeHercAmber;
}

} // End of anonymous namespace

// Reads the leading decimal number of a setting. The fallback serves only text that has no number
// at its start: "loud" gives the fallback with a warning, "12abc" gives 12, and an empty text
// gives 0 without looking at the fallback.
int ScummEngine::configInt(const char *key, int fallback) {
	const Common::String &text = Common::ConfigManager::instance().get(key);
	if (text.isEmpty())
		return 0;
	char *end;
	long value = strtol(text.c_str(), &end, 10);
	// strtol leaves end at the start of the text when it could read no digits, which tells such
	// text apart from a genuine "0".
	if (end == text.c_str()) {
		warning("Setting \"%s\" is '%s', no number: %d is used", key, text.c_str(), fallback);
		return fallback;
	}
	// long can be wider than int, so the value is clipped first; a plain cast could turn a huge
	// number into an unrelated one.
	return (int)CLIP<long>(value, INT_MIN, INT_MAX);
}

// Sets the engine up in dependent steps. The music engine is chosen before iMuse is given its
// sound table, the variables are mapped before VAR() is used, and _numActors is settled before
// scummInit sizes the actor arrays by it. The only return value is 0.
int ScummEngine::init(GameDetector &detector) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();

	// Size and graphics mode are set inside one transaction, so the backend can apply them
	// together at endGFXTransaction.
	_system->beginGFXTransaction();
	initCommonGraphics(detector);
	// Hercules has a fixed 720 by 350 screen whatever the game's own size. pollInputEvents
	// converts mouse positions back from it to game coordinates.
	if (isHerculesMode(_renderMode)) {
		_system->initSize(720, 350, 1);
		_gameFeatures |= GF_HIGH_RES;
		_system->setGraphicsMode("1x");
	} else {
		_system->initSize(_screenWidth, _screenHeight, detector._force1xOverlay ? 1 : 2);
		if (_gameFeatures & GF_HIGH_RES)
			_system->setGraphicsMode("1x");
	}
	_system->endGFXTransaction();

	if (_gameFeatures & GF_CD_AUDIO_TRACKS)
		checkCD();
	// A negative number leaves the drive unopened, even for a game with CD tracks.
	int cdrom = configInt("cdrom", 0);
	if (cdrom >= 0 && (_gameFeatures & GF_CD_AUDIO_TRACKS))
		_system->openCD(cdrom);

	_soundFrontEnd = new Sound(this);
	chooseMusicEngine(_allowedMusicDrivers);

	_gameLanguage = Common::parseLanguage(cm.get("language"));
	loadLanguageBundle();
	loadDoubleByteFont();

	// The three flags are cleared first because only the Korean branch sets them; with another
	// language they stay false.
	v1KoreanMode = v1KoreanOnly = v1HighResGame = false;
	if (_gameLanguage == Common::kLanguageKorean) {
		v1KoreanMode = cm.getBool("v1_korean_mode");
		// V1-only is tied to V1 mode, so the setting alone has no effect. High resolution holds
		// for version 8, or above HE 72 when V1 mode is on.
		v1KoreanOnly = cm.getBool("v1_korean_only") && v1KoreanMode;
		v1HighResGame = _version == 8 || (_heversion > 72 && v1KoreanMode);
		// GID_DIG takes this branch whatever the setting says, GID_COMI only when V1 mode was
		// asked for. All three flags go back to false, so the V2 test below can still succeed.
		if (_gameId == GID_DIG || (_gameId == GID_COMI && v1KoreanMode)) {
			// "This game cannot use the V1 system."
			warning("V1 \xbd\xc3\xbd\xba\xc5\xdb\xc0\xbb \xbb\xe7\xbf\xeb\xc7\xd2 \xbc\xf6 \xbe\xf8\xb4\xc2 \xb0\xd4\xc0\xd3\xc0\xd4\xb4\xcf\xb4\xd9");
			v1KoreanMode = v1KoreanOnly = v1HighResGame = false;
		} else if (v1KoreanMode) {
			// "The V1 system is used."
			printf("V1 \xbd\xc3\xbd\xba\xc5\xdb\xc0\xbb \xbb\xe7\xbf\xeb\xc7\xd5\xb4\xcf\xb4\xd9.\n");
			initKoreanText(_fileBaseName.c_str());
			// V1 and V2 exclude each other: turning off _cjkMode here leaves V1 as the one in use.
			_cjkMode = false;
		}
		if (!v1KoreanMode && _cjkMode)
			printf("V2 \xbd\xc3\xbd\xba\xc5\xdb\xc0\xbb \xbb\xe7\xbf\xeb\xc7\xd5\xb4\xcf\xb4\xd9.\n");
		// Pushes the message out now instead of leaving it in the stdout buffer.
		fflush(stdout);
	}

	// The platform is tested before the version, so an NES game gets its own renderer whatever its
	// version number. Versions 4 to 7 end at the classic one.
	if (_gamePlatform == Common::kPlatformNES)
		_charset = new CharsetRendererNES(this);
	else if (_version <= 2)
		_charset = new CharsetRendererV2(this, _gameLanguage);
	else if (_version == 3)
		_charset = new CharsetRendererV3(this);
	else if (_version == 8)
		_charset = new CharsetRendererNut(this);
	else
		_charset = new CharsetRendererClassic(this);

	// Renderer and loader are created as a pair in each branch; keep the two matched when adding a
	// costume format. The feature flag wins over the platform tests.
	if (_gameFeatures & GF_AKOS_COSTUMES) {
		_costumeRenderer = new AkosRenderer(this);
		_costumeLoader = new AkosCostumeLoader(this);
	} else if (_gamePlatform == Common::kPlatformC64 && _gameId == GID_MANIAC) {
		_costumeRenderer = new C64CostumeRenderer(this);
		_costumeLoader = new C64CostumeLoader(this);
	} else if (_gamePlatform == Common::kPlatformNES) {
		_costumeRenderer = new NESCostumeRenderer(this);
		_costumeLoader = new NESCostumeLoader(this);
	} else {
		_costumeRenderer = new ClassicCostumeRenderer(this);
		_costumeLoader = new ClassicCostumeLoader(this);
	}

	// Only this game gets the object; processKeyboardInput tests the pointer before passing it the
	// escape key.
	if (_gameId == GID_FT)
		_insaneLogic = new Insane(this);

	// The fallback of -1 lies outside 0 to 255, so text that is no number ends in the warning and
	// not in a load.
	if (cm.hasKey("save_slot")) {
		int slot = configInt("save_slot", -1);
		if (slot >= 0 && slot <= 255)
			requestLoad(slot);
		else
			warning("\"save_slot\" %d is no save slot; the game starts from its beginning", slot);
	}

	allocResTypeData(rtBuffer, makeTag('N', 'O', 'N', 'E'), 10, "buffer", kDynamicResTypeMode);

	// Gives the VAR_ indexes their values, so it must come before the code below that compares
	// them with 0xFF or reads through VAR().
	mapEngineVariables();
	setupOpcodes();

	// The first match wins, so the order counts: HE 80 and up must be tested before HE 72, or they
	// would get 30 actors instead of 62. scummInit allocates exactly this many.
	if (_version == 8)
		_numActors = 80;
	else if (_version == 7 || _gameId == GID_SAMNMAX)
		_numActors = 30;
	else if (_gameId == GID_MANIAC)
		_numActors = 25;
	else if (_heversion >= 80)
		_numActors = 62;
	else if (_heversion >= 72)
		_numActors = 30;
	else
		_numActors = 13;

	_roomOwnerCode = _version >= 7 ? 0xFF : 0x0F;

	readIndexFile();

	// _HEHeapSize counts units of 1024 bytes: 8192 becomes 8388608. Zero falls through to the
	// fixed budgets.
	if (_heversion >= 90 && _HEHeapSize)
		res._maxHeapThreshold = (uint32)_HEHeapSize * 1024;
	else
		res._maxHeapThreshold = (_gameFeatures & GF_AKOS_COSTUMES) ? kHeapAkos : kHeapClassic;
	res._minHeapThreshold = kHeapLow;

	scummInit();
	initEngineVariables();

	// An index of 0xFF means that the game has no such variable; VAR() must not be used with it.
	// The same test guards other variables in the engine.
	if (VAR_DEBUGMODE != 0xFF) {
		VAR(VAR_DEBUGMODE) = _debugModeOn;
		if (_heversion >= 80 && _debugModeOn)
			globalVar(85) = 1;
	}
	if (_gameId == GID_MONKEY_SEGA || _gameId == GID_MONKEY_CD)
		globalVar(74) = 1225;

	// Only the iMuse branch of chooseMusicEngine sets _imusePlayer, hence the test.
	if (_imusePlayer)
		_imusePlayer->setBase(res.address[rtSound]);
	if (_version >= 5)
		_soundFrontEnd->setupSound();

	// An existing console is kept, so it is created at most once.
	if (!_debugConsole)
		_debugConsole = new ScummDebugger(this);
	return 0;
}

// Picks the driver, then one player by the first matching branch, and finally sets the volumes.
// _musicPlayer is the common handle; _imuseDigitalPlayer or _imusePlayer may point to the same
// object, so it must not be deleted through both.
void ScummEngine::chooseMusicEngine(int allowed) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();

	_musicDriver = MidiDriver::detectMusicDriver(allowed);
	_nativeMT32Mode = cm.getBool("native_mt32") || _musicDriver == kMidiDriverMT32;
	// These two games and the Towns driver never run in GS mode; the setting counts only for the
	// rest.
	if (_gameId == GID_TENTACLE || _gameId == GID_SAMNMAX || _musicDriver == kMidiDriverTowns)
		_gsMode = false;
	else
		_gsMode = cm.getBool("enable_gs");

	// The three drivers listed produce their sound through the mixer and cannot work without it.
	// Other drivers keep running, so music may still play.
	if (!_mixer->isReady()) {
		warning("Sound mixer initialization failed");
		if (_musicDriver == kMidiDriverAdlib || _musicDriver == kMidiDriverPCSpeaker ||
		    _musicDriver == kMidiDriverPCjr) {
			_musicDriver = kMidiDriverNull;
			warning("MIDI driver depends on sound mixer, switching to null MIDI driver");
		}
	}

	// Computed after the possible switch to the null driver. Anything but the PC speaker counts as
	// PCjr, the null driver included.
	const bool pcjr = _musicDriver != kMidiDriverPCSpeaker;
	if (_gameFeatures & GF_DIGITAL_IMUSE) {
		_imuseDigitalPlayer = new IMuseDigital(this, 10);
		_musicPlayer = _imuseDigitalPlayer;
	} else if (_gamePlatform == Common::kPlatformC64) {
		// No player at all is a valid result; applyVolumeSettings checks for null before using it.
		_musicPlayer = nullptr;
	} else if (_gamePlatform == Common::kPlatformNES) {
		_musicPlayer = new Player_NES(this);
	} else if (_gamePlatform == Common::kPlatformAmiga && _version == 2) {
		_musicPlayer = new Player_V2A(this);
	} else if (_gamePlatform == Common::kPlatformAmiga && _version == 3) {
		_musicPlayer = new Player_V3A(this);
	} else if (_gamePlatform == Common::kPlatformAmiga && _version < 5) {
		// Versions 2 and 3 were taken above, so this leaves the other Amiga games below version 5
		// without a player. Amiga version 5 goes on to iMuse.
		_musicPlayer = nullptr;
	} else if (_gameId == GID_MANIAC && _version == 1) {
		_musicPlayer = new Player_V1(this, pcjr);
	} else if (_version <= 2) {
		_musicPlayer = new Player_V2(this, pcjr);
	} else if ((_musicDriver == kMidiDriverPCSpeaker || _musicDriver == kMidiDriverPCjr) &&
	           (_version == 3 || _version == 4)) {
		// Versions 3 and 4 use this player only with a speaker driver. If the mixer failed, the
		// driver is now the null one and they go to iMuse instead.
		_musicPlayer = new Player_V2(this, pcjr);
	} else if (_version >= 3 && _heversion < 62) {
		MidiDriver *nativeDriver = MidiDriver::createDriver(_musicDriver);
		// The mask 0x3FE has bits 1 to 9 set and bit 0 clear.
		if (nativeDriver && _nativeMT32Mode)
			nativeDriver->property(MidiDriver::kPropChannelMask, 0x3FE);
		MidiDriver *adlibDriver = nullptr;
		// Adlib is the stand-by when no native driver could be created. Next to a working native
		// driver it is added only if multi_midi is on, the driver is not the null one and the game
		// allows Adlib.
		if (!nativeDriver || (cm.getBool("multi_midi") && _musicDriver != kMidiDriverNull &&
		                      (allowed & kMidiFlagAdlib))) {
			adlibDriver = createAdlibMidiDriver(_mixer);
			if (_gameFeatures & GF_SMALL_BLOCK_HEADER)
				adlibDriver->property(MidiDriver::kPropOldAdlib, 1);
		}
		_imusePlayer = IMuse::create(_system, nativeDriver, adlibDriver);
		_musicPlayer = _imusePlayer;
		if (_imusePlayer) {
			// Without the key the property is not touched, so iMuse keeps its own tempo base.
			if (cm.hasKey("tempo"))
				_imusePlayer->property(IMuse::PROP_TEMPO_BASE, configInt("tempo", 0));
			_imusePlayer->property(IMuse::PROP_NATIVE_MT32, _nativeMT32Mode);
			_imusePlayer->property(IMuse::PROP_GS, _gsMode);
			// The comparison is with the whole set of flags: it holds only if Towns is the sole
			// driver allowed, not if it is one of several.
			if (_heversion >= 60 || allowed == kMidiFlagTowns) {
				_imusePlayer->property(IMuse::PROP_LIMIT_PLAYERS, 1);
				_imusePlayer->property(IMuse::PROP_RECYCLE_PLAYERS, 1);
			}
			if (allowed == kMidiFlagTowns)
				_imusePlayer->property(IMuse::PROP_DIRECT_PASSTHROUGH, 1);
		}
	}

	// Comes last because the volumes go to the player chosen above.
	applyVolumeSettings();
}

// Reads the settings afresh on each call and hands them to the player and mixer.
// processKeyboardInput calls it again after storing a new music volume, so a change is heard
// without a restart.
void ScummEngine::applyVolumeSettings() {
	if (Common::isOlderBuild()) {
		// This path includes the master volume. The levels depend on whether digital iMuse runs,
		// since that player also takes separate group volumes.
		const MasterVolumeLevels levels =
			masterVolumeLevels(configInt("master_volume", 192), configInt("music_volume", 192),
		                       configInt("sfx_volume", 192), configInt("speech_volume", 192), _imuseDigitalPlayer != nullptr);
		if (_musicPlayer)
			_musicPlayer->setMusicVolume(levels.musicEngine);
		_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, levels.music);
		_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, levels.effects);
		_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech, levels.speech);
		if (_imuseDigitalPlayer) {
			_imuseDigitalPlayer->setGroupVolume(IMuseDigital::kVolGroupMusic, levels.groupMusic);
			_imuseDigitalPlayer->setGroupVolume(IMuseDigital::kVolGroupSfx, levels.groupEffects);
			_imuseDigitalPlayer->setGroupVolume(IMuseDigital::kVolGroupVoice, levels.groupSpeech);
		}
		return;
	}
	int music = configInt("music_volume", 192);
	int sfx = configInt("sfx_volume", 192);
	int speech = configInt("speech_volume", 192);
	if (_musicPlayer)
		_musicPlayer->setMusicVolume(music);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, sfx);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, music);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeSpeech, speech);
}

// Puts the game state back to its starting values. Each subclass override calls its parent first
// and then adds or replaces its own part, so the base runs before the rest. Anything allocated
// here must release what an earlier run left.
void ScummEngine::scummInit() {
	_musicTimerAccumulator = 0;
	debug(9, "scummInit");

	// The arguments are the top and bottom lines of the main screen. Version 1 of GID_MANIAC on
	// NES is excluded above and gets the common 16 to 144; later games use the full height.
	if (_gameId == GID_MANIAC && _version == 1 && _gamePlatform == Common::kPlatformC64)
		initScreens(8, 144);
	else if (_gameId == GID_MANIAC && _version == 1 && _gamePlatform != Common::kPlatformNES)
		initScreens(16, 152);
	else if (_version < 7 && _heversion < 71)
		initScreens(16, 144);
	else
		initScreens(0, _screenHeight);

	// An identity map: colour 5 stays colour 5 until something changes it.
	for (int i = 0; i < 256; i++)
		_roomPalette[i] = (byte)i;

	if (_version != 1 && (_gameFeatures & GF_16_COLOURS)) {
		// The second bound keeps the loop inside a shadow palette with fewer than 16 entries.
		for (int i = 0; i < 16 && i < _shadowPaletteSize; i++)
			_shadowPalette[i] = (byte)i;
	}
	setupFixedPalette();

	if (_version >= 4 && _version <= 7)
		loadCharset(1);
	if (_gameFeatures & GF_OLD_BUNDLE)
		loadCharset(0);

	setShake(0);
	_cursor.animated = 1;
	// The class setup precedes the creation of the actors below.
	Actor::initActorClass(this);

	// A restart makes the actors again: the earlier ones go first.
	delete[] _actors;
	delete[] _sortedActors;
	_actors = new Actor[_numActors];
	// The closing parentheses fill the new array with null pointers; without them its entries
	// would be undefined.
	_sortedActors = new Actor *[_numActors]();
	for (int i = 0; i < _numActors; i++) {
		_actors[i]._number = i;
		_actors[i].initActor(1);
		// Here the actor number doubles as the costume number: actor 7 gets costume 7. It is set
		// after initActor so that this value is the one that stays.
		if (_version == 1 || (_gameId == GID_MANIAC && _demoModeOn))
			_actors[i]._costume = i;
	}

	if (_gameId == GID_MANIAC && _version == 1) {
		resetV1ActorTalkColor();
	} else if (_gameId == GID_MANIAC && _version == 2 && _demoModeOn) {
		_actors[3].setPalette(3, 1);
		// Pairs of actor number and talk colour. The highest number, 23, fits because init gives
		// this game 25 actors.
		static const int kTalkColours[][2] = {{9, 15}, {10, 7}, {11, 2}, {13, 5}, {23, 14}};
		for (const auto &c : kTalkColours)
			_actors[c[0]]._talkColor = c[1];
	}

	// Forgets nested scripts and open cutscenes, so that a restart in the middle of a cutscene
	// does not return into the old game.
	vm.numNestedScripts = 0;
	vm.cutSceneStackPointer = 0;
	memset(vm.cutScenePtr, 0, sizeof(vm.cutScenePtr));
	memset(vm.cutSceneData, 0, sizeof(vm.cutSceneData));

	for (int i = 0; i < _numVerbs; i++) {
		VerbSlot &v = _verbs[i];
		v.verbid = 0;
		// Right edges are inclusive: a width of 320 gives 319.
		v.curRect.right = _screenWidth - 1;
		v.oldRect.left = -1;
		v.type = 0;
		v.color = 2;
		v.hicolor = 0;
		v.charset_nr = 1;
		v.curmode = 0;
		v.saveid = 0;
		v.center = false;
		v.key = 0;
	}

	if (_version == 7) {
		VAR(VAR_CAMERA_THRESHOLD_X) = 100;
		VAR(VAR_CAMERA_THRESHOLD_Y) = 70;
		VAR(VAR_CAMERA_ACCEL_X) = 100;
		VAR(VAR_CAMERA_ACCEL_Y) = 100;
	}
	// Games with GF_XY_CAMERA skip these edges and the mode.
	if (!(_gameFeatures & GF_XY_CAMERA)) {
		if (_gamePlatform == Common::kPlatformNES) {
			camera._leftEdge = 6;
			camera._rightEdge = 21;
		} else {
			camera._leftEdge = 10;
			camera._rightEdge = _heversion >= 71 ? 70 : 30;
		}
		camera._mode = 0;
	}
	camera._followedActor = 0;
	_virtScreens[kMainVirtScreen].scrollX = 0;

	if (VAR_CURRENT_LIGHTS != 0xFF) {
		_flashlight.stripsX = 7;
		_flashlight.stripsY = 7;
		_flashlight.pixels = nullptr;
	}

	_mousePos = Common::Point(104, 56);
	_entryCodeOffset = _exitCodeOffset = 0;
	_runningScriptSlot = 0xFF;
	_sentenceNum = 0;
	_currentRoom = 0;
	_numObjectsInRoom = 0;
	_actorToPrintStrFor = 0;
	_charsetBufPos = 0;
	_haveMsg = 0;
	_varwatch = -1;
	_screenStartStrip = 0;
	// The text speed dialog shows 9 minus this value, so a new game starts at speed 6.
	_textSpeedDelay = 3;
	_talkDelay = 0;
	_keepText = false;
	_currentCursor = 0;
	_cursorState = 0;
	_userPut = 0;
	_screenEffect = 129;
	// Nothing on the screen belongs to the new state, so all of it is marked for drawing.
	_fullRedraw = true;

	clearDrawObjectQueue();
	if (_gamePlatform == Common::kPlatformNES)
		decodeNESBaseTiles();

	for (int i = 0; i < 6; i++) {
		StringTab &s = _string[i];
		s.xpos = _version == 3 ? 0 : 2;
		s.ypos = _version == 3 ? 0 : 5;
		s.right = _screenWidth - 1;
		s.height = 0;
		s.color = 15;
		s.center = false;
		s.charset = 0;
		// Must stay last in the loop: it stores the values just set as the slot's defaults.
		s.saveDefault();
	}

	// Without this, a key held during a restart could still count as down afterwards.
	memset(_keyHeldMap, 0, sizeof(_keyHeldMap));
	// Time since the last save is counted from here, not from before the restart.
	_lastSaveMillis = _system->getMillis();
}

void ScummEngine_v2::scummInit() {
	ScummEngine::scummInit();
	if (_gamePlatform == Common::kPlatformNES) {
		initNESMouseOver();
		_roomEnterEffect = _roomExitEffect = 6;
	} else {
		initV2MouseOver();
		_roomEnterEffect = 1;
		_roomExitEffect = 5;
	}
	_inventoryOffset = 0;
}

void ScummEngine_c64::scummInit() {
	ScummEngine_v2::scummInit();
	initC64Verbs();
}

void ScummEngine_v6::scummInit() {
	ScummEngine::scummInit();
	setDefaultCursor();
}

void ScummEngine_v60he::scummInit() {
	ScummEngine_v6::scummInit();
	// Comes after the v6 step, whose default cursor would otherwise have the last word on the hot
	// spot.
	if (_gameId == GID_FUNPACK)
		_cursor.hotX = _cursor.hotY = 16;
}

void ScummEngine_v72he::scummInit() {
	ScummEngine_v60he::scummInit();
	resetHE72State();
}

void ScummEngine_v90he::scummInit() {
	ScummEngine_v72he::scummInit();
	resetHE90State();
	_sprite->resetTables(false);
	if (_gameFeatures & GF_HE_BUILTIN_CURSOR)
		setBuiltinHECursor();
	// One module for the engine's life: a restart keeps it.
	if (_heversion > 97 && !_logicHE)
		_logicHE = makeLogicHE(this);
}

void ScummEngine_v99he::scummInit() {
	ScummEngine_v90he::scummInit();
	free(_hePalettes);
	// One block of 1024 bytes for each palette and one more, all zeroed: 16 palettes take 17408
	// bytes. The cast to size_t comes before the multiplication, so that it is done in the wider
	// type.
	_hePalettes = (byte *)calloc((size_t)(_numPalettes + 1) * 1024, 1);
	if (!_hePalettes)
		error("Out of memory while allocating %d", (_numPalettes + 1) * 1024);

	const byte *name = (const byte *)_fileBaseName.c_str();
	int len = resourceStringLength(name);
	// The array has room for the name and its closing zero, and the copy takes len + 1 bytes to
	// include that zero. A null result skips the copy.
	byte *data = defineArray(129, kArrayTypeString, 0, 0, 0, len + 1);
	if (data)
		memcpy(data, name, len + 1);
}

} // End of namespace Scumm
