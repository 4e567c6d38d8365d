// Script variables (globals, locals, bits, room variables), the value stack, cut-scenes
// with their overrides, and the strings stored inline in script code.
#include "common/config-manager.h"
#include "common/debug.h"
#include "scumm/debugger.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/util.h"

#include <cstring>

namespace Scumm {

namespace {

// Old bundles and two FM-TOWNS releases keep their bit variables in the globals.
bool bitsInGlobals(const ScummEngine &e) {
	return e._gameId == GID_ZAK_TOWNS || (e._gameFeatures & GF_OLD_BUNDLE) ||
	       (e._gameId == GID_LOOM && e._gamePlatform == Common::kPlatformFMTowns);
}

// Drops the tag bits and leaves the index. The short form keeps only 0 to 15, which maxLocal can
// never refuse; the long form runs to 4095, so callers must check it.
int localIndex(const ScummEngine &e, uint var) {
	return (e._gameFeatures & GF_SHORT_LOCAL_INDEX) ? (int)(var & 0xF) : (int)(var & 0xFFF);
}

// The highest index allowed, not a count: callers refuse only what is greater, so index 20 or 25
// is itself still valid.
int maxLocal(const ScummEngine &e) {
	return e._heversion >= 80 ? 25 : 20;
}

} // End of anonymous namespace

// The high bits of var choose the storage: none of the top four for a global, 0x8000 for a bit or
// room variable, 0x4000 for a local. 0x8000 is tested first, so a number with both tags never
// reaches the locals.
int ScummEngine::readVar(uint var) {
	// Tested here first: variables are read all the time.
	if ((_debugChannelMask & DEBUG_VARS) || gDebugLevel > 8)
		debugChannel(DEBUG_VARS, "readvar(%d)", var);

	// An indexed reference takes one more word from the script, so this call moves the script
	// pointer. With 0x2064 followed by 5, the sum is 0x2069 and global 0x69 (105) is read. If the
	// second word has the flag too, that variable's value is the index; the flag is removed first
	// so that the nested call fetches nothing more.
	if ((var & 0x2000) && _version <= 5) {
		const uint a = fetchScriptWord();
		if (a & 0x2000)
			var += readVar(a & ~0x2000);
		else
			var += a & 0xFFF;
		// 0x2000 lies inside the 0xF000 mask tested next, so a global would not be recognised with
		// the flag still on.
		var &= ~0x2000;
	}

	if (!(var & 0xF000)) {
		// 0xFF marks a variable this game does not have; without the second test, a plain read of
		// global 255 would be answered from the configuration. Subtitle state is taken from there,
		// not from the stored global.
		if (var == VAR_SHOW_SUBTITLES && VAR_SHOW_SUBTITLES != 0xFF)
			return Common::ConfigManager::instance().getBool("subtitles") ? 1 : 0;
		if (var == VAR_HIDE_SUBTITLES && VAR_HIDE_SUBTITLES != 0xFF)
			return Common::ConfigManager::instance().getBool("subtitles") ? 0 : 1;
		if (var >= (uint)_numVariables)
			checkRange(_numVariables - 1, 0, (int)var, "Variable %d out of range(r)");
		return _globalVars[var];
	}

	if (var & 0x8000) {
		// From this version on, the 0x8000 tag means a room variable and the bit variables below
		// are out of reach.
		if (_heversion >= 80) {
			var &= 0xFFF;
			checkRange(_numRoomVariables - 1, 0, (int)var, "Room variable %d out of range(w)");
			return _roomVars[var];
		}
		if (bitsInGlobals(*this)) {
			// The low four bits pick the bit and the next eight the global holding it: 0x8123 is
			// bit 3 of global 0x12.
			const int bit = var & 0xF;
			var = (var >> 4) & 0xFF;
			checkRange(_numVariables - 1, 0, (int)var, "Variable %d out of range(rzb)");
			return (_globalVars[var] & (1 << bit)) ? 1 : 0;
		}
		var &= 0x7FFF;
		checkRange(_numBitVariables - 1, 0, (int)var, "Bit variable %d out of range(r)");
		// Bits are packed eight to a byte, lowest first: bit variable 19 is mask 0x08 in byte 2.
		return (_bitVars[var >> 3] & (1 << (var & 7))) ? 1 : 0;
	}

	if (var & 0x4000) {
		const int idx = localIndex(*this, var);
		if (idx > maxLocal(*this))
			checkRange(maxLocal(*this), 0, idx, "Local variable %d out of range(r)");
		// Locals belong to a script slot, and 0xFF stands for no slot, so it must not be used as
		// the row of localvar.
		if (_runningScriptSlot == 0xFF)
			error("Local variable %d read with no script running", idx);
		return vm.localvar[_runningScriptSlot][idx];
	}

	// Reached when the only tag left is 0x1000, or 0x2000 in a game past version 5.
	error("Illegal varbits (r)");
}

// Uses the same numbering as readVar but never fetches an index word: getResultPos has to resolve
// 0x2000 beforehand.
void ScummEngine::writeVar(uint var, int value) {
	if ((_debugChannelMask & DEBUG_VARS) || gDebugLevel > 8)
		debugChannel(DEBUG_VARS, "writeVar(%d, %d)", var, value);

	if (!(var & 0xF000)) {
		if (var >= (uint)_numVariables)
			checkRange(_numVariables - 1, 0, (int)var, "Variable %d out of range(w)");
		const int runningNumber = _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : 0;

		// The configuration is updated along with the global, because readVar answers from the
		// configuration. The early returns for script 1 leave both untouched.
		if (var == VAR_SHOW_SUBTITLES && VAR_SHOW_SUBTITLES != 0xFF) {
			Common::ConfigManager &cm = Common::ConfigManager::instance();
			// The boot script's choice would override the player's.
			if (_heversion < 74 && runningNumber == 1)
				return;
			if (value != 0 && value != 1)
				warning("Subtitle variable set to %d: taken as 1", value);
			cm.setBool("subtitles", value != 0);
		} else if (var == VAR_HIDE_SUBTITLES && VAR_HIDE_SUBTITLES != 0xFF) {
			if (_heversion >= 60 && runningNumber == 1)
				return;
			if (value != 0 && value != 1)
				warning("Subtitle variable set to %d: taken as 1", value);
			// The sense is inverted: 0 written to the hide variable turns subtitles on, matching
			// what readVar returns for it.
			Common::ConfigManager::instance().setBool("subtitles", value == 0);
		} else if (var == VAR_CHARINC && VAR_CHARINC != 0xFF &&
		           Common::ConfigManager::instance().hasKey("talkspeed")) {
			// Once the player has a talk speed, the script's value is dropped in either case: a
			// setting from 0 to 9 replaces it, and one outside that range leaves the variable as
			// it was.
			Common::ConfigManager &cm = Common::ConfigManager::instance();
			const int speed = cm.getInt("talkspeed");
			if (speed >= 0 && speed <= 9)
				value = speed;
			else
				value = _globalVars[var];
		}
		_globalVars[var] = value;

		// A watch of 0 logs writes to every global, any other number only that variable.
		if (_varwatch == 0 || _varwatch == (int)var) {
			if (runningNumber < 100)
				debug(1, "vars[%d] = %d (via script-%d)", var, value, runningNumber);
			else
				debug(1, "vars[%d] = %d (via room-%d-%d)", var, value, _currentRoom, runningNumber);
		}
		return;
	}

	if (var & 0x8000) {
		if (_heversion >= 80) {
			var &= 0xFFF;
			checkRange(_numRoomVariables - 1, 0, (int)var, "Room variable %d out of range(w)");
			_roomVars[var] = value;
			return;
		}
		if (bitsInGlobals(*this)) {
			// Same split as in readVar; only the chosen bit changes, so the other bits of that
			// global survive.
			const int bit = var & 0xF;
			var = (var >> 4) & 0xFF;
			checkRange(_numVariables - 1, 0, (int)var, "Variable %d out of range(wzb)");
			if (value)
				_globalVars[var] |= (1 << bit);
			else
				_globalVars[var] &= ~(1 << bit);
			return;
		}
		var &= 0x7FFF;
		checkRange(_numBitVariables - 1, 0, (int)var, "Bit variable %d out of range(w)");
		if (value)
			_bitVars[var >> 3] |= (byte)(1 << (var & 7));
		else
			_bitVars[var >> 3] &= (byte)~(1 << (var & 7));
		return;
	}

	if (var & 0x4000) {
		const int idx = localIndex(*this, var);
		if (idx > maxLocal(*this))
			checkRange(maxLocal(*this), 0, idx, "Local variable %d out of range(w)");
		if (_runningScriptSlot == 0xFF)
			error("Local variable %d written with no script running", idx);
		vm.localvar[_runningScriptSlot][idx] = value;
		return;
	}

	error("Illegal varbits (w)");
}

// Consumes the destination word, plus an index word if flagged, so it must be called exactly where
// those words stand in the instruction. Unlike readVar, it accepts the index flag in every
// version.
void ScummEngine::getResultPos() {
	_resultVarNumber = (int)fetchScriptWord();
	if (_resultVarNumber & 0x2000) {
		const int a = (int)fetchScriptWord();
		if (a & 0x2000)
			_resultVarNumber += readVar(a & ~0x2000);
		else
			_resultVarNumber += a & 0xFFF;
		_resultVarNumber &= ~0x2000;
	}
}

// Writes to the destination of the latest getResultPos call; another such call in between would
// redirect the result.
void ScummEngine::setResult(int value) {
	writeVar((uint)_resultVarNumber, value);
}

// ---- the value stack ----

void ScummEngine::push(int a) {
	// The scripts decide how much they push: a full stack ends the game with a message.
	if (_scummStackPos < 0 || _scummStackPos >= kScriptStackSize)
		error("push: the value stack is full (%d values) for %s (0x%X) at [%d-%d]", kScriptStackSize,
		      getOpcodeDesc(_opcode), _opcode, _roomResource,
		      _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : -1);
	if (gDebugLevel >= 9)
		debug(9, "push %d", a);
	_vmStack[_scummStackPos++] = a;
}

int ScummEngine::pop() {
	// The position counts the values held and names the next free entry, so the top value is one
	// below it and a pop needs at least 1.
	if (_scummStackPos < 1 || _scummStackPos > kScriptStackSize)
		error("No items on stack to pop() for %s (0x%X) at [%d-%d]", getOpcodeDesc(_opcode), _opcode, _roomResource,
		      _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : -1);
	--_scummStackPos;
	if (gDebugLevel >= 9)
		debug(9, "pop %d", _vmStack[_scummStackPos]);
	return _vmStack[_scummStackPos];
}

// ---- cut-scenes and overrides ----

void ScummEngine::beginCutscene(int *args) {
	const int scr = _runningScriptSlot;
	if (scr != 0xFF)
		vm.slot[scr].cutsceneOverride++;

	// The level is raised before use, so cut-scenes start at level 1. Level 0 stays for overrides
	// set outside any cut-scene, which beginOverride accepts.
	++vm.cutSceneStackPointer;
	if (vm.cutSceneStackPointer >= kMaxCutsceneNum)
		error("Cutscene stack overflow");

	const int level = vm.cutSceneStackPointer;
	vm.cutSceneData[level] = (int16)args[0];
	// A position left by an earlier cut-scene at this level would give abortCutscene a stale place
	// to jump to.
	vm.cutSceneScript[level] = 0;
	vm.cutScenePtr[level] = 0;
	_cutSceneOverrideNumber[level] = 0;

	// Names the opening slot only around the launch of the start script, and goes back to 0xFF
	// afterwards.
	vm.cutSceneScriptIndex = (int16)scr;
	if (VAR(VAR_CUTSCENE_START_SCRIPT))
		runScript(VAR(VAR_CUTSCENE_START_SCRIPT), false, false, args);
	vm.cutSceneScriptIndex = 0xFF;
}

void ScummEngine::endCutscene() {
	// An end without a begin would take the level below 0 and index past the levels.
	if (vm.cutSceneStackPointer == 0 || vm.cutSceneStackPointer >= kMaxCutsceneNum) {
		warning("endCutscene: no cut-scene is running (level %d)", vm.cutSceneStackPointer);
		return;
	}
	ScriptSlot *ss = _runningScriptSlot != 0xFF ? &vm.slot[_runningScriptSlot] : nullptr;
	if (ss && ss->cutsceneOverride > 0)
		ss->cutsceneOverride--;

	const int level = vm.cutSceneStackPointer;
	// Only the first argument was saved at the start; the end script gets zeros for the rest.
	int args[NUM_SCRIPT_ARGS] = {};
	args[0] = vm.cutSceneData[level];

	VAR(VAR_OVERRIDE) = 0;

	// An override still pending takes a second count off the slot, from 2 to 0 for instance, and
	// the test stops it going negative. This must precede the clearing of cutScenePtr below.
	if (vm.cutScenePtr[level] && ss && ss->cutsceneOverride > 0)
		ss->cutsceneOverride--;

	vm.cutSceneScript[level] = 0;
	vm.cutScenePtr[level] = 0;
	_cutSceneOverrideNumber[level] = 0;
	// The level is given back before the end script runs, so a cut-scene begun there reuses it
	// instead of nesting deeper.
	vm.cutSceneStackPointer--;

	if (VAR(VAR_CUTSCENE_END_SCRIPT))
		runScript(VAR(VAR_CUTSCENE_END_SCRIPT), false, false, args);
}

void ScummEngine::abortCutscene() {
	const int idx = vm.cutSceneStackPointer;
	assert(idx >= 0 && idx < kMaxCutsceneNum);

	// Offset 0 means that no override is set, and the abort then does nothing.
	const uint32 offs = vm.cutScenePtr[idx];
	if (!offs)
		return;

	const int slot = vm.cutSceneScript[idx];
	ScriptSlot *ss = slot > 0 && slot < NUM_SCRIPT_SLOT ? &vm.slot[slot] : nullptr;
	// Only the script that set the override, still alive in its slot, resumes there.
	const uint16 number = _cutSceneOverrideNumber[idx];
	if (ss && ss->status != kScriptDead && (number == 0 || ss->number == number)) {
		// The saved offset is that of the jump which beginOverride stepped over, so the script
		// resumes by taking it. Clearing the freeze count lets a frozen script run too.
		ss->codeOffset = offs;
		ss->status = kScriptRunning;
		ss->freezeCount = 0;
		if (ss->cutsceneOverride > 0)
			ss->cutsceneOverride--;
		VAR(VAR_OVERRIDE) = 1;
	}
	// Cleared even when the script is gone, so a second abort has no effect until a new override
	// is set.
	vm.cutScenePtr[idx] = 0;
	_cutSceneOverrideNumber[idx] = 0;

	if (_version == 7)
		restoreScriptPosition();
}

void ScummEngine::beginOverride() {
	const int idx = vm.cutSceneStackPointer;
	assert(idx >= 0 && idx < kMaxCutsceneNum);

	// Must be taken before the fetches below, which move the pointer past the jump. It is relative
	// to the script's start, the form codeOffset needs on an abort.
	vm.cutScenePtr[idx] = (uint32)(_scriptPointer - _scriptOrgPointer);
	vm.cutSceneScript[idx] = _runningScriptSlot;
	_cutSceneOverrideNumber[idx] = _runningScriptSlot != 0xFF ? vm.slot[_runningScriptSlot].number : 0;

	// The jump that always follows: normal execution goes on behind it.
	fetchScriptByte();
	fetchScriptWord();

	VAR(VAR_OVERRIDE) = 0;
}

void ScummEngine::endOverride() {
	const int idx = vm.cutSceneStackPointer;
	assert(idx >= 0 && idx < kMaxCutsceneNum);

	vm.cutScenePtr[idx] = 0;
	vm.cutSceneScript[idx] = 0;
	_cutSceneOverrideNumber[idx] = 0;

	// Up to version 3 the variable keeps its value here, though beginOverride clears it in every
	// version.
	if (_version > 3)
		VAR(VAR_OVERRIDE) = 0;
}

// ---- inline strings ----

int ScummEngine::resourceStringLength(const byte *src) {
	const byte *end;
	// A null src measures the string at the script pointer without moving it. The result leaves
	// out the closing zero.
	const bool fromCode = !src;
	if (fromCode) {
		src = _scriptPointer;
		end = _scriptCodeEnd;
		if (!_scriptOrgPointer || src < _scriptOrgPointer || src >= end)
			scriptFetchError((uint32)(src - _scriptOrgPointer));
	} else {
		// A null limit switches off the bound checks below.
		end = searchLimit(src);
	}
	const int argBytes = _version == 8 ? 4 : 2;
	int num = 0;
	for (;;) {
		if (end && src + num >= end) {
			if (fromCode)
				scriptFetchError((uint32)(src + num - _scriptOrgPointer));
			return num;
		}
		const byte chr = src[num];
		if (chr == 0)
			return num;
		num++;
		if (chr == 0xFF) {
			if (end && src + num >= end) {
				if (fromCode)
					scriptFetchError((uint32)(src + num - _scriptOrgPointer));
				return num;
			}
			const byte code = src[num++];
			// These codes have no arguments; others are followed by two bytes, or four in version
			// 8. They are skipped unread since they may contain zeros: outside version 8, 'A',
			// 0xFF, 4, 0, 0, 'B', 0 has length 6, not 3.
			if (code != 1 && code != 2 && code != 3 && code != 8 && !(_gameId == GID_INDY3 && code == 0x2E)) {
				if (end && src + num + argBytes > end) {
					if (fromCode)
						scriptFetchError((uint32)(src + num - _scriptOrgPointer));
					return (int)(end - src);
				}
				num += argBytes;
			}
		}
	}
}

void ScummEngine::copyScriptString(byte *dst, int dstSize) {
	assert(dstSize >= 2);
	// One more for the closing zero. Every byte is fetched even if dst is too small, so the script
	// pointer always ends up behind the string.
	const int len = resourceStringLength(nullptr) + 1;
	for (int i = 0; i < len; i++) {
		const byte b = fetchScriptByte();
		if (i < dstSize - 2)
			dst[i] = b;
	}
	// Two bytes are reserved for the final zeros: with dstSize 10, a string of 20 keeps 8 bytes
	// and gets zeros at 8 and 9.
	const int n = MIN(len, dstSize - 2);
	dst[n] = 0;
	dst[n + 1] = 0;
}

} // End of namespace Scumm
