// The SCUMM debugger console.
#ifndef SCUMM_DEBUGGER_H
#define SCUMM_DEBUGGER_H

#include "common/types.h"
#include "gui/debugger.h"

namespace Scumm {

class ScummEngine;

// Debug channels, one bit each.
enum DebugChannel {
	DEBUG_GENERAL = 0x1,
	DEBUG_SCRIPTS = 0x4,
	DEBUG_OPCODES = 0x8,
	DEBUG_VARS = 0x10,
	DEBUG_RESOURCE = 0x20,
	DEBUG_IMUSE = 0x40,
	DEBUG_SOUND = 0x80,
	DEBUG_ACTORS = 0x100,
	DEBUG_INSANE = 0x200,
	DEBUG_SMUSH = 0x400
};

// Prints the line when the channel is switched on or the debug level is above 8.
void debugChannel(int channel, const char *format, ...) PELLMAR_PRINTF(2, 3);
// Whether debugChannel prints on the channel: asked first where a line is made many times a
// frame, so that its arguments are not made for nothing.
bool debugChannelOn(int channel);

// A switchable channel: its name in the console, what it traces, its bit.
struct DebugChannelEntry {
	const char *name;
	const char *description;
	uint32 bit;
};

// The switchable channels, in the console's order; the general channel has no entry.
extern const DebugChannelEntry kDebugChannels[];
extern const int kNumDebugChannels;

// The console of the SCUMM engine: inspects and changes actors, objects, scripts, rooms,
// walk boxes and music, saves and loads, and switches the debug channels. Sound pauses
// while it is open.
class ScummDebugger : public Common::Debugger<ScummDebugger> {
public:
	explicit ScummDebugger(ScummEngine *s);
	~ScummDebugger() override;

	ScummEngine *_vm;
	bool _soundsWerePaused;

protected:
	void onConsoleOpen() override;
	void onConsoleClose() override;

	bool Cmd_Exit(int argc, const char **argv);
	bool Cmd_Restart(int argc, const char **argv);
	bool Cmd_Actor(int argc, const char **argv);
	bool Cmd_PrintActor(int argc, const char **argv);
	bool Cmd_PrintBox(int argc, const char **argv);
	bool Cmd_PrintBoxMatrix(int argc, const char **argv);
	bool Cmd_Camera(int argc, const char **argv);
	bool Cmd_Room(int argc, const char **argv);
	bool Cmd_PrintObjects(int argc, const char **argv);
	bool Cmd_Object(int argc, const char **argv);
	bool Cmd_Script(int argc, const char **argv);
	bool Cmd_PrintScript(int argc, const char **argv);
	bool Cmd_ImportRes(int argc, const char **argv);
	bool Cmd_PrintDraft(int argc, const char **argv);
	bool Cmd_LoadGame(int argc, const char **argv);
	bool Cmd_SaveGame(int argc, const char **argv);
	bool Cmd_DebugLevel(int argc, const char **argv);
	bool Cmd_Debug(int argc, const char **argv);
	bool Cmd_Help(int argc, const char **argv);
	bool Cmd_Show(int argc, const char **argv);
	bool Cmd_Hide(int argc, const char **argv);
	bool Cmd_IMuse(int argc, const char **argv);

private:
	void printBox(int box);
	void drawBox(int box);
	// Switches the named channel; false when no channel has the name.
	bool switchChannel(const char *name, bool enable);
	// "show" and "hide": the hex dump and the stack trace of the interpreter.
	bool switchTrace(int argc, const char **argv, bool on);
};

} // End of namespace Scumm

#endif
