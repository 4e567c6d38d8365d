// Video surfaces and the VGA driver: surfaces in memory, the clipped primitives, the
// packed sprite forms, letters of the .let fonts and the palette.
#ifndef GOB_VIDEO_H
#define GOB_VIDEO_H

#include "common/types.h"

namespace Gob {

struct FontDesc;

struct SurfaceDesc {
	int16 width;
	int16 height;
	byte reserved1;  // 0
	byte reserved2;  // 1, or 0x81 with a second plane
	int16 vidMode;   // 0x13 for the primary surface, 0x93 for the others
	byte *pixels;    // width x height palette indices, rows top to bottom
	int16 reserved3; // 0
};

struct PalDesc {
	byte *vgaPal; // 256 entries of three 6-bit values
	int16 *extra1;
	int16 *extra2;
};

enum {
	kPrimaryFlag = 0x80,
	kSurfaceMaxPixels = 0x400000 // larger surfaces are refused
};

class VideoDriver {
public:
	VideoDriver() {}
	virtual ~VideoDriver() {}
	virtual void drawSprite(SurfaceDesc *source, SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom,
	                        int16 x, int16 y, int16 transp) = 0;
	virtual void fillRect(SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, byte color) = 0;
	virtual void putPixel(int16 x, int16 y, byte color, SurfaceDesc *dest) = 0;
	virtual void drawLetter(unsigned char item, int16 x, int16 y, FontDesc *fontDesc, byte fg, byte bg, byte transp,
	                        SurfaceDesc *dest) = 0;
	virtual void drawLine(SurfaceDesc *dest, int16 x0, int16 y0, int16 x1, int16 y1, byte color) = 0;
	// size: the bytes of data.
	virtual void drawPackedSprite(const byte *sprBuf, uint32 size, int16 width, int16 height, int16 x, int16 y,
	                              byte transp, SurfaceDesc *dest) = 0;
};

// The one driver: 320 x 200 with 256 colours. Every primitive stays inside its surfaces.
class VGAVideoDriver final : public VideoDriver {
public:
	void drawSprite(SurfaceDesc *source, SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, int16 x,
	                int16 y, int16 transp) override;
	void fillRect(SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, byte color) override;
	void putPixel(int16 x, int16 y, byte color, SurfaceDesc *dest) override;
	void drawLetter(unsigned char item, int16 x, int16 y, FontDesc *fontDesc, byte fg, byte bg, byte transp,
	                SurfaceDesc *dest) override;
	void drawLine(SurfaceDesc *dest, int16 x0, int16 y0, int16 x1, int16 y1, byte color) override;
	void drawPackedSprite(const byte *sprBuf, uint32 size, int16 width, int16 height, int16 x, int16 y, byte transp,
	                      SurfaceDesc *dest) override;
};

extern SurfaceDesc *vid_primarySurface;
extern int16 vid_screenWidth, vid_screenHeight;
extern int16 vid_allocatedSprites;
extern byte vid_setAllPalette;
extern byte vid_doRangeClamp;
extern VideoDriver *vid_pFakeDriver;
// The screen's colours as last set, three 6-bit values each.
extern byte vid_curPalette[768];

void vid_reset();

void vid_initDriver(int16 vidMode);
void vid_freeDriver();
void vid_initPrimary(int16 mode);
// Null (with a warning) for a size of 0 or less or over 4 M pixels, or when memory runs out.
SurfaceDesc *vid_initSurfDesc(int16 vidMode, int16 width, int16 height, int16 flags);
void vid_freeSurfDesc(SurfaceDesc *surfDesc);
int32 vid_getRectSize(int16 width, int16 height, int16 flag, int16 mode);

void vid_drawSprite(SurfaceDesc *source, SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, int16 x,
                    int16 y, int16 transp);
void vid_fillRect(SurfaceDesc *dest, int16 left, int16 top, int16 right, int16 bottom, int16 color);
void vid_drawLine(SurfaceDesc *dest, int16 x0, int16 y0, int16 x1, int16 y1, int16 color);
void vid_putPixel(int16 x, int16 y, int16 color, SurfaceDesc *dest);
void vid_clearSurf(SurfaceDesc *desc);
// Letters outside the font's codes draw nothing; pixels outside the surface are skipped.
void vid_drawLetter(unsigned char item, int16 x, int16 y, FontDesc *fontDesc, int16 transp, int16 fg, int16 bg,
                    SurfaceDesc *dest);
// size: the bytes of data; nothing is read past them.
void vid_drawPackedSprite(const byte *sprBuf, uint32 size, int16 width, int16 height, int16 x, int16 y, int16 transp,
                          SurfaceDesc *dest);
bool vid_spriteUncompressor(const byte *sprBuf, uint32 size, int16 srcWidth, int16 srcHeight, int16 x, int16 y,
                            int16 transp, SurfaceDesc *destDesc);

// Gives the platform's screen what was drawn on the screen's surface since the last call:
// the whole surface the first time after it was made (or when vid_primarySurface is some
// other surface), then only the rectangles drawn on.
void vid_copyChangesToScreen();

// 6-bit component to 8 bits: (c << 2) | (c >> 4).
inline byte vid_expandColor(byte c) { return (byte)((c << 2) | (c >> 4)); }
void vid_setPalElem(int16 index, char red, char green, char blue, int16 unused, int16 vidMode);
void vid_setPalette(PalDesc *palDesc);
void vid_setFullPalette(PalDesc *palDesc);

} // End of namespace Gob

#endif
