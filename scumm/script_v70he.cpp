// Humongous 7.0: the handlers of the HE 7.0 table (string arrays, the sound starter, resource
// routines, system and kernel operations, polygons); the HE 7.2 and later classes inherit them,
// so the string operations go through the virtual array accessors.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/charset.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/sound.h"
#include "scumm/util.h"
#include "scumm/wiz_he.h"

namespace Scumm {

namespace script_v70he {

// The text of a string array, or null; versions 6 and 7 would fail fatally on an id past
// the array table, which scripts may hand us.
const byte *arrayText(ScummEngine_v70he &vm, int id) {
	// From HE 7.2 on, getStringAddress masks the flag bits and checks the range itself. Testing
	// here would turn away HE 8.0 ids, whose flag bits make them far larger than _numArray.
	if (vm._heversion < 72 && (id <= 0 || id >= vm._numArray))
		return nullptr;
	return vm.getStringAddress(id);
}

// The script-string length of an array's text; 0 without one.
int arrayTextLength(ScummEngine_v70he &vm, int id) {
	const byte *text = arrayText(vm, id);
	return text ? vm.resourceStringLength(text) : 0;
}

// The bytes of an array's text, reading 0 past the end of its resource.
struct TextBytes {
	const byte *p, *end;
	explicit TextBytes(const byte *text) : p(text), end(searchLimit(text)) {}
	byte at(int i) const { return !end || p + i < end ? p[i] : 0; }
};

// The charset that measures script strings: text slot 0's default one, loaded.
bool measuringCharsetLoaded(ScummEngine_v70he &vm) {
	const int id = vm._string[0]._default.charset;
	return id < vm._numCharsets && vm.res.isResourceLoaded(rtCharset, id);
}

} // End of namespace script_v70he

using namespace script_v70he;

// ---- string arrays ----

int ScummEngine_v70he::getStringCharWidth(int chr) {
	if (!measuringCharsetLoaded(*this))
		return 0;
	const int id = _string[0]._default.charset;
	const byte *ptr = getResourceAddress(rtCharset, id);
	const uint32 size = getResourceSize(rtCharset, id);
	// 29 bytes in: bits per pixel, height, the character count, then one offset a character.
	if (!ptr || size < 33)
		return 0;
	chr &= 0xFF;
	// The character must be in the table and its offset must lie whole inside the resource:
	// character 65 has its offset at bytes 293 to 296, so the resource needs at least 297 bytes.
	if (chr >= READ_LE_UINT16(ptr + 31) || 33 + 4 * (uint32)chr + 4 > size)
		return 0;
	const uint32 offset = READ_LE_UINT32(ptr + 33 + 4 * chr);
	// Offset 0 means the character has no glyph. Offsets count from byte 29, and three glyph bytes
	// must be there because byte 2 is read below.
	if (offset == 0 || offset > size || 29 + offset + 3 > size)
		return 0;
	const byte *glyph = ptr + 29 + offset;
	// Byte 2 is signed and corrects the width in byte 0: 8 with 0xFF gives 7.
	return glyph[0] + (int8)glyph[2];
}

// Appends elements srcStart to srcEnd, both included, at the terminator of dst. With srcEnd -1,
// srcStart is ignored and the end is the text length, so the source's terminator is copied too.
// Appending "cde" to "ab" writes elements 2 to 5, then a closing 0 at 6, so dst needs room for two
// zeros.
void ScummEngine_v70he::appendStringRange(int dst, int src, int srcStart, int srcEnd) {
	if (srcEnd == -1) {
		srcEnd = arrayTextLength(*this, src);
		srcStart = 0;
	}
	const int dstPos = arrayTextLength(*this, dst);
	// In 64 bits: a range of any two values stops at the first element outside an array.
	const int64 last = (int64)srcEnd - srcStart;
	int64 i = 0;
	for (; i <= last; i++) {
		// Both accessors reach their array through a variable, so variable 0 has to be switched
		// between source and destination for each element.
		writeVar(0, src);
		const int c = readArray(0, 0, (int)(srcStart + i));
		writeVar(0, dst);
		writeArray(0, 0, (int)(dstPos + i), c);
	}
	writeVar(0, dst);
	writeArray(0, 0, (int)(dstPos + i), 0);
}

void ScummEngine_v70he::o70_copyString() {
	const int src = pop();
	const int dst = setupStringArray(arrayTextLength(*this, src) + 1);
	appendStringRange(dst, src, -1, -1);
	push(dst);
}

void ScummEngine_v70he::o70_getStringWidth() {
	int end = pop();
	int start = pop();
	const int array = pop();
	if (!measuringCharsetLoaded(*this)) {
		push(0);
		return;
	}
	// The end is inclusive; for -1 it becomes the terminator's index, where the loop stops on the
	// 0.
	if (end == -1) {
		start = 0;
		end = arrayTextLength(*this, array);
	}
	writeVar(0, array);
	int64 width = 0;
	for (int i = start; i <= end; i++) {
		const int c = readArray(0, 0, i);
		if (c == 0)
			break;
		width += getStringCharWidth(c);
	}
	push((int)MIN<int64>(width, 0x7FFFFFFF));
}

void ScummEngine_v70he::o70_getStringLen() {
	const int id = pop();
	const byte *text = arrayText(*this, id);
	// arrayTextLength would answer 0 here; this operation treats a missing array as fatal instead
	// of as an empty text.
	if (!text)
		error("o70_getStringLen: Reference to zeroed array pointer (%d)", id);
	push(resourceStringLength(text));
}

void ScummEngine_v70he::o70_appendString() {
	const int end = pop();
	const int start = pop();
	const int src = pop();
	// -1 takes the whole text, which the array must hold with its terminator. Sizes no array
	// can have stay sizes no array can have, without wrapping.
	const int64 size = end == -1 ? (int64)arrayTextLength(*this, src) + 1 : (int64)end - start + 2;
	// Start 2 and end 4 make three characters, so the size is 4 with the terminator. The 7.2
	// defineArray refuses both clip limits: one gives a negative last column, the other exceeds
	// its byte limit.
	const int dst = setupStringArray((int)CLIP<int64>(size, -(1 << 30), 1 << 30));
	appendStringRange(dst, src, start, end);
	push(dst);
}

void ScummEngine_v70he::o70_concatString() {
	const int b = pop();
	const int a = pop();
	const int dst = setupStringArray(arrayTextLength(*this, a) + arrayTextLength(*this, b) + 1);
	appendStringRange(dst, a, 0, -1);
	// The second append finds the end of a and overwrites its terminator: for "ab" and "c" the
	// size is 4, and the c lands in element 2.
	appendStringRange(dst, b, 0, -1);
	push(dst);
}

void ScummEngine_v70he::o70_compareString() {
	const int b = pop();
	const int a = pop();
	const byte *textB = arrayText(*this, b);
	if (!textB)
		error("o70_compareString: Reference to zeroed array pointer (%d)", b);
	const byte *textA = arrayText(*this, a);
	if (!textA)
		error("o70_compareString: Reference to zeroed array pointer (%d)", a);
	const TextBytes sa(textA), sb(textB);
	for (int i = 0;; i++) {
		const byte ca = sa.at(i), cb = sb.at(i);
		// Bytes compare unsigned, and a text that is the start of the other sorts first: "ab"
		// against "abc" differs at index 2, where 0 is below 'c', and gives -1.
		if (ca != cb) {
			push(ca < cb ? -1 : 1);
			return;
		}
		if (ca == 0) {
			push(0);
			return;
		}
	}
}

void ScummEngine_v70he::o70_getStringLenForWidth() {
	const int width = pop();
	const int start = pop();
	const int array = pop();
	if (!measuringCharsetLoaded(*this)) {
		push(0);
		return;
	}
	const int len = arrayTextLength(*this, array);
	writeVar(0, array);
	int64 sum = 0;
	for (int i = start; i < len; i++) {
		sum += getStringCharWidth(readArray(0, 0, i));
		// The pushed value is an index into the whole text, not a count from start. With
		// characters 8 wide and start 0, width 20 gives 2, as the sums run 8, 16, 24; a sum equal
		// to the width already stops.
		if (sum >= width) {
			push(i);
			return;
		}
	}
	push(len);
}

void ScummEngine_v70he::o70_getCharIndexInString() {
	const int value = pop();
	int end = pop();
	int start = pop();
	const int array = pop();
	const int len = arrayTextLength(*this, array);
	// The end may equal the length, so a search for 0 can find the terminator.
	if (end < 0)
		end = 0;
	else if (end > len)
		end = len;
	if (start < 0)
		start = 0;
	writeVar(0, array);
	// The order of the two bounds picks the direction: start below end searches upward, otherwise
	// downward. Both ends are included, so equal bounds test one element in the second loop.
	if (start < end) {
		for (int i = start; i <= end; i++)
			if (readArray(0, 0, i) == value) {
				push(i);
				return;
			}
	} else {
		for (int i = start; i >= end; i--)
			if (readArray(0, 0, i) == value) {
				push(i);
				return;
			}
	}
	push(-1);
}

// ---- sound ----

void ScummEngine_v70he::o70_startSound() {
	// Each call handles one sub-operation. The settings gather in the _heSnd members over several
	// calls until 255 queues the sound.
	const int sub = fetchScriptByte();
	switch (sub) {
	case 9:
		_heSndFlags |= 4;
		break;
	case 23: {
		const int value = pop();
		const int var = pop();
		_heSndSoundId = pop();
		debug(0, "o70_startSound: case 29 (snd %d, var %d, value %d)", _heSndSoundId, var, value);
		break;
	}
	case 25:
		pop(); // the value
		_heSndSoundId = pop();
		// This queues at once with fixed arguments and leaves the gathered offset and channel out.
		// The flag set afterwards stays for the next 255.
		if (_soundFrontEnd)
			_soundFrontEnd->addSoundToQueue(_heSndSoundId, 0, 0, 8);
		_heSndFlags |= 16;
		break;
	case 56:
		_heSndFlags |= 16;
		break;
	case 164:
		_heSndFlags |= 2;
		break;
	case 224:
		_heSndFrequency = pop();
		break;
	case 230:
		_heSndChannel = pop();
		break;
	case 231:
		_heSndOffset = pop();
		break;
	case 232:
		// Choosing the sound resets offset, frequency and channel, so a script has to set these
		// after it. The flags are not touched.
		_heSndSoundId = pop();
		_heSndOffset = 0;
		_heSndFrequency = 11025;
		_heSndChannel = VAR(VAR_MUSIC_CHANNEL);
		break;
	case 245:
		_heSndFlags |= 1;
		break;
	case 255:
		debug(1, "o70_startSound (ID %d, Offset %d, Channel %d, Flags %d)", _heSndSoundId, _heSndOffset,
		      _heSndChannel, _heSndFlags);
		if (_soundFrontEnd)
			_soundFrontEnd->addSoundToQueue(_heSndSoundId, _heSndOffset, _heSndChannel, _heSndFlags);
		// Only the flags are cleared; sound, offset, channel and frequency stay until a later call
		// changes them.
		_heSndFlags = 0;
		break;
	default:
		error("o70_startSound invalid case %d", sub);
	}
}

// ---- objects and actors ----

void ScummEngine_v70he::o70_pickupObject() {
	int room = pop();
	const int obj = pop();
	if (room == 0)
		room = getObjectRoom(obj);
	addObjectToInventory(obj, room);
	putOwner(obj, VAR(VAR_EGO));
	// These steps apply to version 70 exactly; the later classes that inherit this handler change
	// just the inventory and the owner before the script runs.
	if (_heversion == 70) {
		putClass(obj, 32, true);
		putState(obj, 1);
		markObjectRectAsDirty(obj);
		clearDrawObjectQueue();
	}
	runInventoryScript(obj);
}

void ScummEngine_v70he::o70_getActorRoom() {
	const int a = pop();
	// Numbers from _numActors up are taken as objects, so one operation answers for both.
	if (a < _numActors)
		push(derefActor(a, "o70_getActorRoom")->_room);
	else
		push(getObjectRoom(a));
}

// ---- resources ----

void ScummEngine_v70he::o70_resourceRoutines() {
	const int sub = fetchScriptByte();
	// These two carry no argument, so they must return before the pop, or it would take a value
	// that belongs to something else.
	if (sub == 116 || sub == 239)
		return;
	int r = pop();

	switch (sub) {
	case 100:
		ensureResourceLoaded(rtScript, r);
		break;
	case 101:
		ensureResourceLoaded(rtSound, r);
		break;
	case 102:
		ensureResourceLoaded(rtCostume, r);
		break;
	case 103:
		ensureResourceLoaded(rtRoomImage, r);
		ensureResourceLoaded(rtRoom, r);
		break;
	case 104:
	case 105:
	case 106:
	case 107: {
		static const int kExpireTypes[4] = {rtScript, rtSound, rtCostume, rtRoom};
		const int type = kExpireTypes[sub - 104];
		res.validateResource("o70_resourceRoutines", type, r);
		if (res.isResourceLoaded(type, r))
			res.setResourceCounter(type, r, 0x7F);
		if (type == rtRoom && res.isResourceLoaded(rtRoomImage, r))
			res.setResourceCounter(rtRoomImage, r, 0x7F);
		break;
	}
	case 108:
		if (r < _numGlobalScripts)
			res.lock(rtScript, r);
		break;
	case 112:
		if (r < _numGlobalScripts)
			res.unlock(rtScript, r);
		break;
	case 109:
		res.lock(rtSound, r);
		break;
	case 110:
		res.lock(rtCostume, r);
		break;
	case 113:
		res.unlock(rtSound, r);
		break;
	case 114:
		res.unlock(rtCostume, r);
		break;
	case 111:
	case 115:
		// Before HE 7.2 a room number above 0x7F is an alias looked up by its low seven bits: 0x85
		// reads entry 5.
		if (_heversion < 72 && r > 0x7F)
			r = _roomNumberMap[r & 0x7F];
		if (sub == 111) {
			res.lock(rtRoom, r);
			res.lock(rtRoomImage, r);
		} else {
			res.unlock(rtRoom, r);
			res.unlock(rtRoomImage, r);
		}
		break;
	case 117:
		loadCharset(r);
		break;
	case 118:
		nukeCharset(r);
		break;
	case 119:
		loadFlObject(r, getObjectRoom(r));
		break;
	case 120:
	case 121:
	case 122:
	case 123:
	case 203:
		break;
	case 159:
		res.unlock(rtImage, r);
		break;
	case 192:
		res.nukeResource(rtImage, r);
		break;
	case 201:
		ensureResourceLoaded(rtImage, r);
		break;
	case 202:
		res.lock(rtImage, r);
		break;
	case 233:
	case 235: {
		const int slot = getObjectIndex(r);
		// An index of 0 means the object has no rtFlObject resource, so there is nothing to lock
		// or unlock.
		if (slot < 0 || _objs[slot].flObjectIndex == 0)
			break;
		if (sub == 233)
			res.lock(rtFlObject, _objs[slot].flObjectIndex);
		else
			res.unlock(rtFlObject, _objs[slot].flObjectIndex);
		break;
	}
	default:
		error("o70_resourceRoutines: default case %d", sub);
	}
}

void ScummEngine_v70he::o70_isResourceLoaded() {
	const int sub = fetchScriptByte();
	// The id is popped to keep the stack balanced; the answer for the accepted cases is 100
	// whatever it is.
	pop();
	switch (sub) {
	case 18:
	case 226:
	case 227:
	case 228:
	case 229:
		push(100);
		break;
	default:
		error("o70_isResourceLoaded: default case %d", sub);
	}
}

// ---- the system ----

void ScummEngine_v70he::o70_systemOps() {
	const int sub = fetchScriptByte();
	byte text[256];
	switch (sub) {
	case 158:
		restart();
		break;
	case 160:
	case 244:
		shutDown();
		break;
	case 250:
	case 253: {
		const byte *src = arrayText(*this, pop());
		int i = 0;
		if (src) {
			const TextBytes t(src);
			for (; i < (int)sizeof(text) - 1 && t.at(i); i++)
				text[i] = t.at(i);
		}
		text[i] = 0;
		debug(0, sub == 250 ? "Start executable (%s)" : "Start game (%s)", (const char *)text);
		break;
	}
	case 251:
	case 252:
		copyScriptString(text, sizeof(text));
		debug(0, sub == 251 ? "Start executable (%s)" : "Start game (%s)", (const char *)text);
		break;
	default:
		error("o70_systemOps invalid case %d", sub);
	}
}

void ScummEngine_v70he::o70_kernelSetFunctions() {
	int args[29];
	const int num = getStackList(args, ARRAYSIZE(args));
	debug(1, "o70_kernelSetFunctions: case %d (param count %d)", args[0], num);
	// The actor queues belong to the HE 7.1 engine and its descendants.
	ScummEngine_v71he *he71 = dynamic_cast<ScummEngine_v71he *>(this);
	switch (args[0]) {
	case 1:
		unpackVirtScreenRect(args[1], args[2], args[3], args[4], args[5]);
		break;
	case 20: {
		Actor *a = derefActor(args[1], "o70_kernelSetFunctions: 20");
		if (he71)
			he71->queueAuxBlock(a);
		break;
	}
	case 21:
		_skipObjectDrawing = 1;
		break;
	case 22:
		_skipObjectDrawing = 0;
		break;
	case 23:
		if (_charset)
			_charset->clearCharsetMask();
		_fullRedraw = true;
		break;
	case 24:
	case 25:
		if (he71)
			he71->_skipProcessActors = args[0] == 24;
		redrawAllActors();
		break;
	case 26: {
		Actor *a = derefActor(args[1], "o70_kernelSetFunctions: 26");
		// Bottom and right lie below top and left, which makes the rectangle empty.
		a->_auxBlock.r.top = 0;
		a->_auxBlock.r.left = 0;
		a->_auxBlock.r.bottom = -2;
		a->_auxBlock.r.right = -1;
		break;
	}
	case 30: {
		Actor *a = derefActor(args[1], "o70_kernelSetFunctions: 30");
		a->_clipOverride.bottom = (int16)args[2];
		break;
	}
	case 42:
		_wiz->_clipOverride.left = (int16)args[1];
		_wiz->_clipOverride.top = (int16)args[2];
		_wiz->_clipOverride.right = (int16)args[3];
		_wiz->_clipOverride.bottom = (int16)args[4];
		_wiz->_clipOverrideEnabled = true;
		break;
	case 43:
		_wiz->_clipOverrideEnabled = false;
		break;
	default:
		error("o70_kernelSetFunctions: default case %d (param count %d)", args[0], num);
	}
}

void ScummEngine_v70he::o70_setWindowCaption() {
	const int sub = fetchScriptByte();
	byte caption[256];
	// The string has to be taken even though it is just logged: from HE 7.2 on its reference would
	// otherwise stay on the stack.
	copyScriptString(caption, sizeof(caption));
	debug(1, "stub o70_setWindowCaption(%d, \"%s\")", sub, (const char *)caption);
}

// ---- polygons ----

void ScummEngine_v70he::o70_polygonOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 68:
	case 69:
	case 246:
	case 248: {
		// Arguments come off the stack last first. The declarators of one declaration are
		// evaluated from left to right, so their order here must stay.
		const int y4 = pop(), x4 = pop(), y3 = pop(), x3 = pop();
		const int y2 = pop(), x2 = pop(), y1 = pop(), x1 = pop();
		const int id = pop();
		_wiz->polygonStore(id, sub == 69 || sub == 248, x1, y1, x2, y2, x3, y3, x4, y4);
		break;
	}
	case 28:
	case 247: {
		const int toId = pop();
		const int fromId = pop();
		_wiz->polygonErase(fromId, toId);
		break;
	}
	default:
		error("o70_polygonOps: default case %d", sub);
	}
}

void ScummEngine_v70he::o70_polygonHit() {
	const int y = pop();
	const int x = pop();
	push(_wiz->polygonHit(0, x, y));
}

} // End of namespace Scumm
