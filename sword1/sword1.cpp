// Broken Sword 1: the engine object, its start-up and main loop, and its plugin entry.
#include "sword1/sword1.h"

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/system.h"
#include "common/util.h"
#include "sound/mixer.h"
#include "sword1/control.h"
#include "sword1/logic.h"
#include "sword1/menu.h"
#include "sword1/message.h"
#include "sword1/mouse.h"
#include "sword1/music.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/screen.h"
#include "sword1/sound.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Sword1 {

// Static, so other classes read it without an engine pointer: Sound takes currentCd and isDemo
// from here.
SystemState SwordEngine::_systemVars;
uint32 SwordEngine::_pointerMovedAt;

namespace {

// The two feature values differ only in bit 0, which is kFeatureDemo.
const GameSettings kSword1Settings = {"sword1", "Broken Sword 1", 0x40000000};
const GameSettings kSword1DemoSettings = {"sword1demo", "Broken Sword 1 (Demo)", 0x40000001};
const uint32 kFeatureDemo = 1;

// One bit for each kind, since a file can belong to several. checkDataFiles walks the bits by
// position, so its bit constants must match these values.
enum {
	kTypeCd1 = 1,
	kTypeCd2 = 2,
	kTypeDemo = 4,
	kTypeImmediate = 8,
	kTypeSpeech1 = 16,
	kTypeSpeech2 = 32
};

struct DataFile {
	const char *name;
	uint8 type;
};

// Speech is listed in three formats for each CD, and checkDataFiles is content with any one of
// them. A row without kTypeDemo marks a full version when its file is present.
const DataFile kDataFiles[] = {
	{"paris2.clu", kTypeCd1},
	{"ireland.clu", kTypeCd2},
	{"paris3.clu", kTypeCd1},
	{"paris4.clu", kTypeCd1},
	{"scotland.clu", kTypeCd2},
	{"spain.clu", kTypeCd2},
	{"syria.clu", kTypeCd2},
	{"train.clu", kTypeCd2},
	{"compacts.clu", kTypeCd1 | kTypeDemo | kTypeImmediate},
	{"general.clu", kTypeCd1 | kTypeDemo | kTypeImmediate},
	{"maps.clu", kTypeCd1 | kTypeDemo},
	{"paris1.clu", kTypeCd1 | kTypeDemo},
	{"scripts.clu", kTypeCd1 | kTypeDemo | kTypeImmediate},
	{"swordres.rif", kTypeCd1 | kTypeDemo | kTypeImmediate},
	{"text.clu", kTypeCd1 | kTypeDemo},
	{"cows.mad", kTypeDemo},
	{"speech1.clu", kTypeSpeech1},
	{"speech2.clu", kTypeSpeech2},
	{"speech1.cl3", kTypeSpeech1},
	{"speech2.cl3", kTypeSpeech2},
	{"speech1.clv", kTypeSpeech1},
	{"speech2.clv", kTypeSpeech2}
};
const int kNumDataFiles = sizeof(kDataFiles) / sizeof(kDataFiles[0]);

uint8 cdOfFile(int row) {
	return (kDataFiles[row].type & kTypeCd2) ? 2 : 1;
}

// Indexed by screen number. 0 means the screen asks for no particular CD, and checkCdForScreen
// then keeps the current one.
const uint8 kCdForScreen[150] = {
	0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, // 0
	2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 2, 1, 2, 1, 2, // 25
	2, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 2, 0, 2, 0, 2, 2, 2, 2, // 50
	2, 2, 2, 2, 2, 1, 1, 2, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, // 75
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 100
	0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, // 125
};

// The position is also the index into found: the first four files are required, and the fifth
// tells the demo from the full game.
const char *const kDetectFiles[] = {"swordres.rif", "general.clu", "compacts.clu", "scripts.clu", "cows.mad"};

// Ignores case and goes down one level only, into "clusters" and "speech", because the nested call
// passes descend as false. Hits from all folders add up in the same found array.
void scanForDataFiles(const FSList &list, bool *found, bool descend) {
	for (FSList::const_iterator file = list.begin(); file != list.end(); ++file) {
		const Common::String displayName = file->displayName();
		const char *name = displayName.c_str();
		if (!file->isDirectory()) {
			for (int i = 0; i < 5; i++)
				if (!strcasecmp(name, kDetectFiles[i]))
					found[i] = true;
		} else if (descend && (!strcasecmp(name, "clusters") || !strcasecmp(name, "speech"))) {
			scanForDataFiles(file->listDir(FilesystemNode::kListFilesOnly), found, false);
		}
	}
}

GameList Engine_SWORD1_gameList() {
	GameList games;
	games.push_back(kSword1Settings);
	games.push_back(kSword1DemoSettings);
	return games;
}

// Reports at most one game: nothing unless all four required files were seen, and the demo as soon
// as cows.mad is among them.
DetectedGameList Engine_SWORD1_detectGames(const FSList &fslist) {
	bool found[5] = {false, false, false, false, false};
	scanForDataFiles(fslist, found, true);
	DetectedGameList detected;
	if (found[0] && found[1] && found[2] && found[3])
		detected.push_back(DetectedGame(found[4] ? kSword1DemoSettings : kSword1Settings));
	return detected;
}

Engine *Engine_SWORD1_create(GameDetector *detector, OSystem *system) {
	return new SwordEngine(detector, system);
}

// A frame of the game lasts 83 ms; half way through it the scroll gets an in-between step.
const uint32 kFrameMillis = 83;
const uint32 kHalfFrameMillis = 41;

} // End of anonymous namespace

// Only clears the state and registers the data folders; init creates the subsystems. Their
// pointers start as null so that the destructor also works if init never ran.
SwordEngine::SwordEngine(GameDetector *detector, OSystem *system)
    : Engine(system), _features(detector->_game.features), _resMan(nullptr), _objectMan(nullptr), _mouse(nullptr),
      _screen(nullptr), _music(nullptr), _sound(nullptr), _menu(nullptr), _logic(nullptr), _control(nullptr),
      _mouseCoordX(0), _mouseCoordY(0), _mouseButtons(0), _keyPressed(0) {
	memset(&_systemVars, 0, sizeof(_systemVars));
	// Starts 100 ms in the past, so that sleepBeforePoll does not take the start for a recent
	// pointer movement.
	_pointerMovedAt = system->getMillis() - 100;
	if (!_mixer->isReady())
		warning("Sound initialization failed");
	// Both spellings are registered, as upper and lower case are different folders on some file
	// systems.
	for (const char *dir : {"CLUSTERS/", "MUSIC/", "SPEECH/", "VIDEO/", "clusters/", "music/", "speech/", "video/"})
		Common::File::addDefaultDirectory(_gameDataPath + dir);
}

// Deletes in the reverse of the order in init, so users go before what they use. Sound still
// closes its samples through _resMan, which therefore goes last.
SwordEngine::~SwordEngine() {
	delete _control;
	delete _logic;
	delete _menu;
	delete _sound;
	delete _music;
	delete _screen;
	delete _mouse;
	delete _objectMan;
	delete _resMan;
}

// The out buffer must hold at least 1024 bytes; longer text is cut.
void SwordEngine::formatErrorMessage(const char *in, char *out) {
	snprintf(out, 1024, "%s", in);
}

// Builds the subsystems in the order of their needs, each getting pointers to those made before
// it, then copies the user's settings into them and into _systemVars.
int SwordEngine::init(GameDetector &detector) {
	_system->beginGFXTransaction();
	initCommonGraphics(detector);
	_system->initSize(kGameScreenWidth, kGameScreenHeight, -1);
	_system->endGFXTransaction();

	// Comes before the resource manager opens swordres.rif, so that a missing file is reported by
	// name.
	checkDataFiles();

	debug(5, "Starting resource manager");
	_resMan = new ResMan("swordres.rif");
	debug(5, "Starting object manager");
	_objectMan = new ObjectMan(_resMan);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, 256);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, 256);
	_mouse = new Mouse(_system, _resMan, _objectMan);
	_screen = new Screen(_system, _resMan, _objectMan);
	_music = new Music(_mixer);
	_sound = new Sound("", _mixer, _resMan);
	_menu = new Menu(_screen, _mouse);
	_logic = new Logic(_objectMan, _resMan, _screen, _mouse, _sound, _music, _menu, _system, _mixer);
	// Mouse and Logic need each other; Mouse is made first and gets its pointer to Logic here.
	_mouse->useLogicAndMenu(_logic, _menu);

	Common::ConfigManager &cm = Common::ConfigManager::instance();
	auto volume = [&cm](const char *key) {
		// The unsigned cast turns a negative setting into a huge number, so it ends up as 255,
		// like any value above the range.
		const uint32 v = (uint32)cm.getInt(key);
		return (uint8)(v > 255 ? 255 : v);
	};
	const uint8 musicVol = volume("music_volume");
	const uint8 speechVol = volume("speech_volume");
	const uint8 sfxVol = volume("sfx_volume");
	_music->setVolume(musicVol, musicVol);
	_sound->speechVolLeft = _sound->speechVolRight = speechVol;
	_sound->effectVolLeft = _sound->effectVolRight = sfxVol;

	_systemVars.justRestored = 0;
	// 0 means no CD chosen yet; checkCdForScreen sets one before the first room is entered.
	_systemVars.currentCd = 0;
	_systemVars.panelMode = kPanelStartup;
	_systemVars.forceRestart = 0;
	_systemVars.fadeOnScreenChange = 1;
	_systemVars.quitRequested = 0;
	switch (Common::parseLanguage(cm.get("language"))) {
	case Common::kLanguageGerman:
		_systemVars.language = 2;
		break;
	case Common::kLanguageFrench:
		_systemVars.language = 1;
		break;
	case Common::kLanguageItalian:
		_systemVars.language = 3;
		break;
	case Common::kLanguagePortuguese:
		_systemVars.language = 6;
		break;
	case Common::kLanguageSpanish:
		_systemVars.language = 4;
		break;
	case Common::kLanguageCzech:
		_systemVars.language = 5;
		break;
	default:
		_systemVars.language = 0;
		break;
	}
	_systemVars.subtitlesOn = cm.getBool("subtitles") ? 1 : 0;

	_mouseButtons = 0;
	_logic->initialize();
	_objectMan->initialize();
	_mouse->initialize();
	_control = new Control(_saveFileMan, _resMan, _objectMan, _system, _mouse, _sound, _music);
	return 0;
}

// Tries to open every file in the table, works out which kinds are incomplete, and reports the
// most serious gap. It also sets cdSwapping and isDemo, which later code relies on.
void SwordEngine::checkDataFiles() {
	bool fileExists[kNumDataFiles];
	bool foundTypes[8] = {false}, missingTypes[8] = {false};
	bool isFullVersion = false, cd2FilesFound = false;
	_systemVars.cdSwapping = 0;
	for (int i = 0; i < kNumDataFiles; i++) {
		Common::File test;
		const bool present = test.open(kDataFiles[i].name);
		fileExists[i] = present;
		// One absent file makes its kind missing and one present file makes it found, so a kind
		// can be both.
		for (int bit = 0; bit < 8; bit++)
			if (kDataFiles[i].type & (1 << bit))
				(present ? foundTypes : missingTypes)[bit] = true;
		if (present) {
			test.close();
			if (!(kDataFiles[i].type & kTypeDemo))
				isFullVersion = true;
			if (kDataFiles[i].type & kTypeCd2)
				cd2FilesFound = true;
		}
	}
	const bool startedAsDemo = (_features & kFeatureDemo) != 0;
	// The flags have opposite meanings, so equal values are the mismatch: full version files
	// started as the demo, or the reverse.
	if (isFullVersion == startedAsDemo)
		warning("Your Broken Sword 1 version looks like a %s version but you are starting it as a %s version",
		        isFullVersion ? "full" : "demo", startedAsDemo ? "demo" : "full");

	const int bitCd1 = 0, bitCd2 = 1, bitDemo = 2, bitImmediate = 3, bitSpeech1 = 4, bitSpeech2 = 5;
	// One format is enough: with speech1.cl3 present, the absent .clu and .clv no longer count.
	if (foundTypes[bitSpeech1])
		missingTypes[bitSpeech1] = false;
	if (foundTypes[bitSpeech2])
		missingTypes[bitSpeech2] = false;
	// The full game can do without cows.mad, and the demo without the CD and speech files. The
	// kind marked immediate stays required for both.
	if (isFullVersion) {
		missingTypes[bitDemo] = false;
	} else {
		missingTypes[bitCd1] = missingTypes[bitCd2] = false;
		missingTypes[bitSpeech1] = missingTypes[bitSpeech2] = false;
	}

	bool somethingMissing = false;
	for (int bit = 0; bit < 8; bit++)
		somethingMissing |= missingTypes[bit];
	if (somethingMissing) {
		// An absent file counts only when one of its kinds is still missing.
		for (int i = 0; i < kNumDataFiles; i++) {
			if (fileExists[i])
				continue;
			bool counts = false;
			for (int bit = 0; bit < 8; bit++)
				if ((kDataFiles[i].type & (1 << bit)) && missingTypes[bit])
					counts = true;
			// Absent files that do not matter are marked as present, so showFileErrorMsg neither
			// counts nor lists them.
			if (!counts)
				fileExists[i] = true;
		}
		// Only the first matching case is reported, most serious first. Type 3 ends in error();
		// type 0 shows its message and the game goes on.
		if (missingTypes[bitImmediate]) {
			showFileErrorMsg(3, fileExists);
		} else if (missingTypes[bitDemo]) {
			showFileErrorMsg(3, fileExists);
		} else if (missingTypes[bitCd1]) {
			showFileErrorMsg(0, fileExists);
		} else if (!cd2FilesFound) {
			warning("CD2 data files not found. I hope you know what you're doing and that\n"
			        "you have set up the extrapath and additional data correctly.\n"
			        "If you didn't, you should better read the Pellmar readme file");
			// With no CD 2 file at all the player is taken to swap discs, so checkCdForScreen will
			// ask for them.
			_systemVars.cdSwapping = 1;
		} else if (missingTypes[bitCd2]) {
			showFileErrorMsg(0, fileExists);
		} else if (missingTypes[bitSpeech1] && missingTypes[bitSpeech2]) {
			warning("Unable to find the speech files. The game will work, but you won't hear any voice output.\n"
			        "Please copy the SPEECH.CLU files from both CDs and rename them to SPEECH1.CLU and SPEECH2.CLU,\n"
			        "corresponding to the CD number.\n"
			        "Please read the Pellmar Readme file for more information");
		} else if (missingTypes[bitSpeech1] || missingTypes[bitSpeech2]) {
			warning("Unable to find the speech file from CD %d.\n"
			        "You won't hear any voice output in that part of the game.\n"
			        "Please read the Pellmar Readme file for more information",
			        missingTypes[bitSpeech1] ? 1 : 2);
		}
	}
	// Follows the game that was chosen, not the files that were found.
	_systemVars.isDemo = startedAsDemo ? 1 : 0;
}

// Type 3 means the game can't start: after the message box it ends in error(). For other types it
// returns. A false entry in fileExists is a file to report.
void SwordEngine::showFileErrorMsg(uint8 type, const bool *fileExists) {
	char msg[1024];
	int missing = 0, lastMissing = -1;
	for (int i = 0; i < kNumDataFiles; i++)
		if (!fileExists[i]) {
			missing++;
			// Only used when exactly one file is missing, and then it is that file's row.
			lastMissing = i;
		}
	warning("%d files missing", missing);
	if (missing == 1) {
		if (type == 3)
			snprintf(msg, sizeof(msg),
			         "The file \"%s\" is missing and the game doesn't work without it.\n"
			         "Please copy it from CD %d and try starting the game again.\n"
			         "The Readme file also contains further information.",
			         kDataFiles[lastMissing].name, cdOfFile(lastMissing));
		else
			snprintf(msg, sizeof(msg),
			         "The file \"%s\" is missing.\n"
			         "Even though the game may initially seem to\n"
			         "work fine, it will crash when it needs the\n"
			         "data from this file and you will be thrown back to your last savegame.\n"
			         "Please copy the file from CD %d and start the game again.",
			         kDataFiles[lastMissing].name, cdOfFile(lastMissing));
		warning("%s", msg);
	} else {
		if (type == 3)
			snprintf(msg, sizeof(msg),
			         "%d important files are missing, the game can't start without them.\n"
			         "Please copy these files from their corresponding CDs:\n",
			         missing);
		else
			snprintf(msg, sizeof(msg),
			         "%d files are missing.\n"
			         "Even though the game may initially seem to\n"
			         "work fine, it will crash when it needs the\n"
			         "data from these files and you will be thrown back to your last savegame.\n"
			         "Please copy these files from their corresponding CDs:\n",
			         missing);
		warning("%s", msg);
		for (int i = 0; i < kNumDataFiles; i++)
			if (!fileExists[i]) {
				char line[64];
				snprintf(line, sizeof(line), "\"%s\" (CD %d)\n", kDataFiles[i].name, cdOfFile(i));
				warning("%s", line);
				// The bound leaves room for the terminator, so a long list is cut at the end of
				// msg.
				strncat(msg, line, sizeof(msg) - strlen(msg) - 1);
			}
	}
	showMessageBox(msg);
	if (type == 3)
		error("%s", msg);
}

// A nonzero boot_param goes straight to that section. Otherwise the panel is shown if there are
// saved games, and a new game starts in section 0 unless the player restores one or quits.
void SwordEngine::startGame() {
	const uint16 bootParam = (uint16)Common::ConfigManager::instance().getInt("boot_param");
	if (bootParam) {
		_logic->startInSection(bootParam);
	} else if (_control->haveSavedGames()) {
		_systemVars.panelMode = kPanelStartup;
		if (_control->showPanel() == kControlRestore)
			_control->applyRestore();
		else if (!_systemVars.quitRequested)
			_logic->startInSection(0);
	} else {
		_logic->startInSection(0);
	}
	// Put back after the start-up panel, because mainLoop opens the panel whenever panelMode is
	// nonzero.
	_systemVars.panelMode = kPanelNormal;
}

// mainLoop returns only on quit, restore or restart. For the last two the state is reset first, so
// that the restored or restarted game is set up on clean objects.
int SwordEngine::run() {
	startGame();
	while (!_systemVars.quitRequested) {
		const int result = mainLoop();
		if (_systemVars.quitRequested)
			break;
		resetGameState();
		if (result == kControlRestore)
			_control->applyRestore();
		else if (result == kControlRestart)
			_logic->startInSection(1);
		// Left set, this would make the next mainLoop restart after its first frame.
		_systemVars.forceRestart = 0;
		_systemVars.panelMode = kPanelNormal;
	}
	return 0;
}

// Relies on mainLoop having left the room already: by then leaveScreen has emptied the effect
// queue, so no queued effect still holds a sample when the resources are flushed.
void SwordEngine::resetGameState() {
	_resMan->flush();
	_logic->initialize();
	_objectMan->initialize();
	_mouse->initialize();
	_system->warpMouse(320, 240);
	_systemVars.fadeOnScreenChange = 1;
}

// Chooses currentCd for the player's screen. With cdSwapping the player is asked for the disc
// whenever the needed one differs; without it the number just changes. A screen that needs none
// keeps the current CD, or takes CD 1 if none was chosen yet.
void SwordEngine::checkCdForScreen() {
	const int32 screen = Logic::_scriptVars[PLAYER_SCREEN];
	if (screen < 0 || screen >= kTotalSections)
		error("the player's screen %d is past the %d screens", (int)screen, kTotalSections);
	const uint8 need = kCdForScreen[screen];
	if (_systemVars.cdSwapping) {
		if (need) {
			if (need != _systemVars.currentCd) {
				_music->startMusic(0, 0);
				// The old disc's speech file is let go before the player is asked to change discs.
				// This also clears _cowCd, so enterScreen opens the new one.
				_sound->closeSpeechFile();
				_systemVars.currentCd = need;
				_control->requestCd();
			}
		} else if (_systemVars.currentCd == 0) {
			_systemVars.currentCd = 1;
			_control->requestCd();
		}
	} else if (need) {
		_systemVars.currentCd = need;
	} else if (_systemVars.currentCd == 0) {
		_systemVars.currentCd = 1;
	}
}

// The outer loop runs once for each room, the inner one once for each frame. Returns 0 on quit
// from the game itself, otherwise the panel's result or kControlRestart, after the room has been
// closed.
int SwordEngine::mainLoop() {
	int result = 0;
	_keyPressed = 0;
	while (!_systemVars.quitRequested) {
		// Has to come before enterScreen, which compares the speech cluster with currentCd. It
		// also rejects negative screens, so only the upper limit is checked below.
		checkCdForScreen();
		const int32 playerScreen = Logic::_scriptVars[PLAYER_SCREEN];
		if (playerScreen >= kTotalRooms)
			error("the player's screen %d has no room", (int)playerScreen);
		_screen->enterRoom((uint16)playerScreen);
		_logic->newScreen((uint32)playerScreen);
		_sound->enterScreen((uint32)playerScreen);
		// From here the two variables are equal; the inner loop ends when PLAYER_SCREEN changes.
		Logic::_scriptVars[SHOWN_SCREEN] = playerScreen;

		do {
			const uint32 frameStart = _system->getMillis();
			_logic->engine();
			_logic->updateScrollTarget();
			_screen->buildFrame();
			_mouse->animate();
			_sound->processFxQueue();
			_menu->refresh(kMenuTop);
			_menu->refresh(kMenuBot);

			bool halfShown = false;
			// The in-between scroll step is tried only while the frame is within its 83 ms. If
			// drawing took 30 ms, the first wait runs to 41 ms and the second to 83 ms.
			if (_system->getMillis() - frameStart <= kFrameMillis - 1) {
				halfShown = _screen->showHalfScrollFrame();
				waitAndPollInput((int32)(frameStart + kHalfFrameMillis - _system->getMillis()));
			}
			// The full update is skipped only when the frame is late and the half step was shown,
			// so each frame updates the screen at least once.
			if (!(_system->getMillis() - frameStart > kFrameMillis - 1 && halfShown))
				_screen->updateDisplay();
			waitAndPollInput((int32)(frameStart + kFrameMillis - _system->getMillis()));

			// Gets the button events gathered in both waits. They are cleared below, so a click
			// reaches one frame only.
			_mouse->engine(_mouseCoordX, _mouseCoordY, _mouseButtons);

			if (_systemVars.forceRestart) {
				result = kControlRestart;
			} else if (((_keyPressed == 27 || _keyPressed == 63) && (Logic::_scriptVars[MOUSE_MODE] & 1)) ||
			           _systemVars.panelMode) {
				result = _control->showPanel();
				// The panel covered the whole screen: the room and the bars left open are drawn again.
				if (result == 0) {
					_screen->forceFullRefresh();
					_menu->redrawOpenBars();
				}
			}
			_keyPressed = 0;
			_mouseButtons = 0;
		} while (Logic::_scriptVars[SHOWN_SCREEN] == Logic::_scriptVars[PLAYER_SCREEN] && result == 0 &&
		         !_systemVars.quitRequested);

		// Only a plain change of room fades; restore, restart and quit skip it, and so does
		// leaving screen 53.
		if (result == 0 && Logic::_scriptVars[SHOWN_SCREEN] != 53 && _systemVars.fadeOnScreenChange &&
		    !_systemVars.quitRequested) {
			_screen->startFadeDown();
			uint32 relDelay = _system->getMillis();
			while (_screen->isFading()) {
				// The deadline moves on by 83 ms from the last deadline, not from the current
				// time, so a slow step is made up by shorter waits.
				relDelay += kFrameMillis;
				_screen->updateDisplay();
				waitAndPollInput((int32)(relDelay - _system->getMillis()));
			}
		}
		// Also runs before returning a result, so the room is closed on every way out.
		// SHOWN_SCREEN still names the room being left.
		_sound->leaveScreen();
		_screen->leaveRoom();
		_objectMan->closeSection((uint32)Logic::_scriptVars[SHOWN_SCREEN]);
		if (result)
			return result;
	}
	return result;
}

// For 100 ms after a pointer movement a sleep is held to 10 ms: with 41 ms left it gives 10,
// otherwise 41. The unsigned difference stays right when the millisecond counter wraps.
uint32 SwordEngine::sleepBeforePoll(uint32 now, uint32 left, uint32 cap) {
	if (now - _pointerMovedAt < 100)
		cap = MIN<uint32>(cap, 10);
	return MIN(left, cap);
}

// Empties the event queue before it looks at the time, so input is read even when ms is 0 or
// negative because the frame ran late. Keys, buttons and the pointer are left in members for
// mainLoop.
void SwordEngine::waitAndPollInput(int32 ms) {
	const uint32 start = _system->getMillis();
	for (;;) {
		OSystem::Event event;
		while (_system->pollEvent(event)) {
			switch (event.type) {
			case OSystem::kEventKeyDown:
				// The last key pressed wins, and only the low 8 bits of its character are kept.
				_keyPressed = event.kbd.keycode == 8 ? 8 : (uint8)event.kbd.ascii;
				break;
			case OSystem::kEventMouseMove:
				_mouseCoordX = (uint16)event.mouse.x;
				_mouseCoordY = (uint16)event.mouse.y;
				pointerMoved(_system->getMillis());
				break;
			case OSystem::kEventLButtonDown:
				// Bits are added, not replaced, so a press and release within one frame both reach
				// the mouse code.
				_mouseButtons |= kBsLeftDown;
				break;
			case OSystem::kEventLButtonUp:
				_mouseButtons |= kBsLeftUp;
				break;
			case OSystem::kEventRButtonDown:
				_mouseButtons |= kBsRightDown;
				break;
			case OSystem::kEventRButtonUp:
				_mouseButtons |= kBsRightUp;
				break;
			case OSystem::kEventQuit:
				// Only sets the flag: this wait still runs to its end, and the loops in mainLoop
				// and run test it afterwards.
				_systemVars.quitRequested = 1;
				break;
			default:
				break;
			}
		}
		const uint32 now = _system->getMillis();
		if (ms <= 0 || now - start >= (uint32)ms)
			break;
		// What came while it slept is acted on after the wait, so nothing is missed by
		// sleeping to the end; the joystick pointer alone wants the reads as often as before.
		_system->delayMillis(sleepBeforePoll(now, (uint32)ms - (now - start), (uint32)ms));
	}
}

} // End of namespace Sword1

// Stands outside the namespace and hands out the three Engine_SWORD1 functions, which are local to
// this file and reachable from elsewhere only through this descriptor.
void Engine_SWORD1_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Broken Sword", Sword1::Engine_SWORD1_gameList(),
	                                             Sword1::Engine_SWORD1_create, Sword1::Engine_SWORD1_detectGames));
}
