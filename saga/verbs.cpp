// The player's verbs: the object under the pointer, the verb of each button, clicks in the
// scene and the action they start once the protagonist gets there.
#include "saga/isomap.h"
#include "saga/script.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/events.h"
#include "saga/interface.h"
#include "saga/objectmap.h"
#include "saga/scene.h"

#include <cstdio>

namespace Saga {

namespace {

// The top three bits of an id hold its kind and the low thirteen its index, so 0x6005 gives 3, a
// hit zone with index 5. An id of 0 gives kind 0, which none of the kinds below match.
int objectKind(uint16 id) {
	return (id >> 13) & 7;
}

enum {
	kKindActor = 1,
	kKindObject = 2,
	kKindHitZone = 3
};

// Hit zone flags the verbs look at.
enum {
	kZoneExit = 0x02,
	kZoneNoWalk = 0x04,
	kZoneProject = 0x08
};

// Values a hit zone can carry in place of a real verb. trackPointer turns them into walk-to or
// look-at for both buttons, or drops the zone when a second object is being sought.
enum {
	kVerbWalkOnly = 13,
	kVerbLookOnly = 14
};

} // End of anonymous namespace

// Builds the line from the left verb and up to two pointed objects. While a second object is
// awaited, give and use take their wording from interface texts that receive both names, the
// second being empty until something is pointed at.
void Script::updateVerbStatus(int color) {
	Interface *ui = _vm->_interface;
	if (!ui)
		return;
	if (_leftVerb == kVerbNone) {
		ui->setStatusText("");
		return;
	}
	// The string index is the verb number less one, so kVerbNone has to be dealt with first.
	const char *verbName = _mainStrings.getString(_leftVerb - 1);
	char text[kStatusLineMax];
	if (_pointedObject[0] == 0) {
		snprintf(text, sizeof(text), "%s", verbName);
	} else {
		const char *first = _vm->getObjectName(_pointedObject[0]);
		if (!_needsSecond) {
			snprintf(text, sizeof(text), "%s %s", verbName, first);
		} else {
			const char *second = _pointedObject[1] != 0 ? _vm->getObjectName(_pointedObject[1]) : "";
			if (_leftVerb == kVerbGive)
				snprintf(text, sizeof(text), _vm->getInterfaceText(42), first, second);
			else if (_leftVerb == kVerbUse)
				snprintf(text, sizeof(text), _vm->getInterfaceText(43), first, second);
			else
				snprintf(text, sizeof(text), "%s %s", verbName, first);
		}
	}
	ui->setStatusText(text, color);
}

void Script::resetVerb(int verb) {
	_actionObject[0] = _actionObject[1] = 0;
	_pointedObject[0] = _pointedObject[1] = 0;
	_firstChosen = _needsSecond = false;
	_hoverObject = 0;
	setLeftVerb(verb);
	updateVerbStatus(-1);
}

// Sets the chosen verb and the effective left verb together. trackPointer may change _leftVerb to
// suit what is under the pointer, but it starts from _panelVerb each time, so the player's choice
// survives.
void Script::setLeftVerb(int verb) {
	const int oldVerb = _panelVerb;
	_panelVerb = _leftVerb = verb;
	Interface *ui = _vm->_interface;
	if (ui && oldVerb != _panelVerb && ui->getMode() == kModeMain) {
		if (oldVerb > kVerbNone)
			ui->setVerbButtonState(oldVerb, 2);
		if (_panelVerb > kVerbNone)
			ui->setVerbButtonState(_panelVerb, 2);
	}
}

void Script::setRightVerb(int verb) {
	const int oldVerb = _rightVerb;
	_rightVerb = verb;
	Interface *ui = _vm->_interface;
	if (ui && oldVerb != _rightVerb && ui->getMode() == kModeMain) {
		if (oldVerb > kVerbNone)
			ui->setVerbButtonState(oldVerb, 2);
		if (_rightVerb > kVerbNone)
			ui->setVerbButtonState(_rightVerb, 2);
	}
}

// Repeats the pointer test without a mouse move, for when the verb state has changed under a
// resting pointer.
void Script::refreshPointer() {
	if (!_vm->_interface || !_vm->_interface->isActive())
		return;
	// A value the pointer test never gives: its result is always taken.
	_hoverObject = 1;
	trackPointer(_vm->mousePos());
}

// Finds what lies under the pointer and derives both verbs from it. In the scene, actors and
// objects come first and a hit zone is tried only if they leave no usable id; below the scene the
// inventory is asked. A candidate that does not suit the panel verb is turned into 0.
void Script::trackPointer(const Common::Point &point) {
	Actor *actor = _vm->_actor;
	Scene *scene = _vm->_scene;
	uint16 objectId = 0;
	int16 objectFlags = 0;
	int newRightVerb = kVerbNone;
	_leftVerb = _panelVerb;

	if (!actor->_protagonist || actor->_protagonist->_currentAction != kActionWalkFacing) {
		if (point.y <= scene->getHeight()) {
			objectId = actor->objectAt(point, true);
			if (objectId != 0) {
				if (objectKind(objectId) == kKindObject) {
					newRightVerb = kVerbLookAt;
					if (_panelVerb == kVerbTalkTo || (_panelVerb == kVerbGive && _firstChosen))
						objectId = 0;
				} else {
					// Bit 0 of the flags makes pickPointerObject ask for a second object when the
					// verb is use.
					objectFlags = 1;
					newRightVerb = kVerbTalkTo;
					// An actor cannot be picked up, opened, closed or given away, and can be used
					// only with kFlagFollower set.
					if (_panelVerb == kVerbPickUp || _panelVerb == kVerbOpen || _panelVerb == kVerbClose ||
					    (_panelVerb == kVerbGive && !_firstChosen) ||
					    (_panelVerb == kVerbUse && !(actor->getActor(objectId)->_flags & kFlagFollower)))
						objectId = 0;
				}
			}
			if (objectId == 0) {
				Common::Point pickPoint = point;
				if (scene->isIsometric())
					pickPoint = _vm->_isoMap->tileCoordsOfScreenPoint(point);
				const int zoneIndex = scene->_objectMap->zoneAt(pickPoint);
				if (zoneIndex != -1) {
					HitZone *zone = scene->_objectMap->getHitZone((int16)zoneIndex);
					objectId = (uint16)(0x6000 | (zone->getIndex() & 0x1FFF));
					objectFlags = 0;
					// The low seven bits are the verb. Bit 7 is a separate mark, tested further
					// down: use needs a second object with this zone.
					newRightVerb = zone->getRightButtonVerb() & 0x7F;
					if (newRightVerb == kVerbWalkOnly) {
						if (_firstChosen)
							objectId = 0;
						else
							_leftVerb = newRightVerb = kVerbWalkTo;
					} else if (newRightVerb == kVerbLookOnly) {
						if (_firstChosen)
							objectId = 0;
						else
							_leftVerb = newRightVerb = kVerbLookAt;
					}
					if (newRightVerb > kVerbUse)
						newRightVerb = kVerbNone;
					if (_panelVerb == kVerbTalkTo || (_panelVerb == kVerbGive && _firstChosen))
						objectId = 0;
					if (_leftVerb == kVerbUse && (zone->getRightButtonVerb() & 0x80))
						objectFlags = 1;
				}
			}
		} else {
			if (!(_panelVerb == kVerbTalkTo || (_panelVerb == kVerbGive && _firstChosen)) && _vm->_interface) {
				objectId = _vm->_interface->inventoryObjectAt(point);
				if (objectId != 0) {
					newRightVerb = kVerbLookAt;
					if (actor->isObjId(objectId) && (actor->getObj(objectId)->_interactBits & 1))
						objectFlags = 1;
				}
			}
			// These verbs do not apply to a carried object, so the left button looks at it
			// instead, while _panelVerb keeps the choice for the scene.
			if (_panelVerb == kVerbTalkTo || _panelVerb == kVerbPickUp || _panelVerb == kVerbWalkTo)
				_leftVerb = kVerbLookAt;
		}
	}

	if (objectId != _hoverObject) {
		_hoverObject = objectId;
		// Once the first object is fixed, pointing fills slot 1 and leaves slot 0 alone.
		const int slot = _firstChosen ? 1 : 0;
		_pointedObject[slot] = objectId;
		_pointedFlags[slot] = objectFlags;
		// While an action is pending its own text stays in the status line, so hovering must not
		// overwrite it.
		if (_actionVerb == kVerbNone)
			updateVerbStatus(-1);
	}
	if (newRightVerb != _rightVerb)
		setRightVerb(newRightVerb);
}

// Turns a click into an action or into the first half of one. Give needs two objects, and use does
// when bit 0 of the pointed flags is set: the first click then only sets _firstChosen, and
// _actionVerb is set by the click that completes the pair.
void Script::pickPointerObject(bool leftButton) {
	const int verb = leftButton ? _leftVerb : _rightVerb;
	if (verb <= kVerbNone)
		return;
	if (!_firstChosen) {
		if (verb == kVerbGive || (verb == kVerbUse && (_pointedFlags[0] & 1)))
			_needsSecond = true;
		if (_needsSecond) {
			_firstChosen = true;
		} else {
			_actionObject[0] = _pointedObject[0];
			_actionObject[1] = 0;
			_actionVerb = verb;
			_firstChosen = _needsSecond = false;
		}
	} else if (_needsSecond) {
		_actionObject[0] = _pointedObject[0];
		_actionObject[1] = _pointedObject[1];
		_actionVerb = _leftVerb = verb;
		updateVerbStatus(1);
		// Cleared only after updateVerbStatus, which needs _needsSecond to print both names.
		_firstChosen = _needsSecond = false;
		return;
	}
	_leftVerb = verb;
	updateVerbStatus(_actionVerb > kVerbNone ? 1 : -1);
}

void Script::sceneClick(const Common::Point &point, bool leftButton) {
	Actor *actor = _vm->_actor;
	Scene *scene = _vm->_scene;
	actor->stopSpeech();
	ActorData *protagonist = actor->_protagonist;
	if (!protagonist)
		return;
	const int action = protagonist->_currentAction;
	if (action != kActionIdle && action != kActionWalkShort && action != kActionWalkLong && action != kActionFrozen)
		return;
	// A new click abandons the pending action, and the left button falls back to walk-to before
	// the click is read.
	if (_actionVerb > kVerbNone)
		setLeftVerb(kVerbWalkTo);
	if (_hoverObject != 0) {
		pickPointerObject(leftButton);
	} else {
		_actionObject[0] = _actionObject[1] = 0;
		_actionVerb = kVerbWalkTo;
	}

	Location pickLocation;
	// Flat scenes have four location units to a pixel: a click at (100, 50) becomes (400, 200, 0).
	if (scene->isIsometric())
		_vm->_isoMap->screenToLocation(point, pickLocation);
	else
		pickLocation = Location(point.x * 4, point.y * 4, 0);

	HitZone *zone = nullptr;
	if (objectKind(_actionObject[0]) == kKindHitZone)
		zone = scene->_objectMap->getHitZone((int16)(_actionObject[0] & 0x1FFF));
	else if (_actionVerb == kVerbUse && objectKind(_actionObject[1]) == kKindHitZone)
		zone = scene->_objectMap->getHitZone((int16)(_actionObject[1] & 0x1FFF));
	if (zone) {
		// Such a zone is acted on from where the protagonist stands, after turning towards the
		// click.
		if (zone->getFlags() & kZoneNoWalk) {
			actor->faceTowardsPoint(1, pickLocation);
			runPendingVerb();
			return;
		}
		// The zone supplies its own place to walk to, which replaces the clicked point.
		if (zone->getFlags() & kZoneProject) {
			Common::Point special(0, 0);
			zone->getSpecialPoint(special);
			if (scene->isIsometric())
				pickLocation = Location(special.x, special.y, protagonist->_location.z);
			else
				pickLocation = Location(special.x * 4, special.y * 4, 0);
		}
	}

	switch (_actionVerb) {
	case kVerbWalkTo:
	case kVerbPickUp:
	case kVerbOpen:
	case kVerbClose:
	case kVerbUse:
		actor->startWalk(1, pickLocation);
		break;
	case kVerbLookAt:
		// An actor is looked at from a distance; other targets are walked up to first.
		if (objectKind(_actionObject[0]) == kKindActor)
			runPendingVerb();
		else
			actor->startWalk(1, pickLocation);
		break;
	case kVerbTalkTo:
	case kVerbGive:
		runPendingVerb();
		break;
	default:
		break;
	}
}

// Picks a script module and entry from the target and queues that script, or has an excuse spoken
// when there is no entry, then returns the verbs to rest. The module starts as the scene's own and
// becomes 0 for objects and for actors with one of the 0x23 flag bits.
void Script::runPendingVerb() {
	Actor *actor = _vm->_actor;
	Scene *scene = _vm->_scene;
	int module = scene->getScriptModuleNumber();
	int entry = 0;
	auto objectEntry = [&](uint16 id) -> int {
		switch (objectKind(id)) {
		case kKindActor:
			return actor->getActor(id)->_scriptEntrypointNumber;
		case kKindObject:
			return actor->getObj(id)->_scriptEntrypointNumber;
		default:
			error("Actor::getObjectScriptEntrypointNumber wrong id 0x%X", id);
		}
	};
	auto objectFlags = [&](uint16 id) -> int {
		switch (objectKind(id)) {
		case kKindActor:
			return actor->getActor(id)->_flags;
		case kKindObject:
			return actor->getObj(id)->_flags;
		default:
			error("Actor::getObjectFlags wrong id 0x%X", id);
		}
	};

	if (_actionVerb == kVerbGive) {
		// The receiver's script handles a gift, not that of the object given.
		entry = objectEntry(_actionObject[1]);
		if (objectFlags(_actionObject[1]) & 0x23)
			module = 0;
	} else {
		// For use, the target of the higher kind goes first because its script is the one run.
		// Object 0x4002 used on zone 0x6005 is swapped, so the zone's script gets the object as
		// its second.
		if (_actionVerb == kVerbUse && objectKind(_actionObject[1]) > 0 &&
		    objectKind(_actionObject[1]) > objectKind(_actionObject[0])) {
			const uint16 t = _actionObject[0];
			_actionObject[0] = _actionObject[1];
			_actionObject[1] = t;
		}
		switch (objectKind(_actionObject[0])) {
		case kKindHitZone: {
			HitZone *zone = scene->_objectMap->getHitZone((int16)(_actionObject[0] & 0x1FFF));
			entry = (zone->getFlags() & kZoneExit) ? 0 : zone->getScriptNumber();
			break;
		}
		case kKindActor:
		case kKindObject:
			entry = objectEntry(_actionObject[0]);
			if (objectKind(_actionObject[0]) != kKindActor || (objectFlags(_actionObject[0]) & 0x23))
				module = 0;
			break;
		default:
			break;
		}
	}

	if (entry > 0) {
		_vm->_events->queue(Event::script(kEventExecNonBlocking, module, entry, _actionVerb, _actionObject[0],
		                                  _actionObject[1],
		                                  objectKind(_actionObject[0]) == kKindActor ? _actionObject[0] : 1));
	} else {
		const char *excuse;
		int sample;
		_vm->getExcuseInfo(_actionVerb, excuse, sample);
		if (excuse) {
			if (!(_vm->getFeatures() & kFeatureCD))
				sample = -1;
			actor->speak(1, &excuse, 1, sample, 0);
		}
	}

	// Only look-at and walk-to become the resting verb; after another verb the panel returns to
	// the earlier _restVerb.
	if (_panelVerb == kVerbLookAt || _panelVerb == kVerbWalkTo)
		_restVerb = _panelVerb;
	// Must be cleared before refreshPointer, since trackPointer does not update the status line
	// while an action is set.
	_actionVerb = kVerbNone;
	_pointedObject[0] = _pointedObject[1] = 0;
	setLeftVerb(_restVerb);
	refreshPointer();
}

} // End of namespace Saga
