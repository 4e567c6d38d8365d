// The factory of the SDL back end, for start-up to register (no SDL headers needed).
#ifndef BACKENDS_GP2X_SDL_CREATE_H
#define BACKENDS_GP2X_SDL_CREATE_H

class OSystem;

// A new back end; start-up passes it to OSystem::setCreateFunc before anything else.
OSystem *OSystem_SDL_create();

#endif
