// The game picture: palette and fades, scrolling between rooms, the per-frame redraw of
// changed 16x8 blocks, the sprite pass, full-screen sequences and the walk-grid overlay.
#include "sky/screen.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "sky/compact.h"
#include "sky/disk.h"
#include "sky/logic.h"
#include "sky/sky.h"
#include "sky/struc.h"

#include <cstdlib>
#include <cstring>

namespace Sky {

namespace {

// Colours 240-255, 6-bit components: set once, never part of a game palette.
const byte kTopPalette[16 * 3] = {
	0, 0, 0, 38, 38, 38, 63, 63, 63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 54, 54, 54,
	45, 47, 49, 32, 31, 41, 29, 23, 37, 23, 18, 30, 49, 11, 11, 39, 5, 5, 29, 1, 1, 63, 63, 63,
};

// 256 colours of three bytes each. Shorter palette data are refused before convertPalette, which
// reads this many bytes without a check of its own.
const uint32 kPaletteBytes = 768;
// 32 steps of 20 ms make a fade last 640 ms.
const uint32 kFadeSteps = 32;
const uint32 kFadeStepMillis = 20;
const uint32 kGameColours = 240;
const uint32 kScrollCodeRight = 123;
const uint32 kScrollCodeLeft = 321;
const uint32 kBackgroundSize = Screen::kGridX * Screen::kGridY * Screen::kBlockSize;
const uint32 kScreenMaxListLinks = 256;
// Waiting for the timer gives up after this long without a tick, so a timer that stopped
// cannot freeze the game.
const uint32 kTickTimeout = 1000;

// Fills the low bits from the top ones, so that the full range is reached: 63 gives 252 + 3 = 255,
// 32 gives 128 + 2 = 130. v must be at most 63.
uint8 expand6(uint8 v) {
	return (uint8)((v << 2) + (v >> 4));
}

} // End of anonymous namespace

Screen::Screen(OSystem *system, Disk *disk, SkyCompact *compact)
    : _system(system), _skyDisk(disk), _skyCompact(compact), _tickFlag(0), _blockGrid(nullptr),
      _currentScreen(nullptr), _scrollScreen(nullptr), _seqFramesLeft(0), _seqDelay(0), _seqData(nullptr), _seqSize(0),
      _seqNextFrame(0), _seqRunning(0), _seqFromItem(0), _spriteW(0), _spriteH(0), _spriteX(0), _spriteY(0),
      _cutLeft(0), _cutRight(0) {
	_system->initSize(kGameScreenWidth, kFullScreenHeight, -1);
	_blockGrid = (byte *)malloc(kGridX * kGridY);
	memset(_blockGrid, kBlockRedraw, kGridX * kGridY);
	// Always a picture to draw into, even before the first room.
	_currentScreen = (byte *)calloc(kScreenSize, 1);
	memset(_sequenceGrid, 0, sizeof(_sequenceGrid));

	memset(_palette, 0, sizeof(_palette));
	for (uint32 i = 0; i < 16; i++) {
		byte *p = _palette + (kGameColours + i) * 4;
		p[0] = expand6(kTopPalette[i * 3]);
		p[1] = expand6(kTopPalette[i * 3 + 1]);
		p[2] = expand6(kTopPalette[i * 3 + 2]);
	}
	// The one call that sends all 256 colours. sendPalette stops at colour 239, so game palettes
	// leave these last 16 as they are on the platform.
	_system->setPalette(_palette, 0, 256);
}

Screen::~Screen() {
	Common::StackLock lock(_seqMutex);
	_seqRunning = 0;
	freeSequence();
	free(_blockGrid);
	free(_currentScreen);
	free(_scrollScreen);
}

// Turns 3-byte entries into 4-byte ones. The mask keeps each component within what expand6 takes,
// and the fourth byte stays 0 in every palette, which the fades count on when they compare or skip
// it.
void Screen::convertPalette(const byte *inPal, byte *outPal) {
	for (uint32 i = 0; i < 256; i++) {
		outPal[i * 4] = expand6(inPal[i * 3] & 63);
		outPal[i * 4 + 1] = expand6(inPal[i * 3 + 1] & 63);
		outPal[i * 4 + 2] = expand6(inPal[i * 3 + 2] & 63);
		outPal[i * 4 + 3] = 0;
	}
}

void Screen::sendPalette(const byte *pal) {
	_system->setPalette(pal, 0, kGameColours);
}

void Screen::setPalette(uint16 fileNum) {
	byte *pal = _skyDisk->loadFile(fileNum);
	if (!pal || _skyDisk->lastLoadSize() < kPaletteBytes) {
		warning("Screen::setPalette: can't load file nr. %d", fileNum);
		free(pal);
		return;
	}
	setPaletteData(pal);
	free(pal);
}

void Screen::setPaletteData(const byte *data) {
	convertPalette(data, _palette);
	sendPalette(_palette);
	_system->updateScreen();
}

void Screen::dimPalette() {
	byte half[256 * 4];
	for (uint32 i = 0; i < sizeof(half); i++)
		half[i] = (byte)(_palette[i] >> 1);
	sendPalette(half);
}

void Screen::showScreen(uint16 fileNum) {
	byte *pic = _skyDisk->loadFile(fileNum);
	const uint32 size = pic ? _skyDisk->lastLoadSize() : 0;
	{
		// The timer's sequence step draws into _currentScreen under this mutex, so the picture may
		// only be swapped while it is held. The file is loaded before that, so the timer does not
		// wait for the disk.
		Common::StackLock lock(_seqMutex);
		free(_currentScreen);
		if (!pic) {
			warning("Screen::showScreen: can't load file nr. %d", fileNum);
			_currentScreen = (byte *)calloc(kScreenSize, 1);
			return;
		}
		// A short file is padded with zeros to full size, because drawing and sequences write
		// anywhere within kScreenSize. A file that is long enough becomes the picture itself and
		// is freed with it.
		if (size < kScreenSize) {
			_currentScreen = (byte *)calloc(kScreenSize, 1);
			memcpy(_currentScreen, pic, size);
			free(pic);
		} else {
			_currentScreen = pic;
		}
	}
	showScreenData(_currentScreen);
}

void Screen::showScreenData(const byte *pic) {
	_system->copyRectToScreen(pic, kGameScreenWidth, 0, 0, kGameScreenWidth, kGameScreenHeight);
	_system->updateScreen();
}

void Screen::blankScreen() {
	memset(_currentScreen, 0, kScreenSize);
	showScreenData(_currentScreen);
}

void Screen::clearScreen() {
	// Only the 192 game lines are cleared here. The last 8 lines of the buffer keep their
	// contents, unlike in blankScreen.
	memset(_currentScreen, 0, kGameSize);
	showScreenData(_currentScreen);
}

void Screen::forceRefresh() {
	memset(_blockGrid, kBlockRedraw, kGridX * kGridY);
}

// Sleeps until step (1-32) of a fade that began at startMillis is due to end.
void Screen::paletteStep(uint32 startMillis, uint32 step) {
	// The deadline counts from the start of the fade, so a slow step is made up for by the next
	// ones: from 1000, step 5 is due at 1100. The signed difference also holds when the
	// millisecond counter wraps.
	const uint32 deadline = startMillis + step * kFadeStepMillis;
	const int32 left = (int32)(deadline - _system->getMillis());
	if (left > 0)
		_system->delayMillis((uint)left);
}

void Screen::fnFadeDown(uint32 scroll) {
	// A scroll leaves the palette alone. The old picture is handed to _scrollScreen, for fnFadeUp
	// to push out, and drawing goes on in an empty one.
	if (scroll == kScrollCodeRight || scroll == kScrollCodeLeft) {
		Common::StackLock lock(_seqMutex);
		free(_scrollScreen);
		_scrollScreen = _currentScreen;
		_currentScreen = (byte *)calloc(kScreenSize, 1);
		return;
	}
	const uint32 start = _system->getMillis();
	for (uint32 step = 1; step <= kFadeSteps; step++) {
		bool changed = false;
		for (uint32 i = 0; i < kGameColours * 4; i++) {
			if ((i & 3) == 3 || !_palette[i])
				continue;
			// Taking 8 a step brings even 255 to black in time: after 31 steps it is 7, and the
			// 32nd makes it 0.
			_palette[i] = _palette[i] <= 7 ? 0 : (byte)(_palette[i] - 8);
			changed = true;
		}
		showFadeStep(start, step, changed);
	}
	// The last palette is shown when step 31 ends, so its own 20 ms are still to be waited for.
	paletteStep(start, kFadeSteps);
}

// A step shows its palette when the step before it ends. A later step that changes nothing
// is not sent, since the back end redraws the whole screen for each palette it is given; its
// time is slept with the next one's. The first is always sent: the platform may show a
// dimmed palette.
void Screen::showFadeStep(uint32 startMillis, uint32 step, bool changed) {
	if (!changed && step > 1)
		return;
	// Step 1 is due at the start itself and shows at once; step 32 shows 620 ms later.
	paletteStep(startMillis, step - 1);
	sendPalette(_palette);
	_system->updateScreen();
}

void Screen::paletteFadeUpData(const byte *data) {
	byte target[256 * 4];
	convertPalette(data, target);
	const uint32 start = _system->getMillis();
	for (uint32 step = 1; step <= kFadeSteps; step++) {
		byte next[kGameColours * 4];
		for (uint32 i = 0; i < kGameColours * 4; i++)
			next[i] = (byte)((target[i] * step) >> 5);
		// _palette holds what the step before left, so equal bytes mean there is nothing new to
		// send. Only colours 0-239 are compared and replaced.
		const bool changed = memcmp(next, _palette, sizeof(next)) != 0;
		memcpy(_palette, next, sizeof(next));
		showFadeStep(start, step, changed);
	}
	paletteStep(start, kFadeSteps);
}

void Screen::paletteFadeUp(uint16 fileNr) {
	byte *pal = _skyDisk->loadFile(fileNr);
	if (!pal || _skyDisk->lastLoadSize() < kPaletteBytes) {
		warning("Screen::paletteFadeUp: Can't load palette #%d", fileNr);
		free(pal);
		return;
	}
	paletteFadeUpData(pal);
	free(pal);
}

void Screen::fnFadeUp(uint32 palNum, uint32 scroll) {
	if (scroll != kScrollCodeRight && scroll != kScrollCodeLeft) {
		const byte *pal = (const byte *)_skyCompact->fetchCpt((uint16)palNum);
		if (!pal)
			error("Screen::fnFadeUp: can't fetch compact %X", (int)palNum);
		if (_skyCompact->wordsFrom(pal) * 2 < kPaletteBytes)
			error("Screen::fnFadeUp: compact %X is too short for a palette", (int)palNum);
		paletteFadeUpData(pal);
	} else if (_scrollScreen) {
		// 19 strips of 16 columns bring in 304 columns. The full picture shown after the loop
		// supplies the last 16.
		for (uint32 i = 0; i < 19; i++) {
			for (uint32 line = 0; line < kGameScreenHeight; line++) {
				byte *dst = _scrollScreen + line * kGameScreenWidth;
				const byte *src = _currentScreen + line * kGameScreenWidth;
				if (scroll == kScrollCodeRight) {
					// The line moves within itself, so the areas overlap and memcpy would not do.
					// Scrolling right takes strips of the new picture from column 0 up, scrolling
					// left from column 304 down.
					memmove(dst, dst + 16, kGameScreenWidth - 16);
					memcpy(dst + kGameScreenWidth - 16, src + 16 * i, 16);
				} else {
					memmove(dst + 16, dst, kGameScreenWidth - 16);
					memcpy(dst, src + kGameScreenWidth - 16 - 16 * i, 16);
				}
			}
			showScreenData(_scrollScreen);
			// One strip per timer tick sets the speed of the scroll.
			waitForTick();
		}
		showScreenData(_currentScreen);
	} else {
		// A scroll nobody prepared: the new picture simply appears.
		showScreenData(_currentScreen);
	}
	// With the old picture gone, a later scroll without its fnFadeDown takes the branch that just
	// shows the picture.
	Common::StackLock lock(_seqMutex);
	free(_scrollScreen);
	_scrollScreen = nullptr;
}

void Screen::fnDrawScreen(uint32 palette, uint32 scroll) {
	// This must come first: for a scroll it puts the old picture aside before recreate draws over
	// it, and for a fade the new room is drawn while the palette is black. The flush needs no
	// screen update, as fnFadeUp does that.
	fnFadeDown(scroll);
	forceRefresh();
	recreate();
	drawSprites();
	flushToScreen(false);
	fnFadeUp(palette, scroll);
}

void Screen::recreate() {
	const uint32 layer0 = Logic::_scriptVariables[kVarLayer0Id];
	if (!layer0)
		return;
	const byte *background = (const byte *)SkyEngine::fetchItem(layer0);
	if (!background)
		error("Screen::recreate():\nSkyEngine::fetchItem(Logic::_scriptVariables[LAYER_0_ID](%X)) returned NULL", (int)layer0);
	if (SkyEngine::fetchItemSize(layer0) < kBackgroundSize)
		error("Screen::recreate(): background item %d holds %d bytes, not %d", (int)layer0,
		      (int)SkyEngine::fetchItemSize(layer0), (int)kBackgroundSize);
	// The background is stored block after block, 8 lines of 16 pixels each, so its pointer moves
	// on by 128 bytes for unchanged blocks too. Block row 2, column 3 lies at (2 * 20 + 3) * 128 =
	// 5504 and goes to pixel offset 16 * 320 + 48 = 5168.
	byte *grid = _blockGrid;
	for (uint32 row = 0; row < kGridY; row++) {
		for (uint32 col = 0; col < kGridX; col++, grid++, background += kBlockSize) {
			if (!(*grid & kBlockRedraw))
				continue;
			*grid = (byte)((*grid & ~kBlockRedraw) | kBlockCopy);
			byte *dst = _currentScreen + row * kGridH * kGameScreenWidth + col * kGridW;
			for (uint32 line = 0; line < kGridH; line++)
				memcpy(dst + line * kGameScreenWidth, background + line * kGridW, kGridW);
		}
	}
}

void Screen::flushToScreen(bool update) {
	byte *grid = _blockGrid;
	for (uint32 row = 0; row < kGridY; row++) {
		uint32 runStart = 0, runLength = 0;
		for (uint32 col = 0; col < kGridX; col++, grid++) {
			// Only the copy flag is cleared. A redraw flag set by a sprite stays for the next
			// recreate, which then restores the background under it. Neighbouring changed blocks
			// of a row go out as one rectangle.
			if (*grid & kBlockCopy) {
				*grid &= (byte)~kBlockCopy;
				if (!runLength)
					runStart = col;
				runLength++;
			} else if (runLength) {
				_system->copyRectToScreen(_currentScreen + row * kGridH * kGameScreenWidth + runStart * kGridW,
				                          kGameScreenWidth, runStart * kGridW, row * kGridH, runLength * kGridW, kGridH);
				runLength = 0;
			}
		}
		// A run that reaches the right edge has no unchanged block after it to end it, so it is
		// sent here.
		if (runLength)
			_system->copyRectToScreen(_currentScreen + row * kGridH * kGameScreenWidth + runStart * kGridW,
			                          kGameScreenWidth, runStart * kGridW, row * kGridH, runLength * kGridW, kGridH);
	}
	if (update)
		_system->updateScreen();
}

template<typename F>
void Screen::forEachInDrawList(uint16 listId, F f) {
	// A list ends at its 0, or at the end of its own compact: a list id from a damaged save
	// would otherwise walk the rest of the compact file, frame after frame.
	uint16 listSize = 0;
	const uint16 *list = (const uint16 *)_skyCompact->fetchCptInfo(listId, &listSize);
	uint32 i = 0, links = 0;
	while (list && i < listSize) {
		const uint16 id = _skyCompact->word(list, i++);
		if (!id)
			return;
		// 0xFFFF is followed by the id of the list to continue with, read from its start. Lists
		// that lead back to each other would never end, hence the limit on links.
		if (id == 0xFFFF) {
			if (++links > kScreenMaxListLinks)
				error("Screen: draw list %d links on more than %d times", listId, (int)kScreenMaxListLinks);
			list = (const uint16 *)_skyCompact->fetchCptInfo(_skyCompact->word(list, i), &listSize);
			i = 0;
			continue;
		}
		Compact *cpt = _skyCompact->fetchCpt(id);
		if (cpt)
			f(cpt);
	}
}

// The order decides what covers what: background sprites first, then those sorted by height on the
// screen, then the foreground ones on top.
void Screen::drawSprites() {
	drawLayerSprites(0);
	drawSortedSprites();
	drawLayerSprites(1);
}

void Screen::drawLayerSprites(uint8 layer) {
	const uint16 layerBit = layer ? kStatusForeground : kStatusBackground;
	const uint32 screen = Logic::_scriptVariables[kVarScreen];
	// The draw lists are named by consecutive script variables, up to the first that is 0.
	for (uint32 v = kVarDrawListNo; v < kNumScriptVars && Logic::_scriptVariables[v]; v++) {
		forEachInDrawList((uint16)Logic::_scriptVariables[v], [&](Compact *cpt) {
			if (!(cpt->status & layerBit) || cpt->screen != screen)
				return;
			// The upper bits of frame name the sprite item, the low 6 the frame within it: 4739 is
			// item 74, frame 3.
			const uint32 item = cpt->frame >> 6;
			const byte *sprite = (const byte *)SkyEngine::fetchItem(item);
			if (!sprite) {
				debug(9, "Spritedata %d not loaded", (int)item);
				// With its status cleared the compact is passed over by all the sprite passes
				// until something sets it again.
				cpt->status = 0;
				return;
			}
			drawSprite(sprite, SkyEngine::fetchItemSize(item), cpt);
			// Foreground sprites are not masked, so they stay in front of the room's layers.
			if (!layer)
				applyForegroundMask();
			// With the redraw flag the next recreate puts the background back under the sprite;
			// without it the block is only copied to the platform and the sprite stays in the
			// picture.
			markSpriteBlocks((cpt->status & kStatusRecreate) ? (kBlockRedraw | kBlockCopy) : kBlockCopy);
		});
	}
}

// Ascending order, so sprites further down the screen are drawn later and cover the others.
// Sprites of equal yCood may change places: 5a, 5b, 3 becomes 3, 5b, 5a.
void Screen::sortSprites(SortStruct *list, uint32 count) {
	for (uint32 i = 0; i + 1 < count; i++)
		for (uint32 j = i + 1; j < count; j++)
			if (list[i].yCood > list[j].yCood) {
				const SortStruct t = list[i];
				list[i] = list[j];
				list[j] = t;
			}
}

void Screen::drawSortedSprites() {
	const uint32 screen = Logic::_scriptVariables[kVarScreen];
	for (uint32 v = kVarDrawListNo; v < kNumScriptVars && Logic::_scriptVariables[v]; v++) {
		// Each draw list is sorted and drawn by itself, so sprites of a later list cover those of
		// an earlier one whatever their height.
		SortStruct sortList[kMaxSortSprites];
		uint32 count = 0;
		forEachInDrawList((uint16)Logic::_scriptVariables[v], [&](Compact *cpt) {
			if (!(cpt->status & kStatusSorted) || cpt->screen != screen)
				return;
			const uint32 item = cpt->frame >> 6;
			const byte *sprite = (const byte *)SkyEngine::fetchItem(item);
			if (!sprite) {
				debug(9, "Missing file %d", (int)item);
				cpt->status = 0;
				return;
			}
			const uint32 size = SkyEngine::fetchItemSize(item);
			// Sprites beyond the limit are left out of this frame, but keep their status and are
			// tried again in the next.
			if (count == kMaxSortSprites) {
				debug(1, "Screen: more than %d sorted sprites in draw list %d", kMaxSortSprites,
				      (int)Logic::_scriptVariables[v]);
				return;
			}
			int16 offsetY = 0;
			uint16 height = 0;
			if (size >= kDataFileHeaderSize) {
				offsetY = (int16)READ_LE_UINT16(sprite + kHeaderOffsetY);
				height = READ_LE_UINT16(sprite + kHeaderHeight);
			}
			SortStruct &s = sortList[count++];
			// The sort key is the sprite's bottom edge: yCoord 200, offset -40 and height 48 give
			// 208.
			s.yCood = (uint16)(cpt->yCoord + offsetY + height);
			s.compact = cpt;
			s.sprite = sprite;
			s.size = size;
		});
		if (count > 1)
			sortSprites(sortList, count);
		for (uint32 i = 0; i < count; i++) {
			Compact *cpt = sortList[i].compact;
			drawSprite(sortList[i].sprite, sortList[i].size, cpt);
			markSpriteBlocks((cpt->status & kStatusRecreate) ? (kBlockRedraw | kBlockCopy) : kBlockCopy);
			// The mask uses the rectangle left by the last drawSprite, so it has to be applied
			// before the next sprite is drawn.
			if (!(cpt->status & kStatusNoMask))
				applyForegroundMask();
		}
	}
}

void Screen::drawSprite(const byte *spriteInfo, uint32 size, Compact *sprCompact) {
	// A width of 0 tells markSpriteBlocks and applyForegroundMask that nothing was drawn. It stays
	// so on each early return below.
	_spriteW = 0;
	if (!spriteInfo || size < kDataFileHeaderSize)
		return;
	const uint32 frameWidth = READ_LE_UINT16(spriteInfo + kHeaderWidth);
	const uint32 frameHeight = READ_LE_UINT16(spriteInfo + kHeaderHeight);
	const uint32 frameSize = READ_LE_UINT16(spriteInfo + kHeaderFrameSize);
	const int32 offsetX = (int16)READ_LE_UINT16(spriteInfo + kHeaderOffsetX);
	const int32 offsetY = (int16)READ_LE_UINT16(spriteInfo + kHeaderOffsetY);
	const uint32 frameStart = kDataFileHeaderSize + (sprCompact->frame & 63) * frameSize;
	// The whole frame must lie inside the block it comes from.
	if (frameStart > size || frameWidth * frameHeight > size - frameStart) {
		warning("Screen::drawSprite: frame %d of compact %d (%d-byte sprite block) is not there", sprCompact->frame & 63, (int)_skyCompact->findIdByPointer(sprCompact), (int)size);
		return;
	}
	const byte *source = spriteInfo + frameStart;

	uint32 width = frameWidth, height = frameHeight;
	_cutLeft = _cutRight = 0;
	int32 y = (int32)sprCompact->yCoord + offsetY - kTopLeftY;
	// Lines above the screen are skipped in the source: y = -10 with 48 lines leaves 38, starting
	// 10 * frameWidth bytes further on.
	if (y < 0) {
		if ((int32)height <= -y)
			return;
		height -= (uint32)-y;
		source += (uint32)-y * frameWidth;
		y = 0;
	} else if (y + (int32)frameHeight > kGameScreenHeight) {
		const uint32 over = (uint32)(y + (int32)frameHeight - kGameScreenHeight);
		if (height <= over)
			return;
		height -= over;
	}
	int32 x = (int32)sprCompact->xCoord + offsetX - kTopLeftX;
	if (x < 0) {
		if ((int32)width <= -x)
			return;
		width -= (uint32)-x;
		// Columns cut at the left are skipped in each line when its pixels are read, since the
		// source still advances by the full frameWidth.
		_cutLeft = (uint32)-x;
		x = 0;
	} else if (x + (int32)frameWidth > kGameScreenWidth) {
		// One column more than the overhang: a sprite across the right edge never paints
		// column 319.
		const uint32 cut = (uint32)(x + (int32)frameWidth - kGameScreenWidth) + 1;
		// With x = 310 and width 32 the overhang is 22 and the cut 23, which leaves columns 310 to
		// 318.
		if (width <= cut)
			return;
		width -= cut;
		_cutRight = cut;
	}
	if (height > kGameScreenHeight || (uint32)y > kGameScreenHeight)
		return;
	// Each axis is clipped on one side only, so a frame larger than the screen can still stick out
	// at the other. It is not drawn, as the loop below has no bounds check.
	if ((uint32)x + width > kGameScreenWidth || (uint32)y + height > kGameScreenHeight) {
		warning("Screen::drawSprite fatal error: got x = %d, y = %d, w = %d, h = %d", x, y, (int)width, (int)height);
		return;
	}

	byte *dest = _currentScreen + y * kGameScreenWidth + x;
	for (uint32 row = 0; row < height; row++) {
		for (uint32 col = 0; col < width; col++) {
			const byte pixel = source[col + _cutLeft];
			// Colour 0 is transparent.
			if (pixel)
				dest[col] = pixel;
		}
		source += frameWidth;
		dest += kGameScreenWidth;
	}

	// The area in blocks, with the far edge rounded up: x = 30 and width 20 end at 50, so 65 / 16
	// - 1 = 3 blocks, columns 1 to 3.
	_spriteW = ((uint32)x + width + 15) / 16 - (uint32)x / 16;
	_spriteX = (uint32)x / 16;
	_spriteH = ((uint32)y + height + 7) / 8 - (uint32)y / 8;
	_spriteY = (uint32)y / 8;
}

void Screen::markSpriteBlocks(uint8 flags) {
	if (!_spriteW)
		return;
	for (uint32 row = _spriteY; row < _spriteY + _spriteH && row < kGridY; row++)
		for (uint32 col = _spriteX; col < _spriteX + _spriteW && col < kGridX; col++)
			_blockGrid[row * kGridX + col] |= flags;
}

void Screen::applyForegroundMask() {
	if (!_spriteW)
		return;
	// Masking works up from the sprite's bottom block row. A column whose entry there is 0 gets no
	// mask from that layer, even if entries higher up are set.
	const uint32 startRow = _spriteY + _spriteH - 1;
	for (uint32 layer = 0; layer < 3; layer++) {
		const uint32 gridItem = Logic::_scriptVariables[kVarGrid1Id + layer];
		if (!gridItem)
			continue;
		const byte *grid = (const byte *)SkyEngine::fetchItem(gridItem);
		if (!grid || SkyEngine::fetchItemSize(gridItem) < kGridX * kGridY * 2)
			continue;
		const uint32 imageItem = Logic::_scriptVariables[kVarLayer1Id + layer];
		const byte *image = (const byte *)SkyEngine::fetchItem(imageItem);
		const uint32 imageSize = SkyEngine::fetchItemSize(imageItem);
		for (uint32 c = 0; c < _spriteW; c++) {
			const uint32 column = _spriteX + c;
			if (column >= kGridX || startRow >= kGridY)
				continue;
			if (READ_LE_UINT16(grid + (startRow * kGridX + column) * 2))
				maskColumn(image, imageSize, grid, column, startRow);
		}
	}
}

// Paints one column of a layer over the sprite, upwards until an entry of 0 or the sprite's top.
// Entries with bit 15 set paint nothing but let the walk go on; others are 1 + the block number,
// so 3 means offset 256.
void Screen::maskColumn(const byte *image, uint32 imageSize, const byte *grid, uint32 column, uint32 startRow) {
	uint32 row = startRow;
	for (uint32 n = 0; n < _spriteH; n++, row--) {
		const uint16 entry = READ_LE_UINT16(grid + (row * kGridX + column) * 2);
		if (!entry)
			return;
		if (!(entry & 0x8000)) {
			const uint32 offset = (uint32)(entry - 1) * kBlockSize;
			if (image && offset + kBlockSize <= imageSize) {
				const byte *src = image + offset;
				byte *dst = _currentScreen + row * kGridH * kGameScreenWidth + column * kGridW;
				for (uint32 line = 0; line < kGridH; line++, dst += kGameScreenWidth, src += kGridW)
					for (uint32 px = 0; px < kGridW; px++)
						if (src[px])
							dst[px] = src[px];
			}
		}
		// row is unsigned and would wrap below 0.
		if (row == 0)
			return;
	}
}

// Callers hold _seqMutex, and must call this before they change _seqFromItem, which tells whether
// the old data are to be freed.
void Screen::freeSequence() {
	if (_seqData && !_seqFromItem)
		free(_seqData);
	_seqData = nullptr;
	_seqSize = 0;
	_seqNextFrame = 0;
}

void Screen::playSequence(uint16 fileNum) {
	byte *data = _skyDisk->loadFile(fileNum);
	const uint32 size = data ? _skyDisk->lastLoadSize() : 0;
	Common::StackLock lock(_seqMutex);
	_seqRunning = 0;
	freeSequence();
	if (!data || !size) {
		warning("Screen::playSequence: can't load file nr. %d", fileNum);
		free(data);
		return;
	}
	_seqData = data;
	_seqSize = size;
	_seqFromItem = 0;
	// The first byte is the frame count and the frames follow. A delay of 3 shows a frame on every
	// third tick, the first included; a count of 0 ends the sequence on its first tick.
	_seqFramesLeft = data[0];
	_seqNextFrame = 1;
	_seqDelay = 3;
	_seqRunning = 1;
}

void Screen::playItemSequence(uint16 itemNum) {
	byte *data = (byte *)SkyEngine::fetchItem(itemNum);
	const uint32 size = SkyEngine::fetchItemSize(itemNum);
	Common::StackLock lock(_seqMutex);
	_seqRunning = 0;
	freeSequence();
	if (!data || !size) {
		warning("Screen::playItemSequence: item %d is not loaded", itemNum);
		return;
	}
	_seqData = data;
	_seqSize = size;
	_seqFromItem = 1;
	// An item sequence shows one frame fewer than its first byte says: 10 gives 9.
	_seqFramesLeft = data[0] ? data[0] - 1u : 0;
	_seqNextFrame = 1;
	_seqDelay = 3;
	_seqRunning = 1;
}

void Screen::abortSequence() {
	// Cleared first, so that new ticks leave the sequence alone. The lock then waits for a step
	// still under way before the data are freed.
	_seqRunning = 0;
	waitForTick();
	waitForTick();
	Common::StackLock lock(_seqMutex);
	_seqFramesLeft = 0;
	// An item sequence belongs to the item table and stays there.
	freeSequence();
}

void Screen::onTimerTick() {
	_tickFlag = 1;
	if (!_seqRunning)
		return;
	Common::StackLock lock(_seqMutex);
	// Tested again under the lock, because the sequence may have been stopped while the timer
	// waited for it.
	if (_seqRunning)
		sequenceTick();
}

void Screen::sequenceTick() {
	if (_seqDelay)
		_seqDelay--;
	if (!_seqDelay && _seqFramesLeft) {
		_seqDelay = 3;
		processSequence();
		_seqFramesLeft--;
	}
	// The data are released in the same tick that shows the last frame.
	if (!_seqFramesLeft) {
		_seqRunning = 0;
		freeSequence();
	}
}

void Screen::processSequence() {
	memset(_sequenceGrid, 0, sizeof(_sequenceGrid));
	// Maps a pixel position to its 16x16 block; 5120 is 16 lines of 320. Position 10000 is column
	// 80 / 16 = 5 of row 1, block 25. Positions past the end count as the last block.
	auto block = [](uint32 p) -> uint32 {
		const uint32 b = (p % kGameScreenWidth) / 16 + (p / 5120) * kSeqGridX;
		return b > kSeqGridX * kSeqGridY - 1 ? kSeqGridX * kSeqGridY - 1 : b;
	};
	uint32 src = _seqNextFrame;
	uint32 screenPos = 0;
	bool broken = false;
	auto next = [&]() -> uint32 {
		if (src >= _seqSize) {
			broken = true;
			return 0;
		}
		return _seqData[src++];
	};
	// A frame alternates skips and runs of pixels until 192 lines are covered. A byte of 255 means
	// that more of the same follows: skips 255 and 45 move on by 300. Each run count is followed
	// by its pixels, so a run of exactly 255 needs a further count of 0.
	do {
		uint32 skip;
		do {
			skip = next();
			screenPos += skip;
		} while (skip == 255 && !broken);
		uint32 count;
		do {
			count = next();
			const uint32 first = block(screenPos);
			for (uint32 i = 0; i < count && !broken; i++) {
				const byte pixel = (byte)next();
				if (screenPos + i < kScreenSize)
					_currentScreen[screenPos + i] = pixel;
			}
			screenPos += count;
			const uint32 last = block(screenPos);
			// The run went on into the next line at a smaller column. From 300 to 340 it goes from
			// block 18 to block 1, so 18 and 19 are marked, then 0 and 1.
			if (last < first) {
				for (uint32 b = first; b <= (first / kSeqGridX) * kSeqGridX + kSeqGridX - 1; b++)
					_sequenceGrid[b] = 1;
				for (uint32 b = (last / kSeqGridX) * kSeqGridX; b <= last; b++)
					_sequenceGrid[b] = 1;
			} else {
				for (uint32 b = first; b <= last; b++)
					_sequenceGrid[b] = 1;
			}
		} while (count == 255 && !broken);
	} while (screenPos < kGameSize && !broken);
	_seqNextFrame = src;
	if (broken) {
		warning("Screen: sequence data end inside a frame");
		_seqFramesLeft = 1; // this frame is the last
	}

	for (uint32 row = 0; row < kSeqGridY; row++) {
		uint32 runStart = 0, runLength = 0;
		// One column past the last, so that a run reaching the right edge is sent as well.
		for (uint32 col = 0; col <= kSeqGridX; col++) {
			if (col < kSeqGridX && _sequenceGrid[row * kSeqGridX + col]) {
				if (!runLength)
					runStart = col;
				runLength++;
			} else if (runLength) {
				_system->copyRectToScreen(_currentScreen + row * 16 * kGameScreenWidth + runStart * 16, kGameScreenWidth,
				                          runStart * 16, row * 16, runLength * 16, 16);
				runLength = 0;
			}
		}
	}
	_system->updateScreen();
}

void Screen::waitForTick() {
	// Cleared before waiting, so only a tick from now on counts. Events are read meanwhile and all
	// but quit are dropped; quit is noted but does not end the wait.
	_tickFlag = 0;
	const uint32 start = _system->getMillis();
	while (!_tickFlag) {
		_system->delayMillis(10);
		OSystem::Event event;
		while (_system->pollEvent(event))
			if (event.type == OSystem::kEventQuit)
				SkyEngine::_systemVars.quitGame = 1;
		if (_system->getMillis() - start > kTickTimeout) {
			warning("Screen: no timer tick for %d ms", (int)kTickTimeout);
			return;
		}
	}
}

void Screen::waitForSequenceEnd() {
	uint32 lastTick = _system->getMillis();
	while (_seqRunning) {
		_tickFlag = 0;
		_system->delayMillis(20);
		OSystem::Event event;
		while (_system->pollEvent(event))
			if (event.type == OSystem::kEventQuit)
				SkyEngine::_systemVars.quitGame = 1;
		// The timeout counts from the last tick seen, not from the start, so a long sequence may
		// run on as long as the timer does.
		if (_tickFlag)
			lastTick = _system->getMillis();
		else if (_system->getMillis() - lastTick > kTickTimeout) {
			warning("Screen: no timer tick for %d ms", (int)kTickTimeout);
			return;
		}
	}
}

// Writes an 8x8 outline straight into the picture without clipping: x may be at most 312, and y
// must leave 8 lines below it.
void Screen::drawGridBox(uint32 x, uint32 y) {
	byte *top = _currentScreen + y * kGameScreenWidth + x;
	memset(top, 255, 8);
	memset(top + 7 * kGameScreenWidth, 255, 8);
	for (uint32 line = 1; line < 7; line++) {
		top[line * kGameScreenWidth] = 255;
		top[line * kGameScreenWidth + 7] = 255;
	}
}

void Screen::showWalkGrid(const byte *grid) {
	if (grid) {
		// Cell 45 is bit 31 - 13 = 18 of the second word, and its box is at x = 40, y = 8. The
		// boxes stay in the current picture until their blocks are redrawn.
		for (uint32 cell = 0; cell < 40 * 24; cell++) {
			// Each little-endian 32-bit word holds 32 cells from its bit 31 down.
			const uint32 word = READ_LE_UINT32(grid + (cell / 32) * 4);
			if (word & (0x80000000u >> (cell & 31)))
				drawGridBox((cell % 40) * 8, (cell / 40) * 8);
		}
	}
	_system->copyRectToScreen(_currentScreen, kGameScreenWidth, 0, 0, kGameScreenWidth, kGameScreenHeight);
}

} // End of namespace Sky
