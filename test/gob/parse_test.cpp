// Script expressions: both evaluators over a table of byte codes, skipping, variable
// references and the bounded variables block.
#include "gob_fixture.h"

#include "support/test_util.h"

namespace parse_test {

using namespace GobTest;

class GobParseTest : public ScriptFixture {};

// One expression and the integer that the full evaluator must leave in inter_resVal.
struct IntCase {
	const char *name;
	Expr expr;
	int32_t value;
};

TEST_F(GobParseTest, FullExpressionsGiveTheirIntegers) {
	// Where the order of evaluation matters, the values tell it apart: 7 - 2 + 1 is 6 from left to
	// right but would be 4 from the right, and the minus in -5 + 2 binds to the 5 alone, giving
	// -3. INT32_MIN / -1 has no 32-bit result, so it needs an answer of its own.
	const IntCase cases[] = {
		{"additive run accumulates into its first operand", {num(7), op("-"), num(2), op("+"), num(1)}, 6},
		{"product before sum", {num(2), op("+"), num(3), op("*"), num(4)}, 14},
		{"parenthesised sum", {op("("), num(2), op("+"), num(3), op(")"), op("*"), num(4)}, 20},
		{"unary minus", {op("neg"), num(5), op("+"), num(2)}, -3},
		{"32-bit constant", {num32(100000), op("+"), num(1)}, 100001},
		{"division truncates toward zero", {op("neg"), num(7), op("/"), num(2)}, -3},
		{"remainder is signed", {op("neg"), num(7), op("%"), num(2)}, -1},
		{"and, or", {num(12), op("&"), num(10), op("|"), num(1)}, 9},
		{"division by zero gives 0", {num(7), op("/"), num(0)}, 0},
		{"INT32_MIN / -1 gives 0", {num32(INT32_MIN), op("/"), op("neg"), num(1)}, 0},
		{"remainder by zero gives 0", {num(7), op("%"), num(0)}, 0},
		{"square root of 16", fn(0, num(16)), 4},
		{"square root of 17", fn(1, num(17)), 4},
		{"square root of 1", fn(6, num(1)), 1},
		{"square root of 0", fn(0, num(0)), 0},
		{"square root of a negative", fn(0, {op("neg"), num(4)}), 0},
		{"square", fn(5, num(-12)), 144},
		{"absolute value", fn(7, {op("neg"), num(9)}), 9},
		{"other functions return their argument", fn(3, num(42)), 42},
		{"a function argument ends at its first 10", {fn(5, {num(2), op("+"), num(1)}), op("+"), num(1)}, 10},
		{"number variable", {var(3), op("*"), num(2)}, 42},
		{"array element row-major", arr(10, {3, 4}, {num(1), num(2)}), 16},
		{"character of a string variable", strChar(20, num(1)), 'b'},
	};
	for (const IntCase &c : cases) {
		SCOPED_TRACE(c.name);
		setCell(3, 21);
		// Row-major order puts element [1][2] of a 3 x 4 array at 1 * 4 + 2 = 6 cells past its
		// first, which here is cell 16.
		setCell(10 + 1 * 4 + 2, 16);
		// Strings are addressed in bytes and a cell has four, so string variable 20 starts at byte
		// 80.
		Gob::var_writeStr(20 * 4, "abc");
		loadExpr(c.expr);
		byte kind = 0;
		// 99 is the code that ends the expression. The script starts at offset 128, so a full read
		// leaves the position at 128 plus the expression's size plus one.
		Gob::parse_parseExpr(99, &kind);
		EXPECT_EQ(kind, Gob::kKindInt);
		EXPECT_EQ(Gob::inter_resVal, c.value);
		EXPECT_EQ(Gob::inter_offset(), (int32_t)(128 + c.expr.code.size() + 1)) << "the stop code is consumed";
	}
}

struct BoolCase {
	const char *name;
	Expr expr;
	bool value;
};

TEST_F(GobParseTest, LogicAndComparisonsGiveTruthValues) {
	// Integers are not truth values here: unlike in C, the negation of 0 is false, and only a
	// comparison's result is turned round. In the short-cut cases the left side settles the
	// answer, so the function on the right has no say in it.
	const BoolCase cases[] = {
		{"less than", {num(1), op("<"), num(2)}, true},
		{"sum compared", {num(1), op("+"), num(2), op("=="), num(3)}, true},
		{"not equal", {num(1), op("!="), num(1)}, false},
		{"strings compare bytewise", {str("abc"), op("<"), str("abd")}, true},
		{"strings equal", {str("abc"), op("=="), str("abc")}, true},
		{"greater or equal", {num(-1), op(">="), num(0)}, false},
		{"logical not of an integer is false", {op("!"), num(0)}, false},
		{"logical not of a comparison", {op("!"), op("("), num(1), op("<"), num(0), op(")")}, true},
		{"and of truths", {num(1), op("<"), num(2), op("&&"), num(3), op("<"), num(4)}, true},
		{"or with a false left", {num(2), op("<"), num(1), op("||"), num(3), op("<"), num(4)}, true},
		{"and short-cuts", {num(2), op("<"), num(1), op("&&"), fn(10, num(5)), op("=="), num(9)}, false},
		{"or inside parentheses short-cuts the group",
		 {op("("), num(1), op("<"), num(2), op("||"), fn(10, num(3)), op(")"), op("&&"), num(1), op("=="), num(1)},
		 true},
	};
	for (const BoolCase &c : cases) {
		SCOPED_TRACE(c.name);
		loadExpr(c.expr);
		EXPECT_EQ(Gob::inter_evalBoolResult(), c.value);
		// This holds for the short-cut cases as well: the operand left out is stepped over to its
		// end, so the script goes on at the right place.
		EXPECT_EQ(Gob::inter_offset(), (int32_t)(128 + c.expr.code.size() + 1));
	}
}

TEST_F(GobParseTest, AShortCutSkipsTheRightOperandUnevaluated) {
	// A division by a variable outside the block would warn if it were evaluated.
	loadExpr({num(1), op("<"), num(2), op("||"), num(1), op("/"), var(30000), op("=="), num(0)});
	// The left side is already true. Reading variable 30000 would print a message, so an empty
	// stderr shows that the right side was only skipped.
	const std::string err = TestSupport::captureStderr([] { EXPECT_TRUE(Gob::inter_evalBoolResult()); });
	EXPECT_EQ(err, "");
}

TEST_F(GobParseTest, StringsGoToTheResultBuffer) {
	loadExpr({str("ab"), op("+"), str("cd"), op("+"), str("ef")});
	byte kind = 0;
	Gob::parse_parseExpr(99, &kind);
	EXPECT_EQ(kind, Gob::kKindStr);
	EXPECT_STREQ(Gob::inter_resStr, "abcdef");

	Gob::var_writeStr(40 * 4, "var");
	loadExpr({strVar(40), op("+"), str("!")});
	Gob::parse_parseExpr(99, &kind);
	EXPECT_STREQ(Gob::inter_resStr, "var!");

	loadExpr({str("abc"), op("<"), str("abd")});
	Gob::parse_parseExpr(99, &kind);
	EXPECT_EQ(kind, Gob::kKindTrue);
	EXPECT_STREQ(Gob::inter_resStr, "abc") << "the left string is brought into the buffer";
}

TEST_F(GobParseTest, ConcatenationStopsAt199Characters) {
	// Each text fits on its own, so only joining them passes the limit: 300 characters are cut to
	// 199, which makes 200 bytes with the terminator.
	const std::string longText(150, 'x');
	loadExpr({str(longText), op("+"), str(longText)});
	Gob::parse_parseExpr(99, nullptr);
	EXPECT_EQ(strlen(Gob::inter_resStr), 199u);
}

TEST_F(GobParseTest, ValueExpressionsUse16Bits) {
	// The short evaluator differs from the full one in places: function 0 gives back its argument
	// 16 instead of the root 4, and sums wrap, so 30000 + 30000 becomes -5536. When more code
	// follows a first number, it must still read on to the stop code.
	struct Case {
		const char *name;
		Expr expr;
		int16_t value;
	} cases[] = {
		{"sum and product", {num(2), op("+"), num(3), op("*"), num(4)}, 14},
		{"parentheses", {op("("), num(2), op("+"), num(3), op(")"), op("*"), num(4)}, 20},
		{"wraps at 16 bits", {num(30000), op("+"), num(30000)}, (int16_t)60000},
		{"32-bit constant keeps its low half", num32(0x12345), 0x2345},
		{"division by zero gives 0", {num(5), op("/"), num(0)}, 0},
		{"square root is the argument", fn(0, num(16)), 16},
		{"square", fn(5, num(3)), 9},
		{"character of a string variable", strChar(20, num(2)), 'c'},
		{"a string constant counts as 0", {str("zz"), op("+"), num(4)}, 4},
		{"a lone number", num(-5), -5},
		{"a lone number, then a closing parenthesis and another", {num(7), op(")"), num(2)}, 7},
		{"a lone number, then another with no operator", {num(7), num(2), op("+"), num(1)}, 8},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Gob::var_writeStr(20 * 4, "abc");
		loadExpr(c.expr);
		EXPECT_EQ(Gob::parse_parseValExpr(), c.value);
		EXPECT_EQ(Gob::inter_offset(), (int32_t)(128 + c.expr.code.size() + 1));
	}
}

TEST_F(GobParseTest, SkippingStepsOverEveryOperand) {
	// One expression with nested functions, a 32-bit constant, arrays, a character index that is
	// itself a sum, and a text. Each operand has its own length in the script, so a miscount in
	// one of them would leave the final offset wrong.
	const Expr x = {op("("), fn(10, {num(1), op("+"), num32(9)}), op("+"), arr(1, {2, 2}, {num(1), num(0)}), op(")"),
	                op("=="), strArr(2, {3}, {num(1)}), op("||"), strChar(3, {num(1), op("+"), num(1)}),
	                op("<"), str("text")};
	loadExpr(x);
	Gob::parse_skipExpr(99);
	EXPECT_EQ(Gob::inter_offset(), (int32_t)(128 + x.code.size() + 1));
}

TEST_F(GobParseTest, VariableReferencesGiveByteOffsets) {
	// The results are byte offsets, four to a cell. Character 3 of string variable 6 is 6 * 4 + 3
	// = 27. Element [2][3] of the 4 x 5 array is 2 * 5 + 3 = 13 cells past cell 10, so byte 92.
	struct Case {
		const char *name;
		Expr ref;
		int32_t offset;
	} cases[] = {
		{"number variable", var(5), 20},
		{"string variable", strVar(6), 24},
		{"string variable with a character index", strChar(6, num(3)), 27},
		{"number array", arr(10, {4, 5}, {num(2), num(3)}), 4 * (10 + 13)},
		{"string array steps by the record size", strArr(10, {4}, {num(2)}), 40 + 2 * 4 * 10},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		loadExpr(c.ref);
		EXPECT_EQ(Gob::parse_parseVarIndex(), c.offset);
	}
}

TEST_F(GobParseTest, AssignmentsWriteNumbersAndStrings) {
	TotFile tot;
	// An assignment is the target's reference followed by its expression. The three stand back to
	// back, so each call must stop exactly where the next one starts.
	tot.script.bytes(var(7).code).e({num(40), op("+"), num(2)});
	tot.script.bytes(strVar(20).code).e(str("hello"));
	// The 'a' replaces byte 1 of "hello"; a terminator written after it would have cut the text to
	// "ha".
	tot.script.bytes(strChar(20, num(1)).code).e(num('a'));
	load(tot);
	Gob::inter_storeResult();
	Gob::inter_storeResult();
	Gob::inter_storeResult();
	EXPECT_EQ(cell(7), 42);
	EXPECT_EQ(strVarText(20), "hallo") << "an integer into a character writes one byte and no terminator";
}

TEST_F(GobParseTest, AccessOutsideTheVariablesBlockReadsZeroAndDropsWrites) {
	// Growing keeps what is there, so the block is freed first to get one of just 16 bytes, cells
	// 0 to 3. Cell 4 is the first outside, and a 32-bit read at byte 14 would need bytes 14 to 17.
	Gob::inter_freeVariables();
	Gob::inter_growVariables(16);
	std::string err = TestSupport::captureStderr([] {
		EXPECT_EQ(Gob::VAR(4), 0u);
		Gob::WRITE_VAR(4, 7);
		Gob::var_write32(-4, 7);
		EXPECT_EQ(Gob::var_read32(14), 0u) << "a cell that only starts inside";
	});
	EXPECT_NE(err.find("outside the 16-byte block"), std::string::npos);
	// From byte 12 four bytes are left, room for "lon" and the terminator.
	Gob::var_writeStr(12, "longer than the rest");
	EXPECT_EQ(Gob::inter_variables[15], 0) << "a string is cut at the block's end, terminated";
	char buf[200];
	Gob::var_readStr(12, buf);
	EXPECT_STREQ(buf, "lon");

	// 64 bytes make 16 cells, so cell 15 is the last of the new ones.
	Gob::inter_growVariables(64);
	EXPECT_EQ(Gob::inter_variablesSize, 64u);
	EXPECT_EQ(Gob::VAR(15), 0u) << "grown cells are zero";
	EXPECT_EQ(Gob::inter_variables[12], 'l') << "growing keeps the cells";
}

TEST_F(GobParseTest, DamagedExpressionsEndWithAMessage) {
	// EXPECT_EXIT runs its statement in a child process, so an exit here does not end the test and
	// the next case can load its own code.
	loadCode(Bytes{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 20, 1, 0, 99});
	EXPECT_EXIT(Gob::parse_parseExpr(99, nullptr), testing::ExitedWithCode(1), "more than 20 pending items");

	Bytes nested;
	// A hundred levels are opened and no operand ever comes, so it is the depth limit that has to
	// end the parsing.
	for (int i = 0; i < 100; i++) {
		nested.push_back(29);
		nested.push_back(5);
	}
	loadCode(nested);
	EXPECT_EXIT(Gob::parse_parseExpr(99, nullptr), testing::ExitedWithCode(1), "nested deeper than");

	// Code 20 starts a number whose two bytes follow, low byte first: 20, 1, 0 is 1. The last 20
	// has no bytes after it, so the 2-byte read fails.
	loadCode(Bytes{20, 1, 0, 2, 20});
	EXPECT_EXIT(Gob::parse_parseExpr(99, nullptr), testing::ExitedWithCode(1), "test.tot: script read of 2 bytes");
	// A number whose end lies past the script's bytes.
	loadCode(Bytes{20, 1});
	// The script's size is cut to end after the number's first byte, so its 2-byte read passes the
	// end by one.
	Gob::game_totSize = 128 + 2;
	EXPECT_EXIT(Gob::parse_parseValExpr(), testing::ExitedWithCode(1), "test.tot: script read of 2 bytes");
	loadCode(Bytes{20, 1, 0});
	// Now the number is whole, but the script ends where the next code should be, so the read that
	// fails is of 1 byte.
	Gob::game_totSize = 128 + 3;
	EXPECT_EXIT(Gob::parse_parseValExpr(), testing::ExitedWithCode(1), "test.tot: script read of 1 byte");
}

TEST_F(GobParseTest, OperatorsWithoutOperandsEvaluateSafely) {
	// No particular value is expected of these expressions: both evaluators have to return, and
	// the full one must also end just past the stop code.
	const Expr cases[] = {{op("||"), num(1)}, {op("&&"), num(1), op("||"), num(2)}, {op("*"), num(2)}, {op("+"), num(2)},
	                      {op("<"), num(1)}, {op("("), op("||"), num(1), op(")")}, {num(1), op(")"), op("/"), num(2)}};
	for (const Expr &x : cases) {
		loadExpr(x);
		Gob::parse_parseExpr(99, nullptr);
		EXPECT_EQ(Gob::inter_offset(), (int32_t)(128 + x.code.size() + 1));
		// Loaded again because the first evaluation moved the script position to the end.
		loadExpr(x);
		Gob::parse_parseValExpr();
	}
}

TEST_F(GobParseTest, EncodedPointersKnowTheirKinds) {
	loadCode(Bytes{0});
	EXPECT_EQ(Gob::decodePtr(Gob::encodePtr(Gob::inter_variables + 12, Gob::kPtrVar)), Gob::inter_variables + 12);
	// The pointer's kind sits in the top digit and the offset into its buffer below it: 2 for the
	// result string and 3 for the byte.
	EXPECT_EQ(Gob::encodePtr((byte *)Gob::inter_resStr + 3, Gob::kPtrResStr), 0x20000003u);
	EXPECT_EXIT(Gob::encodePtr(Gob::inter_variables, 3), testing::ExitedWithCode(1), "encodePtr: Unknown pointer type");
	// A 3 in the top digit is a kind without a buffer, the same one that encodePtr refuses above.
	EXPECT_EXIT(Gob::decodePtr(0x30000000), testing::ExitedWithCode(1), "decodePtr: Unknown pointer type");
}

} // End of namespace parse_test
