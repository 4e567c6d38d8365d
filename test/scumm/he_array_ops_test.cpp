// Humongous 9.0 and 10.0 arrays: definitions with bounds of their own in either push order,
// resizing, the HE 10.0 type and array sub-operations, and rows sorted by a key column,
// called directly and run as scripts through both opcode tables.
#include "scumm/resource.h"

#include "he_table_fixture.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace ScummTest {
namespace he_array_ops_test {

using namespace ScummTestData;
using Scumm::ScummEngine_v72he;
using Scumm::ScummEngine_v90he;
using Scumm::ScummEngine_v100he;

// An array's stored type and bounds; type -1 when there is none.
struct Dims {
	int type, dim2start, dim2end, dim1start, dim1end;
	bool operator==(const Dims &o) const {
		return type == o.type && dim2start == o.dim2start && dim2end == o.dim2end && dim1start == o.dim1start &&
		       dim1end == o.dim1end;
	}
};

std::ostream &operator<<(std::ostream &os, const Dims &d) {
	return os << "type " << d.type << " rows " << d.dim2start << ".." << d.dim2end << " columns " << d.dim1start
	          << ".." << d.dim1end;
}

class HEArrayOps : public HETableFixture {
protected:
	ScummEngine_v90he *start90() { return startTable<ScummEngine_v90he>("baseball", 90); }
	ScummEngine_v100he *start100() { return startTable<ScummEngine_v100he>("basketball", 100); }

	// Pushes the values, then runs the handler on a sub-operation byte and the variable.
	template <class Engine>
	void op(Engine *e, void (Engine::*handler)(), unsigned sub, int var, std::initializer_list<int> stack,
	        const std::string &more = "") {
		pushAll(e, stack);
		feed(e, std::string(1, (char)sub) + le16(var) + more);
		(e->*handler)();
	}

	static Dims dims(ScummEngine_v72he *e, int var) {
		const ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(var);
		if (!ah)
			return Dims{-1, 0, 0, 0, 0};
		return Dims{ah->type(), ah->dim2start(), ah->dim2end(), ah->dim1start(), ah->dim1end()};
	}
	// The rows of the array, each from its first column to its last.
	static std::vector<std::vector<int>> rows(ScummEngine_v72he *e, int var) {
		std::vector<std::vector<int>> out;
		const ScummEngine_v72he::ArrayHeader *ah = e->lookupHEArray(var);
		for (int r = ah->dim2start(); r <= ah->dim2end(); r++) {
			out.emplace_back();
			for (int c = ah->dim1start(); c <= ah->dim1end(); c++)
				out.back().push_back(e->readArray(var, r, c));
		}
		return out;
	}
	// The text onto the string stack, and the marker that names it there.
	void pushText(ScummEngine_v72he *e, const std::string &text) {
		feed(e, text + std::string(1, '\0'));
		e->o72_getScriptString();
		e->push(-1);
	}
	// An array of the type whose rows hold the values given.
	static void fill(ScummEngine_v72he *e, int var, int type, int dim2start, int dim1start,
	                 const std::vector<std::vector<int>> &values) {
		e->defineArray(var, type, dim2start, dim2start + (int)values.size() - 1, dim1start,
		               dim1start + (int)values[0].size() - 1);
		for (size_t r = 0; r < values.size(); r++)
			for (size_t c = 0; c < values[r].size(); c++)
				e->writeArray(var, dim2start + (int)r, dim1start + (int)c, values[r][c]);
	}
};

typedef std::vector<std::vector<int>> Rows;

// ---- definitions ----

TEST_F(HEArrayOps, TwoDimensionalDefinitionsTakeEitherPushOrder) {
	struct Case {
		unsigned sub;
		std::initializer_list<int> stack;
		Dims made;
	};
	// 2 last: rows first; any other value: columns first. Bit and nibble arrays hold bytes.
	const Case he90[] = {
	    {6, {1, 3, 2, 5, 2}, {6, 1, 3, 2, 5}},
	    {6, {2, 5, 1, 3, 0}, {6, 1, 3, 2, 5}},
	    {5, {0, 0, 4, 4, 7}, {5, 4, 4, 0, 0}},
	    {2, {0, 1, 0, 7, 2}, {3, 0, 1, 0, 7}},
	    {3, {0, 1, 0, 7, 2}, {3, 0, 1, 0, 7}},
	    {4, {0, 1, 0, 7, 2}, {3, 0, 1, 0, 7}},
	    {7, {0, 0, 0, 9, 2}, {4, 0, 0, 0, 9}},
	};
	ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	for (const Case &c : he90) {
		SCOPED_TRACE(c.sub);
		op(e, &ScummEngine_v90he::o90_dim2dim2Array, c.sub, 200, c.stack);
		EXPECT_EQ(dims(e, 200), c.made);
	}
	feed(e, std::string(1, (char)8) + le16(200));
	EXPECT_DEATH(e->o90_dim2dim2Array(), "o90_dim2dim2Array: default case 8");

	const Case he100[] = {
	    {43, {1, 3, 2, 5, 2}, {6, 1, 3, 2, 5}},
	    {43, {2, 5, 1, 3, 1}, {6, 1, 3, 2, 5}},
	    {42, {0, 2, 0, 2, 2}, {5, 0, 2, 0, 2}},
	    {41, {0, 2, 0, 2, 2}, {3, 0, 2, 0, 2}},
	    {44, {0, 2, 0, 2, 2}, {3, 0, 2, 0, 2}},
	    {45, {0, 2, 0, 2, 2}, {3, 0, 2, 0, 2}},
	    {77, {0, 2, 0, 2, 2}, {4, 0, 2, 0, 2}},
	};
	ScummEngine_v100he *h = start100();
	ASSERT_NE(h, nullptr);
	for (const Case &c : he100) {
		SCOPED_TRACE(c.sub);
		op(h, &ScummEngine_v100he::o100_dim2dim2Array, c.sub, 200, c.stack);
		EXPECT_EQ(dims(h, 200), c.made);
	}
	// The HE 9.0 numbers mean nothing to HE 10.0.
	feed(h, std::string(1, (char)6) + le16(200));
	EXPECT_DEATH(h->o100_dim2dim2Array(), "o100_dim2dim2Array: default case 6");
}

TEST_F(HEArrayOps, OneAndTwoDimensionalDefinitionsOfHE100StartAtZero) {
	ScummEngine_v100he *e = start100();
	ASSERT_NE(e, nullptr);
	const unsigned subs[] = {41, 44, 45, 77, 42, 43};
	const int types[] = {3, 3, 3, 4, 5, 6};
	for (int i = 0; i < 6; i++) {
		SCOPED_TRACE(subs[i]);
		op(e, &ScummEngine_v100he::o100_dimArray, subs[i], 200, {9});
		EXPECT_EQ(dims(e, 200), (Dims{types[i], 0, 0, 0, 9}));
		// Rows pushed first, then columns.
		op(e, &ScummEngine_v100he::o100_dim2dimArray, subs[i], 201, {3, 7});
		EXPECT_EQ(dims(e, 201), (Dims{types[i], 0, 3, 0, 7}));
	}
	// 135 frees the array and pops nothing; on a variable without one it leaves 0.
	e->push(55);
	op(e, &ScummEngine_v100he::o100_dimArray, 135, 200, {});
	EXPECT_EQ(e->readVar(200), 0);
	EXPECT_EQ(e->pop(), 55);
	op(e, &ScummEngine_v100he::o100_dimArray, 135, 202, {});
	EXPECT_EQ(e->readVar(202), 0);

	feed(e, std::string(1, (char)204) + le16(200));
	EXPECT_DEATH(e->o100_dimArray(), "o100_dimArray: default case 204");
	feed(e, std::string(1, (char)6) + le16(200));
	EXPECT_DEATH(e->o100_dim2dimArray(), "o100_dim2dimArray: default case 6");
}

TEST_F(HEArrayOps, ResizingKeepsTheBytesUnderNewBounds) {
	ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	// 1 x 4 values of 32 bits hold 16 bytes: 4 x 4 bytes, or 2 x 4 16-bit values, fit them.
	fill(e, 200, 6, 0, 0, {{0x04030201, 0x08070605, 0, -1}});
	op(e, &ScummEngine_v90he::o90_redim2dimArray, 4, 200, {1, 4, 2, 5});
	EXPECT_EQ(dims(e, 200), (Dims{3, 1, 4, 2, 5}));
	EXPECT_EQ(rows(e, 200)[0], (std::vector<int>{1, 2, 3, 4}));
	EXPECT_EQ(rows(e, 200)[3], (std::vector<int>{255, 255, 255, 255}));
	op(e, &ScummEngine_v90he::o90_redim2dimArray, 5, 200, {0, 1, 0, 3});
	EXPECT_EQ(dims(e, 200), (Dims{5, 0, 1, 0, 3}));
	EXPECT_EQ(e->readArray(200, 0, 0), 0x0201);
	EXPECT_EQ(e->readArray(200, 1, 3), -1);
	op(e, &ScummEngine_v90he::o90_redim2dimArray, 6, 200, {0, 0, 0, 3});
	EXPECT_EQ(rows(e, 200)[0], (std::vector<int>{0x04030201, 0x08070605, 0, -1}));

	pushAll(e, {0, 4, 0, 3});
	feed(e, std::string(1, (char)4) + le16(200));
	EXPECT_DEATH(e->o90_redim2dimArray(), "redimArray: array .* redim mismatch");
	pushAll(e, {0, 0, 0, 3});
	feed(e, std::string(1, (char)2) + le16(200));
	EXPECT_DEATH(e->o90_redim2dimArray(), "o90_redim2dimArray: default type 2");

	ScummEngine_v100he *h = start100();
	ASSERT_NE(h, nullptr);
	fill(h, 200, 6, 0, 0, {{1, 2, 3, 4}});
	// Rows, then columns; the bounds start at 0.
	op(h, &ScummEngine_v100he::o100_redimArray, 45, 200, {3, 3});
	EXPECT_EQ(dims(h, 200), (Dims{3, 0, 3, 0, 3}));
	op(h, &ScummEngine_v100he::o100_redimArray, 42, 200, {1, 3});
	EXPECT_EQ(dims(h, 200), (Dims{5, 0, 1, 0, 3}));
	op(h, &ScummEngine_v100he::o100_redim2dimArray, 43, 200, {2, 2, 5, 8});
	EXPECT_EQ(dims(h, 200), (Dims{6, 2, 2, 5, 8}));
	EXPECT_EQ(h->readArray(200, 2, 8), 4);
	pushAll(h, {0, 0});
	feed(h, std::string(1, (char)4) + le16(200));
	EXPECT_DEATH(h->o100_redimArray(), "o100_redimArray: default type 4");
	pushAll(h, {0, 0, 0, 0});
	feed(h, std::string(1, (char)41) + le16(200));
	EXPECT_DEATH(h->o100_redim2dimArray(), "o100_redim2dimArray: default type 41");
}

// ---- sorting ----

TEST_F(HEArrayOps, SortingMovesWholeRowsByTheKeyColumn) {
	struct Case {
		const char *name;
		int type;
		Rows before;
		std::initializer_list<int> bounds; // dim2start, dim2end, dim1start, dim1end, sortOrder
		Rows after;
	};
	const Case cases[] = {
	    {"16-bit ascending", 5, {{1, 5}, {2, -3}, {3, 9}}, {-1, -1, 1, 1, 0}, {{2, -3}, {1, 5}, {3, 9}}},
	    {"16-bit descending", 5, {{1, 5}, {2, -3}, {3, 9}}, {-1, -1, 1, 1, 1}, {{3, 9}, {1, 5}, {2, -3}}},
	    {"negative order ascends", 5, {{1, 5}, {2, -3}, {3, 9}}, {-1, -1, 1, 1, -4}, {{2, -3}, {1, 5}, {3, 9}}},
	    {"32-bit signed keys", 6, {{INT_MAX, 1}, {-1, 2}, {INT_MIN, 3}}, {-1, -1, 0, 0, 0},
	     {{INT_MIN, 3}, {-1, 2}, {INT_MAX, 1}}},
	    {"32-bit descending", 6, {{7, 0}, {70000, 1}, {-70000, 2}}, {-1, -1, 0, 0, 5},
	     {{70000, 1}, {7, 0}, {-70000, 2}}},
	    {"only the rows of the range", 6, {{9}, {8}, {7}, {6}, {5}}, {1, 3, 0, 0, 0}, {{9}, {6}, {7}, {8}, {5}}},
	    {"a single column by itself", 6, {{3}, {1}, {2}}, {-1, -1, -1, -1, 0}, {{1}, {2}, {3}}},
	};
	ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fill(e, 200, c.type, 0, 0, c.before);
		op(e, &ScummEngine_v90he::o90_sortArray, 129, 200, c.bounds);
		EXPECT_EQ(rows(e, 200), c.after);
	}
	// Byte rows compare equal: they may move, but only whole.
	const Rows bytes = {{3, 1, 7}, {1, 2, 8}, {2, 3, 9}};
	fill(e, 200, 3, 0, 0, bytes);
	op(e, &ScummEngine_v90he::o90_sortArray, 129, 200, {-1, -1, 0, 0, 0});
	Rows after = rows(e, 200);
	std::sort(after.begin(), after.end());
	Rows sorted = bytes;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(after, sorted);
	// An array whose bounds start elsewhere: rows 10..12, columns 4..5, keyed on column 5.
	fill(e, 201, 6, 10, 4, {{1, 30}, {2, 10}, {3, 20}});
	op(e, &ScummEngine_v90he::o90_sortArray, 134, 201, {10, 12, 5, 5, 0});
	EXPECT_EQ(rows(e, 201), (Rows{{2, 10}, {3, 20}, {1, 30}}));
}

TEST_F(HEArrayOps, SortingANonArrayOrSeveralColumnsIsRefused) {
	ScummEngine_v90he *e = start90();
	ASSERT_NE(e, nullptr);
	// No array: nothing happens and the script goes on.
	op(e, &ScummEngine_v90he::o90_sortArray, 129, 202, {-1, -1, 0, 0, 0});
	EXPECT_EQ(e->readVar(202), 0);
	fill(e, 200, 6, 0, 0, {{3, 1}, {1, 2}});
	const Rows before = rows(e, 200);
	op(e, &ScummEngine_v90he::o90_sortArray, 129, 200, {-1, -1, 0, 1, 0});
	EXPECT_EQ(rows(e, 200), before);
	op(e, &ScummEngine_v90he::o90_sortArray, 129, 200, {-1, -1, -1, -1, 0});
	EXPECT_EQ(rows(e, 200), before);

	struct Case {
		unsigned sub;
		std::initializer_list<int> bounds;
		const char *message;
	};
	const Case cases[] = {
	    {130, {-1, -1, 0, 0, 0}, "o90_sortArray: Unknown case 130"},
	    {129, {0, 2, 0, 0, 0}, "Invalid array access \\(0,2,0,0\\) limit \\(0,1,0,1\\)"},
	    {129, {0, 1, 2, 2, 0}, "Invalid array access \\(0,1,2,2\\) limit \\(0,1,0,1\\)"},
	    {129, {1, 0, 0, 0, 0}, "Down max 0 smaller than min 1"},
	};
	for (const Case &c : cases) {
		pushAll(e, c.bounds);
		feed(e, std::string(1, (char)c.sub) + le16(200));
		EXPECT_DEATH(e->o90_sortArray(), c.message) << c.message;
	}
}

// ---- HE 10.0 array sub-operations ----

TEST_F(HEArrayOps, ArrayOpsOfHE100FillCopyAndStore) {
	ScummEngine_v100he *e = start100();
	ASSERT_NE(e, nullptr);
	auto arrayOps = [&](unsigned sub, int var, std::initializer_list<int> stack, const std::string &more = "") {
		op(e, &ScummEngine_v100he::o100_arrayOps, sub, var, stack, more);
	};

	// 133: a ramp over the range that starts again after its end, either way.
	arrayOps(133, 200, {0, 1, 0, 2, 3, 1});
	EXPECT_EQ(dims(e, 200), (Dims{6, 0, 1, 0, 2}));
	EXPECT_EQ(rows(e, 200), (Rows{{3, 2, 1}, {3, 2, 1}}));
	arrayOps(133, 200, {0, 1, 0, 2, 1, 3});
	EXPECT_EQ(rows(e, 200), (Rows{{1, 2, 3}, {1, 2, 3}}));

	// 130: a list dealt over the range in turn.
	arrayOps(130, 201, {0, 1, 0, 2, 7, 8, 2});
	EXPECT_EQ(rows(e, 201), (Rows{{7, 8, 7}, {8, 7, 8}}));
	// From an empty list: refused, the variable keeps no array.
	arrayOps(130, 202, {0, 1, 0, 2, 0});
	EXPECT_EQ(e->readVar(202), 0);

	// 129: values from a column on; a new array starts at column 0.
	arrayOps(129, 203, {11, 12, 13, 3, 2});
	EXPECT_EQ(rows(e, 203), (Rows{{0, 0, 11, 12, 13}}));

	// 128: a row from a list.
	arrayOps(128, 201, {1, 5, 6, 2});
	EXPECT_EQ(rows(e, 201), (Rows{{7, 8, 7}, {5, 6, 8}}));

	// 131: a rectangle of another array; the source variable follows the destination's.
	arrayOps(131, 200, {0, 1, 1, 2, 0, 1, 0, 1}, le16(201));
	EXPECT_EQ(rows(e, 200), (Rows{{1, 7, 8}, {1, 5, 6}}));

	// 77 and 35: texts from the string stack into new string arrays.
	pushText(e, "hello");
	arrayOps(77, 204, {});
	EXPECT_EQ(arrayText(e, 204), "hello");
	EXPECT_EQ(dims(e, 204), (Dims{4, 0, 0, 0, 5}));
	// The format, its arguments and their highest index.
	pushText(e, "%d-%x");
	arrayOps(35, 205, {4, 255, 1});
	EXPECT_EQ(arrayText(e, 205), "4-ff");

	pushAll(e, {0, 5, 6, 2});
	feed(e, std::string(1, (char)128) + le16(206));
	EXPECT_DEATH(e->o100_arrayOps(), "Must DIM a two dimensional array before assigning");
	pushAll(e, {0, 0, 1, 2, 0, 0, 0, 0});
	feed(e, std::string(1, (char)131) + le16(200) + le16(201));
	EXPECT_DEATH(e->o100_arrayOps(), "Source and dest ranges size are mismatched");
	// The HE 7.2 numbers are not the HE 10.0 ones.
	feed(e, std::string(1, (char)126) + le16(200));
	EXPECT_DEATH(e->o100_arrayOps(), "o100_arrayOps: default case 126 \\(array 200\\)");
}

// ---- run through the tables ----

TEST_F(HEArrayOps, AScoreTableIsBuiltAndRankedThroughEitherTable) {
	// Four players (rows 1..4): number and score; ranked by score, highest first.
	HETableScript he90(HETable::kHE90);
	he90.pushes({1, 4, 0, 1, 2}).ins("o90_dim2dim2Array", 6).word(200);
	he90.pushes({1, 4, 0, 0, 1, 4}).ins("o72_arrayOps", 128).word(200);
	he90.pushes({1, 4, 1, 1}).pushList({30, 250, 120, 250}).ins("o72_arrayOps", 126).word(200);
	he90.pushes({-1, -1, 1, 1, 1}).ins("o90_sortArray", 129).word(200);
	he90.stop();

	HETableScript he100(HETable::kHE100);
	he100.pushes({1, 4, 0, 1, 2}).ins("o100_dim2dim2Array", 43).word(200);
	he100.pushes({1, 4, 0, 0, 1, 4}).ins("o100_arrayOps", 133).word(200);
	he100.pushes({1, 4, 1, 1}).pushList({30, 250, 120, 250}).ins("o100_arrayOps", 130).word(200);
	he100.pushes({-1, -1, 1, 1, 1}).ins("o90_sortArray", 134).word(200);
	he100.stop();

	struct Case {
		const char *gameid;
		int he;
		std::string code;
	};
	const Case cases[] = {{"baseball", 90, he90.code()}, {"football", 99, he90.code()},
	                      {"basketball", 100, he100.code()}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.gameid);
		ScummEngine_v90he *e = startTable<ScummEngine_v90he>(c.gameid, c.he, {{2, c.code}});
		ASSERT_NE(e, nullptr);
		e->runScript(2, false, false, nullptr);
		ASSERT_EQ(dims(e, 200), (Dims{6, 1, 4, 0, 1}));
		// Players 2 and 4 tie at 250: either may come first.
		const Rows ranked = rows(e, 200);
		EXPECT_EQ(ranked[0][1], 250);
		EXPECT_EQ(ranked[1][1], 250);
		EXPECT_EQ(ranked[0][0] + ranked[1][0], 6);
		EXPECT_EQ(ranked[2], (std::vector<int>{3, 120}));
		EXPECT_EQ(ranked[3], (std::vector<int>{1, 30}));
	}
}

} // namespace he_array_ops_test
} // namespace ScummTest
