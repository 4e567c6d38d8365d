// The script functions of objects and the inventory, scenes, doors, hit zones, background
// animations and the IHNM cutaways.
#include "saga/isomap.h"
#include "saga/script.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/animation.h"
#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/objectmap.h"
#include "saga/render.h"
#include "saga/scene.h"

namespace Saga {

namespace {

// ITE counts object images from the main list's tenth sprite.
const int kObjectImageOffset = 9;

// Script speeds are ticks of 1/72 s.
int ticksToMillis(int ticks) {
	// Multiplying first keeps the precision: 24 ticks give 333 ms, while dividing first would turn
	// anything under 72 ticks into 0.
	return ticks * 1000 / 72;
}

} // End of anonymous namespace

void Script::sfTakeObject(ScriptThread *thread, int, bool &) {
	ObjData *obj = _vm->_actor->getObj((uint16)thread->pop());
	// A scene number of -1 marks an object as carried. The test keeps one already carried from
	// being added to the inventory again.
	if (obj->_sceneNumber != -1) {
		obj->_sceneNumber = -1;
		_vm->_interface->inventoryAdd((uint16)obj->_id);
	}
}

void Script::sfIsCarried(ScriptThread *thread, int, bool &) {
	const uint16 id = (uint16)thread->pop();
	// The id is checked before getObj() is asked for it, so an id that is not an object's simply
	// answers 0.
	thread->_returnValue = _vm->_actor->isObjId(id) && _vm->_actor->getObj(id)->_sceneNumber == -1 ? 1 : 0;
}

void Script::sfSetObjImage(ScriptThread *thread, int, bool &) {
	ObjData *obj = _vm->_actor->getObj((uint16)thread->pop());
	obj->_spriteListResourceId = kObjectImageOffset + thread->pop();
	Interface *ui = _vm->_interface;
	// The count is passed back unchanged, since just a picture differs; the recalculation and
	// redraw make the panel show it.
	ui->inventoryRecalc(ui->inventoryCount());
	ui->redraw();
}

void Script::sfSetObjName(ScriptThread *thread, int, bool &) {
	ObjData *obj = _vm->_actor->getObj((uint16)thread->pop());
	obj->_nameIndex = thread->pop();
}

void Script::sfGetObjImage(ScriptThread *thread, int, bool &) {
	ObjData *obj = _vm->_actor->getObj((uint16)thread->pop());
	// Takes off the offset that sfDropObject adds outside IHNM, so a stored 12 comes back to the
	// script as 3.
	thread->_returnValue = (int16)(_vm->isIHNM() ? obj->_spriteListResourceId
	                                             : obj->_spriteListResourceId - kObjectImageOffset);
}

void Script::sfDropObject(ScriptThread *thread, int, bool &) {
	const uint16 id = (uint16)thread->pop();
	ObjData *obj = _vm->_actor->getObj(id);
	const int16 image = thread->pop();
	const int16 x = thread->pop();
	const int16 y = thread->pop();
	// Has to come before _sceneNumber is overwritten, since the old value tells whether the object
	// is in the inventory. One lying in a scene is just moved.
	if (obj->_sceneNumber == -1)
		_vm->_interface->inventoryRemove(id);
	obj->_sceneNumber = _vm->_scene->currentSceneNumber();
	obj->_spriteListResourceId = _vm->isIHNM() ? image : image + kObjectImageOffset;
	obj->_location.x = x;
	obj->_location.y = y;
}

// Queues the script that belongs to an actor, object or hit zone. The top three bits of the id
// give the kind and the low 13 the index: 0x6005 is kind 3, zone 5 of the object map. The id is
// held unsigned so that kind 4, from 0x8000 up, does not shift to a negative number.
void Script::sfScriptDoAction(ScriptThread *thread, int, bool &) {
	const uint16 objectId = (uint16)thread->pop();
	const int16 action = thread->pop();
	const uint16 theObject = (uint16)thread->pop();
	const uint16 withObject = (uint16)thread->pop();
	Scene *scene = _vm->_scene;
	// The scene's module is the default. Objects, the protagonist and followers switch to module
	// 0, as their scripts do not belong to one scene.
	int module = scene->getScriptModuleNumber();
	int entry = 0;
	switch (objectId >> 13) {
	case 1: {
		ActorData *actor = _vm->_actor->getActor(objectId);
		entry = actor->_scriptEntrypointNumber;
		// An entry point below 1 means the actor has no script, and nothing is queued.
		if (entry < 1)
			return;
		if (actor->_flags & (kFlagProtagonist | kFlagFollower))
			module = 0;
		break;
	}
	case 2:
		entry = _vm->_actor->getObj(objectId)->_scriptEntrypointNumber;
		if (entry < 1)
			return;
		module = 0;
		break;
	case 3:
	case 4: {
		ObjectMap *map = (objectId >> 13) == 3 ? scene->_objectMap : scene->_actionMap;
		entry = map->getHitZone((int16)(objectId & 0x1FFF))->getScriptNumber();
		break;
	}
	default:
		error("Script::sfScriptDoAction wrong object type 0x%X", objectId);
	}
	// The script is queued as an event, so it does not run inside this call.
	_vm->_events->queue(Event::script(kEventExecNonBlocking, module, entry, action, theObject, withObject, objectId));
}

void Script::sfScriptGotoScene(ScriptThread *thread, int, bool &) {
	const int16 sceneNumber = thread->pop();
	const int16 entrance = thread->pop();
	// A negative scene number is the script's way to end the game.
	if (sceneNumber < 0) {
		_vm->quitGame();
		return;
	}
	if (_vm->isIHNM()) {
		warning("FIXME: implement sfScriptGotoScene differences for IHNM");
		_vm->_anim->clearCutaway();
	}
	if (_vm->_interface->getMode() == kModeConverse)
		_vm->_interface->setMode(kModeMain);
	// Scene 295 is entered with a fade, the others with a cut.
	_vm->_scene->changeScene(sceneNumber, entrance, sceneNumber == 295 ? kSceneFade : kSceneCut, kNoChapterChange);
	// The verb and the pointed objects refer to the scene being left, so they are cleared before
	// the status is refreshed.
	_actionVerb = kVerbNone;
	_pointedObject[0] = _pointedObject[1] = 0;
	updateVerbStatus(-1);
	_sceneChangedByCall = true;
}

// The chapter comes off the stack first but goes to changeScene() last. The change uses a fade
// whatever the scene.
void Script::sfVsetTrack(ScriptThread *thread, int, bool &) {
	const int16 chapter = thread->pop();
	const int16 sceneNumber = thread->pop();
	const int16 entrance = thread->pop();
	debug(2, "sfVsetTrrack(%d, %d, %d)", chapter, sceneNumber, entrance);
	_vm->_scene->changeScene(sceneNumber, entrance, kSceneFade, chapter);
	_sceneChangedByCall = true;
}

void Script::sfSceneEq(ScriptThread *thread, int, bool &) {
	const int16 sceneNumber = thread->pop();
	// Compares resource ids and not scene numbers, so two numbers that lead to the same resource
	// count as equal.
	thread->_returnValue =
	    _vm->_scene->getSceneResourceId(sceneNumber) == _vm->_scene->currentSceneResourceId() ? 1 : 0;
}

void Script::sfScriptSceneID(ScriptThread *thread, int, bool &) {
	thread->_returnValue = (int16)_vm->_scene->currentSceneNumber();
}

// The two kinds of scene code a door differently: open is 1 in an isometric scene and 0 in a plain
// one, closed is 0 and 0xFF. The caller gives both values and the scene picks one.
void Script::setDoor(int door, int isoState, int plainState) {
	if (_vm->_scene->isIsometric())
		_vm->_isoMap->setTileDoorState(door, isoState);
	else
		_vm->_scene->setDoorState(door, plainState);
}

void Script::sfScriptOpenDoor(ScriptThread *thread, int, bool &) {
	setDoor(thread->pop(), 1, 0);
}

void Script::sfScriptCloseDoor(ScriptThread *thread, int, bool &) {
	setDoor(thread->pop(), 0, 0xFF);
}

void Script::sfSetDoorState(ScriptThread *thread, int, bool &) {
	const int16 door = thread->pop();
	const int16 state = thread->pop();
	// The script's value is used for either kind, so it must already be in the coding of the
	// current scene.
	setDoor(door, state, state);
}

void Script::sfEnableZone(ScriptThread *thread, int, bool &) {
	const int16 id = thread->pop();
	const int16 enable = thread->pop();
	Scene *scene = _vm->_scene;
	// The id is signed here: 0x6000 to 0x7FFF picks the object map, while 0x8003 reads as negative
	// and falls to the action map. The mask below still yields zone 3.
	ObjectMap *map = id >= 0x6000 ? scene->_objectMap : scene->_actionMap;
	HitZone *zone = map->getHitZone((int16)(id & 0x1FFF));
	if (enable) {
		zone->setFlag(kHitZoneEnabled);
	} else {
		zone->clearFlag(kHitZoneEnabled);
		// The protagonist must not go on holding a zone that has been switched off, so the last
		// zone is forgotten, whichever it was.
		if (_vm->_actor->_protagonist)
			_vm->_actor->_protagonist->_lastZone = nullptr;
	}
}

void Script::sfStartBgdAnim(ScriptThread *thread, int, bool &) {
	const int16 animId = thread->pop();
	const int16 cycles = thread->pop();
	debug(1, "sfStartBgdAnim(%d, %d)", animId, cycles);
	_vm->_anim->setRepeatCount(animId, cycles);
	// A fixed delay, equal to 24 script ticks; sfStartBgdAnimSpeed is the form that takes its own
	// speed.
	_vm->_anim->setFrameDelay(animId, 333);
	_vm->_anim->runFrame(animId, 0, true);
}

void Script::sfStartBgdAnimSpeed(ScriptThread *thread, int, bool &) {
	const int16 animId = thread->pop();
	const int16 cycles = thread->pop();
	const int16 speed = thread->pop();
	debug(1, "sfStartBgdAnimSpeed(%d, %d, %d)", animId, cycles, speed);
	_vm->_anim->setRepeatCount(animId, cycles);
	_vm->_anim->setFrameDelay(animId, ticksToMillis(speed));
	_vm->_anim->runFrame(animId, 0, true);
}

void Script::sfStopBgdAnim(ScriptThread *thread, int, bool &) {
	const int16 animId = thread->pop();
	debug(1, "sfStopBgdAnim(%d)", animId);
	_vm->_anim->pause(animId);
}

void Script::sfFinishBgdAnim(ScriptThread *thread, int, bool &) {
	const int16 animId = thread->pop();
	debug(1, "sfFinishBgdAnim(%d)", animId);
	_vm->_anim->stopAtLoopEnd(animId);
}

void Script::sfSetBgdAnimSpeed(ScriptThread *thread, int, bool &) {
	const int16 animId = thread->pop();
	const int16 speed = thread->pop();
	debug(1, "sfSetBgdAnimSpeed(%d, %d)", animId, speed);
	_vm->_anim->setFrameDelay(animId, ticksToMillis(speed));
}

void Script::sfResumeBgdAnim(ScriptThread *thread, int, bool &) {
	const int16 animId = thread->pop();
	const int16 cycles = thread->pop();
	debug(1, "sfResumeBgdAnimSpeed(%d, %d)", animId, cycles);
	// Unlike the start calls, this sets no frame delay and does not ask for frame 0.
	_vm->_anim->continueFor(animId, cycles);
}

void Script::sfChainBgdAnim(ScriptThread *thread, int, bool &) {
	const int16 animId1 = thread->pop();
	const int16 animId2 = thread->pop();
	const int16 cycles = thread->pop();
	const int16 speed = thread->pop();
	debug(1, "sfChainBgdAnim(%d, %d, %d, %d)", animId1, animId2, cycles, speed);
	// A negative speed means link only: the second animation keeps its repeat count, delay and
	// state. Otherwise it is set up and paused before being linked behind the first.
	if (speed >= 0) {
		_vm->_anim->setRepeatCount(animId2, cycles);
		_vm->_anim->pause(animId2);
		_vm->_anim->setFrameDelay(animId2, ticksToMillis(speed));
	}
	_vm->_anim->setLink(animId1, animId2);
}

void Script::sfGetDeltaFrame(ScriptThread *thread, int, bool &) {
	thread->_returnValue = _vm->_anim->currentFrame((uint16)thread->pop());
}

void Script::sfEraseDelta(ScriptThread *, int, bool &) {
	BGInfo bgInfo;
	_vm->_scene->getBackgroundInfo(bgInfo);
	// Copies the scene's picture over the background surface, wiping what animations drew there.
	// Without a picture nothing is touched.
	if (bgInfo.buffer)
		_vm->_render->getBackGroundSurface()->blit(bgInfo.bounds, bgInfo.buffer);
}

void Script::sfScriptStartCutAway(ScriptThread *thread, int, bool &) {
	const int16 cut = thread->pop();
	// The second argument is unused but must come off the stack, or the fade would be read from
	// the wrong place.
	thread->pop();
	const int16 fade = thread->pop();
	_vm->_anim->playCutaway(cut, fade != 0);
}

void Script::sfReturnFromCutAway(ScriptThread *, int, bool &) {
	_vm->_anim->returnFromCutaway();
}

void Script::sfEndCutAway(ScriptThread *, int, bool &) {
	_vm->_anim->endCutaway();
}

} // End of namespace Saga
