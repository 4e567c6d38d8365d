// SCUMM test data: byte helpers, blocks in the three header styles, scrambling, bundles.
#include "support/scumm/blocks.h"

namespace ScummTestData {

// Builds SCUMM resource bytes as strings: the integer helpers write single bytes in a fixed order,
// and the block writers put a tag and a size around them before the payload. A number too big for
// its field loses its high bits and raises no error. The bundle writer joins whole files with the
// same helpers.
std::string u8(unsigned value) {
	return std::string(1, (char)(value & 0xFF));
}

std::string le16(unsigned value) {
	return u8(value) + u8(value >> 8);
}

std::string le32(uint32_t value) {
	return le16(value & 0xFFFF) + le16(value >> 16);
}

std::string be32(uint32_t value) {
	return u8(value >> 24) + u8(value >> 16) + u8(value >> 8) + u8(value);
}

std::string fixed(const std::string &text, size_t length) {
	std::string out = text.substr(0, length);
	out.resize(length, '\0');
	return out;
}

std::string block(const std::string &tag, const std::string &payload) {
	// The size counts the 8 header bytes, so a 4-byte payload gives 12.
	return blockWithSize(tag, (uint32_t)(payload.size() + 8), payload);
}

std::string blockWithSize(const std::string &tag, uint32_t size, const std::string &payload) {
	return fixed(tag, 4) + be32(size) + payload;
}

std::string smallBlock(const std::string &tag, const std::string &payload) {
	return le32((uint32_t)(payload.size() + 6)) + fixed(tag, 2) + payload;
}

std::string oldBlock(uint16_t tag, const std::string &payload) {
	return le16((unsigned)(payload.size() + 4)) + le16(tag) + payload;
}

std::string scramble(std::string data, uint8_t key) {
	// XOR undoes itself, so a second pass with the same key restores the data.
	for (char &c : data)
		c = (char)(c ^ key);
	return data;
}

std::string bundle(const Files &files) {
	std::string body;
	std::string directory;
	// Offsets count from the bundle's start, past its 8-byte header: files of 3 and 5 bytes land
	// at 8 and 11, the directory at 16.
	uint32_t offset = 8;
	for (const auto &f : files) {
		directory += be32(offset) + be32((uint32_t)f.second.size()) + fixed(f.first, 32);
		body += f.second;
		offset += (uint32_t)f.second.size();
	}
	return be32(offset) + be32((uint32_t)directory.size()) + body + directory;
}

} // End of namespace ScummTestData
