// SCUMM test data for the HE 8.0 games: the opcode bytes of the HE 8.0 table and a script
// assembler over them.
#ifndef TEST_SUPPORT_SCUMM_HE80_SCRIPT_H
#define TEST_SUPPORT_SCUMM_HE80_SCRIPT_H

#include "support/scumm/script_v6.h"

#include <cstdint>
#include <string>

namespace ScummTestData {

// The byte of a handler in the HE 8.0 table ("o80_drawLine", "o6_add"); a name the table does
// not hold, o6_invalid included, is an assertion failure.
unsigned he80Opcode(const std::string &name);

// An HE 8.0 script: values pushed before the opcode that takes them, constants in the code.
class HE80Script : public V6Script {
public:
	HE80Script &ins(const std::string &handler) {
		op(he80Opcode(handler));
		return *this;
	}
	HE80Script &ins(const std::string &handler, unsigned sub) {
		op(he80Opcode(handler));
		byte(sub);
		return *this;
	}
	// o6_pushByte, o6_pushWord or o72_pushDWord, whichever holds the value.
	HE80Script &push(int value);
	HE80Script &word(unsigned v) {
		V6Script::word(v);
		return *this;
	}
	HE80Script &pushVar(unsigned var) {
		V6Script::pushVar(var);
		return *this;
	}
	HE80Script &setVar(unsigned var) {
		V6Script::setVar(var);
		return *this;
	}
	// o72_getScriptString with the text, and the -1 that names the string stack's top.
	HE80Script &pushText(const std::string &s) {
		ins("o72_getScriptString");
		text(s);
		return push(-1);
	}
	HE80Script &label(const std::string &name) {
		V6Script::label(name);
		return *this;
	}
	HE80Script &jump(const std::string &handler, const std::string &target) {
		ins(handler);
		jumpTo(target);
		return *this;
	}
};

} // End of namespace ScummTestData

#endif
