// The music player: the song queue and tune lists, song data, volumes, instruments and
// channels, over a driver that records what reaches it; and the real music file.
#include "queen/music.h"

#include "queen/queen.h"
#include "queen/resource.h"
#include "queen/sound.h"
#include "sound/mixer.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace QueenTest;

namespace {

class RecordingChannel : public MidiChannel {
public:
	RecordingChannel(MidiDriver *drv, byte num, std::vector<uint32> *log) : _drv(drv), _num(num), _log(log) {}
	MidiDriver *device() override { return _drv; }
	byte getNumber() override { return _num; }
	void release() override {}
	void send(uint32 b) override { _log->push_back((b & ~0x0Fu) | _num); }
	void noteOff(byte) override {}
	void noteOn(byte, byte) override {}
	void programChange(byte) override {}
	void pitchBend(int16) override {}
	void controlChange(byte control, byte value) override { send(0xB0 | (control << 8) | (value << 16)); }
	void pitchBendFactor(byte) override {}
	void sendCustomInstrument(uint32, const byte *) override {}

private:
	MidiDriver *_drv;
	byte _num;
	std::vector<uint32> *_log;
};

// Hands out channels 0, 1, 2... in order and channel 9 for percussion; logs every message
// with the channel it went out on.
class RecordingDriver : public MidiDriver {
public:
	RecordingDriver() {
		for (int i = 0; i < 16; ++i)
			channels.emplace_back(new RecordingChannel(this, (byte)i, &log));
	}
	int open() override { return openResult; }
	void close() override { closed = true; }
	void send(uint32 b) override { log.push_back(b); }
	void setTimerCallback(void *param, void (*proc)(void *)) override {
		timerParam = param;
		timerProc = proc;
	}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override {
		while (next < 16 && next == 9)
			++next;
		return next < 16 ? channels[next++].get() : nullptr;
	}
	MidiChannel *getPercussionChannel() override { return channels[9].get(); }
	void tick(int n) {
		for (int i = 0; i < n && timerProc; ++i)
			timerProc(timerParam);
	}

	std::vector<std::unique_ptr<RecordingChannel>> channels;
	std::vector<uint32> log;
	int openResult = 0;
	bool closed = false;
	int next = 0;
	void *timerParam = nullptr;
	void (*timerProc)(void *) = nullptr;
};

// A type-0 MIDI file: the events given, then the end of the track.
std::string smf(const std::string &events) {
	std::string track = events + std::string("\x00\xFF\x2F\x00", 4);
	std::string s = "MThd";
	putBE32(s, 6);
	putBE16(s, 0);
	putBE16(s, 1);
	putBE16(s, 96);
	s += "MTrk";
	putBE32(s, (uint32_t)track.size());
	return s + track;
}

// A short song on channel ch: volume, program, one note.
std::string noteSong(int ch, int program = 5, int volume = 100) {
	std::string e;
	e += '\0';
	e += (char)(0xB0 | ch);
	e += (char)7;
	e += (char)volume;
	e += '\0';
	e += (char)(0xC0 | ch);
	e += (char)program;
	e += '\0';
	e += (char)(0x90 | ch);
	e += (char)60;
	e += (char)64;
	e += (char)10;
	e += (char)(0x80 | ch);
	e += (char)60;
	e += '\0';
	return smf(e);
}

// A compressed form of data: marker, a dictionary of the pairs used, one index per pair.
// With 'c' the song starts at the second byte, so a pad byte goes in front.
std::string compress(const std::string &song, char marker) {
	std::string src = (marker == 'c' ? std::string("\xAA", 1) : std::string()) + song;
	if (src.size() % 2)
		src += '\0';
	std::vector<std::string> pairs;
	std::string indexes;
	for (size_t i = 0; i < src.size(); i += 2) {
		const std::string p = src.substr(i, 2);
		size_t k = 0;
		while (k < pairs.size() && pairs[k] != p)
			++k;
		if (k == pairs.size())
			pairs.push_back(p);
		indexes += (char)k;
	}
	std::string dict;
	for (const std::string &p : pairs)
		dict += p;
	dict.resize(512, '\0');
	return std::string(1, marker) + dict + indexes;
}

// The music file: the count, the offsets of songs 0..count, the songs.
std::string musicFile(const std::vector<std::string> &songs) {
	const int numSongs = (int)songs.size() - 1;
	std::string s;
	putLE16(s, numSongs);
	const uint32_t tableEnd = 2 + 4 * (uint32_t)songs.size() + 2;
	uint32_t offset = tableEnd;
	for (const std::string &song : songs) {
		putLE16(s, (int)(offset & 0xF));
		putLE16(s, (int)(offset >> 4));
		offset += (uint32_t)song.size();
	}
	s.resize(tableEnd, '\0');
	for (const std::string &song : songs)
		s += song;
	return s;
}

class QueenMusic : public ::testing::Test {
protected:
	void make(int numSongs) {
		std::vector<std::string> songs;
		for (int i = 0; i <= numSongs; ++i)
			songs.push_back(noteSong(i % 8));
		makeFrom(songs);
	}
	void makeFrom(const std::vector<std::string> &songs) {
		player.reset();
		data = musicFile(songs);
		driver = new RecordingDriver();
		player.reset(new Queen::MusicPlayer(driver, (byte *)&data[0], (uint32)data.size()));
	}
	void TearDown() override { player.reset(); }

	std::vector<int> queue() const {
		std::vector<int> q;
		for (int i = 0; i < Queen::MusicPlayer::MUSIC_QUEUE_SIZE && player->queueEntry(i); ++i)
			q.push_back(player->queueEntry(i));
		return q;
	}

	TestSupport::RecordingSystem &system = TestSupport::recordingSystem();
	std::string data;
	RecordingDriver *driver = nullptr;
	std::unique_ptr<Queen::MusicPlayer> player;
};

} // End of anonymous namespace

TEST_F(QueenMusic, QueueRules) {
	make(100);
	EXPECT_EQ(100, player->numSongs());
	EXPECT_EQ(192, player->getVolume());
	for (int i = 0; i < 14; ++i)
		EXPECT_TRUE(player->queueSong((uint16)(10 + i)));
	EXPECT_FALSE(player->queueSong(30)) << "a 15th song";
	player->queueClear();
	EXPECT_EQ(10, player->lastSong());

	// songs 88 and 89 stand in for 62; numbers from numSongs to 999 are refused
	EXPECT_TRUE(player->queueSong(88));
	EXPECT_TRUE(player->queueSong(89));
	EXPECT_FALSE(player->queueSong(100));
	EXPECT_FALSE(player->queueSong(999));
	EXPECT_TRUE(player->queueSong(1000));
	EXPECT_EQ((std::vector<int>{ 62, 62, 1000 }), queue());
}

TEST_F(QueenMusic, TuneLists) {
	make(100);
	// tune 0 {32}, looping
	player->queueTuneList(0);
	EXPECT_EQ((std::vector<int>{ 31 }), queue());
	EXPECT_TRUE(player->looping());
	EXPECT_FALSE(player->randomLoop());

	// tune 5 {7..14}: random order, starting anywhere in the list
	player->queueTuneList(5);
	EXPECT_EQ((std::vector<int>{ 6, 7, 8, 9, 10, 11, 12, 13 }), queue());
	EXPECT_TRUE(player->randomLoop());
	EXPECT_LT(player->queuePos(), 8);

	// tune list 2 is the built-in random list
	player->queueTuneList(2);
	EXPECT_EQ((std::vector<int>{ 14, 15, 16, 17, 6, 7, 8, 9, 10, 11, 12, 13 }), queue());
	EXPECT_TRUE(player->randomLoop());

	// tune numbers past the table queue nothing
	player->queueTuneList(5000);
	EXPECT_TRUE(queue().empty());
	player->queueTuneList(-1);
	EXPECT_TRUE(queue().empty());
}

TEST_F(QueenMusic, PlaysTheQueueInOrderAndBackToThePreviousSong) {
	make(100);
	player->queueClear();
	player->queueSong(40);
	player->queueSong(41);
	player->playMusic();
	EXPECT_TRUE(player->isPlaying());
	EXPECT_EQ(40, player->currentSong());
	EXPECT_EQ(1, player->queuePos());

	// tune 31 {69, 2000}: song 68, then the first song of the queue before it
	player->queueTuneList(31);
	EXPECT_EQ((std::vector<int>{ 68, 1999 }), queue());
	player->playMusic();
	EXPECT_EQ(68, player->currentSong());
	// the song ends; the next entry is "the song before", which plays alone and, not
	// looping, stops at its own end
	driver->tick(50);
	EXPECT_EQ(40, player->currentSong());
	EXPECT_EQ((std::vector<int>{ 40 }), queue());
	EXPECT_FALSE(player->isPlaying());
}

TEST_F(QueenMusic, EmptyQueueAndSongZero) {
	make(10);
	player->queueClear();
	player->playMusic();
	EXPECT_FALSE(player->isPlaying());
	// going back to the song before, when there was none, is song 0: silence
	player->queueSong(3);
	player->playMusic();
	EXPECT_TRUE(player->isPlaying());
	player->queueClear();
	player->queueClear();
	player->queueSong(1999);
	player->playMusic();
	EXPECT_FALSE(player->isPlaying());
	EXPECT_EQ(0, player->currentSong());
}

TEST_F(QueenMusic, VolumeInstrumentsAndChannels) {
	make(100);
	player->queueClear();
	player->queueSong(2); // channel 2: volume 100, program 5, a note
	player->playMusic();
	driver->tick(1);
	// the volume scales by the master volume (192); the program goes through the MT-32 map
	ASSERT_FALSE(driver->log.empty());
	EXPECT_EQ(0x07B0u | 0 | ((uint32)(100 * 192 / 255) << 16), driver->log[0]);
	const uint32 program = driver->log[1];
	EXPECT_EQ(0xC0u, program & 0xF0);
	EXPECT_EQ((uint32)MidiDriver::mt32ToGeneralMidi[5], (program >> 8) & 0x7F);
	EXPECT_EQ(100, player->channelVolume(2));

	// a new master volume rescales the lent channel at once
	driver->log.clear();
	player->setVolume(255);
	ASSERT_EQ(1u, driver->log.size());
	EXPECT_EQ(0x07B0u | (100u << 16), driver->log[0]);
	player->setVolume(300);
	EXPECT_EQ(255, player->getVolume());

	// a native MT-32 keeps the programs
	player->hasNativeMT32(true);
	driver->log.clear();
	player->send(0xC0 | (7 << 8));
	EXPECT_EQ(0xC0u | (7u << 8), driver->log.back() & 0xFFF0);

	// all notes off on a channel that never played is not passed on; percussion
	// goes to the driver's channel 10
	driver->log.clear();
	player->send(0x7BB5);
	EXPECT_TRUE(driver->log.empty());
	player->send(0x99 | (36 << 8) | (100 << 16));
	EXPECT_EQ(0x99u | (36u << 8) | (100u << 16), driver->log.back());

	// pass-through sends to the driver itself
	driver->log.clear();
	player->setPassThrough(true);
	player->send(0x1234F5);
	EXPECT_EQ((std::vector<uint32>{ 0x1234F5 }), driver->log);
}

TEST_F(QueenMusic, SongsThatKeepAChannelSilent) {
	const struct {
		int song, channel;
	} cases[] = { { 90, 3 }, { 27, 4 }, { 38, 5 } };
	for (const auto &c : cases) {
		std::vector<std::string> songs(100, noteSong(0));
		songs[c.song] = noteSong(c.channel);
		makeFrom(songs);
		player->queueClear();
		player->queueSong((uint16)c.song);
		player->playMusic();
		driver->tick(5);
		EXPECT_TRUE(driver->log.empty()) << "song " << c.song;
		// the same channel in another song sounds
		driver->log.clear();
		player->send(0x90 | c.channel | (60 << 8) | (64 << 16));
		EXPECT_TRUE(driver->log.empty());
	}
}

TEST_F(QueenMusic, CompressedSongs) {
	for (char marker : { 'C', 'c' }) {
		std::vector<std::string> songs(10, noteSong(0));
		songs[4] = compress(noteSong(1, 9, 80), marker);
		makeFrom(songs);
		player->queueClear();
		player->queueSong(4);
		player->playMusic();
		EXPECT_TRUE(player->isPlaying()) << marker;
		driver->tick(1);
		ASSERT_GE(driver->log.size(), 2u) << marker;
		EXPECT_EQ(0x07B0u | ((uint32)(80 * 192 / 255) << 16), driver->log[0]) << marker;
	}
}

TEST_F(QueenMusic, TheLastSongRunsToTheEndOfTheFile) {
	// as the released file is laid out: one offset a song, two spare bytes, then the songs,
	// so that what follows the last offset is the start of the first song
	std::vector<std::string> songs(6, noteSong(0));
	songs[5] = noteSong(2, 9, 90);
	data.clear();
	putLE16(data, (int)songs.size());
	uint32_t offset = 2 + 4 * (uint32_t)songs.size() + 2;
	for (const std::string &song : songs) {
		putLE16(data, (int)(offset & 0xF));
		putLE16(data, (int)(offset >> 4));
		offset += (uint32_t)song.size();
	}
	putLE16(data, 0x80);
	for (const std::string &song : songs)
		data += song;
	driver = new RecordingDriver();
	player.reset(new Queen::MusicPlayer(driver, (byte *)&data[0], (uint32)data.size()));
	for (int song : { 5, 4 }) {
		driver->log.clear();
		player->queueClear();
		ASSERT_TRUE(player->queueSong((uint16)song));
		testing::internal::CaptureStderr();
		player->playMusic();
		EXPECT_EQ("", testing::internal::GetCapturedStderr()) << song;
		EXPECT_TRUE(player->isPlaying()) << song;
		driver->tick(1);
		const uint32 volume = 0x07B0u | ((uint32)((song == 5 ? 90 : 100) * 192 / 255) << 16);
		EXPECT_TRUE(std::any_of(driver->log.begin(), driver->log.end(), [volume](uint32 b) { return (b & 0xFFFFF0u) == volume; })) << song;
	}
}

TEST_F(QueenMusic, DamagedFilesPlayNothing) {
	// a compressed song too short for its dictionary, a song that is no MIDI data, and a
	// file whose offsets run past its end
	std::vector<std::string> songs(10, noteSong(0));
	songs[3] = "C" + std::string(100, 'x');
	songs[5] = "RIFFnothing";
	makeFrom(songs);
	testing::internal::CaptureStderr();
	for (int song : { 3, 5 }) {
		player->queueClear();
		player->queueSong((uint16)song);
		player->playMusic();
		EXPECT_FALSE(player->isPlaying()) << song;
	}
	testing::internal::GetCapturedStderr();

	data = musicFile(std::vector<std::string>(10, noteSong(0)));
	data.resize(data.size() / 2);
	player.reset();
	driver = new RecordingDriver();
	player.reset(new Queen::MusicPlayer(driver, (byte *)&data[0], (uint32)data.size()));
	testing::internal::CaptureStderr();
	player->queueSong(8);
	player->playMusic();
	EXPECT_FALSE(player->isPlaying());
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("not in the music file"));

	// no file at all, no driver at all
	player.reset(new Queen::MusicPlayer(nullptr, nullptr, 0));
	EXPECT_EQ(0, player->numSongs());
	player->queueSong(1);
	player->playMusic();
	EXPECT_FALSE(player->isPlaying());
	EXPECT_EQ(255, player->open());
}

TEST_F(QueenMusic, OpenAndClose) {
	make(5);
	EXPECT_NE(nullptr, driver->timerProc);
	player.reset();
	// deleting the player closes its driver (deleted with it)

	data = musicFile(std::vector<std::string>(3, noteSong(0)));
	driver = new RecordingDriver();
	driver->openResult = 3;
	player.reset(new Queen::MusicPlayer(driver, (byte *)&data[0], (uint32)data.size()));
	EXPECT_EQ(nullptr, driver->timerProc);
	EXPECT_EQ(3, player->open());
}

// The real music file through the AdLib emulation into the mixer.
TEST(QueenMusicRealData, AdlibMusicIsAudibleAndRepeatable) {
	const std::string dir = realDataDir();
	if (dir.empty())
		GTEST_SKIP() << "no Queen game data";

	auto render = [&dir](std::vector<int16_t> &out) {
		TestSupport::RecordingSystem &system = TestSupport::recordingSystem();
		system.soundAvailable = true;
		Common::ConfigManager &cm = Common::ConfigManager::instance();
		cm.set("path", dir.c_str(), Common::ConfigManager::kTransientDomain);
		cm.set("music_driver", "adlib", Common::ConfigManager::kTransientDomain);
		GameDetector detector;
		std::unique_ptr<Queen::QueenEngine> engine(new Queen::QueenEngine(&detector, &system));
		engine->init(detector);
		engine->sound()->musicToggle(true);
		engine->music()->setVolume(255);
		engine->sound()->playSong(1);
		const int seconds = 3;
		out.assign((size_t)system.outputRate * 2 * seconds, 0);
		const int chunk = 2048;
		for (size_t pos = 0; pos < out.size(); pos += chunk)
			system.mix((byte *)&out[pos], (int)(std::min((size_t)chunk, out.size() - pos) * 2));
		engine.reset();
		cm.removeKey("path", Common::ConfigManager::kTransientDomain);
		cm.removeKey("music_driver", Common::ConfigManager::kTransientDomain);
	};

	std::vector<int16_t> first, second;
	render(first);
	render(second);
	int peak = 0;
	for (int16_t v : first)
		peak = std::max(peak, (int)std::abs(v));
	EXPECT_GT(peak, 500) << "the music is silent";
	EXPECT_TRUE(first == second) << "two runs differ";
}
