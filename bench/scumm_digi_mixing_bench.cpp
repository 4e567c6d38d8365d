// iMUSE Digital's mixing step: one step with eight fading tracks against its 100 ms period
// (counter "period_pct"; target at most 1), and one second of sixteen busy tracks (eight
// playing, eight fade-out copies) mixed to the output, with the resident size (target under
// 32 MB).
#include "scumm/imuse_digi/dimuse.h"
#include "scumm/music_stream.h"
#include "support/scumm/blocks.h"
#include "support/scumm/digital.h"
#include "support/scumm/image.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace scumm_digi_mixing_bench {

using namespace ScummTestData;

// Ten seconds of 22050 Hz 16-bit stereo in one region, and a bundle entry of a looping song.
std::string longSound() {
	DigiSound s;
	s.bits = 16;
	s.freq = 22050;
	s.channels = 2;
	s.samples = be16Samples(squareWaveSamples(22050 * 2 * 10, 60, 6000));
	s.regions = {{0, (uint32_t)s.samples.size()}};
	std::string imus = imusSound(s);
	imus.replace(4, 4, be32((uint32_t)imus.size() - 8));
	return imus;
}

ScummBench::BenchGame &game() {
	static ScummBench::BenchGame *g = nullptr;
	if (!g) {
		g = new ScummBench::BenchGame();
		Game built(7);
		built.addRoom(1, 1, minimalRoom(7, 640, 480));
		const std::string sound = longSound();
		for (int id = 1; id <= 8; id++)
			built.addResource(kSoundResource, id, 1, block("SOUN", sound));
		DigiSound song;
		song.bits = 12;
		song.freq = 22050;
		song.samples = pack12(squareWaveSamples(22050 * 10, 80, 9000));
		song.regions = {{0, (uint32_t)song.samples.size()}};
		Files files = built.files("dig");
		files.push_back({"digmusic.bun", plainBundle({{"song.imx", imusSound(song), {1, 2, 3, 4}}})});
		g->start(files, "dig");
	}
	return *g;
}

void drainAll(Scumm::IMuseDigital *imuse) {
	static int16 sink[1 << 15];
	for (int l = 0; l < Scumm::IMuseDigital::kMaxTracks; l++) {
		Scumm::IMuseDigital::Track *t = imuse->_tracks[l];
		if (t->used && t->feedStream)
			while (t->feedStream->readBuffer(sink, 1 << 15) > 0) {
			}
	}
}

void BM_MixingStepEightFadingTracks(benchmark::State &state) {
	Scumm::IMuseDigital *imuse = game().engine->_imuseDigitalPlayer;
	imuse->stopAllSounds();
	for (int id = 1; id <= 8; id++)
		imuse->startSfx(id, 50);
	int busy = 0;
	for (int l = 0; l < 8; l++)
		busy += imuse->_tracks[l]->used;
	if (busy != 8)
		state.SkipWithError("the eight effects did not start");
	double seconds = 0;
	int64_t steps = 0;
	for (auto _ : state) {
		state.PauseTiming();
		if (steps % 64 == 63) {
			// Ten-second sounds: start them again before they end.
			imuse->stopAllSounds();
			for (int id = 1; id <= 8; id++)
				imuse->startSfx(id, 50);
		}
		if (steps % 8 == 0) {
			drainAll(imuse);
			for (int id = 1; id <= 8; id++) {
				imuse->setVolume(id, 127);
				imuse->setFade(id, 0, 600);
			}
		}
		state.ResumeTiming();
		const auto t0 = std::chrono::steady_clock::now();
		imuse->callback();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		steps++;
	}
	state.counters["period_pct"] = 100.0 * (seconds / steps) / 0.1;
	busy = 0;
	for (int l = 0; l < 8; l++)
		busy += imuse->_tracks[l]->used;
	Bench::check(state, busy > 0, "no track was left to mix");
	imuse->stopAllSounds();
}
BENCHMARK(BM_MixingStepEightFadingTracks);

void BM_OneSecondOfSixteenTracks(benchmark::State &state) {
	ScummBench::BenchGame &g = game();
	Scumm::IMuseDigital *imuse = g.engine->_imuseDigitalPlayer;
	std::vector<byte> out(Bench::kOutputRate / 10 * 4);
	double peakMB = 0;
	for (auto _ : state) {
		state.PauseTiming();
		imuse->stopAllSounds();
		// Eight bundle songs, faded out into eight copies, then eight new songs over them.
		for (int i = 0; i < 8; i++)
			imuse->startMusicBundle("song.imx", 2000 + i, 0, 127);
		imuse->callback();
		imuse->fadeOutMusic(600);
		// The stopped songs are acknowledged and released; their copies play on.
		imuse->callback();
		drainAll(imuse);
		imuse->flushTracks();
		for (int id = 1; id <= 8; id++)
			imuse->startSfx(id, 60);
		state.ResumeTiming();
		for (int step = 0; step < 10; step++) {
			imuse->callback();
			Bench::benchSystem().mix(out.data(), (int)out.size());
		}
		state.PauseTiming();
		peakMB = std::max(peakMB, Bench::residentMB());
		state.ResumeTiming();
	}
	state.counters["resident_MB"] = peakMB;
	Bench::check(state, Bench::countOtherThan(out.data(), out.size(), 0) > 0, "the tracks made no samples");
	imuse->stopAllSounds();
}
BENCHMARK(BM_OneSecondOfSixteenTracks)->Unit(benchmark::kMillisecond);

} // End of namespace scumm_digi_mixing_bench
