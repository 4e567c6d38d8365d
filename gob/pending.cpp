// Stand-ins for the script drawing commands, collision, sound, CD, scenery, mult and goblin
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

int16 inter_palAnimDir;
int16 game_mouseButtons;
int16 inter_mouseX, inter_mouseY;
int32 snd_soundEndTime;
int16 mult_checkKeysFrame;

void pending_reset() {
	inter_palAnimDir = 0;
	game_mouseButtons = inter_mouseX = inter_mouseY = 0;
	snd_soundEndTime = 0;
	mult_checkKeysFrame = 0;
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
	for (int i = 0; i < kCollisionCount; i++) {
		game_collisionAreas[i].id = 0;
		game_collisionAreas[i].left = -1;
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

// ---- palette fades ----

void pal_fade(PalDesc *palDesc, int16 fade, int16 allColors) {
	(void)fade;
	(void)allColors;
	if (palDesc)
		vid_setFullPalette(palDesc);
}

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
