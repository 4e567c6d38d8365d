// The engine's debugger console: compacts, mcodes, script variables, sections and the
// walk-grid overlay.
#include "sky/debugger.h"

#include "sky/compact.h"
#include "sky/debug.h"
#include "sky/grid.h"
#include "sky/logic.h"
#include "sky/mouse.h"
#include "sky/screen.h"
#include "sky/sky.h"
#include "sky/struc.h"

#include <cstring>

namespace Sky {

namespace {

// Counted in characters, with the space that follows each command name included.
const uint32 kHelpLineWidth = 38;
// The player's start script of each section the "section" command can enter.
const uint16 kSectionStartScripts[7] = {106, 103, 104, 109, 113, 117, 115};

// The result is signed; commands that store or pass it as uint32 turn -1 into 0xFFFFFFFF.
int32 number(const char *text) {
	return Common::DebuggerDetail::parseNumber(text);
}

} // End of anonymous namespace

// The four objects are borrowed: the destructor frees none of them, so they must outlive the
// console. A command can be typed only once its name is registered here.
Debugger::Debugger(Logic *logic, Mouse *mouse, Screen *screen, SkyCompact *skyCompact)
    : _logic(logic), _mouse(mouse), _screen(screen), _skyCompact(skyCompact), _showGrid(0) {
	DCmd_Register("exit", &Debugger::Cmd_Exit);
	DCmd_Register("help", &Debugger::Cmd_Help);
	DCmd_Register("info", &Debugger::Cmd_Info);
	DCmd_Register("showgrid", &Debugger::Cmd_ShowGrid);
	DCmd_Register("reloadgrid", &Debugger::Cmd_ReloadGrid);
	DCmd_Register("compact", &Debugger::Cmd_ShowCompact);
	DCmd_Register("logiccmd", &Debugger::Cmd_LogicCommand);
	DCmd_Register("scriptvar", &Debugger::Cmd_ScriptVar);
	DCmd_Register("section", &Debugger::Cmd_Section);
}

void Debugger::onConsoleClose() {
	_mouse->resetCursor();
}

// The false result closes the console; the other commands return true to keep it open, even after
// a wrong argument.
bool Debugger::Cmd_Exit(int, const char **) {
	_releaseRequested = true;
	return false;
}

bool Debugger::Cmd_Help(int, const char **) {
	consolePrintf("Commands are:\n");
	uint32 width = 0;
	for (int i = 0; i < _dcmd_count; i++) {
		const uint32 length = (uint32)strlen(_dcmds[i].name) + 1;
		// The break comes before the name that would not fit. The first five names registered
		// above take 5 + 5 + 5 + 9 + 11 = 35 characters, and "compact" with its space would make
		// 43, so it would start a new line.
		if (width + length > kHelpLineWidth) {
			consolePrintf("\n");
			width = 0;
		}
		consolePrintf("%s ", _dcmds[i].name);
		width += length;
	}
	consolePrintf("\n");
	return true;
}

bool Debugger::Cmd_Info(int, const char **) {
	const uint32 flags = SkyEngine::_systemVars.flags;
	consolePrintf("Beneath a Steel Sky version: 0.0%d\n", (int)SkyEngine::_systemVars.gameVersion);
	consolePrintf("Speech: %s\n", (flags & kFlagAllowSpeech) ? "on" : "off");
	consolePrintf("Text  : %s\n", (flags & kFlagAllowText) ? "on" : "off");
	return true;
}

bool Debugger::Cmd_ShowGrid(int, const char **) {
	_showGrid = !_showGrid;
	consolePrintf("Show grid: %s\n", _showGrid ? "On" : "Off");
	// Grid lines already drawn would stay on the screen, so switching off asks for a full redraw.
	// Switching on needs none, as the main loop draws the overlay.
	if (!_showGrid)
		_screen->forceRefresh();
	return true;
}

bool Debugger::Cmd_ReloadGrid(int, const char **) {
	_logic->grid()->reloadGrids();
	consolePrintf("Grid reloaded\n");
	return true;
}

bool Debugger::Cmd_ShowCompact(int argc, const char **argv) {
	// argv[0] is the command itself, so argc is 2 with one argument. This test must come before
	// argv[1] is read.
	if (argc < 2) {
		consolePrintf("Example: %s foster\n", argv[0]);
		return true;
	}
	if (!strcmp(argv[1], "list")) {
		for (uint32 i = 0; i < Debug::kNumCompactNames; i++) {
			const char *name = Debug::compactName(_skyCompact, i);
			if (name[0])
				consolePrintf("%s\n", name);
		}
		return true;
	}
	const int id = Debug::findCompact(_skyCompact, argv[1]);
	// An unknown name gives -1, which must not reach fetchCpt() as an id. A known name whose
	// compact cannot be fetched ends in the same message.
	Compact *cpt = id >= 0 ? _skyCompact->fetchCpt((uint16)id) : nullptr;
	if (!cpt) {
		consolePrintf("Unknown compact: '%s'\n", argv[1]);
		return true;
	}
	consolePrintf("------Compact %d ('%s')------\n", id, argv[1]);
	consolePrintf("logic      : %d\n", cpt->logic);
	consolePrintf("status     : %d\n", cpt->status);
	consolePrintf("sync       : %d\n", cpt->sync);
	consolePrintf("screen     : %d\n", cpt->screen);
	consolePrintf("x/y        : %d/%d\n", cpt->xCoord, cpt->yCoord);
	consolePrintf("place cpt  : %d\n", cpt->place);
	consolePrintf("getToFlag  : %d\n", cpt->getToFlag);
	consolePrintf("mode       : %d\n", cpt->mode);
	return true;
}

bool Debugger::Cmd_LogicCommand(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Example: %s fn_printf 42\n", argv[0]);
		return true;
	}
	if (!strcmp(argv[1], "list")) {
		for (uint32 i = 0; i < Logic::kNumMcodes; i++)
			consolePrintf("%s\n", Logic::mcodeName(i));
		return true;
	}
	const int mcode = Debug::findMcode(argv[1]);
	if (mcode < 0) {
		consolePrintf("Unknown function: '%s'\n", argv[1]);
		return true;
	}
	// Arguments left out count as 0, so an mcode can be called with none, one, two or three of
	// them.
	const uint32 a = argc > 2 ? (uint32)number(argv[2]) : 0;
	const uint32 b = argc > 3 ? (uint32)number(argv[3]) : 0;
	const uint32 c = argc > 4 ? (uint32)number(argv[4]) : 0;
	// The call acts on the running game at once, with the arguments passed on unchecked.
	_logic->callMcode((uint16)mcode, a, b, c);
	return true;
}

bool Debugger::Cmd_ScriptVar(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Example: %s lamb_friend <value>\n", argv[0]);
		return true;
	}
	if (!strcmp(argv[1], "list")) {
		for (uint32 i = 0; i < Debug::kNumScriptVarNames; i++)
			consolePrintf("%s\n", Debug::scriptVarName(i));
		return true;
	}
	// The index found lies between 0 and 836, and numbered names such as "var3" work here too.
	const int var = Debug::findScriptVar(argv[1]);
	if (var < 0) {
		consolePrintf("Unknown ScriptVar: '%s'\n", argv[1]);
		return true;
	}
	// The new value is stored before the line below prints, so the echo shows what the variable
	// now holds. Without a value the command only reads.
	if (argc > 2)
		Logic::_scriptVariables[var] = (uint32)number(argv[2]);
	consolePrintf("%s = %d\n", argv[1], (int)Logic::_scriptVariables[var]);
	return true;
}

bool Debugger::Cmd_Section(int argc, const char **argv) {
	if (argc < 2) {
		consolePrintf("Example: %s 4\n", argv[0]);
		return true;
	}
	const int32 section = number(argv[1]);
	// This range also guards the index into kSectionStartScripts, which has seven entries.
	if (section < 0 || section > 6) {
		consolePrintf("Unknown section '%s'\n", argv[1]);
		return true;
	}
	// Choice 6 enters section 4 as well, but the script is still picked by the number typed: 4
	// starts Foster with script 113, 6 with script 115.
	_logic->fnEnterSection(section == 6 ? 4 : (uint32)section, 0, 0);
	_logic->fnAssignBase(kCptFoster, kSectionStartScripts[section], 0);
	Compact *foster = _skyCompact->fetchCpt(kCptFoster);
	// Only the megaSet reset depends on the compact being there; the section and script calls have
	// already been made.
	if (foster)
		foster->megaSet = 0;
	return true;
}

} // End of namespace Sky
