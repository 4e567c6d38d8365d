// SCUMM test data: an assembler for the inline-operand scripts of versions 3 to 5, and the
// blocks that hold such code (global and local scripts, entry and exit code, object code).
#ifndef TEST_SUPPORT_SCUMM_SCRIPT_V5_H
#define TEST_SUPPORT_SCUMM_SCRIPT_V5_H

#include "support/scumm/assembler.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ScummTestData {

// A byte or word operand: a literal, or a variable whose value the opcode reads (which sets
// the operand's parameter bit in the opcode byte).
struct Value {
	bool isVar;
	int value;
};
inline Value lit(int v) { return Value{false, v}; }
inline Value var(unsigned number) { return Value{true, (int)number}; }

// Variable numbers in the scripts' encoding.
inline unsigned globalVar(unsigned n) { return n; }
inline unsigned localVar(unsigned n) { return 0x4000 | n; }
inline unsigned bitVar(unsigned n) { return 0x8000 | n; }
// The indexed form: number + index, the index a literal or (isVar) a variable's value.
struct Indexed {
	unsigned number;
	unsigned index;
	bool indexIsVar;
};

// One operand of an instruction, in the order the opcode reads them.
struct Operand {
	enum Kind { kByte, kWord, kVarRead, kResult, kJump, kList, kRawByte, kRawWord, kText } kind;
	Value value;
	std::string label;
	std::vector<Value> list;
	bool indexed = false;
	Indexed index = {};
};

Operand byteOp(Value v);
Operand wordOp(Value v);
Operand varRead(unsigned number);             // always a variable number, no parameter bit
Operand varRead(const Indexed &number);
Operand result(unsigned number);
Operand result(const Indexed &number);
Operand jump(const std::string &label);
Operand list(std::initializer_list<Value> values);
Operand list(const std::vector<Value> &values);
Operand rawByte(unsigned b);
Operand rawWord(unsigned w);
Operand text(const std::string &s);           // NUL added

// The opcode byte of a handler of the version 3-5 table by its name ("o5_move"), without
// parameter bits; an unknown name is an assertion failure.
unsigned v5Opcode(const std::string &name);

class V5Script : public ScriptAssembler {
public:
	// The handler's opcode with a parameter bit (0x80, 0x40, 0x20 in turn) for each byte or
	// word operand given as a variable, then the operands.
	V5Script &ins(const std::string &handler, std::initializer_list<Operand> operands);
	// As ins, from an explicit opcode byte to which the bits are added.
	V5Script &insOp(unsigned opcode, std::initializer_list<Operand> operands);

	// o5_expression: the result variable, then the steps, then 0xFF.
	V5Script &expression(unsigned resultVar, const std::vector<std::pair<int, Value>> &steps);
	// The nested-opcode step of an expression: 0x06, then the code of one whole opcode.
	static std::pair<int, Value> nested() { return std::make_pair(6, lit(0)); }

	V5Script &label(const std::string &name) {
		ScriptAssembler::label(name);
		return *this;
	}
	V5Script &raw(const std::string &bytes) {
		ScriptAssembler::raw(bytes);
		return *this;
	}

private:
	void operand(const Operand &o);
	void varNumber(const Operand &o);
};

// A text with an escape code and its 16-bit argument, as the text opcodes hold them.
std::string escape(unsigned code, unsigned argument);
std::string escape(unsigned code);

// Blocks of version 5 (big headers).
std::string localScriptV5(int number, const std::string &code);  // LSCR
std::string entryCode(const std::string &code);                  // ENCD
std::string exitCode(const std::string &code);                   // EXCD
// OBCD with CDHD (object number), a VERB block of {verb, offset} entries ended by 0 and the
// code of each verb after it, and an OBNA name. Offsets count from the OBCD block start.
std::string objectCodeV5(int object, const std::vector<std::pair<int, std::string>> &verbs,
                         const std::string &name = "thing");
// The small-header form of versions 3 and 4: a verb table at byte 19 (17 in old bundles)
// whose offsets count from the block start.
std::string objectCodeSmall(int object, const std::vector<std::pair<int, std::string>> &verbs,
                            bool oldBundle = false);

} // End of namespace ScummTestData

#endif
