// Seeds of the INSANE fuzz targets: IACT records of every code, SKIP chunks and ".flu" files.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/insane.h"

namespace {

using namespace ScummTestData;

// Records as the IACT target reads them: a length byte, then the payload.
std::string records(const std::vector<std::vector<int>> &list) {
	std::string out;
	for (const auto &words : list) {
		std::string payload;
		// Masking keeps the low 16 bits, so a negative word would be stored in two's complement:
		// -1 becomes 0xFFFF.
		for (int w : words)
			payload += le16((unsigned)(w & 0xFFFF));
		// The length must fit one byte, so a record can hold at most 127 words. {2, 0, 1, 3, 10}
		// gives the length 10 and then ten bytes of payload.
		out += (char)payload.size() + payload;
	}
	return out;
}

FuzzSeeds::Seeds iactSeeds(const std::string &) {
	const std::vector<std::vector<int>> road = {{2, 0, 1, 3, 10}, {3, 0, 1, 0, 11}, {4, 0, 1, 0, 12},
	                                            {5, 13, 0, 0, 0, 0, 100, 0, 240, 0, 200, 0, 120},
	                                            {6, 9, 0, 0, 3, 4}, {6, 11, 0, 0}, {6, 25, 0, 0}, {6, 38, 0, 5},
	                                            {7, 0, 0, 1, 170}, {7, 0, 0, 2, 160}};
	// Two seeds share this list under different first bytes, so an edit here changes both vista
	// and ranch.
	const std::vector<std::vector<int>> exits = {{2, 0, 1, 1, 20}, {4, 0, 2, 0, 21}, {6, 7, 0, 0}, {6, 8, 0, 0},
	                                             {6, 11, 0, 3}, {6, 25, 0, 0}, {6, 38, 0, 4}, {7, 0, 0, 3, 100},
	                                             {6, 10, 0, 0}};
	return {{"road", std::string(1, '\0') + records(road)},
	        {"fight", std::string(1, '\1') + records({{6, 9, 0, 0, 0, 1}, {6, 25, 0, 0}})},
	        {"vista", std::string(1, '\2') + records(exits)},
	        {"ranch", std::string(1, '\4') + records(exits)},
	        {"goggles", std::string(1, '\6') + records({{2, 0, 1, 0, 30}, {6, 38, 0, 2}, {6, 10, 0, 0}})}};
}

FuzzSeeds::Seeds skipSeeds(const std::string &) {
	// Each chunk is a length byte and its 16-bit words: 4 for two words, 2 for one. The leading
	// std::string makes every + a concatenation; two bare characters would be added as numbers.
	return {{"full", std::string(1, '\x0E') + '\4' + le16(1) + le16(0) + '\4' + le16(2) + le16(3)},
	        {"demo", std::string(1, '\x0F') + '\2' + le16(0xFFFF) + '\2' + le16(5)}};
}

FuzzSeeds::Seeds fluSeeds(const std::string &) {
	// The leading number is one less than the count of listed values: 3 for four, 1 for two.
	return {{"plain", le16(3) + fluFile(1, false, {790, 800, 810, 820})},
	        {"tagged", le16(1) + fluFile(2, true, {790, 800})}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_insane_iact, iactSeeds);
PELLMAR_FUZZ_SEEDS(scumm_insane_skip, skipSeeds);
PELLMAR_FUZZ_SEEDS(scumm_insane_flu, fluSeeds);
