// SCUMM test data: HE room polygons, the POLD block of a room.
#ifndef TEST_SUPPORT_SCUMM_POLYGONS_H
#define TEST_SUPPORT_SCUMM_POLYGONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// One room polygon: its number and four corners in order.
struct RoomPolygon {
	int32_t id;
	int32_t x[4], y[4];
	int32_t points = 4; // what the record says (anything but 4 is illegal)
};

// The payload: a 32-bit count, then 40 bytes a polygon (id, point count, four x/y pairs,
// every field 32-bit little-endian).
std::string polygonRecords(const std::vector<RoomPolygon> &polygons);
// A whole POLD block; count overrides the stored count when not negative.
std::string poldBlock(const std::vector<RoomPolygon> &polygons, int64_t count = -1);

} // End of namespace ScummTestData

#endif
