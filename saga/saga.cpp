// The Saga engine: plugin, the engine object and its set-up, the main loop, input, and
// the engine-wide services (string tables, object names, colours, interface texts).
#include "saga/isomap.h"
#include "saga/console.h"
#include "saga/puzzle.h"
#include "saga/saga.h"

#include "base/gameDetector.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/system.h"
#include "saga/actor.h"
#include "saga/animation.h"
#include "saga/events.h"
#include "saga/font.h"
#include "saga/interface.h"
#include "saga/music.h"
#include "saga/objectmap.h"
#include "saga/palanim.h"
#include "saga/gfx.h"
#include "saga/render.h"
#include "saga/rscfile.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "saga/sndres.h"
#include "saga/sound.h"
#include "saga/sprite.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

const GameSettings kSagaGames[] = {
	{ "ite", "Inherit the Earth", 0 },
	{ "ihnm", "I Have No Mouth and I Must Scream", kGameFeature1xDefault }
};

GameList Engine_SAGA_gameList() {
	GameList games;
	for (int i = 0; i < ARRAYSIZE(kSagaGames); ++i)
		games.push_back(kSagaGames[i]);
	return games;
}

DetectedGameList Engine_SAGA_detectGames(const FSList &fslist) {
	return Saga::detectGames(fslist);
}

Engine *Engine_SAGA_create(GameDetector *detector, OSystem *system) {
	return new Saga::SagaEngine(detector, system);
}

} // End of anonymous namespace

void Engine_SAGA_registerPlugin() {
	providePluginDescriptor(
	    new PluginDescriptor("SAGA Engine", Engine_SAGA_gameList(), Engine_SAGA_create, Engine_SAGA_detectGames));
}

namespace Saga {

namespace {

// The compiled-in interface texts of ITE, English then German; bytes above 0x7F are the
// game font's codes and '$' its sharp s.
const char *const kInterfaceTexts[2][kTextCount] = {
	{ "Walk to", "Look At", "Pick Up", "Talk to", "Open", "Close", "Use", "Give", "Options", "Test", "Demo", "Help",
	  "Quit Game", "Fast", "Slow", "On", "Off", "Continue Playing", "Load", "Save", "Game Options", "Reading Speed",
	  "Music", "Sound", "Cancel", "Quit", "OK", "Mid", "Click", "10%", "20%", "30%", "40%", "50%", "60%", "70%",
	  "80%", "90%", "Max", "Quit the Game?", "Load Successful!", "Enter Save Game Name", "Give %s to %s",
	  "Use %s with %s", "[New Save Game]", "I can't pick that up.", "I see nothing special about it.",
	  "There's no place to open it.", "There's no opening to close.", "I don't know how to do that.",
	  "Show Dialog" },
	{ "Gehe zu", "Schau an", "Nimm", "Rede mit", "\x99" "ffne", "Schlie$e", "Benutze", "Gib", "Optionen", "Test",
	  "Demo", "Hilfe", "Spiel beenden", "S", "L", "An", "Aus", "Weiterspielen", "Laden", "Sichern",
	  "Spieleoptionen", "Lesegeschw.", "Musik", "Sound", "Abbr.", "Beenden", nullptr, "M", "Klick", "10%", "20%",
	  "30%", "40%", "50%", "60%", "70%", "80%", "90%", "Max", "Spiel beenden?", "Spielstand geladen!",
	  "Bitte Namen eingeben", "Gib %s zu %s", "Benutze %s mit %s", "[Neuer Spielstand]",
	  "Das kann ich nicht aufnehmen.", "Ich sehe nichts besonderes.", "Das kann man nicht \x94" "ffnen.",
	  "Hier ist keine \x99" "ffnung zum Schlie$en.", "Ich wei$ nicht, wie ich das machen soll.", "Text zeigen" }
};

enum {
	kMaxElapsedMillis = 100,
	kLoopDelayMillis = 10,
	// Input is polled at least this often however long the updates wait.
	kPollMillis = 50
};

// Debug views that draw at every pass.
const uint32 kEveryPassFlags =
    kRenderShowFps | kRenderPaletteTest | kRenderTextTest | kRenderMapTest | kRenderPathTest | kRenderMapPanel;

} // End of anonymous namespace

void StringList::freeMem() {
	free(stringsPointer);
	stringsPointer = nullptr;
	free(strings);
	strings = nullptr;
	stringsCount = 0;
}

const char *StringList::getString(int index) const {
	if (index < 0 || index >= stringsCount)
		error("StringList::getString wrong index 0x%X (%d)", (unsigned)index, stringsCount);
	return strings[index];
}

SagaEngine::SagaEngine(GameDetector *detector, OSystem *system)
    : Engine(system), _globalFlags(0), _spiritualBarometer(0), _soundVolume(0), _musicVolume(0),
      _subtitlesEnabled(false), _readingSpeed(0), _framesEsc(0), _anim(nullptr), _console(nullptr), _events(nullptr), _font(nullptr), _interface(nullptr), _isoMap(nullptr), _palanim(nullptr), _puzzle(nullptr), _script(nullptr), _actor(nullptr), _sprite(nullptr), _render(nullptr), _resource(nullptr),
      _scene(nullptr), _screen(nullptr), _sndRes(nullptr), _sound(nullptr), _music(nullptr), _midiDriver(nullptr), _nativeMT32(false), _adlib(false), _previousTicks(0),
      _targetName(detector ? detector->_targetName : Common::String()), _mousePos(0, 0),
      _leftMouseButtonPressed(false), _rightMouseButtonPressed(false), _quit(false), _passesAfterInput(0), _gameNumber(-1),
      _gameDescription(nullptr) {
	memset(_ethicsPoints, 0, sizeof(_ethicsPoints));
	memset(_saveFiles, 0, sizeof(_saveFiles));
	_saveFilesCount = _saveFilesMaxCount = 0;
	_saveHeaderVersion = 0;
	memset(&_gameDisplayInfo, 0, sizeof(_gameDisplayInfo));

	Common::String path = _gameDataPath;
	if (!path.isEmpty() && path.c_str()[path.size() - 1] != '/')
		path += "/";
	const char *const folders[] = { "itedata/", "graphics/", "music/", "sound/", "game/itedata/", "patch/" };
	for (const char *folder : folders)
		Common::File::addDefaultDirectory(path + folder);

	if (!_mixer->isReady())
		warning("Sound initialization failed.");
	_displayClip.top = 0;
	_displayClip.left = 0;
}

SagaEngine::~SagaEngine() {
	if (_scene && _scene->isSceneLoaded())
		_scene->endScene();
	delete _puzzle;
	_puzzle = nullptr;
	delete _interface;
	_interface = nullptr;
	delete _events;
	_events = nullptr;
	delete _font;
	_font = nullptr;
	delete _sprite;
	_sprite = nullptr;
	delete _anim;
	_anim = nullptr;
	delete _script;
	_script = nullptr;
	delete _actor;
	_actor = nullptr;
	delete _palanim;
	_palanim = nullptr;
	delete _scene;
	_scene = nullptr;
	delete _isoMap;
	_isoMap = nullptr;
	delete _render;
	_render = nullptr;
	delete _music;
	_music = nullptr;
	delete _sound;
	_sound = nullptr;
	delete _sndRes;
	_sndRes = nullptr;
	delete _midiDriver;
	_midiDriver = nullptr;
	delete _screen;
	_screen = nullptr;
	delete _console;
	_console = nullptr;
	delete _resource;
	_resource = nullptr;
}

int SagaEngine::init(GameDetector &detector) {
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	// The option panel shows texts by these numbers: keep them in its range.
	_soundVolume = CLIP(cm.getInt("sfx_volume") / 25, 0, 10);
	_musicVolume = CLIP(cm.getInt("music_volume") / 25, 0, 10);
	_subtitlesEnabled = cm.getBool("subtitles");
	_readingSpeed = cm.getInt("talkspeed");
	if (_readingSpeed > 3 || _readingSpeed < 0)
		_readingSpeed = 0;

	_resource = new Resource(this);

	const char *const folders[] = { "graphics", "music", "sound", "itedata", "patch" };
	for (const char *folder : folders)
		Common::File::addDefaultDirectory(folder);

	if (!loadGame())
		return -1;

	_sndRes = new SndRes(this);
	_events = new EventQueue(this);
	_font = new Font(this);
	_sprite = new Sprite(this);
	_anim = new Anim(this);
	_script = new Script(this);
	_interface = new Interface(this);
	_scene = new Scene(this);
	_actor = new Actor(this);
	_palanim = new PalAnim(this);
	_isoMap = new IsoMap(this);
	_puzzle = new Puzzle(this);

	_previousTicks = _system->getMillis();

	_screen = new Screen(this, _system, _gameDisplayInfo.logicalWidth, _gameDisplayInfo.logicalHeight, detector);
	_console = new Console(this);

	const int midiDriver = MidiDriver::detectMusicDriver(kMidiFlagAdlib | kMidiFlagNative | kMidiFlagPreferAdlib);
	_nativeMT32 = cm.getBool("native_mt32") || midiDriver == kMidiDriverMT32;
	_midiDriver = MidiDriver::createDriver(midiDriver);
	if (_midiDriver) {
		if (_nativeMT32)
			_midiDriver->property(MidiDriver::kPropChannelMask, 0x03FE);
		_adlib = false;
	} else {
		_midiDriver = createAdlibMidiDriver(_mixer);
		_adlib = true;
	}
	if (_musicVolume == 0)
		debug(1, "Music disabled.");
	// The player takes the driver.
	_music = new Music(this, _mixer, _midiDriver, _musicVolume);
	_midiDriver = nullptr;

	_sound = new Sound(this, _mixer, _soundVolume);
	_render = new Render(this, _system);
	if (!_render->initialized())
		return -1;

	if (_soundVolume == 0)
		debug(1, "Sound disabled.");

	_interface->converseReset();
	_script->resetVerb(kVerbWalkTo);
	_music->setVolume(-1, 1);
	_screen->loadDefaultPalette();

	if (isITE())
		_system->setFeatureState(OSystem::kFeatureAutoDirtyRects, true);
	return 0;
}

int SagaEngine::run() {
	_previousTicks = _system->getMillis();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	if (cm.hasKey("start_scene")) {
		_scene->changeScene((int16)cm.getInt("start_scene"), 0, kSceneCut);
	} else if (cm.hasKey("boot_param")) {
		if (isITE())
			_interface->inventoryAdd(0x4000);
		_scene->changeScene((int16)cm.getInt("boot_param"), 0, kSceneCut);
	} else if (cm.hasKey("save_slot")) {
		_scene->changeScene((int16)getStartSceneNumber(), 0, kSceneCut);
		_events->step(0);
		load(calcSaveFileName((uint)cm.getInt("save_slot")).c_str());
		_interface->setMode(kModeMain);
	} else {
		_scene->startScene();
	}

	while (!_quit) {
		mainLoopWork();
		_system->delayMillis(kLoopDelayMillis * slicesToSleep());
	}
	return 0;
}

void SagaEngine::mainLoopStep() {
	mainLoopWork();
	_system->delayMillis(kLoopDelayMillis);
}

bool SagaEngine::actorsStep() const {
	const int mode = _interface->getMode();
	return !_puzzle->isActive() && _scene->isGameStarted() &&
	       (mode == kModeNone || mode == kModeMain || mode == kModeConverse || mode == kModeChapterSelection ||
	        mode == kModeCutaway);
}

int SagaEngine::slicesToSleep() {
	const bool input = _passesAfterInput > 0;
	if (input)
		_passesAfterInput--;
	// What changes at every pass keeps a pass every slice; so do the passes after input.
	if (input || _quit || _console->isAttached() || _puzzle->isActive() || _interface->keyRepeating() ||
	    _interface->textInputActive() || _interface->getFadeMode() != kNoFade || _scene->isIsometric() ||
	    _anim->isCutawayActive() || (_render->getFlags() & kEveryPassFlags) || _render->drewLateOverScene())
		return 1;
	int due = kPollMillis * 2;
	if (!(_render->getFlags() & kRenderPaused)) {
		if (actorsStep())
			due = MIN(due, _actor->msecUntilDue());
		due = MIN(due, _events->msecUntilDue());
		due = MIN(due, _script->msecUntilDue());
	}
	// Until the slice before the one where the first of them acts: input that comes while
	// the loop sleeps is then seen before that update, as it was a slice at a time.
	const int dueSlices = due <= kLoopDelayMillis ? 1 : (due + kLoopDelayMillis - 1) / kLoopDelayMillis;
	const int slices = dueSlices > 1 ? dueSlices - 1 : 1;
	// And no later than the first slice from the next multiple of kPollMillis of the clock.
	const uint32 now = _system->getMillis();
	const uint32 poll = (now / kPollMillis + 1) * kPollMillis;
	const int pollSlices = (int)((poll - now + kLoopDelayMillis - 1) / kLoopDelayMillis);
	return MIN(slices, pollSlices);
}

void SagaEngine::mainLoopWork() {
	if (_console->isAttached())
		_console->onFrame();

	if (_render->getFlags() & kRenderPaused) {
		_previousTicks = _system->getMillis();
	} else {
		const uint32 currentTicks = _system->getMillis();
		int msec = 0;
		if (currentTicks >= _previousTicks) {
			msec = (int)(currentTicks - _previousTicks);
			_previousTicks = currentTicks;
		}
		if (msec > kMaxElapsedMillis)
			msec = kMaxElapsedMillis;

		if (_puzzle->isActive()) {
			_puzzle->runDueHint();
			_actor->stepSpeech(msec);
		} else if (actorsStep()) {
			_actor->updateActors(msec);
		}
		_events->step(msec);
		_script->stepThreads(msec);
		_interface->keyRepeatStep();
	}
	_render->drawScene();
}

void SagaEngine::handleInput() {
	OSystem::Event event;
	while (_system->pollEvent(event)) {
		// The next pass follows the pointer to where the input left it, the one after draws
		// what that set (the panels' highlights). And while input comes the polls stay a
		// slice apart: the joystick pointer takes a step at a poll at least 25 ms after its
		// last, which sends its move as input.
		_passesAfterInput = 3;
		_actor->frameDrawListDone();
		switch (event.type) {
		case OSystem::kEventKeyDown:
			if (event.kbd.flags == OSystem::kKeyFlagCtrl && event.kbd.keycode == 'd')
				_console->attach();
			if (_interface->textInputActive()) {
				// Later events wait for the next frame.
				_interface->keyPress(event.kbd.ascii);
				return;
			}
			switch (event.kbd.keycode) {
			case 19:  // Pause
			case 'z':
				_render->toggleFlag(kRenderPaused);
				break;
			case ' ':
				_actor->stopSpeech();
				break;
			case '#':
			case '`':
			case '~':
				_console->attach();
				break;
			case 'r':
				_interface->redraw();
				break;
			case 282: // F1
				_render->toggleFlag(kRenderShowFps);
				_actor->toggleActionDivisor();
				break;
			case 283: // F2
				_render->toggleFlag(kRenderPaletteTest);
				break;
			case 284: // F3
				_render->toggleFlag(kRenderTextTest);
				break;
			case 285: // F4
				_render->toggleFlag(kRenderMapTest);
				break;
			case 286: // F5
				if (_interface->getSaveReminderState() >= 1)
					_interface->setMode(kModeOptions);
				break;
			case 287: // F6
				_render->toggleFlag(kRenderPathTest);
				break;
			case 288: // F7
			case 289: // F8
				break;
			case 290: // F9
				_interface->bossKey();
				break;
			default:
				_interface->keyPress(event.kbd.ascii);
				break;
			}
			break;
		case OSystem::kEventKeyUp:
			_interface->keyRepeatStop();
			break;
		case OSystem::kEventMouseMove:
			_mousePos = event.mouse;
			break;
		case OSystem::kEventLButtonDown:
			_leftMouseButtonPressed = true;
			_mousePos = event.mouse;
			_interface->pointerEvent(_mousePos, kUpdateLeftClick);
			break;
		case OSystem::kEventLButtonUp:
			_leftMouseButtonPressed = false;
			break;
		case OSystem::kEventRButtonDown:
			_rightMouseButtonPressed = true;
			_mousePos = event.mouse;
			_interface->pointerEvent(_mousePos, kUpdateRightClick);
			break;
		case OSystem::kEventRButtonUp:
			_rightMouseButtonPressed = false;
			break;
		case OSystem::kEventWheelUp:
			_interface->pointerEvent(_mousePos, kUpdateWheelUp);
			break;
		case OSystem::kEventWheelDown:
			_interface->pointerEvent(_mousePos, kUpdateWheelDown);
			break;
		case OSystem::kEventQuit:
			_quit = true;
			break;
		default:
			break;
		}
	}
}

void SagaEngine::formatErrorMessage(const char *in, char *out) {
	strncpy(out, in, 1023);
	out[1023] = 0;
}

void loadStringList(StringList &table, const byte *data, size_t length, bool bigEndian) {
	if (length == 0)
		error("SagaEngine::loadStrings() Error loading strings list resource");
	table.freeMem();
	// A terminating 0 of our own: the last string need not end in one.
	table.stringsPointer = (byte *)malloc(length + 1);
	memcpy(table.stringsPointer, data, length);
	table.stringsPointer[length] = 0;

	const bool be = bigEndian;
	auto offsetAt = [&](size_t i) -> size_t {
		const byte *p = table.stringsPointer + i * 2;
		return be ? (size_t)((p[0] << 8) | p[1]) : (size_t)(p[0] | (p[1] << 8));
	};
	if (length < 2)
		error("SagaEngine::loadStrings wrong strings table");
	int count = (int)(offsetAt(0) / 2);
	// The offsets themselves must lie in the resource.
	if ((size_t)count * 2 > length)
		error("SagaEngine::loadStrings wrong strings table");
	table.strings = (const char **)malloc(sizeof(const char *) * (count > 0 ? count : 1));
	for (int i = 0; i < count; i++) {
		const size_t offset = offsetAt(i);
		if (offset == length) {
			count = i;
			break;
		}
		if (offset > length)
			error("SagaEngine::loadStrings wrong strings table");
		table.strings[i] = (const char *)table.stringsPointer + offset;
		debug(9, "string[%i]=%s", i, table.strings[i]);
	}
	table.stringsCount = count;
}

void SagaEngine::loadStrings(StringList &table, const byte *data, size_t length) {
	loadStringList(table, data, length, isBigEndian());
}

const char *SagaEngine::getObjectName(uint16 objectId) {
	switch ((objectId >> 13) & 7) {
	case 1:
		return _actor->getActorName(objectId);
	case 2:
		if (isIHNM())
			return _actor->getObjectName(objectId);
		return _script->mainStrings().getString(_actor->getObj(objectId)->_nameIndex);
	case 3:
		return _scene->getHitZoneName(objectId & 0x1FFF);
	default:
		break;
	}
	// The status line prints the name: none is the empty one.
	warning("SagaEngine::getObjectName name not found for 0x%X", objectId);
	return "";
}

int SagaEngine::KnownColor2ColorId(int knownColor) {
	static const int iteColors[] = { 0, 1, 15, 255, 147, 15, 96 };
	static const int ihnmColors[] = { 0, -1, 250, -1, 253, 15, 252 };
	int color = -1;
	if (knownColor >= 0 && knownColor < ARRAYSIZE(iteColors))
		color = isITE() ? iteColors[knownColor] : ihnmColors[knownColor];
	if (color < 0)
		error("SagaEngine::KnownColor2ColorId unknown color %i", knownColor);
	return color;
}

const char *SagaEngine::getInterfaceText(int id) const {
	if (id < 0 || id >= kTextCount)
		return "";
	const int lang = getLanguage() == Common::kLanguageGerman ? 1 : 0;
	const char *text = kInterfaceTexts[lang][id];
	return text ? text : kInterfaceTexts[0][id];
}

void SagaEngine::getExcuseInfo(int verb, const char *&text, int &soundResourceId) const {
	text = nullptr;
	switch (verb) {
	case kVerbPickUp:
		text = getInterfaceText(45);
		soundResourceId = 246;
		break;
	case kVerbLookAt:
		text = getInterfaceText(46);
		soundResourceId = 245;
		break;
	case kVerbOpen:
		text = getInterfaceText(47);
		soundResourceId = 239;
		break;
	case kVerbClose:
		text = getInterfaceText(48);
		soundResourceId = 241;
		break;
	case kVerbUse:
		text = getInterfaceText(49);
		soundResourceId = 244;
		break;
	default:
		break;
	}
}

const GameFontDescription *SagaEngine::getFontDescription(int index) const {
	assert(index >= 0 && index < _gameDescription->fontsCount);
	return &_gameDescription->fontDescriptions[index];
}

} // End of namespace Saga
