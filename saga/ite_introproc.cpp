// The intro of Inherit the Earth: its nine scenes, their animations, narration and credits.
#include "saga/scene.h"

#include "common/debug.h"
#include "saga/animation.h"
#include "saga/events.h"
#include "saga/font.h"
#include "saga/music.h"
#include "saga/rscfile.h"
#include "saga/sndres.h"
#include "saga/sound.h"

#include <cstring>

namespace Saga {

namespace {

// Lines up the intro's scenes and gives each a procedure that, when told the scene begins, fills
// the event queue with what the scene will show and returns at once. Timing lies in the events:
// chained ones follow their predecessor, queued ones count on their own. Text entries go hidden
// into the scene's text list, and two events holding the entry's pointer show and later remove
// each one. The first scene ends through a flag on its last animation, the others through a scene
// event chained behind their last text or picture.
struct IntroLine {
	int voice;
	const char *text;
};

// A line is shown when its language fits and its game shares a bit with releaseBit. A heading also
// opens a new paragraph in the layout.
struct IntroCredit {
	int language; // 0 English, 1 German, -1 any
	int game;     // release bits
	int type;     // kCreditHeading or kCreditText
	const char *text;
};

enum {
	kCreditHeading = 0,
	kCreditText = 1
};

// Tested against the single bit from releaseBit. kReleaseOlder is 0xFFFF less the 8 of
// kReleaseNewIntro, so of two lines carrying these two values exactly one is shown.
enum ReleaseBits {
	kReleaseDisk = 1,
	kReleaseDosCD = 2,
	kReleaseMac = 4,
	kReleaseNewIntro = 8,
	kReleaseAll = 0xFFFF,
	kReleaseOlder = 0xFFF7
};

const int kLanguageAny = -1;

// The narration, told over the opening pictures.
const IntroLine kNarration1[] = {
	{ 0, "Long ago, the Humans walked this land and taught its animals to speak." },
	{ 1, "Then the Humans went away, and the animals were left to build their own world." },
	{ 2, "Each kind keeps to its own: the boars, the elks, the rats, the ferrets." },
	{ 3, "And in the middle of them all stood the Orb of Storms." }
};
// A German table needs as many lines as its English one, because narration receives only the
// English count and uses it for both.
const IntroLine kNarration1De[] = {
	{ 0, "Vor langer Zeit lehrten die Menschen die Tiere dieses Landes zu sprechen." },
	{ 1, "Dann gingen die Menschen fort, und die Tiere bauten sich ihre eigene Welt." },
	{ 2, "Jede Art bleibt unter sich: die Eber, die Elche, die Ratten, die Frettchen." },
	{ 3, "Und mitten unter ihnen stand die Sturmkugel." }
};
const IntroLine kNarration2[] = {
	{ 4, "The Orb tells of the weather to come, and every village trusts it." },
	{ 5, "One night the Orb was stolen from its temple." },
	{ 6, "A young fox was found near the empty altar." }
};
const IntroLine kNarration2De[] = {
	{ 4, "Die Kugel sagt das Wetter voraus, und jedes Dorf vertraut ihr." },
	{ 5, "Eines Nachts wurde die Kugel aus ihrem Tempel gestohlen." },
	{ 6, "Nahe dem leeren Altar fand man einen jungen Fuchs." }
};
const IntroLine kNarration3[] = {
	{ 7, "His name was Rif, and nobody believed a word he said." },
	{ 8, "The elders gave him a choice: find the Orb, or be cast out." },
	{ 9, "So Rif set out, with only his wits and two friends." }
};
const IntroLine kNarration3De[] = {
	{ 7, "Er hiess Rif, und niemand glaubte ihm ein Wort." },
	{ 8, "Die Alten liessen ihm die Wahl: die Kugel finden oder verbannt werden." },
	{ 9, "So brach Rif auf, mit nichts als seinem Verstand und zwei Freunden." }
};
const IntroLine kNarration4[] = {
	{ 10, "Eeah, the elk, who knows the forest paths." },
	{ 11, "Okk, the boar, who fears nothing but boredom." },
	{ 12, "Ahead of them lie the realms of the old kings," },
	{ 13, "and the truth of what the Humans left behind." }
};
const IntroLine kNarration4De[] = {
	{ 10, "Eeah, der Elch, der die Wege des Waldes kennt." },
	{ 11, "Okk, der Eber, der nichts fuerchtet ausser Langeweile." },
	{ 12, "Vor ihnen liegen die Reiche der alten Koenige" },
	{ 13, "und die Wahrheit ueber das, was die Menschen zurueckliessen." }
};

// Headings come in pairs for languages 0 and 1, of which at most one passes. With another language
// the headings drop out and the kLanguageAny lines stand alone.
const IntroCredit kCredits1[] = {
	{ 0, kReleaseAll, kCreditHeading, "Game Design" },
	{ 1, kReleaseAll, kCreditHeading, "Spieldesign" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The design team" },
	{ 0, kReleaseAll, kCreditHeading, "Story and Dialogue" },
	{ 1, kReleaseAll, kCreditHeading, "Geschichte und Dialoge" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The writers" },
	{ 0, kReleaseAll, kCreditHeading, "Art Direction" },
	{ 1, kReleaseAll, kCreditHeading, "Grafische Leitung" },
	{ kLanguageAny, kReleaseOlder, kCreditText, "The art department" },
	{ kLanguageAny, kReleaseNewIntro, kCreditText, "The art department, with the restorers" }
};
// The last three texts cover the four release bits without overlap, so exactly one of them stands
// under the second heading.
const IntroCredit kCredits2[] = {
	{ 0, kReleaseAll, kCreditHeading, "Programming" },
	{ 1, kReleaseAll, kCreditHeading, "Programmierung" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The engine programmers" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The script programmers" },
	{ 0, kReleaseAll, kCreditHeading, "Additional Programming" },
	{ 1, kReleaseAll, kCreditHeading, "Weitere Programmierung" },
	{ kLanguageAny, kReleaseMac, kCreditText, "The Macintosh programmers" },
	{ kLanguageAny, kReleaseDosCD | kReleaseDisk, kCreditText, "The DOS programmers" },
	{ kLanguageAny, kReleaseNewIntro, kCreditText, "The porting programmers" }
};
// The voice cast is left out only for kReleaseDisk.
const IntroCredit kCredits3[] = {
	{ 0, kReleaseAll, kCreditHeading, "Background Art" },
	{ 1, kReleaseAll, kCreditHeading, "Hintergruende" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The background painters" },
	{ 0, kReleaseAll, kCreditHeading, "Character Animation" },
	{ 1, kReleaseAll, kCreditHeading, "Figurenanimation" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The animators" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The colourists" },
	{ 0, kReleaseAll, kCreditHeading, "Music and Sound" },
	{ 1, kReleaseAll, kCreditHeading, "Musik und Klang" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The composers" },
	{ kLanguageAny, kReleaseDosCD | kReleaseMac | kReleaseNewIntro, kCreditText, "The voice cast" },
	{ 0, kReleaseAll, kCreditHeading, "Quality Assurance" },
	{ 1, kReleaseAll, kCreditHeading, "Qualitaetssicherung" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The testers" },
	{ 1, kReleaseAll, kCreditText, "Die Uebersetzer" }
};
const IntroCredit kCredits4[] = {
	{ 0, kReleaseAll, kCreditHeading, "Producer" },
	{ 1, kReleaseAll, kCreditHeading, "Produzent" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The producer" },
	{ 0, kReleaseAll, kCreditHeading, "Executive Producer" },
	{ 1, kReleaseAll, kCreditHeading, "Ausfuehrender Produzent" },
	{ kLanguageAny, kReleaseAll, kCreditText, "The studio" },
	{ 0, kReleaseAll, kCreditHeading, "Publisher" },
	{ 1, kReleaseAll, kCreditHeading, "Verlag" },
	{ kLanguageAny, kReleaseOlder, kCreditText, "The first publisher" },
	{ kLanguageAny, kReleaseNewIntro, kCreditText, "The new publisher" },
	{ 0, kReleaseAll, kCreditText, "Thanks to everyone who played" },
	{ 1, kReleaseAll, kCreditText, "Dank an alle, die gespielt haben" }
};
const IntroCredit kCredits5[] = {
	{ 0, kReleaseAll, kCreditHeading, "And you" },
	{ 1, kReleaseAll, kCreditHeading, "Und Sie" },
	{ kLanguageAny, kReleaseAll, kCreditText, "for finding the Orb" }
};

// The intro's scenes by their description resources.
struct IntroScene {
	uint32 resourceId;
	int transition;
	SceneProc proc;
};

// Transition and procedure belong together: the scenes entered by kSceneFade queue no opening
// dissolve, while from the third on those entered by kSceneCut begin with one.
const IntroScene kIteIntroScenes[] = {
	{ 1538, kSceneCut, &Scene::introAnimProc },
	{ 1542, kSceneFade, &Scene::introNarrationProc1 },
	{ 1545, kSceneCut, &Scene::introNarrationProc2 },
	{ 1548, kSceneCut, &Scene::introNarrationProc3 },
	{ 1551, kSceneCut, &Scene::introNarrationProc4 },
	{ 1556, kSceneFade, &Scene::introCreditsProc1 },
	{ 1560, kSceneCut, &Scene::introCreditsProc2 },
	{ 1564, kSceneCut, &Scene::introCreditsProc3 },
	{ 1567, kSceneCut, &Scene::introEndProc }
};

Event oneShot(int code, int op, int param = 0, int time = 0) {
	Event e(kEventOneShot, code, op, param);
	e.time = time;
	return e;
}

Event transition(int op, int time, int duration) {
	Event e(kEventContinuous, kEventTransition, op);
	e.time = time;
	e.duration = duration;
	return e;
}

// Chains lines of narration after previous: each shown with its voice, for its length.
Event *showIntroLines(SagaEngine *vm, Event *previous, int count, const IntroLine *lines) {
	TextListEntry entry;
	entry.display = false;
	entry.useRect = true;
	entry.rect.left = 0;
	// German text gets a box ten pixels taller, starting at 160 instead of 170.
	entry.rect.top = (int16)(vm->getLanguage() == Common::kLanguageGerman ? 160 : 170);
	entry.rect.right = (int16)vm->getDisplayInfo().logicalWidth;
	entry.rect.bottom = (int16)vm->getDisplayInfo().logicalHeight;
	entry.knownColor = kKnownColorBlack;
	entry.effectKnownColor = kKnownColorTransparent;
	entry.flags = kFontEffectOutline | kFontEffectCentred;
	entry.font = 1;
	EventQueue *events = vm->_events;
	for (int i = 0; i < count; i++) {
		entry.text = lines[i].text;
		TextListEntry *stored = vm->_scene->_textList.addEntry(entry);
		// The first line comes without a wait, each later one 50 after the removal of the line
		// before.
		Event show = oneShot(kEventText, kEventDisplay, 0, i == 0 ? 0 : 50);
		show.data = stored;
		previous = events->chain(previous, show);
		previous = events->chain(previous, oneShot(kEventVoice, kEventPlay, lines[i].voice));
		// When the voice length comes back negative, the text's own length sets the time: 45
		// characters stay for 45 * 90 = 4050.
		int duration = vm->_sndRes->getVoiceLength(lines[i].voice);
		if (duration < 0)
			duration = (int)strlen(lines[i].text) * 90;
		Event remove = oneShot(kEventText, kEventRemove, 0, duration);
		remove.data = stored;
		previous = events->chain(previous, remove);
	}
	return previous;
}

// The order of the tests matters: the new intro wins over the platform, and the Macintosh over the
// game number, so exactly one bit results even when several would apply.
int releaseBit(SagaEngine *vm) {
	if (vm->getFeatures() & kFeatureNewIntro)
		return kReleaseNewIntro;
	if (vm->getPlatform() == Common::kPlatformMacintosh)
		return kReleaseMac;
	if (vm->getGameId() == 2)
		return kReleaseDosCD;
	return kReleaseDisk;
}

// All lines of one call appear together after delay and go after duration, spread down
// the 200-line screen with equal gaps around the paragraphs.
Event *showCreditLines(SagaEngine *vm, int delay, int duration, int count, const IntroCredit *credits) {
	// Works in two passes, one adding up the height of the lines that count and one placing them.
	// Both must use the same filter, font roles and extra 4 or 2 pixels, or the page no longer
	// fits its spacing.
	const int game = releaseBit(vm);
	const int language = vm->getLanguage();
	auto counts = [&](const IntroCredit &c) { return (c.language == language || c.language == kLanguageAny) && (c.game & game); };
	Font *font = vm->_font;
	int lineHeight = 0, paragraphs = 0;
	for (int i = 0; i < count; i++) {
		if (!counts(credits[i]))
			continue;
		if (credits[i].type == kCreditHeading) {
			lineHeight += font->lineHeight(font->fontForRole(0)) + 4;
			paragraphs++;
		} else if (credits[i].type == kCreditText) {
			lineHeight += font->lineHeight(font->fontForRole(1)) + 2;
		} else {
			error("Unknown credit type");
		}
	}
	// The free height gives one gap between paragraphs and two each above and below. With 3
	// paragraphs and 80 of text the gap is (200 - 80) / 6 = 20, the first heading sits at 40 and
	// the text ends at 160. The 3 also keeps the divisor above zero without headings.
	const int paragraphSpacing = (200 - lineHeight) / (paragraphs + 3);
	int y = paragraphSpacing;

	TextListEntry entry;
	entry.point.x = 160;
	entry.knownColor = kKnownColorBlack;
	entry.effectKnownColor = kKnownColorTransparent;
	entry.flags = kFontEffectOutline | kFontEffectCentred;
	entry.display = false;
	entry.useRect = false;
	Event *last = nullptr;
	for (int i = 0; i < count; i++) {
		if (!counts(credits[i]))
			continue;
		const bool heading = credits[i].type == kCreditHeading;
		if (heading)
			y += paragraphSpacing;
		entry.text = credits[i].text;
		entry.font = heading ? 0 : 1;
		entry.point.y = (int16)y;
		TextListEntry *stored = vm->_scene->_textList.addEntry(entry);
		Event show = oneShot(kEventText, kEventDisplay, 0, delay);
		show.data = stored;
		// Each line is queued on its own so that all wait the same delay side by side; chained
		// together they would appear one after another. Only the removal is chained, to its own
		// line.
		Event *head = vm->_events->queue(show);
		Event remove = oneShot(kEventText, kEventRemove, 0, duration);
		remove.data = stored;
		last = vm->_events->chain(head, remove);
		y += font->lineHeight(font->fontForRole(entry.font)) + (heading ? 4 : 2);
	}
	// The last line's removal stands for the whole page, as all lines share the same times. It is
	// null when no line counts.
	return last;
}

bool german(SagaEngine *vm) {
	return vm->getLanguage() == Common::kLanguageGerman;
}

} // End of anonymous namespace

// Hands over the scenes in table order and then the game's start scene, which is queued last
// although its variable is called first.
int Scene::queueIteIntro() {
	for (const IntroScene &s : kIteIntroScenes) {
		LoadSceneParams params;
		params.sceneDescriptor = (int32)_vm->_resource->convertResourceId(s.resourceId);
		params.loadFlag = kLoadFromResource;
		params.sceneProc = s.proc;
		params.transitionType = s.transition;
		queueScene(params);
	}
	LoadSceneParams first;
	first.sceneDescriptor = _vm->getStartSceneNumber();
	first.loadFlag = kLoadFromLUT;
	first.sceneSkipTarget = true;
	first.transitionType = kSceneFade;
	first.chapter = -1;
	queueScene(first);
	return 0;
}

int Scene::introAnimProc(int param) {
	if (param == kSceneProcEnd)
		return 0;
	if (param != kSceneProcBegin) {
		warning("Illegal scene procedure parameter");
		return 0;
	}
	Event *q_event = _vm->_events->queue(oneShot(kEventBackground, kEventDisplay, 1));
	debug(3, "Intro animation procedure started.");
	debug(3, "Linking animation resources...");
	Anim *anim = _vm->_anim;
	anim->setFrameDelay(0, 90);
	const bool mac = _vm->getPlatform() == Common::kPlatformMacintosh;
	// Number of the final animation. With the new intro and no Macintosh it is 2, so 0 leads to 1,
	// 1 leads to 2, and 2 carries the flag that ends the scene.
	const int lastAnim = (_vm->getFeatures() & kFeatureNewIntro) ? (mac ? 3 : 2) : (mac ? 4 : 5);
	for (int i = 0; i < lastAnim; i++)
		anim->setLink((uint16)i, (uint16)(i + 1));
	// No scene event is queued here, so the scene's end depends on this flag sitting on the last
	// link.
	anim->addFlags((uint16)lastAnim, kAnimEndsScene);
	debug(3, "Beginning animation playback.");
	q_event = _vm->_events->chain(q_event, oneShot(kEventAnim, kEventPlay, 0));
	Event music = oneShot(kEventMusic, kEventPlay, 9);
	music.param2 = 1;
	_vm->_events->chain(q_event, music);
	return 0;
}

namespace {

// Builds one single chain: the optional dissolve, palette cycling, the lines, then the scene's end
// 50 after the last text goes. Anything added to the chain delays all that follows it.
int narration(SagaEngine *vm, int param, bool dissolve, int count, const IntroLine *english, const IntroLine *germanLines) {
	if (param == kSceneProcEnd)
		return 0;
	if (param != kSceneProcBegin) {
		warning("Illegal scene procedure paramater");
		return 0;
	}
	EventQueue *events = vm->_events;
	Event *q_event = nullptr;
	if (dissolve)
		q_event = events->queue(transition(kEventDissolve, 0, 3000));
	q_event = events->chain(q_event, oneShot(kEventPalAnim, kEventCycleStart));
	q_event = showIntroLines(vm, q_event, count, german(vm) ? germanLines : english);
	events->chain(q_event, oneShot(kEventScene, kEventEnd, 0, 50));
	return 0;
}

} // End of anonymous namespace

// No dissolve, since the scene table already brings this scene in with a fade.
int Scene::introNarrationProc1(int param) {
	return narration(_vm, param, false, ARRAYSIZE(kNarration1), kNarration1, kNarration1De);
}

int Scene::introNarrationProc2(int param) {
	return narration(_vm, param, true, ARRAYSIZE(kNarration2), kNarration2, kNarration2De);
}

int Scene::introNarrationProc3(int param) {
	return narration(_vm, param, true, ARRAYSIZE(kNarration3), kNarration3, kNarration3De);
}

int Scene::introNarrationProc4(int param) {
	return narration(_vm, param, true, ARRAYSIZE(kNarration4), kNarration4, kNarration4De);
}

namespace {

// True only for the start of a scene. The end passes quietly and other values give a warning;
// either way the callers return without queueing anything.
bool creditsPhase(int param) {
	if (param == kSceneProcBegin)
		return true;
	if (param != kSceneProcEnd)
		warning("Illegal scene procedure parameter");
	return false;
}

} // End of anonymous namespace

// Runs two timelines side by side: a chain for picture and music, and the credits with their own
// delay of 9000. Nothing ties them together, so a change to one timing may need a matching change
// to the other.
int Scene::introCreditsProc1(int param) {
	if (!creditsPhase(param))
		return 0;
	EventQueue *events = _vm->_events;
	_vm->_anim->setRepeatCount(0, -1);
	Event *q_event = events->queue(oneShot(kEventAnim, kEventPlay, 0));
	_vm->_music->stop();
	Event music = oneShot(kEventMusic, kEventPlay, 10);
	music.param2 = 0;
	q_event = events->chain(q_event, music);
	q_event = events->chain(q_event, oneShot(kEventAnim, kEventStop, 0, 3000));
	q_event = events->chain(q_event, transition(kEventDissolveBGMask, 0, 1000));
	q_event = events->chain(q_event, transition(kEventDissolve, 3000, 1000));
	events->chain(q_event, oneShot(kEventAnim, kEventPlay, 0));
	q_event = showCreditLines(_vm, 9000, 4000, ARRAYSIZE(kCredits1), kCredits1);
	// q_event now points to the credits' last removal, so the scene ends at 9000 + 4000 + 1000 =
	// 14000, independent of the picture's chain.
	events->chain(q_event, oneShot(kEventScene, kEventEnd, 0, 1000));
	return 0;
}

int Scene::introCreditsProc2(int param) {
	if (!creditsPhase(param))
		return 0;
	EventQueue *events = _vm->_events;
	Event *q_event = events->queue(transition(kEventDissolve, 0, 3000));
	// Without an animation in this scene, only the dissolve and the text run.
	if (_vm->_anim->hasAnimation(0)) {
		_vm->_anim->setFrameDelay(0, 100);
		events->chain(q_event, oneShot(kEventAnim, kEventPlay, 0));
	}
	// The pages must not overlap: the first is up from 5000 to 9000, the second from 10000 to
	// 14000. Only the second call's event is kept, because the scene's end has to follow the later
	// page.
	showCreditLines(_vm, 5000, 4000, ARRAYSIZE(kCredits2), kCredits2);
	q_event = showCreditLines(_vm, 10000, 4000, ARRAYSIZE(kCredits3), kCredits3);
	events->chain(q_event, oneShot(kEventScene, kEventEnd, 0, 1000));
	return 0;
}

int Scene::introCreditsProc3(int param) {
	if (!creditsPhase(param))
		return 0;
	EventQueue *events = _vm->_events;
	Event *q_event = events->queue(transition(kEventDissolve, 0, 3000));
	_vm->_anim->setRepeatCount(0, -1);
	events->chain(q_event, oneShot(kEventAnim, kEventPlay, 0));
	showCreditLines(_vm, 5000, 4000, ARRAYSIZE(kCredits4), kCredits4);
	// This short page follows the first after a pause of 1000, and the scene's end hangs on its
	// removal, at 15000.
	q_event = showCreditLines(_vm, 10000, 4000, ARRAYSIZE(kCredits5), kCredits5);
	events->chain(q_event, oneShot(kEventScene, kEventEnd, 0, 1000));
	return 0;
}

// Shows no text: the picture dissolves in, and the scene's end waits a further 5000 in the same
// chain.
int Scene::introEndProc(int param) {
	if (!creditsPhase(param))
		return 0;
	Event *q_event = _vm->_events->queue(transition(kEventDissolve, 0, 3000));
	_vm->_events->chain(q_event, oneShot(kEventScene, kEventEnd, 0, 5000));
	return 0;
}

} // End of namespace Saga
