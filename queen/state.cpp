// The packed state word of objects and items: grab, facing, default verb, on/off, talk, use.
#include "queen/state.h"

namespace Queen {

// Bits 2 and 3 index the table: state 0x0C gives 3, DIR_FRONT. The mask keeps the index within the
// four entries.
Direction findDirection(uint16 state) {
	static const Direction sd[] = { DIR_BACK, DIR_RIGHT, DIR_LEFT, DIR_FRONT };
	return sd[(state >> 2) & 3];
}

uint16 findGrab(uint16 state) {
	return state & 3;
}

// The flag is stored inverted: a set bit 8 means off. findTalk() and findUse() read bits 9 and 10
// the same way.
uint16 findOn(uint16 state) {
	return (state & (1 << 8)) ? 0 : 1;
}

uint16 findTalk(uint16 state) {
	return (state & (1 << 9)) ? 0 : 1;
}

uint16 findUse(uint16 state) {
	return (state & (1 << 10)) ? 0 : 1;
}

// Bits 4 to 7 hold the verb code, so 0x60 gives 6, VERB_LOOK_AT. Codes without a verb give
// VERB_NONE.
Verb findDefaultVerb(uint16 state) {
	static const Verb sdv[] = {
		VERB_NONE, VERB_OPEN, VERB_NONE, VERB_CLOSE,
		VERB_NONE, VERB_NONE, VERB_LOOK_AT, VERB_MOVE,
		VERB_GIVE, VERB_TALK_TO, VERB_NONE, VERB_NONE,
		VERB_USE, VERB_NONE, VERB_PICK_UP, VERB_NONE
	};
	return sdv[(state >> 4) & 0xF];
}

// Values other than 0 and 1 leave the state unchanged.
void alterOn(uint16 *objState, uint16 on) {
	if (on == 0)
		*objState |= (1 << 8);
	else if (on == 1)
		*objState &= ~(1 << 8);
}

// Reverses the table in findDefaultVerb(), so the two must agree. Verbs not listed store 0, which
// reads back as VERB_NONE; the other bits are kept.
void alterDefaultVerb(uint16 *objState, Verb v) {
	uint16 val;
	switch (v) {
	case VERB_OPEN:
		val = 1;
		break;
	case VERB_CLOSE:
		val = 3;
		break;
	case VERB_MOVE:
		val = 7;
		break;
	case VERB_GIVE:
		val = 8;
		break;
	case VERB_USE:
		val = 12;
		break;
	case VERB_PICK_UP:
		val = 14;
		break;
	case VERB_TALK_TO:
		val = 9;
		break;
	case VERB_LOOK_AT:
		val = 6;
		break;
	default:
		val = 0;
		break;
	}
	*objState = (uint16)((*objState & ~0xF0) | (val << 4));
}

} // End of namespace Queen
