#include "support/scumm/he_game.h"

#include "support/scumm/blocks.h"
#include "support/scumm/image.h"

#include <cassert>
#include <map>

namespace ScummTestData {

unsigned he60Opcode(const std::string &name) {
	// The rows HE 6.0 gives handlers of its own.
	static const std::map<std::string, unsigned> rows = {
		{"o60_setState", 0x70},        {"o60_roomOps", 0x9C},         {"o60_actorOps", 0x9D},
		{"o60_wait", 0xA9},            {"o60_kernelGetFunctions", 0xC8}, {"o60_kernelSetFunctions", 0xC9},
		{"o60_closeFile", 0xD9},       {"o60_openFile", 0xDA},        {"o60_readFile", 0xDB},
		{"o60_writeFile", 0xDC},       {"o60_deleteFile", 0xDE},      {"o60_rename", 0xDF},
		{"o60_soundOps", 0xE0},        {"o60_localizeArrayToScript", 0xE2}, {"o60_seekFilePos", 0xE9},
		{"o60_redimArray", 0xEA},      {"o60_readFilePos", 0xEB},
	};
	auto it = rows.find(name);
	if (it != rows.end())
		return it->second;
	assert(name.compare(0, 4, "o60_") != 0);
	const unsigned b = v6Opcode(name);
	// Rows the HE 6.0 table takes from version 6 handlers for its own.
	assert(b != 0x63 && b != 0x64 && b != 0x9A && b != 0xAC && b != 0xEC && b != 0xED);
	return b;
}

void addHERoom(Game &game, int room, int width, int height) {
	if (game.heVersion() < 70) {
		game.addRoom(room, 1, minimalRoom(6, width, height));
		return;
	}
	game.addRoom(room, 1, roomHeader(6, width, height));
	Picture flat(width, height);
	// From HE 7.1 on the background is one BMAP picture.
	const std::string image = game.heVersion() >= 71 ? bmapBlock(flat, 150) : imageBlock(kBigImage, encodePicture(flat, 1));
	game.addResource(kRoomImageResource, room, room, roomImageV5(image, 1));
}

std::string heArrayRecords(const std::vector<std::array<int, 4>> &records) {
	std::string out;
	for (const auto &r : records)
		for (int v : r)
			out += le16((unsigned)v);
	return out + le16(0);
}

std::string heBlock(const std::string &tag, const std::string &contents) {
	assert(tag.size() == 4);
	return tag + be32((uint32_t)(contents.size() + 8)) + contents;
}

std::string heMultBlock(const std::vector<std::string> &states, const std::string &defaults,
                        const std::string &stateTag) {
	// OFFS entries count from the table's first entry to the payload of each state's block.
	const uint32_t table = (uint32_t)states.size() * 4;
	std::string offs, bodies;
	for (const std::string &s : states) {
		offs += le32(table + (uint32_t)bodies.size() + 8);
		bodies += heBlock(stateTag, s);
	}
	std::string mult = heBlock("WRAP", heBlock("OFFS", offs) + bodies);
	if (!defaults.empty())
		mult = heBlock("DEFA", defaults) + mult;
	return heBlock("MULT", mult);
}

} // End of namespace ScummTestData
