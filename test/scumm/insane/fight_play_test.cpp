// The mine fight end to end on the ticking platform: mode 4 from its script call, the enemy
// riding up, the fight, the enemy's defeat video and the pick-up of its weapon.
#include "insane_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace FightPlayTest {

using namespace ScummTestData;
using Scumm::Insane;

class FightPlay : public ScummTest::InsaneFixture {
protected:
	void guard(uint64_t limitMs) {
		_ticking.afterTick = [this, limitMs]() {
			if (_ticking.slept > limitMs)
				_e->_quitRequested = true;
			if (_onTick)
				_onTick();
		};
	}
	std::function<void()> _onTick;
};

TEST_F(FightPlay, MineFightRunsToTheDefeatVideoAndThePickUp) {
	std::vector<std::vector<std::string>> fight(30);
	writeFile("minefite.san", actionVideo(fight));
	writeFile("wr2_rott.san", actionVideo({{}, {}, {}, {}}));
	writeFile("liftmace.san", actionVideo({{}, {}, {}}));
	Insane *ins = startFt(false, true);
	_e->_randomSource.setSeed(3);
	param(0, 4);
	std::vector<int> scenes;
	int enemyFrames = 0;
	_onTick = [&]() {
		if (scenes.empty() || scenes.back() != ins->_currentScene)
			scenes.push_back(ins->_currentScene);
		if (ins->_currentScene == 3) {
			enemyFrames++;
			// Once the enemy has fought a while, the cheat key beats it.
			if (enemyFrames > 10)
				_e->_keyHeldMap[(int)'v'] = true;
		}
	};
	guard(120000);
	ins->setSmushParams(14);
	ins->runScene(233);
	_e->_keyHeldMap[(int)'v'] = false;

	EXPECT_FALSE(_e->_quitRequested) << "the sequence did not end by itself";
	// The approach, the fight, the defeat video, the pick-up of the mace.
	const std::vector<int> expected = {13, 3, 11, 12};
	EXPECT_EQ(scenes, expected);
	EXPECT_TRUE(ins->_cheatUsed);
	EXPECT_EQ(param(52), 1) << "the enemy's mace is the player's now";
	EXPECT_EQ(param(329), 1) << "the first enemy was met once";
}

} // namespace FightPlayTest
