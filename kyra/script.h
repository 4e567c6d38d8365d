// EMC scripts: a loaded script, a running script and the interpreter that steps it.
#ifndef KYRA_SCRIPT_H
#define KYRA_SCRIPT_H

#include "common/types.h"

namespace Kyra {

class KyraEngine;

// A script function of the engine, called by operation 14 with the running script.
typedef int (KyraEngine::*ScriptFunction)(struct ScriptState *script);

struct ScriptData {
	uint8 *text;     // the TEXT chunk, or null
	uint8 *data;     // the DATA chunk, big-endian words
	uint16 *ordr;    // function entry points in DATA words, 0xFFFF none
	uint16 dataSize; // words in DATA
	uint16 ordrSize; // entries of ordr
	uint32 textSize; // bytes of text
	const ScriptFunction *opcodes;
	uint32 opcodeSize;
	char filename[32]; // for messages
};

struct ScriptState {
	uint8 *ip; // next instruction, null when ended
	ScriptData *dataPtr;
	int16 retValue;
	uint16 bp;
	uint16 sp; // 60 = empty; grows towards 0
	int16 variables[30];
	int16 stack[61];
};

class ScriptHelper {
public:
	// vm may be null (tools, fuzzing): then no file is found and no script function runs.
	explicit ScriptHelper(KyraEngine *vm);
	virtual ~ScriptHelper();

	// True; every failure is fatal.
	bool loadScript(const char *filename, ScriptData *scriptData, const ScriptFunction *opcodes, uint32 opcodeSize);
	// The same from a file already read (malloc'd, taken over and freed).
	bool loadScriptData(const char *filename, uint8 *data, uint32 size, ScriptData *scriptData,
	                    const ScriptFunction *opcodes, uint32 opcodeSize);
	void unloadScript(ScriptData *scriptData);
	void initScript(ScriptState *scriptState, ScriptData *scriptData);
	bool startScript(ScriptState *script, int function);
	bool validScript(ScriptState *script);
	// One instruction; false when the script has ended or was stopped.
	bool runScript(ScriptState *script);
	// Runs the script while it is valid, at most budget instructions; false (with a
	// warning) when the budget ran out first.
	bool runScriptToEnd(ScriptState *script, uint32 budget = kRunToEndBudget);

	enum { kRunToEndBudget = 1000000 };

public:
	struct CommandEntry {
		void (ScriptHelper::*proc)();
		const char *desc;
	};

private:
	ScriptHelper(const ScriptHelper &);
	ScriptHelper &operator=(const ScriptHelper &);

	// Ends the running script after bad byte code, naming file and position.
	void endScript(const char *why);
	// Ends the running script the way its byte code asks (a return on an empty stack).
	void stopScript();
	void push(int16 value);
	int16 pop();
	int16 *frameSlot(int index);
	bool jumpTo(int word);

	void c1_jmpTo();
	void c1_setRetValue();
	void c1_pushRetOrPos();
	void c1_push();
	void c1_pushVar();
	void c1_pushBPNeg();
	void c1_pushBPAdd();
	void c1_popRetOrPos();
	void c1_popVar();
	void c1_popBPNeg();
	void c1_popBPAdd();
	void c1_addSP();
	void c1_subSP();
	void c1_execOpcode();
	void c1_ifNotJmp();
	void c1_negate();
	void c1_eval();
	void c1_setRetAndJmp();

	KyraEngine *_vm;
	ScriptState *_curScript;
	int16 _parameter;
	bool _continue;

public:
	static const CommandEntry _commands[];
	static const int _commandsSize;
};

} // End of namespace Kyra

#endif
