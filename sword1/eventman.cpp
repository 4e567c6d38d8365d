// Broken Sword 1: numbered events that one object posts and others take up.
#include "sword1/eventman.h"

#include "common/debug.h"
#include "sword1/sworddefs.h"

#include <cstring>

namespace Sword1 {

// Keeps a fixed table of posted events that lapse on their own. A slot waits while its delay is
// non-zero and each service call takes one off, so the delay is how long an event can still be
// taken, not a wait before it fires. Taking an event clears its slot, which hides that posting
// from objects checked later, and starts the listed script one level above the object's current
// one.
EventManager::EventManager() {
	memset(_eventPendingList, 0, sizeof(_eventPendingList));
}

void EventManager::fnIssueEvent(int32 id, int32 event, int32 delay) {
	(void)id;
	for (GlobalEvent &slot : _eventPendingList)
		if (slot.delay == 0) {
			slot.eventNumber = event;
			slot.delay = delay;
			return;
		}
	error("EventManager ran out of event slots!");
}

// An event posted with delay 3 can be taken until the third call brings its slot to 0 and so frees
// it.
void EventManager::serviceGlobalEventList() {
	for (GlobalEvent &slot : _eventPendingList)
		if (slot.delay > 0)
			slot.delay--;
}

void EventManager::startLevel(Object *compact, int32 id, int32 script) {
	const int32 level = compact->get(kObjTreeLevel) + 1;
	if (level < 0 || level > kMaxTreeLevel)
		error("Compact %d: script level exceeded in fnSubScript.", id);
	compact->set(kObjTreeLevel, level);
	compact->set(kObjTreeScriptIds + level, script);
	// The pc starts out as the script number itself; the entries of the level below are left as
	// they were.
	compact->set(kObjTreePcs + level, script);
}

// Goes on after a match: two waiting events in the list add two levels, and the script of the
// later one ends on top.
void EventManager::checkForEvent(Object *compact, int32 id) {
	for (int pair = 0; pair < 5; pair++) {
		const int32 event = compact->get(kObjEventList + 2 * pair);
		if (!event)
			continue;
		for (GlobalEvent &slot : _eventPendingList)
			if (slot.delay && slot.eventNumber == event) {
				compact->set(kObjLogic, kLogicScript);
				slot.delay = 0;
				startLevel(compact, id, compact->get(kObjEventList + 2 * pair + 1));
			}
	}
}

// A positive pause returns before the list is read, so waiting events keep their slots. Otherwise
// the first match ends the search, and unlike checkForEvent at most one level is added.
int EventManager::fnCheckForEvent(Object *compact, int32 id, int32 pause) {
	if (pause > 0) {
		compact->set(kObjPause, pause);
		compact->set(kObjLogic, kLogicPauseForEvent);
		return 0;
	}
	for (int pair = 0; pair < 5; pair++) {
		const int32 event = compact->get(kObjEventList + 2 * pair);
		if (!event)
			continue;
		for (GlobalEvent &slot : _eventPendingList)
			if (slot.delay && slot.eventNumber == event) {
				compact->set(kObjLogic, kLogicScript);
				slot.delay = 0;
				startLevel(compact, id, compact->get(kObjEventList + 2 * pair + 1));
				return 0;
			}
	}
	return 1;
}

// Only looks: the event stays in its slot and can still be taken.
bool EventManager::eventValid(int32 event) {
	for (const GlobalEvent &slot : _eventPendingList)
		if (slot.delay && slot.eventNumber == event)
			return true;
	return false;
}

} // End of namespace Sword1
