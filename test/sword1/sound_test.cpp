// Sword1 sound: the effect queue and its timing, the rooms' volumes and random effects, and
// speech from the speech clusters with the loudness that drives the talking animations.
#include "world.h"

#include "sound/audiostream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Sword1Data;

namespace {

using Sword1::Sound;

struct SoundWorld {
	SoundWorld() : game(standardGame()) { world.reset(new Sword1Test::World(game)); }
	Sound &sound() { return *world->sound; }
	Audio::Mixer &mixer() { return *world->mixer; }
	// 83 ms of the mixer's output (22050 Hz stereo).
	std::vector<int16_t> mixFrame() {
		std::vector<int16_t> out(2 * 1830);
		world->system.mix((byte *)out.data(), (int)(out.size() * 2));
		return out;
	}
	uint32_t users(uint32_t id) { return world->resMan->handleOf(id)->users; }
	void writeFile(const std::string &name, const Bytes &data) { Sword1Data::writeFile(world->dir.file(name), data); }
	// Opens the speech of CD 1.
	void enterCd1() {
		Sword1::SwordEngine::_systemVars.currentCd = 1;
		sound().enterScreen(1);
	}
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
};

bool silent(const std::vector<int16_t> &v) {
	for (int16_t s : v)
		if (s)
			return false;
	return true;
}

TEST(Sword1SoundTest, SpotEffectsStartAfterTheirDelay) {
	struct Case {
		uint32_t fx;
		int32_t screen;
		int runsBeforeStart;
	};
	// Effect 311 has delay 0: queued during the logic it starts in the same frame's run;
	// effect 1 has delay 7: in the eighth run.
	for (const Case c : {Case{311, 59, 0}, Case{1, 45, 7}}) {
		SoundWorld w;
		w.world->var(Sword1::SHOWN_SCREEN) = c.screen;
		EXPECT_EQ(w.sound().queueFx(c.fx), 1);
		EXPECT_EQ(w.sound().queueFx(c.fx), 0) << "already queued";
		EXPECT_EQ(w.sound().queueLength(), 1);
		for (int run = 0; run < c.runsBeforeStart; run++) {
			w.sound().processFxQueue();
			EXPECT_FALSE(w.mixer().isSoundIDActive((int)c.fx)) << run;
		}
		w.sound().processFxQueue();
		EXPECT_TRUE(w.mixer().isSoundIDActive((int)c.fx));
		EXPECT_FALSE(silent(w.mixFrame()));
		// Played out (the mixer lets a channel go in the pass after its end): the entry leaves in
		// the next run and lets go of its sample.
		w.mixFrame();
		w.mixFrame();
		EXPECT_FALSE(w.mixer().isSoundIDActive((int)c.fx));
		EXPECT_EQ(w.sound().queueLength(), 1);
		w.sound().processFxQueue();
		EXPECT_EQ(w.sound().queueLength(), 0);
		EXPECT_EQ(w.users(Sword1::Sound::kFxTable[c.fx].sampleId), 0u);
	}
}

TEST(Sword1SoundTest, EffectsPlayAtTheRoomsVolumes) {
	SoundWorld w;
	// Effect 1 in screen 45 at effect volumes 192: left 30, right 15, volume 22, balance -7.
	w.world->var(Sword1::SHOWN_SCREEN) = 45;
	w.sound().queueFx(1);
	for (int run = 0; run < 8; run++)
		w.sound().processFxQueue();
	const std::vector<int16_t> played = w.mixFrame();
	w.sound().stopFx(1);
	const uint32_t id = 0x0C000007;
	byte *sample = w.world->resMan->resOpenAndFetch(id);
	auto reference = [&](byte volume, int8_t balance) {
		Audio::SoundHandle h;
		w.mixer().playRaw(&h, sample + 44, Sword1::ResMan::resSize(sample) - 44, 11025, kRaw16Bits | kRawLittleEndian,
		                  -1, volume, balance);
		const std::vector<int16_t> out = w.mixFrame();
		w.mixer().stopHandle(h);
		return out;
	};
	EXPECT_EQ(played, reference(22, -7));
	EXPECT_NE(played, reference(22, 0));
	EXPECT_NE(played, reference(23, -7));
	w.world->resMan->resClose(id);
	// In a screen the effect has no volumes for it plays nothing; its entry leaves later.
	w.world->var(Sword1::SHOWN_SCREEN) = 46;
	w.sound().queueFx(1);
	for (int run = 0; run < 9; run++)
		w.sound().processFxQueue();
	EXPECT_TRUE(silent(w.mixFrame()));
	EXPECT_EQ(w.sound().queueLength(), 0);
}

TEST(Sword1SoundTest, LoopedEffectsPlayUntilStoppedOrTheScreenChanges) {
	SoundWorld w;
	w.world->var(Sword1::SHOWN_SCREEN) = 1;
	const uint32_t sample = Sword1::Sound::kFxTable[2].sampleId;
	for (int stop = 0; stop < 2; stop++) {
		ASSERT_EQ(w.sound().queueFx(2), 1);
		for (int frame = 0; frame < 20; frame++) {
			w.sound().processFxQueue();
			EXPECT_FALSE(silent(w.mixFrame())) << frame;
		}
		EXPECT_EQ(w.users(sample), 1u);
		if (stop)
			w.sound().stopFx(2);
		else
			w.sound().leaveScreen();
		EXPECT_TRUE(silent(w.mixFrame()));
		EXPECT_EQ(w.sound().queueLength(), 0);
		EXPECT_EQ(w.users(sample), 0u);
	}
}

TEST(Sword1SoundTest, EntriesDroppedBeforeTheyStartLetGoOfTheirSamples) {
	SoundWorld w;
	w.world->var(Sword1::SHOWN_SCREEN) = 45;
	const uint32_t one = Sword1::Sound::kFxTable[1].sampleId, spot = Sword1::Sound::kFxTable[168].sampleId;
	w.sound().queueFx(1);
	w.sound().queueFx(168);
	EXPECT_EQ(w.users(one), 1u);
	w.sound().stopFx(1);
	EXPECT_EQ(w.users(one), 0u);
	w.sound().leaveScreen();
	EXPECT_EQ(w.users(spot), 0u);
	// And those the destructor finds.
	w.sound().queueFx(168);
	w.world->sound.reset();
	EXPECT_EQ(w.users(spot), 0u);
}

TEST(Sword1SoundTest, RoomsStartTheirRandomEffects) {
	SoundWorld w;
	// Screen 6 lists random effect 11 (a chance of 1 in 21 each frame); screen 13 lists none.
	for (int32_t screen : {6, 13}) {
		w.world->var(Sword1::SHOWN_SCREEN) = screen;
		int starts = 0;
		for (int frame = 0; frame < 4200; frame++) {
			const uint8_t before = w.sound().queueLength();
			w.sound().processFxQueue();
			if (w.sound().queueLength() > before)
				starts++;
			w.mixFrame();
		}
		if (screen == 6) {
			// Queued for two frames each time (started, then found finished): 4200 / 23.
			EXPECT_GT(starts, 120);
			EXPECT_LT(starts, 260);
		} else {
			EXPECT_EQ(starts, 0);
		}
		w.sound().leaveScreen();
	}
}

TEST(Sword1SoundTest, EffectsThatCannotPlayAreRefused) {
	SoundWorld w;
	EXPECT_EQ(w.sound().queueFx(6), 0) << "a row whose sample is not known";
	EXPECT_EQ(w.sound().queueFx(312), 0);
	Sword1::SwordEngine::_systemVars.isDemo = 1;
	EXPECT_EQ(w.sound().queueFx(168), 0) << "never in the demo";
	Sword1::SwordEngine::_systemVars.isDemo = 0;
	EXPECT_EQ(w.sound().queueFx(168), 1);
}

TEST(Sword1SoundTest, DamagedEffectSamplesStayInsideTheirResources) {
	struct Case {
		Bytes sample;
		bool plays;
	};
	const Case cases[] = {
		{effectSample(Bytes(400, 0x40), 1, 8, 0x7FFFFFFF), true}, // a length past the resource is cut
		{Bytes(30, 1), false},                                    // no wave head
	};
	for (const Case &c : cases) {
		GameFolder game = standardGame();
		game.res.add(0x0B00000A, c.sample);
		Sword1Test::World world(game);
		world.var(Sword1::SHOWN_SCREEN) = 59;
		testing::internal::CaptureStderr();
		world.sound->queueFx(311);
		world.sound->processFxQueue();
		EXPECT_NE(testing::internal::GetCapturedStderr().find("sample 0B00000A"), std::string::npos);
		std::vector<int16_t> out(2 * 2000);
		world.system.mix((byte *)out.data(), (int)out.size() * 2);
		EXPECT_EQ(!silent(out), c.plays);
	}
}

// ---- speech ----

// 918-sample blocks alternately loud (a square wave) and quiet (a whisper), starting with
// `quiet` quiet ones.
std::vector<int16_t> blocks(int count, int quiet) {
	std::vector<int16_t> out;
	for (int b = 0; b < count; b++)
		for (int i = 0; i < 918; i++)
			out.push_back(b < quiet || (b - quiet) % 2 ? (int16_t)(i % 2) : (int16_t)(i % 20 < 10 ? 4000 : -4000));
	return out;
}

TEST(Sword1SpeechTest, TheClusterOfTheCurrentCdIsFoundInItsFirstForm) {
	struct Case {
		std::vector<std::string> files;
		Sword1::CowMode mode;
	};
	const Bytes cluster = speechCluster({{}}, kSpeechRaw);
	const Case cases[] = {
		{{"SPEECH1.CL3", "speech1.clu"}, Sword1::kCowMp3},
		{{"speech1.clv", "speech1.clu"}, Sword1::kCowVorbis},
		{{"speech1.clu"}, Sword1::kCowRaw},
		{{"speech.clu", "cows.mad"}, Sword1::kCowRaw},
		{{"speech2.clu", "cows.mad"}, Sword1::kCowDemo},
	};
	for (const Case &c : cases) {
		SoundWorld w;
		for (const std::string &f : c.files)
			w.writeFile(f, cluster);
		w.enterCd1();
		EXPECT_EQ(w.sound().cowCd(), 1) << c.files[0];
		EXPECT_EQ(w.sound().cowMode(), c.mode) << c.files[0];
	}
	// Without any, each screen tries again, and each line is text alone.
	SoundWorld w;
	for (int screen = 0; screen < 2; screen++) {
		testing::internal::CaptureStderr();
		w.enterCd1();
		EXPECT_NE(testing::internal::GetCapturedStderr().find("Sound::initCowSystem: Can't open SPEECH1.CLU"),
		          std::string::npos);
	}
	testing::internal::CaptureStderr();
	EXPECT_FALSE(w.sound().startSpeech(0, 0));
	EXPECT_NE(testing::internal::GetCapturedStderr().find("COW file isn't open!"), std::string::npos);
}

TEST(Sword1SpeechTest, ARawLinePlaysWithItsLoudBlocks) {
	for (SpeechForm form : {kSpeechRaw, kSpeechDemo}) {
		SoundWorld w;
		// Section 2, line 1: blocks 0, 1 quiet, then loud, quiet, loud, ...; line 0 has none.
		const std::vector<int16_t> line = blocks(8, 2);
		w.writeFile(form == kSpeechDemo ? "cows.mad" : "speech1.clu",
		            speechCluster({{}, {}, {Bytes(), packedSpeech(line, form)}}, form));
		w.enterCd1();
		EXPECT_FALSE(w.sound().startSpeech(2, 0)) << "no sample for the line";
		ASSERT_TRUE(w.sound().startSpeech(2, 1));
		EXPECT_FALSE(w.sound().isSpeechFinished());
		// Block b is measured into flag b - 1 (the demo's two leading samples move it too little
		// to matter).
		const std::vector<bool> expect = {false, true, false, true, false, true, false};
		for (size_t b = 0; b < expect.size(); b++)
			EXPECT_EQ(w.sound().isVoiceLoud(), expect[b]) << "flag " << b;
		// The samples as they were packed, at 11025 Hz (two output samples each).
		std::vector<int16_t> out;
		while (!w.sound().isSpeechFinished() && out.size() < 200000) {
			const std::vector<int16_t> f = w.mixFrame();
			out.insert(out.end(), f.begin(), f.end());
		}
		EXPECT_TRUE(w.sound().isSpeechFinished());
		const size_t playedSamples = line.size() + (form == kSpeechDemo ? 2 : 0);
		EXPECT_NEAR((double)out.size() / 4, (double)playedSamples, 1900.0) << "played to its end";
		bool loud = false;
		for (int16_t s : out)
			loud |= s > 1000;
		EXPECT_TRUE(loud);
		w.sound().haltSpeech();
	}
}

TEST(Sword1SpeechTest, UnpackingKeepsToTheLineAndItsBuffer) {
	SoundWorld w;
	std::vector<int16_t> samples = {5, 5, 5, 5, 1, 2, 3, -7, -7, -7};
	Bytes raw = packedSpeech(samples, kSpeechRaw);
	Bytes demo = packedSpeech(samples, kSpeechDemo);
	// A line that claims fewer samples than it packs stops at the count and its slack.
	Bytes shortCount = packedSpeech(std::vector<int16_t>(1000, 9), kSpeechRaw);
	set32(shortCount, 40, 2 * 10);
	// "data" at an odd place still leads to its words.
	Bytes odd = raw;
	odd.insert(odd.begin() + 36, 0x55);
	w.writeFile("speech1.clu", speechCluster({{raw, demo, shortCount, odd, Bytes(120, 7)}}, kSpeechRaw));
	w.enterCd1();
	struct Case {
		int line;
		uint32_t size;
		std::vector<int16_t> first;
	};
	const uint32_t head = 4 + 4 + 8 * 5;
	uint32_t at = head;
	const Bytes lines[] = {raw, demo, shortCount, odd};
	const Case cases[] = {
		{0, 20, samples},
		{2, 20, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
		{3, 20, samples},
	};
	uint32_t offsets[4];
	for (int i = 0; i < 4; i++) {
		offsets[i] = at;
		at += (uint32_t)lines[i].size();
	}
	for (const Case &c : cases) {
		uint32_t size = 0;
		int16_t *out = w.sound().uncompressSpeech(offsets[c.line], (uint32_t)lines[c.line].size(), &size);
		ASSERT_NE(out, nullptr) << c.line;
		EXPECT_EQ(size, c.size) << c.line;
		EXPECT_EQ(std::vector<int16_t>(out, out + c.first.size()), c.first) << c.line;
		free(out);
	}
	// A line without "data" in its first 100 bytes: a warning, nothing to play, yet a line.
	testing::internal::CaptureStderr();
	EXPECT_TRUE(w.sound().startSpeech(0, 4));
	EXPECT_NE(testing::internal::GetCapturedStderr().find("DATA tag not found in wave header"), std::string::npos);
	EXPECT_TRUE(w.sound().isSpeechFinished());
	// Short samples leave every lip flag 0; past the 480 flags the voice is quiet.
	EXPECT_TRUE(w.sound().startSpeech(0, 0));
	for (int i = 0; i < 600; i++)
		EXPECT_FALSE(w.sound().isVoiceLoud()) << i;
}

TEST(Sword1SpeechTest, DamagedClustersAreRefused) {
	// Sections and lines outside the index, lines past the file.
	Bytes cluster = speechCluster({{packedSpeech({1, 2, 3}, kSpeechRaw)}}, kSpeechRaw);
	set32(cluster, 12, 0x7FFFFFF0);
	SoundWorld w;
	w.writeFile("speech1.clu", cluster);
	w.enterCd1();
	testing::internal::CaptureStderr();
	EXPECT_FALSE(w.sound().startSpeech(1, 0));
	EXPECT_FALSE(w.sound().startSpeech(0, 1));
	EXPECT_TRUE(w.sound().startSpeech(0, 0));
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("startSpeech(1, 0): the line lies outside the speech index"), std::string::npos);
	EXPECT_NE(err.find("run past the"), std::string::npos) << err;
	EXPECT_TRUE(w.sound().isSpeechFinished());
	// A size the index cannot have, and a good size in a file cut short before the index ends.
	const struct {
		uint32_t size;
		const char *failure;
	} headers[] = {{6, "Unexpected cow header size 6"},
	               {0, "Unexpected cow header size 0"},
	               {0x10000, "the speech index of 65536 bytes runs past"}};
	for (const auto &h : headers) {
		SoundWorld d;
		Bytes bad = speechCluster({{}}, kSpeechRaw);
		set32(bad, 0, h.size);
		d.writeFile("speech1.clu", bad);
		EXPECT_DEATH(d.enterCd1(), h.failure) << h.size;
	}
}

TEST(Sword1SpeechTest, CompressedSpeechIsLoudThroughout) {
	SoundWorld w;
	const std::string wav = w.world->dir.file("line.wav"), mp3 = w.world->dir.file("line.mp3");
	writeFile(wav, wavFile(blocks(12, 12), 11025, 1));
	if (!runTool("lame -t --cbr -b 32 -m m '" + wav + "' '" + mp3 + "'"))
		GTEST_SKIP() << "lame is not installed";
	std::string bytes = w.world->dir.readFile("line.mp3");
	w.writeFile("speech1.cl3", speechCluster({{Bytes(bytes.begin(), bytes.end())}}, kSpeechCompressed));
	w.writeFile("speech1.clu", speechCluster({{}}, kSpeechRaw));
	w.enterCd1();
	ASSERT_EQ(w.sound().cowMode(), Sword1::kCowMp3);
	ASSERT_TRUE(w.sound().startSpeech(0, 0));
	for (int i = 0; i < 10; i++)
		EXPECT_TRUE(w.sound().isVoiceLoud()) << "a quiet line is loud when compressed";
	int frames = 0;
	while (!w.sound().isSpeechFinished() && frames < 100) {
		w.mixFrame();
		frames++;
	}
	EXPECT_GT(frames, 8);
	EXPECT_LT(frames, 100);
	// The speech file changes with the CD, and a line stays playable while it does.
	ASSERT_TRUE(w.sound().startSpeech(0, 0));
	w.sound().closeSpeechFile();
	w.mixFrame();
	EXPECT_FALSE(w.sound().isSpeechFinished());
	w.sound().haltSpeech();
	EXPECT_TRUE(w.sound().isSpeechFinished());
}

TEST(Sword1SpeechTest, EffectOneAndSpeechPlayTogether) {
	SoundWorld w;
	w.writeFile("speech1.clu", speechCluster({{packedSpeech(blocks(20, 0), kSpeechRaw)}}, kSpeechRaw));
	w.enterCd1();
	w.world->var(Sword1::SHOWN_SCREEN) = 45;
	w.sound().queueFx(1);
	for (int run = 0; run < 8; run++)
		w.sound().processFxQueue();
	ASSERT_TRUE(w.sound().startSpeech(0, 0));
	EXPECT_FALSE(w.sound().isSpeechFinished());
	EXPECT_TRUE(w.mixer().isSoundIDActive(1));
	w.sound().haltSpeech();
	EXPECT_TRUE(w.mixer().isSoundIDActive(1)) << "halting the speech leaves the effect";
}

} // End of anonymous namespace
