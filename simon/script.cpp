// Simon engine: the game-script interpreter: subroutines run line by line, the line
// interpreter with its negation and results, the item tests and the animation services
// the script side calls.
#include "simon/simon.h"

#include "common/debug.h"

#include <cstring>

namespace Simon {

namespace {

// Counts nested startSubroutine calls, since an instruction can start another subroutine. The
// fortieth level still runs and the forty-first is an error.
const int kMaxScriptDepth = 40;

struct ScriptOpcodeEntry {
	uint8 number;
	SimonEngine::OpcodeProc proc;
	uint8 games; // 1 Simon 1, 2 Simon 2, 4 The Feeble Files
};

// The included list expands to one row per opcode entry. A number may stand in several rows as
// long as their games bits differ. Where the bits overlap, setupOpcodes lets the later row win.
const ScriptOpcodeEntry kScriptOpcodes[] = {
#define SIMON_SCRIPT_OPCODE(n, name, dumpName, ffName, games, vars, kind) {n, &SimonEngine::o_##name, games},
#include "simon/script_opcodes.h"
#undef SIMON_SCRIPT_OPCODE
};

} // End of anonymous namespace

// The table is chosen by game type and filled from the rows whose games bit matches: type 1 takes
// rows with bit 2 set, type 2 those with bit 4. Numbers without a row stay null, which
// executeOpcode reports as invalid.
void SimonEngine::setupOpcodes() {
	static OpcodeProc tables[3][256];
	const int game = getGameType() < 3 ? getGameType() : 0;
	OpcodeProc *table = tables[game];
	for (uint op = 0; op < 256; op++)
		table[op] = nullptr;
	for (const ScriptOpcodeEntry &e : kScriptOpcodes)
		if (e.games & (1 << game))
			table[e.number] = e.proc;
	_opcodeTable = table;
}

// The table is built on the first call. The lookup has no bound of its own, so the opcode must be
// below 256.
void SimonEngine::executeOpcode(uint opcode) {
	if (!_opcodeTable)
		setupOpcodes();
	const OpcodeProc proc = _opcodeTable[opcode];
	if (!proc)
		error("Invalid opcode '%d'", opcode);
	(this->*proc)();
}

// Sixteen flags share a word, so flag 37 is bit 5 of word 2. The array handed in must hold 16
// words.
bool SimonEngine::getBitFlag(const uint16 *flags, uint n) const {
	if (n >= 256)
		error("Flag %d past the 256 flags", n);
	return (flags[n >> 4] >> (n & 15)) & 1;
}

void SimonEngine::setBitFlag(uint16 *flags, uint n, bool value) {
	if (n >= 256)
		error("Flag %d past the 256 flags", n);
	if (value)
		flags[n >> 4] |= (uint16)(1 << (n & 15));
	else
		flags[n >> 4] &= (uint16) ~(1 << (n & 15));
}

int SimonEngine::startSubroutineEx(Subroutine *sub) {
	return startSubroutine(sub);
}

// Runs the lines in list order until one returns something other than 0. The caller gets the
// result of the last line run, or -1 when no line met its condition.
int SimonEngine::startSubroutine(Subroutine *sub) {
	if (_dumpScripts)
		dumpSubroutine(sub);
	// The call may come from an instruction in the middle of another line, so the reading position
	// is put back before returning.
	byte *savedPos = _scriptPos;
	const byte *savedEnd = _scriptEnd;
	// A run started by an instruction is that instruction's action: the caller's line
	// goes on with its own condition, not with the last test of this run.
	const bool savedCondition = _scriptCondition;
	if (++_scriptDepth > kMaxScriptDepth)
		error("Recursion error");

	int result = -1;
	SubroutineLine *line = lineAt(sub, sub->first);
	while (line) {
		if (checkLineCondition(line, sub)) {
			_scriptPos = lineCode(sub, line);
			// This bounds reading by the whole heap and not by the line; the line itself ends at
			// its 0xFF byte.
			_scriptEnd = _tablesHeap + _tablesHeapSize;
			if (_traceOpcodes)
				fprintf(_dumpFile, "; %d\n", sub->id);
			result = runScript();
			// The line asked for a restart: the walk begins again at the first line. The delay
			// comes first, and a quit during it ends the run with 1 instead of looping on.
			if (result == -10) {
				delay(0);
				if (_quitRequested) {
					result = 1;
					break;
				}
				line = lineAt(sub, sub->first);
				continue;
			}
			if (result != 0)
				break;
		}
		line = lineAt(sub, line->next);
	}

	_scriptPos = savedPos;
	_scriptEnd = savedEnd;
	_scriptCondition = savedCondition;
	_scriptDepth--;
	return result;
}

// Only the lines of subroutine 0 are tested against the sentence. A wanted -1 accepts any value
// and -2 accepts only -1, so a line with 5, -1, -2 runs for the sentence 5, 12, -1 but not for 5,
// 12, 7.
bool SimonEngine::checkLineCondition(SubroutineLine *line, Subroutine *sub) {
	if (sub->id != 0)
		return true;
	auto matches = [](int16 wanted, int16 have) { return wanted == -1 || wanted == have || (wanted == -2 && have == -1); };
	return matches(line->verb, _sentenceVerb) && matches(line->noun1, _sentenceNoun1) && matches(line->noun2, _sentenceNoun2);
}

// Returns 0 when the line is over or a test failed, so that startSubroutine goes on to the next
// line, 1 to stop the subroutine, and -10 to start it again.
int SimonEngine::runScript() {
	for (;;) {
		if (_traceOpcodes)
			dumpOpcode(_scriptPos);
		uint opcode = getByte();
		if (opcode == 0xFF)
			return 0;
		if (_scriptCutShort || _quitRequested)
			return 1;
		bool negated = false;
		// A zero byte is a prefix that turns round the test of the opcode after it.
		if (opcode == 0) {
			negated = true;
			opcode = getByte();
			if (opcode == 0xFF)
				return 0;
		}
		// Reset before each opcode, so an instruction that tests nothing leaves it true and the
		// line goes on.
		_scriptCondition = true;
		// Opcode 69 ends the run here without reaching the table, while 83 below is executed first
		// and then restarts the subroutine.
		if (opcode == 69)
			return 1;
		executeOpcode(opcode);
		if (opcode == 83)
			return -10;
		if (_quitRequested)
			return 1;
		// The line goes on when the condition differs from the negation: a plain test must come
		// out true, a negated one false.
		if (_scriptCondition == negated)
			return 0;
	}
}

namespace {

void checkItemIndex(uint a, const char *what) {
	if (a >= 20)
		error("%s index %d past its 20 entries", what, a);
}

} // End of anonymous namespace

// An empty slot counts as a match, here and in the two tests that follow, so callers can't take
// true to mean that an item exists.
bool SimonEngine::itemIsSiblingOf(uint a) {
	checkItemIndex(a, "_vcItemArray");
	Item *item = _vcItemArray[a];
	return !item || item->parent == getPlayerItem()->parent;
}

// True when b holds a directly; parents further up are not searched.
bool SimonEngine::itemIsParentOf(uint a, uint b) {
	checkItemIndex(a, "_vcItemArray");
	checkItemIndex(b, "_vcItemArray");
	Item *ia = _vcItemArray[a], *ib = _vcItemArray[b];
	return !ia || !ib || derefItem(ia->parent) == ib;
}

bool SimonEngine::vc_maybe_skip_proc_1(uint a, int16 b) {
	checkItemIndex(a, "_vcItemArray");
	Item *item = _vcItemArray[a];
	return !item || item->state == b;
}

// Lock bit 0x40 is held for the whole set-up, and each return has to clear it. A sprite already
// running is left as it is.
void SimonEngine::loadSprite(uint windowNum, uint zone, uint id, int x, int y, uint palette) {
	_lockWord |= 0x40;
	// Simon 1 passes no zone of its own: id 1234 belongs to zone 12.
	if (getGameType() == GType_SIMON1)
		zone = id / 100;
	if (isSpriteRunning(id, zone)) {
		_lockWord &= ~0x40;
		return;
	}
	// A slot with id 0 is free, so writing the id below claims it.
	VgaSpriteSlot *sprite = _spriteList;
	while (sprite < _spriteList + kSpriteCount && sprite->id)
		sprite++;
	if (sprite == _spriteList + kSpriteCount)
		error("loadSprite: the sprite list of %d entries is full", kSpriteCount);
	sprite->id = (uint16)id;
	sprite->image = 0;
	sprite->palette = (uint16)palette;
	sprite->x = (int16)x;
	sprite->y = (int16)y;
	sprite->flags = 0;
	sprite->priority = 0;
	sprite->windowNum = (uint16)windowNum;
	sprite->zone = (uint16)zone;

	loadZoneUntilPresent(zone);
	setZonePointers(zone);
	const byte *script = findSpriteScript(id);
	if (!script) {
		// Without a script the slot is given back by zeroing its id.
		sprite->id = 0;
		_lockWord &= ~0x40;
		return;
	}
	if (_dumpVgaScripts)
		printSpriteScript(script, zone, id);
	// The script isn't run here; it is queued to start after the base delay.
	queueVgaDelay(_vgaDelayBase, script, id, zone);
	_lockWord &= ~0x40;
}

// Runs the sprite opcode from native code: the operand is laid out in the game's byte order and
// the VGA script pointers are aimed at it. The old pointers are saved first and restored after, so
// a script in progress can go on.
void SimonEngine::killSprite(uint id) {
	byte block[2];
	toGameUint16(block, id);
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	_lockWord |= 0x8000;
	setVgaScript(block, block, block + sizeof(block));
	vc60_killSprite();
	_lockWord &= ~0x8000;
	setVgaScript(pos, start, end);
}

// The form for games whose operands are a zone and then an id; o_killSprite picks the form by game
// type.
void SimonEngine::killSprite(uint zone, uint id) {
	byte block[4];
	toGameUint16(block, zone);
	toGameUint16(block + 2, id);
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	_lockWord |= 0x8000;
	setVgaScript(block, block, block + sizeof(block));
	vc60_killSprite();
	_lockWord &= ~0x8000;
	setVgaScript(pos, start, end);
}

// Same borrowing of the script pointers as in killSprite, with the ident as the operand. The block
// lives on the stack, so the pointers must be restored before returning.
void SimonEngine::wakeVgaIdent(uint ident) {
	byte block[2];
	toGameUint16(block, ident);
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	_lockWord |= 0x8000;
	setVgaScript(block, block, block + sizeof(block));
	vc15_identWakeup();
	_lockWord &= ~0x8000;
	setVgaScript(pos, start, end);
}

} // End of namespace Simon
