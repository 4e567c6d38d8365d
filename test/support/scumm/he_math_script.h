// SCUMM test data: scripts of the HE 9.0 and HE 10.0 opcode tables for the stack, variable,
// array, math and geometry opcodes, each table with its own numbering.
#ifndef TEST_SUPPORT_SCUMM_HE_MATH_SCRIPT_H
#define TEST_SUPPORT_SCUMM_HE_MATH_SCRIPT_H

#include "support/scumm/assembler.h"

#include <initializer_list>
#include <string>

namespace ScummTestData {

enum class HETable { kHE90, kHE100 };

// The opcode byte of a handler ("o90_sin", "o6_pushByte") in the table; a name the table
// does not hold here is an assertion failure.
unsigned heTableOpcode(HETable table, const std::string &name);

// Values go on the stack before the opcode that takes them.
class HETableScript : public ScriptAssembler {
public:
	explicit HETableScript(HETable table) : _table(table) {}

	HETableScript &ins(const std::string &handler);
	// With the sub-operation byte after the opcode.
	HETableScript &ins(const std::string &handler, unsigned sub);
	// The shortest push that holds the value: a byte, a signed word or a double word.
	HETableScript &push(int value);
	HETableScript &pushes(std::initializer_list<int> values);
	// A counted list: the items, then their count.
	HETableScript &pushList(std::initializer_list<int> items);
	HETableScript &pushVar(unsigned var);
	// The top of the stack into the variable.
	HETableScript &setVar(unsigned var);
	HETableScript &word(unsigned v) {
		ScriptAssembler::word(v);
		return *this;
	}
	HETableScript &byte(unsigned v) {
		ScriptAssembler::byte(v);
		return *this;
	}
	HETableScript &stop() { return ins("o6_stopObjectCode"); }

private:
	HETable _table;
};

} // End of namespace ScummTestData

#endif
