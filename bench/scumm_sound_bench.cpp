// The SCUMM sound front end's share of a frame, against the 1/60 s tick: processSound with
// both queues full (ten sampled sounds to start, the command queue full of iMUSE queries),
// and a speech line with lip sync; the resident size of the game speaking.
#include "scumm/actor.h"
#include "scumm/sound.h"
#include "sound/mixer.h"
#include "support/scumm/blocks.h"
#include "support/scumm/game.h"
#include "support/scumm/image.h"
#include "support/scumm/sounds.h"
#include "support/scumm/speech.h"

#include "bench_checks.h"
#include "scumm_bench_game.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace ScummTestData;

const double kTickSeconds = 1.0 / 60;

// A version 5 game with a talking actor 1 and a speech file of a long line with 62 times.
struct SoundGame : ScummBench::BenchGame {
	std::vector<uint32_t> offsets, sizes;

	SoundGame() {
		Game game(5);
		game.addRoom(1, 1, minimalRoom(5, 320, 200));
		game.addResource(kScriptResource, 1, 1, scriptBlock(""));
		for (int i = 1; i <= 12; i++)
			game.addResource(kSoundResource, i, 1, bigSound("Mac1", mac1Sound(squareWave(2000), 11025).substr(8)));
		game.sizes.globalObjects = 100;
		std::vector<uint16_t> times;
		for (int i = 0; i < 62; i++)
			times.push_back((uint16_t)(20 * (i + 1)));
		Files files = game.files("monkey2");
		files.push_back({"monster.sou", souFile({{times, vocFile(squareWave(11025 * 60))}}, offsets, sizes)});
		start(files, "monkey2", {{"subtitles", "true"}});
		Scumm::Actor *a = engine->derefActor(1);
		a->putActor(100, 100, 1);
		for (int i = 1; i <= 12; i++)
			engine->ensureResourceLoaded(Scumm::rtSound, i);
	}
};

SoundGame &soundGame() {
	static SoundGame game;
	return game;
}

void tickShare(benchmark::State &state) {
	state.counters["tick_pct"] = benchmark::Counter(kTickSeconds / 100, benchmark::Counter::kIsIterationInvariantRate |
	                                                                        benchmark::Counter::kInvert);
}

void BM_ScummSoundFrameFullQueues(benchmark::State &state) {
	Scumm::ScummEngine *e = soundGame().engine;
	Scumm::Sound *s = e->_soundFrontEnd;
	for (auto _ : state) {
		for (int i = 1; i <= 10; i++)
			s->addSoundToQueue(i);
		// Sound-status queries: 3 words each.
		int query[2] = {13, 1};
		for (int i = 0; i < Scumm::Sound::kSoundQueSize / 3; i++)
			s->soundKludge(query, 2);
		s->processSound();
		e->_mixer->stopAll();
	}
	tickShare(state);
	// The queue's sounds start, as in each pass.
	for (int i = 1; i <= 10; i++)
		s->addSoundToQueue(i);
	s->processSound();
	Bench::check(state, s->isSoundRunning(1) != 0, "the queued sounds did not start");
	e->_mixer->stopAll();
}
BENCHMARK(BM_ScummSoundFrameFullQueues);

void BM_ScummSpeechFrameWithLipSync(benchmark::State &state) {
	SoundGame &g = soundGame();
	Scumm::ScummEngine *e = g.engine;
	Scumm::Sound *s = e->_soundFrontEnd;
	e->setTalkingActor(1);
	e->_talkDelay = 1000;
	s->talkSound(g.offsets[0], g.sizes[0], 2);
	s->processSound();
	if (!(s->_talkActive & 2)) {
		state.SkipWithError("the speech did not start");
		return;
	}
	std::vector<byte> audio(Bench::kOutputRate / 60 * 4);
	int64_t frames = 0;
	size_t heard = 0;
	for (auto _ : state) {
		// The minute of speech starts again every 30 seconds, so no frame mixes silence.
		if (++frames % 1800 == 0) {
			state.PauseTiming();
			s->stopTalkSound();
			s->talkSound(g.offsets[0], g.sizes[0], 2);
			s->processSound();
			state.ResumeTiming();
		}
		// A frame's audio advances the speech, so the mouth keeps moving.
		Bench::benchSystem().mix(audio.data(), (int)audio.size());
		Bench::benchSystem().delayMillis(16);
		s->processSfxQueues();
		heard += Bench::countOtherThan(audio.data(), audio.size(), 0) != 0;
	}
	tickShare(state);
	Bench::check(state, heard == (size_t)frames, "frames of the speech were silent");
	s->stopTalkSound();
}
BENCHMARK(BM_ScummSpeechFrameWithLipSync);

void BM_ScummSoundGameResident(benchmark::State &state) {
	double mb = 0;
	for (auto _ : state) {
		soundGame();
		mb = Bench::residentMB();
	}
	state.counters["resident_MB"] = mb;
	Bench::check(state, mb > 0, "the game did not start");
}
BENCHMARK(BM_ScummSoundGameResident)->Iterations(1);

} // End of anonymous namespace
