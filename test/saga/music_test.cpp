// Music: digital tracks streamed with and without their loop, MIDI songs through the
// player, the game's default looping, fades in ten steps, IHNM's song tables.
#include "saga_fixture.h"

#include "saga/music.h"
#include "saga/rscfile.h"
#include "saga/scene.h"
#include "sound/midiparser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SagaTest;

namespace music_test {

class SagaMusicTest : public EngineTest {
protected:
	// Music plays only with a volume above 0.
	void SetUp() override { setTransient("music_volume", "255"); }
	Saga::Music *music() { return vm()->_music; }
};

// Row 5: an ITE version with a digital music file ("musicd.rsc").
const int kRowDigital = 5;

TEST_F(SagaMusicTest, DigitalTracksLoopWithoutAGap) {
	SagaData::GameBuilder g = basicGame(kRowDigital);
	std::vector<int16_t> samples(300);
	for (size_t i = 0; i < samples.size(); i++)
		samples[i] = (int16_t)(i * 11 + 1);
	g.putIn("musicd.rsc", 3, SagaData::pcmBytes(samples, false));
	g.putIn("musicd.rsc", 4, std::string(1, '\x01'));
	start(g);
	Saga::ResourceContext *context = vm()->_resource->findContext(Saga::kFileMusic);
	ASSERT_NE(nullptr, context);
	for (bool looping : { true, false }) {
		Saga::RAWInputStream stream(vm(), context, 3, looping);
		std::vector<int16> out(1000);
		const int got = stream.readBuffer(out.data(), 1000);
		if (looping) {
			ASSERT_EQ(1000, got);
			for (int i = 0; i < 1000; i++)
				ASSERT_EQ(samples[i % 300], out[i]) << i;
			EXPECT_FALSE(stream.isDrained());
		} else {
			ASSERT_EQ(300, got);
			EXPECT_EQ(samples[299], out[299]);
			EXPECT_TRUE(stream.isDrained()) << "ends with the track";
		}
	}
	// A looping track of less than one sample ends instead of filling nothing for ever.
	Saga::RAWInputStream tiny(vm(), context, 4, true);
	int16 out[16];
	EXPECT_EQ(0, tiny.readBuffer(out, 16));
	EXPECT_TRUE(tiny.isDrained());
}

TEST_F(SagaMusicTest, SongsPlayOnceOrLoopAndAreNotRestarted) {
	start(kRowIteDosCD);
	music()->play(13);
	EXPECT_TRUE(music()->isPlaying());
	EXPECT_EQ(13, music()->currentTrack());
	music()->play(10, 0);
	EXPECT_EQ(10, music()->currentTrack());
	music()->play(10, 0);
	EXPECT_TRUE(music()->player()->isPlaying()) << "asked again while it plays: nothing happens";
	// The song's end: a looping song goes on, a single one stops.
	for (bool loop : { true, false }) {
		music()->player()->stopMusic();
		music()->play(20, loop ? 1 : 0);
		ASSERT_TRUE(music()->player()->isPlaying());
		music()->player()->metaEvent(0x2F, nullptr, 0);
		EXPECT_EQ(loop, music()->player()->isPlaying()) << loop;
	}
}

TEST_F(SagaMusicTest, ASongTooShortEndsTheProgram) {
	SagaData::GameBuilder g = basicGame(kRowIteDosCD);
	g.put(SagaData::kResource, 25, "abc");
	start(g);
	EXPECT_EXIT(music()->play(25, 0), ::testing::ExitedWithCode(1), "Music::play\\(\\) wrong music resource size");
}

TEST_F(SagaMusicTest, VolumesAtOnceAndFadedInTenSteps) {
	start(kRowIteDosCD);
	music()->setVolume(100, 1);
	EXPECT_EQ(100, music()->volume());
	EXPECT_EQ(100, music()->player()->getVolume());
	music()->setVolume(0, 1);
	music()->setVolume(100, 1000);
	EXPECT_EQ(0, music()->volume()) << "the fade runs on the timer";
	for (int i = 0; i < 9; i++)
		music()->fadeStep();
	EXPECT_EQ(180, music()->player()->getVolume());
	music()->fadeStep();
	EXPECT_EQ(200, music()->volume());
	EXPECT_EQ(200, music()->player()->getVolume());
	music()->setVolume(-1, 1);
	EXPECT_EQ(255, music()->volume());
}

TEST_F(SagaMusicTest, IhnmSongTables) {
	start(kRowIhnm);
	music()->setSongTable((const byte *)"\x03\x00\x00\x00\x07\x00\x00\x00\x01", 9);
	ASSERT_EQ(2, music()->songTableCount());
	EXPECT_EQ(3, music()->songTableEntry(0));
	EXPECT_EQ(7, music()->songTableEntry(1));
	music()->play(3, 1);
	EXPECT_TRUE(music()->player()->isPlaying());
}

} // End of namespace music_test
