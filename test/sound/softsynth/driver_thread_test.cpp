// The synthesiser drivers on two threads: the audio thread renders them and runs a MIDI
// parser from their timer, while the engine's thread sends events, swaps the timer
// procedure and closes them (the thread-race build runs it).
#include "sound/mididrv.h"
#include "sound/midiparser.h"
#include "sound/mixer.h"
#include "sound/midi_fixtures.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "common/mutex.h"
#include "support/audio_thread.h"
#include "support/mt32_roms.h"
#include "support/recording_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace MidiTest;

// A looping tune on channels 0 and 9, as a music player would hand to its parser.
Bytes loopingTune() {
	Track t;
	t.ev(0, { 0xC0, 0x00 }).ev(0, { 0xB0, 0x07, 0x7F });
	for (int i = 0; i < 8; i++)
		t.ev(4, { 0x90, (byte)(60 + i), 0x70 }).ev(0, { 0x99, 36, 0x70 }).ev(20, { 0x80, (byte)(60 + i), 0x00 });
	t.end(4);
	return smf(0, 24, { t });
}

// What an engine's music player keeps: its parser under a lock of its own, taken both in
// the driver's timer procedure and around its own calls.
struct Player {
	Common::Mutex mutex;
	std::unique_ptr<MidiParser> parser;
	static void onTimer(void *param) {
		Player *p = (Player *)param;
		Common::StackLock lock(p->mutex);
		p->parser->onTimer();
	}
};

class DriverThreadTest : public testing::Test {
protected:
	void SetUp() override {
		_sys = &TestSupport::recordingSystem();
		_sys->soundAvailable = true;
		_sys->outputRate = 32000;
		setenv("XDG_CACHE_HOME", _cache.path().c_str(), 1);
		const MT32Test::Bytes control = MT32Test::makeControlROM();
		const MT32Test::Bytes pcm = MT32Test::makePCMROM();
		_roms.writeFile("MT32_CONTROL.ROM", std::string(control.begin(), control.end()));
		_roms.writeFile("MT32_PCM.ROM", std::string(pcm.begin(), pcm.end()));
		Common::File::resetDefaultDirectories();
		Common::ConfigManager::instance().set("extrapath", _roms.path().c_str(), Common::ConfigManager::kTransientDomain);
	}
	void TearDown() override {
		Common::ConfigManager::instance().removeKey("extrapath", Common::ConfigManager::kTransientDomain);
		Common::File::resetDefaultDirectories();
		_sys->outputRate = 22050;
	}

	TestSupport::RecordingSystem *_sys;
	TestSupport::TempDir _roms;
	TestSupport::TempDir _cache;
};

TEST_F(DriverThreadTest, EventsFromTheEngineMeetTheRenderingAndTheTimer) {
	struct Case {
		const char *name;
		MidiDriver *(*create)(Audio::Mixer *);
		bool audible; // the YM2612 needs an instrument upload first, so stays silent here
	} cases[] = {
		{ "adlib", createAdlibMidiDriver, true },
		{ "ym2612", createYM2612MidiDriver, false },
		{ "mt32", createMT32MidiDriver, true },
	};
	const Bytes tune = loopingTune();
	for (const Case &c : cases) {
		Audio::Mixer mixer;
		std::unique_ptr<MidiDriver> driver(c.create(&mixer));
		ASSERT_EQ(0, driver->open()) << c.name;
		Player player;
		Bytes data = tune;
		player.parser.reset(MidiParser::createSmfParser());
		player.parser->setMidiDriver(driver.get());
		player.parser->setTimerRate(driver->getBaseTempo());
		player.parser->property(MidiParser::kPropAutoLoop, 1);
		ASSERT_TRUE(player.parser->loadMusic(data.data(), (uint32)data.size())) << c.name;
		driver->setTimerCallback(&player, Player::onTimer);

		TestSupport::AudioThread thread(*_sys);
		for (int i = 0; i < 150; i++) {
			driver->send(noteOn(1, 40 + i % 40, 100));
			driver->send(0xB0 | 1 | 7 << 8 | (i % 128) << 16);
			if (i % 3 == 0)
				driver->send(noteOff(1, 40 + (i + 20) % 40));
			if (i % 25 == 0)
				driver->setTimerCallback(nullptr, nullptr);
			if (i % 25 == 5)
				driver->setTimerCallback(&player, Player::onTimer);
			if (i % 40 == 0) {
				Common::StackLock lock(player.mutex);
				player.parser->jumpToTick(0);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		driver->send(0xB0 | 1 | 123 << 8);
		driver->setTimerCallback(&player, Player::onTimer);
		const uint64_t start = thread.loudValues();
		for (int i = 0; i < 3000 && thread.loudValues() < start + 2000; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		if (c.audible) {
			EXPECT_GE(thread.loudValues(), start + 2000) << c.name << " is silent";
		}
		EXPECT_GT(thread.callbacks(), 0) << c.name;
		// Closing while the audio thread still runs: nothing of the driver is used after.
		driver->setTimerCallback(nullptr, nullptr);
		driver->close();
		thread.stop();
		player.parser->unloadMusic();
	}
}

} // End of anonymous namespace
