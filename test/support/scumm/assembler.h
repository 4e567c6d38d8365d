// SCUMM test data: a script assembler that writes opcodes, operands and jumps.
#ifndef TEST_SUPPORT_SCUMM_ASSEMBLER_H
#define TEST_SUPPORT_SCUMM_ASSEMBLER_H

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace ScummTestData {

// Builds script code byte by byte. Jumps name labels; their 16-bit offsets, counted from
// the byte after the offset, are filled in by code(). The interpreter's tests add their
// opcodes as named helpers on top of op() and the operand writers.
class ScriptAssembler {
public:
	ScriptAssembler &op(unsigned opcode);
	ScriptAssembler &byte(unsigned value);
	ScriptAssembler &word(unsigned value);   // 16 bits little-endian
	ScriptAssembler &dword(uint32_t value);  // 32 bits little-endian
	// A variable reference of the 16-bit form.
	ScriptAssembler &var(unsigned number) { return word(number); }
	// A NUL-terminated text.
	ScriptAssembler &text(const std::string &s);
	ScriptAssembler &raw(const std::string &bytes);

	// A 16-bit relative jump offset to the label.
	ScriptAssembler &jumpTo(const std::string &label);
	// The 32-bit form of version 8, counted from the byte after its 4 bytes.
	ScriptAssembler &jumpTo32(const std::string &label);
	ScriptAssembler &label(const std::string &name);

	size_t size() const { return _code.size(); }
	// The code with every jump resolved; an unknown label is an assertion failure.
	std::string code() const;

private:
	std::string _code;
	std::map<std::string, size_t> _labels;
	std::vector<std::pair<size_t, std::string>> _jumps;
	std::vector<std::pair<size_t, std::string>> _jumps32;
};

// The byte code of versions 1 and 2 and of the C64 edition of Maniac Mansion. Version 1 and
// 2 operands: variable numbers and results one byte, literal words 16 bits; on the C64 every
// operand is one byte. Jump offsets are 16 bits in both.
enum class OldDialect { kV2, kC64 };

// One operand of an old-version instruction, in the order the opcode reads it.
struct OldOperand {
	enum Kind {
		kVarOrByte,  // a variable (mask bit) or a byte
		kVarOrWord,  // a variable (mask bit) or a word (one byte on the C64)
		kVariable,   // a variable number, no mask bit
		kResult,     // the result variable
		kByte,       // a plain byte
		kWord,       // a plain word (one byte on the C64)
		kJump,       // a 16-bit offset to a label
		kText,       // bytes and the closing 0
		kActiveObject // C64: the object under the pointer; no byte, bit 0x40 in the opcode
	} kind;
	bool isVar = false;
	int value = 0;
	std::string label;
};
inline OldOperand vb(int literal) { return OldOperand{OldOperand::kVarOrByte, false, literal, ""}; }
inline OldOperand vbVar(int number) { return OldOperand{OldOperand::kVarOrByte, true, number, ""}; }
inline OldOperand vw(int literal) { return OldOperand{OldOperand::kVarOrWord, false, literal, ""}; }
inline OldOperand vwVar(int number) { return OldOperand{OldOperand::kVarOrWord, true, number, ""}; }
inline OldOperand oldVar(int number) { return OldOperand{OldOperand::kVariable, false, number, ""}; }
inline OldOperand oldResult(int number) { return OldOperand{OldOperand::kResult, false, number, ""}; }
inline OldOperand oldByte(int b) { return OldOperand{OldOperand::kByte, false, b, ""}; }
inline OldOperand oldWord(int w) { return OldOperand{OldOperand::kWord, false, w, ""}; }
inline OldOperand oldJump(const std::string &label) { return OldOperand{OldOperand::kJump, false, 0, label}; }
inline OldOperand oldText(const std::string &s) { return OldOperand{OldOperand::kText, false, 0, s}; }
inline OldOperand activeObject() { return OldOperand{OldOperand::kActiveObject, false, 0, ""}; }

// The lowest opcode byte of a handler ("o2_add", "o_print_c64") in the dialect's table;
// an unknown name is an assertion failure.
unsigned oldOpcode(OldDialect dialect, const std::string &handler);

class OldScript : public ScriptAssembler {
public:
	explicit OldScript(OldDialect dialect = OldDialect::kV2) : _dialect(dialect) {}
	// The handler's opcode with a mask bit (0x80, 0x40, 0x20 in turn) for each var-or-byte
	// or var-or-word operand given as a variable, then the operands.
	OldScript &ins(const std::string &handler, std::initializer_list<OldOperand> operands);
	// As ins, from an explicit opcode byte to which the bits are added.
	OldScript &insOp(unsigned opcode, std::initializer_list<OldOperand> operands);
	OldScript &label(const std::string &name) {
		ScriptAssembler::label(name);
		return *this;
	}
	// The 24-bit delay of o2_delay, low byte first.
	OldScript &delay24(uint32_t value) {
		byte(value).byte(value >> 8).byte(value >> 16);
		return *this;
	}

private:
	OldDialect _dialect;
};

// An old-bundle object code block of versions 1 and 2: a 16-bit size, the object number at
// byte 4, the class bits at byte 6 (the C64: a one-byte number, no class byte, the fields
// after it one byte earlier), the preposition in bits 5-7 of byte 12, the name's
// offset at byte 14, the verb table of {verb, offset} pairs from byte 15 (14 on the C64,
// which has no name offset) ended by 0, the name, then the code of each verb (offsets from
// the block start, at most 255).
struct OldObjectCode {
	int number = 0;
	uint8_t classes = 0;
	uint8_t preposition = 0;
	int x = 0, y = 0, width = 1, height = 1; // in 8-pixel cells
	int walkX = 0, walkY = 0;                // in 8-pixel cells
	std::string name = "thing";
	std::vector<std::pair<int, std::string>> verbs;
};
std::string oldObjectCode(const OldObjectCode &o, bool c64 = false);

} // End of namespace ScummTestData

#endif
