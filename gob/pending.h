// Video surfaces, the drawing layer, collision areas, sound, CD audio, scenery, mult
// animation and goblin operations that the game loop and the interpreter reach. Each
// stands in with the least it must do (surfaces exist and are counted, commands read
// their operands) until its own unit replaces it.
#ifndef GOB_PENDING_H
#define GOB_PENDING_H

#include "common/rect.h"
#include "common/types.h"

namespace Gob {

struct FontDesc;

struct SurfaceDesc {
	int16 width;
	int16 height;
	byte reserved1;
	byte reserved2;
	int16 vidMode;
	byte *vidPtr;
	int16 reserved3;
};

struct PalDesc {
	byte *vgaPal;  // 256 x 3 six-bit components
	int16 *extra1;
	int16 *extra2;
};

enum {
	kSpriteSlots = 50,
	kFrontSurface = 20,
	kBackSurface = 21,
	kCursorSurface = 23,
	kCursorCount = 40,
	kCaptureSlots = 20
};

// ---- video ----
extern SurfaceDesc *vid_primarySurface;
extern int16 vid_allocatedSprites;
extern byte vid_setAllPalette;
extern byte vid_doRangeClamp;
void vid_initDriver(int16 mode);
void vid_freeDriver();
void vid_initPrimary(int16 mode);
SurfaceDesc *vid_initSurfDesc(int16 vidMode, int16 width, int16 height, int16 flags);
void vid_freeSurfDesc(SurfaceDesc *surfDesc);
void vid_fillRect(SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, int16 color);
void vid_setPalElem(int16 index, char red, char green, char blue, int16 unused, int16 vidMode);
void vid_setFullPalette(PalDesc *palDesc);

// ---- drawing layer ----
extern SurfaceDesc *draw_spritesArray[kSpriteSlots];
extern SurfaceDesc *draw_frontSurface;
extern SurfaceDesc *draw_backSurface;
extern SurfaceDesc *draw_cursorSprites;
extern SurfaceDesc *draw_cursorBack;
extern PalDesc *draw_paletteDesc;
extern byte draw_vgaPalette[768];
extern byte draw_vgaSmallPalette[48];
extern int16 draw_paletteExtra1[18];
extern int16 draw_paletteExtra2[16];
extern int8 draw_fontToSprite[4][4];
extern FontDesc *draw_fonts[4];
extern int16 draw_cursorX, draw_cursorY;
extern int16 draw_cursorWidth, draw_cursorHeight;
extern int16 draw_cursorIndex;
extern int16 draw_transparentCursor;
extern int16 draw_cursorAnimLow[kCursorCount];
extern int16 draw_cursorAnimHigh[kCursorCount];
extern int16 draw_cursorAnimDelays[kCursorCount];
extern int16 draw_invalidatedCount;
extern byte draw_noInvalidated;
extern byte draw_applyPal;
extern byte draw_paletteCleared;
extern int16 draw_renderFlags;
extern int16 draw_backDeltaX, draw_backDeltaY;
void draw_animateCursor(int16 cursor);
void draw_blitCursor();
void draw_blitInvalidated();
void draw_printText();   // command 0x20: reads the item number
void inter_palLoad();    // command 0xF3: reads its bytes

// ---- script drawing commands ----
void inter_loadCursorFrame();   // 0x30
void inter_loadSpriteToPos();   // 0xA0
void inter_loadSpriteContent(); // 0xD1
void inter_copySprite();        // 0xD2
void inter_fillRect();          // 0xD3
void inter_drawLine();          // 0xD4
void inter_invalidate();        // 0xD6
void inter_setBackDeltas();     // 0xD7
void inter_putPixel();          // 0xE4
void inter_createSprite();      // 0xE6
void inter_freeSprite();        // 0xE7
void inter_printText();         // 0xF1
void inter_animPalInit();       // 0xF7
void inter_drawOperations();    // 0xFE
void inter_animPalette();
extern int16 inter_palAnimDir;

// ---- collision areas and captures ----
extern int16 game_mouseButtons;
extern int16 inter_mouseX, inter_mouseY;
void game_clearCollisions();
void game_collisionsBlock();
int16 game_checkKeys(int16 *pMousex, int16 *pMouseY, int16 *pButtons, char handleMouse);
int16 game_checkCollisions(char handleMouse, int16 deltaTime, int16 *pResId, int16 *pResIndex);
void game_capturePush(int16 left, int16 top, int16 width, int16 height);
void game_capturePop(char doDraw);

// ---- sound ----
extern int32 snd_soundEndTime;
void snd_speakerOn(int16 frequency, int32 length);
void snd_speakerOff();
void snd_stopSound(int16 arg);
void inter_playSound();       // 0xD8
void inter_stopSound();       // 0xD9
void inter_playComposition(); // 0xDD

// ---- CD audio ----
void cd_testCD(int trySubst, const char *label);
void cd_readLIC(const char *fname);
void cd_freeLICbuffer();
void cd_stopPlaying();
void cd_playMultMusic();

// ---- multi-object animation and goblins ----
void mult_initAll();
void mult_zeroMultData();
void mult_checkFreeMult();
void mult_freeAll();
void mult_playMult(int16 startFrame, int16 endFrame, char checkEscape, char handleMouse);
extern int16 mult_checkKeysFrame;
void gob_interFunc(); // 0xE5: reads the command and its parameters

// Frees what the stand-ins hold and returns them to their start values.
void pending_reset();

} // End of namespace Gob

#endif
