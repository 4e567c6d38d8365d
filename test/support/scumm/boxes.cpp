// SCUMM test data: walk-box records, written from the box layout table.
#include "support/scumm/boxes.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

BoxSpec rectBox(int left, int top, int right, int bottom) {
	BoxSpec b;
	b.ulx = b.llx = left;
	b.urx = b.lrx = right;
	b.uly = b.ury = top;
	b.lly = b.lry = bottom;
	return b;
}

std::string boxData(BoxForm form, const std::vector<BoxSpec> &boxes) {
	const unsigned n = (unsigned)boxes.size();
	std::string out;
	if (form == kBoxesV8)
		out = le32(n);
	else if (form == kBoxesV5)
		out = le16(n);
	else
		out = u8(n);
	for (const BoxSpec &b : boxes) {
		if (form == kBoxesV2) {
			out += u8(b.uly / 2) + u8(b.lly / 2) + u8(b.ulx / 8) + u8(b.urx / 8) + u8(b.llx / 8) + u8(b.lrx / 8) +
			       u8(b.mask) + u8(b.flags);
			continue;
		}
		if (form == kBoxesV8) {
			const int values[8] = {b.ulx, b.uly, b.urx, b.ury, b.lrx, b.lry, b.llx, b.lly};
			for (int v : values)
				out += le32((uint32_t)v);
			out += le32(b.mask) + le32(b.flags) + le32(b.scaleSlot) + le32(b.scale) + le32(0);
			continue;
		}
		// Corners in the file order: upper left, upper right, lower right, lower left.
		const int values[8] = {b.ulx, b.uly, b.urx, b.ury, b.lrx, b.lry, b.llx, b.lly};
		for (int v : values)
			out += le16((unsigned)(v & 0xFFFF));
		out += u8(b.mask) + u8(b.flags);
		if (form != kBoxesV3)
			out += le16(b.scale);
	}
	return out;
}

} // End of namespace ScummTestData
