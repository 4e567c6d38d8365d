// The player's commands: the command line, the selection, and the command tables.
#include "queen/command.h"

#include "common/debug.h"
#include "queen/display.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/resource.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace Queen {

// ---- CommandSentence ----

void CommandSentence::setup(uint8 y, bool reversed, QueenEngine *vm) {
	_y = y;
	_reversed = reversed;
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

void CommandSentence::join(char *dst, const char *first, const char *second) {
	// "first second" (or first alone), cut to the buffer
	size_t n = 0;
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

Command::Command(QueenEngine *vm)
    : _cmdList(nullptr), _numCmdList(0), _cmdArea(nullptr), _numCmdArea(0), _cmdObject(nullptr), _numCmdObject(0),
      _cmdInventory(nullptr), _numCmdInventory(0), _cmdGameState(nullptr), _numCmdGameState(0), _sentenceDone(false),
      _mouseButton(0), _clickX(0), _clickY(0), _vm(vm) {
	memset(&_state, 0, sizeof(_state));
	_state.level = 1;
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
	_state.level = 1;
}

template<class T>
T *Command::readTable(Common::ByteReader &r, uint16 &count) {
	count = r.u16be();
	T *table = new T[count + 1];
	if (count == 0) {
		table[0].readFrom(r);
	} else {
		for (uint32 i = 1; i <= count; ++i)
			table[i].readFrom(r);
	}
	return table;
}

void Command::loadCommandTables(Common::ByteReader &r) {
	delete[] _cmdList;
	delete[] _cmdArea;
	delete[] _cmdObject;
	delete[] _cmdInventory;
	delete[] _cmdGameState;
	_cmdList = readTable<CmdListData>(r, _numCmdList);
	_cmdArea = readTable<CmdArea>(r, _numCmdArea);
	_cmdObject = readTable<CmdObject>(r, _numCmdObject);
	_cmdInventory = readTable<CmdInventory>(r, _numCmdInventory);
	_cmdGameState = readTable<CmdGameState>(r, _numCmdGameState);
}

void Command::pollPlayerInput() {
	// Hovering, verb keys and clicks come with the command sentence.
}

void Command::executeCurrentAction() {
	// The command tables are run by the command execution.
}

const CmdListData &Command::cmdList(int i) const {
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
