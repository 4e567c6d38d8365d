// The script interpreter: one time slice of a thread's byte code.
#include "saga/script.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/console.h"
#include "saga/interface.h"
#include "saga/scene.h"

#include <cstring>

namespace Saga {

namespace {

// Opcodes and their mnemonics; unlisted numbers are invalid.
#define SAGA_OPCODES(X) \
	X(1, opNextBlock) X(2, opDup) X(3, opDrop) X(4, opZero) X(5, opOne) X(6, opConstint) X(8, opStrlit) \
	X(11, opGetFlag) X(12, opGetInt) X(15, opPutFlag) X(16, opPutInt) X(19, opPutFlagV) X(20, opPutIntV) \
	X(23, opCall) X(24, opCcall) X(25, opCcallV) X(26, opEnter) X(27, opReturn) X(28, opReturnV) X(29, opJmp) \
	X(30, opJmpTrueV) X(31, opJmpFalseV) X(32, opJmpTrue) X(33, opJmpFalse) X(34, opJmpSwitch) X(36, opJmpRandom) \
	X(37, opNegate) X(38, opNot) X(39, opCompl) X(40, opIncV) X(41, opDecV) X(42, opPostInc) X(43, opPostDec) \
	X(44, opAdd) X(45, opSub) X(46, opMul) X(47, opDiv) X(48, opMod) X(51, opEq) X(52, opNe) X(53, opGt) \
	X(54, opLt) X(55, opGe) X(56, opLe) X(63, opRsh) X(64, opLsh) X(65, opAnd) X(66, opOr) X(67, opXor) \
	X(68, opLAnd) X(69, opLOr) X(70, opLXor) X(83, opSpeak) X(84, opDialogBegin) X(85, opDialogEnd) \
	X(86, opReply) X(87, opAnimate)

enum Opcodes {
#define SAGA_OPCODE_ENUM(n, name) name = n,
	SAGA_OPCODES(SAGA_OPCODE_ENUM)
#undef SAGA_OPCODE_ENUM
	kOpcodeCount = 88
};

struct OpcodeNames {
	const char *names[kOpcodeCount];
	OpcodeNames() : names() {
#define SAGA_OPCODE_NAME(n, name) names[n] = #name;
		SAGA_OPCODES(SAGA_OPCODE_NAME)
#undef SAGA_OPCODE_NAME
	}
};

const OpcodeNames &opcodeNames() {
	static const OpcodeNames names;
	return names;
}

} // End of anonymous namespace

// Little-endian operands of the module's code; reading past it ends the program.
class ScriptReader {
public:
	ScriptReader(const byte *code, uint16 size) : _code(code), _size(size), _pos(0) {}
	uint16 pos() const { return _pos; }
	void seek(uint16 pos) { _pos = pos; }
	byte u8() {
		need(1);
		return _code[_pos++];
	}
	uint16 u16() {
		need(2);
		const uint16 v = (uint16)(_code[_pos] | (_code[_pos + 1] << 8));
		_pos += 2;
		return v;
	}
	int16 s16() { return (int16)u16(); }
	void skip(uint16 n) {
		need(n);
		_pos += n;
	}

private:
	void need(uint32 n) {
		if ((uint32)_pos + n > _size)
			error("Script::runThread() Out of range script execution");
	}
	const byte *_code;
	uint16 _size;
	uint16 _pos;
};

const char *Script::mnemonic(int opcode) {
	return opcode >= 0 && opcode < kOpcodeCount ? opcodeNames().names[opcode] : nullptr;
}

void Script::executeSpeak(ScriptThread *thread, ScriptReader &reader, bool &stop) {
	stop = false;
	if (_vm->_actor->isSpeaking()) {
		thread->wait(kWaitTypeSpeech);
		stop = true;
		return;
	}
	const int stringsCount = reader.u8();
	const int actorId = reader.u16();
	const int speechFlags = reader.u8();
	reader.skip(2);
	if (stringsCount == 0)
		error("opSpeak stringsCount == 0");
	if (stringsCount > kSpeechStringMax)
		error("opSpeak stringsCount=0x%X exceed ACTOR_SPEECH_STRING_MAX", stringsCount);

	const int16 first = thread->stackTop();
	const char *texts[kSpeechStringMax];
	int16 last = first;
	for (int i = 0; i < stringsCount; i++) {
		last = thread->pop();
		texts[i] = thread->_strings->getString(last);
	}

	int sampleResourceId = -1;
	if (_vm->getGameId() == 1) {
		// The English floppy's speech in scene 32 comes by string number.
		if (_vm->_scene->currentSceneNumber() == 32 && last >= 288 && last <= 417)
			sampleResourceId = last - 231;
	} else if (thread->_voiceLUT && first >= 0 && first < (int)thread->_voiceLUT->voicesCount) {
		sampleResourceId = thread->_voiceLUT->voices[first];
	}
	if ((uint)sampleResourceId > 4000)
		sampleResourceId = -1;
	if (_vm->isITE() && sampleResourceId == 0)
		sampleResourceId = -1;

	_vm->_actor->speak((uint16)actorId, texts, stringsCount, sampleResourceId, speechFlags);
	if (!(speechFlags & 2))
		thread->wait(kWaitTypeSpeech);
}

void Script::runScriptFunction(ScriptThread *thread, int argCount, int functionNumber, bool keepResult, bool &stop,
                               bool &threadGone) {
	stop = false;
	threadGone = false;
	if (functionNumber >= _scriptFunctionsCount)
		error("Script::runThread() Invalid script function number (%d)", functionNumber);
	const ScriptFunctionDescription &row = _scriptFunctionsList[functionNumber];
	debug(2, "Calling #%d %s argCount=%i", functionNumber, row.scriptFunctionName, argCount);
	const uint remembered = thread->_stackTopIndex + argCount;
	_calledFunctionName = row.scriptFunctionName;
	_sceneChangedByCall = false;
	(this->*row.scriptFunction)(thread, argCount, stop);
	if (stop)
		return;
	if (_sceneChangedByCall) {
		// The scene change aborted the thread (and in ITE reaped it).
		_sceneChangedByCall = false;
		threadGone = true;
		return;
	}
	if (remembered > kScriptThreadStackLength)
		error("ScriptThread::pop() stack underflow");
	thread->_stackTopIndex = (uint16)remembered;
	if (keepResult)
		thread->push(thread->_returnValue);
	if (thread->_flags & (kTFlagFinished | kTFlagAborted))
		error("Wrong flags %d in thread", thread->_flags);
}

bool Script::runThread(ScriptThread *thread, int instructionLimit) {
	ScriptReader reader(thread->_moduleBase, thread->_moduleBaseSize);
	for (int executed = 0; executed < instructionLimit; executed++) {
		if (thread->_flags & kTFlagAsleep)
			return false;
		const uint16 start = thread->_instructionOffset;
		reader.seek(start);
		const byte opcode = reader.u8();
		debug(8, "Executing thread offset: %lu (%x) stack: %d", (unsigned long)start, opcode, thread->pushedSize());
		const char *name = mnemonic(opcode);
		if (!name)
			error("Script::runThread() Invalid opcode encountered 0x%X", opcode);
		debug(2, "%s", name);
		_vm->_console->consolePrintf("%s\n", name);

		int16 left, right;
		switch (opcode) {
		case opNextBlock:
			thread->_instructionOffset = (uint16)(((start >> 10) + 1) << 10);
			break;
		case opDup:
			thread->push(thread->stackTop());
			break;
		case opDrop:
			thread->pop();
			break;
		case opZero:
			thread->push(0);
			break;
		case opOne:
			thread->push(1);
			break;
		case opConstint:
		case opStrlit: {
			const int16 v = reader.s16();
			thread->push(v);
			debug(8, "0x%X", (uint16)v);
			break;
		}
		case opGetFlag: {
			const int mode = reader.u8();
			const int16 offset = reader.s16();
			thread->push(thread->readFlag(mode, offset) ? 1 : 0);
			break;
		}
		case opGetInt: {
			const int mode = reader.u8();
			const int16 offset = reader.s16();
			const uint16 v = thread->readWord(mode, offset);
			thread->push((int16)v);
			debug(8, "0x%X", v);
			break;
		}
		case opPutFlag:
		case opPutFlagV: {
			const int mode = reader.u8();
			const int16 offset = reader.s16();
			const int16 v = opcode == opPutFlag ? thread->stackTop() : thread->pop();
			thread->writeFlag(mode, offset, v != 0);
			break;
		}
		case opPutInt:
		case opPutIntV: {
			const int mode = reader.u8();
			const int16 offset = reader.s16();
			const int16 v = opcode == opPutInt ? thread->stackTop() : thread->pop();
			thread->writeWord(mode, offset, (uint16)v);
			break;
		}
		case opCall: {
			const int argumentsCount = reader.u8();
			const int mode = reader.u8();
			const uint16 target = reader.u16();
			if (mode != kAddressModule)
				error("Script::runThread iparam1 != kAddressModule");
			thread->push((int16)argumentsCount);
			thread->push((int16)reader.pos());
			thread->push(0);
			thread->_instructionOffset = target;
			break;
		}
		case opCcall:
		case opCcallV: {
			const int argumentsCount = reader.u8();
			const int functionNumber = reader.u16();
			bool stop, threadGone;
			runScriptFunction(thread, argumentsCount, functionNumber, opcode == opCcall, stop, threadGone);
			if (stop || threadGone)
				return true;
			break;
		}
		case opEnter: {
			const int16 bytes = reader.s16();
			thread->push((int16)thread->_frameIndex);
			thread->_frameIndex = thread->_stackTopIndex;
			const int top = thread->_stackTopIndex - bytes / 2;
			if (top < 0)
				error("ScriptThread::push() stack overflow");
			if (top > kScriptThreadStackLength)
				error("ScriptThread::pop() stack underflow");
			thread->_stackTopIndex = (uint16)top;
			break;
		}
		case opReturn:
		case opReturnV: {
			if (opcode == opReturn)
				thread->_returnValue = thread->pop();
			thread->_stackTopIndex = thread->_frameIndex;
			thread->_frameIndex = (uint16)thread->pop();
			if (thread->pushedSize() == 0) {
				thread->_flags |= kTFlagFinished;
				return true;
			}
			thread->pop();
			thread->_instructionOffset = (uint16)thread->pop();
			const int16 count = thread->pop();
			for (int i = 0; i < count; i++)
				thread->pop();
			if (opcode == opReturn)
				thread->push(thread->_returnValue);
			break;
		}
		case opJmp:
			thread->_instructionOffset = reader.u16();
			break;
		case opJmpTrueV:
		case opJmpFalseV:
		case opJmpTrue:
		case opJmpFalse: {
			const uint16 target = reader.u16();
			const bool popped = opcode == opJmpTrueV || opcode == opJmpFalseV;
			const int16 v = popped ? thread->pop() : thread->stackTop();
			const bool onTrue = opcode == opJmpTrueV || opcode == opJmpTrue;
			if ((v != 0) == onTrue)
				thread->_instructionOffset = target;
			break;
		}
		case opJmpSwitch: {
			int count = reader.u16();
			const uint16 v = (uint16)thread->pop();
			bool found = false;
			while (count-- > 0) {
				const uint16 value = reader.u16();
				const uint16 target = reader.u16();
				if (!found && value == v) {
					thread->_instructionOffset = target;
					found = true;
				}
			}
			const uint16 defaultTarget = reader.u16();
			if (!found)
				thread->_instructionOffset = defaultTarget;
			break;
		}
		case opJmpRandom: {
			// The count bounds the pairs even when the weights never reach the total.
			const int count = reader.u16();
			const int16 total = reader.s16();
			int16 r = total > 0 ? (int16)_vm->randomSource().getRandomNumber(total - 1) : 0;
			for (int i = 0; i < count; i++) {
				const int16 weight = reader.s16();
				const uint16 target = reader.u16();
				thread->_instructionOffset = target;
				r = (int16)(r - weight);
				if (r < 0)
					break;
			}
			break;
		}
		case opNegate:
			thread->push((int16)-thread->pop());
			break;
		case opNot:
			thread->push(thread->pop() == 0 ? 1 : 0);
			break;
		case opCompl:
			thread->push((int16)~thread->pop());
			break;
		case opIncV:
		case opDecV:
		case opPostInc:
		case opPostDec: {
			const int mode = reader.u8();
			const int16 offset = reader.s16();
			const uint16 v = thread->readWord(mode, offset);
			if (opcode == opPostInc || opcode == opPostDec)
				thread->push((int16)v);
			const bool up = opcode == opIncV || opcode == opPostInc;
			thread->writeWord(mode, offset, (uint16)(up ? v + 1 : v - 1));
			break;
		}
		default:
			break;
		}

		switch (opcode) {
		case opAdd:
		case opSub:
		case opMul:
		case opDiv:
		case opMod:
		case opEq:
		case opNe:
		case opGt:
		case opLt:
		case opGe:
		case opLe:
		case opRsh:
		case opLsh:
		case opAnd:
		case opOr:
		case opXor:
		case opLAnd:
		case opLOr:
		case opLXor: {
			right = thread->pop();
			left = thread->pop();
			int16 v = 0;
			switch (opcode) {
			case opAdd:
				v = (int16)(left + right);
				break;
			case opSub:
				v = (int16)(left - right);
				break;
			case opMul:
				v = (int16)(left * right);
				break;
			case opDiv:
			case opMod:
				// Scripts never divide by 0; a damaged one gets 0.
				if (right == 0 || (left == -32768 && right == -1)) {
					warning("Script: thread %d of module %d: %d %s %d gives 0", thread->_id, thread->_module, left,
					        opcode == opDiv ? "/" : "%", right);
					v = 0;
				} else {
					v = (int16)(opcode == opDiv ? left / right : left % right);
				}
				break;
			case opEq:
				debug(8, "0x%X 0x%X", (uint16)left, (uint16)right);
				v = left == right;
				break;
			case opNe:
				v = left != right;
				break;
			case opGt:
				v = left > right;
				break;
			case opLt:
				v = left < right;
				break;
			case opGe:
				v = left >= right;
				break;
			case opLe:
				v = left <= right;
				break;
			case opRsh: {
				const int count = right & 0xFF;
				v = count >= 16 ? (int16)(left < 0 ? -1 : 0) : (int16)(left >> count);
				break;
			}
			case opLsh: {
				const int count = right & 0xFF;
				v = count >= 16 ? 0 : (int16)((uint16)left << count);
				break;
			}
			case opAnd:
				v = left & right;
				break;
			case opOr:
				v = left | right;
				break;
			case opXor:
				v = left ^ right;
				break;
			case opLAnd:
				v = left != 0 && right != 0;
				break;
			case opLOr:
				v = left != 0 || right != 0;
				break;
			default:
				v = (left != 0) != (right != 0);
				break;
			}
			thread->push(v);
			break;
		}
		case opSpeak: {
			bool stop;
			executeSpeak(thread, reader, stop);
			if (stop)
				return false;
			break;
		}
		case opDialogBegin:
			if (_conversingThread) {
				thread->wait(kWaitTypeDialogBegin);
				return false;
			}
			_conversingThread = thread;
			_vm->_interface->converseReset();
			break;
		case opDialogEnd:
			if (thread == _conversingThread) {
				_vm->_interface->enable();
				_vm->_interface->setMode(kModeConverse);
				thread->wait(kWaitTypeDialogEnd);
				return false;
			}
			break;
		case opReply: {
			const int replyNum = reader.u8();
			const int flags = reader.u8();
			int bitOffset = 0;
			if (flags & 1) {
				bitOffset = reader.u16();
				if (thread->readFlag(kAddressStatic, (int16)bitOffset))
					break;
			}
			const int16 stringNum = thread->pop();
			const char *text = thread->_strings->getString(stringNum);
			if (_vm->_interface->converseAddText(text, replyNum, (byte)flags, bitOffset))
				warning("Error adding ConverseText (%s, %d, %d, %d)", text, replyNum, flags, bitOffset);
			break;
		}
		case opAnimate: {
			reader.skip(4);
			const int d = reader.u8();
			thread->_instructionOffset = (uint16)(start + d);
			break;
		}
		default:
			break;
		}

		if (thread->_flags & (kTFlagFinished | kTFlagAborted))
			error("Wrong flags %d in thread", thread->_flags);
		if (thread->_instructionOffset == start) {
			thread->_instructionOffset = reader.pos();
		} else if (thread->_instructionOffset >= thread->_moduleBaseSize) {
			error("Script::runThread() Out of range script execution");
		}
	}
	return false;
}

} // End of namespace Saga
