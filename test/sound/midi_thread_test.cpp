// A MIDI parser played from the timer thread of the real back end, through a driver of
// the MPU-401 family (the sequencer and null drivers), while the engine's thread swaps the
// timer procedure, jumps and sends (the thread-race build runs it).
#include "sound/mpu401.h"
#include "sound/midiparser.h"

#include "backends/gp2x/sdl-create.h"
#include "common/mutex.h"
#include "common/system.h"
#include "common/timer.h"
#include "sound/midi_fixtures.h"
#include "support/recording_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace MidiTest;

// An MPU-401 driver that counts what reaches the device.
class CountingMpuDriver : public MidiDriver_MPU401 {
public:
	int open() override { return 0; }
	void send(uint32 b) override {
		if ((b & 0xF0) == 0x90)
			++noteOns;
	}
	std::atomic<int> noteOns{0};
};

// The engine's music player: its parser under a lock of its own.
struct TimedPlayer {
	Common::Mutex mutex;
	std::unique_ptr<MidiParser> parser;
	std::atomic<int> ticks{0};
	static void onTimer(void *param) {
		TimedPlayer *p = (TimedPlayer *)param;
		Common::StackLock lock(p->mutex);
		++p->ticks;
		p->parser->onTimer();
	}
};

TEST(MidiTimerThreadTest, AParserPlaysOnTheTimerThreadWhileTheEngineChangesIt) {
	TestSupport::recordingSystem(); // the mutexes
	std::unique_ptr<OSystem> sdl(OSystem_SDL_create());
	sdl->initBackend();
	Common::Timer timer(sdl.get());

	Track t;
	for (int i = 0; i < 16; i++)
		t.ev(2, { 0x90, (byte)(60 + i), 0x60 }).ev(2, { 0x80, (byte)(60 + i), 0x00 });
	t.end();
	Bytes data = smf(0, 24, { t });

	CountingMpuDriver driver;
	ASSERT_EQ(0, driver.open());
	TimedPlayer player;
	player.parser.reset(MidiParser::createSmfParser());
	player.parser->setMidiDriver(&driver);
	player.parser->setTimerRate(driver.getBaseTempo());
	player.parser->property(MidiParser::kPropAutoLoop, 1);
	ASSERT_TRUE(player.parser->loadMusic(data.data(), (uint32)data.size()));
	driver.setTimerCallback(&player, TimedPlayer::onTimer);

	for (int i = 0; i < 100; i++) {
		if (i % 20 == 10) {
			driver.setTimerCallback(nullptr, nullptr);
			driver.setTimerCallback(&player, TimedPlayer::onTimer);
		}
		if (i % 15 == 0) {
			Common::StackLock lock(player.mutex);
			player.parser->jumpToTick(0);
		}
		driver.send(0xB0 | 7 << 8 | (i % 128) << 16);
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	for (int i = 0; i < 2000 && driver.noteOns < 10; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	// Removed, the procedure is not running and never runs again: the player may go.
	driver.setTimerCallback(nullptr, nullptr);
	const int ticks = player.ticks;
	std::this_thread::sleep_for(std::chrono::milliseconds(40));
	EXPECT_EQ(ticks, player.ticks.load());
	EXPECT_GE(driver.noteOns.load(), 10);
	driver.close();
	player.parser->unloadMusic();
}

} // End of anonymous namespace
