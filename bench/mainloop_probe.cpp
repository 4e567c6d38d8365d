// Loaded into the real program by the main-loop benchmark (LD_PRELOAD): stands in front of
// SDL's event poll, display update and audio opening, and about five times a second, from
// the event poll on the main thread, writes to the descriptor in PELLMAR_PROBE_FD a line
// "tick <monotonic ms> <main thread CPU ms, the probe's own reports left out> <display updates> <whether the last one showed
// more than black> <audio bytes made> <audio bytes not silent> <reports whose picture differed
// from the one before> <main thread's voluntary context switches> <its involuntary ones>"
// (the voluntary ones are its wakes from sleep or a wait; the others its losses of the CPU to
// other programs). With PELLMAR_PROBE_CLICKS ("x,y x,y ..." in display pixels) it also
// plays a player: every PELLMAR_PROBE_CLICK_MS it moves the pointer to the next place and
// clicks there, in turn.
#include <SDL.h>

#include "probe_picture.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sys/resource.h>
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
long s_changes = 0;
uint64_t s_lastPicture = 0;
double s_reportCpu = 0; // the main thread's CPU spent in the reports themselves

// A digest of every fourth row of the surface (a moving sprite meets one): the report counts
// the pictures that differ from the one before.
uint64_t pictureDigest(const SDL_Surface *s) {
	uint64_t h = 0;
	const int words = s->w * s->format->BytesPerPixel / 8;
	for (int y = 0; y < s->h; y += 4) {
		const uint64_t *row = (const uint64_t *)((const unsigned char *)s->pixels + y * s->pitch);
		for (int x = 0; x < words; ++x)
			h += row[x] * (uint64_t)(2 * (y * words + x) + 1);
	}
	return h;
}

struct Click {
	int x, y;
};
Click s_clicks[16];
int s_clickCount = -1, s_nextClick = 0, s_clickStep = 0;
double s_clickAt = 0, s_clickMs = 0;

void readClicks() {
	s_clickCount = 0;
	const char *list = getenv("PELLMAR_PROBE_CLICKS");
	const char *ms = getenv("PELLMAR_PROBE_CLICK_MS");
	if (!list || !ms)
		return;
	s_clickMs = atof(ms);
	int used = 0;
	while (s_clickCount < 16 && sscanf(list, " %d,%d%n", &s_clicks[s_clickCount].x, &s_clicks[s_clickCount].y, &used) == 2) {
		s_clickCount++;
		list += used;
	}
}

// The next event of the click in hand (move, press, release), once its time has come.
bool clickEvent(double now, SDL_Event *event) {
	if (s_clickCount < 0)
		readClicks();
	if (s_clickCount == 0 || s_clickMs <= 0)
		return false;
	if (!s_clickAt)
		s_clickAt = now + s_clickMs;
	if (now < s_clickAt)
		return false;
	const Click &c = s_clicks[s_nextClick];
	memset(event, 0, sizeof(*event));
	if (s_clickStep == 0) {
		event->type = SDL_MOUSEMOTION;
		event->motion.x = (Uint16)c.x;
		event->motion.y = (Uint16)c.y;
	} else {
		event->type = s_clickStep == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
		event->button.button = SDL_BUTTON_LEFT;
		event->button.state = s_clickStep == 1 ? SDL_PRESSED : SDL_RELEASED;
		event->button.x = (Uint16)c.x;
		event->button.y = (Uint16)c.y;
	}
	if (++s_clickStep == 3) {
		s_clickStep = 0;
		s_nextClick = (s_nextClick + 1) % s_clickCount;
		s_clickAt += s_clickMs;
	}
	return true;
}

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
	// The looks at the picture below are the probe's work, not the program's: a black
	// screen is scanned whole.
	const double cpu = clockMs(CLOCK_THREAD_CPUTIME_ID);
	// The picture is looked at once a report, not at every update.
	const int shown = s_screen && s_screen->pixels && Probe::showsPicture(s_screen);
	if (shown) {
		const uint64_t digest = pictureDigest(s_screen);
		s_changes += digest != s_lastPicture;
		s_lastPicture = digest;
	}
	rusage usage;
	if (getrusage(RUSAGE_THREAD, &usage) != 0)
		usage.ru_nvcsw = usage.ru_nivcsw = -1;
	char line[256];
	const int n = snprintf(line, sizeof(line), "tick %.3f %.4f %ld %d %ld %ld %ld %ld %ld\n", clockMs(CLOCK_MONOTONIC),
	                       cpu - s_reportCpu, s_updates, shown, s_audioBytes.load(), s_loudBytes.load(),
	                       s_changes, (long)usage.ru_nvcsw, (long)usage.ru_nivcsw);
	if (write(atoi(fd), line, (size_t)n) != n)
		_exit(3);
	s_reportCpu += clockMs(CLOCK_THREAD_CPUTIME_ID) - cpu;
}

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
	if (event && clickEvent(now, event))
		return 1;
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
