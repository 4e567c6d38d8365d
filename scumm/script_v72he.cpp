// Humongous: the script arrays of HE 7.2 and later (two index ranges, three element widths),
// the string stack and the formatter, array ownership and resizing, the array opcodes of the
// HE 6.0 to 8.0 sets, and the tagged sub-block search of HE resources.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/file.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"

#include <cstdio>
#include <cstring>

namespace Scumm {

namespace {

// The bits an HE 8.0 array variable carries beside the id.
const uint32 kArrayIdFlags = 0x33539000;
// The largest array a script may ask for; real games stay far below it.
const uint64 kMaxHEArrayBytes = 16 * 1024 * 1024;
// Bits per element of each stored type code.
const int kTypeBits[7] = {0, 1, 4, 8, 8, 16, 32};

// The type must be 0 to 6, as it indexes the table. Part of a byte is dropped: 3 by 3 bits are 9
// bits and count as 1 byte.
uint64 heArrayBytes64(int type, int64 rows, int64 columns) {
	return (uint64)kTypeBits[type] * (uint64)rows * (uint64)columns / 8;
}

int elementBytes(int type) {
	switch (type) {
	case ScummEngine_v72he::kArrayTypeByte:
	case ScummEngine_v72he::kArrayTypeString:
		return 1;
	case ScummEngine_v72he::kArrayTypeInt:
		return 2;
	case ScummEngine_v72he::kArrayTypeDword:
		return 4;
	default:
		return 0;
	}
}

// Tells whether the header's claims fit its block. The block size counts the 20 header bytes, so
// one row of dwords 0 to 9 needs 60. The size is tested first because reading the fields already
// needs those 20 bytes.
bool headerFits(const ScummEngine_v72he::ArrayHeader *ah, uint32 blockSize) {
	if (blockSize < 20)
		return false;
	const int32 type = ah->type();
	if (type < 0 || type > 6)
		return false;
	if (ah->dim1start() < 0 || ah->dim1end() < ah->dim1start() || ah->dim2start() < 0 || ah->dim2end() < ah->dim2start())
		return false;
	const int64 columns = (int64)ah->dim1end() - ah->dim1start() + 1;
	const int64 rows = (int64)ah->dim2end() - ah->dim2start() + 1;
	return 20 + (uint64)elementBytes(type) * (uint64)rows * (uint64)columns <= blockSize;
}

} // End of anonymous namespace

// ---- HE 6.0 to 7.1: the version 6 arrays ----

void ScummEngine_v60he::setArrayOwner(int id, int owner) {
	if (_heversion >= 80)
		id &= ~kArrayIdFlags;
	if (id < 0 || id >= _numArray || !_arraySlot)
		error("o60_localizeArrayToScript(%d): array slot out of range", id);
	_arraySlot[id] = (byte)owner;
}

void ScummEngine_v60he::redimArray(int arrayVar, int newRows, int newColumns, int type) {
	const int value = readVar(arrayVar);
	if (value == 0)
		error("redimArray: Reference to zeroed array pointer");
	ArrayHeader *ah = lookupArray(arrayVar);
	if (!ah)
		error("redimArray: Invalid array (%d) reference", value);
	// Bounds are last indices, hence the + 1. The elements stay in place, so the new shape must
	// need exactly as many bytes: 20 bytes may become 10 ints, but not 11.
	const int64 newSize = (int64)(type == kArrayTypeInt ? 2 : 1) * ((int64)newRows + 1) * ((int64)newColumns + 1);
	const int64 oldSize = (int64)ah->dim1() * ah->dim2() * (ah->type() == kArrayTypeInt ? 2 : 1);
	// The header keeps each size in 16 bits.
	if (newSize != oldSize || newRows < 0 || newColumns < 0 || newRows > 65534 || newColumns > 65534)
		error("redimArray: array %d redim mismatch", value);
	ah->raw[0] = (byte)(newColumns + 1);
	ah->raw[1] = (byte)((newColumns + 1) >> 8);
	ah->raw[2] = (byte)type;
	ah->raw[3] = 0;
	ah->raw[4] = (byte)(newRows + 1);
	ah->raw[5] = (byte)((newRows + 1) >> 8);
}

void ScummEngine_v60he::o60_redimArray() {
	int newColumns = pop();
	int newRows = pop();
	// A single dimension may arrive as rows. Last indices of 9 for rows and 0 for columns become 0
	// and 9, one row of ten elements.
	if (newColumns == 0)
		SWAP(newColumns, newRows);
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	switch (sub) {
	case 199:
		redimArray(array, newRows, newColumns, kArrayTypeInt);
		break;
	case 202:
		redimArray(array, newRows, newColumns, kArrayTypeByte);
		break;
	default:
		error("o60_redimArray: default type %d", sub);
	}
}

void ScummEngine_v60he::o60_localizeArrayToScript() {
	setArrayOwner(pop(), _runningScriptSlot);
}

// Makes an empty string array and returns its id. The size plus one is a last index, so size 4
// gives elements 0 to 5, which leaves room for the second zero that appendStringRange writes.
int ScummEngine_v70he::setupStringArray(int size) {
	writeVar(0, 0);
	defineArray(0, kArrayTypeString, 0, size + 1);
	writeArray(0, 0, 0, 0);
	return readVar(0);
}

// ---- HE 7.2 and later ----

byte *ScummEngine_v72he::defineArray(int arrayVar, int type, int dim2start, int dim2end, int dim1start, int dim1end) {
	if (!(dim2start >= 0 && dim2start <= dim2end))
		error("defineArray: dim2start >= 0 && dim2start <= dim2end failed (%d, %d)", dim2start, dim2end);
	if (!(dim1start >= 0 && dim1start <= dim1end))
		error("defineArray: dim1start >= 0 && dim1start <= dim1end failed (%d, %d)", dim1start, dim1end);
	if (!(0 <= type && type <= 6))
		error("defineArray: 0 <= type && type <= 6 failed (%d)", type);
	// In 64 bits: large bounds must not wrap to a small block whose header still claims them.
	const int64 rows = (int64)dim2end - dim2start + 1, columns = (int64)dim1end - dim1start + 1;
	const uint64 bytes = heArrayBytes64(type, rows, columns);
	if (bytes > kMaxHEArrayBytes)
		error("defineArray: array %d of %lld x %lld elements is too large", arrayVar, (long long)rows,
		      (long long)columns);

	// The old array goes first, so its id is free again when the search for one starts.
	nukeArray(arrayVar);
	const int id = findFreeArrayId();
	debug(5, "defineArray (array %d, dim2start %d, dim2end %d dim1start %d dim1end %d", id, dim2start, dim2end,
	      dim1start, dim1end);

	// Before HE 8.0 bit 0x8000 marks a bit variable, which has no room for an id. From 8.0 on that
	// bit is allowed, and only a negative value is refused.
	if (arrayVar < 0 || (arrayVar & 0x8000 && _heversion < 80))
		error("Can't define bit variable as array pointer");

	if (type == kArrayTypeBit || type == kArrayTypeNibble)
		type = kArrayTypeByte;

	// HE 8.0 scripts see the id with flag bits, so id 5 is stored as 0x33539005. The lookups mask
	// the bits off, which gives the id back whole as long as it is below 0x1000.
	writeVar(arrayVar, _heversion >= 80 ? (int)(id | kArrayIdFlags) : id);

	// Bit and nibble requests are stored as bytes, so the block holds one byte per element.
	const uint64 stored = (uint64)elementBytes(type) * (uint64)rows * (uint64)columns;
	// The header takes 20 bytes and one more is spare. Nine requested bits would pack into 1 byte
	// but are stored as 9, so the larger figure counts and the block gets 30 bytes.
	ArrayHeader *ah = (ArrayHeader *)res.createResource(rtString, id, (uint32)(MAX(bytes, stored) + 21));
	if (!ah)
		error("defineArray: array %d has no place for id %d", arrayVar, id);
	ah->setField(0, type);
	ah->setField(1, dim1start);
	ah->setField(2, dim1end);
	ah->setField(3, dim2start);
	ah->setField(4, dim2end);
	return ah->data();
}

ScummEngine_v72he::ArrayHeader *ScummEngine_v72he::lookupHEArray(int arrayVar) {
	// Gives null for a zero, out-of-range or unloaded id, and the callers decide what that means.
	// A header that does not fit its block is fatal.
	int id = readVar(arrayVar);
	if (_heversion >= 80)
		id &= ~kArrayIdFlags;
	if (id <= 0 || id >= _numArray)
		return nullptr;
	ArrayHeader *ah = (ArrayHeader *)getResourceAddress(rtString, id);
	if (!ah)
		return nullptr;
	// A header that claims more than its block holds would lead the accesses outside it.
	if (!headerFits(ah, ResourceManager::blockSize(ah->raw)))
		error("Array %d (id %d) claims more elements than its %u bytes hold", arrayVar, id,
		      ResourceManager::blockSize(ah->raw));
	return ah;
}

int ScummEngine_v72he::readArray(int arrayVar, int row, int column) {
	debug(5, "readArray (array %d, idx2 %d, idx1 %d)", readVar(arrayVar), row, column);
	if (readVar(arrayVar) == 0)
		error("readArray: Reference to zeroed array pointer");
	ArrayHeader *ah = lookupHEArray(arrayVar);
	if (!ah)
		error("readArray: invalid array %d (%d)", arrayVar, readVar(arrayVar));
	if (row < ah->dim2start() || row > ah->dim2end() || column < ah->dim1start() || column > ah->dim1end())
		error("readArray: array %d out of bounds: [%d, %d] exceeds [%d..%d, %d..%d]", arrayVar, column, row,
		      ah->dim1start(), ah->dim1end(), ah->dim2start(), ah->dim2end());
	// Elements lie row by row, counted from the lower bounds. With rows from 0 and columns 1 to
	// 10, row 2, column 4 is element 2 * 10 + 3 = 23.
	const int64 e = ((int64)row - ah->dim2start()) * ((int64)ah->dim1end() - ah->dim1start() + 1) +
	                (column - ah->dim1start());
	const byte *p = ah->data();
	switch (ah->type()) {
	case kArrayTypeByte:
	case kArrayTypeString:
		// Bytes read back unsigned, 0 to 255, while ints and dwords are signed: 0xFFFF in an int
		// array gives -1.
		return p[e];
	case kArrayTypeInt:
		return (int16)READ_LE_UINT16(p + 2 * e);
	case kArrayTypeDword:
		return (int32)READ_LE_UINT32(p + 4 * e);
	default:
		return 0;
	}
}

void ScummEngine_v72he::writeArray(int arrayVar, int row, int column, int value) {
	debug(5, "writeArray (array %d, idx2 %d, idx1 %d, value %d)", readVar(arrayVar), row, column, value);
	if (readVar(arrayVar) == 0)
		error("writeArray: Reference to zeroed array pointer");
	ArrayHeader *ah = lookupHEArray(arrayVar);
	if (!ah)
		error("writeArray: Invalid array (%d) reference", readVar(arrayVar));
	if (row < ah->dim2start() || row > ah->dim2end() || column < ah->dim1start() || column > ah->dim1end())
		error("writeArray: array %d out of bounds: [%d, %d] exceeds [%d..%d, %d..%d]", arrayVar, column, row,
		      ah->dim1start(), ah->dim1end(), ah->dim2start(), ah->dim2end());
	const int64 e = ((int64)row - ah->dim2start()) * ((int64)ah->dim1end() - ah->dim1start() + 1) +
	                (column - ah->dim1start());
	byte *p = ah->data();
	switch (ah->type()) {
	case kArrayTypeByte:
	case kArrayTypeString:
		// Values are cut to the element's width: -1 written to a byte array reads back as 255, and
		// 65536 written to an int array as 0.
		p[e] = (byte)value;
		break;
	case kArrayTypeInt:
		WRITE_LE_UINT16(p + 2 * e, (uint16)value);
		break;
	case kArrayTypeDword:
		WRITE_LE_UINT32(p + 4 * e, (uint32)value);
		break;
	default:
		break;
	}
}

// Gives the block a new shape without moving its data; the old bytes are then read in the new
// layout. The byte total must stay equal: ten dwords, 40 bytes, may become twenty ints.
void ScummEngine_v72he::redimArray(int arrayVar, int dim2start, int dim2end, int dim1start, int dim1end, int type) {
	const int value = readVar(arrayVar);
	if (value == 0)
		error("redimArray: Reference to zeroed array pointer");
	ArrayHeader *ah = lookupHEArray(arrayVar);
	if (!ah)
		error("redimArray: Invalid array (%d) reference", value);
	const uint64 oldSize = heArrayBytes64(ah->type(), (int64)ah->dim2end() - ah->dim2start() + 1,
	                                      (int64)ah->dim1end() - ah->dim1start() + 1);
	const int64 rows = (int64)dim2end - dim2start + 1, columns = (int64)dim1end - dim1start + 1;
	// Bounds that name no elements, or more than the block holds, never fit it.
	if (type < 0 || type > 6 || dim2start < 0 || dim1start < 0 || rows < 1 || columns < 1 ||
	    heArrayBytes64(type, rows, columns) != oldSize ||
	    (uint64)elementBytes(type) * (uint64)rows * (uint64)columns + 20 > ResourceManager::blockSize(ah->raw))
		error("redimArray: array %d redim mismatch", value);
	ah->setField(0, type);
	ah->setField(1, dim1start);
	ah->setField(2, dim1end);
	ah->setField(3, dim2start);
	ah->setField(4, dim2end);
}

void ScummEngine_v72he::checkArrayLimits(int arrayVar, int dim2start, int dim2end, int dim1start, int dim1end) {
	if (dim1end < dim1start)
		error("Across max %d smaller than min %d", dim1end, dim1start);
	if (dim2end < dim2start)
		error("Down max %d smaller than min %d", dim2end, dim2start);
	ArrayHeader *ah = lookupHEArray(arrayVar);
	if (!ah)
		error("checkArrayLimits: array %d does not exist", arrayVar);
	if (dim2start < ah->dim2start() || dim2end > ah->dim2end() || dim1start < ah->dim1start() ||
	    dim1end > ah->dim1end())
		error("Invalid array access (%d,%d,%d,%d) limit (%d,%d,%d,%d)", dim2start, dim2end, dim1start, dim1end,
		      ah->dim2start(), ah->dim2end(), ah->dim1start(), ah->dim1end());
}

// Returns the address of columnStart in the given row, with the distance between rows in pitch and
// the length of the span in bytes. For ints with rows from 0 and columns 0 to 9, row 1 and columns
// 2 to 4 give offset 24, pitch 20 and 6 bytes. The caller must have checked the limits.
byte *ScummEngine_v72he::arrayRowSpan(ArrayHeader *ah, int row, int columnStart, int columnEnd, int *pitch,
                                      int *bytes) {
	const int size = elementBytes(ah->type());
	if (!size)
		error("Invalid array type");
	const int64 rowLength = (int64)ah->dim1end() - ah->dim1start() + 1;
	const int64 e = ((int64)row - ah->dim2start()) * rowLength + (columnStart - ah->dim1start());
	*pitch = (int)(rowLength * size);
	*bytes = (columnEnd - columnStart + 1) * size;
	return ah->data() + e * size;
}

void ScummEngine_v72he::copyArray(int dstVar, int dim2start, int dim2end, int dim1start, int dim1end, int srcVar,
                                  int srcDim2start, int srcDim2end, int srcDim1start, int srcDim1end) {
	debug(5, "ScummEngine_v72he::copyArray(%d, [%d,%d,%d,%d], %d, [%d,%d,%d,%d])", dstVar, dim2start, dim2end,
	      dim1start, dim1end, srcVar, srcDim2start, srcDim2end, srcDim1start, srcDim1end);
	// The limits come first: the spans below compute addresses without checking them, and the
	// lookups are used without a null test.
	checkArrayLimits(dstVar, dim2start, dim2end, dim1start, dim1end);
	checkArrayLimits(srcVar, srcDim2start, srcDim2end, srcDim1start, srcDim1end);
	const int rows = dim2end - dim2start + 1, srcRows = srcDim2end - srcDim2start + 1;
	const int columns = dim1end - dim1start + 1, srcColumns = srcDim1end - srcDim1start + 1;
	if (rows != srcRows || columns != srcColumns)
		error("Operation size mismatch (%d vs %d)(%d vs %d)", rows, srcRows, columns, srcColumns);

	ArrayHeader *dst = lookupHEArray(dstVar);
	ArrayHeader *src = lookupHEArray(srcVar);
	int dstPitch, srcPitch, bytes;

	// Headers are compared rather than variables, as two variables can hold the same id.
	if (dst != src) {
		// Equal types can copy whole row spans. Otherwise each element goes through the accessors,
		// which convert it: an int 300 becomes 44 in a byte array.
		if (dst->type() == src->type()) {
			byte *d = arrayRowSpan(dst, dim2start, dim1start, dim1end, &dstPitch, &bytes);
			const byte *s = arrayRowSpan(src, srcDim2start, srcDim1start, srcDim1end, &srcPitch, &bytes);
			for (int i = 0; i < rows; i++, d += dstPitch, s += srcPitch)
				memcpy(d, s, bytes);
		} else {
			for (int i = 0; i < rows; i++)
				for (int j = 0; j < columns; j++)
					writeArray(dstVar, dim2start + i, dim1start + j,
					           readArray(srcVar, srcDim2start + i, srcDim1start + j));
		}
		return;
	}

	if (dim2start == srcDim2start && dim1start == srcDim1start)
		return;
	// Rows that overlap are read before they are overwritten.
	if (dim2start < srcDim2start) {
		byte *d = arrayRowSpan(dst, dim2start, dim1start, dim1end, &dstPitch, &bytes);
		const byte *s = arrayRowSpan(src, srcDim2start, srcDim1start, srcDim1end, &srcPitch, &bytes);
		for (int i = 0; i < rows; i++, d += dstPitch, s += srcPitch)
			memmove(d, s, bytes);
	} else {
		// When the target starts at the same row or a higher one, the copy begins with the last
		// row. Moving rows 0 to 2 to rows 1 to 3 this way reads row 1 before it is overwritten;
		// memmove covers an overlap inside one row.
		byte *d = arrayRowSpan(dst, dim2end, dim1start, dim1end, &dstPitch, &bytes);
		const byte *s = arrayRowSpan(src, srcDim2end, srcDim1start, srcDim1end, &srcPitch, &bytes);
		for (int i = 0; i < rows; i++, d -= dstPitch, s -= srcPitch)
			memmove(d, s, bytes);
	}
}

int ScummEngine_v72he::setupStringArray(int size) {
	// Clearing variable 0 first keeps defineArray from dropping the array that the variable still
	// names, which may be the source of a copy.
	writeVar(0, 0);
	defineArray(0, kArrayTypeString, 0, 0, 0, size + 1);
	writeArray(0, 0, 0, 0);
	return readVar(0);
}

const byte *ScummEngine_v72he::getStringAddress(int i) {
	if (_heversion >= 80)
		i &= ~kArrayIdFlags;
	if (i <= 0 || i >= _numArray)
		return nullptr;
	byte *p = getResourceAddress(rtString, i);
	if (!p || ResourceManager::blockSize(p) <= 20)
		return nullptr;
	return p + 20;
}

// Unlike lookupHEArray, this returns null for a header that does not fit instead of failing. The
// size counts the bytes after the header and is set just on success.
byte *ScummEngine_v72he::heArrayBytes(int arrayId, uint32 *size) {
	if (_heversion >= 80)
		arrayId &= ~kArrayIdFlags;
	if (arrayId <= 0 || arrayId >= _numArray)
		return nullptr;
	ArrayHeader *ah = (ArrayHeader *)getResourceAddress(rtString, arrayId);
	if (!ah || !headerFits(ah, ResourceManager::blockSize(ah->raw)))
		return nullptr;
	*size = ResourceManager::blockSize(ah->raw) - 20;
	return ah->data();
}

// ---- the string stack ----

void ScummEngine_v72he::resetHE72State() {
	// Byte 0 stays a zero below the first string.
	memset(_stringStack, 0, sizeof(_stringStack));
	// The length includes that zero, so an empty stack has length 1.
	_stringStackLength = 1;
}

// Pushes the string that follows in the script, terminator included. On an empty stack "ab" fills
// bytes 1 to 3 and the length becomes 4.
void ScummEngine_v72he::o72_getScriptString() {
	for (;;) {
		const byte c = fetchScriptByte();
		// Checked before the store: the last byte of the stack is never written past.
		if (_stringStackLength < 0 || _stringStackLength >= (int)sizeof(_stringStack))
			error("String stack overflow");
		_stringStack[_stringStackLength++] = c;
		if (!c)
			break;
	}
}

// Takes one string, either from the top of the string stack, when the popped reference is -1, or
// from row 0 of an array, and terminates it. A string that is too long is fatal from the stack but
// cut from an array.
void ScummEngine_v72he::copyScriptString(byte *dst, int capacity) {
	const int ref = pop();
	int n = 0;
	if (ref == -1) {
		if (_stringStackLength <= 1 || _stringStackLength > (int)sizeof(_stringStack))
			error("String stack underflow");
		byte scratch[sizeof(_stringStack)];
		// The top byte is the terminator, so the last character is two below the length. With "ab"
		// and "c" stacked the length is 6 and the walk starts at 4.
		int len = _stringStackLength - 2;
		// Byte 0 is a zero no string overwrites, so the walk ends inside the stack.
		while (len > 0 && _stringStack[len] != 0) {
			scratch[n++] = _stringStack[len--];
			if (n >= capacity)
				error("String too long to pop");
		}
		// The walk stops on the zero that ends the string below, and that zero must stay: with
		// "ab" and "c" it is byte 3, and the new length is 4.
		_stringStackLength = len + 1;
		for (int i = 0; i < n; i++)
			dst[i] = scratch[n - 1 - i];
	} else {
		writeVar(0, ref);
		ArrayHeader *ah = lookupHEArray(0);
		if (!ah)
			readArray(0, 0, 0); // fails with the message of a missing array
		// Clipped to the caller's buffer and to the array's own row.
		for (int column = 0; n < capacity - 1; column++) {
			if (column > ah->dim1end())
				break;
			const int c = readArray(0, 0, column);
			if (!c)
				break;
			dst[n++] = (byte)c;
		}
	}
	dst[n] = 0;
}

namespace {

// Appends to a text of fixed capacity; what does not fit is dropped.
struct TextOut {
	byte *dst;
	int capacity, len;
	void put(byte c) {
		if (len < capacity - 1)
			dst[len++] = c;
	}
	void put(const char *s) {
		while (*s)
			put((byte)*s++);
	}
};

} // End of anonymous namespace

// Takes the argument count, the arguments and then the format off the stack, in that order; with
// fromScript the format is read from the script instead. %d, %x, %c and %s each use up one
// argument. The output is cut to the capacity.
void ScummEngine_v72he::formatScriptString(byte *dst, int capacity, bool fromScript) {
	int args[31] = {};
	// The popped number is the last argument's index, so -1 means no arguments and 30 fills all 31
	// cells.
	const int n = pop();
	// 31 cells: a larger count would pop values into cells that do not exist.
	if (n < -1 || n > 30)
		error("formatScriptString: %d arguments, at most 31", n + 1);
	for (int i = n; i >= 0; i--)
		args[i] = pop();

	byte format[1024];
	if (fromScript) {
		int len = 0;
		// Characters past the buffer are still fetched, so the script goes on after the
		// terminator.
		for (byte c; (c = fetchScriptByte()) != 0;)
			if (len < (int)sizeof(format) - 1)
				format[len++] = c;
		format[len] = 0;
	} else {
		copyScriptString(format, sizeof(format));
	}

	TextOut out = {dst, capacity, 0};
	int next = 0;
	char number[16];
	for (const byte *p = format; *p; p++) {
		if (*p != '%' || !p[1]) {
			out.put(*p);
			continue;
		}
		switch (p[1]) {
		case 'd':
			snprintf(number, sizeof(number), "%d", next < 31 ? args[next] : 0);
			next++;
			out.put(number);
			p++;
			break;
		case 'x':
			snprintf(number, sizeof(number), "%x", next < 31 ? args[next] : 0);
			next++;
			out.put(number);
			p++;
			break;
		case 'c':
			out.put((byte)(next < 31 ? args[next] : 0));
			next++;
			p++;
			break;
		case 's': {
			uint32 size = 0;
			// The argument is an array id. One that names no usable array adds nothing, and a text
			// without a terminator ends with its block.
			const byte *text = heArrayBytes(next < 31 ? args[next] : 0, &size);
			next++;
			for (uint32 i = 0; text && i < size && text[i]; i++)
				out.put(text[i]);
			p++;
			break;
		}
		case 'b':
			p++;
			break;
		default:
			// The letter is not skipped, so the next round handles it. "%q" comes out unchanged,
			// and "%%d" gives a % followed by a formatted number.
			out.put('%');
			break;
		}
	}
	dst[out.len] = 0;
}

// ---- array opcodes ----

namespace {

int heDimType(int sub) {
	switch (sub) {
	case 2: return ScummEngine_v72he::kArrayTypeBit;
	case 3: return ScummEngine_v72he::kArrayTypeNibble;
	case 4: return ScummEngine_v72he::kArrayTypeByte;
	case 5: return ScummEngine_v72he::kArrayTypeInt;
	case 6: return ScummEngine_v72he::kArrayTypeDword;
	case 7: return ScummEngine_v72he::kArrayTypeString;
	default: return 0;
	}
}

} // End of anonymous namespace

void ScummEngine_v72he::o72_dimArray() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	if (sub == 204) {
		nukeArray(array);
		return;
	}
	const int type = heDimType(sub);
	if (!type)
		error("o72_dimArray: default case %d", sub);
	// The popped value is the last index, so 9 gives ten elements.
	defineArray(array, type, 0, 0, 0, pop());
}

void ScummEngine_v72he::o72_dim2dimArray() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	const int type = heDimType(sub);
	if (!type)
		error("o72_dim2dimArray: default case %d", sub);
	const int a = pop();
	const int b = pop();
	defineArray(array, type, 0, b, 0, a);
}

void ScummEngine_v72he::o72_redimArray() {
	const int a = pop();
	const int b = pop();
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	int type;
	switch (sub) {
	case 4: type = kArrayTypeByte; break;
	case 5: type = kArrayTypeInt; break;
	case 6: type = kArrayTypeDword; break;
	default: error("o72_redimArray: default type %d", sub);
	}
	redimArray(array, 0, b, 0, a, type);
}

void ScummEngine_v72he::o72_getArrayDimSize() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	const ArrayHeader *ah = lookupHEArray(array);
	// A missing array answers 0 for every request, even for an unknown code, so scripts can ask
	// without failing.
	if (!ah) {
		push(0);
		return;
	}
	switch (sub) {
	case 1:
	case 3: push(ah->dim1end() - ah->dim1start() + 1); break;
	case 2: push(ah->dim2end() - ah->dim2start() + 1); break;
	case 4: push(ah->dim1start()); break;
	case 5: push(ah->dim1end()); break;
	case 6: push(ah->dim2start()); break;
	case 7: push(ah->dim2end()); break;
	default: error("o72_getArrayDimSize: default case %d", sub);
	}
}

void ScummEngine_v72he::o72_getNumFreeArrays() {
	int free = 0;
	for (int i = 1; i < _numArray; i++)
		if (!res.address[rtString][i])
			free++;
	push(free);
}

void ScummEngine_v72he::o72_arrayOps() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	debug(1, "o72_arrayOps: array %d case %d", array, sub);
	arrayOp(sub, array);
}

// Operands are popped in the reverse of the order they were pushed. Cases 126, 128 and 208 create
// a missing array of dwords, 127 and 212 need existing ones, and 7 and 194 replace the target.
void ScummEngine_v72he::arrayOp(int sub, int array) {
	byte text[1024];

	switch (sub) {
	case 7:
	case 194: {
		if (sub == 7)
			copyScriptString(text, sizeof(text));
		else
			formatScriptString(text, sizeof(text), false);
		const int len = (int)strlen((const char *)text);
		// The text is already in the local buffer, because defineArray drops the old array, which
		// may be the very one it came from. The last column is the terminator's.
		byte *data = defineArray(array, kArrayTypeString, 0, 0, 0, len);
		memcpy(data, text, len);
		break;
	}
	case 126: {
		int list[128];
		const int count = getStackList(list, ARRAYSIZE(list));
		const int dim1end = pop(), dim1start = pop(), dim2end = pop(), dim2start = pop();
		// Nothing to deal out: the variable and its array stay as they are.
		if (count <= 0) {
			warning("Array %d filled from an empty list: left as it is", array);
			break;
		}
		if (!lookupHEArray(array))
			defineArray(array, kArrayTypeDword, dim2start, dim2end, dim1start, dim1end);
		checkArrayLimits(array, dim2start, dim2end, dim1start, dim1end);
		int k = 0;
		for (int row = dim2start; row <= dim2end; row++)
			for (int column = dim1start; column <= dim1end; column++) {
				writeArray(array, row, column, list[k]);
				// The list starts again when it runs out, also across rows: 1 and 2 over five
				// elements give 1, 2, 1, 2, 1.
				k = (k + 1) % count;
			}
		break;
	}
	case 127: {
		const int s1end = pop(), s1start = pop(), s2end = pop(), s2start = pop();
		const int d1end = pop(), d1start = pop(), d2end = pop(), d2start = pop();
		const int srcArray = fetchScriptWord();
		if (d1end - d1start != s1end - s1start || d2end - d2start != s2end - s2start)
			error("Source and dest ranges size are mismatched");
		copyArray(array, d2start, d2end, d1start, d1end, srcArray, s2start, s2end, s1start, s1end);
		break;
	}
	case 128: {
		const int endValue = pop(), startValue = pop();
		const int dim1end = pop(), dim1start = pop(), dim2end = pop(), dim2start = pop();
		if (!lookupHEArray(array))
			defineArray(array, kArrayTypeDword, dim2start, dim2end, dim1start, dim1end);
		checkArrayLimits(array, dim2start, dim2end, dim1start, dim1end);
		// The series runs up or down and starts over after its end value: 1 to 3 over five
		// elements gives 1, 2, 3, 1, 2, and 3 to 1 gives 3, 2, 1, 3, 2.
		const int step = endValue >= startValue ? 1 : -1;
		int value = startValue;
		for (int row = dim2start; row <= dim2end; row++)
			for (int column = dim1start; column <= dim1end; column++) {
				writeArray(array, row, column, value);
				value = value == endValue ? startValue : value + step;
			}
		break;
	}
	case 208: {
		const int start = pop();
		const int count = pop();
		if (!lookupHEArray(array))
			defineArray(array, kArrayTypeDword, 0, 0, 0, start + count - 1);
		// The last value is on top, so the range is filled backwards. With start 2, the values 7,
		// 8 and 9 land in columns 2, 3 and 4.
		for (int k = count - 1; k >= 0; k--)
			writeArray(array, 0, start + k, pop());
		break;
	}
	case 212: {
		int list[128];
		const int count = getStackList(list, ARRAYSIZE(list));
		const int row = pop();
		if (!lookupHEArray(array))
			error("Must DIM a two dimensional array before assigning");
		// Going backwards lets a list too long for the row fail at its first write, before any
		// element has changed.
		for (int k = count - 1; k >= 0; k--)
			writeArray(array, row, k, list[k]);
		break;
	}
	default:
		error("o72_arrayOps: default case %d (array %d)", sub, array);
	}
}

namespace {

// Deals the list's values in a shuffled order, never the same twice in a row across a new
// deal; HE 8.0 gives a new array its owner and keeps the repeat out by an exchange.
void pickVarRandom(ScummEngine_v72he &e, bool he80) {
	// Element 0 of the array holds the position to deal next, and elements 1 up to the count hold
	// the values.
	int list[100];
	const int count = e.getStackList(list, ARRAYSIZE(list));
	const int array = e.fetchScriptWord();

	if (!e.lookupHEArray(array)) {
		e.defineArray(array, ScummEngine_v72he::kArrayTypeDword, 0, 0, 0, count);
		if (he80 && (array & 0x8000))
			e.setArrayOwner(e.readVar(array), 0xFF);
		else if (he80 && (array & 0x4000))
			e.setArrayOwner(e.readVar(array), e._runningScriptSlot);
		for (int k = 0; k < count; k++)
			e.writeArray(array, 0, k + 1, list[k]);
		e.shuffleArray(array, 1, count);
		e.writeArray(array, 0, 0, 2);
		e.push(e.readArray(array, 0, 1));
		return;
	}

	int pos = e.readArray(array, 0, 0);
	const int last = e.lookupHEArray(array)->dim1end();
	// Past the last element all values have been dealt. With three values and position 4, the
	// value dealt last is element 3; it must be read before the shuffle moves it.
	if (pos > last || pos < 1) {
		const int previous = e.readArray(array, 0, CLIP(pos - 1, 0, last));
		e.shuffleArray(array, 1, last);
		const bool repeats = e.readArray(array, 0, 1) == previous;
		pos = 1;
		if (!he80 && repeats && last >= 2) {
			// Starting at 2 leaves the repeated value out of this round.
			pos = 2;
		} else if (he80 && repeats && last > 2) {
			// The exchange keeps the repeated value in the round, as the second one. It needs more
			// than two values; with two, a repeat can stand.
			const int a = e.readArray(array, 0, 1);
			e.writeArray(array, 0, 1, e.readArray(array, 0, 2));
			e.writeArray(array, 0, 2, a);
		}
	}
	e.writeArray(array, 0, 0, pos + 1);
	e.push(e.readArray(array, 0, pos));
}

} // End of anonymous namespace

void ScummEngine_v72he::o72_pickVarRandom() {
	pickVarRandom(*this, false);
}

void ScummEngine_v80he::o80_pickVarRandom() {
	pickVarRandom(*this, true);
}

void ScummEngine_v80he::o80_localizeArrayToRoom() {
	setArrayOwner(pop(), 0xFF);
}

// ---- the arrays the index defines ----

void ScummEngine_v72he::readArrayFromIndexFile(uint32 blockSize) {
	// The block size counts an 8-byte header, and the file must stand just past it. A size below 8
	// wraps to a huge length, which the next test refuses.
	const uint32 length = blockSize - 8;
	if (length > _fileHandle->size() - MIN(_fileHandle->pos(), _fileHandle->size()))
		error("Index block 'AARY' of %u bytes passes the end of %s", blockSize, _fileHandle->name());
	// A record is four words, 8 bytes, but the 0 that ends the list is a single word, so two bytes
	// are enough to go on.
	for (uint32 done = 0; done + 2 <= length; done += 8) {
		const int num = _fileHandle->readUint16LE();
		if (num == 0)
			break;
		if (done + 8 > length)
			error("Index block 'AARY': the record of array %d is cut short", num);
		const int a = _fileHandle->readUint16LE();
		const int b = _fileHandle->readUint16LE();
		const int c = _fileHandle->readUint16LE();
		// The words are last row, last column and type, where 1 asks for bits and anything else
		// for dwords.
		defineArray(num, c == 1 ? kArrayTypeBit : kArrayTypeDword, 0, a, 0, b);
	}
}

// ---- tagged sub-blocks ----

const byte *ScummEngine_v70he::heFindResource(uint32 tag, const byte *block) {
	if (!block)
		error("heFindResource: searchin is null");
	char name[5] = {(char)(tag >> 24), (char)(tag >> 16), (char)(tag >> 8), (char)tag, 0};
	debugChannel(DEBUG_RESOURCE, "heFindResource(%s, %lx)", name, (unsigned long)(uintptr_t)block);
	// A block is a 4-byte tag, a big-endian size that counts these 8 bytes, and its content, in
	// which the sub-blocks follow one another. The first match is returned.
	const uint32 total = READ_BE_UINT32(block + 4);
	_heLastSearchSize = total;
	uint32 offset = 8;
	// Each sub-block must lie whole inside its parent.
	while (offset < total) {
		if (total - offset < 8)
			break;
		const byte *sub = block + offset;
		const uint32 size = READ_BE_UINT32(sub + 4);
		if (READ_BE_UINT32(sub) == tag && size >= 8 && size <= total - offset)
			return sub;
		// Size 0 would keep the loop on the same spot for ever.
		if (size == 0 || (size & 0x80000000))
			error("(%s) Not found in %d... illegal block len %d", name, 0, (int)size);
		if (size > total - offset)
			break;
		offset += size;
	}
	return nullptr;
}

const byte *ScummEngine_v70he::heFindBlockData(uint32 tag, const byte *block) {
	const byte *sub = heFindResource(tag, block);
	return sub ? sub + _resourceHeaderSize : nullptr;
}

const byte *ScummEngine_v70he::findWrappedBlock(uint32 tag, const byte *block, int state, bool) {
	if (READ_BE_UINT32(block) != makeTag('M', 'U', 'L', 'T'))
		return heFindBlockData(tag, block);

	const byte *wrap = heFindResource(makeTag('W', 'R', 'A', 'P'), block);
	if (!wrap)
		return nullptr;
	const byte *offsBlock = heFindResource(makeTag('O', 'F', 'F', 'S'), wrap);
	if (!offsBlock)
		return nullptr;
	const uint32 wrapSize = READ_BE_UINT32(wrap + 4);
	// The table holds 4 bytes a state after its header: an OFFS block of 24 bytes has 4 entries.
	const uint32 entries = (READ_BE_UINT32(offsBlock + 4) - 8) / 4;
	// A state names one of the table's entries; the offset must lead to a block inside WRAP.
	if (state < 0 || (uint32)state >= entries)
		error("findWrappedBlock: state %d of %u entries", state, entries);
	// Entries are little-endian, unlike block sizes, and count from the start of OFFS, which
	// explains the - 8 below. With OFFS at 8 in WRAP and an entry of 24, the state's block starts
	// at 16 + 24 - 8 = 32.
	const byte *offs = offsBlock + 8;
	// Where the state's block starts inside WRAP; it must lie whole inside it.
	const uint64 at = (uint64)(offs - wrap) + READ_LE_UINT32(offs + 4 * state) - 8;
	// The order matters: the 8 header bytes must lie inside WRAP before the size in them is read.
	if (at < 8 || at + 8 > wrapSize || READ_BE_UINT32(wrap + at + 4) < 8 || at + READ_BE_UINT32(wrap + at + 4) > wrapSize)
		error("findWrappedBlock: the offset of state %d leaves its block", state);
	if (const byte *found = heFindBlockData(tag, wrap + at))
		return found;
	// What the state's own block lacks is looked for in the DEFA block of MULT, which the states
	// share.
	const byte *defa = heFindBlockData(makeTag('D', 'E', 'F', 'A'), block);
	if (!defa)
		return nullptr;
	// heFindBlockData gave the content, and the search needs the block's start. Stepping back 8 is
	// right as long as _resourceHeaderSize is 8.
	return heFindBlockData(tag, defa - 8);
}

} // End of namespace Scumm
