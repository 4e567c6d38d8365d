// INSANE's scene layer: lookups, scene data, costumes, status texts, prop sequences and what
// each scene does when its video ends.
#include "scumm/actor.h"
#include "insane_fixture.h"

#include "common/config-manager.h"
#include "scumm/actor.h"
#include "scumm/smush/smush_font.h"

#include <gtest/gtest.h>

namespace ScummTest {
namespace insane_scenes_test {

using namespace ScummTestData;
using Scumm::Insane;

// Drives single methods of INSANE's scene layer by writing the state they read and then checking
// what they leave behind. startFt builds the engine, attach gives it a player whose frame buffer,
// palette, fonts and pending jump can be inspected, and param reads or writes the numbered script
// parameters. Parameters that the code caches reach it through readScriptParams, so they are
// written before that call. Tests that look at pixels or at the queued video call attach first,
// and clear the buffer or the jump before the next check.
class InsaneScenesTest : public InsaneFixture {};

TEST_F(InsaneScenesTest, FightLookups) {
	Insane *ins = startFt();
	// The rows sit on both sides of each change: 2 and 3, then 34, 35 and 36, then 39 and 40. An
	// off-by-one in a state range shows up as one failing row.
	const struct {
		int state, switchAllowed;
	} switches[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {34, 0}, {35, 1}, {36, 0}, {39, 0}, {40, 1}, {117, 0}, {118, 0}, {500, 0}};
	for (const auto &c : switches)
		EXPECT_EQ(ins->switchAllowedState(c.state), c.switchAllowed) << c.state;
	// Strikes follow other ranges than switches: 10 is allowed and 11 is not, 14 is not and 15 is,
	// 933 is and 934 is not. State 5000 checks that a number far above the rest is refused.
	const struct {
		int state, strikeAllowed;
	} strikes[] = {{0, 0}, {1, 1}, {10, 1}, {11, 0}, {14, 0}, {15, 1}, {933, 1}, {934, 0}, {950, 0}, {951, 0}, {5000, 0}};
	for (const auto &c : strikes)
		EXPECT_EQ(ins->strikeAllowedState(c.state), c.strikeAllowed) << c.state;
	for (int state : {0, 1, 35, 90, 117, 300})
		EXPECT_EQ(ins->hittableState(state), 1) << state;

	// Indexed by lean + 4, so lean -3 gives shifts[1] = -5 and lean 3 gives shifts[7] = 5. The
	// outermost leans, -4 and 4, shift by 0 again.
	const int shifts[] = {0, -5, -4, -2, 0, 2, 4, 5, 0};
	for (int l = -4; l <= 4; l++)
		EXPECT_EQ(ins->leanToShift(l), shifts[l + 4]) << l;

	// Weapon -1 has values of its own, so the lookups must handle it before using the number as an
	// index.
	const struct {
		int weapon, maxRange, minRange, damage;
	} weapons[] = {{-1, 104, 40, 10}, {0, 135, 80, 20}, {1, 125, 40, 300}, {4, 120, 80, 15}, {7, 104, 50, 5}};
	for (const auto &w : weapons) {
		// The lookups take a fighter and not a weapon, so the weapon has to be in the fighter's
		// record before they are called.
		ins->_fighters[1].weapon = w.weapon;
		EXPECT_EQ(ins->weaponMaxRange(1), w.maxRange) << w.weapon;
		EXPECT_EQ(ins->weaponMinRange(1), w.minRange) << w.weapon;
		EXPECT_EQ(ins->weaponDamage(1), w.damage) << w.weapon;
	}
}

TEST_F(InsaneScenesTest, SceneDataLoadsInTwoPhases) {
	Insane *ins = startFt();
	EXPECT_TRUE(ins->loadSceneData(1, 0, 1));
	EXPECT_EQ(ins->_sceneDataLoading, 1);
	EXPECT_EQ(ins->_soundListWrite, 3) << "sounds 88, 86 and 87 marked";
	// The write position moves on before an entry is stored: starting at 0, three sounds fill
	// slots 1 to 3, and the last one, 87, sits at the position itself.
	EXPECT_EQ(ins->_soundList[3], 87);
	EXPECT_TRUE(ins->loadSceneData(1, 0, 2));
	EXPECT_EQ(ins->_soundListWrite, 3) << "phase 2 marks nothing";
	for (int scene : {0, 26, 27, 200})
		EXPECT_FALSE(ins->loadSceneData(scene, 0, 2)) << scene;
	for (int scene : {2, 12, 23})
		EXPECT_TRUE(ins->loadSceneData(scene, 0, 2)) << scene;

	// A fight without a valid enemy loads the rest of its list and reports failure.
	ins->_currentEnemy = 9;
	// Set back to 0 so that the position counts this call's marks alone. It must reach 37 although
	// the call returns false, so a false result does not mean that nothing was requested.
	ins->_soundListWrite = 0;
	EXPECT_FALSE(ins->loadSceneData(3, 0, 1));
	EXPECT_EQ(ins->_soundListWrite, 24 + 13);
	ins->_currentEnemy = Scumm::EN_CAVE;
	EXPECT_TRUE(ins->loadSceneData(13, 0, 2));

	// After the list wrapped once, phase-1 requests are refused while the write position is
	// not ahead.
	ins->_soundListWrapped = 1;
	// Equal positions count as not ahead, so 0 against 0 is refused, while 5 against 0 is accepted
	// and moves the position to 6.
	ins->_soundListRead = 0;
	ins->_soundListWrite = 0;
	const int before = ins->_soundListWrite;
	ins->smlayer_requestSound(88, 0, 1);
	EXPECT_EQ(ins->_soundListWrite, before);
	ins->_soundListWrite = 5;
	ins->smlayer_requestSound(88, 0, 1);
	EXPECT_EQ(ins->_soundListWrite, 6);

	// The list wraps after 100 entries.
	ins->_soundListWrapped = 0;
	// From 99 the next position would be 100, which becomes 0 and sets the wrapped flag that turns
	// on the refusal checked above.
	ins->_soundListWrite = 99;
	ins->smlayer_requestSound(88, 0, 1);
	EXPECT_EQ(ins->_soundListWrite, 0);
	EXPECT_EQ(ins->_soundListWrapped, 1);

	// The number passed is a parameter index and the parameter's value names the sound, so the bad
	// value is planted in parameter 88. EXPECT_DEATH runs its statement in a child process, which
	// leaves this engine usable for the next check.
	param(88, 30000);
	EXPECT_DEATH(ins->smlayer_requestSound(88, 0, 2), "parameter 88 names sound 30000, which the game does not have");
	param(10, -2);
	EXPECT_DEATH(ins->smlayer_requestCostume(10, 1), "parameter 10 names costume -2");
}

TEST_F(InsaneScenesTest, ThePcDemoLoadsNoSceneData) {
	Insane *ins = startFt(true, false, false);
	attach();
	// Both calls succeed, even for scene 99, and the loading flag stays 0. In the full game that
	// flag is raised by phase 1 and holds back scene switches.
	EXPECT_TRUE(ins->loadSceneData(3, 0, 1));
	EXPECT_TRUE(ins->loadSceneData(99, 0, 1));
	EXPECT_EQ(ins->_sceneDataLoading, 0);
	// A marker value: the demo has no palette files, so a null palette must leave the player's
	// colours alone instead of stopping the game.
	_player->_pal[0] = 77;
	ins->smlayer_setPalette(nullptr);
	EXPECT_EQ(_player->_pal[0], 77);
}

TEST_F(InsaneScenesTest, EnemyCostumesSetUpTheFight) {
	Insane *ins = startFt();
	// Becomes the scene room through readScriptParams; the room of actor 12 at the end shows that
	// it arrived.
	param(321, 4);
	ins->readScriptParams();
	ins->_currentEnemy = Scumm::EN_CAVE;
	// Both flags start out wrong on purpose, so that the checks below see the setup clear them.
	ins->_fighters[0].held = true;
	ins->_fighters[1].lost = true;
	ins->setEnemyCostumes();
	const Insane::FighterRecord &ben = ins->_fighters[0], &foe = ins->_fighters[1];
	EXPECT_EQ(foe.phase, 98);
	EXPECT_EQ(foe.act[2].state, 98);
	EXPECT_EQ(foe.act[2].room, 1);
	EXPECT_EQ(foe.act[1].room, 0);
	EXPECT_EQ(foe.x, 250);
	EXPECT_EQ(foe.y, 300);
	EXPECT_EQ(foe.maxDamage, 60);
	EXPECT_EQ(foe.weapon, -1);
	// The enemy's record starts with slot 2 filled; the cave enemy's setup has to empty it and
	// fill slot 7 instead.
	EXPECT_TRUE(foe.inventory[7]);
	EXPECT_FALSE(foe.inventory[2]);
	EXPECT_FALSE(foe.lost);
	EXPECT_EQ(ins->_enemies[Scumm::EN_CAVE].timesMet, 1);
	EXPECT_EQ(ben.x, 100);
	EXPECT_EQ(ben.weapon, 6);
	EXPECT_FALSE(ben.held);
	EXPECT_EQ(_e->derefActor(11, "test")->_layer, 10);
	EXPECT_EQ(_e->derefActor(1, "test")->_layer, 5);
	EXPECT_EQ(_e->derefActor(12, "test")->_room, 4);

	// This is the value the game starts with, before an enemy is chosen, and it must end in a
	// message rather than index the enemy table.
	ins->_currentEnemy = -1;
	EXPECT_DEATH(ins->setEnemyCostumes(), "no enemy -1");
}

TEST_F(InsaneScenesTest, StatusTextEscapes) {
	Insane *ins = startFt();
	attach();
	// The colour escape has three digits, of which the last two count: 255 gives 55 and 007 gives
	// 7. Here the escapes come from the argument and below from the format, so they are read after
	// the text is put together.
	ins->smlayer_showStatusMsg(-1, _player->_dst, 0, 10, 10, 1, 2, 0, "%s", "^f01^c255abc");
	EXPECT_EQ(_player->_sf[1]->_color, 55);
	ins->smlayer_showStatusMsg(-1, _player->_dst, 0, 10, 10, 1, 2, 0, "^c007%s", "//x");
	EXPECT_EQ(_player->_sf[0]->_color, 7);

	// Flags 1 draw centred and never above the top.
	std::fill(_player->_dst, _player->_dst + 320 * 200, 0);
	ins->smlayer_showStatusMsg(-1, _player->_dst, 0, 100, -5, 1, 2, 1, "%s", "ab");
	// Stays -1 if nothing is drawn, which fails the check as well. The inner break leaves just the
	// row; the outer loop stops because top is no longer negative.
	int top = -1;
	for (int y = 0; y < 200 && top < 0; y++)
		for (int x = 0; x < 320; x++)
			if (_player->_dst[y * 320 + x]) {
				top = y;
				break;
			}
	EXPECT_EQ(top, 0);

	EXPECT_DEATH(ins->smlayer_showStatusMsg(-1, _player->_dst, 0, 0, 0, 1, 2, 0, "%s", "^x00a"),
	             "invalid escape code in text string");
	EXPECT_DEATH(ins->smlayer_showStatusMsg(-1, _player->_dst, 0, 0, 0, 1, 2, 3, "%s", "a"),
	             "Insane::smlayer_showStatusMsg. Not handled flags: 3");
	// A font number comes straight from the text, so it has to be checked against the loaded fonts
	// before it is used as an index.
	EXPECT_DEATH(ins->smlayer_showStatusMsg(-1, _player->_dst, 0, 0, 0, 1, 2, 0, "%s", "^f07a"),
	             "asks for font 7");
	EXPECT_DEATH(ins->smlayer_showStatusMsg(-1, _player->_dst, 0, 0, 0, 1, 2, 0, "%s", "^f04a"),
	             "asks for font 4") << "the game's videos have four fonts";
}

TEST_F(InsaneScenesTest, PropSequencesSpeakTheirLines) {
	Insane *ins = startFt();
	attach();
	// The sequence number is turned into the table row of its header, 33 into 86, and the first
	// line is row 86 + 1. The two flags say whether fighter 0 and fighter 1 are held meanwhile.
	ins->prepareScenePropScene(33, false, true);
	EXPECT_EQ(ins->_propScene, 86);
	EXPECT_EQ(ins->_propStep, 1);
	ASSERT_NE(ins->_propText, nullptr);
	EXPECT_STREQ(ins->_propText, "first");
	Insane::FighterRecord &foe = ins->_fighters[1];
	EXPECT_TRUE(foe.held);
	EXPECT_FALSE(ins->_fighters[0].held);
	EXPECT_EQ(foe.inPropScene, 1);
	EXPECT_EQ(foe.act[3].state, 117);

	// The line shows while the head speaks (state 72), in its colour.
	foe.act[3].state = 72;
	std::fill(_player->_dst, _player->_dst + 320 * 200, 0);
	ins->_branchSeen = true;
	ins->stepPropScene(_player->_dst, 0, 40);
	// Row 87 is header 86 plus step 1; each call that finds the speaker still busy adds one to its
	// counter.
	EXPECT_EQ(ins->_propTable[87].counter, 1);
	EXPECT_FALSE(ins->_branchSeen);
	EXPECT_EQ(ins->_fightFrame, 40);
	// The palette has three bytes per entry, so index 3 is the red part of entry 1.
	EXPECT_EQ(_player->_pal[3], 168) << "entry 1 takes the line's colour";
	EXPECT_EQ(_player->_pal[0], 0) << "entry 0 goes back to black";
	EXPECT_NE(std::count(_player->_dst, _player->_dst + 320 * 200, 0), 320 * 200) << "the line is drawn";

	// With a sound and no subtitles it only counts.
	Common::ConfigManager::instance().set("subtitles", "false", Common::ConfigManager::kTransientDomain);
	foe.propSound = 241;
	// Without this the pixels of the line drawn before would still be there and hide a wrong
	// result.
	std::fill(_player->_dst, _player->_dst + 320 * 200, 0);
	ins->stepPropScene(_player->_dst, 0, 41);
	EXPECT_EQ(ins->_propTable[87].counter, 2);
	EXPECT_EQ(std::count(_player->_dst, _player->_dst + 320 * 200, 0), 320 * 200);

	// The speaker done, the next frame moves to the second line, then to the end.
	foe.inPropScene = 0;
	// inPropScene at 0 is the speaker's sign that it is done. The step then goes to 2, row 88, and
	// is handed to the fighter who speaks it.
	ins->stepPropScene(_player->_dst, 0, 42);
	EXPECT_EQ(ins->_propStep, 2);
	EXPECT_STREQ(ins->_propText, "second");
	EXPECT_EQ(foe.propStep, 2);
	foe.inPropScene = 0;
	// Taken away here so that the end of the sequence can be seen giving control back.
	ins->_playerInControl = 0;
	ins->stepPropScene(_player->_dst, 0, 43);
	EXPECT_EQ(ins->_propScene, 0);
	EXPECT_EQ(ins->_propText, nullptr);
	EXPECT_FALSE(foe.held);
	EXPECT_EQ(ins->_playerInControl, 1);

	// Sequence 57 exists and belongs to the boss's approach; 58 is one past it.
	EXPECT_DEATH(ins->prepareScenePropScene(58, false, false), "no prop sequence 58");
}

TEST_F(InsaneScenesTest, TheBossApproachesTauntingAndEndsTheSequence) {
	Insane *ins = startFt();
	attach();
	param(328, 41);
	ins->readScriptParams();
	ins->_currentScene = 13;
	ins->_currentEnemy = Scumm::EN_BOSS;
	ins->_fighters[1].y = 300;
	// One call brings the enemy from 300 to 294, still too near the start for a taunt; the next
	// call starts sequence 57.
	ins->sceneApproach(_player->_dst, 0, 1, 100);
	EXPECT_EQ(ins->_propScene, 0) << "no taunt at the start line";
	EXPECT_EQ(ins->_fighters[1].y, 294);
	ins->sceneApproach(_player->_dst, 0, 2, 100);
	EXPECT_EQ(ins->_propScene, Insane::kPropHeaders[57]);
	int frames = 0;
	// The frame number stays 3, so the approach advances by the state it keeps and not by the
	// video. If the boss never arrives, the counter ends at 501 and the test fails instead of
	// hanging.
	while (!_e->_videoSkipRequested && frames++ < 500)
		ins->sceneApproach(_player->_dst, 0, 3, 100);
	EXPECT_LT(frames, 500);
	EXPECT_EQ(ins->_fighters[1].y, 200);
	EXPECT_EQ(param(1), 41);
	EXPECT_EQ(ins->_currentScene, 3) << "the approach turns into the fight";
}

// What a scene queues when its video reaches its last frame.
TEST_F(InsaneScenesTest, ScenesMoveOnAtTheirEnd) {
	const struct {
		const char *name;
		// A turn-off adds 14 to its branch to find the row of the branch table: 4 + 14 = 18, the
		// vista road. Scene 15 goes by the previous scene instead. p4 to p6 are the values for
		// parameters 4 to 6.
		int scene, previous, branch, enemy, p4, p5, p6;
		bool fightOnly;
		const char *file; // null: the sequence ends
		int nextScene, result;
	} cases[] = {
	    {"turn-off", 2, 0, 4, -1, 0, 0, 0, false, "tovista1.san", 4, 0},
	    {"back to the mine", 7, 0, 3, -1, 0, 0, 0, false, "minedriv.san", 1, 0},
	    {"fish fear", 8, 0, 10, -1, 0, 0, 0, false, "tovista1.san", 4, 0},
	    {"beaten on the road", 9, 0, 0, 0, 0, 0, 0, false, "minedriv.san", 1, 0},
	    {"beaten in the mine fight", 9, 0, 0, 0, 0, 0, 0, true, "minefite.san", 13, 0},
	    {"beaten in the final fight", 23, 0, 0, 0, 0, 0, 0, false, "rottfite.san", 21, 0},
	    {"thrown off", 10, 0, 0, 0, 0, 0, 0, false, "minedriv.san", 1, 0},
	    {"enemy with the mace beaten", 11, 0, 0, Scumm::EN_ROTT1, 0, 0, 0, false, "liftmace.san", 12, 0},
	    {"enemy with a held weapon", 11, 0, 0, Scumm::EN_ROTT3, 0, 0, 0, false, "minedriv.san", 1, 0},
	    {"enemy with the chain", 11, 0, 0, Scumm::EN_VULTM1, 0, 0, 0, false, "liftchay.san", 12, 0},
	    {"cave enemy", 20, 0, 0, Scumm::EN_CAVE, 0, 0, 0, false, "liftgog.san", 12, 0},
	    {"final enemy thrown", 22, 0, 0, 0, 0, 0, 0, false, nullptr, 0, 327},
	    {"pick-up", 12, 0, 0, 0, 0, 0, 0, false, "minedriv.san", 1, 0},
	    {"pick-up ends the mine fight", 12, 0, 0, 0, 0, 0, 0, true, nullptr, 0, 0},
	    {"dust crash, limousine", 14, 0, 0, 0, 1, 0, 1, false, "limocrsh.san", 16, 0},
	    {"dust crash", 14, 0, 0, 0, 1, 0, 0, false, "tovista2.san", 5, 0},
	    {"opening", 24, 0, 0, 0, 0, 0, 0, false, "rottfite.san", 21, 0},
	    {"passing after vista 2", 15, 5, 0, 0, 0, 0, 0, false, "toranch.san", 6, 0},
	    {"passing after the ranch", 15, 6, 0, 0, 0, 0, 0, false, "tovista1.san", 4, 0},
	    {"limousine crash", 16, 0, 0, 0, 0, 0, 0, false, nullptr, 0, 326},
	    {"goggles on", 18, 0, 0, 0, 0, 0, 0, false, "minedriv.san", 17, 0},
	    {"goggles off", 19, 0, 0, 0, 0, 0, 0, false, "minedriv.san", 1, 0},
	    {"vista, dust", 4, 0, 0, 0, 1, 0, 1, false, "hitdust2.san", 14, 0},
	    {"vista 2 passing", 5, 0, 0, 0, 1, 0, 0, false, "vistthru.san", 15, 0},
	    {"vista 2 ends", 5, 0, 0, 0, 0, 0, 0, false, nullptr, 0, 323},
	    {"ranch passing", 6, 0, 0, 0, 1, 0, 0, false, "chasthru.san", 15, 0},
	    {"ranch ends", 6, 0, 0, 0, 0, 1, 0, false, nullptr, 0, 324},
	    {"ranch chased out", 6, 0, 0, 0, 0, 0, 0, false, "chasout.san", 15, 0},
	    {"road rewinds", 1, 0, 0, 0, 0, 0, 0, false, "", 0, 0},
	    {"goggles rewind", 17, 0, 0, 0, 0, 0, 0, false, "", 0, 0},
	};
	Insane *ins = startFt();
	// Each parameter holds its own number, so a result of 327 also tells which parameter the
	// ending code was taken from.
	for (int p : {322, 323, 324, 326, 327})
		param(p, p);
	ins->readScriptParams();
	ins->_fighters[0].inventory[6] = true;
	attach();
	for (const auto &c : cases) {
		clearJump();
		_e->_videoSkipRequested = false;
		// A waiting switch makes later requests fail, so the one queued by the row before has to
		// be dropped.
		ins->_switchQueued = false;
		ins->_nextScene = 0;
		ins->_currentScene = (uint8)c.scene;
		ins->_previousScene = (uint8)c.previous;
		ins->_branch = c.branch;
		ins->_currentEnemy = c.enemy;
		ins->_fightOnly = c.fightOnly;
		// Slots 0 to 3 start empty, so slot 2 can be full after the mace row only if that row
		// filled it.
		for (int w = 0; w < 4; w++)
			ins->_fighters[0].inventory[w] = false;
		ins->_fighters[0].damage = 9;
		param(1, 0);
		param(4, c.p4);
		param(5, c.p5);
		param(6, c.p6);
		param(8, 0);
		ins->afterFrame(_player->_dst, 0, 50, 50);
		if (c.file) {
			EXPECT_EQ(jumpedTo(), c.file) << c.name;
			// Rows with 0 here leave the scene number unchecked.
			if (c.nextScene) {
				EXPECT_EQ(ins->_nextScene, c.nextScene) << c.name;
			}
			EXPECT_FALSE(_e->_videoSkipRequested) << c.name;
		} else {
			EXPECT_TRUE(_e->_videoSkipRequested) << c.name;
			EXPECT_EQ(param(1), c.result) << c.name;
		}
		if (c.scene == 11 && c.enemy == Scumm::EN_ROTT1) {
			EXPECT_TRUE(ins->_fighters[0].inventory[2]) << "the mace is picked up";
		}
		if (c.scene == 20) {
			EXPECT_EQ(param(8), 1);
		}
		if (c.scene == 18) {
			EXPECT_EQ(param(9), 1);
		}
		// Parameter 9 is not reset between rows: the goggles-on row has left it at 1, so the
		// goggles-off row must come later for this 0 to mean anything.
		if (c.scene == 19) {
			EXPECT_EQ(param(9), 0);
		}
		if (c.scene == 9 || c.scene == 10 || c.scene == 11) {
			EXPECT_EQ(ins->_fighters[0].damage, 0) << c.name;
		}
	}

	// Before the end nothing moves on.
	ins->_currentScene = 2;
	ins->_switchQueued = false;
	clearJump();
	// Frame 49 of 50 is one short of the last frame, which the rows above passed as 50 of 50.
	ins->afterFrame(_player->_dst, 0, 49, 50);
	EXPECT_EQ(jumpedTo(), "(none)");
}

TEST_F(InsaneScenesTest, TheRoadKeepsItsSounds) {
	Insane *ins = startFt();
	attach();
	ins->_currentScene = 1;
	ins->afterFrame(_player->_dst, 0, 7, 50);
	EXPECT_EQ(ins->_roadFrame, 7);
	// The fighters count calls, not video frames: one call with frame 7 gives a count of 1, while
	// _roadFrame takes the 7.
	EXPECT_EQ(ins->_fighters[0].frame, 1);
	EXPECT_EQ(ins->_fighters[1].act[3].frame, 1);
	// The fight draws the player's weapon icon.
	ins->_currentScene = 3;
	ins->_currentEnemy = 0;
	ins->_fighters[0].weapon = 2;
	std::fill(_player->_dst, _player->_dst + 320 * 200, 0);
	ins->afterFrame(_player->_dst, 0, 8, 50);
	// The icon's corner is at x 5, y 160 in a buffer 320 pixels wide.
	EXPECT_EQ(_player->_dst[160 * 320 + 5], 14) << "sprite 13 of the icons";
	EXPECT_EQ(ins->_fightFrame, 8);
}

} // namespace insane_scenes_test
} // End of namespace ScummTest
