// The builder's small adventure in the CD edition's layout, played from start to end
// through the engine's main loop as a player would: pointer moves and clicks on what the
// screen shows. The game keeps no saves, so the middle of the play is a quit and a new
// engine on the same folder, which must start the game afresh. Each step checks the frame
// the platform got, the goblin's cell and frame, the pocket, the samples on the mixer and
// the CD ranges asked for.
#include "adventure_play.h"

#include "support/gob/gob_adventure.h"

namespace game_play_test {

using namespace GobTest;
typedef AdventureLayout L;

class GobAdventurePlay : public AdventurePlay {
protected:
	void SetUp() override {
		AdventurePlay::SetUp();
		ASSERT_TRUE(writeAdventure(_game.path()));
		_md5 = md5Text(_game.file("intro.stk"));
		_table[0] = {"gob1", "Gobliiins (CD)", 0x11, _md5.c_str()};
		_table[1] = {nullptr, nullptr, 0, nullptr};
		_font = adventureFont();
	}
	Gob::Gob_ObjDesc *goblin0() { return goblin(0); }

	// The title screen, checked, then a click.
	PlayStep title(uint32_t *frame) {
		return {"the title screen",
		        [this] { return inTot("intro.tot") && _system.updateCount > 0 && showsText(L::title(), L::kTitleX, L::kTitleY, 9); },
		        [this, frame] {
			        EXPECT_EQ(px(300, 190), 9) << "the title's background";
			        EXPECT_EQ(px(5, 5), 9) << "no cursor is loaded: the blank one under the pointer shows the background";
			        *frame = sum(0, 0, 320, 200);
			        EXPECT_TRUE(cd().cdPlaying);
			        EXPECT_EQ(cd().cdStart, L::kTitleFirst) << "the title music";
			        EXPECT_EQ(cd().cdDuration, 750);
			        EXPECT_EQ(_sounded.count(4000), 1u) << "the title's sample sounded";
			        click(160, 100);
		        }};
	}
	// Room one as it starts, checked.
	PlayStep roomOne(const std::function<void()> &then) {
		return {"room one",
		        [this] { return inTot("avt001.tot") && standing() && goblin0()->left != 0; },
		        [this, then] {
			        EXPECT_EQ(px(200, 180), L::kRoom1Floor);
			        EXPECT_EQ(px(200, 100), L::kRoom1Wall);
			        EXPECT_EQ(px(5, 5), 3) << "the sky";
			        EXPECT_EQ(px(45, 45), 11) << "the window of the room's static";
			        EXPECT_EQ(px(L::kKeyX + 4, L::kKeyY + 1), 14) << "the key lies on the floor";
			        EXPECT_EQ(px(L::kDoorX + 10, L::kDoorY + 10), 13) << "the door is shut";
			        EXPECT_EQ(goblinCell(), std::make_pair(L::kGoblinCellX, L::kGoblinCellY));
			        const int gx = goblin0()->left, gy = goblin0()->top;
			        EXPECT_EQ(gx, L::kGoblinCellX * 12);
			        EXPECT_EQ(goblin0()->bottom, L::kGoblinCellY * 6 + 6) << "the goblin's feet below its cell";
			        EXPECT_EQ(px(gx + 4, gy + 1), 14) << "the goblin's head";
			        EXPECT_EQ(Gob::gob_itemIdInPocket, 0) << "the pocket is empty";
			        EXPECT_EQ(Gob::gob_itemObjInPocket, -1);
			        EXPECT_TRUE(cd().cdPlaying);
			        EXPECT_EQ(cd().cdStart, L::kRoom1First) << "the room's music";
			        then();
		        }};
	}

};

TEST_F(GobAdventurePlay, TheGameIsPlayedToItsEnd) {
	// First run: the title, room one, then the player quits.
	uint32_t firstTitle = 0, secondTitle = 0;
	ASSERT_TRUE(play({title(&firstTitle), roomOne([this] { event(OSystem::kEventQuit, 0, 0); })}));
	EXPECT_GE(_system.quitCount, 1);

	// A new engine on the same folder: the game starts as it did, the key on the floor.
	_sounded.clear();
	const int quits = _system.quitCount;
	
	std::vector<PlayStep> steps = {
	    title(&secondTitle), roomOne([this] { click(L::kKeyX + 1, L::kKeyY + 1); }),
	    walksToKey(),
	    hasKey(L::kPickSamples, [this] { click(L::kDoorX + 2, L::kDoorY + 2); }),
	    opensDoor(L::kDoorSamples),
	    {"room two",
	     [this] { return inTot("avt002.tot") && standing() && goblin0()->left != 0; },
	     [this] {
		     EXPECT_EQ(px(200, 180), L::kRoom2Floor);
		     EXPECT_EQ(px(5, 5), 1);
		     EXPECT_EQ(goblinCell(), std::make_pair(L::kGoblinCellX, L::kGoblinCellY));
		     EXPECT_EQ(cd().cdStart, L::kRoom2First) << "room two's music";
		     click(L::kChestCellX * 12 + 5, L::kChestCellY * 6 + 2);
	     }},
	    {"the end", [this] { return inTot("avt002.tot") && showsText(L::endText(), L::kEndX, L::kEndY, 1); },
	     [this] { EXPECT_EQ(goblinCell(), std::make_pair(L::kChestCellX, L::kChestCellY)); }, 0},
	};
	ASSERT_TRUE(play(steps));
	EXPECT_EQ(secondTitle, firstTitle) << "the second start shows the same title";
	EXPECT_EQ(_system.quitCount, quits + 1) << "the script's end ended the game";
	EXPECT_EQ(_digest.pictures, 0xfac354a7b5a7f05aull) << std::hex << "0x" << _digest.pictures;
}

} // End of namespace game_play_test
