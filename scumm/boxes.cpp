// Walk boxes: the box records of every version, point and line geometry, scale slots, the
// box-to-box route table and the crossing points of a walking actor.
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/boxes.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/util.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

namespace Scumm {

namespace {

// Where a version's records start and how long they are.
struct BoxLayout {
	int first, size;
};

BoxLayout boxLayout(const ScummEngine &vm) {
	if (vm._version <= 2)
		return {1, 8};
	if (vm._version == 3)
		return {1, 18};
	if (vm._gameFeatures & GF_SMALL_BLOCK_HEADER)
		return {1, 20};
	if (vm._version == 8)
		return {4, 52};
	return {2, 20};
}

int16 le16s(const byte *p) {
	return (int16)READ_LE_UINT16(p);
}

} // End of anonymous namespace

// The number that stands for no box. The bounds test, the route lookup and createBoxMatrix all
// compare with it, so its value decides which box number can't be used as a real one.
byte Actor::kInvalidBox = 0;

// Compares cross products to tell on which side of the line p1 to p2 the point p3 lies; a point on
// the line gives true. For (0,0) to (10,0), the point (5,3) gives 30 >= 0, true, and (5,-3) gives
// false. 64 bits keep the products from overflowing.
bool compareSlope(const Common::Point &p1, const Common::Point &p2, const Common::Point &p3) {
	return (int64)(p2.x - p1.x) * (p3.y - p1.y) >= (int64)(p3.x - p1.x) * (p2.y - p1.y);
}

uint squaredDistance(int x1, int y1, int x2, int y2) {
	const int dx = x1 - x2, dy = y1 - y2;
	// Distances beyond 4095 on either axis become one value for too far. getClosestPtOnBox starts
	// from the same value and accepts only smaller ones, so such points are not chosen.
	if (ABS(dx) > 4095 || ABS(dy) > 4095)
		return 0xFFFFFF;
	return (uint)(dx * dx + dy * dy);
}

// Drops a perpendicular from (x, y) onto the line, then limits the result to the segment. Vertical
// and horizontal segments are handled apart because the general formula divides by both
// differences.
Common::Point closestPtOnLine(const Common::Point &start, const Common::Point &end, int x, int y) {
	const int lxdiff = end.x - start.x;
	const int lydiff = end.y - start.y;
	Common::Point result;
	if (lxdiff == 0) {
		result.x = start.x;
		result.y = (int16)y;
	} else if (lydiff == 0) {
		result.x = (int16)x;
		result.y = start.y;
	} else {
		// 64 bits: corners come from the data and their products pass 32 bits.
		const int64 dx = lxdiff, dy = lydiff;
		const int64 dist = dx * dx + dy * dy;
		// The axis that changes more is solved first and the other follows from it, which keeps
		// the rounding error small. For (0,0) to (10,5) and the point (4,7), a is 0, b is 8 and c
		// is 15 * 50 / 125 = 6, giving (6,3).
		if (ABS(lxdiff) > ABS(lydiff)) {
			const int64 a = start.x * dy / dx;
			const int64 b = x * dx / dy;
			const int64 c = (a + b - start.y + y) * dy * dx / dist;
			result.x = (int16)c;
			result.y = (int16)(c * dy / dx - a + start.y);
		} else {
			const int64 a = start.y * dx / dy;
			const int64 b = y * dy / dx;
			const int64 c = (a + b - start.x + x) * dy * dx / dist;
			result.x = (int16)(c * dx / dy - a + start.x);
			result.y = (int16)c;
		}
	}

	// Past an end of the segment along the axis that changes most: that end.
	const bool alongX = ABS(lydiff) < ABS(lxdiff);
	const int v = alongX ? result.x : result.y;
	const int s0 = alongX ? start.x : start.y, e0 = alongX ? end.x : end.y;
	// The comparisons turn round for a segment that runs towards smaller values. If both ends are
	// the same point, the result is that point.
	if (e0 > s0 ? v < s0 : v > s0)
		result = start;
	else if (e0 > s0 ? v > e0 : v < e0)
		result = end;
	return result;
}

// ---- box records ----

int ScummEngine::getNumBoxes() {
	const byte *ptr = getResourceAddress(rtMatrix, 2);
	if (!ptr)
		return 0;
	// The count is read as one byte in every version, also in version 8, where the records start
	// only at byte 4.
	return ptr[0];
}

// Finds a box record inside the loaded block. Callers must expect null: for box 255, for a missing
// block and for a record that would reach past the block's end.
const byte *ScummEngine::getBoxBaseAddr(int box) {
	const byte *ptr = getResourceAddress(rtMatrix, 2);
	if (!ptr || box == 255)
		return nullptr;
	const int count = ptr[0];
	if (_gameId == GID_MANIAC && _gamePlatform == Common::kPlatformNES && box >= count)
		return nullptr;
	// Up to version 4 a number one past the last box means the last box: with 5 boxes, 5 becomes
	// 4.
	if (_version <= 4 && box == count)
		box = count - 1;
	if (box < 0 || box > count - 1)
		checkRange(count - 1, 0, box, "Illegal box %d");
	// The count comes from the data: the record must lie inside the block.
	const BoxLayout layout = boxLayout(*this);
	// In version 8, box 3 starts at 4 + 3 * 52 = 160.
	const uint32 at = (uint32)(layout.first + layout.size * box);
	if (at + layout.size > ResourceManager::blockSize(ptr))
		return nullptr;
	return ptr + at;
}

void ScummEngine::getBoxCoordinates(int box, BoxCoords *coords) {
	const byte *bp = getBoxBaseAddr(box);
	// Cleared first, so a box without a record comes back with all corners at (0,0).
	memset((void *)coords, 0, sizeof(*coords));
	if (!bp)
		return;
	if (_version <= 2) {
		// These versions store lines halved and columns in units of 8 pixels: 60 means y 120 and
		// 20 means x 160. Top and bottom have a single y each, so both edges are horizontal. The
		// lower left corner is stored before the lower right one, unlike in the later records.
		coords->ul.y = coords->ur.y = (int16)(bp[0] * 2);
		coords->ll.y = coords->lr.y = (int16)(bp[1] * 2);
		coords->ul.x = (int16)(bp[2] * 8);
		coords->ur.x = (int16)(bp[3] * 8);
		coords->ll.x = (int16)(bp[4] * 8);
		coords->lr.x = (int16)(bp[5] * 8);
		return;
	}
	if (_version == 8) {
		coords->ul = Common::Point((int16)READ_LE_UINT32(bp), (int16)READ_LE_UINT32(bp + 4));
		coords->ur = Common::Point((int16)READ_LE_UINT32(bp + 8), (int16)READ_LE_UINT32(bp + 12));
		coords->lr = Common::Point((int16)READ_LE_UINT32(bp + 16), (int16)READ_LE_UINT32(bp + 20));
		coords->ll = Common::Point((int16)READ_LE_UINT32(bp + 24), (int16)READ_LE_UINT32(bp + 28));
		// Boxes stored upside down or mirrored.
		if (coords->ll.y < coords->ul.y && coords->lr.y < coords->ur.y) {
			SWAP(coords->ul, coords->ll);
			SWAP(coords->ur, coords->lr);
		}
		if (coords->ur.x < coords->ul.x && coords->lr.x < coords->ll.x) {
			SWAP(coords->ul, coords->ur);
			SWAP(coords->ll, coords->lr);
		}
		return;
	}
	// The corners are stored clockwise from the upper left, so the lower right one comes before
	// the lower left. The numbers are signed.
	coords->ul = Common::Point(le16s(bp), le16s(bp + 2));
	coords->ur = Common::Point(le16s(bp + 4), le16s(bp + 6));
	coords->lr = Common::Point(le16s(bp + 8), le16s(bp + 10));
	coords->ll = Common::Point(le16s(bp + 12), le16s(bp + 14));
}

// A missing box has flags 0, so callers see it as visible.
int ScummEngine::getBoxFlags(int box) {
	const byte *bp = getBoxBaseAddr(box);
	if (!bp)
		return 0;
	if (_version <= 2)
		return bp[7];
	if (_version == 8)
		return bp[36];
	return bp[17];
}

int ScummEngine::getMaskFromBox(int box) {
	// 255 has no record, so it needs an answer of its own before the lookup, which would give null
	// and a mask of 0.
	if (_version <= 3 && box == 255)
		return 1;
	if (_gameId == GID_ATLANTIS && box == 8 && _currentRoom == 225 && _roomResource == 94)
		return 0;
	const byte *bp = getBoxBaseAddr(box);
	if (!bp)
		return 0;
	if (_version <= 2)
		return bp[6];
	if (_version == 8)
		return bp[32];
	return bp[16];
}

void ScummEngine::setBoxFlags(int box, int value) {
	debug(2, "setBoxFlags(%d, 0x%02x)", box, value);
	// A value with either of the top two bits goes to the separate table and leaves the record's
	// own flags as they were.
	if (value & 0xC000) {
		// The box number comes from the scripts.
		if (box < 0 || box > 64) {
			warning("setBoxFlags: box %d has no extra flags", box);
			return;
		}
		_extraBoxFlags[box] = (uint16)value;
		return;
	}
	// The write goes straight into the loaded resource, so later getBoxFlags calls read the new
	// value from there. Outside version 8 only the low byte is kept.
	byte *bp = const_cast<byte *>(getBoxBaseAddr(box));
	if (!bp)
		return;
	if (_version <= 2)
		bp[7] = (byte)value;
	else if (_version == 8)
		WRITE_LE_UINT32(bp + 36, (uint32)value);
	else
		bp[17] = (byte)value;
}

int ScummEngine::getBoxScale(int box) {
	if (_gameFeatures & GF_NO_BOX_SCALING)
		return 255;
	const byte *bp = getBoxBaseAddr(box);
	// Records up to version 3 have no scale: they are at most 18 bytes long, so offset 18 would
	// already lie in the next box. 255 is the full scale.
	if (!bp || _version <= 3)
		return 255;
	if (_version == 8)
		return (int)READ_LE_UINT32(bp + 44);
	return READ_LE_UINT16(bp + 18);
}

void ScummEngine::setBoxScale(int box, int scale) {
	if (_version <= 2)
		error("This should not ever be called!");
	byte *bp = const_cast<byte *>(getBoxBaseAddr(box));
	// Scripts name the box: a room without it has nothing to scale.
	if (!bp) {
		warning("setBoxScale: room %d has no box %d", _currentRoom, box);
		return;
	}
	// Returns for the same reason: a write at offset 18 would change the box after this one.
	if (_version == 3)
		return;
	if (_version == 8)
		WRITE_LE_UINT32(bp + 44, (uint32)scale);
	else
		WRITE_LE_UINT16(bp + 18, (uint16)scale);
}

void ScummEngine::setBoxScaleSlot(int box, int slot) {
	byte *bp = const_cast<byte *>(getBoxBaseAddr(box));
	if (!bp) {
		warning("setBoxScaleSlot: room %d has no box %d", _currentRoom, box);
		return;
	}
	// Only version 8 records have a slot field. The others name a slot inside the scale word, as
	// getBoxScaleAt reads it.
	if (_version == 8)
		WRITE_LE_UINT32(bp + 40, (uint32)slot);
}

int ScummEngine::getBoxScaleAt(int box, int x, int y) {
	if (_gameFeatures & GF_NO_BOX_SCALING)
		return 255;
	const byte *bp = getBoxBaseAddr(box);
	if (!bp || _version <= 3)
		return 255;
	int slot = 0, scale;
	if (_version == 8) {
		slot = (int)READ_LE_UINT32(bp + 40);
		scale = (int)READ_LE_UINT32(bp + 44);
	} else {
		scale = READ_LE_UINT16(bp + 18);
		// The top bit turns the scale word into a slot number counted from 0, and slots count from
		// 1: 0x8002 means slot 3. In both layouts slot 0 means that the scale is fixed.
		if (scale & 0x8000)
			slot = (scale & 0x7FFF) + 1;
	}
	if (slot)
		return getScaleFromSlot(slot, x, y);
	return scale;
}

// ---- scale slots ----

void ScummEngine::setScaleSlot(int slot, int x1, int y1, int scale1, int x2, int y2, int scale2) {
	assert(1 <= slot && slot <= 20);
	// Slots are numbered 1 to 20 outside and stored from 0.
	_scaleSlots[slot - 1] = ScaleSlot{x1, y1, scale1, x2, y2, scale2};
}

// Interpolates between the slot's two points. With scale 50 at y 100 and 250 at y 200, y 150 gives
// 50 + 50 * 200 / 100 = 150. Positions beyond the points continue the line, and the result is held
// to 1..255.
int ScummEngine::getScaleFromSlot(int slot, int x, int y) {
	// A box scale names slots up to 32768: outside the table it scales nothing.
	if (slot < 1 || slot > 20) {
		warning("Scale slot %d does not exist", slot);
		return 255;
	}
	const ScaleSlot &s = _scaleSlots[slot - 1];
	// With both points in the same place there is no line to follow, and the divisions below would
	// have no valid divisor.
	if (s.y1 == s.y2 && s.x1 == s.x2)
		error("Invalid scale slot %d", slot);

	int scale = 0, scaleY = 0;
	if (s.y1 != s.y2) {
		if (y < 0)
			y = 0;
		scaleY = (int)(s.scale1 + (int64)(y - s.y1) * (s.scale2 - s.scale1) / (s.y2 - s.y1));
	}
	if (s.x1 == s.x2) {
		scale = scaleY;
	} else {
		// A slot that changes along both axes uses the mean of the two: 100 from x and 200 from y
		// give 150.
		const int64 scaleX = s.scale1 + (int64)(s.scale2 - s.scale1) * (x - s.x1) / (s.x2 - s.x1);
		scale = (int)CLIP<int64>(s.y1 == s.y2 ? scaleX : (scaleX + scaleY) / 2, 1, 255);
	}
	return CLIP(scale, 1, 255);
}

// Replaces a table of 200 scales, one per line, by a slot that runs through two of its points. A
// missing or shorter table leaves the slot as it was.
void ScummEngine::convertScaleTableToScaleSlot(int slot) {
	const byte *t = getResourceAddress(rtScaleTable, slot);
	if (!t || getResourceSize(rtScaleTable, slot) < 200)
		return;
	if (t[0] == t[199]) {
		setScaleSlot(slot, 0, 0, 255, 0, 199, 255);
		return;
	}

	// True once the new slope is no steeper than the one before, which means the flat end of the
	// table has been left behind.
	auto settles = [](double m, double oldM) { return (m > 0 && m <= oldM) || (m <= 0 && m >= oldM); };
	double m = (t[199] - t[0]) / 199.0;
	int lower = 0;
	for (; lower < 199 && (t[lower] == 1 || t[lower] == 255); lower++) {
		const double oldM = m;
		m = (t[199] - t[lower + 1]) / (double)(198 - lower);
		if (settles(m, oldM))
			break;
	}
	m = (t[199] - t[0]) / 199.0;
	int upper = 199;
	for (; upper > 1 && (t[upper] == 1 || t[upper] == 255); upper--) {
		const double oldM = m;
		m = (t[upper - 1] - t[0]) / (double)(upper - 1);
		if (settles(m, oldM))
			break;
	}
	// A single point gives no line, and getScaleFromSlot would end in an error, so the whole table
	// is used.
	if (lower == upper) {
		lower = 0;
		upper = 199;
	}
	setScaleSlot(slot, 0, lower, t[lower], 0, upper, t[upper]);

	// Measures how far the slot strays from the table. The result is only logged and does not
	// change the slot.
	double sum = 0;
	for (int y = 0; y < 200; y++) {
		const int d = getScaleFromSlot(slot, 0, y) - t[y];
		sum += d * d;
	}
	const double variance = sum / 199.0;
	if (variance > 1)
		debug(1, "scale item %d, variance %f exceeds 1 (room %d)", slot, variance, _currentRoom);
}

// ---- geometry ----

int ScummEngine::findBoxAt(int x, int y) {
	// Goes from the highest number down, so where boxes overlap the higher one is found.
	for (int box = getNumBoxes() - 1; box >= 0; box--) {
		const int flags = getBoxFlags(box);
		if (!(flags & kBoxInvisible) && (flags & kBoxPlayerOnly))
			return -1;
		if (checkXYInBoxBounds(box, x, y))
			return box;
	}
	return -1;
}

// Rejects points outside the box's bounds first, then treats boxes flattened to a line, and tests
// the four edges last. A point on an edge is inside, because compareSlope accepts equality.
bool ScummEngine::checkXYInBoxBounds(int box, int x, int y) {
	if (box < 0 || box == Actor::kInvalidBox)
		return false;
	BoxCoords b;
	getBoxCoordinates(box, &b);
	const Common::Point p((int16)x, (int16)y);

	if (x < b.ul.x && x < b.ur.x && x < b.lr.x && x < b.ll.x)
		return false;
	if (x > b.ul.x && x > b.ur.x && x > b.lr.x && x > b.ll.x)
		return false;
	if (y < b.ul.y && y < b.ur.y && y < b.lr.y && y < b.ll.y)
		return false;
	if (y > b.ul.y && y > b.ur.y && y > b.lr.y && y > b.ll.y)
		return false;

	// Nobody could hit a box without area exactly, so points close to the line count too. The
	// squared distance must stay below 5: two pixels straight off give 4 and pass, (2,1) gives 5
	// and fails.
	if ((b.ul == b.ur && b.lr == b.ll) || (b.ul == b.ll && b.ur == b.lr)) {
		const Common::Point t = closestPtOnLine(b.ul, b.lr, x, y);
		return squaredDistance(t.x, t.y, x, y) < 5;
	}
	return compareSlope(b.ul, b.ur, p) && compareSlope(b.ur, b.lr, p) && compareSlope(b.ll, p, b.lr) &&
	       compareSlope(b.ul, p, b.ll);
}

// Measures against the four edges only, so a point inside the box gets the nearest spot on its
// border and not itself. If every edge is too far away, outX and outY are not written, so callers
// should set them beforehand.
uint ScummEngine::getClosestPtOnBox(const BoxCoords &b, int x, int y, int16 &outX, int16 &outY) {
	const Common::Point *edges[4][2] = {{&b.ul, &b.ur}, {&b.ur, &b.lr}, {&b.lr, &b.ll}, {&b.ll, &b.ul}};
	uint best = 0xFFFFFF;
	for (const auto &edge : edges) {
		const Common::Point p = closestPtOnLine(*edge[0], *edge[1], x, y);
		const uint dist = squaredDistance(x, y, p.x, p.y);
		if (dist < best) {
			best = dist;
			outX = p.x;
			outY = p.y;
		}
	}
	return best;
}

uint ScummEngine::getClosestPtOnBox(int box, int x, int y, int16 &outX, int16 &outY) {
	BoxCoords b;
	getBoxCoordinates(box, &b);
	return getClosestPtOnBox(b, x, y, outX, outY);
}

// True means the point is more than threshold away from the box's bounds. For a box from x 100 to
// 200 and a threshold of 20, x 230 is rejected since 210 > 200. False only says that a closer test
// is needed.
bool ScummEngine::inBoxQuickReject(int box, int x, int y, int threshold) {
	BoxCoords b;
	getBoxCoordinates(box, &b);
	int t = x - threshold;
	if (t > b.ul.x && t > b.ur.x && t > b.lr.x && t > b.ll.x)
		return true;
	t = x + threshold;
	if (t < b.ul.x && t < b.ur.x && t < b.lr.x && t < b.ll.x)
		return true;
	t = y - threshold;
	if (t > b.ul.y && t > b.ur.y && t > b.lr.y && t > b.ll.y)
		return true;
	t = y + threshold;
	if (t < b.ul.y && t < b.ur.y && t < b.lr.y && t < b.ll.y)
		return true;
	return false;
}

namespace {

// One rotation of a box's corners: ur to ul, lr to ur, ll to lr, ul to ll.
void rotateBox(BoxCoords &b) {
	const Common::Point tmp = b.ul;
	b.ul = b.ur;
	b.ur = b.lr;
	b.lr = b.ll;
	b.ll = tmp;
}

// Whether the spans [a0, a1] and [b0, b1] (each ordered) share more than a touching end.
bool spansMeet(int a0, int a1, int b0, int b1) {
	if (!(b1 >= a0 && a1 >= b0))
		return false;
	// [0,10] and [10,20] only touch, which leaves no room to pass. A span of a single point is let
	// through: [10,10] and [10,20] meet.
	return (b0 != a1 && a0 != b1) || a0 == a1 || b0 == b1;
}

// Calls found(vertical, a0, a1, c0, c1, box1) for the first rotation in which the boxes
// share a vertical or horizontal stretch of an edge (a0..a1 box 1's span, c0..c1 box 2's,
// each ordered); false when they share none.
template<class F>
bool findSharedEdge(BoxCoords b1, BoxCoords b2, F found) {
	// Only the edge from ul to ur is compared; turning the boxes brings each of the 16 edge pairs
	// there. Four turns bring b1 back to its start before b2 turns. Both are copies, so the
	// caller's boxes stay as they were.
	for (int j = 0; j < 4; j++) {
		for (int k = 0; k < 4; k++) {
			for (int vertical = 1; vertical >= 0; vertical--) {
				const int e1a = vertical ? b1.ul.x : b1.ul.y, e1b = vertical ? b1.ur.x : b1.ur.y;
				const int e2a = vertical ? b2.ul.x : b2.ul.y, e2b = vertical ? b2.ur.x : b2.ur.y;
				// All four ends must share one x, or one y in the horizontal pass, so slanted
				// edges do not match.
				if (!(e2b == e2a && e1a == e2a && e1b == e2a))
					continue;
				int a0 = vertical ? b1.ul.y : b1.ul.x, a1 = vertical ? b1.ur.y : b1.ur.x;
				int c0 = vertical ? b2.ul.y : b2.ul.x, c1 = vertical ? b2.ur.y : b2.ur.x;
				if (a0 > a1)
					SWAP(a0, a1);
				if (c0 > c1)
					SWAP(c0, c1);
				if (spansMeet(a0, a1, c0, c1)) {
					// b1 is handed over as turned, so found can read the edge's position from its
					// ul corner.
					found(vertical != 0, a0, a1, c0, c1, b1);
					return true;
				}
			}
			rotateBox(b1);
		}
		rotateBox(b2);
	}
	return false;
}

bool boxesShareEdge(const BoxCoords &b1, const BoxCoords &b2) {
	return findSharedEdge(b1, b2, [](bool, int, int, int, int, const BoxCoords &) {});
}

} // End of anonymous namespace

bool ScummEngine::areBoxesNeighbours(int box1, int box2) {
	if ((getBoxFlags(box1) & kBoxInvisible) || (getBoxFlags(box2) & kBoxInvisible))
		return false;
	BoxCoords b1, b2;
	getBoxCoordinates(box1, &b1);
	getBoxCoordinates(box2, &b2);
	return boxesShareEdge(b1, b2);
}

// ---- the route table ----

const byte *ScummEngine::getBoxMatrixBaseAddr() {
	const byte *ptr = getResourceAddress(rtMatrix, 1);
	assert(ptr);
	// Tables written by createBoxMatrix open with 0xFF. Without this step box 0's section would
	// look empty.
	if (*ptr == 0xFF)
		ptr++;
	return ptr;
}

// Returns the next box on the way, not the whole route, so a walk asks again from each box it
// reaches; -1 means no way. From the invalid box the target itself is the answer.
int ScummEngine::getPathToDestBox(byte from, byte to) {
	if (from == to)
		return to;
	if (to == Actor::kInvalidBox)
		return -1;
	if (from == Actor::kInvalidBox)
		return to;
	const int numOfBoxes = getNumBoxes();
	// The numbers come from the data and the scripts.
	if (from >= numOfBoxes || to >= numOfBoxes) {
		warning("getPathToDestBox: boxes %d and %d, but the room has %d", from, to, numOfBoxes);
		return -1;
	}
	const byte *matrix = getResourceAddress(rtMatrix, 1);
	if (!matrix)
		return -1;
	const byte *end = matrix + getResourceSize(rtMatrix, 1);
	const byte *boxm = getBoxMatrixBaseAddr();

	if (_version <= 2) {
		if (boxm + from >= end)
			return -1;
		// The table opens with one offset byte per box, and the rows follow. With 4 boxes, an
		// offset of 4 for from and to 2, the entry is at 4 + 4 + 2 = 10. Read as signed, 0xFF
		// becomes -1, no way.
		const uint32 at = (uint32)numOfBoxes + boxm[from] + to;
		if (boxm + at >= end)
			return -1;
		return (int8)boxm[at];
	}
	if (_gameId == GID_INDY3 && _roomResource == 46 && from == 1 && to == 0)
		return 0;

	// Skip the sections of the boxes before from.
	for (int i = 0; i < from && boxm < end; i++) {
		while (boxm < end && *boxm != 0xFF)
			boxm += 3;
		boxm++;
	}
	int dest = -1;
	while (boxm + 3 <= end && boxm[0] != 0xFF) {
		// A triple holds the first and last target and the box to enter next: with 3, 5, 2 the way
		// to box 4 leads through box 2. The loop runs on to the section's end, so a later match
		// replaces an earlier one.
		if (boxm[0] <= to && to <= boxm[1])
			dest = (int8)boxm[2];
		boxm += 3;
	}
	// The section ran out without its closing 0xFF. What was found up to there is still returned.
	if (boxm >= end)
		debug(0, "The box matrix apparently is truncated (room %d)", _roomResource);
	return dest;
}

// Finds the shortest way between each pair of boxes, counting one step per shared edge, and writes
// the first step of each as the table that getPathToDestBox reads after version 2. The limit of 64
// is the size of the arrays here.
void ScummEngine::createBoxMatrix() {
	const int num = getNumBoxes();
	if (num > 64)
		error("Room %d has %d walk boxes; at most 64 are possible", _roomResource, num);

	// The corners, their bounds and the flags once, not per pair.
	BoxCoords coords[64];
	bool invisible[64];
	int left[64], top[64], right[64], bottom[64];
	for (int i = 0; i < num; i++) {
		// Invisible boxes keep their rows but get no neighbours below, so no route enters or
		// leaves them.
		getBoxCoordinates(i, &coords[i]);
		invisible[i] = (getBoxFlags(i) & kBoxInvisible) != 0;
		const BoxCoords &b = coords[i];
		left[i] = MIN(MIN(b.ul.x, b.ur.x), MIN(b.lr.x, b.ll.x));
		right[i] = MAX(MAX(b.ul.x, b.ur.x), MAX(b.lr.x, b.ll.x));
		top[i] = MIN(MIN(b.ul.y, b.ur.y), MIN(b.lr.y, b.ll.y));
		bottom[i] = MAX(MAX(b.ul.y, b.ur.y), MAX(b.lr.y, b.ll.y));
	}
	// Whole rows of 64 are worked on below: the boxes past num take no part.
	byte distance[64][64], next[64][64];
	memset(distance, 255, sizeof(distance));
	memset(next, Actor::kInvalidBox, sizeof(next));
	for (int i = 0; i < num; i++) {
		distance[i][i] = 0;
		next[i][i] = (byte)i;
		// A shared edge works both ways, and lies inside both boxes' bounds.
		for (int j = i + 1; j < num; j++) {
			const bool near = !invisible[i] && !invisible[j] && left[i] <= right[j] && left[j] <= right[i] &&
			                  top[i] <= bottom[j] && top[j] <= bottom[i] && boxesShareEdge(coords[i], coords[j]);
			distance[i][j] = distance[j][i] = near ? 1 : 255;
			next[i][j] = near ? (byte)j : Actor::kInvalidBox;
			next[j][i] = near ? (byte)i : Actor::kInvalidBox;
		}
	}
	// Shortest ways through each box in turn. A box with no way to i gains nothing through it,
	// and no way beats a box's 0 to itself, so those rows and columns need no test.
	for (int i = 0; i < num; i++) {
		const byte *through = distance[i];
		for (int j = 0; j < num; j++) {
			const int toI = distance[j][i];
			if (j == i || toI == 255)
				continue;
			// Row j in arrays of its own, which the compiler knows nothing else writes, so that
			// the loop runs many boxes a step.
			byte dist[64], hop[64];
			memcpy(dist, distance[j], 64);
			memcpy(hop, next[j], 64);
			// A better way from j through i begins like the way to i, so its first step is copied.
			// With 2 steps from j to i and 3 from i to k, the sum of 5 replaces any longer way.
			const byte first = next[j][i];
			// The largest t whose sum still fits in a byte. With toI 2 it is 253, and a t of 254
			// or 255 becomes 255 instead of wrapping round to a short way.
			const byte room = (byte)(255 - toI);
			for (int k = 0; k < 64; k++) {
				// Sums of 255 and more are no way at all, as 255 is.
				const byte t = through[k];
				const byte sum = t > room ? 255 : (byte)(t + toI);
				const byte d = dist[k];
				const byte shortest = sum < d ? sum : d;
				// Only a strictly shorter way changes the step, so among equal ways the one found
				// first stays.
				hop[k] = shortest != d ? first : hop[k];
				dist[k] = shortest;
			}
			memcpy(distance[j], dist, 64);
			memcpy(next[j], hop, 64);
		}
	}

	// The largest table a count can need: per box its 0xFF and a triple per destination,
	// then the closing 0xFF.
	std::vector<byte> out;
	out.reserve((size_t)num * (3 * num + 1) + 1);
	for (int i = 0; i < num; i++) {
		out.push_back(0xFF);
		for (int j = 0; j < num; j++) {
			const byte hop = next[i][j];
			if (hop == Actor::kInvalidBox)
				continue;
			// Neighbouring targets with the same first step share a triple: steps 2, 2, 4 towards
			// boxes 0, 1, 2 become 0 1 2 and 2 2 4. Targets with no way are left out, which
			// getPathToDestBox reports as -1.
			int last = j;
			while (last + 1 < num && next[i][last + 1] == hop)
				last++;
			out.push_back((byte)j);
			out.push_back((byte)last);
			out.push_back(hop);
			j = last;
		}
	}
	out.push_back(0xFF);
	byte *matrix = res.createResource(rtMatrix, 1, (uint32)out.size());
	memcpy(matrix, out.data(), out.size());
}

// A gate is a line from a corner of one box to the nearest point on the other. Corners 0 to 3
// belong to box1 and 4 to 7 to box2. gateA ends up on box1 and gateB on box2, whichever box
// supplied the corner.
void ScummEngine::getGates(int box1, int box2, Common::Point gateA[2], Common::Point gateB[2]) {
	BoxCoords b1, b2;
	getBoxCoordinates(box1, &b1);
	getBoxCoordinates(box2, &b2);
	Common::Point corners[8] = {b1.ul, b1.ur, b1.lr, b1.ll, b2.ul, b2.ur, b2.lr, b2.ll};
	Common::Point closestPoint[8];
	uint dist[8];
	for (int i = 0; i < 8; i++) {
		int16 cx = 0, cy = 0;
		dist[i] = getClosestPtOnBox(i < 4 ? b2 : b1, corners[i].x, corners[i].y, cx, cy);
		closestPoint[i] = Common::Point(cx, cy);
	}

	int closest[3], minDist[3];
	bool side[3];
	// Picks the three corners nearest to the other box. Each pick is set to 0xFFFF so that the
	// next round passes it over. side is true for corners of box2, and minDist is in whole pixels:
	// a squared distance of 17 gives 4.
	for (int j = 0; j < 3; j++) {
		uint best = 0xFFFF;
		closest[j] = 0;
		for (int i = 0; i < 8; i++) {
			if (dist[i] < best) {
				best = dist[i];
				closest[j] = i;
			}
		}
		dist[closest[j]] = 0xFFFF;
		minDist[j] = (int)sqrt((double)best);
		side[j] = closest[j] > 3;
	}

	int line1, line2;
	// Prefers two corners of the same box whose distances differ by less than 4, since they span
	// the opening between them. If no pair fits, the nearest corner serves for both gates.
	if (side[0] == side[1] && ABS(minDist[0] - minDist[1]) < 4) {
		line1 = 0;
		line2 = 1;
	} else if (side[0] == side[1] && minDist[0] == minDist[1]) {
		line1 = 0;
		line2 = 1;
	} else if (side[0] == side[2] && minDist[0] == minDist[2]) {
		line1 = 0;
		line2 = 2;
	} else if (side[1] == side[2] && minDist[1] == minDist[2]) {
		line1 = 1;
		line2 = 2;
	} else if (side[0] == side[2] && ABS(minDist[0] - minDist[2]) < 4) {
		line1 = 0;
		line2 = 2;
	} else if (ABS(minDist[0] - minDist[2]) < 4) {
		line1 = 1;
		line2 = 2;
	} else if (ABS(minDist[0] - minDist[1]) < 4) {
		line1 = 0;
		line2 = 1;
	} else {
		line1 = 0;
		line2 = 0;
	}

	const int lines[2] = {closest[line1], closest[line2]};
	for (int k = 0; k < 2; k++) {
		const int c = lines[k];
		if (c < 4) {
			gateA[k] = corners[c];
			gateB[k] = closestPoint[c];
		} else {
			gateA[k] = closestPoint[c];
			gateB[k] = corners[c];
		}
	}
}

// ---- the crossing point of the actor's next leg ----

bool Actor::findPathTowards(byte box1nr, byte box2nr, byte finalBox, Common::Point &foundPath) {
	BoxCoords b1, b2;
	_vm->getBoxCoordinates(box1nr, &b1);
	_vm->getBoxCoordinates(box2nr, &b2);
	const Common::Point dest = _walkdata.dest;
	// True means that the actor can walk straight to the destination, and foundPath is then left
	// unset. It is also left unset, with a result of false, when the boxes share no edge.
	bool straight = false;
	findSharedEdge(b1, b2, [&](bool vertical, int a0, int a1, int c0, int c1, const BoxCoords &r1) {
		// Along the shared edge: y on a vertical one, x on a horizontal one.
		const int along = vertical ? _pos.y : _pos.x, across = vertical ? _pos.x : _pos.y;
		const int destAlong = vertical ? dest.y : dest.x, destAcross = vertical ? dest.x : dest.y;
		const int edge = vertical ? r1.ul.x : r1.ul.y;
		int pos = along;
		// In the last leg, aims where the straight line to the destination crosses the edge. From
		// (80,50) to (120,70) over an edge at x 100, t is 20 * 20 / 40 = 10 and pos is 60. The
		// second test also keeps the divisor from being 0.
		if (box2nr == finalBox && destAcross != across) {
			const int f1 = destAlong - along, f2 = edge - across;
			int t = (int)((int64)f1 * f2 / (destAcross - across));
			if (vertical && t == 0 && !((f1 > 0 && f2 > 0) || (f1 < 0 && f2 < 0)))
				t = -1;
			pos = along + t;
		}
		// Clipping to both spans puts the point on the stretch the boxes share.
		int q = CLIP(pos, c0, c1);
		q = CLIP(q, a0, a1);
		// Nothing was clipped, so the straight line already passes through the opening and needs
		// no stop at the edge. With pos 60 and a shared stretch of 40 to 80 the actor goes
		// straight on.
		if (box2nr == finalBox && q == pos) {
			straight = true;
			return;
		}
		foundPath = vertical ? Common::Point((int16)edge, (int16)q) : Common::Point((int16)q, (int16)edge);
	});
	return straight;
}

void Actor::findPathTowardsOld(byte box1, byte box2, byte finalBox, Common::Point &p2, Common::Point &p3) {
	Common::Point gateA[2], gateB[2];
	_vm->getGates(box1, box2, gateA, gateB);
	// An x of 32000 marks a point that was not filled in. Both stay so when the way is straight,
	// and p2 alone when the walk to p3 already passes the first gate.
	p2.x = 32000;
	p3.x = 32000;

	if (box2 == finalBox && (_vm->_gameId != GID_INDY3 || _vm->getMaskFromBox(box1) == _vm->getMaskFromBox(box2))) {
		const Common::Point dest = _walkdata.dest;
		// A gate is crossed when its two ends lie on different sides of the line from the actor to
		// the destination. Both gates must be crossed for the actor to go straight.
		if (compareSlope(_pos, dest, gateA[0]) != compareSlope(_pos, dest, gateB[0]) &&
		    compareSlope(_pos, dest, gateA[1]) != compareSlope(_pos, dest, gateB[1]))
			return;
	}
	p3 = closestPtOnLine(gateA[1], gateB[1], _pos.x, _pos.y);
	// Both ends of the first gate lie on one side of the line to p3, so that line misses the gate
	// and the actor needs p2 as a stop there.
	if (compareSlope(_pos, p3, gateA[0]) == compareSlope(_pos, p3, gateB[0]))
		p2 = closestPtOnLine(gateA[0], gateB[0], _pos.x, _pos.y);
}

} // End of namespace Scumm
