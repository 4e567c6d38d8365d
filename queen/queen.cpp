// The Queen engine: plugin, detection, the engine object, its main loop and settings.
#include "queen/queen.h"

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/build-variant.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/system.h"
#include "queen/bankman.h"
#include "queen/command.h"
#include "queen/debugger.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/music.h"
#include "queen/resource.h"
#include "queen/sceneanim.h"
#include "queen/sound.h"
#include "queen/walk.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Connects the game to the engine framework and drives it. The plugin functions list the games,
// recognise a data file in a folder and create the engine. init builds the subsystems in the order
// they depend on each other and then applies the settings; run starts the logic and repeats
// mainLoopStep, which changes rooms, runs a command or calls update for a frame. update also
// serves quick saves, quick loads and autosaves. The settings methods carry values between the
// configuration, the music and sound objects and the engine's own fields.
const GameSettings kQueenGames[] = {
	{ "queen", "Flight of the Amazon Queen", 0 },
	{ "queen", "Flight of the Amazon Queen (Demo)", 0 },
	{ "queen", "Flight of the Amazon Queen (Interview)", 0 }
};

enum { kRowFull = 0, kRowDemo = 1, kRowInterview = 2 };

GameList Engine_QUEEN_gameList() {
	GameList games;
	for (int i = 0; i < ARRAYSIZE(kQueenGames); ++i)
		games.push_back(kQueenGames[i]);
	return games;
}

// Reports at most one game: the search ends at the first file named queen.1 or queen.1c in any
// letter case, even when it cannot be opened.
DetectedGameList Engine_QUEEN_detectGames(const FSList &fslist) {
	DetectedGameList detectedGames;
	for (int i = 0; i < (int)fslist.size(); ++i) {
		const FilesystemNode &node = fslist[i];
		if (node.isDirectory())
			continue;
		const Common::String name = node.displayName();
		const bool compressed = !strcasecmp(name.c_str(), "queen.1c");
		if (!compressed && strcasecmp(name.c_str(), "queen.1") != 0)
			continue;

		Common::File dataFile;
		// A file that cannot be read is no game; the next folder may hold one.
		if (!dataFile.open(node.path().c_str()))
			break;
		// A plain data file is told apart by size alone: 3724538 bytes is a demo, 1915913 the
		// interview, and an unlisted size counts as the full game. Resource later demands an exact
		// match and stops on an unknown size.
		if (!compressed) {
			const uint32 size = dataFile.size();
			int row = kRowFull;
			if (size == 3724538 || size == 3732177)
				row = kRowDemo;
			else if (size == 1915913)
				row = kRowInterview;
			detectedGames.push_back(DetectedGame(kQueenGames[row]));
		} else {
			// Nine bytes are the four of the tag and five of the version text, so PE100 or PEint
			// starts at header + 4. Another tag adds no game.
			char header[9];
			memset(header, 0, sizeof(header));
			if (dataFile.read(header, 9) == 9 && !strncasecmp(header, "QTBL", 4)) {
				int row = kRowFull;
				if (!strncasecmp(header + 4, "PE100", 5))
					row = kRowDemo;
				else if (!strncasecmp(header + 4, "PEint", 5))
					row = kRowInterview;
				detectedGames.push_back(DetectedGame(kQueenGames[row]));
			}
		}
		dataFile.close();
		break;
	}
	return detectedGames;
}

Engine *Engine_QUEEN_create(GameDetector *detector, OSystem *system) {
	return new Queen::QueenEngine(detector, system);
}

} // End of anonymous namespace

void Engine_QUEEN_registerPlugin() {
	providePluginDescriptor(new PluginDescriptor("Flight of the Amazon Queen", Engine_QUEEN_gameList(),
	                                             Engine_QUEEN_create, Engine_QUEEN_detectGames));
}

namespace Queen {

QueenEngine::QueenEngine(GameDetector *detector, OSystem *system)
    : Engine(system), _talkSpeed(DEFAULT_TALK_SPEED), _subtitles(true), _quit(false), _lastSaveTime(0),
      _sceneAnimation(nullptr), _bankMan(nullptr), _command(nullptr), _debugger(nullptr), _display(nullptr),
      _graphics(nullptr), _grid(nullptr), _input(nullptr), _logic(nullptr), _music(nullptr), _resource(nullptr),
      _sound(nullptr), _walk(nullptr) {
	(void)detector;
}

QueenEngine::~QueenEngine() {
	delete _sceneAnimation;
	delete _resource;
	_resource = nullptr;
	delete _bankMan;
	delete _command;
	delete _debugger;
	// formatErrorMessage tests this pointer, so clearing it keeps an error raised during the
	// remaining deletes away from the freed debugger.
	_debugger = nullptr;
	delete _display;
	delete _graphics;
	delete _grid;
	delete _input;
	delete _logic;
	delete _music;
	delete _sound;
	delete _walk;
}

// Order matters: Resource must exist before BankManager, Input, Music and the choice of Logic use
// it, and _music and _sound must exist before readOptionSettings passes them their values.
int QueenEngine::init(GameDetector &detector) {
	_system->beginGFXTransaction();
	initCommonGraphics(detector);
	_system->initSize(GAME_SCREEN_WIDTH, GAME_SCREEN_HEIGHT, 1);
	_system->endGFXTransaction();

	_sceneAnimation = new SceneAnimation(this);
	_resource = new Resource();
	_bankMan = new BankManager(_resource);
	_command = new Command(this);
	_debugger = new Debugger(this);
	_display = new Display(this, _system);
	_graphics = new Graphics(this);
	_grid = new Grid(this);
	_input = new Input(_resource->getLanguage(), _system);
	if (_resource->isDemo())
		_logic = new LogicDemo(this);
	else if (_resource->isInterview())
		_logic = new LogicInterview(this);
	else
		_logic = new LogicGame(this);
	_logic->readQueenJas();

	if (!_mixer->isReady())
		warning("Sound initialisation failed");

	Common::ConfigManager &cm = Common::ConfigManager::instance();
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeEffects, cm.getInt("sfx_volume"));
	// Music loudness is applied by the music player through MIDI volume messages.
	_mixer->setVolumeForSoundType(Audio::Mixer::kSoundTypeMusic, Audio::Mixer::kMaxMixerVolume);

	if (!MidiDriver::getEngineMixer())
		MidiDriver::setEngineMixer(_mixer);
	const int midiDriver = MidiDriver::detectMusicDriver(kMidiFlagAdlib | kMidiFlagNative | kMidiFlagPreferAdlib);
	const bool native_mt32 = cm.getBool("native_mt32") || midiDriver == kMidiDriverMT32;
	MidiDriver *driver = MidiDriver::createDriver(midiDriver);
	if (driver) {
		if (native_mt32)
			driver->property(MidiDriver::kPropChannelMask, 0x03FE);
	} else {
		// When createDriver gives nothing, music falls back to the AdLib driver on the mixer.
		// Music takes over whichever driver results.
		driver = createAdlibMidiDriver(_mixer);
	}
	_music = new Music(driver, this);
	_music->nativeMT32(native_mt32);

	_sound = Sound::makeSoundInstance(_mixer, this, _resource->compression());
	_walk = new Walk(this);

	registerDefaultSettings();
	readOptionSettings();
	return 0;
}

int QueenEngine::run() {
	_logic->start();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	if (cm.hasKey("save_slot") && canLoadOrSave())
		loadGameState((uint16)cm.getInt("save_slot"));
	_lastSaveTime = _system->getMillis();
	_quit = false;
	while (!_quit)
		mainLoopStep();
	return 0;
}

void QueenEngine::mainLoopStep() {
	if (_logic->newRoom() > 0) {
		_logic->update();
		_logic->oldRoom(_logic->currentRoom());
		_logic->currentRoom(_logic->newRoom());
		_logic->changeRoom();
		_display->fullscreen(false);
		// changeRoom may ask for yet another room. With newRoom 7 the current room becomes 7 and
		// the request is cleared; if changeRoom set it to 12, the two differ and the next pass
		// goes to 12.
		if (_logic->currentRoom() == _logic->newRoom())
			_logic->newRoom(0);
	} else if (_logic->joeWalk() == JWM_EXECUTE) {
		// Reset before the command runs, so an execute request made by the command itself is kept
		// for the next pass.
		_logic->joeWalk(JWM_NORMAL);
		_command->executeCurrentAction();
	} else {
		_logic->joeWalk(JWM_NORMAL);
		update(true);
	}
}

// Waiting loops pass false, so the player's commands are not polled while they wait, yet the
// picture, the logic, the keys, the debugger and due saves still get their turn.
void QueenEngine::update(bool checkPlayerInput) {
	if (_debugger->isAttached())
		_debugger->onFrame();

	_graphics->update(_logic->currentRoom());
	_logic->update();

	_input->delay();

	if (!_resource->isInterview())
		_display->palCustomScroll(_logic->currentRoom());
	const BobSlot *joe = _graphics->bob(0);
	_display->update(joe->active, joe->x, joe->y);

	_input->checkKeys();
	if (_input->debugger()) {
		_input->debuggerReset();
		_debugger->attach();
	}
	if (canLoadOrSave()) {
		if (_input->quickSave()) {
			_input->quickSaveReset();
			saveGameState(QUICKSAVE_SLOT, "Quicksave");
		}
		if (_input->quickLoad()) {
			_input->quickLoadReset();
			loadGameState(QUICKSAVE_SLOT);
		}
		if (isAutosaveDue((int)_lastSaveTime)) {
			saveGameState(AUTOSAVE_SLOT, "Autosave");
			// Read after saving, so the time the save took does not count toward the next
			// interval.
			_lastSaveTime = _system->getMillis();
		}
	}
	// A cutaway ends the frame here, with no commands polled and the screen saver held off.
	if (_input->cutawayRunning())
		return;
	if (checkPlayerInput)
		_command->pollPlayerInput();
	if (_input->idleTime() >= Input::DELAY_SCREEN_BLANKER)
		_display->screenSaver();
}

bool QueenEngine::canLoadOrSave() const {
	return !_input->cutawayRunning() && !_resource->isDemo() && !_resource->isInterview();
}

void QueenEngine::registerDefaultSettings() {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	// The older build's master volume: this game plays at full volume unless configured.
	if (Common::isOlderBuild())
		cm.registerDefault("master_volume", 255);
	cm.registerDefault("music_mute", false);
	cm.registerDefault("sfx_mute", false);
	cm.registerDefault("talkspeed", (int)DEFAULT_TALK_SPEED);
	cm.registerDefault("speech_mute", _resource->isDemo() || _resource->isInterview());
	cm.registerDefault("subtitles", true);
}

// Speech is settled before subtitles, so a demo whose speech is forced off also ends with
// subtitles on, even if they were configured off. A talk speed of 2 becomes 4, and 150 becomes
// 100.
void QueenEngine::checkOptionSettings() {
	if (_talkSpeed < MIN_TEXT_SPEED)
		_talkSpeed = MIN_TEXT_SPEED;
	else if (_talkSpeed > MAX_TEXT_SPEED)
		_talkSpeed = MAX_TEXT_SPEED;

	// the demo and the interview have no speech
	if (_sound->speechOn() && (_resource->isDemo() || _resource->isInterview()))
		_sound->speechToggle(false);

	// without speech the texts must show
	if (!_sound->speechOn())
		_subtitles = true;
}

// checkOptionSettings runs last because it corrects the talk speed, speech and subtitles read
// here. The mute keys are the opposite of the on switches, hence the negations.
void QueenEngine::readOptionSettings() {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	_music->setVolume(cm.getInt("music_volume"));
	_sound->musicToggle(!cm.getBool("music_mute"));
	_sound->sfxToggle(!cm.getBool("sfx_mute"));
	_talkSpeed = cm.getInt("talkspeed");
	_sound->speechToggle(!cm.getBool("speech_mute"));
	_subtitles = cm.getBool("subtitles");
	checkOptionSettings();
}

// Mirrors readOptionSettings key for key, so a setting added to one belongs in the other too.
void QueenEngine::writeOptionSettings() {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const Common::String &domain = cm.getActiveDomain();
	cm.setInt("music_volume", _music->volume(), domain);
	cm.setBool("music_mute", !_sound->musicOn(), domain);
	cm.setBool("sfx_mute", !_sound->sfxOn(), domain);
	cm.setInt("talkspeed", _talkSpeed, domain);
	cm.setBool("speech_mute", !_sound->speechOn(), domain);
	cm.setBool("subtitles", _subtitles, domain);
	cm.flushToDisk();
}

// Slot 255 is the autosave, and slot 7 gives queen.s07. The caller's buffer needs 13 bytes to hold
// any slot, since 65535 gives the 12 characters of queen.s65535 and a terminator.
void QueenEngine::makeGameStateName(uint16 slot, char *buf) const {
	if (slot == AUTOSAVE_SLOT)
		strcpy(buf, "queen.asd");
	else
		sprintf(buf, "queen.s%02d", slot);
}

// Saving and loading are in savegame.cpp.

void QueenEngine::formatErrorMessage(const char *in, char *out) {
	snprintf(out, 1024, "%s", in);
	// With no debugger yet, or one already attached, the message is only formatted. Otherwise
	// onFrame runs the debugger at once instead of waiting for the next update.
	if (_debugger && !_debugger->isAttached()) {
		debugPrintLine(in);
		_debugger->attach(in);
		_debugger->onFrame();
	}
}

} // End of namespace Queen
