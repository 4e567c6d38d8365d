// The script machine: slots, starting and nesting scripts, fetching code, the frame pass,
// stopping, freezing, delays, room entry and exit code, sentences and the input script.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/util.h"
#include "scumm/debugger.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/util.h"
#include "scumm/verbs.h"

#include <cstdio>
#include <cstring>

namespace Scumm {

namespace {

// No real script comes near this many opcodes without yielding; past it the bytecode is
// taken to loop for ever.

// Where the local-script offsets of a room end.
const int kLocalScriptCount = 1024;

// Scripts and objects are numbered separately, so script 40 and object 40 can hold slots at the
// same time. Stopping one of them has to look at where as well as at the number.
bool isScriptWhere(byte where) {
	return where == kWhereGlobal || where == kWhereLocal;
}

// The entry and exit code of a room counts as object code too, since prepareRoomCode gives it
// kWhereRoom.
bool isObjectWhere(byte where) {
	return where == kWhereInventory || where == kWhereRoom || where == kWhereFlObject;
}

} // End of anonymous namespace

// ---- starting scripts ----

void ScummEngine::runScript(int script, bool freezeResistant, bool recursive, int *args, int cycle) {
	// Script 0 means none, so a variable that names no script can be passed on as it is.
	if (!script)
		return;
	// Without recursive, copies that are already running are stopped first. If the caller is a
	// copy of the same script, this clears _runningScriptSlot as well, and the new script then has
	// no caller to go back to.
	if (!recursive)
		stopScript(script);

	uint32 scriptOffs;
	byte scriptType;
	const int caller = _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : 0;
	if (script < _numGlobalScripts) {
		scriptOffs = _resourceHeaderSize;
		scriptType = kWhereGlobal;
		debugChannel(DEBUG_SCRIPTS, "runScript(Global-%d) from %d-%d", script, caller, _roomResource);
	} else {
		// Numbers from _numGlobalScripts on are local to the room: with 200 global scripts, script
		// 203 is local script 3. An offset of 0 marks one that the room lacks, and a number past
		// the table is treated the same.
		const int local = script - _numGlobalScripts;
		scriptOffs = local < kLocalScriptCount ? _localScriptOffsets[local] : 0;
		if (scriptOffs == 0)
			error("Local script %d is not in room %d", script, _roomResource);
		scriptType = kWhereLocal;
		debugChannel(DEBUG_SCRIPTS, "runScript(%d) from %d-%d", script, caller, _roomResource);
	}

	// A cycle of 0 asks for the default. Before HE 90 that is 1, because runAllScripts makes a
	// single pass there.
	if (cycle == 0)
		cycle = (_heversion >= 90) ? VAR(VAR_SCRIPT_CYCLE) : 1;

	// Taken after stopScript, so that a slot freed there can be used again.
	const int slot = getScriptSlot();
	ScriptSlot &s = vm.slot[slot];
	s.number = (uint16)script;
	s.codeOffset = scriptOffs;
	s.status = kScriptRunning;
	s.where = scriptType;
	s.freezeResistant = freezeResistant;
	s.recursive = recursive;
	s.freezeCount = 0;
	s.delayFrameCount = 0;
	s.cycle = (byte)cycle;

	initScriptLocals(slot, args);
	// The new script runs at once and gives up control before this call returns; it does not wait
	// for the next frame pass.
	runScriptNested(slot);
}

void ScummEngine::runObjectScript(int object, int entry, bool freezeResistant, bool recursive, int *args, int slot,
                                  int cycle) {
	if (object == 0)
		return;
	// Games before version 3 let a running copy of the object's code go on. From 3 on it is
	// stopped here, even if the object turns out to have no code for entry.
	if (!recursive && _version >= 3)
		stopObjectScript(object);

	const int where = whereIsObject(object);
	if (where == -1) {
		warning("Code for object %d not in room %d", object, _roomResource);
		return;
	}

	const uint32 obcd = getObjectCodeOffset(object);
	const int offs = getVerbEntrypoint(object, entry);
	// An object without code for this entry is a normal case and ends without a message.
	if (offs == 0)
		return;
	// -1 asks for a free slot. A slot that is passed in gets overwritten whatever it holds, so the
	// caller must know that it is free. Slot 0 is refused, as getScriptSlot never hands it out.
	if (slot == -1)
		slot = getScriptSlot();
	if (slot < 1 || slot >= NUM_SCRIPT_SLOT)
		error("runObjectScript: bad slot %d", slot);

	if (cycle == 0)
		cycle = (_heversion >= 90) ? VAR(VAR_SCRIPT_CYCLE) : 1;

	ScriptSlot &s = vm.slot[slot];
	s.number = (uint16)object;
	// Both parts add up to an offset from the start of the resource that holds the object: a block
	// at 0x500 with code at 0x46 gives 0x546.
	s.codeOffset = obcd + offs;
	s.status = kScriptRunning;
	s.where = (byte)where;
	s.freezeResistant = freezeResistant;
	s.recursive = recursive;
	s.freezeCount = 0;
	s.delayFrameCount = 0;
	s.cycle = (byte)cycle;

	initScriptLocals(slot, args);
	runScriptNested(slot);
}

namespace {

// Bytes of an object code block that starts at obcd, by the game's header style.
uint32 codeBlockSize(const ScummEngine &e, const byte *obcd) {
	// There are three header forms: a 16-bit little-endian size at the start, a 32-bit
	// little-endian size at the start, or a 4-byte tag followed by a big-endian size.
	if (e._gameFeatures & GF_OLD_BUNDLE)
		return READ_LE_UINT16(obcd);
	if (e._gameFeatures & GF_SMALL_BLOCK_HEADER)
		return READ_LE_UINT32(obcd);
	return READ_BE_UINT32(obcd + 4);
}

} // End of anonymous namespace

// Searches the object's verb table and returns the offset of the code from the start of the code
// block, or 0 if there is none. A verb of 0 closes the table. 0xFF, or 0xFFFFFFFF in version 8,
// matches whatever entry is asked for, so entries behind it are never reached.
int ScummEngine::getVerbEntrypoint(int obj, int entry) {
	if (whereIsObject(obj) == -1)
		return 0;
	const byte *objptr = getOBCDFromObject(obj);
	if (!objptr)
		error("getVerbEntrypoint: object %d has no code block", obj);

	// The whole verb table must lie inside the code block and the resource holding it.
	uint32 blockSize = codeBlockSize(*this, objptr);
	const byte *limit = searchLimit(objptr);
	// Trims the size in the header to what the resource still holds: a block that claims 500 bytes
	// with 300 left counts as 300. Without a limit the claimed size stands. A limit before the
	// block gives 0, and the search then finds nothing.
	if (limit && (limit < objptr || blockSize > (uint32)(limit - objptr)))
		blockSize = limit > objptr ? (uint32)(limit - objptr) : 0;
	const byte *end = objptr + blockSize;

	const byte *verbptr;
	if (_gameId == GID_MANIAC && _gamePlatform == Common::kPlatformC64)
		verbptr = objptr + 14;
	else if (_version <= 2)
		verbptr = objptr + 15;
	else if (_gameFeatures & GF_OLD_BUNDLE)
		verbptr = objptr + 17;
	else if (_gameFeatures & GF_SMALL_BLOCK_HEADER)
		verbptr = objptr + 19;
	else {
		verbptr = findResource(makeTag('V', 'E', 'R', 'B'), objptr);
		if (!verbptr)
			error("getVerbEntrypoint: object %d has no verb table", obj);
	}

	const uint32 verboffs = (uint32)(verbptr - objptr);
	// verboffs was taken before this skip, so it gives the place of the table's header, not of its
	// first entry.
	if (!(_gameFeatures & GF_SMALL_BLOCK_HEADER))
		verbptr += _resourceHeaderSize;

	if (_version == 8) {
		for (; verbptr + 8 <= end; verbptr += 8) {
			const uint32 verb = READ_LE_UINT32(verbptr);
			if (verb == 0)
				return 0;
			// Version 8 adds 8 to the place of the table: a table at 40 with a stored value of 16
			// gives 40 + 8 + 16 = 64.
			if (verb == (uint32)entry || verb == 0xFFFFFFFF)
				return (int)(verboffs + 8 + READ_LE_UINT32(verbptr + 4));
		}
	} else if (_version <= 2) {
		for (; verbptr + 2 <= end; verbptr += 2) {
			if (verbptr[0] == 0)
				return 0;
			if (verbptr[0] == entry || verbptr[0] == 0xFF)
				return verbptr[1];
		}
	} else {
		for (; verbptr + 3 <= end; verbptr += 3) {
			if (verbptr[0] == 0)
				return 0;
			if (verbptr[0] == entry || verbptr[0] == 0xFF) {
				// With the small header the stored value already counts from the start of the
				// block. Otherwise it counts from the table: one at 40 with a stored value of 30
				// gives 70.
				if (_gameFeatures & GF_SMALL_BLOCK_HEADER)
					return READ_LE_UINT16(verbptr + 1);
				return (int)(verboffs + READ_LE_UINT16(verbptr + 1));
			}
		}
	}
	// The table ran to the end of its block without its closing 0.
	warning("Verb table of object %d has no end", obj);
	return 0;
}

int ScummEngine::getScriptSlot() {
	// The search starts at 1 because slot 0 means no owner in _arraySlot.
	for (int i = 1; i < NUM_SCRIPT_SLOT; i++) {
		if (vm.slot[i].status == kScriptDead)
			return i;
	}
	error("Too many scripts running, %d max", NUM_SCRIPT_SLOT);
}

void ScummEngine::initScriptLocals(int slot, const int *args) {
	// All NUM_SCRIPT_ARGS locals are set, so args must point to that many values even when fewer
	// matter.
	for (int i = 0; i < NUM_SCRIPT_ARGS; i++)
		vm.localvar[slot][i] = args ? args[i] : 0;
}

// Runs a slot inside the script that is running now and then returns to that caller. The caller is
// noted in vm.nest, and the note is checked afterwards, since the nested script may have stopped
// or frozen the caller or given its slot to another script.
void ScummEngine::runScriptNested(int script) {
	// Has to come before _runningScriptSlot changes, as it stores the position in the slot that is
	// running now.
	saveScriptPosition();

	if (vm.numNestedScripts >= kMaxNestedScripts)
		error("Too many nested scripts");
	NestedScript &nest = vm.nest[vm.numNestedScripts];
	if (_runningScriptSlot == 0xFF) {
		// 0xFF notes a start from outside the scripts, with no caller to return to.
		nest.number = 0xFF;
		nest.where = 0xFF;
		nest.slot = 0xFF;
	} else {
		const ScriptSlot &s = vm.slot[_runningScriptSlot];
		nest.number = s.number;
		nest.where = s.where;
		nest.slot = _runningScriptSlot;
	}
	vm.numNestedScripts++;

	_runningScriptSlot = (byte)script;
	getScriptBaseAddress();
	restoreScriptPosition();
	executeScript();

	// The test keeps the count from dropping below 0 if it was cleared while the script ran.
	if (vm.numNestedScripts)
		vm.numNestedScripts--;

	const NestedScript &back = vm.nest[vm.numNestedScripts];
	if (back.number != 0xFF && back.slot < NUM_SCRIPT_SLOT) {
		const ScriptSlot &s = vm.slot[back.slot];
		// The caller goes on only if its slot still holds the same script, neither dead nor
		// frozen. Otherwise _runningScriptSlot ends as 0xFF, which also ends the caller's own
		// executeScript loop.
		if (s.number == back.number && s.where == back.where && s.status != kScriptDead && s.freezeCount == 0) {
			_runningScriptSlot = back.slot;
			// The code pointers still belong to the nested script here, so the base is fetched
			// first and the saved offset is applied to it afterwards.
			getScriptBaseAddress();
			restoreScriptPosition();
			return;
		}
	}
	_runningScriptSlot = 0xFF;
}

// ---- code and fetching ----

void ScummEngine::getScriptBaseAddress() {
	if (_runningScriptSlot == 0xFF)
		return;

	ScriptSlot &s = vm.slot[_runningScriptSlot];
	int type;
	int idx;
	switch (s.where) {
	case kWhereInventory: {
		// The slot keeps the object's number, while the resource goes by the object's place in
		// _inventory. That place is looked up afresh on each call.
		idx = -1;
		for (int i = 0; i < _numInventory && _inventory; i++) {
			if (_inventory[i] == s.number) {
				idx = i;
				break;
			}
		}
		if (idx < 0)
			error("Script of object %d: the object is not in the inventory", s.number);
		type = rtInventory;
		break;
	}
	case kWhereRoom:
	case kWhereLocal:
		// Version 8 takes room code from a resource type of its own, other versions from the room
		// resource itself.
		type = _version == 8 ? rtRoomScripts : rtRoom;
		idx = _roomResource;
		break;
	case kWhereGlobal:
		type = rtScript;
		idx = s.number;
		break;
	case kWhereFlObject: {
		const int obj = getObjectIndex(s.number);
		if (obj < 0)
			error("Script of floating object %d: the object is not in the room", s.number);
		type = rtFlObject;
		idx = _objs[obj].flObjectIndex;
		break;
	}
	default:
		error("Bad type while getting base address");
	}

	if (idx < 0 || idx >= res.num[type] || !res.address[type]) {
		// Up to version 2, missing code simply ends the script, and the cleared _scriptOrgPointer
		// makes a following restoreScriptPosition do nothing. In later versions it is fatal.
		if (_version <= 2) {
			s.status = kScriptDead;
			_runningScriptSlot = 0xFF;
			_scriptOrgPointer = _scriptPointer = _scriptCodeEnd = nullptr;
			_lastCodePtr = nullptr;
			return;
		}
		error("Script %d: its code (%s %d) is outside the game's resources", s.number, nameOfResType(type), idx);
	}

	const byte *base = getResourceAddress(type, idx);
	if (!base) {
		if (_version <= 2) {
			s.status = kScriptDead;
			_runningScriptSlot = 0xFF;
			_scriptOrgPointer = _scriptPointer = _scriptCodeEnd = nullptr;
			_lastCodePtr = nullptr;
			return;
		}
		error("Script %d at offset 0x%X: its code (%s %d) cannot be loaded", s.number, s.codeOffset,
		      nameOfResType(type), idx);
	}
	_scriptOrgPointer = base;
	_scriptCodeEnd = base + ResourceManager::blockSize(base);
	// Keeps the address of the table entry, not its contents. When the entry no longer equals
	// _scriptOrgPointer, a fetch knows that the code has moved.
	_lastCodePtr = &res.address[type][idx];
}

void ScummEngine::saveScriptPosition() {
	// Stored as an offset, since the code may lie elsewhere in memory when the slot runs next.
	if (_runningScriptSlot != 0xFF && _scriptOrgPointer)
		vm.slot[_runningScriptSlot].codeOffset = (uint32)(_scriptPointer - _scriptOrgPointer);
}

void ScummEngine::restoreScriptPosition() {
	if (_runningScriptSlot != 0xFF && _scriptOrgPointer)
		_scriptPointer = _scriptOrgPointer + vm.slot[_runningScriptSlot].codeOffset;
}

void ScummEngine::scriptFetchError(uint32 offset) const {
	const int number = _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : -1;
	if (!_scriptOrgPointer)
		error("Script %d: no code to fetch from", number);
	error("Script %d reads past its code at offset 0x%X (code size %u)", number, offset,
	      (uint)(_scriptCodeEnd - _scriptOrgPointer));
}

// The code resource may have moved since the base was taken: find the code again at the
// same offset.
#define SCUMM_REFRESH_SCRIPT_POINTER()                                              \
	do {                                                                            \
		if (_lastCodePtr && *_lastCodePtr != _scriptOrgPointer) {                   \
			const uint32 offs = (uint32)(_scriptPointer - _scriptOrgPointer);       \
			getScriptBaseAddress();                                                 \
			_scriptPointer = _scriptOrgPointer + offs;                              \
		}                                                                           \
	} while (0)

byte ScummEngine::fetchMovedScriptByte() {
	SCUMM_REFRESH_SCRIPT_POINTER();
	// The bounds are compared after the refresh, because that may have changed the start and end
	// of the code.
	if (_scriptPointer < _scriptOrgPointer || _scriptPointer >= _scriptCodeEnd)
		scriptFetchError((uint32)(_scriptPointer - _scriptOrgPointer));
	return *_scriptPointer++;
}

uint ScummEngine::fetchScriptWord() {
	SCUMM_REFRESH_SCRIPT_POINTER();
	// Both bytes must lie inside the code: with one byte left, the pointer plus 2 is past the end
	// and the fetch is an error.
	if (_scriptPointer < _scriptOrgPointer || _scriptPointer + 2 > _scriptCodeEnd)
		scriptFetchError((uint32)(_scriptPointer - _scriptOrgPointer));
	const uint w = READ_LE_UINT16(_scriptPointer);
	_scriptPointer += 2;
	return w;
}

int ScummEngine::fetchScriptWordSigned() {
	// The cast gives the upper half of the range a negative value: 0xFFFF becomes -1.
	return (int16)fetchScriptWord();
}

#undef SCUMM_REFRESH_SCRIPT_POINTER

// Runs opcodes until one of them leaves _runningScriptSlot at 0xFF. An opcode that starts another
// script comes back through runScriptNested, which restores the caller's slot, so the loop goes on
// with the caller. The opcode count belongs to this call alone; a nested script has its own.
void ScummEngine::executeScript() {
	uint32 count = 0;
	while (_runningScriptSlot != 0xFF) {
		if (_dumpStackTrace) {
			printf("Stack:");
			for (int i = 0; i < _scummStackPos; i++)
				printf(" %d", _vmStack[i]);
			printf("\n");
		}
		_opcode = fetchScriptByte();
		// Set with the first opcode, so that a script started during the frame pass is not run a
		// second time in the same frame.
		vm.slot[_runningScriptSlot].didExecute = true;
		if (_traceOpcodes || gDebugLevel > 8)
			debugChannel(DEBUG_OPCODES, "Script %d, offset 0x%x: [%X] %s()", vm.slot[_runningScriptSlot].number,
			             (uint)(_scriptPointer - _scriptOrgPointer), _opcode, getOpcodeDesc(_opcode));
		if (_hexdumpScripts) {
			for (const byte *p = _scriptPointer - 1; p < _scriptPointer + 15 && p < _scriptCodeEnd; p++)
				printf(" %02x", *p);
			printf("\n");
		}
		if (++count > _runawayOpcodeLimit)
			error("Script %d at offset 0x%X ran %u opcodes without a break", vm.slot[_runningScriptSlot].number,
			      (uint)(_scriptPointer - 1 - _scriptOrgPointer), _runawayOpcodeLimit);
		executeOpcode(_opcode);
	}
}

// ---- stopping ----

void ScummEngine::stopScript(int script) {
	stopScriptOfKind(script, false);
}

void ScummEngine::stopObjectScript(int script) {
	stopScriptOfKind(script, true);
}

void ScummEngine::stopScriptOfKind(int script, bool objectCode) {
	if (script == 0)
		return;
	auto matches = [&](byte where) { return objectCode ? isObjectWhere(where) : isScriptWhere(where); };
	for (int i = 1; i < NUM_SCRIPT_SLOT; i++) {
		ScriptSlot &s = vm.slot[i];
		if (s.number == script && matches(s.where) && s.status != kScriptDead) {
			// From version 5 on, stopping a script from outside while it has a cutscene or
			// override open is fatal; a script that ends by itself in that state only gets a
			// warning from stopObjectCode.
			if (s.cutsceneOverride && _version >= 5)
				error("%s %d stopped with active cutscene/override", objectCode ? "Object" : "Script", script);
			s.number = 0;
			s.status = kScriptDead;
			nukeArrays((byte)i);
			// When a script stops itself, this is what ends its executeScript loop.
			if (_runningScriptSlot == i)
				_runningScriptSlot = 0xFF;
		}
	}
	// Callers waiting in the nest are wiped too, so that runScriptNested finds 0xFF and does not
	// return to them.
	for (int i = 0; i < vm.numNestedScripts; i++) {
		NestedScript &n = vm.nest[i];
		if (n.number == script && matches(n.where)) {
			nukeArrays(n.slot);
			n.number = 0xFF;
			n.where = 0xFF;
			n.slot = 0xFF;
		}
	}
}

void ScummEngine::stopObjectCode() {
	if (_runningScriptSlot == 0xFF)
		return;
	// Ends whatever is running now, scripts and object code alike.
	ScriptSlot &s = vm.slot[_runningScriptSlot];
	if (s.cutsceneOverride == 255) {
		warning("Cutscene for script %d has overflown. Resetting.", s.number);
		s.cutsceneOverride = 0;
	}
	if (s.cutsceneOverride) {
		if (_version >= 5) {
			if (isScriptWhere(s.where))
				warning("Script %d ending with active cutscene/override (%d)", s.number, s.cutsceneOverride);
			else
				warning("Object %d ending with active cutscene/override (%d)", s.number, s.cutsceneOverride);
		}
		s.cutsceneOverride = 0;
	}
	nukeArrays(_runningScriptSlot);
	s.number = 0;
	s.status = kScriptDead;
	_runningScriptSlot = 0xFF;
}

void ScummEngine::nukeArrays(byte scriptSlot) {
	// An owner of 0 marks an array that belongs to no script, so a call for slot 0 must leave
	// without freeing anything.
	if (_heversion == 0 || scriptSlot == 0 || !_arraySlot)
		return;
	for (int i = 1; i < _numArray; i++) {
		if (_arraySlot[i] == scriptSlot) {
			res.nukeResource(rtString, i);
			_arraySlot[i] = 0;
		}
	}
}

void ScummEngine::killScriptsAndResources() {
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		ScriptSlot &s = vm.slot[i];
		// Code that lies in the room or its floating objects ends here, while global scripts and
		// inventory objects go on. The number stays in the slot, so isScriptInUse still finds it
		// although it is dead.
		if (s.where == kWhereRoom || s.where == kWhereFlObject) {
			if (s.cutsceneOverride) {
				if (_version >= 5)
					warning("Object %d stopped with active cutscene/override in exit", s.number);
				s.cutsceneOverride = 0;
			}
			nukeArrays((byte)i);
			s.status = kScriptDead;
		} else if (s.where == kWhereLocal) {
			if (s.cutsceneOverride) {
				if (_version >= 5)
					warning("Script %d stopped with active cutscene/override in exit", s.number);
				s.cutsceneOverride = 0;
			}
			nukeArrays((byte)i);
			s.status = kScriptDead;
		}
	}

	// Custom names of objects that leave with the room.
	for (int i = 0; i < _newNameCount && _newNames; i++) {
		const int obj = _newNames[i];
		if (!obj)
			continue;
		const int owner = getOwner(obj);
		// A name goes when nobody owns the object or, before version 7, when the room owns it. For
		// the room's objects in Atlantis, 336 to 340 are the exception and keep their names.
		bool nuke = owner == 0;
		if (_version < 7 && owner == _roomOwnerCode)
			nuke = !(_gameId == GID_ATLANTIS && obj >= 336 && obj <= 340);
		if (nuke) {
			res.nukeResource(rtObjectName, i);
			_newNames[i] = 0;
		}
	}
}

void ScummEngine::killAllScriptsExceptCurrent() {
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		if (i == _runningScriptSlot)
			continue;
		vm.slot[i].status = kScriptDead;
		if (_version == 6)
			vm.slot[i].cutsceneOverride = 0;
	}
}

// ---- freezing and delays ----

void ScummEngine::freezeScripts(int flag) {
	// Up to version 2 freezing is a plain switch: however often it is set, one unfreezeScripts
	// lifts it. Later versions count, so two freezes need two unfreezes.
	if (_version <= 2) {
		for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
			ScriptSlot &s = vm.slot[i];
			if (i != _runningScriptSlot && s.status != kScriptDead && !s.freezeResistant) {
				s.status |= kScriptFrozen;
				s.freezeCount = 1;
			}
		}
		return;
	}
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		ScriptSlot &s = vm.slot[i];
		// A flag of 0x80 or more also freezes scripts that are marked freezeResistant.
		if (i != _runningScriptSlot && s.status != kScriptDead && (!s.freezeResistant || flag >= 0x80)) {
			s.status |= kScriptFrozen;
			s.freezeCount++;
		}
	}
	for (int i = 0; i < NUM_SENTENCE; i++)
		_sentence[i].freezeCount++;
	// The cutscene's own script has to go on while the others stand still, so it is thawed at
	// once. The mask 0x7F removes the frozen bit and leaves the rest of the status as it was.
	if (vm.cutSceneScriptIndex != 0xFF && vm.cutSceneScriptIndex >= 0 &&
	    vm.cutSceneScriptIndex < NUM_SCRIPT_SLOT) {
		ScriptSlot &s = vm.slot[vm.cutSceneScriptIndex];
		s.status &= 0x7F;
		s.freezeCount = 0;
	}
}

void ScummEngine::unfreezeScripts() {
	if (_version <= 2) {
		for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
			vm.slot[i].status &= 0x7F;
			vm.slot[i].freezeCount = 0;
		}
		return;
	}
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		ScriptSlot &s = vm.slot[i];
		if (s.status & kScriptFrozen) {
			if (s.freezeCount)
				s.freezeCount--;
			if (s.freezeCount == 0)
				s.status &= 0x7F;
		}
	}
	for (int i = 0; i < NUM_SENTENCE; i++) {
		if (_sentence[i].freezeCount > 0)
			_sentence[i].freezeCount--;
	}
}

void ScummEngine::decreaseScriptDelay(int amount) {
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		ScriptSlot &s = vm.slot[i];
		// A paused script that is also frozen carries the extra bit and fails this comparison, so
		// its delay stands still until it is thawed.
		if (s.status == kScriptPaused) {
			s.delay -= amount;
			// The script wakes below 0, not at 0: a delay of 10 with steps of 5 goes 5, 0, -5 and
			// ends at the third step.
			if (s.delay < 0) {
				s.status = kScriptRunning;
				s.delay = 0;
			}
		}
	}
}

// ---- the frame pass ----

void ScummEngine::runAllScripts() {
	// Cleared once per frame and not per pass, so that a script that ran in one pass is left out
	// of the later ones.
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++)
		vm.slot[i].didExecute = false;
	_runningScriptSlot = 0xFF;

	// A slot's cycle is a byte: passes past 255 can run nothing, and a script's huge count
	// would only spin the frame for minutes.
	const int numCycles = (_heversion >= 90) ? MIN<int>(VAR(VAR_NUM_SCRIPT_CYCLES), 255) : 1;
	for (int cycle = 1; cycle <= numCycles; cycle++) {
		for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
			ScriptSlot &s = vm.slot[i];
			// A slot runs in the pass that equals its cycle: with three passes, slots of cycle 1
			// go first in slot order, then those of 2 and 3, and one of cycle 5 does not run. The
			// fields are read at the moment of the test, so a script stopped earlier in the pass
			// is skipped.
			if (s.cycle == cycle && s.status == kScriptRunning && !s.didExecute) {
				_runningScriptSlot = (byte)i;
				_curExecScript = (uint16)i;
				getScriptBaseAddress();
				restoreScriptPosition();
				executeScript();
			}
		}
	}
}

// ---- room entry and exit code ----

namespace {

// Prepares slot for the room's entry or exit code at offset.
void prepareRoomCode(ScriptSlot &s, int number, uint32 offset) {
	s.status = kScriptRunning;
	s.number = (uint16)number;
	s.codeOffset = offset;
	// Makes getScriptBaseAddress look in the room's code, so the offset has to count from the
	// start of that resource.
	s.where = kWhereRoom;
	s.freezeResistant = false;
	s.recursive = false;
	s.freezeCount = 0;
	s.delayFrameCount = 0;
	s.cycle = 1;
}

} // End of anonymous namespace

void ScummEngine::runExitScript() {
	// The script named by the variable runs before the room's own exit code, the one in
	// VAR_EXIT_SCRIPT2 after it. A value of 0 means there is none.
	if (_version >= 3 && VAR(VAR_EXIT_SCRIPT))
		runScript(VAR(VAR_EXIT_SCRIPT), false, false, nullptr);

	if (_EXCD_offs) {
		const int slot = getScriptSlot();
		prepareRoomCode(vm.slot[slot], 10001, _EXCD_offs);

		if (_gameId == GID_INDY3 && !(_gameFeatures & GF_OLD_BUNDLE)) {
			const byte *roomptr = getResourceAddress(rtRoom, _roomResource);
			const byte *excd = roomptr ? findResourceData(makeTag('E', 'X', 'C', 'D'), roomptr) : nullptr;
			if (!excd || getResourceDataSize(excd - 6) < 1) {
				debug(2, "Exit-%d is empty", _roomResource);
				return;
			}
		}

		initScriptLocals(slot, nullptr);
		runScriptNested(slot);
	}

	if (_version >= 3 && VAR(VAR_EXIT_SCRIPT2))
		runScript(VAR(VAR_EXIT_SCRIPT2), false, false, nullptr);
}

void ScummEngine::runEntryScript() {
	if (_version >= 3 && VAR(VAR_ENTRY_SCRIPT))
		runScript(VAR(VAR_ENTRY_SCRIPT), false, false, nullptr);

	// An offset of 0 means that the room has no entry code. 10002 serves as its script number, as
	// 10001 does for exit code.
	if (_ENCD_offs) {
		const int slot = getScriptSlot();
		prepareRoomCode(vm.slot[slot], 10002, _ENCD_offs);
		initScriptLocals(slot, nullptr);
		runScriptNested(slot);
	}

	if (_version >= 3 && VAR(VAR_ENTRY_SCRIPT2))
		runScript(VAR(VAR_ENTRY_SCRIPT2), false, false, nullptr);
}

// ---- sentences, input and inventory ----

void ScummEngine::doSentence(int verb, int objectA, int objectB) {
	if (_version >= 7) {
		// From version 7 on, a sentence with two equal objects is dropped, and so is a repeat of
		// the newest one waiting. Earlier versions queue both kinds.
		if (objectA == objectB)
			return;
		if (_sentenceNum) {
			const SentenceTab &last = _sentence[_sentenceNum - 1];
			if (last.verb == verb && last.objectA == objectA && last.objectB == objectB)
				return;
		}
	}
	if (_sentenceNum >= NUM_SENTENCE) {
		warning("Sentence queue full: sentence %d (%d, %d) dropped", verb, objectA, objectB);
		return;
	}
	// The queue works as a stack: runPendingSentenceScript takes the newest entry first, so of two
	// sentences the second is carried out before the first.
	SentenceTab &st = _sentence[_sentenceNum++];
	st.verb = (byte)verb;
	st.objectA = (uint16)objectA;
	st.objectB = (uint16)objectB;
	st.preposition = objectB != 0;
	st.freezeCount = 0;
}

void ScummEngine::runPendingSentenceScript() {
	const int sentenceScript = _version <= 2 ? 2 : VAR(VAR_SENTENCE_SCRIPT);

	if (isScriptInUse(sentenceScript)) {
		// isScriptInUse goes by the number alone, so the slots are looked at again. Only a copy
		// that is neither dead nor frozen makes the sentence wait.
		for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
			const ScriptSlot &s = vm.slot[i];
			if (s.number == sentenceScript && s.status != kScriptDead && s.freezeCount == 0)
				return;
		}
	}

	// A frozen sentence on top also holds back those below it.
	if (!_sentenceNum || _sentence[_sentenceNum - 1].freezeCount)
		return;

	_sentenceNum--;
	// The entry is already off the queue, so its values are copied out before the script starts: a
	// sentence queued by that script would land in the same place.
	const SentenceTab &st = _sentence[_sentenceNum];

	if (_version < 7 && st.preposition && st.objectB == st.objectA)
		return;

	int args[NUM_SCRIPT_ARGS] = {};
	// Games up to version 2 get the sentence through global variables, later ones through the
	// first three locals of the script.
	if (_version <= 2) {
		VAR(VAR_ACTIVE_VERB) = st.verb;
		VAR(VAR_ACTIVE_OBJECT1) = st.objectA;
		VAR(VAR_ACTIVE_OBJECT2) = st.objectB;
		VAR(VAR_VERB_ALLOWED) = getVerbEntrypoint(st.objectA, st.verb) != 0;
	} else {
		args[0] = st.verb;
		args[1] = st.objectA;
		args[2] = st.objectB;
	}

	// Without a running script noted here, runScriptNested has no caller to resume afterwards.
	_runningScriptSlot = 0xFF;
	if (sentenceScript)
		runScript(sentenceScript, false, false, args);
}

void ScummEngine::runInputScript(int clickArea, int val, int mode) {
	int verbScript;
	if (_gameId == GID_MANIAC && _gamePlatform == Common::kPlatformC64) {
		verbScript = 3;
	} else if (_version <= 2) {
		verbScript = 4;
		VAR(VAR_CLICK_AREA) = clickArea;
		// Area 1 passes val in global 33 and area 3 in global 35; for other areas no variable
		// takes it.
		if (clickArea == 1)
			globalVar(33) = val;
		else if (clickArea == 3)
			globalVar(35) = val;
	} else {
		verbScript = VAR(VAR_VERB_SCRIPT);
	}

	int args[NUM_SCRIPT_ARGS] = {};
	args[0] = clickArea;
	args[1] = val;
	args[2] = mode;
	if (_heversion >= 71) {
		args[3] = VAR(VAR_VIRT_MOUSE_X);
		args[4] = VAR(VAR_VIRT_MOUSE_Y);
	}

	// Here verbs 101 to 106 are the six visible inventory places, and 107 and 108 scroll by two
	// items. A click on 103 is turned into area 3 with the contents of global 85, where
	// runIndy3MacInventory has put the object shown there.
	if (_gameId == GID_INDY3 && _gamePlatform == Common::kPlatformMacintosh && clickArea == 1 && val >= 101 &&
	    val <= 108) {
		if (val == 107) {
			globalVar(67) -= 2;
			runIndy3MacInventory();
			return;
		}
		if (val == 108) {
			globalVar(67) += 2;
			runIndy3MacInventory();
			return;
		}
		args[0] = 3;
		args[1] = globalVar(83 + (val - 101));
	}

	if (verbScript)
		runScript(verbScript, false, false, args);
}

void ScummEngine::runInventoryScript(int i) {
	if (!VAR(VAR_INVENTORY_SCRIPT))
		return;
	if (_gameId == GID_INDY3 && _gamePlatform == Common::kPlatformMacintosh) {
		runIndy3MacInventory();
		return;
	}
	int args[NUM_SCRIPT_ARGS] = {};
	args[0] = i;
	runScript(VAR(VAR_INVENTORY_SCRIPT), false, false, args);
}

void ScummEngine::runIndy3MacInventory() {
	// Global 67 counts the items scrolled past. Clicks change it without checking limits, so it is
	// corrected through this reference before use.
	int &pos = globalVar(67);
	if (pos < 0)
		pos = 0;
	const int n = getInventoryCount(VAR(VAR_EGO));
	if (n < 7)
		pos = 0;
	// The last start is rounded up to an even number because scrolling moves by two. With 9 items
	// lastStart is 3, so a position of 4 stays 4 and items 5 to 9 fill five of the six places.
	// With fewer than 7 items the position stays 0.
	int lastStart = n > 5 ? n - 6 : n;
	bool atEnd = false;
	if (pos >= lastStart) {
		pos = lastStart + (lastStart & 1);
		atEnd = true;
	}
	for (int i = 0; i < 6; i++)
		globalVar(83 + i) = findInventory(VAR(VAR_EGO), pos + 1 + i);

	for (int i = 0; i < 6; i++) {
		const int slot = getVerbSlot(101 + i, 0);
		if (!slot)
			continue;
		const byte name[] = {0xFF, 0x06, (byte)(83 + i), 0x00, 0x00};
		loadPtrToResource(rtVerb, slot, name);
		VerbSlot &v = _verbs[slot];
		v.type = 0;
		v.imgindex = 0;
		v.curmode = 1;
		drawVerb(slot, 0);
	}
	for (int i = 0; i < 2; i++) {
		const int slot = getVerbSlot(107 + i, 0);
		if (!slot)
			continue;
		// Arrows show from 7 items on: 107 when items lie before the visible ones, 108 when more
		// follow.
		bool show = n >= 7 && (i == 0 ? pos != 0 : !atEnd);
		_verbs[slot].curmode = show ? 1 : 0;
		drawVerb(slot, 0);
	}
	verbMouseOver(0);
}

// ---- queries ----

bool ScummEngine::isScriptInUse(int script) const {
	// Neither status nor where is checked, so a dead slot that kept its number counts, and so does
	// an object with the same number. isScriptRunning is the stricter question.
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		if (vm.slot[i].number == script)
			return true;
	}
	return false;
}

bool ScummEngine::isScriptRunning(int script) const {
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		const ScriptSlot &s = vm.slot[i];
		if (s.number == script && isScriptWhere(s.where) && s.status != kScriptDead)
			return true;
	}
	return false;
}

bool ScummEngine::isRoomScriptRunning(int script) const {
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		const ScriptSlot &s = vm.slot[i];
		// Also finds room entry and exit code, under the numbers 10002 and 10001.
		if (s.number == script && s.where == kWhereRoom && s.status != kScriptDead)
			return true;
	}
	return false;
}

} // End of namespace Scumm
