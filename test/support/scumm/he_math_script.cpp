// SCUMM test data: the HE 9.0 and HE 10.0 opcode rows of the handlers the scripts use.
#include "support/scumm/he_math_script.h"

#include <cassert>
#include <map>

namespace ScummTestData {

// Each row pairs a handler's HE 9.0 byte with its HE 10.0 byte, so "o6_add" gives 0x14 or 0x01. A
// handler that a script newly needs must get a row here first, as an unlisted name fails the
// assertion.
unsigned heTableOpcode(HETable table, const std::string &name) {
	struct Row {
		unsigned he90, he100;
	};
	static const std::map<std::string, Row> rows = {
		{"o6_pushByte", {0x00, 0x5C}},
		{"o6_pushWord", {0x01, 0x5F}},
		{"o72_pushDWord", {0x02, 0x5D}},
		{"o6_pushWordVar", {0x03, 0x60}},
		{"o6_writeWordVar", {0x43, 0x84}},
		{"o6_stopObjectCode", {0x65, 0x2B}},
		{"o6_breakHere", {0x6C, 0x07}},
		{"o6_add", {0x14, 0x01}},
		{"o72_getScriptString", {0x04, 0x5E}},
		{"o72_arrayOps", {0xA4, ~0u}},
		{"o72_dimArray", {0xBC, ~0u}},
		{"o72_dim2dimArray", {0xC0, ~0u}},
		{"o72_redimArray", {0xEA, ~0u}},
		{"o90_sin", {0x1F, 0xD7}},
		{"o90_cos", {0x20, 0xA7}},
		{"o90_sqrt", {0x21, 0xDC}},
		{"o90_atan2", {0x22, 0xA0}},
		{"o90_getSegmentAngle", {0x23, 0xA1}},
		{"o90_getDistanceBetweenPoints", {0x24, 0xA3}},
		{"o90_getPolygonOverlap", {0x35, 0xC6}},
		{"o90_dim2dim2Array", {0x37, ~0u}},
		{"o90_redim2dimArray", {0x38, ~0u}},
		{"o90_getLinesIntersectionPoint", {0x39, 0xB2}},
		{"o90_sortArray", {0x3A, 0x03}},
		{"o100_arrayOps", {~0u, 0x04}},
		{"o100_dim2dimArray", {~0u, 0x1E}},
		{"o100_dimArray", {~0u, 0x1F}},
		{"o100_dim2dim2Array", {~0u, 0x47}},
		{"o100_redim2dimArray", {~0u, 0x49}},
		{"o100_redimArray", {~0u, 0x64}},
	};
	auto it = rows.find(name);
	assert(it != rows.end());
	const unsigned b = table == HETable::kHE90 ? it->second.he90 : it->second.he100;
	// A byte of ~0u marks a handler that has no row in that table. Asking for "o100_dimArray" in
	// the HE 9.0 table finds the name but stops here.
	assert(b <= 0xFF);
	return b;
}

HETableScript &HETableScript::ins(const std::string &handler) {
	op(heTableOpcode(_table, handler));
	return *this;
}

HETableScript &HETableScript::ins(const std::string &handler, unsigned sub) {
	op(heTableOpcode(_table, handler));
	ScriptAssembler::byte(sub);
	return *this;
}

// The limits decide the operand's size: 255 still fits the byte form, 256 and -1 take a word, and
// 32768 needs a double word.
HETableScript &HETableScript::push(int value) {
	if (value >= 0 && value <= 255) {
		ins("o6_pushByte");
		ScriptAssembler::byte((unsigned)value);
	} else if (value >= -32768 && value <= 32767) {
		ins("o6_pushWord");
		ScriptAssembler::word((unsigned)value & 0xFFFF);
	} else {
		ins("o72_pushDWord");
		dword((uint32_t)value);
	}
	return *this;
}

HETableScript &HETableScript::pushes(std::initializer_list<int> values) {
	for (int v : values)
		push(v);
	return *this;
}

// The count follows the items, so it is on top of the stack; an empty list pushes just 0.
HETableScript &HETableScript::pushList(std::initializer_list<int> items) {
	pushes(items);
	return push((int)items.size());
}

HETableScript &HETableScript::pushVar(unsigned var) {
	ins("o6_pushWordVar");
	ScriptAssembler::word(var);
	return *this;
}

// Takes what an earlier push left on the stack, so it comes after the value's code.
HETableScript &HETableScript::setVar(unsigned var) {
	ins("o6_writeWordVar");
	ScriptAssembler::word(var);
	return *this;
}

} // End of namespace ScummTestData
