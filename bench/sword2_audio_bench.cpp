// Broken Sword 2 sound on a built game: the own delta decoder, the premix with two
// cross-fading MP3 pieces (seconds of audio per CPU second), and one step of the end credits
// against its 25 ms.
#include "common/file.h"
#include "support/sword2/audio.h"
#include "support/sword2/game.h"
#include "sword2/screen.h"
#include "sword2/sound.h"

#include "sword2_bench_engine.h"

#include "bench_checks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace Sword2Data;

const size_t kSeconds = 20;

struct AudioGame : Sword2Bench::BenchEngine {
	bool mp3 = false;
	int32 creditSteps = 0;

	bool open() {
		Game g = smallGame();
		const Samples a = squareWave(22050 * kSeconds, 9000, 97), b = squareWave(22050 * kSeconds, 5000, 61);
		g.files["speech1.clu"] = sampleCluster({{cluEncode(a), 0}}, true);
		const Bytes ma = encodeMp3(a), mb = encodeMp3(b);
		mp3 = !ma.empty() && !mb.empty();
		if (mp3)
			g.files["music1.cl3"] = sampleCluster({{ma, (uint32_t)a.size()}, {mb, (uint32_t)b.size()}}, false);
		// Credits of two screens: names in pairs, centred titles and gaps.
		std::string text;
		for (int i = 0; i < 20; i++)
			text += "Title " + std::to_string(i) + "\n\nRole " + std::to_string(i) + "^Name " + std::to_string(i) + "\n\n";
		g.files["credits.clu"] = Bytes(text.begin(), text.end());
		g.files["credits.bmp"] = creditsBmp(200, 80, 5);
		Common::Array<Sword2::CreditsLine *> lines;
		creditSteps = Sword2::Screen::layoutCredits((const byte *)text.data(), (uint32)text.size(), 80, lines) + 25;
		for (int i = 0; i < lines.size(); i++)
			Sword2::Screen::freeCreditsLine(lines[i]);
		return start(g);
	}
};

AudioGame *g_game = nullptr;

AudioGame *game(benchmark::State &state) {
	if (!g_game) {
		g_game = new AudioGame();
		if (!g_game->open()) {
			state.SkipWithError("cannot write the game");
			return nullptr;
		}
	}
	return g_game;
}

void BM_Sword2CluDecoding(benchmark::State &state) {
	AudioGame *g = game(state);
	if (!g)
		return;
	int16 buf[4096];
	uint64 samples = 0;
	for (auto _ : state) {
		Sword2::ClusterFile cf;
		AudioStream *s = Sword2::openClusterSample(&cf, "speech", 1, 0, nullptr);
		if (!s) {
			state.SkipWithError("no speech cluster");
			return;
		}
		int n;
		while ((n = s->readBuffer(buf, 4096)) > 0)
			samples += n;
		delete s;
		Sword2::closeCluster(&cf);
	}
	Bench::check(state, samples > 0, "no speech was decoded");
	state.counters["realtime"] = benchmark::Counter((double)samples / 22050, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sword2CluDecoding)->Unit(benchmark::kMillisecond);

void BM_Sword2PremixOfTwoCrossFadingMp3Pieces(benchmark::State &state) {
	AudioGame *g = game(state);
	if (!g)
		return;
	if (!g->mp3) {
		state.SkipWithError("lame is not installed");
		return;
	}
	Sword2::Sound *sound = g->engine->_sound;
	int16 buf[4096];
	uint64 samples = 0;
	for (auto _ : state) {
		state.PauseTiming();
		sound->stopMusic(true);
		sound->streamCompMusic(0, false);
		sound->streamCompMusic(1, false);
		state.ResumeTiming();
		// The three seconds of the cross-fade and as much again.
		for (int i = 0; i < 6 * 22050 / 4096; i++)
			samples += sound->readBuffer(buf, 4096);
	}
	Bench::check(state, samples > 0 && Bench::countOtherThan(buf, sizeof(buf), 0) > 0, "the music made no samples");
	state.counters["realtime"] = benchmark::Counter((double)samples / 22050, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sword2PremixOfTwoCrossFadingMp3Pieces)->Unit(benchmark::kMillisecond);

void BM_Sword2CreditsStep(benchmark::State &state) {
	AudioGame *g = game(state);
	if (!g)
		return;
	const long copies = Bench::benchSystem().screenCopies();
	for (auto _ : state)
		g->engine->_screen->rollCredits();
	Bench::check(state, Bench::benchSystem().screenCopies() > copies, "no credits were shown");
	// share of the 25 ms step, in percent, with the idle passes between steps counted in
	state.counters["step_pct"] = benchmark::Counter(0.025 / 100 * g->creditSteps,
	                                                benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sword2CreditsStep)->Iterations(3)->Unit(benchmark::kMillisecond);

} // End of anonymous namespace
