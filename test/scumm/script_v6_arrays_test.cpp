// SCUMM versions 6 to 8: script arrays, their opcodes and bounds, the arrays the index
// lists, and headers of loaded saves.
#include "script_v6_fixture.h"

#include "scumm/resource.h"

#include <cstring>
#include <functional>
#include <vector>

namespace ScummTest {
namespace script_v6_arrays_test {

using namespace ScummTestData;

// Exercises script arrays through opcodes, through direct engine calls and through records in the
// game index. A global variable holds an array's id, and that id names a string resource whose
// block starts with a six-byte header of dim1, type and dim2, followed by the elements. Sizes are
// given as the last index, so 9 asks for ten elements. Tests that need globals set first use
// startV6 and run script 2 themselves, while the others let run() do both.
class ScummV6Arrays : public ScriptV6Fixture {
protected:
	Scumm::ScummEngine_v6::ArrayHeader *header(Scumm::ScummEngine_v6 *e, int var) {
		return e->lookupArray(var);
	}
	// The payload size of the array resource the variable holds.
	static uint32 blockBytes(Scumm::ScummEngine_v6 *e, int var) {
		// The global is used directly as an index into the resource table, so call this only for a
		// variable that holds an array.
		return Scumm::ResourceManager::blockSize(e->res.address[Scumm::rtString][e->_globalVars[var]]);
	}
};

TEST_F(ScummV6Arrays, DimArrayMakesOneRowOfIntegers) {
	// Every requested type but string becomes integers of two bytes.
	struct Case {
		unsigned sub;
		int type;
	};
	const Case cases[] = {{199, 5}, {200, 5}, {201, 5}, {202, 5}, {203, 4}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sub);
		Scumm::ScummEngine_v6 *e = run(V6Script().push(9).ins("o6_dimArray", c.sub).word(120).ins("o6_stopObjectCode").code());
		ASSERT_NE(e, nullptr);
		Scumm::ScummEngine_v6::ArrayHeader *ah = header(e, 120);
		ASSERT_NE(ah, nullptr);
		EXPECT_EQ(ah->dim1(), 10);
		EXPECT_EQ(ah->dim2(), 1);
		EXPECT_EQ(ah->type(), c.type);
		// Ten integers of two bytes give 7 + 20 = 27 bytes, and ten string bytes give 7 + 10 = 17.
		EXPECT_EQ(blockBytes(e, 120), 7u + (c.type == 5 ? 20u : 10u));
	}
}

TEST_F(ScummV6Arrays, ElementsReadBackThroughEachForm) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> body;
		int expected;
	};
	// Each body leaves exactly one value on the stack. The shared ending stores it in global 100,
	// so a stack position of 0 afterwards shows that the opcodes took all their operands.
	const Case cases[] = {
		{"word write and read", [](V6Script &s) {
			 s.push(9).ins("o6_dimArray", 199).word(120).push(9).push(1234).ins("o6_wordArrayWrite").word(120)
			     .push(9).ins("o6_wordArrayRead").word(120);
		 }, 1234},
		{"16-bit elements wrap", [](V6Script &s) {
			 // Global 101 holds 40000, which is stored in 16 bits and read back signed: 40000 -
			 // 65536 = -25536.
			 s.push(9).ins("o6_dimArray", 199).word(120).push(2).pushVar(101).ins("o6_wordArrayWrite").word(120)
			     .push(2).ins("o6_wordArrayRead").word(120);
		 }, -25536},
		{"byte forms take the array number from one byte", [](V6Script &s) {
			 s.push(4).ins("o6_dimArray", 199).word(120).push(3).push(77).ins("o6_byteArrayWrite").byte(120)
			     .push(3).ins("o6_byteArrayInc").byte(120).push(3).ins("o6_byteArrayRead").byte(120);
		 }, 78},
		{"two dimensions, row by row", [](V6Script &s) {
			 // Last indices 2 and 3 give three rows of four. Row 2, column 1 is element 2 * 4 + 1
			 // = 9, so reading row 0, column 9 finds the same 55. The column may pass the end of
			 // its row as long as the element lies inside the array.
			 s.push(2).push(3).ins("o6_dim2dimArray", 199).word(120)
			     .push(2).push(1).push(55).ins("o6_wordArrayIndexedWrite").word(120)
			     .push(0).push(9).ins("o6_wordArrayIndexedRead").word(120); // element 9: row 2, base 1
		 }, 55},
		{"decrement", [](V6Script &s) {
			 // A new array starts with zeros, so one decrement gives -1.
			 s.push(4).ins("o6_dimArray", 199).word(120).push(0).ins("o6_wordArrayDec").word(120)
			     .push(0).ins("o6_wordArrayRead").word(120);
		 }, -1},
		{"list assignment puts the first item at its base", [](V6Script &s) {
			 // No dim opcode comes first, so the assignment itself has to make the array. The
			 // operands after the items are their count, 3, and the base, 2, which puts 7, 8 and 9
			 // at indices 2 to 4.
			 s.push(7).push(8).push(9).push(3).push(2).ins("o6_arrayOps", 208).word(120)
			     .push(2).ins("o6_wordArrayRead").word(120);
		 }, 7},
		{"row assignment", [](V6Script &s) {
			 // Row 2 receives 11 at column 1 and 12 at column 2. The value pushed after the list
			 // is the base column.
			 s.push(2).push(3).ins("o6_dim2dimArray", 199).word(120)
			     .push(2).pushList({11, 12}).push(1).ins("o6_arrayOps", 212).word(120)
			     .push(2).push(2).ins("o6_wordArrayIndexedRead").word(120);
		 }, 12},
		{"string assignment", [](V6Script &s) {
			 s.push(0).ins("o6_arrayOps", 205).word(120).text("abc").push(2).ins("o6_wordArrayRead").word(120);
		 }, 'c'},
		{"nuking empties the variable", [](V6Script &s) {
			 // Sub-opcode 204 takes no size from the stack. The variable itself is then pushed,
			 // not an element, to show that it no longer holds an id.
			 s.push(4).ins("o6_dimArray", 199).word(120).ins("o6_dimArray", 204).word(120).pushVar(120);
		 }, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		c.body(s);
		s.setVar(100).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		// 40000 does not fit a signed 16-bit script word, so it reaches the script through a
		// global.
		e->_globalVars[101] = 40000;
		e->runScript(2, false, false, nullptr);
		EXPECT_EQ(global(e, 100), c.expected);
		EXPECT_EQ(e->_scummStackPos, 0);
	}
}

TEST_F(ScummV6Arrays, StringAssignmentHoldsTheTextAndAZero) {
	Scumm::ScummEngine_v6 *e =
	    run(V6Script().push(0).ins("o6_arrayOps", 205).word(120).text("abc").push(1).setVar(100).ins("o6_stopObjectCode").code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 1) << "the script goes on after the text";
	Scumm::ScummEngine_v6::ArrayHeader *ah = header(e, 120);
	ASSERT_NE(ah, nullptr);
	EXPECT_EQ(ah->type(), 4);
	// The text and its zero need four bytes, but the array gets five. The refused string in the
	// next test relies on this: four bytes at offset 2 would need six.
	EXPECT_EQ(ah->dim1(), 5);
	EXPECT_EQ(std::string((const char *)ah->data(), 4), std::string("abc\0", 4));
	EXPECT_STREQ((const char *)e->getStringAddressVar(120), "abc");
}

TEST_F(ScummV6Arrays, AccessesOutsideAnArrayAreRefused) {
	struct Case {
		const char *what;
		std::function<void(V6Script &)> body;
		const char *message;
	};
	// The messages are regular expressions, hence the escaped brackets. A position is printed as
	// column, then row, and is followed by the array's dim1 and dim2.
	const Case cases[] = {
		{"read past the row", [](V6Script &s) {
			 s.push(9).ins("o6_dimArray", 199).word(120).push(10).ins("o6_wordArrayRead").word(120);
		 }, "readArray: array 120 out of bounds: \\[10,0\\] exceeds \\[10,1\\]"},
		{"read below the start", [](V6Script &s) {
			 s.push(9).ins("o6_dimArray", 199).word(120).pushWord(-1).ins("o6_wordArrayRead").word(120);
		 }, "readArray: array 120 out of bounds: \\[-1,0\\]"},
		{"write past the last row", [](V6Script &s) {
			 s.push(2).push(3).ins("o6_dim2dimArray", 199).word(120).push(3).push(0).push(1).ins("o6_wordArrayIndexedWrite").word(120);
		 }, "writeArray: array 120 out of bounds: \\[0,3\\] exceeds \\[4,3\\]"},
		{"a row index far out", [](V6Script &s) {
			 // Global 101 is 0x40000000. Times four columns that is 2 to the power of 32, which
			 // wraps to element 0 in 32 bits, so a check of the product alone could let this row
			 // through.
			 s.push(2).push(3).ins("o6_dim2dimArray", 199).word(120).pushVar(101).push(0).ins("o6_wordArrayIndexedRead").word(120);
		 }, "readArray: array 120 out of bounds"},
		{"read without an array", [](V6Script &s) { s.push(0).ins("o6_wordArrayRead").word(121); },
		 "readArray: invalid array 121 \\(0\\)"},
		{"a size past the header", [](V6Script &s) { s.pushVar(102).ins("o6_dimArray", 199).word(120); },
		 "defineArray: array 120 of 1 x 70001 elements does not fit its header"},
		{"the largest size", [](V6Script &s) { s.pushVar(104).ins("o6_dimArray", 199).word(120); },
		 "defineArray: array 120 of 1 x 2147483648 elements does not fit its header"},
		{"a negative size", [](V6Script &s) { s.pushWord(-2).ins("o6_dimArray", 199).word(120); },
		 "defineArray: array 120 of 1 x -1 elements does not fit its header"},
		{"too many elements", [](V6Script &s) { s.pushVar(103).pushVar(103).ins("o6_dim2dimArray", 199).word(120); },
		 "defineArray: array 120 of 60001 x 60001 elements is too large"},
		{"a string past the end", [](V6Script &s) { s.push(2).ins("o6_arrayOps", 205).word(120).text("abc"); },
		 "o6_arrayOps: a string of 4 bytes at offset 2 passes the end of array 120"},
		{"row assignment without an array", [](V6Script &s) { s.push(1).push(0).pushList({1}).ins("o6_arrayOps", 212).word(121); },
		 "Must DIM a two dimensional array before assigning"},
		{"a bit variable as array", [](V6Script &s) { s.push(3).ins("o6_dimArray", 199).word(0x8005); },
		 "Can't define bit variable as array pointer"},
		{"an unknown dim", [](V6Script &s) { s.push(3).ins("o6_dimArray", 198).word(120); }, "o6_dimArray: default case"},
		{"an unknown 2-dim", [](V6Script &s) { s.push(3).push(3).ins("o6_dim2dimArray", 204).word(120); },
		 "o6_dim2dimArray: default case"},
		{"an unknown array op", [](V6Script &s) { s.ins("o6_arrayOps", 206).word(120); },
		 "o6_arrayOps: default case 206 \\(array 120\\)"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		V6Script s;
		c.body(s);
		s.ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
		ASSERT_NE(e, nullptr);
		// These values are too large for a script word. 70000 becomes 70001 elements, past a
		// 16-bit header field. 60001 fits the field, but 60001 x 60001 is about 3.6 billion
		// elements. 0x7FFFFFFF plus one would overflow a signed 32-bit int, yet the message must
		// show 2147483648.
		e->_globalVars[101] = 0x40000000;
		e->_globalVars[102] = 70000;
		e->_globalVars[103] = 60000;
		e->_globalVars[104] = 0x7FFFFFFF;
		EXPECT_DEATH(e->runScript(2, false, false, nullptr), c.message);
	}
}

TEST_F(ScummV6Arrays, WritesToNoArrayAreIgnored) {
	// A write through a variable holding 0 is dropped and the script goes on, whereas a read in
	// the same state ends the engine, as the test above shows.
	Scumm::ScummEngine_v6 *e =
	    run(V6Script().push(0).push(5).ins("o6_wordArrayWrite").word(121).push(1).setVar(100).ins("o6_stopObjectCode").code());
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(global(e, 100), 1);
}

TEST_F(ScummV6Arrays, TheArrayIdsRunOut) {
	Scumm::ScummEngine_v6 *e = startV6({{2, V6Script().ins("o6_stopObjectCode").code()}});
	ASSERT_NE(e, nullptr);
	// Id 0 means no array, so a table of 50 leaves 49 usable ids. The loop takes them through
	// variables 201 to 249, and the next definition finds none.
	for (int i = 1; i < e->_numArray; i++)
		e->defineArray(200 + i, 5, 0, 1);
	EXPECT_DEATH(e->defineArray(199, 5, 0, 1), "Out of array pointers, 50 max");
}

TEST_F(ScummV6Arrays, LargeArraysStayIntactOnUse) {
	// 4096 elements per row once made older engines take the header for a swapped one.
	Scumm::ScummEngine_v6 *e = startV6({{2, V6Script().ins("o6_stopObjectCode").code()}});
	ASSERT_NE(e, nullptr);
	// 4096 is 0x1000, which reads as 16 with its bytes swapped. A guess at byte order from the
	// value alone can go wrong here, so the size is checked between two reads.
	e->defineArray(120, 5, 0, 4095);
	e->writeArray(120, 0, 4095, 321);
	EXPECT_EQ(e->readArray(120, 0, 4095), 321);
	EXPECT_EQ(e->lookupArray(120)->dim1(), 4096);
	EXPECT_EQ(e->readArray(120, 0, 4095), 321);
}

TEST_F(ScummV6Arrays, LoadedBigEndianHeadersAreSwappedOnce) {
	Scumm::ScummEngine_v6 *e = startV6({{2, V6Script().ins("o6_stopObjectCode").code()}});
	ASSERT_NE(e, nullptr);
	// Array 1: 10 integers whose header was written big-endian; array 2: 4096 bytes of a
	// string, whose header fits as stored and must stay.
	e->defineArray(120, 5, 0, 9);
	e->defineArray(121, 4, 0, 4095);
	byte *swapped = e->res.address[Scumm::rtString][e->_globalVars[120]];
	// Big-endian dim1 10, type 5 and dim2 1. Read as little-endian they would be 2560, 1280 and
	// 256, far more than the block holds, and that misfit is what marks the header for swapping.
	// Only the header is overwritten, not the elements.
	const byte be[6] = {0, 10, 0, 5, 0, 1};
	memcpy(swapped, be, 6);
	e->fixLoadedArrayHeaders();
	EXPECT_EQ(e->lookupArray(120)->dim1(), 10);
	EXPECT_EQ(e->lookupArray(120)->dim2(), 1);
	EXPECT_EQ(e->lookupArray(120)->type(), 5);
	EXPECT_EQ(e->lookupArray(121)->dim1(), 4096);
	e->fixLoadedArrayHeaders();
	EXPECT_EQ(e->lookupArray(120)->dim1(), 10) << "a second pass leaves a fitting header alone";
}

TEST_F(ScummV6Arrays, DamagedHeadersAreRefused) {
	Scumm::ScummEngine_v6 *e = startV6({{2, V6Script().ins("o6_stopObjectCode").code()}});
	ASSERT_NE(e, nullptr);
	e->defineArray(120, 5, 0, 9);
	byte *p = e->res.address[Scumm::rtString][e->_globalVars[120]];
	// This is the low byte of dim1. Index 200 is chosen below the claimed 255, so a plain bounds
	// check would accept it and only the comparison with the block size can refuse it: 255
	// integers need 510 bytes and the block has 27.
	p[0] = 0xFF; // 255 elements in a block of 10
	EXPECT_DEATH(e->readArray(120, 0, 200), "Array 120 \\(id 1\\) claims 1 x 255 elements past its 27 bytes");
	// Neither form fits: loading leaves it for the check above.
	e->fixLoadedArrayHeaders();
	// Swapped, dim1 would be 0xFF00, or 65280 elements, which fits even less. The death test ran
	// in a child process, so this block is still as it was damaged.
	EXPECT_EQ(p[0], 0xFF);
}

TEST_F(ScummV6Arrays, ShuffleKeepsTheElements) {
	Scumm::ScummEngine_v6 *e = startV6({{2, V6Script().ins("o6_stopObjectCode").code()}});
	ASSERT_NE(e, nullptr);
	e->defineArray(120, 5, 0, 9);
	for (int i = 0; i < 10; i++)
		e->writeArray(120, 0, i, i * 10);
	e->shuffleArray(120, 5, 2); // reversed: nothing
	for (int i = 0; i < 10; i++)
		EXPECT_EQ(e->readArray(120, 0, i), i * 10);
	// The order inside the range is random, so only the positions outside 2 to 7 can be compared
	// one by one. Sorting the rest together with them shows that no value was lost or doubled.
	e->shuffleArray(120, 2, 7);
	std::vector<int> seen;
	for (int i = 0; i < 10; i++)
		seen.push_back(e->readArray(120, 0, i));
	EXPECT_EQ(seen[0], 0);
	EXPECT_EQ(seen[1], 10);
	EXPECT_EQ(seen[8], 80);
	EXPECT_EQ(seen[9], 90);
	std::sort(seen.begin(), seen.end());
	for (int i = 0; i < 10; i++)
		EXPECT_EQ(seen[i], i * 10);
}

TEST_F(ScummV6Arrays, PickVarRandomDealsEachItemOnceAndNeverRepeats) {
	V6Script s;
	s.pushList({7, 8, 9}).ins("o6_pickVarRandom").word(120).setVar(100).ins("o6_stopObjectCode");
	Scumm::ScummEngine_v6 *e = startV6({{2, s.code()}});
	ASSERT_NE(e, nullptr);
	std::vector<int> picks;
	// One engine serves all 30 runs because the deal has to carry over from run to run. Each run
	// pushes the whole list again, so the opcode must clear it from the stack even when it
	// continues an earlier deal.
	for (int i = 0; i < 30; i++) {
		e->runScript(2, false, false, nullptr);
		picks.push_back(global(e, 100));
		EXPECT_EQ(e->_scummStackPos, 0);
	}
	// The first deal holds each item once; later deals may be one shorter, when the item
	// that ended the last deal would start the next.
	std::vector<int> first(picks.begin(), picks.begin() + 3);
	std::sort(first.begin(), first.end());
	EXPECT_EQ(first, (std::vector<int>{7, 8, 9}));
	for (int p : picks)
		EXPECT_TRUE(p >= 7 && p <= 9) << p;
	// Comparing neighbours over the whole sequence also covers the joins between deals, where a
	// repeat could otherwise appear.
	for (size_t i = 1; i < picks.size(); i++)
		EXPECT_NE(picks[i], picks[i - 1]) << "at " << i;
}

TEST_F(ScummV6Arrays, HE61AndLaterKeepByteArrays) {
	ScummTestData::Game game(6, 61);
	game.addRoom(1, 1, minimalRoom(6, 320, 200));
	// The script is the single byte 0x65, the version 6 stop opcode. The arrays are defined by
	// direct calls below.
	game.addResource(kScriptResource, 1, 1, scriptBlock(std::string(1, '\x65')));
	Scumm::ScummEngine *engine = startBuilt(game, "puttmoon");
	ASSERT_NE(engine, nullptr);
	Scumm::ScummEngine_v6 *e = static_cast<Scumm::ScummEngine_v6 *>(engine);
	// Types 1 and 2 both become 3 here and only 5 stays integer, whereas the plain version 6
	// engine of the first test turns the non-string types into 5.
	EXPECT_EQ(e->defineArray(120, 1, 0, 3)->type(), 3);
	EXPECT_EQ(e->defineArray(121, 2, 0, 3)->type(), 3);
	EXPECT_EQ(e->defineArray(122, 5, 0, 3)->type(), 5);
}

TEST_F(ScummV6Arrays, TheIndexDefinesItsArrays) {
	// {variable, rows - 1, elements - 1, type}; type 1 becomes integers as well.
	const std::string aary = arrayRecordsV6({{110, 2, 4, 1}, {111, 0, 9, 5}});
	// No script defines these arrays, so they must exist as soon as the engine has started. The
	// record {110, 2, 4, 1} gives three rows of five.
	Scumm::ScummEngine_v6 *e = startV6({{2, V6Script().ins("o6_stopObjectCode").code()}}, "tentacle", 6, aary);
	ASSERT_NE(e, nullptr);
	ASSERT_NE(e->lookupArray(110), nullptr);
	EXPECT_EQ(e->lookupArray(110)->dim2(), 3);
	EXPECT_EQ(e->lookupArray(110)->dim1(), 5);
	EXPECT_EQ(e->lookupArray(110)->type(), 5);
	ASSERT_NE(e->lookupArray(111), nullptr);
	EXPECT_EQ(e->lookupArray(111)->dim1(), 10);
	EXPECT_EQ(e->lookupArray(111)->dim2(), 1);
}

TEST_F(ScummV6Arrays, DamagedIndexArraysEndWithAMessage) {
	struct Case {
		const char *what;
		std::string aary;
		const char *message;
	};
	std::string cut = arrayRecordsV6({{110, 2, 4, 1}});
	// Six bytes keep the variable number, which the message names, but not the whole record.
	cut = cut.substr(0, 6);
	// 65535 is the last index, so the row count is 65536, one more than a 16-bit header field can
	// hold.
	const Case cases[] = {
		{"a record cut short", cut, "Index block 'AARY': the record of array 110 is cut short"},
		{"a size past the header", arrayRecordsV6({{110, 65535, 4, 5}}),
		 "defineArray: array 110 of 65536 x 5 elements does not fit its header"},
		{"an array past the variables", arrayRecordsV6({{900, 1, 1, 5}}), "Variable 900 out of range"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_game.reset(new TestSupport::TempDir());
		// The game is put together by hand so that init(), where the index is read, can run inside
		// the death test; the steps before it must succeed in this process.
		Game game(6);
		game.addRoom(1, 1, minimalRoom(6, 320, 200));
		game.addResource(kScriptResource, 1, 1, scriptBlock(std::string(1, '\x65')));
		game.arrays = c.aary;
		writeFiles(game.files("tentacle"));
		Scumm::ScummEngine *engine = create("tentacle");
		ASSERT_NE(engine, nullptr);
		withoutConsole(engine);
		EXPECT_DEATH(engine->init(*_detector), c.message);
	}
}

} // End of namespace script_v6_arrays_test
} // End of namespace ScummTest
