// Seeds of the SCUMM fuzz targets from the small version 5 game: its index, rooms, scripts,
// costume, charset and sounds, as its scrambled files hold them; the version 6 byte code
// and version 7 byte code of the same game's scripts, and the version 7 game's costume and
// digital sounds; and the HE 7.0 game's scripts and music file.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/he7_game.h"
#include "support/scumm/v5_game.h"
#include "support/scumm/v6_game.h"
#include "support/scumm/v7_game.h"

#include <map>
#include <vector>

namespace {

using namespace ScummTestData;
namespace G = ScummTestData::V5Game;

std::string fileOf(const char *suffix, const Files &files = G::files(), const char *target = G::kTarget) {
	for (const auto &f : files)
		if (f.first == std::string(target) + suffix)
			return f.second;
	return std::string();
}

uint32_t be32At(const std::string &s, size_t at) {
	return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 |
	       (uint32_t)(uint8_t)s[at + 3];
}

// The blocks of the unscrambled data file by tag, headers included, looking into the
// containers that hold the rooms and their resources.
void collect(const std::string &data, size_t from, size_t to, std::map<std::string, std::vector<std::string>> &out) {
	while (from + 8 <= to) {
		const std::string tag = data.substr(from, 4);
		const uint32_t size = be32At(data, from + 4);
		if (size < 8 || size > to - from)
			return;
		if (tag == "LECF" || tag == "LFLF")
			collect(data, from + 8, from + size, out);
		else
			out[tag].push_back(data.substr(from, size));
		from += size;
	}
}

std::map<std::string, std::vector<std::string>> dataBlocks(const std::string &scrambled = fileOf(".001"),
                                                          uint8_t key = G::kKey) {
	std::string data = scrambled;
	for (char &c : data)
		c = (char)(c ^ key);
	std::map<std::string, std::vector<std::string>> out;
	collect(data, 0, data.size(), out);
	return out;
}

// The sub-blocks of a "SOU " sound resource: (tag, the sub-block with its header).
std::vector<std::pair<std::string, std::string>> souParts(const std::string &soun) {
	std::vector<std::pair<std::string, std::string>> parts;
	for (size_t at = 16; at + 8 <= soun.size();) {
		const uint32_t size = be32At(soun, at + 4);
		if (size > soun.size() - at - 8)
			break;
		parts.push_back({soun.substr(at, 4), soun.substr(at, 8 + size)});
		at += 8 + size;
	}
	return parts;
}

// monkey2's index reader, which shares the layout and the key.
FuzzSeeds::Seeds indexSeeds(const std::string &) {
	return {{"v5game", u8(0) + fileOf(".000")}};
}

// A block with the children named dropped and those of the containers named rewritten the
// same way.
std::string without(const std::string &b, const std::vector<std::string> &containers, const std::string &dropped) {
	std::string children;
	for (size_t at = 8; at + 8 <= b.size();) {
		const uint32_t size = be32At(b, at + 4);
		if (size < 8 || size > b.size() - at)
			break;
		const std::string tag = b.substr(at, 4), child = b.substr(at, size);
		if (tag != dropped) {
			bool container = false;
			for (const std::string &c : containers)
				container |= c == tag;
			children += container ? without(child, containers, dropped) : child;
		}
		at += size;
	}
	return block(b.substr(0, 4), children);
}

// Each room as monkey2 enters it; the target draws its objects, not its picture, whose
// strips are left out for the seeds' size (its header and z-planes stay).
FuzzSeeds::Seeds roomSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	const auto blocks = dataBlocks();
	int n = 0;
	for (const std::string &room : blocks.at("ROOM"))
		seeds.push_back({"v5game" + std::to_string(n++), u8(1) + without(room, {"RMIM", "IM00"}, "SMAP")});
	return seeds;
}

// The game's global scripts, each as the boot script.
FuzzSeeds::Seeds scriptSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	const auto blocks = dataBlocks();
	int n = 0;
	for (const std::string &script : blocks.at("SCRP"))
		seeds.push_back({"v5game" + std::to_string(n++), script.substr(8)});
	return seeds;
}

std::map<std::string, std::vector<std::string>> v7Blocks() {
	namespace G7 = ScummTestData::V7Game;
	return dataBlocks(fileOf(".la1", G7::files(), G7::kTarget), 0);
}

// The version 6 game's global scripts, each as the boot script of Day of the Tentacle.
FuzzSeeds::Seeds scriptV6Seeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	const auto blocks = dataBlocks(fileOf(".001", ScummTestData::V6Game::files(), ScummTestData::V6Game::kTarget));
	int n = 0;
	for (const std::string &script : blocks.at("SCRP"))
		seeds.push_back({"v6game" + std::to_string(n++), u8(0) + script.substr(8)});
	// Full Throttle's, unscrambled (the target's third game).
	n = 0;
	const auto v7 = v7Blocks();
	for (const std::string &script : v7.at("SCRP"))
		seeds.push_back({"v7game" + std::to_string(n++), u8(2) + script.substr(8)});
	return seeds;
}

// The version 7 game's AKOS costume in The Dig's engine, facing right in its walk frame.
FuzzSeeds::Seeds akosSeeds(const std::string &) {
	return {{"v7game", u8(0) + u8(2 << 3 | 2) + u8(0) + u8(255) + u8(30) + u8(60) + u8(0) + u8(0) + v7Blocks().at("AKOS")[0]}};
}

// The version 7 game's sounds without their SOUN headers: the songs' iMUS, the door's
// Creative Voice File.
FuzzSeeds::Seeds digiSoundSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	int n = 0;
	const auto blocks = v7Blocks();
	for (const std::string &soun : blocks.at("SOUN"))
		seeds.push_back({"v7game" + std::to_string(n++), u8(0) + soun.substr(8)});
	return seeds;
}

// The ego's costume in the version 5 form, facing right in its walk frame.
FuzzSeeds::Seeds costumeSeeds(const std::string &) {
	const auto blocks = dataBlocks();
	return {{"v5game", u8(3) + u8(1) + u8(2) + u8(255) + u8(255) + u8(30) + u8(40) + u8(8) + blocks.at("COST")[0]}};
}

// The classic renderer of version 5 printing one of the game's lines in its charset.
FuzzSeeds::Seeds charsetSeeds(const std::string &) {
	const auto blocks = dataBlocks();
	const std::string line = G::kDoorOpens;
	return {{"v5game", u8(0) + u8((unsigned)line.size()) + line + blocks.at("CHAR")[0]}};
}

// The sounds as the data file holds them (read with the AdLib driver), the parts the
// starter gets, and the songs' AdLib parts for iMUSE.
FuzzSeeds::Seeds resourceSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	int n = 0;
	const auto blocks = dataBlocks();
	for (const std::string &soun : blocks.at("SOUN"))
		seeds.push_back({"v5game" + std::to_string(n++), u8(1) + soun});
	return seeds;
}

FuzzSeeds::Seeds playSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	const auto blocks = dataBlocks();
	for (const std::string &soun : blocks.at("SOUN"))
		for (const auto &part : souParts(soun))
			if (part.first == "SBL ")
				seeds.push_back({"v5game_sbl", u8(0) + part.second});
	return seeds;
}

FuzzSeeds::Seeds imuseSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	int n = 0;
	const auto blocks = dataBlocks();
	for (const std::string &soun : blocks.at("SOUN"))
		for (const auto &part : souParts(soun))
			if (part.first == "ADL ")
				seeds.push_back({"v5game" + std::to_string(n++), u8(2 | 4) + part.second.substr(8)});
	return seeds;
}

// The HE 7.0 game's global scripts and object code (the first byte: activity), and its
// music file (the first byte: HE 7.0).
Files he7Files() {
	return ScummTestData::HE7Game::files();
}

FuzzSeeds::Seeds he70ScriptSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	const auto blocks = dataBlocks(fileOf(".he1", he7Files(), ScummTestData::HE7Game::kTarget));
	int n = 0;
	for (const std::string &script : blocks.at("SCRP"))
		seeds.push_back({"he7game" + std::to_string(n++), u8(0) + script.substr(8)});
	return seeds;
}

FuzzSeeds::Seeds he70MusicSeeds(const std::string &) {
	return {{"he7game", u8(0) + fileOf(".he4", he7Files(), ScummTestData::HE7Game::kTarget)}};
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_he70_script, he70ScriptSeeds);
PELLMAR_FUZZ_SEEDS(scumm_he_music, he70MusicSeeds);
PELLMAR_FUZZ_SEEDS(scumm_index, indexSeeds);
PELLMAR_FUZZ_SEEDS(scumm_room, roomSeeds);
PELLMAR_FUZZ_SEEDS(scumm_script, scriptSeeds);
PELLMAR_FUZZ_SEEDS(scumm_script_v6, scriptV6Seeds);
PELLMAR_FUZZ_SEEDS(scumm_costume, costumeSeeds);
PELLMAR_FUZZ_SEEDS(scumm_akos, akosSeeds);
PELLMAR_FUZZ_SEEDS(scumm_digi_sound, digiSoundSeeds);
PELLMAR_FUZZ_SEEDS(scumm_charset, charsetSeeds);
PELLMAR_FUZZ_SEEDS(scumm_sound_resource, resourceSeeds);
PELLMAR_FUZZ_SEEDS(scumm_sound_play, playSeeds);
PELLMAR_FUZZ_SEEDS(scumm_imuse, imuseSeeds);
