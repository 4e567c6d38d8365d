// The chip players under a real audio thread: the main thread starts, stops and polls sounds
// while the thread mixes them (the thread-race build checks the locks).
#include "scumm/player_nes.h"
#include "scumm/player_v2.h"
#include "scumm/player_v2a.h"
#include "scumm/player_v3a.h"
#include "support/audio_thread.h"

#include "chip_player_fixture.h"

#include <functional>
#include <memory>

namespace ScummTest {
namespace chip_threads_test {

using namespace ScummTestData;

class ChipThreads : public ChipPlayerFixture {};

// Nothing checks the rendered sound: a case passes when its calls run to the end beside the mixing
// thread without a crash, a hang or a race report.
TEST_F(ChipThreads, InterfaceCallsMeetTheMixingThread) {
	struct Case {
		const char *name;
		const char *platform;
		int version;
		// Called once the engine has its flags and sounds; the caller owns the player it returns.
		std::function<Scumm::MusicEngine *(Scumm::ScummEngine *)> make;
		std::string sound1, sound2;
	};
	// The speaker and pcjr slots get the same scripts, one per channel.
	V2Scripts s;
	s.speaker[0] = s.pcjr[0] = v2Hull(12) + v2LongNote(0, 30, 48) + v2Set(0, 0);
	s.speaker[1] = s.pcjr[1] = v2Hull(12) + v2LongNote(1, 20, 55) + v2Set(0, 0);
	const std::string v1 = v1Sound(5, true, words({0, 11930, 10, 2280, 0, 0xFFFF}),
	                               words({1, 11930, 0xFFFF, 0x20, 200, 1, 20, 0xFFFF, 0xFFFF}));
	// Cases without a platform come first, because engineFor only writes the setting for a
	// non-null platform and never clears an earlier one.
	const Case cases[] = {
	    {"pcjr", nullptr, 2, [](Scumm::ScummEngine *e) { return new Scumm::Player_V2(e, true); },
	     v2Sound(4, 5, true, s), v2Sound(4, 7, false, s)},
	    {"version 1 speaker", nullptr, 1, [](Scumm::ScummEngine *e) { return new Scumm::Player_V1(e, false); }, v1,
	     v1},
	    {"nes", "nes", 1, [](Scumm::ScummEngine *e) { return new Scumm::Player_NES(e); },
	     nesMusic(5, {4, 7}, {33, 28}, nesPlay(0) + nesPlay(1) + nesDelay(2, 5) + nesLoop()),
	     nesEffect(0, 5, nesRegs(1, 0xBF, 0, 200, 8) + nesWait(3) + nesEnd())},
	    {"amiga 2", "amiga", 2, [](Scumm::ScummEngine *e) { return new Scumm::Player_V2A(e); },
	     v2aSound(0x754D75EFu, 2000, {}), v2aSound(0x8FAB08C4u, 11300, {})},
	    {"amiga 3", "amiga", 3,
	     [](Scumm::ScummEngine *e) {
		     // The engine was created as maniac, so the game id has to change before the
		     // constructor runs.
		     e->_gameId = Scumm::GID_LOOM;
		     return new Scumm::Player_V3A(e);
	     },
	     v3aSong(v3aNote(0, 50, 100, 3) + v3aRepeat()), v3aEffect(squareWave(300, 16, 60), 300, 40, false)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scumm::ScummEngine *e = engineFor("maniac", c.platform, c.version);
		e->_gameFeatures |= Scumm::GF_OLD_BUNDLE;
		putSound(e, 79, v3aInstruments(true, 9, squareWave(64, 16, 90), squareWave(64, 16, 90), {0, 1, 2, 3, 3, 3}, 0));
		putSound(e, 1, c.sound1);
		putSound(e, 2, c.sound2);
		std::unique_ptr<Scumm::MusicEngine> player(c.make(e));
		player->setMusicVolume(255);
		{
			// The inner scope destroys the audio object before the player it may be mixing.
			TestSupport::AudioThread audio(*_system, 256);
			for (int i = 0; i < 300; i++) {
				player->startSound(1 + (i & 1));
				// At i = 0 this stops the sound just started; at i = 3 sound 2 has just started
				// and sound 1 dates from the pass before.
				if (i % 3 == 0)
					player->stopSound(1);
				// The results are dropped: these polls are here to read player state during
				// mixing.
				player->getSoundStatus(2);
				player->getMusicTimer();
				// True at 49, 99 and so on up to 299, so the last pass leaves everything stopped.
				if (i % 50 == 49)
					player->stopAllSounds();
				std::this_thread::yield();
			}
			// The 300 passes may finish before much is mixed, so wait for at least 20 callbacks.
			while (audio.callbacks() < 20)
				std::this_thread::yield();
		}
		player.reset();
	}
}

} // End of namespace chip_threads_test
} // End of namespace ScummTest
