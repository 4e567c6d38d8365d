// Simon engine: the game-script opcodes of text and strings, text windows, hit areas and
// icons, the sentence's second object, save games and the program.
#include "simon/simon.h"

#include "common/debug.h"
#include "common/system.h"
#include "simon/sound.h"

#include <cstring>

namespace Simon {

namespace {

// Returns the index so the check can wrap an operand read in a single expression. It never returns
// for 20 or more, as error() ends the program.
uint checkedIndex(uint index, const char *opcode, const char *table) {
	if (index >= 20)
		error("%s: %s index %d past its 20 entries", opcode, table, index);
	return index;
}

} // End of anonymous namespace

// ---- text and strings ----

void SimonEngine::o_showInt() {
	printFormatted("%d", (int16)readVariableOperand());
}

// The id 0xFFFF stands for no string: nothing is printed, not even the line break.
void SimonEngine::o_showStringNl() {
	const uint string = readStringOperand();
	if (string != 0xFFFF)
		printFormatted("%s\n", (const char *)stringById(string));
}

void SimonEngine::o_showString() {
	const uint string = readStringOperand();
	if (string != 0xFFFF)
		printFormatted("%s", (const char *)stringById(string));
}

// Both operands are read before the range test, so an index past 19 is ignored without putting the
// script out of step.
void SimonEngine::o_setItemName() {
	const uint index = fetchByteOrVar();
	const uint string = readStringOperand();
	if (index <= 19)
		_nameStringIds[index] = (uint16)string;
}

// Talkie scripts carry one more word, the speech id, and it has to be consumed even when the index
// is out of range. Other versions have no such word, so reading it there would eat into the next
// opcode.
void SimonEngine::o_setItemDesc() {
	const uint index = fetchByteOrVar();
	const uint string = readStringOperand();
	const uint speech = (getFeatures() & kFeatureTalkie) ? (uint16)getWord() : 0;
	if (index <= 19) {
		_descStringIds[index] = (uint16)string;
		if (getFeatures() & kFeatureTalkie)
			_descSpeechIds[index] = (uint16)speech;
	}
}

// Simon 2 also leaves a size in variable 51 that grows by 8 for each full 53 characters, starting
// at 8. The integer division comes first: 120 characters give 120 / 53 = 2, then 2 * 8 + 8 = 24.
void SimonEngine::o_showStringAr3() {
	const uint index = checkedIndex(fetchByteOrVar(), "SHOW_STRING_AR3", "_descStringIds");
	const char *text = (const char *)stringById(_descStringIds[index]);
	if (getGameType() == GType_SIMON2)
		_variableArray[51] = (int16)(strlen(text) / 53 * 8 + 8);
	printFormatted("%s\n", text);
}

void SimonEngine::o_readStringOperandOnly() {
	readStringOperand();
}

// Stores position and width for a numbered text location, which o_inventoryDescription and
// o_roomDescription later look up by the same number. The y operand is a word in GType_FF and a
// byte elsewhere, so the wrong choice would shift the operands after it.
void SimonEngine::o_setupText() {
	const uint number = fetchByteOrVar();
	const uint x = fetchWordOrVar();
	const uint y = getGameType() == GType_FF ? fetchWordOrVar() : fetchByteOrVar();
	const uint width = fetchWordOrVar();
	TextLocation &tl = getTextLocation(number);
	tl.x = (int16)x;
	tl.y = (int16)y;
	tl.width = (int16)width;
}

void SimonEngine::o_printStr() {
	printStringWithSpeech();
}

// Speaks and prints an item's description from its object record. Property 0 holds the text id, 8
// a number and 9 a speech id. The speech part runs only in talkie versions, the text part only
// with subtitles on, and neither depends on the other. An item that is null or has no object
// record produces nothing.
void SimonEngine::o_inventoryDescription() {
	const uint a = fetchByteOrVar();
	const uint colour = fetchByteOrVar();
	Item *item = readItemOperand();
	const ObjectChild *child = item ? (const ObjectChild *)childRecordOfType(item, kObjectType) : nullptr;
	if (!child)
		return;
	// Valid only for a property whose bit is set, which is why each use below is guarded by a test
	// of that bit.
	auto value = [&](uint bit) { return child->values[propertySlotIndex(child, 1u << bit)]; };
	const bool hasText = (child->properties & 1) != 0;

	if (getFeatures() & kFeatureTalkie) {
		if (getGameType() == GType_SIMON2) {
			if (child->properties & (1 << 9)) {
				uint s = (uint16)value(9);
				if (child->properties & (1 << 8)) {
					const int v = value(8);
					// The tests run in sequence on the already changed s, so one rewrite can feed
					// the next. With s = 92 and v = 1, s becomes 99 and the next test turns that
					// into 9. With s = 116 and v = 5 it becomes 120 and stays so.
					if (s == 116)
						s = v + 115;
					if (s == 92)
						s = v + 98;
					if (s == 99)
						s = 9;
					if (s == 97) {
						switch (v) {
						case 12: s = 109; break;
						case 14: s = 108; break;
						case 18: s = 107; break;
						case 20: s = 106; break;
						case 22: s = 105; break;
						case 28: s = 104; break;
						case 90: s = 103; break;
						case 92: s = 102; break;
						case 100: s = 51; break;
						default: error("o_177: invalid case %d", v);
						}
					}
				}
				if (_speech)
					playSpeech(s, a);
			}
		} else if (child->properties & (1 << 9)) {
			playSpeech((uint16)value(9), a);
		} else if (child->properties & (1 << 8)) {
			// Without a speech id of its own the item's number picks the line: 12 plays speech
			// 3562.
			playSpeech((uint16)(value(8) + 3550), a);
		}
	}

	if (hasText && _subtitles) {
		const char *description = (const char *)stringById((uint16)value(0));
		char text[256];
		// The number is put directly before the description, so any space between them has to come
		// from the string. Text beyond 255 characters is cut off.
		if (child->properties & (1 << 8))
			snprintf(text, sizeof(text), "%d%s", value(8), description);
		else
			snprintf(text, sizeof(text), "%s", description);
		TextLocation &tl = getTextLocation(a);
		printText(a, colour, text, tl.x, tl.y, tl.width);
	}
}

// Uses the entries that o_setItemDesc filled, so that opcode has to run first for the same index.
// A speech id of 0 means there is nothing to play.
void SimonEngine::o_roomDescription() {
	const uint a = fetchByteOrVar();
	const uint colour = fetchByteOrVar();
	const uint index = checkedIndex(fetchByteOrVar(), "ROOM_DESCRIPTION", "_descStringIds");
	if (_speech && _descSpeechIds[index] != 0)
		playSpeech(_descSpeechIds[index], a);
	if (_subtitles) {
		TextLocation &tl = getTextLocation(a);
		printText(a, colour, (const char *)stringById(_descStringIds[index]), tl.x, tl.y, tl.width);
	}
}

// ---- windows ----

void SimonEngine::o_openWindow() {
	const uint slot = fetchByteOrVar();
	const uint x = fetchWordOrVar();
	const uint y = fetchWordOrVar();
	const uint width = fetchWordOrVar();
	const uint height = fetchWordOrVar();
	const uint flags = fetchWordOrVar();
	const uint fill = fetchWordOrVar();
	openWindowSlot(slot, x, y, width, height, flags, fill, 0);
}

void SimonEngine::o_changeWindow() {
	changeWindow(fetchByteOrVar());
}

// The icons are dropped before the form feed clears the window, and the mouse is off for both
// steps so the pointer is not on screen while the window changes.
void SimonEngine::o_clearWindow() {
	mouseOff();
	dropItemIcons(_curWindow);
	printFormatted("\x0c");
	mouseOn();
}

void SimonEngine::o_closeWindow() {
	closeWindowSlot(fetchByteOrVar());
}

void SimonEngine::o_setTextColour() {
	setWindowTextColour(_windowArray[_curWindow & 7], fetchByteOrVar());
}

// ---- hit areas and icons ----

void SimonEngine::o_addHitArea() {
	const uint id = fetchWordOrVar();
	const uint x = fetchWordOrVar();
	const uint y = fetchWordOrVar();
	const uint width = fetchWordOrVar();
	const uint height = fetchWordOrVar();
	const uint name = fetchByteOrVar();
	if (name <= 19)
		addNewHitArea(id, x, y, width, height, (name << 8) + 0x81, 208, _dummyItem2);
}

// Two operands are packed. The first holds the id in its last three decimal digits and option bits
// in the thousands: 5012 is id 12 with options 1 and 4, giving flags 0x08 | 0x80 = 0x88. An x of
// 1000 or more marks the verb: x 1150 with verb 20 becomes x 150 with verb 0x4014.
void SimonEngine::o_addItemHitArea() {
	const uint w = fetchWordOrVar();
	uint x = fetchWordOrVar();
	const uint y = fetchWordOrVar();
	const uint width = fetchWordOrVar();
	const uint height = fetchWordOrVar();
	Item *item = readItemOperandLoose();
	uint verb = fetchWordOrVar();
	const uint id = w % 1000;
	const uint k = w / 1000;
	uint flags = 0;
	if (k & 1)
		flags |= 0x08;
	if (k & 2)
		flags |= 0x04;
	if (k & 4)
		flags |= 0x80;
	if (k & 8)
		flags |= 0x01;
	if (k & 16)
		flags |= 0x10;
	if (x >= 1000) {
		x -= 1000;
		verb += 0x4000;
	}
	addNewHitArea(id, x, y, width, height, flags, verb, item);
}

void SimonEngine::o_delHitArea() {
	delete_hitarea(fetchWordOrVar());
}

void SimonEngine::o_clearHitAreaDisabled() {
	enableHitArea(fetchWordOrVar());
}

void SimonEngine::o_setHitAreaDisabled() {
	disableHitArea(fetchWordOrVar());
}

void SimonEngine::o_setHitAreaXY() {
	const uint id = fetchWordOrVar();
	const uint x = fetchWordOrVar();
	const uint y = fetchWordOrVar();
	moveHitArea(id, x, y);
}

void SimonEngine::o_isHitAreaEnabled() {
	setScriptCondition(isHitAreaEnabled(fetchWordOrVar()));
}

void SimonEngine::o_showIcons() {
	Item *item = readItemOperand();
	const uint window = fetchByteOrVar();
	mouseOff();
	layoutItemIcons(window, item, 0, 0);
	mouseOn();
}

void SimonEngine::o_showClassIcons() {
	Item *item = readItemOperand();
	const uint window = fetchByteOrVar();
	const uint bit = fetchByteOrVar();
	mouseOff();
	if (bit < 16) {
		layoutItemIcons(window, item, 1, 1u << bit);
	} else {
		// No child has a class past the 16 flags.
		warning("UNK_126: class flag %d past the 16 flags", bit);
		dropItemIcons(window);
	}
	mouseOn();
}

// Lays out a window's icons again with the item, line and class mask they were last given. A
// window that is closed or has no icons is left alone.
void SimonEngine::o_redrawIcons() {
	const uint slot = fetchByteOrVar() & 7;
	TextWindowRecord *w = _windowArray[slot];
	if (!w || !w->iconArray)
		return;
	// Copied by value, so the arguments stay fixed whatever the layout does to the window's own
	// record.
	const IconArray icons = *w->iconArray;
	layoutItemIcons(slot, icons.item, icons.line, icons.classMask);
}

// The flag is up only while the wait lasts, and it ends at 0 whatever it held before.
void SimonEngine::o_waitForObject() {
	_showPreposition = 1;
	waitForObject();
	_showPreposition = 0;
}

// ---- save games and the program ----

void SimonEngine::o_saveGamePanel() {
	_system->setFeatureState(OSystem::kFeatureTextInput, true);
	saveLoadPanel(false);
	_system->setFeatureState(OSystem::kFeatureTextInput, false);
}

// GType_FF shows no panel and loads the slot number held in variable 55. The other games open the
// panel, with text input enabled only while it is up.
void SimonEngine::o_loadGamePanel() {
	if (getGameType() == GType_FF) {
		loadGame((uint16)_variableArray[55]);
		return;
	}
	_system->setFeatureState(OSystem::kFeatureTextInput, true);
	saveLoadPanel(true);
	_system->setFeatureState(OSystem::kFeatureTextInput, false);
}

void SimonEngine::o_stopMusicOrList() {
	if (getGameType() == GType_FF) {
		warning("STUB: script opcode 134");
		return;
	}
	// The remembered track is reset together with the stop, so it does not go on naming music that
	// is no longer playing.
	_midi.stopMusic();
	_lastMusicPlayed = -1;
}

void SimonEngine::o_quitIfYesOrSwitchCd() {
	if (getGameType() == GType_FF) {
		debug(1, "Switch to CD number %d", _variableArray[97]);
		return;
	}
	// The key for yes follows the first letter of the word in most of these languages, as with
	// German ja, while no is 'n' in all of them.
	uint yes = 'y';
	switch (_language) {
	case Common::kLanguageGerman:
		yes = 'j';
		break;
	case Common::kLanguageFrench:
		yes = 'o';
		break;
	case Common::kLanguageItalian:
	case Common::kLanguageSpanish:
		yes = 's';
		break;
	case Common::kLanguageHebrew:
		yes = 'f';
		break;
	case Common::kLanguagePolish:
		yes = 't';
		break;
	default:
		break;
	}
	_system->setFeatureState(OSystem::kFeatureTextInput, true);
	// A key pressed before the question must not count as its answer.
	_keyPressed = 0;
	// Other keys are ignored. The loop also ends when a quit is requested elsewhere, and each way
	// out reaches the line that turns text input off again.
	while (!_quitRequested) {
		delay(1);
		if (_keyPressed == yes) {
			shutdown();
			break;
		}
		if (_keyPressed == 'n')
			break;
	}
	_system->setFeatureState(OSystem::kFeatureTextInput, false);
}

void SimonEngine::o_halt() {
	shutdown();
}

void SimonEngine::o_ret1() {
	// The interpreter ends the line before it gets here.
}

void SimonEngine::o_oracleTextDown() {
	warning("STUB: script opcode 122");
}

void SimonEngine::o_oracleTextUp() {
	warning("STUB: script opcode 123");
}

void SimonEngine::o_ifTime() {
	warning("STUB: script opcode 124 (%d)", fetchWordOrVar());
}

void SimonEngine::o_pauseClock() {
	warning("STUB: script opcode 193");
}

void SimonEngine::o_resumeClock() {
	warning("STUB: script opcode 194");
}

void SimonEngine::o_setColour() {
	// Each operand gets its own statement because the order of evaluation inside one call's
	// argument list is not fixed.
	const uint a = fetchByteOrVar();
	const uint b = fetchByteOrVar();
	const uint c = fetchByteOrVar();
	const uint d = fetchByteOrVar();
	warning("STUB: script opcode 195 (%d, %d, %d, %d)", a, b, c, d);
}

} // End of namespace Simon
