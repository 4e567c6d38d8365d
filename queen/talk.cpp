// Conversations (".dog" files) and spoken sentences.
#include "queen/talk.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/str.h"
#include "common/util.h"
#include "queen/bankman.h"
#include "queen/display.h"
#include "queen/graphics.h"
#include "queen/grid.h"
#include "queen/input.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/sound.h"
#include "queen/speaktable.h"
#include "queen/walk.h"
#include "sound/mixer.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Queen {

// ---- ScriptFile ----

void ScriptFile::set(const uint8 *data, uint32 size, const char *name) {
	// The pointer is kept, not copied: Talk owns the buffer through _fileData and frees it in its
	// destructor, so the buffer has to outlive the reads made here. A null pointer gives size 0,
	// which makes every later u16() or s16() fail in need().
	_data = data;
	_size = data ? size : 0;
	snprintf(_name, sizeof(_name), "%s", name);
}

// The test subtracts instead of adding offset and count, because the sum could wrap around in 32
// bits. The offset is checked first, so the subtraction cannot go below zero. With a size of 100,
// offset 98 and count 2 pass, while offset 99 and count 2 stop the game.
void ScriptFile::need(uint32 offset, uint32 count) const {
	if (offset > _size || count > _size - offset)
		error("'%s': a read of %u bytes at offset %u passes the end of its %u bytes", _name, (uint)count,
		      (uint)offset, (uint)_size);
}

int16 ScriptFile::s16(uint32 offset) const {
	return (int16)u16(offset);
}

uint16 ScriptFile::u16(uint32 offset) const {
	need(offset, 2);
	return (uint16)((_data[offset] << 8) | _data[offset + 1]);
}

// Reads one string made of a length byte and its characters, and returns the offset behind it; a
// null dst only skips it. With align 4, a length byte of 5 at offset 36 puts the text at 37 to 41,
// and the end at 42 is rounded up to 44. An empty string advances by its length byte alone,
// without rounding.
uint32 Talk::getString(const ScriptFile &file, uint32 offset, char *dst, int maxLength, int align) {
	assert((align & 1) == 0);
	if (dst)
		dst[0] = 0;
	if (offset >= file.size())
		error("'%s': a string at offset %u passes the end of its %u bytes", file.name(), (uint)offset,
		      (uint)file.size());
	const int length = file.data()[offset];
	++offset;
	// maxLength does not count the terminator, so dst needs room for maxLength + 1 bytes.
	if (length > maxLength)
		error("String too long. Length = %i, maxLength = %i", length, maxLength);
	if (length) {
		// offset was below the size before it moved past the length byte, so the subtraction
		// cannot wrap.
		if ((uint32)length > file.size() - offset)
			error("'%s': a string of %d characters at offset %u passes the end of its %u bytes", file.name(), length,
			      (uint)offset, (uint)file.size());
		if (dst) {
			memcpy(dst, file.data() + offset, length);
			dst[length] = 0;
		}
		offset += length;
		// padded to the alignment, counted from the start of the data
		offset = (offset + align - 1) & ~(uint32)(align - 1);
	}
	return offset;
}

// The first row that matches name (ignoring case), state and facing wins. Right is looked up as
// left, as the two share their rows. Without a match the closing row, whose name starts with '*',
// is returned, so callers get a usable row and not null.
const SpeakAnimation *Talk::lookupSpeakAnimation(const char *name, int state, int facing) {
	if (facing == DIR_RIGHT)
		facing = DIR_LEFT;
	const SpeakAnimation *row = kSpeakAnimations;
	for (; row->name[0] != '*'; ++row) {
		if (!strcasecmp(row->name, name) && row->state == state && row->facing == facing)
			return row;
	}
	return row;
}

// ---- entry points ----

Talk::Talk(QueenEngine *vm)
    : _vm(vm), _talkHead(false), _fileData(nullptr), _levelMax(0), _dialogueKey(0), _voiceKey(0), _joeLineCount(0),
      _personLineCount(0), _personLinesOffset(0), _endCutawayOffset(0), _returnLinesOffset(0), _joeLinesOffset(0),
      _savedOption(0), _savedOptionValue(0) {
	memset(_itemSlot, 0, sizeof(_itemSlot));
	memset(_itemValue, 0, sizeof(_itemValue));
	memset(_itemNumber, 0, sizeof(_itemNumber));
	memset(_dialogueTree, 0, sizeof(_dialogueTree));
	memset(_returnPersonLine, 0, sizeof(_returnPersonLine));
	memset(_talkString, 0, sizeof(_talkString));
	memset(_joeVoiceFilePrefix, 0, sizeof(_joeVoiceFilePrefix));
	// A quit request left over from before would otherwise end this conversation at its first
	// check.
	_vm->input()->talkQuitReset();
}

Talk::~Talk() {
	delete[] _fileData;
}

// cutawayFilename must hold at least 20 bytes: it receives up to 19 characters and a terminator,
// or an empty string when no cutaway is to follow.
void Talk::talk(const char *filename, int personInRoom, char *cutawayFilename, QueenEngine *vm) {
	// On the stack, so that a damaged file's error() still frees it on its way out.
	Talk talk(vm);
	talk.talk(filename, personInRoom, cutawayFilename);
}

// No dialogue file is loaded on this path, so only members that do without the tree and the
// offsets may be used from speak().
bool Talk::saySentence(const char *sentence, Person *person, const char *voiceFilePrefix, QueenEngine *vm) {
	Talk talk(vm);
	return talk.speak(sentence, person, voiceFilePrefix);
}

bool Talk::quitRequested() const {
	return _vm->input()->talkQuit() || _vm->quitRequested();
}

// The record belongs to the logic and outlasts this object, which is how spent options are
// remembered between conversations. It is picked by _dialogueKey, so load() has to run first.
TalkSelected *Talk::talkSelected() {
	return _vm->logic()->talkSelected(_dialogueKey);
}

// ---- loading ----

void Talk::load(const char *filename) {
	const char lang = _vm->resource()->getLanguage();
	uint32 size = 0;

	// Three conversations of two translations come fixed in the game folder.
	const bool mayOverride = (lang == 'F' && (!strcasecmp(filename, "chief1.dog") || !strcasecmp(filename, "chief2.dog"))) ||
	                         (lang == 'I' && !strcasecmp(filename, "bud1.dog"));
	if (mayOverride) {
		Common::File file;
		// The first 20 bytes are skipped, and all offsets below count from the byte after them. A
		// file that is missing or shorter than that leaves _fileData null, and the resource copy
		// is used instead.
		if (file.open(filename) && file.size() >= 20) {
			size = file.size() - 20;
			_fileData = new uint8[size ? size : 1];
			file.seek(20);
			if (file.read(_fileData, size) != size)
				error("Talk::load(): reading '%s' from the game folder failed", filename);
			debug(6, "Loading dog file '%s' from game data path", filename);
		}
	}
	if (!_fileData) {
		if (!_vm->resource()->fileExists(filename))
			error("Talk::load(): there is no dialogue file '%s'", filename);
		_fileData = _vm->resource()->loadFile(filename, 20, &size);
	}
	_file.set(_fileData, size, filename);

	_levelMax = ABS(_file.s16(0));
	_dialogueKey = _file.u16(2);
	_voiceKey = _file.u16(4);
	_joeLineCount = _file.u16(6);
	_personLineCount = _file.u16(8);
	// Two records of three words follow each other: slot, value and item at 10, 12 and 14, then at
	// 16, 18 and 20.
	for (int i = 0; i < 2; ++i) {
		_itemSlot[i] = _file.s16(10 + 6 * i);
		_itemValue[i] = _file.s16(12 + 6 * i);
		_itemNumber[i] = _file.s16(14 + 6 * i);
	}
	_personLinesOffset = _file.u16(22);
	_endCutawayOffset = _file.u16(24);
	_returnLinesOffset = _file.u16(26);

	// This must come before the tree is filled, since levels are stored at indexes 1 to _levelMax
	// of a fixed array.
	if (_levelMax > MAX_LEVEL)
		error("Talk::load(): '%s' has %d levels, more than the %d a conversation can hold", filename, _levelMax,
		      (int)MAX_LEVEL);
	if (_dialogueKey >= TALK_SELECTED_COUNT)
		error("Talk::load(): '%s' has the dialogue key %d of %d", filename, _dialogueKey, (int)TALK_SELECTED_COUNT);

	// A level takes 96 bytes, six nodes of 16, and Joe's lines start right behind the last one.
	// With 3 levels that is 32 + 288 = 320.
	_joeLinesOffset = 32 + 96 * (uint32)_levelMax;
	memset(_dialogueTree, 0, sizeof(_dialogueTree));
	uint32 offset = 32;
	for (int i = 1; i <= _levelMax; ++i) {
		// Node 0 heads the level: its lineId is what an option's lineId is matched against, and
		// its replyId can hold a replacement line. Nodes 1 to 4 are Joe's options. Node 5 is read
		// too and takes part only in the search for a reply.
		for (int j = 0; j <= 5; ++j) {
			// four 32-bit words of which the low halves count
			DialogueNode &node = _dialogueTree[i][j];
			node.lineId = _file.s16(offset + 2);
			node.replyId = _file.s16(offset + 6);
			node.stateSlot = _file.s16(offset + 10);
			node.stateValue = _file.s16(offset + 14);
			offset += 16;
		}
	}
}

// Records vary in length, so the list is walked from its start. Each has the number in the low
// half of a 32-bit word, then a string padded to 4 bytes: a record at 320 with 5 characters has
// its length byte at 324 and ends at 330, so the next begins at 332. If no number matches, dst
// stays empty, which callers take as "no such line".
void Talk::findNumberedString(uint32 offset, int16 id, uint16 count, char *dst) const {
	dst[0] = 0;
	for (uint16 i = 0; i < count; ++i) {
		const int16 number = _file.s16(offset + 2);
		if (number == id) {
			getString(_file, offset + 4, dst, MAX_STRING_LENGTH, 4);
			return;
		}
		offset = getString(_file, offset + 4, nullptr, MAX_STRING_LENGTH, 4);
	}
}

// Speaks Joe's first line, chosen by whether this person was talked to before. It also fills
// _returnPersonLine, which the main loop of talk() needs for the person's greeting on a later
// visit, so it must run before that loop.
void Talk::openingLines(const Person &person) {
	(void)person;
	TalkSelected *ts = talkSelected();

	char joeString[MAX_STRING_SIZE];
	joeString[0] = 0;
	// Joe's first record is an opening line only if its number is 0. Otherwise joeString stays
	// empty, and speak() says nothing for an empty sentence.
	if (_file.s16(_joeLinesOffset + 2) == 0)
		getString(_file, _joeLinesOffset + 4, joeString, MAX_STRING_LENGTH, 2);

	char joeReturnString[MAX_STRING_SIZE];
	// The person's greeting and Joe's greeting stand one behind the other, so the offset returned
	// by the first read locates the second.
	uint32 offset = getString(_file, _returnLinesOffset, _returnPersonLine, MAX_STRING_LENGTH, 2);
	getString(_file, offset, joeReturnString, MAX_STRING_LENGTH, 2);

	char prefix[MAX_STRING_SIZE];
	// A line that starts with the character '0' marks that there is nothing to say here.
	if (!ts->hasTalkedTo && joeString[0] != '0') {
		snprintf(prefix, sizeof(prefix), "%2dSSSSJ", _voiceKey);
		speak(joeString, nullptr, prefix);
	}
	if (ts->hasTalkedTo && joeReturnString[0] != '0') {
		snprintf(prefix, sizeof(prefix), "%2dXXXXJ", _voiceKey);
		speak(joeReturnString, nullptr, prefix);
	}
}

// ---- the conversation ----

void Talk::disableOption(int level, int option) {
	// Takes an option out of the running conversation and, on level 1, out of later ones by
	// storing -1 in the logic's record. Options whose reply is -1 end the conversation and are not
	// recorded, so they are offered again next time. The old value is kept so that talk() can put
	// it back if the player quits.
	DialogueNode &node = _dialogueTree[level][option];
	if (level == 1 && node.replyId != -1) {
		TalkSelected *ts = talkSelected();
		// Option 0 can arrive here when nothing was selected; it has no entry in values.
		if (option >= 1 && option <= 4) {
			_savedOption = option;
			_savedOptionValue = ts->values[option - 1];
			ts->values[option - 1] = -1;
		}
	}
	node.lineId = -1;
	node.replyId = -1;
}

// Runs a whole conversation: load the file, apply what was remembered of earlier talks, speak the
// opening, then loop over the person's line, Joe's choice and the move to the next level.
// Afterwards come items, the cutaway name and either the undo of a quit or the mark that the
// person was talked to.
void Talk::talk(const char *filename, int personInRoom, char *cutawayFilename) {
	Logic *logic = _vm->logic();
	Input *input = _vm->input();

	_savedOption = _savedOptionValue = 0;
	debug(6, "----- talk(\"%s\") -----", filename);
	cutawayFilename[0] = 0;

	load(filename);

	Person person;
	// personInRoom counts from 1 behind the room's first object, and the resulting object must
	// exist before initPerson() is asked about it.
	if (personInRoom < 1 || logic->roomData(logic->currentRoom()) + personInRoom > logic->numObjects() ||
	    !logic->initPerson((uint16)personInRoom, "", false, person) || person.name == nullptr)
		error("Invalid person object");

	TalkSelected *ts = talkSelected();
	for (int i = 1; i <= 4; ++i) {
		// A positive value is the line that replaced the option in an earlier talk, -1 means it
		// was used up, and 0 leaves the file's data alone. An option with a negative stateSlot
		// survives a stored -1, because its game-state condition decides whether it shows.
		const int16 value = ts->values[i - 1];
		DialogueNode &node = _dialogueTree[1][i];
		if (value > 0) {
			node.lineId = value;
		} else if (value == -1 && node.stateSlot >= 0) {
			node.lineId = node.replyId = node.stateSlot = node.stateValue = -1;
		}
	}

	openingLines(person);

	_vm->display()->showCursor(true);

	// head is the number of the line the person speaks next and retval the reply of Joe's last
	// choice. A retval of -1 ends the loop.
	int level = 1;
	int16 head = _dialogueTree[1][0].lineId;
	int16 retval = 0;
	char otherVoiceFilePrefix[MAX_STRING_SIZE];

	// Only the upper bound is tested here, so callers must pass a slot that is not negative.
	auto gameStateOk = [logic](int16 slot, int16 value) {
		return slot < Logic::GAME_STATE_COUNT && logic->gameState(slot) == value;
	};

	while (retval != -1 && !_vm->quitRequested()) {
		// the person's line
		_talkString[0][0] = 0;
		if (ts->hasTalkedTo && head == 1) {
			strcpy(_talkString[0], _returnPersonLine);
			snprintf(otherVoiceFilePrefix, sizeof(otherVoiceFilePrefix), "%2dXXXXP", _voiceKey);
		} else {
			findNumberedString(_personLinesOffset, head, _personLineCount, _talkString[0]);
			snprintf(otherVoiceFilePrefix, sizeof(otherVoiceFilePrefix), "%2d%4xP", _voiceKey, (uint16)head);
		}
		// The chosen line may have no text for the person; then the reply number selects the line.
		// This is skipped on the first round, when retval is still 0.
		if (_talkString[0][0] == 0 && retval > 1) {
			findNumberedString(_personLinesOffset, retval, _personLineCount, _talkString[0]);
			snprintf(otherVoiceFilePrefix, sizeof(otherVoiceFilePrefix), "%2d%4xP", _voiceKey, (uint16)retval);
		}

		// Joe's options
		for (int i = 1; i <= 4; ++i) {
			const DialogueNode &node = _dialogueTree[level][i];
			findNumberedString(_joeLinesOffset, node.lineId, _joeLineCount, _talkString[i]);
			// A negative stateSlot is a condition: slot -12 with value 1 shows the option only
			// while game state 12 is 1. A positive slot is instead written once the option has
			// been chosen, further down.
			if (node.stateSlot < 0 && !gameStateOk((int16)ABS(node.stateSlot), node.stateValue))
				_talkString[i][0] = 0;
			snprintf(_joeVoiceFilePrefix[i], sizeof(_joeVoiceFilePrefix[i]), "%2d%4xJ", _voiceKey,
			         (uint16)node.lineId);
		}

		// selectedSentence ends up as the last option with text, which is the only one when
		// choicesLeft is 1. In that case Joe says it without a menu.
		int choicesLeft = 0;
		int selectedSentence = 0;
		for (int i = 1; i <= 4; ++i) {
			if (_talkString[i][0] != 0) {
				++choicesLeft;
				selectedSentence = i;
			}
		}
		debug(6, "choicesLeft = %i", choicesLeft);

		if (choicesLeft == 1) {
			speak(_talkString[0], &person, otherVoiceFilePrefix);
			if (!input->talkQuit())
				speak(_talkString[selectedSentence], nullptr, _joeVoiceFilePrefix[selectedSentence]);
		} else if (person.actor->bobNum > 0) {
			// This also runs with no options left; chooseOption() then returns 0, and node 0 of
			// the level supplies the next head and reply.
			speak(_talkString[0], &person, otherVoiceFilePrefix);
			selectedSentence = chooseOption();
		} else {
			warning("bobBum is %i", person.actor->bobNum);
			selectedSentence = 0;
		}

		// Leaving here skips the tree changes below, so a line that was cut off does not count as
		// used.
		if (input->talkQuit())
			break;

		// Both values are read before disableOption(), which overwrites them with -1 in the tree.
		retval = _dialogueTree[level][selectedSentence].replyId;
		head = _dialogueTree[level][selectedSentence].lineId;
		const int oldLevel = level;
		level = 0;
		// If a level is headed by the chosen line, the talk moves there. With several matches the
		// last one counts.
		for (int i = 1; i <= _levelMax; ++i) {
			if (_dialogueTree[i][0].lineId == head)
				level = i;
		}

		if (level == 0) {
			// No level is headed by this line, so the talk goes on at the last level that has the
			// reply number in any of its nodes, and the option is spent.
			for (int i = 1; i <= _levelMax; ++i) {
				for (int j = 0; j <= 5; ++j) {
					if (_dialogueTree[i][j].lineId == retval)
						level = i;
				}
			}
			disableOption(oldLevel, selectedSentence);
		} else {
			// A positive replyId in the head node is a follow-up line: the option is not removed
			// but takes this number as its new line. Setting the head's replyId to -1 makes this
			// happen once, so the next choice that leads here disables the option. On level 1 the
			// new number is also stored for later conversations.
			const int16 value = _dialogueTree[level][0].replyId;
			if (value > 0) {
				if (oldLevel == 1 && selectedSentence >= 1 && selectedSentence <= 4) {
					_savedOption = selectedSentence;
					_savedOptionValue = ts->values[selectedSentence - 1];
					ts->values[selectedSentence - 1] = value;
				}
				_dialogueTree[oldLevel][selectedSentence].lineId = value;
				_dialogueTree[level][0].replyId = -1;
			} else {
				disableOption(oldLevel, selectedSentence);
			}
		}

		// If no level was found, level is 0, and that row of the tree keeps its zero stateSlot, so
		// nothing is written.
		const DialogueNode &levelNode = _dialogueTree[level][0];
		if (levelNode.stateSlot > 0 && levelNode.stateSlot < Logic::GAME_STATE_COUNT)
			logic->gameState(levelNode.stateSlot, levelNode.stateValue);
		// disableOption() leaves stateSlot and stateValue alone, so an option that was just
		// disabled still sets its game state.
		const DialogueNode &chosen = _dialogueTree[oldLevel][selectedSentence];
		if (chosen.stateSlot > 0 && chosen.stateSlot < Logic::GAME_STATE_COUNT)
			logic->gameState(chosen.stateSlot, chosen.stateValue);

		if (retval == -1) {
			// The reply was -1 and the loop will not run again, so the person's answer to the last
			// choice has to be spoken here.
			findNumberedString(_personLinesOffset, head, _personLineCount, _talkString[0]);
			if (_talkString[0][0] != 0) {
				snprintf(otherVoiceFilePrefix, sizeof(otherVoiceFilePrefix), "%2d%4xP", _voiceKey, (uint16)head);
				speak(_talkString[0], &person, otherVoiceFilePrefix);
			}
		}
	}

	cutawayFilename[0] = 0;

	// Once the game state matches, a positive item number puts the item into the inventory and a
	// negative one takes it away: 5 inserts item 5, -5 deletes it.
	for (int i = 0; i < 2; ++i) {
		if (_itemSlot[i] > 0 && gameStateOk(_itemSlot[i], _itemValue[i])) {
			const int item = ABS(_itemNumber[i]);
			if (item < 1 || item > logic->itemDataCount()) {
				warning("Talk::talk(): '%s' hands over item %d of %d", filename, _itemNumber[i], logic->itemDataCount());
				continue;
			}
			if (_itemNumber[i] > 0)
				logic->inventoryInsertItem((uint16)item);
			else
				logic->inventoryDeleteItem((uint16)item);
		}
	}

	// chooseOption() replaced the zones of GS_PANEL with its own, so the panel has to be set up
	// again.
	_vm->grid()->setupPanel();

	// The record is a slot, a value and a file name. A negative slot means there is no cutaway.
	const int16 cutSlot = _file.s16(_endCutawayOffset);
	const int16 cutValue = _file.s16(_endCutawayOffset + 2);
	if (cutSlot >= 0 && gameStateOk(cutSlot, cutValue)) {
		// the buffer holds 20 bytes with the terminator
		getString(_file, _endCutawayOffset + 4, cutawayFilename, 19, 2);
		// A cutaway that is due cancels a pending quit, so the branch below keeps the choices made
		// and marks the person as talked to.
		if (cutawayFilename[0] != 0)
			input->talkQuitReset();
	}

	// Only the last recorded change of an option is undone; earlier ones stay. hasTalkedTo is left
	// as it was.
	if (input->talkQuit()) {
		if (_savedOption > 0)
			ts->values[_savedOption - 1] = (int16)_savedOptionValue;
		input->talkQuitReset();
		_vm->display()->clearTexts(0, 198);
		logic->joeSpeak(15);
	} else {
		ts->hasTalkedTo = true;
	}

	logic->joeFace();

	// Without a cutaway the person goes back to the place and animation of the actor record. If
	// one follows, the bob is left as the talk ended.
	if (cutawayFilename[0] == 0) {
		BobSlot *pbs = _vm->graphics()->bob(person.actor->bobNum);
		pbs->x = (int16)person.actor->x;
		pbs->y = (int16)person.actor->y;
		_vm->graphics()->resetPersonAnim((uint16)person.actor->bobNum);
	}

	// speak() switched to JWM_SPEAK; this ends that mode.
	logic->joeWalk(JWM_NORMAL);
}

// Lays out one option for the menu and returns its number of lines, 1 to 5. The text stops at the
// first '*', because speaking commands follow it. English options stay on one line; other
// languages are wrapped word by word when too wide.
int Talk::wrapOption(const char *text, char lines[5][MAX_STRING_SIZE]) const {
	char optionText[MAX_STRING_SIZE];
	int n = 0;
	while (text[n] && text[n] != '*' && n < MAX_STRING_LENGTH) {
		optionText[n] = text[n];
		++n;
	}
	optionText[n] = 0;

	const Display *display = _vm->display();
	const char lang = _vm->resource()->getLanguage();
	if (lang == 'E' || display->textWidth(optionText) <= MAX_TEXT_WIDTH) {
		strcpy(lines[0], optionText);
		return 1;
	}

	// the words of the text, in reading order
	char words[MAX_STRING_SIZE];
	strcpy(words, optionText);
	// A word takes at least one character and a separating space, so half the text size plus one
	// is enough entries.
	const char *word[MAX_STRING_SIZE / 2 + 1];
	int wordCount = 0;
	for (char *p = strtok(words, " "); p; p = strtok(nullptr, " "))
		word[wordCount++] = p;
	const bool hebrew = lang == 'H';

	const int spaceWidth = display->textWidth(" ");
	int lineCount = 0;
	int lineWidth = 0;
	lines[0][0] = 0;
	for (int k = 0; k < wordCount; ++k) {
		// Hebrew is filled from the last word backwards, with each further word put in front. If
		// two words fit on a line, "A B C" becomes "B C" and then "A".
		const char *w = word[hebrew ? wordCount - 1 - k : k];
		const int width = display->textWidth(w);
		// Lines after the first are drawn indented by OPTION_TEXT_MARGIN and have that much less
		// room.
		const int limit = (lineCount == 0) ? MAX_TEXT_WIDTH : MAX_TEXT_WIDTH - OPTION_TEXT_MARGIN;
		char *line = lines[lineCount];
		// An empty line accepts a word of any width, so an overlong word gets a line to itself and
		// leaves no blank one. After five lines the remaining words are dropped.
		if (line[0] != 0 && lineWidth + spaceWidth + width > limit) {
			if (lineCount == 4)
				break;
			++lineCount;
			line = lines[lineCount];
			line[0] = 0;
			lineWidth = 0;
		}
		Common::String joined;
		if (line[0] == 0)
			joined = w;
		else if (hebrew)
			joined = Common::String(w) + " " + line;
		else
			joined = Common::String(line) + " " + w;
		const size_t n = MIN<size_t>(joined.size(), MAX_STRING_LENGTH);
		memcpy(line, joined.c_str(), n);
		line[n] = 0;
		lineWidth += (lineWidth ? spaceWidth : 0) + width;
	}
	return lineCount + 1;
}

// Shows the options and waits for a click or a digit key, then has Joe speak the choice. The outer
// loop lays the menu out again after a scroll, the inner one handles input. Returns the option
// number 1 to 4, or 0 if there is none or the player quits. Zones 1 to 4 are the options, 5 and 6
// the arrows.
int Talk::chooseOption() {
	Display *display = _vm->display();
	Graphics *graphics = _vm->graphics();
	Grid *grid = _vm->grid();
	Input *input = _vm->input();
	const bool english = _vm->resource()->getLanguage() == 'E';

	display->textCurrentColor(7);
	graphics->setupPanelArrows();
	BobSlot *arrowUp = graphics->bob(Graphics::ARROW_BOB_UP);
	BobSlot *arrowDown = graphics->bob(Graphics::ARROW_BOB_DOWN);
	arrowUp->active = false;
	arrowDown->active = false;

	// The lines of each option as laid out: first row and count, and their texts.
	char optionText[5][5][MAX_STRING_SIZE];
	int optionRow[5], optionLines[5], optionOrdinal[5];
	// Redraws an option in another colour from the stored layout. Zone numbers may be passed in
	// directly, since those that are not an option are ignored, such as the initial oldZone of 0.
	auto colourOption = [&](int option, uint8 colour) {
		if (option < 1 || option > 4)
			return;
		display->textCurrentColor(colour);
		for (int j = 0; j < optionLines[option]; ++j) {
			const int row = optionRow[option] + j;
			if (row <= 4)
				display->setText(j == 0 ? 0 : OPTION_TEXT_MARGIN, (uint16)(LINE_HEIGHT * row + 146), optionText[option][j]);
		}
	};

	// The first option laid out; the arrows move it by one option, not by one row.
	int first = 1;
	int selected = 0;
	bool rezone = true;
	while (rezone && !quitRequested()) {
		rezone = false;
		grid->clear(GS_PANEL);
		if (!english) {
			grid->setZone(GS_PANEL, 5, 303, 0, 319, 24);
			grid->setZone(GS_PANEL, 6, 303, 25, 319, 49);
		}
		display->clearTexts(151, 199);
		display->textCurrentColor(7);

		int row = 1;
		int ordinal = 0;
		bool anyText = false;
		// A line count of 0 marks an option that is not laid out in this pass; clicks on it are
		// refused below.
		memset(optionLines, 0, sizeof(optionLines));
		memset(optionOrdinal, 0, sizeof(optionOrdinal));
		for (int i = first; i <= 4; ++i) {
			if (_talkString[i][0] == 0)
				continue;
			anyText = true;
			const int n = wrapOption(_talkString[i], optionText[i]);
			optionRow[i] = row;
			optionLines[i] = n;
			// Digit keys follow the order on screen: if only options 2 and 4 have text, key 1
			// selects 2 and key 2 selects 4.
			optionOrdinal[i] = ++ordinal;
			if (row <= 4)
				grid->setZone(GS_PANEL, (uint16)i, 0, (uint16)(LINE_HEIGHT * row - 4), english ? 319 : MAX_TEXT_WIDTH,
				              (uint16)(LINE_HEIGHT * row + LINE_HEIGHT * n - 4));
			for (int j = 0; j < n; ++j) {
				if (row <= 4)
					display->setText(j == 0 ? 0 : OPTION_TEXT_MARGIN, (uint16)(LINE_HEIGHT * row + 146), optionText[i][j]);
				// Rows are counted beyond the four visible ones, which tells whether the down
				// arrow is needed. Options of 2, 2 and 1 lines end with row 6, so 5 rows were laid
				// out and the arrow shows.
				++row;
			}
		}

		if (!english) {
			arrowUp->active = first > 1;
			arrowDown->active = row - 1 > 4;
		}
		// A digit pressed before the menu appeared must not select anything.
		input->clearKeyVerb();
		if (!anyText)
			break;

		int oldZone = 0;
		while (selected == 0 && !quitRequested()) {
			_vm->update();
			const int zone = grid->findZoneForPos(GS_PANEL, (uint16)input->mousePosX(), (uint16)input->mousePosY());
			const int mouseButton = input->mouseButton();
			// The click is taken once; left in place, it would act again on the next turn.
			input->clearMouseButton();

			// The arrows have no text to highlight, so the last option returns to its normal
			// colour.
			if (zone == 5 || zone == 6) {
				colourOption(oldZone, 7);
				oldZone = 0;
				if (mouseButton) {
					if (zone == 5 && arrowUp->active) {
						--first;
						rezone = true;
						break;
					}
					if (zone == 6 && arrowDown->active) {
						++first;
						rezone = true;
						break;
					}
				}
			} else if (zone != oldZone) {
				debug(6, "Changed zone. oldZone = %i, zone = %i", oldZone, zone);
				colourOption(zone, 14);
				colourOption(oldZone, 7);
				oldZone = zone;
			}

			const Verb v = input->keyVerb();
			if (v >= VERB_DIGIT_FIRST && v <= VERB_DIGIT_LAST) {
				for (int i = first; i <= 4; ++i) {
					if (optionOrdinal[i] == v - VERB_DIGIT_FIRST + 1)
						selected = i;
				}
				input->clearKeyVerb();
			} else if (mouseButton && zone >= 1 && zone <= 4 && optionLines[zone] > 0) {
				selected = zone;
			}
		}
	}

	debug(6, "Selected sentence %i", selected);
	arrowUp->active = false;
	arrowDown->active = false;
	if (selected > 0) {
		display->clearTexts(0, 198);
		// The full string goes to speak(), including the commands that the menu cut off.
		speak(_talkString[selected], nullptr, _joeVoiceFilePrefix[selected]);
	}
	display->clearTexts(151, 151);
	return selected;
}

// ---- speaking ----

namespace {

// Joe speaking on his own: his bob, colour and standing bank. Made before the game starts,
// so that the first speech runs the same code as every other.
const ActorData kJoeSpeakingActor = [] {
	ActorData a;
	a.bobNum = 0;
	a.color = 14;
	a.bankNum = BANK_JOE_STAND;
	return a;
}();

} // End of anonymous namespace

// Cuts the sentence at its '*' commands and says each piece under the command that follows it; the
// rest is said with SPEAK_DEFAULT. "Hi*FLthere" says "Hi" facing left as segment 0, then "there"
// as segment 1. The index numbers the voice files.
bool Talk::speak(const char *sentence, Person *person, const char *voiceFilePrefix) {
	Logic *logic = _vm->logic();
	// This comes before the test for an empty sentence, so even saying nothing puts Joe into
	// speaking mode.
	logic->joeWalk(JWM_SPEAK);

	Person joe;
	if (person == nullptr || person->actor == nullptr) {
		joe.actor = &kJoeSpeakingActor;
		joe.name = "JOE";
		person = &joe;
	}

	debug(6, "Sentence '%s' is said by person '%s' and voice files with prefix '%s' played", sentence ? sentence : "",
	      person->name, voiceFilePrefix ? voiceFilePrefix : "");
	if (sentence == nullptr || sentence[0] == 0)
		return false;
	if (voiceFilePrefix == nullptr)
		voiceFilePrefix = "";

	const uint16 room = logic->currentRoom();
	// Set anew for each sentence. It moves the subtitles to fixed places and changes how the
	// segments are animated.
	_talkHead = !strcmp(person->name, "FAYE-H") || !strcmp(person->name, "FRANK-H") ||
	            !strcmp(person->name, "AZURA-H") || !strcmp(person->name, "X3_RITA") ||
	            (!strcmp(person->name, "JOE") && (room == 37 || room == 106 || room == 107));

	int segmentIndex = 0;
	int segmentStart = 0;
	int i = 0;
	const int len = (int)strlen(sentence);
	while (i < len) {
		if (_vm->input()->cutawayQuit() || quitRequested())
			return false;
		if (sentence[i] != '*') {
			++i;
			continue;
		}
		int consumed = 0;
		const int16 command = parseSpeakCommand(sentence, i, &consumed, person);
		// SPEAK_NONE means the command was carried out while parsing and no segment is said for
		// it. The index still advances, so later pieces keep their voice file numbers.
		if (command != SPEAK_NONE)
			saySegment(sentence + segmentStart, i - segmentStart, person, command, voiceFilePrefix, segmentIndex);
		++segmentIndex;
		i += 1 + consumed;
		segmentStart = i;
	}
	if (segmentStart < len && !_vm->input()->cutawayQuit() && !quitRequested())
		saySegment(sentence + segmentStart, len - segmentStart, person, SPEAK_DEFAULT, voiceFilePrefix, segmentIndex);
	return false;
}

// index is the position of the '*', and length receives how many characters after it belong to the
// command. Grabs and walks are performed right here, before the text in front of the command is
// said; the other commands are only returned.
int16 Talk::parseSpeakCommand(const char *sentence, int index, int *length, Person *person) {
	const char *p = sentence + index + 1;
	const int avail = (int)strlen(p);
	*length = MIN(avail, 2);
	if (avail < 2) {
		warning("Unknown command string: '%s'", p);
		return SPEAK_DEFAULT;
	}

	if (!strncmp(p, "FL", 2))
		return SPEAK_FACE_LEFT;
	if (!strncmp(p, "FR", 2))
		return SPEAK_FACE_RIGHT;
	if (!strncmp(p, "FF", 2))
		return SPEAK_FACE_FRONT;
	if (!strncmp(p, "FB", 2))
		return SPEAK_FACE_BACK;
	if (!strncmp(p, "AO", 2))
		return SPEAK_AMAL_ON;
	if (!strncmp(p, "WT", 2))
		return SPEAK_PAUSE;
	if (!strncmp(p, "GD", 2)) {
		_vm->logic()->joeGrab(1);
		return SPEAK_NONE;
	}
	if (!strncmp(p, "GM", 2)) {
		_vm->logic()->joeGrab(3);
		return SPEAK_NONE;
	}
	if (!strncmp(p, "XY", 2)) {
		// "XY" value at 2, x at 5 and y at 9, as in "XY00(128,112)"
		if (avail < 13) {
			warning("Unknown command string: '%s'", p);
			return SPEAK_DEFAULT;
		}
		*length = 13;
		// Reading stops at the first character that is not a digit. In "XY00(128,112)" the three
		// calls give 0, 128 and 112, and the 13 characters checked above cover all positions read.
		auto number = [p](int at, int width) {
			int v = 0;
			for (int k = 0; k < width && isdigit((unsigned char)p[at + k]); ++k)
				v = v * 10 + (p[at + k] - '0');
			return v;
		};
		const int16 command = (int16)number(2, 2);
		const int16 x = (int16)number(5, 3);
		const int16 y = (int16)number(9, 3);
		if (person->actor->bobNum == 0) {
			_vm->walk()->moveJoe(0, x, y, _vm->input()->cutawayRunning());
		} else {
			_vm->walk()->movePerson(person, x, y, _vm->graphics()->numFrames(), 0);
		}
		return command;
	}
	// Two digits are a state of the speak animation table, so "*14" returns 14.
	if (isdigit((unsigned char)p[0]) && isdigit((unsigned char)p[1]))
		return (int16)((p[0] - '0') * 10 + (p[1] - '0'));

	warning("Unknown command string: '%2s'", p);
	return SPEAK_DEFAULT;
}

// How many passes a text without a voice file lasts. Texts under 10 characters count as 10, and
// the divisor is at least 1. At a talk speed of 60, 30 characters give 30 * 2 / 20 = 3 passes.
int Talk::speechFrames(const char *text) const {
	const int length = (int)strlen(text);
	const int speed = MAX(_vm->talkSpeed() / 3, 1);
	return MAX(length, 10) * 2 / speed;
}

// Bank frames are numbered from 1.
bool Talk::hasFrame(int frame, uint16 bankNum) const {
	return frame > 0 && frame <= _vm->bankMan()->bankFrameCount(bankNum);
}

void Talk::unpackFrame(int frame, uint16 slot, uint16 bankNum) {
	// A frame the bank lacks leaves the slot as it was. Frame 0 stands for "no frame" and is
	// passed over without a message.
	if (hasFrame(frame, bankNum))
		_vm->bankMan()->unpack((uint32)frame, slot, bankNum);
	else if (frame != 0)
		debug(6, "Talk: bank %d has no frame %d", bankNum, frame);
}

void Talk::overpackFrame(int frame, uint16 slot, uint16 bankNum) {
	if (hasFrame(frame, bankNum))
		_vm->bankMan()->overpack((uint32)frame, slot, bankNum);
	else if (frame != 0)
		debug(6, "Talk: bank %d has no frame %d", bankNum, frame);
}

void Talk::saySegment(const char *segment, int length, Person *person, int16 command, const char *voicePrefix,
                      int index) {
	Logic *logic = _vm->logic();
	Graphics *graphics = _vm->graphics();
	Input *input = _vm->input();

	char voiceFileName[MAX_STRING_SIZE];
	// The suffix is hexadecimal and counts from 1, so the tenth segment ends in "a".
	snprintf(voiceFileName, sizeof(voiceFileName), "%s%1x", voicePrefix, index + 1);
	// the French data lacks this one sample
	if (!(_vm->resource()->getLanguage() == 'F' && !strcmp(voiceFileName, "c30e_102")))
		_vm->sound()->playSpeech(voiceFileName, true);

	// A pause waits up to ten updates and shows no text; the voice file has already been started.
	if (command == SPEAK_PAUSE) {
		for (int i = 0; i < 10 && !input->talkQuit() && !_vm->quitRequested(); ++i)
			_vm->update();
		return;
	}

	int16 faceDirectionCommand = 0;
	// Turning is kept apart from the animation state: the command becomes SPEAK_DEFAULT for the
	// table lookup, and the direction is applied further down.
	if (command >= SPEAK_FACE_BACK && command <= SPEAK_FACE_LEFT) {
		faceDirectionCommand = command;
		command = SPEAK_DEFAULT;
	}

	char text[MAX_STRING_SIZE];
	length = MIN(length, (int)MAX_STRING_LENGTH);
	// The segment points into the whole sentence and has no terminator of its own.
	memcpy(text, segment, length);
	text[length] = 0;

	const uint16 bobNum = (uint16)person->actor->bobNum;
	const uint16 bankNum = person->actor->bankNum;
	const bool isJoe = bobNum == 0;
	BobSlot *bob = graphics->bob(bobNum);

	bool amalOn = false;
	if (!isJoe) {
		if (command == SPEAK_AMAL_ON) {
			// the person's idle frames give way to their speaking variants
			command = SPEAK_ORACLE;
			// The four slots of the person's idle animation receive bank frames 5 to 8 while they
			// speak; frames 1 to 4 are put back after the speech.
			const uint16 first = graphics->personFrames(bobNum);
			if (first != 0 && first + 3 < MAX_FRAMES_NUMBER) {
				amalOn = true;
				for (int i = 0; i < 4; ++i)
					unpackFrame(5 + i, (uint16)(first + i), bankNum);
			}
		} else {
			// The idle animation must stop, or it would replace the speaking frames. The bob is
			// pointed at its own slot, the same one startFrame names below.
			bob->animating = false;
			bob->frameNum = (uint16)(FRAMES_JOE + bobNum);
		}
	}

	const uint16 room = logic->currentRoom();
	int textX, textY;
	if (_talkHead) {
		textX = (room == 37 || room == 106) ? 15 : 150;
		textY = isJoe ? 30 : 60;
	} else {
		textX = bob->x;
		textY = bob->y;
	}

	const uint8 color = (uint8)person->actor->color;
	if (isJoe && _talkHead) {
		if (_vm->subtitles())
			graphics->setBobText(bob, text, textX, textY, color, 1);
		// Without a row no frames are changed; the call only keeps the text up for as long as the
		// speech lasts.
		defaultAnimation(text, isJoe, nullptr, FRAMES_JOE, bankNum);
	} else if (command != SPEAK_UNKNOWN_6) {
		const uint16 startFrame = (uint16)(FRAMES_JOE + bobNum);
		int facing = 0;
		if (isJoe) {
			if (logic->joeFacing() == DIR_LEFT)
				facing = DIR_LEFT;
		} else {
			// A person's facing is kept in the image of their object, where -3 means left.
			const uint16 obj = logic->objectForPerson(bobNum);
			if (obj != 0 && logic->objectData(obj)->image == -3)
				facing = DIR_LEFT;
		}
		if (faceDirectionCommand != 0) {
			static const int kFacings[] = { 0, DIR_LEFT, DIR_RIGHT, DIR_FRONT, DIR_BACK };
			// The table is indexed by the negated command, so its order must follow the values of
			// the SPEAK_FACE constants.
			facing = kFacings[-faceDirectionCommand];
			if (isJoe) {
				logic->joeFacing((uint16)facing);
			} else {
				// Left and right are stored in the object as -3 and -4, so the person still faces
				// that way in later sentences. Front and back affect this segment only.
				const uint16 obj = logic->objectForPerson(bobNum);
				if (obj != 0 && (faceDirectionCommand == SPEAK_FACE_LEFT || faceDirectionCommand == SPEAK_FACE_RIGHT))
					logic->objectData(obj)->image = (faceDirectionCommand == SPEAK_FACE_LEFT) ? -3 : -4;
			}
		}
		bob->xflip = (facing == DIR_LEFT);

		// Joe's rows depend on his facing, except in room 108, which has its own set. Other
		// persons are looked up with facing 0 and rely on xflip.
		const SpeakAnimation *row;
		if (isJoe)
			row = lookupSpeakAnimation(room == 108 ? "JOE-E" : "JOE", command, room == 108 ? 0 : logic->joeFacing());
		else
			row = lookupSpeakAnimation(person->name, command, 0);

		if (_talkHead)
			headAnimation(row, bobNum, bankNum);

		if (_vm->subtitles())
			graphics->setBobText(bob, text, textX, textY, color, _talkHead ? 1 : 0);

		if (row->frames[0] == 0 || row->frames[0] == 'E') {
			unpackFrame(row->body, startFrame, bankNum);
			// defaultAnimation() returns at once for an empty text, so the talk frame is shown
			// here for one update.
			if (!isJoe && length == 0 && row->talkFrame > 0) {
				overpackFrame(row->talkFrame, startFrame, bankNum);
				_vm->update();
			}
			// A range of -1 or -2 lays the talk frame down once as a pose, then speaks with the
			// row of state 0 or 14. From here on row is that other row, which the code after the
			// speech uses too.
			if (row->frameRange == -1) {
				overpackFrame(row->talkFrame, startFrame, bankNum);
				row = lookupSpeakAnimation(row->name, 0, row->facing);
			} else if (row->frameRange == -2) {
				overpackFrame(row->talkFrame, startFrame, bankNum);
				row = lookupSpeakAnimation(row->name, 14, row->facing);
			}
			defaultAnimation(text, isJoe, row, startFrame, bankNum);
		} else {
			framesAnimation(row, startFrame, bankNum);
		}

		_vm->display()->clearTexts(0, 198);
		if (amalOn) {
			const uint16 first = graphics->personFrames(bobNum);
			for (int i = 0; i < 4; ++i)
				unpackFrame(1 + i, (uint16)(first + i), bankNum);
		}

		// Joe either goes back to his standing pose through joeFace() or, after other commands,
		// holds the row's final frame, with frame 10 used if the row names none.
		if (isJoe && !_talkHead) {
			const uint16 joeFacing = logic->joeFacing();
			if ((joeFacing == DIR_FRONT || joeFacing == DIR_BACK) && room != 69) {
				logic->joeFace();
			} else if (command == SPEAK_DEFAULT || command == 6 || command == 7) {
				logic->joeFace();
			} else if (command != 5) {
				if (row->frameRange != -1)
					overpackFrame(row->talkFrame, startFrame, bankNum);
				overpackFrame(row->finalFrame != 0 ? row->finalFrame : 10, startFrame, bankNum);
			}
		}
		_vm->update();
		return;
	}

	// Reached by Joe's talking head and by SPEAK_UNKNOWN_6, which shows no text or animation of
	// its own.
	_vm->display()->clearTexts(0, 198);
	if (amalOn) {
		const uint16 first = graphics->personFrames(bobNum);
		for (int i = 0; i < 4; ++i)
			unpackFrame(1 + i, (uint16)(first + i), bankNum);
	}
	_vm->update();
}

// Moves the mouth pass by pass until the voice file ends or, without one, for the number of passes
// from speechFrames(). A quit, a skipped text or Joe being sent to act ends it early. With a null
// row it only waits.
void Talk::defaultAnimation(const char *segment, bool isJoe, const SpeakAnimation *row, uint16 startFrame,
                            uint16 bankNum) {
	if (segment[0] == 0)
		return;

	Input *input = _vm->input();
	Logic *logic = _vm->logic();
	Sound *sound = _vm->sound();
	const int count = speechFrames(segment);

	for (int pass = 0;; ++pass) {
		if (row) {
			// A segment that begins with a space uses base 0, which shows the body frame and
			// leaves the mouth still.
			const int base = (segment[0] == ' ') ? 0 : row->talkFrame;
			int frame = base;
			if (row->frameRange > 0)
				frame += (int)_vm->randomizer().getRandomNumber((uint)row->frameRange);
			if (base <= 0) {
				debug(6, "[Talk::defaultAnimation] Body action!");
				overpackFrame(row->body, startFrame, bankNum);
			} else {
				// altOffset is added on every other pass, starting with the first, so two groups
				// of mouth frames alternate.
				if ((pass & 1) == 0)
					frame += row->altOffset;
				overpackFrame(frame, startFrame, bankNum);
			}
			if (!_talkHead)
				_vm->update();
		} else {
			_vm->update();
		}

		if (input->talkQuit() || _vm->quitRequested())
			break;

		if (logic->joeWalk() == JWM_SPEAK) {
			_vm->update();
		} else {
			// Outside JWM_SPEAK the player may give commands during the speech; JWM_EXECUTE means
			// one is waiting, so the talk gives way.
			_vm->update(true);
			if (logic->joeWalk() == JWM_EXECUTE)
				break;
		}

		// The key is cleared so that it skips this segment only, and the voice is stopped along
		// with the text.
		if (input->keyVerb() == VERB_SKIP_TEXT) {
			input->clearKeyVerb();
			_vm->_mixer->stopHandle(sound->speechHandle());
			break;
		}

		if (sound->speechOn() && sound->speechSfxExists()) {
			if (!_vm->_mixer->isSoundHandleActive(sound->speechHandle()))
				break;
		} else if (pass + 1 >= count) {
			break;
		}
	}

	if (!isJoe && row && row->finalFrame > 0)
		overpackFrame(row->finalFrame, startFrame, bankNum);
}

namespace {

// The next frame number of a list (decimal, every 4 characters); 0 at the end.
int nextListFrame(const char *&p) {
	int value = 0;
	int digits = 0;
	// At most three digits are read, then one separator is stepped over: "012,013" gives 12, 13
	// and then 0. A listed "000" ends the list as well.
	while (digits < 3 && isdigit((unsigned char)p[digits])) {
		value = value * 10 + (p[digits] - '0');
		++digits;
	}
	if (digits == 0)
		return 0;
	p += digits;
	// The terminator is not stepped over, so further calls keep returning 0.
	if (*p)
		++p;
	return value;
}

} // End of anonymous namespace

// Plays the row's frame list, one update per frame. A leading 'T' lays the frames over the body;
// otherwise each is unpacked into the slot by itself. Text length and voice do not affect the
// duration.
void Talk::framesAnimation(const SpeakAnimation *row, uint16 startFrame, uint16 bankNum) {
	const char *p = row->frames;
	bool overlay = false;
	if (*p == 'T') {
		overlay = true;
		++p;
		overpackFrame(row->body, startFrame, bankNum);
	} else if (*p == 'E') {
		return;
	} else if (!isdigit((unsigned char)*p)) {
		warning("Error in speak string animation: '%s'", row->frames);
		return;
	}

	for (int frame = nextListFrame(p); frame != 0; frame = nextListFrame(p)) {
		// Numbers above 500 also start the room's sound effect: 512 plays it and shows frame 12.
		if (frame > 500) {
			_vm->sound()->playSfx(_vm->logic()->roomSfx(_vm->logic()->currentRoom()), false);
			frame -= 500;
		}
		if (overlay)
			overpackFrame(frame, startFrame, bankNum);
		else
			unpackFrame(frame, startFrame, bankNum);
		_vm->update();
		if (_vm->input()->talkQuit() || _vm->quitRequested())
			break;
	}
}

// Plays an 'E' list on bob 2, placed at the speaker's position. All its frames go through the
// single slot numFrames(), each replacing the last. Rows without such a list hide that bob.
void Talk::headAnimation(const SpeakAnimation *row, uint16 bobNum, uint16 bankNum) {
	Graphics *graphics = _vm->graphics();
	BobSlot *head = graphics->bob(2);
	if (row->frames[0] != 'E') {
		head->active = false;
		return;
	}
	const BobSlot *speaker = graphics->bob(bobNum);
	const uint16 slot = graphics->numFrames();
	const char *p = row->frames + 1;
	for (int frame = nextListFrame(p); frame != 0; frame = nextListFrame(p)) {
		// Here a missing frame ends the list, unlike in unpackFrame(), as the slot may hold no
		// picture to fall back on.
		if (!hasFrame(frame, bankNum) || slot >= MAX_FRAMES_NUMBER)
			break;
		_vm->bankMan()->unpack((uint32)frame, slot, bankNum);
		head->curPos(speaker->x, speaker->y);
		head->frameNum = slot;
		head->scale = 100;
		_vm->update();
	}
}

} // End of namespace Queen
