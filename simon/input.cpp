// Simon engine: the player's input: waiting for a verb and objects, running the sentence,
// the idle work, the pointer of each frame, the wait for a second object, the cut-scene
// skip, an item's children as icons in a window, and the "#" key's stars.
#include "simon/simon.h"

#include "common/debug.h"
#include "common/system.h"
#include "simon/sound.h"

#include <cstring>

namespace Simon {

// Returns false only when no subroutine has this id; the result of startSubroutine is dropped.
// Callers use the return value to decide whether flushPendingText is due.
bool SimonEngine::runSubroutine(uint id) {
	Subroutine *sub = getSubroutineByID(id);
	if (!sub)
		return false;
	startSubroutine(sub);
	return true;
}

// True means the click was used up by scrolling, so both wait loops go back to waiting instead of
// treating the arrow as a choice.
bool SimonEngine::scrollArrowClicked(HitArea *area) {
	if (area->id == 0x7FFB)
		scrollIconsUp(area->window);
	else if (area->id == 0x7FFC)
		scrollIconsDown(area->window);
	else
		return false;
	return true;
}

void SimonEngine::chooseClickedItem(HitArea *area, Item *&chosen) {
	chosen = area->item;
	// Variable 60 gets the high byte of the flags when bit 0 is set, and -1 otherwise: flags
	// 0x0501 give 5.
	_variableArray[60] = (area->flags & 1) ? (int16)(area->flags >> 8) : -1;
	displayName(area);
}

// Returns with _verbHitArea and _chosenSubjectItem set for executeSentence. The outer loop handles
// one click per turn and keeps what was gathered so far, so verb and item can come in either
// order. A quit request returns at once with the sentence unfinished.
void SimonEngine::waitForSentence() {
	_leftButtonDown = 0;
	_lastHitArea = nullptr;
	_verbHitArea = 0;
	_chosenSubjectItem = _chosenObjectItem = nullptr;
	resetVerbs();

	for (;;) {
		_lastHitArea = nullptr;
		_clickResultArea = nullptr;
		for (;;) {
			if (_quitRequested)
				return;
			if (_keyPressed == '#')
				showHitAreas();
			handleKeyCommand();
			// handleMouseMoved stores _noHitArea for a click that hit nothing. It must be cleared
			// here, because a new click is only looked up while _clickResultArea is null.
			if (_clickResultArea == &_noHitArea) {
				_lastHitArea = nullptr;
				_clickResultArea = nullptr;
				continue;
			}
			if (_clickResultArea)
				break;
			idleStep();
			delay(100);
		}

		HitArea *ha = _lastHitArea;
		if (!ha || scrollArrowClicked(ha))
			continue;
		if (ha->id >= 101 && ha->id < 113) {
			_verbHitArea = ha->verb;
			setVerb(ha);
			_defaultVerbHitArea = 0;
			continue;
		}

		// With no verb chosen yet, an area without flag 0x80, or a second click on the item
		// already chosen, is tried for its own verb first. Once a verb is set, an area with an
		// item supplies the subject instead.
		bool verbStep = _verbHitArea == 0 && (ha->item == _chosenSubjectItem || !(ha->flags & 0x80));
		if (!verbStep) {
			if (!ha->item) {
				verbStep = true;
			} else {
				chooseClickedItem(ha, _chosenSubjectItem);
				if (_verbHitArea)
					break;
				continue;
			}
		}
		// An area with neither a verb nor an item adds nothing to the sentence, so the wait goes
		// on.
		if (ha->verb == 0) {
			if (!ha->item)
				continue;
			chooseClickedItem(ha, _chosenSubjectItem);
			if (_verbHitArea)
				break;
			continue;
		}
		// Bit 0x4000 marks a verb that completes the sentence at once with the area's own item,
		// which may be null. The bit is stripped from the stored verb: 0x4005 becomes verb 5.
		_verbHitArea = ha->verb & ~0x4000;
		if (ha->verb & 0x4000) {
			_chosenSubjectItem = ha->item;
			break;
		}
		if (_chosenSubjectItem)
			break;
	}
	// Makes the next handleMouseMoved look up the area under the pointer even if the pointer has
	// not moved.
	_hitAreaRecheck++;
}

// Swaps the two placeholder items for real ones when the sentence runs: _dummyItem2 becomes the
// player, _dummyItem3 the player's parent. Other items, null included, pass through.
Item *SimonEngine::sentenceItem(Item *item) {
	if (item == _dummyItem2)
		return getPlayerItem();
	if (item == _dummyItem3)
		return derefItem(getPlayerItem()->parent);
	return item;
}

void SimonEngine::executeSentence() {
	_objectItem = sentenceItem(_chosenObjectItem);
	_subjectItem = sentenceItem(_chosenSubjectItem);
	// A missing item gives -1 for both noun and adjective, here and for the second object.
	_sentenceNoun1 = _subjectItem ? _subjectItem->noun : -1;
	_sentenceAdj1 = _subjectItem ? _subjectItem->adjective : -1;
	_sentenceNoun2 = _objectItem ? _objectItem->noun : -1;
	_sentenceAdj2 = _objectItem ? _objectItem->adjective : -1;
	_sentenceVerb = (int16)_verbHitArea;

	Subroutine *sub = getSubroutineByID(0);
	if (!sub)
		return;
	// Subroutine 0 holds the lines that answer sentences; -1 is taken to mean that none of them
	// did. Subroutine 100 runs after it in either case, with _scriptCutShort cleared first.
	if (startSubroutine(sub) == -1)
		printFormatted("I don't understand");
	_scriptCutShort = 0;
	runSubroutine(100);
	if (getGameType() != GType_SIMON1)
		_scriptCutShort = 0;
	flushPendingText();
}

void SimonEngine::idleStep() {
	if (getGameType() == GType_SIMON1) {
		const uint id = (uint16)_variableArray[254];
		if (id) {
			if (runSubroutine(id))
				flushPendingText();
			// Cleared after the run, so a value the subroutine itself leaves in variable 254 is
			// dropped. The clearing also happens when no subroutine has that id.
			_variableArray[254] = 0;
			_scriptCutShort = 0;
		}
	} else if (_variableArray[254] || _variableArray[249]) {
		runPendingSubroutines();
		_scriptCutShort = 0;
	}

	const uint32 now = currentSeconds();
	// idleStep runs many times a second, but timed events are checked only when the seconds value
	// has changed.
	if (now != _lastTime) {
		_lastTime = now;
		if (processTimeEvents())
			flushPendingText();
	}
}

void SimonEngine::runPendingSubroutines() {
	for (uint var : {249u, 254u}) {
		const uint id = (uint16)_variableArray[var];
		// Cleared before the run so the subroutine does not see its own request, and again
		// afterwards to drop one it made for the same variable. As 249 goes first, a request it
		// puts in 254 still runs in this call.
		_variableArray[var] = 0;
		if (id && runSubroutine(id))
			flushPendingText();
		_variableArray[var] = 0;
	}
}

void SimonEngine::handleMouseMoved() {
	// While the pointer is hidden nothing below runs: the position stays as it was and a click
	// remains pending in _leftButtonDown.
	if (_mouseHideCount > 0) {
		_system->showMouse(false);
		return;
	}
	_system->showMouse(true);

	// Negative values and those above 32767 become 0, not the nearest edge; other values past the
	// edge stop at max.
	auto clamp = [](int v, int max) {
		if (v < 0 || v > 32767)
			v = 0;
		return v > max ? max : v;
	};
	_mouseX = clamp(_eventMouseX, _screenWidth - 1);
	_mouseY = clamp(_eventMouseY, _screenHeight - 1);

	const int verb = _mouseY <= 135 ? 101 : 102;
	if (_defaultVerbHitArea != 0 && _defaultVerbHitArea != verb)
		resetVerbs();

	if (getGameType() == GType_FF) {
		// Leaving this rectangle requests subroutine 63 or 75 through variable 254, which idleStep
		// picks up. Flags 98 and 87 record that the pointer has been inside, so starting outside
		// requests nothing.
		const bool inside = _mouseX >= 10 && _mouseX <= 475 && _mouseY > 4;
		if (getGameFlag(99)) {
			if (inside)
				setGameFlag(98, true);
			else if (getGameFlag(98))
				_variableArray[254] = 63;
		} else if (getGameFlag(88)) {
			if (inside)
				setGameFlag(87, true);
			else if (getGameFlag(87))
				_variableArray[254] = 75;
		}
	}

	if (getGameType() == GType_SIMON2) {
		if (getGameFlag(79)) {
			// Scrolling at the edges is armed only after the pointer has been between 9 and 314
			// while flag 79 is set, so a pointer already resting at an edge does not start it. A
			// new direction is set only when no scroll steps are left.
			if (_mouseX >= 9 && _mouseX <= 314)
				_scrollArmed = 1;
			if (_scrollArmed && _scrollStepsLeft == 0) {
				if (_mouseX > 314 && _scrollColumn != _scrollColumnMax)
					_scrollDirection = 1;
				else if (_mouseX <= 7 && _scrollColumn != 0)
					_scrollDirection = -1;
			}
		} else {
			_scrollArmed = 0;
		}
	}

	if (_mouseX != _mouseXOld || _mouseY != _mouseYOld) {
		_hitAreaRecheck++;
		_mouseXOld = _mouseX;
		_mouseYOld = _mouseY;
	}

	// A click is looked up only after the previous result was taken; until then it stays pending.
	// _noHitArea lets the wait loops tell a miss from no click at all.
	if (!_clickResultArea && _leftButtonDown) {
		_leftButtonDown = 0;
		_lastHitArea = nullptr;
		trackPointerHitArea(_mouseX, _mouseY, 1);
		_clickResultArea = _lastHitArea ? _lastHitArea : &_noHitArea;
	} else if (_hitAreaRecheck) {
		trackPointerHitArea(_mouseX, _mouseY, 0);
	}

	setPointerImage();
	_hitAreaRecheck = 0;
}

// Leaves the clicked item in _chosenObjectItem, or null when speech was skipped or a quit was
// requested. Misses, scroll arrows and areas without an item keep it waiting.
void SimonEngine::waitForHitArea() {
	if (getGameType() == GType_SIMON2) {
		_mouseCursor = 0;
		if (_defaultVerbHitArea != 999) {
			_mouseCursor = 9;
			_hitAreaRecheck++;
			_defaultVerbHitArea = 0;
		}
	}
	_lastHitArea = nullptr;
	_chosenObjectItem = nullptr;
	// Saved and put back so that the area stays the named one across showVerbName.
	HitArea *named = _namedHitArea;
	showVerbName();
	_namedHitArea = named;

	for (;;) {
		_lastHitArea = nullptr;
		_clickResultArea = nullptr;
		_leftButtonDown = 0;
		bool skipped = false;
		for (;;) {
			if (_skipSpeech && getGameFlag(9)) {
				skipSpeech();
				skipped = true;
				break;
			}
			delay(100);
			if (_quitRequested) {
				skipped = true;
				break;
			}
			if (_clickResultArea)
				break;
		}
		if (skipped)
			break;
		HitArea *ha = _lastHitArea;
		if (_clickResultArea == &_noHitArea || !ha || scrollArrowClicked(ha) || !ha->item)
			continue;
		_chosenObjectItem = ha->item;
		_variableArray[60] = (ha->flags & 1) ? (int16)(ha->flags >> 8) : -1;
		break;
	}
	_clickResultArea = nullptr;
	_lastHitArea = nullptr;
	_namedHitArea = nullptr;
}

void SimonEngine::waitForObject() {
	waitForHitArea();
	_objectItem = sentenceItem(_chosenObjectItem);
	_sentenceNoun2 = _objectItem ? _objectItem->noun : -1;
	_sentenceAdj2 = _objectItem ? _objectItem->adjective : -1;
}

void SimonEngine::skipSpeech() {
	_sound->stopSpeech();
	runSubroutine(170);
	// Set after subroutine 170 has run, so the mark is still standing when this returns.
	_scriptCutShort = 1;
}

void SimonEngine::mouseOff() {
	_mouseHideCount++;
}

void SimonEngine::mouseOn() {
	_lockWord |= 1;
	if (_mouseHideCount > 0)
		_mouseHideCount--;
	_lockWord &= ~1;
}

// ---- icon arrays ----

bool SimonEngine::itemHasIcon(Item *item) {
	const ObjectChild *child = (const ObjectChild *)childRecordOfType(item, kObjectType);
	return child && (child->properties & 0x10);
}

uint SimonEngine::iconNumberOfItem(Item *item) {
	const ObjectChild *child = (const ObjectChild *)childRecordOfType(item, kObjectType);
	if (!child || !(child->properties & 0x10))
		return 0;
	// Values are stored only for the set bits among 0 to 15, so the index depends on the lower
	// bits. With properties 0x13, bits 0, 1 and 4 are set and the value for 0x10 is values[2].
	return (uint16)child->values[propertySlotIndex(child, 0x10)];
}

// Replaces the window's icon array and draws the children from icon row `line` on. A classMask of
// 0 accepts every child that has an icon.
void SimonEngine::layoutItemIcons(uint windowNum, Item *item, int line, uint classMask) {
	const uint slot = windowNum & 7;
	TextWindowRecord *window = _windowArray[slot];
	if (!window || !item)
		return;
	const bool simon1 = getGameType() == GType_SIMON1;
	// Simon 1 counts in icons, each three columns wide, so x is multiplied by 3 when drawing. The
	// other games count in pixels: 100 / 20 gives five icons a row and 40 / 20 gives two rows.
	const int rowWidth = simon1 ? window->width / 3 : 100;
	const int height = simon1 ? window->height / 3 : 40;
	const int unit = simon1 ? 1 : 20;

	dropItemIcons(slot);
	IconArray *icons = new IconArray();
	icons->item = item;
	icons->line = (int16)line;
	icons->classMask = (uint16)classMask;
	icons->upArrow = icons->downArrow = -1;
	window->iconArray = icons;

	auto counts = [&](Item *child) {
		return (classMask == 0 || (child->classFlags & classMask)) && itemHasIcon(child);
	};
	// A sibling chain never holds more items than the array: a longer one loops.
	const uint limit = _itemArraySize;

	Item *child = derefItem(item->child);
	if (line > 0) {
		int rows = 0, k = 0;
		for (uint steps = 0; child && rows < line && steps < limit; steps++) {
			if (counts(child)) {
				k += unit;
				if (k >= rowWidth) {
					k = 0;
					rows++;
				}
			}
			child = derefItem(child->sibling);
		}
		// The list has become too short for this row, for instance after items were removed, so
		// the display goes back to the top.
		if (!child) {
			line = 0;
			icons->line = 0;
			child = derefItem(item->child);
		}
	}

	int x = 0, y = 0, n = 0;
	bool full = false, overflow = false;
	for (uint steps = 0; child && steps < limit; steps++, child = derefItem(child->sibling)) {
		if (!counts(child))
			continue;
		// Overflow needs one more matching child after the window is full, so a list that fits
		// exactly gets no arrows.
		if (full || n >= kIconArrayEntries) {
			overflow = true;
			continue;
		}
		icons->entries[n].item = child;
		drawIcon(window, iconNumberOfItem(child), simon1 ? x * 3 : x, y);
		icons->entries[n].hitArea = (int16)addIconHitArea(window, simon1 ? x * 3 : x, y, child);
		n++;
		x += unit;
		if (x >= rowWidth) {
			x = 0;
			y += unit;
			if (y >= height)
				full = true;
		}
	}
	// n is at most kIconArrayEntries, and the array has one extra entry for this end mark.
	icons->entries[n].item = nullptr;
	if (overflow || line != 0)
		addScrollArrows(window, icons);
}

void SimonEngine::addScrollArrows(TextWindowRecord *window, IconArray *icons) {
	HitArea *up = findEmptyHitArea();
	if (!up) {
		warning("addScrollArrows: all %d hit areas are in use", kHitAreaCount);
		return;
	}
	// Flags 0 mean a free entry, so this one must be taken before the second search or both arrows
	// could get the same area. It is freed again if the second search fails.
	up->flags = 0x24;
	HitArea *down = findEmptyHitArea();
	if (!down) {
		up->flags = 0;
		warning("addScrollArrows: all %d hit areas are in use", kHitAreaCount);
		return;
	}
	_scrollUpHitArea = (int16)(up - _hitAreas);
	_scrollDownHitArea = (int16)(down - _hitAreas);
	const bool simon1 = getGameType() == GType_SIMON1;
	const uint16 upBox[4] = {(uint16)(simon1 ? 308 : 81), (uint16)(simon1 ? 149 : 158), 12, (uint16)(simon1 ? 17 : 26)};
	const uint16 downBox[4] = {(uint16)(simon1 ? 308 : 227), (uint16)(simon1 ? 176 : 162), 12, (uint16)(simon1 ? 17 : 26)};
	HitArea *areas[2] = {up, down};
	const uint16 *boxes[2] = {upBox, downBox};
	for (int i = 0; i < 2; i++) {
		HitArea *h = areas[i];
		h->x = boxes[i][0];
		h->y = boxes[i][1];
		h->width = boxes[i][2];
		h->height = boxes[i][3];
		h->flags = 0x24;
		h->id = i == 0 ? 0x7FFB : 0x7FFC;
		h->priority = 100;
		h->verb = 1;
		h->window = window;
		h->item = nullptr;
	}
	icons->upArrow = _scrollUpHitArea;
	icons->downArrow = _scrollDownHitArea;
	if (simon1) {
		killSprite(128);
		loadSprite(0, 1, 128, 0, 0, 14);
	}
}

void SimonEngine::refreshChildIcons(Item *item) {
	if (_suppressIconRefresh || !item)
		return;
	mouseOff();
	for (uint slot = 0; slot < kWindowSlotCount; slot++) {
		TextWindowRecord *w = _windowArray[slot];
		if (!w || !w->iconArray || w->iconArray->item != item)
			continue;
		// A frozen slot is only marked as pending and keeps its present icons.
		if (_iconArrayFrozen[slot]) {
			_iconArrayPending[slot] = 1;
		} else {
			_iconArrayPending[slot] = 0;
			// Copied first because layoutItemIcons replaces the window's array; row and class mask
			// carry over to the new one.
			const IconArray icons = *w->iconArray;
			layoutItemIcons(slot, item, icons.line, icons.classMask);
		}
	}
	mouseOn();
}

// ---- the "#" key ----

void SimonEngine::showHitAreas() {
	static const uint8 kStar[9][9] = {
	    {0, 0, 0, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 1, 0, 0},
	    {0, 0, 0, 1, 0, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 1, 0, 0, 0},
	    {0, 0, 1, 0, 1, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 0, 0, 0, 0}};
	const bool simon2 = getGameType() == GType_SIMON2;
	const byte colour = simon2 ? 236 : 225;
	auto shown = [](const HitArea &h) { return h.id && (h.flags & 0x20) && !(h.flags & 0x40); };

	_lockWord |= 0x8000;
	// Each pass draws the sprites with stars and then without them, 100 ms apiece, so the stars
	// blink for about a second.
	for (int pass = 0; pass < 5 && !_quitRequested; pass++) {
		drawAllSprites();
		byte *dst = frontBuffer();
		for (int i = 0; i < kHitAreaCount; i++) {
			const HitArea &h = _hitAreas[i];
			if (!shown(h))
				continue;
			bool repeat = false;
			// Areas that share an item, or have bit 0 set and equal flags, get one star, on the
			// first of them in the table.
			for (int j = 0; j < i && !repeat; j++) {
				const HitArea &e = _hitAreas[j];
				if (shown(e))
					repeat = (h.flags & 1) ? e.flags == h.flags : e.item == h.item;
			}
			if (repeat || h.y >= (simon2 ? 200 : 134) || (simon2 && h.y >= _videoModeLines))
				continue;
			// Finds the top left corner of a 9x9 star centred on the area, less 8 pixels per
			// scrolled column. With x 100, width 20 and _scrollColumn 5 this is 100 + 10 - 40 - 4
			// = 66.
			const int cx = h.x + h.width / 2 - 8 * _scrollColumn - 4;
			const int cy = h.y + h.height / 2 - 4;
			if (cx < 0 || cx > 310)
				continue;
			for (int r = 0; r < 9; r++) {
				if (cy + r < 0 || cy + r >= _screenHeight)
					continue;
				for (int c = 0; c < 9; c++)
					if (kStar[r][c] && cx + c < _screenWidth)
						dst[(cy + r) * _screenWidth + cx + c] = colour;
			}
		}
		updateScreen();
		delay(100);
		drawAllSprites();
		updateScreen();
		delay(100);
	}
	_lockWord &= ~0x8000;
}

// ---- the speech-and-subtitle print ----

void SimonEngine::printStringWithSpeech() {
	// The operands are read from the script in this order, and the speech number is there only in
	// talkie editions. All must be read even if nothing is printed, or the script would go on at
	// the wrong place.
	const uint location = fetchByteOrVar();
	const uint colour = fetchByteOrVar();
	const uint string = readStringOperand();
	const uint speech = (getFeatures() & kFeatureTalkie) ? (uint16)getWord() : 0;
	TextLocation &tl = getTextLocation(location);
	if (_speech && speech)
		playSpeech(speech, location);
	if (getGameType() == GType_SIMON2 && (getFeatures() & kFeatureTalkie) && speech == 0)
		killSprite(2, location + 2);
	// A line without speech is printed even when subtitles are off, as the player would otherwise
	// miss it.
	if (string != 0xFFFF && (speech == 0 || _subtitles))
		printText(location, colour, (const char *)stringById(string), tl.x, tl.y, tl.width);
}

} // End of namespace Simon
