// Broken Sword 2: the script interpreter. Scripts compute on a stack of ten 32-bit values,
// address their resource's local variables and the global ones, and call the engine
// through the script functions; a script stops for the cycle and resumes where it stopped.
#include "common/debug.h"
#include "common/endian.h"
#include "sword2/logic.h"
#include "sword2/memory.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/sword2.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace Sword2 {

namespace {

// The opcodes, one byte each, with the names their trace lines print.
#define SWORD2_OPCODES(X) \
	X(CP_END_SCRIPT, 0) \
	X(CP_PUSH_LOCAL_VAR32, 1) \
	X(CP_PUSH_GLOBAL_VAR32, 2) \
	X(CP_POP_LOCAL_VAR32, 3) \
	X(CP_CALL_MCODE, 4) \
	X(CP_PUSH_LOCAL_ADDR, 5) \
	X(CP_PUSH_INT32, 6) \
	X(CP_SKIPONFALSE, 7) \
	X(CP_SKIPALWAYS, 8) \
	X(CP_SWITCH, 9) \
	X(CP_ADDNPOP_LOCAL_VAR32, 10) \
	X(CP_SUBNPOP_LOCAL_VAR32, 11) \
	X(CP_SKIPONTRUE, 12) \
	X(CP_POP_GLOBAL_VAR32, 13) \
	X(CP_ADDNPOP_GLOBAL_VAR32, 14) \
	X(CP_SUBNPOP_GLOBAL_VAR32, 15) \
	X(CP_DEBUGON, 16) \
	X(CP_DEBUGOFF, 17) \
	X(CP_QUIT, 18) \
	X(CP_TERMINATE, 19) \
	X(OP_ISEQUAL, 20) \
	X(OP_PLUS, 21) \
	X(OP_MINUS, 22) \
	X(OP_TIMES, 23) \
	X(OP_DIVIDE, 24) \
	X(OP_NOTEQUAL, 25) \
	X(OP_ANDAND, 26) \
	X(OP_GTTHAN, 27) \
	X(OP_LSTHAN, 28) \
	X(CP_JUMP_ON_RETURNED, 29) \
	X(CP_TEMP_TEXT_PROCESS, 30) \
	X(CP_SAVE_MCODE_START, 31) \
	X(CP_RESTART_SCRIPT, 32) \
	X(CP_PUSH_STRING, 33) \
	X(CP_PUSH_DEREFERENCED_STRUCTURE, 34) \
	X(OP_GTTHANE, 35) \
	X(OP_LSTHANE, 36) \
	X(OP_OROR, 37)

// The codes are written out, so kOpcodeCount becomes the last code plus one, here 38.
#define SWORD2_OPCODE_ENUM(name, code) name = code,
enum { SWORD2_OPCODES(SWORD2_OPCODE_ENUM) kOpcodeCount };
#undef SWORD2_OPCODE_ENUM

#define SWORD2_OPCODE_NAME(name, code) #name,
// Indexed by opcode, so the rows of the list must stay in code order without gaps. The assertion
// below notices a missing row, but not two rows that changed places.
const char *const kOpcodeNames[] = {SWORD2_OPCODES(SWORD2_OPCODE_NAME)};
#undef SWORD2_OPCODE_NAME
static_assert(sizeof(kOpcodeNames) / sizeof(kOpcodeNames[0]) == kOpcodeCount, "one name per opcode");

const uint32 kCodeMagic = 12345678;

// Scripts whose bugs the interpreter works around, each in its script 2.
enum Workaround { kNoWorkaround, kMopWorkaround, kTitipocoWorkaround, kLiftWorkaround };

// Where the parts of an object or screen manager lie, checked against its size.
struct ScriptLayout {
	// These pointers lead into the resource itself and hold only as long as it stays open; writes
	// through vars change the resource's own variables.
	byte *vars;
	uint32 varSize;
	uint32 scriptCount;
	const byte *table;
	const byte *codeHeader;
	byte *code;
	uint32 codeLength;
};

// Walks the parts in order, checking each size before reading what follows it; false means that a
// part would cross the end. With 8 bytes of variables and 3 scripts, the count lies at 100, the
// table at 104, the code header at 116 and the code at 128. The 64-bit position keeps a huge size
// field from wrapping round and passing the checks.
bool layoutOf(byte *res, uint32 size, ScriptLayout &l) {
	// Offsets from the resource start: hub at 44, V at 88, variables at 92.
	uint64 pos = kResourceHeaderSize + ObjectHub::kSize;
	if (pos + 4 > size)
		return false;
	l.varSize = READ_LE_UINT32(res + pos);
	pos += 4;
	if (pos + l.varSize + 4 > size)
		return false;
	l.vars = res + pos;
	pos += l.varSize;
	l.scriptCount = READ_LE_UINT32(res + pos);
	pos += 4;
	if (pos + 4ull * l.scriptCount + 12 > size)
		return false;
	l.table = res + pos;
	pos += 4ull * l.scriptCount;
	l.codeHeader = res + pos;
	pos += 12;
	// The header is three words: the magic number, the code's length and its checksum.
	l.codeLength = READ_LE_UINT32(l.codeHeader + 4);
	if (pos + l.codeLength > size)
		return false;
	l.code = res + pos;
	return true;
}

} // End of anonymous namespace

// Runs from a position held in a temporary, so where the script stopped is forgotten. Callers that
// want to resume must use runScript2 with storage of their own.
int Logic::runScript(byte *scriptData, byte *objectData, uint32 offset) {
	byte pos[4];
	WRITE_LE_UINT32(pos, offset);
	return runScript2(scriptData, objectData, pos);
}

void Logic::runResourceScript(uint32 res, uint32 offset) {
	byte *data = _vm->_resman->openResource(res);
	runScript(data, data, offset);
	_vm->_resman->closeResource(res);
}

// Runs one resource's code against another object. Local variables still come from the script's
// resource; only CP_PUSH_DEREFERENCED_STRUCTURE reaches into the object's variables.
void Logic::runResourceScriptOn(uint32 scriptRes, uint32 objRes, uint32 offset) {
	byte *scriptData = _vm->_resman->openResource(scriptRes);
	byte *objectData = _vm->_resman->openResource(objRes);
	runScript(scriptData, objectData, offset);
	_vm->_resman->closeResource(objRes);
	_vm->_resman->closeResource(scriptRes);
}

// The four bytes at offsetPtr hold the start position, little-endian, and receive the position to
// resume from. The result is 0 for a stop until the next cycle, 1 at the end of the script, 2 when
// a function terminates it or hands over to another, and 3 for CP_TERMINATE.
int Logic::runScript2(byte *scriptData, byte *objectData, byte *offsetPtr) {
	// Outside a session (the start of the game, the start menu) the object a script runs
	// on is the one whose levels its functions move.
	if (_curObjectHub)
		return interpret(scriptData, objectData, offsetPtr);
	// Forgotten however the run ends, a fatal error's unwinding too.
	struct Forget {
		// A reference to the member itself, so that the destructor clears _curObjectHub and not a
		// copy of it.
		byte *&hub;
		~Forget() { hub = nullptr; }
	} forget{_curObjectHub};
	_curObjectHub = objectData + kResourceHeaderSize;
	return interpret(scriptData, objectData, offsetPtr);
}

int Logic::interpret(byte *scriptData, byte *objectData, byte *offsetPtr) {
	const ResourceName name(scriptData);
	// Used only in error messages. Without global variables there is no id to read, hence the
	// zero.
	const int32 objectId = _scriptVarCount ? readVar(kVarId) : 0;

	ScriptLayout script, object;
	if (!layoutOf(scriptData, _vm->resourceSize(scriptData), script))
		error("Invalid script in object %s: its parts lie past its end", name.text);
	if (!layoutOf(objectData, _vm->resourceSize(objectData), object))
		error("Invalid object %s: its parts lie past its end", ResourceName(objectData).text);

	const byte *code = script.code;
	const uint32 codeLength = script.codeLength;
	uint32 ip = READ_LE_UINT32(offsetPtr);
	int scriptNumber;

	// The start position has two meanings: below the script count it is a script's number, looked
	// up in the table; otherwise it is a position in the code where a script goes on.
	if (ip < script.scriptCount) {
		scriptNumber = (int)ip;
		ip = READ_LE_UINT32(script.table + 4 * scriptNumber);
		debug(8, "Starting script %d from %d", scriptNumber, (int)ip);
	} else {
		// Finds the script a position belongs to by the starts in the table, which must ascend.
		// With starts 0, 40 and 90, position 60 passes 40, halts at 90 and gives script 1. The
		// number is needed for CP_RESTART_SCRIPT and the workarounds.
		uint32 i = 1;
		while (i < script.scriptCount && READ_LE_UINT32(script.table + 4 * i) < ip)
			i++;
		scriptNumber = (int)i - 1;
		debug(8, "Resuming script %d from %d", scriptNumber, (int)ip);
	}

	Workaround workaround = kNoWorkaround;
	if (scriptNumber == 2) {
		if (!strcmp(name.text, "mop_73"))
			workaround = kMopWorkaround;
		else if (!strcmp(name.text, "titipoco_81"))
			workaround = kTitipocoWorkaround;
		else if (!strcmp(name.text, "lift_82"))
			workaround = kLiftWorkaround;
	}

	if (READ_LE_UINT32(script.codeHeader) != kCodeMagic)
		error("Invalid script in object %s", name.text);
	// The checksum only feeds a debug line.
	if (gDebugLevel >= 1) {
		uint32 sum = 0;
		for (uint32 i = 0; i < codeLength; i++)
			sum += code[i];
		if (sum != READ_LE_UINT32(script.codeHeader + 8))
			debug(1, "Checksum error in object %s", name.text);
	}

	// None of this outlives the run: a stop saves only the code position. A script must therefore
	// have nothing it still needs on the stack when it stops, and retVal starts again at zero.
	int32 stack[kStackSize];
	int stackPtr = 0;
	int32 retVal = 0;
	uint32 savedStartOfMcode = 0;
	// Start of the current opcode. Errors report it, and the jumps count from it since ip has
	// moved on by then.
	uint32 opPos = ip;

#define SCRIPT_FAIL(...) \
	do { \
		char what_[256]; \
		snprintf(what_, sizeof(what_), __VA_ARGS__); \
		error("Script of object %d (%s): %s at ip %u", (int)objectId, name.text, what_, opPos); \
	} while (0)
// Checks that n operand bytes lie within the code before they are read; the sum is made in 64 bits
// so that a large n cannot wrap.
#define NEED(n) \
	do { \
		if ((uint64)ip + (n) > codeLength) \
			SCRIPT_FAIL("operand past the end of the code (%u bytes)", codeLength); \
	} while (0)
#define PUSH(v) \
	do { \
		if (stackPtr >= kStackSize) \
			SCRIPT_FAIL("stack overflow"); \
		stack[stackPtr++] = (v); \
	} while (0)
#define POP(v) \
	do { \
		if (stackPtr <= 0) \
			SCRIPT_FAIL("pop of an empty stack"); \
		(v) = stack[--stackPtr]; \
	} while (0)
// The level is tested first so that the arguments, some of which read variables again, are not
// evaluated for nothing on every opcode.
#define TRACE(...) \
	do { \
		if (gDebugLevel >= 9) \
			debug(9, __VA_ARGS__); \
	} while (0)

	// A local variable's byte offset, checked against the variable space.
	auto local = [&](int16 offset) -> byte * {
		// All four bytes must fit: in an 8-byte space 4 is the last offset accepted. Offsets count
		// bytes, which is why the trace lines divide by 4.
		if (offset < 0 || (uint32)offset + 4 > script.varSize)
			SCRIPT_FAIL("local variable offset %d outside the %u-byte variable space", offset, script.varSize);
		return script.vars + offset;
	};
	auto checkGlobal = [&](int16 n) -> uint32 {
		if (n < 0 || (uint32)n >= _scriptVarCount)
			SCRIPT_FAIL("global variable %d outside the %u variables", n, _scriptVarCount);
		return (uint32)n;
	};

	// Ends a script that loops without ever stopping, which would otherwise hang the game inside
	// this call.
	uint32 budget = kMaxOpcodesPerRun;
	for (;;) {
		opPos = ip;
		if (--budget == 0)
			SCRIPT_FAIL("more than %u opcodes without a stop", kMaxOpcodesPerRun);
		if (ip >= codeLength)
			SCRIPT_FAIL("code position past the end of the code (%u bytes)", codeLength);
		const byte opcode = code[ip++];
		int32 a, b, value;
		switch (opcode) {
		case CP_END_SCRIPT:
			TRACE("CP_END_SCRIPT");
			// Both repairs wait for the end of the script, when its own writes to the variables
			// are done.
			if (workaround == kTitipocoWorkaround && readVar(kVarPyramidState) == 1) {
				warning("Working around pyramid bug: Resetting Titipoco's state");
				writeVar(kVarPyramidState, 0);
			} else if (workaround == kLiftWorkaround && readVar(kVarRightButton) != 0) {
				warning("Working around elevator bug: Restoring mouse pointer");
				fnAddHuman(nullptr);
			}
			return 1;
		case CP_QUIT:
			TRACE("CP_QUIT");
			// Saves the position after this opcode, so the next run goes on with the one that
			// follows.
			WRITE_LE_UINT32(offsetPtr, ip);
			return 0;
		case CP_TERMINATE:
			TRACE("CP_TERMINATE");
			return 3;
		case CP_SAVE_MCODE_START:
			TRACE("CP_SAVE_MCODE_START: %d", (int)opPos);
			// Remembers this opcode itself, not the one after it. A function that asks to be
			// repeated thus has its arguments pushed again on the next run, and this position is
			// set again too. The script has to pass here before calling such a function.
			savedStartOfMcode = opPos;
			break;
		case CP_CALL_MCODE: {
			// Three operand bytes: the function's number in two, then the count of its arguments.
			NEED(3);
			const int16 fn = (int16)READ_LE_UINT16(code + ip);
			const uint8 count = code[ip + 2];
			ip += 3;
			if (fn < 0 || fn >= kFunctionCount)
				SCRIPT_FAIL("script function %d of %d", fn, kFunctionCount);
			TRACE("CP_CALL_MCODE: '%s', %d", kFunctionTable[fn].name, count);
			if (count > stackPtr)
				SCRIPT_FAIL("'%s' takes %d arguments from a stack of %d", kFunctionTable[fn].name, count, stackPtr);
			// Takes all the arguments off at once; they lie in the order pushed, so the first one
			// pushed becomes params[0]. The count cannot exceed the stack, whose ten values fit in
			// params.
			stackPtr -= count;
			// The arguments go in a zeroed copy, so a function that reads more than it
			// was given reads zeros.
			int32 params[16] = {};
			memcpy(params, &stack[stackPtr], count * sizeof(int32));
			const int32 result = (this->*kFunctionTable[fn].proc)(params);
			// The low three bits say how to go on and the rest is the value returned: 5 << 3 plus
			// the code gives 5 again after the shift. Only kResultContinue keeps that value, for
			// CP_JUMP_ON_RETURNED.
			switch (result & 7) {
			case kResultStop:
				WRITE_LE_UINT32(offsetPtr, ip);
				return 0;
			case kResultContinue:
				retVal = result >> 3;
				break;
			// Returns the same 2 as a gosub but leaves the saved position untouched, whereas a
			// gosub first stores the place after the call to come back to.
			case kResultTerminate:
				return 2;
			case kResultRepeat:
				WRITE_LE_UINT32(offsetPtr, savedStartOfMcode);
				return 0;
			case kResultGosub:
				WRITE_LE_UINT32(offsetPtr, ip);
				return 2;
			default:
				error("Bad return code (%d) from '%s'", (int)(result & 7), kFunctionTable[fn].name);
			}
			break;
		}
		case CP_PUSH_LOCAL_VAR32: {
			NEED(2);
			const int16 offset = (int16)READ_LE_UINT16(code + ip);
			ip += 2;
			value = (int32)READ_LE_UINT32(local(offset));
			PUSH(value);
			TRACE("CP_PUSH_LOCAL_VAR32: localVars[%d] => %d", offset / 4, value);
			break;
		}
		case CP_PUSH_GLOBAL_VAR32: {
			NEED(2);
			const uint32 n = checkGlobal((int16)READ_LE_UINT16(code + ip));
			ip += 2;
			PUSH(readVar(n));
			TRACE("CP_PUSH_GLOBAL_VAR32: scriptVars[%d] => %d", (int)n, readVar(n));
			break;
		}
		case CP_PUSH_LOCAL_ADDR: {
			NEED(2);
			const int16 offset = (int16)READ_LE_UINT16(code + ip);
			ip += 2;
			// The stack holds 32-bit values, so an address goes through encodePtr instead of being
			// pushed as it is.
			PUSH(_vm->_memory->encodePtr(local(offset)));
			TRACE("CP_PUSH_LOCAL_ADDR: &localVars[%d] => %x", offset / 4, stack[stackPtr - 1]);
			break;
		}
		case CP_PUSH_INT32:
			NEED(4);
			value = (int32)READ_LE_UINT32(code + ip);
			ip += 4;
			PUSH(value);
			TRACE("CP_PUSH_INT32: %d", value);
			break;
		case CP_PUSH_STRING: {
			NEED(1);
			// A length byte, the characters and a NUL, used where they lie in the code. For three
			// characters that is 5 bytes, and the next opcode comes 6 after this one. The length
			// has to be checked and read before the rest can be checked.
			const uint8 length = code[ip];
			NEED(1 + length + 1);
			if (code[ip + 1 + length] != 0)
				SCRIPT_FAIL("string of %d characters without its NUL", length);
			PUSH(_vm->_memory->encodePtr(script.code + ip + 1));
			TRACE("CP_PUSH_STRING: \"%.*s\"", (int)length, (const char *)code + ip + 1);
			ip += 1 + length + 1;
			break;
		}
		case CP_PUSH_DEREFERENCED_STRUCTURE: {
			NEED(4);
			const int32 offset = (int32)READ_LE_UINT32(code + ip);
			ip += 4;
			// Only the start of the structure can be checked, as its size is not known here.
			if (offset < 0 || (uint32)offset >= object.varSize)
				SCRIPT_FAIL("structure offset %d outside the %u-byte variable space", offset, object.varSize);
			PUSH(_vm->_memory->encodePtr(object.vars + offset));
			TRACE("CP_PUSH_DEREFERENCED_STRUCTURE: %d => %x", offset, stack[stackPtr - 1]);
			break;
		}
		case CP_POP_LOCAL_VAR32: {
			NEED(2);
			const int16 offset = (int16)READ_LE_UINT16(code + ip);
			ip += 2;
			byte *var = local(offset);
			POP(value);
			WRITE_LE_UINT32(var, (uint32)value);
			TRACE("CP_POP_LOCAL_VAR32: localVars[%d] = %d", offset / 4, value);
			break;
		}
		case CP_POP_GLOBAL_VAR32: {
			NEED(2);
			const uint32 n = checkGlobal((int16)READ_LE_UINT16(code + ip));
			ip += 2;
			// Done before the mop's own variable is written, whatever the value, and only in
			// script 2 of that object.
			if (workaround == kMopWorkaround && n == kVarMopState && readVar(kVarNicoState) != 2) {
				warning("Working around mop bug: Setting Nico's state");
				writeVar(kVarNicoState, 2);
			}
			POP(value);
			writeVar(n, value);
			TRACE("CP_POP_GLOBAL_VAR32: scriptVars[%d] = %d", (int)n, value);
			break;
		}
		case CP_ADDNPOP_LOCAL_VAR32:
		case CP_SUBNPOP_LOCAL_VAR32: {
			NEED(2);
			const int16 offset = (int16)READ_LE_UINT16(code + ip);
			ip += 2;
			byte *var = local(offset);
			POP(value);
			// Added and subtracted as unsigned numbers, so an overflow wraps round instead of
			// being undefined.
			const uint32 old = READ_LE_UINT32(var);
			WRITE_LE_UINT32(var, opcode == CP_ADDNPOP_LOCAL_VAR32 ? old + (uint32)value : old - (uint32)value);
			TRACE("%s: localVars[%d] => %d", kOpcodeNames[opcode], offset / 4, (int32)READ_LE_UINT32(var));
			break;
		}
		case CP_ADDNPOP_GLOBAL_VAR32:
		case CP_SUBNPOP_GLOBAL_VAR32: {
			NEED(2);
			const uint32 n = checkGlobal((int16)READ_LE_UINT16(code + ip));
			ip += 2;
			POP(value);
			const uint32 old = (uint32)readVar(n);
			writeVar(n, (int32)(opcode == CP_ADDNPOP_GLOBAL_VAR32 ? old + (uint32)value : old - (uint32)value));
			TRACE("%s: scriptVars[%d] => %d", kOpcodeNames[opcode], (int)n, readVar(n));
			break;
		}
		case CP_SKIPONFALSE:
		case CP_SKIPONTRUE: {
			NEED(4);
			const int32 d = (int32)READ_LE_UINT32(code + ip);
			POP(value);
			// One test serves both opcodes: CP_SKIPONFALSE jumps on zero, CP_SKIPONTRUE on
			// anything else.
			if ((value == 0) == (opcode == CP_SKIPONFALSE)) {
				// The distance counts from the operand, one byte after the opcode. At opcode 100 a
				// distance of 20 leads to 121, and 4 merely to the next opcode at 105. A negative
				// distance goes back through the unsigned wrap.
				ip = opPos + 1 + (uint32)d;
				TRACE("%s: %d (IS %s (SKIPPED))", kOpcodeNames[opcode], d, value ? "TRUE" : "FALSE");
			} else {
				ip += 4;
				TRACE("%s: %d (IS %s (NOT SKIPPED))", kOpcodeNames[opcode], d, value ? "TRUE" : "FALSE");
			}
			break;
		}
		case CP_SKIPALWAYS: {
			NEED(4);
			const int32 d = (int32)READ_LE_UINT32(code + ip);
			ip = opPos + 1 + (uint32)d;
			TRACE("CP_SKIPALWAYS: %d", d);
			break;
		}
		case CP_SWITCH: {
			NEED(4);
			const uint32 caseCount = READ_LE_UINT32(code + ip);
			ip += 4;
			NEED(8ull * caseCount + 4);
			if (stackPtr <= 0)
				SCRIPT_FAIL("pop of an empty stack");
			value = stack[stackPtr - 1];
			// The cases are pairs of value and distance, followed by the default's distance. Each
			// distance counts from the start of its own entry: with the opcode at 100 and two
			// cases, the entries lie at 105 and 113 and the default at 121, so a distance of 30 in
			// the second leads to 143.
			uint32 target = ip + 8 * caseCount;
			target += (uint32)READ_LE_UINT32(code + target);
			for (uint32 i = 0; i < caseCount; i++) {
				const uint32 entry = ip + 8 * i;
				// The first matching case wins; without a match the default target stands.
				if ((int32)READ_LE_UINT32(code + entry) == value) {
					target = entry + (uint32)READ_LE_UINT32(code + entry + 4);
					break;
				}
			}
			ip = target;
			stackPtr--;
			TRACE("CP_SWITCH: [SORRY, NO DEBUG INFO]");
			break;
		}
		case CP_JUMP_ON_RETURNED: {
			NEED(1);
			const uint8 count = code[ip];
			NEED(1 + 4 * (uint32)count);
			// retVal is what the last continuing function of this run returned, and picks an entry
			// in the table of jumps, so it must be below the count.
			if (retVal < 0 || retVal >= count)
				SCRIPT_FAIL("returned value %d has no jump of the %d", retVal, count);
			// Distances count from the start of the table, two bytes after the opcode. At 200 with
			// retVal 1, the entry is read at 206, and a distance of 12 leads to 214.
			ip = opPos + 2 + (uint32)READ_LE_UINT32(code + ip + 1 + 4 * retVal);
			TRACE("CP_JUMP_ON_RETURNED: %d => %d", retVal, (int)ip);
			break;
		}
		case CP_TEMP_TEXT_PROCESS:
			NEED(4);
			TRACE("CP_TEMP_TEXT_PROCESS: %d", (int32)READ_LE_UINT32(code + ip));
			ip += 4;
			break;
		case CP_RESTART_SCRIPT:
			// Goes back to the script's start within the same run: the stack, retVal and the
			// variables keep their values.
			ip = READ_LE_UINT32(script.table + 4 * scriptNumber);
			TRACE("CP_RESTART_SCRIPT");
			break;
		case CP_DEBUGON:
			TRACE("CP_DEBUGON");
			break;
		case CP_DEBUGOFF:
			TRACE("CP_DEBUGOFF");
			break;
		case OP_ISEQUAL:
		case OP_PLUS:
		case OP_MINUS:
		case OP_TIMES:
		case OP_DIVIDE:
		case OP_NOTEQUAL:
		case OP_ANDAND:
		case OP_GTTHAN:
		case OP_LSTHAN:
		case OP_GTTHANE:
		case OP_LSTHANE:
		case OP_OROR:
			// The right operand was pushed last and comes off first: 7, then 2, then OP_MINUS
			// gives 5.
			POP(b);
			POP(a);
			switch (opcode) {
			case OP_ISEQUAL:
				value = a == b;
				break;
			case OP_PLUS:
				value = (int32)((uint32)a + (uint32)b);
				break;
			case OP_MINUS:
				value = (int32)((uint32)a - (uint32)b);
				break;
			case OP_TIMES:
				value = (int32)((uint32)a * (uint32)b);
				break;
			case OP_DIVIDE:
				if (b == 0)
					SCRIPT_FAIL("division by zero");
				// The one quotient that does not fit in 32 bits, and which can trap on some
				// processors, gives the dividend back.
				value = (a == INT32_MIN && b == -1) ? a : a / b;
				break;
			case OP_NOTEQUAL:
				value = a != b;
				break;
			case OP_ANDAND:
				// Both sides were computed before this opcode, so nothing is short-circuited; the
				// result is 0 or 1.
				value = a && b;
				break;
			case OP_GTTHAN:
				value = a > b;
				break;
			case OP_LSTHAN:
				value = a < b;
				break;
			case OP_GTTHANE:
				value = a >= b;
				break;
			case OP_LSTHANE:
				value = a <= b;
				break;
			default:
				value = a || b;
				break;
			}
			// Needs no overflow check, as two values have just been taken off.
			stack[stackPtr++] = value;
			TRACE("%s: RESULT = %d", kOpcodeNames[opcode], value);
			break;
		default:
			error("Invalid script command %d", opcode);
		}
	}
#undef SCRIPT_FAIL
#undef NEED
#undef PUSH
#undef POP
#undef TRACE
}

} // End of namespace Sword2
