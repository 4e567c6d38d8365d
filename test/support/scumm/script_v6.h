// SCUMM test data: an assembler for the stack-machine scripts of versions 6 and 7, and the
// index's array records.
#ifndef TEST_SUPPORT_SCUMM_SCRIPT_V6_H
#define TEST_SUPPORT_SCUMM_SCRIPT_V6_H

#include "support/scumm/assembler.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace ScummTestData {

// The opcode byte of a handler of the version 6 and 7 table by its name ("o6_add"); an
// unknown name, or o6_invalid, is an assertion failure.
unsigned v6Opcode(const std::string &name);

// Values go on the stack before the opcode that takes them; the code holds only constants:
// variable and array numbers, jump offsets, sub-operation bytes and inline strings.
class V6Script : public ScriptAssembler {
public:
	// The handler's opcode; with sub, the sub-operation byte after it.
	V6Script &ins(const std::string &handler);
	V6Script &ins(const std::string &handler, unsigned sub);
	// o6_pushByte for 0..255, else o6_pushWord.
	V6Script &push(int value);
	V6Script &pushWord(int value);
	// o6_pushWordVar: the variable's value.
	V6Script &pushVar(unsigned var);
	// A counted list: the items, then their count.
	V6Script &pushList(std::initializer_list<int> items);
	V6Script &pushList(const std::vector<int> &items);
	// o6_writeWordVar: the top of the stack into the variable.
	V6Script &setVar(unsigned var);
	// A jump opcode (o6_jump, o6_if, o6_ifNot) to the label.
	V6Script &jump(const std::string &handler, const std::string &label);

	V6Script &byte(unsigned v) {
		ScriptAssembler::byte(v);
		return *this;
	}
	V6Script &word(unsigned v) {
		ScriptAssembler::word(v);
		return *this;
	}
	V6Script &text(const std::string &s) {
		ScriptAssembler::text(s);
		return *this;
	}
	V6Script &raw(const std::string &s) {
		ScriptAssembler::raw(s);
		return *this;
	}
	V6Script &label(const std::string &name) {
		ScriptAssembler::label(name);
		return *this;
	}
};

// Variable numbers in the word encoding.
inline unsigned v6Local(unsigned n) { return 0x4000 | n; }
inline unsigned v6Bit(unsigned n) { return 0x8000 | n; }

// The AARY payload of versions 6 and 7: {variable, a, b, c} records of 16 bits each, then
// a record number of 0.
std::string arrayRecordsV6(const std::vector<std::array<int, 4>> &records);

} // End of namespace ScummTestData

#endif
