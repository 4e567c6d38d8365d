// The Kyrandia debugger console's commands.
#include "kyra/debugger.h"

#include "common/system.h"
#include "kyra/kyra.h"

namespace Kyra {

using Common::DebuggerDetail::parseNumber;

// Binds each console word to its handler, with continue, exit and quit sharing one. A handler
// receives the command's arguments from argv[1] on. cmd_exit and cmd_enterRoom set
// _releaseRequested and can return false; the other handlers return true.
Debugger::Debugger(KyraEngine *vm) : _vm(vm) {
	DCmd_Register("continue", &Debugger::cmd_exit);
	DCmd_Register("exit", &Debugger::cmd_exit);
	DCmd_Register("quit", &Debugger::cmd_exit);
	DCmd_Register("help", &Debugger::cmd_help);
	DCmd_Register("enter", &Debugger::cmd_enterRoom);
	DCmd_Register("rooms", &Debugger::cmd_listRooms);
	DCmd_Register("flags", &Debugger::cmd_listFlags);
	DCmd_Register("toggleflag", &Debugger::cmd_toggleFlag);
	DCmd_Register("queryflag", &Debugger::cmd_queryFlag);
	DCmd_Register("timers", &Debugger::cmd_listTimers);
	DCmd_Register("settimercountdown", &Debugger::cmd_setTimerCountdown);
	DCmd_Register("give", &Debugger::cmd_giveItem);
}

Debugger::~Debugger() {}

void Debugger::onConsoleOpen() {}

void Debugger::onConsoleClose() {}

bool Debugger::cmd_exit(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	_releaseRequested = true;
	return false;
}

// Lists the commands from the registration table, so a newly registered one appears without a
// change here.
bool Debugger::cmd_help(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	consolePrintf("Commands are:\n");
	int width = 0;
	for (int i = 0; i < _dcmd_count; ++i) {
		const int size = (int)strlen(_dcmds[i].name) + 1;
		// Lines are limited to 38 characters, each name counting its trailing space. At width 36
		// the word flags would need 42, so it opens a new line with width 6.
		if (width + size > 38) {
			consolePrintf("\n");
			width = size;
		} else {
			width += size;
		}
		consolePrintf("%s ", _dcmds[i].name);
	}
	consolePrintf("\n");
	return true;
}

// Moves the current character into another room. The number is checked against the room table and
// must have a base name before the table is indexed.
bool Debugger::cmd_enterRoom(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Syntax: room <roomnum> <direction>\n");
		return true;
	}
	const int room = parseNumber(argv[1]);
	if (room < 0 || room >= _vm->_roomTableSize || !_vm->roomBaseName(room)) {
		consolePrintf("There is no room %d (the game has rooms 0 to %d)\n", room, _vm->_roomTableSize - 1);
		return true;
	}
	// Without a given direction, the first exit present in the order north, east, south, west
	// decides it, giving 3, 4, 1 or 2. 0xFFFF marks a missing exit, and a room with none keeps 0.
	int direction = 0;
	if (argc > 2) {
		direction = parseNumber(argv[2]);
	} else {
		const Room &r = _vm->_roomTable[room];
		if (r.northExit != 0xFFFF)
			direction = 3;
		else if (r.eastExit != 0xFFFF)
			direction = 4;
		else if (r.southExit != 0xFFFF)
			direction = 1;
		else if (r.westExit != 0xFFFF)
			direction = 2;
	}
	OSystem *system = OSystem::instance();
	// The overlay is taken away while the scene is entered and shown again afterwards. Facing is
	// set first because it is also passed on to enterNewScene.
	system->hideOverlay();
	_vm->_currentCharacter->facing = (uint8)direction;
	_vm->enterNewScene(room, _vm->_currentCharacter->facing, 0, 0, 1);
	system->showOverlay();
	_releaseRequested = true;
	return false;
}

bool Debugger::cmd_listRooms(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	for (int i = 0; i < _vm->_roomTableSize; ++i) {
		const char *name = _vm->roomBaseName(i);
		// A room number without a base name is still listed, with an empty name.
		consolePrintf("%-3i: %-10s", i, name ? name : "");
		if (!(i % 8))
			consolePrintf("\n");
	}
	consolePrintf("\n");
	consolePrintf("Current room: %i\n", _vm->_currentRoom);
	return true;
}

bool Debugger::cmd_listFlags(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	for (int i = 0; i < KyraEngine::kNumFlags; ++i) {
		consolePrintf("(%-3i): %-5i", i, _vm->queryGameFlag(i));
		if (!(i % 10))
			consolePrintf("\n");
	}
	consolePrintf("\n");
	return true;
}

// Flips a flag by reading it and calling the opposite setter. The message reads the flag again, so
// it reports the stored state.
bool Debugger::cmd_toggleFlag(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Syntax: toggleflag <flag>\n");
		return true;
	}
	const int flag = parseNumber(argv[1]);
	if (flag < 0 || flag >= KyraEngine::kNumFlags) {
		consolePrintf("There is no flag %d (flags are 0 to %d)\n", flag, KyraEngine::kNumFlags - 1);
		return true;
	}
	if (_vm->queryGameFlag(flag))
		_vm->resetGameFlag(flag);
	else
		_vm->setGameFlag(flag);
	consolePrintf("Flag %i is now %i\n", flag, _vm->queryGameFlag(flag));
	return true;
}

bool Debugger::cmd_queryFlag(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Syntax: queryflag <flag>\n");
		return true;
	}
	// The range is tested before the query, so that only flags 0 to kNumFlags - 1 are asked for.
	const int flag = parseNumber(argv[1]);
	if (flag < 0 || flag >= KyraEngine::kNumFlags) {
		consolePrintf("There is no flag %d (flags are 0 to %d)\n", flag, KyraEngine::kNumFlags - 1);
		return true;
	}
	consolePrintf("Flag %i is %i\n", flag, _vm->queryGameFlag(flag));
	return true;
}

// Shows the stored fields of each timer; nothing is changed.
bool Debugger::cmd_listTimers(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	for (int i = 0; i < KyraEngine::kNumTimers; ++i)
		consolePrintf("Timer %-2i: Active: %-3s Countdown: %-6i\n", i, _vm->_timers[i].active ? "Yes" : "No",
		              _vm->_timers[i].countdown);
	return true;
}

bool Debugger::cmd_setTimerCountdown(int argc, const char **argv) {
	if (argc < 3) {
		consolePrintf("Syntax: settimercountdown <timer> <countdown>\n");
		return true;
	}
	const int timer = parseNumber(argv[1]);
	if (timer < 0 || timer >= KyraEngine::kNumTimers) {
		consolePrintf("There is no timer %d (timers are 0 to %d)\n", timer, KyraEngine::kNumTimers - 1);
		return true;
	}
	// The timer number has been checked against kNumTimers before it is narrowed and used as an
	// index. The message prints the countdown held by the timer afterwards, not the number typed.
	_vm->setTimerCountdown((uint8)timer, parseNumber(argv[2]));
	consolePrintf("Timer %i now has countdown %i\n", timer, _vm->_timers[timer].countdown);
	return true;
}

// An item counts as existing if it has a shape, since the mouse cursor has to show it.
bool Debugger::cmd_giveItem(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Syntax: give <itemid>\n");
		return true;
	}
	const int item = parseNumber(argv[1]);
	if (!_vm->itemShape(item)) {
		consolePrintf("There is no item %d\n", item);
		return true;
	}
	// The cursor and _itemInHand are set together; with only one of them changed, the picture
	// shown and the item held would disagree.
	_vm->setMouseItem(item);
	_vm->_itemInHand = (int16)item;
	return true;
}

} // End of namespace Kyra
