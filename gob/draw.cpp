// The drawing layer: surface slots, one dispatcher for every drawing operation, dirty
// rectangles copied once a frame, the animated cursor, palette loading and text items.
#include "gob/draw.h"

#include "common/bytereader.h"
#include "common/debug.h"
#include "gob/game.h"
#include "gob/global.h"
#include "gob/inter.h"
#include "gob/parse.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace Gob {

// Draws into a back surface, notes which areas changed and copies them to the front surface.
// Callers fill the shared parameters below (surfaces, position, colours, font, text) and run
// draw_spriteOperation, which draws and hands the touched area to draw_invalidateRect.
// draw_blitInvalidated later copies the collected rectangles and applies a palette that
// inter_palLoad left pending. draw_animateCursor puts the cursor on the back surface just long
// enough for that copy, then takes it off again. As the parameters are globals, one operation can
// change them for the next, and draw_printText relies on this to move along a line.
SurfaceDesc *draw_spritesArray[kSpriteSlots];
SurfaceDesc *draw_frontSurface;
SurfaceDesc *draw_backSurface;
SurfaceDesc *draw_cursorSprites;
SurfaceDesc *draw_cursorBack;

int16 draw_destSurface, draw_sourceSurface;
// Right and bottom change meaning with the operation: a width and height for DRAW_BLITSURF and
// DRAW_FILLRECT, an absolute corner for lines, bars and DRAW_FILLRECTABS, and a reach to both
// sides of the point for DRAW_INVALIDATE.
int16 draw_spriteLeft, draw_spriteTop, draw_spriteRight, draw_spriteBottom;
int16 draw_destSpriteX, draw_destSpriteY;
int16 draw_frontColor, draw_backColor;
int16 draw_fontIndex;
char draw_letterToPrint;
const char *draw_textToPrint;
int16 draw_transparency;
// Bits tested here: 1 stops the recording of dirty rectangles, 2 pushes a capture before a text
// item, 4 only logs a warning, 8 pops a capture after the item, 16 adds the back deltas.
int16 draw_renderFlags;
int16 draw_backDeltaX, draw_backDeltaY;
// Per font slot: surface slot, first character, cell width, cell height. A surface slot of -1
// means the letters come from the bitmap font in draw_fonts instead.
int8 draw_fontToSprite[kFontSlots][4];
FontDesc *draw_fonts[kFontSlots];

// The rectangles stay sorted by top edge, with inclusive edges clipped to 320 x 200.
// draw_invalidateRect depends on that order when it looks for the place of a new one.
int16 draw_invalidatedCount;
int16 draw_invalidatedTops[kMaxInvalidated], draw_invalidatedLefts[kMaxInvalidated];
int16 draw_invalidatedRights[kMaxInvalidated], draw_invalidatedBottoms[kMaxInvalidated];
// 1 while there is nothing to copy. It has to change together with draw_invalidatedCount, because
// draw_blitInvalidated tests this flag and not the count.
byte draw_noInvalidated = 1;

byte draw_vgaPalette[768];
byte draw_vgaSmallPalette[48];
int16 draw_paletteExtra1[18];
int16 draw_paletteExtra2[16];
PalDesc *draw_paletteDesc;
// Set when a palette waits for the next draw_blitInvalidated, so that new colours and new picture
// appear together.
byte draw_applyPal;
byte draw_paletteCleared;

int16 draw_cursorX, draw_cursorY;
int16 draw_cursorWidth = 16, draw_cursorHeight = 16;
// The cursor shown at present, or -1 for none. draw_animateCursor restarts the animation when this
// differs from the cursor it is about to show.
int16 draw_cursorIndex = -1;
int16 draw_transparentCursor = 1;
// First frame of each cursor's animation, where -1 marks a cursor that has no frames and cannot be
// shown.
int8 draw_cursorAnimLow[kCursorCount];
int8 draw_cursorAnimHigh[kCursorCount];
int8 draw_cursorAnimDelays[kCursorCount];
int16 draw_cursorAnimFrame;
uint32 draw_cursorAnimTime;
// Byte offsets of two script arrays with one hot-spot entry per cursor. While the X offset is -1
// the mouse position is used unshifted.
int16 draw_cursorXDeltaVar = -1, draw_cursorYDeltaVar = -1;

namespace {

const int kTextBufferSize = 60;

void swap16(int16 &a, int16 &b) {
	const int16 t = a;
	a = b;
	b = t;
}

FontDesc *font(int16 index, const char *caller) {
	if (index < 0 || index >= kFontSlots || !draw_fonts[index]) {
		warning("%s: %s: no font in slot %d", caller, game_curTotFile, index);
		return nullptr;
	}
	return draw_fonts[index];
}

// Operation 5: a sprite resource of the TOT or its EXT file.
void drawSpriteResource(SurfaceDesc *dest) {
	// draw_spriteLeft carries the resource id for this operation. On the way out draw_spriteRight
	// and draw_spriteBottom hold the sprite's size, which the dispatcher needs for the dirty
	// rectangle.
	const int16 id = draw_spriteLeft;
	if (id >= kExtIdBase) {
		int32 size = 0;
		byte *data = game_loadExtData(id, &draw_spriteRight, &draw_spriteBottom, &size);
		if (!data) {
			warning("draw_spriteOperation: %s: sprite %d with no EXT file", game_curTotFile, id);
			return;
		}
		vid_drawPackedSprite(data, (uint32)size, draw_spriteRight, draw_spriteBottom, draw_destSpriteX,
		                     draw_destSpriteY, draw_transparency, dest);
		// The EXT data is a heap buffer that this function owns, whereas the TOT data further down
		// is only borrowed and must not be freed.
		free(data);
		return;
	}
	uint32 size = 0;
	const byte *data = game_loadTotResource(id, &size);
	// The size sits in the resource's table entry as two little-endian words at bytes 6 and 8.
	// Bytes 0x40 0x01 give a width of 0x140, or 320.
	const byte *item = game_totResourceTable + 3 + kResourceItemSize * id;
	draw_spriteRight = (int16)(item[6] | (item[7] << 8));
	draw_spriteBottom = (int16)(item[8] | (item[9] << 8));
	vid_drawPackedSprite(data, size, draw_spriteRight, draw_spriteBottom, draw_destSpriteX, draw_destSpriteY,
	                     draw_transparency, dest);
}

// Operation 10: one letter, from a bitmap font or cut from a sprite font's surface.
void drawLetter(SurfaceDesc *dest, bool dirty) {
	const int8 *map = (draw_fontIndex >= 0 && draw_fontIndex < kFontSlots) ? draw_fontToSprite[draw_fontIndex] : nullptr;
	if (!map) {
		warning("draw_spriteOperation: %s: font slot %d outside 0 to 3", game_curTotFile, draw_fontIndex);
		return;
	}
	if (map[0] == -1) {
		FontDesc *f = font(draw_fontIndex, "draw_spriteOperation");
		if (!f)
			return;
		vid_drawLetter((byte)draw_letterToPrint, draw_destSpriteX, draw_destSpriteY, f, draw_transparency,
		               draw_frontColor, draw_backColor, dest);
		if (dirty)
			draw_invalidateRect(draw_destSpriteX, draw_destSpriteY, draw_destSpriteX + f->charWidth - 1,
			                    draw_destSpriteY + f->charHeight - 1);
		return;
	}
	// Sprite font: the surface is a grid of equal cells, read left to right and top to bottom from
	// the first character on.
	SurfaceDesc *sprite = draw_surface(map[0], "draw_spriteOperation");
	const int cellWidth = map[2], cellHeight = map[3];
	if (!sprite || cellWidth <= 0 || cellHeight <= 0) {
		if (sprite)
			warning("draw_spriteOperation: %s: sprite font %d has cells of %d x %d", game_curTotFile, draw_fontIndex,
			        cellWidth, cellHeight);
		return;
	}
	// Only whole cells count. A cell wider than the surface gives 0, and returning then avoids a
	// division by zero below.
	const int perLine = sprite->width / cellWidth;
	if (perLine <= 0)
		return;
	// With a surface 160 wide, cells 8 wide and a first character of 32, letter 65 gives n = 33.
	// At 20 cells per line that is column 13 of row 1, so x = 104 and y = one cell height.
	// Characters before the first one draw nothing.
	const int n = (byte)draw_letterToPrint - map[1];
	if (n < 0)
		return;
	const int16 x = (int16)((n % perLine) * cellWidth);
	const int16 y = (int16)((n / perLine) * cellHeight);
	vid_drawSprite(sprite, dest, x, y, (int16)(x + cellWidth - 1), (int16)(y + cellHeight - 1), draw_destSpriteX,
	               draw_destSpriteY, draw_transparency);
	if (dirty)
		draw_invalidateRect(draw_destSpriteX, draw_destSpriteY, draw_destSpriteX + cellWidth - 1,
		                    draw_destSpriteY + cellHeight - 1);
}

} // End of anonymous namespace

// Slots may point to the same surface as the named globals, so the first loop leaves those alone
// and the second one frees them, which keeps a surface from being freed twice. The front surface
// is only forgotten here, not freed. The slot loop has to run before the globals are cleared,
// since it compares against them.
void draw_reset() {
	for (int i = 0; i < kSpriteSlots; i++) {
		SurfaceDesc *s = draw_spritesArray[i];
		if (s && i != kFrontSurface && s != draw_frontSurface && s != draw_backSurface && s != draw_cursorSprites)
			free(s);
		draw_spritesArray[i] = nullptr;
	}
	for (SurfaceDesc **s : {&draw_backSurface, &draw_cursorSprites, &draw_cursorBack}) {
		if (*s && *s != draw_frontSurface)
			free(*s);
		*s = nullptr;
	}
	draw_frontSurface = nullptr;
	draw_destSurface = draw_sourceSurface = 0;
	draw_spriteLeft = draw_spriteTop = draw_spriteRight = draw_spriteBottom = 0;
	draw_destSpriteX = draw_destSpriteY = 0;
	draw_frontColor = draw_backColor = 0;
	draw_fontIndex = 0;
	draw_letterToPrint = 0;
	draw_textToPrint = nullptr;
	draw_transparency = 0;
	draw_renderFlags = 0;
	draw_backDeltaX = draw_backDeltaY = 0;
	// Filling with -1 puts every slot back to its bitmap font, because drawLetter tests the first
	// entry for -1.
	memset(draw_fontToSprite, -1, sizeof(draw_fontToSprite));
	for (FontDesc *&f : draw_fonts) {
		util_freeFont(f);
		f = nullptr;
	}
	draw_invalidatedCount = 0;
	draw_noInvalidated = 1;
	memset(draw_vgaPalette, 0, sizeof(draw_vgaPalette));
	memset(draw_vgaSmallPalette, 0, sizeof(draw_vgaSmallPalette));
	memset(draw_paletteExtra1, 0, sizeof(draw_paletteExtra1));
	memset(draw_paletteExtra2, 0, sizeof(draw_paletteExtra2));
	free(draw_paletteDesc);
	draw_paletteDesc = nullptr;
	draw_applyPal = draw_paletteCleared = 0;
	draw_cursorX = draw_cursorY = 0;
	draw_cursorWidth = draw_cursorHeight = 16;
	draw_cursorIndex = -1;
	draw_transparentCursor = 1;
	for (int i = 0; i < kCursorCount; i++) {
		draw_cursorAnimLow[i] = -1;
		draw_cursorAnimHigh[i] = draw_cursorAnimDelays[i] = 0;
	}
	draw_cursorAnimFrame = 0;
	draw_cursorAnimTime = 0;
	draw_cursorXDeltaVar = draw_cursorYDeltaVar = -1;
}

SurfaceDesc *draw_surface(int16 slot, const char *caller) {
	// Numbers from 100 up are aliases: 101 becomes 21, the back surface. draw_spriteOperation has
	// already converted its own globals, but other callers may still pass the high form.
	if (slot >= 100)
		slot -= 80;
	if (slot < 0 || slot >= kSpriteSlots || !draw_spritesArray[slot]) {
		warning("%s: %s: surface slot %d is %s", caller, game_curTotFile, slot,
		        slot < 0 || slot >= kSpriteSlots ? "outside 0 to 49" : "empty");
		return nullptr;
	}
	return draw_spritesArray[slot];
}

// Records an area of the back surface for the next copy. Corners may come in either order and may
// lie partly off the screen; a rectangle wholly outside is dropped. It either joins an entry whose
// rows it touches or gets its own place in the sorted list.
void draw_invalidateRect(int16 left, int16 top, int16 right, int16 bottom) {
	if (draw_renderFlags & 1)
		return;
	if (left > right)
		swap16(left, right);
	if (top > bottom)
		swap16(top, bottom);
	if (left > 319 || right < 0 || top > 199 || bottom < 0)
		return;
	draw_noInvalidated = 0;
	// A full list collapses into one rectangle covering the whole screen, which includes the new
	// area as well. The arrays therefore never receive an entry past kMaxInvalidated.
	if (draw_invalidatedCount >= kMaxInvalidated) {
		draw_invalidatedLefts[0] = 0;
		draw_invalidatedTops[0] = 0;
		draw_invalidatedRights[0] = 319;
		draw_invalidatedBottoms[0] = 199;
		draw_invalidatedCount = 1;
		return;
	}
	if (left < 0)
		left = 0;
	if (right > 319)
		right = 319;
	if (top < 0)
		top = 0;
	if (bottom > 199)
		bottom = 199;
	// Columns widen to blocks of 16, so 37 to 50 becomes 32 to 63. The right edge cannot pass the
	// screen, as 319 already ends a block.
	left &= 0xFFF0;
	right |= 0x000F;
	for (int16 i = 0; i < draw_invalidatedCount; i++) {
		// This entry starts below the new top. If it also starts below the new bottom, the two
		// share no row, and the new rectangle is inserted in front of it to keep the order.
		// Otherwise the entry grows upwards to take it in.
		if (draw_invalidatedTops[i] > top) {
			if (draw_invalidatedTops[i] > bottom) {
				// Shifting runs from the end backwards so that no entry is overwritten before it
				// has been moved.
				for (int16 j = draw_invalidatedCount; j > i; j--) {
					draw_invalidatedTops[j] = draw_invalidatedTops[j - 1];
					draw_invalidatedLefts[j] = draw_invalidatedLefts[j - 1];
					draw_invalidatedRights[j] = draw_invalidatedRights[j - 1];
					draw_invalidatedBottoms[j] = draw_invalidatedBottoms[j - 1];
				}
				draw_invalidatedTops[i] = top;
				draw_invalidatedLefts[i] = left;
				draw_invalidatedRights[i] = right;
				draw_invalidatedBottoms[i] = bottom;
				draw_invalidatedCount++;
				return;
			}
			if (draw_invalidatedBottoms[i] < bottom)
				draw_invalidatedBottoms[i] = bottom;
			if (draw_invalidatedLefts[i] > left)
				draw_invalidatedLefts[i] = left;
			if (draw_invalidatedRights[i] < right)
				draw_invalidatedRights[i] = right;
			draw_invalidatedTops[i] = top;
			return;
		}
		// The entry ends above the new rectangle, so the search goes on. Past this test they share
		// at least one row and are merged whatever their columns: 0-15 by 40-55 and 96-111 by
		// 50-60 become 0-111 by 40-60. A grown entry may overlap the next one, which only copies
		// some pixels twice.
		if (draw_invalidatedBottoms[i] < top)
			continue;
		if (draw_invalidatedBottoms[i] < bottom)
			draw_invalidatedBottoms[i] = bottom;
		if (draw_invalidatedLefts[i] > left)
			draw_invalidatedLefts[i] = left;
		if (draw_invalidatedRights[i] < right)
			draw_invalidatedRights[i] = right;
		return;
	}
	draw_invalidatedTops[draw_invalidatedCount] = top;
	draw_invalidatedLefts[draw_invalidatedCount] = left;
	draw_invalidatedRights[draw_invalidatedCount] = right;
	draw_invalidatedBottoms[draw_invalidatedCount] = bottom;
	draw_invalidatedCount++;
}

// Brings the front surface up to date and empties the list. When inter_terminate is set it returns
// early and leaves both the list and the pending palette as they are.
void draw_blitInvalidated() {
	if (draw_cursorIndex == 4)
		draw_blitCursor();
	if (inter_terminate)
		return;
	// With no dirty area a pending palette still has to be set, but no pixels are copied.
	if (draw_noInvalidated) {
		if (draw_applyPal) {
			draw_setPalette();
			draw_applyPal = 0;
		}
		return;
	}
	// A palette change blanks the colours first, copies the whole screen while it is blank and
	// only then sets the new palette. In another order the old picture would show in new colours,
	// or the new picture in old ones.
	if (draw_applyPal) {
		draw_clearPalette();
		vid_drawSprite(draw_backSurface, draw_frontSurface, 0, 0, 319, 199, 0, 0, 0);
		draw_setPalette();
	} else {
		// The stored rectangles were already clipped when they were recorded, so range clamping is
		// switched off for this loop. It has to be switched on again for later drawing.
		vid_doRangeClamp = 0;
		for (int16 i = 0; i < draw_invalidatedCount; i++)
			vid_drawSprite(draw_backSurface, draw_frontSurface, draw_invalidatedLefts[i], draw_invalidatedTops[i],
			               draw_invalidatedRights[i], draw_invalidatedBottoms[i], draw_invalidatedLefts[i],
			               draw_invalidatedTops[i], 0);
		vid_doRangeClamp = 1;
	}
	draw_invalidatedCount = 0;
	draw_noInvalidated = 1;
	draw_applyPal = 0;
}

void draw_setPalette() {
	if (videoMode != 0x13)
		error("draw_setPalette: Video mode 0x%x is not supported!\n", videoMode);
	if (!draw_paletteDesc)
		return;
	// The descriptor only borrows these arrays. They are set again on each call because
	// inter_palLoad and inter_animPalette can point vgaPal elsewhere.
	draw_paletteDesc->vgaPal = draw_vgaPalette;
	draw_paletteDesc->extra1 = draw_paletteExtra1;
	draw_paletteDesc->extra2 = draw_paletteExtra2;
	vid_setFullPalette(draw_paletteDesc);
	draw_paletteCleared = 0;
}

void draw_clearPalette() {
	// The flag avoids clearing twice in a row; draw_setPalette lowers it once colours are shown
	// again.
	if (draw_paletteCleared)
		return;
	util_clearPalette();
	draw_paletteCleared = 1;
}

// Removes the cursor from the front surface by restoring what the back surface holds there. If
// other areas are already dirty, the spot joins the list and is copied with them instead of at
// once.
void draw_blitCursor() {
	if (draw_cursorIndex == -1)
		return;
	draw_cursorIndex = -1;
	if (draw_noInvalidated)
		vid_drawSprite(draw_backSurface, draw_frontSurface, draw_cursorX, draw_cursorY,
		               (int16)(draw_cursorX + draw_cursorWidth - 1), (int16)(draw_cursorY + draw_cursorHeight - 1),
		               draw_cursorX, draw_cursorY, 0);
	else
		draw_invalidateRect(draw_cursorX, draw_cursorY, draw_cursorX + draw_cursorWidth - 1,
		                    draw_cursorY + draw_cursorHeight - 1);
}

// Runs one operation on the shared parameters. Only drawing on the back surface is recorded as
// dirty, since that is the surface draw_blitInvalidated copies from. A surface that cannot be
// found gives a warning in draw_surface and the drawing is skipped.
void draw_spriteOperation(int16 operation) {
	if (draw_sourceSurface >= 100)
		draw_sourceSurface -= 80;
	if (draw_destSurface >= 100)
		draw_destSurface -= 80;
	const bool deltas = draw_renderFlags & 16;
	const bool fromBack = draw_sourceSurface == kBackSurface, toBack = draw_destSurface == kBackSurface;
	// For these operations right and bottom are a corner and not a size, so they must shift along
	// with the position when the deltas apply.
	const bool corner = operation == DRAW_DRAWLINE || operation == DRAW_DRAWBAR || operation == DRAW_CLEARRECT ||
	                    operation == DRAW_FILLRECTABS;
	if (deltas) {
		if (fromBack) {
			draw_spriteLeft += draw_backDeltaX;
			draw_spriteTop += draw_backDeltaY;
		}
		if (toBack) {
			draw_destSpriteX += draw_backDeltaX;
			draw_destSpriteY += draw_backDeltaY;
			if (corner) {
				draw_spriteRight += draw_backDeltaX;
				draw_spriteBottom += draw_backDeltaY;
			}
		}
	}

	// DRAW_INVALIDATE touches no pixels and so needs no surface; looking one up could only produce
	// a needless warning.
	SurfaceDesc *dest = operation == DRAW_INVALIDATE ? nullptr : draw_surface(draw_destSurface, "draw_spriteOperation");
	const bool dirty = toBack;
	const int16 x = draw_destSpriteX, y = draw_destSpriteY;
	switch (operation) {
	case DRAW_BLITSURF: {
		SurfaceDesc *source = draw_surface(draw_sourceSurface, "draw_spriteOperation");
		if (!dest || !source)
			break;
		// Sizes become inclusive edges: left 10 with width 20 copies columns 10 to 29.
		vid_drawSprite(source, dest, draw_spriteLeft, draw_spriteTop, draw_spriteLeft + draw_spriteRight - 1,
		               draw_spriteTop + draw_spriteBottom - 1, x, y, draw_transparency);
		if (dirty)
			draw_invalidateRect(x, y, x + draw_spriteRight - 1, y + draw_spriteBottom - 1);
		break;
	}
	case DRAW_PUTPIXEL:
		if (!dest)
			break;
		vid_putPixel(x, y, draw_frontColor, dest);
		if (dirty)
			draw_invalidateRect(x, y, x, y);
		break;
	case DRAW_FILLRECT:
		if (!dest)
			break;
		vid_fillRect(dest, x, y, x + draw_spriteRight - 1, y + draw_spriteBottom - 1, draw_backColor);
		if (dirty)
			draw_invalidateRect(x, y, x + draw_spriteRight - 1, y + draw_spriteBottom - 1);
		break;
	case DRAW_DRAWLINE:
		if (!dest)
			break;
		vid_drawLine(dest, x, y, draw_spriteRight, draw_spriteBottom, draw_frontColor);
		if (dirty)
			draw_invalidateRect(x, y, draw_spriteRight, draw_spriteBottom);
		break;
	case DRAW_INVALIDATE:
		// The area reaches equally far to both sides: x = 100 with draw_spriteRight = 8 covers 92
		// to 108.
		if (dirty)
			draw_invalidateRect(x - draw_spriteRight, y - draw_spriteBottom, x + draw_spriteRight,
			                    y + draw_spriteBottom);
		break;
	case DRAW_LOADSPRITE:
		if (!dest)
			break;
		// Must come before the dirty rectangle, whose size is only known after the resource has
		// been read.
		drawSpriteResource(dest);
		if (dirty)
			draw_invalidateRect(x, y, x + draw_spriteRight - 1, y + draw_spriteBottom - 1);
		break;
	case DRAW_PRINTTEXT: {
		FontDesc *f = font(draw_fontIndex, "draw_spriteOperation");
		if (!dest || !f || !draw_textToPrint)
			break;
		const int16 len = (int16)strlen(draw_textToPrint);
		if (dirty)
			draw_invalidateRect(x, y, x + len * f->charWidth - 1, y + f->charHeight - 1);
		for (int16 i = 0; i < len; i++) {
			// The pen position itself moves on with each letter, so a following DRAW_PRINTTEXT
			// continues where this one ended. The dirty rectangle uses the start kept in x.
			vid_drawLetter((byte)draw_textToPrint[i], draw_destSpriteX, y, f, draw_transparency, draw_frontColor,
			               draw_backColor, dest);
			draw_destSpriteX += f->charWidth;
		}
		break;
	}
	case DRAW_DRAWBAR:
		if (!dest)
			break;
		vid_drawLine(dest, x, draw_spriteBottom, draw_spriteRight, draw_spriteBottom, draw_frontColor);
		vid_drawLine(dest, x, y, x, draw_spriteBottom, draw_frontColor);
		vid_drawLine(dest, draw_spriteRight, y, draw_spriteRight, draw_spriteBottom, draw_frontColor);
		vid_drawLine(dest, x, y, draw_spriteRight, y, draw_frontColor);
		if (dirty)
			draw_invalidateRect(x, y, draw_spriteRight, draw_spriteBottom);
		break;
	case DRAW_CLEARRECT:
		// A background colour of 16 or more means no fill, yet the area still counts as changed.
		if (dest && draw_backColor < 16)
			vid_fillRect(dest, x, y, draw_spriteRight, draw_spriteBottom, draw_backColor);
		if (dirty)
			draw_invalidateRect(x, y, draw_spriteRight, draw_spriteBottom);
		break;
	case DRAW_FILLRECTABS:
		if (!dest)
			break;
		vid_fillRect(dest, x, y, draw_spriteRight, draw_spriteBottom, draw_backColor);
		if (dirty)
			draw_invalidateRect(x, y, draw_spriteRight, draw_spriteBottom);
		break;
	case DRAW_DRAWLETTER:
		if (!dest)
			break;
		drawLetter(dest, dirty);
		break;
	default:
		warning("draw_spriteOperation: %s: unknown operation %d", game_curTotFile, operation);
		break;
	}

	// The deltas are subtracted again instead of restoring a saved position, because
	// DRAW_PRINTTEXT moves draw_destSpriteX and that advance has to survive.
	if (deltas) {
		if (fromBack) {
			draw_spriteLeft -= draw_backDeltaX;
			draw_spriteTop -= draw_backDeltaY;
		}
		if (toBack) {
			draw_destSpriteX -= draw_backDeltaX;
			draw_destSpriteY -= draw_backDeltaY;
		}
	}
}

// Shows one frame of a cursor at the mouse position; -1 picks the cursor from the collision area
// under the mouse. The picture is put together on the back surface and copied in one go, and the
// back surface is then restored, so between calls it holds no cursor.
void draw_animateCursor(int16 cursor) {
	if (cursor < -1 || cursor >= kCursorCount) {
		warning("draw_animateCursor: %s: cursor %d outside 0 to %d", game_curTotFile, cursor, kCursorCount - 1);
		return;
	}
	int16 cursorIndex = cursor;
	if (cursorIndex == -1) {
		cursorIndex = 0;
		// The list ends at an area whose left is -1 or after kCollisionCount entries. The first
		// matching area wins: a low nibble above 2 gives cursor 3, other values give cursor 1, and
		// no match leaves cursor 0.
		for (int i = 0; game_collisionAreas && i < kCollisionCount && game_collisionAreas[i].left != -1; i++) {
			const Game_Collision &c = game_collisionAreas[i];
			if ((uint16)c.flags >= 16)
				continue;
			if (c.left > inter_mouseX || c.right < inter_mouseX || c.top > inter_mouseY || c.bottom < inter_mouseY)
				continue;
			cursorIndex = (c.flags & 0xF) > 2 ? 3 : 1;
			break;
		}
		// A chosen cursor without frames falls back to cursor 1. If that has none either, the next
		// test hides the cursor.
		if (draw_cursorAnimLow[cursorIndex] == -1)
			cursorIndex = 1;
	}
	if (draw_cursorAnimLow[cursorIndex] == -1) {
		draw_blitCursor();
		draw_cursorX = draw_cursorY = 0;
		return;
	}
	const uint32 now = util_getTimeKey();
	if (cursorIndex == draw_cursorIndex) {
		// Delays count in tens of time-key units, so a delay of 5 waits for 50. The unsigned
		// subtraction stays right when the time counter wraps around.
		if (draw_cursorAnimDelays[cursorIndex] != 0 &&
		    now - draw_cursorAnimTime >= (uint32)(draw_cursorAnimDelays[cursorIndex] * 10)) {
			draw_cursorAnimFrame++;
			draw_cursorAnimTime = now;
		}
	} else {
		draw_cursorIndex = cursorIndex;
		if (draw_cursorAnimDelays[cursorIndex] != 0) {
			draw_cursorAnimFrame = draw_cursorAnimLow[cursorIndex];
			draw_cursorAnimTime = now;
		} else {
			// A cursor without a delay is a still picture, and its frame number equals the cursor
			// number, which is where inter_loadCursorFrame stores it.
			draw_cursorAnimFrame = cursorIndex;
		}
	}
	// Wraps the animation: low 4 and high 6 show frames 4, 5, 6 and then 4 again.
	if (draw_cursorAnimDelays[cursorIndex] != 0 &&
	    (draw_cursorAnimFrame > draw_cursorAnimHigh[cursorIndex] || draw_cursorAnimFrame < draw_cursorAnimLow[cursorIndex]))
		draw_cursorAnimFrame = draw_cursorAnimLow[cursorIndex];

	int16 newX = inter_mouseX, newY = inter_mouseY;
	if (draw_cursorXDeltaVar != -1) {
		// The offset counts bytes while VAR counts variables of four bytes. Offset 400 and cursor
		// 3 read variable 103.
		newX -= (int16)VAR(draw_cursorXDeltaVar / 4 + cursorIndex);
		newY -= (int16)VAR(draw_cursorYDeltaVar / 4 + cursorIndex);
	}
	const int16 w = draw_cursorWidth, h = draw_cursorHeight;
	// One rectangle spans the old and the new position, so a single copy erases and redraws.
	// Moving from x = 100 to 110 with a width of 16 covers 100 to 125.
	const int16 minX = newX < draw_cursorX ? newX : draw_cursorX;
	const int16 minY = newY < draw_cursorY ? newY : draw_cursorY;
	const int16 maxX = (int16)((newX > draw_cursorX ? newX : draw_cursorX) + w - 1);
	const int16 maxY = (int16)((newY > draw_cursorY ? newY : draw_cursorY) + h - 1);

	// Saves the background first, since drawing the cursor overwrites it and the last copy below
	// puts it back.
	vid_drawSprite(draw_backSurface, draw_cursorBack, newX, newY, newX + w - 1, newY + h - 1, 0, 0, 0);
	vid_drawSprite(draw_cursorSprites, draw_backSurface, draw_cursorAnimFrame * w, 0, (draw_cursorAnimFrame + 1) * w - 1,
	               h - 1, newX, newY, draw_transparentCursor);
	if (draw_noInvalidated) {
		util_updateScreen();
	} else {
		// draw_blitInvalidated removes cursor 4 before copying, which would also reset the index.
		// Holding the index at -1 meanwhile prevents that.
		const int16 held = draw_cursorIndex;
		draw_cursorIndex = -1;
		draw_blitInvalidated();
		draw_cursorIndex = held;
	}
	vid_drawSprite(draw_backSurface, draw_frontSurface, minX, minY, maxX, maxY, minX, minY, 0);
	vid_drawSprite(draw_cursorBack, draw_backSurface, 0, 0, w - 1, h - 1, newX, newY, 0);
	draw_cursorX = newX;
	draw_cursorY = newY;
}

void inter_palLoad() {
	// The low seven bits choose what to load. Bit 0x80 applies it at once through pal_fade;
	// without it the palette waits for draw_blitInvalidated.
	const byte cmd = inter_fetch8();
	switch (cmd & 0x7F) {
	case 49:
		warning("inter_palLoad: cmd == 49 is not supported");
		// The operands still have to be skipped so that the script continues at the next command.
		inter_skip(18);
		break;
	case 50:
		for (int i = 0; i < 16; i++)
			draw_paletteExtra2[i] = inter_fetch8();
		break;
	case 52:
		for (int i = 0; i < 48; i++)
			draw_vgaSmallPalette[i] = inter_fetch8();
		break;
	case 53: {
		const int16 id = inter_load16();
		uint32 size = 0;
		const byte *data = game_loadTotResource(id, &size);
		if (size < 768)
			warning("inter_palLoad: %s: palette resource %d has %u bytes", game_curTotFile, id, size);
		// A resource shorter than 768 bytes replaces only the first colours and leaves the rest as
		// they were.
		memcpy(draw_vgaPalette, data, size < 768 ? size : 768);
		break;
	}
	case 54:
		memset(draw_vgaPalette, 0, sizeof(draw_vgaPalette));
		break;
	default:
		break;
	}
	if (!(cmd & 0x80)) {
		draw_applyPal = 1;
		return;
	}
	if (!draw_paletteDesc)
		return;
	draw_paletteDesc->extra1 = draw_paletteExtra1;
	draw_paletteDesc->extra2 = draw_paletteExtra2;
	// Outside mode 0x13 the descriptor gets the 16-colour palette instead of the 256-colour one.
	draw_paletteDesc->vgaPal = videoMode == 0x13 ? draw_vgaPalette : draw_vgaSmallPalette;
	pal_fade(draw_paletteDesc, 0, 0);
}

namespace {

// The text of a field record of a text item: a number or a string variable.
void fieldText(byte format, int16 varIndex, char *out, size_t outSize) {
	char tmp[kResStrSize + 16];
	if ((format & 0x7F) == 1) {
		var_readStr(varIndex * 4, tmp);
	} else {
		// With n = 3, 1234 becomes "12,34" and -5 is padded to "-005" and becomes "-0,05". A value
		// of n below 2 leaves the plain number.
		const int32 value = (int32)VAR(varIndex);
		snprintf(tmp, sizeof(tmp), "%d", value);
		const int n = format & 0x7F;
		if (n >= 2) {
			// Padded to n digits after a minus, n + 1 without, then a comma before the last
			// n - 1 digits.
			const bool negative = value < 0;
			const char *digits = negative ? tmp + 1 : tmp;
			int len = (int)strlen(digits);
			const int want = negative ? n : n + 1;
			char padded[kResStrSize + 16];
			int p = 0;
			if (negative)
				padded[p++] = '-';
			for (; len < want && p < kResStrSize; len++)
				padded[p++] = '0';
			snprintf(padded + p, sizeof(padded) - p, "%s", digits);
			const int total = (int)strlen(padded);
			const int at = total - n + 1;
			// If the kResStrSize limit cut the padding short, the comma's place can fall before
			// the start of the text. The number then stays without a comma.
			if (at >= 0 && at <= total && total + 1 < (int)sizeof(tmp)) {
				memcpy(tmp, padded, at);
				tmp[at] = ',';
				strcpy(tmp + at + 1, padded + at);
			} else {
				strcpy(tmp, padded);
			}
		}
	}
	// Cut to the caller's buffer.
	const size_t len = strnlen(tmp, outSize - 1);
	memcpy(out, tmp, len);
	out[len] = 0;
}

} // End of anonymous namespace

// Draws one item of the text table in three passes: it clears the item's box, draws its lines and
// boxes, then walks a byte stream of letters and codes. Values for variable fields come from
// records stored behind that stream. Positions in the item are relative to its top left corner.
void draw_printText() {
	const int16 index = inter_load16();
	cd_playMultMusic();
	if (!game_totTextData) {
		warning("draw_printText: %s: text item %d with no text table", game_curTotFile, index);
		return;
	}
	Common::ByteReader table(game_totTextData, game_totTextSize);
	const uint16 count = table.u16le();
	if (index < 0 || index >= count) {
		warning("draw_printText: %s: text item %d outside the table of %d", game_curTotFile, index, count);
		return;
	}
	// Entries take four bytes after the two-byte count, so item 3 starts at byte 14. Only the
	// offset in the first word is used.
	table.seek(2 + 4 * index);
	const uint16 offset = table.u16le();
	Common::ByteReader r = table.sub(offset, offset < game_totTextSize ? game_totTextSize - offset : 0);
	if (r.failed() || r.size() < 9) {
		warning("draw_printText: %s: text item %d at %d passes the end of the TOT", game_curTotFile, index, offset);
		return;
	}
	const int16 left = r.s16le(), top = r.s16le(), right = r.s16le(), bottom = r.s16le();
	const byte backColor = r.u8();

	if (draw_renderFlags & 2) {
		// The edges are inclusive, hence the + 1. The counter remembers the push so that bit 8 at
		// the end pops only what was pushed.
		game_capturePush(left, top, right - left + 1, bottom - top + 1);
		(*scen_captureCounter)++;
	}
	draw_destSpriteX = left;
	draw_destSpriteY = top;
	draw_spriteRight = right;
	draw_spriteBottom = bottom;
	draw_destSurface = kBackSurface;
	draw_backColor = backColor;
	draw_transparency = 1;
	draw_spriteOperation(DRAW_CLEARRECT);
	draw_backColor = 0;
	const int16 savedFlags = draw_renderFlags;
	// From here on changes are recorded even if bit 1 was set; only the clearing above still
	// obeyed it. The old flags come back after the text.
	draw_renderFlags &= ~1;

	while (!r.failed()) {
		const uint16 sx = r.u16le();
		// 0xFFFF in place of the first x coordinate ends the list of shapes.
		if (sx == 0xFFFF || r.failed())
			break;
		const int16 sy = r.s16le(), sx2 = r.s16le(), sy2 = r.s16le();
		const byte type = r.u8();
		draw_destSpriteX = (int16)(left + (int16)sx);
		draw_destSpriteY = (int16)(top + sy);
		draw_spriteRight = (int16)(left + sx2);
		draw_spriteBottom = (int16)(top + sy2);
		draw_destSurface = kBackSurface;
		// The high nibble chooses the shape and the low one its colour: 0x1E draws an outline in
		// colour 14. Other shapes are read but not drawn.
		switch (type >> 4) {
		case 0:
			draw_frontColor = type & 0x0F;
			draw_spriteOperation(DRAW_DRAWLINE);
			break;
		case 1:
			draw_frontColor = type & 0x0F;
			draw_spriteOperation(DRAW_DRAWBAR);
			break;
		case 2:
			draw_backColor = type & 0x0F;
			draw_spriteOperation(DRAW_FILLRECTABS);
			break;
		default:
			break;
		}
	}

	// The field records follow the stream: find its end first.
	const uint32 streamStart = r.offset();
	while (!r.failed()) {
		const byte b = r.u8();
		if (b == 1)
			break;
		// Operand bytes have to be skipped here, or one that happens to be 1 would be taken for
		// the end of the stream.
		if (b == 3)
			r.skip(1);
		else if (b == 2)
			r.skip(4);
	}
	Common::ByteReader fields = r.sub(r.offset(), r.size() - r.offset());
	r.seek(streamStart);

	draw_destSpriteX = left;
	draw_destSpriteY = top;
	while (true) {
		const byte b = r.u8();
		if (r.failed() || b == 1)
			break;
		draw_destSurface = kBackSurface;
		if (b == 3) {
			const byte v = r.u8();
			// Font and colour share one byte: 0x2F selects font 2 and colour 15.
			draw_fontIndex = v >> 4;
			draw_frontColor = v & 0x0F;
		} else if (b == 2) {
			draw_destSpriteX = (int16)(left + r.s16le());
			draw_destSpriteY = (int16)(top + r.s16le());
		} else if (b == 186) {
			// Each code 186 uses up the next 23-byte record, so records must stand in the order of
			// their codes. Format and variable index lie at bytes 17 and 18.
			Common::ByteReader field = fields.take(23);
			if (field.failed()) {
				warning("draw_printText: %s: text item %d has too few field records", game_curTotFile, index);
				continue;
			}
			field.skip(17);
			const byte format = field.u8();
			const int16 varIndex = field.s16le();
			char text[kTextBufferSize];
			fieldText(format, varIndex, text, sizeof(text));
			FontDesc *f = font(draw_fontIndex, "draw_printText");
			const int16 charWidth = f ? f->charWidth : 0;
			const int16 start = draw_destSpriteX;
			draw_textToPrint = text;
			draw_transparency = 1;
			draw_spriteOperation(DRAW_PRINTTEXT);
			// Without bit 0x80 the pen ends one character after the field's start, however long
			// the value was. With it, the pen stays behind the printed text.
			if (!(format & 0x80)) {
				draw_destSpriteX = (int16)(start + charWidth);
				continue;
			}
			bool space = false;
			if (r.current() && *r.current() == ' ') {
				space = true;
				draw_destSpriteX += charWidth;
				// A run of spaces after such a field shrinks to a single character width.
				while (r.current() && *r.current() == ' ')
					r.skip(1);
			}
			if (r.remaining() >= 5 && r.current()[0] == 2) {
				const int16 storedY = (int16)(r.current()[3] | (r.current()[4] << 8));
				if (storedY == draw_destSpriteY) {
					r.skip(5);
					if (!space)
						draw_destSpriteX += charWidth;
				}
			}
		} else {
			draw_letterToPrint = (char)b;
			draw_transparency = 1;
			draw_spriteOperation(DRAW_DRAWLETTER);
			// Looked up directly, as font() would log a warning for each letter of a slot that has
			// no bitmap font.
			FontDesc *f = (draw_fontIndex >= 0 && draw_fontIndex < kFontSlots) ? draw_fonts[draw_fontIndex] : nullptr;
			if (f)
				draw_destSpriteX += f->charWidth;
		}
	}

	draw_renderFlags = savedFlags;
	if (draw_renderFlags & 4)
		warning("draw_printText: Input not supported!");
	if ((draw_renderFlags & 8) && *scen_captureCounter != 0) {
		(*scen_captureCounter)--;
		game_capturePop(1);
	}
}

} // End of namespace Gob
