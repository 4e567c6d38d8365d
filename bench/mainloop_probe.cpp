// Loaded into the real program by the main-loop benchmark (LD_PRELOAD): stands in front of
// SDL's event poll, display update, audio opening and the calls that may free the display,
// and about five times a second, from a thread of its own, writes to the descriptor in
// PELLMAR_PROBE_FD a line
// "tick <monotonic ms> <main thread CPU ms> <display updates> <whether the display showed
// more than black> <audio bytes made> <audio bytes not silent> <reports whose picture differed
// from the one before> <main thread's voluntary context switches> <its involuntary ones>"
// (the voluntary ones are its wakes from sleep or a wait; the others its losses of the CPU to
// other programs). The main thread is the one that polls events; a line is written only when
// it polled since the one before, so a program that stopped polling stops reporting. All the
// probe's looks, clocks and writes are the thread's: the main thread only counts its polls and
// updates, so its CPU and instructions are the program's own.
// With PELLMAR_PROBE_CLICKS ("x,y x,y ..." in display pixels) it also plays a player: every
// PELLMAR_PROBE_CLICK_MS it moves the pointer to the next place and clicks there, in turn, one
// event a poll.
#include <SDL.h>

#include "probe_picture.h"
#include "probe_sound.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

double clockMs(clockid_t id) {
	timespec t;
	clock_gettime(id, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Counts the main thread alone writes: a plain add, read whole by the reporting thread.
void bump(std::atomic<long> &count) {
	count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

std::atomic<long> s_polls(0), s_updates(0);
std::atomic<long> s_audioBytes(0), s_loudBytes(0);
void (*s_callback)(void *, Uint8 *, int) = nullptr;
void *s_userdata = nullptr;
int s_silence = 0;

// The surface the last update showed; looked at by the reporting thread with the lock held,
// which SDL's calls that may free it take too (recursive: SDL_Quit calls SDL_QuitSubSystem).
std::atomic<SDL_Surface *> s_screen(nullptr);
pthread_mutex_t s_screenLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

struct ScreenGone {
	ScreenGone() {
		pthread_mutex_lock(&s_screenLock);
		s_screen.store(nullptr, std::memory_order_relaxed);
	}
	~ScreenGone() { pthread_mutex_unlock(&s_screenLock); }
};

struct Click {
	int x, y;
};
Click s_clicks[16];
int s_clickCount = 0, s_nextClick = 0, s_clickStep = 0;
double s_clickMs = 0;
// Set by the reporting thread when a click's time has come; the main thread sends its three
// events and clears it.
std::atomic<bool> s_clickDue(false);

void readClicks() {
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

// The next event of the click that is due (move, press, release). Out of line, as the first
// poll's start is: the poll itself then saves no registers.
__attribute__((noinline)) void clickEvent(SDL_Event *event) {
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
		s_clickDue.store(false, std::memory_order_release);
	}
}

void countingCallback(void *, Uint8 *stream, int len) {
	s_callback(s_userdata, stream, len);
	s_loudBytes += Probe::loudBytes(stream, len, (Uint8)s_silence);
	s_audioBytes += len;
}

// The main thread, as the reporting thread sees it.
struct Watched {
	int fd = -1;
	pid_t tid = 0;
	clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID;
};
Watched s_watched;

// The main thread's voluntary and involuntary context switches, from its status file.
void contextSwitches(long &voluntary, long &involuntary) {
	voluntary = involuntary = -1;
	char name[64], text[4096];
	snprintf(name, sizeof(name), "/proc/self/task/%d/status", (int)s_watched.tid);
	const int fd = open(name, O_RDONLY);
	if (fd < 0)
		return;
	const ssize_t n = read(fd, text, sizeof(text) - 1);
	close(fd);
	if (n <= 0)
		return;
	text[n] = 0;
	if (const char *v = strstr(text, "\nvoluntary_ctxt_switches:"))
		voluntary = atol(v + strlen("\nvoluntary_ctxt_switches:"));
	if (const char *v = strstr(text, "\nnonvoluntary_ctxt_switches:"))
		involuntary = atol(v + strlen("\nnonvoluntary_ctxt_switches:"));
}

long s_changes = 0;
uint64_t s_lastPicture = 0;

void report() {
	const double cpu = clockMs(s_watched.cpuClock);
	int shown = 0;
	pthread_mutex_lock(&s_screenLock);
	const SDL_Surface *screen = s_screen.load(std::memory_order_acquire);
	if (screen && screen->pixels && Probe::showsPicture(screen)) {
		shown = 1;
		const uint64_t digest = Probe::pictureDigest(screen);
		s_changes += digest != s_lastPicture;
		s_lastPicture = digest;
	}
	pthread_mutex_unlock(&s_screenLock);
	long voluntary, involuntary;
	contextSwitches(voluntary, involuntary);
	char line[256];
	const int n = snprintf(line, sizeof(line), "tick %.3f %.4f %ld %d %ld %ld %ld %ld %ld\n", clockMs(CLOCK_MONOTONIC),
	                       cpu, s_updates.load(std::memory_order_relaxed), shown, s_audioBytes.load(),
	                       s_loudBytes.load(), s_changes, voluntary, involuntary);
	if (write(s_watched.fd, line, (size_t)n) != n)
		_exit(3);
}

timespec timespecAt(double ms) {
	timespec t;
	t.tv_sec = (time_t)(ms / 1e3);
	t.tv_nsec = (long)((ms - t.tv_sec * 1e3) * 1e6);
	return t;
}

const double kReportMs = 200;

void *reporter(void *) {
	const double start = clockMs(CLOCK_MONOTONIC);
	double reportAt = start;
	double clickAt = s_clickCount > 0 && s_clickMs > 0 ? start + s_clickMs : -1;
	long reportedPolls = 0;
	for (;;) {
		const double now = clockMs(CLOCK_MONOTONIC);
		if (now >= reportAt) {
			// A main thread that stopped polling gets no line: the benchmark sees it hang.
			const long polls = s_polls.load(std::memory_order_relaxed);
			if (polls != reportedPolls) {
				reportedPolls = polls;
				report();
			}
			while (reportAt <= now)
				reportAt += kReportMs;
		}
		if (clickAt >= 0 && now >= clickAt && !s_clickDue.load(std::memory_order_acquire)) {
			s_clickDue.store(true, std::memory_order_release);
			clickAt += s_clickMs;
		}
		// A click not yet taken is looked at again at the next report, not in a spin.
		const bool clickWaits = clickAt >= 0 && !s_clickDue.load(std::memory_order_acquire);
		const double wakeAt = clickWaits && clickAt < reportAt ? clickAt : reportAt;
		const timespec at = timespecAt(wakeAt > now ? wakeAt : now + 1);
		clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
	}
	return nullptr;
}

// On the first poll, from the main thread: what the reports watch, and their thread.
__attribute__((noinline)) bool startReporting() {
	const char *fd = getenv("PELLMAR_PROBE_FD");
	if (!fd)
		return false;
	s_watched.fd = atoi(fd);
	s_watched.tid = (pid_t)syscall(SYS_gettid);
	if (pthread_getcpuclockid(pthread_self(), &s_watched.cpuClock) != 0)
		_exit(3);
	readClicks();
	pthread_t thread;
	if (pthread_create(&thread, nullptr, reporter, nullptr) != 0)
		_exit(3);
	pthread_detach(thread);
	return true;
}

} // End of anonymous namespace

extern "C" void SDL_UpdateRects(SDL_Surface *screen, int numrects, SDL_Rect *rects) {
	typedef void (*Real)(SDL_Surface *, int, SDL_Rect *);
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_UpdateRects");
	bump(s_updates);
	s_screen.store(screen, std::memory_order_release);
	real(screen, numrects, rects);
}

extern "C" int SDL_PollEvent(SDL_Event *event) {
	typedef int (*Real)(SDL_Event *);
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_PollEvent");
	static const bool reporting = startReporting();
	(void)reporting;
	bump(s_polls);
	if (event && s_clickDue.load(std::memory_order_acquire)) {
		clickEvent(event);
		return 1;
	}
	return real(event);
}

extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
	typedef SDL_Surface *(*Real)(int, int, int, Uint32);
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_SetVideoMode");
	ScreenGone gone;
	return real(width, height, bpp, flags);
}

extern "C" void SDL_QuitSubSystem(Uint32 flags) {
	typedef void (*Real)(Uint32);
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_QuitSubSystem");
	ScreenGone gone;
	real(flags);
}

extern "C" void SDL_Quit() {
	typedef void (*Real)();
	static Real real = (Real)dlsym(RTLD_NEXT, "SDL_Quit");
	ScreenGone gone;
	real();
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
