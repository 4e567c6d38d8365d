// Trace lines of the logic and the script interpreter, printed at debug level 6 and above.
#ifndef SKY_DEBUG_H
#define SKY_DEBUG_H

#include "common/types.h"

namespace Sky {
namespace Debug {

// "LOGIC: <mode name>".
void logic(uint32 logicMode);
// "SCRIPT: <command name>" and its operands (operands: the words after the command).
void script(uint32 command, const uint16 *operands, uint32 available);
// "MCODE: <name>(a, b, c)".
void mcode(uint32 mcode, uint32 a, uint32 b, uint32 c);
// The name of a script variable the engine uses; null for the others.
const char *scriptVarName(uint32 index);

} // End of namespace Debug
} // End of namespace Sky

#endif
