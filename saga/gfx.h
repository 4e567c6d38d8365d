// The Saga screen: the back buffer, the palettes and their fades, the cursor, and the
// drawing primitives the engine adds to the 8-bit surface.
#ifndef SAGA_GFX_H
#define SAGA_GFX_H

#include "common/rect.h"
#include "graphics/surface.h"

class GameDetector;
class OSystem;

namespace Saga {

class SagaEngine;

struct PalEntry {
	byte red;
	byte green;
	byte blue;
};

// An 8-bit surface with the engine's own drawing.
class Surface : public Graphics::Surface {
public:
	Surface() {
		pixels = nullptr;
		w = h = pitch = 0;
		bytesPerPixel = 0;
	}
	~Surface() { free(); }

	byte *getBasePtr(int x, int y) { return (byte *)pixels + y * pitch + x; }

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
};

} // End of namespace Saga

#endif
