// SCUMM test data: a script assembler that writes opcodes, operands and jumps.
#ifndef TEST_SUPPORT_SCUMM_ASSEMBLER_H
#define TEST_SUPPORT_SCUMM_ASSEMBLER_H

#include <cstdint>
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

} // End of namespace ScummTestData

#endif
