// Broken Sword 1: rooms, their layers and parallax, sprites, scrolling, palette and fades.
#ifndef SWORD1_SCREEN_H
#define SWORD1_SCREEN_H

#include "common/types.h"

#include <vector>

class OSystem;

namespace Sword1 {

class ObjectMan;
class ResMan;
class Text;

struct RoomInfo {
	uint32 layers; // 0 for an empty row, else 1-4
	uint32 width;  // a multiple of 16, at least 640
	uint32 height; // a multiple of 8, at least 400
	uint32 gridWidth;
	uint32 layerResources[4];
	uint32 gridResources[3];
	uint32 palette;       // colours 0-183
	uint32 spritePalette; // colours 184-255
	uint32 parallax[2];   // 0 = none
};

struct SortEntry {
	uint32 id;
	int32 y;
};

class Screen {
public:
	static const int kMaxSpriteList = 20;
	static const uint32 kUnpackBufferSize = 50000;
	static const int kMaxScaledWidth = 160;
	static const uint16 kNoRoom = 0xFFFF;

	Screen(OSystem *system, ResMan *resMan, ObjectMan *objMan);
	~Screen();
	void setTextManager(Text *text) { _textMan = text; }

	// Sets up and releases a room (0-99).
	void enterRoom(uint16 room);
	void leaveRoom();
	// 0 the fore list, 1 the sorted list, 2 the back list; other lists are ignored.
	void addToGraphicList(uint8 listId, uint32 objId);
	// Draws the room buffer from the lists and empties them.
	void buildFrame();
	// Palette work, then the changed parts of the window to the back end, and presents it.
	void updateDisplay();
	// The window half way between the shown and the new scroll position; true when shown.
	bool showHalfScrollFrame();
	void setScrollTarget(int x, int y);
	void loadPalette(uint8 start, uint16 length, uint32 resourceId, bool fadeUp);
	void startFadeDown();
	void startFadeUp();
	bool isFading() const { return _fadeStep != 0; }
	void forceFullRefresh();
	void setRoomParallax(uint16 room, uint32 resourceId);
	void fnFlash(uint8 colour);
	// A 40 x 40 icon box straight to the back end; fadeMask: 8 x 8 thresholds, or null.
	void drawIcon(uint16 x, uint16 y, uint32 resourceId, uint32 frame, const uint8 *fadeMask, int8 fadeLevel);

	// The frame decoders. Each writes at most destLen pixels and reads at most srcLen bytes;
	// the result is the number of pixels written (the rest of dest is set to 0).
	static uint32 unpackRuns7(const byte *src, uint32 srcLen, byte *dest, uint32 destLen);
	static uint32 unpackZeroRuns(const byte *src, uint32 srcLen, byte *dest, uint32 destLen);
	static uint32 unpackFillCopy(const byte *src, uint32 srcLen, byte *dest, uint32 destLen);
	// Shrinks (or grows) a width x height sprite by scale / 256 into dest (destLen bytes);
	// false, writing nothing, when the result would not fit or the scale is 0.
	static bool shrinkSprite(const byte *src, uint16 width, uint16 height, uint32 scale, byte *dest, uint32 destLen,
	                         uint16 *outWidth, uint16 *outHeight);

	// A parallax image's head: at least 640 x 400 and a line table inside its size bytes.
	static bool parallaxValid(const byte *data, uint32 size, uint16 *sizeX, uint16 *sizeY);
	// Draws image lines py on into dest (destWidth x destHeight) at (left, top), drawW x drawH
	// pixels, skipping px pixels of each line; lines past the image's last are left alone.
	// With bands, only the lines of dest whose band of 8 (bands[line / 8]) is set are drawn.
	static void drawParallax(const byte *data, uint32 size, byte *dest, uint16 destWidth, uint16 destHeight, int32 left,
	                         int32 top, int32 drawW, int32 drawH, uint32 px, uint32 py, const byte *bands = nullptr);

	uint16 room() const { return _room; }
	const byte *roomBuffer() const { return _roomBuffer; }
	uint16 roomWidth() const { return _roomWidth; }
	uint16 roomHeight() const { return _roomHeight; }
	const byte *palette() const { return _palette; }
	const byte *shownPalette() const { return _shownPalette; }
	uint8 fadeStep() const { return _fadeStep; }
	const RoomInfo &roomInfo(uint16 room) const { return _roomTable[room]; }

	static const RoomInfo kRoomTable[100];

private:
	void drawObject(uint32 id);
	void clipSprite(int32 *x, int32 *y, int32 *w, int32 *h, uint32 *skip);
	void blitSprite(const byte *src, uint32 pitch, int32 x, int32 y, int32 w, int32 h);
	void maskWithLayers(int32 x, int32 y, int32 w, int32 h);
	void drawLayerBlock(int layer, uint32 block, int32 cellX, int32 cellY);
	void renderParallax(const byte *data, uint32 size);
	void stepFade();
	void sendPalette(const byte *pal, uint start, uint count);
	void copyWindowRect(int32 roomX, int32 roomY, int32 w, int32 h);
	void restoreBackground();
	const RoomInfo &checkedRoom(uint16 room) const;

	OSystem *_system;
	ResMan *_resMan;
	ObjectMan *_objMan;
	Text *_textMan;

	uint16 _room;
	byte *_roomBuffer;
	byte *_dirtyGrid;
	// Cells that sprites were drawn into since the room buffer was last built: the next build
	// puts the background back there only, when the scroll positions it was built at hold.
	byte *_drawnGrid;
	bool _bufferBuilt;
	// The last build put the whole background back, or (when not) the bands of 8 lines
	// where it put some back or sprites were drawn: elsewhere the buffer holds the parallax
	// drawn at the same place before.
	bool _builtWhole = true;
	std::vector<byte> _builtBands;
	int32 _builtScroll[4]; // SCROLL_X, SCROLL_Y and the shown position at the last build
	const byte *_maskGrids[3];
	uint32 _maskEntries[3];
	const byte *_layerData[4];
	uint32 _layerBlocks[4]; // blocks of the foreground layers
	const byte *_parallaxData[2];
	uint32 _parallaxSize[2];
	uint32 _openParallax[2]; // the ids opened by enterRoom
	byte *_unpackBuffer;
	byte *_scaleBuffer;
	bool _redrawAll;
	uint16 _shownScrollX, _shownScrollY;

	uint32 _foreList[kMaxSpriteList];
	uint32 _backList[kMaxSpriteList];
	SortEntry _sortList[kMaxSpriteList];
	uint8 _foreLength, _backLength, _sortLength;

	uint16 _roomWidth, _roomHeight, _gridWidth, _gridHeight;
	byte _palette[256 * 4];
	byte _shownPalette[256 * 4];
	uint8 _fadeStep;
	int8 _fadeDelta;
	bool _paletteBlack;

	RoomInfo _roomTable[100]; // the rows of kRoomTable; parallax ids change at run time
};

} // End of namespace Sword1

#endif
