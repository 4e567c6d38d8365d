// Broken Sword 2: the 640 x 480 screen: its back buffer, palette and fades, the dirty grid,
// frame timing, background layers, the display building and the sprites drawn into it.
#ifndef SWORD2_SCREEN_H
#define SWORD2_SCREEN_H

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

// The state of the current location.
struct LocationState {
	uint16 scrollOffsetX;
	uint16 scrollOffsetY;
	uint16 maxScrollOffsetX;
	uint16 maxScrollOffsetY;
	int16 playerFeetX;
	int16 playerFeetY;
	int16 feetX;
	int16 feetY;
	uint16 screenWide;
	uint16 screenDeep;
	uint32 backgroundLayerId; // the screen resource; 0 = no location yet
	uint16 numberOfLayers;
	uint8 newPalette;
	uint8 scrollFlag; // 0 fixed, 1 scrolls, 2 scrolls and not yet positioned
	bool maskFlag;
};

// One frame registered for this cycle's display.
struct BuildUnit {
	int16 x;
	int16 y;
	uint16 scaledWidth;
	uint16 scaledHeight;
	int16 sortY;
	uint32 animResource;
	uint16 animPc;
	uint16 scale; // 256 = full size, 0 = not scaled
	uint16 layerNumber; // 0 for a sprite, n + 1 for sorted layer n
	bool shadowing;
};

// A sprite to draw.
struct SpriteInfo {
	int16 x; // location coordinates, or game-area ones with kSpriteDisplayAlign
	int16 y;
	uint16 w;
	uint16 h;
	uint16 scale; // 256 = unscaled; 0 counts as 256
	uint16 scaledWidth;
	uint16 scaledHeight;
	uint16 type;  // kSprite... bits
	uint16 blend; // the sprite's weight out of 8 in the high byte
	byte *data;   // not owned
	byte *colourTable; // 16 entries for 16-colour frames, else null
	// The bytes that may be read from data; the decoders stop there.
	uint32 dataLength;
};

// One 64 x 64 tile of a background layer.
struct LayerTile {
	byte data[64 * 64];
	byte transparent; // some pixel of the layer in the tile is 0
};

// Sprite type bits.
enum {
	kSpriteTrans = 0x0001,
	kSpriteBlend = 0x0004,
	kSpriteFlip = 0x0008,
	kSpriteShadow = 0x0010,
	kSpriteDisplayAlign = 0x0020,
	kSpriteNoCompression = 0x0040,
	kSpriteRle16 = 0x0000,
	kSpriteRle256 = 0x0100,
	kSpriteRle256Fast = 0x0200
};

// Render capabilities.
enum {
	kRenderBlend = 1,
	kRenderShading = 2,
	kRenderSmoothScale = 4
};

// Fade states.
enum {
	kFadeNone = 0,
	kFadeUp = 1,
	kFadeDown = 2,
	kFadeBlack = 3
};

// Result codes of the display side (printed with "%.8x").
enum {
	kErrOutOfMemory = 3,
	kErrDecompression = 0x10007,
	kErrMaskNotClosed = 0x50005,
	kErrMaskNotOpen = 0x50006,
	kErrScaleTooLarge = 0x60001,
	kErrFadeIncomplete = 0x70000
};

// The screen's bands: the top menu bar, the game area, the bottom menu bar.
enum {
	kMenuDeep = 40,
	kGameAreaDeep = 400,
	kScreenWide = 640,
	kScreenDeep = 480
};

// Copies the n pixels of src that are not 0 over dst, sixteen (SSE2) or eight at a time where
// it can.
void copyOpaque(byte *dst, const byte *src, int n);

// What smooth scaling mixes through: the palette (4 bytes a colour), the 64 x 64 x 64 match
// table, and the screen whose pixels show through clear ones.
struct SmoothScaleColours {
	const byte *palette;
	const byte *match;
	const byte *screen;
	int screenWide, screenDeep;
};

// The part of a scaled frame to make: columns [left, right), rows [top, bottom). Each output
// pixel depends only on its own position, so a part is the whole frame's pixels there.
struct ScaleWindow {
	int left, top, right, bottom;
};

// The output pixels (y << 16 | x, row by row) of a smooth scaling that show the screen through
// clear neighbours: every other pixel depends only on the frame, its size and the colours.
// at holds capacity; count can pass it, and then not all are listed.
struct MixedPixels {
	uint32 *at;
	uint32 count, capacity;
};

// Scales src to dstWidth x dstHeight (at most 512 each, dst packed) by the nearest pixel,
// inside the window.
void nearestScale(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                  const ScaleWindow &window);

// Scales src the same way, each output pixel the match of its four source neighbours
// weighted by distance; clear neighbours take the screen pixel at (backX, backY) plus the
// output position. vector picks the SSE2 form where it is built; both give the same pixels.
// mixed, where given, gets the pixels that show the screen.
void smoothScale(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                 const ScaleWindow &window, int backX, int backY, const SmoothScaleColours &colours, bool vector,
                 MixedPixels *mixed = nullptr);
// Remakes only the listed pixels of an earlier scaling inside the window, over this screen.
void smoothScaleMixed(byte *dst, int dstWidth, int dstHeight, const byte *src, int srcPitch, int srcWidth, int srcHeight,
                      const ScaleWindow &window, int backX, int backY, const SmoothScaleColours &colours, bool vector,
                      const MixedPixels &mixed);

// One placed item of the end credits.
struct CreditsLine {
	enum { kLeft = 0, kCentre = 1, kRight = 2 };
	char *str; // owned
	uint8 type;
	int32 top; // scroll coordinates
	int32 height;
	byte *sprite; // owned text sprite, made when the line first comes into view
};

// Run-length frames unpacked by recent draws, within a memory budget, so that a frame drawn
// again (the frames between two game cycles draw the same ones) is not unpacked again. An
// entry is found by its data's address and taken only when the packed bytes it was made from,
// its size and its colour table are the same again: a freed or reloaded resource that lands
// at the same address can never bring back stale pixels. An entry also keeps its frame's last
// smooth scaling, for the pixels of it that do not depend on the screen.
class FrameCache {
public:
	enum { kBudget = 1024 * 1024, kEntries = 64 };

	FrameCache();
	~FrameCache();
	// The entry holding s's frame, or -1. An entry number holds until the next keep().
	int find(const SpriteInfo &s);
	const byte *pixels(int entry) const { return _entries[entry].pixels; }
	// Whether s's frame was unpacked by a recent draw that did not keep it (found by address,
	// length and size; what it holds is checked when a kept frame is used). A frame's first
	// draw is only noted, so frames drawn once pay nothing for keeping.
	bool seenBefore(const SpriteInfo &s);
	// Keeps pixels (malloc'ed, w x h) unpacked from the first used bytes of s's data and
	// returns the entry; -1 when the frame is too large to keep (the caller still owns them).
	int keep(const SpriteInfo &s, byte *pixels, uint32 used);
	// The entry's frame smoothly scaled to w x h (mirrored or not) with the colours of that
	// version, if kept with a window holding this one, and its pixels that show the screen;
	// else null.
	const byte *scaled(int entry, uint16 w, uint16 h, bool flipped, uint32 colours, const ScaleWindow &window,
	                   MixedPixels &mixed);
	// Keeps a smooth scaling of the entry's frame made over window, and the pixels of it that
	// show the screen (both copied; nothing is kept if they are not all listed).
	void keepScaled(int entry, const byte *pixels, uint16 w, uint16 h, bool flipped, uint32 colours,
	                const ScaleWindow &window, const MixedPixels &mixed);
	void clear();
	uint32 bytesHeld() const { return _held; }

private:
	struct Entry {
		const byte *data; // null for a free entry
		byte *packed;     // the used bytes of data
		byte *pixels;
		uint32 used;
		uint32 lastUse;
		uint16 w, h;
		bool hasTable;
		byte table[16];
	};
	// A smooth scaling of an entry's frame; free when pixels is null.
	struct Scaled {
		byte *pixels;
		uint32 *mixed;
		uint32 mixedCount;
		int entry;
		uint32 lastUse;
		uint16 w, h;
		bool flipped;
		uint32 colours;
		ScaleWindow window;
	};
	bool matches(const Entry &e, const SpriteInfo &s) const;
	void drop(Entry &e);
	void drop(Scaled &k);
	// Drops the least recently drawn frames and scalings, never the entry spare, until size
	// more bytes fit in the budget; false if they cannot.
	bool makeRoom(uint32 size, const Entry *spare);

	// A frame unpacked once and not kept.
	struct Seen {
		const byte *data;
		uint32 length;
		uint16 w, h;
	};

	Entry _entries[kEntries];
	Scaled _scaled[kEntries];
	Seen _seen[kEntries];
	uint32 _held, _clock, _seenNext;
};

class Screen {
public:
	enum {
		kMaxLayers = 5,
		kMaxParallaxUnits = 6,
		kMaxSortUnits = 30,
		kCellWide = 10,
		kCellDeep = 20,
		kCycleLength = 83,
		kMaxScaledSize = 512,
		kMaxScrollStep = 8
	};

	Screen(Sword2Engine *vm, int16 width, int16 height);
	~Screen();

	int8 getRenderDetail() const { return _renderDetail; }
	void setRenderDetail(int8 level);
	uint32 getRenderCaps() const { return _renderCaps; }

	LocationState *getScreenInfo() { return &_screenInfo; }
	byte *getScreen() { return _buffer; }
	int16 getScreenWide() const { return _screenWide; }
	int16 getScreenDeep() const { return _screenDeep; }

	// ---- palette and fades ----
	// fadeNow 1 shows the colours at once, 0 leaves them for a fade.
	void setPalette(int16 startEntry, int16 noEntries, byte *colourTable, uint8 fadeNow);
	// A palette resource, 0 the location's, -1 what was there before a pause.
	void setFullPalette(int32 palRes);
	void installScreenPalette();
	void dimPalette();
	// The palette index the match table gives for a colour.
	uint8 matchColour(uint8 r, uint8 g, uint8 b) const { return _paletteMatch[(r >> 2) * 4096 + (g >> 2) * 64 + (b >> 2)]; }
	const byte *getPalette() const { return _palette; }
	int32 fadeUp(float time);
	int32 fadeDown(float time);
	uint8 getFadeStatus() const { return _fadeState; }
	void waitForFade();

	// ---- the display ----
	void requestFullRedraw() { _fullRedrawPending = true; }
	// Marks the cells of a screen rectangle (both corners included), clipped to the grid.
	void markDirtyCells(int16 x0, int16 y0, int16 x1, int16 y1);
	void updateDisplay(bool redrawScene = true);
	void updateRect(Common::Rect *r);
	void clearGameArea();

	// Scalers; the destination is at most 512 x 512.
	void scaleNearest(byte *dst, uint16 dstPitch, uint16 dstWidth, uint16 dstHeight, byte *src, uint16 srcPitch,
	                  uint16 srcWidth, uint16 srcHeight);
	void scaleBlended(byte *dst, uint16 dstPitch, uint16 dstWidth, uint16 dstHeight, byte *src, uint16 srcPitch,
	                  uint16 srcWidth, uint16 srcHeight, int16 backX, int16 backY);

	// Debug graphics in location coordinates.
	void plotPoint(int x, int y, uint8 colour);
	void drawLine(int x0, int y0, int x1, int y1, uint8 colour);

	void setLocationMetrics(uint16 w, uint16 h);
	void resetScrollState();

	// ---- frame timing ----
	void beginGameCycle();
	void beginFrame();
	// True when the game cycle is over.
	bool finishFrame();

	// ---- background layers ----
	void initBackground(int32 res, int32 newPalette);
	int32 initialiseBackgroundLayer(byte *parallax);
	void closeBackgroundLayer();
	// cells: draw only into the cells of the grid marked there (null: the whole game area).
	void renderParallax(byte *parallax, int16 slot, const byte *cells = nullptr);
	void markDrawn(int x0, int y0, int x1, int y1);
	bool composeInPart();
	void drawTile(LayerTile *tile, Common::Rect *r, Common::Rect *clip);
	void drawTiles(int16 slot, int16 x, int16 y, Common::Rect &clip);

	// ---- display building ----
	void resetRenderLists();
	void registerFrame(byte *obMouse, byte *obGraph, byte *obMega);
	void registerFrame(byte *obMouse, byte *obGraph, byte *obMega, BuildUnit *buildUnit);
	void drawCycleFrames();
	void setScrollTarget(int16 x, int16 y);
	void setScrolling();
	void displayMsg(byte *text, int time);
	void processLayer(byte *file, uint32 layerNumber);
	void processImage(BuildUnit *buildUnit);
	void setScrollFraction(uint8 f) { _scrollFraction = f; }
	int16 getScrollX() const { return _scrollX; }
	int16 getScrollY() const { return _scrollY; }

	// ---- sprites ----
	int32 drawSprite(SpriteInfo *s);
	int32 openLightMask(SpriteInfo *s);
	int32 closeLightMask();
	int32 createSurface(SpriteInfo *s, byte **surface);
	void drawSurface(SpriteInfo *s, byte *surface, Common::Rect *clipRect = nullptr);
	void deleteSurface(byte *surface);

	void rollCredits();
	// The text of "credits.clu" (malloc'ed); false when it cannot be read. The older build
	// reads it line by line, each line at most 79 characters.
	static bool readCreditsText(const char *name, byte *&data, uint32 &size);
	// Lays the credits text out into items (appended, owned by the caller, freed with
	// freeCreditsLine); returns the top after the last line.
	static int32 layoutCredits(const byte *text, uint32 size, int32 logoHeight, Common::Array<CreditsLine *> &lines);
	static void freeCreditsLine(CreditsLine *line);
	// "credits.bmp": the palette (components x 4) and the logo (malloc'ed, null when the
	// file holds none); false when the file is too short for its palette.
	static bool readCreditsLogo(const byte *bmp, uint32 size, byte *palette, byte *&logo, uint16 &width, uint16 &height);
	// When scroll step s of steps is due, duration milliseconds spread over them from start.
	static uint32 creditsStepTime(uint32 start, uint64 duration, int32 s, int32 steps);
	// The logo mark that stands for the logo in the credits text.
	enum { kCreditsLogoMark = 64 };

	// For the tests and the debugger.
	uint32 listCount(int list) const;
	const BuildUnit *sortList() const { return _sortList; }
	const uint16 *sortOrder() const { return _sortOrder; }
	const LayerTile *const *layerTiles(int slot) const { return _layerTiles[slot]; }
	uint16 xBlocks(int slot) const { return _xBlocks[slot]; }
	uint16 yBlocks(int slot) const { return _yBlocks[slot]; }
	uint16 layerCount() const { return _layer; }
	const byte *lightMask() const { return _lightMask; }
	const byte *dirtyGrid() const { return _dirtyGrid; }
	int32 getFps() const { return _fps; }
	uint32 framesThisCycle() const { return _framesThisCycle; }
	const char *largestLayerInfo() const { return _largestLayerInfo; }
	const char *largestSpriteInfo() const { return _largestSpriteInfo; }
	const FrameCache &frameCache() const { return _frameCache; }
	uint32 _curBgp0, _curBgp1, _curBack, _curSort, _curFore, _curFgp0, _curFgp1;

private:
	void fadeServer();
	int32 startFade(uint8 state, float time);
	// Shading and blending results depend only on the palette and the match table; they
	// are kept until either changes.
	void colourMixesChanged();
	const byte *shadeTable(int m);
	// Sprite colour p of weight n (of 8) over background q; an entry of the cache holds its
	// weight in bits 8-11 and is valid with bit 12.
	byte blendColour(byte p, byte q, int n) {
		const uint32 e = _blendCache[p << 8 | q] ^ (uint32)(0x10 | n) << 8;
		return e < 0x100 ? (byte)e : mixColours(p, q, n);
	}
	byte mixColours(byte p, byte q, int n);
	// Blends the shown pixels of from[x0, x1) over to[x0, x1) at weight n.
	void blendSpan(byte *to, const byte *from, int x0, int x1, int n) {
		for (int x = x0; x < x1; x++)
			if (from[x])
				to[x] = blendColour(from[x], to[x], n);
	}
	// The scroll position of a frame between cycles, by the share of the cycle gone.
	void interpolateScroll();
	void drawUnits(BuildUnit *list, uint32 count);
	void sortTheSortList();
	// The bytes of the open location resource from p on.
	uint32 locationBytesAfter(const byte *p) const;
	// Whether a cell's pixels differ from what the platform shows (or are not known there);
	// the copy kept of them is brought up to date.
	bool cellChanged(int row, int column);
	void copyChangedCells();

	Sword2Engine *_vm;
	LocationState _screenInfo;
	uint32 _renderCaps;
	int8 _renderDetail;
	byte *_buffer;
	byte *_lightMask;
	int16 _screenWide, _screenDeep;
	bool _fullRedrawPending;
	int16 _scrollX, _scrollY;
	int16 _scrollXTarget, _scrollYTarget;
	int16 _scrollXOld, _scrollYOld;
	int16 _parallaxScrollX, _parallaxScrollY;
	int16 _locationWide, _locationDeep;
	byte *_dirtyGrid;
	uint16 _gridWide, _gridDeep;
	// Cells that something other than the location's own layers was drawn into since the game
	// area was last composed whole or in part: a frame at the same scroll position puts the
	// layers under them back only there (see drawCycleFrames). A second grid after it holds
	// the cells being put back.
	byte *_drawnGrid;
	// What the platform shows, as last sent; a cell's pixels there are known once sent whole.
	byte *_shown;
	byte *_shownKnown;
	bool _composeValid, _drawingLayer;
	int32 _composedAt[5]; // scroll position, location size and background of the composition
	byte _palette[256 * 4];
	byte _paletteMatch[64 * 64 * 64];
	uint8 _fadeState;
	int32 _fadeStartTime;
	int32 _fadeTotalTime;
	int32 _fps;
	int32 _fpsTimeout;
	int32 _frameCount;
	int32 _cycleStartTime;
	int32 _frameStartTime;
	int32 _cycleEndTime;
	int32 _averageFrameTime;
	uint32 _framesThisCycle;
	bool _frameTooSlow;
	// The last four frame times and the time of the last fade step.
	int32 _frameTimes[4];
	uint32 _frameTimeIndex;
	uint32 _lastFadeStep;
	uint16 _sortOrder[kMaxSortUnits];
	BuildUnit _bgp0List[kMaxParallaxUnits];
	BuildUnit _bgp1List[kMaxParallaxUnits];
	BuildUnit _backList[kMaxSortUnits];
	BuildUnit _sortList[kMaxSortUnits];
	BuildUnit _foreList[kMaxSortUnits];
	BuildUnit _fgp0List[kMaxParallaxUnits];
	BuildUnit _fgp1List[kMaxParallaxUnits];
	uint8 _scrollFraction;
	uint32 _lastPaletteRes;
	uint32 _largestLayerArea;
	uint32 _largestSpriteArea;
	char _largestLayerInfo[128];
	char _largestSpriteInfo[128];
	// 16 bits each: a layer wider than 255 tiles must not wrap against its buffers.
	uint16 _xBlocks[kMaxLayers];
	uint16 _yBlocks[kMaxLayers];
	LayerTile **_layerTiles[kMaxLayers];
	uint16 _layer;
	byte _shadeTable[33][256];
	bool _shadeValid[33];
	// Counts the changes of the palette or the match table, for the kept smooth scalings.
	uint32 _mixesVersion;
	uint16 _blendCache[256 * 256];
	FrameCache _frameCache;
	// The location resource while initBackground reads it.
	const byte *_locationRes;
	uint32 _locationSize;
};

} // End of namespace Sword2

#endif
