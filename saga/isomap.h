// ITE's isometric scenes: tiles grouped into platforms, platforms stacked into meta tiles
// and a 16 x 16 map of meta tiles; their drawing, the view that follows the centre actor,
// screen and map coordinates, and the tile path searches of the walkers and the dragon.
#ifndef SAGA_ISOMAP_H
#define SAGA_ISOMAP_H

#include "common/rect.h"
#include "common/types.h"

#include <cstddef>
#include <vector>

namespace Saga {

class SagaEngine;
class Surface;
struct ActorData;
struct Location;
struct SpriteList;

enum {
	kIsoOverviewMapScene = 226,
	kIsoMapObjectId = 0x400E,
	kIsoTileMapResourceLength = 514,
	kIsoPlatformRecordLength = 136,
	kIsoMetaTileRecordLength = 36,
	kIsoMultiRecordLength = 14,
	kIsoMetaTileLevels = 16,
	kIsoPlatformSize = 8,
	kIsoMapSize = 16,
	kIsoSearchSize = 30,
	kIsoSearchCenter = 15,
	kIsoDragonSearchSize = 48,
	kIsoDragonSearchCenter = 24,
	kIsoQueueSize = 128,
	kIsoRouteBufferSize = 256
};

struct IsoTile {
	byte height;
	byte attributes; // low four bits: the mask rule of the occlusion pass
	uint16 offset;   // of its pixel stream in the tile image resource
	uint16 terrainMask;
	byte terrainKinds; // high four bits foreground kind, low four background kind

	int maskRule() const { return attributes & 15; }
	int foregroundKind() const { return terrainKinds >> 4; }
	int backgroundKind() const { return terrainKinds & 15; }
};

struct IsoPlatform {
	int16 metaTile;
	int16 height;
	int16 highestPixel;
	byte rowMask;
	byte columnMask;
	int16 tiles[kIsoPlatformSize][kIsoPlatformSize]; // [u][v]
};

struct IsoMetaTile {
	uint16 highestPlatform;
	uint16 highestPixel;
	int16 stack[kIsoMetaTileLevels];
};

struct IsoMultiTile {
	int16 offset; // bytes from the start of the state data
	byte u, v, h, uSize, vSize, stateCount, currentState;
};

class IsoMap {
public:
	explicit IsoMap(SagaEngine *vm);
	~IsoMap();

	// Each copies what it keeps; a resource of the wrong length ends the program.
	void loadImages(const byte *data, size_t length);
	void loadPlatforms(const byte *data, size_t length);
	void loadMap(const byte *data, size_t length);
	void loadMetaTiles(const byte *data, size_t length);
	void loadMulti(const byte *data, size_t length);
	void freeResources();

	// The view scrolls after the centre actor: at once when jump, else a few pixels a frame.
	void followCenterActor(bool jump);
	void setMapMarker(int x, int y) {
		_mapMarker.x = (int16)x;
		_mapMarker.y = (int16)y;
	}
	Common::Point mapMarker() const { return _mapMarker; }
	Common::Point viewScroll() const { return _scroll; }
	void setViewScroll(const Common::Point &scroll) { _scroll = scroll; }

	void drawMap(Surface *surface);
	// The sprite, then the tiles that stand in front of location redrawn over it.
	void drawOccludedSprite(Surface *surface, SpriteList &spriteList, int spriteNumber, const Location &location,
	                        const Common::Point &screenPoint, int scale);

	// The tile number at a tile's u, v and platform level; 0 for none.
	int16 getTile(int16 u, int16 v, int16 level);
	// Null for no tile.
	const IsoTile *tileAt(int u, int v, int level);
	void setTileDoorState(int door, int state);

	// The map location under a screen point, at the protagonist's height.
	void screenToLocation(const Common::Point &screenPoint, Location &location);
	// The same for a point less the protagonist's height, as a u, v pair.
	Common::Point tileCoordsOfScreenPoint(const Common::Point &screenPoint);
	// Where a location is on the screen.
	Common::Point project(const Location &location) const;

	// Path finding: the route goes into the walker's tile directions and step count.
	void findRoute(ActorData *actor, const Location &start, const Location &end);
	void findDragonRoute(ActorData *actor, const Location &start, const Location &end, int direction);
	void findFreeSpot(const Location &start, Location &result, int distance, int direction);
	bool findEmptyTileEdge(int16 &u, int16 &v, int &direction);
	bool nextRouteStep(ActorData *actor);

	// Counts of the loaded tables.
	int tilesCount() const { return (int)_tiles.size(); }
	int platformsCount() const { return (int)_platforms.size(); }
	int metaTilesCount() const { return (int)_metaTiles.size(); }
	int multiCount() const { return (int)_multi.size(); }
	const IsoMultiTile &multi(int i) const { return _multi[i]; }
	int edgeType() const { return _edgeType; }

	struct TilePoint {
		int8 u, v;
		byte direction;
		uint16 cost; // 12 bits
	};

private:
	IsoMap(const IsoMap &);
	IsoMap &operator=(const IsoMap &);

	bool bigEndian() const;
	// The meta tile at meta coordinates; false when the edge type leaves nothing there.
	bool metaTileAt(int u, int v, int &metaTile) const;
	int16 resolveMultiTile(int16 tile, int16 absU, int16 absV, int16 absH);
	void drawTileRows(Surface *surface, const Location *location);
	void drawMetaTile(Surface *surface, int metaTileIndex, const Common::Point &point, int16 absU, int16 absV,
	                  const Location *location);
	void drawPlatform(Surface *surface, int platformIndex, const Common::Point &point, int16 absU, int16 absV,
	                  int16 level, const Location *location);
	void drawTile(Surface *surface, int tileIndex, const Common::Point &point, const Location *location);

	void terrainAround(int16 u, int16 v, uint16 sets[8], bool skipCenter);
	void queueCell(int u, int v, int cost, int direction);
	void queueDragonCell(int u, int v, int direction);
	bool markDragonCell(int u, int v, int direction);
	void clearSearch();
	void clearDragonSearch();
	void setSearchLevel();
	// The route from the search's best cell back to its centre into the actor.
	void storeRoute(ActorData *actor, int bestU, int bestV, bool dragon);

	SagaEngine *_vm;

	std::vector<byte> _tileData;
	std::vector<IsoTile> _tiles;
	std::vector<IsoPlatform> _platforms;
	std::vector<IsoMetaTile> _metaTiles;
	std::vector<IsoMultiTile> _multi;
	std::vector<byte> _multiData; // the state data, raw
	byte _edgeType;
	int16 _tileMap[kIsoMapSize][kIsoMapSize]; // [u][v]
	bool _mapLoaded;

	Common::Point _mapMarker;
	Common::Point _scroll;
	Common::Rect _drawClip;
	int16 _searchLevel;

	struct PathCell {
		bool visited;
		byte direction;
		uint16 cost;
	};
	struct DragonCell {
		bool visited;
		byte direction;
	};
	PathCell _cells[kIsoSearchSize][kIsoSearchSize];
	TilePoint _queue[kIsoQueueSize];
	int _queueCount;
	DragonCell _dragonCells[kIsoDragonSearchSize][kIsoDragonSearchSize];
	TilePoint _dragonQueue[kIsoQueueSize];
	int _dragonWrite, _dragonRead;
	byte _routeBuffer[kIsoRouteBufferSize];
};

} // End of namespace Saga

#endif
