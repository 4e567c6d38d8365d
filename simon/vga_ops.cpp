// Simon engine: the VGA opcode handlers of the three games.
#include "simon/simon.h"

#include "common/debug.h"
#include "simon/sound.h"

#include <cstring>

namespace Simon {

namespace {

const int kMaxVgaCallDepth = 64;

const SimonEngine::VgaOpcodeProc kVgaOpcodes[85] = {
	nullptr,
#define SIMON_VGA_OPCODE(n, name, s1, s2, ff) &SimonEngine::vc##n##_##name,
#include "simon/vga_opcodes.h"
#undef SIMON_VGA_OPCODE
};

static_assert(sizeof(kVgaOpcodes) / sizeof(kVgaOpcodes[0]) == 85, "one row per VGA opcode");

} // End of anonymous namespace

void SimonEngine::initVgaOpcodeTable() {
	_vgaOpcodeTable = kVgaOpcodes;
}

// ---- flow ----

void SimonEngine::vc1_fadeOut() {
	vcFetchWord();
	vcFetchWord();
	vcFetchWord();
}

void SimonEngine::vc2_call() {
	const uint id = (uint16)vcFetchVarOrWord();
	// Sequences that call each other for ever would run the stack out.
	if (_vgaCallDepth >= kMaxVgaCallDepth)
		error("CALL: sequence %d nests past %d calls", id, kMaxVgaCallDepth);
	const byte *scripts = _zoneScripts, *images = _zoneImages;
	const uint32 scriptsSize = _zoneScriptsSize, imagesSize = _zoneImagesSize;
	findZoneProtected(id / 100);
	const byte *sequence = findSequence(id);
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	setVgaScript(sequence, _zoneScripts, _zoneScripts + _zoneScriptsSize);
	_vgaCallDepth++;
	runVgaScript();
	_vgaCallDepth--;
	setVgaScript(pos, start, end);
	_zoneScripts = scripts;
	_zoneScriptsSize = scriptsSize;
	_zoneImages = images;
	_zoneImagesSize = imagesSize;
}

void SimonEngine::vc3_newSprite() {
	const uint windowNum = vcFetchWord();
	uint zone, id;
	if (getGameType() == GType_SIMON1) {
		id = vcFetchWord();
		zone = id / 100;
	} else {
		zone = vcFetchWord();
		id = vcFetchWord();
	}
	const int16 x = (int16)vcFetchWord();
	const int16 y = (int16)vcFetchWord();
	const uint palette = vcFetchWord();
	if (isSpriteRunning(id, zone))
		return;

	VgaSpriteSlot *sprite = _spriteList;
	while (sprite < _spriteList + kSpriteCount && sprite->id)
		sprite++;
	if (sprite == _spriteList + kSpriteCount)
		error("NEW_SPRITE: the sprite list of %d entries is full", kSpriteCount);
	sprite->palette = (uint16)palette;
	sprite->windowNum = (uint16)windowNum;
	sprite->priority = 0;
	sprite->flags = 0;
	sprite->image = 0;
	sprite->x = x;
	sprite->y = y;
	sprite->id = (uint16)id;
	sprite->zone = (uint16)zone;

	const byte *scripts = _zoneScripts;
	const uint32 scriptsSize = _zoneScriptsSize;
	findZoneProtected(zone);
	const byte *script = findSpriteScript(id);
	if (!script)
		error("NEW_SPRITE: sprite %d is not in zone %d's script file", id, zone);
	if (_dumpVgaScripts)
		printSpriteScript(script, zone, id);
	queueVgaDelay(_vgaDelayBase, script, id, zone);
	_zoneScripts = scripts;
	_zoneScriptsSize = scriptsSize;
}

void SimonEngine::vc4_fadeIn() {
	vcFetchWord();
	vcFetchWord();
	vcFetchWord();
}

void SimonEngine::vc12_delay() {
	uint n;
	if (getGameType() == GType_SIMON1)
		n = (uint16)vcFetchVarOrWord();
	else
		n = vcFetchByte() * _vgaDelayFactor;
	const uint delay = (getGameType() == GType_SIMON1 && findCurrentSprite()->id == 128) ? 0 : n + _vgaDelayBase;
	queueVgaDelay(delay, _vgaScriptPos, _vgaSpriteId, _vgaSpriteZone);
	setVgaScript(_vgaEndCode, _vgaEndCode, _vgaEndCode + sizeof(_vgaEndCode));
}

void SimonEngine::vc15_identWakeup() {
	const uint ident = vcFetchWord();
	int i = 0;
	while (i < kWaitCount && _waitList[i].ident) {
		VgaWait &w = _waitList[i];
		if (w.ident != ident) {
			i++;
			continue;
		}
		queueVgaDelay(_vgaDelayBase, w.script, w.spriteId, w.zone);
		int last = i;
		while (last + 1 < kWaitCount && _waitList[last + 1].ident)
			last++;
		memmove(&_waitList[i], &_waitList[i + 1], (last - i) * sizeof(VgaWait));
		memset(&_waitList[last], 0, sizeof(VgaWait));
	}
	if (_vgaWaitIdent == ident)
		_vgaWaitIdent = 0;
}

void SimonEngine::vc16_identSleep() {
	const uint ident = vcFetchWord();
	VgaWait *w = _waitList;
	while (w < _waitList + kWaitCount && w->ident)
		w++;
	if (w == _waitList + kWaitCount)
		error("IDENT_SLEEP: the wait list of %d entries is full", kWaitCount);
	w->ident = (uint16)ident;
	w->script = _vgaScriptPos;
	w->spriteId = _vgaSpriteId;
	w->zone = _vgaSpriteZone;
	setVgaScript(_vgaEndCode, _vgaEndCode, _vgaEndCode + sizeof(_vgaEndCode));
}

void SimonEngine::vc18_jumpRel() {
	const int16 offset = (int16)vcFetchWord();
	const byte *target = _vgaScriptPos + offset;
	if (target < _vgaScriptStart || target >= _vgaScriptEnd)
		error("JUMP_REL: zone %d, sprite %d jumps %d bytes outside its script file", _vgaActiveZone, _vgaSpriteId, offset);
	_vgaScriptPos = target;
}

void SimonEngine::vc19_chain_to_script() {
	error("vc19_chain_to_script: not implemented");
}

void SimonEngine::vc20_setCodeWord() {
	const uint count = vcFetchWord();
	if (_vgaScriptPos + 2 > _vgaScriptEnd)
		error("SET_CODE_WORD: zone %d, sprite %d writes past its script file", _vgaActiveZone, _vgaSpriteId);
	byte *p = const_cast<byte *>(_vgaScriptPos);
	p[0] = (byte)count;
	p[1] = (byte)(count >> 8);
	_vgaScriptPos += 2;
}

void SimonEngine::vc21_jumpIfCodeWord() {
	const int16 offset = (int16)vcFetchWord();
	const byte *counter = _vgaScriptPos + offset + (getGameType() == GType_SIMON1 ? 4 : 3);
	if (counter < _vgaScriptStart || counter + 2 > _vgaScriptEnd)
		error("JUMP_IF_CODE_WORD: zone %d, sprite %d's counter lies outside its script file", _vgaActiveZone, _vgaSpriteId);
	uint value = counter[0] | (counter[1] << 8);
	if (value == 0)
		return;
	value--;
	byte *c = const_cast<byte *>(counter);
	c[0] = (byte)value;
	c[1] = (byte)(value >> 8);
	_vgaScriptPos = counter + 2;
}

void SimonEngine::vc25_haltSprite() {
	removeSprite(findCurrentSprite());
	_spriteListChanges++;
	setVgaScript(_vgaEndCode, _vgaEndCode, _vgaEndCode + sizeof(_vgaEndCode));
}

void SimonEngine::vgaReset() {
	_lockWord |= 8;
	VgaSpriteSlot keep = {};
	bool kept = false;
	for (int i = 0; i < kSpriteCount && _spriteList[i].id; i++) {
		if (getGameType() == GType_SIMON1 && _spriteList[i].id == 128) {
			keep = _spriteList[i];
			kept = true;
		}
	}
	memset(_spriteList, 0, sizeof(_spriteList));
	if (kept)
		_spriteList[0] = keep;
	memset(_waitList, 0, sizeof(_waitList));
	int i = 0;
	while (i < kDelayCount && _delayList[i].delay) {
		if (getGameType() == GType_SIMON1 && _delayList[i].spriteId == 128)
			i++;
		else
			removeVgaDelay(i);
	}
	_variableArray[254] = 0;
	_lockWord &= ~8;
}

void SimonEngine::vc27_reset() {
	vgaReset();
}

void SimonEngine::vc28_dummy28() {
	for (int i = 0; i < 4; i++)
		vcFetchWord();
}

void SimonEngine::vc30_setBaseDelay() {
	_vgaDelayFactor = (uint16)vcFetchWord();
}

void SimonEngine::vc42_delayIfNotEq() {
	const byte *instruction = _vgaScriptPos - (getGameType() == GType_SIMON1 ? 2 : 1);
	const uint var = vcFetchWord();
	const uint value = vcFetchWord();
	if (vcReadVar(var) != value) {
		queueVgaDelay(_vgaDelayFactor + 1, instruction, _vgaSpriteId, _vgaSpriteZone);
		setVgaScript(_vgaEndCode, _vgaEndCode, _vgaEndCode + sizeof(_vgaEndCode));
	}
}

void SimonEngine::vc56_sleepEx() {
	const uint n = (uint16)vcFetchVarOrWord();
	queueVgaDelay(_vgaDelayBase + n * _vgaDelayFactor, _vgaScriptPos, _vgaSpriteId, _vgaSpriteZone);
	setVgaScript(_vgaEndCode, _vgaEndCode, _vgaEndCode + sizeof(_vgaEndCode));
}

void SimonEngine::vc57_dummy57() {
}

// ---- conditions ----

void SimonEngine::vc5_skipIfNeq() {
	const uint var = vcFetchWord();
	const uint value = vcFetchWord();
	if (vcReadVar(var) != value)
		vcSkipNext();
}

void SimonEngine::vc6_skipIfNotSibling() {
	if (!itemIsSiblingOf(vcFetchWord()))
		vcSkipNext();
}

void SimonEngine::vc7_skipIfSibling() {
	if (itemIsSiblingOf(vcFetchWord()))
		vcSkipNext();
}

void SimonEngine::vc8_skipIfParentIs() {
	const uint a = vcFetchWord();
	const uint b = vcFetchWord();
	if (!itemIsParentOf(a, b))
		vcSkipNext();
}

void SimonEngine::vc9_skipIfStateIs() {
	const uint a = vcFetchWord();
	const int16 b = (int16)vcFetchWord();
	if (!vc_maybe_skip_proc_1(a, b))
		vcSkipNext();
}

void SimonEngine::vc38_skipIfVarZero() {
	if (vcReadVar(vcFetchWord()) == 0)
		vcSkipNext();
}

void SimonEngine::vc43_skipIfBitClear() {
	if (!getGameFlag(vcFetchWord()))
		vcSkipNext();
}

void SimonEngine::vc44_skipIfBitSet() {
	if (getGameFlag(vcFetchWord()))
		vcSkipNext();
}

void SimonEngine::vc59_speechOrKillMulti() {
	if (getGameType() == GType_SIMON1) {
		if (!_sound->isSpeechPlaying())
			vcSkipNext();
		return;
	}
	const uint zone = vcFetchWord();
	const uint first = vcFetchWord();
	const uint last = vcFetchWord();
	// A range the wrong way round kills nothing.
	for (uint id = first; id <= last; id++)
		killVgaSprite(zone, id);
}

void SimonEngine::vc64_skipIfSpeechEnded() {
	if (!_sound->isSpeechPlaying() || (_subtitles && _language != Common::kLanguageHebrew))
		vcSkipNext();
}

void SimonEngine::vc66_skipIfNz() {
	const uint a = vcFetchWord();
	const uint b = vcFetchWord();
	if (vcReadVar(a) != vcReadVar(b))
		vcSkipNext();
}

void SimonEngine::vc67_skipIfGe() {
	const uint a = vcFetchWord();
	const uint b = vcFetchWord();
	if (vcReadVar(a) >= vcReadVar(b))
		vcSkipNext();
}

void SimonEngine::vc68_skipIfLe() {
	const uint a = vcFetchWord();
	const uint b = vcFetchWord();
	if (vcReadVar(a) <= vcReadVar(b))
		vcSkipNext();
}

void SimonEngine::vc71_checkMusicQueue() {
	if (_midi.getCurrentSong() == 255 || _midi.getQueuedSong() == 255)
		vcSkipNext();
}

// ---- sprites ----

void SimonEngine::vc13_offsetX() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->x += (int16)vcFetchWord();
	_spriteListChanges++;
}

void SimonEngine::vc14_offsetY() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->y += (int16)vcFetchWord();
	_spriteListChanges++;
}

void SimonEngine::setSpritePriority(uint priority) {
	VgaSpriteSlot *s = findCurrentSprite();
	if (!s->id || s < _spriteList || s >= _spriteList + kSpriteCount)
		return;
	VgaSpriteSlot moved = *s;
	moved.priority = (uint16)priority;
	moved.windowNum |= 0x8000;
	int i = (int)(s - _spriteList);
	if (i > 0 && _spriteList[i - 1].priority > priority) {
		while (i > 0 && _spriteList[i - 1].priority > priority) {
			_spriteList[i] = _spriteList[i - 1];
			i--;
		}
		_spriteList[i] = moved;
	} else if (i + 1 < kSpriteCount && _spriteList[i + 1].id && _spriteList[i + 1].priority <= priority) {
		while (i + 1 < kSpriteCount && _spriteList[i + 1].id && _spriteList[i + 1].priority <= priority) {
			_spriteList[i] = _spriteList[i + 1];
			i++;
		}
		_spriteList[i] = moved;
	} else {
		s->priority = (uint16)priority;
	}
	_spriteListChanges++;
}

void SimonEngine::vc23_setPriority() {
	setSpritePriority(vcFetchWord());
}

void SimonEngine::vc24_setSpriteXY() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->image = (uint16)vcFetchVarOrWord();
	s->x += (int16)vcFetchWord();
	s->y += (int16)vcFetchWord();
	s->flags = (uint16)(getGameType() == GType_SIMON1 ? vcFetchWord() : vcFetchByte());
	_spriteListChanges++;
}

void SimonEngine::vc35_vc35() {
	vcFetchWord();
	vcFetchWord();
	_spriteListChanges++;
}

void SimonEngine::vc37_offsetYByVar() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->y += (int16)vcReadVar(vcFetchWord());
	_spriteListChanges++;
}

void SimonEngine::vc45_setSpriteX() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->x = (int16)vcReadVar(vcFetchWord());
	_spriteListChanges++;
}

void SimonEngine::vc46_setSpriteY() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->y = (int16)vcReadVar(vcFetchWord());
	_spriteListChanges++;
}

void SimonEngine::vc58_setOtherPriority() {
	const uint16 oldId = _vgaSpriteId, oldZone = _vgaSpriteZone;
	const uint zone = vcFetchWord();
	const uint id = vcFetchWord();
	const uint priority = vcFetchWord();
	const byte *pos = _vgaScriptPos, *start = _vgaScriptStart, *end = _vgaScriptEnd;
	_vgaSpriteZone = (uint16)zone;
	_vgaSpriteId = (uint16)id;
	byte block[2];
	toGameUint16(block, priority);
	setVgaScript(block, block, block + 2);
	vc23_setPriority();
	_vgaSpriteId = oldId;
	_vgaSpriteZone = oldZone;
	setVgaScript(pos, start, end);
}

void SimonEngine::vc60_killSprite() {
	uint zone, id;
	if (getGameType() == GType_SIMON1) {
		zone = _vgaSpriteZone;
		id = vcFetchWord();
	} else {
		zone = vcFetchWord();
		id = vcFetchWord();
	}
	killVgaSprite(zone, id);
}

void SimonEngine::vc61_initSprite() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->image = (uint16)vcFetchVarOrWord();
	s->x += (int16)vcFetchWord();
	s->y += (int16)vcFetchWord();
	s->flags = 0x24;
	_spriteListChanges++;
}

void SimonEngine::vc76_setScaleXOffset() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->image = (uint16)vcFetchWord();
	const int16 dx = (int16)vcFetchWord();
	const uint var = vcFetchWord();
	s->x = (int16)(s->x + scaleByLine(s->x, dx));
	vcStoreVar(var, s->x);
	s->flags = 0x40;
}

void SimonEngine::vc77_setScaleYOffset() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->image = (uint16)vcFetchWord();
	const int16 dy = (int16)vcFetchWord();
	const uint var = vcFetchWord();
	s->y = (int16)(s->y + scaleByLine(s->y, dy));
	vcStoreVar(var, s->y);
	s->flags = 0x40;
}

void SimonEngine::vc80_setOverlayImage() {
	VgaSpriteSlot *s = findCurrentSprite();
	s->image = (uint16)vcFetchVarOrWord();
	s->x += (int16)vcFetchWord();
	s->y += (int16)vcFetchWord();
	s->flags = 0x10;
	_spriteListChanges++;
}

// ---- variables, flags and marks ----

void SimonEngine::vc32_copyVar() {
	const uint a = vcFetchWord();
	const uint b = vcFetchWord();
	vcStoreVar(b, (int16)vcReadVar(a));
}

void SimonEngine::vc39_setVar() {
	const uint var = vcFetchWord();
	vcStoreVar(var, (int16)vcFetchWord());
}

void SimonEngine::vc40_addVar() {
	const uint var = vcFetchWord();
	const int16 value = (int16)(vcReadVar(var) + vcFetchWord());
	if (getGameType() == GType_SIMON2 && var == 15 && !getGameFlag(80)) {
		bool trigger = true;
		if (_scrollStepsLeft < 0)
			_scrollStepsLeft = 0;
		else if (_scrollStepsLeft > 0 || _scrollDirection != 0)
			trigger = false;
		if (trigger && (int16)(value - _scrollColumn) > 29) {
			const int16 room = (int16)(_scrollColumnMax - _scrollColumn);
			_scrollStepsLeft = room <= 19 ? room : 20;
			queueVgaDelay(6, nullptr, 0, 0);
		}
	}
	vcStoreVar(var, value);
}

void SimonEngine::vc41_subVar() {
	const uint var = vcFetchWord();
	const int16 value = (int16)(vcReadVar(var) - vcFetchWord());
	if (getGameType() == GType_SIMON2 && var == 15 && !getGameFlag(80)) {
		bool trigger = true;
		if (_scrollStepsLeft > 0)
			_scrollStepsLeft = 0;
		else if (_scrollStepsLeft < 0 || _scrollDirection != 0)
			trigger = false;
		if (trigger && (uint16)(value - _scrollColumn) <= 10) {
			_scrollStepsLeft = _scrollColumn <= 19 ? -_scrollColumn : -20;
			queueVgaDelay(6, nullptr, 0, 0);
		}
	}
	vcStoreVar(var, value);
}

void SimonEngine::vc47_addVarF() {
	const uint a = vcFetchWord();
	const uint b = vcFetchWord();
	vcStoreVar(a, (int16)(vcReadVar(a) + vcReadVar(b)));
}

void SimonEngine::vc49_setBit() {
	setGameFlag(vcFetchWord(), true);
}

void SimonEngine::vc50_clearBit() {
	setGameFlag(vcFetchWord(), false);
}

void SimonEngine::vc73_setMark() {
	vcFetchByte();
	const uint n = vcFetchByte();
	if (n >= 16)
		error("SET_MARK: mark %d past the 16 marks", n);
	_marks |= (uint16)(1 << n);
}

void SimonEngine::vc74_clearMark() {
	vcFetchByte();
	const uint n = vcFetchByte();
	if (n >= 16)
		error("CLEAR_MARK: mark %d past the 16 marks", n);
	_marks &= (uint16) ~(1 << n);
}

void SimonEngine::vc81_setRandom() {
	const uint var = vcFetchWord();
	const uint max = vcFetchWord();
	// A maximum of 0 leaves no number to draw: 0.
	writeVariable(var, (uint16)(max ? _rnd.getRandomNumber(max - 1) : 0));
}

// ---- palette, screen, pointer and windows ----

void SimonEngine::vc22_setSpritePalette() {
	const uint slot = vcFetchWord();
	loadSpritePalette(slot, vcFetchWord());
}

void SimonEngine::vc26_setWindow() {
	const uint index = vcFetchWord();
	VgaWindow w;
	w.x = (uint16)vcFetchWord();
	w.y = (uint16)vcFetchWord();
	w.width = (uint16)vcFetchWord();
	w.height = (uint16)vcFetchWord();
	if (index >= kWindowTableCount) {
		warning("SET_WINDOW: window %d past the %d windows", index, kWindowTableCount);
		return;
	}
	_vgaWindowTable[index] = w;
}

void SimonEngine::vc31_setPaletteMode() {
	_vgaWindowNum = (uint16)vcFetchWord();
}

void SimonEngine::vc33_mouseOn() {
	if (_mouseHideCount) {
		_mouseHideCount = 1;
		mouseOn();
	}
}

void SimonEngine::vc34_mouseOff() {
	mouseOff();
	_mouseHideCount = 200;
	_leftButtonDown = 0;
}

void SimonEngine::vc36_saveLoadThing() {
	const uint vga_res = vcFetchWord();
	const uint mode = vcFetchWord();
	_screenDirty = 0;
	if (getGameType() == GType_SIMON1 && mode == 16) {
		_regionCopyRequest = 2;
		return;
	}
	startVideoMode(mode, vga_res);
}

void SimonEngine::vc62_fastFadeOut() {
	fastFadeOut();
}

void SimonEngine::vc63_fastFadeIn() {
	startFastFadeIn();
}

void SimonEngine::vc65_slowFadeIn() {
	startSlowFadeIn();
}

void SimonEngine::vc75_setScale() {
	_scaleBaseY = (int16)vcFetchWord();
	_scaleFactor = (float)vcFetchWord() / 1000000.0f;
}

// ---- hit areas and the path ----

void SimonEngine::vc11_clearPathTable() {
	memset(_pathTable, 0, sizeof(_pathTable));
	memset(_pathTableEnd, 0, sizeof(_pathTableEnd));
}

void SimonEngine::vc17_setPathItem() {
	const uint index = vcFetchWord();
	const uint endWord = getGameType() == GType_FF ? 9999 : 999;
	const byte *first = _vgaScriptPos;
	while (vcFetchWord() != endWord)
		vcFetchWord();
	if (index < 1 || index > kPathTableCount) {
		warning("SET_PATHFIND_ITEM: path %d past the %d paths", index, kPathTableCount);
		return;
	}
	_pathTable[index - 1] = first;
	_pathTableEnd[index - 1] = _vgaScriptEnd;
}

namespace {

// A word of a path entry, or false past the file it lies in.
bool pathWord(const SimonEngine *vm, const byte *entry, const byte *end, uint index, int &value) {
	const byte *p = entry + index * 2;
	if (!entry || p + 2 > end)
		return false;
	value = (int)vm->readGameUint16(p);
	return true;
}

} // End of anonymous namespace

void SimonEngine::vc48_pathStep() {
	const uint path = (uint16)_variableArray[12];
	if (path < 1 || path > kPathTableCount || !_pathTable[path - 1])
		error("VC_48: path %d is not set", path);
	const byte *entry = _pathTable[path - 1], *end = _pathTableEnd[path - 1];
	auto word = [&](uint index) {
		int v;
		if (!pathWord(this, entry, end, index, v))
			error("VC_48: path %d runs past its script file", path);
		return v;
	};
	VgaSpriteSlot *s = findCurrentSprite();
	if (getGameType() == GType_FF) {
		uint pair = 0;
		int count = 0;
		while (word((pair + 1) * 2) != 9999 && s->x > word((pair + 1) * 2)) {
			pair++;
			count++;
		}
		int y = (int16)word(pair * 2 + 1);
		if (word((pair + 1) * 2) != 9999) {
			const int y2 = (int16)word((pair + 1) * 2 + 1);
			y = (int16)(y + (y2 - y) * (s->x % 8) / 8);
		}
		s->y = (int16)y;
		_variableArray[11] = (int16)word(pair * 2);
		_variableArray[13] = (int16)count;
		return;
	}
	const int step = _variableArray[14];
	const int n = step < 0 ? -step : step;
	int pair = _variableArray[13];
	for (int i = 0; i < n; i++) {
		const int next = step > 0 ? pair + 1 : pair - 1;
		if (pair < 0 || next < 0)
			error("VC_48: path %d steps before its first point", path);
		const int d = (int16)word(next * 2 + 1) - (int16)word(pair * 2 + 1);
		const uint var = 20 + i * 2;
		if (var + 1 > 255)
			error("VC_48: %d steps write past the variables", n);
		_variableArray[var] = (int16)(d / 2);
		_variableArray[var + 1] = (int16)(d - d / 2);
		pair = next;
	}
}

void SimonEngine::vc51_enableHitArea() {
	enableHitArea(vcFetchWord());
}

void SimonEngine::vc55_offsetHitArea() {
	const uint id = vcFetchWord();
	const int16 dx = (int16)vcFetchWord();
	const int16 dy = (int16)vcFetchWord();
	for (HitArea &h : _hitAreas) {
		if (h.id == id && h.flags) {
			h.x = (uint16)(h.x + dx);
			h.y = (uint16)(h.y + dy);
			break;
		}
	}
	_hitAreaRecheck++;
}

void SimonEngine::vc78_computeXY() {
	const uint path = (uint16)_variableArray[12];
	if (path < 1 || path > kPathTableCount || !_pathTable[path - 1])
		error("COMPUTEXY: path %d is not set", path);
	int x, y;
	const uint pair = (uint16)_variableArray[13];
	if (!pathWord(this, _pathTable[path - 1], _pathTableEnd[path - 1], pair * 2, x) ||
	    !pathWord(this, _pathTable[path - 1], _pathTableEnd[path - 1], pair * 2 + 1, y))
		error("COMPUTEXY: point %d of path %d runs past its script file", pair, path);
	VgaSpriteSlot *s = findCurrentSprite();
	_variableArray[15] = s->x = (int16)x;
	_variableArray[16] = s->y = (int16)y;
	setGameFlag(85, false);
}

void SimonEngine::vc79_computePosNum() {
	const int16 y = (int16)vcFetchWord();
	const uint path = (uint16)_variableArray[12];
	if (path < 1 || path > kPathTableCount || !_pathTable[path - 1])
		error("COMPUTEPOSNUM: path %d is not set", path);
	int count = 0, py;
	while (pathWord(this, _pathTable[path - 1], _pathTableEnd[path - 1], count * 2 + 1, py) && y > (int16)py)
		count++;
	_variableArray[13] = (int16)count;
}

void SimonEngine::vc82_getPathValue() {
	const uint var = vcFetchWord();
	byte value;
	if (getGameFlag(82))
		value = _pathQueueB[_pathQueueBRead++];
	else
		value = _pathQueueA[_pathQueueARead++];
	writeVariable(var, value);
}

// ---- sound and music ----

void SimonEngine::vc29_stopAllSounds() {
	_sound->stopAllSounds();
}

void SimonEngine::vc52_playSound() {
	int n = (int16)vcFetchWord();
	const bool ambient = n < 0;
	if (ambient)
		n = -n;
	if (getGameType() == GType_FF) {
		const uint pan = vcFetchWord();
		const uint volume = vcFetchWord();
		_sound->playSoundData(_zoneSounds, _zoneSoundsSize, n, pan, volume, ambient);
	} else if (getGameType() == GType_SIMON2) {
		if (ambient)
			_sound->playAmbientSound(n);
		else
			_sound->playEffect(n);
	} else if (getFeatures() & kFeatureTalkie) {
		_sound->playEffect(n);
	} else if (getGameId() == 0) {
		playSting(n);
	}
}

void SimonEngine::vc53_no_op() {
	const uint snd = vcFetchWord();
	const uint xoffs = vcFetchWord();
	const uint vol = vcFetchWord();
	debug(0, "STUB: vc53_no_op: snd %d xoffs %d vol %d", snd, xoffs, vol);
}

void SimonEngine::vc54_dummy54() {
	vcFetchWord();
	vcFetchWord();
	vcFetchWord();
}

void SimonEngine::vc69_playTrack() {
	const uint track = vcFetchWord();
	const uint loop = vcFetchWord();
	_midi.setLoopSong(loop != 0);
	_midi.startSong(track);
}

void SimonEngine::vc70_queueMusic() {
	const uint track = vcFetchWord();
	const uint loop = vcFetchWord();
	if (track == 999 || track == 0xFFFF)
		_midi.setLoopSong(loop != 0);
	else
		_midi.queueSong(track, loop != 0);
}

void SimonEngine::vc72_playTrack2() {
	const uint track = vcFetchWord();
	const uint loop = vcFetchWord();
	if (track == 0xFFFF || track == 999) {
		_midi.stopMusic();
		return;
	}
	_midi.setLoopSong(loop != 0);
	_midi.startSong(track);
}

void SimonEngine::vc83_playSoundLoop() {
	const uint snd = vcFetchWord();
	const uint vol = vcFetchWord();
	const uint pan = vcFetchWord();
	debug(0, "STUB: vc83_playSoundLoop: snd %d vol %d pan %d", snd, vol, pan);
}

void SimonEngine::vc84_stopSoundLoop() {
	debug(0, "STUB: vc84_stopSoundLoop");
}

} // End of namespace Simon
