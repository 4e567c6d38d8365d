// SCUMM test data: HE 9.0 and HE 10.0 scripts for the sprite and sprite-group opcodes.
#include "support/scumm/sprite_scripts.h"

#include <cassert>
#include <cstring>

namespace ScummTestData {

namespace sprite_scripts {

// A handler's byte in the HE 9.0 and the HE 10.0 table.
struct Row {
	const char *name;
	unsigned he90, he100;
};

// Both numbers of a row must name the same handler, since scripts for either table are written
// with these names. A handler has to be listed here before ins can emit it.
const Row kRows[] = {
	{"o6_pushByte", 0x00, 0x5C},
	{"o6_pushWord", 0x01, 0x5F},
	{"o72_pushDWord", 0x02, 0x5D},
	{"o6_pushWordVar", 0x03, 0x60},
	{"o72_getScriptString", 0x04, 0x5E},
	{"o6_wordArrayRead", 0x07, 0x40},
	{"o6_lt", 0x11, 0x43},
	{"o6_add", 0x14, 0x01},
	{"o6_pop", 0x1A, 0x19},
	{"getSpriteInfo", 0x25, 0xDB},
	{"setSpriteInfo", 0x26, 0x79},
	{"getSpriteGroupInfo", 0x27, 0xB8},
	{"setSpriteGroupInfo", 0x28, 0x32},
	{"o6_writeWordVar", 0x43, 0x84},
	{"o6_wordVarInc", 0x4F, 0x39},
	{"o6_if", 0x5C, 0x35},
	{"o6_ifNot", 0x5D, 0x36},
	{"o6_stopObjectCode", 0x65, 0x2B},
	{"o6_breakHere", 0x6C, 0x07},
	{"o6_jump", 0x73, 0x3B},
};

} // namespace sprite_scripts

unsigned heSpriteScriptOpcode(HETable table, const std::string &handler) {
	for (const sprite_scripts::Row &row : sprite_scripts::kRows)
		if (handler == row.name)
			return table == HETable::kHE90 ? row.he90 : row.he100;
	// The negated literal is false, so reaching this line fails the assertion.
	assert(!"unknown HE 9.0 / 10.0 handler");
	return 0;
}

HESpriteScript &HESpriteScript::ins(const std::string &handler) {
	op(heSpriteScriptOpcode(_table, handler));
	return *this;
}

HESpriteScript &HESpriteScript::ins(const std::string &handler, HESubOp sub) {
	const unsigned b = _table == HETable::kHE90 ? sub.he90 : sub.he100;
	// kNoSubOp is 0x100, one above the largest byte, so it cannot clash with a real sub-operation.
	assert(b != kNoSubOp && "sub-operation missing from this table");
	return insRaw(handler, b);
}

HESpriteScript &HESpriteScript::insRaw(const std::string &handler, unsigned sub) {
	ins(handler);
	byte(sub);
	return *this;
}

HESpriteScript &HESpriteScript::push(int value) {
	// Negative values skip the byte form, which holds only 0 to 255. So 200 takes one operand
	// byte, -1 becomes the word 0xFFFF, and 40000 needs the double word because it exceeds 32767.
	if (value >= 0 && value <= 255) {
		ins("o6_pushByte");
		byte((unsigned)value);
	} else if (value >= -32768 && value <= 32767) {
		ins("o6_pushWord");
		word((unsigned)value & 0xFFFF);
	} else {
		ins("o72_pushDWord");
		dword((uint32_t)value);
	}
	return *this;
}

HESpriteScript &HESpriteScript::pushVar(unsigned var) {
	ins("o6_pushWordVar");
	word(var);
	return *this;
}

HESpriteScript &HESpriteScript::pushList(const std::vector<int> &items) {
	for (int v : items)
		push(v);
	// The count goes last and so ends on top of the stack: {5, 9} pushes 5, 9, 2, and an empty
	// list pushes just 0.
	return push((int)items.size());
}

HESpriteScript &HESpriteScript::pushString(const std::string &s) {
	ins("o72_getScriptString");
	// The characters follow the opcode inside the script, so they must be written before the push
	// of -1 starts a new instruction.
	text(s);
	return push(-1);
}

HESpriteScript &HESpriteScript::setVar(unsigned var) {
	ins("o6_writeWordVar");
	word(var);
	return *this;
}

HESpriteScript &HESpriteScript::jump(const std::string &handler, const std::string &label) {
	ins(handler);
	// The target is the opcode's operand, so nothing may be emitted between the two.
	jumpTo(label);
	return *this;
}

} // End of namespace ScummTestData
