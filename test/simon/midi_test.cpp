// The MIDI player: routing, volumes, the MT-32 map, the song queue, pause, the stings, the
// four music formats and the demo's own parser.
#include "simon/midi.h"

#include "common/stream.h"
#include "support/recording_system.h"
#include "support/simon/simon_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace SimonData;

namespace {

// A driver with 16 channels that records what reaches it, with each channel's number.
class ChannelDriver : public MidiDriver {
public:
	class Channel : public MidiChannel {
	public:
		ChannelDriver *driver = nullptr;
		byte number = 0;
		bool allocated = false;
		MidiDriver *device() override { return driver; }
		byte getNumber() override { return number; }
		void release() override { allocated = false; }
		void send(uint32 b) override { driver->sent.push_back((b & 0xFFFFFFF0) | number); }
		void noteOff(byte note) override { send(0x80 | (note << 8)); }
		void noteOn(byte note, byte velocity) override { send(0x90 | (note << 8) | (velocity << 16)); }
		void programChange(byte program) override { send(0xC0 | (program << 8)); }
		void pitchBend(int16) override {}
		void controlChange(byte control, byte value) override { send(0xB0 | (control << 8) | (value << 16)); }
		void pitchBendFactor(byte) override {}
		void sendCustomInstrument(uint32, const byte *) override {}
	};

	ChannelDriver() {
		for (int i = 0; i < 16; i++) {
			channels[i].driver = this;
			channels[i].number = (byte)i;
		}
	}
	int open() override { return 0; }
	void close() override {}
	void send(uint32 b) override { sent.push_back(b); }
	void setTimerCallback(void *param, void (*proc)(void *)) override {
		timerParam = param;
		timerProc = proc;
	}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override {
		// Output channels are handed out from the top, so routing shows.
		for (int i = 15; i >= 0; i--)
			if (i != 9 && !channels[i].allocated) {
				channels[i].allocated = true;
				return &channels[i];
			}
		return nullptr;
	}
	MidiChannel *getPercussionChannel() override { return &channels[9]; }

	void tick(int n = 1) {
		while (n-- > 0 && timerProc)
			timerProc(timerParam);
	}
	// Messages of a kind (status high nibble), in order.
	std::vector<uint32> of(int command) const {
		std::vector<uint32> out;
		for (uint32 m : sent)
			if (((m >> 4) & 0x0F) == (uint32)command)
				out.push_back(m);
		return out;
	}

	Channel channels[16];
	std::vector<uint32> sent;
	void *timerParam = nullptr;
	void (*timerProc)(void *) = nullptr;
};

class MidiTest : public testing::Test {
protected:
	void SetUp() override {
		TestSupport::recordingSystem();
		_player.reset(new Simon::MidiPlayer());
		_player->setOutputDriver(&_driver);
		ASSERT_EQ(0, _player->open());
	}
	void TearDown() override { _player.reset(); }
	void load(const std::string &bytes, void (Simon::MidiPlayer::*loader)(Common::SeekableReadStream *, bool), bool sfx = false) {
		_bytes.push_back(bytes);
		Common::MemoryReadStream in((const byte *)_bytes.back().data(), (uint32)_bytes.back().size());
		(_player.get()->*loader)(&in, sfx);
	}
	void loadSmf(const std::string &bytes, int song, bool sfx = false) {
		_bytes.push_back(bytes);
		Common::MemoryReadStream in((const byte *)_bytes.back().data(), (uint32)_bytes.back().size());
		_player->loadSmfSong(&in, song, sfx);
	}

	ChannelDriver _driver;
	std::unique_ptr<Simon::MidiPlayer> _player;
	std::vector<std::string> _bytes;
};

TEST_F(MidiTest, VolumesAreScaledByTheMaster) {
	_player->setMasterVolume(128);
	loadSmf(smf(0, 60, 20, -1, 100), 0);
	// Loading resets every channel to half the master volume, straight to the driver.
	std::vector<uint32> resets = _driver.of(0xB);
	ASSERT_EQ(16u, resets.size());
	EXPECT_EQ(0x4007B0u, resets[0]);
	EXPECT_EQ(0x4007BFu, resets[15]);
	_driver.sent.clear();
	_player->startSong(0);
	_driver.tick(5);
	// Controller 7 of 100 at master 128: 50, on the output channel allocated for channel 0.
	ASSERT_FALSE(_driver.of(0xB).empty());
	EXPECT_EQ(0x3207BFu, _driver.of(0xB)[0]);
	EXPECT_EQ(0x643C9Fu, _driver.of(0x9)[0]);
	_player->setMasterVolume(255);
	EXPECT_EQ(0x6407BFu, _driver.sent.back());
	_player->setMasterVolume(400);
	EXPECT_EQ(255, _player->getMasterVolume());
}

TEST_F(MidiTest, ProgramsAreMappedWhenAsked) {
	for (bool map : {true, false}) {
		_player->setMt32ToGmMapping(map);
		loadSmf(smf(3, 60, 20, 5), 0);
		_driver.sent.clear();
		_player->startSong(0);
		_driver.tick(3);
		ASSERT_FALSE(_driver.of(0xC).empty());
		EXPECT_EQ((uint32)((map ? 4 : 5) << 8), _driver.of(0xC)[0] & 0xFF00) << map;
		_player->stopMusic();
	}
}

TEST_F(MidiTest, AllNotesOffOnlyWhereMusicPlayed) {
	loadSmf(smf(2, 60, 500), 0);
	_player->startSong(0);
	_driver.tick(3);
	_driver.sent.clear();
	// The next load drops the parser, which silences every MIDI channel.
	loadSmf(smf(2, 61, 20), 0);
	std::vector<uint32> offs;
	for (uint32 m : _driver.of(0xB))
		if (((m >> 8) & 0xFF) == 123)
			offs.push_back(m);
	ASSERT_FALSE(offs.empty());
	for (uint32 m : offs)
		EXPECT_EQ(15u, m & 0x0F);
	EXPECT_FALSE(_driver.channels[15].allocated);
}

TEST_F(MidiTest, SongsQueueAndLoop) {
	load(multipleSmf({smf(0, 60, 10), smf(1, 62, 10), smf(2, 64, 10)}), &Simon::MidiPlayer::playMultipleSMF);
	EXPECT_EQ(3, _player->music().songCount);
	// Nothing plays: the song starts at once.
	_player->queueSong(0, false);
	EXPECT_EQ(0, _player->getCurrentSong());
	_player->queueSong(1, true);
	EXPECT_EQ(1, _player->getQueuedSong());
	_player->startSong(0); // the current song: nothing
	_player->startSong(7); // no such song: nothing
	EXPECT_EQ(0, _player->getCurrentSong());
	_driver.tick(100);
	// Song 0 ended; the queued song plays, and loops.
	EXPECT_EQ(1, _player->getCurrentSong());
	EXPECT_EQ(255, _player->getQueuedSong());
	EXPECT_TRUE(_player->getLoopSong());
	_driver.sent.clear();
	_driver.tick(200);
	EXPECT_EQ(1, _player->getCurrentSong());
	EXPECT_GE(_driver.of(0x9).size(), 2u);
	_player->setLoopSong(false);
	_driver.tick(100);
	EXPECT_EQ(255, _player->getCurrentSong());
}

TEST_F(MidiTest, PauseSilencesEveryChannel) {
	loadSmf(smf(0, 60, 500, -1, 127), 0);
	_player->startSong(0);
	_driver.tick(3);
	_driver.sent.clear();
	_player->pauseMusic(true);
	EXPECT_EQ(std::vector<uint32>{0x0007BFu}, _driver.of(0xB));
	EXPECT_TRUE(_player->isPaused());
	// The stings go on while the music waits.
	loadSmf(gmf(4, 70, 5, false), 0, true);
	_driver.sent.clear();
	_driver.tick(3);
	EXPECT_FALSE(_driver.of(0x9).empty());
	_driver.sent.clear();
	_player->pauseMusic(false);
	EXPECT_EQ(0x7F07BFu, _driver.of(0xB)[0]);
	// The sting ends and clears its set.
	_driver.tick(100);
	EXPECT_EQ(nullptr, _player->sfx().parser);
}

TEST_F(MidiTest, GmfSongsAndStings) {
	loadSmf(gmf(0, 60, 10, true), 4);
	EXPECT_NE(nullptr, _player->music().parser);
	EXPECT_TRUE(_player->getLoopSong());
	loadSmf(gmf(0, 60, 10, false), 4);
	EXPECT_FALSE(_player->getLoopSong());

	// Stings: sizes from the table; one that would end before it starts plays nothing.
	const std::string stings = stingsFile({gmf(0, 60, 10, false), gmf(0, 62, 10, false)});
	for (int sting : {0, 1}) {
		_bytes.push_back(stings);
		Common::MemoryReadStream in((const byte *)_bytes.back().data(), (uint32)stings.size());
		in.seek(stings[sting * 2] | (stings[sting * 2 + 1] << 8));
		_player->loadSmfSong(&in, sting, true);
		EXPECT_NE(nullptr, _player->sfx().parser) << sting;
	}
	// Sting 1's size is sting 2's offset less its own.
	std::string backwards = stingsFile({gmf(0, 60, 10, false), gmf(0, 62, 10, false), gmf(0, 64, 10, false)});
	const uint32 sting1 = (byte)backwards[2] | ((byte)backwards[3] << 8);
	backwards[4] = 1;
	backwards[5] = 0;
	_bytes.push_back(backwards);
	Common::MemoryReadStream in((const byte *)_bytes.back().data(), (uint32)backwards.size());
	in.seek(sting1);
	_player->loadSmfSong(&in, 1, true);
	EXPECT_EQ(nullptr, _player->sfx().parser);
	// A sting whose table entry lies past the file.
	in.seek(0);
	_player->loadSmfSong(&in, 5000, true);
	EXPECT_EQ(nullptr, _player->sfx().parser);
}

TEST_F(MidiTest, MultipleSongFiles) {
	testing::internal::CaptureStdout();
	load(std::string(1, (char)17), &Simon::MidiPlayer::playMultipleSMF);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("playMultipleSMF: 17 is too many songs to keep track of!"));
	EXPECT_EQ(0, _player->music().songCount);

	// A bad second song: the first stays.
	testing::internal::CaptureStdout();
	load(multipleSmf({smf(0, 60, 10), "XXXXjunk"}), &Simon::MidiPlayer::playMultipleSMF);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Expected MThd but found 'XXXX' instead!"));
	EXPECT_EQ(1, _player->music().songCount);
	EXPECT_EQ((int32)smf(0, 60, 10).size(), _player->music().songSizes[0]);

	// The last song ends at the end of the file; a track chunk too long for it, too.
	std::string cut = smf(0, 60, 10);
	cut.resize(cut.size() - 3);
	load(multipleSmf({smf(1, 60, 10), cut}), &Simon::MidiPlayer::playMultipleSMF);
	EXPECT_EQ(2, _player->music().songCount);
	EXPECT_EQ((int32)cut.size(), _player->music().songSizes[1]);
	_player->startSong(1);
	EXPECT_EQ(1, _player->getCurrentSong());
	_driver.tick(50);
}

TEST_F(MidiTest, XmidiFiles) {
	load(xmidi(5, 60, 20), &Simon::MidiPlayer::loadXmidiSong);
	ASSERT_NE(nullptr, _player->music().parser);
	_player->startSong(0);
	_driver.tick(10);
	EXPECT_FALSE(_driver.of(0x9).empty());

	std::string noCat = xmidi(5, 60, 20);
	noCat.replace(noCat.find("CAT "), 4, "DOG ");
	load(noCat, &Simon::MidiPlayer::loadXmidiSong);
	EXPECT_EQ(nullptr, _player->music().parser);
	load("RIFFxxxxxxxxxxx", &Simon::MidiPlayer::loadXmidiSong);
	EXPECT_EQ(nullptr, _player->music().parser);
	load("FORM", &Simon::MidiPlayer::loadXmidiSong);
	EXPECT_EQ(nullptr, _player->music().parser);
}

TEST_F(MidiTest, DemoMusic) {
	// 0x12: note on channel 2; the event after it has no delta.
	std::string events = std::string("\x00\x12\x40\x50", 4) + std::string("\x83\x41", 2) +
	                     std::string("\x81\x01\x92\x42\x60", 5) + std::string("\x00\xC4\x05\x00", 4) + "\xFC";
	load(s1dFile(events), &Simon::MidiPlayer::loadS1dSong);
	ASSERT_NE(nullptr, _player->music().parser);
	_player->startSong(0);
	_driver.tick(2);
	std::vector<uint32> on = _driver.of(0x9), off = _driver.of(0x8);
	ASSERT_EQ(1u, on.size());
	EXPECT_EQ(0x504000u, on[0] & 0xFFFF00);
	ASSERT_EQ(1u, off.size());
	EXPECT_EQ(0x004100u, off[0] & 0xFFFF00);
	// 129 ticks of 6944 microseconds later, in periods of 10 ms: the second note.
	_driver.tick(87);
	EXPECT_EQ(1u, _driver.of(0x9).size());
	_driver.tick(3);
	ASSERT_EQ(2u, _driver.of(0x9).size());
	EXPECT_EQ(0x604200u, _driver.of(0x9)[1] & 0xFFFF00);
	EXPECT_EQ(0x000500u, _driver.of(0xC)[0] & 0xFFFF00);

	// An unknown status stops the song where it stands.
	testing::internal::CaptureStdout();
	load(s1dFile(std::string("\x00\x91\x40\x50\x00\xA1\x01\x00\x91\x41\x50", 11)), &Simon::MidiPlayer::loadS1dSong);
	_player->startSong(0);
	_driver.sent.clear();
	_driver.tick(20);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("MidiParser_S1D: Warning! Unexpected byte 0xA1 found!"));
	EXPECT_EQ(1u, _driver.of(0x9).size());

	// Events that run past the data end the song instead.
	load(s1dFile(std::string("\x00\x91\x40", 3)), &Simon::MidiPlayer::loadS1dSong);
	_player->startSong(0);
	_driver.tick(20);
	EXPECT_EQ(255, _player->getCurrentSong());

	testing::internal::CaptureStderr();
	load(s1dFile("\xFC") + "x", &Simon::MidiPlayer::loadS1dSong);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Size mismatch in simon1demo MUS file (6 versus reported 5)"));
	EXPECT_EQ(nullptr, _player->music().parser);
	load(le16(4) + "ABCD", &Simon::MidiPlayer::loadS1dSong);
	EXPECT_EQ(nullptr, _player->music().parser);
}

TEST(MidiPlayerTest, WithoutADriver) {
	TestSupport::recordingSystem();
	Simon::MidiPlayer player;
	EXPECT_EQ(255, player.open());
	player.pauseMusic(true);
	EXPECT_FALSE(player.isPaused());
	EXPECT_EQ(0u, player.getBaseTempo());
	player.close();
}

} // End of anonymous namespace
