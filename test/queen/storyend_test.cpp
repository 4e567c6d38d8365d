// The story on the real data from the Floda camp's cell: a rocket pack fuelled by the plans in
// a comic, over the shield into the valley of the dinosaurs, Frank's laboratory and the end.
#include "story_fixture.h"
#include "story_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QueenTest;

void QueenStory::playByRocketToTheValley() {
	Happened h;
	// The mug against the cell's door brings the guard; out by the stairs. Money from the couch,
	// the rocket pack from the padlocked box.
	h = act(kStoryPickUp, {Obj::kMug});
	EXPECT_TRUE(carries("mug"));
	h = act(kStoryUse, {item(Inv::kMug), Obj::kPrisonDoor});
	EXPECT_TRUE(h.played("c41b.CUT"));
	EXPECT_TRUE(h.saidOne("Hey, let me outta here!"));
	walkThrough({{Obj::kStairsN13ToN12, 40}, {Obj::kPathN12ToN8, 29}, {Obj::kPathN8ToN8d, 28}, {Obj::kElevator, 25}});
	h = act(kStoryOpen, {Obj::kCouch});
	EXPECT_TRUE(h.played("c25g.CUT"));
	EXPECT_TRUE(carries("lots of money"));
	EXPECT_FALSE(carries("some money"));
	EXPECT_TRUE(h.saidOne("Whadya know, I just found some money!"));
	walkThrough({{Obj::kDoorN4ToN3, 103}, {Obj::kDoorN3ToN1, 22}});
	h = act(kStoryOpen, {Obj::kDoorN1});
	h = act(kStoryWalkTo, {Obj::kDoorN1});
	ASSERT_EQ(23, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kPadlockKey), Obj::kPadlock});
	EXPECT_FALSE(carries("padlock key"));
	h = act(kStoryOpen, {Obj::kBoxN2});
	h = act(kStoryLookAt, {Obj::kBoxN2});
	EXPECT_TRUE(carries("rocket pack"));
	EXPECT_TRUE(h.saidOne("It looks like a rocket pack!"));
	h = act(kStoryWalkTo, {Obj::kDoorN2ToN1});
	ASSERT_EQ(22, logic()->currentRoom());
	mapTarget = Obj::kTraderBobM1ToB1;
	h = act(kStoryWalkTo, {Obj::kPinnacleN1ToM1});
	ASSERT_EQ(20, logic()->currentRoom());
	EXPECT_EQ(" Trader Bob", mapShown);
	// Bob's alcohol for the money; the rocket pack has no fuel plan yet.
	h = act(kStoryWalkTo, {Obj::kDoorB1ToB2});
	ASSERT_EQ(21, logic()->currentRoom());
	h = act(kStoryPickUp, {Obj::kAlcohol});
	EXPECT_TRUE(h.played("c21k.CUT"));
	EXPECT_TRUE(carries("alcohol"));
	EXPECT_FALSE(carries("lots of money"));
	EXPECT_TRUE(h.saidOne("Excuse me, I'd like to buy this alcohol."));
	h = act(kStoryWalkTo, {Obj::kDoorB2ToB1});
	ASSERT_EQ(20, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kAlcohol), item(Inv::kRocketPack)});
	EXPECT_TRUE(h.saidOne("I don't know how much gas to put in this thing"));
	mapTarget = Obj::kCrashSite;
	h = act(kStoryWalkTo, {Obj::kPinnacleB1ToM1});
	ASSERT_EQ(6, logic()->currentRoom());
	EXPECT_EQ(" Crash Site", mapShown);
	walkThrough({{Obj::kPathC6ToC5, 5}, {Obj::kPathC5ToC3, 3}});
	// Back to the plane: a coupon under the seats and a page of the comic make the Pocket Rocket's
	// blueprints, and now the alcohol goes in.
	h = act(kStoryUse, {Obj::kLilyWithPaddle});
	ASSERT_EQ(2, logic()->currentRoom());
	EXPECT_TRUE(h.played("c3b.cut"));
	h = act(kStoryWalkTo, {Obj::kInsideAirplane});
	ASSERT_EQ(1, logic()->currentRoom());
	h = act(kStoryLookAt, {Obj::kWaterloggedSeats});
	EXPECT_TRUE(carries("comic coupon"));
	EXPECT_TRUE(h.saidOne("I just found the remains of one of Sparky's comic books"));
	h = act(kStoryLookAt, {item(Inv::kComicBook)});
	EXPECT_TRUE(h.played("comic.CUT"));
	EXPECT_TRUE(carries("torn page"));
	EXPECT_TRUE(h.saidOne("A loose page fell out of the comic book!"));
	h = act(kStoryUse, {item(Inv::kComicCoupon), item(Inv::kTornPage)});
	EXPECT_TRUE(carries("Pocket Rocket blueprints"));
	EXPECT_FALSE(carries("comic coupon"));
	EXPECT_FALSE(carries("torn page"));
	EXPECT_TRUE(h.saidOne("If I put these two pieces of paper together,"));
	h = act(kStoryLookAt, {item(Inv::kPocketRocketBlueprints)});
	EXPECT_TRUE(h.played("bluep.CUT"));
	h = act(kStoryUse, {item(Inv::kAlcohol), item(Inv::kRocketPack)});
	EXPECT_FALSE(carries("alcohol"));
	EXPECT_TRUE(h.saidOne("and according to those blueprints it takes a quarter gallon of gas"));
	// Sparky's lily pad to the bank, and up the pinnacle on the rocket pack over the valley's
	// shield.
	h = act(kStoryWalkTo, {Obj::kHatch});
	ASSERT_EQ(2, logic()->currentRoom());
	h = act(kStoryUse, {Obj::kGiantLilyPad});
	ASSERT_EQ(3, logic()->currentRoom());
	EXPECT_TRUE(h.played("c2c.CUT"));
	EXPECT_TRUE(h.saidOne("What a ride..."));
	walkThrough({{Obj::kPathC3ToC5, 5}, {Obj::kPathC5ToC6, 6}});
	h = act(kStoryWalkTo, {Obj::kPinnacleC6ToM1});
	ASSERT_EQ(76, logic()->currentRoom());
	EXPECT_TRUE(h.played("c76a.CUT"));
	h = act(kStoryUse, {item(Inv::kRocketPack)});
	ASSERT_EQ(64, logic()->currentRoom());
	EXPECT_TRUE(h.played("c76b.CUT"));
	EXPECT_FALSE(carries("rocket pack"));
	EXPECT_TRUE(h.saidOne("Well, here goes nothing!"));
}

void QueenStory::playTheValleyToTheEnd() {
	Happened h;
	// The valley: branches cut for the big dinosaur, which moves on; the tyranno horn scares the
	// raptor off the path.
	h = act(kStoryWalkTo, {Obj::kPathV1ToV2});
	ASSERT_EQ(65, logic()->currentRoom());
	EXPECT_TRUE(h.played("c64a.CUT"));
	EXPECT_TRUE(h.saidOne("Where are you Faye?"));
	walkThrough({{Obj::kDistantClearing, 66}, {Obj::kClearing, 68}});
	h = act(kStoryUse, {item(Inv::kKnife), Obj::kBranches});
	EXPECT_TRUE(carries("branches"));
	h = act(kStoryWalkTo, {Obj::kPathV6ToV3});
	ASSERT_EQ(66, logic()->currentRoom());
	h = act(kStoryGive, {item(Inv::kBranches), Obj::kLargeDinosaurV3});
	ASSERT_EQ(68, logic()->currentRoom());
	EXPECT_TRUE(h.played("c66a.CUT"));
	EXPECT_FALSE(carries("branches"));
	EXPECT_TRUE(h.saidOne("Here you go girl..."));
	walkThrough({{Obj::kPathV6ToV3, 66}, {Obj::kPathV3ToV2, 65}});
	h = act(kStoryWalkTo, {Obj::kLargeDinosaurV2});
	ASSERT_EQ(67, logic()->currentRoom());
	EXPECT_TRUE(h.played("c67a.CUT"));
	EXPECT_TRUE(h.saidOne("Wow! More dinosaurs..."));
	h = act(kStoryUse, {item(Inv::kTyrannoHorn)});
	EXPECT_TRUE(h.played("c67b.CUT"));
	EXPECT_TRUE(h.saidOne("I hope this guy is scared of Tyrannosaurus Rex!"));
	h = act(kStoryWalkTo, {Obj::kPathV4ToV5});
	ASSERT_EQ(69, logic()->currentRoom());
	EXPECT_TRUE(h.played("c69z.CUT"));
	EXPECT_TRUE(h.saidOne("At last, I have made it into the valley!"));
	// Frank's laboratory: the dino ray gun. Frank's mirror sends the ray back; Faye turns her
	// mirror, and Sparky wears the death mask.
	h = act(kStoryPickUp, {Obj::kDinoRayGun});
	EXPECT_TRUE(carries("dino ray gun"));
	h = act(kStoryUse, {item(Inv::kDinoRayGun), Obj::kMonsterFrank});
	EXPECT_TRUE(h.played("c69e.CUT"));
	EXPECT_TRUE(h.saidOne("I'll try and get Frank in my sights!"));
	h = act(kStoryUse, {item(Inv::kDinoRayGun), Obj::kFaye});
	EXPECT_TRUE(h.played("c69c.CUT"));
	EXPECT_TRUE(h.saidOne("Joe, that wasn't a very nice thing to do."));
	h = act(kStoryTalkTo, {Obj::kFaye}, {"I'd like you to turn your"});
	EXPECT_TRUE(h.played("c69j.CUT"));
	EXPECT_EQ(std::vector<std::string>{"faye3.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Excuse me Faye."));
	h = act(kStoryUse, {item(Inv::kDinoRayGun), Obj::kMonsterFrank});
	EXPECT_TRUE(h.played("c69f.CUT"));
	EXPECT_TRUE(h.saidOne("Now to get Frank in my sights..."));
	h = act(kStoryGive, {item(Inv::kDeathMask), Obj::kSparkyV5});
	EXPECT_TRUE(h.played("c69i.CUT"));
	EXPECT_FALSE(carries("death mask"));
	EXPECT_TRUE(h.saidOne("Hey Sparky!"));
	// Frank's ray turned back on him by Faye's mirror, the valley shut again, the credits and
	// the end.
	::testing::internal::CaptureStderr();
	h = act(kStoryUse, {item(Inv::kDinoRayGun), Obj::kMonsterFrank});
	const std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_EQ(std::string::npos, err.find("not in the music file")) << "the last song of the music file plays";
	ASSERT_EQ(110, logic()->currentRoom());
	EXPECT_TRUE(h.played("c69g.CUT"));
	EXPECT_TRUE(h.saidOne("Now to get him in my sights..."));
	EXPECT_TRUE(h.saidOne("Congratulations King."));
	EXPECT_EQ(std::vector<std::string>{"credit2.crd"}, h.credits);
	EXPECT_TRUE(h.completed);
	EXPECT_TRUE(vm()->quitRequested()) << "the game ends";
}

TEST_F(QueenStory, FromTheCampsCellByRocketPackToTheValley) {
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	play(kByRocketToTheValley);
}

TEST_F(QueenStory, ThroughTheValleyOfTheDinosaursToTheEnd) {
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	play(kTheValleyToTheEnd);
}
