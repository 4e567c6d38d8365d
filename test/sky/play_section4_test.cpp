// The real release played on below ground level, from Joey's board in the medical robot: a
// cover over the lava, opened by its code, lets Foster reach the bar that holds a grill; the android who tends the growth tanks,
// drawn by the nutrient tank that Joey lets leak, steps on that grill; the terminal beyond
// opens the research area, and Gallagher, an android too, kills Joey's shell and dies; in the
// research area Joey's board and character data bring an android's body to life, whose hand
// beside Foster's opens the lock of the way on, down the pipes to the organism that a spout
// feeds; an interface by the research area takes Foster's card and him into LINC space.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SkyTest {

namespace {

// The script variables that tell whether the grill over the lava is loose (1; 2 once it fell),
// whether Joey has been to the tank room (1), whether the nutrient tank leaks (1),
// whether the android is dead (1), and whether the big door of the hand lock is open (2).
const int kTunnelsVarGrillLoose = 696, kTunnelsVarJoeyScouted = 690, kTunnelsVarTankLeaks = 698,
          kTunnelsVarAndroidDead = 700, kTunnelsVarHandLockOpen = 719;

} // End of anonymous namespace

void StoryPlay::playToTheGrillLoosened() {
	ASSERT_TRUE(resumeAfter(kJoeyTheMedicalRobot));
	ASSERT_EQ(var(Sky::kVarScreen), 71u);

	// Up the stairs of the first room, a bar holds a grill out of Foster's reach, over a
	// cover on a pit of lava; the cover's control asks for a code.
	ASSERT_TRUE(goThrough("sc71_door69"));
	ASSERT_TRUE(goThrough("sc69_exit"));
	ASSERT_TRUE(goThrough("sc68_stairs"));
	ASSERT_EQ(var(Sky::kVarScreen), 70u);
	expectTexts({20544});
	ASSERT_TRUE(click("sc70_bar", true));
	EXPECT_TRUE(textsShown()) << "It holds the grill secure...";
	expectTexts({20650});
	ASSERT_TRUE(click("sc70_bar", false));
	EXPECT_TRUE(textsShown()) << "I can't REACH it from here...";
	expectTexts({20542});
	ASSERT_TRUE(click("sc70_iris", true));
	EXPECT_TRUE(textsShown()) << "The cover must REGULATE the heat from below...";
	expectTexts({20543});
	ASSERT_TRUE(click("sc70_control", true));
	EXPECT_TRUE(textsShown()) << "It's the controls for opening the cover...";

	// A wrong code leaves the pad, the cover shut; the code the control's script waits for
	// opens it for a while, and Foster, standing on it, pulls the bar.
	struct Entry {
		std::vector<int> digits;
		bool opens;
	};
	for (const Entry &entry : {Entry{{1, 2}, false}, Entry{{4, 1, 3}, true}}) {
		ASSERT_TRUE(click("sc70_control", false));
		ASSERT_EQ(var(Sky::kVarScreen), 101u) << "the control's pad";
		for (int digit : entry.digits)
			ASSERT_TRUE(terminalKey(digit)) << digit;
		ASSERT_EQ(var(Sky::kVarScreen), 70u) << "the pad takes no more digits";
		if (!entry.opens) {
			expectTexts({20650});
			ASSERT_TRUE(click("sc70_bar", false));
			EXPECT_TRUE(textsShown()) << "I can't REACH it from here...";
			continue;
		}
		expectTexts({20578});
		ASSERT_TRUE(click("sc70_bar", false));
		EXPECT_TRUE(textsShown()) << "Pulling the HANDLE has loosened the GRILL...";
	}
	EXPECT_EQ(var(kTunnelsVarGrillLoose), 1u);
	expectTexts({20547});
	ASSERT_TRUE(click("sc70_grill", false));
	EXPECT_TRUE(textsShown()) << "The grill will FALL if it's STEPPED on...";
	keep(kTheGrillLoosened);
}

void StoryPlay::playToTheAndroidsFall() {
	ASSERT_TRUE(resumeAfter(kTheGrillLoosened));
	ASSERT_EQ(var(Sky::kVarScreen), 70u);

	// The grill of the first room looks into the tank room, where an android tends the
	// growth tanks; then Joey has a room to check out.
	ASSERT_TRUE(goThrough("sc70_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 68u);
	expectTexts({20526});
	ASSERT_TRUE(click("sc68_grill", true));
	EXPECT_TRUE(textsShown()) << "It's probably a ventilation grill...";
	ASSERT_TRUE(talkTo("medi"));
	ASSERT_FALSE(say("TANK room")) << "nothing of the tank room before Foster saw it";
	ASSERT_TRUE(endTalk());
	ASSERT_TRUE(click("sc68_grill", false));
	ASSERT_EQ(var(Sky::kVarScreen), 72u) << "the tank room through the grill";
	EXPECT_TRUE(shown("witness")) << "the android";
	EXPECT_TRUE(shown("sc72_tap"));
	ASSERT_TRUE(click("sc72_floor", true)) << "a click ends the view";
	ASSERT_EQ(var(Sky::kVarScreen), 68u);

	// Joey goes to look and comes back to report.
	ASSERT_TRUE(talkTo("medi"));
	expectTexts({20742, 20743, 20744});
	ASSERT_TRUE(say("TANK room"));
	EXPECT_TRUE(textsShown()) << "Please be more SPECIFIC... I want a detailed REPORT on EVERYTHING... ...especially that ANDROID.";
	for (int i = 0; i < 6000 && !var(kTunnelsVarJoeyScouted); i++)
		frame();
	ASSERT_EQ(var(kTunnelsVarJoeyScouted), 1u);
	ASSERT_TRUE(waitFor("medi"));
	ASSERT_TRUE(talkTo("medi"));
	expectTexts({20748, 20750});
	ASSERT_TRUE(say("REPORT"));
	EXPECT_TRUE(textsShown()) << "The growth tanks contain developing androids. Nourishment is supplied from a tank.";

	// The nutrient tank feeds the androids, and has a tap; Joey, sent to open it, floods
	// the floor of the tank room.
	ASSERT_TRUE(talkTo("medi"));
	expectTexts({20768, 20771, 20772});
	ASSERT_TRUE(say("NUTRIENT TANK"));
	EXPECT_TRUE(textsShown()) << "The tank contains CHEMICALS on which the androids FEED. ... Is there a way of DRAINING the tank? Manual EVACUATION is achieved by opening a TAP.";
	expectTexts({20776});
	ASSERT_TRUE(say("Open the TAP"));
	EXPECT_TRUE(textsShown()) << "That will DISTRACT the android TECHNICIAN...";
	for (int i = 0; i < 6000 && !var(kTunnelsVarTankLeaks); i++)
		frame();
	ASSERT_EQ(var(kTunnelsVarTankLeaks), 1u);
	ASSERT_TRUE(waitFor("medi"));

	// In the tank room the android goes to the puddle, onto the loose grill, and falls.
	ASSERT_TRUE(goThrough("sc68_exit"));
	ASSERT_TRUE(goThrough("sc69_door"));
	expectTexts({20698, 20784, 20785});
	ASSERT_TRUE(goThrough("sc71_door72"));
	ASSERT_EQ(var(Sky::kVarScreen), 72u);
	EXPECT_TRUE(textsShown()) << "HELLO! I was not expecting a VISITOR! ... A PUDDLE! The tank must be LEAKING... Humans ONE, androids ZERO!";
	EXPECT_EQ(var(kTunnelsVarAndroidDead), 1u);
	EXPECT_EQ(var(kTunnelsVarGrillLoose), 2u) << "the grill fell";
	EXPECT_FALSE(shown("witness"));
	EXPECT_TRUE(shown("sc72_spill"));
	keep(kTheAndroidsFall);
}

void StoryPlay::playToGallaghersCard() {
	ASSERT_TRUE(resumeAfter(kTheAndroidsFall));
	ASSERT_EQ(var(Sky::kVarScreen), 72u);

	// Past more growth tanks, a big door that no manual control opens.
	ASSERT_TRUE(goThrough("sc72_exit"));
	ASSERT_EQ(var(Sky::kVarScreen), 73u);
	expectTexts({20592, 20593});
	ASSERT_TRUE(click("sc73_chamber4", true));
	EXPECT_TRUE(textsShown()) << "There's a rubbery MAN in there! So THAT'S how androids are created!";
	expectTexts({20594});
	ASSERT_TRUE(click("sc73_big_door", true));
	EXPECT_TRUE(textsShown()) << "Whatever's behind that door must be IMPORTANT...";
	expectTexts({20614});
	ASSERT_TRUE(click("sc73_sensor", false));
	EXPECT_TRUE(textsShown()) << "No MANUAL controls...";

	// The terminal of the room beside opens it to Foster's card.
	ASSERT_TRUE(goThrough("sc73_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 74u);
	expectTexts({382, 540});
	ASSERT_TRUE(useOn("citycard_menu", "sc74_terminal"));
	EXPECT_TRUE(textsShown()) << "2 STATUS REPORT, 3 ACCESS TO RESTRICTED AREA";
	ASSERT_EQ(var(Sky::kVarScreen), 101u) << "the terminal's screen";
	expectTexts({389, 392, 541});
	ASSERT_TRUE(terminalKey(3));
	EXPECT_TRUE(textsShown()) << "WALTER-V3.5 RESEARCH, Access door: CLOSED, 2 OPEN DOOR";
	expectTexts({391, 542});
	ASSERT_TRUE(terminalKey(2));
	EXPECT_TRUE(textsShown()) << "Access door: OPEN, 2 CLOSE DOOR";
	ASSERT_TRUE(click("cancel_button", false));
	for (int i = 0; i < 1000 && var(Sky::kVarScreen) == 101; i++)
		frame();
	ASSERT_TRUE(settle());
	ASSERT_EQ(var(Sky::kVarScreen), 74u);

	// Back by the tanks Gallagher waits; Joey fights him, and neither lasts.
	expectTexts({20490, 20492, 20726});
	ASSERT_TRUE(goThrough("sc74_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 73u);
	EXPECT_TRUE(textsShown()) << "Get OUT while you CAN, Rob! ... You've saved me the BOTHER of coming to FIND you, OVERMANN. ... You won't be needing this ROBOT where YOU'RE going...";
	expectTexts({20688});
	ASSERT_TRUE(click("medi", true));
	EXPECT_TRUE(textsShown()) << "It wasn't Joey's LUCKY DAY!";
	expectTexts({20663, 20664});
	ASSERT_TRUE(click("medi", false));
	EXPECT_TRUE(textsShown()) << "Poor Joey didn't last LONG in that shell! I'll take his BOARD... as a MEMENTO.";
	EXPECT_TRUE(holds("joeyb_menu"));
	expectTexts({20631});
	ASSERT_TRUE(click("gallagher", true));
	EXPECT_TRUE(textsShown()) << "It's an ANDROID!";
	EXPECT_FALSE(holds("gallcard_menu"));
	expectTexts({20632});
	ASSERT_TRUE(click("gallagher", false));
	EXPECT_TRUE(textsShown()) << "Ah-ha! Another ID card for my collection...";
	EXPECT_TRUE(holds("gallcard_menu"));
	keep(kGallaghersCard);
}

void StoryPlay::playToJoeyAsKen() {
	ASSERT_TRUE(resumeAfter(kGallaghersCard));
	ASSERT_EQ(var(Sky::kVarScreen), 73u);

	// Behind the big door, tanks of living tissue and of liquid nitrogen, and a surgeon's
	// tongs.
	ASSERT_TRUE(goThrough("sc73_big_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 75u);
	expectTexts({20627});
	ASSERT_TRUE(click("sc75_live_tank", true));
	EXPECT_TRUE(textsShown()) << "There are strands of TISSUE suspended in this tank...";
	expectTexts({20598, 20626});
	ASSERT_TRUE(click("sc75_nitro_tank", true));
	EXPECT_TRUE(textsShown()) << "Whatever's in there is extremely COLD... It could be liquid NITROGEN...";
	expectTexts({20640});
	ASSERT_TRUE(click("sc75_tongs", true));
	EXPECT_TRUE(textsShown()) << "They're like the ones used by SURGEONS...";
	ASSERT_TRUE(click("sc75_tongs", false));
	EXPECT_TRUE(holds("tongs_menu"));
	EXPECT_FALSE(shown("sc75_tongs"));

	// Three android bodies, each with its computer and a cabinet for a character board.
	ASSERT_TRUE(goThrough("sc75_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 76u);
	expectTexts({20628});
	ASSERT_TRUE(click("sc76_android_2", true));
	EXPECT_TRUE(textsShown()) << "It's a fully-formed ANDROID body...";
	expectTexts({20804});
	ASSERT_TRUE(click("sc76_cabinet_2", true));
	EXPECT_TRUE(textsShown()) << "The cabinet has a DOOR...";
	ASSERT_TRUE(click("sc76_cabinet_2", false));
	ASSERT_TRUE(useOn("joeyb_menu", "sc76_cabinet_2"));
	EXPECT_FALSE(holds("joeyb_menu"));
	EXPECT_TRUE(shown("sc76_board_2"));

	// Its computer has the body's reflexes and motor functions, and takes the character
	// data from Joey's board; the start-up program wakes Joey in the body.
	expectTexts({395, 396, 399, 412});
	ASSERT_TRUE(click("sc76_console_2", false));
	EXPECT_TRUE(textsShown()) << "WALTER-V3.5 DEVELOPMENT PROGRAM, Character board: INSTALLED, Character data: NIL, R&M functions: 0462 mb";
	ASSERT_EQ(var(Sky::kVarScreen), 101u) << "the computer's screen";
	expectTexts({405, 406});
	ASSERT_TRUE(terminalKey(2));
	EXPECT_TRUE(textsShown()) << "USER ERROR! R&M functions already defined";
	ASSERT_TRUE(terminalKey(1));
	expectTexts({410, 411});
	ASSERT_TRUE(terminalKey(3));
	EXPECT_TRUE(textsShown()) << "OPERATION SUCCESSFUL, 950140 mb downloaded";
	ASSERT_TRUE(terminalKey(1));
	expectTexts({20494, 20495, 20496});
	ASSERT_TRUE(terminalKey(4));
	EXPECT_TRUE(textsShown()) << "How do you FEEL, Joey? I'm not entirely SURE, sir... I feel SOFT, and curiously VULNERABLE!";
	ASSERT_EQ(var(Sky::kVarScreen), 76u);
	EXPECT_TRUE(shown("ken"));
	EXPECT_FALSE(shown("sc76_android_2"));
	ASSERT_TRUE(endTalk());
	keep(kJoeyAsKen);
}

void StoryPlay::playThroughTheHandLock() {
	ASSERT_TRUE(resumeAfter(kJoeyAsKen));
	ASSERT_EQ(var(Sky::kVarScreen), 76u);

	// The big door beyond has two hand panels; one hand alone only tickles.
	ASSERT_TRUE(goThrough("sc76_door77"));
	ASSERT_EQ(var(Sky::kVarScreen), 77u);
	ASSERT_TRUE(waitFor("ken"));
	expectTexts({20600});
	ASSERT_TRUE(click("sc77_hand_1", true));
	EXPECT_TRUE(textsShown()) << "I'm obviously supposed to put my HAND on that...";
	expectTexts({20618});
	ASSERT_TRUE(click("sc77_hand_1", false));
	EXPECT_TRUE(textsShown()) << "That TICKLES!";
	EXPECT_NE(var(kTunnelsVarHandLockOpen), 2u);

	// Joey, asked to put his hand on the other panel, goes to it as Foster puts his on this.
	ASSERT_TRUE(talkTo("ken"));
	expectTexts({20572});
	ASSERT_TRUE(say("Place your HAND"));
	EXPECT_TRUE(textsShown()) << "With PLEASURE, sir!";
	ASSERT_TRUE(click("sc77_hand_1", false));
	EXPECT_EQ(var(kTunnelsVarHandLockOpen), 2u);
	ASSERT_TRUE(goThrough("sc77_big_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 78u);
	EXPECT_TRUE(shown("sc78_support"));
	keep(kThroughTheHandLock);
}

void StoryPlay::playIntoLincSpaceBelow() {
	ASSERT_TRUE(resumeAfter(kThroughTheHandLock));
	ASSERT_EQ(var(Sky::kVarScreen), 78u);

	// Along the pipes and down their supports' rungs, a spout feeds an organism.
	ASSERT_TRUE(goThrough("sc78_exit"));
	ASSERT_EQ(var(Sky::kVarScreen), 79u);
	expectTexts({20603});
	ASSERT_TRUE(click("sc79_support", true));
	EXPECT_TRUE(textsShown()) << "It's what keeps the PIPES in place...";
	expectTexts({20891});
	ASSERT_TRUE(click("sc79_ladder", true));
	EXPECT_TRUE(textsShown()) << "They serve as a LADDER...";
	ASSERT_TRUE(goThrough("sc79_ladder"));
	ASSERT_EQ(var(Sky::kVarScreen), 80u);
	expectTexts({20605});
	ASSERT_TRUE(click("sc80_spout", true));
	EXPECT_TRUE(textsShown()) << "It's supplying NOURISHMENT to that... ORGANISM.";
	expectTexts({20606});
	ASSERT_TRUE(click("sc80_orifice", true));
	EXPECT_TRUE(textsShown()) << "It's SUCKING and stretching out for NOURISHMENT...";
	ASSERT_TRUE(goThrough("sc80_ladder"));
	ASSERT_EQ(var(Sky::kVarScreen), 79u);

	// Back by the research area, the interface beside the terminal is another way into
	// LINC space: a card in its slot, Foster's hand on it. Each card is a persona there, with
	// programs of its own (Foster's own card's are those the section jump gives LINC space);
	// the disconnect program brings him back. Gallagher's persona, the last, stays.
	for (const char *exit : {"sc79_exit", "sc78_big_door", "sc77_door76", "sc76_door75", "sc75_big_door", "sc73_door"})
		ASSERT_TRUE(goThrough(exit)) << exit;
	ASSERT_EQ(var(Sky::kVarScreen), 74u);
	expectTexts({20596});
	ASSERT_TRUE(click("sc74_interface", true));
	EXPECT_TRUE(textsShown()) << "Another entrance to WEIRD world...";
	struct Persona {
		const char *card;
		std::vector<const char *> programs; // all the menu bar then lists
	};
	const Persona personas[] = {
	    // Foster's own card keeps what he took on his first visit, the special status's
	    // programs among them.
	    {"citycard_menu",
	     {"info_menu", "read_menu", "open_menu", "orders2_menu", "charon_menu", "green_menu", "red_menu", "report_menu",
	      "decomp_menu", "decrypt_menu", "persona_menu", "adjust_menu"}},
	    {"anita_card_menu",
	     {"info_menu", "read_menu", "open_menu", "charon_menu", "decrypt_menu", "playbak_menu", "blind_menu"}},
	    {"gallcard_menu", {"info_menu", "read_menu", "open_menu", "decrypt_menu", "blind_menu", "kill_menu"}},
	};
	for (const Persona &persona : personas) {
		SCOPED_TRACE(persona.card);
		if (&persona != personas) {
			ASSERT_TRUE(take("read_menu")) << "the disconnect program";
			ASSERT_EQ(var(Sky::kVarScreen), 74u);
			EXPECT_EQ(var(Sky::kVarCurSection), 4u);
			EXPECT_TRUE(holds("tongs_menu")) << "out of LINC space, Foster's things again";
		}
		ASSERT_TRUE(useOn(persona.card, "sc74_int_slot"));
		ASSERT_TRUE(click("sc74_interface", false));
		ASSERT_EQ(var(Sky::kVarScreen), 90u) << "LINC space";
		EXPECT_EQ(var(Sky::kVarCurSection), 5u);
		EXPECT_EQ(held(), std::vector<std::string>(persona.programs.begin(), persona.programs.end()));
	}
	for (const char *thing : {"oscillator", "eyeball_90", "door_l90", "door_r90"})
		EXPECT_TRUE(shown(thing)) << thing;
	keep(kIntoLincSpaceBelow);
}

namespace {

// The debugger's jump into the section gives Foster all the play up to it gave him, and the
// section as the play enters it. The jump's start script sets nothing of the sections before
// (the port Burke fitted, Lamb's card, Colston's prints read 0) and leaves Foster two objects
// that play used up, the sandwich and the sunglasses: none of that is read below ground.
TEST_F(StoryPlay, RealDataTheSectionJumpGivesThePlaysState) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	ASSERT_TRUE(resumeAfter(kUnderTheCity));
	ASSERT_EQ(var(Sky::kVarScreen), 67u);
	const std::vector<std::string> played = held();
	const int sectionVars[] = {Sky::kVarCurSection, kTunnelsVarGrillLoose, kTunnelsVarJoeyScouted,
	                           kTunnelsVarTankLeaks, kTunnelsVarAndroidDead, kTunnelsVarHandLockOpen};
	std::vector<uint32> playedVars;
	for (int v : sectionVars)
		playedVars.push_back(var(v));

	// A new game, jumped into the section, down the same hole.
	_system.afterTick = nullptr;
	_pump.reset();
	_engine.reset();
	ASSERT_TRUE(enterSection(4));
	ASSERT_EQ(var(Sky::kVarScreen), 66u) << "the tunnel Foster fell into";
	ASSERT_TRUE(goThrough("sc66_hole"));
	ASSERT_EQ(var(Sky::kVarScreen), 67u);
	for (const std::string &item : played)
		EXPECT_TRUE(holds(item.c_str())) << item;
	for (size_t i = 0; i < playedVars.size(); i++)
		EXPECT_EQ(var(sectionVars[i]), playedVars[i]) << "variable " << sectionVars[i];
	EXPECT_TRUE(shown("sc67_clot"));
	EXPECT_FALSE(holds("brick_menu"));
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataJoeyInTheRobotAndTheGrillOverTheLava) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheGrillLoosened();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheNutrientTanksTapAndTheAndroidsFall) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheAndroidsFall();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheResearchAreasDoorAndGallaghersCard) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToGallaghersCard();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataJoeysBoardInAnAndroidsBody) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToJoeyAsKen();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTwoHandsOnTheBigDoorsLock) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playThroughTheHandLock();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataThePipesDownAndLincSpaceFromBelow) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playIntoLincSpaceBelow();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
