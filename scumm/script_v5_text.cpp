// Versions 3 to 5: the opcodes that print text and manage string resources.
#include "common/debug.h"
#include "common/util.h"
#include "scumm/charset.h"
#include "scumm/scumm_v5.h"
#include "scumm/sound.h"

#include <cstring>
#include <vector>

namespace Scumm {

namespace {

// The text slot an actor-to-print-for value selects.
int textSlotFor(int actor) {
	// The values 252 to 254 pick slots of their own; any other value, such as an actor's number,
	// shares slot 0.
	switch (actor) {
	case 252:
		return 3;
	case 253:
		return 2;
	case 254:
		return 1;
	default:
		return 0;
	}
}

} // End of anonymous namespace

// Sets whom the text is for and leaves the rest to decodeParseString, which picks the text slot
// from that value. The target must therefore be stored before the call.
void ScummEngine_v5::o5_print() {
	_actorToPrintStrFor = (byte)getVarOrDirectByte(PARAM_1);
	decodeParseString();
}

void ScummEngine_v5::o5_printEgo() {
	_actorToPrintStrFor = (byte)VAR(VAR_EGO);
	decodeParseString();
}

void ScummEngine_v5::decodeParseString() {
	const int slot = textSlotFor(_actorToPrintStrFor);
	StringTab &st = _string[slot];
	// Each print starts from the slot's defaults, and the parts before the text change them. If
	// the list ends at 0xFF without a text, the changed settings are saved as the new defaults; a
	// text returns before that point.
	st.loadDefault();

	while ((_opcode = fetchScriptByte()) != 0xFF) {
		switch (_opcode & 0xF) {
		case 0:
			st.xpos = (int16)getVarOrDirectWord(PARAM_1);
			st.ypos = (int16)getVarOrDirectWord(PARAM_2);
			// A fixed position and text above the actor exclude each other, so the part that comes
			// later in the code wins.
			st.overhead = false;
			break;
		case 1:
			st.color = (byte)getVarOrDirectByte(PARAM_1);
			break;
		case 2:
			st.right = (int16)getVarOrDirectWord(PARAM_1);
			break;
		case 3: {
			const int a = getVarOrDirectWord(PARAM_1);
			const int b = getVarOrDirectWord(PARAM_2);
			error("ScummEngine_v5::decodeParseString: Unhandled case 3: %d, %d", a, b);
		}
		case 4:
			st.center = true;
			st.overhead = false;
			break;
		case 6:
			// The same part number carries a height operand in version 3 and none afterwards,
			// where it undoes centring.
			if (_version == 3) {
				st.height = (int16)getVarOrDirectWord(PARAM_1);
			} else {
				st.center = false;
				st.overhead = false;
			}
			break;
		case 7:
			st.overhead = true;
			break;
		case 8: {
			// The cast keeps large words positive: 0xFFFF counts as 65535 and not as -1.
			const uint offset = (uint16)getVarOrDirectWord(PARAM_1);
			const uint delay = (uint16)getVarOrDirectWord(PARAM_2);
			if (_gameId != GID_LOOM_CD)
				error("ScummEngine_v5::decodeParseString: Unhandled case 8");
			if (offset == 0 && delay == 0) {
				VAR(VAR_MUSIC_TIMER) = 0;
				if (_soundFrontEnd)
					_soundFrontEnd->stopCD();
			} else {
				// The first lines lie before the track's start: they begin at its start.
				int start = (int)(offset * 7.5 - 22650);
				// Since 3020 * 7.5 is 22650, an offset below 3020 comes out negative here.
				if (start < 0)
					start = 0;
				// The fraction is cut off: a delay of 101 gives 757.5 + 5 = 762.5, stored as 762.
				const int duration = (int)(delay * 7.5 + 5);
				if (_soundFrontEnd)
					_soundFrontEnd->startCdTrack(1, 0, start, duration);
			}
			break;
		}
		case 15: {
			// The text lies in the code itself, at the script pointer. It is copied out so that it
			// can be given a final zero and compared as a C string.
			const int len = resourceStringLength(nullptr);
			std::vector<byte> text(_scriptPointer, _scriptPointer + len);
			text.push_back(0);
			// A misspelling in this release's text.
			if (_gameId == GID_LOOM_CD && strcmp((const char *)text.data(), "I am Choas.") == 0)
				printString(slot, (const byte *)"I am Chaos.");
			else
				printString(slot, text.data());
			// The loop runs to len inclusive to pass the final zero too: a text of 5 bytes moves
			// the pointer by 6.
			for (int i = 0; i <= len; i++)
				fetchScriptByte();
			// In version 3 a printed text also sets the slot's defaults, but only position, height
			// and colour; the right edge, centring and overhead flag are not carried over.
			if (_version == 3) {
				st._default.xpos = st.xpos;
				st._default.ypos = st.ypos;
				st._default.height = st.height;
				st._default.color = st.color;
			}
			return;
		}
		default:
			error("ScummEngine_v5::decodeParseString: Unhandled case %d", _opcode & 0xF);
		}
	}
	st.saveDefault();
}

void ScummEngine_v5::o5_stringOps() {
	_opcode = fetchScriptByte();
	switch (_opcode & 0x1F) {
	case 1: {
		const int id = getVarOrDirectByte(PARAM_1);
		loadPtrToResource(rtString, id, nullptr);
		break;
	}
	case 2: {
		const int a = getVarOrDirectByte(PARAM_1);
		const int b = getVarOrDirectByte(PARAM_2);
		// The target is emptied first, so copying from a string that does not exist leaves the
		// target without one.
		res.nukeResource(rtString, a);
		const byte *ptr = getResourceAddress(rtString, b);
		if (ptr)
			loadPtrToResource(rtString, a, ptr);
		break;
	}
	case 3: {
		const int id = getVarOrDirectByte(PARAM_1);
		const int index = getVarOrDirectByte(PARAM_2);
		const int value = getVarOrDirectByte(PARAM_3);
		// Tested only after the three operands are read, so the script goes on correctly in this
		// release although nothing is written.
		if (_gameId == GID_LOOM_CD)
			break;
		byte *ptr = getResourceAddress(rtString, id);
		if (!ptr)
			error("String %d does not exist", id);
		// Only inside the string's block: the scripts never write past it.
		if ((uint32)index >= ResourceManager::blockSize(ptr)) {
			warning("o5_stringOps: character %d of string %d is past its end", index, id);
			break;
		}
		ptr[index] = (byte)value;
		break;
	}
	case 4: {
		getResultPos();
		const int id = getVarOrDirectByte(PARAM_1);
		const int index = getVarOrDirectByte(PARAM_2);
		const byte *ptr = getResourceAddress(rtString, id);
		if (!ptr)
			error("String %d does not exist", id);
		// Valid indexes run from 0 to the block size less 1. A read beyond that stores 0, so the
		// result variable does not keep an old value.
		if ((uint32)index >= ResourceManager::blockSize(ptr)) {
			warning("o5_stringOps: character %d of string %d is past its end", index, id);
			setResult(0);
			break;
		}
		setResult(ptr[index]);
		break;
	}
	case 5: {
		const int id = getVarOrDirectByte(PARAM_1);
		const int size = getVarOrDirectByte(PARAM_2);
		res.nukeResource(rtString, id);
		// A size of 0 only deletes the string; otherwise a block of that size takes its place.
		if (size)
			res.createResource(rtString, id, (uint32)size);
		break;
	}
	default:
		break;
	}
}

void ScummEngine_v5::o5_getStringWidth() {
	getResultPos();
	const int id = getVarOrDirectByte(PARAM_1);
	const byte *ptr = getResourceAddress(rtString, id);
	if (!ptr)
		error("String %d does not exist", id);
	// Without a charset the width is 0, and the result is still stored.
	const int width = _charset ? _charset->getStringWidth(0, ptr) : 0;
	setResult(width);
	debug(0, "o5_getStringWidth, result %d", width);
}

} // End of namespace Scumm
