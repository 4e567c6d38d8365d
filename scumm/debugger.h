// The SCUMM debugger console.
#ifndef SCUMM_DEBUGGER_H
#define SCUMM_DEBUGGER_H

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

class ScummDebugger : public Common::Debugger<ScummDebugger> {
public:
	explicit ScummDebugger(ScummEngine *s);
	~ScummDebugger() override;

	ScummEngine *_vm;

protected:
	void onConsoleOpen() override;
	void onConsoleClose() override;
};

} // End of namespace Scumm

#endif
