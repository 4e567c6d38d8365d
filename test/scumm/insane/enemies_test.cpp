// The enemies' minds: edges, strikes and weapons of each kind, their one-shot taunts, the
// set-up that clears them, the cheat key and the choice of the next enemy.
#include "fight_fixture.h"

#include <set>

namespace EnemiesTest {

using ScummTest::FightFixture;
using Insane = Scumm::Insane;

// Runs the enemies' decisions one frame at a time and checks what they return, how they steer and
// which taunts they start. fight() sets up a kind of enemy, the test places foe() and ben(), and
// handle() plays one frame; its result is 1 for a strike, 2 for a request for a weapon and 0 for
// neither. Counters, taunt flags and the prop scene live on between frames, so a test resets
// whatever should not carry over. The last tests turn to chooseEnemy(), the list of enemies met
// and the prop sounds.
class Enemies : public FightFixture {
protected:
	int handle(int kind, int chance = 5) { return _in->enemyHandler(kind, 1, 0, chance); }
	// The prop sequence a header row belongs to, -1 for none.
	static int propOfHeader(int row) {
		for (int n = 0; n < Insane::kPropSequences; n++)
			if (Insane::kPropHeaders[n] == row)
				return n;
		return -1;
	}
};

TEST_F(Enemies, EveryKindSteersBackFromTheEdges) {
	const struct {
		int kind, x, steer;
	} cases[] = {
	    {Scumm::EN_ROTT1, 300, -160}, {Scumm::EN_ROTT1, 311, -320}, {Scumm::EN_ROTT1, 9, 320},
	    {Scumm::EN_ROTT2, 300, -160}, {Scumm::EN_ROTT3, 311, -320},  {Scumm::EN_VULTF1, 9, 320},
	    {Scumm::EN_VULTM1, 300, -160}, {Scumm::EN_VULTF2, 300, -160}, {Scumm::EN_VULTF2, 5, 320},
	    {Scumm::EN_VULTM2, 200, 320}, {Scumm::EN_VULTM2, 218, 320},  {Scumm::EN_VULTM2, 300, -160},
	    {Scumm::EN_CAVE, 311, -320},  {Scumm::EN_CAVE, 9, 320},
	};
	for (const auto &c : cases) {
		fight(c.kind);
		foe().x = c.x;
		// The player goes to the far side, at least 180 away, so a retreat from his reach cannot
		// be mistaken for the edge rule.
		ben().x = c.x > 160 ? 20 : 300;
		handle(c.kind);
		EXPECT_EQ(foe().steer, c.steer) << "kind " << c.kind << " at " << c.x;
	}
	// The cave enemy has no zone at 280.
	fight(Scumm::EN_CAVE);
	foe().x = 300;
	ben().x = 20;
	foe().steer = 7;
	_in->_enemyCounters[Scumm::EN_CAVE][2] = 1;
	handle(Scumm::EN_CAVE);
	EXPECT_NE(foe().steer, -160);
}

TEST_F(Enemies, AnEnemyWithoutWeaponAsksForOneUnlessHeld) {
	for (int kind : {Scumm::EN_ROTT1, Scumm::EN_ROTT3, Scumm::EN_VULTM1, Scumm::EN_VULTF2, Scumm::EN_CAVE}) {
		fight(kind);
		foe().weapon = -1;
		apart();
		for (int frame = 0; frame < 5; frame++)
			EXPECT_EQ(handle(kind, 1), 2) << "kind " << kind;
	}
	fight(Scumm::EN_ROTT1);
	foe().weapon = -1;
	foe().held = true;
	EXPECT_EQ(handle(Scumm::EN_ROTT1), 0);
}

TEST_F(Enemies, WithProbabilityOneRangeFightersAnswerTheSwing) {
	// Near (within the player's reach) and far (beyond it).
	const struct {
		// The player's fist reaches 104, so 80 is inside the reach and 200 outside.
		int kind, distance;
		bool strikes;
	} cases[] = {
	    {Scumm::EN_ROTT1, 80, true},  {Scumm::EN_ROTT1, 200, false},
	    {Scumm::EN_ROTT3, 80, true},  {Scumm::EN_VULTM1, 80, true},
	    {Scumm::EN_ROTT2, 80, false}, {Scumm::EN_ROTT2, 200, true}, // it answers from beyond the reach
	};
	for (const auto &c : cases) {
		fight(c.kind);
		foe().weapon = 6;
		ben().weapon = 6;
		ben().swinging = true;
		ben().x = 100;
		foe().x = 100 + c.distance;
		foe().inPropScene = 1; // no taunts
		handle(c.kind, 1);     // the first frame only counts
		EXPECT_EQ(handle(c.kind, 1), c.strikes ? 1 : 0) << "kind " << c.kind << " at " << c.distance;
		ben().swinging = false;
		handle(c.kind, 1);
		EXPECT_EQ(handle(c.kind, 1), 0) << "no swing, no answer: kind " << c.kind;
	}
}

TEST_F(Enemies, RangeFighterInMoodZeroBacksOffFromThePlayersReach) {
	fight(Scumm::EN_ROTT1);
	foe().inPropScene = 1;
	ben().weapon = 6;
	ben().x = 100;
	foe().x = 190; // within the fist's 104
	handle(Scumm::EN_ROTT1, 1);
	handle(Scumm::EN_ROTT1, 1);
	// The two are 90 apart, inside 104, so it steers right with 101. At 250 the gap is 150 and it
	// may stand still.
	EXPECT_EQ(foe().steer, 101) << "away from the player on its left";
	foe().x = 250;
	handle(Scumm::EN_ROTT1, 1);
	EXPECT_EQ(foe().steer, 0);
}

TEST_F(Enemies, GuardOfTheFirstApproachOnlyAnswersTheSaw) {
	fight(Scumm::EN_VULTF2);
	foe().weapon = 1;
	foe().inPropScene = 1;
	ben().weapon = 1;
	ben().swinging = true;
	apart(100);
	EXPECT_EQ(handle(Scumm::EN_VULTF2), 1);
	EXPECT_EQ(foe().steer, 0);
	// The player still swings; only his weapon has changed. A chance of 1 leaves no luck in the
	// draw, so the 0 is a refusal.
	ben().weapon = 6;
	EXPECT_EQ(handle(Scumm::EN_VULTF2, 1), 0);

	// Once hurt it attacks: its damage is held at 10 and it rides at the player.
	foe().damage = 30;
	foe().x = 300;
	ben().x = 60;
	handle(Scumm::EN_VULTF2);
	EXPECT_EQ(foe().damage, 10);
	EXPECT_EQ(foe().steer, -160) << "the edge rule wins over the approach";
	foe().x = 250;
	handle(Scumm::EN_VULTF2);
	EXPECT_EQ(foe().steer, -101);
}

TEST_F(Enemies, StandOffFighterStrikesAgainstTheSaw) {
	fight(Scumm::EN_VULTM2);
	foe().weapon = 5;
	foe().inPropScene = 1;
	ben().weapon = 1;
	apart(100);
	EXPECT_EQ(handle(Scumm::EN_VULTM2), 1);
	ben().weapon = 6;
	EXPECT_EQ(handle(Scumm::EN_VULTM2), 0);
	foe().lost = true;
	ben().weapon = 1;
	EXPECT_EQ(handle(Scumm::EN_VULTM2), 0) << "a beaten enemy presses nothing";
}

TEST_F(Enemies, CaveEnemyWaitsThenAttacks) {
	fight(Scumm::EN_CAVE);
	foe().weapon = 7;
	ben().weapon = 6;
	ben().x = 100;
	foe().x = 200;
	handle(Scumm::EN_CAVE);
	EXPECT_EQ(foe().steer, 101) << "keeps out of the player's reach";
	for (int i = 0; i < 600; i++) {
		// Put back each frame to 150 from the player, past his reach of 104, so the steering read
		// at the end is the attack and not a retreat.
		foe().x = 250;
		handle(Scumm::EN_CAVE);
	}
	EXPECT_EQ(foe().steer, -101) << "after 600 frames it comes in";
	apart(95);
	EXPECT_EQ(handle(Scumm::EN_CAVE), 1);
	apart(96);
	EXPECT_EQ(handle(Scumm::EN_CAVE), 0);
}

TEST_F(Enemies, BossNeitherMovesNorStrikes) {
	fight(Scumm::EN_BOSS);
	foe().steer = 50;
	holdKey('v', true);
	EXPECT_EQ(handle(Scumm::EN_BOSS), 0);
	EXPECT_EQ(foe().steer, 0);
	EXPECT_FALSE(_in->_cheatUsed);
	EXPECT_EQ(_in->enemyHandler(-1, 1, 0, 5), 0);
}

TEST_F(Enemies, CheatKeyEndsTheFightOnce) {
	// act2State is what act[2] should hold after the cheat, having started at 1. EN_ROTT1 keeps
	// its 1, so there the damage alone shows the effect.
	const struct {
		int kind, act2State;
	} cases[] = {{Scumm::EN_ROTT1, 1}, {Scumm::EN_VULTF2, 113}, {Scumm::EN_CAVE, 102}};
	for (const auto &c : cases) {
		fight(c.kind);
		foe().act[2].state = 1;
		foe().inPropScene = 1;
		holdKey('v', true);
		handle(c.kind);
		EXPECT_EQ(foe().damage, foe().maxDamage + 10) << c.kind;
		EXPECT_EQ(foe().act[2].state, c.act2State) << c.kind;
		EXPECT_TRUE(_in->_cheatUsed);

		// Held again in the same fight: nothing.
		foe().damage = 0;
		handle(c.kind);
		EXPECT_EQ(foe().damage, 0) << c.kind;
		holdKey('v', false);
	}

	// Here the cheat is seen in both fighters: each goes into state 97, and one act on each side
	// loses its room.
	fight(Scumm::EN_VULTM2);
	holdKey('v', true);
	handle(Scumm::EN_VULTM2);
	EXPECT_EQ(ben().act[2].state, 97);
	EXPECT_EQ(foe().act[2].state, 97);
	EXPECT_EQ(foe().act[0].room, 0);
	EXPECT_EQ(ben().act[1].room, 0);
	holdKey('v', false);
}

TEST_F(Enemies, InitializersClearTheirKindsFlags) {
	// flagsCleared counts from flag 0: kind 3 clears 0 to 5 and leaves 6 to 9. Kind 7 clears no
	// flags but still resets its counters, and kind 8 leaves everything as it was.
	const struct {
		int kind, flagsCleared;
		bool clears;
	} cases[] = {{0, 9, true}, {1, 9, true}, {2, 7, true}, {3, 6, true}, {4, 10, true},
	             {5, 9, true}, {6, 7, true}, {7, 0, true}, {8, 0, false}};
	for (const auto &c : cases) {
		for (auto &row : _in->_enemyTauntFlags)
			for (int16 &flag : row)
				flag = 1;
		for (int32 &counter : _in->_enemyCounters[c.kind])
			counter = 4;
		_in->_cheatUsed = true;
		EXPECT_EQ(_in->enemyInitializer(c.kind, 0, 0, 5), 1);
		for (int i = 0; i < 10; i++)
			EXPECT_EQ(_in->_enemyTauntFlags[c.kind][i], i < c.flagsCleared ? 0 : 1) << c.kind << " flag " << i;
		EXPECT_EQ(_in->_enemyTauntFlags[(c.kind + 1) % 9][0], 1) << "other kinds keep theirs";
		EXPECT_EQ(_in->_enemyCounters[c.kind][8], c.clears ? 0 : 4) << c.kind;
		EXPECT_EQ(_in->_cheatUsed, !c.clears) << c.kind;
	}
}

TEST_F(Enemies, TauntsSpeakEachLineOnce) {
	// The props each kind may start, as prop sequence numbers.
	const struct {
		int kind;
		std::set<int> props;
	} cases[] = {
	    {Scumm::EN_ROTT1, {50, 51, 52, 53, 54, 55, 56}},
	    {Scumm::EN_ROTT2, {34, 37, 38, 39}},
	    {Scumm::EN_ROTT3, {26, 27, 28, 30, 31}},
	    {Scumm::EN_VULTM1, {40, 42, 43, 44, 45, 46, 47, 48}},
	    {Scumm::EN_VULTF2, {10, 11, 12, 13, 14, 15, 17}},
	};
	for (const auto &c : cases) {
		fight(c.kind);
		// One of this enemy's lines, prop 55, is held back at a first meeting, as the next test
		// shows.
		_in->_enemies[Scumm::EN_ROTT1].timesMet = 2;
		foe().weapon = 6;
		std::map<int, int> started;
		for (int frame = 0; frame < 3000; frame++) {
			// The scene is closed again each frame so that another line may start. The taunt flags
			// are left alone, and they are what must stop a repeat.
			_in->_propScene = 0;
			foe().inPropScene = 0;
			foe().held = false;
			foe().damage = 0;
			// State, swing and distance change with periods 3, 5 and 2, so each mix comes round
			// every 30 frames, 100 times in the 3000. Lines tied to one situation thus get many
			// chances to be drawn.
			foe().act[3].state = frame % 3 == 0 ? 54 : 1;
			foe().swinging = frame % 5 == 0;
			apart(frame % 2 ? 60 : 200);
			handle(c.kind);
			if (_in->_propScene)
				started[propOfHeader(_in->_propScene)]++;
		}
		for (const auto &s : started) {
			EXPECT_TRUE(c.props.count(s.first)) << "kind " << c.kind << " prop " << s.first;
			// The two lines without a flag may repeat; every other one is said once.
			if (s.first != 44 && s.first != 45 && s.first != 10 && s.first != 11) {
				EXPECT_EQ(s.second, 1) << "kind " << c.kind << " prop " << s.first;
			}
		}
		// Without this an enemy that never spoke would pass, as the loop above would have nothing
		// to check.
		EXPECT_GE(started.size(), 2u) << "kind " << c.kind;
	}
}

TEST_F(Enemies, FirstEnemyKeepsOneLineForALaterMeeting) {
	fight(Scumm::EN_ROTT1);
	_in->_enemies[Scumm::EN_ROTT1].timesMet = 0;
	for (int frame = 0; frame < 3000; frame++) {
		_in->_propScene = 0;
		foe().inPropScene = 0;
		foe().act[3].state = 1;
		handle(Scumm::EN_ROTT1);
		EXPECT_NE(propOfHeader(_in->_propScene), 55);
	}
	// The spent flag shows that the line was drawn within the 3000 frames, so its silence was no
	// matter of luck.
	EXPECT_EQ(_in->_enemyTauntFlags[Scumm::EN_ROTT1][7], 1) << "its flag is spent all the same";
}

TEST_F(Enemies, VultureRepeatsNoDrawTwiceInARow) {
	fight(Scumm::EN_VULTF1);
	int32 *C = _in->_enemyCounters[Scumm::EN_VULTF1];
	int repeats = 0, fresh = 0;
	for (int frame = 0; frame < 4000; frame++) {
		// Cleared each frame so that a spent flag cannot silence a line, which leaves the rule
		// about repeated draws to be tested by itself.
		for (int16 &flag : _in->_enemyTauntFlags[Scumm::EN_VULTF1])
			flag = 0;
		_in->_propScene = 0;
		foe().inPropScene = 0;
		const int previous = C[8];
		handle(Scumm::EN_VULTF1);
		const int draw = C[8];
		const bool said = _in->_propScene != 0;
		// C[8] remembers the last draw. Before the first frame it holds no draw yet, so frame 0 is
		// not judged as a repeat.
		if (frame > 0 && draw == previous) {
			repeats++;
			EXPECT_FALSE(said) << "a repeated draw " << draw << " spoke";
		} else if (draw <= 5) {
			fresh++;
			EXPECT_TRUE(said) << "draw " << draw;
			// Draws 0 to 5 start props 3 to 8; higher draws are not checked.
			EXPECT_EQ(propOfHeader(_in->_propScene), draw + 3);
		}
	}
	EXPECT_GT(repeats, 0);
	EXPECT_GT(fresh, 0);
}

TEST_F(Enemies, FirstChoiceIsTheBossWhileNeverMet) {
	_in->_metEnemiesListTail = 0;
	setParam(58, 0);
	_in->_enemies[Scumm::EN_BOSS].timesMet = 0;
	_in->chooseEnemy();
	EXPECT_EQ(_in->_currentEnemy, Scumm::EN_BOSS);
	// The list is filled from index 1, and the tail is the index of the newest entry, so 0 means
	// empty.
	EXPECT_EQ(_in->_metEnemiesListTail, 1);
	EXPECT_EQ(_in->_metEnemiesList[1], Scumm::EN_BOSS);

	setParam(58, 1);
	_in->_enemies[Scumm::EN_BOSS].timesMet = 1;
	_in->chooseEnemy();
	EXPECT_EQ(_in->_enemies[Scumm::EN_BOSS].unavailable, 1);
	EXPECT_NE(_in->_currentEnemy, Scumm::EN_BOSS);
}

TEST_F(Enemies, RecentEnemiesAreNotMetAgainSoon) {
	const struct {
		// With fewer enemies to draw from, fewer are remembered: 4, then 3, then 2.
		int unavailable; // how many of enemies 0.. are out of the game
		int maxTail;
	} cases[] = {{0, 4}, {1, 3}, {2, 2}};
	for (const auto &c : cases) {
		for (int i = 0; i < Insane::kEnemies; i++) {
			_in->_enemies[i].unavailable = i < c.unavailable;
			_in->_enemies[i].timesMet = 1;
		}
		_in->_metEnemiesListTail = 0;
		setParam(58, 0);
		for (int round = 0; round < 200; round++) {
			// Copied before the choice, which changes the list. Entries 1 to the tail are the
			// enemies met lately.
			std::set<int> recent(_in->_metEnemiesList + 1, _in->_metEnemiesList + 1 + _in->_metEnemiesListTail);
			_in->chooseEnemy();
			const int chosen = _in->_currentEnemy;
			ASSERT_GE(chosen, 0);
			ASSERT_LT(chosen, Insane::kEnemies);
			EXPECT_FALSE(recent.count(chosen)) << "enemy " << chosen << " met again too soon";
			EXPECT_LE(_in->_metEnemiesListTail, c.maxTail);
			EXPECT_EQ(_in->_metEnemiesList[_in->_metEnemiesListTail], chosen);
		}
	}
}

TEST_F(Enemies, FewerThanFourAvailableEnemiesStillGiveAChoice) {
	for (int i = 0; i < Insane::kEnemies; i++) {
		_in->_enemies[i].unavailable = i >= 2; // only 0 and 1 remain
		_in->_enemies[i].timesMet = 1;
	}
	_in->_metEnemiesListTail = 0;
	for (int round = 0; round < 50; round++) {
		_in->chooseEnemy();
		EXPECT_GE(_in->_currentEnemy, 0);
		EXPECT_LT(_in->_currentEnemy, Insane::kEnemies);
		EXPECT_EQ(_in->_metEnemiesListTail, 0) << "every choice is forgotten at once";
	}
}

TEST_F(Enemies, MetListDropsUnavailableEnemies) {
	// Index 0 is filler. Removing both 2s from 1, 2, 3, 2, 5 must close the gaps, leaving 1, 3, 5
	// and a tail of 3.
	const int list[] = {0, 1, 2, 3, 2, 5};
	for (int i = 0; i < 6; i++)
		_in->_metEnemiesList[i] = list[i];
	_in->_metEnemiesListTail = 5;
	for (auto &enemy : _in->_enemies)
		enemy.unavailable = 0;
	_in->_enemies[2].unavailable = 1;
	_in->removeUnavailableEnemies();
	ASSERT_EQ(_in->_metEnemiesListTail, 3);
	EXPECT_EQ(_in->_metEnemiesList[1], 1);
	EXPECT_EQ(_in->_metEnemiesList[2], 3);
	EXPECT_EQ(_in->_metEnemiesList[3], 5);

	_in->removeEnemyFromMetList(3); // beyond the tail: nothing
	EXPECT_EQ(_in->_metEnemiesListTail, 3);
	// The argument counts from 0 but the list from 1, so 0 removes the entry at index 1, and the 3
	// above meant index 4, past the tail.
	_in->removeEnemyFromMetList(0);
	EXPECT_EQ(_in->_metEnemiesListTail, 2);
	EXPECT_EQ(_in->_metEnemiesList[1], 3);
}

TEST_F(Enemies, PropSoundsMustAllLoad) {
	// A header row is ready at once; prop 9's header (30) links three lines.
	EXPECT_TRUE(_in->scenePropSoundsReady(30));
	_in->_propTable[31].next = 2;
	_in->_propTable[32].next = 3;
	_in->_propTable[33].next = 0;
	// next counts rows from the header: 2 leads to row 32, 3 to row 33, and 0 ends the chain. Row
	// 31 is passed over.
	_in->_propTable[30].next = 2; // as a chain starting at the header
	mapSounds({261, 262});
	_in->_propTable[30].sound = 261;
	_in->_propTable[32].sound = 262;
	_in->_propTable[33].sound = 263; // unmapped
	EXPECT_FALSE(_in->scenePropSoundsReady(30));
	mapSound(263, 3);
	EXPECT_TRUE(_in->scenePropSoundsReady(30));
	// kProps is one past the last row, so it must be refused and not looked up.
	EXPECT_FALSE(_in->scenePropSoundsReady(Insane::kProps));
}

} // namespace EnemiesTest
