// Cut-scenes as narration: subtitles at their frames with their speech on a black game
// area, the message in the top bar, the lead-in and lead-out sounds, Escape, the seamless
// sequence and the palette given back.
#include "common/endian.h"
#include "sword2/animation.h"
#include "sword2/logic.h"
#include "sword2/resman.h"
#include "sword2/screen.h"
#include "sword2/sound.h"

#include "support/sword2/audio.h"
#include "support/test_util.h"
#include "sword2_fixture.h"

#include <cstring>

namespace Sword2Test {
namespace movie_test {

using namespace Sword2Data;

const uint32 kLines = 400, kLeadIn = 610, kLeadOut = 611, kPlayer = 500;
const int16 kDone = 1100;

class Sword2MovieTest : public Sword2Fixture {
protected:
	void SetUp() override {
		Sword2Fixture::SetUp();
		_system.afterTick = [this] { tick(); };
	}
	void TearDown() override {
		_system.afterTick = nullptr;
		Sword2Fixture::TearDown();
	}
	Game movieGame() {
		Game g = smallGame();
		g.add(kLines, kText, "lines", textPayload({{0, "-"}, {1, "First words"}, {2, "Second words"}}));
		g.add(kLeadIn, kWav, "lead in", wavFile(squareWave(22050, 5000)));
		g.add(kLeadOut, kWav, "lead out", wavFile(squareWave(22050 / 2, 5000)));
		// Both lines spoken, a quarter of a second each.
		g.files["speech1.clu"] =
		    sampleCluster({{{}, 0}, {cluEncode(squareWave(5512, 9000)), 0}, {cluEncode(squareWave(5512, 9000)), 0}}, true);
		ScriptObject o;
		o.beginScript();
		o.code.pushInt((int32)(kLines * 65536 + 1)).pushInt(20).pushInt(40).call("fnAddSequenceText", 3);
		o.code.pushInt((int32)(kLines * 65536 + 2)).pushInt(45).pushInt(60).call("fnAddSequenceText", 3);
		o.code.pushInt((int32)kLeadOut).call("fnSmackerLeadOut", 1);
		o.code.pushString("intro").call("fnPlaySequence", 1).pushInt(1).popGlobal(kDone).end();
		g.addObject(kPlayer, "player", o);
		return g;
	}
	void runPlayer() {
		byte *data = _engine->_resman->openResource(kPlayer);
		_engine->_logic->runScript(data, data, 0);
		_engine->_resman->closeResource(kPlayer);
	}
	// Every 10 ms of the virtual clock: the mixer's output and what the screen shows.
	void tick() {
		if (!_engine)
			return;
		std::vector<int16_t> out(441);
		static_cast<TestSupport::RecordingSystem *>(OSystem::instance())->mix((byte *)out.data(), (int)out.size() * 2);
		for (int16_t v : out)
			loud += v > 64 || v < -64;
		bool text = false, bar = false;
		const int w = _system.getWidth(), h = _system.getHeight();
		if (h < 480)
			return;
		for (int y = 40; y < 440 && !text; y += 2)
			for (int x = 0; x < w; x += 2)
				text |= _system.pixel(x, y) != 0;
		for (int y = 0; y < 40 && !bar; y++)
			for (int x = 0; x < w; x++)
				bar |= _system.pixel(x, y) != 0;
		textTicks += text;
		barTicks += bar;
		if (escapeAt && _system.millis >= escapeAt) {
			_system.pushKey(27, 27);
			escapeAt = 0;
		}
	}
	int32 var(uint32 n) { return _engine->_logic->readVar(n); }

	uint64_t loud = 0;
	int textTicks = 0, barTicks = 0;
	uint32 escapeAt = 0;
};

TEST_F(Sword2MovieTest, ASequenceShowsItsSubtitlesWithTheirSpeechThenTheLeadOut) {
	set("subtitles", "true");
	start(movieGame());
	const uint32 t0 = _system.millis;
	runPlayer();
	EXPECT_EQ(var(kDone), 1);
	const uint32 took = _system.millis - t0;
	// Frames 8 to 60 at 90 ms, then half a second of lead-out.
	EXPECT_GE(took, 52u * 90);
	EXPECT_LE(took, 52u * 90 + 2000);
	EXPECT_GT(textTicks, 100);
	EXPECT_GT(barTicks, 100);
	// Two quarter-second lines and the lead-out were heard.
	EXPECT_GT(loud, 10000u);
	// Afterwards the top bar is black again.
	for (int x = 0; x < _system.getWidth(); x += 7)
		EXPECT_EQ(_system.pixel(x, 20), 0);
}

TEST_F(Sword2MovieTest, ThePlayerGivesThePaletteBackAndEscapeSkipsTheLeadOut) {
	start(movieGame());
	byte before[256 * 4];
	memcpy(before, _engine->_screen->getPalette(), sizeof(before));
	Sword2::MovieTextObject a = {20, 40, nullptr, 0, nullptr}, b = {45, 60, nullptr, 0, nullptr};
	Sword2::MovieTextObject *text[] = {&a, &b, nullptr};
	{
		Sword2::MoviePlayer player(_engine.get());
		EXPECT_EQ(player.play("intro", text, kLeadIn, kLeadOut), 0);
		EXPECT_FALSE(_engine->_mixer->isSoundHandleActive(player.leadOutHandle()));
	}
	EXPECT_EQ(memcmp(before, _engine->_screen->getPalette(), sizeof(before)), 0);

	escapeAt = _system.millis + 500;
	const uint32 t0 = _system.millis;
	Sword2::MoviePlayer player(_engine.get());
	player.play("intro", text, 0, kLeadOut);
	EXPECT_LT(_system.millis - t0, 1000u);
	EXPECT_EQ(player.leadOutHandle(), -1);
	EXPECT_EQ(memcmp(before, _engine->_screen->getPalette(), sizeof(before)), 0);
}

TEST_F(Sword2MovieTest, SubtitlesEndingEarlyOrOverlappingStillEnd) {
	start(movieGame());
	// Ends before it starts; the next starts inside it.
	Sword2::MovieTextObject a = {20, 10, nullptr, 0, nullptr}, b = {30, 50, nullptr, 0, nullptr},
	                        c = {40, 55, nullptr, 0, nullptr};
	Sword2::MovieTextObject *text[] = {&a, &b, &c, nullptr};
	escapeAt = _system.millis + 60000; // only if the loop never ends
	const uint32 t0 = _system.millis;
	Sword2::MoviePlayer player(_engine.get());
	player.play("intro", text, 0, 0);
	EXPECT_LT(_system.millis - t0, 50u * 90);
	EXPECT_NE(escapeAt, 0u);
}

TEST_F(Sword2MovieTest, SeamlessNullAndUnknownSequences) {
	start(movieGame());
	Sword2::MovieTextObject a = {20, 21, nullptr, 0, nullptr};
	Sword2::MovieTextObject *text[] = {&a, nullptr};
	{
		// "shaman" in any case is seamless: play returns while the lead-out still sounds.
		Sword2::MoviePlayer player(_engine.get());
		player.play("SHAMAN", text, 0, kLeadOut);
		EXPECT_TRUE(player.isSeamless());
		EXPECT_TRUE(_engine->_mixer->isSoundHandleActive(player.leadOutHandle()));
	}
	_engine->_mixer->stopAll();
	{
		// No subtitles: the lead-in starts and stops at once, nothing is waited for.
		const uint32 t0 = _system.millis;
		Sword2::MoviePlayer player(_engine.get());
		player.play("eye", nullptr, kLeadIn, kLeadOut);
		EXPECT_EQ(_system.millis, t0);
		EXPECT_EQ(player.leadOutHandle(), -1);
	}
	const std::string err = TestSupport::captureStderr([&] {
		Sword2::MoviePlayer player(_engine.get());
		player.play("nosuch", nullptr, 0, 0);
		EXPECT_FALSE(player.isSeamless());
	});
	EXPECT_NE(err.find("Unknown movie, 'nosuch'"), std::string::npos);
	EXPECT_DEATH(
	    {
		    Sword2::MoviePlayer player(_engine.get());
		    player.play("eye", nullptr, (int32)kLines, 0);
	    },
	    "fetchType\\(leadIn\\) == WAV_FILE");
}

TEST_F(Sword2MovieTest, TheMessageFollowsTheLanguage) {
	EXPECT_STREQ(Sword2::MoviePlayer::narrationMessage(Common::kLanguageEnglishUS),
	             "Cutscene - Narration Only: Press ESC to exit, or recompile Pellmar with MPEG2 support");
	EXPECT_EQ(strlen(Sword2::MoviePlayer::narrationMessage(Common::kLanguageEnglishUS)) + 1, 86u);
	EXPECT_STRNE(Sword2::MoviePlayer::narrationMessage(Common::kLanguageRussian),
	             Sword2::MoviePlayer::narrationMessage(Common::kLanguageEnglishUS));
}

} // namespace movie_test
} // End of namespace Sword2Test
