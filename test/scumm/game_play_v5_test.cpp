// The version 5 game played from its start to its end, with each music driver.
#include "game_play.h"

#include "support/scumm/v5_game.h"

namespace ScummTest {
namespace game_play_v5_test {

class GamePlayV5 : public game_play::GamePlay {
protected:
	ScummTestData::Files gameFiles() const override { return ScummTestData::V5Game::files(); }
	const char *target() const override { return ScummTestData::V5Game::kTarget; }
	int version() const override { return 5; }
};

TEST_P(GamePlayV5, FromTheStartToTheEndWithASaveAndALoadInTheMiddle) {
	playFromTheStartToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(MusicDrivers, GamePlayV5, testing::Values("adlib", "seq"));

} // namespace game_play_v5_test
} // End of namespace ScummTest
