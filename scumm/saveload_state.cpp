// The engine state in a save file: the entry tables of the engine, its actors, objects, scripts,
// verbs, texts and palettes in their fixed order, and each engine class's additions.
#include "common/system.h"
#include "common/util.h"
#include "scumm/actor.h"
#include "scumm/imuse.h"
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/object.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_he.h"
#include "scumm/scumm_v5.h"
#include "scumm/scumm_v7.h"
#include "scumm/serializer.h"
#include "scumm/sound.h"
#include "scumm/sprite_he.h"
#include "scumm/verbs.h"
#include "scumm/wiz_he.h"
#include "sound/audiocd.h"

#include <cstdlib>
#include <cstring>

// The tables take member offsets of the engine classes, which have virtual operations: the
// compilers lay them out plainly and give the offsets, but warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Scumm {

namespace {

// Copies the running game between memory and a save file, with mostly the same statements serving
// both directions. Tables describe each structure field by field, with its width in the file and
// the format versions that hold it; saveOrLoad hands them to the Serializer in sequence, and that
// sequence is the file format. The base ScummEngine part runs first, and each subclass calls its
// parent before adding its own data. Values read early, such as _palFadeSteps and
// _roomObjectCount, decide how later parts are treated. After reading, members that older formats
// lack are filled in by hand.
typedef ScummEngine E;

// The last numbers of a row are format versions: one number means from that version on, two mean a
// closed range. _charsetBufPos, for instance, is one byte in versions 8 and 9 and 16 bits from 10
// on. Rows are taken in sequence, so moving one breaks existing files, and an SL_DROPPED row keeps
// the place of a value that no member takes. The script locals come in runs, one per slot: 26
// values of 4 bytes give the step of 104 bytes, and a version 8 file holds 17 values for each of
// 25 slots.
const SaveLoadEntry kMainEntries[] = {
    SL_ARRAY(E, _gameMD5, kFileByte, 16, 39),
    SL_DROPPED(kFileUint16, 8, 50),
    SL_DROPPED(kFileUint16, 8, 50),
    SL_DROPPED(kFileUint32, 8, 50),
    SL_DROPPED(kFileUint32, 8, 50),
    SL_DROPPED(kFileUint32, 8, 50),
    SL_DROPPED(kFileUint32, 8, 50),
    SL_DROPPED(kFileUint32, 8, 9),
    SL_DROPPED(kFileUint32, 8, 50),
    SL_VALUE(E, _roomPaletteIndex, kFileByte, 8),
    SL_VALUE(E, _currentRoom, kFileByte, 8),
    SL_VALUE(E, _roomResource, kFileByte, 8),
    SL_VALUE(E, _roomObjectCount, kFileByte, 8),
    SL_VALUE(E, _runningScriptSlot, kFileByte, 8),
    SL_RUNS_UNTIL(E, vm.localvar[0], kFileUint16, 17, 25, 104, 8, 8),
    SL_RUNS_UNTIL(E, vm.localvar[0], kFileUint16, 17, 40, 104, 9, 14),
    SL_RUNS_UNTIL(E, vm.localvar[0], kFileUint16, 26, 38, 104, 15, 17),
    SL_DROPPED_ARRAY(kFileUint16, 12, 15, 17),
    SL_RUNS_UNTIL(E, vm.localvar[0], kFileUint32, 26, 40, 104, 18, 19),
    SL_RUNS(E, vm.localvar[0], kFileUint32, 26, 80, 104, 20),
    SL_ARRAY(E, _roomNumberMap, kFileByte, 128, 8),
    SL_ARRAY(E, _charsetColorMap, kFileByte, 16, 8),
    SL_ARRAY_UNTIL(E, _charsetData[0], kFileByte, 160, 8, 9),
    SL_ARRAY(E, _charsetData[0], kFileByte, 240, 10),
    SL_VALUE(E, _curExecScript, kFileUint16, 8),
    SL_VALUE(E, camera._target.x, kFileInt16, 8),
    SL_VALUE(E, camera._target.y, kFileInt16, 8),
    SL_VALUE(E, camera._cur.x, kFileInt16, 8),
    SL_VALUE(E, camera._cur.y, kFileInt16, 8),
    SL_VALUE(E, camera._previous.x, kFileInt16, 8),
    SL_VALUE(E, camera._previous.y, kFileInt16, 8),
    SL_VALUE(E, camera._speedSum.x, kFileInt16, 8),
    SL_VALUE(E, camera._speedSum.y, kFileInt16, 8),
    SL_VALUE(E, _firstVisibleStrip, kFileInt16, 8),
    SL_VALUE(E, _lastVisibleStrip, kFileInt16, 8),
    SL_VALUE(E, camera._mode, kFileByte, 8),
    SL_VALUE(E, camera._followedActor, kFileByte, 8),
    SL_VALUE(E, camera._leftEdge, kFileInt16, 8),
    SL_VALUE(E, camera._rightEdge, kFileInt16, 8),
    SL_VALUE(E, camera._chasing, kFileUint16, 8),
    SL_VALUE(E, _actorToPrintStrFor, kFileByte, 8),
    SL_VALUE(E, _charsetColor, kFileByte, 8),
    SL_VALUE_UNTIL(E, _charsetBufPos, kFileByte, 8, 9),
    SL_VALUE(E, _charsetBufPos, kFileInt16, 10),
    SL_VALUE(E, _haveMsg, kFileByte, 8),
    SL_VALUE(E, _haveActorSpeechMsg, kFileByte, 61),
    SL_VALUE(E, _useTalkAnims, kFileByte, 8),
    SL_VALUE(E, _talkDelay, kFileInt16, 8),
    SL_VALUE(E, _textSpeedDelay, kFileInt16, 8),
    SL_DROPPED(kFileInt16, 8, 27),
    SL_VALUE(E, _sentenceNum, kFileByte, 8),
    SL_VALUE(E, vm.cutSceneStackPointer, kFileByte, 8),
    SL_ARRAY(E, vm.cutScenePtr, kFileUint32, 5, 8),
    SL_ARRAY(E, vm.cutSceneScript, kFileByte, 5, 8),
    SL_ARRAY(E, vm.cutSceneData, kFileInt16, 5, 8),
    SL_VALUE(E, vm.cutSceneScriptIndex, kFileInt16, 8),
    SL_VALUE(E, vm.numNestedScripts, kFileByte, 8),
    SL_VALUE(E, _userPut, kFileByte, 8),
    SL_VALUE(E, _userState, kFileUint16, 17),
    SL_VALUE(E, _cursorState, kFileByte, 8),
    SL_DROPPED(kFileByte, 8, 20),
    SL_VALUE(E, _currentCursor, kFileByte, 8),
    SL_ARRAY(E, _cursorPixels, kFileByte, 8192, 20),
    SL_VALUE(E, _cursor.width, kFileInt16, 20),
    SL_VALUE(E, _cursor.height, kFileInt16, 20),
    SL_VALUE(E, _cursor.hotX, kFileInt16, 20),
    SL_VALUE(E, _cursor.hotY, kFileInt16, 20),
    SL_VALUE(E, _cursor.animated, kFileByte, 20),
    SL_VALUE(E, _cursor.animationStep, kFileByte, 20),
    SL_VALUE(E, _mousePos.x, kFileInt16, 20),
    SL_VALUE(E, _mousePos.y, kFileInt16, 20),
    SL_ARRAY(E, _cycledColors, kFileByte, 256, 60),
    SL_VALUE(E, _screenEffectPending, kFileByte, 8),
    SL_VALUE(E, _roomEnterEffect, kFileByte, 8),
    SL_VALUE(E, _screenEffect, kFileByte, 8),
    SL_VALUE(E, _roomExitEffect, kFileByte, 8),
    SL_VALUE(E, _bgNeedsRedraw, kFileByte, 8),
    SL_VALUE(E, _palFadeStart, kFileByte, 10),
    SL_VALUE(E, _palFadeEnd, kFileByte, 10),
    SL_VALUE(E, _palFadeSteps, kFileUint16, 10),
    SL_ARRAY_UNTIL(E, gfxUsageBits, kFileUint32, 200, 8, 9),
    SL_ARRAY_UNTIL(E, gfxUsageBits, kFileUint32, 410, 10, 13),
    SL_ARRAY(E, gfxUsageBits, kFileUint32, 1230, 14),
    SL_DROPPED(kFileByte, 8, 50),
    SL_ARRAY(E, _currentPalette, kFileByte, 768, 8),
    SL_ARRAY(E, _basePalette, kFileByte, 768, 53),
    SL_DROPPED_ARRAY(kFileByte, 256, 8, 33),
    SL_ARRAY(E, _charsetBuffer, kFileByte, 256, 8),
    SL_VALUE(E, _egoPositioned, kFileByte, 8),
    SL_DROPPED_ARRAY(kFileUint16, 4, 8, 9),
    SL_DROPPED_ARRAY(kFileUint16, 5, 10, 26),
    SL_DROPPED(kFileByte, 8, 26),
    SL_VALUE(E, _screenVisible, kFileByte, 8),
    SL_DROPPED(kFileUint32, 8, 9),
    SL_DROPPED(kFileUint32, 8, 9),
    SL_VALUE_UNTIL(E, _shakeOn, kFileInt16, 8, 9),
    SL_VALUE(E, _shakeOn, kFileByte, 10),
    SL_VALUE(E, _shakeStep, kFileUint32, 10),
    SL_VALUE(E, _keepText, kFileByte, 8),
    SL_VALUE(E, _mainTop, kFileUint16, 8),
    SL_VALUE(E, _mainBottom, kFileUint16, 8),
    SL_VALUE(E, _nesCostumeSet, kFileUint16, 47),
    SL_DROPPED(kFileInt16, 9, 9),
    SL_DROPPED(kFileInt16, 9, 9),
    SL_DROPPED(kFileInt16, 9, 9),
    SL_DROPPED(kFileInt16, 9, 9),
    SL_END()};

// Several members have more than one row because their width or length depends on the format.
// Their version ranges must neither overlap nor leave a hole, or the rest of the actor is read
// from the wrong place. _sound shows it: 8 bytes in versions 8 to 36, 32 bytes in 37 to 61, and 32
// values of 16 bits from 62 on.
const SaveLoadEntry kActorEntries[] = {
    SL_VALUE(Actor, _pos.x, kFileInt16, 8),
    SL_VALUE(Actor, _pos.y, kFileInt16, 8),
    SL_VALUE(Actor, _heOffsX, kFileInt16, 32),
    SL_VALUE(Actor, _heOffsY, kFileInt16, 32),
    SL_VALUE(Actor, _top, kFileInt16, 8),
    SL_VALUE(Actor, _bottom, kFileInt16, 8),
    SL_VALUE(Actor, _elevation, kFileInt16, 8),
    SL_VALUE(Actor, _width, kFileUint16, 8),
    SL_VALUE(Actor, _facing, kFileUint16, 8),
    SL_VALUE(Actor, _costume, kFileUint16, 8),
    SL_VALUE(Actor, _room, kFileByte, 8),
    SL_VALUE(Actor, _talkColor, kFileByte, 8),
    SL_VALUE(Actor, _talkFrequency, kFileInt16, 16),
    SL_VALUE(Actor, _talkPan, kFileInt16, 24),
    SL_VALUE(Actor, _talkVolume, kFileInt16, 29),
    SL_VALUE(Actor, _boxscale, kFileUint16, 34),
    SL_VALUE(Actor, _scalex, kFileByte, 8),
    SL_VALUE(Actor, _scaley, kFileByte, 8),
    SL_VALUE(Actor, _charset, kFileByte, 8),
    SL_ARRAY_UNTIL(Actor, _sound, kFileByte, 8, 8, 36),
    SL_ARRAY_UNTIL(Actor, _sound, kFileByte, 32, 37, 61),
    SL_ARRAY(Actor, _sound, kFileUint16, 32, 62),
    SL_ARRAY_UNTIL(Actor, _animVariable, kFileUint16, 8, 8, 40),
    SL_ARRAY(Actor, _animVariable, kFileUint16, 27, 41),
    SL_VALUE(Actor, _targetFacing, kFileUint16, 8),
    SL_VALUE(Actor, _moving, kFileByte, 8),
    SL_VALUE(Actor, _ignoreBoxes, kFileByte, 8),
    SL_VALUE(Actor, _forceClip, kFileByte, 8),
    SL_VALUE(Actor, _initFrame, kFileByte, 8),
    SL_VALUE(Actor, _walkFrame, kFileByte, 8),
    SL_VALUE(Actor, _standFrame, kFileByte, 8),
    SL_VALUE(Actor, _talkStartFrame, kFileByte, 8),
    SL_VALUE(Actor, _talkStopFrame, kFileByte, 8),
    SL_VALUE(Actor, _speedx, kFileUint16, 8),
    SL_VALUE(Actor, _speedy, kFileUint16, 8),
    SL_VALUE(Actor, _cost.animCounter, kFileUint16, 8),
    SL_VALUE(Actor, _cost.soundCounter, kFileByte, 8),
    SL_VALUE(Actor, _drawToBackBuf, kFileByte, 32),
    SL_VALUE(Actor, _flip, kFileByte, 32),
    SL_VALUE(Actor, _heSkipLimbs, kFileByte, 32),
    SL_ARRAY_UNTIL(Actor, _palette, kFileByte, 64, 8, 9),
    SL_ARRAY(Actor, _palette, kFileByte, 256, 10),
    SL_DROPPED(kFileByte, 8, 9),
    SL_VALUE(Actor, _shadowMode, kFileByte, 8),
    SL_VALUE(Actor, _visible, kFileByte, 8),
    SL_VALUE(Actor, _frame, kFileByte, 8),
    SL_VALUE(Actor, _animSpeed, kFileByte, 8),
    SL_VALUE(Actor, _animProgress, kFileByte, 8),
    SL_VALUE(Actor, _walkbox, kFileByte, 8),
    SL_VALUE(Actor, _needRedraw, kFileByte, 8),
    SL_VALUE(Actor, _needBgReset, kFileByte, 8),
    SL_VALUE(Actor, _costumeNeedsInit, kFileByte, 8),
    SL_VALUE(Actor, _heCondMask, kFileUint32, 38),
    SL_VALUE(Actor, _hePaletteNum, kFileUint32, 59),
    SL_VALUE(Actor, _heXmapNum, kFileUint32, 59),
    SL_VALUE(Actor, _talkPosY, kFileInt16, 8),
    SL_VALUE(Actor, _talkPosX, kFileInt16, 8),
    SL_VALUE(Actor, _ignoreTurns, kFileByte, 8),
    SL_VALUE_UNTIL(Actor, _layer, kFileByte, 8, 57),
    SL_VALUE(Actor, _layer, kFileInt32, 58),
    SL_VALUE(Actor, _talkScript, kFileUint16, 8),
    SL_VALUE(Actor, _walkScript, kFileUint16, 8),
    SL_VALUE(Actor, _walkdata.dest.x, kFileInt16, 8),
    SL_VALUE(Actor, _walkdata.dest.y, kFileInt16, 8),
    SL_VALUE(Actor, _walkdata.destbox, kFileByte, 8),
    SL_VALUE(Actor, _walkdata.destdir, kFileUint16, 8),
    SL_VALUE(Actor, _walkdata.curbox, kFileByte, 8),
    SL_VALUE(Actor, _walkdata.cur.x, kFileInt16, 8),
    SL_VALUE(Actor, _walkdata.cur.y, kFileInt16, 8),
    SL_VALUE(Actor, _walkdata.next.x, kFileInt16, 8),
    SL_VALUE(Actor, _walkdata.next.y, kFileInt16, 8),
    SL_VALUE(Actor, _walkdata.deltaXFactor, kFileInt32, 8),
    SL_VALUE(Actor, _walkdata.deltaYFactor, kFileInt32, 8),
    SL_VALUE(Actor, _walkdata.xfrac, kFileUint16, 8),
    SL_VALUE(Actor, _walkdata.yfrac, kFileUint16, 8),
    SL_VALUE(Actor, _walkdata.point3.x, kFileUint16, 42),
    SL_VALUE(Actor, _walkdata.point3.y, kFileUint16, 42),
    SL_ARRAY(Actor, _cost.active, kFileByte, 16, 8),
    SL_VALUE(Actor, _cost.stopped, kFileUint16, 8),
    SL_ARRAY(Actor, _cost.curpos, kFileUint16, 16, 8),
    SL_ARRAY(Actor, _cost.start, kFileUint16, 16, 8),
    SL_ARRAY(Actor, _cost.end, kFileUint16, 16, 8),
    SL_ARRAY(Actor, _cost.frame, kFileUint16, 16, 8),
    SL_END()};

// OBIMoffset and OBCDoffset are offsets, not addresses, so they hold wherever the resource lands
// in memory after a load. flObjectIndex goes along because getScriptBaseAddress needs it to find
// the code of a floating object.
const SaveLoadEntry kObjectEntries[] = {
    SL_VALUE(ObjectData, OBIMoffset, kFileUint32, 8),
    SL_VALUE(ObjectData, OBCDoffset, kFileUint32, 8),
    SL_VALUE(ObjectData, walkX, kFileUint16, 8),
    SL_VALUE(ObjectData, walkY, kFileUint16, 8),
    SL_VALUE(ObjectData, number, kFileUint16, 8),
    SL_VALUE(ObjectData, x, kFileInt16, 8),
    SL_VALUE(ObjectData, y, kFileInt16, 8),
    SL_VALUE(ObjectData, width, kFileUint16, 8),
    SL_VALUE(ObjectData, height, kFileUint16, 8),
    SL_VALUE(ObjectData, direction, kFileByte, 8),
    SL_VALUE(ObjectData, parentState, kFileByte, 8),
    SL_VALUE(ObjectData, parent, kFileByte, 8),
    SL_VALUE(ObjectData, state, kFileByte, 8),
    SL_VALUE(ObjectData, flObjectIndex, kFileByte, 8),
    SL_VALUE(ObjectData, flags, kFileByte, 46),
    SL_END()};

// codeOffset counts from the start of the script's code, so a loaded slot can go on once
// getScriptBaseAddress has found that code again. cycle is stored from version 46 on; saveOrLoad
// fills it in for older files.
const SaveLoadEntry kScriptSlotEntries[] = {
    SL_VALUE(ScriptSlot, codeOffset, kFileUint32, 8),
    SL_VALUE(ScriptSlot, delay, kFileInt32, 8),
    SL_VALUE(ScriptSlot, number, kFileUint16, 8),
    SL_VALUE(ScriptSlot, delayFrameCount, kFileUint16, 8),
    SL_VALUE(ScriptSlot, status, kFileByte, 8),
    SL_VALUE(ScriptSlot, where, kFileByte, 8),
    SL_VALUE(ScriptSlot, freezeResistant, kFileByte, 8),
    SL_VALUE(ScriptSlot, recursive, kFileByte, 8),
    SL_VALUE(ScriptSlot, freezeCount, kFileByte, 8),
    SL_VALUE(ScriptSlot, didExecute, kFileByte, 8),
    SL_VALUE(ScriptSlot, cutsceneOverride, kFileByte, 8),
    SL_VALUE(ScriptSlot, cycle, kFileByte, 46),
    SL_DROPPED(kFileByte, 8, 10),
    SL_END()};

// Formats up to 11 hold verbid in a byte, later ones in 16 bits, so an id such as 300 fits the
// later form alone.
const SaveLoadEntry kVerbEntries[] = {
    SL_VALUE(VerbSlot, curRect.left, kFileInt16, 8),
    SL_VALUE(VerbSlot, curRect.top, kFileInt16, 8),
    SL_VALUE(VerbSlot, curRect.right, kFileInt16, 8),
    SL_VALUE(VerbSlot, curRect.bottom, kFileInt16, 8),
    SL_VALUE(VerbSlot, oldRect.left, kFileInt16, 8),
    SL_VALUE(VerbSlot, oldRect.top, kFileInt16, 8),
    SL_VALUE(VerbSlot, oldRect.right, kFileInt16, 8),
    SL_VALUE(VerbSlot, oldRect.bottom, kFileInt16, 8),
    SL_VALUE_UNTIL(VerbSlot, verbid, kFileByte, 8, 11),
    SL_VALUE(VerbSlot, verbid, kFileInt16, 12),
    SL_VALUE(VerbSlot, color, kFileByte, 8),
    SL_VALUE(VerbSlot, hicolor, kFileByte, 8),
    SL_VALUE(VerbSlot, dimcolor, kFileByte, 8),
    SL_VALUE(VerbSlot, bkcolor, kFileByte, 8),
    SL_VALUE(VerbSlot, type, kFileByte, 8),
    SL_VALUE(VerbSlot, charset_nr, kFileByte, 8),
    SL_VALUE(VerbSlot, curmode, kFileByte, 8),
    SL_VALUE(VerbSlot, saveid, kFileByte, 8),
    SL_VALUE(VerbSlot, key, kFileByte, 8),
    SL_VALUE(VerbSlot, center, kFileByte, 8),
    SL_VALUE(VerbSlot, prep, kFileByte, 8),
    SL_VALUE(VerbSlot, imgindex, kFileUint16, 8),
    SL_END()};

// An entry names the calling script by number, kind and slot, and runScriptNested compares all
// three before it resumes the caller, so they belong together. vm.numNestedScripts in the main
// table tells how many entries count.
const SaveLoadEntry kNestEntries[] = {
    SL_VALUE(NestedScript, number, kFileUint16, 8),
    SL_VALUE(NestedScript, where, kFileByte, 8),
    SL_VALUE(NestedScript, slot, kFileByte, 8),
    SL_END()};

// _sentenceNum in the main table tells how many of these entries are waiting; the whole array is
// stored regardless.
const SaveLoadEntry kSentenceEntries[] = {
    SL_VALUE(SentenceTab, verb, kFileByte, 8),
    SL_VALUE(SentenceTab, preposition, kFileByte, 8),
    SL_VALUE(SentenceTab, objectA, kFileUint16, 8),
    SL_VALUE(SentenceTab, objectB, kFileUint16, 8),
    SL_VALUE(SentenceTab, freezeCount, kFileByte, 8),
    SL_END()};

// Each current value is followed at once by its _default counterpart. The pairs lie interleaved in
// the file, so a field added between them needs a version range of its own.
const SaveLoadEntry kStringEntries[] = {
    SL_VALUE(StringTab, xpos, kFileInt16, 8),
    SL_VALUE(StringTab, _default.xpos, kFileInt16, 8),
    SL_VALUE(StringTab, ypos, kFileInt16, 8),
    SL_VALUE(StringTab, _default.ypos, kFileInt16, 8),
    SL_VALUE(StringTab, right, kFileInt16, 8),
    SL_VALUE(StringTab, _default.right, kFileInt16, 8),
    SL_VALUE(StringTab, color, kFileByte, 8),
    SL_VALUE(StringTab, _default.color, kFileByte, 8),
    SL_VALUE(StringTab, charset, kFileByte, 8),
    SL_VALUE(StringTab, _default.charset, kFileByte, 8),
    SL_VALUE(StringTab, center, kFileByte, 8),
    SL_VALUE(StringTab, _default.center, kFileByte, 8),
    SL_VALUE(StringTab, overhead, kFileByte, 8),
    SL_VALUE(StringTab, _default.overhead, kFileByte, 8),
    SL_VALUE(StringTab, no_talk_anim, kFileByte, 8),
    SL_VALUE(StringTab, _default.no_talk_anim, kFileByte, 8),
    SL_END()};

const SaveLoadEntry kColorCycleEntries[] = {
    SL_VALUE(ColorCycle, delay, kFileUint16, 8),
    SL_VALUE(ColorCycle, counter, kFileUint16, 8),
    SL_VALUE(ColorCycle, flags, kFileUint16, 8),
    SL_VALUE(ColorCycle, start, kFileByte, 8),
    SL_VALUE(ColorCycle, end, kFileByte, 8),
    SL_END()};

// These rows begin at version 13, the same limit under which saveOrLoad hands the table over. The
// two numbers have to stay equal.
const SaveLoadEntry kScaleSlotEntries[] = {
    SL_VALUE(ScaleSlot, x1, kFileUint16, 13),
    SL_VALUE(ScaleSlot, y1, kFileUint16, 13),
    SL_VALUE(ScaleSlot, scale1, kFileUint16, 13),
    SL_VALUE(ScaleSlot, x2, kFileUint16, 13),
    SL_VALUE(ScaleSlot, y2, kFileUint16, 13),
    SL_VALUE(ScaleSlot, scale2, kFileUint16, 13),
    SL_END()};

// The CD track as a save keeps it.
struct SavedCD {
	// One byte in memory but 32 bits in the file; saving sets it to 1 or 0.
	byte playing;
	int32 track;
	uint32 start;
	uint32 duration;
	// A negative count means the track repeats for ever, and only such a track is started again
	// after loading.
	int32 numLoops;
};

const SaveLoadEntry kCDEntries[] = {
    SL_VALUE(SavedCD, playing, kFileUint32, 24),
    SL_VALUE(SavedCD, track, kFileInt32, 24),
    SL_VALUE(SavedCD, start, kFileUint32, 24),
    SL_VALUE(SavedCD, duration, kFileUint32, 24),
    SL_VALUE(SavedCD, numLoops, kFileInt32, 24),
    SL_END()};

typedef ScummEngine_v7::SubtitleText Subtitle;
// The text takes a fixed 256 bytes per entry, however short it is. Each row starts at version 61,
// so older files hold nothing for this table.
const SaveLoadEntry kSubtitleEntries[] = {
    SL_ARRAY(Subtitle, text, kFileByte, 256, 61),
    SL_VALUE(Subtitle, charset, kFileByte, 61),
    SL_VALUE(Subtitle, color, kFileByte, 61),
    SL_VALUE(Subtitle, xpos, kFileInt16, 61),
    SL_VALUE(Subtitle, ypos, kFileInt16, 61),
    SL_VALUE(Subtitle, actorSpeechMsg, kFileByte, 61),
    SL_END()};

typedef Wiz::WizPolygon Polygon;
// A polygon takes the same room in the file whatever pointCount says: sixteen 16-bit values, ten
// of them for the five points, and one byte, 33 bytes in all.
const SaveLoadEntry kPolygonEntries[] = {
    SL_VALUE(Polygon, points[0].x, kFileInt16, 40),
    SL_VALUE(Polygon, points[0].y, kFileInt16, 40),
    SL_VALUE(Polygon, points[1].x, kFileInt16, 40),
    SL_VALUE(Polygon, points[1].y, kFileInt16, 40),
    SL_VALUE(Polygon, points[2].x, kFileInt16, 40),
    SL_VALUE(Polygon, points[2].y, kFileInt16, 40),
    SL_VALUE(Polygon, points[3].x, kFileInt16, 40),
    SL_VALUE(Polygon, points[3].y, kFileInt16, 40),
    SL_VALUE(Polygon, points[4].x, kFileInt16, 40),
    SL_VALUE(Polygon, points[4].y, kFileInt16, 40),
    SL_VALUE(Polygon, bounds.left, kFileInt16, 40),
    SL_VALUE(Polygon, bounds.top, kFileInt16, 40),
    SL_VALUE(Polygon, bounds.right, kFileInt16, 40),
    SL_VALUE(Polygon, bounds.bottom, kFileInt16, 40),
    SL_VALUE(Polygon, id, kFileInt16, 40),
    SL_VALUE(Polygon, pointCount, kFileInt16, 40),
    SL_VALUE(Polygon, flag, kFileByte, 40),
    SL_END()};

typedef ScummEngine_v90he::FloodFillState Flood;
// The sides of the box take 32 bits each here, unlike the 16 bits used for the rectangles of verbs
// and polygons.
const SaveLoadEntry kFloodEntries[] = {
    SL_VALUE(Flood, box.left, kFileInt32, 51),
    SL_VALUE(Flood, box.top, kFileInt32, 51),
    SL_VALUE(Flood, box.right, kFileInt32, 51),
    SL_VALUE(Flood, box.bottom, kFileInt32, 51),
    SL_ARRAY(Flood, values, kFileInt32, 4, 51),
    SL_END()};

typedef ScummEngine_v70he E70;
const SaveLoadEntry kHE70Entries[] = {
    SL_VALUE(E70, _heSndSoundId, kFileInt32, 51),
    SL_VALUE(E70, _heSndOffset, kFileInt32, 51),
    SL_VALUE(E70, _heSndChannel, kFileInt32, 51),
    SL_VALUE(E70, _heSndFlags, kFileInt32, 51),
    SL_END()};

typedef ScummEngine_v90he E90;
// These members sit in the engine object itself; the data that _sprite looks after is written
// earlier, by its own method.
const SaveLoadEntry kHE90Entries[] = {
    SL_VALUE(E90, _curMaxSpriteId, kFileInt32, 51),
    SL_VALUE(E90, _curSpriteId, kFileInt32, 51),
    SL_VALUE(E90, _curSpriteGroupId, kFileInt32, 51),
    SL_VALUE(E90, _numSpritesToProcess, kFileInt32, 51),
    SL_VALUE(E90, _heObject, kFileInt32, 51),
    SL_VALUE(E90, _heObjectNum, kFileInt32, 51),
    SL_VALUE(E90, _hePaletteNum, kFileInt32, 51),
    SL_END()};

typedef ScummEngine_v100he E100;
const SaveLoadEntry kHE100Entries[] = {
    SL_VALUE(E100, _heResId, kFileInt32, 51),
    SL_VALUE(E100, _heResType, kFileInt32, 51),
    SL_END()};

// Writes 32 hex digits and a closing zero, so out needs room for 33 characters. Each step prints
// two digits and a zero that the next step overwrites: a byte of 10 gives "0a", and the last step
// fills places 30 to 32.
void digestText(const byte *md5, char *out) {
	for (int i = 0; i < 16; i++)
		snprintf(out + 2 * i, 3, "%02x", md5[i]);
}

// Whether the state belongs in the file: saving writes the current format only.
bool stored(const Serializer *s, uint32 minVersion) {
	// Plain array calls carry no version range, so their callers ask here first. With stored(s,
	// 44), saving gives true, loading a version 43 file gives false and loading a version 44 file
	// gives true.
	return s->isSaving() || s->getVersion() >= minVersion;
}

} // End of anonymous namespace

// The rows pick themselves by the file's version, so no version test is needed here. When loading,
// the caller must have run initActor before.
void Actor::saveLoadWithSerializer(Serializer *s) {
	s->saveLoadEntries(this, kActorEntries);
}

// The order of the statements is the layout of the file, and no marks between the parts would
// reveal a shift. Counts such as _numActors, _numVariables and _numGlobalObjects are not among the
// stored values, so the engine must already be set up for the same game when a load begins.
void ScummEngine::saveOrLoad(Serializer *s) {
	const uint32 version = s->getVersion();

	// Loading overwrites _gameMD5 with the digest from the file, so the one of the running game is
	// set aside for the comparison.
	byte md5Backup[16];
	memcpy(md5Backup, _gameMD5, 16);

	// The main table has to go first because _palFadeSteps, _roomObjectCount and _haveMsg steer
	// steps further down.
	s->saveLoadEntries(this, kMainEntries);

	if (s->isLoading()) {
		// A mismatch is reported but does not stop the load. Files before version 39 hold no
		// digest; _gameMD5 then stays as it was and the comparison finds no difference.
		if (memcmp(md5Backup, _gameMD5, 16) != 0) {
			char mine[33], theirs[33];
			digestText(md5Backup, mine);
			digestText(_gameMD5, theirs);
			warning("Game was saved with different gamedata - you may encounter problems.");
			debug(1, "You have %s and save is %s.", mine, theirs);
			// Puts the running game's own digest back, or the next save would carry the other one.
			memcpy(_gameMD5, md5Backup, 16);
		}
		// Formats 8 and 9 fill 200 words of gfxUsageBits and 10 to 13 fill 410, against 1230 from
		// 14 on, so the old contents need converting before they can be used.
		if (version <= 13)
			upgradeGfxUsageBits();
		// Formats up to 60 have no _haveActorSpeechMsg and tell the case through _haveMsg, where
		// 0xFE means a message that is not actor speech. That becomes 0xFF with the flag off. Any
		// other value, 0 included, leaves _haveMsg alone and sets the flag.
		if (version <= 60) {
			if (_haveMsg == 0xFE) {
				_haveMsg = 0xFF;
				_haveActorSpeechMsg = false;
			} else {
				_haveActorSpeechMsg = true;
			}
		}
	}

	for (int i = 0; i < _numActors; i++) {
		// initActor runs before the fields are read, so that those an old file lacks do not keep
		// values from the game that was running.
		if (s->isLoading())
			_actors[i].initActor(-1);
		_actors[i].saveLoadWithSerializer(s);
	}

	// The sound front end's own members.
	if (_soundFrontEnd)
		_soundFrontEnd->saveLoadWithSerializer(s);

	// Older files hold fewer slots; the rest start dead.
	if (s->isLoading())
		memset(vm.slot, 0, sizeof(vm.slot));
	// The count must match what the file holds, or the read would eat into the objects that
	// follow: 25 slots up to version 8, 40 in versions 9 to 19, all of them later. Saving writes
	// all.
	const int slots = s->isSaving() ? NUM_SCRIPT_SLOT : version <= 8 ? 25 : version <= 19 ? 40 : NUM_SCRIPT_SLOT;
	s->saveLoadArrayOf(vm.slot, slots, sizeof(ScriptSlot), kScriptSlotEntries);
	// The memset above left cycle at 0 and these files have no value for it. runAllScripts numbers
	// its passes from 1, so without this step it would never pick up a script of such a file.
	if (s->isLoading() && version <= 45) {
		for (int i = 0; i < NUM_SCRIPT_SLOT; i++)
			vm.slot[i].cycle = 1;
	}

	s->saveLoadArrayOf(_objs, _numLocalObjects, sizeof(ObjectData), kObjectEntries);
	// For files up to version 12, the entries from _roomObjectCount on get number 0, so that a
	// search for an object does not find a leftover there.
	if (s->isLoading() && version <= 12) {
		for (int i = _roomObjectCount; i < _numLocalObjects; i++)
			if (i >= 0)
				_objs[i].number = 0;
	}

	s->saveLoadArrayOf(_verbs, _numVerbs, sizeof(VerbSlot), kVerbEntries);
	s->saveLoadArrayOf(vm.nest, kMaxScriptNesting, sizeof(NestedScript), kNestEntries);
	s->saveLoadArrayOf(_sentence, NUM_SENTENCE, sizeof(SentenceTab), kSentenceEntries);
	// The literal counts 6, 16 and 20 in this group are part of the format. An array that grows
	// needs a new version and a choice of count like the one made for vm.slot.
	s->saveLoadArrayOf(_string, 6, sizeof(StringTab), kStringEntries);
	s->saveLoadArrayOf(_colorCycles, 16, sizeof(ColorCycle), kColorCycleEntries);
	if (stored(s, 13))
		s->saveLoadArrayOf(_scaleSlots, 20, sizeof(ScaleSlot), kScaleSlotEntries);

	saveOrLoadResources(s);

	s->saveLoadArrayOf(_objectOwners, _numGlobalObjects, 1, kFileByte);
	s->saveLoadArrayOf(_objectStates, _numGlobalObjects, 1, kFileByte);
	// Without the array nothing is written and nothing is read, so it has to exist at the load
	// just when it existed at the save.
	if (_objectRooms)
		s->saveLoadArrayOf(_objectRooms, _numGlobalObjects, 1, kFileByte);

	// The size is not in the file; it comes from the engine's setup. Note the two kinds of version
	// below: stored looks at the file's format, while _version belongs to the game, and
	// _roomColorMap needs a format of at least 21 and a game of at most version 4.
	if (_shadowPaletteSize) {
		s->saveLoadArrayOf(_shadowPalette, _shadowPaletteSize, 1, kFileByte);
		if (stored(s, 21) && _version <= 4)
			s->saveLoadArrayOf(_roomColorMap, 256, 1, kFileByte);
	}

	// _palFadeSteps is stored from version 10 on. For an older file it still holds the value from
	// before the load, and anything but 0 would make the next step read a fade that the file does
	// not contain.
	if (s->isLoading() && version <= 9)
		_palFadeSteps = 0;
	// An engine that has not faded yet has no buffers, so they are allocated before data is read
	// into them. Both hold 768 values, 256 colours of three components; the target takes one byte
	// for each and the current state 16 bits.
	if (_palFadeSteps) {
		if (!_palFadeTarget)
			_palFadeTarget = (byte *)calloc(768, 1);
		if (!_palFadeCurrent)
			_palFadeCurrent = (uint16 *)calloc(768, sizeof(uint16));
		s->saveLoadArrayOf(_palFadeTarget, 768, 1, kFileByte);
		s->saveLoadArrayOf(_palFadeCurrent, 768, 2, kFileUint16);
	}

	if (s->isLoading()) {
		// _basePalette is stored from version 53 on; for older files the current palette, read
		// with the main table, takes its place.
		if (version <= 52)
			memcpy(_basePalette, _currentPalette, sizeof(_basePalette));
		// _cycledColors is stored from version 60 on. Clearing it keeps marks of the previous game
		// from surviving the load.
		if (version <= 59)
			memset(_cycledColors, 0, sizeof(_cycledColors));
	}

	s->saveLoadArrayOf(_objectClasses, _numGlobalObjects, 4, kFileUint32);

	// Two games keep a variable that must not come back from the save.
	const int32 var120 = _numVariables > 120 ? _globalVars[120] : 0;
	const int32 var98 = _numVariables > 98 ? _globalVars[98] : 0;

	if (stored(s, 38))
		s->saveLoadArrayOf(_roomVars, _numRoomVariables, 4, kFileInt32);
	// Files up to version 14 hold the globals in 16 bits, later ones in 32. This choice concerns
	// the file alone: the element size in memory stays at 4.
	s->saveLoadArrayOf(_globalVars, _numVariables, 4, stored(s, 15) ? kFileInt32 : kFileInt16);

	// The load has just replaced all globals, so the value set aside above goes back in. When
	// saving, this changes nothing.
	if (_gameId == GID_TENTACLE && _numVariables > 120)
		_globalVars[120] = var120;
	if (_gameId == GID_ATLANTIS && _numVariables > 98)
		_globalVars[98] = var98;

	// Eight bit variables share one byte, so 2048 of them take 256 bytes.
	s->saveLoadArrayOf(_bitVars, _numBitVariables / 8, 1, kFileByte);

	// The list of locks has no count. Each lock is a type byte and a 16-bit index, and a type of
	// 0xFF ends the list, so no resource type may have that number. Index 0 is not written.
	if (s->isSaving()) {
		for (int type = rtFirst; type <= rtLast; type++) {
			for (int idx = 1; idx < res.num[type]; idx++) {
				if (res.isLocked(type, idx)) {
					s->saveByte((byte)type);
					s->saveUint16((uint16)idx);
				}
			}
		}
		s->saveByte(0xFF);
	} else {
		byte type;
		// Testing failed() first ends the loop on a file that breaks off, where the closing 0xFF
		// would never come.
		while (!s->failed() && (type = s->loadByte()) != 0xFF) {
			const uint16 idx = s->loadUint16();
			// type has to be checked before it serves as an index into res.num, so the order of
			// these tests matters.
			if (type < rtFirst || type > rtLast || idx >= res.num[type]) {
				s->fail("a locked resource is out of range");
				break;
			}
			res.lock(type, idx);
		}
	}

	if (stored(s, 24)) {
		// Zeroed first, so that fields a load does not fill read as no track playing.
		SavedCD cd = {};
		if (s->isSaving()) {
			const AudioCDManager::Status status = AudioCDManager::instance().getStatus();
			cd.playing = status.playing ? 1 : 0;
			cd.track = status.track;
			cd.start = (uint32)status.start;
			cd.duration = (uint32)status.duration;
			cd.numLoops = status.numLoops;
		}
		s->saveLoadEntries(&cd, kCDEntries);
		// A track that loops for ever is music the room expects to hear; one played once is over.
		if (s->isLoading() && !s->failed() && cd.playing && cd.numLoops < 0 && _soundFrontEnd)
			_soundFrontEnd->startCdTrack(cd.track, cd.numLoops, (int)cd.start, (int)cd.duration);
	}

	// A temporary save leaves the music state out unless _saveSoundFlag is set. Nothing is written
	// in its place, so a load has to run with the same two flags as the save did.
	if (_imusePlayer && (_saveSoundFlag || !_saveTemporaryState))
		_imusePlayer->saveOrLoad(s, this);
}

void ScummEngine_v5::saveOrLoad(Serializer *s) {
	ScummEngine::saveOrLoad(s);
	// The block is 136 bytes long: four images of 16 values with 2 bytes each make 128, and the
	// hotspots add 8. Neither call has a version range, hence the test around both.
	if (stored(s, 44)) {
		for (int i = 0; i < 4; i++)
			s->saveLoadArrayOf(_builtinCursorImages[i], 16, 2, kFileUint16);
		s->saveLoadArrayOf(_builtinCursorHotspots, 8, 1, kFileByte);
	}
}

void ScummEngine_v7::saveOrLoad(Serializer *s) {
	ScummEngine::saveOrLoad(s);
	// This part lies between the base data and the subtitles, and its presence depends on the
	// player existing, at the load as at the save.
	if (_imuseDigitalPlayer)
		_imuseDigitalPlayer->saveOrLoad(s);
	// No version test is needed here, since each row of kSubtitleEntries starts at 61. The queue
	// position has no table, so it is guarded by a test with the same number.
	s->saveLoadArrayOf(_subtitleQueue, kSubtitleQueueSize, sizeof(SubtitleText), kSubtitleEntries);
	if (stored(s, 61))
		s->saveLoadArrayOf(&_subtitleQueuePos, 1, 4, kFileInt32);
}

void ScummEngine_v60he::saveOrLoad(Serializer *s) {
	ScummEngine::saveOrLoad(s);
	// _arraySlot tells which script slot owns each array. nukeArrays goes by it when a script
	// ends, so it has to match the restored slots. Without the table a count of 0 is passed.
	s->saveLoadArrayOf(_arraySlot, _arraySlot ? _numArray : 0, 1, kFileByte);
}

void ScummEngine_v70he::saveOrLoad(Serializer *s) {
	ScummEngine_v60he::saveOrLoad(s);
	s->saveLoadEntries(this, kHE70Entries);
}

void ScummEngine_v71he::saveOrLoad(Serializer *s) {
	ScummEngine_v70he::saveOrLoad(s);
	// All kNumPolygons entries are stored, used or not, so changing that constant changes the
	// format. The rows start at version 40.
	s->saveLoadArrayOf(_wiz->_polygons, Wiz::kNumPolygons, sizeof(Wiz::WizPolygon), kPolygonEntries);
}

void ScummEngine_v90he::saveOrLoad(Serializer *s) {
	ScummEngine_v71he::saveOrLoad(s);
	_sprite->saveOrLoadSpriteData(s);
	s->saveLoadEntries(&_floodFillState, kFloodEntries);
	s->saveLoadEntries(this, kHE90Entries);
}

void ScummEngine_v99he::saveOrLoad(Serializer *s) {
	ScummEngine_v90he::saveOrLoad(s);
	// One palette more than _numPalettes is stored: with 16 palettes, that is 17 * 1024 = 17408
	// bytes.
	if (_hePalettes)
		s->saveLoadArrayOf(_hePalettes, (_numPalettes + 1) * 1024, 1, kFileByte);
}

// The calls go from here through v99, v90, v71, v70 and v60 down to ScummEngine before anything is
// stored. The base part therefore comes first in the file and kHE100Entries last.
void ScummEngine_v100he::saveOrLoad(Serializer *s) {
	ScummEngine_v99he::saveOrLoad(s);
	s->saveLoadEntries(this, kHE100Entries);
}


} // End of namespace Scumm

#pragma GCC diagnostic pop
