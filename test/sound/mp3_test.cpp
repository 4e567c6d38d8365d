// MP3 streams and track replacements over files made by lame.
#include "sound/mp3.h"

#include "common/file.h"
#include "sound/audiostream.h"
#include "sound/mixer.h"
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

// Encoder plus decoder delay of a layer III file without a LAME tag, in frames.
const int kMinDelay = 1000;
const int kMaxDelay = 1250;

class Mp3Test : public testing::Test {
protected:
	void SetUp() override {
		Common::File::resetDefaultDirectories();
		Common::File::addDefaultDirectory(_dir.path().c_str());
	}
	void TearDown() override { Common::File::resetDefaultDirectories(); }

	Common::File *openFile(const std::string &name) {
		Common::File *f = new Common::File();
		EXPECT_TRUE(f->open(name.c_str()));
		return f;
	}

	TestSupport::TempDir _dir;
};

TEST_F(Mp3Test, WholeFileStreamsMatchTheSource) {
	struct Case {
		int rate, channels, kbps;
	} cases[] = { { 22050, 1, 64 }, { 44100, 2, 128 }, { 11025, 2, 32 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
		const std::vector<int16> source = SoundTest::makeSignal(c.rate, c.channels, 1.0);
		ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("a.mp3"), source, c.rate, c.channels, c.kbps));

		Common::File *file = openFile("a.mp3");
		std::unique_ptr<AudioStream> s(makeMP3Stream(file, file->size()));
		// The stream read everything and holds no reference: the file can go now.
		file->decRef();
		ASSERT_TRUE(s);
		EXPECT_EQ(s->getRate(), c.rate);
		EXPECT_EQ(s->isStereo(), c.channels == 2);
		const std::vector<int16> v = SoundTest::readAll(*s, 1000 * c.channels);
		EXPECT_TRUE(s->isDrained());
		EXPECT_GT(v.size(), source.size());

		const SoundTest::Match m = SoundTest::bestMatch(v, source, c.channels, 0, 3000);
		EXPECT_GE(m.lag, kMinDelay);
		EXPECT_LE(m.lag, kMaxDelay);
		EXPECT_GT(m.correlation, 0.9);
		if (c.channels == 2) {
			EXPECT_GT(SoundTest::correlation(v, source, 2, m.lag, 1), 0.9);
			// The right channel holds the right chirp, not the left one.
			std::vector<int16> swapped(source);
			for (size_t i = 0; i + 1 < swapped.size(); i += 2)
				std::swap(swapped[i], swapped[i + 1]);
			EXPECT_LT(SoundTest::correlation(v, swapped, 2, m.lag, 1), 0.3);
		}
	}
}

TEST_F(Mp3Test, StreamingReadsTheFileInPieces) {
	// 320 kbit/s for 5 s: more than one 128 KB read.
	const std::vector<int16> source = SoundTest::makeSignal(44100, 2, 5.0);
	ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("long.mp3"), source, 44100, 2, 320));
	Common::File *file = openFile("long.mp3");
	ASSERT_GT(file->size(), 0x20000u * 1.5);
	std::unique_ptr<AudioStream> s(makeMP3Stream(file, 0));
	// The stream keeps its own reference.
	file->decRef();
	const std::vector<int16> v = SoundTest::readAll(*s, 4096);
	// Every frame of the source is there, after the delay, and lines up to the end.
	EXPECT_GT(v.size(), source.size());
	EXPECT_LT(v.size(), source.size() + 2 * 3 * 1152 * 2);
	const SoundTest::Match m = SoundTest::bestMatch(v, source, 2, kMinDelay, kMaxDelay);
	EXPECT_GT(m.correlation, 0.9);
	std::vector<int16> tailSource(source.end() - 44100 * 2, source.end());
	std::vector<int16> tail(v.begin() + (source.size() - 44100 * 2), v.end());
	EXPECT_GT(SoundTest::correlation(tail, tailSource, 2, m.lag), 0.9);
}

TEST_F(Mp3Test, ReadsAnyCountAcrossFrames) {
	const std::vector<int16> source = SoundTest::makeSignal(22050, 1, 0.5);
	ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("m.mp3"), source, 22050, 1, 64));
	Common::File *file = openFile("m.mp3");
	std::unique_ptr<AudioStream> mono(makeMP3Stream(file, file->size()));
	file->decRef();
	std::vector<int16> buf(1000);
	// 1000 values span two frames of 576.
	EXPECT_EQ(mono->readBuffer(buf.data(), 1000), 1000);
	EXPECT_EQ(mono->readBuffer(buf.data(), 999), 999);

	ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("s.mp3"), SoundTest::makeSignal(22050, 2, 0.5), 22050, 2, 64));
	file = openFile("s.mp3");
	std::unique_ptr<AudioStream> stereo(makeMP3Stream(file, file->size()));
	file->decRef();
	// An odd request to a stereo stream gets whole frames only.
	EXPECT_EQ(stereo->readBuffer(buf.data(), 999), 998);
	EXPECT_EQ(stereo->readBuffer(buf.data(), 1), 0);
}

TEST_F(Mp3Test, BadDataEndsQuietly) {
	const std::vector<int16> source = SoundTest::makeSignal(22050, 2, 1.0);
	ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("good.mp3"), source, 22050, 2, 64));
	const std::string good = SoundTest::readBytes(_dir.file("good.mp3"));
	std::vector<std::string> files = { "", good.substr(0, 3), good.substr(0, 1000), good.substr(0, good.size() / 2) };
	for (uint32 seed = 1; seed < 12; ++seed)
		files.push_back(SoundTest::randomBytes(3000 + seed * 1000, seed));
	// Random bytes in the middle of a good file.
	std::string damaged = good;
	damaged.replace(good.size() / 3, 2000, SoundTest::randomBytes(2000, 99));
	files.push_back(damaged);

	for (size_t i = 0; i < files.size(); ++i) {
		SCOPED_TRACE(i);
		_dir.writeFile("bad.mp3", files[i]);
		for (int streaming = 0; streaming < 2; ++streaming) {
			Common::File *file = openFile("bad.mp3");
			testing::internal::CaptureStderr();
			std::unique_ptr<AudioStream> s(makeMP3Stream(file, streaming ? 0 : file->size()));
			file->decRef();
			const std::vector<int16> v = SoundTest::readAll(*s, 1000);
			testing::internal::GetCapturedStderr();
			EXPECT_LE(v.size(), 4 * source.size());
			EXPECT_TRUE(s->isDrained());
		}
	}
}

TEST_F(Mp3Test, SizeLargerThanTheFileIsBounded) {
	ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("a.mp3"), SoundTest::makeSignal(22050, 1, 0.5), 22050, 1, 64));
	Common::File *file = openFile("a.mp3");
	std::unique_ptr<AudioStream> s(makeMP3Stream(file, 0xFFFFFFF0u));
	file->decRef();
	EXPECT_GT(SoundTest::readAll(*s).size(), 10000u);
}

class Mp3TrackTest : public Mp3Test {
protected:
	void SetUp() override {
		Mp3Test::SetUp();
		_sys = &TestSupport::recordingSystem();
		_sys->outputRate = 44100;
		_mixer.reset(new Mixer());
	}
	void TearDown() override {
		_mixer.reset();
		_sys->outputRate = 22050;
		Mp3Test::TearDown();
	}

	TestSupport::RecordingSystem *_sys;
	std::unique_ptr<Mixer> _mixer;
};

TEST_F(Mp3TrackTest, PlaysAStretchOfTheTrackAsMusic) {
	const std::vector<int16> source = SoundTest::makeSignal(44100, 2, 4.0);
	ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("track5.mp3"), source, 44100, 2, 128));
	std::unique_ptr<DigitalTrackInfo> track(openMP3TrackInfo(5));
	ASSERT_TRUE(track);
	EXPECT_FALSE(track->error());

	// From 2 s for 1 s: 128 kbit/s puts 2 s at byte 640 x 150 / 3 = 32000.
	SoundHandle h = -1;
	track->play(_mixer.get(), &h, 150, 75);
	ASSERT_NE(h, -1);
	EXPECT_TRUE(_mixer->hasActiveChannelOfType(Mixer::kSoundTypeMusic));
	const std::vector<int16> v = SoundTest::mixUntilDone(*_sys, *_mixer, h);
	// One second, lengthened to the end of the frame that passes it.
	EXPECT_GE(v.size() / 2, 44100u);
	EXPECT_LE(v.size() / 2, 44100u + 2 * 1152);
	std::vector<int16> from2s(source.begin() + 2 * 44100 * 2, source.end());
	const SoundTest::Match m = SoundTest::bestMatch(v, from2s, 2, -2000, 2000);
	EXPECT_GT(m.correlation, 0.8);

	// Duration 0 plays to the end of the file, from the start frame (less the frames
	// that need data from before the seek).
	track->play(_mixer.get(), &h, 225, 0);
	const std::vector<int16> rest = SoundTest::mixUntilDone(*_sys, *_mixer, h);
	EXPECT_GE(rest.size() / 2, 44100u - 3 * 1152);
	EXPECT_LE(rest.size() / 2, 44100u + 3 * 1152);

	// It can play again and again from the same file.
	track->play(_mixer.get(), &h, 0, 38);
	const std::vector<int16> start = SoundTest::mixUntilDone(*_sys, *_mixer, h);
	EXPECT_GT(SoundTest::bestMatch(start, source, 2, kMinDelay, kMaxDelay).correlation, 0.9);
}

TEST_F(Mp3TrackTest, DeletingTheTrackInfoClosesItsFile) {
	ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("track2.mp3"), SoundTest::makeSignal(22050, 1, 1.0), 22050, 1, 64));
	const int before = SoundTest::openFileCount();
	DigitalTrackInfo *track = openMP3TrackInfo(2);
	ASSERT_TRUE(track);
	EXPECT_EQ(SoundTest::openFileCount(), before + 1);
	// A playing stream keeps the file until the stream goes too.
	SoundHandle h;
	track->play(_mixer.get(), &h, 0, 0);
	delete track;
	EXPECT_EQ(SoundTest::openFileCount(), before + 1);
	_mixer->stopHandle(h);
	EXPECT_EQ(SoundTest::openFileCount(), before);
}

TEST_F(Mp3TrackTest, FilesWithoutMpegAudioAreRefused) {
	EXPECT_EQ(openMP3TrackInfo(7), nullptr);
	const int before = SoundTest::openFileCount();
	const std::string files[] = { "", "ID3", SoundTest::randomBytes(20000, 5), std::string(9000, '\0') };
	for (const std::string &f : files) {
		_dir.writeFile("track7.mp3", f);
		testing::internal::CaptureStderr();
		EXPECT_EQ(openMP3TrackInfo(7), nullptr);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Invalid file format!\n");
	}
	EXPECT_EQ(SoundTest::openFileCount(), before);
}

TEST_F(Mp3TrackTest, TruncatedTrackPlaysWhatItHas) {
	const std::vector<int16> source = SoundTest::makeSignal(22050, 1, 2.0);
	ASSERT_TRUE(SoundTest::encodeMp3(_dir.file("full.mp3"), source, 22050, 1, 64));
	const std::string full = SoundTest::readBytes(_dir.file("full.mp3"));
	_dir.writeFile("track3.mp3", full.substr(0, full.size() / 2));
	std::unique_ptr<DigitalTrackInfo> track(openMP3TrackInfo(3));
	ASSERT_TRUE(track);
	SoundHandle h;
	track->play(_mixer.get(), &h, 0, 0);
	const std::vector<int16> v = SoundTest::mixUntilDone(*_sys, *_mixer, h);
	// About one second of 22050 Hz sound at the 44100 Hz output.
	EXPECT_GT(v.size() / 2, 40000u);
	EXPECT_LT(v.size() / 2, 46000u);
}

} // End of anonymous namespace
