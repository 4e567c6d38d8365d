// The back end's life cycle: start, features, time, timer and audio callbacks,
// mutexes, CD audio, the window caption and the hand-off to the menu at quit.
#include "backends/gp2x/sdl-system.h"

#include "backends/gp2x/gp2x-platform.h"
#include "common/config-manager.h"
#include "common/debug.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const int kDefaultOutputRate = 22050;
// The mixer's highest rate.
const int kMaxOutputRate = 65535;
const uint32 kMaxBufferFrames = 32768;
// Keeps very low output rates from halving the buffer down to nothing.
const uint32 kMinBufferFrames = 64;
const uint32 kMaxBufferMillis = 99;
const uint32 kCdStopDelay = 100;
const uint32 kCdRecheckDelay = 1000;
const int kCdExtraFrames = 5;

std::atomic<OSystem::TimerProc> s_timerProc(nullptr);
// Held for the length of each call of the procedure. SDL calls its timer callback
// without a lock of its own, so removing the timer does not wait for a call that is
// under way; taking this lock after the removal does, so that the procedure's owner
// may be freed as soon as the removal returns. Recursive: a procedure may set the
// timer itself.
std::recursive_mutex s_timerCallLock;

// SDL's timer callback has its own signature; the platform's procedure runs inside.
Uint32 timerTrampoline(Uint32 interval) {
	std::lock_guard<std::recursive_mutex> lock(s_timerCallLock);
	OSystem::TimerProc proc = s_timerProc.load();
	return proc ? (Uint32)proc((int)interval) : 0;
}

// The started back end, for the fatal-error path.
std::atomic<OSystem_SDL *> s_active(nullptr);
pthread_t s_mainThread;

// error() leaves through here. On the audio or timer thread SDL cannot be shut down
// (SDL_Quit would wait for that very thread), so the process ends at once.
void errorQuit() {
	if (!pthread_equal(pthread_self(), s_mainThread)) {
		fflush(stdout);
		fflush(stderr);
		_exit(1);
	}
	OSystem_SDL *system = s_active.load();
	if (system)
		system->shutdown();
	Gp2x::startMenuProgram();
	// Back in error(), which ends the process with status 1.
}

} // End of anonymous namespace

OSystem *OSystem_SDL_create() {
	return new OSystem_SDL();
}

OSystem_SDL::OSystem_SDL()
    : _inited(false), _hwscreen(nullptr), _screen(nullptr), _screenWidth(0), _screenHeight(0),
      _tmpscreen(nullptr), _tmpscreen2(nullptr), _overlayscreen(nullptr), _overlayWidth(0), _overlayHeight(0),
      _overlayScale(1), _overlayVisible(false), _outputRate(0), _cdDrive(nullptr), _cdTrack(0), _cdLoops(0),
      _cdStartFrame(0), _cdDuration(0), _cdEndTime(0), _cdStopTime(0), _forceFullRedraw(false), _scalerProc(nullptr),
      _scalerFamily(0), _scaleFactor(0), _graphicsMode(0), _transactionMode(kTransactionNone), _fullscreen(false),
      _dirtyFlags(0), _screenChangePending(false), _aspectCorrection(false), _dirtyRectCount(0),
      _blockChecksums(nullptr), _checksumsValid(false), _checksumCount(0), _screenShown(true), _cursorVisible(false),
      _cursorImage(nullptr), _cursorKeyColor(0), _cursorTargetScale(1), _cursorOwnPalette(false),
      _cursorPaletteDisabled(true), _mouseOrigSurface(nullptr), _mouseSurface(nullptr), _joystick(nullptr),
      _shakeShown(0), _shakeWanted(0), _gamePalette(nullptr), _paletteChangedFrom(256), _paletteChangedTo(0),
      _cursorPalette(nullptr), _graphicsMutex(nullptr), _reduction(1), _offsetX(0), _offsetY(0),
      _cursorInGameSpace(true), _sdlStarted(false), _mainThread(pthread_self()) {
	memset(&_pendingChanges, 0, sizeof(_pendingChanges));
	memset(_dirtyRects, 0, sizeof(_dirtyRects));
	memset(&_cursorLastRect, 0, sizeof(_cursorLastRect));
	memset(&_cursorState, 0, sizeof(_cursorState));
	_gamePalette = (byte *)calloc(256, 4);
	_cursorPalette = (byte *)calloc(256, 4);
	assert(_gamePalette && _cursorPalette);

	// From now on a fatal error leaves through this back end (with status 1), also
	// before initBackend has run.
	s_mainThread = _mainThread;
	s_active = this;
	Common::setErrorQuit(errorQuit);
}

OSystem_SDL::~OSystem_SDL() {
	// Normally quit has run; a back end deleted while running (tests) shuts down first.
	shutdown();
	if (s_active.load() == this)
		s_active = nullptr;
	free(_blockChecksums);
	free(_gamePalette);
	free(_cursorPalette);
	free(_cursorImage);
}

void OSystem_SDL::initBackend() {
	assert(!_inited);

	// Joystick 0 is always used. The value goes into this run's settings only, so the
	// user's own setting is never overwritten.
	Common::ConfigManager &conf = Common::ConfigManager::instance();
	conf.setInt("joystick_num", 0, Common::ConfigManager::kTransientDomain);
	const int joystickNum = conf.getInt("joystick_num");

	uint32 flags = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER;
	if (joystickNum >= 0)
		flags |= SDL_INIT_JOYSTICK;
	if (conf.hasKey("disable_sdl_parachute"))
		flags |= SDL_INIT_NOPARACHUTE;
	Gp2x::keepDesktopPointerAbsolute();
	if (SDL_Init(flags) == -1)
		error("Could not initialize SDL: %s", SDL_GetError());
	_sdlStarted = true;

	Gp2x::remountSdCard();

	_graphicsMutex = createMutex();

	SDL_ShowCursor(SDL_DISABLE);
	SDL_EnableUNICODE(1);

	_checksumsValid = false;
	_graphicsMode = 0;
	_scaleFactor = 1;
	_scalerProc = Normal1x;
	// Full screen, as the handheld needs, unless the user asked for a window ("-F", or
	// fullscreen=false in the configuration).
	_fullscreen = !conf.hasKey("fullscreen") || conf.getBool("fullscreen");
	_aspectCorrection = false;
	_scalerFamily = 0;
	_dirtyFlags = 0;

	if (joystickNum >= 0 && SDL_NumJoysticks() > 0) {
		printf("Using joystick: %s\n", SDL_JoystickName(0));
		_joystick = SDL_JoystickOpen(joystickNum);
	}

	_mainThread = pthread_self();
	s_mainThread = _mainThread;
	s_active = this;
	_inited = true;
}

bool OSystem_SDL::hasFeature(Feature f) {
	return f == kFeatureFullscreen || f == kFeatureAspectRatioCorrection || f == kFeatureAutoDirtyRects ||
	       f == kFeatureCursorPalette;
}

void OSystem_SDL::setFeatureState(Feature f, bool enable) {
	switch (f) {
	case kFeatureFullscreen:
		setFullscreenMode(enable);
		break;
	case kFeatureAspectRatioCorrection:
		setAspectRatioCorrection(enable);
		break;
	case kFeatureAutoDirtyRects:
		if (enable)
			_dirtyFlags |= kDirtyAuto;
		else
			_dirtyFlags &= ~kDirtyAuto;
		break;
	default:
		break;
	}
}

bool OSystem_SDL::getFeatureState(Feature f) {
	assert(_transactionMode == kTransactionNone);
	switch (f) {
	case kFeatureFullscreen:
		return _fullscreen;
	case kFeatureAspectRatioCorrection:
		return _aspectCorrection;
	case kFeatureAutoDirtyRects:
		return (_dirtyFlags & kDirtyAuto) != 0;
	default:
		return false;
	}
}

uint32 OSystem_SDL::getMillis() {
	return SDL_GetTicks();
}

void OSystem_SDL::delayMillis(uint msecs) {
	SDL_Delay(msecs);
}

void OSystem_SDL::setTimerCallback(TimerProc callback, int interval) {
	if (!callback || interval <= 0) {
		SDL_SetTimer(0, nullptr);
		// Waits for a call that SDL started before the removal.
		std::lock_guard<std::recursive_mutex> lock(s_timerCallLock);
		s_timerProc = nullptr;
		return;
	}
	{
		std::lock_guard<std::recursive_mutex> lock(s_timerCallLock);
		s_timerProc = callback;
	}
	SDL_SetTimer((Uint32)interval, timerTrampoline);
}

OSystem::MutexRef OSystem_SDL::createMutex() {
	return (MutexRef)SDL_CreateMutex();
}

void OSystem_SDL::lockMutex(MutexRef mutex) {
	SDL_mutexP((SDL_mutex *)mutex);
}

void OSystem_SDL::unlockMutex(MutexRef mutex) {
	SDL_mutexV((SDL_mutex *)mutex);
}

void OSystem_SDL::deleteMutex(MutexRef mutex) {
	SDL_DestroyMutex((SDL_mutex *)mutex);
}

uint16 OSystem_SDL::audioBufferFrames(int outputRate) {
	if (outputRate <= 0)
		outputRate = kDefaultOutputRate;
	uint32 frames = kMaxBufferFrames;
	while (frames > kMinBufferFrames && frames * 1000 / (uint32)outputRate > kMaxBufferMillis)
		frames >>= 1;
	return (uint16)frames;
}

bool OSystem_SDL::setSoundCallback(SoundProc proc, void *param) {
	Common::ConfigManager &conf = Common::ConfigManager::instance();
	_outputRate = 0;
	if (conf.hasKey("output_rate"))
		_outputRate = conf.getInt("output_rate");
	// Rates the mixer cannot convert to would also leave SDL's audio thread running for
	// ever at quit; a damaged configuration file must not do that.
	if (_outputRate > kMaxOutputRate) {
		warning("Output rate %d Hz is not supported; using %d Hz", _outputRate, kDefaultOutputRate);
		_outputRate = kDefaultOutputRate;
	}
	if (_outputRate <= 0)
		_outputRate = kDefaultOutputRate;

	SDL_AudioSpec desired, obtained;
	memset(&desired, 0, sizeof(desired));
	memset(&obtained, 0, sizeof(obtained));
	desired.freq = _outputRate;
	desired.format = AUDIO_S16LSB;
	desired.channels = 2;
	desired.samples = audioBufferFrames(_outputRate);
	desired.callback = proc;
	desired.userdata = param;
	if (SDL_OpenAudio(&desired, &obtained) != 0) {
		warning("Could not open audio device: %s", SDL_GetError());
		return false;
	}
	_outputRate = obtained.freq;
	SDL_PauseAudio(0);
	return true;
}

void OSystem_SDL::clearSoundCallback() {
	SDL_CloseAudio();
}

int OSystem_SDL::getOutputSampleRate() const {
	return _outputRate;
}

bool OSystem_SDL::openCD(int drive) {
	if (SDL_InitSubSystem(SDL_INIT_CDROM) == -1) {
		_cdDrive = nullptr;
	} else {
		_cdDrive = SDL_CDOpen(drive);
		if (_cdDrive) {
			_cdLoops = 0;
			_cdEndTime = 0;
			_cdStopTime = 0;
		} else {
			warning("Couldn't open drive: %s", SDL_GetError());
		}
	}
	return _cdDrive != nullptr;
}

int OSystem_SDL::cdStatus() {
	return SDL_CDStatus(_cdDrive);
}

void OSystem_SDL::cdPlay(int track, int startFrame, int numTracks, int frames) {
	SDL_CDPlayTracks(_cdDrive, track, startFrame, numTracks, frames);
}

void OSystem_SDL::cdStop() {
	SDL_CDStop(_cdDrive);
}

uint32 OSystem_SDL::cdTrackMillis() const {
	return _cdDrive->track[_cdTrack].length * 1000 / CD_FPS;
}

void OSystem_SDL::playCurrentTrack() {
	if (_cdStartFrame == 0 && _cdDuration == 0)
		cdPlay(_cdTrack, 0, 1, 0);
	else
		cdPlay(_cdTrack, _cdStartFrame, 0, _cdDuration);
}

void OSystem_SDL::playCD(int track, int numLoops, int startFrame, int duration) {
	if (!_cdDrive)
		return;
	if (!numLoops && !startFrame)
		return;
	if (duration > 0)
		duration += kCdExtraFrames;

	_cdTrack = track;
	_cdLoops = numLoops;
	_cdStartFrame = startFrame;

	// Also refreshes the drive's table of contents.
	cdStatus();
	// The track number comes from the game; the table only holds the disc's tracks.
	if (track < 0 || track >= _cdDrive->numtracks) {
		warning("CD track %d is not on the disc (%d tracks)", track, _cdDrive->numtracks);
		_cdLoops = 0;
		return;
	}
	_cdDuration = duration;
	playCurrentTrack();
	_cdStopTime = 0;
	_cdEndTime = getMillis() + cdTrackMillis();
}

void OSystem_SDL::stopCD() {
	if (!_cdDrive)
		return;
	_cdStopTime = getMillis() + kCdStopDelay;
	_cdLoops = 0;
}

bool OSystem_SDL::pollCD() {
	if (!_cdDrive)
		return false;
	if (_cdLoops == 0)
		return false;
	if (getMillis() < _cdEndTime)
		return true;
	return cdStatus() != CD_STOPPED;
}

void OSystem_SDL::updateCD() {
	if (!_cdDrive)
		return;
	const uint32 now = getMillis();
	if (_cdStopTime != 0 && now >= _cdStopTime) {
		cdStop();
		_cdLoops = 0;
		_cdStopTime = 0;
		return;
	}
	if (_cdLoops == 0 || now < _cdEndTime)
		return;
	if (_cdLoops != 1 && cdStatus() != CD_STOPPED) {
		// Check again a second later.
		_cdEndTime += kCdRecheckDelay;
		return;
	}
	if (_cdLoops > 0)
		--_cdLoops;
	if (_cdLoops != 0) {
		playCurrentTrack();
		_cdEndTime = now + cdTrackMillis();
	}
}

void OSystem_SDL::setWindowCaption(const char *caption) {
	SDL_WM_SetCaption(caption, caption);
}

void OSystem_SDL::shutdown() {
	if (!_sdlStarted)
		return;
	if (_cdDrive) {
		SDL_CDStop(_cdDrive);
		SDL_CDClose(_cdDrive);
		_cdDrive = nullptr;
	}
	unloadGFXMode();
	if (_mouseOrigSurface) {
		SDL_FreeSurface(_mouseOrigSurface);
		_mouseOrigSurface = nullptr;
	}
	_pointerCache.clear();
	_mouseSurface = nullptr;
	_cursorState.w = _cursorState.h = 0;
	_cursorState.scaledW = _cursorState.scaledH = 0;
	if (_graphicsMutex) {
		deleteMutex(_graphicsMutex);
		_graphicsMutex = nullptr;
	}
	if (_joystick) {
		SDL_JoystickClose(_joystick);
		_joystick = nullptr;
	}
	s_timerProc = nullptr;
	SDL_ShowCursor(SDL_ENABLE);
	SDL_Quit();
	_sdlStarted = false;
	_inited = false;
}

void OSystem_SDL::quit() {
	if (!pthread_equal(pthread_self(), _mainThread))
		errorQuit();
	// A quit during a fatal error comes from the console that the engine opened to show
	// it (its window closed): the error's line goes out before the process is handed on.
	Common::printFatalLine();
	shutdown();
	Gp2x::startMenuProgram();
	// No menu program to hand over to. The console's loop must not go on over a closed
	// SDL: a fatal error ends here, with its status.
	if (Common::inFatalError())
		exit(1);
	exit(Common::quitStatus());
}
