// Seeds of the HE Wiz, flood-fill and palette opcode fuzz target: records of handler, sub-
// operation, operand count and 16-bit operands, after the byte that picks the game.
// Links with: pellmar_testdata_scumm
#include "seeds.h"

#include <initializer_list>
#include <string>

namespace {

// One record; handler 0 Wiz requests, 1 image queries, 2 flood fill, 3 palette edits,
// 4 palette queries, 5 video, 6 video queries, 7 fonts; +8 pushes a text first.
std::string rec(int handler, int sub, std::initializer_list<int> operands) {
	std::string r;
	r += (char)handler;
	r += (char)sub;
	r += (char)operands.size();
	for (int v : operands) {
		r += (char)(v & 0xFF);
		r += (char)((v >> 8) & 0xFF);
	}
	return r;
}

FuzzSeeds::Seeds heWizOpsSeeds(const std::string &) {
	const std::string he90 = rec(0, 57, {2}) + rec(0, 65, {100, 50}) + rec(0, 52, {0}) + rec(0, 48, {}) +
	                         rec(0, 255, {}) + rec(0, 57, {1}) + rec(0, 66, {3, 30}) + rec(0, 255, {}) +
	                         rec(1, 130, {1, 0, -1, -1, -1, -1}) + rec(1, 32, {2, 1}) + rec(2, 57, {}) +
	                         rec(2, 65, {5, 5}) + rec(2, 66, {0x8000 | 77}) + rec(2, 255, {}) +
	                         rec(5, 57, {1}) + rec(13, 49, {}) + rec(5, 255, {}) + rec(6, 139, {1, 2}) +
	                         rec(7, 42, {1, 1}) + rec(0, 57, {1}) + rec(0, 135, {7, 5, 201}) + rec(0, 255, {});
	const std::string he99 = rec(3, 57, {2}) + rec(3, 66, {0, 255, 1, 2, 3}) + rec(3, 63, {1, 0}) +
	                         rec(3, 70, {20, 30, 12}) + rec(3, 217, {}) + rec(4, 52, {2, 40, 1}) +
	                         rec(4, 217, {300, -4, 0}) + rec(3, 255, {}) + rec(1, 66, {1, 0, 2, 3}) +
	                         rec(1, 45, {2, 0, 3, 1});
	const std::string he100 = rec(0, 0, {1}) + rec(0, 6, {10, 10}) + rec(0, 29, {}) + rec(0, 92, {}) +
	                          rec(1, 54, {2, 0, 0}) + rec(3, 0, {2}) + rec(3, 20, {5, 9, 1, 2, 3}) +
	                          rec(2, 0, {}) + rec(2, 92, {}) + rec(5, 0, {1}) + rec(6, 26, {1});
	return {{"he90", std::string(1, '\0') + he90}, {"he99", std::string(1, '\1') + he99},
	        {"he100", std::string(1, '\2') + he100}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he_wiz_ops, heWizOpsSeeds);
