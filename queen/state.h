// The packed state word of objects and items: grab, facing, default verb, on/off, talk, use.
#ifndef QUEEN_STATE_H
#define QUEEN_STATE_H

#include "queen/defs.h"

namespace Queen {

// Bits 2-3: the facing value (back 4, right 2, left 1, front 3).
Direction findDirection(uint16 state);
// Bits 0-1.
uint16 findGrab(uint16 state);
// 1 when bit 8 is clear (open / on).
uint16 findOn(uint16 state);
// 1 when bit 9 is clear (can be talked to).
uint16 findTalk(uint16 state);
// 1 when bit 10 is clear ("use" needs a second object).
uint16 findUse(uint16 state);
// The verb of the code in bits 4-7, VERB_NONE for codes without one.
Verb findDefaultVerb(uint16 state);
// on 0 sets bit 8, on 1 clears it; other values change nothing.
void alterOn(uint16 *objState, uint16 on);
// Bits 4-7 := the code of the verb (0 for verbs without one).
void alterDefaultVerb(uint16 *objState, Verb v);

} // End of namespace Queen

#endif
