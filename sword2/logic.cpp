// Broken Sword 2: sessions over the run list, the objects' logic levels, the kill list,
// events and syncs, and the global variables.
#include "sword2/logic.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sword2/memory.h"
#include "sword2/protocol.h"
#include "sword2/resman.h"
#include "sword2/router.h"
#include "sword2/sound.h"
#include "sword2/sword2.h"

#include <cassert>
#include <cstring>

namespace Sword2 {

// Runs the game's objects in sessions and keeps the state their scripts share. changeSession names
// a run list; processSession walks it, running each object's logic script at its current level,
// then its script at offset 0, until the list ends or a script changes the session. Scripts reach
// back through logicUp, jumpToLevelOne and replaceScript, which alter the hub of the running
// object, and through events and syncs, small tables in which id 0 marks a free slot. setGlobals
// must come before any of this: the variable count starts at 0, so until then every readVar or
// writeVar is fatal.
Logic::Logic(Sword2Engine *vm)
    : _router(nullptr), _speechTime(0), _speechAnimId(0), _talkAnimMode(0), _leftSkipDelay(0), _rightSkipDelay(0), _textX(0),
      _textY(0), _lineNumber(0), _speechTextBlocNo(0), _speechStartDelay(false), _speechRunning(false), _leadIn(0), _leadOut(0), _sequenceTextLines(0), _vm(vm), _kills(0),
      _runList(0), _runListPos(0), _curObjectHub(nullptr), _scriptVars(nullptr), _scriptVarCount(0) {
	memset(_saveLogic, 0, sizeof(_saveLogic));
	memset(_saveGraphic, 0, sizeof(_saveGraphic));
	memset(_saveMega, 0, sizeof(_saveMega));
	memset(_engineMega, 0, sizeof(_engineMega));
	memset(_sequenceTextList, 0, sizeof(_sequenceTextList));
	memset(_killList, 0, sizeof(_killList));
	memset(_events, 0, sizeof(_events));
	memset(_syncs, 0, sizeof(_syncs));
	_router = new Router(vm);
}

Logic::~Logic() {
	delete _router;
}

// The variables are used in place inside the resource, after its header, so the pointer holds only
// as long as that resource stays where it is. Trailing bytes short of a full 4 are not counted.
void Logic::setGlobals(byte *globalsRes, uint32 size) {
	_scriptVars = globalsRes + kResourceHeaderSize;
	_scriptVarCount = (size - kResourceHeaderSize) / 4;
}

int32 Logic::readVar(uint32 n) const {
	// n is unsigned, so a negative index from a caller becomes huge and is stopped here too.
	if (n >= _scriptVarCount)
		error("Global variable %u read, but resource %d holds %u", n, kGlobalsRes, _scriptVarCount);
	return (int32)READ_LE_UINT32(_scriptVars + 4 * n);
}

void Logic::writeVar(uint32 n, int32 value) {
	if (n >= _scriptVarCount)
		error("Global variable %u written, but resource %d holds %u", n, kGlobalsRes, _scriptVarCount);
	WRITE_LE_UINT32(_scriptVars + 4 * n, (uint32)value);
}

// Never returns null, so callers can use the result unchecked. The size goes to the decoder as
// well, so a record must fit as a whole, not just start at a valid address.
byte *Logic::decodeRecord(int32 ptr, uint32 size, const char *what) {
	byte *p = _vm->_memory->decodePtr(ptr, size);
	if (!p)
		error("Object %d passed 0x%08x as its %s record (%u bytes), which names no such memory", (int)readVar(kVarId),
		      (uint32)ptr, what, size);
	return p;
}

byte *Logic::decodeOptionalRecord(int32 ptr, uint32 size, const char *what) {
	return ptr ? decodeRecord(ptr, size, what) : nullptr;
}

const char *Logic::decodeString(int32 ptr, const char *what) {
	// The bytes left after the address bound the search for the NUL, so the text is never read
	// beyond its memory block.
	const uint32 left = _vm->_memory->bytesAfter(ptr);
	const byte *p = left ? _vm->_memory->decodePtr(ptr) : nullptr;
	if (!p || !memchr(p, 0, left))
		error("Object %d passed 0x%08x as its %s, which names no text", (int)readVar(kVarId), (uint32)ptr, what);
	return (const char *)p;
}

void Logic::checkResource(int32 res, const char *what) {
	if (res < 0 || !_vm->_resman->resourceExists((uint32)res))
		error("Object %d asked for %s %d, which does not exist", (int)readVar(kVarId), what, (int)res);
}

// The run list is reopened for each entry and closed before any script runs; only the position is
// kept between entries. A changeSession from a script overwrites that position with
// kRunListAbandoned, which ends the loop after the current object.
int Logic::processSession() {
	const uint32 runList = _runList;
	_runListPos = 0;

	while (_runListPos != kRunListAbandoned) {
		byte *game_object_list = _vm->_resman->openResource(runList);
		if (_vm->_resman->fetchType(game_object_list) != RUN_LIST)
			error("Resource %u (%s) is no run list", runList, ResourceName(game_object_list).text);
		const uint32 size = _vm->resourceSize(game_object_list);
		// The list ends with a 0 that must lie inside it.
		if (kResourceHeaderSize + 4ull * _runListPos + 4 > size)
			error("Run list %u (%s) has no end within its %u bytes", runList, ResourceName(game_object_list).text, size);
		const uint32 level0 = READ_LE_UINT32(game_object_list + kResourceHeaderSize + 4 * _runListPos);
		_runListPos++;
		writeVar(kVarId, (int32)level0);
		_vm->_resman->closeResource(runList);

		// The closing 0 has already been written to kVarId. This exit leaves the kill list alone,
		// so queued objects are only discarded when a session is abandoned.
		if (!level0)
			return 0;

		if (!_vm->_resman->resourceExists(level0))
			error("Run list %u names object %u, which does not exist", runList, level0);
		byte *object = _vm->_resman->openResource(level0);
		if (_vm->_resman->fetchType(object) != GAME_OBJECT)
			error("Run list %u names resource %u (%s), which is no object", runList, level0, ResourceName(object).text);
		_curObjectHub = object + kResourceHeaderSize;
		// The hub works on the object's own memory. Level changes made by script functions during
		// a run are therefore seen when the loop reads the level again.
		ObjectHub hub(_curObjectHub);

		if (hub.getLogicLevel() < 3)
			debug(5, "Level %d id(%d) pc(%d)", (int)hub.getLogicLevel(), (int)hub.getScriptId(hub.getLogicLevel()),
			      (int)hub.getScriptPc(hub.getLogicLevel()));

		int switches = 0;
		for (;;) {
			const uint32 level = hub.getLogicLevel();
			if (level > 2)
				error("Object %u (%s) runs at logic level %u", level0, ResourceName(object).text, level);
			// A script key holds the owning resource in its high 16 bits and the script number in
			// its low 16: 0x00050002 is script 2 of resource 5.
			const uint32 scriptKey = hub.getScriptId(level);
			const uint32 owner = scriptKey >> 16;
			int ret;
			if (owner == level0) {
				debug(5, "Run script %d pc=%d", (int)(scriptKey & 0xFFFF), (int)hub.getScriptPc(level));
				ret = runScript2(object, object, hub.getScriptPcPtr(level));
			} else {
				if (!_vm->_resman->resourceExists(owner))
					error("Object %u (%s) runs a script of resource %u, which does not exist", level0,
					      ResourceName(object).text, owner);
				byte *far_head = _vm->_resman->openResource(owner);
				const uint8 type = _vm->_resman->fetchType(far_head);
				if (type != GAME_OBJECT && type != SCREEN_MANAGER)
					error("Object %u (%s) runs a script of resource %u (%s), which has none", level0, ResourceName(object).text,
					      owner, ResourceName(far_head).text);
				// The code comes from the other resource, but the data and the saved position
				// remain those of the running object.
				ret = runScript2(far_head, object, hub.getScriptPcPtr(level));
				_vm->_resman->closeResource(owner);
			}

			if (ret == 1) {
				// A script that ends above level 0 hands back to the level below, which goes on
				// from its own saved position in the same cycle.
				if (level) {
					hub.setLogicLevel(level - 1);
					continue;
				}
				debug(5, "object %d script 0 terminated!", (int)level0);
				// Level 0 has nothing below it, so its script is rewound to its start and runs
				// again in the next cycle.
				hub.setScriptPc(0, hub.getScriptId(0) & 0xFFFF);
				ret = 0;
			}
			if (ret > 2)
				error("processSession: illegal script return type %d", ret);
			// Only 2 gets past here: the level or script was switched, and the loop fetches the
			// new one at once.
			if (ret == 0)
				break;
			// A script that keeps handing over (fnTotalRestart at its start, say) would
			// otherwise never let the cycle end.
			if (++switches > kMaxScriptSwitches)
				error("processSession: object %u (%s) switched scripts %d times in one cycle", level0, ResourceName(object).text,
				      (int)kMaxScriptSwitches);
		}

		// Syncs last until their receiver has had its turn, whether or not it looked at them.
		clearSyncsFor((int32)level0);

		if (_runListPos != kRunListAbandoned)
			runScript(object, object, 0);

		// Scripts may have changed the id; the one read now is closed.
		_vm->_resman->closeResource((uint32)readVar(kVarId));
		_curObjectHub = nullptr;
	}

	processKillList();
	return 1;
}

void Logic::processKillList() {
	for (uint32 i = 0; i < _kills; i++)
		_vm->_resman->discardResource(_killList[i]);
	_kills = 0;
}

// Only the run list position stops a running processSession; called outside one, this just selects
// the list for the next call. Pending syncs are dropped, while events are kept.
void Logic::changeSession(uint32 runList) {
	_runList = runList;
	_runListPos = kRunListAbandoned;
	writeVar(kVarAbandonWalk, 0);
	memset(_syncs, 0, sizeof(_syncs));
	_router->resetWalkGrids();
	_vm->_sound->stopAllFx();
	_router->freeAllRouteSlots();
}

ObjectHub Logic::runningHub() {
	if (!_curObjectHub)
		error("Object %d moves its logic levels while no object's logic runs", (int)readVar(kVarId));
	return ObjectHub(_curObjectHub);
}

// The level is raised first because replaceScript writes to the current level. The level below
// keeps its script and position, to be resumed when the new script ends.
void Logic::logicUp(uint32 script) {
	debug(5, "new pc = %d", (int)(script & 0xFFFF));
	ObjectHub hub = runningHub();
	hub.setLogicLevel(hub.getLogicLevel() + 1);
	if (hub.getLogicLevel() >= 3)
		error("Object %d asked for a fourth logic level", (int)readVar(kVarId));
	replaceScript(script);
}

// Whatever ran at level 1 or 2 is given up; level 0 is untouched.
void Logic::jumpToLevelOne(uint32 script) {
	ObjectHub hub = runningHub();
	hub.setLogicLevel(1);
	replaceScript(script);
}

void Logic::replaceScript(uint32 script) {
	ObjectHub hub = runningHub();
	const uint32 level = hub.getLogicLevel();
	assert(level < 3);
	hub.setScriptId(level, script);
	// The low half of the key is also the starting position, which the interpreter swaps for a
	// real one once the script pauses.
	hub.setScriptPc(level, script & 0xFFFF);
}

void Logic::addToKillList(uint32 id) {
	if (id == kPlayerRes)
		return;
	// Asking twice is harmless: an id is listed once, so it is discarded once and takes one slot.
	for (uint32 i = 0; i < _kills; i++)
		if (_killList[i] == id)
			return;
	if (_kills >= kMaxKills)
		error("Kill list full: object %u is the %dth to ask", id, (int)kMaxKills + 1);
	_killList[_kills++] = id;
}

// Takes the first slot that is free or already holds this id; in the latter case the new
// interaction replaces the waiting one.
void Logic::sendEvent(int32 id, int32 interaction) {
	for (int i = 0; i < kMaxEvents; i++) {
		if (_events[i].id == id || !_events[i].id) {
			_events[i].id = id;
			_events[i].interaction = interaction;
			return;
		}
	}
	error("sendEvent() ran out of event slots");
}

void Logic::startEvent() {
	const int32 id = readVar(kVarId);
	for (int i = 0; i < kMaxEvents; i++) {
		if (_events[i].id == id) {
			// The interaction is a script key, started at level 1. The slot is freed so that the
			// event fires once.
			jumpToLevelOne((uint32)_events[i].interaction);
			_events[i].id = 0;
			return;
		}
	}
	error("startEvent() can't find event for id %d", (int)id);
}

int Logic::eventWaiting() {
	const int32 id = readVar(kVarId);
	for (int i = 0; i < kMaxEvents; i++)
		if (_events[i].id == id)
			return 1;
	return 0;
}

void Logic::clearEventFor(int32 id) {
	for (int i = 0; i < kMaxEvents; i++) {
		if (_events[i].id == id) {
			_events[i].id = 0;
			return;
		}
	}
}

void Logic::clearEventsFor(int32 id) {
	for (int i = 0; i < kMaxEvents; i++)
		if (_events[i].id == id)
			_events[i].id = 0;
}

uint32 Logic::eventCount() const {
	uint32 count = 0;
	for (int i = 0; i < kMaxEvents; i++)
		if (_events[i].id)
			count++;
	return count;
}

// Unlike events, syncs for the same id are not merged, and one that finds the table full is
// dropped with a warning.
void Logic::postSync(int32 id, int32 sync) {
	for (int i = 0; i < kMaxSyncs; i++) {
		if (!_syncs[i].id) {
			debug(5, "%d sends sync %d to %d", (int)readVar(kVarId), (int)sync, (int)id);
			_syncs[i].id = id;
			_syncs[i].sync = sync;
			return;
		}
	}
	warning("No free sync slot");
}

// Gives the slot's index, not the sync value; -1 means none, since 0 is a valid slot.
int Logic::findSync() const {
	const int32 id = readVar(kVarId);
	for (int i = 0; i < kMaxSyncs; i++)
		if (_syncs[i].id == id)
			return i;
	return -1;
}

void Logic::clearSyncsFor(int32 id) {
	for (int i = 0; i < kMaxSyncs; i++) {
		if (_syncs[i].id == id) {
			debug(5, "removing sync %d for %d", i, (int)id);
			_syncs[i].id = 0;
		}
	}
}

} // End of namespace Sword2
