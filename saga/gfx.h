// The Saga screen: the back buffer, the palettes and their fades, the cursor, and the
// drawing primitives the engine adds to the 8-bit surface.
#ifndef SAGA_GFX_H
#define SAGA_GFX_H

#include "common/rect.h"
#include "graphics/surface.h"

#include "common/util.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

class GameDetector;
class OSystem;

namespace Saga {

class SagaEngine;

struct PalEntry {
	byte red;
	byte green;
	byte blue;
};

// Which blocks of a surface were written since the record was last cleared. Blocks are
// blockWidth() x kBlockHeight pixels (16 wide, wider on a surface of more than 64 such
// columns): the record may hold more than was written, never less. A row of blocks is a
// bit mask, a bit a column.
class ChangedBlocks {
public:
	enum { kBlockHeight = 8, kMaxColumns = 64 };

	// For a surface of w x h, all marked.
	void resize(int w, int h);
	bool sized(int w, int h) const { return w == _w && h == _h; }
	int blockWidth() const { return _blockWidth; }
	// The part inside the surface; nothing for an empty rectangle.
	void mark(int left, int top, int right, int bottom);
	void mark(const Common::Rect &r) { mark(r.left, r.top, r.right, r.bottom); }
	void markAll();
	void clear();
	// other's marks added; all marked when the sizes differ.
	void add(const ChangedBlocks &other);
	bool empty() const { return !_any; }
	// Whether a block is marked in both (always when the sizes differ).
	bool meets(const ChangedBlocks &other) const;
	// Whether a block that r touches is marked.
	bool meets(const Common::Rect &r) const;
	bool marked(int column, int row) const { return _rowMasks[(size_t)row] >> column & 1; }
	// Rectangles inside the surface that together cover the marked blocks once each: runs
	// of columns in a row, joined by the rows below that have them all marked.
	template<class F>
	void forEachRect(F f) const {
		if (!_any)
			return;
		_scratch = _rowMasks;
		for (int r = 0; r < _rows; r++) {
			while (_scratch[(size_t)r]) {
				const uint64 bits = _scratch[(size_t)r];
				const int c0 = lowestBit(bits);
				const uint64 fromC0 = ~bits & ~((uint64(1) << c0) - 1);
				const int c1 = fromC0 ? lowestBit(fromC0) : 64;
				const uint64 run = (c1 == 64 ? ~uint64(0) : (uint64(1) << c1) - 1) & ~((uint64(1) << c0) - 1);
				int r1 = r + 1;
				while (r1 < _rows && (_scratch[(size_t)r1] & run) == run)
					r1++;
				for (int k = r; k < r1; k++)
					_scratch[(size_t)k] &= ~run;
				f(Common::Rect((int16)(c0 * _blockWidth), (int16)(r * kBlockHeight),
				               (int16)MIN<int>(c1 * _blockWidth, _w), (int16)MIN<int>(r1 * kBlockHeight, _h)));
			}
		}
	}

private:
	// The bits of the columns that pixels left to right - 1 (inside the surface) lie in.
	uint64 columnsOf(int left, int right) const {
		const int c0 = left / _blockWidth, c1 = (right - 1) / _blockWidth;
		return (c1 == 63 ? ~uint64(0) : (uint64(1) << (c1 + 1)) - 1) & ~((uint64(1) << c0) - 1);
	}
	static int lowestBit(uint64 v) {
		int n = 0;
		while (!(v & 1)) {
			v >>= 1;
			n++;
		}
		return n;
	}

	int _w = 0, _h = 0, _rows = 0, _blockWidth = 16;
	uint64 _allColumns = 0;
	bool _any = false;
	std::vector<uint64> _rowMasks;
	mutable std::vector<uint64> _scratch;
};

// What a frame's drawing depends on, byte for byte: a frame whose key is the last one's draws
// the same pixels.
class FrameKey {
public:
	void clear() { _size = 0; }
	template<class T>
	void add(T v) {
		static_assert(std::is_scalar<T>::value, "scalars only: a struct's padding is not its value");
		put(&v, sizeof(T));
	}
	void add(const Common::Point &p) {
		add(p.x);
		add(p.y);
	}
	void add(const Common::Rect &r) {
		add(r.left);
		add(r.top);
		add(r.right);
		add(r.bottom);
	}
	// The text itself: the same pointer may hold other words later.
	void addText(const char *text) { put(text, strlen(text) + 1); }
	bool operator==(const FrameKey &other) const {
		return _size == other._size && (!_size || !memcmp(_bytes.data(), other._bytes.data(), _size));
	}
	void swap(FrameKey &other) {
		_bytes.swap(other._bytes);
		std::swap(_size, other._size);
	}

private:
	void put(const void *p, size_t n) {
		if (_size + n > _bytes.size())
			_bytes.resize(MAX<size_t>(_bytes.size() * 2, _size + n + 256));
		memcpy(&_bytes[_size], p, n);
		_size += n;
	}

	std::vector<byte> _bytes;
	size_t _size = 0;
};

// An 8-bit surface with the engine's own drawing. Every write through it, and those that
// the engine's drawing makes by its pixels, is recorded in changes().
class Surface : public Graphics::Surface {
public:
	Surface() {
		pixels = nullptr;
		w = h = pitch = 0;
		bytesPerPixel = 0;
	}
	~Surface() { free(); }

	void create(uint16 width, uint16 height, uint8 bpp);
	void free();
	byte *getBasePtr(int x, int y) { return (byte *)pixels + y * pitch + x; }
	ChangedBlocks &changes() { return _changes; }
	// For a write made by the pixels: the rectangle it may have touched.
	void markChanged(int left, int top, int right, int bottom) { _changes.mark(left, top, right, bottom); }
	void markChanged(const Common::Rect &r) { _changes.mark(r); }

	// The plain surface's drawing, recorded.
	void hLine(int x, int y, int x2, uint32 color);
	void vLine(int x, int y, int y2, uint32 color);
	void fillRect(Common::Rect r, uint32 color);
	void frameRect(const Common::Rect &r, uint32 color);
	void drawLine(int x0, int y0, int x1, int y1, uint32 color);

	// 16 x 16 squares of 8 x 8 pixels in colours 0 to 255.
	void drawPaletteGrid();
	// source: dest.width() x dest.height() bytes; the part inside the surface is copied.
	void blit(const Common::Rect &dest, const byte *source);
	// Closed: the last point joins the first; nothing for fewer than 3 points.
	void drawPolyLine(const Common::Point *points, int count, int color);
	// Reveals source (sourceRect on the surface) in a fixed pseudo-random order of
	// positions, up to the fraction percent; colour 0 of the source stays out when
	// transparent is set.
	void dissolve(const byte *source, const Common::Rect &sourceRect, int transparent, double percent);

private:
	Surface(const Surface &);
	Surface &operator=(const Surface &);

	ChangedBlocks _changes;
};

// Even-odd crossing test.
bool pointInPolygon(const Common::Point *points, int count, const Common::Point &p);

class Screen {
public:
	// Sizes the platform's screen to width x height and sets the game's cursor.
	Screen(SagaEngine *vm, OSystem *system, int width, int height, GameDetector &detector);
	~Screen();

	bool initialized() const { return _initialized; }
	Surface &backBuffer() { return _backBuffer; }

	// rgb: 768 bytes. IHNM with full false changes colours 0 to 247 only.
	void setPalette(const byte *rgb, bool full = false);
	void setPaletteColor(int index, int r, int g, int b);
	// 768 bytes of the 256 current colours.
	void currentPalette(byte *rgb) const;
	void fadeToBlack(const byte *rgb, double percent);
	void fadeFromBlack(const byte *rgb, double percent);
	// IHNM: the palette of main resource 1; nothing for ITE.
	void loadDefaultPalette();
	void showCursor(bool show);
	// Whether a colour changed since the last call.
	bool takePaletteChange() {
		const bool changed = _paletteChanged;
		_paletteChanged = false;
		return changed;
	}

	const byte *currentPaletteEntry(int index) const { return _currentPal + index * 4; }
	const PalEntry &globalPaletteEntry(int index) const { return _globalPalette[index]; }

private:
	Screen(const Screen &);
	Screen &operator=(const Screen &);

	int colorCount(bool full) const;
	void applyMacintoshRule();
	void sendPalette();
	void fade(const byte *rgb, double percent, bool fromBlack);

	bool _initialized;
	Surface _backBuffer;
	byte _currentPal[256 * 4];
	OSystem *_system;
	SagaEngine *_vm;
	PalEntry _globalPalette[256];
	bool _paletteChanged = true;
};

} // End of namespace Saga

#endif
