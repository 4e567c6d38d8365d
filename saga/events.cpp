// The Saga event queue and the handlers of its event codes.
#include "saga/events.h"

#include "common/debug.h"
#include "saga/animation.h"
#include "saga/console.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/music.h"
#include "saga/palanim.h"
#include "saga/render.h"
#include "saga/saga.h"
#include "saga/scene.h"
#include "saga/script.h"
#include "saga/sndres.h"
#include "saga/sound.h"

#include <climits>

namespace Saga {

namespace {

// Runs the game's timed effects from one list of owned events. step takes the elapsed milliseconds
// off the clocks of the list's events, then walks the list and acts by event type; the result
// decides whether an event is removed, stays for the next step or ends the walk. A finished event
// gives its slot to the next event of its chain, so chained events run in turn while separate list
// entries run side by side. An immediate event holds back what is queued behind it until it is
// done.
const uint32 kEventListWarnLimit = 1000;

} // End of anonymous namespace

EventQueue::EventQueue(SagaEngine *vm) : _vm(vm), _clearCount(0) {
	debug(8, "Initializing event subsystem...");
}

EventQueue::~EventQueue() {
	debug(8, "Shutting down event subsystem...");
	freeList();
}

void EventQueue::freeChain(Event *event) {
	while (event) {
		Event *next = event->chain;
		delete event;
		event = next;
	}
}

// The copy's chain pointer is reset because an event owns its chain, and two owners would free it
// twice. For continuous and immediate events time becomes delay plus duration: a delay of 100 and
// a duration of 500 give 600, so the effect begins when 500 remain.
void EventQueue::initializeEvent(Event *event) {
	event->chain = nullptr;
	switch (event->type) {
	case kEventOneShot:
	case kEventInterval:
		break;
	case kEventContinuous:
	case kEventImmediate:
		event->time += event->duration;
		break;
	default:
		warning("EventQueue::initializeEvent() invalid event type %d", event->type);
		break;
	}
}

Event *EventQueue::queue(const Event &event) {
	Event *queued = new Event(event);
	_eventList.push_back(queued);
	initializeEvent(queued);
	return queued;
}

// A chained event's clock stands still until it becomes a list entry, so its time is a delay
// counted from the end of its predecessor, not from now.
Event *EventQueue::chain(Event *headEvent, const Event &event) {
	if (!headEvent)
		return queue(event);
	Event *last = headEvent;
	while (last->chain)
		last = last->chain;
	Event *chained = new Event(event);
	last->chain = chained;
	initializeEvent(chained);
	return chained;
}

void EventQueue::clearList() {
	_clearCount++;
	for (EventList::iterator it = _eventList.begin(); it != _eventList.end();) {
		Event *event = *it;
		// Only the flag of the list entry counts: a kept head keeps its whole chain, and a flag
		// further down the chain does not save an event whose head is dropped.
		if (event->code & kEventKeep) {
			++it;
			continue;
		}
		freeChain(event);
		it = _eventList.erase(it);
	}
}

void EventQueue::freeList() {
	_clearCount++;
	for (EventList::iterator it = _eventList.begin(); it != _eventList.end(); ++it)
		freeChain(*it);
	_eventList.clear();
}

// Clocks run up to and including the first immediate event. Those behind it are frozen, so their
// delays start to count only once it has finished.
void EventQueue::processEventTime(int msec) {
	uint32 count = 0;
	for (EventList::iterator it = _eventList.begin(); it != _eventList.end(); ++it) {
		Event *event = *it;
		event->time -= msec;
		if (++count > kEventListWarnLimit)
			warning("Event list exceeds %u", kEventListWarnLimit);
		if (event->type == kEventImmediate)
			break;
	}
}

void EventQueue::step(int msec) {
	processEventTime(msec);
	const uint32 clears = _clearCount;
	EventList::iterator it = _eventList.begin();
	// The end is read anew on each pass, so an event that a handler appends to the list is reached
	// in this same step.
	while (it != _eventList.end()) {
		Event *event = *it;
		int result;
		switch (event->type) {
		case kEventOneShot:
			result = handleOneShot(event);
			break;
		case kEventContinuous:
			result = handleContinuous(event);
			break;
		case kEventInterval:
			result = kEventDone;
			break;
		case kEventImmediate:
			result = handleImmediate(event);
			break;
		default:
			warning("Invalid event code encountered");
			result = kEventHandled;
			break;
		}
		// A handler that ended the scene emptied the list, this event perhaps with it.
		if (_clearCount != clears)
			return;
		if (result == kEventHandled || result == kEventDone) {
			if (event->chain) {
				Event *next = event->chain;
				// The leftover time is carried over so that lateness does not add up along a
				// chain: a one-shot run 5 ms late has time -5, and a follower with a delay of 100
				// gets 95. The follower takes the same slot and is tried at once in this step.
				next->time += event->time;
				*it = next;
				delete event;
				continue;
			}
			delete event;
			it = _eventList.erase(it);
		} else if (result == kEventBreak) {
			return;
		} else {
			++it;
		}
	}
}

// Takes the smallest wait over the list entries. A continuous event queued with delay 100 and
// duration 500 holds 600 and gives 100; once begun it gives 0 or less. With duration 0 its
// progress is 1 whatever its time, so it counts as due now.
int EventQueue::msecUntilDue() const {
	int due = INT_MAX;
	for (EventList::const_iterator it = _eventList.begin(); it != _eventList.end(); ++it) {
		const Event *event = *it;
		int at = 0;
		if (event->type == kEventOneShot)
			at = event->time;
		else if ((event->type == kEventContinuous || event->type == kEventImmediate) && event->duration > 0)
			// Acts at every step once begun.
			at = event->time - event->duration;
		due = MIN(due, at);
	}
	return due;
}

// Progress is the elapsed share of the duration, negative while the delay runs: with duration 500,
// time 600 gives -0.2 and time 250 gives 0.5. The first call after the start sets kEventSignaled
// and reports 0, so an effect begins from its initial state even if the step came late.
double EventQueue::eventProgress(Event *event, bool &done, bool &notBegun) {
	double progress = event->duration != 0 ? (double)(event->duration - event->time) / event->duration : 1.0;
	done = false;
	notBegun = progress < 0.0;
	if (progress >= 1.0) {
		progress = 1.0;
		done = true;
	}
	if (!notBegun && !(event->code & kEventSignaled)) {
		event->code |= kEventSignaled;
		progress = 0.0;
	}
	return progress;
}

// The palette is used through the event's own pointer, so its memory must stay valid until the
// fade has ended.
void EventQueue::fadePalette(Event *event, double progress) {
	if (event->op == kEventPalToBlack)
		_vm->_screen->fadeToBlack((const byte *)event->data, progress);
	else if (event->op == kEventBlackToPal)
		_vm->_screen->fadeFromBlack((const byte *)event->data, progress);
}

// Returns kEventContinue while unfinished, so later entries still run in the same step, unlike the
// kEventBreak of handleImmediate.
int EventQueue::handleContinuous(Event *event) {
	bool done, notBegun;
	const double progress = eventProgress(event, done, notBegun);
	if (notBegun)
		return kEventContinue;
	switch (event->code & kEventMask) {
	case kEventPalette:
		fadePalette(event, progress);
		break;
	case kEventTransition:
		if (event->op == kEventDissolve) {
			BGInfo bgInfo;
			_vm->_scene->getBackgroundInfo(bgInfo);
			if (bgInfo.buffer) {
				const Common::Rect rect(0, 0, (int16)bgInfo.bounds.width(), (int16)bgInfo.bounds.height());
				_vm->_render->getBackGroundSurface()->dissolve(bgInfo.buffer, rect, 0, progress);
			}
		} else if (event->op == kEventDissolveBGMask) {
			int w, h;
			byte *mask;
			size_t length;
			if (_vm->_scene->getBGMaskInfoIfLoaded(w, h, mask, length)) {
				// The mask is centred on the whole logical screen: one of 200 by 100 on 320 by 200
				// starts at 60, 50.
				const int left = (_vm->getDisplayInfo().logicalWidth - w) / 2;
				const int top = (_vm->getDisplayInfo().logicalHeight - h) / 2;
				const Common::Rect rect((int16)left, (int16)top, (int16)(left + w), (int16)(top + h));
				_vm->_render->getBackGroundSurface()->dissolve(mask, rect, 1, progress);
			}
		}
		break;
	default:
		break;
	}
	return done ? kEventDone : kEventContinue;
}

// Returns kEventBreak both before the start and during the effect, which stops step here and keeps
// the later entries waiting.
int EventQueue::handleImmediate(Event *event) {
	bool done, notBegun;
	const double progress = eventProgress(event, done, notBegun);
	if (notBegun)
		return kEventBreak;
	switch (event->code & kEventMask) {
	case kEventBackground:
	case kEventInterface:
	case kEventScript:
		// These codes act once instead of over time. With time and duration 0, progress is 1 at
		// once, handleOneShot passes its own time check, and kEventDone lets the entries behind it
		// go on in this step.
		handleOneShot(event);
		return kEventDone;
	case kEventPalette:
		fadePalette(event, progress);
		break;
	default:
		break;
	}
	return done ? kEventDone : kEventBreak;
}

int EventQueue::handleOneShot(Event *event) {
	if (event->time > 0)
		return kEventContinue;

	// The ops share numbers between codes, for example 4 is kEventClearStatus, kEventSetAnimFlag
	// and kEventSetFlag, so an op has a meaning only inside the case of its code.
	switch (event->code & kEventMask) {
	case kEventBackground:
		if (!_vm->_scene->isIsometric()) {
			BGInfo bgInfo;
			_vm->_scene->getBackgroundInfo(bgInfo);
			if (bgInfo.buffer) {
				Surface *background = _vm->_render->getBackGroundSurface();
				background->blit(bgInfo.bounds, bgInfo.buffer);
				const Common::Rect &b = bgInfo.bounds;
				// Chapter selection is measured against the full screen height, other modes
				// against the scene area. A picture smaller than that in either direction gets a
				// frame two pixels wide just outside its bounds.
				const int height = _vm->_interface->getMode() == kModeChapterSelection
				                       ? _vm->getDisplayInfo().logicalHeight
				                       : _vm->getDisplayInfo().sceneHeight;
				if (b.width() < _vm->getDisplayInfo().logicalWidth || b.height() < height) {
					background->fillRect(Common::Rect(b.left - 2, b.top - 2, b.left, b.bottom + 2), 15);
					background->fillRect(Common::Rect(b.left - 2, b.top - 2, b.right + 2, b.top), 15);
					background->fillRect(Common::Rect(b.right, b.top - 2, b.right + 2, b.bottom + 2), 15);
					background->fillRect(Common::Rect(b.left - 2, b.bottom, b.right + 2, b.bottom + 2), 15);
				}
				if (event->param == 1)
					_vm->_screen->setPalette(_vm->_scene->getBGPalette(), false);
			}
		}
		break;
	case kEventAnim:
		switch (event->op) {
		case kEventPlay:
			// Here event->time is zero or negative: it tells the animation how late the event
			// runs.
			_vm->_anim->play((uint16)event->param, event->time, true);
			break;
		case kEventStop:
			_vm->_anim->pause((uint16)event->param);
			break;
		case kEventFrame:
			_vm->_anim->play((uint16)event->param, event->time, false);
			break;
		case kEventSetAnimFlag:
			_vm->_anim->addFlags((uint16)event->param, (uint16)event->param2);
			break;
		case kEventClearAnimFlag:
			_vm->_anim->removeFlags((uint16)event->param, (uint16)event->param2);
			break;
		default:
			break;
		}
		break;
	case kEventMusic:
		if (event->op == kEventPlay)
			_vm->_music->play(event->param, event->param2);
		break;
	case kEventVoice:
		_vm->_sndRes->playVoice(event->param);
		break;
	case kEventSound:
		// Runs for any op, so kEventStop needs no branch of its own and a new sound first ends the
		// one playing.
		_vm->_sound->stopSound();
		if (event->op == kEventPlay)
			_vm->_sndRes->playSound(event->param, event->param2, event->param3 != 0);
		break;
	case kEventScene:
		if (event->op == kEventEnd) {
			_vm->_scene->nextScene();
			return kEventBreak;
		}
		break;
	case kEventText:
		// The event holds a bare pointer to the text entry, which must still exist when the event
		// falls due.
		if (event->op == kEventDisplay)
			((TextListEntry *)event->data)->display = true;
		else if (event->op == kEventRemove)
			_vm->_scene->_textList.remove((TextListEntry *)event->data);
		break;
	case kEventPalAnim:
		if (event->op == kEventCycleStart)
			_vm->_palanim->startCycle();
		else if (event->op == kEventCycleStep)
			_vm->_palanim->cycleStep(event->time);
		break;
	case kEventInterface:
		switch (event->op) {
		case kEventActivate:
			_vm->_interface->enable();
			break;
		case kEventDeactivate:
			_vm->_interface->disable();
			break;
		case kEventSetStatus:
			_vm->_interface->setStatusText((const char *)event->data);
			break;
		case kEventClearStatus:
			_vm->_interface->setStatusText("");
			break;
		case kEventSetFadeMode:
			_vm->_interface->setFadeMode(event->param);
			break;
		default:
			break;
		}
		break;
	case kEventScript:
		if (event->op == kEventExecBlocking || event->op == kEventExecNonBlocking) {
			debug(6, "Exec module number %d script entry number %d", event->param, event->param2);
			ScriptThread *thread = _vm->_script->createThread((uint16)event->param, (uint16)event->param2);
			if (thread) {
				// The variables must be in place before drainThreads, which runs the blocking case
				// within this call; the non-blocking case leaves the thread for later.
				thread->_threadVars[kThreadVarAction] = (uint16)event->param3;
				thread->_threadVars[kThreadVarObject] = (uint16)event->param4;
				thread->_threadVars[kThreadVarWithObject] = (uint16)event->param5;
				thread->_threadVars[kThreadVarActor] = (uint16)event->param6;
				if (event->op == kEventExecBlocking)
					_vm->_script->drainThreads();
			} else {
				_vm->_console->consolePrintf("%s", "Thread creation failed.\n");
			}
		} else if (event->op == kEventThreadWake) {
			_vm->_script->wakeThreads(event->param);
		}
		break;
	case kEventCursor:
		if (event->op == kEventShow)
			_vm->_screen->showCursor(true);
		else if (event->op == kEventHide)
			_vm->_screen->showCursor(false);
		break;
	case kEventGraphics:
		if (event->op == kEventFillRect) {
			Surface *surface = (Surface *)event->data;
			if (surface) {
				// The edges come as top, bottom, left, right in param2 to param5, with the colour
				// in param. A null surface or an invalid rectangle draws nothing.
				Common::Rect rect;
				rect.top = (int16)event->param2;
				rect.bottom = (int16)event->param3;
				rect.left = (int16)event->param4;
				rect.right = (int16)event->param5;
				if (rect.isValidRect())
					surface->fillRect(rect, event->param);
			}
		} else if (event->op == kEventSetFlag) {
			_vm->_render->setFlag(event->param);
		} else if (event->op == kEventClearFlag) {
			_vm->_render->clearFlag(event->param);
		}
		break;
	default:
		break;
	}
	// Unknown codes and ops end up here too, so they are dropped and their chain goes on.
	return kEventDone;
}

} // End of namespace Saga
