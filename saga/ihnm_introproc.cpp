// The intro of I Have No Mouth and I Must Scream: three compiled-in scenes with their
// fades, music and animations.
#include "saga/scene.h"

#include "saga/animation.h"
#include "saga/events.h"
#include "saga/gfx.h"
#include "saga/interface.h"

namespace Saga {

namespace {

// The pictures and animations of the three intro scenes.
SceneResource g_ihnmIntroList1[] = { { 30, 2, nullptr, 0, false }, { 31, 14, nullptr, 0, false } };
SceneResource g_ihnmIntroList2[] = { { 32, 2, nullptr, 0, false }, { 33, 14, nullptr, 0, false } };
SceneResource g_ihnmIntroList3[] = { { 34, 2, nullptr, 0, false }, { 35, 14, nullptr, 0, false } };

// The order matters: queueIhnmIntro() pairs entry i with procs[i].
SceneDescription g_ihnmIntroDescriptions[3] = {
	{ 0, 0, 0, 0, 0, 0, 0, 0, g_ihnmIntroList1, ARRAYSIZE(g_ihnmIntroList1) },
	{ 0, 0, 0, 0, 0, 0, 0, 0, g_ihnmIntroList2, ARRAYSIZE(g_ihnmIntroList2) },
	{ 0, 0, 0, 0, 0, 0, 0, 0, g_ihnmIntroList3, ARRAYSIZE(g_ihnmIntroList3) }
};

// The palettes faded from; they must outlive their events.
byte g_ihnmIntroPalette2[256 * 3];
// A buffer of its own, so that filling it for the third scene cannot disturb a fade still reading
// the second scene's.
byte g_ihnmIntroPalette3[256 * 3];

// data is stored as a bare pointer, so what it points to has to stay valid until the event is
// done.
Event ihnmEvent(int type, int code, int op, int param = 0, int time = 0, int duration = 0, void *data = nullptr) {
	Event e(type, code, op, param);
	e.time = time;
	e.duration = duration;
	e.data = data;
	return e;
}

} // End of anonymous namespace

// Queues the three intro scenes in order and then the scene that follows them. That last entry is
// the skip target, so it has to come after the intro's own.
int Scene::queueIhnmIntro() {
	_vm->_interface->setMode(kModeVideo);
	static const SceneProc procs[3] = { &Scene::ihnmIntroProc1, &Scene::ihnmIntroProc2, &Scene::ihnmIntroProc3 };
	for (int i = 0; i < 3; i++) {
		// A fresh list each time: the loader fills in and frees the resources' data.
		for (size_t j = 0; j < g_ihnmIntroDescriptions[i].resourceListCount; j++) {
			g_ihnmIntroDescriptions[i].resourceList[j].data = nullptr;
			g_ihnmIntroDescriptions[i].resourceList[j].size = 0;
			g_ihnmIntroDescriptions[i].resourceList[j].invalid = false;
		}
		LoadSceneParams params;
		params.sceneDescriptor = 0;
		params.loadFlag = kLoadFromMemory;
		params.sceneDescription = &g_ihnmIntroDescriptions[i];
		params.sceneProc = procs[i];
		params.transitionType = kSceneCut;
		queueScene(params);
	}
	LoadSceneParams first;
	first.sceneDescriptor = -1;
	first.loadFlag = kLoadFromLUT;
	first.sceneSkipTarget = true;
	first.transitionType = kSceneFade;
	first.chapter = -1;
	queueScene(first);
	return 0;
}

// Acts on kSceneProcBegin alone. No scene end event is queued here: the kAnimEndsScene flag leaves
// that to animation 0, which is set up before its play event is queued.
int Scene::ihnmIntroProc1(int param) {
	if (param != kSceneProcBegin)
		return 0;
	Event *q_event = _vm->_events->queue(ihnmEvent(kEventOneShot, kEventBackground, kEventDisplay, 1));
	_vm->_anim->setFrameDelay(0, 80);
	_vm->_anim->addFlags(0, kAnimEndsScene);
	_vm->_events->chain(q_event, ihnmEvent(kEventOneShot, kEventAnim, kEventPlay, 0));
	return 0;
}

// Chains fade out, new background, animation, fade in, a wait of 8000, fade out and scene end. The
// background changes between the fades, while the screen is dark.
int Scene::ihnmIntroProc2(int param) {
	if (param != kSceneProcBegin)
		return 0;
	EventQueue *events = _vm->_events;
	// The fade needs a copy: each of its steps rewrites the screen's current palette, so fading
	// from that directly would darken already darkened colours.
	_vm->_screen->currentPalette(g_ihnmIntroPalette2);
	Event *q_event = events->queue(ihnmEvent(kEventContinuous, kEventPalette, kEventPalToBlack, 0, 0, 1000, g_ihnmIntroPalette2));
	q_event = events->chain(q_event, ihnmEvent(kEventOneShot, kEventBackground, kEventDisplay, 0));
	_vm->_anim->setRepeatCount(0, -1);
	q_event = events->chain(q_event, ihnmEvent(kEventOneShot, kEventAnim, kEventPlay, 0));
	q_event = events->chain(q_event, ihnmEvent(kEventContinuous, kEventPalette, kEventBlackToPal, 0, 0, 1000, _bg.palette));
	q_event = events->chain(q_event, ihnmEvent(kEventContinuous, kEventPalette, kEventPalToBlack, 0, 8000, 1000, _bg.palette));
	// The chain ends the scene here, whereas in ihnmIntroProc1() the animation does.
	events->chain(q_event, ihnmEvent(kEventOneShot, kEventScene, kEventEnd));
	return 0;
}

// Fades out the second scene's colours, then starts the music before the new picture fades in. It
// queues no closing fade; the scene queued next has kSceneFade as its transition.
int Scene::ihnmIntroProc3(int param) {
	if (param != kSceneProcBegin)
		return 0;
	EventQueue *events = _vm->_events;
	_vm->_screen->currentPalette(g_ihnmIntroPalette3);
	Event *q_event = events->queue(ihnmEvent(kEventContinuous, kEventPalette, kEventPalToBlack, 0, 0, 1000, g_ihnmIntroPalette3));
	Event music = ihnmEvent(kEventOneShot, kEventMusic, kEventPlay, 1);
	// Set by hand because ihnmEvent() takes just the first parameter.
	music.param2 = 0;
	q_event = events->chain(q_event, music);
	q_event = events->chain(q_event, ihnmEvent(kEventOneShot, kEventBackground, kEventDisplay, 0));
	q_event = events->chain(q_event, ihnmEvent(kEventContinuous, kEventPalette, kEventBlackToPal, 0, 0, 1000, _bg.palette));
	q_event = events->chain(q_event, ihnmEvent(kEventOneShot, kEventAnim, kEventPlay, 0));
	// The scene is held for 19500 with _adlib set and 28750 otherwise, counted on the last event
	// of the chain.
	events->chain(q_event, ihnmEvent(kEventOneShot, kEventScene, kEventEnd, 0, _vm->_adlib ? 19500 : 28750));
	return 0;
}

} // End of namespace Saga
