// SCUMM test data: a script assembler that writes opcodes, operands and jumps.
#include "support/scumm/assembler.h"

#include <cassert>

namespace ScummTestData {

// Collects byte code in a string and leaves zeroes where jump offsets belong, to be patched once
// all labels are known. Every writer appends at the end of that string, so the recorded positions
// of labels and jumps stay valid, and code() resolves them in a copy. OldScript builds on this for
// the old dialects: it looks a handler up by name, folds the operand kinds into the opcode byte
// and then writes the operands through the same writers. oldObjectCode wraps finished verb code in
// an object record with its own offsets.
ScriptAssembler &ScriptAssembler::op(unsigned opcode) {
	return byte(opcode);
}

ScriptAssembler &ScriptAssembler::byte(unsigned value) {
	_code += (char)(value & 0xFF);
	return *this;
}

// byte() keeps only the low 8 bits, so value needs no masking here: 0x1234 gives 0x34 0x12.
ScriptAssembler &ScriptAssembler::word(unsigned value) {
	return byte(value).byte(value >> 8);
}

ScriptAssembler &ScriptAssembler::dword(uint32_t value) {
	return word(value & 0xFFFF).word(value >> 16);
}

ScriptAssembler &ScriptAssembler::text(const std::string &s) {
	_code += s;
	return byte(0);
}

ScriptAssembler &ScriptAssembler::raw(const std::string &bytes) {
	_code += bytes;
	return *this;
}

ScriptAssembler &ScriptAssembler::jumpTo(const std::string &label) {
	// The position must be noted before the placeholder is written, since it is where code()
	// patches the offset.
	_jumps.push_back(std::make_pair(_code.size(), label));
	return word(0);
}

ScriptAssembler &ScriptAssembler::jumpTo32(const std::string &label) {
	_jumps32.push_back(std::make_pair(_code.size(), label));
	return dword(0);
}

ScriptAssembler &ScriptAssembler::label(const std::string &name) {
	// A name defined twice keeps its last position, for jumps written earlier too, because nothing
	// is resolved before code(). A label behind the last byte is valid.
	_labels[name] = _code.size();
	return *this;
}

// Patches a copy, so the script can be extended and code() called again. Labels may come before or
// after their jumps, but all must be defined by this call.
std::string ScriptAssembler::code() const {
	std::string out = _code;
	for (const auto &j : _jumps) {
		auto target = _labels.find(j.second);
		assert(target != _labels.end());
		// The base is the byte after the 2-byte offset. An offset field at 5 with its label at 20
		// gets 13; a field at 1 with its label at 0 gets -3, stored as 0xFD 0xFF.
		int offset = (int)target->second - (int)(j.first + 2);
		out[j.first] = (char)(offset & 0xFF);
		out[j.first + 1] = (char)((offset >> 8) & 0xFF);
	}
	for (const auto &j : _jumps32) {
		auto target = _labels.find(j.second);
		assert(target != _labels.end());
		// The base lies 4 bytes on here, past the wider field. The unsigned type lets the loop
		// shift out a negative offset as its two's complement bytes.
		const uint32_t offset = (uint32_t)((int)target->second - (int)(j.first + 4));
		for (int i = 0; i < 4; i++)
			out[j.first + i] = (char)((offset >> (8 * i)) & 0xFF);
	}
	return out;
}

namespace {

struct NamedOpcode {
	const char *name;
	unsigned opcode;
};

// The first byte of each handler in the two tables.
const NamedOpcode kV2Opcodes[] = {
	{"o5_stopObjectCode", 0x00},
	{"o2_putActor", 0x01},
	{"o5_startMusic", 0x02},
	{"o5_getActorRoom", 0x03},
	{"o2_isGreaterEqual", 0x04},
	{"o2_drawObject", 0x05},
	{"o2_getActorElevation", 0x06},
	{"o2_setState08", 0x07},
	{"o5_isNotEqual", 0x08},
	{"o5_faceActor", 0x09},
	{"o2_assignVarWordIndirect", 0x0A},
	{"o2_setObjPreposition", 0x0B},
	{"o2_resourceRoutines", 0x0C},
	{"o5_walkActorToActor", 0x0D},
	{"o2_putActorAtObject", 0x0E},
	{"o2_ifNotState08", 0x0F},
	{"o5_getObjectOwner", 0x10},
	{"o2_animateActor", 0x11},
	{"o2_panCameraTo", 0x12},
	{"o2_actorOps", 0x13},
	{"o5_print", 0x14},
	{"o2_actorFromPos", 0x15},
	{"o5_getRandomNr", 0x16},
	{"o2_clearState02", 0x17},
	{"o5_jumpRelative", 0x18},
	{"o2_doSentence", 0x19},
	{"o5_move", 0x1A},
	{"o2_setBitVar", 0x1B},
	{"o5_startSound", 0x1C},
	{"o2_ifClassOfIs", 0x1D},
	{"o2_walkActorTo", 0x1E},
	{"o2_ifState02", 0x1F},
	{"o5_stopMusic", 0x20},
	{"o5_saveLoadGame", 0x22},
	{"o2_getActorY", 0x23},
	{"o2_loadRoomWithEgo", 0x24},
	{"o5_setVarRange", 0x26},
	{"o2_setState04", 0x27},
	{"o5_equalZero", 0x28},
	{"o2_setOwnerOf", 0x29},
	{"o2_addIndirect", 0x2A},
	{"o5_delayVariable", 0x2B},
	{"o2_assignVarByte", 0x2C},
	{"o5_putActorInRoom", 0x2D},
	{"o2_delay", 0x2E},
	{"o2_ifNotState04", 0x2F},
	{"o2_setBoxFlags", 0x30},
	{"o2_getBitVar", 0x31},
	{"o2_setCameraAt", 0x32},
	{"o2_roomOps", 0x33},
	{"o5_getDist", 0x34},
	{"o2_findObject", 0x35},
	{"o2_walkActorToObject", 0x36},
	{"o2_setState01", 0x37},
	{"o2_isLessEqual", 0x38},
	{"o2_subtract", 0x3A},
	{"o2_waitForActor", 0x3B},
	{"o5_stopSound", 0x3C},
	{"o2_setActorElevation", 0x3D},
	{"o2_ifNotState01", 0x3F},
	{"o2_cutscene", 0x40},
	{"o2_startScript", 0x42},
	{"o2_getActorX", 0x43},
	{"o2_isLess", 0x44},
	{"o5_increment", 0x46},
	{"o2_clearState08", 0x47},
	{"o5_isEqual", 0x48},
	{"o2_chainScript", 0x4A},
	{"o2_waitForSentence", 0x4C},
	{"o2_ifState08", 0x4F},
	{"o2_pickupObject", 0x50},
	{"o5_actorFollowCamera", 0x52},
	{"o5_setObjectName", 0x54},
	{"o5_getActorMoving", 0x56},
	{"o2_setState02", 0x57},
	{"o2_beginOverride", 0x58},
	{"o2_add", 0x5A},
	{"o2_dummy", 0x5C},
	{"o2_ifNotState02", 0x5F},
	{"o2_cursorCommand", 0x60},
	{"o2_stopScript", 0x62},
	{"o5_getActorFacing", 0x63},
	{"o5_getClosestObjActor", 0x66},
	{"o2_clearState04", 0x67},
	{"o5_isScriptRunning", 0x68},
	{"o2_subIndirect", 0x6A},
	{"o2_getObjPreposition", 0x6C},
	{"o2_ifState04", 0x6F},
	{"o2_lights", 0x70},
	{"o5_getActorCostume", 0x71},
	{"o5_loadRoom", 0x72},
	{"o2_clearState01", 0x77},
	{"o2_isGreater", 0x78},
	{"o2_verbOps", 0x7A},
	{"o2_getActorWalkBox", 0x7B},
	{"o5_isSoundRunning", 0x7C},
	{"o2_ifState01", 0x7F},
	{"o5_breakHere", 0x80},
	{"o2_restart", 0x98},
	{"o5_notEqualZero", 0xA8},
	{"o2_switchCostumeSet", 0xAB},
	{"o2_drawSentence", 0xAC},
	{"o2_waitForMessage", 0xAE},
	{"o2_endCutscene", 0xC0},
	{"o5_decrement", 0xC6},
	{"o5_pseudoRoom", 0xCC},
	{"o5_printEgo", 0xD8},
};
// A handler shared by both dialects may have another number here: o2_clearState02 is 0x0F in this
// table and 0x17 in the one above. Lookups must therefore use the script's own dialect.
const NamedOpcode kC64Opcodes[] = {
	{"o5_stopObjectCode", 0x00},
	{"o2_putActor", 0x01},
	{"o5_startMusic", 0x02},
	{"o_doSentence", 0x03},
	{"o_isGreaterEqual", 0x04},
	{"o_stopCurrentScript", 0x05},
	{"o5_getDist", 0x06},
	{"o5_getActorRoom", 0x07},
	{"o_isNotEqual", 0x08},
	{"o_setActorBitVar", 0x0B},
	{"o_loadSound", 0x0C},
	{"o_printEgo_c64", 0x0D},
	{"o_putActorAtObject", 0x0E},
	{"o2_clearState02", 0x0F},
	{"o5_breakHere", 0x10},
	{"o_animateActor", 0x11},
	{"o2_panCameraTo", 0x12},
	{"o_lockActor", 0x13},
	{"o_print_c64", 0x14},
	{"o2_actorFromPos", 0x15},
	{"o5_getRandomNr", 0x16},
	{"o_clearState08", 0x17},
	{"o_jumpRelative", 0x18},
	{"o5_move", 0x1A},
	{"o_getActorBitVar", 0x1B},
	{"o5_startSound", 0x1C},
	{"o2_setBitVar", 0x1D},
	{"o2_walkActorTo", 0x1E},
	{"o2_ifState04", 0x1F},
	{"o5_stopMusic", 0x20},
	{"o5_saveLoadGame", 0x22},
	{"o_unknown2", 0x24},
	{"o5_loadRoom", 0x25},
	{"o_getClosestObjActor", 0x26},
	{"o2_getActorY", 0x27},
	{"o_equalZero", 0x28},
	{"o2_setOwnerOf", 0x29},
	{"o2_delay", 0x2A},
	{"o5_putActorInRoom", 0x2D},
	{"o2_ifState08", 0x2F},
	{"o_loadActor", 0x30},
	{"o2_getBitVar", 0x31},
	{"o2_setCameraAt", 0x32},
	{"o_lockScript", 0x33},
	{"o2_walkActorToObject", 0x36},
	{"o2_clearState04", 0x37},
	{"o_isLessEqual", 0x38},
	{"o2_subtract", 0x3A},
	{"o5_stopSound", 0x3C},
	{"o2_ifState02", 0x3F},
	{"o2_cutscene", 0x40},
	{"o2_startScript", 0x42},
	{"o_isLess", 0x44},
	{"o5_increment", 0x46},
	{"o2_getActorX", 0x47},
	{"o_isEqual", 0x48},
	{"o_loadRoom", 0x4A},
	{"o_loadScript", 0x4C},
	{"o_lockRoom", 0x4D},
	{"o_nop", 0x50},
	{"o5_actorFollowCamera", 0x52},
	{"o_lockSound", 0x53},
	{"o5_setObjectName", 0x54},
	{"o_getActorMoving", 0x56},
	{"o_beginOverride", 0x58},
	{"o2_add", 0x5A},
	{"o_cursorCommand", 0x60},
	{"o2_stopScript", 0x62},
	{"o_unknown3", 0x64},
	{"o5_getActorFacing", 0x67},
	{"o5_isScriptRunning", 0x68},
	{"o2_dummy", 0x6E},
	{"o_lights", 0x70},
	{"o5_getObjectOwner", 0x73},
	{"o_isGreater", 0x78},
	{"o5_isSoundRunning", 0x7C},
	{"o2_ifNotState02", 0x7F},
	{"o_badOpcode", 0x86},
	{"o2_setState02", 0x8F},
	{"o2_pickupObject", 0x90},
	{"o_unlockActor", 0x93},
	{"o5_print", 0x94},
	{"o_setState08", 0x97},
	{"o2_restart", 0x98},
	{"o2_ifNotState04", 0x9F},
	{"o_notEqualZero", 0xA8},
	{"o2_ifNotState08", 0xAF},
	{"o_unlockScript", 0xB3},
	{"o2_setState04", 0xB7},
	{"o2_endCutscene", 0xC0},
	{"o5_decrement", 0xC6},
	{"o_unlockRoom", 0xCD},
	{"o_unlockSound", 0xD3},
	{"o_loadRoomWithEgo", 0xE5},
};

} // End of anonymous namespace

// Compares the whole name, prefix included, with each entry of the dialect's table in turn and
// returns the first match.
unsigned oldOpcode(OldDialect dialect, const std::string &handler) {
	const NamedOpcode *table = dialect == OldDialect::kV2 ? kV2Opcodes : kC64Opcodes;
	const size_t n = dialect == OldDialect::kV2 ? sizeof(kV2Opcodes) / sizeof(kV2Opcodes[0])
	                                            : sizeof(kC64Opcodes) / sizeof(kC64Opcodes[0]);
	for (size_t i = 0; i < n; i++)
		if (handler == table[i].name)
			return table[i].opcode;
	// The negated literal is false, so the assertion fails whenever this is reached. With NDEBUG
	// defined the function returns 0, which is o5_stopObjectCode in both tables.
	assert(!"unknown handler");
	return 0;
}

OldScript &OldScript::ins(const std::string &handler, std::initializer_list<OldOperand> operands) {
	return insOp(oldOpcode(_dialect, handler), operands);
}

// Goes over the operands twice, because the opcode byte comes first but its mask bits depend on
// all of them. For o2_add (0x5A) in the V2 dialect, result 1 and variable 7 give DA 01 07, while
// result 1 and literal 7 give 5A 01 07 00.
OldScript &OldScript::insOp(unsigned opcode, std::initializer_list<OldOperand> operands) {
	const bool c64 = _dialect == OldDialect::kC64;
	unsigned bit = 0x80;
	for (const OldOperand &o : operands) {
		if (o.kind == OldOperand::kVarOrByte || o.kind == OldOperand::kVarOrWord) {
			if (o.isVar)
				opcode |= bit;
			// A literal uses up its mask bit as well, so a variable in second place gets 0x40
			// whatever the first operand is. Other kinds, such as results and plain bytes, leave
			// the bit where it is.
			bit >>= 1;
		} else if (o.kind == OldOperand::kActiveObject) {
			// The bit is fixed, whatever the operand's place in the list.
			opcode |= 0x40;
		}
	}
	op(opcode);
	for (const OldOperand &o : operands) {
		switch (o.kind) {
		case OldOperand::kVarOrByte:
		case OldOperand::kVariable:
		case OldOperand::kResult:
		case OldOperand::kByte:
			byte(o.value);
			break;
		case OldOperand::kVarOrWord:
		case OldOperand::kWord:
			// Variable numbers take one byte even where a literal would be a word.
			if (o.isVar || c64)
				byte(o.value);
			else
				word(o.value);
			break;
		case OldOperand::kJump:
			// The offset counts from the end of its own two bytes, not from the end of the
			// instruction, should more operands follow.
			jumpTo(o.label);
			break;
		case OldOperand::kText:
			text(o.label);
			break;
		case OldOperand::kActiveObject:
			break;
		}
	}
	return *this;
}

// Fills the fixed fields at their byte positions, then appends verb table, name and code. The
// offsets are computed before those parts exist, from the number of verbs and the length of the
// name, so the order of appending below must match that arithmetic.
std::string oldObjectCode(const OldObjectCode &o, bool c64) {
	// Size (2), two unused bytes, the number (2; the C64: one byte and a flags byte), the
	// classes (not on the C64, whose fields after them lie one byte earlier), x, y, width in
	// cells, the parent, walk x in cells, the preposition over walk y in 8-line rows, the
	// height in lines; then the name's offset (not on the C64) and the verb table.
	std::string b(c64 ? 14 : 15, '\0');
	const int d = c64 ? -1 : 0; // the C64 record has a one-byte number and no class byte
	b[4] = (char)(o.number & 0xFF);
	b[5] = (char)(c64 ? 0 : o.number >> 8);
	if (!c64)
		b[6] = (char)o.classes;
	b[7 + d] = (char)o.x;
	b[8 + d] = (char)(o.y & 0x7F);
	b[9 + d] = (char)o.width;
	b[11 + d] = (char)o.walkX;
	// Preposition 2 with walk y 5 gives 0x45. Larger values are cut to 3 and 5 bits.
	b[12 + d] = (char)(((o.preposition & 7) << 5) | (o.walkY & 0x1F));
	// The height is given in cells but stored in lines, so 2 becomes 16; the low three bits stay
	// clear.
	b[13 + d] = (char)((o.height * 8) & 0xF8);
	const size_t table = b.size();
	// Each verb takes two bytes and the closing 0 one more. With two verbs and the name "thing", a
	// V2 record has its table at 15, the name at 20 and the code at 26.
	const size_t nameAt = table + 2 * o.verbs.size() + 1;
	if (!c64)
		b[14] = (char)nameAt;
	size_t codeAt = nameAt + o.name.size() + 1;
	std::string codeBytes;
	for (const auto &v : o.verbs) {
		b += (char)v.first;
		// codeBytes holds the code of the verbs before this one, so its size is this verb's
		// distance from codeAt. If the first verb's code is 4 bytes long and starts at 26, the
		// second starts at 30. A verb number of 0 would read as the end of the table.
		b += (char)(codeAt + codeBytes.size());
		codeBytes += v.second;
	}
	b += '\0';
	b += o.name;
	b += '\0';
	b += codeBytes;
	// The size covers the whole block, these two bytes included, so it can only be written once
	// everything is appended.
	b[0] = (char)(b.size() & 0xFF);
	b[1] = (char)(b.size() >> 8);
	return b;
}

} // End of namespace ScummTestData
