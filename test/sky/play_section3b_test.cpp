// The real release played on from ground level: LINC space again, on Anita's card, where
// her hologram names her contact; the gardener who is that contact, and the virus he speaks
// of; Hobbins' trial, where Foster defends him; Colston's prints, which open the club's
// wine cellar; the cellar's grill and the old subway's tunnels below, the door a repair
// robot comes out of, and that robot's shell, which takes Joey's board.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

#include <vector>

namespace SkyTest {

void StoryPlay::playToAnitasMessage() {
	ASSERT_TRUE(resumeAfter(kAnitasCard));
	ASSERT_EQ(var(Sky::kVarScreen), 31u);

	// Up the lifts and into Security Services by its lobby, where the LINC chair is.
	ASSERT_TRUE(liftsUpToTheFactory());
	ASSERT_TRUE(goThrough("left_exit_s7"));
	ASSERT_TRUE(goThrough("security_exit_s6"));
	ASSERT_EQ(var(Sky::kVarScreen), 9u) << "Security's lobby";
	ASSERT_TRUE(useOn("citycard_menu", "lobby_slot"));
	ASSERT_EQ(var(Sky::kVarScreen), 10u);
	EXPECT_EQ(var(Sky::kVarCurSection), 2u);

	// Her card in the chair's slot, LINC space holds the programs she had: among them the
	// blinding and the playback programs.
	ASSERT_TRUE(useOn("anita_card_menu", "pod_light"));
	ASSERT_TRUE(click("linc_10", false));
	ASSERT_EQ(var(Sky::kVarScreen), 90u) << "LINC space";
	EXPECT_TRUE(holds("blind_menu"));
	EXPECT_TRUE(holds("playbak_menu"));
	EXPECT_FALSE(holds("anita_card_menu"));
	ASSERT_TRUE(goThrough("door_r90"));
	ASSERT_EQ(var(Sky::kVarScreen), 91u);

	// The eye over the node's top door watches it; blinded, it shuts for a moment only, and
	// Foster goes through before it opens again (a player who waits is thrown out of LINC).
	_calmFrames = 2;
	ASSERT_TRUE(useOn("blind_menu", "eyeball_91"));
	ASSERT_TRUE(goThrough("door_t91"));
	_calmFrames = 10;
	ASSERT_EQ(var(Sky::kVarScreen), 95u);
	EXPECT_TRUE(shown("guardian"));
	ASSERT_TRUE(goThrough("door_t95"));
	ASSERT_EQ(var(Sky::kVarScreen), 94u);

	// Played back, the hologram of the node's well is Anita's.
	expectTexts({24595, 24601, 24663, 24665, 24667});
	ASSERT_TRUE(useOn("playbak_menu", "hologram_pad"));
	EXPECT_TRUE(textsShown()) << "If that's YOU, Rob, listen CAREFULLY... I was supposed to make CONTACT with an agent from HOBART. ... The agent's name is EDUARDO. ... beneath the city there are TUNNELS... That could be a WAY IN.";
	EXPECT_EQ(var(kVarAnitasMessage), 1u);

	// Disconnected, back in the chair with both cards, and down to ground level.
	ASSERT_TRUE(take("read_menu"));
	for (int i = 0; i < 1000 && var(Sky::kVarScreen) == 94; i++)
		frame();
	ASSERT_TRUE(settle());
	ASSERT_EQ(var(Sky::kVarScreen), 10u);
	EXPECT_TRUE(holds("citycard_menu"));
	EXPECT_TRUE(holds("anita_card_menu"));
	ASSERT_TRUE(useOn("citycard_menu", "lift_slot_10"));
	ASSERT_EQ(var(Sky::kVarScreen), 9u);
	ASSERT_TRUE(goThrough("left_exit_s9"));
	ASSERT_TRUE(goThrough("right_exit_s6"));
	ASSERT_TRUE(liftsDownToGroundLevel());
	EXPECT_EQ(var(Sky::kVarCurSection), 3u);
	keep(kAnitasMessage);
}

void StoryPlay::playToEduardosTalk() {
	ASSERT_TRUE(resumeAfter(kAnitasMessage));
	ASSERT_EQ(var(Sky::kVarScreen), 31u);
	ASSERT_TRUE(goThrough("sc31_exit_32"));
	ASSERT_EQ(var(Sky::kVarScreen), 32u);

	// The gardener varnishes plastic flowers and calls dandelions blue; the boy knows better.
	ASSERT_TRUE(talkTo("sc32_gardener"));
	expectTexts({16502, 16506});
	ASSERT_TRUE(say("BLUE flowers"));
	EXPECT_TRUE(textsShown()) << "They're DANDELIONS - don't TOUCH them! ... Because if you DO, you'll WET your BED!";
	ASSERT_TRUE(endTalk());
	ASSERT_TRUE(talkTo("sc32_vincent"));
	ASSERT_TRUE(say("playing with"));
	expectTexts({16987, 16989, 16495});
	ASSERT_TRUE(say("OTHER games"));
	EXPECT_TRUE(textsShown()) << "...and `REVENGE of the DEADLY DANDELIONS'. ... YELLOW of course! ... He's MAD. And he's not a REAL gardener...";
	ASSERT_TRUE(endTalk());

	// Found out, he owns he is no gardener; told of Anita's death, he gives nothing away,
	// until her message names him.
	ASSERT_TRUE(talkTo("sc32_gardener"));
	expectTexts({16739, 16992});
	ASSERT_TRUE(say("dandelions were BLUE"));
	EXPECT_TRUE(textsShown()) << "This BOY assures me they're YELLOW. ... All right - you've got me SUSSED.";
	ASSERT_TRUE(talkTo("sc32_gardener"));
	expectTexts({17334, 17333});
	ASSERT_TRUE(say("ANITA"));
	EXPECT_TRUE(textsShown()) << "She's been MURDERED. ... Can't see why you're telling ME.";
	EXPECT_EQ(var(kVarCourtDoor), 0u);
	ASSERT_TRUE(talkTo("sc32_gardener"));
	expectTexts({17175, 16791, 17367, 16735, 17373, 16579});
	ASSERT_TRUE(say("NAME"));
	EXPECT_TRUE(textsShown()) << "It's Eduardo. ... She left a MESSAGE, on her CARD. ... LINC is a living, self-replicating organism. ... Hobart's SCIENTISTS have developed a VIRUS. ... It's been DOWNLOADED to LINC-SPACE. ... I can TRY, at least.";
	EXPECT_EQ(var(kVarCourtDoor), 1u) << "the court's door opens to Foster now";
	keep(kEduardosTalk);
}

void StoryPlay::playToHobbinsTrial() {
	ASSERT_TRUE(resumeAfter(kEduardosTalk));
	ASSERT_EQ(var(Sky::kVarScreen), 32u);
	ASSERT_TRUE(goThrough("sc32_exit_31"));
	ASSERT_TRUE(goThrough("sc31_exit_30"));
	EXPECT_EQ(var(kVarBandPlaying), 1u) << "the club's band plays while the court sits";

	// In the court, Hobbins is tried for assault on Officer Blunt, and calls on Foster to
	// defend him.
	expectTexts({17065, 17078, 17087, 17092});
	ASSERT_TRUE(click("sc30_court_door", false));
	ASSERT_EQ(var(Sky::kVarScreen), 42u) << "the court";
	EXPECT_TRUE(textsShown()) << "I've bin FRAMED, yer 'Onour. ... HE will! My MATE - the INSPECTOR! ... Duh... THAT'S him in the OVERALLS! ... Oh, go ON! Just don't take all DAY!";

	// Foster questions the witnesses, the line he says and what the court then says.
	struct Question {
		const char *line;
		std::vector<uint16> said;
	};
	const Question questions[] = {
	    {"Now then, Officer BLUNT", {17455}},
	    {"COMPLAINT against Hobbins", {17002, 17186, 17441}}, // objection, five points; Danielle Piermont
	    {"GRIEVANCE", {16542, 16543}},                          // cruelty to her dog; four interviews
	    {"EXAMINE the dog", {16571}},                           // the animal bit him
	    {"NATURE of your INJURIES", {16549}},                   // he got very wet
	    {"HOW you got wet", {16556, 16558}},                    // a shower; laughter from the walkway
	    {"FACTORY walkway", {17194}},
	    {"No further questions", {17001}},
	    {"Mrs. Piermont", {17345}},
	    {"COMPLAINT against", {17353}}, // he abused her poochy-poos
	    {"WITNESS the alleged attack", {16837}},
	    {"DESCRIBE your pet dog", {17357, 17482, 17487}}, // objection overruled; the uniform
	    {"Had you met Hobbins", {17499}},
	    {"No further QUESTIONS", {17352}},
	    {"question the defendant", {17445}},
	    {"ASSAULT Officer Blunt", {17460, 17469, 16771}}, // fixing a cooling pipe, it burst
	    {"pipe BURST", {17473, 17474}},                    // a cut power cable overloaded the steam release
	    {"LAUGH", {17495}},
	};
	for (const Question &q : questions) {
		_expected = q.said;
		_seen.clear();
		ASSERT_TRUE(say(q.line));
		EXPECT_TRUE(textsShown()) << q.line;
	}
	// Then the prosecution's bonus round, and the judgment.
	expectTexts({16545, 17354, 17504, 17508, 17507});
	ASSERT_TRUE(say("No further QUESTIONS"));
	EXPECT_TRUE(textsShown()) << "the BONUS round ... I think LINC is the CAUSE! ... LIFE IMPRISONMENT! ... Two hours COMMUNITY SERVICE. Court DISMISSED!";
	ASSERT_TRUE(settle());
	ASSERT_EQ(var(Sky::kVarScreen), 30u);
	EXPECT_EQ(var(kVarBandPlaying), 0u) << "the court's end stops the band";
	EXPECT_TRUE(holds("anita_card_menu"));
	keep(kHobbinsTrial);
}

void StoryPlay::playToTheWineCellar() {
	ASSERT_TRUE(resumeAfter(kHobbinsTrial));
	ASSERT_EQ(var(Sky::kVarScreen), 30u);

	// In the club, the plate by the cellar's door wants a thumb that is not Foster's.
	ASSERT_TRUE(goThrough("sc30_exit_36"));
	ASSERT_EQ(var(Sky::kVarScreen), 36u);
	expectTexts({16652});
	ASSERT_TRUE(click("sc36_sensor", true));
	EXPECT_TRUE(textsShown()) << "There's a thumb-sized INDENTATION in the plate...";
	expectTexts({17306});
	ASSERT_TRUE(click("sc36_sensor", false));
	EXPECT_TRUE(textsShown()) << "Hmmm! It doesn't REACT to MY thumbprint...";
	EXPECT_EQ(var(Sky::kVarScreen), 36u);

	// With the band stopped, the jukebox plays: one of the band's tunes drives Colston from
	// his table, and his glass is left there.
	expectTexts({16730, 16426});
	ASSERT_TRUE(click("sc36_jukebox", false));
	EXPECT_TRUE(textsShown()) << "Oh, lord - it's mostly COUNTRY and WESTERN! ... Ah, there are THREE tunes by the resident band...";
	expectTexts({17320});
	ASSERT_TRUE(say("You search, but find nothing"));
	for (int i = 0; i < 2000 && var(kVarColstonAtTable); i++)
		frame();
	ASSERT_TRUE(settle());
	EXPECT_TRUE(textsShown()) << "That JUKEBOX is driving me NUTS!";
	EXPECT_EQ(var(kVarColstonAtTable), 0u);
	EXPECT_FALSE(shown("sc36_colston"));
	expectTexts({207});
	ASSERT_TRUE(click("sc36_glass", true));
	EXPECT_TRUE(textsShown()) << "There are greasy FINGERPRINTS on the glass...";
	ASSERT_TRUE(click("sc36_glass", false));
	EXPECT_TRUE(holds("glass_menu"));

	// Dr Burke's machine copies the prints on the glass onto Foster's hands.
	ASSERT_TRUE(goThrough("sc36_exit_30"));
	ASSERT_TRUE(goThrough("sc30_exit_31"));
	ASSERT_TRUE(useOn("citycard_menu", "sc31_lift_slot"));
	ASSERT_TRUE(click("sc31_lift", false));
	for (const char *exit : {"left_exit_28", "left_exit_19", "left_exit_26"})
		ASSERT_TRUE(goThrough(exit));
	ASSERT_EQ(var(Sky::kVarScreen), 27u) << "Burke's surgery";
	expectTexts({13149, 13171, 13148, 13156});
	ASSERT_TRUE(useOn("glass_menu", "burke"));
	EXPECT_TRUE(textsShown()) << "Can you MATCH my FINGERPRINTS to those on this GLASS? ... My MACHINE will do that AUTOMATICALLY. ... Open the PANEL on my machine and insert the GLASS... ...then place your HANDS in the AUTO-DERMATOME.";
	EXPECT_FALSE(holds("glass_menu"));
	EXPECT_NE(var(kVarColstonsPrints), 0u);

	// Back in the club, Colston's thumb opens the cellar.
	for (const char *exit : {"right_exit_27", "right_exit_26", "right_exit_19"})
		ASSERT_TRUE(goThrough(exit));
	ASSERT_TRUE(useOn("citycard_menu", "slot_28"));
	ASSERT_TRUE(click("lift_28", false));
	ASSERT_EQ(var(Sky::kVarScreen), 31u);
	ASSERT_TRUE(goThrough("sc31_exit_30"));
	ASSERT_TRUE(goThrough("sc30_exit_36"));
	ASSERT_TRUE(click("sc36_sensor", false));
	ASSERT_EQ(var(Sky::kVarScreen), 37u) << "the wine cellar";
	EXPECT_TRUE(shown("sc37_wine_rack"));
	keep(kTheWineCellar);
}

void StoryPlay::playUnderTheCity() {
	ASSERT_TRUE(resumeAfter(kTheWineCellar));
	ASSERT_EQ(var(Sky::kVarScreen), 37u);

	// The grill of the cellar is out of reach; the chipboard box gives under Foster, until
	// the lid the crowbar takes off the packing case is on it.
	expectTexts({16664});
	ASSERT_TRUE(click("sc37_grill", true));
	EXPECT_TRUE(textsShown()) << "If it's for VENTILATION, it must LEAD somewhere...";
	expectTexts({17423});
	ASSERT_TRUE(click("sc37_grill", false));
	EXPECT_TRUE(textsShown()) << "I can't REACH it from HERE...";
	expectTexts({16662});
	ASSERT_TRUE(click("sc37_big_box", true));
	EXPECT_TRUE(textsShown()) << "It's a big BOX made of WOOD...";
	EXPECT_FALSE(shown("sc37_lid"));
	ASSERT_TRUE(useOn("crow_bar_menu", "sc37_big_box"));
	expectTexts({209});
	ASSERT_TRUE(click("sc37_lid", true));
	EXPECT_TRUE(textsShown()) << "It's a solid piece of wood...";
	ASSERT_TRUE(click("sc37_lid", false));
	EXPECT_FALSE(shown("sc37_lid")) << "Foster carries it";
	ASSERT_TRUE(click("sc37_flimsy_box", false));
	expectTexts({16674});
	ASSERT_TRUE(click("sc37_flimsy_box", true));
	EXPECT_TRUE(textsShown()) << "With the LID on top, it MIGHT bear my WEIGHT!";

	// On the box, the crowbar loosens the grill and the secateurs cut it free: a narrow
	// passage into the old subway.
	ASSERT_TRUE(click("sc37_flimsy_box", false));
	ASSERT_TRUE(useOn("crow_bar_menu", "sc37_grill"));
	ASSERT_TRUE(useOn("secateurs_menu", "sc37_grill"));
	expectTexts({17378});
	ASSERT_TRUE(click("sc37_grill", true));
	EXPECT_TRUE(textsShown()) << "Can't SEE anything, but I can feel a BREEZE...";
	expectTexts({16676});
	ASSERT_TRUE(goThrough("sc37_grill"));
	EXPECT_TRUE(textsShown()) << "The SUBWAY! It's like a WARREN built by GIANT RABBITS!";
	ASSERT_EQ(var(Sky::kVarScreen), 44u);

	// Its tunnels, one blocked by a fallen roof, lead to a dark one with a light socket.
	expectTexts({17384});
	ASSERT_TRUE(click("sc44_rubble", true));
	EXPECT_TRUE(textsShown()) << "The roof of the tunnel must have COLLAPSED...";
	ASSERT_TRUE(goThrough("sc44_exit_45"));
	ASSERT_TRUE(goThrough("sc45_exit_47"));
	ASSERT_TRUE(goThrough("sc47_exit_48"));
	ASSERT_EQ(var(Sky::kVarScreen), 48u);
	expectTexts({17436});
	ASSERT_TRUE(click("sc48_socket", true));
	EXPECT_TRUE(textsShown()) << "That appears to be a LIGHT SOCKET...";
	ASSERT_TRUE(useOn("lightbulb_menu", "sc48_socket"));
	EXPECT_FALSE(holds("lightbulb_menu"));
	expectTexts({17439});
	ASSERT_TRUE(click("sc48_hole", true));
	EXPECT_TRUE(textsShown()) << "Whatever LIVES in there is SCARED of the LIGHT!";
	EXPECT_EQ(var(Sky::kVarScreen), 48u);

	// Past it, the station called Museum, and beyond, a tunnel whose roof will not hold long.
	ASSERT_TRUE(goThrough("sc48_exit_65"));
	ASSERT_EQ(var(Sky::kVarScreen), 65u);
	expectTexts({17390});
	ASSERT_TRUE(click("sc65_sign", true));
	EXPECT_TRUE(textsShown()) << "It's the station's name - MUSEUM...";
	expectTexts({20903});
	ASSERT_TRUE(goThrough("sc65_exit_66"));
	EXPECT_TRUE(textsShown()) << "Uh-oh! The tunnel ROOF doesn't look too STABLE!";
	ASSERT_EQ(var(Sky::kVarScreen), 66u);
	EXPECT_EQ(var(Sky::kVarCurSection), 4u);
	ASSERT_TRUE(goThrough("sc66_hole"));
	ASSERT_EQ(var(Sky::kVarScreen), 67u);
	EXPECT_TRUE(shown("sc67_clot"));
	keep(kUnderTheCity);
}

void StoryPlay::playThroughTheRepairRobotsDoor() {
	ASSERT_TRUE(resumeAfter(kUnderTheCity));
	ASSERT_EQ(var(Sky::kVarScreen), 67u);

	// A living vein runs down the wall by a door with no way to open it.
	expectTexts({20513, 20537});
	ASSERT_TRUE(click("sc67_vein", true));
	ASSERT_TRUE(click("sc67_door", true));
	EXPECT_TRUE(textsShown()) << "That thing's ALIVE! ... There's no OBVIOUS way of OPENING it...";
	expectTexts({20530});
	ASSERT_TRUE(click("sc67_clot", false));
	EXPECT_TRUE(textsShown()) << "The skin's too tough to tear with my fingers...";

	// The wrench takes the damp plaster off the bricks, and the crowbar one loose brick out.
	expectTexts({20558});
	ASSERT_TRUE(useOn("spanner_menu", "sc67_brickwork"));
	EXPECT_TRUE(textsShown()) << "I've exposed the BRICKS beneath the plaster...";
	ASSERT_TRUE(useOn("crow_bar_menu", "sc67_brickwork"));
	expectTexts({20522});
	ASSERT_TRUE(click("sc67_brick", true));
	EXPECT_TRUE(textsShown()) << "A good, solid old brick...";
	ASSERT_TRUE(click("sc67_brick", false));
	EXPECT_TRUE(holds("brick_menu"));

	// The crowbar in the swelling, the brick drives it through the vein; a robot comes out of
	// the door to mend it, and Foster takes his crowbar back and goes in before it shuts.
	expectTexts({20557});
	ASSERT_TRUE(useOn("crow_bar_menu", "sc67_clot"));
	EXPECT_TRUE(textsShown()) << "It's penetrated the OUTER skin...";
	EXPECT_FALSE(holds("crow_bar_menu"));
	expectTexts({20517});
	ASSERT_TRUE(useOn("brick_menu", "sc67_clot"));
	EXPECT_TRUE(textsShown()) << "YEUUCH! I made a HOLE right THROUGH the vein!";
	ASSERT_TRUE(waitFor("medi")) << "the repair robot";
	_calmFrames = 1;
	ASSERT_TRUE(waitFor("sc67_crowbar"));
	ASSERT_TRUE(click("sc67_crowbar", false));
	EXPECT_TRUE(holds("crow_bar_menu"));
	ASSERT_TRUE(goThrough("sc67_door"));
	_calmFrames = 10;
	ASSERT_TRUE(settle());
	ASSERT_EQ(var(Sky::kVarScreen), 68u);
	expectTexts({20539});
	ASSERT_TRUE(click("sc68_sensor", true));
	EXPECT_TRUE(textsShown()) << "It doesn't operate MANUALLY.";
	keep(kTheRepairRobotsDoor);
}

void StoryPlay::playToJoeyTheMedicalRobot() {
	ASSERT_TRUE(resumeAfter(kTheRepairRobotsDoor));
	ASSERT_EQ(var(Sky::kVarScreen), 68u);

	// Through the grill of the next passage, the room where the medical robot charges; Foster
	// goes round to it.
	ASSERT_TRUE(goThrough("sc68_exit"));
	ASSERT_EQ(var(Sky::kVarScreen), 69u);
	expectTexts({20526});
	ASSERT_TRUE(click("sc69_grill", true));
	EXPECT_TRUE(textsShown()) << "It's probably a ventilation grill...";
	ASSERT_TRUE(goThrough("sc69_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 71u);
	expectTexts({20684, 20687});
	ASSERT_TRUE(click("medi", true));
	ASSERT_TRUE(click("sc71_locked_door", true));
	EXPECT_TRUE(textsShown()) << "It's RECHARGING itself at the POWER supply... I've got a HUNCH I'll need to OPEN that!";

	// The robot's slot is an expansion port: Joey's board in it, Joey lives again, in the
	// medical robot's shell.
	expectTexts({20685});
	ASSERT_TRUE(click("sc71_medi_slot", true));
	EXPECT_TRUE(textsShown()) << "The SLOT gives ACCESS to an EXPANSION PORT!";
	expectTexts({20667, 20671, 20670});
	ASSERT_TRUE(useOn("joeyb_menu", "sc71_medi_slot"));
	EXPECT_TRUE(textsShown()) << "How d' you feel, Joe? ... That's a RELIEF! Is there any immediate DANGER?";
	EXPECT_FALSE(holds("joeyb_menu"));
	expectTexts({20753, 20756});
	ASSERT_TRUE(say("HUMANS"));
	EXPECT_TRUE(textsShown()) << "Are you REALLY the Joey I grew up with? ... Oh, well - at least you're not so ARGUMENTATIVE.";
	ASSERT_TRUE(endTalk());
	EXPECT_TRUE(shown("medi"));
	keep(kJoeyTheMedicalRobot);
}

namespace {

TEST_F(StoryPlay, RealDataAnitasCardInLincSpaceAndHerMessage) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToAnitasMessage();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataEduardoTheGardenerAndTheVirus) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToEduardosTalk();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataHobbinsTrial) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToHobbinsTrial();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheJukeboxColstonsPrintsAndTheWineCellar) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheWineCellar();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheCellarsGrillAndTheOldSubwaysTunnels) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playUnderTheCity();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheVeinAndTheRepairRobotsDoor) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playThroughTheRepairRobotsDoor();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataJoeysBoardInTheMedicalRobot) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToJoeyTheMedicalRobot();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
