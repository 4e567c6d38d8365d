// Screen rectangles and points in 16-bit signed coordinates.
#ifndef COMMON_RECT_H
#define COMMON_RECT_H

#include "common/types.h"

#include <cassert>

namespace Common {

struct Point {
	int16 x;
	int16 y;

	Point() : x(0), y(0) {}
	Point(int16 x1, int16 y1) : x(x1), y(y1) {}

	bool operator==(const Point &p) const { return x == p.x && y == p.y; }
	bool operator!=(const Point &p) const { return x != p.x || y != p.y; }
	// Sums and differences wrap to 16 bits like the fields.
	Point operator+(const Point &p) const { return Point((int16)(x + p.x), (int16)(y + p.y)); }
	Point operator-(const Point &p) const { return Point((int16)(x - p.x), (int16)(y - p.y)); }
};

// Covers columns left..right-1 and rows top..bottom-1.
struct Rect {
	int16 top, left;
	int16 bottom, right;

	Rect() : top(0), left(0), bottom(0), right(0) {}
	Rect(int16 x1, int16 y1, int16 x2, int16 y2) : top(y1), left(x1), bottom(y2), right(x2) {
		assert(isValidRect());
	}

	int16 width() const { return right - left; }
	int16 height() const { return bottom - top; }

	// True when the rectangle covers no pixel.
	bool isEmpty() const { return left >= right || top >= bottom; }

	bool isValidRect() const {
		return left <= right && top <= bottom;
	}

	bool contains(int16 x, int16 y) const {
		return left <= x && x < right && top <= y && y < bottom;
	}
	bool contains(const Point &p) const {
		return contains(p.x, p.y);
	}

	// Strict overlap: rectangles that only touch do not intersect.
	bool intersects(const Rect &r) const {
		return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
	}

	// Grows this rectangle to the smallest one holding both.
	void extend(const Rect &r) {
		if (r.left < left)
			left = r.left;
		if (r.right > right)
			right = r.right;
		if (r.top < top)
			top = r.top;
		if (r.bottom > bottom)
			bottom = r.bottom;
	}

	// Limits each side to r; a rectangle wholly outside collapses onto r's border.
	void clip(const Rect &r) {
		assert(isValidRect());
		assert(r.isValidRect());

		if (top < r.top)
			top = r.top;
		else if (top > r.bottom)
			top = r.bottom;

		if (left < r.left)
			left = r.left;
		else if (left > r.right)
			left = r.right;

		if (bottom > r.bottom)
			bottom = r.bottom;
		else if (bottom < r.top)
			bottom = r.top;

		if (right > r.right)
			right = r.right;
		else if (right < r.left)
			right = r.left;
	}

	// Moves the rectangle by (dx, dy), keeping its size.
	void translate(int16 dx, int16 dy) {
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
	}

	// Moves the top-left corner to (x, y), keeping the size.
	void moveTo(int16 x, int16 y) {
		bottom += y - top;
		right += x - left;
		top = y;
		left = x;
	}
	void moveTo(const Point &p) {
		moveTo(p.x, p.y);
	}
};

} // End of namespace Common

#endif
