// The program's entry: the SDL back end, then start-up and the main loop.
#include "backends/gp2x/sdl-create.h"
#include "base/startup.h"
#include "common/system.h"
#include "gui/launcher.h"
#ifdef PELLMAR_OLDER_BUILD
#include "older-build/backend.h"
#endif

int main(int argc, char **argv) {
#ifdef PELLMAR_OLDER_BUILD
	OlderBuild::install();
#else
	OSystem::setCreateFunc(OSystem_SDL_create);
#endif
	GUI::installLauncher();
	pellmarMain(argc, argv);
}
