// iMUSE in a built game under a real audio thread: the engine opens its AdLib music while the
// thread already mixes, then plays, stops and polls songs and shuts down (the thread-race
// build checks the locks and the order in which they are taken).
#include "scumm/imuse.h"
#include "support/audio_thread.h"
#include "support/scumm/sounds.h"

#include "scumm_fixture.h"

#include <thread>

namespace ScummTest {
namespace imuse_threads_test {

using namespace ScummTestData;

class IMuseThreads : public ScummFixture {};

TEST_F(IMuseThreads, TheEngineOpensPlaysAndStopsItsMusicWhileTheThreadMixes) {
	set("music_driver", "adlib");
	Game game = smallGame(5);
	// A loud, sustained two-operator instrument and a song of short notes.
	std::string instrument(30, '\0');
	const unsigned char regs[11] = {0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x00};
	for (int k = 0; k < 11; k++)
		instrument[k] = (char)regs[k];
	std::string events = imuseSysex(0, 16, adlibPartPayload(0, instrument)) + control(0, 0, 7, 127);
	for (int i = 0; i < 16; i++)
		events += noteOn(0, 0, 60 + i, 127) + noteOff(120, 0, 60 + i);
	const std::string song = smf(events + endOfTrack(0));
	for (int n = 1; n <= 2; n++)
		game.addResource(kSoundResource, n, 1, bigSound("SOU ", souPart("ROL ", smf(endOfTrack())) + souPart("ADL ", song)));
	writeFiles(game.files("monkey2"));
	Scumm::ScummEngine *e = create("monkey2");
	ASSERT_NE(e, nullptr);
	{
		// The mixer's callback is in place from the engine's construction: the thread mixes
		// while the engine starts its music.
		TestSupport::AudioThread audio(*_system, 256);
		ASSERT_EQ(e->init(*_detector), 0);
		ASSERT_NE(e->_imusePlayer, nullptr);
		for (int n = 1; n <= 2; n++)
			e->ensureResourceLoaded(Scumm::rtSound, n);
		for (int i = 0; i < 200; i++) {
			e->_imusePlayer->startSound(1 + (i & 1));
			if (i % 3 == 0)
				e->_imusePlayer->stopSound(1);
			e->_imusePlayer->getSoundStatus(2);
			e->_imusePlayer->getMusicTimer();
			if (i % 50 == 49)
				e->_imusePlayer->stopAllSounds();
			std::this_thread::yield();
		}
		// The last song heard over the next 40 callbacks.
		e->_imusePlayer->startSound(1);
		const int from = audio.callbacks();
		const uint64_t loudBefore = audio.loudValues();
		while (audio.callbacks() < from + 40)
			std::this_thread::yield();
		EXPECT_GT(audio.loudValues(), loudBefore);
		// The engine goes while the thread still mixes.
		_engine.reset();
	}
}

} // End of namespace imuse_threads_test
} // End of namespace ScummTest
