// INSANE end to end on the ticking platform: the mine road played from its script call, the
// pointer steering, a turn-off taken with a click, and the escape key during the ride.
#include "insane_fixture.h"

#include "common/system.h"
#include "scumm/vars.h"

#include <gtest/gtest.h>

namespace ScummTest {
namespace insane_play_test {

using namespace ScummTestData;
using Scumm::Insane;

class InsanePlayTest : public InsaneFixture {
protected:
	// The mine road: every frame but the first two offers turn-off 3.
	void writeRoad(int frames) {
		std::vector<std::vector<std::string>> road;
		for (int i = 0; i < frames; i++) {
			if (i < 2)
				road.push_back({});
			else
				road.push_back({insaneIact({6, 38, 0, 3}), insaneSkip(1, 0)});
		}
		writeFile("minedriv.san", actionVideo(road));
		for (const char *name : {"mineexit.san", "tovista1.san", "hitdust3.san", "tovista2.san"})
			writeFile(name, actionVideo({{}, {}, {}}));
	}
	// Ends a run that would not end by itself.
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

TEST_F(InsanePlayTest, TheMineRoadLeadsThroughATurnOffToItsBranch) {
	writeRoad(60);
	Insane *ins = startFt(false, true);
	_e->_randomSource.setSeed(1);
	param(0, 1);
	param(323, 77);
	std::vector<int> scenes;
	int steeredTo = 0;
	bool pointed = false, clicked = false, active = true;
	_onTick = [&]() {
		active = active && _e->_insaneActive;
		if (scenes.empty() || scenes.back() != ins->_currentScene)
			scenes.push_back(ins->_currentScene);
		if (ins->_currentScene == 1) {
			steeredTo = std::max(steeredTo, (int)ins->_fighters[0].x);
			if (!pointed && ins->_roadFrame >= 3) {
				_ticking.pushMouse(OSystem::kEventMouseMove, 300, 100);
				pointed = true;
			}
			if (!clicked && ins->_fighters[0].x >= 200) {
				_ticking.pushMouse(OSystem::kEventLButtonDown, 300, 100);
				clicked = true;
			}
		} else if (clicked && ins->_currentScene == 2) {
			_ticking.pushMouse(OSystem::kEventLButtonUp, 300, 100);
		}
	};
	guard(60000);
	ins->setSmushParams(14);
	ins->runScene(233);

	EXPECT_FALSE(_e->_quitRequested) << "the sequence did not end by itself";
	EXPECT_TRUE(active) << "iMUSE Digital is told that an action sequence runs";
	EXPECT_FALSE(_e->_insaneActive);
	EXPECT_GE(steeredTo, 200) << "the pointer steers the bike";
	EXPECT_TRUE(clicked);
	EXPECT_EQ(ins->_branch, 3);
	// Road, turn-off, the branch's vista road (row 17), its dust crash, the second vista road.
	const std::vector<int> expected = {1, 2, 4, 14, 5};
	EXPECT_EQ(scenes, expected);
	EXPECT_EQ(param(1), 77) << "the second vista road ends with its code";
	EXPECT_FALSE(ins->_running);
	EXPECT_EQ(ins->_smushPlayer, nullptr);
}

TEST_F(InsanePlayTest, TheEscapeKeyOnTheRoadRestartsItsRide) {
	writeRoad(400);
	Insane *ins = startFt(false, true);
	_e->_randomSource.setSeed(1);
	Scumm::ScummEngine *e = _e;
	*e->varAddress(e->VAR_CUTSCENEEXIT_KEY, "VAR_CUTSCENEEXIT_KEY", __FILE__, __LINE__) = 27;
	param(0, 1);
	param(9, 5);
	bool pressed = false;
	int jumps = 0;
	_onTick = [&]() {
		if (!pressed && ins->_roadFrame >= 40) {
			_ticking.pushKey(27, 27);
			pressed = true;
		}
		if (pressed && ins->_switchQueued)
			jumps++;
		if (pressed && !ins->_switchQueued && jumps && ins->_roadFrame >= 60)
			e->_videoSkipRequested = true;
	};
	guard(120000);
	ins->runScene(233);
	EXPECT_TRUE(pressed);
	EXPECT_GT(jumps, 0) << "the escape key queued the road";
	EXPECT_EQ(param(9), 0);
	EXPECT_EQ(ins->_currentScene, 1);
}

} // namespace insane_play_test
} // End of namespace ScummTest
