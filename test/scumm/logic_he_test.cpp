// The HE game logic modules: each operation's answers in variables 108 to 113, in arrays and as
// results, worked out by hand from the formulas; degenerate inputs give 0 or saturate.
#include "scumm/logic_he.h"
#include "scumm/scumm_he.h"

#include "scumm_fixture.h"
#include "support/test_util.h"

#include <climits>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace ScummTest {
namespace logic_he_test {

using Scumm::LogicHE;

// Stands in each answer variable before a call, so that a variable the module left alone can be
// told from one it set to 0. No case expects this number as an answer.
const int32 kUntouched = 0x5EED;

// An HE 9.0 engine whose script arrays are a plain table: the modules reach arrays only
// through readArray and writeArray on variable 116.
class ArrayEngine : public Scumm::ScummEngine_v90he {
public:
	// Only the variable table is set up here. It must exist before mapEngineVariables runs, and
	// 200 entries are enough to cover the answers in 108 to 113 and the array variable 116. calloc
	// makes them all start at 0.
	ArrayEngine(GameDetector *detector, OSystem *system, const Scumm::ScummGameEntry &game)
	    : ScummEngine_v90he(detector, system, game, kNoMd5, 0) {
		_numVariables = 200;
		_globalVars = (int32 *)calloc(_numVariables, sizeof(int32));
		mapEngineVariables();
	}
	// Reading a cell nobody has written gives 0, but it also adds that cell to the map.
	// FunShopOtherOperationsDoNothing relies on this: an empty map there means there was no read
	// either.
	int readArray(int arrayVar, int row, int column) override {
		EXPECT_EQ(arrayVar, 116);
		return cells[key(row, column)];
	}
	void writeArray(int arrayVar, int row, int column, int value) override {
		EXPECT_EQ(arrayVar, 116);
		cells[key(row, column)] = value;
	}
	// The array the variable names now, with the cell.
	std::tuple<int32, int, int> key(int row, int column) { return std::make_tuple(_globalVars[116], row, column); }

	// Keyed by the value of variable 116, then row and column, so several arrays share the table
	// and a module that selects the wrong one hits other cells.
	std::map<std::tuple<int32, int, int>, int32> cells;
	static const byte kNoMd5[16];
};
const byte ArrayEngine::kNoMd5[16] = {};

// One operation: its arguments, its result and the variables it writes; the others of
// 108..113 must keep their value.
struct OpCase {
	// Printed when a check fails, to tell which row of a table it was.
	const char *what;
	int op;
	std::vector<int32> args;
	// What dispatch itself returns, checked apart from the variables it writes.
	int32 result;
	std::map<int, int32> vars;
};

// Common ground for the module tests. There is no engine until engine() is called, so each test
// calls it first and then builds its module on _arrays; check, setShape and shape all go through
// that engine.
class LogicModules : public ScummFixture {
protected:
	// Replaces the engine of an earlier call, which is destroyed, so a module built on the old one
	// must not be used afterwards. The game id has to be in the game table, as the entry is
	// dereferenced unchecked.
	ArrayEngine *engine(const char *gameid) {
		_arrays.reset(new ArrayEngine(_detector.get(), _system, *Scumm::findGameEntry(gameid)));
		withoutConsole(_arrays.get());
		return _arrays.get();
	}

	// Runs the case on the module and checks it; the arguments lie in a block of exactly
	// their size, so reading past them is caught.
	void check(LogicHE &module, const OpCase &c) {
		for (int v = 108; v <= 113; v++)
			_arrays->_globalVars[v] = kUntouched;
		// With no arguments this is a block of length zero, which has an address but no element
		// that may be read.
		std::unique_ptr<int32[]> args(new int32[c.args.size()]);
		std::copy(c.args.begin(), c.args.end(), args.get());
		EXPECT_EQ(module.dispatch(c.op, (int)c.args.size(), args.get()), c.result) << c.what;
		// All six variables are compared, not just the listed ones, so a stray write fails the
		// case too.
		for (int v = 108; v <= 113; v++) {
			auto it = c.vars.find(v);
			EXPECT_EQ(_arrays->_globalVars[v], it == c.vars.end() ? kUntouched : it->second)
			    << c.what << ": variable " << v;
		}
	}

	// Puts four corners in row 0 from column 519 on, x before y, so the first corner is in 519 and
	// 520 and the last in 525 and 526. Variable 116 is left naming this array.
	void setShape(int array, const std::vector<int32> &points) {
		_arrays->_globalVars[116] = array;
		for (size_t i = 0; i < points.size(); i++)
			_arrays->cells[_arrays->key(0, 519 + (int)i)] = points[i];
	}
	// Reads the eight numbers back in the order setShape takes them. It points variable 116 at the
	// array first, so what a module left there is lost.
	std::vector<int32> shape(int array) {
		_arrays->_globalVars[116] = array;
		std::vector<int32> points;
		for (int i = 0; i < 8; i++)
			points.push_back(_arrays->cells[_arrays->key(0, 519 + i)]);
		return points;
	}

	// Owns the engine. Modules are locals of the tests and keep a plain pointer to it, so they are
	// gone before the fixture drops it.
	std::unique_ptr<ArrayEngine> _arrays;
};

// ---- choosing the module ----

TEST_F(LogicModules, ChosenByGameAndVersionStored) {
	struct Case {
		const char *gameid;
		const char *module;
	};
	const Case cases[] = {
	    {"puttrace", "race"},
	    {"FreddisFunShop", "funshop"},
	    {"PuttsFunShop", "funshop"},
	    {"football", "football"},
	    {"lost", "plain"},
	    {"spyozon", "plain"},
	};
	for (const Case &c : cases) {
		ArrayEngine *e = engine(c.gameid);
		e->_logicHE = Scumm::makeLogicHE(e);
		// Asks for the real type of the object. Whatever is none of the three counts as plain,
		// even a null pointer, but that would not get past the _vm check below.
		const char *kind = dynamic_cast<Scumm::LogicHErace *>(e->_logicHE)       ? "race"
		                   : dynamic_cast<Scumm::LogicHEfunshop *>(e->_logicHE)  ? "funshop"
		                   : dynamic_cast<Scumm::LogicHEfootball *>(e->_logicHE) ? "football"
		                                                                         : "plain";
		EXPECT_STREQ(kind, c.module) << c.gameid;
		EXPECT_EQ(e->_logicHE->_vm, e);
		// The table starts zeroed, so without this value the check for 0 below would pass even if
		// initEngineVariables never touched the variable.
		e->_globalVars[116] = 77;
		e->initEngineVariables();
		EXPECT_EQ(e->_globalVars[e->VAR_U32_VERSION], 1) << c.gameid;
		EXPECT_EQ(e->_globalVars[116], 0) << c.gameid;
	}
}

TEST_F(LogicModules, WorkTablesStartZeroed) {
	engine("puttrace");
	Scumm::LogicHErace race(_arrays.get());
	// ASSERT stops at the first bad entry; EXPECT would report every one of a large table.
	for (int i = 0; i < LogicHE::kWorkInts; i++)
		ASSERT_EQ(race._workInts[i], 0) << i;
	for (int i = 0; i < LogicHE::kWorkDoubles; i++)
		ASSERT_EQ(race._workDoubles[i], 0.0) << i;
}

// ---- conversions ----

TEST_F(LogicModules, ConversionsSaturate) {
	struct Case {
		double in;
		int32 toInt, rounded;
	};
	// toInt cuts the fraction and roundToInt adds a half first: -2.9 becomes -2.4 and then -2. The
	// same step turns -2147483648.0 into -2147483647.5, hence -2147483647, while 2147483647.5 is
	// past the range either way and stops at INT32_MAX.
	const Case cases[] = {
	    {2.9, 2, 3},
	    {-2.9, -2, -2}, // rounding adds a half and truncates toward zero
	    {2.5, 2, 3},
	    {1e10, INT32_MAX, INT32_MAX},
	    {-1e10, INT32_MIN, INT32_MIN},
	    {2147483647.5, INT32_MAX, INT32_MAX},
	    {-2147483648.0, INT32_MIN, -2147483647},
	    {INFINITY, INT32_MAX, INT32_MAX},
	    {-INFINITY, INT32_MIN, INT32_MIN},
	    {NAN, 0, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(LogicHE::toInt(c.in), c.toInt) << c.in;
		EXPECT_EQ(LogicHE::roundToInt(c.in), c.rounded) << c.in;
	}
}

// ---- the plain module ----

TEST_F(LogicModules, PlainModulePrintsItsCall) {
	engine("lost");
	LogicHE plain(_arrays.get());
	TestSupport::DebugLevelGuard level;
	gDebugLevel = 0;
	struct Case {
		int op;
		std::vector<int32> args;
		const char *line;
	};
	const Case cases[] = {
	    {7, {1, -2, 3}, "LogicHE::dispatch(7, 3, [1, -2, 3])\n"},
	    {1500, {42}, "LogicHE::dispatch(1500, 1, [42])\n"},
	    {3, {}, "LogicHE::dispatch(3, 0, [])\n"},
	};
	for (const Case &c : cases) {
		// Only one capture can be open at a time, so each call's output is fetched before the next
		// row starts.
		testing::internal::CaptureStdout();
		// The plain module answers 1 to any of these calls. For the row without arguments data()
		// may be null, so the module has to go by the count.
		EXPECT_EQ(plain.dispatch(c.op, (int)c.args.size(), c.args.data()), 1);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
	}
}

TEST_F(LogicModules, PlainModuleLineIsBounded) {
	engine("lost");
	LogicHE plain(_arrays.get());
	TestSupport::DebugLevelGuard level;
	gDebugLevel = 0;
	// The kernel hands at most 27 arguments; eleven characters each do not fit in the line.
	const std::vector<int32> args(27, INT32_MIN);
	// In full, the numbers alone would take 27 * 11 characters and the separators 26 * 2, 349
	// together, against a limit of 256 for the whole line.
	testing::internal::CaptureStdout();
	EXPECT_EQ(plain.dispatch(-2147483647, 27, args.data()), 1);
	const std::string line = testing::internal::GetCapturedStdout();
	EXPECT_LE(line.size(), 256u);
	// The 55 characters compared cover the operation, the count, one whole number and the start of
	// the second, so the shortening may not eat into the head of the line.
	EXPECT_EQ(line.compare(0, 55, "LogicHE::dispatch(-2147483647, 27, [-2147483648, -21474"), 0) << line;
	// The closing bracket and the newline must survive the cut. The check after this one looks for
	// the last number in full: with its ending it is 16 characters, and the newline makes 17.
	EXPECT_EQ(line.substr(line.size() - 6), "...])\n") << line;
	// Whole numbers only: the cut falls between two of them.
	EXPECT_EQ(line.find("-2147483648...])"), line.size() - 17) << line;
}

// ---- the race module ----

const std::vector<int32> kCamera = {0, 500, 0, -1000, 3000, 0, 6000, 4800, 640, 480, 100};

TEST_F(LogicModules, RaceOperations) {
	engine("puttrace");
	struct RaceCase {
		// When true, operation 1100 is run with kCamera before the case; when false, the module is
		// as its constructor left it.
		bool camera; // after the set-up above: camera (0, 5, 0), pitch -10, yaw 30, view 60 x 48
		OpCase c;
	};
	// Answers are cut, not rounded: 7 / 2 gives 3 degrees, whose cosine times 100 is 99.86 and
	// comes out as 99. In the set-up, 60 degrees over 640 pixels is 0.09375, reported as 937. For
	// the first projection the point lies (3, 2, 10) from the camera; turned by 30 degrees it is
	// 7.60 across and 7.16 ahead, so 46.7 degrees, and divided by 0.09375 that is 498.
	const RaceCase cases[] = {
	    {false, {"angle", 1003, {1, 1, 0}, 1, {{108, 45}}}},
	    {false, {"angle times 100", 1003, {1, 1, 100}, 1, {{108, 4500}}}},
	    {false, {"angle behind", 1003, {0, -5, 0}, 1, {{108, 180}}}},
	    {false, {"angle down times 10", 1003, {-1, 0, 10}, 1, {{108, -900}}}},
	    {false, {"angle, factor missing", 1003, {1, 1}, 1, {{108, 45}}}},
	    {false, {"root", 1004, {16, 0}, 1, {{108, 4}}}},
	    {false, {"root times 1000", 1004, {2, 1000}, 1, {{108, 1414}}}},
	    {false, {"root of a single", 1004, {16777217, 100000}, 1, {{108, 409600000}}}},
	    {false, {"root of a negative", 1004, {-4, 1}, 1, {{108, 0}}}},
	    {false, {"sine and cosine", 1103, {7, 2, 100}, 1, {{108, 5}, {109, 99}}}},
	    {false, {"quotient toward zero", 1103, {-7, 2, 100}, 1, {{108, -5}, {109, 99}}}},
	    {false, {"right angle", 1103, {90, 1, 1000}, 1, {{108, 1000}, {109, 0}}}},
	    {false, {"no divisor", 1103, {5, 0, 100}, 1, {{108, 0}, {109, 0}}}},
	    {false, {"quotient past the range", 1103, {INT32_MIN, -1, 100}, 1, {{108, 78}, {109, -61}}}},
	    {false, {"bounce off an upright wall", 1140, {100, 50, 1, 0}, 1, {{108, -86}, {109, 41}}}},
	    {false, {"bounce off a wall to the left", 1140, {-30, 80, -5, 0}, 1, {{108, 26}, {109, 66}}}},
	    {false, {"bounce off the floor", 1140, {100, 50, 0, 2}, 1, {{108, 86}, {109, -50}}}},
	    {false, {"bounce off a slope", 1140, {100, 50, 3, 4}, 1, {{108, -17}, {109, -110}}}},
	    {false, {"no surface", 1140, {100, 50, 0, 0}, 1, {{108, 86}, {109, 41}}}},
	    {false, {"projection before set-up", 1120, {1, 2, 3}, 1, {{108, 0}, {109, 0}}}},
	    {false, {"unlisted", 1, {5, 6}, 0, {}}},
	    {false, {"unlisted near", 1105, {}, 0, {}}},
	    {false,
	     {"set-up", 1100, kCamera, 1, {{108, 937}, {109, 1000}, {110, -3400}, {111, 1400}, {112, 2005}, {113, -741}}}},
	    {false,
	     {"set-up without scale", 1100, {0, 500, 0, -1000, 3000, 0, 6000, 4800, 640, 480, 0}, 1,
	      {{108, 0}, {109, 0}, {110, 0}, {111, 0}, {112, 0}, {113, 0}}}},
	    {false,
	     {"set-up without screen", 1100, {0, 500, 0, -1000, 3000, 0, 6000, 4800, 0, 0, 100}, 1,
	      {{108, INT32_MAX}, {109, INT32_MAX}, {110, -3400}, {111, 1400}, {112, 2005}, {113, -741}}}},
	    {false, {"set-up, arguments missing", 1100, {1, 2, 3}, 1,
	             {{108, 0}, {109, 0}, {110, 0}, {111, 0}, {112, 0}, {113, 0}}}},
	    {true, {"degrees per pixel", 1110, {}, 1, {{108, 937}, {109, 1000}, {110, 100}}}},
	    {true, {"projection", 1120, {300, 700, 1000}, 1, {{108, 498}, {109, 496}}}},
	    {true, {"projection left and low", 1120, {-2000, 300, 500}, 1, {{108, -490}, {109, 260}}}},
	    {true, {"turn by nothing", 1130, {0, 123, -45}, 1, {{108, 123}, {109, -45}}}},
	    {true, {"turn by 30", 1130, {3000, 100, 7}, 1, {{108, 90}, {109, -43}}}},
	    {true, {"same angles", 1101, {-1000, 3000, 0}, -10, {}}},
	    {true, {"new pitch", 1101, {-2000, 3000, 0}, 1, {}}},
	    {true, {"same position", 1102, {0, 500, 0}, 100, {}}},
	    {true, {"new position", 1102, {100, 500, 0}, 1, {}}},
	};
	for (const RaceCase &r : cases) {
		// A new module for each row, so no camera carries over; "projection before set-up" expects
		// zeros because of it.
		Scumm::LogicHErace race(_arrays.get());
		if (r.camera)
			race.dispatch(1100, (int)kCamera.size(), kCamera.data());
		// check fills the variables with kUntouched after the set-up has run, so the set-up's own
		// answers cannot be mistaken for those of the case.
		check(race, r.c);
	}
}

TEST_F(LogicModules, RaceKeepsItsCamera) {
	engine("puttrace");
	Scumm::LogicHErace race(_arrays.get());
	race.dispatch(1100, (int)kCamera.size(), kCamera.data());
	using R = Scumm::LogicHErace;
	struct Entry {
		int entry;
		float value;
	};
	// The arguments divided by the scale of 100, and what follows from them. The view is 48
	// degrees high around a pitch of -10, so it spans -34 to 14. The ground entries are the camera
	// height over the tangents of these: 5 / tan 14 = 20.05 and 5 / tan -34 = -7.41.
	const Entry entries[] = {
	    {R::kCamX, 0},          {R::kCamY, 5},          {R::kCamZ, 0},           {R::kPitch, -10},
	    {R::kYaw, 30},          {R::kRoll, 0},          {R::kViewH, 60},         {R::kViewV, 48},
	    {R::kScreenW, 640},     {R::kScreenH, 480},     {R::kDegPerPixelH, 0.09375f}, {R::kDegPerPixelV, 0.1f},
	    {R::kViewLow, -34},     {R::kViewHigh, 14},     {R::kGroundHigh, 20.053905f}, {R::kGroundLow, -7.412805f},
	    {R::kScale, 100},
	};
	for (const Entry &e : entries)
		EXPECT_FLOAT_EQ(race.getFloat(e.entry), e.value) << e.entry;

	// The set-up builds the yaw and roll matrices, not the pitch one.
	const double c30 = cos(M_PI / 6), s30 = sin(M_PI / 6);
	const double yaw[9] = {c30, 0, -s30, 0, 1, 0, s30, 0, c30};
	const double roll[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
	// The work table holds three 3 by 3 matrices, row after row: pitch from 0, yaw from 9, roll
	// from 18. The pitch part is compared with exact zeros because nothing has been written there
	// yet.
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(race._workDoubles[i], 0.0) << "pitch " << i;
		EXPECT_NEAR(race._workDoubles[9 + i], yaw[i], 1e-12) << "yaw " << i;
		EXPECT_NEAR(race._workDoubles[18 + i], roll[i], 1e-12) << "roll " << i;
	}

	// Only the angle that changes gets its matrix again.
	const std::vector<double> before(race._workDoubles, race._workDoubles + 27);
	const int32 same[3] = {-1000, 3000, 0};
	// Angles equal to the stored ones give -10 here instead of 1, and the whole table must stay
	// bit for bit the same.
	EXPECT_EQ(race.dispatch(1101, 3, same), -10);
	EXPECT_EQ(std::vector<double>(race._workDoubles, race._workDoubles + 27), before);
	const int32 pitched[3] = {-2000, 3000, 0};
	EXPECT_EQ(race.dispatch(1101, 3, pitched), 1);
	EXPECT_FLOAT_EQ(race.getFloat(R::kPitch), -20);
	const double c20 = cos(-M_PI / 9), s20 = sin(-M_PI / 9);
	const double pitch[9] = {1, 0, 0, 0, c20, s20, 0, -s20, c20};
	for (int i = 0; i < 9; i++)
		EXPECT_NEAR(race._workDoubles[i], pitch[i], 1e-12) << "pitch " << i;
	// Compared exactly, not within a tolerance: yaw and roll did not change, so their entries must
	// not have been computed again.
	EXPECT_EQ(std::vector<double>(race._workDoubles + 9, race._workDoubles + 27),
	          std::vector<double>(before.begin() + 9, before.end()));
	// Pitch and yaw repeat the previous call, which leaves the roll of 45 degrees as the only
	// change.
	const int32 rolled[3] = {-2000, 3000, 4500};
	EXPECT_EQ(race.dispatch(1101, 3, rolled), 1);
	const double c45 = cos(M_PI / 4);
	const double roll45[9] = {c45, c45, 0, -c45, c45, 0, 0, 0, 1};
	for (int i = 0; i < 9; i++)
		EXPECT_NEAR(race._workDoubles[18 + i], roll45[i], 1e-12) << "roll " << i;

	// A new camera position moves the projection; the screen point of the world point the
	// camera now stands above is straight ahead.
	const int32 moved[3] = {300, 500, 0};
	EXPECT_EQ(race.dispatch(1102, 3, moved), 1);
	EXPECT_FLOAT_EQ(race.getFloat(R::kCamX), 3);
	const int32 point[3] = {400, 700, 1000};
	for (int v = 108; v <= 109; v++)
		_arrays->_globalVars[v] = kUntouched;
	race.dispatch(1120, 3, point);
	// d = (1, 2, 10): p = cos 30 + 10 sin 30, q = 2, w = 10 cos 30 - sin 30.
	EXPECT_EQ(_arrays->_globalVars[108], 380);
	// p is 5.866 and w is 8.160. Across, atan(p / w) is 35.71 degrees, and over 0.09375 that gives
	// 380. Down, atan(q / w) is 13.77 degrees; counted from the view's low edge at -34 that makes
	// 47.77, and over 0.1 it gives 477. The edge is still the one from the set-up: the pitch of
	// -20 and the roll of 45 set above do not enter.
	EXPECT_EQ(_arrays->_globalVars[109], 477);
}

// ---- the fun-shop module ----

TEST_F(LogicModules, FunShopScalesTheShape) {
	engine("FreddisFunShop");
	Scumm::LogicHEfunshop shop(_arrays.get());
	struct Case {
		// The change in percent, not the factor: 50 turns 10 into 15, 100 doubles it, and -100
		// brings every coordinate to 0.
		int32 x, y; // percent
		std::vector<int32> expected;
	};
	const std::vector<int32> square = {10, 10, 20, 10, 20, 20, 10, 20};
	const Case cases[] = {
	    {0, 0, square},
	    {50, -50, {15, 5, 30, 5, 30, 10, 15, 10}},
	    {33, 0, {13, 10, 27, 10, 27, 20, 13, 20}}, // 13.3 and 26.6 rounded
	    {-100, 100, {0, 20, 0, 20, 0, 40, 0, 40}},
	};
	for (const Case &c : cases) {
		setShape(3, square);
		// Written after array 3, so variable 116 names array 4 when the operation starts. The
		// module has to select the array from its first argument, or this shape would be scaled
		// instead.
		setShape(4, {1, 2, 3, 4, 5, 6, 7, 8});
		const int32 args[3] = {3, c.x, c.y};
		EXPECT_EQ(shop.dispatch(1005, 3, args), 0);
		EXPECT_EQ(shape(3), c.expected) << c.x << " " << c.y;
		EXPECT_EQ(shape(4), (std::vector<int32>{1, 2, 3, 4, 5, 6, 7, 8})) << "another array";
	}
}

TEST_F(LogicModules, FunShopRotatesTheShape) {
	engine("SamsFunShop");
	Scumm::LogicHEfunshop shop(_arrays.get());
	struct Case {
		int32 degrees;
		std::vector<int32> points, expected;
	};
	const std::vector<int32> square = {10, 10, 20, 10, 20, 20, 10, 20};
	// The shape turns about the point where its diagonals cross and is then moved so that its
	// smallest x and y are 0, which is why even a turn by 0 shifts the square. At 45 degrees the
	// first corner goes from (-5, -5) off the centre to (0, -7.07), and after the move it is (7,
	// 0).
	const Case cases[] = {
	    {0, square, {0, 0, 10, 0, 10, 10, 0, 10}},
	    {90, square, {10, 0, 10, 10, 0, 10, 0, 0}},
	    {45, square, {7, 0, 14, 7, 7, 14, 0, 7}},
	    {-90, square, {0, 10, 0, 0, 10, 0, 10, 10}},
	    {360, square, {0, 0, 10, 0, 10, 10, 0, 10}},
	    // A kite: the diagonals cross at (4, 3); turned half round it hangs the other way.
	    {180, {0, 3, 4, 0, 12, 3, 4, 6}, {12, 3, 8, 6, 0, 3, 8, 0}},
	};
	for (const Case &c : cases) {
		setShape(9, c.points);
		const int32 args[2] = {9, c.degrees};
		EXPECT_EQ(shop.dispatch(1004, 2, args), 0);
		EXPECT_EQ(shape(9), c.expected) << c.degrees;
	}
}

TEST_F(LogicModules, FunShopRefusesShapesWithoutACrossing) {
	engine("PuttsFunShop");
	Scumm::LogicHEfunshop shop(_arrays.get());
	// The crossing of the diagonals is the centre of the turn, so a shape without one cannot be
	// rotated. In the second, the diagonal from (0, 0) ends at (3, 1), well short of the line from
	// (10, 0) to (0, 10).
	const std::vector<int32> shapes[] = {
	    {0, 0, 1, 0, 2, 0, 3, 0},  // on one line
	    {0, 0, 10, 0, 3, 1, 0, 10}, // a dent: the diagonals miss
	};
	for (const auto &s : shapes) {
		setShape(2, s);
		const int32 args[2] = {2, 30};
		// The operation runs in a child process that is expected to end with this message, so the
		// arrays of this process stay as setShape left them.
		EXPECT_DEATH(shop.dispatch(1004, 2, args), "LogicHEfunshop::op_1004: Your shape has defied the laws of physics");
	}
}

TEST_F(LogicModules, FunShopOtherOperationsDoNothing) {
	engine("PuttsFunShop");
	Scumm::LogicHEfunshop shop(_arrays.get());
	for (int op : {0, 1003, 1006, 8221968, -1})
		check(shop, {"unlisted", op, {3, 50, 50}, 0, {}});
	// Reads add cells as well, so this shows that the operations did not even look at an array.
	EXPECT_TRUE(_arrays->cells.empty());
}

TEST_F(LogicModules, SegmentCrossings) {
	struct Case {
		// Two segments, each as x and y of its start followed by x and y of its end.
		int32 p[8];
		// 1 for a crossing, 0 for none, 2 when both lie on the same line.
		int answer;
		int32 x, y;
	};
	const Case cases[] = {
	    {{0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5},
	    {{0, 0, 3, 1, 0, 1, 3, 0}, 1, 2, 1},       // (1.5, 0.5) rounds away from zero
	    {{0, 0, -3, -1, 0, -1, -3, 0}, 1, -2, -1}, // and so does (-1.5, -0.5)
	    {{0, 0, 10, 0, 10, 0, 10, 10}, 1, 10, 0},  // touching at an end
	    {{0, 0, 10, 0, 0, 5, 10, 5}, 0, 0, 0},     // parallel
	    {{0, 0, 10, 0, 20, -5, 20, 5}, 0, 0, 0},   // the second lies past the first's end
	    {{0, 0, 10, 0, 5, 0, 15, 0}, 2, 0, 0},     // on one line
	};
	for (const Case &c : cases) {
		int32 x = 0, y = 0;
		EXPECT_EQ(Scumm::LogicHEfunshop::checkShape(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], x, y),
		          c.answer)
		    << c.p[0] << "," << c.p[1] << " " << c.p[2] << "," << c.p[3];
		// The point has a meaning only for answer 1; the zeros in the other rows are not compared.
		if (c.answer == 1) {
			EXPECT_EQ(x, c.x);
			EXPECT_EQ(y, c.y);
		}
	}
	// Products past the 32-bit range wrap instead of overflowing.
	int32 x = 0, y = 0;
	// No answer is checked here. The call is made for its extreme products, which an overflow
	// checker would report if they were computed as signed 32-bit numbers.
	Scumm::LogicHEfunshop::checkShape(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX,
	                                  INT32_MAX, x, y);
}

// ---- the football module ----

TEST_F(LogicModules, FootballOperations) {
	engine("football");
	Scumm::LogicHEfootball football(_arrays.get());
	// For rows that must write 0 to 108 through 111. An empty map means the opposite, that nothing
	// is written at all.
	const std::map<int, int32> zeros = {{108, 0}, {109, 0}, {110, 0}, {111, 0}};
	// Operation 1022 takes two points and a limit, and shortens the vector between them to that
	// limit. From (1, 2, 3) to (4, 6, 15) is (3, 4, 12), of length 13; times 5 / 13 this is (1.15,
	// 1.54, 4.62), cut to (1, 1, 4). The row across the range needs a difference of 4294967295,
	// more than 32 signed bits hold.
	const OpCase cases[] = {
	    {"plane", 1004, {10, 20, 5, 30, 60, 25, 4, 2}, 1, {{108, -37}, {109, -45}, {110, 2}, {111, 1}}},
	    {"sloping plane", 1004, {3, 7, 1, 8, 2, 4, 11, 5}, 1, {{108, 17}, {109, 7}, {110, -1}, {111, 1}}},
	    {"plane on edge", 1004, {10, 20, 5, 30, 60, 5, 4, 2}, 1,
	     {{108, 0}, {109, INT32_MIN}, {110, INT32_MAX}, {111, INT32_MAX}}},
	    {"no plane", 1004, {1, 1, 1, 1, 1, 1, 0, 0}, 1, zeros},
	    {"field to screen", 1006, {100, 200, 50}, 1, {{108, 60}, {109, 584}}},
	    {"field to screen, far", 1006, {-300, 1000, 0}, 1, {{108, 21}, {109, 498}}},
	    {"field to screen 2", 1007, {0, 500, 100}, 1, {{108, 174}, {109, 432}}},
	    {"field to screen 2, right", 1007, {0, 1000, 100}, 1, {{108, 305}, {109, 432}}},
	    {"field to screen 2, at the middle", 1007, {0, 950, 10}, 1, {{108, 305}, {109, 475}}},
	    {"screen to field", 1010, {100, 500}, 1, {{108, 348}, {109, 983}}},
	    {"screen to field, top", 1010, {300, 200}, 1, {{108, 1816}, {109, 3572}}},
	    {"vector within the limit", 1022, {0, 0, 0, 30, 40, 0, 100}, 1, {{108, 30}, {109, 40}, {110, 0}}},
	    {"vector halved", 1022, {0, 0, 0, 30, 40, 0, 25}, 1, {{108, 15}, {109, 20}, {110, 0}}},
	    {"vector halved, negative", 1022, {0, 0, 0, -30, -40, 0, 25}, 1, {{108, -15}, {109, -20}, {110, 0}}},
	    {"vector shortened", 1022, {1, 2, 3, 4, 6, 15, 5}, 1, {{108, 1}, {109, 1}, {110, 4}}},
	    {"no vector", 1022, {5, 5, 5, 5, 5, 5, 0}, 1, {{108, 0}, {109, 0}, {110, 0}}},
	    {"vector across the range", 1022, {INT32_MIN, 0, 0, INT32_MAX, 0, 0, INT32_MAX}, 1,
	     {{108, INT32_MAX}, {109, 0}, {110, 0}}},
	    {"line through circle", 1023, {0, 0, 10, 0, 5, 0, 3}, 1, {{108, 10}, {109, 0}, {110, 0}, {111, 0}}},
	    {"sloped line", 1023, {2, -3, 12, 2, 6, 1, 20}, 1, {{108, 22}, {109, 13}, {110, -13}, {111, -4}}},
	    {"line from the left", 1023, {-20, 0, -10, 0, 5, 0, 3}, 1, {{108, 0}, {109, 0}, {110, 10}, {111, 0}}},
	    {"line misses", 1023, {0, 0, 10, 0, 0, 50, 3}, 1, zeros},
	    {"upright line", 1023, {5, 0, 5, 10, 5, 5, 3}, 1, zeros},
	    {"clear", 1024, {}, 1, zeros},
	    {"reserved", 1492, {1}, 0, {}},
	    {"reserved", 1514, {}, 0, {}},
	    {"reserved", 1555, {}, 0, {}},
	    {"reserved", 2200, {}, 0, {}},
	    {"reserved", 2228, {}, 0, {}},
	    {"reserved", 3000, {}, 0, {}},
	    {"reserved", 3004, {}, 0, {}},
	};
	// One module serves all the rows, so no operation may depend on what an earlier row left
	// behind.
	for (const OpCase &c : cases)
		check(football, c);
}

TEST_F(LogicModules, FootballReadsArrayCells) {
	engine("football");
	Scumm::LogicHEfootball football(_arrays.get());
	// Arrays 12 and 13 get different values in the same cell, and variable 116 is left at 13. The
	// -99 can only come back if the module switches to array 12, and the last check shows that it
	// does not switch back.
	_arrays->_globalVars[116] = 12;
	_arrays->cells[_arrays->key(3, 4)] = -99;
	_arrays->_globalVars[116] = 13;
	_arrays->cells[_arrays->key(3, 4)] = 7;
	const int32 args[3] = {12, 3, 4};
	EXPECT_EQ(football.dispatch(8221968, 3, args), -99);
	EXPECT_EQ(_arrays->_globalVars[116], 12);
}

TEST_F(LogicModules, FootballStopsOnUnknownOperations) {
	engine("football");
	Scumm::LogicHEfootball football(_arrays.get());
	const int32 args[2] = {1, 2};
	// Numbers just outside those FootballOperations accepts, such as 1491 before 1492 and 3005
	// after 3004. This module stops the program on them, while the race and fun-shop modules
	// return 0 for an unlisted operation.
	for (int op : {1005, 1491, 1515, 2229, 2999, 3005, 0})
		EXPECT_DEATH(football.dispatch(op, 2, args), "Tell me how to reproduce it") << op;
}

// ---- arrays ----

TEST_F(LogicModules, ArraysNeedTheArrayVariable) {
	engine("baseball"); // HE 9.0: no VAR_U32_ARRAY_UNK
	// Modules can be built on the engine of any game, so the two that use arrays are tried on one
	// without the variable. Both must stop with an error before they reach a cell.
	Scumm::LogicHEfunshop shop(_arrays.get());
	Scumm::LogicHEfootball football(_arrays.get());
	const int32 args[3] = {1, 10, 10};
	EXPECT_DEATH(shop.dispatch(1005, 3, args), "Illegal access to variable VAR_U32_ARRAY_UNK");
	EXPECT_DEATH(football.dispatch(8221968, 3, args), "Illegal access to variable VAR_U32_ARRAY_UNK");
}

} // End of namespace logic_he_test
} // End of namespace ScummTest
