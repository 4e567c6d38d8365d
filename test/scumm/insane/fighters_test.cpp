// The fighters frame by frame: steering, leaning, movement and its damage, strikes and weapon
// changes from the buttons, the heads' pain and lines, and the road controls.
#include "fight_fixture.h"

namespace FightersTest {

using ScummTest::FightFixture;
using Insane = Scumm::Insane;

// The tests call the fighter methods directly, with no game loop. What drawing would change
// between frames, such as an act's frame or an actor's redraw flag, is therefore set by hand, and
// stopAll runs the sound mixing.
class Fighters : public FightFixture {};

// The steering is the pointer's distance from x 160, held to -160..160: 100 gives -60, while 400
// would give 240 and ends at 160.
TEST_F(Fighters, PointerSteersThePlayerWithinHalfTheScreen) {
	const struct {
		int pointerX, steer;
	} cases[] = {{0, -160}, {100, -60}, {160, 0}, {250, 90}, {400, 160}};
	for (const auto &c : cases) {
		_e->_mousePos.x = (int16)c.pointerX;
		_e->_mousePos.y = 100;
		_in->playerHandler(0, 1, 5);
		EXPECT_EQ(ben().steer, c.steer) << "pointer at " << c.pointerX;
	}
}

// The result is a bit mask that playerButtons takes: 1 strikes, 2 changes the weapon, 3 is both.
// Key 13 counts as the left button and key 9 as the right.
TEST_F(Fighters, PointerButtonsAndKeysGiveStrikeAndChange) {
	const struct {
		int left, right;
		int key;
		int buttons;
	} cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}, {1, 1, 0, 3}, {0, 0, 13, 1}, {0, 0, 9, 2}};
	for (const auto &c : cases) {
		var(_e, _e->VAR_LEFTBTN_HOLD) = c.left;
		var(_e, _e->VAR_RIGHTBTN_HOLD) = c.right;
		if (c.key)
			holdKey(c.key, true);
		EXPECT_EQ(_in->playerHandler(0, 1, 5), c.buttons) << c.left << c.right << " key " << c.key;
		// The key map outlives the row, so a key left down would add its bit to the next one.
		if (c.key)
			holdKey(c.key, false);
	}
}

// One lean step of the player's bike from a lean and phase under a steering value.
TEST_F(Fighters, LeanFollowsTheSteeringPastAHundred) {
	const struct {
		int lean, phase, steer;
		int leanAfter, phaseAfter, act1State;
	} cases[] = {
	    {0, 1, 100, 0, 1, 1},       // exactly 100 keeps the bike upright
	    {0, 1, 101, 1, 49, 55},     // 101 starts leaning right
	    {0, 1, -101, -1, 46, 39},   // and -101 left
	    {1, 49, 160, 2, 49, 55},    // leaning on goes through 2 to 3
	    {2, 49, 160, 3, 49, 56},
	    {3, 49, 160, 3, 49, 57},    // fully leaned stays while steered
	    {3, 49, 100, 2, 51, 56},    // let go: back one step, phase 51
	    {2, 51, 0, 1, 51, 56},
	    {1, 51, 0, 0, 51, 55},
	    {-3, 46, -100, -2, 48, 40}, // -100 is not a lean any more
	    {-2, 46, -160, -3, 46, 40},
	    {-1, 48, 0, 0, 48, 39},
	};
	fight(Scumm::EN_ROTT1);
	for (const auto &c : cases) {
		ben().lean = c.lean;
		ben().phase = c.phase;
		ben().steer = c.steer;
		// Cleared so that the state checked below must come from this call and not from the row
		// before.
		ben().act[1].state = 0;
		_in->playerLean(0);
		EXPECT_EQ(ben().lean, c.leanAfter) << "lean " << c.lean << " steer " << c.steer;
		EXPECT_EQ(ben().phase, c.phaseAfter) << "lean " << c.lean << " steer " << c.steer;
		EXPECT_EQ(ben().act[1].state, c.act1State) << "lean " << c.lean << " steer " << c.steer;
	}
}

TEST_F(Fighters, EnemyLeanMovesItsBikeButThePlayersDoesNot) {
	fight(Scumm::EN_ROTT1);
	ben().lean = 2;
	ben().phase = 49;
	ben().steer = 160;
	int x = ben().x;
	_in->playerLean(0);
	EXPECT_EQ(ben().x, x);

	// The enemy gets the opposite steering, just past the threshold of 100, so the shift in x has
	// a known sign and size.
	foe().lean = 2;
	foe().phase = 49;
	foe().steer = -101;
	x = foe().x;
	_in->enemyLean(0);
	EXPECT_EQ(foe().x, x - 3); // -101 / 32 truncates toward zero
}

TEST_F(Fighters, LeftEdgeCostsTheEdgeAndTheSkid) {
	fight(Scumm::EN_ROTT1);
	ben().handler = Scumm::EN_BOSS; // rides straight, no buttons
	// One step at speed -8 would take the bike from 5 to -3, so x is held at 0. The offset starts
	// at -1 and the skid flag at false to make the flip and the skid visible.
	ben().x = 5;
	ben().lean = 0;
	ben().speed = -9;
	ben().damage = 0;
	ben().xOffset = -1;
	_in->_skidding = false;
	_in->playerMove();
	EXPECT_EQ(ben().speed, -8);
	EXPECT_EQ(ben().x, 0);
	EXPECT_EQ(ben().damage, 2);
	EXPECT_EQ(ben().xOffset, 1);
	EXPECT_TRUE(_in->_skidding);
}

// An upright bike loses one unit of speed a frame, but 0 becomes -1, so it does not stay at rest.
// Leaning builds speed towards the lean's side, up to 8 either way.
TEST_F(Fighters, SpeedCoastsTowardsRestAndIsCapped) {
	const struct {
		int speed, lean, steer, after;
	} cases[] = {{3, 0, 0, 2}, {-3, 0, 0, -2}, {0, 0, 0, -1}, {7, 1, 160, 8}, {-7, -1, -160, -8}, {0, 1, 79, 1}};
	fight(Scumm::EN_ROTT1);
	ben().handler = 9;
	for (const auto &c : cases) {
		// Put back for each row, or the movement of earlier rows would add up and carry the bike
		// towards an edge.
		ben().x = 100;
		ben().speed = c.speed;
		ben().lean = c.lean;
		// The steering goes in through the pointer, because this handler reads it from there: a
		// steer of 79 is pointer x 239.
		_e->_mousePos.x = (int16)(160 + c.steer);
		_in->playerMove();
		EXPECT_EQ(ben().speed, c.after) << c.speed << " lean " << c.lean;
	}
}

TEST_F(Fighters, TouchingBikesPushAndBump) {
	fight(Scumm::EN_ROTT1);
	mapSounds({95});
	ben().handler = Scumm::EN_BOSS;
	// The bikes are 80 apart, and the player is put back to 90 from the enemy: 240 - 90 = 150. Its
	// speed coasts from 3 to 2 and the two speeds are then exchanged, giving -2 and 2.
	ben().x = 160;
	ben().speed = 3;
	foe().x = 240;
	foe().speed = -2;
	_in->_pushCount = 0;
	_in->playerMove();
	EXPECT_EQ(ben().x, 150);
	EXPECT_EQ(ben().speed, -2);
	EXPECT_EQ(foe().speed, 2);
	EXPECT_EQ(_in->_pushCount, 1);
	EXPECT_TRUE(playing(95));

	// A shove of more than fifty frames throws the player off to the left.
	_in->_pushCount = 50;
	// The first push left the bike at 150, so it is moved back into contact. The count then goes
	// from 50 to 51, which passes the limit, and starts again at 0. The steer of -320 is twice
	// what the pointer can give.
	ben().x = 160;
	_in->playerMove();
	EXPECT_EQ(ben().steer, -320);
	EXPECT_EQ(_in->_pushCount, 0);

	// At 150 apart the bikes no longer touch, which ends both the sound and the count. A count of
	// 7 is dropped at once, so only an unbroken shove can reach the limit.
	ben().x = 100;
	foe().x = 250;
	_in->_pushCount = 7;
	_in->playerMove();
	EXPECT_FALSE(playing(95));
	EXPECT_EQ(_in->_pushCount, 0);
}

TEST_F(Fighters, EnemyRidesWithThePlayerAndKeepsItsDistance) {
	fight(Scumm::EN_ROTT1);
	foe().handler = Scumm::EN_BOSS;
	// Traced: 240 + 5 + 1 = 246 in the first row and 200 + 90 = 290 in the second. In the third,
	// 319 + 8 is past 320 even after the step back, and in the fourth 312 - 1 = 311.
	const struct {
		int playerX, playerSpeed, enemyX, enemyXAfter, damage;
	} cases[] = {
	    {100, 5, 240, 246, 0},  // moved by the player's speed, one step towards 250
	    {200, 0, 230, 290, 0},  // never nearer than 90 to the right of the player
	    {100, 8, 319, 320, 2},  // beyond the right edge: held there, two damage
	    {100, 0, 312, 311, 1},  // past 310 costs one
	};
	for (const auto &c : cases) {
		ben().x = c.playerX;
		ben().speed = c.playerSpeed;
		foe().x = c.enemyX;
		foe().damage = 0;
		_in->enemyMove();
		EXPECT_EQ(foe().x, c.enemyXAfter) << c.enemyX;
		EXPECT_EQ(foe().damage, c.damage) << c.enemyX;
	}
}

TEST_F(Fighters, StrikeButtonStartsTheWeaponsStrikeOncePerPress) {
	// The tables are indexed by weapon number. The strikes of player and enemy start in the same
	// state except for weapon 5 (6 against 93) and weapon 7 (30 against 89).
	const int playerStarts[8] = {10, 14, 18, 22, 26, 6, 2, 30};
	const int enemyStarts[8] = {10, 14, 18, 22, 26, 93, 2, 89};
	const int readyStates[8] = {63, 64, 65, 66, 62, 1, 1, 1}; // each weapon's rest pose
	fight(Scumm::EN_ROTT1);
	for (int w = 0; w < 8; w++) {
		ben().weapon = w;
		ben().act[2].state = (uint8)readyStates[w];
		// The latch stays set after a press until a frame without the button. Without this reset
		// the strike of the previous weapon would block this one.
		_in->_playerAttackLatched = false;
		_in->playerButtons(1);
		EXPECT_EQ(ben().act[2].state, playerStarts[w]) << "player weapon " << w;

		foe().weapon = w;
		foe().act[2].state = (uint8)readyStates[w];
		_in->_enemyAttackLatched = false;
		_in->enemyButtons(1);
		EXPECT_EQ(foe().act[2].state, enemyStarts[w]) << "enemy weapon " << w;
	}

	// Held, the button strikes once; one frame released allows the next strike.
	ben().weapon = 6;
	ben().act[2].state = 1;
	_in->_playerAttackLatched = false;
	_in->playerButtons(1);
	EXPECT_EQ(ben().act[2].state, 2);
	EXPECT_TRUE(ben().swinging);
	// The arm is put back to rest by hand, as if the swing were over, so that the latch alone can
	// stop the second strike.
	ben().act[2].state = 1;
	_in->playerButtons(1);
	EXPECT_EQ(ben().act[2].state, 1);
	_in->playerButtons(0);
	_in->playerButtons(1);
	EXPECT_EQ(ben().act[2].state, 2);
}

TEST_F(Fighters, NoStrikeOrChangeAgainstTheBossOrMidStrike) {
	fight(Scumm::EN_BOSS);
	ben().act[2].state = 1;
	// Both bits are given at once. Against the boss neither has an effect, and the press is not
	// latched either.
	_in->playerButtons(3);
	EXPECT_EQ(ben().act[2].state, 1);
	EXPECT_FALSE(_in->_playerAttackLatched);

	fight(Scumm::EN_ROTT1);
	// The latch was found clear above, so it is the state that refuses the strike: a new one needs
	// the weapon's rest pose.
	ben().act[2].state = 3; // a strike under way
	_in->playerButtons(1);
	EXPECT_EQ(ben().act[2].state, 3);
}

TEST_F(Fighters, WeaponChangeGoesToTheNextHeldWeapon) {
	fight(Scumm::EN_ROTT1);
	// Fist (6) → the next held is 4: drawn (state 34) then posed (62).
	for (int i = 0; i < 8; i++)
		ben().inventory[i] = i == 4 || i == 5 || i == 6;
	ben().weapon = 6;
	ben().act[2].state = 1;
	_in->playerButtons(2);
	EXPECT_EQ(ben().weapon, 4);
	EXPECT_EQ(ben().act[2].state, 34);
	EXPECT_EQ(ben().weaponKind, 1);
	EXPECT_TRUE(_in->_playerWeaponSwitchLatched);
	// No frame is drawn here, so the redraw flag is cleared by hand to let the weapon action move
	// on from drawing to the pose.
	_e->derefActor(ben().act[2].actor, "test")->_needRedraw = false;
	_in->playerWeaponAction(0);
	EXPECT_EQ(ben().act[2].state, 62);

	// Weapon 4 is put away first (state 35), then the next (5) is taken.
	_in->playerButtons(0);
	// The call with 0 released the change latch set by the first press, so this one counts as new.
	_in->playerButtons(2);
	EXPECT_EQ(ben().act[2].state, 35);
	_e->derefActor(ben().act[2].actor, "test")->_needRedraw = false;
	_in->playerWeaponAction(0);
	// Weapon 5 is of kind 2 and is ready in state 1 at once, while weapon 4, of kind 1, had to
	// pass through 34 to 62.
	EXPECT_EQ(ben().weapon, 5);
	EXPECT_EQ(ben().weaponKind, 2);
	EXPECT_EQ(ben().act[2].state, 1);

	// Wrapping from 7 to 0.
	for (int i = 0; i < 8; i++)
		ben().inventory[i] = i == 0 || i == 7;
	ben().weapon = 7;
	_in->switchPlayerWeapon();
	EXPECT_EQ(ben().weapon, 0);
	EXPECT_EQ(ben().act[2].state, 34);
}

// The search goes round the inventory, so it must stop by itself when no slot is held. The weapon
// number then stays as it was, even when it is -1 for none.
TEST_F(Fighters, WeaponChangeWithNoWeaponHeldEnds) {
	fight(Scumm::EN_ROTT1);
	for (bool &held : ben().inventory)
		held = false;
	ben().weapon = 2;
	ben().act[2].state = 35;
	_in->switchPlayerWeapon(); // returns: nothing to change to
	EXPECT_EQ(ben().weapon, 2);
	for (bool &held : foe().inventory)
		held = false;
	foe().weapon = -1;
	_in->switchEnemyWeapon();
	EXPECT_EQ(foe().weapon, -1);
}

TEST_F(Fighters, EnemyWithoutWeaponPicksUpItsOwn) {
	fight(Scumm::EN_VULTF1); // carries weapon 6, starts with none
	ASSERT_EQ(foe().weapon, -1);
	foe().act[2].state = 1;
	_in->enemyButtons(2);
	EXPECT_EQ(foe().weapon, 6);
	EXPECT_EQ(foe().act[2].state, 1);
	EXPECT_EQ(foe().weaponKind, 2);
}

TEST_F(Fighters, FightScenesDropTheStrikeWhileTheEnemyApproaches) {
	fight(Scumm::EN_ROTT1);
	ben().handler = 9;
	var(_e, _e->VAR_LEFTBTN_HOLD) = 1;
	// Both buttons are down, which is mask 3. In scene 13 the strike bit is dropped and the change
	// bit is kept.
	var(_e, _e->VAR_RIGHTBTN_HOLD) = 1;
	ben().weapon = 6;
	ben().act[2].state = 1;
	_in->_currentScene = 13;
	_in->updatePlayer(true);
	EXPECT_FALSE(ben().swinging);
	EXPECT_NE(ben().weapon, 6) << "the change still works";

	// The change above left its latch set. It is cleared and the right button released, so that
	// scene 3 sees a plain strike with weapon 6, from state 2 on to 3.
	_in->_playerWeaponSwitchLatched = false;
	var(_e, _e->VAR_RIGHTBTN_HOLD) = 0;
	_in->_currentScene = 3;
	ben().weapon = 6;
	ben().act[2].state = 1;
	_in->updatePlayer(true);
	EXPECT_TRUE(ben().swinging);
	EXPECT_EQ(ben().act[2].state, 3) << "strike started and run one frame";
}

TEST_F(Fighters, BeatenFightersFallOnce) {
	fight(Scumm::EN_ROTT1);
	foe().handler = Scumm::EN_BOSS;
	// Damage equal to the maximum is already enough to lose.
	foe().damage = foe().maxDamage;
	_in->updateEnemy(true);
	EXPECT_TRUE(foe().lost);
	EXPECT_EQ(foe().act[0].room, 0);
	EXPECT_EQ(foe().act[1].room, 0);
	EXPECT_EQ(foe().act[2].state, 37) << "the defeat machine ran in the same frame";

	// With the enemy down the player cannot lose any more.
	ben().damage = ben().maxDamage;
	// This must come before the enemy's damage is reset below, since it is the enemy's lost flag
	// that protects the player.
	_in->updatePlayer(false);
	EXPECT_FALSE(ben().lost);

	// Damage below the limit again: no longer lost.
	foe().damage = 0;
	_in->updateEnemy(false);
	EXPECT_FALSE(foe().lost);
}

TEST_F(Fighters, ThrownOffOnTheRoad) {
	fight(Scumm::EN_ROTT1);
	_in->_currentScene = 1;
	ben().damage = ben().maxDamage;
	_in->updatePlayer(true);
	EXPECT_TRUE(ben().lost);
	EXPECT_EQ(_in->_nextScene, 10);
	EXPECT_EQ(switchedTo(), "wr2_ben.san");
	EXPECT_EQ(ben().act[2].room, 0);
}

// The step is the lean plus half of it, truncated toward zero: 7 + 3 = 10, 3 + 1 = 4, and -1 + 0 =
// -1. The result is held to 0..320, so 315 + 10 ends at 320 and 4 - 10 at 0.
TEST_F(Fighters, RoadSteeringMovesBySpeedAndAHalf) {
	const struct {
		int lean, x, after;
	} cases[] = {{7, 100, 110}, {-7, 100, 90}, {3, 100, 104}, {-1, 100, 99}, {7, 315, 320}, {-7, 4, 0}};
	fight(Scumm::EN_ROTT1);
	ben().handler = Scumm::EN_BOSS;
	for (const auto &c : cases) {
		ben().lean = c.lean;
		ben().x = c.x;
		_in->roadSteer(true);
		EXPECT_EQ(ben().x, c.after) << "lean " << c.lean;
	}
	ben().x = 100;
	_in->roadSteer(false);
	EXPECT_EQ(ben().x, 100);
}

// The rows fit the steering divided by 22 and truncated: 21 gives 0, 22 gives 1, 160 gives 7 and
// -66 gives -3. The lean in turn picks the pose, with different states for left and right.
TEST_F(Fighters, RoadLeanComesFromTheSteering) {
	const struct {
		int steer, lean, state;
	} cases[] = {{0, 0, 1}, {21, 0, 1}, {22, 1, 55}, {160, 7, 50}, {-160, -7, 47}, {-66, -3, 41}};
	fight(Scumm::EN_ROTT1);
	_in->_currentScene = 1;
	ben().phase = 1;
	for (const auto &c : cases) {
		ben().steer = c.steer;
		_in->roadControls(0);
		EXPECT_EQ(ben().lean, c.lean) << c.steer;
		EXPECT_EQ(ben().act[2].state, c.state) << c.steer;
	}
}

TEST_F(Fighters, TurnOffsAreTakenOnlyWhenOffered) {
	fight(Scumm::EN_ROTT1);
	_in->_currentScene = 1;
	ben().phase = 1;
	_in->_branchOffer = 4;
	// An offer number alone is not enough; the strike button takes the turn-off only once it has
	// been seen.
	_in->_branchSeen = false;
	_in->roadControls(1);
	EXPECT_FALSE(_in->_switchQueued);

	_in->_branchSeen = true;
	_in->roadControls(1);
	EXPECT_TRUE(_in->_switchQueued);
	EXPECT_EQ(_in->_nextScene, 2);
	EXPECT_EQ(_in->_branch, 4);
	EXPECT_EQ(switchedTo(), "mineexit.san");

	// With a switch waiting the offer is not taken.
	_in->_branchOffer = 9;
	_in->roadControls(1);
	EXPECT_EQ(_in->_branch, 4);
}

// The video depends on the count of turn-offs, but the next scene does not: scene 4 leads to 8
// both in the first round with the fear video and in the fourth with its own.
TEST_F(Fighters, FearVideoPlaysForTheFirstThreeTurnOffs) {
	fight(Scumm::EN_ROTT1);
	setParam(4, 1);
	_in->_fearCount = 0;
	const char *expected[] = {"fishfear.san", "fishfear.san", "fishfear.san", "tomine.san"};
	const int scenes[] = {4, 5, 6, 4};
	for (int i = 0; i < 4; i++) {
		_in->_currentScene = (uint8)scenes[i];
		// A waiting switch would make roadControls ignore the press, so each round starts without
		// one.
		_in->_switchQueued = false;
		ben().phase = 1;
		_in->_branchSeen = true;
		_in->roadControls(1);
		EXPECT_EQ(switchedTo(), expected[i]) << "turn-off " << i + 1;
		EXPECT_EQ(_in->_nextScene, scenes[i] == 6 ? 7 : 8);
	}
}

TEST_F(Fighters, RoadExitsFinishWithTheirCodes) {
	fight(Scumm::EN_ROTT1);
	// Four different codes show which one is written where. Parameter 1 depends on the exit taken,
	// A or B, and parameter 3 on the road, with scene 6 having its own code.
	_in->_code322 = 11;
	_in->_code326 = 12;
	_in->_code324 = 13;
	_in->_code323 = 14;
	const struct {
		int scene;
		bool a, b;
		int code1, code3;
	} cases[] = {{4, true, false, 11, 13}, {5, false, true, 12, 13}, {6, true, false, 11, 14}};
	for (const auto &c : cases) {
		// Taking an exit ends the road by asking for the video to be skipped. The request is
		// cleared so that each row has to raise it anew.
		_e->_videoSkipRequested = false;
		_in->_currentScene = (uint8)c.scene;
		ben().phase = 1;
		_in->_branchSeen = false;
		_in->_exitSeenA = c.a;
		_in->_exitSeenB = c.b;
		_in->roadControls(1);
		EXPECT_EQ(param(1), c.code1) << c.scene;
		EXPECT_EQ(param(3), c.code3) << c.scene;
		EXPECT_TRUE(_e->_videoSkipRequested);
	}
}

TEST_F(Fighters, GogglesGoOnAndOff) {
	fight(Scumm::EN_ROTT1);
	_in->_currentScene = 1;
	ben().phase = 1;
	_in->_gogglesCue = true;
	_in->roadControls(2);
	EXPECT_EQ(ben().phase, 112);
	// Phase 112 is the putting on of the goggles. The switch waits for frame 18 of it, so 17 must
	// still queue nothing.
	ben().frame = 17;
	_in->roadControls(0);
	EXPECT_FALSE(_in->_switchQueued);
	ben().frame = 18;
	_in->roadControls(0);
	EXPECT_EQ(switchedTo(), "fishgogg.san");
	EXPECT_EQ(_in->_nextScene, 18);

	_in->_switchQueued = false;
	_in->_currentScene = 17;
	ben().phase = 1;
	// Taking them off in scene 17 switches in this same call, without a phase to wait for.
	_in->roadControls(2);
	EXPECT_EQ(switchedTo(), "fishgog2.san");
	EXPECT_EQ(_in->_nextScene, 19);
}

TEST_F(Fighters, PainStopsTheLineAndShowsTheHurtFace) {
	fight(Scumm::EN_ROTT1);
	mapSounds({128});
	_in->smlayer_playVoice(128);
	ASSERT_TRUE(playing(128));
	foe().propSound = 128;
	foe().inPropScene = 1;
	foe().held = true;
	foe().act[3].state = 52;
	_in->enemyTalk();
	// The stop has only been requested at this point, which playing already counts as silent, so
	// no mixing step is needed.
	EXPECT_FALSE(playing(128));
	EXPECT_EQ(foe().propSound, 0);
	EXPECT_FALSE(foe().held);
	EXPECT_EQ(foe().act[3].state, 53);
	foe().act[3].frame = 2;
	_in->enemyTalk();
	EXPECT_EQ(foe().act[3].state, 54);
}

TEST_F(Fighters, HeadSpeaksTheLineUntilItsSoundEnds) {
	fight(Scumm::EN_ROTT1);
	mapSounds({216});
	_in->_propScene = 50;
	// The line is found at the prop scene plus the fighter's step: 50 + 1 = 51.
	_in->_propTable[51].sound = 216;
	foe().propStep = 1;
	foe().act[3].state = 117;
	_in->enemyTalk();
	EXPECT_EQ(foe().inPropScene, 1);
	EXPECT_EQ(foe().act[3].state, 69);
	foe().act[3].frame = 2;
	_in->enemyTalk();
	EXPECT_EQ(foe().act[3].state, 70);
	_in->enemyTalk();
	EXPECT_EQ(foe().act[3].state, 72);
	EXPECT_EQ(foe().propSound, 216);
	EXPECT_TRUE(playing(216));
	_in->enemyTalk();
	EXPECT_EQ(foe().act[3].state, 72) << "waits while the line plays";
	// The head waits on the sound itself, so the track has to be really released before the next
	// call can leave state 72.
	stopAll();
	_in->enemyTalk();
	EXPECT_EQ(foe().act[3].state, 70);
	EXPECT_EQ(foe().propStep, 0);
	// State 70 is passed twice. With a step pending it starts the line in 72; with the step back
	// at 0 it goes on to 118, and the mouth closes through 71 to rest.
	_in->enemyTalk();
	EXPECT_EQ(foe().act[3].state, 118);
	_in->enemyTalk();
	EXPECT_EQ(foe().act[3].state, 71);
	foe().act[3].frame = 2;
	_in->enemyTalk();
	EXPECT_EQ(foe().inPropScene, 0);
	EXPECT_EQ(foe().act[3].state, 1);
}

TEST_F(Fighters, SilentLineLastsItsFrameCount) {
	fight(Scumm::EN_ROTT1);
	_in->_propScene = 12;
	// With no sound to wait for, the line ends by its counter: at 24 of 25 the head still speaks,
	// at 25 it returns to state 70.
	_in->_propTable[13].sound = 291; // unmapped: no sound starts
	_in->_propTable[13].maxCounter = 25;
	ben().propStep = 1;
	ben().act[3].state = 70;
	_in->playerTalk();
	EXPECT_EQ(ben().act[3].state, 72);
	EXPECT_EQ(ben().propSound, 0);
	_in->_propTable[13].counter = 24;
	_in->playerTalk();
	EXPECT_EQ(ben().act[3].state, 72);
	_in->_propTable[13].counter = 25;
	_in->playerTalk();
	EXPECT_EQ(ben().act[3].state, 70);
}

} // namespace FightersTest
