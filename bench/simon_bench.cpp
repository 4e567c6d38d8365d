// Simon engine hot paths: the Amiga unpacker against a plain copy, the MIDI player's tick
// with music and a sting against its period, the memory a Feeble Files game holds, and a
// frame of the small adventure's main loop against the frame period.
#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "common/stream.h"
#include "simon/midi.h"
#include "simon/simon.h"
#include "simon/sound.h"
#include "support/simon/simon_data.h"

#include "bench_system.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string unpackable64k() {
	std::string data;
	uint32_t x = 1;
	while (data.size() < 65536) {
		x = x * 1103515245 + 12345;
		if ((x >> 16) % 2 && data.size() > 256) {
			const size_t from = data.size() - 1 - (x >> 8) % 250, len = 2 + (x >> 24) % 30;
			for (size_t i = 0; i < len && data.size() < 65536; i++)
				data += data[from + i];
		} else {
			data += (char)(x >> 24);
		}
	}
	return data;
}

void BM_UnpackPkd64k(benchmark::State &state) {
	const std::string data = unpackable64k();
	const std::string packed = SimonData::pack(data);
	std::vector<byte> out(data.size());
	for (auto _ : state) {
		Simon::unpackPkdFile((const byte *)packed.data(), out.data(), (uint32)packed.size());
		benchmark::DoNotOptimize(out.data());
	}
	if (memcmp(out.data(), data.data(), data.size()))
		state.SkipWithError("unpacked bytes differ");
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_UnpackPkd64k);

void BM_PlainCopy64k(benchmark::State &state) {
	const std::string data = unpackable64k();
	std::vector<byte> out(data.size());
	for (auto _ : state) {
		Bench::escapedCopy(out.data(), data.data(), data.size());
	}
	Bench::check(state, memcmp(out.data(), data.data(), data.size()) == 0, "nothing was copied");
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_PlainCopy64k);

// A driver with channels that drops what it is sent, ticking on demand.
class SinkDriver : public MidiDriver {
public:
	class Sink : public MidiChannel {
	public:
		MidiDriver *owner = nullptr;
		byte n = 0;
		uint64_t *events = nullptr;
		MidiDriver *device() override { return owner; }
		byte getNumber() override { return n; }
		void release() override {}
		void send(uint32) override { ++*events; }
		void noteOff(byte) override { ++*events; }
		void noteOn(byte, byte) override { ++*events; }
		void programChange(byte) override {}
		void pitchBend(int16) override {}
		void controlChange(byte, byte) override {}
		void pitchBendFactor(byte) override {}
		void sendCustomInstrument(uint32, const byte *) override {}
	};
	SinkDriver() {
		for (int i = 0; i < 16; i++) {
			channels[i].owner = this;
			channels[i].n = (byte)i;
			channels[i].events = &events;
		}
	}
	int open() override { return 0; }
	void close() override {}
	void send(uint32) override {}
	void setTimerCallback(void *p, void (*f)(void *)) override {
		param = p;
		proc = f;
	}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override { return &channels[next++ % 16]; }
	MidiChannel *getPercussionChannel() override { return &channels[9]; }
	Sink channels[16];
	uint64_t events = 0;
	int next = 0;
	void *param = nullptr;
	void (*proc)(void *) = nullptr;
};

// A busy song: a note on every channel every few ticks, for minutes.
std::string busySong() {
	std::string events;
	for (int i = 0; i < 4000; i++) {
		const int ch = i % 16;
		events += (char)(i % 3 ? 0 : 4);
		events += (char)(0x90 | ch);
		events += (char)(40 + i % 40);
		events += (char)100;
		events += (char)1;
		events += (char)(0x80 | ch);
		events += (char)(40 + i % 40);
		events += (char)0;
	}
	events += std::string("\0\xFF\x2F\0", 4);
	std::string s = "MThd";
	SimonData::putBE32(s, 6);
	SimonData::putBE16(s, 0);
	SimonData::putBE16(s, 1);
	SimonData::putBE16(s, 96);
	s += "MTrk";
	SimonData::putBE32(s, (uint32_t)events.size());
	return s + events;
}

// One tick of the player with a tune and a sting playing; the tick period is 10 ms.
void BM_MidiPlayerTick(benchmark::State &state) {
	Bench::benchSystem();
	SinkDriver driver;
	Simon::MidiPlayer player;
	player.setOutputDriver(&driver);
	player.open();
	const std::string song = busySong();
	std::string sting = SimonData::stingsFile({SimonData::gmf(3, 70, 20000, false)});
	Common::MemoryReadStream songIn((const byte *)song.data(), (uint32)song.size());
	player.loadSmfSong(&songIn, 0);
	player.setLoopSong(true);
	player.startSong(0);
	Common::MemoryReadStream stingIn((const byte *)sting.data(), (uint32)sting.size());
	stingIn.seek(2);
	player.loadSmfSong(&stingIn, 0, true);
	const uint64_t before = driver.events;
	for (auto _ : state)
		driver.proc(driver.param);
	Bench::check(state, driver.events > before, "the song sent nothing");
	// Seconds per tick over the 10 ms period, in per cent.
	state.counters["of_period_pct"] =
	    benchmark::Counter((double)state.iterations() / 10000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MidiPlayerTick);


// A built game of a row, its zone 1 holding a full-screen background (image 1) and a 32 x
// 32 sprite image (image 2), with 30 sprites walking.
struct Scene {
	GameDetector detector;
	Simon::SimonEngine *vm = nullptr;
	std::string dir;

	// The engine on row over these files, written to a scratch folder, with the game data
	// loaded and the start-up subroutine run, as run() has it before its main loop.
	bool openFiles(int row, const std::map<std::string, std::string> &files) {
		Bench::benchSystem();
		char tmp[] = "/tmp/simon-bench-XXXXXX";
		if (!mkdtemp(tmp))
			return false;
		dir = tmp;
		SimonData::writeFiles(dir, files);
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", (dir + "/").c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "null", Common::ConfigManager::kTransientDomain);
		vm = new Simon::SimonEngine(&detector, OSystem::instance());
		vm->setGame(&Simon::gameTables().games[row]);
		vm->init(detector);
		vm->allocScreenBuffers();
		vm->makeItemHeap();
		vm->makeTablesHeap();
		vm->allocVgaMemory();
		vm->_sound = new Simon::Sound(vm, vm->fileNames(), vm->_mixer);
		vm->loadGameScriptFile(vm->fileNames()->gamepc_filename);
		vm->openGameArchive();
		return true;
	}

	bool open(int row, SimonData::Edition edition, SimonData::ZoneGame game) {
		std::map<std::string, std::string> files = SimonData::miniGame(edition);
		const bool ff = game == SimonData::kZoneFeeble;
		SimonData::ImageDef background, sprite;
		background.form = ff ? SimonData::kImageFeebleCompressed : SimonData::kImage4BitCompressed;
		background.width = ff ? 640 : 320;
		background.height = ff ? 480 : 200;
		for (int y = 0; y < background.height; y++)
			for (int x = 0; x < background.width; x++)
				background.pixels.push_back((uint8_t)(ff ? (x / 7 + y / 5) % 200 + 1 : (x / 7 + y / 5) % 15 + 1));
		sprite.form = ff ? SimonData::kImageFeebleCompressed : SimonData::kImage4BitCompressed;
		sprite.width = sprite.height = 32;
		for (int i = 0; i < 32 * 32; i++)
			sprite.pixels.push_back((uint8_t)((i % 5) ? (ff ? 30 + i % 9 : 1 + i % 9) : 0));
		SimonData::ZoneScriptFile z;
		z.game = game;
		SimonData::VgaScript bg(game);
		bg.op("SET_SPRITE_XY", {1, 0, 0, 2}).op("DELAY", {250}).end();
		SimonData::VgaScript walker(game);
		walker.op("SET_SPRITE_XY", {2, 1, 0, 0}).op("DELAY", {1});
		walker.op("SET_SPRITE_XY", {2, -1, 0, 0}).op("DELAY", {1});
		const int back = -(int)(walker.size() + (game == SimonData::kZoneSimon1 ? 4 : 3));
		walker.op("JUMP_REL", {back}).end();
		z.sprites = {{100, bg.bytes()}};
		for (int i = 1; i <= 30; i++)
			z.sprites.push_back({(uint16_t)(100 + i), walker.bytes()});
		z.palettes = {std::string(ff ? 768 : 96, '\x20')};
		const std::string script = z.build(), images = SimonData::imageFile(game, {background, sprite});
		if (game == SimonData::kZoneSimon2) {
			SimonData::Archive a;
			a.set(SimonData::textEntry(2, 1), SimonData::textFile(SimonData::miniTexts()));
			a.set(SimonData::tablesEntry(2, 1), SimonData::subroutineBlock(SimonData::miniTables(edition)));
			a.set(SimonData::simon2EffectsEntry(1), SimonData::soundArchive({SimonData::voc8(SimonData::tone8(64), 11025)}));
			a.set(2, script);
			a.set(3, images);
			files["SIMON2.GME"] = a.build();
		} else {
			files[SimonData::vgaFileName(2, 1)] = script;
			files[SimonData::vgaFileName(3, 2)] = images;
		}
		if (!openFiles(row, files))
			return false;
		vm->_mouseHideCount = 0;
		vm->_vgaWindowNum = 0;
		vm->loadSprite(0, 1, 100, 0, 0, 0);
		for (int i = 1; i <= 30; i++)
			vm->loadSprite(0, 1, 100 + i, (i * 3) % (ff ? 600 : 36), (i * 6) % (ff ? 440 : 160), 1);
		for (int t = 0; t < 4; t++)
			vm->vgaTimerCallback();
		return true;
	}
	~Scene() {
		delete vm;
		if (!dir.empty())
			system((std::string("rm -rf '") + dir + "'").c_str());
	}
};

// A Feeble Files game started with its 7.5 MB of VGA memory written through, as a long
// session fills it; the counter is the resident size in MB (the target is at most 32).
void BM_FeebleResident(benchmark::State &state) {
	double mb = 0;
	for (auto _ : state) {
		Scene scene;
		if (!scene.openFiles(38, SimonData::miniGame(SimonData::kFeeble))) {
			state.SkipWithError("no scratch folder");
			return;
		}
		memset(scene.vm->_vgaBufferBase, 0x55, scene.vm->_vgaBufferSize);
		mb = Bench::residentMB();
	}
	state.counters["resident_MB"] = mb;
}
BENCHMARK(BM_FeebleResident)->Iterations(1);
void frameTick(benchmark::State &state, int row, SimonData::Edition edition, SimonData::ZoneGame game, double periodMs) {
	Scene scene;
	if (!scene.open(row, edition, game)) {
		state.SkipWithError("no scene");
		return;
	}
	const uint16 ticks = scene.vm->_vgaWaitTicks;
	for (auto _ : state)
		scene.vm->vgaTimerCallback();
	// A tick that runs the scripts and draws counts itself.
	Bench::check(state, scene.vm->_vgaWaitTicks != ticks, "no frame ran");
	// Seconds per tick over the frame period, in per cent.
	state.counters["of_period_pct"] = benchmark::Counter((double)state.iterations() * periodMs / 100000.0,
	                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameTickSimon1(benchmark::State &state) {
	frameTick(state, 9, SimonData::kSimon1DosFloppy, SimonData::kZoneSimon1, 50);
}
void BM_FrameTickSimon2(benchmark::State &state) {
	frameTick(state, 27, SimonData::kSimon2Talkie, SimonData::kZoneSimon2, 45);
}
void BM_FrameTickFeeble(benchmark::State &state) {
	frameTick(state, 38, SimonData::kFeeble, SimonData::kZoneFeeble, 50);
}
BENCHMARK(BM_FrameTickSimon1);
BENCHMARK(BM_FrameTickSimon2);
BENCHMARK(BM_FrameTickFeeble);

// One image form drawn full screen, in pixels per second.
void drawForm(benchmark::State &state, SimonData::ImageForm form, int palette, int flags) {
	Scene scene;
	const bool ff = form == SimonData::kImageFeeble || form == SimonData::kImageFeebleCompressed;
	if (!scene.open(ff ? 38 : 9, ff ? SimonData::kFeeble : SimonData::kSimon1DosFloppy,
	                ff ? SimonData::kZoneFeeble : SimonData::kZoneSimon1)) {
		state.SkipWithError("no scene");
		return;
	}
	Simon::SimonEngine *vm = scene.vm;
	SimonData::ImageDef img;
	img.form = form;
	img.width = ff ? 640 : 320;
	img.height = ff ? 480 : 200;
	for (int i = 0; i < img.width * img.height; i++)
		img.pixels.push_back((uint8_t)(form == SimonData::kImage8BitPacked ? i % 31 + 1 : (ff || form == SimonData::kImage8Bit ? i % 200 + 1 : i % 15 + 1)));
	const std::string file = SimonData::imageFile(ff ? SimonData::kZoneFeeble : SimonData::kZoneSimon1, {img});
	vm->_zoneImages = (const byte *)file.data();
	vm->_zoneImagesSize = (uint32)file.size();
	vm->_vgaWindowNum = 0;
	byte record[10];
	vm->toGameUint16(record, 1);
	vm->toGameUint16(record + 2, (uint)palette);
	vm->toGameUint16(record + 4, 0);
	vm->toGameUint16(record + 6, 0);
	record[8] = ff ? (byte)flags : 0;
	record[9] = (byte)flags;
	// The image goes to the front buffer (the screen buffer while the front is not drawn on).
	// A masked image lets the back buffer show through its pixels.
	byte *front = vm->frontBuffer();
	const size_t screenBytes = (size_t)img.width * img.height;
	memset(front, 0, screenBytes);
	memset(vm->backBuffer(), 0x33, screenBytes);
	for (auto _ : state) {
		vm->setVgaScript(record, record, record + (ff ? 9 : 10));
		vm->vc10_draw();
	}
	Bench::check(state, Bench::countOtherThan(front, screenBytes, 0) > screenBytes / 2, "the image was not drawn");
	state.SetItemsProcessed((int64_t)state.iterations() * img.width * img.height);
}

void BM_Draw4Bit(benchmark::State &state) { drawForm(state, SimonData::kImage4Bit, 1, 0); }
void BM_Draw4BitCompressed(benchmark::State &state) { drawForm(state, SimonData::kImage4BitCompressed, 1, 0); }
void BM_Draw4BitMask(benchmark::State &state) { drawForm(state, SimonData::kImage4BitCompressed, 1, 0x20); }
void BM_Draw8Bit(benchmark::State &state) { drawForm(state, SimonData::kImage8Bit, 12, 0); }
void BM_Draw5BitPacked(benchmark::State &state) { drawForm(state, SimonData::kImage8BitPacked, 12, 0); }
void BM_DrawFeeble(benchmark::State &state) { drawForm(state, SimonData::kImageFeeble, 0, 0); }
void BM_DrawFeebleCompressed(benchmark::State &state) { drawForm(state, SimonData::kImageFeebleCompressed, 0, 0); }
BENCHMARK(BM_Draw4Bit);
BENCHMARK(BM_Draw4BitCompressed);
BENCHMARK(BM_Draw4BitMask);
BENCHMARK(BM_Draw8Bit);
BENCHMARK(BM_Draw5BitPacked);
BENCHMARK(BM_DrawFeeble);
BENCHMARK(BM_DrawFeebleCompressed);

// One frame of the main loop in the small adventure's hall, as the player sees it: the
// pointer moving over the floor, the key and the door (the name line follows it), the
// player's, the key's and the door's scripts and sprites over the room's picture, the
// interface with its windows, the screen update; against the frame period.
void adventureFrame(benchmark::State &state, int row, SimonData::Edition edition, uint periodMs) {
	Scene scene;
	if (!scene.openFiles(row, SimonData::adventureGame(edition))) {
		state.SkipWithError("no adventure");
		return;
	}
	Simon::SimonEngine *vm = scene.vm;
	// The first second's subroutine: the player enters the hall.
	vm->runSubroutine(1);
	vm->delay(1000);
	const SimonData::AdventureLayout &l = SimonData::adventureLayout(edition);
	const int spots[3][2] = {{150, 100}, {l.key.midX(), l.key.midY()}, {l.door.midX(), l.door.midY()}};
	int frame = 0;
	for (auto _ : state) {
		vm->_eventMouseX = spots[frame / 4 % 3][0];
		vm->_eventMouseY = spots[frame / 4 % 3][1];
		frame++;
		vm->delay(periodMs);
	}
	state.counters["of_period_pct"] = benchmark::Counter((double)state.iterations() * periodMs / 100000.0,
	                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AdventureFrameSimon1(benchmark::State &state) {
	adventureFrame(state, 15, SimonData::kSimon1DosCd, 50);
}
void BM_AdventureFrameSimon2(benchmark::State &state) {
	adventureFrame(state, 27, SimonData::kSimon2Talkie, 45);
}
BENCHMARK(BM_AdventureFrameSimon1);
BENCHMARK(BM_AdventureFrameSimon2);

// The screen update of a frame drawn over the whole screen against a plain copy of the frame.
void BM_UpdateScreen(benchmark::State &state) {
	Scene scene;
	if (!scene.open(9, SimonData::kSimon1DosFloppy, SimonData::kZoneSimon1)) {
		state.SkipWithError("no scene");
		return;
	}
	// A picture in the game's screen and back buffers (each update starts the next frame
	// from the back buffer), to be seen on the platform's screen.
	memset(scene.vm->frontBuffer(), 7, 64000);
	memset(scene.vm->backBuffer(), 7, 64000);
	Bench::benchSystem().clearScreen();
	for (auto _ : state) {
		// Taking the buffer marks every row written, as drawing over the whole screen does:
		// the update compares the whole frame and starts the next from the background.
		scene.vm->frontBuffer();
		scene.vm->updateScreen();
	}
	Bench::check(state, Bench::countOtherThan(Bench::benchSystem().screen(), 64000, 0) > 0, "nothing reached the screen");
	state.SetBytesProcessed((int64_t)state.iterations() * 64000);
}
BENCHMARK(BM_UpdateScreen);

void BM_FrameCopy(benchmark::State &state) {
	std::vector<byte> a(64000, 1), b(64000);
	for (auto _ : state) {
		Bench::escapedCopy(b.data(), a.data(), a.size());
	}
	Bench::check(state, b == a, "nothing was copied");
	state.SetBytesProcessed((int64_t)state.iterations() * 64000);
}
BENCHMARK(BM_FrameCopy);

// The main loop's own work in an idle frame: the pointer moving over 90 hit areas (the
// name line follows it) and the idle step, against the 50 ms period; the frame's
// animation tick is BM_FrameTick's.
void BM_IdleMainLoopFrame(benchmark::State &state) {
	Scene scene;
	if (!scene.open(9, SimonData::kSimon1DosFloppy, SimonData::kZoneSimon1)) {
		state.SkipWithError("no scene");
		return;
	}
	Simon::SimonEngine *vm = scene.vm;
	Simon::Item *item = vm->derefItem(3);
	for (uint i = 0; i < 90; i++)
		vm->addNewHitArea(10 + i, (i % 10) * 30, (i / 10) * 15, 28, 14, 0x81 | ((i % 2) << 8), 208, item);
	int x = 0;
	for (auto _ : state) {
		x = (x + 7) % 300;
		vm->_eventMouseX = x;
		vm->_eventMouseY = (x / 3) % 135;
		vm->handleMouseMoved();
		vm->idleStep();
	}
	// The pointer sweeps over the 90 areas: the one under it is named.
	Bench::check(state, vm->_namedHitArea != nullptr, "no hit area was found");
	state.counters["of_period_pct"] =
	    benchmark::Counter((double)state.iterations() * 50 / 100000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleMainLoopFrame);

// A scene whose zone 2 holds the subtitle charset (the letters, 6 x 8).
bool openSubtitleScene(Scene &scene) {
	if (!scene.open(9, SimonData::kSimon1DosFloppy, SimonData::kZoneSimon1))
		return false;
	std::map<int, SimonData::GlyphDef> glyphs;
	for (int c = 'a'; c <= 'z'; c++) {
		SimonData::GlyphDef g;
		g.width = 6;
		g.height = 8;
		for (int i = 0; i < 48; i++)
			g.pixels.push_back((uint8_t)((i + c) % 3 ? 1 + c % 14 : 0));
		glyphs[c] = g;
	}
	SimonData::ZoneScriptFile z;
	z.game = SimonData::kZoneSimon1;
	SimonData::VgaScript wait(SimonData::kZoneSimon1);
	wait.op("DELAY", {100}).end();
	z.sprites = {{1, wait.bytes()}, {200, wait.bytes()}};
	SimonData::writeFiles(scene.dir, {{SimonData::vgaFileName(4, 1), z.build()},
	                                  {SimonData::vgaFileName(5, 2), SimonData::charsetImageFile(SimonData::kZoneSimon1, glyphs).bytes}});
	scene.vm->loadZoneLocked(2);
	return scene.vm->_vgaBufferPointers[2].imageFile != nullptr;
}

std::string subtitle200() {
	std::string text;
	for (int i = 0; text.size() < 200; i++)
		text += std::string(1 + i % 7, (char)('a' + i % 26)) + " ";
	text.resize(200);
	return text;
}

// printText of a 200-letter subtitle: the line layout, the rendering and its sprite.
void BM_PrintTextSubtitle(benchmark::State &state) {
	Scene scene;
	if (!openSubtitleScene(scene)) {
		state.SkipWithError("no subtitle scene");
		return;
	}
	const std::string text = subtitle200();
	const std::vector<unsigned char> before = Bench::snapshot(scene.vm->_vgaBufferBase, scene.vm->_vgaBufferSize);
	for (auto _ : state)
		scene.vm->printText(1, 2, text.c_str(), 40, 60, 240);
	Bench::check(state, Bench::countChanged(before.data(), scene.vm->_vgaBufferBase, scene.vm->_vgaBufferSize) > 0,
	             "no text was rendered");
}
BENCHMARK(BM_PrintTextSubtitle);

// render_string of the same subtitle in five lines of 240 pixels.
void BM_RenderStringSubtitle(benchmark::State &state) {
	Scene scene;
	if (!openSubtitleScene(scene)) {
		state.SkipWithError("no subtitle scene");
		return;
	}
	std::string text = subtitle200();
	for (int i = 40; i < 200; i += 40)
		text[i] = '\n';
	const std::vector<unsigned char> before = Bench::snapshot(scene.vm->_vgaBufferBase, scene.vm->_vgaBufferSize);
	for (auto _ : state)
		scene.vm->render_string(1, 198, 240, 50, text.c_str());
	Bench::check(state, Bench::countChanged(before.data(), scene.vm->_vgaBufferBase, scene.vm->_vgaBufferSize) > 0,
	             "no text was rendered");
	state.SetItemsProcessed((int64_t)state.iterations() * 200);
}
BENCHMARK(BM_RenderStringSubtitle);

// A save and a load of a built game.
void BM_SaveAndLoad(benchmark::State &state) {
	Scene scene;
	if (!scene.open(9, SimonData::kSimon1DosFloppy, SimonData::kZoneSimon1)) {
		state.SkipWithError("no scene");
		return;
	}
	for (auto _ : state) {
		if (!scene.vm->saveGame(998, "bench") || !scene.vm->loadGame(998)) {
			state.SkipWithError("the save or the load failed");
			break;
		}
	}
	remove(scene.vm->saveFileName(998));
}
BENCHMARK(BM_SaveAndLoad);

} // End of anonymous namespace
