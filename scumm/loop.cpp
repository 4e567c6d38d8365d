// The main loop: frames of VAR_TIMER_NEXT ticks of 15 ms, and the game tick itself.
#include "common/system.h"
#include "gui/message.h"
#include "scumm/debugger.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/korean.h"
#include "scumm/music.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/sound.h"
#include "scumm/sprite_he.h"

#include <cstdio>

namespace Scumm {

namespace {

// Drives the game: run restores a requested save or starts the boot script, then shows the screen,
// waits and runs one tick until a quit is requested. scummLoop moves the timers on by the ticks of
// the previous frame, runs the scripts, draws the room, and returns the length of the next frame
// from VAR_TIMER_NEXT. waitForTimer spends what is left of that length polling input. Saves and
// loads are requested through _pendingSaveLoad, 1 for a save and 2 for a load, and the tick
// carries them out before its scripts run.
const int kTickMillis = 15;
const int kFastFrameMillis = 10;
const int kPollMillis = 10;
// Scripted timers see the whole time; the rest of a tick at most this many ticks.
const int kMaxTickDelta = 15;
const int kMusicTimerMillis = 350;

} // End of anonymous namespace

void ScummEngine::runBootscript() {
	int args[NUM_SCRIPT_ARGS] = {};
	args[0] = _bootParameter;
	runScript((_gameId == GID_MANIAC && _demoModeOn) ? 9 : 1, false, false, args);
}

int ScummEngine::run() {
	_playTimeOrigin = _system->getMillis() / 1000;

	// A load requested before the start takes the place of the boot script. If it fails, the game
	// boots normally. The request is cleared either way, so the first tick does not repeat it.
	if (_pendingSaveLoad == 2 && loadState(_pendingSlot, _pendingIsTemporary)) {
		_pendingSaveLoad = 0;
	} else {
		_pendingSaveLoad = 0;
		runBootscript();
	}

	// Zero means the first frame neither waits nor advances the timers.
	int delta = 0;
	uint32 mark = _system->getMillis();
	while (!_quitRequested) {
		updatePalette();
		_system->updateScreen();
		// The time already spent on the tick and on drawing is taken off: 4 ticks are 60 ms, and
		// after 25 ms of work 35 remain. A negative rest does not wait.
		waitForTimer(delta * kTickMillis - (int)(_system->getMillis() - mark));
		mark = _system->getMillis();
		delta = scummLoop(delta);
		// Scripts may leave the frame length at 0; at least one tick keeps the timers moving.
		if (delta < 1)
			delta = 1;
	}
	return 0;
}

void ScummEngine::waitForTimer(int msecDelay) {
	// Bit 2 wins over bit 1: no wait at all rather than a short fixed one.
	if (_speedMode & 2)
		msecDelay = 0;
	else if (_speedMode & 1)
		msecDelay = kFastFrameMillis;

	const uint32 start = _system->getMillis();
	// Input is polled before the time is checked, so even a frame without delay reads it once.
	while (!_quitRequested) {
		pollInputEvents();
		if (_soundFrontEnd)
			_soundFrontEnd->updateCD();
		// Unsigned subtraction stays right when the millisecond counter wraps.
		const uint32 waited = _system->getMillis() - start;
		if (msecDelay <= 0 || waited >= (uint32)msecDelay)
			return;
		// Wakes on the same 10 ms steps either way. A looping CD track is restarted from
		// here, so while one plays every step wakes; otherwise the input waits for the frame
		// that reads it and one sleep does.
		const uint32 steps = (msecDelay - waited + kPollMillis - 1) / kPollMillis;
		// With 35 ms left, steps is (35 + 9) / 10 = 4, so the single sleep lasts 40 ms.
		const bool cd = _soundFrontEnd && _soundFrontEnd->pollCD();
		_system->delayMillis(cd ? kPollMillis : steps * kPollMillis);
	}
}

int ScummEngine::scummLoop(int delta) {
	if (_debugConsole && _debugConsole->isConsoleActive())
		_debugConsole->onFrame();

	// Keeps the random sequence where the games expect it.
	_randomSource.getRandomNumber(2);

	if (_version >= 3) {
		VAR(VAR_TMR_1) += delta;
		VAR(VAR_TMR_2) += delta;
		VAR(VAR_TMR_3) += delta;
		if (_gameId == GID_ZAK_TOWNS || _gameId == GID_INDY3) {
			globalVar(39) += delta;
			globalVar(40) += delta;
			globalVar(41) += delta;
		}
	}
	// 0xFF stands for a variable this game does not have, so it is tested before such a variable
	// is touched.
	if (VAR_TMR_4 != 0xFF)
		VAR(VAR_TMR_4) += delta;

	// Capped only after the timers above: a frame of 60 ticks adds 60 to them but takes just 15
	// off script and talk delays.
	if (delta > kMaxTickDelta)
		delta = kMaxTickDelta;

	decreaseScriptDelay(delta);
	_talkDelay -= delta;
	if (_talkDelay < 0)
		_talkDelay = 0;

	for (int i = 0; i < kKoreanOverlayLines; i++) {
		KoreanOverlayLine &talk = koreanTalkLines[i];
		// -1 marks a line without a countdown. A running one stops at 0 and never turns into -1.
		if (talk.timer != -1)
			talk.timer = talk.timer > delta ? talk.timer - delta : 0;
		KoreanOverlayLine &subtitle = koreanSubtitleLines[i];
		// Subtitles lose 5 per tick whatever the frame length.
		if (subtitle.timer != -1)
			subtitle.timer = subtitle.timer > 5 ? subtitle.timer - 5 : 0;
	}

	// Remembered before the scripts run, so that the mouse-over check after drawing can tell
	// whether they switched the ego.
	const int oldEgo = VAR_EGO != 0xFF ? VAR(VAR_EGO) : 0;

	// Older versions handle text before the scripts run, the others after them.
	if (_version < 4)
		CHARSET_1();

	processKeyboardInput(false);

	if (!(_gameFeatures & GF_XY_CAMERA)) {
		// Versions below 3 count in 8-pixel columns: 160 becomes 20.
		VAR(VAR_CAMERA_POS_X) = _version < 3 ? camera._cur.x / 8 : camera._cur.x;
	} else {
		VAR(VAR_CAMERA_POS_X) = camera._cur.x;
		VAR(VAR_CAMERA_POS_Y) = camera._cur.y;
	}
	if (_version < 8)
		VAR(VAR_HAVE_MSG) = _haveMsg;
	if (!(_gameId == GID_MANIAC && _gamePlatform == Common::kPlatformC64)) {
		if (_version < 3) {
			VAR(VAR_VIRT_MOUSE_X) = _virtualMousePos.x / 8;
			VAR(VAR_VIRT_MOUSE_Y) = _virtualMousePos.y / 2;
			if (_gamePlatform == Common::kPlatformNES && _nesFirstStrip > 0) {
				VAR(VAR_VIRT_MOUSE_X) -= 2;
				if (VAR(VAR_VIRT_MOUSE_X) < 0)
					VAR(VAR_VIRT_MOUSE_X) = 0;
			}
		} else {
			VAR(VAR_VIRT_MOUSE_X) = _virtualMousePos.x;
			VAR(VAR_VIRT_MOUSE_Y) = _virtualMousePos.y;
			VAR(VAR_MOUSE_X) = _mousePos.x;
			VAR(VAR_MOUSE_Y) = _mousePos.y;
			if (VAR_DEBUGMODE != 0xFF)
				VAR(VAR_DEBUGMODE) = _debugModeOn;
		}
	}

	if (!(_gameFeatures & GF_CD_AUDIO_TRACKS) && VAR_MUSIC_TIMER != 0xFF) {
		if (_musicPlayer) {
			VAR(VAR_MUSIC_TIMER) = _musicPlayer->getMusicTimer();
		} else {
			// Without a player the timer counts in 350 ms steps, and the remainder is carried
			// over: six frames of 4 ticks make 360 ms, one step and 10 left. The capped delta adds
			// at most 225 ms, so one step per tick is enough.
			_musicTimerAccumulator += delta * kTickMillis;
			if (_musicTimerAccumulator > kMusicTimerMillis - 1) {
				_musicTimerAccumulator -= kMusicTimerMillis;
				VAR(VAR_MUSIC_TIMER)++;
			}
		}
	}

	// A request already waiting is never replaced by the autosave.
	if (!_pendingSaveLoad && isAutosaveDue(_lastSaveMillis)) {
		_pendingSaveLoad = 1;
		_pendingSlot = 0;
		_pendingIsTemporary = false;
		snprintf(_pendingSaveName, sizeof(_pendingSaveName), "Autosave %d", 0);
	}

	// Cleared before carryOutSaveLoad may set it, so the scripts see 201 or 203 in that tick only.
	if (VAR_GAME_LOADED != 0xFF)
		VAR(VAR_GAME_LOADED) = 0;

	// Repeats only when the scripts ask for a load, so the restored game runs its scripts before
	// drawing. A save they ask for waits until the next tick.
	for (;;) {
		if (_pendingSaveLoad)
			carryOutSaveLoad();

		if (_fullScreenRefresh) {
			clearCharsetMask();
			if (_gameId == GID_LOOM_CD || _gameId == GID_LOOM) {
				int var = _gamePlatform == Common::kPlatformMacintosh ? 105 : (_gameId == GID_LOOM_CD ? 150 : 100);
				if (globalVar(var) == 2) {
					int args[NUM_SCRIPT_ARGS] = {};
					args[0] = 2;
					runScript(_gamePlatform == Common::kPlatformFMTowns ? 17 : 18, false, false, args);
				}
			} else if (_version < 4) {
				redrawVerbs();
			} else {
				for (int i = 0; i < _numVerbs; i++)
					drawVerb(i, 0);
			}
			handleMouseOver(false);
			_fullScreenRefresh = false;
			// Makes the background redraw below happen even if the camera stood still.
			_fullRedraw = true;
		}

		runAllScripts();
		checkExecVerbs();
		runPendingSentenceScript();

		if (_quitRequested)
			return 0;
		// A load the scripts asked for happens before anything of the room is drawn.
		if (_pendingSaveLoad != 2)
			break;
	}

	// Without a room there are no actors, camera or background to handle, only text and changed
	// screen parts.
	if (_currentRoom == 0) {
		if (_version >= 4)
			CHARSET_1();
		drawDirtyScreenParts();
	} else {
		// Movement comes before drawing, and the background before objects and actors, because
		// later layers cover earlier ones.
		walkActors();
		moveCamera();
		syncLocalObjectStates();
		if (_version >= 4)
			CHARSET_1();
		if (camera._cur.x != camera._previous.x || _bgNeedsRedraw || _fullRedraw ||
		    ((_gameFeatures & GF_XY_CAMERA) && camera._cur.y != camera._previous.y))
			redrawBackgroundStrips();
		drawQueuedObjects();
		if (_heversion >= 99)
			_fullRedraw = false;
		if (_version >= 7)
			redrawVerbs();
		if (_heversion >= 90) {
			// The cast relies on engines of HE version 90 and up being ScummEngine_v90he objects.
			Sprite *sprite = static_cast<ScummEngine_v90he *>(this)->_sprite;
			sprite->resetBackground();
			sprite->sortActiveSprites();
		}
		setActorRedrawFlags();
		resetActorBgs();
		if (VAR_CURRENT_LIGHTS != 0xFF && !(VAR(VAR_CURRENT_LIGHTS) & 0x2) && (VAR(VAR_CURRENT_LIGHTS) & 0x4)) {
			drawFlashlight();
			setActorRedrawFlags();
		}
		if (_heversion >= 90) {
			// Sprites of negative priority go under the actors, the rest over them.
			Sprite *sprite = static_cast<ScummEngine_v90he *>(this)->_sprite;
			sprite->setRedrawFlags(false);
			sprite->processImages(true);
			processActors();
			sprite->setRedrawFlags(true);
			sprite->processImages(false);
		} else {
			processActors();
		}
		_fullRedraw = false;
		if (_version >= 4 && _heversion < 62)
			cyclePalette();
		palManipulate();
		// The fade waits until the room is fully drawn; clicks made up to its end are dropped.
		if (_screenEffectPending) {
			_screenEffectPending = false;
			fadeIn(_screenEffect);
			clearClickedStatus();
		}
		handleMouseOver(VAR_EGO != 0xFF && VAR(VAR_EGO) != oldEgo);
		drawDirtyScreenParts();
		if (_version < 6)
			playActorSounds();
	}

	if (_soundFrontEnd)
		_soundFrontEnd->processSound();
	if (_imuseDigitalPlayer) {
		_imuseDigitalPlayer->flushTracks();
		if ((_gameId == GID_DIG && !(_gameFeatures & GF_DEMO_VERSION)) || _gameId == GID_COMI)
			_imuseDigitalPlayer->refreshScripts();
	}

	// Stored after drawing, so the next tick can tell whether the camera moved.
	camera._previous = camera._cur;

	// Resources age only when this counter wraps round to zero, not on every tick.
	if (++res._expireCounter == 0)
		res.increaseResourceCounter();

	animateCursor();
	_system->showMouse(_cursorState > 0);
	if (_heversion >= 90)
		static_cast<ScummEngine_v90he *>(this)->_sprite->updateImages();

	if (VAR_TIMER != 0xFF)
		VAR(VAR_TIMER) = 0;
	return VAR(VAR_TIMER_NEXT);
}

// Any request other than 1 is treated as a load, so callers must check that one is pending.
void ScummEngine::carryOutSaveLoad() {
	bool success;
	const char *message;
	if (_pendingSaveLoad == 1) {
		success = saveState(_pendingSlot, _pendingIsTemporary);
		message = "Failed to save game state to file:\n\n%s";
		if (success && _pendingIsTemporary && !(_gameFeatures & GF_SMALL_BLOCK_HEADER) && _version < 8)
			VAR(VAR_GAME_LOADED) = 201;
	} else {
		success = loadState(_pendingSlot, _pendingIsTemporary);
		message = "Failed to load game state from file:\n\n%s";
		if (success && _pendingIsTemporary && !(_gameFeatures & GF_SMALL_BLOCK_HEADER))
			VAR(VAR_GAME_LOADED) = 203;
	}

	char filename[256];
	makeSavegameName(filename, _pendingSlot, _pendingIsTemporary);
	// Failures are always shown. Success is announced only for ordinary saves: slot 0, which the
	// autosave uses, and temporary saves stay silent.
	if (!success) {
		showMessageBox(nullptr, message, filename);
	} else if (_pendingSaveLoad == 1 && _pendingSlot != 0 && !_pendingIsTemporary) {
		char buf[320];
		snprintf(buf, sizeof(buf), "Successfully saved game state in file:\n\n%s", filename);
		GUI::TimedMessageDialog dialog(buf, 1500);
		runDialog(dialog);
	}
	if (success && _pendingSaveLoad == 2)
		clearClickedStatus();

	// Cleared last, since the tests above still read it, and on failure too, or every tick would
	// try again. The new time also restarts the autosave interval.
	_pendingSaveLoad = 0;
	_lastSaveMillis = _system->getMillis();
}

} // End of namespace Scumm
