// The script interpreter: blocks, calls, conditionals, switches, loops and the
// commands that are not drawing.
#ifndef GOB_INTER_H
#define GOB_INTER_H

#include "common/types.h"

namespace Gob {

enum {
	kMaxCallDepth = 64,    // nested calls and blocks of one TOT run
	kInputPollPeriod = 2048 // commands between two input polls
};

extern byte inter_breakFlag;
extern byte inter_terminate;
// Commands run since the engine started (scripts with no waits still see input).
extern uint32 inter_commandCount;
// With a nonzero limit the running TOT ends once that many commands ran (fuzzing).
extern uint32 inter_commandLimit;

void inter_reset();

void inter_initControlVars();
void inter_callSub(int16 retFlag);
void inter_funcBlock(int16 retFlag);
void inter_checkSwitchTable(byte **ppExec);
void inter_repeatUntil();
void inter_whileDo();

void inter_storeKey(int16 key);
void inter_keyFunc();
void inter_storeTime();
void inter_loadTot();
void inter_loadFont();
void inter_freeFont();
void inter_readData();
void inter_writeData();
void inter_checkData();
void inter_openDataFile();
// True for a name a script may use for its data: a plain file name in the game folder.
bool inter_isPlainFileName(const char *name);

} // End of namespace Gob

#endif
