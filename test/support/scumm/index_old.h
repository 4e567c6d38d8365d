// SCUMM test data: the index files of versions 1 to 4 and the charset files of versions 3 and 4.
#ifndef TEST_SUPPORT_SCUMM_INDEX_OLD_H
#define TEST_SUPPORT_SCUMM_INDEX_OLD_H

#include "support/scumm/blocks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// One directory entry: the room (or, for rooms, the disk) byte and the 16-bit offset;
// 0xFFFF marks an absent resource.
struct OldEntry {
	uint8_t room = 0;
	uint16_t offset = 0xFFFF;
};

// The tables every old index holds; the object entries are stored in the form of the version.
struct OldIndex {
	struct Object {
		uint8_t owner = 0;
		uint8_t state = 0;
		uint32_t classes = 0; // bits 0 to 23; versions 3 and 4 only
	};
	std::vector<Object> objects;
	std::vector<OldEntry> rooms, costumes, scripts, sounds;
	std::vector<std::pair<int, std::string>> roomNames; // version 4 "RN"
};

// The classic version 1 table: magic, one byte per object, then rooms (disk bytes, offsets)
// and costumes, scripts and sounds (room bytes, offsets); the counts are not stored.
std::string classicV1Index(const OldIndex &index, uint16_t magic = 0x0A31);
// Enhanced version 2 (one byte per object) or version 3 old bundle (four bytes): magic 0x0100,
// the object count and objects, then four old directories of an 8-bit count each.
std::string enhancedV2Index(const OldIndex &index);
std::string oldBundleV3Index(const OldIndex &index);
// Small blocks "0R", "0S", "0N", "0C", "0O" and "RN" (names masked with 0xFF).
std::string smallBlockV4Index(const OldIndex &index);

// Charset files: "%02d.LFL" with a 16-bit size (version 3), "%03d.LFL" with a 32-bit value
// that is the charset's length less 11 (version 4).
std::string charsetV3Name(int charset);
std::string charsetV4Name(int charset);
std::string charsetV3File(const std::string &charset);
std::string charsetV4File(const std::string &charset);

// The key every data file of versions 1 to 3 is scrambled with.
const uint8_t kOldDataKey = 0xFF;

} // End of namespace ScummTestData

#endif
