// Seeds of the SCUMM fuzz targets from the small version 2 game: its index, its rooms'
// pictures, its costume, scripts and sounds, as its scrambled files hold them.
// Links with: pellmar_testdata_scumm
#include "seeds.h"
#include "support/scumm/blocks.h"
#include "support/scumm/v2_game.h"

#include <cstdio>
#include <vector>

namespace {

using namespace ScummTestData;
namespace G = ScummTestData::V2Game;

std::string plainFile(const std::string &name) {
	for (const auto &f : G::files())
		if (f.first == name) {
			std::string data = f.second;
			for (char &c : data)
				c = (char)(c ^ 0xFF);
			return data;
		}
	return std::string();
}

unsigned le16At(const std::string &s, size_t at) {
	return at + 2 <= s.size() ? (unsigned)(uint8_t)s[at] | (unsigned)(uint8_t)s[at + 1] << 8 : 0;
}

std::string roomFile(int room) {
	char name[16];
	snprintf(name, sizeof(name), "%02d.LFL", room);
	return plainFile(name);
}

// The resources of one directory of the index (0 rooms, 1 costumes, 2 scripts, 3 sounds),
// each with the old-bundle header that gives its size.
std::vector<std::string> resources(int directory) {
	const std::string index = plainFile("00.LFL");
	size_t at = 4 + le16At(index, 2);
	std::vector<std::string> out;
	for (int d = 0; d <= directory && at < index.size(); d++) {
		const unsigned count = (uint8_t)index[at];
		if (d == directory)
			for (unsigned i = 0; i < count; i++) {
				const unsigned room = (uint8_t)index[at + 1 + i], offset = le16At(index, at + 1 + count + 2 * i);
				const std::string file = roomFile((int)room);
				if (offset == 0xFFFF || offset + 2 > file.size())
					continue;
				out.push_back(file.substr(offset, le16At(file, offset)));
			}
		at += 1 + 3 * count;
	}
	return out;
}

// The enhanced index of Maniac Mansion (the first pick of the target).
FuzzSeeds::Seeds indexSeeds(const std::string &) {
	return {{"v2game", u8(0) + plainFile("00.LFL")}};
}

// Each room's picture, drawn from its first strip and from its middle.
FuzzSeeds::Seeds imageSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	for (int room : {G::kHall, G::kInnerHall}) {
		const std::string r = roomFile(room);
		const std::string image = r.substr(le16At(r, 10), le16At(r, 0) - le16At(r, 10));
		seeds.push_back({"v2game-room" + std::to_string(room), u8(0) + u8(0) + u8(39) + image});
		seeds.push_back({"v2game-room" + std::to_string(room) + "-middle", u8(0) + u8(17) + u8(9) + image});
	}
	return seeds;
}

// Dave's costume in the old-bundle form, facing left in his walk frame.
FuzzSeeds::Seeds costumeSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	for (const std::string &c : resources(1))
		seeds.push_back({"v2game", u8(1) + u8(3) + u8(0) + u8(255) + u8(255) + u8(30) + u8(100) + u8(8) + c});
	return seeds;
}

// The global scripts' code, without their block headers.
FuzzSeeds::Seeds scriptSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	int n = 0;
	for (const std::string &s : resources(2))
		seeds.push_back({"v2game" + std::to_string(n++), s.substr(4)});
	return seeds;
}

// The sounds with their four header bytes, on the speaker and on the PCjr.
FuzzSeeds::Seeds soundSeeds(const std::string &) {
	FuzzSeeds::Seeds seeds;
	int n = 0;
	for (const std::string &s : resources(3)) {
		seeds.push_back({"v2game-speaker" + std::to_string(n), u8(4) + s});
		seeds.push_back({"v2game-pcjr" + std::to_string(n++), u8(5) + s});
	}
	return seeds;
}

} // End of anonymous namespace

PELLMAR_FUZZ_SEEDS(scumm_index_old, indexSeeds);
PELLMAR_FUZZ_SEEDS(scumm_image_old, imageSeeds);
PELLMAR_FUZZ_SEEDS(scumm_costume, costumeSeeds);
PELLMAR_FUZZ_SEEDS(scumm_v2_script, scriptSeeds);
PELLMAR_FUZZ_SEEDS(scumm_player_v2, soundSeeds);
