// The version 7 game played from its start to its end: its songs and sounds are digital.
#include "game_play.h"

#include "scumm/gfx.h"
#include "scumm/imuse_digi/dimuse.h"
#include "support/scumm/v7_game.h"

namespace ScummTest {
namespace game_play_v7_test {

class GamePlayV7 : public game_play::GamePlay {
protected:
	ScummTestData::Files gameFiles() const override { return ScummTestData::V7Game::files(); }
	const char *target() const override { return ScummTestData::V7Game::kTarget; }
	int version() const override { return 7; }
	// The timer that mixes the digital tracks, for a frame's time (four jiffies).
	void musicFrame() override {
		for (int ms = 0; ms < 4 * 1000 / 60; ms += std::max(1, _system->timerInterval))
			_system->fireTimer();
	}
	// The camera scrolls by pixels.
	int left() const override { return _e->_virtScreens[Scumm::kMainVirtScreen].scrollX; }
	// A song is heard once its track has buffered a few ticks; a music state's change is
	// taken at the end of the frame, after the room's first picture.
	void songPlays(game_play::Director &d, const std::string &what, int) override {
		d.then(what, [this]() { return listen() > 500u; }, nullptr);
	}
	bool songsChangeAtOnce() const override { return false; }
	int musicStatus(int sound) const override {
		return _e->_imuseDigitalPlayer ? _e->_imuseDigitalPlayer->getSoundStatus(sound) : -1;
	}
	bool soundPlays(int sound) const override {
		return _e->_imuseDigitalPlayer && _e->_imuseDigitalPlayer->getSoundStatus(sound) != 0;
	}
};

TEST_P(GamePlayV7, FromTheStartToTheEndWithASaveAndALoadInTheMiddle) {
	playFromTheStartToTheEnd();
}

// iMUSE Digital plays whatever music driver is set.
INSTANTIATE_TEST_SUITE_P(DigitalMusic, GamePlayV7, testing::Values("adlib"));

} // namespace game_play_v7_test
} // End of namespace ScummTest
