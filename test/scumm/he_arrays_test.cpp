// Humongous: arrays over two index ranges, resizing, block copies, the string stack and the
// formatter, the array opcodes and the tagged sub-block search.
#include "he_fixture.h"

#include "common/endian.h"
#include "scumm/resource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ScummTest {
namespace he_arrays_test {

using namespace ScummTestData;
using Scumm::ScummEngine_v72he;

// Tests reach arrays through the number of a script variable; the variable holds the array's id,
// and the id picks the block in the rtString resources.
class HEArrays : public HEFixture {
protected:
	// Size of the whole block behind a variable: 20 bytes of header, the elements and one byte
	// more. The variable must already hold an array.
	static uint32 blockBytes(Scumm::ScummEngine_v72he *e, int var) {
		// Clears the flag bits that HE80 adds to the id. The lowest of them is 0x1000, so a
		// smaller id without flags passes through unchanged.
		const int id = e->readVar(var) & ~0x33539000;
		return Scumm::ResourceManager::blockSize(e->res.address[Scumm::rtString][id]);
	}
	// The row's values from the first column to the last.
	static std::vector<int> row(Scumm::ScummEngine_v72he *e, int var, int r) {
		// The column bounds come from the header and both ends count, so a range such as 5..6
		// gives two values. The header is used unchecked: the variable must hold an array.
		std::vector<int> out;
		Scumm::ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(var);
		for (int c = ah->dim1start(); c <= ah->dim1end(); c++)
			out.push_back(e->readArray(var, r, c));
		return out;
	}
};

TEST_F(HEArrays, DefineArrayStoresEachTypeInItsWidth) {
	struct Case {
		int type, storedType;
		int d2s, d2e, d1s, d1e;
		uint32 blockSize;
		int written, readBack; // at the last element
	};
	// blockSize is header + rows * columns * width + 1: rows 2..3 by columns 5..6 of dwords give
	// 20 + 2 * 2 * 4 + 1 = 37. Bytes read back unsigned, so 0x1FF becomes 0xFF. Words read back
	// signed, so 0x18000 keeps 0x8000 and becomes -32768.
	const Case cases[] = {
		{5, 5, 0, 0, 0, 9, 41, -2, -2},                      // 20 + 20 + 1
		{1, 3, 0, 1, 0, 7, 20 + 16 + 1, 0x1FF, 0xFF},        // bits are kept as bytes
		{2, 3, 0, 0, 0, 3, 20 + 4 + 1, 0x180, 0x80},         // so are nibbles
		{4, 4, 0, 0, 0, 4, 20 + 5 + 1, 'x', 'x'},
		{6, 6, 2, 3, 5, 6, 20 + 16 + 1, -70000, -70000},     // ranges need not start at 0
		{5, 5, 0, 0, 0, 0, 20 + 2 + 1, 0x18000, -32768},
	};
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type * 100 + c.d1e);
		// The same variable is defined again for each case, so the zero expected below also shows
		// that nothing of the previous case's array remains visible.
		e->defineArray(100, c.type, c.d2s, c.d2e, c.d1s, c.d1e);
		ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(100);
		ASSERT_NE(ah, nullptr);
		EXPECT_EQ(ah->type(), c.storedType);
		EXPECT_EQ(ah->dim2start(), c.d2s);
		EXPECT_EQ(ah->dim2end(), c.d2e);
		EXPECT_EQ(ah->dim1start(), c.d1s);
		EXPECT_EQ(ah->dim1end(), c.d1e);
		EXPECT_EQ(blockBytes(e, 100), c.blockSize);
		// A new array holds zeros; the last element keeps its width.
		EXPECT_EQ(e->readArray(100, c.d2e, c.d1e), 0);
		e->writeArray(100, c.d2e, c.d1e, c.written);
		EXPECT_EQ(e->readArray(100, c.d2e, c.d1e), c.readBack);
		// The first element must still be 0 after the write to the last. In the one-element case
		// the two are the same element, so the written value is expected there.
		EXPECT_EQ(e->readArray(100, c.d2s, c.d1s), c.d2s == c.d2e && c.d1s == c.d1e ? c.readBack : 0);
	}
	// The header is little-endian whatever the machine.
	e->defineArray(101, 6, 0, 0x102, 0, 3);
	// Five 32-bit fields: the type, the column range 0..3, then the row range 0..0x102. Columns
	// come first here, although defineArray takes the rows first.
	const byte *raw = e->lookupHEArray(101)->raw;
	EXPECT_EQ(0, memcmp(raw, "\x06\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0\x02\x01\0\0", 20));
}

TEST_F(HEArrays, AccessOutsideTheRangesEndsTheGameWithTheBounds) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	e->defineArray(100, 5, 0, 0, 0, 9);
	// EXPECT_DEATH runs its statement in a child process, so the engine here survives and can be
	// used by the next check. The message names the column before the row, the reverse of the
	// argument order.
	EXPECT_DEATH(e->readArray(100, 0, 10), "readArray: array 100 out of bounds: \\[10, 0\\] exceeds \\[0..9, 0..0\\]");
	EXPECT_DEATH(e->writeArray(100, -1, 0, 1), "writeArray: array 100 out of bounds: \\[0, -1\\] exceeds");
	EXPECT_DEATH(e->readArray(102, 0, 0), "readArray: Reference to zeroed array pointer");
	// Variable 102 was never defined and reads 0, which is the zeroed pointer case above. A
	// nonzero id without an array behind it, such as 40, has its own message.
	e->writeVar(102, 40);
	EXPECT_DEATH(e->writeArray(102, 0, 0, 1), "writeArray: Invalid array \\(40\\) reference");
}

TEST_F(HEArrays, BoundsWhoseSizeOverflowsAreRefusedBeforeAnythingIsMade) {
	// 32-bit sizes would wrap to a small block whose header still claims the bounds.
	struct Case {
		int type, d2e, d1e;
	};
	// Worked in 32 bits: 65536 * 65536 elements wrap to 0; 0x7FFFFFFF dwords need 0xFFFFFFFC
	// bytes, and adding 21 for header and end gives 17, less than the header itself; 0x7FFFFFFF *
	// 0x7FFFFFFF bytes wrap to 1.
	const Case cases[] = {{6, 65535, 65535}, {6, 0x7FFFFFFE, 0}, {5, 0x10000, 0x10000}, {3, 0x7FFFFFFE, 0x7FFFFFFE}};
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.d2e);
		EXPECT_DEATH(e->defineArray(100, c.type, 0, c.d2e, 0, c.d1e), "defineArray: array 100 of .* is too large");
	}
	// Reversed or negative ranges and unknown types stop at assertions; the patterns match the
	// text of the failed conditions.
	EXPECT_DEATH(e->defineArray(100, 6, 1, 0, 0, 0), "dim2start >= 0 && dim2start <= dim2end");
	EXPECT_DEATH(e->defineArray(100, 6, 0, 0, -1, 0), "dim1start >= 0 && dim1start <= dim1end");
	EXPECT_DEATH(e->defineArray(100, 7, 0, 0, 0, 0), "0 <= type && type <= 6");
}

TEST_F(HEArrays, HE80VariablesCarryFlagBitsThatEveryLookupClears) {
	Scumm::ScummEngine_v80he *e = startHE80();
	ASSERT_NE(e, nullptr);
	e->defineArray(100, 6, 0, 2, 0, 4);
	// The variable keeps the flagged value, while the resource table and the slot table are
	// indexed by the bare id.
	const int value = e->readVar(100);
	EXPECT_EQ(value & 0x33539000, 0x33539000);
	const int id = value & ~0x33539000;
	EXPECT_GT(id, 0);
	e->writeArray(100, 2, 4, 77);
	EXPECT_EQ(e->readArray(100, 2, 4), 77);

	// Sub-opcode 2 asks for the number of rows, so 0..2 gives 3. The opcode has to clear the flags
	// to find the array.
	feed(e, std::string("\x02", 1) + le16(100));
	e->o72_getArrayDimSize();
	EXPECT_EQ(e->pop(), 3);

	// The owner is set with the flagged value, yet must land in the slot of the bare id. nukeArray
	// below takes the variable's number instead.
	e->setArrayOwner(value, 0xFF);
	EXPECT_EQ(e->_arraySlot[id], 0xFF);
	e->nukeArray(100);
	EXPECT_EQ(e->res.address[Scumm::rtString][id], nullptr);
}

TEST_F(HEArrays, RedimKeepsTheBytesWhenTheSizesAgree) {
	struct Case {
		int d2e, d1e, type;
		bool fits;
	};
	// 1 x 4 dwords: 16 bytes.
	const Case cases[] = {{3, 3, 3, true}, {4, 3, 3, false}, {1, 3, 5, true}, {0, 3, 6, true}, {0, 15, 5, false}};
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.d2e * 100 + c.d1e);
		e->defineArray(100, 6, 0, 0, 0, 3);
		e->writeArray(100, 0, 0, 0x04030201);
		if (!c.fits) {
			EXPECT_DEATH(e->redimArray(100, 0, c.d2e, 0, c.d1e, c.type), "redimArray: array [0-9]+ redim mismatch");
			continue;
		}
		e->redimArray(100, 0, c.d2e, 0, c.d1e, c.type);
		EXPECT_EQ(e->lookupHEArray(100)->type(), c.type);
		EXPECT_EQ(e->readArray(100, c.d2e, c.d1e), 0);
		// The dword lies in memory as 01 02 03 04. After the change of type the first element
		// covers one, two or four of those bytes, which gives 1, 0x0201 or the whole value.
		EXPECT_EQ(e->readArray(100, 0, 0), c.type == 3 ? 1 : c.type == 5 ? 0x0201 : 0x04030201);
	}
	e->writeVar(101, 0);
	EXPECT_DEATH(e->redimArray(101, 0, 0, 0, 0, 3), "redimArray: Reference to zeroed array pointer");
}

TEST_F(HEArrays, HE60RedimResizesTheVersion6Header) {
	Scumm::ScummEngine_v60he *e = startHE("puttputt", 61);
	ASSERT_NE(e, nullptr);
	// The qualified call picks the version 6 defineArray, whose arguments are the last row and the
	// last column. Its header stores counts, so dim1() is 4 where the HE72 header would have an
	// end of 3.
	e->Scumm::ScummEngine_v6::defineArray(100, 5, 1, 3); // 2 rows of 4 words: 16 bytes
	e->redimArray(100, 3, 3, 3);                           // 4 x 4 bytes
	Scumm::ScummEngine_v6::ArrayHeader *ah = e->lookupArray(100);
	EXPECT_EQ(ah->dim1(), 4);
	EXPECT_EQ(ah->dim2(), 4);
	EXPECT_EQ(ah->type(), 3);
	EXPECT_DEATH(e->redimArray(100, 4, 3, 3), "redimArray: array [0-9]+ redim mismatch");

	// o60_redimArray: a column count of 0 swaps the two values.
	pushAll(e, {7, 0});
	feed(e, std::string("\xC7", 1) + le16(100));
	e->o60_redimArray();
	EXPECT_EQ(e->lookupArray(100)->dim1(), 8);
	EXPECT_EQ(e->lookupArray(100)->dim2(), 1);
	EXPECT_EQ(e->lookupArray(100)->type(), 5);
}

TEST_F(HEArrays, CopyArrayMovesRectanglesAndOverlappingRows) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	auto fill = [&](int var, int type) {
		e->defineArray(var, type, 0, 3, 0, 2);
		for (int r = 0; r <= 3; r++)
			for (int c = 0; c <= 2; c++)
				e->writeArray(var, r, c, r * 10 + c);
	};
	struct Case {
		int d2s, d2e, s2s, s2e;
		std::vector<int> column0; // of rows 0..3 afterwards
	};
	// Moving down copies from the last rows, moving up from the first.
	const Case cases[] = {{1, 3, 0, 2, {0, 0, 10, 20}}, {0, 2, 1, 3, {10, 20, 30, 30}}, {2, 3, 2, 3, {0, 10, 20, 30}}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.d2s);
		fill(100, 6);
		e->copyArray(100, c.d2s, c.d2e, 0, 2, 100, c.s2s, c.s2e, 0, 2);
		for (int r = 0; r <= 3; r++)
			EXPECT_EQ(e->readArray(100, r, 0), c.column0[r]);
	}

	// One row shifted right by one column within itself.
	fill(100, 5);
	// Row 1 holds 10, 11, 12. Copied one element at a time from the left, the first value would
	// overwrite the second before it is read and give 10, 10, 10.
	e->copyArray(100, 1, 1, 1, 2, 100, 1, 1, 0, 1);
	EXPECT_EQ(row(e, 100, 1), (std::vector<int>{10, 10, 11}));

	// Arrays of other types are copied element by element, each value converted.
	fill(101, 6);
	e->writeArray(101, 0, 0, 0x12345);
	e->defineArray(102, 3, 0, 0, 0, 1);
	// Dwords go into bytes here, so 0x12345 is cut to 0x45.
	e->copyArray(102, 0, 0, 0, 1, 101, 0, 0, 0, 1);
	EXPECT_EQ(row(e, 102, 0), (std::vector<int>{0x45, 1}));

	// The first pair in the message is the row counts, the second the column counts. The limit
	// message below lists rows first as well.
	EXPECT_DEATH(e->copyArray(102, 0, 0, 0, 1, 101, 0, 1, 0, 1), "Operation size mismatch \\(1 vs 2\\)\\(2 vs 2\\)");
	EXPECT_DEATH(e->copyArray(102, 0, 0, 0, 2, 101, 0, 0, 0, 2), "Invalid array access \\(0,0,0,2\\) limit \\(0,0,0,1\\)");
	EXPECT_DEATH(e->checkArrayLimits(101, 0, 0, 2, 1), "Across max 1 smaller than min 2");
	EXPECT_DEATH(e->checkArrayLimits(101, 3, 2, 0, 0), "Down max 2 smaller than min 3");
}

TEST_F(HEArrays, TheStringStackPopsTheNewestStringFirst) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	// The explicit length is needed, as the constructor would otherwise stop at the first zero.
	// Both strings are fed at once and read by two calls in turn.
	feed(e, std::string("ab\0cd\0", 6));
	e->o72_getScriptString();
	e->o72_getScriptString();
	byte buf[16];
	// -1 asks for the newest string on the string stack; another value is taken as an array id.
	e->push(-1);
	e->copyScriptString(buf, sizeof(buf));
	EXPECT_STREQ((const char *)buf, "cd");
	e->push(-1);
	e->copyScriptString(buf, sizeof(buf));
	EXPECT_STREQ((const char *)buf, "ab");
	// An empty stack has length 1, as the zero at its bottom is never popped.
	EXPECT_EQ(e->_stringStackLength, 1);
	e->push(-1);
	EXPECT_DEATH(e->copyScriptString(buf, sizeof(buf)), "String stack underflow");

	// A string that does not fit the caller's buffer and its terminator is refused.
	feed(e, std::string("abcd\0", 5));
	e->o72_getScriptString();
	e->push(-1);
	EXPECT_DEATH(e->copyScriptString(buf, 4), "String too long to pop");
	// The refused pop ran in the child process, so "abcd" is still on the string stack here. The
	// earlier -1 is still on the script stack too, below this one.
	e->push(-1);
	e->copyScriptString(buf, 5);
	EXPECT_STREQ((const char *)buf, "abcd");
}

TEST_F(HEArrays, TheStringStackNeverGrowsPastItsEnd) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	// 4094 bytes and the terminator fill the stack above its permanent zero exactly.
	feed(e, std::string(4094, 'x') + std::string(1, '\0'));
	e->o72_getScriptString();
	EXPECT_EQ(e->_stringStackLength, 4096);
	feed(e, std::string("y\0", 2));
	EXPECT_DEATH(e->o72_getScriptString(), "String stack overflow");
}

TEST_F(HEArrays, AStringPoppedByArrayIdIsClippedToTheBuffer) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	// defineArray returns the address of the first element, past the header, so text can be copied
	// in directly.
	byte *data = e->defineArray(100, 4, 0, 0, 0, 9);
	memcpy(data, "0123456789", 10); // no terminator inside the array
	byte buf[6];
	// Filled with nonzero bytes, so a terminator that was not written would show in the
	// comparison.
	memset(buf, 0xEE, sizeof(buf));
	e->push(e->readVar(100));
	e->copyScriptString(buf, sizeof(buf));
	EXPECT_STREQ((const char *)buf, "01234");
	byte all[32];
	e->push(e->readVar(100));
	// With room to spare the text must end after the array's ten elements, not at the end of the
	// buffer.
	e->copyScriptString(all, sizeof(all));
	EXPECT_STREQ((const char *)all, "0123456789");
}

TEST_F(HEArrays, FormatScriptStringExpandsItsDirectives) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	byte *name = e->defineArray(101, 4, 0, 0, 0, 3);
	memcpy(name, "Putt", 4);
	struct Case {
		std::string format;
		std::vector<int> args;
		std::string expected;
	};
	// Unknown directives such as %% and %q are copied as they stand and take no argument, so -5 is
	// left for the %d. %b prints nothing.
	const Case cases[] = {
		{"%d-%x%%", {10, 255}, "10-ff%%"},
		{"%s!%c%b.", {e->readVar(101), 'A'}, "Putt!A."},
		{"%q%d", {-5}, "%q-5"},
		{"%s", {77}, ""}, // no such array
		{"plain", {}, "plain"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.format);
		for (int a : c.args)
			e->push(a);
		// The arguments go on the stack in the order of their directives, followed by their count
		// less one: two arguments push 1, none push -1.
		e->push((int)c.args.size() - 1);
		feed(e, c.format + std::string(1, '\0'));
		byte out[1024];
		e->formatScriptString(out, sizeof(out), true);
		EXPECT_EQ(std::string((const char *)out), c.expected);
	}

	// The output stops at the caller's buffer.
	for (int i = 0; i < 3; i++)
		e->push(123456);
	e->push(2);
	feed(e, std::string("%d%d%d\0", 7));
	byte small[8];
	e->formatScriptString(small, sizeof(small), true);
	// Seven characters and the terminator fill the eight bytes: all of the first 123456 and one
	// digit of the second.
	EXPECT_STREQ((const char *)small, "1234561");

	// 31 argument cells: a count beyond them is refused, not written past the table.
	e->push(31);
	feed(e, std::string("%d\0", 3));
	EXPECT_DEATH(e->formatScriptString(small, sizeof(small), true), "formatScriptString: 32 arguments, at most 31");
}

TEST_F(HEArrays, ArrayOpsFillCopyAndStoreText) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	// Runs one sub-opcode as a script would: stack values first, then the sub-opcode byte, the
	// array variable and any further operands from the script.
	auto op = [&](unsigned sub, int array, std::initializer_list<int> stack, const std::string &more = "") {
		pushAll(e, stack);
		feed(e, std::string(1, (char)sub) + le16(array) + more);
		e->o72_arrayOps();
	};

	// 128: a ramp that starts again after its end value, either way.
	op(128, 100, {0, 1, 0, 2, 1, 3});
	EXPECT_EQ(row(e, 100, 0), (std::vector<int>{1, 2, 3}));
	EXPECT_EQ(row(e, 100, 1), (std::vector<int>{1, 2, 3}));
	op(128, 101, {0, 0, 0, 5, 3, 1});
	EXPECT_EQ(row(e, 101, 0), (std::vector<int>{3, 2, 1, 3, 2, 1}));

	// 126: the list over the range, in turn; an empty list leaves it.
	op(126, 102, {0, 1, 0, 2, 7, 8, 2});
	EXPECT_EQ(row(e, 102, 0), (std::vector<int>{7, 8, 7}));
	EXPECT_EQ(row(e, 102, 1), (std::vector<int>{8, 7, 8}));
	op(126, 102, {0, 1, 0, 2, 0});
	EXPECT_EQ(row(e, 102, 1), (std::vector<int>{8, 7, 8}));

	// 127: a rectangle of another array.
	op(127, 101, {0, 0, 1, 2, 1, 1, 0, 1}, le16(102));
	EXPECT_EQ(row(e, 101, 0), (std::vector<int>{3, 8, 7, 3, 2, 1}));
	pushAll(e, {0, 0, 1, 2, 1, 1, 0, 2});
	feed(e, std::string("\x7F", 1) + le16(101) + le16(102));
	EXPECT_DEATH(e->o72_arrayOps(), "Source and dest ranges size are mismatched");

	// 208: values from a start column; 212: a row from a list.
	op(208, 103, {11, 12, 13, 3, 2});
	EXPECT_EQ(row(e, 103, 0), (std::vector<int>{0, 0, 11, 12, 13}));
	// Writes row 1 from column 0; column 2 lies past the list and keeps its 8. Unlike 208 this
	// needs an existing array, as the failing call on 104 shows.
	op(212, 102, {1, 5, 6, 2});
	EXPECT_EQ(row(e, 102, 1), (std::vector<int>{5, 6, 8}));
	pushAll(e, {0, 1, 1});
	feed(e, std::string("\xD4", 1) + le16(104));
	EXPECT_DEATH(e->o72_arrayOps(), "Must DIM a two dimensional array before assigning");

	// 7 and 194: text from the string stack, formatted or not.
	feed(e, std::string("hello\0", 6));
	e->o72_getScriptString();
	// The new array has room for the text and its terminator: "hello" takes elements 0..5.
	op(7, 105, {-1});
	EXPECT_EQ(arrayText(e, 105), "hello");
	EXPECT_EQ(e->lookupHEArray(105)->dim1end(), 5);
	feed(e, std::string("n=%d\0", 5));
	e->o72_getScriptString();
	// The format comes from the string stack through the -1; 42 is its one argument and 0 is the
	// count less one.
	op(194, 105, {-1, 42, 0});
	EXPECT_EQ(arrayText(e, 105), "n=42");

	feed(e, std::string("\x09", 1) + le16(100));
	EXPECT_DEATH(e->o72_arrayOps(), "o72_arrayOps: default case 9 \\(array 100\\)");
}

TEST_F(HEArrays, DimOpcodesAndQueries) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	struct Case {
		unsigned sub;
		int type;
	};
	// Sub-opcodes are not the stored types: bits, nibbles and bytes (2 to 4) all become type 3,
	// and 7 makes a string of type 4.
	const Case cases[] = {{2, 3}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {7, 4}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sub);
		pushAll(e, {4, 9});
		feed(e, std::string(1, (char)c.sub) + le16(100));
		e->o72_dim2dimArray();
		ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(100);
		EXPECT_EQ(ah->type(), c.type);
		EXPECT_EQ(ah->dim2end(), 4);
		EXPECT_EQ(ah->dim1end(), 9);
	}
	const int before = [&] {
		e->o72_getNumFreeArrays();
		return e->pop();
	}();
	// One value gives one row with columns 0..3, and the new array uses up exactly one free slot.
	e->push(3);
	feed(e, std::string("\x06", 1) + le16(101));
	e->o72_dimArray();
	e->o72_getNumFreeArrays();
	EXPECT_EQ(e->pop(), before - 1);

	// For 5 rows and 10 columns: 1 and 3 give the columns, 2 gives the rows, and 4 to 7 give the
	// range bounds 0, 9, 0 and 4. A variable without an array gives 0 instead of an error.
	const int expected[] = {10, 5, 10, 0, 9, 0, 4};
	for (int sub = 1; sub <= 7; sub++) {
		feed(e, std::string(1, (char)sub) + le16(100));
		e->o72_getArrayDimSize();
		EXPECT_EQ(e->pop(), expected[sub - 1]) << sub;
	}
	feed(e, std::string("\x01", 1) + le16(110));
	e->o72_getArrayDimSize();
	EXPECT_EQ(e->pop(), 0);

	// This sub-opcode frees the array and sets its variable back to 0.
	feed(e, std::string("\xCC", 1) + le16(101));
	e->o72_dimArray();
	EXPECT_EQ(e->readVar(101), 0);
	feed(e, std::string("\x08", 1) + le16(101));
	EXPECT_DEATH(e->o72_dimArray(), "o72_dimArray: default case 8");
}

TEST_F(HEArrays, PickVarRandomDealsEveryValueBeforeRepeating) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	std::vector<int> seen;
	for (int round = 0; round < 8; round++) {
		// Four values and their count. The list is pushed again for each pick, while the same
		// variable is named each time so that one deal continues across the calls.
		pushAll(e, {1, 2, 3, 4, 4});
		feed(e, le16(100));
		e->o72_pickVarRandom();
		seen.push_back(e->pop());
	}
	// Only the first four picks are compared as a full set, because a later deal may skip a value.
	std::vector<int> first(seen.begin(), seen.begin() + 4);
	std::sort(first.begin(), first.end());
	EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4}));
	// Never the same value twice in a row, across a new deal too: a new deal that would
	// start with the last value starts at its second one (so it may be a value short).
	for (size_t i = 0; i + 1 < seen.size(); i++)
		EXPECT_NE(seen[i], seen[i + 1]) << "picks " << i << " and " << i + 1;
}

TEST_F(HEArrays, TheIndexDefinesItsArrays) {
	// Each record is variable, last row, last column and type. The index has type codes of its
	// own: 1 becomes byte type 3, and 2 becomes dword type 6.
	Scumm::ScummEngine_v72he *e = startHE72(heArrayRecords({{100, 2, 5, 1}, {101, 0, 3, 2}}));
	ASSERT_NE(e, nullptr);
	ScummEngine_v72he::ArrayHeader *bytes = e->lookupHEArray(100);
	ASSERT_NE(bytes, nullptr);
	EXPECT_EQ(bytes->type(), 3);
	EXPECT_EQ(bytes->dim2end(), 2);
	EXPECT_EQ(bytes->dim1end(), 5);
	ScummEngine_v72he::ArrayHeader *dwords = e->lookupHEArray(101);
	ASSERT_NE(dwords, nullptr);
	EXPECT_EQ(dwords->type(), 6);
	EXPECT_EQ(dwords->dim1end(), 3);
}

// ---- tagged sub-blocks ----

class HEBlocks : public HEFixture {
protected:
	// The block is copied to a member because the result points into it; a temporary argument
	// would be gone by then. The next find overwrites the copy, so use a result before searching
	// again. The tag needs four characters.
	const byte *find(Scumm::ScummEngine_v72he *e, const std::string &tag, const std::string &block) {
		_block = block;
		return e->heFindResource(Scumm::makeTag(tag[0], tag[1], tag[2], tag[3]), (const byte *)_block.data());
	}
	// Searches whatever block the test last put in _block.
	std::string wrapped(Scumm::ScummEngine_v72he *e, const std::string &tag, int state) {
		const byte *p = e->findWrappedBlock(Scumm::makeTag(tag[0], tag[1], tag[2], tag[3]), (const byte *)_block.data(),
		                                    state, false);
		if (!p)
			return "(none)";
		// Here the result points past the 8-byte header, so the big-endian size lies at p - 4.
		// That size counts the header, hence the - 8.
		return std::string((const char *)p, READ_BE_UINT32(p - 4) - 8);
	}
	std::string _block;
};

TEST_F(HEBlocks, FindResourceWalksSubBlocksInsideTheParent) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	const std::string tree = heBlock("AWIZ", heBlock("WIZH", "abcd") + heBlock("WIZD", "pixels"));
	const byte *p = find(e, "WIZD", tree);
	ASSERT_NE(p, nullptr);
	// heFindResource returns the start of the header, unlike findWrappedBlock, so the contents
	// begin 8 bytes on.
	EXPECT_EQ(std::string((const char *)p + 8, 6), "pixels");
	EXPECT_EQ(e->_heLastSearchSize, tree.size());
	EXPECT_EQ(find(e, "RGBS", tree), nullptr);

	// A sub-block that claims more than its parent holds is never returned or stepped over.
	std::string cut = heBlock("AWIZ", heBlock("WIZH", "abcd") + "WIZD" + be32(0x100) + "xx");
	EXPECT_EQ(find(e, "WIZD", cut), nullptr);
	// A length of 0 would leave the walk on the same block for ever. The tag differs from the one
	// sought, so the walk has to try to step over it.
	std::string zero = heBlock("AWIZ", heBlock("WIZH", "abcd") + std::string("WIZH\0\0\0\0", 8));
	EXPECT_DEATH(find(e, "WIZD", zero), "\\(WIZD\\) Not found in 0... illegal block len 0");
}

TEST_F(HEBlocks, FindWrappedBlockPicksTheStateOrTheDefaults) {
	Scumm::ScummEngine_v72he *e = startHE72();
	ASSERT_NE(e, nullptr);
	// State 0 has no RGBS of its own and falls back to the default; state 1 has one, which must
	// win over the default.
	_block = heMultBlock({heBlock("WIZH", "zero"), heBlock("RGBS", "pal1") + heBlock("WIZH", "one")},
	                     heBlock("RGBS", "dflt"));
	EXPECT_EQ(wrapped(e, "WIZH", 0), "zero");
	EXPECT_EQ(wrapped(e, "WIZH", 1), "one");
	EXPECT_EQ(wrapped(e, "RGBS", 1), "pal1");
	EXPECT_EQ(wrapped(e, "RGBS", 0), "dflt");
	EXPECT_EQ(wrapped(e, "XMAP", 0), "(none)");
	// A state equal to the entry count names no entry.
	EXPECT_DEATH(wrapped(e, "WIZH", 2), "findWrappedBlock: state 2 of 2 entries");

	// An OFFS entry that leads out of the WRAP block is refused.
	std::string bad = heMultBlock({heBlock("WIZH", "zero")});
	// The first offset follows three nested headers of 8 bytes each. It is little-endian, while
	// the block sizes are big-endian.
	bad.replace(8 + 8 + 8, 4, le32(0x1000));
	_block = bad;
	EXPECT_DEATH(wrapped(e, "WIZH", 0), "findWrappedBlock: the offset of state 0 leaves its block");

	// A block that is no container is searched itself.
	_block = heBlock("AWIZ", heBlock("WIZH", "flat"));
	// Without a container there are no entries to count, so the state 5 is not checked.
	EXPECT_EQ(wrapped(e, "WIZH", 5), "flat");
}

} // End of namespace he_arrays_test
} // End of namespace ScummTest
