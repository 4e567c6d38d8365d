// The game picture: palette and fades, scrolling between rooms, the per-frame redraw of
// changed 16x8 blocks, the sprite pass, full-screen sequences and the walk-grid overlay.
#ifndef SKY_SCREEN_H
#define SKY_SCREEN_H

#include "common/mutex.h"
#include "common/types.h"

#include <atomic>

class OSystem;

namespace Sky {

class Disk;
class SkyCompact;
struct Compact;

class Screen {
public:
	enum {
		kScreenSize = 320 * 200,
		kGameSize = 320 * 192,
		kGridX = 20,     // block grid: 20 columns of 16 pixels
		kGridY = 24,     // 24 rows of 8 lines
		kGridW = 16,
		kGridH = 8,
		kBlockSize = 128,
		kSeqGridX = 20,  // sequence grid: 16x16 blocks
		kSeqGridY = 12,
		kMaxSortSprites = 30,
		kBlockRedraw = 0x80,
		kBlockCopy = 0x01
	};

	// Sets the platform screen to 320x200 and sends the built-in colours 240-255.
	Screen(OSystem *system, Disk *disk, SkyCompact *compact);
	~Screen();

	// Palette data: 256 triples of 6-bit components (768 bytes).
	void setPalette(uint16 fileNum);
	void setPaletteData(const byte *data);
	// Colours 0-239 at half brightness; the palette itself stays.
	void dimPalette();
	// Loads a 320x200 picture as the current one and shows it.
	void showScreen(uint16 fileNum);
	// Copies the top 320x192 of a picture to the platform screen.
	void showScreenData(const byte *pic);
	void blankScreen();
	// Clears the current picture and shows it.
	void clearScreen();

	// Scroll codes 123 (in from the right) and 321 (from the left) scroll; others fade.
	void fnFadeDown(uint32 scroll);
	void fnFadeUp(uint32 palNum, uint32 scroll);
	void paletteFadeUp(uint16 fileNr);
	void paletteFadeUpData(const byte *data);
	void fnDrawScreen(uint32 palette, uint32 scroll);

	// The per-frame redraw: background blocks, sprites, then the changed blocks to the platform.
	void recreate();
	void drawSprites();
	void flushToScreen(bool update);
	// Every block redrawn from the background at the next recreate.
	void forceRefresh();
	// Draws one sprite frame of a compact (data holds size bytes).
	void drawSprite(const byte *spriteData, uint32 size, Compact *sprCompact);

	void playSequence(uint16 fileNum);
	void playItemSequence(uint16 itemNum);
	void abortSequence();
	void waitForSequenceEnd();
	void waitForTick();
	// 50 times a second from the engine's timer (timer thread).
	void onTimerTick();
	bool sequenceRunning() const { return _seqRunning != 0; }
	// Frames the running sequence has still to show.
	uint32 seqFramesLeft() {
		Common::StackLock lock(_seqMutex);
		return _seqFramesLeft;
	}

	// Outlines the blocked cells of a walk grid (120 bytes) over the picture.
	void showWalkGrid(const byte *grid);

	byte *giveCurrent() { return _currentScreen; }
	const byte *givePalette() const { return _palette; }
	const byte *blockGrid() const { return _blockGrid; }

private:
	Screen(const Screen &);
	Screen &operator=(const Screen &);

	struct SortStruct {
		uint16 yCood;
		Compact *compact;
		const byte *sprite;
		uint32 size;
	};

	void convertPalette(const byte *inPal, byte *outPal);
	void sendPalette(const byte *pal);
	void paletteStep(uint32 startMillis, uint32 step);
	void showFadeStep(uint32 startMillis, uint32 step, bool changed);
	void drawLayerSprites(uint8 layer);
	void drawSortedSprites();
	void sortSprites(SortStruct *list, uint32 count);
	void applyForegroundMask();
	void maskColumn(const byte *image, uint32 imageSize, const byte *grid, uint32 column, uint32 startRow);
	void markSpriteBlocks(uint8 flags);
	void sequenceTick();
	void processSequence();
	void freeSequence();
	void drawGridBox(uint32 x, uint32 y);
	// Compacts of a draw list, following continuations; f(compact) for each.
	template<typename F>
	void forEachInDrawList(uint16 listId, F f);

	OSystem *_system;
	Disk *_skyDisk;
	SkyCompact *_skyCompact;

	byte _palette[256 * 4];
	byte _sequenceGrid[kSeqGridX * kSeqGridY];
	std::atomic<uint8> _tickFlag;
	byte *_blockGrid;
	byte *_currentScreen;
	byte *_scrollScreen;

	uint32 _seqFramesLeft;
	uint32 _seqDelay;
	byte *_seqData;
	uint32 _seqSize;
	uint32 _seqNextFrame; // read position in _seqData
	std::atomic<uint8> _seqRunning;
	uint8 _seqFromItem;
	// Held by the timer's sequence step and by whatever replaces the picture or the sequence.
	Common::Mutex _seqMutex;

	uint32 _spriteW, _spriteH, _spriteX, _spriteY;
	uint32 _cutLeft, _cutRight;
};

} // End of namespace Sky

#endif
