// The checks a loaded state passes before the game runs on it: every number the running game
// takes as an object, actor, script, slot, verb, charset, box, array or resource must name one
// that the game has, and every offset into code or room data must lie inside its block.
#include "common/endian.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v6.h"
#include "scumm/scumm_v7.h"
#include "scumm/sprite_he.h"
#include "scumm/verbs.h"
#include "scumm/wiz_he.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

namespace Scumm {

namespace {

// The reason a check gives, kept until the next one.
char s_reason[160];

const char *reason(const char *fmt, ...) PELLMAR_PRINTF(1, 2);
const char *reason(const char *fmt, ...) {
	va_list va;
	va_start(va, fmt);
	vsnprintf(s_reason, sizeof(s_reason), fmt, va);
	va_end(va);
	return s_reason;
}

// A loaded bool holds whatever byte the file had; any non-zero byte means true.
void normalise(bool &b) {
	byte raw;
	memcpy(&raw, &b, 1);
	b = raw != 0;
}

// The room transitions the fades know: entering (and the pending effect), and leaving.
bool knownEntryEffect(int e) {
	return (e >= 0 && e <= 6) || (e >= 128 && e <= 135);
}
bool knownExitEffect(int e) {
	return (e >= 0 && e <= 6) || e == 128 || e == 129 || e == 134 || e == 135;
}

// The game's data has resource idx of the type: it is in memory, or the index places it.
bool inGame(const ScummEngine &vm, int type, int idx) {
	const ResourceManager &res = vm.res;
	if (idx < 0 || idx >= res.num[type] || !res.address[type])
		return false;
	if (res.address[type][idx])
		return true;
	return res.mode[type] != kDynamicResTypeMode && res.roomno[type] && res.roomoffs[type] &&
	       res.roomno[type][idx] != 0 && res.roomoffs[type][idx] != 0xFFFFFFFF;
}

// A charset number the text code can select. The built-in fonts of versions 1 and 2 and the
// fonts of versions 7 and 8 take any number.
bool charsetInRange(const ScummEngine &vm, int id) {
	if (vm._version <= 2 || vm._version >= 7)
		return true;
	if (vm._gameFeatures & GF_SMALL_BLOCK_HEADER)
		return id >= 0 && id <= (vm._version == 3 ? 2 : 4);
	return id >= 0 && id < vm._numCharsets;
}

// The numbers the room's exit and entry code run under.
const int kExitCodeNumber = 10001, kEntryCodeNumber = 10002;

// 0 or one of the game's objects.
bool objectNumber(const ScummEngine &vm, int n) {
	return n == 0 || (n > 0 && n < vm._numGlobalObjects);
}

// A script number the engine may start from a variable or an actor: 0 (none), a global script
// of the game, or a local script of the current room (known once its blocks are read).
bool startableScript(const ScummEngine &vm, int n, bool roomKnown) {
	if (n == 0)
		return true;
	if (n < 0)
		return false;
	if (n < vm._numGlobalScripts)
		return inGame(vm, rtScript, n);
	if (!roomKnown)
		return true;
	const int local = n - vm._numGlobalScripts;
	return local < (int)ARRAYSIZE(vm._localScriptOffsets) && vm._localScriptOffsets[local] != 0;
}

// The engine variables that hold script numbers the engine starts by itself.
struct ScriptVar {
	byte ScummEngine::*var;
	const char *name;
};
const ScriptVar kScriptVars[] = {
    {&ScummEngine::VAR_SCROLL_SCRIPT, "scroll"},         {&ScummEngine::VAR_ENTRY_SCRIPT, "entry"},
    {&ScummEngine::VAR_ENTRY_SCRIPT2, "second entry"},   {&ScummEngine::VAR_EXIT_SCRIPT, "exit"},
    {&ScummEngine::VAR_EXIT_SCRIPT2, "second exit"},     {&ScummEngine::VAR_VERB_SCRIPT, "verb"},
    {&ScummEngine::VAR_SENTENCE_SCRIPT, "sentence"},     {&ScummEngine::VAR_INVENTORY_SCRIPT, "inventory"},
    {&ScummEngine::VAR_CUTSCENE_START_SCRIPT, "cut-scene start"},
    {&ScummEngine::VAR_CUTSCENE_END_SCRIPT, "cut-scene end"},
    {&ScummEngine::VAR_SAVELOAD_SCRIPT, "save-load"},    {&ScummEngine::VAR_SAVELOAD_SCRIPT2, "second save-load"},
};

int32 varValue(const ScummEngine &vm, byte var) {
	return var < vm._numVariables ? vm._globalVars[var] : 0;
}

} // End of anonymous namespace

const char *ScummEngine::checkLoadedState() {
	normalise(camera._chasing);
	normalise(_haveActorSpeechMsg);
	normalise(_useTalkAnims);
	normalise(_screenEffectPending);
	normalise(_bgNeedsRedraw);
	normalise(_egoPositioned);
	normalise(_screenVisible);
	normalise(_shakeOn);
	normalise(_keepText);
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		normalise(vm.slot[i].freezeResistant);
		normalise(vm.slot[i].recursive);
		normalise(vm.slot[i].didExecute);
	}
	for (int i = 0; i < _numVerbs; i++)
		normalise(_verbs[i].center);
	for (int i = 0; i < 6; i++) {
		normalise(_string[i].center);
		normalise(_string[i].overhead);
		normalise(_string[i].no_talk_anim);
		normalise(_string[i]._default.center);
		normalise(_string[i]._default.overhead);
		normalise(_string[i]._default.no_talk_anim);
	}
	for (int i = 0; i < _numActors; i++) {
		Actor &a = _actors[i];
		normalise(a._ignoreBoxes);
		normalise(a._drawToBackBuf);
		normalise(a._flip);
		normalise(a._heSkipLimbs);
		normalise(a._visible);
		normalise(a._needRedraw);
		normalise(a._needBgReset);
		normalise(a._costumeNeedsInit);
		normalise(a._ignoreTurns);
	}

	// ---- the engine's own numbers ----
	if (_cursor.width < 0 || _cursor.height < 0 || _cursor.width * _cursor.height > kCursorPixels)
		return "the cursor is larger than its buffer";
	if (vm.numNestedScripts > kMaxScriptNesting)
		return "too many nested scripts";
	if (vm.cutSceneStackPointer >= kMaxCutsceneNum)
		return "the cut-scene level is out of range";
	if (vm.cutSceneScriptIndex != 0xFF && (vm.cutSceneScriptIndex < 0 || vm.cutSceneScriptIndex >= NUM_SCRIPT_SLOT))
		return "the cut-scene slot is out of range";
	for (int i = 0; i < kMaxCutsceneNum; i++)
		if (vm.cutSceneScript[i] != 0 && vm.cutSceneScript[i] != 0xFF && vm.cutSceneScript[i] >= NUM_SCRIPT_SLOT)
			return "a cut-scene's slot is out of range";
	if (_sentenceNum > NUM_SENTENCE)
		return "too many sentences";
	if (_runningScriptSlot != 0xFF && _runningScriptSlot >= NUM_SCRIPT_SLOT)
		return "the running script slot is out of range";
	if (_charsetBufPos < 0 || _charsetBufPos >= (int32)sizeof(_charsetBuffer))
		return "the talk text position is out of range";
	if (_mainTop < 0 || _mainTop > _mainBottom || _mainBottom > _screenHeight)
		return "the main band is out of range";
	if (_currentRoom >= res.num[rtRoom] || _roomResource < 0 || _roomResource >= res.num[rtRoom] ||
	    (_heversion >= 70 && _roomResource >= res.num[rtRoomImage]))
		return "the room is out of range";
	if (_roomResource != 0 && _version >= 5 && !inGame(*this, rtRoom, _roomResource))
		return reason("room %d is not one of the game's", _roomResource);
	if (_roomObjectCount < 0 || _roomObjectCount > _numLocalObjects)
		return "the room's object count is out of range";
	if (camera._mode == kCameraFollowActor && camera._followedActor >= _numActors)
		return "the followed actor is out of range";
	if (_actorToPrintStrFor != 0xFF && _actorToPrintStrFor >= _numActors)
		return reason("the actor the text is for (%d) is not one of the %d actors", _actorToPrintStrFor, _numActors);
	if (!knownEntryEffect(_screenEffect) || !knownEntryEffect(_roomEnterEffect))
		return reason("the room's entry effect (%d, %d) is none the fades know", _screenEffect, _roomEnterEffect);
	if (!knownExitEffect(_roomExitEffect))
		return reason("the room's exit effect (%d) is none the fades know", _roomExitEffect);

	// ---- the variables the engine reads as numbers of things ----
	if (VAR_EGO != 0xFF && (varValue(*this, VAR_EGO) < 0 || varValue(*this, VAR_EGO) >= _numActors))
		return reason("the ego (%d) is not one of the %d actors", varValue(*this, VAR_EGO), _numActors);
	if (VAR_TALK_ACTOR != 0xFF) {
		const int32 talker = varValue(*this, VAR_TALK_ACTOR);
		if (talker < 0 || (talker >= _numActors && talker < 0x80))
			return reason("the talking actor (%d) is not one of the %d actors", talker, _numActors);
	}
	for (const ScriptVar &sv : kScriptVars) {
		const byte var = this->*sv.var;
		if (var != 0xFF && !startableScript(*this, varValue(*this, var), false))
			return reason("the %s script (%d) is not one of the game's", sv.name, varValue(*this, var));
	}

	// ---- script slots, nesting and sentences ----
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		const ScriptSlot &slot = vm.slot[i];
		if (slot.status == ssDead)
			continue;
		if ((slot.status & ~kScriptFrozen) > ssRunning)
			return reason("script slot %d: status %d is none the machine knows", i, slot.status);
		if (slot.where > WIO_FLOBJECT)
			return "a script slot's kind is out of range";
		if (slot.cutsceneOverride > kMaxCutsceneNum)
			return reason("script slot %d: %d cut-scene overrides", i, slot.cutsceneOverride);
		if (slot.where == WIO_GLOBAL && _version >= 3 && !(slot.number < _numGlobalScripts && inGame(*this, rtScript, slot.number)))
			return reason("script slot %d: global script %d is not one of the game's", i, slot.number);
		if (slot.where == WIO_LOCAL && slot.number < _numGlobalScripts)
			return reason("script slot %d: local script %d has a global script's number", i, slot.number);
		// The room's entry and exit code run under two numbers of their own.
		const bool roomCode = slot.where == WIO_ROOM && (slot.number == kEntryCodeNumber || slot.number == kExitCodeNumber);
		if ((slot.where == WIO_ROOM || slot.where == WIO_INVENTORY || slot.where == WIO_FLOBJECT) && !roomCode &&
		    !objectNumber(*this, slot.number))
			return reason("script slot %d: object %d is past the %d objects", i, slot.number, _numGlobalObjects);
	}
	for (int i = 0; i < vm.numNestedScripts; i++) {
		const NestedScript &n = vm.nest[i];
		if (n.slot != 0xFF && n.slot >= NUM_SCRIPT_SLOT)
			return "a nested script's slot is out of range";
	}
	for (int i = 0; i < _sentenceNum; i++) {
		const SentenceTab &st = _sentence[i];
		if (!objectNumber(*this, st.objectA) || !objectNumber(*this, st.objectB))
			return reason("sentence %d: object %d or %d is past the %d objects", i, st.objectA, st.objectB,
			              _numGlobalObjects);
	}

	// ---- objects ----
	for (int i = 0; i < _numLocalObjects; i++) {
		const ObjectData &od = _objs[i];
		if (!od.number)
			continue;
		if (!objectNumber(*this, od.number))
			return reason("local object %d: number %d is past the %d objects", i, od.number, _numGlobalObjects);
		if (od.flObjectIndex >= _numFlObject)
			return "an object's floating slot is out of range";
		if (od.flObjectIndex && (!res.address[rtFlObject][od.flObjectIndex] || od.OBCDoffset != 8))
			return reason("local object %d: floating object %d has no code", i, od.flObjectIndex);
	}
	for (int i = 0; i < _numInventory && _inventory; i++) {
		if (!objectNumber(*this, _inventory[i]))
			return reason("inventory slot %d: object %d is past the %d objects", i, _inventory[i], _numGlobalObjects);
		if (_inventory[i] && !res.address[rtInventory][i])
			return reason("inventory slot %d: object %d has no code", i, _inventory[i]);
	}
	for (int i = 0; i < _newNameCount && _newNames; i++) {
		if (!objectNumber(*this, _newNames[i]))
			return reason("new name %d: object %d is past the %d objects", i, _newNames[i], _numGlobalObjects);
	}

	// ---- actors ----
	for (int i = 0; i < _numActors; i++) {
		const Actor &a = _actors[i];
		if (a._costume != 0 && a._costume >= _numCostumes)
			return "an actor's costume is out of range";
		if (a._costume != 0 && _version >= 5 && !inGame(*this, rtCostume, a._costume))
			return reason("actor %d: costume %d is not one of the game's", i, a._costume);
		if (a._charset != 0 && !charsetInRange(*this, a._charset))
			return "an actor's charset is out of range";
		if (!startableScript(*this, a._talkScript, false) || !startableScript(*this, a._walkScript, false))
			return reason("actor %d: talk script %d or walk script %d is not one of the game's", i, a._talkScript,
			              a._walkScript);
	}

	// ---- verbs, texts and strings ----
	for (int i = 1; i < _numVerbs; i++) {
		const VerbSlot &vs = _verbs[i];
		if (!vs.verbid)
			continue;
		if (vs.type == 0 && !charsetInRange(*this, vs.charset_nr))
			return reason("verb slot %d: charset %d is not one of the game's", i, vs.charset_nr);
	}
	for (int i = 0; i < 6; i++)
		if (!charsetInRange(*this, _string[i].charset) || !charsetInRange(*this, _string[i]._default.charset))
			return reason("string %d: charset %d is not one of the game's", i, _string[i].charset);
	if (_version >= 6) {
		const ScummEngine_v6 *v6 = static_cast<const ScummEngine_v6 *>(this);
		for (int i = 1; i < res.num[rtString]; i++) {
			const byte *p = res.address[rtString][i];
			if (p && !v6->arrayFitsItsBlock(p))
				return reason("array %d claims more elements than its %u bytes hold", i, ResourceManager::blockSize(p));
		}
	}

	// ---- walk boxes ----
	if (getNumBoxes() > 64)
		return reason("the room has %d walk boxes; at most 64 are possible", getNumBoxes());
	// An actor keeps the boxes of its last walk, in whatever room: only those of the room's
	// visible and walking actors are used.
	const int boxes = getNumBoxes();
	auto boxOk = [&](int box) { return box == 255 || box == Actor::kInvalidBox || box < boxes; };
	for (int i = 1; i < _numActors; i++) {
		const Actor &a = _actors[i];
		if (!a.isInCurrentRoom())
			continue;
		if ((a._visible || a._moving) && !boxOk(a._walkbox))
			return reason("actor %d: walk box %d is past the room's %d", i, a._walkbox, boxes);
		if (a._moving && (!boxOk(a._walkdata.curbox) || !boxOk(a._walkdata.destbox)))
			return reason("actor %d: walks from box %d to box %d of the room's %d", i, a._walkdata.curbox,
			              a._walkdata.destbox, boxes);
	}

	// ---- the classes' own ----
	if (_version >= 7) {
		const ScummEngine_v7 *v7 = static_cast<const ScummEngine_v7 *>(this);
		if (v7->_subtitleQueuePos < 0 || v7->_subtitleQueuePos > ScummEngine_v7::kSubtitleQueueSize)
			return reason("the subtitle queue holds %d of %d texts", v7->_subtitleQueuePos,
			              ScummEngine_v7::kSubtitleQueueSize);
		for (int i = 0; i < v7->_subtitleQueuePos; i++) {
			const ScummEngine_v7::SubtitleText &st = v7->_subtitleQueue[i];
			if (!memchr(st.text, 0, sizeof(st.text)))
				return reason("subtitle %d does not end", i);
		}
	}
	if (_heversion >= 71) {
		const Wiz *wiz = static_cast<const ScummEngine_v70he *>(this)->_wiz;
		for (int i = 0; i < Wiz::kNumPolygons; i++)
			if (wiz->_polygons[i].id && wiz->_polygons[i].pointCount != 5)
				return reason("polygon %d: %d points", wiz->_polygons[i].id, wiz->_polygons[i].pointCount);
	}
	if (_heversion >= 90) {
		const ScummEngine_v90he *he = static_cast<const ScummEngine_v90he *>(this);
		const Sprite &sp = *he->_sprite;
		if (he->_curSpriteId < 0 || he->_curSpriteId > sp._numSprites || he->_curMaxSpriteId < 0 ||
		    he->_curMaxSpriteId > sp._numSprites)
			return reason("the sprite range %d to %d is not among the %d sprites", he->_curSpriteId,
			              he->_curMaxSpriteId, sp._numSprites);
		if (he->_curSpriteGroupId < 0 || he->_curSpriteGroupId > sp._numGroups)
			return reason("sprite group %d is not among the %d groups", he->_curSpriteGroupId, sp._numGroups);
	}
	if (_heversion >= 100) {
		const ScummEngine_v100he *he = static_cast<const ScummEngine_v100he *>(this);
		if (he->_heResType != 0 &&
		    (he->_heResType < rtFirst || he->_heResType > rtLast || he->_heResId < 0 || he->_heResId >= res.num[he->_heResType]))
			return reason("resource %d of type %d is not one of the game's", he->_heResId, he->_heResType);
	}
	return nullptr;
}

namespace {

// Where the room's object code and image blocks start, as loading the room finds them.
struct RoomBlocks {
	std::set<uint32> code, images;
	uint32 codeSize = 0, imageSize = 0;
};

RoomBlocks roomBlocks(ScummEngine &vm) {
	RoomBlocks b;
	const byte *room = vm.getResourceAddress(rtRoom, vm._roomResource);
	if (!room)
		return b;
	if (vm._gameFeatures & GF_OLD_BUNDLE) {
		// Two tables of offsets after the header: the images of all objects, then their code.
		const uint32 size = ResourceManager::blockSize(room);
		const uint32 tables = vm._version <= 2 ? 28 : 29;
		for (int i = 0; i < vm._roomObjectCount; i++) {
			const uint32 image = tables + 2 * i, code = tables + 2 * (vm._roomObjectCount + i);
			if (image + 2 <= size)
				b.images.insert(READ_LE_UINT16(room + image));
			if (code + 2 <= size)
				b.code.insert(READ_LE_UINT16(room + code));
		}
		b.codeSize = b.imageSize = size;
		return b;
	}
	const bool smallHeader = (vm._gameFeatures & GF_SMALL_BLOCK_HEADER) != 0;
	const byte *codeRoom = vm._version == 8 ? vm.getResourceAddress(rtRoomScripts, vm._roomResource) : room;
	if (codeRoom) {
		ResourceIterator codes(codeRoom, smallHeader);
		while (const byte *obcd = codes.findNext(makeTag('O', 'B', 'C', 'D')))
			b.code.insert((uint32)(obcd - codeRoom));
		b.codeSize = ResourceManager::blockSize(codeRoom);
	}
	const byte *imageRoom = vm._heversion >= 70 ? vm.getResourceAddress(rtRoomImage, vm._roomResource) : room;
	if (imageRoom) {
		ResourceIterator images(imageRoom, smallHeader);
		while (const byte *obim = images.findNext(makeTag('O', 'B', 'I', 'M')))
			b.images.insert((uint32)(obim - imageRoom));
		b.imageSize = ResourceManager::blockSize(imageRoom);
	}
	return b;
}

// The block a script slot's code lies in, as the machine finds it; null when it finds none.
const byte *slotCode(ScummEngine &vm, const ScriptSlot &s) {
	switch (s.where) {
	case WIO_GLOBAL: {
		if (s.number >= vm.res.num[rtScript])
			return nullptr;
		// Loading the script here must not drop the lock the state gave it.
		const bool locked = vm.res.isLocked(rtScript, s.number);
		const byte *code = vm.getResourceAddress(rtScript, s.number);
		if (locked && code)
			vm.res.lock(rtScript, s.number);
		return code;
	}
	case WIO_ROOM:
	case WIO_LOCAL:
		return vm.getResourceAddress(vm._version == 8 ? rtRoomScripts : rtRoom, vm._roomResource);
	case WIO_INVENTORY:
		for (int i = 0; i < vm._numInventory && vm._inventory; i++)
			if (vm._inventory[i] == s.number)
				return vm.res.address[rtInventory][i];
		return nullptr;
	case WIO_FLOBJECT: {
		const int obj = vm.getObjectIndex(s.number);
		return obj < 0 || !vm._objs[obj].flObjectIndex ? nullptr : vm.res.address[rtFlObject][vm._objs[obj].flObjectIndex];
	}
	default:
		return nullptr;
	}
}

// A top-level block of a room's data: where it starts and ends, from the data's start, and its
// tag (the 2-character form in small-header games).
struct DataBlock {
	uint32 start = 0, end = 0, tag = 0;
};

// The block of data that holds offset; false when none does.
bool blockHolding(const ScummEngine &vm, const byte *data, uint32 offset, DataBlock &found) {
	const bool small = (vm._gameFeatures & GF_SMALL_BLOCK_HEADER) != 0;
	const uint32 header = small ? 6 : 8;
	const uint32 size = ResourceManager::blockSize(data);
	for (uint32 pos = header; pos <= size && size - pos >= header;) {
		const byte *p = data + pos;
		const uint32 len = small ? READ_LE_UINT32(p) : READ_BE_UINT32(p + 4);
		if (len < header || len > size - pos)
			return false;
		if (offset >= pos && offset - pos < len) {
			found.start = pos;
			found.end = pos + len;
			found.tag = small ? READ_LE_UINT16(p + 4) : READ_BE_UINT32(p);
			return true;
		}
		pos += len;
	}
	return false;
}

bool isTag(const ScummEngine &vm, uint32 found, uint32 tag) {
	return (vm._gameFeatures & GF_SMALL_BLOCK_HEADER) ? found == smallTagOf(tag) : found == tag;
}

// Whether offset can be where a slot of the kind goes on in the room's code: inside the body of
// the block of that code (an object's own code block, the entry or exit code, a local script).
bool inItsRoomCode(ScummEngine &vm, const ScriptSlot &s, const byte *code, uint32 offset) {
	if (vm._gameFeatures & GF_OLD_BUNDLE)
		return true;
	DataBlock b;
	if (!blockHolding(vm, code, offset, b) || offset < b.start + ((vm._gameFeatures & GF_SMALL_BLOCK_HEADER) ? 6 : 8))
		return false;
	if (s.where == WIO_LOCAL)
		return isTag(vm, b.tag, makeTag('L', 'S', 'C', 'R')) || isTag(vm, b.tag, makeTag('L', 'S', 'C', '2'));
	if (s.number == kExitCodeNumber)
		return isTag(vm, b.tag, makeTag('E', 'X', 'C', 'D'));
	if (s.number == kEntryCodeNumber)
		return isTag(vm, b.tag, makeTag('E', 'N', 'C', 'D'));
	const int obj = vm.getObjectIndex(s.number);
	return obj >= 0 && isTag(vm, b.tag, makeTag('O', 'B', 'C', 'D')) && b.start == vm._objs[obj].OBCDoffset;
}

// Why slot i cannot go on at offset in its code, null when it can.
const char *codeProblem(ScummEngine &vm, int i, uint32 offset) {
	const ScriptSlot &s = vm.vm.slot[i];
	const byte *code = slotCode(vm, s);
	if (!code)
		return reason("script slot %d: the code of %d (kind %d) is not there", i, s.number, s.where);
	if (offset >= ResourceManager::blockSize(code))
		return reason("script slot %d: offset 0x%X is past the %u bytes of its code", i, offset,
		              ResourceManager::blockSize(code));
	if ((s.where == WIO_ROOM || s.where == WIO_LOCAL) && !inItsRoomCode(vm, s, code, offset))
		return reason("script slot %d: offset 0x%X is outside the code of %d in room %d", i, offset, s.number,
		              vm._roomResource);
	return nullptr;
}

} // End of anonymous namespace

const char *ScummEngine::checkLoadedRoom() {
	if (_roomResource == 0)
		return nullptr;

	// The room's objects: their code and images where the room has them.
	const RoomBlocks blocks = roomBlocks(*this);
	for (int i = 1; i < _numLocalObjects; i++) {
		const ObjectData &od = _objs[i];
		if (!od.number || od.flObjectIndex)
			continue;
		if (!blocks.code.count(od.OBCDoffset))
			return reason("local object %d (%d): its code at %u is no code block of room %d", i, od.number,
			              od.OBCDoffset, _roomResource);
		if (od.OBIMoffset && !blocks.images.count(od.OBIMoffset))
			return reason("local object %d (%d): its image at %u is no image block of room %d", i, od.number,
			              od.OBIMoffset, _roomResource);
		// What the room's blocks say of the object; only the scripts move it or change its state.
		ObjectData fresh = od;
		setupRoomObject(&fresh, getResourceAddress(rtRoom, _roomResource));
		if (fresh.number != od.number || fresh.width != od.width || (fresh.height & 0xFFF8) != (od.height & 0xFFF8) ||
		    fresh.parent != od.parent)
			return reason("local object %d (%d): its number, size or parent is not what room %d gives", i, od.number,
			              _roomResource);
	}

	// Every live slot's next opcode, and where a cut-scene's override goes on, lies inside its code.
	for (int i = 0; i < NUM_SCRIPT_SLOT; i++) {
		const ScriptSlot &s = vm.slot[i];
		if (s.status == ssDead)
			continue;
		// Versions 1 and 2 end a script whose code is gone.
		if (_version <= 2 && !slotCode(*this, s))
			continue;
		if (const char *why = codeProblem(*this, i, s.codeOffset))
			return why;
	}
	for (int level = 0; level < kMaxCutsceneNum; level++) {
		const int slot = vm.cutSceneScript[level];
		if (vm.cutScenePtr[level] && slot > 0 && slot < NUM_SCRIPT_SLOT && vm.slot[slot].status != ssDead)
			if (const char *why = codeProblem(*this, slot, vm.cutScenePtr[level]))
				return why;
	}

	// The scripts the engine starts by itself, now that the room's own are known.
	for (const ScriptVar &sv : kScriptVars) {
		const byte var = this->*sv.var;
		if (var != 0xFF && !startableScript(*this, varValue(*this, var), true))
			return reason("the %s script (%d) is not one of the game's", sv.name, varValue(*this, var));
	}
	for (int i = 0; i < _numActors; i++) {
		const Actor &a = _actors[i];
		if (a.isInCurrentRoom() && (!startableScript(*this, a._talkScript, true) || !startableScript(*this, a._walkScript, true)))
			return reason("actor %d: talk script %d or walk script %d is not one of the room's", i, a._talkScript,
			              a._walkScript);
	}
	return nullptr;
}

} // End of namespace Scumm
