// The mcode functions: the 115 built-in functions the game scripts call.
#include "sky/logic.h"

#include "common/debug.h"
#include "common/endian.h"
#include "sky/compact.h"
#include "sky/control.h"
#include "sky/disk.h"
#include "sky/grid.h"
#include "sky/mouse.h"
#include "sky/musicbase.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "sky/sound.h"
#include "sky/struc.h"
#include "sky/text.h"

#include <cstdio>
#include <cstring>

namespace Sky {

namespace {

// The pairs lie back to back in the script variables: pair n keeps its text number at kVarText1 +
// 2n and its animation in the variable after it, so the eighth pair ends at kVarText1 + 15. A text
// number of 0 marks a free pair.
const uint32 kTextPairs = 8; // text1/anim1 ... text8/anim8
const uint16 kStatusMenuIcon = 0x5A;
const uint16 kNumTextLines = 10; // compacts 23-32

} // End of anonymous namespace

// ---- caches, screen, routes ----

bool Logic::fnCacheChip(uint32 a, uint32, uint32) {
	// Effects are stopped before the disk code is given the chip list. The list goes over with the
	// number of words wordsFrom reports for it, which tells the callee how far it may read.
	_skySound->fnStopFx();
	const uint16 *list = (const uint16 *)_skyCompact->fetchCpt((uint16)a);
	_skyDisk->fnCacheChip(list, _skyCompact->wordsFrom(list));
	return true;
}

bool Logic::fnCacheFast(uint32 a, uint32, uint32) {
	const uint16 *list = (const uint16 *)_skyCompact->fetchCpt((uint16)a);
	_skyDisk->fnCacheFast(list, _skyCompact->wordsFrom(list));
	return true;
}

bool Logic::fnDrawScreen(uint32 a, uint32 b, uint32) {
	debug(5, "Call: fnDrawScreen(%X, %X)", (int)a, (int)b);
	SkyEngine::_systemVars.currentPalette = a;
	_skyScreen->fnDrawScreen(a, b);
	// Screen 32 also needs sync 1 sent to compact 16600 once it is drawn. The false that
	// fnSendSync returns is dropped here, so the calling script still runs straight on.
	if (_scriptVariables[kVarScreen] == 32) {
		debug(1, "sending gardener sync");
		fnSendSync(16600, 1, 0);
	}
	return true;
}

// Only stores the request in the current compact; the route itself is left to logic mode 2.
// Returning false ends the script's turn for this cycle, and it goes on after the call later,
// whereas true lets it run on at once. downFlag starts at 1, the value fnGetTo also leaves when it
// finds no way to a target.
bool Logic::fnAr(uint32 x, uint32 y, uint32) {
	Compact *c = current();
	c->downFlag = 1;
	c->routeTargetX = (uint16)x;
	c->routeTargetY = (uint16)y;
	c->logic = 2;
	// Clearing the low three bits puts the start on a multiple of 8 in both directions: an x of
	// 173 becomes 168.
	c->xCoord &= 0xFFF8;
	c->yCoord &= 0xFFF8;
	return false;
}

bool Logic::fnArAnimate(uint32, uint32, uint32) {
	Compact *c = current();
	c->mood = 0;
	c->logic = 3;
	return false;
}

bool Logic::fnIdle(uint32, uint32, uint32) {
	current()->logic = 0;
	return true;
}

// ---- script levels ----

bool Logic::fnInteract(uint32 targetId, uint32, uint32) {
	Compact *c = current();
	// The target supplies the script, but the level is opened on the current compact, so it is the
	// caller that runs the target's action script, from offset 0.
	openLevel(c, cpt(targetId)->actionScript, 0);
	c->logic = 1;
	return false;
}

// scr packs two numbers: the low 16 bits are the script and the high 16 bits the offset to start
// at. 0x00030012 opens script 0x12 at offset 3. fnTheyStartSub and fnAssignBase unpack it in the
// same way.
bool Logic::fnStartSub(uint32 scr, uint32, uint32) {
	openLevel(current(), (uint16)scr, (uint16)(scr >> 16));
	return false;
}

// The level is opened on another compact, so the caller's own script is not interrupted and the
// call returns true.
bool Logic::fnTheyStartSub(uint32 id, uint32 scr, uint32) {
	openLevel(cpt(id), (uint16)scr, (uint16)(scr >> 16));
	return true;
}

bool Logic::fnAssignBase(uint32 id, uint32 scr, uint32) {
	Compact *c = cpt(id);
	// Mode 0 selects the base level, so levels that were open above it are abandoned and the
	// compact starts again from the script given here.
	c->mode = 0;
	c->logic = 1;
	c->baseSub = (uint16)scr;
	c->baseSubOffset = (uint16)(scr >> 16);
	return true;
}

// ---- pointer shapes ----

bool Logic::fnDiskMouse(uint32, uint32, uint32) {
	_skyMouse->setCursor(Mouse::kMouseDisk, 11, 11);
	return true;
}

bool Logic::fnNormalMouse(uint32, uint32, uint32) {
	_skyMouse->setCursor(Mouse::kMouseNormal, 0, 0);
	return true;
}

bool Logic::fnBlankMouse(uint32, uint32, uint32) {
	_skyMouse->setCursor(Mouse::kMouseBlank, 0, 0);
	return true;
}

bool Logic::fnCrossMouse(uint32, uint32, uint32) {
	// While an object is held, the closed hand takes the place of the cross, just as fnCloseHand
	// would set it.
	if (_scriptVariables[kVarObjectHeld])
		_skyMouse->setHandCursor(false);
	else
		_skyMouse->setCursor(Mouse::kMouseCross, 4, 4);
	return true;
}

bool Logic::fnCursorRight(uint32, uint32, uint32) {
	_skyMouse->setCursor(Mouse::kMouseRight, 9, 4);
	return true;
}

bool Logic::fnCursorLeft(uint32, uint32, uint32) {
	_skyMouse->setCursor(Mouse::kMouseLeft, 0, 5);
	return true;
}

bool Logic::fnCursorDown(uint32, uint32, uint32) {
	_skyMouse->setCursor(Mouse::kMouseDown, 9, 4);
	return true;
}

bool Logic::fnCursorUp(uint32, uint32, uint32) {
	_skyMouse->setCursor(Mouse::kMouseUp, 9, 4);
	return true;
}

bool Logic::fnOpenHand(uint32, uint32, uint32) {
	_skyMouse->setHandCursor(true);
	return true;
}

bool Logic::fnCloseHand(uint32, uint32, uint32) {
	_skyMouse->setHandCursor(false);
	return true;
}

// ---- walking and turning ----

bool Logic::fnGetTo(uint32 targetPlaceId, uint32 mode, uint32) {
	Compact *c = current();
	c->upFlag = (uint16)mode;
	// A script level takes two 16-bit slots, the script at mode and its offset at mode + 2, so
	// adding 4 moves to the next level. The get-to script then runs above the calling one, whose
	// own slots stay as they are.
	c->mode += 4;
	Compact *place = _skyCompact->fetchCpt(c->place);
	if (!place) {
		warning("can't find _compact's getToTable. Place compact is NULL");
		return false;
	}
	uint16 tableSize = 0;
	const uint16 *table = (const uint16 *)_skyCompact->fetchCpt(place->getToTable);
	if (table)
		_skyCompact->fetchCptInfo(place->getToTable, &tableSize);
	if (!table) {
		warning("Place compact's getToTable is NULL!");
		return false;
	}
	// The table holds pairs of target place and script. Testing i + 1 keeps an odd last word from
	// being taken for half a pair. On a match the script goes into the new level with offset 0.
	for (uint32 i = 0; i + 1 < tableSize; i += 2) {
		if (table[i] == (uint16)targetPlaceId) {
			*_skyCompact->scriptSlot(c, c->mode) = table[i + 1];
			*_skyCompact->scriptSlot(c, (uint16)(c->mode + 2)) = 0;
			return false;
		}
	}
	// The released data has objects that can be clicked but that no get-to table leads to
	// (screen 21's inner door). Opening a level there would run whatever its words last
	// held; the walk instead fails as a walk without a route does, and the script goes on
	// after the call in the next cycle (some scripts try again at once), so the player's
	// script gives up and hands the pointer back.
	debug(1, "fnGetTo: target %d is not in get-to table %d", (int)(uint16)targetPlaceId, place->getToTable);
	// Takes back the level added at the top, so that mode names the calling script's slots again:
	// 4 went to 8 and returns to 4.
	c->mode -= 4;
	c->downFlag = 1;
	return false;
}

bool Logic::fnSetToStand(uint32, uint32, uint32) {
	Compact *c = current();
	c->mood = 1;
	// The standing programs sit in the compact from element 138, four apart for each direction and
	// shifted by the mega set. With megaSet 144 and dir 2 the element is 138 + 144 + 8 = 290.
	c->grafixProgId = *_skyCompact->elementPointer(c, (uint16)(138 + c->megaSet + 4 * c->dir));
	c->grafixProgPos = 0;
	// grafixPosition depends on the program and position just set, so both must be in place before
	// this read. The first word is the frame offset, and the frames follow from position 1.
	// simpleAnim is then run at once, so the new pose does not wait for the next cycle.
	c->frameOffset = _skyCompact->word(_skyCompact->grafixPosition(c), 0);
	c->grafixProgPos = 1;
	c->logic = 16;
	simpleAnim();
	return false;
}

bool Logic::fnTurnTo(uint32 dir, uint32, uint32) {
	Compact *c = current();
	const uint16 oldDir = c->dir;
	// The row belongs to the old direction, so it must be fetched before dir is overwritten below.
	const uint16 *row = _skyCompact->turnTableRow(c, oldDir);
	c->dir = (uint16)dir;
	// A direction of 5 or more has no column in the row and counts as having no animation. In that
	// case, or when the direction is unchanged, dir is still set but the script goes on without a
	// turn.
	const uint16 turnAnim = dir < 5 ? _skyCompact->word(row, dir) : 0;
	if (oldDir == (uint16)dir || !turnAnim)
		return true;
	c->turnProg = turnAnim;
	c->turnProgPos = 0;
	c->logic = 7;
	turn();
	return false;
}

bool Logic::fnArrived(uint32 scriptVar, uint32, uint32) {
	Compact *c = current();
	// Remembers which variable was counted up, so that fnLeaving can count the same one down.
	// fnLeaving then clears the field, which keeps a second call from lowering the counter twice.
	c->leaving = (uint16)scriptVar;
	varAt((uint16)scriptVar)++;
	return true;
}

bool Logic::fnLeaving(uint32, uint32, uint32) {
	Compact *c = current();
	c->atWatch = 0;
	if (c->leaving) {
		varAt(c->leaving)--;
		c->leaving = 0;
	}
	return true;
}

bool Logic::fnSetAlternate(uint32 scr, uint32, uint32) {
	Compact *c = current();
	c->alt = (uint16)scr;
	c->logic = 5;
	return false;
}

bool Logic::fnAltSetAlternate(uint32 target, uint32 scr, uint32) {
	Compact *c = cpt(target);
	c->alt = (uint16)scr;
	c->logic = 5;
	return false;
}

bool Logic::fnKillId(uint32 id, uint32, uint32) {
	if (id) {
		Compact *c = cpt(id);
		// The grid cells have to be released while the status still shows that the compact is
		// plotted; once status is 0 that record is gone. An id of 0 is ignored.
		if (c->status & kStatusGrid)
			_skyGrid->unplotObject(c);
		c->status = 0;
	}
	return true;
}

// ---- the player's control ----

bool Logic::fnNoHuman(uint32, uint32, uint32) {
	// While the stop variable is set, the whole call does nothing and the player keeps the
	// pointer. Otherwise only bit 0 of the mouse status survives, which also drops the button bit
	// that fnAddButtons sets, and the get-off script runs before the pointer is blanked.
	if (!_scriptVariables[kVarMouseStop]) {
		_scriptVariables[kVarMouseStatus] &= 1;
		runGetOffScript();
		fnBlankMouse(0, 0, 0);
	}
	return true;
}

bool Logic::fnAddHuman(uint32, uint32, uint32) {
	return _skyMouse->addHuman();
}

bool Logic::fnAddButtons(uint32, uint32, uint32) {
	_scriptVariables[kVarMouseStatus] |= 4;
	return true;
}

bool Logic::fnNoButtons(uint32, uint32, uint32) {
	_scriptVariables[kVarMouseStatus] &= ~4u;
	return true;
}

bool Logic::fnSetStop(uint32, uint32, uint32) {
	_scriptVariables[kVarMouseStop] |= 1;
	return true;
}

bool Logic::fnClearStop(uint32, uint32, uint32) {
	_scriptVariables[kVarMouseStop] = 0;
	return true;
}

bool Logic::fnPointerText(uint32 a, uint32, uint32) {
	_skyText->fnPointerText(a, _skyMouse->x(), _skyMouse->y());
	return true;
}

bool Logic::fnQuit(uint32, uint32, uint32) {
	return false;
}

// ---- speech and conversations ----

void Logic::speak(Compact *target, uint32 textNum, uint32 animNum) {
	const uint16 *talkTable = (const uint16 *)cpt(kCptTalkTable);
	// Dividing by 144 turns the mega set's offset into a set number, so each animation has
	// neighbouring entries for the different sets. animNum 6 with megaSet 288 gives entry 6 + 2 =
	// 8.
	const uint32 index = (animNum + target->megaSet / 144) & 0xFF;
	target->grafixProgId = _skyCompact->word(talkTable, index);
	target->grafixProgPos = 0;
	const uint16 *prog = (const uint16 *)_skyCompact->fetchCpt(target->grafixProgId);
	// A talk program opens with two words, the frame offset and a value for getToFlag, so playing
	// starts at position 2. Without a program the id is set to 0 and the line is spoken with no
	// animation.
	if (prog && target->grafixProgId) {
		target->frameOffset = _skyCompact->word(prog, 0);
		target->getToFlag = _skyCompact->word(prog, 1);
		target->grafixProgPos = 2;
	} else {
		target->grafixProgId = 0;
	}

	bool speechUsed = false;
	if (SkyEngine::isCdVersion())
		speechUsed = _skySound->playSpeech((uint16)textNum);

	// Text is made when the player allows it, and also whenever no speech was played, so a line is
	// not lost if its voice is missing. Outside the CD version speechUsed stays false, and the
	// text is therefore made whatever the flag says.
	if ((SkyEngine::_systemVars.flags & kFlagAllowText) || !speechUsed) {
		RenderedText text = _skyText->makeTextCompact((uint16)textNum, 128, 0, (uint8)target->speechColour, true);
		target->speechTextId = text.compactNum;
		Compact *textCpt = cpt(text.compactNum);
		textCpt->screen = target->screen;
		if (target->screen == _scriptVariables[kVarScreen]) {
			const uint32 item = target->frame >> 6;
			const byte *sprite = (const byte *)SkyEngine::fetchItem(item);
			int16 offsetX = 0, offsetY = 0;
			uint16 width = 0;
			// If the speaker's sprite is not loaded or is shorter than a header, the offsets and
			// width stay 0 and the text is placed from the compact's coordinates alone.
			if (sprite && SkyEngine::fetchItemSize(item) >= kDataFileHeaderSize) {
				offsetX = (int16)READ_LE_UINT16(sprite + kHeaderOffsetX);
				offsetY = (int16)READ_LE_UINT16(sprite + kHeaderOffsetY);
				width = READ_LE_UINT16(sprite + kHeaderWidth);
			}
			const uint16 textHeight = READ_LE_UINT16(text.textData + kHeaderHeight);
			// Centres the 128-wide text over the sprite: with xCoord 200, offset 10 and width 40,
			// x is 200 + 10 + 20 - 64 = 166. The tests below then hold it inside the game screen's
			// left and right edges.
			uint16 x = (uint16)(target->xCoord + offsetX + width / 2 - 64);
			if (x <= kTopLeftX - 1)
				x = kTopLeftX;
			if (x + 128 > kTopLeftX + kGameScreenWidth - 1)
				x = 320;
			// The text's lower edge is kept 6 above the sprite's top: with yCoord 250, offset -60
			// and a text 20 high, y is 164.
			uint16 y = (uint16)(target->yCoord + offsetY - textHeight - 6);
			if (y <= kTopLeftY - 1)
				y = kTopLeftY;
			textCpt->xCoord = x;
			textCpt->yCoord = y;
		} else {
			// The speaker is on another screen, so the text compact just made is switched off
			// again. The speech time is still set below, so the line takes its usual time for
			// scripts that wait on it.
			target->speechTextId = 0;
			textCpt->status = 0;
		}
		// Without a voice the time grows with the text: 20 letters give 25. _letterCount belongs
		// to the makeTextCompact call above, so no other text may be made in between.
		target->speechTime = (uint16)(speechUsed ? 10 : _skyText->_letterCount + 5);
	} else {
		target->speechTime = 10;
		target->speechTextId = 0;
	}
	target->logic = 9;
}

bool Logic::fnSpeakMe(uint32 targetId, uint32 mesgNum, uint32 animNum) {
	speak(cpt(targetId), mesgNum, animNum);
	return false;
}

bool Logic::fnSpeakMeDir(uint32 targetId, uint32 mesgNum, uint32 animNum) {
	// The animations come in twos for each direction, so number 10 with dir 3 becomes 16. The
	// direction is the current compact's, not the target's; fnSpeakWaitDir uses the target's.
	return fnSpeakMe(targetId, mesgNum, animNum + 2 * current()->dir);
}

bool Logic::fnSpeakWait(uint32 targetId, uint32 mesgNum, uint32 animNum) {
	Compact *c = current();
	// flag records whom the current compact is waiting for while it is in logic mode 10.
	c->flag = (uint16)targetId;
	c->logic = 10;
	return fnSpeakMe(targetId, mesgNum, animNum);
}

bool Logic::fnSpeakWaitDir(uint32 targetId, uint32 mesgNum, uint32 animNum) {
	Compact *c = current();
	c->flag = (uint16)targetId;
	c->logic = 10;
	Compact *target = cpt(targetId);
	// Animation 0 is passed on unchanged; any other number is shifted by the target's direction.
	if (animNum)
		animNum += 2 * target->dir;
	speak(target, mesgNum, animNum);
	return false;
}

bool Logic::fnChooser(uint32, uint32, uint32) {
	SkyEngine::_systemVars.flags |= kFlagChoosing;
	_scriptVariables[kVarTheChosenOne] = 0;
	uint16 y = kTopLeftY;
	uint32 lines = 0;
	for (uint32 pair = 0; pair < kTextPairs; pair++) {
		const uint32 textNum = _scriptVariables[kVarText1 + pair * 2];
		// fnAskThis fills the pairs from the front, so the first empty one ends the list. With no
		// lines at all the call returns true and the script is not left waiting for a choice.
		if (!textNum)
			break;
		RenderedText text = _skyText->makeTextCompact((uint16)textNum, 320, 0, 241, false);
		byte *sprite = text.textData;
		const uint32 width = READ_LE_UINT16(sprite + kHeaderWidth);
		const uint32 size = width * READ_LE_UINT16(sprite + kHeaderHeight);
		byte *pixels = sprite + kDataFileHeaderSize;
		// A checkerboard of colour 1 behind the line, shifted by one on every row.
		for (uint32 i = 0; i < size; i += 2) {
			// With width 320, row 0 marks columns 1, 3 and so on to 319. The next index, 321, is
			// in column 1 and is flipped to 320, so row 1 marks the even columns. Without the flip
			// the rows would line up as vertical stripes. Only pixels of colour 0 are filled,
			// which leaves the letters intact.
			if (width && i % width < 2)
				i ^= 1;
			if (i < size && !pixels[i])
				pixels[i] = 1;
		}
		Compact *textCpt = cpt(text.compactNum);
		// Each line's compact carries its own answer: the text number in getToFlag and the paired
		// animation in downFlag. The mouse bit makes the line selectable and also marks it for
		// fnTextKill.
		textCpt->getToFlag = (uint16)textNum;
		textCpt->downFlag = (uint16)_scriptVariables[kVarText1 + pair * 2 + 1];
		textCpt->status |= kStatusMouse;
		textCpt->xCoord = kTopLeftX;
		textCpt->yCoord = y;
		y += 12;
		lines++;
	}
	if (!lines)
		return true;
	current()->logic = 12;
	fnAddHuman(0, 0, 0);
	return false;
}

bool Logic::fnHighlight(uint32 itemNo, uint32 pen, uint32) {
	const uint16 slot = cpt(itemNo)->flag;
	// Swaps the two pens: pen 11 gives colour 242 and pen 12 gives 241, the colour in which
	// fnChooser first draws the lines.
	const uint8 colour = (uint8)(((pen - 11) ^ 1) + 241);
	_skyText->recolourText((byte *)SkyEngine::fetchItem(slot), SkyEngine::fetchItemSize(slot), colour);
	return true;
}

bool Logic::fnTextKill(uint32, uint32, uint32) {
	for (uint16 id = kCptText1; id < kCptText1 + kNumTextLines; id++) {
		Compact *c = cpt(id);
		// Only lines that react to the mouse go, such as those fnChooser made; other text stays
		// up. fnTextKill2 clears all ten whatever their status.
		if (c->status & kStatusMouse)
			c->status = 0;
	}
	return true;
}

bool Logic::fnTextKill2(uint32, uint32, uint32) {
	for (uint16 id = kCptText1; id < kCptText1 + kNumTextLines; id++)
		cpt(id)->status = 0;
	return true;
}

// ---- syncs and requests ----

bool Logic::fnStopMode(uint32, uint32, uint32) {
	current()->logic = 11;
	return false;
}

bool Logic::fnWeWait(uint32 id, uint32, uint32) {
	current()->waitingFor = (uint16)id;
	waitForBlocker();
	return true;
}

// Writes the same value as fnSendFastSync; the difference is the return. Here the sender's turn
// ends with the call, while the fast form lets the sender carry on in the same cycle.
bool Logic::fnSendSync(uint32 id, uint32 sync, uint32) {
	cpt(id)->sync = (uint16)sync;
	return false;
}

bool Logic::fnSendFastSync(uint32 id, uint32 sync, uint32) {
	cpt(id)->sync = (uint16)sync;
	return true;
}

bool Logic::fnSendRequest(uint32 id, uint32 request, uint32) {
	cpt(id)->request = (uint16)request;
	return false;
}

bool Logic::fnClearRequest(uint32 id, uint32, uint32) {
	cpt(id)->request = 0;
	return true;
}

bool Logic::fnCheckRequest(uint32, uint32, uint32) {
	Compact *c = current();
	if (!c->request)
		return true;
	// Mode 4 is the level above the base one. The requested script replaces whatever that level
	// held and starts at offset 0. The request is cleared so that it is served only once.
	c->mode = 4;
	c->actionSub = c->request;
	c->actionSubOffset = 0;
	c->request = 0;
	return false;
}

// ---- the menu bar ----

bool Logic::fnStartMenu(uint32 firstObject, uint32, uint32) {
	const uint16 screen = (uint16)_scriptVariables[kVarScreen];
	cpt(kCptLeftArrow)->status = kStatusMenuIcon;
	cpt(kCptRightArrow)->status = kStatusMenuIcon;
	cpt(kCptLeftArrow)->screen = screen;
	cpt(kCptRightArrow)->screen = screen;

	memset(_objectList, 0, sizeof(_objectList));
	uint32 count = 0;
	// firstObject is a byte offset into 4-byte variables, so 400 means variable 100.
	const uint32 first = firstObject / 4;
	for (uint32 i = 0; i < kObjectListSize; i++) {
		if (first + i >= kNumScriptVars)
			error("fnStartMenu: object list at variable %d runs past the variables", (int)first);
		// Empty variables are skipped and the rest close up: 7, 0, 9 becomes 7, 9 with a count of
		// 2. The memset above leaves 0 behind the last entry, and the status loop below stops
		// there.
		if (_scriptVariables[first + i])
			_objectList[count++] = _scriptVariables[first + i];
	}
	_scriptVariables[kVarMenuLength] = count;

	// The bar shows eleven icons, so a shorter list is filled up to slot 10 with blank ones. Three
	// objects are followed by eight blanks.
	if (count <= 10)
		for (uint32 i = count, blank = kCptBlank1; i <= 10; i++, blank++)
			_objectList[i] = blank;

	// Every listed object is first given the plain logic status; the loop at the end then turns on
	// just the eleven in view, so icons scrolled out do not remain displayed.
	for (uint32 i = 0; i < kObjectListSize && _objectList[i]; i++)
		cpt(_objectList[i])->status = kStatusLogic;

	uint32 &scroll = _scriptVariables[kVarScrollOffset];
	if (count <= 10)
		scroll = 0;
	else if (scroll + 11 > count)
		scroll = count - 11;

	for (uint32 k = 0; k < 11; k++) {
		Compact *icon = cpt(_objectList[scroll + k]);
		icon->status = kStatusMenuIcon;
		icon->screen = screen;
		icon->xCoord = (uint16)(156 + 24 * k);
		icon->yCoord = _scriptVariables[kVarMenu] == 2 ? 136 : 112;
	}
	return true;
}

bool Logic::fnUnhighlight(uint32 item, uint32, uint32) {
	Compact *c = cpt(item);
	c->frame--;
	c->getToFlag = 0;
	return true;
}

bool Logic::fnFaceId(uint32 otherId, uint32, uint32) {
	// The answer goes to getToFlag, not dir: every script that asks then compares it with dir
	// and calls fn_turn_to with it, so the turn is animated from the old direction.
	Compact *c = current();
	Compact *other = cpt(otherId);
	int16 dx = (int16)(c->xCoord - other->xCoord);
	uint16 dir;
	if (dx < 0) {
		dir = 3;
		dx = (int16)-dx;
	} else {
		dir = 2;
	}
	// The vertical distance is taken to the lower edge of the other's mouse area. From (200, 300)
	// to an object at (230, 200) with mouseRelY 10 and mouseSizeY 20, dx is 30 and dy is 70. The
	// vertical distance wins, also on a tie, so the answer is 0 and not 3.
	const int16 dy = (int16)(c->yCoord - other->yCoord - other->mouseRelY - other->mouseSizeY);
	if (dy < 0) {
		if (-dy >= dx)
			dir = 1;
	} else if (dy >= dx) {
		dir = 0;
	}
	c->getToFlag = dir;
	return true;
}

// ---- sprite layers ----

bool Logic::fnForeground(uint32 id, uint32, uint32) {
	Compact *c = cpt(id);
	// The layer bits exclude one another, so the old layer is cleared before the new one is set,
	// and the other status bits are kept. fnBackground, fnNewBackground and fnSort work in the
	// same way.
	c->status = (uint16)((c->status & ~kStatusLayerMask) | kStatusForeground);
	return true;
}

bool Logic::fnBackground(uint32, uint32, uint32) {
	Compact *c = current();
	c->status = (uint16)((c->status & ~kStatusLayerMask) | kStatusBackground);
	return true;
}

bool Logic::fnNewBackground(uint32 id, uint32, uint32) {
	Compact *c = cpt(id);
	c->status = (uint16)((c->status & ~kStatusLayerMask) | kStatusBackground);
	return true;
}

bool Logic::fnSort(uint32 id, uint32, uint32) {
	Compact *c = cpt(id);
	c->status = (uint16)((c->status & ~kStatusLayerMask) | kStatusSorted);
	return true;
}

bool Logic::fnNoSpriteEngine(uint32, uint32, uint32) {
	Compact *c = current();
	c->status &= (uint16)~kStatusLayerMask;
	return true;
}

bool Logic::fnNoSpritesA6(uint32 id, uint32, uint32) {
	Compact *c = cpt(id);
	c->status &= (uint16)~kStatusLayerMask;
	return true;
}

bool Logic::fnResetId(uint32 id, uint32 resetBlock, uint32) {
	Compact *c = _skyCompact->fetchCpt((uint16)id);
	const uint16 *list = (const uint16 *)_skyCompact->fetchCpt((uint16)resetBlock);
	if (!c) {
		warning("fnResetId(): Compact %d (id) == NULL", (int)id);
		return true;
	}
	if (!list) {
		warning("fnResetId(): Compact %d (resetBlock) == NULL", (int)resetBlock);
		return true;
	}
	// The list holds pairs of element and value, ended by 0xFFFF: 8, 5, 12, 0, 0xFFFF writes 5 to
	// element 8 and 0 to element 12. The end is tested before the value is read, so the mark needs
	// no partner.
	for (uint32 i = 0;; i += 2) {
		const uint16 element = _skyCompact->word(list, i);
		if (element == 0xFFFF)
			break;
		if (i + 1 >= _skyCompact->wordsFrom(list)) {
			warning("fnResetId(): reset list %d has no end", (int)resetBlock);
			break;
		}
		*_skyCompact->elementPointer(c, element) = list[i + 1];
	}
	return true;
}

bool Logic::fnToggleGrid(uint32, uint32, uint32) {
	// Flips just the flag; the grid cells themselves are not plotted or cleared here.
	current()->status ^= kStatusGrid;
	return true;
}

// ---- animations ----

void Logic::startAnimation(uint32 animId, uint16 logicMode) {
	Compact *c = current();
	c->grafixProgId = (uint16)animId;
	c->grafixProgPos = 0;
	// As in fnSetToStand, program and position must be set before this read. The first word is the
	// frame offset and playing goes on from position 1, with the first step taken before the call
	// returns. Mode 6 steps through anim, modes 13 and 16 through simpleAnim.
	c->frameOffset = _skyCompact->word(_skyCompact->grafixPosition(c), 0);
	c->grafixProgPos = 1;
	c->logic = logicMode;
	if (logicMode == 6)
		anim();
	else
		simpleAnim();
}

bool Logic::fnPause(uint32 cycles, uint32, uint32) {
	Compact *c = current();
	c->flag = (uint16)cycles;
	c->logic = 14;
	return false;
}

bool Logic::fnRunAnimMod(uint32 animNo, uint32, uint32) {
	startAnimation(animNo, 6);
	return false;
}

bool Logic::fnSimpleMod(uint32 animNo, uint32, uint32) {
	startAnimation(animNo, 16);
	return false;
}

bool Logic::fnRunFrames(uint32 animNo, uint32, uint32) {
	startAnimation(animNo, 13);
	return false;
}

bool Logic::fnAwaitSync(uint32, uint32, uint32) {
	Compact *c = current();
	// A sync that has already arrived lets the script pass without waiting. It is not cleared
	// here, so a second call would pass as well.
	if (c->sync)
		return true;
	c->logic = 15;
	return false;
}

bool Logic::fnIncMegaSet(uint32, uint32, uint32) {
	current()->megaSet += 144;
	return true;
}

bool Logic::fnDecMegaSet(uint32, uint32, uint32) {
	current()->megaSet -= 144;
	return true;
}

bool Logic::fnSetMegaSet(uint32 id, uint32 setNo, uint32) {
	// Mega sets lie 144 apart, so set 2 is stored as 288. speak divides by the same 144 to get the
	// number back.
	cpt(id)->megaSet = (uint16)(setNo * 144);
	return true;
}

bool Logic::fnMoveItems(uint32 listNo, uint32 screenNo, uint32) {
	const uint16 *moveList = (const uint16 *)cpt(kCptMoveList);
	// The move list is a table of lists: listNo picks one, and at most two compacts named in it
	// are moved. A 0 ends it early.
	const uint16 *list = (const uint16 *)cpt(_skyCompact->word(moveList, listNo));
	for (uint32 i = 0; i < 2; i++) {
		const uint16 id = _skyCompact->word(list, i);
		if (!id)
			break;
		cpt(id)->screen = (uint16)screenNo;
	}
	return true;
}

// ---- conversations' lists, queries ----

bool Logic::fnNewList(uint32, uint32, uint32) {
	for (uint32 i = 0; i < 2 * kTextPairs; i++)
		_scriptVariables[kVarText1 + i] = 0;
	return true;
}

bool Logic::fnAskThis(uint32 textNo, uint32 animNo, uint32) {
	for (uint32 pair = 0; pair < kTextPairs; pair++) {
		uint32 *entry = &_scriptVariables[kVarText1 + pair * 2];
		// Takes the first free pair, so lines are offered in the order they were added. Scripts
		// need fnNewList first, or the pairs of an earlier conversation are still taken.
		if (!entry[0]) {
			entry[0] = textNo;
			entry[1] = animNo;
			return true;
		}
	}
	warning("fnAskThis: a ninth line (text %d) is dropped", (int)textNo);
	return true;
}

bool Logic::fnRandom(uint32 mask, uint32, uint32) {
	// The mask sets the range: 7 leaves a value from 0 to 7.
	_scriptVariables[kVarRnd] = _rnd.getRandomNumber(65536) & mask;
	return true;
}

bool Logic::fnPersonHere(uint32 id, uint32 room, uint32) {
	_scriptVariables[kVarResult] = cpt(id)->screen == room ? 1 : 0;
	return true;
}

bool Logic::fnToggleMouse(uint32 id, uint32, uint32) {
	cpt(id)->status ^= kStatusMouse;
	return true;
}

bool Logic::fnMouseOn(uint32 id, uint32, uint32) {
	cpt(id)->status |= kStatusMouse;
	return true;
}

bool Logic::fnMouseOff(uint32 id, uint32, uint32) {
	cpt(id)->status &= (uint16)~kStatusMouse;
	return true;
}

bool Logic::fnFetchX(uint32 id, uint32, uint32) {
	_scriptVariables[kVarResult] = cpt(id)->xCoord;
	return true;
}

bool Logic::fnFetchY(uint32 id, uint32, uint32) {
	_scriptVariables[kVarResult] = cpt(id)->yCoord;
	return true;
}

bool Logic::fnTestList(uint32 id, uint32 x, uint32 y) {
	_scriptVariables[kVarResult] = 0;
	const uint16 *list = (const uint16 *)cpt(id);
	for (uint32 i = 0;; i += 5) {
		const uint16 x0 = _skyCompact->word(list, i);
		if (!x0)
			break;
		// A record is five words: left, right, top, bottom and result. Left and top belong to the
		// box, right and bottom do not, so a box from 100 to 200 takes x 199 but not 200. The
		// search goes on after a hit, so where boxes overlap the last one counts; 0 means none
		// matched.
		if (x >= x0 && x < _skyCompact->word(list, i + 1) && y >= _skyCompact->word(list, i + 2) &&
		    y < _skyCompact->word(list, i + 3))
			_scriptVariables[kVarResult] = _skyCompact->word(list, i + 4);
	}
	return true;
}

bool Logic::fnFetchPlace(uint32 id, uint32, uint32) {
	_scriptVariables[kVarResult] = cpt(id)->place;
	return true;
}

bool Logic::fnCustomJoey(uint32 id, uint32, uint32) {
	Compact *c = cpt(id);
	_scriptVariables[kVarPlayerX] = c->xCoord;
	_scriptVariables[kVarPlayerY] = c->yCoord;
	_scriptVariables[kVarPlayerMood] = c->mood;
	_scriptVariables[kVarPlayerScreen] = c->screen;
	return true;
}

bool Logic::fnSetPalette(uint32 a, uint32, uint32) {
	_skyScreen->setPaletteData(paletteData(a));
	SkyEngine::_systemVars.currentPalette = a;
	return true;
}

bool Logic::fnTextModule(uint32 a, uint32 b, uint32) {
	_skyText->fnTextModule(a, b);
	return true;
}

bool Logic::fnChangeName(uint32 id, uint32 textNo, uint32) {
	cpt(id)->cursorText = (uint16)textNo;
	return true;
}

// ---- data files ----

bool Logic::fnMiniLoad(uint32 resourceId, uint32, uint32) {
	_skyDisk->fnMiniLoad((uint16)resourceId);
	return true;
}

bool Logic::fnFlushBuffers(uint32, uint32, uint32) {
	_skyDisk->fnFlushBuffers();
	return true;
}

bool Logic::fnFlushChip(uint32, uint32, uint32) {
	return true;
}

bool Logic::fnSaveCoods(uint32, uint32, uint32) {
	_skyMouse->saveCoords();
	return true;
}

bool Logic::fnPlotGrid(uint32 x, uint32 y, uint32 width) {
	_skyGrid->plotCells(x, y, width, current());
	return true;
}

bool Logic::fnRemoveGrid(uint32 x, uint32 y, uint32 width) {
	_skyGrid->clearCells(x, y, width, current());
	return true;
}

bool Logic::fnEyeball(uint32 id, uint32, uint32) {
	Compact *foster = cpt(kCptFoster);
	// Picks the table word from Foster's position, one column for every 8 of x and 32 words for
	// every 8 of y. At x 184, y 264 the index is 8 * 4 + 16 / 8 = 34.
	const uint32 index = (uint32)(((int32)foster->yCoord - 256) * 4 + ((int32)foster->xCoord - 168) / 8);
	_scriptVariables[kVarResult] = 5824 + _skyCompact->word(cpt(id), index);
	return true;
}

// ---- sections ----

bool Logic::fnLeaveSection(uint32 sectionNo, uint32, uint32) {
	if (SkyEngine::isDemoVersion())
		_skyControl->showGameOver();
	// Section 5 has its own object cursors, loaded by fnEnterSection; leaving it brings the usual
	// set back.
	if (sectionNo == 5)
		_skyMouse->loadObjectCursors(kFileObjectCursors);
	return true;
}

bool Logic::fnEnterSection(uint32 sectionNo, uint32, uint32) {
	if (SkyEngine::isDemoVersion() && sectionNo > 2)
		_skyControl->showGameOver();
	_scriptVariables[kVarCurSection] = sectionNo;
	SkyEngine::_systemVars.currentMusic = 0;
	if (sectionNo == 5)
		_skyMouse->loadObjectCursors(kFileObjectCursorsSection5);
	// Entering the section already loaded skips the reload of music, sounds and grids. After a
	// restored game it must still happen, since the number alone does not show that the data is in
	// place; the flag is cleared once the load is done.
	if (sectionNo == _currentSection && !(SkyEngine::_systemVars.flags & kFlagGameRestored))
		return true;
	_currentSection = sectionNo;
	_skyMusic->loadMusicSection((uint8)(sectionNo + 1));
	_skySound->loadSoundSection((uint8)(sectionNo + 1));
	_skyGrid->reloadGrids();
	SkyEngine::_systemVars.flags &= ~kFlagGameRestored;
	return true;
}

bool Logic::fnRestoreGame(uint32, uint32, uint32) {
	_skyControl->openRestoreList();
	return false;
}

bool Logic::fnRestartGame(uint32, uint32, uint32) {
	_skyControl->restartFromBeginning();
	return false;
}

// ---- screen sequences and credits ----

bool Logic::fnNewSwingSeq(uint32 seq, uint32, uint32) {
	// Only these four sequences are played; any other number is logged and the script goes on.
	if (seq == 106 || seq == 85 || seq == 15 || seq == 75)
		_skyScreen->playItemSequence((uint16)seq);
	else
		debug(1, "Logic::fnNewSwingSeq: ignored seq %d", (int)seq);
	return true;
}

bool Logic::fnWaitSwingEnd(uint32, uint32, uint32) {
	_skyScreen->waitForSequenceEnd();
	return true;
}

bool Logic::fnSkipIntroCode(uint32, uint32, uint32) {
	SkyEngine::_systemVars.pastIntro = 1;
	return true;
}

bool Logic::fnBlankScreen(uint32, uint32, uint32) {
	_skyScreen->blankScreen();
	return true;
}

bool Logic::fnPrintCredit(uint32 textNo, uint32, uint32 y) {
	RenderedText text = _skyText->makeTextCompact((uint16)textNo, 240, 0, 248, true);
	Compact *credit = cpt(text.compactNum);
	credit->xCoord = 168;
	// One credit, text 558 at y 215, is moved up by 4 to 211. The compact's number is handed back
	// in the result variable so that the script can reach the text later.
	credit->yCoord = (textNo == 558 && y == 215) ? 211 : (uint16)y;
	_scriptVariables[kVarResult] = text.compactNum;
	return true;
}

bool Logic::fnLookAt(uint32 textNo, uint32, uint32 y) {
	RenderedText text = _skyText->makeTextCompact((uint16)textNo, 240, 0, 248, true);
	Compact *look = cpt(text.compactNum);
	look->xCoord = 168;
	look->yCoord = (uint16)y;
	// The wait below happens inside this call, so the frame with the text has to be drawn and
	// shown first. The pointer is locked until the button is released, and then the player's
	// control returns and the text is switched off.
	_skyScreen->recreate();
	_skyScreen->drawSprites();
	_skyScreen->flushToScreen(true);
	fnNoHuman(0, 0, 0);
	_skyMouse->lockPointer();
	_skyMouse->waitForRelease();
	_skyMouse->unlockPointer();
	fnAddHuman(0, 0, 0);
	look->status = 0;
	return true;
}

bool Logic::fnLincTextModule(uint32 textPos, uint32 textNo, uint32 buttonAction) {
	// Bit 15 asks for all ten digits to be cleared, and the low 15 bits choose the digit to store.
	// 0x8003 clears them all and then puts textNo in digit 3; a low part above 9 stores nothing.
	if (buttonAction & 0x8000) {
		for (uint32 i = 0; i < 10; i++)
			_scriptVariables[kVarLincDigit0 + i] = 0;
	}
	if ((buttonAction & 0x7FFF) <= 9)
		_scriptVariables[kVarLincDigit0 + (buttonAction & 0x7FFF)] = textNo;
	RenderedText text = _skyText->makeTextCompact((uint16)textNo, 220, 0, 215, false);
	Compact *line = cpt(text.compactNum);
	// textPos has two meanings: below 20 it is a row, so row 2 lands at y 170 + 26 = 196, and
	// above 20 it is the x position on the fixed line at y 214.
	if (textPos < 20) {
		line->xCoord = 152;
		line->yCoord = (uint16)(170 + 13 * textPos);
	} else if (textPos == 20) {
		warning("::fnLincTextModule: textPos == 20");
	} else {
		line->xCoord = (uint16)textPos;
		line->yCoord = 214;
	}
	line->getToFlag = (uint16)textNo;
	return true;
}

bool Logic::fnSetFont(uint32 font, uint32, uint32) {
	_skyText->selectFont(font);
	return true;
}

// ---- sound and music ----

bool Logic::fnStartFx(uint32 sound, uint32 channel, uint32) {
	// Only the lowest bit of the channel is used, so the effect goes to channel 0 or 1.
	_skySound->fnStartFx(sound, (uint8)(channel & 1));
	return true;
}

bool Logic::fnStopFx(uint32, uint32, uint32) {
	_skySound->fnStopFx();
	return true;
}

bool Logic::fnStartMusic(uint32 music, uint32, uint32) {
	if (!(SkyEngine::_systemVars.flags & kFlagMusicOff))
		_skyMusic->startMusic((uint16)(music & 15));
	// The number is remembered even when music is switched off. It is kept whole, while the player
	// gets only the low four bits: 18 is stored as 18 but starts tune 2.
	SkyEngine::_systemVars.currentMusic = (uint16)music;
	return true;
}

bool Logic::fnStopMusic(uint32, uint32, uint32) {
	_skyMusic->startMusic(0);
	SkyEngine::_systemVars.currentMusic = 0;
	return true;
}

bool Logic::fnFadeDown(uint32 scroll, uint32, uint32) {
	_skyScreen->fnFadeDown(scroll);
	return true;
}

bool Logic::fnFadeUp(uint32 palette, uint32 scroll, uint32) {
	SkyEngine::_systemVars.currentPalette = palette;
	_skyScreen->fnFadeUp(palette, scroll);
	return true;
}

bool Logic::fnQuitToDos(uint32, uint32, uint32) {
	// Just raises the flag; nothing is shut down inside the call.
	SkyEngine::_systemVars.quitGame = 1;
	return false;
}

bool Logic::fnPauseFx(uint32, uint32, uint32) {
	_skySound->fnPauseFx();
	return true;
}

bool Logic::fnUnPauseFx(uint32, uint32, uint32) {
	_skySound->fnUnPauseFx();
	return true;
}

bool Logic::fnPrintf(uint32 value, uint32, uint32) {
	printf("fnPrintf: %d\n", (int)value);
	// Flushed so that the line shows up at once even when the output is buffered.
	fflush(stdout);
	return true;
}

} // End of namespace Sky
