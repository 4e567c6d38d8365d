// The MT-32 music driver over synthetic ROM images: opening, progress, channels and SysEx.
#include "sound/softsynth/mt32.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "sound/softsynth/mt32/synth.h"
#include "support/mt32_roms.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using TestSupport::RecordingSystem;

namespace {

// Drives the MT-32 music driver through its public calls and checks what reaches the emulator's
// memory, the mixer and the recording platform. The fixture points the ROM search path and the
// cache at temporary folders, and makeDriver builds the driver without opening it, so a test can
// look at it before, during and after open. The emulator object exists only from open to close,
// and it stays in place even when start-up is interrupted.
std::string gLastOnScreenMessage;

// Copies the text, so the test can still read it after the caller's buffer is gone.
void recordOnScreenMessage(const char *msg, uint32) {
	gLastOnScreenMessage = msg;
}

class MT32Driver : public ::testing::Test {
protected:
	void SetUp() override {
		sys = &TestSupport::recordingSystem();
		sys->initSize(320, 200, 1);
		sys->outputRate = 32000;
		// Must be set before a driver opens, so the waveform cache is written to the temporary
		// folder and not to the user's own.
		setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
		mixer.reset(new Audio::Mixer());
		Common::File::resetDefaultDirectories();
	}

	void TearDown() override {
		// The driver was built on a plain pointer to the mixer, so it has to go first.
		driver.reset();
		mixer.reset();
		Common::File::resetDefaultDirectories();
		Common::ConfigManager &conf = Common::ConfigManager::instance();
		// The configuration outlives the test, and a leftover path would name a deleted folder.
		// Tests that never call makeDriver have no key to remove.
		if (conf.hasKey("extrapath", Common::ConfigManager::kApplicationDomain))
			conf.removeKey("extrapath", Common::ConfigManager::kApplicationDomain);
		OSystem::setOnScreenMessageFunc(nullptr);
	}

	void writeRoms() {
		const MT32Test::Bytes control = MT32Test::makeControlROM();
		const MT32Test::Bytes pcm = MT32Test::makePCMROM();
		roms.writeFile("MT32_CONTROL.ROM", std::string(control.begin(), control.end()));
		roms.writeFile("MT32_PCM.ROM", std::string(pcm.begin(), pcm.end()));
	}

	// A driver made the way the driver factory makes it, with the ROMs on extrapath.
	MidiDriver_MT32 *makeDriver(bool withRoms = true) {
		// Without ROMs the search path is still set, but to an empty folder.
		if (withRoms)
			writeRoms();
		Common::ConfigManager::instance().set("extrapath", roms.path().c_str());
		driver.reset(createMT32MidiDriver(mixer.get()));
		return (MidiDriver_MT32 *)driver.get();
	}

	// Pulls frames of audio through the mixer as the audio thread would.
	std::vector<int16> pull(int frames) {
		std::vector<int16> out(frames * 2);
		// A frame is two 16-bit samples, hence 4 bytes per frame.
		sys->mix((byte *)out.data(), frames * 4);
		return out;
	}

	RecordingSystem *sys;
	TestSupport::TempDir roms;
	TestSupport::TempDir cache;
	std::unique_ptr<Audio::Mixer> mixer;
	std::unique_ptr<MidiDriver> driver;
};

} // End of anonymous namespace

TEST_F(MT32Driver, OpensFromExtraPathAndPlaysThroughTheMixer) {
	MidiDriver_MT32 *mt32 = makeDriver();
	EXPECT_TRUE(mt32->isStereo());
	EXPECT_EQ(32000, mt32->getRate());
	EXPECT_EQ(100u, mt32->getBaseTempo());
	EXPECT_EQ(nullptr, mt32->synthesizer());

	ASSERT_EQ(0, driver->open());
	ASSERT_NE(nullptr, mt32->synthesizer());
	EXPECT_TRUE(mt32->synthesizer()->isOpen());
	// The start-up palette, and one screen update per progress step at least.
	const byte expected[5][3] = { { 0, 0, 0 }, { 0, 0, 171 }, { 0, 171, 0 }, { 0, 171, 171 }, { 171, 0, 0 } };
	// The platform keeps four bytes per colour; only the first three are compared.
	for (int c = 0; c < 5; c++) {
		for (int k = 0; k < 3; k++)
			EXPECT_EQ(expected[c][k], sys->palette[c * 4 + k]) << "colour " << c;
	}
	EXPECT_GE(sys->updateCount, 117);
	// The screen was cleared after opening.
	for (byte b : sys->screen)
		ASSERT_EQ(0, b);
	EXPECT_TRUE(mixer->hasActiveChannelOfType(Audio::Mixer::kSoundTypeEffects));

	// Silent until a note, then sounding.
	std::vector<int16> out = pull(1000);
	for (int16 s : out)
		ASSERT_EQ(0, s);
	// Status, note and velocity are packed from the low byte up: 0x91, 0x3C and 0x64 give
	// 0x643C91.
	driver->send(0x91 | 60 << 8 | 100 << 16);
	out = pull(2000);
	int nonZero = 0;
	for (int16 s : out)
		nonZero += s != 0;
	EXPECT_GT(nonZero, 1000);

	// A second open leaves everything as it was.
	MT32Emu::Synthesizer *synth = mt32->synthesizer();
	EXPECT_EQ(MidiDriver::kMidiErrorAlreadyOpen, driver->open());
	EXPECT_EQ(synth, mt32->synthesizer());

	driver->close();
	EXPECT_EQ(nullptr, mt32->synthesizer());
	EXPECT_FALSE(mixer->hasActiveChannelOfType(Audio::Mixer::kSoundTypeEffects));
}

TEST_F(MT32Driver, TimerTicksFollowTheRenderedFrames) {
	makeDriver();
	ASSERT_EQ(0, driver->open());
	// A lambda without captures can reach only static storage. The separate assignment clears the
	// count when the test is repeated in one process.
	static int ticks;
	ticks = 0;
	driver->setTimerCallback(nullptr, [](void *) { ticks++; });
	// 3200 frames last 0.1 s, which is 1000 ticks of 100 microseconds, plus the one at the start.
	pull(3200);
	// 10000 ticks a second at 32000 frames a second, the first at once.
	EXPECT_EQ(1001, ticks);
}

TEST_F(MT32Driver, PitchBendRangeGoesThroughSysEx) {
	MidiDriver_MT32 *mt32 = makeDriver();
	ASSERT_EQ(0, driver->open());
	testing::internal::CaptureStdout();
	// A range above 24 draws the message but is still stored unchanged.
	driver->setPitchBendRange(1, 30);
	EXPECT_EQ("setPitchBendRange() called with range > 24: 30", testing::internal::GetCapturedStdout());
	// Channel 1 is the first part's channel; byte 4 of its patch is the bender range.
	EXPECT_EQ(30, mt32->synthesizer()->memory()[MT32Emu::kMemPatchTemp + 4]);
	testing::internal::CaptureStdout();
	driver->setPitchBendRange(2, 7);
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
	EXPECT_EQ(7, mt32->synthesizer()->memory()[MT32Emu::kMemPatchTemp + 16 + 4]);
}

TEST_F(MT32Driver, SysExWithAndWithoutFraming) {
	MidiDriver_MT32 *mt32 = makeDriver();
	ASSERT_EQ(0, driver->open());
	OSystem::setOnScreenMessageFunc(recordOnScreenMessage);
	gLastOnScreenMessage.clear();
	// The checksum covers address and data: 0x10 + 0x00 + 0x01 + 0x02 is 0x13, and 0x80 - 0x13 is
	// 0x6D.
	const byte framed[] = { 0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x01, 0x02, 0x6D, 0xF7 };
	driver->sendSysEx(framed, sizeof(framed));
	EXPECT_EQ(2, mt32->synthesizer()->memory()[MT32Emu::kMemSystem + 1]);
	const byte bare[] = { 0x41, 0x10, 0x16, 0x12, 0x20, 0x00, 0x00, 'H', 'I', 0 };
	byte msg[sizeof(bare)];
	memcpy(msg, bare, sizeof(bare));
	// Sums the five bytes from index 4, three of address and two of text, and leaves out the
	// checksum's own place.
	msg[9] = MT32Emu::Synthesizer::calcChecksum(msg + 4, 5, 0);
	driver->sendSysEx(msg, sizeof(msg));
	EXPECT_EQ("HI", gLastOnScreenMessage);
	driver->sendSysEx(msg, 0);
}

TEST_F(MT32Driver, ChannelAllocationSkipsPercussionAndHonoursTheMask) {
	makeDriver(false);
	std::vector<MidiChannel *> got;
	while (MidiChannel *c = driver->allocateChannel())
		got.push_back(c);
	ASSERT_EQ(15u, got.size());
	for (MidiChannel *c : got)
		EXPECT_NE(9, c->getNumber());
	EXPECT_EQ(9, driver->getPercussionChannel()->getNumber());
	// Without the release, channel 4 would still be taken and the mask test below would get null.
	for (MidiChannel *c : got)
		c->release();
	EXPECT_EQ(1u, driver->property(MidiDriver::kPropChannelMask, 0));
	EXPECT_EQ(nullptr, driver->allocateChannel());
	EXPECT_EQ(0u, driver->property(MidiDriver::kPropOldAdlib, 1));
	driver->property(MidiDriver::kPropChannelMask, 1 << 4);
	MidiChannel *c = driver->allocateChannel();
	ASSERT_NE(nullptr, c);
	EXPECT_EQ(4, c->getNumber());
}

TEST_F(MT32Driver, QuitDuringStartUpStopsTheEmulator) {
	MidiDriver_MT32 *mt32 = makeDriver();
	OSystem::Event quit;
	quit.type = OSystem::kEventQuit;
	OSystem::Event key;
	key.type = OSystem::kEventKeyDown;
	sys->pushEvent(key);
	sys->pushEvent(quit);
	EXPECT_EQ(MidiDriver::kMidiErrorDeviceUnavailable, driver->open());
	// Both events were consumed: the key press didn't hide the quit behind it, and the quit wasn't
	// passed on to the platform.
	EXPECT_TRUE(sys->events.empty());
	EXPECT_EQ(0, sys->quitCount);
	ASSERT_NE(nullptr, mt32->synthesizer());
	EXPECT_FALSE(mt32->synthesizer()->isOpen());
	// Still marked open: a second open is refused, close tidies up.
	EXPECT_EQ(MidiDriver::kMidiErrorAlreadyOpen, driver->open());
	driver->close();
	EXPECT_EQ(nullptr, mt32->synthesizer());
}

TEST_F(MT32Driver, EffectsAndChorusAreIgnored) {
	MidiDriver_MT32 *mt32 = makeDriver();
	ASSERT_EQ(0, driver->open());
	MidiChannel *c = driver->allocateChannel();
	ASSERT_NE(nullptr, c);
	EXPECT_EQ(0, c->getNumber());
	// The first channel handed out is 0, which belongs to no part here; the second is 1, the first
	// part's. Its volume of 127 is stored as 100, the top of the emulator's own scale.
	c = driver->allocateChannel();
	c->effectLevel(100);
	c->chorusLevel(100);
	c->volume(127);
	EXPECT_EQ(100, mt32->synthesizer()->memory()[MT32Emu::kMemPatchTemp + 8]);
}

TEST_F(MT32Driver, MissingROMsEndTheProgram) {
	// The death test runs open in a child process, so the exit doesn't end the test run.
	makeDriver(false);
	EXPECT_DEATH(driver->open(), "Failed to load MT32_CONTROL.ROM");
}
