// The SMUSH player's sound: PSAD pieces of SAUD tracks reaching the mixer, pieces after a
// jump into a track, IACT pieces of iMUS tracks and their track numbers, The Curse of
// Monkey Island's IACT audio stream cut anywhere, and a compressed track beside the video.
#include "scumm/music_stream.h"
#include "scumm/smush/channel.h"
#include "scumm/smush/smush_mixer.h"
#include "scumm/smush/smush_player.h"
#include "support/scumm/blocks.h"

#include "../../sound/sound_fixtures.h"
#include "smush_fixture.h"

#include <string>
#include <vector>

namespace ScummTest {
namespace sound_test {

using namespace ScummTestData;

std::string blank() {
	return smushFrameObject(1, 0, 0, 320, 200, codec1Encode(Pixels(320 * 200, 0), 320, 200));
}

class SmushSound : public SmushFixture {
protected:
	Scumm::ScummEngine *start(const char *gameid = "dig") {
		writeFonts(gameid);
		return startTicking(gameid);
	}
	// What the system mixer plays next, 16-bit stereo.
	std::vector<int16> pull(int frames) {
		std::vector<int16> out((size_t)frames * 2);
		_system->mix((byte *)out.data(), frames * 4);
		return out;
	}
	// A video of one SAUD track of loud samples cut over frames.
	std::string saudVideo(int pieces, std::string *header = nullptr, std::vector<std::string> *frames = nullptr) {
		const std::string track = saudTrack(Pixels(3000, 0xE0));
		const std::vector<std::string> cut = cutPieces(track, std::vector<size_t>((size_t)pieces - 1, track.size() / pieces));
		std::vector<std::string> f;
		for (int i = 0; i < pieces; i++)
			f.push_back(smushFrame({blank(), smushSoundPiece(3, i, 50, 0, 255, 0, cut[(size_t)i])}));
		const std::string h = smushAnimHeader(2, pieces);
		if (header)
			*header = h;
		if (frames)
			*frames = f;
		return smushFile(h, f);
	}
};

TEST_F(SmushSound, SaudPiecesReachTheMixer) {
	start();
	writeFile("sound.san", saudVideo(3));
	Scumm::SmushPlayer *p = openVideo(_engine.get(), "sound.san");
	step(2);
	ASSERT_NE(p->_channelMixer->findChannel(3), nullptr);
	step(2);
	const std::vector<int16> out = pull(2000);
	int loud = 0;
	for (int16 s : out)
		loud += s > 8000;
	EXPECT_GT(loud, 1000);
	p->_channelMixer->handleFrame();
	EXPECT_EQ(p->_channelMixer->findChannel(3), nullptr) << "the track ended at its mark";
}

// After a jump into the middle of a video the first piece starts its track whatever its
// index; the next piece continues it.
TEST_F(SmushSound, PiecesAfterAJumpIntoATrack) {
	start();
	std::string header;
	std::vector<std::string> frames;
	writeFile("sound.san", saudVideo(5, &header, &frames));
	Scumm::SmushPlayer *p = openVideo(_engine.get(), "sound.san");
	p->requestJump("sound.san", (int32)(8 + header.size() + frames[0].size() + frames[1].size() + frames[2].size()), 3);
	step();
	EXPECT_NE(p->_channelMixer->findChannel(3), nullptr);
	step();
	EXPECT_FALSE(p->_audioJoinsMidTrack);

	// Without the jump a piece out of order is a damaged track.
	std::vector<std::string> bad = {frames[0], frames[2]};
	writeFile("bad.san", smushFile(header, bad));
	openVideo(_engine.get(), "bad.san");
	step(2);
	EXPECT_DEATH(step(), "invalid index in SaudChannel::checkParameters\\(\\)");
}

TEST_F(SmushSound, ImusPiecesAndTheirTrackNumbers) {
	Scumm::ScummEngine *e = start();
	const std::string track = imusTrack(16, 22050, 1, std::string(400, '\x40'));
	const std::vector<std::string> cut = cutPieces(track, {100});
	struct Case {
		int flags, track;
	} cases[] = {{1, 107}, {3, 307}, {100, 407}, {163, 407}, {200, 507}, {363, 607}};
	for (const Case &c : cases) {
		writeFile("imus.san", smushFile(smushAnimHeader(2, 2), {smushFrame({blank(), smushIact(c.flags, 7, 0, 2, (uint32)track.size(), cut[0])}),
		                                                         smushFrame({smushIact(c.flags, 7, 1, 2, (uint32)track.size(), cut[1])})}));
		Scumm::SmushPlayer *p = openVideo(e, "imus.san");
		step(2);
		EXPECT_NE(p->_channelMixer->findChannel(c.track), nullptr) << c.flags;
		step();
	}
	struct Bad {
		std::string chunk;
		const char *message;
	} bad[] = {{smushIact(164, 7, 0, 2, 10, cut[0]), "ImuseChannel::handleIACT\\(\\): bad track_flags: 164"},
	           {smushIact(1, 7, 0, 2, 10, cut[0], 45), "flags == 46 && unknown == 0"},
	           {smushIact(1, 7, 0, 2, 10, cut[0], 46, 3), "flags == 46 && unknown == 0"},
	           {smushChunk("IACT", std::string(10, '\0')), "IACT of 10 bytes"}};
	for (const Bad &b : bad) {
		writeFile("bad.san", smushFile(smushAnimHeader(2, 1), {smushFrame({b.chunk})}));
		EXPECT_DEATH(
		    {
			    openVideo(e, "bad.san");
			    step(2);
		    },
		    b.message);
	}
}

class SmushIactAudio : public SmushSound {
protected:
	// The stream the payloads make, cut as given over IACT chunks of one frame each.
	std::vector<int16> decode(const std::vector<std::string> &payloads, int frames) {
		std::vector<std::string> chunks;
		for (const std::string &payload : payloads)
			chunks.push_back(smushFrame({smushIact(0, 0, 0, 0, 0, payload)}));
		writeFile("iact.san", smushFile(smushAnimHeader(2, (int)chunks.size()), chunks));
		Scumm::SmushPlayer *p = openVideo(_engine.get(), "iact.san");
		step((int)chunks.size() + 1);
		std::vector<int16> out((size_t)frames * 2);
		if (!p->_iactAudioStream)
			return {};
		out.resize((size_t)p->_iactAudioStream->readBuffer(out.data(), frames * 2));
		return out;
	}
};

TEST_F(SmushIactAudio, BlocksCutAnywhereDecodeAlike) {
	start("comi");
	std::vector<int16_t> samples(2048);
	for (int i = 0; i < 2048; i++)
		samples[(size_t)i] = (int16_t)(i & 1 ? (i % 200 - 100) * 16 : i * 13 - 9000);
	samples[0] = 0x1234;
	samples[1] = -16;
	const std::string block = iactAudioBlock(0, 4, samples);
	ASSERT_EQ((unsigned char)block[3], 0x80);
	const std::vector<int16> whole = decode({block}, 1024);
	ASSERT_EQ(whole.size(), 2048u);
	for (int i = 0; i < 2048; i++)
		ASSERT_EQ(whole[(size_t)i], samples[(size_t)i]) << i;
	EXPECT_EQ(decode(cutPieces(block, {1, block.size() / 2}), 1024), whole);
	EXPECT_EQ(decode(cutPieces(block + block, {block.size() + 1, 1}), 2048).size(), 4096u);
}

// A block longer than the assembly buffer is dropped whole; the next one plays.
TEST_F(SmushIactAudio, OversizedBlocksAreDropped) {
	start("comi");
	std::vector<int16_t> loud(2048, 0x4000);
	std::string big = iactAudioBlock(0, 0, loud); // every value in three bytes
	ASSERT_GT(big.size(), 4098u);
	const std::string next = iactAudioBlock(0, 0, std::vector<int16_t>(2048, 5));
	const std::vector<int16> out = decode({big.substr(0, 3000), big.substr(3000) + next}, 1024);
	ASSERT_EQ(out.size(), 2048u);
	EXPECT_EQ(out[0], 5);
	EXPECT_EQ(out[2047], 5);
}

// An ".mp3" or ".ogg" beside the video replaces its sound, the MP3 file first.
TEST_F(SmushSound, CompressedTracksReplaceTheSound) {
	Scumm::ScummEngine *e = start();
	const std::vector<int16> signal = SoundTest::makeSignal(22050, 1, 0.3);
	ASSERT_TRUE(SoundTest::encodeOgg(_game->file("both.ogg"), signal, 22050, 1));
	ASSERT_TRUE(SoundTest::encodeMp3(_game->file("both.mp3"), signal, 22050, 1, 64));
	ASSERT_TRUE(SoundTest::encodeOgg(_game->file("ogg.ogg"), signal, 22050, 1));
	struct Case {
		const char *video, *track;
	} cases[] = {{"both.san", "both.mp3"}, {"ogg.san", "ogg.ogg"}, {"none.san", nullptr}};
	for (const Case &c : cases) {
		writeFile(c.video, saudVideo(2));
		Scumm::SmushPlayer *p = openVideo(e, c.video);
		step(2);
		EXPECT_EQ(p->_trackFileMode, c.track != nullptr) << c.video;
		if (c.track) {
			EXPECT_STREQ(p->_trackFile->name(), c.track);
			EXPECT_TRUE(e->_mixer->isSoundHandleActive(p->_trackFileHandle));
			EXPECT_EQ(p->_channelMixer->findChannel(3), nullptr) << "the video's own sound is ignored";
		} else {
			EXPECT_NE(p->_channelMixer->findChannel(3), nullptr);
		}
	}
}

} // End of namespace sound_test
} // End of namespace ScummTest
