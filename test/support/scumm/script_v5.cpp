// SCUMM test data: an assembler for the inline-operand scripts of versions 3 to 5, and the
// blocks that hold such code.
#include "support/scumm/script_v5.h"

#include "support/scumm/blocks.h"

#include <cassert>
#include <map>

namespace ScummTestData {

namespace {

// The handlers' opcode bytes (those with no parameter bit set).
const std::map<std::string, unsigned> &opcodeNames() {
	// The map is a function-local static, so it is built on the first call and shared by later
	// lookups. Some handlers, such as o5_breakHere at 0x80, have the top bit set as part of their
	// own number, which is why insOp checks for clashes before it adds parameter bits.
	static const std::map<std::string, unsigned> names = {
		{"o5_stopObjectCode", 0x00}, {"o5_putActor", 0x01}, {"o5_startMusic", 0x02},
		{"o5_getActorRoom", 0x03}, {"o5_isGreaterEqual", 0x04}, {"o5_drawObject", 0x05},
		{"o5_getActorElevation", 0x06}, {"o5_setState", 0x07}, {"o5_isNotEqual", 0x08},
		{"o5_faceActor", 0x09}, {"o5_startScript", 0x0A}, {"o5_getVerbEntrypoint", 0x0B},
		{"o5_resourceRoutines", 0x0C}, {"o5_walkActorToActor", 0x0D}, {"o5_putActorAtObject", 0x0E},
		{"o5_getObjectState", 0x0F}, {"o5_getObjectOwner", 0x10}, {"o5_animateActor", 0x11},
		{"o5_panCameraTo", 0x12}, {"o5_actorOps", 0x13}, {"o5_print", 0x14}, {"o5_actorFromPos", 0x15},
		{"o5_getRandomNr", 0x16}, {"o5_and", 0x17}, {"o5_jumpRelative", 0x18}, {"o5_doSentence", 0x19},
		{"o5_move", 0x1A}, {"o5_multiply", 0x1B}, {"o5_startSound", 0x1C}, {"o5_ifClassOfIs", 0x1D},
		{"o5_walkActorTo", 0x1E}, {"o5_isActorInBox", 0x1F}, {"o5_stopMusic", 0x20},
		{"o5_getAnimCounter", 0x22}, {"o5_getActorY", 0x23}, {"o5_loadRoomWithEgo", 0x24},
		{"o5_pickupObject", 0x25}, {"o5_setVarRange", 0x26}, {"o5_stringOps", 0x27},
		{"o5_equalZero", 0x28}, {"o5_setOwnerOf", 0x29}, {"o5_delayVariable", 0x2B},
		{"o5_cursorCommand", 0x2C}, {"o5_putActorInRoom", 0x2D}, {"o5_delay", 0x2E},
		{"o5_ifNotState", 0x2F}, {"o5_matrixOps", 0x30}, {"o5_getInventoryCount", 0x31},
		{"o5_setCameraAt", 0x32}, {"o5_roomOps", 0x33}, {"o5_getDist", 0x34}, {"o5_findObject", 0x35},
		{"o5_walkActorToObject", 0x36}, {"o5_startObject", 0x37}, {"o5_lessOrEqual", 0x38},
		{"o5_subtract", 0x3A}, {"o5_getActorScale", 0x3B}, {"o5_stopSound", 0x3C},
		{"o5_findInventory", 0x3D}, {"o5_drawBox", 0x3F}, {"o5_cutscene", 0x40},
		{"o5_chainScript", 0x42}, {"o5_getActorX", 0x43}, {"o5_isLess", 0x44}, {"o5_increment", 0x46},
		{"o5_isEqual", 0x48}, {"o5_soundKludge", 0x4C}, {"o5_ifState", 0x4F},
		{"o5_pickupObjectOld", 0x50}, {"o5_actorFollowCamera", 0x52}, {"o5_setObjectName", 0x54},
		{"o5_getActorMoving", 0x56}, {"o5_or", 0x57}, {"o5_beginOverride", 0x58}, {"o5_add", 0x5A},
		{"o5_divide", 0x5B}, {"o5_oldRoomEffect", 0x5C}, {"o5_setClass", 0x5D},
		{"o5_freezeScripts", 0x60}, {"o5_stopScript", 0x62}, {"o5_getActorFacing", 0x63},
		{"o5_getClosestObjActor", 0x66}, {"o5_getStringWidth", 0x67}, {"o5_isScriptRunning", 0x68},
		{"o5_debug", 0x6B}, {"o5_getActorWidth", 0x6C}, {"o5_stopObjectScript", 0x6E},
		{"o5_lights", 0x70}, {"o5_getActorCostume", 0x71}, {"o5_loadRoom", 0x72}, {"o5_isGreater", 0x78},
		{"o5_verbOps", 0x7A}, {"o5_getActorWalkBox", 0x7B}, {"o5_isSoundRunning", 0x7C},
		{"o5_breakHere", 0x80}, {"o5_systemOps", 0x98}, {"o5_saveLoadVars", 0xA7},
		{"o5_notEqualZero", 0xA8}, {"o5_saveRestoreVerbs", 0xAB}, {"o5_expression", 0xAC},
		{"o5_wait", 0xAE}, {"o5_endCutscene", 0xC0}, {"o5_decrement", 0xC6}, {"o5_pseudoRoom", 0xCC},
		{"o5_printEgo", 0xD8},
	};
	return names;
}

// Value has no default initialisers, so the literal 0 set here keeps kinds that never fill the
// value (jump, list, text, indexed variables) from carrying indeterminate data.
Operand make(Operand::Kind kind) {
	Operand o;
	o.kind = kind;
	o.value = lit(0);
	return o;
}

} // End of anonymous namespace

// A variable here is still written as a 16-bit number by operand(); only a literal takes a single
// byte.
Operand byteOp(Value v) {
	Operand o = make(Operand::kByte);
	o.value = v;
	return o;
}

Operand wordOp(Value v) {
	Operand o = make(Operand::kWord);
	o.value = v;
	return o;
}

// The value is marked as a variable, but insOp looks only at kByte and kWord operands, so this one
// neither sets nor uses up a parameter bit.
Operand varRead(unsigned number) {
	Operand o = make(Operand::kVarRead);
	o.value = var(number);
	return o;
}

// The value stays at literal 0, because varNumber takes the number from index once indexed is set.
Operand varRead(const Indexed &number) {
	Operand o = make(Operand::kVarRead);
	o.indexed = true;
	o.index = number;
	return o;
}

Operand result(unsigned number) {
	Operand o = make(Operand::kResult);
	o.value = var(number);
	return o;
}

Operand result(const Indexed &number) {
	Operand o = make(Operand::kResult);
	o.indexed = true;
	o.index = number;
	return o;
}

// Only the label's name is stored; the offset is left to jumpTo when the operand is written.
Operand jump(const std::string &label) {
	Operand o = make(Operand::kJump);
	o.label = label;
	return o;
}

// Naming the vector type selects the other overload, so this does not call itself.
Operand list(std::initializer_list<Value> values) {
	return list(std::vector<Value>(values));
}

Operand list(const std::vector<Value> &values) {
	Operand o = make(Operand::kList);
	o.list = values;
	return o;
}

// Unlike byteOp, a raw byte takes no parameter bit, so the operands after it keep their positions
// in the opcode byte.
Operand rawByte(unsigned b) {
	Operand o = make(Operand::kRawByte);
	o.value = lit((int)b);
	return o;
}

Operand rawWord(unsigned w) {
	Operand o = make(Operand::kRawWord);
	o.value = lit((int)w);
	return o;
}

// The string travels in the label field, which jump operands also use; kind tells the two apart.
Operand text(const std::string &s) {
	Operand o = make(Operand::kText);
	o.label = s;
	return o;
}

unsigned v5Opcode(const std::string &name) {
	auto it = opcodeNames().find(name);
	assert(it != opcodeNames().end());
	return it->second;
}

V5Script &V5Script::ins(const std::string &handler, std::initializer_list<Operand> operands) {
	return insOp(v5Opcode(handler), operands);
}

// Two passes are needed because the opcode byte comes first in the code but depends on the
// operands. For example, o5_move (0x1A) with result(1) and wordOp(var(5)) becomes 0x9A, followed
// by the words 1 and 5.
V5Script &V5Script::insOp(unsigned opcode, std::initializer_list<Operand> operands) {
	unsigned bit = 0x80;
	for (const Operand &o : operands) {
		if (o.kind == Operand::kByte || o.kind == Operand::kWord) {
			// Rows such as o5_ifState (0x4F) always read that operand from a variable.
			assert(o.value.isVar || !(opcode & bit));
			if (o.value.isVar)
				opcode |= bit;
			// The bit moves on for literals too, since it belongs to the position and not to the
			// variable. With o5_putActor (0x01), a literal first operand and a variable second one
			// give 0x41.
			bit >>= 1;
		}
	}
	op(opcode);
	for (const Operand &o : operands)
		operand(o);
	return *this;
}

void V5Script::varNumber(const Operand &o) {
	if (!o.indexed) {
		word((unsigned)o.value.value);
		return;
	}
	// 0x2000 in the first word marks the indexed form, and the second word holds the index. Number
	// 100 with literal index 3 gives 0x2064 and 0x0003; with variable 5 as the index the second
	// word is 0x2005. A literal index is cut to 12 bits, which keeps it clear of the 0x2000 flag.
	word(o.index.number | 0x2000);
	word(o.index.indexIsVar ? (o.index.index | 0x2000) : (o.index.index & 0xFFF));
}

void V5Script::operand(const Operand &o) {
	switch (o.kind) {
	case Operand::kByte:
		// The width follows the parameter bit that insOp has set: a variable number needs a full
		// word even where the literal would be one byte.
		if (o.value.isVar)
			word((unsigned)o.value.value);
		else
			byte((unsigned)o.value.value);
		break;
	case Operand::kWord:
		word((unsigned)o.value.value);
		break;
	case Operand::kVarRead:
	case Operand::kResult:
		varNumber(o);
		break;
	case Operand::kJump:
		jumpTo(o.label);
		break;
	case Operand::kList:
		// Each item has its own marker byte, with 0x80 added for a variable, so list items need no
		// bits in the main opcode. An empty list is just the closing 0xFF.
		for (const Value &v : o.list) {
			byte(v.isVar ? 0x81 : 0x01);
			word((unsigned)v.value);
		}
		byte(0xFF);
		break;
	case Operand::kRawByte:
		byte((unsigned)o.value.value);
		break;
	case Operand::kRawWord:
		word((unsigned)o.value.value);
		break;
	case Operand::kText:
		ScriptAssembler::text(o.label);
		break;
	}
}

V5Script &V5Script::expression(unsigned resultVar, const std::vector<std::pair<int, Value>> &steps) {
	op(v5Opcode("o5_expression"));
	word(resultVar);
	for (const auto &s : steps) {
		// Step code 1 is the one that carries a value; for other codes the pair's second member is
		// ignored. The steps {1, lit(5)}, {1, var(2)}, {2, lit(0)} give 0x01 and word 5, 0x81 and
		// word 2, then 0x02.
		if (s.first == 1) {
			byte(s.second.isVar ? 0x81 : 0x01);
			word((unsigned)s.second.value);
		} else {
			byte((unsigned)s.first);
		}
	}
	byte(0xFF);
	return *this;
}

// The argument goes low byte first, so escape(4, 0x0123) yields FF 04 23 01. Starting from a
// std::string makes each + append a character.
std::string escape(unsigned code, unsigned argument) {
	return std::string("\xFF", 1) + (char)code + (char)(argument & 0xFF) + (char)((argument >> 8) & 0xFF);
}

std::string escape(unsigned code) {
	return std::string("\xFF", 1) + (char)code;
}

// The script number is the first payload byte, ahead of the code; entry and exit code carry no
// such number.
std::string localScriptV5(int number, const std::string &code) {
	return block("LSCR", u8((unsigned)number) + code);
}

std::string entryCode(const std::string &code) {
	return block("ENCD", code);
}

std::string exitCode(const std::string &code) {
	return block("EXCD", code);
}

std::string objectCodeV5(int object, const std::vector<std::pair<int, std::string>> &verbs,
                         const std::string &name) {
	const std::string cdhd = block("CDHD", le16((unsigned)object) + std::string(11, '\0'));
	// Three bytes per verb plus the closing 0. The length must be known before the loop, as every
	// offset skips the whole table. With two verbs it is 7, so the first code lies at 8 + 7 = 15,
	// and if that code is 3 bytes long the second lies at 18.
	const size_t tableLength = verbs.size() * 3 + 1;
	std::string table, code;
	for (const auto &v : verbs) {
		// From the VERB block's start: its header, the table, then the code before this one.
		table += u8((unsigned)v.first) + le16((unsigned)(8 + tableLength + code.size()));
		code += v.second;
	}
	table += u8(0);
	return block("OBCD", cdhd + block("VERB", table + code) + block("OBNA", name + std::string(1, '\0')));
}

std::string objectCodeSmall(int object, const std::vector<std::pair<int, std::string>> &verbs, bool oldBundle) {
	// The table start counts the block header as well, so one verb's code lies at 19 + 4 = 23, or
	// at 21 in an old bundle.
	const size_t tableStart = oldBundle ? 17 : 19;
	const size_t tableLength = verbs.size() * 3 + 1;
	std::string table, code;
	for (const auto &v : verbs) {
		table += u8((unsigned)v.first) + le16((unsigned)(tableStart + tableLength + code.size()));
		code += v.second;
	}
	table += u8(0);
	const size_t headerLength = oldBundle ? 4 : 6;
	// The zeros fill the gap between the object number and the verb table. Both forms need 11 of
	// them: 19 - 6 - 2 and 17 - 4 - 2. A change to either header length or table start must keep
	// this sum right, or the offsets no longer point at the code.
	std::string fields = le16((unsigned)object) + std::string(tableStart - headerLength - 2, '\0');
	const std::string payload = fields + table + code;
	if (oldBundle)
		return oldBlock(0x434F, payload);
	return smallBlock("OC", payload);
}

} // End of namespace ScummTestData
