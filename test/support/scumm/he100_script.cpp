/*
 * Builds HE 10.0 scripts by looking handler names up in the opcode table and writing the bytes,
 * followed by their operands, to the base assembler. The push, variable, string and jump helpers
 * all go through ins(), so each handler they name needs its row in the table. Calls emit bytes at
 * once, so they must be chained in script order.
 */
#include "support/scumm/he100_script.h"

#include <cassert>
#include <map>

namespace ScummTestData {

unsigned he100Opcode(const std::string &name) {
	// The rows the tests use, by the HE 10.0 numbering.
	static const std::map<std::string, unsigned> rows = {
		{"o100_actorOps", 0x00},       {"o6_add", 0x01},
		{"o6_breakHere", 0x07},        {"o60_closeFile", 0x13},
		{"o100_loadSBNG", 0x17},       {"o6_pop", 0x19},
		{"o100_drawLine", 0x26},       {"o100_drawObject", 0x27},
		{"o6_stopObjectCode", 0x2B},   {"o6_eq", 0x2D},
		{"o100_resourceRoutines", 0x34}, {"o6_if", 0x35},
		{"o6_ifNot", 0x36},            {"o6_jump", 0x3B},
		{"o6_printDebug", 0x54},       {"o6_printLine", 0x56},
		{"o6_printSystem", 0x57},      {"o6_printText", 0x58},
		{"o6_pushByte", 0x5C},         {"o72_getScriptString", 0x5E},
		{"o6_pushWord", 0x5F},         {"o6_pushWordVar", 0x60},
		{"o100_roomOps", 0x68},        {"o6_printActor", 0x69},
		{"o6_printEgo", 0x6A},         {"o100_startSound", 0x77},
		{"o6_writeWordVar", 0x84},     {"o100_systemOps", 0x88},
		{"o100_cursorCommand", 0x8B},  {"o100_wait", 0x8D},
		{"o100_writeFile", 0x90},      {"o6_getActorMoving", 0x98},
		{"o100_isResourceLoaded", 0xB6}, {"o100_getResourceSize", 0xB7},
		{"o72_openFile", 0xC5},        {"o100_readFile", 0xD3},
	};
	auto it = rows.find(name);
	assert(it != rows.end());
	return it->second;
}

HE100Script &HE100Script::ins(const std::string &handler) {
	op(he100Opcode(handler));
	return *this;
}

HE100Script &HE100Script::ins(const std::string &handler, unsigned sub) {
	op(he100Opcode(handler));
	ScriptAssembler::byte(sub);
	return *this;
}

HE100Script &HE100Script::push(int value) {
	// A negative number takes the word form: -1 goes out as 0xFFFF. Keep values within
	// -32768..32767, since only the low 16 bits are written.
	if (value >= 0 && value <= 255) {
		ins("o6_pushByte");
		return byte((unsigned)value);
	}
	ins("o6_pushWord");
	return word((unsigned)value & 0xFFFF);
}

HE100Script &HE100Script::pushList(std::initializer_list<int> items) {
	// {5, 300} becomes a byte push of 5, a word push of 300 and a byte push of the count 2; an
	// empty list pushes just 0.
	for (int v : items)
		push(v);
	return push((int)items.size());
}

HE100Script &HE100Script::pushVar(unsigned var) {
	ins("o6_pushWordVar");
	return word(var);
}

HE100Script &HE100Script::setVar(unsigned var) {
	ins("o6_writeWordVar");
	return word(var);
}

HE100Script &HE100Script::pushString(const std::string &s) {
	ins("o72_getScriptString");
	text(s);
	return push(-1);
}

HE100Script &HE100Script::jump(const std::string &handler, const std::string &target) {
	ins(handler);
	jumpTo(target);
	return *this;
}

} // End of namespace ScummTestData
