// The program's entry: the SDL back end, then start-up and the main loop.
#include "backends/gp2x/sdl-create.h"
#include "base/startup.h"
#include "common/system.h"
#include "gui/launcher.h"

int main(int argc, char **argv) {
	OSystem::setCreateFunc(OSystem_SDL_create);
	GUI::installLauncher();
	pellmarMain(argc, argv);
}
