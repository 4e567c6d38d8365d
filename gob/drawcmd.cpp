// The script's drawing commands: operands read into the drawing parameters, sprite
// surfaces, cursor frames, the palette rotation and the extended operations of 0xFE.
#include "gob/drawcmd.h"

#include "common/debug.h"
#include "gob/draw.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/gob.h"
#include "gob/parse.h"
#include "gob/mult.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/scenery.h"
#include "gob/util.h"
#include "gob/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Gob {

// Carries out the script's drawing commands by turning their operands into the shared drawing
// parameters and then running draw_spriteOperation. Each operand read moves the script position,
// so reads must follow the script's order and must happen even when the command is then refused.
// Other commands manage surface slots, build the cursor strip that draw_animateCursor shows, or
// rotate a range of the 16-colour palette. inter_drawOperations takes a further command byte and
// passes most of its cases to the animation, scenery and CD routines.
int16 inter_palAnimDir;
int16 inter_palAnimFirst, inter_palAnimLast;

namespace {

const int kTextPieceSize = 60;

bool slotInRange(int16 slot, const char *caller) {
	if (slot >= 0 && slot < kSpriteSlots)
		return true;
	warning("%s: %s: surface slot %d outside 0 to %d", caller, game_curTotFile, slot, kSpriteSlots - 1);
	return false;
}

bool cursorInRange(int16 cursor, const char *caller) {
	if (cursor >= 0 && cursor < kCursorCount)
		return true;
	warning("%s: %s: cursor %d outside 0 to %d", caller, game_curTotFile, cursor, kCursorCount - 1);
	return false;
}

// Extended operation 7: the hot-spot arrays and the size and count of the cursor frames.
void cursorSetup() {
	// All five operands are read before the early return below, so the script stays in step when
	// nothing has to be rebuilt.
	draw_cursorXDeltaVar = (int16)parse_parseVarIndex();
	draw_cursorYDeltaVar = (int16)parse_parseVarIndex();
	int16 width = inter_load16();
	if (width < 16)
		width = 16;
	int16 height = inter_load16();
	if (height < 16)
		height = 16;
	int16 count = inter_load16();
	if (count < 2)
		count = 2;
	// An unchanged strip is kept along with its loaded frames and animation settings.
	if (width == draw_cursorWidth && height == draw_cursorHeight && draw_cursorSprites &&
	    draw_cursorSprites->width == width * count)
		return;
	vid_freeSurfDesc(draw_cursorSprites);
	vid_freeSurfDesc(draw_cursorBack);
	draw_cursorSprites = draw_cursorBack = nullptr;
	// The slot shares its pointer with draw_cursorSprites, so it must be cleared when the strip is
	// freed and set again with the new one.
	draw_spritesArray[kCursorSurface] = nullptr;
	draw_cursorWidth = width;
	draw_cursorHeight = height;
	// The transparency choice is coded into the count and has to be read before 128 is taken off.
	// A count of 130 means two frames with draw_transparentCursor at 0.
	draw_transparentCursor = count <= 127 ? 1 : 0;
	if (count > 128)
		count -= 128;
	// The strip's width must fit an int16. 120 frames of 300 pixels would be 36000 wide, so the
	// count drops to 109.
	if ((int32)count * width > 32767) {
		warning("inter_drawOperations: %s: cursor strip of %d frames of %d pixels refused", game_curTotFile, count,
		        width);
		count = (int16)(32767 / width);
	}
	draw_cursorSprites = vid_initSurfDesc(videoMode, (int16)(width * count), height, 2);
	draw_spritesArray[kCursorSurface] = draw_cursorSprites;
	draw_cursorBack = vid_initSurfDesc(videoMode, width, height, 0);
	for (int i = 0; i < kCursorCount; i++) {
		draw_cursorAnimLow[i] = -1;
		draw_cursorAnimDelays[i] = 0;
		draw_cursorAnimHigh[i] = 0;
	}
	// Cursor 1 is usable from the start, as it is the fallback of draw_animateCursor.
	draw_cursorAnimLow[1] = 0;
}

} // End of anonymous namespace

void drawcmd_reset() {
	inter_palAnimDir = 0;
	inter_palAnimFirst = inter_palAnimLast = 0;
}

void inter_loadCursorFrame() {
	const int16 id = inter_load16();
	// The byte is taken as signed, so 255 becomes -1 and is refused by the range check.
	const int16 index = (int8)inter_fetch8();
	if (!cursorInRange(index, "inter_loadCursorFrame") || !draw_cursorSprites)
		return;
	// Frames lie side by side in the strip: index 2 with a width of 16 fills columns 32 to 47. The
	// cell is cleared first, so a smaller sprite leaves nothing of the old frame around it.
	const int16 x = (int16)(index * draw_cursorWidth);
	vid_fillRect(draw_cursorSprites, x, 0, (int16)(x + draw_cursorWidth - 1), (int16)(draw_cursorHeight - 1), 0);
	uint32 size = 0;
	const byte *data = game_loadTotResource(id, &size);
	const byte *item = game_totResourceTable + 3 + kResourceItemSize * id;
	const int16 width = (int16)(item[6] | (item[7] << 8));
	const int16 height = (int16)(item[8] | (item[9] << 8));
	vid_drawPackedSprite(data, size, width, height, x, 0, 0, draw_cursorSprites);
	// Any value other than -1 marks the cursor as present for draw_animateCursor.
	draw_cursorAnimLow[index] = 0;
}

void inter_loadSpriteToPos() {
	debug(4, "inter_loadSpriteToPos");
	draw_spriteLeft = inter_load16();
	draw_destSpriteX = parse_parseValExpr();
	draw_destSpriteY = parse_parseValExpr();
	const byte mode = inter_fetch8();
	inter_skip(1);
	// Bit 0 is the transparency and the remaining bits hold the surface slot plus one. Mode 5
	// gives transparency 1 and slot 1; modes 0 and 1 give -1, which becomes 101, the alias of the
	// back surface.
	draw_transparency = mode & 1;
	draw_destSurface = (int16)((mode >> 1) - 1);
	if (draw_destSurface < 0)
		draw_destSurface = 101;
	draw_spriteOperation(DRAW_LOADSPRITE);
}

void inter_loadSpriteContent() {
	draw_spriteLeft = inter_load16();
	draw_destSurface = inter_load16();
	draw_transparency = inter_load16();
	draw_destSpriteX = 0;
	draw_destSpriteY = 0;
	draw_spriteOperation(DRAW_LOADSPRITE);
}

void inter_copySprite() {
	draw_sourceSurface = inter_load16();
	draw_destSurface = inter_load16();
	draw_spriteLeft = parse_parseValExpr();
	draw_spriteTop = parse_parseValExpr();
	// These two are a width and a height, as DRAW_BLITSURF expects.
	draw_spriteRight = parse_parseValExpr();
	draw_spriteBottom = parse_parseValExpr();
	draw_destSpriteX = parse_parseValExpr();
	draw_destSpriteY = parse_parseValExpr();
	draw_transparency = inter_load16();
	draw_spriteOperation(DRAW_BLITSURF);
}

void inter_fillRect() {
	draw_destSurface = inter_load16();
	draw_destSpriteX = parse_parseValExpr();
	draw_destSpriteY = parse_parseValExpr();
	// Also a size here, while inter_drawLine passes the end point of the line in the same two
	// variables.
	draw_spriteRight = parse_parseValExpr();
	draw_spriteBottom = parse_parseValExpr();
	draw_backColor = parse_parseValExpr();
	draw_spriteOperation(DRAW_FILLRECT);
}

void inter_drawLine() {
	draw_destSurface = inter_load16();
	draw_destSpriteX = parse_parseValExpr();
	draw_destSpriteY = parse_parseValExpr();
	draw_spriteRight = parse_parseValExpr();
	draw_spriteBottom = parse_parseValExpr();
	draw_frontColor = parse_parseValExpr();
	draw_spriteOperation(DRAW_DRAWLINE);
}

void inter_invalidate() {
	warning("inter_invalidate: 'bugged' function!");
	draw_destSurface = inter_load16();
	draw_destSpriteX = parse_parseValExpr();
	draw_destSpriteY = parse_parseValExpr();
	draw_spriteRight = parse_parseValExpr();
	draw_frontColor = parse_parseValExpr();
	draw_spriteOperation(DRAW_INVALIDATE);
}

void inter_setBackDeltas() {
	// Stored only; the deltas take effect once bit 16 of draw_renderFlags is set, and then only
	// for the back surface.
	draw_backDeltaX = parse_parseValExpr();
	draw_backDeltaY = parse_parseValExpr();
}

void inter_putPixel() {
	draw_destSurface = inter_load16();
	draw_destSpriteX = parse_parseValExpr();
	draw_destSpriteY = parse_parseValExpr();
	draw_frontColor = parse_parseValExpr();
	draw_spriteOperation(DRAW_PUTPIXEL);
}

void inter_createSprite() {
	const int16 index = inter_load16();
	const int16 width = inter_load16();
	const int16 height = inter_load16();
	const int16 flag = inter_load16();
	if (!slotInRange(index, "inter_createSprite"))
		return;
	if (draw_spritesArray[index] && index != kFrontSurface && index != kBackSurface && index != kCursorSurface) {
		// A slot made again drops its old surface.
		vid_freeSurfDesc(draw_spritesArray[index]);
		draw_spritesArray[index] = nullptr;
	}
	draw_spritesArray[index] = vid_initSurfDesc(videoMode, width, height, flag == 1 ? 2 : 0);
	vid_clearSurf(draw_spritesArray[index]);
}

void inter_freeSprite() {
	const int16 index = inter_load16();
	if (!slotInRange(index, "inter_freeSprite") || !draw_spritesArray[index])
		return;
	// These surfaces are also reached through globals of the drawing layer, which would be left
	// pointing at freed memory.
	if (index == kFrontSurface || index == kBackSurface || index == kCursorSurface) {
		warning("inter_freeSprite: %s: surface slot %d belongs to the game", game_curTotFile, index);
		return;
	}
	vid_freeSurfDesc(draw_spritesArray[index]);
	draw_spritesArray[index] = nullptr;
}

// Prints a mix of literal text and variables. Literal bytes run up to a '.', which introduces a
// variable, or up to 200, which ends the command. "HP ", '.' and a number variable holding 12
// print as "HP 12". Each piece goes out as its own DRAW_PRINTTEXT and continues where the last one
// ended, because that operation moves the pen.
void inter_printText() {
	debug(3, "inter_printText");
	draw_destSpriteX = parse_parseValExpr();
	draw_destSpriteY = parse_parseValExpr();
	draw_backColor = parse_parseValExpr();
	draw_frontColor = parse_parseValExpr();
	draw_fontIndex = parse_parseValExpr();
	draw_destSurface = kBackSurface;
	draw_textToPrint = nullptr;
	draw_transparency = 0;
	// A background of 16 or more asks for text without a background, which becomes colour 0 with
	// transparency on.
	if (draw_backColor >= 16) {
		draw_backColor = 0;
		draw_transparency = 1;
	}
	char buf[kTextPieceSize];
	do {
		int len = 0;
		byte b;
		while ((b = inter_peek8()) != '.' && b != 200) {
			inter_skip(1);
			// Characters beyond the buffer are still read from the script but dropped, so the loop
			// reaches the end mark whatever the length.
			if (len < kTextPieceSize - 1)
				buf[len++] = (char)b;
		}
		buf[len] = 0;
		if (b != 200) {
			inter_skip(1);
			char value[kResStrSize + 16];
			// Only peeked, since parse_parseVarIndex has to read the same byte itself.
			const byte kind = inter_peek8();
			value[0] = 0;
			if (kind == 23 || kind == 26) {
				snprintf(value, sizeof(value), "%d", (int32)var_read32(parse_parseVarIndex()));
			} else if (kind == 25 || kind == 28) {
				var_readStr(parse_parseVarIndex(), value);
			} else {
				// Other kinds print nothing, but the reference must still be parsed to move the
				// script past it.
				parse_parseVarIndex();
			}
			// A piece with its value holds 59 characters.
			strncat(buf, value, kTextPieceSize - 1 - strlen(buf));
			inter_skip(1);
		}
		draw_textToPrint = buf;
		draw_spriteOperation(DRAW_PRINTTEXT);
		if (b == 200) {
			inter_skip(1);
			break;
		}
	} while (true);
	// buf ends with this function, so the global must not keep pointing to it.
	draw_textToPrint = nullptr;
}

void inter_animPalInit() {
	inter_palAnimDir = inter_load16();
	inter_palAnimFirst = parse_parseValExpr();
	inter_palAnimLast = parse_parseValExpr();
	if (inter_palAnimFirst < 0 || inter_palAnimLast > 15 || inter_palAnimFirst > inter_palAnimLast) {
		warning("inter_animPalInit: %s: palette entries %d to %d outside 0 to 15", game_curTotFile,
		        inter_palAnimFirst, inter_palAnimLast);
		// Direction 0 turns the rotation off. inter_animPalette relies on this check, as it
		// computes its copy ranges in the 48-byte palette without testing them again.
		inter_palAnimDir = 0;
	}
}

void inter_animPalette() {
	if (inter_palAnimDir == 0)
		return;
	util_updateScreen();
	byte *pal = draw_vgaSmallPalette;
	byte saved[3];
	// Direction -1 moves each colour one entry down and the first to the end, so A B C becomes B C
	// A. Any other non-zero direction gives C A B. Source and target overlap, hence memmove.
	if (inter_palAnimDir == -1) {
		memcpy(saved, pal + inter_palAnimFirst * 3, 3);
		memmove(pal + inter_palAnimFirst * 3, pal + (inter_palAnimFirst + 1) * 3,
		        (inter_palAnimLast - inter_palAnimFirst) * 3);
		memcpy(pal + inter_palAnimLast * 3, saved, 3);
	} else {
		memcpy(saved, pal + inter_palAnimLast * 3, 3);
		memmove(pal + (inter_palAnimFirst + 1) * 3, pal + inter_palAnimFirst * 3,
		        (inter_palAnimLast - inter_palAnimFirst) * 3);
		memcpy(pal + inter_palAnimFirst * 3, saved, 3);
	}
	if (!draw_paletteDesc)
		return;
	// The full-palette setter takes 256 entries: the rotated 16 go over the colours shown.
	byte full[768];
	memcpy(full, vid_curPalette, sizeof(full));
	memcpy(full, pal, 48);
	draw_paletteDesc->vgaPal = full;
	vid_setFullPalette(draw_paletteDesc);
	// full is a local array, so the descriptor has to point back to the lasting palette before
	// returning.
	draw_paletteDesc->vgaPal = draw_vgaPalette;
}

void inter_drawOperations() {
	const byte cmd = inter_fetch8();
	debug(4, "inter_drawOperations(%d)", cmd);
	const bool cd = g_gobEngine && (g_gobEngine->_features & 1);
	switch (cmd) {
	case 0:
		mult_loadMult(inter_load16());
		break;
	case 1:
		mult_playMult((int16)VAR(57), -1, (char)(inter_load16() & 0xFF), 0);
		break;
	case 2:
		// The operand is not used, but reading it keeps the script in step.
		inter_load16();
		mult_freeMult();
		break;
	case 7:
		cursorSetup();
		break;
	case 8: {
		const int16 cursor = parse_parseValExpr();
		const int16 low = inter_load16(), high = inter_load16(), delay = inter_load16();
		if (cursorInRange(cursor, "inter_drawOperations")) {
			// A cursor with delay 0 shows the frame of its own number, and then low only marks it
			// as present.
			draw_cursorAnimLow[cursor] = (int8)low;
			draw_cursorAnimHigh[cursor] = (int8)high;
			draw_cursorAnimDelays[cursor] = (int8)delay;
		}
		break;
	}
	case 9: {
		const int16 cursor = parse_parseValExpr();
		if (cursorInRange(cursor, "inter_drawOperations")) {
			// -1 makes draw_animateCursor treat this cursor as having no frames.
			draw_cursorAnimLow[cursor] = -1;
			draw_cursorAnimHigh[cursor] = 0;
			draw_cursorAnimDelays[cursor] = 0;
		}
		break;
	}
	case 10:
		draw_renderFlags = parse_parseValExpr();
		break;
	case 11:
	case 35:
	case 36:
	case 37:
		break;
	case 16:
		scen_loadAnim(0);
		break;
	case 17:
		scen_freeAnim(-1);
		break;
	case 18:
		scen_interUpdateAnim();
		break;
	case 24:
		scen_interStoreParams();
		break;
	case 26:
		scen_loadStatic(0);
		break;
	case 27:
		scen_freeStatic(-1);
		break;
	case 28:
		scen_interRenderStatic();
		break;
	case 29:
		scen_interLoadCut();
		break;
	case 20:
		mult_interInitMult();
		break;
	case 21:
		mult_freeMultObjects();
		break;
	case 22:
		mult_animate();
		break;
	case 23:
		mult_interLoadMult();
		break;
	case 25:
		mult_getObjAnimSize();
		break;
	case 19:
		warning("Gob2 mult stub");
		break;
	case 32:
		// Evaluated even without CD support, as this also moves the script past the expression.
		// The text result is left in inter_resStr.
		inter_evalExpr(nullptr);
		if (cd)
			cd_startTrack(inter_resStr);
		break;
	case 33:
		if (cd) {
			util_longDelay(1);
			const int32 pos = cd_getTrackPos();
			// A position of -1 is stored as 32767. Without CD support variable 5 keeps its old
			// value.
			WRITE_VAR(5, pos == -1 ? 32767 : (uint32)pos);
		}
		break;
	case 34:
		if (cd)
			cd_stopPlaying();
		break;
	case 48: {
		const int16 slot = inter_load16();
		const int16 sprite = inter_load16(), first = inter_load16(), width = inter_load16(), height = inter_load16();
		if (slot < 0 || slot >= kFontSlots) {
			warning("inter_drawOperations: %s: font slot %d outside 0 to 3", game_curTotFile, slot);
			break;
		}
		// Switches the font slot to cells cut from a surface; drawLetter uses these four values.
		// Only DRAW_DRAWLETTER looks at them, while DRAW_PRINTTEXT keeps using the bitmap font.
		draw_fontToSprite[slot][0] = (int8)sprite;
		draw_fontToSprite[slot][1] = (int8)first;
		draw_fontToSprite[slot][2] = (int8)width;
		draw_fontToSprite[slot][3] = (int8)height;
		break;
	}
	case 49: {
		const int16 slot = inter_load16();
		if (slot < 0 || slot >= kFontSlots) {
			warning("inter_drawOperations: %s: font slot %d outside 0 to 3", game_curTotFile, slot);
			break;
		}
		// Returns the slot to its bitmap font.
		memset(draw_fontToSprite[slot], -1, 4);
		break;
	}
	default:
		// These numbers are accepted without effect, and any other unknown number is logged.
		// Neither path reads operands.
		if ((cmd >= 64 && cmd <= 67) || (cmd >= 80 && cmd <= 86) || (cmd >= 128 && cmd <= 136))
			break;
		warning("unimplemented drawOperation: %d", cmd);
		break;
	}
}

} // End of namespace Gob
