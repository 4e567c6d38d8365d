// SCUMM test data: object code and image blocks in the layouts of versions 5 to 8, and the
// old-bundle and small-header code records.
#ifndef TEST_SUPPORT_SCUMM_OBJECTS_H
#define TEST_SUPPORT_SCUMM_OBJECTS_H

#include <string>
#include <utility>
#include <vector>

namespace ScummTestData {

struct ObjectSpec {
	int number = 0;
	int x = 0, y = 0, width = 0, height = 0; // pixels (versions 5 and old ones: multiples of 8)
	int parent = 0, parentState = 0;         // parentState as the object holds it (1 means 0x80 in 5 and 6)
	int walkX = 0, walkY = 0;
	int direction = 0;
	std::string name;                        // OBNA; version 8 also its IMHD name
	std::vector<std::string> images;         // image n + 1 (state n + 1): a whole image in the version's form
	std::vector<std::pair<int, int>> hotspots;
	int imageHeaderVersion = 800;            // version 8: 800 or 801
	int imageFlags = 0;                      // version 8 (801): IMHD byte 68; HE 6: IMHD byte 6
	std::string verbs;                       // VERB payload
};

// OBCD{CDHD, VERB, OBNA} of versions 5 to 8.
std::string objectCode(int version, const ObjectSpec &o);
// OBIM{IMHD, IM01..} of versions 5 to 7; version 8: OBIM{IMHD, IMAG{WRAP{OFFS, ...}}}.
std::string objectImage(int version, const ObjectSpec &o);

} // End of namespace ScummTestData

#endif
