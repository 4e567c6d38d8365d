// Broken Sword 1: the logic engine: each cycle every live object's logic mode, and the start scripts.
#include "sword1/logic.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sword1/eventman.h"
#include "sword1/menu.h"
#include "sword1/mouse.h"
#include "sword1/music.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/router.h"
#include "sword1/screen.h"
#include "sword1/sound.h"
#include "sword1/sword1.h"
#include "sword1/text.h"

#include <cstring>

namespace Sword1 {

// Runs the game world one cycle at a time. engine() visits the objects of each live section, gives
// those with the logic bit a turn in processLogic(), then puts the ones on the shown screen on the
// draw and mouse lists. processLogic() is a state machine on the object's kObjLogic word: scripts
// run through scriptManager(), and the mcodes they call change that word so the next step walks,
// speaks, animates or waits. Script variables form one static array, and the speech flags are a
// single set for the whole engine. initialize() must come before engine(), because it creates the
// event manager.
int32 Logic::_scriptVars[kNumScriptVars];

namespace {

// Start scripts: ops 1 and 2 call fnCallfn, 3-5 set a variable, 6 the start position, 7 and
// 8 continue with another script, 0 ends. Values are little-endian.
const uint8 kStartNewGame[] = {1, 9, 4, 6, 0xE1, 0x01, 0x9D, 0x01, 4, 0x00, 0x00, 0x01, 0};
const uint8 kStartRestart[] = {6, 0xE1, 0x01, 0x9D, 0x01, 4, 0x00, 0x00, 0x01, 0};
const uint8 kStartCommon87[] = {3, 0x90, 0x00, 2, 1, 11, 24, 1, 10, 8, 0};

struct StartScript {
	const uint8 *data;
	uint32 size;
};

// Bounds the entry numbers at 0 to 87, and also caps how often one start script may continue with
// another.
const int kStartScriptCount = 88;
// startInSection() takes nothing above this, so the common scripts can't be chosen as a position.
const int kLastStartPosition = 80;
// Op 8 counts from here: an operand of 6 selects entry 81 + 6 = 87.
const int kCommonScriptBase = 81;

// The start positions that have a script. Of positions 2 to 80 only which exist is known, not
// their steps: they start the section with the game as it stands.
const uint8 kStartSectionOnly[] = {0};
// Both ends of a pair belong to the range, so {14, 14} stands for position 14 alone.
const uint8 kStartPositionRanges[][2] = {
	{2, 5}, {7, 8}, {11, 12}, {14, 14}, {17, 27}, {31, 32}, {35, 40}, {45, 45}, {47, 50}, {53, 63}, {65, 67},
	{69, 69}, {71, 73}, {80, 80}
};

// Gives null data and size 0 for an entry without a script; callers have to test data before
// running it.
StartScript startScript(int entry) {
	switch (entry) {
	case 0:
		return {kStartNewGame, sizeof(kStartNewGame)};
	case 1:
		return {kStartRestart, sizeof(kStartRestart)};
	case 87:
		return {kStartCommon87, sizeof(kStartCommon87)};
	default:
		for (const uint8 *range : kStartPositionRanges)
			if (entry >= range[0] && entry <= range[1])
				return {kStartSectionOnly, sizeof(kStartSectionOnly)};
		return {nullptr, 0};
	}
}

// A script variable and its start value. The list needs only the non-zero ones, because
// initialize() clears the whole array first.
struct InitialVar {
	uint16 var;
	int32 value;
};

const InitialVar kInitialVars[] = {
	{42, 448}, {43, 378}, {51, 1}, {92, 1}, {147, 71}, {201, 1}, {209, 1}, {215, 1}, {242, 2}, {244, 1},
	{246, 3}, {247, 1}, {253, 1}, {297, 1}, {398, 1}, {508, 1}, {605, 1}, {606, 1}, {701, 1}, {709, 1},
	{773, 1}, {843, 1}, {907, 1}, {923, 1}, {966, 1}, {988, 2}, {1102, 48}, {1103, 45}, {1104, 47},
	{1105, 49}, {1106, 50}, {1107, 52}, {1108, 54}
};

// A logic step that goes on to the object's next mode at once.
const int kLogicGoOn = 1;
// Has to stay zero and kLogicGoOn non-zero: the loop in processLogic() tests the result as a plain
// truth value.
const int kLogicTurnEnds = 0;
// One object's turn goes through at most this many mode steps: a script that never ends
// its turn is damaged data.
const int kMaxStepsPerTurn = 100000;

} // End of anonymous namespace

// The router is made here, but the text and event managers stay null until initialize(). The
// screen is told that there is no text manager yet.
Logic::Logic(ObjectMan *objMan, ResMan *resMan, Screen *screen, Mouse *mouse, Sound *sound, Music *music, Menu *menu,
             OSystem *system, Audio::Mixer *mixer)
    : _objMan(objMan), _system(system), _mixer(mixer), _resMan(resMan), _screen(screen), _sound(sound), _mouse(mouse),
      _router(new Router(objMan, resMan)), _textMan(nullptr), _eventMan(nullptr), _menu(menu), _music(music),
      _newScript(0), _speechRunning(0), _speechFinished(1), _textRunning(0), _speechClickDelay(0) {
	_screen->setTextManager(nullptr);
}

// Deletes the three helpers this class creates itself; the objects handed to the constructor are
// left to their owner.
Logic::~Logic() {
	delete _textMan;
	delete _router;
	delete _eventMan;
}

// Can be called again for a new start: the variables are rebuilt from zero and the old managers
// are replaced.
void Logic::initialize() {
	memset(_scriptVars, 0, sizeof(_scriptVars));
	for (const InitialVar &v : kInitialVars)
		_scriptVars[v.var] = v.value;
	// Numbers a run of variables upwards: 1058 gets 1, 1059 gets 2, and so on to 1101, which gets
	// 44.
	for (int k = 0; k <= 1101 - 1058; k++)
		_scriptVars[1058 + k] = k + 1;
	// Variables 1109 to 1122 get 56 to 69.
	for (int k = 0; k <= 1122 - 1109; k++)
		_scriptVars[1109 + k] = 56 + k;
	// Variables 1123 to 1126 get 71 to 74.
	for (int k = 0; k <= 1126 - 1123; k++)
		_scriptVars[1123 + k] = 71 + k;
	if (SwordEngine::_systemVars.isDemo)
		_scriptVars[DEMO_FLAG] = 1;

	delete _eventMan;
	_eventMan = new EventManager();
	delete _textMan;
	_textMan = new Text(_objMan, _resMan, SwordEngine::_systemVars.language == 5);
	// The screen has to get the new pointer, since the text manager it held until now has just
	// been deleted.
	_screen->setTextManager(_textMan);
	_textRunning = _speechRunning = 0;
	// No speech running but speech finished is the resting state that speechDriver() also restores
	// after each line.
	_speechFinished = 1;
	_router->resetPlayerTarget();
}

// Works on unsigned 16-bit values, so callers cast their sums first. The lower bound is tested
// first and wins for a value below it, even if max is smaller than min.
int32 Logic::clampToRange(uint16 min, uint16 value, uint16 max) {
	if (value < min)
		return min;
	if (value > max)
		return max;
	return value;
}

// The order is fixed: sections ascending, objects ascending within them. What an object does to a
// later one is therefore seen in this cycle, and what it does to an earlier one in the next.
void Logic::engine() {
	debug(8, "\n\nNext logic cycle");
	_eventMan->serviceGlobalEventList();
	for (uint16 section = 0; section < kTotalSections; section++) {
		if (!_objMan->sectionAlive(section))
			continue;
		const uint32 count = _objMan->fetchNoObjects(section);
		for (uint32 index = 0; index < count; index++) {
			// A script may have closed the section it runs in.
			if (!_objMan->sectionAlive(section))
				break;
			// The section is the upper half of the id and the index the lower: object 7 of section
			// 0x19 is 0x190007.
			const uint32 id = (uint32)section << 16 | index;
			Object *compact = _objMan->fetchObject(id);
			if (compact->has(kObjStatus, kStatusLogic)) {
				const int32 mode = compact->get(kObjLogic);
				// Only these three modes are open to an event here; an object that is speaking or
				// animating isn't offered one. The check comes before processLogic(), which reads
				// the mode afresh and so acts on a change at once.
				if (compact->has(kObjStatus, kStatusEvents) &&
				    (mode == kLogicIdle || mode == kLogicWalk || mode == kLogicPauseForEvent))
					_eventMan->checkForEvent(compact, (int32)id);
				debug(7, "Logic::engine: handling compact %d (%X)", (int)id, id);
				processLogic(compact, id);
				if (!_objMan->sectionAlive(section))
					break;
				// Fetched again instead of reusing the pointer from before the turn, as
				// scriptManager() does after a script has run.
				compact = _objMan->fetchObject(id);
				// A sync lives until the end of the receiver's own turn. One sent by an earlier
				// object is seen in this cycle, one sent by a later object in the next.
				compact->set(kObjSync, 0);
			}
			// Stands outside the logic test, so an object whose logic bit is off can still be
			// drawn and touched by the mouse.
			if (compact->get(kObjScreen) == _scriptVars[SHOWN_SCREEN]) {
				const int32 status = compact->get(kObjStatus);
				if (status & kStatusForeground)
					_screen->addToGraphicList(0, id);
				if (status & kStatusSort)
					_screen->addToGraphicList(1, id);
				if (status & kStatusBackground)
					_screen->addToGraphicList(2, id);
				if (status & kStatusMouse)
					_mouse->addToList(id, compact);
			}
		}
	}
}

// Repeats mode steps until one ends the turn. A script that calls fnPause() therefore has its
// first pause step in the same turn, not a cycle later.
void Logic::processLogic(Object *compact, uint32 id) {
	int steps = 0;
	int goOn;
	do {
		if (++steps > kMaxStepsPerTurn)
			error("compact %d: its logic did not end its turn after %d steps (mode %d)", (int)id, kMaxStepsPerTurn,
			      (int)compact->get(kObjLogic));
		const int32 mode = compact->get(kObjLogic);
		switch (mode) {
		case kLogicIdle:
			goOn = kLogicTurnEnds;
			break;
		case kLogicPause:
		case kLogicPauseForEvent:
			// The count is tested before it is lowered. A pause of 3 ends three turns, leaving 2,
			// 1 and 0, and the script goes on in the fourth; a pause of 0 costs no turn.
			if (compact->get(kObjPause)) {
				compact->set(kObjPause, compact->get(kObjPause) - 1);
				goOn = kLogicTurnEnds;
			} else {
				compact->set(kObjLogic, kLogicScript);
				goOn = kLogicGoOn;
			}
			break;
		// Ends this turn only: the mode is already back to script, so an object that still has its
		// logic bit continues in the next cycle.
		case kLogicQuit:
			compact->set(kObjLogic, kLogicScript);
			goOn = kLogicTurnEnds;
			break;
		case kLogicWaitForSync:
			if (compact->get(kObjSync)) {
				compact->set(kObjLogic, kLogicScript);
				goOn = kLogicGoOn;
			} else {
				goOn = kLogicTurnEnds;
			}
			break;
		case kLogicChoose:
			// Set before the call, as in the script mode, so that RUNNING_ID names the object
			// whose turn it is.
			_scriptVars[RUNNING_ID] = (int32)id;
			goOn = _menu->chooserLogic(compact) ? kLogicGoOn : kLogicTurnEnds;
			break;
		case kLogicScript:
			_scriptVars[RUNNING_ID] = (int32)id;
			goOn = scriptManager(compact, id);
			break;
		case kLogicWalk:
			goOn = logicWalk(compact, id);
			break;
		case kLogicSpeech:
			goOn = speechDriver(compact);
			break;
		case kLogicFullAnim:
			goOn = fullAnimDriver(compact);
			break;
		case kLogicAnim:
			goOn = animDriver(compact);
			break;
		case kLogicRestart: {
			const int32 level = compact->get(kObjTreeLevel);
			if (level < 0 || level > kMaxTreeLevel)
				error("compact %d: script level %d outside 0-%d", (int)id, (int)level, kMaxTreeLevel);
			// A position equal to the script id means the start of the script, because
			// scriptManager() passes on only the low 16 bits.
			compact->set(kObjTreePcs + level, compact->get(kObjTreeScriptIds + level));
			compact->set(kObjLogic, kLogicScript);
			goOn = kLogicGoOn;
			break;
		}
		case kLogicBookmark:
			// Puts back the level and the ten words after it, the same block that fnSetBookmark()
			// saved.
			for (int w = 0; w < 11; w++)
				compact->set(kObjTreeLevel + w, compact->get(kObjBookmark + w));
			// This one object doesn't return to its bookmark: fnSuicide() clears its status, so it
			// gets no further turns.
			if (id == 0x4F0001) {
				fnSuicide(compact, (int32)id, 0, 0, 0, 0, 0, 0);
				goOn = kLogicTurnEnds;
			} else {
				compact->set(kObjLogic, kLogicScript);
				goOn = kLogicGoOn;
			}
			break;
		case kLogicWaitForTalk:
		case kLogicStartTalk: {
			// The return flag holds the id of the other object while this one waits for its
			// talk-wait bit.
			const int32 other = compact->get(kObjReturnFlag);
			if (_objMan->fetchObject((uint32)other)->has(kObjStatus, kStatusTalkWait)) {
				compact->set(kObjLogic, kLogicScript);
				// On success the return flag still holds the other's id. A start that gives up
				// sets it to 0, so the script can tell the two apart; kLogicWaitForTalk has no
				// such way out and keeps waiting.
				goOn = kLogicGoOn;
			} else if (mode == kLogicStartTalk && !_eventMan->eventValid(other)) {
				compact->set(kObjReturnFlag, 0);
				compact->set(kObjLogic, kLogicScript);
				goOn = kLogicGoOn;
			} else {
				goOn = kLogicTurnEnds;
			}
			break;
		}
		case kLogicNewScript: {
			const int32 level = compact->get(kObjTreeLevel);
			if (level < 0 || level > kMaxTreeLevel)
				error("compact %d: script level %d outside 0-%d", (int)id, (int)level, kMaxTreeLevel);
			// Replaces the script on the current level instead of adding one. _newScript is a
			// single slot for all objects, used up in the step after the script that called
			// fnNewScript() stops.
			compact->set(kObjTreePcs + level, _newScript);
			compact->set(kObjTreeScriptIds + level, _newScript);
			compact->set(kObjLogic, kLogicScript);
			goOn = kLogicGoOn;
			break;
		}
		default:
			error("Fatal error: compact %d's logic == %X!", (int)id, (uint32)mode);
		}
	} while (goOn);
}

// Runs the script on the object's current level. When it ends, the level below is resumed within
// the same call; when an mcode stops it, the resume position is saved and processLogic() looks at
// the mode the mcode may have set.
int Logic::scriptManager(Object *compact, uint32 id) {
	for (;;) {
		const int32 level = compact->get(kObjTreeLevel);
		if (level < 0 || level > kMaxTreeLevel)
			error("compact %d: script level %d outside 0-%d", (int)id, (int)level, kMaxTreeLevel);
		const int32 script = compact->get(kObjTreeScriptIds + level);
		const int32 position = compact->get(kObjTreePcs + level);
		debug(8, "\nInterpreting %d@%d: script %X from %X", (int)id, (int)level, (uint32)script, (uint32)position);
		byte *module = _resMan->openScript((uint32)script);
		// The script id picks the module, and the low 16 bits of the position say where to go on
		// inside it.
		const int ret = interpretScript(compact, (int)id, module, script, position & 0xFFFF);
		_resMan->closeScript((uint32)script);
		// The script may have left the section of its object.
		if (!_objMan->sectionAlive((uint16)(id >> 16)))
			return kLogicTurnEnds;
		compact = _objMan->fetchObject(id);
		if (ret) {
			const int32 now = compact->get(kObjTreeLevel);
			if (now < 0 || now > kMaxTreeLevel)
				error("compact %d: script level %d outside 0-%d", (int)id, (int)now, kMaxTreeLevel);
			// An mcode may have started a new level; the position belongs to the one that ran.
			compact->set(kObjTreePcs + level, ret);
			return kLogicGoOn;
		}
		// The lowest level has nothing to return to, so a base script must idle, restart or
		// switch, never simply end.
		if (level == 0)
			error("ScriptManager: basescript %d for cpt %d ended!", (int)script, (int)id);
		// Drops to the caller's level, whose saved position lies after the call that started the
		// ended script.
		compact->set(kObjTreeLevel, level - 1);
	}
}

// Shows one route entry per turn. The route ends at an entry whose frame is kWalkEnd or at the end
// of the array, and the script resumes in the next cycle.
int Logic::logicWalk(Object *compact, uint32 id) {
	Route route = _objMan->fetchRoute(compact, id);
	const int32 walkPc = compact->get(kObjWalkPc);
	if (walkPc < 0 || walkPc >= kRouteSize)
		error("compact %d: walk position %d outside its %d-entry route", (int)id, (int)walkPc, kRouteSize);
	// For the player, 1 means a walk under way. Values 2 and 3 ask for it to stop: 2 at the next
	// change from step 5 to step 0 once past entry 5, 3 at once.
	if (id == kPlayerId && _scriptVars[PLAYER_WALKING] == 0)
		_scriptVars[PLAYER_WALKING] = 1;

	compact->set(kObjResource, compact->get(kObjWalkResource));
	compact->setBits(kObjStatus, kStatusScaled);
	compact->set(kObjFrame, route.get(walkPc, kWalkFrame));
	compact->set(kObjXcoord, route.get(walkPc, kWalkX));
	compact->set(kObjYcoord, route.get(walkPc, kWalkY));
	compact->set(kObjDir, route.get(walkPc, kWalkDir));
	compact->set(kObjAnimX, compact->get(kObjXcoord));
	compact->set(kObjAnimY, compact->get(kObjYcoord));

	if (id == kPlayerId) {
		const int32 walking = _scriptVars[PLAYER_WALKING];
		if ((walking == 2 && walkPc > 5 && route.get(walkPc - 1, kWalkStep) == 5 && route.get(walkPc, kWalkStep) == 0) ||
		    walking == 3) {
			const int32 dir = compact->get(kObjDir);
			// Frames from 96 on are the standing ones, one for each direction, as in fnStand().
			compact->set(kObjFrame, dir + 96);
			// The first entry has none before it: the player stops where it is.
			if (dir != 2 && dir != 6 && walkPc > 0) {
				compact->set(kObjXcoord, route.get(walkPc - 1, kWalkX));
				compact->set(kObjYcoord, route.get(walkPc - 1, kWalkY));
				compact->set(kObjAnimX, compact->get(kObjXcoord));
				compact->set(kObjAnimY, compact->get(kObjYcoord));
			}
			compact->set(kObjLogic, kLogicScript);
			// fnWalk() had set this to 1; 0 tells the script that the walk was cut short.
			compact->set(kObjReturnFlag, 0);
			_scriptVars[PLAYER_WALKING] = 0;
			// Marks the next entry as the end, so the common end test below sees a finished route.
			if (walkPc + 1 < kRouteSize)
				route.set(walkPc + 1, kWalkFrame, kWalkEnd);
			if (_scriptVars[PLAYER_WALK_FLAG] == 2)
				_scriptVars[PLAYER_WALK_FLAG] = 0;
		}
	}

	const int32 next = walkPc + 1;
	compact->set(kObjWalkPc, next);
	if (next >= kRouteSize || route.get(next, kWalkFrame) == kWalkEnd) {
		compact->set(kObjLogic, kLogicScript);
		if (id == kPlayerId && (_scriptVars[PLAYER_WALKING] == 1 || _scriptVars[PLAYER_WALKING] == 2)) {
			_scriptVars[PLAYER_WALKING] = 0;
			if (_scriptVars[PLAYER_WALK_FLAG] == 2)
				_scriptVars[PLAYER_WALK_FLAG] = 0;
		}
	}
	return kLogicTurnEnds;
}

// Reads one 12-byte entry from a table that follows the resource header: a 32-bit count, then x, y
// and frame for each entry. Entry 3 starts 4 + 36 bytes after the header.
void Logic::animEntry(uint32 table, int32 entry, int32 *x, int32 *y, int32 *frame) {
	byte *data = _resMan->resOpenAndFetch(table);
	const uint32 size = ResMan::resSize(data);
	const uint32 count = size >= kHeaderSize + 4 ? READ_LE_UINT32(data + kHeaderSize) : 0;
	// Checks the stored count as well as the real size. With room for 30 bytes of entries, 30 / 12
	// allows entries 0 and 1 whatever the count says. A resource too short for a count gets 0,
	// which fails before the subtraction can wrap.
	if (entry < 0 || (uint32)entry >= count || (size - kHeaderSize - 4) / 12 <= (uint32)entry)
		error("animation table %08X: entry %d outside its %u entries", table, (int)entry, count);
	const byte *e = data + kHeaderSize + 4 + 12 * entry;
	*x = (int32)READ_LE_UINT32(e);
	*y = (int32)READ_LE_UINT32(e + 4);
	*frame = (int32)READ_LE_UINT32(e + 8);
	_resMan->resClose(table);
}

// Handles one turn of a spoken or written line, then moves the speaker's animation on. The line
// ends by click, by the end of the voice or, without a voice, when its time runs out.
int Logic::speechDriver(Object *compact) {
	// fnISpeak() sets the delay to 3, so the click that led to the line can't also skip it: clicks
	// count from the fourth turn.
	if (!_speechClickDelay && (_mouse->buttonEvents() & kBsLeftDown))
		_speechFinished = 1;
	if (_speechClickDelay)
		_speechClickDelay--;

	if (_speechRunning) {
		if (_sound->isSpeechFinished())
			_speechFinished = 1;
	} else {
		if (!compact->get(kObjSpeechTime))
			_speechFinished = 1;
		else
			compact->set(kObjSpeechTime, compact->get(kObjSpeechTime) - 1);
	}

	// Cleans up before the script resumes. The text object's status goes to 0 too, or engine()
	// would go on listing it for drawing.
	if (_speechFinished) {
		if (_speechRunning)
			_sound->haltSpeech();
		compact->set(kObjLogic, kLogicScript);
		if (_textRunning) {
			const uint32 textId = (uint32)compact->get(kObjTextId);
			_textMan->releaseText(textId);
			_objMan->fetchObject(textId)->set(kObjStatus, 0);
		}
		_textRunning = 0;
		_speechRunning = 0;
		_speechFinished = 1;
	}

	const uint32 table = (uint32)compact->get(kObjAnimResource);
	if (table) {
		byte *data = _resMan->resOpenAndFetch(table);
		const uint32 count = ResMan::resSize(data) >= kHeaderSize + 4 ? READ_LE_UINT32(data + kHeaderSize) : 0;
		_resMan->resClose(table);
		int32 pc = compact->get(kObjAnimPc) + 1;
		// Entry 0 is the resting pose: shown when the line is over, when the table is used up and
		// while the voice is quiet.
		bool restart = _speechFinished || pc < 0 || (uint32)pc >= count;
		if (_speechRunning && !_sound->isVoiceLoud())
			restart = true;
		if (restart)
			pc = 0;
		compact->set(kObjAnimPc, pc);
		int32 x, y, frame;
		animEntry(table, pc, &x, &y, &frame);
		// A scaled speaker keeps the draw position that fnISpeak() took from its feet; otherwise
		// the table gives it.
		if (!compact->has(kObjStatus, kStatusScaled)) {
			compact->set(kObjAnimX, x);
			compact->set(kObjAnimY, y);
		}
		compact->set(kObjFrame, frame);
	}
	return kLogicTurnEnds;
}

// Plays a table that moves the object itself: each entry sets the feet as well as the draw
// position. A table of three entries takes three turns, and the script resumes in the fourth; a
// sync ends it early.
int Logic::fullAnimDriver(Object *compact) {
	if (compact->get(kObjSync)) {
		compact->set(kObjLogic, kLogicScript);
		return kLogicGoOn;
	}
	const uint32 table = (uint32)compact->get(kObjAnimResource);
	const int32 pc = compact->get(kObjAnimPc);
	int32 x, y, frame;
	animEntry(table, pc, &x, &y, &frame);
	compact->set(kObjXcoord, x);
	compact->set(kObjAnimX, x);
	compact->set(kObjYcoord, y);
	compact->set(kObjAnimY, y);
	compact->set(kObjFrame, frame);
	compact->set(kObjAnimPc, pc + 1);
	byte *data = _resMan->resOpenAndFetch(table);
	if ((uint32)(pc + 1) >= READ_LE_UINT32(data + kHeaderSize))
		compact->set(kObjLogic, kLogicScript);
	_resMan->resClose(table);
	return kLogicTurnEnds;
}

// Like fullAnimDriver(), but the feet stay put, and for a scaled object the draw position does
// too.
int Logic::animDriver(Object *compact) {
	if (compact->get(kObjSync)) {
		compact->set(kObjLogic, kLogicScript);
		return kLogicGoOn;
	}
	const uint32 table = (uint32)compact->get(kObjAnimResource);
	const int32 pc = compact->get(kObjAnimPc);
	int32 x, y, frame;
	animEntry(table, pc, &x, &y, &frame);
	if (!compact->has(kObjStatus, kStatusScaled)) {
		compact->set(kObjAnimX, x);
		compact->set(kObjAnimY, y);
	}
	compact->set(kObjFrame, frame);
	compact->set(kObjAnimPc, pc + 1);
	byte *data = _resMan->resOpenAndFetch(table);
	if ((uint32)(pc + 1) >= READ_LE_UINT32(data + kHeaderSize))
		compact->set(kObjLogic, kLogicScript);
	_resMan->resClose(table);
	return kLogicTurnEnds;
}

void Logic::updateScrollTarget() {
	Object *player = _objMan->fetchObject(kPlayerId);
	// The anchor is subtracted from the player's feet: x 900 with an anchor of 320 gives a target
	// of 580.
	_screen->setScrollTarget(player->get(kObjXcoord) - _scriptVars[SCROLL_ANCHOR_X],
	                         player->get(kObjYcoord) - _scriptVars[SCROLL_ANCHOR_Y]);
}

void Logic::runMouseScript(Object *cpt, int32 scriptId) {
	debug(9, "running mouse script %d", (int)scriptId);
	byte *module = _resMan->openScript((uint32)scriptId);
	// Starts at the beginning each time and drops the result, so a mouse script stopped by an
	// mcode isn't resumed.
	interpretScript(cpt, _scriptVars[HOVER_OBJECT], module, scriptId, scriptId & 0xFFFF);
	_resMan->closeScript((uint32)scriptId);
}

void Logic::newScreen(uint32 screen) {
	Object *player = _objMan->fetchObject(kPlayerId);
	// Screen 25 is section 0x19, where this door lives. Its picture depends on which place the
	// player is in and is set on entering or leaving.
	if ((screen == 25 || _scriptVars[SHOWN_SCREEN] == 25) && _scriptVars[180] == 4) {
		Object *door = _objMan->fetchObject(0x190007);
		if (player->get(kObjPlace) == 0x190008)
			fnFullSetFrame(door, 0x190007, 0xA07002A, 0xA070029, 0, 0, 0, 0);
		else
			fnFullSetFrame(door, 0x190007, 0xA07002C, 0xA07002B, 0, 0, 0, 0);
	}
	if (SwordEngine::_systemVars.justRestored) {
		fnAddHuman(nullptr, 0, 0, 0, 0, 0, 0, 0);
		// A walk isn't taken up again after a restore: the player is stood at the start position
		// and left idle.
		if (_scriptVars[PLAYER_WALKING]) {
			fnStandAt(player, kPlayerId, _scriptVars[START_X], _scriptVars[START_Y], _scriptVars[START_DIR],
			          _scriptVars[START_STANCE], 0, 0);
			fnIdle(player, kPlayerId, 0, 0, 0, 0, 0, 0);
			_scriptVars[PLAYER_WALKING] = 0;
		}
		// Cleared so that the next screen change takes the normal path below.
		SwordEngine::_systemVars.justRestored = 0;
		_music->startMusic(_scriptVars[CURRENT_MUSIC], 1);
		return;
	}
	// This is where the player really changes screen; fnEnterSection() only notes the new one in
	// PLAYER_SCREEN.
	player->set(kObjScreen, _scriptVars[PLAYER_SCREEN]);
	// Section 0 holds no floor: a start that gave no place leaves the player as he stands.
	if (!_scriptVars[START_PLACE])
		return;
	fnStandAt(player, kPlayerId, _scriptVars[START_X], _scriptVars[START_Y], _scriptVars[START_DIR],
	          _scriptVars[START_STANCE], 0, 0);
	fnChangeFloor(player, kPlayerId, _scriptVars[START_PLACE], 0, 0, 0, 0, 0);
}

// The call numbers of the start scripts. Functions 9 to 11 get no object because they don't use
// it; 12 and 13 take an object id as first argument.
void Logic::fnCallfn(int32 function, int32 a, int32 b, int32 c) {
	switch (function) {
	case 9:
		fnPlaySequence(nullptr, 0, a, 0, 0, 0, 0, 0);
		break;
	case 10:
		fnAddObject(nullptr, 0, a, 0, 0, 0, 0, 0);
		break;
	case 11:
		fnRemoveObject(nullptr, 0, a, 0, 0, 0, 0, 0);
		break;
	case 12:
		fnMegaSet(_objMan->fetchObject((uint32)a), a, b, c, 0, 0, 0, 0);
		break;
	case 13:
		fnNoSprite(_objMan->fetchObject((uint32)a), a, 0, 0, 0, 0, 0, 0);
		break;
	default:
		error("Illegal fnCallfn argument %d", (int)function);
	}
}

void Logic::runStartScript(const uint8 *data, uint32 size) {
	uint32 pos = 0;
	int jumps = 0;
	for (;;) {
		if (pos >= size)
			error("start script runs past its end");
		const uint8 op = data[pos++];
		// Compares with the bytes left instead of adding to pos, so the test can't overflow.
		auto need = [&](uint32 n) {
			if (n > size - pos)
				error("start script op %d runs past its end", op);
		};
		switch (op) {
		case 0:
			return;
		case 1:
			need(2);
			fnCallfn(data[pos], data[pos + 1], 0, 0);
			pos += 2;
			break;
		case 2:
			need(13);
			fnCallfn(data[pos], (int32)READ_LE_UINT32(data + pos + 1), (int32)READ_LE_UINT32(data + pos + 5),
			         (int32)READ_LE_UINT32(data + pos + 9));
			pos += 13;
			break;
		case 3:
			need(3);
			// The remainder keeps a variable number from the script inside the array.
			_scriptVars[READ_LE_UINT16(data + pos) % kNumScriptVars] = data[pos + 2];
			pos += 3;
			break;
		case 4:
			need(4);
			_scriptVars[READ_LE_UINT16(data + pos) % kNumScriptVars] = READ_LE_UINT16(data + pos + 2);
			pos += 4;
			break;
		case 5:
			need(6);
			_scriptVars[READ_LE_UINT16(data + pos) % kNumScriptVars] = (int32)READ_LE_UINT32(data + pos + 2);
			pos += 6;
			break;
		case 6:
			need(8);
			_scriptVars[START_X] = READ_LE_UINT16(data + pos);
			_scriptVars[START_Y] = READ_LE_UINT16(data + pos + 2);
			_scriptVars[START_DIR] = data[pos + 4];
			// The place is a 24-bit id, low byte first: bytes 0x05, 0x00, 0x19 give 0x190005.
			_scriptVars[START_PLACE] = data[pos + 5] | data[pos + 6] << 8 | data[pos + 7] << 16;
			pos += 8;
			break;
		case 7:
		case 8: {
			need(1);
			const int entry = op == 7 ? data[pos] : kCommonScriptBase + data[pos];
			const StartScript next = entry < kStartScriptCount ? startScript(entry) : StartScript{nullptr, 0};
			// A continuation doesn't come back, so scripts that lead to each other in a circle
			// would run forever without the jump limit.
			if (!next.data || ++jumps > kStartScriptCount)
				error("Starting in Section %d is not supported", entry);
			data = next.data;
			size = next.size;
			pos = 0;
			break;
		}
		default:
			error("Unexpected opcode in StartScript");
		}
	}
}

void Logic::startInSection(uint32 position) {
	bool special = false;
	uint32 entry = position;
	// Positions 956 to 962 stand for 56 to 62 with the common script 87 run afterwards.
	if (position >= 956 && position <= 962) {
		entry = position - 900;
		special = true;
	}
	// The range is checked while the number is still unsigned, so a huge position can't turn
	// negative in the cast.
	const StartScript script = entry <= (uint32)kLastStartPosition ? startScript((int)entry) : StartScript{nullptr, 0};
	if (!script.data)
		error("Starting in Section %d is not supported", (int)entry);
	// Set before the start script runs, so that the script can override both values.
	_scriptVars[START_STANCE] = 0;
	_scriptVars[895] = 0x2010001;
	runStartScript(script.data, script.size);
	if (special) {
		const StartScript common = startScript(87);
		runStartScript(common.data, common.size);
	}
	// There is no section for entry 0, the new game: it begins in section 1.
	fnEnterSection(_objMan->fetchObject(kPlayerId), kPlayerId, entry ? (int32)entry : 1, 0, 0, 0, 0, 0);
	SwordEngine::_systemVars.panelMode = kPanelNormal;
	SwordEngine::_systemVars.fadeOnScreenChange = 1;
}

} // End of namespace Sword1
