// SCUMM test data: byte helpers, blocks in the three header styles, scrambling, bundles.
#ifndef TEST_SUPPORT_SCUMM_BLOCKS_H
#define TEST_SUPPORT_SCUMM_BLOCKS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ScummTestData {

std::string u8(unsigned value);
std::string le16(unsigned value);
std::string le32(uint32_t value);
std::string be32(uint32_t value);
// The text padded with NULs (or cut) to exactly length bytes.
std::string fixed(const std::string &text, size_t length);

// Big header: the 4-character tag, then the size (header included) in big-endian order.
std::string block(const std::string &tag, const std::string &payload);
// Small header: the size (header included) in little-endian order, then a 2-character tag.
std::string smallBlock(const std::string &tag, const std::string &payload);
// Old bundle: a 16-bit little-endian size (header included), then a 2-byte tag.
std::string oldBlock(uint16_t tag, const std::string &payload);
// A block whose size field says size, whatever its payload.
std::string blockWithSize(const std::string &tag, uint32_t size, const std::string &payload);

// Every byte XORed with key.
std::string scramble(std::string data, uint8_t key);

typedef std::vector<std::pair<std::string, std::string>> Files; // (name, contents)

// A Macintosh bundle: the directory offset and length (big-endian) at 0, the files, then
// 40-byte directory entries of offset, length and a 32-byte name.
std::string bundle(const Files &files);

} // End of namespace ScummTestData

#endif
