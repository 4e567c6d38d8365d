// SCUMM test data: scripts for the HE 9.0 and HE 10.0 opcode tables (HE 10.0 renumbered the
// opcodes and most sub-operations), with 32-bit pushes and texts on the string stack.
#ifndef TEST_SUPPORT_SCUMM_HE_WIZ_SCRIPT_H
#define TEST_SUPPORT_SCUMM_HE_WIZ_SCRIPT_H

#include "support/scumm/assembler.h"

#include <initializer_list>
#include <string>

namespace ScummTestData {

// The opcodes these scripts use, by the handler they reach.
enum class HE90Op {
	kPushWord,
	kPushDWord,
	kGetScriptString,
	kWriteWordVar,
	kBreakHere,
	kStopObjectCode,
	kWizImageOps,
	kGetWizData,
	kFloodFill,
	kPaletteOps,
	kGetPaletteData,
	kVideoOps,
	kGetVideoData,
	kFontUnk
};

// The opcode byte of the handler in the HE 9.0 table (he100 false) or the HE 10.0 one.
unsigned he90OpcodeByte(HE90Op op, bool he100);

class HE90Script {
public:
	explicit HE90Script(bool he100) : _he100(he100) {}
	// Each value pushed as a constant: 16 bits (sign-extended) where it fits, else 32.
	HE90Script &push(std::initializer_list<int> values);
	// A text on the string stack and the -1 that names it as an operand.
	HE90Script &text(const std::string &s);
	// The opcode, and its sub-operation byte when not negative.
	HE90Script &op(HE90Op op, int sub = -1);
	// Pops the top value into the global variable.
	HE90Script &setVar(unsigned var);
	HE90Script &stop() { return op(HE90Op::kStopObjectCode); }
	std::string code() const { return _asm.code(); }

private:
	bool _he100;
	ScriptAssembler _asm;
};

} // End of namespace ScummTestData

#endif
