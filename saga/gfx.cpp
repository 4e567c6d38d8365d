// The Saga screen, palettes, fades, cursor and drawing primitives.
#include "saga/gfx.h"

#include "base/engine.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/util.h"
#include "saga/rscfile.h"
#include "saga/saga.h"
#include "saga/scene.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

// Keeps the 8-bit back buffer, a record of which of its blocks were written, and the palette
// handed to the platform. Each Surface drawing call changes pixels first and then marks the
// touched area in ChangedBlocks, where a row of blocks is one 64-bit mask and _any must agree with
// the masks. Palettes live twice: _globalPalette holds the colours as set, while _currentPal holds
// what is sent to the platform, so a fade changes just the second. Palette changes also raise
// _paletteChanged, which takePaletteChange() reads and resets.
void ChangedBlocks::resize(int w, int h) {
	_w = MAX(w, 0);
	_h = MAX(h, 0);
	_blockWidth = 16;
	// Doubling keeps the columns within one 64-bit mask: a width of 1280 would need 80 columns of
	// 16, so blocks become 32 wide and 40 columns remain.
	while ((_w + _blockWidth - 1) / _blockWidth > kMaxColumns)
		_blockWidth *= 2;
	const int columns = (_w + _blockWidth - 1) / _blockWidth;
	// Shifting a 64-bit value by 64 is undefined, so a full 64 columns gets its own case. A width
	// of 640 gives 40 columns and the low 40 bits set.
	_allColumns = columns == 64 ? ~uint64(0) : (uint64(1) << columns) - 1;
	_rows = (_h + kBlockHeight - 1) / kBlockHeight;
	_rowMasks.assign((size_t)_rows, 0);
	markAll();
}

void ChangedBlocks::mark(int left, int top, int right, int bottom) {
	left = MAX(left, 0);
	top = MAX(top, 0);
	right = MIN(right, _w);
	bottom = MIN(bottom, _h);
	if (left >= right || top >= bottom)
		return;
	const uint64 columns = columnsOf(left, right);
	// bottom is exclusive, hence the - 1: pixel rows 7 to 8 (top 7, bottom 9) touch block rows 0
	// and 1, while top 0 and bottom 8 touch row 0 alone.
	for (int r = top / kBlockHeight; r <= (bottom - 1) / kBlockHeight; r++)
		_rowMasks[(size_t)r] |= columns;
	_any = true;
}

void ChangedBlocks::markAll() {
	for (uint64 &m : _rowMasks)
		m = _allColumns;
	// A surface without area has no block to mark and must still report empty().
	_any = !_rowMasks.empty() && _allColumns;
}

void ChangedBlocks::clear() {
	if (_any)
		for (uint64 &m : _rowMasks)
			m = 0;
	_any = false;
}

void ChangedBlocks::add(const ChangedBlocks &other) {
	if (!other._any)
		return;
	// With different sizes the same bit can stand for different pixels, so the masks cannot be
	// merged; marking everything errs on the side of too much.
	if (!sized(other._w, other._h)) {
		markAll();
		return;
	}
	for (size_t i = 0; i < _rowMasks.size(); i++)
		_rowMasks[i] |= other._rowMasks[i];
	_any = true;
}

bool ChangedBlocks::meets(const ChangedBlocks &other) const {
	if (!_any || !other._any)
		return false;
	if (!sized(other._w, other._h))
		return true;
	for (size_t i = 0; i < _rowMasks.size(); i++)
		if (_rowMasks[i] & other._rowMasks[i])
			return true;
	return false;
}

bool ChangedBlocks::meets(const Common::Rect &r) const {
	const int left = MAX<int>(r.left, 0), top = MAX<int>(r.top, 0);
	const int right = MIN<int>(r.right, _w), bottom = MIN<int>(r.bottom, _h);
	if (!_any || left >= right || top >= bottom)
		return false;
	const uint64 columns = columnsOf(left, right);
	for (int row = top / kBlockHeight; row <= (bottom - 1) / kBlockHeight; row++)
		if (_rowMasks[(size_t)row] & columns)
			return true;
	return false;
}

void Surface::create(uint16 width, uint16 height, uint8 bpp) {
	Graphics::Surface::create(width, height, bpp);
	// Resizing marks every block, so a new surface counts as wholly changed.
	_changes.resize(w, h);
}

void Surface::free() {
	Graphics::Surface::free();
	// A size of 0 x 0 makes later marks clip away to nothing.
	_changes.resize(0, 0);
}

void Surface::hLine(int x, int y, int x2, uint32 color) {
	Graphics::Surface::hLine(x, y, x2, color);
	// The line includes both ends, which may come in either order, while mark() takes exclusive
	// right and bottom edges; hence MIN, MAX and + 1.
	_changes.mark(MIN(x, x2), y, MAX(x, x2) + 1, y + 1);
}

void Surface::vLine(int x, int y, int y2, uint32 color) {
	Graphics::Surface::vLine(x, y, y2, color);
	_changes.mark(x, MIN(y, y2), x + 1, MAX(y, y2) + 1);
}

void Surface::fillRect(Common::Rect r, uint32 color) {
	Graphics::Surface::fillRect(r, color);
	_changes.mark(MIN(r.left, r.right), MIN(r.top, r.bottom), MAX(r.left, r.right), MAX(r.top, r.bottom));
}

void Surface::frameRect(const Common::Rect &r, uint32 color) {
	Graphics::Surface::frameRect(r, color);
	// The lines of a turned rectangle run back from its corner.
	_changes.mark(MIN(r.left, r.right) - 1, MIN(r.top, r.bottom) - 1, MAX(r.left, r.right) + 1,
	              MAX(r.top, r.bottom) + 1);
}

void Surface::drawLine(int x0, int y0, int x1, int y1, uint32 color) {
	Graphics::Surface::drawLine(x0, y0, x1, y1, color);
	_changes.mark(MIN(x0, x1), MIN(y0, y1), MAX(x0, x1) + 1, MAX(y0, y1) + 1);
}

void Surface::drawPaletteGrid() {
	// The grid starts 4 pixels in and ends before 132 both ways. Row 2, column 3 is colour 35, at
	// x 28 to 35 and y 20 to 27. fillRect() does the recording.
	for (int r = 0; r < 16; r++)
		for (int c = 0; c < 16; c++)
			fillRect(Common::Rect(8 * c + 4, 8 * r + 4, 8 * c + 12, 8 * r + 12), 16 * r + c);
}

void Surface::blit(const Common::Rect &dest, const byte *source) {
	const int sourceWidth = dest.width();
	const int left = MAX<int>(dest.left, 0), top = MAX<int>(dest.top, 0);
	const int right = MIN<int>(dest.right, w), bottom = MIN<int>(dest.bottom, h);
	if (left >= right || top >= bottom)
		return;
	// Skips the source bytes that fall off the top and left: a 20 wide dest at left -5, top -2
	// starts at byte 2 * 20 + 5 = 45. Rows still advance by the unclipped width.
	const byte *src = source + (top - dest.top) * sourceWidth + (left - dest.left);
	for (int y = top; y < bottom; y++, src += sourceWidth)
		memcpy(getBasePtr(left, y), src, right - left);
	_changes.mark(left, top, right, bottom);
}

void Surface::drawPolyLine(const Common::Point *points, int count, int color) {
	if (count < 3)
		return;
	for (int i = 1; i < count; i++)
		drawLine(points[i].x, points[i].y, points[i - 1].x, points[i - 1].y, color);
	drawLine(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y, color);
}

// Walks a 16-bit shift register from the same seed on each call, so a larger percent repeats the
// earlier positions and adds more. percent limits steps, not pixels: 0.5 gives 32767 steps, and
// those that land outside the surface or sourceRect are used up too.
void Surface::dissolve(const byte *source, const Common::Rect &sourceRect, int transparent, double percent) {
	const int limit = (int)(65535 * percent);
	const uint32 n = (uint32)w * h;
	uint32 seq = 1;
	byte *dst = (byte *)pixels;
	const int sourceWidth = sourceRect.right - sourceRect.left;
	// The positions are scattered, so the whole rectangle is marked rather than single pixels.
	_changes.mark(sourceRect);
	for (int i = 0; i < limit; i++) {
		// This feedback mask takes seq through the values 1 to 65535 once each before it returns
		// to 1, so no position comes up twice.
		if (seq & 1)
			seq = (seq >> 1) ^ 0xB400;
		else
			seq = seq >> 1;
		if (seq == 1)
			return;
		if (seq >= n)
			continue;
		const int16 x = (int16)(seq % w), y = (int16)(seq / w);
		if (x < sourceRect.left || x >= sourceRect.right || y < sourceRect.top || y >= sourceRect.bottom)
			continue;
		const byte color = source[(x - sourceRect.left) + sourceWidth * (y - sourceRect.top)];
		if (transparent && color == 0)
			continue;
		// seq was split into x and y by w, so this index relies on rows lying exactly w bytes
		// apart.
		dst[seq] = color;
	}
}

bool pointInPolygon(const Common::Point *points, int count, const Common::Point &p) {
	if (count <= 0)
		return false;
	bool inside = false;
	// Starting from the last point makes the closing edge the first one tested.
	Common::Point prev = points[count - 1];
	for (int i = 0; i < count; i++) {
		const Common::Point &cur = points[i];
		const bool curAbove = cur.y >= p.y;
		const bool prevAbove = prev.y >= p.y;
		// An edge counts when its ends lie on different sides of the line through p. A point level
		// with p counts as above, so horizontal edges drop out and a shared corner is not counted
		// twice.
		if (curAbove != prevAbove) {
			// Differences of 16-bit coordinates take 17 bits: their products need 64.
			const bool crossing = (int64)(cur.y - p.y) * (prev.x - cur.x) >= (int64)(cur.x - p.x) * (prev.y - cur.y);
			// The sign of prev.y - cur.y turns the comparison round, so it is matched against
			// curAbove; the toggles are for edges to the right of p. For the square 0 to 10 and p
			// (5, 5), the edge x = 10 toggles and x = 0 does not.
			if (crossing == curAbove)
				inside = !inside;
		}
		prev = cur;
	}
	return inside;
}

Screen::Screen(SagaEngine *vm, OSystem *system, int width, int height, GameDetector &detector)
    : _initialized(false), _system(system), _vm(vm) {
	memset(_currentPal, 0, sizeof(_currentPal));
	memset(_globalPalette, 0, sizeof(_globalPalette));
	_system->beginGFXTransaction();
	vm->initCommonGraphics(detector);
	_system->initSize(width, height, 1);
	_system->endGFXTransaction();
	debug(5, "Init screen %dx%d", width, height);
	_backBuffer.create((uint16)width, (uint16)height, 1);
	_initialized = true;

	if (_vm->isITE()) {
		byte cursor[7 * 7];
		memset(cursor, 0, sizeof(cursor));
		for (int i = 0; i < 7; i++) {
			cursor[3 * 7 + i] = 4;
			cursor[i * 7 + 3] = 4;
		}
		// Must follow the loop, which paints the centre with colour 4 twice.
		cursor[3 * 7 + 3] = 2;
		_system->setMouseCursor(cursor, 7, 7, 3, 3, 0, 1);
	} else {
		byte cursor[31 * 31];
		memset(cursor, 0, sizeof(cursor));
		for (int i = 0; i < 31; i++) {
			// Leaves a gap of three pixels in both arms, so the hotspot at 15, 15 stays
			// see-through (colour 0 is the key).
			if (i >= 14 && i <= 16)
				continue;
			cursor[15 * 31 + i] = 1;
			cursor[i * 31 + 15] = 1;
		}
		_system->setMouseCursor(cursor, 31, 31, 15, 15, 0, 1);
	}
	showCursor(true);
}

Screen::~Screen() {
	_backBuffer.free();
}

int Screen::colorCount(bool full) const {
	return _vm->isIHNM() && !full ? 248 : 256;
}

// Blackens colour 255 in _currentPal alone; _globalPalette keeps the value that was set. Call it
// after filling _currentPal and before sendPalette(), or the platform gets the unforced colour.
void Screen::applyMacintoshRule() {
	if (_vm->getPlatform() == Common::kPlatformMacintosh && _vm->_scene && _vm->_scene->isGameStarted())
		memset(&_currentPal[255 * 4], 0, 4);
}

void Screen::sendPalette() {
	_paletteChanged = true;
	_system->setPalette(_currentPal, 0, 256);
}

void Screen::setPalette(const byte *rgb, bool full) {
	const int count = colorCount(full);
	for (int i = 0; i < count; i++) {
		_globalPalette[i].red = rgb[i * 3];
		_globalPalette[i].green = rgb[i * 3 + 1];
		_globalPalette[i].blue = rgb[i * 3 + 2];
		_currentPal[i * 4] = rgb[i * 3];
		_currentPal[i * 4 + 1] = rgb[i * 3 + 1];
		_currentPal[i * 4 + 2] = rgb[i * 3 + 2];
		_currentPal[i * 4 + 3] = 0;
	}
	applyMacintoshRule();
	sendPalette();
}

void Screen::setPaletteColor(int index, int r, int g, int b) {
	if (index < 0 || index > 255)
		return;
	byte *entry = &_currentPal[index * 4];
	_globalPalette[index].red = (byte)r;
	_globalPalette[index].green = (byte)g;
	_globalPalette[index].blue = (byte)b;
	// _globalPalette is updated regardless, since a fade may have left the two palettes different;
	// the platform is called just for a real change.
	if (entry[0] != r || entry[1] != g || entry[2] != b || entry[3] != 0) {
		entry[0] = (byte)r;
		entry[1] = (byte)g;
		entry[2] = (byte)b;
		entry[3] = 0;
		_paletteChanged = true;
		_system->setPalette(entry, index, 1);
	}
}

void Screen::currentPalette(byte *rgb) const {
	for (int i = 0; i < 256; i++) {
		rgb[i * 3] = _currentPal[i * 4];
		rgb[i * 3 + 1] = _currentPal[i * 4 + 1];
		rgb[i * 3 + 2] = _currentPal[i * 4 + 2];
	}
}

// Scales by the square of percent, so the change starts slowly. At 0.5, f is 0.75: a component of
// 200 becomes 150 on the way to black and 50 on the way from it. rgb must not be _currentPal,
// which is overwritten here.
void Screen::fade(const byte *rgb, double percent, bool fromBlack) {
	if (percent > 1.0)
		percent = 1.0;
	const double f = 1.0 - percent * percent;
	const int count = colorCount(false);
	for (int i = 0; i < 256; i++) {
		byte source[3];
		if (i >= count) {
			// IHNM's interface colours keep their full brightness.
			_currentPal[i * 4] = _globalPalette[i].red;
			_currentPal[i * 4 + 1] = _globalPalette[i].green;
			_currentPal[i * 4 + 2] = _globalPalette[i].blue;
			_currentPal[i * 4 + 3] = 0;
			continue;
		}
		memcpy(source, rgb + i * 3, 3);
		for (int c = 0; c < 3; c++) {
			const double v = fromBlack ? source[c] - source[c] * f : source[c] * f;
			const int value = (int)v;
			_currentPal[i * 4 + c] = (byte)(value < 0 ? 0 : (value > 255 ? 255 : value));
		}
		_currentPal[i * 4 + 3] = 0;
	}
	applyMacintoshRule();
	sendPalette();
}

void Screen::fadeToBlack(const byte *rgb, double percent) {
	fade(rgb, percent, false);
}

void Screen::fadeFromBlack(const byte *rgb, double percent) {
	fade(rgb, percent, true);
}

void Screen::loadDefaultPalette() {
	if (!_vm->isIHNM())
		return;
	ResourceContext *context = _vm->_resource->findContext(kFileResource);
	if (!context)
		error("Resource::loadGlobalResources() resource context not found");
	byte *resource;
	size_t size;
	_vm->_resource->loadResource(context, 1, resource, size);
	// 256 colours of 3 bytes are read below, so a shorter resource must stop here.
	if (size < 768) {
		free(resource);
		error("Screen::loadDefaultPalette() palette resource of %d bytes, not 768", (int)size);
	}
	for (int i = 0; i < 256; i++) {
		_globalPalette[i].red = resource[i * 3];
		_globalPalette[i].green = resource[i * 3 + 1];
		_globalPalette[i].blue = resource[i * 3 + 2];
	}
	free(resource);
	// Passing the table as bytes relies on PalEntry being three packed bytes. full is true so that
	// IHNM's colours 248 to 255 reach _currentPal too.
	setPalette((const byte *)_globalPalette, true);
}

void Screen::showCursor(bool show) {
	_system->showMouse(show);
}

} // End of namespace Saga
