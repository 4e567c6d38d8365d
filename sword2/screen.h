// Broken Sword 2: the 640 x 480 screen: its back buffer, palette and fades, the dirty grid,
// frame timing, background layers, the display building and the sprites drawn into it.
#ifndef SWORD2_SCREEN_H
#define SWORD2_SCREEN_H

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

// Fade states.
enum {
	kFadeNone = 0,
	kFadeUp = 1,
	kFadeDown = 2,
	kFadeBlack = 3
};

// Result codes of the display side.
enum {
	kErrFadeIncomplete = 0x70000
};

// The screen's bands: the top menu bar, the game area, the bottom menu bar.
enum {
	kMenuDeep = 40,
	kGameAreaDeep = 400,
	kScreenWide = 640,
	kScreenDeep = 480
};

class Screen {
public:
	Screen(Sword2Engine *vm, int16 width, int16 height);
	~Screen();

	int8 getRenderDetail() const { return _renderDetail; }
	void setRenderDetail(int8 level);

	LocationState *getScreenInfo() { return &_screenInfo; }

	// Palette and fades. fadeNow 1 shows the colours at once, 0 leaves them for a fade.
	void setPalette(int16 startEntry, int16 noEntries, byte *colourTable, uint8 fadeNow);
	void setFullPalette(int32 palRes);
	void dimPalette();
	int32 fadeUp(float time);
	int32 fadeDown(float time);
	uint8 getFadeStatus() const { return _fadeState; }
	void waitForFade();

	// The display.
	void updateDisplay(bool redrawScene = true);
	void clearGameArea();
	void requestFullRedraw() { _fullRedrawPending = true; }
	void beginGameCycle();

	// Locations, frames and scrolling.
	void initBackground(int32 res, int32 newPalette);
	void resetRenderLists();
	void registerFrame(byte *obMouse, byte *obGraph, byte *obMega);
	void drawCycleFrames();
	void setScrolling();
	int16 getScrollX() const { return _scrollX; }
	void setScrollFraction(uint8 f) { _scrollFraction = f; }
	int32 closeLightMask();

	// A message on a black screen: for time seconds, or until a click or key for 0.
	void displayMsg(byte *text, int time);

	void rollCredits();

private:
	Sword2Engine *_vm;
	LocationState _screenInfo;
	int8 _renderDetail;
	bool _fullRedrawPending;
	int16 _scrollX;
	uint8 _fadeState;
	uint8 _scrollFraction;
};

} // End of namespace Sword2

#endif
