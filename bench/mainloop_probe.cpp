// Loaded into the real program by the main-loop benchmark (LD_PRELOAD): stands in front of
// SDL's event poll, display update and audio opening, and about five times a second, from
// the event poll on the main thread, writes to the descriptor in PELLMAR_PROBE_FD a line
// "tick <monotonic ms> <main thread CPU ms> <display updates> <whether the last one showed
// more than black> <audio bytes made> <audio bytes not silent>". With PELLMAR_PROBE_CLICKS
// ("x,y x,y ..." in window pixels) it also clicks those points in turn, one every
// PELLMAR_PROBE_CLICK_MS (3000) ms, so that the game's people walk as a player makes them.
#include <SDL.h>

#include "probe_picture.h"

#include <atomic>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

namespace {

double clockMs(clockid_t id) {
	timespec t;
	clock_gettime(id, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long s_updates = 0;
SDL_Surface *s_screen = nullptr;
double s_lastReport = 0;
std::atomic<long> s_audioBytes(0), s_loudBytes(0);
void (*s_callback)(void *, Uint8 *, int) = nullptr;
void *s_userdata = nullptr;
int s_silence = 0;

void countingCallback(void *, Uint8 *stream, int len) {
	s_callback(s_userdata, stream, len);
	long loud = 0;
	for (int i = 0; i < len; ++i)
		loud += stream[i] != s_silence;
	s_audioBytes += len;
	s_loudBytes += loud;
}

void report() {
	const char *fd = getenv("PELLMAR_PROBE_FD");
	if (!fd)
		return;
	// The picture is looked at once a report, not at every update: the scan is main-thread
	// work the benchmark would count.
	const int shown = s_screen && s_screen->pixels && Probe::showsPicture(s_screen);
	char line[160];
	const int n = snprintf(line, sizeof(line), "tick %.3f %.4f %ld %d %ld %ld\n", clockMs(CLOCK_MONOTONIC),
	                       clockMs(CLOCK_THREAD_CPUTIME_ID), s_updates, shown, s_audioBytes.load(), s_loudBytes.load());
	if (write(atoi(fd), line, (size_t)n) != n)
		_exit(3);
}

struct Clicks {
	int x[16], y[16];
	int count = 0, next = 0;
	double period = 3000, due = 0;
	Clicks() {
		const char *points = getenv("PELLMAR_PROBE_CLICKS");
		for (int used = 0; points && count < 16 && sscanf(points, "%d,%d%n", &x[count], &y[count], &used) == 2;
		     points += used)
			count++;
		if (const char *ms = getenv("PELLMAR_PROBE_CLICK_MS"))
			period = atof(ms);
	}
	// Queues the next click when it is due: the pointer moves there, then presses and lets go.
	void poll(double now) {
		if (!count || now < due)
			return;
		if (due > 0) {
			SDL_Event e;
			memset(&e, 0, sizeof(e));
			e.type = SDL_MOUSEMOTION;
			e.motion.x = (Uint16)x[next];
			e.motion.y = (Uint16)y[next];
			SDL_PushEvent(&e);
			for (const int type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
				memset(&e, 0, sizeof(e));
				e.type = (Uint8)type;
				e.button.button = SDL_BUTTON_LEFT;
				e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
				e.button.x = (Uint16)x[next];
				e.button.y = (Uint16)y[next];
				SDL_PushEvent(&e);
			}
			next = (next + 1) % count;
		}
		due = now + period;
	}
};

} // End of anonymous namespace

extern "C" void SDL_UpdateRects(SDL_Surface *screen, int numrects, SDL_Rect *rects) {
	typedef void (*Real)(SDL_Surface *, int, SDL_Rect *);
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_UpdateRects");
	++s_updates;
	s_screen = screen;
	real(screen, numrects, rects);
}

extern "C" int SDL_PollEvent(SDL_Event *event) {
	typedef int (*Real)(SDL_Event *);
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_PollEvent");
	const double now = clockMs(CLOCK_MONOTONIC);
	if (now - s_lastReport >= 200) {
		s_lastReport = now;
		report();
	}
	static Clicks clicks;
	clicks.poll(now);
	return real(event);
}

extern "C" int SDL_OpenAudio(SDL_AudioSpec *desired, SDL_AudioSpec *obtained) {
	typedef int (*Real)(SDL_AudioSpec *, SDL_AudioSpec *);
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_OpenAudio");
	s_callback = desired->callback;
	s_userdata = desired->userdata;
	// Unsigned 8-bit audio is silent at 128, the signed formats at 0.
	s_silence = desired->format == AUDIO_U8 ? 128 : 0;
	desired->callback = countingCallback;
	desired->userdata = nullptr;
	const int result = real(desired, obtained);
	desired->callback = s_callback;
	desired->userdata = s_userdata;
	return result;
}
