// ITE's isometric map: its five tables, the view, the coordinates and the drawing in one
// back-to-front pass, with the tiles in front of each sprite drawn again over it.
#include "saga/isomap.h"

#include "common/debug.h"
#include "common/util.h"
#include "saga/actor.h"
#include "saga/gfx.h"
#include "saga/rscfile.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/sprite.h"

#include <cstring>

namespace Saga {

// Loads the tables of the isometric map, converts between locations and screen points, scrolls the
// view and draws. Drawing narrows step by step: drawTileRows walks the meta tiles, drawMetaTile
// their stacked levels, drawPlatform the tiles of one level, and drawTile decodes pixels. drawMap
// runs this chain for the whole view; drawOccludedSprite runs it with a location, which limits it
// to tiles that belong in front of the sprite. Both set _drawClip first, because the lower steps
// cut against it. The tables refer to one another by index, so they have to be loaded as a
// matching set.
IsoMap::IsoMap(SagaEngine *vm)
    : _vm(vm), _edgeType(0), _mapLoaded(false), _mapMarker(0, 0), _scroll(1856, 0), _searchLevel(0), _queueCount(0),
      _dragonWrite(0), _dragonRead(0) {
	memset(_tileMap, 0, sizeof(_tileMap));
	clearSearch();
	clearDragonSearch();
	memset(_routeBuffer, 0, sizeof(_routeBuffer));
}

IsoMap::~IsoMap() {
	freeResources();
}

bool IsoMap::bigEndian() const {
	return _vm->isBigEndian();
}

void IsoMap::loadImages(const byte *data, size_t length) {
	if (length == 0)
		error("IsoMap::loadImages wrong resourceLength");
	MemoryReadStreamEndian readS(data, (uint32)length, bigEndian());
	readS.skip(2);
	const uint16 firstOffset = readS.readUint16();
	// Directory records are 8 bytes and the pixel data follows them, so the first tile's offset is
	// also the directory's length: 80 means 10 tiles.
	const size_t count = firstOffset / 8;
	// The directory must lie inside the resource.
	if (readS.failed() || count * 8 > length)
		error("IsoMap::loadImages wrong resourceLength");
	// The directory is kept along with the pixels because tile.offset counts from the start of the
	// resource.
	_tileData.assign(data, data + length);
	_tiles.resize(count);
	readS.seek(0);
	for (size_t i = 0; i < count; i++) {
		IsoTile &tile = _tiles[i];
		tile.height = readS.readByte();
		tile.attributes = readS.readByte();
		tile.offset = readS.readUint16();
		tile.terrainMask = readS.readUint16();
		tile.terrainKinds = readS.readByte();
		readS.readByte();
	}
}

void IsoMap::loadPlatforms(const byte *data, size_t length) {
	if (length == 0)
		error("IsoMap::loadPlatforms wrong resourceLength");
	const size_t count = length / kIsoPlatformRecordLength;
	MemoryReadStreamEndian readS(data, (uint32)length, bigEndian());
	_platforms.resize(count);
	for (size_t i = 0; i < count; i++) {
		IsoPlatform &p = _platforms[i];
		p.metaTile = readS.readSint16();
		p.height = readS.readSint16();
		p.highestPixel = readS.readSint16();
		p.rowMask = readS.readByte();
		p.columnMask = readS.readByte();
		for (int u = 0; u < kIsoPlatformSize; u++)
			for (int v = 0; v < kIsoPlatformSize; v++)
				p.tiles[u][v] = readS.readSint16();
	}
}

void IsoMap::loadMap(const byte *data, size_t length) {
	if (length != kIsoTileMapResourceLength)
		error("IsoMap::loadMap wrong resourceLength");
	MemoryReadStreamEndian readS(data, (uint32)length, bigEndian());
	_edgeType = readS.readByte();
	readS.readByte();
	for (int u = 0; u < kIsoMapSize; u++)
		for (int v = 0; v < kIsoMapSize; v++)
			_tileMap[u][v] = readS.readSint16();
	_mapLoaded = true;
}

void IsoMap::loadMetaTiles(const byte *data, size_t length) {
	if (length == 0)
		error("IsoMap::loadMetaTiles wrong resourceLength");
	const size_t count = length / kIsoMetaTileRecordLength;
	MemoryReadStreamEndian readS(data, (uint32)length, bigEndian());
	_metaTiles.resize(count);
	for (size_t i = 0; i < count; i++) {
		IsoMetaTile &m = _metaTiles[i];
		m.highestPlatform = readS.readUint16();
		m.highestPixel = readS.readUint16();
		for (int level = 0; level < kIsoMetaTileLevels; level++)
			m.stack[level] = readS.readSint16();
	}
}

void IsoMap::loadMulti(const byte *data, size_t length) {
	if (length < 2)
		error("IsoMap::loadMetaTiles wrong resourceLength");
	MemoryReadStreamEndian readS(data, (uint32)length, bigEndian());
	const uint16 count = readS.readUint16();
	// The records must lie inside the resource.
	if (2 + (size_t)count * kIsoMultiRecordLength > length)
		error("IsoMap::loadMetaTiles wrong resourceLength");
	_multi.resize(count);
	for (uint16 i = 0; i < count; i++) {
		IsoMultiTile &m = _multi[i];
		readS.readUint32();
		m.offset = readS.readSint16();
		m.u = readS.readByte();
		m.v = readS.readByte();
		m.h = readS.readByte();
		m.uSize = readS.readByte();
		m.vSize = readS.readByte();
		m.stateCount = readS.readByte();
		m.currentState = readS.readByte();
		readS.readByte();
	}
	const uint32 dataStart = readS.pos();
	// Offsets in the resource count from the first record. With 3 records of 14 bytes dataStart is
	// 44, so 42 is taken off, and an offset of 50 becomes 8 within _multiData.
	for (IsoMultiTile &m : _multi)
		m.offset = (int16)(m.offset - (int16)(dataStart - 2));
	// Whole int16 values only; an odd last byte is not a tile number.
	_multiData.assign(data + dataStart, data + dataStart + ((length - dataStart) & ~(size_t)1));
}

void IsoMap::freeResources() {
	_tileData.clear();
	_tiles.clear();
	_platforms.clear();
	_metaTiles.clear();
	_multi.clear();
	_multiData.clear();
}

// With the scroll at (1856, 0), location (100, 40, 8) lands at x = 60 + 2064 - 1856 = 268 and y =
// 2048 - 70 - 8 = 1970. Larger x or y moves a point up the screen, which means further back.
Common::Point IsoMap::project(const Location &location) const {
	return Common::Point((int16)(location.x - location.y + 2064 - _scroll.x),
	                     (int16)(2048 - ((location.x + location.y) >> 1) - location.z - _scroll.y));
}

// Solves project backwards. Many locations share one screen point, so the height is fixed to the
// protagonist's z. With z = 8 and the scroll at (1856, 0), point (268, 1970) gives x = 60 and yy =
// -140, hence location (100, 40).
void IsoMap::screenToLocation(const Common::Point &screenPoint, Location &location) {
	int y = screenPoint.y;
	if (_vm->_scene->currentSceneResourceId() == kIsoOverviewMapScene && y < 16)
		y = 16;
	const int z = _vm->_actor->_protagonist ? _vm->_actor->_protagonist->_location.z : 0;
	const int x = screenPoint.x + _scroll.x - 2064;
	const int yy = 2 * (y + _scroll.y + z - 2048);
	location.x = (x - yy) >> 1;
	location.y = (-(x + yy)) >> 1;
	location.z = z;
}

Common::Point IsoMap::tileCoordsOfScreenPoint(const Common::Point &screenPoint) {
	const int z = _vm->_actor->_protagonist ? _vm->_actor->_protagonist->_location.z : 0;
	Location location;
	// Taking z off here cancels the z that screenToLocation adds, so the result is the point at
	// height 0, in location units.
	screenToLocation(Common::Point(screenPoint.x, (int16)(screenPoint.y - z)), location);
	return Common::Point((int16)location.x, (int16)location.y);
}

void IsoMap::followCenterActor(bool jump) {
	Actor *actors = _vm->_actor;
	ActorData *center = actors->_centerActor ? actors->_centerActor : actors->_protagonist;
	if (!center)
		return;
	const bool overview = _vm->_scene->currentSceneResourceId() == kIsoOverviewMapScene;
	Common::Point p = project(center->_location);
	int px = p.x, py = p.y;
	if (overview)
		setMapMarker((px + _scroll.x) * 30 / 100 - 381, (py + _scroll.y) * 30 / 100 - 342);
	if (center != actors->_protagonist)
		py -= 24;
	py -= 28;
	px += _scroll.x - _vm->getDisplayInfo().logicalWidth / 2;
	py += _scroll.y - _vm->_scene->getHeight() / 2;
	// The scroll may rest anywhere in this range around the position that centres the actor, so
	// small movements do not shift the view.
	const int minX = px - 32, maxX = px + 32, minY = py - 8, maxY = py + 32;

	int sx = _scroll.x, sy = _scroll.y;
	if (jump) {
		sy = CLIP(sy, minY, maxY);
		sx = CLIP(sx, minX, maxX);
	} else {
		// Moves 4 pixels per call, but jumps to the limit when it is under 4 or over 100 away.
		// From 100, a lower limit of 150 gives 104, 102 gives 102 and 250 gives 250.
		struct Slide {
			static int step(int c, int lo, int hi) {
				if (c < lo) {
					const int d = lo - c;
					return d > 100 || d < 4 ? lo : c + 4;
				}
				if (c > hi) {
					const int d = c - hi;
					return d > 100 || d < 4 ? hi : c - 4;
				}
				return c;
			}
		};
		sy = Slide::step(sy, minY, maxY);
		sx = Slide::step(sx, minX, maxX);
	}
	_scroll.x = (int16)sx;
	_scroll.y = (int16)sy;

	// This comes last because the fixed view replaces the scroll worked out above.
	if (overview && actors->validObjId(kIsoMapObjectId) && actors->getObj(kIsoMapObjectId)->_sceneNumber != -1) {
		_scroll.x = 1560;
		_scroll.y = 1464;
	}
}

// Outside the map _edgeType decides. Type 0 returns false and leaves metaTile unset, 3 repeats the
// nearest edge cell, and 4 wraps round, so u = -1 reads the last cell. Wrapping by mask needs
// kIsoMapSize to be a power of two.
bool IsoMap::metaTileAt(int u, int v, int &metaTile) const {
	if (u >= 0 && u < kIsoMapSize && v >= 0 && v < kIsoMapSize) {
		metaTile = _tileMap[u][v];
		return true;
	}
	switch (_edgeType) {
	case 0:
		return false;
	case 2:
		metaTile = 1;
		break;
	case 3:
		metaTile = _tileMap[CLIP(u, 0, kIsoMapSize - 1)][CLIP(v, 0, kIsoMapSize - 1)];
		break;
	case 4:
		metaTile = _tileMap[u & (kIsoMapSize - 1)][v & (kIsoMapSize - 1)];
		break;
	default:
		metaTile = 0;
		break;
	}
	return true;
}

void IsoMap::drawMap(Surface *surface) {
	_drawClip = _vm->_scene->getSceneClip();
	Common::Rect fill = _drawClip;
	fill.clip(Common::Rect(0, 0, surface->w, surface->h));
	if (fill.isValidRect())
		surface->fillRect(fill, 0);
	drawTileRows(surface, nullptr);
}

// The sprite goes down first and the tiles in front of it second, cut to the sprite's rectangle;
// in the other order the sprite would cover them.
void IsoMap::drawOccludedSprite(Surface *surface, SpriteList &spriteList, int spriteNumber, const Location &location,
                                const Common::Point &screenPoint, int scale) {
	int width, height, xAlign, yAlign;
	const byte *buffer;
	if (!_vm->_sprite->getScaledSpriteBuffer(spriteList, spriteNumber, scale, width, height, xAlign, yAlign, buffer))
		return;
	const Common::Point topLeft((int16)(screenPoint.x + xAlign), (int16)(screenPoint.y + yAlign));
	_drawClip.left = (int16)MAX<int>(topLeft.x, 0);
	_drawClip.top = (int16)MAX<int>(topLeft.y, 0);
	_drawClip.right = (int16)MIN<int>(topLeft.x + width, _vm->getDisplayInfo().logicalWidth);
	_drawClip.bottom = (int16)MIN<int>(topLeft.y + height, _vm->_scene->getHeight());
	_vm->_sprite->drawClip(surface, _vm->_scene->getSceneClip(), topLeft, width, height, buffer);
	if (_drawClip.left >= _drawClip.right || _drawClip.top >= _drawClip.bottom)
		return;
	drawTileRows(surface, &location);
}

void IsoMap::drawTileRows(Surface *surface, const Location *location) {
	if (!_mapLoaded)
		return;
	// Finds a starting meta tile above the view and its screen position. For a scroll of (1856,
	// 0): mx = -12, my = 128, uStart = 372 >> 4 = 23, vStart = 396 >> 4 = 24, xStart = -128 + 192
	// = 64 and y = 2048 - 3008 = -960.
	const int mx = (_scroll.x >> 4) - 128;
	const int my = 128 - (_scroll.y >> 4);
	int uStart = (2 * my + mx + 128) >> 4;
	int vStart = (2 * my - mx + 128) >> 4;
	const int xStart = (uStart - vStart) * 128 - (_scroll.x & 15) - 16 * mx;
	int y = 16 * my - (_scroll.y & 15) - 64 * (uStart + vStart);
	// Tiles and levels rise above the point they are placed at, so rows that start below the view
	// can still reach into it.
	const int limitY = _vm->_scene->getHeight() + 208;
	const int limitX = _vm->getDisplayInfo().logicalWidth + 128;

	while (y < limitY) {
		for (int row = 0; row < 2; row++) {
			// Meta tiles in a row are 256 pixels apart. The second row of each pair sits 128 to
			// the left and 64 lower, one u less, and fills the gaps between them.
			int x = row == 0 ? xStart : xStart - 128;
			int u = row == 0 ? uStart : uStart - 1;
			int v = vStart;
			for (; x < limitX; x += 256, u++, v--) {
				int metaTile;
				if (!metaTileAt(u, v, metaTile))
					continue;
				const Common::Point point((int16)x, (int16)y);
				if (location) {
					const Location relative(location->x - 128 * u, location->y - 128 * v, location->z);
					drawMetaTile(surface, metaTile, point, (int16)(u * 8), (int16)(v * 8), &relative);
				} else {
					drawMetaTile(surface, metaTile, point, (int16)(u * 8), (int16)(v * 8), nullptr);
				}
			}
			y += 64;
		}
		uStart--;
		vStart--;
	}
}

void IsoMap::drawMetaTile(Surface *surface, int metaTileIndex, const Common::Point &point, int16 absU, int16 absV,
                          const Location *location) {
	if (metaTileIndex < 0 || metaTileIndex >= (int)_metaTiles.size())
		error("IsoMap::drawMetaTile wrong metaTileIndex");
	IsoMetaTile &metaTile = _metaTiles[metaTileIndex];
	if (metaTile.highestPlatform > 18)
		metaTile.highestPlatform = 0;
	// Levels 16 to 18 would lie past the stack: only the stored ones are drawn.
	const int highest = MIN<int>(metaTile.highestPlatform, kIsoMetaTileLevels - 1);
	Common::Point p = point;
	Location relative = location ? *location : Location();
	for (int level = 0; level <= highest; level++) {
		if (metaTile.stack[level] >= 0)
			drawPlatform(surface, metaTile.stack[level], p, absU, absV, (int16)level, location ? &relative : nullptr);
		// Each level is drawn 8 pixels higher, and the sprite's height is lowered to match, so
		// drawTile sees it relative to the level.
		p.y -= 8;
		relative.z -= 8;
	}
}

void IsoMap::drawPlatform(Surface *surface, int platformIndex, const Common::Point &point, int16 absU, int16 absV,
                          int16 level, const Location *location) {
	if (platformIndex < 0 || platformIndex >= (int)_platforms.size())
		error("IsoMap::drawPlatform wrong platformIndex");
	const Common::Rect &clip = _drawClip;
	if (!(clip.top < point.y && point.y - 192 < clip.bottom))
		return;
	const IsoPlatform &platform = _platforms[platformIndex];
	int sx = point.x, sy = point.y - 112;
	// Starts at the back corner, u = v = 7, which lies 14 * 8 = 112 pixels above the platform's
	// point. Lower v goes right and down, lower u left and down, so nearer tiles cover farther
	// ones. The breaks rely on this steady movement: once past the edge, later tiles are too.
	for (int v = 7; v >= 0; v--) {
		if (!(sy - 64 < clip.bottom && sx - 128 < clip.right))
			break;
		if ((platform.rowMask & (1 << v)) && clip.left <= sx + 160) {
			int tx = sx, ty = sy;
			for (int u = 7; u >= 0; u--) {
				if (!(clip.left < tx + 32 && ty - 64 < clip.bottom))
					break;
				if (tx < clip.right && clip.top < ty) {
					int16 tile = platform.tiles[u][v];
					if (tile != 0) {
						// A negative number stands for a multi tile. When the whole map is drawn
						// tile 1 is left out, so one that resolves to the fallback 1 draws
						// nothing.
						if (tile < 0)
							tile = resolveMultiTile(tile, (int16)(absU + u), (int16)(absV + v), level);
						const Common::Point at((int16)tx, (int16)ty);
						if (location) {
							const Location relative(location->x - 16 * u, location->y - 16 * v, location->z);
							drawTile(surface, tile, at, &relative);
						} else if (tile != 1) {
							drawTile(surface, tile, at, nullptr);
						}
					}
				}
				tx -= 16;
				ty += 8;
			}
		}
		sx += 16;
		sy += 8;
	}
}

// Bits 13-14 and 11-12 give the tile's u and v place within its block. Subtracting them yields the
// block's corner, which together with the level finds the entry; the first match wins, and no
// match gives 1.
int16 IsoMap::resolveMultiTile(int16 tile, int16 absU, int16 absV, int16 absH) {
	const int ru = (tile >> 13) & 3;
	const int rv = (tile >> 11) & 3;
	for (const IsoMultiTile &m : _multi) {
		if ((uint16)m.u == (uint16)(absU - ru) && (uint16)m.v == (uint16)(absV - rv) && (uint16)m.h == (uint16)absH) {
			// Tile numbers are ordered by state, then u, then v, two bytes each. With uSize 2,
			// vSize 3, state 1, ru 1 and rv 1 the index is 3 * (2 * 1 + 1) + 1 = 10, so 20 bytes
			// past m.offset.
			const uint32 offset =
			    (uint32)(m.offset + 2 * ((m.vSize * (m.uSize * m.currentState + ru) + rv) & 0x7FFF)) & 0xFFFF;
			if (offset + 1 >= _multiData.size())
				error("wrong multiTileEntryData->offset");
			const byte *p = &_multiData[offset];
			const int16 value = (int16)(bigEndian() ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
			if (value > 255) {
				warning("something terrible happened");
				return 1;
			}
			return value;
		}
	}
	return 1;
}

void IsoMap::drawTile(Surface *surface, int tileIndex, const Common::Point &point, const Location *location) {
	if (tileIndex < 0 || tileIndex >= (int)_tiles.size())
		error("IsoMap::drawTile wrong tileIndex");
	const IsoTile &tile = _tiles[tileIndex];
	const Common::Rect &clip = _drawClip;
	if (point.x + 32 < clip.left || point.x - 32 >= clip.right || tile.height < 9 || tile.height > 64 ||
	    point.y - tile.height >= clip.bottom)
		return;

	if (location) {
		const int u = location->x, v = location->y, z = location->z;
		// The location is now relative to this tile, 16 units to a side. A sprite 16 or more above
		// it is not covered; one 16 or more below is, unless it stands in front, with 8 units of
		// slack from 48 down. In between, the tile's own rule decides.
		if (z < -15) {
			if (z > -48) {
				if (u < 0 || v < 0)
					return;
			} else if (u < -8 || v < -8) {
				return;
			}
		} else if (z > 15) {
			return;
		} else {
			bool skip;
			// Smaller u and v are nearer the viewer, so a skip means the sprite stands in front.
			// Rule 3 leaves the tile out at u = 7 and draws it over the sprite at u = 8.
			switch (tile.maskRule()) {
			case 0: skip = true; break;
			case 1: case 15: skip = false; break;
			case 2: skip = u < 0; break;
			case 3: skip = u < 8; break;
			case 4: skip = u < 16; break;
			case 5: skip = v < 0; break;
			case 6: skip = v < 8; break;
			case 7: skip = v < 16; break;
			case 8: skip = u + v < 0; break;
			case 9: skip = u + v < 16; break;
			case 10: skip = u + v < 32; break;
			case 11: skip = u < 16 && v < 16; break;
			case 12: skip = u < 0 || v < 0; break;
			case 13: skip = u < 8 && v < 8; break;
			default: skip = u < 8 || v < 8; break;
			}
			if (skip)
				return;
		}
	}

	// Writes stay inside both the clip and the surface; reads inside the resource.
	const int left = MAX<int>(clip.left, 0), right = MIN<int>(clip.right, surface->w);
	const int top = MAX<int>(clip.top, 0);
	const int bottom = MIN<int>(MIN<int>(point.y, clip.bottom), surface->h);
	size_t pos = tile.offset;
	const size_t end = _tileData.size();
	surface->markChanged(left, MAX<int>(top, point.y - tile.height), right, bottom);
	// Rows above the clip are decoded without drawing, since the next row's start is known only
	// once this one has been read.
	for (int y = point.y - tile.height; y < bottom; y++) {
		const bool drawRow = y >= top;
		byte *row = drawRow ? (byte *)surface->getBasePtr(0, y) : nullptr;
		int c = 0;
		// A row is made of skip counts and pixel runs, and ends at a skip that would pass column
		// 31. Bytes 4, 3, three pixels, 31 fill columns 4 to 6; then 7 + 31 > 31 ends the row.
		for (;;) {
			if (pos >= end)
				return;
			const int skip = _tileData[pos++];
			if (c + skip > 31)
				break;
			c += skip;
			if (pos >= end)
				return;
			const int run = _tileData[pos++];
			if ((size_t)run > end - pos)
				return;
			if (drawRow) {
				// The part of the run inside [left, right).
				const int x0 = point.x + c;
				const int from = MAX(x0, left), to = MIN(x0 + run, right);
				if (from < to)
					memcpy(row + from, &_tileData[pos + (from - x0)], to - from);
			}
			pos += run;
			c += run;
		}
	}
}

// Coordinates count single tiles: u = 19 is cell 3 of meta tile 2, and u = -1 is cell 7 of meta
// tile -1, left to the edge type. 0 means no tile; a negative result still needs resolveMultiTile.
int16 IsoMap::getTile(int16 u, int16 v, int16 level) {
	if (!_mapLoaded)
		return 0;
	int metaTile;
	if (!metaTileAt(u >> 3, v >> 3, metaTile))
		return 0;
	if (metaTile < 0 || metaTile >= (int)_metaTiles.size())
		error("IsoMap::getTile wrong metaTileIndex");
	if (level < 0 || level >= kIsoMetaTileLevels)
		return 0;
	const int16 platform = _metaTiles[metaTile].stack[level];
	if (platform < 0)
		return 0;
	if (platform >= (int)_platforms.size())
		error("IsoMap::getTile wrong platformIndex");
	return _platforms[platform].tiles[u & 7][v & 7];
}

// The pointer leads into _tiles, so it holds only until loadImages or freeResources changes that
// table.
const IsoTile *IsoMap::tileAt(int u, int v, int level) {
	int16 tile = getTile((int16)u, (int16)v, (int16)level);
	if (tile == 0)
		return nullptr;
	if (tile < 0)
		tile = resolveMultiTile(tile, (int16)u, (int16)v, (int16)level);
	// A number past the table names no tile.
	if (tile < 0 || tile >= (int)_tiles.size())
		return nullptr;
	return &_tiles[tile];
}

// door is an index into _multi. The new state takes effect at the next resolveMultiTile, for
// drawing and tileAt alike; it should be below the entry's stateCount, as it selects which set of
// tile numbers is read.
void IsoMap::setTileDoorState(int door, int state) {
	if (door < 0 || door >= (int)_multi.size())
		error("setTileDoorState: doorNumber >= _multiCount");
	_multi[door].currentState = (byte)state;
}

} // End of namespace Saga
