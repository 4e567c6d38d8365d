// The console framework behind the engines' debuggers: named commands and variables
// run from the drop-down console.
#ifndef GUI_DEBUGGER_H
#define GUI_DEBUGGER_H

#include "common/debug.h"
#include "common/str.h"
#include "common/system.h"
#include "common/types.h"
#include "gui/console.h"

#include <cassert>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace Common {

// An engine's debugger T derives from Debugger<T>, registers its commands (member
// functions of T) and variables in its constructor, and implements the two console hooks.
// The engine calls onFrame() once per main-loop iteration and attach() to open the
// console; a command of T that ends the debugging sets _releaseRequested and returns
// false.
template<class T>
class Debugger {
public:
	// A command: true keeps the console open, false closes it.
	typedef bool (T::*DebugProc)(int argc, const char **argv);

	enum {
		kDebugVarByte = 0,     // a byte
		kDebugVarInt = 1,      // an int32
		kDebugVarIntArray = 3, // the address of an int32 * to count elements
		kDebugVarBitArray = 4, // the address of a byte * to count bits, least significant first
		kDebugVarString = 5    // a Common::String, shown only
	};

	Debugger();
	// Deletes the console.
	virtual ~Debugger();

	// Opens the console when attach() asked for it; the engine is suspended meanwhile.
	virtual void onFrame();
	// Opens the console at the next onFrame(); entry, when not null, is an error text shown
	// once at that opening.
	virtual void attach(const char *entry = nullptr);

	// True from attach() until a command has released the debugger.
	bool isConsoleActive() const { return _consoleActive; }

	// Formats like printf (at most 2047 characters) into the console.
	int consolePrintf(const char *format, ...) PELLMAR_PRINTF(2, 3);

protected:
	enum { kMaxEntries = 256, kMaxNameLength = 31, kMaxWords = 256 };

	struct DebugVariable {
		char name[kMaxNameLength + 1];
		void *address;
		int type;
		int count; // elements of an int array, bits of a bit array
	};

	struct DebugCommand {
		char name[kMaxNameLength + 1];
		DebugProc handler;
	};

	int _framesToOpen; // 0: no opening pending
	int _dvar_count;
	int _dcmd_count;
	DebugVariable _dvars[kMaxEntries];
	DebugCommand _dcmds[kMaxEntries];
	bool _releaseRequested;
	bool _consoleActive;
	char *_pendingError; // malloc'ed, or null
	bool _showBanner;
	GUI::ConsoleDialog *_console;

	// T's hooks around each console run.
	virtual void onConsoleOpen() = 0;
	virtual void onConsoleClose() = 0;

	// Names of at most 31 characters; at most 256 of each kind. count is used by the
	// array types only.
	void DVar_Register(const char *name, void *address, int type, int count);
	void DCmd_Register(const char *name, DebugProc handler);

	// Runs one entered line; false closes the console.
	bool executeLine(const char *input);
	// The rest of the one command name the input begins, or their common part.
	bool completeCommand(const char *input, char *&completion);

private:
	void runConsole();
	void releaseConsole();
	void showOrSetVariable(const DebugVariable &var, int argc, const char **argv);

	static bool consoleInputCallback(GUI::ConsoleDialog *console, const char *input, void *refCon);
	static bool consoleCompletionCallback(GUI::ConsoleDialog *console, const char *input, char *&completion, void *refCon);
};

namespace DebuggerDetail {

// A signed decimal number as typed: leading blanks and a sign allowed, no digits gives 0;
// numbers past 32 bits keep their low 32 bits.
inline int32 parseNumber(const char *text) {
	return (int32)(uint32)strtoll(text, nullptr, 10);
}

} // End of namespace DebuggerDetail

template<class T>
Debugger<T>::Debugger()
	: _framesToOpen(0), _dvar_count(0), _dcmd_count(0), _releaseRequested(false), _consoleActive(false),
	  _pendingError(nullptr), _showBanner(true), _console(nullptr) {
	memset(_dvars, 0, sizeof(_dvars));
	for (int i = 0; i < kMaxEntries; i++) {
		_dcmds[i].name[0] = 0;
		_dcmds[i].handler = nullptr;
	}
	_console = new GUI::ConsoleDialog(1.0f, 0.67f);
	_console->setInputCallback(consoleInputCallback, this);
	_console->setCompletionCallback(consoleCompletionCallback, this);
}

template<class T>
Debugger<T>::~Debugger() {
	delete _console;
	free(_pendingError);
}

template<class T>
int Debugger<T>::consolePrintf(const char *format, ...) {
	va_list args;
	va_start(args, format);
	const int count = _console->vprintf(format, args);
	va_end(args);
	return count;
}

template<class T>
void Debugger<T>::attach(const char *entry) {
	OSystem::instance()->setFeatureState(OSystem::kFeatureTextInput, true);
	if (entry) {
		free(_pendingError);
		_pendingError = strdup(entry);
	}
	_framesToOpen = 1;
	_releaseRequested = false;
	_consoleActive = true;
}

template<class T>
void Debugger<T>::releaseConsole() {
	OSystem::instance()->setFeatureState(OSystem::kFeatureTextInput, false);
	_releaseRequested = false;
	_consoleActive = false;
}

template<class T>
void Debugger<T>::onFrame() {
	if (_framesToOpen == 0)
		return;
	if (--_framesToOpen > 0)
		return;
	onConsoleOpen();
	runConsole();
	onConsoleClose();
	if (_releaseRequested)
		releaseConsole();
}

template<class T>
void Debugger<T>::runConsole() {
	if (_showBanner) {
		consolePrintf("Debugger started, type 'exit' to return to the game.\n");
		consolePrintf("Type 'help' to see a little list of commands and variables.\n");
		_showBanner = false;
	}
	if (_pendingError) {
		consolePrintf("ERROR: %s\n\n", _pendingError);
		free(_pendingError);
		_pendingError = nullptr;
	}
	_console->runModal();
}

template<class T>
void Debugger<T>::DVar_Register(const char *name, void *address, int type, int count) {
	assert(_dvar_count < kMaxEntries);
	assert(name && name[0] && strlen(name) <= kMaxNameLength);
	DebugVariable &var = _dvars[_dvar_count++];
	strncpy(var.name, name, kMaxNameLength);
	var.name[kMaxNameLength] = 0;
	var.address = address;
	var.type = type;
	var.count = count;
}

template<class T>
void Debugger<T>::DCmd_Register(const char *name, DebugProc handler) {
	assert(_dcmd_count < kMaxEntries);
	assert(name && name[0] && strlen(name) <= kMaxNameLength);
	DebugCommand &cmd = _dcmds[_dcmd_count++];
	strncpy(cmd.name, name, kMaxNameLength);
	cmd.name[kMaxNameLength] = 0;
	cmd.handler = handler;
}

template<class T>
bool Debugger<T>::executeLine(const char *line) {
	char *input = strdup(line);
	const char *argv[kMaxWords];
	int argc = 0;

	char *s = input;
	while (*s) {
		while (*s == ' ')
			s++;
		if (!*s)
			break;
		char *word = s;
		while (*s && *s != ' ')
			s++;
		if (*s)
			*s++ = 0;
		if (argc < kMaxWords)
			argv[argc++] = word;
	}
	if (argc == 0) {
		argv[0] = input;
		argc = 1;
	}

	for (int i = 0; i < _dcmd_count; i++) {
		if (!strcmp(_dcmds[i].name, argv[0])) {
			const DebugProc handler = _dcmds[i].handler;
			const bool result = (static_cast<T *>(this)->*handler)(argc, argv);
			free(input);
			return result;
		}
	}

	for (int i = 0; i < _dvar_count; i++) {
		if (!strncmp(_dvars[i].name, argv[0], strlen(_dvars[i].name))) {
			showOrSetVariable(_dvars[i], argc, argv);
			free(input);
			return true;
		}
	}

	consolePrintf("Unknown command or variable\n");
	free(input);
	return true;
}

template<class T>
void Debugger<T>::showOrSetVariable(const DebugVariable &var, int argc, const char **argv) {
	const bool set = argc >= 2;
	const int32 value = set ? DebuggerDetail::parseNumber(argv[1]) : 0;

	switch (var.type) {
	case kDebugVarByte: {
		byte *datum = (byte *)var.address;
		if (set) {
			*datum = (byte)value;
			consolePrintf("byte%s = %d\n", argv[0], *datum);
		} else {
			consolePrintf("(byte)%s = %d\n", argv[0], *datum);
		}
		break;
	}
	case kDebugVarInt: {
		int32 *datum = (int32 *)var.address;
		if (set)
			*datum = value;
		consolePrintf("(int)%s = %d\n", argv[0], (int)*datum);
		break;
	}
	case kDebugVarIntArray:
	case kDebugVarBitArray: {
		const char *bracket = strchr(argv[0], '[');
		if (!bracket) {
			consolePrintf("You must access this array as %s[element]\n", argv[0]);
			break;
		}
		const int32 element = DebuggerDetail::parseNumber(bracket + 1);
		if (element < 0 || element >= var.count) {
			consolePrintf("%s is out of range (array is %d elements big)\n", argv[0], var.count);
			break;
		}
		if (var.type == kDebugVarIntArray) {
			int32 *array = *(int32 **)var.address;
			if (set)
				array[element] = value;
			consolePrintf("(int)%s = %d\n", argv[0], (int)array[element]);
		} else {
			byte *bits = *(byte **)var.address;
			const byte mask = (byte)(1 << (element % 8));
			if (set) {
				if (value)
					bits[element / 8] |= mask;
				else
					bits[element / 8] &= (byte)~mask;
			}
			consolePrintf("(bit)%s = %d\n", argv[0], (bits[element / 8] & mask) ? 1 : 0);
		}
		break;
	}
	case kDebugVarString:
		if (set)
			consolePrintf("Failed to set variable %s to %s - unknown type\n", var.name, argv[1]);
		else
			consolePrintf("(string)%s = %s\n", argv[0], ((const Common::String *)var.address)->c_str());
		break;
	default:
		if (set)
			consolePrintf("Failed to set variable %s to %s - unknown type\n", var.name, argv[1]);
		else
			consolePrintf("%s = (unknown type)\n", argv[0]);
		break;
	}
}

template<class T>
bool Debugger<T>::completeCommand(const char *input, char *&completion) {
	if (strchr(input, ' '))
		return false;
	const size_t inputLength = strlen(input);

	char match[kMaxNameLength + 1];
	size_t matchLength = 0;
	for (int i = 0; i < _dcmd_count; i++) {
		const char *name = _dcmds[i].name;
		if (strncmp(name, input, inputLength))
			continue;
		const char *rest = name + inputLength;
		if (!*rest)
			return false; // a command of exactly that name
		if (matchLength == 0) {
			matchLength = strlen(rest);
			memcpy(match, rest, matchLength);
		} else {
			size_t j = 0;
			while (j < matchLength && match[j] == rest[j])
				j++;
			matchLength = j;
			if (matchLength == 0)
				return false;
		}
	}
	if (matchLength == 0)
		return false;

	completion = new char[matchLength + 1];
	memcpy(completion, match, matchLength);
	completion[matchLength] = 0;
	return true;
}

template<class T>
bool Debugger<T>::consoleInputCallback(GUI::ConsoleDialog *console, const char *input, void *refCon) {
	(void)console;
	return ((Debugger<T> *)refCon)->executeLine(input);
}

template<class T>
bool Debugger<T>::consoleCompletionCallback(GUI::ConsoleDialog *console, const char *input, char *&completion,
                                            void *refCon) {
	(void)console;
	return ((Debugger<T> *)refCon)->completeCommand(input, completion);
}

} // End of namespace Common

#endif
