// The actor script functions: walking, placing, facing, frames, falling, climbing, queries.
#include "saga/isomap.h"
#include "saga/script.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/scene.h"

namespace Saga {

namespace {

// Walk flags of the walking functions.
enum {
	// These bits share one flag word from the script with kWalkFinalFace and the kWalkFaceMask
	// bits, which copyFinalFace takes out separately.
	kWalkBackPedal = 0x01,
	// Tells the function not to make the calling thread wait. sfThrowActor and sfScriptClimb test
	// the same bit in their own flags.
	kWalkAsync = 0x02,
	kWalkUsePolar = 0x04
};

// Clears the old facing bits before adding the new ones; otherwise two directions could be mixed
// by the OR. Flags without a final face therefore remove an earlier one.
void copyFinalFace(ActorData *actor, uint16 walkFlags) {
	actor->_actorFlags &= ~(kWalkFinalFace | kWalkFaceMask);
	actor->_actorFlags |= walkFlags & (kWalkFinalFace | kWalkFaceMask);
}

// The x and y a walking or placing function pops, at the actor's height.
Location popLocation(ScriptThread *thread, const ActorData *actor) {
	Location location;
	// x and y are popped in separate statements because their order on the stack matters. The
	// script passes no height, so the actor's own is used, and the actor has to be looked up
	// before this call.
	location.x = thread->pop();
	location.y = thread->pop();
	location.z = actor->_location.z;
	return location;
}

} // End of anonymous namespace

// Takes the actor's id, x and y. Both the waiting and the asynchronous function end here.
void Script::walkTo(ScriptThread *thread, bool wait) {
	const uint16 actorId = (uint16)thread->pop();
	ActorData *actor = _vm->_actor->getActor(actorId);
	Location location = popLocation(thread, actor);
	// A scripted walk ends following, so that the actor isn't also bound to the object it
	// followed.
	actor->_flags &= ~kFlagFollower;
	// startWalk stands first in the condition, so the walk is started even when wait is false. If
	// no walk starts, the thread doesn't wait, as there would be no walk whose end could wake it.
	if (_vm->_actor->startWalk(actorId, location) && wait)
		thread->waitWalk(actor);
}

void Script::sfScriptWalkTo(ScriptThread *thread, int, bool &) {
	walkTo(thread, true);
}

void Script::sfScriptWalkToAsync(ScriptThread *thread, int, bool &) {
	walkTo(thread, false);
}

// Takes the actor's id, then the object's id in the relative form only, then x, y and the flags.
// Reading an object's id in the plain form would shift the later arguments by one.
void Script::walkRelative(ScriptThread *thread, bool relative) {
	const uint16 actorId = (uint16)thread->pop();
	ActorData *actor = _vm->_actor->getActor(actorId);
	const uint16 objectId = relative ? (uint16)thread->pop() : 0;
	Location location = popLocation(thread, actor);
	const uint16 walkFlags = (uint16)thread->pop();
	// The location is handed over to be adjusted for the object and the flags, so this has to come
	// before the walk is started towards it.
	_vm->_actor->realLocation(location, objectId, walkFlags);
	actor->_flags &= ~kFlagFollower;
	// Waiting needs both a walk that started and a clear kWalkAsync bit. The mark doesn't end this
	// method, so the actor flags below are still set.
	if (_vm->_actor->startWalk(actorId, location) && !(walkFlags & kWalkAsync))
		thread->waitWalk(actor);
	if (walkFlags & kWalkBackPedal)
		actor->_actorFlags |= kWalkBackwards;
	// Done whether or not the walk started, so the new facing bits replace the old ones in both
	// cases.
	copyFinalFace(actor, walkFlags);
}

void Script::sfScriptWalk(ScriptThread *thread, int, bool &) {
	walkRelative(thread, false);
}

void Script::sfScriptWalkRelative(ScriptThread *thread, int, bool &) {
	walkRelative(thread, true);
}

// Starts a walk with a frame sequence of its own. Unlike walkTo, it doesn't make the thread wait
// and leaves the follower flag alone.
void Script::sfScriptSpecialWalk(ScriptThread *thread, int, bool &) {
	const uint16 actorId = (uint16)thread->pop();
	ActorData *actor = _vm->_actor->getActor(actorId);
	Location location = popLocation(thread, actor);
	const int16 walkFrameSequence = thread->pop();
	_vm->_actor->startWalk(actorId, location);
	actor->_walkFrameSequence = walkFrameSequence;
}

void Script::sfScriptMoveTo(ScriptThread *thread, int, bool &) {
	const uint16 objectId = (uint16)thread->pop();
	const int16 x = thread->pop();
	const int16 y = thread->pop();
	// Actors and objects are both reached through their common base, as only the location is
	// needed. An id of neither kind leaves this null, and the call then does nothing after taking
	// its arguments.
	CommonObjectData *object = nullptr;
	if (_vm->_actor->isActorId(objectId))
		object = _vm->_actor->getActor(objectId);
	else if (_vm->_actor->isObjId(objectId))
		object = _vm->_actor->getObj(objectId);
	if (object) {
		object->_location.x = x;
		object->_location.y = y;
	}
}

// Finds the place as walkRelative does but puts the actor there at once, so there is no walk and
// nothing to wait for.
void Script::sfScriptMoveRelative(ScriptThread *thread, int, bool &) {
	const uint16 actorId = (uint16)thread->pop();
	ActorData *actor = _vm->_actor->getActor(actorId);
	const uint16 objectId = (uint16)thread->pop();
	Location location = popLocation(thread, actor);
	const uint16 walkFlags = (uint16)thread->pop();
	_vm->_actor->realLocation(location, objectId, walkFlags);
	actor->_location = location;
	copyFinalFace(actor, walkFlags);
}

void Script::sfSetActorZ(ScriptThread *thread, int, bool &) {
	const uint16 objectId = (uint16)thread->pop();
	const int16 z = thread->pop();
	if (_vm->_actor->isActorId(objectId))
		_vm->_actor->getActor(objectId)->_location.z = z;
	else if (_vm->_actor->isObjId(objectId))
		_vm->_actor->getObj(objectId)->_location.z = z;
}

void Script::sfChangeActorScene(ScriptThread *thread, int, bool &) {
	ActorData *actor = _vm->_actor->getActor((uint16)thread->pop());
	actor->_sceneNumber = thread->pop();
}

// Takes id, x, y, direction, frame type and frame offset. Two outcomes are possible: a type of 0
// or more holds the actor on one chosen frame, and a negative type makes it idle and ignores the
// offset.
void Script::sfPlaceActor(ScriptThread *thread, int, bool &) {
	const uint16 actorId = (uint16)thread->pop();
	ActorData *actor = _vm->_actor->getActor(actorId);
	actor->_location.x = thread->pop();
	actor->_location.y = thread->pop();
	actor->_facingDirection = actor->_actionDirection = thread->pop();
	const int16 frameType = thread->pop();
	const int16 frameOffset = thread->pop();
	debug(1, "sfPlaceActor(id = 0x%x, x=%d, y=%d, dir=%d, frameType=%d, frameOffset=%d)", actorId,
	      actor->_location.x, actor->_location.y, actor->_facingDirection, frameType, frameOffset);
	// The frame ranges looked up below belong to the actor's resources, so these are loaded first
	// if the actor has none yet.
	if (!actor->_frames)
		_vm->_actor->loadActorResources(actor);
	if (frameType >= 0) {
		ActorFrameRange *range = _vm->_actor->getActorFrameRange(actorId, frameType);
		// With a range that starts at 20 and has 4 frames, offset 3 gives frame 23, while offset 4
		// would already belong to the next range and ends in the error.
		if (frameOffset >= range->frameCount)
			error("Wrong frameOffset 0x%X", (uint16)frameOffset);
		actor->_frameNumber = range->frameIndex + frameOffset;
		// Frozen, so that the chosen frame stays instead of being replaced by an animation.
		actor->_currentAction = kActionFrozen;
	} else {
		actor->_currentAction = kActionIdle;
	}
	// Drops a target set by sfFaceTowards or sfSetFollower, so that the direction given here isn't
	// tied to an older one.
	actor->_targetObject = 0;
}

void Script::sfSetActorFacing(ScriptThread *thread, int, bool &) {
	ActorData *actor = _vm->_actor->getActor((uint16)thread->pop());
	const int16 direction = thread->pop();
	actor->_facingDirection = actor->_actionDirection = direction;
	actor->_targetObject = 0;
}

// Only records the object; the direction fields don't change in this call. sfSetActorFacing undoes
// it by setting the target to 0.
void Script::sfFaceTowards(ScriptThread *thread, int, bool &) {
	ActorData *actor = _vm->_actor->getActor((uint16)thread->pop());
	actor->_targetObject = (uint16)thread->pop();
}

void Script::sfSetFollower(ScriptThread *thread, int, bool &) {
	const uint16 actorId = (uint16)thread->pop();
	ActorData *actor = _vm->_actor->getActor(actorId);
	const uint16 targetObject = (uint16)thread->pop();
	// The bracketed number is the id without its type bits: 0x2003 is shown as 3. Id 1 is the
	// exception and is shown as 0.
	debug(1, "sfSetFollower(%d, %d) [%d]", actorId, targetObject, actorId == 1 ? 0 : actorId & 0x1FFF);
	actor->_targetObject = targetObject;
	// Object 0 means nobody to follow and ends the following. A real target also clears
	// kWalkNoFollow, which could otherwise stand against the follower flag.
	if (targetObject != 0) {
		actor->_flags |= kFlagFollower;
		actor->_actorFlags &= ~kWalkNoFollow;
	} else {
		actor->_flags &= ~kFlagFollower;
	}
}

void Script::sfDoCenterActor(ScriptThread *thread, int, bool &) {
	_vm->_actor->_centerActor = _vm->_actor->getActor((uint16)thread->pop());
}

void Script::sfSetActorState(ScriptThread *thread, int, bool &) {
	ActorData *actor = _vm->_actor->getActor((uint16)thread->pop());
	const int16 state = thread->pop();
	// Forcing this action releases the threads that wait for this actor's walk. Threads waiting
	// for other actors sleep on, because the actor's pointer has to match.
	if (state == kActionWalkShort)
		wakeObjectThreads(kWaitTypeWalk, actor);
	actor->_currentAction = state;
	actor->_actorFlags &= ~kWalkBackwards;
}

// The flag bits are 1 for bouncing instead of looping, 2 for not continuous, 4 for random and 8
// for backwards. Flags of 9 thus give a continuous bounce that runs backwards.
void Script::sfCycleFrames(ScriptThread *thread, int, bool &) {
	ActorData *actor = _vm->_actor->getActor((uint16)thread->pop());
	const int16 flags = thread->pop();
	const int16 sequence = thread->pop();
	const int16 delay = thread->pop();
	actor->_currentAction = (flags & 1) ? kActionBounceFrames : kActionLoopFrames;
	// Cleared first, so the result depends on this call's flags and not on an earlier cycle.
	actor->_actorFlags &= ~(kWalkBackwards | kWalkContinuous | kWalkRandom);
	// This bit works the other way round from its neighbours: the script sets it to switch
	// continuous play off.
	if (!(flags & 2))
		actor->_actorFlags |= kWalkContinuous;
	if (flags & 4)
		actor->_actorFlags |= kWalkRandom;
	if (flags & 8)
		actor->_actorFlags |= kWalkBackwards;
	actor->_cycleFrameSequence = sequence;
	actor->_cycleTimeCount = 0;
	// Only the low eight bits are kept, so a delay of 300 becomes 44.
	actor->_cycleDelay = (byte)delay;
	actor->_actionCycle = 0;
}

void Script::sfSetFrame(ScriptThread *thread, int, bool &) {
	const uint16 actorId = (uint16)thread->pop();
	ActorData *actor = _vm->_actor->getActor(actorId);
	const int16 frameType = thread->pop();
	const int16 frameOffset = thread->pop();
	ActorFrameRange *range = _vm->_actor->getActorFrameRange(actorId, frameType);
	// A frame outside the sprite list is simply not drawn.
	actor->_frameNumber = range->frameIndex + frameOffset;
	// An actor in mid-fall keeps falling with its new frame. Freezing it would cut the fall short,
	// and a thread may be waiting for its end.
	if (actor->_currentAction != kActionFalling)
		actor->_currentAction = kActionFrozen;
}

void Script::sfThrowActor(ScriptThread *thread, int, bool &) {
	ActorData *actor = _vm->_actor->getActor((uint16)thread->pop());
	const int16 x = thread->pop();
	const int16 y = thread->pop();
	// The fourth value isn't used, but it has to be taken to reach the frame count and the flags
	// behind it.
	thread->pop();
	const int16 frames = thread->pop();
	const int16 flags = thread->pop();
	actor->_currentAction = kActionFalling;
	actor->_actionCycle = frames;
	actor->_fallAcceleration = -20;
	// The starting speed is half of what the acceleration takes away over the whole flight, so the
	// rise and the drop cancel out. For 24 frames it is 20 * 24 / 2 = 240, and 240 * 24 equals 20
	// * 24 * 24 / 2.
	actor->_fallVelocity = (int16)(-(actor->_fallAcceleration * frames) / 2);
	// The fall position is in sixteenths of a height unit, so a height of 30 becomes 480. The cast
	// to unsigned keeps the shift defined for heights below 0.
	actor->_fallPosition = (int16)((uint32)actor->_location.z << 4);
	actor->_finalTarget = Location(x, y, actor->_location.z);
	// Must follow the speed calculation, which needs the full frame count: 24 frames give a speed
	// of 240 and leave a cycle of 23.
	actor->_actionCycle--;
	if (!(flags & kWalkAsync))
		thread->waitWalk(actor);
}

// Takes id, target height, frame sequence and flags. Only the height of _finalTarget is set; its x
// and y keep what an earlier movement left there.
void Script::sfScriptClimb(ScriptThread *thread, int, bool &) {
	ActorData *actor = _vm->_actor->getActor((uint16)thread->pop());
	const int16 z = thread->pop();
	const int16 sequence = thread->pop();
	const int16 flags = thread->pop();
	actor->_finalTarget.z = z;
	actor->_flags &= ~kFlagFollower;
	actor->_actionCycle = 1;
	actor->_cycleFrameSequence = sequence;
	actor->_currentAction = kActionClimbing;
	if (!(flags & kWalkAsync))
		thread->waitWalk(actor);
}

void Script::sfWaitWalk(ScriptThread *thread, int, bool &) {
	ActorData *actor = _vm->_actor->getActor((uint16)thread->pop());
	// Waits only while the actor walks or falls. A thread that waited on an actor standing still
	// would have no end of movement to wake it. Climbing is not among the actions tested.
	if (actor->_currentAction == kActionWalkShort || actor->_currentAction == kActionWalkLong ||
	    actor->_currentAction == kActionFalling)
		thread->waitWalk(actor);
}

// Returns a quarter of the stored value: a location x of 400 gives 100. sfPlaceActor and
// sfScriptMoveTo store their values unscaled, so a result from here can't be passed to them as it
// is.
void Script::sfGetActorX(ScriptThread *thread, int, bool &) {
	thread->_returnValue = (int16)(_vm->_actor->getActor((uint16)thread->pop())->_location.x >> 2);
}

void Script::sfGetActorY(ScriptThread *thread, int, bool &) {
	thread->_returnValue = (int16)(_vm->_actor->getActor((uint16)thread->pop())->_location.y >> 2);
}

void Script::sfSwapActors(ScriptThread *thread, int, bool &) {
	ActorData *actor1 = _vm->_actor->getActor((uint16)thread->pop());
	ActorData *actor2 = _vm->_actor->getActor((uint16)thread->pop());
	// A copy, since actor1's location is overwritten in the next statement. Scene numbers and
	// facing aren't exchanged.
	const Location location = actor1->_location;
	actor1->_location = actor2->_location;
	actor2->_location = location;
	// The role of protagonist goes to the other actor if one of the two has it. If neither has,
	// both pointers stay null and only the places change.
	ActorData *from = nullptr, *to = nullptr;
	if (actor1->_flags & kFlagProtagonist) {
		from = actor1;
		to = actor2;
	} else if (actor2->_flags & kFlagProtagonist) {
		from = actor2;
		to = actor1;
	}
	if (from) {
		// Clearing comes before setting. If a script names the same actor twice, it then still
		// ends up as the protagonist.
		from->_flags &= ~kFlagProtagonist;
		to->_flags |= kFlagProtagonist;
		// The flag and the pointer describe the same fact and have to change together. The centre
		// actor moves along with them.
		_vm->_actor->_protagonist = _vm->_actor->_centerActor = to;
	}
	if (_vm->isIHNM())
		warning("sfSwapActors: incomplete implementation");
}

// Marks the threads and leaves them in the list, so the loop's iterator stays valid. Their removal
// is left to the scheduler.
void Script::sfKillActorThreads(ScriptThread *thread, int, bool &) {
	const uint16 actorId = (uint16)thread->pop();
	for (ScriptThreadList::iterator it = _threadList.begin(); it != _threadList.end(); ++it) {
		ScriptThread *other = *it;
		// The calling thread is spared even if it belongs to the same actor, so a script can clear
		// away the actor's other threads and go on.
		if (other != thread && other->_threadVars[kThreadVarActor] == actorId) {
			other->_flags &= ~kTFlagWaiting;
			other->_flags |= kTFlagAborted;
		}
	}
}

void Script::sfSetProtagState(ScriptThread *thread, int, bool &) {
	_vm->_actor->setProtagonistState(thread->pop());
}

// Looks for a tile numbered 65 in a 64 by 64 area, first at random so the place varies, then in
// order so the search ends. A negative u means that none has been found yet and stops all the
// loops once it changes.
void Script::sfPickClimbOutPos(ScriptThread *, int, bool &) {
	ActorData *protagonist = _vm->_actor->_protagonist;
	if (!protagonist)
		return;
	int u = -1, v = -1;
	// As many tries as the area has tiles, 4096. Random picks can repeat, so even this many may
	// miss a tile that exists, and the ordered search below settles it.
	for (int tries = 0; tries < 64 * 64 && u < 0; tries++) {
		const int tu = (int)_vm->randomSource().getRandomNumber(63);
		const int tv = (int)_vm->randomSource().getRandomNumber(63);
		if (_vm->_isoMap->getTile((int16)(tu + 40), (int16)(tv + 40), 6) == 65) {
			u = tu;
			v = tv;
		}
	}
	// A map without such a tile would have the random search go on for ever.
	for (int tu = 0; tu < 64 && u < 0; tu++)
		for (int tv = 0; tv < 64 && u < 0; tv++)
			if (_vm->_isoMap->getTile((int16)(tu + 40), (int16)(tv + 40), 6) == 65) {
				u = tu;
				v = tv;
			}
	if (u < 0) {
		warning("sfPickClimbOutPos: no tile 65 at height 6 in the map");
		return;
	}
	// The tests read tile u + 40, and 644 is 40 * 16 + 4, so the position lies in that same tile,
	// 4 units from its edge. For u = 10 this is 804, which is 50 * 16 + 4.
	protagonist->_location = Location(u * 16 + 644, v * 16 + 644, 48);
}

void Script::sfTossRif(ScriptThread *, int, bool &) {
	ActorData *protagonist = _vm->_actor->_protagonist;
	if (!protagonist)
		return;
	// Tiles are 16 units wide, so the shift turns a location into a tile number: 804 becomes 50.
	// The multiplication by 16 below turns it back.
	int16 u = (int16)(protagonist->_location.x >> 4);
	int16 v = (int16)(protagonist->_location.y >> 4);
	int direction;
	// The tile numbers and the direction are handed over to be filled in. Without an edge the
	// method leaves here and the protagonist isn't changed.
	if (!_vm->_isoMap->findEmptyTileEdge(u, v, direction))
		return;
	protagonist->_facingDirection = direction;
	protagonist->_finalTarget = Location((int16)(u * 16), (int16)(v * 16), -40);
	// The thread isn't made to wait. A script that needs the end of the fall can call sfWaitWalk,
	// which accepts this action.
	protagonist->_currentAction = kActionFalling;
	protagonist->_fallAcceleration = -20;
	// sfThrowActor would pair a cycle of 23 with a speed of 240 and come back to its starting
	// height. The lower speed here rises less and so ends further down, in keeping with the target
	// height of -40.
	protagonist->_fallVelocity = 157;
	protagonist->_fallPosition = (int16)((uint32)protagonist->_location.z << 4);
	protagonist->_actionCycle = 23;
}

} // End of namespace Saga
