// Seeds of the SCUMM fuzz targets from the small version 8 game: its index, scripts, costume,
// font, sound and music bundle, as its files hold them.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/v8_game.h"

#include <map>
#include <vector>

namespace {

using namespace ScummTestData;
namespace G = ScummTestData::V8Game;

std::string gameFile(const std::string &name) {
	for (const auto &f : G::files())
		if (f.first == name)
			return f.second;
	return std::string();
}

uint32_t sizeAt(const std::string &s, size_t at) {
	return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 |
	       (uint32_t)(uint8_t)s[at + 3];
}

// The resources of a disk file by tag, headers included: the blocks inside its LFLF blocks.
std::map<std::string, std::vector<std::string>> resources(const std::string &disk) {
	std::map<std::string, std::vector<std::string>> out;
	std::vector<std::pair<size_t, size_t>> spans = {{0, disk.size()}};
	while (!spans.empty()) {
		size_t at = spans.back().first;
		const size_t end = spans.back().second;
		spans.pop_back();
		for (uint32_t size; at + 8 <= end; at += size) {
			size = sizeAt(disk, at + 4);
			if (size < 8 || size > end - at)
				break;
			const std::string tag = disk.substr(at, 4);
			if (tag == "LECF" || tag == "LFLF")
				spans.push_back({at + 8, at + size});
			else
				out[tag].push_back(disk.substr(at, size));
		}
	}
	return out;
}

// The index as the reader of The Curse of Monkey Island takes it.
FuzzSeeds::Seeds indexSeeds(const std::string &) {
	return {{"v8game", u8(3) + gameFile("comi.la0")}};
}

// The game's global scripts, each as the boot script.
FuzzSeeds::Seeds scriptSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	int n = 0;
	const auto blocks = resources(gameFile("comi.la1"));
	for (const std::string &script : blocks.at("SCRP"))
		seeds.push_back({"v8game" + std::to_string(n++), script.substr(8)});
	return seeds;
}

// Guybrush's costume in a version 7 game, facing left in his walk frame, at full size.
FuzzSeeds::Seeds akosSeeds(const std::string &) {
	const auto blocks = resources(gameFile("comi.la1"));
	return {{"v8game", u8(0) + u8(1 << 3 | 6) + u8(0) + u8(255) + u8(30) + u8(150) + u8(0) + u8(0) + blocks.at("AKOS")[0]}};
}

FuzzSeeds::Seeds nutSeeds(const std::string &) {
	return {{"v8game", gameFile("font0.nut")}};
}

FuzzSeeds::Seeds bundleSeeds(const std::string &) {
	return {{"v8game", gameFile("musdisk1.bun")}};
}

// The hatch's sound: the iMUS data of its SOUN resource.
FuzzSeeds::Seeds soundSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	const auto blocks = resources(gameFile("comi.la1"));
	for (const std::string &soun : blocks.at("SOUN"))
		seeds.push_back({"v8game", u8(0) + soun.substr(8)});
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_index, indexSeeds);
PELLMAR_FUZZ_SEEDS(scumm_script_v8, scriptSeeds);
PELLMAR_FUZZ_SEEDS(scumm_akos, akosSeeds);
PELLMAR_FUZZ_SEEDS(scumm_nut, nutSeeds);
PELLMAR_FUZZ_SEEDS(scumm_digi_bundle, bundleSeeds);
PELLMAR_FUZZ_SEEDS(scumm_digi_sound, soundSeeds);
