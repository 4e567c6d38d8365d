// Broken Sword 1: routes for walking characters over the room's walk grid.
#ifndef SWORD1_ROUTER_H
#define SWORD1_ROUTER_H

#include "common/types.h"

namespace Sword1 {

struct Object;
class ObjectMan;
class ResMan;

class Router {
public:
	Router(ObjectMan *objMan, ResMan *resMan);

	// Route of object id to (x, y), ending facing dir (0-9): 0 none, 1 found (walk written),
	// 2 already there (turn and stand written), 3 target on a bar (nothing written).
	int FindRoute(uint32 id, Object *mega, int32 x, int32 y, int32 dir);
	// The direction 0-7 from the first point to the second.
	int DirectionTo(int32 x1, int32 y1, int32 x2, int32 y2);

	// The player's walk target while its route is searched.
	void setPlayerTarget(int32 x, int32 y, int32 dir, int32 stance);
	void resetPlayerTarget();

private:
	ObjectMan *_objMan;
	ResMan *_resMan;
};

} // End of namespace Sword1

#endif
