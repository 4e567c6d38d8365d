// The scripted scene animations: their tables, rows placed on bobs 5 to 7, sound spacing,
// the shake, looping and the stop request.
#include "queen/sceneanim.h"

#include "queen/graphics.h"
#include "queen/logic.h"
#include "queen/queen.h"
#include "queen/sound.h"

#include "queen_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QueenTest;
using Queen::SceneAnimation;

namespace {

// Room 2's animation is prepared but left stopped: a test starts it with state(1) and then steps
// it row by row through the update methods.
class QueenSceneAnim : public ::testing::Test {
protected:
	void SetUp() override {
		std::map<std::string, std::string> e = smallWorldEntries(smallWorld(), "CEM10");
		// room 2's effect is effect 7: one short sample
		e["96SSSSSS.SB"] = std::string(110, 'h') + std::string(4, (char)0x80);
		folder.reset(new GameFolder(e, "CEM10", 0));
		harness.reset(new EngineHarness(folder->dir.path(), true));
		vm()->logic()->currentRoom(2);
		anim()->prepareAnimation();
	}
	void TearDown() override { harness.reset(); }
	Queen::QueenEngine *vm() { return harness->engine; }
	SceneAnimation *anim() { return vm()->sceneAnimation(); }
	// Lets the sample that plays end.
	void drain() {
		// Pulls 8 times 8192 bytes through the mixer by hand, so that one row's effect has ended
		// before the next row may start another.
		byte buf[8192];
		for (int i = 0; i < 8; ++i)
			harness->system.mix(buf, sizeof(buf));
	}

	std::unique_ptr<GameFolder> folder;
	std::unique_ptr<EngineHarness> harness;
};

} // End of anonymous namespace

TEST(QueenSceneTables, EndsAndTellingRows) {
	ASSERT_EQ(75, SceneAnimation::loopingSceneRows());
	const int rows[3] = { 46, 55, 79 };
	for (int t = 0; t < 3; ++t) {
		ASSERT_EQ(rows[t], SceneAnimation::shakingSceneRows(t));
		// Sound 99 marks the last row, such as row 45 of table 0's 46; the loop below checks that
		// it comes nowhere earlier.
		EXPECT_EQ(99, SceneAnimation::shakingSceneRow(t, rows[t] - 1).sfx);
		for (int i = 0; i < rows[t] - 1; ++i)
			EXPECT_NE(99, SceneAnimation::shakingSceneRow(t, i).sfx);
	}
	EXPECT_EQ(99, SceneAnimation::loopingSceneRow(74).sfx);
	const SceneAnimation::Row &loop0 = SceneAnimation::loopingSceneRow(0);
	EXPECT_EQ(310, loop0.obj1[0]);
	EXPECT_EQ(105, loop0.obj1[1]);
	EXPECT_EQ(1, loop0.obj1[2]);
	EXPECT_EQ(314, loop0.obj2[0]);
	EXPECT_EQ(17, loop0.obj2[2]);
	EXPECT_EQ(366, loop0.fx[0]);
	const SceneAnimation::Row &shake0 = SceneAnimation::shakingSceneRow(0, 0);
	EXPECT_EQ(187, shake0.obj2[0]);
	EXPECT_EQ(-23, shake0.obj2[2]);
	EXPECT_EQ(46, shake0.fx[2]);
}

TEST_F(QueenSceneAnim, NothingWhileStopped) {
	Queen::BobSlot *b5 = vm()->graphics()->bob(5);
	// Row 0 of the looping table would set x to 310, so a 1 that stays shows that nothing was
	// placed.
	b5->x = 1;
	anim()->updateLoopingScene();
	anim()->updateShakingScene();
	EXPECT_EQ(1, b5->x);
	EXPECT_EQ(0, anim()->index());
}

TEST_F(QueenSceneAnim, LoopingSceneRowsAndRestart) {
	anim()->state(1);
	anim()->updateLoopingScene();
	const Queen::BobSlot *b5 = vm()->graphics()->bob(5);
	const Queen::BobSlot *b6 = vm()->graphics()->bob(6);
	const Queen::BobSlot *b7 = vm()->graphics()->bob(7);
	EXPECT_EQ(310, b5->x);
	EXPECT_EQ(105, b5->y);
	// Each bob adds a base to its row's frame: 1 in obj1 shows as 41, 17 in obj2 as 47.
	EXPECT_EQ(41, b5->frameNum);
	EXPECT_EQ(47, b6->frameNum);
	EXPECT_EQ(42, b7->frameNum);
	EXPECT_TRUE(b5->active && b6->active && b7->active);
	// Row 0 is already shown, so 74 more updates run through row 74, which sends the index back to
	// 0.
	for (int i = 1; i < 75; ++i) {
		anim()->updateLoopingScene();
		drain();
	}
	EXPECT_EQ(0, anim()->index()) << "back at row 0 after the last row";
	anim()->updateLoopingScene();
	EXPECT_EQ(310, b5->x);
	EXPECT_EQ(1, anim()->index());
}

TEST_F(QueenSceneAnim, EffectsAtLeastEightRowsApart) {
	// which effect rows of the looping table sound: the first, then none within 8 rows
	int last = 0;
	std::vector<int> expected;
	for (int i = 0; i < 75; ++i) {
		if (SceneAnimation::loopingSceneRow(i).sfx != 2)
			continue;
		const int index = i + 1; // the row counter has moved on when the effect plays
		// index starts at 1, so 0 can stand for no effect yet. After one at index 1 the next can
		// sound from index 9; effect rows dropped in between do not move last, so they do not
		// lengthen the wait.
		if (last == 0 || index - last >= 8) {
			expected.push_back(i);
			last = index;
		}
	}
	ASSERT_GE(expected.size(), 2u);

	anim()->state(1);
	std::vector<int> played;
	for (int i = 0; i < 75; ++i) {
		const Audio::SoundHandle before = vm()->sound()->sfxHandle();
		const bool wasActive = vm()->_mixer->isSoundHandleActive(before);
		anim()->updateLoopingScene();
		const Audio::SoundHandle after = vm()->sound()->sfxHandle();
		// A new effect shows as a changed handle, or as the same handle turning active after being
		// silent before the update.
		if (after != before || (!wasActive && vm()->_mixer->isSoundHandleActive(after)))
			played.push_back(i);
		drain();
	}
	EXPECT_EQ(expected, played);
	int close = 0;
	// Unlike last above, prev follows every effect row; -100 keeps the first from counting as
	// close. Without a close pair the comparison above would not test the spacing.
	for (int i = 0, prev = -100; i < 75; ++i) {
		if (SceneAnimation::loopingSceneRow(i).sfx == 2) {
			if (i - prev < 8)
				++close;
			prev = i;
		}
	}
	EXPECT_GT(close, 0) << "the table holds two effects closer than 8 rows";
}

TEST_F(QueenSceneAnim, ShakingSceneStopsAtItsTableEnd) {
	anim()->state(1);
	anim()->updateShakingScene();
	const Queen::BobSlot *b6 = vm()->graphics()->bob(6);
	EXPECT_EQ(187, b6->x);
	// The row holds -23: 23 plus 40 gives frame 63, and the sign sets xflip.
	EXPECT_EQ(63, b6->frameNum);
	EXPECT_TRUE(b6->xflip) << "negative frames are mirrored";

	anim()->state(2);
	bool shook = false;
	// Counts the update made above, so the total can equal the table's 46 rows.
	int steps = 1;
	const int rows = SceneAnimation::shakingSceneRows(0);
	// The limit makes a stop that never comes fail the checks below instead of looping forever.
	while (anim()->state() != 0 && steps < 1000) {
		// Index and sound are read before the update, which moves the index on and resets it at
		// the table's end.
		const int index = anim()->index();
		const int sfx = SceneAnimation::shakingSceneRow(anim()->shakingScene(), index).sfx;
		anim()->updateShakingScene();
		drain();
		++steps;
		if (sfx == 1 || sfx == 3) {
			EXPECT_EQ(3, harness->system.shakePos);
			shook = true;
		}
		if (anim()->state() != 0)
			EXPECT_NE(99, sfx);
		else
			EXPECT_EQ(99, sfx);
	}
	EXPECT_EQ(rows, steps) << "the request waits for the row that ends the table";
	EXPECT_TRUE(shook);
	EXPECT_EQ(0, anim()->index());
	const int table = anim()->shakingScene();
	EXPECT_TRUE(table >= 0 && table <= 2);
}
