// SCUMM test data: walk boxes in the record layout of each version.
#ifndef TEST_SUPPORT_SCUMM_BOXES_H
#define TEST_SUPPORT_SCUMM_BOXES_H

#include <string>
#include <vector>

namespace ScummTestData {

struct BoxSpec {
	int ulx, uly, urx, ury, lrx, lry, llx, lly;
	int mask = 0, flags = 0, scale = 0, scaleSlot = 0;
};

// An axis-aligned box from (left, top) to (right, bottom), corners included.
BoxSpec rectBox(int left, int top, int right, int bottom);

enum BoxForm {
	kBoxesV2,    // 8-byte records, x / 8 and y / 2
	kBoxesV3,    // 18 bytes, no scale
	kBoxesSmall, // version 4: one count byte, 20-byte records
	kBoxesV5,    // versions 5 to 7: two count bytes, 20-byte records
	kBoxesV8     // four count bytes, 52-byte records of int32
};

// The box block as the room holds it (a BOXD payload): the count, then the records.
std::string boxData(BoxForm form, const std::vector<BoxSpec> &boxes);

} // End of namespace ScummTestData

#endif
