// The builder's small Gobliins 2 adventure in the floppy edition's layout, played from
// start to end through the engine's main loop with pointer moves, clicks and keys on what
// the screen shows: the title with its tune on the speaker and its sample, room one where
// the first goblin takes the key and the game is saved with its own key, a quit, a new
// engine on the same folder that continues the save, the door opened with the key, and
// room two where control goes to the second goblin, whose walk to the chest starts the
// finale, a MULT with a sound key, and then the end.
#include "adventure_play.h"

#include "base/gameDetector.h"
#include "common/fs.h"
#include "gob/mult.h"
#include "support/gob/gob2_adventure.h"
#include "support/gob/gob_adventure.h"

namespace game_play_gob2_test {

using namespace GobTest;
typedef Gob2Layout L;

class Gob2AdventurePlay : public AdventurePlay {
protected:
	void SetUp() override {
		AdventurePlay::SetUp();
		ASSERT_TRUE(writeGob2Adventure(_game.path()));
		// No released edition is this game's: it runs with the default features.
		_editions = Gob::gobGames;
		_font = adventureFont();
	}

	std::string saveText() { return fileText(L::saveFile()); }
	// Where the first goblin stood when control went to the second.
	std::pair<int, int> _firstAt;

	// The title screen, checked, then a click on the choice.
	PlayStep title(bool offersContinue, uint32_t *frame, int clickY) {
		return {"the title screen",
		        [this] {
			        return inTot("intro.tot") && showsText(L::title(), L::kTitleX, L::kTitleY, L::kTitleBack) &&
			               _tones.size() >= L::tune().size() && !_engine->_mixer->isSoundHandleActive(Gob::snd_speakerHandle);
		        },
		        [this, offersContinue, frame, clickY] {
			        EXPECT_TRUE(showsText(L::newGame(), L::kNewX, L::kNewY, L::kTitleBack));
			        EXPECT_EQ(showsText(L::continueGame(), L::kContinueX, L::kContinueY, L::kTitleBack), offersContinue)
			            << "continuing is offered only once a save exists";
			        EXPECT_EQ(px(300, 190), L::kTitleBack);
			        *frame = sum(0, 0, 320, 120);
			        // The tune: one half-wave length per note at the mixer's rate.
			        const uint32_t rate = _engine->_mixer->getOutputRate();
			        std::vector<uint32_t> notes;
			        for (int f : L::tune())
				        notes.push_back(rate / (2 * (uint32_t)f));
			        EXPECT_EQ(std::vector<uint32_t>(_tones.begin(), _tones.begin() + (long)notes.size()), notes);
			        EXPECT_EQ(_sounded.count(L::kTitleSamples), 1u) << "the title's sample from its EXT file";
			        EXPECT_FALSE(cd().cdPlaying) << "no CD track list: no CD music";
			        click(160, clickY);
		        }};
	}
	bool roomOneStands() { return inTot("salle1.tot") && standing() && goblin()->left != 0; }
	// Room one as it starts: its picture, the door shut, the goblins on their cells.
	void checkRoomOne() {
		EXPECT_EQ(px(200, 180), L::kRoom1Floor);
		EXPECT_EQ(px(200, 100), L::kRoom1Wall);
		EXPECT_EQ(px(5, 30), 3) << "the sky";
		EXPECT_EQ(px(45, 45), 11) << "the window of the room's static";
		EXPECT_EQ(px(L::kDoorX + 10, L::kDoorY + 10), 13) << "the door is shut";
		EXPECT_EQ(goblinCell(), std::make_pair(L::kGoblinCellX, L::kGoblinCellY));
		EXPECT_EQ(goblinCell(1), std::make_pair(L::kSecondCellX, L::kSecondCellY));
		const int gx = goblin()->left, gy = goblin()->top;
		EXPECT_EQ(gx, L::kGoblinCellX * 12);
		EXPECT_EQ(goblin()->bottom, L::kGoblinCellY * 6 + 6) << "the goblin's feet below its cell";
		EXPECT_EQ(px(gx + 4, gy + 1), 14) << "the goblin's head";
		EXPECT_EQ(Gob::gob_currentGoblin, 0) << "the first goblin is steered";
	}
};

TEST_F(Gob2AdventurePlay, TheDetectorOffersTheSecondGame) {
	FSList files = FilesystemNode(Common::String(_game.path().c_str())).listDir(AbstractFilesystemNode::kListAll);
	const DetectedGameList found = Gob::detectGobGames(files);
	ASSERT_EQ(found.size(), 2) << "an unknown intro.stk offers both games";
	EXPECT_STREQ(found[1].gameid, "gob2");
	EXPECT_STREQ(found[1].description, "Gobliins 2");
	makeEngine(false);
	EXPECT_EQ(_engine->_features, Gob::kFeaturesGob1) << "an unknown edition runs with the default features";
}

TEST_F(Gob2AdventurePlay, TheGameIsSavedMidwayAndFinishedFromTheSave) {
	uint32_t firstTitle = 0, secondTitle = 0;
	// First run: a new game; the goblin takes the key, the player saves and quits.
	std::vector<PlayStep> first = {
	    title(false, &firstTitle, L::kContinueY + 4),
	    {"the title waits on", [this] { return inTot("intro.tot") && !_releaseAt; },
	     [this] {
		     EXPECT_FALSE(showsText(L::continueGame(), L::kContinueX, L::kContinueY, L::kTitleBack))
		         << "with no save, the continue choice does nothing";
		     click(160, L::kNewY + 4);
	     },
	     500},
	    {"room one",
	     [this] { return roomOneStands(); },
	     [this] {
		     checkRoomOne();
		     EXPECT_EQ(px(L::kKeyX + 4, L::kKeyY + 1), 14) << "the key lies on the floor";
		     EXPECT_EQ(Gob::gob_itemIdInPocket, 0) << "the pocket is empty";
		     click(L::kKeyX + 1, L::kKeyY + 1);
	     }},
	    walksToKey(),
	    hasKey(L::kPickSamples,
	           [this] {
		           EXPECT_EQ(saveText(), "") << "nothing saved yet";
		           press(L::kSaveKey);
	           }),
	    {"the game is saved", [this] { return showsText(L::saved(), L::kSavedX, L::kSavedY, 3); },
	     [this] {
		     const std::string save = saveText();
		     ASSERT_EQ(save.size(), (size_t)L::kSaveCells * 4) << "the save in the game folder";
		     EXPECT_EQ(le32At(save, 0), L::kSaveMagic);
		     EXPECT_EQ(le32At(save, 4), 1) << "the key is carried";
		     EXPECT_EQ(le32At(save, 8), 1) << "in room one";
		     event(OSystem::kEventQuit, 0, 0);
	     }},
	};
	ASSERT_TRUE(play(first));
	const int quits = _system.quitCount;
	EXPECT_GE(quits, 1);

	// A new engine on the same folder continues the save.
	_sounded.clear();
	_tones.clear();
	std::vector<PlayStep> second = {
	    title(true, &secondTitle, L::kContinueY + 4),
	    {"room one from the save",
	     [this] { return roomOneStands(); },
	     [this] {
		     checkRoomOne();
		     EXPECT_EQ(Gob::gob_itemIdInPocket, 1) << "the key is in the pocket again";
		     EXPECT_EQ(Gob::gob_itemObjInPocket, 0);
		     EXPECT_NE(px(L::kKeyX + 4, L::kKeyY + 1), 14) << "and not on the floor";
		     click(L::kDoorX + 2, L::kDoorY + 2);
	     }},
	    opensDoor(L::kDoorSamples),
	    {"room two",
	     [this] { return inTot("salle2.tot") && standing() && goblin()->left != 0; },
	     [this] {
		     EXPECT_EQ(px(200, 180), L::kRoom2Floor);
		     EXPECT_EQ(px(200, 100), L::kRoom2Wall);
		     EXPECT_EQ(px(5, 30), 5) << "room two's sky";
		     EXPECT_EQ(goblinCell(), std::make_pair(L::kGoblinCellX, L::kGoblinCellY));
		     // A click on the second goblin's body hands it control.
		     click(goblin(1)->left + 6, goblin(1)->bottom - 12);
	     }},
	    {"the second goblin is steered", [] { return Gob::gob_currentGoblin == 1; },
	     [this] {
		     EXPECT_EQ(Gob::VAR(106), 1u);
		     EXPECT_EQ(goblin(0)->state, 21) << "the first goblin rests";
		     click(L::kChestCellX * 12 + 5, L::kChestCellY * 6 + 2);
	     }},
	    {"the second goblin walks", [] { return Gob::gob_pathExistence != 0; },
	     [this] { _firstAt = {goblin(0)->left, goblin(0)->top}; }, 0},
	    {"the finale",
	     [] { return Gob::mult_multData && Gob::mult_frame > L::kFanfareFrame && Gob::mult_frame < L::kWalkFrame; },
	     [this] {
		     EXPECT_EQ(goblinCell(1), std::make_pair(L::kChestCellX, L::kChestCellY)) << "the second goblin at the chest";
		     EXPECT_EQ(px(L::kFinaleX + 5, L::kFinaleY + 10), 12) << "the acting goblin of the MULT";
		     EXPECT_EQ(px(L::kFinaleX + 0, L::kFinaleY + 6), 12) << "its arms";
		     EXPECT_NE(px(_firstAt.first + 4, _firstAt.second + 1), 14) << "the room's goblins are gone";
		     EXPECT_EQ(px(200, 180), L::kRoom2Floor) << "over the room's picture";
		     EXPECT_EQ(_sounded.count(L::kFanfareSamples), 1u) << "the fanfare of the sound key";
	     },
	     0},
	    {"the end", [this] { return inTot("salle2.tot") && showsText(L::endText(), L::kEndX, L::kEndY, 5); },
	     [this] {
		     EXPECT_EQ(Gob::mult_multData, nullptr) << "the finale was freed";
		     EXPECT_EQ(px(L::kWalkX + 4, L::kFinaleY + 1), 14) << "the goblin walked on at the finale's end";
		     EXPECT_NE(px(L::kFinaleX + 5, L::kFinaleY + 10), 12) << "and left the acting place";
	     },
	     0},
	};
	ASSERT_TRUE(play(second));
	EXPECT_EQ(secondTitle, firstTitle) << "the title above the choices is the same";
	EXPECT_EQ(_system.quitCount, quits + 1) << "the script's end ended the game";
	EXPECT_EQ(saveText().size(), (size_t)L::kSaveCells * 4) << "the save is kept";
	EXPECT_EQ(_digest.pictures, 0xfdfd77245f5e8199ull) << std::hex << "0x" << _digest.pictures;
}

TEST_F(Gob2AdventurePlay, ADamagedSaveIsNotContinuedAndIsKept) {
	// Cut short, or of another game: the title offers it, but continuing does nothing.
	const std::string shortSave = std::string("GOB2\1\0\0\0", 8);
	const std::string otherGame = std::string(L::kSaveCells * 4, '\7');
	for (const std::string &damaged : {shortSave, otherGame}) {
		SCOPED_TRACE(damaged.size());
		_game.writeFile(L::saveFile(), damaged);
		uint32_t frame = 0;
		ASSERT_TRUE(play({title(true, &frame, L::kContinueY + 4),
		                  {"the title waits on", [this] { return inTot("intro.tot") && !_releaseAt; },
		                   [this] { click(160, L::kNewY + 4); }, 500},
		                  {"a new game", [this] { return roomOneStands(); },
		                   [this] {
			                   EXPECT_EQ(Gob::gob_itemIdInPocket, 0) << "nothing of the damaged save";
			                   EXPECT_EQ(px(L::kKeyX + 4, L::kKeyY + 1), 14) << "the key lies on the floor";
			                   event(OSystem::kEventQuit, 0, 0);
		                   }}}));
		EXPECT_EQ(saveText(), damaged) << "the damaged save is left as it was";
		_sounded.clear();
		_tones.clear();
	}
}

} // End of namespace game_play_gob2_test
