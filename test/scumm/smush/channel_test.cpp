// SMUSH sound channels and their mixer: SAUD and iMUS tracks cut into pieces anywhere,
// their sample formats, their ends, their faults, and the 16 slots that feed the system
// mixer.
#include "scumm/smush/channel.h"
#include "scumm/smush/chunk.h"
#include "scumm/smush/smush_mixer.h"
#include "support/scumm/blocks.h"

#include "smush_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ScummTest {
namespace channel_test {

using namespace ScummTestData;

// Hands one piece to the channel as the player does: the bytes inside a chunk.
void feed(Scumm::SmushChannel &c, const std::string &piece) {
	// The wrapper is needed because appendData reads through a Chunk. The size passed on is the
	// payload's alone, without the 8 header bytes.
	std::string chunk = smushChunk("PSAD", piece);
	std::vector<byte> data(chunk.begin(), chunk.end());
	Scumm::MemoryChunk b(data.data());
	c.appendData(b, (int32)piece.size());
}

// What the channel hands out now, as bytes.
std::string take(Scumm::SmushChannel &c) {
	int32 rate, volume, pan;
	bool stereo, is16;
	c.getOutputFormat(rate, stereo, is16, volume, pan);
	// A stereo pair counts as one here: 20 SAUD samples give n = 20 and a buffer of 20 * 2 * 2 =
	// 80 bytes.
	const int32 n = c.pendingSampleCount();
	std::string out((size_t)n * (stereo ? 2 : 1) * (is16 ? 2 : 1), '\0');
	if (n == 0)
		return out;
	// The pointer type picks the overload, and a 16-bit channel ends the program when handed an
	// int8 buffer, so the cast must follow is16.
	if (is16)
		c.getSoundData((int16 *)&out[0], n);
	else
		c.getSoundData((int8 *)&out[0], n);
	return out;
}

// Each SAUD sample as the stereo pair of big-endian 16-bit samples it becomes.
std::string saudOutput(const Pixels &samples) {
	std::string out;
	// Flipping the top bit turns an unsigned sample into the high byte of a signed one: 0x80
	// becomes 0 and 0xC0 becomes 0x4000.
	for (uint8_t s : samples)
		out += std::string(1, (char)(s ^ 0x80)) + '\0' + std::string(1, (char)(s ^ 0x80)) + '\0';
	return out;
}

Pixels ramp(int n) {
	Pixels p((size_t)n);
	// The cast wraps at 256, so sample 37 is 259 - 256 = 3. As 7 is odd, no value repeats within
	// 256 samples, and a lost or doubled byte shows up in the comparison.
	for (int i = 0; i < n; i++)
		p[(size_t)i] = (uint8_t)(i * 7);
	return p;
}

TEST(SmushSaudChannel, PiecesCutAnywhereGiveTheSameSamples) {
	const Pixels samples = ramp(300);
	const std::string track = saudTrack(samples);
	struct Case {
		const char *name;
		// A first cut at 12 lies past the 8-byte SAUD header and the first sub-chunk's 4-byte tag,
		// so that tag and its size arrive in different pieces.
		std::vector<size_t> cuts;
	} cases[] = {
	    {"one piece", {}},
	    {"inside a sub-chunk header", {12, 30}},
	    {"inside the samples", {60, 100, 101}},
	    {"before the mark", {track.size() - 8}},
	    {"inside the mark", {track.size() - 3}},
	};
	for (const Case &c : cases) {
		Scumm::SaudChannel ch(1, 22050);
		// The arguments are duration, flags, volume, pan and the index of the first piece. Index 0
		// makes the channel expect the track's headers.
		ch.setParameters(10, 0, 200, -10, 0);
		std::string out;
		const std::vector<std::string> pieces = cutPieces(track, c.cuts);
		for (size_t i = 0; i < pieces.size(); i++) {
			// setParameters already covers piece 0. Each later piece must announce the next index
			// with the same duration and flags.
			if (i > 0)
				ch.checkParameters((int32)i, 10, 0, 200, -10);
			// This also holds once every sample is out: with the cut 8 bytes before the end, the
			// second piece brings only the mark, and the channel must still be waiting for it.
			EXPECT_FALSE(ch.hasEnded()) << c.name;
			feed(ch, pieces[i]);
			out += take(ch);
		}
		EXPECT_EQ(out, saudOutput(samples)) << c.name;
		EXPECT_TRUE(ch.hasEnded()) << c.name;
		int32 rate, volume, pan;
		bool stereo, is16;
		ch.getOutputFormat(rate, stereo, is16, volume, pan);
		EXPECT_EQ(rate, 22050);
		EXPECT_TRUE(stereo && is16);
		EXPECT_EQ(volume, 200);
		EXPECT_EQ(pan, -10);
	}
}

TEST(SmushSaudChannel, TracksWithoutAMarkAndJoinedMidTrack) {
	Scumm::SaudChannel unmarked(1, 22050);
	unmarked.setParameters(10, 0, 100, 0, 0);
	// Without the mark all 20 samples still come out, but the channel can't tell that the track is
	// over and stays open.
	feed(unmarked, saudTrack(ramp(20), false));
	EXPECT_EQ(take(unmarked), saudOutput(ramp(20)));
	EXPECT_FALSE(unmarked.hasEnded());

	// A video that starts in the middle of a track: every byte is a sample.
	Scumm::SaudChannel joined(2, 11025);
	joined.setParameters(10, 0, 100, 0, 5);
	// The tag is not parsed here because the first index is 5: 'S' (0x53) plays as 0xD300 in both
	// ears.
	feed(joined, "SAUD\x01\x02");
	EXPECT_EQ(take(joined), saudOutput({'S', 'A', 'U', 'D', 1, 2}));
	// Index 6 follows the starting index 5. Volume and pan may change from piece to piece, unlike
	// duration and flags.
	joined.checkParameters(6, 10, 0, 90, 3);
	feed(joined, "x");
	EXPECT_EQ(take(joined), saudOutput({'x'}));
	EXPECT_FALSE(joined.hasEnded());
}

TEST(SmushSaudChannel, FaultsAreFatal) {
	struct Case {
		const char *name;
		std::string piece;
		// The text is matched as a regular expression, so brackets in a message need escaping. The
		// bad track tag is reported in hex: 53 41 55 58 spells SAUX.
		const char *message;
	} cases[] = {
	    {"tag", "SAUX" + be32(0) + "abcd", "Invalid Chunk for SaudChannel : 53415558"},
	    {"STRK size", "SAUD" + be32(0) + "STRK" + be32(12) + std::string(12, '\0'), "STRK has an invalid size : 12"},
	    {"SHDR size", "SAUD" + be32(0) + "SHDR" + be32(2) + "ab", "SHDR has an invalid size : 2"},
	    {"unknown", "SAUD" + be32(0) + "XXXX" + be32(0), "unknown Chunk in SAUD track : XXXX"},
	};
	for (const Case &c : cases) {
		Scumm::SaudChannel ch(1, 22050);
		ch.setParameters(10, 0, 100, 0, 0);
		EXPECT_DEATH(feed(ch, c.piece), c.message) << c.name;
	}
	Scumm::SaudChannel ch(1, 22050);
	ch.setParameters(10, 3, 100, 0, 0);
	// Piece 1 with duration 10 and flags 3 would be accepted; each of these calls changes one of
	// the three. A death test runs in a child process, so the same channel serves them all.
	EXPECT_DEATH(ch.checkParameters(2, 10, 3, 0, 0), "invalid index in SaudChannel::checkParameters\\(\\)");
	EXPECT_DEATH(ch.checkParameters(1, 11, 3, 0, 0), "invalid duration in SaudChannel::checkParameters\\(\\)");
	EXPECT_DEATH(ch.checkParameters(1, 10, 4, 0, 0), "invalid flags in SaudChannel::checkParameters\\(\\)");
	int8 b[4];
	EXPECT_DEATH(ch.getSoundData(b, 1), "8bit request for SAUD channel should never happen");
}

TEST(SmushImuseChannel, SampleFormatsAndPieces) {
	struct Case {
		const char *name;
		int bits, channels;
		// Three bytes hold two 12-bit samples, with the high nibbles in the middle byte. 01 23 45
		// gives 0x301 and 0x245; shifted left by 4 and lowered by 0x8000 they become 0xB010 and
		// 0xA450, written big-endian.
		std::string data, out;
		std::vector<size_t> cuts;
	} cases[] = {
	    {"8-bit mono", 8, 1, "\x01\x02\x03\x04", "\x01\x02\x03\x04", {33}},
	    {"16-bit stereo cut inside a frame", 16, 2, "\x12\x34\x56\x78\x9A\xBC\xDE\xF0",
	     "\x12\x34\x56\x78\x9A\xBC\xDE\xF0", {70, 3}},
	    {"12-bit", 12, 1, std::string("\x01\x23\x45", 3), std::string("\xB0\x10\xA4\x50", 4), {}},
	    {"12-bit split inside a group", 12, 2, std::string("\x01\x23\x45\xFF\xFF\xFF", 6),
	     std::string("\xB0\x10\xA4\x50\x7F\xF0\x7F\xF0", 8), {70}},
	};
	for (const Case &c : cases) {
		Scumm::ImuseChannel ch(101, 22050);
		ch.setParameters(10, 0, 150, 0, 0);
		std::string out;
		for (const std::string &piece : cutPieces(imusTrack(c.bits, 11025, c.channels, c.data), c.cuts)) {
			feed(ch, piece);
			out += take(ch);
		}
		EXPECT_EQ(out, c.out) << c.name;
		EXPECT_TRUE(ch.hasEnded()) << c.name;
		int32 rate, volume, pan;
		bool stereo, is16;
		ch.getOutputFormat(rate, stereo, is16, volume, pan);
		// The rate in the track's own map wins over the 22050 given to the constructor.
		EXPECT_EQ(rate, 11025);
		EXPECT_EQ(stereo, c.channels == 2);
		EXPECT_EQ(is16, c.bits > 8);
		// The volume argument was 0; the result comes from the flags, as (150 - 100) * 2.
		EXPECT_EQ(volume, 100) << "track flags 150";
	}
}

// DATA of 3k + 1 bytes of 12-bit samples: 2k samples out, the last byte kept back.
TEST(SmushImuseChannel, TwelveBitDataOfAnOddSize) {
	Scumm::ImuseChannel ch(101, 22050);
	ch.setParameters(10, 0, 1, 0, 0);
	const std::string track = imusTrack(12, 22050, 1, std::string(7, '\x11'));
	feed(ch, track);
	// Seven bytes make two whole groups of three, and each group yields two samples.
	EXPECT_EQ(ch.pendingSampleCount(), 4);
	take(ch);
	EXPECT_FALSE(ch.hasEnded());
	// An empty piece must be accepted, but it can't complete the group that the seventh byte
	// began, so the track stays open.
	feed(ch, "");
	EXPECT_FALSE(ch.hasEnded());
}

// A first piece that ends before DATA (or inside the map) is not the track's end.
TEST(SmushImuseChannel, TracksWaitForTheirData) {
	const std::string track = imusTrack(16, 22050, 1, "\x01\x02\x03\x04");
	const size_t dataAt = track.find("DATA");
	// Offset 20 is 4 bytes into the map's contents, after two 8-byte headers. The other cut
	// delivers the whole map but not one byte of the DATA header.
	for (size_t cut : {(size_t)20, dataAt}) {
		Scumm::ImuseChannel ch(101, 22050);
		ch.setParameters(10, 0, 2, 0, 0);
		const std::vector<std::string> pieces = cutPieces(track, {cut});
		feed(ch, pieces[0]);
		EXPECT_FALSE(ch.hasEnded()) << cut;
		feed(ch, pieces[1]);
		EXPECT_EQ(take(ch), "\x01\x02\x03\x04") << cut;
		EXPECT_TRUE(ch.hasEnded());
	}
}

TEST(SmushImuseChannel, VolumesAndFaults) {
	struct Volume {
		// Flags 1 and 3 give 127. From 100, 200 and 300 upward the volume is twice the distance
		// from that base: 163 gives 63 * 2 = 126 and 250 gives 100.
		int flags, volume;
	} volumes[] = {{1, 127}, {3, 127}, {100, 0}, {163, 126}, {200, 0}, {250, 100}, {363, 126}};
	for (const Volume &v : volumes) {
		Scumm::ImuseChannel ch(1, 0);
		ch.setParameters(0, 0, v.flags, 0, 0);
		int32 rate, volume, pan;
		bool stereo, is16;
		// No piece has been fed yet: setParameters alone settles the volume.
		ch.getOutputFormat(rate, stereo, is16, volume, pan);
		EXPECT_EQ(volume, v.volume) << v.flags;
		EXPECT_EQ(pan, 0);
	}
	// These values sit just outside the accepted ranges: around 1 to 3, in the gap between 163 and
	// 200, and past 363.
	for (int flags : {0, 4, 164, 199, 364}) {
		Scumm::ImuseChannel ch(1, 0);
		EXPECT_DEATH(ch.setParameters(0, 0, flags, 0, 0), "ImuseChannel::setParameters\\(\\): bad flags");
	}
	struct Case {
		const char *name;
		// The MAP sizes match their contents (8 header bytes plus 4, 1 or 0), so it is the entry
		// inside that gets refused and not the map.
		std::string piece;
		const char *message;
	} cases[] = {
	    {"tag", "iMUX" + be32(0) + "abcd", "Invalid Chunk for imuse_channel"},
	    {"unknown", "iMUS" + be32(0) + "XXXX" + be32(0), "unknown Chunk in iMUS track : XXXX"},
	    {"FRMT", "iMUS" + be32(0) + "MAP " + be32(12) + "FRMT" + be32(4) + "abcd", "invalid size for FRMT Chunk"},
	    {"REGN", "iMUS" + be32(0) + "MAP " + be32(9) + "REGN" + be32(1) + "a", "invalid size for REGN Chunk"},
	    {"STOP", "iMUS" + be32(0) + "MAP " + be32(8) + "STOP" + be32(0), "invalid size for STOP Chunk"},
	    {"map entry", "iMUS" + be32(0) + "MAP " + be32(8) + "ABCD" + be32(0), "Unknown iMUS subChunk found : ABCD, 0"},
	    {"channels", imusTrack(16, 22050, 3, "ab"), "iMUS track: 3 channels"},
	};
	for (const Case &c : cases) {
		Scumm::ImuseChannel ch(1, 0);
		ch.setParameters(0, 0, 1, 0, 0);
		EXPECT_DEATH(feed(ch, c.piece), c.message) << c.name;
	}
	Scumm::ImuseChannel ch(1, 0);
	ch.setParameters(0, 0, 1, 0, 0);
	feed(ch, imusTrack(16, 22050, 1, "abcd"));
	int8 b[4];
	// The fatal call happens in the child process, so the channel here still holds its two samples
	// for take.
	EXPECT_DEATH(ch.getSoundData(b, 4), "invalid call to imuse_channel::read_sound_data\\(\\)");
	take(ch);
}

class SmushMixerTest : public SmushFixture {
protected:
	// Returns a channel that has its whole track already. The tests hand the pointer to a mixer
	// and never delete it themselves.
	Scumm::SaudChannel *saud(int track, const Pixels &samples, bool mark = true) {
		Scumm::SaudChannel *c = new Scumm::SaudChannel(track, 22050);
		c->setParameters(10, 0, 255, 0, 0);
		feed(*c, saudTrack(samples, mark));
		return c;
	}
	// What the system mixer plays now, as 16-bit stereo samples.
	std::vector<int16> pull(int frames) {
		std::vector<int16> out((size_t)frames * 2);
		// The length is in bytes: a frame is two 16-bit samples, so 4 bytes.
		_system->mix((byte *)out.data(), frames * 4);
		return out;
	}
};

TEST_F(SmushMixerTest, ChannelsReachTheSystemMixer) {
	Scumm::ScummEngine *e = startGame();
	Scumm::SmushMixer mixer(e->_mixer);
	EXPECT_EQ(mixer.findChannel(7), nullptr);
	// 0xC0 becomes 0x4000, or 16384, far above the threshold of 1000 used below, which leaves room
	// for volume scaling and rate conversion.
	Scumm::SaudChannel *c = saud(7, Pixels(2000, 0xC0));
	mixer.addChannel(c);
	EXPECT_EQ(mixer.findChannel(7), c);
	mixer.handleFrame();
	// The handle is copied now because it is still needed after the channel has left the slot.
	const Audio::SoundHandle h = mixer.slotHandle(0);
	EXPECT_TRUE(e->_mixer->isSoundHandleActive(h));
	const std::vector<int16> out = pull(256);
	bool loud = false;
	for (int16 s : out)
		loud |= s > 1000;
	EXPECT_TRUE(loud);
	// The ended channel retires, but its slot waits while the tail still plays.
	mixer.handleFrame();
	EXPECT_EQ(mixer.findChannel(7), nullptr);
	EXPECT_EQ(mixer.slotTrack(0), -1);
	// Slot 0 has no track any more, but its sound is still active, so the new channel must go to
	// slot 1.
	mixer.addChannel(saud(8, Pixels(10, 0x80)));
	EXPECT_EQ(mixer.slotTrack(1), 8);
	// The limit of 20 rounds turns a sound that never finishes into a failed check below instead
	// of a hang.
	for (int i = 0; i < 20 && e->_mixer->isSoundHandleActive(h); i++)
		pull(4096);
	EXPECT_FALSE(e->_mixer->isSoundHandleActive(h));
	// With the old sound finished, slot 0 is the first free one again.
	mixer.addChannel(saud(9, Pixels(10, 0x80)));
	EXPECT_EQ(mixer.slotTrack(0), 9);
	mixer.stop();
	EXPECT_EQ(mixer.findChannel(8), nullptr);
}

TEST_F(SmushMixerTest, SeventeenChannelsAreTooMany) {
	Scumm::ScummEngine *e = startGame();
	withoutConsole(e);
	Scumm::SmushMixer mixer(e->_mixer);
	// Without the mark these channels never end, and no handleFrame runs in between, so all 16
	// slots stay taken.
	for (int i = 0; i < 16; i++)
		mixer.addChannel(saud(i, Pixels(10, 0x80), false));
	// The 16 in the message is the refused channel's track number, not the number of slots.
	EXPECT_DEATH(mixer.addChannel(saud(16, Pixels(10, 0x80))), "SmushMixer::addChannel\\(16\\): no channel available");
}

} // End of namespace channel_test
} // End of namespace ScummTest
