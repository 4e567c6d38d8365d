// The SCUMM engine's hot paths on built games: a frame of a small adventure, the address of a
// loaded resource, the search for a sub-block in a room of 200 blocks, one tick of the idle
// game against its 15 ms; and the resident memory of the headless game.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "scumm/detection.h"
#include "scumm/resource.h"
#include "scumm/charset.h"
#include "scumm/actor.h"
#include "scumm/costume.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v6.h"
#include "support/scumm/game.h"
#include "support/scumm/boxes.h"
#include "support/scumm/costume.h"
#include "support/scumm/he8_game.h"
#include "support/scumm/image.h"
#include "support/scumm/objects.h"
#include "support/scumm/he7_game.h"
#include "support/scumm/v2_game.h"
#include "support/scumm/v5_game.h"
#include "support/scumm/v8_game.h"

#include "bench_checks.h"
#include "yardstick.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ScummTestData;

double maxRssMb() {
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss / 1024.0;
}

// A version 6 game written to a scratch folder: room 1 holds 200 sub-blocks, the last one
// the one searched for.
struct BuiltGame : ScummBench::BenchGame {
	const byte *room = nullptr;

	static Game searchGame() {
		Game game(6);
		std::string contents = minimalRoom(6, 320, 144);
		for (int i = 1; i < 199; i++)
			contents += block("OBCD", std::string(24, 'o'));
		contents += block("BOXD", "boxes");
		game.addRoom(1, 1, contents);
		game.addResource(kScriptResource, 1, 1, scriptBlock("\x65" + std::string(499, 's'))); // o6_stopObjectCode, then filler
		game.count[kCostumeResource] = 20;
		return game;
	}

	explicit BuiltGame(const Game &game = searchGame()) : BuiltGame(game.files("tentacle", 0x69), "tentacle") {}
	BuiltGame(const Files &files, const char *gameid) {
		start(files, gameid);
		room = engine->getResourceAddress(Scumm::rtRoom, 1);
		engine->getResourceAddress(Scumm::rtScript, 1);
	}
};

Game busyGame();

enum class Which { kSearch, kBusy, kAdventure, kOldAdventure, kHEAdventure, kAdventureV8, kHe8 };

// One built game at a time, the search game, the busy room's or a small adventure (version
// 5, 2 or 8, HE 7.0 or HE 9.0): the benchmarks of all run in one process.
BuiltGame &gameOf(Which which) {
	static BuiltGame *current = nullptr;
	static Which currentWhich = Which::kSearch;
	if (!current || currentWhich != which) {
		if (current)
			current->stop();
		delete current;
		if (which == Which::kAdventure)
			current = new BuiltGame(V5Game::files(), V5Game::kTarget);
		else if (which == Which::kOldAdventure)
			current = new BuiltGame(V2Game::files(), V2Game::kTarget);
		else if (which == Which::kHEAdventure)
			current = new BuiltGame(HE7Game::files(), HE7Game::kTarget);
		else if (which == Which::kAdventureV8)
			current = new BuiltGame(V8Game::files(), V8Game::kTarget);
		else if (which == Which::kHe8)
			current = new BuiltGame(He8Game::files(), He8Game::kTarget);
		else
			current = new BuiltGame(which == Which::kBusy ? busyGame() : BuiltGame::searchGame());
		currentWhich = which;
	}
	return *current;
}

BuiltGame &builtGame() {
	return gameOf(Which::kSearch);
}

// Pixels of the platform's game screen other than colour 0.
size_t shownPixels() {
	return Bench::countOtherThan(Bench::benchSystem().screen(), 320 * 200, 0);
}

// A room of 960 pixels with 60 objects of 24 x 32 in state 1, each with a second image of
// BOMP for the blast objects.
Game busyGame() {
	Game game(6);
	const Picture back = testPicture(960, 144, 8, 9);
	std::string room = roomHeader(6, 960, 144, 60) + roomImageV5(imageBlock(kBigImage, encodePicture(back, 28)), 1);
	std::string code;
	for (int i = 0; i < 60; i++) {
		ObjectSpec o;
		o.number = 100 + i;
		o.x = 16 * i;
		o.y = 8 * (i % 12);
		o.width = 24;
		o.height = 32;
		o.images = {imageBlock(kBigImage, encodePicture(testPicture(24, 32, 8, (uint32)i), 68)),
		            block("BOMP", le16(0) + le16(24) + le16(32) + le16(0) + le16(0) + std::string(24 * 32, '\x05'))};
		room += objectImage(6, o);
		code += objectCode(6, o);
		game.objects[o.number] = GlobalObject{15, 1, 1, 0, ""};
	}
	game.addRoom(1, 1, room + code);
	game.addResource(kScriptResource, 1, 1, scriptBlock("\x65") /* o6_stopObjectCode */);
	return game;
}

// One frame of the busy room: the camera scrolls 8 pixels, states sync, the new strip and
// its objects redraw, 20 blast objects are queued, the flashlight is drawn, and the screen
// update draws and removes the blast objects.
void BM_ScummBusyRoomFrame(benchmark::State &state) {
	Scumm::ScummEngine *e = gameOf(Which::kBusy).engine;
	auto *v6 = static_cast<Scumm::ScummEngine_v6 *>(e);
	e->_globalVars[e->VAR_EGO] = 1;
	e->_actors[1]._room = e->_currentRoom;
	e->_flashlight.stripsX = e->_flashlight.stripsY = 6;
	int step = 8;
	for (auto _ : state) {
		if (e->camera._cur.x >= 790 || e->camera._cur.x <= 170)
			step = -step;
		e->panCameraTo(e->camera._cur.x + step, 0);
		e->moveCamera();
		e->syncLocalObjectStates();
		e->redrawBackgroundStrips();
		e->_fullRedraw = false;
		e->drawQueuedObjects();
		for (int i = 0; i < 20; i++)
			v6->enqueueObject(100 + i, 8 * i, 4 * i, 0, 0, 255, 255, 2, 0);
		e->_actors[1]._pos = Common::Point(e->camera._cur.x, 70);
		e->drawFlashlight();
		e->drawDirtyScreenParts();
		e->camera._previous = e->camera._cur;
	}
	Bench::check(state, shownPixels() > 320 * 100, "the room did not reach the screen");
	state.SetItemsProcessed(state.iterations());
	state.counters["tick_pct"] = benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScummBusyRoomFrame);

// Frames of a small adventure's main loop from its boot, the pointer resting at (mouseX,
// mouseY), while its hero walks to and fro across the room along line y.
void adventureFrames(benchmark::State &state, Scumm::ScummEngine *e, int room, int mouseX, int mouseY, int left,
                     int right, int y) {
	e->runBootscript();
	for (int i = 0; i < 5; i++)
		e->scummLoop(1);
	Scumm::Actor &ego = e->_actors[1];
	e->_mousePos.x = (int16)mouseX;
	e->_mousePos.y = (int16)mouseY;
	const int ends[2] = {left, right};
	int leg = 0, steps = 0;
	for (auto _ : state) {
		if (!ego._moving) {
			leg ^= 1;
			ego.startWalk(ends[leg], y, -1);
		}
		e->pollInputEvents();
		benchmark::DoNotOptimize(e->scummLoop(1));
		steps += ego._moving != 0;
	}
	Bench::check(state, e->_currentRoom == room && ego._visible && steps > 0, "the hero did not walk the room");
	Bench::check(state, shownPixels() > 320 * 100, "the room did not reach the screen");
	state.SetItemsProcessed(state.iterations());
	state.counters["tick_pct"] = benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
}

// The version 5 adventure, its hero walking the hall behind the pillar and back: input, the
// game's scripts (the sentence line under the pointer over the key), the walk and its
// animation, the masked costume, the verbs and inventory, and the screen update, against
// the tick.
void BM_ScummAdventureFrame(benchmark::State &state) {
	const V5Game::Area key = V5Game::objectArea(V5Game::kKeyObject);
	adventureFrames(state, gameOf(Which::kAdventure).engine, V5Game::kHall, key.x + key.width / 2, key.y + key.height / 2,
	                40, 280, 130);
}
BENCHMARK(BM_ScummAdventureFrame);

// The same in the version 2 adventure: its scripts in their byte code (the sentence line drawn
// every frame over the key), the walk over the route table between the hall's two boxes, the
// old-bundle costume, the column-stream picture behind him, the engine's verbs and inventory.
void BM_ScummVersion2AdventureFrame(benchmark::State &state) {
	const V2Game::Area key = V2Game::objectArea(V2Game::kKeyObject);
	adventureFrames(state, gameOf(Which::kOldAdventure).engine, V2Game::kHall, key.x + key.width / 2,
	                key.y + key.height / 2 + V2Game::kRoomTop, 24, 288, 110);
}
BENCHMARK(BM_ScummVersion2AdventureFrame);

// The HE 7.0 game (the version 5 game's rooms and places): its AKOS hero drawn through the
// room's colour map, the background and object images of the room image resource, the
// inventory strip its scripts keep.
void BM_ScummHEAdventureFrame(benchmark::State &state) {
	const V5Game::Area key = V5Game::objectArea(V5Game::kKeyObject);
	adventureFrames(state, gameOf(Which::kHEAdventure).engine, V5Game::kHall, key.x + key.width / 2,
	                key.y + key.height / 2, 40, 280, 130);
}
BENCHMARK(BM_ScummHEAdventureFrame);

// The version 8 adventure while Guybrush walks to and fro across the deck: the 640 x 480
// room, the AKOS costume, the verbs and the sentence line in the NUT font as blast texts, the
// deck's music state on iMUSE Digital, and the screen update, against the tick.
void BM_ScummV8AdventureFrame(benchmark::State &state) {
	const V8Game::Area key = V8Game::objectArea(V8Game::kKeyObject);
	adventureFrames(state, gameOf(Which::kAdventureV8).engine, V8Game::kDeck, key.x + key.width / 2,
	                key.y + key.height / 2, 80, 560, 370);
	Bench::check(state, Bench::countOtherThan(Bench::benchSystem().screen(), 640 * 480, 0) > 640 * 300,
	             "the deck did not reach the screen");
}
BENCHMARK(BM_ScummV8AdventureFrame);

// The HE 9.0 game at 640 x 480, Freddi walking the hall with the key in hand: its scripts in
// their byte code (the frame script keeps the song playing and draws the key's Wiz icon into
// the room's picture), the AKOS animation of Wiz pictures, and the wider screen update.
void BM_ScummHe8Frame(benchmark::State &state) {
	Scumm::ScummEngine *e = gameOf(Which::kHe8).engine;
	e->putOwner(He8Game::kKeyObject, 1);
	const He8Game::Area door = He8Game::objectArea(He8Game::kDoorObject);
	adventureFrames(state, e, He8Game::kHall, door.x + door.width / 2, door.y + door.height / 2, 40, 280, 170);
	const He8Game::Area icon = He8Game::iconArea(0);
	int iconInk = 0;
	for (int y = icon.y; y < icon.y + icon.height; y++)
		for (int x = icon.x; x < icon.x + icon.width; x++)
			iconInk += Bench::benchSystem().screen()[y * He8Game::kRoomWidth + x] == He8Game::kKeyIconColour;
	Bench::check(state, iconInk > 0, "the key's icon did not reach the screen");
}
BENCHMARK(BM_ScummHe8Frame);

void BM_ScummGetResourceAddress(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	for (auto _ : state)
		benchmark::DoNotOptimize(e->getResourceAddress(Scumm::rtScript, 1));
	Bench::check(state, e->getResourceAddress(Scumm::rtScript, 1) != nullptr, "the script is not loaded");
	state.SetItemsProcessed(state.iterations());
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummGetResourceAddress);

void BM_ScummFindResourceIn200Blocks(benchmark::State &state) {
	BuiltGame &g = builtGame();
	const uint32 tag = Scumm::makeTag('B', 'O', 'X', 'D');
	for (auto _ : state)
		benchmark::DoNotOptimize(g.engine->findResource(tag, g.room));
	Bench::check(state, g.engine->findResource(tag, g.room) != nullptr, "the block was not found");
	state.SetItemsProcessed(state.iterations());
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummFindResourceIn200Blocks);

// The block that holds a pointer, as each verb's text asks every frame: 40 blocks asked for in
// turn among 400 loaded in 4000 slots, and a pointer of no block; in look-ups per second.
void BM_ScummFindBlock(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	e->allocResTypeData(Scumm::rtTemp, 0, 4000, "temp", 0);
	std::vector<const byte *> asked;
	for (int i = 0; i < 400; i++) {
		const byte *b = e->res.createResource(Scumm::rtTemp, 10 * i + 7, 64);
		if (i % 10 == 0)
			asked.push_back(b + 30);
	}
	const std::string own(64, 'o');
	asked.push_back((const byte *)own.data());
	size_t found = 0;
	Yardstick::LoopClock clock;
	for (auto _ : state) {
		for (const byte *p : asked) {
			const byte *start;
			uint32 size;
			found += e->res.findBlock(p, start, size);
			benchmark::DoNotOptimize(start);
		}
	}
	e->allocResTypeData(Scumm::rtTemp, 0, 10, "temp", 0);
	Yardstick::report(state, clock, 64);
	Bench::check(state, found == (asked.size() - 1) * state.iterations(), "the blocks were not found");
	state.SetItemsProcessed(state.iterations() * asked.size());
}
BENCHMARK(BM_ScummFindBlock);

// Input, variables and the room's frame work of one tick, the wait left out.
void BM_ScummIdleTick(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	int32 &timerVar = *e->varAddress(e->VAR_TMR_1, "VAR_TMR_1", __FILE__, __LINE__);
	const int32 timer = timerVar;
	for (auto _ : state) {
		e->pollInputEvents();
		benchmark::DoNotOptimize(e->scummLoop(1));
	}
	// Each tick adds its delta to the game's timers.
	Bench::check(state, timerVar == (int32)(timer + state.iterations()), "the ticks did not run");
	state.SetItemsProcessed(state.iterations());
	state.counters["tick_pct"] = benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
	state.counters["max_rss_mb"] = maxRssMb();
}
BENCHMARK(BM_ScummIdleTick);

// A picture encoded strip by strip in one codec, the strips as one resource of the engine.
struct EncodedRoom {
	std::vector<uint32> offsets;
	byte *data = nullptr;
	uint32 size = 0;
};

EncodedRoom encodeRoom(Scumm::ScummEngine *e, int code, int width, int height) {
	const int bits = code >= 11 ? code % 10 : (code == 3 ? 5 : code == 10 ? 4 : code == 4 ? 7 : 8);
	const Picture picture = testPicture(width, height, bits, (uint32)code);
	std::string all;
	EncodedRoom room;
	for (int s = 0; s < width / 8; s++) {
		room.offsets.push_back((uint32)all.size());
		all += encodeStrip(code, picture.strip(s), height);
	}
	room.size = (uint32)all.size();
	room.data = e->res.createResource(Scumm::rtTemp, 1, room.size);
	memcpy(room.data, all.data(), all.size());
	return room;
}

// Every strip of a room decoded into a band-wide buffer, in pixels per second; code 0 is a
// memcpy of the same pixels for comparison.
void BM_ScummStripCodec(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	const int code = (int)state.range(0), width = (int)state.range(1), height = (int)state.range(2);
	e->allocResTypeData(Scumm::rtTemp, 0, 4, "temp", 0);
	std::vector<byte> band((size_t)width * height);
	std::vector<byte> source((size_t)width * height, 7);
	EncodedRoom room;
	if (code)
		room = encodeRoom(e, code, width, height);
	if (code == 10)
		e->_gameFeatures |= Scumm::GF_16_COLOURS;
	for (auto _ : state) {
		if (!code) {
			memcpy(band.data(), source.data(), band.size());
		} else {
			for (size_t s = 0; s < room.offsets.size(); s++)
				e->gdi.decompressBitmap(band.data() + 8 * s, width, room.data + room.offsets[s], height,
				                        room.data + room.size);
		}
		benchmark::DoNotOptimize(band.data());
	}
	e->_gameFeatures &= ~Scumm::GF_16_COLOURS;
	Bench::check(state, Bench::countOtherThan(band.data(), band.size(), 0) > band.size() / 4, "no strips were decoded");
	state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_ScummStripCodec)
	->ArgNames({"code", "w", "h"})
	->ArgsProduct({{0, 1, 2, 3, 4, 7, 9, 10, 14, 18, 24, 28, 34, 38, 64, 68, 84, 88, 104, 108, 134, 138, 148}, {320}, {144}})
	->ArgsProduct({{0, 68, 108, 148}, {640}, {480}});

// The screen update of a whole changed room with text over a third of it, against the tick.
void BM_ScummDrawDirtyScreenParts(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	Scumm::VirtScreen *vs = &e->_virtScreens[Scumm::kMainVirtScreen];
	byte *text = (byte *)e->_charset->_textSurface.pixels;
	const int pitch = e->_charset->_textSurface.pitch;
	for (int y = 0; y < e->_screenHeight; y++)
		for (int x = 0; x < e->_screenWidth; x++)
			text[y * pitch + x] = (x / 3 + y) % 3 == 0 ? (byte)(x & 15) : (byte)Scumm::kTextTransparent;
	e->_charset->textInked(0, 0, e->_screenWidth, e->_screenHeight);
	Bench::benchSystem().clearScreen();
	for (auto _ : state) {
		vs->setDirtyRange(0, vs->h);
		e->drawDirtyScreenParts();
	}
	memset(text, Scumm::kTextTransparent, (size_t)pitch * e->_screenHeight);
	Bench::check(state, shownPixels() > 0, "nothing reached the screen");
	state.SetItemsProcessed(state.iterations());
	state.counters["tick_pct"] = benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScummDrawDirtyScreenParts);

// The dissolve in single pixels of the main band, its waits left out, in pixels per second.
void BM_ScummDissolve1x1(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	const auto speed = e->_speedMode;
	e->_speedMode = 2;
	memset(vs.pixels, 1, (size_t)vs.pitch * vs.h);
	Bench::benchSystem().clearScreen();
	for (auto _ : state)
		e->dissolveEffect(1, 1);
	e->_speedMode = speed;
	Bench::check(state, shownPixels() > 0, "the dissolve showed nothing");
	state.SetItemsProcessed(state.iterations() * vs.w * vs.h);
}
BENCHMARK(BM_ScummDissolve1x1);

// The route table of 64 boxes in an 8 x 8 grid, against the tick.
void BM_ScummCreateBoxMatrix64(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	std::vector<BoxSpec> boxes;
	for (int i = 0; i < 64; i++)
		boxes.push_back(rectBox(40 * (i % 8), 16 * (i / 8), 40 * (i % 8) + 40, 16 * (i / 8) + 16));
	const std::string data = boxData(kBoxesV5, boxes);
	byte *p = e->res.createResource(Scumm::rtMatrix, 2, (uint32)data.size());
	memcpy(p, data.data(), data.size());
	Yardstick::LoopClock clock;
	for (auto _ : state)
		e->createBoxMatrix();
	Yardstick::report(state, clock, 64 * 64);
	// From the first box of the grid the way to its neighbour leads straight there.
	Bench::check(state, e->getPathToDestBox(0, 1) == 1, "the matrix has no way between neighbours");
	state.SetItemsProcessed(state.iterations());
	state.counters["tick_pct"] = benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScummCreateBoxMatrix64);

// Thirteen actors of 40 x 80 in classic costumes of 16 and 32 colours, every other one
// scaled, drawn in one frame through the classic renderer, against the tick. Argument 0:
// pictures of random colours (columns of runs of about one pixel); 1: figures.
void BM_ScummClassicActorsFrame(benchmark::State &state) {
	Scumm::ScummEngine *e = builtGame().engine;
	const bool figures = state.range(0) == 1;
	for (int c = 0; c < 2; c++) {
		const Picture pic = figures ? figurePicture(c ? 32 : 16) : testPicture(40, 80, c ? 5 : 4, (uint32)(c + 3));
		CostumeSpec spec;
		spec.version = 6;
		spec.format = c ? 0x59 : 0x58;
		for (int i = 0; i < 32; i++)
			spec.palette.push_back((uint8_t)(16 + i));
		CostumePicture cp;
		cp.width = 40;
		cp.height = 80;
		cp.relX = 20;
		cp.relY = -80;
		cp.pixels = pic.pixels;
		spec.commands = {0};
		spec.limbs = {{cp}};
		spec.anims[0] = spec.anims[1] = {{0, 0, 0, false}};
		const std::string data = costumeBlock(kCostumeBigV6, spec);
		byte *p = e->res.createResource(Scumm::rtCostume, 1 + c, (uint32)data.size());
		memcpy(p, data.data(), data.size());
	}
	Scumm::ClassicCostumeLoader loader(e);
	Scumm::ClassicCostumeRenderer renderer(e);
	std::unique_ptr<Scumm::Actor[]> actors(new Scumm::Actor[14]);
	for (int i = 1; i <= 13; i++) {
		Scumm::Actor &a = actors[i];
		a._costume = (uint16)(1 + i % 2);
		a._facing = i % 3 ? 90 : 270;
		a._cost.reset();
		for (int k = 0; k < 256; k++)
			a._palette[k] = 255;
		loader.costumeDecodeData(&a, 0, 0xFFFFFFFF);
	}
	Scumm::VirtScreen &vs = e->_virtScreens[Scumm::kMainVirtScreen];
	const size_t bytes = (size_t)vs.pitch * vs.h;
	memset(vs.pixels, 0, bytes);
	Yardstick::LoopClock clock;
	for (auto _ : state) {
		for (int i = 1; i <= 13; i++) {
			const Scumm::Actor &a = actors[i];
			renderer._actorID = (byte)i;
			renderer._actorX = 20 + 22 * i;
			renderer._actorY = 100 + (i % 4) * 8;
			renderer._scaleX = renderer._scaleY = i % 2 ? 255 : 180;
			renderer._zbuf = 0;
			renderer.setCostume(a._costume, 0);
			renderer.setPalette(actors[i]._palette);
			renderer.setFacing(&a);
			benchmark::DoNotOptimize(renderer.drawCostume(vs, e->gdi._numStrips, &a, false));
		}
	}
	Yardstick::report(state, clock, 13 * 40 * 80);
	// Thirteen actors of 40 x 80, about half of them ink.
	Bench::check(state, Bench::countOtherThan(vs.pixels, bytes, 0) > 13 * 40 * 80 / 4, "the actors drew too few pixels");
	state.SetItemsProcessed(state.iterations() * 13);
	state.counters["tick_pct"] = benchmark::Counter(0.00015, benchmark::Counter::kIsIterationInvariantRate |
	                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScummClassicActorsFrame)->ArgName("figures")->DenseRange(0, 1);

} // End of anonymous namespace
