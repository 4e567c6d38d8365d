// SCUMM test data for HE 7.2 and later scripts: the opcode bytes of the HE 7.2 table and an
// assembler that pushes 32-bit values and hands texts over on the string stack.
#ifndef TEST_SUPPORT_SCUMM_HE72_SCRIPT_H
#define TEST_SUPPORT_SCUMM_HE72_SCRIPT_H

#include "support/scumm/assembler.h"

#include <initializer_list>
#include <string>

namespace ScummTestData {

// The first byte of a handler in the HE 7.2 table ("o72_pushDWord", "o6_add"); an unknown
// name, or o6_invalid, is an assertion failure.
unsigned he72Opcode(const std::string &name);

class HE72Script : public ScriptAssembler {
public:
	// The handler's opcode; with sub, the byte after it (a sub-operation or a flag byte).
	HE72Script &ins(const std::string &handler);
	HE72Script &ins(const std::string &handler, unsigned sub);
	// The shortest push that holds the value: byte, signed word or double word.
	HE72Script &push(int value);
	HE72Script &pushDWord(int value);
	// A counted list: the items, then their count.
	HE72Script &pushList(std::initializer_list<int> items);
	// A text onto the string stack and the -1 that tells a handler to pop it from there.
	HE72Script &pushString(const std::string &s);
	HE72Script &pushVar(unsigned var);
	HE72Script &setVar(unsigned var);
	HE72Script &jump(const std::string &handler, const std::string &label);
	HE72Script &text(const std::string &s) {
		ScriptAssembler::text(s);
		return *this;
	}
	HE72Script &byte(unsigned v) {
		ScriptAssembler::byte(v);
		return *this;
	}
	HE72Script &word(unsigned v) {
		ScriptAssembler::word(v);
		return *this;
	}
	HE72Script &label(const std::string &name) {
		ScriptAssembler::label(name);
		return *this;
	}
};

} // End of namespace ScummTestData

#endif
