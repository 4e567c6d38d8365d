// Seeds of the game logic fuzz target: a camera set up and used, shapes turned and scaled,
// football projections and the plain module's line.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"

#include <initializer_list>

namespace {

using namespace ScummTestData;

// One call: the index of the module's known operation, then its arguments.
std::string call(unsigned index, std::initializer_list<int> args) {
	std::string s = u8(index) + u8((unsigned)args.size());
	for (int a : args)
		s += le32((uint32_t)a);
	return s;
}

// A raw operation number.
std::string rawCall(int op, std::initializer_list<int> args) {
	std::string s = u8(0xFF) + le32((uint32_t)op) + u8((unsigned)args.size());
	for (int a : args)
		s += le32((uint32_t)a);
	return s;
}

// See scumm_logic_fuzz.cpp for the operations' order.
FuzzSeeds::Seeds logicSeeds(const std::string &) {
	return {
	    {"plain", u8(0) + call(0, {1, 2, 3}) + rawCall(-5, {})},
	    {"race", u8(1) + call(2, {0, 500, 0, -1000, 3000, 0, 6000, 4800, 640, 480, 100}) +
	                 call(7, {300, 700, 1000}) + call(3, {-2000, 3000, 4500}) + call(4, {100, 500, 0}) +
	                 call(6, {}) + call(8, {3000, 100, 7}) + call(9, {100, 50, 3, 4}) + call(5, {7, 2, 100}) +
	                 call(0, {1, 1, 100}) + call(1, {16, 0})},
	    {"funshop", u8(2) + call(0, {1, 45}) + call(1, {1, 33, -20})},
	    {"football", u8(3) + call(0, {10, 20, 5, 30, 60, 25, 4, 2}) + call(1, {100, 200, 50}) +
	                     call(2, {0, 950, 10}) + call(3, {100, 500}) + call(4, {1, 2, 3, 4, 6, 15, 5}) +
	                     call(5, {2, -3, 12, 2, 6, 1, 20}) + call(6, {}) + call(11, {1, 0, 519}) +
	                     rawCall(1005, {1})},
	};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_logic, logicSeeds);
