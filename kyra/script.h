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
	explicit ScriptHelper(KyraEngine *vm);
	virtual ~ScriptHelper();

	// True; every failure is fatal.
	bool loadScript(const char *filename, ScriptData *scriptData, const ScriptFunction *opcodes, uint32 opcodeSize);
	void unloadScript(ScriptData *scriptData);
	void initScript(ScriptState *scriptState, ScriptData *scriptData);
	bool startScript(ScriptState *script, int function);
	bool validScript(ScriptState *script);
	// One instruction; false when the script has ended or was stopped.
	bool runScript(ScriptState *script);

private:
	KyraEngine *_vm;
};

} // End of namespace Kyra

#endif
