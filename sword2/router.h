// Broken Sword 2: the router: walk grids, route finding and the walk animations, and the
// walking, turning, standing and animating behind the script functions.
#ifndef SWORD2_ROUTER_H
#define SWORD2_ROUTER_H

#include "common/box_index.h"
#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

// One frame of a walk.
struct WalkData {
	uint16 frame; // 512 ends the walk
	int16 x;
	int16 y;
	uint8 step; // 0 at the start of a step or a frame that does not walk; 99 at the end
	uint8 dir;
};

struct GridBar {
	int16 x1, y1, x2, y2;
	int16 xmin, ymin, xmax, ymax;
	int16 dx, dy;
	int32 co; // y1 * dx - x1 * dy
};

struct GridNode {
	int16 x, y;
	int16 level; // the pass that reached it, 0 = not yet
	int16 prev;
	int16 dist; // 9999 = not reached
};

struct RouteSection {
	int32 x, y;
	int32 dirS; // 0, 2, 4, 6
	int32 dirD; // 1, 3, 5, 7
};

struct PathModule {
	int32 x, y;
	int32 dir; // 9 ends the path
	int32 num;
};

// The walk data record of a mega, 229 int32 values.
struct ObjectWalkdata {
	int32 nWalkFrames; // frames of a walk cycle per direction
	int32 usingStandingTurnFrames;
	int32 usingWalkingTurnFrames;
	int32 usingSlowInFrames;
	int32 usingSlowOutFrames; // frames per leg and direction, 0 = none
	int32 nSlowInFrames[8];
	int32 leadingLeg[8];
	int32 dx[8 * 13];
	int32 dy[8 * 13];

	void read(const byte *addr);
};

// Directions, clockwise from up; 8 as a target is any.
enum { kDirUp = 0,
	   kDirAny = 8,
	   kDirEnd = 9 };

// Route results.
enum { kNoRoute = 0,
	   kRouteFound = 1,
	   kRouteThere = 2,
	   kRouteOnBar = 3 };

class Router {
public:
	struct Leg;

	enum {
		kMaxBars = 200,
		kMaxNodes = 200,
		kMaxWalkGrids = 10,
		kRouteSize = 50,
		kWalkSlotEntries = 600,
		kMaxFramesPerCycle = 13
	};

	explicit Router(Sword2Engine *vm);
	~Router();

	// ---- walk grids and routes ----
	void addWalkGrid(int32 gridResource);
	void removeWalkGrid(int32 gridResource);
	void resetWalkGrids();
	const int32 *walkGridList() const { return _walkGridList; }
	// 0 no route, 1 found and written to the running mega's slot, 2 already there, 3 the
	// target lies on a bar.
	int32 routeFinder(byte *ob_mega, byte *ob_walkdata, int32 x, int32 y, int32 dir);
	void allocRouteSlot();
	WalkData *getRouteSlot();
	void freeRouteSlot();
	void freeAllRouteSlots();
	void drawWalkGrid();

	// ---- the walk animation ----
	// False when the record cannot give a walk (steps of no length, a cycle of more than
	// 13 or fewer than 2 frames).
	bool readWalkData(byte *ob_walkdata);
	int32 slidyWalkAnimator(WalkData *walkAnim);
	int32 solidWalkAnimator(WalkData *walkAnim);
	void cutWalkShort(byte *ob_mega, byte *ob_walkdata);

	// ---- walking, standing, animating ----
	int32 doWalk(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, int16 target_x, int16 target_y,
	             uint8 target_dir);
	int32 walkToAnim(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, uint32 animRes);
	int32 walkToTalkToMega(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, uint32 megaId,
	                       uint32 separation);
	int32 doFace(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, uint8 target_dir);
	int32 faceXY(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, int16 target_x, int16 target_y);
	int32 faceMega(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *ob_walkdata, uint32 megaId);
	void standAt(byte *ob_graph, byte *ob_mega, int32 x, int32 y, int32 dir);
	void standAfterAnim(byte *ob_graph, byte *ob_mega, uint32 animRes);
	void standAtAnim(byte *ob_graph, byte *ob_mega, uint32 animRes);
	void setStandbyCoords(int16 x, int16 y, uint8 dir);
	int classifyTarget(int32 startX, int32 startY, int32 destX, int32 destY);

	int32 doAnimate(byte *ob_logic, byte *ob_graph, int32 animRes, bool reverse);
	int32 megaTableAnimate(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *animTable, bool reverse);
	void setSpriteStatus(byte *ob_graph, uint32 type);
	void setSpriteShading(byte *ob_graph, uint32 type);

	// For the tests.
	int32 nBars() const { return _nBars; }
	int32 nNodes() const { return _nNodes; }
	const PathModule *modularPath() const { return _modularPath; }
	// Whether a walk from one point to another crosses no bar of the grids last loaded: by
	// the search the routes use, and by testing every bar in turn.
	bool segmentClear(int32 x1, int32 y1, int32 x2, int32 y2) { return checkSegment(x1, y1, x2, y2) != 0; }
	bool segmentClearByEveryBar(int32 x1, int32 y1, int32 x2, int32 y2) const;
	void loadWalkGrids() { loadWalkGrid(); }
	int32 stepCount() const { return _stepCount; }

private:
	int32 findRoute();
	int32 targetOnBar(int32 x, int32 y);
	bool scanLevel(int32 level);
	// from and to name the nodes at the ends, -1 for points that are not nodes.
	int32 checkConnection(int32 status, int32 x1, int32 y1, int32 x2, int32 y2, int32 from = -1, int32 to = -1);
	int32 checkSegment(int32 x1, int32 y1, int32 x2, int32 y2);
	// The first bar found that crosses the leg, -1 for none.
	int32 blockerOf(const Leg &l) const;
	int32 slantedBlocker(const Leg &l) const;
	// Of the bars whose boxes may meet the given one and are not yet in seen[] (when given),
	// the first that crosses the leg; those tried are added to seen[].
	template <class Crosses>
	int32 firstBarCrossing(const Leg &l, int32 xmin, int32 ymin, int32 xmax, int32 ymax, uint64 *seen,
	                       Crosses crosses) const;
	bool extractRoute();
	bool smoothestPath();
	int32 addSmoothSection(int32 option, int32 p, int32 dirS, int32 dirD);
	bool buildSlidyModules();
	bool buildSolidModules();
	void loadWalkGrid();
	void setUpWalkGrid(byte *ob_mega, int32 x, int32 y, int32 dir);
	// Adds a frame of the walk; false when the walk buffer is full.
	bool addEntry(WalkData *walkAnim, int32 frame, int32 step, int32 dir);
	int32 addSlowInFrames(WalkData *walkAnim);
	bool addSlowOutFrames(WalkData *walkAnim);
	bool turnOnTheSpot(WalkData *walkAnim, int32 &dir, int32 to);
	void printWalk(WalkData *walkAnim);
	int32 routeSlotIndex();

	Sword2Engine *_vm;

	int16 _standbyX, _standbyY;
	uint8 _standbyDir;

	WalkData *_routeSlots[2];
	GridBar _bars[kMaxBars];
	GridNode _node[kMaxNodes];
	// The node search meets the same pair of nodes at many levels; each pair's connection is
	// worked out once a search (-1: not yet).
	int8 _linked[kMaxNodes][kMaxNodes];
	enum { kBarWords = Common::BoxIndex<kMaxBars>::kWords,
		   kLegPieceShift = 5,
		   kLegPiece = 1 << kLegPieceShift };
	// The bar that last blocked each of the four ways (-1: none yet).
	int16 _lastBlocker[4];
	// The bar that last blocked a leg from each node in each direction (-1: none yet).
	int16 _nodeBlocker[kMaxNodes][9];
	// Which bars a segment's box can meet, built when the grids are loaded.
	Common::BoxIndex<kMaxBars> _barIndex;
	int32 _walkGridList[kMaxWalkGrids];
	int32 _nBars;
	int32 _nNodes;
	int32 _startX, _startY, _startDir;
	int32 _targetX, _targetY, _targetDir;
	int32 _scaleA, _scaleB;
	RouteSection _route[kRouteSize];
	PathModule _smoothPath[kRouteSize];
	PathModule _modularPath[kRouteSize];
	int32 _routeLength;
	int32 _smoothIndex;
	bool _pathOverflow;

	int32 _framesPerStep;
	int32 _framesPerChar;
	ObjectWalkdata _walkData;
	int32 _stepDx[8]; // the distance of one step in each direction
	int32 _stepDy[8];
	int32 _diagStepX;
	int32 _diagStepY;
	int32 _firstStandFrame;
	int32 _firstStandingTurnLeftFrame;
	int32 _firstStandingTurnRightFrame;
	int32 _firstWalkingTurnLeftFrame;
	int32 _firstWalkingTurnRightFrame;
	int32 _firstSlowInFrame[8];
	int32 _firstSlowOutFrame;
	int32 _numberOfSlowOutFrames;
	int32 _stepCount;
	int32 _moduleX;
	int32 _moduleY;
	int32 _currentDir;
	int32 _lastCount;
	int32 _walkOverflow;
};

} // End of namespace Sword2

#endif
