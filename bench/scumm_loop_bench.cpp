// The SCUMM main loop on built games of versions 6 and 7 for a fixed stretch of game time, on
// the handheld's SDL back end (its 320x240 16-bit display, dummy drivers) with the music
// mixed on SDL's audio thread: the main thread's CPU per game second, here and times 50.
#include "backends/gp2x/sdl-system.h"
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/timer.h"
#include "scumm/actor.h"
#include "scumm/debugger.h"
#include "scumm/detection.h"
#include "scumm/scumm.h"
#include "support/scumm/akos.h"
#include "support/scumm/blocks.h"
#include "support/scumm/boxes.h"
#include "support/scumm/charset.h"
#include "support/scumm/costume.h"
#include "support/scumm/digital.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/script_v6.h"
#include "support/scumm/sounds.h"

#include "bench_checks.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ScummTestData;

const int kGameSeconds = 8;

// Each game's numbers: the ego's and the talk's variables, the room's height, the verbs' row,
// the actors that walk (all a version 6 game has, and thirteen).
struct Flavour {
	int version;
	const char *gameid;
	unsigned egoVar, haveMsgVar;
	int roomHeight, verbY;
	int actors;
};
const Flavour kFlavours[] = {{6, "tentacle", 1, 3, 144, 150, 12}, {7, "dig", 111, 13, 200, 180, 13}};

// The actors' figure: 24 x 48 of 15 colours with holes at its sides and across it.
std::vector<uint8_t> figurePixels() {
	std::vector<uint8_t> pixels(24 * 48);
	for (int y = 0; y < 48; y++)
		for (int x = 0; x < 24; x++)
			pixels[(size_t)y * 24 + x] = (uint8_t)((x < 4 || x > 19 || (y / 6) % 4 == 3) ? 0 : 1 + (x + y) % 15);
	return pixels;
}

// The figure in a classic costume, in every direction and frame.
std::string classicFigure() {
	CostumePicture p;
	p.width = 24;
	p.height = 48;
	p.relX = -12;
	p.relY = -48;
	p.pixels = figurePixels();
	CostumeSpec spec;
	spec.version = 6;
	for (int i = 0; i < 16; i++)
		spec.palette.push_back((uint8_t)(32 + i));
	spec.commands = {0};
	spec.limbs = {{p}};
	for (int frame = 1; frame <= 6; frame++)
		for (int dir = 0; dir < 4; dir++)
			spec.anims[frame * 4 + dir] = {{0, 0, 0, false}};
	return costumeBlock(kCostumeBigV6, spec);
}

// The figure in an AKOS costume, one looping limb for every animation.
std::string akosFigure() {
	AkosCostume c;
	c.codec = 1;
	for (int i = 0; i < 16; i++)
		c.palette.push_back((uint8_t)(32 + i));
	c.pictures.push_back({24, 48, -12, -48, 0, 0, encodeAkosCodec1(figurePixels(), 24, 48, 4)});
	c.aksq = akosPictureCode(0);
	for (int anim = 0; anim < 28; anim++)
		c.animations.push_back(akosAnimation({{0, 2, 0, 0}}));
	return c.build();
}

// Eighth notes on four AdLib channels for far longer than the run.
std::string adlibSong() {
	std::string instrument(30, '\0');
	const unsigned char regs[11] = {0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x00};
	for (int k = 0; k < 11; k++)
		instrument[k] = (char)regs[k];
	std::string ev;
	for (int c = 0; c < 4; c++)
		ev += imuseSysex(0, 16, adlibPartPayload(c, instrument)) + control(0, c, 7, 127);
	for (int step = 0; step < 512; step++) {
		for (int c = 0; c < 4; c++)
			ev += noteOn(0, c, 48 + 5 * c + step % 7, 100);
		for (int c = 0; c < 4; c++)
			ev += noteOff(c ? 0 : 240, c, 48 + 5 * c + step % 7);
	}
	return bigSound("SOU ", souPart("ROL ", smf(endOfTrack())) + souPart("ADL ", smf(ev + endOfTrack(0))));
}

// The Dig's music of its first state: a square wave of 16-bit mono for longer than the run.
std::string digMusicBundle() {
	DigiSound s;
	const uint32_t bytes = 2 * 22050 * (kGameSeconds + 4);
	s.regions.push_back({0, bytes});
	s.samples = be16Samples(squareWaveSamples(bytes / 2, 100, 6000));
	return plainBundle({{"ASTERO~4.IMU", imusSound(s), {1}}});
}

std::string bootScript(const Flavour &f) {
	V6Script s;
	s.ins("o6_cursorCommand", 144).ins("o6_cursorCommand", 146).push(1).ins("o6_cursorCommand", 156);
	const char *names[] = {"Walk to", "Look at", "Pick up", "Open", "Close", "Talk to"};
	for (int v = 0; v < 6; v++)
		s.push(20 + v).ins("o6_verbOps", 196).ins("o6_verbOps", 132).push(5 + v).ins("o6_verbOps", 126)
		    .push(10 + 52 * v).push(f.verbY).ins("o6_verbOps", 128).ins("o6_verbOps", 125).text(names[v])
		    .ins("o6_verbOps", 129).ins("o6_verbOps", 255);
	s.push(1).setVar(f.egoVar);
	for (int a = 1; a <= f.actors; a++)
		s.push(a).ins("o6_actorOps", 197).push(1).ins("o6_actorOps", 76);
	s.push(1).ins("o6_loadRoom");
	for (int a = 1; a <= f.actors; a++)
		s.push(a).push(20 + 22 * a).push(70 + (a % 4) * 20).push(1).ins("o6_putActorAtXY");
	s.ins("o6_createBoxMatrix");
	if (f.version == 6)
		s.push(1).ins("o6_startMusic");
	else
		s.pushList({0x1000, 1150}).ins("o6_soundKludge");
	s.push(0).push(2).pushList({}).ins("o6_startScript");
	s.ins("o6_stopObjectCode");
	return s.code();
}

// Every frame: each actor that stands walks somewhere else in the room, and actor 2 talks
// again when its line has ended.
std::string tickerScript(const Flavour &f) {
	V6Script s;
	s.label("frame").push(1).setVar(v6Local(0))
	    .label("actor")
	    .pushVar(v6Local(0)).ins("o6_getActorMoving").jump("o6_if", "next")
	    .pushVar(v6Local(0)).push(20).push(300).ins("o6_getRandomNumberRange")
	    .push(60).push(f.roomHeight - 30).ins("o6_getRandomNumberRange").ins("o6_walkActorTo")
	    .label("next")
	    .pushVar(v6Local(0)).push(1).ins("o6_add").setVar(v6Local(0))
	    .pushVar(v6Local(0)).push(f.actors + 1).ins("o6_lt").jump("o6_if", "actor")
	    .pushVar(f.haveMsgVar).jump("o6_if", "talking")
	    .push(2).ins("o6_talkActor").text("Over here, all of you")
	    .label("talking")
	    .ins("o6_breakHere").jump("o6_jump", "frame");
	return s.code();
}

// A room of boxes in a 4 x 2 grid over the floor, three objects, the actors' costume, a
// charset, the music.
Files busyGame(const Flavour &f) {
	Game game(f.version);
	const int h = f.roomHeight;
	std::vector<BoxSpec> boxes = {rectBox(0, 0, 0, 0)};
	for (int i = 0; i < 8; i++)
		boxes.push_back(rectBox(80 * (i % 4), 50 + (h - 54) / 2 * (i / 4), 80 * (i % 4) + 80, 50 + (h - 54) / 2 * (i / 4 + 1)));
	for (BoxSpec &b : boxes)
		b.scale = 255;
	std::string objects, code;
	for (int i = 0; i < 3; i++) {
		ObjectSpec o;
		o.number = 40 + i;
		o.x = 40 + 96 * i;
		o.y = 16;
		o.width = 32;
		o.height = 24;
		o.name = "thing";
		o.images = {imageBlock(kBigImage, encodePicture(testPicture(32, 24, 8, (uint32_t)i), 28))};
		objects += objectImage(f.version, o);
		code += objectCode(f.version, o);
		game.objects[o.number] = GlobalObject{15, 1, 1, 0, ""};
	}
	const std::string room = roomHeader(f.version, 320, h, 3) +
	                         roomImageV5(imageBlock(kBigImage, encodePicture(testPicture(320, h, 8, 5), 28)), 1) +
	                         block("BOXD", boxData(kBoxesV5, boxes)) + objects + code;
	game.addRoom(1, 1, room);
	if (f.version == 7)
		game.addResource(kRoomScriptResource, 1, 1, block("RMSC", ""));
	game.addResource(kScriptResource, 1, 1, scriptBlock(bootScript(f)));
	game.addResource(kScriptResource, 2, 1, scriptBlock(tickerScript(f)));
	game.addResource(kCostumeResource, 1, 1, f.version == 6 ? classicFigure() : akosFigure());
	std::map<int, CharGlyph> glyphs;
	for (int c = 32; c < 128; c++)
		glyphs[c] = solidGlyph(6, 8, c == ' ' ? 0 : 1);
	game.addResource(kCharsetResource, 1, 1, charBlock(1, 9, 128, glyphs));
	if (f.version == 6)
		game.addResource(kSoundResource, 1, 1, adlibSong());
	game.sizes.globalObjects = 100;
	game.count[kCostumeResource] = 10;
	Files files = game.files(f.gameid);
	if (f.version == 7)
		files.push_back({"digmusic.bun", digMusicBundle()});
	return files;
}

// The handheld's back end, which asks the game to quit once the game time has passed and
// counts the frames shown and the audio the music put in the mixer's output.
class LoopSystem : public OSystem_SDL {
public:
	uint32 quitAt = 0;
	long frames = 0;
	std::atomic<long> loudSamples{0};

	bool pollEvent(Event &event) override {
		if (quitAt && getMillis() >= quitAt) {
			quitAt = 0;
			event = Event();
			event.type = kEventQuit;
			return true;
		}
		return OSystem_SDL::pollEvent(event);
	}
	void updateScreen() override {
		++frames;
		OSystem_SDL::updateScreen();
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

double threadCpuSeconds() {
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return t.tv_sec + t.tv_nsec / 1e9;
}

// The built game in a scratch folder (also HOME), played for kGameSeconds of game time.
void BM_ScummMainLoop(benchmark::State &state) {
	const Flavour &f = kFlavours[state.range(0)];
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	char pattern[] = "/tmp/pellmar-bench-XXXXXX";
	const std::string dir = mkdtemp(pattern);
	setenv("HOME", dir.c_str(), 1);
	std::vector<std::string> names;
	for (const auto &file : busyGame(f)) {
		names.push_back(dir + "/" + file.first);
		FILE *out = fopen(names.back().c_str(), "wb");
		fwrite(file.second.data(), 1, file.second.size(), out);
		fclose(out);
	}

	double cpu = 0, gameSeconds = 0;
	long frames = 0, loud = 0;
	int movedActors = 0;
	for (auto _ : state) {
		LoopSystem &system = loopSystem();
		system.frames = 0;
		system.loudSamples = 0;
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

		const uint32 start = system.getMillis();
		system.quitAt = start + kGameSeconds * 1000;
		const double cpuStart = threadCpuSeconds();
		e->run();
		cpu += threadCpuSeconds() - cpuStart;
		gameSeconds += (system.getMillis() - start) / 1000.0;
		frames += system.frames;
		loud += system.loudSamples;
		for (int a = 1; a <= f.actors; a++)
			movedActors += e->_actors[a]._pos != Common::Point(20 + 22 * a, 70 + (a % 4) * 20);
		delete e;
	}
	for (const std::string &n : names)
		unlink(n.c_str());
	rmdir((dir + "/.pellmar").c_str());
	rmdir(dir.c_str());

	const double runs = (double)state.iterations();
	Bench::check(state, frames > runs * kGameSeconds * 30, "too few frames were shown");
	Bench::check(state, movedActors >= runs * (f.actors - 1), "the actors did not walk");
	Bench::check(state, loud > runs * kGameSeconds * 11025, "the music was not heard");
	state.counters["loud_per_s"] = gameSeconds > 0 ? loud / gameSeconds : 0;
	const double pct = gameSeconds > 0 ? 100.0 * cpu / gameSeconds : 0;
	state.counters["cpu_pct"] = pct;
	state.counters["handheld_pct"] = 50 * pct;
	state.counters["frames_per_s"] = gameSeconds > 0 ? frames / gameSeconds : 0;
	// The main thread's CPU per frame over SDL's own blit of a 320x200 frame.
	const double sdl = Yardstick::sdlBlitNanos();
	state.counters["sdl_ns"] = sdl;
	state.counters["x_sdl"] = frames ? cpu * 1e9 / frames / sdl : 0;
}
BENCHMARK(BM_ScummMainLoop)->ArgName("version7")->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
