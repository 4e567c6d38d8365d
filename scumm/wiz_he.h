// Wiz images and polygons of the HE games.
#ifndef SCUMM_WIZ_HE_H
#define SCUMM_WIZ_HE_H

#include "common/rect.h"
#include "common/types.h"

namespace Scumm {

class ScummEngine_v70he;

// Draw flags of an image request.
enum WizImageFlags {
	kWIFUsePalette = 0x1,     // the state's RGBS becomes the game palette
	kWIFRemap = 0x2,          // pixels go through the state's RMAP
	kWIFPrintImage = 0x4,
	kWIFBlitToScreen = 0x8,   // into the back buffer, then copied to the front
	kWIFDrawFront = 0x10,     // into the front buffer, only marked dirty
	kWIFDrawToMemory = 0x20,  // into a new buffer the caller frees
	kWIFPolygon = 0x40,       // mapped onto a polygon
	kWIFFlipX = 0x400,
	kWIFFlipY = 0x800
};

// Which fields of WizParameters a request gave.
enum WizProcessFlags {
	kWPFPosition = 0x1,
	kWPFShadow = 0x4,
	kWPFScale = 0x8,
	kWPFAngle = 0x10,
	kWPFFlags = 0x20,
	kWPFRemap = 0x40,
	kWPFClipBox = 0x200,
	kWPFState = 0x400,
	kWPFFileName = 0x800,
	kWPFEmptyWidth = 0x2000,
	kWPFEmptyHeight = 0x4000,
	kWPFPalette = 0x8000,
	kWPFDstResNum = 0x10000,
	kWPFFillColor = 0x20000,
	kWPFFillBox = 0x40000,
	kWPFExtraImage = 0x80000,
	kWPFField390 = 0x200000
};

// One draw request; for a polygon request x1 is the polygon id.
struct WizImage {
	int32 resNum;
	int32 x1;
	int32 y1;
	int32 zorder;
	int32 state;
	int32 flags;     // WizImageFlags
	int32 shadow;    // image holding the XMAP, 0 none
	int32 field_390; // passed through
	int32 palette;   // HE palette slot, 0 the default
};

// The parameter block of a process request.
struct WizParameters {
	char fileName[260]; // zero-terminated
	Common::Rect box;   // clip box of a draw, area of a fill
	int32 processFlags; // WizProcessFlags
	int32 processMode;
	int32 compressionType;
	int32 fileWriteMode;
	int32 angle; // degrees
	int32 scale; // 256 = 1:1
	int32 emptyWidth, emptyHeight;
	int32 extraImage;
	byte remapNewColor[256];
	byte remapEntries[256];
	int32 remapCount; // entries of remapEntries used
	int32 dstResNum;  // 0 the screen
	int32 fillColor;
	Common::Rect fillBox; // rectangle, line ends, or the point at left/top
	int32 spriteId, spriteGroup, spriteValue;
	WizImage img;
};

class Wiz {
public:
	explicit Wiz(ScummEngine_v70he *vm);
	virtual ~Wiz();

	enum { kNumImages = 255 };
	// The RMAP marker: a table set by a script, used as it stands.
	enum : uint32 { kRemapMarker = 0x01234567 };

	ScummEngine_v70he *_vm;

	// ---- images, drawing and the queue ----

	WizImage _images[kNumImages];
	uint16 _imagesNum;
	// Clip rectangle of draws that give none, when enabled.
	Common::Rect _clipOverride;
	bool _clipOverrideEnabled;

	// The WIZH sizes of a state; fatal when the image or its header is missing.
	void getWizImageDim(int resNum, int state, int32 &w, int32 &h);
	// 1 for an AWIZ image, the number of OFFS entries of a MULT one.
	int getWizImageStates(int resNum);
	// The SPOT hotspot, 0, 0 without one.
	void loadImgSpot(int resNum, int state, int16 &x, int16 &y);
	// Type 0 the compression type; 1..4 whether the state has RGBS, RMAP, TRNS, XMAP.
	int getWizImageData(int resNum, int state, int type);

	// The new buffer (kWIFDrawToMemory, the caller frees it with free()), the destination
	// image's pixels (dstResNum), else a non-null marker; null when the clip lies outside.
	byte *drawWizImage(int resNum, int state, int x1, int y1, int zorder, int shadow, int field_390,
	                   const Common::Rect *clipBox, int flags, int dstResNum, int palette);
	// Draws now, or queues while the room is being entered.
	void displayWizImage(const WizImage &wi);
	// Draws every queued image and empties the queue.
	void flushWizBuffer();
	void clearWizBuffer();
	void displayWizComplexImage(const WizParameters &params);
	// Area of the main screen into a new image resNum, packed raw (0) or RLE (1).
	void captureWizImage(int resNum, const Common::Rect &r, bool backBuffer, int compType);
	void processWizImage(const WizParameters &params);

	// ---- codecs (no engine state) ----

	// The source rectangle of a srcw x srch picture placed at (x, y) in a dstw x dsth
	// destination, and where it lands; false when nothing is left.
	static bool calcClipRects(int dstw, int dsth, int srcx, int srcy, int srcw, int srch, const Common::Rect *rect,
	                          Common::Rect &srcRect, Common::Rect &dstRect);
	// Decodes a compressed Wiz image into a buffer of dstw x dsth at (srcx, srcy), clipped to
	// rect and the buffer; palPtr and xmapPtr may be null. Reads are bounded by the resource
	// holding src; srcSize bounds them for other memory.
	static void copyWizImage(byte *dst, const byte *src, int dstw, int dsth, int srcx, int srcy, int srcw, int srch,
	                         const Common::Rect *rect, int flags, const byte *palPtr, const byte *xmapPtr);
	static void copyWizImage(byte *dst, const byte *src, uint32 srcSize, int dstw, int dsth, int srcx, int srcy,
	                         int srcw, int srch, const Common::Rect *rect, int flags, const byte *palPtr,
	                         const byte *xmapPtr);
	// Raw pictures (one byte a pixel, or two with the colour first); transColor -1 is none.
	static void copyRawWizImage(byte *dst, const byte *src, uint32 srcSize, int dstw, int dsth, int srcx, int srcy,
	                            int srcw, int srch, const Common::Rect *rect, int flags, const byte *palPtr,
	                            int transColor);
	static void copyRaw16BitWizImage(byte *dst, const byte *src, uint32 srcSize, int dstw, int dsth, int srcx,
	                                 int srcy, int srcw, int srch, const Common::Rect *rect, int flags,
	                                 const byte *palPtr, int transColor);
	// Decodes srcRect of a Wiz RLE picture into dst (dstPitch bytes a row); xmap (image
	// colour x 256 + existing pixel) and palette may be null.
	static void decompressWizImage(byte *dst, int dstPitch, const Common::Rect &srcRect, const byte *src,
	                               const byte *xmapPtr, const byte *palPtr);
	static void decompressWizImage(byte *dst, int dstPitch, const byte *src, uint32 srcSize,
	                               const Common::Rect &srcRect, int flags, const byte *palPtr, const byte *xmapPtr);
	// Bytes the area of src (srcPitch a row) takes packed; written to dst when not null.
	static uint32 wizPackType0(byte *dst, const byte *src, int srcPitch, const Common::Rect &rCapt, byte transColor);
	static uint32 wizPackType1(byte *dst, const byte *src, int srcPitch, const Common::Rect &rCapt, byte transColor);

	// ---- image files, editing and queries ----

	// Image file load (3) and save (4) of process requests.
	void processWizImageLoad(const WizParameters &params);
	void processWizImageSave(const WizParameters &params);
	// Process mode 6: remap entries of an image state.
	void remapWizImagePal(const WizParameters &params);
	// Marks the state's RMAP as set by a script and writes the request's entries into it.
	void setRemapEntries(int resNum, int state, const WizParameters &params);
	void createWizEmptyImage(const WizParameters &params);
	void fillWizRect(const WizParameters &params);
	void fillWizLine(const WizParameters &params);
	void fillWizPixel(const WizParameters &params);
	// 1 when the image draws a pixel at (x, y), else 0.
	int isWizPixelNonTransparent(int resNum, int state, int x, int y, int flags);
	int getWizPixelColor(int resNum, int state, int x, int y, int flags);
	// The mouse cursor from the image's state 0.
	void loadWizCursor(int resNum);

	// An actor's auxiliary frame of w x h at (x, y) into dst; its copy codes take pixels
	// from background at the same place (skipped when null). Both are dstw wide, dsth high.
	static void copyAuxImage(byte *dst, byte *background, const byte *src, int dstw, int dsth, int x, int y, int w,
	                         int h);
	static void copyAuxImage(byte *dst, byte *background, const byte *src, uint32 srcSize, int dstw, int dsth, int x,
	                         int y, int w, int h);
	// Pixel queries on one state's data of w x h; srcSize bounds every read.
	static int getRawWizPixelColor(const byte *data, uint32 srcSize, int x, int y, int w, int h, int color);
	static int isRLEWizPixelNonTransparent(const byte *data, uint32 srcSize, int x, int y, int w, int h);
	static int getRLEWizPixelColor(const byte *data, uint32 srcSize, int x, int y, int w, int h, int color);
	// Adds each pixel of rCapt to histogram[colour].
	static void computeRawWizHistogram(uint32 *histogram, const byte *data, uint32 srcSize, int srcPitch,
	                                   const Common::Rect &rCapt);
	static void computeRLEWizHistogram(uint32 *histogram, const byte *data, uint32 srcSize,
	                                   const Common::Rect &rCapt);

	// ---- block lookup ----

	// The payload of the state's block with the tag and its size; null when absent. State -1
	// searches the top level only.
	const byte *findWizBlock(uint32 tag, int resNum, int state, uint32 *size = nullptr);
	// The same over a resource's bytes (res: the AWIZ or MULT block, resSize its bytes).
	static const byte *findWizBlockIn(uint32 tag, const byte *res, uint32 resSize, int state,
	                                  uint32 *size = nullptr);
	// The transparent colour of raw draws: -1 when the game has none.
	int transparentColor();
	// VAR_WIZ_TCOLOR's value; fatal when the game has no such variable.
	int wizTransColorVar();
	// The bytes from p to the end of the resource holding it; unbounded for other memory.
	static uint32 resourceBytesFrom(const byte *p);

	// ---- polygons and flood fill ----

	// Defines the room's polygons from its POLD block.
	void polygonLoad(const byte *polygons);
	void deleteLocalPolygons();
	// The id of a polygon holding the point, 0 none.
	int polygonHit(int id, int x, int y);
	void drawWizPolygon(int resNum, int state, int id, int flags, int shadow, int dstResNum, int palette);
	void drawWizComplexPolygon(int resNum, int state, int po_x, int po_y, int shadow, int angle, int zoom,
	                           const Common::Rect *r, int flags, int dstResNum, int palette);
	// Process mode 12.
	void fillWizFlood(const WizParameters &params);

	// The room's polygons; kept in the save.
	struct WizPolygon {
		Common::Point vert[5];
		Common::Rect bound;
		int32 id;
		int32 numVerts;
		bool flag;
	};
	enum { kNumPolygons = 200 };
	WizPolygon _polygons[kNumPolygons] = {};
};

} // End of namespace Scumm

#endif
