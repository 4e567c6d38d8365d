// The older build's input translation over the main back end's controls.
#include "older-build/input-map.h"

namespace OlderBuild {

InputMapper::Result InputMapper::translate(const SDL_Event &sdl, const Gp2x::InputGeometry &geo,
                                           OSystem::Event &event) {
	Gp2x::VirtualPointer &p = _base.pointer();
	switch (sdl.type) {
	case SDL_KEYDOWN: {
		const Result result = _base.translate(sdl, geo, event);
		if (result != Gp2x::InputMapper::kEvent || event.type != OSystem::kEventKeyDown)
			return result;
		switch (sdl.key.keysym.sym) {
		case SDLK_UP:
			p.ySpeed = -1;
			p.yHeld = 1;
			break;
		case SDLK_DOWN:
			p.ySpeed = 1;
			p.yHeld = 1;
			break;
		case SDLK_RIGHT:
			p.xSpeed = 1;
			p.xHeld = 1;
			break;
		case SDLK_LEFT:
			p.xSpeed = -1;
			p.xHeld = 1;
			break;
		default:
			break;
		}
		return result;
	}
	case SDL_KEYUP: {
		// Every release is passed on, Ctrl+Alt ones too: a game that saw the press must
		// see the key go up.
		const int key = sdl.key.keysym.sym;
		event.type = OSystem::kEventKeyUp;
		event.kbd.keycode = key;
		event.kbd.ascii = Gp2x::mapKey(key, sdl.key.keysym.mod, sdl.key.keysym.unicode);
		event.kbd.flags = Gp2x::modifierFlags(sdl.key.keysym.mod);
		// A released direction stops its axis only while the pointer moves its way, so
		// that the other direction pressed meanwhile keeps going.
		if ((key == SDLK_UP && p.ySpeed < 0) || (key == SDLK_DOWN && p.ySpeed > 0)) {
			p.ySpeed = 0;
			p.yHeld = 0;
		} else if ((key == SDLK_RIGHT && p.xSpeed > 0) || (key == SDLK_LEFT && p.xSpeed < 0)) {
			p.xSpeed = 0;
			p.xHeld = 0;
		}
		return Gp2x::InputMapper::kEvent;
	}
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		if (sdl.jbutton.button > kLastButton)
			return Gp2x::InputMapper::kDropped;
		return _base.translate(sdl, geo, event);
	default:
		return _base.translate(sdl, geo, event);
	}
}

} // End of namespace OlderBuild
