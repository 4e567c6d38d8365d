// The version 6 game played from its start to its end, with each music driver.
#include "game_play.h"

#include "support/scumm/v6_game.h"

namespace ScummTest {
namespace game_play_v6_test {

class GamePlayV6 : public game_play::GamePlay {
protected:
	ScummTestData::Files gameFiles() const override { return ScummTestData::V6Game::files(); }
	const char *target() const override { return ScummTestData::V6Game::kTarget; }
	int version() const override { return 6; }
};

TEST_P(GamePlayV6, FromTheStartToTheEndWithASaveAndALoadInTheMiddle) {
	playFromTheStartToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(MusicDrivers, GamePlayV6, testing::Values("adlib", "seq"));

} // namespace game_play_v6_test
} // End of namespace ScummTest
