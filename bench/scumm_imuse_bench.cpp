// iMUSE: one sequencer timer step with every player and part busy, and a song played
// through iMUSE on the AdLib driver in seconds of audio per CPU second.
#include "bench_checks.h"
#include "bench_system.h"
#include "scumm/imuse.h"
#include "scumm/imuse_internal.h"
#include "sound/mididrv.h"
#include "sound/mixer.h"
#include "support/scumm/sounds.h"
#include "support/sink_midi_driver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ScummTestData;

const int kBlock = 512;

// Four channels of eighth notes with bends and volume changes, for many bars.
std::string busySong(int firstChannel, bool adlib) {
	std::string ev;
	std::string instrument(30, '\x24');
	for (int c = 0; c < 4; c++) {
		int ch = firstChannel + c;
		if (adlib)
			ev += imuseSysex(0, 16, adlibPartPayload(ch, instrument));
		else
			ev += program(0, ch, 8 * c + 1);
		ev += control(0, ch, 7, 100);
	}
	for (int step = 0; step < 2048; step++) {
		for (int c = 0; c < 4; c++)
			ev += noteOn(0, firstChannel + c, 48 + 5 * c + step % 7, 90);
		ev += pitchBend(0, firstChannel, (step % 16) * 256 - 2048);
		for (int c = 0; c < 4; c++)
			ev += noteOff(c ? 0 : 240, firstChannel + c, 48 + 5 * c + step % 7);
	}
	return storedSound(adlib ? "ADL " : "MIDI", smf(ev + endOfTrack(0)));
}

void BM_IMuseTimerStep(benchmark::State &state) {
	Bench::benchSystem();
	// A native driver of 15 melodic channels whose timer the benchmark drives.
	TestSupport::SinkMidiDriver *driver = new TestSupport::SinkMidiDriver(15, 4000);
	std::unique_ptr<Scumm::IMuse> imuse(Scumm::IMuse::create(OSystem::instance(), driver, nullptr));
	imuse->setMusicVolume(255);
	// Eight sounds of four parts each: all 32 parts in use.
	std::vector<std::string> sounds(9);
	std::vector<byte *> table(9, nullptr);
	std::vector<uint32> sizes(9, 0);
	for (int i = 1; i <= 8; i++) {
		sounds[i] = busySong((i - 1) % 4 * 4 % 12, false);
		table[i] = (byte *)&sounds[i][0];
		sizes[i] = (uint32)sounds[i].size();
	}
	imuse->setBase(table.data(), sizes.data(), 9);
	for (int i = 1; i <= 8; i++)
		imuse->startSound(i);
	const uint64_t events = driver->allEvents();
	for (auto _ : state) {
		imuse->onTimer(driver);
		if (!imuse->getSoundStatus(8)) {
			state.PauseTiming();
			for (int i = 1; i <= 8; i++)
				imuse->startSound(i);
			state.ResumeTiming();
		}
	}
	// The AdLib driver's tick is the period the step must stay well inside.
	Bench::check(state, driver->allEvents() > events, "the songs sent nothing");
	Audio::Mixer mixer;
	std::unique_ptr<MidiDriver> adlib(createAdlibMidiDriver(&mixer));
	adlib->open();
	state.counters["adlib_tick_us"] = adlib->getBaseTempo();
	adlib->close();
	imuse->terminate();
}
BENCHMARK(BM_IMuseTimerStep);

void BM_IMuseAdlibSong(benchmark::State &state) {
	Bench::benchSystem();
	Audio::Mixer mixer;
	MidiDriver *adlib = createAdlibMidiDriver(&mixer);
	std::unique_ptr<Scumm::IMuse> imuse(Scumm::IMuse::create(OSystem::instance(), nullptr, adlib));
	imuse->setMusicVolume(255);
	std::string song = busySong(0, true);
	byte *table[2] = {nullptr, (byte *)&song[0]};
	uint32 sizes[2] = {0, (uint32)song.size()};
	imuse->setBase(table, sizes, 2);
	imuse->startSound(1);
	AudioStream *stream = dynamic_cast<AudioStream *>(adlib);
	std::vector<int16> buffer(kBlock);
	for (auto _ : state) {
		stream->readBuffer(buffer.data(), kBlock);
		benchmark::DoNotOptimize(buffer.data());
		if (!imuse->getSoundStatus(1))
			imuse->startSound(1);
	}
	Bench::check(state, Bench::countOtherThan(buffer.data(), buffer.size() * 2, 0) > 0, "the song made no samples");
	state.counters["audio_s_per_cpu_s"] =
		benchmark::Counter((double)state.iterations() * kBlock / Bench::kOutputRate, benchmark::Counter::kIsRate);
	imuse->terminate();
}
BENCHMARK(BM_IMuseAdlibSong);

} // End of anonymous namespace
