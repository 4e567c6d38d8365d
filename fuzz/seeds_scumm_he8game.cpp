// Seeds of the HE fuzz targets from the small HE 9.0 game: its scrambled index, and its
// global scripts as the boot script.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/he8_game.h"

#include <string>

namespace {

using namespace ScummTestData;
namespace H = ScummTestData::He8Game;

std::string he8File(const char *suffix) {
	for (const auto &f : H::files())
		if (f.first == std::string(H::kTarget) + suffix)
			return f.second;
	return std::string();
}

uint32_t he8Be32(const std::string &s, size_t at) {
	return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 |
	       (uint32_t)(uint8_t)s[at + 3];
}

// Byte 2 picks baseball, an HE 9.0 game of the same key.
FuzzSeeds::Seeds he8IndexSeeds(const std::string &) {
	return {{"he8game", u8(2) + he8File(".he0")}};
}

// The SCRP blocks of the unscrambled room file, looked for inside its containers.
void he8Scripts(const std::string &data, size_t from, size_t to, FuzzSeeds::Seeds &out) {
	while (from + 8 <= to) {
		const std::string tag = data.substr(from, 4);
		const uint32_t size = he8Be32(data, from + 4);
		if (size < 8 || size > to - from)
			return;
		if (tag == "LECF" || tag == "LFLF")
			he8Scripts(data, from + 8, from + size, out);
		else if (tag == "SCRP")
			out.push_back({"he8game" + std::to_string(out.size()), u8(0) + data.substr(from + 8, size - 8)});
		from += size;
	}
}

// Byte 0 picks the HE 9.0 game.
FuzzSeeds::Seeds he8ScriptSeeds(const std::string &) {
	std::string data = he8File(".he1");
	for (char &c : data)
		c = (char)(c ^ H::kKey);
	FuzzSeeds::Seeds seeds;
	he8Scripts(data, 0, data.size(), seeds);
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he_index, he8IndexSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he90_script, he8ScriptSeeds);
