// Simon engine: the debugger console: levels, music, sounds, voices, flags, variables and
// subroutines of the running game.
#ifndef SIMON_DEBUGGER_H
#define SIMON_DEBUGGER_H

#include "gui/debugger.h"

namespace Simon {

class SimonEngine;

class Debugger : public Common::Debugger<Debugger> {
public:
	explicit Debugger(SimonEngine *vm);
	~Debugger() override {}

	// True from attach() until a command leaves the console.
	bool isAttached() const { return isConsoleActive(); }

protected:
	void onConsoleOpen() override {}
	void onConsoleClose() override {}

	bool Cmd_Exit(int argc, const char **argv);
	bool Cmd_Help(int argc, const char **argv);
	bool Cmd_DebugLevel(int argc, const char **argv);
	bool Cmd_PlayMusic(int argc, const char **argv);
	bool Cmd_PlaySound(int argc, const char **argv);
	bool Cmd_PlayVoice(int argc, const char **argv);
	bool Cmd_SetBit(int argc, const char **argv);
	bool Cmd_SetVar(int argc, const char **argv);
	bool Cmd_StartSubroutine(int argc, const char **argv);

	SimonEngine *_vm;
};

} // End of namespace Simon

#endif
