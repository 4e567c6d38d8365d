// Broken Sword 1: the mcode functions through which the game's scripts act on the world.
#include "common/debug.h"
#include "common/endian.h"
#include "sword1/animation.h"
#include "sword1/eventman.h"
#include "sword1/logic.h"
#include "sword1/menu.h"
#include "sword1/message.h"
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

// Implements the functions that game scripts call to act on the world. Most change words of an
// object, a script variable or another subsystem. Returning 1 lets the script go on; returning 0
// stops it, whereupon processLogic() in logic.cpp acts on the object's mode in the same turn.
// Answers go back through shared variables such as RESULT or the object's return flag. Some
// functions are also called directly from the engine with a null object, so those that ignore
// their object have to go on doing so.
#define SWORD1_MCODE_ENTRY(name) &Logic::name,
const Logic::McodeFunc Logic::kMcodeTable[kMcodeCount] = {SWORD1_MCODES(SWORD1_MCODE_ENTRY)};
#undef SWORD1_MCODE_ENTRY
#define SWORD1_MCODE_NAME(name) #name,
// Expanded from the same list as the function table, so name n belongs to function n. Reordering
// that list renumbers both.
const char *const Logic::kMcodeNames[kMcodeCount] = {SWORD1_MCODES(SWORD1_MCODE_NAME)};
#undef SWORD1_MCODE_NAME

namespace {

#define SWORD1_MCODE_COUNT(name) +1
// Each name adds 1 to the sum. Without the check a list that is too short would compile and leave
// null entries at the end of both arrays.
static_assert(0 SWORD1_MCODES(SWORD1_MCODE_COUNT) == Logic::kMcodeCount, "the mcode table holds 100 functions");
#undef SWORD1_MCODE_COUNT

bool isMega(const Object *compact) {
	const int32 type = compact->get(kObjType);
	return type == kTypeMega1 || type == kTypeMega2;
}

// Where another object stands: a walking character's feet, else the middle of the bottom of
// its mouse area.
void standingPoint(const Object *target, int32 *x, int32 *y) {
	// For anything that isn't a mega, a mouse area from x 100 to 140 gives x 120, at the area's
	// lower edge.
	if (isMega(target)) {
		*x = target->get(kObjXcoord);
		*y = target->get(kObjYcoord);
	} else {
		*x = (target->get(kObjMouseX1) + target->get(kObjMouseX2)) / 2;
		*y = target->get(kObjMouseY2);
	}
}

// Targets to which the player still walks when both mouse buttons are down; see fnWalk().
const uint32 kWalkerStandIds[] = {0x3F0000, 0x800002, 0x800003, 0x3F000B, 0x3F000D, 0x470002, 0x470003};

} // End of anonymous namespace

// Puts a script on top of the running one. The mode stays as it is, so after the mcode returns 0
// the new script starts in the same turn. The old level's position isn't touched here:
// scriptManager() fills it in.
void Logic::raiseTreeLevel(Object *compact, int32 id, int32 script) {
	const int32 level = compact->get(kObjTreeLevel) + 1;
	if (level < 0 || level > kMaxTreeLevel)
		error("Compact %d: script level exceeded in fnSubScript.", (int)id);
	compact->set(kObjTreeLevel, level);
	compact->set(kObjTreeScriptIds + level, script);
	// A position equal to the script id means its beginning.
	compact->set(kObjTreePcs + level, script);
}

// The table holds eight pairs of 32-bit ids, 64 bytes in all. Direction 3 has its animation at
// byte 24 after the header and its sprite at byte 28.
void Logic::megaTableEntry(uint32 table, int32 dir, uint32 *anim, uint32 *sprite) {
	byte *data = _resMan->resOpenAndFetch(table);
	if (dir < 0 || dir > 7 || ResMan::resSize(data) < kHeaderSize + 64)
		error("mega table %08X: no entry for direction %d", table, (int)dir);
	*anim = READ_LE_UINT32(data + kHeaderSize + 8 * dir);
	*sprite = READ_LE_UINT32(data + kHeaderSize + 8 * dir + 4);
	_resMan->resClose(table);
}

// The offsets are signed. Callers use them to decide whether a sprite is drawn scaled from the
// object's feet or at positions from the animation table.
void Logic::frameOffsets(uint32 sprite, int16 *x, int16 *y) {
	byte *data = _resMan->resOpenAndFetch(sprite);
	const byte *frame = _resMan->fetchFrame(data, 0);
	*x = (int16)READ_LE_UINT16(frame + kFrameOffsetX);
	*y = (int16)READ_LE_UINT16(frame + kFrameOffsetY);
	_resMan->resClose(sprite);
}

// ---- animation and drawing ----

int Logic::fnBackground(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// The three drawing bits exclude each other here and in the next two functions. With two of
	// them set, engine() would put the object on two lists.
	cpt->clearBits(kObjStatus, kStatusForeground | kStatusSort);
	cpt->setBits(kObjStatus, kStatusBackground);
	return 1;
}

int Logic::fnForeground(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	cpt->clearBits(kObjStatus, kStatusBackground | kStatusSort);
	cpt->setBits(kObjStatus, kStatusForeground);
	return 1;
}

int Logic::fnSort(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	cpt->clearBits(kObjStatus, kStatusForeground | kStatusBackground);
	cpt->setBits(kObjStatus, kStatusSort);
	return 1;
}

int Logic::fnNoSprite(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// Only drawing stops: the logic and mouse bits stay, so the object still runs and can be
	// clicked.
	cpt->clearBits(kObjStatus, kStatusForeground | kStatusBackground | kStatusSort);
	return 1;
}

int Logic::fnMegaSet(Object *cpt, int32, int32 walkData, int32 sprites, int32, int32, int32, int32) {
	cpt->set(kObjMegaResource, walkData);
	// Walking and standing take their sprite from this word, so it has to be set before fnStand()
	// or a walk.
	cpt->set(kObjWalkResource, sprites);
	return 1;
}

int Logic::fnAnim(Object *cpt, int32, int32 table, int32 sprite, int32, int32, int32, int32) {
	uint32 anim, spr;
	// A table without a sprite is a mega table, from which the object's direction picks both.
	// Otherwise the two arguments are used as they come.
	if (table && !sprite) {
		megaTableEntry((uint32)table, cpt->get(kObjDir), &anim, &spr);
	} else {
		anim = (uint32)table;
		spr = (uint32)sprite;
	}
	cpt->set(kObjAnimResource, (int32)anim);
	cpt->set(kObjResource, (int32)spr);
	if (!anim || !spr)
		error("fnAnim called width (%d/%d) => (%d/%d)", (int)table, (int)sprite, (int)anim, (int)spr);
	int16 offX, offY;
	frameOffsets(spr, &offX, &offY);
	// A sprite with offsets is placed relative to the feet, so the draw position is fixed here and
	// animDriver() leaves it alone.
	if (offX || offY) {
		cpt->setBits(kObjStatus, kStatusScaled);
		cpt->set(kObjAnimX, cpt->get(kObjXcoord));
		cpt->set(kObjAnimY, cpt->get(kObjYcoord));
	} else {
		cpt->clearBits(kObjStatus, kStatusScaled);
	}
	cpt->set(kObjLogic, kLogicAnim);
	cpt->set(kObjAnimPc, 0);
	// An old sync has to go, or animDriver() would end the animation before its first entry.
	cpt->set(kObjSync, 0);
	return 0;
}

int Logic::fnSetFrame(Object *cpt, int32, int32 table, int32 sprite, int32 n, int32, int32, int32) {
	// 999 asks for the last entry: a table of 12 gives 11. An empty table gives -1, which
	// animEntry() refuses with an error.
	if (n == 999) {
		byte *data = _resMan->resOpenAndFetch((uint32)table);
		n = ResMan::resSize(data) >= kHeaderSize + 4 ? (int32)READ_LE_UINT32(data + kHeaderSize) - 1 : 0;
		_resMan->resClose((uint32)table);
	}
	int32 x, y, frame;
	// Shows a single entry without changing the mode, so the script goes straight on.
	animEntry((uint32)table, n, &x, &y, &frame);
	cpt->set(kObjAnimX, x);
	cpt->set(kObjAnimY, y);
	cpt->set(kObjFrame, frame);
	cpt->set(kObjResource, sprite);
	cpt->clearBits(kObjStatus, kStatusScaled);
	return 1;
}

int Logic::fnFullAnim(Object *cpt, int32, int32 table, int32 sprite, int32, int32, int32, int32) {
	// Leaves the work to fullAnimDriver(), which shows entry 0 later in this turn. The sync is
	// cleared as in fnAnim().
	cpt->set(kObjLogic, kLogicFullAnim);
	cpt->set(kObjAnimPc, 0);
	cpt->set(kObjAnimResource, table);
	cpt->set(kObjResource, sprite);
	cpt->clearBits(kObjStatus, kStatusScaled);
	cpt->set(kObjSync, 0);
	return 0;
}

int Logic::fnFullSetFrame(Object *cpt, int32 id, int32 table, int32 sprite, int32 n, int32, int32, int32) {
	fnSetFrame(cpt, id, table, sprite, n, 0, 0, 0);
	// fnSetFrame() sets only the draw position; copying it to the feet makes the object really
	// stand there.
	cpt->set(kObjXcoord, cpt->get(kObjAnimX));
	cpt->set(kObjYcoord, cpt->get(kObjAnimY));
	return 1;
}

int Logic::fnFadeDown(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_screen->startFadeDown();
	return 1;
}

int Logic::fnFadeUp(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_screen->startFadeUp();
	return 1;
}

int Logic::fnCheckFade(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_scriptVars[RESULT] = _screen->isFading() ? 1 : 0;
	return 1;
}

int Logic::fnSetSpritePalette(Object *, int32, int32 palette, int32, int32, int32, int32, int32) {
	// Colours 184 to 255 belong to the sprites. fnSetFadeTargetPalette() covers the rest, 0 to
	// 183, so the two together fill all 256.
	_screen->loadPalette(184, 72, (uint32)palette, false);
	return 1;
}

int Logic::fnSetWholePalette(Object *, int32, int32 palette, int32, int32, int32, int32, int32) {
	_screen->loadPalette(0, 256, (uint32)palette, false);
	return 1;
}

int Logic::fnSetFadeTargetPalette(Object *, int32, int32 palette, int32, int32, int32, int32, int32) {
	_screen->loadPalette(0, 184, (uint32)palette, true);
	return 1;
}

int Logic::fnSetPaletteToFade(Object *, int32, int32, int32, int32, int32, int32, int32) {
	// Only a flag, read when the screen changes; nothing fades here. startInSection() sets it as
	// well.
	SwordEngine::_systemVars.fadeOnScreenChange = 1;
	return 1;
}

int Logic::fnSetPaletteToCut(Object *, int32, int32, int32, int32, int32, int32, int32) {
	SwordEngine::_systemVars.fadeOnScreenChange = 0;
	return 1;
}

// ---- script control ----

int Logic::fnPlaySequence(Object *, int32, int32 sequence, int32, int32, int32, int32, int32) {
	// The sounds of the screen are dealt with before the sequence starts. The player is a local
	// object, so the sequence has to be over when play() returns.
	_sound->leaveScreen();
	MoviePlayer player(_screen, _mixer, _system);
	player.play((uint32)sequence);
	return 1;
}

int Logic::fnIdle(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// Drops all script levels above the base. The object then stays idle until an event or another
	// object's call gives it a script.
	cpt->set(kObjTreeLevel, 0);
	cpt->set(kObjLogic, kLogicIdle);
	return 0;
}

int Logic::fnPause(Object *cpt, int32, int32 frames, int32, int32, int32, int32, int32) {
	// The count is in logic cycles, and the first is used up in the turn that makes this call.
	cpt->set(kObjPause, frames);
	cpt->set(kObjLogic, kLogicPause);
	return 0;
}

int Logic::fnPauseSeconds(Object *cpt, int32, int32 seconds, int32, int32, int32, int32, int32) {
	// Counts twelve logic cycles to the second, so 3 seconds become 36.
	cpt->set(kObjPause, seconds * 12);
	cpt->set(kObjLogic, kLogicPause);
	return 0;
}

int Logic::fnQuit(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// Gives up the rest of this turn; the script goes on after this call in the next cycle.
	cpt->set(kObjLogic, kLogicQuit);
	return 0;
}

int Logic::fnKillId(Object *, int32, int32 target, int32, int32, int32, int32, int32) {
	// Clearing the whole status takes away logic, drawing and mouse at once. The object's script
	// and position stay in place.
	_objMan->fetchObject((uint32)target)->set(kObjStatus, 0);
	return 1;
}

int Logic::fnSuicide(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	cpt->set(kObjStatus, 0);
	// The mode matters as well as the status: still in script mode, the object would run on within
	// this turn. The quit step ends it, and without the logic bit no further turn comes.
	cpt->set(kObjLogic, kLogicQuit);
	return 0;
}

int Logic::fnNewScript(Object *cpt, int32, int32 script, int32, int32, int32, int32, int32) {
	// The script is swapped in by the kLogicNewScript step, after the running one has stopped and
	// its position has been saved. Done here, the new position would be overwritten by that save.
	_newScript = script;
	cpt->set(kObjLogic, kLogicNewScript);
	return 0;
}

int Logic::fnSubScript(Object *cpt, int32 id, int32 script, int32, int32, int32, int32, int32) {
	// The calling script goes on after this call once the new one has ended.
	raiseTreeLevel(cpt, id, script);
	return 0;
}

int Logic::fnRestartScript(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	cpt->set(kObjLogic, kLogicRestart);
	return 0;
}

int Logic::fnSetBookmark(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// Saves eleven words, starting with the level, so a later fnGotoBookmark() restores all levels
	// and not just the current script.
	for (int w = 0; w < 11; w++)
		cpt->set(kObjBookmark + w, cpt->get(kObjTreeLevel + w));
	return 1;
}

int Logic::fnGotoBookmark(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// Only the mode is set: the block is copied back in the next step, after scriptManager() has
	// saved its position, which would otherwise damage the restored one.
	cpt->set(kObjLogic, kLogicBookmark);
	return 0;
}

int Logic::fnSendSync(Object *, int32, int32 target, int32 value, int32, int32, int32, int32) {
	// The value has to be non-zero to release a waiting object or to cut an animation short.
	_objMan->fetchObject((uint32)target)->set(kObjSync, value);
	return 1;
}

int Logic::fnWaitSync(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// The old sync isn't cleared, so one sent earlier in this cycle releases the object at once.
	cpt->set(kObjLogic, kLogicWaitForSync);
	return 0;
}

int Logic::cfnClickInteract(Object *, int32, int32 target, int32, int32, int32, int32, int32) {
	const int32 script = _objMan->fetchObject((uint32)target)->get(kObjInteractScript);
	Object *player = _objMan->fetchObject(kPlayerId);
	// Throws away whatever the player was doing, all levels included, and starts the target's
	// interact script as his base script.
	player->set(kObjTreeLevel, 0);
	player->set(kObjTreeScriptIds, script);
	player->set(kObjTreePcs, script);
	player->set(kObjLogic, kLogicScript);
	return 0;
}

int Logic::cfnSetScript(Object *, int32, int32 target, int32 script, int32, int32, int32, int32) {
	Object *tar = _objMan->fetchObject((uint32)target);
	// Takes effect whatever mode the object is in: a walk, pause or animation is dropped.
	tar->set(kObjTreeLevel, 0);
	tar->set(kObjTreeScriptIds, script);
	tar->set(kObjTreePcs, script);
	tar->set(kObjLogic, kLogicScript);
	return 1;
}

int Logic::cfnPresetScript(Object *, int32, int32 target, int32 script, int32, int32, int32, int32) {
	Object *tar = _objMan->fetchObject((uint32)target);
	tar->set(kObjTreeLevel, 0);
	tar->set(kObjTreeScriptIds, script);
	tar->set(kObjTreePcs, script);
	// Wakes only an idle object. One that is busy, say walking, finishes that first and then finds
	// the new script when its mode returns to script.
	if (tar->get(kObjLogic) == kLogicIdle)
		tar->set(kObjLogic, kLogicScript);
	return 1;
}

int Logic::fnInteract(Object *cpt, int32 id, int32 target, int32, int32, int32, int32, int32) {
	Object *tar = _objMan->fetchObject((uint32)target);
	const int32 script = tar->get(kObjInteractScript);
	// The object takes over the target's floor and scaling before the interact script runs on top
	// of its own.
	cpt->set(kObjPlace, tar->get(kObjPlace));
	Object *floor = _objMan->fetchObject((uint32)tar->get(kObjPlace));
	cpt->set(kObjScaleA, floor->get(kObjScaleA));
	cpt->set(kObjScaleB, floor->get(kObjScaleB));
	raiseTreeLevel(cpt, id, script);
	return 0;
}

int Logic::fnIssueEvent(Object *, int32 id, int32 event, int32 delay, int32, int32, int32, int32) {
	_eventMan->fnIssueEvent(id, event, delay);
	return 1;
}

int Logic::fnCheckForEvent(Object *cpt, int32 id, int32 pause, int32, int32, int32, int32, int32) {
	// The event manager decides whether the script goes on, so its result is handed back
	// unchanged.
	return _eventMan->fnCheckForEvent(cpt, id, pause);
}

int Logic::fnWipeHands(Object *, int32, int32, int32, int32, int32, int32, int32) {
	// The held object shows in three places, the variable, the mouse pointer and the top menu, and
	// all have to be updated together.
	_scriptVars[HELD_OBJECT] = 0;
	_mouse->setLuggage(0);
	_menu->refresh(kMenuTop);
	return 1;
}

// ---- speech and talking ----

int Logic::fnISpeak(Object *cpt, int32 id, int32 table, int32 text, int32 sprite, int32, int32, int32) {
	// Gives speechDriver() three turns in which it ignores clicks.
	_speechClickDelay = 3;
	// These two lines bring their own animation when the script gives none.
	if ((text == 0x3F0012 || text == 0x3F0013) && !table && !sprite) {
		table = 0xD010026;
		sprite = 0xD010025;
	}
	cpt->set(kObjLogic, kLogicSpeech);
	// A table without a sprite is looked up by direction, as in fnAnim(). If no animation comes
	// out, the object keeps its present sprite.
	if (table && !sprite) {
		uint32 anim, spr;
		megaTableEntry((uint32)table, cpt->get(kObjDir), &anim, &spr);
		cpt->set(kObjAnimResource, (int32)anim);
		if (anim)
			cpt->set(kObjResource, (int32)spr);
	} else {
		cpt->set(kObjAnimResource, table);
		if (table)
			cpt->set(kObjResource, sprite);
	}
	cpt->set(kObjAnimPc, 0);
	if (cpt->get(kObjAnimResource)) {
		if (!cpt->get(kObjResource))
			error("ID %d: Can't run anim with cdt=%d, spr=%d", (int)id, (int)table, (int)sprite);
		int16 offX, offY;
		frameOffsets((uint32)cpt->get(kObjResource), &offX, &offY);
		if (offX && offY) {
			cpt->setBits(kObjStatus, kStatusScaled);
			cpt->set(kObjAnimX, cpt->get(kObjXcoord));
			cpt->set(kObjAnimY, cpt->get(kObjYcoord));
		} else {
			cpt->clearBits(kObjStatus, kStatusScaled);
		}
	}

	_speechRunning = _sound->startSpeech((uint16)((uint32)text >> 16), (uint16)(text & 0xFFFF)) ? 1 : 0;
	_speechFinished = 0;
	// With subtitles off the text is left out only if a voice is heard. A line without one is
	// still shown, or the player would miss it.
	if (!SwordEngine::_systemVars.subtitlesOn && _speechRunning)
		return 0;

	_textRunning = 1;
	const char *line = _objMan->lockText((uint32)text);
	// The time to read without a voice, in logic cycles: a line of 20 characters gets 25. It is
	// measured, like the sprite is built, while the text is still locked.
	cpt->set(kObjSpeechTime, (int32)strlen(line) + 5);
	const uint32 textCptId = _textMan->lowTextManager((const uint8 *)line, cpt->get(kObjSpeechWidth),
	                                                  (uint8)cpt->get(kObjSpeechPen));
	_objMan->unlockText((uint32)text);
	Object *textCpt = _objMan->fetchObject(textCptId);
	// The text is an object of its own and needs the speaker's screen for engine() to draw it.
	textCpt->set(kObjScreen, cpt->get(kObjScreen));
	textCpt->set(kObjTarget, (int32)textCptId);
	// Kept for speechDriver(), which releases the text through this id when the line ends.
	cpt->set(kObjTextId, (int32)textCptId);

	uint16 w = 0, h = 0;
	// The size stays 0 by 0 if there is no sprite, and the position is still worked out.
	if (const byte *spriteData = _textMan->giveSpriteData((uint32)textCpt->get(kObjTarget))) {
		w = READ_LE_UINT16(spriteData + kFrameWidth);
		h = READ_LE_UINT16(spriteData + kFrameHeight);
	}
	const uint16 scrollX = (uint16)_scriptVars[SCROLL_X];
	const uint16 scrollY = (uint16)_scriptVars[SCROLL_Y];
	uint16 x, y;
	// A speaker in this case without an animation has the text centred at the bottom instead of
	// above the head. A text 200 wide starts at scroll x + 448 - 100.
	if ((id == kPlayerId || (id == 0x810000 && _scriptVars[SHOWN_SCREEN] == 10)) && !cpt->get(kObjAnimResource)) {
		x = (uint16)(scrollX + 448 - w / 2);
		y = (uint16)(scrollY + 528);
	} else {
		// Above the head: the text's lower edge lies 20 pixels over the top of the speaker's mouse
		// area.
		y = (uint16)(cpt->get(kObjMouseY1) - h - 20);
		if (id == kPlayerId && _scriptVars[SHOWN_SCREEN] == 79)
			x = (uint16)cpt->get(kObjMouseX2);
		else
			x = (uint16)((cpt->get(kObjMouseX1) + cpt->get(kObjMouseX2)) / 2 - w / 2);
	}
	// Keeps the whole text inside the view. For a width of 200, x stays between 131 and 564 from
	// the scroll position; for a height of 40, y between 131 and 484. The bottom case above always
	// meets this lower limit.
	const int32 textX = clampToRange((uint16)(scrollX + 131), x, (uint16)(scrollX - w + 764));
	const int32 textY = clampToRange((uint16)(scrollY + 131), y, (uint16)(scrollY - h + 524));
	textCpt->set(kObjXcoord, textX);
	textCpt->set(kObjAnimX, textX);
	textCpt->set(kObjYcoord, textY);
	textCpt->set(kObjAnimY, textY);
	return 0;
}

int Logic::fnTheyDo(Object *, int32, int32 target, int32 instruction, int32 p1, int32 p2, int32 p3, int32) {
	Object *tar = _objMan->fetchObject((uint32)target);
	// Passes an instruction to another object through its return flag, with three parameters
	// beside it. That object's own script has to read them; its mode isn't changed.
	tar->set(kObjReturnFlag, instruction);
	tar->set(kObjTalkParams, p1);
	tar->set(kObjTalkParams + 1, p2);
	tar->set(kObjTalkParams + 2, p3);
	return 1;
}

int Logic::fnTheyDoWeWait(Object *cpt, int32 id, int32 target, int32 instruction, int32 p1, int32 p2, int32 p3, int32) {
	if (target == 0x210001 && instruction == 1 && p2 == 0x2100A8)
		_scriptVars[122] = 0;
	fnTheyDo(cpt, id, target, instruction, p1, p2, p3, 0);
	// The target's bit has to be cleared first: left from an earlier talk, it would end the wait
	// in this same turn. The instruction sits in the target's return flag, while the caller's own
	// holds whom it waits for.
	_objMan->fetchObject((uint32)target)->clearBits(kObjStatus, kStatusTalkWait);
	cpt->set(kObjReturnFlag, target);
	cpt->set(kObjLogic, kLogicWaitForTalk);
	return 0;
}

int Logic::fnWeWait(Object *cpt, int32, int32 target, int32, int32, int32, int32, int32) {
	// The second half of fnTheyDoWeWait(), for an instruction that was given before.
	_objMan->fetchObject((uint32)target)->clearBits(kObjStatus, kStatusTalkWait);
	cpt->set(kObjReturnFlag, target);
	cpt->set(kObjLogic, kLogicWaitForTalk);
	return 0;
}

int Logic::fnChangeSpeechText(Object *, int32, int32 target, int32 width, int32 pen, int32, int32, int32) {
	Object *tar = _objMan->fetchObject((uint32)target);
	tar->set(kObjSpeechWidth, width);
	tar->set(kObjSpeechPen, pen);
	// Stops the script without a new mode, so it is picked up again in the same turn.
	return 0;
}

int Logic::fnTalkError(Object *cpt, int32 id, int32, int32, int32, int32, int32, int32) {
	error("fnTalkError for id %d, instruction %d", (int)id, (int)cpt->get(kObjReturnFlag));
}

int Logic::fnStartTalk(Object *cpt, int32, int32 target, int32, int32, int32, int32, int32) {
	// Unlike fnWeWait() this leaves the target's bit alone, so a target already waiting is
	// accepted at once. The step in processLogic() also gives up, with a return flag of 0, when
	// the event is no longer valid.
	cpt->set(kObjReturnFlag, target);
	cpt->set(kObjLogic, kLogicStartTalk);
	return 0;
}

int Logic::fnCheckForTextLine(Object *, int32, int32 text, int32, int32, int32, int32, int32) {
	_scriptVars[RESULT] = _objMan->textLineExists((uint32)text) ? 1 : 0;
	return 1;
}

int Logic::fnAddTalkWaitStatusBit(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// This bit is what the two talk modes in processLogic() poll: it says that the object is ready
	// for an instruction.
	cpt->setBits(kObjStatus, kStatusTalkWait);
	return 1;
}

int Logic::fnRemoveTalkWaitStatusBit(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	cpt->clearBits(kObjStatus, kStatusTalkWait);
	return 1;
}

// ---- mouse and menus ----

int Logic::fnNoHuman(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_mouse->fnNoHuman();
	return 1;
}

int Logic::fnAddHuman(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_mouse->fnAddHuman();
	return 1;
}

int Logic::fnBlankMouse(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_mouse->fnBlankMouse();
	return 1;
}

int Logic::fnNormalMouse(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_mouse->fnNormalMouse();
	return 1;
}

int Logic::fnLockMouse(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_mouse->fnLockMouse();
	return 1;
}

int Logic::fnUnlockMouse(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_mouse->fnUnlockMouse();
	return 1;
}

int Logic::fnSetMousePointer(Object *, int32, int32 pointer, int32, int32, int32, int32, int32) {
	_mouse->setPointer((uint32)pointer);
	return 1;
}

int Logic::fnSetMouseLuggage(Object *, int32, int32 luggage, int32, int32, int32, int32, int32) {
	_mouse->setLuggage((uint32)luggage);
	return 1;
}

int Logic::fnMouseOn(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// Makes the object answer to the mouse. It enters the mouse list only in cycles in which it is
	// on the shown screen.
	cpt->setBits(kObjStatus, kStatusMouse);
	return 1;
}

int Logic::fnMouseOff(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	cpt->clearBits(kObjStatus, kStatusMouse);
	return 1;
}

int Logic::fnChooser(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	_menu->openChooser(cpt);
	return 0;
}

int Logic::fnEndChooser(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_menu->closeChooser();
	return 1;
}

int Logic::fnStartMenu(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_menu->openObjectBar();
	return 1;
}

int Logic::fnEndMenu(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_menu->closeObjectBar();
	return 1;
}

int Logic::cfnReleaseMenu(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_menu->releaseObjectBar();
	return 0;
}

int Logic::fnAddSubject(Object *, int32, int32 subject, int32, int32, int32, int32, int32) {
	_menu->addSubject((uint32)subject);
	return 1;
}

int Logic::fnAddObject(Object *, int32, int32 n, int32, int32, int32, int32, int32) {
	// Object numbers start at 1, so number 1 is POCKET_1 itself. A number out of range would hit
	// an unrelated variable; it is reported and the script goes on.
	if (n < 1 || n > kPocketObjects)
		warning("fnAddObject: object number %d outside 1-%d", (int)n, kPocketObjects);
	else
		_scriptVars[POCKET_1 + n - 1] = 1;
	return 1;
}

int Logic::fnRemoveObject(Object *, int32, int32 n, int32, int32, int32, int32, int32) {
	// Takes the same range as fnAddObject(). Removing an object that isn't held just writes 0
	// again.
	if (n < 1 || n > kPocketObjects)
		warning("fnRemoveObject: object number %d outside 1-%d", (int)n, kPocketObjects);
	else
		_scriptVars[POCKET_1 + n - 1] = 0;
	return 1;
}

// ---- sections and movement ----

int Logic::fnEnterSection(Object *cpt, int32 id, int32 section, int32, int32, int32, int32, int32) {
	// The cast turns a negative section into a huge one, so one comparison covers both ends.
	if ((uint32)section >= kTotalSections)
		error("mega %d tried entering section %d", (int)id, (int)section);
	// The player's own screen word stays unchanged until newScreen() copies it from this variable;
	// others move at once.
	if (id == kPlayerId)
		_scriptVars[PLAYER_SCREEN] = section;
	else
		cpt->set(kObjScreen, section);
	_objMan->megaEntering((uint16)section);
	return 1;
}

int Logic::fnLeaveSection(Object *, int32 id, int32 section, int32, int32, int32, int32, int32) {
	if ((uint32)section >= kTotalSections)
		error("mega %d leaving section %d", (int)id, (int)section);
	// Hands over the id as well, so the object manager knows who is leaving.
	_objMan->megaLeaving((uint16)section, id);
	return 1;
}

int Logic::fnChangeFloor(Object *cpt, int32, int32 floor, int32, int32, int32, int32, int32) {
	cpt->set(kObjPlace, floor);
	Object *floorCpt = _objMan->fetchObject((uint32)floor);
	// The scaling belongs to the floor. It is copied to the object, so it has to be taken anew at
	// each change of floor.
	cpt->set(kObjScaleA, floorCpt->get(kObjScaleA));
	cpt->set(kObjScaleB, floorCpt->get(kObjScaleB));
	return 1;
}

// Plans a route and starts the walk. The return flag tells the script how it went: 1 for arrived,
// 0 for no route or, set by logicWalk(), a walk cut short.
int Logic::fnWalk(Object *cpt, int32 id, int32 x, int32 y, int32 dir, int32 stance, int32, int32) {
	if (stance > 0)
		dir = 9;
	cpt->set(kObjWalkPc, 0);
	// Cuts off an earlier route after its first entry before the router is asked for a new one.
	_objMan->fetchRoute(cpt, (uint32)id).set(1, kWalkFrame, kWalkEnd);
	// The router knows the player's target only during this search; it is reset right after,
	// whatever the result.
	if (id == kPlayerId)
		_router->setPlayerTarget(x, y, dir, stance);
	const int routeRes = _router->FindRoute((uint32)id, cpt, x, y, dir);
	if (id == kPlayerId) {
		_router->resetPlayerTarget();
		if (routeRes == 1 || routeRes == 2) {
			_scriptVars[PLAYER_WALK_FLAG] = 0;
			_scriptVars[PLAYER_WALK_FLAG_2] = 0;
		}
	}
	if (routeRes == 1 || routeRes == 2) {
		cpt->set(kObjReturnFlag, 1);
		bool standNow = false;
		// Both buttons together skip the walk: the player is put at the target at once, unless the
		// clicked object is on the list or its mouse script is outside 7 to 16.
		if (id == kPlayerId && _mouse->buttonEvents() == (kBsLeftDown | kBsRightDown)) {
			const uint32 clicked = (uint32)_scriptVars[CLICKED_ID];
			standNow = true;
			for (uint32 stay : kWalkerStandIds)
				if (clicked == stay)
					standNow = false;
			if (standNow) {
				standNow = false;
				// The clicked object's section may have closed since the click, so this is asked
				// before the object is fetched.
				if (_objMan->sectionAlive((uint16)(clicked >> 16))) {
					const int32 onScript = _objMan->fetchObject(clicked)->get(kObjMouseOnScript);
					standNow = onScript >= 7 && onScript <= 16;
				}
			}
		}
		if (standNow)
			fnStandAt(cpt, id, x, y, dir, stance, 0, 0);
		else
			cpt->set(kObjLogic, kLogicWalk);
		return 0;
	}
	// Result 3 counts as success without a walk. The script goes on at once, and the mode stays
	// unchanged.
	cpt->set(kObjReturnFlag, routeRes == 3 ? 1 : 0);
	return 1;
}

int Logic::fnTurn(Object *cpt, int32 id, int32 dir, int32 stance, int32, int32, int32, int32) {
	if (stance > 0)
		dir = 9;
	// A turn is a route to the object's own position, so logicWalk() plays it like any walk, one
	// entry per turn.
	const int routeRes = _router->FindRoute((uint32)id, cpt, cpt->get(kObjXcoord), cpt->get(kObjYcoord), dir);
	cpt->set(kObjReturnFlag, routeRes == 1 || routeRes == 2 ? 1 : 0);
	cpt->set(kObjWalkPc, 0);
	// A turn on the spot starts where the object stands, which the router always reaches.
	cpt->set(kObjLogic, kLogicWalk);
	return 0;
}

int Logic::fnStand(Object *cpt, int32, int32 dir, int32, int32, int32, int32, int32) {
	if (dir < 0 || dir > 8) {
		warning("fnStand:: invalid direction %d", (int)dir);
		return 1;
	}
	// Direction 8 means the present one. The frame is then 96 plus the direction, so direction 2
	// shows frame 98.
	if (dir == 8)
		dir = cpt->get(kObjDir);
	cpt->set(kObjResource, cpt->get(kObjWalkResource));
	cpt->setBits(kObjStatus, kStatusScaled);
	cpt->set(kObjAnimX, cpt->get(kObjXcoord));
	cpt->set(kObjAnimY, cpt->get(kObjYcoord));
	cpt->set(kObjFrame, dir + 96);
	cpt->set(kObjDir, dir);
	// Returns 0 but leaves the mode at script, so the script resumes in the same turn.
	return 0;
}

int Logic::fnStandAt(Object *cpt, int32 id, int32 x, int32 y, int32 dir, int32 stance, int32, int32) {
	if (dir < 0 || dir > 8) {
		warning("fnStandAt:: invalid direction %d", (int)dir);
		return 1;
	}
	if (dir == 8)
		dir = cpt->get(kObjDir);
	// The feet have to be set before fnStand(), which copies them to the draw position.
	cpt->set(kObjXcoord, x);
	cpt->set(kObjYcoord, y);
	return fnStand(cpt, id, dir, stance, 0, 0, 0, 0);
}

int Logic::fnFace(Object *cpt, int32 id, int32 target, int32, int32, int32, int32, int32) {
	int32 x, y;
	// Turns towards the target's feet or, for a thing, the bottom of its mouse area. The turn
	// takes its own turns, and the script waits for it.
	standingPoint(_objMan->fetchObject((uint32)target), &x, &y);
	const int dir = _router->DirectionTo(cpt->get(kObjXcoord), cpt->get(kObjYcoord), x, y);
	return fnTurn(cpt, id, dir, 0, 0, 0, 0, 0);
}

int Logic::fnFaceXy(Object *cpt, int32 id, int32 x, int32 y, int32, int32, int32, int32) {
	const int dir = _router->DirectionTo(cpt->get(kObjXcoord), cpt->get(kObjYcoord), x, y);
	return fnTurn(cpt, id, dir, 0, 0, 0, 0, 0);
}

int Logic::fnIsFacing(Object *cpt, int32, int32 target, int32, int32, int32, int32, int32) {
	Object *tar = _objMan->fetchObject((uint32)target);
	if (!isMega(tar))
		error("fnIsFacing:: Target isn't a mega!");
	// Takes the direction from the target to the object and compares it with the target's own, so
	// the answer is whether the target looks at this object.
	const int dir = _router->DirectionTo(tar->get(kObjXcoord), tar->get(kObjYcoord), cpt->get(kObjXcoord), cpt->get(kObjYcoord));
	int32 d = dir - tar->get(kObjDir);
	if (d < 0)
		d = -d;
	// Directions go round in a circle of eight: 7 and 1 differ by 6, which is really 2. A result
	// of 0 is straight at the object, 4 is straight away.
	_scriptVars[RESULT] = d <= 4 ? d : 8 - d;
	return 0;
}

int Logic::fnGetTo(Object *cpt, int32 id, int32, int32, int32, int32, int32, int32) {
	Object *place = _objMan->fetchObject((uint32)cpt->get(kObjPlace));
	// The way to a target depends on the place where the object stands, so that place supplies the
	// script.
	raiseTreeLevel(cpt, id, place->get(kObjGetToScript));
	return 0;
}

int Logic::fnGetToError(Object *cpt, int32 id, int32, int32, int32, int32, int32, int32) {
	// Only logged: the script goes on and has to cope by itself.
	debug(1, "fnGetToError: compact %d at place %d no get-to for target %d, click_id %d\n", (int)id,
	      (int)cpt->get(kObjPlace), (int)cpt->get(kObjTarget), (int)_scriptVars[CLICKED_ID]);
	return 1;
}

int Logic::fnGetPos(Object *, int32, int32 target, int32, int32, int32, int32, int32) {
	Object *tar = _objMan->fetchObject((uint32)target);
	int32 x, y;
	standingPoint(tar, &x, &y);
	_scriptVars[RESULT] = x;
	_scriptVars[RESULT_2] = y;
	_scriptVars[RESULT_3] = tar->get(kObjDir);
	// Heights at full size; two objects have their own.
	int32 height = target == 0x860000 ? 70 : target == 0x830000 ? 61 : 42;
	if (tar->has(kObjStatus, kStatusScaled)) {
		// The scale grows linearly with y and is in 256ths. With A 128, B 0 and y 400 it is 200,
		// so a height of 42 becomes 42 * 200 / 256 = 32.
		const int32 scale = (tar->get(kObjScaleA) * tar->get(kObjYcoord) + tar->get(kObjScaleB)) / 256;
		height = height * scale / 256;
	}
	_scriptVars[RESULT_4] = height;
	return 1;
}

int Logic::fnGetGamepadXy(Object *, int32, int32, int32, int32, int32, int32, int32) {
	// Does nothing, and the result variables keep their old values.
	return 1;
}

// ---- sound, system and effects ----

int Logic::fnPlayFx(Object *, int32, int32 effect, int32, int32, int32, int32, int32) {
	// The script gets the queue's answer in RESULT and needs it to stop this effect later.
	_scriptVars[RESULT] = _sound->queueFx((uint32)effect);
	return 1;
}

int Logic::fnStopFx(Object *, int32, int32 effect, int32, int32, int32, int32, int32) {
	_sound->stopFx(effect);
	return 1;
}

int Logic::fnPlayMusic(Object *, int32, int32 tune, int32 loop, int32, int32, int32, int32) {
	// This tune is passed over entirely: the music playing now and the stored number stay.
	if (tune == 153)
		return 1;
	// Only a looping tune is remembered, because newScreen() restarts this one after a restore. A
	// tune played once is stored as 0.
	_scriptVars[CURRENT_MUSIC] = loop == 1 ? tune : 0;
	_music->startMusic(tune, loop);
	return 1;
}

int Logic::fnStopMusic(Object *, int32, int32, int32, int32, int32, int32, int32) {
	// Cleared along with the fade, so a restored game doesn't bring the tune back.
	_scriptVars[CURRENT_MUSIC] = 0;
	_music->fadeDown();
	return 1;
}

int Logic::fnInnerSpace(Object *, int32, int32, int32, int32, int32, int32, int32) {
	error("fnInnerSpace() not working.");
}

int Logic::fnRandom(Object *, int32, int32 min, int32 max, int32, int32, int32, int32) {
	// An empty or reversed range gives min without asking the generator.
	_scriptVars[RESULT] = max > min ? (int32)_rnd.getRandomNumberRng((uint)min, (uint)max) : min;
	return 1;
}

int Logic::fnSetScreen(Object *, int32, int32 target, int32 screen, int32, int32, int32, int32) {
	_objMan->fetchObject((uint32)target)->set(kObjScreen, screen);
	return 1;
}

int Logic::fnPreload(Object *, int32, int32 resource, int32, int32, int32, int32, int32) {
	// Opening loads the resource ahead of use; closing right away keeps the opens and closes
	// balanced.
	_resMan->resOpen((uint32)resource);
	_resMan->resClose((uint32)resource);
	return 1;
}

int Logic::fnCheckCD(Object *, int32, int32, int32, int32, int32, int32, int32) {
	return 1;
}

int Logic::fnRestartGame(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// Only asks for the restart: the main program acts on the flag, and the quit mode ends this
	// object's turn.
	SwordEngine::_systemVars.forceRestart = 1;
	cpt->set(kObjLogic, kLogicQuit);
	return 0;
}

int Logic::fnQuitGame(Object *, int32, int32, int32, int32, int32, int32, int32) {
	// Ends the program with an error in the full game: only the demo may finish this way, with a
	// message first.
	if (!SwordEngine::_systemVars.isDemo)
		error("fnQuitGame() called");
	showMessageBox("This is the end of the Broken Sword 1 Demo");
	SwordEngine::_systemVars.quitRequested = 1;
	return 0;
}

int Logic::fnDeathScreen(Object *cpt, int32, int32, int32, int32, int32, int32, int32) {
	// The same mcode serves both endings; script variable 1040 at 4 selects the end panel instead
	// of the death panel.
	SwordEngine::_systemVars.panelMode = _scriptVars[1040] == 4 ? kPanelEnd : kPanelDeath;
	cpt->set(kObjLogic, kLogicQuit);
	return 0;
}

int Logic::fnSetParallax(Object *, int32, int32 screen, int32 resource, int32, int32, int32, int32) {
	_screen->setRoomParallax((uint16)screen, (uint32)resource);
	return 1;
}

int Logic::fnTdebug(Object *, int32 id, int32 a, int32 b, int32, int32, int32, int32) {
	debug(1, "Script TDebug id %d code %d, %d", (int)id, (int)a, (int)b);
	return 1;
}

int Logic::fnRedFlash(Object *, int32, int32, int32, int32, int32, int32, int32) {
	// The six functions from here on differ only in the number, 0 to 5, that picks the flash. None
	// of them waits or changes the mode.
	_screen->fnFlash(0);
	return 1;
}

int Logic::fnBlueFlash(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_screen->fnFlash(1);
	return 1;
}

int Logic::fnYellow(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_screen->fnFlash(2);
	return 1;
}

int Logic::fnGreen(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_screen->fnFlash(3);
	return 1;
}

int Logic::fnPurple(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_screen->fnFlash(4);
	return 1;
}

int Logic::fnBlack(Object *, int32, int32, int32, int32, int32, int32, int32) {
	_screen->fnFlash(5);
	return 1;
}

} // End of namespace Sword1
