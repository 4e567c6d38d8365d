// Kyrandia hot paths: the frame decoders and a scaled, layered character frame against a
// memcpy of their output, EMC dispatch, a busy room's main-loop frame, a full-screen WSA
// frame, findWay round three obstacles (the game's frame is 50 ms), the music player on the
// AdLib driver, and the memory a CD game holds.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "kyra/kyra.h"
#include "kyra/screen.h"
#include "kyra/sprites.h"
#include "kyra/script.h"
#include "kyra/sound.h"
#include "kyra/wsamovie.h"
#include "sound/mididrv.h"
#include "sound/midi_fixtures.h"
#include "sound/mixer.h"
#include "support/kyra/emc_assembler.h"
#include "support/kyra/kyra_builder.h"

#include "bench_system.h"

#include "bench_checks.h"
#include "yardstick.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using KyraTest::Bytes;

// A room-like picture: bands, gradients and some noise.
Bytes roomPicture() {
	Bytes image(64000);
	uint32_t seed = 7;
	for (int y = 0; y < 200; ++y) {
		for (int x = 0; x < 320; ++x) {
			// The fixed seed makes every call return the same picture, which the decoder checks
			// rely on when they call this again to compare. The multiplication is meant to wrap at
			// 32 bits.
			seed = seed * 1103515245 + 12345;
			// Without noise the values run from 16 at the top left to 16 + 24 + 21 = 61 at the
			// bottom right.
			uint8_t v = (uint8_t)(16 + y / 8 + (x / 40) * 3);
			// The top byte is below 40 in about 40 of 256 cases, so roughly one pixel in six
			// becomes noise. Noise can take any value, 0 included, and breaks up the long runs
			// that the encoders would otherwise find.
			if ((seed >> 24) < 40)
				v = (uint8_t)(seed >> 16);
			image[y * 320 + x] = v;
		}
	}
	return image;
}

// The yardstick for the page-sized benchmarks: the least that moving 64000 bytes costs on this
// machine.
void BM_MemcpyPage(benchmark::State &state) {
	const Bytes image = roomPicture();
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		Bench::escapedCopy(page.data(), image.data(), 64000);
	}
	Bench::check(state, memcmp(page.data(), image.data(), 64000) == 0, "nothing was copied");
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_MemcpyPage);

// A whole page copied but its colour 0, as the intro's logos and the scenes' objects are:
// the room picture with a third of each row left 0 in runs.
void BM_CopyRegionPage(benchmark::State &state) {
	Kyra::Screen screen(nullptr, nullptr);
	Bytes image = roomPicture();
	// The index runs on over the whole page, so 7 of every 21 pixels are cleared and the pattern
	// shifts from row to row, 320 not being a multiple of 21.
	for (int i = 0; i < 64000; ++i)
		if ((i / 7) % 3 == 0)
			image[i] = 0;
	memcpy(screen.getPagePtr(2), image.data(), 64000);
	const Yardstick::LoopClock clock;
	for (auto _ : state) {
		screen.copyRegion(0, 0, 0, 0, 320, 200, 2, 4);
		benchmark::DoNotOptimize(screen.getPagePtr(4));
	}
	Yardstick::report(state, clock, 64000);
	// The two pixels test both cases. Index 63999 lies in group 9142, which leaves 1 when divided
	// by 3, so it keeps its picture value; index 969 lies in group 138, a multiple of 3, so it is
	// colour 0 and must read 0 on page 4 too.
	Bench::check(state, screen.getPagePtr(4)[64000 - 1] == image[64000 - 1] && screen.getPagePtr(4)[3 * 320 + 9] == image[3 * 320 + 9],
	             "the page was not copied");
}
BENCHMARK(BM_CopyRegionPage);

void BM_DecodeFrame3Page(benchmark::State &state) {
	// Encoding happens once, before the loop, so that only the decoder is timed.
	const Bytes encoded = KyraTest::encodeRunLength(roomPicture());
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		Kyra::Screen::decodeFrame3(encoded.data(), (uint32)encoded.size(), page.data(), 64000);
		benchmark::DoNotOptimize(page.data());
	}
	Bench::check(state, memcmp(page.data(), roomPicture().data(), 64000) == 0, "the page was not decoded");
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrame3Page);

void BM_DecodeFrame4Page(benchmark::State &state) {
	const Bytes encoded = KyraTest::encodeLCW(roomPicture());
	std::vector<uint8_t> page(64000);
	for (auto _ : state) {
		Kyra::Screen::decodeFrame4(encoded.data(), (uint32)encoded.size(), page.data(), 64000);
		benchmark::DoNotOptimize(page.data());
	}
	Bench::check(state, memcmp(page.data(), roomPicture().data(), 64000) == 0, "the page was not decoded");
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrame4Page);

void BM_DecodeFrameDeltaPage(benchmark::State &state) {
	const Bytes from = roomPicture();
	Bytes to = from;
	// Every third byte is xored with bits 5 to 12 of its index. Where those are all 0, as for the
	// first 32 bytes, the byte stays the same, which is why the check counts the real differences
	// instead of assuming a third of the page.
	for (size_t i = 0; i < to.size(); i += 3)
		to[i] ^= (uint8_t)(i >> 5);
	const Bytes delta = KyraTest::encodeXorDelta(from, to);
	std::vector<uint8_t> page(64000 + 1024);
	for (auto _ : state) {
		// The page starts as zeros and not as the first picture, so after one pass it holds the
		// bare xor of the two: nonzero exactly where they differ. The check below depends on that.
		Kyra::Screen::decodeFrameDeltaPage(page.data(), (uint32)page.size(), delta.data(), (uint32)delta.size(), 320);
		benchmark::DoNotOptimize(page.data());
	}
	// Each pass xors the changes in again: an even number of passes leaves the page as it was.
	Bench::check(state, Bench::countOtherThan(page.data(), 64000, 0) == (state.iterations() % 2 ? Bench::countChanged(from.data(), to.data(), 64000) : 0),
	             "the delta was not applied");
	state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DecodeFrameDeltaPage);

// A 24 x 48 character frame, LCW-compressed, drawn at 90% scale behind the mask's layers.
void BM_DrawShapeScaledLayered(benchmark::State &state) {
	Kyra::Screen screen(nullptr, nullptr);
	screen.setAnimBlockPtr(3750);
	screen.setShapePages(5, 4);
	uint8 *mask = screen.getPagePtr(5);
	// The mask changes value just right of x = 160. The shape is drawn at x = 150 and is about 21
	// pixels wide after scaling (24 * 230 / 256), so it meets both values.
	for (int i = 0; i < 64000; ++i)
		mask[i] = (uint8)((i % 320) > 160 ? 5 : 1);
	Bytes pixels(24 * 48);
	// Three columns on either side are 0, the middle 18 hold 1 to 60 and never 0.
	for (size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = (uint8_t)((i % 24) < 3 || (i % 24) > 20 ? 0 : 1 + i % 60);
	const Bytes shape = KyraTest::shapeFile(24, 48, pixels, false, true);
	for (auto _ : state) {
		screen.drawShape(2, shape.data(), 150, 80, 0, 0x0804, 3, 230, 230);
		benchmark::DoNotOptimize(screen.getPagePtr(2));
	}
	Bench::check(state, Bench::countOtherThan(screen.getPagePtr(2), 64000, 0) > 0, "the shape was not drawn");
}
BENCHMARK(BM_DrawShapeScaledLayered);

// The plain-copy yardstick for the shape benchmark: 48 rows of 24 bytes at the same place,
// unscaled and unmasked. The source is all 5 on a page of zeros, so the check can ask for exactly
// 24 * 48 = 1152 nonzero bytes.
void BM_MemcpyShapeBlock(benchmark::State &state) {
	std::vector<uint8_t> src(24 * 48, 5), page(64000);
	for (auto _ : state) {
		for (int y = 0; y < 48; ++y)
			memcpy(page.data() + (80 + y) * 320 + 150, src.data() + y * 24, 24);
		benchmark::DoNotOptimize(page.data());
	}
	Bench::check(state, Bench::countOtherThan(page.data(), page.size(), 0) == src.size(), "nothing was copied");
}
BENCHMARK(BM_MemcpyShapeBlock);

// EMC dispatch: a counting loop of eight instructions a pass, run to its end.
void BM_EmcCountingLoop(benchmark::State &state) {
	KyraTest::EmcAssembler a;
	// Variable 0 is raised by 1 and compared with 30000 on each turn. At 29999 the test still
	// holds and the loop goes round; at 30000 it fails and ifNotJmp leaves for "end", a label that
	// is only placed afterwards.
	a.entry(0, "loop").label("loop").op("pushVar", 0).op("push", 1).eval("add").op("popVar", 0).op("pushVar", 0)
	    .op("push", 30000).eval("lt").ifNotJmp("end").jmp("loop");
	a.label("end").op("setRetAndJmp");
	const Bytes file = a.build();
	Kyra::ScriptHelper helper(nullptr);
	Kyra::ScriptData data;
	memset(&data, 0, sizeof(data));
	uint8 *copy = (uint8 *)malloc(file.size());
	memcpy(copy, file.data(), file.size());
	helper.loadScriptData("BENCH.EMC", copy, (uint32)file.size(), &data, nullptr, 0);
	int64_t instructions = 0;
	for (auto _ : state) {
		Kyra::ScriptState s;
		// The state is cleared for every pass, so the script's counter does not carry over and
		// each pass does the same work.
		memset(&s, 0, sizeof(s));
		helper.initScript(&s, &data);
		helper.startScript(&s, 0);
		// Each call runs one step of the script and returns false when it has ended; that last
		// call is not counted.
		while (helper.runScript(&s))
			++instructions;
	}
	helper.unloadScript(&data);
	state.counters["instructions/s"] = benchmark::Counter((double)instructions, benchmark::Counter::kIsRate);
	// Each pass counts to 30,000 in several instructions a step.
	Bench::check(state, instructions >= (int64_t)state.iterations() * 30000, "the script did not run");
}
BENCHMARK(BM_EmcCountingLoop);

// One main-loop frame (timers, scene animations, the redraw of every object, without the
// wait) of a built room with 11 scene animations, the walking player and 12 items.
void BM_MainLoopFrameBusyRoom(benchmark::State &state) {
	// mkdtemp writes the name it chose into this array, so it has to be writable, and dir points
	// into it.
	char dirTemplate[] = "/tmp/pellmar-kyra-bench-XXXXXX";
	const char *dir = mkdtemp(dirTemplate);
	if (!dir || !KyraTest::writeEditionFolder(dir, KyraTest::floppyEdition())) {
		state.SkipWithError("cannot write the game folder");
		return;
	}
	KyraTest::DatFile dat;
	dat.walkLimits = 0x8C30;
	dat.withShapeList = true;
	dat.shapes = {{0, 0, 0, 2, 16}, {1, 2, 0, 2, 16}};
	for (int i = 0; i < 11; ++i) {
		KyraTest::DatAnimation a;
		// The animations are spread over the room: x from 20 to 280, y cycling through 30, 60 and
		// 90, drawY from 60 to 110.
		a.x = (uint16)(20 + i * 26);
		a.y = (uint16)(30 + (i % 3) * 30);
		a.drawY = (uint16)(60 + i * 5);
		a.layered = 1;
		// The second word is 0 for even and 1 for odd animations, so neighbours do not run
		// identical commands.
		a.commands = {0xFF90, (uint16)(i & 1), 0xFF8A, 1, 0xFF8C, 0xFF92, 1, 0xFF8B};
		dat.animations.push_back(a);
	}
	KyraTest::writeFile(std::string(dir) + "/FOREST.DAT", dat.build());

	Bench::benchSystem();
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	cm.set("path", (std::string(dir) + "/").c_str(), Common::ConfigManager::kTransientDomain);
	cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
	GameDetector detector;
	// The table names the built file's actual checksum, so the engine's search for a known edition
	// can match it. The table keeps only the pointer from c_str(), so md5 has to outlive it.
	const std::string md5 = KyraTest::md5OfFile(std::string(dir) + "/GEMCUT.EMC");
	const Kyra::KyraGameDescription table[] = {{"kyra1", "bench", 0, 0x11, md5.c_str(), "GEMCUT.EMC"},
	                                           {nullptr, nullptr, 0, 0, nullptr, nullptr}};
	Kyra::KyraEngine *vm = new Kyra::KyraEngine(&detector, OSystem::instance(), table);
	vm->init(detector);
	vm->res_loadResources(0);
	vm->startup();
	// The items are put in room 5's table before that room is entered. They stand at x 30 to 272,
	// in four rows from y 100 to 124.
	for (int slot = 0; slot < 12; ++slot) {
		vm->_roomTable[5].itemsTable[slot] = (uint8)slot;
		vm->_roomTable[5].itemsXPos[slot] = (uint16)(30 + slot * 22);
		vm->_roomTable[5].itemsYPos[slot] = (uint8)(100 + (slot % 4) * 8);
	}
	vm->enterNewScene(5, 3, 0, 0, 1);
	Kyra::Character *player = vm->_currentCharacter;
	player->y1 = 110;
	int dx = 4;
	for (auto _ : state) {
		player->x1 = (int16)(player->x1 + dx);
		// One step past a limit turns the player round: from 280 he goes to 284, dx becomes -4,
		// and the next step brings him back to 280, which is inside the limits and does not turn
		// him again.
		if (player->x1 > 280 || player->x1 < 40)
			dx = -dx;
		// The walking frame follows the position, one frame for each 4 pixels, within 7 to 14: x =
		// 40 gives 7 + 10 % 8 = 9 and x = 44 gives 10. Every pass therefore has a changed player
		// to redraw.
		player->currentAnimFrame = (uint16)(7 + (player->x1 / 4) % 8);
		vm->animRefreshNPC(0);
		vm->updateGameTimers();
		vm->sprites()->updateSceneAnims();
		vm->updateAllObjectShapes();
		OSystem::instance()->delayMillis(50);
	}
	Bench::check(state, Bench::countOtherThan(Bench::benchSystem().screen(), 320 * 200, 0) > 0, "the room did not reach the screen");
	// The engine goes before its folder is removed, and the path is taken out of the settings so
	// that it does not point later benchmarks at a deleted folder.
	delete vm;
	cm.removeKey("path", Common::ConfigManager::kTransientDomain);
	const std::string cleanup = std::string("rm -rf '") + dir + "'";
	if (system(cleanup.c_str()) != 0)
		state.SetLabel("folder left behind");
}
BENCHMARK(BM_MainLoopFrameBusyRoom);

// A built game of an edition started into room 5 on the bench platform, in a folder of its own.
struct BenchGame {
	std::string dir;
	GameDetector detector;
	// These strings are members because table holds pointers into them; they have to stay
	// unchanged for as long as the engine may read the table.
	std::string md5, checkFile;
	// start() fills only the first row; the second stays all zero and ends the table.
	Kyra::KyraGameDescription table[2] = {};
	Kyra::KyraEngine *vm = nullptr;

	// Returns false when the folder cannot be made or written; vm is then still null and must not
	// be used. The checksum is taken after the files are written and before the table that points
	// to it is filled.
	bool start(const KyraTest::EditionFolder &edition) {
		char dirTemplate[] = "/tmp/pellmar-kyra-bench-XXXXXX";
		if (!mkdtemp(dirTemplate) || !KyraTest::writeEditionFolder(dirTemplate, edition))
			return false;
		dir = dirTemplate;
		Bench::benchSystem();
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", (dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		md5 = KyraTest::md5OfFile(dir + "/" + edition.checkFile);
		checkFile = edition.checkFile;
		table[0] = {"kyra1", "bench", 0, edition.features, md5.c_str(), checkFile.c_str()};
		vm = new Kyra::KyraEngine(&detector, OSystem::instance(), table);
		vm->init(detector);
		vm->res_loadResources(0);
		vm->loadFonts();
		vm->startup();
		return true;
	}
	// The engine is deleted first, while the detector, the table and the files it was given still
	// exist. After a failed start vm is null, which delete accepts, and the empty dir skips the
	// removal.
	~BenchGame() {
		delete vm;
		Common::ConfigManager::instance().removeKey("path", Common::ConfigManager::kTransientDomain);
		if (!dir.empty() && system((std::string("rm -rf '") + dir + "'").c_str()) != 0)
			fprintf(stderr, "kyra bench: %s left behind\n", dir.c_str());
	}
};

// One frame of a full-screen WSA movie shown on page 2 (a delta over the whole page);
// compare with BM_MemcpyPage.
void BM_WsaFullScreenFrame(benchmark::State &state) {
	BenchGame game;
	if (!game.start(KyraTest::floppyEdition())) {
		state.SkipWithError("cannot start the game");
		return;
	}
	const Bytes picture = roomPicture();
	std::vector<Bytes> frames;
	for (int k = 0; k < 4; ++k) {
		Bytes f = picture;
		// Each frame changes its own set of pixels: frame 0 every third by xor 1, frame 1 every
		// fourth by xor 18, up to frame 3 with every sixth by xor 52. Consecutive frames thus
		// differ all over the page.
		for (size_t i = k; i < f.size(); i += 3 + k)
			f[i] = (uint8_t)(f[i] ^ (k * 17 + 1));
		frames.push_back(f);
	}
	const Bytes file = KyraTest::wsaFile(frames, 320, 200);
	Kyra::WSAMovieV1 *wsa = Kyra::KyraEngine::wsa_openData("BENCH.WSA", file.data(), (uint32)file.size(), 0, nullptr, false);
	if (!wsa) {
		state.SkipWithError("the movie does not open");
		return;
	}
	int frame = 0;
	for (auto _ : state) {
		// Advanced before the call, so the frames are asked for in the order 1, 2, 3, 0: each is
		// the neighbour of the last, with the loop back to 0 included.
		frame = (frame + 1) % 4;
		game.vm->wsa_play(wsa, frame, 0, 0, 2);
	}
	Bench::check(state, Bench::countOtherThan(game.vm->screen()->getPagePtr(2), 64000, 0) > 32000, "the frames were not drawn");
	state.SetBytesProcessed((int64_t)state.iterations() * 64000);
	// The inverted rate gives seconds per pass times 2000, which is the percentage of a 50 ms
	// frame: a pass of 1 ms comes out as 2.
	state.counters["of_frame_pct"] =
	    benchmark::Counter((double)state.iterations() * 50 / 100000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	// The movie is closed through the engine, so this has to come before game goes out of scope
	// and deletes it.
	game.vm->wsa_close(wsa);
}
BENCHMARK(BM_WsaFullScreenFrame);

// An XMIDI song keeping six channels busy, looping, with an effect on a seventh channel.
MidiTest::Bytes busyXmidi(int channelBase, int notes) {
	MidiTest::Bytes ev;
	for (int c = 0; c < 6; ++c) {
		// The channel shares a byte with the event type, so channelBase + 5 must not exceed 15.
		// The callers use 0 and 6, which gives channels 0 to 5 and 6 to 11 without overlap.
		const byte ch = (byte)(channelBase + c);
		ev.insert(ev.end(), {(byte)(0xC0 | ch), (byte)(c * 9), (byte)(0xB0 | ch), 7, 100});
	}
	for (int n = 0; n < notes; ++n) {
		for (int c = 0; c < 6; ++c)
			ev.insert(ev.end(), {(byte)(0x90 | (channelBase + c)), (byte)(48 + c * 4 + n % 7), 100, 20});
		ev.push_back(24);
	}
	ev.insert(ev.end(), {0xFF, 0x2F, 0x00});
	return MidiTest::xmidiSingle(ev);
}

// The music player with a looping song and a repeated effect on the AdLib driver, in
// seconds of audio per CPU second (target: 300).
void BM_MusicPlayerAdlib(benchmark::State &state) {
	Bench::benchSystem();
	Audio::Mixer mixer;
	MidiDriver *driver = createAdlibMidiDriver(&mixer);
	// The driver is also the audio stream, so the loop can pull its samples directly and time
	// their making without going through the mixer.
	AudioStream *stream = dynamic_cast<AudioStream *>(driver);
	Kyra::MusicPlayer player(driver, nullptr);
	player.setVolume(255);
	const MidiTest::Bytes song = busyXmidi(0, 32), effect = busyXmidi(6, 4);
	uint8 *songData = (uint8 *)malloc(song.size()), *effectData = (uint8 *)malloc(effect.size());
	memcpy(songData, song.data(), song.size());
	memcpy(effectData, effect.data(), effect.size());
	player.playMusic(songData, (uint32)song.size());
	player.loadSoundEffectFile(effectData, (uint32)effect.size());
	// The song is looped because the number of passes is not known beforehand and it must not run
	// out.
	player.playTrack(0, true);
	std::vector<int16> buffer(1024);
	int blocks = 0;
	for (auto _ : state) {
		// The effect first starts at block 40 and again every 40 * 1024 samples.
		if (++blocks % 40 == 0)
			player.playSoundEffect(0);
		stream->readBuffer(buffer.data(), 1024);
		benchmark::DoNotOptimize(buffer.data());
	}
	// Only the last block is looked at; the count is in bytes, two for each sample.
	Bench::check(state, Bench::countOtherThan(buffer.data(), buffer.size() * 2, 0) > 0, "the music made no samples");
	state.counters["audio_s_per_cpu_s"] =
	    benchmark::Counter((double)state.iterations() * 1024 / Bench::kOutputRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MusicPlayerAdlib);

// findWay across a room with three obstacles between the player and the target.
void BM_FindWayThreeObstacles(benchmark::State &state) {
	BenchGame game;
	if (!game.start(KyraTest::floppyEdition())) {
		state.SkipWithError("cannot start the game");
		return;
	}
	uint8 *mask = game.vm->screen()->getPagePtr(5);
	memset(mask, 1, 64000);
	// Each wall is left, top, right, bottom, edges included. All three cover y = 100, so the
	// straight line from (30, 100) to (290, 100) is blocked three times and the search has to go
	// round. Setting bit 0x80 with |= keeps the 1 underneath.
	const int walls[3][4] = {{80, 60, 100, 130}, {150, 30, 170, 110}, {220, 70, 240, 135}};
	for (const auto &w : walls)
		for (int y = w[1]; y <= w[3]; ++y)
			for (int x = w[0]; x <= w[2]; ++x)
				mask[y * 320 + x] |= 0x80;
	int32 table[150];
	int moves = 0;
	for (auto _ : state) {
		// The last argument is the table's length in entries and has to match its declaration.
		moves = game.vm->findWay(30, 100, 290, 100, table, 150);
		benchmark::DoNotOptimize(table);
	}
	state.counters["moves"] = moves;
	Bench::check(state, moves > 0, "no way was found");
	state.counters["of_frame_pct"] =
	    benchmark::Counter((double)state.iterations() * 50 / 100000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindWayThreeObstacles);

// A built CD game started into room 5: the resident size in MB (target: at most 32).
void BM_CdGameResident(benchmark::State &state) {
	double mb = 0;
	for (auto _ : state) {
		BenchGame game;
		if (!game.start(KyraTest::cdEdition())) {
			state.SkipWithError("cannot start the game");
			return;
		}
		// Read while game is still in scope; at the end of the pass its destructor takes the
		// engine and the folder away.
		mb = Bench::residentMB();
	}
	state.counters["resident_MB"] = mb;
	Bench::check(state, mb > 0, "the game did not start");
}
// One pass is enough, as the result is a size and not a time, and each further pass would build
// and start a whole game again.
BENCHMARK(BM_CdGameResident)->Iterations(1);

} // End of anonymous namespace
