// The MIDI driver interface: driver table and selection, program maps, the emulated-driver
// timer, and the MPU-401 style base with the null driver.
#include "sound/mididrv.h"

#include "common/config-manager.h"
#include "common/str.h"
#include "common/timer.h"
#include "midi_fixtures.h"
#include "sound/mixer.h"
#include "sound/mpu401.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MidiTest;

TEST(MidiDriverTest, DriverTable) {
	const MidiDriverDescription *md = MidiDriver::getAvailableMidiDrivers();
	const MidiDriverDescription expected[] = {
		{ "auto", "Default", 0 }, { "null", "No music", 1 }, { "seq", "SEQ", 4 }, { "adlib", "Adlib", 10 },
		{ "towns", "FM Towns", 13 }, { "pcspk", "PC Speaker", 11 }, { "pcjr", "IBM PCjr", 12 }, { "mt32", "MT-32", 16 }
	};
	// The null name marks the end of the table, so it is checked before the strings are compared.
	// Walking with md also fixes the order of the entries.
	for (const MidiDriverDescription &e : expected) {
		ASSERT_NE(nullptr, md->name);
		EXPECT_STREQ(e.name, md->name);
		EXPECT_STREQ(e.description, md->description);
		EXPECT_EQ(e.id, md->id);
		md++;
	}
	EXPECT_EQ(nullptr, md->name);
}

// Names match in any letter case but only as a whole. "auto" is a valid entry with id 0, so
// callers have to tell failure by -1 and not by 0.
TEST(MidiDriverTest, ParseMusicDriver) {
	EXPECT_EQ(10, MidiDriver::parseMusicDriver("ADLIB"));
	EXPECT_EQ(16, MidiDriver::parseMusicDriver("Mt32"));
	EXPECT_EQ(0, MidiDriver::parseMusicDriver("auto"));
	EXPECT_EQ(-1, MidiDriver::parseMusicDriver(""));
	EXPECT_EQ(-1, MidiDriver::parseMusicDriver("gus"));
	EXPECT_EQ(-1, MidiDriver::parseMusicDriver("adlibx"));
}

TEST(MidiDriverTest, DetectMusicDriver) {
	struct Case { const char *setting; int flags; int id; };
	// The flags say which kinds of device the caller accepts, and a setting they rule out is
	// replaced. "seq" is kept with 0x0A, which has bit 0x08, but becomes Adlib (10) with 0x02.
	// With no flag set the result is the null driver (1), and unknown names are treated like
	// "auto".
	const Case cases[] = {
		{ "auto", 0x1A, 10 }, { "auto", 0x0A, 10 }, { "auto", 0x0E, 13 }, { "", 0x0E, 13 }, { "gus", 0x1A, 10 },
		{ "mt32", 0x1A, 16 }, { "mt32", 0x02, 10 }, { "seq", 0x02, 10 }, { "seq", 0x0A, 4 },
		{ "towns", 0x02, 10 }, { "pcjr", 0x0A, 1 }, { "pcjr", 0x01, 12 }, { "adlib", 0x01, 12 },
		{ "pcspk", 0x09, 11 }, { "null", 0x00, 1 }, { "adlib", 0x00, 1 },
	};
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	for (const Case &c : cases) {
		// The transient domain overrides the setting for this run without touching a stored one.
		cm.set("music_driver", c.setting, Common::ConfigManager::kTransientDomain);
		EXPECT_EQ(c.id, MidiDriver::detectMusicDriver(c.flags)) << c.setting << " " << c.flags;
	}
	// The configuration is a singleton, so the override would otherwise carry over into other
	// tests.
	cm.removeKey("music_driver", Common::ConfigManager::kTransientDomain);
}

TEST(MidiDriverTest, ErrorNames) {
	EXPECT_STREQ("No error", MidiDriver::getErrorName(0));
	EXPECT_STREQ("Cannot connect", MidiDriver::getErrorName(1));
	EXPECT_STREQ("Streaming not available", MidiDriver::getErrorName(2));
	EXPECT_STREQ("Device not available", MidiDriver::getErrorName(3));
	EXPECT_STREQ("Driver already open", MidiDriver::getErrorName(4));
	// Codes past the table and negative ones share one text, so no index outside the table is
	// used.
	EXPECT_STREQ("Unknown Error", MidiDriver::getErrorName(7));
	EXPECT_STREQ("Unknown Error", MidiDriver::getErrorName(-1));
}

TEST(MidiDriverTest, DefaultPitchBendRangeSelectsAndDeselectsTheRpn) {
	RecordingDriver d;
	d.setPitchBendRange(3, 12);
	// Controllers 101 and 100 select parameter 0, the bend range; 6 carries the 12 semitones and
	// 38 a zero fine part. The closing 127s deselect the parameter, so that later data-entry
	// messages cannot change the range by accident.
	std::vector<uint32> expected = {
		0xB3 | (101 << 8), 0xB3 | (100 << 8), 0xB3 | (6 << 8) | (12 << 16),
		0xB3 | (38 << 8), 0xB3 | (101 << 8) | (127 << 16), 0xB3 | (100 << 8) | (127 << 16)
	};
	EXPECT_EQ(expected, d.sent);
	// The base class answers 0 for properties it does not handle.
	EXPECT_EQ(0u, d.property(3, 5));
}

TEST(MidiDriverTest, ProgramMaps) {
	for (int i = 0; i < 128; i++)
		EXPECT_LT(MidiDriver::mt32ToGeneralMidi[i], 128) << i;
	EXPECT_EQ(0, MidiDriver::mt32ToGeneralMidi[0]);
	EXPECT_EQ(112, MidiDriver::mt32ToGeneralMidi[23]);
	EXPECT_EQ(104, MidiDriver::mt32ToGeneralMidi[63]);
	EXPECT_EQ(117, MidiDriver::mt32ToGeneralMidi[127]);
	// The other two names must refer to the same array, not to copies that could drift apart.
	EXPECT_EQ(&MidiDriver::mt32ToGeneralMidi[0], &mt32ToGmProgramMap[0]);
	EXPECT_EQ(&MidiDriver::mt32ToGeneralMidi[0], &mt32ToGm[0]);

	for (int i = 0; i < 128; i++) {
		// Seven programs, 119-122 and 125-127, have no MT-32 counterpart. Their entries are 128 or
		// more, so a caller must check for that before sending the value as a program number.
		bool none = (i >= 119 && i <= 122) || i >= 125;
		EXPECT_EQ(none, MidiDriver::generalMidiToMt32[i] >= 128) << i;
	}
	// Where the MT-32 map sends a preset to a GM program, the way back lands on a
	// preset that maps to the same program for the plain cases.
	EXPECT_EQ(0, MidiDriver::generalMidiToMt32[0]);
	EXPECT_EQ(48, MidiDriver::generalMidiToMt32[48]);
	EXPECT_EQ(56, MidiDriver::mt32ToGeneralMidi[MidiDriver::generalMidiToMt32[56]]);
	EXPECT_EQ(124, MidiDriver::mt32ToGeneralMidi[MidiDriver::generalMidiToMt32[124]]);
}

// These ids are valid but yield a null pointer instead of an error, so callers have to check the
// result.
TEST(MidiDriverFactoryTest, IdsWithoutAFactoryObject) {
	for (int id : { kMidiDriverAdlib, kMidiDriverPCSpeaker, kMidiDriverPCjr })
		EXPECT_EQ(nullptr, MidiDriver::createDriver(id)) << id;
}

TEST(MidiDriverFactoryDeathTest, UnknownIdsAreFatal) {
	// Id 0, "auto", is among the fatal ones: it has to be resolved by detectMusicDriver before a
	// driver is created.
	for (int id : { 0, 2, 3, 5, 9, 14, 15, 17, -1 })
		EXPECT_EXIT(MidiDriver::createDriver(id), testing::ExitedWithCode(1), "Invalid midi driver selected") << id;
}

TEST(MidiDriverFactoryTest, DeviceDrivers) {
	std::unique_ptr<MidiDriver> null(MidiDriver::createDriver(kMidiDriverNull));
	ASSERT_NE(nullptr, null);
	EXPECT_EQ(0, null->open());
	std::unique_ptr<MidiDriver> seq(MidiDriver::createDriver(kMidiDriverSeq));
	ASSERT_NE(nullptr, seq);
	// Microseconds per timer call, so 10 ms. It is available before the driver is opened.
	EXPECT_EQ(10000u, seq->getBaseTempo());
}

TEST(MidiDriverFactoryTest, EmulatedDriversPlayThroughTheEngineMixer) {
	TestSupport::RecordingSystem &sys = TestSupport::recordingSystem();
	{
		// Declared before the drivers, so it is destroyed after them.
		Audio::Mixer mixer;
		// Must come before createDriver, which ends the program for an emulated driver when no
		// mixer is set.
		MidiDriver::setEngineMixer(&mixer);
		std::unique_ptr<MidiDriver> towns(MidiDriver::createDriver(kMidiDriverTowns));
		ASSERT_NE(nullptr, towns);
		// 4000 microseconds make 250 ticks per second.
		EXPECT_EQ(4000u, towns->getBaseTempo());
		EXPECT_EQ(0, towns->open());
		EXPECT_EQ(4, towns->open());
		towns->close();
		std::unique_ptr<MidiDriver> mt32(MidiDriver::createDriver(kMidiDriverMT32));
		ASSERT_NE(nullptr, mt32);
		EXPECT_EQ(100u, mt32->getBaseTempo());
		// Withdraws the pointer before the mixer goes out of scope, so later tests do not find a
		// dangling one.
		MidiDriver::setEngineMixer(nullptr);
	}
	// Outside the block, so the mixer is gone before its system is reset.
	sys.reset();
}

TEST(MidiDriverFactoryDeathTest, EmulatedDriversNeedAnEngine) {
	// Set explicitly, so the result does not depend on which tests ran earlier.
	MidiDriver::setEngineMixer(nullptr);
	EXPECT_EXIT(MidiDriver::createDriver(kMidiDriverTowns), testing::ExitedWithCode(1), "no engine mixer");
}

// ---- The emulated-driver base ----

// Records how many frames it rendered before each tick.
class TickCounter : public MidiDriver_Emulated {
public:
	explicit TickCounter(Audio::Mixer *mixer, bool stereo = false) : MidiDriver_Emulated(mixer), rendered(0), stereo(stereo) {}

	std::vector<int> clientTicks;   // rendered frames at each client tick
	std::vector<int> ownTicks;      // the same at each onTimer
	std::string order;              // 'c' for each client tick, 'o' for each onTimer
	// Frames produced so far; it serves both as the clock for the tick lists and as the next
	// sample value.
	int rendered;
	bool stereo;

	bool isStereo() const override { return stereo; }
	void close() override {}
	void send(uint32) override {}
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	// Static because the driver takes a plain function and a pointer; the tests pass the counter
	// itself as that pointer.
	static void clientProc(void *param) {
		TickCounter *self = (TickCounter *)param;
		self->clientTicks.push_back(self->rendered);
		self->order += 'c';
	}

protected:
	// Writes a ramp in which each sample is its own frame number, so lost or repeated frames are
	// visible in the output. The length is in frames: in stereo, with 100 frames already rendered,
	// the buffer starts 100, 100, 101, 101.
	void generateSamples(int16 *buffer, int length) override {
		for (int i = 0; i < length * (stereo ? 2 : 1); i++)
			buffer[i] = (int16)(rendered + i / (stereo ? 2 : 1));
		// Comes after the loop, which needs the count from before this block.
		rendered += length;
	}
	void onTimer() override {
		ownTicks.push_back(rendered);
		order += 'o';
	}
};

class EmulatedDriverTest : public testing::Test {
protected:
	void SetUp() override {
		_sys = &TestSupport::recordingSystem();
		// Set before the mixer is made, so that the mixer and its drivers pick up this rate.
		_sys->outputRate = 25000;   // 100 frames per tick at 250 ticks per second
		_mixer.reset(new Audio::Mixer());
	}
	// Takes things down in the reverse order of SetUp: the mixer goes while its system is still
	// configured.
	void TearDown() override {
		_mixer.reset();
		_sys->reset();
	}

	TestSupport::RecordingSystem *_sys;
	std::unique_ptr<Audio::Mixer> _mixer;
};

TEST_F(EmulatedDriverTest, TicksFallOnExactFrameCounts) {
	TickCounter d(_mixer.get());
	EXPECT_EQ(4000u, d.getBaseTempo());
	EXPECT_EQ(25000, d.getRate());
	EXPECT_FALSE(d.isDrained());
	EXPECT_EQ(0, d.open());
	EXPECT_EQ(4, d.open());
	d.setTimerCallback(&d, TickCounter::clientProc);

	std::vector<int16> buf(1000);
	EXPECT_EQ(50, d.readBuffer(buf.data(), 50));
	EXPECT_EQ(std::vector<int>{ 0 }, d.clientTicks);   // the first tick comes at once
	EXPECT_EQ(30, d.readBuffer(buf.data(), 30));       // 80 of 100: no tick
	EXPECT_EQ(1u, d.clientTicks.size());
	// Takes the total from 80 to 330 frames in a single call, so the driver has to split it at
	// frames 100, 200 and 300 to tick at the right places.
	EXPECT_EQ(250, d.readBuffer(buf.data(), 250));
	EXPECT_EQ((std::vector<int>{ 0, 100, 200, 300 }), d.clientTicks);
	EXPECT_EQ(d.clientTicks, d.ownTicks);
	EXPECT_EQ("cocococo", d.order);   // the client's procedure first at each tick
	EXPECT_EQ(330, d.rendered);
	// The samples are contiguous across the ticks.
	for (int i = 0; i < 250; i++)
		ASSERT_EQ(80 + i, buf[i]);

	d.setTimerCallback(nullptr, nullptr);
	// Goes on to frame 530 and passes the ticks at 400 and 500. The driver's own timer still runs,
	// reaching six calls, while the removed client stays at four.
	d.readBuffer(buf.data(), 200);
	EXPECT_EQ(4u, d.clientTicks.size());
	EXPECT_EQ(6u, d.ownTicks.size());
}

TEST_F(EmulatedDriverTest, FractionalTickLengthsCarryOver) {
	// The mixer is rebuilt because the rate has to be changed before it is constructed.
	_mixer.reset();
	_sys->outputRate = 22050;   // 88.2 frames per tick
	_mixer.reset(new Audio::Mixer());
	TickCounter d(_mixer.get());
	d.open();
	d.setTimerCallback(&d, TickCounter::clientProc);
	std::vector<int16> buf(22000);
	d.readBuffer(buf.data(), 22000);
	// Ticks at frame 0 and then every 88.2 frames on average, each within a frame.
	ASSERT_EQ(250u, d.clientTicks.size());
	// 22000 / 88.2 is about 249.4, which with the tick at frame 0 makes 250. Dropping the fraction
	// would put tick 249 at 249 x 88 = 21912 instead of 21961.8, almost 50 frames early, so the
	// tolerance of one frame catches it.
	for (size_t k = 0; k < d.clientTicks.size(); k++)
		EXPECT_NEAR(k * 88.2, d.clientTicks[k], 1.0) << k;
}

TEST_F(EmulatedDriverTest, StereoCountsValues) {
	TickCounter d(_mixer.get(), true);
	d.open();
	d.setTimerCallback(&d, TickCounter::clientProc);
	std::vector<int16> buf(600);
	// readBuffer counts single values, not frames: 600 values are 300 stereo frames.
	EXPECT_EQ(600, d.readBuffer(buf.data(), 600));
	EXPECT_EQ(300, d.rendered);
	// Reading up to a tick's frame runs that tick at the end of the call.
	EXPECT_EQ((std::vector<int>{ 0, 100, 200, 300 }), d.clientTicks);
	// The two values of frame 199, which must not be split by the tick at frame 200.
	EXPECT_EQ(buf[398], buf[399]);
}

// ---- MPU-401 style drivers ----

class RecordingMpu : public MidiDriver_MPU401 {
public:
	// Holds the packed messages with the status in the lowest byte, in the order they were sent.
	std::vector<uint32> sent;
	int open() override { return 0; }
	void send(uint32 b) override { sent.push_back(b); }
};

TEST(Mpu401Test, ChannelMaskLimitsAllocation) {
	RecordingMpu d;
	// Bits 0 and 1 allow channels 0 and 1 only. The result 1 means the property was accepted; an
	// unknown one gives 0.
	EXPECT_EQ(1u, d.property(MidiDriver::kPropChannelMask, 0x0003));
	EXPECT_EQ(0u, d.property(2, 1));
	MidiChannel *a = d.allocateChannel();
	MidiChannel *b = d.allocateChannel();
	ASSERT_NE(nullptr, a);
	ASSERT_NE(nullptr, b);
	EXPECT_EQ(0, a->getNumber());
	EXPECT_EQ(1, b->getNumber());
	// Running out of channels gives a null pointer, not an error, so callers have to check.
	EXPECT_EQ(nullptr, d.allocateChannel());
	EXPECT_EQ(&d, a->device());
}

TEST(Mpu401Test, FifteenChannelsNeverThePercussion) {
	RecordingMpu d;
	std::vector<MidiChannel *> channels;
	// 16 channels less number 9, which is kept for percussion and is reached through
	// getPercussionChannel alone.
	for (int i = 0; i < 15; i++) {
		MidiChannel *c = d.allocateChannel();
		ASSERT_NE(nullptr, c);
		EXPECT_NE(9, c->getNumber());
		channels.push_back(c);
	}
	EXPECT_EQ(nullptr, d.allocateChannel());
	EXPECT_EQ(9, d.getPercussionChannel()->getNumber());
	// Below 9 the index equals the channel number. With all others taken, the next allocation must
	// return exactly this channel.
	channels[4]->release();
	MidiChannel *again = d.allocateChannel();
	ASSERT_NE(nullptr, again);
	EXPECT_EQ(4, again->getNumber());
}

TEST(Mpu401Test, ChannelMessages) {
	RecordingMpu d;
	MidiChannel *c = d.allocateChannel();
	// Channel 0 is taken first, so that the channel number is visible in the status bytes below.
	c = d.allocateChannel();   // channel 1
	c->noteOn(0x3C, 0x64);
	c->noteOff(0x3C);
	c->programChange(5);
	// The bend is signed and is sent with 8192 added, low seven bits first: -8192 becomes 0, 0
	// becomes 0x2000 (bytes 00 40) and 8191 becomes 0x3FFF (bytes 7F 7F).
	c->pitchBend(-8192);
	c->pitchBend(0);
	c->pitchBend(8191);
	c->sustain(true);
	c->sustain(false);
	c->volume(100);
	c->allNotesOff();
	// Otherwise a caller could reach another channel by accident: 0x9F goes out as 0x91.
	c->send(0x00407B9F);   // the channel nibble is replaced
	std::vector<uint32> expected = {
		0x643C91, 0x003C81, 0x05C1, 0x0000E1, 0x4000E1, 0x7F7FE1,
		0x0140B1, 0x0040B1, 0x6407B1, 0x007BB1, 0x00407B91
	};
	EXPECT_EQ(expected, d.sent);

	d.sent.clear();
	// Sends the same six-message sequence as setPitchBendRange; the third message carries the
	// range.
	c->pitchBendFactor(7);
	ASSERT_EQ(6u, d.sent.size());
	EXPECT_EQ(0xB1u | (6 << 8) | (7 << 16), d.sent[2]);
}

TEST(Mpu401Test, CloseSendsAllNotesOff) {
	RecordingMpu d;
	d.close();
	// One message per channel, percussion included: controller 0x7B with value 0, in channel
	// order.
	ASSERT_EQ(16u, d.sent.size());
	for (int c = 0; c < 16; c++)
		EXPECT_EQ(0x7BB0u | c, d.sent[c]);
}

// The timer procedures are plain functions, so they count in globals, which the test sets to zero
// first.
int g_firstCalls = 0;
int g_secondCalls = 0;
void firstProc(void *) { g_firstCalls++; }
void secondProc(void *) { g_secondCalls++; }

TEST(Mpu401Test, TimerCallbackRunsEveryTenMilliseconds) {
	TestSupport::RecordingSystem &sys = TestSupport::recordingSystem();
	// Runs on the recording system, whose clock moves only when told to, so the number of calls is
	// exact.
	Common::Timer timer(&sys);
	g_firstCalls = g_secondCalls = 0;
	{
		std::unique_ptr<MidiDriver> d(createNullMidiDriver());
		EXPECT_EQ(0, d->open());
		// The null driver accepts a second open, unlike the sequencer driver, which returns 4.
		EXPECT_EQ(0, d->open());
		EXPECT_EQ(10000u, d->getBaseTempo());
		d->setTimerCallback(nullptr, firstProc);
		// An installed procedure is not replaced: to change it, a caller has to remove it with a
		// null one first, as done below.
		d->setTimerCallback(nullptr, secondProc);   // the first stays
		for (int i = 0; i < 3; i++) {
			// The clock is advanced before the timer is fired, so that the 10 ms period has
			// elapsed when the timer looks.
			sys.advanceMillis(10);
			sys.fireTimer();
		}
		EXPECT_EQ(3, g_firstCalls);
		EXPECT_EQ(0, g_secondCalls);
		d->setTimerCallback(nullptr, nullptr);
		sys.advanceMillis(10);
		sys.fireTimer();
		EXPECT_EQ(3, g_firstCalls);

		d->setTimerCallback(nullptr, secondProc);
		sys.advanceMillis(10);
		sys.fireTimer();
		EXPECT_EQ(1, g_secondCalls);
		// Closing also removes the procedure, so no call may reach the client afterwards even
		// though the timer still runs.
		d->close();
		sys.advanceMillis(10);
		sys.fireTimer();
		EXPECT_EQ(1, g_secondCalls);
	}
	sys.reset();
}

} // End of anonymous namespace
