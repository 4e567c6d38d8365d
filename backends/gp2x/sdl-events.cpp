// The back end's input: SDL events to platform events, the virtual pointer and the
// hot keys the back end handles itself.
#include "backends/gp2x/sdl-system.h"

#include <cstdio>

// Turns SDL input into platform events, one per pollEvent call. Each poll first steps the virtual
// pointer, then reports a pending screen change, and only then drains the SDL queue through the
// input mapper. Results meant for the back end, such as hot keys, are acted on here and the loop
// goes on. inputGeometry gives the mapper the current scale, reduction and offsets, so it is taken
// afresh for each use.
Gp2x::InputGeometry OSystem_SDL::inputGeometry() const {
	Gp2x::InputGeometry geo;
	geo.scaleFactor = _scaleFactor;
	geo.overlayScale = _overlayScale;
	geo.overlayVisible = _overlayVisible;
	geo.aspectCorrection = _aspectCorrection;
	geo.reduction = _reduction;
	geo.offsetX = _offsetX;
	geo.offsetY = _offsetY;
	return geo;
}

void OSystem_SDL::fillMouseEvent(Event &event, int x, int y) {
	Gp2x::fillMouseEvent(event, x, y, _input.pointer(), inputGeometry());
}

bool OSystem_SDL::remapKey(const SDL_Event &sdlEvent, Event &event) {
	(void)sdlEvent;
	(void)event;
	return false;
}

// The mapper takes a plain function, so pollEvent passes its own object as context, which is cast
// back here.
bool OSystem_SDL::remapKeyHook(void *context, const SDL_Event &sdlEvent, Event &event) {
	return ((OSystem_SDL *)context)->remapKey(sdlEvent, event);
}

void OSystem_SDL::toggleInputGrab() {
	if (SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_OFF)
		SDL_WM_GrabInput(SDL_GRAB_ON);
	else
		SDL_WM_GrabInput(SDL_GRAB_OFF);
}

void OSystem_SDL::handleScalerHotkeys(int key) {
	if (key == 'a') {
		setFeatureState(kFeatureAspectRatioCorrection, !_aspectCorrection);
		return;
	}
	// A negative result means the key selects no mode.
	const int mode = Gp2x::scalerHotkeyMode(key, _scaleFactor, _scalerFamily);
	if (mode >= 0)
		setGraphicsMode(mode);
}

bool OSystem_SDL::pollEvent(Event &event) {
	Gp2x::VirtualPointer &pointer = _input.pointer();
	if (Gp2x::moveVirtualPointer(pointer, getMillis())) {
		int x, y;
		Gp2x::pointerToDisplay(pointer, inputGeometry(), x, y);
		SDL_WarpMouse((Uint16)x, (Uint16)y);
	}

	if (_screenChangePending) {
		// Cleared before returning, so several changes between two polls give one event.
		_screenChangePending = false;
		event.type = kEventScreenChanged;
		return true;
	}

	SDL_Event sdl;
	while (SDL_PollEvent(&sdl)) {
		const Gp2x::InputMapper::Result result =
		    _input.translate(sdl, inputGeometry(), event, remapKeyHook, this);
		switch (result) {
		case Gp2x::InputMapper::kEvent:
			return true;
		case Gp2x::InputMapper::kPointerMoved:
			// Redraws the cursor if the position changed, before the caller sees the event.
			setPointerPosition(event.mouse.x, event.mouse.y);
			return true;
		case Gp2x::InputMapper::kToggleFullscreen:
			// A screen change this raises is reported by the next pollEvent call, as the flag is
			// tested before the loop.
			setFullscreenMode(!_fullscreen);
			break;
		case Gp2x::InputMapper::kScreenshot: {
			// Names take 17 bytes with the terminator: 7 letters, 5 digits, 4 for the extension.
			char name[32];
			if (takeScreenshot(name, sizeof(name)))
				printf("Saved '%s'\n", name);
			else
				printf("Could not save screenshot!\n");
			break;
		}
		case Gp2x::InputMapper::kToggleGrab:
			toggleInputGrab();
			break;
		case Gp2x::InputMapper::kScalerHotkey:
			handleScalerHotkeys(event.kbd.keycode);
			break;
		case Gp2x::InputMapper::kRedraw:
			// Draws nothing yet; the next screen update repaints everything.
			_forceFullRedraw = true;
			break;
		case Gp2x::InputMapper::kDropped:
			break;
		}
	}
	return false;
}
