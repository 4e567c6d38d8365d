// Virtual screens, the camera record and the strip renderer of room and object images.
#ifndef SCUMM_GFX_H
#define SCUMM_GFX_H

#include "common/rect.h"
#include "common/types.h"
#include "graphics/surface.h"

namespace Scumm {

class ScummEngine;

enum VirtScreenNumber {
	kMainVirtScreen = 0, // the room
	kTextVirtScreen = 1, // messages
	kVerbVirtScreen = 2, // verbs and inventory
	kUnkVirtScreen = 3   // the spare band
};

enum {
	kTextTransparent = 253, // a text-surface pixel without text
	kHercW = 720,
	kHercH = 350,
	kVirtScreenStrips = 81,
	kUsageStrips = 410,
	kUsageBitRestored = 95,
	kUsageBitDirty = 96
};

// One horizontal band of the game screen. The visible pixel (x, y) lies at
// scrollX + y * pitch + x of the buffers; a room strip s at 8 * s of a line.
struct VirtScreen : Graphics::Surface {
	int32 number;          // VirtScreenNumber
	uint16 topLine;        // screen line where the band starts
	uint16 scrollX;        // buffer offset of the visible window
	bool doubleBuffered;
	byte *backPixels;      // the clean background, or null
	uint16 dirtyTop[kVirtScreenStrips];
	uint16 dirtyBottom[kVirtScreenStrips]; // 0: strip clean

	byte *getPixels(int x, int y) const { return (byte *)pixels + scrollX + y * pitch + x; }
	byte *getBackPixels(int x, int y) const { return backPixels + scrollX + y * pitch + x; }
	void setDirtyRange(int top, int bottom) {
		for (int i = 0; i < kVirtScreenStrips; i++) {
			dirtyTop[i] = (uint16)top;
			dirtyBottom[i] = (uint16)bottom;
		}
	}
};

enum CameraMode {
	kCameraNormal = 1,
	kCameraFollowActor = 2,
	kCameraPanning = 3
};

struct CameraData {
	Common::Point _cur;      // centre of the view in room pixels
	Common::Point _target;
	Common::Point _speedSum;
	Common::Point _previous; // the centre at the previous frame
	int32 _leftEdge, _rightEdge;
	uint8 _followedActor;
	uint8 _mode;             // CameraMode, 0 after engine start
	bool _chasing;
};

// The light around the pointer in dark rooms.
struct FlashLight {
	int32 left, top, width, height;
	byte *pixels;
	uint16 stripsX, stripsY; // size in strips; 0: no light
	bool shown;
};

// The cursor record.
struct CursorData {
	int32 hotX, hotY, width, height;
	uint8 animated;     // colour animation on
	uint8 animationStep;
};

// One colour cycle: colours start..end rotate every delay ticks.
struct ColorCycle {
	uint16 delay;   // 0: off
	uint16 counter;
	uint16 flags;   // bit 1: backward
	byte start;
	byte end;
};

// Where the colour and mask streams of a version 2 room stand at the start of each strip.
struct StripTable {
	int32 colorOffset[160]; // colour-stream position at each 8-column group
	int32 colorRun[160];    // pending run there
	int32 colorValue[160];  // the command byte in force there (bit 7: repeat mode)
	int32 maskOffset[120];  // mask-stream position of the strip's first value byte
	int32 maskRun[120];     // bytes left in the run, with the run flag 0x80
	// The colour each line last set, at each 8-column group: repeat runs draw it.
	byte lineColors[160][128];
	int32 colorStrips;      // entries recorded
	int32 maskStrips;
};
// Frees a version 2 strip table.
void freeStripTable(StripTable *table);

// The strip renderer of room and object images and of their masks.
class Gdi {
public:
	enum DrawBitmapFlags {
		kDrawMaskOr = 1,        // OR masks into transparent strips instead of replacing
		kDrawMaskAllPlanes = 2, // the object's one mask goes into every plane
		kDrawObjectImage = 8
	};

	explicit Gdi(ScummEngine *vm);
	~Gdi();

	// Strips across the screen: the width / 8, plus 1 in versions 7 and 8.
	void resetStripCount();
	void roomChanged(byte *room, uint32 imageOffset, byte keyColor);
	// The number of planes; list[0] the strip directory, list[1..] the plane directories
	// or null.
	int getZPlanes(const byte *image, const byte **list, bool bmapImage) const;
	// x: the buffer strip to draw at; y: the band line; stripnr: the first image strip;
	// shift: pixels (0..7) right of the strip's edge, for images placed on the screen.
	void drawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
	                int numstrip, byte flag, int shift = 0);
	void drawBMAPBg(const byte *image, VirtScreen *vs);
	void drawBMAPObject(const byte *image, VirtScreen *vs, int obj, int x, int y, int w, int h);
	// Back buffer to front over a main-band rectangle, marked dirty.
	void copyVirtScreenBuffers(Common::Rect rect, int dirtybit = 0);
	// Restores lines top..bottom-1 of visible strip strip of the main band.
	void resetBackground(int top, int bottom, int strip);
	// Lines top..bottom-1 of one visible strip.
	struct StripRows {
		int top, bottom;
	};
	// What resetBackground does for each range, a line of neighbouring strips at a time.
	// Strip i's ranges are rows[i * perStrip] on, counts[i] of them, disjoint and in order.
	void resetBackgroundRows(const StripRows *rows, int perStrip, const int *counts, int strips);
	// The mask byte of strip x, line y, plane z.
	byte *getMaskBuffer(int x, int y, int z);

	// One strip of an image; true when it is transparent. end is where the image's data
	// ends: no decoder reads at or past it.
	bool decompressBitmap(byte *dst, int dstPitch, const byte *src, int numLinesToProcess,
	                      const byte *end = nullptr);
	void decodeMaskStrip(byte *dst, const byte *src, int height, const byte *end = nullptr);
	void decodeMaskStripOr(byte *dst, const byte *src, int height, const byte *end = nullptr);
	void decodeMaskStripTmsk(byte *dst, const byte *tmsk, const byte *src, int height,
	                         const byte *tmskEnd = nullptr, const byte *end = nullptr);
	void decodeStripHE(byte *dst, int dstPitch, const byte *src, int width, int height, bool transparent,
	                   const byte *end = nullptr);

	ScummEngine *_vm;
	int32 _numZBuffer;      // planes of the current room, 1..8 (plane 0 the text mask)
	int32 _planeOffsets[8]; // of each plane in rtBuffer 9
	int32 _numStrips;
	uint8 _colorOffset;
	byte *_colorMap;        // the engine's room colour map
	uint8 _keyColor;        // transparent colour of the room
	uint8 _paletteBits;
	uint8 _paletteMask;
	int32 _columnRewind;    // height * pitch - 1
	bool _zPlanesOff;       // masks are not decoded
	bool _drawingObject;
	StripTable *_v2Strips;
	// The strip being drawn is the leftmost of its buffer (nothing to its left).
	bool _leftmostStrip;
	// Lines of each z-plane in rtBuffer 9.
	int32 _zPlaneHeight;

	// The strip decoders: 8 columns of height lines from src, at most to end.
	void decodeStrip16Colour(byte *dst, int dstPitch, const byte *src, int height, const byte *end);
	void decodeStripRaw(byte *dst, int dstPitch, const byte *src, int height, const byte *end);
	void decodeStripRuns(byte *dst, int dstPitch, const byte *src, int height, const byte *end);
	void decodeStripNibbles(byte *dst, int dstPitch, const byte *src, int height, const byte *end);
	void decodeStripLocalPalette(byte *dst, int dstPitch, const byte *src, int height, const byte *end);
	void decodeStripDelta(byte *dst, int dstPitch, const byte *src, int height, const byte *end);
	void decodeStrip3DO(byte *dst, int dstPitch, const byte *src, int height, bool transparent, const byte *end);
	void decodeStripBasicV(byte *dst, int dstPitch, const byte *src, int height, bool transparent, const byte *end);
	void decodeStripBasicH(byte *dst, int dstPitch, const byte *src, int height, bool transparent, const byte *end);
	void decodeStripComplex(byte *dst, int dstPitch, const byte *src, int height, bool transparent, const byte *end);

	// The pictures of versions 1 and 2: NES tiles, C64 cells, the version 2 strip table.
	void decodeNESRoom(const byte *room);
	void unpackC64Room(const byte *room);
	StripTable *generateStripTable(const byte *src, int width, int height, StripTable *table);
	// x in tiles, y, width and height in pixels.
	void prepareNESObject(const byte *image, int x, int y, int width, int height);
	void unpackC64Object(const byte *image, int width, int height);
	void drawStripsV2(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr, int numstrip);
	void drawStripNES(byte *dst, int dstPitch, int stripnr, int top, int height);
	void drawStripC64Object(byte *dst, int dstPitch, int stripnr, int width, int height);
	void drawStripC64Background(byte *dst, int dstPitch, int stripnr, int height);
	void drawMaskNES(int stripnr, int top, int height);
	void drawMaskC64(int stripnr, int top, int height, int imageStrip);
	// C64 packing: size bytes of dst from src, never reading at or past end.
	void unpackC64Data(const byte *src, const byte *end, byte *dst, int size);
	// A NES tile set into dst (at most dstSize bytes); the bytes written.
	int unpackNESTiles(const byte *src, const byte *end, byte *dst, int dstSize);

	// C64 cells: 2 bits a pixel, colours 0..3 of the cell being drawn.
	byte _c64Colors[4] = {};
	byte _c64Charset[2048] = {};
	byte _c64ObjectCells[2048] = {}; // characters, colours, mask characters of the object
	byte _c64RoomCells[4096] = {};   // cell (column s, row y) at y + s * rows
	byte _c64RoomColors[4096] = {};
	byte _c64MaskCells[4096] = {};
	byte _c64MaskChars[4096] = {};
	int32 _c64RoomColumns = 0, _c64RoomRows = 0;
	int32 _c64ObjectColumns = 0, _c64ObjectRows = 0;
	// NES tiles: columns 0, 1 and the two after the room are empty.
	byte _nesTiles[16][64] = {};
	byte _nesObjectTiles[16][64] = {};
	byte _nesAttributes[64] = {};      // 2-bit palettes, one byte per 4x4 tiles
	byte _nesObjectAttributes[64] = {};
	byte _nesMasks[16][8] = {};        // one bit per tile column
	byte _nesObjectMasks[16][8] = {};
	int32 _nesObjectLeft = 0;
	bool _nesHasMasks = false;

private:
	Gdi(const Gdi &);
	Gdi &operator=(const Gdi &);
};

// What a BOMP image is drawn with.
struct BompDrawData {
	Graphics::Surface dst; // the destination, pixels at its visible start
	int32 x, y;
	int32 srcwidth, srcheight;
	const byte *dataptr;
	byte scale_x, scale_y; // 255: 100 %
	const byte *maskPtr;
	int32 shadowMode;
};

void copyStrip8(byte *dst, int dstPitch, const byte *src, int height);
// Rectangle copy and fill, one block operation when the rows are whole.
void blit(byte *dst, int dstPitch, const byte *src, int srcPitch, int w, int h);
void fill(byte *dst, int dstPitch, byte color, int w, int h);
void clearStrip8(byte *dst, int dstPitch, int height);

} // End of namespace Scumm

#endif
