// The real release played on through the tower block's middle level: Reich's apartment,
// Trevor's travel agency, Lamb's ticket and his tour of the factory, Anita's jammer, and
// Burke's surgery, where Foster gets his Schriebmann port.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

namespace SkyTest {

void StoryPlay::playToAnitasJammer() {
	ASSERT_TRUE(resumeAfter(kDownToTheMiddleLevel));
	ASSERT_EQ(var(Sky::kVarScreen), 29u);

	// Reich's card opens his apartment, up the steps from the lifts; his magazine lies under
	// the pillow.
	ASSERT_TRUE(goThrough("left_exit_29"));
	ASSERT_EQ(var(Sky::kVarScreen), 28u);
	ASSERT_TRUE(goThrough("up_exit_28"));
	ASSERT_EQ(var(Sky::kVarScreen), 20u) << "the apartments' doors";
	expectTexts({12711});
	ASSERT_TRUE(click("lamb_door_20", false));
	EXPECT_TRUE(textsShown()) << "It's LOCKED...";
	EXPECT_EQ(var(Sky::kVarScreen), 20u);
	ASSERT_TRUE(useOn("citycard_menu", "reich_slot"));
	ASSERT_TRUE(goThrough("reich_door_20"));
	ASSERT_EQ(var(Sky::kVarScreen), 22u) << "Reich's apartment";
	EXPECT_FALSE(shown("magazine"));
	ASSERT_TRUE(click("pillow", false));
	ASSERT_TRUE(click("magazine", false));
	EXPECT_TRUE(holds("magazine_menu"));

	// Trevor's travel agency: a tour booked has a waiting list of months, and nothing Foster
	// holds interests Trevor...
	ASSERT_TRUE(goThrough("right_exit_22"));
	ASSERT_TRUE(goThrough("down_exit_20"));
	ASSERT_TRUE(goThrough("right_exit_28"));
	ASSERT_TRUE(goThrough("right_exit_29"));
	ASSERT_EQ(var(Sky::kVarScreen), 23u);
	ASSERT_TRUE(goThrough("travel_exit_23"));
	ASSERT_EQ(var(Sky::kVarScreen), 24u) << "the travel agency";
	expectTexts({12520});
	ASSERT_TRUE(click("trevor", true));
	EXPECT_TRUE(textsShown()) << "Welcome to Trevor's Travel Company!";
	ASSERT_TRUE(say("DIFFERENCE"));
	ASSERT_TRUE(say("MYSTERY"));
	expectTexts({12495, 12497, 12498, 12499});
	ASSERT_TRUE(say("CLUE"));
	EXPECT_TRUE(textsShown()) << "Not until you've BOOKED! and the three tours offered";
	expectTexts({12510, 13015});
	ASSERT_TRUE(say("ECONOMY"));
	EXPECT_TRUE(textsShown()) << "You can pick up the TICKET in a MONTH or two... Sorry - there's a WAITING LIST.";
	expectTexts({12689});
	ASSERT_TRUE(say("SWAP"));
	EXPECT_TRUE(textsShown()) << "I DOUBT if you've anything which INTERESTS me.";
	ASSERT_TRUE(say("doesn't matter"));
	EXPECT_EQ(cpt(Sky::kCptFoster)->logic, 0) << "the talk is over";

	// ...but the magazine: he puts the ticket on his counter for it.
	expectTexts({13127, 13126});
	ASSERT_TRUE(useOn("magazine_menu", "trevor"));
	EXPECT_TRUE(textsShown()) << "Would you swap a TICKET for this MAGAZINE? You MEAN it? Of COURSE I will!";
	EXPECT_FALSE(holds("magazine_menu"));
	ASSERT_TRUE(waitFor("ticket"));
	ASSERT_TRUE(click("ticket", false));
	EXPECT_TRUE(holds("ticket_menu"));
	EXPECT_FALSE(shown("ticket"));

	// Lamb, called from his apartment's door, comes out past the lifts: for the ticket's
	// holiday he promises a tour of his factory.
	ASSERT_TRUE(goThrough("left_exit_24"));
	ASSERT_TRUE(goThrough("left_exit_23"));
	ASSERT_TRUE(goThrough("left_exit_29"));
	ASSERT_TRUE(goThrough("up_exit_28"));
	EXPECT_FALSE(shown("lamb")) << "Lamb is at home";
	ASSERT_TRUE(useOn("citycard_menu", "lamb_slot"));
	ASSERT_TRUE(goThrough("down_exit_20"));
	ASSERT_TRUE(waitFor("lamb"));
	expectTexts({234, 431});
	ASSERT_TRUE(useOn("ticket_menu", "lamb"));
	EXPECT_TRUE(textsShown()) << "Aye, lad - a TOUR of my FACTORY! Meet me there - you're in for a TREAT!";
	EXPECT_FALSE(holds("ticket_menu"));

	// He takes the lift up before Foster, who cannot open its doors while Lamb rides it; it
	// comes back down for him, and the tour starts at the factory's first machine and ends at
	// the stopped conveyor, where Lamb leaves Foster with the foreman.
	ASSERT_TRUE(goThrough("right_exit_28"));
	ASSERT_EQ(var(Sky::kVarScreen), 29u);
	for (int tries = 0; tries < 4 && var(Sky::kVarScreen) == 29; tries++) {
		ASSERT_TRUE(waitGone("lamb"));
		frames(300);
		ASSERT_TRUE(useOn("citycard_menu", "s29_card_slot"));
		ASSERT_TRUE(click("lift_29", false));
	}
	ASSERT_EQ(var(Sky::kVarScreen), 7u);
	EXPECT_EQ(var(Sky::kVarCurSection), 1u);
	ASSERT_TRUE(goThrough("factory_entry"));
	ASSERT_EQ(var(Sky::kVarScreen), 12u);
	ASSERT_TRUE(waitFor("lamb"));
	ASSERT_TRUE(click("lamb", true));
	expectTexts({8351, 8241});
	ASSERT_TRUE(say("TOUR you promised"));
	EXPECT_TRUE(textsShown()) << "Well, there's no time like the PRESENT! ... Look after my GUEST, Potts!";
	ASSERT_EQ(var(Sky::kVarScreen), 13u);
	ASSERT_TRUE(shown("fact2_exit_right")) << "the way on to the testing room is open";

	// In the testing room Anita, a D-LINC, says what Foster needs for ground level, and puts
	// her jammer, which gets past the retina scan to Security's files, on his card.
	ASSERT_TRUE(goThrough("fact2_exit_right"));
	ASSERT_EQ(var(Sky::kVarScreen), 14u) << "the testing room";
	ASSERT_TRUE(click("anita", true));
	ASSERT_TRUE(say("doing now"));
	expectTexts({9348});
	ASSERT_TRUE(say("D-LINC?"));
	EXPECT_TRUE(textsShown()) << "You'll need a LINC status of EIGHT or more.";
	expectTexts({8639});
	ASSERT_TRUE(say("GROUND LEVEL"));
	EXPECT_TRUE(textsShown()) << "I could give you my JAMMER...";
	expectTexts({8674});
	ASSERT_TRUE(say("JAMMER?"));
	EXPECT_TRUE(textsShown()) << "Give me your ID card...";
	expectTexts({8718, 8729});
	ASSERT_TRUE(useOn("citycard_menu", "anita"));
	EXPECT_TRUE(textsShown()) << "Down-loading the jammer to your card. ... I'll get us BOTH back on LINC's files!";
	EXPECT_TRUE(holds("citycard_menu")) << "the card comes back";
	keep(kAnitasJammer);
}

void StoryPlay::playToTheSchriebmannPort() {
	ASSERT_TRUE(resumeAfter(kAnitasJammer));
	ASSERT_EQ(var(Sky::kVarScreen), 14u);

	// LINC space, where Anita was caught hacking, is entered through a Schriebmann port,
	// which takes surgery.
	ASSERT_TRUE(click("anita", true));
	ASSERT_TRUE(say("made a D-LINC"));
	ASSERT_TRUE(say("mean by LINC-SPACE"));
	expectTexts({8646});
	ASSERT_TRUE(say("Will the JAMMER"));
	EXPECT_TRUE(textsShown()) << "Will the JAMMER get me into LINC-SPACE?";
	expectTexts({8605});
	ASSERT_TRUE(say("SCHRIEBMANN PORT?"));
	EXPECT_TRUE(textsShown()) << "How do I get a SCHRIEBMANN PORT?";
	ASSERT_TRUE(endTalk());

	// Back down to the middle level with Joey: Lamb, who follows Foster out of the factory,
	// takes the lift first, and Joey, stopped on his way into it, would be left behind.
	ASSERT_TRUE(goThrough("fact3_exit_left"));
	ASSERT_TRUE(goThrough("fact2_exit_left"));
	ASSERT_TRUE(goThrough("factory_exit"));
	ASSERT_EQ(var(Sky::kVarScreen), 7u);
	ASSERT_TRUE(walkTo(60, 150));
	ASSERT_TRUE(waitFor("lamb"));
	ASSERT_TRUE(waitGone("lamb"));
	frames(300);
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(useOn("citycard_menu", "s7_card_slot"));
	ASSERT_TRUE(click("lift_s7", false));
	ASSERT_EQ(var(Sky::kVarScreen), 29u);
	ASSERT_TRUE(waitFor("joey")) << "Joey came down too";
	for (const char *exit : {"left_exit_29", "left_exit_28", "left_exit_19"}) {
		ASSERT_TRUE(goThrough(exit));
		ASSERT_TRUE(waitFor("joey")) << "Joey follows through " << exit;
	}
	ASSERT_EQ(var(Sky::kVarScreen), 26u) << "Burke's waiting room";

	// Burke's hologram keeps his door shut to a customer without cash; Joey's natural charm
	// opens it in Overmann's name.
	ASSERT_TRUE(click("holo", false));
	expectTexts({12905});
	ASSERT_TRUE(say("SCHRIEBMANN"));
	EXPECT_TRUE(textsShown()) << "Unless you wish to pay CASH, of course...";
	ASSERT_TRUE(shown("bio_door"));
	ASSERT_TRUE(click("joey", true));
	ASSERT_TRUE(say("TALKING to that HOLOGRAM"));
	expectTexts({13065, 13066});
	ASSERT_TRUE(say("CHARM"));
	EXPECT_TRUE(textsShown()) << "I take MINE from OVERMANN! Oh! Why didn't you SAY so BEFORE?";
	ASSERT_TRUE(waitGone("bio_door")) << "the door opens";

	// Dr Burke pays for his ports with organs: Foster's kidneys and lungs are too healthy to
	// sell, but his testes, after his death, will do, and the port is fitted in the chair.
	ASSERT_TRUE(goThrough("left_exit_26"));
	ASSERT_EQ(var(Sky::kVarScreen), 27u) << "Burke's surgery";
	expectTexts({12303});
	ASSERT_TRUE(click("burke", true));
	EXPECT_TRUE(textsShown()) << "No PARTS, no PORT.";
	ASSERT_TRUE(click("burke", true));
	ASSERT_TRUE(say("KIDNEY"));
	ASSERT_TRUE(click("burke", true));
	ASSERT_TRUE(say("LUNG"));
	EXPECT_NE(var(kVarBurke), kBurkeFittedThePort);
	expectTexts({12452, 12465});
	ASSERT_TRUE(click("burke", true));
	EXPECT_TRUE(textsShown()) << "Take a SEAT, please... You now have a Schriebmann port.";
	EXPECT_EQ(var(kVarBurke), kBurkeFittedThePort);
	keep(kTheSchriebmannPort);
}

namespace {

TEST_F(StoryPlay, RealDataTheTicketLambsTourAndAnitasJammer) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToAnitasJammer();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataBurkesHologramAndTheSchriebmannPort) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheSchriebmannPort();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
