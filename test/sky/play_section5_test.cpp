// The real release played on in LINC space, entered as the debugger's section jump enters it:
// Foster's own persona, the programs a carpet bag holds, and the rooms beyond.
#include "sky/sky.h"

#include "sky/compact.h"
#include "sky/logic.h"

#include "story_play.h"

#include <gtest/gtest.h>

#include <string>

namespace SkyTest {

void StoryPlay::playToTheCarpetBag() {
	ASSERT_TRUE(enterSection(5));
	ASSERT_EQ(var(Sky::kVarCurSection), 5u);
	ASSERT_EQ(var(Sky::kVarScreen), 90u) << "LINC space";
	for (const char *program : {"info_menu", "read_menu", "open_menu", "orders_menu", "report_menu"})
		EXPECT_TRUE(holds(program)) << program;
	EXPECT_FALSE(holds("decomp_menu"));
	EXPECT_FALSE(holds("decrypt_menu"));

	// Past the eyeball, a carpet bag that the open program opens: a birthday surprise and a
	// magnifying glass in it, the decompress and decrypt programs, taken.
	ASSERT_TRUE(goThrough("door_r90"));
	ASSERT_EQ(var(Sky::kVarScreen), 91u);
	EXPECT_TRUE(shown("eyeball_91"));
	EXPECT_FALSE(shown("decomp_obj"));
	ASSERT_TRUE(useOn("open_menu", "bag_91"));
	ASSERT_TRUE(shown("decomp_obj")) << "the birthday surprise";
	ASSERT_TRUE(shown("decrypt_obj")) << "the magnifying glass";
	ASSERT_TRUE(click("decomp_obj", false));
	EXPECT_TRUE(holds("decomp_menu"));
	EXPECT_FALSE(shown("decomp_obj"));
	ASSERT_TRUE(click("decrypt_obj", false));
	EXPECT_TRUE(holds("decrypt_menu"));
	EXPECT_FALSE(shown("decrypt_obj"));

	// Beyond, a room of slabs.
	ASSERT_TRUE(goThrough("door_r91"));
	ASSERT_EQ(var(Sky::kVarScreen), 92u);
	EXPECT_TRUE(shown("slab1"));
	keep(kTheCarpetBag);
}

void StoryPlay::playToThePasswords() {
	ASSERT_TRUE(resumeAfter(kTheCarpetBag));
	ASSERT_EQ(var(Sky::kVarScreen), 92u);

	// Back in the first room, the ball there is compressed data, taken; decompressed, it
	// gives two password programs.
	ASSERT_TRUE(goThrough("door_l92"));
	ASSERT_EQ(var(Sky::kVarScreen), 91u);
	ASSERT_TRUE(goThrough("door_l91"));
	ASSERT_EQ(var(Sky::kVarScreen), 90u);
	ASSERT_TRUE(shown("join_object")) << "the ball";
	ASSERT_TRUE(click("join_object", false));
	EXPECT_FALSE(shown("join_object"));
	ASSERT_TRUE(holds("join_menu")) << "the compressed data";
	ASSERT_TRUE(useOn("decomp_menu", "join_menu"));
	EXPECT_FALSE(holds("join_menu"));
	ASSERT_TRUE(holds("green_menu"));
	ASSERT_TRUE(holds("red_menu"));

	// In the room of slabs, a password laid on a slab stays there as a circle and bridges
	// slabs elsewhere; Foster sees the slabs next to his that a bridge joins to it. The two
	// passwords, laid and taken up again slab by slab, lead him to the far corner and its exit.
	ASSERT_TRUE(goThrough("door_r90"));
	ASSERT_TRUE(goThrough("door_r91"));
	ASSERT_EQ(var(Sky::kVarScreen), 92u);
	EXPECT_FALSE(shown("slab2"));
	EXPECT_FALSE(shown("door_r92"));
	ASSERT_TRUE(useOn("green_menu", "slab1"));
	EXPECT_TRUE(shown("green_circle"));
	EXPECT_FALSE(holds("green_menu"));
	ASSERT_TRUE(shown("slab2"));
	EXPECT_FALSE(shown("slab4"));
	ASSERT_TRUE(click("slab2", false));
	ASSERT_TRUE(useOn("red_menu", "slab2"));
	EXPECT_TRUE(shown("red_circle"));
	EXPECT_FALSE(holds("red_menu"));
	EXPECT_FALSE(shown("slab4")) << "not next to slab 2";
	ASSERT_TRUE(click("slab1", false));
	EXPECT_TRUE(shown("slab4")) << "bridged to slab 1 by the password on slab 2";
	// Each move: a slab walked to, or a circle taken up or a password laid there.
	struct Move {
		const char *slab; // the slab Foster walks to, or null
		const char *circle; // the circle taken up, or null
		const char *password; // the password laid on the slab, or null
	};
	static const Move kMoves[] = {
	    {nullptr, "green_circle", nullptr}, {"slab4", nullptr, "green_menu"}, {"slab5", nullptr, nullptr},
	    {"slab2", "red_circle", nullptr},   {"slab5", nullptr, "red_menu"},   {"slab4", "green_circle", nullptr},
	    {"slab7", nullptr, nullptr},        {"slab8", nullptr, nullptr},      {"slab5", nullptr, nullptr},
	    {"slab6", nullptr, nullptr},        {"slab3", nullptr, "green_menu"}, {"slab6", nullptr, nullptr},
	    {"slab9", nullptr, nullptr}};
	for (const Move &move : kMoves) {
		if (move.slab) {
			ASSERT_TRUE(shown(move.slab));
			ASSERT_TRUE(click(move.slab, false));
		}
		if (move.circle) {
			ASSERT_TRUE(click(move.circle, false));
			EXPECT_TRUE(holds(move.circle == std::string("green_circle") ? "green_menu" : "red_menu")) << move.circle;
		}
		if (move.password) {
			ASSERT_TRUE(useOn(move.password, move.slab));
			EXPECT_FALSE(holds(move.password));
		}
	}
	ASSERT_TRUE(shown("door_r92"));
	ASSERT_TRUE(goThrough("door_r92"));
	ASSERT_EQ(var(Sky::kVarScreen), 93u);
	EXPECT_TRUE(shown("persona")) << "a bust";
	EXPECT_TRUE(shown("adjust_book"));
	keep(kThePasswords);
}

void StoryPlay::playToThePhoenix() {
	ASSERT_TRUE(resumeAfter(kThePasswords));
	ASSERT_EQ(var(Sky::kVarScreen), 93u);

	// The bust is the phoenix program, the book a document, each taken by a click; the
	// decrypt program makes the document readable.
	EXPECT_FALSE(holds("persona_menu"));
	ASSERT_TRUE(click("persona", false));
	EXPECT_FALSE(shown("persona"));
	ASSERT_TRUE(holds("persona_menu")) << "the phoenix program";
	ASSERT_TRUE(click("adjust_book", false));
	EXPECT_FALSE(shown("adjust_book"));
	ASSERT_TRUE(holds("adjust_menu")) << "the document";
	ASSERT_TRUE(useOn("decrypt_menu", "adjust_menu"));
	EXPECT_FALSE(holds("adjust_menu"));
	ASSERT_TRUE(holds("adjust2_menu")) << "the document decrypted";
	EXPECT_TRUE(holds("decrypt_menu"));
	keep(kThePhoenix);
}

void StoryPlay::playPastTheEyes() {
	ASSERT_TRUE(resumeAfter(kIntoLincSpaceBelow));
	ASSERT_EQ(var(Sky::kVarScreen), 90u);
	ASSERT_TRUE(holds("blind_menu")) << "Gallagher's persona";

	// The eye of the next room sees again a moment after it is blinded, and throws Foster out
	// of LINC space when he goes up past it.
	ASSERT_TRUE(goThrough("door_r90"));
	ASSERT_EQ(var(Sky::kVarScreen), 91u);
	ASSERT_TRUE(useOn("blind_menu", "eyeball_91"));
	frames(200);
	EXPECT_EQ(text(cpt(idOf("eyeball_91"))->cursorText), "Eyeball") << "it sees again";
	ASSERT_TRUE(goThrough("door_l91"));
	ASSERT_EQ(var(Sky::kVarScreen), 90u);

	// The eye of the first room stays blind a good while, wherever Foster is in LINC space: he
	// blinds it, then the next, and goes up past that the moment he has the pointer back.
	EXPECT_NE(text(cpt(idOf("eyeball_90"))->cursorText), "Blind eye");
	_calmFrames = 0;
	ASSERT_TRUE(useOn("blind_menu", "eyeball_90"));
	for (int i = 0; i < 200 && text(cpt(idOf("eyeball_90"))->cursorText) != "Blind eye"; i++)
		frame();
	EXPECT_EQ(text(cpt(idOf("eyeball_90"))->cursorText), "Blind eye");
	ASSERT_TRUE(goThrough("door_r90"));
	ASSERT_EQ(var(Sky::kVarScreen), 91u);
	ASSERT_TRUE(useOn("blind_menu", "eyeball_91"));
	for (int i = 0; i < 200 && text(cpt(idOf("eyeball_91"))->cursorText) != "Blind eye"; i++)
		frame();
	EXPECT_EQ(text(cpt(idOf("eyeball_91"))->cursorText), "Blind eye");
	const ::testing::AssertionResult through = goThrough("door_t91");
	_calmFrames = 10;
	ASSERT_TRUE(through);
	ASSERT_EQ(var(Sky::kVarScreen), 95u);
	EXPECT_EQ(var(Sky::kVarCurSection), 5u) << "still in LINC space";
	EXPECT_EQ(text(cpt(idOf("eyeball_90"))->cursorText), "Blind eye");
	keep(kPastTheEyes);
}

void StoryPlay::playToTheTuningFork() {
	ASSERT_TRUE(resumeAfter(kPastTheEyes));
	// Quick, before the first room's eye sees again.
	_calmFrames = 0;
	ASSERT_EQ(var(Sky::kVarScreen), 95u);
	EXPECT_TRUE(shown("guardian")) << "a crusader";

	// Up again, a room with a well, and from there back into the first room by its left door,
	// onto the walkway that its floor does not reach: the tuning fork is there to take while
	// the eye is still blind.
	ASSERT_TRUE(goThrough("door_t95"));
	ASSERT_EQ(var(Sky::kVarScreen), 94u);
	EXPECT_TRUE(shown("hologram_pad")) << "the well";
	ASSERT_TRUE(goThrough("door_r94"));
	ASSERT_EQ(var(Sky::kVarScreen), 90u);
	EXPECT_EQ(cpt(Sky::kCptFoster)->place, idOf("sc90_smfloor")) << "on the walkway";
	EXPECT_EQ(text(cpt(idOf("eyeball_90"))->cursorText), "Blind eye");
	EXPECT_FALSE(holds("oscill_menu"));
	ASSERT_TRUE(click("oscillator", false));
	EXPECT_EQ(var(Sky::kVarScreen), 90u) << "not thrown out of LINC space";
	_calmFrames = 10;
	ASSERT_TRUE(waitGone("oscillator", 400));
	EXPECT_TRUE(holds("oscill_menu")) << "the oscillator program, Gallagher's";
	keep(kTheTuningFork);
}

void StoryPlay::playToTheVirus() {
	ASSERT_TRUE(resumeAfter(kTheTuningFork));
	ASSERT_EQ(var(Sky::kVarScreen), 90u);

	// By the walkway's door and the room of the well, the crusader's room again: divine wrath
	// strikes him down, and the door he kept leads on.
	ASSERT_TRUE(goThrough("door_l90"));
	ASSERT_EQ(var(Sky::kVarScreen), 94u);
	ASSERT_TRUE(goThrough("door_l94"));
	ASSERT_EQ(var(Sky::kVarScreen), 95u);
	ASSERT_TRUE(shown("guardian"));
	ASSERT_TRUE(useOn("kill_menu", "guardian"));
	EXPECT_FALSE(shown("guardian"));
	ASSERT_TRUE(goThrough("door_r95"));
	ASSERT_EQ(var(Sky::kVarScreen), 96u);

	// The crystal there shatters at the oscillator's note; the helix it held is the virus.
	ASSERT_TRUE(shown("crystal"));
	ASSERT_TRUE(shown("virus"));
	EXPECT_FALSE(click("virus", false)) << "the pointer finds the crystal around it";
	ASSERT_TRUE(useOn("oscill_menu", "crystal"));
	EXPECT_FALSE(shown("crystal"));
	ASSERT_TRUE(click("virus", false));
	EXPECT_FALSE(shown("virus"));
	EXPECT_TRUE(holds("virus_menu"));
	keep(kTheVirus);
}

void StoryPlay::playToTheOrganismFed() {
	ASSERT_TRUE(resumeAfter(kTheVirus));
	ASSERT_EQ(var(Sky::kVarScreen), 96u);

	// Disconnected, Foster has his things again; Gallagher's card, the virus in its persona,
	// crashes the program of the tanks' console.
	ASSERT_TRUE(take("read_menu")) << "the disconnect program";
	ASSERT_EQ(var(Sky::kVarScreen), 74u);
	EXPECT_EQ(var(Sky::kVarCurSection), 4u);
	ASSERT_TRUE(holds("tongs_menu"));
	ASSERT_TRUE(goThrough("sc74_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 73u);
	ASSERT_TRUE(goThrough("sc73_big_door"));
	ASSERT_EQ(var(Sky::kVarScreen), 75u);
	expectTexts({20788});
	ASSERT_TRUE(useOn("gallcard_menu", "sc75_console"));
	EXPECT_TRUE(textsShown()) << "Ha! The VIRUS has caused the program to CRASH!";
	EXPECT_EQ(var(kVarTankProgramCrashed), 1u);

	// The tongs take tissue from the live tank, the other tank freezes it.
	ASSERT_TRUE(useOn("tongs_menu", "sc75_live_tank"));
	EXPECT_EQ(var(kVarTissue), 1u) << "taken";
	ASSERT_TRUE(useOn("tongs_menu", "sc75_nitro_tank"));
	EXPECT_EQ(var(kVarTongs), kTongsHoldFrozenTissue);

	// Down by the big door and the ladder to the organism, the frozen tissue goes into its
	// orifice; a way out shows.
	for (const char *exit : {"sc75_door", "sc76_door77", "sc77_big_door", "sc78_exit", "sc79_ladder"})
		ASSERT_TRUE(goThrough(exit)) << exit;
	ASSERT_EQ(var(Sky::kVarScreen), 80u);
	EXPECT_FALSE(shown("sc80_exit"));
	ASSERT_TRUE(useOn("tongs_menu", "sc80_orifice"));
	EXPECT_EQ(var(kVarTissue), 2u) << "fed";
	EXPECT_EQ(var(kVarTongs), 0u) << "the tongs empty";
	EXPECT_TRUE(shown("sc80_exit"));
	keep(kTheOrganismFed);
}

void StoryPlay::playToTheFather() {
	ASSERT_TRUE(resumeAfter(kTheOrganismFed));
	ASSERT_EQ(var(Sky::kVarScreen), 80u);

	// The way out that showed is too far to jump to.
	expectTexts({20897});
	ASSERT_TRUE(click("sc80_exit", true));
	EXPECT_TRUE(textsShown()) << "At LAST! That MUST lead SOMEWHERE!";
	expectTexts({20898});
	ASSERT_TRUE(click("sc80_exit", false));
	EXPECT_TRUE(textsShown()) << "Much too far to JUMP there...";
	EXPECT_EQ(var(Sky::kVarScreen), 80u);

	// The rope, tied to the pipe support above, hangs down by the organism: Foster swings
	// across on it, to his father.
	ASSERT_TRUE(goThrough("sc80_ladder"));
	ASSERT_EQ(var(Sky::kVarScreen), 79u);
	ASSERT_TRUE(useOn("rope_menu", "sc79_support"));
	EXPECT_FALSE(holds("rope_menu"));
	EXPECT_TRUE(shown("sc79_knot"));
	ASSERT_TRUE(goThrough("sc79_ladder"));
	ASSERT_EQ(var(Sky::kVarScreen), 80u);
	ASSERT_TRUE(shown("sc80_rope"));
	expectTexts({20899, 20907, 20915, 20981});
	ASSERT_TRUE(click("sc80_rope", false));
	ASSERT_EQ(var(Sky::kVarScreen), 81u);
	EXPECT_TRUE(textsShown()) << "the swing, then his father: LINC has REJECTED me... and without it I'll DIE.";
	EXPECT_TRUE(shown("sc81_father"));
	EXPECT_TRUE(shown("ken")) << "Joey";
	EXPECT_TRUE(shown("sc81_chair"));
	keep(kTheFather);
}

void StoryPlay::playToTheEnd() {
	ASSERT_TRUE(resumeAfter(kTheFather));
	ASSERT_EQ(var(Sky::kVarScreen), 81u);

	// Foster himself in the chair, or a word with his father, ends the game as LINC wins:
	// the screen of its end offers a restart, a restore, or to quit.
	for (const char *fatal : {"sc81_chair", "sc81_father"}) {
		SCOPED_TRACE(fatal);
		ASSERT_TRUE(resumeAfter(kTheFather));
		expectTexts({21001});
		ASSERT_TRUE(click(fatal, false));
		EXPECT_TRUE(textsShown()) << "I am LINC.";
		EXPECT_EQ(var(Sky::kVarScreen), 102u);
		for (const char *button : {"restart_butt", "restore_butt", "exit_butt"})
			EXPECT_TRUE(shown(button)) << button;
	}

	// Joey, asked to sit in the chair, takes the father's place: the end sequence, its
	// farewells, and no more to do.
	ASSERT_TRUE(resumeAfter(kTheFather));
	ASSERT_TRUE(talkTo("ken"));
	expectTexts({20958, 20964, 20983, 20998});
	EXPECT_FALSE(say("Sit in that CHAIR")) << "the player has no more to do";
	EXPECT_TRUE(textsShown()) << "Thanks, son... Father? FATHER...! ... Good-bye, friends... and THANKS!";
	EXPECT_EQ(var(Sky::kVarScreen), 85u);

	// Then the credits roll on that screen, two lines at a time, down to the copyright; and
	// from there Foster's script starts them again, for ever: the game asks nothing more of
	// the player and never quits by itself, but leaves saving, and so the control panel's
	// way out, open on this screen.
	const auto creditsShown = [this](std::initializer_list<uint16> numbers) {
		expectTexts(numbers);
		for (int i = 0; i < 3000 && _seen.size() < _expected.size(); i++)
			frame();
		return textsShown();
	};
	for (int round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		EXPECT_TRUE(creditsShown({82, 104})) << "Design: Charles Cecil, Daniel Marchant & Dave Gibbons";
		EXPECT_TRUE(creditsShown({558, 559})) << "Voices by ... Voices engineered by ...";
		EXPECT_TRUE(creditsShown({476})) << "Copyright 2005 Revolution Software Limited";
		EXPECT_EQ(var(Sky::kVarScreen), 85u);
		EXPECT_FALSE(Sky::SkyEngine::_systemVars.quitGame);
		EXPECT_FALSE(playerMayAct()) << "no pointer back";
		EXPECT_TRUE(_engine->control()->mayOpenSlots());
	}
	keep(kTheEnd);
}

namespace {

TEST_F(StoryPlay, RealDataLincSpacesCarpetBag) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheCarpetBag();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataLincSpacesPasswordsOverTheSlabs) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToThePasswords();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataLincSpacesPhoenixAndTheBook) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToThePhoenix();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataLincSpacesEyesBlinded) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playPastTheEyes();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataLincSpacesTuningFork) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheTuningFork();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataLincSpacesCrusaderCrystalAndVirus) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheVirus();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheVirusAtTheTanksAndTheFrozenTissue) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheOrganismFed();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataTheRopeSwingToTheFather) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheFather();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

TEST_F(StoryPlay, RealDataJoeyInTheChairAndTheEnd) {
	if (_data.empty())
		GTEST_SKIP() << "Beneath a Steel Sky data not found (tools/fetch-games.sh)";
	playToTheEnd();
	EXPECT_EQ(_stuck, 0);
	EXPECT_TRUE(_messages.empty());
}

} // End of anonymous namespace

} // End of namespace SkyTest
