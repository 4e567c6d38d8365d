// Actor actions and walking, step zones, followers, and the placement at scene entry.
#include "saga/isomap.h"
#include "saga/actor.h"

#include "common/debug.h"
#include "saga/console.h"
#include "saga/events.h"
#include "saga/interface.h"
#include "saga/objectmap.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "saga/sndres.h"
#include "saga/sound.h"

#include <climits>
#include <cstdlib>

namespace Saga {

namespace {

// Followers line up by these steps; walking in a direction takes them doubled.
const Common::Point kDirectionSteps[8] = { Common::Point(0, -4), Common::Point(4, -2), Common::Point(6, 0),
	                                       Common::Point(4, 2),  Common::Point(0, 4),  Common::Point(-4, 2),
	                                       Common::Point(-8, 0), Common::Point(-4, -2) };

// Same indexing as kDirectionSteps, but on the isometric axes: direction 0 adds to both x and y, 2
// adds to x and takes from y. faceTowardsPoint picks its quadrants by this order, so the two must
// change together.
const Common::Point kIsoDirectionSteps[8] = { Common::Point(1, 1),   Common::Point(2, 0),  Common::Point(1, -1),
	                                          Common::Point(0, -2),  Common::Point(-1, -1), Common::Point(-2, 0),
	                                          Common::Point(-1, 1),  Common::Point(0, 2) };

// Points at radius 256, 22.5 degrees apart clockwise from straight up.
const Common::Point kCircle[16] = {
	Common::Point(0, -256), Common::Point(98, -237),   Common::Point(181, -181), Common::Point(237, -98),
	Common::Point(256, 0),  Common::Point(237, 98),    Common::Point(181, 181),  Common::Point(98, 237),
	Common::Point(0, 256),  Common::Point(-98, 237),   Common::Point(-181, 181), Common::Point(-237, 98),
	Common::Point(-256, 0), Common::Point(-237, -98),  Common::Point(-181, -181), Common::Point(-98, -237)
};

// The hit zone flags walking reads.
enum {
	// Bits 4 to 7 of the same flag word hold the direction for an automatic walk, so 0x26 means
	// exit, auto walk, direction 2.
	kZoneExit = 0x02,
	kZoneAutoWalk = 0x04,
	kZoneTerminus = 0x08
};

int clampInt(int v, int lo, int hi) {
	return v < lo ? lo : (v > hi ? hi : v);
}

// getRandomNumber includes its upper bound, hence n - 1. An empty range gives 0 instead of asking
// for a number up to -1.
int randomBelow(SagaEngine *vm, int n) {
	return n > 0 ? (int)vm->randomSource().getRandomNumber(n - 1) : 0;
}

// The minor axis' share of a step that the major axis clamps: rounded as the games do.
int minorStep(int dMinor, int addMajor, int dMajor) {
	// addMajor is dMajor clamped, so both have the same sign; dMajor must not be 0. For 7, 4, 10
	// the product 28 plus 5 gives 33 / 10 = 3. With a negative dMajor the half works towards zero:
	// 7, -4, -10 gives -23 / -10 = 2.
	const int product = dMinor * addMajor;
	return (product + (product > 0 ? dMajor / 2 : -dMajor / 2)) / dMajor;
}

} // End of anonymous namespace

// Time does not add up while the scene has no entries or the status input is open, so actors
// resume where they stopped. Speech gets the elapsed time on each call, actions just once per full
// step.
void Actor::updateActors(int msec) {
	if (!_vm->_scene->getEntryCount() || _vm->_interface->statusInputOpen())
		return;
	_lastTickMsec += msec;
	if (_lastTickMsec > 1000 / _handleActionDiv) {
		// The overshoot is dropped, not carried over, so a long delay yields one step and no burst
		// of catching up.
		_lastTickMsec = 0;
		stepActions(msec, false);
	}
	stepSpeech(msec);
}

// Mirrors the conditions of updateActors so that a caller can sleep until something happens; a
// change to the timing there has to be repeated here.
int Actor::msecUntilDue() const {
	if (!_vm->_scene->getEntryCount() || _vm->_interface->statusInputOpen())
		return INT_MAX;
	if (_vm->_script->_skipSpeeches || (!_activeSpeech.playing && _activeSpeech.stringsCount != 0))
		return 0;
	// The extra 1 is needed because updateActors tests with "greater than": with a 66 ms step and
	// 20 ms gathered, 47 ms more brings the sum to 67.
	const int step = 1000 / _handleActionDiv - _lastTickMsec + 1;
	return _activeSpeech.playing ? MIN(step, _activeSpeech.playingTime) : step;
}

// Advances each enabled actor in the scene by one tick of its current action, then checks the
// walking ones for a change of step zone. With setup set, idle followers stay put, since
// updateActorsScene has just placed them.
void Actor::stepActions(int msec, bool setup) {
	(void)msec;
	const bool iso = _vm->_scene->isIsometric();
	for (int i = nextInScene(0); i >= 0; i = nextInScene(i + 1)) {
		ActorData *actor = _actors[i];
		if (actor->_disabled)
			continue;
		if (_vm->isITE() && i == kDragonActorIndex) {
			stepDragon(actor);
			continue;
		}
		switch (actor->_currentAction) {
		case kActionIdle: {
			if (!setup && (actor->_flags & kFlagFollower)) {
				followProtagonist(actor);
				// A walk that has just begun takes its first step on the next tick.
				if (actor->_currentAction != kActionIdle)
					break;
			}
			if (actor->_targetObject != 0)
				faceTowardsObject(actor->_id, actor->_targetObject);
			// Actors with this flag run through their stand frames in order, one per tick, instead
			// of the random picks below.
			if (actor->_flags & kFlagCycle) {
				ActorFrameRange *range = frameRangeOf(actor, getFrameType(kFrameStand));
				actor->_actionCycle = range->frameCount > 0 ? (actor->_actionCycle + 1) % range->frameCount : 0;
				actor->_frameNumber = range->frameIndex + actor->_actionCycle;
				break;
			}
			// A new random frame is picked on every fourth tick. Counts 0 to 32 draw from the wait
			// frames, 36 to 96 from the stand frames, and 100 starts again at 0. Without wait
			// frames the stand frames serve throughout.
			if (actor->_actionCycle % 4 == 0) {
				if (actor->_actionCycle >= 100)
					actor->_actionCycle = 0;
				ActorFrameRange *range = frameRangeOf(actor, getFrameType(kFrameWait));
				if (range->frameCount < 1 || actor->_actionCycle >= 34)
					range = frameRangeOf(actor, getFrameType(kFrameStand));
				actor->_frameNumber = range->frameIndex + randomBelow(_vm, range->frameCount);
			}
			actor->_actionCycle++;
			break;
		}
		case kActionWalkShort:
		case kActionWalkLong: {
			if (iso) {
				Location d = actor->_partialTarget - actor->_location;
				// The current leg is done when nothing is left to cover in x and y. The loop
				// fetches legs until one has a distance, because a new route may begin with a
				// target the actor already stands on.
				while (d.x == 0 && d.y == 0) {
					// With a mouse button held, the protagonist heads for the pointer anew at the
					// end of each leg, so the walk follows the mouse.
					if (actor == _protagonist && (_vm->leftMouseButtonPressed() || _vm->rightMouseButtonPressed())) {
						Location to;
						_vm->_isoMap->screenToLocation(_vm->mousePos(), to);
						if (!startWalk(actor->_id, to))
							break;
					} else if (!_vm->_isoMap->nextRouteStep(actor)) {
						// True means that finishWalk has started another walk, whose first leg the
						// loop then reads. False leaves the loop, and the action check below ends
						// the tick.
						if (!finishWalk(actor->_id, true))
							break;
					}
					d = actor->_partialTarget - actor->_location;
					actor->_partialTarget.z = 0;
				}
				// The walk may have ended above, or a zone may have turned it into
				// kActionWalkFacing; in both cases d is no longer a leg to follow.
				if (actor->_currentAction != kActionWalkShort && actor->_currentAction != kActionWalkLong)
					break;
				int speed = 4;
				if (actor->_flags & kFlagFastest)
					speed = 8;
				else if (actor->_flags & kFlagFaster)
					speed = 6;
				if (_vm->_scene->currentSceneResourceId() == 226)
					speed = 2;
				// Directions 2 and 6 go at half speed, so a kFlagFastest actor covers 4 units
				// there instead of 8.
				if (actor->_actionDirection == 2 || actor->_actionDirection == 6)
					speed = speed / 2;
				Location add;
				// The longer axis is clamped to the speed and the other takes its share. At speed
				// 4 and d = (3, 10), y gets 4 and x gets (12 + 5) / 10 = 1. Once the longer axis
				// fits into one step, the whole rest is taken, so the actor lands exactly on the
				// target and the zero test above can succeed.
				if (ABS(d.y) > ABS(d.x)) {
					add.y = clampInt(d.y, -speed, speed);
					add.x = add.y == d.y ? d.x : minorStep(d.x, add.y, d.y);
				} else {
					add.x = clampInt(d.x, -speed, speed);
					add.y = add.x == d.x ? d.y : (d.x ? minorStep(d.y, add.x, d.x) : 0);
				}
				actor->_location.addXY(add);
			} else {
				Location d = actor->_partialTarget - actor->_location;
				bool finished = false;
				while (d.x == 0 && d.y == 0) {
					// The result of finishWalk is not needed here: the tick ends either way, and a
					// walk it has started begins moving on the next one.
					if (actor->_walkStepIndex >= actor->_walkStepsCount) {
						finishWalk(actor->_id, true);
						finished = true;
						break;
					}
					const Common::Point p = actor->_walkStepsPoints[actor->_walkStepIndex++];
					actor->_partialTarget = Location(p.x * 4, p.y * 4, 0);
					// In ITE's 320-pixel scenes an x past 448 stands for a point left of the
					// screen; IHNM's scenes are 640 wide and use those x as they are.
					if (p.x > 448 && _vm->isITE())
						actor->_partialTarget.x = 4 * p.x - 2048;
					d = actor->_partialTarget - actor->_location;
					// The direction is set once per leg from its longer axis, with ties going
					// sideways, and then decides which axis leads for the rest of the leg.
					if (ABS(d.x) >= ABS(d.y))
						actor->_actionDirection = d.x > 0 ? 2 : 6;
					else
						actor->_actionDirection = d.y > 0 ? 4 : 0;
				}
				if (finished)
					break;
				// The step shrinks with the actor's scale: 256 gives 8 units, 100 gives 3. Below
				// 25 the division yields 0, and without the minimum of 1 the actor would never
				// arrive.
				const int s = MAX(1, (8 * actor->_screenScale + 63) / 256);
				Location add;
				if (actor->_actionDirection == 0 || actor->_actionDirection == 4) {
					add.y = clampInt(d.y, -s, s);
					add.x = add.y == d.y ? d.x : minorStep(d.x, add.y, d.y);
					actor->_facingDirection = actor->_actionDirection;
				} else {
					// Sideways steps are twice as long as vertical ones. The minor share cannot
					// divide by zero: it is used just when the clamp has cut d.x, which is then
					// not 0.
					add.x = clampInt(d.x, -2 * s, 2 * s);
					add.y = add.x == d.x ? d.y : minorStep(d.y, add.x, d.x);
					actor->_facingDirection = actor->_actionDirection;
				}
				actor->_location.addXY(add);
			}
			// Walking backwards turns the actor round, so direction 2 faces 6, and plays the
			// frames in reverse. showCycleFrame brings a count below 0 back to the last frame.
			if (actor->_actorFlags & kWalkBackwards) {
				actor->_facingDirection = (actor->_actionDirection + 4) & 7;
				actor->_actionCycle--;
			} else {
				actor->_actionCycle++;
			}
			showCycleFrame(actor, actor->_walkFrameSequence);
			break;
		}
		// This walk has no target and does not end itself: the actor keeps its direction until
		// something else changes the action. enterStepZone starts it for auto walk zones.
		case kActionWalkFacing: {
			if (iso) {
				actor->_location.x += kIsoDirectionSteps[actor->_actionDirection & 7].x;
				actor->_location.y += kIsoDirectionSteps[actor->_actionDirection & 7].y;
			} else {
				actor->_location.x += kDirectionSteps[actor->_actionDirection & 7].x * 2;
				actor->_location.y += kDirectionSteps[actor->_actionDirection & 7].y * 2;
			}
			ActorFrameRange *range = frameRangeOf(actor, actor->_walkFrameSequence);
			actor->_actionCycle++;
			if (actor->_actionCycle >= range->frameCount)
				actor->_actionCycle = 0;
			actor->_frameNumber = range->frameIndex + actor->_actionCycle;
			break;
		}
		case kActionSpeaking: {
			actor->_actionCycle++;
			// The count wraps at 64. The gesture plays once from its first frame, then speak
			// frames fill the remaining ticks until the wrap brings the gesture back.
			actor->_actionCycle &= 63;
			ActorFrameRange *range = frameRangeOf(actor, getFrameType(kFrameGesture));
			if (actor->_actionCycle >= range->frameCount) {
				if (actor->_actionCycle & 1)
					break;
				range = frameRangeOf(actor, getFrameType(kFrameSpeak));
				// The upper bound is included, so there is one value more than there are speak
				// frames. 0 shows the first stand frame and 1 to frameCount the speak frames; with
				// 3 frames each outcome has a chance of 1 in 4.
				const int r = (int)_vm->randomSource().getRandomNumber(MAX(0, range->frameCount));
				if (r == 0) {
					ActorFrameRange *stand = frameRangeOf(actor, getFrameType(kFrameStand));
					actor->_frameNumber = stand->frameIndex;
				} else {
					actor->_frameNumber = range->frameIndex + r - 1;
				}
			} else {
				actor->_frameNumber = range->frameIndex + actor->_actionCycle;
			}
			break;
		}
		case kActionLoopFrames:
		case kActionBounceFrames: {
			// A delay of 2 holds a frame for two further ticks, so it changes on every third.
			if (actor->_cycleTimeCount > 0) {
				actor->_cycleTimeCount--;
				break;
			}
			actor->_cycleTimeCount = actor->_cycleDelay;
			actor->_actionCycle++;
			ActorFrameRange *range = frameRangeOf(actor, actor->_cycleFrameSequence);
			int position = actor->_actionCycle;
			bool ended;
			if (actor->_currentAction == kActionBounceFrames) {
				// The bounce does not repeat its end frames. With 4 frames the counts 0 to 5 show
				// 0, 1, 2, 3, 2, 1, and count 6 ends the round or starts it again at 0.
				ended = actor->_actionCycle >= 2 * range->frameCount - 2;
				if (actor->_actionCycle >= range->frameCount)
					position = 2 * range->frameCount - 2 - actor->_actionCycle;
			} else {
				ended = actor->_actionCycle >= range->frameCount;
			}
			if (ended) {
				if (actor->_actorFlags & kWalkContinuous) {
					actor->_actionCycle = 0;
					position = 0;
				} else {
					// Leaving here keeps the last frame shown on screen, as _frameNumber is not
					// touched.
					actor->_currentAction = kActionFrozen;
					break;
				}
			}
			// This replaces just the frame shown. _actionCycle goes on counting, so a random
			// animation lasts as long as an ordered one.
			if ((actor->_actorFlags & kWalkRandom) && range->frameCount > 0)
				position = randomBelow(_vm, range->frameCount);
			if (actor->_actorFlags & kWalkBackwards)
				actor->_frameNumber = range->frameIndex + range->frameCount - 1 - position;
			else
				actor->_frameNumber = range->frameIndex + position;
			break;
		}
		case kActionFalling: {
			if (actor->_actionCycle > 0) {
				// _actionCycle holds the ticks left, and each tick covers that fraction of the
				// remaining way. A distance of 10 in 4 ticks goes 2, 2, 3, 3, so rounding losses
				// are made up by the last tick.
				const int n = actor->_actionCycle--;
				actor->_location.x += (actor->_finalTarget.x - actor->_location.x) / n;
				actor->_location.y += (actor->_finalTarget.y - actor->_location.y) / n;
				actor->_fallVelocity = (int16)(actor->_fallVelocity + actor->_fallAcceleration);
				actor->_fallPosition = (int16)(actor->_fallPosition + actor->_fallVelocity);
				// _fallPosition counts in sixteenths of a z unit, which lets small accelerations
				// add up across ticks.
				actor->_location.z = actor->_fallPosition >> 4;
			} else {
				// The height follows the velocity and need not end at the target, so the full
				// location is set before the waiting scripts wake.
				actor->_location = actor->_finalTarget;
				actor->_currentAction = kActionFrozen;
				_vm->_script->wakeObjectThreads(kWaitTypeWalk, actor);
			}
			break;
		}
		case kActionClimbing: {
			// _cycleDelay serves as a plain tick counter here: the actor moves 8 units on every
			// fourth tick, and a rest of less than 8 is closed in one go. The frames run backwards
			// while z falls and forwards while it rises.
			actor->_cycleDelay++;
			if (actor->_cycleDelay & 3)
				break;
			if (actor->_location.z >= actor->_finalTarget.z + 8) {
				actor->_location.z -= 8;
				actor->_actionCycle--;
			} else if (actor->_location.z <= actor->_finalTarget.z - 8) {
				actor->_location.z += 8;
				actor->_actionCycle++;
			} else {
				actor->_location.z = actor->_finalTarget.z;
				actor->_currentAction = kActionFrozen;
				_vm->_script->wakeObjectThreads(kWaitTypeWalk, actor);
			}
			showCycleFrame(actor, actor->_cycleFrameSequence);
			break;
		}
		default:
			break;
		}

		// The range test relies on the three walking actions being neighbours in their enum, with
		// kActionWalkLong between the other two.
		if (actor->_currentAction >= kActionWalkShort && actor->_currentAction <= kActionWalkFacing) {
			Common::Point hitPoint;
			if (iso) {
				hitPoint.x = (int16)actor->_location.x;
				hitPoint.y = (int16)actor->_location.y;
			} else {
				actor->_location.toScreenPointXY(hitPoint);
			}
			const int zoneIndex = _vm->_scene->_actionMap->zoneAt(hitPoint);
			const HitZone *zone = zoneIndex != -1 ? _vm->_scene->_actionMap->getHitZone((int16)zoneIndex) : nullptr;
			// Zones are told of changes alone, not of each tick spent inside, and the old zone is
			// left before the new one is entered.
			if (zone != actor->_lastZone) {
				if (actor->_lastZone)
					enterStepZone(actor, actor->_lastZone, true, false);
				// Set before the enter call, since useExitZone clears _lastZone; an assignment
				// after that call would bring the zone back.
				actor->_lastZone = zone;
				if (zone)
					enterStepZone(actor, zone, false, false);
			}
		}
	}
}

// Brings _actionCycle back into range from either end before showing its frame, so callers may
// simply count up or down by one.
void Actor::showCycleFrame(ActorData *actor, int frameType) {
	ActorFrameRange *range = frameRangeOf(actor, frameType);
	if (actor->_actionCycle < 0)
		actor->_actionCycle = range->frameCount - 1;
	else if (actor->_actionCycle >= range->frameCount)
		actor->_actionCycle = 0;
	actor->_frameNumber = range->frameIndex + actor->_actionCycle;
}

// Zones react to the protagonist alone. stepActions reports zone changes during a walk, finishWalk
// reports a stop inside a zone.
void Actor::enterStepZone(ActorData *actor, const HitZone *hitZone, bool leaving, bool stopped) {
	if (actor != _protagonist)
		return;
	const int flags = hitZone->getFlags();
	// A terminus zone reacts when the walk stops in it, and the others react while the actor is
	// moving.
	if ((flags & kZoneTerminus) ? !stopped : stopped)
		return;
	// An auto walk zone takes over on entry and holds back its exit or script until the actor
	// leaves it. Other zones act on entry and ignore leaving. Flags 0x26 thus walk the actor in
	// direction 2 and change the scene at the far edge.
	if (!leaving && (flags & kZoneAutoWalk)) {
		actor->_currentAction = kActionWalkFacing;
		actor->_facingDirection = actor->_actionDirection = (flags >> 4) & 0xF;
		actor->_walkFrameSequence = getFrameType(kFrameWalk);
		return;
	}
	if (leaving && !(flags & kZoneAutoWalk))
		return;
	// An exit wins over a script. Its script number is then not run but handed to changeScene by
	// useExitZone.
	if (flags & kZoneExit) {
		useExitZone(actor->_id, hitZone);
	} else if (hitZone->getScriptNumber() > 0) {
		_vm->_events->queue(Event::script(kEventExecNonBlocking, _vm->_scene->getScriptModuleNumber(),
		                                  hitZone->getScriptNumber(), kVerbEnter, 0, 0, 1));
	}
}

void Actor::useExitZone(uint16 actorId, const HitZone *hitZone) {
	// The zone belongs to the scene being left, so the actor must not hold on to it during the
	// change.
	getActor(actorId)->_lastZone = nullptr;
	_vm->_scene->changeScene((int16)hitZone->getNameIndex(), hitZone->getScriptNumber(), kSceneCut, kNoChapterChange);
	if (_vm->_interface->getMode() != kModeSceneSubstitute) {
		_vm->_script->clearPendingVerb();
		_vm->_script->refreshPointer();
	}
}

// Returns true when a walk has begun. The target lies near the protagonist, on the side where the
// follower already is, with some random scatter so that followers do not all head for one point.
bool Actor::followProtagonist(ActorData *actor) {
	assert(_protagonist);
	actor->_flags &= ~(kFlagFaster | kFlagFastest);
	const Location protagonistLocation = _protagonist->_location;
	computeScreenPosition(_protagonist);
	Location newLocation;
	if (_vm->_scene->isIsometric()) {
		// With 60, a follower rests within 60 units, hurries beyond 120 and gets both speed flags
		// beyond 180; stepActions tests the fastest first.
		const int prox = actor->_id == 0x2002 ? 48 : 60;
		const Location d = actor->_location - protagonistLocation;
		if (ABS(d.x) <= prox && ABS(d.y) <= prox)
			return false;
		if (ABS(d.x) > prox * 2 || ABS(d.y) > prox * 2) {
			actor->_flags |= kFlagFaster;
			if (ABS(d.x) > prox * 3 || ABS(d.y) > prox * 3)
				actor->_flags |= kFlagFastest;
		}
		// The target stays inside the resting distance. For 60, h is 30 and the offset lies
		// between -45 and 44 on each axis, so an arriving follower rests if the protagonist has
		// not moved.
		const int h = prox / 2;
		newLocation.x = protagonistLocation.x + clampInt(d.x, -h, h) + randomBelow(_vm, h) - h / 2;
		newLocation.y = protagonistLocation.y + clampInt(d.y, -h, h) + randomBelow(_vm, h) - h / 2;
		newLocation.z = 0;
		return startWalk(actor->_id, newLocation);
	}

	// Distances shrink with the protagonist's scale. At 256, a is (100, 50), near is (200, 100)
	// and offset is (150, 75), in quarter pixels. The minimum of 8 keeps them usable for tiny
	// figures.
	Common::Point a;
	a.x = (int16)((100 * _protagonist->_screenScale) >> 8);
	a.y = (int16)((50 * _protagonist->_screenScale) >> 8);
	if (_protagonist->_currentAction == kActionWalkFacing)
		a.x /= 2;
	a.x = MAX<int16>(a.x, 8);
	a.y = MAX<int16>(a.y, 8);
	const Common::Point near((int16)(a.x * 2), (int16)(a.y * 2));
	const Common::Point offset((int16)(a.x + a.x / 2), (int16)(a.y + a.y / 2));
	const Location d = actor->_location - protagonistLocation;

	int maskType = 0;
	{
		int w, h;
		byte *mask;
		size_t length;
		if (_vm->_scene->getBGMaskInfoIfLoaded(w, h, mask, length) && _vm->_scene->validBGMaskPoint(_protagonist->_screenPosition))
			maskType = _vm->_scene->getBGMaskType(_protagonist->_screenPosition);
	}
	// startWalk sets kWalkNoFollow when a path brings a follower no closer. A 1 in 8 chance per
	// tick lifts it, so a blocked follower tries now and then instead of on each tick.
	if ((_vm->randomSource().getRandomNumber(7) & 7) == 0)
		actor->_actorFlags &= ~kWalkNoFollow;
	if (actor->_actorFlags & kWalkNoFollow)
		return false;
	if (ABS(d.x) <= near.x && ABS(d.y) <= near.y) {
		// Close followers stay, except when they crowd an idle protagonist. At scale 256 and d =
		// (20, 10) the follower walks off to 150 units on its own side.
		if (!(_protagonist->_currentAction == kActionIdle && ABS(d.x * 2) < a.x && ABS(d.y) < a.y))
			return false;
	}
	if (ABS(d.y) >= ABS(d.x)) {
		newLocation.x = protagonistLocation.x + clampInt(d.x, -near.x, near.x);
		newLocation.y = protagonistLocation.y + (d.y > 0 ? offset.y : -offset.y);
	} else {
		newLocation.x = protagonistLocation.x + (d.x > 0 ? offset.x : -offset.x);
		newLocation.y = protagonistLocation.y + clampInt(d.y, -near.y, near.y);
	}
	newLocation.z = 0;
	// On mask type 3 the exact target is kept, without the scatter. Without a loaded mask the type
	// stays 0.
	if (maskType != 3) {
		newLocation.x += randomBelow(_vm, a.x) - a.x / 2;
		newLocation.y += randomBelow(_vm, a.y) - a.y / 2;
	}
	// Allows targets up to 31 pixels beyond either side of the screen.
	newLocation.x = clampInt(newLocation.x, -31 * 4, (_vm->getDisplayInfo().logicalWidth + 31) * 4);
	return startWalk(actor->_id, newLocation);
}

// Returns true if the actor now walks. On most failures finishWalk is called with recurse off;
// otherwise it could call startWalk again and the two would go round without end.
bool Actor::startWalk(uint16 actorId, const Location &toLocation) {
	ActorData *actor = getActor(actorId);
	const bool protagonist = (actor->_flags & kFlagProtagonist) != 0;
	_vm->_scene->setDoorState(2, protagonist ? 0xFF : 0);
	_vm->_scene->setDoorState(3, protagonist ? 0 : 0xFF);

	if (_vm->_scene->isIsometric()) {
		if (_vm->isITE() && actor->_index == kDragonActorIndex)
			return false;
		actor->_finalTarget = toLocation;
		actor->_walkStepsCount = 0;
		_vm->_isoMap->findRoute(actor, actor->_location, toLocation);
		// The protagonist gets a second search with kWalkNoCollide when the first finds no steps.
		// finishWalk clears the flag again.
		if (actor->_walkStepsCount == 0 && protagonist) {
			actor->_actorFlags |= kWalkNoCollide;
			_vm->_isoMap->findRoute(actor, actor->_location, toLocation);
		}
		actor->_walkStepIndex = 0;
		if (_vm->_isoMap->nextRouteStep(actor)) {
			actor->_currentAction = kActionWalkShort;
		} else {
			finishWalk(actorId, false);
			return false;
		}
	} else {
		Common::Point from((int16)(actor->_location.x / 4), (int16)(actor->_location.y / 4));
		// Path points use even x values; best is rounded the same way further down so that the two
		// can be compared.
		from.x &= ~1;
		const bool startMoved = _vm->_scene->clampToMask(from);
		Common::Point to((int16)(toLocation.x / 4), (int16)(toLocation.y / 4));
		to.x &= ~1;
		const bool endMoved = _vm->_scene->clampToMask(to);
		int w, h;
		byte *mask;
		size_t length;
		if (!_vm->_scene->getBGMaskInfoIfLoaded(w, h, mask, length)) {
			// With no mask there is nothing to walk around, so the path is a single straight leg.
			actor->_walkStepsCount = 0;
			actor->addWalkStepPoint(to);
			actor->_walkStepIndex = 0;
		} else {
			// A start on blocked ground is moved to a walkable point up to 7 pixels away, trying
			// below, above, right and left at each distance. If none is found, the start stays as
			// it is.
			if ((actor->_currentAction >= kActionWalkShort && actor->_currentAction <= kActionWalkFacing) || protagonist) {
				if (!_vm->_scene->isWalkable(from)) {
					bool found = false;
					for (int i = 1; i < 8 && !found; i++) {
						const Common::Point tries[4] = { Common::Point(from.x, (int16)(from.y + i)),
							                             Common::Point(from.x, (int16)(from.y - i)),
							                             Common::Point((int16)(from.x + i), from.y),
							                             Common::Point((int16)(from.x - i), from.y) };
						for (const Common::Point &t : tries) {
							if (_vm->_scene->isWalkable(t)) {
								from = t;
								found = true;
								break;
							}
						}
					}
				}
			}
			_barrierCount = 0;
			if (!(actor->_actorFlags & kWalkNoCollide)) {
				for (int i = nextInScene(0); i >= 0 && _barrierCount < kMaxPathBarriers; i = nextInScene(i + 1)) {
					ActorData *other = _actors[i];
					if (other == actor || other->_disabled)
						continue;
					// Every other enabled actor becomes a flat box around its feet; at scale 256
					// it reaches 16 pixels to each side and 4 up and down.
					const Common::Point c((int16)(other->_screenScale / 16), (int16)(other->_screenScale / 64));
					const Common::Point s = other->_screenPosition;
					Common::Rect box;
					box.left = (int16)((s.x - c.x) & ~1);
					box.right = (int16)(s.x + c.x);
					box.top = (int16)(s.y - c.y);
					box.bottom = (int16)(s.y + c.y + 1);
					// The path must not start inside a barrier, so a box around the start is cut
					// back on the side where the walker stands. With the other actor at (100, 50)
					// and the start at (110, 50), the right edge moves from 116 to 109.
					if (from.x >= box.left - 2 && from.x < box.right + 2 && from.y >= box.top - 1 && from.y < box.bottom + 1) {
						if (from.x > s.x + 4)
							box.right = (int16)(from.x - 1);
						else if (from.x < s.x - 4)
							box.left = (int16)(from.x + 2);
						else if (from.y > s.y)
							box.bottom = from.y;
						else
							box.top = (int16)(from.y + 1);
					}
					if (box.width() > 0 && box.height() > 0)
						_barrierList[_barrierCount++] = box;
				}
			}
			findPath(actor, from, to);
			// findPath has to deliver at least one point, even when no way leads to the target.
			if (actor->_walkStepsCount == 0)
				error("actor->_walkStepsCount == 0");
			// The first point is the start itself. It is skipped unless the start was moved onto
			// the mask, in which case the actor has to go there first.
			actor->_walkStepIndex = startMoved ? 0 : 1;
			if (endMoved)
				actor->_walkStepsPoints[actor->_walkStepsCount - 1] =
				    Common::Point((int16)(toLocation.x / 4), (int16)(toLocation.y / 4));
			Common::Point best = actor->_walkStepsPoints[actor->_walkStepsCount - 1];
			best.x &= ~1;
			// Compares how far the path's end and its start are from the target, as the sum of
			// both axes. A follower that would gain nothing stops trying for a while.
			if (ABS(best.x - to.x) + ABS(best.y - to.y) >= ABS(from.x - to.x) + ABS(from.y - to.y) &&
			    (actor->_flags & kFlagFollower))
				actor->_actorFlags |= kWalkNoFollow;
			if (best == from)
				actor->_walkStepsCount = 0;
		}
		// A partial target equal to the location leaves no distance, which makes stepActions fetch
		// the first path point on its next tick.
		actor->_partialTarget = actor->_location;
		actor->_finalTarget = toLocation;
		if (actor->_walkStepsCount == 0) {
			finishWalk(actorId, false);
			return false;
		}
		if (protagonist) {
			// Once the protagonist moves, a way may have opened, so actors 1 and 2 may follow
			// again at once.
			for (int i = 1; i <= 2 && i < _actorsCount; i++)
				_actors[i]->_actorFlags &= ~kWalkNoFollow;
		}
		actor->_currentAction = actor->_walkStepsCount >= 32 ? kActionWalkLong : kActionWalkShort;
	}
	actor->_walkFrameSequence = getFrameType(kFrameWalk);
	return true;
}

// Ends a walk and returns true if a new one has begun in its place. recurse allows that new walk.
bool Actor::finishWalk(uint16 actorId, bool recurse) {
	ActorData *actor = getActor(actorId);
	actor->_actorFlags &= ~kWalkBackwards;
	const bool protagonist = (actor->_flags & kFlagProtagonist) != 0;
	// A protagonist stopped more than 8 units short tries once more, ignoring other actors.
	// kWalkNoCollide marks that second try, so it cannot repeat itself.
	if (MAX(ABS(actor->_location.x - actor->_finalTarget.x), ABS(actor->_location.y - actor->_finalTarget.y)) > 8 &&
	    protagonist && recurse && !(actor->_actorFlags & kWalkNoCollide)) {
		actor->_actorFlags |= kWalkNoCollide;
		return startWalk(actorId, actor->_finalTarget);
	}
	actor->_currentAction = kActionIdle;
	// The final direction sits in bits 6 to 8 of _actorFlags and must be read before the next
	// statement clears the walk flags.
	if (actor->_actorFlags & kWalkFinalFace)
		actor->_facingDirection = actor->_actionDirection = (actor->_actorFlags >> 6) & 7;
	actor->_actorFlags &= ~(kWalkNoCollide | kWalkCollided | kWalkFinalFace | kWalkFaceMask);
	actor->_flags &= ~(kFlagFaster | kFlagFastest);

	if (protagonist) {
		_vm->_script->wakeObjectThreads(kWaitTypeWalk, actor);
		const int verb = _vm->_script->_actionVerb;
		// After a plain walk the zone underfoot is told of the stop, which sets off terminus
		// zones; outside any zone the verb is dropped. Any other pending verb was waiting for this
		// arrival and runs now.
		if (verb == kVerbWalkTo) {
			const Common::Point hitPoint((int16)actor->_location.x, (int16)actor->_location.y);
			const int zoneIndex = _vm->_scene->_actionMap->zoneAt(hitPoint);
			if (zoneIndex != -1) {
				enterStepZone(actor, _vm->_scene->_actionMap->getHitZone((int16)zoneIndex), false, true);
			} else {
				_vm->_script->clearPendingVerb();
				_vm->_script->refreshPointer();
			}
		} else if (verb != kVerbNone) {
			_vm->_script->runPendingVerb();
		}
		return false;
	}
	bool result = false;
	if (recurse && (actor->_flags & kFlagFollower))
		result = followProtagonist(actor);
	_vm->_script->wakeObjectThreads(kWaitTypeWalk, actor);
	return result;
}

// Takes an actor id and a position in pixels. atoi reads decimal, so actor 0x2002 has to be given
// as 8194.
void Actor::cmActorWalkTo(int argc, const char **argv) {
	if (argc < 4)
		return;
	const uint16 actorId = (uint16)atoi(argv[1]);
	const Location location(atoi(argv[2]) * 4, atoi(argv[3]) * 4, 0);
	if (!validActorId(actorId)) {
		char line[64];
		snprintf(line, sizeof(line), "Actor::cmActorWalkTo Invalid actorId 0x%X.\n", actorId);
		_vm->_console->consolePrintf("%s", line);
		return;
	}
	startWalk(actorId, location);
}

void Actor::realLocation(Location &location, uint16 objectId, uint16 walkFlags) {
	debug(8, "Actor::realLocation objectId=%i", objectId);
	// With this flag x is a direction in sixteenths of a circle and y a distance. Flat scenes
	// shift by 6 instead of 8, turning pixels into quarter pixels: x 4, y 10 gives 40 units to the
	// right. Isometric scenes turn the circle by two entries and flip y, so x 0, y 10 gives (7,
	// 7).
	if (walkFlags & 0x4) {
		const int distance = location.y;
		if (_vm->_scene->isIsometric()) {
			const int angle = (location.x + 2) & 15;
			location.x = (kCircle[angle].x * distance) >> 8;
			location.y = -(kCircle[angle].y * distance) >> 8;
		} else {
			const int angle = location.x & 15;
			location.x = (kCircle[angle].x * distance) >> 6;
			location.y = (kCircle[angle].y * distance) >> 6;
		}
	}
	// The result is relative to the actor or object given; with any other id the location stands
	// as it is.
	if (isActorId(objectId))
		location.addXY(getActor(objectId)->_location);
	else if (isObjId(objectId))
		location.addXY(getObj(objectId)->_location);
}

// Flat scenes turn an actor up or down just when the vertical distance is more than twice the
// horizontal: (10, 15) faces right, (10, 25) faces down. In isometric scenes each quadrant has its
// direction, and 0 counts as negative.
void Actor::faceTowardsPoint(uint16 actorId, const Location &toLocation) {
	ActorData *actor = getActor(actorId);
	const Location d = toLocation - actor->_location;
	if (_vm->_scene->isIsometric()) {
		if (d.x > 0)
			actor->_facingDirection = d.y > 0 ? 0 : 2;
		else
			actor->_facingDirection = d.y > 0 ? 6 : 4;
	} else if (ABS(d.y) > ABS(d.x * 2)) {
		actor->_facingDirection = d.y > 0 ? 4 : 0;
	} else {
		actor->_facingDirection = d.x > 0 ? 2 : 6;
	}
}

void Actor::faceTowardsObject(uint16 actorId, uint16 objectId) {
	if (isActorId(objectId))
		faceTowardsPoint(actorId, getActor(objectId)->_location);
	else if (isObjId(objectId))
		faceTowardsPoint(actorId, getObj(objectId)->_location);
}

// Keeps followers at least 5 pixels from the left and right edges and on walkable ground.
bool Actor::isFollowerSpot(const Location &location) {
	Common::Point p;
	location.toScreenPointXY(p);
	if (p.x < 5 || p.x >= _vm->getDisplayInfo().logicalWidth - 5 || p.y < 0 || p.y > _vm->_scene->getHeight())
		return false;
	return _vm->_scene->isWalkable(p);
}

// Decides who is in the new scene, puts the protagonist at the entrance, lines up the followers
// around that spot and runs one setup step. The order matters, as each stage reads what the one
// before has set.
void Actor::updateActorsScene(int actorsEntrance) {
	if (_vm->_scene->currentSceneNumber() == 0)
		error("Actor::updateActorsScene _vm->_scene->currentSceneNumber() == 0");
	_vm->_sound->stopVoice();
	_activeSpeech.stringsCount = 0;
	_activeSpeech.playing = false;
	_protagonist = nullptr;

	for (int i = 0; i < _actorsCount; i++) {
		ActorData *actor = _actors[i];
		actor->_inScene = false;
		actor->_spriteList.freeMem();
		if (actor->_disabled)
			continue;
		// The protagonist, the followers and actor 0 move along into each scene; other actors
		// appear if their own scene number matches.
		if ((actor->_flags & (kFlagProtagonist | kFlagFollower)) || i == 0) {
			if (actor->_flags & kFlagProtagonist) {
				actor->_finalTarget = actor->_location;
				_centerActor = _protagonist = actor;
			} else if (_vm->isITE() && _vm->_scene->currentSceneResourceId() == 226) {
				// In this scene just the protagonist moves along, and the others stay out.
				continue;
			}
			actor->_sceneNumber = _vm->_scene->currentSceneNumber();
		}
		if (actor->_sceneNumber == _vm->_scene->currentSceneNumber()) {
			actor->_inScene = true;
			// A multiple of 4 makes the idle code pick a frame on the very first step, and the
			// random start keeps actors from changing frames in unison.
			actor->_actionCycle = (int)_vm->randomSource().getRandomNumber(7) * 4;
		}
	}
	// IHNM has no actors before its first chapter: a scene shown then places nobody.
	if (!_protagonist && _actorsCount == 0)
		return;
	if (!_protagonist)
		error("Actor::updateActorsScene no protagonist in the scene");

	// A negative entrance keeps the protagonist's location, and one past the end falls back to the
	// first entry.
	if (actorsEntrance >= 0 && _vm->_scene->getEntryCount() > 0) {
		if (actorsEntrance >= _vm->_scene->getEntryCount())
			actorsEntrance = 0;
		const SceneEntry *entry = _vm->_scene->getSceneEntry(actorsEntrance);
		if (!entry)
			error("SceneEntryList::getEntry wrong index (%d)", actorsEntrance);
		if (_vm->_scene->isIsometric()) {
			_protagonist->_location = Location(entry->x, entry->y, entry->z);
		} else {
			// Flat entries are in pixels, so x and y are scaled to quarter pixels; z is used as
			// stored.
			_protagonist->_location = Location(entry->x * 4, entry->y * 4, entry->z);
			if (_vm->isITE() && _vm->_scene->currentSceneNumber() >= 53 && _vm->_scene->currentSceneNumber() <= 66)
				_protagonist->_location.y += 10;
		}
		_protagonist->_facingDirection = _protagonist->_actionDirection = entry->facing;
	}
	_protagonist->_currentAction = kActionIdle;
	if (!_vm->_scene->isIsometric())
		_vm->_scene->resetDoors();

	// Followers stand behind the protagonist on alternate sides. Facing 4 (down) gives 7, up and
	// left, for the first and 9 & 7 = 1, up and right, for the second.
	int followerDirection = _protagonist->_facingDirection + 3;
	computeScreenPosition(_protagonist);
	for (int i = nextInScene(0); i >= 0; i = nextInScene(i + 1)) {
		ActorData *actor = _actors[i];
		if (actor->_disabled || !(actor->_flags & kFlagFollower))
			continue;
		actor->_facingDirection = actor->_actionDirection = _protagonist->_facingDirection;
		actor->_currentAction = kActionIdle;
		actor->_walkStepsCount = actor->_walkStepIndex = 0;
		actor->_location.z = _protagonist->_location.z;
		if (_vm->_scene->isIsometric()) {
			_vm->_isoMap->findFreeSpot(_protagonist->_location, actor->_location, 3, followerDirection & 7);
		} else {
			const Common::Point step = kDirectionSteps[followerDirection & 7];
			Location location = _protagonist->_location;
			// Moves away from the protagonist in up to 30 small steps, sliding along one axis when
			// the diagonal is blocked. If nothing is free the follower stays at the last good
			// spot, at worst on the protagonist's own.
			for (int j = 0; j < 30; j++) {
				Location tries[3] = { Location(location.x + step.x, location.y + step.y, location.z),
					                  Location(location.x + step.x, location.y, location.z),
					                  Location(location.x, location.y + step.y, location.z) };
				bool moved = false;
				for (const Location &t : tries) {
					if (isFollowerSpot(t)) {
						location = t;
						moved = true;
						break;
					}
				}
				if (!moved)
					break;
			}
			actor->_location = location;
		}
		followerDirection += 2;
	}
	// Gives actors a frame for their current action before the scene is shown, without letting
	// followers walk off.
	stepActions(0, true);
	if (_vm->_scene->isIsometric())
		_vm->_isoMap->followCenterActor(true);
}

} // End of namespace Saga
