// Stand-ins for the video, drawing, collision, sound, CD, scenery, mult and goblin
// operations that the game loop and the interpreter reach: surfaces exist and are
// counted, commands read their operands and do nothing more.
#include "gob/pending.h"

#include "common/debug.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/util.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

SurfaceDesc *vid_primarySurface;
int16 vid_allocatedSprites;
byte vid_setAllPalette;
byte vid_doRangeClamp = 1;

SurfaceDesc *draw_spritesArray[kSpriteSlots];
SurfaceDesc *draw_frontSurface;
SurfaceDesc *draw_backSurface;
SurfaceDesc *draw_cursorSprites;
SurfaceDesc *draw_cursorBack;
PalDesc *draw_paletteDesc;
byte draw_vgaPalette[768];
byte draw_vgaSmallPalette[48];
int16 draw_paletteExtra1[18];
int16 draw_paletteExtra2[16];
int8 draw_fontToSprite[4][4];
FontDesc *draw_fonts[4];
int16 draw_cursorX, draw_cursorY;
int16 draw_cursorWidth, draw_cursorHeight;
int16 draw_cursorIndex = -1;
int16 draw_transparentCursor;
int16 draw_cursorAnimLow[kCursorCount];
int16 draw_cursorAnimHigh[kCursorCount];
int16 draw_cursorAnimDelays[kCursorCount];
int16 draw_invalidatedCount;
byte draw_noInvalidated;
byte draw_applyPal;
byte draw_paletteCleared;
int16 draw_renderFlags;
int16 draw_backDeltaX, draw_backDeltaY;
int16 inter_palAnimDir;
int16 game_mouseButtons;
int16 inter_mouseX, inter_mouseY;
int32 snd_soundEndTime;
int16 mult_checkKeysFrame;

namespace {

byte primaryPixels[320 * 200];
SurfaceDesc primaryDesc;

} // End of anonymous namespace

void pending_reset() {
	for (int i = 0; i < kSpriteSlots; i++) {
		SurfaceDesc *s = draw_spritesArray[i];
		if (s && s != &primaryDesc && s != draw_backSurface && s != draw_cursorSprites)
			free(s);
		draw_spritesArray[i] = nullptr;
	}
	for (SurfaceDesc **s : {&draw_backSurface, &draw_cursorSprites, &draw_cursorBack}) {
		if (*s && *s != &primaryDesc)
			free(*s);
		*s = nullptr;
	}
	vid_primarySurface = nullptr;
	draw_frontSurface = nullptr;
	vid_allocatedSprites = 0;
	vid_setAllPalette = 0;
	vid_doRangeClamp = 1;
	free(draw_paletteDesc);
	draw_paletteDesc = nullptr;
	memset(draw_vgaPalette, 0, sizeof(draw_vgaPalette));
	memset(draw_vgaSmallPalette, 0, sizeof(draw_vgaSmallPalette));
	memset(draw_paletteExtra1, 0, sizeof(draw_paletteExtra1));
	memset(draw_paletteExtra2, 0, sizeof(draw_paletteExtra2));
	memset(draw_fontToSprite, -1, sizeof(draw_fontToSprite));
	for (FontDesc *&f : draw_fonts) {
		util_freeFont(f);
		f = nullptr;
	}
	draw_cursorX = draw_cursorY = 0;
	draw_cursorWidth = draw_cursorHeight = 16;
	draw_cursorIndex = -1;
	draw_transparentCursor = 1;
	for (int i = 0; i < kCursorCount; i++) {
		draw_cursorAnimLow[i] = -1;
		draw_cursorAnimHigh[i] = draw_cursorAnimDelays[i] = 0;
	}
	draw_invalidatedCount = 0;
	draw_noInvalidated = 1;
	draw_applyPal = draw_paletteCleared = 0;
	draw_renderFlags = draw_backDeltaX = draw_backDeltaY = 0;
	inter_palAnimDir = 0;
	game_mouseButtons = inter_mouseX = inter_mouseY = 0;
	snd_soundEndTime = 0;
	mult_checkKeysFrame = 0;
}

// ---- video ----

void vid_initDriver(int16 mode) {
	(void)mode;
	warning("STUB: vid_initDriver");
}

void vid_freeDriver() { warning("STUB: vid_freeDriver"); }

void vid_initPrimary(int16 mode) {
	if ((mode != 0x13 && mode != 3 && mode != -1) || videoMode != 0x13)
		error("vid_initPrimary: Video mode 0x%x is not supported!", mode);
	if (mode == -1 || mode == 3)
		return;
	vid_initDriver(mode);
	if (!vid_primarySurface)
		vid_primarySurface = vid_initSurfDesc(videoMode, 320, 200, 0x80);
	if (draw_paletteDesc)
		vid_setFullPalette(draw_paletteDesc);
}

SurfaceDesc *vid_initSurfDesc(int16 vidMode, int16 width, int16 height, int16 flags) {
	if (flags != 0x80)
		vid_allocatedSprites++;
	if (flags & 1)
		return vid_primarySurface;
	if (flags == 0x80) {
		primaryDesc.width = 320;
		primaryDesc.height = 200;
		primaryDesc.reserved1 = 0;
		primaryDesc.reserved2 = 1;
		primaryDesc.vidMode = 0x13;
		primaryDesc.vidPtr = primaryPixels;
		primaryDesc.reserved3 = 0;
		return &primaryDesc;
	}
	if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
		error("vid_initSurfDesc: refused surface of %d x %d", width, height);
	const size_t pixels = (flags & 0x20) ? 0 : (size_t)width * height;
	SurfaceDesc *desc = (SurfaceDesc *)calloc(1, sizeof(SurfaceDesc) + pixels);
	if (!desc)
		error("vid_initSurfDesc: Out of memory");
	desc->width = width;
	desc->height = height;
	desc->reserved2 = (flags & 2) ? 0x81 : 1;
	desc->vidMode = (int16)(vidMode | 0x80);
	desc->vidPtr = pixels ? (byte *)(desc + 1) : nullptr;
	return desc;
}

void vid_freeSurfDesc(SurfaceDesc *surfDesc) {
	if (!surfDesc)
		return;
	vid_allocatedSprites--;
	if (surfDesc != &primaryDesc)
		free(surfDesc);
}

void vid_fillRect(SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, int16 color) {
	if (!dest || !dest->vidPtr)
		return;
	if (left < 0)
		left = 0;
	if (top < 0)
		top = 0;
	if (right >= dest->width)
		right = (int16)(dest->width - 1);
	if (bottom >= dest->height)
		bottom = (int16)(dest->height - 1);
	for (int16 y = top; y <= bottom; y++)
		for (int16 x = left; x <= right; x++)
			dest->vidPtr[y * dest->width + x] = (byte)color;
}

void vid_setPalElem(int16 index, char red, char green, char blue, int16 unused, int16 vidMode) {
	(void)unused;
	if (vidMode != 0x13)
		error("vid_setPalElem: Video mode 0x%x is not supported!", vidMode);
	if (index < 0 || index > 255)
		return;
	draw_vgaPalette[index * 3] = (byte)red;
	draw_vgaPalette[index * 3 + 1] = (byte)green;
	draw_vgaPalette[index * 3 + 2] = (byte)blue;
}

void vid_setFullPalette(PalDesc *palDesc) { (void)palDesc; }

// ---- drawing layer ----

void draw_animateCursor(int16 cursor) { (void)cursor; }
void draw_blitCursor() {}
void draw_blitInvalidated() {}

void draw_printText() {
	inter_load16();
	cd_playMultMusic();
}

void inter_palLoad() {
	const byte cmd = inter_fetch8();
	switch (cmd & 0x7F) {
	case 49:
		warning("inter_palLoad: cmd == 49 is not supported");
		inter_skip(18);
		break;
	case 50:
		inter_skip(16);
		break;
	case 52:
		inter_skip(48);
		break;
	case 53:
		inter_load16();
		break;
	default:
		break;
	}
}

// ---- script drawing commands ----

namespace {

void values(int n) {
	for (int i = 0; i < n; i++)
		parse_parseValExpr();
}

void words(int n) { inter_skip(2 * n); }

} // End of anonymous namespace

void inter_loadCursorFrame() {
	words(1);
	inter_skip(1);
}

void inter_loadSpriteToPos() {
	debug(4, "inter_loadSpriteToPos");
	words(1);
	values(2);
	inter_skip(2);
}

void inter_loadSpriteContent() { words(3); }

void inter_copySprite() {
	words(2);
	values(6);
	words(1);
}

void inter_fillRect() {
	words(1);
	values(5);
}

void inter_drawLine() {
	words(1);
	values(5);
}

void inter_invalidate() {
	warning("inter_invalidate: 'bugged' function!");
	words(1);
	values(4);
}

void inter_setBackDeltas() {
	draw_backDeltaX = parse_parseValExpr();
	draw_backDeltaY = parse_parseValExpr();
}

void inter_putPixel() {
	words(1);
	values(3);
}

void inter_createSprite() { words(4); }
void inter_freeSprite() { words(1); }

void inter_printText() {
	debug(3, "inter_printText");
	values(5);
	while (true) {
		const byte b = inter_fetch8();
		if (b == 200)
			return;
		if (b == 46) {
			parse_parseVarIndex();
			inter_skip(1);
		}
	}
}

void inter_animPalInit() {
	inter_palAnimDir = inter_load16();
	values(2);
}

void inter_drawOperations() {
	const byte cmd = inter_fetch8();
	debug(4, "inter_drawOperations(%d)", cmd);
	switch (cmd) {
	case 0:
	case 1:
	case 2:
		words(1);
		break;
	case 7:
		parse_parseVarIndex();
		parse_parseVarIndex();
		words(3);
		break;
	case 8:
		values(1);
		words(3);
		break;
	case 9:
	case 10:
		values(1);
		break;
	case 25:
		inter_evalExpr(nullptr);
		for (int i = 0; i < 4; i++)
			parse_parseVarIndex();
		break;
	case 32:
		inter_evalExpr(nullptr);
		break;
	case 33:
		WRITE_VAR(5, 32767);
		break;
	case 48:
		words(5);
		break;
	case 49:
		words(1);
		break;
	default:
		warning("STUB: inter_drawOperations(%d)", cmd);
		break;
	}
}

void inter_animPalette() {}

// ---- collision areas and captures ----

void game_clearCollisions() {
	if (!game_collisionAreas)
		return;
	for (int i = 0; i < 250; i++) {
		byte *rec = game_collisionAreas + i * 18;
		memset(rec, 0, 18);
		rec[2] = rec[3] = 0xFF; // left -1
	}
}

void game_collisionsBlock() {
	warning("STUB: game_collisionsBlock at offset %d", inter_offset());
	inter_execPos = nullptr;
}

int16 game_checkKeys(int16 *pMouseX, int16 *pMouseY, int16 *pButtons, char handleMouse) {
	(void)handleMouse;
	util_processInput();
	if (useMouse == 0)
		error("game_checkKeys: Can't work without mouse!");
	util_getMouseState(pMouseX, pMouseY, pButtons);
	if (*pButtons == 3)
		*pButtons = 0;
	return util_checkKey();
}

int16 game_checkCollisions(char handleMouse, int16 deltaTime, int16 *pResId, int16 *pResIndex) {
	(void)handleMouse;
	(void)deltaTime;
	if (pResId)
		*pResId = 0;
	if (pResIndex)
		*pResIndex = 0;
	return game_checkKeys(&inter_mouseX, &inter_mouseY, &game_mouseButtons, 0);
}

void game_capturePush(int16 left, int16 top, int16 width, int16 height) {
	(void)left;
	(void)top;
	(void)width;
	(void)height;
}

void game_capturePop(char doDraw) { (void)doDraw; }

// ---- sound ----

void snd_speakerOn(int16 frequency, int32 length) {
	(void)frequency;
	(void)length;
}

void snd_speakerOff() {}
void snd_stopSound(int16 arg) { (void)arg; }
void inter_playSound() { values(3); }
void inter_stopSound() { values(1); }

void inter_playComposition() {
	parse_parseVarIndex();
	values(1);
}

// ---- CD audio ----

void cd_testCD(int trySubst, const char *label) {
	(void)trySubst;
	(void)label;
}

void cd_readLIC(const char *fname) { (void)fname; }
void cd_freeLICbuffer() {}
void cd_stopPlaying() {}
void cd_playMultMusic() {}

// ---- multi-object animation and goblins ----

void mult_initAll() {}
void mult_zeroMultData() {}
void mult_checkFreeMult() {}
void mult_freeAll() {}

void mult_playMult(int16 startFrame, int16 endFrame, char checkEscape, char handleMouse) {
	(void)startFrame;
	(void)endFrame;
	(void)checkEscape;
	(void)handleMouse;
}

void gob_interFunc() {
	const int16 cmd = inter_load16();
	const int16 paramCount = inter_load16();
	warning("STUB: gob_interFunc(%d)", cmd);
	inter_skip(2 * (uint16)paramCount);
}

} // End of namespace Gob
