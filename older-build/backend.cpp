// The older build's SDL back end: the main one with its own input mapping.
#include "older-build/backend.h"

#include "backends/gp2x/sdl-system.h"
#include "base/startup.h"
#include "older-build/command-line.h"
#include "older-build/input-map.h"

namespace OlderBuild {

namespace {

class OlderBackend : public OSystem_SDL {
protected:
	Gp2x::InputMapper::Result translateInput(const SDL_Event &sdlEvent, Event &event) override {
		return InputMapper(_input).translate(sdlEvent, inputGeometry(), event);
	}
};

} // End of anonymous namespace

OSystem *createBackend() {
	return new OlderBackend();
}

const StartupVariant kStartupVariant = {kConfigFileName, registerDefaults, parseCommandLine};

} // End of namespace OlderBuild
