// The Kyrandia debugger console: rooms, flags, timers and the item on the pointer.
#ifndef KYRA_DEBUGGER_H
#define KYRA_DEBUGGER_H

#include "gui/debugger.h"

namespace Kyra {

class KyraEngine;

class Debugger : public Common::Debugger<Debugger> {
public:
	explicit Debugger(KyraEngine *vm);
	~Debugger() override;

protected:
	void onConsoleOpen() override;
	void onConsoleClose() override;

	bool cmd_exit(int argc, const char **argv);
	bool cmd_help(int argc, const char **argv);
	bool cmd_enterRoom(int argc, const char **argv);
	bool cmd_listRooms(int argc, const char **argv);
	bool cmd_listFlags(int argc, const char **argv);
	bool cmd_toggleFlag(int argc, const char **argv);
	bool cmd_queryFlag(int argc, const char **argv);
	bool cmd_listTimers(int argc, const char **argv);
	bool cmd_setTimerCountdown(int argc, const char **argv);
	bool cmd_giveItem(int argc, const char **argv);

private:
	KyraEngine *_vm;
};

} // End of namespace Kyra

#endif
