// Sword1 sound played whole on a built game: an effect in the room, a spoken line whose talking
// frames follow its loud stretches, and tunes that cross-fade, all asked for by the scripts.
#include "engine_fixture.h"

#include "sword1/music.h"
#include "sword1/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Sword1Data;

namespace {

using Sword1Test::Sword1EngineTest;

const uint32_t kTalkTable = 0x06010020;
const uint32_t kTalkSprite = 0x06010021;
const int kLineBlocks = 24; // 2 s of speech: the first half quiet, the second loud

enum { kVarFxQueued = 701, kVarSpoken = 702, kVarCycles = 502 };

std::vector<int16_t> lineSamples() {
	std::vector<int16_t> out;
	for (int b = 0; b < kLineBlocks; b++)
		for (int i = 0; i < 918; i++)
			out.push_back(b < kLineBlocks / 2 ? (int16_t)(i % 2) : (int16_t)(i % 20 < 10 ? 5000 : -5000));
	return out;
}

// The player starts tune 1 and the looping effect 2, waits 30 cycles, says line 2 of text
// section 1 with a four-frame talking animation, then starts tune 2.
GameFolder soundGame() {
	GameFolder g = standardGame();
	g.res.add(kTalkTable, animTable({{300, 300, 0}, {300, 300, 1}, {300, 300, 2}, {300, 300, 3}}));
	g.res.add(kTalkSprite, frameResource({solidFrame(8, 20, 150), solidFrame(8, 20, 151), solidFrame(8, 20, 152),
	                                      solidFrame(8, 20, 153)}));
	g.player = ScriptModule();
	g.player.script(0)
	    .call("fnAddHuman")
	    .call("fnPlayMusic", {1, 1})
	    .call("fnPlayFx", {2})
	    .pushVar(Sword1::RESULT).popVar(kVarFxQueued)
	    .label("wait")
	    .pushVar(kVarCycles).push(1).op("IT_PLUS").popVar(kVarCycles)
	    .call("fnQuit")
	    .pushVar(kVarCycles).push(30).op("IT_LESSTHAN").skipOnTrue("wait")
	    .call("fnISpeak", {(int32_t)kTalkTable, 0x10002, (int32_t)kTalkSprite})
	    .push(1).popVar(kVarSpoken)
	    .call("fnPlayMusic", {2, 1})
	    .label("idle")
	    .call("fnQuit")
	    .skip("idle");
	return g;
}

TEST_F(Sword1EngineTest, EffectsSpeechAndMusicPlayAsTheScriptsAskForThem) {
	set("subtitles", "false");
	writeFile(_data.path() + "/1m2.wav", wavFile(std::vector<int16_t>(22050 * 6, 2000), 22050, 1));
	writeFile(_data.path() + "/1m3.wav", wavFile(std::vector<int16_t>(22050 * 6, -2000), 22050, 1));
	writeFile(_data.path() + "/speech1.clu",
	          speechCluster({{}, {Bytes(), Bytes(), packedSpeech(lineSamples(), kSpeechRaw)}}, kSpeechRaw));
	Sword1::SwordEngine *engine = start(soundGame(), FolderKind::kFullGame);
	// The platform the mixer plays on (taking it with recordingSystem() would reset it).
	TestSupport::RecordingSystem &audio = *(TestSupport::RecordingSystem *)OSystem::instance();
	std::vector<int16_t> effectOnly;
	std::vector<int32_t> talkFrames;
	int speechFrames = 0, afterSpeech = 0;
	int32_t voice1Fade = 0;
	bool bothVoices = false;
	_system.onFrame = [&](int) {
		// The sound of one game frame of 83 ms (no scrolling here: one shown frame each).
		std::vector<int16_t> mix(2 * 1830);
		audio.mix((byte *)mix.data(), (int)mix.size() * 2);
		const Sword1::Object *player = engine->objectMan()->fetchObject(Sword1::kPlayerId);
		if (var(kVarCycles) > 2 && var(kVarCycles) < 28 && effectOnly.size() < 40000)
			effectOnly.insert(effectOnly.end(), mix.begin(), mix.end());
		if (player->get(Sword1::kObjLogic) == Sword1::kLogicSpeech) {
			speechFrames++;
			talkFrames.push_back(player->get(Sword1::kObjFrame));
		}
		if (var(kVarSpoken)) {
			bothVoices |= engine->music()->voice(0).streaming() && engine->music()->voice(1).streaming();
			if (!voice1Fade)
				voice1Fade = engine->music()->voice(1).fading();
			if (++afterSpeech == 20) {
				OSystem::Event quit;
				quit.type = OSystem::kEventQuit;
				_system.pushEvent(quit);
			}
		}
		if (_system.updateCount == 2000) {
			ADD_FAILURE() << "cycles " << var(kVarCycles) << " logic " << player->get(Sword1::kObjLogic) << " speech frames "
			              << speechFrames;
			OSystem::Event quit;
			quit.type = OSystem::kEventQuit;
			_system.pushEvent(quit);
		}
	};
	EXPECT_EQ(engine->run(), 0);

	EXPECT_EQ(var(kVarFxQueued), 1) << "fnPlayFx queued effect 2";
	// Tune 1 (at 2000, fading in) and effect 2, a square wave of 3500 at room 1's volumes 12, 12.
	ASSERT_GT(effectOnly.size(), 10000u);
	int16_t peak = 0;
	bool balanced = true;
	for (size_t i = 0; i + 1 < effectOnly.size(); i += 2) {
		peak = std::max<int16_t>(peak, (int16_t)std::abs(effectOnly[i]));
		balanced &= effectOnly[i] == effectOnly[i + 1];
	}
	EXPECT_GT(peak, 1000);
	EXPECT_LT(peak, 3500);
	EXPECT_TRUE(balanced) << "the same on both sides";

	// The line lasts its two seconds (24 frames of 83 ms) and its talking frames move only in
	// its loud second half.
	EXPECT_NEAR(speechFrames, kLineBlocks, 3);
	ASSERT_GT(talkFrames.size(), 20u);
	const size_t half = talkFrames.size() / 2;
	for (size_t i = 0; i + 3 < half; i++)
		EXPECT_EQ(talkFrames[i], 0) << "quiet at " << i;
	EXPECT_GT(*std::max_element(talkFrames.begin() + (long)half, talkFrames.end()), 1);
	EXPECT_EQ(var(kVarSpoken), 1) << "the script went on when the line ended";
	// Tune 2 fades in over tune 1 fading out.
	EXPECT_TRUE(bothVoices);
	EXPECT_LT(voice1Fade, 0);
}

} // End of anonymous namespace
