// The SCUMM chip players: one second of busy music rendered, in seconds of audio per CPU
// second (the items-per-second counter counts output frames).
#include "base/gameDetector.h"
#include "scumm/detection.h"
#include "scumm/player_mod.h"
#include "scumm/player_nes.h"
#include "scumm/player_v2a.h"
#include "scumm/player_v3a.h"
#include "sound/mixer.h"
#include "scumm/player_v2.h"
#include "scumm/resource.h"
#include "scumm/scumm.h"
#include "scumm/scumm_v2.h"
#include "support/scumm/chip_sounds.h"

#include "bench_checks.h"
#include "bench_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

// An engine of the game on the platform with sound slots made at run time.
Scumm::ScummEngine *chipEngine(const char *gameid, int platform, int version) {
	Bench::benchSystem();
	// One detector serves all the engines built here, so it is not freed with them; each call only
	// gives it the new game's name.
	static GameDetector *detector = new GameDetector();
	detector->_targetName = gameid;
	// A copy of the table entry, so that changing the platform leaves the entry as it was for the
	// next caller.
	Scumm::ScummGameEntry game = *Scumm::findGameEntry(gameid);
	game.platform = platform;
	const byte md5[16] = {0};
	Scumm::ScummEngine *vm = new Scumm::ScummEngine_v2(detector, OSystem::instance(), game, md5, 0);
	Scumm::g_currentScummEngine = vm;
	// Set by hand after construction: the constructor still sees the version of the table entry,
	// and the engine class is the version 2 one whatever number is passed.
	vm->_version = (uint8)version;
	vm->allocResTypeData(Scumm::rtSound, 0, 256, "sound", 0);
	vm->res._maxHeapThreshold = 64u << 20;
	vm->res._minHeapThreshold = 32u << 20;
	return vm;
}

// Replaces sound nr with a copy of data, so the caller may pass a temporary string. The number has
// to fit the 256 slots made in chipEngine.
void putSound(Scumm::ScummEngine *vm, int nr, const std::string &data) {
	vm->res.nukeResource(Scumm::rtSound, nr);
	byte *p = vm->res.createResource(Scumm::rtSound, nr, (uint32)data.size());
	memcpy(p, data.data(), data.size());
}

// Renders one second per iteration from a stream whose sound restarts when it ends.
void renderSeconds(benchmark::State &state, AudioStream &stream, Scumm::MusicEngine &player, int nr) {
	const int rate = stream.getRate();
	const int ch = stream.isStereo() ? 2 : 1;
	std::vector<int16> buf(512 * ch);
	size_t heard = 0;
	for (auto _ : state) {
		// Whole blocks of 512 frames until the second is covered: at a rate of 44100 that is 87
		// blocks, or 44544 frames.
		for (int done = 0; done < rate; done += 512)
			stream.readBuffer(buf.data(), 512 * ch);
		// Looked at once per iteration, after the blocks: a sound that ends in mid-second stays
		// silent until the next one.
		if (!player.getSoundStatus(nr))
			player.startSound(nr);
		benchmark::DoNotOptimize(buf.data());
		// Counts bytes, hence twice the number of samples, and only in the last block of each
		// second. A single non-zero byte over the whole run satisfies the check below.
		heard += Bench::countOtherThan(buf.data(), buf.size() * 2, 0);
	}
	Bench::check(state, heard > 0, "the player made no samples");
	state.SetItemsProcessed(state.iterations() * rate);
}

// All four channels busy with notes, vibrato and noise.
std::string busyV2Sound() {
	V2Scripts s;
	// The same four scripts go to the speaker and the PCjr half, so both arguments of the
	// benchmark play the same music.
	for (int dev = 0; dev < 2; dev++) {
		std::string *ch = dev ? s.pcjr : s.speaker;
		// The v2Set(38, ...) ahead of the note and the v2Loop(38, ...) after it share the number
		// 38; change them together.
		ch[0] = v2Freqmod(0) + v2Set(32, 40) + v2Set(34, 200) + v2Hull(14) + v2Set(38, 200) + v2Note(0, 9, 48) +
		        v2Loop(38, -6) + v2Set(0, 0);
		ch[1] = v2Freqmod(4) + v2Set(32, 16) + v2Set(34, 100) + v2Hull(16) + v2Set(38, 200) + v2Note(1, 10, 43) +
		        v2Loop(38, -6) + v2Set(0, 0);
		ch[2] = v2Hull(18) + v2Set(6, 2) + v2Set(38, 200) + v2Note(2, 11, 60) + v2Loop(38, -6) + v2Set(0, 0);
		ch[3] = v2Set(38, 200) + v2Note(3, 9, 14) + v2Loop(38, -6) + v2Set(0, 0);
	}
	return v2Sound(4, 5, false, s);
}

void BM_PlayerV2(benchmark::State &state) {
	Scumm::ScummEngine *vm = chipEngine("maniac", Common::kPlatformPC, 2);
	putSound(vm, 1, busyV2Sound());
	std::unique_ptr<Scumm::Player_V2> player(new Scumm::Player_V2(vm, state.range(0) != 0));
	player->startSound(1);
	// The player is passed twice, once as the stream that is read and once as the music engine
	// that is asked for its status and restarted.
	renderSeconds(state, *player, *player, 1);
	// The player was built on the engine and must go first. Left to the unique_ptr, it would be
	// destroyed at the closing brace, after the engine.
	player.reset();
	delete vm;
}
BENCHMARK(BM_PlayerV2)->Arg(0)->Arg(1)->ArgName("pcjr");

void BM_PlayerV1(benchmark::State &state) {
	Scumm::ScummEngine *vm = chipEngine("maniac", Common::kPlatformPC, 1);
	std::string speaker = words({0xFFFE, 1, 11930, 1000, 1400, 8, 1, 3, 3000, 3300, 1, 0xFFFD});
	std::string pcjr = words({0xFFFE, 0, 2000, 16, 16, 16, 16, 15, 1, 4, 1, 2, 100, 127, 0xFFFE});
	putSound(vm, 1, v1Sound(5, false, speaker, pcjr));
	std::unique_ptr<Scumm::Player_V1> player(new Scumm::Player_V1(vm, state.range(0) != 0));
	player->startSound(1);
	renderSeconds(state, *player, *player, 1);
	player.reset();
	delete vm;
}
BENCHMARK(BM_PlayerV1)->Arg(0)->Arg(1)->ArgName("pcjr");

// The APU emulated cycle by cycle under four busy channels.
void BM_PlayerNES(benchmark::State &state) {
	Scumm::ScummEngine *vm = chipEngine("maniac", Common::kPlatformNES, 1);
	const std::string stream = nesPlay(0) + nesPlay(1) + nesPlay(2) + nesPlay(3) + nesDelay(5, 20) + nesPlay(4) +
	                           nesRelease(5, 7) + nesDelay(5, 15) + nesLoop();
	putSound(vm, 1, nesMusic(5, {4, 7, 10, 13, 2}, {33, 28, 21, 5, 40}, stream));
	std::unique_ptr<Scumm::Player_NES> player(new Scumm::Player_NES(vm));
	player->setMusicVolume(255);
	player->startSound(1);
	renderSeconds(state, *player, *player, 1);
	player.reset();
	delete vm;
}
BENCHMARK(BM_PlayerNES);

// 24 looping channels at different rates with the 60 Hz update running.
void BM_PlayerMOD24(benchmark::State &state) {
	Scumm::ScummEngine *vm = chipEngine("maniac", Common::kPlatformAmiga, 2);
	std::unique_ptr<Scumm::Player_MOD> mod(new Scumm::Player_MOD(vm->_mixer));
	// Static, so that the lambda can count without a capture and still convert to a plain function
	// pointer.
	static int ticks;
	mod->setUpdateProcedure([](void *) { ticks++; }, nullptr, 60);
	for (int i = 1; i <= 24; i++) {
		const int size = 2000 + 37 * i;
		// Each channel gets a block of its own from malloc, which is handed over with startChannel
		// and not freed here.
		int8 *sample = (int8 *)malloc(size);
		// A sawtooth from -64 to at most 63 that climbs i + 3 per sample: channel 1 runs -64, -60
		// and so on to 60, then starts over after 32 samples.
		for (int j = 0; j < size; j++)
			sample[j] = (int8)((j * (i + 3)) & 0x7F) - 64;
		// The divisor grows with the channel, from 143 for a rate of 25031 on channel 1 to 672 for
		// 5326 on channel 24. The last argument runs from -117 to 113, within an int8.
		mod->startChannel(i, sample, size, 3579545 / (120 + 23 * i), 200, 0, size, (int8)(i * 10 - 127));
	}
	const int rate = mod->getRate();
	std::vector<int16> buf(1024);
	for (auto _ : state) {
		// 1024 samples are 512 stereo frames; two channels are taken for granted here, where
		// renderSeconds asks the stream.
		for (int done = 0; done < rate; done += 512)
			mod->readBuffer(buf.data(), 1024);
		benchmark::DoNotOptimize(buf.data());
	}
	Bench::check(state, Bench::countOtherThan(buf.data(), buf.size() * 2, 0) > 0, "the channels made no samples");
	state.SetItemsProcessed(state.iterations() * rate);
	mod.reset();
	delete vm;
}
BENCHMARK(BM_PlayerMOD24);

// A premix stream's second, through the engine's mixer, for the Amiga players whose mixer is
// their own.
void mixSeconds(benchmark::State &state, Scumm::ScummEngine *vm, Scumm::MusicEngine &player, int nr) {
	const int rate = (int)vm->_mixer->getOutputRate();
	std::vector<int16> buf(1024);
	size_t heard = 0;
	for (auto _ : state) {
		// The callback takes its length in bytes: 2048 bytes are 1024 samples of 16 bits, or 512
		// stereo frames, which is the step of the loop.
		for (int done = 0; done < rate; done += 512)
			Audio::Mixer::mixCallback(vm->_mixer, (byte *)buf.data(), 2048);
		// Only sound nr is started again; a second sound laid over it is not looked at.
		if (!player.getSoundStatus(nr))
			player.startSound(nr);
		benchmark::DoNotOptimize(buf.data());
		heard += Bench::countOtherThan(buf.data(), buf.size() * 2, 0);
	}
	Bench::check(state, heard > 0, "the player made no samples");
	state.SetItemsProcessed(state.iterations() * rate);
}

// Looped four-channel music with notes on every Amiga channel, and a siren over it.
void BM_PlayerV2A(benchmark::State &state) {
	Scumm::ScummEngine *vm = chipEngine("maniac", Common::kPlatformAmiga, 2);
	std::string lists[4];
	for (int n = 0; n < 4; n++) {
		for (int i = 0; i < 10; i++)
			lists[n] += v2aNote(i * 6, 300 + 40 * n + 10 * i, 5, n, 0);
		lists[n] += v2aEndOfList();
	}
	// The pieces are placed by offset, so the lists are cut at 176 bytes: the one at 1110 ends by
	// 1286, short of the next at 1302, and that one by 1478, short of 1494.
	putSound(vm, 1, v2aSound(0x42F9469Fu, 2900,
	                         {{1110, lists[0].substr(0, 176)},
	                          {1302, lists[1].substr(0, 176)},
	                          {1494, v2aEndOfList()},
	                          {1510, v2aEndOfList()},
	                          {1526, v2aInstrument(0, 128, 0, 128, 64)},
	                          {1590, v2aEnvelope({180, 170, 160, 150})},
	                          {2614, squareWave(256, 32, 90)}}));
	putSound(vm, 2, v2aSound(0x15606D06u, 600, {}));
	std::unique_ptr<Scumm::Player_V2A> player(new Scumm::Player_V2A(vm));
	player->startSound(1);
	player->startSound(2);
	mixSeconds(state, vm, *player, 1);
	player.reset();
	delete vm;
}
BENCHMARK(BM_PlayerV2A);

// A repeating Loom song of overlapping notes and a looping effect over it.
void BM_PlayerV3A(benchmark::State &state) {
	Scumm::ScummEngine *vm = chipEngine("maniac", Common::kPlatformAmiga, 3);
	// The engine comes from another game's entry, so the id is changed before the player is built
	// and any sound started.
	vm->_gameId = Scumm::GID_LOOM;
	// Sound 79 is never started itself; it holds the instruments and has to be in place before the
	// song begins.
	putSound(vm, 79, v3aInstruments(true, 9, squareWave(64, 16, 90), squareWave(128, 16, 90), {0, 1, 2, 3, 3, 3}, 0));
	std::string events;
	// The second number cycles through 40, 45 and so on to 65 every six notes. Each fourth note is
	// followed by an extra event of zeros with length 10, which makes 20 events before the repeat.
	for (int i = 0; i < 16; i++)
		events += v3aNote(i % 9, 40 + (i * 5) % 30, 100, 40) + (i % 4 == 3 ? v3aNote(0, 0, 0, 10) : std::string());
	putSound(vm, 1, v3aSong(events + v3aRepeat()));
	putSound(vm, 2, v3aEffect(squareWave(500, 20, 70), 400, 50, true));
	std::unique_ptr<Scumm::Player_V3A> player(new Scumm::Player_V3A(vm));
	player->startSound(1);
	player->startSound(2);
	mixSeconds(state, vm, *player, 1);
	player.reset();
	delete vm;
}
BENCHMARK(BM_PlayerV3A);

} // End of anonymous namespace
