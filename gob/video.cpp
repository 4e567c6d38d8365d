// Video surfaces and the VGA driver: surfaces in memory, the clipped primitives, the
// packed sprite forms, letters of the .let fonts and the palette.
#include "gob/video.h"

#include "common/debug.h"
#include "common/system.h"
#include "gob/global.h"
#include "gob/cdrom.h"
#include "gob/collision.h"
#include "gob/draw.h"
#include "gob/drawcmd.h"
#include "gob/goblin.h"
#include "gob/sound.h"
#include "gob/video.h"
#include "gob/util.h"
#include "graphics/surface.h"

#include <cstdlib>
#include <cstring>

namespace Gob {

// Draws in software on surfaces of one byte per pixel and hands the picture and its colours to the
// platform. The vid_ drawing functions check their arguments, note the touched area through
// markScreen, then let the driver in vid_pFakeDriver write the pixels; the packed form in
// vid_spriteUncompressor writes them itself. vid_copyChangesToScreen later sends the noted
// rectangles and empties the list, so pixels written straight into the primary buffer are not
// noted. Colours take another path: they are stored in vid_curPalette and sent at once.
// vid_initPrimary(0x13) has to come first, since without a driver the primitives return silently.
SurfaceDesc *vid_primarySurface;
int16 vid_screenWidth = 320, vid_screenHeight = 200;
int16 vid_allocatedSprites;
byte vid_setAllPalette;
byte vid_doRangeClamp = 1;
VideoDriver *vid_pFakeDriver;
byte vid_curPalette[768];

namespace {

// Static, unlike the other descriptors: vid_freeSurfDesc knows it by its address and must not pass
// it to free().
SurfaceDesc primaryDesc;
// Owned here. markScreen compares this pointer, not the descriptor, to tell whether a drawing
// lands on the screen's surface.
byte *primaryPixels;
int16 currentMode = 3;

// What was drawn on the screen's surface since the platform was last given it: corners
// inclusive, inside the surface. A rectangle that overlaps one noted grows it; when there are
// too many, one holds them all.
struct ScreenRect {
	int16 left, top, right, bottom;
};
const int kMaxScreenRects = 16;
ScreenRect screenRects[kMaxScreenRects];
int screenRectCount;
// The platform has not been given the surface since it was made.
bool screenWhole = true;

// The result is the box around both, which may take in pixels neither had; that only costs a
// larger copy.
void unite(ScreenRect &to, const ScreenRect &r) {
	if (r.left < to.left)
		to.left = r.left;
	if (r.top < to.top)
		to.top = r.top;
	if (r.right > to.right)
		to.right = r.right;
	if (r.bottom > to.bottom)
		to.bottom = r.bottom;
}

// Takes int so that sums such as x + width - 1 do not wrap at 16 bits. Callers may pass areas that
// stick out; they are cut here.
void markScreen(const SurfaceDesc *dest, int left, int top, int right, int bottom) {
	if (!dest || !dest->pixels || dest->pixels != primaryPixels)
		return;
	if (left < 0)
		left = 0;
	if (top < 0)
		top = 0;
	if (right >= primaryDesc.width)
		right = primaryDesc.width - 1;
	if (bottom >= primaryDesc.height)
		bottom = primaryDesc.height - 1;
	// While screenWhole is set the next copy sends the full surface, so there is nothing to note.
	if (left > right || top > bottom || screenWhole)
		return;
	const ScreenRect added = {(int16)left, (int16)top, (int16)right, (int16)bottom};
	// The grown rectangle is not compared with the later ones. With 0..10 and 20..30 noted, adding
	// 5..25 makes 0..25, which overlaps the second; those pixels are just sent twice.
	for (int i = 0; i < screenRectCount; i++) {
		ScreenRect &r = screenRects[i];
		if (left <= r.right && right >= r.left && top <= r.bottom && bottom >= r.top) {
			unite(r, added);
			return;
		}
	}
	// The 17th separate rectangle folds the list into one box, which keeps the array in bounds at
	// the price of a bigger copy.
	if (screenRectCount == kMaxScreenRects) {
		for (int i = 1; i < screenRectCount; i++)
			unite(screenRects[0], screenRects[i]);
		unite(screenRects[0], added);
		screenRectCount = 1;
		return;
	}
	screenRects[screenRectCount++] = added;
}

bool inside(const SurfaceDesc *s, int x, int y) { return s && s->pixels && x >= 0 && y >= 0 && x < s->width && y < s->height; }

// Callback for Graphics::drawLine, with the surface passed through data. Its test of each pixel is
// what clips a line, because the end points arrive uncut.
void plotInside(int x, int y, int color, void *data) {
	SurfaceDesc *dest = (SurfaceDesc *)data;
	if (inside(dest, x, y))
		dest->pixels[y * dest->width + x] = (byte)color;
}

// Both corners belong to the area, so swapping them leaves the area unchanged.
void orderCorners(int16 &left, int16 &top, int16 &right, int16 &bottom) {
	if (left > right) {
		const int16 t = left;
		left = right;
		right = t;
	}
	if (top > bottom) {
		const int16 t = top;
		top = bottom;
		bottom = t;
	}
}

// start + count must not exceed 256. The platform gets four bytes per colour, the last one 0; a
// component of 63 goes out as 252 | 3 = 255, and 32 as 128 | 2 = 130.
void sendColors(int start, int count) {
	byte colors[256 * 4];
	for (int i = 0; i < count; i++) {
		colors[i * 4] = vid_expandColor(vid_curPalette[(start + i) * 3]);
		colors[i * 4 + 1] = vid_expandColor(vid_curPalette[(start + i) * 3 + 1]);
		colors[i * 4 + 2] = vid_expandColor(vid_curPalette[(start + i) * 3 + 2]);
		colors[i * 4 + 3] = 0;
	}
	util_system()->setPalette(colors, start, count);
}

} // End of anonymous namespace

// Returns the module to a state without driver or screen. Other surfaces are not tracked here, so
// their holders still have to free them.
void vid_reset() {
	delete vid_pFakeDriver;
	vid_pFakeDriver = nullptr;
	free(primaryPixels);
	primaryPixels = nullptr;
	memset(&primaryDesc, 0, sizeof(primaryDesc));
	vid_primarySurface = nullptr;
	vid_screenWidth = 320;
	vid_screenHeight = 200;
	vid_allocatedSprites = 0;
	vid_setAllPalette = 0;
	vid_doRangeClamp = 1;
	memset(vid_curPalette, 0, sizeof(vid_curPalette));
	currentMode = 3;
	screenRectCount = 0;
	screenWhole = true;
}

// The mode is ignored and an existing driver is kept, so a repeated call allocates nothing.
void vid_initDriver(int16 vidMode) {
	(void)vidMode;
	warning("STUB: vid_initDriver");
	if (!vid_pFakeDriver)
		vid_pFakeDriver = new VGAVideoDriver();
}

void vid_freeDriver() {
	delete vid_pFakeDriver;
	vid_pFakeDriver = nullptr;
	warning("STUB: vid_freeDriver");
}

// The global videoMode must be 0x13 whatever mode is asked for. Mode -1 counts as 3, and 3 leaves
// driver, surface and palette untouched.
void vid_initPrimary(int16 mode) {
	if ((mode != 0x13 && mode != 3 && mode != -1) || videoMode != 0x13)
		error("vid_initPrimary: Video mode 0x%x is not supported!", mode);
	if (mode == -1)
		mode = 3;
	currentMode = mode;
	if (mode == 3)
		return;
	vid_initDriver(mode);
	vid_primarySurface = vid_initSurfDesc(mode, 320, 200, kPrimaryFlag);
	if (draw_paletteDesc)
		vid_setFullPalette(draw_paletteDesc);
}

// Returns the shared primary surface or a new block that the caller gives back with
// vid_freeSurfDesc.
SurfaceDesc *vid_initSurfDesc(int16 vidMode, int16 width, int16 height, int16 flags) {
	// Counted before the size check and the allocation, so both failing exits below take it back.
	if (flags != kPrimaryFlag)
		vid_allocatedSprites++;
	if (vidMode != 0x13)
		error("vid_initSurfDesc: Only VGA 0x13 mode is supported!");
	if (flags & 1)
		return vid_primarySurface;
	if (flags & kPrimaryFlag) {
		// Asked for twice at start: the one buffer serves.
		if (!primaryPixels) {
			// Cleared: the screen is shown before anything is drawn on it.
			primaryPixels = (byte *)calloc(320, 200);
			if (!primaryPixels)
				return nullptr;
		}
		primaryDesc.width = 320;
		primaryDesc.height = 200;
		primaryDesc.reserved1 = 0;
		primaryDesc.reserved2 = 1;
		primaryDesc.vidMode = 0x13;
		primaryDesc.pixels = primaryPixels;
		primaryDesc.reserved3 = 0;
		vid_screenWidth = 320;
		vid_screenHeight = 200;
		// A newly made screen has nothing on the platform yet: old rectangles are dropped and the
		// next copy sends everything.
		screenRectCount = 0;
		screenWhole = true;
		return &primaryDesc;
	}
	// The limit is 4194304 pixels: 2048 x 2048 passes, 2049 x 2048 is refused. The largest int16
	// product still fits in an int32.
	if (width <= 0 || height <= 0 || (int32)width * height > kSurfaceMaxPixels) {
		warning("vid_initSurfDesc: refused surface of %d x %d", width, height);
		vid_allocatedSprites--;
		return nullptr;
	}
	// Flag 0x20 asks for a descriptor alone. Its pixels stay null, which the driver's primitives
	// take as nothing to draw.
	const int32 size = (flags & 0x20) ? 0 : vid_getRectSize(width, height, 0, vidMode);
	// Cleared: a surface nothing has drawn on yet (the cursor strip of a game that loads
	// no cursor) is shown as colour 0, never as what the memory held.
	SurfaceDesc *desc = (SurfaceDesc *)calloc(1, sizeof(SurfaceDesc) + size);
	if (!desc) {
		vid_allocatedSprites--;
		return nullptr;
	}
	desc->width = width;
	desc->height = height;
	desc->reserved1 = 0;
	desc->reserved2 = (flags & 2) ? 0x81 : 1;
	// 0x13 becomes 0x93; code that tests the mode masks with 0x7F to get 0x13 back.
	desc->vidMode = (int16)(vidMode | 0x80);
	// The pixels lie right behind the descriptor in the same block, so one free() releases both
	// and pixels must never be freed alone.
	desc->pixels = size ? (byte *)(desc + 1) : nullptr;
	desc->reserved3 = 0;
	return desc;
}

void vid_freeSurfDesc(SurfaceDesc *surfDesc) {
	if (!surfDesc)
		return;
	vid_allocatedSprites--;
	if (surfDesc == &primaryDesc) {
		free(primaryPixels);
		primaryPixels = nullptr;
		// vid_primarySurface may still point at this descriptor; the null makes drawing and
		// vid_copyChangesToScreen skip it.
		primaryDesc.pixels = nullptr;
		return;
	}
	free(surfDesc);
}

// Mode 0x13 takes one byte per pixel. The others round the width up to whole groups of 4 or 8: 10
// x 10 with flag 0 gives 3 * 10 * 1 = 30 in mode 5 and 2 * 10 * 4 = 80 in the default case.
int32 vid_getRectSize(int16 width, int16 height, int16 flag, int16 mode) {
	if ((mode & 0x7F) == 0x13)
		return (int32)width * height;
	warning("vid_getRectSize: Video mode %d is not fully supported!", mode & 0x7F);
	switch (mode & 0x7F) {
	case 5:
	case 7:
		return ((width + 3) / 4) * height * (flag + 1);
	case 0x14:
	case 0x15:
	case 0x16:
		return ((width + 3) / 4) * height * 4;
	default:
		return ((width + 7) / 8) * height * (flag + 4);
	}
}

// Cuts the source rectangle first to the source, then to what fits at x, y. With vid_doRangeClamp
// at 0 the values go on as given, and the driver then draws nothing for a negative left, top, x or
// y.
void vid_drawSprite(SurfaceDesc *source, SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, int16 x,
                    int16 y, int16 transp) {
	if (!source || !dest || !vid_pFakeDriver)
		return;
	if (vid_doRangeClamp) {
		orderCorners(left, top, right, bottom);
		if (right < 0 || bottom < 0 || left >= source->width || top >= source->height)
			return;
		// The target moves by the columns cut off, so the rest stays in place: left -3 with x 10
		// becomes left 0 with x 13.
		if (left < 0) {
			x -= left;
			left = 0;
		}
		if (top < 0) {
			y -= top;
			top = 0;
		}
		if (right >= source->width)
			right = (int16)(source->width - 1);
		if (bottom >= source->height)
			bottom = (int16)(source->height - 1);
		if (x >= dest->width || y >= dest->height)
			return;
		// Here the source start moves instead: x -5 with left 0 becomes x 0 with left 5.
		if (x < 0) {
			left -= x;
			x = 0;
		}
		if (y < 0) {
			top -= y;
			y = 0;
		}
		// Catches a sprite wholly beyond the left or top edge: 16 columns at x -20 give left 20
		// and right 15.
		if (left > right || top > bottom)
			return;
		// On a surface 320 wide, x 310 with source columns 0..19 would end at 329; right becomes 9
		// and columns 310..319 are filled.
		if (x + (right - left) >= dest->width)
			right = (int16)(left + dest->width - x - 1);
		if (y + (bottom - top) >= dest->height)
			bottom = (int16)(top + dest->height - y - 1);
	}
	markScreen(dest, x, y, x + right - left, y + bottom - top);
	vid_pFakeDriver->drawSprite(source, dest, left, top, right, bottom, x, y, transp);
}

// Clips whatever vid_doRangeClamp says, because the driver's fillRect refuses a rectangle that
// sticks out instead of cutting it. Only the low byte of color is used.
void vid_fillRect(SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, int16 color) {
	if (!dest || !vid_pFakeDriver)
		return;
	orderCorners(left, top, right, bottom);
	if (right < 0 || bottom < 0 || left >= dest->width || top >= dest->height)
		return;
	if (left < 0)
		left = 0;
	if (top < 0)
		top = 0;
	if (right >= dest->width)
		right = (int16)(dest->width - 1);
	if (bottom >= dest->height)
		bottom = (int16)(dest->height - 1);
	markScreen(dest, left, top, right, bottom);
	vid_pFakeDriver->fillRect(dest, left, top, right, bottom, (byte)color);
}

void vid_drawLine(SurfaceDesc *dest, int16 x0, int16 y0, int16 x1, int16 y1, int16 color) {
	// A level or upright line is a fill one pixel thick, and a single point comes this way too.
	if (x0 == x1 || y0 == y1) {
		vid_fillRect(dest, x0, y0, x1, y1, color);
		return;
	}
	if (!dest || !vid_pFakeDriver)
		return;
	// Notes the box around the line, so a diagonal marks far more than it draws.
	markScreen(dest, x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 > x1 ? x0 : x1, y0 > y1 ? y0 : y1);
	vid_pFakeDriver->drawLine(dest, x0, y0, x1, y1, (byte)color);
}

void vid_putPixel(int16 x, int16 y, int16 color, SurfaceDesc *dest) {
	if (!inside(dest, x, y) || !vid_pFakeDriver)
		return;
	markScreen(dest, x, y, x, y);
	vid_pFakeDriver->putPixel(x, y, (byte)color, dest);
}

void vid_clearSurf(SurfaceDesc *desc) {
	if (desc)
		vid_fillRect(desc, 0, 0, (int16)(desc->width - 1), (int16)(desc->height - 1), 0);
}

void vid_drawLetter(unsigned char item, int16 x, int16 y, FontDesc *fontDesc, int16 transp, int16 fg, int16 bg,
                    SurfaceDesc *dest) {
	if (!fontDesc || !dest || !vid_pFakeDriver)
		return;
	if (item < fontDesc->firstChar || item > fontDesc->lastChar)
		return;
	// The whole letter cell is noted, even when transp leaves its background as it was.
	markScreen(dest, x, y, x + fontDesc->charWidth - 1, y + fontDesc->charHeight - 1);
	vid_pFakeDriver->drawLetter(item, x, y, fontDesc, (byte)fg, (byte)bg, (byte)transp, dest);
}

void vid_drawPackedSprite(const byte *sprBuf, uint32 size, int16 width, int16 height, int16 x, int16 y, int16 transp,
                          SurfaceDesc *dest) {
	// The form with a header is tried first. True also covers a null dest, which is why dest can
	// be read below without a test.
	if (vid_spriteUncompressor(sprBuf, size, width, height, x, y, transp, dest))
		return;
	if ((dest->vidMode & 0x7F) != 0x13)
		error("vid_drawPackedSprite: Vide mode 0x%x is not fully supported!", dest->vidMode & 0x7F);
	if (!vid_pFakeDriver)
		return;
	markScreen(dest, x, y, x + width - 1, y + height - 1);
	vid_pFakeDriver->drawPackedSprite(sprBuf, size, width, height, x, y, (byte)transp, dest);
}

// False means only that the data is not in this form. True means it has been dealt with, even if
// it was too short or had no area, so the caller does not read it as runs.
bool vid_spriteUncompressor(const byte *sprBuf, uint32 size, int16 srcWidth, int16 srcHeight, int16 x, int16 y,
                            int16 transp, SurfaceDesc *destDesc) {
	if (!destDesc)
		return true;
	if ((destDesc->vidMode & 0x7F) != 0x13)
		error("vid_spriteUncompressor: Video mode 0x%x is not supported!", destDesc->vidMode & 0x7F);
	// The bytes 1, 2 mark this form; the third selects raw pixels when it is 2 and the packed form
	// otherwise.
	if (!sprBuf || size < 3 || sprBuf[0] != 1 || sprBuf[1] != 2)
		return false;
	if (srcWidth <= 0 || srcHeight <= 0)
		return true;

	if (sprBuf[2] == 2) {
		// Taken in 64 bits so that the product cannot wrap; size - 3 cannot either, as size is at
		// least 3 here. A 16 x 16 sprite needs 259 bytes in all.
		if ((uint64)srcWidth * srcHeight > size - 3) {
			warning("vid_spriteUncompressor: raw sprite of %d x %d has only %u bytes", srcWidth, srcHeight, size - 3);
			return true;
		}
		// A temporary descriptor over the caller's bytes lets vid_drawSprite do the clipping and
		// noting. The const is cast away, but a source is only read.
		SurfaceDesc source;
		source.width = srcWidth;
		source.height = srcHeight;
		source.reserved1 = 0;
		source.reserved2 = 1;
		source.vidMode = 0x93;
		source.pixels = (byte *)sprBuf + 3;
		source.reserved3 = 0;
		vid_drawSprite(&source, destDesc, 0, 0, (int16)(srcWidth - 1), (int16)(srcHeight - 1), x, y, transp);
		return true;
	}

	// The packed header takes seven bytes; those at 5 and 6 are not read.
	if (size < 7)
		return true;
	// Needed here because this path writes the pixels without going through another vid_ function.
	markScreen(destDesc, x, y, x + srcWidth - 1, y + srcHeight - 1);
	// Low byte first: 0x40, 0x01 means 320 pixels to produce.
	const uint32 count = sprBuf[3] | (sprBuf[4] << 8);
	const byte *in = sprBuf + 7;
	const byte *end = sprBuf + size;
	// The last 4096 pixels, from which later ones are copied. A copy may reach places not yet
	// written, so these starting values are part of the format. Writing begins at 4078, the window
	// size less 18, the longest copy.
	byte window[4096];
	memset(window, 0x20, 4078);
	memset(window + 4078, 0, 18);
	uint32 writeIndex = 4078;
	uint32 produced = 0;
	int curX = 0, curY = 0;
	uint32 flags = 0;
	int flagBits = 0;
	// Puts out one pixel and answers whether more are wanted. Clipped and transparent pixels still
	// enter the window and advance the position, since later copies refer to them.
	auto emit = [&](byte pixel) {
		const int px = x + curX, py = y + curY;
		if (!(pixel == 0 && transp) && inside(destDesc, px, py))
			destDesc->pixels[py * destDesc->width + px] = pixel;
		window[writeIndex] = pixel;
		writeIndex = (writeIndex + 1) & 4095;
		produced++;
		if (++curX == srcWidth) {
			curX = 0;
			curY++;
		}
		return curY < srcHeight && produced < count;
	};
	bool more = count > 0;
	while (more && in < end) {
		// One flag byte serves eight items, lowest bit first: 0x05 means literal, copy, literal,
		// then five copies. Data that ends early leaves the sprite partly drawn.
		if (flagBits == 0) {
			flags = *in++;
			flagBits = 8;
			if (in >= end)
				break;
		}
		const bool literal = flags & 1;
		flags >>= 1;
		flagBits--;
		if (literal) {
			more = emit(*in++);
		} else {
			if (end - in < 2)
				break;
			// The offset is a place in the window, not a distance back. Bytes 0x34, 0x52 give
			// offset 0x534 and length 2 + 3 = 5.
			const uint32 offset = in[0] | ((in[1] & 0xF0) << 4);
			const uint32 length = (in[1] & 0x0F) + 3;
			in += 2;
			// Pixel by pixel, because a copy may read what it has just written: an offset one
			// behind writeIndex repeats the last pixel.
			for (uint32 i = 0; i < length && more; i++)
				more = emit(window[(offset + i) & 4095]);
		}
	}
	return true;
}

void vid_copyChangesToScreen() {
	SurfaceDesc *screen = vid_primarySurface;
	if (!screen || !screen->pixels)
		return;
	OSystem *system = util_system();
	if (screenWhole || screen->pixels != primaryPixels) {
		// A surface other than the primary buffer is sent whole on each call and must be 320 wide
		// with at least 200 rows.
		system->copyRectToScreen(screen->pixels, 320, 0, 0, 320, 200);
		// Stays set while another surface is shown, so that the first copy after switching back
		// sends the primary buffer in full.
		screenWhole = screen->pixels != primaryPixels;
		screenRectCount = 0;
		return;
	}
	const int pitch = primaryDesc.width;
	for (int i = 0; i < screenRectCount; i++) {
		const ScreenRect &r = screenRects[i];
		// The corners are inclusive, hence the + 1: columns 10..19 are 10 wide.
		system->copyRectToScreen(primaryPixels + r.top * pitch + r.left, pitch, r.left, r.top, r.right - r.left + 1,
		                         r.bottom - r.top + 1);
	}
	screenRectCount = 0;
}

// Components are stored as 6-bit values and widened only when sent. An index outside 0..255 is
// ignored.
void vid_setPalElem(int16 index, char red, char green, char blue, int16 unused, int16 vidMode) {
	(void)unused;
	if (vidMode != 0x13)
		error("vid_setPalElem: Video mode 0x%x is not supported!", vidMode);
	if (index < 0 || index > 255)
		return;
	vid_curPalette[index * 3] = (byte)red;
	vid_curPalette[index * 3 + 1] = (byte)green;
	vid_curPalette[index * 3 + 2] = (byte)blue;
	sendColors(index, 1);
}

void vid_setPalette(PalDesc *palDesc) {
	if (videoMode != 0x13)
		error("vid_setPalette: Video mode 0x%x is not supported!", videoMode);
	if (!palDesc || !palDesc->vgaPal)
		return;
	// With the flag clear only the first 16 colours change and the other 240 stay. vgaPal must
	// hold 48 or 768 bytes accordingly.
	const int count = vid_setAllPalette ? 256 : 16;
	memcpy(vid_curPalette, palDesc->vgaPal, count * 3);
	sendColors(0, count);
}

void vid_setFullPalette(PalDesc *palDesc) {
	// Despite the name, only 16 colours are set while vid_setAllPalette is 0.
	if (!vid_setAllPalette) {
		vid_setPalette(palDesc);
		return;
	}
	if (!palDesc || !palDesc->vgaPal)
		return;
	memcpy(vid_curPalette, palDesc->vgaPal, 768);
	sendColors(0, 256);
}

// ---- the driver ----

void VGAVideoDriver::drawSprite(SurfaceDesc *source, SurfaceDesc *dest, int16 left, int16 top, int16 right,
                                int16 bottom, int16 x, int16 y, int16 transp) {
	// A negative start is refused, not cut; below, only the far edges are trimmed.
	if (!source->pixels || !dest->pixels || x < 0 || y < 0 || x >= dest->width || y >= dest->height || left < 0 ||
	    top < 0)
		return;
	int width = right - left + 1, height = bottom - top + 1;
	// The copy never leaves either surface, whoever clipped it before.
	if (width > source->width - left)
		width = source->width - left;
	if (height > source->height - top)
		height = source->height - top;
	if (width > dest->width - x)
		width = dest->width - x;
	if (height > dest->height - y)
		height = dest->height - y;
	if (width <= 0 || height <= 0)
		return;
	int srcPitch = source->width, dstPitch = dest->width;
	const byte *src = source->pixels + top * srcPitch + left;
	byte *dst = dest->pixels + y * dstPitch + x;
	if (!transp && width == srcPitch && width == dstPitch) {
		// Whole rows of both: one block, which memmove copies right however it overlaps.
		memmove(dst, src, (size_t)width * height);
		return;
	}
	// Onto lower rows of the same surface: from the bottom up, so no row is overwritten
	// before it is read.
	if (source == dest && y > top) {
		// With the pitches negated the same loop runs upwards: for 10 rows it starts at row 9.
		src += (height - 1) * srcPitch;
		dst += (height - 1) * dstPitch;
		srcPitch = -srcPitch;
		dstPitch = -dstPitch;
	}
	for (int row = 0; row < height; row++, src += srcPitch, dst += dstPitch) {
		if (!transp) {
			// On one surface a row can overlap itself sideways, which memcpy would not allow.
			memmove(dst, src, width);
		} else {
			// Index 0 is the see-through colour: it leaves the destination pixel alone.
			for (int i = 0; i < width; i++)
				if (src[i])
					dst[i] = src[i];
		}
	}
}

void VGAVideoDriver::fillRect(SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, byte color) {
	if (!dest->pixels || left < 0 || top < 0 || right >= dest->width || bottom >= dest->height || left > right ||
	    top > bottom)
		return;
	const int width = right - left + 1;
	byte *row = dest->pixels + top * dest->width + left;
	// Full-width rows follow each other without gaps, so one memset covers them all.
	if (width == dest->width) {
		memset(row, color, (size_t)width * (bottom - top + 1));
		return;
	}
	for (int y = top; y <= bottom; y++, row += dest->width)
		memset(row, color, width);
}

void VGAVideoDriver::putPixel(int16 x, int16 y, byte color, SurfaceDesc *dest) {
	if (inside(dest, x, y))
		dest->pixels[y * dest->width + x] = color;
}

void VGAVideoDriver::drawLetter(unsigned char item, int16 x, int16 y, FontDesc *fontDesc, byte fg, byte bg,
                                byte transp, SurfaceDesc *dest) {
	if (item < fontDesc->firstChar || item > fontDesc->lastChar)
		return;
	// Glyphs lie one after another: with a glyphSize of 8, the letter firstChar + 2 starts 16
	// bytes in.
	const byte *data = fontDesc->glyphData + (item - fontDesc->firstChar) * fontDesc->glyphSize;
	const byte *end = fontDesc->dataPtr + fontDesc->dataSize;
	const int rowBytes = fontDesc->glyphSize > 8 ? 2 : 1;
	for (int row = 0; row < fontDesc->charHeight; row++) {
		// Bytes past the font's file read as blank.
		const byte b0 = data < end ? data[0] : 0;
		const byte b1 = rowBytes == 2 && data + 1 < end ? data[1] : 0;
		// The first byte goes into the high half, so 0x8000 is the leftmost pixel for rows of one
		// or two bytes. A first byte of 0xA0 sets columns 0 and 2.
		uint16 bits = (uint16)((b0 << 8) | b1);
		data += rowBytes;
		for (int col = 0; col < fontDesc->charWidth; col++) {
			if (bits & 0x8000)
				putPixel((int16)(x + col), (int16)(y + row), fg, dest);
			else if (!transp)
				putPixel((int16)(x + col), (int16)(y + row), bg, dest);
			bits <<= 1;
		}
	}
}

void VGAVideoDriver::drawLine(SurfaceDesc *dest, int16 x0, int16 y0, int16 x1, int16 y1, byte color) {
	Graphics::drawLine(x0, y0, x1, y1, color, plotInside, dest);
}

// Decodes runs whose first byte holds the colour (0..15) in its high half. Runs go on across row
// ends, and clipped or transparent ones still move the position.
void VGAVideoDriver::drawPackedSprite(const byte *sprBuf, uint32 size, int16 width, int16 height, int16 x, int16 y,
                                      byte transp, SurfaceDesc *dest) {
	if (!sprBuf || width <= 0 || height <= 0)
		return;
	const byte *in = sprBuf;
	const byte *end = sprBuf + size;
	int curX = 0, curY = 0;
	while (curY < height && in < end) {
		const byte b = *in++;
		const byte color = b >> 4;
		int length;
		// Bit 3 marks a short run of 1 to 8 pixels: 0x5A is colour 5, 2 + 1 = 3 pixels.
		if (b & 8) {
			length = (b & 7) + 1;
		} else {
			if (in >= end)
				break;
			// A long run takes a second byte and reaches 2048 pixels: 0x51, 0x2C is colour 5,
			// 0x12C + 1 = 301 pixels.
			length = (((b & 7) << 8) | *in++) + 1;
		}
		// A run covers pieces of rows: each piece is cut to the destination and filled at once.
		while (length > 0 && curY < height) {
			// With width 16 and curX 10, a run of 20 splits into 6 and 14.
			const int piece = length < width - curX ? length : width - curX;
			const int py = y + curY;
			if (!(transp && color == 0) && dest->pixels && py >= 0 && py < dest->height) {
				// Here to is one past the last column, unlike the inclusive corners used
				// elsewhere.
				int from = x + curX, to = x + curX + piece;
				if (from < 0)
					from = 0;
				if (to > dest->width)
					to = dest->width;
				if (from < to)
					memset(dest->pixels + py * dest->width + from, color, to - from);
			}
			length -= piece;
			curX += piece;
			if (curX == width) {
				curX = 0;
				curY++;
			}
		}
	}
}

} // End of namespace Gob
