// The engine class family: construction and destruction of every version's engine.
#include "scumm/scumm.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/util.h"
#include "gui/dialog.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/costume.h"
#include "scumm/debugger.h"
#include "scumm/detection.h"
#include "scumm/file.h"
#include "scumm/file_c64.h"
#include "scumm/file_nes.h"
#include "scumm/insane/insane.h"
#include "scumm/korean.h"
#include "scumm/logic_he.h"
#include "scumm/music.h"
#include "scumm/object.h"
#include "scumm/resource_v7he.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v2.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"
#include "scumm/sound.h"
#include "scumm/sprite_he.h"
#include "scumm/verbs.h"
#include "scumm/wiz_he.h"
#include "sound/mixer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Scumm {

// Set by the constructor and cleared by the destructor, so it is null while no engine exists.
ScummEngine *g_currentScummEngine = nullptr;

namespace {

// A file base name must stay inside the game folder.
bool isPlainFileName(const Common::String &name) {
	// An empty name and the two dot names contain no separator, so they need their own test. Both
	// kinds of slash are refused on every platform.
	if (name.isEmpty() || name == "." || name == "..")
		return false;
	return !strchr(name.c_str(), '/') && !strchr(name.c_str(), '\\');
}

} // End of anonymous namespace

// Runs before the body of any version's own constructor. Decisions here therefore rest on the
// version, platform and feature fields copied from the game entry, not on virtual methods, which
// would not yet reach the derived classes.
ScummEngine::ScummEngine(GameDetector *detector, OSystem *system, const ScummGameEntry &gs, const byte *md5,
                         int substResFileNameIndex)
    : Engine(system), _gameId(gs.id), _version(gs.version), _heversion(gs.heversion), _gameFeatures(gs.features),
      _gamePlatform(gs.platform), gdi(this), res(this) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();

	_substResFileNameIndex = substResFileNameIndex;
	_configTarget = detector->_targetName;

	memcpy(_gameMD5, md5, 16);
	// Two digits for each of 16 bytes plus the terminator. Each sprintf ends with a zero that the
	// next one overwrites; the last lands at index 32.
	char md5str[33];
	for (int i = 0; i < 16; i++)
		sprintf(md5str + 2 * i, "%02x", _gameMD5[i]);
	// An unknown checksum only prints a notice, and the game still starts.
	if (!findMd5Entry(md5str)) {
		printf("Unknown MD5 (%s)! Please report the details (language, platform, etc.) of this game to the Pellmar team\n", md5str);
		fflush(stdout);
	}

	// The folder names below are appended directly, so a non-empty path needs its slash:
	// "games/zak" becomes "games/zak/ROOMS/". An empty path stays empty, which keeps those folders
	// relative.
	Common::String dataPath(getGameDataPath());
	if (!dataPath.isEmpty() && dataPath[dataPath.size() - 1] != '/')
		dataPath += "/";
	if ((_gamePlatform == Common::kPlatformAmiga || _gamePlatform == Common::kPlatformAtariST) && _version < 5) {
		// Both spellings are added because some file systems distinguish case.
		Common::File::addDefaultDirectory(dataPath + "ROOMS/");
		Common::File::addDefaultDirectory(dataPath + "rooms/");
	}
	if (_gamePlatform == Common::kPlatformMacintosh && _version == 3) {
		Common::File::addDefaultDirectory(dataPath + "Rooms 1/");
		Common::File::addDefaultDirectory(dataPath + "Rooms 2/");
		Common::File::addDefaultDirectory(dataPath + "Rooms 3/");
	}
	if (_version == 8) {
		Common::File::addDefaultDirectory(dataPath + "RESOURCE/");
		Common::File::addDefaultDirectory(dataPath + "resource/");
	}
	if (_version == 7) {
		Common::File::addDefaultDirectory(dataPath + "VIDEO/");
		Common::File::addDefaultDirectory(dataPath + "video/");
		Common::File::addDefaultDirectory(dataPath + "DATA/");
		Common::File::addDefaultDirectory(dataPath + "data/");
	}

	_allowedMusicDrivers = gs.midi;
	// Plain defaults, most of them replaced further down once the configuration has been read.
	_debugModeOn = 0;
	_dumpScripts = false;
	_bootParameter = 0;
	_demoModeOn = false;
	_speechTextMode = 0;
	_askBeforeQuit = false;
	_renderMode = Common::kRenderModeDefault;
	_screenWidth = _screenHeight = 0;
	_compositeBuf = nullptr;
	_hercBuf = nullptr;
	// Published while the object is still being built: code that uses the pointer before the
	// derived constructors finish sees members they have not yet set.
	g_currentScummEngine = this;
	// Identity unless a script remaps colours; versions 7 and 8 never reset it on room entry.
	for (int i = 0; i < 256; i++)
		_roomColorMap[i] = (byte)i;

	char containerName[128];
	if (_gamePlatform == Common::kPlatformNES && _substResFileNameIndex > 0) {
		// A result of -1 means no substitute name was found; the container name is then left
		// alone, but the file class is the same.
		if (makeSubstituteResFileName("00.LFL", containerName, sizeof(containerName), -3) != -1)
			_containerFile = containerName;
		_fileHandle = new ScummNESFile();
	} else if (_gamePlatform == Common::kPlatformC64 && _substResFileNameIndex > 0) {
		// This game data comes as two files. Both buffers start as empty strings, so ScummC64File
		// gets terminated names even if a lookup writes nothing.
		char disk2[128] = "";
		containerName[0] = 0;
		makeSubstituteResFileName("00.LFL", containerName, sizeof(containerName), -3);
		makeSubstituteResFileName("01.LFL", disk2, sizeof(disk2), -3);
		_fileHandle = new ScummC64File(containerName, disk2, _gameId == GID_MANIAC);
		_containerFile = containerName;
	} else {
		// Also serves NES and C64 games whose substitution index is not above 0, as they use
		// ordinary separate files.
		_fileHandle = new ScummFile();
	}

	if (_version >= 5 && _heversion == 0 && _substResFileNameIndex > 0 &&
	    _gamePlatform == Common::kPlatformMacintosh && substituteKind(_substResFileNameIndex) == 3) {
		char bundle[128];
		// The file is opened only to find out whether it exists, then closed, and its name is kept
		// as the container. Index 0 afterwards means no substitution, the case that the tests
		// above exclude with "> 0".
		if (makeSubstituteResFileName("", bundle, sizeof(bundle), _substResFileNameIndex) != -1 &&
		    _fileHandle->open(bundle)) {
			_fileHandle->close();
			_containerFile = bundle;
			_substResFileNameIndex = 0;
		}
	}

	_debugModeOn = gDebugLevel >= 0 ? 1 : 0;
	_dumpScripts = detector->_dumpScripts;
	_bootParameter = configInt("boot_param", 0);
	// A boot parameter other than 0 turns debug mode on even when the debug level is negative.
	if (_bootParameter)
		_debugModeOn = 1;

	// The game id is the fallback and remains in force when the configured name is refused.
	_fileBaseName = gs.gameid;
	if (cm.hasKey("basename")) {
		Common::String baseName = cm.get("basename");
		if (isPlainFileName(baseName))
			_fileBaseName = baseName;
		else
			warning("Ignoring \"basename\" '%s': it must name a file of the game folder", baseName.c_str());
	}

	_demoModeOn = cm.getBool("demo_mode");

	if (cm.hasKey("nosubtitles")) {
		printf("Configuration key 'nosubtitles' is deprecated. Use 'subtitles' instead\n");
		fflush(stdout);
		// The old key counts only if the new one is missing, so an explicit choice wins. This has
		// to come before the reads of "subtitles" below.
		if (!cm.hasKey("subtitles"))
			cm.setBool("subtitles", !cm.getBool("nosubtitles"));
	}
	// With speech muted and subtitles off, dialogue would be neither heard nor seen, so subtitles
	// are forced on.
	if (cm.getBool("speech_mute") && !cm.getBool("subtitles"))
		cm.setInt("subtitles", 1);
	// Mode 2 is text without speech, 1 is subtitles beside the speech, and 0 is no subtitles.
	if (cm.getBool("speech_mute"))
		_speechTextMode = 2;
	else
		_speechTextMode = cm.getBool("subtitles") ? 1 : 0;

	_askBeforeQuit = cm.getBool("confirm_exit");

	_renderMode = cm.hasKey("render_mode") ? Common::parseRenderMode(cm.get("render_mode")) : Common::kRenderModeDefault;
	if (_version == 1)
		_renderMode = Common::kRenderModeDefault;
	// A requested mode is kept only if the game can use it: the first group needs a 16-colour
	// game, the Hercules pair needs version 2 or lower or GID_MONKEY_EGA. Hercules green for a
	// version 3 game, for example, falls back to the default.
	switch (_renderMode) {
	case Common::kRenderModeEGA:
	case Common::kRenderModeCGA:
	case Common::kRenderModeAmiga:
		if (!(_gameFeatures & GF_16_COLOURS))
			_renderMode = Common::kRenderModeDefault;
		break;
	case Common::kRenderModeHercGreen:
	case Common::kRenderModeHercAmber:
		if (_version > 2 && _gameId != GID_MONKEY_EGA)
			_renderMode = Common::kRenderModeDefault;
		break;
	default:
		_renderMode = Common::kRenderModeDefault;
		break;
	}

	// Worked out after the switch, so a Hercules request that was refused does not count.
	bool hercules = _renderMode == Common::kRenderModeHercGreen || _renderMode == Common::kRenderModeHercAmber;
	// Tested ahead of the high-resolution flag, so these games get 240 lines whatever that flag
	// says.
	if (_gamePlatform == Common::kPlatformFMTowns && _version == 3) {
		_screenWidth = 320;
		_screenHeight = 240;
	} else if (!(_gameFeatures & GF_HIGH_RES)) {
		if (_gamePlatform == Common::kPlatformNES) {
			_screenWidth = 256;
			_screenHeight = 240;
		} else {
			// The flag is set only after it has been tested. Set any earlier, it would send the
			// game to the 640 by 480 branch; here the game keeps 320 by 200, and the larger
			// picture gets its own buffer.
			if (hercules)
				_gameFeatures |= GF_HIGH_RES;
			_screenWidth = 320;
			_screenHeight = 200;
		}
	} else {
		_screenWidth = 640;
		_screenHeight = 480;
	}

	// One zeroed byte per pixel, 64000 for 320 by 200. The size depends on the choice above, so
	// this has to come last.
	_compositeBuf = (byte *)calloc(_screenWidth * _screenHeight, 1);
	if (hercules)
		_hercBuf = (byte *)calloc(720 * 350, 1);
	if (!_compositeBuf || (hercules && !_hercBuf))
		error("Out of memory while allocating the screen buffers");
}

// Derived destructors have already run here, so nothing called from this body may rely on their
// members.
ScummEngine::~ScummEngine() {
	if (_musicPlayer) {
		_musicPlayer->terminate();
		delete _musicPlayer;
		// Only _musicPlayer is deleted; the other two pointers are just cleared and must not be
		// deleted separately.
		_musicPlayer = nullptr;
		_imusePlayer = nullptr;
		_imuseDigitalPlayer = nullptr;
	}
	// Playback stops before the sound front end and the resources are released, so no channel goes
	// on playing from them.
	_mixer->stopAll(false);

	// The mix of free, delete and delete[] has to follow how each block was allocated;
	// _compositeBuf, for one, comes from calloc. Null pointers are harmless to all three.
	free(_scrollSnapshot);
	_scrollSnapshot = nullptr;
	delete[] _actors;
	_actors = nullptr;
	delete[] _sortedActors;
	_sortedActors = nullptr;
	unloadKoreanSubtitles();

	delete _charset;
	freeDoubleByteFonts();
	delete _pauseBox;
	delete _versionBox;
	delete _mainMenu;
	delete _fileHandle;
	delete _soundFrontEnd;
	delete _costumeLoader;
	delete _costumeRenderer;
	delete _insaneLogic;

	freeArrays();
	free(_objectRooms);
	free(_shadowPalette);
	free(_palFadeTarget);
	free(_palFadeCurrent);
	free(_compositeBuf);
	free(_hercBuf);
	free(_heDiskTable);
	free(_heRoomFileTable);
	// res is a member and is destroyed only after this body, so its contents are released
	// explicitly while the engine's fields still exist.
	res.freeResources();
	free(_heRoomOffsets);

	delete _debugConsole;
	// If another engine has registered itself since, its pointer must survive.
	if (g_currentScummEngine == this)
		g_currentScummEngine = nullptr;
}

void ScummEngine::freeArrays() {
	free(_objectOwners);
	free(_objectStates);
	free(_objectClasses);
	free(_objs);
	free(_inventory);
	free(_newNames);
	free(_verbs);
	free(_roomVars);
	free(_globalVars);
	free(_bitVars);
	free(_arraySlot);
	free(_storedFlObjects);
	// Nulling the pointers makes a second call harmless, and lets varAddress notice that the
	// globals are gone.
	_objectOwners = _objectStates = nullptr;
	_objectClasses = nullptr;
	_objs = _storedFlObjects = nullptr;
	_inventory = _newNames = nullptr;
	_verbs = nullptr;
	_roomVars = _globalVars = nullptr;
	_bitVars = _arraySlot = nullptr;
}

// Builds the value byte by byte, lowest first, so the host's byte order does not matter. Bytes
// that cannot be read count as 0: a file ending after 0x34, 0x12 yields 0x1234.
uint32 ScummEngine::readIndexDwordLE() {
	uint32 value = 0;
	for (int i = 0; i < 4; i++) {
		byte b = 0;
		if (_fileHandle->read(&b, 1) != 1)
			b = 0;
		value |= (uint32)b << (8 * i);
	}
	return value;
}

// The address points into the globals array and is invalid once freeArrays has run. A value of
// 0xFF means the game lacks the variable, and a null array means the globals are not allocated;
// both end in the error, with name, file and line used only for its message.
int32 *ScummEngine::varAddress(byte var, const char *name, const char *file, int line) {
	// The game's MAXS can declare fewer variables than the engine's numbering uses.
	if (var == 0xFF || var >= _numVariables || !_globalVars)
		error("Illegal access to variable %s in file %s, line %d", name, file, line);
	return &_globalVars[var];
}

// ---- versions 3 to 5 ----

ScummEngine_v5::ScummEngine_v5(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                               const byte *md5, int substResFileNameIndex)
    : ScummEngine(detector, system, gs, md5, substResFileNameIndex) {
	// The classes for version 4 and below derive from this one, so they get these cursors as well.
	initBuiltinCursors();
}

ScummEngine_v5::~ScummEngine_v5() {
}

ScummEngine_v4::ScummEngine_v4(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                               const byte *md5, int substResFileNameIndex)
    : ScummEngine_v5(detector, system, gs, md5, substResFileNameIndex) {
	_resourceHeaderSize = 6;
}

ScummEngine_v4::~ScummEngine_v4() {
}

ScummEngine_v3::ScummEngine_v3(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                               const byte *md5, int substResFileNameIndex)
    : ScummEngine_v4(detector, system, gs, md5, substResFileNameIndex) {
}

ScummEngine_v3::~ScummEngine_v3() {
}

ScummEngine_v3old::ScummEngine_v3old(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                     const byte *md5, int substResFileNameIndex)
    : ScummEngine_v3(detector, system, gs, md5, substResFileNameIndex) {
	// Base constructors run first, so this replaces the 6 set for version 4. ScummEngine_v3 keeps
	// that 6, while this class and those derived from it end up with 4.
	_resourceHeaderSize = 4;
}

ScummEngine_v3old::~ScummEngine_v3old() {
}

ScummEngine_v2::ScummEngine_v2(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                               const byte *md5, int substResFileNameIndex)
    : ScummEngine_v3old(detector, system, gs, md5, substResFileNameIndex) {
}

ScummEngine_v2::~ScummEngine_v2() {
}

ScummEngine_c64::ScummEngine_c64(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                 const byte *md5, int substResFileNameIndex)
    : ScummEngine_v2(detector, system, gs, md5, substResFileNameIndex), _currentAction(0), _currentMode(0) {
}

ScummEngine_c64::~ScummEngine_c64() {
}

// ---- versions 6 to 8 ----

ScummEngine_v6::ScummEngine_v6(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                               const byte *md5, int substResFileNameIndex)
    : ScummEngine(detector, system, gs, md5, substResFileNameIndex) {
}

ScummEngine_v6::~ScummEngine_v6() {
}

ScummEngine_v7::ScummEngine_v7(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                               const byte *md5, int substResFileNameIndex)
    : ScummEngine_v6(detector, system, gs, md5, substResFileNameIndex), _languageBuffer(nullptr),
      _languageIndex(nullptr) {
}

ScummEngine_v7::~ScummEngine_v7() {
	// Both start as null, so this is harmless when no language data was loaded.
	free(_languageBuffer);
	free(_languageIndex);
}

ScummEngine_v8::ScummEngine_v8(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                               const byte *md5, int substResFileNameIndex)
    : ScummEngine_v7(detector, system, gs, md5, substResFileNameIndex), _objectIDMap(nullptr),
      _objectIDMapSize(0) {
}

ScummEngine_v8::~ScummEngine_v8() {
	// Unlike the language buffers this is an array from new[], so free would be wrong here.
	delete[] _objectIDMap;
}

// ---- Humongous ----

ScummEngine_v60he::ScummEngine_v60he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                     const byte *md5, int substResFileNameIndex)
    : ScummEngine_v6(detector, system, gs, md5, substResFileNameIndex) {
}

ScummEngine_v60he::~ScummEngine_v60he() {
	// Closes every slot, whatever the scripts left open.
	for (int i = 0; i < ARRAYSIZE(_heFileSlots); i++)
		_heFileSlots[i].close();
}

ScummEngine_v70he::ScummEngine_v70he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                     const byte *md5, int substResFileNameIndex)
    : ScummEngine_v60he(detector, system, gs, md5, substResFileNameIndex), _heSndSoundId(0), _heSndOffset(0),
      _heSndChannel(0), _heSndFlags(0) {
	// Depends on platform and version together: a Macintosh game of any version other than 72 or
	// 73 gets the Win32 extractor. Both fields were set by the base constructor, so they can be
	// used here.
	if (_gamePlatform == Common::kPlatformMacintosh && (_heversion == 72 || _heversion == 73))
		_resExtractor = new MacResExtractor(this);
	else
		_resExtractor = new Win32ResExtractor(this);
	// Wiz receives an engine whose later-version parts are not yet constructed.
	_wiz = new Wiz(this);
	// Colours map to themselves until a room brings its REMP table.
	for (int i = 0; i < 256; i++)
		_he70PaletteMap[i] = (byte)i;
}

ScummEngine_v70he::~ScummEngine_v70he() {
	// Destructors run from the latest version down, so in a version 90 or later engine the Sprite
	// object is already gone when Wiz is deleted.
	delete _resExtractor;
	delete _wiz;
}

ScummEngine_v71he::ScummEngine_v71he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                     const byte *md5, int substResFileNameIndex)
    : ScummEngine_v70he(detector, system, gs, md5, substResFileNameIndex) {
}

ScummEngine_v71he::~ScummEngine_v71he() {
}

ScummEngine_v72he::ScummEngine_v72he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                     const byte *md5, int substResFileNameIndex)
    : ScummEngine_v71he(detector, system, gs, md5, substResFileNameIndex) {
}

ScummEngine_v72he::~ScummEngine_v72he() {
}

ScummEngine_v80he::ScummEngine_v80he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                     const byte *md5, int substResFileNameIndex)
    : ScummEngine_v72he(detector, system, gs, md5, substResFileNameIndex), _heSndResId(0) {
}

ScummEngine_v80he::~ScummEngine_v80he() {
}

ScummEngine_v90he::ScummEngine_v90he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                     const byte *md5, int substResFileNameIndex)
    : ScummEngine_v80he(detector, system, gs, md5, substResFileNameIndex), _logicHE(nullptr) {
	// Created after the version 70 constructor, so _wiz already exists at this point.
	_sprite = new Sprite(this);
}

ScummEngine_v90he::~ScummEngine_v90he() {
	delete _sprite;
	// The pointer starts as null, so deleting it is harmless if no logic object was ever created.
	if (_heversion > 97)
		delete _logicHE;
}

ScummEngine_v99he::ScummEngine_v99he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                     const byte *md5, int substResFileNameIndex)
    : ScummEngine_v90he(detector, system, gs, md5, substResFileNameIndex), _hePalettes(nullptr) {
}

ScummEngine_v99he::~ScummEngine_v99he() {
	// The version 100 engine inherits this array and has nothing of its own to release.
	free(_hePalettes);
}

ScummEngine_v100he::ScummEngine_v100he(GameDetector *detector, OSystem *system, const ScummGameEntry &gs,
                                       const byte *md5, int substResFileNameIndex)
    : ScummEngine_v99he(detector, system, gs, md5, substResFileNameIndex) {
}

ScummEngine_v100he::~ScummEngine_v100he() {
}

} // End of namespace Scumm
