// The music player between its two XMIDI parsers and a driver whose channels record what
// they get: master volume, MT-32 programs, percussion, channel locks, the end of songs and
// effects, the two-second fade, damaged files and the timer callback's life.
#include "kyra/kyra.h"

#include "kyra/sound.h"
#include "kyra_fixture.h"
#include "sound/midi_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace music_test {

using MidiTest::Bytes;

struct Sent {
	int channel; // the driver's channel, 16 for percussion
	uint32 message;
};

// What the driver saw, kept outside it: the player owns and deletes the driver.
struct Log {
	// Messages from all channels land here in the order they were sent, so back() is the latest
	// one whichever channel got it. LogDriver::send discards its argument, so only messages sent
	// through a channel object are seen.
	std::vector<Sent> sent;
	std::vector<std::pair<int, int>> volumes; // channel, volume
	// Also the index of the next channel to hand out: driver channels are numbered by order of
	// first use, not by MIDI channel.
	int allocated = 0;
	void *timerParam = nullptr;
	void (*timerProc)(void *) = nullptr;
	int timerSets = 0;
};

class LogChannel : public MidiChannel {
public:
	LogChannel(MidiDriver *d, Log *l, int n) : _driver(d), _log(l), _n(n) {}
	MidiDriver *device() override { return _driver; }
	byte getNumber() override { return (byte)(_n & 15); }
	void release() override {}
	// Logs the unmasked number, so percussion (16) stays distinct from driver channel 0, though
	// getNumber gives 0 for both.
	void send(uint32 b) override { _log->sent.push_back({_n, b}); }
	void noteOff(byte) override {}
	void noteOn(byte, byte) override {}
	void programChange(byte) override {}
	void pitchBend(int16) override {}
	void controlChange(byte, byte) override {}
	void pitchBendFactor(byte) override {}
	void priority(byte) override {}
	void sendCustomInstrument(uint32, const byte *) override {}
	void volume(byte v) override { _log->volumes.push_back({_n, v}); }

private:
	MidiDriver *_driver;
	Log *_log;
	int _n;
};

class LogDriver : public MidiDriver {
public:
	explicit LogDriver(Log *l) : _log(l) {
		// All seventeen are built before a pointer to one is handed out; growing the vector later
		// could move them and leave the player with dangling pointers.
		for (int i = 0; i < 17; ++i)
			_channels.emplace_back(this, l, i);
	}
	int open() override { return 0; }
	void close() override {}
	void send(uint32) override {}
	void setTimerCallback(void *param, void (*proc)(void *)) override {
		_log->timerParam = param;
		_log->timerProc = proc;
		++_log->timerSets;
	}
	uint32 getBaseTempo() override { return 10000; }
	MidiChannel *allocateChannel() override {
		// Hands out 0 to 15 and then null. Channel 16 is reachable only through
		// getPercussionChannel, so percussion does not raise the count.
		return _log->allocated < 16 ? &_channels[_log->allocated++] : nullptr;
	}
	MidiChannel *getPercussionChannel() override { return &_channels[16]; }

private:
	Log *_log;
	std::vector<LogChannel> _channels;
};

// The tests never free this copy; it is handed over with playMusic or loadSoundEffectFile. It
// comes from malloc, so it has to be released with free.
uint8 *copyOf(const Bytes &b) {
	uint8 *p = (uint8 *)malloc(b.size());
	memcpy(p, b.data(), b.size());
	return p;
}

// The MIDI end-of-track meta event.
const Bytes kEnd = {0xFF, 0x2F, 0x00};

class KyraMusicTest : public KyraTest::GameFixture {
protected:
	void SetUp() override {
		GameFixture::SetUp();
		// The base set-up has to run first, because the player is given the engine it starts.
		_player.reset(new Kyra::MusicPlayer(new LogDriver(&_log), _vm));
		_player->setVolume(255);
	}
	void TearDown() override {
		// The player goes before the engine it was given, while the log its driver writes to still
		// exists.
		_player.reset();
		GameFixture::TearDown();
	}
	// The messages the driver's channel n got.
	std::vector<uint32> on(int n) const {
		std::vector<uint32> out;
		for (const Sent &s : _log.sent)
			if (s.channel == n)
				out.push_back(s.message);
		return out;
	}
	// LogDriver only stores the callback and never runs it, so the tests drive the player's timer
	// by hand here.
	void tick(int n) {
		for (int i = 0; i < n; ++i)
			Kyra::MusicPlayer::onTimer(_player.get());
	}

	// Declared before the player so that it is destroyed after it.
	Log _log;
	std::unique_ptr<Kyra::MusicPlayer> _player;
};

TEST_F(KyraMusicTest, VolumesAreScaledByTheMasterVolume) {
	// Volumes scale as value * master / 255: 100 * 128 / 255 gives 50. Masters outside 0 to 255
	// are clamped, so 300 acts as 255 and -5 as 0.
	struct Case {
		int master, expected;
	} cases[] = {{255, 100}, {128, 50}, {300, 100}, {-5, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.master);
		_player->setVolume(c.master);
		_log.sent.clear();
		_player->send(0x6407B3); // controller 7 = 100 on channel 3
		ASSERT_FALSE(_log.sent.empty());
		// The value is the third byte: 100 goes out as 0x6407B3, 50 as 0x3207B3.
		EXPECT_EQ((uint32)(0x07B3 | c.expected << 16), _log.sent.back().message);
	}
	EXPECT_EQ(0, _player->getVolume());
	// A new master volume reaches every channel in use, scaled from its last volume.
	_log.volumes.clear();
	// The last case left the master at 0. Getting 100 back shows that the channel remembers its
	// unscaled volume, not the 0 last sent.
	_player->setVolume(255);
	ASSERT_EQ(1u, _log.volumes.size());
	EXPECT_EQ(100, _log.volumes[0].second);
	_log.volumes.clear();
	_player->setVolume(255);
	EXPECT_TRUE(_log.volumes.empty()) << "the same volume again touches nothing";
}

TEST_F(KyraMusicTest, ProgramsAreMappedUnlessTheDeviceIsAnMt32) {
	// Looks for a program whose table entry is no valid MIDI program (128 or more). If the table
	// has none, this stays -1 and that check is skipped.
	int unmatched = -1;
	for (int p = 0; p < 128 && unmatched < 0; ++p)
		if (mt32ToGm[p] >= 128)
			unmatched = p;
	_player->send(0x05C2);
	EXPECT_EQ((uint32)(0xC2 | mt32ToGm[5] << 8), _log.sent.back().message);
	if (unmatched >= 0) {
		_player->send((uint32)(0xC2 | unmatched << 8));
		EXPECT_EQ((uint32)(0xC2 | unmatched << 8), _log.sent.back().message) << "no match: sent as it is";
	}
	_player->hasNativeMT32(true);
	_player->send(0x05C2);
	EXPECT_EQ(0x05C2u, _log.sent.back().message);
}

TEST_F(KyraMusicTest, ChannelsAreTakenOnFirstUse) {
	_player->send(0x007BB5); // all notes off on a channel never used: dropped
	EXPECT_TRUE(_log.sent.empty());
	EXPECT_EQ(0, _log.allocated);
	_player->send(0x403C99); // a note on channel 9: the percussion channel
	EXPECT_EQ(1u, on(16).size());
	// MIDI channel 3 is the first to need a melodic channel, so it gets driver channel 0.
	_player->send(0x403C93);
	EXPECT_EQ(1, _log.allocated);
	EXPECT_EQ(1u, on(0).size());
	// Channel 9 starts at volume 50, channel 10 at 100.
	_player->send(0x403C9A);
	// Channels 9, 3 and 10 were taken in that order, so the first entry belongs to channel 9 and
	// the last to channel 10.
	ASSERT_GE(_log.volumes.size(), 3u);
	EXPECT_EQ(50, _log.volumes[0].second);
	EXPECT_EQ(100, _log.volumes.back().second);
}

TEST_F(KyraMusicTest, ALockGivesAChannelItsOwnUntilTheSongEnds) {
	// Channel 4: a note, a lock, a note, the end; one tick apart.
	const Bytes events = MidiTest::concat({{0x94, 60, 100, 1}, {1, 0xB4, 110, 127}, {1, 0x94, 62, 100, 1}, {1}, kEnd});
	_player->playMusic(copyOf(MidiTest::xmidiSingle(events)), (uint32)MidiTest::xmidiSingle(events).size());
	_player->playTrack(0, false);
	ASSERT_TRUE(_player->isMusicPlaying());
	tick(400);
	EXPECT_FALSE(_player->isMusicPlaying()) << "the end of the song";
	ASSERT_EQ(2, _log.allocated) << "channel 4, then the locked channel";
	const std::vector<uint32> first = on(0), locked = on(1);
	ASSERT_FALSE(first.empty());
	ASSERT_FALSE(locked.empty());
	EXPECT_EQ(0x643C94u, first[0]);
	// 0x643E94 is note 62 at velocity 100 with status channel 4. The status byte keeps the song's
	// channel even on the locked one, so only the log's channel number tells where the note went.
	EXPECT_EQ(1, std::count(locked.begin(), locked.end(), 0x643E94u)) << "the note after the lock";
	EXPECT_EQ(0, std::count(first.begin(), first.end(), 0x643E94u));
	// After the end the channel's notes go to its own channel again.
	_player->send(0x403094);
	EXPECT_EQ(0x403094u, on(0).back());
}

TEST_F(KyraMusicTest, AnEffectsEndStopsOnlyTheEffect) {
	// The three delay bytes of 0x7F make the song last 381 steps against the effect's two, so
	// sixty ticks outlast the effect but not the song.
	const Bytes song = MidiTest::xmidiSingle(MidiTest::concat({{0x93, 60, 100, 0x7F}, {0x7F, 0x7F, 0x7F}, kEnd}));
	const Bytes effect = MidiTest::xmidiSingle(MidiTest::concat({{0x95, 70, 100, 2}, {2}, kEnd}));
	_player->playMusic(copyOf(song), (uint32)song.size());
	_player->loadSoundEffectFile(copyOf(effect), (uint32)effect.size());
	_player->playTrack(0, true);
	_player->playSoundEffect(0);
	tick(60);
	EXPECT_FALSE(_player->isEffectPlaying());
	EXPECT_TRUE(_player->isMusicPlaying());
}

TEST_F(KyraMusicTest, TheFadeTakesTwoSecondsAndLeavesTheMusicPlaying) {
	const Bytes song = MidiTest::xmidiSingle(MidiTest::concat({{0x93, 60, 100, 0x7F}, {0x7F, 0x7F, 0x7F}, kEnd}));
	_player->playMusic(copyOf(song), (uint32)song.size());
	_player->playTrack(0, true);
	// The fade follows the clock, not the number of ticks, so setting the time and ticking once is
	// enough. Halfway, at 1000 of 2000 ms, 255 has dropped to 127; at the end the volume is back
	// at 255.
	_system.millis = 5000;
	_player->beginFadeOut();
	_system.millis = 6000;
	tick(1);
	EXPECT_EQ(127, _player->getVolume());
	EXPECT_TRUE(_player->isFadingOut());
	_system.millis = 7000;
	tick(1);
	EXPECT_EQ(255, _player->getVolume());
	EXPECT_FALSE(_player->isFadingOut());
	EXPECT_TRUE(_player->isMusicPlaying());
}

TEST_F(KyraMusicTest, DamagedFilesPlayNothing) {
	// The FORM chunk announces four bytes but only two follow.
	const Bytes bad = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'X', 'M'};
	_player->playMusic(copyOf(bad), (uint32)bad.size());
	_player->playTrack(0, false);
	EXPECT_FALSE(_player->isMusicPlaying());
	_player->loadSoundEffectFile(copyOf(bad), (uint32)bad.size());
	_player->playSoundEffect(0);
	EXPECT_FALSE(_player->isEffectPlaying());
	_player->playMusic("NOSUCH.XMI");
	_player->playTrack(0, false);
	EXPECT_FALSE(_player->isMusicPlaying());
	// Ticking with nothing loaded has to be harmless too.
	tick(10);
}

TEST_F(KyraMusicTest, TheTimerCallbackLivesWithThePlayer) {
	// onTimer gets the player as its parameter, so a callback left registered after the player's
	// end would run on a deleted object.
	EXPECT_EQ(_player.get(), _log.timerParam);
	EXPECT_NE(nullptr, _log.timerProc);
	_player.reset();
	EXPECT_EQ(nullptr, _log.timerProc);
	EXPECT_EQ(nullptr, _log.timerParam);
}

} // End of namespace music_test
