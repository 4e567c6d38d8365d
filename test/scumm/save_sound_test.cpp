// The save-sound switch of the version 6 scripts: a temporary state that a script saves and
// loads again brings the music of its moment back when the switch is on, and leaves the
// music of now playing when it is off.
#include "scumm/imuse.h"
#include "scumm/scumm_v6.h"
#include "support/scumm/image.h"
#include "support/scumm/script_v6.h"
#include "support/scumm/sounds.h"

#include "scumm_fixture.h"

#include <map>
#include <string>

namespace ScummTest {
namespace save_sound_test {

using namespace ScummTestData;

// A song of one long note: it plays on while the test runs no audio.
std::string song(int note) {
	const std::string events = control(0, 0, 7, 127) + noteOn(0, 0, note, 127) + noteOff(19200, 0, note) + endOfTrack(0);
	return bigSound("SOU ", souPart("ROL ", smf(endOfTrack())) + souPart("ADL ", smf(events)));
}

class SaveSoundSwitch : public ScummFixture {
protected:
	// The game with songs 1 and 2 and the scripts by number, in room 1.
	Scumm::ScummEngine_v6 *start(const char *gameid, const std::map<int, std::string> &scripts) {
		set("music_driver", "adlib");
		Game game(6);
		game.addRoom(1, 1, minimalRoom(6, 320, 200));
		game.addResource(kScriptResource, 1, 1, scriptBlock(stopCode(6)));
		for (const auto &s : scripts)
			game.addResource(kScriptResource, s.first, 1, scriptBlock(s.second));
		game.addResource(kSoundResource, 1, 1, song(60));
		game.addResource(kSoundResource, 2, 1, song(67));
		return static_cast<Scumm::ScummEngine_v6 *>(enterBuilt(game, gameid));
	}
	// Runs the script and plays the frame out.
	static void play(Scumm::ScummEngine *e, int script) {
		e->runScript(script, false, false, nullptr);
		e->scummLoop(1);
		e->scummLoop(1);
	}
};

TEST_F(SaveSoundSwitch, ATemporaryStateCarriesTheMusicOnlyWhenTheScriptsSwitchIsOn) {
	struct Case {
		const char *what;
		const char *gameid;
		int kernelSwitch; // -1: no kernel call
		bool restored;    // the saved music plays after the load; else the later music plays on
	};
	const Case cases[] = {
	    {"kernel function 124 on", "samnmax", 1, true},
	    {"kernel function 124 off", "samnmax", 0, false},
	    {"Day of the Tentacle's save request with a slot", "tentacle", -1, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		_game.reset(new TestSupport::TempDir());
		V6Script first, save, change, load;
		if (c.kernelSwitch >= 0)
			first.pushList({124, c.kernelSwitch}).ins("o6_kernelSetFunctions");
		first.push(1).ins("o6_startSound").ins("o6_stopObjectCode");
		save.push(1).push(1).ins("o6_roomOps", 180).ins("o6_stopObjectCode");
		change.push(1).ins("o6_stopSound").push(2).ins("o6_startSound").ins("o6_stopObjectCode");
		load.push(2).push(1).ins("o6_roomOps", 180).ins("o6_stopObjectCode");
		Scumm::ScummEngine_v6 *e =
		    start(c.gameid, {{2, first.code()}, {3, save.code()}, {4, change.code()}, {5, load.code()}});
		ASSERT_NE(e, nullptr);
		ASSERT_NE(e->_imusePlayer, nullptr);
		play(e, 2);
		ASSERT_EQ(e->_imusePlayer->getSoundStatus(1), 1);
		play(e, 3);
		play(e, 4);
		ASSERT_EQ(e->_imusePlayer->getSoundStatus(1), 0);
		ASSERT_EQ(e->_imusePlayer->getSoundStatus(2), 1);
		play(e, 5);
		EXPECT_EQ(e->_imusePlayer->getSoundStatus(1), c.restored ? 1 : 0);
		EXPECT_EQ(e->_imusePlayer->getSoundStatus(2), c.restored ? 0 : 1);
	}
}

} // End of namespace save_sound_test
} // End of namespace ScummTest
