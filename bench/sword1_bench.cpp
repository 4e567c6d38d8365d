// Broken Sword 1 hot paths: script dispatch, one whole frame of a large room, the decoders, routes,
// music and speech; the memory the large room holds.
#include "bench_system.h"

#include "common/file.h"
#include "sound/mixer.h"
#include "support/sword1/sword1_data.h"
#include "sword1/logic.h"
#include "sword1/menu.h"
#include "sword1/message.h"
#include "sword1/mouse.h"
#include "sword1/music.h"
#include "sword1/objectman.h"
#include "sword1/resman.h"
#include "sword1/router.h"
#include "sword1/screen.h"
#include "sword1/sound.h"
#include "sword1/sword1.h"
#include "sword1/text.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Sword1Data;

// The script pushes this limit itself, so the check on variable 600 and the item count both follow
// it when it changes.
const int kLoopCount = 1000;
const int kOpsPerLoop = 12; // operators in one pass of the counting loop
const int kObjects = 60;
const int kSprites = 20;
const uint32_t kBenchGrid = 0x05010000;
const uint32_t kBenchMega = 0x04040000;

// Room 63 (2160 x 400, two layers) with 60 scripted objects, 20 of them sorted sprites, and a
// parallax image; section 63's script 1 counts to 1000.
struct BenchGame {
	// Order matters here: the resources are gathered in game.res, written to a scratch folder, and
	// only then does ResMan open swordres.rif from it. The managers follow in the order in which
	// they need each other's pointers.
	BenchGame() {
		char pattern[] = "/tmp/pellmar-bench-XXXXXX";
		// mkdtemp() overwrites the XXXXXX in place, so pattern has to be a writable array and not
		// a string literal.
		dir = mkdtemp(pattern);
		ResourceSet &res = game.res;
		res.add(0x0D010001, background(2160, 400, 5));
		res.add(0x0D010002, layer({Bytes(128, 60), Bytes(128, 61)}));
		// Every third of the 135 columns (2160 / 16) gets a cell in row 40, with values
		// alternating between 1 and 2: column 0 holds 1, column 3 holds 2, column 6 holds 1.
		std::map<std::pair<int, int>, uint16_t> cells;
		for (int c = 0; c < 135; c += 3)
			cells[{c, 40}] = 1 + c % 2;
		res.add(0x0D010003, maskGrid(2160, 400, cells));
		res.add(0x0D010004, palette(184, 30, 30, 30));
		res.add(0x0D010000, palette(72, 40, 40, 40));
		// Each row has one pixel of 150 in nine and zeros between them. The start shifts with l %
		// 7, so row 0 has them at 0, 9, 18 and row 1 at 1, 10, 19.
		std::vector<Bytes> rows(400, Bytes(1000, 0));
		for (int l = 0; l < 400; l++)
			for (int x = l % 7; x < 1000; x += 9)
				rows[l][x] = 150;
		res.add(0x0D010020, parallax(1000, 400, rows));
		// The left 8 of the 40 columns are zero and the rest cycle through 130 to 134. As 40 is a
		// multiple of 5, every row is alike: column 8 is 133 all the way down.
		Bytes sprite(40 * 80);
		for (size_t i = 0; i < sprite.size(); i++)
			sprite[i] = (uint8_t)(i % 40 < 8 ? 0 : 130 + i % 5);
		res.add(0x0D010010, frameResource({runs7Frame(40, 80, sprite)}));

		ScriptModule m;
		// All the scripted objects share this script, which quits and then jumps back to do the
		// same on the next cycle.
		m.script(0).label("idle").call("fnQuit").skip("idle");
		// Variable 600 starts from zero on each run, and the script adds before it compares. At
		// 999 it loops once more, at 1000 it falls through to the end, so a full run leaves
		// exactly kLoopCount behind.
		m.script(1).push(0).popVar(600).label("loop")
		    .pushVar(600).push(1).op("IT_PLUS").popVar(600)
		    .pushVar(600).push(kLoopCount).op("IT_LESSTHAN").skipOnTrue("loop").end();
		std::vector<ObjectRecord> objects;
		// All objects draw the same frame resource. They stand 100 pixels apart and 4 lower each
		// time: object 0 is at 128, 328 and object 19, the last sorted sprite, at 2028, 404.
		for (int i = 0; i < kObjects; i++) {
			ObjectRecord o = scriptedObject(0x3F0000, i < kSprites ? 2 | 32 : 2);
			o.w[kScreen] = 63;
			o.w[kResource] = 0x0D010010;
			o.w[kAnimX] = 128 + 100 * i;
			o.w[kAnimY] = 128 + 200 + 4 * i;
			objects.push_back(o);
		}
		// A floor of 49 boxes (196 bars and 3 more) with a node off each corner and two more,
		// and a walker on it.
		std::vector<GridBar> bars;
		std::vector<std::pair<int16_t, int16_t>> nodes;
		for (int i = 0; i < 7; i++)
			for (int j = 0; j < 7; j++) {
				// Boxes are 50 x 20 with gaps of 60 across and 25 down, the last one starting at
				// 910, 450. In the node loop bit 0 of c picks left or right and bit 1 top or
				// bottom, each node lying 6 pixels outside its corner.
				const int16_t x = (int16_t)(250 + 110 * i), y = (int16_t)(180 + 45 * j);
				bars.push_back({x, y, (int16_t)(x + 50), y});
				bars.push_back({(int16_t)(x + 50), y, (int16_t)(x + 50), (int16_t)(y + 20)});
				bars.push_back({(int16_t)(x + 50), (int16_t)(y + 20), x, (int16_t)(y + 20)});
				bars.push_back({x, (int16_t)(y + 20), x, y});
				for (int c = 0; c < 4; c++)
					nodes.push_back({(int16_t)(c % 2 ? x + 56 : x - 6), (int16_t)(c / 2 ? y + 26 : y - 6)});
			}
		// Three upright bars side by side at x 1100, 1110 and 1120, with the last two nodes to
		// their left and right.
		for (int16_t k = 0; k < 3; k++)
			bars.push_back({(int16_t)(1100 + 10 * k), 100, (int16_t)(1100 + 10 * k), 140});
		nodes.push_back({1000, 120});
		nodes.push_back({1200, 120});
		res.add(kBenchGrid, walkGrid(bars, nodes));
		res.add(kBenchMega, megaWalkResource(standardMegaWalk()));
		ObjectRecord floor, walker;
		floor.w[kResource] = (int32_t)kBenchGrid;
		walker.mega = true;
		// The floor is pushed right after the kObjects scripted objects, so its number is kObjects
		// and the walker's is kObjects + 1. Pushing anything between them breaks this link and the
		// id used in BM_Sword1FindRoute.
		walker.w[kPlace] = 0x3F0000 | kObjects;
		walker.w[kMegaResource] = (int32_t)kBenchMega;
		walker.w[kScaleB] = 65536;
		objects.push_back(floor);
		objects.push_back(walker);
		res.add(id(1, 10, 0), m.build());
		res.add(id(2, 10, 0), objectList(objects));
		game.write(dir, kFullGame);
		Sword1::messageBoxHook = [](const char *) {};
		// Directories left from earlier use are dropped first, so that file names resolve in the
		// scratch folder.
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory((dir + "/").c_str());

		// The system variables are static and outlive any one engine, so they are cleared before
		// the managers are built.
		memset(&Sword1::SwordEngine::_systemVars, 0, sizeof(Sword1::SystemState));
		resMan.reset(new Sword1::ResMan("swordres.rif"));
		objMan.reset(new Sword1::ObjectMan(resMan.get()));
		mouse.reset(new Sword1::Mouse(&system, resMan.get(), objMan.get()));
		screen.reset(new Sword1::Screen(&system, resMan.get(), objMan.get()));
		mixer.reset(new Audio::Mixer());
		music.reset(new Sword1::Music(mixer.get()));
		sound.reset(new Sword1::Sound("", mixer.get(), resMan.get()));
		menu.reset(new Sword1::Menu(screen.get(), mouse.get()));
		logic.reset(new Sword1::Logic(objMan.get(), resMan.get(), screen.get(), mouse.get(), sound.get(), music.get(),
		                              menu.get(), &system, mixer.get()));
		logic->initialize();
		objMan->initialize();
		objMan->megaEntering(63);
		system.initSize(640, 480, 1);
		screen->setRoomParallax(63, 0x0D010020);
		screen->enterRoom(63);
		Sword1::Logic::_scriptVars[Sword1::SHOWN_SCREEN] = 63;
		screen->setScrollTarget(700, 0);
	}
	// The room is left while all managers still exist. They then go in reverse order of
	// construction, as later ones hold plain pointers to earlier ones, and the folder is removed
	// last.
	~BenchGame() {
		screen->leaveRoom();
		logic.reset();
		menu.reset();
		sound.reset();
		music.reset();
		mixer.reset();
		screen.reset();
		mouse.reset();
		objMan.reset();
		resMan.reset();
		Common::File::resetDefaultDirectories();
		std::filesystem::remove_all(dir);
	}
	std::string dir;
	// Filled by its initialiser before the constructor body runs, so the body adds the large room
	// to a complete standard game.
	GameFolder game = standardGame();
	Bench::BenchSystem &system = Bench::benchSystem();
	std::unique_ptr<Sword1::ResMan> resMan;
	std::unique_ptr<Sword1::ObjectMan> objMan;
	std::unique_ptr<Sword1::Mouse> mouse;
	std::unique_ptr<Sword1::Screen> screen;
	std::unique_ptr<Audio::Mixer> mixer;
	std::unique_ptr<Sword1::Music> music;
	std::unique_ptr<Sword1::Sound> sound;
	std::unique_ptr<Sword1::Menu> menu;
	std::unique_ptr<Sword1::Logic> logic;
};

// Built on the first call and shared by all benchmarks of the process. State carries over from one
// to the next, so each sets the variables, positions or tunes it depends on.
BenchGame &benchGame() {
	static BenchGame *game = new BenchGame();
	return *game;
}

void BM_Sword1ScriptDispatch(benchmark::State &state) {
	BenchGame &g = benchGame();
	Sword1::Object *cpt = g.objMan->fetchObject(0x3F0000);
	// The script is opened once outside the loop, so loading it is not timed. The closeScript()
	// below balances this call.
	byte *module = g.resMan->openScript(0x3F0001);
	// Cleared so that a count left by an earlier run cannot satisfy the check.
	Sword1::Logic::_scriptVars[600] = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(g.logic->interpretScript(cpt, 0x3F0000, module, 0x3F0001, 1));
	g.resMan->closeScript(0x3F0001);
	Bench::check(state, Sword1::Logic::_scriptVars[600] == kLoopCount, "the loop did not count");
	state.SetItemsProcessed(state.iterations() * kLoopCount * kOpsPerLoop);
}
BENCHMARK(BM_Sword1ScriptDispatch)->Unit(benchmark::kMicrosecond);

void BM_Sword1Frame(benchmark::State &state) {
	BenchGame &g = benchGame();
	// Cleared first, because the check after the loop takes any nonzero pixel as proof that a
	// frame was drawn.
	Bench::benchSystem().clearScreen();
	for (auto _ : state) {
		g.logic->engine();
		// Given again after each logic pass, so buildFrame() starts from the same target whatever
		// that pass did to it.
		g.screen->setScrollTarget(700, 0);
		g.screen->buildFrame();
		g.screen->updateDisplay();
	}
	Bench::check(state, Bench::countOtherThan(Bench::benchSystem().screen(), 640 * 400, 0) > 0, "nothing reached the screen");
	// Share of the game's 83 ms frame.
	state.counters["frame_pct"] = benchmark::Counter(0.00083, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sword1Frame)->Unit(benchmark::kMicrosecond);

// The resident size in MB of the process holding the large room after a hundred frames
// (target: at most 32; a sanitizer build's shadow memory counts too).
void BM_Sword1Resident(benchmark::State &state) {
	BenchGame &g = benchGame();
	double mb = 0;
	for (auto _ : state) {
		for (int frame = 0; frame < 100; frame++) {
			g.logic->engine();
			g.screen->buildFrame();
			g.screen->updateDisplay();
		}
		mb = Bench::residentMB();
	}
	state.counters["resident_MB"] = mb;
	Bench::check(state, mb > 0, "the game did not run");
}
// A fixed single iteration keeps the measurement at exactly one batch of a hundred frames.
BENCHMARK(BM_Sword1Resident)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Sword1TextSprite(benchmark::State &state) {
	BenchGame &g = benchGame();
	Sword1::Text *text = g.logic->textMan();
	const uint8_t line[] = "Nobody would come to a place like this without a good reason, George.";
	uint32 made = 0;
	for (auto _ : state) {
		const uint32 id = text->lowTextManager(line, 300, 33);
		made = id;
		// Both the text and its object's status are given up in each iteration, so sprites do not
		// pile up over a long run.
		text->releaseText(id);
		g.objMan->fetchObject(id)->set(Sword1::kObjStatus, 0);
	}
	Bench::check(state, made != 0, "no text sprite was made");
}
BENCHMARK(BM_Sword1TextSprite)->Unit(benchmark::kMicrosecond);

void BM_Sword1ObjectBarFadeFrame(benchmark::State &state) {
	BenchGame &g = benchGame();
	// Both flags are sampled before the bar is told to turn round, and they add up over the run.
	// Runs under 100 iterations, such as the library's short trial runs, may end before a full
	// fade and are not held to them.
	bool opened = false, closed = false;
	for (auto _ : state) {
		opened |= g.menu->objectBarState() == Sword1::kMenuOpen;
		closed |= g.menu->objectBarState() == Sword1::kMenuClosed;
		// Keep the bar fading: open it when closed, close it when open.
		if (g.menu->objectBarState() == Sword1::kMenuClosed)
			g.menu->openObjectBar();
		else if (g.menu->objectBarState() == Sword1::kMenuOpen)
			g.menu->closeObjectBar();
		g.menu->refresh(Sword1::kMenuTop);
	}
	// Long runs fade the bar in and out in turn.
	Bench::check(state, state.iterations() < 100 || (opened && closed), "the bar did not fade");
}
BENCHMARK(BM_Sword1ObjectBarFadeFrame)->Unit(benchmark::kMicrosecond);

// Routes across the floor of boxes: 199 bars, 198 nodes.
void BM_Sword1FindRoute(benchmark::State &state) {
	BenchGame &g = benchGame();
	const uint32 id = 0x3F0000 | (kObjects + 1);
	Sword1::Object *walker = g.objMan->fetchObject(id);
	Sword1::Router *router = g.logic->router();
	int routes = 0;
	for (auto _ : state) {
		// Start and direction are set again each time, so every iteration solves the same route
		// from 200, 150 to 1040, 505.
		walker->set(Sword1::kObjXcoord, 200);
		walker->set(Sword1::kObjYcoord, 150);
		walker->set(Sword1::kObjDir, 2);
		// Only a result of 1 counts as a route, and a single iteration without one fails the whole
		// benchmark below.
		routes += router->FindRoute(id, walker, 1040, 505, 8) == 1;
	}
	if (routes != (int)state.iterations())
		state.SkipWithError("no route");
	// 0.00083 s is one percent of an 83 ms frame. The inverted rate gives time per iteration
	// divided by that, so a route taking 0.83 ms reads as 1.
	state.counters["frame_pct"] = benchmark::Counter(0.00083, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sword1FindRoute)->Unit(benchmark::kMicrosecond);

// Two MP3 tunes of 44.1 kHz stereo cross-fading into the 22,050 Hz stereo premix, in seconds of
// audio per CPU second.
void BM_Sword1MusicCrossFade(benchmark::State &state) {
	BenchGame &g = benchGame();
	const std::string wav = g.dir + "/tone.wav";
	// Eight seconds of interleaved stereo. i / 2 is the frame number, so the square wave repeats
	// every 100 frames (441 Hz). The i % 7 ripple adds up to 1800, which keeps the peak at 7800,
	// within 16 bits.
	std::vector<int16_t> tone(44100 * 2 * 8);
	for (size_t i = 0; i < tone.size(); i++)
		tone[i] = (int16_t)(6000 * ((i / 2) % 100 < 50 ? 1 : -1) + (int)(i % 7) * 300);
	writeFile(wav, wavFile(tone, 44100, 2));
	if (!runTool("lame -t --cbr -b 128 '" + wav + "' '" + g.dir + "/1m2.mp3'") ||
	    !runTool("lame -t --cbr -b 128 '" + wav + "' '" + g.dir + "/1m3.mp3'")) {
		state.SkipWithError("lame is not installed");
		return;
	}
	// Counted in 16-bit values: 2048 of them are 1024 stereo frames, about 46 ms at 22,050 Hz, so
	// 64 blocks last close to three seconds.
	const int kBlock = 2 * 1024;
	std::vector<int16> out(kBlock);
	int64_t samples = 0;
	int block = 0;
	// Tune 1 starts before the timing. Block 64 then switches to 2, block 128 back to 1, and so
	// on.
	g.music->startMusic(1, 1);
	for (auto _ : state) {
		// A new tune every three seconds, so both voices always decode.
		if (++block % 64 == 0)
			g.music->startMusic(1 + (block / 64) % 2, 1);
		g.music->readBuffer(out.data(), kBlock);
		// Stereo frames are counted, not single values, so that dividing by the output rate gives
		// seconds.
		samples += kBlock / 2;
	}
	g.music->startMusic(0, 0);
	// out still holds the last block read, so this looks at that block alone.
	Bench::check(state, Bench::countOtherThan(out.data(), out.size() * 2, 0) > 0, "the music made no samples");
	state.counters["realtime"] =
	    benchmark::Counter((double)samples / Bench::kOutputRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sword1MusicCrossFade)->Unit(benchmark::kMicrosecond);

// A ten-second raw line unpacked and measured for its loud blocks.
void BM_Sword1SpeechUnpack(benchmark::State &state) {
	BenchGame &g = benchGame();
	// Ten seconds at 11,025 Hz. Of every three stretches of 3000 samples the first is silent and
	// the others vary from -4500 to 4499. The subtraction is unsigned and wraps, and the cast to
	// int16_t brings the negative values back.
	std::vector<int16_t> line(11025 * 10);
	for (size_t i = 0; i < line.size(); i++)
		line[i] = (int16_t)((i / 3000) % 3 == 0 ? 0 : ((i * 7919) % 9000) - 4500);
	writeFile(g.dir + "/speech1.clu", speechCluster({{packedSpeech(line, kSpeechRaw)}}, kSpeechRaw));
	Sword1::SwordEngine::_systemVars.currentCd = 1;
	g.sound->enterScreen(1);
	const uint32 index = 4 + 4 + 8;
	const uint32 size = (uint32)packedSpeech(line, kSpeechRaw).size();
	uint32 made = 0;
	for (auto _ : state) {
		uint32 bytes = 0;
		int16 *samples = g.sound->uncompressSpeech(index, size, &bytes);
		benchmark::DoNotOptimize(samples);
		made = samples ? bytes : 0;
		// The caller owns the buffer and must free it. A null one is harmless to free() and sets
		// made to 0, which the check reports if it happens in the last iteration.
		free(samples);
	}
	Bench::check(state, made > 0, "no speech was unpacked");
	state.counters["realtime"] =
	    benchmark::Counter(10.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Sword1SpeechUnpack)->Unit(benchmark::kMicrosecond);

// Runs of 7 pixels, every fourth of them zero, the others from 130 to 138 with the colour changing
// every 13 pixels. Pixels 0 to 6 are 0, 7 to 12 are 130, 13 is 131, and 28 to 34 are 0 again. The
// decoders thus meet both clear runs and short coloured ones.
Bytes benchPixels() {
	Bytes p(200 * 200);
	for (size_t i = 0; i < p.size(); i++)
		p[i] = (uint8_t)((i / 7) % 4 == 0 ? 0 : 130 + (i / 13) % 9);
	return p;
}

// Decoder and encoder are template arguments and must be a matching pair, since the check compares
// the unpacked pixels with those that were packed.
template<uint32_t (*Decode)(const byte *, uint32_t, byte *, uint32_t), Bytes (*Encode)(const Bytes &)>
void BM_Sword1Decoder(benchmark::State &state) {
	const Bytes pixels = benchPixels();
	const Bytes packed = Encode(pixels);
	Bytes out(pixels.size());
	for (auto _ : state)
		benchmark::DoNotOptimize(Decode(packed.data(), (uint32_t)packed.size(), out.data(), (uint32_t)out.size()));
	Bench::check(state, out == pixels, "the pixels were not decoded");
	// Counts unpacked bytes, not packed ones, so the rates of the three decoders compare directly
	// with each other and with the plain copy.
	state.SetBytesProcessed(state.iterations() * (int64_t)out.size());
}
BENCHMARK_TEMPLATE(BM_Sword1Decoder, Sword1::Screen::unpackRuns7, encodeRuns7)->Name("BM_Sword1Runs7");
BENCHMARK_TEMPLATE(BM_Sword1Decoder, Sword1::Screen::unpackZeroRuns, encodeZeroRuns)->Name("BM_Sword1ZeroRuns");
BENCHMARK_TEMPLATE(BM_Sword1Decoder, Sword1::Screen::unpackFillCopy, encodeFillCopy)->Name("BM_Sword1FillCopy");

// The baseline for the decoders: the same pixels and the same byte count, with nothing to unpack.
void BM_Sword1DecoderMemcpy(benchmark::State &state) {
	const Bytes pixels = benchPixels();
	Bytes out(pixels.size());
	for (auto _ : state) {
		Bench::escapedCopy(out.data(), pixels.data(), pixels.size());
	}
	Bench::check(state, out == pixels, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * (int64_t)out.size());
}
BENCHMARK(BM_Sword1DecoderMemcpy);

} // End of anonymous namespace
