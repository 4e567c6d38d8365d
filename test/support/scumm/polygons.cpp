// SCUMM test data: HE room polygons.
#include "support/scumm/polygons.h"

#include "support/scumm/blocks.h"

namespace ScummTestData {

std::string polygonRecords(const std::vector<RoomPolygon> &polygons) {
	std::string out;
	for (const RoomPolygon &p : polygons) {
		out += le32((uint32_t)p.id) + le32((uint32_t)p.points);
		// Four corners are written whatever the point count says, so a record with an illegal
		// count is still 40 bytes and the next one stays aligned.
		for (int i = 0; i < 4; i++)
			out += le32((uint32_t)p.x[i]) + le32((uint32_t)p.y[i]);
	}
	return out;
}

std::string poldBlock(const std::vector<RoomPolygon> &polygons, int64_t count) {
	// An override changes only the stored number: count 5 with two polygons still writes two
	// records, and 0 is a valid override.
	const uint32_t n = count < 0 ? (uint32_t)polygons.size() : (uint32_t)count;
	return block("POLD", le32(n) + polygonRecords(polygons));
}

} // End of namespace ScummTestData
