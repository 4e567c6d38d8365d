// The Queen debugger console: typed commands over the running game.
#ifndef QUEEN_DEBUGGER_H
#define QUEEN_DEBUGGER_H

#include "gui/debugger.h"

namespace Queen {

class QueenEngine;

class Debugger : public Common::Debugger<Debugger> {
public:
	explicit Debugger(QueenEngine *vm);
	~Debugger() override {}

	// True while the console waits to open at the next frame step.
	bool isAttached() const { return _framesToOpen > 0; }

	// Bit 0: the room zones are drawn every frame.
	int flags() const { return _flags; }

	enum {
		DBG_AREAS = 1 << 0
	};

protected:
	void onConsoleOpen() override;
	void onConsoleClose() override;

private:
	bool Cmd_Exit(int argc, const char **argv);
	bool Cmd_Help(int argc, const char **argv);
	bool Cmd_Areas(int argc, const char **argv);
	bool Cmd_Asm(int argc, const char **argv);
	bool Cmd_Bob(int argc, const char **argv);
	bool Cmd_PrintBobs(int argc, const char **argv);
	bool Cmd_GameState(int argc, const char **argv);
	bool Cmd_Info(int argc, const char **argv);
	bool Cmd_Items(int argc, const char **argv);
	bool Cmd_Room(int argc, const char **argv);
	bool Cmd_Song(int argc, const char **argv);

	QueenEngine *_vm;
	int _flags;
};

} // End of namespace Queen

#endif
