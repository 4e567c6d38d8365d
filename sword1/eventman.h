// Broken Sword 1: numbered events that one object posts and others take up.
#ifndef SWORD1_EVENTMAN_H
#define SWORD1_EVENTMAN_H

#include "common/types.h"

namespace Sword1 {

struct Object;

class EventManager {
public:
	static const int kTotalEventSlots = 20;

	EventManager();
	// Posts the event; a full slot table ends the program.
	void fnIssueEvent(int32 id, int32 event, int32 delay);
	// Once per logic cycle, before any object runs.
	void serviceGlobalEventList();
	// Starts the script of every waiting event the object listens for, each on a new level.
	void checkForEvent(Object *compact, int32 id);
	// 0 when the object paused or took an event, 1 when nothing waited.
	int fnCheckForEvent(Object *compact, int32 id, int32 pause);
	bool eventValid(int32 event);

private:
	// Raises the object's script level to run script; past the last level ends the program.
	static void startLevel(Object *compact, int32 id, int32 script);

	struct GlobalEvent {
		int32 eventNumber;
		int32 delay; // 0: the slot is free
	};
	GlobalEvent _eventPendingList[kTotalEventSlots];
};

} // End of namespace Sword1

#endif
