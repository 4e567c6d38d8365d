// Loaded into the real program by the start-up benchmark (LD_PRELOAD): stands in front of
// SDL's SDL_UpdateRects and writes to the descriptor in PELLMAR_PROBE_FD, for the first
// display update and for the first one that shows more than black, a line "<kind>
// <monotonic ms> <CPU ms of the process>". After the first picture the program ends.
#include <SDL.h>

#include "probe_picture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double monotonicMs() {
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double cpuMs() {
	rusage u;
	getrusage(RUSAGE_SELF, &u);
	return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void report(const char *kind) {
	const char *fd = getenv("PELLMAR_PROBE_FD");
	if (!fd)
		return;
	char line[96];
	const int n = snprintf(line, sizeof(line), "%s %.3f %.3f\n", kind, monotonicMs(), cpuMs());
	if (write(atoi(fd), line, (size_t)n) != n)
		_exit(3);
}

bool s_updated = false;

} // End of anonymous namespace

extern "C" void SDL_UpdateRects(SDL_Surface *screen, int numrects, SDL_Rect *rects) {
	typedef void (*Real)(SDL_Surface *, int, SDL_Rect *);
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_UpdateRects");
	if (!s_updated) {
		s_updated = true;
		report("update");
	}
	if (screen && screen->pixels && Probe::showsPicture(screen)) {
		report("picture");
		_exit(0);
	}
	real(screen, numrects, rects);
}
