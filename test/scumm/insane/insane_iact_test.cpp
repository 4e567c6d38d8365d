// INSANE's IACT records: the mine road's cues and bike, the fights' palettes, the exits of the
// vista and ranch roads, the goggles road, and damaged records.
#include "insane_fixture.h"

#include <gtest/gtest.h>

namespace ScummTest {
namespace insane_iact_test {

using namespace ScummTestData;
using Scumm::Insane;

class InsaneIactTest : public InsaneFixture {
protected:
	Insane *road(int scene) {
		Insane *ins = startFt();
		attach();
		ins->_currentScene = (uint8)scene;
		ins->_fighters[0].x = 160;
		return ins;
	}
	bool iconAt(int x, int y) const { return _player->_dst[y * 320 + x] != 0; }
	void clearPicture() { std::fill(_player->_dst, _player->_dst + 320 * 200, 0); }
};

TEST_F(InsaneIactTest, MineRoadFlagsFollowTheApproachingEnemy) {
	Insane *ins = road(1);
	// Only the first enemy is left to choose (the boss already met).
	ins->_enemies[Scumm::EN_BOSS].timesMet = 1;
	for (int i = 1; i < Insane::kEnemies; i++)
		ins->_enemies[i].unavailable = 1;
	// Code 2 chooses an enemy and clears its flag when the record's tag is its approach.
	iact({2, 0, 1, 3, 10});
	EXPECT_EQ(ins->_currentEnemy, 0);
	EXPECT_EQ(ins->_approachAnim, 3);
	EXPECT_FALSE(ins->isBitSet(10));
	iact({2, 0, 1, 4, 11});
	EXPECT_TRUE(ins->isBitSet(11));
	iact({2, 0, 2, 4, 12});
	EXPECT_FALSE(ins->isBitSet(12)) << "mode 2 is not the road's";

	// Code 4 does nothing while an enemy approaches, not even the goggles icon.
	param(8, 1);
	clearPicture();
	iact({4, 0, 1, 0, 13});
	EXPECT_FALSE(ins->isBitSet(13));
	EXPECT_FALSE(iconAt(251, 2));
	EXPECT_FALSE(ins->_gogglesCue);

	// Code 3 ends the approach; with no enemy the goggles icon is offered.
	iact({3, 0, 1, 0, 14});
	EXPECT_TRUE(ins->isBitSet(14));
	EXPECT_EQ(ins->_approachAnim, -1);
	EXPECT_TRUE(iconAt(251, 2));
	EXPECT_TRUE(ins->_gogglesCue);
	iact({4, 0, 1, 0, 15});
	EXPECT_TRUE(ins->isBitSet(15));

	// The goggles put on, code 2 sets its flag whatever the enemy.
	ins->_fighters[0].phase = 112;
	ins->_approachAnim = 3;
	iact({2, 0, 1, 3, 16});
	EXPECT_TRUE(ins->isBitSet(16));

	// A flag number out of the table changes nothing.
	ins->_approachAnim = -1;
	iact({3, 0, 1, 0, 500});
	iact({3, 0, 1, 0, -2});
	for (int n = 17; n < 128; n++)
		EXPECT_FALSE(ins->isBitSet(n)) << n;
}

TEST_F(InsaneIactTest, TheRoadsEdgesDamageTheBike) {
	const struct {
		int x, damage;
		bool flipped, skid;
	} cases[] = {{160, 0, false, false}, {110, 1, true, true}, {215, 1, true, true}, {90, 5, true, true},
	             {250, 5, true, true},   {120, 0, false, false}};
	Insane *ins = road(1);
	for (const auto &c : cases) {
		ins->_fighters[0].x = c.x;
		ins->_fighters[0].damage = 0;
		ins->_fighters[0].xOffset = -1;
		ins->_skidding = false;
		// a, b, c, d at words 7, 9, 11, 13: outer edges 100..240, inner 120..200.
		iact({5, 13, 0, 0, 0, 0, 100, 0, 240, 0, 200, 0, 120});
		EXPECT_EQ(ins->_fighters[0].damage, c.damage) << c.x;
		EXPECT_EQ(ins->_fighters[0].xOffset, c.flipped ? 1 : -1) << c.x;
		EXPECT_EQ(ins->_skidding, c.skid) << c.x;
	}
	EXPECT_DEATH(iact({5, 13, 0, 0, 0, 0, 100, 0, 240}), "invalid word read request");
}

TEST_F(InsaneIactTest, MineRoadSteeringAndSounds) {
	const struct {
		int w5, x;
	} pulls[] = {{170, 159}, {150, 161}, {165, 160}, {60, 170}};
	Insane *ins = road(1);
	for (const auto &p : pulls) {
		ins->_fighters[0].x = 160;
		iact({7, 0, 0, 1, p.w5});
		EXPECT_EQ(ins->_fighters[0].x, p.x) << p.w5;
	}
	// Sub 38 offers a turn-off with its icon; sub 25 flips the bike's height.
	clearPicture();
	iact({6, 38, 0, 7});
	EXPECT_TRUE(ins->_branchSeen);
	EXPECT_EQ(ins->_branchOffer, 7);
	EXPECT_TRUE(iconAt(31, 7));
	const int y = ins->_fighters[0].yOffset;
	iact({6, 25, 0, 0});
	EXPECT_TRUE(ins->_mineCue);
	EXPECT_EQ(ins->_fighters[0].yOffset, -y);
}

TEST_F(InsaneIactTest, PaletteRecords) {
	const struct {
		int scene, w5, w6;
		int expected; // seed of the palette that ends up set, 0 none
	} cases[] = {{1, 3, 4, 1}, {1, 3, 5, 3}, {3, 3, 4, 1}, {13, 3, 4, 1}, {3, 3, 5, 0}, {13, 0, 9, 3}};
	Insane *ins = road(1);
	for (const auto &c : cases) {
		ins->_currentScene = (uint8)c.scene;
		std::fill(_player->_pal, _player->_pal + 768, 0xEE);
		iact({6, 9, 0, 0, c.w5, c.w6});
		const std::string want = c.expected ? ripPalette(c.expected) : std::string(768, (char)0xEE);
		EXPECT_EQ(std::string((const char *)_player->_pal, 768), want) << c.scene << " " << c.w5 << " " << c.w6;
	}
}

TEST_F(InsaneIactTest, TheApproachingEnemyQueuesTheFight) {
	Insane *ins = road(1);
	ins->_roadFrame = 100;
	ins->_approachAnim = 0;
	iact({6, 11, 0, 0});
	EXPECT_FALSE(ins->_switchQueued) << "approach 0 is no fight";
	ins->_approachAnim = 3;
	iact({6, 11, 0, 0});
	EXPECT_TRUE(ins->_switchQueued);
	EXPECT_EQ(ins->_nextScene, 13);
	EXPECT_EQ(jumpedTo(), "minefite.san");
	EXPECT_EQ(_player->_jumpFrame, 120);

	// In the fight, sub 25 flips both fighters.
	ins->_currentScene = 13;
	const int y0 = ins->_fighters[0].yOffset, y1 = ins->_fighters[1].yOffset;
	iact({6, 25, 0, 0});
	EXPECT_EQ(ins->_fighters[0].yOffset, -y0);
	EXPECT_EQ(ins->_fighters[1].yOffset, -y1);
}

TEST_F(InsaneIactTest, ExitRoadsSetFlagsByTheParameters) {
	const struct {
		int mode, tag, p5, p6;
		bool set;
	} cases[] = {{1, 1, 0, 1, true}, {1, 1, 0, 0, false}, {1, 2, 0, 1, false}, {1, 2, 0, 0, true},
	             {2, 0, 1, 0, false}, {2, 0, 0, 0, true}};
	Insane *ins = road(4);
	for (int code : {2, 4}) {
		for (const auto &c : cases) {
			ins->clearBit(20);
			if (!c.set)
				ins->setBit(20);
			param(5, c.p5);
			param(6, c.p6);
			iact({code, 0, c.mode, c.tag, 20});
			EXPECT_EQ(ins->isBitSet(20), c.set) << code << " " << c.mode << " " << c.tag;
		}
	}
}

TEST_F(InsaneIactTest, ExitRoadsOfferTheirExits) {
	Insane *ins = road(5);
	param(322, 322);
	param(323, 323);
	param(324, 324);
	ins->readScriptParams();
	clearPicture();
	iact({6, 7, 0, 0});
	EXPECT_TRUE(ins->_exitSeenA);
	EXPECT_TRUE(iconAt(147, 10));
	ins->_exitSeenA = false;
	param(4, 1);
	iact({6, 7, 0, 0});
	EXPECT_FALSE(ins->_exitSeenA);
	iact({6, 11, 0, 16});
	EXPECT_EQ(ins->_branchOffer, 16);
	EXPECT_TRUE(iconAt(31, 7));
	iact({6, 38, 0, 17});
	EXPECT_EQ(ins->_branchOffer, 17);
	EXPECT_TRUE(iconAt(251, 7));
	param(5, 1);
	iact({6, 25, 0, 0});
	EXPECT_TRUE(ins->_exitSeenB);

	// Sub 8 leaves the road with both parameters set; the ranch writes its own code.
	param(6, 1);
	for (int scene : {5, 6}) {
		ins->_currentScene = (uint8)scene;
		_e->_videoSkipRequested = false;
		param(3, 0);
		iact({6, 8, 0, 0});
		EXPECT_TRUE(_e->_videoSkipRequested);
		EXPECT_EQ(param(1), 322);
		EXPECT_EQ(param(3), scene == 6 ? 323 : 324);
	}
	// Only the ranch pulls the bike back with code 7.
	ins->_fighters[0].x = 200;
	iact({7, 0, 0, 3, 150});
	EXPECT_EQ(ins->_fighters[0].x, 150);
	iact({7, 0, 0, 2, 100});
	EXPECT_EQ(ins->_fighters[0].x, 150);
	ins->_currentScene = 4;
	iact({7, 0, 0, 3, 100});
	EXPECT_EQ(ins->_fighters[0].x, 150);
}

TEST_F(InsaneIactTest, TheGogglesRoadShowsObjects) {
	Insane *ins = road(17);
	ins->_frameCounter = 5;
	iact({6, 38, 0, 9});
	EXPECT_TRUE(ins->_branchSeen);
	EXPECT_EQ(ins->_branchOffer, 9);
	EXPECT_TRUE(ins->_objectSeen);
	EXPECT_FALSE(ins->_exitSeenC);
	ins->_branchSeen = false;
	iact({6, 10, 0, 9});
	EXPECT_FALSE(ins->_branchSeen);
	EXPECT_TRUE(ins->_exitSeenC);

	// The text blinks with the frame counter.
	const struct {
		int counter;
		bool text;
	} blinks[] = {{0, true}, {4, true}, {5, false}, {9, false}};
	for (const auto &b : blinks) {
		ins->_frameCounter = b.counter;
		clearPicture();
		iact({6, 10, 0, 0});
		bool drawn = false;
		for (int y = 160; y < 180 && !drawn; y++)
			for (int x = 20; x < 120; x++)
				drawn = drawn || _player->_dst[y * 320 + x] != 0;
		EXPECT_EQ(drawn, b.text) << b.counter;
	}
	iact({3, 0, 1, 0, 30});
	EXPECT_TRUE(ins->isBitSet(30));
	EXPECT_EQ(ins->_approachAnim, -1);
}

TEST_F(InsaneIactTest, RecordsAreIgnoredWhileTheSceneIsPaused) {
	Insane *ins = road(1);
	ins->_scenePaused = 1;
	std::string bad = smushChunk("IACT", "xy");
	Scumm::MemoryChunk chunk((byte *)&bad[0]);
	ins->dispatchIACT(_player->_dst, 0, 0, 0, chunk, 0, 0);
	iact({3, 0, 1, 0, 5});
	EXPECT_FALSE(ins->isBitSet(5));

	ins->_scenePaused = 0;
	EXPECT_DEATH(ins->dispatchIACT(_player->_dst, 0, 0, 0, chunk, 0, 0),
	             "Chunk size is inferior than minimum required size : 2 < 8");
	std::string other = smushChunk("SKIP", std::string(8, '\0'));
	Scumm::MemoryChunk wrong((byte *)&other[0]);
	EXPECT_DEATH(ins->dispatchIACT(_player->_dst, 0, 0, 0, wrong, 0, 0), "Chunk type is different from expected");
	// Scenes without records ignore even damaged ones.
	for (int scene : {2, 21, 25}) {
		ins->_currentScene = (uint8)scene;
		ins->dispatchIACT(_player->_dst, 0, 0, 0, chunk, 0, 0);
	}
}

} // namespace insane_iact_test
} // End of namespace ScummTest
