// The Saga event queue: timed one-shot, continuous, interval and immediate events, each
// with a chain of events that follow it.
#ifndef SAGA_EVENTS_H
#define SAGA_EVENTS_H

#include "common/list.h"
#include "common/types.h"

namespace Saga {

class SagaEngine;

enum EventTypes {
	kEventOneShot = 0,
	kEventContinuous = 1,
	kEventInterval = 2,
	kEventImmediate = 3
};

enum EventFlags {
	kEventSignaled = 0x8000, // a continuous or immediate event has run once
	kEventKeep = 0x4000,     // survives clearList
	kEventMask = 0x00FF
};

enum EventCodes {
	kEventBackground = 1,
	kEventAnim = 2,
	kEventMusic = 3,
	kEventVoice = 4,
	kEventSound = 5,
	kEventScene = 6,
	kEventText = 7,
	kEventPalette = 8,
	kEventPalAnim = 9,
	kEventTransition = 10,
	kEventInterface = 11,
	kEventScript = 13,
	kEventCursor = 14,
	kEventGraphics = 15
};

enum EventOps {
	// background, anim (play), music (play), sound (play), text (show), palanim (start),
	// script (run to completion), cursor (show), graphics (fill rectangle)
	kEventDisplay = 1,
	kEventPlay = 1,
	kEventExecBlocking = 1,
	kEventShow = 1,
	kEventCycleStart = 1,
	kEventFillRect = 1,
	kEventActivate = 1,
	kEventBlackToPal = 2,
	kEventPalToBlack = 1,
	kEventDissolve = 1,
	kEventDissolveBGMask = 2,
	kEventStop = 2,
	kEventEnd = 2,
	kEventFrame = 3,
	kEventHide = 2,
	kEventCycleStep = 2,
	kEventExecNonBlocking = 2,
	kEventThreadWake = 3,
	kEventDeactivate = 2,
	kEventRemove = 3,
	kEventSetStatus = 3,
	kEventClearStatus = 4,
	kEventSetFadeMode = 5,
	kEventSetFlag = 4,
	kEventClearFlag = 5,
	kEventSetAnimFlag = 4,
	kEventClearAnimFlag = 5
};

enum EventResults {
	kEventHandled = 0,
	kEventDone = 1,
	kEventContinue = 2,
	kEventBreak = 3
};

struct Event {
	int type;
	int code; // low byte EventCodes, with EventFlags
	int op;
	int param, param2, param3, param4, param5, param6;
	void *data;
	int32 time;     // ms until due (continuous, immediate: until the end)
	int32 duration; // ms of a continuous or immediate effect
	int32 reserved;
	Event *chain;   // the next event, owned

	Event()
	    : type(0), code(0), op(0), param(0), param2(0), param3(0), param4(0), param5(0), param6(0), data(nullptr),
	      time(0), duration(0), reserved(0), chain(nullptr) {}
	Event(int t, int c, int o, int p = 0) : Event() {
		type = t;
		code = c;
		op = o;
		param = p;
	}
	// A script event: run module's entry with the thread's four variables.
	static Event script(int op, int module, int entry, int action, int object, int withObject, int actor) {
		Event e(kEventOneShot, kEventScript, op, module);
		e.param2 = entry;
		e.param3 = action;
		e.param4 = object;
		e.param5 = withObject;
		e.param6 = actor;
		return e;
	}
	// A palette fade over duration ms towards or from black.
	static Event paletteFade(int op, int duration, void *palette) {
		Event e(kEventImmediate, kEventPalette, op);
		e.duration = duration;
		e.data = palette;
		return e;
	}
};

class EventQueue {
public:
	explicit EventQueue(SagaEngine *vm);
	~EventQueue();

	// A copy of event at the end of the list, prepared; the stored copy (a chain head).
	Event *queue(const Event &event);
	// With a null head as queue; else a copy at the end of head's chain.
	Event *chain(Event *headEvent, const Event &event);
	// Runs what is due after msec more milliseconds.
	void step(int msec);
	// The elapsed ms after which step next acts (0: at its next call); large when the queue
	// is empty.
	int msecUntilDue() const;
	// Drops every event without kEventKeep, with its chain.
	void clearList();
	// Drops every event.
	void freeList();

	int size() const { return _eventList.size(); }
	typedef Common::List<Event *> EventList;
	const EventList &list() const { return _eventList; }

private:
	EventQueue(const EventQueue &);
	EventQueue &operator=(const EventQueue &);

	void initializeEvent(Event *event);
	int handleOneShot(Event *event);
	int handleContinuous(Event *event);
	int handleImmediate(Event *event);
	// Progress of a continuous or immediate event; done when it reached 1.
	double eventProgress(Event *event, bool &done, bool &notBegun);
	void processEventTime(int msec);
	void fadePalette(Event *event, double progress);
	static void freeChain(Event *event);

	SagaEngine *_vm;
	EventList _eventList;
	// Counts the clears, so a step knows that a handler emptied the list under it.
	uint32 _clearCount;
};

} // End of namespace Saga

#endif
