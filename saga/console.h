// The Saga debugger console: typed commands over the running game, and the text the
// scripts and animations print into it.
#ifndef SAGA_CONSOLE_H
#define SAGA_CONSOLE_H

#include "gui/debugger.h"

namespace Saga {

class SagaEngine;

class Console : public Common::Debugger<Console> {
public:
	explicit Console(SagaEngine *vm);
	~Console() override {}

	// True while the console waits to open at the next frame.
	bool isAttached() const { return _framesToOpen > 0; }

protected:
	void onConsoleOpen() override {}
	void onConsoleClose() override {}

	SagaEngine *_vm;

private:
	bool cmdExit(int argc, const char **argv);
	bool cmdHelp(int argc, const char **argv);
	bool cmdActorWalkTo(int argc, const char **argv);
	bool cmdAnimInfo(int argc, const char **argv);
	bool cmdSceneChange(int argc, const char **argv);
	bool cmdActionMapInfo(int argc, const char **argv);
	bool cmdObjectMapInfo(int argc, const char **argv);
};

} // End of namespace Saga

#endif
