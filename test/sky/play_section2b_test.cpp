// The real release played on from Burke's surgery: Anchor's special policy and his call,
// the statue's anchor and the cable made a grappling hook, the swing from the first ledge
// through the window of Security Services, their LINC terminal and the way into LINC space.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

namespace SkyTest {

void StoryPlay::playToTheGrapplingHook() {
	ASSERT_TRUE(resumeAfter(kTheSchriebmannPort));
	ASSERT_EQ(var(Sky::kVarScreen), 27u);

	// Burke will not help Foster down to ground level himself, but his friend Willy has a
	// special policy.
	ASSERT_TRUE(click("burke", true));
	expectTexts({12548, 12873, 12875});
	ASSERT_TRUE(say("GROUND LEVEL"));
	EXPECT_TRUE(textsShown()) << "I have my REPUTATION to consider. ... You might ask my friend WILLY. ... He has a rather SPECIAL policy!";
	ASSERT_TRUE(endTalk());

	// Anchor Insurance, past the lifts, with Joey.
	ASSERT_TRUE(goThrough("right_exit_27"));
	for (const char *exit : {"right_exit_26", "right_exit_19", "right_exit_28", "right_exit_29", "anchor_exit_23"}) {
		ASSERT_TRUE(waitFor("joey")) << "Joey follows to " << exit;
		ASSERT_TRUE(goThrough(exit));
	}
	ASSERT_EQ(var(Sky::kVarScreen), 25u) << "Anchor Insurance";
	ASSERT_TRUE(waitFor("joey"));
	expectTexts({12777});
	ASSERT_TRUE(click("statue_25", false));
	EXPECT_TRUE(textsShown()) << "The anchor is firmly ATTACHED to the statue...";

	// Willy Anchor sells first: Joey does not like the rogue robot policy.
	expectTexts({12946, 12370});
	ASSERT_TRUE(click("anchor", true));
	EXPECT_TRUE(textsShown()) << "Hi! You look like a man who needs INSURANCE, yeah? ... a ROGUE ROBOT policy?";
	expectTexts({12376, 12381});
	ASSERT_TRUE(say("NEVER"));
	EXPECT_TRUE(textsShown()) << "AH HA! So you THINK! ... This is BULLSHIT, Foster.";
	ASSERT_TRUE(say("not interested"));
	EXPECT_EQ(cpt(Sky::kCptFoster)->logic, 0) << "the talk is over";

	// Burke's name gets the special policy: Anchor goes off to make a call.
	ASSERT_TRUE(click("anchor", true));
	expectTexts({12410});
	ASSERT_TRUE(say("SPECIAL"));
	EXPECT_TRUE(textsShown()) << "Who SENT you?";
	expectTexts({12417, 12421, 12423});
	ASSERT_TRUE(say("Doctor Burke"));
	EXPECT_TRUE(textsShown()) << "The GHOUL, huh? He's COOL. ... Are you SURE you've got the BALLS? ... Wait here - I have to make a CALL.";
	EXPECT_EQ(var(kVarAnchorAway), 1u);
	EXPECT_FALSE(shown("anchor")) << "Anchor is away";

	// While he is away Joey welds the anchor off the statue, and Foster takes it; Joey, by
	// the statue, stands in his way until he steps back.
	ASSERT_TRUE(click("joey", true));
	expectTexts({12979, 12980});
	ASSERT_TRUE(say("STATUE"));
	EXPECT_TRUE(textsShown()) << "That ANCHOR could be USEFUL... I'm ALWAYS ready for a spot of WELDING!";
	ASSERT_TRUE(shown("hook")) << "the anchor lies cut off";
	for (int tries = 0; tries < 4 && !holds("anchor_menu"); tries++) {
		frames(50);
		ASSERT_TRUE(click("hook", false));
	}
	EXPECT_TRUE(holds("anchor_menu"));
	EXPECT_FALSE(shown("hook"));
	ASSERT_TRUE(waitFor("anchor")) << "Anchor comes back";
	expectTexts({12552});
	ASSERT_TRUE(click("statue_25", true));
	EXPECT_TRUE(textsShown()) << "The rest of that statue is no use to me.";

	// The anchor on the cable is a grappling hook.
	ASSERT_TRUE(useOn("anchor_menu", "rope_menu"));
	EXPECT_TRUE(holds("new_cable_menu"));
	EXPECT_FALSE(holds("anchor_menu"));
	EXPECT_FALSE(holds("rope_menu"));
	keep(kTheGrapplingHook);
}

void StoryPlay::playIntoSecurityServices() {
	ASSERT_TRUE(resumeAfter(kTheGrapplingHook));
	ASSERT_EQ(var(Sky::kVarScreen), 25u);

	// Up in the lift, past the guard of the upper levels, to the first ledge and the door
	// out to the Security Services sign.
	ASSERT_TRUE(goThrough("anchor_exit_25"));
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(goThrough("left_exit_23"));
	ASSERT_EQ(var(Sky::kVarScreen), 29u);
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(useOn("citycard_menu", "s29_card_slot"));
	ASSERT_TRUE(click("lift_29", false));
	ASSERT_EQ(var(Sky::kVarScreen), 7u);
	EXPECT_EQ(var(Sky::kVarCurSection), 1u);
	ASSERT_TRUE(goThrough("left_exit_s7"));
	ASSERT_TRUE(goThrough("left_exit_s6"));
	ASSERT_EQ(var(Sky::kVarScreen), 5u);
	ASSERT_TRUE(goThrough("security_exit"));
	ASSERT_EQ(var(Sky::kVarScreen), 0u) << "the factory floor below the first ledge";
	EXPECT_EQ(var(Sky::kVarCurSection), 0u);
	ASSERT_TRUE(click("stairs", false));
	ASSERT_TRUE(shown("door")) << "up on the ledge";
	ASSERT_TRUE(goThrough("door"));
	ASSERT_EQ(var(Sky::kVarScreen), 1u);

	// The hook caught on the sign, Foster swings down through a window of Security
	// Services, on the middle level: the cable stays in his hands.
	expectTexts({510});
	ASSERT_TRUE(useOn("new_cable_menu", "ss_sign"));
	EXPECT_TRUE(textsShown()) << "This could be the most STUPID thing I've ever done!";
	ASSERT_EQ(var(Sky::kVarScreen), 11u) << "the locker room";
	EXPECT_EQ(var(Sky::kVarCurSection), 2u);
	EXPECT_FALSE(holds("new_cable_menu"));
	EXPECT_TRUE(holds("rope_menu"));

	// Reich's locker opens to his card; it holds nothing but bottles.
	expectTexts({12709});
	ASSERT_TRUE(click("locker_11", true));
	EXPECT_TRUE(textsShown()) << "`Reich.'";
	expectTexts({12711});
	ASSERT_TRUE(click("locker_11", false));
	EXPECT_TRUE(textsShown()) << "It's LOCKED...";
	expectTexts({12710});
	ASSERT_TRUE(useOn("citycard_menu", "slot_11"));
	EXPECT_TRUE(textsShown()) << "I heard a little CLICK...!";
	expectTexts({12712});
	ASSERT_TRUE(click("locker_11", false));
	EXPECT_TRUE(textsShown()) << "Nothing in HERE but some BOTTLES...";

	// Next door, the LINC terminal wants a card.
	ASSERT_TRUE(goThrough("right_exit_11"));
	ASSERT_EQ(var(Sky::kVarScreen), 10u);
	expectTexts({12699, 12700});
	ASSERT_TRUE(click("terminal_10", true));
	EXPECT_TRUE(textsShown()) << "`Welcome to LINC.' `Please insert your card.'";
	keep(kIntoSecurityServices);
}

void StoryPlay::playIntoLincSpace() {
	ASSERT_TRUE(resumeAfter(kIntoSecurityServices));
	ASSERT_EQ(var(Sky::kVarScreen), 10u);

	// Reich's card logs on to the terminal; Anita's jammer on it gets Security Services'
	// menu past the retina scan.
	expectTexts({236, 237, 238, 239});
	ASSERT_TRUE(useOn("citycard_menu", "terminal_10"));
	EXPECT_TRUE(textsShown()) << "2 PERSONAL, 3 GAZETTEER, 4 UNION CITY NEWS, 5 SECURITY SERVICES";
	ASSERT_EQ(var(Sky::kVarScreen), 101u) << "the terminal's screen";
	expectTexts({312, 338, 339});
	ASSERT_TRUE(terminalKey(5));
	for (int i = 0; i < 1000 && _seen.size() < 3; i++)
		frame();
	EXPECT_TRUE(textsShown()) << "RETINA SCAN IN PROGRESS, then 2 VIEW DOCUMENTS, 3 SPECIAL OPERATIONS";
	ASSERT_TRUE(settle());

	// Its special operations adjust Lamb's file: his LINC status down to one, his account
	// frozen.
	expectTexts({545, 360});
	ASSERT_TRUE(terminalKey(3));
	EXPECT_TRUE(textsShown()) << "SPECIAL OPERATIONS: 2 FILE ADJUSTMENT";
	expectTexts({361, 362, 363, 364, 365});
	ASSERT_TRUE(terminalKey(2));
	EXPECT_TRUE(textsShown()) << "LAMB, Gilbert: $45061, LINC Status: 4, 2 AUTHORIZE D-LINC, 3 FREEZE ASSETS";
	expectTexts({336});
	ASSERT_TRUE(terminalKey(2));
	EXPECT_TRUE(textsShown()) << "LINC Status: 1";
	expectTexts({335});
	ASSERT_TRUE(terminalKey(3));
	EXPECT_TRUE(textsShown()) << "Balance of account: $1";
	expectTexts({318});
	ASSERT_TRUE(click("cancel_button", false));
	EXPECT_TRUE(textsShown()) << "THANK YOU FOR USING LINC";
	for (int i = 0; i < 1000 && var(Sky::kVarScreen) == 101; i++)
		frame();
	ASSERT_TRUE(settle());
	ASSERT_EQ(var(Sky::kVarScreen), 10u);

	// The card in the console's slot, the chair takes Foster, by his Schriebmann port, into
	// LINC space, where what he holds are programs.
	ASSERT_TRUE(useOn("citycard_menu", "pod_light"));
	ASSERT_TRUE(click("linc_10", false));
	ASSERT_EQ(var(Sky::kVarScreen), 90u) << "LINC space";
	EXPECT_EQ(var(Sky::kVarCurSection), 5u);
	EXPECT_TRUE(holds("open_menu"));
	EXPECT_FALSE(holds("citycard_menu"));
	ASSERT_TRUE(click("join_object", false));
	EXPECT_TRUE(holds("join_menu"));
	ASSERT_TRUE(useOn("open_menu", "door_r90"));
	ASSERT_EQ(var(Sky::kVarScreen), 91u);
	keep(kIntoLincSpace);
}

void StoryPlay::playToTheSpecialStatus() {
	ASSERT_TRUE(resumeAfter(kIntoLincSpace));
	ASSERT_EQ(var(Sky::kVarScreen), 91u);

	// The folder holds the decompression and decryption programs; decompressed, the join
	// program is two code breakers, green and red.
	ASSERT_TRUE(useOn("open_menu", "bag_91"));
	ASSERT_TRUE(click("decomp_obj", false));
	ASSERT_TRUE(click("decrypt_obj", false));
	EXPECT_TRUE(holds("decomp_menu"));
	EXPECT_TRUE(holds("decrypt_menu"));
	ASSERT_TRUE(useOn("decomp_menu", "join_menu"));
	EXPECT_FALSE(holds("join_menu"));
	EXPECT_TRUE(holds("green_menu"));
	EXPECT_TRUE(holds("red_menu"));

	// The slabs of the next node, three rows of three, are joined by bridges that a code
	// breaker put down on a slab lights; Foster sees only the slabs he can step to. The
	// breakers go down and come up where he stands, and take him to the far corner, where
	// the door is.
	ASSERT_TRUE(goThrough("door_r91"));
	ASSERT_EQ(var(Sky::kVarScreen), 92u);
	EXPECT_FALSE(shown("slab2"));
	struct Step {
		const char *item; // the breaker put down, or null
		const char *name; // what is clicked
		const char *seen; // a slab then on the screen
	};
	const Step steps[] = {
	    {"green_menu", "slab1", "slab2"}, {nullptr, "slab2", "slab1"},          {"red_menu", "slab2", "slab1"},
	    {nullptr, "slab1", "slab4"},      {nullptr, "green_circle", "slab4"},   {nullptr, "slab4", "slab7"},
	    {"green_menu", "slab4", "slab5"}, {nullptr, "slab5", "slab6"},          {nullptr, "slab2", "red_circle"},
	    {nullptr, "red_circle", "slab5"}, {nullptr, "slab5", "slab2"},          {"red_menu", "slab5", "slab8"},
	    {nullptr, "slab4", "slab7"},      {nullptr, "green_circle", "slab7"},   {nullptr, "slab7", "slab8"},
	    {nullptr, "slab8", "slab5"},      {nullptr, "slab5", "slab6"},          {nullptr, "slab6", "slab3"},
	    {"green_menu", "slab3", "slab2"}, {nullptr, "slab6", "slab9"},          {nullptr, "slab9", "door_r92"},
	};
	for (const Step &step : steps) {
		ASSERT_TRUE(step.item ? useOn(step.item, step.name) : click(step.name, false));
		ASSERT_TRUE(shown(step.seen)) << step.name << " shows " << step.seen;
	}
	EXPECT_FALSE(holds("green_menu"));
	EXPECT_FALSE(holds("red_menu"));

	// Behind it, the persona and the adjustment programs; the disconnect program takes
	// Foster back to the chair.
	ASSERT_TRUE(goThrough("door_r92"));
	ASSERT_EQ(var(Sky::kVarScreen), 93u);
	ASSERT_TRUE(click("persona", false));
	ASSERT_TRUE(click("adjust_book", false));
	EXPECT_TRUE(holds("persona_menu"));
	EXPECT_TRUE(holds("adjust_menu"));
	ASSERT_TRUE(take("read_menu"));
	for (int i = 0; i < 1000 && var(Sky::kVarScreen) == 93; i++)
		frame();
	ASSERT_TRUE(settle());
	ASSERT_EQ(var(Sky::kVarScreen), 10u);
	EXPECT_EQ(var(Sky::kVarCurSection), 2u);
	EXPECT_TRUE(holds("citycard_menu"));

	// With the persona, special operations grant a special status: access to all sectors.
	ASSERT_TRUE(useOn("citycard_menu", "terminal_10"));
	expectTexts({338, 339});
	ASSERT_TRUE(terminalKey(5));
	for (int i = 0; i < 1000 && _seen.size() < 2; i++)
		frame();
	EXPECT_TRUE(textsShown()) << "2 VIEW DOCUMENTS, 3 SPECIAL OPERATIONS";
	ASSERT_TRUE(settle());
	expectTexts({359});
	ASSERT_TRUE(terminalKey(3));
	EXPECT_TRUE(textsShown()) << "3 SPECIAL STATUS REQUEST";
	expectTexts({483, 484, 485, 486});
	ASSERT_TRUE(terminalKey(3));
	EXPECT_TRUE(textsShown()) << "Authority granted for temporary enhancement of LINC status. Agent granted access to all sectors. Duration: 59 hours.";
	ASSERT_TRUE(click("cancel_button", false));
	for (int i = 0; i < 1000 && var(Sky::kVarScreen) == 101; i++)
		frame();
	ASSERT_TRUE(settle());

	// The lift of Security Services now takes the card, up to their offices on the upper
	// level.
	ASSERT_TRUE(useOn("citycard_menu", "lift_slot_10"));
	ASSERT_EQ(var(Sky::kVarScreen), 9u);
	EXPECT_EQ(var(Sky::kVarCurSection), 1u);
	keep(kTheSpecialStatus);
}

void StoryPlay::playDownToGroundLevel() {
	ASSERT_TRUE(resumeAfter(kTheSpecialStatus));
	ASSERT_EQ(var(Sky::kVarScreen), 9u);

	// Back to Joey, who waits on the upper level, and down with him to the middle level's
	// other lift, whose slot took no card of Foster's before.
	ASSERT_TRUE(goThrough("left_exit_s9"));
	ASSERT_EQ(var(Sky::kVarScreen), 6u);
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(goThrough("right_exit_s6"));
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(useOn("citycard_menu", "s7_card_slot"));
	ASSERT_TRUE(click("lift_s7", false));
	ASSERT_EQ(var(Sky::kVarScreen), 29u);
	ASSERT_TRUE(waitFor("joey"));
	ASSERT_TRUE(goThrough("left_exit_29"));
	ASSERT_EQ(var(Sky::kVarScreen), 28u);
	ASSERT_TRUE(waitFor("joey"));

	// It takes Foster down to ground level; Joey follows down the shaft, forgetting that
	// the welder's shell cannot fly, and lies broken at the bottom: his board comes back
	// to Foster.
	ASSERT_TRUE(useOn("citycard_menu", "slot_28"));
	EXPECT_FALSE(holds("joeyb_menu"));
	expectTexts({17443, 17464});
	ASSERT_TRUE(click("lift_28", false));
	EXPECT_TRUE(textsShown()) << "Oh NO! Joey must have FORGOTTEN he'd changed shells! I hope his BOARD isn't BROKEN...";
	ASSERT_EQ(var(Sky::kVarScreen), 31u) << "ground level";
	EXPECT_EQ(var(Sky::kVarCurSection), 3u);
	EXPECT_TRUE(shown("sc31_guard"));
	EXPECT_TRUE(holds("joeyb_menu"));
	expectTexts({467});
	ASSERT_TRUE(click("sc31_joey", true));
	EXPECT_TRUE(textsShown()) << "I ought to MOVE that trash...";
	keep(kDownToGroundLevel);
}

namespace {

TEST_F(StoryPlay, RealDataAnchorsCallAndTheGrapplingHook) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheGrapplingHook();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheSwingIntoSecurityServices) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playIntoSecurityServices();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataLambsFileAndIntoLincSpace) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playIntoLincSpace();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheCodeBreakersBridgesAndTheSpecialStatus) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheSpecialStatus();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataDownToGroundLevel) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playDownToGroundLevel();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
