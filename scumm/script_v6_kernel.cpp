// Versions 6 and 7: the kernel set and get functions, videos and action sequences, and the
// key state scripts ask for.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/imuse.h"
#include "scumm/insane/insane.h"
#include "scumm/object.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "scumm/smush/smush_player.h"
#include "scumm/util.h"
#include "scumm/verbs.h"

#include <cstring>

namespace Scumm {

// Accepts a single path component only: "a.san" passes, while "video/a.san", "..", an empty name
// and null do not. Kernel function 6 asks this before it plays a video, because the name comes
// from a script variable.
bool ScummEngine_v6::isGameFolderFileName(const char *name) {
	if (!name || !*name)
		return false;
	if (strchr(name, '/') || strchr(name, '\\') || strchr(name, ':'))
		return false;
	return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// The cursor image from a screen rectangle, clipped to the screen; a rectangle larger than
// a cursor ends the game as the cursor code's own check does.
static void grabCursorFromScreen(ScummEngine_v6 &e, int x, int y, int w, int h) {
	// The far edges are computed before x and y are clipped, so a part cut off on the left is not
	// added on the right: x = -5 with w = 16 gives x2 = 11, and 11 columns remain. The 64-bit sums
	// keep large script values from overflowing.
	int x2 = (int)MIN<int64>((int64)x + MAX(w, 0), e._screenWidth);
	int y2 = (int)MIN<int64>((int64)y + MAX(h, 0), e._screenHeight);
	x = MAX(x, 0);
	y = MAX(y, 0);
	// A rectangle wholly off the screen, or one with a zero or negative size, leaves the cursor as
	// it is.
	if (x2 <= x || y2 <= y)
		return;
	if ((int64)(x2 - x) * (y2 - y) > ScummEngine::kCursorPixels)
		error("grabCursor: grabbed cursor too big");
	e.grabCursor(x, y, x2 - x, y2 - y);
}

void ScummEngine_v6::o6_kernelSetFunctions() {
	int args[30];
	// args[0] is the function number, and num counts it along with the parameters.
	const int num = getStackList(args, 30);

	// The same number can mean different things in the two versions, 6 being a video here and a
	// redraw in version 6, so the lists are kept apart.
	if (_version >= 7) {
		switch (args[0]) {
		case 4:
			grabCursorFromScreen(*this, args[1], args[2], args[3], args[4]);
			break;
		case 6: {
			// 14 stands in only while no rate is set; function 15 sets one.
			if (_smushFrameRate == 0)
				_smushFrameRate = 14;
			if (args[1] == 0) {
				const byte *name = getStringAddressVar(VAR_VIDEONAME);
				assert(name);
				const char *file = (const char *)name;
				// This overrides a rate the script chose, and the field keeps 14 for the videos
				// after it.
				if (strcmp(file, "sq3.san") == 0)
					_smushFrameRate = 14;
				// The name is replaced before the folder check, so it is the final name that is
				// tested and played.
				if (_gameId == GID_FT && (_gameFeatures & GF_DEMO_VERSION) &&
				    _gamePlatform == Common::kPlatformMacintosh && strcmp(file, "jumpgorge.san") == 0)
					file = "jumpgorg.san";
				if (!isGameFolderFileName(file)) {
					warning("Video '%s' is not a file of the game folder: not played", file);
					break;
				}
				SmushPlayer *sp = new SmushPlayer(this, _smushFrameRate);
				sp->play(file);
				delete sp;
			} else if (_gameId == GID_FT && _insaneLogic) {
				// The flag is raised just for the duration of runScene, which returns when the
				// scene is over.
				_insaneRunning = true;
				_insaneLogic->setSmushParams(_smushFrameRate);
				const bool dosDemo = (_gameFeatures & GF_DEMO_VERSION) && _gamePlatform == Common::kPlatformPC;
				_insaneLogic->runScene(dosDemo ? 232 : 233);
				_insaneRunning = false;
			}
			break;
		}
		case 12:
			setCursorFromImg(args[1], (uint)-1, args[2]);
			break;
		case 13:
			// Same call as function 14, with -1 in place of the last parameter.
			derefActor(args[1], "o6_kernelSetFunctions:13")->remapActorPalette(args[2], args[3], args[4], -1);
			break;
		case 14:
			derefActor(args[1], "o6_kernelSetFunctions:14")->remapActorPalette(args[2], args[3], args[4], args[5]);
			break;
		case 15:
			_smushFrameRate = args[1];
			break;
		case 16:
		case 17: {
			const byte *text = getStringAddressVar(VAR_KERNEL_TEXT);
			// Without a text in the variable nothing is queued. Functions 16 and 17 differ in the
			// last flag alone.
			if (text)
				enqueueText(text, args[3], args[4], (byte)args[2], (byte)args[1], args[0] == 16);
			break;
		}
		case 20:
			break;
		case 107: {
			Actor *a = derefActor(args[1], "o6_kernelSetFunctions: 107");
			// Only the horizontal scale changes, _scaley keeps its value. The redraw flag is
			// needed for the new size to reach the screen.
			a->_scalex = (byte)args[2];
			a->_needRedraw = true;
			break;
		}
		case 108:
			setupShadowPalette(args[1], args[2], args[3], args[4], args[5], args[6]);
			break;
		case 109:
			setupShadowPalette(0, args[1], args[2], args[3], args[4], args[5]);
			break;
		case 114:
			error("o6_kernelSetFunctions: stub114()");
		case 117:
			freezeScripts(2);
			break;
		case 118:
			// An object that is not in the room's table is skipped without an error. Function 119
			// differs from this one only in the final 0.
			if (getObjectIndex(args[1]) != -1)
				enqueueObject(args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], 3);
			break;
		case 119:
			if (getObjectIndex(args[1]) != -1)
				enqueueObject(args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], 0);
			break;
		case 124:
			_saveSoundFlag = args[1] != 0;
			break;
		case 215:
			Common::ConfigManager::instance().setBool("subtitles", args[1] != 0);
			break;
		default:
			error("o6_kernelSetFunctions: default case %d (param count %d)", args[0], num);
		}
		return;
	}

	switch (args[0]) {
	case 3:
		break;
	case 4:
		grabCursorFromScreen(*this, args[1], args[2], args[3], args[4]);
		break;
	case 5:
		fadeOut(args[1]);
		break;
	case 6:
		// The order matters: background and actors are drawn first, and the fade then reveals the
		// finished picture.
		_fullRedraw = true;
		redrawBackgroundStrips();
		setActorRedrawFlags();
		processActors();
		fadeIn(args[1]);
		break;
	case 8:
		startManiac();
		break;
	case 9:
		killAllScriptsExceptCurrent();
		break;
	case 104:
		nukeFlObjects(args[2], args[3]);
		break;
	case 107: {
		Actor *a = derefActor(args[1], "o6_kernelSetFunctions: 107");
		a->_scalex = (byte)args[2];
		a->_needRedraw = true;
		break;
	}
	case 108:
	case 109:
		// Five parameters plus the function number make 6. Unlike function 112, these two cover
		// the fixed range 0 to 256.
		if (num != 6)
			error("o6_kernelSetFunctions sub op %d: expected 6 params but got %d", args[0], num);
		buildShadowPalette(args[3], args[4], args[5], 0, 256, args[1], args[2]);
		break;
	case 110:
		clearCharsetMask();
		break;
	case 111: {
		Actor *a = derefActor(args[1], "o6_kernelSetFunctions: 111");
		a->_shadowMode = (byte)(args[2] + args[3]);
		break;
	}
	case 112:
		buildShadowPalette(args[3], args[4], args[5], args[6], args[7], args[1], args[2]);
		break;
	case 114:
		if (_gameId != GID_SAMNMAX)
			error("stub o6_kernelSetFunctions_114()");
		setDirtyColors(0, 255);
		break;
	case 117:
		freezeScripts(0x80);
		break;
	case 119:
		if (getObjectIndex(args[1]) != -1)
			enqueueObject(args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], 0);
		break;
	case 120:
		swapPalColors(args[1], args[2]);
		break;
	case 122:
		// The function number is left out of both the count and the list. Without a music player
		// the result is 0, so the script does not read a stale one.
		VAR(VAR_SOUNDRESULT) = _imusePlayer ? (int16)_imusePlayer->doCommand(num - 1, &args[1]) : 0;
		break;
	case 123:
		// The parameters go in reversed, unlike in function 120.
		copyPalColor(args[2], args[1]);
		break;
	case 124:
		_saveSoundFlag = args[1] != 0;
		break;
	default:
		error("o6_kernelSetFunctions: default case %d (param count %d)", args[0], num);
	}
}

void ScummEngine_v6::o6_kernelGetFunctions() {
	int args[30];
	getStackList(args, 30);

	switch (args[0]) {
	case 113: {
		const VirtScreen *vs = &_virtScreens[kMainVirtScreen];
		const int x = args[1], y = args[2];
		// A pixel outside the screen yields 0 and a debug line: the script goes on and still finds
		// its one result on the stack.
		if (x < 0 || x >= vs->w || y < 0 || y >= vs->h) {
			debug(0, "o6_kernelGetFunctions:113: asking for pixel (%d, %d) outside of %dx%d screen", x, y, vs->w,
			      vs->h);
			push(0);
			break;
		}
		push(((const byte *)vs->pixels)[y * vs->pitch + x]);
		break;
	}
	case 115:
		push(findBoxAt(args[1], args[2]));
		break;
	case 116:
		// The box number is the third parameter here, behind the coordinates.
		push(checkXYInBoxBounds(args[3], args[1], args[2]) ? 1 : 0);
		break;
	case 206:
		push(remapPaletteColor(args[1], args[2], args[3], -1));
		break;
	case 207:
	case 208:
	case 209:
	case 210: {
		const int i = getObjectIndex(args[1]);
		// The index is used on _objs directly, so -1 must not get past this point.
		if (i < 0)
			error("o6_kernelGetFunctions: %d: object %d is not in the room", args[0], args[1]);
		const ObjectData &od = _objs[i];
		push(args[0] == 207 ? od.x : args[0] == 208 ? od.y : args[0] == 209 ? od.width : od.height);
		break;
	}
	case 211:
		push(getKeyState(args[1]));
		break;
	case 212:
		push(derefActor(args[1], "o6_kernelGetFunctions:212")->_frame);
		break;
	case 213:
	case 214: {
		const int slot = getVerbSlot(args[1], 0);
		push(args[0] == 213 ? _verbs[slot].curRect.left : _verbs[slot].curRect.top);
		break;
	}
	case 215:
		// An extra entry counts only when its low byte is 0xC0, and then the whole entry is
		// pushed, higher bits included. Numbers beyond the table fall through to the ordinary box
		// flags.
		if (args[1] >= 0 && args[1] < (int)ARRAYSIZE(_extraBoxFlags) && (_extraBoxFlags[args[1]] & 0xFF) == 0xC0)
			push(_extraBoxFlags[args[1]]);
		else
			push(getBoxFlags(args[1]));
		break;
	default:
		error("o6_kernelGetFunctions: default case %d", args[0]);
	}
}

void ScummEngine_v6::startManiac() {
	// Nothing is started: the call logs and returns, so the script carries on.
	debug(0, "stub startManiac()");
	warning("Day of the Tentacle asks for Maniac Mansion, which is not started here");
}

// ---- the key state ----

int ScummEngine_v6::getKeyState(int key) {
	// A shifted number can leave the map: 0x4001 - 0x4040 is -63. Such a key counts as not held.
	auto held = [this](int i) { return i >= 0 && i < 512 && _keyHeldMap[i]; };
	switch (key) {
	case 0x147: return held(263) || held(277);
	case 0x148: return held(264) || held(273) || held(56);
	case 0x149: return held(265) || held(280);
	case 0x14A: return held(269) || held(45);
	case 0x14B: return held(260) || held(276) || held(52);
	case 0x14C: return held(261);
	case 0x14D: return held(262) || held(275) || held(54);
	case 0x14E: return held(270) || (held(317) && held(303));
	case 0x14F: return held(257) || held(279);
	case 0x150: return held(258) || held(274) || held(50);
	case 0x151: return held(259) || held(281);
	case 0x152: return held(256) || held(277);
	case 0x153: return held(266) || held(127);
	// From here on the codes are answered with 0 whatever is held. 0x202A and 0x202D have to be
	// caught in the switch, or the last range below would turn them into 0x2A and 0x2D.
	case 0x145:
		warning("ScummEngine::getKeyState(%x) 'numlock' is probed", key);
		return 0;
	case 0x164:
		warning("ScummEngine::getKeyState(%x) 'left shift' is probed", key);
		return 0;
	case 0x165:
		warning("ScummEngine::getKeyState(%x) 'right shift' is probed", key);
		return 0;
	case 0x166:
	case 0x167:
		warning("ScummEngine::getKeyState(%x) 'alt' is probed", key);
		return 0;
	case 0x168:
		warning("ScummEngine::getKeyState(%x) 'left ctrl' is probed", key);
		return 0;
	case 0x202A:
		warning("ScummEngine::getKeyState(%x) 'gray *' is probed", key);
		return 0;
	case 0x202D:
		warning("ScummEngine::getKeyState(%x) 'gray -' is probed", key);
		return 0;
	default:
		break;
	}

	if (key >= 315 && key <= 324) {
		// 315 to 324 become 282 to 291.
		key -= 33;
	} else if (key >= 340 && key <= 349) {
		// 340 to 349 land on the same 282 to 291, so the shift key itself is not tested. The
		// message is built from the shifted number: 340 becomes 282 and prints F1.
		key -= 58;
		warning("ScummEngine::getKeyState(%x) 'Shift-F%d' is probed", key, key - 281);
	} else if (key > 0x8000) {
		// The limits are tested from the highest down, as a number above 0x8000 also exceeds the
		// two lower ones.
		key -= 0x7F66;
	} else if (key > 0x4000) {
		// 0x40A1 becomes 0x61.
		key -= 0x4040;
	} else if (key > 0x2000) {
		key -= 0x2000;
		warning("ScummEngine::getKeyState(%x) 'gray key' is probed", key);
	}
	// A number that fits none of the ranges, such as 65, is looked up unchanged.
	return held(key) ? 1 : 0;
}

} // End of namespace Scumm
