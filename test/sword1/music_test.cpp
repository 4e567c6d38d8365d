// Sword1 music: tunes in their three file forms, the two voices' cross-fades, loops and ends,
// and files that give nothing.
#include "world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Sword1Data;

namespace {

const int kRate = 22050; // the recording platform's output rate

// Plays tunes made of one constant sample, so an output value shows the gain directly: the sample
// times the fade times volume / 256. A test writes its tune files into the world's folder, starts
// them by number (1 is 1m2, 2 is 1m3, 3 is 1m4) and pulls output with play, which is what moves
// the fades on. A fade lasts three seconds, so playing slightly longer than that leaves it
// finished.
struct MusicWorld {
	MusicWorld() : game(standardGame()) { world.reset(new Sword1Test::World(game)); }
	Sword1::Music &music() { return *world->music; }
	// A tune file of a constant sample.
	void tune(const char *base, int16_t value, double seconds, uint32_t rate = kRate) {
		writeFile(world->dir.file(std::string(base) + ".wav"),
		          wavFile(std::vector<int16_t>((size_t)(seconds * rate), value), rate, 1));
	}
	// seconds of the music's stereo output.
	std::vector<int16_t> play(double seconds) {
		// Two values for each frame, left then right. Half a second is 11025 frames or 22050
		// values, read as ten blocks of 2048 and one of 1570.
		std::vector<int16_t> out((size_t)(seconds * kRate) * 2);
		for (size_t at = 0; at < out.size(); at += 2048) {
			const int n = (int)std::min<size_t>(2048, out.size() - at);
			// The count is in values, not frames, and a full count is expected even when no tune
			// is playing.
			EXPECT_EQ(music().readBuffer(out.data() + at, n), n);
		}
		return out;
	}
	GameFolder game;
	std::unique_ptr<Sword1Test::World> world;
};

TEST(Sword1MusicTest, ANewTuneFadesInWhileTheOldOneFadesOut) {
	MusicWorld w;
	w.tune("1m2", 8000, 10);
	w.tune("1m3", -8000, 10);
	w.music().setVolume(256 - 1, 256 - 1);
	w.music().startMusic(1, 1);
	// The sign of fading gives the direction: negative going up, positive going down, 0 when no
	// fade runs.
	EXPECT_LT(w.music().voice(0).fading(), 0) << "fading in";
	std::vector<int16_t> out = w.play(3.5);
	EXPECT_LT(std::abs(out[200]), 200) << "quiet at first";
	EXPECT_NEAR(out.back(), 8000 * 255 / 256, 40) << "whole after three seconds";
	EXPECT_EQ(w.music().voice(0).fading(), 0);

	w.music().startMusic(2, 1);
	EXPECT_GT(w.music().voice(0).fading(), 0);
	EXPECT_LT(w.music().voice(1).fading(), 0);
	out = w.play(1.5);
	// At 1.5 of 3 seconds both voices are at half level, so 4000 and -4000 add up to about 0.
	EXPECT_NEAR(out.back(), 0, 100) << "half way the two cancel";
	out = w.play(1.6);
	EXPECT_FALSE(w.music().voice(0).streaming()) << "the old tune ended with its fade";
	EXPECT_EQ(w.music().voice(1).fading(), 0);
	EXPECT_NEAR(out.back(), -8000 * 255 / 256, 40);
}

TEST(Sword1MusicTest, AThirdTuneStopsTheVoiceNearestTheEndOfItsFade) {
	MusicWorld w;
	for (const char *name : {"1m2", "1m3", "1m4"})
		w.tune(name, 5000, 10);
	w.music().startMusic(1, 1);
	w.play(3.2);
	w.music().startMusic(2, 1);
	w.play(1.0);
	// Voice 0 has two seconds of fading down left, voice 1 one second of fading up done.
	ASSERT_GT(w.music().voice(0).fading(), w.music().voice(1).fading() * -1);
	w.music().startMusic(3, 1);
	EXPECT_TRUE(w.music().voice(0).streaming());
	EXPECT_GT(w.music().voice(0).fading(), 0) << "still fading out";
	// A fade up starts at -1 and moves away from 0, while a fade down moves towards it, so the
	// size of either is the level reached. Voice 0 stood at two thirds and voice 1 at one third,
	// so voice 1 was the quieter one to give up.
	EXPECT_EQ(w.music().voice(1).fading(), -1) << "voice 1 stopped and took the new tune";
}

TEST(Sword1MusicTest, TunesLoopWithoutAGapOrEnd) {
	for (bool loop : {true, false}) {
		MusicWorld w;
		w.tune("1m2", 3000, 0.25);
		w.music().startMusic(1, loop ? 1 : 0);
		// Four seconds are sixteen passes of the quarter-second tune. No volume is set here, so
		// the starting 192 applies and the level is 3000 * 192 / 256 = 2250.
		const std::vector<int16_t> out = w.play(4.0);
		if (loop) {
			EXPECT_TRUE(w.music().voice(0).streaming());
			// Past the fade in, every sample is the tune's.
			for (size_t i = (size_t)(3.05 * kRate) * 2; i < out.size(); i++)
				ASSERT_NEAR(out[i], 3000 * 192 / 256, 20) << i;
		} else {
			// Without looping the tune runs out while still fading in, and the rest of the output
			// is silence.
			EXPECT_FALSE(w.music().voice(0).streaming());
			EXPECT_EQ(out.back(), 0);
		}
	}
}

TEST(Sword1MusicTest, TheFormsAreTriedMp3ThenOggThenWav) {
	MusicWorld w;
	const std::string wav = w.world->dir.file("src.wav");
	std::vector<int16_t> tone(kRate);
	for (size_t i = 0; i < tone.size(); i++)
		tone[i] = (int16_t)(i % 50 < 25 ? 6000 : -6000);
	writeFile(wav, wavFile(tone, kRate, 1));
	if (!runTool("lame -t --cbr -b 64 -m m '" + wav + "' '" + w.world->dir.file("1m2.mp3") + "'") ||
	    !runTool("oggenc -Q -q 4 -o '" + w.world->dir.file("1m3.ogg") + "' '" + wav + "'"))
		GTEST_SKIP() << "lame or oggenc is not installed";
	// Each tune also gets a quiet WAV. A loud result for tune 1 or 2 therefore means that the
	// encoded file beside it was taken first.
	w.tune("1m2", 100, 1);
	w.tune("1m3", 100, 1);
	w.tune("1m4", 100, 1);
	for (int32_t tuneNo : {1, 2, 3}) {
		w.music().startMusic(tuneNo, 1);
		std::vector<int16_t> out = w.play(3.5);
		int16_t peak = 0;
		// Only the second half counts, when the fade in is already more than half done.
		for (size_t i = out.size() / 2; i < out.size(); i++)
			peak = std::max(peak, out[i]);
		// The encoded tone is loud; only the WAV form is the quiet one.
		if (tuneNo == 3)
			EXPECT_LT(peak, 200) << tuneNo;
		else
			EXPECT_GT(peak, 2000) << tuneNo;
		// Fades the tune out completely, so that the next one is measured alone.
		w.music().startMusic(0, 0);
		w.play(3.1);
	}
}

TEST(Sword1MusicTest, MissingAndEmptyTunes) {
	MusicWorld w;
	w.tune("1m2", 4000, 10);
	w.music().startMusic(1, 1);
	w.play(3.1);
	testing::internal::CaptureStderr();
	w.music().startMusic(3, 1);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't find music file 1m4"), std::string::npos);
	EXPECT_GT(w.music().voice(0).fading(), 0) << "the old tune still fades out";
	testing::internal::CaptureStderr();
	w.music().startMusic(81, 1);
	// Unlike tune 3, whose missing file is reported, this one must stay silent.
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "tune 81 is known to be missing";
	w.play(3.1);
	EXPECT_FALSE(w.music().voice(0).streaming());

	// Tune 0 fades out everything; so does a number past the table.
	for (int32_t none : {0, 270}) {
		w.music().startMusic(1, 1);
		w.play(3.1);
		testing::internal::CaptureStderr();
		w.music().startMusic(none, 1);
		// Compares two truths: the warning must appear for 270, the first number past the table,
		// and must not appear for 0.
		EXPECT_EQ(testing::internal::GetCapturedStderr().find("tune 270 is past the 270 tunes") != std::string::npos,
		          none == 270);
		EXPECT_GT(w.music().voice(0).fading(), 0);
		w.play(3.1);
		EXPECT_FALSE(w.music().voice(0).streaming());
	}
}

TEST(Sword1MusicTest, FilesThatGiveNothingEndTheirVoice) {
	MusicWorld w;
	// A looping WAV without samples, an MP3 of noise, a WAV claiming more than it holds.
	writeFile(w.world->dir.file("1m2.wav"), wavFile({}, kRate, 1));
	writeFile(w.world->dir.file("1m3.mp3"), Bytes(3000, 0x5A));
	Bytes tooLong = wavFile(std::vector<int16_t>(1000, 2000), kRate, 1);
	// Offset 40 is the size of the sample data in a plain WAV header: it now says 1000000 bytes
	// where 2000 follow.
	set32(tooLong, 40, 1000000);
	writeFile(w.world->dir.file("1m4.wav"), tooLong);
	for (int32_t tuneNo : {1, 2, 3}) {
		testing::internal::CaptureStderr();
		w.music().startMusic(tuneNo, 1);
		// Even with a file that yields no samples, play expects each read to come back full.
		w.play(0.5);
		testing::internal::GetCapturedStderr();
		w.music().fadeDown();
		w.play(3.1);
		EXPECT_FALSE(w.music().voice(0).streaming() && w.music().voice(1).streaming()) << tuneNo;
	}
}

TEST(Sword1MusicTest, TheMixerPullsTheMusicAtItsVolumes) {
	MusicWorld w;
	// Half the output rate, so the tune must be resampled; a constant sample keeps its level
	// through that.
	w.tune("1m2", 8000, 10, 11025);
	w.music().startMusic(1, 1);
	w.play(3.1);
	uint8_t l = 0, r = 0;
	// Set after the fade in is over, so only the volumes shape the result: 7968 on the left and
	// 2000 on the right.
	w.music().setVolume(255, 64);
	w.music().giveVolume(&l, &r);
	EXPECT_EQ(l, 255);
	EXPECT_EQ(r, 64);
	std::vector<int16_t> out(4096);
	// The mixer's length is in bytes, two for each value.
	w.world->system.mix((byte *)out.data(), (int)out.size() * 2);
	EXPECT_NEAR(out[1000], 8000 * 255 / 256, 60) << "left";
	EXPECT_NEAR(out[1001], 8000 * 64 / 256, 60) << "right";
}

} // End of anonymous namespace
