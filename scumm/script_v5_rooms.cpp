// Versions 3 to 5: the opcodes of rooms, resources, the camera and screen effects, lights,
// room settings (palettes, scale slots, colour cycles, string files) and walk boxes.
#include "common/debug.h"
#include "common/savefile.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/scumm_v5.h"
#include "scumm/util.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Scumm {

namespace {

// Runs the script opcodes for room changes, resource loading and locking, camera, lights,
// palettes, string files and walk boxes. A handler decodes its operands in code order, replacing
// _opcode before each further group because the PARAM masks are tested against it, and then calls
// the engine or stores state such as _fullRedraw for later use. Version, platform and block header
// kind decide how some operands are laid out. The room map filled by o5_pseudoRoom is read by
// o5_resourceRoutines, and the two opcodes for room effects share setSwitchEffects.
const int kFileNameSize = 256;
// A string file larger than this is not a string the scripts wrote.
const uint32 kMaxStringFile = 64 * 1024;

} // End of anonymous namespace

// ---- rooms ----

void ScummEngine_v5::o5_loadRoom() {
	const int room = getVarOrDirectByte(PARAM_1);
	// With small block headers, asking for the current room does not start its scene again; in the
	// other releases it does.
	if (!(_gameFeatures & GF_SMALL_BLOCK_HEADER) || room != _currentRoom)
		startScene(room, nullptr, 0);
	_fullRedraw = true;
}

void ScummEngine_v5::o5_loadRoomWithEgo() {
	const int obj = getVarOrDirectWord(PARAM_1);
	const int room = getVarOrDirectByte(PARAM_2);

	Actor *a = derefActor(VAR(VAR_EGO), "o5_loadRoomWithEgo");
	a->putActor(a->_pos.x, a->_pos.y, room);
	const int oldDir = a->_facing;
	// Cleared before startScene and tested after it: if it is still false, nothing placed the ego
	// during the scene change, and versions up to 4 place it at the object.
	_egoPositioned = false;

	// The walk target is read before the scene changes, so the whole instruction is consumed by
	// then, though the target is used only at the end.
	const int x = fetchScriptWordSigned();
	const int y = fetchScriptWordSigned();

	// Holds the object only while startScene runs, so that code run by the scene change can read
	// it.
	VAR(VAR_WALKTO_OBJ) = obj;
	startScene(a->_room, a, obj);
	VAR(VAR_WALKTO_OBJ) = 0;

	if (_version <= 4) {
		if (whereIsObject(obj) != WIO_ROOM)
			error("o5_loadRoomWithEgo: Object %d is not in room %d", obj, _currentRoom);
		if (!_egoPositioned) {
			int x2, y2, dir;
			getObjectXYPos(obj, x2, y2, dir);
			a->putActor(x2, y2, _currentRoom);
			// If the ego still faces as it did before the scene change, it is turned to the
			// opposite of the object's direction: 90 gives 270. A direction changed in the
			// meantime is kept.
			if (a->_facing == oldDir)
				a->setDirection(dir + 180);
		}
		a->_moving = 0;
	}

	// Current and target position get the same x, so the camera starts at the ego instead of
	// panning to it.
	camera._cur.x = camera._target.x = a->_pos.x;
	setCameraFollows(a);
	_fullRedraw = true;

	// An x of -1 means no walk; y is not tested.
	if (x != -1)
		a->startWalk(x, y, -1);
}

void ScummEngine_v5::o5_pseudoRoom() {
	const int room = fetchScriptByte();
	int j;
	// The list ends at 0. A number from 0x80 up maps its low seven bits to the room, so 0x85 fills
	// entry 5; smaller numbers are read and ignored.
	while ((j = fetchScriptByte()) != 0) {
		if (j >= 0x80)
			_roomNumberMap[j & 0x7F] = (byte)room;
	}
}

// ---- resources ----

void ScummEngine_v5::o5_resourceRoutines() {
	// The order matters: o5_resourceRoutines indexes this table with its sub-opcode.
	static const int kTypes[] = {rtScript, rtSound, rtCostume, rtRoom};

	_opcode = fetchScriptByte();
	int resid = 0;
	// Sub-opcode 17 has no operand, and reading one would swallow the start of the next
	// instruction.
	if (_opcode != 17)
		resid = getVarOrDirectByte(PARAM_1);
	if (_gamePlatform != Common::kPlatformFMTowns && (_opcode & 0x20))
		error("Oops, this shouldn't happen: o5_resourceRoutines opcode %d", _opcode);

	// Six bits are kept here, not five, so that the FM-TOWNS sub-opcodes from 32 up stay apart
	// from the lower ones.
	const int op = _opcode & 0x3F;
	int type = -1;
	// Sub-opcodes 1 to 16 are four actions (load, set the counter, lock, unlock), each over
	// script, sound, costume and room. For example, 10 gives (10 - 1) % 4 = 1, so it locks a
	// sound.
	if (op >= 1 && op <= 16)
		type = kTypes[(op - 1) % 4];
	else if (op == 18 || op == 19)
		type = rtCharset;

	// Rooms above 127 stand for the rooms the scripts mapped them to.
	int number = resid;
	if (type == rtRoom && number > 127 && _version <= 6)
		number = _roomNumberMap[number & 0x7F];
	// The sub-opcodes with a type have no further operand, so returning here leaves the code
	// pointer at the next instruction. Those without a type skip this test.
	if (type != -1 && (number < 0 || number >= res.num[type])) {
		warning("o5_resourceRoutines %d: %s %d is not in the game", op, nameOfResType(type), resid);
		return;
	}

	switch (op) {
	case 1:
	case 2:
	case 3:
		ensureResourceLoaded(type, resid);
		break;
	case 4:
		// The loader gets the number as the script wrote it, while the tests and the counter use
		// the mapped one.
		ensureResourceLoaded(rtRoom, resid);
		if (_version == 3 && number != _roomResource && res.isResourceLoaded(rtRoom, number))
			res.setResourceCounter(rtRoom, number, 1);
		break;
	case 5:
	case 6:
	case 7:
	case 8:
		if (_gameId == GID_ZAK_TOWNS)
			error("o5_resourceRoutines %d should not occur in Zak256", op);
		// Only a resource already in memory has its counter set; this does not load one.
		if (res.isResourceLoaded(type, number))
			res.setResourceCounter(type, number, 0x7F);
		break;
	case 9:
		// Numbers from _numGlobalScripts up are passed over without a message, here and when
		// unlocking.
		if (resid < _numGlobalScripts)
			res.lock(rtScript, resid);
		break;
	case 10:
	case 11:
		res.lock(type, resid);
		break;
	case 12:
		res.lock(rtRoom, number);
		break;
	case 13:
		if (resid < _numGlobalScripts)
			res.unlock(rtScript, resid);
		break;
	case 14:
	case 15:
		res.unlock(type, resid);
		break;
	case 16:
		res.unlock(rtRoom, number);
		break;
	case 17:
		break;
	case 18:
		loadCharset(resid);
		break;
	case 19:
		nukeCharset(resid);
		break;
	case 20: {
		// The object comes after the room number in the code, although loadFlObject takes it
		// first.
		const int obj = getVarOrDirectWord(PARAM_2);
		loadFlObject(obj, resid);
		break;
	}
	case 32:
	case 33:
		debug(0, "o5_resourceRoutines %d not yet handled (script %d)", op, vm.slot[_runningScriptSlot].number);
		break;
	case 35:
	case 37:
		getVarOrDirectByte(PARAM_2);
		debug(0, "o5_resourceRoutines %d not yet handled (script %d)", op, vm.slot[_runningScriptSlot].number);
		break;
	case 36:
		getVarOrDirectByte(PARAM_2);
		fetchScriptByte();
		debug(0, "o5_resourceRoutines %d not yet handled (script %d)", op, vm.slot[_runningScriptSlot].number);
		break;
	default:
		error("o5_resourceRoutines: default case %d", op);
	}
}

// ---- camera, effects, lights ----

void ScummEngine_v5::o5_setCameraAt() {
	setCameraPositionDirect(getVarOrDirectWord(PARAM_1));
}

void ScummEngine_v5::o5_panCameraTo() {
	panCameraTo(getVarOrDirectWord(PARAM_1), 0);
}

namespace {

// The two room-switch effects from a script's word: in, then out.
void setSwitchEffects(ScummEngine &e, int a) {
	// The low byte is the enter effect and the high byte the exit effect: 0x0503 stores 3 for
	// entering and 5 for leaving.
	e._roomEnterEffect = (byte)(a & 0xFF);
	e._roomExitEffect = (byte)((a >> 8) & 0xFF);
}

} // End of anonymous namespace

void ScummEngine_v5::o5_oldRoomEffect() {
	_opcode = fetchScriptByte();
	if ((_opcode & 0x1F) != 3)
		return;
	const int a = getVarOrDirectWord(PARAM_1);

	// The FM-TOWNS releases of version 3 give effect 4 a meaning of their own; their other
	// effects are those of every release.
	if (_gamePlatform == Common::kPlatformFMTowns && _version == 3 && a == 4) {
		printf("o5_oldRoomEffect ODDBALL: _opcode = 0x%x, a = 0x%x\n", _opcode, a);
		VirtScreen *vs = &_virtScreens[kMainVirtScreen];
		// The rectangle is in screen coordinates and so starts at topLine, while the dirty range
		// counts from the virtual screen's own top.
		restoreBackground(Common::Rect(0, vs->topLine, vs->w, vs->topLine + vs->h));
		vs->setDirtyRange(0, vs->h);
		updateDirtyScreen(kMainVirtScreen);
		return;
	}

	// Zero fades in at once with the effect already set; another value only stores the two
	// effects.
	if (a == 0)
		fadeIn(_screenEffect);
	else
		setSwitchEffects(*this, a);
}

void ScummEngine_v5::o5_lights() {
	const int a = getVarOrDirectByte(PARAM_1);
	const int b = fetchScriptByte();
	const int c = fetchScriptByte();
	// The third byte chooses the meaning: 0 sets the light value and ignores b, 1 sets the
	// flashlight's size in strips. Another value changes neither, but the redraw is still asked
	// for.
	if (c == 0) {
		VAR(VAR_CURRENT_LIGHTS) = a;
	} else if (c == 1) {
		_flashlight.stripsX = (uint16)a;
		_flashlight.stripsY = (uint16)b;
	}
	_fullRedraw = true;
}

// ---- room settings ----

namespace {

// A file name from the code: one name in the save folder. A longer name than the buffer is
// refused (false) while the code pointer still passes it.
bool fetchFileName(ScummEngine &e, char *name) {
	int len = 0;
	bool fits = true;
	byte c;
	while ((c = e.fetchScriptByte()) != 0) {
		// One byte is kept for the final zero, so at most 255 characters are stored.
		if (len < kFileNameSize - 1)
			name[len++] = (char)c;
		else
			fits = false;
	}
	name[len] = 0;
	if (!fits)
		warning("o5_roomOps: a file name longer than %d bytes is refused", kFileNameSize - 1);
	// An empty name is refused as well, but without a warning.
	return fits && len > 0;
}

} // End of anonymous namespace

void ScummEngine_v5::o5_roomOps() {
	int a = 0, b = 0, c, d, e;
	// Up to version 3 these two words stand before the sub-opcode and are read with the outer
	// _opcode, so this must happen before it is replaced. Later versions read their operands
	// inside the cases.
	if (_version <= 3) {
		a = getVarOrDirectWord(PARAM_1);
		b = getVarOrDirectWord(PARAM_2);
	}

	_opcode = fetchScriptByte();
	switch (_opcode & 0x1F) {
	case 1: {
		if (_version > 3) {
			a = getVarOrDirectWord(PARAM_1);
			b = getVarOrDirectWord(PARAM_2);
		}
		// The limits are for the camera's centre, so both stay half a screen away from the room's
		// edges. With a screen of 320 and a room of 640, the operands 0 and 640 become 160 and
		// 480.
		const int half = _screenWidth / 2;
		if (a < half)
			a = half;
		if (b < half)
			b = half;
		if (a > _roomWidth - half)
			a = _roomWidth - half;
		if (b > _roomWidth - half)
			b = _roomWidth - half;
		VAR(VAR_CAMERA_MIN_X) = a;
		VAR(VAR_CAMERA_MAX_X) = b;
		break;
	}
	case 2:
		if (_version > 3) {
			a = getVarOrDirectWord(PARAM_1);
			b = getVarOrDirectWord(PARAM_2);
		}
		if (!(_gameFeatures & GF_SMALL_BLOCK_HEADER))
			error("room-color is no longer a valid command");
		// b is the slot and a the colour put there; the range test must come before the write into
		// the map.
		checkRange(255, 0, b, "o5_roomOps: 2: Illegal room color slot (%d)");
		_roomColorMap[b] = (byte)a;
		_fullRedraw = true;
		break;
	case 3:
		if (_version > 3) {
			a = getVarOrDirectWord(PARAM_1);
			b = getVarOrDirectWord(PARAM_2);
		}
		roomOpScreenBand(a, b);
		break;
	case 4:
		if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
			if (_version > 3) {
				a = getVarOrDirectWord(PARAM_1);
				b = getVarOrDirectWord(PARAM_2);
			}
			checkRange(255, 0, b, "o5_roomOps: 2: Illegal room color slot (%d)");
			// A slot past the allocated shadow palette is not written, yet the colour is marked
			// dirty all the same.
			if (_shadowPalette && b < _shadowPaletteSize)
				_shadowPalette[b] = (byte)a;
			setDirtyColors(b, b);
		} else {
			a = getVarOrDirectWord(PARAM_1);
			b = getVarOrDirectWord(PARAM_2);
			c = getVarOrDirectWord(PARAM_3);
			_opcode = fetchScriptByte();
			// The palette index comes last, in a group of its own, after the three colour parts.
			d = getVarOrDirectByte(PARAM_1);
			setPalColor(d, a, b, c);
		}
		break;
	case 5:
		setShake(1);
		break;
	case 6:
		setShake(0);
		break;
	case 7:
		a = getVarOrDirectByte(PARAM_1);
		b = getVarOrDirectByte(PARAM_2);
		_opcode = fetchScriptByte();
		c = getVarOrDirectByte(PARAM_1);
		d = getVarOrDirectByte(PARAM_2);
		_opcode = fetchScriptByte();
		e = getVarOrDirectByte(PARAM_2);
		// Slot 0 would land before the scale slots, above 20 past them.
		checkRange(20, 1, e, "o5_roomOps: 7: Illegal scale slot (%d)");
		// Scripts count scale slots from 1 and the table from 0. Within each pair the code gives
		// the scale before its y, while setScaleSlot takes y first, so b goes before a and d
		// before c.
		setScaleSlot(e - 1, 0, b, a, 0, d, c);
		break;
	case 8:
		if (_gameFeatures & GF_SMALL_BLOCK_HEADER) {
			a = getVarOrDirectWord(PARAM_1);
			b = getVarOrDirectWord(PARAM_2);
			c = getVarOrDirectWord(PARAM_3);
		} else {
			a = getVarOrDirectByte(PARAM_1);
			b = getVarOrDirectByte(PARAM_2);
			c = getVarOrDirectByte(PARAM_3);
		}
		// One scale for red, green and blue alike, applied to the colours from b to c.
		darkenPalette(a, a, a, b, c);
		break;
	case 9:
		// The request is only noted here, not carried out. The script's second operand is read
		// just to get past it, since slot 99 is used in its place.
		_pendingSaveLoad = (byte)getVarOrDirectByte(PARAM_1);
		getVarOrDirectByte(PARAM_2);
		_pendingSlot = 99;
		_pendingIsTemporary = true;
		break;
	case 10:
		a = getVarOrDirectWord(PARAM_1);
		if (a == 0) {
			fadeIn(_screenEffect);
		} else if (_gamePlatform == Common::kPlatformFMTowns &&
		           ((a >= 8 && a <= 13) || (a >= 16 && a <= 22) || a == 30)) {
			debug(0, "o5_roomOps: unhandled FM-TOWNS fadeEffect %d", a);
		} else {
			setSwitchEffects(*this, a);
		}
		break;
	case 11:
	case 12: {
		// Both sub-opcodes share one operand layout. Which one it is must be kept now, because
		// _opcode is replaced before the last two operands.
		const bool darken = (_opcode & 0x1F) == 11;
		a = getVarOrDirectWord(PARAM_1);
		b = getVarOrDirectWord(PARAM_2);
		c = getVarOrDirectWord(PARAM_3);
		_opcode = fetchScriptByte();
		d = getVarOrDirectByte(PARAM_1);
		e = getVarOrDirectByte(PARAM_2);
		if (darken)
			darkenPalette(a, b, c, d, e);
		else
			buildShadowPalette(a, b, c, d, e, 0, 256);
		break;
	}
	case 13: {
		char name[kFileNameSize];
		a = getVarOrDirectByte(PARAM_1);
		if (!fetchFileName(*this, name))
			break;
		// The number is checked against the table before the lookup, and an unknown one gives the
		// same warning as an empty entry.
		const byte *text = (a >= 0 && a < res.num[rtString]) ? getResourceAddress(rtString, a) : nullptr;
		if (!text) {
			warning("o5_roomOps: string %d to save does not exist", a);
			break;
		}
		Common::OutSaveFile *file = getSaveFileManager()->openForSaving(name);
		if (!file)
			break;
		// The extra byte writes the string's final zero to the file too.
		const int len = resourceStringLength(text) + 1;
		file->write(text, (uint32)len);
		// The outcome is taken before the file object is deleted. Only a finished write sets the
		// result variable to 0; a failed one leaves it as it was.
		const bool ok = file->finalize();
		delete file;
		if (ok)
			VAR(VAR_SOUNDRESULT) = 0;
		else
			warning("o5_roomOps: string %d could not be written to '%s'", a, name);
		break;
	}
	case 14: {
		char name[kFileNameSize];
		a = getVarOrDirectByte(PARAM_1);
		if (!fetchFileName(*this, name))
			break;
		if (a < 0 || a >= res.num[rtString]) {
			warning("o5_roomOps: string %d to load is not in the game", a);
			break;
		}
		Common::InSaveFile *file = getSaveFileManager()->openForLoading(name);
		if (!file)
			break;
		std::vector<byte> text;
		byte chunk[256];
		uint32 got;
		// The length is tested before each read, so the text can pass the limit by less than one
		// chunk before it is cut back.
		while (text.size() < kMaxStringFile && (got = file->read(chunk, sizeof(chunk))) > 0)
			text.insert(text.end(), chunk, chunk + got);
		if (text.size() >= kMaxStringFile) {
			warning("o5_roomOps: '%s' is longer than %u bytes; the rest is not read", name, kMaxStringFile);
			text.resize(kMaxStringFile);
		}
		delete file;
		// Zeros behind the text, so an escape at its very end reads no further.
		text.insert(text.end(), 5, 0);
		loadPtrToResource(rtString, a, text.data());
		break;
	}
	case 15:
		a = getVarOrDirectByte(PARAM_1);
		_opcode = fetchScriptByte();
		b = getVarOrDirectByte(PARAM_1);
		c = getVarOrDirectByte(PARAM_2);
		_opcode = fetchScriptByte();
		d = getVarOrDirectByte(PARAM_1);
		palManipulateInit(a, b, c, d);
		break;
	case 16:
		a = getVarOrDirectByte(PARAM_1);
		b = getVarOrDirectByte(PARAM_2);
		checkRange(16, 1, a, "o5_roomOps: 16: color cycle out of range (%d)");
		// Scripts count cycles from 1. A rate of 4 gives 0x4000 / (4 * 76) = 16384 / 304 = 53, and
		// a higher rate gives a shorter delay. Rate 0 is kept apart to avoid dividing by zero and
		// stores delay 0.
		_colorCycles[a - 1].delay = (uint16)(b != 0 ? 0x4000 / (b * 76) : 0);
		break;
	default:
		error("o5_roomOps: unknown subopcode %d", _opcode & 0x1F);
	}
}

// ---- walk boxes and drawing ----

void ScummEngine_v5::o5_matrixOps() {
	// Version 3 has no sub-opcode here: the instruction is a box and a plain byte of flags.
	if (_version == 3) {
		const int box = getVarOrDirectByte(PARAM_1);
		const int flags = fetchScriptByte();
		setBoxFlags(box, flags);
		return;
	}

	_opcode = fetchScriptByte();
	int box, value;
	switch (_opcode & 0x1F) {
	case 1:
		box = getVarOrDirectByte(PARAM_1);
		value = getVarOrDirectByte(PARAM_2);
		setBoxFlags(box, value);
		break;
	case 2:
		box = getVarOrDirectByte(PARAM_1);
		value = getVarOrDirectByte(PARAM_2);
		setBoxScale(box, value);
		break;
	case 3:
		box = getVarOrDirectByte(PARAM_1);
		value = getVarOrDirectByte(PARAM_2);
		// Bit 0x8000 marks the value as a scale slot instead of a fixed scale. Slots count from 1
		// in the script, so 3 is stored as 0x8002.
		setBoxScale(box, (value - 1) | 0x8000);
		break;
	case 4:
		createBoxMatrix();
		break;
	default:
		break;
	}
}

void ScummEngine_v5::o5_drawBox() {
	const int x = getVarOrDirectWord(PARAM_1);
	const int y = getVarOrDirectWord(PARAM_2);
	// The second corner and the colour are read with this new byte's mask bits, not with those of
	// the first corner.
	_opcode = fetchScriptByte();
	const int x2 = getVarOrDirectWord(PARAM_1);
	const int y2 = getVarOrDirectWord(PARAM_2);
	const int color = getVarOrDirectByte(PARAM_3);
	drawBox(x, y, x2, y2, color);
}

} // End of namespace Scumm
