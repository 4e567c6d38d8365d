// Humongous 9.0 and 10.0: the math and geometry opcodes (trigonometry in degrees and fixed
// point 100000, the square-root rule, distances, segment intersection, and the overlap tests
// of rectangles, circles, polygons and sprites).
#include "common/rect.h"
#include "common/util.h"
#include "scumm/scumm_he.h"
#include "scumm/sprite_he.h"
#include "scumm/wiz_he.h"

#include <cmath>
#include <cstdint>

namespace Scumm {

namespace he_math {

const double kPi = 3.141592653589793;

// Degrees of the vector (x, y), truncated, 0 to 359.
int vectorAngle(double y, double x) {
	int a = (int)(atan2(y, x) * 180.0 / kPi);
	if (a < 0)
		a += 360;
	return a;
}

// A squared difference in 64 bits: for far-apart points the sum leaves 32 bits.
uint64 square(int64 d) {
	const uint64 m = (uint64)(d < 0 ? -d : d);
	return m * m;
}

// Sums of squares saturate rather than wrap: far points stay far.
uint64 addSquares(uint64 a, uint64 b) {
	return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The games' integer square root: below 2 the value itself, else sqrt(v + 1) truncated; held
// within the 32 bits a script keeps.
int32 sqrtRule(uint64 v) {
	const double r = v < 2 ? (double)v : sqrt((double)v + 1.0);
	return r >= 2147483647.0 ? INT32_MAX : (int32)r;
}

int32 distance2D(int32 x1, int32 y1, int32 x2, int32 y2) {
	return sqrtRule(addSquares(square((int64)x2 - x1), square((int64)y2 - y1)));
}

int32 distance3D(int32 x1, int32 y1, int32 z1, int32 x2, int32 y2, int32 z2) {
	return sqrtRule(addSquares(addSquares(square((int64)x2 - x1), square((int64)y2 - y1)), square((int64)z2 - z1)));
}

// Add 0.5 and truncate toward zero; values past 32 bits are held at its ends.
int32 roundHalfUp(float v) {
	v += 0.5f;
	if (!(v > -2147483648.0f))
		return INT32_MIN;
	if (v >= 2147483648.0f)
		return INT32_MAX;
	return (int32)v;
}

bool between(int32 v, int32 a, int32 b) {
	return v >= MIN(a, b) && v <= MAX(a, b);
}

// Point (px, py) on the line through (ax, ay) and (bx, by), which are different points: against
// the whole line when it is not vertical, against the segment's extent when it is.
bool pointOnLine(int32 px, int32 py, int32 ax, int32 ay, int32 bx, int32 by) {
	if (ax != bx) {
		const float slope = (float)((int64)by - ay) / (float)((int64)bx - ax);
		return roundHalfUp(slope * (float)((int64)px - ax) + (float)ay) == py;
	}
	return px == ax && between(py, ay, by);
}

struct Intersection {
	int result;
	int32 x, y;
};

Intersection intersectSegments(int32 x1, int32 y1, int32 x2, int32 y2, int32 x3, int32 y3, int32 x4, int32 y4) {
	Intersection out = {0, 0, 0};
	const bool aIsPoint = x1 == x2 && y1 == y2;
	const bool bIsPoint = x3 == x4 && y3 == y4;
	if (aIsPoint && bIsPoint) {
		if (x1 == x3 && y1 == y3)
			out = {1, x1, y1};
		return out;
	}
	if (aIsPoint) {
		if (pointOnLine(x1, y1, x3, y3, x4, y4))
			out = {1, x1, y1};
		return out;
	}
	if (bIsPoint) {
		if (pointOnLine(x3, y3, x1, y1, x2, y2))
			out = {1, x3, y3};
		return out;
	}
	// 64 bits: products of 32-bit differences do not wrap.
	const int64 dx1 = (int64)x2 - x1, dy1 = (int64)y2 - y1;
	const int64 dx2 = (int64)x4 - x3, dy2 = (int64)y4 - y3;
	const double d = (double)dy2 * dx1 - (double)dx2 * dy1;
	const double nA = (double)dx2 * ((int64)y1 - y3) - (double)dy2 * ((int64)x1 - x3);
	const double nB = (double)dx1 * ((int64)y1 - y3) - (double)dy1 * ((int64)x1 - x3);
	if (d == 0) {
		// One line: the middle of B, whether or not the segments share a part.
		if (nA == 0)
			out = {2, (int32)(llabs((int64)x3 + x4) / 2), (int32)(llabs((int64)y3 + y4) / 2)};
		return out;
	}
	const float tA = (float)nA / (float)d;
	const float tB = (float)nB / (float)d;
	if (tA < 0.0f || tA > 1.0f || tB < 0.0f || tB > 1.0f)
		return out;
	out = {1, roundHalfUp((float)dx1 * tA + (float)x1), roundHalfUp((float)dy1 * tA + (float)y1)};
	return out;
}

// A rectangle of script values cut to 16 bits, set field by field: the scripts' rectangles
// need not be valid.
Common::Rect rectOf(int32 left, int32 top, int32 right, int32 bottom) {
	Common::Rect r;
	r.left = (int16)left;
	r.top = (int16)top;
	r.right = (int16)right;
	r.bottom = (int16)bottom;
	return r;
}

// The four values as a rectangle that includes its right column and bottom row.
Common::Rect inclusiveRect(const int *v) {
	return rectOf(v[0], v[1], (int32)((uint32)v[2] + 1), (int32)((uint32)v[3] + 1));
}

// Whether the sprite of the list (id [, dx, dy]) overlaps the other rectangle; a sprite
// without an image has an inverted rectangle and touches nothing.
bool spriteOverlaps(Sprite &sprites, const int *sprite, int count, bool withGroup, const Common::Rect &other) {
	Common::Rect bounds;
	sprites.getSpriteBounds(sprite[0], withGroup, bounds);
	if (!bounds.isValidRect())
		return false;
	if (count == 3)
		bounds.translate((int16)sprite[1], (int16)sprite[2]);
	return bounds.intersects(other);
}

} // namespace he_math

void ScummEngine_v90he::o90_sin() {
	const int a = pop();
	push((int)(sin(a * he_math::kPi / 180.0) * 100000.0));
}

void ScummEngine_v90he::o90_cos() {
	const int a = pop();
	push((int)(cos(a * he_math::kPi / 180.0) * 100000.0));
}

void ScummEngine_v90he::o90_sqrt() {
	// Negative values, 0 and 1 come back as they are.
	const int v = pop();
	push(v < 2 ? v : he_math::sqrtRule((uint64)v));
}

void ScummEngine_v90he::o90_atan2() {
	const int y = pop();
	const int x = pop();
	push(he_math::vectorAngle(y, x));
}

void ScummEngine_v90he::o90_getSegmentAngle() {
	const int y2 = pop(), x2 = pop();
	const int y1 = pop(), x1 = pop();
	push(he_math::vectorAngle((double)((int64)y2 - y1), (double)((int64)x2 - x1)));
}

void ScummEngine_v90he::o90_getDistanceBetweenPoints() {
	const int sub = fetchScriptByte();
	switch (sub) {
	case 23:
	case 28: {
		const int y2 = pop(), x2 = pop();
		const int y1 = pop(), x1 = pop();
		push(he_math::distance2D(x1, y1, x2, y2));
		break;
	}
	case 24:
	case 29: {
		const int z2 = pop(), y2 = pop(), x2 = pop();
		const int z1 = pop(), y1 = pop(), x1 = pop();
		push(he_math::distance3D(x1, y1, z1, x2, y2, z2));
		break;
	}
	default:
		error("o90_getDistanceBetweenPoints: Unknown case %d", sub);
	}
}

void ScummEngine_v90he::o90_getLinesIntersectionPoint() {
	const int varX = fetchScriptWord();
	const int varY = fetchScriptWord();
	const int y4 = pop(), x4 = pop(), y3 = pop(), x3 = pop();
	const int y2 = pop(), x2 = pop(), y1 = pop(), x1 = pop();
	const he_math::Intersection at = he_math::intersectSegments(x1, y1, x2, y2, x3, y3, x4, y4);
	writeVar(varX, at.x);
	writeVar(varY, at.y);
	push(at.result);
}

void ScummEngine_v90he::o90_getPolygonOverlap() {
	// Zero-filled: a list shorter than its type reads zeros, never stale stack values.
	int a[32] = {}, b[32] = {};
	const int countA = getStackList(a, ARRAYSIZE(a));
	const int countB = getStackList(b, ARRAYSIZE(b));
	const int type = pop();

	switch (type) {
	case 1: {
		const Common::Rect r = he_math::inclusiveRect(a);
		push(b[0] >= r.left && b[0] < r.right && b[1] >= r.top && b[1] < r.bottom);
		break;
	}
	case 2: {
		const int32 dist = he_math::distance2D(a[0], a[1], b[0], b[1]);
		// The older games asked the opposite question: whether the point lies outside.
		push(_heversion > 97 ? a[2] >= dist : a[2] < dist);
		break;
	}
	case 3:
		push(he_math::inclusiveRect(b).intersects(he_math::inclusiveRect(a)));
		break;
	case 4: {
		const int32 dist = he_math::distance2D(a[0], a[1], b[0], b[1]);
		push(dist < a[2] && dist < b[2]);
		break;
	}
	case 5: {
		// At most four points, as pairs; another list builds no polygon.
		if (countA == 0 || countA % 2 || countA > 8) {
			push(0);
			break;
		}
		Wiz::WizPolygon pol = {};
		pol.pointCount = countA / 2;
		for (int i = 0; i < pol.pointCount; i++) {
			pol.points[i].x = (int16)a[2 * i];
			pol.points[i].y = (int16)a[2 * i + 1];
		}
		push(_wiz->polygonContains(pol, b[0], b[1]));
		break;
	}
	case 6:
	case 8:
	case 10: {
		const bool withGroup = type != 6;
		Common::Rect other;
		_sprite->getSpriteBounds(a[0], withGroup, other);
		if (countA == 3)
			other.translate((int16)a[1], (int16)a[2]);
		push(he_math::spriteOverlaps(*_sprite, b, countB, withGroup, other));
		break;
	}
	case 7:
	case 9:
		push(he_math::spriteOverlaps(*_sprite, b, countB, type == 9, he_math::rectOf(a[0], a[1], a[2], a[3])));
		break;
	default:
		error("o90_getPolygonOverlap: default case %d", type);
	}
}

} // End of namespace Scumm
