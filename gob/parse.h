// Script expressions and the variables block: the two evaluators of the expression byte
// code, skipping, variable references and the bounded access to the variables.
#ifndef GOB_PARSE_H
#define GOB_PARSE_H

#include "common/types.h"
#include "gob/game.h"

namespace Gob {

enum {
	kResStrSize = 200, // 199 characters and the terminator
	kExprStackSize = 20,
	kExprMaxDepth = 64, // nested subscripts and function arguments
	// Value kinds on the evaluation stack.
	kKindInt = 20,
	kKindStr = 22,
	kKindFalse = 23,
	kKindTrue = 24,
	// Pointer kinds of encoded string operands.
	kPtrTot = 0,
	kPtrVar = 1,
	kPtrResStr = 2
};

// The script position inside game_totFileData, null when no block runs.
extern byte *inter_execPos;
// The variables block: 32-bit little-endian cells, kept across TOT files.
extern byte *inter_variables;
extern uint32 inter_variablesSize; // bytes
extern int16 inter_animDataSize;
extern int32 inter_resVal;
extern char inter_resStr[kResStrSize];

void parse_reset();

// Makes the variables block hold at least size bytes; new bytes are zero.
void inter_growVariables(uint32 size);
void inter_freeVariables();

// Bounded access at a byte offset: outside the block a read gives 0 and a write is
// dropped, each with a warning.
uint32 var_read32(int32 offset);
void var_write32(int32 offset, uint32 value);
byte var_read8(int32 offset);
void var_write8(int32 offset, byte value);
// The string at offset, cut at 199 characters and at the block's end, into out.
void var_readStr(int32 offset, char *out);
// Writes str and its terminator at offset, cut at the block's end (still terminated).
void var_writeStr(int32 offset, const char *str);
// Writable bytes at offset (0 outside the block).
uint32 var_room(int32 offset);

inline uint32 VAR(int32 index) { return var_read32(index * 4); }
inline void WRITE_VAR(int32 index, uint32 value) { var_write32(index * 4, value); }

// Fatal: a script read of n bytes at the position passes the TOT data.
[[noreturn]] void inter_badRead(int32 n);

// Script reads at inter_execPos; a read outside the TOT data is fatal, naming the TOT
// and the offset.
inline void inter_need(int32 n) {
	if (!inter_execPos || inter_execPos < game_totFileData ||
	    (uint32)(inter_execPos - game_totFileData) + (uint32)n > game_totSize)
		inter_badRead(n);
}
inline byte inter_fetch8() {
	inter_need(1);
	return *inter_execPos++;
}
inline byte inter_peek8() {
	inter_need(1);
	return *inter_execPos;
}
inline int16 inter_load16() {
	inter_need(2);
	const int16 v = (int16)(inter_execPos[0] | (inter_execPos[1] << 8));
	inter_execPos += 2;
	return v;
}
int32 inter_load32();
// Moves the position n bytes on (checked as a read).
void inter_skip(int32 n);
// The script offset of the position (-1 when null).
int32 inter_offset();
// Moves the position to a TOT offset; fatal outside the TOT data.
void inter_setPos(int32 offset);

uint32 encodePtr(const byte *ptr, int type);
byte *decodePtr(uint32 n);

int16 parse_parseExpr(byte stopToken, byte *resultType);
int16 parse_parseValExpr();
void parse_skipExpr(byte stopToken);
int32 parse_parseVarIndex();

byte inter_evalExpr(int16 *pRes);
bool inter_evalBoolResult();
byte inter_storeResult();

} // End of namespace Gob

#endif
