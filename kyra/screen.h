// The Kyrandia drawing surfaces: sixteen pages, palettes, fades, region copies, shapes,
// the frame decoders and the fonts.
#ifndef KYRA_SCREEN_H
#define KYRA_SCREEN_H

#include "common/types.h"
#include "common/util.h"

#include <vector>

class OSystem;

namespace Kyra {

class KyraEngine;

// A screen dimension: a text and drawing window. sx and w in 8-pixel columns.
struct ScreenDim {
	uint16 sx;
	uint16 sy;
	uint16 w;
	uint16 h;
	uint16 unk8;
	uint16 unkA;
	uint16 unkC;
	uint16 unkE;
};

// One font slot: the whole FNT file and the offsets read from its header.
struct FontRecord {
	uint8 *fontData; // owned by the screen
	uint32 fontSize; // bytes of fontData
	const uint8 *widths;
	uint16 descOffset;
	uint16 glyphOffsetsOffset;
	uint16 widthsOffset;
	uint16 heightsOffset;
};

class Screen {
public:
	enum {
		SCREEN_W = 320,
		SCREEN_H = 200,
		SCREEN_PAGE_SIZE = 320 * 200 + 1024,
		SCREEN_PAGE_NUM = 16
	};

	enum FontId {
		FID_6_FNT = 0,
		FID_8_FNT,
		FID_NUM
	};

	enum DrawShapeFlags {
		DSF_X_FLIPPED = 0x01,
		DSF_Y_FLIPPED = 0x02,
		DSF_SCALE = 0x04,
		DSF_WND_COORDS = 0x10,
		DSF_CENTER = 0x20
	};

	// vm may be null (tests, tools): then shapes are read without the CD edition's two
	// leading bytes and the dissolve draws from a random source of the screen's own.
	Screen(KyraEngine *vm, OSystem *system);
	~Screen();

	// ---- pages ----
	// A page to write now: the page counts as written. Writes through a pointer kept for
	// later are not counted (nor shown by the next update); take the pointer again for them.
	uint8 *getPagePtr(int pageNum);
	const uint8 *pageForReading(int pageNum) const { return pageOk(pageNum) ? _pages[pageNum] : nullptr; }
	// Writes to the page buffer at buffer (one of the pages' own), counted by everything that
	// may write one, so that a reader can tell a page it looked at is unchanged; a buffer that
	// is no page's never reads the same twice, and no buffer always reads 0.
	uint64 pageWrites(const uint8 *buffer) const;
	void notePageWrite(int pageNum) { notePageRect(pageNum, 0, 0, SCREEN_W, SCREEN_H); }
	// The same for a write inside a rectangle only (right and bottom not included): the
	// rectangle of the screen's page that holds all of them is what the next update hands
	// to the platform.
	void notePageRect(int pageNum, int left, int top, int right, int bottom) {
		if (!pageOk(pageNum))
			return;
		_pageWrites[pageNum >> 1]++;
		if (pageNum >> 1 == 0) {
			_changedLeft = MIN(_changedLeft, MAX(left, 0));
			_changedTop = MIN(_changedTop, MAX(top, 0));
			_changedRight = MAX(_changedRight, MIN(right, (int)SCREEN_W));
			_changedBottom = MAX(_changedBottom, MIN(bottom, (int)SCREEN_H));
		}
	}
	void notePageWrite(const uint8 *buffer);
	void clearPage(int pageNum);
	int setCurPage(int pageNum);
	void clearCurPage();
	// Off the page reads 0 and writes nothing.
	uint8 getPagePixel(int pageNum, int x, int y);
	void setPagePixel(int pageNum, int x, int y, uint8 color);
	// Hands the platform the rectangle of page 0 written since the last update (the rest is
	// what it shows) and shows it.
	void updateScreen();

	// ---- palettes (768 bytes of 6-bit components) ----
	void setScreenPalette(const uint8 *palData);
	// delay in ticks of 1/60 s for the whole fade's step size.
	void fadePalette(const uint8 *palData, int delay);
	void fadeFromBlack();
	void fadeToBlack();
	uint8 *getPalette(int num);

	// ---- regions; every rectangle is cut to the pages ----
	void copyRegion(int x1, int y1, int x2, int y2, int w, int h, int srcPage, int dstPage, int flags = 0);
	void copyRegionToBuffer(int pageNum, int x, int y, int w, int h, uint8 *dest);
	void copyBlockToPage(int pageNum, int x, int y, int w, int h, const uint8 *src);
	void copyToPage0(int y, int h, uint8 page, uint8 *seenBuffer);
	void copyCurPageBlock(int x, int y, int w, int h, uint8 *dst);
	void copyScreenFromRect(int x, int y, int w, int h, const uint8 *ptr);
	void copyScreenToRect(int x, int y, int w, int h, uint8 *ptr);
	static int getRectSize(int w, int h);

	// Both corners included.
	void fillRect(int x1, int y1, int x2, int y2, uint8 color, int pageNum = -1);
	void shuffleScreen(int sx, int sy, int w, int h, int srcPage, int dstPage, int ticks, bool transparent);

	// ---- shape support ----
	void setShapePages(int page1, int page2);
	int getShapeFlag1(int x, int y);
	int getShapeFlag2(int x, int y);
	void setAnimBlockPtr(int size);
	void setScreenDim(int dim);
	const ScreenDim *getScreenDim(int dim);

	// ---- mouse ----
	void hideMouse();
	void showMouse();
	void setMouseCursor(int x, int y, const uint8 *shape);

	// ---- shapes and decoders ----
	// Extra arguments follow flags as the flag bits ask (see screen_shape.cpp).
	void drawShape(uint8 pageNum, const uint8 *shapeData, int x, int y, int sd, int flags, ...);
	// The same with the extra arguments in one record; each is used only when its flag is set.
	struct ShapeArguments {
		const uint8 *remapTable = nullptr;  // 0x8000
		const uint8 *lookupTable = nullptr; // 0x100, applied lookupCount times
		int lookupCount = 0;
		const uint8 *blendIndex = nullptr; // 0x1000
		const uint8 *blendTable = nullptr;
		int increment = 256; // 0x4000: the dissolve's
		int layer = 0;       // 0x800
		int scaleX = 256;    // 0x4
		int scaleY = 256;
	};
	void drawShapeWith(uint8 pageNum, const uint8 *shapeData, int x, int y, int sd, int flags,
	                   const ShapeArguments &args);
	// The CD edition's two leading bytes skipped; null stays null.
	const uint8 *shapeHeader(const uint8 *shapeData) const;
	// Run-length: writes exactly size bytes unless the source ends first.
	static void decodeFrame3(const uint8 *src, uint32 srcSize, uint8 *dst, uint32 size);
	// LCW: at most dstSize bytes; returns the bytes written.
	// consumed, when given, gets the number of source bytes read.
	static uint32 decodeFrame4(const uint8 *src, uint32 srcSize, uint8 *dst, uint32 dstSize, uint32 *consumed = nullptr);
	// XOR delta onto a contiguous buffer of dstSize bytes.
	static void decodeFrameDelta(uint8 *dst, uint32 dstSize, const uint8 *src, uint32 srcSize);
	// XOR delta onto a pitch-wide rectangle of a 320-wide page; dstSize bytes follow dst.
	static void decodeFrameDeltaPage(uint8 *dst, uint32 dstSize, const uint8 *src, uint32 srcSize, int pitch);
	// A malloc'd shape of the w x h block at (x, y) of the current page.
	uint8 *encodeShape(int x, int y, int w, int h, int flags);
	// dst must hold size + size / 63 + 8 bytes.
	static uint16 encodeShapeAndCalculateSize(const uint8 *src, uint8 *dst, int size);
	int setNewShapeHeight(uint8 *shape, int height);
	// Restores the saved height.
	int setNewShapeHeight(uint8 *shape);

	// ---- fonts ----
	// Takes the malloc'd file data (size bytes); fatal "Invalid font data" for a file
	// that is not a font.
	void loadFont(FontId fontId, uint8 *fontData, uint32 size);
	FontId setFont(FontId fontId);
	int getFontHeight() const;
	int getCharWidth(uint8 c) const;
	int getTextWidth(const char *str) const;
	void setTextColorMap(const uint8 *cmap);
	void setTextColor(const uint8 *cmap, int a, int b);
	void printText(const char *str, int x, int y, uint8 col1, uint8 col2);
	void drawChar(uint8 c, int x, int y);

	int _extraCharSpacing;
	int _extraLineSpacing;
	int _currentPage; // page of text, clearCurPage and copyCurPageBlock
	uint8 *_workPalette; // filled by the loaders, the target of fadeFromBlack
	uint8 *_shapePages[2];
	FontId _currentFontId;
	uint8 _textColorMap[16];

	static const ScreenDim _screenDimTable[];
	static const int _screenDimTableCount;

private:
	Screen(const Screen &);
	Screen &operator=(const Screen &);

	bool pageOk(int pageNum) const { return pageNum >= 0 && pageNum < SCREEN_PAGE_NUM; }
	uint32 randomNumber(uint max);
	// The rectangle cut to the page; false when nothing is left. The caller's block
	// offset moves with the cut.
	static bool clipToPage(int &x, int &y, int &w, int &h, int &skipX, int &skipY);

	uint8 *_pages[SCREEN_PAGE_NUM]; // pages 2k and 2k+1 share a buffer
	uint64 _pageWrites[SCREEN_PAGE_NUM / 2] = {};
	// The rectangle of page 0 (and 1, its buffer) written since the last update; the whole
	// page at first, as the platform's screen starts black.
	int _changedLeft = 0, _changedTop = 0, _changedRight = SCREEN_W, _changedBottom = SCREEN_H;
	mutable uint64 _otherBufferReads = 0;
	uint8 *_palettes[4];
	const ScreenDim *_currentDim;
	FontRecord _fontRecords[FID_NUM];
	// The shapes drawn last, decoded: the same shape is drawn at every pass of the main
	// loop, and its bytes compare faster than they decode. A shape's bytes may change
	// under the same address (the shapes cut from pages), so the bytes the decoding read
	// are the key: the header, the colour table and the data up to where it stopped.
	struct DecodedShape {
		std::vector<uint8> header, table, data;
		int headerSize = 0;
		std::vector<uint8> pixels;
		int shortAt = -1; // where the run-length data ended short of the pixels, or -1
	};
	// Enough for a walk's eight frames with the faces and items of a room.
	enum { kDecodedShapes = 16 };
	DecodedShape _decodedShapes[kDecodedShapes];
	int _nextDecodedShape = 0;
	const uint8 *decodeShapePixels(const uint8 *shapeData, const uint8 *header, int headerSize, int dataSize,
	                               int rlSize, bool packed, const uint8 *colorTable, int bufSize);
	uint8 *_animBlockPtr;
	int _animBlockSize;

	// Dissolve state of the shape drawer, kept between draws.
	int _drawShapeVar1;
	int _drawShapeVar3;
	int _drawShapeVar4;
	int _drawShapeVar5;

	OSystem *_system;
	KyraEngine *_vm;
	Common::RandomSource _ownRnd;
};

} // End of namespace Kyra

#endif
