// Broken Sword 2: setting up a location: its background and parallax layers cut into
// 64 x 64 tiles, its sorted layers, light mask and scroll limits; and drawing the layers.
#include "sword2/screen.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sword2/defs.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Sword2 {

namespace {

const int kTileSize = 64;
// No location comes near this; a larger layer is taken as memory running out.
const uint64 kMaxLayerImage = 64 * 1024 * 1024;

} // End of anonymous namespace

// Gives the bytes from a position to the end of the location, as a limit for reading its layers
// and mask. It works only while initBackground has set _locationRes; the very end is accepted and
// gives 0.
uint32 Screen::locationBytesAfter(const byte *p) const {
	if (!_locationRes || p < _locationRes || p > _locationRes + _locationSize)
		error("A layer lies outside the location being set up");
	return _locationSize - (uint32)(p - _locationRes);
}

// Replaces the current location. The old mask and tiles are released before the new ones are made,
// the metrics and scroll limits follow from the header, and the resource is closed at the end
// because the tiles are copies.
void Screen::initBackground(int32 res, int32 newPalette) {
	if (res == 0)
		error("initBackground: no location");

	_vm->_sound->stopAllFx();
	waitForFade();

	byte *file = _vm->_resman->openResource((uint32)res);
	debug(1, "CHANGED TO LOCATION \"%s\"", ResourceName(file).text);
	if (_vm->_resman->fetchType(file) != SCREEN_FILE) {
		_vm->_resman->closeResource((uint32)res);
		error("Resource %d (%s) is no location", (int)res, ResourceName(file).text);
	}

	if (_screenInfo.maskFlag) {
		if (closeLightMask())
			error("Could not close light mask");
		_screenInfo.maskFlag = false;
	}
	// This also sets _layer back to 0, so that the five layers below fill the slots from the first
	// one again.
	if (_screenInfo.backgroundLayerId)
		closeBackgroundLayer();

	// The frames of the last location are not drawn again soon.
	_frameCache.clear();
	_screenInfo.backgroundLayerId = (uint32)res;
	_screenInfo.newPalette = (uint8)newPalette;
	// Set for locationBytesAfter and the error messages of initialiseBackgroundLayer, and cleared
	// again before the resource is closed.
	_locationRes = file;
	_locationSize = _vm->resourceSize(file);

	ScreenHeader screen_head;
	screen_head.read(_vm->fetchScreenHeader(file));
	// The sort list filled below has room for no more than this.
	if (screen_head.noLayers > kMaxSortUnits)
		error("Location %s has %d sorted layers; at most %d fit", ResourceName(file).text, screen_head.noLayers,
		      (int)kMaxSortUnits);
	_screenInfo.numberOfLayers = screen_head.noLayers;
	_screenInfo.screenWide = screen_head.width;
	_screenInfo.screenDeep = screen_head.height;
	debug(2, "layers=%d width=%d depth=%d", screen_head.noLayers, screen_head.width, screen_head.height);

	setLocationMetrics(screen_head.width, screen_head.height);

	for (int i = 0; i < screen_head.noLayers; i++) {
		debug(3, "init layer %d", i);
		LayerHeader layer;
		layer.read(_vm->fetchLayerHeader(file, (uint16)i));
		_sortList[i].layerNumber = (uint16)(i + 1);
		// A layer sorts by its bottom edge: one at y 100 and 50 high gets 150. Its number is
		// stored counting from one.
		_sortList[i].sortY = (int16)(layer.y + layer.height);
	}

	_screenInfo.scrollOffsetX = 0;
	_screenInfo.scrollOffsetY = 0;
	if (screen_head.width > _screenWide || screen_head.height > _screenDeep) {
		_screenInfo.scrollFlag = 2;
		// A side smaller than the view does not scroll (and must not wrap round).
		_screenInfo.maxScrollOffsetX = screen_head.width > _screenWide ? screen_head.width - _screenWide : 0;
		// The two menu bars cover the top and bottom of the screen, so only the depth between them
		// shows the location and the scroll range is larger by both bars.
		const int gameDeep = _screenDeep - 2 * kMenuDeep;
		_screenInfo.maxScrollOffsetY = screen_head.height > gameDeep ? screen_head.height - gameDeep : 0;
	} else {
		_screenInfo.scrollFlag = 0;
		_screenInfo.maxScrollOffsetX = 0;
		_screenInfo.maxScrollOffsetY = 0;
	}

	resetScrollState();
	_screenInfo.feetX = 320;
	_screenInfo.feetY = 340;

	const MScreenHeader mscreen = _vm->readScreenOffsets(file);
	if (mscreen.maskOffset) {
		SpriteInfo spriteInfo;
		// Fields not set below must read as zero in openLightMask.
		memset(&spriteInfo, 0, sizeof(spriteInfo));
		spriteInfo.w = screen_head.width;
		spriteInfo.h = screen_head.height;
		spriteInfo.data = _vm->fetchShadingMask(file);
		// The mask's own length is not given here, so the rest of the location serves as its
		// limit.
		spriteInfo.dataLength = locationBytesAfter(spriteInfo.data);
		if (openLightMask(&spriteInfo))
			error("Could not open light mask");
		_screenInfo.maskFlag = true;
	} else {
		_screenInfo.maskFlag = false;
	}

	// The order fixes the slots that renderParallax is given: 0 and 1 for the back parallaxes, 2
	// for the background, 3 and 4 for the front ones. A missing layer is passed as null to keep
	// the later ones in place.
	for (int i = 0; i < 2; i++)
		initialiseBackgroundLayer(mscreen.bg_parallax[i] ? _vm->fetchBackgroundParallaxLayer(file, i) : nullptr);
	initialiseBackgroundLayer(_vm->fetchBackgroundLayer(file));
	for (int i = 0; i < 2; i++)
		initialiseBackgroundLayer(mscreen.fg_parallax[i] ? _vm->fetchForegroundParallaxLayer(file, i) : nullptr);

	_locationRes = nullptr;
	_locationSize = 0;
	_vm->_resman->closeResource((uint32)res);
}

// Unpacks a layer's lines into one plain image, cuts that into tiles and keeps those with
// something in them. A null layer uses up its slot without tiles.
int32 Screen::initialiseBackgroundLayer(byte *parallax) {
	debug(2, "initialiseBackgroundLayer");
	assert(_layer < kMaxLayers);
	if (!parallax) {
		_layer++;
		return 0;
	}

	const uint32 available = locationBytesAfter(parallax);
	ParallaxHeader p;
	p.read(parallax);
	const uint32 w = p.w, h = p.h;
	// The size takes 4 bytes and is followed by one 4-byte offset for each line, all of which must
	// be present before the loop reads them.
	if (4 + 4ull * h > available)
		error("Location %s: the line table of a %ux%u layer lies past its end", ResourceName(_locationRes).text, w, h);

	// Rounded up so that a partial tile counts: 650 pixels need 11 tiles, the last only 10 pixels
	// wide.
	const uint16 xBlocks = (uint16)((w + kTileSize - 1) / kTileSize);
	const uint16 yBlocks = (uint16)((h + kTileSize - 1) / kTileSize);
	_xBlocks[_layer] = xBlocks;
	_yBlocks[_layer] = yBlocks;
	const uint32 tileCount = (uint32)xBlocks * yBlocks;

	// Zeroed, as a null entry means an empty tile. At least one entry is asked for, so that an
	// empty layer is not mistaken for a failed allocation.
	_layerTiles[_layer] = (LayerTile **)calloc(tileCount ? tileCount : 1, sizeof(LayerTile *));
	if (!_layerTiles[_layer])
		return kErrOutOfMemory;
	const uint64 imageSize = (uint64)tileCount * kTileSize * kTileSize;
	if (imageSize > kMaxLayerImage) {
		warning("Location %s: a %ux%u layer is too large", ResourceName(_locationRes).text, w, h);
		return kErrOutOfMemory;
	}
	// Must start as zeros, the transparent colour: skipped stretches and lines without data are
	// never written.
	byte *memchunk = (byte *)calloc(imageSize ? (size_t)imageSize : 1, 1);
	if (!memchunk)
		return kErrOutOfMemory;

	// Each line writes only into its own row of the image: columns past the layer's
	// width are dropped.
	for (uint32 i = 0; i < h; i++) {
		const uint32 offset = READ_LE_UINT32(parallax + 4 + 4 * i);
		// A zero offset marks a line that is transparent throughout.
		if (!offset)
			continue;
		// Compared by subtraction because offset + 4 could wrap. Four bytes are needed for the
		// packet count and the starting column.
		if (offset > available || available - offset < 4) {
			free(memchunk);
			error("Location %s: line %u of a layer lies at %u, past its end", ResourceName(_locationRes).text, i, offset);
		}
		const byte *src = parallax + offset;
		const byte *end = parallax + available;
		const uint16 packets = READ_LE_UINT16(src);
		uint32 x = READ_LE_UINT16(src + 2);
		src += 4;
		byte *row = memchunk + i * w;
		bool truncated = false;
		// No packets means plain pixels from the starting column to the right edge.
		if (packets == 0) {
			const uint32 n = x < w ? w - x : 0;
			if ((uint32)(end - src) < n)
				truncated = true;
			else
				memcpy(row + x, src, n);
		} else {
			// Packets take turns, copying first and then skipping, and only a copy has pixels
			// after its length byte. Starting at column 10, the bytes 2 A B 5 1 C put A and B at
			// 10 and 11, skip 12 to 16 and put C at 17.
			bool copy = true;
			for (uint32 j = 0; j < packets && !truncated; j++, copy = !copy) {
				if (src >= end) {
					truncated = true;
					break;
				}
				const uint32 n = *src++;
				if (copy) {
					if ((uint32)(end - src) < n) {
						truncated = true;
						break;
					}
					for (uint32 k = 0; k < n; k++)
						if (x + k < w)
							row[x + k] = src[k];
					// The source moves on by the whole packet even where columns were dropped, or
					// the next length byte would be read from the wrong place.
					src += n;
				}
				x += n;
			}
		}
		if (truncated) {
			free(memchunk);
			error("Location %s: line %u of a layer runs past its end", ResourceName(_locationRes).text, i);
		}
	}

	for (uint32 k = 0; k < tileCount; k++) {
		const uint32 bx = k % xBlocks, by = k / xBlocks;
		bool anyOpaque = false, anyClear = false;
		// Tiles at the right and bottom edges are examined only as far as the layer reaches.
		for (uint32 y = 0; y < kTileSize && by * kTileSize + y < h; y++) {
			const byte *row = memchunk + (by * kTileSize + y) * w + bx * kTileSize;
			for (uint32 x = 0; x < kTileSize && bx * kTileSize + x < w; x++) {
				if (row[x])
					anyOpaque = true;
				else
					anyClear = true;
			}
		}
		// An empty tile keeps its null entry, which saves its memory and lets drawTiles pass over
		// it.
		if (!anyOpaque)
			continue;
		LayerTile *tile = new LayerTile;
		memset(tile, 0, sizeof(LayerTile));
		for (uint32 y = 0; y < kTileSize && by * kTileSize + y < h; y++) {
			// In the last column only the pixels left in the line are copied; a full 64 would run
			// on into the next line of the image.
			const uint32 cols = w - bx * kTileSize < (uint32)kTileSize ? w - bx * kTileSize : kTileSize;
			memcpy(tile->data + y * kTileSize, memchunk + (by * kTileSize + y) * w + bx * kTileSize, cols);
		}
		tile->transparent = anyClear ? 1 : 0;
		_layerTiles[_layer][k] = tile;
	}

	free(memchunk);
	_layer++;
	return 0;
}

void Screen::closeBackgroundLayer() {
	debug(2, "CloseBackgroundLayer");
	_composeValid = false;
	for (int i = 0; i < kMaxLayers; i++) {
		if (!_layerTiles[i])
			continue;
		// The counts of blocks must still be those the array was made with, as nothing else tells
		// its length. Tiles came from new and the array from calloc, so each is released in its
		// own way.
		const uint32 count = (uint32)_xBlocks[i] * _yBlocks[i];
		for (uint32 j = 0; j < count; j++)
			delete _layerTiles[i][j];
		free(_layerTiles[i]);
		_layerTiles[i] = nullptr;
	}
	_layer = 0;
}

// Draws one layer between the menu bars at its own scroll position. With cells null the whole view
// is drawn, otherwise only the marked cells of the grid.
void Screen::renderParallax(byte *parallax, int16 slot, const byte *cells) {
	ParallaxHeader p;
	p.read(parallax);
	int16 x, y;
	// A location as wide as the screen cannot scroll, and the division below would be by zero.
	if (_locationWide == _screenWide)
		x = 0;
	else
		x = (int16)(((p.w - _screenWide) * _scrollX) / (_locationWide - _screenWide));
	const int gameDeep = _screenDeep - 2 * kMenuDeep;
	if (_locationDeep == gameDeep)
		y = 0;
	else
		y = (int16)(((p.h - gameDeep) * _scrollY) / (_locationDeep - gameDeep));

	Common::Rect clip;
	clip.top = kMenuDeep;
	clip.left = 0;
	clip.bottom = (int16)(_screenDeep - kMenuDeep);
	clip.right = _screenWide;

	LayerTile **tiles = _layerTiles[slot];
	if (tiles && !cells) {
		drawTiles(slot, x, y, clip);
	} else if (tiles) {
		// Runs of marked cells along each row of the grid, each drawn clipped to itself.
		for (int i = 0; i < _gridDeep; i++) {
			const byte *row = cells + i * _gridWide;
			for (int j = 0; j < _gridWide;) {
				if (!row[j]) {
					// Most of the grid is unmarked: eight cells a word.
					uint64 w = 0;
					if (j + 8 <= _gridWide)
						memcpy(&w, row + j, 8);
					// Eight cells are skipped only if all eight exist and are clear; near the end
					// of the row, or with a mark among them, it goes cell by cell.
					j += j + 8 <= _gridWide && !w ? 8 : 1;
					continue;
				}
				const int first = j;
				while (j < _gridWide && row[j])
					j++;
				Common::Rect run;
				run.left = (int16)(first * kCellWide);
				run.right = (int16)(j * kCellWide);
				// The grid starts at the top of the screen, so its rows are cut to the part
				// between the menu bars; a row wholly behind a bar comes out empty and is not
				// drawn.
				run.top = (int16)MAX<int>(i * kCellDeep, clip.top);
				run.bottom = (int16)MIN<int>((i + 1) * kCellDeep, clip.bottom);
				if (run.top < run.bottom)
					drawTiles(slot, x, y, run);
			}
		}
	}

	// Keeps how far this layer lags behind the location's scroll, 300 in the example above.
	_parallaxScrollX = (int16)(_scrollX - x);
	_parallaxScrollY = (int16)(_scrollY - y);
}

void Screen::drawTiles(int16 slot, int16 x, int16 y, Common::Rect &clip) {
	LayerTile **tiles = _layerTiles[slot];
	// Only the tiles that meet the clipping rectangle.
	const int bx0 = MAX(0, (clip.left + x) / kTileSize), bx1 = MIN<int>(_xBlocks[slot], (clip.right - 1 + x) / kTileSize + 1);
	const int by0 = MAX(0, (clip.top - kMenuDeep + y) / kTileSize);
	const int by1 = MIN<int>(_yBlocks[slot], (clip.bottom - 1 - kMenuDeep + y) / kTileSize + 1);
	for (int by = by0; by < by1; by++) {
		for (int bx = bx0; bx < bx1; bx++) {
			LayerTile *tile = tiles[by * _xBlocks[slot] + bx];
			if (!tile)
				continue;
			Common::Rect r;
			r.left = (int16)(bx * kTileSize - x);
			// Row 0 of the layer lies just below the upper menu bar, which is why kMenuDeep is
			// added here and taken off in the range above.
			r.top = (int16)(by * kTileSize - y + kMenuDeep);
			r.right = (int16)(r.left + kTileSize);
			r.bottom = (int16)(r.top + kTileSize);
			drawTile(tile, &r, &clip);
		}
	}
}

void Screen::drawTile(LayerTile *tile, Common::Rect *r, Common::Rect *clip) {
	// A tile that only touches the clip's edge is left out, since right and bottom are exclusive.
	// The clipping below relies on a real overlap.
	if (!(r->top < clip->bottom && clip->top < r->bottom && r->left < clip->right && clip->left < r->right))
		return;
	const byte *src = tile->data;
	Common::Rect d = *r;
	if (d.top < clip->top) {
		// Cutting off the top or left has to move the source by as many rows or columns, or the
		// picture would shift; at the bottom and right only the size shrinks.
		src += (clip->top - d.top) * kTileSize;
		d.top = clip->top;
	}
	if (d.left < clip->left) {
		src += clip->left - d.left;
		d.left = clip->left;
	}
	if (d.bottom > clip->bottom)
		d.bottom = clip->bottom;
	if (d.right > clip->right)
		d.right = clip->right;

	byte *dst = _buffer + d.top * _screenWide + d.left;
	const int w = d.right - d.left;
	for (int y = d.top; y < d.bottom; y++) {
		// A tile in which no clear pixel was found can be copied by whole rows; the others need
		// copyOpaque.
		if (tile->transparent) {
			copyOpaque(dst, src, w);
		} else {
			memcpy(dst, src, w);
		}
		src += kTileSize;
		dst += _screenWide;
	}
}

} // End of namespace Sword2
