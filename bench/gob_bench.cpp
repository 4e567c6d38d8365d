// The Gob data unpacker on 64 KB against a memcpy (the game's frame is 50 ms), and the
// script interpreter on a counting loop, in commands per second.
#include "gob/dataio.h"
#include "gob/game.h"
#include "gob/gob.h"
#include "gob/inter.h"
#include "gob/goblin.h"
#include "gob/map.h"
#include "gob/mult.h"
#include "gob/scenery.h"
#include "gob/parse.h"
#include "gob/draw.h"
#include "gob/sound.h"
#include "gob/util.h"
#include "gob/video.h"
#include "common/file.h"
#include "common/config-manager.h"
#include "common/md5.h"
#include "base/gameDetector.h"
#include "gob/collision.h"
#include "support/gob/gob_builder.h"

#include "bench_system.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using GobTest::Bytes;

// The plain copy and the unpacker work on the same 65,536 bytes, so their rates in bytes per
// second can be set side by side.
const size_t kBlock = 65536;

// Picture-like data: bands, gradients and some noise.
Bytes roomLike() {
	// The generator starts from a fixed seed, so repeated calls return identical bytes.
	// BM_UnpackLzss64K relies on this when it calls roomLike() again to compare its result.
	Bytes b(kBlock);
	uint32_t seed = 11;
	for (size_t i = 0; i < kBlock; i++) {
		seed = seed * 1103515245 + 12345;
		// About 30 bytes in 256 are noise, which breaks up the repeats. The rest follow position,
		// with bands 8 rows high and steps 40 columns wide: i = 6500 is row 20, column 100, giving
		// 16 + 2 + 2 = 20. The largest such value is 48, so the cast loses nothing.
		b[i] = (seed >> 24) < 30 ? (uint8_t)(seed >> 16) : (uint8_t)(16 + (i / 320) / 8 + (i % 320) / 40);
	}
	return b;
}

void BM_MemcpyBlock(benchmark::State &state) {
	const Bytes raw = roomLike();
	std::vector<uint8_t> out(kBlock);
	for (auto _ : state) {
		Bench::escapedCopy(out.data(), raw.data(), kBlock);
	}
	Bench::check(state, memcmp(out.data(), raw.data(), kBlock) == 0, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_MemcpyBlock);

void BM_UnpackLzss64K(benchmark::State &state) {
	// Packing happens once, ahead of the loop, so the measured time is unpacking alone.
	const Bytes packed = GobTest::lzssPack(roomLike());
	std::vector<uint8_t> out(kBlock);
	for (auto _ : state) {
		Gob::unpackData(packed.data(), (uint32)packed.size(), out.data(), kBlock);
		benchmark::DoNotOptimize(out.data());
	}
	Bench::check(state, memcmp(out.data(), roomLike().data(), kBlock) == 0, "the block was not unpacked");
	// Counts unpacked output, not the smaller or larger packed input, to keep the figure
	// comparable with BM_MemcpyBlock.
	state.SetBytesProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_UnpackLzss64K);

// A full-screen sprite of each packed form drawn onto a 320 x 200 surface.
void drawScreenSprite(benchmark::State &state, const Bytes &sprite) {
	Bench::benchSystem();
	Gob::gob_resetState();
	Gob::vid_pFakeDriver = new Gob::VGAVideoDriver();
	Gob::SurfaceDesc *dest = Gob::vid_initSurfDesc(0x13, 320, 200, 0);
	for (auto _ : state) {
		Gob::vid_drawPackedSprite(sprite.data(), (uint32)sprite.size(), 320, 200, 0, 0, 0, dest);
		benchmark::DoNotOptimize(dest->pixels);
	}
	// More than half of the 64,000 pixels must be non-zero. Both kinds of test picture give that:
	// outside the noise, the 8-bit one holds 16 to 47 and the four-bit one 1 or 2.
	Bench::check(state, Bench::countOtherThan(dest->pixels, 64000, 0) > 32000, "the sprite was not drawn");
	state.SetBytesProcessed(state.iterations() * 64000);
	Gob::vid_freeSurfDesc(dest);
	Gob::gob_resetState();
}

// Keeps the first 200 rows of 320 from roomLike(). With fourBit the high half of a byte becomes
// the pixel, so 40 turns into 2 and no value exceeds 15, which the run-length form needs.
Bytes screenPixels(bool fourBit) {
	Bytes raw = roomLike();
	raw.resize(64000);
	if (fourBit)
		for (uint8_t &p : raw)
			p = (uint8_t)((p / 16) & 15);
	return raw;
}

void BM_MemcpyScreen(benchmark::State &state) {
	const Bytes raw = screenPixels(false);
	std::vector<uint8_t> out(64000);
	for (auto _ : state) {
		Bench::escapedCopy(out.data(), raw.data(), 64000);
	}
	Bench::check(state, memcmp(out.data(), raw.data(), 64000) == 0, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_MemcpyScreen);

void BM_RawSpriteScreen(benchmark::State &state) { drawScreenSprite(state, GobTest::rawSprite(screenPixels(false))); }
BENCHMARK(BM_RawSpriteScreen);
void BM_LzssSpriteScreen(benchmark::State &state) { drawScreenSprite(state, GobTest::lzssSprite(screenPixels(false))); }
BENCHMARK(BM_LzssSpriteScreen);
// This form takes the four-bit picture, so its sprite differs in content from the one in the raw
// and LZSS runs, though the drawn size is the same.
void BM_RunLengthSpriteScreen(benchmark::State &state) { drawScreenSprite(state, GobTest::rle4Sprite(screenPixels(true))); }
BENCHMARK(BM_RunLengthSpriteScreen);

// A frame of the drawing layer: 30 dirty rectangles copied to the front surface, then
// the frame step's screen update and pacing.
void BM_BlitInvalidatedFrame(benchmark::State &state) {
	Bench::benchSystem();
	Gob::gob_resetState();
	Gob::vid_pFakeDriver = new Gob::VGAVideoDriver();
	Gob::draw_frontSurface = Gob::vid_initSurfDesc(0x13, 320, 200, 0x80);
	// The front surface is also the primary one: two names for a single surface, which must not be
	// freed twice.
	Gob::vid_primarySurface = Gob::draw_frontSurface;
	Gob::draw_backSurface = Gob::vid_initSurfDesc(0x13, 320, 200, 0);
	memset(Gob::draw_backSurface->pixels, 7, 64000);
	Gob::util_setFrameRate(1000);
	for (auto _ : state) {
		// The left edge is at most 279, so the right edge stays within 319; for i = 8 the
		// rectangle is x 16 to 56, y 48 to 52. Tops are 6 rows apart and rectangles 4 high, so
		// they don't overlap, and the last ends at row 178.
		for (int i = 0; i < 30; i++)
			Gob::draw_invalidateRect((int16)((i * 37) % 280), (int16)(i * 6), (int16)((i * 37) % 280 + 40),
			                         (int16)(i * 6 + 4));
		Gob::draw_blitInvalidated();
		Gob::util_waitEndFrame();
		benchmark::DoNotOptimize(Gob::draw_frontSurface->pixels);
	}
	// The first rectangle is copied from the back surface's 7s.
	Bench::check(state, Gob::draw_frontSurface->pixels[320 + 1] == 7, "nothing was blitted");
	// The back surface is released here and its global cleared at once, so that nothing run later,
	// the state reset included, finds a pointer to freed memory.
	Gob::vid_freeSurfDesc(Gob::draw_backSurface);
	Gob::draw_backSurface = nullptr;
	Gob::gob_resetState();
}
BENCHMARK(BM_BlitInvalidatedFrame);

// The PC-speaker tone: items are output samples (22,050 a second of sound).
void BM_SquareWave(benchmark::State &state) {
	Gob::SquareWaveStream wave;
	wave.playNote(440, -1, 22050);
	std::vector<int16> buf(1024);
	for (auto _ : state) {
		wave.readBuffer(buf.data(), (int)buf.size());
		benchmark::DoNotOptimize(buf.data());
	}
	// The count is over bytes, two per sample: more than 1024 of the 2048 must be non-zero, which
	// takes at least 513 non-zero samples.
	Bench::check(state, Bench::countOtherThan(buf.data(), buf.size() * 2, 0) > buf.size(), "the wave made no samples");
	state.SetItemsProcessed(state.iterations() * (int64_t)buf.size());
}
BENCHMARK(BM_SquareWave);

// while (v30 < n) v30 = v30 + 1: two commands' worth of work a turn (condition, assignment).
void BM_ScriptCountingLoop(benchmark::State &state) {
	const int32_t n = 100000;
	GobTest::TotFile tot;
	GobTest::ScriptAssembler &s = tot.script;
	s.block([&] {
		s.whileDo({GobTest::var(30), GobTest::op("<"), GobTest::num32(n)},
		          [&] { s.assign(GobTest::var(30), {GobTest::var(30), GobTest::op("+"), GobTest::num(1)}); });
	});
	const Bytes data = tot.build();
	Bench::benchSystem();
	Gob::gob_resetState();
	Gob::inter_growVariables(4 * 256);
	// The interpreter reads the script through globals, so the built bytes are copied into a
	// malloc block and the size and file name are set beside it before the script runs.
	Gob::game_totFileData = (byte *)malloc(data.size());
	memcpy(Gob::game_totFileData, data.data(), data.size());
	Gob::game_totSize = (uint32)data.size();
	strcpy(Gob::game_curTotFile, "bench.tot");
	for (auto _ : state) {
		// The previous pass left variable 30 at 100,000. Without this reset the loop's condition
		// would fail at once from the second pass on, and almost nothing would be measured.
		Gob::WRITE_VAR(30, 0);
		Gob::inter_initControlVars();
		Gob::inter_setPos(128);
		Gob::inter_callSub(2);
		benchmark::DoNotOptimize(Gob::VAR(30));
	}
	Bench::check(state, Gob::VAR(30) == (uint32)n, "the loop did not count");
	// An item is one turn of the script's loop, its condition and assignment together, so a pass
	// counts 100,000 items.
	state.SetItemsProcessed(state.iterations() * n);
	Gob::gob_resetState();
}
BENCHMARK(BM_ScriptCountingLoop);

// A scene of the animation tests: a 64 x 32 sprite of four 16 x 32 pieces and an animation
// of two layers whose four frames walk those pieces, loaded into animation slot 0.
void loadBenchScene(const std::function<void(GobTest::ScriptAssembler &)> &more) {
	// Builds a script file in memory and runs it once through the interpreter, so the sprite and
	// animation are loaded by the engine's own commands. Whatever `more` adds runs in the same
	// block, after animation slot 0 is loaded. Both callers first reset the state, grow the
	// variables and make the surfaces.
	GobTest::TotFile tot;
	tot.resourceTable = true;
	Bytes pixels(64 * 32);
	// The column picks 0 to 3, one value per 16-pixel piece, and two rows in three add 4. Pixel
	// 100 is row 1, column 36: 2 + 4 = 6. The maximum of 7 fits the four-bit sprite form.
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = (uint8_t)((i % 64) / 16 + ((i / 64) % 3 == 0 ? 0 : 4));
	GobTest::ResourceItem sprite, pieces, anim;
	sprite.data = GobTest::rle4Sprite(pixels);
	sprite.width = 64;
	sprite.height = 32;
	// The bounds are inclusive: 0 to 15 is a piece 16 pixels wide, 0 to 31 one 32 pixels high.
	pieces.data = GobTest::pieceTable({{0, 15, 0, 31}, {16, 31, 0, 31}, {32, 47, 0, 31}, {48, 63, 0, 31}});
	GobTest::AnimLayer walk;
	walk.transp = 1;
	walk.deltaX = 4;
	walk.frames = {{{1, 0, 0, 0}, {1, 1, 16, 0}}, {{1, 1, 0, 0}}, {{1, 2, 2, 0}}, {{1, 3, 4, 0}, {1, 0, 4, 8}}};
	// The layer is used twice so that both 0 and 1 are valid layer numbers; the scenes pick
	// between them by object or state.
	anim.data = GobTest::animResource({walk, walk});
	tot.resources = {sprite, pieces, anim};
	GobTest::ScriptAssembler &s = tot.script;
	s.block([&] {
		s.cmd("drawOperations").b(16).e(GobTest::num(0)).w(1).w(2).w(1).w(64).w(32).w(0);
		more(s);
	});
	const Bytes data = tot.build();
	Gob::game_totFileData = (byte *)malloc(data.size());
	memcpy(Gob::game_totFileData, data.data(), data.size());
	Gob::game_totSize = (uint32)data.size();
	strcpy(Gob::game_curTotFile, "bench.tot");
	// Bytes 52 to 55 hold the resource table's offset, lowest byte first: 0x80, 0x02, 0, 0 would
	// give 640. The top byte is widened to unsigned before its shift, as a value of 128 or more
	// would not fit a signed int.
	const uint32 res = data[52] | (data[53] << 8) | (data[54] << 16) | ((uint32)data[55] << 24);
	// Points into the malloc copy, because `data` is gone when this function returns. It has to be
	// set before inter_callSub, since the script's first command loads from these resources.
	Gob::game_totResourceTable = Gob::game_totFileData + res;
	Gob::inter_initControlVars();
	Gob::inter_setPos(128);
	Gob::inter_callSub(2);
}

void benchSurfaces() {
	Gob::vid_pFakeDriver = new Gob::VGAVideoDriver();
	Gob::draw_frontSurface = Gob::vid_initSurfDesc(0x13, 320, 200, 0x80);
	Gob::vid_primarySurface = Gob::draw_frontSurface;
	Gob::draw_backSurface = Gob::vid_initSurfDesc(0x13, 320, 200, 0);
	// The sprite array refers to the same two surfaces as the globals, so script commands naming a
	// surface by index draw on the ones that get blitted.
	Gob::draw_spritesArray[Gob::kFrontSurface] = Gob::draw_frontSurface;
	Gob::draw_spritesArray[Gob::kBackSurface] = Gob::draw_backSurface;
	memset(Gob::draw_backSurface->pixels, 7, 64000);
}

// One animation step of 20 objects walking their layers over the whole screen, some
// overlapping, with the dirty areas copied to the screen: a frame of a scene script.
void BM_MultAnimate20(benchmark::State &state) {
	Bench::benchSystem();
	Gob::gob_resetState();
	Gob::inter_growVariables(4 * 512);
	benchSurfaces();
	loadBenchScene([](GobTest::ScriptAssembler &s) {
		s.cmd("drawOperations").b(20).w(0).w(0).w(320).w(200).w(20);
		s.r(GobTest::var(100)).r(GobTest::var(130)).r(GobTest::var(160));
	});
	// Spreads the objects over layers, depth orders, animation types and tick lengths. Object 7,
	// for instance, gets layer 1, order 2, type 0, maxTick 1 and position (91, 43). The script
	// above has to run first, as it sets up the objects written here.
	for (int i = 0; i < 20; i++) {
		Gob::Mult_AnimDesc *a = Gob::mult_anim(&Gob::mult_objects[i]);
		memset(a, 0, sizeof(*a));
		a->layer = (byte)(i % 2);
		a->order = (byte)(i % 5);
		a->animType = (byte)(i % 3 == 0 ? 1 : 0);
		a->maxTick = (byte)(i % 2);
		Gob::mult_setX(&Gob::mult_objects[i], (i * 53) % 280);
		Gob::mult_setY(&Gob::mult_objects[i], (i * 29) % 160);
	}
	for (auto _ : state) {
		Gob::mult_animate();
		Gob::draw_blitInvalidated();
		// Objects that have walked past x = 290 start again at the left edge. Otherwise they would
		// leave the screen and later frames would have less to draw than early ones.
		for (int i = 0; i < 20; i++)
			if (Gob::mult_getX(&Gob::mult_objects[i]) > 290)
				Gob::mult_setX(&Gob::mult_objects[i], 0);
		benchmark::DoNotOptimize(Gob::draw_frontSurface->pixels);
	}
	Bench::check(state, Bench::countOtherThan(Gob::draw_frontSurface->pixels, 64000, 0) > 0, "nothing was drawn");
	Gob::gob_resetState();
}
BENCHMARK(BM_MultAnimate20);

// A folder of its own for a benchmark's data files, removed afterwards.
struct BenchFolder {
	char path[64] = "/tmp/gob-bench-XXXXXX";
	bool made = false;
	BenchFolder() {
		// mkdtemp replaces the X's in `path` itself, so the member holds the real folder name
		// afterwards. `made` records success, and the destructor deletes nothing without it.
		made = mkdtemp(path) != nullptr;
		if (made) {
			snprintf(Gob::data_gamePath, sizeof(Gob::data_gamePath), "%s/", path);
			Common::File::addDefaultDirectory(Gob::data_gamePath);
		}
	}
	void write(const char *name, const Bytes &data) const {
		const std::string file = std::string(path) + "/" + name;
		FILE *f = fopen(file.c_str(), "wb");
		if (f) {
			fwrite(data.data(), 1, data.size(), f);
			fclose(f);
		}
	}
	~BenchFolder() {
		Common::File::resetDefaultDirectories();
		if (made && system((std::string("rm -rf '") + path + "'").c_str()) != 0)
			fprintf(stderr, "cannot remove %s\n", path);
	}
};

// A goblin scene's frame: goblin 0 walking to clicks across a floor with a wall and way
// points, goblins 1 and 2 idling, 20 objects animating, everything erased and drawn in depth
// order over a static with pieces in front, and the dirty areas copied to the screen.
void BM_GoblinSceneFrame(benchmark::State &state) {
	Bench::benchSystem();
	Gob::gob_resetState();
	Gob::inter_growVariables(4 * 512);
	benchSurfaces();
	BenchFolder folder;
	GobTest::MapObjectsFile m;
	for (int y = 14; y < 28; y++)
		for (int x = 0; x < 26; x++)
			m.pass[y][x] = 1;
	// The wall fills column 13 from row 16 to 23. Rows 14 and 15 above it and 24 to 27 below stay
	// open, so a walk between the two halves has to go round.
	for (int y = 16; y < 24; y++)
		m.pass[y][13] = 0;
	// The first three points, (12, 16), (13, 15) and (14, 16), lead over the wall's top end; the
	// remaining 37 repeat the last one.
	for (int i = 0; i < 40; i++) {
		m.wayPoints[i][0] = (int16_t)(i < 3 ? 12 + i : 14);
		m.wayPoints[i][1] = (int16_t)(i == 1 ? 15 : 16);
	}
	GobTest::MapObject g;
	g.state = 18;
	g.statesFrom = 3; // the idle states come from goblin 3's table
	for (int st = 0; st < 40; st++) {
		GobTest::MapState e;
		e.layer = st < 10 ? 0 : 1;
		g.states[{st, 0}] = e;
	}
	m.goblins = {g, g, g, g};
	for (int i = 0; i < 10; i++) {
		GobTest::MapObject o;
		o.x = (int16_t)(20 + 29 * i);
		o.y = (int16_t)(60 + (i % 3) * 30);
		GobTest::MapState e;
		e.layer = i % 2;
		o.states[{0, 0}] = e;
		m.objects.push_back(o);
	}
	// The file is written as .avo, though gob_loadObjects is given the name bench.map. It must
	// exist before that call.
	folder.write("bench.avo", m.build());
	loadBenchScene([](GobTest::ScriptAssembler &s) {
		// Goblin 3's states play animation 9.
		s.cmd("drawOperations").b(16).e(GobTest::num(9)).w(1).w(2).w(1).w(64).w(32).w(0);
		s.cmd("drawOperations").b(20).w(0).w(0).w(320).w(200).w(1);
		s.r(GobTest::var(100)).r(GobTest::var(130)).r(GobTest::var(160));
	});
	Gob::gob_loadObjects("bench.map");
	// Objects 11 to 19 besides the file's ten and the carried one.
	for (int i = 11; i < Gob::kGobObjects; i++) {
		Gob::Gob_ObjDesc *o = Gob::gob_newObject(Gob::kGobStates);
		Gob::Gob_StateDesc *d = (Gob::Gob_StateDesc *)calloc(1, sizeof(Gob::Gob_StateDesc));
		d->layer = (int16)(i % 2);
		d->sndSlot = -1;
		// Entry [0][0] is the same state the file's ten objects define, here made by hand with a
		// zeroed description.
		o->ownStateTable[0][0] = d;
		o->x = (int16)(10 + 15 * i);
		o->y = (int16)(140 + (i % 4) * 8);
		Gob::gob_objects[i] = o;
		Gob::gob_initObject(o, 1);
		o->loop = 1;
	}
	for (int i = 0; i < 10; i++)
		Gob::gob_objects[i]->loop = 1;
	for (int i = 0; i < 3; i++) {
		// The goblins start at cells (3, 20), (7, 21) and (11, 22), on open floor left of the
		// wall.
		Gob::gob_goblinPositions[i] = {(byte)(3 + 4 * i), (byte)(20 + i)};
		Gob::gob_goblins[i]->nextState = 18;
	}
	Gob::map_load();
	// Cells are 12 by 6 pixels, so these are points just inside cells (22, 20) and (3, 20): (267,
	// 122) and (39, 122). They lie on opposite sides of the wall.
	const int16 clicks[2][2] = {{22 * 12 + 3, 20 * 6 + 2}, {3 * 12 + 3, 20 * 6 + 2}};
	int frame = 0;
	for (auto _ : state) {
		// Frame 0 clicks on the right side, frame 150 on the left, frame 300 on the right again,
		// so goblin 0 keeps getting new walks however many frames are run.
		const bool click = frame % 150 == 0;
		if (click) {
			Gob::inter_mouseX = clicks[(frame / 150) % 2][0];
			Gob::inter_mouseY = clicks[(frame / 150) % 2][1];
		}
		Gob::gob_moveGoblin(Gob::gob_currentGoblin, click, 0);
		Gob::gob_animateObjects();
		Gob::gob_drawObjects();
		Gob::draw_blitInvalidated();
		frame++;
		benchmark::DoNotOptimize(Gob::draw_frontSurface->pixels);
	}
	Bench::check(state, Bench::countOtherThan(Gob::draw_frontSurface->pixels, 64000, 0) > 0, "nothing was drawn");
	Gob::gob_resetState();
}
BENCHMARK(BM_GoblinSceneFrame);

// The bench platform without its exit at quit: the game's end comes back to the bench.
class StayingSystem : public Bench::BenchSystem {
public:
	void quit() override {}
};

// A built game run to its end by the engine on the bench platform: intro.tot loads a goblin
// scene and plays 300 frames of it, then a MULT; the resident size in MB (target: at most 32).
void BM_GobGameResident(benchmark::State &state) {
	using namespace GobTest;
	double mb = 0;
	for (auto _ : state) {
		Bench::benchSystem();
		static StayingSystem staying;
		BenchFolder folder;
		MapObjectsFile m;
		for (int y = 14; y < 28; y++)
			for (int x = 0; x < 26; x++)
				m.pass[y][x] = 1;
		MapObject g;
		g.state = 18;
		// States 10 to 39, the goblins' state 18 among them, use layer 1, which is the one-frame
		// `still` below; states 0 to 9 use `walk`.
		for (int st = 0; st < 40; st++) {
			MapState e;
			e.layer = st < 10 ? 0 : 1;
			g.states[{st, 0}] = e;
		}
		m.goblins = {g, g, g};
		MultFile mult;
		mult.frameRate = 1000;
		mult.staticKeys = {{50, -1}};
		TotFile tot;
		tot.resourceTable = true;
		Bytes pixels(64 * 32, 3);
		ResourceItem sprite, pieces, anim;
		sprite.data = rle4Sprite(pixels);
		sprite.width = 64;
		sprite.height = 32;
		pieces.data = pieceTable({{0, 15, 0, 31}, {16, 31, 0, 31}});
		AnimLayer walk, still;
		for (int f = 0; f < 7; f++)
			walk.frames.push_back({{1, (uint8_t)(f % 2), 0, 0}});
		still.frames = {{{1, 1, 0, 0}}};
		anim.data = animResource({walk, still});
		tot.resources = {sprite, pieces, anim};
		ScriptAssembler &s = tot.script;
		// Writes the command number, the parameter count and then the parameters, so the count
		// can't disagree with the list: goblin(93, {2, 18}) gives the words 93, 2, 2, 18.
		auto goblin = [&s](int cmd, std::initializer_list<int> params) {
			s.cmd("goblin").w(cmd).w((int)params.size());
			for (int p : params)
				s.w(p);
		};
		s.block([&] {
			s.cmd("drawOperations").b(16).e(num(0)).w(1).w(2).w(1).w(64).w(32).w(0);
			s.cmd("drawOperations").b(20).w(0).w(0).w(320).w(200).w(1).r(var(100)).r(var(101)).r(var(102));
			// The next command is passed the variable's number, 200, not the name itself, so the
			// name has to be stored first.
			s.assign(strVar(200), str("scene.map"));
			goblin(1000, {200});
			for (int i = 0; i < 3; i++) {
				goblin(250, {i, 3 + 5 * i, 20});
				goblin(93, {i, 18});
			}
			goblin(1004, {});
			goblin(1005, {30, 31});
			s.whileDo({var(30), op("<"), num(300)}, [&] {
				goblin(1010, {});
				goblin(1002, {});
				goblin(1003, {});
				s.cmd("drawOperations").b(22);
				s.assign(var(30), {var(30), op("+"), num(1)});
			});
			goblin(1001, {});
			s.cmd("drawOperations").b(21);
			// The MULT names no statics or animations: no descriptions follow.
			s.cmd("drawOperations").b(0).w(30000);
			s.assign(var(57), num(-1));
			s.cmd("drawOperations").b(1).w(0);
			s.cmd("drawOperations").b(2).w(0);
		});
		Bytes code = tot.build();
		std::vector<ResourceItem> items(1);
		items[0].data = mult.build();
		Bytes common;
		StkWriter stk;
		stk.add("intro.tot", code).add("intro.ext", extFile(items, common)).add("scene.avo", m.build());
		folder.write("intro.stk", stk.build());
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		// The transient domain carries the path for this run; the key is removed after the engine
		// is deleted, as the folder goes away at the end of the pass.
		cm.set("path", Gob::data_gamePath, Common::ConfigManager::kTransientDomain);
		byte digest[16];
		char md5[33] = {};
		if (!Common::md5_file("intro.stk", digest, Gob::data_gamePath, 1024 * 1024)) {
			state.SkipWithError("cannot read the built game");
			return;
		}
		// Two hex digits and a terminator are written per byte, the next pair overwriting the
		// terminator. The last write fills places 30 to 32, which is why the buffer has 33.
		for (int i = 0; i < 16; i++)
			snprintf(md5 + 2 * i, 3, "%02x", digest[i]);
		// The game is built on the spot, so its checksum is put into a table made here. An entry
		// of nulls ends the table.
		Gob::GobGameDescription table[2] = {{"gob1", "bench", 1, md5}, {nullptr, nullptr, 0, nullptr}};
		GameDetector detector;
		Gob::GobEngine *vm = new Gob::GobEngine(&detector, &staying, table);
		vm->init(detector);
		vm->run();
		// Read while the engine object still exists, so what it holds after the game's end is
		// counted; after the delete the figure could be lower.
		mb = Bench::residentMB();
		delete vm;
		cm.removeKey("path", Common::ConfigManager::kTransientDomain);
	}
	state.counters["resident_MB"] = mb;
	Bench::check(state, mb > 0, "the game did not run");
}
BENCHMARK(BM_GobGameResident)->Iterations(1);

} // End of anonymous namespace
