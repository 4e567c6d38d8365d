// The story on the real data, played by clicks on what the screen shows: out of the hotel
// room by a rope of sheets, the theatre's back stage, the bellboy's key, Lola's dress, the
// lobby, the chase to the dock and the flight, the crash in the jungle, the lily pad to the
// river bank, the jungle's first paths and the map to Trader Bob.
#include "story_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace QueenTest;

namespace {

// Objects of the hotel and its theatre (rooms 70 to 73) and of the chase (74).
enum {
	kHotelSheets = 535,
	kCurtainCord = 531,
	kHotelWig = 528,
	kHotelRadiator = 541,
	kHotelChest = 529,
	kStageLadder = 550,
	kCrowbars = 557,
	kBreasts = 556,
	kSheetRope = 561,
	kLolasDoor = 551,
	kLobbyDoor = 559,
	kBackStageDoor = 582,
	kDressingRoomDoor = 566,
	kLola = 571,
	kBellboy = 585,
	kLolasKey = 581,
	kTruck = 584,
	kHay = 591,
	kRicosCar = 588,
	kDuffleBag = 1,
	kSparky = 2,
	kHatch = 6,
	kLilyStem = 7,
	kGiantLilyPad = 9,
	kPiranhas = 10,
	kPropeller = 12,
	kPathToTheBridge = 21,
	kPathToTheVine = 22,
	kPathFromTheBridge = 27,
	kSupportRope = 28,
	kPathBackToTheBank = 34,
	kVine = 35,
	kPathToTheGorilla = 36,
	kGorilla = 37,
	kPinnacle = 39,
	kMapTraderBob = 47
};
enum {
	kItemWig = 49,
	kItemTowel = 50,
	kItemOtherSheet = 51,
	kItemSheet = 52,
	kItemSheetRope = 53,
	kItemCrowbar = 54,
	kItemDress = 56,
	kItemKey = 57,
	kItemOil = 60,
	kItemKnife = 3,
	kItemBeefJerky = 5,
	kItemPropeller = 6,
	kItemVine = 8
};

} // End of anonymous namespace

void QueenStory::playHotelToTraderBob() {
	vm()->mainLoopStep(); // the intro, into the hotel room
	for (int i = 0; i < 3; ++i)
		vm()->mainLoopStep();
	ASSERT_EQ(70, logic()->currentRoom());
	EXPECT_EQ((std::set<std::string>{ "bat", "journal" }), carried());
	answering = true;

	// The hotel room: the door is locked, the window sealed; a rope of the bed's sheets.
	Happened h = act(kStoryPickUp, { kHotelSheets });
	EXPECT_TRUE(carries("sheet"));
	h = act(kStoryPickUp, { kHotelSheets });
	EXPECT_TRUE(carries("other sheet"));
	h = act(kStoryUse, { item(kItemSheet), item(kItemOtherSheet) });
	EXPECT_TRUE(h.played("c70h.CUT"));
	EXPECT_TRUE(carries("sheet rope"));
	EXPECT_FALSE(carries("sheet"));
	h = act(kStoryUse, { item(kItemSheetRope), kHotelRadiator });
	EXPECT_TRUE(h.saidOne("There, that should do the trick.")) << h.said.size();
	EXPECT_FALSE(carries("sheet rope"));
	// down the rope into the theatre's back stage
	h = act(kStoryUse, { kHotelRadiator });
	EXPECT_TRUE(h.played("c70b.CUT"));
	ASSERT_EQ(71, logic()->currentRoom());

	// A crowbar from the box the ladder reaches; Lola's room is locked.
	h = act(kStoryPickUp, { kCrowbars });
	EXPECT_TRUE(h.saidOne("I can't quite reach it...")) << "the box is too high without the ladder";
	h = act(kStoryMove, { kStageLadder });
	EXPECT_TRUE(h.played("c71a.CUT"));
	h = act(kStoryPickUp, { kCrowbars });
	EXPECT_TRUE(carries("crowbar"));
	h = act(kStoryOpen, { kLolasDoor });
	EXPECT_TRUE(h.saidOne("It's locked"));

	// The lobby: the bellboy keeps Lola's key for her friends.
	h = act(kStoryWalkTo, { kLobbyDoor });
	ASSERT_EQ(73, logic()->currentRoom());
	h = act(kStoryPickUp, { kLolasKey });
	EXPECT_TRUE(h.played("c73d.CUT"));
	EXPECT_TRUE(h.saidOne("Hey, that key belongs to Miss Lola!"));
	EXPECT_FALSE(carries("key"));
	h = act(kStoryTalkTo, { kBellboy },
	        { "About that key on", "I need to borrow", "About that key again", "I'm Lola's friend" });
	EXPECT_EQ(std::vector<std::string>{ "laris.DOG" }, h.talks);
	EXPECT_TRUE(h.saidOne("Sorry pal, but that key belongs to Miss Lola."));
	h = act(kStoryPickUp, { kLolasKey });
	EXPECT_TRUE(carries("key"));

	// Lola lets Joe in and will help him, once she has a towel.
	h = act(kStoryWalkTo, { kBackStageDoor });
	ASSERT_EQ(71, logic()->currentRoom());
	h = act(kStoryUse, { item(kItemKey), kLolasDoor });
	EXPECT_TRUE(h.saidOne("It fits"));
	h = act(kStoryWalkTo, { kLolasDoor },
	        { "It's been a while.", "How are things?", "This is serious.", "Anderson's goons have me trapped" });
	EXPECT_EQ(72, logic()->currentRoom());
	EXPECT_TRUE(h.played("c72c.CUT"));
	EXPECT_EQ(std::vector<std::string>{ "lola1.dog" }, h.talks);
	EXPECT_TRUE(h.saidOne("Thanks Lola, you're the best."));

	// The towel: up the rope, the chest forced open with the crowbar.
	h = act(kStoryWalkTo, { kDressingRoomDoor });
	ASSERT_EQ(71, logic()->currentRoom());
	h = act(kStoryUse, { kSheetRope });
	EXPECT_TRUE(h.played("c71c.CUT"));
	ASSERT_EQ(70, logic()->currentRoom());
	h = act(kStoryUse, { item(kItemCrowbar), kHotelChest });
	EXPECT_TRUE(h.played("c70a.CUT"));
	h = act(kStoryLookAt, { kHotelChest });
	EXPECT_TRUE(h.saidOne("Well what do you know, I just found a towel!"));
	EXPECT_TRUE(carries("towel"));
	// and the wig behind the curtain
	h = act(kStoryUse, { kCurtainCord });
	h = act(kStoryPickUp, { kHotelWig });
	EXPECT_TRUE(carries("wig"));
	h = act(kStoryUse, { kHotelRadiator });
	ASSERT_EQ(71, logic()->currentRoom());

	// Lola's dress for the towel, and what goes with it.
	h = act(kStoryWalkTo, { kLolasDoor });
	ASSERT_EQ(72, logic()->currentRoom());
	h = act(kStoryGive, { item(kItemTowel), kLola });
	EXPECT_TRUE(h.played("c72b.CUT"));
	EXPECT_TRUE(h.saidOne("Here's your towel Lola."));
	EXPECT_EQ(71, logic()->currentRoom());
	EXPECT_TRUE(carries("dress"));
	EXPECT_FALSE(carries("towel"));
	h = act(kStoryUse, { item(kItemDress) });
	EXPECT_TRUE(h.saidOne("I need some more feminine stuff to compliment the dress")) << "only the wig so far";
	h = act(kStoryPickUp, { kBreasts });
	h = act(kStoryUse, { item(kItemDress) });
	EXPECT_TRUE(h.played("cdres.CUT"));
	EXPECT_EQ(2, logic()->gameState(19)) << "Joe in the dress";
	EXPECT_TRUE(carries("clothes"));
	EXPECT_FALSE(carries("wig"));

	// Through the lobby in disguise (the laboratory scene plays meanwhile) and off in the
	// truck, Rico after it.
	::testing::internal::CaptureStderr();
	h = act(kStoryWalkTo, { kLobbyDoor });
	const std::string err = ::testing::internal::GetCapturedStderr();
	ASSERT_EQ(73, logic()->currentRoom());
	EXPECT_TRUE(h.played("c39a.CUT"));
	EXPECT_TRUE(h.saidOne("I want you to witness the testing of my dino ray."));
	EXPECT_EQ("", err) << "the laboratory scene plays as its data say";
	h = act(kStoryWalkTo, { kTruck });
	EXPECT_TRUE(h.played("c73e.CUT"));
	ASSERT_EQ(74, logic()->currentRoom());

	// The oil under the hay stops Rico's car; at the dock Anderson has the last word, then
	// the flight.
	h = act(kStoryPickUp, { kHay });
	EXPECT_TRUE(h.saidOne("Wait a minute..."));
	EXPECT_TRUE(carries("hay"));
	h = act(kStoryPickUp, { kHay });
	EXPECT_TRUE(carries("oil"));
	h = act(kStoryUse, { item(kItemOil), kRicosCar },
	        { "At least I don't look like", "I've heard that you're", "Oh yeah, you ain't seen nothing" });
	EXPECT_TRUE(h.played("c74a.CUT"));
	EXPECT_TRUE(h.played("c75b.CUT"));
	EXPECT_EQ(std::vector<std::string>{ "and1.dog" }, h.talks);
	// the plane down in the jungle: Joe in his own clothes, the hotel's things gone
	ASSERT_EQ(1, logic()->currentRoom());
	EXPECT_EQ(0, logic()->gameState(19));
	EXPECT_EQ((std::set<std::string>{ "bat", "journal" }), carried());

	// The crash site: a knife and a lighter in the duffle bag, beef jerky from Sparky.
	h = act(kStoryOpen, { kDuffleBag });
	h = act(kStoryLookAt, { kDuffleBag });
	EXPECT_TRUE(h.saidOne("I just found a knife and a lighter!"));
	EXPECT_TRUE(carries("knife"));
	EXPECT_TRUE(carries("lighter"));
	h = act(kStoryTalkTo, { kSparky }, { "What supplies", "I'm starved", "What? A mechanic?", "Hang in there." });
	EXPECT_EQ(std::vector<std::string>{ "sparky1.DOG" }, h.talks);
	EXPECT_TRUE(carries("beef jerky"));
	h = act(kStoryOpen, { kHatch });
	h = act(kStoryWalkTo, { kHatch });
	ASSERT_EQ(2, logic()->currentRoom());

	// Outside on the water: the piranhas fed, the lily pad cut loose, the propeller for a
	// paddle, and all three row to the bank.
	h = act(kStoryPickUp, { kPropeller });
	EXPECT_TRUE(h.saidOne("There's no way I'm gonna put my arm in the water"));
	h = act(kStoryGive, { item(kItemBeefJerky), kPiranhas });
	EXPECT_TRUE(h.played("c2b.CUT"));
	EXPECT_TRUE(carries("rest of beef jerky"));
	h = act(kStoryUse, { item(kItemKnife), kLilyStem });
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	h = act(kStoryPickUp, { kPropeller });
	EXPECT_TRUE(carries("propeller"));
	h = act(kStoryUse, { item(kItemPropeller), kGiantLilyPad });
	EXPECT_TRUE(h.played("c2a.CUT"));
	EXPECT_TRUE(h.saidOne("I'm going to row this lily pad to the bank."));
	EXPECT_TRUE(h.saidOne("Could you see if they have any Commander Rocket comics?")) << "Sparky's favour";
	ASSERT_EQ(3, logic()->currentRoom());
	EXPECT_FALSE(carries("propeller"));

	// The jungle: a parrot's message on the first path, a vine cut from a tree.
	h = act(kStoryWalkTo, { kPathToTheVine });
	ASSERT_EQ(5, logic()->currentRoom());
	EXPECT_TRUE(h.played("c5c.CUT"));
	EXPECT_TRUE(h.saidOne("Princess Azura is in trouble!"));
	h = act(kStoryUse, { item(kItemKnife), kVine });
	EXPECT_TRUE(h.played("c5a.CUT"));
	EXPECT_TRUE(carries("vine"));
	// the broken bridge mended with it
	h = act(kStoryWalkTo, { kPathBackToTheBank });
	ASSERT_EQ(3, logic()->currentRoom());
	h = act(kStoryWalkTo, { kPathToTheBridge });
	ASSERT_EQ(4, logic()->currentRoom());
	EXPECT_TRUE(h.played("c4b.CUT"));
	h = act(kStoryUse, { item(kItemVine), kSupportRope });
	EXPECT_TRUE(h.played("c4a.CUT"));
	EXPECT_FALSE(carries("vine"));

	// The gorilla on the way to the pinnacle goes once Joe tells him where he is.
	h = act(kStoryWalkTo, { kPathFromTheBridge });
	h = act(kStoryWalkTo, { kPathToTheVine });
	h = act(kStoryWalkTo, { kPathToTheGorilla });
	ASSERT_EQ(6, logic()->currentRoom());
	h = act(kStoryWalkTo, { kPinnacle });
	EXPECT_TRUE(h.played("c6c.CUT"));
	EXPECT_TRUE(h.saidOne("I don't think the gorilla is gonna let me through"));
	EXPECT_EQ(6, logic()->currentRoom());
	h = act(kStoryTalkTo, { kGorilla },
	        { "Sorry pal, but I don't speak", "Say, you're a gorilla", "I thought gorillas came from Africa",
	          "This is South America" });
	EXPECT_EQ(std::vector<std::string>{ "ape.DOG" }, h.talks);
	EXPECT_TRUE(h.played("c6a.CUT"));
	EXPECT_TRUE(h.saidOne("A phantom primate."));
	EXPECT_GT(0, logic()->objectData(kGorilla)->name) << "the gorilla is gone";

	// From the pinnacle the map: Trader Bob's place.
	mapTarget = kMapTraderBob;
	h = act(kStoryWalkTo, { kPinnacle });
	EXPECT_TRUE(h.played("c3a.cut"));
	EXPECT_EQ(" Trader Bob", mapShown);
	EXPECT_EQ(20, logic()->currentRoom());
	EXPECT_FALSE(vm()->quitRequested());
}

TEST_F(QueenStory, FromTheHotelRoomThroughTheJungleToTraderBob) {
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	play(kHotelToTraderBob);
}
