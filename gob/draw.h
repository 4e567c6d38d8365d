// The drawing layer: surface slots, one dispatcher for every drawing operation, dirty
// rectangles copied once a frame, the animated cursor, palette loading and text items.
#ifndef GOB_DRAW_H
#define GOB_DRAW_H

#include "common/types.h"
#include "gob/video.h"

namespace Gob {

struct FontDesc;

enum {
	kSpriteSlots = 50,
	kFrontSurface = 20,
	kBackSurface = 21,
	kAnimSurface = 22,
	kCursorSurface = 23,
	kCaptureSurface = 30, // captures use 30 and up
	kCursorCount = 40,
	kFontSlots = 4,
	kMaxInvalidated = 30
};

// Drawing operations of draw_spriteOperation.
enum {
	DRAW_BLITSURF = 0,
	DRAW_PUTPIXEL = 1,
	DRAW_FILLRECT = 2,
	DRAW_DRAWLINE = 3,
	DRAW_INVALIDATE = 4,
	DRAW_LOADSPRITE = 5,
	DRAW_PRINTTEXT = 6,
	DRAW_DRAWBAR = 7,
	DRAW_CLEARRECT = 8,
	DRAW_FILLRECTABS = 9,
	DRAW_DRAWLETTER = 10
};

extern SurfaceDesc *draw_spritesArray[kSpriteSlots];
extern SurfaceDesc *draw_frontSurface;
extern SurfaceDesc *draw_backSurface;
extern SurfaceDesc *draw_cursorSprites;
extern SurfaceDesc *draw_cursorBack;

extern int16 draw_destSurface, draw_sourceSurface;
extern int16 draw_spriteLeft, draw_spriteTop, draw_spriteRight, draw_spriteBottom;
extern int16 draw_destSpriteX, draw_destSpriteY;
extern int16 draw_frontColor, draw_backColor;
extern int16 draw_fontIndex;
extern char draw_letterToPrint;
extern const char *draw_textToPrint;
extern int16 draw_transparency;
extern int16 draw_renderFlags;
extern int16 draw_backDeltaX, draw_backDeltaY;
extern int8 draw_fontToSprite[kFontSlots][4];
extern FontDesc *draw_fonts[kFontSlots];

extern int16 draw_invalidatedCount;
extern int16 draw_invalidatedTops[kMaxInvalidated], draw_invalidatedLefts[kMaxInvalidated];
extern int16 draw_invalidatedRights[kMaxInvalidated], draw_invalidatedBottoms[kMaxInvalidated];
extern byte draw_noInvalidated;

extern byte draw_vgaPalette[768];
extern byte draw_vgaSmallPalette[48];
extern int16 draw_paletteExtra1[18];
extern int16 draw_paletteExtra2[16];
extern PalDesc *draw_paletteDesc;
extern byte draw_applyPal;
extern byte draw_paletteCleared;

extern int16 draw_cursorX, draw_cursorY;
extern int16 draw_cursorWidth, draw_cursorHeight;
extern int16 draw_cursorIndex;
extern int16 draw_transparentCursor;
extern int8 draw_cursorAnimLow[kCursorCount];
extern int8 draw_cursorAnimHigh[kCursorCount];
extern int8 draw_cursorAnimDelays[kCursorCount];
extern int16 draw_cursorAnimFrame;
extern uint32 draw_cursorAnimTime;
extern int16 draw_cursorXDeltaVar, draw_cursorYDeltaVar;

// Frees what the layer holds and returns it to its start values.
void draw_reset();

// The surface of a slot (100 and up less 80), null (with a warning) outside the table or
// for an empty slot.
SurfaceDesc *draw_surface(int16 slot, const char *caller);

void draw_invalidateRect(int16 left, int16 top, int16 right, int16 bottom);
void draw_blitInvalidated();
void draw_setPalette();
void draw_clearPalette();
void draw_blitCursor();
void draw_spriteOperation(int16 operation);
void draw_animateCursor(int16 cursor);
void inter_palLoad();  // command 0xF3
void draw_printText(); // commands 0x20-0x2F

} // End of namespace Gob

#endif
