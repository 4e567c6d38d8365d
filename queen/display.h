// The Queen screen: frame, panel and room buffers, dirty blocks, texts, cursor, palettes.
#ifndef QUEEN_DISPLAY_H
#define QUEEN_DISPLAY_H

#include "common/str.h"
#include "common/util.h"
#include "queen/defs.h"

class OSystem;

namespace Queen {

class QueenEngine;

class Display {
public:
	Display(QueenEngine *vm, OSystem *system);
	~Display();

	// ---- pictures ----
	// "panel.pcx" into the panel buffer (lines 10..49) and its 112 colours.
	void loadPanel();
	// "<name>.PCX" into the backdrop, its colours into the room palette.
	void loadRoom(const char *name, uint16 room);
	// PCX run-length decoding of one 8-bit plane of w x h pixels from src (srcSize bytes)
	// into dst (dstSize bytes, rows dstPitch apart); never reads or writes past either.
	static void decodePcx(uint8 *dst, uint32 dstSize, uint16 dstPitch, const uint8 *src, uint32 srcSize, uint16 w,
	                      uint16 h);

	// ---- drawing primitives ----
	void blit(uint8 *dstBuf, uint16 dstPitch, uint16 x, uint16 y, const uint8 *srcBuf, uint16 srcPitch, uint16 w,
	          uint16 h, bool xflip, bool masked);
	void fill(uint8 *dstBuf, uint16 dstPitch, uint16 x, uint16 y, uint16 w, uint16 h, uint8 color);
	// Masked into the frame; with xflip x is the right edge.
	void drawBobSprite(const uint8 *data, uint16 x, uint16 y, uint16 w, uint16 h, uint16 pitch, bool xflip);
	// Masked into the room picture, clipped to it.
	void pasteToBackdrop(const uint8 *data, int16 x, int16 y, uint16 w, uint16 h);
	// data null: the rectangle is filled with colour 226.
	void drawPanelItem(const uint8 *data, uint16 x, uint16 y, uint16 w, uint16 h);
	// The outline of a box (edges inclusive), clipped to the frame.
	void drawBox(int16 x1, int16 y1, int16 x2, int16 y2, uint8 col);
	void markDirty(uint16 x, uint16 y, uint16 w, uint16 h);

	// ---- frame ----
	void composeFrame();
	// Sends the frame (whole or the dirty blocks), after the texts, lighting and colours.
	void update(bool dynalum = false, int16 dynaX = 0, int16 dynaY = 0);
	void screenMode(int comPanel, bool inCutaway);
	void horizontalScrollUpdate(int16 xCamera);
	void setHorizontalScroll(uint16 scroll);
	uint16 horizontalScroll() const { return _horizontalScroll; }
	void fullscreen(bool fs) { _fullscreen = fs; _fullRedraw = 2; }
	bool fullscreen() const { return _fullscreen; }
	void forceFullRefresh() { _fullRedraw = 2; }
	void setFullRedraw(uint8 count) { _fullRedraw = count; }
	uint8 fullRedraw() const { return _fullRedraw; }
	void shake(bool reset);
	void setCursor(const uint8 *data, uint16 w, uint16 h);
	void showCursor(bool show);
	uint16 bdWidth() const { return _bdWidth; }
	uint16 bdHeight() const { return _bdHeight; }

	// ---- text ----
	void setText(uint16 x, uint16 y, const char *text, bool outlined = true);
	void setTextCentered(uint16 y, const char *text, bool outlined = true);
	void clearTexts(uint16 y1, uint16 y2);
	// The text on a line ("" when none).
	const char *lineText(uint16 y) const;
	uint16 lineX(uint16 y) const;
	int textCurrentColor() const { return _curTextColour; }
	void textCurrentColor(uint8 color) { _curTextColour = color; }
	uint16 textWidth(const char *text) const;
	uint16 textWidth(const char *text, uint16 len) const;
	int16 textCenterX(const char *text) const;
	uint8 charWidth(uint8 c) const { return _charWidth[c]; }
	void drawTexts();
	void drawText(uint16 x, uint16 y, uint8 color, const char *text, bool outlined = true);
	// One glyph (eight font rows) at (x, y), outlined or not.
	void drawGlyph(uint16 x, uint16 y, uint8 color, const uint8 *chr, bool outlined);

	void screenSaver();

	// ---- palettes ----
	void palSet(const uint8 *pal, int start, int end, bool updateScreen = false);
	void palSetJoeCostumeD();
	void palSetJoeNormal();
	void palSetPanel();
	void palFadeIn(uint16 roomNum, bool dynalum = false, int16 dynaX = 0, int16 dynaY = 0);
	void palFadeOut(uint16 roomNum);
	void palGreyPanel();
	void palScroll(int start, int end);
	void palCustomColors(uint16 roomNum);
	void palCustomScroll(uint16 roomNum);
	void palCustomLightsOff(uint16 roomNum);
	void palCustomLightsOn(uint16 roomNum);
	void palSetAllDirty() { _pal.dirtyMin = 0; _pal.dirtyMax = 255; }
	void palFlash();
	void dynalumInit(const char *roomName, uint16 roomNum);
	void dynalumUpdate(int16 x, int16 y);
	bool roomHasNoFades(uint16 room) const;
	static int roomColourCount(uint16 room);

	// ---- buffers, for the bobs, the journal and tests ----
	// Whoever may write a buffer directly gets the whole frame composed again.
	uint8 *screen() { _composeAll = true; return _screenBuf; }
	uint8 *panel() { _composeAll = true; return _panelBuf; }
	uint8 *backdrop() { _composeAll = true; return _backdropBuf; }
	const uint8 *screen() const { return _screenBuf; }
	const uint8 *panel() const { return _panelBuf; }
	const uint8 *backdrop() const { return _backdropBuf; }
	const uint8 *dirtyGrid() const { return _dirtyBlocks; }
	const uint8 *roomPal() const { return _pal.room; }
	const uint8 *screenPal() const { return _pal.screen; }
	int palDirtyMin() const { return _pal.dirtyMin; }
	int palDirtyMax() const { return _pal.dirtyMax; }
	bool palScrollable() const { return _pal.scrollable; }

	enum {
		SCREEN_W = 320,
		SCREEN_H = 200,
		PANEL_W = 320,
		PANEL_H = 50,
		BACKDROP_W = 640,
		BACKDROP_H = 200,
		DIRTY_GRID_W = 40,
		DIRTY_GRID_H = 25,
		TEXT_COLOR_OUTLINE = 16
	};

private:
	Display(const Display &);
	Display &operator=(const Display &);

	struct TextSlot {
		uint16 x;
		uint8 color;
		Common::String text;
		bool outlined;

		TextSlot() : x(0), color(0), outlined(false) {}
	};

	void initFont();
	// Runs one screen-saver effect until input resets the idle time.
	// The frame's blocks that were drawn over since it was composed.
	void drawnOver(int x, int y, int w, int h);
	// Copies the room picture's window (and the panel) into the frame's rows y..y+h-1,
	// columns x..x+w-1.
	void composeRect(int x, int y, int w, int h);

	void screenSaverJitter();
	void screenSaverSmear();
	void screenSaverBlur();
	bool screenSaverIdle() const;

	uint8 *_screenBuf;
	uint8 *_panelBuf;
	uint8 *_backdropBuf;
	uint16 _bdWidth, _bdHeight;
	uint16 _horizontalScroll;
	bool _fullscreen;
	uint8 _fullRedraw;
	uint8 *_dirtyBlocks;
	uint16 _dirtyBlocksWidth, _dirtyBlocksHeight;
	// The composition copies only the 8x8 blocks drawn over since the last one, unless the
	// pictures, the scroll or the panel's place changed since.
	bool _composeAll;
	uint16 _composedScroll;
	bool _composedFullscreen;
	uint8 _drawnOver[DIRTY_GRID_W * DIRTY_GRID_H];

	struct {
		uint8 *room;   // 256 x 3
		uint8 *screen; // 256 x 3
		uint8 *panel;  // 112 x 3
		int dirtyMin, dirtyMax;
		bool scrollable;
	} _pal;

	struct {
		bool valid;
		uint8 *mskBuf;
		uint32 mskSize;
		int8 *lumBuf;
		uint32 lumSize;
		uint8 prevColMask;
	} _dynalum;

	TextSlot _texts[GAME_SCREEN_HEIGHT];
	uint8 _curTextColour;
	const uint8 *_font;
	uint8 _fontHebrew[256 * 8];
	uint8 _charWidth[256];

	// Kept across calls for the whole run.
	uint16 _palScrollCounter;
	uint16 _glowALevel;
	int16 _glowAStep;
	uint16 _glowBLevel;
	int16 _glowBStep;
	int _screenSaverEffect;

	Common::RandomSource _rnd;
	OSystem *_system;
	QueenEngine *_vm;

public:
	static const uint8 _fontRegular[];
	static const uint8 _hebrewLetters[];
	static const int kFirstHebrewLetter = 128;
	static const int kHebrewLetterCount = 27;
	static const uint8 _palJoeNormal[];
	static const uint8 _palJoeCostumeD[];
};

} // End of namespace Queen

#endif
