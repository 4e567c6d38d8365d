// Trace lines of the logic and the script interpreter (debug level 6 and above) and the
// names the traces and the debugger console use.
#ifndef SKY_DEBUG_H
#define SKY_DEBUG_H

#include "common/types.h"

namespace Sky {

class SkyCompact;

namespace Debug {

enum { kNumScriptVarNames = 837, kNumCompactNames = 180 };

// "LOGIC: <mode name>".
void logic(uint32 logicMode);
// "SCRIPT: <command name>" and its operands (operands: the words after the command).
void script(uint32 command, const uint16 *operands, uint32 available);
// "MCODE: <name>(a, b, c)".
void mcode(uint32 mcode, uint32 a, uint32 b, uint32 c);
// The name of script variable 0-836 (variables whose name the game's tables do not give
// are called "var" and their number); null past the table.
const char *scriptVarName(uint32 index);
// The variable, mcode or compact (0-179) whose name is exactly the text; -1 for none.
int findScriptVar(const char *name);
int findMcode(const char *name);
int findCompact(SkyCompact *compact, const char *name);
// The debugger's name of compact 0-179.
const char *compactName(SkyCompact *compact, uint32 id);

} // End of namespace Debug

} // End of namespace Sky

#endif
