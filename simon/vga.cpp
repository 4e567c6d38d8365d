// Simon engine: the VGA animation interpreter: zones in the VGA ring, the sprite, delay and
// wait lists, the interpreter loop, the per-tick schedule and the services of the game script.
#include "simon/simon.h"

#include "common/debug.h"
#include "simon/sound.h"

#include <cstdlib>
#include <cstring>

namespace Simon {

namespace {

// Instructions one script may run before it must wait: more means it loops for ever.
const uint32 kMaxVgaInstructions = 1000000;
// How far the free pointer moves past the start of an overlapping zone's script before
// allocVgaBuffer tries again.
const uint32 kZoneOverlapSkip = 0x5000;
// Limit for one pass of runDueVgaDelays. The instruction limit cannot catch this case, since
// resumeSpriteScript starts its count afresh for each resumed script.
const uint32 kMaxResumesPerPass = 100000;

} // End of anonymous namespace

// ---- VGA memory and zones ----

void SimonEngine::allocVgaMemory() {
	_vgaBufferBase = (byte *)calloc(_vgaBufferSize, 1);
	if (!_vgaBufferBase)
		error("Out of VGA memory");
	_vgaBufStart = _vgaBufFree = _vgaBufferBase;
	// allocVgaBuffer raises the same counter. composedFrameStands compares it, so a frame composed
	// before any change of VGA memory is never taken for current.
	_vgaLoads++;
	_vgaMark1 = _vgaMark2 = _vgaBufferBase;
	_vgaBufEnd = _vgaBufferBase + _vgaBufferSize;
}

namespace {

// Whether any of the zone's files lies in [from, to]: the whole file, not only its start,
// so that a block laid over the end of a file drops its zone too.
bool zoneInRange(const VgaZoneEntry &z, const byte *from, const byte *to) {
	// A file of size 0 counts as one byte, and `to` itself belongs to the range. A file of 50
	// bytes at 100 covers 100 to 149: a block from 149 hits it, one from 150 does not.
	auto in = [&](const byte *p, uint32 size) { return p && p <= to && p + (size ? size : 1) > from; };
	return in(z.scriptFile, z.scriptSize) || in(z.imageFile, z.imageSize) || in(z.soundFile, z.soundSize);
}

} // End of anonymous namespace

// Ring allocator: blocks are never freed one by one. The block goes where the free pointer stands,
// and zones lying there lose their table entries. The protected zone, and normally the zones of
// listed sprites, are stepped over instead.
byte *SimonEngine::allocVgaBuffer(uint32 size) {
	// Equality is refused too, because the loop below accepts a block only if it ends strictly
	// before _vgaBufEnd.
	if (size >= (uint32)(_vgaBufEnd - _vgaBufStart))
		error("allocVgaBuffer: a block of %u bytes does not fit the VGA memory of %u", size, (uint32)(_vgaBufEnd - _vgaBufStart));
	// Counts the overlaps met during this call. With a protected zone set, two of them are
	// tolerated and the next round stops with an error.
	_videoVar4 = 0;
	int wraps = 0;
	for (;;) {
		byte *start = _vgaBufFree;
		byte *end = start + size;
		if (end >= _vgaBufEnd) {
			// A second pass through the whole ring finds no more room than the first.
			if (++wraps > 2)
				error("allocVgaBuffer: no room for %u bytes beside the zones in use", size);
			// A block must be contiguous, so the rest of the ring's end is left unused and the
			// search starts over at its beginning.
			_vgaBufFree = _vgaBufStart;
			continue;
		}

		_overlapFound = 0;
		const VgaZoneEntry *overlap = nullptr;
		// 0xFFFF means that no zone is protected. findZoneProtected sets another value only around
		// its loadZone call.
		if (_protectedZone != 0xFFFF) {
			if (_videoVar4 == 2)
				error("vga_buf_unk_proc3: _videoVar4 == 2");
			if (_protectedZone < kVgaZoneCount && zoneInRange(_vgaBufferPointers[_protectedZone], _vgaBufFree, end))
				overlap = &_vgaBufferPointers[_protectedZone];
		}
		// startVideoMode holds bit 0x20 while it works, so the zones of listed sprites may be
		// overwritten during that time.
		if (!overlap && !(_lockWord & 0x20)) {
			for (int i = 0; i < kSpriteCount && _spriteList[i].id; i++) {
				const uint zone = _spriteList[i].zone;
				if (zone < kVgaZoneCount && zoneInRange(_vgaBufferPointers[zone], _vgaBufFree, end)) {
					overlap = &_vgaBufferPointers[zone];
					break;
				}
			}
		}
		if (overlap) {
			_overlapFound = 1;
			_videoVar4++;
			// With the free pointer at 0x1000 and the overlapping script at 0x3000, the next try
			// is at 0x8000. With the pointer at 0x9000 and the script at 0x1000, 0x6000 would lie
			// behind, so the next try is at 0xE000.
			byte *next = (overlap->scriptFile ? overlap->scriptFile : (byte *)_vgaBufFree) + kZoneOverlapSkip;
			// The step always moves on, also past a zone whose script lies before the block.
			_vgaBufFree = next > _vgaBufFree ? next : _vgaBufFree + kZoneOverlapSkip;
			// At the end of the ring any size fails the end test, so the next round wraps to the
			// start.
			if (_vgaBufFree >= _vgaBufEnd)
				_vgaBufFree = _vgaBufEnd;
			continue;
		}

		// One overwritten file clears the whole entry, script, image and sound. loadZone takes a
		// non-null scriptFile as loaded, so a stale pointer would keep the zone from being read
		// again.
		for (int z = 0; z < kVgaZoneCount; z++)
			if (zoneInRange(_vgaBufferPointers[z], _vgaBufFree, end))
				memset(&_vgaBufferPointers[z], 0, sizeof(VgaZoneEntry));
		_vgaBufFree = end;
		_vgaLoads++;
		return start;
	}
}

// Does nothing if the script file is present. The zone's files have the numbers zone * 2 for
// script and sound and zone * 2 + 1 for the image: zone 5 uses 10 and 11.
void SimonEngine::loadZone(uint zone) {
	if (zone >= kVgaZoneCount)
		error("loadZone: zone %d past the %d zones", zone, kVgaZoneCount);
	VgaZoneEntry &entry = _vgaBufferPointers[zone];
	if (entry.scriptFile)
		return;
	uint32 size;
	byte *script = read_vga_from_datfile_2(zone * 2, 1, &size);
	// Each result is stored at once, before the next read. If a later read clears this entry,
	// scriptFile stays null and the callers' retry loops notice it.
	_vgaBufferPointers[zone].scriptFile = script;
	_vgaBufferPointers[zone].scriptSize = size;
	byte *image = read_vga_from_datfile_2(zone * 2 + 1, 2, &size);
	_vgaBufferPointers[zone].imageFile = image;
	_vgaBufferPointers[zone].imageSize = size;
	size = 0;
	byte *sound = read_vga_from_datfile_2(zone * 2, 3, &size);
	_vgaBufferPointers[zone].soundFile = sound;
	_vgaBufferPointers[zone].soundSize = sound ? size : 0;
}

// Reading the zone's later files can push its script out of the ring again, hence the second look
// and the second load. A zone number out of range ends in loadZone's error before the table is
// indexed below.
void SimonEngine::loadZoneUntilPresent(uint zone) {
	for (int attempt = 0; attempt < 2; attempt++) {
		if (zone < kVgaZoneCount && _vgaBufferPointers[zone].scriptFile)
			return;
		loadZone(zone);
	}
	if (!_vgaBufferPointers[zone].scriptFile)
		error("loadZone: zone %d does not stay in the VGA memory", zone);
}

void SimonEngine::loadZoneLocked(uint zone) {
	// Bit 0x80 is among those that make vgaFrameTick return early, so no frame is made from a
	// half-loaded zone. It is cleared outright at the end, so such sections do not nest.
	_lockWord |= 0x80;
	loadZoneUntilPresent(zone);
	_lockWord &= ~0x80;
}

void SimonEngine::dropZone(uint zone) {
	if (zone >= kVgaZoneCount)
		error("dropZone: zone %d past the %d zones", zone, kVgaZoneCount);
	// Only the table entry goes; the bytes stay in the ring until another block is laid over them.
	memset(&_vgaBufferPointers[zone], 0, sizeof(VgaZoneEntry));
}

// Makes a zone's files the current ones for the sequence and sprite lookups. A missing file gets
// size 0, so that fileWord answers -1 instead of reading through a null pointer.
void SimonEngine::setZonePointers(uint zone) {
	if (zone >= kVgaZoneCount)
		error("Zone %d past the %d zones", zone, kVgaZoneCount);
	const VgaZoneEntry &z = _vgaBufferPointers[zone];
	_zoneScripts = z.scriptFile;
	_zoneScriptsSize = z.scriptFile ? z.scriptSize : 0;
	_zoneImages = z.imageFile;
	_zoneImagesSize = z.imageFile ? z.imageSize : 0;
	_zoneSounds = z.soundFile;
	_zoneSoundsSize = z.soundFile ? z.soundSize : 0;
}

// Loads a zone on behalf of the active one and makes it current. It allows two loads, as
// loadZoneUntilPresent does.
void SimonEngine::findZoneProtected(uint zone) {
	if (zone >= kVgaZoneCount)
		error("Zone %d past the %d zones", zone, kVgaZoneCount);
	for (int attempt = 0; !_vgaBufferPointers[zone].scriptFile; attempt++) {
		if (attempt == 2)
			error("loadZone: zone %d does not stay in the VGA memory", zone);
		// The active zone's files must survive the load, so allocVgaBuffer is told to step over
		// them. If the wanted zone is the active one, there is nothing to keep.
		if (zone != _vgaActiveZone)
			_protectedZone = _vgaActiveZone;
		loadZone(zone);
		_protectedZone = 0xFFFF;
	}
	setZonePointers(zone);
}

namespace {

// A word of a script file in the game's order, or -1 past its end.
int fileWord(const SimonEngine *vm, const byte *file, uint32 size, uint32 offset) {
	// The second test catches a sum that wraps round: 0xFFFFFFFF + 2 gives 1, which would pass the
	// first test.
	if (offset + 2 > size || offset + 2 < offset)
		return -1;
	return (int)vm->readGameUint16(file + offset);
}

} // End of anonymous namespace

// Looks the id up in the current zone's script file, so setZonePointers must have run for that
// zone. A word near the file's start leads to the header, and the header to a table of 8-byte
// entries with the id first. An unknown id is an error, unlike in findSpriteScript.
const byte *SimonEngine::findSequence(uint id) {
	const bool ff = getGameType() == GType_FF;
	const int header = fileWord(this, _zoneScripts, _zoneScriptsSize, ff ? 2 : 4);
	// A count of -1 means no limit but the file's end. The header may itself be -1 here; it is
	// tested only after all three reads, which fileWord keeps inside the file.
	const int count = ff ? -1 : fileWord(this, _zoneScripts, _zoneScriptsSize, header + 2);
	const int table = fileWord(this, _zoneScripts, _zoneScriptsSize, header + (ff ? 8 : 10));
	if (header < 0 || table < 0)
		error("Sequence %d: zone %d's script file has no sequence table", id, _vgaActiveZone);
	// The Feeble Files give no count: the table runs to the end of the file.
	for (uint32 e = (uint32)table, n = 0; e + 8 <= _zoneScriptsSize && (count < 0 || n < (uint32)count); e += 8, n++) {
		if (readGameUint16(_zoneScripts + e) != id)
			continue;
		const uint32 script = readGameUint16(_zoneScripts + e + (ff ? 4 : 6));
		if (script >= _zoneScriptsSize)
			error("Sequence %d: its script at %u lies past zone %d's script file", id, script, _vgaActiveZone);
		return _zoneScripts + script;
	}
	error("Sequence %d is not in zone %d's script file", id, id / 100);
}

// Same path as findSequence, but with 6-byte entries and a count in every game. The Feeble Files
// swap the two fields: script offset at 0 and id at 4, against id at 0 and script at 4. An id that
// is not listed gives null, which the caller must test.
const byte *SimonEngine::findSpriteScript(uint id) {
	const bool ff = getGameType() == GType_FF;
	const int header = fileWord(this, _zoneScripts, _zoneScriptsSize, ff ? 2 : 4);
	const int count = fileWord(this, _zoneScripts, _zoneScriptsSize, header + (ff ? 4 : 6));
	const int table = fileWord(this, _zoneScripts, _zoneScriptsSize, header + (ff ? 12 : 14));
	if (header < 0 || count < 0 || table < 0)
		error("Sprite %d: its zone's script file has no sprite table", id);
	for (uint32 e = (uint32)table, n = 0; n < (uint32)count && e + 6 <= _zoneScriptsSize; e += 6, n++) {
		const uint entryId = readGameUint16(_zoneScripts + e + (ff ? 4 : 0));
		if (entryId != id)
			continue;
		const uint32 script = readGameUint16(_zoneScripts + e + (ff ? 0 : 4));
		if (script >= _zoneScriptsSize)
			error("Sprite %d: its script at %u lies past its zone's script file", id, script);
		return _zoneScripts + script;
	}
	return nullptr;
}

// ---- the interpreter ----

void SimonEngine::setVgaScript(const byte *pos, const byte *start, const byte *end) {
	// The three pointers are the whole reading state of the interpreter. Code that runs another
	// script or record in between saves all of them and puts them back through here.
	_vgaScriptPos = pos;
	_vgaScriptStart = start;
	_vgaScriptEnd = end;
}

// Takes the limits from the zone's script file if the position lies in it, so reads past that file
// are caught. Otherwise only the bounds of the whole ring apply.
void SimonEngine::setVgaScriptInZone(const byte *pos, uint zone) {
	if (zone < kVgaZoneCount) {
		const VgaZoneEntry &z = _vgaBufferPointers[zone];
		if (z.scriptFile && pos >= z.scriptFile && pos < z.scriptFile + z.scriptSize) {
			setVgaScript(pos, z.scriptFile, z.scriptFile + z.scriptSize);
			return;
		}
	}
	// A zone dropped since: the script still lies in VGA memory, whatever it holds now.
	if (pos >= _vgaBufferBase && pos < _vgaBufEnd) {
		setVgaScript(pos, _vgaBufferBase, _vgaBufEnd);
		return;
	}
	error("VGA script of zone %d lies outside the VGA memory", zone);
}

uint SimonEngine::vcFetchWord() {
	if (_vgaScriptPos + 2 > _vgaScriptEnd)
		error("VGA script of zone %d, sprite %d reads past its file", _vgaActiveZone, _vgaSpriteId);
	const uint v = readGameUint16(_vgaScriptPos);
	_vgaScriptPos += 2;
	return v;
}

uint SimonEngine::vcFetchByte() {
	if (_vgaScriptPos + 1 > _vgaScriptEnd)
		error("VGA script of zone %d, sprite %d reads past its file", _vgaActiveZone, _vgaSpriteId);
	return *_vgaScriptPos++;
}

int SimonEngine::vcFetchVarOrWord() {
	// A negative word names a variable: 0xFFFB is -5 and yields the value of variable 5. vcReadVar
	// returns the value unsigned, so a stored -3 comes back as 65533 and the cast makes it -3
	// again.
	const int16 w = (int16)vcFetchWord();
	if (w < 0)
		return (int16)vcReadVar((uint)-w);
	return w;
}

uint SimonEngine::vcReadVar(uint var) {
	if (var >= 255)
		error("var < 255: VGA script reads variable %d", var);
	return (uint16)_variableArray[var];
}

void SimonEngine::vcStoreVar(uint var, int16 value) {
	if (var > 255)
		error("VGA script writes variable %d past the 256 variables", var);
	_variableArray[var] = value;
}

// Bytes of operands after the opcode itself. vcSkipNext depends on these matching what the
// handlers read, or the next fetch would take operand bytes for an opcode. Opcode 17 has a
// variable length and is handled there.
uint SimonEngine::vgaOperandLength(uint opcode) const {
	const int game = getGameType();
	switch (opcode) {
	case 1:
	case 4:
	case 54:
	case 55:
	case 61:
		return 6;
	case 2: case 6: case 7: case 13: case 14: case 15: case 16: case 18: case 21: case 23: case 30: case 31:
	case 37: case 38: case 43: case 44: case 45: case 46: case 49: case 50: case 51:
		return 2;
	case 3:
		return game == GType_SIMON1 ? 10 : 12;
	case 5: case 8: case 9: case 20: case 22: case 32: case 35: case 36: case 39: case 40: case 41: case 42: case 47:
		return 4;
	case 10:
		// The flags take a word in Simon 1 and a byte in the others, as in the record built by
		// drawSpriteSlot.
		return game == GType_SIMON1 ? 10 : 9;
	case 12:
		return game == GType_SIMON1 ? 2 : 1;
	case 24:
		return game == GType_SIMON1 ? 8 : 7;
	case 26:
		return 10;
	case 28:
		return 8;
	case 52:
		return game == GType_FF ? 6 : 2;
	// 53, 56, 58 and 79: as long as the handler reads, where the tables are shorter.
	case 53:
		return 6;
	case 56:
		return 2;
	case 58:
		return 6;
	case 59:
		return game == GType_SIMON1 ? 0 : 6;
	case 60:
		return game == GType_SIMON1 ? 2 : 4;
	case 66: case 67: case 68: case 69: case 70: case 72:
		return 4;
	case 73:
	case 74:
		return 2;
	case 75:
	case 81:
		return 4;
	case 76: case 77: case 80: case 83:
		return 6;
	case 79:
	case 82:
		return 2;
	default:
		return 0;
	}
}

// Steps over one instruction, opcode and operands, without running it.
void SimonEngine::vcSkipNext() {
	const uint opcode = getGameType() == GType_SIMON1 ? vcFetchWord() : vcFetchByte();
	if (opcode >= (uint)_vgaOpcodeCount)
		error("Invalid VGA opcode '%d' encountered", opcode);
	uint length = vgaOperandLength(opcode);
	if (opcode == 17) {
		// The point list the handler steps over, to its end word.
		const uint endWord = getGameType() == GType_FF ? 9999 : 999;
		// One word comes first, then pairs, and only the first word of a pair is compared. In 7,
		// 10, 20, 999 the 7 is skipped, 10 is tested, 20 is skipped and 999 ends the list. A 999
		// in second place would not end it.
		vcFetchWord();
		while (vcFetchWord() != endWord)
			vcFetchWord();
		length = 0;
	}
	// Ending exactly at the file's end is allowed here; the next fetch would then fail.
	if (_vgaScriptPos + length > _vgaScriptEnd)
		error("VGA script of zone %d, sprite %d skips past its file", _vgaActiveZone, _vgaSpriteId);
	_vgaScriptPos += length;
	if (_traceVga)
		fprintf(_dumpFile, "; skipped\n");
}

// Runs from the current position until opcode 0. Opcodes are words in Simon 1 and bytes in the
// other games, and the handlers fetch their operands from the same position.
void SimonEngine::runVgaScript() {
	for (;;) {
		if (_traceVga && _vgaScriptPos != _vgaEndCode)
			dumpVgaInstruction();
		const uint opcode = getGameType() == GType_SIMON1 ? vcFetchWord() : vcFetchByte();
		if (opcode >= (uint)_vgaOpcodeCount)
			error("Invalid VGA opcode '%d' encountered", opcode);
		if (opcode == 0)
			return;
		// The count is not reset here but by resumeSpriteScript and startVideoMode just before
		// they call, so each resume has its own allowance.
		if (++_vgaInstructionCount > kMaxVgaInstructions)
			error("VGA script of zone %d, sprite %d runs %u instructions without waiting", _vgaActiveZone,
			      _vgaSpriteId, kMaxVgaInstructions);
		(this->*_vgaOpcodeTable[opcode])();
	}
}

// ---- the lists ----

void SimonEngine::queueVgaDelay(uint delay, const byte *script, uint spriteId, uint zone) {
	// In the French Simon 1, a delay for this sprite that would resume at offset 4 of zone 2's
	// script resumes at 0x6A instead. The file's presence is tested first, as the comparison needs
	// its address.
	if (getGameType() == GType_SIMON1 && _language == Common::kLanguageFrench && spriteId == 200 && zone == 2 &&
	    _vgaBufferPointers[2].scriptFile && script == _vgaBufferPointers[2].scriptFile + 4)
		script += 0x66;
	// Bit 1 keeps vgaFrameTick from walking the list while it changes.
	_lockWord |= 1;
	VgaDelay *d = _delayList;
	// The list is packed from the front and a delay of 0 marks its end. The delay queued must
	// therefore be 1 to 65535, or the entry would count as free.
	while (d < _delayList + kDelayCount && d->delay)
		d++;
	if (d == _delayList + kDelayCount)
		error("queueVgaDelay: the delay list of %d entries is full", kDelayCount);
	d->delay = (uint16)delay;
	d->script = script;
	d->spriteId = (uint16)spriteId;
	d->zone = (uint16)zone;
	_lockWord &= ~1;
}

// Closes the gap so that the list stays packed and in order. It may be called for any entry while
// runDueVgaDelays is walking the list.
void SimonEngine::removeVgaDelay(int index) {
	_lockWord |= 1;
	// Keeps the walk in place. If entry 3 is being resumed, _nextDueDelay is 4 and its own removal
	// makes it 3, where the former entry 4 now lies. If the script then removes entry 1, it
	// becomes 2.
	if (_nextDueDelay > index)
		_nextDueDelay--;
	int last = index;
	while (last + 1 < kDelayCount && _delayList[last + 1].delay)
		last++;
	memmove(&_delayList[index], &_delayList[index + 1], (last - index) * sizeof(VgaDelay));
	// The last entry has a copy one place down, or was itself removed; clearing it restores the
	// end mark.
	memset(&_delayList[last], 0, sizeof(VgaDelay));
	_lockWord &= ~1;
}

// Counts every delay down by one and resumes the scripts that reach 0. vgaFrameTick calls it
// several times per tick, so delays count passes, not ticks.
void SimonEngine::runDueVgaDelays() {
	_vgaTickCount++;
	int i = 0;
	// A script that queues a delay of 1 for itself is counted down again in the same
	// pass; one that does it for ever would never let the pass end.
	uint32 resumed = 0;
	while (i < kDelayCount && _delayList[i].delay) {
		VgaDelay &d = _delayList[i];
		if (--d.delay) {
			i++;
			continue;
		}
		// Copied out before the removal, which moves the next entry into the slot that d refers
		// to.
		const byte *script = d.script;
		const uint sprite = d.spriteId, zone = d.zone;
		if (++resumed > kMaxResumesPerPass)
			error("VGA delays of zone %d, sprite %d come due again and again in one pass", zone, sprite);
		// The entry is removed before its script runs, so that the script can queue its next delay
		// or kill its own sprite without meeting the old one.
		_nextDueDelay = i + 1;
		removeVgaDelay(i);
		// In Simon 2 a null script marks the entry that scrollTick queues for itself.
		if (getGameType() == GType_SIMON2 && !script)
			scrollTick();
		else if (script)
			resumeSpriteScript(script, zone, sprite);
		if (_quitRequested)
			return;
		// Not i + 1: the index has followed every removal made by the script just run.
		i = _nextDueDelay;
	}
}

// Sets up everything a script relies on, its sprite, zone, file pointers and limits, then runs it.
// The former state is not restored, so a caller in the middle of a script must save it.
void SimonEngine::resumeSpriteScript(const byte *script, uint zone, uint spriteId) {
	_vgaSpriteId = (uint16)spriteId;
	_vgaSpriteZone = (uint16)zone;
	_vgaActiveZone = (uint16)zone;
	setZonePointers(zone);
	setVgaScriptInZone(script, zone);
	_vgaInstructionCount = 0;
	runVgaScript();
}

// Never returns null. Without a match it gives the free slot after the last sprite or, if the list
// is full, a cleared spare slot outside it, so callers test the id. Simon 1 matches on the id
// alone, the other games on the zone too.
VgaSpriteSlot *SimonEngine::findCurrentSprite() {
	const bool zoned = getGameType() != GType_SIMON1;
	int i = 0;
	for (; i < kSpriteCount && _spriteList[i].id; i++)
		if (_spriteList[i].id == _vgaSpriteId && (!zoned || _spriteList[i].zone == _vgaSpriteZone))
			return &_spriteList[i];
	if (i < kSpriteCount)
		return &_spriteList[i];
	memset(&_spriteEnd, 0, sizeof(_spriteEnd));
	return &_spriteEnd;
}

// An id of 0 ends the packed list, so the slots behind it need no look.
bool SimonEngine::isSpriteRunning(uint id, uint zone) {
	const bool zoned = getGameType() != GType_SIMON1;
	for (int i = 0; i < kSpriteCount && _spriteList[i].id; i++)
		if (_spriteList[i].id == id && (!zoned || _spriteList[i].zone == zone))
			return true;
	return false;
}

void SimonEngine::removeSprite(VgaSpriteSlot *sprite) {
	// findCurrentSprite may hand out the spare slot _spriteEnd, which is not part of the list and
	// needs no removal.
	if (sprite < _spriteList || sprite >= _spriteList + kSpriteCount)
		return;
	int last = (int)(sprite - _spriteList);
	while (last + 1 < kSpriteCount && _spriteList[last + 1].id)
		last++;
	// The later sprites move down one place and keep their order, which is the order they are
	// drawn in.
	memmove(sprite, sprite + 1, (_spriteList + last - sprite) * sizeof(VgaSpriteSlot));
	memset(&_spriteList[last], 0, sizeof(VgaSpriteSlot));
}

// Takes a sprite out of the wait, sprite and delay lists, at most one entry from each. The current
// sprite is switched for the time being because findCurrentSprite searches by it, and is restored
// so that a running script can go on afterwards.
void SimonEngine::killVgaSprite(uint zone, uint id) {
	const uint16 oldId = _vgaSpriteId, oldZone = _vgaSpriteZone;
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	_vgaSpriteZone = (uint16)zone;
	_vgaSpriteId = (uint16)id;
	const bool zoned = getGameType() != GType_SIMON1;

	for (int i = 0; i < kWaitCount && _waitList[i].ident; i++) {
		VgaWait &w = _waitList[i];
		if (w.spriteId == id && (!zoned || w.zone == zone)) {
			int last = i;
			while (last + 1 < kWaitCount && _waitList[last + 1].ident)
				last++;
			memmove(&_waitList[i], &_waitList[i + 1], (last - i) * sizeof(VgaWait));
			memset(&_waitList[last], 0, sizeof(VgaWait));
			break;
		}
	}
	VgaSpriteSlot *sprite = findCurrentSprite();
	if (sprite->id) {
		removeSprite(sprite);
		_spriteListChanges++;
		// The delay is looked for only if the sprite was listed. removeVgaDelay corrects the walk
		// of runDueVgaDelays, so this also works from within a resumed script.
		for (int i = 0; i < kDelayCount && _delayList[i].delay; i++) {
			if (_delayList[i].spriteId == id && (!zoned || _delayList[i].zone == zone)) {
				removeVgaDelay(i);
				break;
			}
		}
	}
	_vgaSpriteId = oldId;
	_vgaSpriteZone = oldZone;
	setVgaScript(pos, start, end);
}

// The sign of _scrollStepsLeft gives the direction and its size the steps to go. With 3 left and
// no direction set, the direction becomes 1, 2 remain and the next call is queued. With 1 left it
// reaches 0 and nothing more is queued. While the direction is already set, no step is used up.
void SimonEngine::scrollTick() {
	if (_scrollStepsLeft == 0)
		return;
	if (_scrollStepsLeft < 0) {
		if (_scrollDirection != -1) {
			_scrollDirection = -1;
			if (++_scrollStepsLeft == 0)
				return;
		}
	} else {
		if (_scrollDirection != 1) {
			_scrollDirection = 1;
			if (--_scrollStepsLeft == 0)
				return;
		}
	}
	queueVgaDelay(6, nullptr, 0, 0);
}

// ---- the tick ----

void SimonEngine::vgaTimerCallback() {
	// Skipped ticks neither run delays nor draw; they only count themselves down and leave
	// _syncFlag at 1.
	if (_vgaSkipTicks) {
		_syncFlag = 1;
		_vgaSkipTicks--;
		return;
	}
	vgaFrameTick();
}

void SimonEngine::vgaFrameTick() {
	// Counts refused ticks too, unlike _vgaWaitTicks below, which moves only when a tick is
	// carried out.
	_vgaFrameCount++;
	// No frame before the game has its buffers.
	if ((_lockWord & (0x80E9 | 0x02)) || !_screenBuf)
		return;
	_vgaWaitTicks++;
	// Bit 0x02 marks a tick in progress and is part of the test above, so a tick arriving
	// meanwhile returns at once. Every way out from here must clear it.
	_lockWord |= 0x02;

	// Bit 0x10 holds the delays back, but the sprites are still drawn.
	if (!(_lockWord & 0x10)) {
		runDueVgaDelays();
		runDueVgaDelays();
		_syncFlag = _syncFlag == 1 ? 0 : 1;
		_thirdPassToggle = _thirdPassToggle == 1 ? 0 : 1;
		// The toggle allows a third pass on every other tick, which makes five passes in two
		// ticks.
		if (_thirdPassToggle == 0)
			runDueVgaDelays();
		// With the mouse hidden, a frame is drawn only on the ticks that leave _syncFlag at 0,
		// while the delays above run on all of them.
		if (_mouseHideCount && _syncFlag) {
			_lockWord &= ~0x02;
			return;
		}
	}

	// Kept because the request may be cleared below, while noteComposedFrame must know what it was
	// for this frame.
	const uint8 regionRequest = _regionCopyRequest;
	if (composedFrameStands(regionRequest)) {
		reuseComposedFrame();
	} else {
		_composed.valid = false;
		// A frame drawn on more than the background (a script drew on the screen buffer
		// since the last frame was shown) is not drawn the same way again.
		_drawReusable = _screenRows.none() && !_frameAsShown;
		drawAllSprites();
		if (_dumpSprites)
			dumpAndDrawSprites();

		// Request 1 stays set and is repeated with each drawn frame; request 2 is carried out once
		// and cleared.
		if (_regionCopyRequest == 1) {
			copyBackToScreen(80, 46, 128, 48);
		} else if (_regionCopyRequest == 2) {
			copyScreenToBack(176, 61, _screenWidth - 176, 73);
			_regionCopyRequest = 0;
		}
		noteComposedFrame(regionRequest);
	}

	if (_screenDirty) {
		handleMouseMoved();
		_tickShowing = true;
		updateScreen();
		_tickShowing = false;
		_screenDirty = 0;
	}
	_lockWord &= ~0x02;
}

// ---- a frame drawn again as it was ----

bool SimonEngine::composedFrameStands(uint8 regionRequest) const {
	// The last composed frame can stand in for a new one only if nothing that went into it has
	// changed. Any doubt gives false, which costs no more than a redraw.
	const ComposedFrame &c = _composed;
	if (!c.valid || c.writes != _bufferWrites || c.vgaLoads != _vgaLoads || !_shownValid || !_screenRows.none() ||
	    _frameAsShown || _dumpSprites || regionRequest == 2 || regionRequest != c.regionRequest)
		return false;
	// Scrolling moves the background in drawAllSprites, so such a frame has to go that way.
	if (getGameType() == GType_SIMON2 && _scrollDirection)
		return false;
	if (c.scrollColumn != _scrollColumn || c.currentTable != _currentTable || c.frontBufferDrawing != _frontBufferDrawing ||
	    c.variables[0] != _variableArray[34] || c.variables[1] != _variableArray[251] || c.variables[2] != _variableArray[252] ||
	    c.shadowOnly != getGameFlag(88) || c.drawOnBack != getGameFlag(171))
		return false;
	if (memcmp(c.windows, _vgaWindowTable, sizeof(c.windows)))
		return false;
	// Catches sprites added behind those noted. A shorter list shows up in the comparison below,
	// since removeSprite clears the freed slot.
	if (c.count < kSpriteCount && _spriteList[c.count].id)
		return false;
	for (int i = 0; i < c.count; i++) {
		const VgaSpriteSlot &s = _spriteList[i];
		if (memcmp(&s, &c.sprites[i], sizeof(s)))
			return false;
		// The same fallback to zone 0 as in drawSpriteSlot, so the images compared are the ones
		// that would be drawn.
		const VgaZoneEntry &z = _vgaBufferPointers[s.zone < kVgaZoneCount ? s.zone : 0];
		if (z.imageFile != c.images[i] || (z.imageFile ? z.imageSize : 0) != c.imageSizes[i])
			return false;
	}
	return true;
}

// Must run after the drawing, so that the counters and slots noted include the changes the drawing
// itself made.
void SimonEngine::noteComposedFrame(uint8 regionRequest) {
	ComposedFrame &c = _composed;
	c.valid = _drawReusable && !_dumpSprites && regionRequest != 2;
	if (!c.valid)
		return;
	c.writes = _bufferWrites;
	c.vgaLoads = _vgaLoads;
	c.count = 0;
	while (c.count < kSpriteCount && _spriteList[c.count].id) {
		const VgaSpriteSlot &s = _spriteList[c.count];
		const VgaZoneEntry &z = _vgaBufferPointers[s.zone < kVgaZoneCount ? s.zone : 0];
		c.sprites[c.count] = s;
		c.images[c.count] = z.imageFile;
		c.imageSizes[c.count] = z.imageFile ? z.imageSize : 0;
		c.count++;
	}
	memcpy(c.windows, _vgaWindowTable, sizeof(c.windows));
	c.scrollColumn = _scrollColumn;
	c.currentTable = _currentTable;
	c.frontBufferDrawing = _frontBufferDrawing;
	c.regionRequest = regionRequest;
	c.variables[0] = _variableArray[34];
	c.variables[1] = _variableArray[251];
	c.variables[2] = _variableArray[252];
	c.shadowOnly = getGameFlag(88);
	c.drawOnBack = getGameFlag(171);
}

// What drawing the sprites again would leave besides their pixels.
void SimonEngine::reuseComposedFrame() {
	if (_paletteState == 2)
		_paletteState = 1;
	// Each sprite drawn overwrites these settings of the one before, so only the last sprite's
	// values would remain.
	if (_composed.count) {
		VgaSpriteSlot &s = _spriteList[_composed.count - 1];
		setZonePointers(s.zone < kVgaZoneCount ? s.zone : 0);
		_vgaWindowNum = s.windowNum;
		_vgaSpriteId = s.id;
	}
	_screenDirty++;
	// As long as this is set, composedFrameStands refuses and a drawn frame is not marked
	// reusable.
	_frameAsShown = true;
}

void SimonEngine::drawAllSprites() {
	// drawSpriteSlot points the interpreter at a record on its own stack; without the restore at
	// the end the position would dangle.
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	if (_paletteState == 2)
		_paletteState = 1;
	if (getGameType() == GType_SIMON2 && _scrollDirection)
		scrollBackground();

	for (int i = 0; i < kSpriteCount && _spriteList[i].id; i++)
		drawSpriteSlot(_spriteList[i]);
	// For a dump the buffer is blanked after the normal drawing, and vgaFrameTick then calls
	// dumpAndDrawSprites.
	if (_dumpSprites) {
		screenRowsWritten(0, _screenHeight);
		memset(_screenBuf, 0, _screenWidth * _screenHeight);
	}
	_screenDirty++;
	setVgaScript(pos, start, end);
}

// Draws a sprite by writing its fields out as the operands of the draw instruction, in the game's
// byte order, and letting vc10_draw read them as if from a script.
void SimonEngine::drawSpriteSlot(VgaSpriteSlot &s) {
	byte record[10];
	// The top bit is cleared in the slot itself. If it is set again, the slot differs from the one
	// noted and the frame is drawn anew.
	s.windowNum &= 0x7FFF;
	setZonePointers(s.zone < kVgaZoneCount ? s.zone : 0);
	_vgaWindowNum = s.windowNum;
	_vgaSpriteId = s.id;
	toGameUint16(record, s.image);
	toGameUint16(record + 2, s.palette);
	toGameUint16(record + 4, (uint16)s.x);
	toGameUint16(record + 6, (uint16)s.y);
	int size = 8;
	// Simon 1 takes the flags as two bytes, high byte first: 0x0102 becomes 01 02. The others take
	// only the low byte. The sizes 10 and 9 agree with vgaOperandLength.
	if (getGameType() == GType_SIMON1) {
		record[8] = (byte)(s.flags >> 8);
		record[9] = (byte)s.flags;
		size = 10;
	} else {
		record[8] = (byte)s.flags;
		size = 9;
	}
	setVgaScript(record, record, record + size);
	vc10_draw();
}

// ---- services of the game script ----

void SimonEngine::o_set_video_mode_ex(uint mode, uint vga_res) {
	if (mode == 4)
		_sound->stopAllSounds();
	if (_lockWord & 0x10)
		error("o_set_video_mode_ex: _lockWord & 0x10");
	startVideoMode(mode, vga_res);
}

// Runs the sequence with the number vga_res, whose zone is the number divided by 100: 16300 lies
// in zone 163. Bit 0x20 is held throughout, so no frame is made until the new picture has been
// copied.
void SimonEngine::startVideoMode(uint mode, uint vga_res) {
	_vgaWindowNum = (uint16)mode;
	_lockWord |= 0x20;
	if (vga_res == 0) {
		if (getGameType() == GType_SIMON1) {
			_waitForFadeIn = 1;
		} else {
			_frontBufferDrawing = 1;
			_restoreWindowSwap = 1;
		}
	}
	const uint zone = vga_res / 100;
	_vgaActiveZone = (uint16)zone;
	loadZoneUntilPresent(zone);
	setZonePointers(zone);
	const byte *sequence = findSequence(vga_res);

	if (getGameType() == GType_SIMON1 && vga_res == 16300) {
		clearScreenBufRows(134);
		_fadeInPause = 1;
	} else {
		// A new picture starts unscrolled; only sequence 16300 in Simon 1 keeps the scroll state.
		_scrollColumn = _scrollColumnMax = _scrollStepsLeft = _scrollDirection = 0;
		_scrollLines = 134;
		if (_variableArray[34] != -1)
			_variableArray[251] = 0;
	}

	// The caller's reading position is put back after the sequence.
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	setVgaScriptInZone(sequence, zone);
	_vgaInstructionCount = 0;
	runVgaScript();
	setVgaScript(pos, start, end);

	if (getGameType() == GType_SIMON1) {
		const int lines = (_currentTable == 2923 || _currentTable == 2926) ? 200 : (mode == 4 ? 134 : 200);
		copyScreenToBack(0, 0, _screenWidth, lines);
		copyScreenToFront(lines);
		_syncFlag = 1;
		_vgaSkipTicks = 0;
	} else if (!_frontBufferDrawing) {
		const int lines = getGameType() == GType_FF ? 480 : (mode == 4 ? 134 : 200);
		// The field holds a byte, so the 480 lines of The Feeble Files are stored as 255; the
		// copies use the full number.
		_videoModeLines = (uint8)(lines > 255 ? 255 : lines);
		copyScreenToBack(0, 0, _screenWidth, lines);
		copyScreenToFront(lines);
		_syncFlag = 1;
	}
	_frontBufferDrawing = 0;
	// Must be cleared before the wait for the fade below, since vgaFrameTick does nothing while it
	// is set.
	_lockWord &= ~0x20;

	if (getGameType() == GType_SIMON1 && _waitForFadeIn) {
		_waitForFadeIn = 0;
		while (_fadeInCount && !_quitRequested)
			delayUntilTick(10);
	}
}

// Waits until _vgaWaitIdent becomes 0, handling keys meanwhile. An ident of 0 only resets the
// state and returns at once.
void SimonEngine::waitForVgaIdent(uint ident) {
	_vgaWaitIdent = (uint16)ident;
	_vgaWaitTicks = 0;
	_skipSpeech = 0;
	_exitCutscene = 0;
	if (ident == 0)
		return;
	// Measured in ticks that vgaFrameTick carried out, so locked ticks do not use up the time.
	const uint timeout = getGameType() == GType_SIMON2 ? 1000 : 500;
	do {
		if (_exitCutscene && getGameType() != GType_SIMON1) {
			// Only a wait for 200 with flag 14 clear can be cut short; otherwise the wait goes on,
			// without handling keys.
			if (ident == 200 && !getGameFlag(14)) {
				abortSpeech();
				return;
			}
		} else if (_skipSpeech) {
			if (getGameFlag(9)) {
				skipSpeech();
				return;
			}
		} else {
			handleKeyCommand();
		}
		delayUntilTick(10);
		if (_quitRequested)
			return;
		if (_vgaWaitTicks >= timeout) {
			warning("wait timed out");
			return;
		}
	} while (_vgaWaitIdent != 0);
}

// Called from within waitForVgaIdent and waits there again itself. This cannot recurse further,
// since only a wait for 200 leads here and this one is for 130. The outer wait returns right
// afterwards.
void SimonEngine::abortSpeech() {
	_sound->stopSpeech();
	if (getGameFlag(28))
		return;
	setGameFlag(14, true);
	_variableArray[100] = 5;
	loadSprite(4, 1, 30, 0, 0, 0);
	waitForVgaIdent(130);
	killSprite(2, 1);
}

void SimonEngine::pointerOn() {
	if (getGameType() == GType_SIMON2 && getGameFlag(79))
		_mouseCursor = 0;
	// Set straight to 0, so one call shows the pointer however high the count was.
	_mouseHideCount = 0;
}

void SimonEngine::pointerOffLocked() {
	// Bit 0x8000 makes vgaFrameTick return early, so no tick comes between; the reset and beard
	// functions use it in the same way.
	_lockWord |= 0x8000;
	vc34_mouseOff();
	_lockWord &= ~0x8000;
}

void SimonEngine::resetVgaLocked() {
	_lockWord |= 0x8000;
	vc27_reset();
	_lockWord &= ~0x8000;
}

void SimonEngine::loadBeard() {
	if (_beardLoaded)
		return;
	_beardLoaded = 1;
	_lockWord |= 0x8000;
	read_vga_from_datfile_1(328);
	_lockWord &= ~0x8000;
}

void SimonEngine::unloadBeard() {
	if (!_beardLoaded)
		return;
	// Unloading means reading file 23 where loadBeard read 328. The flag keeps either from being
	// read twice in a row.
	_beardLoaded = 0;
	_lockWord |= 0x8000;
	read_vga_from_datfile_1(23);
	_lockWord &= ~0x8000;
}

// Scales a length by the distance of line from _scaleBaseY. With a factor of 0.125 and a value of
// 20, four lines below the base gives 20 * 1.5 = 30 and four lines above gives 20 * 0.5 = 10.
int SimonEngine::scaleByLine(int line, int value) const {
	const float factor = _scaleFactor;
	if (_scaleBaseY < line)
		return (int)((float)value * ((float)(line - _scaleBaseY) * factor + 1.0f));
	if (value == 0)
		return 0;
	// At or above the base the result is rounded and kept at least 2 in size with its sign. A
	// value of 3 seven lines above gives 0.375, which becomes 2, and -3 becomes -2. Only 0 stays
	// 0.
	const float product = (float)value * (1.0f - (float)(_scaleBaseY - line) * factor);
	if (value < 0) {
		const int r = (int)(product - 0.5f);
		return r > -2 ? -2 : r;
	}
	const int r = (int)(product + 0.5f);
	return r < 2 ? 2 : r;
}

} // End of namespace Simon
