// Flood fill: a scan-line seed fill over spans, on the screen and inside raw Wiz images.
#include "scumm/floodfill_he.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "common/util.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm_he.h"
#include "scumm/wiz_he.h"

#include <cstring>

namespace Scumm {

FloodFillState::FloodFillState(byte *buffer, int32 w, int32 h, int32 pitch, const Common::Rect &clip, int32 from,
                               int32 to)
    : clipBox(clip), dst(buffer), dst_w(w), dst_h(h), dst_pitch(pitch), color1(from), color2(to),
      fillLineTableSize(2 * h) {
	dirtyBox.left = dirtyBox.top = 12345;
	dirtyBox.right = dirtyBox.bottom = -12345;
	fillLineTable.reserve(MAX(fillLineTableSize, 2));
}

void floodFillAddLine(FloodFillState &ffs, int y, int x1, int x2, int dy) {
	// Ragged regions need more than two pending segments a row; the vector grows. Every
	// push follows a painted span, so the stack stays below three entries a pixel.
	ffs.fillLineTable.push_back(FloodFillLine{y, x1, x2, dy});
}

void floodFillProcessRect(FloodFillState &ffs, const Common::Rect &r) {
	const int rw = r.right - r.left + 1;
	const int rh = r.bottom - r.top + 1;
	assert(r.top >= 0 && r.top + rh <= ffs.dst_h);
	assert(r.left >= 0 && r.left + rw <= ffs.dst_w);
	byte *p = ffs.dst + r.top * ffs.dst_pitch + r.left;
	for (int i = 0; i < rh; i++, p += ffs.dst_pitch)
		memset(p, ffs.color2, rw);
	if (!ffs.dirty()) {
		ffs.dirtyBox = r;
	} else {
		ffs.dirtyBox.left = MIN(ffs.dirtyBox.left, r.left);
		ffs.dirtyBox.top = MIN(ffs.dirtyBox.top, r.top);
		ffs.dirtyBox.right = MAX(ffs.dirtyBox.right, r.right);
		ffs.dirtyBox.bottom = MAX(ffs.dirtyBox.bottom, r.bottom);
	}
}

namespace {

// A pixel passes when it lies in the buffer and holds color1; the scans below test a row's
// pixels a word at a time, as a fill of a whole screen is mostly one long run per row.

// The rows of the buffer within the clip box's columns: the first and last column scanned.
int scanLeftLimit(const FloodFillState &ffs) {
	return MAX<int>(ffs.clipBox.left, 0);
}
int scanRightLimit(const FloodFillState &ffs) {
	return MIN<int>(ffs.clipBox.right, ffs.dst_w - 1);
}

const byte *rowOf(const FloodFillState &ffs, int y) {
	return (y >= 0 && y < ffs.dst_h) ? ffs.dst + y * ffs.dst_pitch : nullptr;
}

// From x going right, the first column that fails (x itself when it does).
int passRight(const FloodFillState &ffs, const byte *row, int x) {
	const int last = scanRightLimit(ffs);
	if (!row || x < 0)
		return x;
	const byte c = (byte)ffs.color1;
	const uint64 pattern = 0x0101010101010101ULL * c;
	while (x + 31 <= last) {
		uint64 w[4];
		memcpy(w, row + x, 32);
		if ((w[0] ^ pattern) | (w[1] ^ pattern) | (w[2] ^ pattern) | (w[3] ^ pattern))
			break;
		x += 32;
	}
	while (x + 7 <= last) {
		uint64 w;
		memcpy(&w, row + x, 8);
		if (w != pattern)
			break;
		x += 8;
	}
	while (x <= last && row[x] == c)
		x++;
	return x;
}

// From x going left, the first column that fails.
int passLeft(const FloodFillState &ffs, const byte *row, int x) {
	const int first = scanLeftLimit(ffs);
	if (!row || x >= ffs.dst_w)
		return x;
	const byte c = (byte)ffs.color1;
	const uint64 pattern = 0x0101010101010101ULL * c;
	while (x - 31 >= first) {
		uint64 w[4];
		memcpy(w, row + x - 31, 32);
		if ((w[0] ^ pattern) | (w[1] ^ pattern) | (w[2] ^ pattern) | (w[3] ^ pattern))
			break;
		x -= 32;
	}
	while (x - 7 >= first) {
		uint64 w;
		memcpy(&w, row + x - 7, 8);
		if (w != pattern)
			break;
		x -= 8;
	}
	while (x >= first && row[x] == c)
		x--;
	return x;
}

// From x going right up to x2, the first column that passes; x2 + 1 when none does.
int failRight(const FloodFillState &ffs, const byte *row, int x, int x2) {
	if (!row)
		return MAX(x, x2 + 1);
	const int from = MAX(x, 0);
	const int to = MIN(x2, ffs.dst_w - 1);
	if (from > to)
		return MAX(x, x2 + 1);
	const void *hit = memchr(row + from, (byte)ffs.color1, to - from + 1);
	return hit ? (int)((const byte *)hit - row) : MAX(x, x2 + 1);
}

bool inClipRows(const FloodFillState &ffs, int y) {
	return y >= ffs.clipBox.top && y <= ffs.clipBox.bottom;
}

void paintSpan(FloodFillState &ffs, int y, int x1, int x2) {
	Common::Rect r;
	r.left = (int16)x1;
	r.right = (int16)x2;
	r.top = r.bottom = (int16)y;
	floodFillProcessRect(ffs, r);
}

} // End of anonymous namespace

void floodFillProcess(int x, int y, FloodFillState &ffs) {
	ffs.dirtyBox.left = ffs.dirtyBox.top = 12345;
	ffs.dirtyBox.right = ffs.dirtyBox.bottom = -12345;
	ffs.fillLineTable.clear();
	if (inClipRows(ffs, y + 1))
		floodFillAddLine(ffs, y, x, x, 1);
	if (inClipRows(ffs, y))
		floodFillAddLine(ffs, y + 1, x, x, -1);

	while (!ffs.fillLineTable.empty()) {
		const FloodFillLine seg = ffs.fillLineTable.back();
		ffs.fillLineTable.pop_back();
		const int dy = seg.dy, x1 = seg.x1, x2 = seg.x2;
		y = seg.y + dy;
		const byte *row = rowOf(ffs, y);

		x = passLeft(ffs, row, x1);
		int l = x + 1;
		bool scan = x < x1;
		if (scan) {
			paintSpan(ffs, y, l, x1);
			if (l < x1 && inClipRows(ffs, y - dy))
				floodFillAddLine(ffs, y, l, x1 - 1, -dy);
			x = x1 + 1;
		} else {
			x = x1;
		}
		for (;;) {
			if (scan) {
				const int end = passRight(ffs, row, x);
				if (end > x)
					paintSpan(ffs, y, x, end - 1);
				if (inClipRows(ffs, y + dy))
					floodFillAddLine(ffs, y, l, end - 1, dy);
				if (end > x2 + 1 && inClipRows(ffs, y - dy))
					floodFillAddLine(ffs, y, x2 + 1, end - 1, -dy);
				x = end;
			}
			// The next passing pixel under the segment starts another span.
			x = failRight(ffs, row, x + 1, x2);
			if (x > x2)
				break;
			l = x;
			scan = true;
		}
	}
}

void floodFill(const FloodFillParameters &ffp, ScummEngine *vm) {
	VirtScreen *vs = &vm->_virtScreens[kMainVirtScreen];
	const bool back = (ffp.flags & 0x8000) != 0;
	byte *dst = back ? vs->getBackPixels(0, 0) : vs->getPixels(0, 0);
	const int32 color2 = ffp.flags & 0xFF;
	int32 color1 = color2;
	if (ffp.x >= 0 && ffp.x < vs->w && ffp.y >= 0 && ffp.y < vs->h)
		color1 = dst[ffp.y * vs->pitch + ffp.x];
	FloodFillState ffs(dst, vs->w, vs->h, vs->pitch, ffp.box, color1, color2);
	debug(5, "floodFill() x=%d y=%d color1=%d ffp->flags=0x%X", ffp.x, ffp.y, color1, ffp.flags);
	if (color1 != color2)
		floodFillProcess(ffp.x, ffp.y, ffs);
	const Common::Rect &d = ffs.dirtyBox;
	debug(5, "%s %d, %d, %d, %d", "floodFill() dirty_rect", d.left, d.top, d.right, d.bottom);
	vm->globalVar(119) = 1;
	if (ffs.dirty()) {
		if (back) {
			// The copy takes right and bottom as outside the area.
			vm->gdi.copyVirtScreenBuffers(Common::Rect(d.left, d.top, d.right + 1, d.bottom + 1));
		} else {
			vm->markRectAsDirty(kMainVirtScreen, d.left, d.right, d.top, d.bottom + 1);
		}
	}
}

void Wiz::fillWizFlood(const WizParameters &params) {
	if (!(params.processFlags & kWPFFillBox))
		return;
	const int px = params.fillBox.left, py = params.fillBox.top;
	if (!_vm->getResourceAddress(rtImage, params.img.resNum))
		return;
	const int state = (params.processFlags & kWPFState) ? params.img.state : 0;
	uint32 wizhSize = 0;
	const byte *wizh = findWizBlock(makeTag('W', 'I', 'Z', 'H'), params.img.resNum, state, &wizhSize);
	assert(wizh);
	Common::ByteReader hr(wizh, wizhSize);
	const int32 c = hr.s32le(), w = hr.s32le(), h = hr.s32le();
	if (hr.failed())
		error("fillWizFlood: image %d has a short WIZH", params.img.resNum);
	assert(c == 0);

	Common::Rect area;
	area.left = area.top = 0;
	area.right = (int16)CLIP<int32>(w, 0, 0x7FFF);
	area.bottom = (int16)CLIP<int32>(h, 0, 0x7FFF);
	if (params.processFlags & kWPFClipBox) {
		const Common::Rect &b = params.box;
		if (!(b.left < area.right && b.right > 0 && b.top < area.bottom && b.bottom > 0))
			return;
		area.left = MAX(area.left, b.left);
		area.top = MAX(area.top, b.top);
		area.right = MIN(area.right, b.right);
		area.bottom = MIN(area.bottom, b.bottom);
	}
	if (!(px >= area.left && px < area.right && py >= area.top && py < area.bottom))
		return;

	const int32 color = (params.processFlags & kWPFFillColor) ? params.fillColor : (_vm->globalVar(93) & 0xFF);
	uint32 wizdSize = 0;
	byte *wizd = const_cast<byte *>(findWizBlock(makeTag('W', 'I', 'Z', 'D'), params.img.resNum, state, &wizdSize));
	assert(wizd);
	// A WIZD shorter than its WIZH says is filled over the rows it holds.
	const int32 rows = (int32)MIN<uint32>((uint32)h, wizdSize / (uint32)w);
	if (py >= rows)
		return;
	// The area is the fill's clip box, its right and bottom included: a box the script gives
	// is filled up to and with its last column and row, and the image's edges stop the rest.
	FloodFillState ffs(wizd, w, rows, w, area, wizd[py * w + px], color & 0xFF);
	debug(0, "floodFill() x=%d y=%d color1=%d", px, py, ffs.color1);
	if (ffs.color1 != ffs.color2)
		floodFillProcess(px, py, ffs);
}

} // End of namespace Scumm
