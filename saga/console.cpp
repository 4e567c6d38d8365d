// The Saga debugger console's nine commands.
#include "saga/console.h"

#include "saga/actor.h"
#include "saga/animation.h"
#include "saga/objectmap.h"
#include "saga/saga.h"
#include "saga/scene.h"

#include <cstring>

namespace Saga {

namespace {

// Binds the debugger's command names to methods, which hand the work to the engine's actor,
// animation and scene objects. Commands that take arguments check their count first and print a
// usage line if it is wrong. The exit command returns false and the others return true, even after
// a usage error.
enum { kHelpLineWidth = 38 };

} // End of anonymous namespace

Console::Console(SagaEngine *vm) : _vm(vm) {
	// Three names share one handler. Help reads the registered table, so a command added here
	// shows up there without further work.
	DCmd_Register("continue", &Console::cmdExit);
	DCmd_Register("exit", &Console::cmdExit);
	DCmd_Register("quit", &Console::cmdExit);
	DCmd_Register("help", &Console::cmdHelp);
	DCmd_Register("actor_walk_to", &Console::cmdActorWalkTo);
	DCmd_Register("anim_info", &Console::cmdAnimInfo);
	DCmd_Register("scene_change", &Console::cmdSceneChange);
	DCmd_Register("action_map_info", &Console::cmdActionMapInfo);
	DCmd_Register("object_map_info", &Console::cmdObjectMapInfo);
}

bool Console::cmdExit(int, const char **) {
	_releaseRequested = true;
	return false;
}

bool Console::cmdHelp(int, const char **) {
	struct Wrap {
		Console *console;
		int width;
		void name(const char *text) {
			const int n = (int)strlen(text) + 1;
			// The width counts the name and its trailing space. At width 30, anim_info needs 10
			// more, and 40 exceeds 38, so it starts a new line with width 10.
			if (width + n > kHelpLineWidth) {
				console->consolePrintf("\n");
				width = n;
			} else {
				width += n;
			}
			console->consolePrintf("%s ", text);
		}
	};
	consolePrintf("Commands are:\n");
	Wrap commands = { this, 0 };
	for (int i = 0; i < _dcmd_count; i++)
		commands.name(_dcmds[i].name);
	consolePrintf("\n\nVariables are:\n");
	// A fresh counter, because the heading has just begun a new line.
	Wrap variables = { this, 0 };
	for (int i = 0; i < _dvar_count; i++)
		variables.name(_dvars[i].name);
	consolePrintf("\n");
	return true;
}

bool Console::cmdActorWalkTo(int argc, const char **argv) {
	// argc includes the command name, so 4 means three arguments.
	if (argc != 4)
		consolePrintf("Usage: %s <Actor id> <lx> <ly>\n", argv[0]);
	else
		_vm->_actor->cmActorWalkTo(argc, argv);
	return true;
}

bool Console::cmdAnimInfo(int, const char **) {
	_vm->_anim->printInfo();
	return true;
}

bool Console::cmdSceneChange(int argc, const char **argv) {
	if (argc != 2)
		consolePrintf("Usage: %s <Scene number>\n", argv[0]);
	else
		_vm->_scene->consoleSceneChange(argc, argv);
	return true;
}

bool Console::cmdActionMapInfo(int, const char **) {
	_vm->_scene->_actionMap->cmdInfo();
	return true;
}

bool Console::cmdObjectMapInfo(int, const char **) {
	_vm->_scene->_objectMap->cmdInfo();
	return true;
}

} // End of namespace Saga
