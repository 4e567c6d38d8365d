// Sound effects and speech samples: the factory, names and the effect handle.
#include "queen/sound.h"

#include "queen/resource.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;

namespace {

class QueenSound : public ::testing::Test {
protected:
	void make(uint8_t compression, bool audio) {
		harness.reset();
		std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "CEM10");
		std::string sb(110, 'h');
		sb += std::string(2000, (char)0x90);
		e["116BSSSS.SB"] = sb;
		e["JOE00100.SB"] = sb;
		folder.reset(new GameFolder(e, "CEM10", compression));
		harness.reset(new EngineHarness(folder->dir.path(), audio));
	}
	void TearDown() override { harness.reset(); }
	Queen::Sound *sound() { return harness->engine->sound(); }

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST_F(QueenSound, SilentWithoutAudio) {
	make(0, false);
	EXPECT_NE(nullptr, dynamic_cast<Queen::SilentSound *>(sound()));
	sound()->playSfx(1, false);
	EXPECT_EQ(-1, sound()->sfxHandle());
}

TEST_F(QueenSound, FactoryByCompression) {
	make(0, true);
	EXPECT_NE(nullptr, dynamic_cast<Queen::SBSound *>(sound()));
	make(1, true);
	EXPECT_NE(nullptr, dynamic_cast<Queen::MP3Sound *>(sound()));
	make(2, true);
	EXPECT_NE(nullptr, dynamic_cast<Queen::OGGSound *>(sound()));
	testing::internal::CaptureStderr();
	make(3, true);
	EXPECT_NE(std::string::npos,
	          testing::internal::GetCapturedStderr().find("Using FLAC compressed datafile, but FLAC support not compiled in"));
	EXPECT_NE(nullptr, dynamic_cast<Queen::SilentSound *>(sound()));
	testing::internal::CaptureStderr();
	make(9, true);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Unknown compression type"));
}

TEST_F(QueenSound, EffectsAndSpeechFromRawSamples) {
	make(0, true);
	EXPECT_STREQ("116Bssss", Queen::Sound::_sfxName[0]);
	EXPECT_STREQ("1034ssss", Queen::Sound::_sfxName[135]);

	// a missing sample is no error
	sound()->playSpeech("NOSUCH", true);
	EXPECT_FALSE(sound()->speechSfxExists());

	sound()->playSfx(1, false);
	EXPECT_TRUE(harness->engine->_mixer->isSoundHandleActive(sound()->sfxHandle()));
	EXPECT_FALSE(sound()->speechSfxExists());

	// spaces among the first 8 characters become '0'
	sound()->playSpeech("JOE  10 ", true);
	EXPECT_TRUE(sound()->speechSfxExists());
	EXPECT_TRUE(harness->engine->_mixer->isSoundHandleActive(sound()->speechHandle()));

	// the next sample on a handle waits for the one playing there: let it play out
	byte buf[4096];
	for (int i = 0; i < 64 && harness->engine->_mixer->isSoundHandleActive(sound()->sfxHandle()); ++i)
		harness->system.mix(buf, sizeof(buf));
	EXPECT_FALSE(harness->engine->_mixer->isSoundHandleActive(sound()->sfxHandle()));
	sound()->playSfx(1, false);
	EXPECT_TRUE(harness->engine->_mixer->isSoundHandleActive(sound()->sfxHandle()));
}

TEST_F(QueenSound, SwitchesSilence) {
	make(0, true);
	sound()->sfxToggle(false);
	sound()->playSpeech("JOE  10 ", true); // effects off silence speech too
	EXPECT_EQ(-1, sound()->speechHandle());
	sound()->sfxToggle(true);
	sound()->speechToggle(false);
	sound()->playSpeech("JOE  10 ", true);
	EXPECT_EQ(-1, sound()->speechHandle());
	sound()->playSfx(0, false);
	EXPECT_EQ(-1, sound()->sfxHandle());
}
