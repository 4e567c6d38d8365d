// Versions 6 to 8: the script arrays (creation, checked element access, release, the
// arrays the index defines, headers of loaded saves) and the opcodes that work on them.
#include "common/array.h"
#include "common/bytereader.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/file.h"
#include "scumm/resource.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "scumm/serializer.h"

#include <cstring>

namespace Scumm {

namespace {

// The bits an HE 8.0 array variable carries beside the id.
const uint32 kHEArrayFlags = 0x33539000;
// The largest array data a script may ask for; real games stay far below it.
const uint64 kMaxArrayBytes = 8 * 1024 * 1024;

// Bit, nibble, byte and string elements each take one whole byte. Just kArrayTypeInt is wider: 2
// bytes, or 4 in version 8.
int elementSize(int version, int type) {
	if (type != ScummEngine_v6::kArrayTypeInt)
		return 1;
	return version == 8 ? 4 : 2;
}

// The bytes a header claims: itself and its elements.
uint64 claimedBytes(int version, uint16 dim1, uint16 type, uint16 dim2) {
	// The cast comes first so that the product is formed in 64 bits: 65535 x 65535 elements of 4
	// bytes would overflow 32. A version 6 int array of 10 x 5 claims 6 + 2 * 10 * 5 = 106 bytes.
	return 6 + (uint64)elementSize(version, type) * dim1 * dim2;
}

} // End of anonymous namespace

// Ids start at 1 because a variable holding 0 means "no array"; nukeArray and lookupArray both
// rely on that. The lowest id without a block wins, so released ids are used again.
int ScummEngine_v6::findFreeArrayId() {
	for (int i = 1; i < _numArray; i++) {
		if (!res.address[rtString][i])
			return i;
	}
	error("Out of array pointers, %d max", _numArray);
}

// The sizes are highest indices, not counts, and the row count comes before the row length: dim2 =
// 0, dim1 = 9 makes one row of 10 elements. An array the variable already names is released first,
// and the variable ends up holding the new id.
ScummEngine_v6::ArrayHeader *ScummEngine_v6::defineArray(int arrayVar, int type, int dim2, int dim1) {
	assert(0 <= type && type <= 5);

	// The requested type is only a wish. From HE 6.1 on, bits and nibbles are widened to bytes;
	// before it, whatever is not a string becomes an int array, so writes there keep 16 or 32
	// bits.
	if (_heversion >= 61) {
		if (type == kArrayTypeBit || type == kArrayTypeNibble)
			type = kArrayTypeByte;
	} else if (type != kArrayTypeString) {
		type = kArrayTypeInt;
	}

	// The header stores each size plus one in 16 bits.
	if (dim1 < 0 || dim1 > 65534 || dim2 < 0 || dim2 > 65534)
		error("defineArray: array %d of %lld x %lld elements does not fit its header", arrayVar, (long long)dim2 + 1,
		      (long long)dim1 + 1);
	const int size = elementSize(_version, type);
	// After the range check each count is at most 65535, so neither the additions nor this 64-bit
	// product can overflow.
	const uint64 bytes = (uint64)size * (uint64)(dim2 + 1) * (uint64)(dim1 + 1);
	if (bytes > kMaxArrayBytes)
		error("defineArray: array %d of %d x %d elements is too large", arrayVar, dim2 + 1, dim1 + 1);

	// Releasing before the search lets a redefined array take its own id again, even when the
	// other ids are all in use.
	nukeArray(arrayVar);
	const int id = findFreeArrayId();

	// The mark of a bit variable is bit 31 in version 8 and bit 15 in the older versions. Such a
	// variable holds a single bit and could not keep an id.
	if (_version == 8) {
		if (arrayVar & 0x80000000)
			error("Can't define bit variable as array pointer");
	} else if (arrayVar & 0x8000) {
		error("Can't define bit variable as array pointer");
	}

	writeVar(arrayVar, id);

	// The block is the 6-byte header, the elements and one byte more: 10 words get 27 bytes, of
	// which the header claims 26.
	ArrayHeader *ah = (ArrayHeader *)res.createResource(rtString, id, (uint32)(7 + bytes));
	if (!ah)
		error("defineArray: array %d has no place for id %d", arrayVar, id);
	const uint16 d1 = (uint16)(dim1 + 1), d2 = (uint16)(dim2 + 1);
	// The fields are stored byte by byte, low byte first, so the header looks the same on each
	// host: row length at 0, type at 2, row count at 4. fixLoadedArrayHeaders depends on this
	// layout.
	ah->raw[0] = (byte)d1;
	ah->raw[1] = (byte)(d1 >> 8);
	ah->raw[2] = (byte)type;
	ah->raw[3] = (byte)(type >> 8);
	ah->raw[4] = (byte)d2;
	ah->raw[5] = (byte)(d2 >> 8);
	return ah;
}

void ScummEngine_v6::nukeArray(int arrayVar) {
	int id = readVar(arrayVar);
	// The flags share the variable with the id and must be masked off, or the number would fall
	// outside the id range.
	if (_heversion >= 80)
		id &= ~kHEArrayFlags;
	// A variable may hold an ordinary number instead of an id. Anything outside 1 to _numArray - 1
	// releases nothing, but the variable is still cleared below.
	if (id > 0 && id < _numArray)
		res.nukeResource(rtString, id);
	if (_heversion >= 60 && _arraySlot && id >= 0 && id < _numArray)
		_arraySlot[id] = 0;
	// A zero here is what arrayOp and o6_pickVarRandom test to tell whether the array still has to
	// be created.
	writeVar(arrayVar, 0);
}

// Gives null when the variable names no existing array and leaves the reaction to the caller:
// readArray ends the game, writeArray drops the value. Both look the array up afresh on each
// access instead of keeping the pointer.
ScummEngine_v6::ArrayHeader *ScummEngine_v6::lookupArray(int arrayVar) {
	int id = readVar(arrayVar);
	if (_heversion >= 80)
		id &= ~kHEArrayFlags;
	if (id <= 0 || id >= _numArray)
		return nullptr;
	ArrayHeader *ah = (ArrayHeader *)getResourceAddress(rtString, id);
	if (!ah)
		return nullptr;
	// A header that claims more than its block holds would lead the accesses outside it.
	if (claimedBytes(_version, ah->dim1(), ah->type(), ah->dim2()) > ResourceManager::blockSize(ah->raw))
		error("Array %d (id %d) claims %d x %d elements past its %u bytes", arrayVar, id, ah->dim2(), ah->dim1(),
		      ResourceManager::blockSize(ah->raw));
	return ah;
}

// idx selects the row and base the element within it; one-dimensional access passes idx 0. A
// missing array is an error here, since there is no value to hand back.
int ScummEngine_v6::readArray(int arrayVar, int idx, int base) {
	ArrayHeader *ah = lookupArray(arrayVar);
	if (!ah)
		error("readArray: invalid array %d (%d)", arrayVar, readVar(arrayVar));

	// A script of this room reads element (-1, -1) of an array it never filled.
	if (_gameId == GID_FT && arrayVar == 447 && _currentRoom == 95 && _runningScriptSlot != 0xFF &&
	    vm.slot[_runningScriptSlot].number == 2010 && idx == -1 && base == -1)
		return 0;

	// Rows lie one after another: with a row length of 10, idx 2 and base 3 give offset 23. The
	// 64-bit product keeps large script values from wrapping back into range. The bounds are
	// tested on this flat offset, not on each index.
	const int64 offset = (int64)idx * ah->dim1() + base;
	if (offset < 0 || offset >= (int64)ah->dim1() * ah->dim2())
		error("readArray: array %d out of bounds: [%d,%d] exceeds [%d,%d]", arrayVar, base, idx, ah->dim1(),
		      ah->dim2());

	const byte *p = ah->data();
	// One-byte elements come back as 0 to 255, while ints are sign-extended: a stored 0xFFFF reads
	// as -1 in versions 6 and 7.
	if (ah->type() != kArrayTypeInt)
		return p[offset];
	if (_version == 8)
		return (int32)READ_LE_UINT32(p + 4 * offset);
	return (int16)READ_LE_UINT16(p + 2 * offset);
}

void ScummEngine_v6::writeArray(int arrayVar, int idx, int base, int value) {
	ArrayHeader *ah = lookupArray(arrayVar);
	// A write to an array that does not exist is ignored, unlike a read.
	if (!ah)
		return;

	const int64 offset = (int64)idx * ah->dim1() + base;
	if (offset < 0 || offset >= (int64)ah->dim1() * ah->dim2())
		error("writeArray: array %d out of bounds: [%d,%d] exceeds [%d,%d]", arrayVar, base, idx, ah->dim1(),
		      ah->dim2());

	// Values are cut to the element's width without a check: 300 stored in a byte array reads back
	// as 44, and 40000 in a 16-bit one as -25536.
	byte *p = ah->data();
	if (ah->type() != kArrayTypeInt)
		p[offset] = (byte)value;
	else if (_version == 8)
		WRITE_LE_UINT32(p + 4 * offset, (uint32)value);
	else
		WRITE_LE_UINT16(p + 2 * offset, (uint16)value);
}

// Mixes elements start to end of row 0, both ends included, by random swaps. Bounds 1 and 5 give
// num = 4 and thus 8 swaps; since values are only exchanged, none is lost or doubled.
void ScummEngine_v6::shuffleArray(int arrayVar, int start, int end) {
	// Reversed bounds name no elements.
	if (end <= start)
		return;
	const int num = end - start;
	for (int count = 2 * num; count > 0; count--) {
		const int i = start + (int)_randomSource.getRandomNumber(num);
		const int j = start + (int)_randomSource.getRandomNumber(num);
		const int a = readArray(arrayVar, 0, i);
		const int b = readArray(arrayVar, 0, j);
		writeArray(arrayVar, 0, i, b);
		writeArray(arrayVar, 0, j, a);
	}
}

// Repairs headers whose three fields were saved high byte first. A header is swapped only if it
// claims too much as it stands and would fit its block once swapped. One that fits neither way is
// left alone, and lookupArray stops the game when it is used.
void ScummEngine_v6::fixLoadedArrayHeaders() {
	for (int id = 1; id < _numArray; id++) {
		byte *p = res.address[rtString][id];
		if (!p)
			continue;
		const uint32 size = ResourceManager::blockSize(p);
		// With fewer than 6 bytes there is no complete header to judge.
		if (size < 6)
			continue;
		ArrayHeader *ah = (ArrayHeader *)p;
		if (claimedBytes(_version, ah->dim1(), ah->type(), ah->dim2()) <= size)
			continue;
		// Read the other way round, the bytes 00 0A mean a row length of 10, where the normal
		// order gives 2560.
		const uint16 d1 = (uint16)((p[0] << 8) | p[1]);
		const uint16 type = (uint16)((p[2] << 8) | p[3]);
		const uint16 d2 = (uint16)((p[4] << 8) | p[5]);
		if (type > 5 || claimedBytes(_version, d1, type, d2) > size)
			continue;
		SWAP(p[0], p[1]);
		SWAP(p[2], p[3]);
		SWAP(p[4], p[5]);
	}
}

bool ScummEngine_v6::arrayFitsItsBlock(const byte *block) const {
	const uint32 size = ResourceManager::blockSize(block);
	const ArrayHeader *ah = (const ArrayHeader *)block;
	// The size test must stand first: it keeps the header from being read in a block too short to
	// hold one.
	return size >= 6 && claimedBytes(_version, ah->dim1(), ah->type(), ah->dim2()) <= size;
}

void ScummEngine_v6::saveOrLoad(Serializer *s) {
	// The base class has to restore the array blocks before their headers can be examined.
	ScummEngine::saveOrLoad(s);
	if (s->isLoading())
		fixLoadedArrayHeaders();
}

namespace {

// The AARY block's payload, the data file standing at its first record.
void readArrayRecords(BaseScummFile &f, uint32 blockSize, Common::Array<byte> &buf) {
	// blockSize counts the block's own 8-byte header. A value below 8 wraps to a huge length, 4
	// giving 4294967292, which the following check rejects.
	const uint32 length = blockSize - 8;
	if (length > f.size() - MIN(f.pos(), f.size()))
		error("Index block 'AARY' of %u bytes passes the end of %s", blockSize, f.name());
	// One byte at least is allocated so that an empty payload still has a buffer to point at; the
	// last resize restores the true length.
	buf.resize(length ? length : 1);
	if (f.read(buf.begin(), length) != length)
		error("Index block 'AARY' of %u bytes passes the end of %s", blockSize, f.name());
	buf.resize(length);
}

} // End of anonymous namespace

// Each record is four 16-bit values: variable, row count, row length and type, the sizes as
// highest indices. A zero variable or the end of the data stops the loop. The payload was read
// whole, so the file stands behind the block even if records end early.
void ScummEngine_v6::readArrayFromIndexFile(uint32 blockSize) {
	Common::Array<byte> buf;
	readArrayRecords(*_fileHandle, blockSize, buf);
	Common::ByteReader r(buf.begin(), buf.size());
	for (;;) {
		const int num = r.u16le();
		if (r.failed() || num == 0)
			break;
		const int a = r.u16le();
		const int b = r.u16le();
		const int c = r.u16le();
		if (r.failed())
			error("Index block 'AARY': the record of array %d is cut short", num);
		defineArray(num, c == 1 ? kArrayTypeBit : kArrayTypeInt, a, b);
	}
}

// Records here are three 32-bit values without a type, and their arrays hold 4-byte ints.
void ScummEngine_v8::readArrayFromIndexFile(uint32 blockSize) {
	Common::Array<byte> buf;
	readArrayRecords(*_fileHandle, blockSize, buf);
	Common::ByteReader r(buf.begin(), buf.size());
	for (;;) {
		const int num = (int)r.u32le();
		if (r.failed() || num == 0)
			break;
		const int a = (int)r.u32le();
		const int b = (int)r.u32le();
		if (r.failed())
			error("Index block 'AARY': the record of array %d is cut short", num);
		// With b = 0 the array becomes a + 1 rows of one element. The flat offset makes that equal
		// to one row: (0, k) and (k, 0) both reach element k.
		if (b != 0)
			defineArray(num, kArrayTypeInt, b, a);
		else
			defineArray(num, kArrayTypeInt, a, 0);
	}
}

// ---- value and variable opcodes on arrays ----

void ScummEngine_v6::o6_byteArrayRead() {
	// The index comes from the stack and the array's variable from the script code. The byte
	// opcodes can name variables 0 to 255 only; the word forms differ just in that width.
	const int base = pop();
	push(readArray(fetchScriptByte(), 0, base));
}

void ScummEngine_v6::o6_wordArrayRead() {
	const int base = pop();
	push(readArray(fetchScriptWord(), 0, base));
}

void ScummEngine_v6::o6_byteArrayIndexedRead() {
	const int base = pop();
	const int idx = pop();
	push(readArray(fetchScriptByte(), idx, base));
}

void ScummEngine_v6::o6_wordArrayIndexedRead() {
	const int base = pop();
	const int idx = pop();
	push(readArray(fetchScriptWord(), idx, base));
}

void ScummEngine_v6::o6_byteArrayWrite() {
	const int value = pop();
	const int array = fetchScriptByte();
	writeArray(array, 0, pop(), value);
}

void ScummEngine_v6::o6_wordArrayWrite() {
	const int value = pop();
	const int array = fetchScriptWord();
	writeArray(array, 0, pop(), value);
}

// Scripts push row, element and value in that order, so they are popped in reverse.
void ScummEngine_v6::o6_byteArrayIndexedWrite() {
	const int value = pop();
	const int base = pop();
	const int array = fetchScriptByte();
	writeArray(array, pop(), base, value);
}

void ScummEngine_v6::o6_wordArrayIndexedWrite() {
	const int value = pop();
	const int base = pop();
	const int array = fetchScriptWord();
	writeArray(array, pop(), base, value);
}

// The read comes first, so a missing array is an error here although a plain write would ignore
// it. A byte element of 255 wraps to 0.
void ScummEngine_v6::o6_byteArrayInc() {
	const int array = fetchScriptByte();
	const int base = pop();
	writeArray(array, 0, base, readArray(array, 0, base) + 1);
}

void ScummEngine_v6::o6_wordArrayInc() {
	const int array = fetchScriptWord();
	const int base = pop();
	writeArray(array, 0, base, readArray(array, 0, base) + 1);
}

void ScummEngine_v6::o6_byteArrayDec() {
	const int array = fetchScriptByte();
	const int base = pop();
	writeArray(array, 0, base, readArray(array, 0, base) - 1);
}

void ScummEngine_v6::o6_wordArrayDec() {
	const int array = fetchScriptWord();
	const int base = pop();
	writeArray(array, 0, base, readArray(array, 0, base) - 1);
}

// ---- building arrays ----

namespace {

// The element type a dim opcode's sub-operation asks for; 0 when it names none.
int dimType(int sub) {
	switch (sub) {
	case 199: return ScummEngine_v6::kArrayTypeInt;
	case 200: return ScummEngine_v6::kArrayTypeBit;
	case 201: return ScummEngine_v6::kArrayTypeNibble;
	case 202: return ScummEngine_v6::kArrayTypeByte;
	case 203: return ScummEngine_v6::kArrayTypeString;
	default: return 0;
	}
}

} // End of anonymous namespace

void ScummEngine_v6::o6_dimArray() {
	const int sub = fetchScriptByte();
	if (sub == 204) {
		nukeArray(fetchScriptWord());
		return;
	}
	const int type = dimType(sub);
	if (!type)
		error("o6_dimArray: default case");
	const int array = fetchScriptWord();
	// The popped number is the highest index: 9 makes 10 elements.
	defineArray(array, type, 0, pop());
}

void ScummEngine_v6::o6_dim2dimArray() {
	const int type = dimType(fetchScriptByte());
	if (!type)
		error("o6_dim2dimArray: default case");
	// The row length lies on top of the stack, the row count below it.
	const int a = pop();
	const int b = pop();
	defineArray(fetchScriptWord(), type, b, a);
}

void ScummEngine_v6::o6_arrayOps() {
	const int sub = fetchScriptByte();
	const int array = fetchScriptWord();
	if (!arrayOp(sub, array))
		error("o6_arrayOps: default case %d (array %d)", sub, array);
}

// Returns false, with nothing popped, for a sub-operation it does not know, so that the caller can
// report it.
bool ScummEngine_v6::arrayOp(int sub, int array) {
	switch (sub) {
	case 205: {
		const int b = pop();
		const int len = resourceStringLength(nullptr);
		// The array holds the string and two bytes more: an offset above 1 passes its end.
		if (b < 0 || b > 1)
			error("o6_arrayOps: a string of %d bytes at offset %d passes the end of array %d", len + 1, b, array);
		ArrayHeader *ah = defineArray(array, kArrayTypeString, 0, len + 1);
		// A length of 3 gives 5 elements; 4 bytes are copied, the terminator included, so they fit
		// from offset 0 or 1.
		byte *dst = ah->data() + b;
		for (int i = 0; i <= len; i++)
			dst[i] = fetchScriptByte();
		break;
	}
	case 208: {
		// The start index lies on top, then the number of values, then the values with the last
		// one uppermost. Hence the loop fills the elements downwards.
		const int b = pop();
		const int c = pop();
		if (readVar(array) == 0)
			defineArray(array, kArrayTypeInt, 0, b + c);
		for (int k = c - 1; k >= 0; k--)
			writeArray(array, 0, b + k, pop());
		break;
	}
	case 212: {
		const int b = pop();
		int list[128];
		const int count = getStackList(list, 128);
		if (readVar(array) == 0)
			error("Must DIM a two dimensional array before assigning");
		// The row was pushed before the list, so it can be popped only after getStackList has
		// taken the list away.
		const int row = pop();
		for (int k = count - 1; k >= 0; k--)
			writeArray(array, row, b + k, list[k]);
		break;
	}
	default:
		return false;
	}
	return true;
}

void ScummEngine_v6::o6_shuffle() {
	const int end = pop();
	const int start = pop();
	shuffleArray(fetchScriptWord(), start, end);
}

// Hands out the list's items one by one in random order. Element 0 keeps the position to give next
// and elements 1 to num the shuffled items. The list is taken from the stack on each call but
// stored only when the array is first created.
void ScummEngine_v6::o6_pickVarRandom() {
	int list[100];
	const int num = getStackList(list, 100);
	const int array = fetchScriptWord();

	if (readVar(array) == 0) {
		defineArray(array, kArrayTypeInt, 0, num);
		for (int k = 0; k < num; k++)
			writeArray(array, 0, k + 1, list[k]);
		shuffleArray(array, 1, num);
		// Item 1 is given out right now, so the next call has to start at 2.
		writeArray(array, 0, 0, 2);
		push(readArray(array, 0, 1));
		return;
	}

	int pos = readArray(array, 0, 0);
	ArrayHeader *ah = lookupArray(array);
	if (!ah)
		error("readArray: invalid array %d (%d)", array, readVar(array));
	// Element 0 is the counter, so three items make a row length of 4 and last = 3. Positions 2
	// and 3 are served as they are; 4 brings on a reshuffle.
	const int last = ah->dim1() - 1;
	if (pos > last) {
		// Never the same item twice in a row across a reshuffle.
		const int16 previous = (int16)readArray(array, 0, last);
		shuffleArray(array, 1, last);
		pos = readArray(array, 0, 1) == previous ? 2 : 1;
	}
	writeArray(array, 0, 0, pos + 1);
	push(readArray(array, 0, pos));
}

} // End of namespace Scumm
