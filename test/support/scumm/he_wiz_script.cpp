/*
 * Writes scripts for the Wiz image, palette, video and flood fill opcodes, in the HE 9.0 or HE
 * 10.0 numbering chosen by _he100. Each opcode passes through he90OpcodeByte, so a new HE90Op
 * needs a row there.
 */
#include "support/scumm/he_wiz_script.h"

#include <cassert>

namespace ScummTestData {

unsigned he90OpcodeByte(HE90Op op, bool he100) {
	struct Row {
		HE90Op op;
		unsigned he90, he100;
	};
	static const Row kRows[] = {
	    {HE90Op::kPushWord, 0x01, 0x5F},       {HE90Op::kPushDWord, 0x02, 0x5D},
	    {HE90Op::kGetScriptString, 0x04, 0x5E},
	    {HE90Op::kWriteWordVar, 0x43, 0x84},   {HE90Op::kBreakHere, 0x6C, 0x07},
	    {HE90Op::kStopObjectCode, 0x65, 0x66}, {HE90Op::kWizImageOps, 0x1C, 0x37},
	    {HE90Op::kGetWizData, 0x29, 0xBA},     {HE90Op::kFloodFill, 0x2F, 0x2E},
	    {HE90Op::kPaletteOps, 0x9E, 0x50},     {HE90Op::kGetPaletteData, 0x94, 0xC8},
	    {HE90Op::kVideoOps, 0x2D, 0x8C},       {HE90Op::kGetVideoData, 0x2E, 0xEC},
	    {HE90Op::kFontUnk, 0xA5, 0xB3}};
	for (const Row &r : kRows)
		if (r.op == op)
			return he100 ? r.he100 : r.he90;
	assert(!"opcode without a row");
	return 0;
}

// There is no byte form here: 5 takes a word operand, 40000 a double word. The last value listed
// ends on top of the stack.
HE90Script &HE90Script::push(std::initializer_list<int> values) {
	for (int v : values) {
		if (v >= -32768 && v <= 32767) {
			_asm.byte(he90OpcodeByte(HE90Op::kPushWord, _he100));
			_asm.word((uint16_t)v);
		} else {
			_asm.byte(he90OpcodeByte(HE90Op::kPushDWord, _he100));
			_asm.dword((uint32_t)v);
		}
	}
	return *this;
}

// The characters go into the code after the opcode, and -1 is pushed behind them.
HE90Script &HE90Script::text(const std::string &s) {
	_asm.byte(he90OpcodeByte(HE90Op::kGetScriptString, _he100));
	_asm.text(s);
	return push({-1});
}

// A negative sub means no byte follows the opcode; 0 is written.
HE90Script &HE90Script::op(HE90Op op, int sub) {
	_asm.byte(he90OpcodeByte(op, _he100));
	if (sub >= 0)
		_asm.byte((unsigned)sub);
	return *this;
}

HE90Script &HE90Script::setVar(unsigned var) {
	_asm.byte(he90OpcodeByte(HE90Op::kWriteWordVar, _he100));
	_asm.word(var);
	return *this;
}

} // End of namespace ScummTestData
