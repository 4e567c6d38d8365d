// The music and sounds of the released game, played by an audio thread while the game's
// thread starts, queues, changes and stops them (the thread-race build runs it).
#include "queen/music.h"
#include "queen/queen.h"
#include "queen/sound.h"

#include "base/gameDetector.h"
#include "common/config-manager.h"
#include "support/audio_thread.h"
#include "support/recording_system.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace QueenTest;

namespace {

// Passing takes both a run of overlapping calls from the two threads and, afterwards, proof that
// sound still comes out.
TEST(QueenMusicThreadTest, SongsPlayOnWhileTheGameChangesThem) {
	const std::string dir = realDataDir();
	if (dir.empty())
		GTEST_SKIP() << "no Queen game data";
	TestSupport::RecordingSystem &system = TestSupport::recordingSystem();
	system.soundAvailable = true;
	Common::ConfigManager &cm = Common::ConfigManager::instance();
	const Common::String &transient = Common::ConfigManager::kTransientDomain;
	// Both keys go in the transient domain before the engine is built, and are removed at the end
	// so later tests don't inherit them.
	cm.set("path", dir.c_str(), transient);
	cm.set("music_driver", "adlib", transient);
	{
		GameDetector detector;
		std::unique_ptr<Queen::QueenEngine> engine(new Queen::QueenEngine(&detector, &system));
		engine->init(detector);
		engine->sound()->musicToggle(true);
		TestSupport::AudioThread thread(system);
		for (int i = 0; i < 80; i++) {
			// Songs 1 to 10, one every eighth pass: i = 72 gives 1 + 9 = 10.
			if (i % 8 == 0)
				engine->sound()->playSong((int16)(1 + i / 8));
			// The list queued here is started by playMusic() on the next pass.
			if (i % 8 == 3)
				engine->music()->queueTuneList((int16)(i % 5));
			if (i % 8 == 4)
				engine->music()->playMusic();
			engine->music()->setVolume(i * 13 % 256);
			if (i % 10 == 9)
				engine->music()->toggleVChange();
			if (i % 16 == 15)
				engine->music()->stopSong();
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		// The loop's last pass, i = 79, left the volume at 1027 % 256 = 3 and stopped the song, so
		// both are set again before listening.
		engine->music()->setVolume(255);
		engine->sound()->playSong(1);
		// Counting from here leaves out whatever the loop played; the wait ends early on success
		// and otherwise gives up after 3000 sleeps.
		const uint64_t start = thread.loudValues();
		for (int i = 0; i < 3000 && thread.loudValues() < start + 20000; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		EXPECT_GE(thread.loudValues(), start + 20000) << "the music is silent";
		// The audio thread has to end before the engine it plays from is destroyed.
		thread.stop();
		engine.reset();
	}
	cm.removeKey("path", transient);
	cm.removeKey("music_driver", transient);
}

} // End of anonymous namespace
