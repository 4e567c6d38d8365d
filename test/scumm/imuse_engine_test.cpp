// iMUSE in a built game: the engine's music set-up plays a sound resource on the AdLib
// driver into the platform's audio, again after a stop.
#include "scumm/imuse.h"
#include "scumm/resource.h"
#include "support/scumm/sounds.h"

#include "scumm_fixture.h"

#include <cstdlib>
#include <vector>

namespace ScummTest {
namespace imuse_engine_test {

using namespace ScummTestData;

// An audible two-operator instrument: sustaining, loud, fast attack, full sustain level.
std::string loudInstrument() {
	std::string i(30, '\0');
	const unsigned char regs[11] = {0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x21, 0x3F, 0x0F, 0xF0, 0x00, 0x00};
	for (int k = 0; k < 11; k++)
		i[k] = (char)regs[k];
	return i;
}

class IMuseInGame : public ScummFixture {
protected:
	// Loud values heard in about a second of the platform's audio.
	uint64_t listen() { return loudSamples(44); }
};

TEST_F(IMuseInGame, AnAdlibSongPlaysIntoTheMixerAndAgainAfterAStop) {
	set("music_driver", "adlib");
	Game game = smallGame(5);
	std::string song = smf(imuseSysex(0, 16, adlibPartPayload(0, loudInstrument())) + control(0, 0, 7, 127) +
	                       noteOn(0, 0, 60, 127) + noteOff(1920, 0, 60) + endOfTrack(0));
	game.addResource(kSoundResource, 1, 1,
	                 bigSound("SOU ", souPart("ROL ", smf(endOfTrack())) + souPart("ADL ", song)));
	Scumm::ScummEngine *e = startBuilt(game, "monkey2");
	ASSERT_NE(e, nullptr);
	ASSERT_NE(e->_imusePlayer, nullptr);
	EXPECT_EQ(listen(), 0u) << "silent before the music";
	e->ensureResourceLoaded(Scumm::rtSound, 1);
	const byte *stored = e->getResourceAddress(Scumm::rtSound, 1);
	ASSERT_NE(stored, nullptr);
	EXPECT_EQ(std::string((const char *)stored, 4), "ADL ") << "the AdLib rendition";
	e->_imusePlayer->startSound(1);
	EXPECT_EQ(e->_imusePlayer->getSoundStatus(1), 1);
	EXPECT_GT(listen(), 1000u);
	e->_imusePlayer->stopSound(1);
	EXPECT_EQ(e->_imusePlayer->getSoundStatus(1), 0);
	listen();
	e->_imusePlayer->startSound(1);
	EXPECT_GT(listen(), 1000u) << "repeatable";
}

} // End of namespace imuse_engine_test
} // End of namespace ScummTest
