// Script expressions and the variables block: the two evaluators of the expression byte
// code, skipping, variable references and the bounded access to the variables.
#include "gob/parse.h"

#include "common/debug.h"
#include "gob/game.h"
#include "gob/util.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Gob {

// Evaluates script expressions straight from the byte code at the cursor inter_execPos and keeps
// the variables block they work on. parse_parseValExpr yields a 16-bit number and closes on the
// first code that is neither operator, bracket nor operand; parse_parseExpr works in 32 bits with
// strings and truth values, closes on a given stop code and leaves its result in inter_resVal or
// inter_resStr. The two call each other for subscripts and function arguments, all moving the same
// cursor, so it must stand inside the TOT data beforehand. Strings travel as encoded pointers, a
// region number plus an offset, and loadStr turns them into text.
byte *inter_execPos;
// Heap block owned here. inter_growVariables may move it, so a raw pointer into it lasts only
// until the next growth; byte offsets stay good.
byte *inter_variables;
uint32 inter_variablesSize;
// Scales string-array elements in strArrayOffset: one element spans four times this many bytes, 40
// at the default of 10.
int16 inter_animDataSize = 10;
// Integer result of the last full evaluation. A string or truth result leaves the old number here,
// so look at the result kind first.
int32 inter_resVal;
// Holds the string result and is also the work buffer in which concatenations and string
// comparisons build their left side.
char inter_resStr[kResStrSize];

namespace {

// Number of DepthGuard objects now alive, shared by the evaluators, parse_skipExpr and
// parse_parseVarIndex.
int exprDepth = 0;

// Keeps hostile nesting of subscripts and function arguments off the native stack.
struct DepthGuard {
	DepthGuard() {
		if (++exprDepth > kExprMaxDepth)
			error("parse: %s: expression nested deeper than %d at offset %d", game_curTotFile, kExprMaxDepth,
			      inter_offset());
	}
	// Runs on each return path, so the early returns in the evaluators need no bookkeeping of
	// their own.
	~DepthGuard() { exprDepth--; }
};

// Division by zero gives 0. So does INT32_MIN / -1, whose true quotient does not fit in 32 bits.
int32 div32(int32 a, int32 b) {
	if (b == 0 || (a == INT32_MIN && b == -1))
		return 0;
	return a / b;
}

int32 mod32(int32 a, int32 b) {
	// A remainder by -1 is 0 for any number; answering it here avoids the overflowing division
	// INT32_MIN / -1.
	if (b == 0 || b == -1)
		return 0;
	return a % b;
}

int16 div16(int16 a, int16 b) {
	// The quotient -32768 / -1 would be 32768, one more than an int16 holds, so it gives 0 as
	// well.
	if (b == 0 || (a == INT16_MIN && b == -1))
		return 0;
	return (int16)(a / b);
}

int16 mod16(int16 a, int16 b) {
	if (b == 0 || b == -1)
		return 0;
	return (int16)(a % b);
}

// Multiply, divide, remainder and and (operators 5 to 8) in 16 bits.
int16 fold16(byte op, int16 a, int16 b) {
	switch (op) {
	case 5:
		// The product is formed as an int and then cut to its low 16 bits: 300 * 300 = 90000
		// becomes 24464.
		return (int16)(a * b);
	case 6:
		return div16(a, b);
	case 7:
		return mod16(a, b);
	default:
		return (int16)(a & b);
	}
}

// Newton's method in integers, rounding down; zero and negative input give 0. For 10 the guesses
// run 5, 3, 3 and the result is 3.
int32 isqrt(int32 value) {
	if (value <= 0)
		return 0;
	int32 prev2 = 1, prev1 = 1, guess = 1;
	for (int i = 0; i < 64; i++) {
		guess = (guess + value / guess) / 2;
		// Integer guesses may swing between two neighbours instead of settling, so the guess
		// before last is compared too. For 3 they run 1, 2, 1 and stop at 1.
		if (guess == prev1 || guess == prev2)
			break;
		prev2 = prev1;
		prev1 = guess;
	}
	return guess;
}

// Region type in the top four bits, offset in the low 28. A negative offset wraps to a huge one:
// -4 becomes 0x0FFFFFFC, which var_room refuses for any smaller block.
uint32 makePtr(int type, uint32 offset) { return ((uint32)type << 28) | (offset & 0x0FFFFFFF); }

// The string an encoded pointer names, cut at 199 characters and at its region's end.
void loadStr(uint32 encoded, char *out) {
	// The caller's buffer must hold kResStrSize bytes, since up to kResStrSize - 1 characters and
	// a terminator are written.
	const uint32 offset = encoded & 0x0FFFFFFF;
	const byte *base = nullptr;
	uint32 size = 0;
	switch (encoded >> 28) {
	case kPtrTot:
		base = game_totFileData;
		size = game_totSize;
		break;
	case kPtrVar:
		var_readStr((int32)offset, out);
		return;
	case kPtrResStr:
		base = (const byte *)inter_resStr;
		size = kResStrSize;
		break;
	default:
		error("decodePtr: Unknown pointer type");
	}
	uint32 n = 0;
	// An offset past the region or a missing TOT block ends the loop at once and gives an empty
	// string.
	while (base && offset + n < size && n < kResStrSize - 1 && base[offset + n]) {
		out[n] = (char)base[offset + n];
		n++;
	}
	out[n] = 0;
}

// Brings the left string of a string operation into inter_resStr.
void toResStr(int32 &encoded) {
	// The text already starts at the front of inter_resStr, so a chain of concatenations keeps
	// appending without copying it again.
	if (((uint32)encoded >> 28) == kPtrResStr && (encoded & 0x0FFFFFFF) == 0)
		return;
	// Goes through a temporary because the source may itself lie inside inter_resStr, and strcpy
	// must not overlap.
	char tmp[kResStrSize];
	loadStr((uint32)encoded, tmp);
	strcpy(inter_resStr, tmp);
	encoded = (int32)makePtr(kPtrResStr, 0);
}

void concat(int32 &left, int32 right) {
	char tmp[kResStrSize];
	// The right string is fetched first: it may refer to inter_resStr, which toResStr is about to
	// overwrite.
	loadStr((uint32)right, tmp);
	toResStr(left);
	const size_t len = strlen(inter_resStr);
	// Appends only what still fits; the rest of a long result is dropped and the terminator kept.
	strncat(inter_resStr, tmp, kResStrSize - 1 - len);
}

// Offsets far outside any variables block are held there, so damaged subscripts cannot
// overflow; their accesses are refused all the same.
int32 clampOffset(int64 v) {
	// Small enough that adding a 16-bit base and multiplying by 4 still fits in an int32, as the
	// callers do for integer arrays.
	const int64 kFar = 0x1000000;
	return (int32)(v < -kFar ? -kFar : (v > kFar ? kFar : v));
}

// Array subscripts at the position: the row-major element offset.
int32 parseSubscripts(byte dimCount, const byte *dims) {
	// Each step multiplies by the current dimension and adds its subscript. Dimensions 3, 4 with
	// subscripts 2, 1 give (0 * 3 + 2) * 4 + 1 = 9. Subscripts are not compared with their
	// dimensions; only the final variable access is bounded.
	int32 offset = 0;
	for (byte dim = 0; dim < dimCount; dim++) {
		const int16 sub = parse_parseValExpr();
		offset = clampOffset((int64)offset * dims[dim] + sub);
	}
	return offset;
}

// The byte offset of a string-array element.
int32 strArrayOffset(int32 base, int32 offset) { return clampOffset((int64)base * 4 + (int64)offset * 4 * inter_animDataSize); }

// The dimension bytes of an array reference, copied so the position may move on.
byte readDims(byte *dims) {
	// The count is one byte, so dims needs room for 255 entries; callers pass 256.
	const byte dimCount = inter_fetch8();
	for (byte i = 0; i < dimCount; i++)
		dims[i] = inter_fetch8();
	return dimCount;
}

// Applies a function code to its evaluated argument. Codes 0, 1 and 6 take the square root only
// when full is set; the 16-bit evaluator passes false and gets the argument back unchanged.
int32 applyFunction(byte func, int32 value, bool full) {
	switch (func) {
	case 0:
	case 1:
	case 6:
		return full ? isqrt(value) : value;
	case 5:
		// Squares in unsigned arithmetic, so a large value wraps instead of overflowing a signed
		// type.
		return (int32)((uint32)value * (uint32)value);
	case 7:
		// INT32_MIN has no positive counterpart in 32 bits and is returned as it is.
		return value == INT32_MIN ? value : (value < 0 ? -value : value);
	case 10:
		return util_getRandom((int16)value);
	default:
		return value;
	}
}

} // End of anonymous namespace

// Must not run during an evaluation: the guards still alive would then take the zeroed depth count
// below zero.
void parse_reset() {
	inter_execPos = nullptr;
	inter_freeVariables();
	inter_animDataSize = 10;
	inter_resVal = 0;
	memset(inter_resStr, 0, sizeof(inter_resStr));
	exprDepth = 0;
}

// Makes the block at least this large and never shrinks it; existing contents are kept.
void inter_growVariables(uint32 size) {
	// The pointer is tested as well, so a first call with size 0 still allocates. It gets 4 bytes,
	// but the recorded size stays 0 and accesses are still refused.
	if (size <= inter_variablesSize && inter_variables)
		return;
	byte *grown = (byte *)realloc(inter_variables, size ? size : 4);
	if (!grown)
		error("inter_growVariables: cannot allocate %u bytes of variables", size);
	// realloc leaves the added bytes undefined. Growing from 100 to 160 clears bytes 100 to 159,
	// so new variables start at 0.
	if (size > inter_variablesSize)
		memset(grown + inter_variablesSize, 0, size - inter_variablesSize);
	inter_variables = grown;
	if (size > inter_variablesSize)
		inter_variablesSize = size;
}

void inter_freeVariables() {
	free(inter_variables);
	inter_variables = nullptr;
	inter_variablesSize = 0;
}

// Bytes from the offset to the end of the block, or 0 when the offset is outside or there is no
// block. The accessors below base their checks on it: in a 100-byte block a 32-bit access at 96
// has room 4 and passes, at 97 it has 3 and is refused.
uint32 var_room(int32 offset) {
	if (!inter_variables || offset < 0 || (uint32)offset >= inter_variablesSize)
		return 0;
	return inter_variablesSize - (uint32)offset;
}

uint32 var_read32(int32 offset) {
	if (var_room(offset) < 4) {
		warning("%s: variable read at byte %d outside the %u-byte block", game_curTotFile, offset, inter_variablesSize);
		return 0;
	}
	// Assembled low byte first, which works at unaligned offsets and gives the same value on any
	// host byte order.
	const byte *p = inter_variables + offset;
	return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
}

void var_write32(int32 offset, uint32 value) {
	if (var_room(offset) < 4) {
		warning("%s: variable write at byte %d outside the %u-byte block dropped", game_curTotFile, offset,
		        inter_variablesSize);
		return;
	}
	byte *p = inter_variables + offset;
	p[0] = (byte)value;
	p[1] = (byte)(value >> 8);
	p[2] = (byte)(value >> 16);
	p[3] = (byte)(value >> 24);
}

byte var_read8(int32 offset) {
	if (var_room(offset) < 1) {
		warning("%s: variable read at byte %d outside the %u-byte block", game_curTotFile, offset, inter_variablesSize);
		return 0;
	}
	return inter_variables[offset];
}

void var_write8(int32 offset, byte value) {
	if (var_room(offset) < 1) {
		warning("%s: variable write at byte %d outside the %u-byte block dropped", game_curTotFile, offset,
		        inter_variablesSize);
		return;
	}
	inter_variables[offset] = value;
}

// Out must hold kResStrSize bytes. An offset outside the block warns and yields an empty string,
// so out is terminated in every case.
void var_readStr(int32 offset, char *out) {
	const uint32 room = var_room(offset);
	if (room == 0)
		warning("%s: string read at byte %d outside the %u-byte block", game_curTotFile, offset, inter_variablesSize);
	uint32 n = 0;
	while (n < room && n < kResStrSize - 1 && inter_variables[offset + n]) {
		out[n] = (char)inter_variables[offset + n];
		n++;
	}
	out[n] = 0;
}

void var_writeStr(int32 offset, const char *str) {
	const uint32 room = var_room(offset);
	if (room == 0) {
		warning("%s: string write at byte %d outside the %u-byte block dropped", game_curTotFile, offset,
		        inter_variablesSize);
		return;
	}
	uint32 len = (uint32)strlen(str);
	// One byte is reserved for the terminator. Room is at least 1 here, so the subtraction cannot
	// wrap.
	if (len > room - 1)
		len = room - 1;
	// memmove, because the source may lie in the variables block itself and overlap the target.
	memmove(inter_variables + offset, str, len);
	inter_variables[offset + len] = 0;
}

void inter_badRead(int32 n) {
	// Checked first because the offset in the second message needs a real position.
	if (!inter_execPos)
		error("%s: script read with no block running", game_curTotFile);
	error("%s: script read of %d bytes at offset %ld passes the end of the TOT data (%u bytes)", game_curTotFile, n,
	      (long)(inter_execPos - game_totFileData), game_totSize);
}

int32 inter_load32() {
	inter_need(4);
	const byte *p = inter_execPos;
	inter_execPos += 4;
	return (int32)((uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24));
}

// Moves the cursor either way. Going back is checked against the start of the TOT data: from
// offset 3 a skip of -4 is refused.
void inter_skip(int32 n) {
	if (n < 0) {
		if (!inter_execPos || inter_execPos - game_totFileData < -n)
			inter_badRead(n);
		inter_execPos += n;
		return;
	}
	inter_need(n);
	inter_execPos += n;
}

int32 inter_offset() { return inter_execPos ? (int32)(inter_execPos - game_totFileData) : -1; }

// An offset equal to the size is refused too, as there would be no byte to read there.
void inter_setPos(int32 offset) {
	if (!game_totFileData || offset < 0 || (uint32)offset >= game_totSize)
		error("%s: script offset %d outside the TOT data (%u bytes)", game_curTotFile, offset, game_totSize);
	inter_execPos = game_totFileData + offset;
}

// The pointer must lie in the region named by type, since the offset is the distance from that
// region's start.
uint32 encodePtr(const byte *ptr, int type) {
	switch (type) {
	case kPtrTot:
		return makePtr(type, (uint32)(ptr - game_totFileData));
	case kPtrVar:
		return makePtr(type, (uint32)(ptr - inter_variables));
	case kPtrResStr:
		return makePtr(type, (uint32)(ptr - (const byte *)inter_resStr));
	default:
		error("encodePtr: Unknown pointer type");
	}
}

// Gives a raw address without comparing the offset with the region's size; that is up to the
// caller.
byte *decodePtr(uint32 n) {
	switch (n >> 28) {
	case kPtrTot:
		return game_totFileData + (n & 0x0FFFFFFF);
	case kPtrVar:
		return inter_variables + (n & 0x0FFFFFFF);
	case kPtrResStr:
		return (byte *)inter_resStr + (n & 0x0FFFFFFF);
	default:
		error("decodePtr: Unknown pointer type");
	}
}

// Moves past an expression without evaluating it, so nothing is read from variables and no result
// changes. Operand payloads are stepped over by length, so a data byte equal to the stop code does
// not end the skip.
void parse_skipExpr(byte stopToken) {
	DepthGuard guard;
	int16 num = 0;
	while (true) {
		const byte operation = inter_fetch8();
		if (operation >= 19 && operation <= 29) {
			switch (operation) {
			case 19:
				inter_skip(4);
				break;
			case 20:
			case 23:
				inter_skip(2);
				break;
			case 22:
				while (inter_fetch8() != 0) {
				}
				break;
			case 25:
				inter_skip(2);
				// Code 13 after a string reference opens a character index, itself an expression
				// that ends with code 12.
				if (inter_peek8() == 13) {
					inter_skip(1);
					parse_skipExpr(12);
				}
				break;
			case 26:
			case 28: {
				// Layout: 16-bit base, dimension count, that many dimension bytes, then one
				// subscript expression per dimension.
				inter_skip(2);
				const byte dimCount = inter_fetch8();
				inter_skip(dimCount);
				for (byte dim = 0; dim < dimCount; dim++)
					parse_skipExpr(12);
				if (operation == 28 && inter_peek8() == 13) {
					inter_skip(1);
					parse_skipExpr(12);
				}
				break;
			}
			case 29:
				inter_skip(1);
				parse_skipExpr(10);
				break;
			default:
				break;
			}
			continue;
		}
		if (operation == 9) {
			num++;
			continue;
		}
		if (operation == 10) {
			num--;
			// With stop code 10, only a closing bracket with no opening one inside the skipped
			// part ends it. In 9 ... 10 10 the count goes 1, 0, -1 and the second 10 returns.
			if (stopToken == 10 && num < 0)
				return;
			continue;
		}
		if (operation == stopToken)
			return;
	}
}

// Turns a variable reference into a byte offset in the block and moves past it. The offset is not
// checked here; the var_ accessors do that. A code that is no reference gives 0.
int32 parse_parseVarIndex() {
	DepthGuard guard;
	const byte operation = inter_fetch8();
	if (gDebugLevel >= 5)
		debug(5, "var parse = %d", operation);
	int32 temp;
	byte dims[256];
	switch (operation) {
	case 23:
		// Script indices count 4-byte cells, so index 3 is byte 12.
		return inter_load16() * 4;
	case 25:
		temp = inter_load16() * 4;
		if (gDebugLevel >= 5)
			debug(5, "oper = %d", (int)inter_peek8());
		if (inter_peek8() == 13) {
			inter_skip(1);
			const int16 sub = parse_parseValExpr();
			temp += sub;
			if (gDebugLevel >= 5)
				debug(5, "parse subscript = %d", sub);
		}
		return temp;
	case 26:
	case 28: {
		temp = inter_load16();
		const byte dimCount = readDims(dims);
		const int32 offset = parseSubscripts(dimCount, dims);
		if (operation == 26)
			return (temp + offset) * 4;
		temp = strArrayOffset(temp, offset);
		if (inter_peek8() == 13) {
			inter_skip(1);
			temp += parse_parseValExpr();
		}
		return temp;
	}
	default:
		return 0;
	}
}

// Operators and operands take alternate slots of two parallel stacks, one for codes and kinds, one
// for values. Unary minus and operators 5 to 8 fold as soon as their right operand arrives; 2 to 4
// wait for a closing code, which gives the former precedence. The closing code is consumed.
int16 parse_parseValExpr() {
	DepthGuard guard;
	// Most operands are a lone 16-bit number and its end code: taken as the loop below would
	// take them, without its stacks. Anything else, or bytes cut short, goes the long way.
	const byte *at = inter_execPos;
	// All four bytes must lie in the TOT data before at[3] is read. Bytes 20, 5, 0, 12 return 5
	// and move the cursor past the 12.
	if (at && at >= game_totFileData && (uint32)(at - game_totFileData) + 4 <= game_totSize && at[0] == 20) {
		const byte next = at[3];
		// Codes 1 to 10 and 19 to 29 would carry the expression on, so the number is not alone.
		if (!(next >= 1 && next <= 10) && !(next >= 19 && next <= 29)) {
			inter_execPos += 4;
			return (int16)(at[1] | (at[2] << 8));
		}
	}
	int16 values[kExprStackSize];
	byte operStack[kExprStackSize];
	// Zeroed so that an expression made of nothing but its closing code gives 0.
	memset(values, 0, sizeof(values));
	memset(operStack, 0, sizeof(operStack));
	int16 stkPos = -1;
	byte dims[256];

	while (true) {
		stkPos++;
		if (stkPos >= kExprStackSize)
			error("parse_parseValExpr: %s: expression at offset %d holds more than %d pending items", game_curTotFile,
			      inter_offset(), kExprStackSize);
		byte *operPtr = operStack + stkPos;
		int16 *valPtr = values + stkPos;
		const byte operation = inter_fetch8();
		if (operation >= 19 && operation <= 29) {
			*operPtr = kKindInt;
			switch (operation) {
			case 19:
				*valPtr = (int16)inter_load32();
				break;
			case 20:
				*valPtr = inter_load16();
				break;
			case 22:
				// Not an operand here: the string is stepped over and counts as 0.
				while (inter_fetch8() != 0) {
				}
				*valPtr = 0;
				break;
			case 23:
				*valPtr = (int16)VAR(inter_load16());
				break;
			case 25: {
				const int32 temp = inter_load16() * 4;
				// Steps over the index marker without testing it: in this evaluator a string
				// counts only through one of its characters.
				inter_skip(1);
				const int16 index = parse_parseValExpr();
				*valPtr = var_read8(temp + index);
				break;
			}
			case 26:
			case 28: {
				const int32 base = inter_load16();
				const byte dimCount = readDims(dims);
				const int32 offset = parseSubscripts(dimCount, dims);
				if (operation == 26) {
					*valPtr = (int16)var_read32((base + offset) * 4);
				} else {
					inter_skip(1);
					const int16 index = parse_parseValExpr();
					*valPtr = var_read8(strArrayOffset(base, offset) + index);
				}
				break;
			}
			case 29: {
				const byte func = inter_fetch8();
				// The nested evaluation stores its number in inter_resVal, so a function call in a
				// subscript overwrites the previous result there.
				parse_parseExpr(10, nullptr);
				*valPtr = (int16)applyFunction(func, inter_resVal, false);
				break;
			}
			default:
				*valPtr = 0;
				break;
			}
			// Minus takes the operand just read: the result goes into the operator's slot and the
			// stack shrinks by one.
			if (stkPos > 0 && operPtr[-1] == 1) {
				stkPos--;
				operPtr--;
				valPtr--;
				*operPtr = kKindInt;
				valPtr[0] = (int16)-valPtr[1];
			}
			// In 2 + 3 * 4 the slots are 2, +, 3, *, 4; the product 12 replaces the 3 at once and
			// + stays pending.
			if (stkPos > 1 && operPtr[-1] >= 5 && operPtr[-1] <= 8) {
				valPtr[-2] = fold16(operPtr[-1], valPtr[-2], valPtr[0]);
				stkPos -= 2;
			}
			continue;
		}
		if (operation >= 1 && operation <= 9) {
			*operPtr = operation;
			continue;
		}
		// Code 10 and every other code close.
		while (stkPos >= 2) {
			// The bracket's slot takes over the value inside it, after which a minus or a 5 to 8
			// operator waiting before the bracket can be applied. For 2 * (3 + 4) the 7 moves into
			// the bracket's slot and folds to 14 in slot 0.
			if (operStack[stkPos - 2] == 9) {
				values[stkPos - 2] = values[stkPos - 1];
				operStack[stkPos - 2] = kKindInt;
				stkPos--;
				if (stkPos >= 2 && operStack[stkPos - 2] == 1) {
					values[stkPos - 2] = (int16)-values[stkPos - 1];
					operStack[stkPos - 2] = kKindInt;
					stkPos--;
				}
				if (stkPos >= 3 && operStack[stkPos - 2] >= 5 && operStack[stkPos - 2] <= 8) {
					values[stkPos - 3] = fold16(operStack[stkPos - 2], values[stkPos - 3], values[stkPos - 1]);
					stkPos -= 2;
				}
				// One code 10 closes one bracket; any other closing code goes on through all that
				// are still open.
				if (operation == 10)
					break;
				continue;
			}
			// An operator with no left operand (damaged code) ends the reduction.
			if (stkPos < 3)
				break;
			const byte op = operStack[stkPos - 2];
			if (op >= 2 && op <= 4) {
				// Pending operators are met from the right, yet each is applied to the first value
				// of its run, which keeps subtraction left to right. 10 - 3 - 2 goes 10 - 2 = 8,
				// then 8 - 3 = 5, not 10 - (3 - 2).
				int16 runStart = 0;
				for (int16 i = stkPos - 2; i >= 0; i--) {
					if (operStack[i] == 9) {
						runStart = i + 1;
						break;
					}
				}
				const int16 r = values[stkPos - 1];
				if (op == 2)
					values[runStart] = (int16)(values[runStart] + r);
				else if (op == 3)
					values[runStart] = (int16)(values[runStart] - r);
				else
					values[runStart] |= r;
				stkPos -= 2;
			} else if (op >= 5 && op <= 8) {
				values[stkPos - 3] = fold16(op, values[stkPos - 3], values[stkPos - 1]);
				stkPos -= 2;
			} else {
				break;
			}
		}
		if (operation == 10) {
			// The bracket code needs no slot, so stepping back lets the next code reuse it.
			stkPos--;
			continue;
		}
		return values[0];
	}
}

namespace {

// Folds left (slot l), operator and right (slot r) of the full evaluator.
void foldArith(byte op, byte *operStack, int32 *values, int16 l, int16 r) {
	int32 &a = values[l];
	const int32 b = values[r];
	switch (op) {
	case 5:
		// Unsigned arithmetic makes an overflowing product wrap to its low 32 bits.
		a = (int32)((uint32)a * (uint32)b);
		break;
	case 6:
		a = div32(a, b);
		break;
	case 7:
		a = mod32(a, b);
		break;
	case 8:
		a &= b;
		break;
	}
	(void)operStack;
}

// Replaces the operator in slot at by its result, taken from slot at + 1; callers then drop one
// slot. Code 11 works on the kind stack because truth values are stored there and not among the
// values.
void applyUnary(byte *operStack, int32 *values, int16 at) {
	if (operStack[at] == 1) {
		operStack[at] = kKindInt;
		values[at] = (int32)(0u - (uint32)values[at + 1]);
	} else {
		operStack[at] = operStack[at + 1] == kKindFalse ? kKindTrue : kKindFalse;
	}
}

} // End of anonymous namespace

// Each slot pairs a kind or operator code with a value: the number, or an encoded pointer for a
// string. The result kind goes to resultType, which may be null; the return value is always 0.
int16 parse_parseExpr(byte stopToken, byte *resultType) {
	DepthGuard guard;
	int32 values[kExprStackSize];
	byte operStack[kExprStackSize];
	memset(values, 0, sizeof(values));
	memset(operStack, 0, sizeof(operStack));
	int16 stkPos = -1;
	byte dims[256];

	while (true) {
		stkPos++;
		if (stkPos >= kExprStackSize)
			error("parse_parseExpr: %s: expression at offset %d holds more than %d pending items", game_curTotFile,
			      inter_offset(), kExprStackSize);
		byte *operPtr = operStack + stkPos;
		int32 *valPtr = values + stkPos;
		byte operation = inter_fetch8();

		if (operation >= 19 && operation <= 29) {
			switch (operation) {
			case 19:
				*operPtr = kKindInt;
				*valPtr = inter_load32();
				break;
			case 20:
				*operPtr = kKindInt;
				*valPtr = inter_load16();
				break;
			case 22:
				*operPtr = kKindStr;
				*valPtr = (int32)makePtr(kPtrTot, (uint32)inter_offset());
				while (inter_fetch8() != 0) {
				}
				break;
			case 23:
				*operPtr = kKindInt;
				*valPtr = (int32)VAR(inter_load16());
				break;
			case 25: {
				const int32 temp = inter_load16() * 4;
				*operPtr = kKindStr;
				*valPtr = (int32)makePtr(kPtrVar, (uint32)temp);
				// Without an index the operand is the string itself; with one it becomes the
				// integer value of a single character.
				if (inter_peek8() == 13) {
					inter_skip(1);
					const int16 index = parse_parseValExpr();
					*operPtr = kKindInt;
					*valPtr = var_read8(temp + index);
				}
				break;
			}
			case 26:
			case 28: {
				const int32 base = inter_load16();
				const byte dimCount = readDims(dims);
				const int32 offset = parseSubscripts(dimCount, dims);
				if (operation == 26) {
					*operPtr = kKindInt;
					*valPtr = (int32)var_read32((base + offset) * 4);
				} else {
					const int32 at = strArrayOffset(base, offset);
					*operPtr = kKindStr;
					*valPtr = (int32)makePtr(kPtrVar, (uint32)at);
					if (inter_peek8() == 13) {
						inter_skip(1);
						const int16 index = parse_parseValExpr();
						*operPtr = kKindInt;
						*valPtr = var_read8(at + index);
					}
				}
				break;
			}
			case 29: {
				const byte func = inter_fetch8();
				parse_parseExpr(10, nullptr);
				inter_resVal = applyFunction(func, inter_resVal, true);
				*operPtr = kKindInt;
				*valPtr = inter_resVal;
				break;
			}
			default:
				// Undefined operand codes give the integer 0.
				*operPtr = kKindInt;
				*valPtr = 0;
				break;
			}

			if (stkPos > 0 && (operPtr[-1] == 1 || operPtr[-1] == 11)) {
				stkPos--;
				operPtr--;
				valPtr--;
				applyUnary(operStack, values, stkPos);
			}
			if (stkPos > 1) {
				const byte op = operPtr[-1];
				if (op >= 5 && op <= 8) {
					foldArith(op, operStack, values, stkPos - 2, stkPos);
					stkPos -= 2;
				} else if (op == 2 && operPtr[-2] == kKindStr) {
					concat(values[stkPos - 2], values[stkPos]);
					stkPos -= 2;
				}
			}
			continue;
		}

		if (operation >= 1 && operation <= 11 && operation != 10) {
			*operPtr = operation;
			continue;
		}

		if (operation >= 32 && operation <= 37) {
			// A pending 2 to 4 operator is folded before the comparison is stacked, so its left
			// side is one value: 2 + 3 < 6 leaves 5 in slot 0 and the comparison in slot 1.
			if (stkPos >= 3 && operStack[stkPos - 2] >= 2 && operStack[stkPos - 2] <= 4) {
				int32 &l = values[stkPos - 3];
				const int32 r = values[stkPos - 1];
				switch (operStack[stkPos - 2]) {
				case 2:
					if (operStack[stkPos - 3] == kKindStr)
						concat(l, r);
					else
						l = (int32)((uint32)l + (uint32)r);
					break;
				case 3:
					l = (int32)((uint32)l - (uint32)r);
					break;
				case 4:
					l |= r;
					break;
				}
				stkPos -= 2;
			}
			operStack[stkPos] = operation;
			continue;
		}

		// Codes 30, 31, 10, the stop code, and codes the byte code does not define close.
		while (stkPos >= 2) {
			// Codes 30 and 31 do not close a bracket; they only reduce what stands after it.
			if (operStack[stkPos - 2] == 9 && (operation == 10 || operation == stopToken)) {
				operStack[stkPos - 2] = operStack[stkPos - 1];
				// Truth values live in the kind stack alone, so only numbers and strings have a
				// value to move.
				if (operStack[stkPos - 1] == kKindInt || operStack[stkPos - 1] == kKindStr)
					values[stkPos - 2] = values[stkPos - 1];
				stkPos--;
				if (stkPos >= 2 && (operStack[stkPos - 2] == 1 || operStack[stkPos - 2] == 11)) {
					applyUnary(operStack, values, stkPos - 2);
					stkPos--;
				}
				if (stkPos >= 3 && operStack[stkPos - 2] >= 5 && operStack[stkPos - 2] <= 8) {
					foldArith(operStack[stkPos - 2], operStack, values, stkPos - 3, stkPos - 1);
					stkPos -= 2;
				}
				// A plain closing bracket stops after its own bracket, while the stop code keeps
				// reducing to the bottom of the stack.
				if (operation != stopToken)
					break;
				continue;
			}

			// A fold needs left operand, operator and right operand below the closing code's own
			// slot.
			if (stkPos < 3)
				break;
			const byte op = operStack[stkPos - 2];
			const int16 l = stkPos - 3, r = stkPos - 1;
			if (op >= 2 && op <= 4) {
				int16 runStart = 0;
				for (int16 i = stkPos - 2; i >= 0; i--) {
					// Besides an opening bracket, a comparison or a 30 or 31 also bounds the run,
					// so 1 < 5 - 2 subtracts from the 5 and not from the 1.
					if (operStack[i] == 9 || operStack[i] > 29) {
						runStart = i + 1;
						break;
					}
				}
				if (op == 2) {
					if (operStack[runStart] == kKindStr)
						concat(values[runStart], values[r]);
					else
						values[runStart] = (int32)((uint32)values[runStart] + (uint32)values[r]);
				} else if (op == 3) {
					values[runStart] = (int32)((uint32)values[runStart] - (uint32)values[r]);
				} else {
					values[runStart] |= values[r];
				}
			} else if (op >= 5 && op <= 8) {
				foldArith(op, operStack, values, l, r);
			} else if (op == 30) {
				// 30 acts as "or": a false left side takes the right side's kind, a true one
				// stands. 31 below is the matching "and".
				if (operStack[l] == kKindFalse)
					operStack[l] = operStack[r];
			} else if (op == 31) {
				if (operStack[l] == kKindTrue)
					operStack[l] = operStack[r];
			} else if (op >= 32 && op <= 37) {
				int cmp;
				if (operStack[l] == kKindInt) {
					cmp = values[l] < values[r] ? -1 : (values[l] > values[r] ? 1 : 0);
				} else if (operStack[l] == kKindStr) {
					char right[kResStrSize];
					// The right string is copied out before toResStr reuses inter_resStr for the
					// left one.
					loadStr((uint32)values[r], right);
					toResStr(values[l]);
					cmp = strcmp(inter_resStr, right);
				} else {
					cmp = 0;
				}
				bool holds = false;
				switch (op) {
				case 32:
					holds = cmp < 0;
					break;
				case 33:
					holds = cmp <= 0;
					break;
				case 34:
					holds = cmp > 0;
					break;
				case 35:
					holds = cmp >= 0;
					break;
				case 36:
					holds = cmp == 0;
					break;
				case 37:
					holds = cmp != 0;
					break;
				}
				operStack[l] = holds ? kKindTrue : kKindFalse;
			} else {
				break;
			}
			stkPos -= 2;
		}

		// With no left operand there is no slot stkPos - 1 to test, so the operator is just
		// stacked.
		if ((operation == 30 || operation == 31) && stkPos == 0) {
			operStack[stkPos] = operation;
			continue;
		}
		if (operation == 30 || operation == 31) {
			// A number used as a condition becomes a truth value here: 0 is false, anything else
			// true.
			if (operStack[stkPos - 1] == kKindInt)
				operStack[stkPos - 1] = values[stkPos - 1] != 0 ? kKindTrue : kKindFalse;
			// True before "or" and false before "and" settle the outcome, so the right side is
			// skipped unread and its functions never run.
			if ((operation == 30 && operStack[stkPos - 1] == kKindTrue) ||
			    (operation == 31 && operStack[stkPos - 1] == kKindFalse)) {
				// Inside a bracket only the rest of that bracket is skipped. The bracket's slot
				// takes the truth value and evaluation goes on behind it.
				if (stkPos > 1 && operStack[stkPos - 2] == 9) {
					parse_skipExpr(10);
					operStack[stkPos - 2] = operStack[stkPos - 1];
					stkPos -= 2;
					if (stkPos > 0 && operStack[stkPos - 1] == 11) {
						applyUnary(operStack, values, stkPos - 1);
						stkPos--;
					}
					continue;
				}
				parse_skipExpr(stopToken);
				// The skip has consumed the stop code, so the loop must end as if it had just been
				// read.
				operation = stopToken;
			} else {
				operStack[stkPos] = operation;
				continue;
			}
		}

		// The code's own slot is dropped.
		stkPos--;
		if (operation == stopToken)
			break;
	}

	byte kind = operStack[0];
	switch (operStack[0]) {
	case kKindInt:
		inter_resVal = values[0];
		break;
	case kKindStr: {
		// A string still held as a reference is copied out now, so callers find the text in
		// inter_resStr wherever it came from.
		if ((uint32)values[0] != makePtr(kPtrResStr, 0)) {
			char tmp[kResStrSize];
			loadStr((uint32)values[0], tmp);
			strcpy(inter_resStr, tmp);
		}
		break;
	}
	case kKindFalse:
	case kKindTrue:
		break;
	case 11:
		kind = 10;
		break;
	// Anything that did not reduce to a value counts as the integer 0.
	default:
		inter_resVal = 0;
		kind = kKindInt;
		break;
	}
	if (resultType)
		*resultType = kind;
	return 0;
}

// Evaluates up to code 99 and returns the result kind. pRes may be null; otherwise it gets the
// number cut to 16 bits, 1 for true, and 0 for false or a string, whose text is in inter_resStr.
byte inter_evalExpr(int16 *pRes) {
	byte kind = 0;
	parse_parseExpr(99, &kind);
	if (pRes) {
		switch (kind) {
		case kKindInt:
			*pRes = (int16)inter_resVal;
			break;
		case kKindStr:
		case kKindFalse:
			*pRes = 0;
			break;
		case kKindTrue:
			*pRes = 1;
			break;
		default:
			break;
		}
	}
	return kind;
}

bool inter_evalBoolResult() {
	byte kind = 0;
	parse_parseExpr(99, &kind);
	// A string result counts as false, whatever its text.
	return kind == kKindTrue || (kind == kKindInt && inter_resVal != 0);
}

// Runs an assignment: the destination reference comes first in the byte code, then the expression.
// The destination code is peeked because parse_parseVarIndex consumes it and returns only an
// offset.
byte inter_storeResult() {
	const byte destType = inter_peek8();
	const int32 dest = parse_parseVarIndex();
	const byte kind = inter_evalExpr(nullptr);
	switch (destType) {
	case 23:
	case 26:
		var_write32(dest, (uint32)inter_resVal);
		break;
	case 25:
	case 28:
		// For a string destination an integer is stored as one character byte, with no terminator
		// added; this is how a single indexed character is set.
		if (kind == kKindInt)
			var_write8(dest, (byte)inter_resVal);
		else
			var_writeStr(dest, inter_resStr);
		break;
	default:
		break;
	}
	return kind;
}

} // End of namespace Gob
