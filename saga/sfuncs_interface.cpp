// The script functions of speech, text, placards and the interface, and the hand-over of
// a chosen reply.
#include "saga/script.h"

#include "common/debug.h"
#include "saga/actor.h"
#include "saga/console.h"
#include "saga/events.h"
#include "saga/font.h"
#include "saga/gfx.h"
#include "saga/interface.h"
#include "saga/render.h"
#include "saga/scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Saga {

// The console copy is cut to 299 characters, prefix and newline included, so a very long string
// loses its end there, while debug() is given the whole text.
void Script::sfPutString(ScriptThread *thread, int, bool &) {
	const char *text = thread->_strings->getString(thread->pop());
	char line[300];
	snprintf(line, sizeof(line), "sfPutString: %s\n", text);
	// The finished line is passed as an argument to "%s", so a percent sign in the script's text
	// is not read as a format directive.
	_vm->_console->consolePrintf("%s", line);
	debug(0, "sfPutString: %s", text);
}

void Script::sfStatusBar(ScriptThread *thread, int, bool &) {
	_vm->_interface->setStatusText(thread->_strings->getString(thread->pop()), -1);
}

void Script::sfDebugShowData(ScriptThread *thread, int, bool &) {
	char text[50];
	snprintf(text, sizeof(text), "Reached breakpoint %d", thread->pop());
	_vm->_interface->setStatusText(text, -1);
}

void Script::sfScriptText(ScriptThread *thread, int, bool &) {
	const int16 stringIndex = thread->pop();
	const int16 flags = thread->pop();
	const int16 color = thread->pop();
	const int16 x = thread->pop();
	const int16 y = thread->pop();
	const char *text = thread->_strings->getString(stringIndex);
	Font *font = _vm->_font;
	// A count of 0 measures the whole text; an empty one is 0 wide.
	const int width = text[0] ? font->getStringWidth(font->fontForRole(4), text, 0, kFontEffectOutline) : 0;
	// The box is 12 pixels high around y and centred on x. A text 100 wide at x 160, y 50 gives
	// left 110, right 210, top 44 and bottom 56.
	Common::Rect rect;
	rect.top = (int16)(y - 6);
	rect.bottom = (int16)(y + 6);
	rect.left = (int16)(x - width / 2);
	// Counted from the left edge and not from x, so that an odd width keeps its last pixel: 101
	// wide at x 160 runs from 110 to 211.
	rect.right = (int16)(rect.left + width);
	_vm->_actor->setSpeechColors(color, _vm->KnownColor2ColorId(kKnownColorWhite));
	_vm->_actor->speakInBox(rect, &text, 1, -1, flags);
}

// Shared body of sfSimulSpeech and sfSimulSpeech2. The stack holds the string index, the count,
// the flags if withFlags is set, then one id per actor. The flags have to come off between the
// count and the ids, or the ids would shift by one.
void Script::simulSpeech(ScriptThread *thread, bool withFlags) {
	const int16 stringIndex = thread->pop();
	const int16 actorsCount = thread->pop();
	const int16 speechFlags = withFlags ? thread->pop() : 0;
	// The count comes from the script and bounds the writes to actorIds, so it is tested before
	// the loop. A count equal to kActorSpeechActorMax still fits.
	if (actorsCount < 0 || actorsCount > kActorSpeechActorMax)
		error(withFlags ? "sfSimulSpeech2 actorsCount=0x%X exceed ACTOR_SPEECH_ACTORS_MAX"
		                : "sfSimulSpeech actorsCount=0x%X exceed ACTOR_SPEECH_ACTORS_MAX",
		      (uint16)actorsCount);
	uint16 actorIds[kActorSpeechActorMax];
	for (int i = 0; i < actorsCount; i++)
		actorIds[i] = (uint16)thread->pop();
	const char *text = thread->_strings->getString(stringIndex);
	int sample = -1;
	// The sample stays -1 unless the table has a usable entry. In IHNM the form without flags
	// skips the lookup from string 338 on, while the form with flags still makes it.
	VoiceLUT *voices = thread->_voiceLUT;
	// The table need not cover every string.
	if (voices && voices->voicesCount > 0 && !(!withFlags && _vm->isIHNM() && stringIndex >= 338) &&
	    stringIndex >= 0 && stringIndex < voices->voicesCount) {
		// An entry outside 1 to 4000, such as 0, counts as no voice and the text is spoken without
		// a sample.
		const int entry = voices->voices[stringIndex];
		if (entry >= 1 && entry <= 4000)
			sample = entry;
	}
	_vm->_actor->speakTogether(text, actorIds, actorsCount, speechFlags, sample);
	thread->wait(kWaitTypeSpeech);
}

void Script::sfSimulSpeech(ScriptThread *thread, int, bool &) {
	simulSpeech(thread, false);
}

void Script::sfSimulSpeech2(ScriptThread *thread, int, bool &) {
	simulSpeech(thread, true);
}

void Script::sfSetSpeechBox(ScriptThread *thread, int, bool &) {
	const int16 a = thread->pop();
	const int16 b = thread->pop();
	const int16 c = thread->pop();
	const int16 d = thread->pop();
	// The third and fourth values are extents, not a corner: 10, 20, 100, 30 becomes Rect(10, 20,
	// 110, 50).
	_vm->_actor->_speechBoxScript = Common::Rect(a, b, (int16)(a + c), (int16)(b + d));
}

void Script::sfCheckUserInterrupt(ScriptThread *thread, int, bool &) {
	thread->_returnValue = _skipSpeeches ? 1 : 0;
}

void Script::sfEnableEscape(ScriptThread *thread, int, bool &) {
	if (thread->pop()) {
		_abortEnabled = true;
	} else {
		// Switching escape off also drops a skip already asked for, so a later
		// sfCheckUserInterrupt answers 0. Switching it on leaves _skipSpeeches as it was.
		_skipSpeeches = false;
		_abortEnabled = false;
	}
}

void Script::sfDisableAbortSpeeches(ScriptThread *thread, int, bool &) {
	_vm->_interface->_abortSpeechesDisabled = thread->pop() != 0;
}

// Hands control back to the player: the view centres on the protagonist again, the verb status is
// reset and the interface, which sfPreDialog leaves disabled in kModeNone, is enabled in
// kModeMain.
void Script::sfMainMode(ScriptThread *, int, bool &) {
	_vm->_actor->_centerActor = _vm->_actor->_protagonist;
	updateVerbStatus(-1);
	_vm->_interface->enable();
	_vm->_interface->setMode(kModeMain);
	if (_vm->isITE())
		refreshPointer();
}

// Non-zero locks, so the value has the opposite sense to the one sfEnableEscape takes.
void Script::sfLockUser(ScriptThread *thread, int, bool &) {
	if (thread->pop())
		_vm->_interface->disable();
	else
		_vm->_interface->enable();
}

void Script::sfPreDialog(ScriptThread *, int, bool &) {
	Interface *ui = _vm->_interface;
	ui->disable();
	ui->converseReset();
	if (ui->inventoryShown())
		ui->setMode(kModeConverse);
	else
		ui->converseShowFromTop();
	// Both branches end here, so kModeConverse above is a passing step and the panel rests in
	// kModeNone.
	ui->setMode(kModeNone);
}

void Script::sfSetPortrait(ScriptThread *thread, int, bool &) {
	_vm->_interface->setLeftPortrait(thread->pop());
	_vm->_interface->redraw();
}

void Script::sfSetProtagPortrait(ScriptThread *thread, int, bool &) {
	_vm->_interface->setRightPortrait(thread->pop());
	_vm->_interface->redraw();
}

void Script::sfSetPortraitBgColor(ScriptThread *thread, int, bool &) {
	const int16 red = thread->pop();
	const int16 green = thread->pop();
	const int16 blue = thread->pop();
	// Each 16-bit script value is cut to its low byte, so 256 becomes 0.
	_vm->_interface->setPortraitBgColor((byte)red, (byte)green, (byte)blue);
}

void Script::sfShowMap(ScriptThread *, int, bool &) {
	_vm->_interface->setMode(kModeMap);
}

void Script::sfShowControls(ScriptThread *, int, bool &) {}

// Built to run twice for one number. While _statusInputResult is 0 it opens the input, puts the
// thread to wait and sets disContinue without giving a return value; once there is a result, it
// turns that into the return value.
void Script::sfGetNumber(ScriptThread *thread, int, bool &disContinue) {
	Interface *ui = _vm->_interface;
	if (ui->_statusInputResult == 0) {
		ui->openStatusInput();
		thread->wait(kWaitTypeStatusTextInput);
		disContinue = true;
		return;
	}
	// Result 2 yields -1, which a typed -1 yields too. Otherwise atoi reads the leading digits:
	// "12ab" gives 12 and text without a number gives 0.
	thread->_returnValue = ui->_statusInputResult == 2 ? -1 : (int16)atoi(ui->_statusInputText);
	// Without this reset the next sfGetNumber would take the old answer instead of opening the
	// input.
	ui->_statusInputResult = 0;
}

void Script::sfPlacard(ScriptThread *thread, int, bool &) {
	if (_vm->isIHNM()) {
		warning("Psychic profile is not implemented");
		return;
	}
	Interface *ui = _vm->_interface;
	EventQueue *events = _vm->_events;
	Scene *scene = _vm->_scene;
	thread->wait(kWaitTypePlacard);
	// The mode has to be remembered before kModePlacard replaces it, as sfPlacardOff goes back to
	// it through restoreMode().
	ui->rememberMode();
	ui->setMode(kModePlacard);
	const char *text = thread->_strings->getString(thread->pop());

	// The palette is kept in a member because the queued fade runs after this function has
	// returned. sfPlacardOff uses an array of its own.
	_vm->_screen->currentPalette(_placardPalette);
	// All later steps are chained to this head event, so the text is put up while the screen is
	// black, the scene's palette returns after that, and the thread is woken last.
	Event *head = events->queue(Event(kEventOneShot, kEventCursor, kEventHide));
	events->chain(head, Event::paletteFade(kEventPalToBlack, 320, _placardPalette));
	events->chain(head, Event(kEventOneShot, kEventInterface, kEventClearStatus));
	events->chain(head, Event(kEventOneShot, kEventGraphics, kEventSetFlag, kRenderPlacard));
	Event fill(kEventOneShot, kEventGraphics, kEventFillRect, 138);
	fill.data = &_vm->_screen->backBuffer();
	fill.param2 = 0;
	fill.param3 = scene->getHeight();
	fill.param4 = 0;
	fill.param5 = _vm->getDisplayInfo().logicalWidth;
	events->chain(head, fill);

	TextListEntry entry;
	entry.point.x = (int16)(_vm->getDisplayInfo().logicalWidth / 2);
	// Centres the line in the scene's height, not the screen's: a scene 140 high with a 10 pixel
	// line gives y 65.
	entry.point.y = (int16)((scene->getHeight() - _vm->_font->lineHeight(_vm->_font->fontForRole(1))) / 2);
	entry.knownColor = kKnownColorBrightWhite;
	entry.effectKnownColor = kKnownColorWhite;
	entry.flags = kFontEffectOutline | kFontEffectCentred;
	entry.font = 1;
	entry.text = text;
	// The entry is remembered so that sfPlacardOff can remove this same one.
	_shownPlacard = scene->_textList.addEntry(entry);
	Event show(kEventOneShot, kEventText, kEventDisplay);
	show.data = _shownPlacard;
	events->chain(head, show);
	events->chain(head, Event::paletteFade(kEventBlackToPal, 320, (void *)scene->getBGPalette()));
	events->chain(head, Event(kEventOneShot, kEventScript, kEventThreadWake, kWaitTypePlacard));
}

void Script::sfPlacardOff(ScriptThread *thread, int, bool &) {
	if (_vm->isIHNM())
		return;
	EventQueue *events = _vm->_events;
	Scene *scene = _vm->_scene;
	thread->wait(kWaitTypePlacard);
	_vm->_interface->restoreMode();
	_vm->_screen->currentPalette(_placardOffPalette);
	Event *head = events->queue(Event::paletteFade(kEventPalToBlack, 320, _placardOffPalette));
	// The flag is cleared and the text removed between the two fades, while the screen is black.
	events->chain(head, Event(kEventOneShot, kEventGraphics, kEventClearFlag, kRenderPlacard));
	// Only a placard still on screen is taken away; its scene may have freed it.
	if (_shownPlacard && scene->_textList.contains(_shownPlacard)) {
		Event remove(kEventOneShot, kEventText, kEventRemove);
		remove.data = _shownPlacard;
		events->chain(head, remove);
	}
	// Forgotten whether or not it was still listed, so a second sfPlacardOff queues no removal.
	_shownPlacard = nullptr;
	events->chain(head, Event::paletteFade(kEventBlackToPal, 320, (void *)scene->getBGPalette()));
	events->chain(head, Event(kEventOneShot, kEventCursor, kEventShow));
	events->chain(head, Event(kEventOneShot, kEventScript, kEventThreadWake, kWaitTypePlacard));
}

// Gives the chosen reply to the thread in conversation by clearing its waiting flag directly and
// pushing the id on its stack. With no such thread, the reply is dropped and just the waiting
// dialogs are woken.
void Script::deliverReply(int replyId, int replyFlags, int bitOffset) {
	ScriptThread *thread = _conversingThread;
	if (thread) {
		_vm->_interface->setMode(kModeNone);
		thread->_flags &= ~kTFlagWaiting;
		thread->push((int16)replyId);
		// Flag 1 asks for the reply to be marked in the thread's static data. Bit 19 lands in byte
		// 2 as mask 0x08.
		if (replyFlags & 1) {
			// The bit comes from the script: only inside the thread's static area.
			if (bitOffset >= 0 && bitOffset / 8 < (int)thread->_staticSize)
				thread->_staticBase[bitOffset / 8] |= (byte)(1 << (bitOffset % 8));
			else
				warning("Script::deliverReply: reply bit %d outside the static area", bitOffset);
		}
	}
	// Cleared before the wake, so that threads waiting to begin a dialog find no conversation in
	// progress.
	_conversingThread = nullptr;
	wakeThreads(kWaitTypeDialogBegin);
}

} // End of namespace Saga
