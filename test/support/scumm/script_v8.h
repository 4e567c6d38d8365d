// SCUMM test data: an assembler for the 32-bit stack-machine scripts of version 8, and the
// index's array records of that version.
#ifndef TEST_SUPPORT_SCUMM_SCRIPT_V8_H
#define TEST_SUPPORT_SCUMM_SCRIPT_V8_H

#include "support/scumm/assembler.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ScummTestData {

// The opcode byte of a handler of the version 8 table by its name; an unknown name, or
// o6_invalid, is an assertion failure.
unsigned v8Opcode(const std::string &name);

// Code words, variable numbers and jump offsets are 32 bits; there are no byte forms.
class V8Script : public ScriptAssembler {
public:
	V8Script &ins(const std::string &handler);
	V8Script &ins(const std::string &handler, unsigned sub);
	// o6_pushWord with a 32-bit value.
	V8Script &push(int32_t value);
	V8Script &pushVar(uint32_t var);
	V8Script &pushList(std::initializer_list<int32_t> items);
	V8Script &setVar(uint32_t var);
	V8Script &jump(const std::string &handler, const std::string &label);

	V8Script &byte(unsigned v) {
		ScriptAssembler::byte(v);
		return *this;
	}
	V8Script &dword(uint32_t v) {
		ScriptAssembler::dword(v);
		return *this;
	}
	V8Script &text(const std::string &s) {
		ScriptAssembler::text(s);
		return *this;
	}
	V8Script &label(const std::string &name) {
		ScriptAssembler::label(name);
		return *this;
	}
	V8Script &jumpTo(const std::string &name) {
		ScriptAssembler::jumpTo32(name);
		return *this;
	}
};

// Variable numbers of version 8.
inline uint32_t v8Local(uint32_t n) { return 0x40000000u | n; }
inline uint32_t v8Bit(uint32_t n) { return 0x80000000u | n; }

// The AARY payload of version 8: {variable, a, b} records of 32 bits each, then 0.
std::string arrayRecordsV8(const std::vector<std::array<int32_t, 3>> &records);

} // End of namespace ScummTestData

#endif
