// The weapon arms: whether a blow lands, is parried or misses, the strike machines with their
// hit and parry sounds, knocked-away weapons, the defeats and the videos they queue.
#include "fight_fixture.h"

namespace WeaponsTest {

using ScummTest::FightFixture;
using Insane = Scumm::Insane;

class Weapons : public FightFixture {
protected:
	// Frames of one machine, with the frame counts advancing as the frame hook does.
	void runPlayer(int frames = 1) {
		for (int i = 0; i < frames; i++) {
			_in->playerWeaponAction(0);
			for (auto &a : ben().act)
				a.frame++;
		}
	}
	void runEnemy(int frames = 1) {
		for (int i = 0; i < frames; i++) {
			_in->enemyWeaponAction(0);
			for (auto &a : foe().act)
				a.frame++;
		}
	}
};

TEST_F(Weapons, BlowLandsOnlyWithinTheWeaponsReach) {
	const struct {
		int weapon, distance, apply, allowParry;
		bool blocking;
		int result, damage;
	} cases[] = {
	    {6, 39, 1, 1, false, 0, 0},    // nearer than the fist's 40
	    {6, 40, 1, 1, false, 1, 10},
	    {6, 104, 1, 1, false, 1, 10},
	    {6, 105, 1, 1, false, 0, 0},   // beyond its 104
	    {6, 105, 1, 1, true, 0, 0},    // out of reach misses even a parry
	    {6, 80, 1, 1, true, 1000, 0},  // parried
	    {6, 80, 1, 0, true, 1, 10},    // no parry allowed: hit as if open
	    {6, 80, 0, 0, false, 1, 0},    // only a test: no damage
	    {1, 125, 1, 1, false, 1, 300}, // the weapon's own damage
	    {0, 79, 1, 1, false, 0, 0},
	    {-1, 104, 1, 1, false, 1, 10}, // bare hands
	};
	fight(Scumm::EN_ROTT1);
	for (const auto &c : cases) {
		ben().weapon = c.weapon;
		apart(c.distance);
		foe().blocking = c.blocking;
		foe().damage = 0;
		foe().act[3].state = 1;
		EXPECT_EQ(_in->playerBlow(c.apply, c.allowParry), c.result) << c.weapon << " at " << c.distance;
		EXPECT_EQ(foe().damage, c.damage) << c.weapon << " at " << c.distance;
		EXPECT_EQ(foe().act[3].state, c.damage ? 52 : 1) << "pain shows only with damage";
	}
}

TEST_F(Weapons, EnemyBlowHurtsThePlayerWithItsVoice) {
	fight(Scumm::EN_ROTT1);
	mapSounds({315, 316, 317, 98});
	foe().weapon = 3;
	apart(100);
	ben().blocking = false;
	ben().damage = 0;
	EXPECT_EQ(_in->enemyBlow(1, 1), 1);
	EXPECT_EQ(ben().damage, 40);
	EXPECT_EQ(ben().act[3].state, 52);
	EXPECT_TRUE(playing(315) || playing(316) || playing(317) || playing(98));
	ben().blocking = true;
	EXPECT_EQ(_in->enemyBlow(1, 1), 1000);
	EXPECT_EQ(ben().damage, 40);
}

TEST_F(Weapons, ThreatsNeedReachAndASwing) {
	fight(Scumm::EN_ROTT1);
	ben().weapon = 6;
	foe().weapon = 6;
	apart(80);
	foe().swinging = true;
	EXPECT_TRUE(_in->enemyThreatens());
	foe().swinging = false;
	EXPECT_FALSE(_in->enemyThreatens());
	ben().swinging = true;
	EXPECT_TRUE(_in->playerThreatens());
	apart(200);
	EXPECT_FALSE(_in->playerThreatens());
}

// Each weapon's blow frame: the hit sound on a hit, the parry sound on a parry.
TEST_F(Weapons, StrikesSoundTheirHitsAndParries) {
	const struct {
		int weapon, enemyWeapon, state, frame, hit, parried; // parried 0: the blow ignores a parry
		int next;
	} cases[] = {
	    {6, 2, 3, 2, 60, 62, 3},   // fist, at its third frame
	    {0, 2, 12, 1, 73, 74, 13}, // chain
	    {1, 0, 16, 1, 76, 77, 17}, // saw against a chain
	    {2, 3, 20, 1, 67, 68, 21}, // mace against a board
	    {3, 6, 24, 1, 79, 0, 25},  // board against a fist
	    {3, 2, 24, 1, 79, 80, 25},
	    {4, 1, 28, 3, 70, 71, 29}, // the fourth weapon against a saw
	};
	for (const auto &c : cases) {
		for (bool parry : {false, true}) {
			fight(Scumm::EN_ROTT1, c.weapon);
			mapSounds({c.hit, c.parried ? c.parried : 300});
			foe().weapon = c.enemyWeapon;
			foe().blocking = parry;
			foe().damage = 0;
			apart(100);
			ben().act[2].state = (uint8)c.state;
			ben().act[2].frame = c.frame;
			runPlayer();
			const bool parried = parry && c.parried != 0;
			EXPECT_EQ(playing(c.hit), !parried) << c.weapon << " parry " << parry;
			if (c.parried) {
				EXPECT_EQ(playing(c.parried), parried) << c.weapon << " parry " << parry;
			}
			EXPECT_EQ(foe().damage > 0, !parried) << c.weapon << " parry " << parry;
			EXPECT_EQ(ben().act[2].state, c.next) << c.weapon;
			stopAll();
		}
	}
}

TEST_F(Weapons, BootSetsTheDamageAndThrowsTheEnemyRight) {
	fight(Scumm::EN_ROTT1, 5);
	mapSounds({64});
	apart(90);
	foe().damage = 55;
	ben().act[2].state = 8;
	ben().act[2].frame = 3;
	runPlayer();
	EXPECT_EQ(foe().damage, 10);
	EXPECT_EQ(foe().steer, 320);
	EXPECT_TRUE(playing(64));
	EXPECT_EQ(ben().facingWanted, 1);
}

TEST_F(Weapons, FistStrikeRunsBackToTheReadyStance) {
	fight(Scumm::EN_ROTT1, 6);
	apart(300);
	ben().act[2].state = 2;
	ben().swinging = true;
	std::vector<int> states;
	for (int i = 0; i < 12; i++) {
		states.push_back(ben().act[2].state);
		runPlayer();
	}
	// 2 starts, 3 waits past frame 3, 4 past frame 1, then ready (1).
	const std::vector<int> expected = {2, 3, 3, 3, 3, 4, 4, 1, 1, 1, 1, 1};
	EXPECT_EQ(states, expected);
	EXPECT_FALSE(ben().swinging);
	EXPECT_EQ(ben().weaponKind, 2);
}

TEST_F(Weapons, ParryHoldsWhileTheStrikeButtonIsHeld) {
	fight(Scumm::EN_ROTT1, 0);
	ben().act[2].state = 73;
	ben().act[2].frame = 5;
	_in->_playerAttackLatched = true;
	runPlayer();
	EXPECT_EQ(ben().act[2].state, 73);
	EXPECT_TRUE(ben().blocking);
	_in->_playerAttackLatched = false;
	runPlayer();
	EXPECT_EQ(ben().act[2].state, 74);
	runPlayer();
	EXPECT_FALSE(ben().blocking);
}

TEST_F(Weapons, MaceAgainstASwingingChainTakesTheChain) {
	fight(Scumm::EN_VULTM1, 2); // carries the chain (0)
	ben().inventory[0] = false;
	foe().weapon = 0;
	foe().swinging = true;
	ben().act[2].state = 19;
	ben().act[2].frame = 1;
	runPlayer();
	EXPECT_EQ(foe().act[2].state, 108);
	EXPECT_EQ(ben().act[2].state, 110);
	runPlayer(9);
	EXPECT_EQ(ben().act[2].state, 65);
	EXPECT_TRUE(ben().inventory[0]);

	// The enemy whose chain went loses the fight.
	foe().act[2].state = 108;
	runEnemy(8);
	EXPECT_EQ(foe().act[2].state, 109);
	EXPECT_GT(foe().damage, foe().maxDamage);
}

TEST_F(Weapons, EnemyMaceTakesTheSwingingChain) {
	fight(Scumm::EN_ROTT1, 0); // the enemy carries the mace (2)
	mapSounds({318});
	foe().weapon = 2;
	ben().swinging = true;
	foe().act[2].state = 19;
	foe().act[2].frame = 3;
	runEnemy();
	EXPECT_EQ(ben().act[2].state, 108);
	EXPECT_EQ(foe().act[2].state, 110);
	runPlayer(7);
	EXPECT_FALSE(ben().inventory[0]);
	EXPECT_TRUE(playing(318));
	EXPECT_NE(ben().weapon, 0);
	runEnemy(9);
	EXPECT_EQ(foe().act[2].state, 65);
	EXPECT_FALSE(foe().inventory[0]) << "the enemy wins no weapon";
}

TEST_F(Weapons, CaveEnemyIsTalkedToNotHurt) {
	fight(Scumm::EN_CAVE, 0);
	foe().weapon = 7;
	apart(100);
	foe().damage = 0;
	ben().inPropScene = 0;
	ben().act[2].state = 12;
	ben().act[2].frame = 1;
	runPlayer();
	EXPECT_EQ(foe().damage, 0);
	EXPECT_EQ(_in->_propScene, 12) << "the cave line (prop 1) started";
}

TEST_F(Weapons, BoardThrowsTheCaveEnemy) {
	fight(Scumm::EN_CAVE, 3);
	mapSounds({79});
	foe().weapon = 7;
	apart(100);
	ben().act[2].state = 24;
	ben().act[2].frame = 1;
	runPlayer();
	EXPECT_TRUE(foe().lost);
	EXPECT_EQ(foe().act[2].state, 102);
	runEnemy(20);
	EXPECT_EQ(switchedTo(), "wr2_cvko.san");
	EXPECT_EQ(_in->_nextScene, 20);
	EXPECT_EQ(_in->_enemies[Scumm::EN_CAVE].unavailable, 1);
}

TEST_F(Weapons, EnemyChainStrikeCostsNinetyPerFrameForEightFrames) {
	fight(Scumm::EN_CAVE);
	foe().weapon = 7;
	apart(100);
	ben().damage = 0;
	foe().act[2].state = 89;
	runEnemy(30);
	EXPECT_EQ(ben().damage, 8 * 90);
	EXPECT_NE(foe().act[2].state, 90);
}

TEST_F(Weapons, PlayersCrashLeavesEarlyAtTheEdges) {
	const struct {
		int x;
		int framesToSwitch;
	} cases[] = {{40, 10}, {271, 10}, {160, 18}};
	for (const auto &c : cases) {
		fight(Scumm::EN_ROTT1);
		_in->_switchQueued = false;
		ben().x = c.x;
		ben().act[2].state = 37;
		ben().act[2].frame = 0;
		int frames = 0;
		while (ben().act[2].state == 37 && frames < 40) {
			runPlayer();
			frames++;
		}
		EXPECT_EQ(frames, c.framesToSwitch + 1) << c.x;
		EXPECT_EQ(switchedTo(), "wr2_benr.san");
		EXPECT_EQ(_in->_nextScene, 9);
	}
}

TEST_F(Weapons, DefeatedEnemyQueuesItsVideo) {
	const struct {
		int enemy, scene;
		const char *video;
		int nextScene;
	} cases[] = {{Scumm::EN_ROTT1, 3, "wr2_rott.san", 11},
	             {Scumm::EN_VULTM1, 3, "wr2_vltc.san", 11},
	             {Scumm::EN_ROTT3, 21, "rottflip.san", 22}};
	for (const auto &c : cases) {
		fight(c.enemy);
		_in->_switchQueued = false;
		_in->_currentScene = (uint8)c.scene;
		foe().x = 200;
		foe().act[2].state = 36;
		runEnemy(30);
		EXPECT_TRUE(foe().lost);
		EXPECT_EQ(switchedTo(), c.video);
		EXPECT_EQ(_in->_nextScene, c.nextScene);
		EXPECT_EQ(foe().act[2].state, 38);
	}
}

TEST_F(Weapons, ChainGrabsTheStandOffEnemy) {
	fight(Scumm::EN_VULTM2, 0);
	mapSounds({101});
	foe().weapon = 5;
	apart(100);
	ben().act[2].state = 11;
	ben().act[2].frame = 2;
	runPlayer();
	EXPECT_EQ(ben().act[2].state, 97);
	EXPECT_EQ(foe().act[2].state, 97);
	EXPECT_TRUE(foe().lost);
	EXPECT_TRUE(playing(101));
	EXPECT_EQ(ben().act[0].room, 0);

	// The enemy falls and the scripts are told; the nitro pick-up follows.
	runEnemy(19);
	EXPECT_EQ(param(7), 1);
	EXPECT_EQ(_in->_enemies[Scumm::EN_VULTM2].unavailable, 1);
	EXPECT_EQ(switchedTo(), "getnitro.san");
	EXPECT_EQ(_in->_nextScene, 12);
}

TEST_F(Weapons, EveryStateCanBeHit) {
	// The game's own table answers true for every state; kept as the game plays.
	for (int state : {0, 1, 34, 36, 73, 89, 117, 200})
		EXPECT_TRUE(_in->hittableState(state)) << state;
}

} // namespace WeaponsTest
