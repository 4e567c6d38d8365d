// Broken Sword 1: routes for walking characters over the room's walk grid, and the walk
// data made from them.
#ifndef SWORD1_ROUTER_H
#define SWORD1_ROUTER_H

#include "common/box_index.h"
#include "common/types.h"

namespace Sword1 {

struct Object;
class ObjectMan;
class ResMan;

// An obstacle line of the walk grid with its bounding box and line constant.
struct WalkBar {
	int16 x1, y1, x2, y2;
	int16 xmin, ymin, xmax, ymax;
	int16 dx, dy;
	int32 co;
};

struct WalkNode {
	int16 x, y, level, prev, dist;
};

// A corner of the route with the straight and diagonal directions of the leg it starts.
struct RoutePoint {
	int32 x, y, dirS, dirD;
};

struct PathPoint {
	int32 x, y, dir, num;
};

// One animation frame of a walk, as the object's route holds it.
struct WalkFrame {
	int32 frame, x, y, step, dir;
};

class Router {
public:
	enum {
		kMaxBars = 220,
		kMaxNodes = 220,
		kMaxGridBars = 199,  // a grid with more has no obstacles
		kMaxGridNodes = 198, // a grid with more has no nodes
		kMaxPathPoints = 50,
		kMaxFrameMoves = 136,
		kRouteEntries = 600,
		kNoDistance = 9999,
		kEndOfPath = 255,
		kNoDirection = 9
	};

	Router(ObjectMan *objMan, ResMan *resMan);

	// Route of object id to (x, y), ending facing dir (0-9): 0 none, 1 found (walk written),
	// 2 already there (turn and stand written), 3 target on a bar (nothing written).
	int FindRoute(uint32 id, Object *mega, int32 x, int32 y, int32 dir);
	// The direction 0-7 from the first point to the second.
	int DirectionTo(int32 x1, int32 y1, int32 x2, int32 y2);

	// The player's walk target while its route is searched.
	void setPlayerTarget(int32 x, int32 y, int32 dir, int32 stance);
	void resetPlayerTarget();

	// The last walk made, for the tests: its entries before the three end entries.
	const WalkFrame *walk() const { return _walk; }
	int32 walkLength() const { return _walkLength; }

private:
	void LoadWalkGrid(Object *mega, int32 x, int32 y, int32 dir);
	void loadWalkResources(Object *mega);
	void setUpFrameBases();
	int SearchRoute();
	bool ExpandLevel(int32 level);
	bool TraceRoute();
	bool BestTurns();
	bool AddTurnPoints(int shape, const RoutePoint &from, const RoutePoint &to);
	int ShapeClear(bool maskMode, int32 x1, int32 y1, int32 x2, int32 y2);
	// The diagonal and straight parts of a leg.
	void splitLeg(int32 dx, int32 dy, int32 *diagX, int32 *diagY, int32 *straightX, int32 *straightY) const;
	bool isSteep(int32 dx, int32 dy) const;
	// Which bars lie in which strips of the room, across and down.
	void indexBars();
	// Whether blocks(bar) holds for a bar whose box meets the given box.
	template<class Blocks>
	bool anyBarMeets(int32 xmin, int32 ymin, int32 xmax, int32 ymax, Blocks blocks);
	bool LineClear(int32 x1, int32 y1, int32 x2, int32 y2);
	bool HorizontalClear(int32 x1, int32 x2, int32 y);
	bool VerticalClear(int32 x, int32 y1, int32 y2);
	bool SlantClear(int32 x1, int32 y1, int32 x2, int32 y2);
	bool TargetOnBar(int32 x, int32 y);

	// Walk animation (walk.cpp): the module paths, and the walk data in _walk.
	bool SlidyModules();
	bool SolidModules();
	void SlidyWalkAnimator();
	int SolidWalkAnimator();
	bool keepModule(const PathPoint &p, const PathPoint &last, int shift) const;
	// Module 0 and the smooth points at least a step (shifted right by shift) apart; their count.
	int32 keepModules(int shift);
	bool passed(int32 dir, const PathPoint &module, int32 x, int32 y) const;
	void addFrame(int32 frame, int32 x, int32 y, int32 step, int32 dir);
	void turnOnSpot(int32 from, int32 to, int32 x, int32 y);
	// Entry 0 standing at the start and the turn toward the first leg; that leg's direction.
	int32 beginWalk();
	// Whole steps in dir until the module's point is passed; false when the walk is full.
	bool walkPast(int32 dir, const PathPoint &module);
	// One step in direction dir on from the accumulators; false when the walk is full.
	bool takeStep(int32 dir);
	void switchFoot() { _otherFoot = !_otherFoot; }
	// The player's turning frames on the last step before a new leg.
	void raisePreviousStep(int32 legStart, int32 prevDir, int32 dir);
	void writeEndEntries();
	int64 scaleAt(int32 y) const;

	WalkBar _bars[kMaxBars];
	Common::BoxIndex<kMaxBars> _barIndex;
	WalkNode _node[kMaxNodes];
	int32 _nBars, _nNodes;
	ObjectMan *_objMan;
	ResMan *_resMan;
	int32 _startX, _startY, _startDir, _targetX, _targetY, _targetDir, _scaleA, _scaleB;
	uint32 _megaId;
	RoutePoint _route[kMaxPathPoints];
	int32 _routeLength;
	PathPoint _smoothPath[kMaxPathPoints];
	int32 _smoothLength; // points before the end marker
	PathPoint _modularPath[kMaxPathPoints];
	int32 _framesPerStep, _framesPerChar;
	uint8 _nWalkFrames, _nTurnFrames;
	int32 _dx[kMaxFrameMoves], _dy[kMaxFrameMoves];
	int32 _modX[8], _modY[8];
	int32 _diagonalX, _diagonalY;
	int32 _standFrames, _turnFramesLeft, _turnFramesRight;

	// Which foot a walk starts on; kept between walks of every character.
	bool _otherFoot;
	WalkFrame _walk[kRouteEntries];
	int32 _walkCount, _walkLength;
	bool _walkFull;
	int64 _accX, _accY;

	int32 _playerTargetX, _playerTargetY, _playerTargetDir, _playerTargetStance;
};

} // End of namespace Sword1

#endif
