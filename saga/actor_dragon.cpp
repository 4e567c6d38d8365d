// The dragon of ITE's scene 272: it chases the protagonist along the isometric map's
// straight tile routes in moves of one tile, turns on curves, and starts its catch script
// once each time it comes close.
#include "saga/actor.h"

#include "common/util.h"
#include "saga/events.h"
#include "saga/isomap.h"
#include "saga/scene.h"

#include <cstdlib>

namespace Saga {

namespace {

enum {
	kDragonTurnFirst = 4,
	kDragonNoMove = 12,
	kDragonCatchEntry = 24,
	kDragonCatchDistance = 23,
	kDragonNoDirection = 0xFF
};

// The turns, move types 4 to 11: the base frame and the offsets from the partial target by
// the steps left in the move.
struct DragonTurn {
	byte baseFrame;
	int8 offsets[4][2];
};

const DragonTurn kDragonTurns[8] = {
	{ 28, { { 0, 0 }, { -1, 6 }, { -5, 11 }, { -10, 15 } } },
	{ 56, { { 0, 0 }, { 1, 6 }, { 5, 11 }, { 10, 15 } } },
	{ 40, { { 0, 0 }, { 6, 1 }, { 11, 5 }, { 15, 10 } } },
	{ 44, { { 0, 0 }, { 6, -1 }, { 11, -5 }, { 15, -10 } } },
	{ 32, { { 0, 0 }, { -6, -1 }, { -11, -5 }, { -15, -10 } } },
	{ 52, { { 0, 0 }, { -6, 1 }, { -11, 5 }, { -15, 10 } } },
	{ 36, { { 0, 0 }, { 1, -6 }, { 5, -11 }, { 10, -15 } } },
	{ 48, { { 0, 0 }, { -1, -6 }, { -5, -11 }, { -10, -15 } } },
};

// One tile along a straight direction; false for the others.
bool stepTile(Location &l, int direction) {
	switch (direction) {
	case 1: l.x += 16; return true;
	case 3: l.y -= 16; return true;
	case 5: l.x -= 16; return true;
	case 7: l.y += 16; return true;
	default: return false;
	}
}

int towards(int from, int to) {
	const int d = to - from;
	if (ABS(d) <= 3)
		return to;
	return from + (d > 0 ? 4 : -4);
}

} // End of anonymous namespace

void Actor::stepDragon(ActorData *actor) {
	ActorData *protagonist = _protagonist;
	if (!protagonist)
		return;
	if (actor->_actionCycle < 0 || (actor->_actionCycle == 0 && actor->_dragonMoveType >= kDragonTurnFirst)) {
		const int distance = MAX(ABS(protagonist->_location.x - actor->_location.x),
		                         ABS(protagonist->_location.y - actor->_location.y));
		if (distance > kDragonCatchDistance) {
			_dragonHunt = true;
		} else if (_dragonHunt && protagonist->_currentAction != kActionFalling) {
			_vm->_events->queue(Event::script(kEventExecNonBlocking, _vm->_scene->getScriptModuleNumber(),
			                                  kDragonCatchEntry, -1, -1, -1, -1));
			_dragonHunt = false;
		}

		if (actor->_walkStepsCount < actor->_walkStepIndex + 2) {
			_vm->_isoMap->findDragonRoute(actor, actor->_location, protagonist->_location, actor->_actionDirection);
			if (actor->_walkStepsCount == 0)
				_vm->_isoMap->findDragonRoute(actor, actor->_location, protagonist->_location, 0);
			if (actor->_walkStepsCount < 2)
				return;
			actor->_partialTarget = actor->_location;
			actor->_finalTarget = protagonist->_location;
			actor->_walkStepIndex = 0;
		}

		const std::vector<byte> &dirs = actor->_tileDirections;
		if (actor->_walkStepIndex < 0 || actor->_walkStepIndex + 1 >= (int32)dirs.size())
			return;
		const int index = actor->_walkStepIndex++;
		const int d1 = dirs[index];
		const int d2 = dirs[index + 1];
		// The route may end with the next step: no third direction then.
		const int d3 = index + 2 < actor->_walkStepsCount ? dirs[index + 2] : (int)kDragonNoDirection;
		if (d1 != actor->_actionDirection)
			actor->_actionDirection = d1;
		actor->_location = actor->_partialTarget;

		int moveType = kDragonNoMove;
		Location &target = actor->_partialTarget;
		if (d2 != d1 && d3 == d1) {
			// A sidestep: straight on, then one tile aside, taken as one move.
			static const byte kStraight[8] = { kDragonNoMove, 1, kDragonNoMove, 3, kDragonNoMove, 2, kDragonNoMove, 0 };
			moveType = kStraight[d1 & 7];
			stepTile(target, d1);
			stepTile(target, d2);
			actor->_walkStepIndex++;
		} else {
			// [d1][d2] for the straight directions 1, 3, 5, 7: the move type, 0xFF for none.
			static const byte kMoves[4][4] = {
				{ 1, 7, 0xFF, 6 },  // d1 = 1
				{ 10, 3, 11, 0xFF }, // d1 = 3
				{ 0xFF, 8, 2, 9 },  // d1 = 5
				{ 5, 0xFF, 4, 0 },  // d1 = 7
			};
			const int type = (d1 & 1) && (d2 & 1) && d1 < 8 && d2 < 8 ? kMoves[d1 >> 1][d2 >> 1] : 0xFF;
			if (type == 0xFF) {
				actor->_actionDirection = d1;
				actor->_walkStepsCount = 0;
				moveType = kDragonNoMove;
			} else {
				stepTile(target, d1);
				if (d2 != d1)
					stepTile(target, d2);
				moveType = type;
			}
		}
		actor->_dragonMoveType = (byte)moveType;
		actor->_actionCycle = 4;
		if (moveType >= kDragonTurnFirst) {
			actor->_dragonStepCycle = 0;
			actor->_walkStepIndex++;
		}
	}

	actor->_actionCycle--;
	if (actor->_walkStepsCount < 1 || actor->_actionCycle < 0)
		return;
	const int moveType = actor->_dragonMoveType;
	if (moveType >= kDragonTurnFirst && moveType < kDragonNoMove) {
		const DragonTurn &turn = kDragonTurns[moveType - kDragonTurnFirst];
		actor->_dragonBaseFrame = turn.baseFrame;
		actor->_location.x = actor->_partialTarget.x - turn.offsets[actor->_actionCycle][0];
		actor->_location.y = actor->_partialTarget.y - turn.offsets[actor->_actionCycle][1];
		if (actor->_dragonStepCycle < 3)
			actor->_dragonStepCycle++;
	} else if (moveType < kDragonTurnFirst) {
		actor->_dragonStepCycle = (byte)(actor->_dragonStepCycle >= 6 ? 0 : actor->_dragonStepCycle + 1);
		actor->_dragonBaseFrame = (byte)(moveType * 7);
		actor->_location.x = towards(actor->_location.x, actor->_partialTarget.x);
		actor->_location.y = towards(actor->_location.y, actor->_partialTarget.y);
	} else {
		return;
	}
	actor->_frameNumber = actor->_dragonBaseFrame + actor->_dragonStepCycle;
}

} // End of namespace Saga
