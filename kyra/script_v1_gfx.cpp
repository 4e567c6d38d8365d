// Kyrandia script functions that draw: speech and texts, scene shapes, scene animations,
// WSA movie frames, region copies, the scroll and Brynn's note.
#include "kyra/kyra.h"

#include "common/debug.h"
#include "common/system.h"
#include "kyra/screen.h"
#include "kyra/sprites.h"
#include "kyra/wsamovie.h"

#include <cstdlib>

namespace Kyra {

namespace {

// The longest a spoken line is waited for before the next one starts.
const uint32 kVoiceWaitLimit = 60 * 1000;

} // End of anonymous namespace

// The range test comes before the indexing, so numbers from 0 to kNumSlots - 1 give a slot and
// others give null with a warning naming the calling command. Callers test for null; some use the
// call purely as a range check before indexing _sceneAnimObjects with the same number.
Sprite *KyraEngine::sceneAnim(int anim, const char *caller) {
	if (anim >= 0 && anim < Sprites::kNumSlots)
		return &_sprites->_anims[anim];
	warning("%s: no scene animation %d", caller, anim);
	return nullptr;
}

// A number out of range and an empty slot each get their own warning but both come back as null,
// so a command needs one test. The movie stays owned by _wsaObjects; callers must not close it
// through this pointer.
WSAMovieV1 *KyraEngine::scriptMovie(int index, const char *caller) {
	if (index < 0 || index >= kNumWsaObjects) {
		warning("%s: no movie slot %d", caller, index);
		return nullptr;
	}
	if (!_wsaObjects[index])
		warning("%s: movie slot %d is empty", caller, index);
	return _wsaObjects[index];
}

// Polls every 10 ms until the voice ends, fast mode or quitting cuts it short, or the limit
// passes. Subtracting unsigned times keeps the elapsed time right when the counter wraps: a start
// of 0xFFFFFFF0 and a current time of 0x10 give 32.
void KyraEngine::waitForVoice() {
	const uint32 start = _system->getMillis();
	while (snd_voiceIsPlaying() && !_fastMode && !_quitFlag && _system->getMillis() - start < kVoiceWaitLimit)
		delay(10);
}

// ---- text and speech ----

int KyraEngine::cmd_characterSays(ScriptState *script) {
	// A CD script passes the voice number ahead of the text, so its call has one more value and
	// the others move up by one: the text is at position 1 instead of 0.
	const bool cd = (_features & kKyraCD) != 0;
	if (!scriptCall(script, "cmd_characterSays", cd ? 4 : 3))
		return 0;
	const int first = cd ? 1 : 0;
	if (cd) {
		// The wait must come before the new voice starts; the other way round it would wait for
		// the line just begun and cut off the previous one's protection.
		waitForVoice();
		snd_playVoiceFile(stackPos(script, 0));
	}
	const char *text = stackPosString(script, first);
	// The casts keep the low byte as a signed number, so a stack value of 0xFF arrives as -1.
	if (text)
		characterSays(text, (int8)stackPos(script, first + 1), (int8)stackPos(script, first + 2));
	return 0;
}

int KyraEngine::cmd_customPrintTalkString(ScriptState *script) {
	const bool cd = (_features & kKyraCD) != 0;
	if (!scriptCall(script, "cmd_customPrintTalkString", cd ? 5 : 4))
		return 0;
	const int first = cd ? 1 : 0;
	if (cd) {
		waitForVoice();
		snd_playVoiceFile(stackPos(script, 0));
	}
	const char *text = stackPosString(script, first);
	if (!text)
		return 0;
	printTalkTextMessage(text, stackPos(script, first + 1), stackPos(script, first + 2),
	                     (uint8)(stackPos(script, first + 3) & 0xFF), 0, 2);
	// The text is only flagged for display here, while cmd_printText updates the screen itself.
	_updateScreen = 1;
	return 0;
}

int KyraEngine::cmd_restoreCustomPrintBackground(ScriptState *script) {
	scriptCall(script, "cmd_restoreCustomPrintBackground", 0);
	// These are the last two numbers cmd_customPrintTalkString gives to printTalkTextMessage, 0
	// and 2, in reverse order. The two commands must keep using the same pair, or the background
	// would come back from the wrong page.
	restoreTalkTextMessageBkgd(2, 0);
	return 0;
}

int KyraEngine::cmd_printText(ScriptState *script) {
	if (!scriptCall(script, "cmd_printText", 5))
		return 0;
	const char *text = stackPosString(script, 0);
	if (!text)
		return 0;
	_screen->printText(text, stackPos(script, 1), stackPos(script, 2), (uint8)stackPos(script, 3), (uint8)stackPos(script, 4));
	_screen->updateScreen();
	return 0;
}

int KyraEngine::cmd_message(ScriptState *script) {
	const bool cd = (_features & kKyraCD) != 0;
	if (!scriptCall(script, "cmd_message", cd ? 3 : 2))
		return 0;
	// On CD the text again follows a leading value, but this command starts no voice and goes
	// straight to position 1.
	const int first = cd ? 1 : 0;
	const char *text = stackPosString(script, first);
	if (text)
		drawSentenceCommand(text, stackPos(script, first + 1));
	return 0;
}

// ---- scene shapes and objects ----

const uint8 *KyraEngine::sceneShape(int shape, const char *caller) {
	// The range is tested before the slot is read, and a slot without a shape counts as missing
	// too, so a non-null result can be drawn without further tests.
	if (shape >= 0 && shape < Sprites::kNumSceneShapes && _sprites->_sceneShapes[shape])
		return _sprites->_sceneShapes[shape];
	warning("%s: no scene shape %d", caller, shape);
	return nullptr;
}

int KyraEngine::cmd_drawSceneAnimShape(ScriptState *script) {
	// The flags have to be read before scriptCall, because the number of values to announce
	// depends on them. With flags 0x4804 the extras are 1 + 1 + 2 = 4, so 9 values are expected:
	// the increment at position 5, the layer at 6 and the two scales at 7 and 8.
	const int flags = stackPos(script, 3);
	// The numbers the flags ask for follow the page on the script's stack, in drawShape's
	// order; no table can come from a script, so the table flags draw as without one.
	const int extra = ((flags & 0x4000) ? 1 : 0) + ((flags & 0x800) ? 1 : 0) + ((flags & 0x4) ? 2 : 0);
	if (!scriptCall(script, "cmd_drawSceneAnimShape", 5 + extra))
		return 0;
	const uint8 *shape = sceneShape(stackPos(script, 0), "cmd_drawSceneAnimShape");
	if (!shape)
		return 0;
	Screen::ShapeArguments args;
	// The position moves on only for values that are present, so with flag 0x4 alone scaleX is at
	// 5 and scaleY at 6. The order of the three tests is therefore part of the script format.
	int next = 5;
	if (flags & 0x4000)
		args.increment = stackPos(script, next++);
	if (flags & 0x800)
		args.layer = stackPos(script, next++);
	if (flags & 0x4) {
		args.scaleX = stackPos(script, next++);
		args.scaleY = stackPos(script, next++);
	}
	_screen->drawShapeWith((uint8)stackPos(script, 4), shape, stackPos(script, 1), stackPos(script, 2), 0, flags, args);
	return 0;
}

int KyraEngine::cmd_drawAnimShapeIntoScene(ScriptState *script) {
	if (!scriptCall(script, "cmd_drawAnimShapeIntoScene", 4))
		return 0;
	const uint8 *shape = sceneShape(stackPos(script, 0), "cmd_drawAnimShapeIntoScene");
	if (!shape)
		return 0;
	const int x = stackPos(script, 1), y = stackPos(script, 2);
	const int flags = stackPos(script, 3) ? 1 : 0;
	_screen->hideMouse();
	// The objects come off the picture before the shape is drawn on pages 2 and 0. Their
	// backgrounds are then saved again, now with the shape in them, before the objects are
	// redrawn. Saved before the drawing, they would wipe the shape out at the next restore.
	restoreAllObjectBackground();
	_screen->drawShape(2, shape, x, y, 0, flags);
	_screen->drawShape(0, shape, x, y, 0, flags);
	flagAllObjectsForBkgdChange();
	preserveAnyChangedBackgrounds();
	flagAllObjectsForRefresh();
	updateAllObjectShapes();
	_screen->showMouse();
	return 0;
}

int KyraEngine::cmd_restoreAllObjectBackgrounds(ScriptState *script) {
	scriptCall(script, "cmd_restoreAllObjectBackgrounds", 0);
	restoreAllObjectBackground();
	return 0;
}

int KyraEngine::cmd_preserveAllObjectBackgrounds(ScriptState *script) {
	scriptCall(script, "cmd_preserveAllObjectBackgrounds", 0);
	preserveAllBackgrounds();
	return 0;
}

// ---- scene animations ----

int KyraEngine::cmd_sceneAnimOn(ScriptState *script) {
	if (!scriptCall(script, "cmd_sceneAnimOn", 1))
		return 0;
	// Sets play and leaves the active mark of _sceneAnimObjects alone; that one belongs to
	// cmd_internalAnimOn and cmd_internalAnimOff. cmd_runSceneAnimUntilDone sets both.
	if (Sprite *a = sceneAnim(stackPos(script, 0), "cmd_sceneAnimOn"))
		a->play = 1;
	return 0;
}

int KyraEngine::cmd_sceneAnimOff(ScriptState *script) {
	if (!scriptCall(script, "cmd_sceneAnimOff", 1))
		return 0;
	if (Sprite *a = sceneAnim(stackPos(script, 0), "cmd_sceneAnimOff"))
		a->play = 0;
	return 0;
}

int KyraEngine::cmd_runSceneAnimUntilDone(ScriptState *script) {
	if (!scriptCall(script, "cmd_runSceneAnimUntilDone", 1))
		return 0;
	const int anim = stackPos(script, 0);
	Sprite *a = sceneAnim(anim, "cmd_runSceneAnimUntilDone");
	if (!a)
		return 0;
	a->play = 1;
	_sprites->_sceneAnimObjects[anim].active = 1;
	// The early returns all lie above this line, so each hideMouse is matched by the showMouse at
	// the end. A new return further down would have to show the mouse first.
	_screen->hideMouse();
	restoreAllObjectBackground();
	flagAllObjectsForBkgdChange();
	preserveAnyChangedBackgrounds();
	// A slot without a script never ends its animation; the wait polls input, so the
	// player can still quit from a script that never ends one.
	while (a->play && a->script && !_quitFlag) {
		// The animations are stepped before the objects are redrawn; in reverse order each pass
		// would show the state of the step before.
		_sprites->updateSceneAnims();
		updateAllObjectShapes();
		// The animation ends only at one of its steps: sleep to the next.
		delayStep(10, _system->getMillis() + 50, ~0u);
	}
	restoreAllObjectBackground();
	_screen->showMouse();
	return 0;
}

int KyraEngine::cmd_internalAnimOn(ScriptState *script) {
	if (!scriptCall(script, "cmd_internalAnimOn", 1))
		return 0;
	const int anim = stackPos(script, 0);
	// The returned slot itself is not used: the call only proves that the number is in range.
	if (sceneAnim(anim, "cmd_internalAnimOn"))
		_sprites->_sceneAnimObjects[anim].active = 1;
	return 0;
}

int KyraEngine::cmd_internalAnimOff(ScriptState *script) {
	if (!scriptCall(script, "cmd_internalAnimOff", 1))
		return 0;
	const int anim = stackPos(script, 0);
	if (sceneAnim(anim, "cmd_internalAnimOff"))
		_sprites->_sceneAnimObjects[anim].active = 0;
	return 0;
}

int KyraEngine::cmd_updateSceneAnimations(ScriptState *script) {
	if (!scriptCall(script, "cmd_updateSceneAnimations", 1))
		return 0;
	if (stackPos(script, 0)) {
		_sprites->updateSceneAnims();
		updateAllObjectShapes();
	}
	return 0;
}

int KyraEngine::cmd_sceneAnimationActive(ScriptState *script) {
	if (!scriptCall(script, "cmd_sceneAnimationActive", 1))
		return 0;
	const Sprite *a = sceneAnim(stackPos(script, 0), "cmd_sceneAnimationActive");
	// The value goes back to the script as the command's result. A number without an animation
	// reads as 0, the same as one that has stopped, so a script looping until the end does not
	// hang on it.
	return a ? a->play : 0;
}

int KyraEngine::cmd_setSceneAnimCurrXY(ScriptState *script) {
	if (!scriptCall(script, "cmd_setSceneAnimCurrXY", 3))
		return 0;
	if (Sprite *a = sceneAnim(stackPos(script, 0), "cmd_setSceneAnimCurrXY")) {
		// Only the position changes; nothing is redrawn until a later object update.
		a->x = stackPos(script, 1);
		a->y = stackPos(script, 2);
	}
	return 0;
}

// ---- movies ----

int KyraEngine::cmd_openWSAFile(ScriptState *script) {
	if (!scriptCall(script, "cmd_openWSAFile", 2))
		return 0;
	const char *name = stackPosString(script, 0);
	const int index = stackPos(script, 1);
	if (!name)
		return 0;
	if (index < 0 || index >= kNumWsaObjects) {
		warning("cmd_openWSAFile: no movie slot %d", index);
		return 0;
	}
	// The slot's former movie is closed before its pointer is overwritten, since no other pointer
	// to it is kept here. A missing name or bad slot number has returned by now and leaves the old
	// movie open.
	wsa_close(_wsaObjects[index]);
	_wsaObjects[index] = wsa_open(name, 1, nullptr);
	// A movie that cannot be opened stops the game, unlike a bad slot number, which merely warns.
	if (!_wsaObjects[index])
		error("_wsaObjects[wsaIndex]");
	return 0;
}

int KyraEngine::cmd_closeWSAFile(ScriptState *script) {
	if (!scriptCall(script, "cmd_closeWSAFile", 1))
		return 0;
	const int index = stackPos(script, 0);
	if (index < 0 || index >= kNumWsaObjects) {
		warning("cmd_closeWSAFile: no movie slot %d", index);
		return 0;
	}
	if (_wsaObjects[index]) {
		wsa_close(_wsaObjects[index]);
		// Clearing the slot lets scriptMovie report it as empty instead of handing out a closed
		// movie.
		_wsaObjects[index] = nullptr;
	}
	return 0;
}

int KyraEngine::cmd_runWSAFromBeginningToEnd(ScriptState *script) {
	if (!scriptCall(script, "cmd_runWSAFromBeginningToEnd", 5))
		return 0;
	const int x = stackPos(script, 0), y = stackPos(script, 1), wait = stackPos(script, 2);
	const int update = stackPos(script, 4);
	WSAMovieV1 *wsa = scriptMovie(stackPos(script, 3), "cmd_runWSAFromBeginningToEnd");
	if (!wsa)
		return 0;
	_screen->hideMouse();
	// The loop header has no frame test, as the end is decided after playing. With 3 frames it
	// plays 0, 1 and 2, and last turns true when frame has become 3. A movie reporting no frames
	// still gets one call for frame 0.
	for (int frame = 0; !_quitFlag;) {
		wsa_play(wsa, frame++, x, y, 0);
		const bool last = frame >= wsa_getNumFrames(wsa);
		// Shown during its own wait: set after it, each frame reached the screen a frame late.
		_updateScreen = 1;
		delay((uint32)(wait * _tickLength));
		if (update) {
			_sprites->updateSceneAnims();
			updateAllObjectShapes();
		}
		if (last)
			break;
	}
	_screen->showMouse();
	return 0;
}

int KyraEngine::cmd_displayWSAFrame(ScriptState *script) {
	if (!scriptCall(script, "cmd_displayWSAFrame", 5))
		return 0;
	WSAMovieV1 *wsa = scriptMovie(stackPos(script, 4), "cmd_displayWSAFrame");
	if (!wsa)
		return 0;
	_screen->hideMouse();
	wsa_play(wsa, stackPos(script, 0), stackPos(script, 1), stackPos(script, 2), 0);
	_updateScreen = 1;
	delay((uint32)(stackPos(script, 3) * _tickLength));
	_screen->showMouse();
	return 0;
}

int KyraEngine::cmd_displayWSAFrameOnHidPage(ScriptState *script) {
	if (!scriptCall(script, "cmd_displayWSAFrameOnHidPage", 5))
		return 0;
	WSAMovieV1 *wsa = scriptMovie(stackPos(script, 4), "cmd_displayWSAFrameOnHidPage");
	if (!wsa)
		return 0;
	_screen->hideMouse();
	// The frame goes to page 2 and _updateScreen is left alone, unlike in cmd_displayWSAFrame. The
	// scene animations and objects are updated once, after the wait.
	wsa_play(wsa, stackPos(script, 0), stackPos(script, 1), stackPos(script, 2), 2);
	delay((uint32)(stackPos(script, 3) * _tickLength));
	_sprites->updateSceneAnims();
	updateAllObjectShapes();
	_screen->showMouse();
	return 0;
}

int KyraEngine::cmd_displayWSASequentialFrames(ScriptState *script) {
	if (!scriptCall(script, "cmd_displayWSASequentialFrames", 7))
		return 0;
	const int start = stackPos(script, 0), end = stackPos(script, 1), x = stackPos(script, 2), y = stackPos(script, 3);
	// A repeat count of zero or less still plays the range once.
	const int wait = stackPos(script, 4), times = MAX<int>(stackPos(script, 6), 1);
	WSAMovieV1 *wsa = scriptMovie(stackPos(script, 5), "cmd_displayWSASequentialFrames");
	if (!wsa)
		return 0;
	// The range may run either way and includes both ends: 5 to 3 plays 5, 4, 3, and equal ends
	// play one frame. That is why the end test stands after the playing and not in the loop
	// header.
	const int step = end >= start ? 1 : -1;
	_screen->hideMouse();
	for (int pass = 0; pass < times && !_quitFlag; ++pass) {
		for (int frame = start; !_quitFlag; frame += step) {
			wsa_play(wsa, frame, x, y, 0);
			_updateScreen = 1;
			delay((uint32)(wait * _tickLength));
			if (frame == end)
				break;
		}
	}
	_screen->showMouse();
	return 0;
}

int KyraEngine::cmd_copyWSARegion(ScriptState *script) {
	if (!scriptCall(script, "cmd_copyWSARegion", 6))
		return 0;
	const int x = stackPos(script, 0), y = stackPos(script, 1);
	// Source and destination share the same x and y, so the region changes page without moving.
	// Positions 4 and 5 are the source and destination pages.
	_screen->copyRegion(x, y, x, y, stackPos(script, 2), stackPos(script, 3), stackPos(script, 4), stackPos(script, 5), 0);
	return 0;
}

// ---- screen and mouse ----

int KyraEngine::cmd_hideMouse(ScriptState *script) {
	scriptCall(script, "cmd_hideMouse", 0);
	_screen->hideMouse();
	return 0;
}

int KyraEngine::cmd_showMouse(ScriptState *script) {
	scriptCall(script, "cmd_showMouse", 0);
	_screen->showMouse();
	return 0;
}

int KyraEngine::cmd_bkgdScrollSceneAndMasksRight(ScriptState *script) {
	if (!scriptCall(script, "cmd_bkgdScrollSceneAndMasksRight", 1))
		return 0;
	const int n = stackPos(script, 0);
	copyBackgroundBlock(n, 2, 0);
	copyBackgroundBlock2(n);
	// Page 0 gets its new picture after both block calls. The region spans x 7 to 311 and y 7 to
	// 135.
	_screen->copyRegion(7, 7, 7, 7, 305, 129, 3, 0, 0);
	_screen->updateScreen();
	return 0;
}

int KyraEngine::cmd_specialEventDisplayBrynnsNote(ScriptState *script) {
	scriptCall(script, "cmd_specialEventDisplayBrynnsNote", 0);
	// Buffers from an earlier showing are released first, so showing the note twice does not leak
	// them; free accepts the null pointers of a first showing.
	free(_hidPage);
	free(_screenPage);
	// 64000 bytes hold one full page of 320 by 200 pixels at one byte each.
	_hidPage = (uint8 *)malloc(64000);
	_screenPage = (uint8 *)malloc(64000);
	if (!_hidPage || !_screenPage)
		error("_hidPage && _screenPage");
	_screen->hideMouse();
	// Both pages are saved before the note is loaded or drawn, and with the mouse hidden, so that
	// cmd_specialEventRemoveBrynnsNote can put back the scene as it was.
	_screen->copyRegionToBuffer(0, 0, 0, 320, 200, _screenPage);
	_screen->copyRegionToBuffer(2, 0, 0, 320, 200, _hidPage);
	const char *name = nullptr;
	// The floppy edition has one note picture whatever the language; the CD edition chooses by
	// language. Where nothing matches, name stays null and no picture is loaded.
	if (_features & kKyraFloppy)
		name = "NOTE.CPS";
	else if ((_features & kKyraCD) && (_features & kKyraEnglish))
		name = "NOTEENG.CPS";
	else if ((_features & kKyraCD) && (_features & kKyraFrench))
		name = "NOTEFRE.CPS";
	else if ((_features & kKyraCD) && (_features & kKyraGerman))
		name = "NOTEGER.CPS";
	if (name)
		copyBitmap(name, 3, 3, nullptr);
	_screen->copyRegion(63, 8, 63, 8, 194, 128, 2, 0, 0);
	_screen->updateScreen();
	_screen->showMouse();
	_screen->setFont(Screen::FID_6_FNT);
	return 0;
}

int KyraEngine::cmd_specialEventRemoveBrynnsNote(ScriptState *script) {
	scriptCall(script, "cmd_specialEventRemoveBrynnsNote", 0);
	// The two buffers double as the sign that the note is showing, so a second removal ends here
	// with a warning.
	if (!_hidPage || !_screenPage) {
		warning("cmd_specialEventRemoveBrynnsNote: the note is not shown");
		return 0;
	}
	_screen->hideMouse();
	_screen->copyBlockToPage(0, 0, 0, 320, 200, _screenPage);
	_screen->copyBlockToPage(2, 0, 0, 320, 200, _hidPage);
	free(_screenPage);
	free(_hidPage);
	// With the pointers cleared, a later removal sees that no note is showing, and a later showing
	// does not free the same memory twice.
	_screenPage = _hidPage = nullptr;
	_screen->updateScreen();
	_screen->showMouse();
	_screen->setFont(Screen::FID_8_FNT);
	return 0;
}

} // End of namespace Kyra
