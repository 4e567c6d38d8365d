// Beneath a Steel Sky music: the sequencer with AdLib output rendering one second of music, and
// one second of polls of the General MIDI and MT-32 channel interpreters, in seconds of music
// per CPU second. The real release's section music when it is found, else a synthetic piece.
#include "common/file.h"
#include "sky/adlibmusic.h"
#include "sky/disk.h"
#include "sky/gmmusic.h"
#include "sky/mt32music.h"
#include "sky/sky.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"

#include "../test/sky/music_builder.h"
#include "bench_checks.h"
#include "bench_system.h"
#include "../test/support/game_data.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kPollsPerSecond = 50;

std::string skyDataDir() {
	return TestSupport::gameDataDir("sky", {"sky.dnr", "sky.dsk", "sky.cpt"});
}

// Four looping channels of notes every few ticks with volume and pitch changes between them.
std::vector<SkyTest::MusicFile::Piece> syntheticPieces() {
	SkyTest::MusicFile::Piece piece{120, 192, {}};
	for (byte c = 0; c < 4; c++) {
		std::vector<byte> code = {0, (byte)(0x80 | c), 0, 0x92, c, 0, 0x9C};
		for (byte n = 0; n < 16; n++) {
			const byte note = (byte)(36 + 7 * c + n);
			code.insert(code.end(), {3, note, 100, 2, 0x96, (byte)(80 + n), 1, 0x95, (byte)(60 + n), 2, 0x90, note});
		}
		code.insert(code.end(), {1, 0x98});
		piece.channels.push_back(code);
	}
	return {piece};
}

// A data disk in a scratch folder with the synthetic AdLib and MIDI files of section 0.
std::string writeSyntheticDisk() {
	char dirTemplate[] = "/tmp/sky_music_bench_XXXXXX";
	const char *dir = mkdtemp(dirTemplate);
	if (!dir)
		return std::string();
	SkyTest::MusicFile adlib = SkyTest::MusicFile::adlib();
	for (uint32 i = 0; i < 4; i++)
		adlib.instrument(i, {0xF2, 0xF2, 0x35, 0x25, 0x21, (byte)(0x21 + i), 0, 0, 24, 0x01, 0x10, 0x04, 0x11});
	adlib.setPieces(syntheticPieces());
	SkyTest::MusicFile midi = SkyTest::MusicFile::midi();
	midi.setPieces(syntheticPieces());
	const struct {
		uint16 nr;
		const std::vector<byte> *data;
	} files[] = {{60202, &adlib.data}, {60200, &midi.data}};
	std::vector<byte> dnr = {2, 0, 0, 0}, dsk;
	for (const auto &f : files) {
		const uint32 pos = (uint32)dsk.size();
		const uint32 size = (uint32)f.data->size() | 0x800000; // stored without a header
		const byte entry[8] = {(byte)f.nr,   (byte)(f.nr >> 8), (byte)pos,          (byte)(pos >> 8),
		                       (byte)(pos >> 16), (byte)size,   (byte)(size >> 8), (byte)(size >> 16)};
		dnr.insert(dnr.end(), entry, entry + 8);
		dsk.insert(dsk.end(), f.data->begin(), f.data->end());
	}
	const std::string path = std::string(dir) + "/";
	std::ofstream(path + "sky.dnr", std::ios::binary).write((const char *)dnr.data(), (std::streamsize)dnr.size());
	std::ofstream(path + "sky.dsk", std::ios::binary).write((const char *)dsk.data(), (std::streamsize)dsk.size());
	return path;
}

// The disk the benchmarks read, with the game version set; the real section music (game
// section 0) when the release is found, else the synthetic section 0.
struct MusicSource {
	std::unique_ptr<Sky::Disk> disk;
	uint8 section = 0;

	MusicSource() {
		Bench::benchSystem();
		std::string dir = skyDataDir();
		const bool real = !dir.empty();
		if (!real)
			dir = writeSyntheticDisk();
		Common::File::addDefaultDirectory(dir.c_str());
		disk.reset(new Sky::Disk(dir.c_str()));
		Sky::SkyEngine::_systemVars.gameVersion = real ? disk->findGameVersion() : 372;
		section = real ? 1 : 0;
	}
};

MusicSource &source() {
	static MusicSource s;
	return s;
}

// A MIDI device that only takes the messages.
class SinkMidiDriver : public MidiDriver {
public:
	int open() override { return 0; }
	void close() override {}
	void send(uint32 b) override {
		_last ^= b;
		++_events;
	}
	void sendSysEx(const byte *msg, uint16 length) override {
		_last ^= length ? msg[0] : 0;
		++_events;
	}
	void setTimerCallback(void *, void (*)(void *)) override {}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }
	uint32 last() const { return _last; }
	uint64_t allEvents() const { return _events; }

private:
	uint32 _last = 0;
	uint64_t _events = 0;
};

void reportSeconds(benchmark::State &state) {
	state.counters["music_s_per_cpu_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// The piece from its start; a read of one frame takes the request up, so that the timed
// reads render music, not the silence of the poll that starts it.
void startAdlibPiece(Sky::AdlibMusic &music, uint8 section) {
	music.loadMusicSection(section);
	music.startMusic(1);
	int16 frame[2];
	music.readBuffer(frame, 2);
}

void BM_SkyAdlibMusicSecond(benchmark::State &state) {
	MusicSource &src = source();
	Audio::Mixer mixer;
	Sky::AdlibMusic music(&mixer, src.disk.get());
	startAdlibPiece(music, src.section);
	const int rate = music.getRate();
	std::vector<int16> buffer(2 * (size_t)rate);
	for (auto _ : state) {
		if (!music.isMusicPlaying()) { // a piece that ends starts again
			state.PauseTiming();
			startAdlibPiece(music, src.section);
			state.ResumeTiming();
		}
		music.readBuffer(buffer.data(), (int)buffer.size());
		benchmark::DoNotOptimize(buffer.data());
	}
	Bench::check(state, Bench::countOtherThan(buffer.data(), buffer.size() * 2, 0) > 0, "the music made no samples");
	reportSeconds(state);
}
BENCHMARK(BM_SkyAdlibMusicSecond)->Unit(benchmark::kMillisecond);

template<class M>
void runMidiSecond(benchmark::State &state) {
	MusicSource &src = source();
	SinkMidiDriver *driver = new SinkMidiDriver();
	M music(driver, src.disk.get());
	music.loadMusicSection(src.section);
	music.startMusic(1);
	const uint64_t events = driver->allEvents();
	for (auto _ : state) {
		if (!music.isMusicPlaying()) { // a piece that ends starts again
			state.PauseTiming();
			music.startMusic(0);
			music.musicTick();
			music.startMusic(1);
			state.ResumeTiming();
		}
		for (int i = 0; i < kPollsPerSecond; i++)
			music.musicTick();
		benchmark::DoNotOptimize(driver->last());
	}
	Bench::check(state, driver->allEvents() > events, "the music sent nothing");
	reportSeconds(state);
}

void BM_SkyGmChannelsSecond(benchmark::State &state) {
	runMidiSecond<Sky::GmMusic>(state);
}
BENCHMARK(BM_SkyGmChannelsSecond);

void BM_SkyMt32ChannelsSecond(benchmark::State &state) {
	runMidiSecond<Sky::MT32Music>(state);
}
BENCHMARK(BM_SkyMt32ChannelsSecond);

} // End of anonymous namespace
