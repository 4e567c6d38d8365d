// The story on the real data from Trader Bob's village: the jungle, its people and their
// errands, and the jail of the Amazon fortress.
#include "story_fixture.h"
#include "story_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QueenTest;

// Drives the game through a chain of swaps in which an item won in one room is the price asked in
// another. act carries out one player action and returns what happened, which is checked for
// scenes, spoken lines and dialogue files; the room and the inventory are asked of the running
// game. The steps share that one game, so their order matters: a missing talk or purchase can
// leave a later swap refused. Walks from a pinnacle also need mapTarget set beforehand, and the
// name of the place is then read from mapShown.
void QueenStory::playTraderBobToTheAmazons() {
	Happened h;
	// Trader Bob's store: his beef jerky bought back for some money, the money for his vacuum
	// cleaner.
	h = act(kStoryWalkTo, {Obj::kDoorB1ToB2}, {"Okay, I'll help. Fill me", "What makes you think that", "What's a lederhosen company", "What exactly is lederhosen?"});
	// Rooms are checked with ASSERT because the next steps name objects of this room; a failure
	// returns from the method at once. The EXPECT checks record a failure and play on. h is
	// overwritten by the next act, so what it holds has to be checked before then.
	ASSERT_EQ(21, logic()->currentRoom());
	EXPECT_TRUE(h.played("c21l.CUT"));
	EXPECT_EQ(std::vector<std::string>{"bob5.dog"}, h.talks);
	EXPECT_TRUE(h.saidOne("So we meet again, my fine feathered friend."));
	h = act(kStoryGive, {item(Inv::kBeefJerky), Obj::kTraderBobB2});
	EXPECT_TRUE(h.played("c21d.CUT"));
	EXPECT_TRUE(carries("some money"));
	// The item used as kBeefJerky is carried under the name "rest of beef jerky" by now, since the
	// piranhas had their share in the hotel chapter. The check has to use the current name, or it
	// would pass without proving that the swap took the item.
	EXPECT_FALSE(carries("rest of beef jerky"));
	EXPECT_TRUE(h.saidOne("I've got some beef jerky, would you like some?"));
	// This has to follow the jerky swap, which brings the money that the purchase uses up.
	h = act(kStoryPickUp, {Obj::kVacuumCleaner});
	EXPECT_TRUE(h.played("c21f.CUT"));
	EXPECT_TRUE(carries("vacuum cleaner"));
	EXPECT_FALSE(carries("some money"));
	EXPECT_TRUE(h.saidOne("Excuse me, I'd like to buy this thing."));
	h = act(kStoryWalkTo, {Obj::kDoorB2ToB1});
	ASSERT_EQ(20, logic()->currentRoom());
	// Stepping out of the store sets off a scene elsewhere, yet the walk still ends in room 20, so
	// the room and the scene are both checked after the one action.
	EXPECT_TRUE(h.played("c35a.CUT"));
	EXPECT_TRUE(h.saidOne("Has there been any success in finding the Crystal Skull?"));
	// The jungle: Skip's comic book, the gorilla in the dinosaur suit, Mary Lou who wants a file.
	mapTarget = Obj::kJungle;
	h = act(kStoryWalkTo, {Obj::kPinnacleB1ToM1});
	ASSERT_EQ(10, logic()->currentRoom());
	EXPECT_EQ(" Jungle", mapShown);
	walkThrough({{Obj::kPathJ3ToJ1, 8}, {Obj::kPathJ1ToJ2, 9}});
	h = act(kStoryTalkTo, {Obj::kSkip}, {"What comic book were you", "My friend loves reading", "My friend has every issue", "The one where he battles", "I gotta go now."});
	// The whole list is compared, so a second dialogue file started by the same talk would fail
	// here, as would none at all. The comic book comes out of this conversation without a separate
	// give or pick up.
	EXPECT_EQ(std::vector<std::string>{"lou1.DOG"}, h.talks);
	EXPECT_TRUE(carries("comic book"));
	EXPECT_TRUE(h.saidOne("Hi, my name's Joe King, pilot for hire!"));
	walkThrough({{Obj::kPathJ2ToJ4, 11}, {Obj::kPathJ4ToJ7, 14}});
	// The strings are the openings of Joe's lines, in the order in which the conversation offers
	// them. A new branch or a changed order in the dialogue needs this list changed with it.
	h = act(kStoryTalkTo, {Obj::kViciousDinosaur}, {"What on Earth are you supposed", "There's no such thing as", "It is a costume, I can", "If you're a dinosaur then", "You can't eat me, gorillas"});
	EXPECT_TRUE(h.played("c14c.CUT"));
	EXPECT_EQ(std::vector<std::string>{"ape2.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Hey, I know you don't I?"));
	h = act(kStoryWalkTo, {Obj::kPathJ7ToJ6});
	ASSERT_EQ(13, logic()->currentRoom());
	h = act(kStoryTalkTo, {Obj::kMaryLou}, {"Who did you set the mission", "Why did the pygmies run", "I would've stayed for an", "How did you talk to the", "I'll swap you for your", "I've got a really neat", "Thanks for your time."});
	EXPECT_EQ(std::vector<std::string>{"tam1.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Hi there, my name's Joe."));
	walkThrough({{Obj::kPathJ6ToJ7, 14}, {Obj::kPathJ7ToJ4, 11}, {Obj::kPathJ4ToJ3, 10}});
	// The target has to be in place before the pinnacle is walked to, because the choice on the
	// map is part of that one act. Here it replaces the jungle chosen earlier.
	mapTarget = Obj::kCrashSite;
	h = act(kStoryWalkTo, {Obj::kPinnacleJ3ToM1});
	ASSERT_EQ(6, logic()->currentRoom());
	EXPECT_EQ(" Crash Site", mapShown);
	walkThrough({{Obj::kPathC6ToC5, 5}, {Obj::kPathC5ToC3, 3}});
	// Sparky swaps the comic for a file; a banana from the bridge's far side.
	h = act(kStoryTalkTo, {Obj::kSparkyC3}, {"Sparky, what are you doing", "Is there anything I can", "What Insurance Company?", "You mean KrAZy KeVIN who", "Sparky... That guy is a", "Could I have one of your", "I gotta go now."});
	EXPECT_EQ(std::vector<std::string>{"sparky3.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Hello Joe."));
	h = act(kStoryGive, {item(Inv::kComicBook), Obj::kSparkyC3});
	EXPECT_TRUE(h.played("c3c.cut"));
	EXPECT_TRUE(carries("file"));
	EXPECT_TRUE(h.saidOne("...and I finally found you a copy of Commander Rocket."));
	// The banana lies beyond the bridge in room 4, which the hotel chapter mends with the vine. It
	// is fetched on this visit because the monkey in the jungle wants it a few steps later.
	h = act(kStoryWalkTo, {Obj::kPathC3ToC4});
	ASSERT_EQ(4, logic()->currentRoom());
	h = act(kStoryPickUp, {Obj::kBanana});
	EXPECT_TRUE(carries("banana"));
	walkThrough({{Obj::kPathC4ToC3, 3}, {Obj::kPathC3ToC5, 5}, {Obj::kPathC5ToC6, 6}});
	mapTarget = Obj::kJungle;
	h = act(kStoryWalkTo, {Obj::kPinnacleC6ToM1});
	ASSERT_EQ(10, logic()->currentRoom());
	EXPECT_EQ(" Jungle", mapShown);
	walkThrough({{Obj::kPathJ3ToJ1, 8}, {Obj::kPathJ1ToJ2, 9}, {Obj::kPathJ2ToJ4, 11}, {Obj::kPathJ4ToJ7, 14}, {Obj::kPathJ7ToJ6, 13}});
	// The file for Mary Lou's dictionary, the banana for the monkey's coconut; the hollow log to
	// the wasps' orchid, cleared by the vacuum cleaner.
	h = act(kStoryGive, {item(Inv::kFile), Obj::kMaryLou});
	EXPECT_TRUE(h.played("c13f.CUT"));
	EXPECT_TRUE(carries("dictionary"));
	EXPECT_FALSE(carries("file"));
	EXPECT_TRUE(h.saidOne("I thought maybe you'd like to swap your Pygmy to English dictionary for a new nail file."));
	h = act(kStoryGive, {item(Inv::kBanana), Obj::kMonkey});
	EXPECT_TRUE(h.played("c13e.CUT"));
	EXPECT_TRUE(carries("coconut"));
	EXPECT_FALSE(carries("banana"));
	EXPECT_TRUE(h.saidOne("Wouldn't you rather have this banana instead of that boring coconut?"));
	h = act(kStoryWalkTo, {Obj::kPathJ6ToJ7});
	ASSERT_EQ(14, logic()->currentRoom());
	// The second talk with the same character runs ape3.DOG, where the first ran ape2.DOG. It
	// comes before the hollow log is entered, and its own choices and scene show that the game
	// remembers the earlier meeting.
	h = act(kStoryTalkTo, {Obj::kViciousDinosaur}, {"How did you do that disappearing", "Would you disappear again", "Sorry pal, but you don't"});
	EXPECT_TRUE(h.played("c14a.CUT"));
	EXPECT_EQ(std::vector<std::string>{"ape3.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("I've got some questions that need answers."));
	h = act(kStoryWalkTo, {Obj::kHollowLog});
	ASSERT_EQ(15, logic()->currentRoom());
	EXPECT_TRUE(h.played("c15a.CUT"));
	EXPECT_TRUE(h.saidOne("I hate heights."));
	h = act(kStoryWalkTo, {Obj::kPathJ8ToJ5});
	ASSERT_EQ(12, logic()->currentRoom());
	// The wasps have to go before the orchid is picked. The object keeps its identifier
	// afterwards, so the pick up below still names the orchid swarming with wasps.
	h = act(kStoryUse, {item(Inv::kVacuumCleaner), Obj::kOrchidSwarmingWithWasps});
	EXPECT_TRUE(h.played("c12a.CUT"));
	EXPECT_TRUE(h.saidOne("That's taken care of them!"));
	h = act(kStoryPickUp, {Obj::kOrchidSwarmingWithWasps});
	EXPECT_TRUE(carries("orchid"));
	h = act(kStoryWalkTo, {Obj::kPathJ5ToF1});
	ASSERT_EQ(16, logic()->currentRoom());
	mapTarget = Obj::kTraderBobM1ToB1;
	h = act(kStoryWalkTo, {Obj::kPinnacleF1ToM1});
	// The first walk to the pinnacle is broken into by a scene, so no arrival is checked here. The
	// target is set again and the same walk repeated, and that second one has to end in room 20.
	EXPECT_TRUE(h.played("c16a.CUT"));
	EXPECT_TRUE(h.saidOne("I think I hear someone coming..."));
	mapTarget = Obj::kTraderBobM1ToB1;
	h = act(kStoryWalkTo, {Obj::kPinnacleF1ToM1});
	ASSERT_EQ(20, logic()->currentRoom());
	EXPECT_EQ(" Trader Bob", mapShown);
	// The witch doctor's cure: the coconut, the vacuum cleaner; Bob's net for the orchid, the
	// coconut cut in halves.
	h = act(kStoryTalkTo, {Obj::kWitchDoctor}, {"What are you doing?", "What sort of potions do", "What sort of rashes do", "Could you make me a cure?", "I gotta go."});
	EXPECT_EQ(std::vector<std::string>{"witch1.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("You must be the witch doctor?"));
	h = act(kStoryGive, {item(Inv::kCoconut), Obj::kWitchDoctor});
	// A whole coconut is turned down at this point. The refusal is part of the test: the same gift
	// works further down, once the knife has halved it.
	EXPECT_TRUE(h.saidOne("She wanted milk not a coconut"));
	h = act(kStoryGive, {item(Inv::kVacuumCleaner), Obj::kWitchDoctor});
	EXPECT_TRUE(h.played("c20d.CUT"));
	EXPECT_TRUE(h.saidOne("I have one of the ingredients you need"));
	h = act(kStoryWalkTo, {Obj::kDoorB1ToB2});
	ASSERT_EQ(21, logic()->currentRoom());
	// The orchid goes to Bob before a net is taken from his bucket, and Joe's line about Naomi
	// confirms which scene the gift plays.
	h = act(kStoryGive, {item(Inv::kOrchid), Obj::kTraderBobB2});
	EXPECT_TRUE(h.played("c21e.CUT"));
	EXPECT_FALSE(carries("orchid"));
	EXPECT_TRUE(h.saidOne("I thought you might like to give it to Naomi."));
	h = act(kStoryPickUp, {Obj::kBucketONets});
	EXPECT_TRUE(h.played("c21m.CUT"));
	EXPECT_TRUE(carries("net"));
	EXPECT_TRUE(h.saidOne("Are you sure it's okay for me to take one of these nets?"));
	h = act(kStoryUse, {item(Inv::kKnife), item(Inv::kCoconut)});
	EXPECT_TRUE(h.played("cocon.CUT"));
	// Cutting changes the name and not the identifier: kCoconut now stands for "coconut halves"
	// and is what the witch doctor is given below. Both checks can hold together because the name
	// is matched as a whole, not by its beginning.
	EXPECT_TRUE(carries("coconut halves"));
	EXPECT_FALSE(carries("coconut"));
	h = act(kStoryWalkTo, {Obj::kDoorB2ToB1});
	ASSERT_EQ(20, logic()->currentRoom());
	h = act(kStoryGive, {item(Inv::kCoconut), Obj::kWitchDoctor});
	EXPECT_TRUE(h.played("c20c.CUT"));
	EXPECT_FALSE(carries("coconut halves"));
	EXPECT_TRUE(h.saidOne("Here's another one of the ingredients that you need."));
	mapTarget = Obj::kCrashSite;
	h = act(kStoryWalkTo, {Obj::kPinnacleB1ToM1});
	ASSERT_EQ(6, logic()->currentRoom());
	EXPECT_EQ(" Crash Site", mapShown);
	walkThrough({{Obj::kPathC6ToC5, 5}, {Obj::kPathC5ToC3, 3}});
	// The perfume caught with the net, for Naomi's scissors; a flower for the sloth, its hair cut
	// for the witch doctor's lotion.
	h = act(kStoryUse, {item(Inv::kNet), Obj::kPerfume});
	EXPECT_TRUE(h.played("c3d.cut"));
	EXPECT_TRUE(carries("perfume"));
	// Set two walks ahead of its use; the paths to rooms 5 and 6 do not open the map, and the
	// target waits for the pinnacle.
	mapTarget = Obj::kTraderBobM1ToB1;
	walkThrough({{Obj::kPathC3ToC5, 5}, {Obj::kPathC5ToC6, 6}});
	h = act(kStoryWalkTo, {Obj::kPinnacleC6ToM1});
	ASSERT_EQ(20, logic()->currentRoom());
	EXPECT_EQ(" Trader Bob", mapShown);
	h = act(kStoryWalkTo, {Obj::kDoorB1ToB2});
	ASSERT_EQ(21, logic()->currentRoom());
	h = act(kStoryGive, {item(Inv::kPerfume), Obj::kNaomi});
	// Offered too early, the perfume is refused. Talking to Naomi first gives Joe his reason, and
	// the identical gift after it brings the scissors, so the three steps cannot change places.
	EXPECT_TRUE(h.saidOne("I don't have any reason to give it to her"));
	h = act(kStoryTalkTo, {Obj::kNaomi}, {"What's with the barber", "Could you give me a hair", "How come you're nervous", "I think I'll look around."});
	EXPECT_EQ(std::vector<std::string>{"naomi.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Hi I'm Joe King, pilot for hire."));
	h = act(kStoryGive, {item(Inv::kPerfume), Obj::kNaomi});
	EXPECT_TRUE(h.played("c21q.CUT"));
	EXPECT_TRUE(carries("scissors"));
	EXPECT_FALSE(carries("perfume"));
	EXPECT_TRUE(h.saidOne("Excuse me Naomi."));
	h = act(kStoryWalkTo, {Obj::kDoorB2ToB1});
	ASSERT_EQ(20, logic()->currentRoom());
	mapTarget = Obj::kFlodaIncCamp;
	h = act(kStoryWalkTo, {Obj::kPinnacleB1ToM1});
	ASSERT_EQ(22, logic()->currentRoom());
	EXPECT_EQ(" Floda Inc. Camp", mapShown);
	h = act(kStoryPickUp, {Obj::kFlower});
	EXPECT_TRUE(carries("flower"));
	mapTarget = Obj::kJungle;
	h = act(kStoryWalkTo, {Obj::kPinnacleN1ToM1});
	ASSERT_EQ(10, logic()->currentRoom());
	EXPECT_EQ(" Jungle", mapShown);
	h = act(kStoryWalkTo, {Obj::kPathJ3ToJ1});
	ASSERT_EQ(8, logic()->currentRoom());
	h = act(kStoryGive, {item(Inv::kFlower), Obj::kThreeToedSlothJ1b});
	EXPECT_TRUE(h.played("c8a.CUT"));
	EXPECT_FALSE(carries("flower"));
	EXPECT_TRUE(h.saidOne("I have an idea."));
	// The flower was given to kThreeToedSlothJ1b, while the scissors are used on
	// kThreeToedSlothJ1. These are two separate objects of room 8, and each step has to name its
	// own.
	h = act(kStoryUse, {item(Inv::kScissors), Obj::kThreeToedSlothJ1});
	EXPECT_TRUE(h.played("c8b.CUT"));
	EXPECT_TRUE(carries("sloth hair"));
	EXPECT_TRUE(h.saidOne("This won't hurt a bit!"));
	h = act(kStoryWalkTo, {Obj::kPathJ1ToJ2});
	ASSERT_EQ(9, logic()->currentRoom());
	// Bud's rash comes up in this talk, ahead of the lotion that is swapped with him for money on
	// the next visit.
	h = act(kStoryTalkTo, {Obj::kBud}, {"Are you guys professional", "What are you looking for", "Why do you want to find", "What did they do to you?", "Do you want to get revenge", "Where is your rash?", "Boy it's hot here, is it"});
	EXPECT_EQ(std::vector<std::string>{"bud1.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Hi, I'm Joe King,"));
	mapTarget = Obj::kTraderBobM1ToB1;
	walkThrough({{Obj::kPathJ2ToJ1, 8}, {Obj::kPathJ1ToJ3, 10}});
	h = act(kStoryWalkTo, {Obj::kPinnacleJ3ToM1});
	ASSERT_EQ(20, logic()->currentRoom());
	EXPECT_EQ(" Trader Bob", mapShown);
	h = act(kStoryGive, {item(Inv::kSlothHair), Obj::kWitchDoctor});
	EXPECT_TRUE(h.played("c20a.CUT"));
	// The lotion appears with the third ingredient, after the vacuum cleaner and the coconut
	// halves. The hair is gone in the same step, which shows that it was a swap and not a gift on
	// top.
	EXPECT_TRUE(carries("lotion"));
	EXPECT_FALSE(carries("sloth hair"));
	EXPECT_TRUE(h.saidOne("This is the final ingredient you need."));
	mapTarget = Obj::kJungle;
	h = act(kStoryWalkTo, {Obj::kPinnacleB1ToM1});
	ASSERT_EQ(10, logic()->currentRoom());
	EXPECT_EQ(" Jungle", mapShown);
	walkThrough({{Obj::kPathJ3ToJ1, 8}, {Obj::kPathJ1ToJ2, 9}});
	// The lotion for Bud's money; the buttons at the Amazons' gate, and Joe lands in their jail.
	// A hand puppet from the prisoners, and out.
	h = act(kStoryGive, {item(Inv::kLotion), Obj::kBud});
	EXPECT_TRUE(h.played("c9a.CUT"));
	EXPECT_TRUE(carries("lots of money"));
	EXPECT_FALSE(carries("lotion"));
	EXPECT_TRUE(h.saidOne("Excuse me Bud..."));
	walkThrough({{Obj::kPathJ2ToJ4, 11}, {Obj::kPathJ4ToJ7, 14}, {Obj::kHollowLog, 15}, {Obj::kPathJ8ToJ5, 12}, {Obj::kPathJ5ToF1, 16}});
	h = act(kStoryMove, {Obj::kButtons});
	// Moving the buttons takes Joe from room 16 straight to room 19 within one act, with no walk
	// in between.
	ASSERT_EQ(19, logic()->currentRoom());
	EXPECT_TRUE(h.played("c16b.CUT"));
	EXPECT_TRUE(h.saidOne("Well, here goes nothing..."));
	// One act covers two conversations, first the prisoner's and then Faye's, so the choices for
	// both stand in a single list and are used up in order.
	h = act(kStoryTalkTo, {Obj::kBedraggledPrisoner}, {"Nice hand puppets you have", "Yeah, I like the one with", "I thought I told you to", "Where the heck am I?", "Are these really Amazon", "But I haven't caused you", "Trouble? You're the one", "This is blackmail. You", "Listen lady. I don't apologise", "This is ridiculous. Just"});
	EXPECT_TRUE(h.played("c19a.CUT"));
	EXPECT_TRUE(h.played("c19b.CUT"));
	// The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
	// comma between the two names would otherwise split the macro's argument. The order of the
	// names is checked too.
	EXPECT_EQ((std::vector<std::string>{"man1.DOG", "faye4.dog"}), h.talks);
	EXPECT_TRUE(carries("hand puppet"));
	EXPECT_TRUE(h.saidOne("Excuse me..."));
	h = act(kStoryWalkTo, {Obj::kExitF2ToF4});
	ASSERT_EQ(17, logic()->currentRoom());
	EXPECT_TRUE(h.played("c18e.CUT"));
	EXPECT_TRUE(h.saidOne("I've just been cooped up in some smelly dungeon!"));
}

// The chapter needs the game's own data file. Without it the test is reported as skipped, not
// failed, and GTEST_SKIP returns before play is reached.
TEST_F(QueenStory, FromTraderBobThroughTheJungleIntoTheAmazonFortress) {
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	play(kTraderBobToTheAmazons);
}
