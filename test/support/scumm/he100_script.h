// SCUMM test data: scripts of the HE 10.0 games, whose opcode table renumbered the handlers.
#ifndef TEST_SUPPORT_SCUMM_HE100_SCRIPT_H
#define TEST_SUPPORT_SCUMM_HE100_SCRIPT_H

#include "support/scumm/assembler.h"

#include <initializer_list>
#include <string>

namespace ScummTestData {

// The HE 10.0 byte of a handler ("o100_actorOps", "o6_pushByte"); a handler that table does
// not hold is an assertion failure.
unsigned he100Opcode(const std::string &name);

// Values go on the stack before the opcode that takes them, as in version 6; strings go on
// the string stack.
class HE100Script : public ScriptAssembler {
public:
	// The handler's opcode; with sub, the sub-operation byte after it.
	HE100Script &ins(const std::string &handler);
	HE100Script &ins(const std::string &handler, unsigned sub);
	// o6_pushByte for 0..255, else o6_pushWord (16 bits, sign-extended by the engine).
	HE100Script &push(int value);
	HE100Script &pushList(std::initializer_list<int> items);
	HE100Script &pushVar(unsigned var);
	// o6_writeWordVar: the top of the stack into the variable.
	HE100Script &setVar(unsigned var);
	// The text on the string stack, then -1, the value that names it.
	HE100Script &pushString(const std::string &s);
	HE100Script &text(const std::string &s) {
		ScriptAssembler::text(s);
		return *this;
	}
	HE100Script &byte(unsigned v) {
		ScriptAssembler::byte(v);
		return *this;
	}
	HE100Script &word(unsigned v) {
		ScriptAssembler::word(v);
		return *this;
	}
	HE100Script &label(const std::string &name) {
		ScriptAssembler::label(name);
		return *this;
	}
	// A 16-bit offset to the label, counted from the byte after it.
	HE100Script &offsetTo(const std::string &label) {
		ScriptAssembler::jumpTo(label);
		return *this;
	}
	// A jump opcode (o6_jump, o6_if, o6_ifNot) to the label.
	HE100Script &jump(const std::string &handler, const std::string &target);
};

} // End of namespace ScummTestData

#endif
