// Broken Sword 2: the router: walk grids, route finding and the walk animations, and the
// walking, turning, standing and animating behind the script functions.
#ifndef SWORD2_ROUTER_H
#define SWORD2_ROUTER_H

#include "common/types.h"

namespace Sword2 {

class Sword2Engine;

class Router {
public:
	explicit Router(Sword2Engine *vm);
	~Router();

	void addWalkGrid(int32 res);
	void removeWalkGrid(int32 res);
	void resetWalkGrids();
	void freeAllRouteSlots();

	// The walker; the record pointers are the running object's.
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

	int32 doAnimate(byte *ob_logic, byte *ob_graph, int32 animRes, bool reverse);
	int32 megaTableAnimate(byte *ob_logic, byte *ob_graph, byte *ob_mega, byte *animTable, bool reverse);

private:
	Sword2Engine *_vm;
};

} // End of namespace Sword2

#endif
