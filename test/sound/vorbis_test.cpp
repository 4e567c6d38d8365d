// Ogg Vorbis streams and track replacements over files made by oggenc.
#include "sound/vorbis.h"

#include "common/file.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"
#include "sound/mp3.h"
#include "sound_fixtures.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Audio::Mixer;
using Audio::SoundHandle;

// Makes a temporary directory the one default place for files, so tracks can be opened by bare
// name or number. The directory list is global to Common::File, so it is reset both before and
// after each test.
class VorbisTest : public testing::Test {
protected:
	void SetUp() override {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(_dir.path().c_str());
	}
	void TearDown() override { Common::File::resetDefaultDirectories(); }

	// The caller owns one reference and gives it up with decRef(). A failed open marks the test as
	// failed but still returns the object.
	Common::File *openFile(const std::string &name) {
		Common::File *f = new Common::File();
		EXPECT_TRUE(f->open(name.c_str()));
		return f;
	}

	TestSupport::TempDir _dir;
};

TEST_F(VorbisTest, StreamsMatchTheSourceSampleForSample) {
	struct Case {
		int rate, channels;
	} cases[] = { { 22050, 1 }, { 44100, 2 }, { 11025, 2 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
		const std::vector<int16> source = SoundTest::makeSignal(c.rate, c.channels, 1.0);
		ASSERT_TRUE(SoundTest::encodeOgg(_dir.file("a.ogg"), source, c.rate, c.channels));
		Common::File *file = openFile("a.ogg");
		std::unique_ptr<AudioStream> s(makeVorbisStream(file, file->size()));
		// The stream holds a reference of its own.
		file->decRef();
		ASSERT_TRUE(s);
		EXPECT_EQ(s->getRate(), c.rate);
		EXPECT_EQ(s->isStereo(), c.channels == 2);
		// The chunk size is a multiple of the channel count, so each stereo read asks for whole
		// frames: 1998 values are 999 frames.
		const std::vector<int16> v = SoundTest::readAll(*s, 999 * c.channels);
		EXPECT_TRUE(s->isDrained());
		// Vorbis keeps the exact length and has no delay.
		EXPECT_EQ(v.size(), source.size());
		EXPECT_GT(SoundTest::correlation(v, source, c.channels, 0, 0), 0.98);
		// The same signal shifted by 3 frames must match clearly worse. Without this check, a
		// small delay could hide behind the high correlation above.
		EXPECT_LT(SoundTest::correlation(v, source, c.channels, 3, 0), 0.95);
		if (c.channels == 2) {
			// The right channel is compared by itself, as the checks above looked only at the left
			// one.
			EXPECT_GT(SoundTest::correlation(v, source, 2, 0, 1), 0.98);
		}
	}
}

TEST_F(VorbisTest, ReadsAStretchEmbeddedInABiggerFile) {
	const std::vector<int16> source = SoundTest::makeSignal(22050, 1, 0.5);
	ASSERT_TRUE(SoundTest::encodeOgg(_dir.file("a.ogg"), source, 22050, 1));
	const std::string ogg = SoundTest::readBytes(_dir.file("a.ogg"));
	// Junk before and after; the junk after is itself a valid Ogg file, which must not
	// be read as part of the stretch.
	const std::string prefix = SoundTest::randomBytes(3001, 1);
	_dir.writeFile("bundle.dat", prefix + ogg + ogg);

	Common::File *file = openFile("bundle.dat");
	// The stretch begins at the file's current position, so the seek has to come before the stream
	// is made.
	file->seek((int32)prefix.size(), SEEK_SET);
	std::unique_ptr<AudioStream> s(makeVorbisStream(file, (uint32)ogg.size()));
	file->decRef();
	ASSERT_TRUE(s);
	const std::vector<int16> v = SoundTest::readAll(*s);
	// Reading on into the second copy would give twice this length.
	EXPECT_EQ(v.size(), source.size());
	EXPECT_GT(SoundTest::correlation(v, source, 1, 0), 0.98);
}

TEST_F(VorbisTest, BadDataIsRefusedOrEndsQuietly) {
	const std::vector<int16> source = SoundTest::makeSignal(22050, 2, 1.0);
	ASSERT_TRUE(SoundTest::encodeOgg(_dir.file("good.ogg"), source, 22050, 2));
	const std::string good = SoundTest::readBytes(_dir.file("good.ogg"));
	// In order: nothing, the bare magic, a cut within the first 200 bytes, half the file, and a
	// file lacking only its last 100 bytes. Random files of 2500 to 6500 bytes and a damaged copy
	// follow.
	std::vector<std::string> files = { "", "OggS", good.substr(0, 200), good.substr(0, good.size() / 2), good.substr(0, good.size() - 100) };
	for (uint32 seed = 1; seed < 10; ++seed)
		files.push_back(SoundTest::randomBytes(2000 + seed * 500, seed));
	std::string damaged = good;
	// 500 bytes are replaced by 500 others, so the length stays the same and only the content in
	// the middle is broken.
	damaged.replace(good.size() / 2, 500, SoundTest::randomBytes(500, 42));
	files.push_back(damaged);

	for (size_t i = 0; i < files.size(); ++i) {
		SCOPED_TRACE(i);
		_dir.writeFile("bad.ogg", files[i]);
		Common::File *file = openFile("bad.ogg");
		testing::internal::CaptureStderr();
		AudioStream *s = makeVorbisStream(file, file->size());
		std::string err = testing::internal::GetCapturedStderr();
		// The test's own reference goes whether or not a stream was made.
		file->decRef();
		// Either outcome is allowed for each file, but a refusal must give exactly this one
		// warning.
		if (!s) {
			EXPECT_EQ(err, "WARNING: Invalid file format!\n");
			continue;
		}
		testing::internal::CaptureStderr();
		const std::vector<int16> v = SoundTest::readAll(*s);
		testing::internal::GetCapturedStderr();
		// Damage may lose sound but must not add any: there is never more than the undamaged
		// second of stereo holds.
		EXPECT_LE(v.size(), source.size());
		delete s;
	}
}

// Adds a mixer on the recording system. Its output runs at 44100 Hz, so tracks of that rate can be
// compared with their source frame by frame.
class VorbisTrackTest : public VorbisTest {
protected:
	void SetUp() override {
		VorbisTest::SetUp();
		_sys = &TestSupport::recordingSystem();
		// Set before the mixer is built, so that it meets the right rate from the start.
		_sys->outputRate = 44100;
		_mixer.reset(new Mixer());
	}
	void TearDown() override {
		// The mixer goes first, while the system still has the rate it was built with. The rate is
		// then put back, because the system object is not owned by the test and outlives it.
		_mixer.reset();
		_sys->outputRate = 22050;
		VorbisTest::TearDown();
	}

	TestSupport::RecordingSystem *_sys;
	std::unique_ptr<Mixer> _mixer;
};

// A CD frame is 1/75 second, so start 75 with duration 150 means from 1 s on for 2 s. The mixed
// output is interleaved stereo, which is why sizes are halved before they are compared with sample
// counts.
TEST_F(VorbisTrackTest, PlaysStretchesGivenInCdFrames) {
	const std::vector<int16> source = SoundTest::makeSignal(44100, 2, 3.0);
	ASSERT_TRUE(SoundTest::encodeOgg(_dir.file("track4.ogg"), source, 44100, 2));
	std::unique_ptr<DigitalTrackInfo> track(openVorbisTrackInfo(4));
	ASSERT_TRUE(track);
	EXPECT_FALSE(track->error());

	// 150 frames at 44100 Hz ask for 88200 samples per channel; what the last decoding
	// step gave past them still plays.
	SoundHandle h = -1;
	track->play(_mixer.get(), &h, 75, 150);
	ASSERT_NE(h, -1);
	EXPECT_TRUE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	std::vector<int16> v = SoundTest::mixUntilDone(*_sys, *_mixer, h);
	EXPECT_GE(v.size() / 2, 88200u);
	EXPECT_LT(v.size() / 2, 88200u + 2048);
	// Frame 75 is 1000 ms in.
	std::vector<int16> from1s(source.begin() + 44100 * 2, source.end());
	EXPECT_GT(SoundTest::correlation(v, from1s, 2, 0), 0.95);

	// Frame 1 is 13 ms in (1 / 75 s, truncated to whole milliseconds).
	track->play(_mixer.get(), &h, 1, 75);
	v = SoundTest::mixUntilDone(*_sys, *_mixer, h);
	// 44100 * 13 / 1000 is 573 in whole numbers. The doubling for stereo comes last, so the offset
	// of 1146 values falls on a left sample.
	std::vector<int16> from13ms(source.begin() + 44100 * 13 / 1000 * 2, source.end());
	EXPECT_GT(SoundTest::correlation(v, from13ms, 2, 0), 0.95);

	// Duration 0: to the end.
	track->play(_mixer.get(), &h, 150, 0);
	v = SoundTest::mixUntilDone(*_sys, *_mixer, h);
	// Frame 150 is 2 s into a 3 s file, which leaves exactly one second, 44100 frames.
	EXPECT_EQ(v.size() / 2, 44100u);
}

TEST_F(VorbisTrackTest, LongDurationsDoNotWrap) {
	// 15 minutes: frames x rate passes 32 bits; the whole short file plays.
	const std::vector<int16> source = SoundTest::makeSignal(44100, 1, 0.5);
	ASSERT_TRUE(SoundTest::encodeOgg(_dir.file("track6.ogg"), source, 44100, 1));
	std::unique_ptr<DigitalTrackInfo> track(openVorbisTrackInfo(6));
	ASSERT_TRUE(track);
	SoundHandle h;
	// 75 * 60 * 15 is 67500 frames, and times 44100 that makes 2976750000, more than a signed
	// 32-bit number holds. A wrapped product would cut the sound short or give none.
	track->play(_mixer.get(), &h, 0, 75 * 60 * 15);
	const std::vector<int16> v = SoundTest::mixUntilDone(*_sys, *_mixer, h);
	// The source is mono and the mixed output stereo, so half the output is compared with the full
	// source size.
	EXPECT_EQ(v.size() / 2, source.size());
}

TEST_F(VorbisTrackTest, CorruptTrackFilesAreRefusedAndReleased) {
	// No such file exists yet, so this is the plain case of a missing track.
	EXPECT_EQ(openVorbisTrackInfo(8), nullptr);
	const int before = SoundTest::openFileCount();
	const std::string files[] = { "", "OggS", SoundTest::randomBytes(9000, 3) };
	for (const std::string &f : files) {
		_dir.writeFile("track8.ogg", f);
		testing::internal::CaptureStderr();
		EXPECT_EQ(openVorbisTrackInfo(8), nullptr);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Invalid file format!\n");
	}
	// Each refused file must have been closed again; one left open would raise the count.
	EXPECT_EQ(SoundTest::openFileCount(), before);
}

TEST_F(VorbisTrackTest, TheTrackKeepsItsFileOpenUntilDeleted) {
	ASSERT_TRUE(SoundTest::encodeOgg(_dir.file("track9.ogg"), SoundTest::makeSignal(22050, 1, 0.5), 22050, 1));
	const int before = SoundTest::openFileCount();
	DigitalTrackInfo *track = openVorbisTrackInfo(9);
	ASSERT_TRUE(track);
	// The one extra open file belongs to the track itself, before anything is played.
	EXPECT_EQ(SoundTest::openFileCount(), before + 1);
	SoundHandle h;
	track->play(_mixer.get(), &h, 0, 0);
	// The sound is played out first, so that no channel is still reading when the track is
	// deleted.
	SoundTest::mixUntilDone(*_sys, *_mixer, h);
	EXPECT_FALSE(_mixer->isSoundHandleActive(h));
	delete track;
	EXPECT_EQ(SoundTest::openFileCount(), before);
}

} // End of anonymous namespace
