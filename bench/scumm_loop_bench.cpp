// The SCUMM main loop on built games of versions 6 and 7 for a fixed stretch of game time in
// the busy room, on the handheld's SDL back end (its 320x240 16-bit display, dummy drivers)
// with the music mixed on SDL's audio thread: the main thread's CPU per game second, here and
// times 50, beside its wakes and the frames shown, so that sleeping and working can be told apart.
#include "backends/gp2x/sdl-system.h"
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/timer.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "scumm/detection.h"
#include "scumm/scumm.h"
#include "support/scumm/busy_room.h"

#include "bench_checks.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ScummTestData;

// Game seconds measured, from the busy room's first frame on; the boot and the room's load
// come before and are not counted.
const int kGameSeconds = 20;

double threadCpuSeconds() {
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return t.tv_sec + t.tv_nsec / 1e9;
}

// What the main thread has used and done up to some moment; taken on the main thread.
struct Tally {
	uint32 millis = 0;
	double cpu = 0;
	long wakes = 0, preempted = 0, frames = 0, loud = 0;
};

// The handheld's back end, which counts the frames shown and the audio the music put in the
// mixer's output; from the first frame shown in the room it measures for kGameSeconds of
// game time, then asks the game to quit.
class LoopSystem : public OSystem_SDL {
public:
	int room = 0;
	const Scumm::ScummEngine *engine = nullptr;
	bool started = false, measuring = false;
	uint32 runStart = 0;
	Tally first, last;
	long frames = 0;
	std::atomic<long> loudSamples{0};

	void startRun(const Scumm::ScummEngine *e, int inRoom) {
		engine = e;
		room = inRoom;
		started = measuring = false;
		runStart = getMillis();
		first = last = Tally();
		frames = 0;
		loudSamples = 0;
	}
	bool pollEvent(Event &event) override {
		const uint32 now = getMillis();
		// A game that never shows its room is stopped too, unmeasured.
		if ((measuring && now - first.millis >= (uint32)kGameSeconds * 1000) ||
		    (!started && now - runStart >= (uint32)kGameSeconds * 1000)) {
			if (measuring)
				last = tally();
			started = true;
			measuring = false;
			event = Event();
			event.type = kEventQuit;
			return true;
		}
		return OSystem_SDL::pollEvent(event);
	}
	void updateScreen() override {
		++frames;
		OSystem_SDL::updateScreen();
		if (!started && engine && engine->_currentRoom == room) {
			started = measuring = true;
			first = tally();
		}
	}
	bool setSoundCallback(SoundProc proc, void *param) override {
		_proc = proc;
		_param = param;
		return OSystem_SDL::setSoundCallback(listen, this);
	}
	void clearSoundCallback() override {
		OSystem_SDL::clearSoundCallback();
		_proc = nullptr;
	}

private:
	static void listen(void *self, byte *buf, int len) {
		LoopSystem *s = (LoopSystem *)self;
		if (s->_proc)
			s->_proc(s->_param, buf, len);
		long loud = 0;
		const int16 *samples = (const int16 *)buf;
		for (int i = 0; i < len / 2; i++)
			loud += samples[i] > 256 || samples[i] < -256;
		s->loudSamples += loud;
	}
	Tally tally() {
		Tally t;
		t.millis = getMillis();
		t.cpu = threadCpuSeconds();
		rusage usage;
		getrusage(RUSAGE_THREAD, &usage);
		t.wakes = usage.ru_nvcsw;
		t.preempted = usage.ru_nivcsw;
		t.frames = frames;
		t.loud = loudSamples;
		return t;
	}
	SoundProc _proc = nullptr;
	void *_param = nullptr;
};

LoopSystem *g_loopSystem = nullptr;
OSystem *createLoopSystem() {
	return g_loopSystem;
}

// One back end for the process, with the timer manager the program starts on it (iMUSE
// Digital's steps run from it): the platform object, once made, stays the process's.
LoopSystem &loopSystem() {
	if (!g_loopSystem) {
		g_loopSystem = new LoopSystem();
		OSystem::setCreateFunc(createLoopSystem);
		OSystem::instance();
		g_loopSystem->initBackend();
		new Common::Timer(g_loopSystem);
	}
	return *g_loopSystem;
}

// The built game in a scratch folder (also HOME), played for kGameSeconds of game time in its
// room.
// Second argument 0: actors of a colour changing at every pixel; 1: figures as costumes are.
void BM_ScummMainLoop(benchmark::State &state) {
	const BusyRoom::Flavour &f = BusyRoom::kFlavours[state.range(0)];
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	char pattern[] = "/tmp/pellmar-bench-XXXXXX";
	const std::string dir = mkdtemp(pattern);
	setenv("HOME", dir.c_str(), 1);
	std::vector<std::string> names;
	for (const auto &file : BusyRoom::files(f, state.range(1) == 1, kGameSeconds + 10)) {
		names.push_back(dir + "/" + file.first);
		FILE *out = fopen(names.back().c_str(), "wb");
		fwrite(file.second.data(), 1, file.second.size(), out);
		fclose(out);
	}

	double cpu = 0, gameSeconds = 0;
	long frames = 0, loud = 0, wakes = 0, preempted = 0;
	int movedActors = 0;
	bool measured = true;
	for (auto _ : state) {
		LoopSystem &system = loopSystem();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		GameDetector detector;
		cm.set("path", (dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "adlib", Common::ConfigManager::kTransientDomain);
		cm.set("subtitles", "true", Common::ConfigManager::kTransientDomain);
		detector._targetName = f.gameid;
		detector._game.gameid = f.gameid;
		Scumm::ScummEngine *e =
		    static_cast<Scumm::ScummEngine *>(Scumm::Engine_SCUMM_create(&detector, &system));
		e->init(detector);
		// A fatal error ends the run: the console would wait for keys nobody presses.
		delete e->_debugConsole;
		e->_debugConsole = nullptr;

		system.startRun(e, 1);
		e->run();
		const Tally &a = system.first, &b = system.last;
		measured = measured && b.frames;
		cpu += b.cpu - a.cpu;
		gameSeconds += (b.millis - a.millis) / 1000.0;
		frames += b.frames - a.frames;
		loud += b.loud - a.loud;
		wakes += b.wakes - a.wakes;
		preempted += b.preempted - a.preempted;
		system.startRun(nullptr, 0);
		for (int a = 1; a <= f.actors; a++)
			movedActors += e->_actors[a]._pos != Common::Point(BusyRoom::startX(a), BusyRoom::startY(a));
		delete e;
	}
	for (const std::string &n : names)
		unlink(n.c_str());
	rmdir((dir + "/.pellmar").c_str());
	rmdir(dir.c_str());

	const double runs = (double)state.iterations();
	if (!Bench::check(state, measured, "the game quit before its room was shown"))
		return;
	Bench::check(state, frames > runs * kGameSeconds * 30, "too few frames were shown");
	Bench::check(state, movedActors >= runs * (f.actors - 1), "the actors did not walk");
	Bench::check(state, loud > runs * kGameSeconds * 11025, "the music was not heard");
	state.counters["loud_per_s"] = gameSeconds > 0 ? loud / gameSeconds : 0;
	const double pct = gameSeconds > 0 ? 100.0 * cpu / gameSeconds : 0;
	state.counters["cpu_pct"] = pct;
	state.counters["handheld_pct"] = 50 * pct;
	state.counters["frames_per_s"] = gameSeconds > 0 ? frames / gameSeconds : 0;
	// Waits the thread slept in; and times it was made to give way while working.
	state.counters["wakes_per_s"] = gameSeconds > 0 ? wakes / gameSeconds : 0;
	state.counters["preempted_per_s"] = gameSeconds > 0 ? preempted / gameSeconds : 0;
	// The main thread's CPU per frame over SDL's own blit of a 320x200 frame.
	const double sdl = Yardstick::sdlBlitNanos();
	state.counters["sdl_ns"] = sdl;
	state.counters["x_sdl"] = frames ? cpu * 1e9 / frames / sdl : 0;
}
BENCHMARK(BM_ScummMainLoop)
	->ArgNames({"version7", "figures"})
	->ArgsProduct({{0, 1}, {0, 1}})
	->Iterations(1)
	->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
