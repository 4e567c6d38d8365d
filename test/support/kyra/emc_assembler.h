// An assembler for Kyrandia EMC scripts: operations and eval operators by name, labels,
// functions and texts, written out as a FORM file with TEXT, ORDR and DATA chunks.
#ifndef TEST_SUPPORT_KYRA_EMC_ASSEMBLER_H
#define TEST_SUPPORT_KYRA_EMC_ASSEMBLER_H

#include "support/kyra/kyra_builder.h"

#include <map>
#include <string>
#include <vector>

namespace KyraTest {

class EmcAssembler {
public:
	// An operation by name ("jmpTo", "setRetValue", "pushRetOrPos", "push", "pushVar",
	// "pushBPNeg", "pushBPAdd", "popRetOrPos", "popVar", "popBPNeg", "popBPAdd", "addSP",
	// "subSP", "execOpcode", "ifNotJmp", "negate", "eval", "setRetAndJmp") with its
	// parameter, in one word when it fits 8 bits and with a following word otherwise.
	EmcAssembler &op(const std::string &name, int param = 0);
	// An eval by operator name: "and", "or", "eq", "ne", "lt", "le", "gt", "ge", "add",
	// "sub", "mul", "div", "shr", "shl", "band", "bor", "mod", "xor".
	EmcAssembler &eval(const std::string &op);
	// A raw word.
	EmcAssembler &word(uint16_t w);
	EmcAssembler &label(const std::string &name);
	EmcAssembler &jmp(const std::string &label);
	EmcAssembler &ifNotJmp(const std::string &label);
	// Calls a function of the script at a label: push the return, jump there.
	EmcAssembler &call(const std::string &label);
	// Calls script function (engine slot) n.
	EmcAssembler &function(int slot) { return op("execOpcode", slot); }
	// Calls a script function by name ("cmd_enterNewScene"); the names the tests use.
	EmcAssembler &function(const std::string &name);
	// The slot of a script function, -1 for a name the assembler does not know.
	static int slotOf(const std::string &name);
	// Function number n of the script starts at the label.
	EmcAssembler &entry(int n, const std::string &label);
	// Adds a text; its index.
	int text(const std::string &s);

	// The word position of the next instruction.
	size_t here() const { return _words.size(); }
	Bytes build(bool withText = true) const;

private:
	struct Fixup {
		size_t at;
		std::string label;
		bool jump; // 0x8000 | target, else the parameter word of a two-word op
	};
	std::vector<uint16_t> _words;
	std::vector<Fixup> _fixups;
	std::map<std::string, size_t> _labels;
	std::map<int, std::string> _entries;
	std::vector<std::string> _texts;
};

} // End of namespace KyraTest

#endif
