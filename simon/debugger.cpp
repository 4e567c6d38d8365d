// Simon engine: the debugger console: levels, music, sounds, voices, flags, variables and
// subroutines of the running game.
#include "simon/debugger.h"

#include "common/debug.h"
#include "simon/simon.h"
#include "simon/sound.h"

#include <cstring>

namespace Simon {

namespace {

// Console commands that inspect and change the running game through the SimonEngine pointer given
// to the constructor. The constructor binds each typed name to a handler, which receives the words
// of the line with the command itself in argv[0]. Handlers check the argument count first, then
// the range, and touch the engine only after both hold. Cmd_Exit alone returns false and sets
// _releaseRequested; the others return true, also after a bad argument.
const uint32 kSimonHelpLineWidth = 38;

int32 numberOf(const char *text) {
	return Common::DebuggerDetail::parseNumber(text);
}

} // End of anonymous namespace

Debugger::Debugger(SimonEngine *vm) : _vm(vm) {
	DCmd_Register("continue", &Debugger::Cmd_Exit);
	DCmd_Register("exit", &Debugger::Cmd_Exit);
	DCmd_Register("help", &Debugger::Cmd_Help);
	DCmd_Register("quit", &Debugger::Cmd_Exit);
	DCmd_Register("level", &Debugger::Cmd_DebugLevel);
	DCmd_Register("music", &Debugger::Cmd_PlayMusic);
	DCmd_Register("sound", &Debugger::Cmd_PlaySound);
	DCmd_Register("voice", &Debugger::Cmd_PlayVoice);
	DCmd_Register("bit", &Debugger::Cmd_SetBit);
	DCmd_Register("var", &Debugger::Cmd_SetVar);
	DCmd_Register("sub", &Debugger::Cmd_StartSubroutine);
}

bool Debugger::Cmd_Exit(int, const char **) {
	_releaseRequested = true;
	return false;
}

// Wraps by counting columns, the space after a name included. At 36 columns "sound " would make
// 42, over the limit of 38, so it opens a new line.
bool Debugger::Cmd_Help(int, const char **) {
	consolePrintf("Commands are:\n");
	uint32 width = 0;
	for (int i = 0; i < _dcmd_count; i++) {
		const uint32 length = (uint32)strlen(_dcmds[i].name) + 1;
		if (width + length > kSimonHelpLineWidth) {
			consolePrintf("\n");
			width = 0;
		}
		consolePrintf("%s ", _dcmds[i].name);
		width += length;
	}
	consolePrintf("\n");
	return true;
}

bool Debugger::Cmd_DebugLevel(int argc, const char **argv) {
	// argv[0] is the command, so a count of 1 means that no level was typed and the state is only
	// reported.
	if (argc == 1) {
		if (_vm->_debugMode == 0)
			consolePrintf("Debugging is not enabled at this time\n");
		else
			consolePrintf("Debugging is currently set at level %d\n", gDebugLevel);
		return true;
	}
	const int level = numberOf(argv[1]);
	gDebugLevel = level;
	// Level 0 still switches _debugMode on; it takes a negative number to switch it off.
	if (level >= 0 && level < 10) {
		_vm->_debugMode = 1;
		consolePrintf("Debug level set to level %d\n", level);
	} else if (level < 0) {
		_vm->_debugMode = 0;
		consolePrintf("Debugging is now disabled\n");
	} else {
		consolePrintf("Not a valid debug level (0 - 10)\n");
	}
	return true;
}

bool Debugger::Cmd_PlayMusic(int argc, const char **argv) {
	// Highest number accepted, itself included. Games other than Simon 2 share the lower limit.
	const int limit = _vm->getGameType() == GType_SIMON2 ? 93 : 34;
	if (argc < 2) {
		consolePrintf("Syntax: music <musicnum>\n");
		return true;
	}
	const int n = numberOf(argv[1]);
	if (n < 0 || n > limit) {
		consolePrintf("Music out of range (0 - %d)\n", limit);
		return true;
	}
	_vm->loadMusic(n);
	// Simon 2 starts song 0 explicitly, and only after loadMusic has put the new music in place.
	if (_vm->getGameType() == GType_SIMON2)
		_vm->midi().startSong(0);
	return true;
}

bool Debugger::Cmd_PlaySound(int argc, const char **argv) {
	const int limit = _vm->getGameType() == GType_SIMON2 ? 222 : 127;
	if (argc < 2) {
		consolePrintf("Syntax: sound <soundnum>\n");
		return true;
	}
	const int n = numberOf(argv[1]);
	if (n < 0 || n > limit)
		consolePrintf("Sound out of range (0 - %d)\n", limit);
	else
		_vm->sound()->playEffect(n);
	return true;
}

bool Debugger::Cmd_PlayVoice(int argc, const char **argv) {
	const int limit = _vm->getGameType() == GType_SIMON2 ? 3632 : 1996;
	if (argc < 2) {
		consolePrintf("Syntax: voice <voicenum>\n");
		return true;
	}
	const int n = numberOf(argv[1]);
	if (n < 0 || n > limit)
		consolePrintf("Voice out of range (0 - %d)\n", limit);
	else
		_vm->sound()->playVoice(n);
	return true;
}

// With one argument the flag is only read; with two it is written.
bool Debugger::Cmd_SetBit(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Syntax: bit <bitnum> <value>\n");
		return true;
	}
	const int bit = numberOf(argv[1]);
	// The game has 256 flags.
	if (bit < 0 || bit > 255) {
		consolePrintf("Bit out of range (0 - 255)\n");
		return true;
	}
	if (argc == 2) {
		consolePrintf("Bit %d is %d\n", bit, _vm->getGameFlag(bit) ? 1 : 0);
		return true;
	}
	const int value = numberOf(argv[2]);
	// Anything but 0 and 1 is refused here, so the conversion to bool below loses nothing.
	if (value != 0 && value != 1) {
		consolePrintf("Bit value out of range (0 - 1)\n");
		return true;
	}
	_vm->setGameFlag(bit, value != 0);
	consolePrintf("Set bit %d to %d\n", bit, value);
	return true;
}

bool Debugger::Cmd_SetVar(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Syntax: var <varnum> <value>\n");
		return true;
	}
	const int var = numberOf(argv[1]);
	if (var < 0 || var > 254) {
		consolePrintf("Var out of range (0 - 254)\n");
		return true;
	}
	if (argc == 2) {
		// Variables are shown as signed 16-bit numbers: a stored 65535 prints as -1, matching what
		// "var 5 -1" writes through the uint16 cast.
		consolePrintf("Var %d is %d\n", var, (int16)_vm->readVariable(var));
		return true;
	}
	const int value = numberOf(argv[2]);
	_vm->writeVariable(var, (uint16)value);
	consolePrintf("Set var %d to %d\n", var, value);
	return true;
}

// Without an argument it reports _currentTable instead of starting anything.
bool Debugger::Cmd_StartSubroutine(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Subroutine %d\n", _vm->_currentTable);
		return true;
	}
	Subroutine *sub = _vm->getSubroutineByID(numberOf(argv[1]));
	// An id for which no subroutine is found is ignored without a message.
	if (sub)
		_vm->startSubroutine(sub);
	return true;
}

} // End of namespace Simon
