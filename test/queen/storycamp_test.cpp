// The story on the real data from the Amazon fortress: into the Floda camp and out with
// Princess Azura, then across the river on the ferry to the temple.
#include "story_fixture.h"
#include "story_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QueenTest;

// Plays two stretches of the story on the real data and checks the rooms, cut-scenes,
// conversations, words and items that the sentences lead to. Sentences go through act(), which
// clicks them in, lets the idle hook answer menus and pick places on the map, and returns what
// happened. A wrong room ends a stretch at once, as the next objects would not be there; the other
// checks let it go on. The tests at the end call play(), which first brings the game to where the
// stretch begins.
void QueenStory::playTheFlodaCamp() {
	Happened h;
	// Back to the village for Bob's record; the map to the Floda camp, where the secretary takes
	// the vacuum cleaner.
	h = act(kStoryWalkTo, {Obj::kPathF4ToF1});
	ASSERT_EQ(16, logic()->currentRoom());
	// Has to be set before the walk that opens the map: while act() runs, the idle hook sees room
	// 7 and clicks this place. The click sets it back to 0, so each trip needs its own target.
	mapTarget = Obj::kTraderBobM1ToB1;
	h = act(kStoryWalkTo, {Obj::kPinnacleF1ToM1});
	ASSERT_EQ(20, logic()->currentRoom());
	// The text is taken from the screen just before the click, and its leading space is part of
	// it.
	EXPECT_EQ(" Trader Bob", mapShown);
	h = act(kStoryWalkTo, {Obj::kDoorB1ToB2});
	ASSERT_EQ(21, logic()->currentRoom());
	h = act(kStoryPickUp, {Obj::kRecord});
	EXPECT_TRUE(h.played("c21c.CUT"));
	EXPECT_TRUE(carries("record"));
	// The purchase leaves Joe with "some money", the item that pays for the slot in
	// playToTheTemple().
	EXPECT_TRUE(carries("some money"));
	EXPECT_FALSE(carries("lots of money"));
	EXPECT_TRUE(h.saidOne("I'd like to buy this record..."));
	h = act(kStoryWalkTo, {Obj::kDoorB2ToB1});
	ASSERT_EQ(20, logic()->currentRoom());
	mapTarget = Obj::kFlodaIncCamp;
	h = act(kStoryWalkTo, {Obj::kPinnacleB1ToM1});
	ASSERT_EQ(22, logic()->currentRoom());
	EXPECT_EQ(" Floda Inc. Camp", mapShown);
	h = act(kStoryWalkTo, {Obj::kDoorN1ToN3});
	ASSERT_EQ(103, logic()->currentRoom());
	// The item comes first, then the one who gets it. item() makes the number negative, which
	// tells clickSubject() to look in the inventory strip and not in the room.
	h = act(kStoryGive, {item(Inv::kVacuumCleaner), Obj::kSecretary});
	EXPECT_TRUE(h.played("c103l.CUT"));
	EXPECT_TRUE(h.saidOne("Excuse me, I'm here to do some fumigating!"));
	h = act(kStoryWalkTo, {Obj::kDoorN3ToN4});
	ASSERT_EQ(25, logic()->currentRoom());
	// The record on the phonogram opens the lift down; the chef wants something to eat.
	h = act(kStoryUse, {item(Inv::kRecord), Obj::kPhonogram});
	EXPECT_TRUE(h.played("c25a.CUT"));
	EXPECT_FALSE(carries("record"));
	EXPECT_TRUE(h.saidOne("Ah, sweet music!"));
	h = act(kStoryUse, {Obj::kPhonogram});
	ASSERT_EQ(28, logic()->currentRoom());
	// The first ride down plays c25b.CUT; the two later ones in this stretch play c25f.CUT.
	EXPECT_TRUE(h.played("c25b.CUT"));
	EXPECT_TRUE(h.saidOne("Going down"));
	// Each pair is an exit and the room it must lead to. A wrong room ends only walkThrough()
	// itself, but act() clicks nothing more after a fatal failure, so the story does not wander
	// on.
	walkThrough({{Obj::kElevator, 25}, {Obj::kDoorN4ToN3, 103}, {Obj::kPathN3ToN5, 26}});
	// One answer is used for each menu, in this order. An answer matches the start of an option,
	// so its first words are enough, and act() reports those left over.
	h = act(kStoryTalkTo, {Obj::kChef}, {"What are you doing?", "Any luck in making the", "This is a waste of time."});
	// Comparing the whole list also shows that no second conversation was held.
	EXPECT_EQ(std::vector<std::string>{"chef.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("What are you doing in my kitchen?"));
	walkThrough({{Obj::kDoorN5ToN3, 103}, {Obj::kDoorN3ToN1, 22}});
	mapTarget = Obj::kCrashSite;
	h = act(kStoryWalkTo, {Obj::kPinnacleN1ToM1});
	ASSERT_EQ(6, logic()->currentRoom());
	EXPECT_EQ(" Crash Site", mapShown);
	walkThrough({{Obj::kPathC6ToC5, 5}, {Obj::kPathC5ToC3, 3}, {Obj::kPathC3ToC4, 4}});
	h = act(kStoryPickUp, {Obj::kBanana});
	EXPECT_TRUE(carries("banana"));
	// Back through the same rooms, because the way to the map used next is an object of room 6 and
	// clickSubject() accepts only objects of the current room.
	walkThrough({{Obj::kPathC4ToC3, 3}, {Obj::kPathC3ToC5, 5}, {Obj::kPathC5ToC6, 6}});
	mapTarget = Obj::kFlodaIncCamp;
	h = act(kStoryWalkTo, {Obj::kPinnacleC6ToM1});
	ASSERT_EQ(22, logic()->currentRoom());
	EXPECT_EQ(" Floda Inc. Camp", mapShown);
	walkThrough({{Obj::kDoorN1ToN3, 103}, {Obj::kPathN3ToN5, 26}});
	// A banana for the chef, dog food and cheeze bitz from the kitchen; the mail bag's letter and
	// the foot locker's squeaky toy, the toy for the guard dog.
	h = act(kStoryGive, {item(Inv::kBanana), Obj::kChef});
	EXPECT_TRUE(h.played("c26a.CUT"));
	EXPECT_FALSE(carries("banana"));
	EXPECT_TRUE(h.saidOne("Excuse me..."));
	h = act(kStoryPickUp, {Obj::kDogFood});
	EXPECT_TRUE(carries("dog food"));
	h = act(kStoryPickUp, {Obj::kCheezeBitz});
	// The item's name in the data ends in these two characters, and carries() compares whole
	// names.
	EXPECT_TRUE(carries("cheeze bitz^_"));
	h = act(kStoryWalkTo, {Obj::kDoorN5ToN6});
	ASSERT_EQ(27, logic()->currentRoom());
	// Opening the bag and looking into it are two sentences; the letter is looked for after the
	// second.
	h = act(kStoryOpen, {Obj::kMailBag});
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	h = act(kStoryLookAt, {Obj::kMailBag});
	EXPECT_TRUE(carries("letter"));
	EXPECT_TRUE(h.saidOne("There's a letter inside!"));
	h = act(kStoryOpen, {Obj::kFootLocker});
	h = act(kStoryPickUp, {Obj::kFootLocker});
	EXPECT_TRUE(carries("squeaky toy"));
	walkThrough({{Obj::kDoorN6ToN5, 26}, {Obj::kDoorN5ToN3, 103}, {Obj::kDoorN3ToN1, 22}});
	h = act(kStoryGive, {item(Inv::kSqueakyToy), Obj::kGuardDog});
	// Scene and conversation names are compared with their case, which varies in the data, so they
	// have to stay spelled as the trace gives them.
	EXPECT_TRUE(h.played("c22b.cut"));
	EXPECT_FALSE(carries("squeaky toy"));
	EXPECT_TRUE(h.saidOne("I've got you a present!"));
	walkThrough({{Obj::kDoorN1ToN3, 103}, {Obj::kDoorN3ToN4, 25}});
	h = act(kStoryUse, {Obj::kPhonogram});
	ASSERT_EQ(28, logic()->currentRoom());
	EXPECT_TRUE(h.played("c25f.CUT"));
	EXPECT_TRUE(h.saidOne("Going down"));
	h = act(kStoryWalkTo, {Obj::kPathN8ToN8b});
	ASSERT_EQ(31, logic()->currentRoom());
	// The letter for John, then the rooms off the corridors.
	h = act(kStoryLookAt, {item(Inv::kLetter)});
	EXPECT_TRUE(h.saidOne("It's addressed to Private John..."));
	h = act(kStoryGive, {item(Inv::kLetter), Obj::kJohn});
	EXPECT_TRUE(h.played("c31b.CUT"));
	EXPECT_FALSE(carries("letter"));
	EXPECT_TRUE(h.saidOne("I've got a letter addressed to Private John."));
	// A closed door takes a sentence of its own before the walk. It has no check here: the room
	// reached next shows whether it worked.
	h = act(kStoryOpen, {Obj::kDoorN8d});
	// In and straight out again. The safe in room 24 has to wait for the piece of paper, which
	// comes later.
	walkThrough({{Obj::kDoorN8d, 24}, {Obj::kDoorN9, 31}});
	h = act(kStoryOpen, {Obj::kDoorN8e});
	walkThrough({{Obj::kDoorN8e, 38}, {Obj::kDoorN9d, 31}, {Obj::kPathN8ToN8g, 28}});
	h = act(kStoryOpen, {Obj::kDoorN8});
	h = act(kStoryWalkTo, {Obj::kDoorN8});
	ASSERT_EQ(34, logic()->currentRoom());
	h = act(kStoryLookAt, {Obj::kBoxN2b});
	EXPECT_TRUE(carries("can opener"));
	EXPECT_TRUE(h.saidOne("I just found a can opener!"));
	walkThrough({{Obj::kDoorN2ToN8, 28}, {Obj::kPathN8ToN8, 29}, {Obj::kFireExit, 40}});
	// The super weenie serum in the dog food opened with the can opener; Princess Azura in her
	// cell upstairs.
	h = act(kStoryPickUp, {Obj::kSuperWeenieSerum});
	EXPECT_TRUE(carries("super weenie serum"));
	h = act(kStoryUse, {item(Inv::kCanOpener), item(Inv::kDogFood)});
	EXPECT_TRUE(carries("opened dog food"));
	EXPECT_FALSE(carries("dog food"));
	// The item is still asked for as kDogFood although its name has changed: from "dog food" to
	// "opened dog food" and, with this sentence, to "chef's surprise". Klunk is given it under the
	// same number.
	h = act(kStoryUse, {item(Inv::kSuperWeenieSerum), item(Inv::kDogFood)});
	EXPECT_TRUE(carries("chef's surprise"));
	EXPECT_FALSE(carries("opened dog food"));
	EXPECT_FALSE(carries("super weenie serum"));
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	// A walk may need answers too: going up the stairs starts two scenes and the conversation with
	// the princess.
	h = act(kStoryWalkTo, {Obj::kStairsN12ToN13}, {"So you're a real Princess,", "How did you get captured?"});
	ASSERT_EQ(41, logic()->currentRoom());
	EXPECT_TRUE(h.played("c41d.CUT"));
	EXPECT_TRUE(h.played("c41f.CUT"));
	EXPECT_EQ(std::vector<std::string>{"prin1.dog"}, h.talks);
	EXPECT_TRUE(h.saidOne("You can't keep me locked up like an animal!"));
	walkThrough({{Obj::kStairsN13ToN12, 40}, {Obj::kPathN12ToN8, 29}, {Obj::kPathN8ToN8c, 30}});
	// The dog food for Klunk, who leaves his post; the writing pad, the map, the desk.
	h = act(kStoryGive, {item(Inv::kDogFood), Obj::kKlunk});
	EXPECT_TRUE(h.played("c30c.CUT"));
	EXPECT_FALSE(carries("chef's surprise"));
	EXPECT_TRUE(h.saidOne("Hey Klunk, are you feeling hungry?"));
	// Both talks with Klunk come from klunk2.DOG. The first is broken off at once; the second goes
	// on to c30b.CUT.
	h = act(kStoryTalkTo, {Obj::kKlunk}, {"I gotta go."});
	EXPECT_EQ(std::vector<std::string>{"klunk2.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Hi, I'm just doing some routine fumigating."));
	h = act(kStoryTalkTo, {Obj::kKlunk}, {"You really think you're", "I don't think you're tough."});
	EXPECT_TRUE(h.played("c30b.CUT"));
	EXPECT_EQ(std::vector<std::string>{"klunk2.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("How you feeling Klunk?"));
	h = act(kStoryOpen, {Obj::kDoorN8c});
	h = act(kStoryWalkTo, {Obj::kDoorN8c});
	ASSERT_EQ(35, logic()->currentRoom());
	h = act(kStoryLookAt, {Obj::kWritingPad});
	EXPECT_TRUE(h.saidOne("There seems to be an indentation on the pad..."));
	h = act(kStoryLookAt, {Obj::kMap});
	EXPECT_TRUE(h.saidOne("This map shows Floda's current position in the Amazon jungle"));
	h = act(kStoryLookAt, {Obj::kDesk});
	EXPECT_TRUE(h.saidOne("These guys must be loaded"));
	// The pencil is up in room 103, so Joe leaves the pad and goes back by the lift: the elevator
	// leads from room 28 to 25, and the phonogram from 25 to 28 again.
	walkThrough({{Obj::kDoorN7ToN8, 30}, {Obj::kPathN8ToN8e, 31}, {Obj::kPathN8ToN8g, 28}, {Obj::kElevator, 25}, {Obj::kDoorN4ToN3, 103}});
	// A pencil rubbed over the pad shows the safe's number: the safe behind the cabinet.
	h = act(kStoryPickUp, {Obj::kPencil});
	EXPECT_TRUE(carries("pencil"));
	h = act(kStoryWalkTo, {Obj::kDoorN3ToN4});
	ASSERT_EQ(25, logic()->currentRoom());
	h = act(kStoryUse, {Obj::kPhonogram});
	ASSERT_EQ(28, logic()->currentRoom());
	EXPECT_TRUE(h.played("c25f.CUT"));
	EXPECT_TRUE(h.saidOne("Going down"));
	walkThrough({{Obj::kPathN8ToN8, 29}, {Obj::kPathN8ToN8c, 30}, {Obj::kDoorN8c, 35}});
	h = act(kStoryUse, {item(Inv::kPencil), Obj::kWritingPad});
	EXPECT_TRUE(h.played("c35b.cut"));
	// The paper is what the safe needs, and using it there takes it out of the inventory.
	EXPECT_TRUE(carries("piece of paper"));
	walkThrough({{Obj::kDoorN7ToN8, 30}, {Obj::kPathN8ToN8e, 31}, {Obj::kDoorN8d, 24}});
	h = act(kStoryMove, {Obj::kCabinet});
	EXPECT_TRUE(h.played("c24b.CUT"));
	EXPECT_TRUE(h.saidOne("That was hard work!"));
	h = act(kStoryUse, {item(Inv::kPieceOfPaper), Obj::kSafe});
	EXPECT_FALSE(carries("piece of paper"));
	EXPECT_TRUE(h.saidOne("That should do the trick"));
	// The safe is opened first; the look into it then plays the scene, after which both the key
	// and the plan must be there.
	h = act(kStoryOpen, {Obj::kSafe});
	h = act(kStoryLookAt, {Obj::kSafe});
	EXPECT_TRUE(h.played("c24a.CUT"));
	EXPECT_TRUE(carries("padlock key"));
	EXPECT_TRUE(carries("rocket plan"));
	walkThrough({{Obj::kDoorN9, 31}, {Obj::kDoorN8e, 38}});
	// The duty roster; Henry in the kitchen; the key in the hollowed book.
	h = act(kStoryLookAt, {Obj::kDutyRoster});
	// The answers to Henry further down repeat what the roster says: kitchen duty, and Colonel
	// Jackson.
	EXPECT_TRUE(h.saidOne("Henry is to report to Colonel Jackson for Kitchen Duty,"));
	walkThrough({{Obj::kDoorN9d, 31}, {Obj::kPathN8ToN8h, 30}, {Obj::kPathN8ToN8f, 29}});
	h = act(kStoryOpen, {Obj::kDoorN8b});
	// Henry speaks as soon as Joe comes in, so the answers go with the walk. This conversation is
	// henry.dog; the one that Joe starts himself afterwards is henry2.DOG.
	h = act(kStoryWalkTo, {Obj::kDoorN8b}, {"I'm looking for the toilets.", "I'm the plumber. I'm here"});
	ASSERT_EQ(32, logic()->currentRoom());
	EXPECT_TRUE(h.played("c32a.CUT"));
	EXPECT_EQ(std::vector<std::string>{"henry.dog"}, h.talks);
	EXPECT_TRUE(h.saidOne("This is a restricted area..."));
	h = act(kStoryTalkTo, {Obj::kHenry}, {"You're needed for kitchen", "Colonel Jackson."});
	EXPECT_TRUE(h.played("c32b.CUT"));
	EXPECT_EQ(std::vector<std::string>{"henry2.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("I was wondering if you could help me?"));
	h = act(kStoryOpen, {Obj::kDoorN9b});
	h = act(kStoryWalkTo, {Obj::kDoorN9b});
	ASSERT_EQ(33, logic()->currentRoom());
	// The number in a scene's name need not be that of the room: this one plays on the way into
	// room 33.
	EXPECT_TRUE(h.played("c40a.CUT"));
	EXPECT_TRUE(h.saidOne("You successfully navigated the maze!"));
	h = act(kStoryPickUp, {Obj::kBook});
	EXPECT_TRUE(carries("book"));
	// The knife is not picked up in this stretch, and neither was the vacuum cleaner. Both must
	// come from the play before it, or clickSubject() fails with the item missing from the
	// inventory.
	h = act(kStoryUse, {item(Inv::kKnife), item(Inv::kBook)});
	EXPECT_TRUE(carries("key"));
	EXPECT_TRUE(carries("open book"));
	EXPECT_FALSE(carries("book"));
	EXPECT_TRUE(h.saidOne("Hey, there's a key in here!"));
	walkThrough({{Obj::kDoorN9c, 32}, {Obj::kDoorN9ToN8, 29}, {Obj::kFireExit, 40}, {Obj::kStairsN12ToN13, 41}});
	// The cell opened, the mannequins for a disguise, and out through the panel.
	h = act(kStoryUse, {item(Inv::kKey), Obj::kPrisonDoor});
	// The door is in room 41, but the sentence ends in 103. act() keeps stepping while a new room
	// is pending, so the check sees the room where Joe ends up.
	ASSERT_EQ(103, logic()->currentRoom());
	EXPECT_TRUE(h.played("c41a.CUT"));
	EXPECT_FALSE(carries("key"));
	EXPECT_TRUE(h.saidOne("There you go Princess..."));
	h = act(kStoryUse, {Obj::kMannequins});
	EXPECT_TRUE(h.played("c103f.CUT"));
	EXPECT_TRUE(h.saidOne("Azura, I have an idea!"));
	h = act(kStoryTalkTo, {Obj::kPrincessAzura}, {"Did you see the guard enter"});
	EXPECT_EQ(std::vector<std::string>{"prin2.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Don't worry Azura, I'll get us out of this mess."));
	h = act(kStoryUse, {Obj::kWallPanelN3});
	// The stretch has to end here: play() saves after it, and playToTheTemple() begins with an
	// object of room 22.
	ASSERT_EQ(22, logic()->currentRoom());
	EXPECT_TRUE(h.played("c103g.CUT"));
	EXPECT_TRUE(h.saidOne("Here goes nothing."));
}

// Goes on from room 22 and ends in room 50 with the crown. It relies on things that Joe already
// carries: the net for the beetle, the cheeze bitz for the dino rat and the money for the slot.
void QueenStory::playToTheTemple() {
	Happened h;
	// The Amazons' thanks, a tyranno horn; the beetle caught with the net pays the ferryman.
	mapTarget = Obj::kAmazonFortress;
	h = act(kStoryWalkTo, {Obj::kPinnacleN1ToM1});
	ASSERT_EQ(16, logic()->currentRoom());
	EXPECT_EQ(" Amazon fortress", mapShown);
	h = act(kStoryWalkTo, {Obj::kStoneCarvings});
	ASSERT_EQ(17, logic()->currentRoom());
	h = act(kStoryWalkTo, {Obj::kEntranceF4});
	EXPECT_TRUE(h.played("c18c.CUT"));
	EXPECT_TRUE(carries("tyranno horn"));
	EXPECT_TRUE(h.saidOne("You're safe!"));
	h = act(kStoryWalkTo, {Obj::kPathF4ToF1});
	ASSERT_EQ(16, logic()->currentRoom());
	mapTarget = Obj::kJungle;
	h = act(kStoryWalkTo, {Obj::kPinnacleF1ToM1});
	ASSERT_EQ(10, logic()->currentRoom());
	EXPECT_EQ(" Jungle", mapShown);
	h = act(kStoryWalkTo, {Obj::kPathJ3ToJ4});
	ASSERT_EQ(11, logic()->currentRoom());
	h = act(kStoryUse, {item(Inv::kNet), Obj::kBeetle});
	EXPECT_TRUE(h.played("c11a.CUT"));
	EXPECT_TRUE(carries("beetle"));
	// Set one walk early, which does no harm: the target stays until the map shows, and the walk
	// to room 10 does not pass through it.
	mapTarget = Obj::kJetty;
	h = act(kStoryWalkTo, {Obj::kPathJ4ToJ3});
	ASSERT_EQ(10, logic()->currentRoom());
	h = act(kStoryWalkTo, {Obj::kPinnacleJ3ToM1});
	ASSERT_EQ(42, logic()->currentRoom());
	EXPECT_EQ(" Jetty", mapShown);
	h = act(kStoryTalkTo, {Obj::kFerryman}, {"Hey mac, what's your name?", "Is that the time, I gotta"});
	EXPECT_EQ(std::vector<std::string>{"death1.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("What do you want mortal?"));
	// This first offer is meant to be turned down. The same sentence works after the next talk, in
	// which Joe asks about the bait.
	h = act(kStoryGive, {item(Inv::kBeetle), Obj::kFerryman});
	EXPECT_TRUE(h.saidOne("I don't have any reason to give it to him"));
	h = act(kStoryTalkTo, {Obj::kFerryman}, {"I'm Joe King, pilot for", "Ain't it a little too hot", "Are you fishing?", "What sort of bait are you"});
	EXPECT_EQ(std::vector<std::string>{"death1.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Oh, it's you again."));
	h = act(kStoryGive, {item(Inv::kBeetle), Obj::kFerryman});
	EXPECT_TRUE(h.played("c42a.CUT"));
	EXPECT_FALSE(carries("beetle"));
	EXPECT_TRUE(h.saidOne("I found you some bait."));
	// The conversation itself takes Joe across to room 43, so no map target is set.
	h = act(kStoryTalkTo, {Obj::kFerryman}, {"Will you take me to Sloth"});
	ASSERT_EQ(43, logic()->currentRoom());
	EXPECT_TRUE(h.played("c42b.CUT"));
	EXPECT_EQ(std::vector<std::string>{"death2.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("Are the fish still biting?"));
	// The temple: the cheeze bitz for the dino rat, the bodies' bones in the holes of the wall,
	// and the way in opens.
	walkThrough({{Obj::kEntranceT2ToT3, 44}, {Obj::kDoorT3ToT4, 45}});
	h = act(kStoryGive, {item(Inv::kCheezeBitz), Obj::kDinoRatT4});
	EXPECT_TRUE(h.played("c45e.CUT"));
	// The rat gets only a part: the item stays with Joe under a new name.
	EXPECT_TRUE(carries("rest of the cheeze bitz^_"));
	EXPECT_FALSE(carries("cheeze bitz^_"));
	// Bodies T4c and T4d are moved before their bones can be picked up. For T4 and T4b, moved
	// after them, only the scenes are checked.
	h = act(kStoryMove, {Obj::kBodyT4c});
	EXPECT_TRUE(h.played("c45c.CUT"));
	h = act(kStoryPickUp, {Obj::kSkull});
	EXPECT_TRUE(carries("skull"));
	h = act(kStoryMove, {Obj::kBodyT4d});
	EXPECT_TRUE(h.played("c45d.CUT"));
	h = act(kStoryPickUp, {Obj::kArmBone});
	EXPECT_TRUE(carries("arm bone"));
	h = act(kStoryMove, {Obj::kBodyT4});
	EXPECT_TRUE(h.played("c45a.CUT"));
	h = act(kStoryMove, {Obj::kBodyT4b});
	EXPECT_TRUE(h.played("c45b.CUT"));
	h = act(kStoryWalkTo, {Obj::kDoorT4ToT4});
	ASSERT_EQ(46, logic()->currentRoom());
	h = act(kStoryMove, {Obj::kBodyT4e});
	EXPECT_TRUE(h.played("c46a.CUT"));
	h = act(kStoryPickUp, {Obj::kRibCage});
	EXPECT_TRUE(carries("rib cage"));
	h = act(kStoryMove, {Obj::kBodyT4f});
	EXPECT_TRUE(h.played("c46c.CUT"));
	h = act(kStoryPickUp, {Obj::kLegBone});
	EXPECT_TRUE(carries("leg bone"));
	h = act(kStoryWalkTo, {Obj::kDoorT4ToT3});
	ASSERT_EQ(44, logic()->currentRoom());
	// Each of the three bones has its own hole, and the letters of the holes do not follow the
	// order used here. A bone that fits leaves the inventory.
	h = act(kStoryUse, {item(Inv::kRibCage), Obj::kHoleT3});
	EXPECT_FALSE(carries("rib cage"));
	h = act(kStoryUse, {item(Inv::kSkull), Obj::kHoleT3c});
	EXPECT_FALSE(carries("skull"));
	h = act(kStoryUse, {item(Inv::kLegBone), Obj::kHoleT3b});
	EXPECT_FALSE(carries("leg bone"));
	h = act(kStoryUse, {item(Inv::kSomeMoney), Obj::kSlot});
	EXPECT_TRUE(h.saidOne("I'll just use one coin"));
	h = act(kStoryUse, {item(Inv::kArmBone), Obj::kSocket});
	EXPECT_FALSE(carries("arm bone"));
	// Used again without an item, the socket plays the scene and gives the arm bone back, so the
	// bone is missing only between these two sentences.
	h = act(kStoryUse, {Obj::kSocket});
	EXPECT_TRUE(h.played("c44a.CUT"));
	EXPECT_TRUE(carries("arm bone"));
	EXPECT_TRUE(h.saidOne("Looks like I hit the jackpot!"));
	// The oracle's riddle, with three wrong guesses before the right one. answerMenu() passes over
	// a menu equal to the one it answered last, so each of these seven answers counts on the
	// options changing after it.
	h = act(kStoryWalkTo, {Obj::kExitT3}, {"Is it a two legged cow", "Would it be a duck?", "Would it be a pencil sharpener?", "The answer must be a man", "I know, it's man in his", "So I got it right, now", "Would you mind telling"});
	ASSERT_EQ(47, logic()->currentRoom());
	EXPECT_TRUE(h.played("c44b.CUT"));
	EXPECT_TRUE(h.played("c47a.CUT"));
	EXPECT_EQ(std::vector<std::string>{"oracle1.dog"}, h.talks);
	EXPECT_TRUE(h.saidOne("What the..."));
	h = act(kStoryWalkTo, {Obj::kStoneHandT5ToT6});
	ASSERT_EQ(99, logic()->currentRoom());
	// The hand of stone, the zombie woman and her mummy wrappings, the sarcophagus.
	h = act(kStoryWalkTo, {Obj::kDoorT25ToT23});
	ASSERT_EQ(97, logic()->currentRoom());
	EXPECT_TRUE(h.played("c97a.CUT"));
	EXPECT_TRUE(h.saidOne("Hey you!"));
	h = act(kStoryWalkTo, {Obj::kPathT23ToT6});
	ASSERT_EQ(50, logic()->currentRoom());
	h = act(kStoryLookAt, {Obj::kBodyT6});
	EXPECT_TRUE(h.saidOne("Looks like he didn't get too far..."));
	h = act(kStoryTalkTo, {Obj::kZombieWoman}, {"I don't see any Prince.", "How do you know the Prince", "Prove to me he's still", "You're afraid he's not"});
	EXPECT_TRUE(h.played("c50a.CUT"));
	EXPECT_EQ(std::vector<std::string>{"zombie1.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("I'm Joe King, pilot for hire..."));
	h = act(kStoryPickUp, {Obj::kMummyWrappings});
	EXPECT_TRUE(h.played("c50g.CUT"));
	EXPECT_TRUE(carries("mummy wrappings"));
	EXPECT_TRUE(h.saidOne("I hope the Prince is wearing boxers."));
	// Comes after the wrappings are picked up, as the second answer speaks of the rags. Asking
	// again opens zombie2.DOG instead of zombie1.DOG.
	h = act(kStoryTalkTo, {Obj::kZombieWoman}, {"I think you should open", "I pulled a pile of rags"});
	EXPECT_TRUE(h.played("c50c.CUT"));
	EXPECT_EQ(std::vector<std::string>{"zombie2.DOG"}, h.talks);
	EXPECT_TRUE(h.saidOne("I've got some more questions..."));
	h = act(kStoryOpen, {Obj::kSarcophagus});
	EXPECT_TRUE(h.played("c50b.CUT"));
	EXPECT_TRUE(carries("crown"));
	EXPECT_TRUE(h.saidOne("Looks like the Prince left his crown behind."));
}

// Loads slot 11 if the stretch before was saved in this run. Run alone, the test plays the two
// earlier stretches first. When nothing fatal happens, play() saves the result in slot 12.
TEST_F(QueenStory, FromTheAmazonFortressThroughTheFlodaCamp) {
	// Must come before play(): without the data SetUp() creates no engine.
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	play(kTheFlodaCamp);
}

// Starts from slot 12 when the camp was played to its end in the same run, and otherwise plays all
// the stretches before it. The marks for saved stretches are static, so they last across tests but
// not across runs.
TEST_F(QueenStory, FromTheCampByTheFerryIntoTheTemple) {
	if (dir.empty())
		GTEST_SKIP() << "queen.1c not found (PELLMAR_GAMES or ~/.cache/pellmar-games/queen)";
	play(kToTheTemple);
}
