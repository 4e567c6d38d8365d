// The Queen debugger console: typed commands over the running game.
#include "queen/debugger.h"

#include "common/util.h"
#include "queen/bankman.h"
#include "queen/graphics.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/sound.h"

#include <cstdlib>
#include <cstring>

namespace Queen {

namespace {

// Widest help line in characters, counting the space printed after each name.
enum { kHelpLineWidth = 38 };

} // End of anonymous namespace

// Each typed name is tied to its handler here. A handler gets argv[0] as the command name, so argc
// is one more than the number of parameters. Handlers that hand control back to the game (exit,
// asm and a successful room switch) set _releaseRequested and return false; the others return
// true, also after a usage or range error.
Debugger::Debugger(QueenEngine *vm) : _vm(vm), _flags(0) {
	DCmd_Register("exit", &Debugger::Cmd_Exit);
	DCmd_Register("help", &Debugger::Cmd_Help);
	DCmd_Register("areas", &Debugger::Cmd_Areas);
	DCmd_Register("asm", &Debugger::Cmd_Asm);
	DCmd_Register("bob", &Debugger::Cmd_Bob);
	DCmd_Register("bobs", &Debugger::Cmd_PrintBobs);
	DCmd_Register("gs", &Debugger::Cmd_GameState);
	DCmd_Register("info", &Debugger::Cmd_Info);
	DCmd_Register("items", &Debugger::Cmd_Items);
	DCmd_Register("room", &Debugger::Cmd_Room);
	DCmd_Register("song", &Debugger::Cmd_Song);
}

void Debugger::onConsoleOpen() {
}

// The bank manager pointer is tested first because the frame slot is reached through it.
void Debugger::onConsoleClose() {
	// An error before the panel's frames are loaded has no game cursor to restore.
	if (_vm->bankMan() && _vm->bankMan()->frameSlot(1).data)
		_vm->graphics()->setupMouseCursor();
}

bool Debugger::Cmd_Exit(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	_releaseRequested = true;
	return false;
}

bool Debugger::Cmd_Help(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	consolePrintf("Commands are:\n");
	int width = 0;
	for (int i = 0; i < _dcmd_count; ++i) {
		const int length = (int)strlen(_dcmds[i].name);
		// The line is broken before a name that would overflow it, and the added 1 is the trailing
		// space. At width 36, "items" would need 36 + 5 + 1 = 42, more than 38, so it starts a new
		// line and width becomes 6.
		if (width + length + 1 > kHelpLineWidth) {
			consolePrintf("\n");
			width = 0;
		}
		consolePrintf("%s ", _dcmds[i].name);
		width += length + 1;
	}
	consolePrintf("\n");
	return true;
}

bool Debugger::Cmd_Areas(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	// Flips only this bit, so other flags keep their state. _flags starts at 0, so the first use
	// turns the display on.
	_flags ^= DBG_AREAS;
	consolePrintf("Room areas display %s\n", (_flags & DBG_AREAS) ? "on" : "off");
	return true;
}

bool Debugger::Cmd_Asm(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s smnum\n", argv[0]);
		return true;
	}
	// atoi gives 0 for text that does not start with a number, so such input runs special move 0.
	_vm->logic()->executeSpecialMove((uint16)atoi(argv[1]));
	_releaseRequested = true;
	return false;
}

bool Debugger::Cmd_Bob(int argc, const char **argv) {
	if (argc < 3) {
		consolePrintf("Usage: %s bobnum command parameter\n", argv[0]);
		return true;
	}
	const int bobNum = atoi(argv[1]);
	// The number must be checked before bob() is called with it below.
	if (bobNum < 0 || bobNum >= Graphics::MAX_BOBS_NUMBER) {
		consolePrintf("Bob %d is out of range (range: 0 - %d)\n", bobNum, (int)Graphics::MAX_BOBS_NUMBER);
		return true;
	}
	// The parameter is optional because toggle needs none. For the other commands a missing one
	// counts as 0, so "bob 5 x" sets x to 0.
	const int param = argc > 3 ? atoi(argv[3]) : 0;
	BobSlot *bob = _vm->graphics()->bob(bobNum);
	if (!strcmp(argv[2], "toggle")) {
		bob->active = !bob->active;
		consolePrintf("bob[%d].active = %d\n", bobNum, bob->active);
	} else if (!strcmp(argv[2], "x")) {
		bob->x = (int16)param;
		consolePrintf("bob[%d].x = %d\n", bobNum, bob->x);
	} else if (!strcmp(argv[2], "y")) {
		bob->y = (int16)param;
		consolePrintf("bob[%d].y = %d\n", bobNum, bob->y);
	} else if (!strcmp(argv[2], "frame")) {
		bob->frameNum = (uint16)param;
		consolePrintf("bob[%d].frameNum = %d\n", bobNum, bob->frameNum);
	} else if (!strcmp(argv[2], "speed")) {
		bob->speed = (int16)param;
		consolePrintf("bob[%d].speed = %d\n", bobNum, bob->speed);
	} else {
		consolePrintf("Unknown bob command '%s'\n", argv[2]);
	}
	return true;
}

bool Debugger::Cmd_PrintBobs(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	const char *const border = "+--------------------------------+\n";
	consolePrintf("%s", border);
	consolePrintf("|# |  x|  y|f|scl|frm|a|m| ex| ey|\n");
	consolePrintf("+--+---+---+-+---+---+-+-+---+---+\n");
	for (int i = 0; i < Graphics::MAX_BOBS_NUMBER; ++i) {
		const BobSlot *bob = _vm->graphics()->bob(i);
		// Inactive bobs are left out, but i is still the slot number, so a printed row number can
		// be given to the bob command.
		if (!bob->active)
			continue;
		consolePrintf("|%2d|%3d|%3d|%1d|%3d|%3d|%1d|%1d|%3d|%3d|\n", i, bob->x, bob->y, bob->xflip, bob->scale,
		              bob->frameNum, bob->animating, bob->moving, bob->endx, bob->endy);
	}
	consolePrintf("%s", border);
	return true;
}

bool Debugger::Cmd_GameState(int argc, const char **argv) {
	// One parameter reads the slot, two write it.
	if (argc != 2 && argc != 3) {
		consolePrintf("Usage: %s slotnum value\n", argv[0]);
		return true;
	}
	const int slot = atoi(argv[1]);
	// A typed slot number is checked here rather than by the logic's assertion.
	if (slot < 0 || slot >= GAME_STATE_COUNT) {
		consolePrintf("GAMESTATE[%d] is out of range (range: 0 - %d)\n", slot, GAME_STATE_COUNT - 1);
		return true;
	}
	// No newline yet: the branch below completes the line.
	consolePrintf("GAMESTATE[%d] ", slot);
	if (argc == 2) {
		consolePrintf("is %d\n", _vm->logic()->gameState(slot));
	} else {
		consolePrintf("was %d ", _vm->logic()->gameState(slot));
		// The value is narrowed to 16 bits before it is stored, so 70000 becomes 4464. Reading the
		// slot again afterwards shows what was really kept.
		_vm->logic()->gameState(slot, (int16)atoi(argv[2]));
		consolePrintf("now %d\n", _vm->logic()->gameState(slot));
	}
	return true;
}

bool Debugger::Cmd_Info(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	consolePrintf("Version: %s\n", _vm->resource()->versionString());
	consolePrintf("Audio compression: %d\n", _vm->resource()->compression());
	return true;
}

bool Debugger::Cmd_Items(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	Logic *logic = _vm->logic();
	// Items are numbered from 1, so the count itself is a valid index.
	for (int i = 1; i <= logic->itemDataCount(); ++i) {
		ItemData *item = logic->itemData(i);
		// A negative name becomes positive and a positive one is unchanged, so repeating the
		// command does no harm.
		item->name = (int16)ABS(item->name);
	}
	consolePrintf("Enabled all inventory items\n");
	return true;
}

bool Debugger::Cmd_Room(int argc, const char **argv) {
	Logic *logic = _vm->logic();
	// With any other number of parameters the command just reports the current room.
	if (argc == 2) {
		const int roomNum = atoi(argv[1]);
		// A typed room number is checked here rather than by the logic's assertion.
		if (roomNum < 1 || roomNum > logic->numRooms()) {
			consolePrintf("Room %d is out of range (range: 1 - %d)\n", roomNum, logic->numRooms());
			return true;
		}
		logic->joePos(0, 0);
		logic->newRoom((uint16)roomNum);
		// The entry object is the one numbered just after the room's roomData value: 40 there
		// gives object 41.
		logic->entryObj((int16)(logic->roomData(roomNum) + 1));
		_releaseRequested = true;
		return false;
	}
	const uint16 room = logic->currentRoom();
	consolePrintf("Current room: %d (%s), use '%s <roomnum>' to switch\n", room, logic->roomName(room), argv[0]);
	return true;
}

bool Debugger::Cmd_Song(int argc, const char **argv) {
	if (argc != 2) {
		consolePrintf("Usage: %s songnum\n", argv[0]);
		return true;
	}
	const int songNum = atoi(argv[1]);
	// The typed number goes to playSong without a range check here, and text without a leading
	// number gives 0.
	_vm->sound()->playSong((int16)songNum);
	consolePrintf("Playing song %d\n", songNum);
	return true;
}

} // End of namespace Queen
