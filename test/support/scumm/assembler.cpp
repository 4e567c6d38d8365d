// SCUMM test data: a script assembler that writes opcodes, operands and jumps.
#include "support/scumm/assembler.h"

#include <cassert>

namespace ScummTestData {

ScriptAssembler &ScriptAssembler::op(unsigned opcode) {
	return byte(opcode);
}

ScriptAssembler &ScriptAssembler::byte(unsigned value) {
	_code += (char)(value & 0xFF);
	return *this;
}

ScriptAssembler &ScriptAssembler::word(unsigned value) {
	return byte(value).byte(value >> 8);
}

ScriptAssembler &ScriptAssembler::dword(uint32_t value) {
	return word(value & 0xFFFF).word(value >> 16);
}

ScriptAssembler &ScriptAssembler::text(const std::string &s) {
	_code += s;
	return byte(0);
}

ScriptAssembler &ScriptAssembler::raw(const std::string &bytes) {
	_code += bytes;
	return *this;
}

ScriptAssembler &ScriptAssembler::jumpTo(const std::string &label) {
	_jumps.push_back(std::make_pair(_code.size(), label));
	return word(0);
}

ScriptAssembler &ScriptAssembler::jumpTo32(const std::string &label) {
	_jumps32.push_back(std::make_pair(_code.size(), label));
	return dword(0);
}

ScriptAssembler &ScriptAssembler::label(const std::string &name) {
	_labels[name] = _code.size();
	return *this;
}

std::string ScriptAssembler::code() const {
	std::string out = _code;
	for (const auto &j : _jumps) {
		auto target = _labels.find(j.second);
		assert(target != _labels.end());
		int offset = (int)target->second - (int)(j.first + 2);
		out[j.first] = (char)(offset & 0xFF);
		out[j.first + 1] = (char)((offset >> 8) & 0xFF);
	}
	for (const auto &j : _jumps32) {
		auto target = _labels.find(j.second);
		assert(target != _labels.end());
		const uint32_t offset = (uint32_t)((int)target->second - (int)(j.first + 4));
		for (int i = 0; i < 4; i++)
			out[j.first + i] = (char)((offset >> (8 * i)) & 0xFF);
	}
	return out;
}

} // End of namespace ScummTestData
