// Composing one frame of a Saga game in its fixed order.
#include "saga/render.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/timer.h"
#include "saga/actor.h"
#include "saga/displayinfo.h"
#include "saga/font.h"
#include "saga/interface.h"
#include "saga/puzzle.h"
#include "saga/saga.h"
#include "saga/scene.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace Saga {

namespace {

// Draws a frame while restoring and copying as little as it can. drawScene() asks plainFrame()
// whether partial updates will do and sameAsLastFrame() whether the scene can be skipped;
// otherwise composeBackground() puts back what was drawn over and the layers go on top. The back
// buffer's change list ties the steps together: it moves to _composition once the scene is
// complete, so that later marks count as late drawing, and present() uses and empties it. Frames
// that are not plain are copied whole.
const char kTestString[] =
    "The quick brown fox jumped over the lazy dog. She sells sea shells down by the sea shore.";
const char kPauseString[] = "PAWS GAME";

bool sameRect(const Common::Rect &a, const Common::Rect &b) {
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // End of anonymous namespace

// With checking on, partial restores are compared with the background and skipped frames with a
// full redraw; s_restoreMismatches counts the differences.
bool Render::s_checkRestores = false;
int Render::s_restoreMismatches = 0;
int Render::s_skippedFrames = 0;

Render::Render(SagaEngine *vm, OSystem *system)
    : _vm(vm), _system(system), _initialized(false), _fps(0), _frameCount(0), _flags(0), _totalFrames(0) {
	// The callback runs once a second. Without a timer _fps stays 0.
	if (g_timer)
		g_timer->installTimerProc(&fpsTimerCallback, 1000000, this);
	_backGroundSurface.create((uint16)vm->getDisplayInfo().logicalWidth, (uint16)vm->getDisplayInfo().logicalHeight, 1);
	_initialized = true;
}

Render::~Render() {
	// The callback works on this object, so it is removed before anything is torn down.
	if (g_timer)
		g_timer->removeTimerProc(&fpsTimerCallback);
	_backGroundSurface.free();
	_initialized = false;
}

void Render::fpsTimerCallback(void *refCon) {
	Render *render = (Render *)refCon;
	// Reads and clears the count in one step, so a frame counted at the same moment is not lost.
	render->_fps = render->_frameCount.exchange(0);
}

// Tells whether the frame can be updated in parts. Panels, fades, the puzzle and isometric scenes
// rule it out.
bool Render::plainFrame() const {
	if (_flags & (kRenderPlacard | kRenderMapPanel | kRenderNoScene))
		return false;
	if (_vm->_scene->isIsometric() || _vm->_interface->getFadeMode() != kNoFade || _vm->_puzzle->isActive())
		return false;
	const int mode = _vm->_interface->getMode();
	return !(mode == kModeOptions || mode == kModeSave || mode == kModeQuit || mode == kModeLoad);
}

// Puts the background back, in parts where possible. If an actor covered blocks A in the last
// frame and covers B in this one, A is restored here and present() copies both A and B.
void Render::composeBackground(bool plain) {
	Scene *scene = _vm->_scene;
	Surface &backBuffer = _vm->_screen->backBuffer();
	// Block lists of another size say nothing about this buffer, so clearing _composed forces a
	// full restore.
	if (!_restored.sized(backBuffer.w, backBuffer.h)) {
		_restored.resize(backBuffer.w, backBuffer.h);
		_drawnOver.resize(backBuffer.w, backBuffer.h);
		_composed = false;
	}
	const Common::Rect area = scene->isIsometric() ? Common::Rect() : scene->backgroundArea();
	if (plain && _composed && sameRect(area, _composedArea)) {
		// The back buffer shows the background but where something was drawn over it since
		// the last frame, or the background itself changed.
		_restored.add(_drawnOver);
		_restored.add(backBuffer.changes());
		_restored.add(_backGroundSurface.changes());
		scene->restoreBackground(&_restored);
		if (s_checkRestores && !backgroundShown(area)) {
			s_restoreMismatches++;
			scene->restoreBackground(nullptr);
			_restored.markAll();
		}
	} else {
		scene->restoreBackground(nullptr);
		_restored.markAll();
	}
	// These changes are in the back buffer now; only later ones count for the next frame.
	_backGroundSurface.changes().clear();
	_composed = plain;
	_composedArea = area;
}

// Compares row by row, one byte a pixel, because the area can be narrower than the buffers. An
// empty area counts as shown.
bool Render::backgroundShown(const Common::Rect &area) {
	Surface &backBuffer = _vm->_screen->backBuffer();
	for (int y = area.top; y < area.bottom; y++)
		if (memcmp(backBuffer.getBasePtr(area.left, y), _backGroundSurface.getBasePtr(area.left, y), area.width()))
			return false;
	return true;
}

void Render::present(bool plain) {
	Surface &backBuffer = _vm->_screen->backBuffer();
	ChangedBlocks &changes = backBuffer.changes();
	// Fetched before the branch, so the change is taken even when the frame is copied whole for
	// another reason.
	const bool paletteChanged = _vm->_screen->takePaletteChange();
	// Saved before the composition joins the list: in a drawn frame it holds just what came after
	// the scene, which sameAsLastFrame() tests next time.
	_late = changes;
	if (!_skipped)
		changes.add(_composition);
	if (!plain || paletteChanged || !_restored.sized(backBuffer.w, backBuffer.h)) {
		_system->copyRectToScreen((const byte *)backBuffer.pixels, backBuffer.w, 0, 0, backBuffer.w, backBuffer.h);
		_composed = _composed && plain;
	} else {
		// What was drawn since the last frame and where the background was put back.
		_restored.add(changes);
		_restored.forEachRect([&](const Common::Rect &r) {
			_system->copyRectToScreen(backBuffer.getBasePtr(r.left, r.top), backBuffer.pitch, r.left, r.top, r.width(),
			                          r.height());
		});
	}
	// A frame that drew nothing of the scene left the last one's drawing there.
	if (_skipped)
		_drawnOver.add(changes);
	else
		_drawnOver = changes;
	// Marks made from here on belong to the next frame.
	changes.clear();
	_restored.clear();
}

void Render::drawSceneLayers(const Common::Point &mousePoint) {
	if (_vm->_interface->getFadeMode() == kFadeOut)
		return;
	Surface &backBuffer = _vm->_screen->backBuffer();
	if (_vm->_puzzle->isActive()) {
		_vm->_puzzle->followPointer(mousePoint);
		_vm->_actor->drawSpeechText();
	} else if (!(_flags & kRenderNoActors)) {
		_vm->_actor->drawSceneActors();
	}
	if (_flags & kRenderMapTest)
		_vm->_scene->drawObjectMaps(&backBuffer, mousePoint);
	if (_flags & kRenderPathTest)
		_vm->_actor->drawPathOverlay();
}

// Compares a key of what the scene is drawn from with the last frame's. Equal keys are not enough:
// neither late drawing nor anything since may have touched the background area or the composition,
// or the old pixels could not stay.
bool Render::sameAsLastFrame(bool plain) {
	const uint32 overScene = kRenderShowFps | kRenderPaused | kRenderTextTest | kRenderPaletteTest | kRenderMapTest |
	                         kRenderPathTest;
	if (!plain || (_flags & overScene)) {
		_lastKeyValid = false;
		return false;
	}
	Scene *scene = _vm->_scene;
	_key.clear();
	_key.add(scene->currentSceneNumber());
	_key.add(scene->currentSceneResourceId());
	_key.add(scene->getSceneClip());
	int maskWidth = 0, maskHeight = 0;
	byte *mask = nullptr;
	size_t maskLength = 0;
	_key.add(scene->getBGMaskInfoIfLoaded(maskWidth, maskHeight, mask, maskLength));
	_key.add(mask);
	_key.add(maskWidth);
	_key.add(maskHeight);
	if (!(_flags & kRenderNoActors))
		_vm->_actor->addFrameKey(_key);
	scene->addTextsKey(_key);
	Surface &backBuffer = _vm->_screen->backBuffer();
	const ChangedBlocks &since = backBuffer.changes();
	const Common::Rect area = scene->backgroundArea();
	const bool same = _lastKeyValid && _key == _lastKey && _composed && sameRect(area, _composedArea) &&
	                  _restored.sized(backBuffer.w, backBuffer.h) && _backGroundSurface.changes().empty() &&
	                  !since.meets(area) && !since.meets(_composition) && !_late.meets(area) &&
	                  !_late.meets(_composition);
	// This frame's key is kept whatever the result, as the next frame is compared with it.
	_key.swap(_lastKey);
	_lastKeyValid = true;
	return same;
}

bool Render::drewLateOverScene() const {
	return _late.meets(_vm->_scene->backgroundArea()) || _late.meets(_composition);
}

// Redraws the scene in full and compares it with the pixels kept. Pixels and change list are put
// back afterwards, so the check does not alter what present() copies.
void Render::checkSkipped(const Common::Point &mousePoint) {
	Surface &backBuffer = _vm->_screen->backBuffer();
	const size_t size = (size_t)backBuffer.pitch * backBuffer.h;
	_checkPixels.assign((const byte *)backBuffer.pixels, (const byte *)backBuffer.pixels + size);
	// A copy rather than a reference, since the redraw adds marks of its own.
	const ChangedBlocks changes = backBuffer.changes();
	_vm->_scene->restoreBackground(nullptr);
	drawSceneLayers(mousePoint);
	_vm->_scene->drawTexts(&backBuffer);
	if (memcmp(_checkPixels.data(), backBuffer.pixels, size))
		s_restoreMismatches++;
	memcpy(backBuffer.pixels, _checkPixels.data(), size);
	backBuffer.changes() = changes;
}

void Render::drawScene() {
	assert(_initialized);
	_frameCount++;
	_totalFrames++;
	Surface &backBuffer = _vm->_screen->backBuffer();
	const Common::Point mousePoint = _vm->mousePos();
	_vm->_actor->frameDrawListDone();
	const bool plain = plainFrame();

	_skipped = false;
	if (!(_flags & (kRenderPlacard | kRenderMapPanel | kRenderNoScene))) {
		_skipped = sameAsLastFrame(plain);
		if (!_skipped) {
			composeBackground(plain);
			drawSceneLayers(mousePoint);
		} else {
			s_skippedFrames++;
			if (s_checkRestores)
				checkSkipped(mousePoint);
		}
	} else {
		// The scene was not drawn, so the next frame has nothing to be compared with.
		_lastKeyValid = false;
	}

	if (_flags & kRenderMapPanel)
		_vm->_interface->drawMapCrosshair();

	const int mode = _vm->_interface->getMode();
	if (mode == kModeOptions || mode == kModeSave || mode == kModeQuit || mode == kModeLoad)
		_vm->_interface->drawOptionPanels();

	if (!_skipped) {
		_vm->_scene->drawTexts(&backBuffer);
		// Separates the scene from what follows: marks made after this line are late drawing.
		_composition = backBuffer.changes();
		backBuffer.changes().clear();
	}

	// Input can change the mode, and a click that drops a puzzle piece off the board runs
	// drawScene() again from inside this call.
	_vm->handleInput();

	if (_flags & kRenderShowFps) {
		char text[20];
		snprintf(text, sizeof(text), "%d", (int)_fps);
		Font *font = _vm->_font;
		const FontId fontId = font->fontForRole(0);
		// Aligns the number to the right: in a buffer 320 wide, a text of 24 starts at 296.
		const int width = font->getStringWidth(fontId, text, 0, kFontNormal);
		font->drawText(fontId, &backBuffer, text, Common::Point((int16)(backBuffer.w - width), 2),
		               kDebugTextColor, kDebugTextEffectColor, kFontEffectOutline);
	}
	if (_flags & kRenderPaused) {
		Font *font = _vm->_font;
		const FontId fontId = font->fontForRole(3);
		const int width = font->getStringWidth(fontId, kPauseString, 0, kFontNormal);
		font->drawText(fontId, &backBuffer, kPauseString, Common::Point((int16)((backBuffer.w - width) / 2), 90),
		               kDebugTextColor, kDebugTextEffectColor, kFontEffectOutline);
	}

	_vm->_interface->pointerEvent(mousePoint, kUpdatePointerMoved);
	_vm->_actor->frameDrawListDone();

	if (_flags & kRenderTextTest) {
		const Common::Rect rect(mousePoint.x, mousePoint.y, mousePoint.x + 100, mousePoint.y + 50);
		_vm->_font->drawTextInRect(_vm->_font->fontForRole(1), &backBuffer, kTestString, rect,
		                           kDebugTextColor, kDebugTextEffectColor, kFontEffectOutline | kFontEffectCentred);
	}
	if (_flags & kRenderPaletteTest)
		backBuffer.drawPaletteGrid();

	// Asked again because the input may have opened a panel or started a fade. Such a frame is
	// copied whole, and the next one restores its background in full.
	present(plain && plainFrame());
	_system->updateScreen();
}

} // End of namespace Saga
