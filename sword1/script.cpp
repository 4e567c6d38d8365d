// Broken Sword 1: the script interpreter, a stack machine over the words of a script module.
#include "common/debug.h"
#include "common/endian.h"
#include "sword1/logic.h"
#include "sword1/resman.h"
#include "sword1/sword1.h"

#include <cstring>

namespace Sword1 {

namespace {

// The values are the operator words as they stand in the script modules, so they can't be
// renumbered. A word with no case in the interpreter's switch, such as 19 or 29, ends in an error.
enum ScriptOperator {
	IT_MCODE = 1,
	IT_PUSH = 2,
	IT_PUSHVARIABLE = 3,
	IT_NOTEQUAL = 4,
	IT_ISEQUAL = 5,
	IT_PLUS = 6,
	IT_TIMES = 7,
	IT_ANDAND = 8,
	IT_OROR = 9,
	IT_LESSTHAN = 10,
	IT_NOT = 11,
	IT_MINUS = 12,
	IT_AND = 13,
	IT_OR = 14,
	IT_GTE = 15,
	IT_LTE = 16,
	IT_DEVIDE = 17,
	IT_GT = 18,
	IT_SCRIPTEND = 20,
	IT_POPVAR = 21,
	IT_POPLONGOFFSET = 22,
	IT_PUSHLONGOFFSET = 23,
	IT_SKIPONFALSE = 24,
	IT_SKIP = 25,
	IT_SWITCH = 26,
	IT_SKIPONTRUE = 27,
	IT_PRINTF = 28,
	IT_RESTARTSCRIPT = 30,
	IT_POPWORDOFFSET = 31,
	IT_PUSHWORDOFFSET = 32
};

const int kStackSize = 11;
const int kMaxMcodeArgs = 6;
const int kScriptVersion = 13;

// The module's code words with every access bounded, and errors that name the script.
class ScriptCode {
public:
	// Positions count 32-bit words from the end of the module's header. A trailing part of a word
	// is not counted and so can't be read.
	ScriptCode(const byte *code, uint32 words, int id, int script) : _code(code), _words(words), _id(id), _script(script) {}

	// The sign is tested before the cast. A position that passes is below _words, which also keeps
	// 4 * pos in range.
	int32 at(int32 pos) const {
		if (pos < 0 || (uint32)pos >= _words)
			error("script %X of compact %d: position %d outside its module's %u words", (uint32)_script, _id, (int)pos,
			      _words);
		return (int32)READ_LE_UINT32(_code + 4 * pos);
	}
	int id() const { return _id; }
	int script() const { return _script; }

private:
	const byte *_code;
	uint32 _words;
	int _id, _script;
};

} // End of anonymous namespace

uint32 Logic::_operatorLimit = Logic::kMaxOperatorsPerRun;

// Runs until the script ends, giving 0, or until an mcode returns 0, giving the position after
// that call. Passing that position back as scriptNum resumes there. The stack is local, so values
// still on it at a pause are gone on resuming.
int Logic::interpretScript(Object *compact, int id, byte *scriptModule, int scriptBase, int scriptNum) {
	const uint32 moduleSize = ResMan::resSize(scriptModule);
	if (moduleSize < kHeaderSize || memcmp(scriptModule, "Script", 6) != 0)
		error("Invalid script module!");
	if (READ_LE_UINT16(scriptModule + kHeaderVersion) != kScriptVersion)
		error("Illegal script version!");
	if (scriptNum < 0)
		error("negative script number");
	if ((uint32)scriptNum >= READ_LE_UINT32(scriptModule + kHeaderDecompLength))
		error("Script number out of bounds");

	const ScriptCode code(scriptModule + kHeaderSize, (moduleSize - kHeaderSize) / 4, id, scriptBase);
	int32 pc = scriptNum;
	// Word 0 is the number of scripts and the words after it are their start positions. With 5
	// scripts, scriptNum 3 starts at the position held in word 4, while scriptNum 40 is itself the
	// position to resume at. Code after the table lies above the count, so the two can't be
	// confused.
	if (code.at(0) > scriptNum)
		pc = code.at(1 + scriptNum);
	// On a resume scriptNum no longer names the script, so the restart position has to come from
	// the low 16 bits of scriptBase.
	const int32 startOfScript = code.at(1 + (scriptBase & 0xFFFF));

	int32 stack[kStackSize];
	int sp = 0;
	int32 mcodeRet = 0;
	const bool debugOps = gDebugLevel >= 9;

	auto fail = [&](const char *what, int32 value, int32 at) PELLMAR_NORETURN {
		error("script %X of compact %d: %s %d at position %d", (uint32)scriptBase, id, what, (int)value, (int)at);
	};
	auto push = [&](int32 value, int32 at) {
		if (sp >= kStackSize)
			fail("stack overflow pushing", value, at);
		stack[sp++] = value;
	};
	// A jump's target: damaged code can hold an offset that leaves the positions' range.
	auto jump = [&](int32 from, int32 offset, int32 at) -> int32 {
		// The sum is made in 64 bits because a damaged offset could overflow 32 before the range
		// is tested.
		const int64 target = (int64)from + offset;
		if (target < 0 || target > INT32_MAX)
			fail("jump outside the code by", offset, at);
		return (int32)target;
	};
	auto pop = [&](int32 at) -> int32 {
		if (sp <= 0)
			fail("stack underflow, depth", sp, at);
		return stack[--sp];
	};
	auto variable = [&](int32 var, int32 at) -> int32 {
		// The second test sees the number already moved by the first: 396 stays, 397 becomes 398,
		// and 698 becomes 699 and then 700.
		if (SwordEngine::_systemVars.isDemo) {
			// The demo's scripts number the variables without two of them.
			if (var > 396)
				var++;
			if (var > 698)
				var++;
		}
		if (var < 0 || var >= kNumScriptVars)
			fail("variable", var, at);
		return var;
	};
	auto objectOffset = [&](int32 offset, int32 bytes, int32 at) -> int32 {
		// Subtracting the access size from the limit, rather than adding it to offset, keeps a
		// huge offset from overflowing past the test.
		if (offset < 0 || offset > (int32)kObjectBytes - bytes)
			fail("object offset", offset, at);
		return offset;
	};

	for (uint32 ops = 0;; ops++) {
		// The count covers one call only and stops a script that loops without ever reaching a
		// pausing mcode or its end.
		if (ops >= _operatorLimit)
			fail("no stop after operators:", (int32)_operatorLimit, pc);
		// pc moves on as operands are read, so errors report this saved position of the operator.
		const int32 opPos = pc;
		const int32 op = code.at(pc++);
		switch (op) {
		case IT_MCODE: {
			const int32 func = code.at(pc++);
			const int32 count = code.at(pc++);
			if (func < 0 || func >= kMcodeCount)
				fail("mcode", func, opPos);
			if (count > kMaxMcodeArgs || count < 0) {
				warning("mcode[%d]: too many arguments(%d)", (int)func, (int)count);
				// A zero result returns at once, so mcodeRet is 0 here only when no mcode has run
				// yet in this call. Otherwise the script goes on, with the arguments left on the
				// stack.
				if (!mcodeRet)
					return pc;
				break;
			}
			int32 args[kMaxMcodeArgs] = {0, 0, 0, 0, 0, 0};
			// The last argument was pushed last. After pushes of 7 and 9 with count 2, args[0] is
			// 7, args[1] is 9 and the rest stay 0.
			for (int i = count - 1; i >= 0; i--)
				args[i] = pop(opPos);
			if (debugOps)
				debug(9, "mcode: %s(%d, %d, %d, %d, %d, %d) [%d]", kMcodeNames[func], (int)args[0], (int)args[1],
				      (int)args[2], (int)args[3], (int)args[4], (int)args[5], (int)count);
			mcodeRet = (this->*kMcodeTable[func])(compact, id, args[0], args[1], args[2], args[3], args[4], args[5]);
			if (!mcodeRet)
				return pc;
			break;
		}
		case IT_PUSH: {
			const int32 value = code.at(pc++);
			if (debugOps)
				debug(9, "IT_PUSH: %d", (int)value);
			push(value, opPos);
			break;
		}
		case IT_PUSHVARIABLE: {
			const int32 var = variable(code.at(pc++), opPos);
			if (debugOps)
				debug(9, "IT_PUSHVARIABLE: ScriptVar[%d] => %d", (int)var, (int)_scriptVars[var]);
			push(_scriptVars[var], opPos);
			break;
		}
		case IT_NOTEQUAL:
		case IT_ISEQUAL:
		case IT_PLUS:
		case IT_TIMES:
		case IT_ANDAND:
		case IT_OROR:
		case IT_LESSTHAN:
		case IT_MINUS:
		case IT_AND:
		case IT_OR:
		case IT_GTE:
		case IT_LTE:
		case IT_DEVIDE:
		case IT_GT: {
			// The right operand is on top: pushing 10, then 3, then IT_MINUS gives 7.
			const int32 b = pop(opPos);
			const int32 a = pop(opPos);
			int32 r;
			const char *name;
			switch (op) {
			case IT_NOTEQUAL: r = a != b; name = "IT_NOTEQUAL"; break;
			case IT_ISEQUAL: r = a == b; name = "IT_ISEQUAL"; break;
			// Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined.
			case IT_PLUS: r = (int32)((uint32)a + (uint32)b); name = "IT_PLUS"; break;
			case IT_TIMES: r = (int32)((uint32)a * (uint32)b); name = "IT_TIMES"; break;
			case IT_ANDAND: r = a && b; name = "IT_ANDAND"; break;
			case IT_OROR: r = a || b; name = "IT_OROR"; break;
			case IT_LESSTHAN: r = a < b; name = "IT_LESSTHAN"; break;
			case IT_MINUS: r = (int32)((uint32)a - (uint32)b); name = "IT_MINUS"; break;
			case IT_AND: r = a & b; name = "IT_AND"; break;
			case IT_OR: r = a | b; name = "IT_OR"; break;
			case IT_GTE: r = a >= b; name = "IT_GTE"; break;
			case IT_LTE: r = a <= b; name = "IT_LTE"; break;
			case IT_DEVIDE:
				if (b == 0)
					fail("division by 0 of", a, opPos);
				// The lowest int32 divided by -1 doesn't fit and can trap, so it yields itself.
				r = (a == (int32)0x80000000 && b == -1) ? a : a / b;
				name = "IT_DEVIDE";
				break;
			default: r = a > b; name = "IT_GT"; break;
			}
			if (debugOps)
				debug(9, "%s: RESULT = %d", name, (int)r);
			// Two values were just popped, so there is room without push's check.
			stack[sp++] = r;
			break;
		}
		case IT_NOT: {
			if (sp <= 0)
				fail("stack underflow, depth", sp, opPos);
			stack[sp - 1] = stack[sp - 1] == 0;
			if (debugOps)
				debug(9, "IT_NOT: RESULT = %d", (int)stack[sp - 1]);
			break;
		}
		case IT_SCRIPTEND:
			if (debugOps)
				debug(9, "IT_SCRIPTEND");
			return 0;
		case IT_POPVAR: {
			const int32 var = variable(code.at(pc++), opPos);
			_scriptVars[var] = pop(opPos);
			if (debugOps)
				debug(9, "IT_POPVAR: ScriptVars[%d] = %d", (int)var, (int)_scriptVars[var]);
			break;
		}
		case IT_POPLONGOFFSET: {
			const int32 offset = objectOffset(code.at(pc++), 4, opPos);
			const int32 value = pop(opPos);
			WRITE_LE_UINT32(compact->raw + offset, (uint32)value);
			if (debugOps)
				debug(9, "IT_POPLONGOFFSET: Cpt[%d] = %d", (int)offset, (int)value);
			break;
		}
		case IT_PUSHLONGOFFSET: {
			const int32 offset = objectOffset(code.at(pc++), 4, opPos);
			const int32 value = (int32)READ_LE_UINT32(compact->raw + offset);
			if (debugOps)
				debug(9, "IT_PUSHLONGOFFSET: PUSH Cpt[%d] (==%d)", (int)offset, (int)value);
			push(value, opPos);
			break;
		}
		case IT_SKIPONFALSE: {
			const int32 cond = pop(opPos);
			if (debugOps)
				debug(9, "IT_SKIPONFALSE: %d (%s)", (int)code.at(pc), cond ? "IS TRUE (NOT SKIPPED)" : "IS FALSE (SKIPPED)");
			// The offset counts from its own word, not from the one after it: an offset of 4 at
			// position 50 leads to 54.
			pc = cond ? pc + 1 : jump(pc, code.at(pc), opPos);
			break;
		}
		case IT_SKIP:
			if (debugOps)
				debug(9, "IT_SKIP: %d", (int)code.at(pc));
			pc = jump(pc, code.at(pc), opPos);
			break;
		case IT_SWITCH: {
			const int32 cases = code.at(pc++);
			const int32 value = pop(opPos);
			if (debugOps)
				debug(9, "IT_SWITCH: [SORRY, NO DEBUG INFO]");
			if (cases < 0)
				fail("switch case count", cases, opPos);
			int32 target = -1;
			// Each case is a value word and an offset word, the offset counting from the value
			// word. With pairs at 20 and 22, a match on the second with offset 10 leads to 32. An
			// oversized count runs into the bounds check of code.at().
			for (int32 i = 0; i < cases; i++) {
				const int32 at = pc + 2 * i;
				if (code.at(at) == value) {
					target = jump(at, code.at(at + 1), opPos);
					break;
				}
			}
			// jump never gives a negative target, so -1 means no case matched. The default offset
			// follows the last pair and counts from its own word.
			if (target < 0 && cases >= 0) {
				const int32 at = pc + 2 * cases;
				target = jump(at, code.at(at), opPos);
			}
			pc = target;
			break;
		}
		case IT_SKIPONTRUE: {
			const int32 cond = pop(opPos);
			if (debugOps)
				debug(9, "IT_SKIPONTRUE: %d (%s)", (int)code.at(pc), cond ? "IS TRUE (SKIPPED)" : "IS FALSE (NOT SKIPPED)");
			pc = cond ? jump(pc, code.at(pc), opPos) : pc + 1;
			break;
		}
		case IT_PRINTF:
			if (sp <= 0)
				fail("stack underflow, depth", sp, opPos);
			// The value is only read, and stays on the stack.
			debug(0, "IT_PRINTF(%d)", (int)stack[sp - 1]);
			break;
		case IT_RESTARTSCRIPT:
			if (debugOps)
				debug(9, "IT_RESTARTSCRIPT");
			// Neither the stack nor the operator count is reset by a restart.
			pc = startOfScript;
			break;
		case IT_POPWORDOFFSET: {
			const int32 offset = objectOffset(code.at(pc++), 4, opPos);
			const int32 value = pop(opPos) & 0xFFFF;
			// All four bytes are written, so the upper two become 0: 0x12345 is stored as 0x2345.
			// That is why the offset is checked for 4 bytes.
			WRITE_LE_UINT32(compact->raw + offset, (uint32)value);
			if (debugOps)
				debug(9, "IT_POPWORDOFFSET: Cpt[%d] = %d", (int)offset, (int)value);
			break;
		}
		case IT_PUSHWORDOFFSET: {
			const int32 offset = objectOffset(code.at(pc++), 2, opPos);
			// The word is zero-extended, so 0xFFFF is pushed as 65535 and not as -1.
			const int32 value = READ_LE_UINT16(compact->raw + offset);
			if (debugOps)
				debug(9, "IT_PUSHWORDOFFSET: PUSH Cpt[%d] == %d", (int)offset, (int)value);
			push(value, opPos);
			break;
		}
		default:
			error("Invalid operator %d", (int)op);
		}
	}
}

} // End of namespace Sword1
