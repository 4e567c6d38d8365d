// The room pictures of versions 1 and 2 drawn strip by strip: version 2 column streams
// through their strip table, C64 cells and NES tiles, in pixels a second against a memcpy of
// the same pixels.
#include "base/gameDetector.h"
#include "scumm/detection.h"
#include "scumm/gfx.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v2.h"
#include "support/scumm/blocks.h"
#include "support/scumm/image_old.h"

#include "bench_checks.h"
#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

// Both must stay multiples of 8: the code below divides them into 40 strips of 8 pixels and, for
// the C64 room, 16 rows of cells.
const int kWidth = 320, kHeight = 128;

// A linear congruential generator: a given seed yields the same bytes on every run, so runs stay
// comparable. The modulo must lie in 1 to 256 for the value to fit a byte. Seed 1 steps to
// 1103527590, whose upper half is 16838, giving 6 with modulo 16.
std::vector<uint8_t> noise(size_t n, uint32_t seed, int modulo) {
	std::vector<uint8_t> out(n);
	for (size_t i = 0; i < n; i++) {
		seed = seed * 1103515245u + 12345u;
		out[i] = (uint8_t)((seed >> 16) % modulo);
	}
	return out;
}

// An engine of the game with its bands and the room as room 1, entered.
Scumm::ScummEngine *engineWithRoom(const char *gameid, int platform, int version, const std::string &room,
                                   uint32 imageOffset) {
	Bench::benchSystem();
	// One detector serves every call and is never freed; only its target name changes.
	static GameDetector *detector = new GameDetector();
	detector->_targetName = gameid;
	// A copy, so the platform set next leaves the game table alone. The pointer is not tested, so
	// gameid has to be one the table knows.
	Scumm::ScummGameEntry game = *Scumm::findGameEntry(gameid);
	game.platform = platform;
	const byte md5[16] = {0};
	Scumm::ScummEngine *vm;
	if (platform == Common::kPlatformC64)
		vm = new Scumm::ScummEngine_c64(detector, OSystem::instance(), game, md5, 0);
	else
		vm = new Scumm::ScummEngine_v2(detector, OSystem::instance(), game, md5, 0);
	Scumm::g_currentScummEngine = vm;
	// init() is not called here, so the version, the counts, the arrays and the screens are set up
	// by hand.
	vm->_version = version;
	vm->_numCostumes = 80;
	vm->_numRooms = 4;
	vm->readMAXS(0);
	vm->allocateArrays();
	vm->allocResTypeData(Scumm::rtBuffer, 0, 10, "buffer", 0);
	vm->res._maxHeapThreshold = 64u << 20;
	vm->res._minHeapThreshold = 32u << 20;
	vm->initScreens(16, 16 + kHeight);
	byte *p = vm->res.createResource(Scumm::rtRoom, 1, (uint32)room.size());
	memcpy(p, room.data(), room.size());
	vm->_roomResource = 1;
	vm->_roomWidth = kWidth;
	vm->_roomHeight = kHeight;
	vm->initBGBuffers(kHeight);
	// An identity map, so colour numbers pass through unchanged.
	for (int i = 0; i < 256; i++)
		vm->_roomColorMap[i] = (byte)i;
	// Both sets get the same 128 tiles of 16 bytes, and they must exist before the base tiles are
	// decoded.
	if (platform == Common::kPlatformNES) {
		const std::string tiles = nesTileSet(noise(16 * 128, 3, 256), 128);
		for (int set : {37, 38}) {
			byte *t = vm->res.createResource(Scumm::rtCostume, set, (uint32)tiles.size());
			memcpy(t, tiles.data(), tiles.size());
		}
		vm->decodeNESBaseTiles();
	}
	// This comes last because it reads the finished room. The offset has to be the one later given
	// to drawAllStrips().
	vm->gdi.roomChanged(vm->getResourceAddress(Scumm::rtRoom, 1), imageOffset, 0);
	return vm;
}

// Every strip of the room, one at a time as a scrolling camera asks for them.
void drawAllStrips(benchmark::State &state, Scumm::ScummEngine *vm, uint32 imageOffset) {
	// Takes over the engine from engineWithRoom() and deletes it at the end, so each benchmark
	// builds its own.
	Scumm::VirtScreen *vs = &vm->_virtScreens[Scumm::kMainVirtScreen];
	const byte *image = vm->getResourceAddress(Scumm::rtRoom, 1) + imageOffset;
	// Cleared once, outside the timing, so that any other value found after the loop was put there
	// by drawing.
	memset(vs->pixels, 0, (size_t)vs->pitch * vs->h);
	for (auto _ : state) {
		// The strip number serves as both source and destination, so strip s lands at column s and
		// 40 calls cover the width.
		for (int s = 0; s < kWidth / 8; s++)
			vm->gdi.drawBitmap(image, vs, s, 0, kWidth, kHeight, s, 1, 0);
		benchmark::DoNotOptimize(vs->backPixels[0]);
	}
	// More than 10,240 pixels must differ from 0; colour 0 itself may occur in a picture, so a
	// full count is not asked for.
	Bench::check(state, Bench::countOtherThan(vs->pixels, (size_t)vs->pitch * vs->h, 0) > (size_t)kWidth * kHeight / 4,
	             "the strips were not drawn");
	state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
	state.counters["pixels/s"] = benchmark::Counter((double)kWidth * kHeight, benchmark::Counter::kIsIterationInvariantRate);
	delete vm;
}

// Mostly flat patches 13 wide and 7 high, with noise in one of every 16 small 3 by 5 patches, so
// runs and detail mix. At x 26, y 14 the first sum is 8 + 2, not a multiple of 16, so the pixel is
// 2 + 2 = 4.
void BM_Version2StripsFromTable(benchmark::State &state) {
	Picture picture(kWidth, kHeight);
	const std::vector<uint8_t> r = noise((size_t)kWidth * kHeight, 5, 16);
	for (int x = 0; x < kWidth; x++)
		for (int y = 0; y < kHeight; y++)
			picture.at(x, y) = (uint8_t)((x / 3 + y / 5) % 16 == 0 ? r[(size_t)x * kHeight + y] : (x / 13 + y / 7) % 16);
	std::vector<std::vector<uint8_t>> mask(kWidth / 8, std::vector<uint8_t>(kHeight, 0));
	for (int s = 0; s < kWidth / 8; s++)
		for (int y = kHeight / 2; y < kHeight; y++)
			mask[s][y] = (uint8_t)(s * y);
	// The picture follows an empty block, and the offset 4 passed twice below must point at it.
	const std::string room = oldBlock(0x4F52, "") + v2Image(picture, mask);
	drawAllStrips(state, engineWithRoom("zak", Common::kPlatformPC, 2, room, 4), 4);
}
BENCHMARK(BM_Version2StripsFromTable);

// Table sizes match the ranges of the numbers that index them: 2048 bytes make 256 characters of 8
// bytes, and 64 bytes make the 8 mask characters.
void BM_C64RoomStrips(benchmark::State &state) {
	C64Room r;
	r.columns = kWidth / 8;
	r.rows = kHeight / 8;
	r.charset = noise(2048, 1, 256);
	r.cells = noise((size_t)r.columns * r.rows, 2, 256);
	r.cellColors = noise((size_t)r.columns * r.rows, 3, 16);
	r.maskCells = noise((size_t)r.columns * r.rows, 4, 8);
	r.maskChars = noise(64, 5, 256);
	drawAllStrips(state, engineWithRoom("maniac", Common::kPlatformC64, 1, c64RoomBlock(r), 0), 0);
}
BENCHMARK(BM_C64RoomStrips);

void BM_NesRoomStrips(benchmark::State &state) {
	NesRoom r;
	r.width = kWidth / 8;
	r.tileSet = 1;
	for (int i = 0; i < 16; i++)
		r.palette[i] = (uint8_t)(0x10 + i);
	// Tile numbers stay below 128, the size of the tile set engineWithRoom() makes.
	r.tiles = noise((size_t)16 * r.width, 7, 128);
	r.attributes = noise(64, 8, 256);
	r.maskCount = 1;
	r.maskWidth = 8;
	r.masks = noise(16 * 8, 9, 256);
	drawAllStrips(state, engineWithRoom("maniac", Common::kPlatformNES, 1, nesRoomBlock(r), 0), 0);
}
BENCHMARK(BM_NesRoomStrips);

// The floor: the same pixels copied strip by strip.
void BM_MemcpyOfTheSamePixels(benchmark::State &state) {
	// The target starts as zeros and the source as sevens, so the final comparison holds only if
	// the strips covered every pixel.
	std::vector<byte> src((size_t)kWidth * kHeight, 7), dst((size_t)kWidth * kHeight);
	for (auto _ : state) {
		for (int s = 0; s < kWidth / 8; s++)
			for (int y = 0; y < kHeight; y++)
				memcpy(&dst[(size_t)y * kWidth + 8 * s], &src[(size_t)y * kWidth + 8 * s], 8);
		benchmark::DoNotOptimize(dst[0]);
	}
	Bench::check(state, dst == src, "nothing was copied");
	state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
	state.counters["pixels/s"] = benchmark::Counter((double)kWidth * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MemcpyOfTheSamePixels);

} // End of anonymous namespace
