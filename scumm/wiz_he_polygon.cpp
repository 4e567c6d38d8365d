// Wiz polygons: the slots, the room's POLD block, hit tests, and images mapped onto polygons.
#include "scumm/wiz_he.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Scumm {

void Wiz::polygonStore(int id, bool localFlag, int vert1x, int vert1y, int vert2x, int vert2y, int vert3x,
                       int vert3y, int vert4x, int vert4y) {
	for (WizPolygon &pol : _polygons) {
		if (pol.id != 0)
			continue;
		pol.points[0] = Common::Point((int16)vert1x, (int16)vert1y);
		pol.points[1] = Common::Point((int16)vert2x, (int16)vert2y);
		pol.points[2] = Common::Point((int16)vert3x, (int16)vert3y);
		pol.points[3] = Common::Point((int16)vert4x, (int16)vert4y);
		pol.points[4] = pol.points[0];
		pol.id = id;
		pol.pointCount = 5;
		pol.flag = localFlag ? 1 : 0;
		polygonCalcBoundBox(pol.points, pol.pointCount, pol.bounds);
		return;
	}
	error("Wiz::polygonStore: out of polygon slot, max = %d", (int)kNumPolygons);
}

void Wiz::polygonLoad(const byte *polygons) {
	// The count comes from the room file: only the records the block holds are read.
	Common::ByteReader r(polygons, (uint32)_vm->getResourceDataSize(polygons));
	uint32 count = r.u32le();
	debug(1, "Loading %d polygon slots", (int)count);
	const uint32 fit = r.remaining() / 40;
	if (count > fit) {
		warning("POLD block holds %u polygons, not %u", fit, count);
		count = fit;
	}
	for (uint32 i = 0; i < count; i++) {
		const int id = r.s32le();
		const int points = r.s32le();
		if (points != 4)
			error("Illegal polygon with %d points", points);
		int v[8];
		for (int &c : v)
			c = (int16)r.u32le();
		polygonStore(id, true, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
	}
}

void Wiz::polygonErase(int fromId, int toId) {
	for (WizPolygon &pol : _polygons)
		if (pol.id >= fromId && pol.id <= toId)
			pol = WizPolygon();
}

void Wiz::deleteLocalPolygons() {
	for (WizPolygon &pol : _polygons)
		if (pol.flag == 1)
			pol = WizPolygon();
}

int Wiz::polygonDefined(int id) {
	for (const WizPolygon &pol : _polygons)
		if (pol.id == id)
			return 1;
	return 0;
}

int Wiz::polygonHit(int id, int x, int y) {
	for (const WizPolygon &pol : _polygons) {
		if (id != 0 && pol.id != id)
			continue;
		if (x >= pol.bounds.left && x < pol.bounds.right && y >= pol.bounds.top && y < pol.bounds.bottom &&
		    polygonContains(pol, x, y))
			return pol.id;
	}
	return 0;
}

bool Wiz::polygonContains(const WizPolygon &pol, int x, int y) {
	const int n = CLIP<int>(pol.pointCount, 0, 5);
	if (n == 0)
		return false;
	// Crossings of a ray; products in 64 bits as scripts may give any 16-bit corner.
	bool inside = false;
	bool above0 = y < pol.points[n - 1].y;
	for (int i = 0; i < n; i++) {
		const Common::Point &p = pol.points[i == 0 ? n - 1 : i - 1];
		const Common::Point &c = pol.points[i];
		const bool above1 = y < c.y;
		if (above1 != above0) {
			const bool left = (int64)(c.x - x) * (p.y - c.y) < (int64)(c.y - y) * (p.x - c.x);
			if (left == above0)
				inside = !inside;
		}
		above0 = above1;
	}
	if (inside)
		return true;
	// The crossing test leaves out some edge points; straight edges count as inside.
	for (int i = 0; i < n; i++) {
		const Common::Point &p = pol.points[i == 0 ? n - 1 : i - 1];
		const Common::Point &c = pol.points[i];
		if (p.y == y && c.y == y && x >= MIN(p.x, c.x) && x <= MAX(p.x, c.x))
			return true;
		if (p.x == x && c.x == x && y >= MIN(p.y, c.y) && y <= MAX(p.y, c.y))
			return true;
	}
	return false;
}

void Wiz::polygonRotatePoints(Common::Point *pts, int count, int angle) {
	const double a = angle * M_PI / 180.0;
	const double cosA = cos(a), sinA = sin(a);
	for (int i = 0; i < count; i++) {
		const int16 x = pts[i].x, y = pts[i].y;
		pts[i].x = (int16)(int)(x * cosA - y * sinA);
		pts[i].y = (int16)(int)(x * sinA + y * cosA);
	}
}

void Wiz::polygonCalcBoundBox(Common::Point *pts, int count, Common::Rect &bound) {
	bound.left = bound.top = 10000;
	bound.right = bound.bottom = -10000;
	for (int i = 0; i < count; i++) {
		bound.left = MIN<int16>(bound.left, pts[i].x);
		bound.top = MIN<int16>(bound.top, pts[i].y);
		bound.right = MAX<int16>(bound.right, (int16)(pts[i].x + 1));
		bound.bottom = MAX<int16>(bound.bottom, (int16)(pts[i].y + 1));
	}
}

namespace {

// One row of the mapped area: its ends on the destination and the image points they show.
struct PolygonDrawData {
	bool valid;
	int32 xmin, xmax;
	int32 srcMinX, srcMinY, srcMaxX, srcMaxY;
};

// Destination columns at..at + len - 1 of a row that show neighbouring picture columns.
struct ColumnSpan {
	int at, len;
};

// The 16.16 step that goes from one end to the other over n points, both ends included,
// so that the image's last column and row are reached.
int32 step16(int32 diff, int n) {
	return n > 1 ? (int32)(((int64)diff * 65536) / (n - 1)) : 0;
}

// a / b rounded up, for a and b above 0.
int64 ceilDiv(int64 a, int64 b) {
	return (a + b - 1) / b;
}

// Walks one edge of the polygon in 16.16 steps, widening each row's ends.
void calcIntersection(std::vector<PolygonDrawData> &areas, int minY, const Common::Point &p1,
                      const Common::Point &p2, const Common::Point &s1, const Common::Point &s2) {
	const int n = ABS(p2.y - p1.y) + 1;
	const int32 dx = step16(p2.x - p1.x, n);
	const int32 dsx = step16(s2.x - s1.x, n);
	const int32 dsy = step16(s2.y - s1.y, n);
	// Half a pixel on: the steps' truncation must not keep the walk off its far end.
	int32 x = p1.x * 65536 + 0x8000, sx = s1.x * 65536 + 0x8000, sy = s1.y * 65536 + 0x8000;
	int idx = p1.y - minY;
	const int step = p1.y < p2.y ? 1 : -1;
	for (int i = 0; i < n; i++) {
		assert(idx >= 0 && idx < (int)areas.size());
		PolygonDrawData &a = areas[idx];
		const int32 X = x >> 16;
		if (!a.valid || X < a.xmin) {
			a.xmin = X;
			a.srcMinX = sx >> 16;
			a.srcMinY = sy >> 16;
		}
		if (!a.valid || X > a.xmax) {
			a.xmax = X;
			a.srcMaxX = sx >> 16;
			a.srcMaxY = sy >> 16;
		}
		a.valid = true;
		x += dx;
		sx += dsx;
		sy += dsy;
		idx += step;
	}
}

} // End of anonymous namespace

void Wiz::drawWizPolygon(int resNum, int state, int id, int flags, int shadow, int dstResNum, int palette) {
	debug(1, "drawWizPolygon(resNum %d, id %d, flags 0x%X, shadow %d palette %d)", resNum, id, flags, shadow,
	      palette);
	const WizPolygon *pol = nullptr;
	for (const WizPolygon &p : _polygons) {
		if (p.id == id) {
			pol = &p;
			break;
		}
	}
	if (!pol)
		error("Polygon %d is not defined", id);
	if (pol->pointCount != 5)
		error("Invalid point count %d for Polygon %d", pol->pointCount, id);

	byte *src = drawWizImage(resNum, state, 0, 0, 0, shadow, 0, nullptr, kWIFDrawToMemory, 0, palette);
	if (!src)
		return;
	int32 wizW, wizH;
	getWizImageDim(resNum, state, wizW, wizH);

	byte *dst;
	int32 dstW, dstH, dstPitch;
	VirtScreen *vs = &_vm->_virtScreens[kMainVirtScreen];
	if (dstResNum) {
		uint32 bytes = 0;
		byte *wizd = const_cast<byte *>(findWizBlock(makeTag('W', 'I', 'Z', 'D'), dstResNum, 0, &bytes));
		assert(wizd);
		getWizImageDim(dstResNum, 0, dstW, dstH);
		// A WIZD shorter than its WIZH says takes only the rows it holds.
		if (dstW <= 0 || dstH < 0)
			dstW = dstH = 0;
		else if (bytes / dstW < (uint32)dstH)
			dstH = (int32)(bytes / dstW);
		dst = wizd;
		dstPitch = dstW;
	} else {
		dst = (flags & kWIFDrawFront) ? vs->getPixels(0, 0) : vs->getBackPixels(0, 0);
		dstW = vs->w;
		dstH = vs->h;
		dstPitch = vs->pitch;
	}

	const Common::Rect &b = pol->bounds;
	if (b.left < 0 || b.top < 0 || b.right >= dstW || b.bottom >= dstH)
		error("Invalid coords polygon %d", id);
	if (dstResNum)
		_vm->res.lock(rtImage, dstResNum);

	const Common::Point srcPts[4] = {Common::Point(0, 0), Common::Point((int16)(wizW - 1), 0),
	                                 Common::Point((int16)(wizW - 1), (int16)(wizH - 1)),
	                                 Common::Point(0, (int16)(wizH - 1))};
	int minY = pol->points[0].y, maxY = pol->points[0].y;
	for (int i = 1; i < 4; i++) {
		minY = MIN<int>(minY, pol->points[i].y);
		maxY = MAX<int>(maxY, pol->points[i].y);
	}
	std::vector<PolygonDrawData> areas(maxY - minY + 1, PolygonDrawData());
	for (int i = 0; i < 4; i++)
		calcIntersection(areas, minY, pol->points[i], pol->points[(i + 1) % 4], srcPts[i], srcPts[(i + 1) % 4]);

	const uint32 srcSize = (uint32)(wizW * wizH);
	std::vector<uint16> columns;
	std::vector<ColumnSpan> spans;
	int32 columnsFrom = -1, columnsTo = -1;
	for (int k = 0; k < (int)areas.size(); k++) {
		const PolygonDrawData &a = areas[k];
		if (!a.valid)
			continue;
		const int n = a.xmax - a.xmin + 1;
		const int32 dsx = step16(a.srcMaxX - a.srcMinX, n);
		const int32 dsy = step16(a.srcMaxY - a.srcMinY, n);
		int32 sx = a.srcMinX * 65536 + 0x8000, sy = a.srcMinY * 65536 + 0x8000;
		byte *row = dst + (minY + k) * dstPitch + a.xmin;
		// The samples run straight between the two ends, so the ends bound them all.
		const int32 lastX = sx + dsx * (n - 1), lastY = sy + dsy * (n - 1);
		assert((uint32)(wizW * (sy >> 16) + (sx >> 16)) < srcSize);
		assert((uint32)(wizW * (lastY >> 16) + (lastX >> 16)) < srcSize);
		if (dsy == 0 && dsx == 65536) {
			// The picture's own width: its row as it is.
			memcpy(row, src + wizW * (sy >> 16) + (sx >> 16), n);
		} else if (dsy == 0) {
			// Rows of the picture onto rows of the destination: the rows of a rectangle all
			// take the same columns, so those are worked out once.
			if (columns.size() != (size_t)n || columnsFrom != a.srcMinX || columnsTo != a.srcMaxX) {
				columns.resize(n);
				for (int i = 0; i < n; i++, sx += dsx)
					columns[i] = (uint16)(sx >> 16);
				columnsFrom = a.srcMinX;
				columnsTo = a.srcMaxX;
				// Pictures stretched or shrunk a little take long spans of neighbouring
				// columns: those are copied whole.
				spans.clear();
				for (int i = 0; i < n;) {
					int j = i + 1;
					while (j < n && columns[j] == columns[j - 1] + 1)
						j++;
					spans.push_back(ColumnSpan{i, j - i});
					i = j;
				}
			}
			const byte *srcRow = src + wizW * (sy >> 16);
			const uint16 *col = columns.data();
			if (spans.size() * 16 <= (size_t)n) {
				for (const ColumnSpan &sp : spans)
					memcpy(row + sp.at, srcRow + col[sp.at], sp.len);
			} else {
				for (int i = 0; i < n; i++)
					row[i] = srcRow[col[i]];
			}
		} else if (ABS((int64)dsx - 65536) + ABS((int64)dsy) <= 4096) {
			// A picture turned or stretched a little: pixel i shows picture row
			// (sy + i dsy) >> 16 and column i + ((sx + i (dsx - 65536)) >> 16), which change
			// only every few dozen pixels; between changes the row is one copy.
			const int64 dc = (int64)dsx - 65536;
			for (int i = 0; i < n;) {
				const int64 c = (sx + i * dc) >> 16, r = (sy + (int64)i * dsy) >> 16;
				int64 j = n;
				if (dc > 0)
					j = MIN(j, ceilDiv((c + 1) * 65536 - sx, dc));
				else if (dc < 0)
					j = MIN(j, ceilDiv(sx - c * 65536 + 1, -dc));
				if (dsy > 0)
					j = MIN(j, ceilDiv((r + 1) * 65536 - sy, dsy));
				else if (dsy < 0)
					j = MIN(j, ceilDiv(sy - r * 65536 + 1, -(int64)dsy));
				memcpy(row + i, src + wizW * r + i + c, (size_t)(j - i));
				i = (int)j;
			}
		} else {
			for (int i = 0; i < n; i++, sx += dsx, sy += dsy)
				row[i] = src[wizW * (sy >> 16) + (sx >> 16)];
		}
	}

	if (flags & kWIFDrawFront)
		_vm->markRectAsDirty(kMainVirtScreen, b.left, b.right, b.top, b.bottom);
	else
		_vm->gdi.copyVirtScreenBuffers(b);
	if (dstResNum)
		_vm->res.unlock(rtImage, dstResNum);
	free(src);
}

void Wiz::drawWizComplexPolygon(int resNum, int state, int po_x, int po_y, int shadow, int angle, int scale,
                                const Common::Rect *r, int flags, int dstResNum, int palette) {
	int32 w, h;
	getWizImageDim(resNum, state, w, h);
	Common::Point pts[4] = {Common::Point((int16)(-w / 2), (int16)(-h / 2)),
	                        Common::Point((int16)(w / 2 - 1), (int16)(-h / 2)),
	                        Common::Point((int16)(w / 2 - 1), (int16)(h / 2 - 1)),
	                        Common::Point((int16)(-w / 2), (int16)(h / 2 - 1))};
	if (scale != 256) {
		for (Common::Point &p : pts) {
			p.x = (int16)(p.x * scale / 256);
			p.y = (int16)(p.y * scale / 256);
		}
	}
	if (angle)
		polygonRotatePoints(pts, 4, angle);
	for (Common::Point &p : pts) {
		p.x = (int16)(p.x + po_x);
		p.y = (int16)(p.y + po_y);
	}
	Common::Rect bound;
	polygonCalcBoundBox(pts, 4, bound);

	// The image is drawn unturned and unscaled; half and three-quarter turns mirror it.
	if (scale != 256) {
		debug(1, "drawWizComplexPolygon() scale not implemented");
	} else {
		debug(1, "drawWizComplexPolygon() angle partially implemented");
		angle %= 360;
		if (angle < 0)
			angle += 360;
		if (angle == 180 || angle == 270)
			flags |= kWIFFlipX | kWIFFlipY;
	}
	drawWizImage(resNum, state, bound.left, bound.top, 0, shadow, 0, r, flags, dstResNum, palette);
}

} // End of namespace Scumm
