// The story on the real data inside the temple: its doors, Ian in his cage, the oracle and the
// crystal skull, and Frank's men waiting at the way out.
#include "story_fixture.h"
#include "story_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QueenTest;

void QueenStory::playTheTemple() {
	Happened h;
	// The sarcophagus: a gnarled vine cut from it, and it moves aside to a way down.
	h = act(kStoryUse, {item(Inv::kKnife), Obj::kSarcophagus});
	EXPECT_TRUE(carries("gnarled vine"));
	h = act(kStoryClose, {Obj::kSarcophagus});
	EXPECT_TRUE(h.played("gm.CUT"));
	h = act(kStoryMove, {Obj::kSarcophagus});
	EXPECT_TRUE(h.played("c50e.CUT"));
	EXPECT_TRUE(h.saidOne("Whew, that was hard work!"));
	h = act(kStoryWalkTo, {Obj::kSarcophagus});
	ASSERT_EQ(51, logic()->currentRoom());
	EXPECT_TRUE(h.played("c50f.CUT"));
	// Tree sap in the fountain's head lets the blue jewel out.
	h = act(kStoryUse, {item(Inv::kKnife), Obj::kTreeSap});
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	h = act(kStoryPickUp, {Obj::kTreeSap});
	EXPECT_TRUE(carries("tree sap"));
	h = act(kStoryUse, {item(Inv::kTreeSap), Obj::kFountainHead});
	EXPECT_TRUE(h.played("c51b.CUT"));
	EXPECT_FALSE(carries("tree sap"));
	h = act(kStoryPickUp, {Obj::kBlueJewel});
	EXPECT_TRUE(carries("blue jewel"));
	h = act(kStoryPickUp, {Obj::kTreeSap});
	EXPECT_TRUE(carries("tree sap"));
	// Ian in his cage across the glowing pit; the stone disc prised out with the hand puppet.
	h = act(kStoryWalkTo, {Obj::kDoorT10ToT26}, {"How do I get over to where", "Can I have a look at the", "How long have you been"});
	ASSERT_EQ(100, logic()->currentRoom());
	EXPECT_TRUE(h.played("c100a.CUT"));
	EXPECT_EQ(std::vector<std::string>{"ian1.dog"}, h.talks);
	EXPECT_TRUE(h.saidOne("Hey, over here!"));
	h = act(kStoryWalkTo, {Obj::kDoorT26ToT27});
	ASSERT_EQ(101, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kHandPuppet), Obj::kStoneDisc});
	EXPECT_TRUE(h.played("c101a.CUT"));
	EXPECT_TRUE(carries("stone disc"));
	EXPECT_TRUE(h.saidOne("I think I just fried the hand puppet..."));
	walkThrough({{Obj::kDoorT27ToT26, 100}, {Obj::kDoorT26ToT10, 51}});
	// The lever down to the great statue: the disc and the vine on the spindle, the pulley worked
	// with the bat, and the pick by the stone slab.
	h = act(kStoryUse, {Obj::kLeverT10});
	ASSERT_EQ(47, logic()->currentRoom());
	EXPECT_TRUE(h.played("c51a.CUT"));
	EXPECT_TRUE(h.saidOne("Whoah, what a trip!"));
	h = act(kStoryWalkTo, {Obj::kIncrediblyLargeStoneStatue});
	ASSERT_EQ(99, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kStoneDisc), Obj::kSpindle});
	EXPECT_FALSE(carries("stone disc"));
	h = act(kStoryUse, {item(Inv::kGnarledVine), Obj::kSpindle});
	EXPECT_FALSE(carries("gnarled vine"));
	walkThrough({{Obj::kExitT25ToT5, 47}, {Obj::kStoneHandT5ToT6, 99}});
	h = act(kStoryUse, {Obj::kLooseVines, Obj::kPulley});
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	h = act(kStoryUse, {item(Inv::kBat), Obj::kPulley});
	EXPECT_TRUE(h.played("c99e.CUT"));
	h = act(kStoryWalkTo, {Obj::kStoneSlab});
	ASSERT_EQ(100, logic()->currentRoom());
	h = act(kStoryPickUp, {Obj::kPick});
	EXPECT_TRUE(carries("pick"));
	h = act(kStoryWalkTo, {Obj::kDoorT26ToT25});
	ASSERT_EQ(99, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kBat), Obj::kPulley});
	EXPECT_TRUE(h.played("c99f.CUT"));
	walkThrough({{Obj::kDoorT25ToT5, 47}, {Obj::kIncrediblyLargeStoneStatue, 99}, {Obj::kDoorT25ToT8, 48}});
	// A stalactite, flint and a hole broken with the pick; a torch from the wrappings and the arm
	// bone, lit.
	h = act(kStoryUse, {item(Inv::kPick), Obj::kStalactite});
	EXPECT_TRUE(h.played("c48a.CUT"));
	h = act(kStoryPickUp, {Obj::kFlint});
	EXPECT_TRUE(carries("flint"));
	h = act(kStoryUse, {item(Inv::kPick), Obj::kHoleT8});
	EXPECT_TRUE(h.played("c48c.CUT"));
	EXPECT_TRUE(h.saidOne("Looks like I hit pay dirt!"));
	h = act(kStoryUse, {item(Inv::kFlint), item(Inv::kLighter)});
	EXPECT_FALSE(carries("flint"));
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	h = act(kStoryWalkTo, {Obj::kHoleT8});
	ASSERT_EQ(49, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kMummyWrappings), item(Inv::kArmBone)});
	EXPECT_TRUE(carries("makeshift torch"));
	EXPECT_TRUE(carries("rest of wrappings"));
	EXPECT_FALSE(carries("arm bone"));
	EXPECT_FALSE(carries("mummy wrappings"));
	h = act(kStoryUse, {item(Inv::kLighter), item(Inv::kMakeshiftTorch)});
	EXPECT_TRUE(carries("lit torch"));
	EXPECT_FALSE(carries("makeshift torch"));
	walkThrough({{Obj::kDoorT9ToT8, 48}, {Obj::kDoorT8ToT25, 99}, {Obj::kExitT25ToT5, 47}, {Obj::kStoneHandT5, 52}, {Obj::kDoorT11ToT12, 53}});
	// The torch scares the snake away; Ian's lever, Ian talked into untying the cage.
	h = act(kStoryUse, {item(Inv::kMakeshiftTorch), Obj::kSnake});
	EXPECT_TRUE(h.played("c53a.CUT"));
	EXPECT_TRUE(h.saidOne("YOU'RE LUCKY I DIDN'T DEEP FRY YOU, PAL!"));
	walkThrough({{Obj::kDoorT12ToT24, 98}, {Obj::kDoorT24ToT26, 100}});
	h = act(kStoryUse, {Obj::kLeverT26});
	EXPECT_TRUE(h.played("c100c.CUT"));
	EXPECT_TRUE(h.saidOne("Nothing happened!"));
	h = act(kStoryTalkTo, {Obj::kIan}, {"I've got an idea!", "I'd like you to untie the"});
	EXPECT_TRUE(h.played("c100b.CUT"));
	EXPECT_EQ(std::vector<std::string>{"ian2.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("I finally made it!"));
	h = act(kStoryUse, {Obj::kLeverT26});
	EXPECT_TRUE(h.played("c100d.CUT"));
	EXPECT_TRUE(h.saidOne("It worked."));
	h = act(kStoryWalkTo, {Obj::kDoorT26ToT14});
	ASSERT_EQ(55, logic()->currentRoom());
	h = act(kStoryWalkTo, {Obj::kExitT14ToT23});
	ASSERT_EQ(97, logic()->currentRoom());
	EXPECT_TRUE(h.played("c36a.CUT"));
	EXPECT_TRUE(h.saidOne("Anderson."));
	h = act(kStoryWalkTo, {Obj::kDoorT23ToT15});
	ASSERT_EQ(56, logic()->currentRoom());
	EXPECT_TRUE(h.played("c97b.CUT"));
	EXPECT_TRUE(h.saidOne("What on Earth was that?!"));
	// A big stick, the blue jewel in an eye of the wall; the stick opens the crypt to a death
	// mask.
	h = act(kStoryPickUp, {Obj::kBigStick});
	EXPECT_TRUE(h.played("c56b.CUT"));
	EXPECT_TRUE(carries("big stick"));
	EXPECT_TRUE(h.saidOne("But now what do I do with it?"));
	h = act(kStoryUse, {item(Inv::kBlueJewel), Obj::kEyeT15});
	EXPECT_FALSE(carries("blue jewel"));
	walkThrough({{Obj::kDoorT15ToT23, 97}, {Obj::kDoorT23ToT14, 55}, {Obj::kDoorT14ToT13, 54}, {Obj::kExitT13ToT11, 52}, {Obj::kDoorT11ToT24, 98}, {Obj::kDoorT24ToT12, 53}, {Obj::kDoorT12ToT11, 52}, {Obj::kDoorT11ToT5, 47}, {Obj::kIncrediblyLargeStoneStatue, 99}, {Obj::kDoorT25ToT8, 48}, {Obj::kHoleT8, 49}});
	h = act(kStoryUse, {item(Inv::kBigStick), Obj::kCrypt});
	EXPECT_TRUE(h.played("c49d.CUT"));
	EXPECT_FALSE(carries("big stick"));
	EXPECT_TRUE(h.saidOne("I broke the crypt AND my big stick..."));
	h = act(kStoryLookAt, {Obj::kCrypt});
	EXPECT_TRUE(h.played("c49c.CUT"));
	EXPECT_TRUE(carries("death mask"));
	h = act(kStoryUse, {item(Inv::kMummyWrappings), item(Inv::kDeathMask)});
	EXPECT_TRUE(h.played("cmask.CUT"));
	walkThrough({{Obj::kDoorT9ToT8, 48}, {Obj::kDoorT8ToT25, 99}, {Obj::kExitT25ToT5, 47}, {Obj::kStoneHandT5, 52}, {Obj::kDoorT11ToT12, 53}, {Obj::kDoorT12ToT24, 98}, {Obj::kDoorT24ToT11, 52}, {Obj::kDoorT11ToT13, 54}, {Obj::kExitT13ToT14, 55}});
	// The death mask past the lizard heads; the sticky bat for the green jewel; an ID card and a
	// bit of stone from a body.
	h = act(kStoryUse, {item(Inv::kDeathMask), Obj::kLizardHeads});
	EXPECT_TRUE(h.played("c55a.CUT"));
	EXPECT_TRUE(h.saidOne("I hope I don't have to pay for that!"));
	h = act(kStoryWalkTo, {Obj::kDoorT14ToT11});
	ASSERT_EQ(52, logic()->currentRoom());
	h = act(kStoryLookAt, {Obj::kBodyT11});
	EXPECT_TRUE(h.saidOne("I can't see any way over there"));
	h = act(kStoryWalkTo, {Obj::kDoorT11ToT9});
	ASSERT_EQ(49, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kTreeSap), item(Inv::kBat)});
	EXPECT_TRUE(carries("sticky bat"));
	EXPECT_FALSE(carries("bat"));
	EXPECT_FALSE(carries("tree sap"));
	h = act(kStoryUse, {item(Inv::kBat), Obj::kGreenJewel});
	EXPECT_TRUE(h.played("c49b.CUT"));
	EXPECT_TRUE(carries("green jewel"));
	h = act(kStoryUse, {item(Inv::kKnife), item(Inv::kBat)});
	EXPECT_TRUE(carries("bat"));
	EXPECT_TRUE(carries("tree sap"));
	EXPECT_FALSE(carries("sticky bat"));
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	walkThrough({{Obj::kDoorT9ToT11, 52}, {Obj::kDoorT11ToT14, 55}, {Obj::kDoorT14ToT13, 54}, {Obj::kExitT13ToT11, 52}});
	h = act(kStoryLookAt, {Obj::kBodyT11});
	EXPECT_TRUE(carries("ID card"));
	EXPECT_TRUE(carries("bit of stone"));
	EXPECT_TRUE(h.saidOne("He was carrying an ID Card, and a strange piece of stone"));
	walkThrough({{Obj::kDoorT11ToT24, 98}, {Obj::kDoorT24ToT12, 53}, {Obj::kDoorT12ToT11, 52}, {Obj::kDoorT11ToT5, 47}, {Obj::kStoneHandT5ToT6, 99}, {Obj::kDoorT25ToT23, 97}, {Obj::kPathT23ToT6, 50}});
	// Ian's body under the stone: a chunk of rock, and with the bit of stone the stone key.
	h = act(kStoryWalkTo, {Obj::kSarcophagus});
	ASSERT_EQ(51, logic()->currentRoom());
	EXPECT_TRUE(h.played("c50f.CUT"));
	h = act(kStoryWalkTo, {Obj::kDoorT10ToT26});
	ASSERT_EQ(100, logic()->currentRoom());
	h = act(kStoryWalkTo, {Obj::kDoorT26ToT27});
	ASSERT_EQ(101, logic()->currentRoom());
	EXPECT_TRUE(h.played("c101e.CUT"));
	EXPECT_TRUE(h.saidOne("Holy cow!"));
	h = act(kStoryLookAt, {Obj::kIansPulverisedBody});
	EXPECT_TRUE(carries("chunk of rock"));
	EXPECT_TRUE(h.saidOne("That lying cheat... he didn't have the Crystal Skull at all!"));
	walkThrough({{Obj::kDoorT27ToT26, 100}, {Obj::kDoorT26ToT10, 51}});
	h = act(kStoryUse, {Obj::kLeverT10});
	ASSERT_EQ(47, logic()->currentRoom());
	EXPECT_TRUE(h.played("c51a.CUT"));
	EXPECT_TRUE(h.saidOne("Whoah, what a trip!"));
	h = act(kStoryUse, {item(Inv::kTreeSap), item(Inv::kBitOfStone)});
	EXPECT_TRUE(carries("sticky bit of stone"));
	EXPECT_FALSE(carries("bit of stone"));
	EXPECT_FALSE(carries("tree sap"));
	h = act(kStoryUse, {item(Inv::kBitOfStone), item(Inv::kChunkOfRock)});
	EXPECT_TRUE(carries("stone key"));
	EXPECT_FALSE(carries("chunk of rock"));
	EXPECT_FALSE(carries("sticky bit of stone"));
	walkThrough({{Obj::kStoneHandT5, 52}, {Obj::kDoorT11ToT12, 53}, {Obj::kDoorT12ToT24, 98}, {Obj::kDoorT24ToT11, 52}, {Obj::kDoorT11ToT13, 54}, {Obj::kExitT13ToT14, 55}, {Obj::kExitT14ToT23, 97}, {Obj::kDoorT23ToT15, 56}});
	// The green jewel in the other eye, the stone key in the statue, the altar's way down to the
	// dino rat.
	h = act(kStoryUse, {item(Inv::kGreenJewel), Obj::kEyeT15b});
	EXPECT_TRUE(h.played("c56a.CUT"));
	EXPECT_FALSE(carries("green jewel"));
	EXPECT_TRUE(h.saidOne("I wonder where they lead?"));
	h = act(kStoryWalkTo, {Obj::kWaterfall});
	ASSERT_EQ(54, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kStoneKey), Obj::kStatue});
	EXPECT_TRUE(h.played("c54a.CUT"));
	EXPECT_FALSE(carries("stone key"));
	EXPECT_TRUE(h.saidOne("It fits."));
	walkThrough({{Obj::kAltar, 57}, {Obj::kExitT16ToT17, 58}});
	h = act(kStoryGive, {item(Inv::kCheezeBitz), Obj::kDinoRatT17});
	EXPECT_TRUE(h.played("c58a.CUT"));
	EXPECT_TRUE(h.saidOne("Hey there little fella..."));
	walkThrough({{Obj::kExitT17ToT18, 60}, {Obj::kExitT18ToT17, 61}, {Obj::kExitT17ToT19, 62}});
	// The wall markings and the mosaic cleaned with the vacuum cleaner; the oracle takes the crown
	// for the crystal skull.
	h = act(kStoryLookAt, {Obj::kWallMarkings});
	EXPECT_TRUE(h.played("c62d.CUT"));
	EXPECT_TRUE(h.saidOne("There's something strangely familiar about these markings..."));
	h = act(kStoryWalkTo, {Obj::kDoorT19ToT7});
	ASSERT_EQ(102, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kVacuumCleaner), Obj::kMosaic});
	EXPECT_TRUE(h.played("c102a.CUT"));
	EXPECT_TRUE(h.saidOne("I wonder if Joe is okay?"));
	h = act(kStoryMove, {Obj::kEmbossedWallMarkingT7b});
	EXPECT_TRUE(h.played("c102e.CUT"));
	EXPECT_TRUE(h.saidOne("The patterns have changed"));
	h = act(kStoryMove, {Obj::kEmbossedWallMarkingT7});
	EXPECT_TRUE(h.played("c102b.CUT"));
	EXPECT_TRUE(h.saidOne("Sometimes I amaze even myself!"));
	h = act(kStoryWalkTo, {Obj::kDoorT7}, {"I'm no Almaxaquottlian."});
	ASSERT_EQ(63, logic()->currentRoom());
	EXPECT_TRUE(h.played("c63c.CUT"));
	EXPECT_EQ(std::vector<std::string>{"oracle2.dog"}, h.talks);
	EXPECT_TRUE(h.saidOne("You again."));
	h = act(kStoryTalkTo, {Obj::kGuardian}, {"Why can't you just give", "You still haven't told", "Tell me more about your", "What's so important about"});
	EXPECT_EQ(std::vector<std::string>{"oracle3.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Excuse me."));
	h = act(kStoryGive, {item(Inv::kCrown), Obj::kGuardian});
	EXPECT_TRUE(h.played("c63b.CUT"));
	EXPECT_FALSE(carries("crown"));
	EXPECT_TRUE(h.saidOne("I've got the \"key\" to my lineage right here!"));
	h = act(kStoryPickUp, {Obj::kStoneWall});
	EXPECT_TRUE(h.played("c63a.CUT"));
	EXPECT_TRUE(carries("crystal skull"));
	EXPECT_TRUE(h.saidOne("Hey, the power's gone off..."));
	// Back at the wall panels Frank's men wait: the skull is taken and Joe is in the camp's cell.
	walkThrough({{Obj::kDoorT20ToT7, 102}, {Obj::kDoorT7ToT19, 62}});
	h = act(kStoryMove, {Obj::kWallPanelT19b});
	h = act(kStoryMove, {Obj::kWallPanelT19});
	EXPECT_TRUE(h.played("c62b.CUT"));
	EXPECT_TRUE(h.saidOne("Looks like I've activated something"));
	h = act(kStoryUse, {Obj::kChair}, {"You're mad! You'll never", "Why on Earth do you need", "Is it the National Dyslexics", "You're not mixing dinosaur"});
	ASSERT_EQ(41, logic()->currentRoom());
	EXPECT_TRUE(h.played("c62a.CUT"));
	EXPECT_TRUE(h.played("c62c.CUT"));
	EXPECT_EQ(std::vector<std::string>{"frank.dog"}, h.talks);
	EXPECT_FALSE(carries("crystal skull"));
	EXPECT_TRUE(h.saidOne("Well, here goes nothing"));
}

TEST_F(QueenStory, ThroughTheTempleToTheCrystalSkull) {
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	play(kTheTemple);
}
