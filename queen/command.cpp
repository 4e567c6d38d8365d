// The player's commands: the command line, the selection, and the command tables.
#include "queen/command.h"

#include "common/debug.h"
#include "common/util.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/sound.h"
#include "queen/state.h"
#include "queen/walk.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Queen {

// ---- CommandSentence ----

void CommandSentence::setup(uint8 y, bool reversed, QueenEngine *vm) {
	_y = y;
	_reversed = reversed;
	// The display and verb methods reach the engine through this pointer, so setup must run before
	// any of them.
	_vm = vm;
	clear();
}

void CommandSentence::clear() {
	memset(_command, 0, sizeof(_command));
}

void CommandSentence::display(uint8 color) {
	_vm->display()->textCurrentColor(color);
	_vm->display()->setTextCentered(_y, _command, false);
}

// Shows a line without storing it: the text is built in a local buffer and _command keeps its
// words. With no name the verb stands alone, which is how hoverPanelIcon shows a panel verb.
void CommandSentence::displayTemp(uint8 color, Verb v, const char *name, bool outlined) {
	char temp[MAX_COMMAND_LEN];
	const char *verb = _vm->logic()->verbName(v);
	if (!name)
		join(temp, verb, nullptr);
	else if (_reversed)
		join(temp, name, verb);
	else
		join(temp, verb, name);
	_vm->display()->textCurrentColor(color);
	_vm->display()->setTextCentered(_y, temp, outlined);
}

// Appends a name to the stored words for display only, so moving the mouse from object to object
// never piles names up in _command. With "Use" stored and "key" given, the line reads "Use key",
// or "key Use" when reversed.
void CommandSentence::displayTemp(uint8 color, const char *name, bool outlined) {
	char temp[MAX_COMMAND_LEN];
	if (_reversed)
		join(temp, name, _command);
	else
		join(temp, _command, name);
	_vm->display()->textCurrentColor(color);
	_vm->display()->setTextCentered(_y, temp, outlined);
}

void CommandSentence::setVerb(Verb v) {
	join(_command, _vm->logic()->verbName(v), nullptr);
}

// dst must not overlap either source, because the sources are still being read while dst is
// written. Callers that extend _command therefore build the result in a separate buffer first.
void CommandSentence::join(char *dst, const char *first, const char *second) {
	// "first second" (or first alone), cut to the buffer
	size_t n = 0;
	// The counter n carries on from one call to the next, so the pieces follow each other and
	// share one limit. It stops at MAX_COMMAND_LEN - 1, which leaves room for the terminator;
	// overlong text is cut silently.
	auto put = [&](const char *str) {
		while (*str && n < MAX_COMMAND_LEN - 1)
			dst[n++] = *str++;
	};
	put(first);
	if (second) {
		put(" ");
		put(second);
	}
	dst[n] = 0;
}

void CommandSentence::addWord(const char *word) {
	// _command is one of the sources here, so the new sentence is joined in temp and copied back
	// afterwards.
	char temp[MAX_COMMAND_LEN];
	if (_reversed)
		join(temp, word, _command);
	else
		join(temp, _command, word);
	memcpy(_command, temp, sizeof(_command));
}

void CommandSentence::addLinkWord(Verb v) {
	addWord(_vm->logic()->verbName(v));
}

void CommandSentence::addObject(const char *objName) {
	addWord(objName);
}

// ---- Command ----

namespace {

// People are recognised by these two image values alone. complainAboutAction uses this to choose a
// different reply for them.
bool isPerson(const ObjectData *od) {
	return od->image == -3 || od->image == -4;
}

} // End of anonymous namespace

// The tables start as null with a count of 0. Loops over them run from 1 to the count, so they do
// nothing until loadCommandTables has filled them.
Command::Command(QueenEngine *vm)
    : _cmdList(nullptr), _numCmdList(0), _cmdArea(nullptr), _numCmdArea(0), _cmdObject(nullptr), _numCmdObject(0),
      _cmdInventory(nullptr), _numCmdInventory(0), _cmdGameState(nullptr), _numCmdGameState(0), _sentenceDone(false),
      _mouseButton(0), _clickX(0), _clickY(0), _vm(vm) {
	memset(&_state, 0, sizeof(_state));
	_state.level = 1;
	// Language 'H' puts the object name before the verb. Without a resource the normal order is
	// used.
	_sentence.setup(CommandSentence::COMMAND_Y_POS, _vm->resource() && _vm->resource()->getLanguage() == 'H', _vm);
}

Command::~Command() {
	delete[] _cmdList;
	delete[] _cmdArea;
	delete[] _cmdObject;
	delete[] _cmdInventory;
	delete[] _cmdGameState;
}

void Command::clear(bool clearTexts) {
	debug(6, "Command::clear(%d)", clearTexts);
	_sentence.clear();
	if (clearTexts)
		_vm->display()->clearTexts(CommandSentence::COMMAND_Y_POS, CommandSentence::COMMAND_Y_POS);
	_sentenceDone = false;
	memset(&_state, 0, sizeof(_state));
	// Level must be 1 or 2, since pickObject stores into subject[level - 1]. The zero left by
	// memset would point before the array.
	_state.level = 1;
}

// Reads a count and its records into a table indexed from 1. A count of 3 with 20-byte records
// needs 60 bytes, allocates four entries and fills entries 1 to 3. A count of 0 is still followed
// by one record in the file, which has to be consumed so that the next table starts at the right
// place.
template<class T, uint32 kRecordSize>
static T *readCommandTable(Common::ByteReader &r, uint16 &count) {
	count = r.u16be();
	// A count the entry cannot hold fails the reader here; the logic reports it.
	if (!r.need(((uint32)count > 0 ? count : 1) * kRecordSize)) {
		// On failure the caller still gets an array it can delete, and the zero count keeps loops
		// from 1 to count away from it.
		count = 0;
		return new T[1];
	}
	T *table = new T[count + 1];
	if (count == 0) {
		table[0].readFrom(r);
	} else {
		// The 32-bit index lets the loop end even for a count of 65535; a 16-bit one would wrap to
		// 0 and never pass the count.
		for (uint32 i = 1; i <= count; ++i)
			table[i].readFrom(r);
	}
	return table;
}

void Command::loadCommandTables(Common::ByteReader &r) {
	// Freeing the old tables first allows a second load. The five reads below share one reader
	// that moves forward, so their order is the order of the tables in the file and cannot be
	// changed.
	delete[] _cmdList;
	delete[] _cmdArea;
	delete[] _cmdObject;
	delete[] _cmdInventory;
	delete[] _cmdGameState;
	// Record sizes in the file: 10, 3, 3, 3 and 4 big-endian words.
	_cmdList = readCommandTable<CmdListData, 20>(r, _numCmdList);
	_cmdArea = readCommandTable<CmdArea, 6>(r, _numCmdArea);
	_cmdObject = readCommandTable<CmdObject, 6>(r, _numCmdObject);
	_cmdInventory = readCommandTable<CmdInventory, 6>(r, _numCmdInventory);
	_cmdGameState = readCommandTable<CmdGameState, 8>(r, _numCmdGameState);
}

// Object 0 passes this test, so callers that need a real object also check for a number above 0.
bool Command::validObject(int obj) const {
	return obj >= 0 && obj <= _vm->logic()->numObjects();
}

// Items count from 1. Inventory subjects are stored negated, so callers pass -subj here.
bool Command::validItem(int item) const {
	return item >= 1 && item <= _vm->logic()->itemDataCount();
}

bool Command::validDescription(int desc) const {
	return desc >= 1 && desc <= _vm->logic()->numDescriptions();
}

void Command::joeSpeakDescription(uint16 desc) {
	// The data gives 0 to objects that have nothing to say (in rooms of cut-scenes).
	if (desc == 0)
		return;
	// A number outside the table is logged and Joe stays silent, so bad data does not stop the
	// rest of the command.
	if (validDescription(desc))
		_vm->logic()->joeSpeak(desc, true);
	else
		warning("Command: object description %d does not exist (there are %d)", desc,
		        _vm->logic()->numDescriptions());
}

void Command::playSong(int16 song) {
	_vm->sound()->playSong(song);
}

// Turns a noun, which counts from 1 within the current room, into a game-wide object. If roomData
// for the room is 40, noun 3 is object 43. The result is null for no noun or a number past the
// object table, and callers must check for that.
ObjectData *Command::roomObjectData(int16 noun) const {
	if (noun <= 0)
		return nullptr;
	Logic *logic = _vm->logic();
	const int obj = logic->roomData(logic->currentRoom()) + noun;
	return obj <= logic->numObjects() ? logic->objectData(obj) : nullptr;
}

// A slot whose item number is outside 1..itemDataCount, 0 included, gives null.
ItemData *Command::inventoryItemData(int invSlot) const {
	const uint16 item = _vm->logic()->findInventoryItem(invSlot);
	return validItem(item) ? _vm->logic()->itemData(item) : nullptr;
}

// ---- selection ----

void Command::pollPlayerInput() {
	// One poll handles hovering, then a pending key, then a click. They all write _state.noun and
	// _state.verb, so a later step overrides what the hover found.
	Input *input = _vm->input();
	Logic *logic = _vm->logic();

	// While Joe is in JWM_MOVE the hover is skipped, so the command line keeps its text until he
	// stops or a new verb is picked.
	if (logic->joeWalk() != JWM_MOVE) {
		const int16 x = (int16)input->mousePosX();
		const int16 y = (int16)input->mousePosY();
		hoverRoomObject(x, y);
		hoverPanelIcon(x, y);
	}

	const Verb keyVerb = input->keyVerb();
	if (keyVerb != VERB_NONE) {
		if (keyVerb == VERB_USE_JOURNAL) {
			logic->useJournal();
		} else if (keyVerb != VERB_SKIP_TEXT) {
			_state.verb = keyVerb;
			if (keyVerb >= VERB_DIGIT_FIRST && keyVerb <= VERB_DIGIT_LAST) {
				// A digit key picks an inventory slot, so a room object left over from hovering
				// must not remain as the noun. executeCurrentAction would otherwise copy it to
				// selectedNoun and walk Joe to it.
				_state.noun = _state.selectedNoun = _state.prevNoun = 0;
				_state.prevVerb = VERB_NONE;
				pickItem();
			} else {
				pickVerb();
			}
		}
		// The key is cleared only after the pick, because pickItem asks the input for it again to
		// tell a key press from a click.
		input->clearKeyVerb();
	}

	// The button is kept in a member because the pick methods, and later executeCurrentAction,
	// still need to know left from right after the input has been cleared.
	_mouseButton = input->mouseButton();
	input->clearMouseButton();
	if (_mouseButton > 0)
		pickUnderCursor();
}

void Command::hoverRoomObject(int16 x, int16 y) {
	Grid *grid = _vm->grid();
	_state.noun = (int16)grid->findObjectNumber(grid->findObjectUnderCursor((uint16)x, (uint16)y));
	// The command line is redrawn only when the object under the cursor changes. Code that resets
	// prevNoun relies on this to force a redraw at the next poll.
	if (_state.noun == _state.prevNoun)
		return;

	const ObjectData *od = roomObjectData(_state.noun);
	// A name of 0 or below marks an object that is gone or hidden. The hover text is wiped, and a
	// sentence still being built is drawn again without it.
	if (!od || od->name <= 0) {
		_state.prevNoun = _state.noun;
		_vm->display()->clearTexts(CommandSentence::COMMAND_Y_POS, CommandSentence::COMMAND_Y_POS);
		if (_state.action != VERB_NONE)
			_sentence.display(225);
		return;
	}
	// With no action chosen, the object's default verb is previewed, or "walk to" if it has none.
	// With an action chosen, the stored sentence stays and the name is only shown after it.
	if (_state.action == VERB_NONE) {
		const Verb v = findDefaultVerb(od->state);
		_sentence.setVerb(v == VERB_NONE ? VERB_WALK_TO : v);
	}
	_sentence.displayTemp(225, _vm->logic()->objectName((uint16)od->name), false);
	_state.prevNoun = _state.noun;
}

void Command::hoverPanelIcon(int16 x, int16 y) {
	_state.verb = _vm->grid()->findVerbUnderCursor(x, y);
	if (_state.verb == _state.prevVerb)
		return;

	// Without a chosen action the stored words are just a preview from an earlier hover, so they
	// are dropped.
	if (_state.action == VERB_NONE)
		_sentence.clear();
	_vm->display()->clearTexts(CommandSentence::COMMAND_Y_POS, CommandSentence::COMMAND_Y_POS);

	if (_state.verb >= VERB_DIGIT_FIRST && _state.verb <= VERB_DIGIT_LAST) {
		// The digit verbs are consecutive, so the distance from the first one is the inventory
		// slot: VERB_DIGIT_FIRST + 2 is slot 2.
		const ItemData *id = inventoryItemData(_state.verb - VERB_DIGIT_FIRST);
		if (id && id->name > 0) {
			if (_state.action == VERB_NONE) {
				const Verb v = findDefaultVerb((uint16)id->state);
				_sentence.setVerb(v == VERB_NONE ? VERB_LOOK_AT : v);
			}
			_sentence.displayTemp(225, _vm->logic()->objectName((uint16)id->name), false);
		}
	} else if (_state.verb >= VERB_PANEL_COMMAND_FIRST && _state.verb <= VERB_WALK_TO) {
		_sentence.displayTemp(225, _state.verb, nullptr, false);
	} else if (_state.verb == VERB_NONE) {
		// Off the panel, the pending sentence returns; with no action chosen it was cleared above
		// and the line stays blank.
		_sentence.display(225);
	}
	_state.prevVerb = _state.verb;
}

void Command::pickUnderCursor() {
	Input *input = _vm->input();
	Grid *grid = _vm->grid();
	_clickX = (int16)input->mousePosX();
	_clickY = (int16)input->mousePosY();
	_state.noun = (int16)grid->findObjectNumber(grid->findObjectUnderCursor((uint16)_clickX, (uint16)_clickY));
	_state.verb = grid->findVerbUnderCursor(_clickX, _clickY);
	// The scroll is added only after both lookups, which take screen coordinates as the hover
	// methods do. From here on _clickX is a room position for Joe to walk to: a click at 100 with
	// a scroll of 60 becomes 160.
	_clickX = (int16)(_clickX + _vm->display()->horizontalScroll());

	// Panel verbs win over inventory slots, and those over room objects. Only a click that hits
	// none of them, above the panel, counts as a click on the floor.
	if (_state.verb >= VERB_PANEL_COMMAND_FIRST && _state.verb <= VERB_SCROLL_DOWN) {
		pickVerb();
	} else if (_state.verb >= VERB_DIGIT_FIRST && _state.verb <= VERB_DIGIT_LAST) {
		pickItem();
	} else if (_state.noun != 0) {
		pickRoomObject();
	} else if (_clickY <= ROOM_ZONE_HEIGHT - 1 && _state.verb == VERB_NONE) {
		// a click on the floor: Joe walks there
		clear(true);
		_vm->logic()->joeWalk(JWM_EXECUTE);
	}
}

void Command::pickVerb() {
	// Scrolling acts at once and leaves the sentence being built untouched. The right button moves
	// the inventory by 4 instead of 1.
	if (_state.verb == VERB_SCROLL_UP || _state.verb == VERB_SCROLL_DOWN) {
		_vm->logic()->inventoryScroll(_mouseButton == Input::MOUSE_RBUTTON ? 4 : 1, _state.verb == VERB_SCROLL_UP);
		return;
	}
	_state.action = _state.verb;
	_state.subject[0] = _state.subject[1] = 0;
	// Picking a verb while Joe moves takes him out of JWM_MOVE, which lets pollPlayerInput track
	// the cursor again.
	if (_vm->logic()->joeWalk() == JWM_MOVE && _state.verb != VERB_NONE)
		_vm->logic()->joeWalk(JWM_NORMAL);
	// A new verb drops a half-built two-object command. Resetting the remembered noun and verb as
	// well makes the next hover redraw the line.
	_state.level = 1;
	_state.prevVerb = VERB_NONE;
	_state.prevNoun = 0;
	_sentence.setVerb(_state.verb);
	_sentence.display(225);
}

void Command::pickItem() {
	const int slot = _state.verb - VERB_DIGIT_FIRST;
	const ItemData *id = inventoryItemData(slot);
	if (!id || id->name <= 0)
		return;
	const int16 item = (int16)_vm->logic()->findInventoryItem(slot);

	const bool fromKey = _vm->input()->keyVerb() != VERB_NONE && _state.verb != VERB_NONE;
	// A key or left click keeps an action that is already chosen. With none, a key takes the
	// item's default verb and falls back to looking, while a left click looks straight away.
	if (fromKey || _mouseButton == Input::MOUSE_LBUTTON) {
		if (_state.action == VERB_NONE) {
			if (fromKey)
				_state.action = findDefaultVerb((uint16)id->state);
			if (_state.action == VERB_NONE || !fromKey) {
				_state.action = VERB_LOOK_AT;
				_sentence.setVerb(VERB_LOOK_AT);
			}
		}
		_state.verb = VERB_NONE;
	} else if (_sentence.isEmpty()) {
		_state.verb = _state.action = VERB_LOOK_AT;
		_sentence.setVerb(VERB_LOOK_AT);
	} else {
		// A right click on an item replaces the pending action with the item's default verb, or
		// with looking if it has none. The exception is a two-object command that is already
		// complete.
		if (_state.level == 2 && _sentenceDone)
			_state.verb = _state.action;
		else
			_state.verb = findDefaultVerb((uint16)id->state);
		_state.action = _state.verb;
		if (_state.verb == VERB_NONE) {
			_state.action = VERB_LOOK_AT;
			_sentence.setVerb(VERB_LOOK_AT);
		}
		_state.verb = VERB_NONE;
	}
	// The item number is passed negated. Throughout the command code a negative subject is an
	// inventory item and a positive one is a room object, so item 5 arrives as -5.
	pickObject((int16)-item, (uint16)id->state, id->name);
}

void Command::pickRoomObject() {
	const ObjectData *od = roomObjectData(_state.noun);
	// An object that is hidden or gone is treated like bare floor: the command is dropped and Joe
	// walks to the click.
	if (!od || od->name <= 0) {
		clear(true);
		_state.noun = 0;
		_vm->logic()->joeWalk(JWM_EXECUTE);
		return;
	}

	if (_state.verb == VERB_NONE) {
		if (_mouseButton == Input::MOUSE_LBUTTON) {
			// A left click means "walk to" when no action is pending, or when the last two-object
			// command is complete and a new one begins.
			if ((_state.level != 2 && _state.action == VERB_NONE) || (_state.level == 2 && _sentenceDone)) {
				_state.verb = _state.action = VERB_WALK_TO;
				_sentence.setVerb(VERB_WALK_TO);
			}
		} else if (_sentence.isEmpty()) {
			_state.verb = findDefaultVerb(od->state);
			// Only selectedAction is set here, not action, and the object's name is added at once.
			// pickObject adds the name only when action is set, so it does not appear twice.
			_state.selectedAction = (_state.verb == VERB_NONE) ? VERB_WALK_TO : _state.verb;
			_sentence.setVerb(_state.selectedAction);
			_sentence.addObject(_vm->logic()->objectName((uint16)od->name));
		} else {
			// A pending action is kept, so a right click can also supply the object for it.
			// Otherwise the object's default verb is used.
			if ((_state.level == 2 && !_sentenceDone) || _state.action != VERB_NONE)
				_state.verb = _state.action;
			else
				_state.verb = findDefaultVerb(od->state);
			_state.action = (_state.verb == VERB_NONE) ? VERB_WALK_TO : _state.verb;
			_state.verb = VERB_NONE;
		}
	}

	_state.selectedNoun = 0;
	Logic *logic = _vm->logic();
	pickObject((int16)(logic->roomData(logic->currentRoom()) + _state.noun), od->state, od->name);
}

// Records one subject and decides whether the command is complete. After picking "use", an item 5
// that needs a partner gives subjects -5 and 0 and moves to level 2; clicking room object 43 then
// gives -5 and 43 and starts execution.
void Command::pickObject(int16 objNum, uint16 state, int16 nameIndex) {
	assert(_state.level >= 1 && _state.level <= 2);
	if (_state.action != VERB_NONE)
		_sentence.addObject(_vm->logic()->objectName((uint16)nameIndex));

	_state.subject[_state.level - 1] = objNum;

	if (_state.action == VERB_USE && _state.level == 1 && findUse(state) == 1) {
		// "use" waits for the second object
		_state.level = 2;
		// The scroll verb is passed only for its verbName text, which serves as the linking word
		// of a "use" sentence. VERB_SCROLL_DOWN plays the same part for "give" below.
		_sentence.addLinkWord(VERB_SCROLL_UP);
		_sentence.display(225);
		_sentenceDone = false;
	} else if (_state.action == VERB_GIVE && _state.level == 1) {
		_state.level = 2;
		_sentence.addLinkWord(VERB_SCROLL_DOWN);
		_sentence.display(225);
		_sentenceDone = false;
	} else {
		_sentenceDone = true;
		_state.verb = VERB_NONE;
		_vm->logic()->joeWalk(JWM_EXECUTE);
		// The finished action moves to selectedAction, which executeCurrentAction works from.
		// Clearing action lets the next hover or click start a new command.
		_state.selectedAction = _state.action;
		_state.action = VERB_NONE;
	}
}

void Command::finishAction() {
	_vm->logic()->joeFace();
	// Forgetting the last hovered noun and verb makes the next poll redraw the line for whatever
	// is then under the cursor.
	_state.prevNoun = 0;
	_state.prevVerb = VERB_NONE;
}

// ---- execution ----

void Command::executeCurrentAction() {
	// Runs the picked command: settle the verb, walk Joe there, collect the commands that match,
	// run the first whose conditions hold, then clean up. Each exit that skips finishAction or
	// clear does so on purpose of the state it leaves on screen.
	Logic *logic = _vm->logic();
	logic->entryObj(0);

	// A right click whose first subject is a room object runs that object's default verb, read
	// from its present state. This replaces the selectedAction stored by pickObject, which can be
	// VERB_NONE for such a click.
	if (_mouseButton == Input::MOUSE_RBUTTON && _state.subject[0] > 0) {
		const ObjectData *od = validObject(_state.subject[0]) ? logic->objectData(_state.subject[0]) : nullptr;
		if (!od || od->name <= 0) {
			finishAction();
			return;
		}
		_state.verb = findDefaultVerb(od->state);
		_state.selectedAction = (_state.verb == VERB_NONE) ? VERB_WALK_TO : _state.verb;
		_sentence.setVerb(_state.selectedAction);
		_sentence.addObject(logic->objectName((uint16)od->name));
	}

	_sentence.display(255);
	// This is the noun within the room, not the game-wide number. checkActionBlocked and
	// startDialogue use it.
	_state.selectedNoun = _state.noun;
	_state.level = 1;

	// The walk happens inside this call. True means that nothing is left to do, either because the
	// walk was the whole action or because it could not be completed.
	if (checkActionBlocked()) {
		finishAction();
		return;
	}

	uint16 matchingCmds[MAX_MATCHING_CMDS];
	uint16 comMax = 0;
	for (uint16 i = 1; i <= _numCmdList; ++i) {
		if (_cmdList[i].match(_state.selectedAction, _state.subject[0], _state.subject[1])) {
			if (comMax >= MAX_MATCHING_CMDS)
				error("Command::executeCurrentAction(): more than %d commands match verb %d on %d, %d (comMax < "
				      "MAX_MATCHING_CMDS)",
				      (int)MAX_MATCHING_CMDS, _state.selectedAction, _state.subject[0], _state.subject[1]);
			matchingCmds[comMax++] = i;
		}
	}

	debug(6, "Command::executeCurrentAction() - comMax=%d subj1=%X subj2=%X", comMax, _state.subject[0],
	      _state.subject[1]);

	if (comMax == 0) {
		// The complaint must come before clear, since for "look at" it reads the subject from
		// _state.
		complainAboutAction(_state.selectedAction, _state.subject[0], _state.subject[1]);
		clear(true);
		finishAction();
		return;
	}

	int16 cond = 0;
	uint16 com = 0;
	// Candidates are tried in table order. With two of them, a -1 from the first moves on to the
	// second; if that is the last and also fails, -1 leaves the loop and -2 returns, because the
	// reason has already been given. A result of 0 or more runs the command and ends the search.
	for (uint16 i = 1; i <= comMax; ++i) {
		com = matchingCmds[i - 1];
		cond = 0;
		if (_cmdList[com].setConditions) {
			cond = setConditions(com, i == comMax);
			if (i == comMax) {
				if (cond == -1)
					break;
				if (cond == -2) {
					finishAction();
					return;
				}
			}
		}
		if (cond >= 0) {
			cond = executeCommand(com, cond);
			break;
		}
	}

	// executeCommand changes selectedAction to this verb when the command opened the journal, so
	// the test also catches commands that began with another verb.
	if (_state.selectedAction == VERB_USE_JOURNAL) {
		clear(true);
		return;
	}
	// Above 0, the command's own text has already been handed to joeSpeakDescription. Otherwise
	// Joe gives the ordinary description of the object.
	if (cond <= 0 && _state.selectedAction == VERB_LOOK_AT) {
		// the sentence stays on screen while Joe looks
		lookAtSelectedObject();
		finishAction();
		return;
	}
	// The sign of a song sets its time: -7 plays song 7 here, after the command, while positive
	// numbers are handled within executeCommand.
	if (_cmdList[com].song < 0)
		playSong((int16)-_cmdList[com].song);
	clear(true);
	finishAction();
}

bool Command::checkActionBlocked() {
	Logic *logic = _vm->logic();
	const uint16 objMax = logic->objMax(logic->currentRoom());

	// No verb or "walk to", with no room object selected, is a plain walk to the clicked point.
	if ((_state.selectedAction == VERB_NONE || _state.selectedAction == VERB_WALK_TO) &&
	    (_state.selectedNoun == 0 || _state.selectedNoun > objMax)) {
		if (_state.selectedAction == VERB_NONE)
			_vm->display()->clearTexts(CommandSentence::COMMAND_Y_POS, CommandSentence::COMMAND_Y_POS);
		_vm->walk()->moveJoe(0, _clickX, _clickY, false);
		return true;
	}

	for (int i = 0; i < 2; ++i) {
		const int16 subj = _state.subject[i];
		// A subject that is hidden, gone or outside the table stops the command. Inventory items
		// are negative and pass this check.
		if (subj > 0 && (!validObject(subj) || logic->objectData(subj)->name <= 0))
			return true;
	}

	// The sign of entryObj tells the state of an exit: above 0 it is open, below 0 closed, and 0
	// means no exit. updateOpenCloseState flips it.
	if (_state.selectedAction == VERB_USE && _state.subject[0] > 0 &&
	    logic->objectData(_state.subject[0])->entryObj > 0) {
		// using an open exit is walking through it
		_state.selectedAction = VERB_WALK_TO;
	}

	if (_state.selectedNoun > 0 && _state.selectedNoun <= objMax) {
		const uint16 objNum = (uint16)(logic->roomData(logic->currentRoom()) + _state.selectedNoun);
		if (!validObject(objNum))
			return true;
		// A result other than 0 means the walk did not finish as asked, so the command is not run
		// from the wrong place.
		if (makeJoeWalkTo(_clickX, _clickY, (int16)objNum, _state.selectedAction, true) != 0)
			return true;
		// Walking to a closed exit ends with Joe standing before it; no command is looked up.
		if (_state.selectedAction == VERB_WALK_TO && logic->objectData(objNum)->entryObj < 0)
			return true;
	}
	return false;
}

int16 Command::makeJoeWalkTo(int16 x, int16 y, int16 objNum, Verb v, bool mustWalk) {
	Logic *logic = _vm->logic();
	ObjectData *od = logic->objectData(objNum);
	// An object's own standing point replaces the clicked position; 0,0 means that it has none.
	if (od->x != 0 || od->y != 0) {
		x = (int16)od->x;
		y = (int16)od->y;
	}

	if (v == VERB_WALK_TO) {
		logic->entryObj(od->entryObj);
		if (od->entryObj > 0) {
			if (!validObject(od->entryObj))
				error("Command::makeJoeWalkTo(): exit %d leads to object %d of %d", objNum, od->entryObj,
				      logic->numObjects());
			// An open exit sets the room to change to, taken from the object on its other side. A
			// walk-off point, if there is one, then replaces the standing point as Joe's target.
			logic->newRoom(logic->objectData(od->entryObj)->room);
			const WalkOffData *pwo = logic->walkOffPointForObject(objNum);
			if (pwo) {
				x = (int16)pwo->x;
				y = (int16)pwo->y;
			}
		}
	} else {
		logic->entryObj(0);
		logic->newRoom(0);
	}

	debug(6, "Command::makeJoeWalkTo() - x=%d y=%d newRoom=%d", x, y, logic->newRoom());

	// Without mustWalk, only the exit and the new room are set up.
	if (!mustWalk)
		return 0;

	const Direction facing = findDirection(od->state);
	const BobSlot *bobJoe = _vm->graphics()->bob(0);
	// Joe is already on the spot, so he is just turned towards the object and no walk is started.
	if (x == bobJoe->x && y == bobJoe->y) {
		logic->joeFacing(facing);
		logic->joeFace();
		return 0;
	}
	// A walk that fails also cancels the room change prepared above. The result goes back so that
	// the caller can drop the action.
	const int16 result = _vm->walk()->moveJoe(facing, x, y, false);
	if (result != 0)
		logic->newRoom(0);
	return result;
}

void Command::complainAboutAction(Verb action, int16 subj1, int16 subj2) {
	Logic *logic = _vm->logic();
	Common::RandomSource &rnd = _vm->randomizer();
	auto objectIsPerson = [this, logic](int16 subj) {
		return subj > 0 && validObject(subj) && isPerson(logic->objectData(subj));
	};

	switch (action) {
	case VERB_OPEN:
		logic->joeSpeak(1);
		break;
	case VERB_CLOSE:
		logic->joeSpeak(2);
		break;
	case VERB_MOVE:
		logic->joeSpeak(objectIsPerson(subj1) ? 18 : 3);
		break;
	case VERB_GIVE:
		// Only inventory items, which are negative, can be given. Giving one to a room object that
		// is not a person gets no reply at all.
		if (subj1 < 0) {
			if (subj2 > 0) {
				if (objectIsPerson(subj2))
					logic->joeSpeak((uint16)(27 + rnd.getRandomNumber(2)));
			} else {
				logic->joeSpeak(11);
			}
		} else {
			logic->joeSpeak(12);
		}
		break;
	case VERB_USE:
		if (subj1 < 0 && validItem(-subj1) && logic->itemData(-subj1)->altDescription > 0)
			joeSpeakDescription((uint16)logic->itemData(-subj1)->altDescription);
		else
			logic->joeSpeak(2);
		break;
	case VERB_PICK_UP:
		if (subj1 < 0)
			logic->joeSpeak(14);
		else if (objectIsPerson(subj1))
			logic->joeSpeak(20);
		else
			logic->joeSpeak((uint16)(5 + rnd.getRandomNumber(3)));
		break;
	case VERB_TALK_TO:
		logic->joeSpeak((uint16)(24 + rnd.getRandomNumber(2)));
		break;
	case VERB_LOOK_AT:
		lookAtSelectedObject();
		break;
	default:
		break;
	}
}

// Applies a command's effects and returns the number of the text that was spoken, or 0 if there
// was none or if a cut-scene or dialogue took its place. The caller uses this to decide whether
// "look at" still needs a description.
int16 Command::executeCommand(uint16 comId, int16 condResult) {
	debug(6, "Command::executeCommand() - cond = %X, com = %X", condResult, comId);
	Logic *logic = _vm->logic();
	const CmdListData *com = &cmdList(comId);

	if (com->setAreas)
		setAreas(comId);

	if (_state.selectedAction != VERB_TALK_TO && _state.selectedAction != VERB_WALK_TO) {
		for (int i = 0; i < 2; ++i) {
			const int16 subj = _state.subject[i];
			if (subj > 0 && validObject(subj))
				logic->joeGrab((int16)findGrab(logic->objectData(subj)->state));
		}
	}

	// Set only by a cut-scene, not by a dialogue. It keeps updateOpenCloseState from opening or
	// closing the object afterwards.
	bool cutDone = false;
	if (condResult > 0) {
		// the condition's text may name a cut-scene or a dialogue to run instead
		const char *desc = validDescription(condResult) ? logic->objectTextualDescription(condResult) : "";
		if (runIfCutawayName(desc)) {
			condResult = 0;
			cutDone = true;
		} else if (runIfDialogueName(desc)) {
			condResult = 0;
		}
	}

	const int16 subj1 = validObject(_state.subject[0]) ? _state.subject[0] : 0;
	// Taken before setObjects, which can copy another object over the subject. setObjects leaves
	// redrawing a shown subject to this method, and the comparison further down tells whether it
	// is needed.
	const int16 oldImage = (subj1 > 0) ? logic->objectData(subj1)->image : 0;

	if (com->setObjects)
		setObjects(comId);
	if (com->setItems)
		setItems(comId);

	if (com->imageOrder != 0 && subj1 > 0) {
		ObjectData *od = logic->objectData(subj1);
		// Orders above 5000 carry an offset that is removed only for the range check: 5012 is
		// checked as graphic 12, but the object's image is set to 5012.
		const int16 graphic = com->imageOrder > 5000 ? com->imageOrder - 5000 : com->imageOrder;
		if (com->imageOrder > 0 && graphic > logic->numGraphics()) {
			warning("Command::executeCommand(): command %d shows graphic %d of %d", comId, graphic,
			        logic->numGraphics());
		} else {
			// A negative order hides the picture by storing -(image + 10), so image 7 becomes -17.
			// An image that is already 0 or below is left alone, so hiding twice does not shift it
			// again.
			if (com->imageOrder > 0)
				od->image = com->imageOrder;
			else if (od->image > 0)
				od->image = (int16)-(od->image + 10);
			_vm->graphics()->refreshObject(subj1);
		}
	} else if (subj1 > 0 && logic->objectData(subj1)->image != oldImage) {
		_vm->graphics()->refreshObject(subj1);
	}

	// Songs for opening and closing are played by updateOpenCloseState when the state really
	// changes. The test depends on the order of the Verb values.
	if (_state.selectedAction > VERB_CLOSE && com->song > 0)
		playSong(com->song);

	switch (com->specialSection) {
	case 1:
		logic->useJournal();
		// Tells executeCurrentAction to take its journal exit. Returning here skips the open or
		// close update and the spoken text.
		_state.selectedAction = VERB_USE_JOURNAL;
		return condResult;
	case 2:
		logic->joeUseCostumeD(true);
		break;
	case 3:
		logic->joeUseCostumeNormal(true);
		break;
	case 4:
		logic->joeUseCostumeU();
		break;
	default:
		break;
	}

	if (subj1 > 0)
		updateOpenCloseState(_state.selectedAction, subj1, com->song, cutDone);

	// Joe speaks last, when the objects, items and pictures already show the result.
	if (condResult > 0)
		joeSpeakDescription((uint16)condResult);
	return condResult;
}

// Tests the command's conditions, then applies its settings. Records with a positive slot are
// tests and the others are settings: with records (12, 1) and (-12, 2), state 12 must be 1 and
// then becomes 2. Returns -1 if a test fails, -2 if it fails and the reason was given, otherwise
// the text number of the last setting, or 0.
int16 Command::setConditions(uint16 command, bool lastCmd) {
	debug(9, "Command::setConditions(%d, %d)", command, lastCmd);
	Logic *logic = _vm->logic();

	uint16 settings[MAX_SETTINGS];
	uint16 numSettings = 0;
	for (uint16 i = 1; i <= _numCmdGameState; ++i) {
		const CmdGameState *cmdGs = &_cmdGameState[i];
		if (cmdGs->id != (int16)command)
			continue;
		const int slot = ABS(cmdGs->gameStateSlot);
		if (slot >= Logic::GAME_STATE_COUNT) {
			warning("Command::setConditions(): command %d tests game state %d of %d", command, slot,
			        (int)Logic::GAME_STATE_COUNT);
			continue;
		}
		if (cmdGs->gameStateSlot > 0) {
			if (logic->gameState(slot) != cmdGs->gameStateValue) {
				debug(6, "Command::setConditions() - GS[%d] == %d (should be %d)", slot, logic->gameState(slot),
				      cmdGs->gameStateValue);
				// For a test, speakValue is the text for its failure. It is given only for the
				// last candidate, since an earlier failure may still be followed by a command that
				// fits.
				if (cmdGs->speakValue != 0 && lastCmd) {
					const uint16 desc = cmdGs->speakValue;
					const char *text = validDescription(desc) ? logic->objectTextualDescription(desc) : "";
					if (!runIfCutawayName(text) && !runIfDialogueName(text))
						joeSpeakDescription(desc);
					return -2;
				}
				return -1;
			}
		} else if (numSettings < MAX_SETTINGS) {
			// Settings are held back until every test has passed, so a command that fails halfway
			// changes no game state.
			settings[numSettings++] = i;
		} else {
			warning("Command::setConditions(): command %d has more than %d settings", command,
			        (int)MAX_SETTINGS);
		}
	}

	int16 result = 0;
	for (uint16 j = 0; j < numSettings; ++j) {
		const CmdGameState *cmdGs = &_cmdGameState[settings[j]];
		logic->gameState(ABS(cmdGs->gameStateSlot), cmdGs->gameStateValue);
		// With several settings, the text of the last one wins, even if it is 0.
		result = (int16)cmdGs->speakValue;
	}
	return result;
}

void Command::setAreas(uint16 command) {
	debug(9, "Command::setAreas(%d)", command);
	Logic *logic = _vm->logic();
	for (uint16 i = 1; i <= _numCmdArea; ++i) {
		const CmdArea *cmdArea = &_cmdArea[i];
		if (cmdArea->id != (int16)command)
			continue;
		const int areaNum = ABS(cmdArea->area);
		if (cmdArea->room < 1 || cmdArea->room > logic->numRooms() || areaNum < 1 || areaNum >= MAX_AREAS_NUMBER) {
			warning("Command::setAreas(): command %d names area %d of room %d", command, areaNum, cmdArea->room);
			continue;
		}
		Area *a = _vm->grid()->area(cmdArea->room, areaNum);
		// The sign of the record's area is carried over to mapNeighbours. Taking the absolute
		// value first makes a repeat harmless: area -4 turns 6 into -6, and leaves -6 as it is.
		if (cmdArea->area > 0)
			a->mapNeighbours = (int16)ABS(a->mapNeighbours);
		else
			a->mapNeighbours = (int16)-ABS(a->mapNeighbours);
	}
}

// Shows, replaces, removes or hides objects. A positive dstObj shows the object and may copy
// srcObj over it, or remove it when srcObj is -1; a negative dstObj hides it.
void Command::setObjects(uint16 command) {
	debug(9, "Command::setObjects(%d)", command);
	Logic *logic = _vm->logic();
	Graphics *graphics = _vm->graphics();
	for (uint16 i = 1; i <= _numCmdObject; ++i) {
		const CmdObject *cmdObj = &_cmdObject[i];
		if (cmdObj->id != (int16)command)
			continue;
		const int16 dstObj = (int16)ABS(cmdObj->dstObj);
		if (dstObj < 1 || !validObject(dstObj) || (cmdObj->srcObj > 0 && !validObject(cmdObj->srcObj))) {
			warning("Command::setObjects(): command %d names objects %d and %d of %d", command, cmdObj->dstObj,
			        cmdObj->srcObj, logic->numObjects());
			continue;
		}
		debug(6, "Command::setObjects() - dstObj=%X srcObj=%X _state.subject[0]=%X", cmdObj->dstObj, cmdObj->srcObj,
		      _state.subject[0]);

		ObjectData *od = logic->objectData(dstObj);
		const uint16 curRoom = logic->currentRoom();
		if (cmdObj->dstObj > 0) {
			// A hidden object keeps its name as a negative number, so the absolute value brings it
			// back. A removed object has name 0 and stays gone.
			od->name = (int16)ABS(od->name);
			if (cmdObj->srcObj == -1 && od->name != 0) {
				// the object is gone for good
				od->name = 0;
				if (od->room == curRoom) {
					// only a shown picture can be hidden; other images keep their bob places
					if (dstObj != _state.subject[0] && od->image > 0)
						od->image = (int16)-(od->image + 10);
					// The zone number is the object's position within the room, the same number as
					// the noun: with roomData 40, object 43 has zone 3. Shrinking the zone to a
					// corner takes it away from where the object was.
					const int zone = dstObj - logic->roomData(curRoom);
					if (zone > 0 && zone < MAX_ZONES_NUMBER)
						_vm->grid()->setZone(GS_ROOM, (uint16)zone, 0, 0, 1, 1);
				}
			}
			if (cmdObj->srcObj > 0) {
				// The old picture and its bob must be looked up before objectCopy overwrites
				// dstObj. If the new data has no picture, that bob is cleared, or the old one
				// would stay on screen.
				const bool hadPicture = od->image > 0;
				const bool srcHasPicture = logic->objectData(cmdObj->srcObj)->image > 0;
				const uint16 oldBob = (od->room == curRoom) ? logic->findBob(dstObj) : 0;
				logic->objectCopy(cmdObj->srcObj, dstObj);
				if (hadPicture && !srcHasPicture && oldBob != 0)
					graphics->bob(oldBob)->clear();
			}
			// The command's first subject is left out because executeCommand redraws it after
			// applying imageOrder.
			if (dstObj != _state.subject[0])
				graphics->refreshObject(dstObj);
		} else if (od->name > 0) {
			od->name = (int16)-od->name;
			graphics->refreshObject(dstObj);
		}
	}
}

// A positive dstItem puts the item in the inventory and a negative one takes it out. In both cases
// a srcItem above 0 first or afterwards replaces the item's whole record, and the sign of the name
// is set to match.
void Command::setItems(uint16 command) {
	debug(9, "Command::setItems(%d)", command);
	Logic *logic = _vm->logic();
	for (uint16 i = 1; i <= _numCmdInventory; ++i) {
		const CmdInventory *cmdInv = &_cmdInventory[i];
		if (cmdInv->id != (int16)command)
			continue;
		const int16 dstItem = (int16)ABS(cmdInv->dstItem);
		if (!validItem(dstItem) || (cmdInv->srcItem > 0 && !validItem(cmdInv->srcItem))) {
			warning("Command::setItems(): command %d names items %d and %d of %d", command, cmdInv->dstItem,
			        cmdInv->srcItem, logic->itemDataCount());
			continue;
		}
		ItemData *id = logic->itemData(dstItem);
		if (cmdInv->dstItem > 0) {
			if (cmdInv->srcItem > 0) {
				*id = *logic->itemData(cmdInv->srcItem);
				id->name = (int16)ABS(id->name);
			}
			logic->inventoryInsertItem((uint16)cmdInv->dstItem);
		} else {
			// The item is deleted before its record is overwritten, and only if its positive name
			// says that it is held.
			if (id->name > 0)
				logic->inventoryDeleteItem((uint16)dstItem);
			if (cmdInv->srcItem > 0) {
				*id = *logic->itemData(cmdInv->srcItem);
				id->name = (int16)-ABS(id->name);
			}
		}
	}
}

// Updates an object after "open", "close" or "move". Opening or closing also changes the object on
// the other side of an exit, so that both sides agree.
void Command::updateOpenCloseState(Verb action, int16 obj, int16 song, bool cutDone) {
	Logic *logic = _vm->logic();
	ObjectData *od = logic->objectData(obj);
	if (action == VERB_OPEN && !cutDone) {
		if (findOn(od->state) == 1) {
			// already open
			logic->joeSpeak(9);
		} else {
			alterOn(&od->state, 1);
			// An open object has no default verb, while closing it makes "open" the default again.
			// Hovering and right clicks pick their verb from this.
			alterDefaultVerb(&od->state, VERB_NONE);
			if (song != 0)
				playSong((int16)ABS(song));
			if (od->entryObj != 0) {
				openOrCloseAssociatedObject(action, (int16)ABS(od->entryObj));
				od->entryObj = (int16)ABS(od->entryObj);
			}
		}
	} else if (action == VERB_CLOSE && !cutDone) {
		if (findOn(od->state) == 1) {
			alterOn(&od->state, 0);
			alterDefaultVerb(&od->state, VERB_OPEN);
			if (song != 0)
				playSong((int16)ABS(song));
			if (od->entryObj != 0) {
				openOrCloseAssociatedObject(action, (int16)ABS(od->entryObj));
				od->entryObj = (int16)-ABS(od->entryObj);
			}
		} else {
			// already closed
			logic->joeSpeak(10);
		}
	} else if (action == VERB_MOVE) {
		// Moving marks the object as on, whether or not a cut-scene ran.
		alterOn(&od->state, 1);
	}
}

// Finds the first command for the same action on the other object and takes only its image from
// it; its settings, song and text are not run. If no command fits, the other object is left
// unchanged.
void Command::openOrCloseAssociatedObject(Verb action, int16 otherObj) {
	Logic *logic = _vm->logic();
	if (!validObject(otherObj)) {
		warning("Command::openOrCloseAssociatedObject(): object %d of %d", otherObj, logic->numObjects());
		return;
	}

	uint16 com = 0;
	for (uint16 i = 1; i <= _numCmdList && com == 0; ++i) {
		const CmdListData *cmd = &_cmdList[i];
		if (!cmd->match(action, otherObj, 0))
			continue;
		if (!cmd->setConditions) {
			com = i;
			break;
		}
		// One passing test is enough here, unlike in setConditions, where a single failing test
		// rejects the command.
		for (uint16 j = 1; j <= _numCmdGameState; ++j) {
			const CmdGameState *cmdGs = &_cmdGameState[j];
			if (cmdGs->id == (int16)i && cmdGs->gameStateSlot > 0 && cmdGs->gameStateSlot < Logic::GAME_STATE_COUNT &&
			    logic->gameState(cmdGs->gameStateSlot) == cmdGs->gameStateValue) {
				com = i;
				break;
			}
		}
	}
	if (com == 0)
		return;

	debug(6, "Command::openOrCloseAssociatedObject() com=%X", com);
	ObjectData *od = logic->objectData(otherObj);
	const CmdListData *cmd = &_cmdList[com];
	if (cmd->imageOrder != 0)
		od->image = cmd->imageOrder;

	if (action == VERB_OPEN) {
		// The state is changed only if it differs from the wanted one, so a side that is already
		// open or closed keeps its default verb and entryObj.
		if (findOn(od->state) == 0) {
			alterOn(&od->state, 1);
			alterDefaultVerb(&od->state, VERB_NONE);
			od->entryObj = (int16)ABS(od->entryObj);
		}
	} else if (action == VERB_CLOSE) {
		if (findOn(od->state) == 1) {
			alterOn(&od->state, 0);
			alterDefaultVerb(&od->state, VERB_OPEN);
			od->entryObj = (int16)-ABS(od->entryObj);
		}
	}
}

bool Command::runIfCutawayName(const char *text) {
	if (!hasFileExtension(text, ".cut"))
		return false;
	_vm->display()->clearTexts(CommandSentence::COMMAND_Y_POS, CommandSentence::COMMAND_Y_POS);
	char next[20];
	memset(next, 0, sizeof(next));
	// playCutaway writes the name of a following cut-scene into next. The chain runs until that
	// name no longer ends in ".cut", with the same buffer used for the name going in and the one
	// coming out.
	_vm->logic()->playCutaway(text, next);
	while (hasFileExtension(next, ".cut"))
		_vm->logic()->playCutaway(next, next);
	return true;
}

bool Command::runIfDialogueName(const char *text) {
	if (!hasFileExtension(text, ".dog"))
		return false;
	_vm->display()->clearTexts(CommandSentence::COMMAND_Y_POS, CommandSentence::COMMAND_Y_POS);
	char cutaway[20];
	memset(cutaway, 0, sizeof(cutaway));
	// A dialogue can name a cut-scene to follow it, which then chains in the same way as in
	// runIfCutawayName.
	_vm->logic()->startDialogue(text, _state.selectedNoun, cutaway);
	while (hasFileExtension(cutaway, ".cut"))
		_vm->logic()->playCutaway(cutaway, cutaway);
	return true;
}

void Command::lookAtSelectedObject() {
	Logic *logic = _vm->logic();
	const int16 subj = _state.subject[0];
	uint16 desc;
	if (subj < 0) {
		if (!validItem(-subj))
			return;
		desc = (uint16)logic->itemData(-subj)->description;
	} else {
		if (!validObject(subj))
			return;
		const ObjectData *od = logic->objectData(subj);
		if (od->name <= 0)
			return;
		desc = od->description;
	}

	debug(6, "Command::lookAtSelectedObject() - desc = %X, _state.subject[0] = %X", desc, subj);

	for (uint16 i = 1; i <= logic->objectDescriptionCount(); ++i) {
		ObjectDescData *objDesc = logic->objectDescription(i);
		// Both sides are cast to uint16 so that inventory subjects match too: item 5 is stored as
		// -5 and compares as 65531.
		if ((uint16)objDesc->object == (uint16)subj) {
			desc = nextObjectDescription(objDesc, desc);
			break;
		}
	}

	joeSpeakDescription(desc);
	logic->joeFace();
}

// Chooses which of the descriptions from firstDesc to lastSeq comes next and remembers it in
// seqCount. Type 0 gives the first one and then random ones, type 1 random ones, type 2 goes round
// in a circle, and type 3 stops at the last.
uint16 Command::nextObjectDescription(ObjectDescData *objDesc, uint16 firstDesc) {
	const int16 diff = (int16)(objDesc->lastSeq - firstDesc);
	debug(6, "Command::nextObjectDescription() - diff = %d, type = %d", diff, objDesc->type);
	uint16 i = (uint16)objDesc->seqCount;
	switch (objDesc->type) {
	case 0:
		if (objDesc->seqCount == 0) {
			i = firstDesc;
			break;
		}
		// random from then on
		[[fallthrough]];
	case 1:
		if (diff <= 0) {
			// a single description: the same one again
			i = firstDesc;
		} else {
			// Draws again until the number differs from the last one spoken. This ends because
			// diff is at least 1, so there are two or more numbers to choose from.
			do {
				i = (uint16)(firstDesc + _vm->randomizer().getRandomNumber((uint)diff));
			} while (i == (uint16)objDesc->seqCount);
		}
		break;
	case 2:
		// With descriptions 100 to 103, 103 leads to 104, which is past the end, so it starts
		// again at 100.
		i = (uint16)(objDesc->seqCount + 1);
		if (i > (uint16)objDesc->lastSeq)
			i = firstDesc;
		break;
	case 3:
		// With the same range, 102 leads to 103, and 103 is then repeated each time.
		if (objDesc->seqCount != objDesc->lastSeq)
			i = (uint16)(objDesc->seqCount + 1);
		break;
	default:
		break;
	}
	objDesc->seqCount = (int16)i;
	return i;
}

const CmdListData &Command::cmdList(int i) const {
	// Index 0 is accepted because a loaded table has an entry 0, which holds the file's single
	// record when the count is 0.
	assert(i >= 0 && i <= _numCmdList);
	return _cmdList[i];
}

const CmdArea &Command::cmdArea(int i) const {
	assert(i >= 0 && i <= _numCmdArea);
	return _cmdArea[i];
}

const CmdObject &Command::cmdObject(int i) const {
	assert(i >= 0 && i <= _numCmdObject);
	return _cmdObject[i];
}

const CmdInventory &Command::cmdInventory(int i) const {
	assert(i >= 0 && i <= _numCmdInventory);
	return _cmdInventory[i];
}

const CmdGameState &Command::cmdGameState(int i) const {
	assert(i >= 0 && i <= _numCmdGameState);
	return _cmdGameState[i];
}

} // End of namespace Queen
