// INSANE's state and controller: the initial records, running a sequence, queued scene
// switches, the frame-offset files, keypad steering, SKIP chunks, flags and the escape key.
#include "insane_fixture.h"

#include "common/util.h"
#include "support/scumm/blocks.h"

#include <gtest/gtest.h>

namespace ScummTest {
namespace insane_test {

using namespace ScummTestData;
using Scumm::Insane;

// Checks INSANE's bookkeeping: the tables it starts with, the parameters it takes in and hands
// back around runScene, and the single request slot for the next scene. A request goes through
// queueSceneSwitch, which sets the player's jump at once, and beforeFrame later makes the scene
// current. While a request waits or scene data loads, further ones are refused, so tests that
// queue several reset _switchQueued and the recorded jump between them. Tests that need a player
// but no running video call attach, and those that use runScene set the parameters first.
class InsaneTest : public InsaneFixture {};

TEST_F(InsaneTest, TheRecordsStartAsTheGameSetsThem) {
	Insane *ins = startFt();
	EXPECT_EQ(ins->_currentScene, 1);
	EXPECT_EQ(ins->_currentEnemy, -1);
	EXPECT_EQ(ins->_frameRate, 12);
	EXPECT_EQ(ins->_enemies[Scumm::EN_VULTM2].maxDamage, 900);
	EXPECT_STREQ(ins->_enemies[Scumm::EN_VULTM1].sanFile, "wr2_vltc.san");
	EXPECT_EQ(ins->_enemies[Scumm::EN_CAVE].act1Costume, 0);
	EXPECT_EQ(ins->_enemies[Scumm::EN_BOSS].appearAnim, 1);
	EXPECT_EQ(ins->_enemies[0].sound, 90);

	const Insane::FighterRecord &ben = ins->_fighters[0], &foe = ins->_fighters[1];
	// Slots 4, 5 and 6 belong to the player from the start, while the enemy's record begins with
	// slot 2 alone.
	const bool benInventory[8] = {false, false, false, false, true, true, true, false};
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(ben.inventory[i], benInventory[i]) << i;
		EXPECT_EQ(foe.inventory[i], i == 2) << i;
	}
	EXPECT_EQ(ben.maxDamage, 80);
	// The enemy's limit and handler stay at -1 until an enemy is set up, so neither is usable
	// before that.
	EXPECT_EQ(foe.maxDamage, -1);
	EXPECT_EQ(ben.handler, 9);
	EXPECT_EQ(foe.handler, -1);
	// The last two acts of a fighter share one actor, 1 for the player and 13 for the enemy, so
	// what one of these acts does to its actor also shows in the other.
	const int actors[2][4] = {{11, 12, 1, 1}, {14, 15, 13, 13}};
	for (int f = 0; f < 2; f++)
		for (int a = 0; a < 4; a++)
			EXPECT_EQ(ins->_fighters[f].act[a].actor, actors[f][a]);

	// The branch table: rows back onto the road, the vista and ranch roads, and holes.
	const struct {
		// The row is the index into the branch table. Scene 2 reaches it as branch + 14, so rows
		// 15 to 18 are where its branches 1 to 4 lead.
		int row, scene;
		const char *file;
		int start, frames;
	} rows[] = {{1, 1, "minedriv.san", 235, 1300}, {5, 1, "minedriv.san", 1040, 1300}, {8, 1, "minedriv.san", 1040, 1300},
	            {10, 1, "minedriv.san", 115, 1300}, {12, 1, "minedriv.san", 235, 1300}, {15, 6, "toranch.san", 115, 530},
	            {16, 5, "tovista2.san", 235, 290},  {17, 4, "tovista1.san", 175, 230},  {18, 4, "tovista1.san", 175, 230},
	            {20, 6, "toranch.san", 115, 530}};
	for (const auto &r : rows) {
		const Insane::BranchRecord &b = ins->_branchTable[r.row];
		EXPECT_EQ(b.scene, r.scene) << r.row;
		EXPECT_STREQ(b.sanFile, r.file) << r.row;
		EXPECT_EQ(b.startFrame, r.start) << r.row;
		EXPECT_EQ(b.numFrames, r.frames) << r.row;
	}
	// The row holds a pointer to member: it names the field that keeps the offset table, not a
	// buffer, so it stays right when the file is loaded again.
	EXPECT_EQ(ins->_branchTable[1].flu, &Insane::_minedrivFlu);
	EXPECT_EQ(ins->_branchTable[16].flu, &Insane::_tovista2Flu);
	// Scene 0 marks a row that does not exist. Code that computes a row number has to test for it
	// before queueing the row's video.
	for (int hole : {0, 6, 7, 13, 14})
		EXPECT_EQ(ins->_branchTable[hole].scene, 0) << hole;

	// Every prop sequence runs from its header through its steps to a last step, before the
	// next header.
	for (int n = 0; n < Insane::kPropSequences; n++) {
		const int h = Insane::kPropHeaders[n];
		// The last sequence has no header after it, so its end is the size of the whole table.
		const int end = n + 1 < Insane::kPropSequences ? Insane::kPropHeaders[n + 1] : Insane::kProps;
		EXPECT_EQ(ins->_propTable[h].next, 1) << n;
		// Headers carry no speaker, -1, except that of sequence 0, which names fighter 0.
		EXPECT_EQ(ins->_propTable[h].fighter, n == 0 ? 0 : -1) << n;
		int step = 1;
		// next counts from the header and not from the start of the table, and 0 marks the last
		// step. In sequence 33, header 86 leads to row 87, whose next is 2, and row 88 has 0.
		while (ins->_propTable[h + step].next != 0) {
			EXPECT_EQ(ins->_propTable[h + step].next, step + 1) << n;
			step++;
		}
		// For sequence 33 this is 86 + 2 + 1 = 89, where sequence 34 must begin. A gap or an
		// overlap here would make a sequence speak another one's lines.
		EXPECT_EQ(h + step + 1, end) << "prop " << n << " ends before the next header";
	}
	EXPECT_EQ(Insane::kPropHeaders[33], 86);
	EXPECT_EQ(ins->_propTable[87].textId, 114);
	EXPECT_EQ(ins->_propTable[88].textId, 115);
	EXPECT_EQ(ins->_propTable[51].r, 255) << "prop 18 colours each step";
	EXPECT_EQ(ins->_propTable[52].b, 84);
}

TEST_F(InsaneTest, ThePcDemoHasItsOwnFirstEnemyAndNoDataFiles) {
	Insane *ins = startFt(true);
	EXPECT_STREQ(ins->_enemies[0].sanFile, "endcrshr.san");
	EXPECT_EQ(ins->_enemies[0].sound, 63);
	EXPECT_EQ(ins->_enemies[0].act2Costume, 25);
	// The demo leaves these pointers null, so code shared with the full game must not read them
	// there; the icons are still loaded.
	EXPECT_EQ(ins->_roadrashRip, nullptr);
	EXPECT_EQ(ins->_bencutFont, nullptr);
	EXPECT_NE(ins->_iconsFont, nullptr);
}

TEST_F(InsaneTest, AMissingDataFileIsNamedWhereItIsNeeded) {
	// Written before startFt, which loads the files. 700 bytes is short of a palette of 256
	// colours with 3 bytes each, so the file counts as unusable although it exists.
	writeFile("roadrash.rip", ripPalette(1).substr(0, 700));
	Insane *ins = startFt(false, false, false);
	writeFile("tovista1.flu", fluFile(1, false, {1000, 2000}));
	// The size is stored beside the buffer because fluFrameOffset needs it to tell whether an
	// entry lies inside the file.
	ins->loadDataFile("tovista1.flu", &ins->_tovista1Flu, &ins->_dataFiles[4].size);
	attach();
	// Loading does not complain about a missing or short file; the error comes at the first use
	// and names the file, so a game that never needs it can go on.
	EXPECT_DEATH(ins->smlayer_setPalette(ins->_roadrashRip), "palette file 'roadrash.rip' is missing or shorter than 768");
	EXPECT_DEATH(ins->smlayer_setPalette(ins->_goglpaltRip), "palette file 'goglpalt.rip'");
	EXPECT_DEATH(ins->fluFrameOffset(ins->_minedrivFlu, 0), "'minedriv.flu' is missing or too short");
	EXPECT_EQ(ins->fluFrameOffset(ins->_tovista1Flu, 1), 2000);
	// With version 1 and no tag the table begins at 776, and two entries of 4 bytes end at 784,
	// the file's size. Entry 2 would need bytes 784 to 787.
	EXPECT_DEATH(ins->fluFrameOffset(ins->_tovista1Flu, 2), "'tovista1.flu' \\(784 bytes\\) holds no offset for frame 2");
	EXPECT_DEATH(ins->fluFrameOffset(ins->_tovista1Flu, -1), "holds no offset for frame -1");
	EXPECT_DEATH(ins->smlayer_drawSprite(_player->_dst, 0, 0, 0, 0, ins->_iconsFont, 7), "sprite font .*missing");
}

// The ".flu" table sits at 776 or 796 by version, counted after an optional 8-byte tag.
TEST_F(InsaneTest, FrameOffsetFiles) {
	const struct {
		int version;
		bool flup;
	} cases[] = {{0, false}, {1, false}, {1, true}, {2, false}, {2, true}, {7, true}};
	Insane *ins = startFt();
	for (const auto &c : cases) {
		std::vector<uint32_t> offsets;
		// The values differ for each frame, so reading from the wrong place gives a wrong number:
		// entry 39 holds 0x10000 + 156. In a tagged version 1 file the table begins at 776 + 8 =
		// 784, and that entry lies at 940.
		for (uint32_t i = 0; i < 40; i++)
			offsets.push_back(0x10000 + 4 * i);
		writeFile("minedriv.flu", fluFile(c.version, c.flup, offsets));
		ins->loadDataFile("minedriv.flu", &ins->_minedrivFlu, &ins->_dataFiles[7].size);
		EXPECT_EQ(ins->fluFrameOffset(ins->_minedrivFlu, 0), 0x10000) << c.version << c.flup;
		EXPECT_EQ(ins->fluFrameOffset(ins->_minedrivFlu, 39), 0x10000 + 4 * 39) << c.version << c.flup;
	}
	// A file just too short for its last entry is refused.
	std::string cut = fluFile(2, true, {5, 6});
	// One byte less leaves entry 0 whole and entry 1 with three of its four bytes, so the check
	// has to cover the entry's end and not just its start.
	cut.pop_back();
	writeFile("minedriv.flu", cut);
	ins->loadDataFile("minedriv.flu", &ins->_minedrivFlu, &ins->_dataFiles[7].size);
	EXPECT_EQ(ins->fluFrameOffset(ins->_minedrivFlu, 0), 5);
	EXPECT_DEATH(ins->fluFrameOffset(ins->_minedrivFlu, 1), "holds no offset for frame 1");
}

TEST_F(InsaneTest, ModesOutsideTheTableAreFatal) {
	startFt();
	// Modes 1 to 10 are known, so 0 and 11 are the nearest numbers outside. The fatal error ends
	// just the child process of EXPECT_DEATH, and the loop goes on.
	for (int mode : {0, 11, -1}) {
		param(0, mode);
		EXPECT_DEATH(_ins->runScene(233), "Unknown FT_INSANE mode " + std::to_string(mode));
	}
}

// Modes 7 to 9 play nothing, but the state still goes back to the scripts.
TEST_F(InsaneTest, TheStateGoesBackThroughTheParameters) {
	startFt();
	param(0, 8);
	param(51, 1);   // the second weapon: EN_VULTF2 must then be out of the game
	param(55, 1);
	param(56, 1);
	param(7, 1);    // EN_VULTM2 out of the game, though 340 says otherwise
	param(331, 4);  // times enemy 2 was met
	param(337, 2);
	param(320, 7);
	param(321, 9);
	// Spoiled on purpose: runScene has to set the enemy records up again before it reads the
	// parameters, which brings back 120.
	_ins->_enemies[Scumm::EN_ROTT3].maxDamage = 1;
	_ins->runScene(233);
	EXPECT_FALSE(_ins->_running);
	EXPECT_EQ(_ins->_smushPlayer, nullptr);
	EXPECT_FALSE(_e->_insaneActive);
	EXPECT_EQ(_ins->_enemies[Scumm::EN_ROTT3].maxDamage, 120);
	EXPECT_EQ(_ins->_parkRoom, 7);
	EXPECT_EQ(_ins->_sceneRoom, 9);
	EXPECT_EQ(param(50), 0);
	EXPECT_EQ(param(51), 1);
	// Slot 4 starts out filled, but parameter 54 was never set, so 0 comes back: the parameters
	// replace the starting inventory. Slot n belongs to parameter 50 + n.
	EXPECT_EQ(param(54), 0);
	EXPECT_EQ(param(55), 1);
	EXPECT_EQ(param(56), 1);
	EXPECT_EQ(param(331), 4);
	EXPECT_EQ(param(337), 2);
	EXPECT_EQ(param(339), 1) << "corrected from the inventory";
	EXPECT_EQ(param(340), 1) << "corrected from parameter 7";
	EXPECT_TRUE(_ins->_fighters[0].inventory[5]);
	EXPECT_TRUE(_ins->_fighters[0].inventory[6]);
}

// Each mode starts its scene; the videos are missing here, so each plays nothing.
TEST_F(InsaneTest, EachModeStartsItsScene) {
	// In mode 2 the road choice is compared with the values of parameters 322 and 326: a match
	// starts scene 5, anything else here scene 4. In mode 3 both values lead to scene 6.
	const struct {
		int mode, roadChoice, scene, result;
		bool fightOnly;
	} cases[] = {{1, 0, 1, 0, false},  {2, 322, 5, 0, false}, {2, 326, 5, 0, false}, {2, 1, 4, 0, false},
	             {3, 326, 6, 0, false}, {3, 322, 6, 0, false}, {4, 0, 13, 0, true},   {5, 0, 24, 327, false},
	             {6, 0, 1, 0, false},  {10, 0, 26, 327, false}};
	Insane *ins = startFt();
	for (const auto &c : cases) {
		param(0, c.mode);
		// Modes 5 and 10 put the code of parameter 327 here when they start, and the rest leave it
		// at 0, so the value of the row before has to go.
		param(1, 0);
		param(2, c.roadChoice);
		param(322, 322);
		param(326, 326);
		param(327, 327);
		// Mode 4 sets this and the later rows expect it clear.
		ins->_fightOnly = 0;
		ins->runScene(233);
		EXPECT_EQ(ins->_currentScene, c.scene) << c.mode << " " << c.roadChoice;
		EXPECT_EQ(param(1), c.result) << c.mode;
		EXPECT_EQ(ins->_fightOnly != 0, c.fightOnly) << c.mode;
		EXPECT_FALSE(ins->_running);
	}
	// The count is made in mode 4 and has to outlast the three runs after it, modes 5, 6 and 10.
	EXPECT_EQ(ins->_enemies[0].timesMet, 1) << "the mine fight met its enemy";
}

TEST_F(InsaneTest, ThePcDemoWritesNothingBack) {
	startFt(true, false, false);
	param(0, 9);
	param(50, 1);
	param(337, 5);
	// Differs from the 5 in parameter 337, so a write-back would be noticed. Parameter 50 is 1
	// while slot 0 stays empty, which shows that the demo does not read the parameters either.
	_ins->_enemies[Scumm::EN_BOSS].timesMet = 3;
	_ins->runScene(232);
	EXPECT_EQ(param(50), 1);
	EXPECT_EQ(param(337), 5);
	EXPECT_EQ(_ins->_sceneRoom, 13);
	EXPECT_FALSE(_ins->_fighters[0].inventory[0]);
	EXPECT_TRUE(_ins->_fighters[0].inventory[4]);
}

TEST_F(InsaneTest, QueuedSwitchesStartAtTheNextWholeSecond) {
	std::vector<uint32_t> offsets;
	// One entry for each of the 1300 frames, as the seek position is looked up for the target
	// frame. Entry n holds 1000 + n, so the position also tells which entry was used.
	for (uint32_t i = 0; i < 1300; i++)
		offsets.push_back(1000 + i);
	writeFile("minedriv.flu", fluFile(2, true, offsets));
	Insane *ins = startFt();
	attach();
	// The target is the next multiple of 30 strictly after the start: 59 gives 60, and 0 gives 30.
	// If that is not below the frame count it becomes 0: 1290 would give 1320 of 1300, and 29
	// would give 30 of 30.
	const struct {
		int start, numFrames, frame;
	} cases[] = {{59, 1300, 60}, {0, 1300, 30}, {1290, 1300, 0}, {1259, 1300, 1260}, {29, 30, 0}};
	for (const auto &c : cases) {
		ins->_switchQueued = false;
		ins->queueSceneSwitch(1, ins->_minedrivFlu, "minedriv.san", 64, 0, c.start, c.numFrames);
		EXPECT_EQ(_player->_jumpFrame, c.frame) << c.start;
		EXPECT_EQ(_player->_seekPos, 1000 + c.frame) << c.start;
		// Starting from an offset adds 0x20 to the flags that the caller passed.
		EXPECT_EQ(ins->_setupFlags, 64 | 0x20);
	}

	// The first request waits for the frame start; later ones are refused.
	ins->_switchQueued = false;
	ins->queueSceneSwitch(2, nullptr, "mineexit.san", 64, 0, 0, 0);
	ins->queueSceneSwitch(4, nullptr, "tovista1.san", 64, 0, 0, 0);
	EXPECT_EQ(jumpedTo(), "mineexit.san");
	EXPECT_EQ(ins->_nextScene, 2);

	// So are requests while the scene data loads.
	ins->_switchQueued = false;
	ins->_sceneDataLoading = 1;
	// The jump to mineexit.san is still recorded from the request before and would be taken for a
	// new one.
	clearJump();
	ins->queueSceneSwitch(4, nullptr, "tovista1.san", 64, 0, 0, 0);
	EXPECT_EQ(jumpedTo(), "(none)");
	EXPECT_FALSE(ins->_switchQueued);
}

TEST_F(InsaneTest, TheFrameStartMakesTheQueuedSceneCurrent) {
	Insane *ins = startFt();
	attach();
	ins->_currentScene = 1;
	ins->queueSceneSwitch(2, nullptr, "mineexit.san", 64, 0, 0, 0);
	// Scene data is requested here as well. For scene 2 it is complete at once, so nothing is left
	// loading and the scene is not paused.
	ins->beforeFrame();
	EXPECT_EQ(ins->_currentScene, 2);
	EXPECT_EQ(ins->_previousScene, 1);
	EXPECT_FALSE(ins->_switchQueued);
	EXPECT_EQ(ins->_sceneDataLoading, 0);
	EXPECT_EQ(ins->_scenePaused, 0);

	// A fight without an enemy never gets its data: the scene stays paused behind the
	// loading picture, and switches are refused.
	ins->_currentEnemy = -1;
	ins->queueSceneSwitch(13, nullptr, "minefite.san", 64, 0, 0, 0);
	// Scene 13 becomes current all the same; its data request fails for enemy -1, so the costumes
	// stay pending and the pause is not lifted.
	ins->beforeFrame();
	EXPECT_EQ(ins->_currentScene, 13);
	EXPECT_EQ(ins->_costumesPending, 1);
	EXPECT_TRUE(ins->_loadingPicture);
	EXPECT_EQ(ins->_scenePaused, 1);
	EXPECT_TRUE(ins->_loadingFrame);
	const int frame = ins->_fighters[0].frame;
	ins->afterFrame(_player->_dst, 0, 5, 100);
	EXPECT_EQ(ins->_fighters[0].frame, frame) << "a paused scene does not count frames";
	EXPECT_EQ(_player->_dst[56 * 320 + 89], 1) << "the loading picture";
	clearJump();
	// The switch itself has been taken by beforeFrame, so this refusal comes from the data that is
	// still loading.
	ins->queueSceneSwitch(1, nullptr, "minedriv.san", 64, 0, 0, 0);
	EXPECT_EQ(jumpedTo(), "(none)");
}

// Holding a keypad key speeds the pointer up by quarter pixels to its cap.
TEST_F(InsaneTest, KeypadSteering) {
	Insane *ins = startFt();
	// The player's handler is 9, and row 9 of this array holds the pointer's x and y that the
	// keypad moves.
	ins->_enemyTauntFlags[9][0] = 100;
	ins->_enemyTauntFlags[9][1] = 50;
	_e->_keyHeldMap[275] = true; // keypad 6 (right)
	// The first call moves nothing because the speed is kept in quarter pixels and is still below
	// a whole one.
	const int moves[] = {0, 2, 3, 4, 4, 6};
	for (int m : moves) {
		const int before = ins->_enemyTauntFlags[9][0];
		ins->readKeyboardInput();
		EXPECT_EQ(ins->_enemyTauntFlags[9][0] - before, m);
	}
	for (int i = 0; i < 20; i++)
		ins->readKeyboardInput();
	// At the cap of 48 quarters each call moves the pointer 48 / 4 = 12 pixels.
	EXPECT_EQ(ins->_keySpeedX, 48);
	int before = ins->_enemyTauntFlags[9][0];
	ins->readKeyboardInput();
	EXPECT_EQ(ins->_enemyTauntFlags[9][0] - before, 12);
	EXPECT_EQ(ins->_enemyTauntFlags[9][1], 50);
	_e->_keyHeldMap[275] = false;
	ins->readKeyboardInput();
	// Releasing the key drops the speed from the cap to 3 in one call, less than a pixel, so the
	// pointer does not glide on.
	EXPECT_EQ(ins->_keySpeedX, 3);

	_e->_keyHeldMap[13] = true;
	EXPECT_EQ(ins->readKeyboardInput(), 1);
	// The result is a set of bits: key 13 gives 1 and key 9 gives 2. Key 13 is still held here, so
	// both together give 3.
	_e->_keyHeldMap[9] = true;
	EXPECT_EQ(ins->readKeyboardInput(), 3);
}

TEST_F(InsaneTest, SkipChunksTestTheFlags) {
	Insane *ins = startFt();
	attach();
	ins->setBit(3);
	ins->setBit(127);
	// The next object is skipped when exactly one of the two flags is set. With 3 and 127 set, the
	// pair 3 and 4 skips, but 3 and 127 does not. Numbers outside the table count as clear, so -1
	// with 3 skips.
	const struct {
		int first, second;
		bool skip;
	} cases[] = {{3, 0, true}, {4, 0, false}, {3, 4, true}, {4, 3, true}, {3, 127, false}, {4, 5, false},
	             {200, 0, false}, {-1, 3, true}, {0x7FFF, 0x7FFF, false}};
	for (const auto &c : cases) {
		// Set beforehand so that a false result proves that the chunk wrote it.
		_player->_skipNextObject = true;
		skipChunk(insaneSkip(c.first, c.second));
		EXPECT_EQ(_player->_skipNextObject, c.skip) << c.first << " " << c.second;
	}
	// The demo's chunk carries one 16-bit number, 2 bytes, where the full game reads two numbers,
	// 4 bytes. The two forms cannot be mixed.
	EXPECT_DEATH(skipChunk(insaneSkipDemo(3)), "Chunk size is inferior than minimum required size : 2 < 4");
	EXPECT_DEATH(skipChunk(insaneIact({3, 0})), "Chunk type is different from expected");
}

TEST_F(InsaneTest, ThePcDemoSkipsOnOneSignedFlag) {
	Insane *ins = startFt(true, false, false);
	attach("minedriv.san");
	ins->setBit(5);
	// 0xFFFF is -1 as a signed 16-bit number. Flag 5 is set, yet -5 does not skip, so the sign is
	// not simply dropped. The first row leaves the player skipping, which lets the second show
	// that the mark is cleared.
	const struct {
		int flag;
		bool skip;
	} cases[] = {{5, true}, {6, false}, {-5, false}, {0xFFFF, false}};
	for (const auto &c : cases) {
		skipChunk(insaneSkipDemo(c.flag));
		EXPECT_EQ(_player->_skipNextObject, c.skip) << c.flag;
	}
}

// Flag numbers come from the videos as any 16-bit value: outside the table they read clear
// and are not stored.
TEST_F(InsaneTest, FlagNumbersOutsideTheTable) {
	Insane *ins = startFt();
	for (int n : {-1, 128, 0x7FFF, -32768}) {
		ins->setBit(n);
		EXPECT_FALSE(ins->isBitSet(n)) << n;
		ins->clearBit(n);
	}
	// Runs after the stray numbers have been written, so one that wrapped into the table, such as
	// 128 landing on 0, would be found.
	for (int n = 0; n < 128; n++)
		EXPECT_FALSE(ins->isBitSet(n)) << "a stray number reached flag " << n;
	ins->setBit(0);
	ins->setBit(127);
	EXPECT_TRUE(ins->isBitSet(0));
	EXPECT_TRUE(ins->isBitSet(127));
	ins->clearBit(127);
	EXPECT_FALSE(ins->isBitSet(127));
}

// The escape key queues its scene's switch or ends the sequence with its code.
TEST_F(InsaneTest, TheEscapeKeyActsByScene) {
	// The vista road picks its dust crash by parameters 4 and 6: both give hitdust2, 6 alone
	// hitdust4, 4 alone hitdust1, neither hitdust3. For the turn-off, branch 3 + 14 is row 17, the
	// vista, and 1 + 14 is row 15, the ranch.
	const struct {
		const char *name;
		int scene, previous, branch, p4, p5, p6;
		const char *file; // null: the sequence ends
		int nextScene, result;
	} cases[] = {
	    {"road", 1, 0, 0, 0, 0, 0, "minedriv.san", 1, 0},
	    {"turn-off to the vista", 2, 1, 3, 0, 0, 0, "tovista1.san", 4, 0},
	    {"turn-off to the ranch", 2, 1, 1, 0, 0, 0, "toranch.san", 6, 0},
	    {"fight", 3, 0, 0, 0, 0, 0, "minedriv.san", 1, 0},
	    {"approach", 13, 0, 0, 0, 0, 0, "minedriv.san", 1, 0},
	    {"vista, both", 4, 0, 0, 1, 0, 1, "hitdust2.san", 14, 0},
	    {"vista, 6 only", 4, 0, 0, 0, 0, 1, "hitdust4.san", 14, 0},
	    {"vista, 4 only", 4, 0, 0, 1, 0, 0, "hitdust1.san", 14, 0},
	    {"vista, none", 4, 0, 0, 0, 0, 0, "hitdust3.san", 14, 0},
	    {"vista 2 passing", 5, 0, 0, 1, 0, 0, "vistthru.san", 15, 0},
	    {"vista 2 ends", 5, 0, 0, 0, 0, 0, nullptr, 0, 323},
	    {"ranch passing", 6, 0, 0, 1, 0, 0, "chasthru.san", 15, 0},
	    {"ranch ends", 6, 0, 0, 0, 1, 0, nullptr, 0, 324},
	    {"ranch chased out", 6, 0, 0, 0, 0, 0, "chasout.san", 15, 0},
	    {"back to the mine", 7, 0, 5, 0, 0, 0, "minedriv.san", 1, 0},
	    {"fish fear", 8, 0, 8, 0, 0, 0, "toranch.san", 6, 0},
	    {"beaten", 9, 0, 0, 0, 0, 0, "minedriv.san", 1, 0},
	    {"thrown", 10, 0, 0, 0, 0, 0, "minedriv.san", 1, 0},
	    {"passing after vista 2", 15, 5, 0, 0, 0, 0, "toranch.san", 6, 0},
	    {"passing after the ranch", 15, 6, 0, 0, 0, 0, "tovista1.san", 4, 0},
	    {"limousine", 16, 0, 0, 0, 0, 0, nullptr, 0, 326},
	    {"goggles on", 18, 0, 0, 0, 0, 0, "minedriv.san", 17, 0},
	    {"final fight lost", 23, 0, 0, 0, 0, 0, "rottfite.san", 21, 0},
	    {"opening", 24, 0, 0, 0, 0, 0, "rottfite.san", 21, 0},
	};
	Insane *ins = startFt();
	param(322, 322);
	param(323, 323);
	param(324, 324);
	param(326, 326);
	ins->readScriptParams();
	attach();
	// Needed because the key simply ends a sequence that is not running, whatever the scene.
	ins->_running = true;
	for (const auto &c : cases) {
		clearJump();
		_e->_videoSkipRequested = false;
		// A switch left waiting by the row before would make the key do nothing.
		ins->_switchQueued = false;
		ins->_currentScene = (uint8)c.scene;
		ins->_previousScene = (uint8)c.previous;
		ins->_branch = c.branch;
		ins->_fighters[0].damage = 7;
		param(1, 0);
		param(4, c.p4);
		param(5, c.p5);
		param(6, c.p6);
		ins->escapeKeyHandler();
		if (c.file) {
			EXPECT_EQ(jumpedTo(), c.file) << c.name;
			EXPECT_EQ(ins->_nextScene, c.nextScene) << c.name;
			EXPECT_FALSE(_e->_videoSkipRequested) << c.name;
		} else {
			EXPECT_EQ(jumpedTo(), "(none)") << c.name;
			EXPECT_TRUE(_e->_videoSkipRequested) << c.name;
			EXPECT_EQ(param(1), c.result) << c.name;
		}
		if (c.scene == 9 || c.scene == 10 || c.scene == 23) {
			EXPECT_EQ(ins->_fighters[0].damage, 0) << c.name;
		}
	}
	// The loop never resets parameter 3, so it still holds what the limousine row wrote next to
	// its 326 in parameter 1.
	EXPECT_EQ(param(3), 322) << "the limousine's second code";

	// Nothing for the scenes without an action, for passing after another scene, and for
	// rows of the branch table that do not exist.
	const struct {
		// Branch -14 gives row 0 and branch 0 gives row 14 for the turn-off, both holes. Scene 7
		// uses the branch as the row, so 6 is a hole, while 40 and -3 must be refused before the
		// table is read.
		int scene, previous, branch;
	} quiet[] = {{11, 0, 0}, {15, 1, 0}, {2, 0, -14}, {2, 0, 0}, {7, 0, 6}, {8, 0, 7}, {7, 0, 40}, {7, 0, -3}};
	for (const auto &q : quiet) {
		clearJump();
		_e->_videoSkipRequested = false;
		ins->_switchQueued = false;
		ins->_currentScene = (uint8)q.scene;
		ins->_previousScene = (uint8)q.previous;
		ins->_branch = q.branch;
		ins->escapeKeyHandler();
		EXPECT_EQ(jumpedTo(), "(none)") << q.scene << " " << q.branch;
		EXPECT_FALSE(ins->_switchQueued);
		EXPECT_FALSE(_e->_videoSkipRequested);
	}

	// Nor while a switch waits or the scene data loads.
	ins->_currentScene = 1;
	// Pass 0 has a switch waiting and pass 1 a paused scene. Scene 1 would otherwise queue the
	// road, so an empty jump shows that the key was ignored.
	for (int state = 0; state < 2; state++) {
		clearJump();
		ins->_switchQueued = state == 0;
		ins->_scenePaused = state == 1;
		ins->escapeKeyHandler();
		EXPECT_EQ(jumpedTo(), "(none)");
	}
}

TEST_F(InsaneTest, TheEscapeKeyEndsADemoOrAnIdleSequence) {
	Insane *ins = startFt();
	attach();
	ins->_running = false;
	ins->escapeKeyHandler();
	EXPECT_TRUE(_e->_videoSkipRequested);

	ins->_running = true;
	_e->_videoSkipRequested = false;
	// Set after startFt, so this engine has the full game's data and differs in the feature flag
	// alone. Scene 1 would queue the road here; the demo ends the sequence instead.
	_e->_gameFeatures |= Scumm::GF_DEMO_VERSION;
	clearJump();
	ins->escapeKeyHandler();
	EXPECT_TRUE(_e->_videoSkipRequested);
	EXPECT_EQ(jumpedTo(), "(none)");
}

} // namespace insane_test
} // End of namespace ScummTest
