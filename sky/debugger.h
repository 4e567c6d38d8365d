// The engine's debugger console: compacts, mcodes, script variables, sections and the
// walk-grid overlay.
#ifndef SKY_DEBUGGER_H
#define SKY_DEBUGGER_H

#include "common/types.h"
#include "gui/debugger.h"

namespace Sky {

class Logic;
class Mouse;
class Screen;
class SkyCompact;

class Debugger : public Common::Debugger<Debugger> {
public:
	Debugger(Logic *logic, Mouse *mouse, Screen *screen, SkyCompact *skyCompact);
	~Debugger() override {}

	// The walk-grid overlay the main loop draws.
	bool showGrid() const { return _showGrid != 0; }
	// True from attach() until "exit".
	bool isAttached() const { return isConsoleActive(); }
	// Runs one console line as if typed, for the tests; false when it closes the console.
	bool runLine(const char *line) { return executeLine(line); }

protected:
	void onConsoleOpen() override {}
	// The mouse cursor comes back.
	void onConsoleClose() override;

private:
	bool Cmd_Exit(int argc, const char **argv);
	bool Cmd_Help(int argc, const char **argv);
	bool Cmd_Info(int argc, const char **argv);
	bool Cmd_ShowGrid(int argc, const char **argv);
	bool Cmd_ReloadGrid(int argc, const char **argv);
	bool Cmd_ShowCompact(int argc, const char **argv);
	bool Cmd_LogicCommand(int argc, const char **argv);
	bool Cmd_ScriptVar(int argc, const char **argv);
	bool Cmd_Section(int argc, const char **argv);

	Logic *_logic;
	Mouse *_mouse;
	Screen *_screen;
	SkyCompact *_skyCompact;
	byte _showGrid;
};

} // End of namespace Sky

#endif
