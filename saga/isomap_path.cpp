// Tile paths over the isometric map: the cost-ordered search of the walkers, the free
// spot of a follower, the dragon's straight-and-turn search, the edge of an empty tile
// and the step that hands a route to its walker one tile at a time.
#include "saga/isomap.h"

#include "common/util.h"
#include "saga/actor.h"
#include "saga/saga.h"
#include "saga/scene.h"

#include <cstdlib>
#include <cstring>

namespace Saga {

namespace {

// Searches a window of the map laid around the walker's own tile, spreading from its centre cell
// until the goal is met or nothing is left. Cells that must not be entered are marked visited
// beforehand; walkers judge the ground step by step with terrainAround, the dragon on a grid
// filled in advance. A reached cell keeps the direction it was entered by, and storeRoute follows
// these back to the centre and puts the steps into the actor, where nextRouteStep takes them one
// by one. Level and grids must be set before the first cell is queued.
struct StepCost {
	int8 u, v;
	byte cost;
};

// Unit steps and costs by direction: even directions are diagonal.
const StepCost kCheapSteps[8] = { { 1, 1, 3 }, { 1, 0, 2 }, { 1, -1, 3 }, { 0, -1, 2 },
	                              { -1, -1, 3 }, { -1, 0, 2 }, { -1, 1, 3 }, { 0, 1, 2 } };
// A diagonal costs less than the two straight steps it replaces, here 6 against 8. The three
// tables must share their unit steps, because storeRoute reads directions through kCheapSteps
// alone.
const StepCost kPlainSteps[8] = { { 1, 1, 6 }, { 1, 0, 4 }, { 1, -1, 6 }, { 0, -1, 4 },
	                              { -1, -1, 6 }, { -1, 0, 4 }, { -1, 1, 6 }, { 0, 1, 4 } };
const StepCost kCostlySteps[8] = { { 1, 1, 10 }, { 1, 0, 9 }, { 1, -1, 10 }, { 0, -1, 9 },
	                               { -1, -1, 10 }, { -1, 0, 9 }, { -1, 1, 10 }, { 0, 1, 9 } };

enum {
	// Terrain kinds appear as bits, 1 << kind, so 0x18 stands for kinds 3 and 4, 0x04 for kind 2
	// and 0x01 for kind 0.
	kTerrainImpassable = 0x18,
	kTerrainCostly = 0x04,
	kTerrainPlain = 0x01,
	kCostMask = 0xFFF,
	kProtagonistCostLimit = 100
};

// The worst ground decides: a step touching kinds 0 and 2 has the set 0x05 and takes the costly
// table. Impassable sets must be turned away before the call.
const StepCost *walkTable(uint16 set) {
	if (set & kTerrainCostly)
		return kCostlySteps;
	if (set & kTerrainPlain)
		return kPlainSteps;
	return kCheapSteps;
}

} // End of anonymous namespace

void IsoMap::clearSearch() {
	memset(_cells, 0, sizeof(_cells));
	memset(_queue, 0, sizeof(_queue));
	_queueCount = 0;
}

void IsoMap::clearDragonSearch() {
	memset(_dragonCells, 0, sizeof(_dragonCells));
	memset(_dragonQueue, 0, sizeof(_dragonQueue));
	_dragonWrite = _dragonRead = 0;
}

// The level comes from the protagonist's height even when another actor walks; z 20 gives level 2.
void IsoMap::setSearchLevel() {
	const ActorData *protagonist = _vm->_actor->_protagonist;
	_searchLevel = (int16)(protagonist ? protagonist->_location.z / 8 : 0);
}

// Collects, for each direction, the terrain kinds a step that way would cross. A tile's mask is a
// grid of 4 by 4 parts, u rising by nibble and v by the bit within it; a set bit means the
// foreground kind, a clear one the background kind. Direction 1 thus tests 0x6600 of the own tile,
// the middle of its upper u half, and 0x0666 of the next tile.
void IsoMap::terrainAround(int16 u, int16 v, uint16 sets[8], bool skipCenter) {
	for (int i = 0; i < 8; i++)
		sets[i] = 0;
	const ActorData *protagonist = _vm->_actor->_protagonist;
	// Above height 0 a missing neighbour blocks its step; at height 0 it adds nothing, and the
	// other tiles touched decide.
	const bool raised = protagonist && protagonist->_location.z > 0;
	uint16 fg = 0, bg = 0, m = 0;
	// Holds references, so each successful probe changes what the fills after it add. Fills must
	// stay directly behind their own probe.
	struct Fill {
		uint16 *sets;
		const uint16 &fg, &bg, &m;
		void operator()(int i, uint16 mask) const {
			if (m & mask)
				sets[i] |= fg;
			if ((uint16)~m & mask)
				sets[i] |= bg;
		}
	} fill = { sets, fg, bg, m };
	auto probe = [&](int du, int dv) {
		const IsoTile *tile = tileAt(u + du, v + dv, _searchLevel);
		if (!tile)
			return false;
		fg = (uint16)(1 << tile->foregroundKind());
		bg = (uint16)(1 << tile->backgroundKind());
		m = tile->terrainMask;
		return true;
	};
	auto none = [&](int i) {
		if (raised)
			sets[i] = kTerrainImpassable;
	};

	if (probe(0, 0)) {
		// Impassable ground in the middle four parts of the start tile, 0x0660, would hold the
		// walker there. Such a kind is dropped for the whole tile, while the neighbours still
		// count in full.
		if (skipCenter) {
			if ((m & 0x0660) && (fg & kTerrainImpassable))
				fg = 0;
			if (((uint16)~m & 0x0660) && (bg & kTerrainImpassable))
				bg = 0;
		}
		fill(0, 0xCC00);
		fill(1, 0x6600);
		fill(2, 0x3300);
		fill(3, 0x0330);
		fill(4, 0x0033);
		fill(5, 0x0066);
		fill(6, 0x00CC);
		fill(7, 0x0CC0);
	}
	if (probe(1, 1))
		fill(0, 0x0673);
	else
		none(0);
	if (probe(1, 0)) {
		fill(0, 0x0008);
		fill(1, 0x0666);
		fill(2, 0x0001);
	} else {
		none(1);
	}
	if (probe(1, -1))
		fill(2, 0x06EC);
	else
		none(2);
	if (probe(0, 1)) {
		fill(0, 0x1000);
		fill(7, 0x0770);
		fill(6, 0x0001);
	} else {
		none(7);
	}
	if (probe(0, -1)) {
		fill(2, 0x8000);
		fill(3, 0x0EE0);
		fill(4, 0x0008);
	} else {
		none(3);
	}
	if (probe(-1, 1))
		fill(6, 0x3670);
	else
		none(6);
	if (probe(-1, 0)) {
		fill(6, 0x8000);
		fill(5, 0x6660);
		fill(4, 0x1000);
	} else {
		none(5);
	}
	if (probe(-1, -1))
		fill(4, 0xCE60);
	else
		none(4);
}

void IsoMap::queueCell(int u, int v, int cost, int direction) {
	if (u < 1 || u > kIsoSearchSize - 2 || v < 1 || v > kIsoSearchSize - 2)
		return;
	PathCell &cell = _cells[u][v];
	// A cheaper way into a cell queues it again and replaces its direction. Cells marked for
	// actors have cost 0, which no new cost can beat, so they stay closed.
	if (cell.visited && cell.cost <= cost)
		return;
	if (_queueCount >= kIsoQueueSize)
		return;
	// Highest cost first; of equal costs the newer goes in front, so the older is taken first.
	int lower = 0, upper = _queueCount, mid;
	// With costs 9, 4, 2 and a new 4, mid ends at 1 and the queue becomes 9, 4, 4, 2. The searches
	// take from the end, so the cheapest cell leaves without moving the others.
	for (;;) {
		mid = (lower + upper) / 2;
		if (upper <= lower)
			break;
		if (cost < _queue[mid].cost)
			lower = mid + 1;
		else
			upper = mid;
	}
	memmove(&_queue[mid + 1], &_queue[mid], sizeof(TilePoint) * (_queueCount - mid));
	TilePoint &tp = _queue[mid];
	tp.u = (int8)u;
	tp.v = (int8)v;
	tp.direction = (byte)(direction & 7);
	tp.cost = (uint16)(cost & kCostMask);
	_queueCount++;
	cell.visited = true;
	cell.direction = (byte)(direction & 7);
	cell.cost = (uint16)(cost & kCostMask);
}

void IsoMap::queueDragonCell(int u, int v, int direction) {
	if (u < 1 || u > kIsoDragonSearchSize - 2 || v < 1 || v > kIsoDragonSearchSize - 2)
		return;
	DragonCell &cell = _dragonCells[u][v];
	if (cell.visited)
		return;
	TilePoint &tp = _dragonQueue[_dragonWrite];
	tp.u = (int8)u;
	tp.v = (int8)v;
	tp.direction = (byte)(direction & 7);
	tp.cost = 0;
	_dragonWrite = (_dragonWrite + 1) % kIsoQueueSize;
	cell.visited = true;
	cell.direction = (byte)(direction & 7);
}

// Marks a tile passed on the way to the next queued ones. Its direction is kept so that storeRoute
// finds an unbroken chain of single steps.
bool IsoMap::markDragonCell(int u, int v, int direction) {
	if (u < 1 || u > kIsoDragonSearchSize - 2 || v < 1 || v > kIsoDragonSearchSize - 2)
		return false;
	DragonCell &cell = _dragonCells[u][v];
	if (cell.visited)
		return false;
	cell.visited = true;
	cell.direction = (byte)(direction & 7);
	return true;
}

void IsoMap::storeRoute(ActorData *actor, int bestU, int bestV, bool dragon) {
	const int size = dragon ? kIsoDragonSearchSize : kIsoSearchSize;
	const int center = dragon ? kIsoDragonSearchCenter : kIsoSearchCenter;
	int count = 0;
	int u = bestU, v = bestV;
	while ((u != center || v != center) && count < kIsoRouteBufferSize) {
		const int direction = dragon ? _dragonCells[u][v].direction : _cells[u][v].direction;
		// Walking back yields the last step first, so the buffer fills from its end: three steps
		// land in places 253 to 255, already in walking order.
		_routeBuffer[kIsoRouteBufferSize - 1 - count] = (byte)direction;
		count++;
		u -= kCheapSteps[direction].u;
		v -= kCheapSteps[direction].v;
		// A chain that leaves the window ends the route there.
		if (u < 0 || u >= size || v < 0 || v >= size)
			break;
	}
	if ((int)actor->_tileDirections.size() < count)
		actor->_tileDirections.resize(count);
	for (int i = 0; i < count; i++)
		actor->_tileDirections[i] = _routeBuffer[kIsoRouteBufferSize - count + i];
	actor->_walkStepsCount = count;
}

void IsoMap::findRoute(ActorData *actor, const Location &start, const Location &end) {
	// Tiles are 16 units wide. With start.x 1000 the tile is 62 and uBase 47, so cell 20 is tile
	// 67. The goal may lie outside the window, as it serves only for distances and never as an
	// index.
	const int uBase = (start.x >> 4) - kIsoSearchCenter;
	const int vBase = (start.y >> 4) - kIsoSearchCenter;
	const int endU = (end.x >> 4) - uBase, endV = (end.y >> 4) - vBase;
	int bestU = kIsoSearchCenter, bestV = kIsoSearchCenter, bestDistance = kIsoSearchSize;
	setSearchLevel();
	clearSearch();

	Actor *actors = _vm->_actor;
	// Tiles of other actors become closed cells, except the start cell, which must stay open to be
	// queued.
	if (!(actor->_actorFlags & kWalkNoCollide) && _vm->_scene->currentSceneResourceId() != kIsoOverviewMapScene) {
		for (int i = actors->nextInScene(0); i >= 0; i = actors->nextInScene(i + 1)) {
			const ActorData *other = actors->actorAt(i);
			if (other == actor || other->_disabled)
				continue;
			const int u = (other->_location.x >> 4) - uBase, v = (other->_location.y >> 4) - vBase;
			if (u >= 1 && u < kIsoSearchSize && v >= 1 && v < kIsoSearchSize &&
			    !(u == kIsoSearchCenter && v == kIsoSearchCenter))
				_cells[u][v].visited = true;
		}
	}

	const bool protagonist = actor == actors->_protagonist;
	queueCell(kIsoSearchCenter, kIsoSearchCenter, 0, 0);
	while (_queueCount > 0) {
		const TilePoint tp = _queue[--_queueCount];
		// Cost 100 is as far as 25 straight steps on plain ground.
		if (protagonist && tp.cost > kProtagonistCostLimit)
			continue;
		const int distance = ABS(tp.u - endU) + ABS(tp.v - endV);
		if (distance < bestDistance) {
			bestU = tp.u;
			bestV = tp.v;
			bestDistance = distance;
			if (distance == 0)
				break;
		}
		uint16 sets[8];
		terrainAround((int16)(uBase + tp.u), (int16)(vBase + tp.v), sets,
		              tp.u == kIsoSearchCenter && tp.v == kIsoSearchCenter);
		for (int d = 0; d < 8; d++) {
			if (sets[d] & kTerrainImpassable)
				continue;
			const StepCost &step = walkTable(sets[d])[d];
			queueCell(tp.u + step.u, tp.v + step.v, tp.cost + step.cost, d);
		}
	}
	storeRoute(actor, bestU, bestV, false);
}

// Takes the first cell at least distance away, counted in u plus v steps. Failing that it uses the
// farthest cell reached, and with no way out the start tile itself; z is left alone.
void IsoMap::findFreeSpot(const Location &start, Location &result, int distance, int direction) {
	const int uBase = (start.x >> 4) - kIsoSearchCenter;
	const int vBase = (start.y >> 4) - kIsoSearchCenter;
	int bestU = kIsoSearchCenter, bestV = kIsoSearchCenter, bestDistance = 0;
	setSearchLevel();
	clearSearch();

	Actor *actors = _vm->_actor;
	for (int i = actors->nextInScene(0); i >= 0; i = actors->nextInScene(i + 1)) {
		const ActorData *other = actors->actorAt(i);
		if (other->_disabled)
			continue;
		const int u = (other->_location.x >> 4) - uBase, v = (other->_location.y >> 4) - vBase;
		if (u >= 0 && u < kIsoSearchSize && v >= 0 && v < kIsoSearchSize &&
		    !(u == kIsoSearchCenter && v == kIsoSearchCenter))
			_cells[u][v].visited = true;
	}

	queueCell(kIsoSearchCenter, kIsoSearchCenter, 0, 0);
	while (_queueCount > 0) {
		const TilePoint tp = _queue[--_queueCount];
		const int d0 = ABS(tp.u - kIsoSearchCenter) + ABS(tp.v - kIsoSearchCenter);
		if (d0 > bestDistance) {
			bestU = tp.u;
			bestV = tp.v;
			bestDistance = d0;
			if (d0 >= distance)
				break;
		}
		uint16 sets[8];
		terrainAround((int16)(uBase + tp.u), (int16)(vBase + tp.v), sets, false);
		for (int d = 0; d < 8; d++) {
			if (sets[d] & kTerrainImpassable)
				continue;
			// Cost here expresses the wanted direction, not the ground. With direction 3, step 3
			// costs 2, steps 2 and 4 cost 6 and the rest 9 or 10, so the search runs out that way
			// first.
			const StepCost *table = d == direction                          ? kCheapSteps
			                        : d == direction - 1 || d == direction + 1 ? kPlainSteps
			                                                                   : kCostlySteps;
			queueCell(tp.u + table[d].u, tp.v + table[d].v, tp.cost + table[d].cost, d);
		}
	}
	result.x = (uBase + bestU) * 16 + 8;
	result.y = (vBase + bestV) * 16 + 8;
}

void IsoMap::findDragonRoute(ActorData *actor, const Location &start, const Location &end, int direction) {
	const int uBase = (start.x >> 4) - kIsoDragonSearchCenter;
	const int vBase = (start.y >> 4) - kIsoDragonSearchCenter;
	const int endU = (end.x >> 4) - uBase, endV = (end.y >> 4) - vBase;
	int bestU = kIsoDragonSearchCenter, bestV = kIsoDragonSearchCenter, bestDistance = kIsoDragonSearchSize;
	setSearchLevel();
	clearDragonSearch();

	// Closes unusable tiles before the search, which then looks only at the visited flags. A mask
	// of 0 shows no foreground and 0xFFFF no background, so a kind above 2 blocks only where it is
	// present.
	for (int u = 0; u < kIsoDragonSearchSize; u++) {
		for (int v = 0; v < kIsoDragonSearchSize; v++) {
			const int absU = uBase + u, absV = vBase + v;
			bool blocked = absU < 48 || absU > 127 || absV < 0 || absV > 127;
			if (!blocked) {
				const IsoTile *tile = tileAt(absU, absV, _searchLevel);
				blocked = !tile || (tile->terrainMask != 0 && tile->foregroundKind() > 2) ||
				          (tile->terrainMask != 0xFFFF && tile->backgroundKind() > 2);
			}
			if (blocked)
				_dragonCells[u][v].visited = true;
		}
	}

	queueDragonCell(kIsoDragonSearchCenter, kIsoDragonSearchCenter, direction);
	bool first = true;
	while (_dragonRead != _dragonWrite) {
		const TilePoint tp = _dragonQueue[_dragonRead];
		_dragonRead = (_dragonRead + 1) % kIsoQueueSize;
		const int distance = ABS(tp.u - endU) + ABS(tp.v - endV);
		if (distance < bestDistance) {
			bestU = tp.u;
			bestV = tp.v;
			bestDistance = distance;
			if (distance == 0)
				break;
		}
		const int u = tp.u, v = tp.v;
		const int written = _dragonWrite;
		// Moves one tile ahead, which is marked, then either a second tile ahead or one to a side.
		// A turn therefore needs a free tile in front first.
		switch (tp.direction) {
		case 1:
			if (markDragonCell(u + 1, v, 1)) {
				queueDragonCell(u + 2, v, 1);
				queueDragonCell(u + 1, v + 1, 7);
				queueDragonCell(u + 1, v - 1, 3);
			}
			break;
		case 3:
			if (markDragonCell(u, v - 1, 3)) {
				queueDragonCell(u, v - 2, 3);
				queueDragonCell(u + 1, v - 1, 1);
				queueDragonCell(u - 1, v - 1, 5);
			}
			break;
		case 5:
			if (markDragonCell(u - 1, v, 5)) {
				queueDragonCell(u - 2, v, 5);
				queueDragonCell(u - 1, v - 1, 3);
				queueDragonCell(u - 1, v + 1, 7);
			}
			break;
		case 7:
			if (markDragonCell(u, v + 1, 7)) {
				queueDragonCell(u, v + 2, 7);
				queueDragonCell(u - 1, v + 1, 5);
				queueDragonCell(u + 1, v + 1, 1);
			}
			break;
		default:
			break;
		}
		// If the given heading yields nothing from the first cell, all four straight directions
		// are tried. A pass adds at most three entries, too few to bring the ring of 128 back to
		// the same write position.
		if (first && written == _dragonWrite) {
			queueDragonCell(u + 1, v, 1);
			queueDragonCell(u, v - 1, 3);
			queueDragonCell(u - 1, v, 5);
			queueDragonCell(u, v + 1, 7);
		}
		first = false;
	}
	storeRoute(actor, bestU, bestV, true);
}

// Changes its arguments only on success. From u 10 with the tile at u 8 missing, the probe -1, 0
// gives u 7 and direction 5.
bool IsoMap::findEmptyTileEdge(int16 &u, int16 &v, int &direction) {
	struct Probe {
		int du, dv, direction;
	};
	// Each probe steps i tiles; the answer lies one tile beyond the empty one.
	static const Probe kFirst[] = { { -1, 0, 5 }, { 0, -1, 3 }, { -1, -1, 4 }, { 1, -1, 2 }, { -1, 1, 6 } };
	static const Probe kSecond[] = { { 1, 0, 1 }, { 0, 1, 7 }, { 1, 1, 0 } };
	struct Pass {
		const Probe *probes;
		int count;
	};
	const Pass passes[2] = { { kFirst, 5 }, { kSecond, 3 } };
	for (const Pass &pass : passes) {
		for (int i = 1; i <= 4; i++) {
			for (int k = 0; k < pass.count; k++) {
				const Probe &p = pass.probes[k];
				if (tileAt(u + p.du * i, v + p.dv * i, 6) == nullptr) {
					u = (int16)(u + p.du * (i + 1));
					v = (int16)(v + p.dv * (i + 1));
					direction = p.direction;
					return true;
				}
			}
		}
	}
	return false;
}

// Aims at the middle of the next tile, counted from where the actor is now: from x 1000 direction
// 1 gives 992 + 16 + 8 = 1016. False means the route is used up or empty.
bool IsoMap::nextRouteStep(ActorData *actor) {
	if (actor->_walkStepIndex >= actor->_walkStepsCount ||
	    actor->_walkStepIndex >= (int32)actor->_tileDirections.size())
		return false;
	const int d = actor->_tileDirections[actor->_walkStepIndex++] & 7;
	actor->_actionDirection = d;
	actor->_partialTarget.x = (actor->_location.x & ~15) + 16 * kCheapSteps[d].u + 8;
	actor->_partialTarget.y = (actor->_location.y & ~15) + 16 * kCheapSteps[d].v + 8;
	actor->_facingDirection = d == 0 ? 0 : d == 4 ? 4 : d < 4 ? 2 : 6;
	return true;
}

} // End of namespace Saga
