// EMC scripts: loading the FORM file's TEXT, ORDR and DATA chunks, and the byte-code
// interpreter that runs one instruction per call.
#include "kyra/script.h"

#include "common/debug.h"
#include "kyra/kyra.h"
#include "kyra/resource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kyra {

namespace {

// Loads a chunked script file into separate heap buffers and steps its byte code one instruction
// at a time. A caller loads the data, ties a state to it with initScript, picks an entry with
// startScript, then calls runScript or runScriptToEnd. runScript decodes a word into _parameter
// and an index into _commands, and the chosen operation works on _curScript, the state being
// stepped. An operation ends the script by clearing ip and _continue; push and pop then do
// nothing, so popped values are checked against _continue where a stale 0 would matter.
const int kStackSize = 61;
const int kNumVariables = 30;

inline uint32 emcRead32BE(const uint8 *p) {
	return ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | (uint32)p[3];
}

// The first chunk of that name after the FORM header; its data is cut to the file.
const uint8 *findEmcChunk(const uint8 *file, uint32 size, const char *name, uint32 &chunkSize) {
	// The walk starts behind the FORM id, its length and the form type, 4 bytes each.
	uint32 pos = 12;
	// The order of the tests matters: size - pos is unsigned and would wrap if pos were past size.
	while (pos <= size && size - pos >= 8) {
		const uint32 len = emcRead32BE(file + pos + 4);
		const uint32 dataPos = pos + 8;
		const uint32 avail = size - dataPos;
		if (!memcmp(file + pos, name, 4)) {
			if (len > avail)
				warning("EMC chunk '%s' of %u bytes is cut to the %u left in the file", name, len, avail);
			chunkSize = len < avail ? len : avail;
			return file + dataPos;
		}
		if (len > avail)
			break;
		// Chunks are padded to an even length, so a len of 5 moves on by 6 bytes. As len is at
		// most avail here, the added byte cannot wrap.
		const uint32 step = len + (len & 1);
		if (step > avail)
			break;
		pos = dataPos + step;
	}
	chunkSize = 0;
	return nullptr;
}

} // End of anonymous namespace

// The index is the opcode from bits 8-12 of an instruction, so the order is part of the byte-code
// format. Both 3 and 4 push a constant.
const ScriptHelper::CommandEntry ScriptHelper::_commands[] = {
	{&ScriptHelper::c1_jmpTo, "c1_jmpTo"},
	{&ScriptHelper::c1_setRetValue, "c1_setRetValue"},
	{&ScriptHelper::c1_pushRetOrPos, "c1_pushRetOrPos"},
	{&ScriptHelper::c1_push, "c1_push"},
	{&ScriptHelper::c1_push, "c1_push"},
	{&ScriptHelper::c1_pushVar, "c1_pushVar"},
	{&ScriptHelper::c1_pushBPNeg, "c1_pushBPNeg"},
	{&ScriptHelper::c1_pushBPAdd, "c1_pushBPAdd"},
	{&ScriptHelper::c1_popRetOrPos, "c1_popRetOrPos"},
	{&ScriptHelper::c1_popVar, "c1_popVar"},
	{&ScriptHelper::c1_popBPNeg, "c1_popBPNeg"},
	{&ScriptHelper::c1_popBPAdd, "c1_popBPAdd"},
	{&ScriptHelper::c1_addSP, "c1_addSP"},
	{&ScriptHelper::c1_subSP, "c1_subSP"},
	{&ScriptHelper::c1_execOpcode, "c1_execOpcode"},
	{&ScriptHelper::c1_ifNotJmp, "c1_ifNotJmp"},
	{&ScriptHelper::c1_negate, "c1_negate"},
	{&ScriptHelper::c1_eval, "c1_eval"},
	{&ScriptHelper::c1_setRetAndJmp, "c1_setRetAndJmp"}
};
const int ScriptHelper::_commandsSize = ARRAYSIZE(_commands);
static_assert(sizeof(ScriptHelper::_commands) == 19 * sizeof(ScriptHelper::CommandEntry), "19 operations");

ScriptHelper::ScriptHelper(KyraEngine *vm) : _vm(vm), _curScript(nullptr), _parameter(0), _continue(true) {}

ScriptHelper::~ScriptHelper() {}

// With a null _vm nothing is read, and the null buffer takes the fatal path of loadScriptData.
bool ScriptHelper::loadScript(const char *filename, ScriptData *scriptData, const ScriptFunction *opcodes, uint32 opcodeSize) {
	uint32 size = 0;
	uint8 *data = _vm ? _vm->resource()->fileData(filename, &size) : nullptr;
	return loadScriptData(filename, data, size, scriptData, opcodes, opcodeSize);
}

bool ScriptHelper::loadScriptData(const char *filename, uint8 *data, uint32 size, ScriptData *scriptData,
                                  const ScriptFunction *opcodes, uint32 opcodeSize) {
	if (!data || size < 12 || memcmp(data, "FORM", 4)) {
		free(data);
		error("No FORM chunk found in file: '%s'", filename);
	}
	// Old pointers are overwritten, not freed: a structure that still holds a script must go
	// through unloadScript first. From here on unloadScript can also clear a half-loaded
	// structure, since unset pointers are null.
	memset(scriptData, 0, sizeof(ScriptData));
	snprintf(scriptData->filename, sizeof(scriptData->filename), "%s", filename);

	uint32 chunkSize = 0;
	const uint8 *chunk = findEmcChunk(data, size, "TEXT", chunkSize);
	if (chunk) {
		// An empty chunk still gets one byte, because malloc(0) may return null and would look
		// like a failure.
		scriptData->text = (uint8 *)malloc(chunkSize ? chunkSize : 1);
		if (!scriptData->text) {
			free(data);
			unloadScript(scriptData);
			error("Couldn't load TEXT chunk from file: '%s'", filename);
		}
		memcpy(scriptData->text, chunk, chunkSize);
		scriptData->textSize = chunkSize;
	}

	chunk = findEmcChunk(data, size, "ORDR", chunkSize);
	if (!chunk) {
		free(data);
		unloadScript(scriptData);
		error("No ORDR chunk found in file: '%s'", filename);
	}
	const uint32 ordrEntries = chunkSize / 2;
	scriptData->ordr = (uint16 *)malloc(sizeof(uint16) * (ordrEntries ? ordrEntries : 1));
	if (!scriptData->ordr) {
		free(data);
		unloadScript(scriptData);
		error("Couldn't load ORDR chunk from file: '%s'", filename);
	}
	// The entries are put into host order once; DATA stays big-endian and is decoded as it runs.
	for (uint32 i = 0; i < ordrEntries; ++i)
		scriptData->ordr[i] = (uint16)((chunk[i * 2] << 8) | chunk[i * 2 + 1]);
	scriptData->ordrSize = (uint16)(ordrEntries > 0xFFFF ? 0xFFFF : ordrEntries);

	chunk = findEmcChunk(data, size, "DATA", chunkSize);
	if (!chunk) {
		free(data);
		unloadScript(scriptData);
		error("No DATA chunk found in file: '%s'", filename);
	}
	// The word count is 16 bits: a longer chunk is cut to it.
	const uint32 words = MIN<uint32>(chunkSize / 2, 0xFFFF);
	scriptData->data = (uint8 *)malloc(words ? words * 2 : 1);
	if (!scriptData->data) {
		free(data);
		unloadScript(scriptData);
		error("Couldn't load DATA chunk from file: '%s'", filename);
	}
	memcpy(scriptData->data, chunk, words * 2);
	scriptData->dataSize = (uint16)words;
	scriptData->opcodes = opcodes;
	scriptData->opcodeSize = opcodeSize;
	free(data);
	return true;
}

// The structure itself stays with the caller. Nulling the pointers allows a second call and makes
// startScript refuse the script.
void ScriptHelper::unloadScript(ScriptData *scriptData) {
	if (!scriptData)
		return;
	free(scriptData->text);
	free(scriptData->ordr);
	free(scriptData->data);
	scriptData->text = nullptr;
	scriptData->ordr = nullptr;
	scriptData->data = nullptr;
	scriptData->dataSize = 0;
	scriptData->ordrSize = 0;
	scriptData->textSize = 0;
}

// retValue and the variables keep their values over a restart. The null ip means that startScript
// must follow, and bp is sp + 2, the relation c1_pushRetOrPos also sets up for a call.
void ScriptHelper::initScript(ScriptState *scriptState, ScriptData *scriptData) {
	scriptState->dataPtr = scriptData;
	scriptState->ip = nullptr;
	scriptState->stack[60] = 0;
	scriptState->bp = 62;
	scriptState->sp = 60;
}

// On failure ip stays as it was. Entries count words, so entry 5 starts at byte 10; sp and bp are
// not set here, which is why initScript comes first.
bool ScriptHelper::startScript(ScriptState *script, int function) {
	ScriptData *data = script->dataPtr;
	if (!data || !data->data || !data->ordr)
		return false;
	if (function < 0 || function >= data->ordrSize)
		return false;
	const uint16 entry = data->ordr[function];
	if (entry == 0xFFFF)
		return false;
	if (entry >= data->dataSize) {
		warning("%s: function %d starts at word %u, past the %u words of DATA", data->filename, function, entry, data->dataSize);
		return false;
	}
	script->ip = data->data + entry * 2;
	return true;
}

bool ScriptHelper::validScript(ScriptState *script) {
	return script->ip && script->dataPtr;
}

// The byte offset is worked out before ip is cleared. Inside an operation ip has already moved on,
// so the offset lies just behind the failing instruction.
void ScriptHelper::endScript(const char *why) {
	ScriptState *s = _curScript;
	const ScriptData *d = s->dataPtr;
	const int offset = (d && d->data && s->ip) ? (int)(s->ip - d->data) : -1;
	warning("%s, offset 0x%X: %s; the script ends", d ? d->filename : "script", offset, why);
	s->ip = nullptr;
	_continue = false;
}

void ScriptHelper::stopScript() {
	_curScript->ip = nullptr;
	_continue = false;
}

// The stack grows down: with sp at 60 the first push writes slot 59, and at sp 0 no slot is left.
void ScriptHelper::push(int16 value) {
	if (!_continue)
		return;
	if (_curScript->sp == 0 || _curScript->sp > kStackSize) {
		endScript("push onto a full stack");
		return;
	}
	_curScript->stack[--_curScript->sp] = value;
}

// The 0 returned on failure looks like a popped 0, so a caller that must tell them apart tests
// _continue. Slot 60 can be popped too, which takes sp to 61.
int16 ScriptHelper::pop() {
	if (!_continue)
		return 0;
	if (_curScript->sp >= kStackSize) {
		endScript("pop from an empty stack");
		return 0;
	}
	return _curScript->stack[_curScript->sp++];
}

// The index is checked against the whole array, not against sp.
int16 *ScriptHelper::frameSlot(int index) {
	if (index < 0 || index >= kStackSize) {
		endScript("frame slot outside the stack");
		return nullptr;
	}
	return &_curScript->stack[index];
}

bool ScriptHelper::jumpTo(int word) {
	const ScriptData *d = _curScript->dataPtr;
	if (word < 0 || word >= d->dataSize) {
		endScript("jump past DATA");
		return false;
	}
	_curScript->ip = d->data + word * 2;
	return true;
}

bool ScriptHelper::runScript(ScriptState *script) {
	_curScript = script;
	_parameter = 0;
	_continue = true;
	if (!script->ip || !script->dataPtr || !script->dataPtr->data) {
		_curScript = nullptr;
		return false;
	}
	const ScriptData *d = script->dataPtr;
	const uint8 *end = d->data + d->dataSize * 2;
	if (script->ip < d->data || script->ip + 2 > end) {
		endScript("instruction past DATA");
		_curScript = nullptr;
		return false;
	}
	const uint16 code = (uint16)((script->ip[0] << 8) | script->ip[1]);
	// ip moves on before the operation runs, so that a jump can replace it and a call can save the
	// position behind itself.
	script->ip += 2;
	int16 opcode = (code >> 8) & 0x1F;
	// The top bits choose the operand form, highest first. 0x800C jumps to word 12; 0x43FE is
	// opcode 3 with the signed byte -2; 0x2300 takes its operand from the next word. With none of
	// the three bits _parameter stays 0.
	if (code & 0x8000) {
		opcode = 0;
		_parameter = (int16)(code & 0x7FFF);
	} else if (code & 0x4000) {
		_parameter = (int8)(code & 0xFF);
	} else if (code & 0x2000) {
		if (script->ip + 2 > end) {
			endScript("operand past DATA");
			_curScript = nullptr;
			return false;
		}
		_parameter = (int16)((script->ip[0] << 8) | script->ip[1]);
		script->ip += 2;
	}
	if (opcode >= _commandsSize)
		error("Script unknown command: %d", opcode);
	const CommandEntry &command = _commands[opcode];
	debug(5, "%s(%d)", command.desc, _parameter);
	void (ScriptHelper::*proc)() = command.proc;
	(this->*proc)();
	_curScript = nullptr;
	return _continue;
}

// runScript's result is not used, because the validity test at the top of the loop sees an ended
// script. The test after the loop covers a script that ended on its last permitted instruction. A
// quit also returns true, but leaves ip set.
bool ScriptHelper::runScriptToEnd(ScriptState *script, uint32 budget) {
	for (uint32 i = 0; i < budget; ++i) {
		if (!validScript(script) || (_vm && _vm->quitFlag()))
			return true;
		runScript(script);
	}
	if (!validScript(script))
		return true;
	warning("%s: still running after %u instructions; stopped", script->dataPtr ? script->dataPtr->filename : "script", budget);
	script->ip = nullptr;
	return false;
}

// The cast undoes the sign: an operand of 0x9000 is a negative _parameter but means word 36864.
void ScriptHelper::c1_jmpTo() {
	jumpTo((uint16)_parameter);
}

void ScriptHelper::c1_setRetValue() {
	_curScript->retValue = _parameter;
}

void ScriptHelper::c1_pushRetOrPos() {
	switch (_parameter) {
	case 0:
		push(_curScript->retValue);
		break;
	case 1:
		// A call is this operation followed by a one-word jump, which the + 1 skips on return.
		// With the call at word 10, ip is at 11, the jump sits there and 12 is saved. From sp 60
		// the saved position goes to slot 59, the old bp to 58, and bp becomes 60.
		push((int16)((_curScript->ip - _curScript->dataPtr->data) / 2 + 1));
		push((int16)_curScript->bp);
		_curScript->bp = (uint16)(_curScript->sp + 2);
		break;
	default:
		stopScript();
		break;
	}
}

void ScriptHelper::c1_push() {
	push(_parameter);
}

void ScriptHelper::c1_pushVar() {
	if (_parameter < 0 || _parameter >= kNumVariables) {
		endScript("variable outside 0-29");
		return;
	}
	push(_curScript->variables[_parameter]);
}

// Reaches the slots below the saved bp. With bp at 60, parameter 0 is slot 58, the saved bp
// itself, and 1 is slot 57, the first local.
void ScriptHelper::c1_pushBPNeg() {
	int16 *slot = frameSlot((int)_curScript->bp - _parameter - 2);
	if (slot)
		push(*slot);
}

// Reaches what was pushed before the call. With bp at 60, parameter 1 is slot 60, the value that
// was on top at the call, and 0 is the saved position.
void ScriptHelper::c1_pushBPAdd() {
	int16 *slot = frameSlot((int)_curScript->bp + _parameter - 1);
	if (slot)
		push(*slot);
}

void ScriptHelper::c1_popRetOrPos() {
	switch (_parameter) {
	case 0:
		_curScript->retValue = pop();
		break;
	case 1: {
		// With no call left to return from, the script ends normally. Below 60 at least two slots
		// remain, so both pops succeed; they undo the call's pushes in reverse order.
		if (_curScript->sp >= 60) {
			stopScript();
			break;
		}
		_curScript->bp = (uint16)pop();
		const int16 target = pop();
		if (_continue)
			jumpTo((uint16)target);
		break;
	}
	default:
		stopScript();
		break;
	}
}

void ScriptHelper::c1_popVar() {
	if (_parameter < 0 || _parameter >= kNumVariables) {
		endScript("variable outside 0-29");
		return;
	}
	const int16 v = pop();
	if (_continue)
		_curScript->variables[_parameter] = v;
}

// The slot is looked up before the pop, and a failed pop must not overwrite it.
void ScriptHelper::c1_popBPNeg() {
	int16 *slot = frameSlot((int)_curScript->bp - _parameter - 2);
	if (!slot)
		return;
	const int16 v = pop();
	if (_continue)
		*slot = v;
}

void ScriptHelper::c1_popBPAdd() {
	int16 *slot = frameSlot((int)_curScript->bp + _parameter - 1);
	if (!slot)
		return;
	const int16 v = pop();
	if (_continue)
		*slot = v;
}

// Drops values, such as the arguments of a script function, without reading them.
void ScriptHelper::c1_addSP() {
	const int sp = (int)_curScript->sp + _parameter;
	if (sp < 0 || sp > kStackSize) {
		endScript("stack pointer outside the stack");
		return;
	}
	_curScript->sp = (uint16)sp;
}

// Reserves slots for locals; they keep whatever they held before.
void ScriptHelper::c1_subSP() {
	const int sp = (int)_curScript->sp - _parameter;
	if (sp < 0 || sp > kStackSize) {
		endScript("stack pointer outside the stack");
		return;
	}
	_curScript->sp = (uint16)sp;
}

// The function finds its arguments from sp upwards. Its result goes to retValue, where
// c1_pushRetOrPos with parameter 0 can fetch it.
void ScriptHelper::c1_execOpcode() {
	const ScriptData *d = _curScript->dataPtr;
	const uint8 index = (uint8)_parameter;
	if (index >= d->opcodeSize || !d->opcodes || !_vm)
		error("(uint8)_parameter < _curScript->dataPtr->opcodeSize");
	const ScriptFunction proc = d->opcodes[index];
	if (!proc) {
		endScript("no such script function");
		return;
	}
	if (proc == &KyraEngine::cmd_dummy)
		debug("calling unimplemented opcode(0x%.02X)", index);
	// The function may run other scripts through this interpreter.
	ScriptState *script = _curScript;
	const int16 parameter = _parameter;
	const bool running = _continue;
	// A nested runScript leaves _curScript null and changes _parameter and _continue, so the
	// result is stored through the local pointer and the three are restored. An ip cleared by the
	// function ends this script.
	script->retValue = (int16)(_vm->*proc)(script);
	_curScript = script;
	_parameter = parameter;
	_continue = running && script->ip != nullptr;
}

// The value is popped whether or not the jump is taken.
void ScriptHelper::c1_ifNotJmp() {
	const int16 v = pop();
	if (_continue && !v)
		jumpTo(_parameter & 0x7FFF);
}

// Changes the top value in place, so it needs no free slot. Negating -32768 gives -32768 again
// after the cast.
void ScriptHelper::c1_negate() {
	if (_curScript->sp >= kStackSize) {
		endScript("negate on an empty stack");
		return;
	}
	int16 &value = _curScript->stack[_curScript->sp];
	switch (_parameter) {
	case 0:
		value = value ? 0 : 1;
		break;
	case 1:
		value = (int16)-value;
		break;
	case 2:
		value = (int16)~value;
		break;
	default:
		_continue = false;
		break;
	}
}

// The top value is the right operand: push 7, push 3, then function 9 gives 7 - 3 = 4.
void ScriptHelper::c1_eval() {
	const int16 a = pop();
	const int16 b = pop();
	if (!_continue)
		return;
	int32 ret;
	switch (_parameter) {
	case 0:
		ret = (b && a) ? 1 : 0;
		break;
	case 1:
		ret = (b || a) ? 1 : 0;
		break;
	case 2:
		ret = b == a;
		break;
	case 3:
		ret = b != a;
		break;
	case 4:
		ret = b < a;
		break;
	case 5:
		ret = b <= a;
		break;
	case 6:
		ret = b > a;
		break;
	case 7:
		ret = b >= a;
		break;
	case 8:
		ret = b + a;
		break;
	case 9:
		ret = b - a;
		break;
	case 10:
		ret = b * a;
		break;
	case 11:
		// Division by zero gives 0 here, as does the remainder below.
		ret = a ? b / a : 0;
		break;
	case 12:
		// Counts outside 0-15 give what shifting out all 16 bits would: -1 for a negative b,
		// otherwise 0.
		ret = (a < 0 || a >= 16) ? (b < 0 ? -1 : 0) : (b >> a);
		break;
	case 13:
		// Shifting the unsigned bits avoids a left shift of a negative number: -1 by 4 becomes
		// 0xFFFF0, cut to -16.
		ret = (a < 0 || a >= 16) ? 0 : (int32)((uint32)(uint16)b << a);
		break;
	case 14:
		ret = b & a;
		break;
	case 15:
		ret = b | a;
		break;
	case 16:
		ret = a ? b % a : 0;
		break;
	case 17:
		ret = b ^ a;
		break;
	default:
		warning("Unknown evaluate func: %d", _parameter);
		stopScript();
		return;
	}
	// The result is cut to 16 bits, so 200 * 200 = 40000 is pushed as -25536.
	push((int16)ret);
}

// Pops the return value and then a jump target; unlike the return in c1_popRetOrPos it leaves bp
// alone.
void ScriptHelper::c1_setRetAndJmp() {
	if (_curScript->sp >= 60) {
		stopScript();
		return;
	}
	_curScript->retValue = pop();
	const int16 target = pop();
	if (!_continue)
		return;
	// With sp at 59 the target came from slot 60, so the base slot is zeroed again.
	_curScript->stack[60] = 0;
	jumpTo((uint16)target);
}

} // End of namespace Kyra
