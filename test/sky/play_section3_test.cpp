// The real release played on at ground level: Mrs Piermont, who sponsors Overmann's son for
// the St. James Club, her dog's biscuits, the see-saw that sends her dog into the lake and
// its guard away from the cathedral, and Anita's body there; the shed's lock, slipped with a
// card, and the old subway station behind it; back up in the factory, the reactor's core,
// where Anita's card lies.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

namespace SkyTest {

void StoryPlay::playToTheClubsMembership() {
	ASSERT_TRUE(resumeAfter(kDownToGroundLevel));
	ASSERT_EQ(var(Sky::kVarScreen), 31u);

	// Henri, the doorman of the St. James Club, wants a member's sponsor: old widow
	// Piermont, the one with the dog.
	ASSERT_TRUE(goThrough("sc31_exit_30"));
	ASSERT_EQ(var(Sky::kVarScreen), 30u);
	expectTexts({16794, 16536});
	ASSERT_TRUE(click("sc30_henri", true));
	EXPECT_TRUE(textsShown()) << "Hold it! Your MEMBERSHIP card, please.";
	expectTexts({16533});
	ASSERT_TRUE(say("JOIN"));
	EXPECT_TRUE(textsShown()) << "You have to be SPONSORED by an EXISTING member.";
	expectTexts({16915, 16918});
	ASSERT_TRUE(say("SPONSOR"));
	EXPECT_TRUE(textsShown()) << "What about old widow PIERMONT? ... If you CHATTED her UP, she might sponsor you.";
	ASSERT_TRUE(endTalk());

	// She walks her dog by her apartment. A stranger she will not sponsor, but Overmann's son,
	// who has read the proof of what befell his mother, she will.
	ASSERT_TRUE(goThrough("sc30_exit_31"));
	ASSERT_TRUE(goThrough("sc31_exit_32"));
	ASSERT_EQ(var(Sky::kVarScreen), 32u);
	expectTexts({16387});
	ASSERT_TRUE(talkTo("danielle"));
	EXPECT_TRUE(textsShown()) << "I'm Mrs. Piermont...";
	expectTexts({16464, 16815, 16824, 16393, 16825});
	ASSERT_TRUE(say("OVERMANN"));
	EXPECT_TRUE(textsShown()) << "Why, YES, I do. ... He was my FATHER. ... Overmann's only son DIED in an ACCIDENT. ... I've read a DOCUMENT which PROVES it! ... Your mother was a great FRIEND to me.";
	expectTexts({16394, 16745});
	ASSERT_TRUE(say("SPONSOR"));
	EXPECT_TRUE(textsShown()) << "If you're REALLY Robert Overmann I'll SPONSOR you... I'll CALL the manager from my APARTMENT.";
	ASSERT_TRUE(waitGone("danielle")) << "she goes home";

	// Her call button, once she is home, lets Robert up. She tells him of his parents, then
	// calls the club's manager, and gossips on.
	expectTexts({16838});
	for (int tries = 0; tries < 5 && cpt(Sky::kCptFoster)->logic != kLogicChoose; tries++) {
		frames(200);
		ASSERT_TRUE(click("sc32_buzzer", false));
	}
	EXPECT_TRUE(textsShown()) << "Hello? Who IS this?";
	expectTexts({16844, 16833});
	ASSERT_TRUE(say("It's ME"));
	EXPECT_TRUE(textsShown()) << "Come right IN, Rob! ... Welcome to my HUMBLE little HOME, Robert.";
	ASSERT_EQ(var(Sky::kVarScreen), 38u) << "her apartment";
	expectTexts({16836, 16400});
	ASSERT_TRUE(say("WORKING"));
	EXPECT_TRUE(textsShown()) << "Helmut was the DESIGNER of LINC! ... Your Father, Richard, became the project leader.";
	ASSERT_TRUE(say("ALIVE"));
	ASSERT_TRUE(say("VISIT"));
	expectTexts({16440, 17049, 17025, 17026});
	ASSERT_TRUE(endTalk());
	EXPECT_TRUE(textsShown()) << "Are you going to SPONSOR me now? ... I'll telephone the MANAGER ... Is that Mr. Colston? Danielle Piermont here... I have a FRIEND I wish to SPONSOR...";

	// Her dog will not share his biscuits, until Lamb's tape in her video shows kittens on
	// her wall screen.
	expectTexts({17179});
	ASSERT_TRUE(click("sc38_dog_tray", true));
	EXPECT_TRUE(textsShown()) << "It's full of BISCUITS and DOG DROOL...";
	expectTexts({16975});
	ASSERT_TRUE(click("sc38_biscuits", false));
	EXPECT_TRUE(textsShown()) << "That DOG doesn't want to SHARE his BISCUITS!";
	EXPECT_FALSE(holds("dog_food_menu"));
	ASSERT_TRUE(useOn("tape_menu", "sc38_video"));
	EXPECT_FALSE(holds("tape_menu"));
	ASSERT_TRUE(click("sc38_biscuits", false));
	EXPECT_TRUE(holds("dog_food_menu"));
	EXPECT_FALSE(shown("sc38_biscuits"));

	// Down in her lift and back to the club: Henri knows Mr. Overmann for a member.
	ASSERT_TRUE(goThrough("sc38_lift"));
	ASSERT_EQ(var(Sky::kVarScreen), 32u);
	ASSERT_TRUE(goThrough("sc32_exit_31"));
	ASSERT_TRUE(goThrough("sc31_exit_30"));
	expectTexts({16527, 16529});
	ASSERT_TRUE(click("sc30_henri", true));
	EXPECT_TRUE(textsShown()) << "Hello, Mr. Overmann! ... You're a MEMBER now, sir.";
	ASSERT_TRUE(endTalk());
	ASSERT_TRUE(goThrough("sc30_exit_36"));
	ASSERT_EQ(var(Sky::kVarScreen), 36u) << "the St. James Club";
	EXPECT_TRUE(shown("sc36_colston"));
	EXPECT_TRUE(shown("sc36_gallagher"));
	keep(kTheClubsMembership);
}

void StoryPlay::playToAnitasBody() {
	ASSERT_TRUE(resumeAfter(kTheClubsMembership));
	ASSERT_EQ(var(Sky::kVarScreen), 36u);

	// The plank by the lift is a see-saw under a pallet of bricks hung from a pulley: the
	// biscuits on it bait a trap for Mrs Piermont's dog.
	ASSERT_TRUE(goThrough("sc36_exit_30"));
	ASSERT_TRUE(goThrough("sc30_exit_31"));
	ASSERT_EQ(var(Sky::kVarScreen), 31u);
	EXPECT_TRUE(shown("sc31_guard")) << "Officer Blunt by the cathedral's door";
	expectTexts({16627});
	ASSERT_TRUE(click("sc31_plank", true));
	EXPECT_TRUE(textsShown()) << "It's PIVOTED in the middle, like a SEE-SAW...";
	ASSERT_TRUE(useOn("dog_food_menu", "sc31_plank"));
	EXPECT_FALSE(holds("dog_food_menu"));

	// She walks him by; the rope lets the bricks fall, the dog at the biscuits flies into the
	// lake, and she calls the guard away to help.
	// Pulled before the dog is at the biscuits, the rope only shows the trap baited.
	ASSERT_TRUE(waitFor("danielle"));
	expectTexts({17275, 17276, 17277});
	for (int tries = 0; tries < 10 && !_seen.count(17275); tries++) {
		frames(100);
		ASSERT_TRUE(click("sc31_end_of_rope", false));
	}
	for (int i = 0; i < 2000 && !_seen.count(17277); i++)
		frame();
	EXPECT_TRUE(textsShown()) << "What was that SPLASHING noise? Where has SPUNKY gone? Officer Blunt! Come and HELP me, QUICKLY!";

	// In the cathedral, dummies; in the locker room behind it, Anita's body. Foster goes in
	// once Blunt has left the door.
	expectTexts({16459});
	::testing::AssertionResult in = ::testing::AssertionFailure();
	for (int tries = 0; tries < 20 && !in; tries++) {
		frames(50);
		in = goThrough("sc31_exit_39");
	}
	ASSERT_TRUE(in);
	ASSERT_EQ(var(Sky::kVarScreen), 39u) << "the cathedral";
	EXPECT_TRUE(textsShown()) << "Just for a second you SCARED me! But you're only DUMMIES...";
	ASSERT_TRUE(goThrough("sc39_exit_40"));
	ASSERT_EQ(var(Sky::kVarScreen), 40u);
	expectTexts({16708});
	ASSERT_TRUE(click("sc40_locker_3", false));
	EXPECT_TRUE(textsShown()) << "Oh, no. Not her... not Anita...";
	expectTexts({16706});
	ASSERT_TRUE(click("sc40_body_3", true));
	EXPECT_TRUE(textsShown()) << "Her skin is BURNT and BLISTERED...";
	keep(kAnitasBody);
}

void StoryPlay::playToTheOldSubway() {
	ASSERT_TRUE(resumeAfter(kAnitasBody));
	ASSERT_EQ(var(Sky::kVarScreen), 40u);

	// Back past the club to the shed by the street: its lock shows when Foster looks at the
	// door, and the edge of a card slips it.
	for (const char *exit : {"sc40_exit_39", "sc39_exit_31", "sc31_exit_30", "sc30_exit_33"})
		ASSERT_TRUE(goThrough(exit));
	ASSERT_EQ(var(Sky::kVarScreen), 33u);
	EXPECT_FALSE(shown("sc33_lock"));
	expectTexts({16715});
	ASSERT_TRUE(click("sc33_shed_door", true));
	EXPECT_TRUE(textsShown()) << "The door has an old-fashioned LOCK on it...";
	expectTexts({16641});
	ASSERT_TRUE(click("sc33_lock", true));
	EXPECT_TRUE(textsShown()) << "It's an old-fashioned CYLINDER lock...";
	expectTexts({16643});
	ASSERT_TRUE(useOn("citycard_menu", "sc33_lock"));
	EXPECT_TRUE(textsShown()) << "It's an OLD trick - but it still WORKS!";
	EXPECT_TRUE(holds("citycard_menu"));

	// Behind it, the old subway station, its stairway bricked up; the gardener's secateurs
	// lie there.
	ASSERT_TRUE(goThrough("sc33_shed_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 34u) << "the old subway station";
	expectTexts({16720});
	ASSERT_TRUE(click("sc34_bricks", true));
	EXPECT_TRUE(textsShown()) << "The stairway has been BRICKED UP...";
	expectTexts({205});
	ASSERT_TRUE(click("sc34_secateurs", true));
	EXPECT_TRUE(textsShown()) << "They're for CUTTING and PRUNING plants...";
	EXPECT_FALSE(holds("secateurs_menu"));
	ASSERT_TRUE(click("sc34_secateurs", false));
	EXPECT_TRUE(holds("secateurs_menu"));
	EXPECT_FALSE(shown("sc34_secateurs"));
	keep(kTheOldSubway);
}

void StoryPlay::playToAnitasCard() {
	ASSERT_TRUE(resumeAfter(kTheOldSubway));
	ASSERT_EQ(var(Sky::kVarScreen), 34u);

	// Anita's card lies where she was sent without a suit: in the reactor's core, up in the
	// factory. The lifts take Foster's card up again.
	for (const char *exit : {"sc34_door", "sc33_exit_30", "sc30_exit_31"})
		ASSERT_TRUE(goThrough(exit));
	ASSERT_TRUE(liftsUpToTheFactory());
	EXPECT_EQ(var(Sky::kVarCurSection), 1u);
	for (const char *exit : {"factory_entry", "fact1_right_exit", "fact2_exit_right"})
		ASSERT_TRUE(goThrough(exit));
	ASSERT_EQ(var(Sky::kVarScreen), 14u) << "the testing room";

	// In a locker of the testing room, plastic overalls: a rad-suit, which Foster puts on in
	// place of his coat.
	expectTexts({8258});
	ASSERT_TRUE(click("locker2", true));
	EXPECT_TRUE(textsShown()) << "I feel an overwhelming URGE to OPEN these lockers...";
	EXPECT_FALSE(shown("coat"));
	ASSERT_TRUE(click("locker2", false));
	expectTexts({8261});
	ASSERT_TRUE(click("coat", true));
	EXPECT_TRUE(textsShown()) << "Plastic overalls... not very FASHIONABLE.";
	ASSERT_TRUE(click("coat", false));
	EXPECT_EQ(var(kVarRadSuitOn), 1u);

	// Beyond, the reactor's door, which opens from its control panel only.
	ASSERT_TRUE(goThrough("fact3_exit_right"));
	ASSERT_EQ(var(Sky::kVarScreen), 16u);
	expectTexts({9260});
	ASSERT_TRUE(click("reactor_door", true));
	EXPECT_TRUE(textsShown()) << "It's the ENTRANCE to the REACTOR...";
	expectTexts({9261});
	ASSERT_TRUE(click("reactor_door", false));
	EXPECT_TRUE(textsShown()) << "It obviously doesn't open MANUALLY...";
	EXPECT_EQ(var(Sky::kVarScreen), 16u);
	expectTexts({373, 371, 372});
	ASSERT_TRUE(click("reactor_console", false));
	EXPECT_TRUE(textsShown()) << "2 DISPLAY REACTOR STATUS, 3 OPEN REACTOR DOOR, 4 INITIATE SHUTDOWN PROCEDURE";
	ASSERT_EQ(var(Sky::kVarScreen), 101u) << "the panel's screen";
	expectTexts({394});
	ASSERT_TRUE(terminalKey(3));
	EXPECT_TRUE(textsShown()) << "3 CLOSE DOOR";
	ASSERT_TRUE(click("cancel_button", false));
	ASSERT_EQ(var(Sky::kVarScreen), 16u);

	// In the core, the card.
	ASSERT_TRUE(goThrough("reactor_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 17u) << "the reactor's core";
	expectTexts({8375});
	ASSERT_TRUE(click("anita_card", true));
	EXPECT_TRUE(textsShown()) << "It's an ID card - minus the Security logo.";
	ASSERT_TRUE(click("anita_card", false));
	EXPECT_TRUE(holds("anita_card_menu"));
	EXPECT_FALSE(shown("anita_card"));

	// Out again, the door shuts behind him; his coat back on, down to ground level.
	ASSERT_TRUE(goThrough("core_exit"));
	ASSERT_TRUE(goThrough("entrance_exit"));
	ASSERT_EQ(var(Sky::kVarScreen), 14u);
	ASSERT_TRUE(click("coat", false));
	EXPECT_EQ(var(kVarRadSuitOn), 0u);
	for (const char *exit : {"fact3_exit_left", "fact2_exit_left", "factory_exit"})
		ASSERT_TRUE(goThrough(exit));
	ASSERT_TRUE(liftsDownToGroundLevel());
	EXPECT_EQ(var(Sky::kVarCurSection), 3u);
	EXPECT_TRUE(holds("anita_card_menu"));
	keep(kAnitasCard);
}

namespace {

TEST_F(StoryPlay, RealDataMrsPiermontsSponsorAndTheClub) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheClubsMembership();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheSeeSawTheLakeAndAnitasBody) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToAnitasBody();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheShedsLockAndTheOldSubway) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheOldSubway();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheReactorsCoreAndAnitasCard) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToAnitasCard();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
